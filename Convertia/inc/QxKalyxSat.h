#ifndef QXKALYXSAT_H
#define QXKALYXSAT_H

// Reading a SAT file into kernel objects and writing kernel objects to a SAT
// file, each in one call.
//
// The read forms append to the host's arrays; what they already hold stays.
// Imports must not run at the same time: they share the pool of neutral
// objects. The logger forms write only to the caller's logger; the form
// without one replaces "QxKalyxSat.msg" in the current directory and fails
// with 2004 before reading when that file cannot be opened.

#include "QxKalyxGeneric.h"

class QxSatFile;

long QxKalyxSatRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                    QxImportOptions const& options, QxKalyxReceptacleInterface& receptacle,
                    QxProgressTrackerInterface* tracker);
long QxKalyxSatRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                    QxImportOptions const& options, QxSatFile& file, QxHeaderInfo& header,
                    GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                    GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker);
long QxKalyxSatRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                    QxImportOptions const& options, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                    GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                    GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker);
long QxKalyxSatRead(GkContext const& context, char const* fileName, QxHeaderInfo& header,
                    GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                    GkTA<GkBrep*>* breps, int surfacesAsBreps, int mergeBreps, QxProgressTrackerInterface* tracker);

// Loose surfaces are written as one-face B-reps ahead of the B-reps, trimmed
// surfaces as open one-face B-reps. The file is written after a successful
// export, and also after one that reported significant problems (2352),
// which is then returned.
long QxKalyxSatWrite(char const* fileName, QxAbstractMessageLogger& logger, QxExportOptions const& options,
                     QxHeaderInfo& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                     GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                     GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker);

#endif
