#ifndef GKINTEGRATOR_H
#define GKINTEGRATOR_H

// Definite integrals of scalar functions and adaptive integration of systems
// of first-order ordinary differential equations.
//
// The state vectors of the ODE steppers and of their derivative objects are
// indexed from 1 to the number of equations (element 0 carries nothing); only
// the driver's own result vector is indexed from 0.

#include "GkTArray.h"
#include "gkos_error.h"

#include <cstdint>

// The integrand g(x) of a definite integral.
class GkIntegFuncEvalObj {
public:
    GkIntegFuncEvalObj() {}
    virtual ~GkIntegFuncEvalObj();

    // Writes g(x); 1000 on success.
    virtual long Evaluate(double x, double& g) const;
};

// The method of IntegrateIt; every value uses the adaptive Runge-Kutta driver.
enum GkIntegratorAlgorithmType {
    GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA = 0
};

class GkIntegrator {
public:
    explicit GkIntegrator(const GkIntegFuncEvalObj& integrand);
    ~GkIntegrator() {}

    // The integral of g over [a, b] to the relative accuracy. Returns 1000, or
    // the failure status of the integration (result 0 then).
    long IntegrateIt(double a, double b, GkIntegratorAlgorithmType algorithm, double accuracy, double& result);

    // The interval and relative tolerance that QRomberg and QSimpsons work on.
    void SetLimits(double lower, double upper, double tolerance)
    {
        m_dLowerLimit = lower;
        m_dUpperLimit = upper;
        m_dTolerance = tolerance;
    }

    // The n-th refinement of the trapezoid rule over [a, b]; call with
    // n = 1, 2, 3, ... in turn for one interval.
    long Trapazoid(double a, double b, unsigned long n, double& result);
    long QRomberg(double& result);
    long QSimpsons(double& result);

    // Neville interpolation through (xa[i], ya[i]), i = 1..n (at most 1000),
    // at x; dy is the error estimate.
    long PolynomialInterpolation(const double* xa, const double* ya, unsigned long n, double x, double& y,
                                 double& dy);

private:
    GkIntegrator(const GkIntegrator&) = delete;
    GkIntegrator& operator=(const GkIntegrator&) = delete;

    const GkIntegFuncEvalObj& m_rIntegrand;
    double m_dTrapezoidSum;
    double m_dLowerLimit;
    double m_dUpperLimit;
    double m_dTolerance;
    uint32_t m_ulSplitDepth;
};

// The right-hand side f(x, y) of y' = f(x, y).
class GkODEIntegFuncEvalObj {
public:
    GkODEIntegFuncEvalObj() {}
    virtual ~GkODEIntegFuncEvalObj();

    // Writes dydx[1..nvar] = f(x, y); 1000 on success.
    virtual long Evaluate(double x, GkTA<double>& y, GkTA<double>& dydx) const;
};

// y' = g(x) for a scalar integrand g.
class GkODEEval : public GkODEIntegFuncEvalObj {
public:
    explicit GkODEEval(const GkIntegFuncEvalObj& integrand) : m_rIntegrand(integrand) {}
    virtual ~GkODEEval();
    virtual long Evaluate(double x, GkTA<double>& y, GkTA<double>& dydx) const;

private:
    const GkIntegFuncEvalObj& m_rIntegrand;
};

class GkODEIntegrator {
public:
    GkODEIntegrator(const GkODEIntegFuncEvalObj& derivatives, unsigned long maximumSteps, double scaleFloor);
    ~GkODEIntegrator();

    // Integrates from x1 to x2 starting from the zero state; y gives the number
    // of equations and receives the result (indexed from 0).
    long RungeKuttaODEIntegrate(GkTA<double>& y, double x1, double x2, double accuracy, double firstStep,
                                double minimumStep, unsigned long& goodSteps, unsigned long& badSteps,
                                const GkTA<double>* scaleMinimum);

    long RungeKutta5thOrderStep(GkTA<double>& y, GkTA<double>& dydx, double& x, double trialStep, double accuracy,
                                GkTA<double>& scales, double& stepDone, double& nextStep);
    long RungeKuttaCashKarpAdvance(GkTA<double>& y, GkTA<double>& dydx, double x, double h, GkTA<double>& yOut,
                                   GkTA<double>& error);
    long RungeKuttaAdvance(GkTA<double>& y, GkTA<double>& dydx, double x, double h, GkTA<double>& yOut);

    long BulirschStoerStep(GkTA<double>& y, GkTA<double>& dydx, double& x, double trialStep, double accuracy,
                           GkTA<double>& scales, double& stepDone, double& nextStep);
    long ModifiedMidpointStep(GkTA<double>& y, GkTA<double>& dydx, double xStart, double totalStep,
                              unsigned long substeps, GkTA<double>& yOut);
    long PolynomialExtrapolation(unsigned long index, double xEstimate, GkTA<double>& yEstimate,
                                 GkTA<double>& yExtrapolated, GkTA<double>& error);

private:
    GkODEIntegrator(const GkODEIntegrator&) = delete;
    GkODEIntegrator& operator=(const GkODEIntegrator&) = delete;

    // Sizes the extrapolation tableau for nvar equations (rows 0..nvar).
    void my_SizeTableau(unsigned long nvar);

    uint32_t m_ulMaximumSteps;
    double m_dScaleFloor;

    // Classical step.
    GkTA<double> m_RkMidDerivs;
    GkTA<double> m_RkTrialDerivs;
    GkTA<double> m_RkTrialState;
    // Error-controlled step.
    GkTA<double> m_StepError;
    GkTA<double> m_StepTrial;
    // Cash-Karp stages.
    GkTA<double> m_CkStage2;
    GkTA<double> m_CkStage3;
    GkTA<double> m_CkStage4;
    GkTA<double> m_CkStage5;
    GkTA<double> m_CkStage6;
    GkTA<double> m_CkState;
    // Driver.
    GkTA<double> m_DriverScales;
    GkTA<double> m_DriverState;
    GkTA<double> m_DriverDerivs;
    // Bulirsch-Stoer.
    GkTA<double> m_BsAbscissae;
    GkTA<double> m_BsTableau;
    GkTA<double> m_BsCorrection;
    GkTA<double> m_BsColumnErrors;
    GkTA<double> m_BsError;
    GkTA<double> m_BsSaved;
    GkTA<double> m_BsSequence;
    GkTA<double*> m_BsTableauRows;
    // Modified midpoint.
    GkTA<double> m_MidpointPrev;
    GkTA<double> m_MidpointNext;

    const GkODEIntegFuncEvalObj& m_rDerivatives;

    int m_bBsFirst;
    uint32_t m_ulBsKmax;
    uint32_t m_ulBsKopt;
    double m_dBsPreviousTolerance;
    double m_dBsNextX;
    double m_adBsWork[10];
    double m_adBsAlf[9][9];
};

#endif
