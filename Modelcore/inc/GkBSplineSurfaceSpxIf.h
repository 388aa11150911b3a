#ifndef GKBSPLINESURFACESPXIF_H
#define GKBSPLINESURFACESPXIF_H

// How B-spline surfaces cross to the outside NURBS library and back. Every
// operation that calls the library declares a workspace record and a
// GkSpxStackHandler on it; a surface's own record goes in unconverted (the
// layouts are the same), results land in a workspace record cleared with
// U_inisur and are copied into the pool before the workspace closes: handed
// out as a new surface (my_adopt_spx_surface) or installed in place of a
// surface's record (GkBSplineSurface::InstallSpxResult, no notice). A failing
// library routine (answer 1) is reported as 1001 from GkBSplineSurfaceSpxIf.

#include "GkBSplineCurve.h"
#include "GkBSplineCurveSpxIf.h"
#include "GkBSplineSurface.h"
#include "GkObjDelete.h"

#include "spx.h"

// Clears the workspace record and copies the curve's record into it: 1000;
// 1006 for a curve without a record; 1001 (reported) when the copy fails.
long my_build_spx_curve(const GkBSplineCurve& kernelCurve, stacks* workspace, curve* record);

// A workspace copy of the surface's record, for library routines that change
// what they are given; null (reported) when the copy cannot be made.
surface* my_create_spx_surface(const GkBSplineSurface& kernelSurface, stacks* workspace);

// A new surface in the context holding a pool copy of a filled workspace
// record: 1000 with the surface in out (the caller owns it); 1001 (reported)
// when the record cannot be taken.
long my_adopt_spx_surface(const GkContext& context, const surface* result, GkBSplineSurface*& out);

#endif
