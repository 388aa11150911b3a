// Decides which entities of the loaded file are converted, and in what order. ProcessAll first
// marks dependent geometry, then runs up to three sequences: independent entities, unused
// dependents in groups, and other unused dependents. Each sequence goes through fixed type steps,
// and each step walks the directory with two selectors joined by QxIgesSelectAnd. Selectors ask
// the import about components and created entities at the moment of the walk, so results of
// earlier steps change what later ones take. Finished objects end up in p_created_objects.
#define QX_IGES_SOURCE "QxSpxIges"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxIges.h"

#include <cstdio>

// ---------------------------------------------------------------------------
// Selectors
// ---------------------------------------------------------------------------

QxIgesAbstractSelector::~QxIgesAbstractSelector() {}

// The default writes nothing; selectors whose choice needs explaining supply their own message.
long QxIgesAbstractSelector::LogSelection(QxAbstractMessageLogger&, unsigned int, QxIgesDirectoryEntry const*) const
{
    return 1000;
}

bool QxIgesSelectByType::Select(unsigned int, QxIgesDirectoryEntry const* entry) const
{
    return entry && entry->entityType == p_type;
}

bool QxIgesSelectByTypeAndForm::Select(unsigned int, QxIgesDirectoryEntry const* entry) const
{
    return entry && entry->entityType == p_type && entry->formNumber == p_form;
}

bool QxIgesSelectIndependentGeometry::Select(unsigned int, QxIgesDirectoryEntry const* entry) const
{
    // These are the values with the lowest bit clear. MarkPlacedGeometryDependent sets that bit,
    // turning 0 into 1 and 2 into 3, and so takes an entity out of this selection.
    return entry && (entry->subordinateEntitySwitch == 0 || entry->subordinateEntitySwitch == 2);
}

bool QxIgesSelectNonComponentDependentInGroup::Select(unsigned int de, QxIgesDirectoryEntry const*) const
{
    // Decided by the import's own records, not by the directory entry, so the answer can change as
    // entities are processed.
    return p_context.DependentInGroup(de) && !p_context.EntityUsedAsComponent(de);
}

static long LogWithEntity(QxAbstractMessageLogger& logger, char const* format, unsigned int de,
                          QxIgesDirectoryEntry const* entry)
{
    char text[160];
    // The format must take exactly two ints, the DE number and then the type; a null entry is
    // logged as type 0.
    std::snprintf(text, sizeof text, format, static_cast<int>(de), entry ? static_cast<int>(entry->entityType) : 0);
    QX_CHECK(logger.Send(QX_MESSAGE_INFO, text));
    return 1000;
}

long QxIgesSelectNonComponentDependentInGroup::LogSelection(QxAbstractMessageLogger& logger, unsigned int de,
                                                            QxIgesDirectoryEntry const* entry) const
{
    return LogWithEntity(logger, "Created dependent entity %d (type %d) -- unused dependent referenced from group",
                         de, entry);
}

bool QxIgesSelectNonComponents::Select(unsigned int de, QxIgesDirectoryEntry const*) const
{
    // This runs last, so entities made by the earlier sequences have to be refused here or they
    // would be made twice.
    return !p_context.EntityAlreadyCreated(de) && !p_context.EntityUsedAsComponent(de);
}

long QxIgesSelectNonComponents::LogSelection(QxAbstractMessageLogger& logger, unsigned int de,
                                             QxIgesDirectoryEntry const* entry) const
{
    if (p_any_created)
        return LogWithEntity(logger, "Created unused dependent entity %d (type %d) as requested", de, entry);
    return LogWithEntity(logger,
                         "Created unused dependent entity %d (type %d) because no independent entities were created",
                         de, entry);
}

bool QxIgesSelectTrimmedSurfaces::Select(unsigned int, QxIgesDirectoryEntry const* entry) const
{
    if (!entry)
        return false;
    std::int32_t const type = entry->entityType;
    // The forms of 108 are split: form 1 goes here, form 0 to QxIgesSelectCoordinateSystems, and
    // other forms to neither.
    return type == 143 || type == 144 || (type == 108 && entry->formNumber == 1);
}

bool QxIgesSelectSurfaces::Select(unsigned int, QxIgesDirectoryEntry const* entry) const
{
    if (!entry)
        return false;
    switch (entry->entityType) {
    case 114: case 118: case 120: case 122: case 128: case 140:
        return true;
    default:
        return false;
    }
}

// These two types have a step before the ordinary curves, so that curves they use as components
// can be marked before the loose ones are taken.
bool QxIgesSelectFussyCurves::Select(unsigned int, QxIgesDirectoryEntry const* entry) const
{
    return entry && (entry->entityType == 102 || entry->entityType == 130) && entry->entityUseFlag != 5;
}

bool QxIgesSelectNormalCurvesAndPoints::Select(unsigned int, QxIgesDirectoryEntry const* entry) const
{
    if (!entry || entry->entityUseFlag == 5)
        return false;
    switch (entry->entityType) {
    case 100: case 104: case 106: case 110: case 112: case 116: case 126:
        return true;
    default:
        return false;
    }
}

bool QxIgesSelectTrimmingCurves::Select(unsigned int, QxIgesDirectoryEntry const* entry) const
{
    return entry && (entry->entityType == 141 || entry->entityType == 142) && entry->entityUseFlag != 5;
}

bool QxIgesSelectCoordinateSystems::Select(unsigned int, QxIgesDirectoryEntry const* entry) const
{
    if (!entry)
        return false;
    if (entry->entityType == 108)
        return entry->formNumber == 0;
    // A 124 counts as a coordinate system only with a label of its own; a label that is just the
    // type's name or blanks does not qualify, nor does one whose string is in a failed state.
    if (entry->entityType != 124)
        return false;
    QxStdString const& label = entry->entityLabel;
    if (QxFOIsOkay(label) != 1000 || label == "TRANSFOR" || label == "        " || label == "")
        return false;
    return entry->entityUseFlag == 0 && entry->blankStatus == 0;
}

bool QxIgesSelectAnd::Select(unsigned int de, QxIgesDirectoryEntry const* entry) const
{
    // The second selector is not asked when the first refuses. ProcessTypes puts the type test
    // first, so the import's records are consulted only for entities of the right type.
    return p_first.Select(de, entry) && p_second.Select(de, entry);
}

long QxIgesSelectAnd::LogSelection(QxAbstractMessageLogger& logger, unsigned int de,
                                   QxIgesDirectoryEntry const* entry) const
{
    // Both parts may write, in this order; a part with the default version stays silent.
    QX_CHECK(p_first.LogSelection(logger, de, entry));
    QX_CHECK(p_second.LogSelection(logger, de, entry));
    return 1000;
}

// ---------------------------------------------------------------------------
// The passes
// ---------------------------------------------------------------------------

namespace {

// The geometry of a subfigure definition that an instance places is made
// through that instance, whatever its own switch says: writers leave it
// independent, and made a second time on its own it would stand at the
// definition's origin beside every placed copy. Instances nested in the
// definition keep the switch the file gives them.
void MarkPlacedGeometryDependent(QxSpxIges& context, unsigned int instance)
{
    if (!context.ParametersPresent(instance))
        return;
    QxFFDIterator placement(context.GetParameters(instance));
    // Marking has no status to return: an instance or definition that cannot be read simply leaves
    // the remaining entries as they were.
    if (placement++ != 1000)
        return;
    int const definition = placement.GetPointer(0);
    if (definition <= 0 || !context.DirectoryPresent(static_cast<unsigned int>(definition)) ||
        context.GetDirectory(static_cast<unsigned int>(definition)).entityType != 308 ||
        !context.ParametersPresent(static_cast<unsigned int>(definition)))
        return;
    QxFFDIterator it(context.GetParameters(static_cast<unsigned int>(definition)));
    // The three steps leave the iterator on the member count, and each round of the loop below
    // then steps before it reads.
    for (int k = 0; k < 3; ++k) // type, depth, name
        if (it++ != 1000)
            return;
    unsigned int const count = it.GetUnsignedInteger(0);
    for (unsigned int i = 0; i < count && !it.PastEnd(); ++i) {
        if (it++ != 1000)
            return;
        int const member = it.GetPointer(0);
        if (member <= 0 || !context.DirectoryPresent(static_cast<unsigned int>(member)))
            continue;
        // The reference leads into the import's own directory, so the change is seen by the
        // selectors in all later passes.
        QxIgesDirectoryEntry& entry = context.GetDirectory(static_cast<unsigned int>(member));
        if (entry.entityType != 408 && entry.entityType != 308)
            entry.subordinateEntitySwitch |= 1;
    }
}

} // namespace

long QxSpxIges::ProcessAll(bool createUnusedDependents)
{
    QxProgressTrackerCountdownWrapper countdown(p_tracker);
    // The countdown is started only when there is a tracker, while Tick and EndCountdown are
    // called on the wrapper in either case.
    if (p_tracker)
        QX_CHECK(countdown.StartCountdown(p_file->CountValidEntities()));

    // Layer groups and subfigure marks first: both decide what the passes take.
    bool const markSubfigures = EnsureSubfigureComponentsArePhysicallyDependent();
    for (QxIgesFile::DirectoryPair const* d = p_file->BeginDirectory(); d != p_file->EndDirectory(); ++d) {
        unsigned int const de = d->first;
        QxIgesDirectoryEntry const& entry = *d->second;
        // The status is dropped on purpose of flow: a layer group that fails does not stop the
        // import.
        if (entry.entityType == 402 && ParametersPresent(de))
            Process402Layer(entry, GetParameters(de));
        // The two ways of marking exclude each other. This one covers every 308; the other covers
        // only definitions that a 408 places, so geometry in an unplaced definition stays
        // independent.
        if (markSubfigures && entry.entityType == 308)
            MarkSubfigureComponentsDependent(de);
        if (!markSubfigures && entry.entityType == 408)
            MarkPlacedGeometryDependent(*this, de);
    }

    QxIgesSelectIndependentGeometry independent;
    QX_CHECK(ProcessSequence(countdown, independent));
    QxIgesSelectNonComponentDependentInGroup inGroup(*this);
    QX_CHECK(ProcessSequence(countdown, inGroup));
    // Asked only after the first two sequences have run. A file made up entirely of dependent
    // entities would otherwise give no result.
    if (createUnusedDependents || !WasAnyEntityCreated()) {
        QxIgesSelectNonComponents unused(*this);
        QX_CHECK(ProcessSequence(countdown, unused));
    }
    QX_CHECK(p_logger->Send(QX_MESSAGE_INFO, "IGES/Spx processing done"));
    QX_CHECK(countdown.EndCountdown());
    return 1000;
}

// Keeps the trimming-curve switch on for exactly one step, however it ends.
namespace {
// The destructor sets false and not the earlier value, so two of these must not be nested on one
// flag.
class TrimcurvesAsNormalCurves {
public:
    explicit TrimcurvesAsNormalCurves(bool& flag) : p_flag(flag) { p_flag = true; }
    ~TrimcurvesAsNormalCurves() { p_flag = false; }
    TrimcurvesAsNormalCurves(TrimcurvesAsNormalCurves const&) = delete;
    TrimcurvesAsNormalCurves& operator=(TrimcurvesAsNormalCurves const&) = delete;

private:
    bool& p_flag;
};
} // namespace

long QxSpxIges::ProcessSequence(QxProgressTrackerCountdownWrapper& countdown, QxIgesAbstractSelector const& selector)
{
    // Assemblies and solids first, so that what they use is marked before
    // the loose surfaces and curves are taken.
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectByType(408), selector));
    // The temporary selectors live until the end of the full call expression, long enough for the
    // walk that refers to them.
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectByType(184), selector));
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectByType(186), selector));
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectByType(514), selector));
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectByTypeAndForm(402, 9), selector));
    // Trimmed surfaces come before plain ones, which gives their base surfaces the chance to be
    // marked as components first.
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectTrimmedSurfaces(), selector));
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectSurfaces(), selector));
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectFussyCurves(), selector));
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectNormalCurvesAndPoints(), selector));
    {
        // The inner scope ends the switch before coordinate systems are processed, also when the
        // step returns early.
        TrimcurvesAsNormalCurves asCurves(p_treat_trimcurves_as_normal_curves);
        QX_CHECK(ProcessTypes(countdown, QxIgesSelectTrimmingCurves(), selector));
    }
    QX_CHECK(ProcessTypes(countdown, QxIgesSelectCoordinateSystems(), selector));
    return 1000;
}

long QxSpxIges::ProcessTypes(QxProgressTrackerCountdownWrapper& countdown, QxIgesAbstractSelector const& stepSelector,
                             QxIgesAbstractSelector const& selector)
{
    QxIgesSelectAnd both(stepSelector, selector);
    QX_CHECK(ProcessTypes(countdown, both));
    return 1000;
}

long QxSpxIges::ProcessTypes(QxProgressTrackerCountdownWrapper& countdown, QxIgesAbstractSelector const& selector)
{
    // Processing adds directory entries to nothing, but the loop walks by
    // DE number so that it never depends on the map's storage.
    std::uint32_t const count = p_file->CountDirectoryEntities();
    for (std::uint32_t i = 0; i < count; ++i) {
        // The start is fetched anew in each round, so no pointer into the directory is carried
        // across the processing of an entity.
        QxIgesFile::DirectoryPair const* d = p_file->BeginDirectory() + i;
        unsigned int const de = d->first;
        QxIgesDirectoryEntry const* entry = d->second;
        if (!selector.Select(de, entry))
            continue;
        QX_CHECK(selector.LogSelection(*p_logger, de, entry));
        QxStdAutoPtr<QxSpxObject> object(nullptr);
        long const made = ProcessInternal(de, *entry, object);
        // An ordinary failure comes back unchanged and the walk goes on: 1001 in and 1001 out
        // skips this entity. A 1002, or a status that differs from the one passed in, ends the
        // import.
        long const status = ProcessGkStatus(de, made);
        // A report that could not be logged stops like lack of memory does.
        if (status == 1002 || status != made)
            return QX_FAIL(status);
        if (status != 1000)
            continue;
        // Success without an object is allowed; nothing is stored, but the entity still ticks the
        // countdown.
        if (object.get()) {
            QX_CHECK(p_created_objects.AddObject(de, object.get()));
            // Ownership is given up only once the list has accepted the object. If AddObject
            // fails, the smart pointer still deletes it.
            object.release();
        }
        QX_CHECK(countdown.Tick());
    }
    return 1000;
}

// Gives a single entity the same status handling as the passes, but leaves the object with the
// caller instead of storing it.
long QxSpxIges::Process(unsigned int de, QxIgesDirectoryEntry const& entry, QxStdAutoPtr<QxSpxObject>& object)
{
    return ProcessGkStatus(de, ProcessInternal(de, entry, object));
}
