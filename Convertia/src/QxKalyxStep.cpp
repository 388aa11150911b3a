// STEP entry points: read into a receptacle or the host's arrays, write
// kernel objects.

#include "QxKalyxStep.h"
#include "QxKalyxSpxObject.h"
#include "QxSpxStep.h"
#include "QxSpxStepWrite.h"
#include "QxStep.h"

#include "GkTArray.h"
#include "gkos_error.h"

#include <new>

namespace {

// Passes the code on unchanged, so a failure can be reported and returned in one statement. Each
// layer that sees a failed status reports it again with its own line, so one failed read can
// produce several messages, innermost first: an error in my_Read reached through an overload that
// fills the host's arrays and goes by way of the receptacle is reported three times.
long my_Trace(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxStep", line, (unsigned short const*)0);
    return code;
}

// The read with the file model chosen by the caller (null: a temporary one).
long my_Read(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
             QxImportOptions const& options, QxKalyxReceptacleInterface& receptacle, QxStepFile* file,
             QxProgressTrackerInterface* tracker)
{
    // A null name becomes an empty string here, so a null pointer never reaches the string's
    // constructor.
    QxStdString name(fileName ? fileName : "");
    long status = QxFOIsOkay(name);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // The importer is bound to the receptacle for the whole read. Options are reported before any
    // entity is read, and counts only after the read has succeeded, so a failed read ends without
    // them.
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    status = importer.ReportOptions();
    if (status != 1000)
        return my_Trace(status, __LINE__);
    QxSpxStack workspace;
    status = QxSpxStepRead(name, file, workspace(), importer, logger, options, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = importer.ReportCounts();
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

} // namespace

long QxKalyxStepRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxKalyxReceptacleInterface& receptacle,
                     QxProgressTrackerInterface* tracker)
{
    // Only a receptacle of type 3 is asked for a file model of its own. The static_cast checks
    // nothing at run time, so a receptacle that answers 3 must derive from
    // QxKalyxStepReceptacleInterface. Every other type leaves the pointer null.
    QxStepFile* file = nullptr;
    if (receptacle.GetReceptacleType() == 3)
        file = static_cast<QxKalyxStepReceptacleInterface&>(receptacle).ShouldFillThisStepFile();
    long status = my_Read(context, fileName, logger, options, receptacle, file, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxStepRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxStepFile& file, QxHeaderInfo& header,
                     GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                     GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker)
{
    // This overload has no array for assembly instances, so the receptacle gets null in that
    // place. The caller's file model goes straight to my_Read, without asking the receptacle for
    // one.
    QxKalyxSimpleReceptacle receptacle(options, header, points, curves, surfaces, breps, nullptr);
    long status = my_Read(context, fileName, logger, options, receptacle, &file, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxStepRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                     GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                     GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    QxKalyxSimpleReceptacle receptacle(options, header, points, curves, surfaces, breps, instances);
    // Unlike the overload that is given a file model, this one goes through the receptacle's entry
    // point, so the receptacle type decides which model is filled.
    long status = QxKalyxStepRead(context, fileName, logger, options, receptacle, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxStepRead(GkContext const& context, char const* fileName, QxHeaderInfo& header,
                     GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                     GkTA<GkBrep*>* breps, int surfacesAsBreps, int mergeBreps, QxProgressTrackerInterface* tracker)
{
    QxMessageLogger logger("QxKalyxStep.msg", false);
    // Only the exact value 1 switches either flag on; 2 or -1 counts as off. The flags go directly
    // to the receptacle, while the default options below are handed to the read.
    QxKalyxSimpleReceptacle receptacle(nullptr, surfacesAsBreps == 1, mergeBreps == 1, header, points, curves,
                                       surfaces, breps);
    QxImportOptions options;
    long status = QxKalyxStepRead(context, fileName, logger, options, receptacle, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

namespace {

long my_Write(char const* fileName, QxAbstractMessageLogger&, QxExportOptions const& options,
              QxHeaderInfo& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
              GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
              GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    // The tolerance must be settled before the creator is built, because the creator takes it at
    // construction. Only trimmed surfaces, B-reps and instances are passed in to find it; points,
    // curves and plain surfaces have no part in it.
    double tolerance = 0.0;
    FindTolerance(options, header, trimmedSurfaces, breps, instances, 1e-5, tolerance);
    // The creator refers to this model, so the model is declared first and outlives it. The whole
    // model is built in memory before the output is opened, which means a failed export never gets
    // as far as the file.
    QxStepFile file;
    QxSpxStepCreator creator(file, tolerance);
    creator.SetStandardOptions(options);
    long status = QxKalyxExport(creator, fileName, header, options, points, curves, surfaces, trimmedSurfaces,
                                breps, instances, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    QxStepOutput output;
    status = output.Open(QxStdString(fileName ? fileName : ""), options);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = file.Write(output, false);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

} // namespace

// Exhausted memory stays inside the library, as in the readers: the write
// answers 1002. Before the output is opened nothing is touched; after it,
// what was written stays as after any other failed write.
long QxKalyxStepWrite(char const* fileName, QxAbstractMessageLogger& logger, QxExportOptions const& options,
                      QxHeaderInfo& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                      GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                      GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    // Unwinding destroys the model, the creator and the output of my_Write before the handler
    // runs. Other exception types are not caught here and go on to the caller.
    try {
        return my_Write(fileName, logger, options, header, points, curves, surfaces, trimmedSurfaces, breps,
                        instances, tracker);
    } catch (std::bad_alloc const&) {
        return my_Trace(1002, __LINE__);
    }
}

long QxKalyxStepWrite(char const* fileName, QxAbstractMessageLogger& logger, QxHeaderInfo& header,
                      GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                      GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker)
{
    QxExportOptions options;
    // Going through the overload with options gives this export the same handling of exhausted
    // memory. Null stands for no assembly instances.
    long status = QxKalyxStepWrite(fileName, logger, options, header, points, curves, surfaces, trimmedSurfaces,
                                   breps, nullptr, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}
