#ifndef GKSURFACETRACER_H
#define GKSURFACETRACER_H

// The generic tracer of curves that lie on one surface and are defined by a
// condition on its points (silhouettes, dropped curves). The base class owns
// start points on the sides of a parameter box, marching with step control,
// end and closure tests, interior loops and the output as 3D and UV curves; a
// subclass supplies the condition through four hooks. The hooks fail in the
// base class instead of being abstract, so the base can be instantiated.

#include "GkDerivSurfDefinition.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkGlobalSolver.h"
#include "GkMemBlockMgr.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkTList.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>
#include <type_traits>

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkSolutionArray;
class GkSurface;

// Point types of a traced curve.
enum { GK_TRACE_ORDINARY = 0, GK_TRACE_END = 1, GK_TRACE_ISOLATED = 2 };

// One point of a traced curve. Pool elements arrive zero-filled without a
// constructor; zero equals an ordinary point with every value 0.
class GkTracePnt : public GkListNode<GkTracePnt> {
public:
    GkTracePnt() = default;

    double m_dArcLength;        // marching parameter; the knots of the output curve
    GkVector3d m_vXYZ[3];       // point, tangent by the marching parameter, hook direction
    GkVector2d m_vUV[3];        // UV point, UV tangent, hook direction
    GkVector3d m_vDerivs[3][3]; // surface data kept by the hooks
    double m_dDeviation;        // accuracy value set by the hooks
    int32_t m_lPointType;       // GK_TRACE_...
};

static_assert(std::is_trivially_copyable<GkTracePnt>::value, "pooled trace points are copied whole");

class GkSurfaceTracer : public GkGlobalSolver {
public:
    // The surface is borrowed and must outlive the tracer.
    GkSurfaceTracer(const GkSurface* surface, const GkExtent2d& domain);
    virtual ~GkSurfaceTracer();

    // Own operations, in slot order.
    virtual long DoTrace(const GkContext& context, const double* tolerance, const double* angleTolerance,
                         GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<double>* deviations);
    virtual int IsPointOnCurve(const GkVector3d& xyz, const GkTA<GkCurve*>& curves) const;
    virtual long FindBoundaryStartPoints(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves, GkTA<double>& deviations);
    virtual long ComputeSpanDeviation(const GkTracePnt& a, const GkTracePnt& b, double step, double& deviation,
                                      int& accepted);
    virtual long LocalPointSolve(const GkTracePnt& previous, const GkVector2d& guess, GkTracePnt& result, int& found,
                                 GkVector2d& uv) const;
    virtual long TraceCurve(GkTracePnt& start, GkTA<GkCurve*>& curves);
    virtual long FindInteriorCurves(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves, GkTA<double>& deviations);
    virtual long ComputeStepSize(GkTracePnt& point, double proposed, double& step);
    virtual long ComputePointValues(const GkVector2d& uv, GkTracePnt& point, GkTracePnt* previous, double* extra);
    virtual long ComputeNextPoint(GkTracePnt& previous, double step, GkTracePnt& next, int& accepted,
                                  double& deviation, double& angle, int& atBoundary, int& stop);
    virtual long TestIsoCurve(GkSurfParamType direction, double value, int& whole);
    virtual long ReverseCurveDirection();
    virtual long FindSolutionsOnBoundaryCurve(const GkBSplineCurve& curve, const GkExtent1d& interval,
                                              unsigned long side, GkSurfParamType direction,
                                              GkSolutionArray& solutions) const;
    virtual int DoesPointLieOnCurve(GkVector2d& uv, int refine) const;
    virtual long TestPoint(GkTracePnt& point, int& stop);

    long AddPointToCurve(GkTracePnt& point);
    long AddStartPoint(GkTracePnt& point);
    long FlushCurve(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves, GkTA<double>& deviations);

    // A fresh zero-filled record of the pool (type 0), or null (reported).
    GkTracePnt* NewPoint();

    GkSurfaceTracer(const GkSurfaceTracer&) = delete;
    GkSurfaceTracer& operator=(const GkSurfaceTracer&) = delete;

    const GkContext* m_pContext;
    const GkSurface* m_pSurface;
    GkExtent2d m_sDomain;
    double m_dAngleTolerance;
    double m_dTolerance;
    GkMemBlockMgr m_sPointPool;
    GkTracePnt* m_pLoopSeed;
    GkTList<GkTracePnt> m_sCurvePoints;
    double m_dDirection;
    int32_t m_lClosed;
    GkTList<GkTracePnt> m_sStartPoints;
};

#endif
