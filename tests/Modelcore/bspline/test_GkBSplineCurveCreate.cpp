// Circular and elliptic arcs, arcs through points, and conics from their
// plane equation: record layout and points checked by hand.

#include "BSplineTestSupport.h"
#include "../../../Modelcore/src/GkCurveInternal.h"
#include "gkos_memory.h"

#include "GkAxis2Placement.h"
#include "GkCircle.h"
#include "GkEllipse.h"
#include "GkHyperbola.h"
#include "GkParabola.h"

#include <cfloat>
#include <cmath>
#include <vector>
#include <cstring>
#include <memory>

using namespace bspline_tests;

namespace {

// Builds NURBS curves through the static factories of GkBSplineCurve and checks them two ways: by
// reading degree, knots, weights and control points straight from the record, and by evaluating
// points and comparing them with geometry worked out by hand. A factory returns a status and hands
// the curve back through a reference argument; the tests then move that raw pointer into an Owned,
// which frees it. Success is status 1000, while refused input is expected to give 1001, 1005 or
// 1007. The fixture takes its context ctx from CurveTest and adds the sampling helpers that the
// arc tests share.
constexpr double kPi = 3.141592653589793;

// Frees a factory's curve when the test scope ends, including the early return of a failed ASSERT.
// unique_ptr skips the deleter for a null pointer, so an Owned may also hold the result of a
// refused call.
struct CurveDeleter {
    void operator()(GkBSplineCurve* c) const { delete c; }
};
using Owned = std::unique_ptr<GkBSplineCurve, CurveDeleter>;

class CurveCreateTest : public CurveTest {
protected:
    // The status check is an EXPECT because a fatal ASSERT cannot be used in a function that
    // returns a value. If the evaluation fails, the test is marked failed and goes on with
    // whatever p holds, which starts as the origin.
    GkVector3d At(const GkCurve& curve, double t)
    {
        GkVector3d p(0, 0, 0);
        EXPECT_EQ(1000, curve.EvaluatePoint(t, p));
        return p;
    }
    // Samples the whole natural interval and checks every point's distance
    // from the centre in the placement's plane.
    void ExpectOnCircle(const GkBSplineCurve& curve, GkVector3d centre, double r)
    {
        // The range is read from the curve because the layouts need not share one. With i from 0
        // to 20 there are 21 samples, and both ends of the interval are among them.
        GkExtent1d const iv = curve.GetNaturalInterval();
        for (int i = 0; i <= 20; ++i) {
            GkVector3d const p = At(curve, iv.GetMin() + (iv.GetMax() - iv.GetMin()) * i / 20.0);
            EXPECT_NEAR(r, (p - centre).Length(), 1e-9) << "sample " << i;
        }
    }
};

// Compares component by component, so a failure names the coordinate that is off. The tolerance
// bounds each coordinate separately, not the distance between the points.
void ExpectPoint(GkVector3d expected, GkVector3d actual, double tol = 1e-9)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// ---------------------------------------------------------------------------
// Circle segments

TEST_F(CurveCreateTest, ArcPolygonsAreThoseOfTheArcsMade)
{
    // Frames, radii and turns, both layouts; then arguments refused alike.
    GkVector3d x(1.0, 2.0, 0.5), z(-2.0, 1.0, 0.0);
    // Before scaling, x and z are already perpendicular: 1 * -2 + 2 * 1 + 0.5 * 0 = 0. Their cross
    // product therefore completes a right-angled frame that is aligned with no coordinate axis.
    ASSERT_EQ(1000, x.Unitize());
    ASSERT_EQ(1000, z.Unitize());
    GkVector3d y = z * x;
    ASSERT_EQ(1000, y.Unitize());
    GkAxis2Placement slanted, plain;
    ASSERT_EQ(1000, slanted.SetCanonical(GkVector3d(0.5, -2.0, 3.0), x, y));
    // One call and the status it must give. The same arguments go to the curve factory and to the
    // polygon function, so a single status field serves both.
    struct Case {
        GkAxis2Placement const* frame;
        double radius, start, end;
        GkNurbCircleParam layout;
        long status;
    } const cases[] = {
        {&plain, 1.0, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, 1000},
        {&plain, 2.0, 0.0, 180.0, GK_NURB_CIRCLE_QUADRATIC, 1000},
        {&slanted, 0.3, 30.0, 250.0, GK_NURB_CIRCLE_QUADRATIC, 1000},
        {&slanted, 7.5, 0.0, 90.0, GK_NURB_CIRCLE_QUINTIC, 1000},
        {&slanted, 1e-3, 300.0, 60.0, GK_NURB_CIRCLE_QUADRATIC, 1000},
        {&plain, 0.0, 0.0, 90.0, GK_NURB_CIRCLE_QUADRATIC, 1007},
        {&plain, 1.0, 0.0, 400.0, GK_NURB_CIRCLE_QUADRATIC, 1007},
    };
    // The first five cases succeed, and their polygons are compared. The last two, a zero radius
    // and an end angle of 400, check that both functions refuse with the same status.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.radius);
        SCOPED_TRACE(c.end);
        ReportCapture reports;
        GkBSplineCurve* made = nullptr;
        long const status =
            GkBSplineCurve::CreateCircleSegment(ctx, 3, *c.frame, c.radius, c.start, c.end, c.layout, made);
        // Ownership is taken before the first check, so no later exit from this iteration can leak
        // the curve.
        Owned owned(made);
        GkTA<GkVector3d> points(0, nullptr, 0);
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.status, gk_circle_segment_polygon(ctx, *c.frame, c.radius, c.start, c.end, c.layout, points));
        // A refused case has no curve to compare with, so the loop moves on before made is
        // dereferenced. The point array must still be as empty as it was before the call.
        if (c.status != 1000) {
            EXPECT_EQ(0UL, points.GetSize());
            continue;
        }
        GkTA<GkVector3d> expected(0, nullptr, 0);
        // Asking for the polygon over the whole natural interval gives the control points of the
        // complete arc, which is what the polygon function should produce without making a curve.
        ASSERT_EQ(1000, made->GetPolygon(made->GetNaturalInterval(), expected));
        ASSERT_EQ(expected.GetSize(), points.GetSize());
        // Compares bytes, not values within a tolerance: both routes must do the same arithmetic
        // in the same order. Even 0.0 against -0.0 would fail here. Taking element 0 is valid
        // because a successful arc has points and the sizes were matched above.
        EXPECT_EQ(0, std::memcmp(&expected[0], &points[0], sizeof(GkVector3d) * points.GetSize()));
    }
}

TEST_F(CurveCreateTest, QuarterCircleHasOneQuadraticSpan)
{
    GkAxis2Placement frame;
    // With centre (1, 2, 3) and radius 2, angle 0 lies at (3, 2, 3) and angle 90 at (1, 4, 3), the
    // two end points expected below.
    frame.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 2.0, 0.0, 90.0, GK_NURB_CIRCLE_QUADRATIC, raw));
    Owned arc(raw);
    EXPECT_EQ(GK_BSPLINE_FORM_CIRCULAR_ARC, arc->GetCurveForm());
    qd_curve const* rec = arc->GetQdNurbPointer();
    ASSERT_EQ(2, rec->degree);
    // last is the index of the final control point, not a count, so 2 means three points.
    ASSERT_EQ(2, rec->polygon->last);
    // A clamped quadratic repeats its end knots degree + 1 = 3 times. Three control points and
    // degree 2 need 3 + 2 + 1 = 6 knots, so there is no room for an inner knot and the arc is one
    // span.
    double const knots[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(knots[i], rec->knotvector->knots[i]);
    // The middle weight of a quadratic arc is the cosine of half its sweep. For 90 degrees that is
    // cos(45) = 0.7071; any other value would bend the curve into a different conic through the
    // same ends.
    EXPECT_NEAR(std::cos(kPi / 4), rec->polygon->points[1].w, 1e-12);
    ExpectPoint(GkVector3d(3, 2, 3), At(*arc, 0.0));
    ExpectPoint(GkVector3d(1, 4, 3), At(*arc, 1.0));
    ExpectOnCircle(*arc, GkVector3d(1, 2, 3), 2.0);
}

TEST_F(CurveCreateTest, SpanCountFollowsTheSweep)
{
    // The cases sit close to the limits: 91 degrees still fits one span but 91.5 takes two, and
    // 271 still fits three. An end below the start wraps through 360, so 350 to 10 is a sweep of
    // 20 degrees. Equal angles mean a full turn, so 30 to 30 gives four spans like 0 to 360.
    struct Case {
        double start, end;
        int spans;
    } const cases[] = {{0, 91, 1}, {0, 91.5, 2}, {0, 271, 3}, {350, 10, 1}, {30, 30, 4}, {0, 360, 4}};
    GkAxis2Placement frame;
    for (Case const& c : cases) {
        GkBSplineCurve* raw = nullptr;
        ASSERT_EQ(1000,
                  GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 1.5, c.start, c.end, GK_NURB_CIRCLE_QUADRATIC, raw));
        Owned arc(raw);
        // Neighbouring quadratic spans share a control point, so each span adds two to the first
        // one. Three spans have 2 * 3 + 1 = 7 points, and the last index is 6.
        EXPECT_EQ(2 * c.spans, arc->GetQdNurbPointer()->polygon->last) << c.start << " " << c.end;
        ExpectOnCircle(*arc, GkVector3d(0, 0, 0), 1.5);
    }
}

TEST_F(CurveCreateTest, FullCircleClosesOnItsFirstControlPoint)
{
    GkAxis2Placement frame;
    GkBSplineCurve* raw = nullptr;
    // Starting at 45 degrees keeps the closing point off the axes, where its x and y would be
    // computed as plain zeros and radii and could agree more easily.
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 1.0, 45.0, 45.0, GK_NURB_CIRCLE_QUADRATIC, raw));
    Owned arc(raw);
    qd_curve const* rec = arc->GetQdNurbPointer();
    // Four spans: 2 x 4 + 1 control points.
    ASSERT_EQ(8, rec->polygon->last);
    // Compared exactly: the last point has to equal the first bit for value, since a cosine and
    // sine taken anew at 405 degrees could differ in the last digits and leave a tiny gap.
    EXPECT_EQ(rec->polygon->points[0].x, rec->polygon->points[8].x);
    EXPECT_EQ(rec->polygon->points[0].y, rec->polygon->points[8].y);
    EXPECT_EQ(rec->polygon->points[0].z, rec->polygon->points[8].z);
}

TEST_F(CurveCreateTest, QuinticFullCircleIsOneSpan)
{
    GkAxis2Placement frame;
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 2.0, 0.0, 360.0, GK_NURB_CIRCLE_QUINTIC, raw));
    Owned arc(raw);
    qd_curve const* rec = arc->GetQdNurbPointer();
    ASSERT_EQ(5, rec->degree);
    // One span of degree 5 has six control points, so the last index is 5. The knot vector then
    // holds 6 + 5 + 1 = 12 values, six zeros followed by six ones, which the loop checks in pairs.
    ASSERT_EQ(5, rec->polygon->last);
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(0.0, rec->knotvector->knots[i]);
        EXPECT_DOUBLE_EQ(1.0, rec->knotvector->knots[6 + i]);
    }
    // The end weights are equal but not 1, so the stored coordinates are not the points
    // themselves. Code that reads this record has to divide by the weight.
    EXPECT_DOUBLE_EQ(5.0, rec->polygon->points[0].w);
    EXPECT_DOUBLE_EQ(5.0, rec->polygon->points[5].w);
    ExpectOnCircle(*arc, GkVector3d(0, 0, 0), 2.0);
}

TEST_F(CurveCreateTest, QuinticArcRunsBetweenItsAngles)
{
    GkAxis2Placement frame;
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 1.0, 0.0, 90.0, GK_NURB_CIRCLE_QUINTIC, raw));
    Owned arc(raw);
    // The ends are taken from the natural interval, so this test checks where the arc starts and
    // stops without relying on a particular parameter range.
    GkExtent1d const iv = arc->GetNaturalInterval();
    ExpectPoint(GkVector3d(1, 0, 0), At(*arc, iv.GetMin()));
    ExpectPoint(GkVector3d(0, 1, 0), At(*arc, iv.GetMax()));
    ExpectOnCircle(*arc, GkVector3d(0, 0, 0), 1.0);
}

TEST_F(CurveCreateTest, TwoDimensionalArcMarksItsRecord)
{
    GkAxis2Placement frame;
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 2, frame, 1.0, 0.0, 90.0, GK_NURB_CIRCLE_QUADRATIC, raw));
    Owned arc(raw);
    EXPECT_EQ(2u, arc->GetDim());
}

TEST_F(CurveCreateTest, CircleAndEllipseRefuseBadInput)
{
    GkAxis2Placement frame;
    // Each row spoils one argument of an otherwise good call: a zero radius, dimension 1, a
    // negative start, an end beyond 360, a layout value of 2, dimension 4, a tiny second radius
    // and a NaN radius.
    struct Case {
        unsigned long dim;
        double r1, r2, start, end;
        int param;
    } const cases[] = {{3, 0.0, 1, 0, 90, 0},   {1, 1, 1, 0, 90, 0},    {3, 1, 1, -10, 90, 0},
                       {3, 1, 1, 0, 370, 0},    {3, 1, 1, 0, 90, 2},    {4, 1, 1, 0, 90, 0},
                       {3, 1, 1e-13, 0, 90, 0}, {3, NAN, 1, 0, 90, 0}};
    for (Case const& c : cases) {
        GkBSplineCurve* out = nullptr;
        long const expect = 1007;
        // A circle has no second radius, so the row with r2 = 1e-13 would be a valid circle of
        // radius 1 and must be left to the ellipse factory. Comparing with == is exact here
        // because 1.0 is written as a literal in the table.
        if (c.r2 == 1.0) {
            EXPECT_EQ(expect, GkBSplineCurve::CreateCircleSegment(ctx, c.dim, frame, c.r1, c.start, c.end,
                                                                  (GkNurbCircleParam)c.param, out));
            EXPECT_EQ(nullptr, out);
        }
        EXPECT_EQ(expect, GkBSplineCurve::CreateEllipseSegment(ctx, c.dim, frame, c.r1, c.r2, c.start, c.end,
                                                               (GkNurbCircleParam)c.param, out));
        EXPECT_EQ(nullptr, out);
    }
}

// ---------------------------------------------------------------------------
// Ellipse segments

TEST_F(CurveCreateTest, EllipticArcUsesEccentricAngles)
{
    GkAxis2Placement frame;
    frame.SetCanonical(GkVector3d(1, 1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* raw = nullptr;
    // The angles are those of the parametric form centre + 2 cos(t) x + 1 sin(t) y. At 0 this
    // gives (3, 1, 0) and at 90 it gives (1, 2, 0).
    ASSERT_EQ(1000, GkBSplineCurve::CreateEllipseSegment(ctx, 3, frame, 2.0, 1.0, 0.0, 90.0,
                                                         GK_NURB_CIRCLE_QUADRATIC, raw));
    Owned arc(raw);
    EXPECT_EQ(GK_BSPLINE_FORM_ELLIPTIC_ARC, arc->GetCurveForm());
    ExpectPoint(GkVector3d(3, 1, 0), At(*arc, 0.0));
    ExpectPoint(GkVector3d(1, 2, 0), At(*arc, 1.0));
    for (int i = 0; i <= 10; ++i) {
        // The centre is subtracted first, so the check below is the plain ellipse equation (x /
        // 2)^2 + (y / 1)^2 = 1.
        GkVector3d const p = At(*arc, i / 10.0) - GkVector3d(1, 1, 0);
        EXPECT_NEAR(1.0, p.x * p.x / 4.0 + p.y * p.y, 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Arcs from a centre and two points

TEST_F(CurveCreateTest, ArcFromPointsIsTheShorterArcFromTheStart)
{
    // The start point alone sets the radius, here 1; the end point gives just a direction. An end
    // at (0, 5, 0) is therefore pulled in to (0, 1, 0). For (0, -5, 0) the shorter way round is
    // the clockwise quarter turn to (0, -1, 0).
    struct Case {
        GkVector3d end, expectedEnd, normal;
    } const cases[] = {{GkVector3d(0, 5, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)},
                       {GkVector3d(0, -5, 0), GkVector3d(0, -1, 0), GkVector3d(0, 0, -1)}};
    for (Case const& c : cases) {
        GkBSplineCurve* raw = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 2, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), c.end,
                                                            GK_NURB_CIRCLE_QUADRATIC, raw));
        Owned arc(raw);
        // The call asked for dimension 2, yet the arc reports 3. Callers must read the dimension
        // from the curve and not assume the one they passed.
        EXPECT_EQ(3u, arc->GetDim());
        ExpectPoint(GkVector3d(1, 0, 0), At(*arc, 0.0));
        ExpectPoint(c.expectedEnd, At(*arc, 1.0));
        ExpectOnCircle(*arc, GkVector3d(0, 0, 0), 1.0);
        // The middle of the arc bisects the quarter turn.
        ExpectPoint((GkVector3d(1, 0, 0) + c.expectedEnd) * (1.0 / std::sqrt(2.0)), At(*arc, 0.5));
    }
}

TEST_F(CurveCreateTest, ArcThroughThreePointsInSpace)
{
    // A tilted circle of radius 3 about c: start and end both lie on it.
    GkVector3d const c(1, -2, 4);
    // u and v are perpendicular unit vectors, so c + 3 cos(t) u + 3 sin(t) v runs round a circle
    // of radius 3. The end uses t = 2 radians, about 115 degrees, which is below a half turn, so
    // the shorter arc is the one meant.
    GkVector3d const u = GkVector3d(1, 1, 0) * (1.0 / std::sqrt(2.0));
    GkVector3d const v(0, 0, 1);
    GkVector3d const start = c + 3.0 * u;
    GkVector3d const end = c + 3.0 * std::cos(2.0) * u + 3.0 * std::sin(2.0) * v;
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, c, start, end, GK_NURB_CIRCLE_QUINTIC, raw));
    Owned arc(raw);
    GkExtent1d const iv = arc->GetNaturalInterval();
    ExpectPoint(start, At(*arc, iv.GetMin()), 1e-8);
    ExpectPoint(end, At(*arc, iv.GetMax()), 1e-8);
    ExpectOnCircle(*arc, c, 3.0);
}

TEST_F(CurveCreateTest, ArcFromPointsRefusesCollinearAndHalfTurns)
{
    // Centre, start and end lie on one line in these cases: a half turn, an end in the start's own
    // direction, and an end only 1e-14 off that line. Such points do not fix a plane for the arc.
    GkVector3d const ends[] = {GkVector3d(-1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(1, 1e-14, 0)};
    for (GkVector3d const& e : ends) {
        // The output starts as a non-null dummy, so the null check proves that the factory clears
        // it on failure. The dummy is not a curve and must not be dereferenced or handed to an
        // Owned.
        GkBSplineCurve* out = reinterpret_cast<GkBSplineCurve*>(&ctx);
        EXPECT_EQ(1001, GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), e,
                                                            GK_NURB_CIRCLE_QUADRATIC, out));
        EXPECT_EQ(nullptr, out);
    }
}

// ---------------------------------------------------------------------------
// Conics from their equation

TEST_F(CurveCreateTest, ConicCirclesAndEllipses)
{
    GkBSplineCurve* raw = nullptr;
    // (x - 1)^2 + (y - 2)^2 = 1, scaled by 1e6 to show that the size of the
    // coefficients does not matter.
    ASSERT_EQ(1000, GkBSplineCurve::CreateConicSegment(ctx, 1e6, 0, 1e6, -2e6, -4e6, 4e6, raw));
    Owned circle(raw);
    // The factory returns the base type, and the cast shows which class it chose. asCircle is a
    // plain view; circle keeps the ownership.
    GkCircle* asCircle = dynamic_cast<GkCircle*>(circle.get());
    ASSERT_NE(nullptr, asCircle);
    GkAxis2Placement pos;
    double r = 0;
    asCircle->GetCanonical(pos, r);
    EXPECT_NEAR(1.0, r, 1e-12);
    ExpectPoint(GkVector3d(1, 2, 0), pos.GetOrigin(), 1e-12);

    raw = nullptr;
    // x^2 + 4y^2 = 4 is (x / 2)^2 + y^2 = 1, so the larger half-axis is 2 and lies along x.
    ASSERT_EQ(1000, GkBSplineCurve::CreateConicSegment(ctx, 1, 0, 4, 0, 0, -4, raw));
    Owned ellipse(raw);
    GkEllipse* asEllipse = dynamic_cast<GkEllipse*>(ellipse.get());
    ASSERT_NE(nullptr, asEllipse);
    double a = 0, b = 0;
    asEllipse->GetCanonical(pos, a, b);
    EXPECT_NEAR(2.0, a, 1e-12);
    EXPECT_NEAR(1.0, b, 1e-12);
    ExpectPoint(GkVector3d(1, 0, 0), pos.GetXAxis(), 1e-12);
}

TEST_F(CurveCreateTest, ConicTinyCoefficientsStillGiveTheCircle)
{
    // x^2 + y^2 - 1 = 0 scaled by 1e-8: with thresholds on the raw
    // coefficients this read as degenerate.
    GkBSplineCurve* raw = nullptr;
    // Only the ratios of the coefficients matter: dividing by 1e-8 leaves a constant of -1 and
    // hence a radius of 1.
    ASSERT_EQ(1000, GkBSplineCurve::CreateConicSegment(ctx, 1e-8, 0, 1e-8, 0, 0, -1e-8, raw));
    Owned circle(raw);
    GkCircle* asCircle = dynamic_cast<GkCircle*>(circle.get());
    ASSERT_NE(nullptr, asCircle);
    GkAxis2Placement pos;
    double r = 0;
    asCircle->GetCanonical(pos, r);
    EXPECT_NEAR(1.0, r, 1e-12);
}

TEST_F(CurveCreateTest, ConicParabola)
{
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateConicSegment(ctx, -1, 0, 0, 0, 1, 0, raw)); // y = x^2
    Owned curve(raw);
    GkParabola* parabola = dynamic_cast<GkParabola*>(curve.get());
    ASSERT_NE(nullptr, parabola);
    GkAxis2Placement pos;
    double f = 0;
    parabola->GetCanonical(pos, f);
    // A parabola with focal length f is y = x^2 / (4f), so y = x^2 has f = 0.25. The placement's x
    // axis is the direction in which the parabola opens, here +y.
    EXPECT_NEAR(0.25, f, 1e-12);
    ExpectPoint(GkVector3d(0, 0, 0), pos.GetOrigin(), 1e-12);
    ExpectPoint(GkVector3d(0, 1, 0), pos.GetXAxis(), 1e-12);
}

TEST_F(CurveCreateTest, ConicHyperbolas)
{
    GkBSplineCurve* raw = nullptr;
    // x^2 - y^2 = 1 has both half-axes equal to 1, and its x axis runs through the vertices at (1,
    // 0) and (-1, 0).
    ASSERT_EQ(1000, GkBSplineCurve::CreateConicSegment(ctx, 1, 0, -1, 0, 0, -1, raw));
    Owned first(raw);
    GkHyperbola* h = dynamic_cast<GkHyperbola*>(first.get());
    ASSERT_NE(nullptr, h);
    GkAxis2Placement pos;
    double a = 0, b = 0;
    h->GetCanonical(pos, a, b);
    EXPECT_NEAR(1.0, a, 1e-12);
    EXPECT_NEAR(1.0, b, 1e-12);
    ExpectPoint(GkVector3d(1, 0, 0), pos.GetXAxis(), 1e-12);

    raw = nullptr;
    // With u and v turned by 45 degrees, xy = (u^2 - v^2) / 2, so xy = 1 has both half-axes equal
    // to sqrt(2). The vertex (1, 1) lies at just that distance along the diagonal.
    ASSERT_EQ(1000, GkBSplineCurve::CreateConicSegment(ctx, 0, 1, 0, 0, 0, -1, raw)); // xy = 1
    Owned second(raw);
    h = dynamic_cast<GkHyperbola*>(second.get());
    ASSERT_NE(nullptr, h);
    h->GetCanonical(pos, a, b);
    EXPECT_NEAR(std::sqrt(2.0), a, 1e-12);
    EXPECT_NEAR(std::sqrt(2.0), b, 1e-12);
    ExpectPoint(GkVector3d(1, 1, 0) * (1.0 / std::sqrt(2.0)), pos.GetXAxis(), 1e-12);
}

TEST_F(CurveCreateTest, ConicRefusals)
{
    // The statuses separate the reasons: 1001 for a quadratic equation whose solutions form no
    // curve, 1005 when A, B and C are all zero, and 1007 for a coefficient that is not finite.
    struct Case {
        double A, B, C, D, E, F;
        long status;
    } const cases[] = {
        {1, 0, 1, 0, 0, 1, 1001},  // no real points
        {1, 0, 1, 0, 0, 0, 1001},  // a single point
        {0, 0, 0, 1, 1, 1, 1005},  // a line: no quadratic part
        {0, 0, 0, 0, 0, 0, 1005},  // nothing at all
        {NAN, 0, 1, 0, 0, -1, 1007},
        {1, 0, 1, 0, 0, INFINITY, 1007},
    };
    for (Case const& c : cases) {
        GkBSplineCurve* out = nullptr;
        EXPECT_EQ(c.status, GkBSplineCurve::CreateConicSegment(ctx, c.A, c.B, c.C, c.D, c.E, c.F, out))
            << c.A << " " << c.D;
        EXPECT_EQ(nullptr, out);
    }
}

} // namespace

// A point curve anywhere: far from the origin a unit step vanishes in
// rounding, and the segment factory and the point factory must not hand the
// point back and forth. A point that is not finite is refused.
TEST_F(CurveCreateTest, PointCurvesFarFromTheOriginAndNotFinite)
{
    // Near 3e17 neighbouring doubles are 64 apart, so adding 1 changes nothing there. The point
    // (5, 5, 5) is the ordinary case beside the large ones.
    GkVector3d const points[] = {GkVector3d(5, 5, 5), GkVector3d(0, 0, 3e17), GkVector3d(-2e20, 1e19, 7.5),
                                 GkVector3d(0, 1e300, -1e300)};
    for (GkVector3d const& p : points) {
        // The first pass calls the point factory directly; the second reaches a point curve
        // through a segment whose two ends are equal. Both must give the same record.
        for (int viaSegment = 0; viaSegment < 2; ++viaSegment) {
            GkBSplineCurve* raw = nullptr;
            long const status = viaSegment ? GkBSplineCurve::CreateLineSegment(ctx, 3, p, p, raw, 0)
                                           : GkBSplineCurve::CreatePointCurve(ctx, p, 3, raw);
            ASSERT_EQ(1000, status) << p.z << " " << viaSegment;
            Owned curve(raw);
            qd_curve const* rec = curve->GetQdNurbPointer();
            ASSERT_EQ(1, rec->degree);
            ASSERT_EQ(1, rec->polygon->last);
            // Both control points must equal p exactly. A tolerance would be of no use at 1e300,
            // and an offset second point would make this a short segment.
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(p.x, rec->polygon->points[i].x);
                EXPECT_EQ(p.y, rec->polygon->points[i].y);
                EXPECT_EQ(p.z, rec->polygon->points[i].z);
            }
            double const knots[] = {0, 0, 1, 1};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(knots[i], rec->knotvector->knots[i]);
        }
    }
    GkBSplineCurve* none = nullptr;
    EXPECT_EQ(1007, GkBSplineCurve::CreatePointCurve(ctx, GkVector3d(0, std::nan(""), 0), 3, none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(1007, GkBSplineCurve::CreatePointCurve(ctx, GkVector3d(HUGE_VAL, 0, 0), 3, none));
}

// The control points of a curve made from its knots, weights and points go
// through a workspace block taken uncleared: on memory that held other bytes
// every control point has exactly the bits of its point and weight, for
// curves below and above the size the allocator clears by hand. Its knots
// are the values given, each repeated as often as its multiplicity says.
TEST_F(CurveCreateTest, CanonicalCurvesOnReusedMemoryHoldTheirPointsExactly)
{
    // count - 4 must be divisible by repeat, or the knot vector built below would come out too
    // short. For example, 28 points with repeat 3 give 24 / 3 = 8 distinct inner knots.
    struct Shape {
        unsigned long count, repeat; // control points; multiplicity of the inner knots
    };
    for (Shape const shape : {Shape{4, 1}, Shape{9, 1}, Shape{70, 1}, Shape{28, 3}, Shape{12, 2}}) {
        unsigned long const count = shape.count;
        for (bool const weighted : {false, true}) {
            GkTA<GkVector3d> points(0, nullptr, 0);
            GkTA<double> weights(0, nullptr, 0);
            for (unsigned long i = 0; i < count; ++i) {
                points.Add(GkVector3d(0.5 * (double)i, (double)(i % 2) - 0.3, 0.125 * (double)(i * i) - 1.0));
                // The weights cycle through 1.0, 1.25 and 1.5, so a weight paired with the wrong
                // point shows up in the comparison.
                weights.Add(weighted ? 1.0 + 0.25 * (double)(i % 3) : 1.0);
            }
            GkTA<double> knots(0, nullptr, 0);
            GkTA<unsigned long> mults(0, nullptr, 0);
            unsigned long const inner = (count - 4) / shape.repeat;
            std::vector<double> full;
            // Runs over both end knots as well as the inner ones. With count = 4 there are no
            // inner knots and the loop yields just 0 and 1.
            for (unsigned long i = 0; i <= inner + 1; ++i) {
                knots.Add((double)i / (double)(inner + 1));
                // The end knots are repeated degree + 1 = 4 times to clamp the cubic. The total is
                // 8 + inner * repeat = count + 4, as the assertion below confirms.
                mults.Add(i == 0 || i == inner + 1 ? 4 : shape.repeat);
                full.insert(full.end(), mults[i], knots[i]);
            }
            ASSERT_EQ(count + 4, full.size());
            // Memory that held other bytes, as the allocator may hand it out again.
            size_t const bytes = count * 3 * sizeof(double);
            void* dirty = gkos_Malloc((unsigned long)bytes, nullptr);
            ASSERT_NE(nullptr, dirty);
            std::memset(dirty, 0xab, bytes);
            gkos_Free(dirty, nullptr);
            GkBSplineCurve* made = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_FORM_UNSPECIFIED, mults,
                                                            knots, (GkKnotType)GK_KNOT_TYPE_GENERAL,
                                                            weighted ? &weights : nullptr, nullptr, made))
                << count;
            Owned curve(made);
            qd_curve const* record = curve->GetQdNurbPointer();
            ASSERT_NE(nullptr, record);
            ASSERT_EQ((int)count - 1, record->polygon->last);
            for (unsigned long i = 0; i < count; ++i) {
                GkVector3d const& p = points[i];
                double const w = weights[i];
                // A weighted control point is stored with its coordinates already multiplied by w.
                // Without weights the coordinates are stored as they are, and w holds -DBL_MAX as
                // the mark of a curve that is not rational.
                qd_cpoint const expected =
                    weighted ? qd_cpoint{w * p.x, w * p.y, w * p.z, w} : qd_cpoint{p.x, p.y, p.z, -DBL_MAX};
                EXPECT_EQ(0, std::memcmp(&expected, &record->polygon->points[i], sizeof expected))
                    << count << " " << weighted << " " << i;
            }
            ASSERT_EQ((int)full.size() - 1, record->knotvector->last) << count;
            // full repeats each knot by its multiplicity, so this checks values, order and
            // repetition in one comparison of bytes.
            EXPECT_EQ(0, std::memcmp(full.data(), record->knotvector->knots, full.size() * sizeof(double)))
                << count << " " << weighted;
        }
    }
}
