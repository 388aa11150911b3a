/*
 * Finds where a function of one variable reaches zero inside an interval, by Newton steps from a
 * given start. SolveIt drives the search and keeps in members the last three points and, for each
 * sign, the value nearest zero. The three points reveal a bracketed extremum, which SolveByBrent
 * refines when the chosen algorithm accepts one. The two signed points give SolveByBisection its
 * bracket for a last polish after the loop. Both helpers call the same function object and hand
 * results back through reference arguments, so SolveIt alone decides what is stored as the
 * outcome.
 */
#include "GkLocalSolve1d.h"

#include "GkSolveBudget.h"
#include "gkos_math.h"

#include <cstdio>

GkEvalFunctionObject::~GkEvalFunctionObject() {}

// The contract the solver relies on: return 1000 once value and derivative are filled in, in that
// order, and set stop non-zero to have SolveIt accept the current point as the answer whatever its
// value. Another return code counts as a failed evaluation.
long GkEvalFunctionObject::Evaluate(double, double&, double&, int& stop)
{
    // A function object that does not say what it computes cannot be solved.
    stop = 0;
    GK_REPORT(1001);
    return 1001;
}

GkLocalSolve1d::GkLocalSolve1d(GkEvalFunctionObject& function, const GkExtent1d& interval, int periodic)
    : m_Interval(interval),
      m_eAlgorithm(GK_LOCAL_SOLVE_ROOT),
      m_rFunction(function),
      m_dDesiredAccuracy(1e-12),
      m_dAcceptableError(1e-12),
      m_ulMaxIterations(100),
      m_ulClampLimit(2),
      m_bPeriodic(periodic),
      m_bNegativeSeen(0),
      m_dNegativeValue(-1e20),
      m_dNegativeParameter(0.0),
      m_bPositiveSeen(0),
      m_dPositiveValue(1e20),
      m_dPositiveParameter(0.0),
      m_dSecondPrevT(0.0),
      m_dSecondPrevF(0.0),
      m_dSecondPrevDF(0.0),
      m_dPrevT(0.0),
      m_dPrevF(0.0),
      m_dPrevDF(0.0),
      m_dCurrT(0.0),
      m_dCurrF(0.0),
      m_dCurrDF(0.0),
      m_ulIterations(0),
      m_dFunctionValue(0.0),
      m_ulLowerClamps(0),
      m_ulUpperClamps(0),
      m_lStatus(4)
{
}

GkLocalSolve1d::~GkLocalSolve1d() {}

// The return code tells whether the solve ran, and found whether it produced an answer. A return
// of 1000 with found at 0 is a normal outcome, with t and m_dFunctionValue describing the last
// point evaluated. Other codes leave t unwritten.
long GkLocalSolve1d::SolveIt(double t0, double acceptableError, int& found, double& t)
{
    static const int bDebugMe = 0;

    // Results of an earlier solve are cleared so that the object can be used again. m_ulClampLimit
    // goes back to 2 here as well, so a value set before the call does not last, whereas
    // m_eAlgorithm, m_dDesiredAccuracy and m_ulMaxIterations are kept.
    found = 0;
    m_bNegativeSeen = 0;
    m_bPositiveSeen = 0;
    m_dNegativeValue = -1e20;
    m_dPositiveValue = 1e20;
    m_ulIterations = 0;
    m_ulLowerClamps = 0;
    m_ulUpperClamps = 0;
    m_ulClampLimit = 2;
    m_lStatus = 4;
    m_dAcceptableError = acceptableError;
    long const budget = GkSolveBudget::Check();
    if (budget != 1000)
        return budget;
    // The first evaluation and every step, whichever way the solve ends.
    GkSolveStepCharge<uint32_t> const charge(m_ulIterations, 1);

    double const tMin = m_Interval.GetMin();
    double const tMax = m_Interval.GetMax();
    // The start must lie in the interval even when the function is periodic; only later steps are
    // wrapped.
    if (!m_Interval.ContainsValue(t0)) {
        GK_REPORT(1007);
        return 1007;
    }

    int stop = 0;
    m_dCurrT = t0;
    if (m_rFunction.Evaluate(m_dCurrT, m_dCurrF, m_dCurrDF, stop) != 1000) {
        // The start may sit on a singular point: try once just beside it.
        double const length = tMax - tMin;
        // With the interval [0, 10] and t0 = 10, the first try 10.01 is outside, so 9.99 is used.
        double u = t0 + length / 1000.0;
        if (!m_Interval.ContainsValue(u)) {
            u = t0 - length / 1000.0;
            if (!m_Interval.ContainsValue(u))
                return 1001;
        }
        m_dCurrT = u;
        if (m_rFunction.Evaluate(m_dCurrT, m_dCurrF, m_dCurrDF, stop) != 1000)
            return 1001;
    }
    if (stop) {
        found = 1;
        t = m_dCurrT;
        m_dFunctionValue = m_dCurrF;
        m_lStatus = 0;
        return 1000;
    }

    double damping = 1.0;
    double bestAbs = gkos_Fabs(m_dCurrF);
    unsigned long notImproving = 0;
    double step = 0.0;
    double const halfLength = (tMax - tMin) / 2.0;

    while (m_ulIterations < m_ulMaxIterations) {
        double const f = m_dCurrF;
        if (f < 0.0) {
            m_bNegativeSeen = 1;
            // The negative value nearest zero is kept: after -3, -0.5 and -2 it is -0.5. The
            // positive side mirrors this, and together the two parameters bracket a sign change
            // for the bisection after the loop.
            if (f > m_dNegativeValue) {
                m_dNegativeValue = f;
                m_dNegativeParameter = m_dCurrT;
            }
        }
        if (f > 0.0) {
            m_bPositiveSeen = 1;
            if (f < m_dPositiveValue) {
                m_dPositiveValue = f;
                m_dPositiveParameter = m_dCurrT;
            }
        }

        if (gkos_Fabs(f) < m_dDesiredAccuracy) {
            found = 1;
            t = m_dCurrT;
            m_dFunctionValue = f;
            m_lStatus = 0;
            return 1000;
        }

        double df = m_dCurrDF;
        // A nearly zero slope would make the Newton step explode. With a slope of 1 or -1 instead,
        // the step is as long as the value itself: f = 0.2 and df = 0 give a step of -0.2.
        if (gkos_Fabs(df) < 1e-12)
            df = df < 0.0 ? -1.0 : 1.0;
        step = -f / df;

        // Shortened by a factor that is not a power of two, so that repeated
        // steps do not land on the same points of a symmetric interval.
        unsigned long divisions = 0;
        // No step may exceed half the interval. On [0, 10] a step of 12 shrinks to about 6.04 and
        // then to 3.04. An infinite step never shrinks, and the limit of 100 divisions turns it
        // into an error instead of an endless loop.
        while (gkos_Fabs(step) > 1e-12 + halfLength) {
            if (divisions == 100) {
                found = 0;
                return 1001;
            }
            step /= 1.98765432;
            ++divisions;
        }

        // Near the iteration limit a slow run gets 20 more iterations with a
        // smaller step, up to 13 times.
        if (m_ulIterations > 20 && m_ulIterations == m_ulMaxIterations - 1) {
            damping /= 2.0;
            if (damping > 1e-4) {
                step *= damping;
                m_ulIterations -= 20;
            }
        }

        double u = m_dCurrT + step;
        if (u < tMin || u > tMax) {
            if (m_bPeriodic) {
                u = m_Interval.PeriodicWrap(u);
            } else {
                if (u < tMin) {
                    u = tMin;
                    ++m_ulLowerClamps;
                } else {
                    u = tMax;
                    ++m_ulUpperClamps;
                }
                // Clamps are counted per end over the whole solve, not in a row, so the third one
                // at the same end gives up. The clamped u is not evaluated then: m_dCurrT remains
                // the last evaluated point, and the test after the loop may still accept it.
                if (m_ulLowerClamps > m_ulClampLimit || m_ulUpperClamps > m_ulClampLimit) {
                    m_lStatus = 2;
                    break;
                }
            }
        }

        // In the first two passes there is no older point to shift down, so the current one fills
        // both history slots. Distinct entries exist from the third pass on, which is why the
        // extremum test below asks for m_ulIterations > 1.
        if (m_ulIterations <= 1) {
            m_dSecondPrevT = m_dCurrT;
            m_dSecondPrevF = m_dCurrF;
            m_dSecondPrevDF = m_dCurrDF;
        } else {
            m_dSecondPrevT = m_dPrevT;
            m_dSecondPrevF = m_dPrevF;
            m_dSecondPrevDF = m_dPrevDF;
        }
        m_dPrevT = m_dCurrT;
        m_dPrevF = m_dCurrF;
        m_dPrevDF = m_dCurrDF;

        if (bDebugMe) {
            char text[256];
            snprintf(text, sizeof text, "curr T = %16.16lf, F = %16.16lf, dDeltaT = %16.16lf\n", m_dCurrT, m_dCurrF,
                     step);
            gkos_WriteBuffer(text);
        }

        m_dCurrT = u;
        if (m_rFunction.Evaluate(m_dCurrT, m_dCurrF, m_dCurrDF, stop) != 1000) {
            found = 0;
            return 1001;
        }

        double const absF = gkos_Fabs(m_dCurrF);
        if (absF >= bestAbs) {
            ++notImproving;
            // Four steps in a row without a smaller magnitude suggest that rounding limits the
            // progress. If the value is already acceptable, the loop ends and the code after it
            // accepts the point.
            if (notImproving == 4 && absF < m_dAcceptableError)
                break;
        } else {
            notImproving = 0;
            bestAbs = absF;
        }

        if (stop) {
            found = 1;
            t = m_dCurrT;
            m_dFunctionValue = m_dCurrF;
            m_lStatus = 0;
            return 1000;
        }

        int const wantMaximum = m_eAlgorithm == GK_LOCAL_SOLVE_ROOT_OR_MAXIMUM;
        int const wantMinimum = m_eAlgorithm == GK_LOCAL_SOLVE_ROOT_OR_MINIMUM;
        if ((wantMaximum && m_dCurrF > m_dPrevF && m_dCurrF > m_dSecondPrevF) ||
            (wantMinimum && m_dCurrF < m_dPrevF && m_dCurrF < m_dSecondPrevF)) {
            double const lo = m_dPrevT < m_dSecondPrevT ? m_dPrevT : m_dSecondPrevT;
            double const hi = m_dPrevT < m_dSecondPrevT ? m_dSecondPrevT : m_dPrevT;
            // The extremum is bracketed only if the current point lies between the two earlier
            // ones. Values -3 at t = 1 and -2 at t = 3, followed by -1 at t = 2, place a maximum
            // between 1 and 3.
            if (m_ulIterations > 1 && lo <= m_dCurrT && m_dCurrT <= hi) {
                double x = m_dCurrT;
                double fx = 0.0;
                long const status =
                    SolveByBrent(m_dPrevT, m_dCurrT, m_dSecondPrevT, m_dDesiredAccuracy, wantMaximum, x, fx);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                // The caller reads the outcome and value of the extremum itself,
                // not those of the Newton point that led to it.
                found = 1;
                t = x;
                // SolveByBrent minimises the negated function when a maximum is wanted, so its
                // value has to be negated back.
                m_dFunctionValue = wantMaximum ? -fx : fx;
                m_lStatus = 0;
                return 1000;
            }
        }

        // The value kept its sign and did not get smaller, so Newton is no longer gaining. With
        // both signs seen the loop ends in favour of the bracket; otherwise a negligible step ends
        // the solve, and the acceptable error decides found.
        if (gkos_Fabs(m_dCurrF) >= gkos_Fabs(m_dPrevF) && m_dCurrF * m_dPrevF > 0.0) {
            if (m_dCurrF != m_dPrevF && m_dCurrT != m_dPrevT && m_bNegativeSeen && m_bPositiveSeen)
                break;
            if (gkos_Fabs(step) < 1e-12) {
                found = gkos_Fabs(m_dCurrF) < m_dAcceptableError ? 1 : 0;
                t = m_dCurrT;
                m_dFunctionValue = m_dCurrF;
                m_lStatus = 0;
                return 1000;
            }
        }

        ++m_ulIterations;
    }

    // Reached from the iteration limit and from the breaks above. GK_LOCAL_SOLVE_ROOT_ALWAYS_FOUND
    // accepts the last point however large its value is.
    if (gkos_Fabs(m_dCurrF) < m_dAcceptableError || m_eAlgorithm == GK_LOCAL_SOLVE_ROOT_ALWAYS_FOUND) {
        if (m_bNegativeSeen && m_bPositiveSeen) {
            double tb = m_dCurrT;
            double fb = m_dCurrF;
            // tb and fb start as the Newton point and are not written if an evaluation fails
            // inside, so the answer then falls back to that point. Twenty halvings narrow the
            // bracket by a factor of about a million.
            SolveByBisection(20, m_dNegativeParameter, m_dPositiveParameter, m_dNegativeValue, m_dPositiveValue, tb,
                             fb);
            m_dCurrT = tb;
            m_dCurrF = fb;
        }
        found = 1;
        t = m_dCurrT;
        m_dFunctionValue = m_dCurrF;
        m_lStatus = 1;
        return 1000;
    }
    found = 0;
    t = m_dCurrT;
    m_dFunctionValue = m_dCurrF;
    return 1000;
}

// Brent's minimisation with derivatives. bx must lie between ax and cx, which may come in either
// order. Throughout, [a, b] encloses the minimum, x is the best point, w the second best and v the
// one before w. fxOut carries the flipped sign when maximising, and both outputs are written only
// on success.
long GkLocalSolve1d::SolveByBrent(double ax, double bx, double cx, double tolerance, int maximise, double& xOut,
                                  double& fxOut)
{
    double const sign = maximise ? -1.0 : 1.0;
    double a = ax < cx ? ax : cx;
    double b = ax > cx ? ax : cx;
    double x = bx;
    double w = bx;
    double v = bx;
    double fx = 0.0;
    double dx = 0.0;
    int stop = 0;
    if (m_rFunction.Evaluate(x, fx, dx, stop) != 1000)
        return 1001;
    fx *= sign;
    dx *= sign;
    double fw = fx, fv = fx;
    double dw = dx, dv = dx;
    double d = 0.0;
    double e = 0.0;

    for (uint32_t iter = 0; iter < m_ulMaxIterations; ++iter) {
        double const xm = 0.5 * (a + b);
        // The fixed 1e-12 keeps the tolerance above zero when x is at or near 0.
        double const tol1 = tolerance * gkos_Fabs(x) + 1e-12;
        double const tol2 = 2.0 * tol1;
        // Holds once both ends of the bracket are within tol2 of x.
        if (gkos_Fabs(x - xm) <= (tol2 - 0.5 * (b - a))) {
            xOut = x;
            fxOut = fx;
            return 1000;
        }
        if (gkos_Fabs(e) > tol1) {
            // This default deliberately lands outside the bracket, so a secant that cannot be
            // formed is rejected below. For a = 0, b = 1 and x = 0.4 it gives u1 = 2.4, and (0 -
            // 2.4) * (2.4 - 1) is negative.
            double d1 = 2.0 * (b - a);
            double d2 = d1;
            if (dw != dx)
                d1 = (w - x) * dx / (dx - dw);
            if (dv != dx)
                d2 = (v - x) * dx / (dx - dv);
            double const u1 = x + d1;
            double const u2 = x + d2;
            // The first product is positive only strictly between a and b; the second condition
            // demands a step that goes downhill.
            int const ok1 = (a - u1) * (u1 - b) > 0.0 && dx * d1 <= 0.0;
            int const ok2 = (a - u2) * (u2 - b) > 0.0 && dx * d2 <= 0.0;
            double const olde = e;
            e = d;
            if (ok1 || ok2) {
                if (ok1 && ok2)
                    d = gkos_Fabs(d1) < gkos_Fabs(d2) ? d1 : d2;
                else if (ok1)
                    d = d1;
                else
                    d = d2;
                // A secant step must be at most half the step before last; otherwise the bracket
                // is halved, which prevents slow creeping.
                if (gkos_Fabs(d) <= gkos_Fabs(0.5 * olde)) {
                    double const u = x + d;
                    if (u - a < tol2 || b - u < tol2)
                        d = (xm - x) >= 0.0 ? tol1 : -tol1;
                } else {
                    // The sign of the slope tells which side descends: a rising function at x
                    // sends the search towards a, a falling one towards b.
                    e = dx >= 0.0 ? a - x : b - x;
                    d = 0.5 * e;
                }
            } else {
                e = dx >= 0.0 ? a - x : b - x;
                d = 0.5 * e;
            }
        } else {
            e = dx >= 0.0 ? a - x : b - x;
            d = 0.5 * e;
        }

        double u = 0.0;
        double fu = 0.0;
        double du = 0.0;
        if (gkos_Fabs(d) >= tol1) {
            u = x + d;
            if (m_rFunction.Evaluate(u, fu, du, stop) != 1000)
                return 1001;
            fu *= sign;
            du *= sign;
        } else {
            // Points closer than tol1 are not worth comparing, so the move is at least that long.
            // If even this downhill move gives a larger value, x is the minimum.
            u = x + (d >= 0.0 ? tol1 : -tol1);
            if (m_rFunction.Evaluate(u, fu, du, stop) != 1000)
                return 1001;
            fu *= sign;
            du *= sign;
            if (fu > fx) {
                xOut = x;
                fxOut = fx;
                return 1000;
            }
        }

        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            // The order matters: each point is handed down before it is overwritten, v from w, w
            // from x, and then x from u.
            v = w, fv = fw, dv = dw;
            w = x, fw = fx, dw = dx;
            x = u, fx = fu, dx = du;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            // x, w and v start out equal, so the equality tests let the first worse points replace
            // the duplicates.
            if (fu <= fw || w == x) {
                v = w, fv = fw, dv = dw;
                w = u, fw = fu, dw = du;
            } else if (fu < fv || v == x || v == w) {
                v = u, fv = fu, dv = du;
            }
        }
    }
    GK_REPORT(1001);
    return 1001;
}

// Requires fNeg < 0 at tNeg and fPos > 0 at tPos, though tNeg may be the larger parameter. From
// tNeg = 2 and tPos = 0, a value of 0.5 at the midpoint 1 moves tPos to 1. When the depth runs
// out, the negative end is the answer.
long GkLocalSolve1d::SolveByBisection(unsigned long depth, double tNeg, double tPos, double fNeg, double fPos,
                                      double& t, double& f)
{
    // Iterative form of the halving recursion: each level keeps the half in
    // which the sign changes.
    for (;;) {
        if (depth == 0) {
            t = tNeg;
            f = fNeg;
            return 1000;
        }
        double const m = (tNeg + tPos) / 2.0;
        // In double precision this means in effect that the midpoint has rounded onto one of the
        // ends, so halving can gain nothing more.
        if (1e-24 * gkos_Fabs(m) > gkos_Fabs(m - tPos) || 1e-24 * gkos_Fabs(m) > gkos_Fabs(m - tNeg)) {
            t = tNeg;
            f = fNeg;
            return 1000;
        }
        double fm = 0.0;
        double dfm = 0.0;
        int stop = 0;
        if (m_rFunction.Evaluate(m, fm, dfm, stop) != 1000)
            return 1001;
        if (stop || fm == 0.0) {
            t = m;
            f = fm;
            return 1000;
        }
        double const am = gkos_Fabs(fm);
        // A midpoint value farther from zero than the end of the same sign means the function does
        // not run steadily through the bracket, as near a jump. Halving stops and the end nearer
        // zero wins: with -1, 2 and a midpoint value of 5, that is tNeg.
        if ((am > gkos_Fabs(fNeg) && am > gkos_Fabs(fPos)) || (fm > 0.0 && am > gkos_Fabs(fPos)) ||
            (fm < 0.0 && am > gkos_Fabs(fNeg))) {
            if (gkos_Fabs(fPos) > gkos_Fabs(fNeg)) {
                t = tNeg;
                f = fNeg;
            } else {
                t = tPos;
                f = fPos;
            }
            return 1000;
        }
        if (fm > 0.0) {
            tPos = m;
            fPos = fm;
        } else {
            tNeg = m;
            fNeg = fm;
        }
        --depth;
    }
}
