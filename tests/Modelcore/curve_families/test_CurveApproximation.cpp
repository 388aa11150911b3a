// Approximation of generic curves by cubic Hermite spans, interpolation at
// knots, non-rational forms, and the curve on surface's cached approximation.

#include "CurveFamilyFixtures.h"
#include <cmath>
#include <memory>
#include <limits>
#include <cstring>
#include "GkCrvOnSurf.h"
#include "GkHermiteCurve.h"

#include "../../../Modelcore/src/GkCurveApproxInternal.h"

using namespace family_tests;

namespace {

class Approximation : public ::testing::Test {
protected:
    GkTA<double> Breaks(std::vector<double> const& v)
    {
        GkTA<double> b(ctx);
        for (double x : v)
            b.Add(x);
        return b;
    }
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(Approximation, FewerThanTwoBreakpointsFail)
{
    PieceCurve line(curve_tests::Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    GkBSplineCurve* result = nullptr;
    double deviation = -1.0;
    ReportCapture reports;
    EXPECT_EQ(1001, line.ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0.5}), 1e-6, deviation, result, 1));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(-1.0, deviation);
    EXPECT_GE(reports.Count(1001), 1);
}

TEST_F(Approximation, PolynomialCubicIsTakenSpanBySpan)
{
    GkBSplineCurve* cubic = Spline(ctx, 3,
                                   {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 0}, {4, 0, 2}},
                                   {4, 1, 4}, {0, 1, 2});
    ASSERT_NE(nullptr, cubic);
    GkBSplineCurve* result = nullptr;
    double deviation = -1.0;
    ASSERT_EQ(1000, cubic->ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0, 1, 2}), 1e-6, deviation, result, 1));
    ASSERT_NE(nullptr, result);
    // Two accepted spans, no subdivision: 3k + 1 points, knots 0, 1, 2 (4, 3, 4).
    EXPECT_EQ(7u, result->GetNumberControlPoints());
    GkTA<double> knots(ctx);
    GkTA<unsigned long> mults(ctx);
    ASSERT_EQ(1000, result->GetKnots(knots, &mults));
    ASSERT_EQ(3u, knots.GetSize());
    EXPECT_EQ(4u, mults[0]);
    EXPECT_EQ(3u, mults[1]);
    EXPECT_EQ(4u, mults[2]);
    EXPECT_LT(deviation, 1e-12);
    EXPECT_LT(MaxDistance(*cubic, *result, GkExtent1d(0, 2)), 1e-12);
    EXPECT_EQ(GK_BSPLINE_FORM_UNSPECIFIED, result->GetCurveForm());
    delete result;
    delete cubic;
}

TEST_F(Approximation, CircularArcComesBackAsArcWhenAllowed)
{
    // A quarter circle of radius 2 as the rational quadratic arc: its chain
    // of cubic spans lies on one circle and the arc rebuilt over the same
    // parameters meets every span end.
    GkBSplineCurve* quarter = Arc(ctx, 2.0, 0, 90);
    ASSERT_NE(nullptr, quarter);
    ASSERT_EQ(1000, quarter->EditParameterization(GkExtent1d(1, 3)));
    GkBSplineCurve* arc = nullptr;
    double deviation = -1.0;
    ASSERT_EQ(1000, quarter->ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({1, 3}), 1e-6, deviation, arc, 1));
    ASSERT_NE(nullptr, arc);
    EXPECT_EQ(1, arc->IsRational());
    EXPECT_EQ(2u, arc->GetDegree());
    EXPECT_EQ(1.0, arc->GetNaturalInterval().GetMin());
    EXPECT_EQ(3.0, arc->GetNaturalInterval().GetMax());
    EXPECT_LT(MaxDistance(*quarter, *arc, GkExtent1d(1, 3)), 1e-9);
    EXPECT_LE(deviation, 1e-6);

    GkBSplineCurve* cubic = nullptr;
    ASSERT_EQ(1000, quarter->ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({1, 3}), 1e-6, deviation, cubic, 0));
    ASSERT_NE(nullptr, cubic);
    EXPECT_EQ(0, cubic->IsRational());
    EXPECT_EQ(3u, cubic->GetDegree());
    EXPECT_LT(MaxDistance(*quarter, *cubic, GkExtent1d(1, 3)), 1e-6);
    delete cubic;
    delete arc;
    delete quarter;
}

TEST_F(Approximation, ArcWithOtherParameterisationStaysCubic)
{
    // The circle at uniform angle: every span end lies on the circle, but the
    // rebuilt arc runs at another speed and misses them, so the cubic stays.
    PieceCurve circle(curve_tests::Circle(2.0, 2.0), GkExtent1d(0, kPi / 4));
    GkBSplineCurve* result = nullptr;
    double deviation = -1.0;
    ASSERT_EQ(1000, circle.ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0, kPi / 4}), 1e-5, deviation,
                                            result, 1));
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(0, result->IsRational());
    EXPECT_GT(result->GetNumberControlPoints(), 4u);
    EXPECT_LE(deviation, 1e-5);
    EXPECT_LT(MaxDistance(circle, *result, GkExtent1d(0, kPi / 4)), 1e-5);
    delete result;
}

TEST_F(Approximation, OneSpanNeverBecomesAnArc)
{
    PieceCurve circle(curve_tests::Circle(1.0), GkExtent1d(0, 0.1));
    GkBSplineCurve* result = nullptr;
    double deviation = 0.0;
    ASSERT_EQ(1000, circle.ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0, 0.1}), 1e-3, deviation, result, 1));
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(0, result->IsRational());
    EXPECT_EQ(4u, result->GetNumberControlPoints());
    delete result;
}

TEST_F(Approximation, DegenerateCurveGivesDegenerateSplineOverTheBreakpoints)
{
    PieceCurve point(curve_tests::Constant(GkVector3d(1, 2, 3)), GkExtent1d(0, 1));
    GkBSplineCurve* result = nullptr;
    double deviation = -7.0;
    ASSERT_EQ(1000, point.ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0.25, 0.5, 2.0}), 1e-6, deviation,
                                           result, 1));
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(-7.0, deviation);
    EXPECT_EQ(0.25, result->GetNaturalInterval().GetMin());
    EXPECT_EQ(2.0, result->GetNaturalInterval().GetMax());
    GkVector3d p;
    ASSERT_EQ(1000, result->EvaluatePoint(1.0, p));
    EXPECT_EQ(GkVector3d(1, 2, 3), p);
    delete result;
}

TEST_F(Approximation, VanishingEndDerivativeIsSoughtNearby)
{
    // (t^2, t^3, 0): no first derivative at 0.
    Piece cusp = [](double t, GkVector3d* d) {
        d[0] = GkVector3d(t * t, t * t * t, 0);
        d[1] = GkVector3d(2 * t, 3 * t * t, 0);
        d[2] = GkVector3d(2, 6 * t, 0);
        d[3] = GkVector3d(0, 6, 0);
    };
    PieceCurve curve(cusp, GkExtent1d(0, 1));
    GkBSplineCurve* result = nullptr;
    double deviation = 0.0;
    ASSERT_EQ(1000, curve.ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0, 1}), 1e-6, deviation, result, 0));
    ASSERT_NE(nullptr, result);
    EXPECT_LT(MaxDistance(curve, *result, GkExtent1d(0, 1)), 1e-5);
    GkVector3d start[2];
    ASSERT_EQ(1000, result->Evaluate(0.0, 1, 1, start));
    EXPECT_GT(start[1].Length(), 1e-6);
    delete result;
}

TEST_F(Approximation, JumpAtBreakpointFails)
{
    PieceCurve jump(curve_tests::Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)),
                    curve_tests::Line(GkVector3d(0, 1, 0), GkVector3d(1, 0, 0)), 0.5, GkExtent1d(0, 1));
    GkBSplineCurve* result = nullptr;
    double deviation = -1.0;
    ReportCapture reports;
    EXPECT_EQ(1001, jump.ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0, 0.5, 1}), 1e-6, deviation, result, 1));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(-1.0, deviation);
}

TEST_F(Approximation, EmptyNaturalIntervalStillBoundsTheSubdivision)
{
    // A kink inside the span that no cubic can follow; the curve answers
    // [0, 0] for its natural interval. The floor relative to the breakpoint
    // range stops the halving near a thousandth of it.
    Piece kink = [](double t, GkVector3d* d) {
        double const s = t < 0.3 ? -1.0 : 1.0;
        d[0] = GkVector3d(t, std::fabs(t - 0.3), 0);
        d[1] = GkVector3d(1, s, 0);
        d[2] = GkVector3d(0, 0, 0);
        d[3] = GkVector3d(0, 0, 0);
    };
    PieceCurve curve(kink, GkExtent1d(0, 0));
    GkBSplineCurve* result = nullptr;
    double deviation = 0.0;
    ASSERT_EQ(1000, curve.ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0, 1}), 1e-9, deviation, result, 0));
    ASSERT_NE(nullptr, result);
    EXPECT_LT(curve.evaluations, 2000u);
    EXPECT_LT(result->GetNumberControlPoints(), 200u);
    delete result;
}

// A straight cubic of length 3 whose end is moved up by a small distance
// after a knot was put close to it: the bend lies within the last span, far
// shorter than a thousandth of the curve. The cubics must follow it there
// within the tolerance, which one cubic across the whole last thousandth did
// not (the end tangent thrown through it dips the curve about fifty
// tolerances below the line), while halvings stay few.
TEST_F(Approximation, ABendShorterThanTheFloorIsFollowed)
{
    struct Case {
        unsigned long degree;
        double reach, move, tolerance;
    } const cases[] = {
        {3, 2.5e-5, 0.75e-6, 2.5e-7}, // an end bent to close a small gap of a trim
        {5, 2.5e-5, 0.75e-6, 2.5e-7},
        {3, 1e-5, 1e-6, 1e-8},
        {3, 2e-4, 2e-6, 1e-7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degree << " " << c.reach << " " << c.move);
        std::vector<GkVector3d> points;
        for (unsigned long i = 0; i <= c.degree; ++i)
            points.push_back(GkVector3d(3.0 * double(i) / double(c.degree), 0, 0));
        GkBSplineCurve* bent = Spline(ctx, c.degree, points, {c.degree + 1, c.degree + 1}, {0, 1});
        ASSERT_NE(nullptr, bent);
        ASSERT_EQ(1000, bent->InsertOneKnot(1.0 - c.reach, 1));
        ASSERT_EQ(1000, bent->EditEndPoint(GkVector3d(3, c.move, 0), 0, nullptr));
        GkBSplineCurve* result = nullptr;
        double deviation = -1.0;
        ASSERT_EQ(1000, bent->ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0, 1}), c.tolerance, deviation,
                                               result, 0));
        ASSERT_NE(nullptr, result);
        GkVector3d end, given;
        ASSERT_EQ(1000, result->EvaluatePoint(1.0, end));
        ASSERT_EQ(1000, bent->EvaluatePoint(1.0, given));
        EXPECT_NEAR(3.0, given.x, 1e-15);
        EXPECT_NEAR(c.move, given.y, 1e-18);
        EXPECT_LE(end.DistanceBetween(given), 1e-15);
        // Sampled over the last thousandth, and over the whole curve.
        EXPECT_LE(MaxDistance(*bent, *result, GkExtent1d(1.0 - 1e-3, 1.0), 4000), c.tolerance);
        EXPECT_LE(MaxDistance(*bent, *result, GkExtent1d(0.0, 1.0), 4000), c.tolerance);
        EXPECT_LE(deviation, c.tolerance);
        EXPECT_LT(result->GetNumberControlPoints(), 3u * 40u + 1u);
        delete result;
        delete bent;
    }
}

// A curve no cubic can follow anywhere at the tolerance: the halving stops
// at the floor everywhere, as before, and below it only a bounded number of
// times more.
TEST_F(Approximation, RippleBelowEveryCubicStillBoundsTheSubdivision)
{
    Piece ripple = [](double t, GkVector3d* d) {
        double const w = 2e5;
        d[0] = GkVector3d(t, 1e-3 * std::sin(w * t), 0);
        d[1] = GkVector3d(1, 1e-3 * w * std::cos(w * t), 0);
        d[2] = GkVector3d(0, -1e-3 * w * w * std::sin(w * t), 0);
        d[3] = GkVector3d(0, -1e-3 * w * w * w * std::cos(w * t), 0);
    };
    PieceCurve curve(ripple, GkExtent1d(0, 1));
    GkBSplineCurve* result = nullptr;
    double deviation = 0.0;
    ASSERT_EQ(1000, curve.ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, Breaks({0, 1}), 1e-9, deviation, result, 0));
    ASSERT_NE(nullptr, result);
    // 1024 spans at the floor, at most 128 more below it.
    EXPECT_GE(result->GetNumberControlPoints(), 3u * 1024u + 1u);
    EXPECT_LE(result->GetNumberControlPoints(), 3u * (1024u + 128u) + 1u);
    delete result;
}

TEST_F(Approximation, NonRationalForms)
{
    GkBSplineCurve* arc = Arc(ctx, 1.0, 0, 90);
    GkBSplineCurve* plain = Spline(ctx, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {3, 3}, {0, 1});
    GkBSplineCurve* result = nullptr;
    ASSERT_EQ(1000, arc->CreateNonRationalNurb(ctx, 1e-6, result));
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(0, result->IsRational());
    EXPECT_LT(MaxDistance(*arc, *result, arc->GetNaturalInterval()), 1e-5);
    delete result;
    result = nullptr;
    ASSERT_EQ(1000, plain->CreateNonRationalNurb(ctx, 1e-6, result));
    ASSERT_NE(nullptr, result);
    EXPECT_NE(plain, result);
    EXPECT_EQ(2u, result->GetDegree());
    EXPECT_EQ(3u, result->GetNumberControlPoints());
    delete result;
    result = nullptr;
    // Any other curve through the approximation.
    PieceCurve helix(curve_tests::Helix(), GkExtent1d(0, 2));
    ASSERT_EQ(1000, helix.CreateNonRationalNurb(ctx, 1e-6, result));
    ASSERT_NE(nullptr, result);
    EXPECT_LT(MaxDistance(helix, *result, GkExtent1d(0, 2)), 1e-5);
    delete result;
    // A circle stays the non-rational cubic chain at the circle's own speed,
    // even where a rational arc would meet every span end.
    result = nullptr;
    PieceCurve circle(curve_tests::Circle(3.0), GkExtent1d(0, kPi));
    ASSERT_EQ(1000, circle.CreateNonRationalNurb(ctx, 0.05, result));
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(0, result->IsRational());
    EXPECT_LT(MaxDistance(circle, *result, GkExtent1d(0, kPi)), 0.05);
    delete result;
    delete plain;
    delete arc;
}

TEST_F(Approximation, InterpolationWithKnots)
{
    GkTA<GkVector3d> points(ctx), tangents(ctx);
    GkTA<double> knots(ctx);
    points.Add(GkVector3d(0, 0, 0));
    points.Add(GkVector3d(3, 0, 0));
    tangents.Add(GkVector3d(0, 3, 0));
    tangents.Add(GkVector3d(0, -3, 0));
    knots.Add(1.0);
    knots.Add(2.0);
    GkBSplineCurve* result = nullptr;
    ASSERT_EQ(1000, GkCurve::CreateByInterpolateWithKnots(ctx, 3, points, tangents, knots, result));
    ASSERT_NE(nullptr, result);
    // One Bezier segment: P0, P0 + T0/3, P1 - T1/3, P1.
    EXPECT_EQ(4u, result->GetNumberControlPoints());
    GkVector3d p;
    double w = 0.0;
    ASSERT_EQ(1000, result->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 1, p, w));
    EXPECT_EQ(GkVector3d(0, 1, 0), p);
    ASSERT_EQ(1000, result->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 2, p, w));
    EXPECT_EQ(GkVector3d(3, 1, 0), p);
    GkVector3d d[2];
    ASSERT_EQ(1000, result->Evaluate(2.0, 1, 0, d));
    EXPECT_EQ(GkVector3d(3, 0, 0), d[0]);
    EXPECT_EQ(GkVector3d(0, -3, 0), d[1]);
    delete result;

    // Three points: the interior knot is triple, the curve passes every point.
    points.Add(GkVector3d(3, 3, 0));
    tangents.Add(GkVector3d(1, 0, 0));
    knots.Add(4.0);
    result = nullptr;
    ASSERT_EQ(1000, GkCurve::CreateByInterpolateWithKnots(ctx, 3, points, tangents, knots, result));
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(7u, result->GetNumberControlPoints());
    ASSERT_EQ(1000, result->EvaluatePoint(4.0, p));
    EXPECT_EQ(GkVector3d(3, 3, 0), p);
    delete result;

    // Counts that do not match.
    knots.Add(5.0);
    result = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1001, GkCurve::CreateByInterpolateWithKnots(ctx, 3, points, tangents, knots, result));
    EXPECT_EQ(nullptr, result);
}

// The curve through points with tangents at given knots is the chain of
// spans my_add_to_curve lays down, joined and made canonical with triple
// inner knots: to the bit, for short and long chains, uneven knots and
// tangents that are not finite.
TEST_F(Approximation, InterpolationWithKnotsIsTheJoinedChain)
{
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        unsigned long n;
        bool infiniteTangent;
    };
    for (Case const c : {Case{2, false}, Case{3, false}, Case{8, false}, Case{41, false}, Case{5, true}}) {
        GkTA<GkVector3d> points(ctx), tangents(ctx);
        GkTA<double> knots(ctx);
        double t = -0.3;
        for (unsigned long i = 0; i < c.n; ++i) {
            points.Add(GkVector3d(std::cos(0.7 * (double)i), 0.1 * (double)(i * i), std::sin(1.3 * (double)i)));
            tangents.Add(GkVector3d(-std::sin(0.7 * (double)i), 0.2 * (double)i + 0.1, std::cos(0.4 * (double)i)));
            knots.Add(t);
            t += 0.1 + 0.37 * (double)(i % 3);
        }
        if (c.infiniteTangent)
            tangents[2] = GkVector3d(inf, 0.0, 1.0);
        GkTA<GkVector3d> chain(ctx);
        GkTA<double> spans(ctx);
        for (unsigned long i = 0; i + 1 < c.n; ++i) {
            GkVector3d const start[2] = {points[i], tangents[i]};
            GkVector3d const end[2] = {points[i + 1], tangents[i + 1]};
            ASSERT_EQ(1000, my_add_to_curve(start, end, knots[i], knots[i + 1], chain, spans)) << c.n << " " << i;
        }
        GkTA<unsigned long> mults(ctx);
        for (unsigned long i = 0; i < c.n; ++i)
            mults.Add(i == 0 || i + 1 == c.n ? 4UL : 3UL);
        GkBSplineCurve* joined = nullptr;
        long const expected = GkBSplineCurve::CreateCanonical(ctx, 3, 3, chain, GK_BSPLINE_FORM_UNSPECIFIED, mults,
                                                              spans, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, joined);
        std::unique_ptr<GkBSplineCurve> joinedOwner(joined);
        GkBSplineCurve* made = nullptr;
        ReportCapture reports;
        EXPECT_EQ(expected, GkCurve::CreateByInterpolateWithKnots(ctx, 3, points, tangents, knots, made)) << c.n;
        std::unique_ptr<GkBSplineCurve> madeOwner(made);
        ASSERT_EQ(joined == nullptr, made == nullptr) << c.n;
        if (!made)
            continue;
        qd_curve const* a = joined->GetQdNurbPointer();
        qd_curve const* b = made->GetQdNurbPointer();
        ASSERT_TRUE(a && b) << c.n;
        ASSERT_EQ(a->degree, b->degree) << c.n;
        ASSERT_EQ(a->polygon->last, b->polygon->last) << c.n;
        ASSERT_EQ(a->knotvector->last, b->knotvector->last) << c.n;
        EXPECT_EQ(0, std::memcmp(a->polygon->points, b->polygon->points,
                                 sizeof(qd_cpoint) * (size_t)(a->polygon->last + 1)))
            << c.n;
        EXPECT_EQ(0, std::memcmp(a->knotvector->knots, b->knotvector->knots,
                                 sizeof(double) * (size_t)(a->knotvector->last + 1)))
            << c.n;
    }
}

TEST(ApproximationStack, PushLookPop)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<double> stack(ctx);
    GkVector3d pair[2] = {{1, 2, 3}, {4, 5, 6}};
    GkVector3d out[2];
    double t = 0.0;
    ReportCapture reports;
    EXPECT_EQ(1001, my_pop_stack(t, out, stack));
    EXPECT_EQ(1001, my_stack_look(t, out, stack));
    EXPECT_EQ(1000, my_push_point(0.5, pair, stack));
    pair[0] = GkVector3d(7, 8, 9);
    EXPECT_EQ(1000, my_push_point(0.75, pair, stack));
    EXPECT_EQ(14u, stack.GetSize());
    EXPECT_EQ(1000, my_stack_look(t, out, stack));
    EXPECT_EQ(0.75, t);
    EXPECT_EQ(14u, stack.GetSize());
    EXPECT_EQ(1000, my_pop_stack(t, out, stack));
    EXPECT_EQ(GkVector3d(7, 8, 9), out[0]);
    EXPECT_EQ(1000, my_pop_stack(t, out, stack));
    EXPECT_EQ(0.5, t);
    EXPECT_EQ(GkVector3d(1, 2, 3), out[0]);
    EXPECT_EQ(GkVector3d(4, 5, 6), out[1]);
    EXPECT_EQ(0u, stack.GetSize());
    // Six doubles are not a span end.
    for (int i = 0; i < 6; ++i)
        stack.Add(1.0);
    EXPECT_EQ(1001, my_pop_stack(t, out, stack));
    EXPECT_EQ(6u, stack.GetSize());
}

// The curve on a surface builds its B-spline form through the approximation.
TEST_F(Approximation, CurveOnSurfaceRecordCoversTheWholeHermiteCurve)
{
    GkBSplineSurface* plane = Plane(ctx, 4.0);
    ASSERT_NE(nullptr, plane);
    GkHermiteCurve uv(GkVector3d(0.1, 0.1, 0), GkVector3d(1, 0, 0), GkVector3d(0.9, 0.8, 0), GkVector3d(0, 1, 0), 2);
    GkCrvOnSurf curve(uv, *plane, nullptr, 0);
    curve.OnStack(&ctx);
    ASSERT_EQ(1000, curve.MakeNurb());
    ASSERT_NE(nullptr, curve.GetQdNurbPointer());
    // The record answers the whole natural interval [0, 1], not a part of it.
    for (double t : {0.0, 0.1, 0.5, 0.95, 1.0}) {
        GkVector3d exact, approx, d;
        ASSERT_EQ(1000, curve.EvaluatePoint(t, exact));
        ASSERT_EQ(1000, curve.Evaluate1stApprox(t, 1, approx, d));
        EXPECT_LT(exact.DistanceBetween(approx), 1e-5) << t;
    }
    delete plane;
}

} // namespace
