// The silhouette tracer: spheres in parallel and perspective views, the two
// lines of a cylinder, the circles of a torus seen along its axis, the local
// solve onto the silhouette, singular points and bad input.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkSphere.h"
#include "GkSurface.h"
#include "GkSurfaceSilhouette.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"
#include "../ssi/SsiFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Curves {
    GkTA<GkCurve*> xyz, uv;
    GkObjsDelete<GkCurve*> g3, g2;
    explicit Curves(GkContext const& ctx) : xyz(ctx), uv(ctx), g3(&xyz), g2(&uv) {}
};

long Trace(GkContext const& ctx, const GkSurface& s, const GkExtent2d& box, int perspective, const GkVector3d& view,
           double tol, Curves& out)
{
    GkSurfaceSilhouette tracer(&s, box, perspective, view);
    return tracer.DoTrace(ctx, &tol, nullptr, &out.xyz, &out.uv, nullptr);
}

// Every sampled point of every curve passes the check; the summed length.
double Walk(const GkTA<GkCurve*>& curves, const std::function<void(const GkVector3d&)>& check)
{
    double length = 0.0;
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        GkExtent1d const I = curves[i]->GetNaturalInterval();
        GkVector3d last;
        for (int k = 0; k <= 2000; ++k) {
            GkVector3d p;
            EXPECT_EQ(1000, curves[i]->EvaluatePoint(I.Evaluate(k / 2000.0), p));
            check(p);
            if (k)
                length += (p - last).Length();
            last = p;
        }
    }
    return length;
}

struct SilhouetteTest : ::testing::Test {
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(SilhouetteTest, SlotsOverrideTheBaseOnly)
{
    EXPECT_SLOT(3, &GkSurfaceSilhouette::BranchMayContainAnswers);
    EXPECT_SLOT(13, &GkSurfaceSilhouette::LocalPointSolve);
    EXPECT_SLOT(17, &GkSurfaceSilhouette::ComputePointValues);
    EXPECT_SLOT(21, &GkSurfaceSilhouette::FindSolutionsOnBoundaryCurve);
    EXPECT_SLOT(22, &GkSurfaceSilhouette::DoesPointLieOnCurve);
    EXPECT_SLOT(2, &GkFindSilSingEFO::Evaluate);
}

// Sphere of radius 2: seen along z its outline is the equator; from the eye
// (0, 0, 10) it is the circle of tangency at z = 4/10, radius sqrt(3.84).
TEST_F(SilhouetteTest, SphereOutlinesInParallelAndPerspectiveViews)
{
    std::unique_ptr<GkBSplineSurface> s(ssi_fixtures::Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    ASSERT_TRUE(s);
    struct Case { int perspective; GkVector3d view; double z, r; } const cases[] = {
        {0, GkVector3d(0, 0, 1), 0.0, 2.0},
        {0, GkVector3d(0, 0, -3), 0.0, 2.0},
        {1, GkVector3d(0, 0, 10), 0.4, std::sqrt(3.84)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.perspective);
        Curves out(ctx);
        ASSERT_EQ(1000, Trace(ctx, *s, s->GetNaturalUVDomain(), c.perspective, c.view, 1e-6, out));
        ASSERT_GE(out.xyz.GetSize(), 1u);
        EXPECT_EQ(out.xyz.GetSize(), out.uv.GetSize());
        double const length = Walk(out.xyz, [&](const GkVector3d& p) {
            EXPECT_NEAR(c.z, p.z, 1e-5);
            EXPECT_NEAR(c.r, std::hypot(p.x, p.y), 1e-5);
        });
        EXPECT_NEAR(2 * M_PI * c.r, length, 1e-3);
        // The circle crosses the seam: every curve ends on a side of the box.
        for (unsigned long i = 0; i < out.uv.GetSize(); ++i) {
            GkExtent1d const I = out.uv[i]->GetNaturalInterval();
            GkVector3d a, b;
            out.uv[i]->EvaluatePoint(I.GetMin(), a);
            out.uv[i]->EvaluatePoint(I.GetMax(), b);
            EXPECT_TRUE(std::fabs(a.x) < 1e-9 || std::fabs(a.x - 1) < 1e-9) << a.x;
            EXPECT_TRUE(std::fabs(b.x) < 1e-9 || std::fabs(b.x - 1) < 1e-9) << b.x;
        }
    }
}

// Seen along x the sphere's outline is the circle x = 0 through both poles:
// the curves are split at the poles and together run once round.
TEST_F(SilhouetteTest, SphereOutlineThroughThePolesIsSplitThere)
{
    std::unique_ptr<GkBSplineSurface> s(ssi_fixtures::Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    Curves out(ctx);
    ASSERT_EQ(1000, Trace(ctx, *s, s->GetNaturalUVDomain(), 0, GkVector3d(1, 0, 0), 1e-6, out));
    ASSERT_GE(out.xyz.GetSize(), 2u);
    double const length = Walk(out.xyz, [&](const GkVector3d& p) {
        EXPECT_NEAR(0.0, p.x, 1e-5);
        EXPECT_NEAR(2.0, p.Length(), 1e-5);
    });
    EXPECT_NEAR(4 * M_PI, length, 1e-3);
    for (unsigned long i = 0; i < out.uv.GetSize(); ++i) {
        GkExtent1d const I = out.uv[i]->GetNaturalInterval();
        GkVector3d a, b;
        out.uv[i]->EvaluatePoint(I.GetMin(), a);
        out.uv[i]->EvaluatePoint(I.GetMax(), b);
        EXPECT_NEAR(1.0, std::fabs(b.y - a.y), 1e-5); // pole to pole
    }
}

// The analytic sphere hands perspective views to the tracer: from an eye 10
// above its centre the outline is the circle 0.4 above the centre.
TEST_F(SilhouetteTest, AnalyticSphereInPerspectiveIsTraced)
{
    GkAxis2Placement placement;
    GkVector3d const C(1.0, -2.0, 0.5);
    ASSERT_EQ(1000, placement.SetCanonical(C, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    GkSphere* raw = nullptr;
    ASSERT_EQ(1000, GkSphere::CreateCanonical(ctx, placement, 2.0, raw));
    std::unique_ptr<GkSphere> sphere(raw);
    Curves out(ctx);
    double const tol = 1e-6;
    ASSERT_EQ(1000, sphere->CreateSilhouetteCurves(ctx, sphere->GetNaturalUVDomain(), C + GkVector3d(0, 0, 10), 1,
                                                   &tol, nullptr, &out.xyz, &out.uv));
    ASSERT_GE(out.xyz.GetSize(), 1u);
    double const length = Walk(out.xyz, [&](const GkVector3d& p) {
        GkVector3d const w = p - C;
        EXPECT_NEAR(0.4, w.z, 1e-5);
        EXPECT_NEAR(std::sqrt(3.84), std::hypot(w.x, w.y), 1e-5);
    });
    EXPECT_NEAR(2 * M_PI * std::sqrt(3.84), length, 1e-3);
}

// A cylinder of radius 2 about z seen along x: the lines y = -2 and y = 2.
TEST_F(SilhouetteTest, CylinderSeenFromTheSideGivesTwoLines)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    ASSERT_TRUE(cyl);
    Curves out(ctx);
    ASSERT_EQ(1000, Trace(ctx, *cyl, cyl->GetNaturalUVDomain(), 0, GkVector3d(1, 0, 0), 1e-6, out));
    ASSERT_EQ(2u, out.xyz.GetSize());
    double ys[2];
    for (unsigned long i = 0; i < 2; ++i) {
        GkExtent1d const I = out.xyz[i]->GetNaturalInterval();
        GkVector3d a, b;
        out.xyz[i]->EvaluatePoint(I.GetMin(), a);
        out.xyz[i]->EvaluatePoint(I.GetMax(), b);
        EXPECT_NEAR(3.0, std::fabs(b.z - a.z), 1e-6);
        ys[i] = a.y;
        Walk(out.xyz, [&](const GkVector3d& p) {
            EXPECT_NEAR(0.0, p.x, 1e-6);
            EXPECT_NEAR(2.0, std::fabs(p.y), 1e-6);
        });
    }
    EXPECT_NEAR(0.0, ys[0] + ys[1], 1e-6);
}

// A torus (R = 3, a = 1) seen along its axis: the outer and inner equators.
TEST_F(SilhouetteTest, TorusAlongItsAxisGivesTwoCircles)
{
    std::unique_ptr<GkBSplineSurface> torus(ssi_fixtures::Torus(ctx, 3.0, 1.0, GkVector3d(0, 0, 0)));
    ASSERT_TRUE(torus);
    Curves out(ctx);
    ASSERT_EQ(1000, Trace(ctx, *torus, torus->GetNaturalUVDomain(), 0, GkVector3d(0, 0, 1), 1e-6, out));
    ASSERT_GE(out.xyz.GetSize(), 2u);
    double inner = 0.0, outer = 0.0;
    for (unsigned long i = 0; i < out.xyz.GetSize(); ++i) {
        GkTA<GkCurve*> one(ctx);
        one.Add(out.xyz[i]);
        GkVector3d first;
        out.xyz[i]->EvaluatePoint(out.xyz[i]->GetNaturalInterval().GetMin(), first);
        double const r = std::hypot(first.x, first.y) < 3.0 ? 2.0 : 4.0;
        double const l = Walk(one, [&](const GkVector3d& p) {
            EXPECT_NEAR(0.0, p.z, 1e-5);
            EXPECT_NEAR(r, std::hypot(p.x, p.y), 1e-5);
        });
        (r < 3.0 ? inner : outer) += l;
    }
    EXPECT_NEAR(4 * M_PI, inner, 1e-3);
    EXPECT_NEAR(8 * M_PI, outer, 1e-3);
}

// Oblique views of a torus: every traced point lies on the silhouette.
TEST_F(SilhouetteTest, ObliqueTorusSilhouettePointsSatisfyTheCondition)
{
    std::unique_ptr<GkBSplineSurface> torus(ssi_fixtures::Torus(ctx, 3.0, 1.0, GkVector3d(0, 0, 0)));
    GkVector3d view(1, 0.2, 0.6);
    Curves out(ctx);
    ASSERT_EQ(1000, Trace(ctx, *torus, torus->GetNaturalUVDomain(), 0, view, 1e-6, out));
    ASSERT_GE(out.uv.GetSize(), 2u);
    view.Unitize();
    for (unsigned long i = 0; i < out.uv.GetSize(); ++i) {
        GkExtent1d const I = out.uv[i]->GetNaturalInterval();
        for (int k = 0; k <= 50; ++k) {
            GkVector3d q, n;
            ASSERT_EQ(1000, out.uv[i]->EvaluatePoint(I.Evaluate(k / 50.0), q));
            ASSERT_EQ(1000, torus->EvaluateNormal(GkVector2d(q.x, q.y), 1, 1, n));
            n.Unitize();
            EXPECT_LT(std::fabs(view.Dot(n)), 1e-4) << i << " " << k;
        }
    }
}

// The local solve: a guess on the silhouette comes back unchanged, one near
// it is pulled onto it (across the silhouette as the sphere's parameters see
// it, which moves u a little).
TEST_F(SilhouetteTest, LocalSolvePullsGuessesOntoTheSilhouette)
{
    std::unique_ptr<GkBSplineSurface> s(ssi_fixtures::Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    GkSurfaceSilhouette tracer(s.get(), s->GetNaturalUVDomain(), 0, GkVector3d(0, 0, 1));
    tracer.m_dTolerance = 1e-3;
    GkTracePnt p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    struct Case { GkVector2d guess; int found; double u, du; } const cases[] = {
        {GkVector2d(0.3, 0.5), 1, 0.3, 0.0},
        {GkVector2d(0.3, 0.47), 1, 0.3, 1e-3},
        {GkVector2d(0.6, 0.53), 1, 0.6, 1e-3},
    };
    for (auto const& c : cases) {
        int found = -1;
        GkVector2d uv(-1, -1);
        ASSERT_EQ(1000, tracer.LocalPointSolve(p, c.guess, p, found, uv));
        EXPECT_EQ(c.found, found);
        EXPECT_NEAR(0.5, uv.y, 1e-9);
        EXPECT_NEAR(c.u, uv.x, c.du);
    }
    GkVector2d on(0.3, 0.5), off(0.3, 0.4);
    EXPECT_EQ(1, tracer.DoesPointLieOnCurve(on, 0));
    EXPECT_EQ(0, tracer.DoesPointLieOnCurve(off, 0));
    EXPECT_EQ(1, tracer.DoesPointLieOnCurve(off, 1));
    EXPECT_NEAR(0.5, off.y, 1e-9);
}

// The singular-point function: the Gaussian curvature of the torus changes
// sign on its bottom circle (v = 1/4, z = -1); along a meridian segment
// across it the root lies there.
TEST_F(SilhouetteTest, SingularPointFunctionFindsTheParabolicCircle)
{
    std::unique_ptr<GkBSplineSurface> torus(ssi_fixtures::Torus(ctx, 3.0, 1.0, GkVector3d(0, 0, 0)));
    GkVector3d bottom;
    ASSERT_EQ(1000, torus->EvaluatePoint(GkVector2d(0.1, 0.25), bottom));
    ASSERT_NEAR(-1.0, bottom.z, 1e-12);
    GkVector2d const from(0.1, 0.2), to(0.1, 0.32);
    GkVector3d const view(0, 0, 1);
    GkFindSilSingEFO f(*torus, from, to, 1, 0, view);
    GkLocalSolve1d solver(f, GkExtent1d(0.0, 1.0), 0);
    solver.SetDesiredAccuracy(1e-8);
    int found = 0;
    double s = 0.0;
    ASSERT_EQ(1000, solver.SolveIt(0.5, 1e-8, found, s));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(0.25, from.y + s * (to.y - from.y), 1e-6);
    double value = 0, slope = 0;
    int done = -1;
    ASSERT_EQ(1000, f.Evaluate(0.0, value, slope, done));
    EXPECT_EQ(0, done);
    EXPECT_LT(value, 0.0); // the inner half of the torus is saddle-shaped
    EXPECT_GT(slope, 0.0);
}

TEST_F(SilhouetteTest, BadInputFailsCleanly)
{
    std::unique_ptr<GkBSplineSurface> s(ssi_fixtures::Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    ReportCapture reports;
    {
        GkSurfaceSilhouette zero(s.get(), s->GetNaturalUVDomain(), 0, GkVector3d(0, 0, 0));
        EXPECT_EQ(1, reports.Count(1005));
        EXPECT_NE(std::string::npos, reports.Text().find("GK_ASSERT"));
    }
    GkSurfaceSilhouette none(nullptr, s->GetNaturalUVDomain(), 0, GkVector3d(0, 0, 1));
    GkTA<GkCurve*> xyz(ctx);
    EXPECT_EQ(1006, none.DoTrace(ctx, nullptr, nullptr, &xyz, nullptr, nullptr));
    EXPECT_EQ(0u, xyz.GetSize());
    // The eye at a surface point: the view vanishes there.
    GkSurfaceSilhouette eye(s.get(), s->GetNaturalUVDomain(), 1, GkVector3d(0, 0, 2));
    GkTracePnt p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    GkVector3d top;
    s->EvaluatePoint(GkVector2d(0.3, 1.0), top);
    EXPECT_EQ(1001, eye.ComputePointValues(GkVector2d(0.3, 1.0), p, nullptr, nullptr));
}

} // namespace
