#ifndef GKCURVECLASSINTERNAL_H
#define GKCURVECLASSINTERNAL_H

// Shared by the source files of the curve classification family: reports
// name the family whichever of its files they come from.

#include "gkos_error.h"

#define GKCC_REPORT(code) gkos_ErrorMessage((long)(code), "GkCurveClass", __LINE__, (unsigned short const*)0)

// Parameters a and b differ when |b - a| >= 1e-12 (|b| + 1).
inline bool gkcc_Differ(double a, double b)
{
    const double d = b - a;
    return (d < 0 ? -d : d) >= 1e-12 * ((b < 0 ? -b : b) + 1.0);
}

class GkCurveClass;
class GkEdge;
class GkExtent3d;
class GkFace;
class GkVertex;
template <class T> class GkTA;

// Whether an element lies too far from the box of the curve being classified
// to be taken by it: a vertex beyond the largest distance at which it could
// be taken, an edge whose box grown by twice the two tolerances misses it.
bool gkcc_VertexBeyond(const GkVertex& vertex, double tolerance, int surfaceCheck, const GkExtent3d& curveBox);
bool gkcc_EdgeBeyond(const GkEdge& edge, double tolerance, const GkExtent3d& curveBox);

// The face's vertices and edges as GetVertices and GetEdges list them, less
// those the classification's own box tests would pass over: the lists a
// classification against the face needs.
void gkcc_FaceElementsNear(const GkCurveClass& cc, const GkFace& face, int surfaceCheck,
                           GkTA<GkVertex*>& vertices, GkTA<GkEdge*>& edges);

#endif
