// The drop-curve tracer. Its driver and steps are not built yet: a trace
// checks its surface and then fails cleanly.

#include "GkSurfaceDropCurve.h"

#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceGeomInternal.h"
#include "gkos_error.h"

#define GKSDC_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkSurfaceDropCurve", (unsigned long)__LINE__, (char const*)0)

GkSurfaceDropCurve::GkSurfaceDropCurve(const GkSurface* surface, const GkExtent2d& uvBox, const GkBSplineCurve& curve,
                                       const GkExtent1d& tInterval)
    : GkSurfaceTracer(surface, uvBox), m_rCurve(curve), m_sTInterval(tInterval), m_bCurveIsOnSurface(0)
{
}

GkSurfaceDropCurve::~GkSurfaceDropCurve() {}

long GkSurfaceDropCurve::DoTrace(const GkContext&, const double* tolerance, const double*, GkTA<GkCurve*>*,
                                 GkTA<GkCurve*>*, GkTA<double>*)
{
    if (tolerance)
        m_dTolerance = *tolerance;
    if (!m_pSurface || !gksurfgeom_GetSurfaceCache(m_pSurface)) {
        GKSDC_REPORT(1006);
        return 1006;
    }
    GKSDC_REPORT(1001);
    return 1001;
}
