// Runs an IGES import from the file name to the calls on the importer. The public read overloads
// fill in what the caller leaves out, such as a file object, pointer lists or a workspace, and
// meet in ReadFull, which reads the file, counts its entities, creates the objects in a context
// and hands them over. Delivery walks the created objects recursively, with one shared stack of
// the groups around the current object. Results are codes with 1000 for success; QX_CHECK passes
// other codes up, and Guarded turns exhausted memory into 1002.
#define QX_IGES_SOURCE "QxSpxIges"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxIges.h"

#include "QxIgesReader.h"
#include "QxSpxSurface.h"

#include <new>

static char const* const s_LogFileName = "QxSpxIges.msg";

// One milestone line: the prefix followed by the file name.
static long SendLine(QxAbstractMessageLogger& logger, char const* prefix, QxStdString const& fileName)
{
    // The string is checked after the appending, so a line that could not be built is not sent.
    QxStdString line(prefix);
    line += fileName;
    QX_CHECK(QxFOIsOkay(line));
    QX_CHECK(logger.Send(QX_MESSAGE_HEADLINE, line));
    return 1000;
}

// Exhausted memory stays inside the library: the entry points answer 1002.
template <class F>
static long Guarded(F&& body)
{
    // Only std::bad_alloc is caught; other exceptions pass through. Locals of the body, such as an
    // own file object, are already destroyed when the handler runs.
    try {
        return body();
    } catch (std::bad_alloc const&) {
        return QX_FAIL(1002);
    }
}

// ---------------------------------------------------------------------------
// Delivery of the created objects
// ---------------------------------------------------------------------------

// A shell made at the top level reaches the importer as the solid it stands for.
static long PassShell(QxSpxImporterInterface& importer, QxAbstractIdentifier const& id, QxSpxShell* shell)
{
    // A manifold shell becomes a B-rep, closed or open, and any other shell a non-manifold B-rep
    // with this shell as its single entry. Both are locals that end with this function, so an
    // importer must copy what it wants to keep.
    if (shell->IsManifold()) {
        QxSpxBrep brep(shell->GetComponents());
        if (shell->IsClosed())
            QX_CHECK(brep.Create(shell, true, true));
        else
            QX_CHECK(brep.CreateOpenShell(static_cast<QxSpxShell const*>(shell)));
        QX_CHECK(importer.PassBrep(id, &brep));
        return 1000;
    }
    QxSpxNMTBrep brep(shell->GetComponents());
    QxStdVector<QxSpxBrep*> noBreps;
    QxStdVector<QxStdPair<QxSpxShell*, bool> > shells;
    shells.push_back(QxStdPair<QxSpxShell*, bool>(shell, true));
    QX_CHECK(QxFOIsOkay(shells));
    QX_CHECK(brep.Create(noBreps, shells));
    QX_CHECK(importer.PassNMTBrep(id, &brep));
    return 1000;
}

// An unbounded plane reaches the importer as its coordinate system.
static long PassSurface(QxSpxImporterInterface& importer, QxAbstractIdentifier const& id, QxSpxSurface* surface)
{
    // The minor type is tested first, so the cast is tried only on surfaces marked as planes. A
    // plane that is bounded fails the next test and is passed on as an ordinary surface.
    QxSpxPlane const* plane =
        surface->GetMinorType() == 1 ? dynamic_cast<QxSpxPlane const*>(static_cast<QxSpxSurface const*>(surface))
                                     : nullptr;
    if (plane && surface->IsInfinite()) {
        QxSpxCoordinateSystem system(plane->GetSystem());
        // The coordinate system is a new object built from the plane's axes alone, so the
        // attributes of the surface have to be carried over separately.
        QX_CHECK(system.MimicAttributes(static_cast<QxSpxObject const*>(surface)));
        QX_CHECK(importer.PassCoordinateSystem(id, &system));
        return 1000;
    }
    QX_CHECK(importer.PassSurface(id, surface));
    return 1000;
}

// Hands over the objects between begin and end in order and calls itself for each group. The
// owners list holds the entity numbers of the groups around the current object, outermost first:
// for object 7 in group 5 in group 3 it is 3, 5. Each call leaves the list as it found it.
static long Deliver(QxSpxIges const& context, QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                    QxStdVector<unsigned int>& owners, QxSpxIgesCollection::Entry const* begin,
                    QxSpxIgesCollection::Entry const* end, bool scanFlag1, bool scanFlag2,
                    QxProgressTrackerCountdownWrapper& countdown)
{
    for (QxSpxIgesCollection::Entry const* e = begin; e != end; ++e) {
        QxSpxObject* object = e->second;
        // An entry can be without an object; it is passed over and takes no progress step.
        if (!object)
            continue;
        unsigned int const de = e->first;
        int const major = object->GetMajorType();
        if (major == 11) {
            QxSpxIgesCollection const* group = static_cast<QxSpxIgesCollection const*>(object);
            owners.push_back(de);
            QX_CHECK(QxFOIsOkay(owners));
            // The status is kept and checked only after the pop, so the shared list is restored
            // even when the delivery inside the group fails. A group itself is not passed to the
            // importer and takes no step; only its members do.
            long const status = Deliver(context, importer, logger, owners, group->Begin(), group->End(), scanFlag1,
                                        scanFlag2, countdown);
            owners.pop_back();
            QX_CHECK(status);
            continue;
        }
        // The identifier joins the object's own number with the groups around it, which tells
        // apart objects reached through different groups.
        QxGTIgesIdentifier id(de, owners);
        QX_CHECK(id.IsOkay()); // the copy of the owner list
        switch (major) {
        case 1:
            QX_CHECK(importer.PassPoint(id, static_cast<QxSpxPoint const*>(object)));
            break;
        case 2:
            QX_CHECK(importer.PassCoordinateSystem(id, static_cast<QxSpxCoordinateSystem const*>(object)));
            break;
        case 4:
            QX_CHECK(importer.PassCurve(id, static_cast<QxSpxCurve const*>(object)));
            break;
        case 5:
            QX_CHECK(PassSurface(importer, id, static_cast<QxSpxSurface*>(object)));
            break;
        case 7:
            QX_CHECK(importer.PassTrimmedSurface(id, static_cast<QxSpxTrimmedSurface const*>(object)));
            break;
        case 8:
            // A shell is cast without const, unlike most other kinds, because PassShell works on a
            // shell it may hand over for change.
            QX_CHECK(PassShell(importer, id, static_cast<QxSpxShell*>(object)));
            break;
        case 9:
            QX_CHECK(importer.PassBrep(id, static_cast<QxSpxBrep const*>(object)));
            break;
        case 10:
            QX_CHECK(importer.PassNMTBrep(id, static_cast<QxSpxNMTBrep const*>(object)));
            break;
        case 14:
            QX_CHECK(importer.PassAssemblyInstance(id, static_cast<QxSpxAssemblyInstance const*>(object)));
            break;
        // A major type without a case reaches no importer call, yet it still counts as a step
        // below.
        default:
            break;
        }
        QX_CHECK(countdown.Tick());
    }
    return 1000;
}

// Starts with an empty owner list, as objects at the top level belong to no group. No tolerance is
// passed, which suits a caller that only counts.
long QxSpxIgesScanEntitiesOnly(QxSpxIges const& context, bool scanFlag1, bool scanFlag2,
                               QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                               QxProgressTrackerCountdownWrapper& countdown)
{
    QxStdVector<unsigned int> owners;
    QX_CHECK(Deliver(context, importer, logger, owners, context.BeginCreatedObjects(), context.EndCreatedObjects(),
                     scanFlag1, scanFlag2, countdown));
    return 1000;
}

long QxSpxIgesScan(QxSpxIges const& context, bool scanFlag1, bool scanFlag2, QxSpxImporterInterface& importer,
                   QxAbstractMessageLogger& logger, QxProgressTrackerInterface*,
                   QxProgressTrackerCountdownWrapper& countdown)
{
    // The importer gets the tolerance before the first object. A resolution of 0 becomes 0.001,
    // 0.01 stays as it is, and 1e-9 is raised to 1e-6. The negated comparison matters for NaN,
    // which compares false and so also ends as 1e-6.
    double tolerance = context.GetTolerance();
    if (tolerance == 0.0)
        tolerance = 0.001;
    // Also catches a negative or non-finite resolution.
    if (!(tolerance >= 1e-6))
        tolerance = 1e-6;
    QX_CHECK(importer.PassTolerance(tolerance));
    QX_CHECK(QxSpxIgesScanEntitiesOnly(context, scanFlag1, scanFlag2, importer, logger, countdown));
    return 1000;
}

// Counts by running the normal delivery into an importer that counts, so groups are followed just
// as in a real transfer. The totals are set to 0 first, and the countdown has no tracker to report
// to.
long QxSpxIgesCount(QxSpxIges const& context, QxAbstractMessageLogger& logger, unsigned int& points,
                    unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces, unsigned int& breps,
                    unsigned int& faces)
{
    points = curves = surfaces = trimmedSurfaces = breps = faces = 0;
    QxSpxImporterCounter counter(points, curves, surfaces, trimmedSurfaces, breps, faces);
    QxProgressTrackerCountdownWrapper countdown(nullptr);
    return Guarded([&] {
        QX_CHECK(QxSpxIgesScanEntitiesOnly(context, true, true, counter, logger, countdown));
        // The suffix keeps the deduced return type of the lambda at long; all its returns must
        // agree on one type.
        return 1000L;
    });
}

// ---------------------------------------------------------------------------
// The read road
// ---------------------------------------------------------------------------

static long ReadFull(QxStdString const& fileName, QxIgesFile& file, QxIgesAITEPAHandler& pointerLists,
                     bool createUnusedDependents, bool scanFlag1, bool scanFlag2, bool storeTransforms,
                     stacks* workspace, QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxProgressTrackerInterface* tracker)
{
    QX_CHECK(QxFOIsOkay(fileName));
    // Long-lived outside-library records of the import live on the workspace.
    if (!workspace)
        return QX_FAIL(1007);
    QX_CHECK(logger.Send(QX_MESSAGE_HEADLINE, "QX IGES v1.7.0"));
    // The reader fills the file object, which the context below then works on. Data attached
    // through the options replaces opening by name, but the name still appears in the messages.
    QxIgesFileReader reader(file, fileName, logger, tracker);
    if (options.inputSource.IsDataPresent() && options.inputSource.Get())
        QX_CHECK(reader.AttachInput(*options.inputSource.Get()));
    else
        QX_CHECK(reader.Open(fileName));
    QX_CHECK(SendLine(logger, "Reading ", fileName));
    QX_CHECK(reader.Read());

    QxSpxIges context(file, workspace, &pointerLists, logger, storeTransforms, tracker);
    {
        // The notes are added to a header already filled from the global section. The importer
        // gets the header first, then the entity counts, the tolerance and finally the objects.
        QxHeaderInfo header;
        QX_CHECK(file.GetGlobalSection().GlobalsToHeaderInfo(header));
        QX_CHECK(context.GetNotes(header));
        QX_CHECK(importer.PassHeader(header));
    }
    unsigned int points = 0, curves = 0, surfaces = 0, trimmedSurfaces = 0, breps = 0, faces = 0;
    // The counts are taken before any object is created, so the importer can prepare for them;
    // they also set the length of the countdown further down.
    QX_CHECK(context.CountAll(points, curves, surfaces, trimmedSurfaces, breps, faces));
    QX_CHECK(importer.PassEntityCounts(points, curves, surfaces, trimmedSurfaces, breps, faces));
    QX_CHECK(ReportEntityCounts(logger, points, curves, surfaces, trimmedSurfaces, breps, faces));

    // Subfigures nested in a few lines may stand for millions of objects:
    // what taking instances apart may hand out is held to a multiple of the
    // file's own size, which no sound file reaches.
    std::uint64_t work = file.CountDirectoryEntities();
    for (QxIgesFile::ParameterPair const* it = file.BeginParameters(); it != file.EndParameters(); ++it)
        work += it->second->Size();
    // The limit is 64 times the directory entities plus parameter sizes, but at least 65536. A
    // work of 1000 gives 64000 and is lifted to 65536, while 2000 gives 128000. The object is not
    // named again; it lives until the function returns and so spans ProcessAll.
    QxSpxExpansionBound expansion(work * 64 > 65536 ? work * 64 : 65536);

    QX_CHECK(SendLine(logger, "Processing ", fileName));
    QX_CHECK(context.ProcessAll(createUnusedDependents));
    // This must follow ProcessAll, which creates the objects from the parameters. Only a file
    // marked as disposable gives them up, so a caller's own file keeps them unless the caller
    // marked it.
    file.ReleaseParametersIfDisposable();

    QX_CHECK(SendLine(logger, "Transferring ", fileName));
    QxProgressTrackerCountdownWrapper countdown(tracker);
    // Faces are delivered inside their B-reps and take no step of their own;
    // the sum is kept from wrapping.
    unsigned long long steps = 0ull + points + curves + surfaces + trimmedSurfaces + breps;
    QX_CHECK(countdown.StartCountdown(steps > ~0u ? ~0u : static_cast<unsigned int>(steps)));
    QX_CHECK(QxSpxIgesScan(context, scanFlag1, scanFlag2, importer, logger, tracker, countdown));
    QX_CHECK(SendLine(logger, "Finished with ", fileName));
    return 1000;
}

// The caller owns the file and the pointer lists here and can go on using them after the read.
long QxSpxIgesRead(QxStdString const& fileName, QxIgesFile& file, QxIgesAITEPAHandler& pointerLists,
                   bool createUnusedDependents, bool scanFlag1, bool scanFlag2, bool storeTransforms,
                   stacks* workspace, QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxImportOptions const& options, QxProgressTrackerInterface* tracker)
{
    return Guarded([&] {
        return ReadFull(fileName, file, pointerLists, createUnusedDependents, scanFlag1, scanFlag2, storeTransforms,
                        workspace, importer, logger, options, tracker);
    });
}

// A null file or null lists are replaced by objects that live only for this call. The lambda
// captures by reference, so the assignments change this function's own parameters and not the
// caller's pointers.
long QxSpxIgesRead(QxStdString const& fileName, QxIgesFile* file, QxIgesAITEPAHandler* pointerLists,
                   bool createUnusedDependents, bool scanFlag1, bool scanFlag2, bool storeTransforms,
                   stacks* workspace, QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxImportOptions const& options, QxProgressTrackerInterface* tracker)
{
    return Guarded([&] {
        QxStdAutoPtr<QxIgesFile> ownFile(nullptr);
        QxStdAutoPtr<QxIgesAITEPAHandler> ownLists(nullptr);
        if (!file) {
            ownFile.reset(new (std::nothrow) QxIgesFile);
            if (!ownFile.get())
                return QX_FAIL(1002);
            // Nobody can look at this file after the call, so its parameters may be freed as soon
            // as the objects exist.
            ownFile->ParameterSectionDisposable();
            file = ownFile.get();
        }
        if (!pointerLists) {
            ownLists.reset(new (std::nothrow) QxIgesAITEPAHandler);
            if (!ownLists.get())
                return QX_FAIL(1002);
            pointerLists = ownLists.get();
        }
        QX_CHECK(ReadFull(fileName, *file, *pointerLists, createUnusedDependents, scanFlag1, scanFlag2,
                          storeTransforms, workspace, importer, logger, options, tracker));
        return 1000L;
    });
}

long QxSpxIgesRead(QxStdString const& fileName, QxIgesFile* file, QxIgesAITEPAHandler* pointerLists,
                   bool createUnusedDependents, bool scanFlag1, bool scanFlag2, bool storeTransforms,
                   QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxProgressTrackerInterface* tracker)
{
    // The workspace belongs to a local object and ends with this call. An importer that builds
    // records meant to last needs a workspace of its own, as in QxSpxIgesReadInternal.
    QxSpxStack own;
    QxImportOptions options;
    QX_CHECK(QxSpxIgesRead(fileName, file, pointerLists, createUnusedDependents, scanFlag1, scanFlag2,
                           storeTransforms, own(), importer, logger, options, tracker));
    return 1000;
}

// Shortest form for a caller with its own importer: unused dependents are not created and both
// scan flags are on.
long QxSpxIgesRead(QxStdString const& fileName, QxIgesFile* file, QxIgesAITEPAHandler* pointerLists,
                   bool storeTransforms, QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxProgressTrackerInterface* tracker)
{
    QX_CHECK(QxSpxIgesRead(fileName, file, pointerLists, false, true, true, storeTransforms, importer, logger,
                           tracker));
    return 1000;
}

// ---------------------------------------------------------------------------
// Simple entry points
// ---------------------------------------------------------------------------

static long ReadIntoImporter(char const* fileName, stacks* workspace, bool storeTransforms,
                             QxSpxImporterInterface& importer, QxProgressTrackerInterface* tracker)
{
    // A null name is replaced by an empty string before the string is built from it.
    QxStdString name(fileName ? fileName : "");
    QX_CHECK(QxFOIsOkay(name));
    QxMessageLogger logger(s_LogFileName, false);
    QxImportOptions options;
    // The typed null pointers lead to the overload that makes its own file and pointer lists.
    QX_CHECK(QxSpxIgesRead(name, static_cast<QxIgesFile*>(nullptr), static_cast<QxIgesAITEPAHandler*>(nullptr),
                           false, true, true, storeTransforms, workspace, importer, logger, options, tracker));
    return 1000;
}

long QxSpxIgesRead(char const* fileName, stacks* workspace, bool storeTransforms, double& tolerance,
                   QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                   QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                   QxStdVector<QxSpxBrep*>& breps, QxProgressTrackerInterface* tracker)
{
    // The read inside has its own guard; this one also covers the building of the importer, the
    // name and the logger.
    return Guarded([&] {
        QxSpxSimpleImporter importer(&tolerance, points, curves, surfaces, trimmedSurfaces, breps);
        return ReadIntoImporter(fileName, workspace, storeTransforms, importer, tracker);
    });
}

long QxSpxIgesRead(char const* fileName, stacks* workspace, bool storeTransforms, double& tolerance,
                   QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                   QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                   QxProgressTrackerInterface* tracker)
{
    return Guarded([&] {
        // Without a B-rep list the importer is built from a different set of arguments, with a
        // null header pointer in last place.
        QxSpxSimpleImporter importer(&tolerance, points, curves, surfaces, trimmedSurfaces,
                                     static_cast<QxHeaderInfo*>(nullptr));
        return ReadIntoImporter(fileName, workspace, storeTransforms, importer, tracker);
    });
}

long QxSpxIgesReadInternal(char const* fileName, stacks* workspace, double& tolerance, long& pointCount,
                           point*& points, long& curveCount, curve**& curves, long& surfaceCount, surface**& surfaces)
{
    return Guarded([&] {
        // The check has to be made here. The read below runs on a temporary workspace of its own,
        // so ReadFull would not notice that the one meant for the importer's records is missing.
        if (!workspace)
            return QX_FAIL(1007);
        QxStdString name(fileName ? fileName : "");
        QX_CHECK(QxFOIsOkay(name));
        QxMessageLogger logger(s_LogFileName, false);
        QxStdVector<point> pointRecords;
        QxStdVector<curve*> curveRecords;
        QxStdVector<surface*> surfaceRecords;
        double localTolerance = 0.001;
        QxSpxBaseSpxImporter importer(workspace, &localTolerance, pointRecords, curveRecords, surfaceRecords);
        QX_CHECK(QxSpxIgesRead(name, static_cast<QxIgesFile*>(nullptr), static_cast<QxIgesAITEPAHandler*>(nullptr),
                               false, false, false, false, importer, logger, nullptr));
        QX_CHECK(importer.GetSpxStructures(pointCount, points, curveCount, curves, surfaceCount, surfaces));
        // The importer writes to a local, so the caller's tolerance changes only when the read and
        // the building of the structures have both succeeded.
        tolerance = localTolerance;
        return 1000L;
    });
}

// C entry point: 0 means success and 1 any failure, so the detailed codes stay inside. C linkage
// allows just one function of this name, which is why the other overloads keep C++ linkage.
extern "C" int QxSpxIgesRead(char const* fileName, stacks* workspace, double* tolerance, long* pointCount,
                             point** points, long* curveCount, curve*** curves, long* surfaceCount,
                             surface*** surfaces)
{
    // The output pointers are dereferenced in the call below, so they must be tested first. A null
    // file name or workspace is dealt with by the function called.
    if (!tolerance || !pointCount || !points || !curveCount || !curves || !surfaceCount || !surfaces) {
        QX_FAIL(1007);
        return 1;
    }
    long const status = QxSpxIgesReadInternal(fileName, workspace, *tolerance, *pointCount, *points, *curveCount,
                                              *curves, *surfaceCount, *surfaces);
    return status == 1000 ? 0 : 1;
}
