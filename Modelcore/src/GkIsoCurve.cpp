// Iso-parametric curves of surfaces.

#include "GkIsoCurve.h"

#define ISO_REPORT(code) gkos_ErrorMessage((long)(code), "GkIsoCurve", __LINE__, (unsigned short const*)0)

namespace {

// The value clamped into the surface's natural range of the fixed parameter.
double my_clamp_fixed(const GkSurface& surface, GkSurfParamType fixed, double value)
{
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    double const lo = fixed == GK_SURF_PARAM_U ? domain.GetMin().x : domain.GetMin().y;
    double const hi = fixed == GK_SURF_PARAM_U ? domain.GetMax().x : domain.GetMax().y;
    return value < lo ? lo : (value > hi ? hi : value);
}

} // namespace

GkIsoCurve::GkIsoCurve(const GkSurface& surface, GkSurfParamType fixedDirection, double value, int fixedSideFlag)
    : GkCurve(3), m_pSurface(&surface), m_eFixedDirection(fixedDirection),
      m_dFixedValue(my_clamp_fixed(surface, fixedDirection, value)), m_bFixedSide(fixedSideFlag)
{
}

GkIsoCurve::~GkIsoCurve() {}

void GkIsoCurve::Dump() const
{
    gkos_WriteBuffer("GkIsoCurve Dump\n");
}

long GkIsoCurve::Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const
{
    // The surface's partials along the running parameter, in order.
    GkVector3d buffer[8];
    if (derivatives > 7) {
        ISO_REPORT(1007);
        return 1007;
    }
    long status;
    if (m_eFixedDirection == GK_SURF_PARAM_U)
        status = m_pSurface->Evaluate(GkVector2d(m_dFixedValue, t), 0, derivatives, m_bFixedSide, leftEval, 0, buffer);
    else
        status = m_pSurface->Evaluate(GkVector2d(t, m_dFixedValue), derivatives, 0, leftEval, m_bFixedSide, 0, buffer);
    if (status != 1000) {
        ISO_REPORT(status);
        return status;
    }
    for (unsigned long k = 0; k <= derivatives; ++k)
        out[k] = buffer[k];
    return 1000;
}

long GkIsoCurve::EvaluatePoint(double t, GkVector3d& point) const
{
    return Evaluate(t, 0, 1, &point);
}

long GkIsoCurve::Evaluate1stApprox(double t, int leftEval, GkVector3d& point, GkVector3d& derivative) const
{
    GkVector3d d[2];
    long const status = Evaluate(t, 1, leftEval, d);
    if (status == 1000) {
        point = d[0];
        derivative = d[1];
    }
    return status;
}

long GkIsoCurve::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    return m_pSurface->GetKnots(m_eFixedDirection == GK_SURF_PARAM_U ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, knots,
                                multiplicities);
}

GkExtent1d GkIsoCurve::GetNaturalInterval() const
{
    GkExtent2d const domain = m_pSurface->GetNaturalUVDomain();
    if (m_eFixedDirection == GK_SURF_PARAM_U)
        return GkExtent1d(domain.GetMin().y, domain.GetMax().y);
    return GkExtent1d(domain.GetMin().x, domain.GetMax().x);
}
