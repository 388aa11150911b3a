// Splitting edges and faces, joining loops, and gluing edges, vertices and
// shells of polygon B-reps.

#include "GkAxis2Placement.h"
#include "GkGrid2D.h"
#include "GkTree.h"
#include "PolyEditFixture.h"
#include "support/GkTestSupport.h"

#include <limits>

namespace {

// Checks the topology edits of polygon B-reps: splitting faces and edges, bridging loops, gluing
// edges, vertices and shells, and choosing the corners where a bridge to a hole should go. Apart
// from the two tests that drive a grid alone, every test calls NewBrep first, builds its faces,
// runs one or more edits and then compares edge order, ownership, element counts and areas. An
// edit answers 1000 when it is done and 1001 when it refuses, and hands new elements back through
// reference arguments. A corner is named by the edge that starts at it, so edge lists taken before
// an edit serve as the numbering for the checks after it.
class GkPolySplitGlue : public PolyEditTest {};

// Counter-clockwise seen from +z, so a face on it has the normal (0, 0, 1) and area 1. Side i
// starts at corner i, which is why the tests can use Edges(face)[i] both as a side and as the
// corner where it begins.
const std::vector<GkVector3d> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST_F(GkPolySplitGlue, ADiagonalSplitsASquareIntoTwoTriangles)
{
    NewBrep();
    GkPolyFace* face = Polygon(kSquare);
    std::vector<GkPolyEdge*> e = Edges(face);
    GkPolyEdge* newEdge = nullptr;
    GkPolyLoop* newLoop = nullptr;
    GkPolyFace* newFace = nullptr;
    // The two edges stand for the corners they start at, here (0, 0) and (1, 1). The new edge runs
    // from the first to the second; sides 0 and 1 leave with the new face, while sides 2 and 3
    // stay and are closed by the new edge.
    ASSERT_EQ(1000, face->MakeManifoldEdge(e[0], e[2], 0, newEdge, newLoop, newFace));
    ASSERT_NE(nullptr, newFace);
    EXPECT_EQ(newFace->GetOuterLoop(), newLoop);
    EXPECT_EQ(1, newLoop->GetClosed());
    EXPECT_EQ(1, newLoop->GetOrientation());
    // The new triangle holds edges 0 and 1 and the partner of the new edge.
    std::vector<GkPolyEdge*> n = Edges(newFace);
    ASSERT_EQ(3u, n.size());
    // The partner runs back from (1, 1) to (0, 0), so it closes the run of sides 0 and 1 and heads
    // the new loop.
    EXPECT_EQ(newEdge->GetRadial(), n[0]);
    EXPECT_EQ(e[0], n[1]);
    EXPECT_EQ(e[1], n[2]);
    std::vector<GkPolyEdge*> o = Edges(face);
    ASSERT_EQ(3u, o.size());
    EXPECT_EQ(e[2]->GetStartVertex(), newEdge->GetEndVertex());
    EXPECT_EQ(e[0]->GetStartVertex(), newEdge->GetStartVertex());
    EXPECT_TRUE(newEdge->IsManifold());
    EXPECT_EQ(2u, CountFaces());
    EXPECT_EQ(4u, CountVertices());
    // Six edge uses lie in the two triangles, but the diagonal and its partner count as one edge:
    // 4 sides + 1 diagonal = 5. No vertex is added, since the diagonal ends on corners that exist
    // already.
    EXPECT_EQ(5u, CountEdges());
    EXPECT_NEAR(0.5, Area(face), 1e-15);
    EXPECT_NEAR(0.5, Area(newFace), 1e-15);
    EXPECT_NEAR(0.0, (face->GetNormal(0, 0) - GkVector3d(0, 0, 1)).Length(), 1e-15);
    EXPECT_NEAR(0.0, (newFace->GetNormal(0, 0) - GkVector3d(0, 0, 1)).Length(), 1e-15);
    EXPECT_EQ(face->GetPolyShell(), newFace->GetPolyShell());
}

// A split of a convex hexagon between corners i and j: the new face's loop
// is the partner of the new edge followed by sides i .. j-1; the old loop
// keeps the other sides in ring order with the new edge after side i-1,
// headed by its old head unless that left with the run (then by side j).
TEST_F(GkPolySplitGlue, ASplitLeavesBothLoopsInRingOrder)
{
    // Counter-clockwise, made of two trapezoids with parallel sides 4 and 2 and height 2, so its
    // area is 2 * 6 = 12. Being convex, it has every diagonal inside, and the two parts must add
    // up to 12 again.
    const std::vector<GkVector3d> hexagon = {{2, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {-2, 0, 0}, {-1, -2, 0}, {1, -2, 0}};
    struct Case {
        int from, to;
        std::vector<int> moved, kept; // side numbers; -1 stands for the new edge
    };
    // In {1, 4} sides 1, 2 and 3 leave; side 0 stays the head and the new edge fills the gap
    // before side 4. In {4, 1} the run wraps past the end and takes sides 4, 5 and 0, so the old
    // head is gone and side 1 heads what is left, with the new edge last.
    const Case cases[] = {
        {0, 3, {0, 1, 2}, {3, 4, 5, -1}},
        {1, 4, {1, 2, 3}, {0, -1, 4, 5}},
        {4, 1, {4, 5, 0}, {1, 2, 3, -1}},
        {5, 2, {5, 0, 1}, {2, 3, 4, -1}},
        {2, 4, {2, 3}, {0, 1, -1, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from * 10 + c.to);
        NewBrep();
        GkPolyFace* face = Polygon(hexagon);
        // Taken before the split, because the side numbers of a case index this list. The split
        // has to reuse these very edges: the checks below compare pointers, not geometry.
        const std::vector<GkPolyEdge*> e = Edges(face);
        ASSERT_EQ(6u, e.size());
        GkPolyEdge* newEdge = nullptr;
        GkPolyLoop* newLoop = nullptr;
        GkPolyFace* newFace = nullptr;
        ASSERT_EQ(1000, face->MakeManifoldEdge(e[c.from], e[c.to], 0, newEdge, newLoop, newFace));
        ASSERT_NE(nullptr, newFace);
        // The partner of the new edge always comes first in the moved loop, so the case table
        // leaves it out and lists only the sides after it.
        std::vector<GkPolyEdge*> moved = {newEdge->GetRadial()}, kept;
        for (int k : c.moved)
            moved.push_back(e[k]);
        for (int k : c.kept)
            kept.push_back(k < 0 ? newEdge : e[k]);
        EXPECT_EQ(moved, Edges(newFace));
        EXPECT_EQ(kept, Edges(face));
        // The stored size of a loop is checked against the expected list apart from the walk over
        // its edges, as is the owner of each edge below; a relinked ring with a stale count or a
        // stale owner would pass the order check alone.
        EXPECT_EQ(moved.size(), newLoop->GetSize());
        EXPECT_EQ(kept.size(), face->GetOuterLoop()->GetSize());
        for (GkPolyEdge* m : moved)
            EXPECT_EQ(newLoop, m->GetPolyLoop());
        for (GkPolyEdge* k : kept)
            EXPECT_EQ(face->GetOuterLoop(), k->GetPolyLoop());
        EXPECT_NEAR(TotalArea(), 12.0, 1e-12);
        // Each round has its own B-rep. The fixture's pointer is cleared after the delete so that
        // it does not dangle when the last round is over; deleting a null pointer later does
        // nothing.
        delete brep;
        brep = nullptr;
    }
}

TEST_F(GkPolySplitGlue, AdjacentCornersAreRefusedUnchanged)
{
    NewBrep();
    GkPolyFace* face = Polygon(kSquare);
    std::vector<GkPolyEdge*> e = Edges(face);
    GkPolyEdge* newEdge = nullptr;
    GkPolyLoop* newLoop = nullptr;
    GkPolyFace* newFace = nullptr;
    ReportCapture capture;
    // Corners 0 and 1 are already joined by side 0, so a new edge between them would cut off a
    // loop of just two edges. Both orders are tried because the run from corner 1 round to corner
    // 0 has three sides, and a check of one direction only would let it through.
    EXPECT_EQ(1001, face->MakeManifoldEdge(e[0], e[1], 0, newEdge, newLoop, newFace));
    EXPECT_EQ(1001, face->MakeManifoldEdge(e[1], e[0], 0, newEdge, newLoop, newFace));
    EXPECT_EQ(nullptr, newEdge);
    // The same pointers in the same order show that the refusal came before any relinking.
    EXPECT_EQ(e, Edges(face));
    EXPECT_EQ(1u, CountFaces());
}

TEST_F(GkPolySplitGlue, BridgingAHoleJoinsItIntoTheOuterLoop)
{
    NewBrep();
    GkPolyLoop* hole = nullptr;
    GkPolyFace* face = SquareWithHole(hole);
    ASSERT_EQ(2u, face->GetSize());
    GkPolyVertex* outerCorner = Edges(face)[0]->GetStartVertex();
    GkPolyVertex* holeCorner = hole->GetFirstPolyEdge()->GetStartVertex();
    EXPECT_EQ(1, face->CanMakeEdgeBetweenVerts(outerCorner, holeCorner));
    GkPolyEdge* newEdge = nullptr;
    GkPolyLoop* newLoop = nullptr;
    GkPolyFace* newFace = nullptr;
    // This entry takes vertices instead of edges. The two corners lie on different loops, so the
    // new edge merges the loops and divides nothing: there is no new face, and the face goes from
    // two loops to one.
    ASSERT_EQ(1000, brep->MakeEdgeInFace(face, holeCorner, outerCorner, 0.0, newEdge, newLoop, newFace));
    EXPECT_EQ(nullptr, newFace);
    ASSERT_EQ(1u, face->GetSize());
    EXPECT_EQ(1, face->GetOuterLoop()->GetOrientation());
    // The joined loop is headed by the bridge and not by the old first side, so a position in the
    // edge list taken before the join does not hold after it.
    EXPECT_EQ(newEdge, face->GetOuterLoop()->GetFirstPolyEdge());
    std::vector<GkPolyEdge*> e = Edges(face);
    // Four sides of the square, four of the hole and the bridge twice, once in each direction: 4 +
    // 4 + 2 = 10.
    ASSERT_EQ(10u, e.size());
    // Each edge must end at the very vertex where the next one starts; the modulo compares the
    // last edge with the first, so the ring is checked as closed.
    for (size_t i = 0; i < e.size(); ++i)
        EXPECT_EQ(e[(i + 1) % e.size()]->GetStartVertex(), e[i]->GetEndVertex());
    // The bridge is walked there and back, so its two uses cancel in the area: the square's 16
    // less the hole's 1 is left.
    EXPECT_NEAR(16.0 - 1.0, Area(face), 1e-12);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(GkPolySplitGlue, SplittingAFaceTakesTheHoleInItsPart)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    // A small hole near (3, 1): in the triangle 0-1-2 cut off by the diagonal.
    GkPolyLoop* hole = AddHole(face, {{3, 0.5, 0}, {3, 1, 0}, {3.5, 1, 0}, {3.5, 0.5, 0}});
    std::vector<GkPolyEdge*> e = Edges(face);
    GkPolyEdge* newEdge = nullptr;
    GkPolyLoop* newLoop = nullptr;
    GkPolyFace* newFace = nullptr;
    // The diagonal runs from (0, 0) to (4, 4). Sides 0 and 1 go to the new face, and every corner
    // of the hole has its y below its x, so the hole lies wholly on that side.
    ASSERT_EQ(1000, face->MakeManifoldEdge(e[0], e[2], 0, newEdge, newLoop, newFace));
    ASSERT_NE(nullptr, newFace);
    EXPECT_EQ(1u, face->GetSize());
    ASSERT_EQ(2u, newFace->GetSize());
    // The loop itself moves to the new face and is not rebuilt: the pointer made before the split
    // stays valid and only its owner changes. Left with the old face, it would be a hole outside
    // its outline.
    EXPECT_EQ(hole->GetPolyFace(), newFace);
}

TEST_F(GkPolySplitGlue, SplittingAManifoldEdgeSplitsItsPartnerAtOneNewVertex)
{
    NewBrep();
    BuildGluedSolid(UnitBoxQuads());
    ASSERT_TRUE(AllManifold());
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    GkPolyEdge* edge = edges[0];
    GkPolyEdge* partner = edge->GetRadial();
    // The midpoint is computed before the split, because the edge's end point is the new vertex
    // afterwards.
    const GkVector3d middle = 0.5 * (edge->GetStartPoint() + edge->GetEndPoint());
    GkPolyEdge* newEdge = nullptr;
    GkPolyVertex* newVertex = nullptr;
    ReportCapture capture;
    ASSERT_EQ(1000, edge->GetPolyFace()->MakeVertexSplitPolyEdge(edge, middle, newEdge, newVertex));
    EXPECT_EQ(0, capture.Count(1001));
    // One vertex serves both sides of the edge: 8 + 1 vertices and 12 + 1 edges, and 9 - 13 + 6
    // faces = 2 as for the whole box. Separate vertices for the edge and its partner would give
    // ten and open the solid along the split.
    EXPECT_EQ(9u, CountVertices());
    EXPECT_EQ(13u, CountEdges());
    EXPECT_EQ(2, Euler());
    EXPECT_TRUE(AllManifold());
    EXPECT_EQ(newVertex, edge->GetEndVertex());
    EXPECT_EQ(newVertex, newEdge->GetStartVertex());
    // E pairs with the partner's second piece, N with its first piece.
    EXPECT_EQ(partner, newEdge->GetRadial());
    EXPECT_EQ(newVertex, partner->GetEndVertex());
    EXPECT_EQ(newVertex, edge->GetRadial()->GetStartVertex());
    EXPECT_NEAR(6.0, TotalArea(), 1e-12);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(GkPolySplitGlue, ASplitAtAnEndIsReportedButKept)
{
    NewBrep();
    GkPolyFace* face = Polygon(kSquare);
    GkPolyEdge* edge = Edges(face)[0];
    GkPolyEdge* newEdge = nullptr;
    GkPolyVertex* newVertex = nullptr;
    ReportCapture capture;
    // A split at the edge's own start point leaves a piece of no length. The call still answers
    // 1000 and the loop grows from 4 to 5 edges, so a caller learns of the degenerate piece only
    // from the report.
    EXPECT_EQ(1000, face->MakeVertexSplitPolyEdge(edge, edge->GetStartPoint(), 0, newEdge, newVertex));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(5u, Edges(face).size());
}

TEST_F(GkPolySplitGlue, GlueEdgesOfOppositeLaminaEdgesMakesAPairOnTheFirstVertices)
{
    NewBrep();
    GkPolyFace* a = Polygon(kSquare);
    GkPolyFace* b = Polygon({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
    GkPolyEdge* e1 = Edges(a)[1]; // (1,0) -> (1,1)
    GkPolyEdge* e2 = Edges(b)[3]; // (1,1) -> (1,0)
    GkPolyVertex* s1 = e1->GetStartVertex();
    GkPolyVertex* t1 = e1->GetEndVertex();
    GkTA<GkPolyEdge*> collapsed(ctx);
    GkTA<GkPolyVertex*> removed(ctx);
    ASSERT_EQ(2u, brep->GetSize());
    // The edges run against each other along x = 1, as partners must. The vertices of the first
    // edge survive, so the second is turned to run from t1 to s1 and its own two vertices go to
    // the removed list: 4 + 4 - 2 = 6 remain.
    ASSERT_EQ(1000, brep->GlueEdges(e1, e2, 2, collapsed, &removed));
    EXPECT_TRUE(e1->IsManifold());
    EXPECT_EQ(e2, e1->GetRadial());
    EXPECT_EQ(t1, e2->GetStartVertex());
    EXPECT_EQ(s1, e2->GetEndVertex());
    EXPECT_EQ(0u, collapsed.GetSize());
    EXPECT_EQ(2u, removed.GetSize());
    EXPECT_EQ(6u, CountVertices());
    // Equal shells: the second goes into the first, and its region with it.
    EXPECT_EQ(1u, brep->GetSize());
    EXPECT_EQ(a->GetPolyShell(), b->GetPolyShell());
    // Glued already: nothing more happens.
    ASSERT_EQ(1000, brep->GlueEdges(e1, e2, 2, collapsed, &removed));
    EXPECT_TRUE(e1->IsManifold());
}

TEST_F(GkPolySplitGlue, TheSmallerShellMovesIntoTheLarger)
{
    NewBrep();
    GkPolyFace* first = Polygon(kSquare);
    GkPolyShell* small = first->GetPolyShell();
    // The added faces have no loops; they only give the shell weight. This one ends with 1 + 2 = 3
    // faces and the other with 1 + 4 = 5.
    for (int i = 0; i < 2; ++i)
        new (brep) GkPolyFace(1e-6, brep, nullptr, small);
    GkPolyFace* big = Polygon({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
    GkPolyShell* large = big->GetPolyShell();
    for (int i = 0; i < 4; ++i)
        new (brep) GkPolyFace(1e-6, brep, nullptr, large);
    GkTA<GkPolyEdge*> collapsed(ctx);
    // The edge of the smaller shell is passed first, so argument order alone would keep the wrong
    // shell. The shell with five faces survives and holds 3 + 5 = 8. The list of removed vertices
    // is optional and is left out here.
    ASSERT_EQ(1000, brep->GlueEdges(Edges(first)[1], Edges(big)[3], 2, collapsed, nullptr));
    EXPECT_EQ(large, first->GetPolyShell());
    EXPECT_EQ(8u, large->GetSize());
    EXPECT_EQ(1u, brep->GetSize());
}

// Merging shells appends the other shell's faces to the kept one's list in
// their order, each owned by the kept shell, and drops the other shell and
// its emptied region. A list whose ring is not sound (here a face owned by
// another list) is moved face by face: the same list results.
TEST_F(GkPolySplitGlue, MergedShellsListTheKeptFacesThenTheOthersInOrder)
{
    // The stray number counts from 0 within the other shell's faces, not within the merged list.
    // The cases put it at the first, a middle and the last place, and include an empty kept shell,
    // whose list must then begin with the other shell's head.
    struct Case {
        const char* name;
        int keepFaces, otherFaces;
        int stray; // the other shell's face owned by the kept one, -1 for none
    };
    const Case cases[] = {{"three and four", 3, 4, -1},
                          {"one and one", 1, 1, -1},
                          {"none and three", 0, 3, -1},
                          {"two and three, one stray", 2, 3, 1},
                          {"two and six", 2, 6, -1},
                          {"none and seven", 0, 7, -1},
                          {"one and seven, the middle one stray", 1, 7, 3},
                          {"one and six, the middle one stray", 1, 6, 3},
                          {"two and eight, the last stray", 2, 8, 7},
                          {"three and five, the first stray", 3, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        brep = nullptr;
        NewBrep();
        GkPolyRegion* keepRegion = new (brep) GkPolyRegion(brep);
        GkPolyShell* keep = new (brep) GkPolyShell(keepRegion);
        std::vector<GkTopology*> expected;
        for (int i = 0; i < c.keepFaces; ++i)
            expected.push_back(new (brep) GkPolyFace(1e-6, nullptr, nullptr, keep));
        // Given the B-rep but no shell, the face gets a shell of its own, in a region of its own;
        // that makes the second region counted below. The further faces name this shell and join
        // it.
        GkPolyFace* head = new (brep) GkPolyFace(1e-6, brep, nullptr, nullptr);
        GkPolyShell* other = head->GetPolyShell();
        expected.push_back(head);
        for (int i = 1; i < c.otherFaces; ++i)
            expected.push_back(new (brep) GkPolyFace(1e-6, nullptr, nullptr, other));
        // Only the owner is changed; the face keeps its place in the other shell's ring, which
        // makes that ring unsound. For two and three faces with stray 1 it is expected[2 + 1], the
        // fourth of the merged list.
        if (c.stray >= 0)
            expected[(size_t)(c.keepFaces + c.stray)]->SetOwner(keep);
        ASSERT_EQ(2u, brep->GetSize());

        ASSERT_EQ(1000, brep->MergeShells(keep, other));
        ASSERT_EQ(expected.size(), keep->GetSize());
        EXPECT_EQ(1u, brep->GetSize());
        ASSERT_EQ(expected.front(), keep->GetList());
        GkTopology* at = keep->GetList();
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected[i], at) << "face " << i;
            EXPECT_EQ(keep, at->GetOwner()) << "face " << i;
            // GetLast gives the neighbour before, and for the head that is the tail: with 5 faces,
            // (0 + 5 - 1) % 5 = 4. The size is added before 1 is taken off because the index is
            // unsigned and would wrap below zero.
            EXPECT_EQ(expected[(i + expected.size() - 1) % expected.size()], at->GetLast()) << "face " << i;
            at = at->GetNext();
        }
        // After as many steps as there are faces the walk must be back at the head; otherwise the
        // ring is open or holds a face too many.
        EXPECT_EQ(keep->GetList(), at);
    }
}

TEST_F(GkPolySplitGlue, GlueVerticesOfAVertexWithItselfChangesNothing)
{
    NewBrep();
    GkPolyFace* face = Polygon(kSquare);
    GkPolyVertex* v = Edges(face)[0]->GetStartVertex();
    GkTA<GkPolyEdge*> collapsed(ctx);
    // Gluing normally removes one of the two vertices. With the same vertex given twice that would
    // take away a corner still in use, so the call must answer 1000 and keep all four.
    EXPECT_EQ(1000, brep->GlueVertices(v, v, collapsed));
    EXPECT_EQ(4u, CountVertices());
}

TEST_F(GkPolySplitGlue, GluingTheEndsOfAnEdgeCollapsesIt)
{
    NewBrep();
    GkPolyFace* face = Polygon(kSquare);
    std::vector<GkPolyEdge*> e = Edges(face);
    GkTA<GkPolyEdge*> collapsed(ctx);
    // The starts of sides 0 and 1 are the two ends of side 0. Once they are one vertex the side
    // has no length, so it is handed back in the collapsed list, and 4 - 1 = 3 vertices are left.
    EXPECT_EQ(1000, brep->GlueVertices(e[0]->GetStartVertex(), e[1]->GetStartVertex(), collapsed));
    ASSERT_EQ(1u, collapsed.GetSize());
    EXPECT_EQ(e[0], collapsed[0]);
    EXPECT_EQ(3u, CountVertices());
}

TEST_F(GkPolySplitGlue, TwoTetrahedraGlueAlongAFaceIntoOneClosedSolid)
{
    NewBrep();
    PolySolid top = UnitTetrahedron();
    // The first triangle is counter-clockwise seen from above and so faces up, out of the solid
    // below it. Its rim therefore runs against the rim of the other solid's base, which edge
    // gluing needs.
    PolySolid bottom{"bottom", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
                     {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}}};
    GkPolyShell* s1 = BuildGluedSolid(top);
    GkPolyShell* s2 = BuildGluedSolid(bottom);
    ASSERT_EQ(2u, brep->GetSize());
    GkTA<GkPolyFace*> f1(ctx), f2(ctx);
    s1->GetPolyFaces(f1);
    s2->GetPolyFaces(f2);
    // The faces on z = 0 go; their rims become lamina and are glued pairwise.
    ASSERT_EQ(1000, brep->DeletePolyFace(f1[0]));
    ASSERT_EQ(1000, brep->DeletePolyFace(f2[0]));
    GkTA<GkPolyEdge*> lamina(ctx);
    brep->GetPolyEdges(lamina);
    // The open edges are sorted by shell before any gluing, since the first glued pair merges the
    // two shells and the test against s1 would no longer tell the solids apart.
    std::vector<GkPolyEdge*> open1, open2;
    for (unsigned long i = 0; i < lamina.GetSize(); ++i)
        if (lamina[i]->IsLamina())
            (lamina[i]->GetPolyFace()->GetPolyShell() == s1 ? open1 : open2).push_back(lamina[i]);
    ASSERT_EQ(3u, open1.size());
    ASSERT_EQ(3u, open2.size());
    GkTA<GkPolyEdge*> collapsed(ctx);
    for (GkPolyEdge* a : open1) {
        for (GkPolyEdge* b : open2) {
            // Partners run in opposite directions, so the start of one is matched with the end of
            // the other. Each rim edge finds just one match, and the glued vertices keep their
            // coordinates, so earlier pairs do not disturb later matches.
            if ((a->GetStartPoint() - b->GetEndPoint()).Length() < 1e-12 &&
                (a->GetEndPoint() - b->GetStartPoint()).Length() < 1e-12) {
                ASSERT_EQ(1000, brep->GlueEdges(a, b, 2, collapsed, nullptr));
                EXPECT_EQ(0u, collapsed.GetSize());
            }
        }
    }
    EXPECT_EQ(1u, brep->GetSize());
    // Faces 4 + 4 - 2 deleted = 6, vertices 4 + 4 - 3 = 5, edges 6 + 6 - 3 = 9, and 5 - 9 + 6 = 2.
    // Each solid keeps two right triangles of area 1/2 and one slanted face of area sqrt(3)/2.
    EXPECT_EQ(6u, CountFaces());
    EXPECT_EQ(5u, CountVertices());
    EXPECT_EQ(9u, CountEdges());
    EXPECT_EQ(2, Euler());
    EXPECT_TRUE(AllManifold());
    EXPECT_NEAR(2.0 * (1.0 + std::sqrt(3.0) / 2.0), TotalArea(), 1e-12);
}

TEST_F(GkPolySplitGlue, AVertexNearAnEdgeSplitsItOnce)
{
    NewBrep();
    // The notch vertex (1, 1e-4) sits near the middle of the bottom edge.
    GkPolyFace* face = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1e-4, 0}, {0, 1, 0}});
    GkTA<GkPolyVertex*> made(ctx);
    // The notch is 1e-4 from the bottom edge, within the given 1e-3. The new vertex is put on the
    // edge at the foot (1, 0, 0), not at the notch, so the two stay apart and the outline grows
    // from 5 to 6 edges.
    ASSERT_EQ(1000, brep->SplitEdgesNearVertices(face, 1e-3, made));
    ASSERT_EQ(1u, made.GetSize());
    EXPECT_NEAR(0.0, (made[0]->GetPoint() - GkVector3d(1, 0, 0)).Length(), 1e-12);
    EXPECT_EQ(6u, Edges(face).size());
    // The second run finds the notch near a vertex and no longer near the inside of an edge, so it
    // makes nothing. The list still holds one entry, which also shows that the call adds to it and
    // does not empty it first.
    ASSERT_EQ(1000, brep->SplitEdgesNearVertices(face, 1e-3, made));
    EXPECT_EQ(1u, made.GetSize());
}


TEST_F(GkPolySplitGlue, GridRectanglesShareTheirCommonSide)
{
    NewBrep();
    GkExtent2d box(GkVector2d(-1, -1), GkVector2d(3, 2));
    // The box is 4 by 3, so 8 and 6 cells make squares of side 1/2.
    unsigned long counts[2] = {8, 6};
    GkGrid2D* grid = new (ctx) GkGrid2D(box, counts);
    GkPolyFace* a = nullptr;
    GkPolyFace* b = nullptr;
    GkAxis2Placement left, right;
    right.Translate({1, 0, 0});
    ASSERT_EQ(1000, brep->CreateRectangle(1e-6, 1.0, 1.0, left, grid, nullptr, false, a));
    // The grid is the one the first rectangle was made with, and the first face's shell is passed
    // so that both land in the same one. Found in the grid, the common side is shared: 4 + 4 - 2 =
    // 6 vertices and 4 + 4 - 1 = 7 edges.
    ASSERT_EQ(1000, brep->CreateRectangle(1e-6, 1.0, 1.0, right, grid, a->GetPolyShell(), false, b));
    EXPECT_EQ(6u, CountVertices());
    EXPECT_EQ(7u, CountEdges());
    EXPECT_EQ(1000, brep->ValidateCounts(2, 8, 6, 6, 2, 0, 1, 1));
    EXPECT_NEAR(0.0, (b->GetNormal(0, 0) - GkVector3d(0, 0, 1)).Length(), 1e-15);
    EXPECT_NEAR(1.0, Area(b), 1e-15);
    delete grid;
}


// A grid of 4 by 2 unit cells over (0, 0)-(4, 2): a point on the box's far
// corner files into the last cell, one outside into the nearest cell, and a
// query lists the points in its box cell row by cell row (along u first),
// the newest of a cell first.
TEST_F(GkPolySplitGlue, AGridListsThePointsInABoxCellByCell)
{
    GkExtent2d box(GkVector2d(0, 0), GkVector2d(4, 2));
    unsigned long counts[2] = {4, 2};
    GkGrid2D* grid = new (ctx) GkGrid2D(box, counts);
    int marks[5];
    // The items are only distinct addresses dressed as edges. No edge stands behind them, so they
    // may be stored and compared but never read through.
    auto item = [&marks](int i) { return reinterpret_cast<GkPolyEdge*>(&marks[i]); };
    const GkVector3d points[5] = {{0.5, 0.5, 0}, {4, 2, 0}, {5, -1, 0}, {1, 1, 0}, {0.5, 0.6, 0}};
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(1000, grid->AddPointObject(item(i), points[i]));
    struct Case {
        GkVector3d low, high;
        std::vector<int> found;
    };
    // Items 4 and 0 share cell (0, 0), 3 is in (1, 1), 2 in (3, 0) and 1 in (3, 1); 3 comes before
    // 2, so the index along u changes slowest. The points themselves are tested, not just their
    // cells: the last box overlaps cell (3, 0), where item 2 is filed, yet item 2 lies at (5, -1)
    // and is not listed.
    const std::vector<Case> cases = {
        {{-10, -10, 0}, {10, 10, 0}, {4, 0, 3, 2, 1}},
        {{3.5, 1.5, 0}, {4, 2, 0}, {1}},
        {{0.9, 0.9, 0}, {1.1, 1.1, 0}, {3}},
        {{4.5, -2, 0}, {6, 0, 0}, {2}},
        {{1.5, 0.2, 0}, {3.5, 0.8, 0}, {}},
    };
    for (const Case& c : cases) {
        GkExtent3d query(c.low);
        query.AddPoint3d(c.high);
        GkTA<GkPolyEdge*> found(ctx);
        grid->GetObjectsInBox(query, found);
        std::vector<GkPolyEdge*> expected;
        for (int i : c.found)
            expected.push_back(item(i));
        EXPECT_EQ(expected, std::vector<GkPolyEdge*>(found.GetDataArray(), found.GetDataArray() + found.GetSize()));
    }
    long index[2] = {-1, -1};
    int outside = 0;
    // 4 and 2 divide to cell 4 and cell 2, one past the end on each axis, and are held back to 3
    // and 1. A point on the border still counts as inside.
    ASSERT_EQ(1000, grid->GetVoxelAddress(GkVector2d(4, 2), index, outside));
    EXPECT_EQ(3, index[0]);
    EXPECT_EQ(1, index[1]);
    EXPECT_EQ(0, outside);
    ASSERT_EQ(1000, grid->GetVoxelAddress(GkVector2d(5, -1), index, outside));
    EXPECT_EQ(3, index[0]);
    EXPECT_EQ(0, index[1]);
    EXPECT_EQ(1, outside);
    // A point on the line between two cells belongs to the upper one: v = 1 gives cell 1. The flag
    // still holds 1 from the call before, so the 0 expected here shows that it is written for
    // inside points too.
    ASSERT_EQ(1000, grid->GetVoxelAddress(GkVector2d(1.5, 1), index, outside));
    EXPECT_EQ(1, index[0]);
    EXPECT_EQ(1, index[1]);
    EXPECT_EQ(0, outside);
    delete grid;
}

// A coordinate that is not a number has no nearest cell: the point files
// into the first cell along that axis, counted outside, and no query lists
// it; a query box that is not a number lists nothing. (The cell index was
// the cast of a product that is not a number, far outside the cells.)
TEST_F(GkPolySplitGlue, AGridFilesAPointThatIsNotANumberInItsFirstCell)
{
    GkExtent2d box(GkVector2d(0, 0), GkVector2d(4, 2));
    unsigned long counts[2] = {4, 2};
    GkGrid2D* grid = new (ctx) GkGrid2D(box, counts);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        GkVector2d point;
        long index[2];
    };
    // The axes are handled apart: in the first two cases the sound coordinate still finds its own
    // cell, 1.5 along v giving 1 and 3.5 along u giving 3.
    const std::vector<Case> cases = {
        {{nan, 1.5}, {0, 1}},
        {{3.5, nan}, {3, 0}},
        {{nan, nan}, {0, 0}},
    };
    int marks[4];
    auto item = [&marks](int i) { return reinterpret_cast<GkPolyEdge*>(&marks[i]); };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        long index[2] = {-1, -1};
        int outside = 0;
        ASSERT_EQ(1000, grid->GetVoxelAddress(c.point, index, outside));
        EXPECT_EQ(c.index[0], index[0]);
        EXPECT_EQ(c.index[1], index[1]);
        EXPECT_EQ(1, outside);
        ASSERT_EQ(1000, grid->AddPointObject(item((int)i), GkVector3d(c.point.x, c.point.y, 0)));
    }
    // This point goes to cell (0, 1), where the first case was filed as well. The query over
    // everything visits both and may list only this one.
    ASSERT_EQ(1000, grid->AddPointObject(item(3), GkVector3d(0.5, 1.5, 0)));
    GkExtent3d all(GkVector3d(-10, -10, 0));
    all.AddPoint3d(GkVector3d(10, 10, 0));
    GkTA<GkPolyEdge*> found(ctx);
    grid->GetObjectsInBox(all, found);
    EXPECT_EQ(std::vector<GkPolyEdge*>{item(3)},
              std::vector<GkPolyEdge*>(found.GetDataArray(), found.GetDataArray() + found.GetSize()));
    GkExtent3d none(GkVector3d(nan, 0, 0));
    none.AddPoint3d(GkVector3d(nan, 2, 0));
    // The list still holds the item found before. A size of 0 afterwards shows that the query
    // empties its result first, even when the box matches nothing.
    grid->GetObjectsInBox(none, found);
    EXPECT_EQ(0u, found.GetSize());
    delete grid;
}

TEST_F(GkPolySplitGlue, SingleVertexLoopsJoinEachOtherAndTheOuterLoop)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkPolyVertex *v1, *v2, *v3;
    GkPolyEdge *d1, *d2, *d3;
    GkPolyLoop *l1, *l2, *l3;
    ASSERT_EQ(1000, face->AddSingleVertexLoop({1, 1, 0}, 1e-6, v1, d1, l1));
    ASSERT_EQ(1000, face->AddSingleVertexLoop({2, 1, 0}, 1e-6, v2, d2, l2));
    ASSERT_EQ(1000, face->AddSingleVertexLoop({3, 3, 0}, 1e-6, v3, d3, l3));
    ASSERT_EQ(4u, face->GetSize());
    GkPolyEdge* newEdge = nullptr;
    GkPolyLoop* newLoop = nullptr;
    GkPolyFace* newFace = nullptr;
    // Two lonely vertices: a loop V1 -> V2 -> V1 of two partners.
    ASSERT_EQ(1000, brep->MakeEdgeInFace(face, v1, v2, 0.0, newEdge, newLoop, newFace));
    EXPECT_EQ(d1, newEdge);
    EXPECT_EQ(3u, face->GetSize());
    EXPECT_EQ(l1, d1->GetPolyLoop());
    EXPECT_EQ(d2, d1->GetCCWPolyEdge());
    EXPECT_EQ(d2, d1->GetRadial());
    EXPECT_EQ(v2, d1->GetEndVertex());
    // A lonely vertex joined to a corner of the outer loop.
    GkPolyVertex* corner = Edges(face)[2]->GetStartVertex(); // (4, 4)
    // The edge of the lonely vertex is used again as the bridge, and one more edge leads back from
    // the corner. The outer loop grows by those two to 4 + 2 = 6, and the loop of V3 is gone.
    ASSERT_EQ(1000, brep->MakeEdgeInFace(face, v3, corner, 0.0, newEdge, newLoop, newFace));
    EXPECT_EQ(d3, newEdge);
    EXPECT_EQ(2u, face->GetSize());
    EXPECT_EQ(v3, d3->GetStartVertex());
    EXPECT_EQ(corner, d3->GetEndVertex());
    EXPECT_EQ(face->GetOuterLoop(), d3->GetPolyLoop());
    EXPECT_EQ(6u, face->GetOuterLoop()->GetSize());
    std::vector<GkPolyEdge*> e = Edges(face);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(e[(i + 1) % 6]->GetStartVertex(), e[i]->GetEndVertex());
}

TEST_F(GkPolySplitGlue, SqueezingALonelyVertexEdgeDropsItsLoop)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkPolyVertex* v = nullptr;
    GkPolyEdge* d = nullptr;
    GkPolyLoop* l = nullptr;
    ASSERT_EQ(1000, face->AddSingleVertexLoop({1, 1, 0}, 1e-6, v, d, l));
    // A loop with no edge left cannot stay, so the face is back to its outline. The vertex
    // outlives its edge: it is still counted as the fifth, with no edge to lead to it.
    ASSERT_EQ(1000, brep->SqueezeEdge(d, v, 0));
    EXPECT_EQ(1u, face->GetSize());
    EXPECT_EQ(nullptr, v->GetFirstPolyEdge());
    EXPECT_EQ(5u, CountVertices());
}

// Groups the tests of the bridge search and adds no state to the fixture. They check which corner
// pair FindClosestPointToLoop picks, that the segment between its corners crosses no edge, and
// when two vertices may be joined at all.
class GkPolyHoleBridge : public PolyEditTest {};

TEST_F(GkPolyHoleBridge, TheClosestCornersBridgeTheHoleWithoutCrossing)
{
    NewBrep();
    GkPolyLoop* hole = nullptr;
    GkPolyFace* face = SquareWithHole(hole);
    GkPolyEdge* loopCorner = nullptr;
    GkPolyEdge* otherCorner = nullptr;
    GkTree* vertexTree = nullptr;
    GkTree* edgeTree = nullptr;
    ASSERT_EQ(1000, face->FindClosestPointToLoop(hole, nullptr, loopCorner, otherCorner, vertexTree, edgeTree));
    ASSERT_NE(nullptr, loopCorner);
    ASSERT_NE(nullptr, otherCorner);
    EXPECT_EQ(hole, loopCorner->GetPolyLoop());
    EXPECT_EQ(face->GetOuterLoop(), otherCorner->GetPolyLoop());
    // The nearest pair: the hole's corner (1, 1) and the square's (0, 0).
    EXPECT_EQ(GkVector3d(1, 1, 0), loopCorner->GetStartPoint());
    EXPECT_EQ(GkVector3d(0, 0, 0), otherCorner->GetStartPoint());
    GkTA<GkVector3d> points(ctx);
    GkTA<GkPolyEdge*> crossed(ctx);
    // The segment begins and ends on corners of the face, and these touches must not count as
    // crossings. The tree from the search is handed in, so it has to live until this call is done.
    EXPECT_EQ(1000, face->IntersectSegment(loopCorner->GetStartPoint(), otherCorner->GetStartPoint(), 1e-9, points,
                                           crossed, edgeTree));
    EXPECT_EQ(0u, points.GetSize());
    // The search gives both trees to its caller, who must delete them.
    delete vertexTree;
    delete edgeTree;
    // The bridge joins the loops; taking it out again restores the hole.
    GkPolyEdge* newEdge = nullptr;
    GkPolyLoop* newLoop = nullptr;
    GkPolyFace* newFace = nullptr;
    ASSERT_EQ(1000, face->MakeManifoldEdge(loopCorner, otherCorner, 0, newEdge, newLoop, newFace));
    ASSERT_EQ(1u, face->GetSize());
    GkTA<GkPolyEdge*> removed(ctx);
    // The answer here is 1, not the 1000 of the other edits. Both uses of the bridge are listed as
    // removed, and the one loop of ten edges falls apart again into two of four.
    EXPECT_EQ(1, brep->RemoveEdgeBetweenCoplanarFaces(newEdge, removed));
    EXPECT_EQ(2u, removed.GetSize());
    ASSERT_EQ(2u, face->GetSize());
    GkTA<GkPolyLoop*> loops(ctx);
    face->GetPolyLoops(loops);
    // Orientation 1 marks the outer loop and 2 a hole. The outer loop has to come first in the
    // list again, although both loops were cut from one ring.
    EXPECT_EQ(1, loops[0]->GetOrientation());
    EXPECT_EQ(2, loops[1]->GetOrientation());
    EXPECT_EQ(4u, loops[0]->GetSize());
    EXPECT_EQ(4u, loops[1]->GetSize());
    EXPECT_NEAR(15.0, Area(face), 1e-12);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// A square of side 8 with a vertex at every unit of its sides and a unit
// hole of eight vertices (enough of both for the search to order the
// square's points along an axis); the bridge's corners for holes where
// several pairs are equally near: the hole's first vertex in loop order,
// then the square's first from its corner (0, 0) on, wins. In the plane
// z = 0 and in x = 0, where the points spread along other axes.
TEST_F(GkPolyHoleBridge, OfEquallyNearCornersTheFirstOfEachLoopBridgesTheHole)
{
    struct Case {
        bool yz;              // the square in the plane x = 0
        double hole[8][2];    // in loop order
        double loop[2];       // the expected vertex of the hole
        double outer[2];      // the expected vertex of the square
    };
    // All coordinates are multiples of 1/4, so the squared distances are exact and the ties are
    // real: (1.5, 1.5) to (1, 0) gives 0.25 + 2.25, and (7.25, 4.25) to (8, 4) gives 0.5625 +
    // 0.0625. In the second hole (7.25, 4.25) wins for coming earlier in its loop, although its
    // rival's partner (8, 3) comes earlier in the square.
    const Case cases[] = {
        // (1.5, 1.5) is 2.5 from (1, 0), (2, 0), (0, 1) and (0, 2); so is
        // (1.5, 2.5) from (0, 2) and (0, 3), and (2.5, 1.5) from (2, 0);
        // the hole's other vertices are farther from the square.
        {false,
         {{1.5, 1.5}, {1.5, 2.5}, {1.75, 2.5}, {2.25, 2.5}, {2.5, 2.5}, {2.5, 2.25}, {2.5, 1.75}, {2.5, 1.5}},
         {1.5, 1.5},
         {1, 0}},
        {true,
         {{1.5, 1.5}, {1.5, 2.5}, {1.75, 2.5}, {2.25, 2.5}, {2.5, 2.5}, {2.5, 2.25}, {2.5, 1.75}, {2.5, 1.5}},
         {1.5, 1.5},
         {1, 0}},
        // (7.25, 4.25) and (7.25, 3.25) are both 0.625 from the right side.
        {false,
         {{6.25, 3.25}, {6.25, 3.5}, {6.25, 4}, {6.25, 4.25}, {6.5, 4.25}, {7, 4.25}, {7.25, 4.25}, {7.25, 3.25}},
         {7.25, 4.25},
         {8, 4}},
        {true,
         {{6.25, 3.25}, {6.25, 3.5}, {6.25, 4}, {6.25, 4.25}, {6.5, 4.25}, {7, 4.25}, {7.25, 4.25}, {7.25, 3.25}},
         {7.25, 4.25},
         {8, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yz << " " << c.hole[0][0] << " " << c.hole[0][1]);
        delete brep;
        NewBrep();
        auto at = [&c](double u, double v) { return c.yz ? GkVector3d(0, u, v) : GkVector3d(u, v, 0); };
        std::vector<GkVector3d> square;
        // Each of the four runs leaves out its far corner, which the next run begins with, so the
        // square has 32 vertices and none twice. The order is counter-clockwise from (0, 0), and
        // the expected corners depend on that start.
        for (int i = 0; i < 8; ++i)
            square.push_back(at(i, 0));
        for (int i = 0; i < 8; ++i)
            square.push_back(at(8, i));
        for (int i = 8; i > 0; --i)
            square.push_back(at(i, 8));
        for (int i = 8; i > 0; --i)
            square.push_back(at(0, i));
        GkPolyFace* face = Polygon(square);
        GkPolyLoop* hole = nullptr;
        ASSERT_EQ(1000, face->StartEdgeLoop(hole));
        // Declared outside the loop because each AddEdge gets what the call before left in them;
        // FinishEdgeLoop takes the point at the end to close the ring.
        GkVector3d pending;
        GkPolyVertex* pendingVertex = nullptr;
        for (int i = 0; i < 8; ++i) {
            GkPolyEdge* edge = nullptr;
            const int j = (i + 1) % 8;
            ASSERT_EQ(1000, hole->AddEdge(1e-6, at(c.hole[i][0], c.hole[i][1]), at(c.hole[j][0], c.hole[j][1]),
                                          nullptr, nullptr, brep, edge, pending, pendingVertex));
        }
        ASSERT_EQ(1000, hole->FinishEdgeLoop(brep, pending));
        GkPolyEdge* loopCorner = nullptr;
        GkPolyEdge* otherCorner = nullptr;
        GkTree* vertexTree = nullptr;
        GkTree* edgeTree = nullptr;
        ASSERT_EQ(1000, face->FindClosestPointToLoop(hole, nullptr, loopCorner, otherCorner, vertexTree, edgeTree));
        delete vertexTree;
        delete edgeTree;
        ASSERT_NE(nullptr, loopCorner);
        ASSERT_NE(nullptr, otherCorner);
        EXPECT_EQ(at(c.loop[0], c.loop[1]), loopCorner->GetStartPoint());
        EXPECT_EQ(at(c.outer[0], c.outer[1]), otherCorner->GetStartPoint());
    }
}

// Faces with rows and grids of octagonal holes (eight vertices each, many
// pairs exactly equally near; some holes shifted by sixty-fourths and of
// radius 1/2 to 1, so that nearest pairs lie at any angle): for every
// hole the bridge's corners are the pair a scan of every pair finds, the
// hole's vertices in loop order against the other loops' in theirs, the
// first of the nearest pairs an edge can join. In z = 0 and in x = 0.
TEST_F(GkPolyHoleBridge, EveryHoleOfAManyHoledFaceBridgesToTheNearestJoinablePair)
{
    struct Case {
        bool yz;
        int columns, rows;
        double spacing;
        int nudge; // the largest shift of a hole, in sixty-fourths; with one, radii of 1/2 to 1
    };
    // The holes must not touch. With a nudge of 28 two neighbours can come closer by 2 * 28/64 =
    // 0.875, which leaves 3 - 0.875 = 2.125 between centres against radii of at most 1 + 1. A new
    // case needs the same margin.
    const Case cases[] = {
        {false, 5, 4, 3.0, 0}, {false, 5, 4, 3.0, 8}, {true, 4, 5, 2.75, 8}, {false, 1, 12, 3.0, 0},
        {false, 16, 1, 2.5, 8}, {true, 12, 1, 3.0, 0}, {false, 9, 7, 3.0, 28}, {true, 7, 9, 3.0, 28},
        {false, 24, 2, 3.0, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yz << " " << c.columns << "x" << c.rows << " " << c.nudge);
        delete brep;
        NewBrep();
        auto at = [&c](double u, double v) { return c.yz ? GkVector3d(0, u, v) : GkVector3d(u, v, 0); };
        const double width = c.spacing * (c.columns + 1), height = c.spacing * (c.rows + 1);
        std::vector<GkVector3d> outline;
        // The outline has a vertex every quarter of the spacing: 5 columns at 3.0 give a width of
        // 18 in 24 steps of 0.75.
        for (int i = 0; i < 4 * (c.columns + 1); ++i)
            outline.push_back(at(i * width / (4 * (c.columns + 1)), 0));
        for (int i = 0; i < 4 * (c.rows + 1); ++i)
            outline.push_back(at(width, i * height / (4 * (c.rows + 1))));
        for (int i = 4 * (c.columns + 1); i > 0; --i)
            outline.push_back(at(i * width / (4 * (c.columns + 1)), height));
        for (int i = 4 * (c.rows + 1); i > 0; --i)
            outline.push_back(at(0, i * height / (4 * (c.rows + 1))));
        GkPolyFace* face = Polygon(outline);
        // Clockwise octagons of radius 1.
        const double ring[8][2] = {{1, 0}, {0.5, -0.5}, {0, -1}, {-0.5, -0.5}, {-1, 0}, {-0.5, 0.5}, {0, 1}, {0.5, 0.5}};
        std::vector<GkPolyLoop*> holes;
        // A fixed seed gives the same holes in every run. The unsigned products wrap by
        // definition, and each hole draws three numbers in the order u, v, radius, so changing the
        // order or the number of draws changes all later holes.
        unsigned seed = 7;
        for (int i = 0; i < c.columns; ++i)
            for (int j = 0; j < c.rows; ++j) {
                double cu = c.spacing * (i + 1), cv = c.spacing * (j + 1), radius = 1.0;
                if (c.nudge) {
                    seed = seed * 1103515245u + 12345u;
                    // The upper 16 bits fit an int. For a nudge of 28 the remainder by 57 is 0 to
                    // 56, and less 28 it is -28 to 28, a shift of at most 0.4375 either way.
                    cu += (double)((int)(seed >> 16) % (2 * c.nudge + 1) - c.nudge) / 64.0;
                    seed = seed * 1103515245u + 12345u;
                    cv += (double)((int)(seed >> 16) % (2 * c.nudge + 1) - c.nudge) / 64.0;
                    seed = seed * 1103515245u + 12345u;
                    radius = 0.5 + 0.25 * (double)((seed >> 16) % 3);
                }
                GkPolyLoop* hole = nullptr;
                ASSERT_EQ(1000, face->StartEdgeLoop(hole));
                GkVector3d pending;
                GkPolyVertex* pendingVertex = nullptr;
                for (int k = 0; k < 8; ++k) {
                    GkPolyEdge* edge = nullptr;
                    const int l = (k + 1) % 8;
                    ASSERT_EQ(1000, hole->AddEdge(1e-6, at(cu + radius * ring[k][0], cv + radius * ring[k][1]),
                                                  at(cu + radius * ring[l][0], cv + radius * ring[l][1]), nullptr,
                                                  nullptr, brep, edge, pending, pendingVertex));
                }
                ASSERT_EQ(1000, hole->FinishEdgeLoop(brep, pending));
                holes.push_back(hole);
            }
        GkTA<GkPolyLoop*> loops(ctx);
        face->GetPolyLoops(loops);
        ASSERT_EQ(holes.size() + 1, loops.GetSize());
        for (GkPolyLoop* hole : holes) {
            // The scan: the first strictly nearer joinable pair is kept.
            std::vector<GkPolyVertex*> others;
            // The vertices are gathered in the face's loop order and, within a loop, in edge
            // order. That order decides ties in the scan, so it must be the one the search under
            // test goes by.
            for (unsigned long l = 0; l < loops.GetSize(); ++l) {
                if (loops[l] == hole)
                    continue;
                GkTA<GkPolyEdge*> edges(ctx);
                loops[l]->GetPolyEdges(edges);
                for (unsigned long k = 0; k < edges.GetSize(); ++k)
                    others.push_back(edges[k]->GetStartVertex());
            }
            GkTA<GkPolyEdge*> own(ctx);
            hole->GetPolyEdges(own);
            ASSERT_EQ(8u, own.GetSize());
            GkPolyVertex* s = nullptr;
            GkPolyVertex* t = nullptr;
            double best = 1e300;
            for (unsigned long k = 0; k < own.GetSize(); ++k)
                for (GkPolyVertex* o : others) {
                    GkPolyVertex* v = own[k]->GetStartVertex();
                    const double d = (o->GetPoint() - v->GetPoint()).LengthSquared();
                    // The strict comparison keeps the first of equal pairs. A pair is recorded
                    // only if it can be joined, so a nearer one that cannot does not shut out the
                    // next best.
                    if (d < best && face->CanMakeEdgeBetweenVerts(v, o)) {
                        best = d;
                        s = v;
                        t = o;
                    }
                }
            ASSERT_NE(nullptr, s);
            GkTA<GkVector3d> points(ctx);
            GkTA<GkPolyEdge*> crossed(ctx);
            // Confirms that the pair found by the scan can be bridged without crossing an edge, so
            // the search has no reason to pass over it. No tree is given, which keeps this check
            // independent of the search.
            ASSERT_EQ(1000, face->IntersectSegment(s->GetPoint(), t->GetPoint(), 1e-9, points, crossed, nullptr));
            ASSERT_EQ(0u, points.GetSize());
            GkPolyEdge* loopCorner = nullptr;
            GkPolyEdge* otherCorner = nullptr;
            GkTree* vertexTree = nullptr;
            GkTree* edgeTree = nullptr;
            ASSERT_EQ(1000,
                      face->FindClosestPointToLoop(hole, nullptr, loopCorner, otherCorner, vertexTree, edgeTree));
            delete vertexTree;
            delete edgeTree;
            ASSERT_NE(nullptr, loopCorner);
            ASSERT_NE(nullptr, otherCorner);
            // The vertices are compared, not their positions, so a different vertex at the same
            // distance is caught. The face is not changed by the search, and the loop list
            // therefore holds for all its holes.
            EXPECT_EQ(s, loopCorner->GetStartVertex());
            EXPECT_EQ(t, otherCorner->GetStartVertex());
        }
    }
}

TEST_F(GkPolyHoleBridge, VerticesCloserThanAThousandthOfTheToleranceCannotBeJoined)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkPolyVertex *a, *b;
    GkPolyEdge *da, *db;
    GkPolyLoop *la, *lb;
    ASSERT_EQ(1000, face->AddSingleVertexLoop({1, 1, 0}, 1e-3, a, da, la));
    // The vertices are 5e-7 apart and a thousandth of the tolerance 1e-3 is 1e-6, so an edge
    // between them would be too short. Both loops are made all the same: only the join is refused.
    ASSERT_EQ(1000, face->AddSingleVertexLoop({1, 1 + 5e-7, 0}, 1e-3, b, db, lb));
    EXPECT_EQ(0, face->CanMakeEdgeBetweenVerts(a, b));
}

} // namespace
