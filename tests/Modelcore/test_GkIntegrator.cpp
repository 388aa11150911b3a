/*
 * Checks one-dimensional quadrature and ordinary differential equation steppers against problems
 * with known answers. G and Ode turn lambdas into the evaluator interfaces and count their calls,
 * so tests can verify where a refinement stops as well as what it returns. Setting their fail flag
 * makes evaluation return 1007, and ReportCapture then shows how often a code was reported on the
 * way out. The step-level methods use vectors indexed from 1 with slot 0 as padding, while the
 * driver RungeKuttaODEIntegrate takes and returns the caller's vector from index 0. The
 * integrators keep tables between calls, so some methods must be called in ascending order.
 */
#include "GkIntegrator.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// g(x) given by a lambda; counts evaluations and can fail.
class G : public GkIntegFuncEvalObj {
public:
    // A plain function pointer is stored, so only lambdas without captures can be passed.
    explicit G(double (*g)(double)) : m_g(g) {}
    long Evaluate(double x, double& g) const override
    {
        // Counted before the failure check, so failed evaluations are included. On failure the
        // output is left unassigned.
        ++count;
        if (fail)
            return 1007;
        g = m_g(x);
        return 1000;
    }
    // Mutable because the interface declares Evaluate as const.
    mutable int count = 0;
    bool fail = false;

private:
    double (*m_g)(double);
};

// y' = f(x, y) for a system, state indexed from 1.
class Ode : public GkODEIntegFuncEvalObj {
public:
    typedef void (*Body)(double, const double*, double*);
    explicit Ode(Body body) : m_body(body) {}
    long Evaluate(double x, GkTA<double>& y, GkTA<double>& dydx) const override
    {
        ++count;
        if (fail)
            return 1007;
        // The body gets raw arrays without a length: it must write the components from index 1 and
        // know for itself how many there are.
        m_body(x, y.GetDataArray(), dydx.GetDataArray());
        return 1000;
    }
    mutable int count = 0;
    bool fail = false;

private:
    Body m_body;
};

// Values are stored from index 0. For the step-level methods the first value is therefore padding,
// and Vec({0.0, 1.0}) is a one-equation state of 1.
GkTA<double> Vec(std::initializer_list<double> values)
{
    GkTA<double> v(0, nullptr, 0);
    for (double d : values)
        v.Add(d);
    return v;
}

} // namespace

TEST(GkIntegrator, IntegralOfXSquared)
{
    G g([](double x) { return x * x; });
    GkIntegrator integrator(g);
    double result = 0.0;
    EXPECT_EQ(1000, integrator.IntegrateIt(0.0, 1.0, GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA, 1e-8, result));
    EXPECT_NEAR(1.0 / 3.0, result, 1e-8);
    // Swapping the limits must negate the integral, not fail or return its magnitude.
    EXPECT_EQ(1000, integrator.IntegrateIt(1.0, 0.0, GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA, 1e-8, result));
    EXPECT_NEAR(-1.0 / 3.0, result, 1e-8);
}

TEST(GkIntegrator, EmptyIntervalIsZeroWithoutEvaluating)
{
    G g([](double x) { return x; });
    GkIntegrator integrator(g);
    // A non-zero start shows that the zero was really written and not just left over.
    double result = 5.0;
    EXPECT_EQ(1000, integrator.IntegrateIt(0.5, 0.5, GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA, 1e-8, result));
    EXPECT_EQ(0.0, result);
    EXPECT_EQ(0, g.count);
}

TEST(GkIntegrator, FailingIntegrandIsAFailure)
{
    // A failed integral must not be mistaken for an integral of zero.
    G g([](double x) { return x; });
    g.fail = true;
    GkIntegrator integrator(g);
    double result = 5.0;
    ReportCapture capture;
    long const status = integrator.IntegrateIt(0.0, 1.0, GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA, 1e-8, result);
    EXPECT_NE(1000, status);
    EXPECT_EQ(1007, status);
    // The result is zero on failure as well, so callers have to test the status to tell the two
    // apart.
    EXPECT_EQ(0.0, result);
    EXPECT_GE(capture.Count(1007), 2);
    EXPECT_NE(std::string::npos, capture.Text().find("GkIntegrator("));
}

TEST(GkIntegrator, TrapezoidOfALineIsExactAtEveryLevel)
{
    G g([](double x) { return x; });
    GkIntegrator integrator(g);
    // Levels must be visited in ascending order: each one evaluates only the new midpoints and
    // combines them with the previous sum. As result is a new variable on each pass, that sum has
    // to live in the integrator. Starting afresh at each level would cost 2 + 3 + 5 + 9 + 17 + 33
    // = 69 evaluations.
    for (unsigned long n = 1; n <= 6; ++n) {
        double result = 0.0;
        EXPECT_EQ(1000, integrator.Trapazoid(0.0, 1.0, n, result));
        EXPECT_EQ(0.5, result) << n;
    }
    // 2 + 1 + 2 + 4 + 8 + 16 evaluations.
    EXPECT_EQ(33, g.count);
}

TEST(GkIntegrator, SimpsonEndsAtTheThirdRefinementForACubic)
{
    G g([](double x) { return x * x * x + x * x; });
    GkIntegrator integrator(g);
    integrator.SetLimits(0.0, 1.0, 1e-10);
    double result = 0.0;
    // The trapezoid sums are 1, 0.6875 and 0.609375. Simpson's combination (4 * new - old) / 3
    // gives 7/12 from the first pair and 7/12 again from the second, so two estimates agree after
    // five evaluations.
    EXPECT_EQ(1000, integrator.QSimpsons(result));
    EXPECT_NEAR(7.0 / 12.0, result, 1e-15);
    EXPECT_EQ(2 + 1 + 2, g.count);
}

TEST(GkIntegrator, SimpsonOfAnOddFunctionEndsAtTheSeventh)
{
    G g([](double x) { return x; });
    GkIntegrator integrator(g);
    integrator.SetLimits(-1.0, 1.0, 1e-10);
    double result = 5.0;
    // By symmetry the estimates are zero from the start, yet equal zeros do not end the search
    // early: it runs to the seventh refinement and 63 evaluations, against 5 for the cubic above.
    EXPECT_EQ(1000, integrator.QSimpsons(result));
    EXPECT_EQ(0.0, result);
    EXPECT_EQ(2 + 1 + 2 + 4 + 8 + 16 + 32, g.count);
}

TEST(GkIntegrator, RombergOfAPolynomialEndsAtTheFourth)
{
    G g([](double x) { return x * x; });
    GkIntegrator integrator(g);
    integrator.SetLimits(0.0, 1.0, 1e-10);
    double result = 0.0;
    EXPECT_EQ(1000, integrator.QRomberg(result));
    EXPECT_NEAR(1.0 / 3.0, result, 1e-14);
    EXPECT_EQ(2 + 1 + 2 + 4, g.count);
}

TEST(GkIntegrator, RombergSplitsADifficultIntegrand)
{
    // sqrt has an unbounded derivative at 0: the whole interval does not
    // converge in six refinements and is integrated in halves.
    G g([](double x) { return std::sqrt(x); });
    GkIntegrator integrator(g);
    integrator.SetLimits(0.0, 1.0, 1e-8);
    double result = 0.0;
    EXPECT_EQ(1000, integrator.QRomberg(result));
    EXPECT_NEAR(2.0 / 3.0, result, 1e-7);
    EXPECT_GT(g.count, 2 + 1 + 2 + 4 + 8 + 16);
    // The limits, tolerance and depth are restored: a second run agrees.
    double again = 0.0;
    EXPECT_EQ(1000, integrator.QRomberg(again));
    // Exact equality is intended: with the same settings the second run repeats the same
    // arithmetic. A limit, tolerance or depth left over from the halving would change it.
    EXPECT_EQ(result, again);
}

TEST(GkIntegrator, QuadratureReportsAFailingIntegrand)
{
    G g([](double x) { return x; });
    g.fail = true;
    GkIntegrator integrator(g);
    integrator.SetLimits(0.0, 1.0, 1e-8);
    double result = 0.0;
    ReportCapture capture;
    EXPECT_EQ(1007, integrator.Trapazoid(0.0, 1.0, 1, result));
    EXPECT_EQ(1007, integrator.QRomberg(result));
    EXPECT_EQ(1007, integrator.QSimpsons(result));
    // Trapazoid reports the failure once. The two methods built on it each add a report of their
    // own to that one, giving 1 + 2 + 2.
    EXPECT_EQ(1 + 2 + 2, capture.Count(1007));
}

TEST(GkIntegrator, NevilleInterpolation)
{
    G g([](double x) { return x; });
    GkIntegrator integrator(g);
    // Slot 0 of both tables is padding. The points (0,1), (1,3), (2,7), (3,13) lie on x^2 + x + 1,
    // which is 2.25 + 1.5 + 1 = 4.75 at 1.5. Three points already fix a quadratic, so the last
    // correction, returned in dy, is exactly zero.
    const double xa[] = {0.0, 0.0, 1.0, 2.0, 3.0};
    const double ya[] = {0.0, 1.0, 3.0, 7.0, 13.0};
    double y = 0.0, dy = 1.0;
    EXPECT_EQ(1000, integrator.PolynomialInterpolation(xa, ya, 4, 1.5, y, dy));
    EXPECT_EQ(4.75, y);
    EXPECT_EQ(0.0, dy);

    // The second and third points share the abscissa 1, which would make a divisor of the
    // interpolation zero.
    const double same[] = {0.0, 0.0, 1.0, 1.0};
    ReportCapture capture;
    EXPECT_EQ(1001, integrator.PolynomialInterpolation(same, ya, 3, 0.5, y, dy));
    EXPECT_EQ(1, capture.Count(1001));
    // Here 1001 is the number of points, not a status. It must be refused before any point is
    // read, since the tables hold five entries. The reported code, 1005, differs from the returned
    // one, 1007.
    EXPECT_EQ(1007, integrator.PolynomialInterpolation(xa, ya, 1001, 0.5, y, dy));
    EXPECT_EQ(1, capture.Count(1005));
}

TEST(GkODEIntegrator, ExponentialFromZeroToOne)
{
    // The driver starts from the zero state, so y' = y, y(0) = 1 is solved as
    // z = y - 1: z' = z + 1, z(0) = 0, and y(1) = 1 + z(1) = e.
    Ode ode([](double, const double* y, double* dydx) { dydx[1] = y[1] + 1.0; });
    GkODEIntegrator integrator(ode, 10000, 1e-24);
    // The 123 is ignored on entry and overwritten with the result, which the caller finds at index
    // 0.
    GkTA<double> y = Vec({123.0});
    unsigned long good = 0, bad = 0;
    // After the limits come the accuracy, the first step to try and the smallest step allowed,
    // then the counters of accepted and rejected steps.
    EXPECT_EQ(1000, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-10, 0.1, 1e-8, good, bad, nullptr));
    EXPECT_NEAR(std::exp(1.0), 1.0 + y[0], 1e-9);
    EXPECT_GE(good, 1u);
}

TEST(GkODEIntegrator, ConstantDerivativeWhateverYHeld)
{
    Ode ode([](double, const double*, double* dydx) {
        dydx[1] = 1.0;
        dydx[2] = -2.0;
    });
    GkODEIntegrator integrator(ode, 10000, 1e-24);
    GkTA<double> y = Vec({7.0, 8.0});
    unsigned long good = 0, bad = 0;
    EXPECT_EQ(1000, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-8, 0.1, 0.0, good, bad, nullptr));
    EXPECT_NEAR(1.0, y[0], 1e-14);
    EXPECT_NEAR(-2.0, y[1], 1e-14);
    EXPECT_GE(good, 1u);
    // Backwards: negative steps and the negated integral.
    EXPECT_EQ(1000, integrator.RungeKuttaODEIntegrate(y, 1.0, 0.0, 1e-8, 0.1, 0.0, good, bad, nullptr));
    // The vector still held 1 from the forward run. The answer is -1 and not 0, so a run does not
    // continue from the values passed in.
    EXPECT_NEAR(-1.0, y[0], 1e-14);
}

TEST(GkODEIntegrator, NothingToDo)
{
    Ode ode([](double, const double*, double* dydx) { dydx[1] = 1.0; });
    GkODEIntegrator integrator(ode, 10000, 1e-24);
    GkTA<double> y = Vec({7.0});
    unsigned long good = 99, bad = 99;
    EXPECT_EQ(1000, integrator.RungeKuttaODEIntegrate(y, 1.0, 1.0 + 1e-13, 1e-8, 0.1, 0.0, good, bad, nullptr));
    // A first step of 1e-12 also returns success at once, with y and the counters untouched. A
    // first step of exactly 0 behaves differently: it ends in 1001 in the next test.
    EXPECT_EQ(1000, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-8, 1e-12, 0.0, good, bad, nullptr));
    EXPECT_EQ(7.0, y[0]);
    EXPECT_EQ(99u, good);
    EXPECT_EQ(0, ode.count);
}

TEST(GkODEIntegrator, StepFailures)
{
    Ode ode([](double x, const double*, double* dydx) { dydx[1] = std::cos(10.0 * x); });
    // One capture serves all the blocks, so the expected counts of 1001 accumulate as 1, 2 and 4
    // until Clear is called.
    ReportCapture capture;
    {
        // A zero first step is accepted, proposes zero and is too small.
        GkODEIntegrator integrator(ode, 10000, 1e-24);
        GkTA<double> y = Vec({0.0});
        unsigned long good = 0, bad = 0;
        EXPECT_EQ(1001, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-8, 0.0, 0.0, good, bad, nullptr));
        EXPECT_EQ(1, capture.Count(1001));
    }
    {
        // A minimum step above the proposals.
        GkODEIntegrator integrator(ode, 10000, 1e-24);
        GkTA<double> y = Vec({0.0});
        unsigned long good = 0, bad = 0;
        EXPECT_EQ(1001, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-10, 0.1, 0.5, good, bad, nullptr));
        EXPECT_EQ(2, capture.Count(1001));
    }
    {
        // Too many steps: reported twice.
        GkODEIntegrator integrator(ode, 3, 1e-24);
        GkTA<double> y = Vec({0.0});
        unsigned long good = 0, bad = 0;
        // An accepted step may propose at most five times its own length. From 0.01, three steps
        // cover at most 0.01 + 0.05 + 0.25 = 0.31, so the limit of three is reached long before 1.
        EXPECT_EQ(1001, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-10, 0.01, 0.0, good, bad, nullptr));
        EXPECT_EQ(4, capture.Count(1001));
    }
    {
        // An accuracy no step can meet ends in an unreported underflow.
        Ode rough([](double x, const double*, double* dydx) { dydx[1] = std::fmod(x * 1e9, 1.0) * 1e6; });
        GkODEIntegrator integrator(rough, 10000, 1e-24);
        GkTA<double> y = Vec({0.0});
        unsigned long good = 0, bad = 0;
        capture.Clear();
        EXPECT_EQ(1001, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-300, 0.1, 0.0, good, bad, nullptr));
        EXPECT_EQ(0, capture.Count(1001));
    }
    {
        Ode failing([](double, const double*, double* dydx) { dydx[1] = 1.0; });
        failing.fail = true;
        GkODEIntegrator integrator(failing, 10000, 1e-24);
        GkTA<double> y = Vec({0.0});
        unsigned long good = 0, bad = 0;
        capture.Clear();
        // The evaluator's own code comes back through the driver unchanged, not turned into the
        // 1001 used for step failures.
        EXPECT_EQ(1007, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-8, 0.1, 0.0, good, bad, nullptr));
        EXPECT_EQ(1, capture.Count(1007));
    }
}

TEST(GkODEIntegrator, TinyScalesAreRaisedBeforeDividing)
{
    // y1' = 1, y2' = 0. The second component has a zero scale: it is raised
    // to 1e-12 in the caller's vector, and as its error estimate is exactly 0
    // it passes the test. The step is exact for the first component, so it is
    // accepted at once and proposes five times itself.
    Ode ode([](double, const double*, double* dydx) {
        dydx[1] = 1.0;
        dydx[2] = 0.0;
    });
    GkODEIntegrator integrator(ode, 10000, 1e-24);
    GkTA<double> y = Vec({0.0, 0.0, 0.0});
    GkTA<double> dydx = Vec({0.0, 1.0, 0.0});
    GkTA<double> scales = Vec({1.0, 1.0, 0.0});
    double x = 0.5, done = 0.0, next = 0.0;
    // The step works in place: x moves from 0.5 to 0.75, and y and scales are updated. The length
    // used (0.25) and the proposal (5 * 0.25 = 1.25) are returned separately.
    EXPECT_EQ(1000, integrator.RungeKutta5thOrderStep(y, dydx, x, 0.25, 1e-8, scales, done, next));
    EXPECT_EQ(1.0, scales[1]);
    EXPECT_EQ(1e-12, scales[2]);
    EXPECT_EQ(0.25, done);
    EXPECT_EQ(1.25, next);
    EXPECT_EQ(0.75, x);
    EXPECT_NEAR(0.25, y[1], 1e-16);
    EXPECT_EQ(0.0, y[2]);
    // The five stages of one Cash-Karp step after the given derivative.
    EXPECT_EQ(5, ode.count);

    // A tiny but non-zero scale is raised too: 1e-13 becomes 1e-12.
    scales[2] = -1e-13;
    EXPECT_EQ(1000, integrator.RungeKutta5thOrderStep(y, dydx, x, 0.25, 1e-8, scales, done, next));
    // The scale was negative, so the minimum is applied to its magnitude and the stored result is
    // positive.
    EXPECT_EQ(1e-12, scales[2]);
}

TEST(GkODEIntegrator, BulirschStoerFollowsAChangeOfSystemSize)
{
    // One integrator steps a system of one equation, then one of three, then
    // one again; the tableau follows the number of equations. y' = y from 1
    // over [0, 0.5] gives e^0.5 in every component.
    class Growth : public GkODEIntegFuncEvalObj {
    public:
        // Ode's body cannot learn the number of equations, so this test needs an evaluator that
        // reads it from the vectors.
        long Evaluate(double, GkTA<double>& y, GkTA<double>& dydx) const override
        {
            // Takes the shorter length, so neither vector is indexed past its end if the
            // integrator passes work arrays of different sizes.
            unsigned long const n = y.GetSize() < dydx.GetSize() ? y.GetSize() : dydx.GetSize();
            for (unsigned long i = 1; i < n; ++i)
                dydx[i] = y[i];
            return 1000;
        }
    } growth;
    GkODEIntegrator integrator(growth, 10000, 1e-24);
    for (unsigned long n : {1UL, 3UL, 1UL}) {
        GkTA<double> y(0, nullptr, 0);
        GkTA<double> dydx(0, nullptr, 0);
        GkTA<double> scales(0, nullptr, 0);
        y.SetSize(n + 1);
        dydx.SetSize(n + 1);
        scales.SetSize(n + 1);
        for (unsigned long i = 1; i <= n; ++i)
            y[i] = 1.0;
        double x = 0.0, h = 0.5, done = 0.0, next = 0.0;
        int steps = 0;
        // The limit of 50 keeps a stepper that stalls from looping for ever; the check on x after
        // the loop then fails.
        while (x < 0.5 && steps < 50) {
            if (x + h > 0.5)
                h = 0.5 - x;
            for (unsigned long i = 1; i <= n; ++i) {
                dydx[i] = y[i];
                // The scale is the size of the value plus its expected change, 1 + 0.5 = 1.5 on
                // the first pass. The tiny addend keeps it above zero.
                scales[i] = std::fabs(y[i]) + std::fabs(h * dydx[i]) + 1e-30;
            }
            // Advances x and y in place and proposes the next length. A fatal assertion is used
            // because the loop cannot go on sensibly from a failed step.
            ASSERT_EQ(1000, integrator.BulirschStoerStep(y, dydx, x, h, 1e-12, scales, done, next)) << n;
            h = next;
            ++steps;
        }
        EXPECT_NEAR(0.5, x, 1e-15) << n;
        for (unsigned long i = 1; i <= n; ++i)
            EXPECT_NEAR(std::exp(0.5), y[i], 1e-11) << n << " " << i;
    }
}

TEST(GkODEIntegrator, ScaleMinimumAllowsLargerSteps)
{
    Ode ode([](double x, const double*, double* dydx) { dydx[1] = std::cos(10.0 * x); });
    GkODEIntegrator integrator(ode, 10000, 1e-24);
    GkTA<double> y = Vec({0.0});
    unsigned long good = 0, bad = 0;
    EXPECT_EQ(1000, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-10, 0.1, 0.0, good, bad, nullptr));
    EXPECT_NEAR(std::sin(10.0) / 10.0, y[0], 1e-9);
    unsigned long const fine = good + bad;
    // The floor is indexed from 0, like the driver's y. With a scale of 1000, the accuracy of
    // 1e-10 allows an error of about 1e-7 per step, so fewer steps are needed.
    GkTA<double> floor = Vec({1e3});
    EXPECT_EQ(1000, integrator.RungeKuttaODEIntegrate(y, 0.0, 1.0, 1e-10, 0.1, 0.0, good, bad, &floor));
    // The counters were not reset by the test, so this also requires the driver to overwrite them
    // instead of adding to them.
    EXPECT_LT(good + bad, fine);
}

TEST(GkODEIntegrator, ClassicalAndMidpointSteps)
{
    Ode ode([](double, const double* y, double* dydx) { dydx[1] = y[1]; });
    GkODEIntegrator integrator(ode, 10000, 1e-24);
    GkTA<double> y = Vec({0.0, 1.0});
    GkTA<double> dydx = Vec({0.0, 0.0});
    GkTA<double> out(0, nullptr, 0);
    double x = 0.0;
    for (int i = 0; i < 100; ++i) {
        dydx[1] = y[1];
        // Unlike the adaptive steps, this one changes neither x nor y: the caller copies out into
        // y and advances x. For y' = y, a hundred steps of 0.01 leave an error near e * 0.01^4 /
        // 120, about 2e-10.
        EXPECT_EQ(1000, integrator.RungeKuttaAdvance(y, dydx, x, 0.01, out));
        y[1] = out[1];
        x += 0.01;
    }
    EXPECT_NEAR(std::exp(1.0), y[1], 1e-9);

    Ode line([](double, const double*, double* dydx) { dydx[1] = 3.0; });
    GkODEIntegrator midpoint(line, 10000, 1e-24);
    GkTA<double> y0 = Vec({0.0, 1.0});
    GkTA<double> d0 = Vec({0.0, 3.0});
    // The length 2.0 is the whole interval, divided into four substeps of 0.5. A constant slope of
    // 3 gives 1 + 3 * 2 = 7.
    EXPECT_EQ(1000, midpoint.ModifiedMidpointStep(y0, d0, 0.0, 2.0, 4, out));
    EXPECT_NEAR(7.0, out[1], 1e-14);
}

TEST(GkODEIntegrator, BulirschStoerSteps)
{
    Ode ode([](double, const double* y, double* dydx) { dydx[1] = y[1]; });
    GkODEIntegrator integrator(ode, 10000, 1e-24);
    GkTA<double> y = Vec({0.0, 1.0});
    GkTA<double> dydx = Vec({0.0, 1.0});
    GkTA<double> scales = Vec({1.0, 1.0});
    double x = 0.0;
    double h = 0.25;
    double done = 0.0, next = 0.0;
    int steps = 0;
    while (x < 1.0 && steps < 100) {
        if (x + h > 1.0)
            h = 1.0 - x;
        dydx[1] = y[1];
        scales[1] = std::fabs(y[1]) + std::fabs(h * dydx[1]) + 1e-30;
        // The stepper may use less than h, so progress is read from x, which it advances itself,
        // and not by adding h here.
        ASSERT_EQ(1000, integrator.BulirschStoerStep(y, dydx, x, h, 1e-12, scales, done, next));
        h = next;
        ++steps;
    }
    EXPECT_NEAR(1.0, x, 1e-15);
    EXPECT_NEAR(std::exp(1.0), y[1], 1e-10);
}

TEST(GkODEIntegrator, PolynomialExtrapolationToZero)
{
    Ode ode([](double, const double*, double* dydx) { dydx[1] = 0.0; });
    GkODEIntegrator integrator(ode, 10000, 1e-24);
    GkTA<double> estimate = Vec({0.0, 2.0});
    GkTA<double> extrapolated(0, nullptr, 0);
    GkTA<double> error(0, nullptr, 0);
    EXPECT_EQ(1000, integrator.PolynomialExtrapolation(1, 1.0, estimate, extrapolated, error));
    EXPECT_EQ(2.0, extrapolated[1]);
    estimate[1] = 1.25;
    // Extends the table begun by the call with index 1, so the calls must come in this order on
    // one integrator. The line through (1, 2) and (0.25, 1.25) meets zero at 1.0, and the error is
    // the last correction, 1.0 - 1.25 = -0.25.
    EXPECT_EQ(1000, integrator.PolynomialExtrapolation(2, 0.25, estimate, extrapolated, error));
    EXPECT_NEAR(1.0, extrapolated[1], 1e-15);
    EXPECT_NEAR(-0.25, error[1], 1e-15);
}

TEST(GkODEIntegrator, EmptyStateIsRefused)
{
    Ode ode([](double, const double*, double* dydx) { dydx[1] = 0.0; });
    GkODEIntegrator integrator(ode, 10000, 1e-24);
    GkTA<double> empty(0, nullptr, 0);
    GkTA<double> other(0, nullptr, 0);
    GkTA<double> scales(0, nullptr, 0);
    double x = 0.0, done = 0.0, next = 0.0;
    ReportCapture capture;
    // The same empty vector can stand for several arguments because the call is refused for its
    // empty state. Each of the three methods reports once.
    EXPECT_EQ(1001, integrator.RungeKuttaCashKarpAdvance(empty, other, 0.0, 0.1, other, other));
    EXPECT_EQ(1001, integrator.ModifiedMidpointStep(empty, other, 0.0, 0.1, 2, other));
    EXPECT_EQ(1001, integrator.BulirschStoerStep(empty, other, x, 0.1, 1e-8, scales, done, next));
    EXPECT_EQ(3, capture.Count(1001));
}

TEST(GkODEIntegrator, BaseObjectsAndWrapperReport)
{
    ReportCapture capture;
    GkIntegFuncEvalObj base;
    double g = 0.0;
    // The base evaluators can be instantiated; a class that forgets to override Evaluate gets a
    // reported 1001 at run time, not a compile error.
    EXPECT_EQ(1001, base.Evaluate(0.0, g));
    GkODEIntegFuncEvalObj odeBase;
    GkTA<double> y = Vec({0.0, 0.0});
    GkTA<double> dydx = Vec({0.0, 0.0});
    EXPECT_EQ(1001, odeBase.Evaluate(0.0, y, dydx));
    EXPECT_EQ(2, capture.Count(1001));

    G square([](double x) { return x * x; });
    GkODEEval wrapper(square);
    // The wrapper presents an integrand as the one-equation system y' = g(x): it ignores y and
    // writes g(3) = 9 to index 1. A failing integrand is reported once more and its code returned.
    EXPECT_EQ(1000, wrapper.Evaluate(3.0, y, dydx));
    EXPECT_EQ(9.0, dydx[1]);
    square.fail = true;
    EXPECT_EQ(1007, wrapper.Evaluate(3.0, y, dydx));
    EXPECT_EQ(1, capture.Count(1007));
    EXPECT_NE(std::string::npos, capture.Text().find("GkIntegrator("));
}
