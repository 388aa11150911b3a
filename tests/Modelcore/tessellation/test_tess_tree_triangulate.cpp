// The tree-based triangulation of parameter-plane polygon faces: faces end
// as counterclockwise triangles that tile them, holes included; quadrilaterals
// are split along the expected diagonal; a clockwise loop is reported and
// left as it is; edges are halved into the next power of two of pieces.

#include "GkTree.h"
#include "GkExtent3d.h"
#include "GkTess.h"
#include "poly_edit/PolyEditFixture.h"
#include "support/GkTestSupport.h"
#include "support/TessTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

class TessTree : public PolyEditTest {
protected:
    TessTree() : curve(0, 0.01, 0.0, 0.0, 0.0001, 0), surface(0.01, 0, 0, 0, 0.001, 0) {}

    // The new segments of a split face, as their ends.
    std::vector<std::pair<GkVector3d, GkVector3d>> Diagonals()
    {
        std::vector<std::pair<GkVector3d, GkVector3d>> found;
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->GetRadial())
                found.push_back({edges[i]->GetStartPoint(), edges[i]->GetEndPoint()});
        return found;
    }

    // Cuts the face of one loop without a surface cache (no point added):
    // n corners end as n - 2 valid counterclockwise triangles of the area.
    void CutWithoutCache(const std::vector<GkVector3d>& loop, double area)
    {
        NewBrep();
        GkPolyFace* face = Polygon(loop);
        ASSERT_NE(nullptr, face);
        GkTess tess(ctx, curve, surface);
        ASSERT_EQ(1000, tess.TriangulateFace(face, nullptr));
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        EXPECT_EQ(loop.size() - 2, faces.GetSize());
        EXPECT_NEAR(area, gktest::CounterclockwiseTriangleArea(brep), 1e-9);
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
        brep = nullptr;
    }

    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
};

TEST_F(TessTree, FacesEndAsCounterclockwiseTrianglesThatTileThem)
{
    std::vector<gktest::TriangulationCase> cases = gktest::TriangulationCases();
    // The reflex corner is refused and the corner opposite holds it in its
    // ear.
    cases.push_back({"quadrilateral with a reflex corner", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, 3, 0}}, {}, 2.0});
    for (gktest::TriangulationCase const& c : cases) {
        SCOPED_TRACE(c.name);
        NewBrep();
        GkPolyFace* face = Polygon(c.points);
        ASSERT_NE(nullptr, face);
        size_t corners = c.points.size();
        for (const std::vector<GkVector3d>& hole : c.holes) {
            gktest::AddHole(brep, face, hole);
            corners += hole.size();
        }
        GkTess tess(ctx, curve, surface);
        ASSERT_EQ(1000, tess.TriangulateFace(face, nullptr));
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        // Without a surface cache no point is added: n corners and h holes
        // give n - 2 + 2h triangles.
        EXPECT_EQ(corners - 2 + 2 * c.holes.size(), faces.GetSize());
        EXPECT_NEAR(c.area, gktest::CounterclockwiseTriangleArea(brep), 1e-9);
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
        brep = nullptr;
    }
}

// Combs of one to six teeth (7 to 22 corners): the ear of each tooth's
// base corner holds the next tooth's corners, on small faces searched
// through their edge list and on larger ones through a vertex tree alike.
TEST_F(TessTree, EarsHoldingCornersAreRefusedOnSmallAndLargeFaces)
{
    for (int teeth = 1; teeth <= 6; ++teeth) {
        SCOPED_TRACE(teeth);
        std::vector<GkVector3d> comb = {{0, 0, 0}, {2.0 * teeth, 0, 0}, {2.0 * teeth, 2, 0}};
        for (int k = teeth - 1; k >= 0; --k) {
            comb.push_back(GkVector3d(2 * k + 1.5, 2, 0));
            comb.push_back(GkVector3d(2 * k + 1.0, 5, 0));
            comb.push_back(GkVector3d(2 * k + 0.5, 2, 0));
        }
        comb.push_back(GkVector3d(0, 2, 0));
        CutWithoutCache(comb, 4.0 * teeth + 1.5 * teeth);
    }
}

// Staircases of 9 to 30 steps (20 to 64 corners): convex corners of equal
// angle and equal diagonal, reflex corners between them, every choice a
// tie that the place along the loop decides, on faces large enough that
// their corners wait in the ear cutter's queue; the cut ends always tile
// the face with counterclockwise triangles.
TEST_F(TessTree, LargeFacesOfTiedCornersAreCutIntoTheirTriangles)
{
    for (int steps : {9, 12, 30}) {
        SCOPED_TRACE(steps);
        std::vector<GkVector3d> stairs = {{0, 0, 0}};
        for (int k = 0; k < steps; ++k) {
            stairs.push_back(GkVector3d(k + 1.0, k, 0));
            stairs.push_back(GkVector3d(k + 1.0, k + 1.0, 0));
        }
        stairs.push_back(GkVector3d(0, steps, 0));
        // Below the stairs of a staircase of s steps lie s (s + 1) / 2 unit
        // squares.
        CutWithoutCache(stairs, steps * (steps + 1) / 2.0);
    }
}

// A star of twelve tips (24 corners, tips at radius 2, valleys at 1), its
// loop starting at each corner in turn: every tip ties, so the place along
// the loop decides, and the cuts meet the loop's head and its end (a tip at
// the head, a tip just after a valley at the head) on a face whose corners
// wait in the ear cutter's queue. It ends as 22 counterclockwise triangles
// of the star's area, 12 * 2 * 1 * sin(15 deg).
TEST_F(TessTree, LargeFacesAreCutFromEveryStartAlongTheirLoop)
{
    const int tips = 12;
    std::vector<GkVector3d> star;
    for (int k = 0; k < 2 * tips; ++k) {
        const double radius = k % 2 ? 1.0 : 2.0, turn = M_PI * k / tips;
        star.push_back(GkVector3d(radius * std::cos(turn), radius * std::sin(turn), 0));
    }
    for (size_t start = 0; start < star.size(); ++start) {
        SCOPED_TRACE(start);
        std::vector<GkVector3d> loop(star.begin() + start, star.end());
        loop.insert(loop.end(), star.begin(), star.begin() + start);
        CutWithoutCache(loop, tips * 2.0 * std::sin(M_PI / tips));
    }
}

// Faces of many corners on a coarse grid, some on one line with their
// neighbours or folded back along it, cut with their corners waiting in the
// ear cutter's queue: corners whose ear holds a vertex when they are scored
// meet cuts that take that vertex away before they come up, and corners
// beside a cut are scored afresh when the face has become small enough to
// be cut by a walk over its corners. A corner refused for a vertex in its
// ear stays refused until a cut beside it scores it again, whatever the
// cuts took away meanwhile; the cut of each face is pinned triangle by
// triangle, as corner indices along its loop from the lowest.
TEST_F(TessTree, CornersRefusedForAVertexInTheirEarStayRefusedUntilScoredAgain)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> corners;
        std::vector<std::array<int, 3>> triangles;
    } const cases[] = {
        {"23 corners",
         {{7, 0},   {6, 2},   {4, 2},  {1, 2},  {1, 1},   {1, 7},   {0, 3},  {-2, 6}, {-2, 3}, {-5, 4}, {-3, 2}, {-4, 1},
          {-5, -1}, {-1, -1}, {-2, -1}, {-4, -6}, {-1, -2}, {0, -2}, {2, -8}, {2, -3}, {5, -5}, {5, -3}, {4, -1}},
         {{0, 1, 22},   {1, 2, 22},   {2, 3, 4},    {2, 4, 22},   {4, 5, 6},    {4, 6, 10},   {4, 10, 11},
          {4, 11, 12},  {4, 12, 13},  {4, 13, 17},  {4, 17, 19},  {4, 19, 22},  {6, 7, 8},    {6, 8, 10},
          {8, 9, 10},   {13, 14, 16}, {13, 16, 17}, {14, 15, 16}, {17, 18, 19}, {19, 20, 21}, {19, 21, 22}}},
        {"30 corners",
         {{14, 0},  {6, 1},   {10, 5},  {11, 8},  {6, 7},   {3, 4},  {1, 5},   {2, 15},  {-1, 6}, {-1, 3},
          {-5, 9},  {-5, 5},  {-2, 1},  {-13, 6}, {-9, 2},  {-4, 0}, {-3, -1}, {-1, -1}, {-2, -1}, {-4, -5},
          {-2, -4}, {-2, -5}, {0, -3},  {1, -13}, {4, -12}, {3, -4}, {8, -9},  {12, -9}, {10, -5}, {7, -1}},
         {{0, 1, 29},   {1, 2, 4},    {1, 4, 5},    {1, 5, 22},   {1, 22, 25},  {1, 25, 29},  {2, 3, 4},
          {5, 6, 9},    {5, 9, 12},   {5, 12, 17},  {5, 17, 22},  {6, 7, 8},    {6, 8, 9},    {9, 10, 11},
          {9, 11, 12},  {12, 13, 14}, {12, 14, 15}, {12, 15, 16}, {12, 16, 17}, {17, 18, 22}, {18, 19, 20},
          {18, 20, 22}, {20, 21, 22}, {22, 23, 24}, {22, 24, 25}, {25, 26, 28}, {25, 28, 29}, {26, 27, 28}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        NewBrep();
        std::vector<GkVector3d> loop;
        for (const std::pair<int, int>& q : c.corners)
            loop.push_back(GkVector3d(q.first, q.second, 0));
        GkPolyFace* face = Polygon(loop);
        ASSERT_NE(nullptr, face);
        GkTess tess(ctx, curve, surface);
        ASSERT_EQ(1000, tess.TriangulateFace(face, nullptr));
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        std::vector<std::array<int, 3>> cut;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            std::vector<GkPolyEdge*> edges = Edges(faces[i]);
            ASSERT_EQ(3u, edges.size());
            std::array<int, 3> t{};
            for (int k = 0; k < 3; ++k) {
                const GkVector3d p = edges[k]->GetStartPoint();
                const auto at = std::find(loop.begin(), loop.end(), p);
                ASSERT_NE(loop.end(), at);
                t[k] = (int)(at - loop.begin());
            }
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            cut.push_back(t);
        }
        std::sort(cut.begin(), cut.end());
        EXPECT_EQ(c.triangles, cut);
        delete brep;
        brep = nullptr;
    }
}

TEST_F(TessTree, ConvexQuadrilateralsAreSplitAlongTheShorterDiagonal)
{
    struct Case {
        const char* name;
        std::vector<GkVector3d> points;
        GkVector3d a, b; // the diagonal's ends
    } const cases[] = {
        // Equal diagonals go between the second and fourth corners.
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 0, 0}, {0, 1, 0}},
        {"kite, shorter second diagonal", {{0, 0, 0}, {2, -1, 0}, {4, 0, 0}, {2, 1, 0}}, {2, -1, 0}, {2, 1, 0}},
        {"kite, shorter first diagonal", {{-1, 0, 0}, {0, -2, 0}, {1, 0, 0}, {0, 2, 0}}, {-1, 0, 0}, {1, 0, 0}},
        // The reflex corner is refused and the ear opposite holds it: the cut
        // runs from the reflex corner.
        {"dart", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, 3, 0}}, {1, 1, 0}, {1, 3, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        NewBrep();
        GkPolyFace* face = Polygon(c.points);
        GkTess tess(ctx, curve, surface);
        ASSERT_EQ(1000, tess.TriangulateFace(face, nullptr));
        std::vector<std::pair<GkVector3d, GkVector3d>> d = Diagonals();
        ASSERT_EQ(2u, d.size()); // the new edge and its twin
        EXPECT_TRUE((d[0].first == c.a && d[0].second == c.b) || (d[0].first == c.b && d[0].second == c.a))
            << d[0].first.x << "," << d[0].first.y << " " << d[0].second.x << "," << d[0].second.y;
        delete brep;
        brep = nullptr;
    }
}

TEST_F(TessTree, AClockwiseLoopIsReportedAndLeftUncut)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {0, 2, 0}, {1, 3, 0}, {2, 2, 0}, {2, 0, 0}});
    GkTess tess(ctx, curve, surface);
    ReportCapture reports;
    EXPECT_EQ(1000, tess.TriangulateFace(face, nullptr));
    EXPECT_EQ(5u, Edges(face).size());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    EXPECT_EQ(1u, faces.GetSize());
    EXPECT_EQ(1, reports.Count(1024));
    EXPECT_NE(std::string::npos, reports.Text().find("Possible Bad Orientation in Trimming Curves"));
}

TEST_F(TessTree, AZeroLengthEdgeGivesTheFaceUp)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}});
    ASSERT_EQ(6u, Edges(face).size());
    GkTess tess(ctx, curve, surface);
    ReportCapture reports;
    EXPECT_EQ(1001, tess.TriangulateFace(face, nullptr));
    EXPECT_EQ(1, reports.Count(1024));
    EXPECT_NE(std::string::npos, reports.Text().find("Possible Zero Length PolyEdge"));
}

TEST_F(TessTree, AlgorithmTwoHandsTheFaceToTheFastestTriangulator)
{
    // The fastest triangulator gives a clockwise loop up with 1001, the
    // tree-based one keeps 1000.
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {0, 2, 0}, {1, 3, 0}, {2, 2, 0}, {2, 0, 0}});
    GkTess tess(ctx, curve, surface);
    tess.SetTessellationAlgorithm((GkTessAlgorithmType)2);
    ReportCapture reports;
    EXPECT_EQ(1001, tess.TriangulateFace(face, nullptr));
}

TEST_F(TessTree, EdgesAreHalvedIntoTheNextPowerOfTwoAboveTheCount)
{
    struct Case {
        unsigned long count;
        size_t pieces;
    } const cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 8}, {7, 8}, {20, 32}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.count);
        NewBrep();
        GkPolyFace* face = Polygon({{0, 0, 0}, {8, 0, 0}, {8, 1, 0}, {0, 1, 0}});
        GkPolyEdge* bottom = Edges(face)[0];
        GkTess tess(ctx, curve, surface);
        ASSERT_EQ(1000, tess.SubdivideManifoldEdge(bottom, c.count, nullptr));
        std::vector<GkPolyEdge*> edges = Edges(face);
        EXPECT_EQ(3 + c.pieces, edges.size());
        // The pieces are equal halves of halves along the bottom side.
        for (GkPolyEdge* e : edges)
            if (e->GetStartPoint().y == 0.0 && e->GetEndPoint().y == 0.0)
                EXPECT_NEAR(8.0 / c.pieces, e->GetStartPoint().DistanceBetween(e->GetEndPoint()), 1e-12);
        delete brep;
        brep = nullptr;
    }
}

TEST_F(TessTree, EdgesAreFiledUnderTheirStartPointGrownByTheTolerance)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    GkTree tree(GkExtent3d(GkVector3d(-1, -1, -1), GkVector3d(2, 2, 1)), 64, 16);
    GkPolyEdge* edge = Edges(face)[1];
    ASSERT_EQ(1000, my_add_edge_to_vertex_tree(edge, &tree));
    GkTA<GkPolyEdge*> inside(ctx);
    GkPolyEdge* best = nullptr;
    face->NewMark2(); // searches pass over edges of the current mark
    // A triangle around (1, 0) finds the filed edge; none elsewhere does.
    EXPECT_EQ(1000, face->FindVerticesInTriangle(GkVector3d(0.5, -0.5, 0), GkVector3d(1.5, -0.5, 0),
                                                 GkVector3d(1, 0.5, 0), &tree, inside, best));
    EXPECT_EQ(1u, inside.GetSize());
    EXPECT_EQ(1006, my_add_edge_to_vertex_tree(edge, nullptr));
}

} // namespace

namespace {

// Three unit squares in a diagonal row as one loop, touching itself at
// (1,1) and at (2,2); the two touch vertices are made in the given order, so
// that their addresses run either way.
GkPolyFace* my_chain_of_squares(GkPolyBrep* brep, bool lowerTouchFirst)
{
    const std::vector<GkVector3d> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {3, 2, 0},
                                             {3, 3, 0}, {2, 3, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}};
    const double tolerance = brep->GetTolerance();
    auto make = [&](const GkVector3d& p) {
        GkPolyVertex* v = new (brep) GkPolyVertex(p, tolerance);
        EXPECT_EQ(1000, brep->AddVertex(v));
        return v;
    };
    GkPolyVertex* lower = nullptr;
    GkPolyVertex* upper = nullptr;
    if (lowerTouchFirst) {
        lower = make(corners[2]);
        upper = make(corners[4]);
    } else {
        upper = make(corners[4]);
        lower = make(corners[2]);
    }
    std::vector<GkPolyVertex*> at(corners.size(), nullptr);
    for (size_t i = 0; i < corners.size(); ++i)
        at[i] = i == 2 || i == 10 ? lower : i == 4 || i == 8 ? upper : make(corners[i]);
    GkPolyFace* face = new (brep) GkPolyFace(tolerance, brep, nullptr, nullptr);
    GkPolyLoop* loop = nullptr;
    EXPECT_EQ(1000, face->StartEdgeLoop(loop));
    GkVector3d pendingEnd(0, 0, 0);
    GkPolyVertex* pendingVertex = nullptr;
    for (size_t i = 0; i < corners.size(); ++i) {
        const size_t j = (i + 1) % corners.size();
        GkPolyEdge* edge = nullptr;
        EXPECT_EQ(1000, loop->AddEdge(tolerance, corners[i], corners[j], at[i], at[j], brep, edge, pendingEnd,
                                      pendingVertex));
    }
    EXPECT_EQ(1000, loop->FinishEdgeLoop(brep, pendingEnd));
    face->GetNormal(0, 0);
    return face;
}

} // namespace

// A loop touching itself twice is parted at the touch met first along the
// loop: the triangles come out in the same order and with the same corners
// whichever of the two touch vertices lies lower in memory.
TEST_F(TessTree, ALoopTouchingItselfTwiceIsPartedInLoopOrderNotAddressOrder)
{
    std::vector<std::vector<GkVector3d>> runs[2];
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        NewBrep();
        GkPolyFace* face = my_chain_of_squares(brep, order == 0);
        ASSERT_EQ(12u, Edges(face).size());
        GkTess tess(ctx, curve, surface);
        ASSERT_EQ(1000, tess.TriangulateFace(face, nullptr));
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        EXPECT_EQ(6u, faces.GetSize());
        EXPECT_NEAR(3.0, gktest::CounterclockwiseTriangleArea(brep), 1e-12);
        EXPECT_EQ(1000, brep->ValidatePointers());
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            std::vector<GkVector3d> corners;
            for (GkPolyEdge* e : Edges(faces[i]))
                corners.push_back(e->GetStartPoint());
            runs[order].push_back(corners);
        }
        delete brep;
        brep = nullptr;
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(runs[0][i].size(), runs[1][i].size());
        for (size_t k = 0; k < runs[0][i].size(); ++k)
            EXPECT_EQ(0.0, (runs[0][i][k] - runs[1][i][k]).Length());
    }
}
