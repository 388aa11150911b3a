#ifndef GKSURFACEDROPCURVE_H
#define GKSURFACEDROPCURVE_H

// The tracer of a space curve dropped onto a surface: it follows the curve's
// image in the surface's parameter box and splits the result where the curve
// leaves the surface. It is a surface tracer with its own driver and steps;
// until those are built a trace fails with 1001.

#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSurfaceTracer.h"
#include "GkTArray.h"

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkSurface;

class GkSurfaceDropCurve : public GkSurfaceTracer {
public:
    // Everything is borrowed and must outlive the tracer.
    GkSurfaceDropCurve(const GkSurface* surface, const GkExtent2d& uvBox, const GkBSplineCurve& curve,
                       const GkExtent1d& tInterval);
    virtual ~GkSurfaceDropCurve();

    // Non-zero: the curve is known to lie on the surface.
    void SetCurveIsOnSurface(int onSurface) { m_bCurveIsOnSurface = onSurface; }
    int GetCurveIsOnSurface() const { return m_bCurveIsOnSurface; }

    // Traces (a given tolerance replaces the tracer's own), appends the traced
    // curves to the arrays given (the caller owns them) and one value per
    // curve. 1006 when the surface has no cache.
    virtual long DoTrace(const GkContext& context, const double* tolerance, const double* secondValue,
                         GkTA<GkCurve*>* spaceCurves, GkTA<GkCurve*>* uvCurves, GkTA<double>* values);

    GkSurfaceDropCurve(const GkSurfaceDropCurve&) = delete;
    GkSurfaceDropCurve& operator=(const GkSurfaceDropCurve&) = delete;

private:
    const GkBSplineCurve& m_rCurve;
    GkExtent1d m_sTInterval;
    int m_bCurveIsOnSurface;
};

#endif
