#ifndef SPX_KNOTS_H
#define SPX_KNOTS_H

#include "spx.h"

/* Knot and degree operations, reversal and transforms.
 *
 * Result records: an empty result gets storage on the last workspace given;
 * an existing one is reused when large enough (error 9); a result that is the
 * input record gets new storage on the first workspace (its old parts are
 * released when they came from that workspace). Direction 1 is u, 2 v, 3
 * both. The geometry is unchanged by insertion, refinement and elevation;
 * removal and reduction stay within the tolerance given. */

#ifdef __cplusplus
extern "C" {
#endif

/* The span s with U[s] <= t < U[s+1] (side 1) or U[s] < t <= U[s+1]
 * (side 2), clamped to the non-empty spans, and the multiplicity of t. */
short N_kntfsm(const knotvector* k, short degree, double t, short side, int* span, int* multiplicity);

/* The node (Greville) parameter of each control point i = 0..last - degree - 1:
 * the average of knots i + 1 .. i + degree (knot i for degree 0). */
short N_kntand(const knotvector* k, short degree, double* nodes);
/* The value of the basis function N(i, degree) at t. Side 1 takes spans
 * closed on the left, 2 closed on the right; the clamped ends are reproduced
 * on either side (N(0) = 1 at the start, N(last) = 1 at the end). */
short N_kntbas(const knotvector* k, int i, short degree, double t, short side, double* value);

/* Knot insertion r times (A5.1); the multiplicity may not exceed the degree. */
short N_toocki(const curve* c, double u, int r, curve* out, stacks* workspace, stacks* work2);
short N_tooski(const surface* s, double u, int r, short direction, surface* out, stacks* workspace,
               stacks* work2);
/* The insertions of u[k] r[k] times for k = 0..count-1 in turn: the net and
 * knots of as many N_tooski calls, refused where one of them refuses, with
 * one load and one store. */
short N_toosks(const surface* s, const double* u, const int* r, int count, short direction, surface* out,
               stacks* workspace, stacks* work2);
/* Refinement by the knots x[0..last] (non-decreasing, within the range). */
short N_toocrf(const curve* c, const knotvector* x, curve* out, stacks* workspace, stacks* work2);
short N_toosrf(const surface* s, const knotvector* x, short direction, surface* out, stacks* workspace,
               stacks* work2);
/* Degree elevation by t >= 0 (A5.9); the new degree must stay below 32. */
short N_toocde(const curve* c, int t, curve* out, stacks* workspace, stacks* work2);
short N_toosde(const surface* s, int t, short direction, surface* out, stacks* workspace, stacks* work2);
/* Removal of the knot u up to count times within tol (A5.8); removed gets the
 * number removed. Surfaces: one test over all rows. */
short N_toocrm(const curve* c, double u, int count, double tol, int* removed, curve* out, stacks* workspace);
short N_toosrm(const surface* s, double u, int count, double tol, short direction, int* removed,
               surface* out, stacks* workspace);
/* Removal of every removable interior knot within tol (error-bounded, A9.8). */
short N_toocra(const curve* c, double tol, curve* out, stacks* workspace);
short N_toosra(const surface* s, double tol, short direction, surface* out, stacks* workspace);
/* As N_toocra; code 3 stops after number removals, code 0 removes all. */
short N_toocrd(const curve* c, double tol, short code, int number, curve* out, stacks* workspace);
/* Removal of the candidate knots only (either list may be null). */
short N_toosrk(const surface* s, const double* u_knots, int u_last, const double* v_knots, int v_last,
               double tol, short direction, surface* out, stacks* workspace);
/* Simplifies the surface within tol by removing every removable knot in the
 * direction(s) given (1 u, 2 v, 3 both); removed_u and removed_v (may be null)
 * get the number of knots removed. out may be s. */
short N_toordp(surface* s, double tol, short direction, int* removed_u, int* removed_v, surface* out,
               stacks* workspace, stacks* work2);
/* Degree reduction by one (A5.11): reduced is 1 when the error bound held
 * (then out is the reduced curve, bound its bound), 0 when it failed (out is
 * then a copy of the input). */
short N_toocdr(const curve* c, double tol, short* reduced, curve* out, double* bound, stacks* workspace,
               stacks* work2);
short N_toosdr(const surface* s, double tol, short direction, short* reduced, surface* out, double* bound,
               stacks* workspace, stacks* work2);
/* Degree reduction as far as it holds within tol (both directions). */
short N_toocda(const curve* c, double tol, curve* out, stacks* workspace, stacks* work2);
short N_toosda(const surface* s, double tol, surface* out, stacks* workspace, stacks* work2);

/* Compatibility in place: the curves set[0..n] get one degree and one knot
 * vector (degrees raised, domains mapped to the first curve's, knots merged
 * within tol, refinement). N_toocco uses tol 1e-10 of the range; N_toocct
 * snaps only knots closer than tol (and than 1e-9 of the range) and
 * tolerates snapping that moves geometry within tol, failing (error 19)
 * beyond it; N_toocco1 is N_toocct. */
short N_toocco(curve** set, int n, stacks* workspace);
short N_toocco1(curve** set, int n, double tol, stacks* workspace);
short N_toocct(curve** set, int n, double tol, stacks* workspace);
/* Surfaces set[0..n] compatible in both directions. */
short N_toosco(surface** set, int n, stacks* workspace);

/* Segments: the part between u1 < u2 (parameters kept), the window of a
 * surface, the iso curve (direction 1: along u at v = t; 2: along v at u = t). */
short N_toocsg(const curve* c, double u1, double u2, curve* out, stacks* workspace, stacks* work2);
short N_toossg(const surface* s, double u1, double u2, double v1, double v2, surface* out, stacks* workspace,
               stacks* work2);
short N_tooscx(const surface* s, double t, short direction, curve* out, stacks* workspace);
/* Bezier patches: *patches gets (*last_u + 1) x (*last_v + 1) patch records,
 * patch (i, j) at element i * (*last_v + 1) + j. */
short N_toosdc(const surface* s, surface*** patches, int* last_u, int* last_v, stacks* workspace);
/* Joins two surfaces meeting along a boundary: direction 1 joins the end of
 * first in u to the start of second (2 in v); the joint is C0 with the knot
 * at full multiplicity, then removed within tol. */
short N_toojts(const surface* first, const surface* second, short direction, double tol, surface* out,
               stacks* workspace);

/* Reversal: u becomes U[0] + U[m] - u. out may be the input. */
short N_currev(const curve* c, curve* out, stacks* workspace);
short N_surrev(const surface* s, surface* out, short direction, stacks* workspace);
/* Transforms in place by a 4 x 4 matrix (weights kept). */
short N_curtra(curve* c, const rmatrix* m);
short N_surtra(surface* s, const rmatrix* m);
/* Scales about centre by the factors of scale (x, y, z). */
short N_sursca(surface* s, point centre, point scale);

/* Power basis of one patch (A6.1/A6.2 generalised): from the Bezier net
 * src[0..pu][0..pv] over [u0, u1] x [v0, v1] to power coefficients
 * dst[i][j] of u^i v^j (homogeneous, weights kept). m1, m2 receive the
 * Bezier-to-power matrices when not null. */
short B_sbepow(cpoint** src, short degree_u, short degree_v, rmatrix* m1, rmatrix* m2, double u0, double u1,
               double v0, double v1, cpoint** dst, stacks* workspace);

#ifdef __cplusplus
}
#endif

#endif
