#ifndef GKLOCALSOLVEND_H
#define GKLOCALSOLVEND_H

// Local solver for a square system of n equations in n variables by damped
// Newton steps, optionally confined to a box whose dimensions may be periodic.

#include "GkExtentNd.h"
#include "GkMatrix.h"
#include "GkTArray.h"
#include "gkos_error.h"

#include <cstdint>

// The equations, supplied by the caller.
class GkEvalNFunctionsObject {
public:
    GkEvalNFunctionsObject() {}
    virtual ~GkEvalNFunctionsObject();

    // Fills values[0..n-1] (already sized by the solver) and, when jacobian is
    // not null, the n x n matrix of dF_r/dx_c. Always writes stop (1: take x as
    // the solution). Returns 1000 on success.
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& values, GkMatrix* jacobian, int& stop);

    // Finite-difference Jacobian at x for objects without analytic derivatives;
    // values must hold F(x). x is perturbed in place and restored.
    long ComputeJacobian(GkTA<double>& x, const GkTA<double>& values, GkMatrix& jacobian);
};

enum GkBoundaryHandlerType {
    GK_BOUNDARY_HANDLER_HIT_COUNT = 0,   // stop after more counted boundary hits (either end) than the handler value
    GK_BOUNDARY_HANDLER_ALL_CLAMPED = 1  // stop the third time every variable was clamped
};

class GkLocalSolveNd {
public:
    GkLocalSolveNd(GkEvalNFunctionsObject& functions, const GkExtentNd* box, const GkTA<int>* periodic);
    virtual ~GkLocalSolveNd();

    void SetDesiredAccuracy(double accuracy) { m_dDesiredAccuracy = accuracy; }
    void SetMaximumItterations(unsigned long count) { m_ulMaxIterations = (uint32_t)count; }
    void SetBoundaryHandler(GkBoundaryHandlerType type, unsigned long value)
    {
        m_eBoundaryHandler = type;
        m_ulBoundaryHandlerValue = (uint32_t)value;
    }
    void SetStepCuttingEnabled(int enabled) { m_bStepCutting = enabled; }

    // Always 1000; the outcome is in found and m_lStatus, the point in answer.
    long SolveIt(const GkTA<double>& start, double acceptableError, int& found, GkTA<double>& answer);

    GkEvalNFunctionsObject& m_rFunctions;
    double m_dDesiredAccuracy;
    double m_dAcceptableError;
    uint32_t m_ulMaxIterations;
    const GkExtentNd* m_pBox;
    const GkTA<int>* m_pPeriodic;
    GkBoundaryHandlerType m_eBoundaryHandler;
    uint32_t m_ulBoundaryHandlerValue;
    int m_bStepCutting;
    uint32_t m_ulIterations;
    long m_lStatus;

private:
    GkLocalSolveNd(const GkLocalSolveNd&) = delete;
    GkLocalSolveNd& operator=(const GkLocalSolveNd&) = delete;
};

#endif
