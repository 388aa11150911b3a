// The native part file and the numbering of a part's assembly structure.
//
// Reading takes the file from outside: every count is checked against the
// bytes left before anything is made, references are resolved against what
// was made and refused when they are out of range, name an object of the
// wrong kind, would give a component a second owner or close a cycle. A read
// that fails deletes everything it made and leaves the caller's arrays as
// they were; a read that succeeds hands out its objects and keeps nothing
// that nothing reaches.

#include "GkBrepData.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkBrep.h"
#include "GkBrepDataIO.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkMapPtrToPtr.h"
#include "GkSurface.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <ostream>
#include <string>


using namespace gkbrepdata;

namespace {

// The version this system writes, and the largest it reads.
const unsigned long kPartVersion = 43;
// Marks a B-rep that no assembly has referred to.
const unsigned long kUnreferenced = 99999999ul;
// The longest stem that fits is 259 characters plus its terminator; GetBrepDirName refuses
// anything longer.
const int kNameSize = 260;

std::string my_hashes() { return std::string(76, '#'); }

// A null name goes out as a string of length 0, so an unnamed object still has a complete record.
long my_write_name(GkDatabaseIO& stream, char* name)
{
    unsigned long length = name ? (unsigned long)strlen(name) : 0;
    return stream.ABWriteString(length, name);
}

// Only the origin and two axes stand in the file; SetCanonical builds the placement from them. The
// placement is touched only after all three vectors were read, so a failed read leaves it as it
// was.
long my_read_placement(GkDatabaseIO& stream, GkAxis2Placement& placement)
{
    GkVector3d origin, xAxis, yAxis;
    GKBD_PASS(ReadPlacement(stream, origin, xAxis, yAxis));
    placement.SetCanonical(origin, xAxis, yAxis);
    return 1000;
}

// Reads one number and the rest of its line, so that the next read starts at the following record
// line. A result of 1000 means success here as everywhere in the part reader and writer; GKBD_PASS
// leaves the function with any other.
long my_read_ulong_line(GkDatabaseIO& stream, unsigned long& value)
{
    GKBD_PASS(ReadULong(stream, value));
    return SkipLine(stream);
}

long my_read_flag_line(GkDatabaseIO& stream, int& value)
{
    GKBD_PASS(ReadFlag(stream, value));
    return SkipLine(stream);
}

// Deletes what a read made: attributes first, detached from their users (so
// that none goes with a user and leaves its table entry dangling), then
// curves and surfaces, assemblies (which let go of their components),
// instances and B-reps.
void my_discard(GkTA<GkAttribute*>& table, GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces,
                GkTA<GkAssembly*>& assemblies, GkTA<GkAssemblyInstance*>& instances, GkTA<GkBrep*>& breps,
                GkContext const& context)
{
    // GetUsers fills this list of our own, so the loop below can detach the attribute from each
    // user without walking a list that shrinks under it.
    GkTA<GkAObject*> users(context);
    for (unsigned long i = 0; i < table.GetSize(); ++i) {
        GkAttribute* attribute = table[i];
        if (!attribute)
            continue;
        attribute->GetUsers(users);
        for (unsigned long k = 0; k < users.GetSize(); ++k)
            users[k]->RemoveAttribute(attribute, 1);
        delete attribute;
    }
    // The lists are emptied along with the deletions, so that no caller is left holding pointers
    // to deleted objects.
    table.ReSet();
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
    for (unsigned long i = 0; i < assemblies.GetSize(); ++i)
        delete assemblies[i];
    for (unsigned long i = 0; i < instances.GetSize(); ++i)
        delete instances[i];
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        delete breps[i];
    curves.ReSet();
    surfaces.ReSet();
    assemblies.ReSet();
    instances.ReSet();
    breps.ReSet();
}

// Collects what an assembly reaches, each object once.
void my_reach(GkAssembly* assembly, GkMapPtrToPtr& seen, GkTA<GkAssembly*>& assemblies,
              GkTA<GkAssemblyInstance*>& instances, GkTA<GkBrep*>& breps, GkContext const& context)
{
    // A null assembly is allowed, since an instance may place none. The lookup makes each shared
    // assembly count once and also ends the walk should an assembly come round to itself.
    void* value = nullptr;
    if (!assembly || seen.Lookup(assembly, value))
        return;
    seen.SetAt(assembly, assembly);
    assemblies.Add(assembly);
    GkTA<GkSAGObject*> components(context);
    assembly->GetComponents(components);
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        GkSAGObject* component = components[i];
        // A nested assembly is not marked in the map here: the call looks it up and marks it
        // itself. Marked beforehand, it would return at once and nothing below it would be
        // collected.
        if (component->IsKindOf(GK_TYPE_ASSEMBLY)) {
            my_reach(static_cast<GkAssembly*>(component), seen, assemblies, instances, breps, context);
            continue;
        }
        // B-reps and instances have no call that checks them, so they are looked up and marked
        // here.
        if (seen.Lookup(component, value))
            continue;
        seen.SetAt(component, component);
        if (component->IsKindOf(GK_TYPE_BREP)) {
            breps.Add(static_cast<GkBrep*>(component));
        } else if (component->IsKindOf(GK_TYPE_ASSEMBLY_INSTANCE)) {
            GkAssemblyInstance* instance = static_cast<GkAssemblyInstance*>(component);
            instances.Add(instance);
            my_reach(instance->GetAssembly(), seen, assemblies, instances, breps, context);
        }
    }
}

// Whether the assembly reaches itself through its components and the
// assemblies its instances place.
int my_has_cycle(GkAssembly* assembly, GkTA<GkAssembly*>& path, GkContext const& context)
{
    // The path holds only the assemblies from the start down to this one, not all those visited.
    // Two instances side by side that place the same assembly are therefore no cycle: it is taken
    // off the path after the first and put on again for the second.
    unsigned long where = 0;
    if (path.FindElement(assembly, where))
        return 1;
    // A nesting this deep is answered as a cycle, which bounds the recursion for a damaged file.
    // The check comes before the assembly is added, so 10001 assemblies may stand on the path and
    // the next one is refused.
    if (path.GetSize() > 10000)
        return 1;
    path.Add(assembly);
    GkTA<GkSAGObject*> components(context);
    assembly->GetComponents(components);
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        GkSAGObject* component = components[i];
        GkAssembly* below = nullptr;
        if (component->IsKindOf(GK_TYPE_ASSEMBLY))
            below = static_cast<GkAssembly*>(component);
        else if (component->IsKindOf(GK_TYPE_ASSEMBLY_INSTANCE))
            below = static_cast<GkAssemblyInstance*>(component)->GetAssembly();
        // On a cycle the path is left as it stands, without taking entries off again. Whoever
        // starts another search must empty it first.
        if (below && my_has_cycle(below, path, context))
            return 1;
    }
    path.SetSize(path.GetSize() - 1);
    return 0;
}

} // namespace

// ---- GkAssemblyData ------------------------------------------------------------------

GkAssemblyData::GkAssemblyData() : m_ulConfigurationNumber(0), m_ulTopLevelInstances(0)
{
    GkContext const* context = GetContext();
    // The pointers are null before the first allocation, so that the handler below can delete both
    // lists whichever allocation failed. Without a context they stay null.
    m_pInstances = nullptr;
    m_pAssemblies = nullptr;
    m_pBreps = nullptr;
    // No destructor runs for an image whose lists the heap refused: the
    // lists made before go here.
    try {
        m_pInstances = context ? new (*context) GkTA<GkAssemblyInstance*>(*context) : nullptr;
        m_pAssemblies = context ? new (*context) GkTA<GkAssembly*>(*context) : nullptr;
        m_pBreps = context ? new (*context) GkTA<GkBrep*>(*context) : nullptr;
    } catch (...) {
        // The B-rep list is made last: if its allocation fails there is no such list to delete, so
        // only the first two are handled here.
        delete m_pAssemblies;
        delete m_pInstances;
        throw;
    }
}

// Only the lists go, not the objects in them. The writer deletes the image while the part's
// objects live on, and the reader takes the pointers over before it deletes the image.
GkAssemblyData::~GkAssemblyData()
{
    delete m_pInstances;
    delete m_pAssemblies;
    delete m_pBreps;
}

// The top-level instances are the first ones of the instance list, an order the writer sets up by
// adding them before any nested instance. The number is held to the list's size: 3 declared with 2
// in the list gives 2.
unsigned long GkAssemblyData::GetTopLevelInstances(GkTA<GkAssemblyInstance*>& instances) const
{
    instances.ReSet();
    unsigned long const n = m_ulTopLevelInstances < m_pInstances->GetSize() ? m_ulTopLevelInstances
                                                                             : m_pInstances->GetSize();
    for (unsigned long i = 0; i < n; ++i)
        instances.Add((*m_pInstances)[i]);
    return n;
}

namespace {

// Gives the object the next index of its array and the array's code, once.
template <class T> void my_add(GkTA<T*>& array, T* object, unsigned long which)
{
    // The position in the array is the number by which the file refers to the object. An object
    // added a second time keeps its first index, so references to a shared assembly all agree.
    unsigned long where = 0;
    if (!object || array.FindElement(object, where))
        return;
    // The index is taken before the object is added, when the size is still its future position:
    // the third object gets index 2.
    object->SetArrayIndex(array.GetSize());
    object->SetWhichArray(which);
    array.Add(object);
}

} // namespace

// The codes 0 for instances and 1 for assemblies are written to the file beside each index and
// must agree with the choice made in GetSAGObject.
void GkAssemblyData::AddInstance(GkAssemblyInstance* instance) { my_add(*m_pInstances, instance, 0); }

void GkAssemblyData::AddAssembly(GkAssembly* assembly) { my_add(*m_pAssemblies, assembly, 1); }

// Numbers what lies below an instance, not the instance itself, which the caller has added
// already. An instance that places no assembly has nothing to number and counts as success.
long GkAssemblyData::CollectInstance(GkAssemblyInstance* instance)
{
    GkAssembly* assembly = instance ? instance->GetAssembly() : nullptr;
    if (!assembly)
        return 1000;
    AddAssembly(assembly);
    GKBD_PASS(CollectAssembly(assembly));
    return 1000;
}

long GkAssemblyData::CollectAssembly(GkAssembly* assembly)
{
    GkTA<GkAssembly*> path(*GetContext());
    GKBD_PASS(my_Collect(assembly, path));
    return 1000;
}

// The assemblies on the way down are kept: one met again below itself would
// make the walk endless.
long GkAssemblyData::my_Collect(GkAssembly* assembly, GkTA<GkAssembly*>& path)
{
    // The search is in the current path only. An assembly shared by several branches is walked
    // again on each of them, and my_add keeps its number from the first time; only one that lies
    // below itself is refused.
    unsigned long where = 0;
    if (path.FindElement(assembly, where))
        GKBD_FAIL(1001);
    path.Add(assembly);
    GkTA<GkSAGObject*> components(*GetContext());
    assembly->GetComponents(components);
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        GkSAGObject* component = components[i];
        // B-reps get no number here. WritePartToDB numbers them itself in the order in which it
        // writes them, and a number given here could differ from that order.
        if (component->IsKindOf(GK_TYPE_BREP))
            continue;
        if (component->IsKindOf(GK_TYPE_ASSEMBLY_INSTANCE)) {
            GkAssemblyInstance* instance = static_cast<GkAssemblyInstance*>(component);
            // The instance is numbered before the walk goes down, so that every instance and
            // assembly has its index and code before WriteToDB writes a reference to it.
            AddInstance(instance);
            GkAssembly* placed = instance->GetAssembly();
            if (placed) {
                AddAssembly(placed);
                GKBD_PASS(my_Collect(placed, path));
            }
        } else if (component->IsKindOf(GK_TYPE_ASSEMBLY)) {
            GkAssembly* below = static_cast<GkAssembly*>(component);
            AddAssembly(below);
            GKBD_PASS(my_Collect(below, path));
        } else {
            // Only instances, assemblies and B-reps have an array code, so a component of another
            // kind could not be referred to in the file.
            GKBD_FAIL(1001);
        }
    }
    // Taken off again on the way up, so that the same assembly may appear once more in a
    // neighbouring branch.
    path.SetSize(path.GetSize() - 1);
    return 1000;
}

// Turns a reference from the file, an array code and an index, into an object. Both numbers come
// from outside and are checked; callers take null as a bad reference and fail with 1006.
GkSAGObject* GkAssemblyData::GetSAGObject(unsigned long whichArray, unsigned long index)
{
    if (whichArray > 2)
        return nullptr;
    unsigned long const size = whichArray == 0   ? m_pInstances->GetSize()
                               : whichArray == 1 ? m_pAssemblies->GetSize()
                                                 : m_pBreps->GetSize();
    if (index >= size) {
        gkbrepdata::Report(1001, (unsigned long)__LINE__);
        return nullptr;
    }
    if (whichArray == 0)
        return (*m_pInstances)[index];
    if (whichArray == 1)
        return (*m_pAssemblies)[index];
    GkBrep* brep = (*m_pBreps)[index];
    // Handing out a B-rep also marks it as referred to: its index replaces kUnreferenced. At the
    // end of the read, B-reps that still carry that mark are the ones handed to the caller as
    // free, so a lookup made for any other purpose would hide a B-rep from the caller.
    brep->SetArrayIndex(index);
    brep->SetWhichArray(2);
    return brep;
}

long GkAssemblyData::WriteInstanceToDB(GkContext const& context, unsigned long index, unsigned long version,
                                       GkTA<GkAttribute*>& table, GkMapPtrToPtr& map, GkDatabaseIO& stream) const
{
    GkAssemblyInstance* instance = (*m_pInstances)[index];
    // The heading exists in text only. Its two line ends are the two lines that ReadInstanceFromDB
    // skips before the name, so the two must be changed together.
    if (stream.GetFileType() == GK_FILE_TEXT)
        *stream.GetOutStreamPtr() << "\n// Assembly Instance # " << index << '\n';
    GKBD_PASS(my_write_name(stream, instance->GetName()));
    GKBD_PASS(WriteFinite(stream, instance->GetPlacement()));
    GKBD_PASS(WriteFinite(stream, instance->GetScale()));
    GKBD_PASS(stream.ABWriteBoolean(instance->GetMirrored()));
    GkAssembly const* assembly = instance->GetAssembly();
    // The flag tells the reader whether an index and a code follow. Without it a reader could not
    // tell an instance that places nothing from one whose reference comes next.
    GKBD_PASS(stream.ABWriteBoolean(assembly ? 1 : 0));
    if (assembly) {
        // The index is right only after the collecting walk has numbered the assembly; until then
        // it holds whatever an earlier use left in it.
        GKBD_PASS(stream.ABWriteULONG(assembly->GetArrayIndex()));
        GKBD_PASS(stream.ABWriteULONG(assembly->GetWhichArray()));
    }
    GKBD_PASS(WriteObjectAttributes(context, instance, version, table, map, stream));
    return 1000;
}

long GkAssemblyData::WriteAssemblyToDB(GkContext const& context, unsigned long index, unsigned long version,
                                       GkTA<GkAttribute*>& table, GkMapPtrToPtr& map, GkDatabaseIO& stream) const
{
    GkAssembly* assembly = (*m_pAssemblies)[index];
    if (stream.GetFileType() == GK_FILE_TEXT)
        *stream.GetOutStreamPtr() << "\n// Assembly # " << index << '\n';
    GKBD_PASS(my_write_name(stream, assembly->GetName()));
    GkTA<GkSAGObject*> components(context);
    assembly->GetComponents(components);
    GKBD_PASS(stream.ABWriteULONG(components.GetSize()));
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        // Components are written as references, not as records. Their numbers come from the
        // collecting walk for instances and assemblies, and from WritePartToDB for B-reps.
        GKBD_PASS(stream.ABWriteULONG(components[i]->GetArrayIndex()));
        GKBD_PASS(stream.ABWriteULONG(components[i]->GetWhichArray()));
    }
    GKBD_PASS(WriteObjectAttributes(context, assembly, version, table, map, stream));
    return 1000;
}

// Four counts come first, then all instances, then all assemblies; ReadFromDB depends on that
// order. The B-reps are only counted here, their images are written by WritePartToDB.
long GkAssemblyData::WriteToDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                               GkMapPtrToPtr& map, GkDatabaseIO& stream) const
{
    GKBD_PASS(WriteText(stream, "// ASSEMBLY DATA Output:\n// # Top,  # Instances, # Assemblies, # Breps\n"));
    GKBD_PASS(stream.ABWriteULONG(m_ulTopLevelInstances));
    GKBD_PASS(stream.ABWriteULONG(m_pInstances->GetSize()));
    GKBD_PASS(stream.ABWriteULONG(m_pAssemblies->GetSize()));
    GKBD_PASS(stream.ABWriteULONG(m_pBreps->GetSize()));
    // Three line ends, matched by the SkipLines of 3 that ReadFromDB does before the instance
    // records. The heading before the assemblies is built and skipped the same way.
    GKBD_PASS(WriteText(stream, "\n\n// ASSEMBLY Instances:\n"));
    for (unsigned long i = 0; i < m_pInstances->GetSize(); ++i)
        GKBD_PASS(WriteInstanceToDB(context, i, version, table, map, stream));
    GKBD_PASS(WriteText(stream, "\n\n// ASSEMBLIES:\n"));
    for (unsigned long j = 0; j < m_pAssemblies->GetSize(); ++j)
        GKBD_PASS(WriteAssemblyToDB(context, j, version, table, map, stream));
    return 1000;
}

// Fills an instance that ReadFromDB has already made and listed. When a record fails half way, the
// instance is still in the list and is deleted with the rest of the read.
long GkAssemblyData::ReadInstanceFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                                        GkDatabaseIO& stream, GkAssemblyInstance& instance)
{
    GKBD_PASS(SkipLines(stream, 2));
    char* name = nullptr;
    GKBD_PASS(ReadString(context, stream, name));
    instance.SetName(name);
    GkAxis2Placement placement;
    GkVector3d scale;
    int mirrored = 0, placed = 0;
    GKBD_PASS(my_read_placement(stream, placement));
    GKBD_PASS(ReadVector3d(stream, scale));
    GKBD_PASS(my_read_flag_line(stream, mirrored));
    GKBD_PASS(my_read_flag_line(stream, placed));
    // The values are set only once placement, scale and both flags have been read.
    instance.SetPlacement(placement);
    instance.SetScale(scale);
    instance.SetMirrored(mirrored);
    if (placed) {
        unsigned long index = 0, which = 0;
        GKBD_PASS(my_read_ulong_line(stream, index));
        GKBD_PASS(my_read_ulong_line(stream, which));
        // All assemblies were made before the first instance record is read, so the reference can
        // be resolved although the assembly's own record comes later in the file and it is still
        // empty.
        GkSAGObject* object = GetSAGObject(which, index);
        if (!object)
            GKBD_FAIL(1006);
        // An instance places an assembly and nothing else.
        if (which != 1)
            GKBD_FAIL(1007);
        GkAssembly* assembly = static_cast<GkAssembly*>(object);
        // The link is made in both directions: the instance knows what it places, and the assembly
        // knows who places it.
        instance.SetAssembly(assembly);
        assembly->AddInstance(&instance);
    }
    GKBD_PASS(ReadObjectAttributes(context, &instance, version, table, stream));
    return 1000;
}

// Fills an assembly that ReadFromDB has already made. Its components are given by reference and
// may be assemblies whose own records have not been read yet.
long GkAssemblyData::ReadAssemblyFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                                        GkDatabaseIO& stream, GkAssembly& assembly)
{
    GKBD_PASS(SkipLines(stream, 2));
    char* name = nullptr;
    GKBD_PASS(ReadString(context, stream, name));
    assembly.SetName(name);
    unsigned long count = 0;
    GKBD_PASS(my_read_ulong_line(stream, count));
    // A component takes an index and a code, counted as at least 8 bytes together. A count of 3
    // therefore needs 24 bytes left; a count the file cannot hold is refused before the loop.
    if (!CountFits(stream, count, 8))
        GKBD_FAIL(1007);
    for (unsigned long i = 0; i < count; ++i) {
        unsigned long index = 0, which = 0;
        GKBD_PASS(my_read_ulong_line(stream, index));
        GKBD_PASS(my_read_ulong_line(stream, which));
        // For a B-rep this lookup also clears the mark that would otherwise make it a free B-rep
        // of the part.
        GkSAGObject* component = GetSAGObject(which, index);
        if (!component)
            GKBD_FAIL(1006);
        // A component has one owner; the assembly is not its own component.
        if (component->GetOwner() || component == &assembly)
            GKBD_FAIL(1007);
        GKBD_PASS(assembly.PostInsert(component));
    }
    GKBD_PASS(ReadObjectAttributes(context, &assembly, version, table, stream));
    return 1000;
}

// Makes all objects empty first and fills them afterwards, because records refer to each other by
// index in either direction. Whatever was made stays in the lists on failure, where the caller
// collects it for deletion.
long GkAssemblyData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                                GkDatabaseIO& stream)
{
    if (version < 40)
        return 1000;
    GKBD_PASS(SkipLines(stream, 2));
    unsigned long top = 0, ni = 0, na = 0, nb = 0;
    GKBD_PASS(my_read_ulong_line(stream, top));
    GKBD_PASS(my_read_ulong_line(stream, ni));
    GKBD_PASS(my_read_ulong_line(stream, na));
    GKBD_PASS(my_read_ulong_line(stream, nb));
    // An instance record is at least its name length, placement, scale and
    // flags; an assembly record its name length and component count.
    if (!CountFits(stream, ni, 4 + 12 * 8 + 8) || !CountFits(stream, na, 8) ||
        (version == 40 && !CountFits(stream, nb, 40)))
        GKBD_FAIL(1007);
    GKBD_PASS(SkipLines(stream, 3));
    // The records are filled by position counted from here, so the loops below also hold when the
    // lists were not empty at the start.
    unsigned long const firstInstance = m_pInstances->GetSize();
    unsigned long const firstAssembly = m_pAssemblies->GetSize();
    for (unsigned long i = 0; i < ni; ++i) {
        GkAssemblyInstance* instance = new (context) GkAssemblyInstance();
        if (!instance)
            GKBD_FAIL(1006);
        // Listed as soon as it exists: a later failure finds the instance in the list and can
        // delete it.
        m_pInstances->Add(instance);
    }
    for (unsigned long j = 0; j < na; ++j) {
        GkAssembly* assembly = new (context) GkAssembly();
        if (!assembly)
            GKBD_FAIL(1006);
        m_pAssemblies->Add(assembly);
    }
    unsigned long const firstBrep = m_pBreps->GetSize();
    if (version == 40) {
        for (unsigned long b = 0; b < nb; ++b) {
            GkBrep* brep = new (context) GkBrep;
            brep->SetArrayIndex(kUnreferenced);
            brep->SetWhichArray(kUnreferenced);
            m_pBreps->Add(brep);
        }
    }
    for (unsigned long i = 0; i < ni; ++i)
        GKBD_PASS(ReadInstanceFromDB(context, version, table, stream, *(*m_pInstances)[firstInstance + i]));
    // Steps over the heading between the two groups of records, two blank line ends and the title.
    GKBD_PASS(SkipLines(stream, 3));
    for (unsigned long j = 0; j < na; ++j)
        GKBD_PASS(ReadAssemblyFromDB(context, version, table, stream, *(*m_pAssemblies)[firstAssembly + j]));
    if (version == 40) {
        GKBD_PASS(SkipLines(stream, 3));
        for (unsigned long b = 0; b < nb; ++b) {
            long label = 0;
            GKBD_PASS(SkipLines(stream, 2));
            if (stream.GetFileType() == GK_FILE_TEXT)
                GKBD_PASS(ReadLabelled(stream, "[Brep #%ld]", label));
            GkBrepData* image = nullptr;
            GKBD_PASS(GkBrepData::ReadFromDB(context, version, table, image, stream));
            // The B-rep keeps what it built (it stays in the list); the image
            // goes on every way out.
            long status;
            try {
                status = (*m_pBreps)[firstBrep + b]->MakeTopologyFromData(image, table, 0, 0);
            } catch (...) {
                delete image;
                throw;
            }
            delete image;
            GKBD_PASS(status);
        }
    }
    return 1000;
}

// ---- the part file -----------------------------------------------------------------------

long GkBrepData::GetBrepDirName(char* directory, int size, char const* fileName)
{
    // A missing buffer, a missing name or a buffer without room is refused before anything is
    // copied.
    if (!directory || !fileName || size <= 0)
        GKBD_FAIL(1001);
    char const* point = strrchr(fileName, '.');
    // With "gear.part" the dot is at 4, so four characters are copied and the terminator goes to
    // position 4, giving "gear". A name with no dot, or with its last dot in front, has no stem.
    // The comparison uses >= because a stem as long as the buffer would leave no place for the
    // terminator.
    if (!point || point == fileName || point - fileName >= size)
        GKBD_FAIL(1001);
    size_t const stem = (size_t)(point - fileName);
    memcpy(directory, fileName, stem);
    directory[stem] = '\0';
    return 1000;
}

namespace {

std::string my_brep_file_name(char const* stem, unsigned long index)
{
    // The 64 extra characters hold what is put behind the stem: the separator, "brep_", the digits
    // of the index and the extension. The stem "gear" and index 2 give "gear\brep_2.GkBrep".
    // Writer and reader both build the name here, so the index must be the B-rep's position in the
    // part on both sides.
    char name[kNameSize + 64];
    snprintf(name, sizeof name, "%s\\brep_%lu.%s", stem, index, "GkBrep");
    return name;
}

} // namespace

// Writes the part in a fixed order: summary, curves, surfaces, nodes, assembly structure, B-reps,
// attribute table. The node list passed in is not named and not used; the nodes written are made
// below from the configuration number and the units.
long GkBrepData::WritePartToDB(GkTA<GkCurve*> const& curves, GkTA<GkSurface*> const& surfaces, GkTA<long> const&,
                               GkTA<GkAssemblyInstance*> const& instances, GkTA<GkBrep*> const& breps, GkUnits units,
                               GkDatabaseIO& stream, unsigned long configurationNumber, unsigned long version,
                               char const* fileName)
{
    // Separate B-rep files are named after the part file: without a name
    // nothing is opened.
    char stem[kNameSize];
    // The stem is worked out before the first byte is written, so a name that cannot give one
    // fails with nothing written to the stream.
    if (configurationNumber != 0)
        GKBD_PASS(GetBrepDirName(stem, kNameSize, fileName));
    if (!stream.GetOutStreamPtr())
        GKBD_FAIL(1006);
    // The working lists, the map and the images live in a context of this call's own, apart from
    // the contexts of the objects being written.
    GkContext privateContext(1000, 200, 200, 200);
    GkContext const& context = privateContext;
    int const text = stream.GetFileType() == GK_FILE_TEXT;
    std::ostream& out = *stream.GetOutStreamPtr();

    // 1. The part's B-reps, each once, in the order first met.
    GkTA<GkBrep*> all(context), found(context);
    unsigned long where = 0;
    for (unsigned long i = 0; i < instances.GetSize(); ++i) {
        GkAssembly* assembly = instances[i] ? instances[i]->GetAssembly() : nullptr;
        if (!assembly)
            continue;
        if (assembly->GetBreps(found) != 1000) {
            gkbrepdata::Report(1001, (unsigned long)__LINE__);
            continue;
        }
        // The position in this list becomes the B-rep's number in the file. An assembly placed by
        // several instances brings the same B-reps each time, and they are taken once.
        for (unsigned long k = 0; k < found.GetSize(); ++k)
            if (!all.FindElement(found[k], where))
                all.Add(found[k]);
    }
    // B-reps passed in on their own come after those the instances reach, unless they are there
    // already.
    for (unsigned long k = 0; k < breps.GetSize(); ++k)
        if (breps[k] && !all.FindElement(breps[k], where))
            all.Add(breps[k]);

    GkTA<GkAttribute*> table(context);
    GkMapPtrToPtr map(100, &context);
    GkTA<long> nodes(context);
    // The nodes are told apart by position alone: the reader takes the first as the configuration
    // number above version 40 and the second as the units from version 42. Anything new has to go
    // behind them.
    if (version > 40)
        nodes.Add((long)configurationNumber);
    if (version > 41)
        nodes.Add((long)units);

    GKBD_PASS(stream.BeginWriting());

    // 5. Summary.
    long const summary[5] = {(long)(curves.GetSize() + version * 1000000), (long)surfaces.GetSize(),
                             (long)nodes.GetSize(), (long)all.GetSize(), (long)instances.GetSize()};
    // The first count carries the version in its millions: 12 curves at version 43 are written as
    // 43000012. This holds for fewer than a million curves, beyond which the count would run into
    // the version. The fifth count is written from version 40 on, the same limit at which the
    // reader asks for it.
    int const values = version >= 40 ? 5 : 4;
    // The text lines must match the patterns in my_read_part word for word, blanks included, since
    // the reader looks for exactly those labels.
    if (text) {
        char const* words[5] = {" Curves", " Surfaces", " Boolean Tree Nodes", " Breps", " Assemblies"};
        out << "//[Output Summary]\n";
        for (int i = 0; i < values; ++i)
            out << "//   (" << i + 1 << ") " << summary[i] << words[i] << '\n';
    } else {
        for (int i = 0; i < values; ++i)
            GKBD_PASS(stream.WriteLong(summary[i]));
    }

    // 6 and 7. Curves and surfaces.
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (text)
            out << "\n[Curve #" << i << "]\n";
        // Attributes met in the record are entered in the table, which grows from section to
        // section; the table and the map are therefore shared by all the calls that write objects.
        GKBD_PASS(WriteCurveToDB(context, curves[i], version, table, map, stream));
    }
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        if (text)
            out << "\n[Surface #" << i << "]\n";
        GKBD_PASS(WriteSurfaceToDB(context, surfaces[i], version, table, map, stream));
    }

    // 8. Nodes.
    GKBD_PASS(WriteText(stream, "\n// Boolean Trees\n"));
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        long const node = nodes[i];
        if (!text) {
            GKBD_PASS(stream.WriteLong(node));
            continue;
        }
        // The remark behind the number is chosen from the number alone. A configuration number of
        // 0 therefore goes out as "0   // Brep #0".
        out << node;
        switch (node) {
        case -1: out << "   // UNION\n"; break;
        case -2: out << "   // SUBTRACT\n"; break;
        case -3: out << "   // INTERSECT\n"; break;
        case -4: out << "   // MERGE\n"; break;
        default: out << "   // Brep #" << node << '\n'; break;
        }
    }
    GKBD_PASS(WriteText(stream, "\n\n"));

    // 9. The assembly structure. A file below version 40 has no place for it.
    GkAssemblyData* assemblyData = new (context) GkAssemblyData();
    long status = 1000;
    // The image of the structure goes on every way out, the heap's too.
    try {
        assemblyData->SetConfigurationNumber(configurationNumber);
        // All top-level instances are added before any of them is followed downwards. That puts
        // them at the front of the list, which is where GetTopLevelInstances looks for them;
        // collecting inside this loop would mix nested instances in between.
        for (unsigned long i = 0; i < instances.GetSize(); ++i)
            assemblyData->AddInstance(instances[i]);
        assemblyData->SetNumTopLevelInstances(instances.GetSize());
        for (unsigned long i = 0; status == 1000 && i < instances.GetSize(); ++i)
            status = assemblyData->CollectInstance(instances[i]);
        // The B-reps get their numbers here, before WriteToDB, because the assembly records
        // written there refer to them by these numbers.
        for (unsigned long i = 0; i < all.GetSize(); ++i) {
            all[i]->SetArrayIndex(i);
            all[i]->SetWhichArray(2);
            assemblyData->m_pBreps->Add(all[i]);
        }
        if (status == 1000 && version >= 40) {
            status = WriteText(stream, "\n// Assemblies\n");
            if (status == 1000)
                status = assemblyData->WriteToDB(context, version, table, map, stream);
            // Two line ends close the section, matched by the skip my_read_part does after reading
            // it.
            if (status == 1000)
                status = WriteText(stream, "\n\n");
        }
    } catch (...) {
        delete assemblyData;
        throw;
    }
    delete assemblyData;
    GKBD_PASS(status);

    // 10. B-reps, in the file or each in a file of its own.
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        // With a configuration number other than 0 the part file holds no B-rep images at all.
        // Each goes to a file of its own, named after the part's stem and the B-rep's number.
        if (configurationNumber != 0) {
            GkTA<GkCurve*> noCurves(context);
            GkTA<GkSurface*> noSurfaces(context);
            GkTA<long> noNodes(context);
            GkTA<GkAssemblyInstance*> noInstances(context);
            GkTA<GkBrep*> one(context);
            one.Add(all[i]);
            // The B-rep's file is itself a complete part with one B-rep and nothing else. It is
            // written with configuration 0, so this call does not lead to further files, and
            // always at version 43, whatever version the part file has. ofstream makes no
            // directories, so the stem's directory must exist.
            GKBD_PASS(WritePartToFile(my_brep_file_name(stem, i).c_str(), noCurves, noSurfaces, noNodes, noInstances, one,
                                    units, stream.GetFileType(), 0, kPartVersion));
            continue;
        }
        if (text)
            out << "\n\n[Brep #" << i << "]" << my_hashes() << '\n';
        GkBrepData* image = new (context) GkBrepData(0);
        try {
            // The image is a copy in file form made for one B-rep and deleted before the next, so
            // that only one is held at a time.
            status = image->FromBrep(*all[i], table);
            if (status == 1000)
                status = image->WriteToDB(context, version, table, map, stream);
        } catch (...) {
            delete image;
            throw;
        }
        delete image;
        GKBD_PASS(status);
    }

    // 11. The attribute table.
    if (version > 30) {
        // The table comes last because all earlier sections add to it while they are written; its
        // size is final only now. The reader therefore meets references to attributes before the
        // attributes themselves and works with placeholders until it gets here.
        if (text)
            out << my_hashes() << '\n' << table.GetSize() << " // Total number of attributes\n";
        else
            GKBD_PASS(stream.WriteLong((long)table.GetSize()));
        for (unsigned long i = 0; i < table.GetSize(); ++i) {
            if (text)
                out << "\nAttribute #" << i << '\n';
            GKBD_PASS(WriteAttributeToDB(table[i], stream));
        }
    }
    GKBD_PASS(stream.EndWriting());
    // The direct writes to the stream above are not checked one by one. An output stream keeps its
    // failure state, so this one test catches a failure in any of them.
    if (!out.good())
        GKBD_FAIL(1007);
    return 1000;
}

// Opens the file, lets WritePartToDB fill it and reports a failure of the file itself as 1007. It
// is also called back by WritePartToDB for each separate B-rep file.
long GkBrepData::WritePartToFile(char const* fileName, GkTA<GkCurve*> const& curves, GkTA<GkSurface*> const& surfaces,
                                 GkTA<long> const& booleanTree, GkTA<GkAssemblyInstance*> const& instances,
                                 GkTA<GkBrep*> const& breps, GkUnits units, GkFileType type,
                                 unsigned long configurationNumber, unsigned long version)
{
    if (!fileName)
        GKBD_FAIL(configurationNumber ? 1001 : 1007);
    char stem[kNameSize];
    // Checked before the file is opened, although WritePartToDB checks again: opening truncates,
    // and a name without a usable stem would otherwise have emptied an existing file for nothing.
    if (configurationNumber != 0)
        GKBD_PASS(GetBrepDirName(stem, kNameSize, fileName));
    std::ios::openmode mode = std::ios::out | std::ios::trunc;
    // Without the binary mode, Windows would turn each byte of value 10 into two bytes and shift
    // everything behind it.
    if (type != GK_FILE_TEXT)
        mode |= std::ios::binary;
    std::ofstream file(fileName, mode);
    if (!file.good())
        GKBD_FAIL(1007);
    GkDatabaseIO::PrepareTextStream(file);
    GkDatabaseIO stream(type, static_cast<std::ostream*>(&file));
    long status = WritePartToDB(curves, surfaces, booleanTree, instances, breps, units, stream, configurationNumber,
                                version, fileName);
    if (status == 1000) {
        // Part of the output may still be in the stream's buffer. Flushing before the test makes a
        // full disk show in the status instead of passing as success.
        file.flush();
        if (!file.good())
            status = 1007;
    }
    file.close();
    GKBD_PASS(status);
    return 1000;
}

namespace {

// Everything a part read makes, until it is handed out.
struct my_part {
    // The lists hold plain pointers, and the struct deletes none of the objects when it goes.
    // Whoever owns it must either hand the objects out or pass them to my_discard.
    explicit my_part(GkContext const& context)
        : curves(context), surfaces(context), nodes(context), instances(context), assemblies(context),
          breps(context), table(context)
    {
    }
    GkTA<GkCurve*> curves;
    GkTA<GkSurface*> surfaces;
    GkTA<long> nodes;
    GkTA<GkAssemblyInstance*> instances;
    GkTA<GkAssembly*> assemblies;
    GkTA<GkBrep*> breps;
    // The position in this list is the attribute's number in the file. Until the attribute table
    // is read, entries are placeholders that hold the users of a number.
    GkTA<GkAttribute*> table;
};

// Declared ahead because the two functions call each other: my_read_part reads a separate B-rep
// file through my_read_whole, which calls my_read_part in turn.
long my_read_whole(GkContext const& context, GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces, GkTA<long>& nodes,
                   GkTA<GkAssemblyInstance*>& instances, GkTA<GkBrep*>& breps, GkUnits& units, GkDatabaseIO& stream,
                   char const* fileName, int nested);

// Deletes a part that was handed out, and everything its instances reach.
void my_release(GkContext const& context, GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces,
                GkTA<GkAssemblyInstance*>& top, GkTA<GkBrep*>& free)
{
    // What was handed out names only the top level, so everything below is found again by walking
    // down from the instances before the first deletion.
    GkMapPtrToPtr seen(100, &context);
    GkTA<GkAssembly*> assemblies(context);
    GkTA<GkAssemblyInstance*> instances(context);
    GkTA<GkBrep*> breps(context);
    instances.Append(top);
    breps.Append(free);
    for (unsigned long i = 0; i < top.GetSize(); ++i)
        my_reach(top[i]->GetAssembly(), seen, assemblies, instances, breps, context);
    // No table is left for a part that was handed out. Its attributes belong to their users by
    // now, so an empty table is passed.
    GkTA<GkAttribute*> none(context);
    my_discard(none, curves, surfaces, assemblies, instances, breps, context);
    top.ReSet();
    free.ReSet();
}

// Reads the sections in the order WritePartToDB wrote them and puts each object into the part as
// soon as it is made. On failure nothing is deleted here; my_read_whole discards the part.
long my_read_part(GkContext const& context, my_part& part, GkTA<GkAssemblyInstance*>& top, GkTA<GkBrep*>& free,
                  GkUnits& units, int& hasUnits, GkDatabaseIO& stream, char const* fileName, int nested)
{
    int const text = stream.GetFileType() == GK_FILE_TEXT;
    GKBD_PASS(stream.BeginReading());
    // 2. Summary.
    long summary[5] = {0, 0, 0, 0, 0};
    char const* patterns[5] = {"//   (1) %ld Curves", "//   (2) %ld Surfaces", "//   (3) %ld Boolean Tree Nodes",
                               "//   (4) %ld Breps", "//   (5) %ld Assemblies"};
    if (text)
        GKBD_PASS(SkipLine(stream));
    for (int i = 0; i < 4; ++i)
        GKBD_PASS(ReadLabelled(stream, patterns[i], summary[i]));
    // A first count of one million or less carries no version and is taken as version 30. 43000012
    // gives version 43 and 12 curves.
    unsigned long version = 30;
    unsigned long curveCount = (unsigned long)summary[0];
    if (summary[0] > 1000000) {
        version = (unsigned long)summary[0] / 1000000;
        curveCount = (unsigned long)summary[0] % 1000000;
    }
    // The counts are refused when negative before any of them is used as an unsigned number. First
    // counts from 1000001 to 29999999 would give versions 1 to 29 and are refused as well, as is
    // anything above the version this system writes.
    if (summary[0] < 0 || summary[1] < 0 || summary[2] < 0 || summary[3] < 0 || version < 30 || version > kPartVersion ||
        (version > 30 && version < 31))
        GKBD_FAIL(1007);
    // The count of top-level instances exists only from version 40, as does the assembly section.
    if (version > 39) {
        GKBD_PASS(ReadLabelled(stream, patterns[4], summary[4]));
        if (summary[4] < 0)
            GKBD_FAIL(1007);
    }
    if (version == 41) {
        if (text) {
            GKBD_PASS(SkipLine(stream));
            GKBD_FAIL(1001);
        }
        long ignored = 0;
        GKBD_PASS(ReadLong(stream, ignored));
    }
    // Every record is at least a few bytes: counts beyond the file are damage.
    if (!CountFits(stream, curveCount, 14) || !CountFits(stream, (unsigned long)summary[1], 14) ||
        !CountFits(stream, (unsigned long)summary[2], 4) || !CountFits(stream, (unsigned long)summary[3], 8))
        GKBD_FAIL(1007);

    // 5 and 6. Curves and surfaces.
    for (unsigned long i = 0; i < curveCount; ++i) {
        // The number in the heading is read to get past it and is not compared with i: records
        // count by their position.
        long label = 0;
        if (text) {
            GKBD_PASS(SkipLine(stream));
            GKBD_PASS(ReadLabelled(stream, "[Curve #%ld]", label));
        }
        GkCurve* curve = nullptr;
        GKBD_PASS(GkBrepData::ReadCurveFromDB(context, 3, version, part.table, curve, stream));
        // Between being read and being listed the curve belongs to nobody. If the list cannot
        // grow, it has to be deleted here, since the discard only knows what is listed. Surfaces
        // and B-rep entries below are treated the same way.
        try {
            part.curves.Add(curve);
        } catch (...) {
            delete curve;
            throw;
        }
    }
    for (unsigned long i = 0; i < (unsigned long)summary[1]; ++i) {
        long label = 0;
        if (text) {
            GKBD_PASS(SkipLine(stream));
            GKBD_PASS(ReadLabelled(stream, "[Surface #%ld]", label));
        }
        GkSurface* surface = nullptr;
        GKBD_PASS(GkBrepData::ReadSurfaceFromDB(context, version, part.table, surface, stream));
        try {
            part.surfaces.Add(surface);
        } catch (...) {
            delete surface;
            throw;
        }
    }

    // 7. Nodes.
    GKBD_PASS(SkipLines(stream, text ? 2 : 0));
    for (unsigned long i = 0; i < (unsigned long)summary[2]; ++i) {
        long node = 0;
        GKBD_PASS(ReadLabelled(stream, "%ld", node));
        part.nodes.Add(node);
    }
    // Files up to version 40 have no such node and hold all their B-reps themselves, which is what
    // 0 stands for.
    unsigned long const configuration = version > 40 && part.nodes.GetSize() > 0 ? (unsigned long)part.nodes[0] : 0;
    // The units go into the caller's working copy with a flag beside them, so that a file without
    // units leaves the caller's own value alone.
    if (version >= 42 && part.nodes.GetSize() > 1) {
        units = (GkUnits)part.nodes[1];
        hasUnits = 1;
    }
    // A B-rep file of a part is a part of configuration 0: it names no further files.
    if (nested && configuration != 0)
        GKBD_FAIL(1007);

    // 8. The B-reps of the part.
    GKBD_PASS(SkipLines(stream, text ? 2 : 0));
    char stem[kNameSize];
    if (configuration != 0)
        GKBD_PASS(GkBrepData::GetBrepDirName(stem, kNameSize, fileName));
    for (unsigned long i = 0; i < (unsigned long)summary[3]; ++i) {
        GkBrep* entry = nullptr;
        if (configuration != 0) {
            // The B-rep's file numbers its curves, surfaces and attributes from 0 again, so it
            // needs lists of its own; in the part's lists the numbers would collide.
            my_part inner(context);
            GkTA<GkAssemblyInstance*> innerTop(context);
            GkTA<GkBrep*> innerFree(context);
            // A copy: units found in the B-rep's file do not change those of the part.
            GkUnits innerUnits = units;
            std::string const name = my_brep_file_name(stem, i);
            std::ios::openmode mode = std::ios::in;
            if (text == 0)
                mode |= std::ios::binary;
            std::ifstream file(name.c_str(), mode);
            // A missing B-rep file fails the whole part, because assemblies refer to B-reps by
            // number and a gap would shift or break the references.
            if (!file.good())
                GKBD_FAIL(1007);
            file.imbue(std::locale::classic());
            GkDatabaseIO innerStream(stream.GetFileType(), static_cast<std::istream*>(&file));
            // The last argument marks the read as nested. A nested file with a configuration
            // number is refused, so a file that named itself could not be opened over and over.
            long status = my_read_whole(context, inner.curves, inner.surfaces, inner.nodes, innerTop, innerFree,
                                        innerUnits, innerStream, name.c_str(), 1);
            if (status == 1000 && innerFree.GetSize() == 0)
                status = 1007;
            if (status == 1000) {
                // The B-rep is taken out of the list before the release below, which deletes
                // whatever is still in it. After a failed read the lists are empty and the release
                // has nothing to do.
                entry = innerFree[0];
                innerFree.RemoveAt(0, 1);
            }
            // The rest of the file is not wanted.
            my_release(context, inner.curves, inner.surfaces, innerTop, innerFree);
            GKBD_PASS(status);
        } else {
            // Only an empty B-rep for now. The assembly section needs something to refer to, and
            // the image that fills it stands further back in the file.
            entry = new (context) GkBrep;
        }
        // The mark stays until GetSAGObject hands the B-rep to an assembly. For a B-rep from its
        // own file it also replaces the index the nested read may have left.
        entry->SetArrayIndex(kUnreferenced);
        entry->SetWhichArray(kUnreferenced);
        try {
            part.breps.Add(entry);
        } catch (...) {
            delete entry;
            throw;
        }
    }

    // 9. The assembly structure.
    if (version > 39) {
        GkAssemblyData* data = new (context) GkAssemblyData();
        data->SetNumTopLevelInstances((unsigned long)summary[4]);
        // What the section made belongs to the part, whatever happened, also
        // when the heap gives out.
        auto handOver = [&]() {
            part.instances.Append(*data->m_pInstances);
            part.assemblies.Append(*data->m_pAssemblies);
            // The image's list began as a copy of the part's B-reps, so only those behind them are
            // new. With 3 in the part and 5 in the image, numbers 3 and 4 are taken over; starting
            // at 0 would list the first three twice and delete them twice on failure.
            for (unsigned long b = part.breps.GetSize(); b < data->m_pBreps->GetSize(); ++b)
                part.breps.Add((*data->m_pBreps)[b]);
        };
        long status = 1000;
        try {
            // Put in before the section is read and in the same order, so that an index in an
            // assembly record finds the B-rep with that number.
            data->m_pBreps->Append(part.breps);
            status = SkipLines(stream, text ? 2 : 0);
            if (status == 1000)
                status = data->ReadFromDB(context, version, part.table, stream);
        } catch (...) {
            handOver();
            delete data;
            throw;
        }
        try {
            // Done before the status is looked at: after a failed section the objects must be in
            // the part too, or the discard would miss them.
            handOver();
            // GetTopLevelInstances would quietly return fewer than the summary promised, so the
            // shortfall is refused here.
            if (status == 1000 && (unsigned long)summary[4] > data->m_pInstances->GetSize())
                status = 1007;
            if (status == 1000)
                status = SkipLines(stream, text ? 2 : 0);
            if (status == 1000)
                data->GetTopLevelInstances(top);
        } catch (...) {
            delete data;
            throw;
        }
        delete data;
        GKBD_PASS(status);
        // Assemblies that reach themselves would make every later walk endless.
        GkTA<GkAssembly*> path(context);
        // Every assembly serves as a start, since a cycle may lie among assemblies that no
        // top-level instance reaches. The path is emptied for each start.
        for (unsigned long j = 0; j < part.assemblies.GetSize(); ++j) {
            path.ReSet();
            if (my_has_cycle(part.assemblies[j], path, context))
                GKBD_FAIL(1007);
        }
    }

    // 10. The images; at version 40 they stood in the assembly section.
    if (configuration == 0 && version != 40) {
        for (unsigned long i = 0; i < (unsigned long)summary[3]; ++i) {
            long label = 0;
            if (text) {
                GKBD_PASS(SkipLines(stream, 2));
                GKBD_PASS(ReadLabelled(stream, "[Brep #%ld]", label));
            }
            GkBrepData* image = nullptr;
            GKBD_PASS(GkBrepData::ReadFromDB(context, version, part.table, image, stream));
            // The B-rep keeps what it built (it stays in the part); the image
            // goes on every way out.
            long status;
            try {
                // Fills the B-rep made earlier instead of making a new one, so that the assemblies
                // referring to it see the finished topology.
                status = part.breps[i]->MakeTopologyFromData(image, part.table, 0, 0);
            } catch (...) {
                delete image;
                throw;
            }
            delete image;
            GKBD_PASS(status);
        }
    }
    // Every reference has been resolved by now. A B-rep still carrying the mark is in no assembly
    // and is handed out on its own; in a file below version 40, which has no assembly section,
    // that is each of them.
    for (unsigned long i = 0; i < part.breps.GetSize(); ++i)
        if (part.breps[i]->GetArrayIndex() == kUnreferenced)
            free.Add(part.breps[i]);

    // 11. The attribute table replaces the placeholders the index lists made.
    if (version > 30) {
        // If an index list has named attribute 4, the table is already 5 long. A count of 3 would
        // leave entries 3 and 4 as placeholders, which the test after the loop refuses.
        long count = 0;
        if (text)
            GKBD_PASS(SkipLine(stream));
        GKBD_PASS(ReadLabelled(stream, "%ld // Total number of attributes", count));
        if (count < 0 || !CountFits(stream, (unsigned long)count, 20))
            GKBD_FAIL(1007);
        GkTA<GkAObject*> users(context);
        for (unsigned long i = 0; i < (unsigned long)count; ++i) {
            GKBD_PASS(SkipLines(stream, text ? 2 : 0));
            GkAttribute* attribute = nullptr;
            GKBD_PASS(GkBrepData::ReadAttributeFromDB(context, attribute, stream));
            // The placeholder stays listed until its users hold the record:
            // a heap that gives out on the way leaves it to the discard, and
            // the record, listed nowhere, goes here.
            GkAttribute* placeholder = nullptr;
            try {
                // Records that no index list named lie beyond the table's end and need a place
                // made for them; they have no users to move.
                if (i >= part.table.GetSize())
                    part.table.SetSize(i + 1);
                placeholder = part.table[i];
                if (placeholder) {
                    // The users are copied out first, since detaching each of them from the
                    // placeholder changes the placeholder's own list.
                    placeholder->GetUsers(users);
                    for (unsigned long k = 0; k < users.GetSize(); ++k) {
                        users[k]->RemoveAttribute(placeholder, 1);
                        users[k]->AddAttribute(attribute);
                    }
                }
            } catch (...) {
                delete attribute;
                throw;
            }
            // The slot changes hands only after every user holds the record. By then the
            // placeholder has no users and can go.
            part.table[i] = attribute;
            delete placeholder;
        }
        // An index list that named a record the table does not hold.
        if (part.table.GetSize() > (unsigned long)count)
            GKBD_FAIL(1007);
    }
    GKBD_PASS(stream.EndReading());
    return 1000;
}

// Works in two stages. Everything is first read into lists of its own, so that a failed read can
// be undone completely; then what nothing reaches is removed and the rest is handed to the caller.
long my_read_whole(GkContext const& context, GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces, GkTA<long>& nodes,
                   GkTA<GkAssemblyInstance*>& instances, GkTA<GkBrep*>& breps, GkUnits& units, GkDatabaseIO& stream,
                   char const* fileName, int nested)
{
    if (!stream.GetInStreamPtr())
        GKBD_FAIL(1006);
    my_part part(context);
    // These two lists only point to objects that the part lists as well. Deleting through the part
    // is therefore enough, and deleting through both would be once too often.
    GkTA<GkAssemblyInstance*> top(context);
    GkTA<GkBrep*> free(context);
    GkUnits readUnits = units;
    int hasUnits = 0;
    // Until something is handed out or deleted below, a heap that gives out
    // takes back all the read made, as a failed read does.
    long status;
    try {
        status = my_read_part(context, part, top, free, readUnits, hasUnits, stream, fileName, nested);
    } catch (...) {
        my_discard(part.table, part.curves, part.surfaces, part.assemblies, part.instances, part.breps, context);
        throw;
    }
    if (status != 1000) {
        my_discard(part.table, part.curves, part.surfaces, part.assemblies, part.instances, part.breps, context);
        GKBD_FAIL(status);
    }

    GkAObject* holder = nullptr;
    // Tells the handler below whether deleting has begun. Before that the whole read can be taken
    // back; afterwards some of the listed objects are gone.
    int discarding = 0;
    try {
        // Instances, assemblies and B-reps that nothing handed out reaches would
        // be nobody's: they go now. The table's attributes are held meanwhile, so
        // that none goes with them while others still use it.
        GkMapPtrToPtr seen(100, &context);
        GkTA<GkAssembly*> keptAssemblies(context);
        GkTA<GkAssemblyInstance*> keptInstances(context);
        GkTA<GkBrep*> keptBreps(context);
        for (unsigned long i = 0; i < top.GetSize(); ++i) {
            // my_reach marks only what lies below an instance, so the top-level instances are
            // marked here. Without this they would count as lost and be deleted.
            seen.SetAt(top[i], top[i]);
            my_reach(top[i]->GetAssembly(), seen, keptAssemblies, keptInstances, keptBreps, context);
        }
        for (unsigned long i = 0; i < free.GetSize(); ++i)
            seen.SetAt(free[i], free[i]);
        // The lost objects are gathered completely before any is deleted, because finding them
        // needs the structure intact.
        GkTA<GkAssembly*> lostAssemblies(context);
        GkTA<GkAssemblyInstance*> lostInstances(context);
        GkTA<GkBrep*> lostBreps(context);
        void* value = nullptr;
        for (unsigned long i = 0; i < part.assemblies.GetSize(); ++i)
            if (!seen.Lookup(part.assemblies[i], value))
                lostAssemblies.Add(part.assemblies[i]);
        for (unsigned long i = 0; i < part.instances.GetSize(); ++i)
            if (!seen.Lookup(part.instances[i], value))
                lostInstances.Add(part.instances[i]);
        for (unsigned long i = 0; i < part.breps.GetSize(); ++i)
            if (!seen.Lookup(part.breps[i], value))
                lostBreps.Add(part.breps[i]);
        // This object exists only to be a user of every attribute, so that none is without a user
        // while lost objects let go of theirs.
        holder = new (context) GkAObject();
        for (unsigned long i = 0; i < part.table.GetSize(); ++i)
            if (part.table[i])
                part.table[i]->AddUser(holder);
        // The caller's arrays take their room now, while a refusal still
        // takes back the whole read: handed out after the discard below,
        // what was read needs no memory to reach them.
        auto makeRoom = [](auto& to, auto const& from) {
            // From here on the caller's former entries are gone. Nothing before this point touches
            // the caller's arrays, so a file that fails to read leaves them alone.
            to.ReSet();
            to.SetSize(from.GetSize());
        };
        makeRoom(curves, part.curves);
        makeRoom(surfaces, part.surfaces);
        makeRoom(nodes, part.nodes);
        makeRoom(instances, top);
        makeRoom(breps, free);
        GkTA<GkAttribute*> none(context);
        GkTA<GkCurve*> noCurves(context);
        GkTA<GkSurface*> noSurfaces(context);
        // Set before the call, not after it: should the discard throw half way, the handler must
        // not delete the same objects again.
        discarding = 1;
        // Curves, surfaces and the table are passed as empty lists: the curves and surfaces are
        // all handed out, and the attributes are sorted out one by one below.
        my_discard(none, noCurves, noSurfaces, lostAssemblies, lostInstances, lostBreps, context);
        // Attribute records that nothing kept have no user left.
        GkTA<GkAObject*> users(context);
        for (unsigned long i = 0; i < part.table.GetSize(); ++i) {
            GkAttribute* attribute = part.table[i];
            if (!attribute)
                continue;
            // With the holder gone, the users left are those that were kept. None left means the
            // record served only lost objects, or nobody, and is deleted; the others belong to
            // their users from now on.
            attribute->RemoveUser(holder, 1);
            attribute->GetUsers(users);
            if (users.GetSize() == 0)
                delete attribute;
        }
        // The holder can go only now that it has been taken off every record.
        delete holder;

        // Assigns into places that already exist, so nothing is allocated and nothing can be
        // refused at a point where the read could no longer be undone.
        auto handOut = [](auto& to, auto const& from) {
            for (unsigned long i = 0; i < from.GetSize(); ++i)
                to[i] = from[i];
        };
        handOut(curves, part.curves);
        handOut(surfaces, part.surfaces);
        handOut(nodes, part.nodes);
        handOut(instances, top);
        handOut(breps, free);
        if (hasUnits)
            units = readUnits;
    } catch (...) {
        if (!discarding) {
            my_discard(part.table, part.curves, part.surfaces, part.assemblies, part.instances, part.breps, context);
            // Deleted after the discard, which still detaches attributes from the holder as one of
            // their users. If it was never made, the pointer is null and nothing happens.
            delete holder;
            // The places made so far may hold no objects, so the caller gets empty arrays, not
            // arrays of a size without content.
            curves.ReSet();
            surfaces.ReSet();
            nodes.ReSet();
            instances.ReSet();
            breps.ReSet();
        }
        throw;
    }
    return 1000;
}

} // namespace

// The file name is needed only when the B-reps lie in files of their own; the stem comes from it.
// The three mesh arrays are accepted and left untouched.
long GkBrepData::ReadPartFromDB(GkContext const& context, GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces,
                                GkTA<long>& nodes, GkTA<GkAssemblyInstance*>& instances, GkTA<GkBrep*>& breps,
                                GkUnits& units, GkDatabaseIO& stream, char const* fileName, GkTA<GkMeshContainer*>*,
                                GkTA<GkMeshContainer*>*, GkTA<GkMeshContainer*>*)
{
    GKBD_PASS(my_read_whole(context, curves, surfaces, nodes, instances, breps, units, stream, fileName, 0));
    return 1000;
}

long GkBrepData::ReadPartFromFile(GkContext const& context, char const* fileName, GkTA<GkCurve*>& curves,
                                  GkTA<GkSurface*>& surfaces, GkTA<long>& nodes,
                                  GkTA<GkAssemblyInstance*>& instances, GkTA<GkBrep*>& breps, GkUnits& units,
                                  GkFileType type, GkTA<GkMeshContainer*>* meshes1, GkTA<GkMeshContainer*>* meshes2,
                                  GkTA<GkMeshContainer*>* meshes3)
{
    if (!fileName)
        GKBD_FAIL(1007);
    // The mode must fit the stream type: read without the binary mode on Windows, a binary file
    // would have bytes altered on the way in.
    std::ios::openmode mode = std::ios::in;
    if (type != GK_FILE_TEXT)
        mode |= std::ios::binary;
    std::ifstream file(fileName, mode);
    if (!file.is_open()) {
        // Only the text form says so.
        if (type == GK_FILE_TEXT)
            gkbrepdata::Report(1007, (unsigned long)__LINE__);
        return 1007;
    }
    if (!file.good())
        GKBD_FAIL(1007);
    // Numbers in the file use a decimal point. Under a program-wide locale with a decimal comma,
    // "1.5" would be read as 1 and the rest would upset the next read.
    file.imbue(std::locale::classic());
    GkDatabaseIO stream(type, static_cast<std::istream*>(&file));
    long const status = ReadPartFromDB(context, curves, surfaces, nodes, instances, breps, units, stream, fileName,
                                       meshes1, meshes2, meshes3);
    file.close();
    GKBD_PASS(status);
    // The message goes out only for a part that was read in full; each failure has left the
    // function before it.
    std::string message = "\n\n" + std::string(72, '*') + " Read Part From File - " + fileName + " \n\n";
    gkos_WriteBuffer(message.c_str());
    return 1000;
}
