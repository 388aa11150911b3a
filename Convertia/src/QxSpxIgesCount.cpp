// Reads general notes into the header record and estimates how much geometry the loaded file
// holds. CountAll hands top-level entities to Count, which tallies by type and sends containers on
// to CountSubordinate. That method stops cycles and deep nesting, then CountSubordinateBody reads
// the parameters and recurses through either of the two. The p_count_ members carry remembered
// results, depths and cut marks between these calls, so CountAll must clear them before a walk.
// Status 1000 means success; on the counting path any other status ends the whole count.
#define QX_IGES_SOURCE "QxSpxIges"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxIges.h"

#include <cstdio>

// ---------------------------------------------------------------------------
// General notes
// ---------------------------------------------------------------------------

long ReadNote(QxFreeFormattedData const& parameters, QxHeaderInfo& header)
{
    QxFFDIterator it(parameters);
    QX_CHECK(it++);
    unsigned int const blocks = it.GetUnsignedInteger(0);
    QX_CHECK(it++);
    for (unsigned int b = 0; b < blocks; ++b) {
        // A count beyond the values present names blocks that are not there.
        if (it.PastEnd())
            return QX_FAIL(1001);
        // The numbers before the text are not kept, but each still needs its getter: the step
        // after it answers 2021 when the value is of the wrong kind.
        it.GetUnsignedInteger(0); // NC
        QX_CHECK(it++);
        it.GetReal(0.0); // WT
        QX_CHECK(it++);
        it.GetReal(0.0); // HT
        QX_CHECK(it++);
        it.GetInteger(0); // FC
        QX_CHECK(it++);
        it.GetReal(0.0); // SL
        QX_CHECK(it++);
        it.GetReal(0.0); // A
        QX_CHECK(it++);
        it.GetUnsignedInteger(0); // M
        QX_CHECK(it++);
        it.GetInteger(0); // VH
        QX_CHECK(it++);
        it.GetReal(0.0); // XS
        QX_CHECK(it++);
        it.GetReal(0.0); // YS
        QX_CHECK(it++);
        it.GetReal(0.0); // ZS
        QX_CHECK(it++);
        QxStdString const text = it.GetString(QxStdString(""));
        QX_CHECK(it++);
        QX_CHECK(QxFOIsOkay(text));
        QxIgesNote* note = new QxIgesNote;
        // Until AddNote accepts it, the note belongs to this function, so both failure branches
        // delete it. Notes added from earlier blocks stay in the header even when a later block
        // fails.
        long const status = note->SetString(text);
        if (status != 1000) {
            delete note;
            return QX_FAIL(status);
        }
        long const added = header.AddNote(note);
        if (added != 1000) {
            delete note; // a list that could not grow did not take it
            return QX_FAIL(added);
        }
    }
    return 1000;
}

// A note that cannot be read is logged and passed over; only a message the logger refuses ends the
// walk early.
long QxSpxIges::GetNotes(QxHeaderInfo& header) const
{
    for (QxIgesFile::DirectoryPair const* d = p_file->BeginDirectory(); d != p_file->EndDirectory(); ++d) {
        unsigned int const de = d->first;
        if (d->second->entityType != 212 || !ParametersPresent(de))
            continue;
        if (ReadNote(GetParameters(de), header) == 1000)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "Unable to read note %d", static_cast<int>(de));
        QX_CHECK(p_logger->Send(QX_MESSAGE_ERROR, text));
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Counting path
// ---------------------------------------------------------------------------

QxDeTreeHandler::~QxDeTreeHandler()
{
    // Zero means this handler marked nothing. The handler that finds its entity already on the
    // path ends up here, and must not clear the mark set by the outer one.
    if (p_de == 0)
        return;
    QxStdMap<unsigned int, unsigned int>::Entry* e = p_path.find(p_de);
    // The entry stays in the map with the value 0, so a later visit by another branch is not
    // mistaken for a cycle.
    if (e != p_path.end())
        e->second = 0;
}

long QxDeTreeHandler::AddToTree(unsigned int de)
{
    p_path[de] = 1;
    // The index operator has no status to return, so a failed insertion shows only in the map's
    // own state.
    QX_CHECK(p_path.IsOkay());
    p_de = de;
    return 1000;
}

bool QxDeTreeHandler::InTreeAlready(unsigned int de) const
{
    QxStdMap<unsigned int, unsigned int>::Entry const* e =
        static_cast<QxStdMap<unsigned int, unsigned int> const&>(p_path).find(de);
    // Being in the map is not enough: 0 marks an entity whose walk has ended, 1 one that is still
    // open.
    return e != p_path.end() && e->second == 1;
}

// ---------------------------------------------------------------------------
// Entity counts
// ---------------------------------------------------------------------------

namespace {
// A counter that stops at its largest value instead of wrapping.
void AddTo(unsigned int& counter, unsigned int n)
{
    // The test subtracts first so that it cannot overflow itself. With 32-bit values, counter
    // 4294967290 and n 10 compare against 4294967285, and the result is 4294967295.
    counter = counter > ~0u - n ? ~0u : counter + n;
}

// Entities at depths 0 to 999 are opened; one reached at depth 1000 adds nothing from its
// contents.
unsigned int const kMaxCountNesting = 1000;

// Holds the nesting depth one higher for a scope. The destructor matters because QX_CHECK hides
// returns, and a copy would lower the depth twice.
class DepthGuard {
public:
    explicit DepthGuard(unsigned int& depth) : p_depth(depth) { ++p_depth; }
    ~DepthGuard() { --p_depth; }
    DepthGuard(DepthGuard const&) = delete;
    DepthGuard& operator=(DepthGuard const&) = delete;

private:
    unsigned int& p_depth;
};

// Zero and negative pointers become 0, which the directory check then turns away, so a bad pointer
// adds nothing instead of failing the count.
unsigned int AsDE(int pointer)
{
    return pointer > 0 ? static_cast<unsigned int>(pointer) : 0u;
}
} // namespace

long QxSpxIges::CountAll(unsigned int& points, unsigned int& curves, unsigned int& surfaces,
                         unsigned int& trimmedSurfaces, unsigned int& breps, unsigned int& faces) const
{
    points = curves = surfaces = trimmedSurfaces = breps = faces = 0;
    p_count_memo.clear();
    p_count_path_depth.clear();
    // The largest value means that no walk has been cut short.
    p_count_cut_depth = ~0u;
    QxStdMap<unsigned int, unsigned int> path;
    for (QxIgesFile::DirectoryPair const* d = p_file->BeginDirectory(); d != p_file->EndDirectory(); ++d) {
        unsigned int const de = d->first;
        // Dependent entities are left to the walk of whatever refers to them. Type 184 has its own
        // test, which does not ask whether it is a definition.
        bool const take = (IndependentGeometryEntity(de) && !DefinitionEntity(de)) ||
                          (d->second->entityType == 184 && IndependentEntity(de));
        if (take)
            QX_CHECK(Count(de, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
    }
    return 1000;
}

long QxSpxIges::Count(unsigned int de, QxStdMap<unsigned int, unsigned int>& path, unsigned int& points,
                      unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces,
                      unsigned int& breps, unsigned int& faces) const
{
    if (!DirectoryPresent(de))
        return 1000;
    QxIgesDirectoryEntry const& entry = GetDirectory(de);
    switch (entry.entityType) {
    case 100: case 102: case 104: case 110: case 112: case 126: case 130:
        AddTo(curves, 1);
        break;
    case 106:
        QX_CHECK(Count106(de, entry, points, curves, surfaces, trimmedSurfaces, breps, faces));
        break;
    // Form 1 is the only form of 108 counted, the same one QxIgesSelectTrimmedSurfaces takes.
    case 108:
        if (entry.formNumber == 1)
            AddTo(trimmedSurfaces, 1);
        break;
    case 143: case 144:
        AddTo(trimmedSurfaces, 1);
        break;
    case 114: case 118: case 120: case 122: case 128: case 140:
    case 158: case 190: case 192: case 194: case 196: case 198:
        AddTo(surfaces, 1);
        break;
    case 116:
        AddTo(points, 1);
        break;
    case 184: case 408:
        QX_CHECK(CountSubordinate(de, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
        break;
    // The brep is counted here and its contents in the walk, so a 514 with six faces adds one brep
    // and six faces. Callers that want only the contents use CountSubordinate directly.
    case 186: case 514:
        AddTo(breps, 1);
        QX_CHECK(CountSubordinate(de, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
        break;
    // A 308 reached this way adds nothing; its contents count only where a 408 places it.
    default:
        break;
    }
    return 1000;
}

long QxSpxIges::Count106(unsigned int de, QxIgesDirectoryEntry const& entry, unsigned int& points,
                         unsigned int& curves, unsigned int&, unsigned int&, unsigned int&, unsigned int&) const
{
    switch (entry.formNumber) {
    case 1: case 2: case 3: {
        if (!ParametersPresent(de))
            return 1000;
        QxFFDIterator it(GetParameters(de));
        QX_CHECK(it++);
        QX_CHECK(it++);
        // Two steps have passed the type number and one further value. The count is taken as the
        // file states it: n of 5 adds 5 points without reading the coordinates.
        unsigned int const n = it.GetUnsignedInteger(0);
        QX_CHECK(it++);
        AddTo(points, n);
        break;
    }
    case 11: case 12: case 13: case 63:
        AddTo(curves, 1);
        break;
    default:
        break;
    }
    return 1000;
}

long QxSpxIges::CountSubordinate(unsigned int de, QxStdMap<unsigned int, unsigned int>& path, unsigned int& points,
                                 unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces,
                                 unsigned int& breps, unsigned int& faces) const
{
    if (!DirectoryPresent(de))
        return 1000;
    QX_CHECK(CountSubordinate(de, GetDirectory(de), path, points, curves, surfaces, trimmedSurfaces, breps, faces));
    return 1000;
}

long QxSpxIges::CountSubordinate(unsigned int de, QxIgesDirectoryEntry const& entry,
                                 QxStdMap<unsigned int, unsigned int>& path, unsigned int& points,
                                 unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces,
                                 unsigned int& breps, unsigned int& faces) const
{
    if (!ParametersPresent(de))
        return 1000;
    // The order must match the slots of CountRecord, which are filled and replayed by index.
    unsigned int* const counters[6] = {&points, &curves, &surfaces, &trimmedSurfaces, &breps, &faces};
    {
        QxStdMap<unsigned int, CountRecord>::Entry const* known =
            static_cast<QxStdMap<unsigned int, CountRecord> const&>(p_count_memo).find(de);
        if (known != p_count_memo.end()) {
            // A definition with two curves that is placed three times is walked once; the other
            // two placements add 2 each from the record, giving 6.
            for (int k = 0; k < 6; ++k)
                AddTo(*counters[k], known->second.values[k]);
            return 1000;
        }
    }
    // Nesting deeper than any real model is not followed: the count is an
    // estimate for progress display, and the stack is not unbounded.
    if (p_count_depth >= kMaxCountNesting) {
        // Depth 0 as the cut keeps the enclosing entities out of the memo, except one at depth 0
        // itself, since their counts depend on how deep the walk began.
        p_count_cut_depth = 0;
        return 1000;
    }
    QxDeTreeHandler onPath(path);
    if (onPath.InTreeAlready(de)) {
        QxStdMap<unsigned int, unsigned int>::Entry const* at =
            static_cast<QxStdMap<unsigned int, unsigned int> const&>(p_count_path_depth).find(de);
        unsigned int const cutAt = at != p_count_path_depth.end() ? at->second : 0u;
        // The cut is the depth of the entity the cycle returns to. If A at 0 holds B at 1, B holds
        // C at 2 and C points back to B, the cut is 1: C is not remembered, while B and A are.
        p_count_cut_depth = cutAt < p_count_cut_depth ? cutAt : p_count_cut_depth;
        return 1000;
    }
    unsigned int const depth = p_count_depth;
    // Depths are not removed on the way out. They are read only for an entity still on the path,
    // and each new entry overwrites the old value.
    p_count_path_depth[de] = depth;
    QX_CHECK(p_count_path_depth.IsOkay());
    DepthGuard deeper(p_count_depth);
    QX_CHECK(onPath.AddToTree(de));
    unsigned int before[6];
    for (int k = 0; k < 6; ++k)
        before[k] = *counters[k];
    // Cuts from earlier siblings are set aside so that this walk is judged by its own cuts alone,
    // and are merged back at the end.
    unsigned int const cutOutside = p_count_cut_depth;
    p_count_cut_depth = ~0u;
    QX_CHECK(CountSubordinateBody(de, entry, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
    // Cut only at this entity or below it: the walk does not depend on how
    // it was reached.
    if (p_count_cut_depth >= depth) {
        CountRecord& record = p_count_memo[de];
        // The counters run on across entities, so the difference from the snapshot is what this
        // one added.
        for (int k = 0; k < 6; ++k)
            record.values[k] = *counters[k] - before[k];
        QX_CHECK(p_count_memo.IsOkay());
    }
    p_count_cut_depth = cutOutside < p_count_cut_depth ? cutOutside : p_count_cut_depth;
    return 1000;
}

long QxSpxIges::CountSubordinateBody(unsigned int de, QxIgesDirectoryEntry const& entry,
                                     QxStdMap<unsigned int, unsigned int>& path, unsigned int& points,
                                     unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces,
                                     unsigned int& breps, unsigned int& faces) const
{

    QxFFDIterator it(GetParameters(de));
    QX_CHECK(it++);
    switch (entry.entityType) {
    case 308: {
        QX_CHECK(it++); // depth
        QxStdString const name = it.GetString(QxStdString(""));
        QX_CHECK(it++);
        QX_CHECK(QxFOIsOkay(name));
        unsigned int const n = it.GetUnsignedInteger(0);
        QX_CHECK(it++);
        bool const openShells = name == "QX Open Shells Brep";
        if (openShells)
            AddTo(breps, 1);
        for (unsigned int i = 0; i < n && !it.PastEnd(); ++i) {
            unsigned int const member = AsDE(it.GetPointer(0));
            QX_CHECK(it++);
            // Going through Count would add a brep for each 514 member. Three shells under this
            // name make one brep, not four.
            if (openShells)
                QX_CHECK(CountSubordinate(member, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
            else
                QX_CHECK(Count(member, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
        }
        break;
    }
    case 408: {
        unsigned int const definition = AsDE(it.GetPointer(0));
        QX_CHECK(it++);
        QX_CHECK(CountSubordinate(definition, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
        break;
    }
    case 514: {
        unsigned int const n = it.GetUnsignedInteger(0);
        QX_CHECK(it++);
        // Each face takes two values, its pointer and its orientation. The faces are counted
        // without being opened.
        for (unsigned int i = 0; i < n && !it.PastEnd(); ++i) {
            QX_CHECK(it++); // face
            QX_CHECK(it++); // orientation
            AddTo(faces, 1);
        }
        break;
    }
    case 184: {
        unsigned int const n = it.GetUnsignedInteger(0);
        QX_CHECK(it++);
        for (unsigned int i = 0; i < n && !it.PastEnd(); ++i) {
            unsigned int const member = AsDE(it.GetPointer(0));
            QX_CHECK(it++);
            QX_CHECK(Count(member, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
        }
        break;
    }
    case 186: {
        unsigned int shell = AsDE(it.GetPointer(0));
        QX_CHECK(it++);
        QX_CHECK(it++); // orientation
        // Must run before the walk, which uses whatever number is left in the variable.
        AdjustShellDEIfNeeded(shell);
        // Outer and void shells skip Count, so a solid with one void stays one brep instead of
        // three.
        QX_CHECK(CountSubordinate(shell, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
        unsigned int const voids = it.GetUnsignedInteger(0);
        QX_CHECK(it++);
        for (unsigned int i = 0; i < voids && !it.PastEnd(); ++i) {
            unsigned int hole = AsDE(it.GetPointer(0));
            QX_CHECK(it++);
            QX_CHECK(it++); // orientation
            AdjustShellDEIfNeeded(hole);
            QX_CHECK(CountSubordinate(hole, path, points, curves, surfaces, trimmedSurfaces, breps, faces));
        }
        break;
    }
    default:
        break;
    }
    // A value of the wrong kind fails the count with 2021 even when no step has returned it.
    QX_CHECK(it.Mismatch() ? 2021 : 1000);
    return 1000;
}
