// The silhouette tracer. Its point conditions are not built yet: a trace
// checks its surface and then fails cleanly.

#include "GkSurfaceSilhouette.h"

#include "GkSurface.h"
#include "GkSurfaceGeomInternal.h"
#include "gkos_error.h"

#define GKSIL_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkSurfaceSilhouette", (unsigned long)__LINE__, (char const*)0)

GkSurfaceSilhouette::GkSurfaceSilhouette(const GkSurface* surface, const GkExtent2d& uvBox, int perspective,
                                         const GkVector3d& view)
    : GkSurfaceTracer(surface, uvBox), m_bPerspective(perspective), m_vView(view)
{
    if (!perspective) {
        if (!(m_vView.Length() > 1e-12))
            gkos_ErrorMessage(1005L, "GkSurfaceSilhouette", (unsigned long)__LINE__, "GK_ASSERT");
        else
            m_vView.Unitize();
    }
}

GkSurfaceSilhouette::~GkSurfaceSilhouette() {}

long GkSurfaceSilhouette::DoTrace(const GkContext&, const double* tolerance, const double* angleTolerance,
                                  GkTA<GkCurve*>*, GkTA<GkCurve*>*, GkTA<double>*)
{
    if (tolerance)
        m_dTolerance = *tolerance;
    if (angleTolerance)
        m_dAngleTolerance = *angleTolerance;
    if (!m_pSurface || !gksurfgeom_GetSurfaceCache(m_pSurface)) {
        GKSIL_REPORT(1006);
        return 1006;
    }
    GKSIL_REPORT(1001);
    return 1001;
}
