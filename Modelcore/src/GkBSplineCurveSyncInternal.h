#ifndef GKBSPLINECURVESYNCINTERNAL_H
#define GKBSPLINECURVESYNCINTERNAL_H

// Knot synchronisation of B-spline curves whose results are looked at before
// the curves take them.

#include "GkBSplineCurve.h"
#include "GkTArray.h"
#include "my_nurbs.h"

#include <functional>

// Whether a curve record carries weights, as GkBSplineCurve::IsRational reads
// its own record.
int gk_record_is_rational(const qd_curve* record);

// The curves' knots brought together exactly as
// GkBSplineCurve::SyncronizeKnotsOfCurves(curves, tolerance, 0.0) brings
// them, on workspace copies. Only when `keep` accepts the result of every
// curve (the first's included) do the curves after the first take theirs; the
// first keeps its own record. 1000 with kept 1 when they took them, 1000 with
// kept 0 when a result was refused (nothing changed); otherwise the status of
// the synchronisation, nothing changed, or that of a curve that could not take
// its result.
long gk_sync_knots_onto_first(const GkTA<GkBSplineCurve*>& curves, double tolerance,
                              const std::function<bool(const qd_curve& result)>& keep, int& kept);

#endif
