// Exact intersection points of implicit surfaces, chord-length charts and
// the intersection curve sampled and interpolated from them.

#include "QxKalyxMath.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"

#include <cmath>
#include <vector>

namespace {

// Tests the way from two implicit surfaces to one curve in stages: single common points, then a
// chart's parameters and sample counts, then the finished curve. A solver built on a pair of
// surfaces is handed to a chart, which takes it over. The last stage uses a circle of known
// radius, so the curve's error can be measured directly. Success is status 1000, and results come
// back through reference arguments.
GkContext ctx{1000, 200, 200, 200};

QxStdVector<GkVector3d> Chart(std::vector<GkVector3d> const& p)
{
    QxStdVector<GkVector3d> out;
    for (GkVector3d const& q : p)
        out.push_back(q);
    QxFOIsOkay(out);
    return out;
}

TEST(BridgeIntersect, NewtonPullsStartPointsOntoBothSurfaces)
{
    QxAnalyticPlane floor(0, 0, 0, 0, 0, 1), wall(0, 0, 0, 1, 0, 0), ceiling(0, 0, 1, 0, 0, 1);
    GkVector3d p;
    QxAnalyticIntersecter planes(floor, wall);
    // Neither plane constrains y, so the start's y of 1 must survive while x and z go to 0.
    ASSERT_EQ(1000, planes.GetIntersectionPoint(GkVector3d(1, 1, 1), p));
    EXPECT_NEAR(0.0, (p - GkVector3d(0, 1, 0)).Length(), 1e-15);

    QxAnalyticSphere ball(0, 0, 0, 1);
    QxAnalyticPlane cut(0, 0, 0.5, 0, 0, 1);
    QxAnalyticIntersecter section(ball, cut);
    // The start is on the plane but outside the ball. On both, x² + y² is 1 - 0.5² = 0.75; where
    // on that circle the point lands is left open.
    ASSERT_EQ(1000, section.GetIntersectionPoint(GkVector3d(1, 0, 0.5), p));
    EXPECT_NEAR(0.75, p.x * p.x + p.y * p.y, 1e-12);
    EXPECT_NEAR(0.5, p.z, 1e-12);

    // Parallel planes: no common point, the 2 x 2 system is singular.
    QxAnalyticIntersecter parallel(floor, ceiling);
    EXPECT_NE(1000, parallel.GetIntersectionPoint(GkVector3d(1, 1, 1), p));
}

TEST(BridgeIntersect, ChartsByChordLength)
{
    QxAnalyticPlane floor(0, 0, 0, 0, 0, 1), wall(0, 0, 0, 1, 0, 0);
    QxStdAutoPtr<QxAnalyticIntersecter> intersecter(new QxAnalyticIntersecter(floor, wall));
    QxAnalyticIntersectionCurve chart;
    // Two segments of length 1 give a total of 2 and put the middle point at parameter 0.5. The
    // call empties the caller's pointer, so the solver can't be reused for another chart.
    ASSERT_EQ(1000, chart.SetCurve(intersecter, Chart({GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)})));
    EXPECT_EQ(nullptr, intersecter.get());
    EXPECT_EQ(2.0, chart.GetLinearLength());
    ASSERT_EQ(3u, chart.GetParameters().size());
    EXPECT_EQ(0.5, chart.GetParameters()[1]);
    struct Case {
        double t;
        GkVector3d point;
    } const cases[] = {{0.75, GkVector3d(1, 0.5, 0)}, {1.5, GkVector3d(1, 2, 0)}, {-0.25, GkVector3d(-0.5, 0, 0)}};
    // Each segment spans 0.5 of the parameter, so a point moves 2 units per unit of it. Outside
    // [0, 1] the end segments run on: t = 1.5 gives y = 2, and t = -0.25 gives x = -0.5.
    for (Case const& c : cases) {
        GkVector3d p;
        ASSERT_EQ(1000, chart.LinearEvaluate(c.t, p));
        EXPECT_EQ(c.point, p) << c.t;
    }
    QxStdAutoPtr<QxAnalyticIntersecter> other(new QxAnalyticIntersecter(floor, wall));
    QxAnalyticIntersectionCurve single;
    // One point is accepted as a chart, but it has no segment to evaluate, hence 1005 below.
    ASSERT_EQ(1000, single.SetCurve(other, Chart({GkVector3d(0, 0, 0)})));
    GkVector3d p;
    EXPECT_EQ(1005, single.LinearEvaluate(0.5, p));

    struct Count {
        std::uint32_t points;
        double length;
        std::uint32_t samples;
    } const counts[] = {{4, 3.7, 20}, {4, 600, 1000}, {4, 30.9, 60}, {4, 1e300, 1000}};
    // 20 is five per chart point, 60 twice the whole part of 30.9, and 1000 the cap. The length
    // 1e300 doesn't fit a 32-bit count, so it must be capped before conversion.
    for (Count const& c : counts)
        EXPECT_EQ(c.samples, IntersectionSampleCount(c.points, c.length)) << c.length;
}

// A rough chart of the circle where the unit sphere meets z = 0.6 becomes a
// curve on both surfaces.
TEST(BridgeIntersect, TheIntersectionCurveLiesOnBothSurfaces)
{
    QxAnalyticSphere ball(0, 0, 0, 1);
    QxAnalyticPlane cut(0, 0, 0.6, 0, 0, 1);
    std::vector<GkVector3d> rough;
    // The true radius is sqrt(1 - 0.6²) = 0.8. These points miss it by up to 0.01, and every
    // second one is 0.01 too high, so interpolating them unrefined would fail the checks below.
    for (int i = 0; i <= 6; ++i) {
        double const a = 1.5 * i / 6.0;
        rough.push_back(GkVector3d(0.81 * std::cos(a), 0.79 * std::sin(a), 0.6 + 0.01 * (i % 2)));
    }
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(1000, IntersectSurfacesToGetCurve(ctx, ball, cut, 1e-6, Chart(rough), curve));
    GkExtent1d const I = curve->GetNaturalInterval();
    // Only k = 0 and k = 50, the curve's ends, are held to the tight radius bound.
    for (int k = 0; k <= 50; ++k) {
        GkVector3d p;
        ASSERT_EQ(1000, curve->EvaluatePoint(I.Evaluate(k / 50.0), p));
        EXPECT_NEAR(0.6, p.z, 1e-9);
        // Exact at the 35 samples, a cubic's error between them.
        EXPECT_NEAR(0.8, std::hypot(p.x, p.y), k % 50 == 0 ? 1e-12 : 1e-5);
    }
    delete curve;
}

} // namespace
