/*
 * Integrates functions over an interval and advances systems of ordinary differential equations
 * with error-controlled steps. A definite integral is recast as a one-equation system for the
 * adaptive Runge-Kutta driver, which sets error scales, takes a fifth-order step and feeds the
 * proposed step size into its next round. Trapezoid refinement with Romberg or Simpson
 * extrapolation, and a Bulirsch-Stoer step, stand beside that path. The step methods number
 * equations from slot 1, so n equations need n + 1 slots. Status 1000 means success; any other
 * value ends the work. Scratch vectors, tables and the running trapezoid sum persist between
 * calls, so calls on one object must not overlap.
 */
#include "GkIntegrator.h"

#include "gkos_math.h"

#include <cmath>

namespace {

// Scratch vectors only grow, so that thousands of steps reuse one buffer.
void my_grow(GkTA<double>& v, unsigned long n)
{
    // SetSize may move the storage, so callers grow a vector first and take its data pointer
    // afterwards.
    if (v.GetSize() < n)
        v.SetSize(n);
}

// The largest error of a step relative to its scale, over the variables 1 to
// nvar that have a scale (slot 0 holds x), and never below least; divided by
// the accuracy asked for, so that 1 or less means the step is good enough.
double my_scaled_error(double const* err, double const* sc, unsigned long nvar, unsigned long scaleCount,
                       double least, double accuracy)
{
    // BulirschStoerStep passes a tiny positive least because it later divides by a power of the
    // result; RungeKutta5thOrderStep passes 0 and handles a zero error itself. Errors of 2e-6 and
    // 5e-7 on scales of 1 with an accuracy of 1e-6 give 2, so that step has to be repeated.
    double errmax = least;
    for (unsigned long i = 1; i <= nvar && i < scaleCount; ++i) {
        double const e = gkos_Fabs(err[i] / sc[i]);
        if (e > errmax)
            errmax = e;
    }
    return errmax / accuracy;
}

} // namespace

// ---------------------------------------------------------------------------
// Integrands

GkIntegFuncEvalObj::~GkIntegFuncEvalObj() {}

// An integrand that does not override this fails at its first sample, and the output argument is
// left unset.
long GkIntegFuncEvalObj::Evaluate(double, double&) const
{
    GK_REPORT(1001);
    return 1001;
}

GkODEIntegFuncEvalObj::~GkODEIntegFuncEvalObj() {}

long GkODEIntegFuncEvalObj::Evaluate(double, GkTA<double>&, GkTA<double>&) const
{
    GK_REPORT(1001);
    return 1001;
}

GkODEEval::~GkODEEval() {}

// Presents g(x) as the right-hand side of a single equation. The state is ignored because g
// depends on x alone, and the value goes into slot 1, where the step methods expect the first
// equation.
long GkODEEval::Evaluate(double x, GkTA<double>&, GkTA<double>& dydx) const
{
    double g = 0.0;
    long const status = m_rIntegrand.Evaluate(x, g);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    my_grow(dydx, 2);
    dydx[1] = g;
    return 1000;
}

// ---------------------------------------------------------------------------
// Definite integrals

GkIntegrator::GkIntegrator(const GkIntegFuncEvalObj& integrand)
    : m_rIntegrand(integrand),
      m_dTrapezoidSum(0.0),
      m_dLowerLimit(0.0),
      m_dUpperLimit(0.0),
      m_dTolerance(0.0),
      m_ulSplitDepth(0)
{
}

// Whatever algorithm type is passed, the work is done by RungeKuttaODEIntegrate. Reversed limits
// give the integral with its sign changed, since the driver can step downwards.
long GkIntegrator::IntegrateIt(double a, double b, GkIntegratorAlgorithmType, double accuracy, double& result)
{
    // The test is absolute: limits closer than 1e-12 count as equal, and the integrand is not
    // sampled at all.
    if (gkos_Fabs(a - b) < 1e-12) {
        result = 0.0;
        return 1000;
    }
    // The integral is the solution at b of y' = g(x), y(a) = 0, so that the
    // adaptive steps put the samples where g needs them.
    GkODEEval wrapper(m_rIntegrand);
    double buffer[1] = {0.0};
    // One element means one equation. The driver writes its answer back to slot 0, although it
    // works in slot 1 internally.
    GkTA<double> y(1, buffer, 1);
    GkODEIntegrator integrator(wrapper, 10000, 1e-24);
    unsigned long good = 0;
    unsigned long bad = 0;
    // The first trial step is a tenth of the interval, and the minimum is a hundred-millionth of
    // it. From 0 to 2 that is 0.2 to start with and 2e-8 as the size at which the driver gives up.
    long const status =
        integrator.RungeKuttaODEIntegrate(y, a, b, accuracy, (b - a) / 10.0, (b - a) / 1e8, good, bad, nullptr);
    if (status != 1000) {
        // A failed integral must not pass for a zero one.
        result = 0.0;
        GK_REPORT(status);
        return status;
    }
    result = y[0];
    return 1000;
}

// Refines a trapezoid estimate one level per call. Level n reuses the sum left by level n - 1, so
// calls must run through n = 1, 2, 3 and so on with the same limits, and no other series may use
// this object in between.
long GkIntegrator::Trapazoid(double a, double b, unsigned long n, double& result)
{
    if (n <= 1) {
        double ga = 0.0;
        double gb = 0.0;
        long status = m_rIntegrand.Evaluate(a, ga);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        status = m_rIntegrand.Evaluate(b, gb);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        m_dTrapezoidSum = (b - a) / 2.0 * (ga + gb);
    } else {
        // Level n adds 2^(n-2) new points: one for n = 2, two for n = 3, and 262144 for n = 20,
        // the last level the methods here ask for.
        unsigned long const k = 1UL << (n - 2 < 62 ? n - 2 : 62);
        double const spacing = (b - a) / (double)k;
        double sum = 0.0;
        for (unsigned long j = 1; j <= k; ++j) {
            double g = 0.0;
            // The new points are the midpoints of the previous level's intervals, so no earlier
            // sample is repeated. Between 0 and 1, level 3 samples 0.25 and 0.75.
            long const status = m_rIntegrand.Evaluate(a + ((double)j - 0.5) * spacing, g);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            sum += g;
        }
        // Averaging the old estimate with the midpoint sum gives the trapezoid rule at half the
        // spacing. For x squared from 0 to 1, level 1 gives 0.5, level 2 gives (0.5 + 0.25) / 2 =
        // 0.375 and level 3 gives (0.375 + 0.3125) / 2 = 0.34375, on the way to 1/3.
        m_dTrapezoidSum = (m_dTrapezoidSum + (b - a) * sum / (double)k) / 2.0;
    }
    result = m_dTrapezoidSum;
    return 1000;
}

// Romberg integration: trapezoid estimates at ever finer spacing are extrapolated to spacing zero.
// Limits and tolerance are read from fields rather than arguments, which is also how the recursive
// calls receive theirs.
long GkIntegrator::QRomberg(double& result)
{
    double const lower = m_dLowerLimit;
    double const upper = m_dUpperLimit;
    double s[22];
    double h[22];
    h[1] = 1.0;
    for (unsigned long j = 1; j <= 20; ++j) {
        long status = Trapazoid(lower, upper, j, s[j]);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (j >= 4) {
            double ss = 0.0;
            double dss = 0.0;
            // Passes the last four levels. The interpolation counts from 1, so the pointers start
            // one element early: at j = 4 they point to slot 0, and slots 1 to 4 are read.
            status = PolynomialInterpolation(&h[j - 4], &s[j - 4], 4, 0.0, ss, dss);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // The absolute term 1e-12 lets an integral that is zero or nearly so converge, where a
            // purely relative test could never be met.
            if (gkos_Fabs(dss) < 1e-12 + m_dTolerance * gkos_Fabs(ss)) {
                result = ss;
                return 1000;
            }
        }
        s[j + 1] = s[j];
        // The spacing halves at each level but this value is quartered, because the trapezoid
        // error of a smooth function runs in even powers of the spacing. The extrapolation is
        // therefore done in the squared spacing.
        h[j + 1] = h[j] / 4.0;

        // By level 6 the range has taken 33 samples and failed the test three times. Splits may
        // nest 15 deep, down to 1/32768 of the first range; a piece at that depth carries on to
        // level 20 instead.
        if (j == 6 && m_ulSplitDepth <= 14) {
            // A slow start means a difficult integrand: halves converge faster
            // than further refinements of the whole.
            double const tolerance = m_dTolerance;
            double const middle = (lower + upper) / 2.0;
            ++m_ulSplitDepth;
            // The errors of the two halves add up, so each half is allowed only half the
            // tolerance.
            m_dTolerance = tolerance / 2.0;
            double first = 0.0;
            double second = 0.0;
            // The recursive calls work on these same fields, which is why the limits and the
            // tolerance were copied to locals first.
            m_dLowerLimit = lower;
            m_dUpperLimit = middle;
            status = QRomberg(first);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            m_dLowerLimit = middle;
            m_dUpperLimit = upper;
            status = QRomberg(second);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // The halves have overwritten the running trapezoid sum, so this level cannot resume
            // its own refinement. It puts back its limits, tolerance and depth for the caller and
            // returns.
            result = first + second;
            m_dLowerLimit = lower;
            m_dUpperLimit = upper;
            m_dTolerance = tolerance;
            --m_ulSplitDepth;
            return 1000;
        }
    }
    GK_REPORT(1001);
    return 1001;
}

// Simpson's rule built from successive trapezoid levels, accepted once two neighbouring estimates
// agree within the relative tolerance.
long GkIntegrator::QSimpsons(double& result)
{
    // These impossible starting values keep the first levels from passing by accident. Level 1
    // yields about 3.3e29 and level 2 is compared with that, so with a tolerance below 1 the
    // earliest real agreement is at level 3.
    double previousT = -1e30;
    double previousS = -1e30;
    for (unsigned long j = 1; j <= 20; ++j) {
        double T = 0.0;
        long const status = Trapazoid(m_dLowerLimit, m_dUpperLimit, j, T);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // This combination cancels the leading error term of the two trapezoid values. With 0.5
        // and then 0.375 for x squared from 0 to 1 it gives (1.5 - 0.5) / 3, which is exactly 1/3.
        double const S = (4.0 * T - previousT) / 3.0;
        // A relative test cannot succeed when both estimates are exactly zero, so that case is
        // accepted separately. Waiting until after level 6 guards against an integrand that merely
        // happens to vanish at the first few samples.
        if (gkos_Fabs(S - previousS) < m_dTolerance * gkos_Fabs(previousS) ||
            (S == 0.0 && previousS == 0.0 && j > 6)) {
            result = S;
            return 1000;
        }
        previousS = S;
        previousT = T;
    }
    GK_REPORT(1001);
    return 1001;
}

long GkIntegrator::PolynomialInterpolation(const double* xa, const double* ya, unsigned long n, double x, double& y,
                                           double& dy)
{
    // The tableau has room for 1000 points; anything else is refused before
    // it is touched.
    GK_ASSERT(n >= 1 && n <= 1000);
    if (n < 1 || n > 1000)
        return 1007;
    double c[1001];
    double d[1001];
    // Neville's scheme: start from the sample nearest to x, then add one correction per tableau
    // column. The last correction is returned in dy as the error estimate, so it stays 0 for a
    // single point.
    unsigned long ns = 1;
    double dif = gkos_Fabs(x - xa[1]);
    for (unsigned long i = 1; i <= n; ++i) {
        double const dift = gkos_Fabs(x - xa[i]);
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        c[i] = ya[i];
        d[i] = ya[i];
    }
    y = ya[ns];
    --ns;
    dy = 0.0;
    for (unsigned long m = 1; m < n; ++m) {
        for (unsigned long i = 1; i <= n - m; ++i) {
            double const ho = xa[i] - x;
            double const hp = xa[i + m] - x;
            // Going upwards through i matters: c[i + 1] still belongs to the previous column,
            // since only c[i] is replaced in this pass.
            double const w = c[i + 1] - d[i];
            double den = ho - hp;
            // Two equal abscissae leave the polynomial undefined, so they end in an error instead
            // of a division by zero.
            if (den == 0.0) {
                GK_REPORT(1001);
                return 1001;
            }
            den = w / den;
            d[i] = hp * den;
            c[i] = ho * den;
        }
        // Chooses the correction that keeps the path closest to the middle of the tableau. When ns
        // is 0 the first branch is always taken, since n - m is at least 1, so ns cannot wrap
        // around.
        if (2 * ns < n - m) {
            dy = c[ns + 1];
        } else {
            dy = d[ns];
            --ns;
        }
        y += dy;
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// ODE integration

GkODEIntegrator::GkODEIntegrator(const GkODEIntegFuncEvalObj& derivatives, unsigned long maximumSteps,
                                 double scaleFloor)
    : m_ulMaximumSteps((uint32_t)maximumSteps),
      m_dScaleFloor(scaleFloor),
      m_RkMidDerivs(0, nullptr, 0),
      m_RkTrialDerivs(0, nullptr, 0),
      m_RkTrialState(0, nullptr, 0),
      m_StepError(0, nullptr, 0),
      m_StepTrial(0, nullptr, 0),
      m_CkStage2(0, nullptr, 0),
      m_CkStage3(0, nullptr, 0),
      m_CkStage4(0, nullptr, 0),
      m_CkStage5(0, nullptr, 0),
      m_CkStage6(0, nullptr, 0),
      m_CkState(0, nullptr, 0),
      m_DriverScales(0, nullptr, 0),
      m_DriverState(0, nullptr, 0),
      m_DriverDerivs(0, nullptr, 0),
      m_BsAbscissae(0, nullptr, 0),
      m_BsTableau(0, nullptr, 0),
      m_BsCorrection(0, nullptr, 0),
      m_BsColumnErrors(0, nullptr, 0),
      m_BsError(0, nullptr, 0),
      m_BsSaved(0, nullptr, 0),
      m_BsSequence(0, nullptr, 0),
      m_BsTableauRows(0, nullptr, 0),
      m_MidpointPrev(0, nullptr, 0),
      m_MidpointNext(0, nullptr, 0),
      m_rDerivatives(derivatives),
      m_bBsFirst(1),
      m_ulBsKmax(0),
      m_ulBsKopt(0),
      m_dBsPreviousTolerance(-1.0),
      m_dBsNextX(0.0)
{
    for (int i = 0; i < 10; ++i)
        m_adBsWork[i] = 0.0;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            m_adBsAlf[i][j] = 0.0;
}

GkODEIntegrator::~GkODEIntegrator() {}

long GkODEIntegrator::RungeKuttaODEIntegrate(GkTA<double>& y, double x1, double x2, double accuracy,
                                             double firstStep, double minimumStep, unsigned long& goodSteps,
                                             unsigned long& badSteps, const GkTA<double>* scaleMinimum)
{
    // When the limits coincide the call succeeds without touching y or the step counts, so the
    // caller must have set them beforehand.
    if (gkos_Fabs(x1 - x2) < 1e-12 * (gkos_Fabs(x1) + 1.0) ||
        gkos_Fabs(firstStep - 1e-12) < 1e-12 * (gkos_Fabs(firstStep) + 1.0))
        return 1000;

    unsigned long const nvar = y.GetSize();
    m_DriverScales.SetSize(nvar + 1);
    m_DriverState.SetSize(nvar + 1);
    m_DriverDerivs.SetSize(nvar + 1);
    double x = x1;
    // Only the size of firstStep counts; its sign is taken from the direction from x1 to x2.
    double h = (x2 - x1 >= 0.0) ? gkos_Fabs(firstStep) : -gkos_Fabs(firstStep);
    goodSteps = 0;
    badSteps = 0;
    // An integral starts from zero: the incoming values only count the equations.
    for (unsigned long i = 0; i <= nvar; ++i)
        m_DriverState[i] = 0.0;
    unsigned long const minimumCount = scaleMinimum ? scaleMinimum->GetSize() : 0;

    for (uint32_t step = 0; step < m_ulMaximumSteps; ++step) {
        // Each round needs the derivatives at the current x, both for the scales and as the first
        // stage of the step.
        long status = m_rDerivatives.Evaluate(x, m_DriverState, m_DriverDerivs);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double* const scales = m_DriverScales.GetDataArray();
        double const* const state = m_DriverState.GetDataArray();
        double const* const derivs = m_DriverDerivs.GetDataArray();
        for (unsigned long i = 1; i <= nvar; ++i) {
            // The scale combines the value with its expected change over the step, so a variable
            // passing through zero is not held to an impossible relative accuracy. The floor
            // covers the case where both are zero.
            double scale = gkos_Fabs(state[i]) + gkos_Fabs(derivs[i] * h) + m_dScaleFloor;
            if (scaleMinimum && i - 1 < minimumCount) {
                double const floor = (*scaleMinimum)[i - 1];
                // Written as a negation so that a scale that is not a number also falls back to
                // the given minimum.
                if (!(scale > floor))
                    scale = floor;
            }
            scales[i] = scale;
        }
        // The product is positive only when the step would leave the interval, in either
        // direction. From 0 to 1, at x = 0.95 with h = 0.1, it is 0.05 * 1.05, so h is cut to 0.05
        // to land on the end.
        if ((x + h - x2) * (x + h - x1) > 0.0)
            h = x2 - x;

        double done = 0.0;
        double next = 0.0;
        status = RungeKutta5thOrderStep(m_DriverState, m_DriverDerivs, x, h, accuracy, m_DriverScales, done, next);
        // Whatever code the step failed with, including one from the derivatives, the caller sees
        // 1001 here.
        if (status != 1000)
            return 1001;
        // Exact comparison is right here: the step returns the trial size unchanged if its first
        // attempt was accepted, and a smaller one otherwise. A bad step is thus one that had to
        // shrink, not one that failed.
        if (done == h)
            ++goodSteps;
        else
            ++badSteps;
        // Multiplying by the direction makes one test serve both increasing and decreasing x.
        if ((x - x2) * (x2 - x1) >= 0.0) {
            for (unsigned long i = 1; i <= nvar; ++i)
                y[i - 1] = m_DriverState[i];
            return 1000;
        }
        // Checked only after the end test, so a small proposal following the final step does no
        // harm.
        if (gkos_Fabs(next) <= minimumStep) {
            GK_REPORT(1001);
            return 1001;
        }
        h = next;
    }
    GK_REPORT(1001);
    GK_REPORT(1001);
    return 1001;
}

// Takes one accepted step, retrying with smaller sizes until the error fits. On entry dydx must
// hold the derivatives at x. Trials go to a scratch vector, so y and x keep their old values
// through every retry and on failure.
long GkODEIntegrator::RungeKutta5thOrderStep(GkTA<double>& y, GkTA<double>& dydx, double& x, double trialStep,
                                             double accuracy, GkTA<double>& scales, double& stepDone,
                                             double& nextStep)
{
    unsigned long const size = y.GetSize();
    unsigned long const nvar = size ? size - 1 : 0;
    my_grow(m_StepError, size);
    my_grow(m_StepTrial, size);
    double h = trialStep;
    double errmax = 0.0;
    for (;;) {
        long const status = RungeKuttaCashKarpAdvance(y, dydx, x, h, m_StepTrial, m_StepError);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double* const sc = scales.GetDataArray();
        unsigned long const scaleCount = scales.GetSize();
        // Scales nearer to zero than 1e-12 are raised in the caller's own vector, which prevents
        // division by zero. It also means a scale floor below that, such as the 1e-24 from
        // IntegrateIt, ends up as 1e-12 here.
        for (unsigned long i = 0; i < scaleCount; ++i)
            if (gkos_Fabs(sc[i]) < 1e-12)
                sc[i] = 1e-12;
        errmax = my_scaled_error(m_StepError.GetDataArray(), sc, nvar, scaleCount, 0.0, accuracy);
        if (errmax <= 1.0)
            break;
        // Shrink, but never below a tenth of the step at once; a step that
        // no longer moves x means the accuracy cannot be met. A value that is
        // not a number also shrinks the step, so the loop always ends.
        double const shrunk = 0.9 * h * std::pow(errmax, -0.25);
        double hNew;
        // For a negative step the comparison is turned round, so that in both directions the
        // candidate of larger size wins.
        if (h >= 0.0)
            hNew = shrunk > 0.1 * h ? shrunk : 0.1 * h;
        else
            hNew = shrunk < 0.1 * h ? shrunk : 0.1 * h;
        if (gkos_Fabs((x + hNew) - x) < 1e-12 * (gkos_Fabs(x + hNew) + 1.0))
            return 1001;
        h = hNew;
    }
    // The power law grows the step about 5 times at an error of 1.89e-4, so the two branches meet
    // there. The fixed factor caps the growth and also avoids raising a zero error to a negative
    // power. An error of just 1 proposes 0.9 of the step.
    nextStep = errmax > 1.89e-4 ? 0.9 * h * std::pow(errmax, -0.2) : 5.0 * h;
    stepDone = h;
    x += h;
    double* const state = y.GetDataArray();
    double const* const trial = m_StepTrial.GetDataArray();
    for (unsigned long i = 1; i <= nvar; ++i)
        state[i] = trial[i];
    return 1000;
}

// One Cash-Karp step without any size control: six stages give a fifth-order result and, from the
// same stages, an embedded fourth-order one. The first stage is dydx, which the caller must have
// evaluated at x.
long GkODEIntegrator::RungeKuttaCashKarpAdvance(GkTA<double>& y, GkTA<double>& dydx, double x, double h,
                                                GkTA<double>& yOut, GkTA<double>& error)
{
    static const double a2 = 0.2, a3 = 0.3, a4 = 0.6, a5 = 1.0, a6 = 0.875;
    static const double b21 = 0.2, b31 = 3.0 / 40.0, b32 = 9.0 / 40.0, b41 = 0.3, b42 = -0.9, b43 = 1.2;
    static const double b51 = -11.0 / 54.0, b52 = 2.5, b53 = -70.0 / 27.0, b54 = 35.0 / 27.0;
    static const double b61 = 1631.0 / 55296.0, b62 = 175.0 / 512.0, b63 = 575.0 / 13824.0;
    static const double b64 = 44275.0 / 110592.0, b65 = 253.0 / 4096.0;
    static const double c1 = 37.0 / 378.0, c3 = 250.0 / 621.0, c4 = 125.0 / 594.0, c6 = 512.0 / 1771.0;
    // Each of these is the fifth-order weight minus the fourth-order weight of the same stage, so
    // their sum over the stages gives the error directly. The fifth-order weight of stage 5 is
    // zero, hence the bare negative value.
    static const double dc1 = c1 - 2825.0 / 27648.0, dc3 = c3 - 18575.0 / 48384.0;
    static const double dc4 = c4 - 13525.0 / 55296.0, dc5 = -277.0 / 14336.0, dc6 = c6 - 0.25;

    unsigned long const size = y.GetSize();
    if (size == 0) {
        GK_REPORT(1001);
        return 1001;
    }
    unsigned long const nvar = size - 1;
    my_grow(m_CkStage2, size);
    my_grow(m_CkStage3, size);
    my_grow(m_CkStage4, size);
    my_grow(m_CkStage5, size);
    my_grow(m_CkStage6, size);
    my_grow(m_CkState, size);
    my_grow(dydx, size);
    my_grow(yOut, size);
    my_grow(error, size);

    // The pointers are taken once, after all growing, and are used across the Evaluate calls. A
    // derivative object therefore must not resize the vectors it is given.
    double const* const yy = y.GetDataArray();
    double const* const d1 = dydx.GetDataArray();
    double* const k2 = m_CkStage2.GetDataArray();
    double* const k3 = m_CkStage3.GetDataArray();
    double* const k4 = m_CkStage4.GetDataArray();
    double* const k5 = m_CkStage5.GetDataArray();
    double* const k6 = m_CkStage6.GetDataArray();
    double* const t = m_CkState.GetDataArray();

    long status;
    for (unsigned long i = 1; i <= nvar; ++i)
        t[i] = yy[i] + b21 * h * d1[i];
    if ((status = m_rDerivatives.Evaluate(x + a2 * h, m_CkState, m_CkStage2)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 1; i <= nvar; ++i)
        t[i] = yy[i] + h * (b31 * d1[i] + b32 * k2[i]);
    if ((status = m_rDerivatives.Evaluate(x + a3 * h, m_CkState, m_CkStage3)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 1; i <= nvar; ++i)
        t[i] = yy[i] + h * (b41 * d1[i] + b42 * k2[i] + b43 * k3[i]);
    if ((status = m_rDerivatives.Evaluate(x + a4 * h, m_CkState, m_CkStage4)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 1; i <= nvar; ++i)
        t[i] = yy[i] + h * (b51 * d1[i] + b52 * k2[i] + b53 * k3[i] + b54 * k4[i]);
    if ((status = m_rDerivatives.Evaluate(x + a5 * h, m_CkState, m_CkStage5)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 1; i <= nvar; ++i)
        t[i] = yy[i] + h * (b61 * d1[i] + b62 * k2[i] + b63 * k3[i] + b64 * k4[i] + b65 * k5[i]);
    if ((status = m_rDerivatives.Evaluate(x + a6 * h, m_CkState, m_CkStage6)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    double* const out = yOut.GetDataArray();
    double* const err = error.GetDataArray();
    for (unsigned long i = 1; i <= nvar; ++i) {
        // Stages 2 and 5 carry no weight in the result. Stage 2 only feeds later stages, while
        // stage 5 also enters the error below.
        out[i] = yy[i] + h * (c1 * d1[i] + c3 * k3[i] + c4 * k4[i] + c6 * k6[i]);
        err[i] = h * (dc1 * d1[i] + dc3 * k3[i] + dc4 * k4[i] + dc5 * k5[i] + dc6 * k6[i]);
    }
    return 1000;
}

// The classical fourth-order Runge-Kutta step with fixed size and no error estimate. As yOut is
// written only after the last evaluation, it may be the same vector as y.
long GkODEIntegrator::RungeKuttaAdvance(GkTA<double>& y, GkTA<double>& dydx, double x, double h, GkTA<double>& yOut)
{
    unsigned long const size = y.GetSize();
    unsigned long const nvar = size ? size - 1 : 0;
    my_grow(m_RkMidDerivs, size);
    my_grow(m_RkTrialDerivs, size);
    my_grow(m_RkTrialState, size);
    my_grow(dydx, size);
    my_grow(yOut, size);
    double const hh = h * 0.5;
    double const h6 = h / 6.0;
    double const xh = x + hh;
    double const* const yy = y.GetDataArray();
    double const* const d1 = dydx.GetDataArray();
    double* const dym = m_RkMidDerivs.GetDataArray();
    double* const dyt = m_RkTrialDerivs.GetDataArray();
    double* const yt = m_RkTrialState.GetDataArray();

    long status;
    for (unsigned long i = 1; i <= nvar; ++i)
        yt[i] = yy[i] + hh * d1[i];
    if ((status = m_rDerivatives.Evaluate(xh, m_RkTrialState, m_RkTrialDerivs)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 1; i <= nvar; ++i)
        yt[i] = yy[i] + hh * dyt[i];
    if ((status = m_rDerivatives.Evaluate(xh, m_RkTrialState, m_RkMidDerivs)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 1; i <= nvar; ++i) {
        // The order matters: the state for the last stage needs the third-stage slope alone, and
        // only then may that slope be merged with the second. The next evaluation overwrites dyt,
        // so the sum in dym is what preserves the second slope.
        yt[i] = yy[i] + h * dym[i];
        dym[i] += dyt[i];
    }
    if ((status = m_rDerivatives.Evaluate(x + h, m_RkTrialState, m_RkTrialDerivs)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    double* const out = yOut.GetDataArray();
    for (unsigned long i = 1; i <= nvar; ++i)
        out[i] = yy[i] + h6 * (d1[i] + dyt[i] + 2.0 * dym[i]);
    return 1000;
}

// Crosses totalStep in equal substeps by the modified midpoint rule. Its error runs in even powers
// of the substep, which is what BulirschStoerStep relies on when it extrapolates. Neither y nor
// dydx has its values changed, so the same start can be used again with more substeps.
long GkODEIntegrator::ModifiedMidpointStep(GkTA<double>& y, GkTA<double>& dydx, double xStart, double totalStep,
                                           unsigned long substeps, GkTA<double>& yOut)
{
    unsigned long const size = y.GetSize();
    if (size == 0) {
        GK_REPORT(1001);
        return 1001;
    }
    if (substeps == 0) {
        // No substeps would divide the step by zero.
        GK_REPORT(1007);
        return 1007;
    }
    unsigned long const nvar = size - 1;
    my_grow(m_MidpointPrev, size);
    my_grow(m_MidpointNext, size);
    my_grow(dydx, size);
    my_grow(yOut, size);
    double* const ym = m_MidpointPrev.GetDataArray();
    double* const yn = m_MidpointNext.GetDataArray();
    double const* const yy = y.GetDataArray();
    double const* const d1 = dydx.GetDataArray();
    double* const out = yOut.GetDataArray();

    double const h = totalStep / (double)substeps;
    for (unsigned long i = 1; i <= nvar; ++i) {
        ym[i] = yy[i];
        yn[i] = yy[i] + h * d1[i];
    }
    double x = xStart + h;
    // Until the final loop yOut serves as storage for derivatives, not for a result.
    long status = m_rDerivatives.Evaluate(x, m_MidpointNext, yOut);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const h2 = 2.0 * h;
    for (unsigned long n = 2; n <= substeps; ++n) {
        for (unsigned long i = 1; i <= nvar; ++i) {
            // Each leap spans two substeps, from the point before the current one, using the slope
            // at the current one. ym and yn then move on by one point.
            double const swap = ym[i] + h2 * out[i];
            ym[i] = yn[i];
            yn[i] = swap;
        }
        x += h;
        status = m_rDerivatives.Evaluate(x, m_MidpointNext, yOut);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    // The closing average damps the drift between even and odd points. For y' = y from 1 over a
    // step of 1 with two substeps, ym = 1.5, yn = 2.5 and the slope is 2.5, so the result is 0.5 *
    // (1.5 + 2.5 + 1.25) = 2.625, against the exact 2.718.
    for (unsigned long i = 1; i <= nvar; ++i)
        out[i] = 0.5 * (ym[i] + yn[i] + h * out[i]);
    return 1000;
}

// Lays the tableau out as one block with nine slots per variable, of which columns 1 to 8 are
// used. Repeated calls with the same nvar do not resize it, so columns stored by earlier
// extrapolation calls survive.
void GkODEIntegrator::my_SizeTableau(unsigned long nvar)
{
    if (m_BsAbscissae.GetSize() < 9)
        m_BsAbscissae.SetSize(9);
    if (m_BsColumnErrors.GetSize() < 9)
        m_BsColumnErrors.SetSize(9);
    if (m_BsTableauRows.GetSize() != nvar + 1 || m_BsTableau.GetSize() != (nvar + 1) * 9) {
        m_BsTableau.SetSize((nvar + 1) * 9);
        m_BsTableauRows.SetSize(nvar + 1);
    }
    // The rows point into the tableau's storage, which may have moved.
    double* const base = m_BsTableau.GetDataArray();
    for (unsigned long j = 0; j <= nvar; ++j)
        m_BsTableauRows[j] = base + 9 * j;
}

// Adds one estimate to a series and extrapolates it to xEstimate = 0. Index 1 starts a new series,
// and later calls must follow in order with distinct abscissae, because each builds on the columns
// and abscissae the earlier ones stored.
long GkODEIntegrator::PolynomialExtrapolation(unsigned long index, double xEstimate, GkTA<double>& yEstimate,
                                              GkTA<double>& yExtrapolated, GkTA<double>& error)
{
    // The tableau holds eight columns.
    GK_ASSERT(index >= 1 && index <= 8);
    if (index < 1 || index > 8)
        return 1007;
    unsigned long const size = yEstimate.GetSize();
    unsigned long const nvar = size ? size - 1 : 0;
    my_SizeTableau(nvar);
    if (m_BsCorrection.GetSize() != nvar + 1)
        m_BsCorrection.SetSize(nvar + 1);
    my_grow(yExtrapolated, size);
    my_grow(error, size);

    double* const xs = m_BsAbscissae.GetDataArray();
    double* const c = m_BsCorrection.GetDataArray();
    double* const* const d = m_BsTableauRows.GetDataArray();
    double const* const yest = yEstimate.GetDataArray();
    double* const yz = yExtrapolated.GetDataArray();
    double* const dy = error.GetDataArray();

    xs[index] = xEstimate;
    for (unsigned long j = 1; j <= nvar; ++j)
        dy[j] = yz[j] = yest[j];
    if (index == 1) {
        for (unsigned long j = 1; j <= nvar; ++j)
            d[j][1] = yest[j];
        return 1000;
    }
    for (unsigned long j = 1; j <= nvar; ++j)
        c[j] = yest[j];
    // With estimates 5 at abscissa 4 and 2 at abscissa 1, f1 is 1/3, f2 is 4/3 and the difference
    // is -3. The correction is -1, so the extrapolated value is 2 - 1 = 1, the line's value at
    // zero. The last correction stays in dy as the error.
    for (unsigned long k1 = 1; k1 < index; ++k1) {
        double delta = 1.0 / (xs[index - k1] - xEstimate);
        double const f1 = xEstimate * delta;
        double const f2 = xs[index - k1] * delta;
        // delta is reused inside this loop for the difference, so f1 and f2 have to be worked out
        // before it.
        for (unsigned long j = 1; j <= nvar; ++j) {
            double const q = d[j][k1];
            d[j][k1] = dy[j];
            delta = c[j] - q;
            dy[j] = f1 * delta;
            c[j] = f2 * delta;
            yz[j] += dy[j];
        }
    }
    for (unsigned long j = 1; j <= nvar; ++j)
        d[j][index] = dy[j];
    return 1000;
}

// Takes one step by extrapolating midpoint results to substep size zero, adapting both the step
// and the number of columns. nextStep is input as well as output: the caller should keep it
// between calls, and dydx must hold the derivatives at x. A failure leaves x alone, but y may
// already hold a trial value.
long GkODEIntegrator::BulirschStoerStep(GkTA<double>& y, GkTA<double>& dydx, double& x, double trialStep,
                                        double accuracy, GkTA<double>& scales, double& stepDone, double& nextStep)
{
    static const unsigned long KMAXX = 8;
    static const double SAFE1 = 0.25, SAFE2 = 0.7, REDMAX = 1.0e-5, REDMIN = 0.7, TINY = 1.0e-30, SCALMX = 0.1;
    static const unsigned long nseq[10] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18};

    unsigned long const size = y.GetSize();
    if (size == 0) {
        GK_REPORT(1001);
        return 1001;
    }
    unsigned long const nvar = size - 1;
    my_SizeTableau(nvar);
    my_grow(m_BsError, size);
    my_grow(m_BsSaved, size);
    my_grow(m_BsSequence, size);
    my_grow(dydx, size);
    double* const a = m_adBsWork;
    double (*alf)[9] = m_adBsAlf;
    double* const err = m_BsColumnErrors.GetDataArray();
    double const* const sc = scales.GetDataArray();
    unsigned long const scaleCount = scales.GetSize();

    // The work and convergence tables depend only on the accuracy, so they are rebuilt only when
    // it changes. The constructor's -1 matches no positive accuracy, so the first step builds
    // them. The huge negative values make the restart test below succeed.
    if (accuracy != m_dBsPreviousTolerance) {
        nextStep = m_dBsNextX = -1.0e29;
        double const eps1 = SAFE1 * accuracy;
        a[1] = (double)nseq[1] + 1.0;
        // a[k + 1] counts the derivative evaluations needed to reach column k: 3, 7, 13, 21 and so
        // on.
        for (unsigned long k = 1; k <= KMAXX; ++k)
            a[k + 1] = a[k] + (double)nseq[k + 1];
        for (unsigned long iq = 2; iq <= KMAXX; ++iq)
            for (unsigned long k = 1; k < iq; ++k)
                alf[k][iq] = std::pow(eps1, (a[k + 1] - a[iq + 1]) / ((a[iq + 1] - a[1] + 1.0) * (2.0 * k + 1.0)));
        m_dBsPreviousTolerance = accuracy;
        unsigned long kopt;
        // Stops at the first column where one more would cost more than the larger step it allows.
        // This becomes the highest column tried until the accuracy changes.
        for (kopt = 2; kopt < KMAXX; ++kopt)
            if (a[kopt + 1] > a[kopt] * alf[kopt - 1][kopt])
                break;
        m_ulBsKopt = (uint32_t)kopt;
        m_ulBsKmax = (uint32_t)kopt;
    }
    unsigned long kmax = m_ulBsKmax;
    unsigned long kopt = m_ulBsKopt;
    double h = trialStep;
    double* const ysav = m_BsSaved.GetDataArray();
    double const* const yy = y.GetDataArray();
    // The extrapolation writes its trials into y itself, so every midpoint run has to start from
    // this copy.
    for (unsigned long i = 1; i <= nvar; ++i)
        ysav[i] = yy[i];
    // Exact comparison tells whether the caller simply continues from the last step with the
    // proposed size. Otherwise the order learned so far is dropped, and convergence is tested from
    // column 2 on.
    if (x != m_dBsNextX || h != nextStep) {
        m_bBsFirst = 1;
        kopt = kmax;
    }

    int reduct = 0;
    unsigned long k = 1;
    unsigned long km = 0;
    double red = 1.0;
    double errmax = 0.0;
    for (;;) {
        int exitflag = 0;
        for (k = 1; k <= kmax; ++k) {
            m_dBsNextX = x + h;
            // A step too small to change x would never make progress, so it ends in an error.
            if (m_dBsNextX == x) {
                GK_REPORT(1001);
                return 1001;
            }
            long status = ModifiedMidpointStep(m_BsSaved, dydx, x, h, nseq[k], m_BsSequence);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // The squared substep is the abscissa, matching the even error powers of the midpoint
            // rule. A step of 1 with 2 and then 4 substeps gives 0.25 and 0.0625.
            double const xest = (h / (double)nseq[k]) * (h / (double)nseq[k]);
            status = PolynomialExtrapolation(k, xest, m_BsSequence, y, m_BsError);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (k != 1) {
                errmax = my_scaled_error(m_BsError.GetDataArray(), sc, nvar, scaleCount, TINY, accuracy);
                km = k - 1;
                // The factor by which the step is too large for this column, with a safety margin.
                // An error of 2 in column 2 gives (2 / 0.25)^(1/3) = 2.
                err[km] = std::pow(errmax / SAFE1, 1.0 / (2.0 * km + 1.0));
            }
            // Convergence is judged only close to the expected column, because an early pass or
            // failure says little. After a restart there is no expectation to go by, so every
            // column from the second counts.
            if (k != 1 && (k + 1 >= kopt || m_bBsFirst)) {
                if (errmax < 1.0) {
                    exitflag = 1;
                    break;
                }
                // Either no further column is allowed, or the predictions show that the remaining
                // ones would not converge. Giving up now saves their evaluations. At the last
                // column a factor of 2 gives a reduction of 0.7 / 2 = 0.35.
                if (k == kmax || k == kopt + 1) {
                    red = SAFE2 / err[km];
                    break;
                } else if (k == kopt && alf[kopt - 1][kopt] < err[km]) {
                    red = 1.0 / err[km];
                    break;
                } else if (kopt == kmax && alf[km][kmax - 1] < err[km]) {
                    red = alf[km][kmax - 1] * SAFE2 / err[km];
                    break;
                } else if (alf[km][kopt] < err[km]) {
                    red = alf[km][kopt - 1] / err[km];
                    break;
                }
            }
        }
        if (exitflag)
            break;
        // Limits the reduction to between 1e-5 and 0.7, so a retry is always clearly smaller but
        // does not collapse. The negated tests also turn a value that is not a number into 0.7.
        if (!(red < REDMIN))
            red = REDMIN;
        if (!(red > REDMAX))
            red = REDMAX;
        h *= red;
        reduct = 1;
    }
    x = m_dBsNextX;
    stepDone = h;
    m_bBsFirst = 0;
    double wrkmin = 1.0e35;
    double scale = 1.0;
    // Picks the column with the least work per unit of x. Factors of 2 and 0.5 for the first two
    // give 2 * 7 = 14 and 0.5 * 13 = 6.5, so the target becomes column 3 and the next step is
    // twice this one. The lower limit on fact caps growth at ten times.
    for (unsigned long kk = 1; kk <= km; ++kk) {
        double const fact = err[kk] > SCALMX ? err[kk] : SCALMX;
        double const work = fact * a[kk + 1];
        if (work < wrkmin) {
            scale = fact;
            wrkmin = work;
            kopt = kk + 1;
        }
    }
    nextStep = h / scale;
    // One column more is considered only if this step needed no reduction and the limit is not yet
    // reached. It is adopted when its predicted work is no greater, together with the larger step
    // it permits.
    if (kopt >= k && kopt != kmax && !reduct) {
        double fact = scale / alf[kopt - 1][kopt];
        if (fact < SCALMX)
            fact = SCALMX;
        if (a[kopt + 1] * fact <= wrkmin) {
            nextStep = h / fact;
            ++kopt;
        }
    }
    m_ulBsKopt = (uint32_t)kopt;
    return 1000;
}
