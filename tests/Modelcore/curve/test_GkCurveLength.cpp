// Arc length and stepping along a curve.

#include "CurveTestCurves.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"
#include "support/MyNurbsCurveFixtures.h"
#include "../../../Modelcore/src/GkCurveLengthInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace curve_tests;
using namespace nurbs_fixtures;

namespace {

const double kPi = 3.14159265358979323846;

// With n chords the points are evenly spaced in the parameter, and on the unit circle the polygon
// over a quarter turn measures 2n x sin(pi / 4n): 1.41421 for one chord and 1.53073 for two, both
// below the arc's 1.57080. Zero chords must give exactly 0 and not fail.
TEST(GkCurveLength, ApproximateLengthIsTheChordPolygon)
{
    PieceCurve quarter(Circle(1.0), GkExtent1d(0, kPi / 2));
    EXPECT_EQ(0.0, quarter.ApproximateLength(quarter.GetNaturalInterval(), 0));
    EXPECT_NEAR(std::sqrt(2.0), quarter.ApproximateLength(quarter.GetNaturalInterval(), 1), 1e-15);
    EXPECT_NEAR(2 * 2 * std::sin(kPi / 8), quarter.ApproximateLength(quarter.GetNaturalInterval(), 2), 1e-15);
}

// The interval is about 1e-13 wide, so the answer comes back as success with length 0 before the
// curve is asked for a point. The start value -1 shows that the length was really written, and the
// evaluation counter shows that the curve was left alone.
TEST(GkCurveLength, ShortIntervalIsZeroWithoutEvaluating)
{
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    double length = -1;
    EXPECT_EQ(1000, line.Length(GkExtent1d(0.5, 0.5 + 1e-13), 1e-6, length));
    EXPECT_EQ(0.0, length);
    EXPECT_EQ(0u, line.evaluations);
}

TEST(GkCurveLength, QuarterCircleOfAProceduralCurve)
{
    // No context and no B-spline form: the speed is integrated along the curve
    // itself, never replaced by the chord.
    PieceCurve quarter(Circle(1.0), GkExtent1d(0, kPi / 2));
    double length = 0;
    EXPECT_EQ(1000, quarter.Length(quarter.GetNaturalInterval(), 1e-6, length));
    // A single chord would give 1.41421 here, far outside the tolerance, so a chord in place of
    // the integral fails at once.
    EXPECT_NEAR(kPi / 2, length, 1e-6);

    GkContext context{1000, 200, 200, 200};
    PieceCurve inContext(Circle(3.0), GkExtent1d(0, kPi));
    inContext.OnStack(&context);
    // The interval asked for is a third of the natural one: radius 3 times an angle of pi / 3 is
    // an arc of pi. Measuring the whole natural interval by mistake would give 3 x pi.
    EXPECT_EQ(1000, inContext.Length(GkExtent1d(0, kPi / 3), 1e-6, length));
    EXPECT_NEAR(kPi, length, 1e-6);
}

TEST(GkCurveLength, RationalQuarterCircleThroughTheSpans)
{
    GkContext context{1000, 200, 200, 200};
    // The weight of the corner control point is cos 45 degrees. With it the rational quadratic is
    // an exact quarter circle, so pi / 2 is the true length and not an approximation of the shape.
    double const w = std::sqrt(0.5);
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots, which makes one span over [0, 1].
    Curve record({W3(1, 0, 0, 1), W3(1, 1, 0, w), W3(0, 1, 0, 1)}, 2, {0, 0, 0, 1, 1, 1});
    GkBSplineCurve* curve = new (context) GkBSplineCurve(3, record.c);
    double length = 0;
    EXPECT_EQ(1000, curve->Length(curve->GetNaturalInterval(), 1e-6, length));
    EXPECT_NEAR(kPi / 2, length, 1e-6);
    delete curve;
}

// A loose tolerance still gives the length to ten digits: spans of known
// length (a full circle of four rational arcs, a straight cubic whose control
// points run unevenly along one line) at tolerances from 1e-3 down.
TEST(GkCurveLength, KnownLengthsHoldTenDigitsAtAnyTolerance)
{
    GkContext context{1000, 200, 200, 200};
    double const w = std::sqrt(0.5), r = 3.0;
    // Nine control points of degree 2 take twelve knots. The double knots at 1, 2 and 3 make the
    // curve pass through the axis points there, so each unit of the parameter is one exact quarter
    // circle.
    Curve circle({W3(r, 0, 0, 1), W3(r, r, 0, w), W3(0, r, 0, 1), W3(-r, r, 0, w), W3(-r, 0, 0, 1),
                  W3(-r, -r, 0, w), W3(0, -r, 0, 1), W3(r, -r, 0, w), W3(r, 0, 0, 1)},
                 2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
    // Positions 0, 0.05, 0.9, 2 and 3 along (1, 2, 2), whose length is 3.
    Curve line({P3(0, 0, 0), P3(0.05, 0.1, 0.1), P3(0.9, 1.8, 1.8), P3(2, 4, 4), P3(3, 6, 6)}, 3,
               {0, 0, 0, 0, 0.3, 1, 1, 1, 1});
    struct Case {
        Curve* record;
        // For the line this is 3 positions times the direction's length 3, or directly sqrt(9 + 36
        // + 36) = 9. The positions increase along the line, so the curve never doubles back and
        // its length equals the distance between its ends.
        double exact;
    } const cases[] = {{&circle, 2 * kPi * r}, {&line, 9.0}};
    for (Case const& c : cases) {
        GkBSplineCurve* curve = new (context) GkBSplineCurve(3, c.record->c);
        for (double tolerance : {1e-3, 1e-6, 1e-9}) {
            double length = 0;
            EXPECT_EQ(1000, curve->Length(curve->GetNaturalInterval(), tolerance, length));
            // The bound is relative and does not loosen with the tolerance passed in. For the
            // circle of length 18.85 it is about 1.9e-9, even when only 1e-3 was asked for.
            EXPECT_NEAR(c.exact, length, 1e-10 * c.exact) << c.exact << " " << tolerance;
        }
        delete curve;
    }
}

// The ends differ by (6, 8, 0), so the length is exactly 10. The comparison is exact too: summing
// rounded quadrature terms could miss it by a last bit.
TEST(GkCurveLength, StraightDegreeOneCurveIsExact)
{
    GkContext context{1000, 200, 200, 200};
    Curve record({P3(1, 2, 3), P3(7, 10, 3)}, 1, {0, 0, 1, 1});
    GkBSplineCurve* curve = new (context) GkBSplineCurve(3, record.c);
    double length = 0;
    EXPECT_EQ(1000, curve->Length(curve->GetNaturalInterval(), 1e-6, length));
    EXPECT_EQ(10.0, length);
    delete curve;
}

// The speed integrated with Gauss-Legendre panels over each knot span.
double ReferenceLength(const GkBSplineCurve& curve, const std::vector<double>& breaks)
{
    // Nodes and weights belong together by index and refer to the interval [-1, 1]. The weights
    // add up to 2, which is why each term below carries 0.5 * h: the weights of one panel then add
    // up to its width h.
    static const double x[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                0.9061798459386640};
    static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                0.2369268850561891};
    double sum = 0.0;
    // The breaks must ascend and include every knot where the speed may jump, because a panel
    // across such a knot loses its accuracy. Writing the test as k + 1 < size keeps it right for
    // an empty list, where size - 1 would wrap around; with fewer than two breaks the sum stays 0.
    for (size_t k = 0; k + 1 < breaks.size(); ++k) {
        // 64 panels of five nodes are 320 evaluations for a span.
        int const panels = 64;
        double const h = (breaks[k + 1] - breaks[k]) / panels;
        for (int p = 0; p < panels; ++p)
            for (int i = 0; i < 5; ++i) {
                GkVector3d d[2];
                // The parameter is the middle of panel p plus half a panel times the node. For p =
                // 0 the nodes fall at about 0.047h, 0.231h, 0.5h, 0.769h and 0.953h, strictly
                // inside the panel, so no evaluation lands on a break.
                EXPECT_EQ(1000, curve.Evaluate(breaks[k] + h * (p + 0.5 + 0.5 * x[i]), 1, 1, d));
                // d[0] is the point and d[1] the first derivative, whose length is the speed to
                // integrate.
                sum += 0.5 * h * w[i] * d[1].Length();
            }
    }
    return sum;
}

// A short intersection curve far from the origin: 0.28 thousandths long,
// made of Bezier spans down to a ten-millionth wide that bend back and forth
// by a few ten-millionths. The speed of such spans holds few digits; the
// length must still come to 1e-9 without a report.
TEST(GkCurveLength, TinySpansFarFromTheOriginMeetAnAbsoluteTolerance)
{
    GkContext context{1000, 200, 200, 200};
    // The triple interior knots make seven cubic Bezier spans in which neighbours share a control
    // point: 7 x 3 + 1 = 22 points, and 22 + 3 + 1 = 26 knots. A change to the points has to keep
    // these counts.
    Curve record({
         P3(-290.63893797123012, 0.29999999998363747, -3.9776515414757796e-11),
         P3(-290.6389046381222, 0.29999999998363747, 5.9870022670247463e-08),
         P3(-290.63887130493572, 0.29999999999999999, 2.9928433944805892e-08),
         P3(-290.6388379718278, 0.29999999999999999, 8.9838233130468126e-08),
         P3(-290.63880463873636, 0.29999999999999999, 1.4974800262020571e-07),
         P3(-290.6387713055417, 0.29999999999999999, 1.1979311785873872e-07),
         P3(-290.63873797245026, 0.29999999999999999, 1.7970288734847628e-07),
         P3(-290.63871575058329, 0.29999999999999999, 2.1964238499765229e-07),
         P3(-290.63869352878339, 0.29999999999999999, 1.9967263620741663e-07),
         P3(-290.63867130691642, 0.29999999999999999, 2.3961213385659264e-07),
         P3(-290.6386683808268, 0.29999999999999999, 2.4487121270763266e-07),
         P3(-290.6386654546647, 0.30000000000000004, 2.4224167326417503e-07),
         P3(-290.63866252857508, 0.30000000000000004, 2.4750075211521505e-07),
         P3(-290.63866166174938, 0.30000000000000004, 2.4905870323257072e-07),
         P3(-290.63866079497774, 0.30000000000000004, 2.4827972770556162e-07),
         P3(-290.63865992815204, 0.30000000000000004, 2.498376788229173e-07),
         P3(-290.63865987762796, 0.30000000000000004, 2.4992848604046512e-07),
         P3(-290.63865982704539, 0.30000000000000004, 2.4988308242577008e-07),
         P3(-290.63865977652131, 0.30000000000000004, 2.499738896433179e-07),
         P3(-290.63865976674242, 0.30000000000000004, 2.4999146528358313e-07),
         P3(-290.63865975702174, 0.30000000000000004, 2.4998267747001772e-07),
         P3(-290.63865974724285, 0.30000000000000004, 2.5000025311028296e-07)},
                 3, {0, 0, 0, 0, 9.9999485339694394e-05, 9.9999485339694394e-05, 9.9999485339694394e-05,
                     0.00019999892111191862, 0.00019999892111191862, 0.00019999892111191862, 0.000266664629625917,
                     0.000266664629625917, 0.000266664629625917, 0.00027544291273841885, 0.00027544291273841885,
                     0.00027544291273841885, 0.00027804339399586985, 0.00027804339399586985, 0.00027804339399586985,
                     0.0002781949664455082, 0.0002781949664455082, 0.0002781949664455082, 0.00027822430313174202,
                     0.00027822430313174202, 0.00027822430313174202, 0.00027822430313174202});
    GkBSplineCurve* curve = new (context) GkBSplineCurve(3, record.c);
    // The breaks are the distinct knots of the record, each listed once. They have to follow any
    // change to the knots above, or reference panels would straddle a joint between spans.
    double const expected =
        ReferenceLength(*curve, {0, 9.9999485339694394e-05, 0.00019999892111191862, 0.000266664629625917,
                                 0.00027544291273841885, 0.00027804339399586985, 0.0002781949664455082,
                                 0.00027822430313174202});
    for (double tolerance : {1e-6, 1e-9}) {
        // A fresh capture for each tolerance, so that a report counts against the run that raised
        // it.
        ReportCapture reports;
        double length = 0;
        EXPECT_EQ(1000, curve->Length(curve->GetNaturalInterval(), tolerance, length)) << tolerance;
        // The bound here is absolute. At 1e-9 on a length of 2.78e-4 it asks for a relative error
        // of about 3.6e-6, far less than the ten digits demanded of the larger curves above.
        EXPECT_NEAR(expected, length, tolerance) << tolerance;
        EXPECT_TRUE(reports.codes.empty()) << tolerance;
    }
    delete curve;
}

// The sign of the length gives the direction of travel. The line has unit speed, so the expected
// parameter is simply start plus length: 0.7 - 0.3 = 0.4 and 0.2 + 0.5 = 0.7.
TEST(GkCurveFindEndParameterByLength, WalksBothWaysAndStopsAtTheEnd)
{
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    double end = -1;
    EXPECT_EQ(1000, line.FindEndParameterByLength(0.3, 0.0, end));
    // A step of zero hands the start back unchanged, so the comparison is exact.
    EXPECT_EQ(0.3, end);
    EXPECT_EQ(1000, line.FindEndParameterByLength(0.7, -0.3, end));
    EXPECT_NEAR(0.4, end, 1e-9);
    EXPECT_EQ(1000, line.FindEndParameterByLength(0.2, 0.5, end));
    EXPECT_NEAR(0.7, end, 1e-9);
    // 0.2 + 5.0 would run past the curve. The walk stops exactly on the natural end and still
    // returns 1000, so a caller cannot tell from the status that the full length did not fit.
    EXPECT_EQ(1000, line.FindEndParameterByLength(0.2, 5.0, end));
    EXPECT_EQ(1.0, end);

    PieceCurve circle(Circle(2.0), GkExtent1d(0, kPi));
    EXPECT_EQ(1000, circle.FindEndParameterByLength(0.0, 1.0, end));
    // On radius 2 an arc of length 1 turns through 1 / 2 radian.
    EXPECT_NEAR(0.5, end, 1e-6);
}

// Direction 1 steps towards larger parameters and 2 towards smaller ones. A step that leaves the
// interval returns 1001, sets the left flag and gives the parameter on the extended line: 0.2 -
// 0.5 = -0.3 and 0.5 + 3.0 = 3.5. This differs from stepping by arc length, which stops at the
// end.
TEST(GkCurveEuclidianStepOff, ChordDistanceSteps)
{
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    GkExtent1d const interval(0, 1);
    struct Case {
        double start;
        GkOrTy direction;
        double distance;
        long status;
        int left;
        double end;
    } const cases[] = {
        {0.2, 1, 0.5, 1000, 0, 0.7},  {0.2, 2, 0.5, 1001, 1, -0.3}, {0.6, 2, 0.5, 1000, 0, 0.1},
        {0.4, 1, 0.0, 1000, 0, 0.4},  {0.5, 1, 3.0, 1001, 1, 3.5},
    };
    for (auto const& c : cases) {
        // Start values that no case expects, so an output left unwritten fails the checks below.
        int left = -1;
        double end = -99;
        ReportCapture reports;
        EXPECT_EQ(c.status, line.EuclidianStepOff(interval, c.start, c.direction, c.distance, 1e-9, left, end))
            << c.start << " " << c.direction;
        EXPECT_EQ(c.left, left);
        EXPECT_NEAR(c.end, end, 1e-12);
        // Leaving the interval is an ordinary answer: the status 1001 comes back without a report.
        EXPECT_TRUE(reports.codes.empty());
    }
}

// The distance is measured straight between the points, not along the arc. The chord over angle t
// is 2 x sin(t / 2), which is 1 at t = pi / 3 = 1.0472; an arc of length 1 would have ended at t =
// 1.
TEST(GkCurveEuclidianStepOff, ChordOfACircle)
{
    PieceCurve circle(Circle(1.0), GkExtent1d(0, kPi));
    int left = -1;
    double end = 0;
    // A chord of length 1 on the unit circle spans 60 degrees.
    EXPECT_EQ(1000, circle.EuclidianStepOff(circle.GetNaturalInterval(), 0.0, 1, 1.0, 1e-10, left, end));
    EXPECT_EQ(0, left);
    EXPECT_NEAR(kPi / 3, end, 1e-9);
}

// A circle of a radius read at each point, whose points can be refused.
class MeasuredCircle : public PieceCurve {
public:
    // The radius is kept by reference and read at each evaluation, so the caller's variable must
    // outlive the circle and a temporary must not be passed. The tests use this to change the
    // circle's size between two measurements.
    explicit MeasuredCircle(double const& radius)
        : PieceCurve(
              [&radius](double t, GkVector3d* d) {
                  d[0] = GkVector3d(radius * std::cos(t), radius * std::sin(t), 0);
                  // The derivatives are zero placeholders, not those of a circle. The class serves
                  // measures that work from points alone; an integral of the speed would come to
                  // 0.
                  d[1] = d[2] = d[3] = GkVector3d(0, 0, 0);
              },
              GkExtent1d(0, 2 * kPi))
    {
    }
    long EvaluatePoint(double t, GkVector3d& point) const override
    {
        // The refused range is open at both ends. Ten chords over [0, 2 pi] put their points 0.628
        // apart, so just the second point is refused: the first lies on 0 and the third at 1.257.
        if (refuse && t > 0 && t < 1) {
            // The base class is not reached on this path, so the refusal is counted here to keep
            // the counter usable.
            ++evaluations;
            return 1001;
        }
        return PieceCurve::EvaluatePoint(t, point);
    }
    bool refuse = false;
};

// Stricter than ==, which takes 0.0 and -0.0 as equal and a NaN as unequal to itself. The scope
// tests need the difference between the two zeros.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An answer is kept when both ends and the chord count match the measurement just before. The
// fourth ask repeats the first but must be evaluated again, since [0, 1.5] took its place. The
// seventh differs from the sixth only in the sign of its zero, and that is enough to measure anew.
TEST(GkCurveLengthScope, KeepsOnlyTheLastLengthOfTheSameEnds)
{
    GkContext context{1000, 200, 200, 200};
    double radius = 1.5;
    MeasuredCircle circle(radius);
    GkTA<GkCurve*> curves(context);
    curves.Add(&circle);
    struct Ask {
        double lo, hi;
        unsigned long segments;
        bool kept; // answered without evaluating
    } const asks[] = {
        {0, 2 * kPi, 10, false}, {0, 2 * kPi, 10, true}, {0, 1.5, 10, false}, {0, 2 * kPi, 10, false},
        {0, 2 * kPi, 5, false},  {0, 2 * kPi, 5, true},  {-0.0, 2 * kPi, 5, false}, {0, 2 * kPi, 20, false},
        {0, 2 * kPi, 20, true},
    };
    // Length is called without naming a scope, so this object takes effect merely by being alive
    // until the end of the test.
    GkCurveLengthScope scope(curves);
    for (auto const& ask : asks) {
        GkExtent1d const interval(ask.lo, ask.hi);
        // The direct measurement evaluates the circle too, so it must come before the counter is
        // read; otherwise a kept answer would look like a fresh one.
        double const direct = circle.ApproximateLength(interval, ask.segments);
        unsigned long const before = circle.evaluations;
        double const length = GkCurveLengthScope::Length(circle, interval, ask.segments);
        EXPECT_TRUE(SameBits(direct, length)) << ask.hi << " " << ask.segments;
        EXPECT_EQ(ask.kept, circle.evaluations == before) << ask.hi << " " << ask.segments;
    }
}

TEST(GkCurveLengthScope, MeasuresAnewOutsideItsCurvesAndItsLife)
{
    GkContext context{1000, 200, 200, 200};
    double radius = 1.0;
    MeasuredCircle circle(radius);
    GkExtent1d const natural = circle.GetNaturalInterval();
    GkTA<GkCurve*> curves(context);
    curves.Add(&circle);
    double inside = 0.0;
    {
        GkCurveLengthScope scope(curves);
        inside = GkCurveLengthScope::Length(circle, natural, 10);
        // An inner scope without the circle hides the outer one's length.
        GkTA<GkCurve*> none(context);
        GkCurveLengthScope inner(none);
        unsigned long const before = circle.evaluations;
        EXPECT_TRUE(SameBits(inside, GkCurveLengthScope::Length(circle, natural, 10)));
        // Ten chords need eleven points, so this is one complete measurement.
        EXPECT_EQ(before + 11, circle.evaluations);
    }
    // Changed only after both scopes have ended. The scope compares ends and chord count and
    // cannot see a new radius, so inside it the old length could still be returned.
    radius = 2.0;
    double const after = GkCurveLengthScope::Length(circle, natural, 10);
    EXPECT_TRUE(SameBits(circle.ApproximateLength(natural, 10), after));
    // Doubling is exact in binary floating point, through the coordinates, their differences and
    // the root, so the length doubles to the last bit.
    EXPECT_TRUE(SameBits(2.0 * inside, after));

    // Past a few curves none is kept.
    std::vector<std::unique_ptr<MeasuredCircle>> many;
    GkTA<GkCurve*> list(context);
    for (int i = 0; i < 9; ++i) {
        // The circles are held through pointers, so their addresses in the list stay valid when
        // the vector grows.
        many.push_back(std::make_unique<MeasuredCircle>(radius));
        list.Add(many.back().get());
    }
    GkCurveLengthScope scope(list);
    // The second round is the telling one: with a kept length it would add no evaluations, but it
    // adds eleven again.
    for (int round = 0; round < 2; ++round) {
        unsigned long const before = many[0]->evaluations;
        EXPECT_TRUE(SameBits(after, GkCurveLengthScope::Length(*many[0], natural, 10)));
        EXPECT_EQ(before + 11, many[0]->evaluations);
    }
}

// A measurement that raised a report must raise it again when repeated. Handing back the kept
// length would give the right number but swallow the second report.
TEST(GkCurveLengthScope, AMeasuringThatReportedIsWorkedOutAgain)
{
    GkContext context{1000, 200, 200, 200};
    double radius = 1.0;
    MeasuredCircle circle(radius);
    circle.refuse = true;
    GkExtent1d const natural = circle.GetNaturalInterval();
    GkTA<GkCurve*> curves(context);
    curves.Add(&circle);
    GkCurveLengthScope scope(curves);
    double lengths[2] = {0, 0};
    size_t codes[2] = {0, 0};
    // Each round has its own capture, so the second count does not include the first round's
    // report.
    for (int round = 0; round < 2; ++round) {
        ReportCapture reports;
        lengths[round] = GkCurveLengthScope::Length(circle, natural, 10);
        codes[round] = reports.codes.size();
    }
    // Of the eleven points just the one at 0.628 falls in the refused range, hence one report.
    EXPECT_EQ(1u, codes[0]);
    EXPECT_EQ(codes[0], codes[1]);
    EXPECT_TRUE(SameBits(lengths[0], lengths[1]));
    EXPECT_TRUE(SameBits(circle.ApproximateLength(natural, 10), lengths[1]));
}

bool SamePoint(GkVector3d const& a, GkVector3d const& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// A plain B-spline's ten-chord points serve the five-, two- and one-chord
// measures and the closure test's three points, for the ends measured only
// and only in the innermost scope that holds the curve; every answer is
// bitwise the curve's own.
TEST(GkCurveLengthScope, TenChordPointsServeFewerChordsAndClosure)
{
    GkContext context{1000, 200, 200, 200};
    double const w = std::sqrt(0.5), r = 1.25;
    Curve record({W3(r, 0, 0, 1), W3(r, r, 0, w), W3(0, r, 0, 1), W3(-r, r, 0, w), W3(-r, 0, 0, 1),
                  W3(-r, -r, 0, w), W3(0, -r, 0, 1), W3(r, -r, 0, w), W3(r, 0, 0, 1)},
                 2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
    std::unique_ptr<GkBSplineCurve> circle(new (context) GkBSplineCurve(3, record.c));
    double radius = 1.0;
    MeasuredCircle procedural(radius);
    GkTA<GkCurve*> curves(context);
    curves.Add(circle.get());
    curves.Add(&procedural);
    GkExtent1d const natural = circle->GetNaturalInterval();
    // signedZero has the same numeric ends as the natural interval [0, 4] but different bits, so
    // it must not be served from the natural interval's points.
    GkExtent1d const half(0.0, 2.0), signedZero(-0.0, 4.0);
    struct Ask {
        GkExtent1d const* measured; // the ends the ten chords were measured over
        GkExtent1d const* asked;
        bool served;
    } const asks[] = {
        {&natural, &natural, true}, {&natural, &half, false}, {&natural, &signedZero, false},
        {&half, &half, true},       {&half, &natural, false}, {nullptr, &natural, false},
    };
    for (Ask const& ask : asks) {
        // A new scope for each row starts with nothing measured; the row with a null interval
        // leaves it that way.
        GkCurveLengthScope scope(curves);
        if (ask.measured) {
            EXPECT_TRUE(SameBits(circle->ApproximateLength(*ask.measured, 10),
                                 GkCurveLengthScope::Length(*circle, *ask.measured, 10)));
        }
        GkExtent1d const& asked = *ask.asked;
        for (unsigned long n : {1ul, 2ul, 3ul, 4ul, 5ul, 10ul, 20ul}) {
            double length = -1.0;
            bool const fewer = GkCurveLengthScope::FewerChords(*circle, asked, n, length);
            // Ten chords serve n when n divides 10 and is smaller: for n = 5 every second point is
            // taken, for n = 2 every fifth, for n = 1 the two ends. Three and four do not divide
            // 10, ten itself is not fewer, and twenty would need new points.
            EXPECT_EQ(ask.served && 10 % n == 0 && n < 10, fewer) << n;
            if (fewer) {
                EXPECT_TRUE(SameBits(circle->ApproximateLength(asked, n), length)) << n;
            }
        }
        GkVector3d start, end, middle, p0, p1, pm;
        // With ten equal chords the middle of the interval is the sixth of the eleven points, so
        // it can be read without evaluating.
        EXPECT_EQ(ask.served, GkCurveLengthScope::EndsAndMiddle(*circle, asked, start, end, middle));
        ASSERT_EQ(1000, circle->EvaluatePoint(asked.GetMin(), p0));
        ASSERT_EQ(1000, circle->EvaluatePoint(asked.GetMax(), p1));
        ASSERT_EQ(1000, circle->EvaluatePoint(asked.Evaluate(0.5), pm));
        if (ask.served) {
            EXPECT_TRUE(SamePoint(p0, start) && SamePoint(p1, end) && SamePoint(pm, middle));
        }
        // The closure test answers as without the scope, at its own tolerance.
        for (double tolerance : {0.0, 1e-9, 1.0, 3.0}) {
            // Asked before the empty scope below exists, so that the kept points can be used here
            // and are hidden for the comparison.
            int const closed = circle->IsClosed(asked, tolerance);
            GkTA<GkCurve*> none(context);
            GkCurveLengthScope hidden(none);
            EXPECT_FALSE(GkCurveLengthScope::EndsAndMiddle(*circle, asked, start, end, middle));
            EXPECT_EQ(circle->IsClosed(asked, tolerance), closed) << tolerance;
        }
        // So does the plane test, which reads the same three points over the
        // natural interval, for planes it is on, near and off.
        struct Plane {
            GkVector3d point, normal;
            double tolerance;
        } const planes[] = {{GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 1e-9},
                            {GkVector3d(0, 0, 1e-7), GkVector3d(0, 0, 1), 1e-6},
                            {GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), 1e-3}};
        for (Plane const& plane : planes) {
            // The two pairs start from different values, so outputs left unwritten on both sides
            // could not pass as equal.
            int onPlane = -1, hiddenOnPlane = -2;
            double largest = -1.0, hiddenLargest = -2.0;
            ASSERT_EQ(1000, circle->IsOnPlane(plane.point, plane.normal, plane.tolerance, onPlane, largest));
            GkTA<GkCurve*> none(context);
            GkCurveLengthScope hidden(none);
            ASSERT_EQ(1000,
                      circle->IsOnPlane(plane.point, plane.normal, plane.tolerance, hiddenOnPlane, hiddenLargest));
            EXPECT_EQ(hiddenOnPlane, onPlane) << plane.tolerance;
            // The largest distance is compared only when the curve is on the plane; for a curve
            // off the plane the two ways need not agree on it.
            if (hiddenOnPlane) {
                EXPECT_TRUE(SameBits(hiddenLargest, largest)) << plane.tolerance;
            }
        }
        // A curve that is not a plain B-spline keeps its length, not its points.
        double length = 0.0;
        GkExtent1d const round = procedural.GetNaturalInterval();
        (void)GkCurveLengthScope::Length(procedural, round, 10);
        EXPECT_FALSE(GkCurveLengthScope::FewerChords(procedural, round, 5, length));
        EXPECT_FALSE(GkCurveLengthScope::EndsAndMiddle(procedural, round, start, end, middle));
    }
    // The closures themselves: the whole circle closes, its half does not.
    EXPECT_EQ(1, circle->IsClosed(natural, 1e-9));
    EXPECT_EQ(0, circle->IsClosed(half, 1e-9));
    {
        GkCurveLengthScope scope(curves);
        (void)GkCurveLengthScope::Length(*circle, natural, 10);
        EXPECT_EQ(1, circle->IsClosed(natural, 1e-9));
        // The middle of the circle lies 2r = 2.5 from the start, inside the tolerance of 3.5, so
        // the answer changes to not closed although the ends coincide.
        EXPECT_EQ(0, circle->IsClosed(natural, 2.0 * r + 1.0)); // the middle is within reach of the start
        (void)GkCurveLengthScope::Length(*circle, half, 10);
        EXPECT_EQ(0, circle->IsClosed(half, 1e-9));
        // Ends within reach, but so is the middle: a half circle is no closed curve.
        EXPECT_EQ(0, circle->IsClosed(half, 2.0 * r + 1e-9));
    }
}

} // namespace
