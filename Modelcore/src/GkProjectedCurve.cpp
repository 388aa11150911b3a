// Curves projected perpendicularly onto a plane.

#include "GkProjectedCurve.h"

// A macro rather than a function, so that __LINE__ names the line of the failing check.
#define PROJECTED_REPORT(code) gkos_ErrorMessage((long)(code), "GkProjectedCurve", __LINE__, (unsigned short const*)0)

GkProjectedCurve::GkProjectedCurve()
    : GkCurve(3), m_pBase(nullptr), m_vPlanePoint(0.0, 0.0, 0.0), m_vPlaneNormal(0.0, 0.0, 1.0),
      m_eKind(GK_PROJECTION_PARALLEL)
{
}

GkProjectedCurve::~GkProjectedCurve() {}

// Only the address of base is kept, so base must stay alive while this curve is evaluated. The
// normal is stored as given, and the formulas below need it to have unit length.
void GkProjectedCurve::SetCanonical(const GkCurve& base, const GkVector3d& planePoint, const GkVector3d& planeNormal,
                                    GkProjectionType kind)
{
    m_pBase = &base;
    m_vPlanePoint = planePoint;
    m_vPlaneNormal = planeNormal;
    m_eKind = kind;
}

void GkProjectedCurve::Dump() const
{
    gkos_WriteBuffer("GkProjectedCurve Dump\n");
}

// The base curve writes its point and derivatives straight into out, which needs room for
// derivatives + 1 vectors, and they are then flattened in place.
long GkProjectedCurve::Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const
{
    if (!m_pBase) {
        PROJECTED_REPORT(1006);
        return 1006;
    }
    long const status = m_pBase->Evaluate(t, derivatives, leftEval, out);
    if (status != 1000) {
        PROJECTED_REPORT(status);
        return status;
    }
    // With plane point (0,0,2), normal (0,0,1) and curve point (3,4,7), the dot product is 5 and
    // the result is (3,4,2).
    out[0] = out[0] - m_vPlaneNormal * (out[0] - m_vPlanePoint).Dot(m_vPlaneNormal);
    // Derivatives are directions: the plane's position does not move them.
    for (unsigned long i = 1; i <= derivatives; ++i)
        out[i] = out[i] - m_vPlaneNormal * out[i].Dot(m_vPlaneNormal);
    return 1000;
}

long GkProjectedCurve::EvaluatePoint(double t, GkVector3d& point) const
{
    if (!m_pBase) {
        PROJECTED_REPORT(1006);
        return 1006;
    }
    // A local receives the base point, so the caller's point stays unchanged on failure.
    GkVector3d p;
    long const status = m_pBase->EvaluatePoint(t, p);
    if (status != 1000) {
        PROJECTED_REPORT(status);
        return status;
    }
    point = p - m_vPlaneNormal * (p - m_vPlanePoint).Dot(m_vPlaneNormal);
    return 1000;
}

GkExtent1d GkProjectedCurve::GetNaturalInterval() const
{
    if (!m_pBase) {
        PROJECTED_REPORT(1006);
        return GkExtent1d(0.0, 0.0);
    }
    return m_pBase->GetNaturalInterval();
}

void GkProjectedCurve::DrawPolygon() const
{
    if (m_pBase)
        m_pBase->DrawPolygon();
}
