#ifndef SPX_FIT_H
#define SPX_FIT_H

#include "spx.h"

/* Curve and surface interpolation and fitting through points.
 *
 * Common conventions: point lists are arrays of point with the index of the
 * last point (n means n + 1 points); parameter codes are 1 chord length,
 * 2 centripetal, 3 uniform; an end-derivative buffer is an array of four
 * points of which entry 1 holds the first, entry 2 the second and entry 3 the
 * third derivative, with the number of orders given (0 to 3). Grids are
 * point** with rows 0..n (u) of points 0..m (v). The result record is filled
 * on the workspace (an empty record gets storage there, an existing one is
 * reused when large enough). Every routine answers 0 on success and 1 on
 * failure with an error type recorded. */

#ifdef __cplusplus
extern "C" {
#endif

/* Least-squares cubic-like approximation of points 0..n by a curve of the
 * given degree whose last control index is m plus the number of end tangents
 * given (either tangent may be null). The curve passes through the first and
 * last point. ends: 1 (interpolate the end points); param: parameter code. */
short N_fitcat(point* points, int n, int m, short degree, point* start_tangent,
               point* end_tangent, short ends, short param, curve* result,
               stacks* workspace);

/* Periodic (closed) least-squares approximation with m + 1 distinct control
 * points; the closing join is C^(degree-1) and the curve starts near point
 * 0. With derivs and order >= 1, derivs[1] is the derivative at the start
 * (on the [0, 1] parameter), imposed exactly with one more control point. */
short N_fitgac(point* points, int n, point* derivs, short order, int m,
               short degree, short param, curve* result, stacks* workspace);

/* Error-bounded approximation (the points within tol of the curve) with
 * optional end tangents. kind, ends: reserved codes (3, 1 in use). */
short N_fitcet(point* points, int n, short kind, point* start_tangent,
               point* end_tangent, short ends, short param, short degree,
               double tol, short flag, curve* result, stacks* workspace);

/* Error-bounded approximation of points 0..n within tol, end points kept.
 * whole: 1 when the points are a whole path (informational). */
short N_fitcae(point* points, int n, short whole, short param, short degree,
               double tol, short flag, curve* result, stacks* workspace);

/* Least-squares approximation with end derivatives: control points 0..m,
 * end points interpolated, start_orders/end_orders derivatives matched. */
short N_fitgah(point* points, int n, point* start_derivs, short start_orders,
               point* end_derivs, short end_orders, int m, short degree,
               short param, curve* result, stacks* workspace);

/* Interpolation with a first derivative at every point (degree 2 or 3).
 * mode 1: closed (the curve returns to point 0 with tangent 0), 2: open. */
short N_fitcfd(point* points, point* tangents, int n, short degree, short mode,
               short param, curve* result, stacks* workspace);

/* Global interpolation with end derivatives of orders 0..3 at each end. */
short N_fitgch(point* points, int n, short degree, point* start_derivs,
               short start_orders, point* end_derivs, short end_orders,
               short param, curve* result, stacks* workspace);

/* Closed interpolation: periodic, C^(degree-1) at the seam, which is at
 * point 0 (parameters 0 and 1). derivs (may be null) holds in entry 1 a
 * first derivative imposed there when order is at least 1. */
short N_fitgcc(point* points, int n, short degree, point* derivs, short order,
               short param, curve* result, stacks* workspace);

/* Interpolation at the given parameters (non-decreasing, one per point) with
 * optional end tangents. flags and scale are reserved (0 and 1.0 in use). */
short N_fitcik(point* points, int n, double* params, point* start_tangent,
               point* end_tangent, short ends, int* flags, double scale,
               short degree, curve* result, stacks* workspace,
               stacks* work2);

/* Piecewise rational quadratic (circular arc) interpolation, tangent
 * continuous, through every point. */
short N_fitcir(point* points, int n, short param, short flag, curve* result,
               stacks* workspace);

/* Local C1 cubic interpolation through every point. */
short N_fitclc(point* points, int n, short param, curve* result,
               stacks* workspace);

/* Fits a scalar function through values 0..n at uniform parameters on
 * [0, 1]: a one-dimensional curve record (prepared by U_inicfn) whose
 * control points carry the function values in x. */
short N_fitgfi(double* values, int n, short degree, short param,
               curve* function, stacks* workspace);

/* Surfaces. */
short N_fitgsa(point** grid, int n, int m, int last_u, int last_v,
               short degree_u, short degree_v, short param, surface* result,
               stacks* workspace);
short N_fitsae(point** grid, int n, int m, short param_u, short degree_u,
               short param_v, short degree_v, double tol, short flag1,
               short flag2, surface* result, stacks* workspace);
short N_fitrp1(point* points, int n, short flag, point c0, point c1, point c2,
               point c3, double u0, double u1, double v0, double v1,
               double* u, double* v);
short N_fitrp3(point* points, int n, curve** pair1, curve** pair2, short flag,
               short code, double tol1, double tol2, int i1, int i2,
               short flag2, point** out_points, double** out_u,
               double** out_v, int* out_last, stacks* workspace);
/* Weighted least squares of scattered points at (u, v) with a smoothing
 * term, (last_u + 1) x (last_v + 1) control points. With four boundary
 * curves (polynomial, in any order and direction) the surface spans at
 * least the unit square and its boundaries are the curves exactly. */
short N_fitsr1(point* points, double* weights, double* u, double* v, int last,
               curve** boundaries, void* reserved, int last_u, int last_v,
               short degree_u, short degree_v, short f1, short f2, short f3,
               short f4, short f5, short f6, surface* result,
               stacks* workspace);
/* Interpolation of the grid at the given parameters whose four boundaries
 * are the given polynomial curves exactly (each curve goes to the boundary
 * whose grid corners its ends meet, in either direction). */
short N_fitsib(point** grid, int n, int m, curve** pair1, curve** pair2,
               double* u, double* v, surface* result, stacks* workspace);
short N_fitsit(point** grid, int n, int m, double* u, double* v, short f1,
               short f2, short degree_u, short degree_v, short f3, short f4,
               short f5, surface* result, stacks* workspace);
/* N_fitsit on a grid handed over as one block of coordinates: n + 1 rows of
 * m + 1 points, x, y and z each, read where they lie. */
short N_fitsit_block(const double* grid, int n, int m, double* u, double* v,
                     short degree_u, short degree_v, surface* result,
                     stacks* workspace);
short N_fitslb(point** grid, int n, int m, short param, surface* result,
               stacks* workspace);
short N_fitspa(point** grid, int n, int m, short flag, short param, double* u,
               double* v);
short N_fitgsi(point** grid, int n, int m, short degree_u, short degree_v,
               short param, surface* result, stacks* workspace);

#ifdef __cplusplus
}
#endif

#endif
