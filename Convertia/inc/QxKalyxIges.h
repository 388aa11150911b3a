#ifndef QXKALYXIGES_H
#define QXKALYXIGES_H

// Reading an IGES file into kernel objects and writing kernel objects to an
// IGES file, each in one call.
//
// Unlike the other formats, the array forms start from empty arrays: each
// given array is emptied first (its entries are dropped, not deleted: the
// objects stay the host's). Imports must not run at the same time. The
// logger forms write only to the caller's logger; the forms without one
// replace "QxKalyxIges.msg" in the current directory, and a read fails with
// 2004 before reading when that file cannot be opened.

#include "QxKalyxGeneric.h"

class QxIgesAITEPAHandler;
class QxIgesFile;

// keepTransforms: any value but 0 keeps directory-entry transforms.
long qxiges_ReadIges(GkContext const& context, char const* fileName, int keepTransforms,
                     QxAbstractMessageLogger& logger, QxKalyxReceptacleInterface& receptacle,
                     QxProgressTrackerInterface* tracker);
long QxKalyxIgesRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                     GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                     GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker);
long QxKalyxIgesRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     QxImportOptions const& options, QxIgesFile& file, QxIgesAITEPAHandler& associatedData,
                     QxHeaderInfo& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                     GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker);
// Older forms: each int switch, keepTransforms included, is on only when it is 1.
long QxKalyxIgesRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     double* tolerance, int keepTransforms, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                     GkTA<GkCurve*>* curves, int scanFlag2, GkTA<GkSurface*>* surfaces, int scanFlag3,
                     GkTA<GkBrep*>* breps, int surfacesAsBreps, int mergeBreps,
                     QxProgressTrackerInterface* tracker);
long qxiges_ReadIges(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     double* tolerance, int keepTransforms, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                     int scanFlag2, GkTA<GkSurface*>* surfaces, int scanFlag3, GkTA<GkBrep*>* breps,
                     int surfacesAsBreps, int mergeBreps, QxProgressTrackerInterface* tracker);
long qxiges_ReadIges(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                     GkTA<GkCurve*>* curves, int scanFlag2, GkTA<GkSurface*>* surfaces, int scanFlag3,
                     GkTA<GkBrep*>* breps, int surfacesAsBreps, int mergeBreps, QxProgressTrackerInterface* tracker);
long qxiges_ReadIges(GkContext const& context, char const* fileName, GkTA<GkCurve*>* curves, int scanFlag2,
                     GkTA<GkSurface*>* surfaces, int scanFlag3, GkTA<GkBrep*>* breps, int surfacesAsBreps,
                     int mergeBreps, QxProgressTrackerInterface* tracker);

long ReportArrayCreatedInfo(char const* kindName, bool attempted, unsigned int count,
                            QxAbstractMessageLogger& logger);
long ReportBrepCreatedInfo(bool attempted, unsigned int brepCount, unsigned int faceCount,
                           QxAbstractMessageLogger& logger);

// Writes nothing unless the export succeeded; a failed write leaves an
// existing file untouched.
long QxKalyxIgesWrite(char const* fileName, QxAbstractMessageLogger& logger, QxExportOptions const& options,
                      QxHeaderInfo const& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                      GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                      GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker);
long QxKalyxIgesWrite(char const* fileName, QxAbstractMessageLogger& logger, QxHeaderInfo const& header,
                      GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                      GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker);
long qxiges_WriteIges(char const* fileName, QxAbstractMessageLogger& logger, GkTA<GkVector3d>* points,
                      GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces,
                      GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker);
long qxiges_WriteIges(char const* fileName, QxAbstractMessageLogger& logger, GkTA<GkCurve*>* curves,
                      GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                      QxProgressTrackerInterface* tracker);
long qxiges_WriteIges(char const* fileName, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                      GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker);

#endif
