// Deleting manifold edges and faces of a box, and combining coincident
// vertices: counts, Euler characteristic and ring links after each edit.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

using namespace gktest;

namespace {

// Deletes edges, faces and vertices of small B-reps and combines vertices, then compares counts,
// links, positions and tolerances with worked-out values. SetUp gives each test a fresh unit box
// with editing switched on, and tests that need another topology build and delete a B-rep of their
// own in the same context. An accepted edit returns 1000 and a refused one 1001. ValidateCounts
// takes faces, edges, vertices, wire edges, lamina edges, manifold edges, regions and shells, so
// the untouched box reads 6, 12, 8, 0, 0, 12, 2, 2.
class BrepJoin : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec = UnitBoxSpec(ctx);
        box = BuildBrep(ctx, spec);
        // A fatal failure here makes gtest skip the test body, so the tests can use box without
        // checking it; TearDown still runs, and deleting a null pointer does nothing.
        ASSERT_NE(nullptr, box);
        // Edits are refused with 1001 while this switch is off, as SwitchOffRefusesUnchanged
        // shows.
        box->SetEditInProgress(1);
    }
    void TearDown() override { delete box; }

    // The list is fetched again on each call, so the index means a position in the B-rep as it
    // stands now: the same index may name another edge after an edit. Past the end the result is
    // null.
    GkEdge* EdgeAt(unsigned long i) const
    {
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        return i < edges.GetSize() ? edges[i] : nullptr;
    }
    // Works on the current face list like EdgeAt, so an index must not be carried over a deletion
    // as if it still named the same face.
    GkFace* FaceAt(unsigned long i) const
    {
        GkTA<GkFace*> faces(ctx);
        box->GetFaces(faces);
        return i < faces.GetSize() ? faces[i] : nullptr;
    }
    // Vertices minus edges plus faces, for the box 8 - 12 + 6 = 2. The sizes are unsigned and are
    // cast first, because 8 - 12 would otherwise wrap round. Loops are not counted, so 2 is the
    // value to expect only while the faces have one loop each.
    long Euler() const
    {
        GkTA<GkFace*> faces(ctx);
        GkTA<GkEdge*> edges(ctx);
        GkTA<GkVertex*> vertices(ctx);
        box->GetFaces(faces);
        box->GetEdges(edges);
        box->GetVertices(vertices);
        return (long)vertices.GetSize() - (long)edges.GetSize() + (long)faces.GetSize();
    }

    // The B-reps are built in this context, so it has to outlive them; TearDown deletes box before
    // the members are destroyed.
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* box = nullptr;
};

TEST_F(BrepJoin, DeletingABoxEdgeJoinsItsFaces)
{
    GkEdge* edge = EdgeAt(0);
    GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
    GkFace* survivor = primary->GetFace();
    // Across a manifold edge the radial edgeuse belongs to the neighbouring face. Both faces must
    // be read before DeleteEdge, since the edge can't be asked afterwards.
    GkFace* gone = primary->GetRadial()->GetFace();
    ASSERT_NE(survivor, gone);
    ASSERT_EQ(1000, box->DeleteEdge(edge));
    // One edge and one face go and the vertices stay: 8 - 11 + 5 is still 2.
    EXPECT_EQ(1000, box->ValidateCounts(5, 11, 8, 0, 0, 11, 2, 2));
    EXPECT_EQ(2, Euler());
    EXPECT_EQ(1000, box->ValidatePointers());
    // The primary edgeuse's face survives with one outer loop of six sides.
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    int found = 0;
    // Compares addresses only, so the check would not touch the face even if the wrong one of the
    // two had been deleted.
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        found += faces[i] == survivor;
    ASSERT_EQ(1, found);
    GkTA<GkLoop*> loops(ctx);
    survivor->GetLoops(loops);
    ASSERT_EQ(1u, loops.GetSize());
    GkTA<GkEdge*> sides(ctx);
    loops[0]->GetEdges(sides);
    // Two squares bring four sides each, and the shared edge drops out of both: 4 + 4 - 2 = 6.
    EXPECT_EQ(6u, sides.GetSize());
    EXPECT_EQ(1, loops[0]->GetLoopuse()->GetOrientation());
}

TEST_F(BrepJoin, EdgeDeletedAndMadeAgainInCycles)
{
    for (int cycle = 0; cycle < 3; ++cycle) {
        GkEdge* edge = EdgeAt(cycle);
        GkVertex* a = edge->GetStartVertex();
        GkVertex* b = edge->GetOtherVertex(a);
        // The face of the primary edgeuse is the one that survives DeleteEdge, so this pointer can
        // be handed to MakeEdgeInFace below. The neighbour's would be stale by then.
        GkFace* face = edge->GetPrimaryEdgeuse()->GetFace();
        ASSERT_EQ(1000, box->DeleteEdge(edge));
        ASSERT_EQ(1000, box->ValidateCounts(5, 11, 8, 0, 0, 11, 2, 2));
        GkBSplineCurve* line = Line(ctx, a->GetPoint(), b->GetPoint());
        GkEdge* remade = nullptr;
        GkLoop* loop = nullptr;
        GkFace* newFace = nullptr;
        // Both ends lie on the one outer loop of the joined face, so the new edge cuts that face
        // in two and a new face comes back. This undoes the deletion and lets the next cycle start
        // from full box counts.
        ASSERT_EQ(1000, box->MakeEdgeInFace(face, a, b, line, nullptr, line->GetNaturalInterval(), 1, 1e-5, remade,
                                            loop, newFace));
        EXPECT_NE(nullptr, newFace);
        ASSERT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
        EXPECT_EQ(1000, box->ValidatePointers());
    }
}

TEST_F(BrepJoin, DeletingABoxFaceOpensTheShell)
{
    ASSERT_EQ(1000, box->DeleteFace(FaceAt(1)));
    // The inside merges with the outside; the four rim edges become lamina.
    EXPECT_EQ(1000, box->ValidateCounts(5, 12, 8, 0, 4, 8, 1, 1));
    GkRegion* infinite = box->GetInfiniteRegion();
    ASSERT_NE(nullptr, infinite);
    EXPECT_TRUE(infinite->IsVoid());
    // The two shells became one, and the one absorbed must not remain behind as an empty shell.
    EXPECT_EQ(0, box->HasEmptyShells());
    EXPECT_EQ(1000, box->ValidatePointers());
    // A second face goes from the open box without splitting its shell.
    ASSERT_EQ(1000, box->DeleteFace(FaceAt(0)));
    // The 12 edges stay, with 8 lamina and 4 manifold. That holds because the two deleted faces
    // have no edge in common: each leaves four rims of its own, and the four edges between the
    // rims keep two faces.
    EXPECT_EQ(1000, box->ValidateCounts(4, 12, 8, 0, 8, 4, 1, 1));
    EXPECT_EQ(1000, box->ValidatePointers());
}

TEST_F(BrepJoin, DeletingASeamSplitsTheLoop)
{
    TopoImageSpec cylinderSpec = CylinderFaceSpec(ctx);
    GkBrep* tube = BuildBrep(ctx, cylinderSpec);
    ASSERT_NE(nullptr, tube);
    tube->SetEditInProgress(1);
    GkTA<GkEdge*> edges(ctx);
    tube->GetEdges(edges);
    ASSERT_EQ(3u, edges.GetSize());
    // The seam has the same face on both sides and still counts as manifold. Deleting it therefore
    // joins no faces; it cuts the single loop into the two rims.
    ASSERT_TRUE(edges[2]->IsManifold());
    ASSERT_EQ(1000, tube->DeleteEdge(edges[2]));
    EXPECT_EQ(1000, tube->ValidateCounts(1, 2, 2, 0, 2, 0, 1, 1));
    GkTA<GkFace*> faces(ctx);
    tube->GetFaces(faces);
    GkTA<GkLoop*> loops(ctx);
    faces[0]->GetLoops(loops);
    ASSERT_EQ(2u, loops.GetSize());
    // The old loop keeps the outer boundary, the new one is a hole.
    EXPECT_EQ(1, loops[0]->GetLoopuse()->GetOrientation());
    EXPECT_EQ(2, loops[1]->GetLoopuse()->GetOrientation());
    EXPECT_EQ(1000, tube->ValidatePointers());
    delete tube;
}

// A vertex loop joined to a corner makes a dangling edge (a strut); deleting
// it leaves the free end as a vertex loop again, cycle after cycle.
TEST_F(BrepJoin, DanglingEdgeLeavesItsFreeEndAsAVertexLoop)
{
    TopoImageSpec sheetSpec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, sheetSpec);
    ASSERT_NE(nullptr, sheet);
    sheet->SetEditInProgress(1);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkLoop* loop = nullptr;
    GkVertex* inner = nullptr;
    ASSERT_EQ(1000, sheet->MakeVertexLoop(faces[0], GkVector3d(0.5, 0.5, 0), loop, inner));
    GkTA<GkVertex*> corners(ctx);
    faces[0]->GetVertices(corners);
    // The face now lists the inner vertex among its vertices, so a real corner is picked without
    // relying on the order of the list.
    GkVertex* corner = corners[0] == inner ? corners[1] : corners[0];
    for (int cycle = 0; cycle < 3; ++cycle) {
        GkBSplineCurve* line = Line(ctx, corner->GetPoint(), inner->GetPoint());
        GkEdge* edge = nullptr;
        GkLoop* madeLoop = nullptr;
        GkFace* newFace = nullptr;
        ASSERT_EQ(1000, sheet->MakeEdgeInFace(faces[0], corner, inner, line, nullptr, line->GetNaturalInterval(), 1,
                                              1e-5, edge, madeLoop, newFace));
        // The edge links two separate loops of the face, which merges them instead of cutting the
        // face, so no new face is made.
        ASSERT_EQ(nullptr, newFace);
        // The strut is the fifth edge and counts as manifold, because both its sides lie in this
        // one face. The square's own four edges stay lamina.
        ASSERT_EQ(1000, sheet->ValidateCounts(1, 5, 5, 0, 4, 1, 1, 1));
        GkTA<GkLoop*> loops(ctx);
        faces[0]->GetLoops(loops);
        ASSERT_EQ(1u, loops.GetSize()); // the vertex loop joined the outer one
        ASSERT_EQ(1000, sheet->DeleteEdge(edge));
        EXPECT_EQ(1000, sheet->ValidateCounts(1, 4, 5, 0, 4, 0, 1, 1));
        faces[0]->GetLoops(loops);
        ASSERT_EQ(2u, loops.GetSize());
        EXPECT_TRUE(loops[1]->GetLoopuse()->IsVertexLoopuse());
        // The free end must be the very same vertex object, not a copy at the same place, as the
        // next cycle uses this pointer again.
        EXPECT_EQ(inner, loops[1]->GetLoopuse()->GetVertexuse()->GetVertex());
        EXPECT_EQ(1000, sheet->ValidatePointers());
    }
    delete sheet;
}

// Split an edge and remove the new vertex again: counts back each time.
TEST_F(BrepJoin, SplitAndRemoveCycles)
{
    for (int cycle = 0; cycle < 4; ++cycle) {
        // Takes edges 0, 3, 6 and 9 in turn, split at 0.25, 0.35, 0.45 and 0.55 of their interval,
        // so that neither the edge nor the place is the same twice.
        GkEdge* edge = EdgeAt(cycle * 3 % 12);
        GkExtent1d const interval = edge->GetInterval();
        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* middle = nullptr;
        ASSERT_EQ(1000, box->MakeVertexSplitEdge(edge, interval.Evaluate(0.25 + 0.1 * cycle), first, second, middle));
        ASSERT_EQ(1000, box->ValidateCounts(6, 13, 9, 0, 0, 13, 2, 2));
        int removed = 0;
        ASSERT_EQ(1000, box->DeleteVertexIfTopological(middle, removed));
        // The flag is checked apart from the return code, so a call that succeeds but leaves the
        // vertex in place fails here.
        ASSERT_EQ(1, removed);
        ASSERT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
        EXPECT_EQ(1000, box->ValidatePointers());
    }
}

TEST_F(BrepJoin, SwitchOffRefusesUnchanged)
{
    box->SetEditInProgress(0);
    ReportCapture capture;
    EXPECT_EQ(1001, box->DeleteEdge(EdgeAt(0)));
    EXPECT_EQ(1001, box->DeleteFace(FaceAt(0)));
    // Full box counts show that the refused calls left nothing half done.
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
}

// ---- combining coincident vertices -------------------------------------------

TEST_F(BrepJoin, CombiningTheEndsOfAnEdgeSqueezesIt)
{
    GkEdge* edge = EdgeAt(0);
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* middle = nullptr;
    ASSERT_EQ(1000, box->MakeVertexSplitEdge(edge, 0.5, first, second, middle));
    ASSERT_EQ(1000, box->ValidateCounts(6, 13, 9, 0, 0, 13, 2, 2));
    // The split vertex lies between the halves, so the other vertex of the second half is an
    // original box corner.
    GkVertex* end = second->GetOtherVertex(middle);
    GkVector3d const endPoint = end->GetPoint();
    GkEdge* joining = nullptr;
    // end has three edges, middle two: end keeps its place.
    ASSERT_EQ(1000, box->CombineCoincidentVertices(end, middle, joining));
    EXPECT_EQ(second, joining);
    // The squeeze takes away one vertex and one edge, the same two that the split had added.
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    // Exactly zero is asked for: the kept vertex must not move at all, not even within tolerance.
    EXPECT_EQ(0.0, (end->GetPoint() - endPoint).Length());
    // The squeezed half was 0.5 long: r = 2d = 1.
    EXPECT_NEAR(1.0, end->GetTolerance(), 1e-12);
    EXPECT_EQ(1000, box->ValidatePointers());
}

TEST_F(BrepJoin, CombiningWithAShellVertexDeletesIt)
{
    GkVertex* corner = EdgeAt(0)->GetStartVertex();
    double const before = corner->GetTolerance();
    GkShell* shell = nullptr;
    GkVertex* loose = nullptr;
    ASSERT_EQ(1000, box->MakeShellVertex(box->GetInfiniteRegion(), corner->GetPoint() + GkVector3d(0.001, 0, 0),
                                         shell, loose));
    // The loose vertex adds a vertex and a shell of its own, and no edge.
    ASSERT_EQ(1000, box->ValidateCounts(6, 12, 9, 0, 0, 12, 2, 3));
    GkEdge* joining = nullptr;
    GkVector3d const at = corner->GetPoint();
    ASSERT_EQ(1000, box->CombineCoincidentVertices(corner, loose, joining));
    EXPECT_EQ(nullptr, joining);
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    EXPECT_EQ(0.0, (corner->GetPoint() - at).Length());
    // With d = 0.001 well above 1e-5 the rule 2d applies and gives 0.002; the other branch would
    // give 0.00101. The fmax below covers a corner that was already looser, since combining must
    // not tighten it.
    double const expected = 0.001 > 1e-5 ? 0.002 : 0.001 + 1e-5;
    EXPECT_NEAR(std::fmax(expected, before), corner->GetTolerance(), 1e-12);
}

TEST_F(BrepJoin, CombiningAcrossAFaceMakesAndSqueezesAnEdge)
{
    // Two diagonal corners of the bottom face share that face and no edge.
    GkFace* bottom = FaceAt(0);
    GkTA<GkVertex*> corners(ctx);
    bottom->GetVertices(corners);
    ASSERT_EQ(4u, corners.GetSize());
    GkVertex* keep = corners[0];
    GkVertex* gone = corners[2];
    GkTA<GkEdge*> common(ctx);
    // Confirms that the two picked corners are diagonal: neighbours on a square would share an
    // edge and take the squeezing path instead.
    keep->GetCommonEdges(gone, common);
    ASSERT_EQ(0u, common.GetSize());
    GkVector3d const at = keep->GetPoint();
    GkEdge* joining = nullptr;
    ASSERT_EQ(1000, box->CombineCoincidentVertices(keep, gone, joining));
    EXPECT_EQ(nullptr, joining); // the made edge is not handed out
    // The bottom is cut in two and each half loses its diagonal: 7 faces.
    EXPECT_EQ(1000, box->ValidateCounts(7, 12, 7, 0, 0, 12, 2, 2));
    EXPECT_EQ(2, Euler());
    EXPECT_EQ(0.0, (keep->GetPoint() - at).Length()); // equal edge counts: keep stays
    EXPECT_EQ(1000, box->ValidatePointers());
}

// Opposite corners share no edge and no face: glued as they are. The vertex
// gone must not stay in the vertex tree a search of the B-rep would walk.
TEST_F(BrepJoin, CombiningApartVerticesLeavesNoTreeEntryOfTheGoneOne)
{
    GkTA<GkVertex*> vertices(ctx);
    box->GetVertices(vertices);
    ASSERT_EQ(8u, vertices.GetSize());
    GkVertex* keep = vertices[0];
    GkVertex* gone = nullptr;
    // Every box corner touches three faces, and only the corner diagonally opposite through the
    // body shares none of them with keep. The search stops at the first such vertex.
    for (unsigned long i = 1; i < vertices.GetSize() && !gone; ++i) {
        GkTA<GkFace*> keepFaces(ctx), faces(ctx);
        keep->GetFaces(keepFaces);
        vertices[i]->GetFaces(faces);
        bool shared = false;
        for (unsigned long a = 0; a < keepFaces.GetSize(); ++a)
            for (unsigned long b = 0; b < faces.GetSize(); ++b)
                shared = shared || keepFaces[a] == faces[b];
        if (!shared)
            gone = vertices[i];
    }
    ASSERT_NE(nullptr, gone);
    // The cache and its vertex tree must exist before the combine. Otherwise the later call would
    // build a new tree from the remaining vertices, and a stale entry could never show up.
    GkCacheObj* made = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, box);
    ASSERT_NE(nullptr, made);
    // The kind is checked first because static_cast does no check of its own.
    ASSERT_TRUE(made->IsKindOf(16400));
    ASSERT_NE(nullptr, static_cast<GkBrepCache*>(made)->GetVertexTree());
    GkEdge* joining = nullptr;
    ASSERT_EQ(1000, box->CombineCoincidentVertices(keep, gone, joining));
    EXPECT_EQ(nullptr, joining);
    // Just a vertex disappears. The box is now pinched at one point, so 7 - 12 + 6 gives 1 and
    // Euler() is not expected to be 2 here.
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 7, 0, 0, 12, 2, 2));
    // Fetched again instead of reusing the earlier pointer, which may not outlast the edit.
    GkCacheObj* now = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, box);
    ASSERT_NE(nullptr, now);
    GkTree* tree = static_cast<GkBrepCache*>(now)->GetVertexTree();
    ASSERT_NE(nullptr, tree);
    GkTA<GkObjectList*> entries(ctx);
    tree->GetObjectList(entries);
    EXPECT_EQ(7u, entries.GetSize());
    // The gone vertex is compared by address only and must not be dereferenced any more.
    for (unsigned long i = 0; i < entries.GetSize(); ++i)
        EXPECT_NE(static_cast<GkObject*>(gone), entries[i]->m_pObject) << "entry " << i;
}

TEST_F(BrepJoin, CombineRefusals)
{
    GkBrep* wire = new (ctx) GkBrep;
    wire->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*wire, 2, &edges));
    GkVertex* a = edges[0]->GetStartVertex();
    GkVertex* b = edges[0]->GetOtherVertex(a);
    GkEdge* joining = nullptr;
    ReportCapture capture;
    // A manifold edge between the two vertices is squeezed away, as in
    // CombiningTheEndsOfAnEdgeSqueezesIt, but a wire edge between them leads to a refusal.
    EXPECT_EQ(1001, wire->CombineCoincidentVertices(b, a, joining)); // joined by a wire edge
    EXPECT_EQ(1001, wire->CombineCoincidentVertices(a, a, joining));
    EXPECT_EQ(1001, wire->CombineCoincidentVertices(nullptr, a, joining));
    EXPECT_EQ(1000, wire->ValidateCounts(0, 2, 3, 2, 0, 0, 1, 1));
    delete wire;
}

TEST_F(BrepJoin, IntervalsFollowAVertexAlongTheCurve)
{
    GkBrep* wire = new (ctx) GkBrep;
    wire->SetEditInProgress(1);
    GkShell* shell = nullptr;
    GkVertex* a = nullptr;
    GkVertex* b = nullptr;
    ASSERT_EQ(1000, wire->MakeShellVertex(wire->GetInfiniteRegion(), GkVector3d(0, 0, 0), shell, a));
    ASSERT_EQ(1000, wire->MakeShellVertex(wire->GetInfiniteRegion(), GkVector3d(1, 0.01, 0), shell, b));
    // The line runs on to x = 2 and the edge stops at its middle's parameter
    // one quarter along: the vertex at x = 1 sits past the interval's end.
    GkBSplineCurve* line = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    GkExtent1d const natural = line->GetNaturalInterval();
    // On a line from x = 0 to x = 2 this interval ends at x = 0.5, half a unit short of the vertex
    // it is meant to reach.
    GkExtent1d const quarter(natural.m_dMin, natural.m_dMin + 0.25 * (natural.m_dMax - natural.m_dMin));
    GkEdge* edge = nullptr;
    ASSERT_EQ(1000, wire->MakeWireEdge(wire->GetInfiniteRegion(), a, b, line, quarter, 1, edge));
    double const before = b->GetTolerance();
    // Moves the end of the interval to the point of the curve nearest the vertex: (1, 0.01) lands
    // on (1, 0), so the end goes from x = 0.5 to x = 1.
    ASSERT_EQ(1000, wire->UpdateVertexEdgeIntervals(b));
    GkVector3d end;
    ASSERT_EQ(1000, line->EvaluatePoint(edge->GetInterval().m_dMax, end));
    EXPECT_NEAR(1.0, end.x, 1e-9);
    EXPECT_NEAR(0.0, end.y, 1e-12);
    EXPECT_NEAR(natural.m_dMin, edge->GetInterval().m_dMin, 1e-15); // the other end stays
    // Twice the distance left at the vertex.
    EXPECT_NEAR(std::fmax(before, 0.02), b->GetTolerance(), 1e-9);
    delete wire;
}

} // namespace
