// The blend builder across boundary sections. Sections keep what they are
// given; the interpolation comes with the blend-surface builders and until
// then answers 1001.

#include "GkBlendSurface.h"

#include "gkos_error.h"

GkBlendSection::GkBlendSection(GkBSplineCurve* curve, GkSurface* surface, int parameterType, int)
    : GkBlendSection()
{
    m_p3DCurve = curve;
    m_pSurface = surface;
    m_eParameterType = parameterType;
}

GkBlendSurface::GkBlendSurface(double tolerance_, double angleTolerance_, double tolerance3_, double tolerance4_)
    : GkAdvancedSurfacing(tolerance_, angleTolerance_, tolerance3_, tolerance4_)
{
}

GkBlendSurface::~GkBlendSurface() {}

long GkBlendSurface::InterpolateCurves(const GkContext&, const GkTA<GkBlendSection*>&, int, unsigned long, int,
                                       double, GkSurface*& surface) const
{
    surface = nullptr;
    gkos_ErrorMessage(1001L, "GkBlendSurface", (unsigned long)__LINE__, (char const*)0);
    return 1001;
}
