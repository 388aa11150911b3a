#ifndef QXKALYXPARASOLID_H
#define QXKALYXPARASOLID_H

// Reading a Parasolid transmit file into kernel objects in one call. Only the
// input stream of the options is used. The arrays form appends to the host's
// arrays. Imports must not run at the same time.

#include "QxKalyxGeneric.h"

long QxKalyxParasolidRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                          QxImportOptions const& options, QxKalyxReceptacleInterface& receptacle,
                          QxProgressTrackerInterface* tracker);
long QxKalyxParasolidRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                          QxImportOptions const& options, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                          GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                          GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker);

#endif
