/*
 * Drives GkLocalSolveNd, a Newton solver for n equations in n unknowns, with small systems whose
 * iterates can be worked out by hand. The solver tests hand it an equation object and a start,
 * call SolveIt, and read the outcome from found, answer and m_lStatus, since the return value
 * stays 1000 even when the equations fail. The statuses expected are 0 or 1 with an accepted
 * point, 2 when boundary handling ends the solve, 3 for a singular Jacobian and 4 for a failed
 * evaluation or the iteration limit. The Eqs helper logs evaluated points, which lets a test check
 * the path and not just the end.
 */
#include "GkLocalSolveNd.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

typedef std::vector<double> Vec;

// Equations given by a lambda that fills values and (when asked) the Jacobian;
// records every point it is evaluated at.
class Eqs : public GkEvalNFunctionsObject {
public:
    // A plain function pointer, so a lambda converts to it only if it captures nothing. The param
    // argument is therefore the way to get a per-case number into a body.
    typedef long (*Body)(const Vec& x, Vec& f, std::vector<Vec>& J, int& stop, double param);
    explicit Eqs(Body body, double param = 0.0) : m_body(body), m_param(param) {}
    long Evaluate(const GkTA<double>& x, GkTA<double>& values, GkMatrix* jacobian, int& stop) override
    {
        unsigned long const n = x.GetSize();
        Vec xv(n), f(n, 0.0);
        // Zeroed before each call, so a body writes just its nonzero entries. SingularJacobian
        // relies on this: the row it never writes is a zero row.
        std::vector<Vec> J(n, Vec(n, 0.0));
        for (unsigned long i = 0; i < n; ++i)
            xv[i] = x[i];
        // Recorded before the body runs, so an evaluation that fails is counted as well; a failure
        // at the start still leaves one point here.
        points.push_back(xv);
        stop = 0;
        long const status = m_body(xv, f, J, stop, m_param);
        // On failure neither values nor the Jacobian is written, and the caller keeps what it
        // passed in.
        if (status != 1000)
            return status;
        for (unsigned long i = 0; i < n; ++i)
            values[i] = f[i];
        // The body fills J on every call, but the copy happens only on request; a null jacobian is
        // an ordinary call for the residuals alone.
        if (jacobian)
            for (unsigned long r = 0; r < n; ++r)
                for (unsigned long c = 0; c < n; ++c)
                    (*jacobian)[r][c] = J[r][c];
        return 1000;
    }
    // In order of evaluation. When ComputeJacobian runs on this object, the shifted points of its
    // difference quotients land here too.
    std::vector<Vec> points;

private:
    Body m_body;
    double m_param;
};

GkTA<double> MakeVec(std::initializer_list<double> values)
{
    GkTA<double> v(0, nullptr, 0);
    for (double d : values)
        v.Add(d);
    return v;
}

// Circle of radius 2 and the diagonal: the root is (sqrt 2, sqrt 2).
long CircleAndDiagonal(const Vec& x, Vec& f, std::vector<Vec>& J, int&, double)
{
    f[0] = x[0] * x[0] + x[1] * x[1] - 4.0;
    f[1] = x[0] - x[1];
    J[0][0] = 2.0 * x[0];
    J[0][1] = 2.0 * x[1];
    J[1][0] = 1.0;
    J[1][1] = -1.0;
    return 1000;
}

} // namespace

TEST(GkLocalSolveNd, TwoByTwoNonlinearSystem)
{
    Eqs eqs(CircleAndDiagonal);
    GkLocalSolveNd solver(eqs, nullptr, nullptr);
    GkTA<double> start = MakeVec({1.0, 0.5});
    GkTA<double> answer(0, nullptr, 0);
    int found = 0;
    EXPECT_EQ(1000, solver.SolveIt(start, 1e-12, found, answer));
    EXPECT_EQ(1, found);
    // Either status of an accepted point will do: this test pins down the root and not which of
    // the two ways the solve ended.
    EXPECT_TRUE(solver.m_lStatus == 0 || solver.m_lStatus == 1);
    ASSERT_EQ(2u, answer.GetSize());
    EXPECT_NEAR(std::sqrt(2.0), answer[0], 1e-12);
    EXPECT_NEAR(std::sqrt(2.0), answer[1], 1e-12);
}

TEST(GkLocalSolveNd, FiniteDifferenceJacobianSolvesTheSameSystem)
{
    class FD : public GkEvalNFunctionsObject {
    public:
        long Evaluate(const GkTA<double>& x, GkTA<double>& values, GkMatrix* jacobian, int& stop) override
        {
            stop = 0;
            values[0] = x[0] * x[0] + x[1] * x[1] - 4.0;
            values[1] = x[0] - x[1];
            // ComputeJacobian evaluates the equations again through this same method, so the
            // recursion ends only because those inner calls take the path without a Jacobian.
            if (jacobian) {
                // ComputeJacobian shifts the entries of the vector it is given while it works, and
                // x is const here, so it gets a copy.
                GkTA<double> copy(x);
                return ComputeJacobian(copy, values, *jacobian);
            }
            return 1000;
        }
    } eqs;
    GkLocalSolveNd solver(eqs, nullptr, nullptr);
    GkTA<double> start = MakeVec({1.0, 0.5});
    GkTA<double> answer(0, nullptr, 0);
    int found = 0;
    solver.SolveIt(start, 1e-10, found, answer);
    EXPECT_EQ(1, found);
    EXPECT_NEAR(std::sqrt(2.0), answer[0], 1e-9);
    EXPECT_NEAR(std::sqrt(2.0), answer[1], 1e-9);
}

TEST(GkLocalSolveNd, EndsAtTheStart)
{
    // Stop flag at the start, a start residual below the desired accuracy, and
    // an object that fails at the start.
    struct Case {
        const char* name;
        Eqs::Body body;
        int found;
        long status;
    };
    const Case cases[] = {
        {"stop",
         [](const Vec&, Vec& f, std::vector<Vec>&, int& stop, double) {
             // Residuals of 1 are far above the 1e-12 asked for, so found can become 1 only
             // through the stop flag.
             f[0] = f[1] = 1.0;
             stop = 1;
             return 1000L;
         },
         1, 0},
        {"tiny residual",
         [](const Vec&, Vec& f, std::vector<Vec>&, int&, double) {
             // The absolute residuals add up to 2e-14, which is below 1e-12, so the start already
             // counts as a solution.
             f[0] = 1e-14;
             f[1] = -1e-14;
             return 1000L;
         },
         1, 0},
        {"failure", [](const Vec&, Vec&, std::vector<Vec>&, int&, double) { return 1001L; }, 0, 4},
    };
    for (const Case& c : cases) {
        Eqs eqs(c.body);
        GkLocalSolveNd solver(eqs, nullptr, nullptr);
        GkTA<double> start = MakeVec({0.25, 0.75});
        // Starts with the wrong size and a foreign value, so the checks below prove that SolveIt
        // replaces the whole array and does not append to it.
        GkTA<double> answer = MakeVec({9.0});
        int found = -1;
        EXPECT_EQ(1000, solver.SolveIt(start, 1e-12, found, answer)) << c.name;
        EXPECT_EQ(c.found, found) << c.name;
        EXPECT_EQ(c.status, solver.m_lStatus) << c.name;
        // A single evaluation means that no step was tried after the start.
        EXPECT_EQ(1u, eqs.points.size()) << c.name;
        ASSERT_EQ(2u, answer.GetSize());
        EXPECT_EQ(0.25, answer[0]);
        EXPECT_EQ(0.75, answer[1]);
    }
}

TEST(GkLocalSolveNd, FailureAtATrialPointEndsAtTheLastAcceptedPoint)
{
    // From (1, 0.5) the Newton step for the circle of radius 2 and the
    // diagonal is (0.75, 1.25): J = [[2, 1], [1, -1]], F = (-2.75, 0.5). The
    // equations fail at the trial point (1.75, 1.75); the solve ends there
    // with the start, whose residual sum 3.25 is not acceptable.
    auto body = [](const Vec& x, Vec& f, std::vector<Vec>& J, int& stop, double param) {
        // With param 1.5 the start at x = 1 passes and the first trial point at 1.75 fails.
        if (x[0] > param)
            return 1001L;
        return CircleAndDiagonal(x, f, J, stop, param);
    };
    Eqs eqs(body, 1.5);
    GkLocalSolveNd solver(eqs, nullptr, nullptr);
    GkTA<double> start = MakeVec({1.0, 0.5});
    GkTA<double> answer(0, nullptr, 0);
    int found = -1;
    ReportCapture capture;
    EXPECT_EQ(1000, solver.SolveIt(start, 1e-12, found, answer));
    EXPECT_EQ(0, found);
    EXPECT_EQ(4, solver.m_lStatus);
    ASSERT_EQ(2u, eqs.points.size());
    EXPECT_NEAR(1.75, eqs.points[1][0], 1e-15);
    EXPECT_NEAR(1.75, eqs.points[1][1], 1e-15);
    ASSERT_EQ(2u, answer.GetSize());
    EXPECT_EQ(1.0, answer[0]);
    EXPECT_EQ(0.5, answer[1]);
    // The failure shows only in found and the status; the solver sends no report for it.
    EXPECT_TRUE(capture.codes.empty());

    // With room to reach the root first, the same object solves it.
    Eqs roomy(body, 10.0);
    GkLocalSolveNd solver2(roomy, nullptr, nullptr);
    // found and answer still hold the results of the failed solve, so this call must overwrite
    // both.
    EXPECT_EQ(1000, solver2.SolveIt(start, 1e-12, found, answer));
    EXPECT_EQ(1, found);
    EXPECT_NEAR(std::sqrt(2.0), answer[0], 1e-12);
}

TEST(GkLocalSolveNd, SingularJacobian)
{
    // The second equation is a constant: its row of the Jacobian is zero.
    auto body = [](const Vec& x, Vec& f, std::vector<Vec>& J, int&, double) {
        f[0] = x[0] - 0.5;
        // Constant, so no step can lower it. With f[0] = 0 at the start, the residual sum is
        // exactly this 1e-6, which lies between the two accuracies tried below.
        f[1] = 1e-6;
        J[0][0] = 1.0;
        return 1000L;
    };
    // The same singular system ends as a failure with status 3 at 1e-12, and as an accepted point
    // with status 1 at 1e-3, because the residual is compared with the accuracy even when no step
    // can be computed.
    for (double acceptable : {1e-12, 1e-3}) {
        Eqs eqs(body);
        GkLocalSolveNd solver(eqs, nullptr, nullptr);
        GkTA<double> start = MakeVec({0.5, 0.0});
        GkTA<double> answer(0, nullptr, 0);
        int found = -1;
        EXPECT_EQ(1000, solver.SolveIt(start, acceptable, found, answer));
        if (acceptable < 1e-6) {
            EXPECT_EQ(0, found);
            EXPECT_EQ(3, solver.m_lStatus);
        } else {
            EXPECT_EQ(1, found);
            EXPECT_EQ(1, solver.m_lStatus);
        }
        // The zero row leaves no Newton step to take, so the start is the only point evaluated.
        EXPECT_EQ(1u, eqs.points.size());
    }
}

TEST(GkLocalSolveNd, StepCutting)
{
    // A Jacobian of the wrong sign makes every full Newton step worse.
    auto body = [](const Vec& x, Vec& f, std::vector<Vec>& J, int&, double) {
        f[0] = x[0];
        // The true slope is +1. The Newton step -f/J becomes +x, so each full step doubles x
        // instead of removing it.
        J[0][0] = -1.0;
        return 1000L;
    };
    {
        Eqs eqs(body);
        GkLocalSolveNd solver(eqs, nullptr, nullptr);
        solver.SetStepCuttingEnabled(1);
        GkTA<double> start = MakeVec({1.0});
        GkTA<double> answer(0, nullptr, 0);
        int found = 0;
        solver.SolveIt(start, 1e-12, found, answer);
        ASSERT_GE(eqs.points.size(), 6u);
        // From 1 the full step of 1 leads to 2, which is worse. Then a tenth, a hundredth and a
        // thousandth of the step are tried, giving 1.1, 1.01 and 1.001, all still worse. Last
        // comes the full step backwards, 1 - 1 = 0, which is the root.
        const double expected[] = {1.0, 2.0, 1.1, 1.01, 1.001, 0.0};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(expected[i], eqs.points[i][0], 1e-15) << i;
        EXPECT_EQ(1, found);
        EXPECT_EQ(0.0, answer[0]);
    }
    {
        Eqs eqs(body);
        GkLocalSolveNd solver(eqs, nullptr, nullptr);
        solver.SetMaximumItterations(3);
        GkTA<double> start = MakeVec({1.0});
        GkTA<double> answer(0, nullptr, 0);
        int found = -1;
        solver.SolveIt(start, 1e-12, found, answer);
        // The start plus one point for each of the three iterations: 1, 2, 4, 8.
        ASSERT_EQ(4u, eqs.points.size());
        EXPECT_EQ(2.0, eqs.points[1][0]);
        EXPECT_EQ(4.0, eqs.points[2][0]);
        EXPECT_EQ(0, found);
        EXPECT_EQ(4, solver.m_lStatus);
        // The last iterate is returned although the start had a smaller residual. An earlier point
        // is brought back only if it was acceptable, as in BestAcceptablePointIsRestored.
        EXPECT_EQ(8.0, answer[0]);
    }
}

TEST(GkLocalSolveNd, StepsAreCutShortOfTheBox)
{
    // F = x - 2 in [0, 1]: from 0 the step of 2 is cut to 0.49995 of its
    // length; from 0.95 the boundary is reached within the first tenth of
    // the step, which is cut to 0.29997 and clamped again.
    auto body = [](const Vec& x, Vec& f, std::vector<Vec>& J, int&, double) {
        f[0] = x[0] - 2.0;
        J[0][0] = 1.0;
        return 1000L;
    };
    GkExtentNd box(1);
    box[0] = GkExtent1d(0.0, 1.0);
    {
        Eqs eqs(body);
        GkLocalSolveNd solver(eqs, &box, nullptr);
        // One iteration gives the start and one trial point, so the cut step can be read straight
        // from points[1].
        solver.SetMaximumItterations(1);
        GkTA<double> start = MakeVec({0.0});
        GkTA<double> answer(0, nullptr, 0);
        int found = 0;
        solver.SolveIt(start, 1e-12, found, answer);
        ASSERT_EQ(2u, eqs.points.size());
        // The edge lies at half the step of 2. The fraction used is 0.9999 of that half, 0.49995,
        // so x stops at 0.9999, just inside the box.
        EXPECT_NEAR(0.9999, eqs.points[1][0], 1e-15);
    }
    {
        Eqs eqs(body);
        GkLocalSolveNd solver(eqs, &box, nullptr);
        solver.SetMaximumItterations(1);
        GkTA<double> start = MakeVec({0.95});
        GkTA<double> answer(0, nullptr, 0);
        int found = 0;
        solver.SolveIt(start, 1e-12, found, answer);
        ASSERT_EQ(2u, eqs.points.size());
        // The step is 1.05 and the edge is 0.05 away, under a tenth of it. Cut to 0.29997 the step
        // would still end near 1.265, so x is clamped to exactly 1.
        EXPECT_EQ(1.0, eqs.points[1][0]);
    }
}

TEST(GkLocalSolveNd, AllClampedHandlerEndsOnTheThirdTime)
{
    // F = 2x - 2 with a Jacobian of 1: every step overshoots the root on the
    // box's upper corner and is clamped in both variables.
    auto body = [](const Vec& x, Vec& f, std::vector<Vec>& J, int&, double) {
        f[0] = 2.0 * x[0] - 2.0;
        f[1] = 2.0 * x[1] - 2.0;
        J[0][0] = J[1][1] = 1.0;
        return 1000L;
    };
    GkExtentNd box(2);
    box[0] = GkExtent1d(0.0, 1.0);
    box[1] = GkExtent1d(0.0, 1.0);
    GkTA<int> periodic(0, nullptr, 0);
    periodic.Add(0);
    periodic.Add(0);
    Eqs eqs(body);
    GkLocalSolveNd solver(eqs, &box, &periodic);
    GkTA<double> start = MakeVec({0.0, 0.5});
    GkTA<double> answer(0, nullptr, 0);
    int found = -1;
    solver.SolveIt(start, 1e-12, found, answer);
    EXPECT_EQ(0, found);
    EXPECT_EQ(2, solver.m_lStatus);
    // No handler was chosen, so this is the default behaviour: two fully clamped iterations are
    // tolerated and the third ends the solve.
    EXPECT_EQ(3u, solver.m_ulIterations);
    EXPECT_LT(answer[0], 1.0);
    // The first step ends near 0.9999 and later ones close nearly all of the remaining gap without
    // landing on the corner, so the answer lies strictly between the two values.
    EXPECT_GT(answer[0], 0.9999);
}

TEST(GkLocalSolveNd, HitCountHandlerCountsBothEndsAlike)
{
    // x crawls towards 100 (a tenth of a per cent of residual per step) while
    // y is pushed against one end of [0, 1] every iteration, by a step of 2
    // and then of just over 1, far more than a thousandth of the range. The
    // lower-end case is the mirror image of the upper one, so it must end
    // the same way: after the fourth counted hit, on the boundary.
    Eqs::Body const body = [](const Vec& x, Vec& f, std::vector<Vec>& J, int&, double target) {
        f[0] = x[0] - 100.0;
        f[1] = x[1] - target;
        // A hundred times the true slope, so a full step covers only a hundredth of the way to
        // 100. This keeps x from converging before the hits on y have been counted.
        J[0][0] = 100.0;
        J[1][1] = 1.0;
        return 1000L;
    };
    struct Case {
        char const* name;
        double target;
        double startY;
        double bound;
    };
    // Replacing y by 1 - y turns one case into the other: target 2 becomes -1, start 0 becomes 1
    // and the bound 1 becomes 0.
    Case const cases[] = {
        {"pushed above the upper end", 2.0, 0.0, 1.0},
        {"pushed below the lower end", -1.0, 1.0, 0.0},
    };
    GkExtentNd box(2);
    box[0] = GkExtent1d(0.0, 200.0);
    box[1] = GkExtent1d(0.0, 1.0);
    GkTA<int> periodic(0, nullptr, 0);
    periodic.Add(0);
    periodic.Add(0);
    double ends[2][2];
    for (int k = 0; k < 2; ++k) {
        Case const& c = cases[k];
        SCOPED_TRACE(c.name);
        Eqs eqs(body, c.target);
        GkLocalSolveNd solver(eqs, &box, &periodic);
        // The 3 is the number of hits tolerated; the fourth one ends the solve, hence the four
        // iterations expected below.
        solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 3);
        // A backstop only. Running into it would give status 4 and not the 2 expected from the
        // handler.
        solver.SetMaximumItterations(20);
        GkTA<double> start = MakeVec({0.0, c.startY});
        GkTA<double> answer(0, nullptr, 0);
        int found = -1;
        solver.SolveIt(start, 1e-12, found, answer);
        EXPECT_EQ(0, found);
        EXPECT_EQ(2, solver.m_lStatus);
        EXPECT_EQ(4u, solver.m_ulIterations);
        EXPECT_NEAR(c.bound, answer[1], 1e-3);
        ends[k][0] = answer[0];
        ends[k][1] = answer[1];
    }
    // The same point, mirrored in y.
    EXPECT_EQ(ends[0][0], ends[1][0]);
    // The x equation is the same in both cases, so x must match exactly, while 1 - y brings
    // rounding and needs a tolerance.
    EXPECT_NEAR(ends[0][1], 1.0 - ends[1][1], 1e-12);
}

TEST(GkLocalSolveNd, HitCountHandlerIgnoresShortClampedSteps)
{
    // y sits on its upper end and is pushed a hundred-thousandth of its
    // range further (below the thousandth that counts), at either end: no
    // hit is ever counted and the iteration limit ends the solve.
    Eqs::Body const body = [](const Vec& x, Vec& f, std::vector<Vec>& J, int&, double target) {
        f[0] = x[0] - 100.0;
        f[1] = x[1] - target;
        J[0][0] = 100.0;
        J[1][1] = 1.0;
        return 1000L;
    };
    struct Case {
        char const* name;
        double target;
        double startY;
    };
    Case const cases[] = {
        {"upper end", 1.00001, 1.0},
        {"lower end", -0.00001, 0.0},
    };
    GkExtentNd box(2);
    box[0] = GkExtent1d(0.0, 200.0);
    box[1] = GkExtent1d(0.0, 1.0);
    GkTA<int> periodic(0, nullptr, 0);
    periodic.Add(0);
    periodic.Add(0);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Eqs eqs(body, c.target);
        GkLocalSolveNd solver(eqs, &box, &periodic);
        solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 3);
        // With no hit counted nothing else can stop the solve, so all 8 iterations run and the
        // status is 4, the one for the limit.
        solver.SetMaximumItterations(8);
        GkTA<double> start = MakeVec({0.0, c.startY});
        GkTA<double> answer(0, nullptr, 0);
        int found = -1;
        solver.SolveIt(start, 1e-12, found, answer);
        EXPECT_EQ(0, found);
        EXPECT_EQ(4, solver.m_lStatus);
        EXPECT_EQ(8u, solver.m_ulIterations);
        // Clamping puts y back on its end exactly, so no tolerance is needed.
        EXPECT_EQ(c.startY, answer[1]);
    }
}

TEST(GkLocalSolveNd, PeriodicVariableIsWrapped)
{
    const double twoPi = 2.0 * 3.14159265358979323846;
    auto body = [](const Vec& x, Vec& f, std::vector<Vec>& J, int&, double) {
        f[0] = x[0] - 7.0;
        J[0][0] = 1.0;
        return 1000L;
    };
    GkExtentNd box(1);
    box[0] = GkExtent1d(0.0, twoPi);
    GkTA<int> periodic(0, nullptr, 0);
    periodic.Add(1);
    Eqs eqs(body);
    GkLocalSolveNd solver(eqs, &box, &periodic);
    // The root at 7 lies outside the box, so the residual cannot vanish at a wrapped point. One
    // step is enough to see the wrapping, and found is left unchecked.
    solver.SetMaximumItterations(1);
    GkTA<double> start = MakeVec({6.0});
    GkTA<double> answer(0, nullptr, 0);
    int found = 0;
    ReportCapture capture;
    solver.SolveIt(start, 1e-12, found, answer);
    ASSERT_EQ(2u, eqs.points.size());
    // The step of 1 from 6 passes the upper end at about 6.283 and is neither cut nor clamped; 7
    // comes back into the box as about 0.717.
    EXPECT_NEAR(7.0 - twoPi, eqs.points[1][0], 1e-12);
    EXPECT_TRUE(capture.codes.empty());
}

TEST(GkLocalSolveNd, BestAcceptablePointIsRestored)
{
    // A Jacobian 0.4 of the true one makes the iterates grow by -1.5 each step.
    auto body = [](const Vec& x, Vec& f, std::vector<Vec>& J, int&, double) {
        f[0] = x[0];
        // The step is -x / 0.4 = -2.5x, so the next iterate is x - 2.5x = -1.5x.
        J[0][0] = 0.4;
        return 1000L;
    };
    Eqs eqs(body);
    GkLocalSolveNd solver(eqs, nullptr, nullptr);
    solver.SetMaximumItterations(8);
    // Already acceptable against 1e-3, yet the solve goes on iterating to improve it, which is
    // what leads it away from the root.
    GkTA<double> start = MakeVec({1e-4});
    GkTA<double> answer(0, nullptr, 0);
    int found = 0;
    solver.SolveIt(start, 1e-3, found, answer);
    // Eight steps grow 1e-4 by 1.5 to the power 8, about 25.6, to roughly 2.6e-3. The last point
    // is therefore no longer acceptable, and found can be 1 only by going back.
    EXPECT_GT(std::fabs(eqs.points.back()[0]), 1e-3);
    EXPECT_EQ(1, found);
    EXPECT_EQ(1, solver.m_lStatus);
    EXPECT_EQ(1e-4, answer[0]);
}

TEST(GkLocalSolveNd, ComputeJacobianTakesTheSteeperQuotient)
{
    auto body = [](const Vec& x, Vec& f, std::vector<Vec>&, int&, double) {
        f[0] = x[0] * x[0];
        f[1] = x[1];
        return 1000L;
    };
    Eqs eqs(body);
    GkTA<double> x = MakeVec({0.0, 5.0});
    // Must hold the residuals at x, here (0, 5), because ComputeJacobian takes its base values
    // from this argument and does not evaluate x itself.
    GkTA<double> values = MakeVec({0.0, 5.0});
    GkMatrix J(2, 2);
    EXPECT_EQ(1000, eqs.ComputeJacobian(x, values, J));
    // A shift of 1e-6 to either side of 0 gives a value of 1e-12, so the quotients are 1e-6 and
    // -1e-6. They are equally steep, and the positive one is kept.
    EXPECT_NEAR(1e-6, J[0][0], 1e-12);
    EXPECT_GT(J[0][0], 0.0);
    EXPECT_EQ(0.0, J[1][0]);
    EXPECT_EQ(0.0, J[0][1]);
    EXPECT_NEAR(1.0, J[1][1], 1e-9);
    // Each variable is put back exactly after its two shifts.
    EXPECT_EQ(0.0, x[0]);
    EXPECT_EQ(5.0, x[1]);
    // Two shifted points for each of the two variables and none at x.
    EXPECT_EQ(4u, eqs.points.size());
}

TEST(GkLocalSolveNd, ComputeJacobianReportsAFailure)
{
    auto body = [](const Vec&, Vec&, std::vector<Vec>&, int&, double) { return 1007L; };
    Eqs eqs(body);
    GkTA<double> x = MakeVec({1.0});
    GkTA<double> values = MakeVec({0.0});
    GkMatrix J(1, 1);
    ReportCapture capture;
    // The equations' own status is passed through unchanged and, unlike in SolveIt, also reported.
    EXPECT_EQ(1007, eqs.ComputeJacobian(x, values, J));
    EXPECT_EQ(1, capture.Count(1007));
    EXPECT_NE(std::string::npos, capture.Text().find("GkLocalSolveNd("));
    // After a failure x is left at the shifted point, so a caller must not go on using it as the
    // original.
    EXPECT_NEAR(1.0 + 2e-6, x[0], 1e-15);
}

TEST(GkLocalSolveNd, BaseEquationObjectFails)
{
    GkEvalNFunctionsObject base;
    GkTA<double> x = MakeVec({1.0});
    GkTA<double> values = MakeVec({0.0});
    int stop = 0;
    ReportCapture capture;
    // The base class has no equations of its own: its Evaluate reports 1001 and returns it, so a
    // derived class has to override it.
    EXPECT_EQ(1001, base.Evaluate(x, values, nullptr, stop));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_NE(std::string::npos, capture.Text().find("GkLocalSolveNd("));
}
