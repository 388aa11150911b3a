/*
 * Presents another surface through its STEP parametrization: domain and evaluation requests go to
 * the wrapped surface's STEP variants, and a failing evaluation is reported here before its status
 * is passed on. The wrapped surface is deleted with the adaptor only when the owning flag is set;
 * otherwise it has to outlive the adaptor.
 */
#include "GkSTEPSurface.h"

#include "GkTArray.h"
#include "gkos_error.h"

GkSTEPSurface::GkSTEPSurface(GkSurface& surface, int owns) : GkSurface(), m_pSurface(&surface), m_bOwns(owns) {}

GkSTEPSurface::~GkSTEPSurface()
{
    if (m_bOwns && m_pSurface)
        delete m_pSurface;
    Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
}

long GkSTEPSurface::GetType() const
{
    return 15410;
}

int GkSTEPSurface::IsKindOf(long id) const
{
    return id == 15410 ? 1 : GkSurface::IsKindOf(id);
}

void GkSTEPSurface::Dump() const
{
    gkos_WriteBuffer("\nGkSTEPSurface =  \n");
    m_pSurface->Dump();
}

GkExtent2d GkSTEPSurface::GetNaturalUVDomain() const
{
    return m_pSurface->GetSTEPUVDomain();
}

// The whole domain is one smooth piece, whatever is asked.
GkExtent2d GkSTEPSurface::GetDomainWithContinuity(GkContinuityType, const GkVector2d&, const GkVector2d&) const
{
    return m_pSurface->GetSTEPUVDomain();
}

long GkSTEPSurface::Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                            int triangular, GkVector3d* derivs) const
{
    long const status = m_pSurface->EvaluateSTEP(uv, uOrder, vOrder, sideU, sideV, triangular, derivs);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSTEPSurface::EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const
{
    long const status = m_pSurface->EvaluateSTEPPoint(uv, point);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// One polynomial span of the wrapped surface's degree in each direction: the
// solvers that split at knots leave the adaptor whole.
long GkSTEPSurface::GetKnots(GkSurfParamType direction, GkTA<double>& knots,
                             GkTA<unsigned long>* multiplicities) const
{
    // Emptying both lists first means that the caller gets just the two domain ends, whatever the
    // lists held before.
    knots.ReSet();
    if (multiplicities)
        multiplicities->ReSet();
    GkExtent2d const domain = m_pSurface->GetSTEPUVDomain();
    if (direction == 0) {
        knots.Add(domain.m_vMin.x);
        knots.Add(domain.m_vMax.x);
    } else {
        knots.Add(domain.m_vMin.y);
        knots.Add(domain.m_vMax.y);
    }
    if (multiplicities) {
        // Full multiplicity at both ends makes the span a single polynomial piece: degree 3 gives
        // each of the two knots multiplicity 4.
        unsigned long const d = m_pSurface->GetDegree(direction);
        multiplicities->Add(d + 1);
        multiplicities->Add(d + 1);
    }
    return 1000;
}
