/*
 * Fixes the behaviour of a closed interval of doubles: building and growing it, mapping to and
 * from a 0 to 1 parameter, periodic wrapping, and set operations. An interval without values is
 * stored with its ends reversed, at 1e20 and -1e20, and many checks follow from that. Code 1000
 * means success, while 1001 and 1007 mark refusals that leave the output as it was. Code 1005 is
 * an assertion report after which the calculation still goes on. ReportCapture is used to tell the
 * silent outcomes from the reported ones.
 */
#include "GkExtent1d.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Compares both ends exactly, without a tolerance.
void ExpectInterval(const GkExtent1d& e, double lo, double hi)
{
    EXPECT_EQ(lo, e.GetMin());
    EXPECT_EQ(hi, e.GetMax());
}

} // namespace

TEST(GkExtent1d, EmptyIntervalAndAddValue)
{
    ReportCapture cap;
    GkExtent1d e;
    // With the ends reversed like this, the first added value becomes both minimum and maximum
    // with no special case.
    ExpectInterval(e, 1e20, -1e20);
    EXPECT_EQ(0, e.ContainsValue(0.0));
    EXPECT_EQ(0, e.ContainsValue(-1e19));
    // The length is max minus min, so -1e20 - 1e20 gives a negative result; a caller can't take it
    // to be at least zero.
    EXPECT_EQ(-2e20, e.GetLength());
    e.AddValue(3.0);
    ExpectInterval(e, 3.0, 3.0);
    e.AddValue(-1.0);
    ExpectInterval(e, -1.0, 3.0);
    e.Init();
    ExpectInterval(e, 1e20, -1e20);
    EXPECT_TRUE(cap.codes.empty());

    e.AssertValid();
    EXPECT_EQ(1, cap.Count(1005));
    EXPECT_NE(std::string::npos, cap.Text().find("GkExtent1d("));
}

TEST(GkExtent1d, Construction)
{
    ReportCapture cap;
    ExpectInterval(GkExtent1d(2.5), 2.5, 2.5);
    ExpectInterval(GkExtent1d(1.0, 4.0), 1.0, 4.0);
    EXPECT_TRUE(cap.codes.empty());

    // Reversed ends passed to the constructor are reported as 1001 and then put in order.
    GkExtent1d swapped(5.0, 2.0);
    ExpectInterval(swapped, 2.0, 5.0);
    ASSERT_EQ(1u, cap.codes.size());
    EXPECT_EQ(1001, cap.codes[0]);
    EXPECT_NE(std::string::npos, cap.Text().find("GkExtent1d("));
    EXPECT_NE(std::string::npos, cap.Text().find("Error #  1001"));

    GkExtent1d copy(swapped);
    ExpectInterval(copy, 2.0, 5.0);
}

TEST(GkExtent1d, SetMinMax)
{
    ReportCapture cap;
    GkExtent1d e(1.0, 3.0);
    // Here reversed ends are refused with 1007 and the old interval stays, whereas the constructor
    // swaps them.
    EXPECT_EQ(1007, e.SetMinMax(5.0, 2.0));
    ExpectInterval(e, 1.0, 3.0);
    EXPECT_EQ(1, cap.Count(1007));
    EXPECT_EQ(1000, e.SetMinMax(2.0, 2.0));
    ExpectInterval(e, 2.0, 2.0);
    EXPECT_EQ(1u, cap.codes.size());
}

TEST(GkExtent1d, ExpandAbsolute)
{
    ReportCapture cap;
    GkExtent1d e(1.0, 3.0);
    e.ExpandAbsolute(0.5);
    ExpectInterval(e, 0.5, 3.5);
    EXPECT_TRUE(cap.codes.empty());
    // A negative amount is asserted and then applied all the same.
    e.ExpandAbsolute(-1.0);
    // Shrinking [0.5, 3.5] by 1 at each end gives [1.5, 2.5].
    ExpectInterval(e, 1.5, 2.5);
    EXPECT_EQ(1, cap.Count(1005));
}

TEST(GkExtent1d, ValueQueries)
{
    GkExtent1d e(0.0, 4.0);
    EXPECT_EQ(1, e.ContainsValue(0.0));
    EXPECT_EQ(1, e.ContainsValue(4.0));
    // Doubles just above 4 are about 8.9e-16 apart, so the sum is a different number, and the
    // exact comparison rejects it.
    EXPECT_EQ(0, e.ContainsValue(4.0 + 1e-15));
    EXPECT_EQ(0.0, e.ClampValue(-2.0));
    EXPECT_EQ(4.0, e.ClampValue(7.0));
    EXPECT_EQ(2.5, e.ClampValue(2.5));
    // The midpoint, 2.0 for [0, 4], counts as part of the left half.
    EXPECT_EQ(1, e.GetTLeftEval(2.0));
    EXPECT_EQ(0, e.GetTLeftEval(2.0 + 1e-12));

    GkExtent1d unit(0.0, 1.0);
    EXPECT_EQ(0, unit.IsValueOnBoundary(0.5, 0.5)); // strict comparison
    EXPECT_EQ(1, unit.IsValueOnBoundary(0.5, 0.50001));
    // The distance to an end counts from outside as well: 1.05 is 0.05 away from 1, which is under
    // 0.1.
    EXPECT_EQ(1, unit.IsValueOnBoundary(1.05, 0.1));
    EXPECT_EQ(1, unit.IsValueOnBoundary(-0.05, 0.1));
}

TEST(GkExtent1d, IsContainedByUsesOwnTolerance)
{
    GkExtent1d unit(0.0, 1.0);
    EXPECT_EQ(1, GkExtent1d(0.0, 1.0 + 1e-13).IsContainedBy(unit));
    EXPECT_EQ(0, GkExtent1d(0.0, 1.1).IsContainedBy(unit));
    EXPECT_EQ(1, GkExtent1d(0.2, 0.7).IsContainedBy(unit));
    EXPECT_EQ(0, GkExtent1d(-0.1, 0.7).IsContainedBy(unit));
    // The tolerance is taken from the inner interval: large ends give a large one.
    GkExtent1d big(1e6, 2e6);
    // With ends near 1e6 an overhang of 1e-7 still passes, while 1e-2 in the next check does not.
    EXPECT_EQ(1, GkExtent1d(1e6 - 1e-7, 2e6).IsContainedBy(big));
    EXPECT_EQ(0, big.IsContainedBy(GkExtent1d(1e6 + 1e-2, 2e6)));
}

TEST(GkExtent1d, Evaluate)
{
    GkExtent1d e(0.0, 4.0);
    // 0 + 0.25 * 4 = 1. Parameters outside 0 to 1 are clamped, so -3 gives the start and 7 the
    // end.
    EXPECT_EQ(1.0, e.Evaluate(0.25));
    EXPECT_EQ(0.0, e.Evaluate(-3.0));
    EXPECT_EQ(4.0, e.Evaluate(7.0));
    EXPECT_EQ(4.0, e.Evaluate(1.0));
    EXPECT_EQ(0.0, e.Evaluate(0.0));
}

TEST(GkExtent1d, Inversion)
{
    ReportCapture cap;
    GkExtent1d e(0.0, 4.0);
    double t = -7.0;
    EXPECT_EQ(1000, e.Inversion(1.0, t));
    EXPECT_EQ(0.25, t);
    // A value slightly outside is accepted and its parameter is clamped to exactly 1, not a little
    // more.
    EXPECT_EQ(1000, e.Inversion(4.0 + 5e-13, t));
    EXPECT_EQ(1.0, t);
    EXPECT_EQ(1000, e.Inversion(-5e-13, t));
    EXPECT_EQ(0.0, t);
    // Marker value, to show that a refused call leaves t alone; this refusal makes no report
    // either.
    t = -7.0;
    EXPECT_EQ(1001, e.Inversion(4.1, t));
    EXPECT_EQ(-7.0, t);
    EXPECT_EQ(1001, e.Inversion(-1e-9, t));
    EXPECT_EQ(-7.0, t);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent1d, InversionOnDegenerateIntervalGivesStart)
{
    ReportCapture cap;
    GkExtent1d e(2.0, 2.0);
    // Dividing by the zero length would give no usable parameter, so values within tolerance of
    // the point map to 0.
    for (double v : {2.0, 2.0 + 5e-13, 2.0 - 5e-13}) {
        double t = -7.0;
        EXPECT_EQ(1000, e.Inversion(v, t));
        EXPECT_EQ(0.0, t);
    }
    double t = -7.0;
    EXPECT_EQ(1001, e.Inversion(3.0, t));
    EXPECT_EQ(-7.0, t);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent1d, SnapToEnd)
{
    GkExtent1d unit(0.0, 1.0);
    // With length 1 the fraction equals the snapping distance. For 0.5 and 0.6 both ends are in
    // reach and the start wins. Values outside go to the nearer end even when the fraction is 0.
    struct Case {
        double v, fraction, expected;
    } const cases[] = {
        {0.05, 0.1, 0.0}, {0.95, 0.1, 1.0}, {0.5, 0.1, 0.5}, {0.5, 0.6, 0.0},
        {-2.0, 0.1, 0.0}, {3.0, 0.1, 1.0},  {3.0, 0.0, 1.0}, {0.0, 0.0, 0.0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.expected, unit.SnapToEnd(c.v, c.fraction)) << c.v << " " << c.fraction;
}

TEST(GkExtent1d, PeriodicWrap)
{
    ReportCapture cap;
    GkExtent1d e(0.0, 4.0);
    // The period is 4: 9 - 2 * 4 = 1, and in the next check -1 + 4 = 3. Values already inside,
    // both ends included, come back unchanged.
    EXPECT_EQ(1.0, e.PeriodicWrap(9.0));
    EXPECT_EQ(3.0, e.PeriodicWrap(-1.0));
    EXPECT_EQ(4.0, e.PeriodicWrap(4.0));
    EXPECT_EQ(0.0, e.PeriodicWrap(0.0));
    EXPECT_EQ(2.0, e.PeriodicWrap(2.0));
    // On a period boundary a value from above lands on max, one from below on min.
    EXPECT_EQ(4.0, e.PeriodicWrap(12.0));
    EXPECT_EQ(0.0, e.PeriodicWrap(-8.0));
    EXPECT_EQ(1.0, e.PeriodicWrap(13.0));
    EXPECT_EQ(3.0, e.PeriodicWrap(-41.0));

    GkExtent1d shifted(1.0, 3.0);
    // The period is 2 and the interval starts at 1: -1.5 + 2 * 2 = 2.5, and 201.5 - 100 * 2 = 1.5.
    EXPECT_EQ(2.5, shifted.PeriodicWrap(-1.5));
    EXPECT_EQ(1.5, shifted.PeriodicWrap(201.5));
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent1d, PeriodicWrapEndsOnFarAndDegenerateInput)
{
    ReportCapture cap;
    // Far away values: one jump plus a few steps, no long loop.
    GkExtent1d unit(0.0, 1.0);
    EXPECT_EQ(0.0, unit.PeriodicWrap(-1e300));
    // Doubles near 1e17 are 16 apart, so the 0.5 is lost in the sum and only the range of the
    // result can be checked.
    double const far = unit.PeriodicWrap(1e17 + 0.5);
    EXPECT_GE(far, 0.0);
    EXPECT_LE(far, 1.0);
    double const huge = GkExtent1d(0.0, 1e-10).PeriodicWrap(1e300);
    EXPECT_GE(huge, 0.0);
    EXPECT_LE(huge, 1e-10);
    double const inf = std::numeric_limits<double>::infinity();
    // The infinities end at the matching end of the interval, and a NaN is passed through.
    EXPECT_EQ(0.0, unit.PeriodicWrap(-inf));
    EXPECT_EQ(1.0, unit.PeriodicWrap(inf));
    EXPECT_TRUE(std::isnan(unit.PeriodicWrap(std::nan(""))));
    EXPECT_TRUE(cap.codes.empty());

    // Zero length: the single point, after an assertion report.
    GkExtent1d point(2.0, 2.0);
    // The value already lies in the interval, so it returns without the report that the next two
    // calls make.
    EXPECT_EQ(2.0, point.PeriodicWrap(2.0));
    EXPECT_TRUE(cap.codes.empty());
    EXPECT_EQ(2.0, point.PeriodicWrap(5.0));
    EXPECT_EQ(2.0, point.PeriodicWrap(-5.0));
    EXPECT_EQ(2, cap.Count(1005));

    // Negative length (the empty interval): the nearest end, after a report.
    cap.Clear();
    GkExtent1d empty;
    EXPECT_EQ(1e20, empty.PeriodicWrap(0.0));
    EXPECT_EQ(1, cap.Count(1005));
}

TEST(GkExtent1d, DisjointAndIntersect)
{
    ReportCapture cap;
    GkExtent1d a(0.0, 1.0);
    GkExtent1d r(-9.0, -8.0);
    // Closed intervals that share one end value are not disjoint; their intersection is the single
    // point 1.
    EXPECT_EQ(0, a.AreDisjoint(GkExtent1d(1.0, 2.0)));
    EXPECT_EQ(1000, a.Intersect(GkExtent1d(1.0, 2.0), r));
    ExpectInterval(r, 1.0, 1.0);
    EXPECT_EQ(1000, a.Intersect(GkExtent1d(0.5, 2.0), r));
    ExpectInterval(r, 0.5, 1.0);
    EXPECT_EQ(1000, GkExtent1d(-3.0, 3.0).Intersect(a, r));
    ExpectInterval(r, 0.0, 1.0);
    EXPECT_TRUE(cap.codes.empty());

    GkExtent1d far(1.5, 2.0);
    EXPECT_EQ(1, a.AreDisjoint(far));
    EXPECT_EQ(1, far.AreDisjoint(a));
    // Marker interval, to show that a failed intersection does not touch the result. Unlike
    // Inversion, this refusal is also reported.
    r = GkExtent1d(-9.0, -8.0);
    EXPECT_EQ(1001, a.Intersect(far, r));
    ExpectInterval(r, -9.0, -8.0);
    EXPECT_EQ(1, cap.Count(1001));
    EXPECT_EQ(0, cap.Count(1005));

    // The result may be an operand.
    GkExtent1d b(0.25, 3.0);
    // max(0, 0.25) = 0.25 and min(1, 3) = 1, correct even though b is both operand and result.
    EXPECT_EQ(1000, a.Intersect(b, b));
    ExpectInterval(b, 0.25, 1.0);
}

TEST(GkExtent1d, DisjointAssertsValidity)
{
    ReportCapture cap;
    GkExtent1d empty;
    // The invalid operand is reported, but an answer still comes back: the reversed ends make it
    // disjoint.
    EXPECT_EQ(1, GkExtent1d(0.0, 1.0).AreDisjoint(empty));
    EXPECT_EQ(1, cap.Count(1005));
}

TEST(GkExtent1d, Union)
{
    ReportCapture cap;
    GkExtent1d a(0.0, 1.0);
    GkExtent1d r;
    // The result is the hull, so the gap between 1 and 3 becomes part of it.
    a.Union(GkExtent1d(3.0, 4.0), r);
    ExpectInterval(r, 0.0, 4.0);
    GkExtent1d(-2.0, 0.5).Union(a, a);
    ExpectInterval(a, -2.0, 1.0);
    EXPECT_TRUE(cap.codes.empty());

    GkExtent1d empty;
    // The 1e20 and -1e20 ends lose both the minimum and the maximum, so the union equals the other
    // operand, after one report.
    a.Union(empty, r);
    ExpectInterval(r, -2.0, 1.0);
    EXPECT_EQ(1, cap.Count(1005));
    cap.Clear();
    empty.Union(a, r);
    ExpectInterval(r, -2.0, 1.0);
    EXPECT_EQ(1, cap.Count(1005));
    EXPECT_EQ(1u, cap.codes.size());
}

TEST(GkExtent1d, Dump)
{
    ReportCapture cap;
    GkExtent1d(0.0, 1.0).Dump();
    ASSERT_EQ(1u, cap.pieces.size());
    EXPECT_EQ(" [0.0000000000000000 -> 1.0000000000000000] ", cap.pieces[0]);
    cap.Clear();
    GkExtent1d(-2.5, 1e20).Dump();
    // Numbers are printed in fixed notation with 16 decimals, so 1e20 appears with all its digits.
    EXPECT_EQ(" [-2.5000000000000000 -> 100000000000000000000.0000000000000000] ", cap.Text());
}
