#include "GkSTEPSurface.h"

#include "gkos_error.h"

// Operations whose bodies come with the adaptor's evaluation answer 1001
// until then, reported from this family.
#define GK_STEP_SURFACE_PENDING()                                                                               \
    do {                                                                                                        \
        GK_REPORT(1001);                                                                                        \
        return 1001;                                                                                            \
    } while (0)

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

long GkSTEPSurface::Evaluate(const GkVector2d&, unsigned long, unsigned long, int, int, int, GkVector3d*) const
{
    GK_STEP_SURFACE_PENDING();
}

long GkSTEPSurface::EvaluatePoint(const GkVector2d&, GkVector3d&) const
{
    GK_STEP_SURFACE_PENDING();
}

long GkSTEPSurface::GetKnots(GkSurfParamType, GkTA<double>&, GkTA<unsigned long>*) const
{
    GK_STEP_SURFACE_PENDING();
}
