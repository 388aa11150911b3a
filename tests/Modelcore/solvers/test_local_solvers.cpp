// Local solves from start guesses on planar patches, cylinders and spheres,
// the corrector steps of surface/surface intersection, and the support
// functions of the global solvers with the faults they used to have.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkLocalSolveNd.h"
#include "GkMatrix.h"
#include "GkSolutionArray.h"
#include "GkSolveBudget.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "SolverSurfaces.h"
#include "support/GkTestSupport.h"

// The solver internals exercised directly below.
#include "../../../Modelcore/src/GkSurfaceGeomInternal.h"
#include "../../../Modelcore/src/GkSurfaceSolveInternal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

using namespace solver_surfaces;

namespace {

class LocalSolverTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    static GkExtent2d Unit() { return GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)); }
    // z = 0 over [0, 1]^2: S(u, v) = (u, v, 0).
    GkBSplineSurface* Ground() { return PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)); }
    // x = c: S(u, v) = (c, u, v - 0.5).
    GkBSplineSurface* WallX(double c)
    {
        return PlanePatch(ctx, GkVector3d(c, 0, -0.5), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
    }
    // y = c: S(u, v) = (u, c, v - 0.5).
    GkBSplineSurface* WallY(double c)
    {
        return PlanePatch(ctx, GkVector3d(0, c, -0.5), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1));
    }
    GkVector3d At(const GkSurface& s, double u, double v)
    {
        GkVector3d p;
        EXPECT_EQ(1000, s.EvaluatePoint(GkVector2d(u, v), p));
        return p;
    }
    // The part of the unit sphere's domain the corner cases are held in, a
    // quarter circle from (1, 0, 0) to end leaving it at a corner, and where
    // a solve starts.
    static GkExtent2d CornerBox() { return GkExtent2d(GkVector2d(0, 0.5), GkVector2d(0.25, 1)); }
    GkBSplineCurve* QuarterCircle(const GkVector3d& end)
    {
        GkVector3d const a(1, 0, 0);
        return BezierCurve(ctx, {a, a + end, end}, {1, std::sqrt(0.5), 1});
    }
    struct CornerCase {
        GkVector3d end;
        GkVector2d uv0;
        double t0;
    };
    // The box, flags and start of a curve/surface solve run on its plain
    // equations: the curve's interval and the surface's box, nothing fixed.
    static void PlainSolve(const GkExtent1d& I, const GkExtent2d& box, double t0, const GkVector2d& uv0,
                           GkExtentNd& range, GkTA<int>& flags, GkTA<double>& start)
    {
        range[0] = I;
        range[1] = GkExtent1d(box.GetMin().x, box.GetMax().x);
        range[2] = GkExtent1d(box.GetMin().y, box.GetMax().y);
        flags.SetSize(3);
        for (int k = 0; k < 3; ++k)
            flags[k] = 0;
        start.Add(t0);
        start.Add(uv0.x);
        start.Add(uv0.y);
    }
};

// ---- point/surface ---------------------------------------------------------------------

TEST_F(LocalSolverTest, PointSolveFindsTheFootByEitherMethod)
{
    std::unique_ptr<GkBSplineSurface> cyl(Cylinder(ctx, 2.0, 3.0));
    double const c = std::sqrt(0.5);
    GkVector3d const q(5 * c, 5 * c, 1.5);
    for (GkSolverOperationType op : {3ul, 4ul, 5ul}) {
        int found = 0;
        GkSolution s;
        ASSERT_EQ(1000, cyl->LocalPointSolve(Unit(), op, q, GkVector2d(0.1, 0.4), found, s)) << op;
        ASSERT_EQ(1, found) << op;
        EXPECT_EQ(GK_ST_SINGLE_VALUE, s.m_lType);
        EXPECT_NEAR(3.0, s.m_sStart.m_dValue, 1e-8) << op;
        EXPECT_NEAR(0.125, s.m_sStart.m_dParameters[0], 1e-8) << op;
        EXPECT_NEAR(0.5, s.m_sStart.m_dParameters[1], 1e-8) << op;
    }
    // On the surface, the tangent-plane iteration settles at once.
    int found = 0;
    GkSolution s;
    GkVector3d const on = At(*cyl, 0.3, 0.7);
    ASSERT_EQ(1000, cyl->LocalPointSolve(Unit(), 0, on, GkVector2d(0.3, 0.7), found, s));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(0.0, s.m_sStart.m_dValue, 1e-12);
}

// A caller that has just evaluated the start hands it to the tangent-plane
// solve and takes back the point at the answer: both must be the very bits
// the solve would evaluate itself, and an offer for another start, another
// surface or an earlier solve must change nothing.
TEST_F(LocalSolverTest, TangentPlaneSolveFromAnOfferedStartAnswersAsFromItsOwn)
{
    std::unique_ptr<GkBSplineSurface> cyl(Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineSurface> other(Cylinder(ctx, 2.0, 3.0));
    double const c = std::sqrt(0.5);
    struct Case {
        GkVector3d point;
        GkVector2d start;
        GkExtent2d box;
    };
    Case const cases[] = {
        // Not found by the tangent planes from so far off.
        {GkVector3d(5 * c, 5 * c, 1.5), GkVector2d(0.1, 0.4), Unit()},
        {GkVector3d(0.5, 0.2, 2.9), GkVector2d(0.6, 0.3), Unit()},
        // The foot lies beyond the box: the iterates are held at its side.
        {GkVector3d(5 * c, 5 * c, 1.5), GkVector2d(0.3, 0.3), GkExtent2d(GkVector2d(0.2, 0.1), GkVector2d(0.6, 0.35))},
    };
    auto same = [](const GkSolution& a, const GkSolution& b) {
        return std::memcmp(&a.m_sStart.m_dValue, &b.m_sStart.m_dValue, sizeof(double)) == 0 &&
               std::memcmp(a.m_sStart.m_dParameters, b.m_sStart.m_dParameters, 2 * sizeof(double)) == 0;
    };
    GkVector3d const bogus(1e6, -1e6, 1e6);
    for (const Case& k : cases) {
        int found0 = 0;
        GkSolution s0;
        unsigned long const before0 = gksurf_GetSurfEvalCount();
        ASSERT_EQ(1000, cyl->LocalPointSolve(k.box, 0, k.point, k.start, found0, s0));
        unsigned long const evaluations0 = gksurf_GetSurfEvalCount() - before0;
        GkVector2d const answer(s0.m_sStart.m_dParameters[0], s0.m_sStart.m_dParameters[1]);
        GkVector3d const atAnswer = found0 ? At(*cyl, answer.x, answer.y) : GkVector3d(0, 0, 0);
        // Offered the start the caller evaluated, and one that must be passed over.
        for (int offer = 0; offer < 4; ++offer) {
            GkLocalSolvePoint scope;
            if (offer == 0)
                scope.Start(cyl.get(), k.start, At(*cyl, k.start.x, k.start.y));
            else if (offer == 1)
                scope.Start(cyl.get(), GkVector2d(k.start.x, std::nextafter(k.start.y, 1.0)), bogus);
            else if (offer == 2)
                scope.Start(other.get(), k.start, bogus);
            else {
                // Taken by the solve before, not kept for this one.
                scope.Start(cyl.get(), k.start, bogus);
                int f = 0;
                GkSolution ignored;
                ASSERT_EQ(1000, cyl->LocalPointSolve(k.box, 3, k.point, GkVector2d(0.5, 0.5), f, ignored));
            }
            int found = 0;
            GkSolution s;
            unsigned long const before = gksurf_GetSurfEvalCount();
            ASSERT_EQ(1000, cyl->LocalPointSolve(k.box, 0, k.point, k.start, found, s)) << offer;
            // Only the offer of its own start spares the solve an evaluation.
            EXPECT_EQ(evaluations0 - (offer == 0 ? 1 : 0), gksurf_GetSurfEvalCount() - before) << offer;
            ASSERT_EQ(found0, found) << offer;
            GkVector3d held;
            if (!found0) {
                // Nothing found: nothing held, the offer not either.
                EXPECT_EQ(0, scope.Find(cyl.get(), k.start, held)) << offer;
                continue;
            }
            EXPECT_TRUE(same(s0, s)) << offer;
            ASSERT_EQ(1, scope.Find(cyl.get(), answer, held)) << offer;
            EXPECT_EQ(0, std::memcmp(&held, &atAnswer, sizeof held)) << offer;
            EXPECT_EQ(0, scope.Find(other.get(), answer, held)) << offer;
        }
    }
}

// The tangent-plane iteration written out step by step, every step
// evaluating the surface: the solve must end on the same bits with the same
// steps charged, however soon its steps stop moving uv.
TEST_F(LocalSolverTest, TangentPlaneSolveThatStopsMovingAnswersAsEveryStepWouldBeTaken)
{
    std::unique_ptr<GkBSplineSurface> cyl(Cylinder(ctx, 2.0, 3.0));
    double const c = std::sqrt(0.5);
    GkVector3d const on = At(*cyl, 0.3, 0.7);
    GkVector3d const foot = At(*cyl, 0.125, 0.5);
    struct Case {
        GkVector3d point;
        GkVector2d start;
        GkExtent2d box;
    };
    Case const cases[] = {
        // Starts that are already the answer: on the surface, and off it
        // along the normal there.
        {on, GkVector2d(0.3, 0.7), Unit()},
        {GkVector3d(foot.x * 2.5, foot.y * 2.5, foot.z), GkVector2d(0.125, 0.5), Unit()},
        // A start a few steps away.
        {GkVector3d(5 * c, 5 * c, 1.5), GkVector2d(0.2, 0.45), Unit()},
        // The foot beyond the box: the steps leave it and are held at its side.
        {GkVector3d(5 * c, 5 * c, 1.5), GkVector2d(0.3, 0.3), GkExtent2d(GkVector2d(0.2, 0.1), GkVector2d(0.6, 0.35))},
        {GkVector3d(-4.0, 1.0, -2.0), GkVector2d(0.9, 0.9), GkExtent2d(GkVector2d(0.5, 0.5), GkVector2d(1.0, 1.0))},
    };
    for (const Case& k : cases) {
        bool const atAnswer = &k - cases < 2;
        // The iteration with every step taken.
        unsigned long const start = gksurf_GetSurfEvalCount();
        GkVector2d uv = k.start;
        GkVector3d p;
        ASSERT_EQ(1000, cyl->EvaluatePoint(uv, p));
        double const t = 1e-12 * (1.0 + p.GetMaxDimension());
        unsigned long outside = 0, steps = 1;
        int found0 = 0;
        for (unsigned long j = 0; j <= 99; ++j, ++steps) {
            GkVector2d next;
            ASSERT_EQ(1000, cyl->DropPointsToTangentPlane(uv, 1, 1, 1, &k.point, &next));
            if (!k.box.ContainsPoint2d(next, 1e-12) && ++outside >= 4)
                break;
            uv = k.box.ClampPoint2d(next);
            GkVector3d moved;
            ASSERT_EQ(1000, cyl->EvaluatePoint(uv, moved));
            if ((moved - p).LengthSquared() < t * t) {
                found0 = 1;
                if (j <= 97)
                    j = 98;
            }
            p = moved;
        }
        unsigned long const evaluations = gksurf_GetSurfEvalCount() - start;
        double const value = (p - k.point).Length();
        int found = 0;
        GkSolution s;
        unsigned long charged = 0, evaluated = 0;
        {
            GkSolveBudget budget(1000000);
            unsigned long const before = gksurf_GetSurfEvalCount();
            ASSERT_EQ(1000, cyl->LocalPointSolve(k.box, 0, k.point, k.start, found, s));
            evaluated = gksurf_GetSurfEvalCount() - before;
            charged = budget.GetUsed();
        }
        EXPECT_EQ(steps, charged);
        // Steps that stay put evaluate nothing.
        if (atAnswer)
            EXPECT_LT(evaluated, evaluations);
        else
            EXPECT_LE(evaluated, evaluations);
        ASSERT_EQ(found0, found);
        if (!found)
            continue;
        EXPECT_EQ(0, std::memcmp(&uv.x, &s.m_sStart.m_dParameters[0], sizeof(double)));
        EXPECT_EQ(0, std::memcmp(&uv.y, &s.m_sStart.m_dParameters[1], sizeof(double)));
        EXPECT_EQ(0, std::memcmp(&value, &s.m_sStart.m_dValue, sizeof(double)));
    }
}

TEST_F(LocalSolverTest, AllExtremaRefuseAFootOutsideTheBox)
{
    std::unique_ptr<GkBSplineSurface> plane(Ground());
    GkExtent2d const box(GkVector2d(0, 0), GkVector2d(0.5, 0.5));
    GkVector3d const q(0.8, 0.3, 1.0); // its foot (0.8, 0.3) is outside the box
    int found = 1;
    GkSolution s;
    ASSERT_EQ(1000, plane->LocalPointSolve(box, 5, q, GkVector2d(0.25, 0.25), found, s));
    EXPECT_EQ(0, found);
    EXPECT_EQ(0, s.m_lType); // untouched
}

// ---- curve/surface ----------------------------------------------------------------------

TEST_F(LocalSolverTest, CurveIntersectAndDirectedDistance)
{
    std::unique_ptr<GkBSplineSurface> plane(Ground());
    std::unique_ptr<GkBSplineCurve> line(BezierCurve(ctx, {GkVector3d(0.2, 0.3, 1), GkVector3d(0.6, 0.7, -1)}));
    int found = 0;
    GkVector2d uv;
    double t = 0, gap = 1;
    ASSERT_EQ(1000, plane->LocalCurveIntersect(Unit(), *line, GkExtent1d(0, 1), 1e-9, GkVector2d(0.5, 0.5), 0.1,
                                               found, uv, t, gap));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(0.5, t, 1e-10);
    EXPECT_NEAR(0.4, uv.x, 1e-10);
    EXPECT_NEAR(0.5, uv.y, 1e-10);
    EXPECT_LT(gap, 1e-9);

    // An arch above the plane (z = 1 - t + t^2, lowest 0.75 at t = 0.5),
    // measured along +z: the surface lies against the direction's sense from
    // the curve, so the value is negative.
    std::unique_ptr<GkBSplineCurve> arch(
        BezierCurve(ctx, {GkVector3d(0.2, 0.3, 1), GkVector3d(0.5, 0.6, 0.5), GkVector3d(0.8, 0.9, 1)}));
    GkVector3d const up(0, 0, 1);
    GkSolution s;
    ASSERT_EQ(1000, plane->LocalCurveSolve(Unit(), *arch, GkExtent1d(0, 1), 9, 0.0, nullptr, &up,
                                           GkVector2d(0.4, 0.4), 0.3, found, s));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(-0.75, s.m_sStart.m_dValue, 1e-9);
    EXPECT_NEAR(0.5, s.m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.5, s.m_sStart.m_dParameters[1], 1e-9);
    EXPECT_NEAR(0.6, s.m_sStart.m_dParameters[2], 1e-9);
}

// A solve held at a corner of its box moves along the curve only, meeting
// the same UV points again; the solve answers as the plain equations solved
// with the same settings do, to the bit. Quarter circles on the sphere that
// leave a corner of the box along the equator and along a meridian, from the
// box's centre and from the corner.
TEST_F(LocalSolverTest, CurveIntersectHeldAtACornerAnswersAsThePlainEquations)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 1.0));
    GkExtent2d const box = CornerBox();
    CornerCase const cases[] = {
        {GkVector3d(0, -1, 0), GkVector2d(0.125, 0.75), 0.5},
        {GkVector3d(0, -1, 0), GkVector2d(0, 0.5), 0.5},
        {GkVector3d(0, 0, -1), GkVector2d(0, 0.5), 0.5},
        {GkVector3d(0, 0, -1), GkVector2d(0, 0.5), 0.03125},
    };
    for (CornerCase const& c : cases) {
        std::unique_ptr<GkBSplineCurve> arc(QuarterCircle(c.end));
        GkExtent1d const I(0, 1);
        double const tol = 1e-6;
        int found = 0;
        GkVector2d uv;
        double t = -1, gap = -1;
        ASSERT_EQ(1000, sphere->LocalCurveIntersect(box, *arc, I, tol, c.uv0, c.t0, found, uv, t, gap));
        ASSERT_EQ(1, found);

        GkExtentNd range(3);
        GkTA<int> flags(ctx);
        GkTA<double> start(ctx), answer(ctx);
        PlainSolve(I, box, c.t0, c.uv0, range, flags, start);
        GkCSIntersectENFO plain(*arc, *sphere, 1e-24);
        GkLocalSolveNd solver(plain, &range, &flags);
        solver.SetDesiredAccuracy(9.999999999999999e-18);
        solver.SetStepCuttingEnabled(1);
        solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 6);
        solver.SetMaximumItterations(40);
        int solved = 0;
        ASSERT_EQ(1000, solver.SolveIt(start, 4.0 * tol, solved, answer));
        ASSERT_EQ(1, solved);
        // The closing steps of the intersection: the nearest approach where
        // the curve runs along the surface.
        double ct = answer[0];
        GkVector2d cuv(answer[1], answer[2]);
        GkVector3d d[2], s, n;
        ASSERT_EQ(1000, arc->Evaluate(ct, 1, 1, d));
        ASSERT_EQ(1000, sphere->EvaluatePoint(cuv, s));
        ASSERT_EQ(1000, sphere->EvaluateNormal(cuv, 1, 1, n));
        double near = (d[0] - s).Length();
        if (near > 1e-12 * (1.0 + s.GetMaxDimension()) && n.LengthSquared() > 1e-24 && d[1].LengthSquared() > 1e-24 &&
            n.IsPerpendicularTo(d[1], 5.0)) {
            int got = 0;
            GkSolution nearest;
            ASSERT_EQ(1000, sphere->LocalCurveSolve(box, *arc, I, 3, tol, nullptr, nullptr, cuv, ct, got, nearest));
            if (got && nearest.m_sStart.m_dValue < near) {
                near = nearest.m_sStart.m_dValue;
                ct = nearest.m_sStart.m_dParameters[0];
                cuv = GkVector2d(nearest.m_sStart.m_dParameters[1], nearest.m_sStart.m_dParameters[2]);
            }
        }
        EXPECT_EQ(0, std::memcmp(&ct, &t, sizeof t));
        EXPECT_EQ(0, std::memcmp(&cuv.x, &uv.x, sizeof uv.x));
        EXPECT_EQ(0, std::memcmp(&cuv.y, &uv.y, sizeof uv.y));
        EXPECT_EQ(0, std::memcmp(&near, &gap, sizeof gap));
    }
}

// The nearest approach of the same quarter circles, held at the box's
// corner as well: it answers as the plain equations solved with its settings
// and closing steps do, to the bit.
TEST_F(LocalSolverTest, CurveSolveHeldAtACornerAnswersAsThePlainEquations)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 1.0));
    GkExtent2d const box = CornerBox();
    CornerCase const cases[] = {
        {GkVector3d(0, -1, 0), GkVector2d(0.125, 0.75), 0.5},
        {GkVector3d(0, -1, 0), GkVector2d(0, 0.5), 5e-9},
        {GkVector3d(0, 0, -1), GkVector2d(0, 0.5), 0.5},
        {GkVector3d(0, 0, -1), GkVector2d(0, 0.5), 1e-8},
    };
    for (CornerCase const& c : cases) {
        std::unique_ptr<GkBSplineCurve> arc(QuarterCircle(c.end));
        GkExtent1d const I(0, 1);
        int found = 0;
        GkSolution solution;
        ASSERT_EQ(1000, sphere->LocalCurveSolve(box, *arc, I, 3, 1e-6, nullptr, nullptr, c.uv0, c.t0, found, solution));
        ASSERT_EQ(1, found);

        GkExtentNd range(3);
        GkTA<int> flags(ctx);
        GkTA<double> start(ctx), answer(ctx);
        PlainSolve(I, box, c.t0, c.uv0, range, flags, start);
        GkCSNormalizeENFO plain(*arc, *sphere, 3, 1e-6, nullptr, 1e-24);
        GkLocalSolveNd solver(plain, &range, &flags);
        solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 5);
        int solved = 0;
        ASSERT_EQ(1000, solver.SolveIt(start, 1e-6, solved, answer));
        ASSERT_TRUE(solved || solver.m_lStatus == 2);
        GkVector3d p, q;
        ASSERT_EQ(1000, arc->EvaluatePoint(answer[0], p));
        ASSERT_EQ(1000, sphere->EvaluatePoint(GkVector2d(answer[1], answer[2]), q));
        double const distance = (p - q).Length();
        EXPECT_EQ(0, std::memcmp(&answer[0], &solution.m_sStart.m_dParameters[0], sizeof(double)));
        EXPECT_EQ(0, std::memcmp(&answer[1], &solution.m_sStart.m_dParameters[1], sizeof(double)));
        EXPECT_EQ(0, std::memcmp(&answer[2], &solution.m_sStart.m_dParameters[2], sizeof(double)));
        EXPECT_EQ(0, std::memcmp(&distance, &solution.m_sStart.m_dValue, sizeof(double)));
    }
}

TEST_F(LocalSolverTest, LineIntersectOnASphere)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 1.0));
    int found = 0;
    GkVector2d uv;
    double s = 0, gap = 1;
    GkVector3d point, normal;
    GkVector3d const dir(2 / 3.0, 2 / 3.0, 1 / 3.0);
    ASSERT_EQ(1000, sphere->LocalLineIntersect(Unit(), GkVector3d(0, 0, 0), dir, GkExtent1d(0, 10), 1e-9, 1e-10,
                                               GkVector2d(0.1, 0.55), found, uv, s, gap, point, normal));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(1.0, s, 1e-9);
    EXPECT_NEAR(dir.x, point.x, 1e-9);
    EXPECT_NEAR(dir.z, point.z, 1e-9);
    GkVector3d unit = normal;
    ASSERT_EQ(1000, unit.Unitize());
    EXPECT_NEAR(1.0, std::fabs(unit.Dot(dir)), 1e-8);
}

// ---- surface/surface -------------------------------------------------------------------

TEST_F(LocalSolverTest, IntersectionStepOnTwoCrossingPlanes)
{
    std::unique_ptr<GkBSplineSurface> ground(Ground()), wall(WallX(0.5));
    int found = 0;
    GkSolution s;
    // Without a direction the step plane follows the iterate.
    ASSERT_EQ(1000, ground->LocalSurfaceIntersect(Unit(), *wall, Unit(), 1e-7, GkVector2d(0.3, 0.4),
                                                  GkVector2d(0.45, 0.6), nullptr, nullptr, 0, found, s));
    ASSERT_EQ(1, found);
    EXPECT_EQ(4u, s.m_lNumParameters);
    EXPECT_LT(s.m_sStart.m_dValue, 1e-9);
    GkVector3d const p = At(*ground, s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
    EXPECT_NEAR(0.5, p.x, 1e-9);
    EXPECT_NEAR(0.0, p.z, 1e-12);
    // With a marching direction along y the point stays on the step plane
    // through the midpoint of the prediction.
    GkVector3d const along(0, 1, 0);
    ASSERT_EQ(1000, ground->LocalSurfaceIntersect(Unit(), *wall, Unit(), 1e-7, GkVector2d(0.3, 0.4),
                                                  GkVector2d(0.45, 0.6), &along, nullptr, 0, found, s));
    ASSERT_EQ(1, found);
    GkVector3d const q = At(*ground, s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
    EXPECT_NEAR(0.5, q.x, 1e-9);
    EXPECT_NEAR(0.425, q.y, 1e-9);
    // Tangent predictions (parallel normals) find nothing.
    std::unique_ptr<GkBSplineSurface> lid(PlanePatch(ctx, GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    found = 1;
    ASSERT_EQ(1000, ground->LocalSurfaceIntersect(Unit(), *lid, Unit(), 1e-7, GkVector2d(0.3, 0.4),
                                                  GkVector2d(0.3, 0.4), nullptr, nullptr, 0, found, s));
    EXPECT_EQ(0, found);
}

TEST_F(LocalSolverTest, PlanePinnedSystemWritesEveryFunctionAtAConvergedPoint)
{
    std::unique_ptr<GkBSplineSurface> ground(Ground()), wall(WallX(0.5));
    GkPlane* none = nullptr;
    GkSSPIntersectENFO missing(*ground, *wall, 0, none, 1e-18);
    double xb[4] = {0.5, 0.4, 0.4, 0.5}; // (0.5, 0.4, 0) on both
    double fb[4] = {99, 99, 99, 99};
    GkTA<double> x(4, xb, 4), f(4, fb, 4);
    int converged = 0;
    ReportCapture capture;
    EXPECT_EQ(1006, missing.Evaluate(x, f, nullptr, converged));
    EXPECT_EQ(1, capture.Count(1006));

    GkSSPIntersectENFO following(*ground, *wall, 1, nullptr, 1e-18);
    GkMatrix jacobian(4, 4);
    ASSERT_EQ(1000, following.Evaluate(x, f, &jacobian, converged));
    EXPECT_EQ(1, converged);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(0.0, f[k], 1e-12) << k;
}

TEST_F(LocalSolverTest, DistanceOfTwoParallelPatchesFromAStartPair)
{
    std::unique_ptr<GkBSplineSurface> ground(Ground());
    std::unique_ptr<GkBSplineSurface> lid(PlanePatch(ctx, GkVector3d(0, 0, 2), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    int found = 0;
    GkSolution s;
    ASSERT_EQ(1000, ground->LocalSurfaceSolve(Unit(), *lid, Unit(), 3, 0.0, nullptr, nullptr, GkVector2d(0.2, 0.3),
                                              GkVector2d(0.7, 0.1), found, s));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(2.0, s.m_sStart.m_dValue, 1e-9);
    EXPECT_NEAR(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[2], 1e-9);
    EXPECT_NEAR(s.m_sStart.m_dParameters[1], s.m_sStart.m_dParameters[3], 1e-9);
    // Measured along -z from the ground the lid lies behind: negative.
    GkVector3d const down(0, 0, -1);
    ASSERT_EQ(1000, ground->LocalSurfaceSolve(Unit(), *lid, Unit(), 9, 0.0, nullptr, &down, GkVector2d(0.2, 0.3),
                                              GkVector2d(0.7, 0.1), found, s));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(-2.0, s.m_sStart.m_dValue, 1e-9);
}

TEST_F(LocalSolverTest, ThreePlanesMeetInOnePoint)
{
    std::unique_ptr<GkBSplineSurface> ground(Ground()), wallX(WallX(0.3)), wallY(WallY(0.6));
    int found = 0;
    GkSolution s;
    ASSERT_EQ(1000, ground->LocalSurfaceSurfaceIntersect(Unit(), *wallX, Unit(), *wallY, Unit(), GkVector2d(0.9, 0.1),
                                                         GkVector2d(0.2, 0.9), GkVector2d(0.1, 0.2), found, s));
    ASSERT_EQ(1, found);
    EXPECT_LT(s.m_sStart.m_dValue, 1e-12);
    double const expected[6] = {0.3, 0.6, 0.6, 0.5, 0.3, 0.5};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(expected[k], s.m_sStart.m_dParameters[k], 1e-12) << k;
    // Two parallel walls have no common point.
    std::unique_ptr<GkBSplineSurface> other(WallX(0.7));
    ASSERT_EQ(1000, ground->LocalSurfaceSurfaceIntersect(Unit(), *wallX, Unit(), *other, Unit(), GkVector2d(0.5, 0.5),
                                                         GkVector2d(0.5, 0.5), GkVector2d(0.5, 0.5), found, s));
    EXPECT_EQ(0, found);
}

TEST_F(LocalSolverTest, TwoSurfacesOnAGivenPlane)
{
    std::unique_ptr<GkBSplineSurface> ground(Ground()), wall(WallX(0.5));
    int found = 0;
    GkSolution s;
    // The normal's length does not matter.
    ASSERT_EQ(1000, ground->LocalPlaneSurfaceIntersect(Unit(), *wall, Unit(), 1e-7, GkVector2d(0.3, 0.4),
                                                       GkVector2d(0.45, 0.6), GkVector3d(0, 0.7, 0),
                                                       GkVector3d(0, 5, 0), found, s));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(0.5, s.m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.7, s.m_sStart.m_dParameters[1], 1e-9);
    EXPECT_NEAR(0.7, s.m_sStart.m_dParameters[2], 1e-9);
    EXPECT_NEAR(0.5, s.m_sStart.m_dParameters[3], 1e-9);
}

// ---- support functions and their mended faults -------------------------------------------

TEST(SolverSupport, IndexFractionsOfANetIncludingASingleRow)
{
    double uKnots[2] = {0, 1}, vKnots[2] = {10, 20};
    knotvector ku{1, uKnots}, kv{1, vKnots};
    cpoint row[4] = {};
    cpoint* rows[1] = {row};
    cnet net{0, 3, rows};
    qd_surface record{&net, 1, 1, &ku, &kv};
    // One row: its only index is the low end, not a division by zero.
    GkVector2d const a = gksolve::my_get_uv_from_index(&record, 0, 0);
    EXPECT_DOUBLE_EQ(0.01, a.x);
    EXPECT_DOUBLE_EQ(10.1, a.y);
    GkVector2d const b = gksolve::my_get_uv_from_index(&record, 0, 3);
    EXPECT_DOUBLE_EQ(19.9, b.y);
    GkVector2d const c = gksolve::my_get_uv_from_index(&record, 0, 1);
    EXPECT_NEAR(10.0 + 10.0 / 3.0, c.y, 1e-12);
    EXPECT_EQ(0, gksolve::my_is_interior_point(&record, 0, 1));
}

TEST(SolverSupport, PruningKeepsPairsItCannotTest)
{
    GkTreeNode curveNode, surfaceNode;
    curveNode.m_sBox = GkExtent3d(GkVector3d(0, 0, 5), GkVector3d(1, 1, 6));
    surfaceNode.m_sBox = GkExtent3d(GkVector3d(0, 0, 0), GkVector3d(1, 1, 0.1));
    surfaceNode.m_lKind = 3; // a patch node whose patch is missing
    ReportCapture capture;
    EXPECT_EQ(0, gksolve::my_cs_are_perpen_disjoint(curveNode, surfaceNode));
    EXPECT_EQ(1, capture.Count(1006));
    // A node of no surface cache has no surface.
    capture.Clear();
    EXPECT_EQ(nullptr, gksolve::my_get_original_surface(surfaceNode));
    EXPECT_EQ(1, capture.Count(1006));
}

TEST(SolverSupport, MergingASingleIntoARangeThatStartsBeforeIt)
{
    GkSolution l, j;
    l.m_lType = GK_ST_SINGLE_VALUE;
    l.m_lNumParameters = 3;
    l.m_sStart.m_dParameters[0] = 0.5;
    l.m_sStart.m_dParameters[1] = 0.25;
    j.m_lType = GK_ST_RANGE_OF_VALUES;
    j.m_lNumParameters = 3;
    j.m_sStart.m_dParameters[0] = 0.2;
    j.m_sEnd.m_dParameters[0] = 0.8;
    j.m_sEnd.m_dParameters[1] = 0.75;
    ASSERT_EQ(1000, gksolve::my_merge_into(l, j, 1, 1));
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, l.m_lType);
    EXPECT_DOUBLE_EQ(0.5, l.m_sStart.m_dParameters[0]);
    EXPECT_DOUBLE_EQ(0.8, l.m_sEnd.m_dParameters[0]);
    EXPECT_DOUBLE_EQ(0.75, l.m_sEnd.m_dParameters[1]);
    // Two singles at the same t stay one single answer.
    GkSolution a, b;
    a.m_lType = b.m_lType = GK_ST_SINGLE_VALUE;
    a.m_sStart.m_dParameters[0] = b.m_sStart.m_dParameters[0] = 0.3;
    ASSERT_EQ(1000, gksolve::my_merge_into(a, b, 0, 1));
    EXPECT_EQ(GK_ST_SINGLE_VALUE, a.m_lType);
}

TEST(SolverSupport, ParameterStepAlongADerivative)
{
    EXPECT_DOUBLE_EQ(0.5, gksolve::my_convert_to_parameter_delta(GkVector3d(2, 0, 0), GkVector3d(1, 1, 0)));
    EXPECT_EQ(0.0, gksolve::my_convert_to_parameter_delta(GkVector3d(1e-13, 0, 0), GkVector3d(1, 1, 0)));
}

TEST_F(LocalSolverTest, TangentGuessFindsTheSecondOfTwoCloseCrossings)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(-1, -1, 0), GkVector3d(2, 0, 0), GkVector3d(0, 2, 0)));
    // z = 0.5 (x^2 - 0.01) for x = 2t - 1: crossings at t = 0.45 and 0.55.
    std::unique_ptr<GkBSplineCurve> curve(
        BezierCurve(ctx, {GkVector3d(-1, 0, 0.495), GkVector3d(0, 0, -0.505), GkVector3d(1, 0, 0.495)}));
    GkContinuityType const ends[2] = {GK_CONTINUITY_SECOND_DERIVATIVE, GK_CONTINUITY_SECOND_DERIVATIVE};
    (void)ends;
    int found = 0;
    GkVector2d uv;
    double t = 0;
    ASSERT_EQ(1000, gksolve::my_find_additional_tangent_guess(*plane, Unit(), *curve, GkExtent1d(0, 1),
                                                              GkVector2d(0.55, 0.5), 0.55, found, uv, t));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(0.45, t, 0.01);
    EXPECT_NEAR(0.45, uv.x, 0.01);
    // A steep crossing gives no guess, nor does a straight line touching a plane.
    std::unique_ptr<GkBSplineCurve> steep(BezierCurve(ctx, {GkVector3d(0, 0, -1), GkVector3d(0.5, 0, 0), GkVector3d(1, 0, 1)}));
    ASSERT_EQ(1000, gksolve::my_find_additional_tangent_guess(*plane, Unit(), *steep, GkExtent1d(0, 1),
                                                              GkVector2d(0.75, 0.5), 0.5, found, uv, t));
    EXPECT_EQ(0, found);
    std::unique_ptr<GkBSplineCurve> flat(BezierCurve(ctx, {GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0)}));
    ASSERT_EQ(1000, gksolve::my_find_additional_tangent_guess(*plane, Unit(), *flat, GkExtent1d(0, 1),
                                                              GkVector2d(0.5, 0.5), 0.5, found, uv, t));
    EXPECT_EQ(0, found);
}

TEST_F(LocalSolverTest, TangentGuessBetweenCirclesOfComparableCurvature)
{
    // A cylinder of radius 1 and an arc of radius 1.5 in the plane z = 0.5
    // whose centre lies 0.501 behind the axis: they cross twice, 4.4 degrees
    // either side of the x axis, almost tangentially. The arc is the flatter
    // one, so the circles meet in the plane of the arc.
    std::unique_ptr<GkBSplineSurface> cyl(Cylinder(ctx, 1.0, 1.0));
    double const r = 1.5, c0 = -0.501, a = 3.141592653589793 / 6.0;
    std::unique_ptr<GkBSplineCurve> arc(BezierCurve(ctx,
                                                    {GkVector3d(c0 + r * std::cos(a), -r * std::sin(a), 0.5),
                                                     GkVector3d(c0 + r / std::cos(a), 0.0, 0.5),
                                                     GkVector3d(c0 + r * std::cos(a), r * std::sin(a), 0.5)},
                                                    {1.0, std::cos(a), 1.0}));
    ASSERT_TRUE(arc);
    int found = 0;
    GkVector2d uv;
    double t = 0, gap = 0;
    ASSERT_EQ(1000, cyl->LocalCurveIntersect(Unit(), *arc, GkExtent1d(0, 1), 1e-10, GkVector2d(0.02, 0.5), 0.6,
                                             found, uv, t, gap));
    ASSERT_EQ(1, found);
    GkVector3d p;
    ASSERT_EQ(1000, arc->EvaluatePoint(t, p));
    double const y = std::sqrt(1.0 - std::pow((c0 * c0 - 1.25) / (2.0 * c0), 2.0));
    ASSERT_NEAR(y, p.y, 1e-8);
    GkVector2d next;
    double nextT = 0;
    ASSERT_EQ(1000, gksolve::my_find_additional_tangent_guess(*cyl, Unit(), *arc, GkExtent1d(0, 1), uv, t, found, next,
                                                              nextT));
    ASSERT_EQ(1, found);
    ASSERT_EQ(1000, arc->EvaluatePoint(nextT, p));
    EXPECT_NEAR(-y, p.y, 0.01);
}

TEST_F(LocalSolverTest, FilterKeepsClosestApproachesAndDropsStrayStops)
{
    std::unique_ptr<GkBSplineSurface> plane(Ground());
    // A segment parallel to the plane at height 1: its interior foot is a
    // closest approach.
    std::unique_ptr<GkBSplineCurve> above(BezierCurve(ctx, {GkVector3d(0.2, 0.5, 1), GkVector3d(0.8, 0.5, 1)}));
    GkContinuityType smooth[2] = {GK_CONTINUITY_SECOND_DERIVATIVE, GK_CONTINUITY_SECOND_DERIVATIVE};
    GkSolution s;
    s.m_lType = GK_ST_SINGLE_VALUE;
    s.m_sStart.m_dValue = 1.0;
    s.m_sStart.m_dParameters[0] = 0.5;
    s.m_sStart.m_dParameters[1] = 0.5;
    s.m_sStart.m_dParameters[2] = 0.5;
    int keep = 0;
    ASSERT_EQ(1000, gksolve::my_filter_solution(*plane, Unit(), *above, GkExtent1d(0, 1), smooth, smooth, smooth, s,
                                                keep));
    EXPECT_EQ(1, keep);
    // The same gap at a surface point off the foot is no closest approach.
    s.m_sStart.m_dParameters[1] = 0.2;
    ASSERT_EQ(1000, gksolve::my_filter_solution(*plane, Unit(), *above, GkExtent1d(0, 1), smooth, smooth, smooth, s,
                                                keep));
    EXPECT_EQ(0, keep);
    // A tiny gap is accepted without looking.
    s.m_sStart.m_dValue = 5e-13;
    ASSERT_EQ(1000, gksolve::my_filter_solution(*plane, Unit(), *above, GkExtent1d(0, 1), smooth, smooth, smooth, s,
                                                keep));
    EXPECT_EQ(1, keep);
}

} // namespace
