// The drop-curve tracer: curves near planes, cylinders, spheres and a bicubic
// patch come back as UV curves parameterised like the input, whose images are
// the foot points of the curve; cuts at the box, at seams and at creases.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurface.h"
#include "GkSurfaceDropCurve.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"
#include "../ssi/SsiFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using surf_fixtures::Counts;
using surf_fixtures::Doubles;

using Foot = std::function<GkVector3d(const GkVector3d&)>;

// (x, y) of the unit circle -> (r x, r y, z0 + k x): on a cylinder of radius r
// about z this is an ellipse whose parameter is the cylinder's u.
GkBSplineCurve* Ellipse(GkContext const& ctx, double r, double z0, double k)
{
    std::vector<double> cx, cy, cw;
    surf_fixtures::UnitCircle(cx, cy, cw);
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (size_t i = 0; i < cx.size(); ++i) {
        points.Add(GkVector3d(r * cx[i], r * cy[i], z0 + k * cx[i]));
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

// A plane folded along x = 1: z = 0 for x <= 1 and z = x - 1 beyond, over
// [0, 2] x [0, 1] in u, v = x, y; position continuity only at u = 1.
GkBSplineSurface* Folded(GkContext const& ctx)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkVector3d const net[3][2] = {{GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)},
                                  {GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)},
                                  {GkVector3d(2, 0, 1), GkVector3d(2, 1, 1)}};
    for (auto const& row : net)
        for (auto const& p : row)
            points.Add(p);
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> um = Counts({2, 1, 2}), vm = Counts({2, 2});
    GkTA<double> uk = Doubles({0, 1, 2}), vk = Doubles({0, 1});
    GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

struct Traced {
    std::vector<GkCurve*> uv;
    std::vector<double> values;
    ~Traced()
    {
        for (GkCurve* c : uv)
            delete c;
    }
};

long Drop(GkContext const& ctx, const GkSurface& s, const GkExtent2d& box, const GkBSplineCurve& c, double tol,
          Traced& out, int onSurface = 0)
{
    GkSurfaceDropCurve tracer(&s, box, c, c.GetNaturalInterval());
    tracer.SetCurveIsOnSurface(onSurface);
    GkTA<GkCurve*> uv(ctx);
    GkTA<double> values(ctx);
    long const status = tracer.DoTrace(ctx, &tol, nullptr, nullptr, &uv, &values);
    for (unsigned long i = 0; i < uv.GetSize(); ++i)
        out.uv.push_back(uv[i]);
    for (unsigned long i = 0; i < values.GetSize(); ++i)
        out.values.push_back(values[i]);
    return status;
}

// At many parameters of each UV curve, its image is the exact foot of the
// input curve at the same parameter; the curves are sorted by their start.
void ExpectFeet(const GkSurface& s, const GkBSplineCurve& c, Traced& t, const Foot& foot, double tol)
{
    std::sort(t.uv.begin(), t.uv.end(), [](GkCurve* a, GkCurve* b) {
        return a->GetNaturalInterval().GetMin() < b->GetNaturalInterval().GetMin();
    });
    for (GkCurve* uv : t.uv) {
        GkExtent1d const I = uv->GetNaturalInterval();
        for (int i = 0; i <= 60; ++i) {
            double const p = I.Evaluate(i / 60.0);
            GkVector3d q, image, point;
            ASSERT_EQ(1000, uv->EvaluatePoint(p, q));
            ASSERT_EQ(1000, s.EvaluatePoint(GkVector2d(q.x, q.y), image));
            ASSERT_EQ(1000, c.EvaluatePoint(p, point));
            EXPECT_LT((image - foot(point)).Length(), tol) << "t = " << p;
        }
    }
}

struct DropTracerTest : ::testing::Test {
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(DropTracerTest, SlotsFollowTheBaseAndTheSecondTraceComesLast)
{
    EXPECT_SLOT(9, &GkSurfaceDropCurve::DoTrace);
    EXPECT_SLOT(10, &GkSurfaceDropCurve::IsPointOnCurve);
    EXPECT_SLOT(11, &GkSurfaceDropCurve::FindBoundaryStartPoints);
    EXPECT_SLOT(12, &GkSurfaceDropCurve::ComputeSpanDeviation);
    EXPECT_SLOT(13, &GkSurfaceDropCurve::LocalPointSolve);
    EXPECT_SLOT(15, &GkSurfaceDropCurve::FindInteriorCurves);
    EXPECT_SLOT(16, &GkSurfaceDropCurve::ComputeStepSize);
    EXPECT_SLOT(17, &GkSurfaceDropCurve::ComputePointValues);
    EXPECT_SLOT(18, &GkSurfaceDropCurve::ComputeNextPoint);
    EXPECT_SLOT(23, &GkSurfaceDropCurve::TestPoint);
    EXPECT_SLOT(24, &GkSurfaceDropCurve::TraceCurve2);
}

// A segment at height 1 over the plane z = 0: one UV curve over the whole
// interval, its UV point at t the segment's (x, y) at t.
TEST_F(DropTracerTest, SegmentAbovePlaneIsOneCurveParameterisedLikeTheInput)
{
    std::unique_ptr<GkBSplineSurface> plane(
        ssi_fixtures::Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineCurve> seg(Segment(ctx, GkVector3d(0.2, 0.3, 1), GkVector3d(0.8, 0.6, 1)));
    ASSERT_TRUE(plane && seg);
    Traced t;
    ASSERT_EQ(1000, Drop(ctx, *plane, plane->GetNaturalUVDomain(), *seg, 1e-6, t));
    ASSERT_EQ(1u, t.uv.size());
    GkExtent1d const I = t.uv[0]->GetNaturalInterval();
    EXPECT_NEAR(0.0, I.GetMin(), 1e-12);
    EXPECT_NEAR(1.0, I.GetMax(), 1e-12);
    // The deviation is the squared distance of the curve from its feet.
    ASSERT_EQ(1u, t.values.size());
    EXPECT_NEAR(1.0, t.values[0], 1e-9);
    ExpectFeet(*plane, *seg, t, [](const GkVector3d& p) { return GkVector3d(p.x, p.y, 0); }, 1e-7);
}

// The box cuts a segment near the plane where its feet cross the sides: x = 0
// at t = 1/4 and x = 1 at t = 3/4; only the piece inside comes back.
TEST_F(DropTracerTest, SegmentCrossingTheBoxIsCutAtItsSides)
{
    std::unique_ptr<GkBSplineSurface> plane(
        ssi_fixtures::Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineCurve> seg(Segment(ctx, GkVector3d(-0.5, 0.2, 0.005), GkVector3d(1.5, 0.8, 0.005)));
    Traced t;
    ASSERT_EQ(1000, Drop(ctx, *plane, plane->GetNaturalUVDomain(), *seg, 1e-6, t));
    ASSERT_EQ(1u, t.uv.size());
    GkExtent1d const I = t.uv[0]->GetNaturalInterval();
    EXPECT_NEAR(0.25, I.GetMin(), 1e-9);
    EXPECT_NEAR(0.75, I.GetMax(), 1e-9);
    ExpectFeet(*plane, *seg, t, [](const GkVector3d& p) { return GkVector3d(p.x, p.y, 0); }, 1e-7);
}

// An ellipse outside a cylinder (radius 2.5 over radius 2) is dropped
// radially. Started on the seam, it runs once round: one piece from seam to
// seam, its feet the radial projections.
TEST_F(DropTracerTest, EllipseAroundCylinderRunsFromSeamToSeam)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineCurve> e(Ellipse(ctx, 2.5, 1.5, 0.3));
    ASSERT_TRUE(cyl && e);
    Traced t;
    ASSERT_EQ(1000, Drop(ctx, *cyl, cyl->GetNaturalUVDomain(), *e, 1e-6, t));
    ASSERT_GE(t.uv.size(), 1u);
    double covered = 0.0;
    for (GkCurve* c : t.uv)
        covered += c->GetNaturalInterval().GetLength();
    EXPECT_NEAR(1.0, covered, 1e-9);
    ExpectFeet(*cyl, *e, t,
               [](const GkVector3d& p) {
                   double const r = std::hypot(p.x, p.y);
                   return GkVector3d(2 * p.x / r, 2 * p.y / r, p.z);
               },
               2e-6);
}

// A closed curve crossing the seam half-way is split there: two pieces, u
// rising from 1/2 to 1 and from 0 to 1/2. The curve is too far from the
// surface for the crossing to be seen before the march: the march meets the
// seam and goes on from its other side.
TEST_F(DropTracerTest, CurveCrossingTheSeamIsSplitThere)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineCurve> e(Ellipse(ctx, -2.2, 1.5, 0.2));
    ASSERT_TRUE(cyl && e);
    Traced t;
    ASSERT_EQ(1000, Drop(ctx, *cyl, cyl->GetNaturalUVDomain(), *e, 1e-6, t));
    ASSERT_EQ(2u, t.uv.size());
    ExpectFeet(*cyl, *e, t,
               [](const GkVector3d& p) {
                   double const r = std::hypot(p.x, p.y);
                   return GkVector3d(2 * p.x / r, 2 * p.y / r, p.z);
               },
               2e-6);
    double const expected[2][4] = {{0.0, 0.5, 0.5, 1.0}, {0.5, 1.0, 0.0, 0.5}};
    for (int k = 0; k < 2; ++k) {
        GkExtent1d const I = t.uv[k]->GetNaturalInterval();
        EXPECT_NEAR(expected[k][0], I.GetMin(), 1e-8);
        EXPECT_NEAR(expected[k][1], I.GetMax(), 1e-8);
        GkVector3d a, b;
        t.uv[k]->EvaluatePoint(I.GetMin(), a);
        t.uv[k]->EvaluatePoint(I.GetMax(), b);
        EXPECT_NEAR(expected[k][2], a.x, 1e-8);
        EXPECT_NEAR(expected[k][3], b.x, 1e-8);
    }
}

// A tilted ellipse over a sphere of radius 2, dropped to the centre's rays.
TEST_F(DropTracerTest, EllipseOverSphereDropsAlongTheRaysFromTheCentre)
{
    std::unique_ptr<GkBSplineSurface> sphere(ssi_fixtures::Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    std::unique_ptr<GkBSplineCurve> e(Ellipse(ctx, -1.8, 1.0, 0.3));
    ASSERT_TRUE(sphere && e);
    Traced t;
    ASSERT_EQ(1000, Drop(ctx, *sphere, sphere->GetNaturalUVDomain(), *e, 1e-6, t));
    ASSERT_GE(t.uv.size(), 1u);
    double covered = 0.0;
    for (GkCurve* c : t.uv)
        covered += c->GetNaturalInterval().GetLength();
    EXPECT_NEAR(1.0, covered, 1e-9);
    ExpectFeet(*sphere, *e, t,
               [](const GkVector3d& p) {
                   double const r = p.Length();
                   return p * (2.0 / r);
               },
               2e-6);
}

// Over a bicubic patch the feet have no closed form: the curve point must lie
// on the surface normal line at the image.
TEST_F(DropTracerTest, CurveOverBicubicLiesOnTheNormalLinesOfItsImage)
{
    std::unique_ptr<GkBSplineSurface> bump(ssi_fixtures::Bumpy(ctx, 6, 2.0, 0.1, 0.2, 0.0));
    ASSERT_TRUE(bump);
    GkBSplineCurve* raw = nullptr;
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 5; ++i) {
        double const x = 0.2 + 0.4 * i;
        points.Add(GkVector3d(x, 0.3 + 0.3 * i + 0.1 * std::sin(3.0 * x), 0.5 + 0.05 * i));
    }
    GkTA<unsigned long> m = Counts({4, 1, 4});
    GkTA<double> knots = Doubles({0, 0.5, 1});
    ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_FORM_UNSPECIFIED, m, knots,
                                                    GK_KNOT_TYPE_GENERAL, nullptr, nullptr, raw));
    std::unique_ptr<GkBSplineCurve> c(raw);
    Traced t;
    ASSERT_EQ(1000, Drop(ctx, *bump, bump->GetNaturalUVDomain(), *c, 1e-6, t));
    ASSERT_EQ(1u, t.uv.size());
    GkExtent1d const I = t.uv[0]->GetNaturalInterval();
    EXPECT_NEAR(0.0, I.GetMin(), 1e-12);
    EXPECT_NEAR(1.0, I.GetMax(), 1e-12);
    for (int i = 0; i <= 80; ++i) {
        double const p = I.Evaluate(i / 80.0);
        GkVector3d q, point, n, image;
        ASSERT_EQ(1000, t.uv[0]->EvaluatePoint(p, q));
        ASSERT_EQ(1000, bump->EvaluatePoint(GkVector2d(q.x, q.y), image));
        ASSERT_EQ(1000, bump->EvaluateNormal(GkVector2d(q.x, q.y), 1, 1, n));
        ASSERT_EQ(1000, c->EvaluatePoint(p, point));
        n.Unitize();
        EXPECT_LT(((point - image) * n).Length(), 1e-5) << p;
    }
}

// A segment through the fold line of a folded plane is cut at the fold.
TEST_F(DropTracerTest, CurveOverACreaseIsCutAtTheCrease)
{
    std::unique_ptr<GkBSplineSurface> fold(Folded(ctx));
    std::unique_ptr<GkBSplineCurve> seg(Segment(ctx, GkVector3d(0.2, 0.2, -0.2), GkVector3d(1.8, 0.8, 0.2)));
    ASSERT_TRUE(fold && seg);
    Traced t;
    ASSERT_EQ(1000, Drop(ctx, *fold, fold->GetNaturalUVDomain(), *seg, 1e-6, t));
    ASSERT_EQ(2u, t.uv.size());
    ExpectFeet(*fold, *seg, t,
               [](const GkVector3d& p) {
                   if (p.x <= 1.0)
                       return GkVector3d(p.x, p.y, 0);
                   double const d = (p.z - p.x + 1.0) / 2.0;
                   return GkVector3d(p.x + d, p.y, p.z - d);
               },
               1e-6);
    EXPECT_NEAR(0.5, t.uv[0]->GetNaturalInterval().GetMax(), 1e-8);
    EXPECT_NEAR(0.5, t.uv[1]->GetNaturalInterval().GetMin(), 1e-8);
}

// A circle on a sphere of radius 2 through its north pole, starting on the
// seam: the drop-and-trim operation splits it at the pole, where u jumps,
// and every piece's image is the circle.
TEST_F(DropTracerTest, CircleThroughThePoleIsSplitAtThePole)
{
    std::unique_ptr<GkBSplineSurface> sphere(ssi_fixtures::Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    double const a = M_PI / 6; // the plane's normal (sin a, 0, cos a), through the pole
    GkAxis2Placement frame;
    ASSERT_EQ(1000, frame.SetCanonical(GkVector3d(2 * std::cos(a) * std::sin(a), 0, 2 * std::cos(a) * std::cos(a)),
                                       GkVector3d(std::cos(a), 0, -std::sin(a)), GkVector3d(0, 1, 0)));
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 2 * std::sin(a), 0.0, 360.0,
                                                        (GkNurbCircleParam)0, raw));
    std::unique_ptr<GkBSplineCurve> circle(raw);
    GkTA<GkBSplineCurve*> uv(ctx);
    GkObjsDelete<GkBSplineCurve*> guard(&uv);
    double fit = -1, gap = -1;
    ASSERT_EQ(1000, sphere->DropAndTrimCurve(ctx, sphere->GetNaturalUVDomain(), *circle,
                                             circle->GetNaturalInterval(), 1e-6, fit, gap, uv, 1, 1));
    ASSERT_EQ(2u, uv.GetSize());
    EXPECT_LT(fit, 1e-5);
    double covered = 0.0;
    int atPole = 0;
    for (unsigned long i = 0; i < uv.GetSize(); ++i) {
        GkExtent1d const I = uv[i]->GetNaturalInterval();
        covered += I.GetLength();
        GkVector3d ends[2];
        uv[i]->EvaluatePoint(I.GetMin(), ends[0]);
        uv[i]->EvaluatePoint(I.GetMax(), ends[1]);
        for (auto const& e : ends)
            atPole += std::fabs(e.y - 1.0) < 1e-9;
        for (int k = 0; k <= 60; ++k) {
            double const t = I.Evaluate(k / 60.0);
            GkVector3d q, image, point;
            ASSERT_EQ(1000, uv[i]->EvaluatePoint(t, q));
            ASSERT_EQ(1000, sphere->EvaluatePoint(GkVector2d(q.x, q.y), image));
            ASSERT_EQ(1000, circle->EvaluatePoint(t, point));
            EXPECT_LT((image - point).Length(), 1e-5) << t;
        }
    }
    EXPECT_NEAR(circle->GetNaturalInterval().GetLength(), covered, 1e-9);
    EXPECT_EQ(2, atPole);
}

// Steps run to the next knot and never past the end of the piece.
TEST_F(DropTracerTest, StepsStopAtKnotsAndAtTheEndOfThePiece)
{
    std::unique_ptr<GkBSplineSurface> plane(
        ssi_fixtures::Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineCurve> e(Ellipse(ctx, 0.4, 1.0, 0.0));
    GkSurfaceDropCurve tracer(plane.get(), plane->GetNaturalUVDomain(), *e, e->GetNaturalInterval());
    tracer.m_pKnots = new GkTA<double>(0, nullptr, 0);
    for (double k : {0.0, 0.25, 0.5, 0.75, 1.0})
        tracer.m_pKnots->Add(k);
    tracer.m_eSegment = GkExtent1d(0.0, 0.9);
    GkTracePnt p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    struct Case { double t, proposed, step; } const cases[] = {
        {0.1, 0.0, 0.15},   // first step: to the next knot
        {0.1, 0.05, 0.05},  // a proposal inside the span
        {0.1, 0.3, 0.15},   // clipped at the knot
        {0.25, 0.0, 0.25},  // on a knot: the whole next span
        {0.8, 0.5, 0.1},    // clipped at the end of the piece
        {0.9, 0.1, 0.0},    // at the end
    };
    for (auto const& c : cases) {
        p.m_dArcLength = c.t;
        double step = -1;
        EXPECT_EQ(1000, tracer.ComputeStepSize(p, c.proposed, step));
        EXPECT_NEAR(c.step, step, 1e-12) << c.t << " " << c.proposed;
    }
}

TEST_F(DropTracerTest, BadInputFailsCleanly)
{
    std::unique_ptr<GkBSplineSurface> plane(
        ssi_fixtures::Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineCurve> seg(Segment(ctx, GkVector3d(0.2, 0.3, 1), GkVector3d(0.8, 0.6, 1)));
    ReportCapture reports;
    GkTA<GkCurve*> uv(ctx);
    GkTA<double> values(ctx);
    // No surface, so no cache.
    GkSurfaceDropCurve none(nullptr, plane->GetNaturalUVDomain(), *seg, seg->GetNaturalInterval());
    EXPECT_EQ(1006, none.DoTrace(ctx, nullptr, nullptr, nullptr, &uv, &values));
    EXPECT_EQ(0u, uv.GetSize());
    EXPECT_EQ(0u, values.GetSize());
    // A curve far from the box: nothing, and no failure.
    std::unique_ptr<GkBSplineCurve> far(Segment(ctx, GkVector3d(5, 5, 1), GkVector3d(6, 6, 1)));
    GkSurfaceDropCurve away(plane.get(), plane->GetNaturalUVDomain(), *far, far->GetNaturalInterval());
    double const tol = 1e-6;
    EXPECT_EQ(1000, away.DoTrace(ctx, &tol, nullptr, nullptr, &uv, &values));
    EXPECT_EQ(0u, uv.GetSize());
}

} // namespace
