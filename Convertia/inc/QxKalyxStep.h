#ifndef QXKALYXSTEP_H
#define QXKALYXSTEP_H

// Reading a STEP file into kernel objects and writing kernel objects to a
// STEP file, each in one call.
//
// The read forms append to the host's arrays; what they already hold stays.
// A read uses a process-wide pool of neutral objects that it creates and
// cleans itself, so two imports must never run at the same time.
// The logger forms write only to the caller's logger. The forms without one
// replace "QxKalyxStep.msg" in the current directory, and fail with 2004
// before reading when that file cannot be opened.

#include "QxKalyxGeneric.h"

class QxStepFile;

long QxKalyxStepRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxKalyxReceptacleInterface& receptacle,
                     QxProgressTrackerInterface* tracker);
// Fills the host's file model; no instance array.
long QxKalyxStepRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxStepFile& file, QxHeaderInfo& header,
                     GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                     GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker);
long QxKalyxStepRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                     GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                     GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker);
// Older form: each switch is on only when it is 1.
long QxKalyxStepRead(GkContext const& context, char const* fileName, QxHeaderInfo& header,
                     GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                     GkTA<GkBrep*>* breps, int surfacesAsBreps, int mergeBreps, QxProgressTrackerInterface* tracker);

// Writes nothing unless the export succeeded; a failed write leaves an
// existing file untouched. With the options' alternate output the named file
// is never touched.
long QxKalyxStepWrite(char const* fileName, QxAbstractMessageLogger& logger, QxExportOptions const& options,
                      QxHeaderInfo& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                      GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                      GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker);
long QxKalyxStepWrite(char const* fileName, QxAbstractMessageLogger& logger, QxHeaderInfo& header,
                      GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                      GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker);

#endif
