// The plane conic: its rational parameterisations, implicit equation, point
// inversion and the exact conic/conic intersection.

#include "GkCircle.h"
#include "GkConic.h"
#include "GkExtent1d.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A wrong status is checked with EXPECT because gtest's ASSERT macros need a function returning
// void. The test therefore goes on after a failure and compares whatever p holds.
GkVector3d At(GkConic const& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

// The tolerance applies to x and y only. z must be exactly 0, since a plane conic has nothing to
// round in that coordinate.
void ExpectPoint(double x, double y, GkVector3d const& p, double tol = 1e-12)
{
    EXPECT_NEAR(x, p.x, tol);
    EXPECT_NEAR(y, p.y, tol);
    EXPECT_EQ(0.0, p.z);
}

// The value of an implicit equation at a plane point.
double Residual(double const* c, GkVector3d const& p)
{
    // The coefficient order is x^2, xy, y^2, x, y, constant, the order in which
    // ComputeImplicitEquation fills its array. z plays no part.
    return c[0] * p.x * p.x + c[1] * p.x * p.y + c[2] * p.y * p.y + c[3] * p.x + c[4] * p.y + c[5];
}

} // namespace

TEST(Conic, TypeIdsAndIntervals)
{
    GkConic const ellipse(GK_CONIC_ELLIPSE, 2, 1), hyperbola(GK_CONIC_HYPERBOLA, 1, 1),
        parabola(GK_CONIC_PARABOLA, 1, 0), line(GK_CONIC_LINE, 0.5, 0);
    EXPECT_EQ(14020, ellipse.GetType());
    EXPECT_TRUE(ellipse.IsKindOf(14020));
    EXPECT_EQ(2UL, ellipse.GetDim());
    // The ellipse runs over [-1, 3], four units for one full turn. The hyperbola's limits below
    // stop just short of +-1, where its rational form has its poles.
    EXPECT_EQ(-1.0, ellipse.GetNaturalInterval().GetMin());
    EXPECT_EQ(3.0, ellipse.GetNaturalInterval().GetMax());
    EXPECT_EQ(-0.999999, hyperbola.GetNaturalInterval().GetMin());
    EXPECT_EQ(0.999999, hyperbola.GetNaturalInterval().GetMax());
    EXPECT_EQ(-999.0, parabola.GetNaturalInterval().GetMin());
    EXPECT_EQ(999.0, line.GetNaturalInterval().GetMax());
    // The capture has to exist before Dump runs, because the expected text is read back from it.
    ReportCapture capture;
    ellipse.Dump();
    EXPECT_EQ("GkConic Dump\n", capture.Text());
}

// Each unit of t is a quarter turn, starting on the x axis at t = 0. The points at t = 3 and t =
// -1 coincide, so the two ends of the interval close the circle.
TEST(Conic, UnitCircleGoesRoundInFourUnits)
{
    GkConic const circle(GK_CONIC_ELLIPSE, 1, 1);
    ExpectPoint(1, 0, At(circle, 0));
    ExpectPoint(0, 1, At(circle, 1));
    ExpectPoint(-1, 0, At(circle, 2));
    ExpectPoint(0, -1, At(circle, 3));
    ExpectPoint(0, -1, At(circle, -1));
}

// Compares the first and second derivatives with central differences, after turning and shifting
// each conic so that the placement has to reach the derivatives too.
TEST(Conic, DerivativesMatchDifferencesOnEveryType)
{
    GkConic ellipse(GK_CONIC_ELLIPSE, 2, 1), hyperbola(GK_CONIC_HYPERBOLA, 1.5, 0.5),
        parabola(GK_CONIC_PARABOLA, 0.75, 0), line(GK_CONIC_LINE, 0.5, 0);
    GkConic* const all[] = {&ellipse, &hyperbola, &parabola, &line};
    double const ts[] = {-0.4, 0.3, 0.6};
    // The step is a compromise. The second difference divides by h * h = 1e-10, which magnifies
    // rounding of about 1e-16 to about 1e-6, so its tolerance is 1e-3 while the first derivative
    // is held to 1e-6.
    double const h = 1e-5;
    for (GkConic* c : all) {
        c->Transform2D(0.7, GkVector2d(0.3, -0.2));
        for (double t0 : ts) {
            // Adding 2 gives t = 1.6, 2.3 and 2.6, which lie in the ellipse's second half, beyond
            // t = 1. The other types skip these values; the hyperbola's interval ends before 1.
            for (double t : {t0, t0 + 2.0}) {
                if (c->GetConicType() != GK_CONIC_ELLIPSE && t > 1.0)
                    continue;
                GkVector3d d[3];
                ASSERT_EQ(1000, c->Evaluate(t, 2, 1, d));
                GkVector3d const p0 = At(*c, t - h), p1 = At(*c, t + h);
                GkVector3d const fd = (p1 - p0) * (0.5 / h);
                GkVector3d const sd = (p1 - d[0] * 2.0 + p0) * (1.0 / (h * h));
                EXPECT_NEAR(fd.x, d[1].x, 1e-6) << c->GetConicType() << " " << t;
                EXPECT_NEAR(fd.y, d[1].y, 1e-6) << c->GetConicType() << " " << t;
                EXPECT_NEAR(sd.x, d[2].x, 1e-3) << c->GetConicType() << " " << t;
                EXPECT_NEAR(sd.y, d[2].y, 1e-3) << c->GetConicType() << " " << t;
            }
        }
    }
}

// The refusal comes after the supported orders have been written: status 1001 is returned and
// reported once, yet d[0] to d[2] hold valid results. With focal distance 1 the curve is (t^2,
// 2t), so t = 1 gives (1, 2), (2, 2) and (2, 0).
TEST(Conic, ThirdDerivativeRefusedAfterWritingTwo)
{
    GkConic const parabola(GK_CONIC_PARABOLA, 1, 0);
    GkVector3d d[4];
    ReportCapture capture;
    EXPECT_EQ(1001, parabola.Evaluate(1.0, 3, 1, d));
    EXPECT_EQ(1, capture.Count(1001));
    ExpectPoint(1, 2, d[0]);
    ExpectPoint(2, 2, d[1]);
    ExpectPoint(2, 0, d[2]);
}

TEST(Conic, ImplicitEquationVanishesOnThePlacedConic)
{
    GkConic ellipse(GK_CONIC_ELLIPSE, 2, 1), hyperbola(GK_CONIC_HYPERBOLA, 1.5, 0.5),
        parabola(GK_CONIC_PARABOLA, 0.75, 0), line(GK_CONIC_LINE, 0.5, 0);
    GkConic* const all[] = {&ellipse, &hyperbola, &parabola, &line};
    for (GkConic* c : all) {
        // The conic is placed first, so the equation has to come out in the coordinates of the
        // plane and not in the conic's own axes.
        c->Transform2D(-1.1, GkVector2d(2.0, 1.0));
        double e[6];
        ASSERT_EQ(1000, c->ComputeImplicitEquation(e));
        for (double t : {-0.9, -0.2, 0.5, 0.8})
            EXPECT_NEAR(0.0, Residual(e, At(*c, t)), 1e-10) << c->GetConicType() << " " << t;
    }
    // The unit circle at the origin: x^2 + y^2 - 1.
    GkConic const circle(GK_CONIC_ELLIPSE, 1, 1);
    double e[6];
    ASSERT_EQ(1000, circle.ComputeImplicitEquation(e));
    // A vanishing residual would accept any multiple of the equation, even all zeros. Comparing
    // the coefficients themselves fixes scale and sign as well.
    double const expected[6] = {1, 0, 1, 0, 0, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(expected[i], e[i], 1e-15) << i;
}

// The order shows in the result: (1, 0) turned by a quarter becomes (0, 1) and then shifts to (1,
// 1), whereas shifting first would give (0, 2). The stored angle has the opposite sign to the turn
// passed in.
TEST(Conic, Transform2DTurnsThenShifts)
{
    GkConic circle(GK_CONIC_ELLIPSE, 1, 1);
    ASSERT_EQ(1000, circle.Transform2D(M_PI / 2, GkVector2d(1, 0)));
    ExpectPoint(1, 1, At(circle, 0), 1e-12);
    EXPECT_DOUBLE_EQ(-M_PI / 2, circle.GetAngle());
}

TEST(Conic, InvertsPointsOnTheConicOnly)
{
    GkConic const circle(GK_CONIC_ELLIPSE, 1, 1);
    int found = -1;
    // A value that no point here would give, so the check after the first call proves that t is
    // left alone when the point is off the conic. Such a miss still returns 1000; found tells the
    // two cases apart.
    double t = -7;
    ASSERT_EQ(1000, circle.InvertPointOnConic(GkVector3d(0.5, 0.5, 0), found, t));
    EXPECT_EQ(0, found);
    EXPECT_EQ(-7, t);
    ASSERT_EQ(1000, circle.InvertPointOnConic(GkVector3d(-1, 0, 0), found, t));
    EXPECT_EQ(1, found);
    EXPECT_NEAR(2.0, t, 1e-12);

    // Placed conics of every type give back the parameter of their point.
    GkConic ellipse(GK_CONIC_ELLIPSE, 2, 1), hyperbola(GK_CONIC_HYPERBOLA, 1.5, 0.5),
        parabola(GK_CONIC_PARABOLA, 0.75, 0), line(GK_CONIC_LINE, 0.5, 0);
    GkConic* const all[] = {&ellipse, &hyperbola, &parabola, &line};
    for (GkConic* c : all) {
        c->Transform2D(0.4, GkVector2d(-1.0, 3.0));
        // The last two values lie in the ellipse's second half, so inversion has to pick the right
        // half there. They are skipped for the other types.
        for (double t0 : {-0.7, 0.25, 0.9, 1.6, 2.5}) {
            if (c->GetConicType() != GK_CONIC_ELLIPSE && t0 > 1.0)
                continue;
            ASSERT_EQ(1000, c->InvertPointOnConic(At(*c, t0), found, t));
            EXPECT_EQ(1, found) << c->GetConicType() << " " << t0;
            EXPECT_NEAR(t0, t, 1e-9) << c->GetConicType() << " " << t0;
        }
    }
}

TEST(Conic, CircleAgainstLineGivesTwoCrossings)
{
    GkConic const circle(GK_CONIC_ELLIPSE, 1, 1), line(GK_CONIC_LINE, 0.5, 0);
    GkSolutionArray solutions;
    ASSERT_EQ(1000, circle.IntersectConic(circle.GetNaturalInterval(), line, line.GetNaturalInterval(), 1e-4,
                                          solutions));
    ASSERT_EQ(2UL, solutions.GetSize());
    // The line is y = 0.5 with x as its parameter, so it cuts the circle at x = +-sqrt(0.75), at
    // 30 and 150 degrees. The first half uses the tangent of the half angle, tan(15) = 2 -
    // sqrt(3); the second is centred on t = 2, giving 2 - tan(15) = sqrt(3).
    double const expected[2][2] = {{2 - std::sqrt(3.0), std::sqrt(0.75)}, {std::sqrt(3.0), -std::sqrt(0.75)}};
    for (unsigned long i = 0; i < 2; ++i) {
        // Each crossing is a single value with a parameter on each conic.
        EXPECT_EQ(GK_ST_SINGLE_VALUE, solutions[i].m_lType);
        EXPECT_EQ(2UL, solutions[i].m_lNumParameters);
        // Parameter 0 belongs to the conic the call is made on and parameter 1 to the conic passed
        // in. The loop also relies on the crossing with the smaller circle parameter coming first.
        EXPECT_NEAR(expected[i][0], solutions[i].m_sStart.m_dParameters[0], 1e-9) << i;
        EXPECT_NEAR(expected[i][1], solutions[i].m_sStart.m_dParameters[1], 1e-9) << i;
        EXPECT_NEAR(0.0, solutions[i].m_sStart.m_dValue, 1e-9);
    }
}

TEST(Conic, ParabolaAgainstTurnedLine)
{
    GkConic const parabola(GK_CONIC_PARABOLA, 1, 0);
    GkConic line(GK_CONIC_LINE, 4, 0);
    // Angle pi / 2: the line's local (t, 4) lies at (4, -t), the line x = 4.
    line.Transform2D(-M_PI / 2, GkVector2d(0, 0));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, parabola.IntersectConic(parabola.GetNaturalInterval(), line, line.GetNaturalInterval(), 1e-4,
                                            solutions));
    ASSERT_EQ(2UL, solutions.GetSize());
    double t[2] = {solutions[0].m_sStart.m_dParameters[0], solutions[1].m_sStart.m_dParameters[0]};
    double u[2] = {solutions[0].m_sStart.m_dParameters[1], solutions[1].m_sStart.m_dParameters[1]};
    // The order of the two crossings is left open here, so the one with the larger parabola
    // parameter is picked out. On (t^2, 2t), x = 4 gives t = +-2 and y = +-4, and the line's
    // parameter is -y.
    int const first = t[0] > t[1] ? 0 : 1;
    EXPECT_NEAR(2.0, t[first], 1e-9);
    EXPECT_NEAR(-4.0, u[first], 1e-9);
    EXPECT_NEAR(-2.0, t[1 - first], 1e-9);
    EXPECT_NEAR(4.0, u[1 - first], 1e-9);
    ExpectPoint(4, 4, At(parabola, t[first]), 1e-9);
    ExpectPoint(4, -4, At(parabola, t[1 - first]), 1e-9);
}

TEST(Conic, HyperbolaCrossingsStayInsideItsInterval)
{
    // x = 1 (turned line) meets the hyperbola x^2 - y^2 = 1 at its vertex,
    // x = 3 twice; x = 4e6 only beyond t = +-0.999999, which is never
    // returned.
    GkConic const hyperbola(GK_CONIC_HYPERBOLA, 1, 1);
    for (double x : {1.0, 3.0, 4e6}) {
        GkConic line(GK_CONIC_LINE, x, 0);
        line.Transform2D(-M_PI / 2, GkVector2d(0, 0));
        GkSolutionArray solutions;
        ASSERT_EQ(1000, hyperbola.IntersectConic(hyperbola.GetNaturalInterval(), line, line.GetNaturalInterval(),
                                                 1e-4, solutions));
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            double const t = solutions[i].m_sStart.m_dParameters[0];
            EXPECT_TRUE(std::fabs(t) <= 0.999999) << x << " " << t;
            // The allowance grows with x, from 2e-4 at the vertex to 4e-4 at x = 3.
            EXPECT_NEAR(x, At(hyperbola, t).x, 1e-4 * (1 + x));
        }
        if (x == 3.0)
            EXPECT_EQ(2UL, solutions.GetSize());
        // At the vertex the line only touches the hyperbola, a double root that may come out as
        // one solution or more, so only a lower bound is asked for.
        if (x == 1.0)
            EXPECT_LE(1UL, solutions.GetSize());
        if (x == 4e6)
            EXPECT_EQ(0UL, solutions.GetSize());
    }
}

namespace {

// A small circle far out whose axes lean by rounding: its record's end
// angles were read back through the arc cosine from points carrying the
// rounding of the centre, and the whole circle ended 2.7e-5 rad short of
// its start at both ends (a gap of 2.7e-8 on a radius of 5e-4), which the
// boolean that met it took for an open intersection. A whole circle closes,
// and arcs from the axis start on it.
TEST(GkCircleFarOut, AWholeCircleClosesAndArcsStartOnTheAxis)
{
    GkContext ctx(1000, 200, 200, 200);
    GkVector3d const centre(-5324.2491919576343, 684.15577520305419, 8437.0783313120555);
    // The two axes are exactly perpendicular to each other, while x leans out of the plane by
    // about 3.6e-9.
    GkVector3d const x(1.0, 2.2737367498331964e-10, -3.6379787997331142e-09), y(-2.2737367498331964e-10, 1.0, 0.0);
    // The radius the section of the drilled cube's cylinder came out with.
    double const r = 0.00050000000028376239;
    // The rounding of the centre's coordinates.
    double const rounding = 16.0 * 2.220446049250313e-16 * 8437.08;
    struct Arc {
        double from, to;
    } const arcs[] = {{0.0, 360.0}, {0.0, 90.0}, {180.0, 360.0}};
    for (auto const& arc : arcs) {
        // The sums 360, 90 and 540 differ, so the trace tells which arc failed.
        SCOPED_TRACE(arc.from + arc.to);
        // The circle is allocated from ctx and must be destroyed before it, which the scope of the
        // loop body ensures.
        std::unique_ptr<GkCircle> circle(new (ctx) GkCircle(centre, x, y, GkExtent1d(arc.from, arc.to), r, 3));
        GkExtent1d const interval = circle->GetNaturalInterval();
        GkVector3d start, end;
        ASSERT_EQ(1000, circle->EvaluatePoint(interval.GetMin(), start));
        ASSERT_EQ(1000, circle->EvaluatePoint(interval.GetMax(), end));
        double const a0 = arc.from * 3.141592653589793 / 180.0, a1 = arc.to * 3.141592653589793 / 180.0;
        // The expected ends come straight from centre, axes and radius, without the circle's own
        // record. For the whole circle both lie on the x axis, so passing the two checks also
        // shows that it closes.
        GkVector3d const first = centre + (r * std::cos(a0)) * x + (r * std::sin(a0)) * y;
        GkVector3d const last = centre + (r * std::cos(a1)) * x + (r * std::sin(a1)) * y;
        // The bound is about 3e-11, hundreds of times smaller than a gap of 1.3e-8 at one end, so
        // an arc ending 2.7e-5 rad short would fail.
        EXPECT_LT((start - first).Length(), rounding);
        EXPECT_LT((end - last).Length(), rounding);
    }
}

} // namespace
