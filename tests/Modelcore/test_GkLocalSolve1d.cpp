/*
 * Follows a one-dimensional root solver through its Newton steps and the fallbacks around them:
 * shortened, clamped and wrapped steps, Brent's extremum search and bisection. Fn records each
 * parameter it is asked for, so tests check the path as well as the answer: points[0] is the start
 * and points[1] the first step taken. An outcome has three parts, the returned code, the found
 * flag and m_lStatus. A return of 1000 with found at 0 is a normal result, so callers have to look
 * at more than the code.
 */
#include "GkLocalSolve1d.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A function given by two lambdas; records every parameter it is asked for.
class Fn : public GkEvalFunctionObject {
public:
    Fn(double (*f)(double), double (*df)(double)) : m_f(f), m_df(df) {}
    long Evaluate(double t, double& f, double& df, int& stop) override
    {
        // Recorded before the failure check, so parameters whose evaluation fails appear in the
        // list too.
        points.push_back(t);
        stop = 0;
        if (failAt && failAt(t))
            return 1001;
        f = m_f(t);
        df = m_df(t);
        // The value and derivative are set before the stop request, so the solver has valid
        // numbers for the point it stops at.
        if (stopAt && stopAt(t))
            stop = 1;
        return 1000;
    }
    std::vector<double> points;
    // Null means that the function never fails; likewise, a null stopAt never asks for a stop.
    bool (*failAt)(double) = nullptr;
    bool (*stopAt)(double) = nullptr;

private:
    double (*m_f)(double);
    double (*m_df)(double);
};

const double kPi = 3.14159265358979323846;

} // namespace

TEST(GkLocalSolve1d, RootOfXSquaredMinusTwo)
{
    Fn fn([](double t) { return t * t - 2.0; }, [](double t) { return 2.0 * t; });
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 2.0), 0);
    int found = 0;
    double t = 0.0;
    EXPECT_EQ(1000, solver.SolveIt(1.0, 1e-12, found, t));
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, solver.m_lStatus);
    EXPECT_NEAR(std::sqrt(2.0), t, 1e-12);
    EXPECT_NEAR(0.0, solver.m_dFunctionValue, 1e-12);
}

TEST(GkLocalSolve1d, OneNewtonStepOnALine)
{
    Fn fn([](double t) { return t - 0.3; }, [](double) { return 1.0; });
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 1.0), 0);
    int found = 0;
    double t = 0.0;
    // The step is 0.2 / 1, which lands on 0.3 directly: one evaluation at the start and one at the
    // root.
    EXPECT_EQ(1000, solver.SolveIt(0.5, 1e-12, found, t));
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, solver.m_lStatus);
    EXPECT_NEAR(0.3, t, 1e-15);
    EXPECT_EQ(2u, fn.points.size());
}

TEST(GkLocalSolve1d, LongStepIsDividedNotHalved)
{
    Fn fn([](double t) { return t - 0.3; }, [](double) { return 1.0; });
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 1.0), 0);
    int found = 0;
    double t = 0.0;
    EXPECT_EQ(1000, solver.SolveIt(0.9, 1e-12, found, t));
    ASSERT_GE(fn.points.size(), 2u);
    // The full step of 0.6 is too long for this interval and is divided by 1.98765432 to about
    // 0.3019, giving 0.5981. Plain halving would give 0.6. The step of 0.2 in the previous test
    // was taken whole.
    EXPECT_NEAR(0.9 - 0.6 / 1.98765432, fn.points[1], 1e-15);
    EXPECT_NEAR(0.5981, fn.points[1], 1e-4);
    EXPECT_EQ(1, found);
    EXPECT_NEAR(0.3, t, 1e-12);
}

TEST(GkLocalSolve1d, StartOnTheEndsIsAcceptedOutsideIsRefused)
{
    Fn fn([](double t) { return t - 0.3; }, [](double) { return 1.0; });
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 1.0), 0);
    int found = 0;
    double t = 0.0;
    EXPECT_EQ(1000, solver.SolveIt(0.0, 1e-12, found, t));
    EXPECT_EQ(1000, solver.SolveIt(1.0, 1e-12, found, t));
    ReportCapture capture;
    // The range check has no tolerance: 1e-9 past the end is refused and reported, and the found
    // flag left at 1 by the previous solve is cleared.
    EXPECT_EQ(1007, solver.SolveIt(1.0 + 1e-9, 1e-12, found, t));
    EXPECT_EQ(0, found);
    EXPECT_EQ(1, capture.Count(1007));
    EXPECT_NE(std::string::npos, capture.Text().find("GkLocalSolve1d("));
}

TEST(GkLocalSolve1d, NoRootUnderEachAlgorithm)
{
    struct Case {
        GkLocalSolverAlgorithmType algorithm;
        int found;
        long status;
    };
    // Expected outcomes for a function that stays above zero. The always-found variant claims
    // success but marks it with status 1, while the minimum variant counts the extremum as a full
    // success with status 0.
    const Case cases[] = {
        {GK_LOCAL_SOLVE_ROOT, 0, 4},
        {GK_LOCAL_SOLVE_ROOT_ALWAYS_FOUND, 1, 1},
        {GK_LOCAL_SOLVE_ROOT_OR_MAXIMUM, 0, 4},
        {GK_LOCAL_SOLVE_ROOT_OR_MINIMUM, 1, 0},
    };
    for (const Case& c : cases) {
        Fn fn([](double t) { return t * t + 1.0; }, [](double t) { return 2.0 * t; });
        GkLocalSolve1d solver(fn, GkExtent1d(-1.0, 1.0), 0);
        solver.SetSolverAlgorithm(c.algorithm);
        int found = -1;
        double t = 99.0;
        EXPECT_EQ(1000, solver.SolveIt(0.7, 1e-12, found, t)) << c.algorithm;
        EXPECT_EQ(c.found, found) << c.algorithm;
        EXPECT_EQ(c.status, solver.m_lStatus) << c.algorithm;
        EXPECT_GE(t, -1.0);
        EXPECT_LE(t, 1.0);
        // The minimum variant is left out because its answer comes from the extremum search and
        // need not be the last point evaluated.
        if (c.algorithm != GK_LOCAL_SOLVE_ROOT_OR_MINIMUM) {
            // The answer is the last evaluated point.
            EXPECT_EQ(fn.points.back(), t) << c.algorithm;
            EXPECT_EQ(t * t + 1.0, solver.m_dFunctionValue) << c.algorithm;
        }
    }
}

TEST(GkLocalSolve1d, MinimumSearchReportsThePointItFound)
{
    // The Newton iterates bracket the minimum at 0; the extremum search takes
    // over and its own point and value are reported, not the last Newton point.
    Fn fn([](double t) { return t * t + 1.0; }, [](double t) { return 2.0 * t; });
    GkLocalSolve1d solver(fn, GkExtent1d(-1.0, 1.0), 0);
    solver.SetSolverAlgorithm(GK_LOCAL_SOLVE_ROOT_OR_MINIMUM);
    int found = 0;
    double t = 99.0;
    EXPECT_EQ(1000, solver.SolveIt(0.7, 1e-12, found, t));
    EXPECT_EQ(1, found);
    EXPECT_NEAR(0.0, t, 1e-8);
    // m_dCurrT still holds the last Newton point, so the answer has to be taken from the output
    // argument.
    EXPECT_NE(solver.m_dCurrT, t);
    EXPECT_DOUBLE_EQ(t * t + 1.0, solver.m_dFunctionValue);
    EXPECT_EQ(0, solver.m_lStatus);
}

TEST(GkLocalSolve1d, MaximumSearchReportsTheTrueValue)
{
    // f = -(t - 0.2)^2 - 1 has no root and a maximum of -1 at 0.2.
    Fn fn([](double t) { return -(t - 0.2) * (t - 0.2) - 1.0; }, [](double t) { return -2.0 * (t - 0.2); });
    GkLocalSolve1d solver(fn, GkExtent1d(-1.0, 1.0), 0);
    solver.SetSolverAlgorithm(GK_LOCAL_SOLVE_ROOT_OR_MAXIMUM);
    int found = 0;
    double t = 99.0;
    EXPECT_EQ(1000, solver.SolveIt(0.9, 1e-12, found, t));
    EXPECT_EQ(1, found);
    EXPECT_NEAR(0.2, t, 1e-6);
    // The value keeps the sign of the function itself, unlike a maximum obtained directly from
    // SolveByBrent, which comes back negated.
    EXPECT_NEAR(-1.0, solver.m_dFunctionValue, 1e-12);
    EXPECT_EQ(0, solver.m_lStatus);
}

TEST(GkLocalSolve1d, BrentDirectly)
{
    // Minimum of (t - 0.4)^2 + 3 bracketed by 0 and 1, and the maximum of its
    // negation, whose value comes back negated.
    Fn fn([](double t) { return (t - 0.4) * (t - 0.4) + 3.0; }, [](double t) { return 2.0 * (t - 0.4); });
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 1.0), 0);
    double x = 0.0, fx = 0.0;
    // The middle point must lie below both ends to bracket a minimum: 3.09 at 0.7 against 3.16 and
    // 3.36. The position is checked only to 1e-8, because a shift of that size changes the value
    // by 1e-16, which is lost beside 3.
    EXPECT_EQ(1000, solver.SolveByBrent(0.0, 0.7, 1.0, 1e-12, 0, x, fx));
    EXPECT_NEAR(0.4, x, 1e-8);
    EXPECT_NEAR(3.0, fx, 1e-14);

    Fn neg([](double t) { return -(t - 0.4) * (t - 0.4) - 3.0; }, [](double t) { return -2.0 * (t - 0.4); });
    GkLocalSolve1d solver2(neg, GkExtent1d(0.0, 1.0), 0);
    // The ends may be given in descending order. The flag 1 asks for a maximum.
    EXPECT_EQ(1000, solver2.SolveByBrent(1.0, 0.7, 0.0, 1e-12, 1, x, fx));
    EXPECT_NEAR(0.4, x, 1e-8);
    EXPECT_NEAR(3.0, fx, 1e-14);
}

TEST(GkLocalSolve1d, ExtremumSearchThatDoesNotConvergeIsAFailure)
{
    // Brent's search gets as many iterations as the Newton loop. With three,
    // the minimum of t^2 + 1 is bracketed at the third Newton point (near
    // -0.066, between the first two near 0.165 and -0.62) but not pinned down
    // to 1e-12: the search reports 1001, and the solve reports it again and
    // returns it.
    Fn fn([](double t) { return t * t + 1.0; }, [](double t) { return 2.0 * t; });
    GkLocalSolve1d solver(fn, GkExtent1d(-1.0, 1.0), 0);
    solver.SetSolverAlgorithm(GK_LOCAL_SOLVE_ROOT_OR_MINIMUM);
    solver.m_ulMaxIterations = 3;
    int found = -1;
    double t = 99.0;
    ReportCapture capture;
    EXPECT_EQ(1001, solver.SolveIt(0.7, 1e-12, found, t));
    EXPECT_EQ(0, found);
    // On this failure the output parameter keeps the caller's value, so it must not be read as an
    // answer.
    EXPECT_EQ(99.0, t);
    EXPECT_EQ(2, capture.Count(1001));
    EXPECT_NE(std::string::npos, capture.Text().find("GkLocalSolve1d("));
    ASSERT_GE(fn.points.size(), 4u);
    // From 0.7 the full step is 1.49 / 1.4 = 1.064, divided once to 0.535, which gives 0.165.
    // There the full step is 3.12, divided twice to 0.79, which gives -0.625.
    EXPECT_GT(fn.points[1], 0.1);
    EXPECT_LT(fn.points[2], -0.5);
    EXPECT_GT(fn.points[3], fn.points[2]);
    EXPECT_LT(fn.points[3], 0.0);

    // Called directly, the search alone reports once.
    capture.Clear();
    double x = 0.0, fx = 0.0;
    EXPECT_EQ(1001, solver.SolveByBrent(-0.623, -0.0625, 0.165, 1e-12, 0, x, fx));
    EXPECT_EQ(1, capture.Count(1001));
    // With the default limit it converges on the minimum.
    solver.m_ulMaxIterations = 100;
    EXPECT_EQ(1000, solver.SolveByBrent(-0.623, -0.0625, 0.165, 1e-12, 0, x, fx));
    EXPECT_NEAR(0.0, x, 1e-8);
    EXPECT_NEAR(1.0, fx, 1e-15);
}

TEST(GkLocalSolve1d, ThirdClampAtOneEndStops)
{
    Fn fn([](double t) { return t - 2.0; }, [](double) { return 1.0; });
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 1.0), 0);
    int found = -1;
    double t = 0.0;
    // The root at 2 lies outside the interval, so the steps keep being held at the upper end. The
    // third time ends the solve with status 2 and the value there, 1 - 2 = -1; the call itself
    // still returns 1000.
    EXPECT_EQ(1000, solver.SolveIt(0.5, 1e-12, found, t));
    EXPECT_EQ(0, found);
    EXPECT_EQ(2, solver.m_lStatus);
    EXPECT_EQ(1.0, t);
    EXPECT_EQ(-1.0, solver.m_dFunctionValue);
    EXPECT_EQ(3u, solver.m_ulUpperClamps);
}

TEST(GkLocalSolve1d, PeriodicStepIsWrapped)
{
    Fn fn([](double t) { return t + 0.1; }, [](double) { return 1.0; });
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 2.0 * kPi), 1);
    int found = 0;
    double t = 0.0;
    // Newton's step from 0 leads to -0.1, which the periodic flag wraps to 2 pi - 0.1 instead of
    // clamping to 0. The return code is not checked, because t + 0.1 is not itself periodic and
    // has no root in the interval.
    solver.SolveIt(0.0, 1e-12, found, t);
    ASSERT_GE(fn.points.size(), 2u);
    EXPECT_NEAR(2.0 * kPi - 0.1, fn.points[1], 1e-12);
}

TEST(GkLocalSolve1d, ZeroDerivativeStepsByMinusF)
{
    Fn fn([](double t) { return t * t * t - 0.001; }, [](double t) { return 3.0 * t * t; });
    GkLocalSolve1d solver(fn, GkExtent1d(-1.0, 1.0), 0);
    int found = 0;
    double t = 0.0;
    EXPECT_EQ(1000, solver.SolveIt(0.0, 1e-12, found, t));
    ASSERT_GE(fn.points.size(), 2u);
    // At 0 the derivative is 0 and f is -0.001. Dividing would be impossible, so the step is -f,
    // as if the slope were 1.
    EXPECT_NEAR(0.001, fn.points[1], 1e-18);
    EXPECT_EQ(1, found);
    EXPECT_NEAR(0.1, t, 1e-9);
}

TEST(GkLocalSolve1d, EvaluationFailures)
{
    // A failing start is retried a thousandth of the interval away.
    Fn fn([](double t) { return t - 0.3; }, [](double) { return 1.0; });
    fn.failAt = [](double t) { return t == 1.0; };
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 1.0), 0);
    int found = 0;
    double t = 0.0;
    // The retry has to move into the interval: from the upper end 1.0 it goes down to 0.999.
    EXPECT_EQ(1000, solver.SolveIt(1.0, 1e-12, found, t));
    ASSERT_GE(fn.points.size(), 2u);
    EXPECT_NEAR(0.999, fn.points[1], 1e-15);
    EXPECT_EQ(1, found);

    Fn bad([](double t) { return t; }, [](double) { return 1.0; });
    bad.failAt = [](double) { return true; };
    GkLocalSolve1d solver2(bad, GkExtent1d(0.0, 1.0), 0);
    ReportCapture capture;
    // One retry is made, and then the solve gives up after two evaluations. Nothing is reported,
    // in contrast to a failed extremum search.
    EXPECT_EQ(1001, solver2.SolveIt(0.5, 1e-12, found, t));
    EXPECT_EQ(0, found);
    EXPECT_EQ(4, solver2.m_lStatus);
    EXPECT_EQ(2u, bad.points.size());
    EXPECT_TRUE(capture.codes.empty());

    // Failure after the first step.
    Fn later([](double t) { return t - 0.3; }, [](double) { return 1.0; });
    later.failAt = [](double t) { return t < 0.45; };
    GkLocalSolve1d solver3(later, GkExtent1d(0.0, 1.0), 0);
    // The start at 0.5 evaluates normally, but the first step goes to 0.3, where the function
    // fails.
    EXPECT_EQ(1001, solver3.SolveIt(0.5, 1e-12, found, t));
    EXPECT_EQ(0, found);
}

TEST(GkLocalSolve1d, StopFlagEndsTheSolve)
{
    Fn fn([](double t) { return t - 0.3; }, [](double) { return 1.0; });
    fn.stopAt = [](double) { return true; };
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 1.0), 0);
    int found = 0;
    double t = 0.0;
    // A stop request counts as found even though f is 0.5 at this point, so found does not by
    // itself mean that f is near zero.
    EXPECT_EQ(1000, solver.SolveIt(0.8, 1e-12, found, t));
    EXPECT_EQ(1, found);
    EXPECT_EQ(0.8, t);
    EXPECT_EQ(0, solver.m_lStatus);
    EXPECT_EQ(1u, fn.points.size());
}

TEST(GkLocalSolve1d, OscillationEndsInBisectionPolish)
{
    // A derivative that is too small makes Newton overshoot back and forth
    // across the root; with a generous acceptable error the loop gives up
    // and the sign change is bisected.
    Fn fn([](double t) { return t - 0.3; }, [](double) { return 0.4; });
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 1.0), 0);
    int found = 0;
    double t = 0.0;
    // With slope 0.4 in place of 1, a full step is 2.5 times too long and turns an error e into
    // -1.5e, so the iterates move away from the root while changing sides. Bisecting the sign
    // change gives a usable root, marked by status 1.
    EXPECT_EQ(1000, solver.SolveIt(0.5, 1.0, found, t));
    EXPECT_EQ(1, found);
    EXPECT_EQ(1, solver.m_lStatus);
    EXPECT_NEAR(0.3, t, 1e-6);
    EXPECT_NEAR(t - 0.3, solver.m_dFunctionValue, 1e-15);
}

TEST(GkLocalSolve1d, BisectionDirectly)
{
    Fn fn([](double t) { return t - 0.3; }, [](double) { return 1.0; });
    GkLocalSolve1d solver(fn, GkExtent1d(0.0, 1.0), 0);
    double t = 0.0, f = 0.0;
    // The function values at both ends are passed in, so each level costs one evaluation. Twenty
    // halvings of a unit interval leave 2^-20, just under 1e-6, and the answer is the end where f
    // is not positive.
    EXPECT_EQ(1000, solver.SolveByBisection(20, 0.0, 1.0, -0.3, 0.7, t, f));
    EXPECT_NEAR(0.3, t, 1e-6);
    EXPECT_LE(f, 0.0);
    EXPECT_EQ(20u, fn.points.size());
    // Depth 0 answers the negative end without evaluating.
    EXPECT_EQ(1000, solver.SolveByBisection(0, 0.1, 0.9, -0.2, 0.6, t, f));
    // With no halving left, the end with the negative value is returned together with the value
    // the caller supplied for it.
    EXPECT_EQ(0.1, t);
    EXPECT_EQ(-0.2, f);
    EXPECT_EQ(20u, fn.points.size());
}

TEST(GkLocalSolve1d, BaseFunctionObjectFails)
{
    GkEvalFunctionObject base;
    ReportCapture capture;
    double f = 0.0, df = 0.0;
    int stop = 0;
    // The base class is not abstract: an object without an override fails at run time with a
    // report.
    EXPECT_EQ(1001, base.Evaluate(0.5, f, df, stop));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_NE(std::string::npos, capture.Text().find("GkLocalSolve1d("));
}
