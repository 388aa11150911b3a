// The surface tracer: a contour tracer (curves where a surface reaches a
// given height) exercises the hooks on surfaces whose contours are circles.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkHermiteCurve.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceDropCurve.h"
#include "GkSurfaceSilhouette.h"
#include "GkSurfaceTracer.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"
#include "../ssi/SsiFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

using namespace ssi_fixtures;

namespace {

// Curves on the surface where z equals a height. The UV tangent runs along
// the level line; the 3D tangent has unit length.
class ContourTracer : public GkSurfaceTracer {
public:
    ContourTracer(const GkSurface* s, const GkExtent2d& d, double height) : GkSurfaceTracer(s, d), m_dHeight(height) {}

    // Callers pass room for four vectors. As Newton and ComputePointValues use them, d[0] is the
    // point, d[1] the partial in v and d[2] the partial in u; swapping the last two would turn
    // every step and tangent.
    long Partials(const GkVector2d& uv, GkVector3d* d) const { return m_pSurface->Evaluate(uv, 1, 1, 0, 0, 0, d); }

    // Each step goes along the height gradient g by f / |g|^2, the shortest UV move that cancels
    // the height error to first order. On the paraboloid at height 0.25, from (0.6, 0): f = 0.11,
    // g = (1.2, 0), so u drops by 0.0917 to 0.5083, and the next step gives about 0.50007.
    long Newton(GkVector2d& uv, int& found) const
    {
        // Cleared first, so running out of iterations or meeting a flat spot returns 1000 with
        // found = 0. Other statuses come from a failed evaluation.
        found = 0;
        for (int it = 0; it < 40; ++it) {
            GkVector3d d[4];
            long const status = Partials(uv, d);
            if (status != 1000)
                return status;
            double const f = d[0].z - m_dHeight;
            GkVector2d const g(d[2].z, d[1].z);
            double const gg = g.x * g.x + g.y * g.y;
            // Tested before the gradient, so a point already at the height counts as found even
            // where the surface is level.
            if (std::fabs(f) < 1e-13) {
                found = 1;
                return 1000;
            }
            // A level spot gives no direction to move in, and the division by gg below would blow
            // up. The centre of the paraboloid is such a spot.
            if (gg < 1e-24)
                return 1000;
            // Clamping keeps the next evaluation inside the traced box even when a small gradient
            // makes the step very long.
            uv = m_sDomain.ClampPoint2d(uv - g * (f / gg));
        }
        return 1000;
    }

    // Fills position and tangent of one curve point. On the paraboloid at (0.3, 0.4) the height
    // partials are 0.6 and 0.8, so t = (-0.8, 0.6), and lifting it gives T = (-0.8, 0.6, 0), level
    // and of unit length.
    long ComputePointValues(const GkVector2d& uv, GkTracePnt& point, GkTracePnt* previous, double*) override
    {
        ++m_lValues;
        GkVector3d d[4];
        long const status = Partials(uv, d);
        if (status != 1000)
            return status;
        point.m_vUV[0] = uv;
        point.m_vXYZ[0] = d[0];
        GkVector2d t(-d[1].z, d[2].z); // perpendicular to the height gradient (z_u, z_v)
        // The chain rule lifts the UV direction to space. Its z part is z_u * (-z_v) + z_v * z_u =
        // 0, so T stays in the plane of the contour.
        GkVector3d T = d[2] * t.x + d[1] * t.y;
        double const L = T.Length();
        // No direction exists where the height gradient vanishes, so the point is marked isolated
        // and returned before the tangent slots are written.
        if (L < 1e-14) {
            point.m_lPointType = GK_TRACE_ISOLATED;
            return 1000;
        }
        // Both tangents are divided by the 3D length, so t is the UV change per unit of arc
        // length. This lets the UV and 3D curves share one parameter.
        t = t * (1.0 / L);
        T = T * (1.0 / L);
        // The perpendicular's sign depends only on the local gradient. Matching it to the previous
        // point keeps a walk against that direction from turning back, and both tangents must flip
        // together to stay consistent.
        if (previous && T.Dot(previous->m_vXYZ[1]) < 0.0) {
            t = -t;
            T = -T;
        }
        point.m_vUV[1] = t;
        point.m_vXYZ[1] = T;
        return 1000;
    }
    // The result depends on the guess alone; the two neighbouring points are ignored. When found
    // is 0, uv holds the last iterate and not a solution.
    long LocalPointSolve(const GkTracePnt&, const GkVector2d& guess, GkTracePnt&, int& found,
                         GkVector2d& uv) const override
    {
        uv = guess;
        return Newton(uv, found);
    }
    // Samples the height error along the boundary curve at 200 equal steps and bisects each step
    // where it changes sign. Roots are returned in the curve's own parameter, one solution each.
    long FindSolutionsOnBoundaryCurve(const GkBSplineCurve& c, const GkExtent1d& I, unsigned long, GkSurfParamType,
                                      GkSolutionArray& out) const override
    {
        int const n = 200;
        auto f = [&](double t, double& v) {
            GkVector3d p;
            long const s = c.EvaluatePoint(t, p);
            v = p.z - m_dHeight;
            return s;
        };
        double a = I.GetMin(), fa = 0.0;
        if (f(a, fa) != 1000)
            return 1001;
        for (int i = 1; i <= n; ++i) {
            double b = I.GetMin() + (I.GetMax() - I.GetMin()) * i / n, fb = 0.0;
            if (f(b, fb) != 1000)
                return 1001;
            // Zero counts as non-negative, so a curve coming down from above onto an exact zero at
            // b shows no sign change; the second test catches it.
            if ((fa < 0) != (fb < 0) || fb == 0.0) {
                double lo = a, hi = b, flo = fa;
                // The sign of f at lo stays equal to flo while hi closes in. Sixty halvings shrink
                // a step of 0.01 to about 1e-20, so the bracket ends at the resolution of a
                // double.
                for (int k = 0; k < 60; ++k) {
                    double const m = (lo + hi) / 2;
                    double fmv = 0.0;
                    if (f(m, fmv) != 1000)
                        return 1001;
                    if ((fmv < 0) == (flo < 0)) {
                        lo = m;
                        flo = fmv;
                    } else {
                        hi = m;
                    }
                }
                GkSolution s;
                s.m_lType = GK_ST_SINGLE_VALUE;
                s.m_lNumParameters = 1;
                s.m_sStart[0] = (lo + hi) / 2;
                out.Add(s);
            }
            // The right end becomes the next left end, so each sample is evaluated once and no gap
            // opens between steps.
            a = b;
            fa = fb;
        }
        return 1000;
    }
    // With refine at 0 this is a pure test within 1e-9 of the height. Otherwise a point off the
    // curve is pulled onto it and uv is overwritten.
    int DoesPointLieOnCurve(GkVector2d& uv, int refine) const override
    {
        GkVector3d p;
        if (m_pSurface->EvaluatePoint(uv, p) != 1000)
            return 0;
        if (std::fabs(p.z - m_dHeight) < 1e-9)
            return 1;
        if (!refine)
            return 0;
        int found = 0;
        // Newton works on a copy, so uv is unchanged when no solution is found. Its status can be
        // ignored because found stays 0 if an evaluation fails.
        GkVector2d q = uv;
        Newton(q, found);
        if (found)
            uv = q;
        return found;
    }

    double m_dHeight;
    mutable long m_lValues = 0;
};

// z = u^2 + v^2 over [-1, 1]^2, exactly as a biquadratic Bezier patch.
GkBSplineSurface* Paraboloid(GkContext const& ctx)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    // Bezier coefficients of t^2 over [-1, 1]: with s = (t + 1) / 2 the sum (1-s)^2 - 2s(1-s) +
    // s^2 equals (1 - 2s)^2 = t^2. Adding one such row per direction gives the height, while the
    // evenly spaced x and y make x = u and y = v.
    double const a[3] = {1, -1, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            points.Add(GkVector3d(i - 1.0, j - 1.0, a[i] + a[j]));
    GkBSplineSurface* s = nullptr;
    // Multiplicity 3 at both end knots with degree 2 leaves one span, which is the Bezier patch.
    GkTA<unsigned long> m = Counts({3, 3});
    GkTA<double> k = Doubles({-1, 1});
    GkBSplineSurface::CreateCanonical(ctx, 2, 2, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    // The caller owns the surface.
    return s;
}

// Largest distance of a traced curve (sampled) from the circle of the given
// radius about the z axis at height h; and of the lifted UV curve from it.
void ExpectOnCircle(const GkSurface& s, const GkCurve& c, const GkCurve& uv, double r, double h, double tol)
{
    GkExtent1d const I = c.GetNaturalInterval();
    for (int i = 0; i <= 50; ++i) {
        double const t = I.GetMin() + (I.GetMax() - I.GetMin()) * i / 50.0;
        GkVector3d p, q, lifted;
        ASSERT_EQ(1000, c.EvaluatePoint(t, p));
        EXPECT_NEAR(h, p.z, tol);
        EXPECT_NEAR(r, std::hypot(p.x, p.y), tol);
        // The UV curve is evaluated at the same t as the 3D curve, so the check also fails if the
        // two run over the same circle at different speeds.
        ASSERT_EQ(1000, uv.EvaluatePoint(t, q));
        ASSERT_EQ(1000, s.EvaluatePoint(GkVector2d(q.x, q.y), lifted));
        EXPECT_LT((lifted - p).Length(), tol);
    }
}

struct TracerTest : ::testing::Test {
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(TracerTest, RecordIsTriviallyCopyableAndSlotsArePinned)
{
    // The tests clear these records with memset, which is only defined for trivially copyable
    // types.
    EXPECT_TRUE(std::is_trivially_copyable<GkTracePnt>::value);
    EXPECT_EQ(4u, sizeof(GkTracePnt::m_lPointType));
    // The numbers fix the order of the virtual functions; inserting or moving one among them
    // shifts those that follow.
    EXPECT_SLOT(2, &GkSurfaceTracer::SolveBranch);
    EXPECT_SLOT(3, &GkSurfaceTracer::BranchMayContainAnswers);
    EXPECT_SLOT(9, &GkSurfaceTracer::DoTrace);
    EXPECT_SLOT(10, &GkSurfaceTracer::IsPointOnCurve);
    EXPECT_SLOT(11, &GkSurfaceTracer::FindBoundaryStartPoints);
    EXPECT_SLOT(12, &GkSurfaceTracer::ComputeSpanDeviation);
    EXPECT_SLOT(13, &GkSurfaceTracer::LocalPointSolve);
    EXPECT_SLOT(14, &GkSurfaceTracer::TraceCurve);
    EXPECT_SLOT(15, &GkSurfaceTracer::FindInteriorCurves);
    EXPECT_SLOT(16, &GkSurfaceTracer::ComputeStepSize);
    EXPECT_SLOT(17, &GkSurfaceTracer::ComputePointValues);
    EXPECT_SLOT(18, &GkSurfaceTracer::ComputeNextPoint);
    EXPECT_SLOT(19, &GkSurfaceTracer::TestIsoCurve);
    EXPECT_SLOT(20, &GkSurfaceTracer::ReverseCurveDirection);
    EXPECT_SLOT(21, &GkSurfaceTracer::FindSolutionsOnBoundaryCurve);
    EXPECT_SLOT(22, &GkSurfaceTracer::DoesPointLieOnCurve);
    EXPECT_SLOT(23, &GkSurfaceTracer::TestPoint);
    EXPECT_SLOT(-1, &GkSurfaceTracer::FlushCurve);
    EXPECT_TRUE((std::is_base_of<GkSurfaceTracer, GkSurfaceSilhouette>::value));
    EXPECT_TRUE((std::is_base_of<GkSurfaceTracer, GkSurfaceDropCurve>::value));
}

TEST_F(TracerTest, BaseHooksFailAndTheDriverFailsInTheStartSearch)
{
    std::unique_ptr<GkBSplineSurface> s(Paraboloid(ctx));
    ASSERT_TRUE(s);
    GkSurfaceTracer base(s.get(), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)));
    ReportCapture reports;
    GkTracePnt p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    GkVector2d uv(0, 0);
    int found = 7;
    EXPECT_EQ(1001, base.LocalPointSolve(p, uv, p, found, uv));
    EXPECT_EQ(1001, base.ComputePointValues(uv, p, nullptr, nullptr));
    // This hook answers yes or no, so 0 here means "not on the curve" and is not a status.
    EXPECT_EQ(0, base.DoesPointLieOnCurve(uv, 1));
    GkTA<GkCurve*> curves(ctx);
    EXPECT_EQ(1001, base.DoTrace(ctx, nullptr, nullptr, &curves, nullptr, nullptr));
    EXPECT_EQ(0u, curves.GetSize());
    // Four base calls were made above. The count is a lower bound because the driver may report
    // its failure at more than one level.
    EXPECT_GE(reports.Count(1001), 4);
}

TEST_F(TracerTest, DefaultToleranceAndStepSize)
{
    std::unique_ptr<GkBSplineSurface> s(Paraboloid(ctx));
    // The distance from the centre to a corner is sqrt(1 + 1 + 4) = sqrt(6). The expected
    // tolerance is a thousandth of the way from corner to centre to corner, about 0.0049, and not
    // of the straight diagonal, which would miss the bulge.
    GkSurfaceTracer t(s.get(), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)));
    // Corners (-1,-1,2) and (1,1,2), centre at the origin.
    EXPECT_NEAR(2.0 * std::sqrt(6.0) / 1000.0, t.m_dTolerance, 1e-15);
    EXPECT_DOUBLE_EQ(0.3490658503988659, t.m_dAngleTolerance);
    GkSurfaceTracer wide(s.get(), GkExtent2d(GkVector2d(-1, -0.5), GkVector2d(1, 0)));
    GkTracePnt p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    // With no proposal the step is a hundredth of the shorter box side: 0.5 / 100 = 0.005 for the
    // 2 by 0.5 box and 2 / 100 = 0.02 for the square one. A non-zero proposal is passed through
    // with its sign.
    struct Case { const GkSurfaceTracer* t; double proposed, expected; } const cases[] = {
        {&wide, 0.0, 0.005}, {&t, 0.0, 0.02}, {&t, 0.3, 0.3}, {&wide, -0.25, -0.25}};
    for (auto const& c : cases) {
        double step = -1;
        EXPECT_EQ(1000, const_cast<GkSurfaceTracer*>(c.t)->ComputeStepSize(p, c.proposed, step));
        EXPECT_DOUBLE_EQ(c.expected, step);
    }
}

TEST_F(TracerTest, ReversalKeepsArcLengthDifferencesAndNegatesTangents)
{
    std::unique_ptr<GkBSplineSurface> s(Paraboloid(ctx));
    GkSurfaceTracer t(s.get(), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)));
    ReportCapture reports;
    // Reversing an empty curve is an error, not a silent success.
    EXPECT_EQ(1006, t.ReverseCurveDirection());
    GkTracePnt* p[3];
    // Uneven spacing makes the reversal visible: each new value is 3 minus the old one, giving 0,
    // 2, 3. Evenly spaced points would read the same either way.
    double const arc[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        p[i] = t.NewPoint();
        p[i]->m_dArcLength = arc[i];
        p[i]->m_vXYZ[1] = GkVector3d(1, i, 0);
        p[i]->m_vUV[1] = GkVector2d(i, 1);
        t.AddPointToCurve(*p[i]);
    }
    ASSERT_EQ(1000, t.ReverseCurveDirection());
    GkTA<GkTracePnt*> order(ctx);
    t.m_sCurvePoints.GetAllNodes(order);
    ASSERT_EQ(3u, order.GetSize());
    // The same records come back in the opposite order, so pointers to them remain usable after
    // the reversal.
    EXPECT_EQ(p[2], order[0]);
    EXPECT_EQ(p[0], order[2]);
    EXPECT_DOUBLE_EQ(0.0, order[0]->m_dArcLength);
    EXPECT_DOUBLE_EQ(2.0, order[1]->m_dArcLength);
    EXPECT_DOUBLE_EQ(3.0, order[2]->m_dArcLength);
    EXPECT_DOUBLE_EQ(-2.0, order[0]->m_vXYZ[1].y);
    EXPECT_DOUBLE_EQ(-1.0, order[2]->m_vUV[1].y);
    t.m_sCurvePoints.Init();
}

TEST_F(TracerTest, FlushMakesHermiteSplinesIsolatedPointsAndDropsShortCurves)
{
    std::unique_ptr<GkBSplineSurface> s(Paraboloid(ctx));
    GkSurfaceTracer t(s.get(), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)));
    GkTA<GkCurve*> c3(ctx), c2(ctx);
    GkTA<double> dev(ctx);
    // Declared after the arrays, the guards are destroyed first and can still reach the curves
    // they have to delete.
    GkObjsDelete<GkCurve*> g3(&c3), g2(&c2);

    // An isolated point: two degree-1 curves through two copies of the point.
    GkTracePnt* iso = t.NewPoint();
    iso->m_lPointType = GK_TRACE_ISOLATED;
    iso->m_vXYZ[0] = GkVector3d(1, 2, 3);
    iso->m_vUV[0] = GkVector2d(0.5, 0.25);
    t.AddPointToCurve(*iso);
    ASSERT_EQ(1000, t.FlushCurve(c3, c2, dev));
    ASSERT_EQ(1u, c3.GetSize());
    ASSERT_EQ(1u, c2.GetSize());
    GkVector3d q;
    ASSERT_EQ(1000, c3[0]->EvaluatePoint(1.0, q));
    EXPECT_EQ(GkVector3d(1, 2, 3), q);
    EXPECT_EQ(0.0, dev[0]);
    // A flush must empty the point list, or the next curve would begin with these points. The
    // cases below rely on it.
    EXPECT_EQ(nullptr, t.m_sCurvePoints.GetFirstNode());

    // Two points closer than the tolerance: nothing.
    for (int i = 0; i < 2; ++i) {
        GkTracePnt* p = t.NewPoint();
        // The points lie 1e-4 apart, well below the default tolerance of about 0.0049. Their arc
        // lengths differ by 1, so it is the positions that make the curve too short.
        p->m_vXYZ[0] = GkVector3d(0, 0, i * 1e-4);
        p->m_dArcLength = i;
        t.AddPointToCurve(*p);
    }
    ASSERT_EQ(1000, t.FlushCurve(c3, c2, dev));
    EXPECT_EQ(1u, c3.GetSize());
    EXPECT_EQ(nullptr, t.m_sCurvePoints.GetFirstNode());

    // Three points on the line x = s: knots 0, 1, 3 and 7 control points,
    // interpolating every point; the accuracy is the largest deviation.
    for (int i = 0; i < 3; ++i) {
        GkTracePnt* p = t.NewPoint();
        // Spans of length 1 and 2 check that tangents are scaled by the span length; with equal
        // unit spans a missing factor would go unnoticed.
        p->m_dArcLength = i == 2 ? 3.0 : i;
        p->m_vXYZ[0] = GkVector3d(p->m_dArcLength, 0, 0);
        p->m_vXYZ[1] = GkVector3d(1, 0, 0);
        p->m_vUV[0] = GkVector2d(p->m_dArcLength / 4, 0);
        // The UV position is a quarter of the arc length, so its derivative by arc length is 0.25.
        // Tangents must be given in that measure to fit the knots.
        p->m_vUV[1] = GkVector2d(0.25, 0);
        p->m_dDeviation = i * 1e-7;
        t.AddPointToCurve(*p);
    }
    ASSERT_EQ(1000, t.FlushCurve(c3, c2, dev));
    ASSERT_EQ(2u, c3.GetSize());
    // Index 1, because the dropped curve added no entry to the deviations either.
    EXPECT_DOUBLE_EQ(2e-7, dev[1]);
    GkBSplineCurve const* b = static_cast<GkBSplineCurve const*>(c3[1]);
    GkExtent1d const I = b->GetNaturalInterval();
    EXPECT_DOUBLE_EQ(0.0, I.GetMin());
    EXPECT_DOUBLE_EQ(3.0, I.GetMax());
    // The parameters 0.5 and 2.0 lie between the traced points, where only correct tangents keep
    // the cubic pieces on the straight line.
    for (double u : {0.0, 0.5, 1.0, 2.0, 3.0}) {
        ASSERT_EQ(1000, c3[1]->EvaluatePoint(u, q));
        EXPECT_NEAR(u, q.x, 1e-12);
        ASSERT_EQ(1000, c2[1]->EvaluatePoint(u, q));
        EXPECT_NEAR(u / 4, q.x, 1e-12);
    }
}

TEST_F(TracerTest, StartListKeepsEndPointsOfOtherDirectionsAndIsLastInFirstOut)
{
    std::unique_ptr<GkBSplineSurface> s(Paraboloid(ctx));
    GkSurfaceTracer t(s.get(), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)));
    // Sets only UV position, type and tangent, so these are what the start list has to tell the
    // points apart.
    auto make = [&](double u, int type, GkVector3d tangent) {
        GkTracePnt* p = t.NewPoint();
        p->m_vUV[0] = GkVector2d(u, 0);
        p->m_lPointType = type;
        p->m_vXYZ[1] = tangent;
        return p;
    };
    GkTracePnt* a = make(0.1, 0, GkVector3d(1, 0, 0));
    t.AddStartPoint(*a);
    t.AddStartPoint(*make(0.1 + 1e-7, 0, GkVector3d(1, 0, 0)));  // duplicate of a
    GkTracePnt* e1 = make(0.1, 1, GkVector3d(1, 0, 0));         // end point over an ordinary: kept
    t.AddStartPoint(*e1);
    // Twice the length but the same direction: tangents are compared by direction, not by value.
    t.AddStartPoint(*make(0.1, 1, GkVector3d(2, 0, 0)));         // same direction as e1: duplicate
    GkTracePnt* e2 = make(0.1, 1, GkVector3d(-1, 0, 0));        // opposite: kept
    t.AddStartPoint(*e2);
    GkTA<GkTracePnt*> list(ctx);
    t.m_sStartPoints.GetAllNodes(list);
    // Five points were offered and two were dropped as duplicates.
    ASSERT_EQ(3u, list.GetSize());
    EXPECT_EQ(e2, t.m_sStartPoints.GetLastNode());
    EXPECT_EQ(a, list[0]);
    EXPECT_EQ(e1, list[1]);
    t.m_sStartPoints.Init();
}

TEST_F(TracerTest, ParaboloidContourInsideTheBoxIsOneClosedInteriorLoop)
{
    std::unique_ptr<GkBSplineSurface> s(Paraboloid(ctx));
    // On the sides of the box the height is at least 1, so a contour at 0.25 never meets them. The
    // loop has to come from the interior search.
    ContourTracer t(s.get(), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)), 0.25);
    GkTA<GkCurve*> c3(ctx), c2(ctx);
    GkTA<double> dev(ctx);
    GkObjsDelete<GkCurve*> g3(&c3), g2(&c2);
    double const tol = 1e-6;
    ASSERT_EQ(1000, t.DoTrace(ctx, &tol, nullptr, &c3, &c2, &dev));
    ASSERT_EQ(1u, c3.GetSize());
    ASSERT_EQ(1u, c2.GetSize());
    ASSERT_EQ(1u, dev.GetSize());
    EXPECT_LE(dev[0], tol);
    // Twice the tracing tolerance, since the samples also fall between the points that the tracer
    // computed.
    ExpectOnCircle(*s, *c3[0], *c2[0], 0.5, 0.25, 2e-6);
    GkExtent1d const I = c3[0]->GetNaturalInterval();
    GkVector3d a, b;
    c3[0]->EvaluatePoint(I.GetMin(), a);
    c3[0]->EvaluatePoint(I.GetMax(), b);
    EXPECT_LT((a - b).Length(), 1e-9); // closes on its seed
    EXPECT_NEAR(M_PI, I.GetMax() - I.GetMin(), 0.05); // about the arc length of the circle
}

TEST_F(TracerTest, ParaboloidContourCrossingTheSidesGivesFourArcs)
{
    std::unique_ptr<GkBSplineSurface> s(Paraboloid(ctx));
    // The circle has radius sqrt(1.5) = 1.2247, more than the 1 to a side and less than the 1.4142
    // to a corner. It cuts each side twice, at 0.7071 either way from the middle, so eight
    // crossings bound four arcs, and an arc must not be traced again from its far end.
    ContourTracer t(s.get(), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)), 1.5);
    GkTA<GkCurve*> c2(ctx);
    GkTA<double> dev(ctx);
    GkObjsDelete<GkCurve*> g2(&c2);
    double const tol = 1e-6;
    // No 3D array: only the UV curves come back.
    ASSERT_EQ(1000, t.DoTrace(ctx, &tol, nullptr, nullptr, &c2, &dev));
    ASSERT_EQ(4u, c2.GetSize());
    EXPECT_EQ(4u, dev.GetSize());
    for (unsigned long i = 0; i < c2.GetSize(); ++i) {
        GkExtent1d const I = c2[i]->GetNaturalInterval();
        for (int k = 0; k <= 20; ++k) {
            GkVector3d q;
            ASSERT_EQ(1000, c2[i]->EvaluatePoint(I.GetMin() + (I.GetMax() - I.GetMin()) * k / 20, q));
            EXPECT_NEAR(std::sqrt(1.5), std::hypot(q.x, q.y), 2e-6);
        }
    }
}

TEST_F(TracerTest, SphereCutByAPlaneIsOneCircleAcrossTheSeam)
{
    std::unique_ptr<GkBSplineSurface> s(Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    ASSERT_TRUE(s);
    // The plane z = 1 cuts the sphere of radius 2 in a circle of radius sqrt(4 - 1) = sqrt(3). The
    // circle crosses the seam of the parameter domain, yet it must come back as one curve.
    ContourTracer t(s.get(), s->GetNaturalUVDomain(), 1.0);
    GkTA<GkCurve*> c3(ctx), c2(ctx);
    GkTA<double> dev(ctx);
    GkObjsDelete<GkCurve*> g3(&c3), g2(&c2);
    double const tol = 1e-6;
    ASSERT_EQ(1000, t.DoTrace(ctx, &tol, nullptr, &c3, &c2, &dev));
    ASSERT_EQ(1u, c3.GetSize());
    ExpectOnCircle(*s, *c3[0], *c2[0], std::sqrt(3.0), 1.0, 2e-6);
    GkExtent1d const I = c3[0]->GetNaturalInterval();
    // The parameter is close to arc length but sums finite steps, hence the loose bound on a
    // length of about 10.88.
    EXPECT_NEAR(2 * M_PI * std::sqrt(3.0), I.GetMax() - I.GetMin(), 0.1);
}

// A failed trace must not hand its points to the next start point.
class FailingFirstTrace : public ContourTracer {
public:
    using ContourTracer::ContourTracer;
    // Supplies two start points, (0, -0.5) and (0, 0.5), which both lie on the contour at height
    // 0.25, so the driver calls TraceCurve more than once.
    long FindBoundaryStartPoints(GkTA<GkCurve*>&, GkTA<GkCurve*>&, GkTA<double>&) override
    {
        for (int i = 0; i < 2; ++i) {
            GkTracePnt* p = NewPoint();
            p->m_vUV[0] = GkVector2d(0.0, i ? 0.5 : -0.5);
            AddStartPoint(*p);
        }
        return 1000;
    }
    // Finds nothing, so the two start points above are the only source of traces.
    long FindInteriorCurves(GkTA<GkCurve*>&, GkTA<GkCurve*>&, GkTA<double>&) override { return 1000; }
    long TraceCurve(GkTracePnt& start, GkTA<GkCurve*>& curves) override
    {
        // Records whether the point list was empty on entry, before this call adds anything to it.
        entries.push_back(m_sCurvePoints.GetFirstNode() == nullptr);
        if (entries.size() == 1) {
            // Leaves one point behind and then fails, which is the state that the driver has to
            // clear up.
            AddPointToCurve(start);
            return 1001;
        }
        return GkSurfaceTracer::TraceCurve(start, curves);
    }
    std::vector<bool> entries;
};

TEST_F(TracerTest, FailedTraceLeavesNoPointsForTheNextStart)
{
    std::unique_ptr<GkBSplineSurface> s(Paraboloid(ctx));
    FailingFirstTrace t(s.get(), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)), 0.25);
    t.m_pLoopSeed = nullptr;
    GkTA<GkCurve*> c3(ctx);
    GkObjsDelete<GkCurve*> g3(&c3);
    double const tol = 1e-6;
    // One failed start does not fail the whole trace; the driver goes on to the next point.
    ASSERT_EQ(1000, t.DoTrace(ctx, &tol, nullptr, &c3, nullptr, nullptr));
    ASSERT_EQ(2u, t.entries.size());
    EXPECT_TRUE(t.entries[1]);
}

// A curve whose point queries fail.
class FailingDropCurve : public GkHermiteCurve {
public:
    FailingDropCurve()
        : GkHermiteCurve(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), 3)
    {
    }
    // Fails without writing any output, so a caller that ignores the status would read values that
    // were never set.
    long DropPoint(const GkExtent1d&, const GkVector3d&, const GkVector3d*, double, const double*, int&, double&,
                   double&) const override
    {
        return 1001;
    }
};

TEST_F(TracerTest, FailedPointQueryIsNoHit)
{
    std::unique_ptr<GkBSplineSurface> s(Paraboloid(ctx));
    GkSurfaceTracer t(s.get(), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)));
    FailingDropCurve bad;
    GkHermiteCurve good(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), 3);
    // Holds pointers to curves on the stack, so unlike the other tests it has no deleting guard.
    GkTA<GkCurve*> curves(ctx);
    curves.Add(&bad);
    ReportCapture reports;
    // The point does lie on the segment from (0, 0, 0) to (1, 0, 0), so the answer 0 comes from
    // the failed query and not from the geometry.
    EXPECT_EQ(0, t.IsPointOnCurve(GkVector3d(0.5, 0, 0), curves));
    EXPECT_EQ(1, reports.Count(1001));
    // The same segment with a working query, so the changed answer is due to the status alone.
    curves[0] = &good;
    EXPECT_EQ(1, t.IsPointOnCurve(GkVector3d(0.5, 0, 0), curves));
    EXPECT_EQ(0, t.IsPointOnCurve(GkVector3d(0.5, 1, 0), curves));
}

} // namespace
