// IGES entry points: read into a receptacle or the host's arrays, write
// kernel objects.

#include "QxKalyxIges.h"
#include "QxIges.h"
#include "QxIgesWriter.h"
#include "QxKalyxSpxObject.h"
#include "QxSpxIges.h"
#include "QxSpxIgesWrite.h"

#include "GkBrep.h"
#include "GkTArray.h"
#include "gkos_error.h"

#include <cstdio>
#include <new>

namespace {

// Hands the failing code back unchanged, so a caller can trace and return in one statement. Every
// level that sees a non-1000 status traces it again, which leaves a trail of line numbers: a file
// refused by QxFOIsOkay in the reader form that makes its own logger is traced five times, from
// my_ArraySequenceBody outwards. 1000 is the success value and is not passed here.
long my_Trace(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxIges", line, (unsigned short const*)0);
    return code;
}

// The four reader switches, in the reader's order.
struct my_Flags {
    // Filled from igesAlwaysProcessNonComponents. The read forms without QxImportOptions pass a
    // literal false in this place.
    bool createUnusedDependents;
    bool scan1;
    bool scan2;
    bool keepTransforms;
};

// A value that is present wins even when it is false; unset counts only when the host left the
// option empty. With unset true, an empty option gives true and a present false gives false.
bool my_Or(QxOptional<bool> const& option, bool unset)
{
    return option.IsDataPresent() ? option.Get() : unset;
}

// The two scan switches are on and the other two off unless the host sets them. Untouched options
// therefore give false, true, true, false, the same values the receptacle form of qxiges_ReadIges
// passes when its keepTransforms is 0.
my_Flags my_FlagsFrom(QxImportOptions const& options)
{
    my_Flags flags;
    flags.createUnusedDependents = my_Or(options.igesAlwaysProcessNonComponents, false);
    flags.scan1 = my_Or(options.igesScanSwitch1, true);
    flags.scan2 = my_Or(options.igesScanSwitch2, true);
    flags.keepTransforms = my_Or(options.igesStoreTransforms, false);
    return flags;
}

template <class T>
void my_Empty(GkTA<T>* array)
{
    // The entries are dropped; the objects stay the host's.
    if (array)
        array->ReSet();
}

// Sends one summary line for each kind, in a fixed order, and stops at the first one that fails. A
// null array means the host did not ask for that kind and gives a "Didn't attempt" line, while an
// empty array gives "Created 0". withInstances is separate from the instances pointer so that
// forms without an instance parameter send no line about instances, while a form that has one
// reports a null pointer as not attempted.
long my_ReportArrays(QxAbstractMessageLogger& logger, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                     GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps, bool withInstances,
                     GkTA<GkAssemblyInstance*>* instances)
{
    // Faces have no array of their own, so they are summed over the breps: two breps with 6 and 4
    // faces are reported as 2 GkBreps with 10 GkFaces.
    unsigned int faces = 0;
    if (breps) {
        for (unsigned long i = 0; i < breps->GetSize(); ++i) {
            // A fresh list for each brep, built on that brep's own context, keeps the size added
            // below to this brep's faces alone. The entries are dereferenced directly, so the
            // array must hold no null pointers.
            GkTA<GkFace*> list(*(*breps)[i]->GetContext());
            long status = (*breps)[i]->GetFaces(list);
            if (status != 1000)
                return my_Trace(status, __LINE__);
            faces += static_cast<unsigned int>(list.GetSize());
        }
    }
    long status = 1000;
    // The order of evaluation matters: || stops at the first call that does not answer 1000, so
    // later lines are not sent and status still holds the code of the call that failed.
    if ((status = ReportArrayCreatedInfo("GkPoint", points != nullptr,
                                         points ? static_cast<unsigned int>(points->GetSize()) : 0, logger)) != 1000 ||
        (status = ReportArrayCreatedInfo("GkCurve", curves != nullptr,
                                         curves ? static_cast<unsigned int>(curves->GetSize()) : 0, logger)) != 1000 ||
        (status = ReportArrayCreatedInfo("GkSurface", surfaces != nullptr,
                                         surfaces ? static_cast<unsigned int>(surfaces->GetSize()) : 0, logger)) !=
            1000 ||
        (status = ReportBrepCreatedInfo(breps != nullptr, breps ? static_cast<unsigned int>(breps->GetSize()) : 0,
                                        faces, logger)) != 1000)
        return my_Trace(status, __LINE__);
    if (withInstances) {
        status = ReportArrayCreatedInfo("GkAssemblyInstance", instances != nullptr,
                                        instances ? static_cast<unsigned int>(instances->GetSize()) : 0, logger);
        if (status != 1000)
            return my_Trace(status, __LINE__);
    }
    return 1000;
}

// The array sequence shared by the IGES array forms: empty the arrays, build
// the receptacle's importer, read, report the counts and what was created.
template <class Read>
long my_ArraySequenceBody(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                          QxKalyxSimpleReceptacle& receptacle, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                          GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps, bool withInstances,
                          GkTA<GkAssemblyInstance*>* instances, Read read)
{
    // Emptying comes before any step that can fail, so a read refused because of its file name
    // leaves the host with empty arrays and not with the entries of an earlier call.
    my_Empty(points);
    my_Empty(curves);
    my_Empty(surfaces);
    my_Empty(breps);
    my_Empty(instances);
    // One importer serves the whole sequence: the read feeds it, and ReportCounts is asked of the
    // same object afterwards. Its options are reported before the file is checked, so the log
    // shows them even when the file is refused.
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    long status = importer.ReportOptions();
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // A null name becomes an empty string, since a string must not be built from a null pointer.
    // The check that follows decides what to do with it.
    QxStdString name(fileName ? fileName : "");
    if ((status = QxFOIsOkay(name)) != 1000)
        return my_Trace(status, __LINE__);
    // The only step that differs between the array forms. Each caller passes a lambda that picks
    // its reader overload and switches, while name and importer come from here.
    if ((status = read(name, importer)) != 1000)
        return my_Trace(status, __LINE__);
    if ((status = importer.ReportCounts()) != 1000)
        return my_Trace(status, __LINE__);
    // Runs last because it takes its numbers from the arrays themselves, which have to be filled
    // by then.
    if ((status = my_ReportArrays(logger, points, curves, surfaces, breps, withInstances, instances)) != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// Exhausted memory stays inside the library, the read's own as well as the
// reports around it (counting the faces made takes a list): the read
// answers 1002.
template <class Read>
long my_ArraySequence(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                      QxKalyxSimpleReceptacle& receptacle, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                      GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps, bool withInstances,
                      GkTA<GkAssemblyInstance*>* instances, Read read)
{
    try {
        return my_ArraySequenceBody(context, fileName, logger, receptacle, points, curves, surfaces, breps,
                                    withInstances, instances, read);
    } catch (std::bad_alloc const&) {
        // The importer has already been destroyed by unwinding when this runs. The arrays are not
        // emptied a second time, so a host that gets 1002 must not assume they are empty.
        return my_Trace(1002, __LINE__);
    }
}

} // namespace

// kindName must be singular, as the format adds the plural s: "GkCurve" with a count of 3 gives
// "Created 3 GkCurves". The count is ignored when attempted is false.
long ReportArrayCreatedInfo(char const* kindName, bool attempted, unsigned int count, QxAbstractMessageLogger& logger)
{
    // snprintf cuts the text to the buffer, so a very long kind name shortens the message and does
    // not overrun it.
    char text[256];
    if (attempted)
        std::snprintf(text, sizeof text, "Created %d %ss", static_cast<int>(count), kindName);
    else
        std::snprintf(text, sizeof text, "Didn't attempt to create %ss", kindName);
    // A logger that fails here fails the caller too: the read then returns the logger's code
    // although the objects have already been made.
    long status = logger.Send(QX_MESSAGE_SUMMARY, text);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// Breps have their own report because the line carries two counts. Both are ignored when attempted
// is false.
long ReportBrepCreatedInfo(bool attempted, unsigned int brepCount, unsigned int faceCount,
                           QxAbstractMessageLogger& logger)
{
    char text[256];
    if (attempted)
        std::snprintf(text, sizeof text, "Created %d GkBreps with %d GkFaces", static_cast<int>(brepCount),
                      static_cast<int>(faceCount));
    else
        std::snprintf(text, sizeof text, "Didn't attempt to create GkBreps");
    long status = logger.Send(QX_MESSAGE_SUMMARY, text);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// The form for hosts with their own receptacle. There are no arrays to empty or count, so it does
// not use my_ArraySequence, but it keeps the same order: report options, check the file, read,
// report counts.
long qxiges_ReadIges(GkContext const& context, char const* fileName, int keepTransforms,
                     QxAbstractMessageLogger& logger, QxKalyxReceptacleInterface& receptacle,
                     QxProgressTrackerInterface* tracker)
{
    QxIgesFile* file = nullptr;
    QxIgesAITEPAHandler* handler = nullptr;
    // The type value is what permits the cast. static_cast checks nothing at run time, so a
    // receptacle that answers 1 must really derive from QxKalyxIgesReceptacleInterface. For other
    // types file and handler stay null and the reader gets neither.
    if (receptacle.GetReceptacleType() == 1) {
        QxKalyxIgesReceptacleInterface& iges = static_cast<QxKalyxIgesReceptacleInterface&>(receptacle);
        file = iges.ShouldFillThisIgesFile();
        handler = iges.ShouldFillThisAssociatedData();
    }
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    long status = importer.ReportOptions();
    if (status != 1000)
        return my_Trace(status, __LINE__);
    QxStdString name(fileName ? fileName : "");
    if ((status = QxFOIsOkay(name)) != 1000)
        return my_Trace(status, __LINE__);
    // The first three switches are fixed here. Any non-zero keepTransforms counts as on, unlike
    // the form with a tolerance, where only 1 does: a value of 2 is true here and false there.
    status = QxSpxIgesRead(name, file, handler, false, true, true, keepTransforms != 0, importer, logger, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    if ((status = importer.ReportCounts()) != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxIgesRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                     GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                     GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    // The receptacle is given the host's header and arrays, and it has to outlive the whole
    // sequence, since the importer built inside works on it.
    QxKalyxSimpleReceptacle receptacle(options, header, points, curves, surfaces, breps, instances);
    my_Flags const flags = my_FlagsFrom(options);
    // The true asks for the instance line, so a null instances pointer is still reported as not
    // attempted.
    long status = my_ArraySequence(
        context, fileName, logger, receptacle, points, curves, surfaces, breps, true, instances,
        [&](QxStdString const& name, QxSpxImporterInterface& importer) {
            // The workspace belongs to the lambda, so it lasts exactly as long as the read and is
            // gone before the counts are reported.
            QxSpxStack workspace;
            return QxSpxIgesRead(name, nullptr, nullptr, flags.createUnusedDependents, flags.scan1, flags.scan2,
                                 flags.keepTransforms, workspace(), importer, logger, options, tracker);
        });
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// Here the host also supplies the IGES file object and the associated data handler, which go to
// the reader by address and remain the host's. The form has no instance array: the receptacle gets
// null for it and no instance line is sent.
long QxKalyxIgesRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxIgesFile& file, QxIgesAITEPAHandler& associatedData,
                     QxHeaderInfo& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                     GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker)
{
    QxKalyxSimpleReceptacle receptacle(options, header, points, curves, surfaces, breps, nullptr);
    my_Flags const flags = my_FlagsFrom(options);
    long status = my_ArraySequence(context, fileName, logger, receptacle, points, curves, surfaces, breps, false,
                                   nullptr, [&](QxStdString const& name, QxSpxImporterInterface& importer) {
                                       return QxSpxIgesRead(name, &file, &associatedData, flags.createUnusedDependents,
                                                            flags.scan1, flags.scan2, flags.keepTransforms, importer,
                                                            logger, tracker);
                                   });
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// The integer switches are on only when they equal 1; 0, 2 or -1 all mean off. The scan switches
// have no default here, so a host passing 0 turns off what the options form leaves on.
long QxKalyxIgesRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     double* tolerance, int keepTransforms, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                     GkTA<GkCurve*>* curves, int scanFlag2, GkTA<GkSurface*>* surfaces, int scanFlag3,
                     GkTA<GkBrep*>* breps, int surfacesAsBreps, int mergeBreps, QxProgressTrackerInterface* tracker)
{
    // The tolerance is passed on as a pointer and may be null, as it is when the shorter forms
    // below call through to here.
    QxKalyxSimpleReceptacle receptacle(tolerance, surfacesAsBreps == 1, mergeBreps == 1, header, points, curves,
                                       surfaces, breps);
    long status = my_ArraySequence(context, fileName, logger, receptacle, points, curves, surfaces, breps, false,
                                   nullptr, [&](QxStdString const& name, QxSpxImporterInterface& importer) {
                                       // scanFlag2 and scanFlag3 fill the places that scan1 and
                                       // scan2 take in the options form, so the numbers in the
                                       // names are one apart.
                                       return QxSpxIgesRead(name, nullptr, nullptr, false, scanFlag2 == 1,
                                                            scanFlag3 == 1, keepTransforms == 1, importer, logger,
                                                            tracker);
                                   });
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long qxiges_ReadIges(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     double* tolerance, int keepTransforms, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                     int scanFlag2, GkTA<GkSurface*>* surfaces, int scanFlag3, GkTA<GkBrep*>* breps,
                     int surfacesAsBreps, int mergeBreps, QxProgressTrackerInterface* tracker)
{
    // The header is filled for this call only and dropped on return. A host that needs it has to
    // call QxKalyxIgesRead.
    QxHeaderInfo header;
    long status = QxKalyxIgesRead(context, fileName, logger, tolerance, keepTransforms, header, points, curves,
                                  scanFlag2, surfaces, scanFlag3, breps, surfacesAsBreps, mergeBreps, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long qxiges_ReadIges(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     GkTA<GkCurve*>* curves, int scanFlag2, GkTA<GkSurface*>* surfaces, int scanFlag3,
                     GkTA<GkBrep*>* breps, int surfacesAsBreps, int mergeBreps, QxProgressTrackerInterface* tracker)
{
    // The nulls stand for the tolerance and the points, and the 0 turns keepTransforms off. The
    // log will therefore say that GkPoints were not attempted.
    long status = qxiges_ReadIges(context, fileName, logger, nullptr, 0, nullptr, curves, scanFlag2, surfaces,
                                  scanFlag3, breps, surfacesAsBreps, mergeBreps, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long qxiges_ReadIges(GkContext const& context, char const* fileName, GkTA<GkCurve*>* curves, int scanFlag2,
                     GkTA<GkSurface*>* surfaces, int scanFlag3, GkTA<GkBrep*>* breps, int surfacesAsBreps,
                     int mergeBreps, QxProgressTrackerInterface* tracker)
{
    // This form has no logger parameter, so it makes one of its own, which lives until the
    // function returns and so covers the whole read.
    QxMessageLogger logger("QxKalyxIges.msg", false);
    long status = qxiges_ReadIges(context, fileName, logger, curves, scanFlag2, surfaces, scanFlag3, breps,
                                  surfacesAsBreps, mergeBreps, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

namespace {

// Works in two stages: QxKalyxExport first builds the complete model in an in-memory QxIgesFile
// through the creator, and only then is the output attached and written. An export that fails
// returns before the writer has been given a sink or a file.
long my_Write(char const* fileName, QxAbstractMessageLogger& logger, QxExportOptions const& options,
              QxHeaderInfo const& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
              GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
              GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    // The tolerance has to be found first, because the creator takes it in its constructor.
    double tolerance = 0.0;
    FindTolerance(options, header, trimmedSurfaces, breps, instances, 1e-5, tolerance);
    // Declared before the creator and the writer, which both work on it, so that it is destroyed
    // after them.
    QxIgesFile file;
    QxSpxIgesCreator creator(file, tolerance);
    // The options must reach the creator before the export starts feeding it objects.
    creator.SetStandardOptions(options);
    long status = QxKalyxExport(creator, fileName, header, options, points, curves, surfaces, trimmedSurfaces,
                                breps, instances, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    QxIgesFileWriter writer(file, logger);
    // A sink wins over the file name: with both given, SetFile is not called. An option that is
    // present but holds a null sink falls through to the file. A null name is turned into an empty
    // string before it reaches SetFile.
    if (options.outputSink.IsDataPresent() && options.outputSink.Get())
        status = writer.AttachOutput(*options.outputSink.Get());
    else
        status = writer.SetFile(QxStdString(fileName ? fileName : ""));
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // Comes after the status of AttachOutput or SetFile has been tested, so nothing is written
    // without an accepted output.
    if ((status = writer.Write()) != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

} // namespace

// Exhausted memory stays inside the library, as in the readers: the write
// answers 1002. Before the output is opened nothing is touched; after it,
// what was written stays as after any other failed write.
long QxKalyxIgesWrite(char const* fileName, QxAbstractMessageLogger& logger, QxExportOptions const& options,
                      QxHeaderInfo const& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                      GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                      GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    try {
        return my_Write(fileName, logger, options, header, points, curves, surfaces, trimmedSurfaces, breps,
                        instances, tracker);
    } catch (std::bad_alloc const&) {
        // The model, creator and writer were locals of my_Write and have been destroyed by the
        // time this line runs.
        return my_Trace(1002, __LINE__);
    }
}

// For hosts without export options or instances: it passes default-constructed options and a null
// instance array to the full form, which also catches exhausted memory on its behalf.
long QxKalyxIgesWrite(char const* fileName, QxAbstractMessageLogger& logger, QxHeaderInfo const& header,
                      GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                      GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker)
{
    QxExportOptions options;
    long status = QxKalyxIgesWrite(fileName, logger, options, header, points, curves, surfaces, trimmedSurfaces,
                                   breps, nullptr, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long qxiges_WriteIges(char const* fileName, QxAbstractMessageLogger& logger, GkTA<GkVector3d>* points,
                      GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces,
                      GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker)
{
    // A default-constructed header stands in for the host's. It is used for finding the tolerance
    // as well as for the export.
    QxHeaderInfo header;
    long status = QxKalyxIgesWrite(fileName, logger, header, points, curves, surfaces, trimmedSurfaces, breps,
                                   tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long qxiges_WriteIges(char const* fileName, QxAbstractMessageLogger& logger, GkTA<GkCurve*>* curves,
                      GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                      QxProgressTrackerInterface* tracker)
{
    // The null takes the place of the points, and this extra argument is also what selects the
    // overload above and not this one again.
    long status = qxiges_WriteIges(fileName, logger, nullptr, curves, surfaces, trimmedSurfaces, breps, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long qxiges_WriteIges(char const* fileName, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                      GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker)
{
    // Declared outside the block below so that the result survives the logger.
    long status = 1000;
    {
        // The inner braces end the logger's life as soon as the write returns, so it is already
        // destroyed when the status is tested and traced.
        QxMessageLogger logger("QxKalyxIges.msg", false);
        status = qxiges_WriteIges(fileName, logger, curves, surfaces, trimmedSurfaces, breps, tracker);
    }
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}
