#ifndef GKFILLETCORNERTOPOLOGYINTERNAL_H
#define GKFILLETCORNERTOPOLOGYINTERNAL_H

// Tests of the edges around a corner vertex and the building blocks of the
// corner skeletons, shared by the corner topology sources (the face of two
// edgeuses and the smoothness and concavity tests come with the
// classification's).

#include "GkFilletCornerInternal.h"
#include "GkFilletGeom.h"
#include "GkTArray.h"

class GkEdge;
class GkEdgeuse;
class GkFace;
class GkFilletCorner;
class GkFilletSolver;
class GkVertex;

// The use of s's edge that meets f's edge at a loop corner, or null.
GkEdgeuse* my_find_side_edgeuse(GkEdgeuse* f, GkEdgeuse* s);
// The same for end k (0 or 1) of a closed filleted edge.
GkEdgeuse* my_find_closed_side_edgeuse(unsigned long k, GkFilletSolver* solver, GkEdgeuse* s);
// 1 when the faces of e's edge meet tangentially (normals parallel or
// opposite strictly within the tolerance, in radians), else 0.
int my_check_tangential_edgeuse(GkEdgeuse* e, double tolerance);
// The angle in [0, pi] between the edges of e1 and e2 leaving the vertex;
// the status apart from it, so that a failure never passes for an angle.
long my_find_angle_between_edgeuses(const GkVertex* vertex, GkEdgeuse* e1, GkEdgeuse* e2, double& angle);
// Three times the size of f's fillet at the vertex; 0.0 (with a report) for
// a solver whose size this cannot tell.
double my_find_surface_extension_dist_at_corner(GkEdgeuse* f, GkFilletSolver* solver, const GkVertex* vertex);
// 1 (and the face beyond s) when s's edge turns against the fillet, 0 when
// not, else a failure status.
long my_check_edge_concavity(GkFilletSolver* solver, GkEdgeuse* s, GkFace*& face);

// Building blocks of the corner skeletons, each reporting its own failure.
// The solver of a ring edgeuse, or of its mate when asked and it has none.
GkFilletSolver* my_corner_solver(const GkFilletCorner* corner, GkEdgeuse* e, int orMate);
GkFilletGeom* my_fillet_of(GkFilletSolver* solver);
// A new vertex of the corner in its pseudo B-rep (no point class for code 0).
long my_new_corner_vertex(GkFilletCorner* corner, GkFilletVertexType type, long pointClass, GkObject* object,
                          GkFilletVertex*& vertex);
// Ends rail `rail` of the fillet at the vertex; a rail index that names no
// rail (no rail on the face looked up) fails with 1001.
long my_attach_rail(GkFilletCorner* corner, GkFilletGeom* geom, unsigned long rail, GkFilletVertex* vertex,
                    GkOrTy orientation = 0);
// A corner edge from a to b; the fillets go on the primary edgeuse and its mate.
long my_make_corner_edge(GkFilletCorner* corner, GkFilletVertex* a, GkFilletVertex* b, GkFilletEdgeType type,
                         GkFilletGeom* primary, GkFilletGeom* mate, GkFilletEdge*& edge);
void my_set_mates(GkFilletVertex* a, GkFilletVertex* b);
// 1 when the edge of e ends (its interval's maximum) at the vertex, else 0.
int my_edge_ends_at(const GkVertex* vertex, GkEdgeuse* e);

#endif
