// Where two surfaces meet between, from or near given vertices, as one curve
// with its UV curves on both surfaces; and the feet of a point on a surface.
// The fillet geometry computes its corners with them; the B-rep's edge-gap
// shrinking rebuilds manifold edges with the first.
#ifndef GK_BREP_SRF_SRF_H
#define GK_BREP_SRF_SRF_H

class GkBSplineCurve;
class GkContext;
class GkSolutionArray;
class GkSurface;
class GkVector3d;
class GkVertex;

// One intersection curve of the surfaces over their natural domains:
//   start and end given: the curve through both points, trimmed to run from
//     the start point to the end point;
//   start only: the first curve passing within the tolerance of its point;
//   neither, with `vector`: the curve whose start lies nearest that point;
//   neither, no vector: the longest curve;
//   end without start: 1001.
// With a start vertex `vector` is the direction the curve leaves it in; it is
// made unit length in place when the point-based trace is tried (unless
// noFastWay). On 1000 the 3-D curve and the UV curves on `first` and `second`
// belong to the caller; otherwise all are null. No curve found: 1001,
// unreported.
long my_srf_srf_intersection(const GkContext& context, GkVertex* start, GkVertex* end, GkVector3d* vector,
                             GkSurface* first, GkSurface* second, double tolerance, double angleTolerance,
                             GkBSplineCurve*& curve, GkBSplineCurve*& uvOnFirst, GkBSplineCurve*& uvOnSecond,
                             int noFastWay);

// Every foot of the point on the whole untrimmed surface, nearest first, found
// with tolerances from 0.01 to 100 times the given one; none found: 1001,
// unreported.
long my_surface_drop_point(const GkSurface& surface, const GkVector3d& point, double tolerance,
                           GkSolutionArray& solutions);

#endif
