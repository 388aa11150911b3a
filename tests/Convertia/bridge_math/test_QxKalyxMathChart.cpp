// Intersection charts: set-up from input points, edge points where the
// intersection leaves a surface, refinement by bisection, and the bisection
// of edge markers.

#include "QxKalyxMath.h"

#include "GkContext.h"
#include "GkPlane.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs intersection charts on two planes whose common line is known exactly, so a chart point can
// be checked by its y alone. TwoPlanes owns the planes, the intersection surfaces over them and
// the chart that refers to those surfaces. A test fills the chart either from raw points with
// SetupChart, which drops near duplicates, or from ready points with SetNewChart, and then refines
// it or adds edge points. Always replaces the geometry where only the bisection is tested.
GkContext ctx{1000, 200, 200, 200};

GkPlane* Plane(GkVector3d const& origin, GkVector3d const& x, GkVector3d const& y)
{
    return new (ctx) GkPlane(origin, x, y, GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
}

// The floor [0, 4] x [0, 3] at z = 0 and a wall x = 1 over y in [0, 4]:
// they meet along x = 1, z = 0 from y = 0 to y = 3, where the floor ends.
struct TwoPlanes {
    // The order of the members matters: the surfaces take the planes' pointers and the chart takes
    // the surfaces' addresses, so each must be built before its users and destroyed after them.
    std::unique_ptr<GkPlane> floor{Plane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0))};
    // The wall covers z from -1 to 2, so the line z = 0 lies well inside it.
    std::unique_ptr<GkPlane> wall{Plane(GkVector3d(1, 0, -1), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1))};
    QxIntersectionSurface first{ctx, floor.get()};
    QxIntersectionSurface second{ctx, wall.get()};
    QxIntersectionChart chart{ctx, &first, &second, 1e-6, 0.5};

    QxSurfaceSurfaceIntersectionPoint At(double y)
    {
        QxSurfaceSurfaceIntersectionPoint p;
        EXPECT_EQ(1000, chart.MakeSIP(GkVector3d(1, y, 0), false, p));
        return p;
    }
};

struct Always : QxEdgeMarker {
    explicit Always(bool good) : good(good) {}
    // The parameter is ignored, which drives the bisection to one end of its range.
    long GetStatus(double, bool& g) const override
    {
        g = good;
        return 1000;
    }
    bool good;
};

} // namespace

TEST(BridgeChart, BisectionOfMarkers)
{
    double t = -1;
    ASSERT_EQ(1000, QxEdgeMarker::GetEdge(Always(true), 0.001, t));
    // This is 255/256: eight halvings of [0, 1] that always move the lower end up. The lower, good
    // end is returned, so 1 itself is not reached.
    EXPECT_EQ(0.99609375, t);
    ASSERT_EQ(1000, QxEdgeMarker::GetEdge(Always(false), 0.001, t));
    // With no good parameter the lower end never moves from 0.
    EXPECT_EQ(0.0, t);
}

TEST(BridgeChart, SetUpKeepsPointsApartAndMeasuresThem)
{
    TwoPlanes p;
    QxStdVector<GkVector3d> input;
    // The first point of each close pair is kept, leaving y = 0.5, 1 and 2 with gaps 0.5 and 1.
    // Keeping 2 + 4e-6 instead would break the total below.
    for (double y : {0.5, 0.5 + 1e-6, 1.0, 2.0, 2.0 + 4e-6})
        input.push_back(GkVector3d(1, y, 0));
    ASSERT_EQ(1000, QxFOIsOkay(input));
    ASSERT_EQ(1000, p.chart.SetupChart(input));
    ASSERT_EQ(3u, p.chart.ChartSize());
    EXPECT_NEAR(0.5, p.chart.GetMinDistanceBetweenPoints(), 1e-12);
    EXPECT_NEAR(1.5, p.chart.GetTotalDistanceBetweenPoints(), 1e-12);
    EXPECT_NEAR(0.75, p.chart.GetAverageDistanceBetweenPoints(), 1e-12);
    unsigned int first = 9, last = 9;
    ASSERT_EQ(1000, FindFirstAndLastGood(p.chart, first, last));
    EXPECT_EQ(0u, first);
    EXPECT_EQ(2u, last);
    double const before = p.chart.GetTolerance();
    ASSERT_EQ(1000, p.chart.CheckIfToleranceNeedsAdjusting());
    EXPECT_LE(2.0 * before, p.chart.GetTolerance());

    // The copy takes over the set-up but none of the points.
    QxIntersectionChart single(p.chart);
    EXPECT_EQ(0u, single.ChartSize());
    QxStdVector<QxSurfaceSurfaceIntersectionPoint> one;
    one.push_back(p.At(1.0));
    ASSERT_EQ(1000, single.SetNewChart(one));
    // With one point there is no gap: the minimum keeps its huge start value, and the average must
    // not divide by zero.
    EXPECT_EQ(1e50, single.GetMinDistanceBetweenPoints());
    EXPECT_EQ(0.0, single.GetTotalDistanceBetweenPoints());
    EXPECT_EQ(0.0, single.GetAverageDistanceBetweenPoints());
    // One good point is not enough for a first and a last.
    EXPECT_EQ(1001, FindFirstAndLastGood(single, first, last));
}

TEST(BridgeChart, RefinementBisectsEveryGapBelowTheStep)
{
    TwoPlanes p;
    QxStdVector<QxSurfaceSurfaceIntersectionPoint> points;
    points.push_back(p.At(0.5));
    points.push_back(p.At(2.5));
    ASSERT_EQ(1000, p.chart.SetNewChart(points));
    ASSERT_EQ(1000, p.chart.RefineChart(0.3));
    ASSERT_EQ(9u, p.chart.ChartSize()); // 2 / 8 = 0.25 < 0.3 <= 0.5
    for (unsigned int i = 0; i < p.chart.ChartSize(); ++i) {
        GkVector3d const q = p.chart.GetPoint(i).GetPoint();
        EXPECT_NEAR(0.5 + 0.25 * i, q.y, 1e-9);
        EXPECT_NEAR(1.0, q.x, 1e-9);
        EXPECT_NEAR(0.0, q.z, 1e-9);
        EXPECT_TRUE(p.chart.GetPoint(i).AreBothSurfacesDropGood());
    }
    // A step larger than every gap changes nothing; none at all is refused,
    // and so is a step that would need more than a thousand points.
    ASSERT_EQ(1000, p.chart.RefineChart(1.0));
    EXPECT_EQ(9u, p.chart.ChartSize());
    EXPECT_EQ(1001, p.chart.RefineChart(0.0));
    EXPECT_EQ(1001, p.chart.RefineChart(-1.0));
    // Halving gaps of 0.25 below 1e-4 takes 12 rounds, which would make 8 * 4096 = 32768 gaps.
    EXPECT_EQ(1001, p.chart.RefineChart(1e-4));
}

TEST(BridgeChart, AnEdgePointIsAddedWhereTheIntersectionLeavesASurface)
{
    TwoPlanes p;
    QxStdVector<QxSurfaceSurfaceIntersectionPoint> points;
    points.push_back(p.At(2.0));
    points.push_back(p.At(4.0)); // beyond the floor: its drop there is not good
    ASSERT_EQ(1000, p.chart.SetNewChart(points));
    ASSERT_TRUE(p.chart.GetPoint(0).AreBothSurfacesDropGood());
    ASSERT_FALSE(p.chart.GetPoint(1).IsFirstSurfaceDropGood());
    // The floor ends at y = 3, between the good point at 2 and the bad one at 4. The new point
    // goes between them and the bad point stays in the chart.
    ASSERT_EQ(1000, p.chart.AddEdgeCases(0.5));
    ASSERT_EQ(3u, p.chart.ChartSize());
    EXPECT_NEAR(0.0, (p.chart.GetPoint(1).GetPoint() - GkVector3d(1, 3, 0)).Length(), 1e-9);
    EXPECT_TRUE(p.chart.GetPoint(1).AreBothSurfacesDropGood());
}
