// Global solves against B-spline surfaces whose answers are known by hand:
// feet of points, line and curve intersections, surface/surface distance, and
// the refusals of the entry points.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkIsoCurve.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "SolverSurfaces.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>
#include <algorithm>

using namespace solver_surfaces;

namespace {

// Solves for nearest points, intersections and distances on surfaces whose answers follow from
// simple geometry, and compares values and parameters with them. Each test builds its surfaces,
// mostly through the solver_surfaces helpers, and reads the answers from the fixture's array,
// which an accepted solve refills. The parameters of an answer depend on the solve: a point solve
// gives u, v; a line or curve solve gives the line or curve parameter first, then u, v; a surface
// distance gives u, v of the calling surface, then of the other. Accepted calls return 1000 and
// refused ones 1007.
class GlobalSolverTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    // Declared before the array that receives its address, so it is constructed first and
    // destroyed last. The 16 here and the 16 passed below must agree.
    GkSolution buffer[16];
    GkSolutionArray solutions{16, buffer};

    static GkExtent2d Unit() { return GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)); }

    // A failed evaluation is recorded without ending the test, and the point is returned all the
    // same.
    GkVector3d At(const GkSurface& s, double u, double v)
    {
        GkVector3d p;
        EXPECT_EQ(1000, s.EvaluatePoint(GkVector2d(u, v), p));
        return p;
    }
    // Fits point solves only: it takes parameters 0 and 1 as u, v, while line and curve solves
    // keep those in 1 and 2.
    GkVector3d FootOf(const GkSurface& s, const GkSolution& sol)
    {
        return At(s, sol.m_sStart.m_dParameters[0], sol.m_sStart.m_dParameters[1]);
    }
    // Compares each coordinate on its own, so two points that pass may be up to tol times sqrt 3
    // apart.
    void ExpectNear(const GkVector3d& a, const GkVector3d& b, double tol)
    {
        EXPECT_NEAR(a.x, b.x, tol);
        EXPECT_NEAR(a.y, b.y, tol);
        EXPECT_NEAR(a.z, b.z, tol);
    }
};

// ---- point/surface -------------------------------------------------------------------

TEST_F(GlobalSolverTest, NearestPointOnPlanePatchIsThePerpendicularFoot)
{
    // The patch is 2 long each way over parameters 0 to 1, so u = x / 2 and v = y / 2. The foot
    // (0.5, 1.4, 0) has u = 0.25 and v = 0.7.
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(0, 2, 0)));
    ASSERT_TRUE(plane);
    // The 3 asks for the nearest point; the cylinder test below passes 4 for the farthest.
    ASSERT_EQ(1000, plane->GlobalPointSolve(Unit(), 3, GkVector3d(0.5, 1.4, 3.0), 1e-6, nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(3.0, solutions[0].m_sStart.m_dValue, 1e-9);
    EXPECT_NEAR(0.25, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.7, solutions[0].m_sStart.m_dParameters[1], 1e-9);
}

TEST_F(GlobalSolverTest, NearestPointBeyondACornerIsTheCorner)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(0, 2, 0)));
    // Clamping (3, -1) to the patch gives the corner (2, 0), and the offset (1, -1) has length
    // sqrt 2. No perpendicular foot exists inside the patch, so its border has to be searched too.
    ASSERT_EQ(1000, plane->GlobalPointSolve(Unit(), 3, GkVector3d(3.0, -1.0, 0.0), 1e-6, nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(std::sqrt(2.0), solutions[0].m_sStart.m_dValue, 1e-9);
    ExpectNear(GkVector3d(2, 0, 0), FootOf(*plane, solutions[0]), 1e-9);
}

TEST_F(GlobalSolverTest, NearestAndFarthestPointsOfACylinder)
{
    std::unique_ptr<GkBSplineSurface> cyl(Cylinder(ctx, 2.0, 3.0));
    ASSERT_TRUE(cyl);
    double const c = std::sqrt(0.5);
    // c is the cosine and sine of 45 degrees, so q stands 5 from the axis at height 1.5. The
    // radius is 2, which leaves a distance of 3.
    GkVector3d const q(5 * c, 5 * c, 1.5);
    ASSERT_EQ(1000, cyl->GlobalPointSolve(Unit(), 3, q, 1e-6, nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(3.0, solutions[0].m_sStart.m_dValue, 1e-8);
    ExpectNear(GkVector3d(2 * c, 2 * c, 1.5), FootOf(*cyl, solutions[0]), 1e-8);
    // The rational quarter arc reaches 45 degrees at its middle.
    EXPECT_NEAR(0.125, solutions[0].m_sStart.m_dParameters[0], 1e-8);
    // The four quarter arcs divide u from 0 to 1 equally, which puts the middle of the first at
    // 0.25 / 2 = 0.125. Likewise v is the height over the total, 1.5 / 3.
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[1], 1e-8);

    // This point is at height 0. The far side of the cylinder is 5 + 2 = 7 away across the axis
    // and the top rim 3 higher, hence sqrt(49 + 9), about 7.616.
    ASSERT_EQ(1000, cyl->GlobalPointSolve(Unit(), 4, GkVector3d(5 * c, 5 * c, 0.0), 1e-6, nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    // The farthest point is on the opposite rim, at either end of the axis.
    EXPECT_NEAR(std::sqrt(49.0 + 9.0), solutions[0].m_sStart.m_dValue, 1e-6);
}

TEST_F(GlobalSolverTest, NearestPointOfASphereLiesOnTheRayFromTheCentre)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 1.0));
    ASSERT_TRUE(sphere);
    GkVector3d const q(1, 2, 2); // |q| = 3
    ASSERT_EQ(1000, sphere->GlobalPointSolve(Unit(), 3, q, 1e-6, nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    // The foot is q scaled to the radius, q / 3, and the distance is 3 - 1.
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dValue, 1e-8);
    ExpectNear(GkVector3d(1 / 3.0, 2 / 3.0, 2 / 3.0), FootOf(*sphere, solutions[0]), 1e-8);
}

// The nearest point on a bumpy bicubic net is the global one, also for points
// high above a ridge, where the patch whose box is nearest need not hold the
// foot: no sample of the surface lies nearer, and asking for every answer
// puts the same foot first.
TEST_F(GlobalSolverTest, NearestPointOnABumpyNetIsTheGlobalOne)
{
    std::unique_ptr<GkBSplineSurface> bumpy(Bumpy(ctx, 8));
    GkExtent2d const domain = bumpy->GetNaturalUVDomain();
    int const n = 100;
    std::vector<GkVector3d> samples;
    // Both bounds are included, so the border is sampled as well, 101 x 101 points in all. That
    // matters for query points outside the net in plan: its points run from 0 to 7 in x and y, and
    // (-1, 3, 0.5) and (8.5, 8.5, 1) lie beyond.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            samples.push_back(At(*bumpy, domain.m_vMin.x + (domain.m_vMax.x - domain.m_vMin.x) * i / n,
                                 domain.m_vMin.y + (domain.m_vMax.y - domain.m_vMin.y) * j / n));
    GkVector3d const points[] = {GkVector3d(3.5, 3.5, 1.5),  GkVector3d(1.7, 5.2, -2.0), GkVector3d(6.9, 0.4, 0.25),
                                 GkVector3d(4.1, 6.8, 3.0),  GkVector3d(-1.0, 3.0, 0.5), GkVector3d(2.2, 2.9, -0.1),
                                 GkVector3d(8.5, 8.5, 1.0),  GkVector3d(5.0, 1.0, 6.0)};
    // A second array, so that the single answer in solutions survives the solve for all answers
    // and the two can be compared.
    GkSolution more[16];
    GkSolutionArray all(16, more);
    for (GkVector3d const& q : points) {
        ASSERT_EQ(1000, bumpy->GlobalPointSolve(domain, 3, q, 1e-9, nullptr, 0, solutions));
        ASSERT_EQ(1UL, solutions.GetSize());
        double const d = solutions[0].m_sStart.m_dValue;
        // Ties the reported distance to the reported parameters; either could be wrong alone.
        EXPECT_NEAR(d, (FootOf(*bumpy, solutions[0]) - q).Length(), 1e-9);
        // Larger than any distance here, so the first sample replaces it.
        double nearest = 1e300;
        for (GkVector3d const& p : samples)
            nearest = std::min(nearest, (p - q).Length());
        // The samples only bound the true minimum from above, so the solver may do better than
        // they do but not worse. An equality check would fail between grid points.
        EXPECT_LE(d, nearest + 1e-9) << q.x << " " << q.y << " " << q.z;
        ASSERT_EQ(1000, bumpy->GlobalPointSolve(domain, 3, q, 1e-9, nullptr, 1, all));
        ASSERT_GE(all.GetSize(), 1UL);
        EXPECT_NEAR(d, all[0].m_sStart.m_dValue, 1e-12);
        EXPECT_NEAR(solutions[0].m_sStart.m_dParameters[0], all[0].m_sStart.m_dParameters[0], 1e-12);
        EXPECT_NEAR(solutions[0].m_sStart.m_dParameters[1], all[0].m_sStart.m_dParameters[1], 1e-12);
    }
}

TEST_F(GlobalSolverTest, PointsWithinToleranceOnlyWhenTheSurfacePassesNearby)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // The point is 0.5 above the patch and the tolerance 0.001. Finding nothing still counts as
    // success and shows only in the empty array.
    ASSERT_EQ(1000, plane->GlobalPointSolve(Unit(), 0, GkVector3d(0.3, 0.6, 0.5), 1e-3, nullptr, 1, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
    ASSERT_EQ(1000, plane->GlobalPointSolve(Unit(), 0, GkVector3d(0.3, 0.6, 1e-5), 1e-3, nullptr, 1, solutions));
    // Several answers may describe the same spot when all are asked for, so only the first is
    // checked and the count is left open.
    ASSERT_GE(solutions.GetSize(), 1u);
    EXPECT_NEAR(0.3, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.6, solutions[0].m_sStart.m_dParameters[1], 1e-9);
}

TEST_F(GlobalSolverTest, AtDistanceIsRefusedByEveryDistanceSolve)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineCurve> curve(BezierCurve(ctx, {GkVector3d(0, 0, 1), GkVector3d(1, 1, 1)}));
    // A distance is passed along, and the point and the curve do lie 1 above the plane, so neither
    // a missing distance nor a missing answer can explain the refusals.
    double const d = 1.0;
    ReportCapture capture;
    EXPECT_EQ(1007, plane->GlobalPointSolve(Unit(), 6, GkVector3d(0, 0, 1), 1e-6, &d, 1, solutions));
    EXPECT_EQ(1007, plane->GlobalCurveSolve(Unit(), *curve, GkExtent1d(0, 1), 6, 1e-6, &d, nullptr, 1, solutions));
    EXPECT_EQ(1007, plane->GlobalSurfaceSolve(Unit(), *plane, Unit(), 6, 1e-6, &d, nullptr, 1, solutions));
    // One report for each of the three refused calls.
    EXPECT_EQ(3, capture.Count(1007));
}

// ---- line/surface --------------------------------------------------------------------

TEST_F(GlobalSolverTest, LineThroughAPlanePatchHitsItOnce)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(0, 2, 0)));
    ASSERT_EQ(1000, plane->GlobalLineIntersect(Unit(), GkVector3d(0.6, 1.0, 5.0), GkVector3d(0, 0, -2), nullptr, 0,
                                               1e-6, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_EQ(GK_ST_SINGLE_VALUE, solutions[0].m_lType);
    // The line parameter counts multiples of the direction, which isn't a unit vector here: z = 5
    // - 2t is zero at t = 2.5, though the distance covered is 5.
    EXPECT_NEAR(2.5, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.3, solutions[0].m_sStart.m_dParameters[1], 1e-9);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[2], 1e-9);
}

// Surfaces of the exchange formats' unbounded extent, searched over a small
// box near the middle of their parameters: the net is a million long each
// way, so its points carry rounding of 1e-10 even where their coordinates
// are below one, and the hits must still be reported.
TEST_F(GlobalSolverTest, LinesMeetUnboundedSurfacesInSmallBoxes)
{
    GkPlane* plane = nullptr;
    ASSERT_EQ(1000, GkPlane::CreateCanonical(ctx, GkAxis2Placement(), plane));
    // Takes ownership once creation is known to have succeeded; from here on the plane is freed on
    // every way out of the test.
    std::unique_ptr<GkPlane> ownPlane(plane);
    // The boxes start at the middle of the parameters, straddle it, and lie 100 away from it.
    for (double c : {0.0, -0.5, 100.0}) {
        GkExtent2d const box(GkVector2d(c, c), GkVector2d(c + 1, c + 1));
        // Offsets of 0.5 and 0.25 differ, so swapped u and v would show. With the default
        // placement u and v are x and y.
        GkVector3d const origin(c + 0.5, c + 0.25, 5.0);
        // The general body, as a plane owned by a face reaches it.
        ASSERT_EQ(1000, plane->GkSurface::GlobalLineIntersect(box, origin, GkVector3d(0, 0, -1), nullptr, 0, 1e-6,
                                                              solutions));
        ASSERT_EQ(1u, solutions.GetSize()) << c;
        EXPECT_NEAR(5.0, solutions[0].m_sStart.m_dParameters[0], 1e-9) << c;
        EXPECT_NEAR(c + 0.5, solutions[0].m_sStart.m_dParameters[1], 1e-9) << c;
        EXPECT_NEAR(c + 0.25, solutions[0].m_sStart.m_dParameters[2], 1e-9) << c;
    }
    // The cylinder of radius 1 about z from the unbounded constructor (v is
    // the height), over the heights [z - 1, z + 1].
    GkCylinder cylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0, 0);
    // The constructor takes no context, so it is handed over here, before the solve. The cylinder
    // is a local object and nothing deletes it.
    cylinder.OnStack(&ctx);
    // At y = 0.3 the circle of radius 1 has x = -0.954 and 0.954. Starting from x = -5, the line
    // meets it at 4.046 and 5.954.
    double const x = std::sqrt(1.0 - 0.09);
    for (double z : {0.0, 0.5, -3.0, 10.0}) {
        // The box is 2 high and centred on the line's own height, so the v of a hit must equal z.
        GkExtent2d const box(GkVector2d(0, z - 1), GkVector2d(1, z + 1));
        ASSERT_EQ(1000, cylinder.GlobalLineIntersect(box, GkVector3d(-5, 0.3, z), GkVector3d(1, 0, 0), nullptr, 0,
                                                     1e-6, solutions));
        ASSERT_EQ(2u, solutions.GetSize()) << z;
        EXPECT_NEAR(5.0 - x, solutions[0].m_sStart.m_dParameters[0], 1e-8) << z;
        EXPECT_NEAR(5.0 + x, solutions[1].m_sStart.m_dParameters[0], 1e-8) << z;
        EXPECT_NEAR(z, solutions[0].m_sStart.m_dParameters[2], 1e-8) << z;
    }
}

TEST_F(GlobalSolverTest, LineThroughACylinderHitsItTwiceAndARayOnce)
{
    std::unique_ptr<GkBSplineSurface> cyl(Cylinder(ctx, 2.0, 3.0));
    GkVector3d const origin(-5, 0.5, 1.0), dir(1, 0, 0);
    // Half the chord at y = 0.5 of a circle of radius 2: sqrt 3.75, about 1.936, so the hits are
    // at 3.064 and 6.936 along the line.
    double const x = std::sqrt(4.0 - 0.25);
    ASSERT_EQ(1000, cyl->GlobalLineIntersect(Unit(), origin, dir, nullptr, 0, 1e-6, solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    EXPECT_NEAR(5.0 - x, solutions[0].m_sStart.m_dParameters[0], 1e-8);
    EXPECT_NEAR(5.0 + x, solutions[1].m_sStart.m_dParameters[0], 1e-8);
    for (unsigned long i = 0; i < 2; ++i) {
        // Evaluates the surface at the hit's u, v and compares it with the point on the line,
        // which checks all three parameters together.
        GkVector3d const p = At(*cyl, solutions[i].m_sStart.m_dParameters[1], solutions[i].m_sStart.m_dParameters[2]);
        ExpectNear(origin + solutions[i].m_sStart.m_dParameters[0] * dir, p, 1e-8);
    }
    // With 1 for the fifth argument the line is a ray that reports just its first hit.
    ASSERT_EQ(1000, cyl->GlobalLineIntersect(Unit(), origin, dir, nullptr, 1, 1e-6, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(5.0 - x, solutions[0].m_sStart.m_dParameters[0], 1e-8);
    // A segment that ends before the cylinder meets nothing.
    GkExtent1d const shortSegment(0.0, 2.0);
    ASSERT_EQ(1000, cyl->GlobalLineIntersect(Unit(), origin, dir, &shortSegment, 0, 1e-6, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
}

TEST_F(GlobalSolverTest, LineThroughTheCentreOfASphereMeetsItOnBothSides)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 1.0));
    // A unit vector, as (4 + 4 + 1) / 9 = 1, so the parameter of a hit equals its distance from
    // the centre, the radius 1.
    GkVector3d const dir(2 / 3.0, 2 / 3.0, 1 / 3.0);
    ASSERT_EQ(1000, sphere->GlobalLineIntersect(Unit(), GkVector3d(0, 0, 0), dir, nullptr, 0, 1e-7, solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    // A full line also extends behind its origin, which gives the negative parameter. The hits
    // come in ascending order of it.
    EXPECT_NEAR(-1.0, solutions[0].m_sStart.m_dParameters[0], 1e-7);
    EXPECT_NEAR(1.0, solutions[1].m_sStart.m_dParameters[0], 1e-7);
    ASSERT_EQ(1000, sphere->GlobalLineIntersect(Unit(), GkVector3d(0, 0, 0), dir, nullptr, 1, 1e-7, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    // The ray drops the hit at -1, which lies behind the origin, even though it would be the first
    // in order.
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dParameters[0], 1e-7);
}

TEST_F(GlobalSolverTest, ZeroDirectionIsRefusedWithoutTouchingTheAnswers)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // Planted before the refused call: if the solver emptied the array before checking the
    // direction, the size would drop to 0.
    GkSolution kept;
    kept.m_lType = GK_ST_SINGLE_VALUE;
    solutions.Add(kept);
    ReportCapture capture;
    EXPECT_EQ(1007, plane->GlobalLineIntersect(Unit(), GkVector3d(0, 0, 1), GkVector3d(0, 0, 0), nullptr, 0, 1e-6,
                                               solutions));
    EXPECT_EQ(1u, solutions.GetSize());
    // Starts at 1, so the 0 expected below shows that the local solve resets it even when it
    // refuses.
    int found = 1;
    GkVector2d uv;
    double s = 0, gap = 0;
    GkVector3d point, normal;
    EXPECT_EQ(1007, plane->LocalLineIntersect(Unit(), GkVector3d(0, 0, 1), GkVector3d(0, 0, 0), GkExtent1d(-1, 1),
                                              1e-6, 1e-6, GkVector2d(0.5, 0.5), found, uv, s, gap, point, normal));
    EXPECT_EQ(0, found);
    EXPECT_EQ(2, capture.Count(1007));
}

// ---- curve/surface ---------------------------------------------------------------------

TEST_F(GlobalSolverTest, ParabolaCrossesAPlanePatchTwice)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // z(t) = 6t^2 - 6t + 1, zero at t = (3 -+ sqrt 3) / 6.
    std::unique_ptr<GkBSplineCurve> curve(
        BezierCurve(ctx, {GkVector3d(0.2, 0.5, 1), GkVector3d(0.5, 0.5, -2), GkVector3d(0.8, 0.5, 1)}));
    ASSERT_TRUE(curve);
    // The control heights 1, -2, 1 give (1 - t)^2 - 4t(1 - t) + t^2, which is the polynomial
    // above.
    ASSERT_EQ(1000, plane->GlobalCurveIntersect(Unit(), *curve, GkExtent1d(0, 1), 1e-7, solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    // About 0.211 and 0.789.
    double const t0 = (3.0 - std::sqrt(3.0)) / 6.0, t1 = (3.0 + std::sqrt(3.0)) / 6.0;
    EXPECT_NEAR(t0, solutions[0].m_sStart.m_dParameters[0], 1e-8);
    EXPECT_NEAR(t1, solutions[1].m_sStart.m_dParameters[0], 1e-8);
    // The control points are evenly spaced in x, so x = 0.2 + 0.6t, and on this unit patch u
    // equals x: about 0.327 for the first crossing.
    EXPECT_NEAR(0.2 + 0.6 * t0, solutions[0].m_sStart.m_dParameters[1], 1e-8);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[2], 1e-8);
    // Half the interval holds only the first crossing.
    ASSERT_EQ(1000, plane->GlobalCurveIntersect(Unit(), *curve, GkExtent1d(0, 0.5), 1e-7, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(t0, solutions[0].m_sStart.m_dParameters[0], 1e-8);
}

TEST_F(GlobalSolverTest, StraightSplineGoesThroughTheLineSolveWithItsOwnParameter)
{
    std::unique_ptr<GkBSplineSurface> cyl(Cylinder(ctx, 2.0, 3.0));
    // Two points make a curve of degree 1 that covers x from -5 to 5 while its parameter goes from
    // 0 to 1.
    std::unique_ptr<GkBSplineCurve> segment(BezierCurve(ctx, {GkVector3d(-5, 0.5, 1), GkVector3d(5, 0.5, 1)}));
    ASSERT_EQ(1000, cyl->GlobalCurveIntersect(Unit(), *segment, GkExtent1d(0, 1), 1e-7, solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    double const x = std::sqrt(4.0 - 0.25);
    // The distances 5 - x and 5 + x along the line are divided by the segment's length of 10,
    // giving about 0.306 and 0.694. Without the conversion the answers would fall outside the
    // curve's interval.
    EXPECT_NEAR((5.0 - x) / 10.0, solutions[0].m_sStart.m_dParameters[0], 1e-8);
    EXPECT_NEAR((5.0 + x) / 10.0, solutions[1].m_sStart.m_dParameters[0], 1e-8);
}

TEST_F(GlobalSolverTest, CurveOfAnotherKindIsSolvedWithoutBeingTakenForASpline)
{
    std::unique_ptr<GkBSplineSurface> ground(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // The wall x = 0.5, S(u, v) = (0.5, u, v - 0.5); its iso curve u = 0.4 is
    // the vertical line (0.5, 0.4, t - 0.5), which meets the ground at t = 0.5.
    std::unique_ptr<GkBSplineSurface> wall(
        PlanePatch(ctx, GkVector3d(0.5, 0, -0.5), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    // Built on the wall, which is declared earlier and so is destroyed after it.
    GkIsoCurve iso(*wall, GK_SURF_PARAM_U, 0.4, 1);
    iso.OnStack(&ctx);
    ASSERT_EQ(1000, ground->GlobalCurveIntersect(Unit(), iso, GkExtent1d(0, 1), 1e-7, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    // The meeting point is (0.5, 0.4, 0), and u and v on the ground are its x and y.
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[0], 1e-8);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[1], 1e-8);
    EXPECT_NEAR(0.4, solutions[0].m_sStart.m_dParameters[2], 1e-8);
}

// Curves meeting the unit plane patch once, on its boundary: leaving it from
// a corner or from a point of a side outward and upward, or crossing its
// plane just on a side. Each answer is there, whichever of the patch's sides
// lie far from the curve.
TEST_F(GlobalSolverTest, CurvesMeetingAPatchOnItsBoundaryMeetItThereOnly)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // One case: the three control points of a quadratic curve and the curve parameter, u and v of
    // its single meeting point.
    struct Row {
        const char* name;
        std::vector<GkVector3d> points;
        double t, u, v;
    };
    double const off = 5e-8; // within the tolerance of 1e-7
    // In the side rows the start lies 5e-8 beyond the side, half the tolerance, yet the hit must
    // be accepted. In the crossing rows the middle point pulls the curve to 0.25 * 0.5 + 0.5 * 0.6
    // + 0.25 * 0.5 = 0.55 along the side.
    const Row rows[] = {
        {"from corner (0, 0)", {{0, 0, 0}, {-0.2, -0.1, 0.3}, {-0.4, -0.4, 0.6}}, 0.0, 0.0, 0.0},
        {"from corner (1, 1)", {{1, 1, 0}, {1.2, 1.1, 0.3}, {1.4, 1.4, 0.6}}, 0.0, 1.0, 1.0},
        {"from corner (1, 0)", {{1, 0, 0}, {1.1, -0.2, 0.3}, {1.4, -0.4, 0.6}}, 0.0, 1.0, 0.0},
        {"from corner (0, 1)", {{0, 1, 0}, {-0.1, 1.2, 0.3}, {-0.4, 1.4, 0.6}}, 0.0, 0.0, 1.0},
        {"from side u = 1", {{1 + off, 0.3, 0}, {1.2, 0.3, 0.2}, {1.4, 0.4, 0.6}}, 0.0, 1.0, 0.3},
        {"from side v = 1", {{0.6, 1 + off, 0}, {0.6, 1.3, 0.3}, {0.7, 1.5, 0.5}}, 0.0, 0.6, 1.0},
        {"from side u = 0", {{-off, 0.7, 0}, {-0.2, 0.7, 0.2}, {-0.4, 0.6, 0.6}}, 0.0, 0.0, 0.7},
        {"from side v = 0", {{0.4, -off, 0}, {0.4, -0.3, 0.3}, {0.3, -0.5, 0.5}}, 0.0, 0.4, 0.0},
        // z(t) = 0.2 (2t - 1): the plane is crossed at t = 0.5, on the side.
        {"across side u = 1", {{1.2, 0.5, -0.2}, {1.0, 0.6, 0.0}, {0.8, 0.5, 0.2}}, 0.5, 1.0, 0.55},
        {"across side v = 1", {{0.5, 1.2, -0.2}, {0.6, 1.0, 0.0}, {0.5, 0.8, 0.2}}, 0.5, 0.55, 1.0},
    };
    for (Row const& row : rows) {
        // Adds the row's name to failures. A failed ASSERT still leaves the whole test, so later
        // rows don't run.
        SCOPED_TRACE(row.name);
        std::unique_ptr<GkBSplineCurve> curve(BezierCurve(ctx, row.points));
        ASSERT_TRUE(curve);
        ASSERT_EQ(1000, plane->GlobalCurveIntersect(Unit(), *curve, GkExtent1d(0, 1), 1e-7, solutions));
        // A corner belongs to two sides, so the exact count also rules out the same hit being
        // reported once for each.
        ASSERT_EQ(1u, solutions.GetSize());
        EXPECT_EQ(GK_ST_SINGLE_VALUE, solutions[0].m_lType);
        EXPECT_NEAR(row.t, solutions[0].m_sStart.m_dParameters[0], 1e-7);
        EXPECT_NEAR(row.u, solutions[0].m_sStart.m_dParameters[1], 1e-7);
        EXPECT_NEAR(row.v, solutions[0].m_sStart.m_dParameters[2], 1e-7);
    }
}

TEST_F(GlobalSolverTest, CurveAboveTheSurfaceMeetsNothing)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // The control heights 1, 0.5 and 1 are all above the patch, and the curve stays within the
    // hull of its control points.
    std::unique_ptr<GkBSplineCurve> curve(
        BezierCurve(ctx, {GkVector3d(0.2, 0.5, 1), GkVector3d(0.5, 0.5, 0.5), GkVector3d(0.8, 0.5, 1)}));
    ASSERT_EQ(1000, plane->GlobalCurveIntersect(Unit(), *curve, GkExtent1d(0, 1), 1e-7, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
}

TEST_F(GlobalSolverTest, CurveSurfaceDistanceOfAnArchAboveAPlane)
{
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // z(t) = 1 - t(1 - t): lowest (0.75) at t = 0.5.
    std::unique_ptr<GkBSplineCurve> curve(
        BezierCurve(ctx, {GkVector3d(0.2, 0.5, 1), GkVector3d(0.5, 0.5, 0.5), GkVector3d(0.8, 0.5, 1)}));
    // The lowest point (0.5, 0.5, 0.75) is directly above the patch, so its foot is at u = v =
    // 0.5.
    ASSERT_EQ(1000, plane->GlobalCurveSolve(Unit(), *curve, GkExtent1d(0, 1), 3, 1e-7, nullptr, nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(0.75, solutions[0].m_sStart.m_dValue, 1e-8);
    // Parameters get a wider bound than the distance, which is flat around its minimum: an error
    // of 1e-7 in t changes the height by only about 1e-14.
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[0], 1e-7);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[1], 1e-7);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[2], 1e-7);
}

// ---- surface/surface -------------------------------------------------------------------

TEST_F(GlobalSolverTest, DistanceBetweenTwoParallelPatches)
{
    std::unique_ptr<GkBSplineSurface> lower(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineSurface> upper(
        PlanePatch(ctx, GkVector3d(0.5, 0.2, 2), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // Every pair of facing points is 2 apart, so the nearest pair isn't unique. One answer is
    // asked for, and the checks accept whichever pair the solver picks.
    ASSERT_EQ(1000, lower->GlobalSurfaceSolve(Unit(), *upper, Unit(), 3, 1e-7, nullptr, nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dValue, 1e-8);
    GkSolutionEnd const& e = solutions[0].m_sStart;
    GkVector3d const p = At(*lower, e.m_dParameters[0], e.m_dParameters[1]);
    GkVector3d const q = At(*upper, e.m_dParameters[2], e.m_dParameters[3]);
    // The offset has to be straight up; a slanted pair would be farther apart than 2.
    ExpectNear(GkVector3d(0, 0, 2), q - p, 1e-8);
    // Both feet lie where the patches overlap in plan.
    EXPECT_GE(p.x, 0.5 - 1e-9);
    // The lower patch ends at 1 itself, so only the lower bounds of the overlap need a check.
    EXPECT_GE(p.y, 0.2 - 1e-9);
}

TEST_F(GlobalSolverTest, DistanceBetweenASphereAndAPlaneBelowIt)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 1.0));
    std::unique_ptr<GkBSplineSurface> plane(
        PlanePatch(ctx, GkVector3d(-2, -2, -3), GkVector3d(4, 0, 0), GkVector3d(0, 4, 0)));
    // The sphere's lowest point is at z = -1 and the patch at z = -3. The patch spans -2 to 2 in x
    // and y, so the foot below the centre is inside it.
    ASSERT_EQ(1000, plane->GlobalSurfaceSolve(Unit(), *sphere, Unit(), 3, 1e-7, nullptr, nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dValue, 1e-6);
}

TEST_F(GlobalSolverTest, PatchPairsWithinToleranceOfTwoTouchingPatches)
{
    std::unique_ptr<GkBSplineSurface> lower(
        PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineSurface> far(
        PlanePatch(ctx, GkVector3d(0, 0, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineSurface> wall(
        PlanePatch(ctx, GkVector3d(0.5, 0, -0.5), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    // The patches are 3 apart against a tolerance of 1e-6, so no pair qualifies.
    ASSERT_EQ(1000, lower->GlobalSurfaceSolve(Unit(), *far, Unit(), 0, 1e-6, nullptr, nullptr, 3, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
    // The wall stands at x = 0.5 from z = -0.5 to 0.5 and cuts through the lower patch.
    ASSERT_EQ(1000, lower->GlobalSurfaceSolve(Unit(), *wall, Unit(), 0, 1e-6, nullptr, nullptr, 3, solutions));
    ASSERT_GE(solutions.GetSize(), 1u);
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        // Answers of this kind carry two nodes and no parameters, so m_dParameters must not be
        // read from them.
        EXPECT_EQ(0u, solutions[i].m_lNumParameters);
        EXPECT_EQ(2u, solutions[i].m_lNumObjects);
        EXPECT_NE(nullptr, solutions[i].m_pNodes[0]);
        EXPECT_NE(nullptr, solutions[i].m_pNodes[1]);
    }
}

// ---- surface/surface intersection entry points -----------------------------------------

TEST_F(GlobalSolverTest, SurfaceIntersectionEntryPointsCheckTheirArguments)
{
    std::unique_ptr<GkBSplineSurface> a(PlanePatch(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineSurface> b(
        PlanePatch(ctx, GkVector3d(0.5, 0, -0.5), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    ReportCapture capture;
    // No edge choice: both default to used; the call reaches the intersector.
    long const status =
        a->GlobalSurfaceIntersect(ctx, Unit(), *b, Unit(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
    // Rules out only a refusal of the arguments; what the intersector then makes of the surfaces
    // is left open.
    EXPECT_NE(1007, status);

    GkTA<GkVector2d> uv(0, nullptr, 0), other(0, nullptr, 0);
    for (int i = 0; i < 3; ++i)
        uv.Add(GkVector2d(0.5, 0.1 * i));
    // One point against three: the two lists must pair up, and this call is refused because they
    // don't.
    other.Add(GkVector2d(0.1, 0.5));
    GkBSplineCurve *c = nullptr, *c1 = nullptr, *c2 = nullptr;
    GkTsectCurveType type = 0;
    double value = 0;
    // Drops whatever the call above reported, so that the count below covers the next call alone.
    capture.Clear();
    EXPECT_EQ(1007, a->PointBasedSurfaceIntersect(ctx, Unit(), *b, Unit(), uv, other, 0, 0, nullptr, nullptr, nullptr,
                                                  0, c, c1, c2, type, value));
    EXPECT_EQ(nullptr, c);
    EXPECT_EQ(1, capture.Count(1007));

    GkTA<GkVector2d> many(0, nullptr, 0), manyOther(0, nullptr, 0);
    // One pair more than the 20 allowed. The lists are equally long and the values end at 0.8,
    // inside the unit domain, so the number of pairs is the only reason to refuse.
    for (int i = 0; i < 21; ++i) {
        many.Add(GkVector2d(0.5, 0.04 * i));
        // On the wall, (0.04 i, 0.5) is the point (0.5, 0.04 i, 0), the same one that (0.5, 0.04
        // i) names on the first patch, so each pair is a true common point.
        manyOther.Add(GkVector2d(0.04 * i, 0.5));
    }
    capture.Clear();
    EXPECT_EQ(1007, a->PointBasedSurfaceIntersect(ctx, Unit(), *b, Unit(), many, manyOther, 0, 0, nullptr, nullptr,
                                                  nullptr, 0, c, c1, c2, type, value));
    EXPECT_EQ(nullptr, c1);
    // Twenty pairs fit the records: asserted, then handed on.
    many.SetSize(20);
    // Both lists have to shrink together, or the call would be refused for unequal lengths
    // instead.
    manyOther.SetSize(20);
    capture.Clear();
    EXPECT_NE(1007, a->PointBasedSurfaceIntersect(ctx, Unit(), *b, Unit(), many, manyOther, 0, 0, nullptr, nullptr,
                                                  nullptr, 0, c, c1, c2, type, value));
    // The full count of 20 raises one report of 1005, yet the call goes on instead of returning
    // 1007.
    EXPECT_EQ(1, capture.Count(1005));
    // The intersector may trace a curve through the pairs: the caller owns it.
    delete c;
    // The pointers started as null, and deleting null does nothing, so it needn't be known which
    // curves came back.
    delete c1;
    delete c2;
}

} // namespace
