#ifndef GKLINEBOXINTERNAL_H
#define GKLINEBOXINTERNAL_H

// The plain box of a line over an interval, as GkLine::CalculateBoundingBox
// makes it: the end point at the interval's start, the one at its end added.
// Inline, so that a measuring of thousands of straight edges makes it in
// place instead of through a call per edge; one making of it, so that every
// place gets the same box to the bit.

#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkLine.h"
#include "GkVector3d.h"

inline GkExtent3d gkline_Box(const GkLine& line, const GkExtent1d& interval)
{
    GkVector3d A, B;
    line.EvaluatePointFast(interval.GetMin(), A);
    line.EvaluatePointFast(interval.GetMax(), B);
    // Made in a local and handed back whole: made in place, each bound was
    // stored and then stored again when the second point passed it.
    GkExtent3d made(A);
    made.AddPoint3d(B);
    return made;
}

#endif
