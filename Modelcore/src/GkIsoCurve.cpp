// Iso-parametric curves of surfaces.

#include "GkIsoCurve.h"

#define ISO_REPORT(code) gkos_ErrorMessage((long)(code), "GkIsoCurve", __LINE__, (unsigned short const*)0)
#define NOT_BUILT (ISO_REPORT(1001), 1001L)

GkIsoCurve::GkIsoCurve(const GkSurface& surface, GkSurfParamType fixedDirection, double value, int fixedSideFlag)
    : GkCurve(3), m_pSurface(&surface), m_eFixedDirection(fixedDirection), m_dFixedValue(value),
      m_bFixedSide(fixedSideFlag)
{
}

GkIsoCurve::~GkIsoCurve() {}

void GkIsoCurve::Dump() const
{
    gkos_WriteBuffer("GkIsoCurve Dump\n");
}

long GkIsoCurve::Evaluate(double, unsigned long, int, GkVector3d*) const
{
    return NOT_BUILT;
}

long GkIsoCurve::EvaluatePoint(double, GkVector3d&) const
{
    return NOT_BUILT;
}

long GkIsoCurve::Evaluate1stApprox(double, int, GkVector3d&, GkVector3d&) const
{
    return NOT_BUILT;
}

long GkIsoCurve::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    knots.ReSet();
    if (multiplicities)
        multiplicities->ReSet();
    return NOT_BUILT;
}

GkExtent1d GkIsoCurve::GetNaturalInterval() const
{
    ISO_REPORT(1001);
    return GkExtent1d(0.0, 0.0);
}
