// Curves on surfaces: the space curve of a parameter-plane curve.

#include "GkCrvOnSurf.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"

#define CRVONSURF_REPORT(code) gkos_ErrorMessage((long)(code), "GkCrvOnSurf", __LINE__, (unsigned short const*)0)
#define NOT_BUILT (CRVONSURF_REPORT(1001), 1001L)

GkCrvOnSurf::GkCrvOnSurf(GkCurve& uvCurve, GkSurface& surface, const GkExtent2d* uvDomain, unsigned long ownership)
    : GkBSplineCurve(3), m_dNurbTolerance(0.0), m_pUVCurve(&uvCurve), m_pSurface(&surface),
      m_sUVDomain(uvDomain ? *uvDomain : surface.GetNaturalUVDomain()), m_lOwnership(ownership)
{
    my_TakePrivateCopies();
}

GkCrvOnSurf::GkCrvOnSurf(const GkCrvOnSurf& other)
    : GkBSplineCurve(3), m_dNurbTolerance(0.0), m_pUVCurve(other.m_pUVCurve), m_pSurface(other.m_pSurface),
      m_sUVDomain(other.m_sUVDomain), m_lOwnership(other.m_lOwnership)
{
    my_TakePrivateCopies();
}

// An owning curve replaces the given objects by copies in its own context.
void GkCrvOnSurf::my_TakePrivateCopies()
{
    if (m_lOwnership != 1 && m_lOwnership != 2)
        return;
    if (!m_pUVCurve->IsKindOf(14033))
        gkos_ErrorMessage(1005L, "GkCrvOnSurf", __LINE__, reinterpret_cast<unsigned short const*>("GK_ASSERT"));
    GkContext const* context = GetContext();
    if (!context) {
        CRVONSURF_REPORT(1001);
        // Nothing was copied: the curve refers to the caller's objects.
        m_lOwnership = 0;
        return;
    }
    if (m_pUVCurve->IsKindOf(14033))
        m_pUVCurve = new (*context) GkBSplineCurve(*static_cast<GkBSplineCurve*>(m_pUVCurve));
    else
        m_lOwnership = 0;
    if (m_lOwnership != 2)
        return;
    if (!m_pSurface->IsKindOf(15002)) {
        gkos_ErrorMessage(1005L, "GkCrvOnSurf", __LINE__, reinterpret_cast<unsigned short const*>("GK_ASSERT"));
        m_lOwnership = 1;
        return;
    }
    m_pSurface = new (*context) GkBSplineSurface(*static_cast<GkBSplineSurface*>(m_pSurface));
}

GkCrvOnSurf::~GkCrvOnSurf()
{
    if (m_lOwnership == 1 || m_lOwnership == 2)
        delete m_pUVCurve;
    if (m_lOwnership == 2)
        delete m_pSurface;
    m_pUVCurve = nullptr;
    m_pSurface = nullptr;
}

void GkCrvOnSurf::Dump() const
{
    gkos_WriteBuffer("GkCrvOnSurf Dump\n");
    if (m_pUVCurve)
        m_pUVCurve->Dump();
}

long GkCrvOnSurf::Copy(const GkContext&, GkCurve*& copy) const
{
    copy = nullptr;
    return NOT_BUILT;
}

long GkCrvOnSurf::Evaluate(double, unsigned long, int, GkVector3d*) const
{
    return NOT_BUILT;
}

long GkCrvOnSurf::EvaluatePoint(double, GkVector3d&) const
{
    return NOT_BUILT;
}

long GkCrvOnSurf::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    long status = m_pUVCurve->GetKnots(knots, multiplicities);
    if (status != 1000)
        CRVONSURF_REPORT(status);
    return status;
}

GkExtent1d GkCrvOnSurf::GetNaturalInterval() const
{
    return m_pUVCurve->GetNaturalInterval();
}

int GkCrvOnSurf::IsBounded() const
{
    return m_pUVCurve->IsBounded();
}

long GkCrvOnSurf::MakeNurb()
{
    return NOT_BUILT;
}

long GkCrvOnSurf::ReverseParameterization(const GkExtent1d&, GkExtent1d&)
{
    return NOT_BUILT;
}

long GkCrvOnSurf::EditParameterization(const GkExtent1d&)
{
    return NOT_BUILT;
}

long GkCrvOnSurf::Transform(const GkAxis2Placement&, const GkVector3d*)
{
    return NOT_BUILT;
}

long GkCrvOnSurf::Trim(GkExtent1d&)
{
    return NOT_BUILT;
}
