#ifndef SPX_APPROX_H
#define SPX_APPROX_H

#include "spx.h"

/* Approximation of curves, surfaces and sampled geometry, and geometric
 * processing (arc length, projection, measures). Answers 0 on success, 1 on
 * failure with an error type recorded. Angles in degrees. */

#ifdef __cplusplus
extern "C" {
#endif

/* A point evaluator: fills the point at parameter t, answers 0 (1 fails). */
typedef int (*spx_point_fn)(double t, point* result);

/* Non-rational approximation of the arc centre + r (cos a x + sin a y) for a
 * from start to end (degrees) within tol. start_point: reserved (null).
 * tol_kind 1: tol is a distance; otherwise a percentage of the radius. */
short N_appcir(point centre, point x_axis, point y_axis, double radius,
               double start, double end, point* start_point, short degree,
               double tol, short tol_kind, curve* result, stacks* workspace);
/* Number of spans (last control index) a degree-p non-rational arc of the
 * sweep needs to stay within tol percent of its radius. */
short N_appcu1(double tol, double sweep, short degree, short flag, int* last,
               surface* scratch, stacks* workspace);
/* The non-rational arc with control points 0..last through start_point and
 * end_point (either may be null: taken from the angles). */
short N_appcu2(point centre, point x_axis, point y_axis, double radius,
               double start, double end, point* start_point, point* end_point,
               short degree, int last, curve* result, stacks* workspace);
/* Non-rational approximation of a (rational) curve within tol. */
short N_appgca(curve* source, double tol, short degree, short flag1,
               short flag2, curve* result, stacks* workspace);
/* Non-rational approximation of a (rational) surface within tol. */
short N_appgsa(surface* source, double tol, short degree_u, short degree_v,
               short flag, surface* result, stacks* workspace);
/* Approximation of the curve offset by distance in the plane of normal. */
short N_appocs(curve* source, point normal, double distance, short degree,
               short flag1, short flag2, double tol, curve* result,
               stacks* workspace);
/* Approximation of the surface offset by distance along its unit normal. */
short N_apposs(surface* source, double distance, short degree_u,
               short degree_v, short flag, double tol1, double tol2,
               surface* result, stacks* workspace);
/* Approximation within tol of the points eval gives over [t0, t1]. */
short N_apppca(spx_point_fn eval, double t0, double t1, short f1, short f2,
               short degree, short param, short f3, double tol, double r1,
               double r2, curve* result, stacks* workspace);
/* The part of the surface inside four boundaries, approximated within
 * 1e-6 * (1 + its size). Each argument is a pair {parameter-space curve,
 * space curve or null} of one boundary: first_u and second_u at the low and
 * high u end (running with v), first_v and second_v at the low and high v end
 * (running with u); directions and the order within u and v are taken from
 * the parameter-space curves, whose ends must meet. The sub-domain is the
 * Coons blend of those curves; where a space curve is given, the boundary
 * follows it (nearest points) and the difference is blended across, two
 * space curves meeting apart at a corner taking their mean. The result is
 * non-rational, parameterised over [u0, u1] x [v0, v1] of the corners, so a
 * rectangular sub-domain keeps the surface's parameters. */
short N_appsbs(curve** first_u, curve** second_u, curve** first_v,
               curve** second_v, surface* source, surface* result,
               void* reserved1, void* reserved2, stacks* workspace);

/* Re-parameterization of a curve by arc length within tol. */
short N_gprcap(curve* source, double tol, curve* result, stacks* workspace);
/* Surface refitted within tol so that both parameters follow the mean
 * arc length of their iso curves (ranges [0, length]; corners kept exactly). */
short N_gprsap(surface* source, double tol, surface* result,
               stacks* workspace);
/* Three measures of a surface: m1 its area estimate, m2 and m3 the mean
 * lengths of the u and v iso curves. */
short N_gprsme(surface* source, double* m1, double* m2, double* m3);
/* Parameter at arc-length fraction of a curve; *length < 0 asks for the
 * length to be computed and stored. state: reserved. */
short N_gprpal(curve* source, double fraction, double step, double tol,
               short flag, double* length, double* t, void* state);
/* Composition of a curve with a scalar function record (N_fitgfi). */
short N_gprcrp(curve* source, curve* function, curve* result,
               stacks* workspace, stacks* work2);
/* Projection of a point onto a curve: parameter, foot point and found flag.
 * radius < 0: no distance limit; settings: the record of U_inigcp. */
short N_gprgcp(curve* source, point p, double radius, double tol, double eps,
               void* settings, double* t, point* foot, int* found,
               stacks* workspace);
/* Nearest surface point from a start parameter pair. */
short N_gprsin(surface* source, point p, double u0, double v0, double tol1,
               double tol2, double* u, double* v, point* foot);

#ifdef __cplusplus
}
#endif

#endif
