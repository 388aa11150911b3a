/*
 * Places an assembly inside another one with a placement, a scale and a mirror flag. The instance
 * does not own the assembly it points to: the constructors register with it through AddInstance
 * and the destructor signs off through RemoveInstance, so either side can go first. Dumping,
 * drawing and combining are passed on to the placed assembly, which several instances may share.
 */
#include "GkAssemblyInstance.h"

#include "GkAssembly.h"
#include "GkBrep.h"
#include "GkFace.h"
#include "GkTArray.h"
#include "GkNameCopy.h"
#include "gkos_memory.h"

#include <cstring>

GkAssemblyInstance::GkAssemblyInstance()
    : m_pName(nullptr), m_sPlacement(), m_sScale(1.0, 1.0, 1.0), m_bMirrored(0), m_pAssembly(nullptr)
{
}

namespace {

// An instance the placed assembly cannot list is never made: no destructor
// runs for it to give its name back.
void my_place(GkAssemblyInstance* instance, GkAssembly* assembly, char*& name, GkMemPool const* pool)
{
    if (!assembly)
        return;
    // AddInstance may have to grow the assembly's list and run out of memory. The name is taken by
    // reference so that the member itself is cleared before the exception goes on.
    try {
        assembly->AddInstance(instance);
    } catch (...) {
        if (name)
            gkos_Free(name, pool);
        name = nullptr;
        throw;
    }
}

} // namespace

GkAssemblyInstance::GkAssemblyInstance(char* name, GkAssembly* assembly, const GkAxis2Placement& placement,
                                       const GkVector3d& scale, int mirrored)
    : m_pName(nullptr), m_sPlacement(placement), m_sScale(scale), m_bMirrored(mirrored), m_pAssembly(assembly)
{
    // The name is copied before the assembly learns of this instance. In the other order, an
    // exception from the copy would leave the assembly listing an object that was never made.
    m_pName = gk_CopyNameInPool(this, name);
    my_place(this, assembly, m_pName, GetMemPool());
}

// A factor of -2 gives the scale (2, 2, -2). The sign lives in the scale alone; m_bMirrored stays
// 0.
GkAssemblyInstance::GkAssemblyInstance(char* name, GkAssembly* assembly, const GkAxis2Placement& placement,
                                       double scale)
    : m_pName(nullptr), m_sPlacement(placement), m_sScale(scale, scale, scale), m_bMirrored(0),
      m_pAssembly(assembly)
{
    // A negative factor mirrors along Z only.
    if (scale < 0.0)
        m_sScale = GkVector3d(-scale, -scale, scale);
    m_pName = gk_CopyNameInPool(this, name);
    my_place(this, assembly, m_pName, GetMemPool());
}

GkAssemblyInstance::~GkAssemblyInstance()
{
    if (m_pName)
        gkos_Free(m_pName, GetMemPool());
    m_pName = nullptr;
    // Only the placed assembly lists this instance among its users; the
    // parent assembly holds it as a component, which the unlinking from the
    // owner's list below the element takes care of.
    if (m_pAssembly)
        m_pAssembly->RemoveInstance(this);
    m_pAssembly = nullptr;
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
    gkos_WriteBuffer("Transformation -\n");
    m_sPlacement.Dump();
    if (GetAssembly())
        GetAssembly()->Dump();
}

long GkAssemblyInstance::BuildGraphicsStructure(const GkDisplayParameters& parameters, unsigned long& id)
{
    GkAssembly* placed = GetAssembly();
    // An instance left without its assembly makes the drawing of its parent fail too, since the
    // parent stops at the first bad status.
    if (!placed) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned long scratch = 0;
    long status = placed->BuildGraphicsStructure(parameters, scratch);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    (void)id;
    return 1000;
}

GkAssembly* GkAssemblyInstance::GetAssembly()
{
    return (m_pAssembly && m_pAssembly->IsKindOf(GK_TYPE_ASSEMBLY)) ? m_pAssembly : nullptr;
}

const GkAssembly* GkAssemblyInstance::GetAssembly() const
{
    return (m_pAssembly && m_pAssembly->IsKindOf(GK_TYPE_ASSEMBLY)) ? m_pAssembly : nullptr;
}

// Looks upward to the assembly whose component list holds this instance, whereas GetAssembly looks
// down to the one it places. Null when there is no owner or the owner is of another kind.
GkAssembly* GkAssemblyInstance::GetParentAssembly()
{
    GkOwningTopology* owner = GetOwner();
    return (owner && owner->IsKindOf(GK_TYPE_ASSEMBLY)) ? static_cast<GkAssembly*>(owner) : nullptr;
}

// Merges the placed assembly's breps into the first one, but only if none has more than one face
// and no component is an instance. Three single-face breps become one; with a nested instance
// present, this level stays as it is and only the nested assembly is processed. The change shows
// in every instance of the same assembly.
void GkAssemblyInstance::CombineTrimmedSurfaces()
{
    GkAssembly* placed = GetAssembly();
    if (!placed)
        return;
    GkTA<GkSAGObject*> components(*GetContext());
    placed->GetComponents(components);
    int flag = 1;
    GkTA<GkBrep*> breps(*GetContext());
    GkTA<GkFace*> faces(*GetContext());
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        GkSAGObject* c = components[i];
        if (c->IsKindOf(GK_TYPE_ASSEMBLY_INSTANCE)) {
            flag = 0;
            static_cast<GkAssemblyInstance*>(c)->CombineTrimmedSurfaces();
        } else if (c->IsKindOf(GK_TYPE_BREP)) {
            GkBrep* brep = static_cast<GkBrep*>(c);
            faces.ReSet();
            brep->GetFaces(faces);
            if (faces.GetSize() > 1)
                flag = 0;
            breps.AddUnique(brep);
        }
    }
    if (!flag || breps.GetSize() < 2)
        return;
    for (unsigned long i = 1; i < breps.GetSize(); ++i) {
        // Unlinked before its deletion, so that the assembly's list does not keep a pointer to
        // freed memory.
        placed->Remove(breps[i]);
        (void)breps[0]->MergeBrep(*breps[i], 0, 0, 0);
        delete breps[i];
    }
}
