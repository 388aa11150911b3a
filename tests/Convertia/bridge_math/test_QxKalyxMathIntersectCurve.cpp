// One kernel curve for the intersection of two surfaces given by a chart of
// points: very short charts as a line, the kernel's traced curve or the
// refined chart interpolated, and cubic end pieces.

#include "QxKalyxMath.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkPlane.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds intersection curves for pairs of bounded planes, where the exact answer is a known
// straight line, and checks the end piece builder by itself. Helpers make the planes and the chart
// of points, and the intersection call turns both into a new curve that the caller must delete.
// One overload takes a leading flag that picks the method; the other leaves it out. Refused input
// is recognised by its status and by an output pointer that stays null.
GkContext ctx{1000, 200, 200, 200};

// The caller owns the plane. Its parameters run over [0, 4] along x and [0, 3] along y, counted
// from the origin, so charts must stay inside that range on both planes.
GkPlane* Plane(GkVector3d const& origin, GkVector3d const& x, GkVector3d const& y)
{
    return new (ctx) GkPlane(origin, x, y, GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
}

// Needs n of at least 2, since the step divides by n - 1; a single point would come out as 0/0.
QxStdVector<GkVector3d> Along(double y0, double y1, int n)
{
    QxStdVector<GkVector3d> points;
    for (int i = 0; i < n; ++i)
        points.push_back(GkVector3d(1, y0 + (y1 - y0) * i / (n - 1), 0));
    QxFOIsOkay(points);
    return points;
}

} // namespace

TEST(BridgeIntersectCurve, AVeryShortChartIsALine)
{
    std::unique_ptr<GkPlane> floor(Plane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkPlane> wall(Plane(GkVector3d(1, 0, -1), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    GkBSplineCurve* curve = nullptr;
    // The chart is 5e-6 long, only five times the tolerance of 1e-6, and must come back as a curve
    // of degree 1.
    ASSERT_EQ(1000, IntersectSurfacesToGetCurve(ctx, floor.get(), wall.get(), 1e-6, Along(1.0, 1.0 + 5e-6, 2), curve));
    // Takes ownership before the assertions, which return early on failure.
    std::unique_ptr<GkBSplineCurve> held(curve);
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(1u, curve->GetDegree());
    // A one-point chart is made by dropping the second of two equal points, because the helper
    // can't make one directly.
    QxStdVector<GkVector3d> one = Along(1.0, 1.0, 2);
    one.pop_back();
    QxFOIsOkay(one);
    GkBSplineCurve* none = nullptr;
    EXPECT_EQ(1005, IntersectSurfacesToGetCurve(true, ctx, floor.get(), wall.get(), 1e-6, one, none));
    EXPECT_EQ(nullptr, none);
}

// The floor and a wall meet along x = 1, z = 0: both methods give a curve
// on that line through the chart's ends.
TEST(BridgeIntersectCurve, PlaneAndPlaneByEitherMethod)
{
    std::unique_ptr<GkPlane> floor(Plane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkPlane> wall(Plane(GkVector3d(1, 0, -1), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    // Ten points from y = 0.5 to y = 2.5, clear of the edges of both planes, whose shared line
    // runs from y = 0 to y = 3.
    QxStdVector<GkVector3d> const chart = Along(0.5, 2.5, 10);
    for (bool kernel : {false, true}) {
        SCOPED_TRACE(kernel);
        GkBSplineCurve* curve = nullptr;
        long const status = IntersectSurfacesToGetCurve(kernel, ctx, floor.get(), wall.get(), 1e-6, chart, curve);
        std::unique_ptr<GkBSplineCurve> held(curve);
        ASSERT_EQ(1000, status);
        ASSERT_NE(nullptr, curve);
        GkExtent1d const interval = curve->GetNaturalInterval();
        // Only x and z are compared, since the two methods may space their parameters differently
        // along y.
        for (int i = 0; i <= 8; ++i) {
            GkVector3d p;
            ASSERT_EQ(1000, curve->EvaluatePoint(interval.Evaluate(i / 8.0), p));
            EXPECT_NEAR(1.0, p.x, 1e-6);
            EXPECT_NEAR(0.0, p.z, 1e-6);
        }
        GkVector3d end;
        // The curve's maximum parameter must fall on the chart's last point, which also fixes its
        // direction.
        ASSERT_EQ(1000, curve->EvaluatePoint(interval.GetMax(), end));
        EXPECT_NEAR(0.0, (end - GkVector3d(1, 2.5, 0)).Length(), 5e-6);
    }
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(1000, IntersectSurfacesToGetCurve(ctx, floor.get(), wall.get(), 1e-6, chart, curve));
    delete curve;
}

TEST(BridgeIntersectCurve, ATwoPointEndPieceLeavesAlongTheTangentAtItsSpeed)
{
    QxStdVector<GkVector3d> two;
    two.push_back(GkVector3d(0, 0, 0));
    two.push_back(GkVector3d(3, 0, 0));
    QxFOIsOkay(two);
    GkBSplineCurve* piece = nullptr;
    // The tangent is square to the chord and has length 2, so a piece that followed the chord or
    // normalised the tangent would fail.
    ASSERT_EQ(1000, MakeEndCurve(ctx, two, GkVector3d(0, 2, 0), piece));
    std::unique_ptr<GkBSplineCurve> held(piece);
    GkExtent1d const interval = piece->GetNaturalInterval();
    GkVector3d at[2];
    // One derivative is asked for, so the array needs two entries: the position, then the first
    // derivative.
    ASSERT_EQ(1000, piece->Evaluate(interval.GetMin(), 1, 0, at));
    EXPECT_NEAR(0.0, at[0].Length(), 1e-12);
    EXPECT_NEAR(0.0, (at[1] - GkVector3d(0, 2, 0)).Length(), 1e-12);
    ASSERT_EQ(1000, piece->EvaluatePoint(interval.GetMax(), at[0]));
    EXPECT_NEAR(0.0, (at[0] - GkVector3d(3, 0, 0)).Length(), 1e-12);
    // With a third point the same call must answer 1001 and make no curve.
    two.push_back(GkVector3d(4, 0, 0));
    QxFOIsOkay(two);
    GkBSplineCurve* refused = nullptr;
    EXPECT_EQ(1001, MakeEndCurve(ctx, two, GkVector3d(0, 2, 0), refused));
    EXPECT_EQ(nullptr, refused);
}
