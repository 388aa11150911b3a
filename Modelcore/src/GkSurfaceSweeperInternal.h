#ifndef GKSURFACESWEEPERINTERNAL_H
#define GKSURFACESWEEPERINTERNAL_H

// Shared by the sources of the sweep-surface family: its reports name the
// family, and its working copies are released by small guards.

#include "gkos_error.h"

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkExtent1d;

#define GKSWEEP_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkSurfaceSweeper", (unsigned long)__LINE__, (char const*)0)

// Reports the status and returns it from the calling operation.
#define SWEEP_FAIL(code)        \
    do {                        \
        long const s_ = (code); \
        GKSWEEP_REPORT(s_);     \
        return s_;              \
    } while (0)

// Returns a failing status after reporting it.
#define SWEEP_CHECK(expr)             \
    do {                              \
        long const c_ = (expr);       \
        if (c_ != 1000) {             \
            GKSWEEP_REPORT(c_);       \
            return c_;                \
        }                             \
    } while (0)

// A plain B-spline copy of any B-spline curve (analytic kinds included), so
// that the sweeper may edit its control points; null when the copy fails.
GkBSplineCurve* my_sweep_copy(const GkContext& context, const GkBSplineCurve& curve);

// The normalised position of t in the interval: snapped onto an end within
// 1e-12, clamped to [0, 1]; 0 for an interval of no length.
double my_sweep_fraction(const GkExtent1d& interval, double t);

// Deletes one curve when the scope ends unless released.
class GkSweepCurveGuard {
public:
    explicit GkSweepCurveGuard(GkCurve* curve) : m_pCurve(curve) {}
    ~GkSweepCurveGuard();
    GkCurve* Release()
    {
        GkCurve* c = m_pCurve;
        m_pCurve = nullptr;
        return c;
    }
    // Deletes the curve held so far and holds this one.
    void Reset(GkCurve* curve);
    GkSweepCurveGuard(const GkSweepCurveGuard&) = delete;
    GkSweepCurveGuard& operator=(const GkSweepCurveGuard&) = delete;

private:
    GkCurve* m_pCurve;
};

#endif
