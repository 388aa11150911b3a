#ifndef GKSURFACESILHOUETTE_H
#define GKSURFACESILHOUETTE_H

// The silhouette tracer of a surface over a parameter box, seen along a view
// direction (parallel view) or from an eye point (perspective view): the
// curves where the line of sight touches the surface, e.n = 0. The base
// tracer does the whole trace; this class supplies the silhouette condition,
// the curve tangent, singular points (where a curve ends and new ones start),
// the search on the sides of the box and the pruning of patches.

#include "GkExtent2d.h"
#include "GkLocalSolve1d.h"
#include "GkSurfaceTracer.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkSolutionArray;
class GkSurface;

class GkSurfaceSilhouette : public GkSurfaceTracer {
public:
    // With perspective 0 the view is a direction and is unitized (a vector
    // not longer than 1e-12 is an assertion); otherwise it is the eye point.
    // The surface is borrowed and must outlive the tracer.
    GkSurfaceSilhouette(const GkSurface* surface, const GkExtent2d& uvBox, int perspective, const GkVector3d& view);
    virtual ~GkSurfaceSilhouette();

    // Overrides, in the base's slot order.
    // A patch leaf that cannot hold a silhouette point answers 0.
    virtual long BranchMayContainAnswers(GkTreeNode** node);
    // Pulls guess onto the silhouette; from and to are not used.
    virtual long LocalPointSolve(const GkTracePnt& from, const GkVector2d& guess, GkTracePnt& to, int& found,
                                 GkVector2d& uv) const;
    virtual long ComputePointValues(const GkVector2d& uv, GkTracePnt& point, GkTracePnt* previous, double* extra);
    virtual long FindSolutionsOnBoundaryCurve(const GkBSplineCurve& curve, const GkExtent1d& interval,
                                              unsigned long side, GkSurfParamType direction,
                                              GkSolutionArray& solutions) const;
    virtual int DoesPointLieOnCurve(GkVector2d& uv, int refine) const;

    const GkVector3d& GetView() const { return m_vView; }
    int IsPerspective() const { return m_bPerspective; }

    GkSurfaceSilhouette(const GkSurfaceSilhouette&) = delete;
    GkSurfaceSilhouette& operator=(const GkSurfaceSilhouette&) = delete;

    int m_bPerspective;
    GkVector3d m_vView; // the unit view direction, or the eye point
};

// The function whose root along a UV segment locates a singular silhouette
// point: mode 1 the Gaussian curvature, mode 0 the view component along the
// principal direction it is smaller along. Everything is borrowed.
class GkFindSilSingEFO : public GkEvalFunctionObject {
public:
    GkFindSilSingEFO(const GkSurface& surface, const GkVector2d& from, const GkVector2d& to, int mode, int perspective,
                     const GkVector3d& view);
    virtual ~GkFindSilSingEFO();
    virtual long Evaluate(double s, double& f, double& df, int& done);

    const GkSurface* m_pSurface;
    const GkVector2d* m_pFrom;
    const GkVector2d* m_pTo;
    int m_lMode;
    int m_bPerspective;
    const GkVector3d* m_pView;
};

#endif
