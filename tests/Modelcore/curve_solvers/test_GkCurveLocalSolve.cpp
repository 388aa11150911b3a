// Local and global curve/curve solves of the directional, at-distance,
// tangent-line, rotation and tangent-circle questions, on lines and parabolas
// whose answers follow by hand.

#include "CurveSolverFixtures.h"
#include "GkCurve.h"
#include "GkLocalSolve1d.h"
#include "GkSolveBudget.h"
#include "GkTangentField.h"
#include "GkBSplineCurve.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace curve_solvers;

namespace {

const double kPi = 3.14159265358979323846;

using Owned = std::unique_ptr<GkCurve>;

GkVector3d At(const GkCurve& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

// y = c x^2 over x in [-h, h] at height z, as one quadratic span on [0, 1]
// with x = h (2t - 1).
GkCurve* Parabola(const GkContext& ctx, double c, double h, double y0, double z)
{
    return Curve(ctx, 2,
                 {GkVector3d(-h, y0 + c * h * h, z), GkVector3d(0, y0 - c * h * h, z), GkVector3d(h, y0 + c * h * h, z)});
}

struct LocalCase {
    const char* name;
    GkSolverOperationType op;
    double s0, t0;
    double s, t, value;
};

// The x axis from -5 to 5 (x = 10 s - 5) against the parabola y = 2 + x^2,
// z = 1, x in [-1, 1] (x = 2 t - 1): seen along z its lowest point is 2
// above the axis, and both tangents run along x there.
class AxisAndParabola : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    Owned axis{Segment(ctx, GkVector3d(-5, 0, 0), GkVector3d(5, 0, 0))};
    Owned cup{Parabola(ctx, 1.0, 1.0, 2.0, 1.0)};
    GkVector3d views[2] = {GkVector3d(0, 0, 1), GkVector3d(0, 1, 0)};
};

TEST_F(AxisAndParabola, DirectionalLocalSolves)
{
    LocalCase const cases[] = {
        // Distance along y as seen along z: tangents parallel, points above
        // one another.
        {"10", 10, 0.45, 0.6, 0.5, 0.5, 2.0},
        {"11", 11, 0.55, 0.4, 0.5, 0.5, 2.0},
        {"12", 12, 0.45, 0.45, 0.5, 0.5, 2.0},
        // Seen along z: the projections' common normal.
        {"13", 13, 0.52, 0.4, 0.5, 0.5, 2.0},
        {"14", 14, 0.48, 0.55, 0.5, 0.5, 2.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCapture reports;
        GkSolution solution;
        solution.m_lNumParameters = 2;
        int found = 0;
        ASSERT_EQ(1000, axis->LocalCurveSolve(axis->GetNaturalInterval(), *cup, cup->GetNaturalInterval(), c.op, 1e-10,
                                              nullptr, views, c.s0, c.t0, found, solution));
        ASSERT_EQ(1, found);
        EXPECT_EQ(GK_ST_SINGLE_VALUE, solution.m_lType);
        EXPECT_NEAR(c.s, solution.m_sStart.m_dParameters[0], 1e-9);
        EXPECT_NEAR(c.t, solution.m_sStart.m_dParameters[1], 1e-9);
        EXPECT_NEAR(c.value, solution.m_sStart.m_dValue, 1e-9);
        EXPECT_TRUE(reports.codes.empty());
    }
}

TEST_F(AxisAndParabola, DirectionalGlobalSolves)
{
    GkSolutionArray solutions;
    // Smallest distances: 2 at the parabola's foot, one answer.
    for (GkSolverOperationType op : {10, 11, 13}) {
        SCOPED_TRACE(op);
        ASSERT_EQ(1000, axis->GlobalCurveSolve(axis->GetNaturalInterval(), *cup, cup->GetNaturalInterval(), op, 1e-9,
                                               nullptr, views, 1, solutions));
        ASSERT_EQ(1u, solutions.GetSize());
        EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dValue, 1e-9);
        EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[0], 1e-9);
        EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[1], 1e-9);
    }
    // Along y the parabola's ends (x = -1, 1, y = 3) are farthest above the axis.
    ASSERT_EQ(1000, axis->GlobalCurveSolve(axis->GetNaturalInterval(), *cup, cup->GetNaturalInterval(), 12, 1e-9,
                                           nullptr, views, 1, solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    for (unsigned long i = 0; i < 2; ++i) {
        EXPECT_NEAR(3.0, solutions[i].m_sStart.m_dValue, 1e-9);
        double const x = At(*cup, solutions[i].m_sStart.m_dParameters[1]).x;
        EXPECT_NEAR(x, At(*axis, solutions[i].m_sStart.m_dParameters[0]).x, 1e-9);
        EXPECT_NEAR(1.0, std::fabs(x), 1e-9);
    }
    // Seen along z the farthest pairs are an axis end and the parabola's
    // opposite end: (5, 0) to (-1, 3) and (-5, 0) to (1, 3), sqrt(45) apart.
    ASSERT_EQ(1000, axis->GlobalCurveSolve(axis->GetNaturalInterval(), *cup, cup->GetNaturalInterval(), 14, 1e-9,
                                           nullptr, views, 1, solutions));
    ASSERT_EQ(2u, solutions.GetSize());
    for (unsigned long i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::sqrt(45.0), solutions[i].m_sStart.m_dValue, 1e-9);
        double const x = At(*cup, solutions[i].m_sStart.m_dParameters[1]).x;
        EXPECT_NEAR(1.0, std::fabs(x), 1e-9);
        EXPECT_NEAR(-5.0 * x, At(*axis, solutions[i].m_sStart.m_dParameters[0]).x, 1e-9);
    }
}

TEST_F(AxisAndParabola, DirectionalEquationsNeedTheirVectors)
{
    GkFindCCNormalENFO equations(*axis, *cup, 1e-24, 0.0, 13, nullptr);
    GkTA<double> x(2, nullptr, 2), f(2, nullptr, 2);
    x[0] = 0.5;
    x[1] = 0.5;
    int done = 1;
    ReportCapture reports;
    EXPECT_EQ(1001, equations.Evaluate(x, f, nullptr, done));
    EXPECT_EQ(0, done);
    EXPECT_EQ(1, reports.Count(1001));
}

// The x axis and the y axis, both from -5 to 5 (x = 10 s - 5, y = 10 t - 5),
// crossing at the origin.
class CrossedLines : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    Owned a{Segment(ctx, GkVector3d(-5, 0, 0), GkVector3d(5, 0, 0))};
    Owned b{Segment(ctx, GkVector3d(0, -5, 0), GkVector3d(0, 5, 0))};
};

TEST_F(CrossedLines, EquallyInclinedPairsAtADistance)
{
    // The segment from (p, 0) to (0, q) makes equal angles with both axes
    // when |p| = |q|; at distance sqrt(2) that is p, q = +-1.
    double const d = std::sqrt(2.0);
    GkSolution solution;
    int found = 0;
    ASSERT_EQ(1000, a->LocalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 6, 1e-10, &d, nullptr,
                                       0.65, 0.58, found, solution));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(0.6, solution.m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.6, solution.m_sStart.m_dParameters[1], 1e-9);
    EXPECT_NEAR(d, solution.m_sStart.m_dValue, 1e-9);

    GkSolutionArray solutions;
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 6, 1e-9, &d, nullptr, 1,
                                        solutions));
    // All four pairs, the two across the crossing's other angle included,
    // each once.
    ASSERT_EQ(4u, solutions.GetSize());
    int seen[2][2] = {{0, 0}, {0, 0}};
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        double const x = At(*a, solutions[i].m_sStart.m_dParameters[0]).x;
        double const y = At(*b, solutions[i].m_sStart.m_dParameters[1]).y;
        EXPECT_NEAR(d, solutions[i].m_sStart.m_dValue, 1e-9);
        EXPECT_NEAR(1.0, std::fabs(x), 1e-9);
        EXPECT_NEAR(1.0, std::fabs(y), 1e-9);
        ++seen[x > 0.0][y > 0.0];
    }
    EXPECT_EQ(1, seen[0][0]);
    EXPECT_EQ(1, seen[0][1]);
    EXPECT_EQ(1, seen[1][0]);
    EXPECT_EQ(1, seen[1][1]);
}

TEST_F(CrossedLines, CirclesTouchingBoth)
{
    // Radius 1: centres (+-1, +-1), touching the axes at (cx, 0) and (0, cy).
    double const r = 1.0;
    GkSolution solution;
    int found = 0;
    ASSERT_EQ(1000, a->LocalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 20, 1e-10, &r, nullptr,
                                       0.62, 0.57, found, solution));
    ASSERT_EQ(1, found);
    EXPECT_EQ(5u, solution.m_lNumParameters);
    EXPECT_NEAR(0.6, solution.m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.6, solution.m_sStart.m_dParameters[1], 1e-9);
    EXPECT_NEAR(1.0, solution.m_sStart.m_dParameters[2], 1e-9);
    EXPECT_NEAR(1.0, solution.m_sStart.m_dParameters[3], 1e-9);
    EXPECT_NEAR(0.0, solution.m_sStart.m_dParameters[4], 1e-9);
    EXPECT_NEAR(0.0, solution.m_sStart.m_dValue, 1e-9);

    GkSolutionArray solutions;
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 20, 1e-9, &r, nullptr, 1,
                                        solutions));
    ASSERT_EQ(4u, solutions.GetSize());
    for (unsigned long i = 0; i < 4; ++i) {
        GkSolution const& s = solutions[i];
        double const cx = s.m_sStart.m_dParameters[2], cy = s.m_sStart.m_dParameters[3];
        EXPECT_NEAR(1.0, std::fabs(cx), 1e-9);
        EXPECT_NEAR(1.0, std::fabs(cy), 1e-9);
        EXPECT_NEAR(cx, At(*a, s.m_sStart.m_dParameters[0]).x, 1e-9);
        EXPECT_NEAR(cy, At(*b, s.m_sStart.m_dParameters[1]).y, 1e-9);
    }
}

// A point solve ends as the plain solver over the extremum equation from the
// clamped start does, whether the start is the answer, is beside it, lies
// outside the interval or is refused by a spent budget: the same outcome, the
// same parameter to the bit and the same steps charged.
TEST(GkCurveLocalSolve, PointSolveAnswersAsThePlainSolverFromItsStart)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned cup(Parabola(ctx, 1.0, 1.0, 2.0, 1.0));
    GkExtent1d const interval = cup->GetNaturalInterval();
    GkVector3d const on = At(*cup, 0.3), end = At(*cup, 1.0);
    // Off the curve along its normal at 0.3, in the plane of the parabola.
    GkVector3d d[2];
    ASSERT_EQ(1000, cup->Evaluate(0.3, 1, 1, d));
    GkVector3d const normal = GkVector3d(-d[1].y, d[1].x, 0.0) * (1.0 / d[1].Length());
    struct Case {
        const char* name;
        GkVector3d point;
        double start;
    } const cases[] = {
        {"on the curve, from its foot", on, 0.3},
        {"on the curve, from afar", on, 0.8},
        {"off the curve, from its foot", on + 0.5 * normal, 0.3},
        {"off the curve, from afar", on + 0.5 * normal, 0.9},
        {"from before the interval", on, -0.5},
        {"at the end, from the end", end, 1.0},
        {"above the middle", GkVector3d(0.0, 5.0, 1.0), 0.6},
    };
    for (Case const& c : cases) {
        for (GkSolverOperationType op : {0, 3, 4, 5}) {
            for (unsigned long limit : {0ul, 1000ul}) {
                SCOPED_TRACE(testing::Message() << c.name << ", operation " << op << ", budget " << limit);
                int expectedFound = 0;
                double expectedT = 0.0;
                unsigned long expectedSteps = 0;
                {
                    GkSolveBudget budget(limit);
                    if (limit == 0)
                        GkSolveBudget::Charge(1);
                    GkFindPCExtremaEFO equation(*cup, c.point, 1e-24, op);
                    GkLocalSolve1d solver(equation, interval, 0);
                    solver.SetDesiredAccuracy(1e-8);
                    int got = 0;
                    double t = c.start;
                    if (solver.SolveIt(interval.ClampValue(c.start), 1e-8, got, t) == 1000) {
                        int const atEnd = solver.m_lStatus == 2 &&
                                          interval.IsValueOnBoundary(t, 1e-12 * (1.0 + std::fabs(t)));
                        expectedFound = got || (op != 5 && atEnd);
                        expectedT = t;
                    }
                    expectedSteps = budget.GetUsed();
                }
                GkSolveBudget budget(limit);
                if (limit == 0)
                    GkSolveBudget::Charge(1);
                GkSolution solution;
                int found = 0;
                ASSERT_EQ(1000, cup->LocalPointSolve(interval, op, c.point, nullptr, nullptr, nullptr, c.start, found,
                                                     solution));
                EXPECT_EQ(expectedSteps, budget.GetUsed());
                ASSERT_EQ(expectedFound, found);
                if (!found)
                    continue;
                EXPECT_EQ(expectedT, solution.m_sStart.m_dParameters[0]);
                EXPECT_EQ((At(*cup, expectedT) - c.point).Length(), solution.m_sStart.m_dValue);
            }
        }
    }
}

TEST(GkCurveLocalSolve, ParallelLinesHaveNoCircleAndNoInclinedPair)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned a(Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)));
    Owned b(Segment(ctx, GkVector3d(0, 1, 0), GkVector3d(4, 1, 0)));
    double const d = 1.0;
    for (GkSolverOperationType op : {6, 20}) {
        SCOPED_TRACE(op);
        GkSolution solution;
        int found = 1;
        ASSERT_EQ(1000, a->LocalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), op, 1e-10, &d,
                                           nullptr, 0.3, 0.4, found, solution));
        EXPECT_EQ(0, found);
    }
}

TEST(GkCurveLocalSolve, ApparentIntersectionIsSignedAlongTheView)
{
    // The x axis and the y direction one above it cross at their middles
    // seen along z; C2's point lies in front along +z, behind along -z.
    GkContext ctx{1000, 200, 200, 200};
    Owned a(Segment(ctx, GkVector3d(-5, 0, 0), GkVector3d(5, 0, 0)));
    Owned b(Segment(ctx, GkVector3d(0, -5, 1), GkVector3d(0, 5, 1)));
    for (double sign : {1.0, -1.0}) {
        GkVector3d const view(0, 0, sign);
        GkSolution solution;
        int found = 0;
        ASSERT_EQ(1000, a->LocalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 9, 1e-10, nullptr,
                                           &view, 0.45, 0.56, found, solution));
        ASSERT_EQ(1, found);
        EXPECT_NEAR(0.5, solution.m_sStart.m_dParameters[0], 1e-9);
        EXPECT_NEAR(0.5, solution.m_sStart.m_dParameters[1], 1e-9);
        EXPECT_NEAR(sign, solution.m_sStart.m_dValue, 1e-9);

        GkSolutionArray solutions;
        ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 9, 1e-9, nullptr,
                                            &view, 1, solutions));
        ASSERT_EQ(1u, solutions.GetSize());
        EXPECT_NEAR(sign, solutions[0].m_sStart.m_dValue, 1e-9);
        EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    }
}

// y = -x^2 at z = 0 and y = 2 + x^2 at z = 1, both for x in [-2, 2]
// (x = 4 t - 2): seen along z their common tangents touch at x = 1 and
// x = -1 (and the other way round), slopes -2 and 2.
class TwoCups : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    Owned down{Parabola(ctx, -1.0, 2.0, 0.0, 0.0)};
    Owned up{Parabola(ctx, 1.0, 2.0, 2.0, 1.0)};
    GkVector3d views[2] = {GkVector3d(0, 0, 1), GkVector3d(1, 0, 0)};
};

TEST_F(TwoCups, TangentLinesToBoth)
{
    GkSolution solution;
    int found = 0;
    ASSERT_EQ(1000, down->LocalCurveSolve(down->GetNaturalInterval(), *up, up->GetNaturalInterval(), 18, 1e-12, nullptr,
                                          views, 0.72, 0.27, found, solution));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(0.75, solution.m_sStart.m_dParameters[0], 1e-6);
    EXPECT_NEAR(0.25, solution.m_sStart.m_dParameters[1], 1e-6);
    EXPECT_NEAR(std::sqrt(21.0), solution.m_sStart.m_dValue, 1e-5);

    GkSolutionArray solutions;
    ASSERT_EQ(1000, down->GlobalCurveSolve(down->GetNaturalInterval(), *up, up->GetNaturalInterval(), 18, 1e-9, nullptr,
                                           views, 1, solutions));
    // Both common tangents and nothing else: a solve stopped at the end of a
    // span is no tangent line.
    EXPECT_EQ(2u, solutions.GetSize());
    int seen[2] = {0, 0};
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        double const s = solutions[i].m_sStart.m_dParameters[0], t = solutions[i].m_sStart.m_dParameters[1];
        for (int k = 0; k < 2; ++k)
            if (std::fabs(s - (k ? 0.75 : 0.25)) < 1e-6 && std::fabs(t - (k ? 0.25 : 0.75)) < 1e-6)
                seen[k] = 1;
    }
    EXPECT_EQ(1, seen[0]);
    EXPECT_EQ(1, seen[1]);
}

TEST_F(TwoCups, SmallestSignedAngleOfTheTangentLines)
{
    // Inside the natural intervals there are no corners: only the two common
    // tangents count, from (1, -1) to (-1, 3) at atan2(4, -2) and from
    // (-1, -1) to (1, 3) at atan(2), measured from x about z.
    GkExtent1d const inner(0.1, 0.9);
    GkSolutionArray solutions;
    ASSERT_EQ(1000, down->GlobalCurveSolve(inner, *up, inner, 17, 1e-9, nullptr, views, 1, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(std::atan(2.0), solutions[0].m_sStart.m_dValue, 1e-6);
    EXPECT_NEAR(0.25, solutions[0].m_sStart.m_dParameters[0], 1e-6);
    EXPECT_NEAR(0.75, solutions[0].m_sStart.m_dParameters[1], 1e-6);
}

TEST(GkCurveLocalSolve, RotationCarryingOneRadialLineOntoAnother)
{
    // About the z axis a point of the x-axis segment [1, 3] reaches the
    // y-axis segment [2, 4] at the same radius, a quarter turn on: from
    // (2.4, 2.6) one Newton step lands on 2.5 on both.
    GkContext ctx{1000, 200, 200, 200};
    Owned a(Segment(ctx, GkVector3d(1, 0, 0), GkVector3d(3, 0, 0)));
    Owned b(Segment(ctx, GkVector3d(0, 2, 0), GkVector3d(0, 4, 0)));
    GkVector3d const axis[3] = {GkVector3d(0, 0, 1), GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)};
    GkSolution solution;
    int found = 0;
    ASSERT_EQ(1000, a->LocalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 19, 1e-10, nullptr, axis,
                                       0.7, 0.3, found, solution));
    ASSERT_EQ(1, found);
    GkVector3d const p = At(*a, solution.m_sStart.m_dParameters[0]);
    GkVector3d const q = At(*b, solution.m_sStart.m_dParameters[1]);
    EXPECT_NEAR(2.5, p.x, 1e-9);
    EXPECT_NEAR(2.5, q.y, 1e-9);
    EXPECT_NEAR(kPi / 2.0, solution.m_sStart.m_dValue, 1e-12);
}

TEST(GkTangentFieldOwnership, FieldFromVectorsFreesWhatItMade)
{
    // Run under the leak checker: deleting the field alone frees the line and
    // the ruled surface made for it.
    GkContext ctx{1000, 200, 200, 200};
    Owned curve(Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    GkVector3d start(0, 1, 0), end(0, 0, 2);
    GkTangentField* field = nullptr;
    ASSERT_EQ(1000, GkTangentField::CreateFromVectors(ctx, *static_cast<GkBSplineCurve*>(curve.get()), start, end,
                                                      field));
    ASSERT_NE(nullptr, field);
    ASSERT_NE(nullptr, field->GetUVCurve());
    ASSERT_NE(nullptr, field->GetBaseSurface());
    GkVector3d v;
    EXPECT_EQ(1000, field->EvaluatePoint(field->GetNaturalInterval().Evaluate(0.5), v));
    delete field;

    // A field on the caller's curve and surface leaves them alone.
    field = nullptr;
    ASSERT_EQ(1000, GkTangentField::CreateFromVectors(ctx, *static_cast<GkBSplineCurve*>(curve.get()), start, end,
                                                      field));
    GkTangentField* borrowed = new (ctx)
        GkTangentField(*field->GetUVCurve(), *field->GetBaseSurface(), 1, start, end, nullptr);
    delete borrowed;
    EXPECT_EQ(1000, field->EvaluatePoint(field->GetNaturalInterval().Evaluate(0.5), v));
    delete field;
}

} // namespace
