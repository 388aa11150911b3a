#ifndef GKFILLETCORNERINTERNAL_H
#define GKFILLETCORNERINTERNAL_H

// The geometric tests the corner factory shares with the corner topologies,
// and the circle measure of the corner fillet surfaces. Not part of the
// library's interface.

#include "gkos_error.h"
#include "GkFilletGeom.h"
#include "GkTArray.h"
#include "GkVector3d.h"

class GkEdge;
class GkEdgeuse;
class GkFace;
class GkVertex;

// 1 when the two edges run through the vertex with tangent continuity
// (opposite directions count as tangent), else 0; the folded angle goes
// through the last argument when given. A closed edge given twice is
// compared start against end.
int my_test_G1_continuity(const GkVertex* vertex, const GkEdge* edge1, const GkEdge* edge2, double angleTol,
                          double* angle);

// 1 when the two edges meet at the vertex with a reflex angle in the face
// between them (the face of the last edgeuse when given), else 0.
int my_check_concavity(const GkVertex* vertex, GkEdgeuse* edgeuse1, GkEdgeuse* edgeuse2, GkEdgeuse* faceEdgeuse);

// Appends the first pair of cyclic neighbours of the list that meet at a
// reflex face angle, or nothing.
void my_find_concave_edgeuses(const GkVertex* vertex, GkTA<GkEdgeuse*>* edgeuses, GkTA<GkEdgeuse*>& concavePair);

// The model face the edges of both edgeuses share (the face of the third
// edgeuse itself skipped when given), or null.
GkFace* my_get_face_by_two_edgeuses(GkEdgeuse* edgeuse1, GkEdgeuse* edgeuse2, GkEdgeuse* excluded);

// The radius and opening angle of the circular section through two points
// with the given directions there (surface normals or tangents at its ends).
// Parallel directions have no finite circle: 1007. The sign has no effect.
long my_get_fillet_radius(GkVector3d point1, GkVector3d direction1, GkVector3d point2, GkVector3d direction2,
                          double sign, double& radius, double& angle);

// Type ids the corner patches test for.
long const kBSplineCurveType = 14033;
long const kBSplineSurfaceType = 15002;
long const kOffsetSurfaceType = 15400;

// The primary edgeuse of a fillet edge and its mate, or null.
inline GkFilletEdgeuse* my_primary(GkFilletEdge* edge)
{
    return edge ? static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse()) : nullptr;
}

inline GkFilletEdgeuse* my_mate(GkFilletEdge* edge)
{
    GkFilletEdgeuse* primary = my_primary(edge);
    return primary ? static_cast<GkFilletEdgeuse*>(primary->GetMate()) : nullptr;
}

// Every failing step reports its code from the family's source and returns it.
#define GKFC_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfc_code = (code);                                                                                 \
        GK_REPORT(gkfc_code);                                                                                          \
        return gkfc_code;                                                                                              \
    } while (0)

#define GKFC_CHECK(expression)                                                                                         \
    do {                                                                                                               \
        long const gkfc_status = (expression);                                                                         \
        if (gkfc_status != 1000)                                                                                       \
            GKFC_FAIL(gkfc_status);                                                                                    \
    } while (0)

#endif
