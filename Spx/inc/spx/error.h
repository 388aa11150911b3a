#ifndef SPX_ERROR_H
#define SPX_ERROR_H

#include "spx.h"

/* The pending error. Every public routine clears it on entry and every
 * failure records a type:
 *  1 curve definition, 2 surface definition, 3 degree, 4 knot vector,
 *  5 weight, 6 parameter, 7 index range, 8 derivative value, 9 storage,
 * 10 math function, 11 numerical failure, 12 convergence, 13 called routine,
 * 14 corrupt input, 15 allocation, 16 equation system, 17 geometric
 * operation, 18 file, 19 tolerance, 20 derivative, 21 other. */

#ifdef __cplusplus
extern "C" {
#endif

/* Records an error type under the routine's name (the name may be null). */
void E_seterr(int type, const char* routine);
/* The pending error type, 0 when none. */
int E_errtyp(void);
/* The routine name recorded with the pending error ("" when none). */
const char* E_errnam(void);
/* Clears the pending error. */
void E_clrerr(void);

/* Record checks: 0 when the record is usable, else 1 with the error type of
 * the first fault recorded under rname (1 or 2 missing parts or sizes that
 * do not make a record, 3 degree, 4 knots, 5 weights, 7 index range, 14
 * non-finite coordinates). */
short E_curinp(const curve* c, const char* rname);
short E_surinp(const surface* s, const char* rname);
/* A knot vector for a degree and a last control index n: clamped,
 * non-decreasing, finite, last index n + degree + 1. */
short E_kntinp(const knotvector* k, short degree, int n, const char* rname);

/* Degenerate curve: *flag = 1 when every control point lies within tol of the
 * first (the curve collapses to a point), else 0. */
short E_curcpd(const curve* c, double tol, short* flag);
/* Degenerate surface boundaries: *first receives a bit per collapsed
 * boundary (1 the u-start row, 2 the u-end row, 4 the v-start column, 8 the
 * v-end column; a boundary collapses when all its control points lie within
 * tol of each other), *second the number of collapsed boundaries. */
short E_surcpd(const surface* s, double tol, unsigned* first, unsigned* second);

#ifdef __cplusplus
}
#endif

#endif
