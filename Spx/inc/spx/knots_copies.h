#ifndef SPX_KNOTS_COPIES_H
#define SPX_KNOTS_COPIES_H

#include "spx.h"

/* Knot synchronisation of curves just copied (see N_toocct in spx/knots.h
 * for the synchronisation itself). */

#ifdef __cplusplus
extern "C" {
#endif

/* N_toocct for a set whose curves are fresh U_curcop copies, untouched
 * since: U_curcop checked each source, and a copy holds the source's
 * degree, sizes, points and knots, so each would pass the same check. The
 * curves are not checked again (the set, its count and the tolerance are);
 * results and errors are N_toocct's. */
short N_toocct_copies(curve** set, int n, double tol, stacks* workspace);

#ifdef __cplusplus
}
#endif

#endif
