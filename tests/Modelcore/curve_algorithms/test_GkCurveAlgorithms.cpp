// Point projection, curve/curve intersection and distance on curves with
// answers checkable by hand.

#include "../curve/CurveTestCurves.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSolveBudget.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace curve_tests;

namespace {

const double kPi = 3.14159265358979323846;

// A circle of radius r about c in z = 0.
Piece CircleAbout(GkVector3d c, double r)
{
    Piece const base = Circle(r);
    return [=](double t, GkVector3d* d) {
        base(t, d);
        d[0] = d[0] + c;
    };
}

// The ellipse with semi-axes a (along x) and b (along y) about the origin.
Piece Ellipse(double a, double b)
{
    return [=](double t, GkVector3d* d) {
        double const c = std::cos(t), s = std::sin(t);
        d[0] = GkVector3d(a * c, b * s, 0);
        d[1] = GkVector3d(-a * s, b * c, 0);
        d[2] = GkVector3d(-a * c, -b * s, 0);
        d[3] = GkVector3d(a * s, -b * c, 0);
    };
}

PieceCurve XLine() { return PieceCurve(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 10)); }

// ---------------------------------------------------------------------------
// Point projection.

TEST(GkCurveProjection, FootOnCircleAndLine)
{
    PieceCurve circle(Circle(2.0), GkExtent1d(-1, 4));
    int found = 0;
    double t = 0, d = 0;
    GkVector3d const p(3 * std::cos(1.0), 3 * std::sin(1.0), 0);
    ASSERT_EQ(1000, circle.DropPoint(circle.GetNaturalInterval(), p, nullptr, 2.0, nullptr, found, t, d));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(1.0, t, 1e-9);
    EXPECT_NEAR(1.0, d, 1e-12);

    PieceCurve line = XLine();
    ASSERT_EQ(1000, line.DropPoint(line.GetNaturalInterval(), GkVector3d(4, 3, 0), nullptr, 5.0, nullptr, found, t, d));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(4.0, t, 1e-12);
    EXPECT_NEAR(3.0, d, 1e-12);

    // From a start parameter the local solve finds the same foot.
    double const start = 7.0;
    ASSERT_EQ(1000, line.DropPoint(line.GetNaturalInterval(), GkVector3d(4, 3, 0), nullptr, 5.0, &start, found, t, d));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(4.0, t, 1e-12);
}

TEST(GkCurveProjection, PointOnTheLineAndFarAway)
{
    PieceCurve line = XLine();
    int found = 0;
    double t = -1, d = -1;
    ASSERT_EQ(1000, line.DropPoint(line.GetNaturalInterval(), GkVector3d(6.5, 0, 0), nullptr, 1e-6, nullptr, found, t, d));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(6.5, t, 1e-12);
    EXPECT_NEAR(0.0, d, 1e-12);

    ASSERT_EQ(1000, line.DropPoint(line.GetNaturalInterval(), GkVector3d(5, 3, 0), nullptr, 1.0, nullptr, found, t, d));
    EXPECT_EQ(0, found);
}

TEST(GkCurveProjection, EndFootAcceptedOnlyWhenTheDirectionPointsIn)
{
    PieceCurve line = XLine();
    GkVector3d const in(1, 0, 0), out(-1, 0, 0);
    int found = 0;
    double t = -5, d = -5;
    ASSERT_EQ(1000, line.DropPoint(line.GetNaturalInterval(), GkVector3d(-1, 0, 0), &in, 2.0, nullptr, found, t, d));
    ASSERT_EQ(1, found);
    EXPECT_EQ(0.0, t);
    EXPECT_NEAR(1.0, d, 1e-12);
    ASSERT_EQ(1000, line.DropPoint(line.GetNaturalInterval(), GkVector3d(-1, 0, 0), &out, 2.0, nullptr, found, t, d));
    EXPECT_EQ(0, found);
}

TEST(GkCurveProjection, FootNearAnEndIsNotSnappedToIt)
{
    // The foot at x = 1 lies within the tolerance 2 of the start, but it is a
    // foot of its own: it stays at t = 1, even with a direction pointing out.
    PieceCurve line = XLine();
    GkVector3d const out(-1, 0, 0);
    int found = 0;
    double t = -5, d = -5;
    ASSERT_EQ(1000, line.DropPoint(line.GetNaturalInterval(), GkVector3d(1, 0.5, 0), &out, 2.0, nullptr, found, t, d));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(1.0, t, 1e-12);
    EXPECT_NEAR(0.5, d, 1e-12);
}

TEST(GkCurveProjection, EveryFootOfAPerpendicular)
{
    PieceCurve circle(Circle(1.0), GkExtent1d(-1, 4));
    GkSolutionArray solutions;
    // Requested kind 1: with 0 the solver keeps the first answer only.
    ASSERT_EQ(1000, circle.GlobalPointSolve(circle.GetNaturalInterval(), 5, GkVector3d(0.5, 0, 0), 1e-8, nullptr,
                                            nullptr, 1, solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    EXPECT_NEAR(0.0, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dValue, 1e-12);
    EXPECT_NEAR(kPi, solutions[1].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(1.5, solutions[1].m_sStart.m_dValue, 1e-12);
}

TEST(GkCurveProjection, InfiniteSpeedEndsTheSolves)
{
    // A curve read from a malformed file can be finite in its points and
    // infinite in its derivative; no scale of the speed makes it finite, and
    // each solve must end, refusing the foot, rather than scale forever.
    PieceCurve bad(
        [](double t, GkVector3d* d) {
            d[0] = GkVector3d(t, 1.0, 0.0);
            d[1] = GkVector3d(HUGE_VAL, 0.0, 0.0);
            d[2] = GkVector3d(0.0, 0.0, 0.0);
            d[3] = GkVector3d(0.0, 0.0, 0.0);
        },
        GkExtent1d(0, 1));
    GkExtent1d const interval = bad.GetNaturalInterval();
    GkVector3d const p(0.5, 0.0, 0.0);
    int found = -1;
    double t = -1, d = -1;
    ASSERT_EQ(1000, bad.DropPoint(interval, p, nullptr, 0.01, nullptr, found, t, d));
    EXPECT_EQ(0, found);
    for (GkSolverOperationType op : {3, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "operation " << op);
        GkSolutionArray solutions;
        ASSERT_EQ(1000, bad.GlobalPointSolve(interval, op, p, 1e-8, nullptr, nullptr, 1, solutions));
        EXPECT_EQ(0u, solutions.GetSize());
        GkSolution solution;
        int got = -1;
        ASSERT_EQ(1000, bad.LocalPointSolve(interval, op, p, nullptr, nullptr, nullptr, 0.5, got, solution));
        EXPECT_EQ(0, got);
    }
}

TEST(GkCurveProjection, FarthestPointAndNegativeBound)
{
    PieceCurve circle(Circle(1.0), GkExtent1d(-1, 4));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, circle.GlobalPointSolve(circle.GetNaturalInterval(), 4, GkVector3d(0.5, 0, 0), 1e-8, nullptr,
                                            nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(kPi, solutions[0].m_sStart.m_dParameters[0], 1e-9);

    // A negative bound is no bound: the nearest point is still found.
    double const negative = -1.0;
    ASSERT_EQ(1000, circle.GlobalPointSolve(circle.GetNaturalInterval(), 3, GkVector3d(0.5, 0, 0), 1e-8, &negative,
                                            nullptr, 0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(0.0, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dValue, 1e-12);
}

TEST(GkCurveProjection, PointsAtADistance)
{
    PieceCurve line = XLine();
    double const d = 5.0;
    GkSolutionArray solutions;
    // Requested kind 1 (every answer): both points at distance 5.
    ASSERT_EQ(1000, line.GlobalPointSolve(line.GetNaturalInterval(), 6, GkVector3d(5, 3, 0), 1e-8, &d, nullptr, 1,
                                          solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dParameters[0], 1e-8);
    EXPECT_NEAR(9.0, solutions[1].m_sStart.m_dParameters[0], 1e-8);
    EXPECT_NEAR(5.0, solutions[1].m_sStart.m_dValue, 1e-8);
}

TEST(GkCurveProjection, MissingDistanceIsReported)
{
    PieceCurve line = XLine();
    GkSolutionArray solutions;
    ReportCapture capture;
    EXPECT_EQ(1006, line.GlobalPointSolve(line.GetNaturalInterval(), 6, GkVector3d(5, 3, 0), 1e-8, nullptr, nullptr,
                                          0, solutions));
    EXPECT_EQ(1, capture.Count(1006));
}

TEST(GkCurveProjection, FarthestRefusedForAPointOnTheCurve)
{
    // P on the curve: the farthest-point equation refuses there, the others converge.
    PieceCurve line = XLine();
    GkVector3d const p(3, 0, 0);
    double f = 0, df = 0;
    int converged = 0;
    GkFindPCExtremaEFO farthest(line, p, 1e-24, 4);
    EXPECT_EQ(1001, farthest.Evaluate(3.0, f, df, converged));
    GkFindPCExtremaEFO nearest(line, p, 1e-24, 3);
    EXPECT_EQ(1000, nearest.Evaluate(3.0, f, df, converged));
    EXPECT_EQ(1, converged);

    // The local solve then climbs away from P to the farthest end.
    GkSolution solution;
    int found = 0;
    EXPECT_EQ(1000, line.LocalPointSolve(line.GetNaturalInterval(), 4, p, nullptr, nullptr, nullptr, 3.0, found,
                                         solution));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(10.0, solution.m_sStart.m_dParameters[0], 1e-12);
    EXPECT_NEAR(7.0, solution.m_sStart.m_dValue, 1e-12);
}

TEST(GkCurveProjection, ExtremaEquationScalesFastCurves)
{
    // Speed 1000: one scale step brings |C'|^2 from 1e6 to 1e4; the Newton
    // step f / df does not change.
    PieceCurve fast(Line(GkVector3d(0, 0, 0), GkVector3d(1000, 0, 0)), GkExtent1d(0, 1));
    GkVector3d const p(300, 40, 0);
    GkFindPCExtremaEFO function(fast, p, 1e-24, 5);
    double f = 0, df = 0;
    int converged = 1;
    ASSERT_EQ(1000, function.Evaluate(0.1, f, df, converged));
    EXPECT_EQ(0, converged);
    EXPECT_NEAR((100.0 - 300.0) / 10 * 100.0, f, 1e-9);
    EXPECT_NEAR(10000.0, df, 1e-9);
    EXPECT_NEAR(0.2, -f / df, 1e-15);
}

// ---------------------------------------------------------------------------
// Curve/curve intersection.

TEST(GkCurveIntersection, TwoCirclesMeetInTwoPoints)
{
    PieceCurve a(Circle(1.0), GkExtent1d(-3, 3.2));
    PieceCurve b(CircleAbout(GkVector3d(1, 0, 0), 1.0), GkExtent1d(0.2, 6.0));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, a.GlobalCurveIntersect(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 1e-6, solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    EXPECT_NEAR(-kPi / 3, solutions[0].m_sStart.m_dParameters[0], 1e-8);
    EXPECT_NEAR(4 * kPi / 3, solutions[0].m_sStart.m_dParameters[1], 1e-8);
    EXPECT_NEAR(kPi / 3, solutions[1].m_sStart.m_dParameters[0], 1e-8);
    EXPECT_NEAR(2 * kPi / 3, solutions[1].m_sStart.m_dParameters[1], 1e-8);
    for (unsigned long i = 0; i < 2; ++i) {
        EXPECT_EQ(GK_ST_SINGLE_VALUE, solutions[i].m_lType);
        EXPECT_EQ(2u, solutions[i].m_lNumParameters);
        EXPECT_LT(solutions[i].m_sStart.m_dValue, 1e-9);
    }
}

TEST(GkCurveIntersection, TangentCirclesTouchOnce)
{
    PieceCurve a(Circle(1.0), GkExtent1d(-3, 3));
    PieceCurve b(CircleAbout(GkVector3d(2, 0, 0), 1.0), GkExtent1d(0.5, 5.5));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, a.GlobalCurveIntersect(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 1e-6, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(0.0, solutions[0].m_sStart.m_dParameters[0], 1e-4);
    EXPECT_NEAR(kPi, solutions[0].m_sStart.m_dParameters[1], 1e-4);
    EXPECT_LT(solutions[0].m_sStart.m_dValue, 1e-6);
}

TEST(GkCurveIntersection, LineAndEllipse)
{
    PieceCurve line(Line(GkVector3d(-3, 0.5, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 6));
    PieceCurve ellipse(Ellipse(2.0, 1.0), GkExtent1d(-1, 5));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, line.GlobalCurveIntersect(line.GetNaturalInterval(), ellipse, ellipse.GetNaturalInterval(), 1e-7,
                                              solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    EXPECT_NEAR(3 - std::sqrt(3.0), solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(5 * kPi / 6, solutions[0].m_sStart.m_dParameters[1], 1e-9);
    EXPECT_NEAR(3 + std::sqrt(3.0), solutions[1].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(kPi / 6, solutions[1].m_sStart.m_dParameters[1], 1e-9);
}

TEST(GkCurveIntersection, DisjointCurvesAndLocalMiss)
{
    PieceCurve a(Circle(1.0), GkExtent1d(-3, 3));
    PieceCurve b(CircleAbout(GkVector3d(5, 0, 0), 1.0), GkExtent1d(-3, 3));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, a.GlobalCurveIntersect(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 1e-6, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
    int found = 1;
    double s = 0, t = 0, d = 0;
    ASSERT_EQ(1000, a.LocalCurveIntersect(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 1e-6, 0.0, kPi, found,
                                          s, t, d));
    EXPECT_EQ(0, found);
}

TEST(GkCurveIntersection, CurvesInAPlaneOfConstantX)
{
    // In x = 2 the first projection pair is singular; the second finds it.
    PieceCurve a(Line(GkVector3d(2, 0, 0), GkVector3d(0, 1, 1)), GkExtent1d(-2, 2));
    PieceCurve b(Line(GkVector3d(2, 0, 1), GkVector3d(0, 1, -1)), GkExtent1d(-2, 2));
    int found = 0;
    double s = 0, t = 0, d = 1;
    ASSERT_EQ(1000, a.LocalCurveIntersect(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 1e-6, 0.2, 0.3, found,
                                          s, t, d));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(0.5, s, 1e-12);
    EXPECT_NEAR(0.5, t, 1e-12);
    EXPECT_NEAR(0.0, d, 1e-12);
}

// A rational arc, the kind two offset pieces share along a rounded edge,
// met with itself, with a copy of its record and with a wider arc. A copy
// over the same interval takes its circle's meeting with the arc's own
// circle; the arc itself, and the copy over other intervals, go the search's
// way. Each end of the common stretch lies on both at one parameter.
TEST(GkCurveIntersection, CopiesOfAnArcMeetAlongTheirCommonStretch)
{
    GkContext ctx{1000, 200, 200, 200};
    GkAxis2Placement frame;
    ASSERT_EQ(1000, frame.SetCanonical(GkVector3d(1, 2, 0.5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    GkBSplineCurve* made[2] = {nullptr, nullptr};
    double const radii[2] = {2.0, 2.001};
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, radii[k], 10, 130, GK_NURB_CIRCLE_QUADRATIC,
                                                            made[k]));
    std::unique_ptr<GkBSplineCurve> arc(made[0]), wider(made[1]);
    GkCurve* copied = nullptr;
    ASSERT_EQ(1000, arc->Copy(ctx, copied));
    std::unique_ptr<GkCurve> copy(copied);
    GkExtent1d const all = arc->GetNaturalInterval();
    ASSERT_EQ(0.0, all.GetMin());
    ASSERT_EQ(1.0, all.GetMax());
    GkExtent1d const half(0.0, 0.5);
    struct Case {
        const char* name;
        const GkCurve* other;
        GkExtent1d interval, otherInterval;
        unsigned long answers;
        double end;
    };
    Case const cases[] = {
        {"itself", arc.get(), all, all, 0, 0.0},
        {"a copy", copy.get(), all, all, 1, 1.0},
        {"a copy, half of both", copy.get(), half, half, 1, 0.5},
        {"a copy, half of it", copy.get(), all, half, 1, 0.5},
        {"a wider arc", wider.get(), all, all, 0, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkSolutionArray solutions;
        ASSERT_EQ(1000, arc->GlobalCurveIntersect(c.interval, *c.other, c.otherInterval, 1e-6, solutions));
        ASSERT_EQ(c.answers, solutions.GetSize());
        if (c.answers == 0)
            continue;
        GkSolution const& s = solutions[0];
        EXPECT_EQ(GK_ST_RANGE_OF_VALUES, s.m_lType);
        EXPECT_EQ(2u, s.m_lNumParameters);
        EXPECT_EQ(0u, s.m_lNumObjects);
        EXPECT_EQ(0.0, s.m_sStart.m_dValue);
        EXPECT_EQ(0.0, s.m_sStart.m_dParameters[0]);
        EXPECT_EQ(0.0, s.m_sStart.m_dParameters[1]);
        EXPECT_EQ(0.0, s.m_sEnd.m_dValue);
        EXPECT_EQ(c.end, s.m_sEnd.m_dParameters[0]);
        EXPECT_EQ(c.end, s.m_sEnd.m_dParameters[1]);
    }
}

// The foot of an arc's end point is that end, at distance 0, whether or not
// a solve budget is live; under one the solve behind the closed form is made
// and charged as always.
TEST(GkCurveProjection, AnArcsEndIsItsOwnFootUnderABudgetOrNone)
{
    GkContext ctx{1000, 200, 200, 200};
    GkAxis2Placement frame;
    ASSERT_EQ(1000, frame.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    GkBSplineCurve* made = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 1.5, 0, 100, GK_NURB_CIRCLE_QUADRATIC, made));
    std::unique_ptr<GkBSplineCurve> arc(made);
    GkExtent1d const all = arc->GetNaturalInterval();
    for (int budgeted = 0; budgeted < 2; ++budgeted) {
        for (double const end : {all.GetMin(), all.GetMax()}) {
            SCOPED_TRACE(budgeted ? "under a budget" : "no budget");
            GkVector3d point;
            ASSERT_EQ(1000, arc->EvaluatePoint(end, point));
            std::unique_ptr<GkSolveBudget> budget(budgeted ? new GkSolveBudget(1000) : nullptr);
            GkSolutionArray feet;
            ASSERT_EQ(1000, arc->GlobalPointSolve(all, 0, point, 1e-6, nullptr, nullptr, 1, feet));
            ASSERT_EQ(1u, feet.GetSize());
            EXPECT_EQ(end, feet[0].m_sStart.m_dParameters[0]);
            EXPECT_EQ(0.0, feet[0].m_sStart.m_dValue);
            if (budget)
                EXPECT_LT(0u, budget->GetUsed());
        }
    }
}

TEST(GkCurveIntersection, ProjectionsShareTheStartEvaluations)
{
    // Skew lines a unit apart: the (x, y) projection meets at (0, 0) but the
    // curves stay apart, and the other two are singular, so all three run
    // from the same start pair. Each curve is evaluated there once.
    struct Case {
        double s0, t0;
    };
    const Case cases[] = {{0.3, 0.4}, {-1.5, 2.0}};
    for (const Case& c : cases) {
        unsigned long atStartA = 0, atStartB = 0;
        Piece const lineA = Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
        Piece const lineB = Line(GkVector3d(0, 0, 1), GkVector3d(0, 1, 0));
        PieceCurve a(
            [&](double t, GkVector3d* d) {
                atStartA += t == c.s0;
                lineA(t, d);
            },
            GkExtent1d(-2, 2));
        PieceCurve b(
            [&](double t, GkVector3d* d) {
                atStartB += t == c.t0;
                lineB(t, d);
            },
            GkExtent1d(-2, 2));
        int found = 1;
        double s = 0, t = 0, d = 0;
        ASSERT_EQ(1000, a.LocalCurveIntersect(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 1e-6, c.s0, c.t0,
                                              found, s, t, d));
        EXPECT_EQ(0, found);
        EXPECT_EQ(1u, atStartA);
        EXPECT_EQ(1u, atStartB);
        EXPECT_GT(a.evaluations, 1u);
    }
}

TEST(GkCurveIntersection, SolvesAskNoCurveTwiceInARowForTheSameParameter)
{
    // Lines along y = 1 touching the unit circle at (0, 1): ending there,
    // ending just short of it and running on past it. The solve runs into
    // the line's end and stays there, and a near miss is solved again in
    // the plane of both tangents. A curve's point and tangent at the
    // parameter it was just asked for are not asked for again.
    struct Case {
        double end, s0, t0;
        int found;
        double s, t;
    };
    const Case cases[] = {
        {0.0, -0.5, kPi / 2 + 0.4, 1, 0.0, kPi / 2},
        {-1e-4, -0.5, kPi / 2 + 0.4, 1, -1e-4, kPi / 2},
        {0.5, -0.3, kPi / 2 + 0.2, 1, 0.0, kPi / 2},
    };
    for (const Case& c : cases) {
        PieceCurve* pa = nullptr;
        PieceCurve* pb = nullptr;
        unsigned long repeatsA = 0, repeatsB = 0;
        bool heldA = false, heldB = false;
        double lastA = 0, lastB = 0;
        Piece const line = Line(GkVector3d(0, 1, 0), GkVector3d(1, 0, 0));
        Piece const circle = Circle(1.0);
        PieceCurve a(
            [&](double t, GkVector3d* d) {
                if (pa->lastOrder == 1) {
                    repeatsA += heldA && t == lastA;
                    heldA = true;
                    lastA = t;
                }
                line(t, d);
            },
            GkExtent1d(-2, c.end));
        PieceCurve b(
            [&](double t, GkVector3d* d) {
                if (pb->lastOrder == 1) {
                    repeatsB += heldB && t == lastB;
                    heldB = true;
                    lastB = t;
                }
                circle(t, d);
            },
            GkExtent1d(0, kPi));
        pa = &a;
        pb = &b;
        int found = 0;
        double s = 0, t = 0, d = 1;
        ASSERT_EQ(1000, a.LocalCurveIntersect(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 1e-6, c.s0, c.t0,
                                              found, s, t, d));
        EXPECT_EQ(c.found, found) << c.end;
        EXPECT_NEAR(c.s, s, 1e-6) << c.end;
        EXPECT_NEAR(c.t, t, 1e-3) << c.end;
        EXPECT_LT(d, 1e-6) << c.end;
        EXPECT_EQ(0u, repeatsA) << c.end;
        EXPECT_EQ(0u, repeatsB) << c.end;
    }
}

TEST(GkCurveIntersection, FigureEightCrossesItselfOnce)
{
    // (sin t, sin 2t) passes the origin at t = 0 and t = pi.
    PieceCurve eight(
        [](double t, GkVector3d* d) {
            d[0] = GkVector3d(std::sin(t), std::sin(2 * t), 0);
            d[1] = GkVector3d(std::cos(t), 2 * std::cos(2 * t), 0);
            d[2] = GkVector3d(-std::sin(t), -4 * std::sin(2 * t), 0);
            d[3] = GkVector3d(-std::cos(t), -8 * std::cos(2 * t), 0);
        },
        GkExtent1d(-0.5, 3.6));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, eight.GlobalCurveSelfIntersect(eight.GetNaturalInterval(), 1e-7, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(0.0, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(kPi, solutions[0].m_sStart.m_dParameters[1], 1e-9);
}

// ---------------------------------------------------------------------------
// Curve/curve distance.

TEST(GkCurveDistance, SkewLines)
{
    PieceCurve a(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(-5, 5));
    PieceCurve b(Line(GkVector3d(1, -2, 3), GkVector3d(0, 1, 0)), GkExtent1d(-5, 5));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, a.GlobalCurveSolve(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 3, 1e-8, nullptr, nullptr,
                                       0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(3.0, solutions[0].m_sStart.m_dValue, 1e-10);
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dParameters[0], 1e-8);
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dParameters[1], 1e-8);
}

TEST(GkCurveDistance, ClosestPairAtAnEndAndFarthestPair)
{
    // The second line stops short of the closest approach: the answer is at its end.
    PieceCurve a(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(-5, 5));
    PieceCurve b(Line(GkVector3d(1, 0, 3), GkVector3d(0, 1, 0)), GkExtent1d(2, 6));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, a.GlobalCurveSolve(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 3, 1e-8, nullptr, nullptr,
                                       0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(std::sqrt(13.0), solutions[0].m_sStart.m_dValue, 1e-10);
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dParameters[1], 1e-8);

    ASSERT_EQ(1000, a.GlobalCurveSolve(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 4, 1e-8, nullptr, nullptr,
                                       0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(std::sqrt(36.0 + 36.0 + 9.0), solutions[0].m_sStart.m_dValue, 1e-10);
    EXPECT_NEAR(-5.0, solutions[0].m_sStart.m_dParameters[0], 1e-12);
    EXPECT_NEAR(6.0, solutions[0].m_sStart.m_dParameters[1], 1e-12);
}

TEST(GkCurveDistance, CirclesApart)
{
    PieceCurve a(Circle(1.0), GkExtent1d(-3, 3));
    PieceCurve b(CircleAbout(GkVector3d(5, 0, 0), 1.5), GkExtent1d(0.5, 5.5));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, a.GlobalCurveSolve(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 3, 1e-8, nullptr, nullptr,
                                       0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(2.5, solutions[0].m_sStart.m_dValue, 1e-10);
    EXPECT_NEAR(0.0, solutions[0].m_sStart.m_dParameters[0], 1e-6);
    EXPECT_NEAR(kPi, solutions[0].m_sStart.m_dParameters[1], 1e-6);
}

} // namespace
