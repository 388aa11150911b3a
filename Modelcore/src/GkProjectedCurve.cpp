// Curves projected perpendicularly onto a plane.

#include "GkProjectedCurve.h"

#define PROJECTED_REPORT(code) gkos_ErrorMessage((long)(code), "GkProjectedCurve", __LINE__, (unsigned short const*)0)
#define NOT_BUILT (PROJECTED_REPORT(1001), 1001L)

GkProjectedCurve::GkProjectedCurve()
    : GkCurve(3), m_pBase(nullptr), m_vPlanePoint(0.0, 0.0, 0.0), m_vPlaneNormal(0.0, 0.0, 1.0),
      m_eKind(GK_PROJECTION_PARALLEL)
{
}

GkProjectedCurve::~GkProjectedCurve() {}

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

long GkProjectedCurve::Evaluate(double, unsigned long, int, GkVector3d*) const
{
    return NOT_BUILT;
}

long GkProjectedCurve::EvaluatePoint(double, GkVector3d&) const
{
    return NOT_BUILT;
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
