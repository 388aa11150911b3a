#ifndef GKLOCALSOLVE1D_H
#define GKLOCALSOLVE1D_H

// Local solver for one scalar function of one parameter: a root by bounded,
// damped Newton steps with a bisection polish, or a local extremum by Brent's
// method with derivatives once the iterates bracket one.

#include "GkExtent1d.h"
#include "gkos_error.h"

#include <cstdint>

// The function and its derivative, supplied by the caller.
class GkEvalFunctionObject {
public:
    GkEvalFunctionObject() {}
    virtual ~GkEvalFunctionObject();

    // Writes f(t) and f'(t), and always writes stop (1: take t as the answer).
    // Returns 1000 on success.
    virtual long Evaluate(double t, double& f, double& df, int& stop);
};

enum GkLocalSolverAlgorithmType {
    GK_LOCAL_SOLVE_ROOT = 0,               // Newton root finding
    GK_LOCAL_SOLVE_ROOT_ALWAYS_FOUND = 1,  // as 0, the last point always counts as found
    GK_LOCAL_SOLVE_ROOT_OR_MAXIMUM = 2,    // as 0, hands a bracketed maximum to Brent
    GK_LOCAL_SOLVE_ROOT_OR_MINIMUM = 3     // as 0, hands a bracketed minimum to Brent
};

class GkLocalSolve1d {
public:
    GkLocalSolve1d(GkEvalFunctionObject& function, const GkExtent1d& interval, int periodic);
    virtual ~GkLocalSolve1d();

    long SetDesiredAccuracy(double accuracy)
    {
        m_dDesiredAccuracy = accuracy;
        return 1000;
    }
    void SetSolverAlgorithm(GkLocalSolverAlgorithmType algorithm) { m_eAlgorithm = algorithm; }

    // Solves from t0 (inside the closed interval). Returns 1000 with the outcome
    // in found, t, m_dFunctionValue and m_lStatus; 1007 for a start outside the
    // interval; 1001 when the function cannot be evaluated or no step fits.
    long SolveIt(double t0, double acceptableError, int& found, double& t);

    // Extremum search inside the bracket [min(ax, cx), max(ax, cx)] from bx.
    // With maximise set, fx is the negated value of f at x.
    long SolveByBrent(double ax, double bx, double cx, double tolerance, int maximise, double& x, double& fx);

    // Bisection between a negative and a positive function value.
    long SolveByBisection(unsigned long depth, double tNeg, double tPos, double fNeg, double fPos, double& t,
                          double& f);

    GkExtent1d m_Interval;
    GkLocalSolverAlgorithmType m_eAlgorithm;
    GkEvalFunctionObject& m_rFunction;
    double m_dDesiredAccuracy;
    double m_dAcceptableError;
    uint32_t m_ulMaxIterations;
    uint32_t m_ulClampLimit;
    int m_bPeriodic;

    int m_bNegativeSeen;
    double m_dNegativeValue;
    double m_dNegativeParameter;
    int m_bPositiveSeen;
    double m_dPositiveValue;
    double m_dPositiveParameter;

    double m_dSecondPrevT, m_dSecondPrevF, m_dSecondPrevDF;
    double m_dPrevT, m_dPrevF, m_dPrevDF;
    double m_dCurrT, m_dCurrF, m_dCurrDF;

    uint32_t m_ulIterations;
    double m_dFunctionValue;
    uint32_t m_ulLowerClamps;
    uint32_t m_ulUpperClamps;
    long m_lStatus;

private:
    GkLocalSolve1d(const GkLocalSolve1d&) = delete;
    GkLocalSolve1d& operator=(const GkLocalSolve1d&) = delete;
};

#endif
