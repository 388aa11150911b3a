// Free-form constructors: curves straight from control points (clamped or
// periodic) and cardinal splines through points.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Builds curves from control points or through given points and checks their knots, control point
// counts, end points and closure. The fixture turns brace lists into the library's arrays and
// reads knots back into standard vectors for comparison. Each test receives a raw pointer and
// hands it at once to a unique_ptr, so the same raw variable can serve the next creation.
class FreeForm : public ::testing::Test {
protected:
    GkTA<GkVector3d> Points(std::vector<GkVector3d> const& v)
    {
        GkTA<GkVector3d> out(ctx);
        for (GkVector3d const& p : v)
            out.Add(p);
        return out;
    }
    GkTA<double> Values(std::vector<double> const& v)
    {
        GkTA<double> out(ctx);
        for (double x : v)
            out.Add(x);
        return out;
    }
    // Returns through its arguments because ASSERT_EQ needs a void function; if the query fails,
    // both vectors stay as the caller passed them.
    void Knots(GkBSplineCurve const& c, std::vector<double>& knots, std::vector<unsigned long>& mults)
    {
        GkTA<double> k(ctx);
        GkTA<unsigned long> m(ctx);
        ASSERT_EQ(1000, c.GetKnots(k, &m));
        knots.assign(k.GetDataArray(), k.GetDataArray() + k.GetSize());
        mults.assign(m.GetDataArray(), m.GetDataArray() + m.GetSize());
    }
    // Curves are created against this context. The unique_ptrs in a test body release them before
    // the fixture destroys it.
    GkContext ctx{1000, 200, 200, 200};
};

// Uses EXPECT_EQ since it returns a value: a failed evaluation is recorded, but the test goes on
// with whatever p holds.
GkVector3d At(GkCurve const& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

void ExpectNear(GkVector3d const& expected, GkVector3d const& actual, double tol)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

std::vector<GkVector3d> const kPentagon = {GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(3, 2, 0),
                                           GkVector3d(1, 3, 0), GkVector3d(0, 0, 0)};

} // namespace

TEST_F(FreeForm, OpenControlPointCurveIsClampedAndUniform)
{
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(
                        ctx, 3, 3, Points({GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GkVector3d(2, 1, 0),
                                           GkVector3d(3, 0, 0), GkVector3d(4, 1, 0), GkVector3d(5, 0, 0)}),
                        nullptr, 0, raw));
    std::unique_ptr<GkBSplineCurve> c(raw);
    std::vector<double> knots;
    std::vector<unsigned long> mults;
    Knots(*c, knots, mults);
    EXPECT_EQ((std::vector<double>{0, 1.0 / 3, 2.0 / 3, 1}), knots);
    // Six points of degree 3 need 6 + 3 + 1 = 10 knots, and 4 + 1 + 1 + 4 is 10. The fourfold end
    // knots make the curve start and end on its outer control points.
    EXPECT_EQ((std::vector<unsigned long>{4, 1, 1, 4}), mults);
    EXPECT_EQ(GK_BSPLINE_FORM_UNSPECIFIED, c->GetCurveForm());
    ExpectNear(GkVector3d(0, 0, 0), At(*c, 0), 1e-15);
    ExpectNear(GkVector3d(5, 0, 0), At(*c, 1), 1e-15);
}

TEST_F(FreeForm, ClosedControlPointCurveIsPeriodic)
{
    // Five points (first = last), degree 3: the polygon gets points 1 and 2
    // again (7 in all) over 11 uniform knots, so the curve runs over
    // [3/11, 7/11] and starts at the uniform cubic's (P0 + 4 P1 + P2) / 6.
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, Points(kPentagon), nullptr, 1, raw));
    std::unique_ptr<GkBSplineCurve> c(raw);
    EXPECT_EQ(7UL, c->GetNumberControlPoints());
    GkExtent1d const I = c->GetNaturalInterval();
    // The interval runs from knot 3 to knot 7, counted from 0, which leaves 7 - 3 = 4 spans, one
    // for each side of the pentagon.
    EXPECT_NEAR(3.0 / 11, I.GetMin(), 1e-15);
    EXPECT_NEAR(7.0 / 11, I.GetMax(), 1e-15);
    // With the pentagon's numbers this is ((0, 0) + 4 (2, 0) + (3, 2)) / 6 = (11/6, 1/3), so the
    // curve does not start on a control point.
    ExpectNear((kPentagon[0] + 4.0 * kPentagon[1] + kPentagon[2]) * (1.0 / 6), At(*c, I.GetMin()), 1e-12);
    // Closed with continuity of order p - 1 = 2.
    GkVector3d s[3], e[3];
    ASSERT_EQ(1000, c->Evaluate(I.GetMin(), 2, 1, s));
    ASSERT_EQ(1000, c->Evaluate(I.GetMax(), 2, 0, e));
    // Index 0 is the point, 1 and 2 the first and second derivatives.
    for (int k = 0; k < 3; ++k)
        ExpectNear(s[k], e[k], 1e-9);

    // Weights are extended the same way: the rational curve closes too.
    GkTA<double> weights = Values({1, 2, 1, 2, 1});
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, Points(kPentagon), &weights, 1, raw));
    std::unique_ptr<GkBSplineCurve> r(raw);
    EXPECT_TRUE(r->IsRational());
    // The interval of the unweighted curve is reused here; weights change the shape, not the
    // knots.
    ASSERT_EQ(1000, r->Evaluate(I.GetMin(), 2, 1, s));
    ASSERT_EQ(1000, r->Evaluate(I.GetMax(), 2, 0, e));
    for (int k = 0; k < 3; ++k)
        ExpectNear(s[k], e[k], 1e-9);
}

TEST_F(FreeForm, ClosedModeWithAnOpenPolygonReportsAndGoesOn)
{
    std::vector<GkVector3d> open = kPentagon;
    open.back() = GkVector3d(0.5, 0, 0);
    GkBSplineCurve* raw = nullptr;
    ReportCapture capture;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, Points(open), nullptr, 1, raw));
    std::unique_ptr<GkBSplineCurve> c(raw);
    // The gap of 0.5 is reported once, yet the call succeeds and the polygon is still extended
    // from 5 to 7 points.
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(7UL, c->GetNumberControlPoints());
}

TEST_F(FreeForm, CardinalSplines)
{
    // Tension 0 through three open points: one cubic Hermite span each.
    GkTA<GkVector3d> points = Points({GkVector3d(0, 0, 0), GkVector3d(1, 2, 0), GkVector3d(3, 0, 1)});
    GkTA<double> tensions = Values({0, 0, 0});
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCardinalSpline(ctx, points, tensions, 0, raw));
    std::unique_ptr<GkBSplineCurve> c(raw);
    // Two cubic spans sharing their middle point take 2 * 3 + 1 = 7 control points.
    EXPECT_EQ(7UL, c->GetNumberControlPoints());
    EXPECT_EQ(3UL, c->GetDegree());
    // Each span is one unit of parameter long, so point i lies at t = i.
    for (unsigned long i = 0; i < 3; ++i)
        ExpectNear(points[i], At(*c, (double)i), 1e-12);
    // The tangent at the middle point is half the chord of its neighbours.
    GkVector3d d[2];
    ASSERT_EQ(1000, c->Evaluate(1.0, 1, 1, d));
    // Here that is (3, 0, 1) / 2 = (1.5, 0, 0.5).
    ExpectNear(0.5 * (points[2] - points[0]), d[1], 1e-12);

    // All tensions 1: the polyline with knots 0, 1, 2.
    GkTA<double> ones = Values({1, 1, 1});
    ASSERT_EQ(1000, GkBSplineCurve::CreateCardinalSpline(ctx, points, ones, 0, raw));
    std::unique_ptr<GkBSplineCurve> poly(raw);
    EXPECT_EQ(1UL, poly->GetDegree());
    ExpectNear(GkVector3d(0.5, 1, 0), At(*poly, 0.5), 1e-15);
    // The first tension 1 and another not: refused.
    GkTA<double> mixed = Values({1, 0.5, 1});
    ReportCapture capture;
    EXPECT_EQ(1001, GkBSplineCurve::CreateCardinalSpline(ctx, points, mixed, 0, raw));

    // Closed: the caller's arrays grow by the first point and tension.
    GkTA<GkVector3d> loop = Points({GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(1, 2, 0)});
    // Three different tensions, so that the appended one can be told to be a copy of the first.
    GkTA<double> t3 = Values({0.2, 0.3, 0.4});
    ASSERT_EQ(1000, GkBSplineCurve::CreateCardinalSpline(ctx, loop, t3, 1, raw));
    std::unique_ptr<GkBSplineCurve> closed(raw);
    // The checks below index element 3, so a wrong size has to stop the test here.
    ASSERT_EQ(4UL, loop.GetSize());
    ASSERT_EQ(4UL, t3.GetSize());
    ExpectNear(loop[0], loop[3], 0.0);
    EXPECT_EQ(0.2, t3[3]);
    // Three points give three spans when closed, so the loop ends at t = 3.
    ExpectNear(loop[0], At(*closed, 3.0), 1e-12);
    GkVector3d s[2], e[2];
    ASSERT_EQ(1000, closed->Evaluate(0.0, 1, 1, s));
    ASSERT_EQ(1000, closed->Evaluate(3.0, 1, 0, e));
    ExpectNear(s[1], e[1], 1e-12);
}
