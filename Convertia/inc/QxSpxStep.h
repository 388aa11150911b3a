#ifndef QXSPXSTEP_H
#define QXSPXSTEP_H

// Reading a STEP file into neutral objects and writing neutral objects into a
// STEP file, each in one call. Progress lines go to the caller's logger or,
// in the forms without one, to "QxSpxStep.msg" in the current directory.

#include "QxSpxGeneric.h"
#include "QxStep.h"

// The central read into the caller's file model.
long QxSpxStepRead(QxStdString const& fileName, QxStepFile& file, stacks* workspace,
                   QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxImportOptions const& options, QxProgressTrackerInterface* tracker);
// The same into a model of its own when file is null.
long QxSpxStepRead(QxStdString const& fileName, QxStepFile* file, stacks* workspace,
                   QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxImportOptions const& options, QxProgressTrackerInterface* tracker);
// Copies of the objects into the caller's vectors, which own them.
long QxSpxStepRead(char const* fileName, stacks* workspace, double& tolerance, QxHeaderInfo& header,
                   QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                   QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                   QxProgressTrackerInterface* tracker);
long QxSpxStepRead(char const* fileName, stacks* workspace, double& tolerance, QxStdVector<QxSpxPoint*>& points,
                   QxStdVector<QxSpxCurve*>& curves, QxStdVector<QxSpxSurface*>& surfaces,
                   QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces, QxProgressTrackerInterface* tracker);
long QxSpxStepRead(char const* fileName, stacks* workspace, QxImportOptions const& options, double& tolerance,
                   QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                   QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                   QxStdVector<QxSpxBrep*>& breps, QxProgressTrackerInterface* tracker);
long QxSpxStepRead(char const* fileName, stacks* workspace, double& tolerance, QxStdVector<QxSpxPoint*>& points,
                   QxStdVector<QxSpxCurve*>& curves, QxStdVector<QxSpxSurface*>& surfaces,
                   QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces, QxStdVector<QxSpxBrep*>& breps,
                   QxProgressTrackerInterface* tracker);

// The header record of a file, read without importing its geometry.
long QxStepReadHeaderInfo(QxStdString const& fileName, QxHeaderInfo& header);

long QxSpxStepWrite(char const* fileName, double tolerance, QxExportOptions const& options,
                    QxStdVector<QxSpxPoint*> const& points, QxStdVector<QxSpxCurve*> const& curves,
                    QxStdVector<QxSpxSurface*> const& surfaces,
                    QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxStdVector<QxSpxBrep*> const& breps,
                    QxProgressTrackerInterface* tracker);
long QxSpxStepWrite(char const* fileName, double tolerance, QxStdVector<QxSpxPoint*> const& points,
                    QxStdVector<QxSpxCurve*> const& curves, QxStdVector<QxSpxSurface*> const& surfaces,
                    QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxProgressTrackerInterface* tracker);

// Plain arrays of outside-library records, for C callers: 0 on success, else 1.
// The records and arrays a read hands over live on the caller's workspace.
extern "C" int QxSpxStepRead(char const* fileName, stacks* workspace, double* tolerance, long* pointCount,
                             point** points, long* curveCount, curve*** curves, long* surfaceCount,
                             surface*** surfaces);
extern "C" int QxSpxStepWrite(char const* fileName, double tolerance, long pointCount, point* points,
                              long curveCount, curve** curves, long surfaceCount, surface** surfaces);

#endif
