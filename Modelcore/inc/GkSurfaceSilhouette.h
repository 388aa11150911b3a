#ifndef GKSURFACESILHOUETTE_H
#define GKSURFACESILHOUETTE_H

// The silhouette tracer of a surface over a parameter box, seen along a view
// direction (parallel view) or from an eye point (perspective view). It is a
// surface tracer that supplies the tracer's point conditions; until those are
// built a trace fails with 1001.

#include "GkExtent2d.h"
#include "GkSurfaceTracer.h"
#include "GkTArray.h"
#include "GkVector3d.h"

class GkContext;
class GkCurve;
class GkSurface;

class GkSurfaceSilhouette : public GkSurfaceTracer {
public:
    // With perspective 0 the view is a direction and is unitized (a vector
    // not longer than 1e-12 is an assertion); otherwise it is the eye point.
    // The surface is borrowed and must outlive the tracer.
    GkSurfaceSilhouette(const GkSurface* surface, const GkExtent2d& uvBox, int perspective, const GkVector3d& view);
    virtual ~GkSurfaceSilhouette();

    // Traces (given tolerances replace the tracer's own) and appends the
    // silhouette curves to the arrays given; the caller owns them. 1006 when
    // the surface has no cache.
    virtual long DoTrace(const GkContext& context, const double* tolerance, const double* angleTolerance,
                         GkTA<GkCurve*>* spaceCurves, GkTA<GkCurve*>* uvCurves, GkTA<double>* values);

    const GkVector3d& GetView() const { return m_vView; }
    int IsPerspective() const { return m_bPerspective; }

    GkSurfaceSilhouette(const GkSurfaceSilhouette&) = delete;
    GkSurfaceSilhouette& operator=(const GkSurfaceSilhouette&) = delete;

private:
    int m_bPerspective;
    GkVector3d m_vView;
};

#endif
