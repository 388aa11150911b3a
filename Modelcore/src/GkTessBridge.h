#ifndef GKTESSBRIDGE_H
#define GKTESSBRIDGE_H

// What the tessellator's sources share: the hole bridging that both
// triangulators of a face polygon start with, and the set-up of a face
// polygon's pools.

#include "GkTess.h"

// Joins the face's holes to its outer loop one pass at a time, the hole of
// fewest edges first, halving a bridge that the cache finds too long; each
// new piece goes to file with where, when file is given. bridged is the
// hole that was a single point, if any. maxPasses 0 sets no limit; past a
// limit the face is given up with 1001. With strict off, a failing measure
// or halving of a bridge only leaves the bridge whole.
long my_bridge_holes(GkTess& tess, GkPolyFace* face, GkTessSrfCache* cache, unsigned long maxPasses, int strict,
                     long (*file)(GkPolyEdge*, void*), void* where, GkPolyVertex*& bridged);

// Whether a trim curve is straight, with its start and the vector to its
// end: IsLine with 13 samples, in fewer evaluations where the curve is a
// single segment.
int my_trim_is_line(const GkBSplineCurve* trim, double tolerance, GkVector3d& start, GkVector3d& vector);

// Lets the pools of a B-rep that holds face polygons hand out their blocks
// uncleared.
void my_uncleared_pools(GkPolyBrep* brep);

#endif
