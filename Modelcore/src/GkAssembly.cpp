#include "GkAssembly.h"

#include "GkAssemblyInstance.h"
#include "GkBrep.h"
#include "GkNameCopy.h"
#include "gkos_memory.h"

#include <cstring>

GkAssembly::GkAssembly() : m_pName(nullptr), m_sUsers(0, nullptr, 0) { m_sUsers.SetContext(GetContext()); }

GkAssembly::GkAssembly(char* name) : m_pName(nullptr), m_sUsers(0, nullptr, 0)
{
    m_sUsers.SetContext(GetContext());
    m_pName = gk_CopyNameInPool(this, name);
}

GkAssembly::~GkAssembly()
{
    if (m_pName)
        gkos_Free(m_pName, GetMemPool());
    m_pName = nullptr;
    // The components stay alive for whoever made them.
    while (GetList())
        Remove(GetList());
    m_sUsers.RemoveAll();
    ResetGraphicsStructure();
}

long GkAssembly::GetType() const { return GK_TYPE_ASSEMBLY; }

int GkAssembly::IsKindOf(long id) const { return id == GK_TYPE_ASSEMBLY || GkSAGObject::IsKindOf(id); }

void GkAssembly::Dump() const
{
    gkos_WriteBuffer("GkAssembly name = ");
    if (m_pName)
        gkos_WriteBuffer(m_pName);
    gkos_WriteBuffer("\n");
}

long GkAssembly::BuildGraphicsStructure(const GkDisplayParameters&, unsigned long&)
{
    GK_REPORT(1001);
    return 1001;
}

long GkAssembly::GetComponents(GkTA<GkSAGObject*>& components) const { return GetAllAs<GkSAGObject>(components); }

void GkAssembly::GetAssemblyInstances(GkTA<GkAssemblyInstance*>& instances) const
{
    instances.ReSet();
    instances.Append(m_sUsers);
}

void GkAssembly::AddInstance(GkAssemblyInstance* instance)
{
    if (instance)
        m_sUsers.AddUnique(instance);
}

void GkAssembly::RemoveInstance(GkAssemblyInstance* instance)
{
    unsigned long where;
    if (!m_sUsers.FindElement(instance, where)) {
        GK_REPORT(1001);
        return;
    }
    m_sUsers.RemoveAt(where, 1);
}

long GkAssembly::GetBreps(GkTA<GkBrep*>& breps)
{
    breps.ReSet();
    GK_REPORT(1001);
    return 1001;
}
