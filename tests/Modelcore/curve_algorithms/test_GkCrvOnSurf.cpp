// Curves on surfaces: exact evaluation through the parameter curve and the
// surface, edits, ownership and copies.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "surface/SurfaceFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The plane (2u, 3v, 0) over [0, 1] x [0, 1], bilinear.
GkBSplineSurface* Plane(const GkContext& ctx)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    // The v index runs fastest, so the poles go in as (0,0), (0,3), (2,0), (2,3). Swapping the
    // loops would exchange the roles of u and v in every expected point below.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            points.Add(GkVector3d(2.0 * i, 3.0 * j, 0));
    // Degree 1 with two poles needs four knots each way: 0 and 1, each counted twice, which makes
    // the patch end exactly at its corner poles.
    GkTA<unsigned long> um = surf_fixtures::Counts({2, 2}), vm = surf_fixtures::Counts({2, 2});
    GkTA<double> uk = surf_fixtures::Doubles({0, 1}), vk = surf_fixtures::Doubles({0, 1});
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// The ends are surface parameters, x as u and y as v, with z left at 0. The caller owns the
// returned curve.
GkBSplineCurve* UVLine(const GkContext& ctx, GkVector3d a, GkVector3d b)
{
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0));
    return c;
}

TEST(GkCrvOnSurf, ChainRuleOnAPlane)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> plane(Plane(ctx));
    std::unique_ptr<GkBSplineCurve> uv(UVLine(ctx, {0.1, 0.2, 0}, {0.9, 0.7, 0}));
    GkCrvOnSurf c(*uv, *plane, nullptr, 0);
    c.OnStack(&ctx);
    EXPECT_EQ(3u, c.GetDegree());
    EXPECT_EQ(1, c.IsKindOf(14033));
    const GkExtent1d in = c.GetNaturalInterval();
    const double len = in.GetLength();
    for (double f : {0.0, 0.4, 1.0}) {
        const double t = in.Evaluate(f);
        GkVector3d d[3], p;
        ASSERT_EQ(1000, c.Evaluate(t, 2, 0, d));
        ASSERT_EQ(1000, c.EvaluatePoint(t, p));
        // The uv line is linear in t, so the fraction f gives u and v directly: f = 0.4 gives
        // (0.42, 0.4) and the point (0.84, 1.2, 0).
        const double u = 0.1 + 0.8 * f, v = 0.2 + 0.5 * f;
        EXPECT_LT(d[0].DistanceBetween(GkVector3d(2 * u, 3 * v, 0)), 1e-12);
        EXPECT_LT(p.DistanceBetween(d[0]), 1e-12);
        // Over the whole interval u grows by 0.8 and v by 0.5, so their rates are those divided by
        // len; the plane then scales them by 2 and 3.
        EXPECT_LT(d[1].DistanceBetween(GkVector3d(2 * 0.8 / len, 3 * 0.5 / len, 0)), 1e-12);
        // Both the line and the plane are linear, so nothing is left for the second derivative.
        EXPECT_LT(d[2].Length(), 1e-12);
    }
    ReportCapture reports;
    // Four slots hold the point and three derivatives, enough for the order asked for even though
    // the call is refused.
    GkVector3d d[4];
    EXPECT_EQ(1001, c.Evaluate(in.GetMin(), 3, 0, d));
}

TEST(GkCrvOnSurf, EvaluateClampsIntoTheDomain)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> plane(Plane(ctx));
    std::unique_ptr<GkBSplineCurve> uv(UVLine(ctx, {-0.5, 0.5, 0}, {0.5, 0.5, 0}));
    GkExtent2d box(GkVector2d(0, 0), GkVector2d(1, 1));
    GkCrvOnSurf c(*uv, *plane, &box, 0);
    c.OnStack(&ctx);
    GkVector3d d[2];
    ASSERT_EQ(1000, c.Evaluate(c.GetNaturalInterval().GetMin(), 1, 0, d));
    // The line starts at (-0.5, 0.5), outside the box. Clamping u to 0 gives (0, 1.5, 0), where
    // the plane's formula at u = -0.5 would give x = -1.
    EXPECT_LT(d[0].DistanceBetween(GkVector3d(0, 1.5, 0)), 1e-12);
}

TEST(GkCrvOnSurf, EditsOwnershipAndCopies)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> plane(Plane(ctx));
    std::unique_ptr<GkBSplineCurve> uv(UVLine(ctx, {0.1, 0.2, 0}, {0.9, 0.7, 0}));
    const GkExtent1d before = uv->GetNaturalInterval();
    {
        // a referencing curve refuses to edit what it does not own
        GkCrvOnSurf ref(*uv, *plane, nullptr, 0);
        ref.OnStack(&ctx);
        ReportCapture reports;
        EXPECT_EQ(1001, ref.EditParameterization(GkExtent1d(0, 5)));
        EXPECT_EQ(before.GetMax(), uv->GetNaturalInterval().GetMax());
        // and its transform leaves every point where it was
        GkAxis2Placement shift;
        // Had the shift been applied, the two points would lie 7 apart.
        shift.SetCanonical(GkVector3d(0, 0, 7), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkVector3d p0, p1;
        ref.EvaluatePoint(before.GetMin(), p0);
        EXPECT_EQ(1000, ref.Transform(shift, nullptr));
        ref.EvaluatePoint(before.GetMin(), p1);
        EXPECT_EQ(0.0, p0.DistanceBetween(p1));
        // a copy of a referencing curve references the same objects
        GkCurve* copy = nullptr;
        ASSERT_EQ(1000, ref.Copy(ctx, copy));
        EXPECT_EQ(uv.get(), static_cast<GkCrvOnSurf*>(copy)->GetUVCurve());
        EXPECT_EQ(plane.get(), static_cast<GkCrvOnSurf*>(copy)->GetBaseSurface());
        // Deleting the copy must leave the curve and the plane alive: the unique_ptrs own them,
        // and uv is read again below.
        delete copy;
    }
    // an owning curve edits its own copy; its copies own copies again
    GkCrvOnSurf* own = new (ctx) GkCrvOnSurf(*uv, *plane, nullptr, 2);
    // The last constructor argument is 2 here and 0 above; with 2 the curve holds objects other
    // than the ones passed in.
    EXPECT_NE(uv.get(), own->GetUVCurve());
    EXPECT_NE(plane.get(), own->GetBaseSurface());
    ASSERT_EQ(1000, own->EditParameterization(GkExtent1d(0, 5)));
    EXPECT_EQ(5.0, own->GetNaturalInterval().GetMax());
    EXPECT_EQ(before.GetMax(), uv->GetNaturalInterval().GetMax());
    GkCurve* copy = nullptr;
    ASSERT_EQ(1000, own->Copy(ctx, copy));
    // The original goes first, so the evaluation below works only if the copy does not lean on the
    // original's curve and surface.
    delete own;
    GkVector3d p;
    // Parameter 5 is the end of the edited interval, so the copy must have kept the edit: (0.9,
    // 0.7) maps to (1.8, 2.1, 0).
    ASSERT_EQ(1000, copy->EvaluatePoint(5.0, p));
    EXPECT_LT(p.DistanceBetween(GkVector3d(1.8, 2.1, 0)), 1e-12);
    delete copy;
}

}  // namespace
