// Coincidence of two curves: the full check and the light one.

#include "CurveFamilyFixtures.h"
#include "GkPseudoBox.h"
#include "support/GkTopoBuilder.h"

#include <memory>

using namespace family_tests;

namespace {

// Builds pairs of curves with known contact and compares what the two checkers report, always over
// both natural intervals and with a tolerance of 1e-6. Global hands back a flag and fills the
// shared solutions array, while Simple fills count and the fixed array simple; a test calls one of
// them and reads those members before the next call replaces them. In a solution, parameter 0
// belongs to the curve the checker is called on and parameter 1 to the curve passed in. Curves are
// built in ctx and released by the test itself.
class Coincidence : public ::testing::Test {
protected:
    void Global(const GkCurve& a, const GkCurve& b, int& flag)
    {
        // A start value that no test expects from a finished check, so a 7 afterwards proves the
        // checker did not write the flag. It also overrides whatever the caller stored in flag
        // beforehand.
        flag = 7;
        ASSERT_EQ(1000, a.GlobalCoincidenceChecker(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 1e-6, flag,
                                                   solutions));
    }
    void Simple(const GkCurve& a, const GkCurve& b, const GkPseudoBox* boxA = nullptr,
                const GkPseudoBox* boxB = nullptr)
    {
        // Reset to a count that no test expects, so a checker that leaves count unset cannot pass
        // on the number from an earlier call.
        count = 99;
        ASSERT_EQ(1000, a.SimpleCoincidenceChecker(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 1e-6, boxA, boxB,
                                                   count, simple));
    }
    GkContext ctx{1000, 200, 200, 200};
    GkSolutionArray solutions;
    // The checker is given no capacity for this array, so two entries have to be enough for every
    // pair tested here; CurvesPartingInTheMiddle fills both.
    GkSolution simple[2];
    unsigned long count = 0;
};

TEST_F(Coincidence, DegenerateCurveLeavesFlagAlone)
{
    GkBSplineCurve* point = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateDegenerateCurve(ctx, 3, GkVector3d(1, 1, 1), point));
    GkBSplineCurve* line = Segment(ctx, {0, 0, 0}, {2, 2, 2});
    // A leftover entry put in on purpose: Global does not clear the array, so the size of 0 below
    // shows that the checker empties it even when it returns early on a curve that is a single
    // point.
    solutions.Add(GkSolution());
    int flag = 0;
    Global(*point, *line, flag);
    EXPECT_EQ(7, flag);
    EXPECT_EQ(0u, solutions.GetSize());
    delete line;
    delete point;
}

TEST_F(Coincidence, EqualCurvesCoincideWholly)
{
    // Degree 2 with both end knots tripled: 3 + 3 knots serve 3 poles (3 + 2 + 1 = 6), so the
    // curve starts and ends on its outer poles, at parameters 0 and 1.
    GkBSplineCurve* a = Spline(ctx, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {3, 3}, {0, 1});
    GkBSplineCurve* b = Spline(ctx, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {3, 3}, {0, 1});
    int flag = 0;
    Global(*a, *b, flag);
    EXPECT_EQ(0, flag);
    ASSERT_EQ(1u, solutions.GetSize());
    GkSolution const& s = solutions[0];
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, s.m_lType);
    EXPECT_EQ(2u, s.m_lNumParameters);
    EXPECT_NEAR(0.0, s.m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.0, s.m_sStart.m_dParameters[1], 1e-9);
    EXPECT_NEAR(1.0, s.m_sEnd.m_dParameters[0], 1e-9);
    EXPECT_NEAR(1.0, s.m_sEnd.m_dParameters[1], 1e-9);

    Simple(*a, *b);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, simple[0].m_lType);
    EXPECT_NEAR(1.0, simple[0].m_sEnd.m_dParameters[0], 1e-9);
    delete b;
    delete a;
}

// Two ends that meet are reported by the full check as a single value, with flag 1 because there
// is no common stretch. The point (1, 0, 0) is the end of a, parameter 1, and the start of b,
// parameter 0. The comparisons are exact, so the end parameters must come back without rounding,
// and the distance in m_dValue must be exactly 0.
TEST_F(Coincidence, ChainMeetsAtItsJoint)
{
    GkBSplineCurve* a = Segment(ctx, {0, 0, 0}, {1, 0, 0});
    GkBSplineCurve* b = Segment(ctx, {1, 0, 0}, {2, 1, 0});
    int flag = 0;
    Global(*a, *b, flag);
    EXPECT_EQ(1, flag);
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_EQ(GK_ST_SINGLE_VALUE, solutions[0].m_lType);
    EXPECT_EQ(1.0, solutions[0].m_sStart.m_dParameters[0]);
    EXPECT_EQ(0.0, solutions[0].m_sStart.m_dParameters[1]);
    EXPECT_EQ(0.0, solutions[0].m_sStart.m_dValue);
    delete b;
    delete a;
}

TEST_F(Coincidence, TouchingAndDisjointCurvesGiveNothing)
{
    GkBSplineCurve* a = Segment(ctx, {0, 0, 0}, {2, 0, 0});
    // Starts at (1, 0, 0), the middle of a, so an end meets an interior point. Unlike the
    // end-to-end joint in ChainMeetsAtItsJoint, the full check does not list this contact.
    GkBSplineCurve* touching = Segment(ctx, {1, 0, 0}, {1, 1, 0});
    GkBSplineCurve* apart = Segment(ctx, {0, 1, 0}, {2, 3, 0});
    int flag = 0;
    Global(*a, *touching, flag);
    EXPECT_EQ(1, flag);
    EXPECT_EQ(0u, solutions.GetSize());
    Global(*a, *apart, flag);
    EXPECT_EQ(1, flag);
    EXPECT_EQ(0u, solutions.GetSize());
    // The light check reports the single touch point.
    Simple(*a, *touching);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(GK_ST_SINGLE_VALUE, simple[0].m_lType);
    // The touch lies at x = 1 on a segment running from 0 to 2, hence 1 / 2 = 0.5 on a and 0 on
    // the other curve.
    EXPECT_NEAR(0.5, simple[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_EQ(0.0, simple[0].m_sStart.m_dParameters[1]);
    Simple(*a, *apart);
    EXPECT_EQ(0u, count);
    delete apart;
    delete touching;
    delete a;
}

// Flag 0 goes with a common stretch run in the same direction and flag 1 with an opposite one.
// Since flag 1 also comes back when nothing coincides, a caller has to look at the solutions to
// tell the two apart.
TEST_F(Coincidence, CurveLyingOnTheOtherSetsTheFlagByDirection)
{
    GkBSplineCurve* a = Segment(ctx, {0, 0, 0}, {4, 0, 0});
    GkBSplineCurve* same = Segment(ctx, {1, 0, 0}, {3, 0, 0});
    GkBSplineCurve* against = Segment(ctx, {3, 0, 0}, {1, 0, 0});
    int flag = 0;
    Global(*a, *same, flag);
    EXPECT_EQ(0, flag);
    ASSERT_EQ(1u, solutions.GetSize());
    // The shorter segment covers x = 1 to 3 of a's 0 to 4, so the stretch on a runs from 1 / 4 to
    // 3 / 4.
    EXPECT_NEAR(0.25, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.75, solutions[0].m_sEnd.m_dParameters[0], 1e-9);
    Global(*a, *against, flag);
    EXPECT_EQ(1, flag);
    ASSERT_EQ(1u, solutions.GetSize());
    // Ordered along A: B's end comes first.
    EXPECT_NEAR(0.25, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dParameters[1], 1e-9);
    EXPECT_NEAR(0.0, solutions[0].m_sEnd.m_dParameters[1], 1e-9);
    delete against;
    delete same;
    delete a;
}

TEST_F(Coincidence, ClosedCurveIsCheckedHalfByHalf)
{
    GkBSplineCurve* circle = Arc(ctx, 1.0, 0, 360);
    GkBSplineCurve* piece = Arc(ctx, 1.0, 30, 60);
    int flag = 0;
    // The piece from 30 to 60 degrees must come back as one range, although the closed circle is
    // examined in two halves.
    Global(*circle, *piece, flag);
    EXPECT_EQ(0, flag);
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, solutions[0].m_lType);
    GkVector3d p;
    // Evaluating the parameters and comparing points keeps the check independent of how the
    // circle's parameter runs with the angle. The expected ends are 30 degrees (pi / 6) and 60
    // degrees (pi / 3).
    ASSERT_EQ(1000, circle->EvaluatePoint(solutions[0].m_sStart.m_dParameters[0], p));
    EXPECT_LT(p.DistanceBetween(GkVector3d(std::cos(kPi / 6), std::sin(kPi / 6), 0)), 1e-6);
    ASSERT_EQ(1000, circle->EvaluatePoint(solutions[0].m_sEnd.m_dParameters[0], p));
    EXPECT_LT(p.DistanceBetween(GkVector3d(std::cos(kPi / 3), std::sin(kPi / 3), 0)), 1e-6);
    // Both closed: four sub-checks. The halves that face each other coincide;
    // the crossed halves meet end to end at the two split points, and those
    // joints are reported as well (their flag keeps the merged flag at 1).
    GkBSplineCurve* other = Arc(ctx, 1.0, 0, 360);
    Global(*circle, *other, flag);
    EXPECT_EQ(1, flag);
    // Adds up the lengths of the ranges on the first circle, so the test does not depend on their
    // number or order. Joints reported as single values are skipped since they cover no length;
    // halves of 0.5 and 0.5, for instance, give the expected 1.
    double covered = 0.0;
    for (unsigned long i = 0; i < solutions.GetSize(); ++i)
        if (solutions[i].m_lType == GK_ST_RANGE_OF_VALUES)
            covered += solutions[i].m_sEnd.m_dParameters[0] - solutions[i].m_sStart.m_dParameters[0];
    EXPECT_NEAR(1.0, covered, 1e-9);
    delete other;
    delete piece;
    delete circle;
}

TEST_F(Coincidence, CurvesPartingInTheMiddle)
{
    GkBSplineCurve* a = Segment(ctx, {0, 0, 0}, {2, 0, 0});
    // Shares both ends with a but rises to y = 0.5 at t = 0.5 (2 x 0.5 x 0.5 x 1), far beyond the
    // tolerance. Matching ends alone must therefore not pass for a coincidence: the full check
    // returns nothing, and the light one returns the two ends, in order along a.
    GkBSplineCurve* bulge = Spline(ctx, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {3, 3}, {0, 1});
    int flag = 0;
    Global(*a, *bulge, flag);
    EXPECT_EQ(1, flag);
    EXPECT_EQ(0u, solutions.GetSize());
    Simple(*a, *bulge);
    ASSERT_EQ(2u, count);
    EXPECT_EQ(GK_ST_SINGLE_VALUE, simple[0].m_lType);
    EXPECT_EQ(GK_ST_SINGLE_VALUE, simple[1].m_lType);
    EXPECT_NEAR(0.0, simple[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(1.0, simple[1].m_sStart.m_dParameters[0], 1e-9);
    delete bulge;
    delete a;
}

// Lying within the tolerance of each other throughout, the curves coincide
// from end to end in one stretch, whether their ends meet exactly (when the
// middle is not looked at) or lie apart within the tolerance.
TEST_F(Coincidence, CurvesWithinTheToleranceCoincideInOneStretch)
{
    // Heights of the outer poles and of the middle pole. The curve itself is (endGap + 2
    // middleControl + endGap) / 4 off the segment at t = 0.5, so a middle pole at 8e-7 between
    // ends at 0 gives 4e-7.
    struct Row {
        double endGap;
        double middleControl;
    };
    const Row rows[] = {
        {5e-7, 5e-7}, // a parallel segment 5e-7 off
        {0.0, 8e-7},  // ends on the segment, middle 4e-7 off
        {0.0, 0.0},   // the same segment
    };
    GkBSplineCurve* a = Segment(ctx, {0, 0, 0}, {2, 0, 0});
    for (const Row& row : rows) {
        // The middle height differs in all three rows, so it is enough to identify the failing
        // one.
        SCOPED_TRACE(row.middleControl);
        GkBSplineCurve* b =
            Spline(ctx, 2, {{0, row.endGap, 0}, {1, row.middleControl, 0}, {2, row.endGap, 0}}, {3, 3}, {0, 1});
        int flag = 7;
        Global(*a, *b, flag);
        EXPECT_EQ(0, flag);
        ASSERT_EQ(1u, solutions.GetSize());
        GkSolution const& s = solutions[0];
        EXPECT_EQ(GK_ST_RANGE_OF_VALUES, s.m_lType);
        EXPECT_NEAR(0.0, s.m_sStart.m_dParameters[0], 1e-9);
        EXPECT_NEAR(0.0, s.m_sStart.m_dParameters[1], 1e-9);
        EXPECT_NEAR(1.0, s.m_sEnd.m_dParameters[0], 1e-9);
        EXPECT_NEAR(1.0, s.m_sEnd.m_dParameters[1], 1e-9);
        // m_dValue carries the distance between the curves at that end, so it must equal the gap
        // of the outer poles: 5e-7 in the first row and 0 in the others.
        EXPECT_NEAR(row.endGap, s.m_sStart.m_dValue, 1e-12);
        EXPECT_NEAR(row.endGap, s.m_sEnd.m_dValue, 1e-12);
        delete b;
    }
    delete a;
}

// The same two equal segments are checked twice and only the boxes change, so the drop from one
// solution to none is due to the boxes alone. The far box is passed for both curves and thus
// overlaps itself; the result of 0 shows that the boxes are not merely compared with each other.
TEST_F(Coincidence, BoxesFartherThanTheToleranceSkipProjections)
{
    GkBSplineCurve* a = Segment(ctx, {0, 0, 0}, {2, 0, 0});
    GkBSplineCurve* b = Segment(ctx, {0, 0, 0}, {2, 0, 0});
    GkPseudoBox far;
    far.AddPoint3d(GkVector3d(10, 10, 10));
    far.AddPoint3d(GkVector3d(11, 11, 11));
    GkPseudoBox near;
    near.AddPoint3d(GkVector3d(0, 0, 0));
    near.AddPoint3d(GkVector3d(2, 0, 0));
    Simple(*a, *b, &near, &near);
    EXPECT_EQ(1u, count);
    // Every projection skipped: nothing found.
    Simple(*a, *b, &far, &far);
    EXPECT_EQ(0u, count);
    delete b;
    delete a;
}

// Rational arcs of one degree, knots and weights, the second's middle pole
// lifted off the first's: a few ulps, 1e-13 or 1e-9 off they coincide over
// the whole of both; 1e-4 off (4e-5 at the apex), or with another middle
// weight, they part in the middle beyond the tolerance and coincide nowhere.
TEST_F(Coincidence, NearTwinArcsCoincideWhollyOnlyWithinTheTolerance)
{
    // whole is the expected number of ranges: 1 for a coincidence over both curves, 0 for none.
    struct Row {
        double lift, weight;
        int whole;
    };
    // The square root of 0.5 is the cosine of 45 degrees, the usual middle weight of a quarter
    // circle as a rational quadratic. At t = 0.5 the middle pole then counts 0.5 w / (0.5 + 0.5 w)
    // = 0.414, which turns a lift of 1e-4 into about 4e-5 at the apex.
    const double w = std::sqrt(0.5);
    const Row rows[] = {{0.0, w, 1}, {4e-16, w, 1}, {1e-13, w, 1}, {1e-9, w, 1}, {1e-4, w, 0}, {0.0, 0.7, 0}};
    const auto arc = [this](double lift, double weight) {
        return std::unique_ptr<GkBSplineCurve>(gktest::LiftedArc(ctx, lift, weight));
    };
    for (const Row& row : rows) {
        // Smart pointers free both arcs even when the ASSERT below leaves the test early.
        std::unique_ptr<GkBSplineCurve> a = arc(0.0, w);
        std::unique_ptr<GkBSplineCurve> b = arc(row.lift, row.weight);
        ASSERT_TRUE(a && b);
        int flag = 0;
        Global(*a, *b, flag);
        int ranges = 0;
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            GkSolution const& s = solutions[i];
            // Single values are passed over, because only ranges decide whether the arcs coincide.
            if (s.m_lType != GK_ST_RANGE_OF_VALUES)
                continue;
            ++ranges;
            // Exact comparison on purpose: even with a lift of 1e-9 the range has to end on the
            // interval limits themselves and not on projected parameters close to them.
            EXPECT_EQ(0.0, s.m_sStart.m_dParameters[0]) << row.lift << " " << row.weight;
            EXPECT_EQ(0.0, s.m_sStart.m_dParameters[1]) << row.lift << " " << row.weight;
            EXPECT_EQ(1.0, s.m_sEnd.m_dParameters[0]) << row.lift << " " << row.weight;
            EXPECT_EQ(1.0, s.m_sEnd.m_dParameters[1]) << row.lift << " " << row.weight;
        }
        EXPECT_EQ(row.whole, ranges) << row.lift << " " << row.weight;
        if (row.whole) {
            EXPECT_EQ(0, flag) << row.lift;
        }
    }
}

} // namespace
