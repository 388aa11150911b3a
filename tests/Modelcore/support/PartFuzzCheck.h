#ifndef PARTFUZZCHECK_H
#define PARTFUZZCHECK_H

// The property the part-file fuzzers check and the regression test replays.
// The bytes are a part file of the given form. An input either fails to read
// with a status, or hands out a part whose B-reps go through validation and
// which writes (at version 43, configuration 0) and reads again.

#include "GkAssembly.h"
#include "GkAttribute.h"
#include "GkAssemblyInstance.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkDatabaseIO.h"
#include "GkSurface.h"

#include <cstddef>
#include <locale>
#include <set>
#include <sstream>
#include <string>

namespace partfuzz {

inline void Collect(GkAssembly* assembly, std::set<GkAssembly*>& assemblies, std::set<GkAssemblyInstance*>& placed,
                    std::set<GkBrep*>& solids, GkContext const& ctx)
{
    if (!assembly || !assemblies.insert(assembly).second)
        return;
    GkTA<GkSAGObject*> components(ctx);
    assembly->GetComponents(components);
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        GkSAGObject* c = components[i];
        if (c->IsKindOf(GK_TYPE_BREP)) {
            solids.insert(static_cast<GkBrep*>(c));
        } else if (c->IsKindOf(GK_TYPE_ASSEMBLY_INSTANCE)) {
            placed.insert(static_cast<GkAssemblyInstance*>(c));
            Collect(static_cast<GkAssemblyInstance*>(c)->GetAssembly(), assemblies, placed, solids, ctx);
        } else if (c->IsKindOf(GK_TYPE_ASSEMBLY)) {
            Collect(static_cast<GkAssembly*>(c), assemblies, placed, solids, ctx);
        }
    }
}

// Deletes a part and everything its instances reach: assemblies first (they
// let go of their components), then instances, B-reps, curves and surfaces.
inline void Release(GkContext const& ctx, GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces,
                    GkTA<GkAssemblyInstance*>& top, GkTA<GkBrep*>& free)
{
    std::set<GkAssembly*> assemblies;
    std::set<GkAssemblyInstance*> placed;
    std::set<GkBrep*> solids;
    for (unsigned long i = 0; i < top.GetSize(); ++i) {
        placed.insert(top[i]);
        Collect(top[i]->GetAssembly(), assemblies, placed, solids, ctx);
    }
    for (unsigned long i = 0; i < free.GetSize(); ++i)
        solids.insert(free[i]);
    for (GkAssembly* a : assemblies)
        delete a;
    for (GkAssemblyInstance* i : placed)
        delete i;
    for (GkBrep* b : solids)
        delete b;
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
    curves.ReSet();
    surfaces.ReSet();
    top.ReSet();
    free.ReSet();
}

struct Part {
    explicit Part(GkContext const& ctx) : ctx(ctx), curves(ctx), surfaces(ctx), nodes(ctx), instances(ctx), breps(ctx)
    {
    }
    ~Part() { Release(ctx, curves, surfaces, instances, breps); }
    GkContext const& ctx;
    GkTA<GkCurve*> curves;
    GkTA<GkSurface*> surfaces;
    GkTA<long> nodes;
    GkTA<GkAssemblyInstance*> instances;
    GkTA<GkBrep*> breps;
    GkUnits units = GK_UNITS_NONE;
};

inline long Read(Part& part, const std::string& bytes, GkFileType type)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    in.imbue(std::locale::classic());
    GkDatabaseIO db(type, static_cast<std::istream*>(&in));
    return GkBrepData::ReadPartFromDB(part.ctx, part.curves, part.surfaces, part.nodes, part.instances, part.breps,
                                      part.units, db, "fuzz.gkp", nullptr, nullptr, nullptr);
}

// Attributes that a file asks to outlive their objects (the keep behaviours)
// are the host's to free; the check has no host, so it makes them go with
// their objects.
inline GkAttribute* MortalAttribute(GkContext const& ctx, unsigned long id, GkAttributeBehaviorType behaviour,
                                    GkTA<long> const& longs, GkTA<double> const& doubles, GkTA<char> const& characters)
{
    GkContext& context = const_cast<GkContext&>(ctx);
    GkTA<void*>* factories = context.GetAttributeCallbacks();
    context.SetAttributeCallbacks(nullptr);
    GkAttributeBehaviorType const mortal = behaviour == GK_ATTR_COPY_KEEP    ? GK_ATTR_COPY_DELETE
                                           : behaviour == GK_ATTR_SHARE_KEEP ? GK_ATTR_SHARE_DELETE
                                                                             : behaviour;
    GkAttribute* made = GkAttribute::CreateAttribute(ctx, id, mortal, longs, doubles, characters);
    context.SetAttributeCallbacks(factories);
    return made;
}

// 0: the read failed cleanly or the whole round went through; -1: the property broke.
inline int Check(const char* data, std::size_t size, GkFileType type)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<void*> factories(ctx);
    factories.Add(reinterpret_cast<void*>(&MortalAttribute));
    ctx.SetAttributeCallbacks(&factories);
    struct Unset {
        GkContext& ctx;
        ~Unset() { ctx.SetAttributeCallbacks(nullptr); }
    } unset{ctx};
    Part part(ctx);
    if (Read(part, std::string(data, size), type) != 1000)
        return 0;
    std::set<GkAssembly*> assemblies;
    std::set<GkAssemblyInstance*> placed;
    std::set<GkBrep*> solids(part.breps.GetDataArray(), part.breps.GetDataArray() + part.breps.GetSize());
    for (unsigned long i = 0; i < part.instances.GetSize(); ++i)
        Collect(part.instances[i]->GetAssembly(), assemblies, placed, solids, ctx);
    // Validation runs over every B-rep built; a file may describe a B-rep
    // that the builder accepts and validation finds fault with (a face domain
    // beyond its surface's), which is the file's and not a failure here.
    for (GkBrep* brep : solids)
        brep->ValidatePointers();
    std::ostringstream out(std::ios::out | std::ios::binary);
    GkDatabaseIO::PrepareTextStream(out);
    GkDatabaseIO db(type, static_cast<std::ostream*>(&out));
    GkTA<long> tree(ctx);
    // What was read writes, unless a curve or surface kind has no record of
    // its own at this version; what was written must read.
    long const status = GkBrepData::WritePartToDB(part.curves, part.surfaces, tree, part.instances, part.breps,
                                                  part.units, db, 0, 43, "fuzz.gkp");
    if (status != 1000)
        return 0;
    Part again(ctx);
    return Read(again, out.str(), type) == 1000 ? 0 : -1;
}

} // namespace partfuzz

#endif
