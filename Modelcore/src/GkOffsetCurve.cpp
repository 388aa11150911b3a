// Planar offsets of curves, evaluated through the base curve.

#include "GkOffsetCurve.h"

#define OFFSET_REPORT(code) gkos_ErrorMessage((long)(code), "GkOffsetCurve", __LINE__, (unsigned short const*)0)
#define NOT_BUILT (OFFSET_REPORT(1001), 1001L)

GkOffsetCurve::GkOffsetCurve(unsigned long dimension, const GkCurve& base, const GkExtent1d& interval,
                             const GkVector3d& normal, double distance)
    : GkCurve(dimension), m_rBase(base), m_vNormal(normal), m_dDistance(distance), m_sInterval(interval)
{
    long status = m_vNormal.Unitize();
    if (status != 1000)
        OFFSET_REPORT(status);
}

GkOffsetCurve::~GkOffsetCurve() {}

void GkOffsetCurve::Dump() const
{
    gkos_WriteBuffer("GkOffsetCurve Dump\n");
}

long GkOffsetCurve::Evaluate(double, unsigned long, int, GkVector3d*) const
{
    return NOT_BUILT;
}

long GkOffsetCurve::EvaluatePoint(double, GkVector3d&) const
{
    return NOT_BUILT;
}

long GkOffsetCurve::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    long status = m_rBase.GetKnots(knots, multiplicities);
    if (status != 1000)
        OFFSET_REPORT(status);
    return status;
}
