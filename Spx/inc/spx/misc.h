#ifndef SPX_MISC_H
#define SPX_MISC_H

#include "spx.h"

/* Routines named by callers that this library does not provide yet: each
 * records error type 13 under its own name and answers 1, so callers take
 * their documented failure path. */

#ifdef __cplusplus
extern "C" {
#endif

/* Trimmed-surface tessellation: u and v of the points, then three results
 * that N_tesbat turns into triangles. */
short N_tessur(surface* s, curve*** outer, curve**** inner, int last_outer,
               int* outer_last_curve, int* inner_last, int** inner_counts,
               double tol2, double tol1, double tol3, double** u, double** v,
               void* result3, void* result4, void* result5,
               stacks* workspace);
/* Triangles of a tessellation: three corner index arrays and the index of
 * the last triangle. */
short N_tesbat(void* result4, void* result5, void* result3, int** corner1,
               int** corner2, int** corner3, int* last, stacks* workspace);

#ifdef __cplusplus
}
#endif

#endif
