// The parameter-space tessellation callback: its grid of splits, the
// snapping of new corners to it, the scoring of candidate quads and the
// measuring of parameter steps on the surface.

#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkPlane.h"
#include "GkTess.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

namespace {

struct UVGrid {
    UVGrid(std::initializer_list<double> u, std::initializer_list<double> v) : callback(nullptr, nullptr, nullptr, nullptr)
    {
        for (double x : u)
            callback.m_uSplits.Add(x);
        for (double y : v)
            callback.m_vSplits.Add(y);
    }
    GkUVTessCallback callback;
};

TEST(UVTessCallback, RedefinesTheCallbackSlotsInPlace)
{
    typedef GkUVTessCallback C;
    EXPECT_SLOT(0, &C::Get3DPoint);
    EXPECT_SLOT(1, &C::Get3DLength);
    EXPECT_SLOT(2, &C::GetNormal);
    EXPECT_SLOT(4, &C::PointAt3DDistInUV);
    EXPECT_SLOT(5, &C::GetInitialAge);
    EXPECT_SLOT(6, &C::IsEdgeShortEnough);
    EXPECT_SLOT(7, &C::Tweak);
    EXPECT_SLOT(8, &C::TweakQuad);
    EXPECT_SLOT(10, &C::FindPointNear);
    EXPECT_SLOT(11, &C::Draw);
}

TEST(UVTessCallback, FindsTheGridNodeAtOrBelowAPoint)
{
    UVGrid grid({0, 1, 2, 3}, {0, 1, 2, 3});
    struct Case {
        double u;
        unsigned long index;
        double node;
    } const cases[] = {{2.9, 2, 2.0}, {3.0, 2, 2.0}, {-1.0, 0, 0.0}, {0.0, 0, 0.0}, {1.0, 1, 1.0}, {7.5, 2, 2.0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.u);
        unsigned long i = 99, j = 99;
        GkVector3d n = grid.callback.FindPointNear(GkVector3d(c.u, 1.5, 0.25), i, j);
        EXPECT_EQ(c.index, i);
        EXPECT_EQ(1ul, j);
        EXPECT_EQ(c.node, n.x);
        EXPECT_EQ(1.0, n.y);
        EXPECT_EQ(0.25, n.z);
    }
}

TEST(UVTessCallback, CellSizeIsTheCellAboveForTheFirstTwoIndicesAndBelowAfter)
{
    UVGrid grid({0, 1, 3, 6}, {0, 1, 3, 6});
    struct Case {
        double u;
        double du;
    } const cases[] = {{4.0, 2.0}, {0.5, 1.0}, {2.0, 2.0}, {6.0, 2.0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.u);
        GkVector2d size = grid.callback.GetQuadSizeAt(GkVector3d(c.u, c.u, 0));
        EXPECT_EQ(c.du, size.x);
        EXPECT_EQ(c.du, size.y);
    }
}

TEST(UVTessCallback, ScoresQuadsBySizeAgainstTheCellAndByTheirAngles)
{
    UVGrid grid({0, 1, 2, 3}, {0, 1, 2, 3});
    const GkVector3d P0(1, 1, 0), P2(2, 1, 0);
    // The unit cell above the base costs nothing.
    EXPECT_EQ(0.0, grid.callback.QuadScore(P0, GkVector3d(1, 2, 0), P2, GkVector3d(2, 2, 0), 0.0, 135.0, 135.0));
    // An equilateral triangle: 3 for the missing side, 1 for each of its two
    // slanted sides, nothing for 60-degree corners.
    const GkVector3d apex(1.5, 1 + std::sqrt(3.0) / 2.0, 0);
    EXPECT_NEAR(5.0, grid.callback.QuadScore(P0, apex, P2, apex, 0.0, 135.0, 135.0), 1e-12);
    // Twice the cell's height: one unit over on each upright side.
    EXPECT_NEAR(2.0, grid.callback.QuadScore(P0, GkVector3d(1, 3, 0), P2, GkVector3d(2, 3, 0), 0.0, 135.0, 135.0),
                1e-12);
}

TEST(UVTessCallback, TweakSnapsProposedCornersToTheGrid)
{
    UVGrid grid({0, 1, 2, 3}, {0, 1, 2, 3});
    struct Case {
        const char* name;
        GkVector3d a, b, d;
        GkVector3d point;
        long onGrid;
    } const cases[] = {
        // Every query falls back onto a grid node a itself.
        {"on a node", {1, 1, 0}, {1, 1, 0}, {2.5, 2.5, 0}, {1, 1, 0}, 0},
        // Off the grid, the node at or below a.
        {"off the grid", {1.5, 1.5, 0}, {1.5, 1.5, 0}, {2.7, 2.2, 0}, {1, 1, 0}, 1},
        // a and d on one u line: the node below their midpoint.
        {"iso-line", {1, 1, 0}, {1.3, 1.7, 0}, {1, 3, 0}, {1, 2, 0}, 1},
        // The node found lies behind a: the proposal stays.
        {"behind", {1.5, 1.5, 0}, {1.6, 1.6, 0}, {2.7, 2.2, 0}, {1.6, 1.6, 0}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkTessGridPoint g;
        EXPECT_EQ(1000, grid.callback.Tweak(c.a, c.b, GkVector3d(9, 9, 9), c.d, g));
        EXPECT_EQ(c.onGrid, g.m_bOnGrid);
        EXPECT_EQ(0.0, g.m_point.DistanceBetween(c.point));
    }
}

TEST(UVTessCallback, TweakQuadPicksTheGridCellOverTheBase)
{
    UVGrid grid({0, 1, 2, 3}, {0, 1, 2, 3});
    GkTessGridPoint a, b;
    a.m_point = GkVector3d(0.6, 1.9, 0);
    a.m_ulUIndex = 1;
    a.m_ulVIndex = 1;
    b.m_point = GkVector3d(2.5, 1.8, 0);
    b.m_ulUIndex = 2;
    b.m_ulVIndex = 1;
    GkVector3d newA, newB;
    ASSERT_EQ(1000, grid.callback.TweakQuad(GkVector3d(1, 1, 0), a, GkVector3d(2, 1, 0), b, 135.0, 135.0, newA, newB));
    EXPECT_EQ(0.0, newA.DistanceBetween(GkVector3d(1, 2, 0)));
    EXPECT_EQ(0.0, newB.DistanceBetween(GkVector3d(2, 2, 0)));
}

TEST(UVTessCallback, StepsOnTheSurfaceCoverTheWantedModelLength)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkPlane> plane(new (ctx) GkPlane(GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                                     GkVector2d(2, 3), GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 4))));
    GkUVTessCallback callback(plane.get(), nullptr, nullptr, nullptr);
    const GkVector3d origin(0.5, 0.25, 0), direction(1, 1, 0);
    GkVector3d step = GkTess::ScaleUVVecTo3DLength(plane.get(), origin, 0.7, direction);
    EXPECT_NEAR(0.0, std::fabs(step.x - step.y), 1e-15);
    EXPECT_NEAR(0.7, callback.Get3DLength(origin, origin + step), 1e-12);
    GkVector3d q = callback.PointAt3DDistInUV(origin, direction, 1.3);
    EXPECT_NEAR(1.3, callback.Get3DLength(origin, q), 1e-12);
    // Without a surface a parameter point is its own model point.
    EXPECT_EQ(0.0, GkTess::Get3DPoint(nullptr, origin).DistanceBetween(origin));
    EXPECT_EQ(0.0, callback.GetNormal(nullptr).DistanceBetween(GkVector3d(0, 0, 1)));
    // A zero distance asks for no step.
    EXPECT_EQ(0.0, callback.PointAt3DDistInUV(origin, direction, 0.0).DistanceBetween(origin));
}

TEST(UVTessCallback, ASegmentTheCacheCannotJudgeIsNotShortEnough)
{
    GkContext ctx(1000, 200, 200, 200);
    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(0.01, 0.0, 0.0, 0.0, 0.001, 0.0);
    GkTess tess(ctx, curve, surface);
    GkUVTessCallback callback(nullptr, nullptr, nullptr, &tess);
    ReportCapture capture;
    EXPECT_EQ(0, callback.IsEdgeShortEnough(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1.0));
    EXPECT_GE(capture.Count(1006), 1);
    EXPECT_EQ(0, callback.GetInitialAge(nullptr));
}

} // namespace
