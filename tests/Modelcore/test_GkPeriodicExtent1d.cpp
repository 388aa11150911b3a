/*
 * Checks intervals on a circle, mostly of period 10, where min may exceed max: [8, 2] runs from 8
 * over the seam to 2. The seam is one point with two names, 0 as a start and 10 as an end, and
 * much of the table data sits on it. Status codes come back from the calls, while ReportCapture
 * collects reported codes and text, so a test can also show that a valid call reports nothing.
 * Counts add up until Clear is called, which makes the order of calls within a test matter.
 */
#include "GkPeriodicExtent1d.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// All intervals here have period 10.
GkPeriodicExtent1d P(double min, double max) { return GkPeriodicExtent1d(min, max, 10.0); }

// With the default tolerance of 0 the ends must match exactly; callers pass 1e-12 where the
// arithmetic may round.
void ExpectEnds(const GkPeriodicExtent1d& e, double min, double max, double tol = 0.0)
{
    EXPECT_NEAR(min, e.GetMin(), tol);
    EXPECT_NEAR(max, e.GetMax(), tol);
}

} // namespace

TEST(GkPeriodicExtent1d, FullPeriod)
{
    ReportCapture cap;
    GkPeriodicExtent1d const full(10.0);
    EXPECT_EQ(1, full.ContainsFullPeriod());
    ExpectEnds(full, 0, 10);
    // Values outside [0, 10] count as well, because a full period holds every point of the circle.
    for (double v : {-5.0, 0.0, 3.0, 10.0, 25.0})
        EXPECT_EQ(1, full.ContainsValue(v));
    EXPECT_EQ(10.0, full.GetLength());
    EXPECT_EQ(0, full.IsValueOnBoundary(0.0, 1e-9));
    EXPECT_EQ(1, full.GetTLeftEval(9.0));
    // Giving the ends 0 and 10 sets the full-period flag too. Equal ends such as [3, 3] mean a
    // single point of length 0, not a whole turn.
    EXPECT_EQ(1, P(0, 10).ContainsFullPeriod());
    EXPECT_EQ(0, P(3, 3).ContainsFullPeriod());
    EXPECT_EQ(0.0, P(3, 3).GetLength());
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkPeriodicExtent1d, ConstructionAndSetMinMaxReport)
{
    ReportCapture cap;
    GkPeriodicExtent1d const bad(-1.0, 4.0, 10.0);
    // An end out of range is reported but still stored as given, so a bad interval keeps its -1.
    ExpectEnds(bad, -1, 4);
    EXPECT_EQ(1, cap.Count(1001));
    GkPeriodicExtent1d const negative(0.0, 0.0, -2.0);
    // The count includes the one report from the interval above; this constructor adds two.
    EXPECT_EQ(3, cap.Count(1001)); // period < 0, and 0 lies outside [0, -2]
    EXPECT_NE(std::string::npos, cap.Text().find("GkPeriodicExtent1d("));

    cap.Clear();
    GkPeriodicExtent1d e = P(2, 4);
    EXPECT_EQ(1007, e.SetMinMax(-1.0, 4.0));
    // SetMinMax stores the ends even when it returns 1007, so a caller can't rely on the old
    // interval surviving a failure.
    EXPECT_EQ(-1.0, e.GetMin());
    EXPECT_EQ(1, cap.Count(1007));
    // The flag follows the ends in both directions: [0, 10] sets it and [1, 2] clears it again.
    EXPECT_EQ(1000, e.SetMinMax(0.0, 10.0));
    EXPECT_EQ(1, e.ContainsFullPeriod());
    EXPECT_EQ(1000, e.SetMinMax(1.0, 2.0));
    EXPECT_EQ(0, e.ContainsFullPeriod());
    EXPECT_EQ(1u, cap.codes.size());
}

TEST(GkPeriodicExtent1d, AssertValid)
{
    ReportCapture cap;
    P(2, 4).AssertValid();
    EXPECT_TRUE(cap.codes.empty());
    GkPeriodicExtent1d(-1.0, 11.0, 10.0).AssertValid();
    // Both ends lie outside [0, 10], -1 below and 11 above, and each gives its own 1005.
    EXPECT_EQ(2, cap.Count(1005));
    cap.Clear();
    GkPeriodicExtent1d(0.0, 0.0, 0.0).AssertValid();
    EXPECT_EQ(1, cap.Count(1005));
}

TEST(GkPeriodicExtent1d, NormalizeValue)
{
    GkPeriodicExtent1d const e = P(2, 4);
    // At most one period is added or taken off: -3 becomes 7 and 13 becomes 3, but 25 only comes
    // down to 15. Values within rounding of an end snap to it, so 1e-13 gives 0 and 10 - 1e-12
    // gives 10. An exact 10 stays 10 and is not turned into 0.
    struct Case {
        double v, expected;
    } const cases[] = {
        {-3, 7}, {13, 3}, {25, 15}, {1e-13, 0}, {10 - 1e-12, 10}, {-1e-12, 0}, {4, 4}, {10, 10}, {0, 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.expected, e.NormalizeValue(c.v)) << c.v;
}

TEST(GkPeriodicExtent1d, ContainsValue)
{
    // The value is brought onto the circle before the test: -1 becomes 9, which lies in [6, 10].
    // The seam matches under either name, so [0, 4] holds 10 and [6, 10] holds 0. The tolerance at
    // the ends is tiny: 2 + 1e-13 still counts as inside [8, 2], while 4 + 1e-10 is outside [2,
    // 4].
    struct Case {
        double min, max, v;
        int expected;
    } const cases[] = {
        {8, 2, 9, 1},  {8, 2, 1, 1},  {8, 2, 10, 1}, {8, 2, 0, 1},   {8, 2, 5, 0},  {8, 2, 2 + 1e-13, 1},
        {0, 4, 10, 1}, {0, 4, 5, 0},  {6, 10, 0, 1}, {6, 10, -1, 1}, {6, 10, 5, 0}, {2, 4, 4 + 1e-10, 0},
        {2, 4, 3, 1},  {2, 4, 10, 0}, {2, 4, 0, 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.expected, P(c.min, c.max).ContainsValue(c.v)) << c.min << " " << c.max << " " << c.v;
}

TEST(GkPeriodicExtent1d, IsValueOnBoundary)
{
    GkPeriodicExtent1d const e = P(0, 4);
    // 10 is the same point as the start at 0, so it lies on the boundary although the interval
    // ends at 4.
    EXPECT_EQ(1, e.IsValueOnBoundary(10.0, 1e-9));
    EXPECT_EQ(1, e.IsValueOnBoundary(0.0, 1e-9));
    EXPECT_EQ(1, e.IsValueOnBoundary(4.0, 0.0)); // the tolerance is at least g
    EXPECT_EQ(0, e.IsValueOnBoundary(2.0, 0.5));
    // 3.6 is 0.4 away from the end at 4, within the tolerance of 0.5; the value 2 above is 2 away
    // from both ends.
    EXPECT_EQ(1, e.IsValueOnBoundary(3.6, 0.5));
    EXPECT_EQ(1, P(6, 10).IsValueOnBoundary(0.0, 1e-12));
    EXPECT_EQ(0, P(2, 4).IsValueOnBoundary(0.0, 1e-12));
}

TEST(GkPeriodicExtent1d, LengthAndEvaluate)
{
    ReportCapture cap;
    // Across the seam the length is 10 - 8 + 2 = 4.
    EXPECT_EQ(4.0, P(8, 2).GetLength());
    EXPECT_EQ(2.0, P(2, 4).GetLength());
    // A span of rounding size counts as a point, with length exactly 0.
    EXPECT_EQ(0.0, P(4, 4 + 1e-12).GetLength());

    GkPeriodicExtent1d const wrap = P(8, 2);
    // The parameter runs over the length of 4: 8 + 0.25 * 4 = 9, and at 0.5 the sum reaches 10,
    // the seam.
    EXPECT_EQ(9.0, wrap.Evaluate(0.25));
    EXPECT_EQ(0.0, wrap.Evaluate(0.5)); // the seam is given as 0
    EXPECT_EQ(2.0, wrap.Evaluate(1.0));
    EXPECT_EQ(8.0, wrap.Evaluate(0.0));
    // The seam rule holds at the end of a whole turn too: the result is 0, not the stored max of
    // 10.
    EXPECT_EQ(0.0, P(0, 10).Evaluate(1.0));
    EXPECT_EQ(3.0, P(3, 3).Evaluate(0.7));
    EXPECT_EQ(3.0, P(2, 4).Evaluate(0.5));
    EXPECT_TRUE(cap.codes.empty());
    // A parameter outside [0, 1] is reported with 1005.
    P(2, 4).Evaluate(1.5);
    EXPECT_EQ(1, cap.Count(1005));
}

TEST(GkPeriodicExtent1d, GetTLeftEval)
{
    // The midpoint itself, 3, belongs to the left half.
    EXPECT_EQ(1, P(2, 4).GetTLeftEval(3.0));
    EXPECT_EQ(0, P(2, 4).GetTLeftEval(3.5));
    // Across the seam the lower half is [min, midpoint]: [8, 0] of [8, 2].
    GkPeriodicExtent1d const wrap = P(8, 2);
    EXPECT_EQ(1, wrap.GetTLeftEval(9.0));
    EXPECT_EQ(1, wrap.GetTLeftEval(8.0));
    EXPECT_EQ(1, wrap.GetTLeftEval(10.0));
    EXPECT_EQ(1, wrap.GetTLeftEval(0.0));
    EXPECT_EQ(0, wrap.GetTLeftEval(1.0));
    EXPECT_EQ(0, wrap.GetTLeftEval(2.0));
}

TEST(GkPeriodicExtent1d, AddValue)
{
    // atMax picks the end that moves: 6 as max gives [2, 6], 1 as min gives [1, 4]. A value
    // already inside, like 3, moves neither. The seam takes the name that suits its end, so 0
    // added as max is stored as 10 and 10 added as min is stored as 0.
    struct Case {
        double v;
        int atMax;
        double min, max;
    } const cases[] = {
        {6, 1, 2, 6}, {1, 0, 1, 4}, {3, 1, 2, 4}, {3, 0, 2, 4}, {0, 1, 2, 10}, {10, 0, 0, 4}, {8, 1, 2, 8},
    };
    for (auto const& c : cases) {
        GkPeriodicExtent1d e = P(2, 4);
        e.AddValue(c.v, c.atMax);
        ExpectEnds(e, c.min, c.max);
        EXPECT_EQ(0, e.ContainsFullPeriod());
    }
    GkPeriodicExtent1d e = P(2, 4);
    e.AddValue(1, 0);
    e.AddValue(0, 1); // 0 as max is the seam, period
    // The interval is now [1, 10], which touches the seam but leaves out the arc from 0 to 1.
    EXPECT_EQ(0, e.ContainsFullPeriod());
    GkPeriodicExtent1d f = P(0, 4);
    f.AddValue(5, 1);
    f.AddValue(10, 1); // already inside: 10 is the seam, and min is there
    ExpectEnds(f, 0, 5);
    GkPeriodicExtent1d g = P(0.5, 4);
    g.AddValue(0, 0);
    g.AddValue(9.9, 1);
    ExpectEnds(g, 0, 9.9);
    g.AddValue(0, 1);
    ExpectEnds(g, 0, 9.9); // 0 lies inside already
}

TEST(GkPeriodicExtent1d, Normalize)
{
    GkPeriodicExtent1d a = P(2, 4);
    // A start at 10 is renamed to 0, and in the next case an end at 0 is renamed to 10.
    a.SetMinMax(10, 4);
    a.Normalize();
    ExpectEnds(a, 0, 4);
    GkPeriodicExtent1d b = P(2, 0);
    b.Normalize();
    ExpectEnds(b, 2, 10);
    EXPECT_EQ(0, b.ContainsFullPeriod());
    GkPeriodicExtent1d c = P(10, 10);
    c.Normalize();
    ExpectEnds(c, 0, 10);
    EXPECT_EQ(0, c.ContainsFullPeriod()); // not set by the seam rule
    GkPeriodicExtent1d d = P(2, 4);
    // Writing the fields directly leaves the flag from [2, 4] in place, so Normalize has to set it
    // from the new ends.
    d.m_dMin = 0.0;
    d.m_dMax = 10.0;
    d.Normalize();
    EXPECT_EQ(1, d.ContainsFullPeriod());
}

TEST(GkPeriodicExtent1d, InvertAndShift)
{
    // Invert mirrors the interval through 0; it does not give the complement. [2, 4] becomes [-4,
    // -2], which is [6, 8] on the circle. [0, 4] becomes [6, 10] because the old start turns into
    // an end, and an end at the seam is 10.
    struct Case {
        double min, max, newMin, newMax;
    } const cases[] = {
        {2, 4, 6, 8}, {8, 2, 8, 2}, {0, 4, 6, 10}, {6, 10, 0, 4}, {3, 3, 7, 7},
    };
    for (auto const& c : cases) {
        GkPeriodicExtent1d e = P(c.min, c.max);
        e.Invert();
        ExpectEnds(e, c.newMin, c.newMax);
    }
    GkPeriodicExtent1d full(10.0);
    full.Invert();
    ExpectEnds(full, 0, 10);
    EXPECT_EQ(1, full.ContainsFullPeriod());

    GkPeriodicExtent1d s = P(8, 9);
    // Both ends move and wrap together: 8 + 3 = 11 becomes 1 and 9 + 3 = 12 becomes 2.
    s.ShiftBy(3);
    ExpectEnds(s, 1, 2);
    s.ShiftBy(-4);
    ExpectEnds(s, 7, 8);
    s.ShiftBy(8);
    ExpectEnds(s, 5, 6);
    s.ShiftBy(5);
    ExpectEnds(s, 0, 1); // the start at the seam is 0
    // Shifts of more than one period land on the circle.
    s.ShiftBy(37);
    ExpectEnds(s, 7, 8, 1e-12);
    // 7 - 1000 = -993, and a hundred periods later that is 7 again, so the interval stays where it
    // was.
    s.ShiftBy(-1e3);
    ExpectEnds(s, 7, 8, 1e-12);
}

TEST(GkPeriodicExtent1d, ExpandAbsolute)
{
    ReportCapture cap;
    // Each end moves outwards by d and wraps on its own: [1, 3] grown by 2 is [-1, 5], stored as
    // [9, 5]. A d of 1e-13 changes nothing. Once the grown ends meet or overlap, the result must
    // be the whole circle, since wrapped ends alone would look like a short interval.
    struct Case {
        double min, max, d, newMin, newMax;
        int full;
    } const cases[] = {
        {2, 4, 1, 1, 5, 0},
        {8, 2, 1, 7, 3, 0},
        {1, 3, 2, 9, 5, 0},
        {2, 4, 0, 2, 4, 0},
        {8, 2, 0, 8, 2, 0},
        {3, 3, 0, 3, 3, 0},
        {2, 4, 1e-13, 2, 4, 0},
        // min - d falls inside the interval: the whole circle, flag as it was.
        {8, 2, 7, 0, 10, 0},
        // The grown ends meet at the seam: [0, 10], which is the full period.
        {2, 8, 2, 0, 10, 1},
        // The grown ends meet elsewhere (at 5, at 1) or pass each other: the
        // whole circle rather than the single point where they meet.
        {8, 2, 3, 0, 10, 1},
        {2, 10, 1, 0, 10, 1},
        {2, 4, 30, 0, 10, 1},
    };
    for (auto const& c : cases) {
        GkPeriodicExtent1d e = P(c.min, c.max);
        e.ExpandAbsolute(c.d);
        ExpectEnds(e, c.newMin, c.newMax, 1e-12);
        EXPECT_EQ(c.full, e.ContainsFullPeriod()) << c.min << " " << c.max << " " << c.d;
        if (c.full) {
            EXPECT_EQ(10.0, e.GetLength());
            EXPECT_EQ(0, e.IsValueOnBoundary(0.0, 1e-9)); // a full circle has no ends
        }
    }
    EXPECT_TRUE(cap.codes.empty());
    GkPeriodicExtent1d e = P(2, 4);
    e.ExpandAbsolute(-0.5);
    EXPECT_EQ(1, cap.Count(1005));
}

TEST(GkPeriodicExtent1d, IsContainedBy)
{
    ReportCapture cap;
    // Testing the two ends is not enough: 1 and 5 both lie in [4, 2], but the stretch between 2
    // and 4 does not, so [1, 5] is not contained. Equal intervals contain each other.
    struct Case {
        double a0, a1, b0, b1;
        int expected;
    } const cases[] = {
        {2, 4, 1, 5, 1}, {8, 1, 7, 3, 1}, {1, 5, 4, 2, 0}, {2, 6, 6, 2, 0},
        {2, 4, 2, 4, 1}, {2, 4, 3, 5, 0}, {6, 2, 2, 6, 0}, {2, 4, 0, 10, 1},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.expected, P(c.a0, c.a1).IsContainedBy(P(c.b0, c.b1))) << c.a0 << " " << c.a1 << " " << c.b0;
    EXPECT_TRUE(cap.codes.empty());
    // Intervals of different periods, here 10 and 11, can't be compared, and the mismatch is
    // reported.
    P(2, 4).IsContainedBy(GkPeriodicExtent1d(2.0, 4.0, 11.0));
    EXPECT_EQ(1, cap.Count(1005));
}

TEST(GkPeriodicExtent1d, AreDisjoint)
{
    ReportCapture cap;
    EXPECT_EQ(1, P(2, 4).AreDisjoint(P(5, 7)));
    EXPECT_EQ(1, P(5, 7).AreDisjoint(P(2, 4)));
    // Sharing only the end point 4 is enough to make two intervals not disjoint.
    EXPECT_EQ(0, P(2, 4).AreDisjoint(P(4, 7)));
    EXPECT_EQ(0, P(1, 9).AreDisjoint(P(3, 4)));
    EXPECT_EQ(0, P(3, 4).AreDisjoint(P(1, 9)));
    EXPECT_EQ(1, P(8, 2).AreDisjoint(P(3, 7)));
    EXPECT_EQ(0, P(8, 2).AreDisjoint(GkPeriodicExtent1d(10.0)));
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkPeriodicExtent1d, Union)
{
    ReportCapture cap;
    // Operands that overlap or touch join into one interval, in either order. [2, 4] and [4, 2]
    // touch at both ends and close the circle, while [8, 2] and [1, 4] join across the seam into
    // [8, 4].
    struct Case {
        double a0, a1, b0, b1, r0, r1;
    } const cases[] = {
        {2, 4, 3, 6, 2, 6}, {3, 6, 2, 4, 2, 6}, {2, 4, 4, 2, 0, 10}, {2, 4, 1, 5, 1, 5},
        {1, 5, 2, 4, 1, 5}, {8, 2, 1, 4, 8, 4}, {7, 9, 8, 1, 7, 1},
    };
    for (auto const& c : cases) {
        GkPeriodicExtent1d r = P(5, 5);
        EXPECT_EQ(1000, P(c.a0, c.a1).Union(P(c.b0, c.b1), r));
        ExpectEnds(r, c.r0, c.r1);
    }
    EXPECT_TRUE(cap.codes.empty());

    // The circle closed by two pieces keeps the flag the result had.
    GkPeriodicExtent1d r = P(5, 5);
    P(2, 4).Union(P(4, 2), r);
    EXPECT_EQ(0, r.ContainsFullPeriod());

    // The result may be an operand.
    GkPeriodicExtent1d a = P(2, 4);
    EXPECT_EQ(1000, a.Union(P(3, 6), a));
    ExpectEnds(a, 2, 6);

    r = P(9, 9);
    // With gaps between 3 and 5 and between 6 and 2, no single interval is the union. The call
    // reports 1001 and leaves the result at [9, 9].
    EXPECT_EQ(1001, P(2, 3).Union(P(5, 6), r));
    ExpectEnds(r, 9, 9);
    EXPECT_EQ(1, cap.Count(1001));
    EXPECT_EQ(1u, cap.codes.size());
}

TEST(GkPeriodicExtent1d, Intersect)
{
    ReportCapture cap;
    // An s0 and s1 of -1 mean that the second result must stay untouched. [1, 5] and [4, 2]
    // overlap at both ends of the first, giving [1, 2] and [4, 5]. With [4, 1] the overlap at 1
    // shrinks to a point, which is returned second, after the piece.
    struct Case {
        double a0, a1, b0, b1;
        GkPeriodicExtentIntersectionType type;
        double f0, f1, s0, s1;
    } const cases[] = {
        {2, 6, 4, 8, GK_PEI_ONE_PIECE, 4, 6, -1, -1},
        {2, 6, 3, 4, GK_PEI_ONE_PIECE, 3, 4, -1, -1},
        {3, 4, 2, 6, GK_PEI_ONE_PIECE, 3, 4, -1, -1},
        {4, 8, 2, 6, GK_PEI_ONE_PIECE, 4, 6, -1, -1},
        {2, 6, 6, 8, GK_PEI_ONE_POINT, 6, 6, -1, -1},
        {6, 10, 0, 1, GK_PEI_ONE_POINT, 0, 0, -1, -1},
        {2, 6, 6, 2, GK_PEI_TWO_POINTS, 2, 2, 6, 6},
        {1, 5, 4, 2, GK_PEI_TWO_PIECES, 1, 2, 4, 5},
        {1, 5, 4, 1, GK_PEI_PIECE_AND_POINT, 4, 5, 1, 1},
        {8, 2, 1, 9, GK_PEI_TWO_PIECES, 8, 9, 1, 2},
        // A full turn holds every interval whole, also one across the seam
        // or touching it.
        {0, 10, 8, 2, GK_PEI_ONE_PIECE, 8, 2, -1, -1},
        {8, 2, 0, 10, GK_PEI_ONE_PIECE, 8, 2, -1, -1},
        {0, 10, 0, 3, GK_PEI_ONE_PIECE, 0, 3, -1, -1},
        {0, 3, 0, 10, GK_PEI_ONE_PIECE, 0, 3, -1, -1},
        {7, 10, 0, 10, GK_PEI_ONE_PIECE, 7, 10, -1, -1},
        {0, 10, 4, 6, GK_PEI_ONE_PIECE, 4, 6, -1, -1},
        {0, 10, 0, 10, GK_PEI_ONE_PIECE, 0, 10, -1, -1},
    };
    for (auto const& c : cases) {
        GkPeriodicExtent1d first = P(-1, -1);
        GkPeriodicExtent1d second = P(-1, -1);
        // The placeholder ends of -1 are out of range, so making first and second has already
        // filed reports. They must be cleared before the check that Intersect reports nothing.
        cap.Clear();
        GkPeriodicExtentIntersectionType type = GK_PEI_DISJOINT;
        EXPECT_EQ(1000, P(c.a0, c.a1).Intersect(P(c.b0, c.b1), first, second, type));
        EXPECT_TRUE(cap.codes.empty());
        EXPECT_EQ(c.type, type) << c.a0 << " " << c.a1 << " " << c.b0 << " " << c.b1;
        ExpectEnds(first, c.f0, c.f1);
        ExpectEnds(second, c.s0, c.s1);
    }

    // A point at the seam does not cover the period.
    GkPeriodicExtent1d first = P(5, 5), second = P(5, 5);
    GkPeriodicExtentIntersectionType type = GK_PEI_DISJOINT;
    P(6, 10).Intersect(P(0, 1), first, second, type);
    EXPECT_EQ(0, first.ContainsFullPeriod());
    EXPECT_EQ(0.0, first.GetLength());
    EXPECT_EQ(0, first.ContainsValue(5.0));

    // The pieces may be written over the operands.
    GkPeriodicExtent1d a = P(1, 5);
    GkPeriodicExtent1d b = P(4, 2);
    EXPECT_EQ(1000, a.Intersect(b, a, b, type));
    EXPECT_EQ(GK_PEI_TWO_PIECES, type);
    ExpectEnds(a, 1, 2);
    ExpectEnds(b, 4, 5);

    cap.Clear();
    // The type starts with another value to show that Intersect sets it to GK_PEI_DISJOINT. Unlike
    // Union, it returns 1001 here without a report, and first keeps its ends.
    type = GK_PEI_TWO_PIECES;
    first = P(5, 5);
    EXPECT_EQ(1001, P(2, 3).Intersect(P(5, 6), first, second, type));
    EXPECT_EQ(GK_PEI_DISJOINT, type);
    ExpectEnds(first, 5, 5);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkPeriodicExtent1d, Dump)
{
    ReportCapture cap;
    P(8, 2).Dump();
    ASSERT_EQ(1u, cap.pieces.size());
    EXPECT_EQ(" [8.0000000000000000 -> 2.0000000000000000] ", cap.pieces[0]);
}
