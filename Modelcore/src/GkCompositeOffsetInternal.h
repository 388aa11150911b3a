#ifndef GKCOMPOSITEOFFSETINTERNAL_H
#define GKCOMPOSITEOFFSETINTERNAL_H

// The steps shared by the planar offsets of composite curves and of single
// curves: splitting raw offsets at their intersections and keeping the pieces
// that stay away from the profile.

#include "GkBSplineCurve.h"
#include "GkTArray.h"

// Inserts t into the ascending breaks unless an entry lies within
// 1e-12 (|t| + 1) of it; always 1000.
long my_insert_sorted_breaks(GkTA<double>& breaks, double t);

// keep 0 when a test point of the piece comes closer to a profile curve than
// the distance less the slack.
long my_curve_classify(const GkBSplineCurve& piece, double distance, double tolerance,
                       const GkTA<GkBSplineCurve*>& profileCurves, int& keep);

// The splitting and classification; measurePieces 0 classifies every piece
// of length at least tolerance / 100 (the one-curve offset).
long my_intersect_and_trim(const GkContext& context, const GkTA<GkBSplineCurve*>& offsets, double distance,
                           double tolerance, const GkTA<GkBSplineCurve*>& profileCurves, int measurePieces,
                           GkTA<GkBSplineCurve*>& results);

#endif
