// The plane's closed forms: iso curves, rays, point projection and solving,
// curve dropping, offsets, recognition in B-spline nets and coincidence.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkLine.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "support/GkTestSupport.h"

#include <cmath>
#include <vector>

namespace {

::testing::AssertionResult Near(const GkVector3d& a, const GkVector3d& b, double tol = 1e-9)
{
    // The check runs component by component, so two points that pass may be up to sqrt(3) * tol
    // apart. A NaN in either point makes a comparison false and so fails the check.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The arguments are the minimum corner and then the maximum corner, u before v in both. Box(0, 0,
// 10, 5) is u in [0, 10] and v in [0, 5].
GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

// Planes, nets and curves come from placement new on ctx or from factories that take it, and are
// handed back as raw pointers. The tests own them and delete them before the fixture and its
// context go away.
class PlaneCurvesTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;

    // A tilted plane with an unequal scale over [0, 10] x [0, 5]:
    // X = (0.6, 0.8, 0), Y = (0, 0, 1), normal (0.8, -0.6, 0), su = 2, sv = 3.
    GkPlane* Tilted()
    {
        // A point is O + u * su * X + v * sv * Y, so with these numbers (u, v) = (1, 1) gives (1 +
        // 1.2, 2 + 1.6, 3 + 3) = (2.2, 3.6, 6). The two scales differ, so a mix-up of u and v
        // shows in the results.
        return new (ctx) GkPlane(GkVector3d(1, 2, 3), GkVector3d(0.6, 0.8, 0), GkVector3d(0, 0, 1),
                                 GkVector2d(2, 3), Box(0, 0, 10, 5));
    }

    // A degree (du, dv) net with the points given row by row (v fastest) over
    // uniform clamped knots on [u0, u1] x [v0, v1] (no interior knots), with
    // the weights given in the same order or none.
    GkBSplineSurface* Net(unsigned long du, unsigned long dv, unsigned long nu, unsigned long nv,
                          const std::vector<GkVector3d>& pts, double u0 = 0, double u1 = 1, double v0 = 0,
                          double v1 = 1, const std::vector<double>& w = {})
    {
        // The points are appended in the order given, which has to be u row by u row with v
        // running fastest; weights follow the same order.
        GkTA<GkVector3d> points(ctx);
        for (auto const& p : pts)
            points.Add(p);
        GkTA<unsigned long> mu(ctx), mv(ctx);
        GkTA<double> ku(ctx), kv(ctx);
        auto knots = [](unsigned long n, unsigned long d, double a, double b, GkTA<unsigned long>& m,
                        GkTA<double>& k) {
            // The number of control points must exceed the degree: n equal to d would divide by
            // zero spans, and a smaller n would wrap the unsigned difference. Where n is greater
            // than d + 1 there are interior knots as well: 5 points of degree 1 give 4 spans with
            // knots at 0, 0.25, 0.5, 0.75 and 1.
            unsigned long const spans = n - d;
            for (unsigned long i = 0; i <= spans; ++i) {
                k.Add(a + (b - a) * double(i) / double(spans));
                // End knots of multiplicity d + 1 clamp the net to its corner points. The
                // multiplicities add up to 2(d + 1) + spans - 1 = n + d + 1, the count a B-spline
                // needs; for n = 5 and d = 1 that is 2 + 1 + 1 + 1 + 2 = 7.
                m.Add(i == 0 || i == spans ? d + 1 : 1);
            }
        };
        knots(nu, du, u0, u1, mu, ku);
        knots(nv, dv, v0, v1, mv, kv);
        // Without weights the array stays empty and its address is still passed, so the factory
        // sees an empty list and not a null pointer.
        GkTA<double> weights(ctx);
        for (double x : w)
            weights.Add(x);
        GkBSplineSurface* s = nullptr;
        // The helper returns a value, and the ASSERT macros work only in functions returning void.
        // A failed creation is therefore recorded as a test failure while s is still returned to
        // the caller.
        EXPECT_EQ(GkBSplineSurface::CreateCanonical(ctx, du, dv, points, GK_BSPLINE_SURFACE_FORM_GENERAL, mu, mv, ku,
                                                    kv, (GkKnotType)1, &weights, nullptr, s),
                  1000);
        return s;
    }

    // The first digit of a corner's name counts in u and the second in v: p01 is the corner at the
    // least u and the greatest v. The v range stays at its default of [0, 1].
    GkBSplineSurface* Bilinear(const GkVector3d& p00, const GkVector3d& p01, const GkVector3d& p10,
                               const GkVector3d& p11, double u0 = 0, double u1 = 1)
    {
        return Net(1, 1, 2, 2, {p00, p01, p10, p11}, u0, u1);
    }
};

} // namespace

// ---- projection, iso curves and rays ---------------------------------------------------

TEST_F(PlaneCurvesTest, ProjectionReadsTheParametersOfTheFoot)
{
    GkPlane* plane = Tilted();
    GkVector3d const o(1, 2, 3), x(0.6, 0.8, 0), y(0, 0, 1), z(0.8, -0.6, 0);
    GkVector2d uv;
    // The point is 6 along X, 6 along Y and 7 along the normal from the origin. Dividing by the
    // scales gives u = 6 / 2 = 3 and v = 6 / 3 = 2, and the height of 7 must drop out.
    EXPECT_EQ(plane->ProjectPointToUVDomain(o + 3.0 * 2.0 * x + 2.0 * 3.0 * y + 7.0 * z, uv), 1000);
    EXPECT_NEAR(uv.x, 3.0, 1e-12);
    EXPECT_NEAR(uv.y, 2.0, 1e-12);
    // Far outside the rectangle too: no clamping.
    EXPECT_EQ(plane->ProjectPointToUVDomain(o - 40.0 * x, uv), 1000);
    // -40 along X over a scale of 2 is u = -20, well below the rectangle's least u of 0.
    EXPECT_NEAR(uv.x, -20.0, 1e-12);
    delete plane;
}

// The iso curve must share its parameter with the surface parameter that is left free, so that
// evaluating it at t gives the surface point at that very u or v. A curve measured by arc length
// would fail, since the scales are 2 and 3.
TEST_F(PlaneCurvesTest, IsoCurveRunsInTheSurfaceParameter)
{
    GkPlane* plane = Tilted();
    GkBSplineCurve* curve = nullptr;
    // Direction 0 holds u at 2 and lets v run. With no rectangle given, the interval comes from
    // the plane's own rectangle, here v in [0, 5].
    ASSERT_EQ(plane->CreateIsoParametricCurve(ctx, 0, 2.0, 0.0, curve, nullptr), 1000);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetType(), 14010);
    EXPECT_NEAR(curve->GetNaturalInterval().GetMin(), 0.0, 1e-12);
    EXPECT_NEAR(curve->GetNaturalInterval().GetMax(), 5.0, 1e-12);
    for (double v : {0.0, 1.5, 5.0}) {
        GkVector3d a, b;
        ASSERT_EQ(curve->EvaluatePoint(v, a), 1000);
        plane->EvaluatePointFast(GkVector2d(2.0, v), b);
        EXPECT_TRUE(Near(a, b));
    }
    delete curve;
    // Direction 1 over a given rectangle runs in u.
    GkExtent2d const box = Box(1, 0, 4, 5);
    // Direction 1 holds v at 3, and the interval is now the u range [1, 4] of the box passed in,
    // not the plane's own [0, 10].
    ASSERT_EQ(plane->CreateIsoParametricCurve(ctx, 1, 3.0, 0.0, curve, &box), 1000);
    EXPECT_NEAR(curve->GetNaturalInterval().GetMin(), 1.0, 1e-12);
    EXPECT_NEAR(curve->GetNaturalInterval().GetMax(), 4.0, 1e-12);
    GkVector3d a, b;
    // At (4, 3) the point is the origin plus 8 along X and 9 along Y: (1 + 4.8, 2 + 6.4, 3 + 9) =
    // (5.8, 8.4, 12).
    ASSERT_EQ(curve->EvaluatePoint(4.0, a), 1000);
    plane->EvaluatePointFast(GkVector2d(4.0, 3.0), b);
    EXPECT_TRUE(Near(a, b));
    delete curve;
    delete plane;
}

// A ray starts at a parameter point and runs along u or v until it meets the rectangle's edge. It
// is delivered either as a curve in space or as one in the parameter plane.
TEST_F(PlaneCurvesTest, RayRunsToTheRectangleEdge)
{
    GkPlane* plane = Tilted();
    GkExtent2d const box = Box(0, 0, 10, 5);
    // Direction 1 runs in u and 0 in v; towardMax picks the upper or the lower edge. From (2, 1),
    // the row {0, 1, 0} raises v to 5 and ends at (2, 5), while {1, 0, 0} lowers v to 0 and ends
    // at (2, 0) in parameter space.
    struct Case {
        int uvSpace, towardMax, direction;
        GkVector2d end;
    } const cases[] = {{0, 0, 1, GkVector2d(0, 1)}, {0, 1, 1, GkVector2d(10, 1)}, {0, 1, 0, GkVector2d(2, 5)},
                       {1, 0, 0, GkVector2d(2, 0)}};
    for (auto const& c : cases) {
        GkBSplineCurve* ray = nullptr;
        ASSERT_EQ(plane->CreateSurfaceRay(ctx, box, GkVector2d(2, 1), c.uvSpace, c.towardMax, c.direction, 0.0, ray),
                  1000);
        ASSERT_NE(ray, nullptr);
        // Rays are parameterised over [0, 1] whatever their length, so 0 is the start point and 1
        // the point on the edge.
        EXPECT_NEAR(ray->GetNaturalInterval().GetMin(), 0.0, 1e-15);
        EXPECT_NEAR(ray->GetNaturalInterval().GetMax(), 1.0, 1e-15);
        GkVector3d start, end, wantStart, wantEnd;
        ASSERT_EQ(ray->EvaluatePoint(0.0, start), 1000);
        ASSERT_EQ(ray->EvaluatePoint(1.0, end), 1000);
        // A ray in parameter space carries (u, v) in x and y with z = 0. A ray in space is
        // compared with the plane evaluated at the same two parameter pairs.
        if (c.uvSpace) {
            wantStart = GkVector3d(2, 1, 0);
            wantEnd = GkVector3d(c.end.x, c.end.y, 0);
        } else {
            plane->EvaluatePointFast(GkVector2d(2, 1), wantStart);
            plane->EvaluatePointFast(c.end, wantEnd);
        }
        EXPECT_TRUE(Near(start, wantStart));
        EXPECT_TRUE(Near(end, wantEnd));
        delete ray;
    }
    // A start on the edge it runs to has no length.
    GkBSplineCurve* ray = nullptr;
    // The start has u = 0 and the ray runs in u toward the minimum, which is also 0. The call
    // answers 1007 and leaves the pointer null, so there is nothing to delete.
    EXPECT_EQ(plane->CreateSurfaceRay(ctx, box, GkVector2d(0, 1), 0, 0, 1, 0.0, ray), 1007);
    EXPECT_EQ(ray, nullptr);
    delete plane;
}

// ---- point solving ---------------------------------------------------------------------

TEST_F(PlaneCurvesTest, DropPointFastClampsOrDeclines)
{
    // This plane is z = 0 with unit scales and its origin at zero, so (u, v) equals (x, y) and the
    // height above the plane equals z.
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), Box(0, 0, 10, 5));
    GkExtent2d const box = Box(0, 0, 10, 5);
    GkSolutionArray solutions;
    // Foot at (12, 2) lies beyond umax: nearest is (10, 2), distance sqrt(4 + 9).
    GkVector3d const p(12, 2, 3);
    // Operation 3 asks for the nearest point of the rectangle, so a foot outside it is clamped to
    // the edge and still counts as a solution.
    ASSERT_EQ(plane->DropPointFast(box, 3, p, nullptr, 1e-6, nullptr, 0, solutions), 1000);
    ASSERT_EQ(solutions.GetSize(), 1u);
    EXPECT_EQ(solutions[0].m_lType, 2);
    EXPECT_EQ(solutions[0].m_lNumParameters, 2u);
    // The value is the distance in space from the given point to the clamped point, not its square
    // and not the height alone: 2 along u and 3 along z.
    EXPECT_NEAR(solutions[0].m_sStart.m_dValue, std::sqrt(13.0), 1e-12);
    EXPECT_NEAR(solutions[0].m_sStart.m_dParameters[0], 10.0, 1e-12);
    EXPECT_NEAR(solutions[0].m_sStart.m_dParameters[1], 2.0, 1e-12);
    EXPECT_EQ(solutions[0].m_lNumObjects, 1u);
    EXPECT_EQ(solutions[0].m_pObjects[0], plane);
    // The foot only when it lies on the rectangle.
    ASSERT_EQ(plane->DropPointFast(box, 5, p, nullptr, 1e-6, nullptr, 0, solutions), 1000);
    // The array held one solution from the previous call, so a size of zero shows that the fast
    // drop empties it before answering. Finding no foot is still reported with status 1000.
    EXPECT_EQ(solutions.GetSize(), 0u);
    ASSERT_EQ(plane->DropPointFast(box, 5, GkVector3d(4, 2, -3), nullptr, 1e-6, nullptr, 0, solutions), 1000);
    ASSERT_EQ(solutions.GetSize(), 1u);
    // The point lies 3 below the plane and the value is +3: distances carry no sign for the side.
    EXPECT_NEAR(solutions[0].m_sStart.m_dValue, 3.0, 1e-12);
    // On the surface within the tolerance only.
    ASSERT_EQ(plane->DropPointFast(box, 0, GkVector3d(4, 2, 0.5), nullptr, 0.1, nullptr, 0, solutions), 1000);
    // Operation 0 compares the height with the tolerance of 0.1: 0.5 is refused and 0.05 is
    // accepted.
    EXPECT_EQ(solutions.GetSize(), 0u);
    ASSERT_EQ(plane->DropPointFast(box, 0, GkVector3d(4, 2, 0.05), nullptr, 0.1, nullptr, 0, solutions), 1000);
    EXPECT_EQ(solutions.GetSize(), 1u);
    // The farthest point is not a fast drop.
    reports.Clear();
    // A refused operation returns before the array is emptied, so the one solution from the call
    // above is still there. Callers must look at the status before reading the array.
    EXPECT_EQ(plane->DropPointFast(box, 4, p, nullptr, 1e-6, nullptr, 0, solutions), 1001);
    EXPECT_EQ(reports.Count(1001), 1);
    EXPECT_EQ(solutions.GetSize(), 1u); // untouched
    delete plane;
}

// Operation 4 looks for the farthest points of a rectangle, which are among its corners; corners
// whose distances tie within the tolerance are reported together.
TEST_F(PlaneCurvesTest, FarthestPointsAreCornersWithinTheTolerance)
{
    // The plane starts with the rectangle [-5, 5] x [-5, 5], different from the box given to the
    // solver, so that the change of rectangle checked below can be seen.
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), Box(-5, -5, 5, 5));
    GkExtent2d const box = Box(0, 0, 10, 5);
    GkSolutionArray solutions;
    // The foot (5, 2.5) is the middle of the box, so the four corners are equally far: 5 in u, 2.5
    // in v and 1 in height, or sqrt(32.25).
    ASSERT_EQ(plane->GlobalPointSolveSTEP(box, 4, GkVector3d(5, 2.5, 1), 1e-9, nullptr, 0, solutions), 1000);
    ASSERT_EQ(solutions.GetSize(), 4u);
    // The corners come in a fixed order, u in the outer loop and v in the inner one. The
    // comparison goes by index, so another order would fail.
    double const want[4][2] = {{0, 0}, {0, 5}, {10, 0}, {10, 5}};
    for (unsigned long k = 0; k < 4; ++k) {
        EXPECT_NEAR(solutions[k].m_sStart.m_dParameters[0], want[k][0], 1e-12);
        EXPECT_NEAR(solutions[k].m_sStart.m_dParameters[1], want[k][1], 1e-12);
        EXPECT_NEAR(solutions[k].m_sStart.m_dValue, std::sqrt(25 + 6.25 + 1), 1e-12);
    }
    // The solve made the given box the plane's rectangle, and built its net.
    EXPECT_TRUE(plane->GetNaturalUVDomain().IsContainedBy(box));
    // Containment both ways round means that the two rectangles are equal; one way alone would
    // also pass for a smaller rectangle.
    EXPECT_TRUE(box.IsContainedBy(plane->GetNaturalUVDomain()));
    EXPECT_NE(plane->GetQdNurbPointer(), nullptr);
    // Beyond the (umax, vmax) corner the opposite corner alone is farthest; the
    // array is appended to, not emptied.
    ASSERT_EQ(plane->GlobalPointSolveSTEP(box, 4, GkVector3d(12, 7, 0), 1e-9, nullptr, 0, solutions), 1000);
    // The four corners of the first solve are kept and the new one comes after them at index 4. A
    // caller who wants just one answer set has to empty the array first.
    ASSERT_EQ(solutions.GetSize(), 5u);
    EXPECT_NEAR(solutions[4].m_sStart.m_dParameters[0], 0.0, 1e-12);
    EXPECT_NEAR(solutions[4].m_sStart.m_dParameters[1], 0.0, 1e-12);
    EXPECT_NEAR(solutions[4].m_sStart.m_dValue, std::sqrt(144.0 + 49.0), 1e-12);
    // The nearest point goes through the fast drop.
    ASSERT_EQ(plane->GlobalPointSolveSTEP(box, 3, GkVector3d(12, 7, 0), 1e-9, nullptr, 0, solutions), 1000);
    // The five earlier solutions are gone, because the fast drop empties the array, unlike the
    // farthest-point solve. The nearest point is the corner (10, 5), 2 away in both directions.
    ASSERT_EQ(solutions.GetSize(), 1u);
    EXPECT_NEAR(solutions[0].m_sStart.m_dValue, std::sqrt(4.0 + 4.0), 1e-12);
    // An unsupported operation is asserted and the solve goes on.
    reports.Clear();
    // Two codes are involved: the call returns 1001, while the assertion is counted under 1005.
    ASSERT_EQ(plane->GlobalPointSolveSTEP(box, 1, GkVector3d(12, 7, 0), 1e-9, nullptr, 0, solutions), 1001);
    EXPECT_EQ(reports.Count(1005), 1);
    delete plane;
}

// ---- curve dropping ----------------------------------------------------------------------

TEST_F(PlaneCurvesTest, DropCurveOfALineIsOneParameterLine)
{
    // The map from space to the plane's parameters is affine, so a straight segment lying in the
    // plane drops to a straight segment in (u, v), with nothing lost to approximation.
    GkPlane* plane = Tilted();
    GkExtent2d const box = Box(0, 0, 10, 5);
    GkVector3d a, b;
    plane->EvaluatePointFast(GkVector2d(1, 1), a);
    plane->EvaluatePointFast(GkVector2d(9, 4), b);
    GkLine* line = nullptr;
    ASSERT_EQ(GkLine::CreateLineSegment(ctx, 3, a, b, line), 1000);
    // The segment is moved from its natural interval to [2, 6]. The dropped curve has to follow
    // the same interval, which is why it is evaluated at 2 and 6 below and not at 0 and 1.
    ASSERT_EQ(line->EditParameterization(GkExtent1d(2.0, 6.0)), 1000);
    GkTA<GkBSplineCurve*> uvCurves(ctx);
    // Both outputs start at -1, a value that neither check below accepts, so the test shows that
    // the call wrote them.
    double achieved = -1.0, second = -1.0;
    ASSERT_EQ(plane->DropCurve(ctx, box, *line, GkExtent1d(2.0, 6.0), 1e-6, achieved, second, uvCurves), 1000);
    ASSERT_EQ(uvCurves.GetSize(), 1u);
    EXPECT_NEAR(achieved, 0.0, 1e-12);
    EXPECT_EQ(second, 0.0);
    GkBSplineCurve* uv = uvCurves[0];
    EXPECT_EQ(uv->GetType(), 14010);
    GkVector3d p;
    // At t = 2 the curve must be at the line's start (1, 1) and at t = 6 at its end (9, 4); z
    // reads 0 for a curve in the parameter plane.
    ASSERT_EQ(uv->EvaluatePoint(2.0, p), 1000);
    EXPECT_TRUE(Near(p, GkVector3d(1, 1, 0)));
    ASSERT_EQ(uv->EvaluatePoint(6.0, p), 1000);
    EXPECT_TRUE(Near(p, GkVector3d(9, 4, 0)));
    delete uv;
    delete line;
    delete plane;
}

TEST_F(PlaneCurvesTest, DropCurveOfAPlanarBSplineMapsItsControlPoints)
{
    GkPlane* plane = Tilted();
    GkExtent2d const box = Box(0, 0, 10, 5);
    // A quadratic rational arc-like curve lying in the plane.
    GkVector2d const uvs[3] = {GkVector2d(1, 1), GkVector2d(5, 4.5), GkVector2d(9, 1)};
    // The three parameter pairs lie inside the rectangle. With positive weights the curve stays in
    // the hull of its control points, so the whole curve lies over the rectangle.
    GkTA<GkVector3d> points(ctx);
    for (auto const& q : uvs) {
        GkVector3d p;
        plane->EvaluatePointFast(q, p);
        points.Add(p);
    }
    GkTA<unsigned long> mult(ctx);
    // Multiplicity 3 at both ends gives 6 knots, which matches 3 points + degree 2 + 1: a single
    // span without interior knots.
    mult.Add(3);
    mult.Add(3);
    GkTA<double> knots(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    GkTA<double> weights(ctx);
    weights.Add(1.0);
    weights.Add(0.5);
    weights.Add(1.0);
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateCanonical(ctx, 3, 2, points, (GkBSplineCurveForm)0, mult, knots, (GkKnotType)1,
                                              &weights, nullptr, curve),
              1000);
    GkTA<GkBSplineCurve*> uvCurves(ctx);
    double achieved = -1.0, second = -1.0;
    ASSERT_EQ(plane->DropCurve(ctx, box, *curve, GkExtent1d(0.0, 1.0), 1e-6, achieved, second, uvCurves), 1000);
    ASSERT_EQ(uvCurves.GetSize(), 1u);
    EXPECT_NEAR(achieved, 0.0, 1e-12);
    // The result is a true two-dimensional curve and not a spatial one with z = 0.
    EXPECT_EQ(uvCurves[0]->GetDim(), 2u);
    // The interior parameters show whether the weights came along. At t = 0.5 the middle weight of
    // 0.5 gives v = (0.25 + 1.125 + 0.25) / 0.75 = 2.17; without the weights it would be 2.75.
    for (double t : {0.0, 0.3, 0.5, 0.8, 1.0}) {
        GkVector3d c3, c2, back;
        ASSERT_EQ(curve->EvaluatePoint(t, c3), 1000);
        ASSERT_EQ(uvCurves[0]->EvaluatePoint(t, c2), 1000);
        plane->EvaluatePointFast(GkVector2d(c2.x, c2.y), back);
        EXPECT_TRUE(Near(back, c3, 1e-9)) << t;
    }
    delete uvCurves[0];
    // A line along the normal drops to one point: the general procedure runs
    // and maps both control points to the same parameters.
    GkVector3d base;
    plane->EvaluatePointFast(GkVector2d(3, 3), base);
    GkLine* normalLine = nullptr;
    ASSERT_EQ(GkLine::CreateLineSegment(ctx, 3, base, base + GkVector3d(0.8, -0.6, 0), normalLine), 1000);
    GkExtent1d const unit = normalLine->GetNaturalInterval();
    // The array still holds the pointer deleted above, so it is emptied before it is used again.
    uvCurves.ReSet();
    // The line climbs from height 0 to height 1, and the tolerance of 2 leaves room for that.
    long const status = plane->DropCurve(ctx, box, *normalLine, unit, 2.0, achieved, second, uvCurves);
    // The test accepts another status as well; results are examined just when the drop reports
    // 1000. The achieved distance is then 1, the height of the line's far end.
    if (status == 1000) {
        ASSERT_EQ(uvCurves.GetSize(), 1u);
        EXPECT_NEAR(achieved, 1.0, 1e-12);
        delete uvCurves[0];
    }
    delete normalLine;
    delete curve;
    delete plane;
}

TEST_F(PlaneCurvesTest, DropCurveLeavingTheRectangleGoesToTheGenericDrop)
{
    GkPlane* plane = Tilted();
    GkExtent2d const box = Box(0, 0, 10, 5);
    GkTA<GkVector3d> points(ctx);
    // The middle control point at v = 9 lies outside the rectangle. The curve itself peaks at t =
    // 0.5 with v = 0.25 + 4.5 + 0.25 = 5, on the upper edge, so the two outer control points are
    // inside and the middle one is what stands out.
    for (auto const& q : {GkVector2d(1, 1), GkVector2d(5, 9), GkVector2d(9, 1)}) {
        GkVector3d p;
        plane->EvaluatePointFast(q, p);
        points.Add(p);
    }
    GkTA<unsigned long> mult(ctx);
    mult.Add(3);
    mult.Add(3);
    GkTA<double> knots(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateCanonical(ctx, 3, 2, points, (GkBSplineCurveForm)0, mult, knots, (GkKnotType)1,
                                              nullptr, nullptr, curve),
              1000);
    GkTA<GkBSplineCurve*> closed(ctx), generic(ctx);
    double a1 = 0, s1 = 0, a2 = 0, s2 = 0;
    // The ordinary call goes through the plane's own version, which is expected to hand this curve
    // on to the generic drop.
    long const got = plane->DropCurve(ctx, box, *curve, GkExtent1d(0, 1), 1e-6, a1, s1, closed);
    // The qualified name calls the base class version directly, past the plane's override, and
    // supplies the reference answer. Status and number of curves are compared with that and not
    // with fixed values.
    long const want = plane->GkSurface::DropCurve(ctx, box, *curve, GkExtent1d(0, 1), 1e-6, a2, s2, generic);
    EXPECT_EQ(got, want);
    EXPECT_EQ(closed.GetSize(), generic.GetSize());
    for (unsigned long i = 0; i < closed.GetSize(); ++i)
        delete closed[i];
    for (unsigned long i = 0; i < generic.GetSize(); ++i)
        delete generic[i];
    delete curve;
    delete plane;
}

// An offset plane is the same plane with its origin moved along the normal. Equal parameters on
// the two planes therefore stay exactly the offset distance apart.
TEST_F(PlaneCurvesTest, OffsetMovesAlongTheNormalKeepingAxesScaleAndRectangle)
{
    GkPlane* plane = Tilted();
    GkTA<GkSurface*> results(ctx);
    // A negative distance moves against the normal: from (1, 2, 3) by -2 * (0.8, -0.6, 0) to
    // (-0.6, 3.2, 3).
    ASSERT_EQ(plane->CreateOffsetSurface(ctx, -2.0, 0.0, results), 1000);
    ASSERT_EQ(results.GetSize(), 1u);
    // The type code is asserted before the cast, since static_cast checks nothing at run time and
    // the array holds base class pointers.
    ASSERT_EQ(results[0]->GetType(), 15011);
    GkPlane* offset = static_cast<GkPlane*>(results[0]);
    GkAxis2Placement a, b;
    plane->GetCanonical(a);
    offset->GetCanonical(b);
    EXPECT_TRUE(Near(b.GetOrigin(), a.GetOrigin() - 2.0 * a.GetZAxis()));
    EXPECT_TRUE(Near(b.GetXAxis(), a.GetXAxis()));
    EXPECT_TRUE(Near(b.GetYAxis(), a.GetYAxis()));
    EXPECT_NEAR(offset->GetUVScale().x, 2.0, 1e-12);
    EXPECT_NEAR(offset->GetUVScale().y, 3.0, 1e-12);
    // The two containments together require the rectangle to be taken over unchanged.
    EXPECT_TRUE(offset->GetNaturalUVDomain().IsContainedBy(Box(0, 0, 10, 5)));
    EXPECT_TRUE(Box(0, 0, 10, 5).IsContainedBy(offset->GetNaturalUVDomain()));
    delete offset;
    delete plane;
}

// ---- recognition --------------------------------------------------------------------------

TEST_F(PlaneCurvesTest, BilinearPatchIsRecognisedWithItsParameterisation)
{
    // The expected origin is the point at u = v = 0, which need not be a corner of the patch. For
    // u in [2, 3] the scale is 10 per unit of u, so the origin lies 2 * 10 = 20 before the corner,
    // at x = -20.
    struct Case {
        double u0, u1;
        GkVector3d origin;
    } const cases[] = {{0, 1, GkVector3d(0, 0, 0)}, {2, 3, GkVector3d(-20, 0, 0)}};
    for (auto const& c : cases) {
        GkBSplineSurface* net = Bilinear(GkVector3d(0, 0, 0), GkVector3d(0, 5, 0), GkVector3d(10, 0, 0),
                                         GkVector3d(10, 5, 0), c.u0, c.u1);
        GkPlane* plane = nullptr;
        // The return value is a yes or no answer, 1 or 0, and not a status such as 1000.
        ASSERT_EQ(GkPlane::IsNurbSurfacePlane(ctx, net, plane, 1.0), 1);
        ASSERT_NE(plane, nullptr);
        GkAxis2Placement p;
        plane->GetCanonical(p);
        EXPECT_TRUE(Near(p.GetXAxis(), GkVector3d(1, 0, 0)));
        EXPECT_TRUE(Near(p.GetYAxis(), GkVector3d(0, 1, 0)));
        EXPECT_TRUE(Near(p.GetOrigin(), c.origin, 1e-9));
        // The scales are the edge lengths divided by the parameter ranges: 10 / 1 in u and 5 / 1
        // in v.
        EXPECT_NEAR(plane->GetUVScale().x, 10.0, 1e-12);
        EXPECT_NEAR(plane->GetUVScale().y, 5.0, 1e-12);
        EXPECT_TRUE(plane->GetNaturalUVDomain().IsContainedBy(Box(c.u0, 0, c.u1, 1)));
        // The plane keeps a copy of the very net.
        ASSERT_NE(plane->GetQdNurbPointer(), nullptr);
        EXPECT_NE(plane->GetQdNurbPointer(), net->GetQdNurbPointer());
        GkVector3d q;
        // Evaluated at the patch's own least parameters, the plane must give back the corner at
        // zero, whichever origin it was given.
        plane->EvaluatePointFast(GkVector2d(c.u0, 0), q);
        EXPECT_TRUE(Near(q, GkVector3d(0, 0, 0)));
        delete plane;
        delete net;
    }
}

TEST_F(PlaneCurvesTest, SlightlyTwistedPatchesAreTakenOnlyWithinTheDistanceBound)
{
    // One corner lifted by h; the distance bound is 1e-6 (1 + 10) = 1.1e-5.
    // A corner within half of it settles the answer (0, 1e-6); farther out the
    // samples decide: 7e-6 passes them, 8e-6, though within the bound at its
    // corner, does not, nor does 1e-4.
    struct Case {
        double h;
        int plane;
    } const cases[] = {{0.0, 1}, {1e-6, 1}, {7e-6, 1}, {8e-6, 0}, {1e-4, 0}};
    // The same lifts are tried with u starting at 0 and at 2. The second range puts the plane's
    // origin two patch lengths away from the patch, and the answers must not depend on that.
    for (double u0 : {0.0, 2.0})
        for (auto const& c : cases) {
            GkBSplineSurface* net = Bilinear(GkVector3d(0, 0, 0), GkVector3d(0, 5, 0), GkVector3d(10, 0, 0),
                                             GkVector3d(10, 5, c.h), u0, u0 + 1.0);
            GkPlane* plane = nullptr;
            EXPECT_EQ(GkPlane::IsNurbSurfacePlane(ctx, net, plane, 1.0), c.plane) << c.h << " " << u0;
            EXPECT_EQ(plane != nullptr, c.plane == 1);
            // The recognised plane passes through (10, 5, 0) at the lifted corner's parameters,
            // within 1e-9. With a lift of 7e-6 this shows that the plane follows the three flat
            // corners and does not share the lift out among the four.
            if (plane) {
                GkVector3d q;
                plane->EvaluatePointFast(GkVector2d(u0 + 1.0, 1.0), q);
                EXPECT_TRUE(Near(q, GkVector3d(10, 5, 0), 1e-9)) << c.h;
            }
            // For a refused patch the pointer is still null, and deleting null does nothing.
            delete plane;
            delete net;
        }
}

TEST_F(PlaneCurvesTest, RationalNetsAreTakenOnlyWithinTheDistanceBound)
{
    // The twisted patches above with the far row weighed a billionth more:
    // parameters moved by some 1e-8, far inside the distance bound, so the
    // samples alone give the answers they give there.
    struct Case {
        double h;
        int plane;
    } const cases[] = {{0.0, 1}, {1e-6, 1}, {5e-6, 1}, {1e-4, 0}, {1.0, 0}};
    double const w = 1.0 + 1e-9;
    for (auto const& c : cases) {
        GkBSplineSurface* net = Net(1, 1, 2, 2,
                                    {GkVector3d(0, 0, 0), GkVector3d(0, 5, 0), GkVector3d(10, 0, 0),
                                     GkVector3d(10, 5, c.h)},
                                    0, 1, 0, 1, {1, 1, w, w});
        // Without this guard, a factory that dropped weights so close to 1 would turn the cases
        // below into a repeat of the polynomial ones.
        ASSERT_TRUE(net->IsRational());
        GkPlane* plane = nullptr;
        EXPECT_EQ(GkPlane::IsNurbSurfacePlane(ctx, net, plane, 1.0), c.plane) << c.h;
        EXPECT_EQ(plane != nullptr, c.plane == 1) << c.h;
        delete plane;
        delete net;
    }
    // A quarter of a cylinder of radius 2 and a flat quarter disc of the same
    // arc: the disc is flat but not an affine image of its parameters.
    double const s = std::sqrt(0.5);
    // The points (2, 0), (2, 2) and (0, 2) with a middle weight of sqrt(0.5) = cos 45 degrees form
    // an exact quarter circle of radius 2. The second point of each pair repeats the first at z =
    // 3, so v runs along the axis.
    std::vector<GkVector3d> const tube = {GkVector3d(2, 0, 0), GkVector3d(2, 0, 3), GkVector3d(2, 2, 0),
                                          GkVector3d(2, 2, 3), GkVector3d(0, 2, 0), GkVector3d(0, 2, 3)};
    // Here v runs inward, from the arc of radius 2 to one of radius 0.5, in the plane z = 0.
    // Distance from a plane cannot reject this net; its curved parameter lines have to.
    std::vector<GkVector3d> const disc = {GkVector3d(2, 0, 0), GkVector3d(0.5, 0, 0), GkVector3d(2, 2, 0),
                                          GkVector3d(0.5, 0.5, 0), GkVector3d(0, 2, 0), GkVector3d(0, 0.5, 0)};
    for (auto const* points : {&tube, &disc}) {
        // Weights follow the points with v fastest, so each u row repeats its weight for both ends
        // in v.
        GkBSplineSurface* net = Net(2, 1, 3, 2, *points, 0, 1, 0, 1, {1, 1, s, s, 1, 1});
        // Raising the last argument a thousandfold must not turn either net into a plane.
        for (double factor : {1.0, 1000.0}) {
            GkPlane* plane = nullptr;
            EXPECT_EQ(GkPlane::IsNurbSurfacePlane(ctx, net, plane, factor), 0) << factor;
            EXPECT_EQ(plane, nullptr);
        }
        delete net;
    }
}

TEST_F(PlaneCurvesTest, DenseOrUnevenNetsAreNotRecognised)
{
    // Flat, but 5 x 2 control points.
    std::vector<GkVector3d> flat;
    // The points are flat and evenly spaced, so the surface is an affine image of its parameters.
    // The refusal thus comes from the size of the net and not from its shape.
    for (int i = 0; i < 5; ++i) {
        flat.push_back(GkVector3d(i, 0, 0));
        flat.push_back(GkVector3d(i, 1, 0));
    }
    GkBSplineSurface* dense = Net(1, 1, 5, 2, flat);
    // One pointer serves the three checks in this test. It must stay null throughout, since a
    // refused net hands out no plane and nothing here deletes one.
    GkPlane* plane = nullptr;
    EXPECT_EQ(GkPlane::IsNurbSurfacePlane(ctx, dense, plane, 1.0), 0);
    EXPECT_EQ(plane, nullptr);
    delete dense;
    // Flat bicubic with unevenly spaced control points: not an affine map.
    std::vector<GkVector3d> uneven;
    // An affine map of degree 3 needs evenly spaced control points, 0, 1, 2, 3 over this range.
    // Here x jumps from 0.2 to 2.5, so the net is flat while its parameters run unevenly.
    double const xs[4] = {0, 0.2, 2.5, 3}, ys[4] = {0, 1.5, 1.8, 3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            uneven.push_back(GkVector3d(xs[i], ys[j], 0));
    GkBSplineSurface* bicubic = Net(3, 3, 4, 4, uneven);
    for (double factor : {1.0, 10.0, 100.0, 1000.0})
        EXPECT_EQ(GkPlane::IsNurbSurfacePlane(ctx, bicubic, plane, factor), 0);
    EXPECT_EQ(plane, nullptr);
    delete bicubic;
    // A cylinder's net is not a plane.
    GkBSplineSurface* bent = Bilinear(GkVector3d(0, 0, 0), GkVector3d(0, 5, 0), GkVector3d(10, 0, 0),
                                      GkVector3d(10, 5, 3));
    // The net is a bilinear patch with one corner lifted by 3, the same kind of twist as in the
    // cases above but far larger. A factor of 1000 does not bring it in.
    EXPECT_EQ(GkPlane::IsNurbSurfacePlane(ctx, bent, plane, 1000.0), 0);
    delete bent;
}

TEST_F(PlaneCurvesTest, EvenBicubicNetIsRecognisedAndLoweredToDegreeOne)
{
    // The bilinear patch degree-elevated to 3 x 3: control points evenly spaced.
    std::vector<GkVector3d> pts;
    // Control points at thirds of the range make a cubic reproduce a linear function exactly, so
    // this net is x = 10u, y = 5v, z = 1 written with degree 3.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pts.push_back(GkVector3d(10.0 * i / 3.0, 5.0 * j / 3.0, 1.0));
    GkBSplineSurface* net = Net(3, 3, 4, 4, pts);
    GkPlane* plane = nullptr;
    ASSERT_EQ(GkPlane::IsNurbSurfacePlane(ctx, net, plane, 1.0), 1);
    // The plane keeps a net of degree 1 in both directions in place of the 3 x 3 it was recognised
    // from.
    EXPECT_EQ(plane->GetDegree(0), 1u);
    EXPECT_EQ(plane->GetDegree(1), 1u);
    GkVector3d a, b;
    // The qualified call evaluates the plane's B-spline side and the plain call the plane itself.
    // Both must describe the same surface: (0.3, 0.7) gives (3, 3.5, 1).
    ASSERT_EQ(plane->GkBSplineSurface::EvaluatePoint(GkVector2d(0.3, 0.7), a), 1000);
    ASSERT_EQ(plane->EvaluatePoint(GkVector2d(0.3, 0.7), b), 1000);
    EXPECT_TRUE(Near(a, b, 1e-9));
    EXPECT_TRUE(Near(b, GkVector3d(3, 3.5, 1), 1e-9));
    delete plane;
    delete net;
}

// Mended: a Y axis leaning to either side of perpendicular is straightened;
// a negative X.Y used to pass unchanged to the placement.
TEST_F(PlaneCurvesTest, LeaningAxesAreStraightenedWhateverTheSign)
{
    // Both far corners in v are shifted by lean * 5, so the patch remains a flat parallelogram.
    // Its unit axes have a dot product of about 1e-9 with the sign of the lean.
    for (double lean : {1e-9, -1e-9}) {
        GkBSplineSurface* net = Bilinear(GkVector3d(0, 0, 0), GkVector3d(lean * 5, 5, 0), GkVector3d(10, 0, 0),
                                         GkVector3d(10 + lean * 5, 5, 0));
        GkPlane* plane = nullptr;
        // The captured reports are cleared in each round, so the count below belongs to one lean
        // alone.
        reports.Clear();
        ASSERT_EQ(GkPlane::IsNurbSurfacePlane(ctx, net, plane, 1.0), 1) << lean;
        GkAxis2Placement p;
        plane->GetCanonical(p);
        // The bound of 1e-15 is a million times smaller than the lean of 1e-9, so axes taken over
        // as they are would fail.
        EXPECT_LT(std::fabs(p.GetXAxis().Dot(p.GetYAxis())), 1e-15) << lean;
        EXPECT_EQ(reports.Count(1007), 0) << lean;
        EXPECT_TRUE(Near(p.GetZAxis(), GkVector3d(0, 0, 1), 1e-12));
        delete plane;
        delete net;
    }
}

// ---- coincidence ----------------------------------------------------------------------------

TEST_F(PlaneCurvesTest, CoincidenceOfMovedAndSwappedPlanes)
{
    GkPlane* plane = Tilted();
    GkPlane* moved = new (ctx) GkPlane(*plane);
    GkAxis2Placement shift;
    // The shift is half a unit along the plane's own normal, so the copy stays parallel and
    // exactly 0.5 away. That lies within the tolerance of 1.0 and beyond the 0.4 tried next.
    shift.Translate(0.5 * GkVector3d(0.8, -0.6, 0));
    ASSERT_EQ(moved->Transform(shift, nullptr), 1000);
    int coincident = -1, reversed = -1;
    double distance = -1;
    ASSERT_EQ(plane->CoincidenceCheck(*moved, 1.0, coincident, distance, reversed), 1000);
    EXPECT_EQ(coincident, 1);
    EXPECT_NEAR(distance, 0.5, 1e-12);
    EXPECT_EQ(reversed, 0);
    ASSERT_EQ(plane->CoincidenceCheck(*moved, 0.4, coincident, distance, reversed), 1000);
    EXPECT_EQ(coincident, 0);

    GkPlane* swapped = new (ctx) GkPlane(*plane);
    // Exchanging u and v exchanges the two axes, and Y x X is the opposite of X x Y. The points
    // stay where they were while the normal turns round, so the planes coincide with the reversed
    // flag set.
    ASSERT_EQ(swapped->SwapUV(), 1000);
    ASSERT_EQ(plane->CoincidenceCheck(*swapped, 1e-6, coincident, distance, reversed), 1000);
    EXPECT_EQ(coincident, 1);
    EXPECT_EQ(reversed, 1);

    GkAxis2Placement frame;
    GkCylinder* cylinder = nullptr;
    ASSERT_EQ(GkCylinder::CreateCanonical(ctx, frame, 1.0, cylinder), 1000);
    // The flags are set back to -1 so that the zeros expected below must come from this call and
    // cannot be left over.
    coincident = -1;
    reversed = -1;
    // Even a tolerance of 1e6, far larger than both shapes, gives no coincidence with a cylinder:
    // the kind of surface decides. This is a normal answer with status 1000 and not an error.
    ASSERT_EQ(plane->CoincidenceCheck(*cylinder, 1e6, coincident, distance, reversed), 1000);
    EXPECT_EQ(coincident, 0);
    EXPECT_EQ(reversed, 0);
    delete cylinder;
    delete swapped;
    delete moved;
    delete plane;
}

// The nearer rectangle may lie close to the other plane while the other's
// corners stand off this one: the answer is the farther of the two, from
// either plane, and a distance is only given with a coincidence.
TEST_F(PlaneCurvesTest, CoincidenceTakesTheFartherRectangle)
{
    // The two planes share the X axis and are tilted against each other by this angle, so the
    // distance between them grows with y.
    double const angle = 1e-3;
    GkPlane* wide = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                      GkVector2d(1, 1), Box(-10, -10, 10, 10));
    GkPlane* small = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                       GkVector3d(0, std::cos(angle), std::sin(angle)), GkVector2d(1, 1),
                                       Box(-0.01, -0.01, 0.01, 0.01));
    // The wide corners stand 10 * sin(1e-3), about 0.01, off the small plane. The small corners
    // stand just 0.01 * sin(1e-3), about 1e-5, off the wide one.
    double const far = 10.0 * std::sin(angle); // the wide corners off the small plane
    struct Case {
        double tolerance;
        int coincident;
    };
    // Tolerances of 2e-5 and 1e-3 lie between those two distances: judged by the small rectangle
    // alone they would pass, and judged by both they must fail. 0.1 exceeds both and passes.
    for (Case c : {Case{1e-3, 0}, Case{2e-5, 0}, Case{0.1, 1}}) {
        // Both orders are run, because the answer must not depend on which plane makes the call.
        for (int order = 0; order < 2; ++order) {
            GkPlane* a = order ? small : wide;
            GkPlane* b = order ? wide : small;
            int coincident = -1, reversed = -1;
            double distance = -1.0;
            ASSERT_EQ(a->CoincidenceCheck(*b, c.tolerance, coincident, distance, reversed), 1000);
            EXPECT_EQ(coincident, c.coincident) << c.tolerance << " " << order;
            EXPECT_EQ(reversed, 0) << c.tolerance << " " << order;
            // On a coincidence the farther distance is reported. Otherwise the output keeps its
            // -1, so a caller must check the flag before using the distance.
            if (c.coincident)
                EXPECT_NEAR(distance, far, 1e-15) << order;
            else
                EXPECT_EQ(distance, -1.0) << c.tolerance << " " << order;
        }
    }
    delete small;
    delete wide;
}

// The two rectangles lie in the same plane with a gap between u = 1 and u = 2. The union is the
// rectangle around both, gap included.
TEST_F(PlaneCurvesTest, UnionWidensBothRectangles)
{
    GkPlane* a = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                   Box(0, 0, 1, 1));
    GkPlane* b = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                   Box(2, 0, 3, 1));
    int done = 0;
    // The call changes its argument as well as the plane it is made on, so both must be owned and
    // writable by the caller.
    ASSERT_EQ(a->UnionCoincidenceDomains(b, done), 1000);
    EXPECT_EQ(done, 1);
    for (GkPlane* p : {a, b}) {
        EXPECT_TRUE(p->GetNaturalUVDomain().IsContainedBy(Box(0, 0, 3, 1)));
        EXPECT_TRUE(Box(0, 0, 3, 1).IsContainedBy(p->GetNaturalUVDomain()));
        // Both planes have a net after the widening.
        EXPECT_NE(p->GetQdNurbPointer(), nullptr);
    }
    // Against another kind nothing happens.
    GkAxis2Placement frame;
    GkCylinder* cylinder = nullptr;
    ASSERT_EQ(GkCylinder::CreateCanonical(ctx, frame, 1.0, cylinder), 1000);
    // The flag was 1 from the first union, so the 0 is written by this call. A surface of another
    // kind is no error: the status is still 1000.
    ASSERT_EQ(a->UnionCoincidenceDomains(cylinder, done), 1000);
    EXPECT_EQ(done, 0);
    delete cylinder;
    delete a;
    delete b;
}

// Planes placed apart: each rectangle is [0, 2] x [0, 2] in its own
// parameters, but B starts at (1, 1, 0), so the union is [0, 3]^2 in A's
// parameters and [-1, 2]^2 in B's.
TEST_F(PlaneCurvesTest, UnionOfPlanesPlacedApartCoversBothRectangles)
{
    GkPlane* a = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                   Box(0, 0, 2, 2));
    GkPlane* b = new (ctx) GkPlane(GkVector3d(1, 1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                   Box(0, 0, 2, 2));
    int done = 0;
    ASSERT_EQ(a->UnionCoincidenceDomains(b, done), 1000);
    EXPECT_EQ(done, 1);
    struct Expected {
        GkPlane* plane;
        GkExtent2d box;
    } const cases[] = {{a, Box(0, 0, 3, 3)}, {b, Box(-1, -1, 2, 2)}};
    // The boxes differ in numbers but cover the same square in space: b's corner (-1, -1) is the
    // point (0, 0, 0), a's own minimum, and b's corner (2, 2) is (3, 3, 0), a's maximum.
    for (const Expected& c : cases) {
        const GkExtent2d d = c.plane->GetNaturalUVDomain();
        EXPECT_NEAR(c.box.GetMin().x, d.GetMin().x, 1e-12);
        EXPECT_NEAR(c.box.GetMin().y, d.GetMin().y, 1e-12);
        EXPECT_NEAR(c.box.GetMax().x, d.GetMax().x, 1e-12);
        EXPECT_NEAR(c.box.GetMax().y, d.GetMax().y, 1e-12);
    }
    delete a;
    delete b;
}

// ---- plane/plane: oriented boxes --------------------------------------------------------------

TEST_F(PlaneCurvesTest, CoplanarPlanesApartInTheirOwnAxesGiveNothing)
{
    double const a = 1.0 / std::sqrt(3.0), b = 1.0 / std::sqrt(2.0);
    // Both vectors have unit length and are perpendicular, since a * b - a * b + 0 = 0. Neither
    // lies along a coordinate axis, so boxes aligned with the axes are much larger than the
    // rectangles themselves.
    GkVector3d const x(a, a, a), y(b, -b, 0);
    GkPlane* p = new (ctx) GkPlane(GkVector3d(0, 0, 0), x, y, GkVector2d(1, 1), Box(0, 0, 1, 1));
    // Coplanar, 0.1 beyond p along Y: the 3-D boxes overlap, the oriented ones do not.
    GkPlane* q = new (ctx) GkPlane(GkVector3d(0, 0, 0), x, y, GkVector2d(1, 1), Box(0, 1.1, 1, 2.1));
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkTsectCurveType> types(ctx);
    int fallback = -1;
    double const tol = 1e-6;
    // In x, p spans about [0, 1.28] and q starts at 1.1 * 0.707 = 0.78, so axis-aligned boxes
    // cannot tell them apart. Along Y the ranges [0, 1] and [1.1, 2.1] are 0.1 apart, far more
    // than the tolerance of 1e-6.
    ASSERT_EQ(p->IntersectWithPlane(ctx, Box(0, 0, 1, 1), *q, Box(0, 1.1, 1, 2.1), nullptr, &tol, nullptr, fallback,
                                    &curves, nullptr, nullptr, &types, nullptr),
              1000);
    // A fallback of 0 with an empty array is a final answer: the planes do not meet within their
    // rectangles.
    EXPECT_EQ(fallback, 0);
    EXPECT_EQ(curves.GetSize(), 0u);
    // Overlapping rectangles on the same plane go to the general intersector.
    GkPlane* r = new (ctx) GkPlane(GkVector3d(0, 0, 0), x, y, GkVector2d(1, 1), Box(0, 0.5, 1, 1.5));
    // The v ranges [0, 1] and [0.5, 1.5] share [0.5, 1], so the planes meet in an area and not in
    // a curve.
    ASSERT_EQ(p->IntersectWithPlane(ctx, Box(0, 0, 1, 1), *r, Box(0, 0.5, 1, 1.5), nullptr, &tol, nullptr, fallback,
                                    &curves, nullptr, nullptr, &types, nullptr),
              1000);
    // The array is empty here too, but the flag is 1, so the question is still open. A caller who
    // reads just the number of curves would take an overlap for no contact.
    EXPECT_EQ(fallback, 1);
    EXPECT_EQ(curves.GetSize(), 0u);
    delete r;
    delete q;
    delete p;
}

TEST_F(PlaneCurvesTest, CrossingPlanesMeetInASegmentAlongTheNormalsCross)
{
    // This is the plane z = 0 over [0, 4] x [0, 4], with normal (0, 0, 1) and parameters equal to
    // x and y.
    GkPlane* a = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                   Box(0, 0, 4, 4));
    // The plane x = 1, over y in [1, 3] and z in [-1, 1].
    GkPlane* b = new (ctx) GkPlane(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), GkVector2d(1, 1),
                                   Box(1, -1, 3, 1));
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkTsectCurveType> types(ctx);
    GkTA<double> values(ctx);
    int fallback = -1;
    // The tolerance that the previous test passed is null here, and the call still succeeds.
    ASSERT_EQ(a->IntersectWithPlane(ctx, Box(0, 0, 4, 4), *b, Box(1, -1, 3, 1), nullptr, nullptr, nullptr, fallback,
                                    &curves, nullptr, nullptr, &types, &values),
              1000);
    EXPECT_EQ(fallback, 0);
    ASSERT_EQ(curves.GetSize(), 1u);
    EXPECT_EQ(types[0], 1);
    // The types and values arrays run parallel to the curves, so index 0 in them belongs to
    // curves[0].
    EXPECT_EQ(values[0], 0.0);
    // n1 x n2 = z x x = y: the segment runs from (1, 1, 0) to (1, 3, 0).
    GkExtent1d const t = curves[0]->GetNaturalInterval();
    // The ends are read from the curve's own interval, so the test does not fix its
    // parameterisation. It does fix the direction: a segment running from y = 3 to y = 1 would
    // fail.
    GkVector3d s, e;
    ASSERT_EQ(curves[0]->EvaluatePoint(t.GetMin(), s), 1000);
    ASSERT_EQ(curves[0]->EvaluatePoint(t.GetMax(), e), 1000);
    EXPECT_TRUE(Near(s, GkVector3d(1, 1, 0), 1e-5));
    EXPECT_TRUE(Near(e, GkVector3d(1, 3, 0), 1e-5));
    delete curves[0];
    // Moved beyond a's rectangle, b's boxes lie apart: no curve.
    GkPlane* far = new (ctx) GkPlane(GkVector3d(6, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), GkVector2d(1, 1),
                                     Box(1, -1, 3, 1));
    // The plane now stands at x = 6 while a's rectangle ends at x = 4. The infinite planes still
    // cross, so it is the rectangles that rule out a curve.
    ASSERT_EQ(a->IntersectWithPlane(ctx, Box(0, 0, 4, 4), *far, Box(1, -1, 3, 1), nullptr, nullptr, nullptr, fallback,
                                    &curves, nullptr, nullptr, &types, &values),
              1000);
    // The array still held the deleted curve when the call began, so a size of zero shows that the
    // intersection empties it first. Curves from an earlier call must be deleted or taken out
    // before the array is passed again.
    EXPECT_EQ(curves.GetSize(), 0u);
    EXPECT_EQ(fallback, 0);
    delete far;
    delete b;
    delete a;
}
