#include "GkAssemblyInstance.h"

#include "GkAssembly.h"
#include "GkNameCopy.h"
#include "gkos_memory.h"

#include <cstring>

GkAssemblyInstance::GkAssemblyInstance()
    : m_pName(nullptr), m_sPlacement(), m_sScale(1.0, 1.0, 1.0), m_bMirrored(0), m_pAssembly(nullptr)
{
}

GkAssemblyInstance::GkAssemblyInstance(char* name, GkAssembly* assembly, const GkAxis2Placement& placement,
                                       const GkVector3d& scale, int mirrored)
    : m_pName(nullptr), m_sPlacement(placement), m_sScale(scale), m_bMirrored(mirrored), m_pAssembly(assembly)
{
    m_pName = gk_CopyNameInPool(this, name);
    if (assembly)
        assembly->AddInstance(this);
}

GkAssemblyInstance::GkAssemblyInstance(char* name, GkAssembly* assembly, const GkAxis2Placement& placement,
                                       double scale)
    : m_pName(nullptr), m_sPlacement(placement), m_sScale(scale, scale, scale), m_bMirrored(0),
      m_pAssembly(assembly)
{
    // A negative factor mirrors along Z only.
    if (scale < 0.0)
        m_sScale = GkVector3d(-scale, -scale, scale);
    m_pName = gk_CopyNameInPool(this, name);
    if (assembly)
        assembly->AddInstance(this);
}

GkAssemblyInstance::~GkAssemblyInstance()
{
    if (m_pName)
        gkos_Free(m_pName, GetMemPool());
    m_pName = nullptr;
    if (m_pAssembly)
        m_pAssembly->RemoveInstance(this);
    GkOwningTopology* owner = GetOwner();
    if (owner && owner->IsKindOf(GK_TYPE_ASSEMBLY))
        static_cast<GkAssembly*>(owner)->RemoveInstance(this);
}

long GkAssemblyInstance::GetType() const { return GK_TYPE_ASSEMBLY_INSTANCE; }

int GkAssemblyInstance::IsKindOf(long id) const
{
    return id == GK_TYPE_ASSEMBLY_INSTANCE || GkSAGObject::IsKindOf(id);
}

void GkAssemblyInstance::Dump() const
{
    gkos_WriteBuffer("\n\nGkAssemblyInstance name = ");
    if (m_pName)
        gkos_WriteBuffer(m_pName);
    gkos_WriteBuffer("\n");
}

long GkAssemblyInstance::BuildGraphicsStructure(const GkDisplayParameters&, unsigned long&)
{
    GK_REPORT(1001);
    return 1001;
}

GkAssembly* GkAssemblyInstance::GetAssembly()
{
    return (m_pAssembly && m_pAssembly->IsKindOf(GK_TYPE_ASSEMBLY)) ? m_pAssembly : nullptr;
}

const GkAssembly* GkAssemblyInstance::GetAssembly() const
{
    return (m_pAssembly && m_pAssembly->IsKindOf(GK_TYPE_ASSEMBLY)) ? m_pAssembly : nullptr;
}

GkAssembly* GkAssemblyInstance::GetParentAssembly()
{
    GkOwningTopology* owner = GetOwner();
    return (owner && owner->IsKindOf(GK_TYPE_ASSEMBLY)) ? static_cast<GkAssembly*>(owner) : nullptr;
}

void GkAssemblyInstance::CombineTrimmedSurfaces() { GK_REPORT(1001); }
