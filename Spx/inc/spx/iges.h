#ifndef SPX_IGES_H
#define SPX_IGES_H

#include "spx.h"

/* NURBS forms of IGES entities. Each fills the given record on the workspace
 * and answers 0, or 1 with an error type recorded. Angles in degrees. */

#ifdef __cplusplus
extern "C" {
#endif

/* 102: joins curves 0..n, in order, into one curve (degrees raised to the
 * highest, each next piece moved onto the end of the one before when within
 * tol, knots continued). form: reserved (6). */
short N_igs102(int n, curve** curves, short form, double tol, curve* result,
               stacks* work, stacks* workspace);
/* 104: the conic A x^2 + B xy + C y^2 + D x + E y + F = 0 at z = zt from
 * (x1, y1) to (x2, y2), counter-clockwise for an ellipse. */
short N_igs104(double a, double b, double c, double d, double e, double f,
               double zt, double x1, double y1, double x2, double y2,
               short option, curve* result, stacks* workspace);
/* 106: polyline through points 0..n: degree 1, knots 0, 0, 1, ..., n-1, n,
 * n (the polyline parameters). form: reserved. */
short N_igs106(int n, point* points, short form, curve* result,
               stacks* workspace);
/* 108: the plane a x + b y + c z = d as a bilinear patch covering box. */
short N_igs108(double a, double b, double c, double d,
               const minmaxbox* box, surface* result,
               stacks* workspace);
/* 110: the line from (x1, y1, z1) to (x2, y2, z2), knots over [0, 1]. */
short N_igs110(double x1, double y1, double z1, double x2, double y2,
               double z2, curve* result, stacks* workspace);
/* 112: parametric cubic spline of nseg segments: breaks[0..nseg] and, per
 * segment, 12 coefficients AX BX CX DX AY .. DY AZ .. DZ. */
short N_igs112(int nseg, double* breaks, double* coefficients, curve* result,
               stacks* workspace);
/* 114: parametric bicubic spline surface of mu x mv patches: breaks
 * u[0..mu], v[0..mv]; patch (i, j) holds 48 coefficients at
 * ((i * mv) + j) * 48: the 16 of x in the IGES order AX, BX, CX, DX, EX, ...
 * (index k + 4 l for the term s^k t^l of the local parameters), then y, z. */
short N_igs114(int mu, int mv, double* u_breaks, double* v_breaks,
               double* coefficients, surface* result, stacks* workspace);
/* 118: ruled surface between two curves (made compatible). */
short N_igs118(curve* first, curve* second, surface* result, stacks* work,
               stacks* workspace);
/* 120: surface of revolution of the generatrix about the axis from
 * axis_start to axis_end, from start to end degrees. */
short N_igs120(point axis_start, point axis_end, curve* generatrix,
               double start, double end, surface* result, stacks* workspace);
/* 122: tabulated cylinder: the curve swept along the vector from its start
 * point to the point l. */
short N_igs122(curve* directrix, point l, surface* result, stacks* workspace);
/* 124: the 4 x 4 transform of rotation r (nine reals by rows) and the
 * translation (tx, ty, tz). */
short N_igs124(const double r[9], double tx, double ty, double tz,
               rmatrix* result, stacks* workspace);
/* 126: rational B-spline curve: poles 0..k, degree, k + degree + 2 knots,
 * weights (null: non-rational), restricted to range[0]..range[1]. */
short N_igs126(int k, short degree, double* knots, double* weights,
               point* poles, const double range[2], curve* result,
               stacks* workspace);
/* 128: rational B-spline surface, poles[u][v], weights[u][v]. */
short N_igs128(int k1, int k2, short degree_u, short degree_v,
               double* u_knots, double* v_knots, double** weights,
               point** poles, const double u_range[2],
               const double v_range[2], surface* result, stacks* workspace);
/* Cuts a surface in place to the window [u0, u1] x [v0, v1]. */
short N_igsscp(surface* source, const double u_range[2],
               const double v_range[2], stacks* workspace);

#ifdef __cplusplus
}
#endif

#endif
