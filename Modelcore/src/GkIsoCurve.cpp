// Iso-parametric curves of surfaces.

#include "GkIsoCurve.h"

#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"

#include <typeinfo>

// A macro rather than a function so that __LINE__ gives the line of the failing call. It only
// reports; the methods below still return the status to their caller.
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

// Keeps the address of the surface, not a copy, so the surface must outlive the curve. The fixed
// value is clamped once, here. fixedSideFlag picks the evaluation side for the fixed parameter,
// while leftEval in the evaluators applies to the running one.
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

// The order of the parameters, derivative orders and side flags must swap together with the fixed
// direction. With u fixed and derivatives 2, the surface is asked for order 0 in u and 2 in v, so
// out receives the point, the first and the second v partial and needs room for derivatives + 1
// vectors.
long GkIsoCurve::Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const
{
    // With one order 0 the surface's array is a single row or column: the
    // partials along the running parameter, which are the curve's derivatives.
    long status;
    if (m_eFixedDirection == GK_SURF_PARAM_U)
        status = m_pSurface->Evaluate(GkVector2d(m_dFixedValue, t), 0, derivatives, m_bFixedSide, leftEval, 0, out);
    else
        status = m_pSurface->Evaluate(GkVector2d(t, m_dFixedValue), derivatives, 0, leftEval, m_bFixedSide, 0, out);
    if (status != 1000)
        ISO_REPORT(status);
    return status;
}

long GkIsoCurve::EvaluatePoint(double t, GkVector3d& point) const
{
    const GkVector2d uv = m_eFixedDirection == GK_SURF_PARAM_U ? GkVector2d(m_dFixedValue, t) : GkVector2d(t, m_dFixedValue);
    long status = m_pSurface->EvaluatePoint(uv, point);
    if (status != 1000)
        ISO_REPORT(status);
    return status;
}

// The typeid test is exact, so a class derived from GkBSplineSurface takes the general path in
// EvaluatePoint. For a spline the surface's address is kept, so it must outlive this object.
GkSurfaceEdgePoints::GkSurfaceEdgePoints(const GkSurface& surface, GkSurfParamType fixed, double value,
                                         my_surface_running* running)
    : m_surface(surface),
      m_pSpline(typeid(surface) == typeid(GkBSplineSurface) ? static_cast<const GkBSplineSurface*>(&surface)
                                                             : nullptr),
      m_eFixed(fixed), m_dValue(my_clamp_fixed(surface, fixed, value))
{
    // Direction 0 stands for fixed u and 1 for fixed v. The value is the clamped one, so it agrees
    // with the uv that EvaluatePoint builds.
    m_edge.direction = fixed == GK_SURF_PARAM_U ? 0 : 1;
    m_edge.value = m_dValue;
    m_edge.record = nullptr;
    m_edge.running = running;
}

long GkSurfaceEdgePoints::EvaluatePoint(double t, GkVector3d& point)
{
    const GkVector2d uv = m_eFixed == GK_SURF_PARAM_U ? GkVector2d(m_dValue, t) : GkVector2d(t, m_dValue);
    // The same m_edge goes into each spline evaluation, whereas other surfaces are evaluated
    // without it.
    long status = m_pSpline ? gkbsurf_EvaluateEdgePoint(*m_pSpline, m_edge, uv, point)
                            : m_surface.EvaluatePoint(uv, point);
    if (status != 1000)
        ISO_REPORT(status);
    return status;
}

long GkIsoCurve::Evaluate1stApprox(double t, int leftEval, GkVector3d& point, GkVector3d& derivative) const
{
    GkVector3d su, sv;
    long status;
    if (m_eFixedDirection == GK_SURF_PARAM_U)
        status = m_pSurface->EvaluateApprox1stDerivatives(GkVector2d(m_dFixedValue, t), m_bFixedSide, leftEval, point,
                                                          su, sv);
    else
        status = m_pSurface->EvaluateApprox1stDerivatives(GkVector2d(t, m_dFixedValue), leftEval, m_bFixedSide, point,
                                                          su, sv);
    if (status != 1000) {
        ISO_REPORT(status);
        return status;
    }
    // Both partials are computed, but only the one along the running parameter is the curve's
    // derivative: sv when u is fixed. On failure derivative is not written.
    derivative = m_eFixedDirection == GK_SURF_PARAM_U ? sv : su;
    return 1000;
}

long GkIsoCurve::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    // Asks for the knots of the running parameter, the opposite of the fixed one.
    long status = m_pSurface->GetKnots(m_eFixedDirection == GK_SURF_PARAM_U ? GK_SURF_PARAM_V : GK_SURF_PARAM_U,
                                       knots, multiplicities);
    if (status != 1000)
        ISO_REPORT(status);
    return status;
}

// The running parameter's range is read from the surface on each call, unlike the fixed value,
// which was settled at construction.
GkExtent1d GkIsoCurve::GetNaturalInterval() const
{
    GkExtent2d const domain = m_pSurface->GetNaturalUVDomain();
    if (m_eFixedDirection == GK_SURF_PARAM_U)
        return GkExtent1d(domain.GetMin().y, domain.GetMax().y);
    return GkExtent1d(domain.GetMin().x, domain.GetMax().x);
}
