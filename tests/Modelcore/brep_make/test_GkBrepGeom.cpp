// The geometric routines of the B-rep queries on geometry checkable by hand:
// straight lines, unit-box faces and vertices at exact distances.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "../../../Modelcore/src/GkBrepGeom.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

// Checks the geometric helpers behind the B-rep queries on input whose answers follow by hand:
// curve distance, region votes, vertex and edge search, side of a curve, sector of a face, and the
// point of a solution. The inputs are made in one shared context, as loose lines, as a small B-rep
// put together by make calls, or as the unit box of the fixture. Loose curves are deleted by the
// test that made them, while curves given to an edge are left to the B-rep. Expected failures run
// under a ReportCapture, so a test can count the reports as well as compare the status.
GkContext ctx{1000, 200, 200, 200};

TEST(BrepGeom, SyncDistanceOfALineWithItselfAndAParallelLine)
{
    GkBSplineCurve* a = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkBSplineCurve* b = Line(ctx, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0));
    GkBSplineCurve* c = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 2, 0)); // opens linearly to 2
    EXPECT_EQ(0.0, my_measure_max_sync_dist(100, a, a));
    // The lines are one unit apart, yet the result is 2: the largest distance, 1, plus the mean of
    // the running maxima, which is 1 as well.
    EXPECT_NEAR(2.0, my_measure_max_sync_dist(100, a, b), 1e-12);
    // Samples at 0, 1/2, 1: running maxima 0, 1, 2, so 2 + 3/3.
    EXPECT_NEAR(3.0, my_measure_max_sync_dist(2, a, c), 1e-12);
    delete a;
    delete b;
    delete c;
}

TEST(BrepGeom, HighestVoteTakesTheEarliestOnATie)
{
    GkBrep* brep = new (ctx) GkBrep;
    GkRegion* r[3] = {new (brep) GkRegion, new (brep) GkRegion, new (brep) GkRegion};
    GkTA<GkRegion*> regions(ctx);
    GkTA<unsigned long> votes(ctx);
    EXPECT_EQ(nullptr, my_find_highest_vote(regions, votes));
    unsigned long const v[3] = {3, 5, 5};
    for (int i = 0; i < 3; ++i) {
        regions.Add(r[i]);
        votes.Add(v[i]);
    }
    // Votes 3, 5, 5: the second and third tie, and the second wins. Raising the last to 6 breaks
    // the tie in its favour.
    EXPECT_EQ(r[1], my_find_highest_vote(regions, votes));
    votes[2] = 6;
    EXPECT_EQ(r[2], my_find_highest_vote(regions, votes));
    // No call here links these regions into the B-rep, so the test deletes them itself while the
    // B-rep they were allocated against still exists.
    for (GkRegion* region : r)
        delete region;
    delete brep;
}

TEST(BrepGeom, VertexSearchIsStrictAtTheSummedTolerance)
{
    GkBrep* brep = new (ctx) GkBrep;
    GkShell* shell = nullptr;
    GkVertex* far = nullptr;
    GkVertex* near = nullptr;
    ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(5, 0, 0), shell, far));
    ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(0, 0, 0), shell, near));
    // Quarters are exact in binary, so 0.25 + 0.25 equals 0.5 without rounding and the boundary
    // case below really is on the boundary.
    ASSERT_EQ(1000, near->SetTolerance(0.25, 0));
    ASSERT_EQ(1000, far->SetTolerance(0.25, 0));
    GkTA<GkVertex*> list(ctx);
    // The outputs start at 7, a value no search here returns, so a result that was never written
    // fails the test.
    int found = 7;
    unsigned long index = 7;
    double distance = 7.0;
    EXPECT_EQ(1000, my_search_vertex_list(list, GkVector3d(0, 0, 0), 0.25, found, index, distance));
    EXPECT_EQ(0, found);
    EXPECT_EQ(1e10, distance);
    list.Add(far);
    list.Add(near);
    // Exactly at 0.25 + 0.25: not found, the distance of the nearest.
    EXPECT_EQ(1000, my_search_vertex_list(list, GkVector3d(0.5, 0, 0), 0.25, found, index, distance));
    EXPECT_EQ(0, found);
    EXPECT_EQ(0.5, distance);
    // At 0.375 the point is below the summed 0.5. The index is 1 because the far vertex was added
    // first.
    EXPECT_EQ(1000, my_search_vertex_list(list, GkVector3d(0, 0.375, 0), 0.25, found, index, distance));
    EXPECT_EQ(1, found);
    EXPECT_EQ(1u, index);
    EXPECT_EQ(0.375, distance);
    // A null entry fails the search with 1006 and one report, although a vertex at distance 0 is
    // still in the list.
    list.InsertAt(0, nullptr, 1);
    {
        ReportCapture capture;
        EXPECT_EQ(1006, my_search_vertex_list(list, GkVector3d(0, 0, 0), 0.25, found, index, distance));
        EXPECT_EQ(1, capture.Count(1006));
    }
    delete brep;
}

TEST(BrepGeom, CoincidentEdgeDirectionComesFromTheTangents)
{
    GkBrep* brep = new (ctx) GkBrep;
    GkRegion* infinite = brep->GetInfiniteRegion();
    GkShell* shell = nullptr;
    GkVertex* a = nullptr;
    GkVertex* b = nullptr;
    GkVertex* c = nullptr;
    ASSERT_EQ(1000, brep->MakeShellVertex(infinite, GkVector3d(0, 0, 0), shell, a));
    ASSERT_EQ(1000, brep->MakeShellVertex(infinite, GkVector3d(2, 0, 0), shell, b));
    ASSERT_EQ(1000, brep->MakeShellVertex(infinite, GkVector3d(0, 2, 0), shell, c));
    // An edge from A to C first (never a candidate), then one from B to A.
    GkBSplineCurve* ac = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 2, 0));
    GkBSplineCurve* ba = Line(ctx, GkVector3d(2, 0, 0), GkVector3d(0, 0, 0));
    GkEdge* edgeAC = nullptr;
    GkEdge* edgeBA = nullptr;
    ASSERT_EQ(1000, brep->MakeWireEdge(infinite, a, c, ac, ac->GetNaturalInterval(), 1, edgeAC));
    ASSERT_EQ(1000, brep->MakeWireEdge(infinite, b, a, ba, ba->GetNaturalInterval(), 1, edgeBA));
    GkTA<GkEdge*> edges(ctx);
    edges.Add(edgeAC);
    edges.Add(edgeBA);

    struct Case {
        GkVector3d from, to;
        int found, same;
    };
    Case const cases[] = {
        {GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), 1, 0}, // A to B: against the edge
        {GkVector3d(2, 0, 0), GkVector3d(0, 0, 0), 1, 1}, // B to A: along it
        {GkVector3d(0, 1, 0), GkVector3d(2, 1, 0), 0, -1}, // a unit away: no edge
    };
    for (Case const& k : cases) {
        GkBSplineCurve* curve = Line(ctx, k.from, k.to);
        int found = -1;
        int same = -1;
        unsigned long index = 99;
        double distance = 0.0;
        // The vertices are passed as a, b whichever way the curve runs, so the direction flag has
        // to come from the curve and the edge, not from the order of the arguments.
        EXPECT_EQ(1000, my_find_coin_edge(a, b, curve, 1e-6, edges, found, same, index, distance));
        EXPECT_EQ(k.found, found);
        EXPECT_EQ(k.same, same);
        if (k.found) {
            EXPECT_EQ(1u, index);
            EXPECT_NEAR(0.0, distance, 1e-9);
        } else {
            EXPECT_EQ(-1e20, distance);
        }
        delete curve;
    }
    delete brep;
}

TEST(BrepGeom, SideOfAStraightCurveSeenFromTheNormal)
{
    GkBSplineCurve* line = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    GkVector3d const up(0, 0, 1);
    int side = -1;
    // By hand, the tangent (1, 0, 0) crossed with the offset (0, 1, 0.5) has z = 1, positive along
    // the normal, hence side 0. An offset of (0, -1, 0) gives -1 and side 1, and so does turning
    // the normal over.
    EXPECT_EQ(1000, my_find_side_of_curve(line, GkVector3d(1, 1, 0.5), up, 1e-6, side));
    EXPECT_EQ(0, side); // counter-clockwise of the tangent
    EXPECT_EQ(1000, my_find_side_of_curve(line, GkVector3d(1, -1, 0), up, 1e-6, side));
    EXPECT_EQ(1, side);
    EXPECT_EQ(1000, my_find_side_of_curve(line, GkVector3d(1, 1, 0), GkVector3d(0, 0, -1), 1e-6, side));
    EXPECT_EQ(1, side); // seen from below
    {
        ReportCapture capture;
        EXPECT_EQ(1001, my_find_side_of_curve(line, GkVector3d(1, 0, 3), up, 1e-6, side));
        EXPECT_EQ(0, capture.Count(1001)); // on the curve's line along the normal: no report
    }
    delete line;
}

class BrepGeomBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec = UnitBoxSpec(ctx);
        box = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, box);
        GkTA<GkFace*> faces(ctx);
        box->GetFaces(faces);
        // The tests rely on the second face of the spec being the one at z = 1.
        top = faces[1];
    }
    // GoogleTest calls this even when SetUp failed an assertion; box is then null and the delete
    // does nothing.
    void TearDown() override { delete box; }

    TopoImageSpec spec;
    GkBrep* box = nullptr;
    GkFace* top = nullptr;
};

TEST_F(BrepGeomBox, SectorOfTheTopFaceWithAndWithoutAGuess)
{
    GkRegion* outside = box->GetInfiniteRegion();
    GkVector2d const guess(0.25, 0.25);
    for (int withGuess = 0; withGuess < 2; ++withGuess) {
        SCOPED_TRACE(withGuess);
        double distance = 0.0;
        GkRegion* region = nullptr;
        ASSERT_EQ(1000, my_find_sector_of_face(top, withGuess ? &guess : nullptr, GkVector3d(0.5, 0.5, 3), distance,
                                               region));
        // The point is at z = 3 and the face at z = 1, so the distance is 2. The next point, at z
        // = 0.5, lies inside the box and must give the other region.
        EXPECT_NEAR(2.0, distance, 1e-9);
        EXPECT_EQ(outside, region);
        ASSERT_EQ(1000, my_find_sector_of_face(top, withGuess ? &guess : nullptr, GkVector3d(0.5, 0.25, 0.5),
                                               distance, region));
        EXPECT_NEAR(0.5, distance, 1e-9);
        ASSERT_NE(nullptr, region);
        EXPECT_NE(outside, region);
        ReportCapture capture;
        // A point on the face itself is in neither sector: the call fails and clears the region
        // left by the call before.
        EXPECT_EQ(1001, my_find_sector_of_face(top, withGuess ? &guess : nullptr, GkVector3d(0.5, 0.5, 1), distance,
                                               region));
        EXPECT_EQ(nullptr, region);
    }
}

TEST_F(BrepGeomBox, PointOfASolutionOnEachKindOfObject)
{
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    GkEdge* edge = edges[0];
    GkVertex* vertex = edge->GetVertex();
    GkBSplineCurve* line = Line(ctx, GkVector3d(0, 0, 5), GkVector3d(4, 0, 5));
    GkSolution solution;
    // The parameters are packed without gaps, so an object's first slot is the sum of what the
    // objects before it use. The face takes slots 0 and 1, the vertex none, so the line reads slot
    // 2 and the edge slot 3.
    solution.m_lNumObjects = 4;
    solution.m_pObjects[0] = top;    // u, v
    solution.m_pObjects[1] = vertex; // none
    solution.m_pObjects[2] = line;   // t
    solution.m_pObjects[3] = edge;   // t
    solution.m_sStart[0] = 0.25;
    solution.m_sStart[1] = 0.75;
    double const t = 0.5 * (line->GetNaturalInterval().GetMin() + line->GetNaturalInterval().GetMax());
    solution.m_sStart[2] = t;
    double const s = edge->GetInterval().GetMin();
    solution.m_sStart[3] = s;

    GkVector3d expected;
    ASSERT_EQ(1000, top->GetSurfacePointer()->EvaluatePoint(GkVector2d(0.25, 0.75), expected));
    EXPECT_NEAR(0.0, (my_get_point_from_sol(solution, 0) - expected).Length(), 1e-12);
    EXPECT_EQ(0.0, (my_get_point_from_sol(solution, 1) - vertex->GetPoint()).Length());
    EXPECT_NEAR(0.0, (my_get_point_from_sol(solution, 2) - GkVector3d(2, 0, 5)).Length(), 1e-12);
    EXPECT_NEAR(0.0, (my_get_point_from_sol(solution, 3) - vertex->GetPoint()).Length(), 1e-12);
    // Any other object: reported, zero.
    solution.m_pObjects[1] = box->GetInfiniteRegion();
    ReportCapture capture;
    EXPECT_EQ(0.0, my_get_point_from_sol(solution, 1).Length());
    EXPECT_EQ(1, capture.Count(1001));
    delete line;
}

TEST(BrepGeom, SolutionEndIndexAboveNineReadsNothing)
{
    GkSolutionEnd end;
    end.m_dParameters[9] = 4.0;
    // Reading through a const reference selects the const operator[].
    GkSolutionEnd const& view = end;
    ReportCapture capture;
    EXPECT_EQ(4.0, view[9]);
    // Index 10 is past the last valid one: it yields zero and a single 1005 report.
    EXPECT_EQ(0.0, view[10]);
    EXPECT_EQ(1, capture.Count(1005));
}

} // namespace
