#ifndef SPX_FIT_INTO_H
#define SPX_FIT_INTO_H

#include "spx.h"
#include "spx/skin_into.h"

/* Grid interpolation into a record its caller lays out (see N_fitsit_block
 * in spx/fit.h for the fit itself). */

#ifdef __cplusplus
extern "C" {
#endif

/* N_fitsit_block, the surface written straight into a record that layout
 * gives once its sizes are known; result then receives that record's
 * fields. With layout null, as N_fitsit_block. The record is the owner's
 * to free, also when the fit fails after it was laid out. */
short N_fitsit_block_into(const double* grid, int n, int m, double* u,
                          double* v, short degree_u, short degree_v,
                          surface_layout layout, void* owner,
                          surface* result, stacks* workspace);
/* The doubles from one row of N_fitsit_rows_into's points to the next: the
 * row's 3 (n + 1) coordinates and zeros after them to a multiple of 8. */
#define N_FITSIT_ROWS_STRIDE(n) ((3 * ((long)(n) + 1) + 7) / 8 * 8)

/* N_fitsit_block_into on the points laid out by the columns of the grid:
 * rows holds m + 1 rows N_FITSIT_ROWS_STRIDE(n) doubles apart, row j the
 * points (0, j) ... (n, j), x, y and z each, then zeros. The same checks
 * and the same surface to the bit; the fit is solved in place, which leaves
 * the rows overwritten whatever the answer. layout must be given. */
short N_fitsit_rows_into(double* rows, int n, int m, const double* u, const double* v,
                         short degree_u, short degree_v,
                         surface_layout layout, void* owner,
                         surface* result, stacks* workspace);
/* N_fitsit_rows_into on rows whose every entry, the zeros after the points
 * included, its caller has found finite: the same but for the reading of
 * them for that, which is left out. */
short N_fitsit_finite_rows_into(double* rows, int n, int m, const double* u, const double* v,
                                short degree_u, short degree_v,
                                surface_layout layout, void* owner,
                                surface* result, stacks* workspace);
#ifdef __cplusplus
}
#endif

#endif
