// The structure entities of an IGES file as neutral objects: transformation
// matrices as coordinate systems (124), solid assemblies (184), subfigure
// definitions (308) and their singular instances (408), groups and bounded
// planes with holes (402), and the context's store of subfigure instances.

#define QX_IGES_SOURCE "QxSpxIgesProcessor"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// A count read from the file: 1001 when it is negative or announces more
// values (each of width values) than the record still holds.
long ReadCount(QxFFDIterator& iterator, QxFreeFormattedData const& record, std::uint64_t width, int& count)
{
    // The step's status is tested before the count is judged, because the step also moves the
    // iterator to the first value the count announces. With width 2 and a count of 3, six values
    // must remain from there on.
    count = iterator.GetInteger(0);
    long status = iterator++;
    if (status != 1000)
        return status;
    if (count < 0 || !QxIgesValuesLeft(iterator, record, width * static_cast<std::uint64_t>(count)))
        return 1001;
    return 1000;
}

// Hands back the status of the send itself, not that of the problem reported, so a caller decides
// separately whether to go on.
long Warn(QxSpxIges const& context, char const* text)
{
    return QxIgesSend(context.GetLogger(), QX_MESSAGE_WARNING, text);
}

// The entity type is named only when a directory entry exists, because de comes straight from the
// file and may be 0 or lead nowhere.
long WarnNotAdded(QxSpxIges const& context, unsigned int de)
{
    char text[128];
    if (context.DirectoryPresent(de))
        std::snprintf(text, sizeof text, "Unable to add object (DE %d, type %d) to subfigure definition",
                      static_cast<int>(de), static_cast<int>(context.GetDirectory(de).entityType));
    else
        std::snprintf(text, sizeof text, "Unable to add object (DE %d) to subfigure definition", static_cast<int>(de));
    return Warn(context, text);
}

// An empty subfigure is no failure: Process308 and Process184 send this warning and still return
// the empty assembly.
long WarnEmpty(QxSpxIges const& context, unsigned int de)
{
    char text[96];
    std::snprintf(text, sizeof text, "No usable entities in subfigure DE %d", static_cast<int>(de));
    return Warn(context, text);
}

// Under the subfigure workaround a member is made physically dependent, so
// that the independent pass does not make it a second time.
void MarkMemberDependent(QxSpxIges& context, unsigned int de)
{
    // The OR keeps the other bits of the switch: 0 becomes 1 and 2 becomes 3. Without the
    // workaround, or without a directory entry to write to, nothing changes.
    if (context.EnsureSubfigureComponentsArePhysicallyDependent() && context.DirectoryPresent(de))
        context.GetDirectory(de).subordinateEntitySwitch |= 1;
}

// Answers false for a pointer without a directory entry, so Process402Form9 can pass pointers just
// as it reads them. It asks for form 1 to find the bounded parent and for form -1 to find a hole.
bool IsPlaneOfForm(QxSpxIges const& context, unsigned int de, int form)
{
    if (!context.DirectoryPresent(de))
        return false;
    QxIgesDirectoryEntry const& entry = context.GetDirectory(de);
    return entry.entityType == 108 && entry.formNumber == form;
}

} // namespace

// ---------------------------------------------------------------------------
// Store of subfigure instances
// ---------------------------------------------------------------------------

bool QxSpxIges::AssemblyExists(unsigned int de) const
{
    // The key is the directory entry of the definition, not of the instance that places it, so all
    // placements of one definition share one stored object.
    return p_assembly_copies.find(de) != p_assembly_copies.end();
}

// The caller receives an object of its own from MakeCopy while the stored one stays in the map. An
// entry that was never stored gives 1001, which is why Process308 asks AssemblyExists first.
long QxSpxIges::GetCopyOfAssembly(unsigned int de, QxStdAutoPtr<QxSpxObject>& copy) const
{
    QxStdMap<unsigned int, QxSpxAssemblyInstance*>::Entry const* found = p_assembly_copies.find(de);
    if (found == p_assembly_copies.end())
        return QX_FAIL(1001);
    QxSpxAssemblyInstance* made = nullptr;
    QX_CHECK(found->second->MakeCopy(made));
    copy.reset(made);
    return 1000;
}

// What goes into the map is a copy, so the caller keeps its own instance and may go on changing
// it. Storing again under the same entry replaces the earlier copy.
long QxSpxIges::StoreCopyOfAssembly(unsigned int de, QxSpxAssemblyInstance const& instance)
{
    QxSpxAssemblyInstance* made = nullptr;
    QX_CHECK(instance.MakeCopy(made));
    QxStdAutoPtr<QxSpxAssemblyInstance> holder(made);
    QxStdMap<unsigned int, QxSpxAssemblyInstance*>::Entry* found = p_assembly_copies.find(de);
    if (found != p_assembly_copies.end()) {
        // The map holds bare pointers, so the earlier copy has to be deleted by hand before its
        // slot is overwritten.
        delete found->second;
        found->second = holder.release();
        return 1000;
    }
    p_assembly_copies[de] = made;
    long status = QxFOIsOkay(p_assembly_copies);
    if (status != 1000)
        return QX_FAIL(status);
    holder.release();
    return 1000;
}

// ---------------------------------------------------------------------------
// Transformation matrix as a coordinate system (124)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process124(QxStdAutoPtr<QxSpxObject>& object)
{
    // The first step passes the entity type number that opens the record; the methods below begin
    // their reading in the same way.
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    // The entity's own twelve values only: the chain its directory entry
    // names is applied once, by the common attribute step below.
    double rotation[9];
    double translation[3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The record runs row by row, with each row's translation after its three rotation
            // values. The third value of the second row goes to rotation[5], and the value behind
            // it to translation[1].
            rotation[3 * row + column] = iterator.GetReal(0.0);
            QX_CHECK(iterator++);
        }
        translation[row] = iterator.GetReal(0.0);
        QX_CHECK(iterator++);
    }
    QxSpxStack local;
    rmatrix* matrix = nullptr;
    // The raw matrix is needed only until the Transform call below, so it is taken from the local
    // stack, which ends with this method.
    QX_CHECK(::MakeRawTransform(local(), matrix));
    if (N_igs124(rotation, translation[0], translation[1], translation[2], matrix, local()))
        return QX_SPX_FAIL();
    QxStdAutoPtr<QxSpxCoordinateSystem> system(new QxSpxCoordinateSystem());
    if (!system.get())
        return QX_FAIL(1002);
    // The system starts as the global one, so transforming it yields the system that the matrix
    // describes. An identity rotation with translation (5, 0, 0) leaves the axes as they are and
    // puts the origin at (5, 0, 0).
    QX_CHECK(system->SetStandardGlobalSystem());
    QX_CHECK(system->Transform(matrix));
    return QxIgesFinish(*this, iterator, system, object);
}

// ---------------------------------------------------------------------------
// Members of subfigures and solid assemblies
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::ProcessAndAddEntity(unsigned int de, QxSpxAssembly& assembly, unsigned int& memberCount)
{
    // A member that cannot be made costs only itself: it is reported, and the method still returns
    // 1000 so that the caller goes on with the next one. The caller learns from memberCount, not
    // from the status, whether something was added.
    QxStdAutoPtr<QxSpxObject> member(nullptr);
    // A null pointer becomes 1001 without asking the context, and so takes the same warning path
    // as a member that failed.
    long status = de == 0 ? 1001 : p_context.Process(de, member);
    if (status == 1002)
        return QX_FAIL(status); // out of memory ends the import
    if (status != 1000) {
        QX_CHECK(WarnNotAdded(p_context, de));
        return 1000;
    }
    QxSpxAttribute* id = nullptr;
    QX_CHECK(MakeIdAttribute(de, id));
    member->AddAttribute(id);
    QX_CHECK(assembly.AddObject(member.get()));
    // The holder lets go only after AddObject has succeeded; if a step before this fails, the
    // member is still freed here.
    member.release();
    ++memberCount;
    MarkMemberDependent(p_context, de);
    return 1000;
}

// Puts the members of a form 16 group straight into the assembly, in place of the group itself. A
// group of another form, or one without a parameter record, returns 1000 with incorporated still
// false, and Process308 then handles the pointer like that of an ordinary member.
long QxSpxIgesProcessor::TryToIncorporateGroupInSubfigure(unsigned int de, QxSpxAssembly& assembly,
                                                          unsigned int& memberCount, bool& incorporated)
{
    incorporated = false;
    if (!p_context.DirectoryPresent(de) || p_context.GetDirectory(de).formNumber != 16)
        return 1000;
    if (!p_context.ParametersPresent(de))
        return 1000;
    QxFreeFormattedData const& record = p_context.GetParameters(de);
    QxFFDIterator iterator(record);
    QX_CHECK(iterator++);
    QX_CHECK(iterator++); // a count this import does not use
    int count = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    QX_CHECK(iterator++); // a pointer this import does not use
    // The check waits until both the count and the pointer behind it are passed, because only then
    // does the iterator stand on the first member.
    if (count < 0 || !QxIgesValuesLeft(iterator, record, static_cast<std::uint64_t>(count)))
        return QX_FAIL(1001);
    unsigned int const before = memberCount;
    for (int k = 0; k < count; ++k) {
        int const memberDE = iterator.GetPointer(0);
        QX_CHECK(iterator++);
        QX_CHECK(ProcessAndAddEntity(static_cast<unsigned int>(memberDE), assembly, memberCount));
    }
    // Compared with the value on entry, since memberCount already includes earlier members of the
    // subfigure. From 4 to 4 means the group gave nothing; from 4 to 6 means that two of its
    // members went in.
    incorporated = memberCount > before;
    return 1000;
}

// ---------------------------------------------------------------------------
// Subfigure definition (308)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process308(QxStdAutoPtr<QxSpxObject>& object)
{
    // Once a definition has been built, a later reference gets a copy without reading the record
    // again, so its members are neither processed nor warned about a second time.
    if (p_context.AssemblyExists(p_de))
        return p_context.GetCopyOfAssembly(p_de, object);

    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    QX_CHECK(iterator++); // the nesting depth
    QxStdString name = iterator.GetString(QxStdString(""));
    QX_CHECK(QxFOIsOkay(name));
    QX_CHECK(iterator++);

    // Subfigures that this system's writer makes for open-shell and
    // non-manifold B-reps come back as those solids.
    bool const openShells = name == "QX Open Shells Brep";
    // The name only selects which trial to run; a solid must still come out of it. On success the
    // method returns without storing a copy, so the next reference to this definition runs the
    // trial again.
    if (openShells || name == "QX NMT Brep") {
        QxStdAutoPtr<QxSpxObject> solid(nullptr);
        if (openShells)
            QX_CHECK(TrialProcessOpenBrep(iterator, solid));
        else
            QX_CHECK(TrialProcessNMTBrep(iterator, solid));
        if (solid.get()) {
            QX_CHECK(AttributesAndTransformations(iterator, solid));
            object.reset(solid.release());
            return 1000;
        }
        // The trial may have moved the iterator, so reading starts over. The three steps pass the
        // type number, the nesting depth and the name, and the iterator stands on the member count
        // again.
        iterator.Reset();
        for (int k = 0; k < 3; ++k)
            QX_CHECK(iterator++);
    }

    QxStdAutoPtr<QxSpxAssembly> assembly(new QxSpxAssembly());
    if (!assembly.get())
        return QX_FAIL(1002);
    QX_CHECK(assembly->SetName(name));
    int count = 0;
    QX_CHECK(ReadCount(iterator, p_parameters, 1, count));
    unsigned int added = 0;
    for (int k = 0; k < count; ++k) {
        int const memberDE = iterator.GetPointer(0);
        QX_CHECK(iterator++);
        // A null member pointer is passed over in silence; handed to ProcessAndAddEntity it would
        // raise a warning.
        if (memberDE == 0)
            continue;
        unsigned int const member = static_cast<unsigned int>(memberDE);
        // A group is opened up only under the workaround. When none of its members could be added,
        // control falls through to the general call below.
        if (p_context.EnsureSubfigureComponentsArePhysicallyDependent() && p_context.DirectoryPresent(member) &&
            p_context.GetDirectory(member).entityType == 402) {
            bool incorporated = false;
            QX_CHECK(TryToIncorporateGroupInSubfigure(member, *assembly, added, incorporated));
            if (incorporated)
                continue;
        }
        QX_CHECK(ProcessAndAddEntity(member, *assembly, added));
    }
    if (added == 0)
        QX_CHECK(WarnEmpty(p_context, p_de));

    QxSpxAssemblyInstance* instance = new QxSpxAssemblyInstance(assembly.get());
    if (!instance)
        return QX_FAIL(1002);
    // The instance has taken over the assembly by now. Releasing it before the instance exists
    // would leak it if the allocation failed.
    assembly.release();
    QxStdAutoPtr<QxSpxObject> result(instance);
    // The stored copy is taken before this entity's own attributes and
    // transformation, so later placements carry neither.
    QX_CHECK(p_context.StoreCopyOfAssembly(p_de, *instance));
    return QxIgesFinish(*this, iterator, result, object);
}

// ---------------------------------------------------------------------------
// Singular subfigure instance (408)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process408(QxStdAutoPtr<QxSpxObject>& object)
{
    // A placement is the definition's object, obtained through the context and then moved. Unlike
    // a failing member of a subfigure, a definition that cannot be made fails the whole instance.
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int const definitionDE = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    QxStdAutoPtr<QxSpxObject> result(nullptr);
    QX_CHECK(p_context.Process(static_cast<unsigned int>(definitionDE), result));
    point translation;
    QX_CHECK(ReadPoint(iterator, translation));
    double const scale = iterator.GetReal(1.0);
    QX_CHECK(iterator++);

    // The placement is applied as scale, then this entity's own directory
    // transformation, then the translation. Applying the directory
    // transformation last would differ only for an instance that has both a
    // translation and a directory transformation; this order is kept on
    // purpose so that such placements read as they always have.
    QxSpxStack local;
    if (scale != 1.0) {
        if (scale == 0.0)
            return QX_FAIL(1001);
        rmatrix scaling;
        M_inirma(&scaling);
        if (M_getrma(&scaling, 3, 3, 0, 4, local()))
            return QX_SPX_FAIL();
        IdentityMatrix(scaling);
        // Scaling works through the homogeneous coordinate, by which the others are divided. A
        // scale of 2 puts 0.5 here, so (3, 0, 0) becomes (6, 0, 0). Zero is refused above because
        // it has no reciprocal.
        scaling.rows[3][3] = 1.0 / scale;
        QX_CHECK(result->Transform(&scaling));
    }
    QX_CHECK(ApplyTransformation(result.get()));
    point origin;
    origin.x = origin.y = origin.z = 0.0;
    double distance = 0.0;
    // A translation no longer than 1e-15 counts as none. With scale 2, no directory transformation
    // and a translation of (10, 0, 0), the point (1, 0, 0) has become (2, 0, 0) by now and ends at
    // (12, 0, 0).
    if (G_dispop(origin, translation, &distance) > 1e-15) {
        rmatrix shift;
        M_inirma(&shift);
        if (G_tratrl(origin, translation, &shift, local()))
            return QX_SPX_FAIL();
        QX_CHECK(result->Transform(&shift));
    }
    // Only the attributes are added here, because the directory transformation has already been
    // applied above; the combined step used elsewhere would apply it twice.
    QX_CHECK(Attributes(iterator, result));
    object.reset(result.release());
    return 1000;
}

// ---------------------------------------------------------------------------
// Solid assembly (184)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process184(QxStdAutoPtr<QxSpxObject>& object)
{
    // Works like a subfigure definition, but gives each member a matrix of its own and stores no
    // copy, so another reference builds the assembly again.
    QxStdAutoPtr<QxSpxAssembly> assembly(new QxSpxAssembly());
    if (!assembly.get())
        return QX_FAIL(1002);
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int count = 0;
    // The width is 2 because each member needs two pointers, one to the solid and one to its
    // matrix.
    QX_CHECK(ReadCount(iterator, p_parameters, 2, count));
    // The record lists all members first and all matrices after them, so the pairs are known only
    // once both lists are read. With three members, the first and the fourth pointer belong
    // together.
    QxStdVector<int> members;
    QxStdVector<int> transforms;
    for (int k = 0; k < count; ++k) {
        members.push_back(iterator.GetPointer(0));
        QX_CHECK(QxFOIsOkay(members));
        QX_CHECK(iterator++);
    }
    for (int k = 0; k < count; ++k) {
        transforms.push_back(iterator.GetPointer(0));
        QX_CHECK(QxFOIsOkay(transforms));
        QX_CHECK(iterator++);
    }
    unsigned int added = 0;
    for (int k = 0; k < count; ++k) {
        unsigned int const de = static_cast<unsigned int>(members[k]);
        QxStdAutoPtr<QxSpxObject> member(nullptr);
        // The same policy as in ProcessAndAddEntity, which cannot be used here because the matrix
        // has to be applied between making the member and adding it.
        long status = de == 0 ? 1001 : p_context.Process(de, member);
        if (status == 1002)
            return QX_FAIL(status);
        if (status != 1000) {
            QX_CHECK(WarnNotAdded(p_context, de));
            continue;
        }
        // A zero pointer means no matrix: the member stays where its own processing has put it.
        if (transforms[k] != 0)
            QX_CHECK(ApplyTransformation(member.get(), static_cast<unsigned int>(transforms[k])));
        QxSpxAttribute* id = nullptr;
        QX_CHECK(MakeIdAttribute(de, id));
        member->AddAttribute(id);
        QX_CHECK(assembly->AddObject(member.get()));
        member.release();
        ++added;
        MarkMemberDependent(p_context, de);
    }
    if (added == 0)
        QX_CHECK(WarnEmpty(p_context, p_de));
    QxSpxAssemblyInstance* instance = new QxSpxAssemblyInstance(assembly.get());
    if (!instance)
        return QX_FAIL(1002);
    assembly.release();
    QxStdAutoPtr<QxSpxObject> result(instance);
    return QxIgesFinish(*this, iterator, result, object);
}

// ---------------------------------------------------------------------------
// Associativity instances (402): groups and bounded planes with holes
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process402(QxStdAutoPtr<QxSpxObject>& object)
{
    // Forms outside this list return 1000 with object untouched, so success alone does not tell
    // the caller that an object was made.
    int const form = p_entry.formNumber;
    if (form == 9)
        return Process402Form9(object);
    if (form != 1 && form != 7 && form != 14 && form != 15)
        return 1000;

    QxStdAutoPtr<QxSpxIgesCollection> group(new QxSpxIgesCollection(true));
    if (!group.get())
        return QX_FAIL(1002);
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int count = 0;
    QX_CHECK(ReadCount(iterator, p_parameters, 1, count));
    for (int k = 0; k < count; ++k) {
        unsigned int const de = static_cast<unsigned int>(iterator.GetInteger(0));
        QX_CHECK(iterator++);
        // An entity that serves as a component of another one is left out, so that it does not
        // appear a second time as a group member.
        if (p_context.EntityUsedAsComponent(de))
            continue;
        QxStdAutoPtr<QxSpxObject> member(nullptr);
        long status = p_context.Process(de, member);
        if (status == 1002)
            return QX_FAIL(status);
        // A member that fails is dropped without the warning that subfigures give; only lack of
        // memory ends the group.
        if (status != 1000)
            continue;
        QX_CHECK(group->AddObject(de, member.get()));
        member.release();
    }
    return QxIgesFinish(*this, iterator, group, object);
}

// Joins a bounded plane and its hole planes into one trimmed surface. The pointers are checked and
// the hole boundaries collected before anything is made, so an associativity of another kind
// returns 1000 with object empty and the parent unmarked, still open to import by itself.
long QxSpxIgesProcessor::Process402Form9(QxStdAutoPtr<QxSpxObject>& object)
{
    QX_CHECK(qx_assert2(p_entry.formNumber == 9, "QxSpxIgesProcessor", __LINE__, 1005));
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int const parents = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    int const children = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    // Accepting a single parent also fixes the layout: one parent pointer follows the two counts,
    // and the children start right behind it.
    if (parents != 1)
        return 1000;
    unsigned int const parent = static_cast<unsigned int>(iterator.GetPointer(0));
    QX_CHECK(iterator++);
    if (!IsPlaneOfForm(p_context, parent, 1))
        return 1000;
    if (children < 0 || !QxIgesValuesLeft(iterator, p_parameters, static_cast<std::uint64_t>(children)))
        return QX_FAIL(1001);

    QxStdVector<unsigned int> boundaries;
    for (int k = 0; k < children; ++k) {
        unsigned int const child = static_cast<unsigned int>(iterator.GetPointer(0));
        QX_CHECK(iterator++);
        if (!IsPlaneOfForm(p_context, child, -1) || !p_context.ParametersPresent(child))
            return 1000;
        // The hole's plane is not processed as an entity. Its record is read only as far as the
        // boundary pointer, which is the sixth value, after the type number and the four
        // coefficients.
        QxFFDIterator childIterator(p_context.GetParameters(child));
        QX_CHECK(childIterator++);
        for (int c = 0; c < 4; ++c) {
            childIterator.GetReal(0.0); // A, B, C, D: the parent holds the plane
            QX_CHECK(childIterator++);
        }
        boundaries.push_back(static_cast<unsigned int>(childIterator.GetPointer(0)));
        QX_CHECK(QxFOIsOkay(boundaries));
        QX_CHECK(childIterator++);
    }

    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed(nullptr);
    // The parent arrives from Process108 with its outer loop already in place, so the loops added
    // below are its holes.
    QX_CHECK(p_context.Process(parent, trimmed));
    for (unsigned int const* it = boundaries.begin(); it != boundaries.end(); ++it) {
        QxStdAutoPtr<QxSpxCurve> curve(nullptr);
        bool isPoint = false;
        QX_CHECK(p_context.Process(*it, curve, isPoint));
        // A boundary that has shrunk to a point encloses no area and gives no hole.
        if (isPoint)
            continue;
        QxSpxTrimLoop* loop = nullptr;
        QX_CHECK(MakeTrimLoop(curve.get(), nullptr, 2, true, loop));
        // After MakeTrimLoop succeeds the curve belongs to the loop. The curve is released first
        // and the loop then gets its own holder, so each is freed once if AddTrimLoop fails.
        curve.release();
        QxStdAutoPtr<QxSpxTrimLoop> loopHolder(loop);
        QX_CHECK(trimmed->AddTrimLoop(loop, true));
        loopHolder.release();
    }
    // The parent is made here; the independent pass must not make it again.
    p_context.GetDirectory(parent).subordinateEntitySwitch |= 1;
    object.reset(trimmed.release());
    return 1000;
}
