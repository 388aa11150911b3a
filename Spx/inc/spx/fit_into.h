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
#ifdef __cplusplus
}
#endif

#endif
