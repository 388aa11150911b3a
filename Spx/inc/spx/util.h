#ifndef SPX_UTIL_H
#define SPX_UTIL_H

#include "spx.h"

/* Record utilities (U_) and control point helpers (A_).
 *
 * Records: a curve with points 0..n, degree p and knots 0..m (m = n + p + 1);
 * a surface net row i (u, 0..n) holds points j (v, 0..m). z = +DBL_MAX marks
 * a 2-D point, w = -DBL_MAX a non-rational one; rational points hold weighted
 * coordinates. Direction 1 is u, 2 v, 3 both. */

#ifdef __cplusplus
extern "C" {
#endif

/* Empty records (no storage). */
void U_inicur(curve* c);
void U_inisur(surface* s);
/* Function records of the fitting routines: the same as empty curves and
 * surfaces. */
void U_inicfn(curve* c);
void U_inisfn(surface* s);
short U_iscurn(const curve* c);
short U_issurn(const surface* s);

/* Result preparation: an empty record gets storage of the sizes on the
 * workspace; an existing one is reused when large enough (never grown: error
 * 9) and takes the sizes. rname names the caller in the error record. */
short U_curchk(curve* c, int n, short degree, int m, const char* rname, stacks* workspace);
short U_surchk(surface* s, int n, int m, short degree_u, short degree_v, int ku, int kv,
               const char* rname, stacks* workspace);
/* New storage of the sizes on the workspace whatever the record held (the
 * old storage is not touched). */
short U_getcur(curve* c, int n, short degree, int m, stacks* workspace);
short U_getsur(surface* s, int n, int m, short degree_u, short degree_v, int ku, int kv,
               stacks* workspace);
/* Copies; the target is prepared as by U_curchk/U_surchk. */
short U_curcop(const curve* source, curve* target, stacks* workspace);
short U_surcop(const surface* source, surface* target, stacks* workspace);
/* Releases the storage the record holds on the workspace (storage from
 * elsewhere is left alone) and empties the record. */
void U_kilcur(curve* c, stacks* workspace);
void U_kilsur(surface* s, stacks* workspace);

/* Taking records apart (null outputs are skipped). */
void U_curbre(const curve* c, int* n, cpoint** points, short* degree, int* m, double** knots);
void U_surbre(const surface* s, int* n, int* m, cpoint*** rows, short* degree_u, short* degree_v,
              int* ku, int* kv, double** knots_u, double** knots_v);
void U_curpwu(const curve* c, cpoint** points, double** knots);
void U_surpwu(const surface* s, cpoint*** rows, double** knots_u, double** knots_v);
void U_curpol(const curve* c, int* n, cpoint** points);
void U_curknt(const curve* c, int* m, double** knots);
void U_curknp(const curve* c, knotvector** knots);
void U_curdeg(const curve* c, short* degree);
void U_surnet(const surface* s, int* n, int* m, cpoint*** rows);
void U_surknt(const surface* s, int* ku, double** knots_u, int* kv, double** knots_v);
void U_surknp(const surface* s, knotvector** knots_u, knotvector** knots_v);
void U_surdeg(const surface* s, short* degree_u, short* degree_v);
/* Parameter ranges: first and last knot. */
void U_curpar(const curve* c, double* start, double* end);
void U_surpar(const surface* s, double* u_start, double* u_end, double* v_start, double* v_end);
/* Maps the knots linearly onto [a, b] in place (a < b, else error 6). */
short U_curkts(curve* c, double a, double b);
/* The same for a surface, direction 1 u, 2 v, 3 both. */
short U_surkts(surface* s, double u_start, double u_end, double v_start, double v_end, short direction);

/* Tests: 1 yes, 0 no. Closed: first and last control point coincide
 * (within 1e-10 of the net's size); a surface per direction (1: every row's
 * first and last point along u coincide; 2 along v). */
short U_iscurc(const curve* c);
short U_issurc(const surface* s, short direction);
short U_iscurr(const curve* c);
short U_issurr(const surface* s);
short U_iscur3(const curve* c);
/* 1 when the curves set[0..n] have the same degree and knots (within tol). */
short U_arecco(curve* const* set, int n);

/* In place: drop or add the z coordinate; make a non-rational curve rational
 * (weights 1). */
void U_cur3t2(curve* c);
void U_cur2t3(curve* c);
short U_curnrr(curve* c);
/* Default settings of the point projection (N_gprgcp). */
void U_inigcp(gcpsettings* settings);
/* Exchanges u and v of a surface in place (new net on the workspace). */
short U_swapuv(surface* s, stacks* workspace);

/* Control point helpers. Points go in by value; results out through the last
 * argument (which may alias an input). */
void A_getcpt(double x, double y, double z, double w, cpoint* result);
void A_getpoi(double x, double y, double z, point* result);
void A_initcp(cpoint p, cpoint* result);
void A_initpo(point p, point* result);
void A_extcpc(cpoint p, double* x, double* y, double* z, double* w);
/* The weight; 1 for a non-rational point. */
double A_extwei(cpoint p);
/* The Euclidean point (z = 0 for a 2-D point). */
point A_exteco(cpoint p);
void A_euclid(cpoint p, point* result);
void A_euccpt(cpoint p, point* result);
/* A non-rational 3-D control point from a point. */
void A_poicpt(point p, cpoint* result);
/* A rational control point (weighted coordinates) from a point and a weight. */
void A_weight(point p, double w, cpoint* result);
/* Combinations on all present coordinates (sentinels are kept from p). */
void A_comcpt(double a, cpoint p, double b, cpoint q, cpoint* result);
void A_scacpt(double s, cpoint p, cpoint* result);
void A_updcpt(double s, cpoint p, cpoint* result);
/* result = p + a q + b r. */
void A_circpt(cpoint p, double a, cpoint q, double b, cpoint r, cpoint* result);
/* result = a + b - c + s t. */
void A_bilcpt(cpoint a, cpoint b, cpoint c, double s, cpoint t, cpoint* result);
void A_compoi(double a, point p, double b, point q, point* result);
void A_updpoi(double s, point p, point* result);
/* c + a u + b v. */
void A_cirpoi(point c, double a, point u, double b, point v, point* result);
/* The point mapped by a 4 x 4 transform (column vectors, [3][3] divides). */
void A_trapoi(point p, const rmatrix* m, point* result);

#ifdef __cplusplus
}
#endif

#endif
