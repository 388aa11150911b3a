#include "GkDeformedSurface.h"

#include "GkBSplineSurface.h"
#include "GkSpaceDeformer.h"
#include "gkos_error.h"

#include <cstdint>
#include <cstdio>

// Operations whose bodies come with the deformed surface's evaluation answer
// 1001 until then, reported from this family.
#define GK_DEFORMED_PENDING()                                                                                   \
    do {                                                                                                        \
        GK_REPORT(1001);                                                                                        \
        return 1001;                                                                                            \
    } while (0)

// The deformer's record of displacements is shared with every other user of
// the deformer, so making a surface leaves it alone.
GkDeformedSurface::GkDeformedSurface(GkSpaceDeformer* deformer, GkSurface& base, int ownsBase)
    : GkSurface(), m_pDeformer(deformer), m_bAllowExtension(0), m_bOwnsBase(ownsBase), m_pBase(&base),
      m_pExtendedBase(nullptr), m_bPeriodicU(0), m_bPeriodicV(0)
{
    if (base.GetType() == 15430) {
        GkDeformedSurface const& inner = static_cast<GkDeformedSurface const&>(base);
        m_bPeriodicU = inner.m_bPeriodicU;
        m_bPeriodicV = inner.m_bPeriodicV;
        return;
    }
    GkExtent2d const domain = base.GetNaturalUVDomain();
    m_bPeriodicU = base.IsPeriodic(domain, 0) ? 1 : 0;
    m_bPeriodicV = base.IsPeriodic(domain, 1) ? 1 : 0;
}

GkDeformedSurface::~GkDeformedSurface()
{
    if (m_bOwnsBase)
        delete m_pBase;
    delete m_pExtendedBase;
    Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
}

long GkDeformedSurface::GetType() const
{
    return 15430;
}

int GkDeformedSurface::IsKindOf(long id) const
{
    return id == 15430 ? 1 : GkSurface::IsKindOf(id);
}

void GkDeformedSurface::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "\nGkDeformedSurface = , Space Deformer - %lx\n",
             (unsigned long)(uintptr_t)m_pDeformer);
    gkos_WriteBuffer(text);
    m_pBase->Dump();
}

unsigned long GkDeformedSurface::GetDegree(GkSurfParamType) const
{
    return 3;
}

GkExtent2d GkDeformedSurface::GetNaturalUVDomain() const
{
    return m_pExtendedBase ? m_pExtendedBase->GetNaturalUVDomain() : m_pBase->GetNaturalUVDomain();
}

int GkDeformedSurface::CheckDeformationMagnitude(double tolerance) const
{
    return m_pDeformer && m_pDeformer->GetMaxDeform().Length() > tolerance ? 1 : 0;
}

long GkDeformedSurface::Copy(const GkContext&, GkSurface*&) const
{
    GK_DEFORMED_PENDING();
}

long GkDeformedSurface::Evaluate(const GkVector2d&, unsigned long, unsigned long, int, int, int, GkVector3d*) const
{
    GK_DEFORMED_PENDING();
}

long GkDeformedSurface::EvaluateSimple(const GkVector2d&, unsigned long, unsigned long, int, int, int, GkVector3d*) const
{
    GK_DEFORMED_PENDING();
}

long GkDeformedSurface::EvaluatePoint(const GkVector2d&, GkVector3d&) const
{
    GK_DEFORMED_PENDING();
}

long GkDeformedSurface::GetKnots(GkSurfParamType, GkTA<double>&, GkTA<unsigned long>*) const
{
    GK_DEFORMED_PENDING();
}

long GkDeformedSurface::Reverse(GkSurfParamType)
{
    GK_DEFORMED_PENDING();
}

long GkDeformedSurface::SplitAt(const GkContext&, double, GkSurfParamType, GkSurface*&, GkSurface*&)
{
    GK_DEFORMED_PENDING();
}

long GkDeformedSurface::SwapUV()
{
    GK_DEFORMED_PENDING();
}

long GkDeformedSurface::TrimWithDomain(GkExtent2d&)
{
    GK_DEFORMED_PENDING();
}

long GkDeformedSurface::EvaluateGeneral(int, const GkVector2d&, unsigned long, unsigned long, int, int, int, GkVector3d*) const
{
    GK_DEFORMED_PENDING();
}
