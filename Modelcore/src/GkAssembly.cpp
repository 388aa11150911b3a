/*
 * Keeps a list of components together with m_sUsers, the instances that place this assembly
 * elsewhere. Instances enter m_sUsers through AddInstance and leave through RemoveInstance, and
 * the destructor cuts both kinds of link without deleting what they lead to. Drawing and dumping
 * pass down through the components, while GetBreps walks the same structure with a queue and
 * marks. Status 1000 means success.
 */
#include "GkAssembly.h"

#include "GkAssemblyInstance.h"
#include "GkBrep.h"
#include "GkTArray.h"
#include "GkNameCopy.h"
#include "gkos_memory.h"

#include <cstring>

GkAssembly::GkAssembly() : m_pName(nullptr), m_sUsers(0, nullptr, 0) { m_sUsers.SetContext(GetContext()); }

GkAssembly::GkAssembly(char* name) : m_pName(nullptr), m_sUsers(0, nullptr, 0)
{
    m_sUsers.SetContext(GetContext());
    // The string belongs to the assembly and sits in its memory pool; the destructor returns it to
    // that same pool.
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
    // Instances still placing this assembly would point at freed memory:
    // they are left placing nothing.
    for (unsigned long i = 0; i < m_sUsers.GetSize(); ++i)
        if (m_sUsers[i])
            m_sUsers[i]->SetAssembly(nullptr);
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
    GkTA<GkSAGObject*> components(*GetContext());
    GetComponents(components);
    components.Dump();
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        GkSAGObject* c = components[i];
        if (c->IsKindOf(GK_TYPE_BREP)) {
            gkos_WriteBuffer("    Brep\n");
        } else if (c->IsKindOf(GK_TYPE_ASSEMBLY_INSTANCE) && static_cast<GkAssemblyInstance*>(c)->GetName()) {
            gkos_WriteBuffer(static_cast<GkAssemblyInstance*>(c)->GetName());
            gkos_WriteBuffer("\n");
        } else {
            gkos_WriteBuffer("UNKNOWN Object in Assembly\n");
        }
    }
    for (unsigned long i = 0; i < components.GetSize(); ++i)
        components[i]->Dump();
}

// Each component gets a fresh scratch id, and the caller's id stays untouched. The first failing
// component ends the walk, leaving the structures built before it in place; an empty assembly
// succeeds.
long GkAssembly::BuildGraphicsStructure(const GkDisplayParameters& parameters, unsigned long& id)
{
    GkTA<GkSAGObject*> components(*GetContext());
    GetComponents(components);
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        unsigned long scratch = 0;
        long status = components[i]->BuildGraphicsStructure(parameters, scratch);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    (void)id;
    return 1000;
}

long GkAssembly::GetComponents(GkTA<GkSAGObject*>& components) const { return GetAllAs<GkSAGObject>(components); }

void GkAssembly::GetAssemblyInstances(GkTA<GkAssemblyInstance*>& instances) const
{
    instances.ReSet();
    instances.Append(m_sUsers);
}

void GkAssembly::AddInstance(GkAssemblyInstance* instance)
{
    // AddUnique lists an instance once however often it registers, so a single RemoveInstance
    // clears it.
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

// Searches breadth first, through instances into the assemblies they place. The marks make shared
// parts count once and stop cycles: if A holds two instances of B, and B holds one brep, the queue
// becomes A, I1, I2, B, B, brep; the second B is skipped and one brep is returned. NewMark2 has to
// come first, or marks from an earlier walk would hide objects.
long GkAssembly::GetBreps(GkTA<GkBrep*>& breps)
{
    NewMark2();
    breps.ReSet();
    GkTA<GkTopology*> queue(*GetContext());
    queue.Add(this);
    GkTA<GkSAGObject*> components(*GetContext());
    for (unsigned long head = 0; head < queue.GetSize(); ++head) {
        GkTopology* object = queue[head];
        if (object->IsMarked2())
            continue;
        object->Mark2();
        if (object->IsKindOf(GK_TYPE_BREP)) {
            breps.Add(static_cast<GkBrep*>(object));
        } else if (object->IsKindOf(GK_TYPE_ASSEMBLY_INSTANCE)) {
            GkAssembly* placed = static_cast<GkAssemblyInstance*>(object)->GetAssembly();
            // An instance that places nothing fails the whole search; breps then holds only what
            // was found before it.
            if (!placed) {
                GK_REPORT(1001);
                return 1001;
            }
            queue.Add(placed);
        } else if (object->IsKindOf(GK_TYPE_ASSEMBLY)) {
            components.ReSet();
            static_cast<GkAssembly*>(object)->GetComponents(components);
            for (unsigned long i = 0; i < components.GetSize(); ++i)
                queue.Add(components[i]);
        } else {
            GK_REPORT(1001);
            return 1001;
        }
    }
    return 1000;
}
