// Curves mapped through a space deformer.

#include "GkDeformedCurve.h"

#define DEFORMED_REPORT(code) gkos_ErrorMessage((long)(code), "GkDeformedCurve", __LINE__, (unsigned short const*)0)
#define NOT_BUILT (DEFORMED_REPORT(1001), 1001L)

GkDeformedCurve::GkDeformedCurve(unsigned long dimension, const GkCurve& base, const GkExtent1d& interval,
                                 GkSpaceDeformer* deformer)
    : GkCurve(dimension), m_rBase(base), m_pDeformer(deformer), m_sInterval(interval)
{
    if (m_pDeformer)
        m_pDeformer->ResetMaxDeform();
}

GkDeformedCurve::~GkDeformedCurve() {}

void GkDeformedCurve::Dump() const
{
    gkos_WriteBuffer("GkDeformedCurve Dump\n");
}

long GkDeformedCurve::Evaluate(double, unsigned long, int, GkVector3d*) const
{
    return NOT_BUILT;
}

long GkDeformedCurve::EvaluatePoint(double, GkVector3d&) const
{
    return NOT_BUILT;
}

long GkDeformedCurve::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    long status = m_rBase.GetKnots(knots, multiplicities);
    if (status != 1000)
        DEFORMED_REPORT(status);
    return status;
}

int GkDeformedCurve::CheckDeformationMagnitude(double tolerance) const
{
    if (!m_pDeformer)
        return 0;
    return m_pDeformer->GetMaxDeform().Length() > tolerance ? 1 : 0;
}
