#ifndef GKBSPLINECURVESPXIF_H
#define GKBSPLINECURVESPXIF_H

// How B-spline curves cross to the outside NURBS library and back. Every
// operation that calls the library declares a workspace record and a
// GkSpxStackHandler on it; inputs are the curves' own records (read only),
// and results made on the workspace are copied into the pool before the
// workspace closes: installed in place of a curve's record
// (GkBSplineCurve::InstallSpxResult) or handed out as a new curve
// (GkBSplineCurve::CreateFromSpxResult).

#include "GkBSplineCurve.h"
#include "GkObjDelete.h"

#include "spx.h"

// A workspace copy of a curve record, for library routines that change the
// curves they are given; null (reported) when the copy cannot be made.
curve* my_create_spx_curve(const curve* record, stacks* workspace);

#endif
