// Iso-parametric curves: views of a surface along one parameter.

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkIsoCurve.h"
#include "surface/SurfaceFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// z = u^2 + u v over [0, 2] x [5, 7] (biquadratic in u, linear in v, exact).
GkBSplineSurface* Patch(const GkContext& ctx)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    // Bezier points of f(u, v) = u^2 + u v on [0, 2] x [5, 7]: blossoms
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const double u1 = i >= 1 ? 2.0 : 0.0, u2 = i >= 2 ? 2.0 : 0.0;
            const double v = j ? 7.0 : 5.0;
            const double z = u1 * u2 + 0.5 * (u1 + u2) * v;
            points.Add(GkVector3d(i * 1.0, v, z));
        }
    GkTA<unsigned long> um = surf_fixtures::Counts({3, 3}), vm = surf_fixtures::Counts({2, 2});
    GkTA<double> uk = surf_fixtures::Doubles({0, 2}), vk = surf_fixtures::Doubles({5, 7});
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 2, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

TEST(GkIsoCurve, IntervalsClampingAndDerivatives)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> s(Patch(ctx));
    ASSERT_TRUE(s);
    GkIsoCurve alongV(*s, GK_SURF_PARAM_U, 1.5, 1);
    GkIsoCurve alongU(*s, GK_SURF_PARAM_V, 6.0, 1);
    alongV.OnStack(&ctx);
    alongU.OnStack(&ctx);
    EXPECT_EQ(5.0, alongV.GetNaturalInterval().GetMin());
    EXPECT_EQ(7.0, alongV.GetNaturalInterval().GetMax());
    EXPECT_EQ(0.0, alongU.GetNaturalInterval().GetMin());
    EXPECT_EQ(2.0, alongU.GetNaturalInterval().GetMax());
    // fixed u = 1.5: S(1.5, t), Sv = (0, 1, 1.5), Svv = 0
    GkVector3d d[3];
    ASSERT_EQ(1000, alongV.Evaluate(6.0, 2, 1, d));
    EXPECT_LT(d[0].DistanceBetween(GkVector3d(1.5 * 0.5 * 2, 6.0, 2.25 + 9.0)), 1e-12);
    EXPECT_LT(d[1].DistanceBetween(GkVector3d(0, 1, 1.5)), 1e-12);
    EXPECT_LT(d[2].Length(), 1e-12);
    GkVector3d p, q;
    ASSERT_EQ(1000, alongU.EvaluatePoint(1.0, p));
    ASSERT_EQ(1000, alongU.Evaluate1stApprox(1.0, 1, q, d[1]));
    EXPECT_LT(p.DistanceBetween(q), 1e-12);
    // Su at (1, 6): x' = 1, z' = 2u + v = 8
    EXPECT_LT(d[1].DistanceBetween(GkVector3d(1, 0, 8)), 1e-6);  // approximate partials
    // fixed values outside the range are moved onto it
    GkIsoCurve below(*s, GK_SURF_PARAM_U, -3.0, 1), above(*s, GK_SURF_PARAM_V, 9.0, 1);
    below.OnStack(&ctx);
    above.OnStack(&ctx);
    ASSERT_EQ(1000, below.EvaluatePoint(5.0, p));
    EXPECT_LT(p.DistanceBetween(GkVector3d(0, 5, 0)), 1e-12);
    ASSERT_EQ(1000, above.EvaluatePoint(0.0, p));
    EXPECT_LT(p.DistanceBetween(GkVector3d(0, 7, 0)), 1e-12);
    // the knots of the running direction
    GkTA<double> knots(ctx);
    ASSERT_EQ(1000, alongV.GetKnots(knots, nullptr));
    ASSERT_GE(knots.GetSize(), 2u);
    EXPECT_EQ(5.0, knots[0]);
    EXPECT_EQ(7.0, knots[knots.GetSize() - 1]);
    // an evaluation-only view
    ReportCapture reports;
    GkCurve* copy = nullptr;
    EXPECT_EQ(1001, alongV.Copy(ctx, copy));
    EXPECT_EQ(nullptr, copy);
}

TEST(GkIsoCurve, AlongACollapsedSide)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> sphere(surf_fixtures::Sphere(ctx, 2.0));
    ASSERT_TRUE(sphere);
    // v = 0 is the south pole: every point of the iso curve is the pole
    GkIsoCurve pole(*sphere, GK_SURF_PARAM_V, 0.0, 1);
    pole.OnStack(&ctx);
    for (double t : {0.0, 0.3, 0.8}) {
        GkVector3d d[2];
        ASSERT_EQ(1000, pole.Evaluate(t, 1, 1, d));
        EXPECT_LT(d[0].DistanceBetween(GkVector3d(0, 0, -2)), 1e-12);
        EXPECT_LT(d[1].Length(), 1e-12);
    }
}

}  // namespace
