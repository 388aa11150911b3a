// Dropping space curves onto surfaces: iso lines, marched curves across a
// seam, curves off the surface, and the traced drop.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkCylinder.h"
#include "GkSurfaceDropCurve.h"
#include "support/GkTestSupport.h"

#include "../surface/SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using surf_fixtures::Counts;
using surf_fixtures::Doubles;

// The rational unit circle of the cylinder fixture mapped by an affine map:
// (x, y) -> (r x, r y, z0 + k x). Affine maps keep rational curves exact, so
// the curve lies on the cylinder of radius r (the plane z = z0 + k x cuts it
// in this ellipse), and its parameter t is the cylinder's u. A half turn
// (turn = -1) starts it opposite the seam: its u is then t + 1/2, modulo 1.
GkBSplineCurve* Ellipse(GkContext const& ctx, double r, double z0, double k, double turn = 1.0)
{
    std::vector<double> cx, cy, cw;
    surf_fixtures::UnitCircle(cx, cy, cw);
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (size_t i = 0; i < cx.size(); ++i) {
        points.Add(GkVector3d(turn * r * cx[i], turn * r * cy[i], z0 + k * cx[i]));
        weights.Add(cw[i]);
    }
    GkTA<unsigned long> m = Counts({3, 2, 2, 2, 3});
    GkTA<double> knots = Doubles({0, 0.25, 0.5, 0.75, 1});
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateCanonical(ctx, 3, 2, points, GK_BSPLINE_FORM_UNSPECIFIED, m, knots, GK_KNOT_TYPE_GENERAL,
                                    &weights, nullptr, c);
    return c;
}

GkBSplineCurve* Segment(GkContext const& ctx, GkVector3d const& a, GkVector3d const& b)
{
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0);
    return c;
}

// The largest distance between the curve and the surface image of the UV
// curve, sampled at the same parameters.
double ImageGap(GkSurface const& s, GkBSplineCurve const& curve, GkBSplineCurve const& uv, int n = 200)
{
    GkExtent1d const I = uv.GetNaturalInterval();
    double worst = 0.0;
    for (int i = 0; i <= n; ++i) {
        double const t = I.Evaluate(double(i) / n);
        GkVector3d p, q, c;
        EXPECT_EQ(uv.EvaluatePoint(t, p), 1000);
        EXPECT_EQ(s.EvaluatePoint(GkVector2d(p.x, p.y), q), 1000);
        EXPECT_EQ(curve.EvaluatePoint(t, c), 1000);
        worst = std::max(worst, (q - c).Length());
    }
    return worst;
}

class DropCurveTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;

    void Clear(GkTA<GkBSplineCurve*>& curves)
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.SetSize(0);
    }
};

// An edge of a cylinder face (the bottom and the top circle) runs along an
// iso line: one straight UV curve, image on the edge. The seam line lies on
// both images of u = 0 and drops onto both.
TEST_F(DropCurveTest, CylinderEdgesDropOntoIsoLines)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    ASSERT_TRUE(cyl);
    std::unique_ptr<GkBSplineCurve> bottom(Ellipse(ctx, 2.0, 0.0, 0.0));
    std::unique_ptr<GkBSplineCurve> top(Ellipse(ctx, 2.0, 3.0, 0.0));
    std::unique_ptr<GkBSplineCurve> seam(Segment(ctx, GkVector3d(2, 0, 0), GkVector3d(2, 0, 3)));
    struct Case {
        GkBSplineCurve* curve;
        unsigned long count;
        double u0[2], v0, u1[2], v1; // UV at the start and end of each result
    } const cases[] = {{bottom.get(), 1, {0, 0}, 0, {1, 1}, 0},
                       {top.get(), 1, {0, 0}, 1, {1, 1}, 1},
                       {seam.get(), 2, {0, 1}, 0, {0, 1}, 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(&c - cases);
        ASSERT_TRUE(c.curve);
        GkTA<GkBSplineCurve*> uv(ctx);
        double fit = -1, dist = -1;
        ASSERT_EQ(cyl->DropCurve(ctx, cyl->GetNaturalUVDomain(), *c.curve, c.curve->GetNaturalInterval(), 1e-6, fit,
                                 dist, uv),
                  1000)
            << reports.Text();
        ASSERT_EQ(uv.GetSize(), c.count);
        for (unsigned long k = 0; k < c.count; ++k) {
            EXPECT_EQ(uv[k]->GetDim(), 2u);
            GkVector3d s, e;
            ASSERT_EQ(uv[k]->GetEnds(s, e, nullptr, nullptr), 1000);
            EXPECT_NEAR(s.x, c.u0[k], 1e-9);
            EXPECT_NEAR(s.y, c.v0, 1e-9);
            EXPECT_NEAR(e.x, c.u1[k], 1e-9);
            EXPECT_NEAR(e.y, c.v1, 1e-9);
            EXPECT_LT(ImageGap(*cyl, *c.curve, *uv[k]), 1e-6);
        }
        EXPECT_LT(fit, 1e-6);
        EXPECT_LT(dist, 1e-6);
        Clear(uv);
    }
}

// A closed ellipse on the cylinder starting on the seam: two start points
// (u = 0 and u = 1); the one marching into the domain gives the curve, the
// other jumps across the seam and is dropped. The exact UV image is
// (t, (z0 + k cos) / height).
TEST_F(DropCurveTest, ClosedCurveAcrossTheDomainIsMarched)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineCurve> ellipse(Ellipse(ctx, 2.0, 1.5, 1.0));
    ASSERT_TRUE(cyl && ellipse);
    GkTA<GkBSplineCurve*> uv(ctx);
    double fit = -1, dist = -1;
    double const tol = 1e-5;
    ASSERT_EQ(cyl->DropCurve(ctx, cyl->GetNaturalUVDomain(), *ellipse, ellipse->GetNaturalInterval(), tol, fit, dist,
                             uv),
              1000)
        << reports.Text();
    ASSERT_EQ(uv.GetSize(), 1u);
    GkBSplineCurve const& c = *uv[0];
    EXPECT_EQ(c.GetDegree(), 3u);
    EXPECT_EQ(c.GetDim(), 2u);
    GkExtent1d const I = c.GetNaturalInterval();
    EXPECT_NEAR(I.GetMin(), 0.0, 1e-12);
    EXPECT_NEAR(I.GetMax(), 1.0, 1e-12);
    EXPECT_LT(fit, tol);
    EXPECT_LT(dist, 1e-9);
    EXPECT_LT(ImageGap(*cyl, *ellipse, c), tol);
    for (int i = 0; i <= 40; ++i) {
        double const t = i / 40.0;
        GkVector3d p, e;
        ASSERT_EQ(c.EvaluatePoint(t, p), 1000);
        ASSERT_EQ(ellipse->EvaluatePoint(t, e), 1000);
        EXPECT_NEAR(p.x, t, 1e-4) << t;
        EXPECT_NEAR(p.y, e.z / 3.0, 1e-4) << t;
    }
    // Knots are the space curve's parameters: C0 cubic pieces.
    GkTA<double> knots(ctx);
    GkTA<unsigned long> mult(ctx);
    ASSERT_EQ(c.GetKnots(knots, &mult), 1000);
    ASSERT_GE(knots.GetSize(), 2u);
    EXPECT_EQ(mult[0], 4u);
    EXPECT_EQ(mult.GetLast(), 4u);
    for (unsigned long i = 1; i + 1 < mult.GetSize(); ++i)
        EXPECT_EQ(mult[i], 3u);
    Clear(uv);
}

// The same ellipse run clockwise: now the start at u = 1 is the one that
// marches into the domain, and u falls from 1 to 0.
TEST_F(DropCurveTest, ClockwiseCurveStartsFromTheOtherSeamImage)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineCurve> ellipse(Ellipse(ctx, 2.0, 1.5, 1.0));
    GkExtent1d reversed;
    ASSERT_EQ(ellipse->ReverseParameterization(ellipse->GetNaturalInterval(), reversed), 1000);
    GkTA<GkBSplineCurve*> uv(ctx);
    double fit = -1, dist = -1;
    ASSERT_EQ(cyl->DropCurve(ctx, cyl->GetNaturalUVDomain(), *ellipse, ellipse->GetNaturalInterval(), 1e-5, fit, dist,
                             uv),
              1000)
        << reports.Text();
    ASSERT_EQ(uv.GetSize(), 1u);
    GkVector3d s, e;
    ASSERT_EQ(uv[0]->GetEnds(s, e, nullptr, nullptr), 1000);
    EXPECT_NEAR(s.x, 1.0, 1e-9);
    EXPECT_NEAR(e.x, 0.0, 1e-9);
    EXPECT_LT(ImageGap(*cyl, *ellipse, *uv[0]), 1e-5);
    Clear(uv);
}

// Part of the curve over a sub-interval, on a UV box smaller than the domain.
TEST_F(DropCurveTest, SubIntervalInsideABox)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineCurve> ellipse(Ellipse(ctx, 2.0, 1.5, 1.0));
    GkTA<GkBSplineCurve*> uv(ctx);
    double fit = -1, dist = -1;
    GkExtent2d const box(GkVector2d(0.1, 0.0), GkVector2d(0.9, 1.0));
    GkExtent1d const I(0.2, 0.7);
    ASSERT_EQ(cyl->DropCurve(ctx, box, *ellipse, I, 1e-6, fit, dist, uv), 1000) << reports.Text();
    ASSERT_EQ(uv.GetSize(), 1u);
    EXPECT_NEAR(uv[0]->GetNaturalInterval().GetMin(), 0.2, 1e-12);
    EXPECT_NEAR(uv[0]->GetNaturalInterval().GetMax(), 0.7, 1e-12);
    EXPECT_LT(ImageGap(*cyl, *ellipse, *uv[0]), 1e-6);
    Clear(uv);
}

// The analytic cylinder's own net: its bottom edge and a slanted ellipse.
TEST_F(DropCurveTest, AnalyticCylinderEdgeAndEllipse)
{
    GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    std::unique_ptr<GkCylinder> cyl(new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 3.0, 0, 0, 0));
    ASSERT_EQ(cyl->MakeNurb(), 1000);
    GkExtent2d const domain = cyl->GetNaturalUVDomain();
    std::unique_ptr<GkBSplineCurve> bottom(Ellipse(ctx, 2.0, 0.0, 0.0));
    std::unique_ptr<GkBSplineCurve> slanted(Ellipse(ctx, 2.0, 1.5, 0.5));
    for (GkBSplineCurve* curve : {bottom.get(), slanted.get()}) {
        GkTA<GkBSplineCurve*> uv(ctx);
        double fit = -1, dist = -1;
        ASSERT_EQ(cyl->DropCurve(ctx, domain, *curve, curve->GetNaturalInterval(), 1e-6, fit, dist, uv), 1000)
            << reports.Text();
        ASSERT_EQ(uv.GetSize(), 1u);
        EXPECT_LT(fit, 1e-6);
        EXPECT_LT(ImageGap(*cyl, *curve, *uv[0]), 1e-6);
        for (int i = 0; i <= 20; ++i) {
            GkVector3d p;
            ASSERT_EQ(uv[0]->EvaluatePoint(i / 20.0, p), 1000);
            EXPECT_TRUE(domain.ContainsPoint2d(GkVector2d(p.x, p.y), 1e-12));
        }
        Clear(uv);
    }
}

// A curve that never touches the surface gives no curve and the failing
// step's status, without leaving anything in the array.
TEST_F(DropCurveTest, CurveOffTheSurfaceFails)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineCurve> far(Segment(ctx, GkVector3d(5, -1, 1), GkVector3d(5, 1, 2)));
    GkTA<GkBSplineCurve*> uv(ctx);
    double fit = -1, dist = -1;
    long const status =
        cyl->DropCurve(ctx, cyl->GetNaturalUVDomain(), *far, far->GetNaturalInterval(), 1e-6, fit, dist, uv);
    EXPECT_NE(status, 1000);
    EXPECT_TRUE(status == 1020 || status == 1021 || status == 1001 || status == 1022) << status;
    EXPECT_EQ(uv.GetSize(), 0u);
    EXPECT_EQ(fit, 0.0);
    EXPECT_EQ(dist, 0.0);
}

// A curve that leaves the surface part-way: the marched piece is discarded.
TEST_F(DropCurveTest, CurveLeavingTheSurfaceGivesNothing)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    // Starts on the cylinder at (2, 0, 1) and climbs past its top rim (z = 3),
    // where no surface normal reaches the curve any more.
    std::unique_ptr<GkBSplineCurve> out(Segment(ctx, GkVector3d(2, 0, 1), GkVector3d(2, 1, 5)));
    GkTA<GkBSplineCurve*> uv(ctx);
    double fit = -1, dist = -1;
    long const status =
        cyl->DropCurve(ctx, cyl->GetNaturalUVDomain(), *out, out->GetNaturalInterval(), 1e-6, fit, dist, uv);
    EXPECT_NE(status, 1000);
    EXPECT_EQ(uv.GetSize(), 0u);
}

// The marching drop on the whole domain through the member's helper.
TEST_F(DropCurveTest, SphereMeridianFromThePole)
{
    std::unique_ptr<GkBSplineSurface> sphere(surf_fixtures::Sphere(ctx, 1.0));
    ASSERT_TRUE(sphere);
    // A curve on the sphere from the south pole up a meridian at u = 0.25
    // (the +y half plane) is an iso line; one starting at the pole has many
    // start points, all on the collapsed side.
    GkVector3d p0, p1;
    ASSERT_EQ(sphere->EvaluatePoint(GkVector2d(0.3, 0.0), p0), 1000);
    ASSERT_EQ(sphere->EvaluatePoint(GkVector2d(0.3, 0.5), p1), 1000);
    GkTA<GkBSplineCurve*> rows(ctx);
    std::unique_ptr<GkBSplineCurve> meridian;
    {
        GkBSplineCurve* iso = nullptr;
        ASSERT_EQ(sphere->CreateIsoParametricCurve(ctx, GK_SURF_PARAM_U, 0.3, 0.0, iso, nullptr), 1000);
        meridian.reset(iso);
    }
    GkExtent1d const I = meridian->GetNaturalInterval();
    GkExtent1d const half(I.GetMin(), I.Evaluate(0.5));
    GkTA<GkBSplineCurve*> uv(ctx);
    double fit = -1, dist = -1;
    ASSERT_EQ(sphere->DropCurve(ctx, sphere->GetNaturalUVDomain(), *meridian, half, 1e-6, fit, dist, uv), 1000)
        << reports.Text();
    ASSERT_GE(uv.GetSize(), 1u);
    EXPECT_LT(fit, 1e-6);
    GkVector3d s, e;
    ASSERT_EQ(uv[0]->EvaluatePoint(half.GetMax(), e), 1000);
    EXPECT_NEAR(e.x, 0.3, 1e-6);
    EXPECT_NEAR(e.y, 0.5, 1e-6);
    Clear(uv);
}

// Lift a UV curve into space and drop it back: the dropped UV curve follows
// the original. On the sphere the curve starts at the south pole, where every
// u is a foot and the free parameter comes from points further along.
TEST_F(DropCurveTest, LiftThenDropRoundTrip)
{
    std::unique_ptr<GkBSplineSurface> bicubic(surf_fixtures::Bicubic(ctx));
    std::unique_ptr<GkBSplineSurface> sphere(surf_fixtures::Sphere(ctx, 1.0));
    struct Case {
        GkBSplineSurface* surface;
        GkVector3d a, b;
    } const cases[] = {{bicubic.get(), GkVector3d(0.2, 0.3, 0), GkVector3d(1.7, 2.6, 0)},
                       {sphere.get(), GkVector3d(0.2, 0.0, 0), GkVector3d(0.6, 0.45, 0)}};
    for (auto const& c : cases) {
        SCOPED_TRACE(&c - cases);
        GkBSplineCurve* uv = nullptr;
        ASSERT_EQ(GkBSplineCurve::CreateLineSegment(ctx, 2, c.a, c.b, uv, 0), 1000);
        std::unique_ptr<GkBSplineCurve> ownUV(uv);
        GkBSplineCurve* space = nullptr;
        double deviation = -1;
        ASSERT_EQ(c.surface->LiftCurve(ctx, c.surface->GetNaturalUVDomain(), *uv, uv->GetNaturalInterval(), 1e-8,
                                       deviation, space, 0),
                  1000)
            << reports.Text();
        std::unique_ptr<GkBSplineCurve> ownSpace(space);
        GkTA<GkBSplineCurve*> dropped(ctx);
        double fit = -1, dist = -1;
        ASSERT_EQ(c.surface->DropCurve(ctx, c.surface->GetNaturalUVDomain(), *space, space->GetNaturalInterval(), 1e-6,
                                       fit, dist, dropped),
                  1000)
            << reports.Text();
        ASSERT_EQ(dropped.GetSize(), 1u);
        EXPECT_LT(fit, 1e-6);
        EXPECT_LT(dist, 1e-6);
        EXPECT_LT(ImageGap(*c.surface, *space, *dropped[0]), 1e-6);
        // Away from the pole the parameters agree too.
        for (int i = 1; i <= 10; ++i) {
            double const t = i / 10.0;
            GkVector3d p, q;
            ASSERT_EQ(dropped[0]->EvaluatePoint(t, p), 1000);
            ASSERT_EQ(uv->EvaluatePoint(t, q), 1000);
            EXPECT_NEAR(p.x, q.x, 1e-4) << t;
            EXPECT_NEAR(p.y, q.y, 1e-4) << t;
        }
        Clear(dropped);
    }
}

// A zigzag of many straight spans on a flat patch: every span is at least one
// cubic piece. Past 2000 control points a message is reported once and the
// curve still comes back; past 3000 the drop fails with 1001.
TEST_F(DropCurveTest, LongCurvesAndTheControlPointLimits)
{
    GkBSplineSurface* flat = nullptr;
    ASSERT_EQ(GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(10, 0, 0),
                                                      GkVector3d(0, 10, 0), GkVector3d(10, 10, 0), flat),
              1000);
    std::unique_ptr<GkBSplineSurface> own(flat);
    struct Case {
        int spans;
        long status;
        int messages;
    } const cases[] = {{700, 1000, 1}, {1100, 1001, 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.spans);
        GkTA<GkVector3d> points(0, nullptr, 0);
        GkTA<double> knots(0, nullptr, 0);
        GkTA<unsigned long> mult(0, nullptr, 0);
        for (int k = 0; k <= c.spans; ++k) {
            points.Add(GkVector3d(0.5 + 9.0 * k / c.spans, k % 2 ? 8.0 : 2.0, 0.0));
            knots.Add(k);
            mult.Add(k == 0 || k == c.spans ? 2 : 1);
        }
        GkBSplineCurve* zigzag = nullptr;
        ASSERT_EQ(GkBSplineCurve::CreateCanonical(ctx, 3, 1, points, GK_BSPLINE_FORM_UNSPECIFIED, mult, knots,
                                                  GK_KNOT_TYPE_GENERAL, nullptr, nullptr, zigzag),
                  1000);
        std::unique_ptr<GkBSplineCurve> ownCurve(zigzag);
        GkTA<GkBSplineCurve*> uv(ctx);
        double fit = -1, dist = -1;
        reports.Clear();
        EXPECT_EQ(flat->DropCurve(ctx, flat->GetNaturalUVDomain(), *zigzag, zigzag->GetNaturalInterval(), 1e-6, fit,
                                  dist, uv),
                  c.status);
        EXPECT_EQ(reports.Count(1024), c.messages);
        EXPECT_NE(reports.Text().find("More Than 2000 Control Points for Dropped Curve"), std::string::npos);
        if (c.status == 1000) {
            ASSERT_EQ(uv.GetSize(), 1u);
            EXPECT_GT(uv[0]->GetNumberControlPoints(), 2000u);
            EXPECT_LT(ImageGap(*flat, *zigzag, *uv[0], 2000), 1e-6);
        } else {
            EXPECT_EQ(uv.GetSize(), 0u);
        }
        Clear(uv);
    }
}

// The traced drop: a curve on the surface and the same curve known to lie on
// it both come back as one UV curve from seam to seam.
TEST_F(DropCurveTest, DropAndTrimTracesCurvesOnTheSurface)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineCurve> ellipse(Ellipse(ctx, 2.0, 1.5, 1.0));
    GkExtent2d const domain = cyl->GetNaturalUVDomain();
    for (int onSurface = 0; onSurface < 2; ++onSurface) {
        SCOPED_TRACE(onSurface);
        GkTA<GkBSplineCurve*> uv(ctx);
        double fit = -1, dist = -1;
        ASSERT_EQ(cyl->DropAndTrimCurve(ctx, domain, *ellipse, ellipse->GetNaturalInterval(), 1e-5, fit, dist, uv, 1,
                                        onSurface),
                  1000)
            << reports.Text();
        ASSERT_EQ(uv.GetSize(), 1u);
        EXPECT_LT(fit, 1e-5);
        EXPECT_LT(dist, 1e-9);
        EXPECT_LT(ImageGap(*cyl, *ellipse, *uv[0]), 1e-5);
        Clear(uv);
    }
}

// A closed curve starting opposite the seam crosses it half-way: the tracer
// cuts it there and drops each side on its own, u rising from 1/2 to
// 1 and then from 0 to 1/2; the same in both senses of travel.
TEST_F(DropCurveTest, DropAndTrimCutsACurveWhereItCrossesTheSeam)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    ASSERT_TRUE(cyl);
    GkExtent2d const domain = cyl->GetNaturalUVDomain();
    double const tol = 1e-5;
    for (int reversed = 0; reversed < 2; ++reversed) {
        SCOPED_TRACE(reversed);
        std::unique_ptr<GkBSplineCurve> ellipse(Ellipse(ctx, 2.0, 1.5, 1.0, -1.0));
        ASSERT_TRUE(ellipse);
        if (reversed) {
            GkExtent1d turned;
            ASSERT_EQ(ellipse->ReverseParameterization(ellipse->GetNaturalInterval(), turned), 1000);
        }
        GkTA<GkBSplineCurve*> uv(ctx);
        double fit = -1, dist = -1;
        ASSERT_EQ(cyl->DropAndTrimCurve(ctx, domain, *ellipse, ellipse->GetNaturalInterval(), tol, fit, dist, uv, 1,
                                        1),
                  1000)
            << reports.Text();
        ASSERT_EQ(uv.GetSize(), 2u);
        // (t start, t end, u start, u end) of each piece.
        double const expected[2][2][4] = {{{0.0, 0.5, 0.5, 1.0}, {0.5, 1.0, 0.0, 0.5}},
                                          {{0.0, 0.5, 0.5, 0.0}, {0.5, 1.0, 1.0, 0.5}}};
        for (unsigned long k = 0; k < 2; ++k) {
            double const* e = expected[reversed][k];
            GkExtent1d const I = uv[k]->GetNaturalInterval();
            EXPECT_NEAR(I.GetMin(), e[0], 1e-6);
            EXPECT_NEAR(I.GetMax(), e[1], 1e-6);
            GkVector3d s, f;
            ASSERT_EQ(uv[k]->GetEnds(s, f, nullptr, nullptr), 1000);
            EXPECT_NEAR(s.x, e[2], 1e-6);
            EXPECT_NEAR(f.x, e[3], 1e-6);
            EXPECT_LT(ImageGap(*cyl, *ellipse, *uv[k]), tol);
        }
        EXPECT_LT(fit, tol);
        Clear(uv);
    }
}

TEST_F(DropCurveTest, TracerWithoutSurfaceFailsCleanly)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineCurve> ellipse(Ellipse(ctx, 2.0, 1.5, 1.0));
    GkSurfaceDropCurve tracer(cyl.get(), cyl->GetNaturalUVDomain(), *ellipse, ellipse->GetNaturalInterval());
    tracer.SetCurveIsOnSurface(1);
    EXPECT_EQ(tracer.GetCurveIsOnSurface(), 1);
    GkTA<GkCurve*> uv(ctx);
    GkTA<double> values(ctx);
    GkSurfaceDropCurve none(nullptr, cyl->GetNaturalUVDomain(), *ellipse, ellipse->GetNaturalInterval());
    EXPECT_EQ(none.DoTrace(ctx, nullptr, nullptr, nullptr, &uv, &values), 1006);
    EXPECT_EQ(uv.GetSize(), 0u);
}

} // namespace
