#ifndef SPX_EVAL_H
#define SPX_EVAL_H

#include "spx.h"

/* Evaluation and measures. Side flag 1 takes the limit from the right at a
 * knot, 2 from the left; both clamp at the range ends (a parameter outside
 * the range is error 6). Results are Euclidean; a 2-D record gives z = 0.
 * Corner and end points come out bit-exact as the Euclidean control points. */

#ifdef __cplusplus
extern "C" {
#endif

short N_curevn(const curve* c, double t, short side, point* result);
/* The point and derivatives of orders 1..d (0 <= d <= 31) into ders[0..d]. */
short N_curder(const curve* c, double t, short side, int d, point* ders);
short N_surevn(const surface* s, double u, double v, short side_u, short side_v, point* result);
/* Partial derivatives up to order du in u and dv in v: ders[k][l] of order k
 * in u and l in v. triangular 1 computes only k + l <= max(du, dv), leaving
 * the others as they were. */
short N_surder(const surface* s, double u, double v, short side_u, short side_v, short triangular, int du,
               int dv, point** ders);
/* The point, the first partials and the unit normal Su x Sv; at a degenerate
 * point (|Su x Sv| tiny) the limit from the second derivatives. */
short N_surnor(const surface* s, double u, double v, short side_u, short side_v, point* result, point* su,
               point* sv, point* normal);
/* Boxes that contain the curve or surface (those of the control points). */
short N_curbox(const curve* c, minmaxbox* box);
short N_surbox(const surface* s, minmaxbox* box);
/* Bounds on |Suu|, |Suv| and |Svv| over the surface from its Bezier nets
 * (distance is reserved, 0 in use). */
short N_surbod(const surface* s, double distance, double* a, double* b, double* c);
/* Classification: always type 0 (general) with a zero vector. */
short N_surtyp(const surface* s, double tol, short* type, point* vector);

/* Evaluation beyond the range: when t lies outside the curve's range, out
 * receives the curve extended up to t (kind 2, 3 or 4: natural continuation
 * of the end polynomial; kind 6: linear); inside the range out is left empty.
 * point (may be null) receives the point at t. flag (may be null) receives 1
 * when extended, else 0. work is unused (may be null). */
short N_cureve(const curve* c, double t, point* result, short kind, curve* out, short* flag, point* work,
               stacks* workspace);
/* The same for a surface at (u, v); out always receives the surface (the
 * input copied when no extension is needed). option and option2 are
 * reserved. */
short N_sureve(const surface* s, double u, double v, short option, short kind, surface* out, short* flag,
               point* result, short option2, stacks* workspace);

/* Arc length of the curve between t0 and t1 (Gauss-Legendre per span,
 * adaptive to tol). */
short N_curlen(const curve* c, double t0, double t1, double tol, double* length);
/* count + 1 points (and their parameters) at equal arc-length spacing from t0
 * to t1; either array may be null. Arc length by Gauss-Legendre, inverted by
 * Newton steps. */
short N_curesp(const curve* c, double t0, double t1, int count, double tol, point* points, double* params);
/* Point inversion: the parameter and point of the curve nearest to p, from
 * the Bezier-span sample nearest p refined by Newton steps. */
short N_curinv(const curve* c, point p, double tol, double* t, point* foot);
/* The same on a surface. */
short N_surinv(const surface* s, point p, double tol, double* u, double* v, point* foot);

#ifdef __cplusplus
}
#endif

#endif
