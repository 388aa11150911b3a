// Surface/surface intersection between two vertices, with which
// ShrinkEdgeGaps rebuilds a manifold edge.
//
// Until the fillet geometry's intersection is here, only two planes are
// intersected, along their common line, from the foot of `start` to the foot
// of `end` on it. Any other pair of surfaces, parallel planes, feet that
// coincide or a start direction more than `angleTolerance` away from the line
// toward `end` give 1001 and no curves. Failures are not reported here: the
// caller warns (1023).
#ifndef GK_BREP_SRF_SRF_H
#define GK_BREP_SRF_SRF_H

class GkBSplineCurve;
class GkContext;
class GkSurface;
class GkVector3d;
class GkVertex;

// On 1000 the 3-D line and the UV lines on `first` and `second`, all running
// from the start foot to the end foot, owned by the caller; otherwise all null.
long my_srf_srf_intersection(const GkContext& context, GkVertex* start, GkVertex* end, GkVector3d* startDirection,
                             GkSurface* first, GkSurface* second, double tolerance, double angleTolerance,
                             GkBSplineCurve*& curve, GkBSplineCurve*& uvOnFirst, GkBSplineCurve*& uvOnSecond,
                             int unused);

#endif
