// The corner builder of the blend surfaces. Its construction comes with the
// blend surfaces; until then every corner is refused after the input checks.

#include "GkBlendSurface.h"

#include "gkos_error.h"

#define GKBLEND_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBlendSurface", (unsigned long)__LINE__, (char const*)0)

long GkBlendSurface::CreateCornerBlend(const GkContext&, const GkTA<GkCurve*>& curves, const GkTA<int>&,
                                       const GkTA<GkBSplineCurve*>& uvCurves, const GkTA<GkSurface*>& surfaces,
                                       double, double, int, int, const double*, GkTA<GkSurface*>& result,
                                       GkTA<GkCurve*>&, int& spareFlag)
{
    result.SetSize(0);
    spareFlag = 0;
    if (curves.GetSize() < 3 || uvCurves.GetSize() < 3 || surfaces.GetSize() < 3) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    GKBLEND_REPORT(1001);
    return 1001;
}
