#ifndef GKSURFACEDROPCURVE_H
#define GKSURFACEDROPCURVE_H

// The tracer of a space curve dropped onto a surface: every curve point goes
// along the surface normal to its foot point, and the traced result comes back
// as UV curves parameterised like the input curve. The curve is cut first
// where its image can change character (box sides, creases of the surface and
// of the curve); each piece is traced from one start point to its end break.
// The march runs in the curve's own parameter: a trace point's marching
// parameter is the curve parameter at which it was solved.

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

    // Overrides, in the base's slot order.
    // Traces (a given tolerance replaces the tracer's own), appends the traced
    // curves to the arrays given (the caller owns them) and one value per
    // curve. 1006 when the surface has no cache. On a failure nothing is
    // appended.
    virtual long DoTrace(const GkContext& context, const double* tolerance, const double* angleTolerance,
                         GkTA<GkCurve*>* spaceCurves, GkTA<GkCurve*>* uvCurves, GkTA<double>* values);
    virtual int IsPointOnCurve(const GkVector3d& xyz, const GkTA<GkCurve*>& curves) const;
    virtual long FindBoundaryStartPoints(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves, GkTA<double>& deviations);
    virtual long ComputeSpanDeviation(const GkTracePnt& a, const GkTracePnt& b, double step, double& deviation,
                                      int& accepted);
    virtual long LocalPointSolve(const GkTracePnt& previous, const GkVector2d& guess, GkTracePnt& result, int& found,
                                 GkVector2d& uv) const;
    virtual long FindInteriorCurves(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves, GkTA<double>& deviations);
    virtual long ComputeStepSize(GkTracePnt& point, double proposed, double& step);
    virtual long ComputePointValues(const GkVector2d& uv, GkTracePnt& point, GkTracePnt* previous, double* extra);
    virtual long ComputeNextPoint(GkTracePnt& previous, double step, GkTracePnt& next, int& accepted,
                                  double& deviation, double& angle, int& atBoundary, int& stop);
    virtual long TestPoint(GkTracePnt& point, int& stop);

    // Traces one piece from its start point to the next break and appends its
    // curves (none when the march gives fewer than two distinct points).
    virtual long TraceCurve2(GkTracePnt& start, GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves,
                             GkTA<double>& deviations);

    GkSurfaceDropCurve(const GkSurfaceDropCurve&) = delete;
    GkSurfaceDropCurve& operator=(const GkSurfaceDropCurve&) = delete;

    const GkBSplineCurve* m_pCurve;
    GkExtent1d m_eCurveExtent;
    GkExtent1d m_eSegment;      // the piece being worked on
    GkExtent2d m_eWorkingDomain; // the box of the local solves and the evaluation sides
    int m_bCurveIsOnSurface;
    GkTA<double>* m_pKnots;  // owned: the distinct knots of the curve
    GkTA<double>* m_pBreaks; // owned: ascending parameters that cut the curve into pieces
};

#endif
