#ifndef GKSURFACESOLVEINTERNAL_H
#define GKSURFACESOLVEINTERNAL_H

// Helpers shared by the surface solver sources (support, global, local and
// intersection solves). Nothing here is part of the kernel's interface.

#include "GkBSplineSurface.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceEnums.h"
#include "GkTree.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "my_nurbs.h"

class GkCurveCache;
struct GkBezierSpan;

namespace gksolve {

// The evaluation cache the solvers search: the face cache when there is one,
// else the surface cache (made on first use); null when none can be had.
GkSurfaceCache* gksurf_GetSurfaceCache(const GkSurface* surface);

// ---- tree nodes ------------------------------------------------------------

// The surface cache that owns the node's tree, or null (reported 1001).
GkSurfaceCache* my_get_owner_cache(const GkTreeNode& node);
// The cached surface behind the node's tree; null (reported 1006) when the
// tree has no surface cache as its owner.
const GkSurface* my_get_original_surface(const GkTreeNode& node);
// The patch surface when the cached surface is a B-spline surface, else the
// cached surface itself (null when there is none).
const GkSurface* my_get_surface_to_evaluate(const GkTreeNode* node, const GkBSplineSurface* patchSurface);
int my_is_point_valid(const GkTreeNode& node, const GkVector2d& uv);
int my_is_node_valid(const GkTreeNode& node);
GkBezierPatch* my_node_patch(const GkTreeNode& node);
GkBezierSpan* my_node_span(const GkTreeNode& node);

// ---- control nets ------------------------------------------------------------

GkVector3d my_net_point(const qd_surface* net, unsigned long i, unsigned long j);
GkVector2d my_get_uv_from_index(const qd_surface* net, unsigned long i, unsigned long j);
int my_is_interior_point(const qd_surface* net, unsigned long i, unsigned long j);
void my_find_my_neighbors(const qd_surface* net, unsigned long i, unsigned long j, unsigned long* is,
                          unsigned long* js, unsigned long& count);
int my_is_local_minimum_point(const qd_surface* net, const GkVector3d& point, unsigned long i, unsigned long j);
long my_load_guesses(GkTreeNode* node, GkBezierPatch* patch, const GkExtent2d& domain, const GkVector3d& point,
                     GkSolverOperationType op, GkVector2d* guesses, unsigned long& count);

// ---- convergence tests (1 pass, 0 fail) -----------------------------------------

int my_pass_sp_convergance_test(const GkSurface& surface, const GkVector2d& uv, const GkVector3d& point);
int my_pass_sc_convergance_test(const GkSurface& surface, const GkVector2d& uv, const GkCurve& curve, double t);
int my_pass_ss_convergance_test(const GkSurface& surface1, const GkVector2d& uv1, const GkSurface& surface2,
                                const GkVector2d& uv2);

// ---- pruning and boundary solves -------------------------------------------------

long my_cs_are_perpen_disjoint(const GkTreeNode& curveNode, const GkTreeNode& surfaceNode);
long my_cc_local_solve(const GkCurve& curve1, const GkExtent1d& interval1, const GkContinuityType* ends1,
                       const GkCurve& curve2, const GkExtent1d& interval2, const GkContinuityType* ends2,
                       GkSolverOperationType& op, double tolerance, GkSolutionArray& solutions);

// ---- leaf solves shared by the global solvers -----------------------------------

long my_sp_local_solve(GkTreeNode* node, GkBezierPatch* patch, const GkExtent2d& domain, GkContinuityType* uSides,
                       GkContinuityType* vSides, const GkVector3d& point, double tolerance, GkSolverOperationType& op,
                       int interiorSolve, int boundarySolve, GkSolutionArray& solutions);
long my_sc_local_solve(GkTreeNode* patchNode, GkBezierPatch* patch, const GkExtent2d& domain,
                       GkContinuityType* uSides, GkContinuityType* vSides, GkTreeNode* curveNode, const GkCurve& curve,
                       const GkExtent1d& interval, GkContinuityType* curveEnds, double tolerance,
                       const GkVector3d* direction, GkSolverOperationType& op, int skipInterior, int boundarySolve,
                       GkSolutionArray& solutions);

// ---- intersection filtering and tangent guesses ------------------------------------

long my_filter_solution(const GkSurface& surface, const GkExtent2d& uvDomain, const GkCurve& curve,
                        const GkExtent1d& tInterval, const GkContinuityType* uEnds, const GkContinuityType* vEnds,
                        const GkContinuityType* tEnds, const GkSolution& solution, int& keep);
long my_find_additional_tangent_guess(const GkSurface& surface, const GkExtent2d& uvDomain, const GkCurve& curve,
                                      const GkExtent1d& tInterval, const GkVector2d& uv, double t, int& found,
                                      GkVector2d& newUV, double& newT);
double my_convert_to_parameter_delta(const GkVector3d& derivative, const GkVector3d& displacement);

// Merges the neighbouring answer j into answer l, which becomes a range (or
// stays single when both lie at the same t); before: j starts before l ends.
// A range that would end before it starts is 1001 when failOnBackwards is
// set, else its ends are swapped.
long my_merge_into(GkSolution& l, const GkSolution& j, int before, int failOnBackwards);

// ---- small shared helpers --------------------------------------------------------

// The kernel's equality of parameter values.
inline int my_same_param(double a, double b)
{
    return (a - b < 0 ? b - a : a - b) < 1e-12 * ((a < 0 ? -a : a) + 1.0);
}

// Side continuities of a patch clipped to the requested domain: sides that
// reach the domain's boundary get 1, the patch domain is clipped; 0 when the
// clipped domain has collapsed to a line.
int my_clip_patch_domain(const GkExtent2d& domain, GkExtent2d& patchDomain, GkContinuityType* uSides,
                         GkContinuityType* vSides);

// The local results of a leaf solve.
enum { kLeafResults = 10 };

} // namespace gksolve

#endif
