#include "GkOffsetSurface.h"

#include "GkBSplineSurface.h"
#include "gkos_error.h"

#include <cstdio>

// Operations whose bodies come with the offset surface's evaluation answer
// 1001 until then, reported from this family.
#define GK_OFFSET_PENDING()                                                                                     \
    do {                                                                                                        \
        GK_REPORT(1001);                                                                                        \
        return 1001;                                                                                            \
    } while (0)

GkOffsetSurface::GkOffsetSurface(double distance, GkSurface& base, int ownsBase)
    : GkSurface(), m_dDistance(distance), m_bAllowExtension(0), m_bOwnsBase(ownsBase), m_pBase(&base),
      m_pExtendedBase(nullptr), m_bPeriodicU(0), m_bPeriodicV(0)
{
    if (base.GetType() == 15400) {
        GkOffsetSurface const& inner = static_cast<GkOffsetSurface const&>(base);
        m_bPeriodicU = inner.m_bPeriodicU;
        m_bPeriodicV = inner.m_bPeriodicV;
        return;
    }
    GkExtent2d const domain = base.GetNaturalUVDomain();
    m_bPeriodicU = base.IsPeriodic(domain, 0) ? 1 : 0;
    m_bPeriodicV = base.IsPeriodic(domain, 1) ? 1 : 0;
}

GkOffsetSurface::~GkOffsetSurface()
{
    if (m_bOwnsBase)
        delete m_pBase;
    delete m_pExtendedBase;
    Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
}

long GkOffsetSurface::GetType() const
{
    return 15400;
}

int GkOffsetSurface::IsKindOf(long id) const
{
    return id == 15400 ? 1 : GkSurface::IsKindOf(id);
}

void GkOffsetSurface::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "\nGkOffsetSurface = , OffsetDistance - %16.16lf\n", m_dDistance);
    gkos_WriteBuffer(text);
    m_pBase->Dump();
}

unsigned long GkOffsetSurface::GetDegree(GkSurfParamType) const
{
    return 3;
}

GkExtent2d GkOffsetSurface::GetNaturalUVDomain() const
{
    return m_pExtendedBase ? m_pExtendedBase->GetNaturalUVDomain() : m_pBase->GetNaturalUVDomain();
}

long GkOffsetSurface::Copy(const GkContext&, GkSurface*&) const
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::CreateMirrorSurface(const GkContext&, const GkAxis2Placement&, GkSurface*&) const
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::CreateOffsetSurface(const GkContext&, double, double, GkTA<GkSurface*>&) const
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::Evaluate(const GkVector2d&, unsigned long, unsigned long, int, int, int, GkVector3d*) const
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::EvaluateSimple(const GkVector2d&, unsigned long, unsigned long, int, int, int, GkVector3d*) const
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::EvaluatePoint(const GkVector2d&, GkVector3d&) const
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::GetKnots(GkSurfParamType, GkTA<double>&, GkTA<unsigned long>*) const
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::Reverse(GkSurfParamType)
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::SplitAt(const GkContext&, double, GkSurfParamType, GkSurface*&, GkSurface*&)
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::SwapUV()
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::Transform(const GkAxis2Placement&, const GkVector3d*)
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::TrimWithDomain(GkExtent2d&)
{
    GK_OFFSET_PENDING();
}

long GkOffsetSurface::EvaluateGeneral(int, const GkVector2d&, unsigned long, unsigned long, int, int, int, GkVector3d*) const
{
    GK_OFFSET_PENDING();
}
