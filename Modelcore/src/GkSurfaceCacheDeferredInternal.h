#ifndef GKSURFACECACHEDEFERREDINTERNAL_H
#define GKSURFACECACHEDEFERREDINTERNAL_H

// Bounds on the boxes the whole build gives the nodes of a deferred tree
// (GkSurfaceCache::BuildDeferredTree), for searches that must decide as the
// whole tree's search would without subdividing every patch. A node's own
// box holds its whole-build box throughout.

#include "GkCurve.h"

class GkExtent3d;
class GkSurfaceCache;
class GkTreeNode;

// The whole build's box of node: the patches below it are subdivided as far
// as the whole build would.
long gksurf_DeferredExactBox(GkSurfaceCache& cache, GkTreeNode* node, GkExtent3d& box);
// The box round points each within margin, in every coordinate, of a point
// of node's whole-build box: nothing is subdivided for it.
void gksurf_DeferredInnerBox(const GkSurfaceCache& cache, const GkTreeNode* node, GkExtent3d& box, double& margin);
// The code a leaf solve reads for a side of leaf (direction 0: u, side 0:
// the low one) whose patch holds GK_CONTINUITY_UNUSED_4: the surface's
// analysis the whole build makes at once, made when first asked. Any other
// value is left as it is.
void gksurf_DeferredSideContinuity(const GkTreeNode& leaf, int direction, int side, GkContinuityType& value);

#endif
