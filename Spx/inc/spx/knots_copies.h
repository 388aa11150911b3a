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

/* N_toocct's first attempt read straight from the curves of set, which stay
 * as they are, so that no copy of them is made only to be read: each curve
 * is checked as U_curcop checks the one it copies (a copy would hold its
 * degree, sizes, points and knots), and the results go to the n + 1 empty
 * records of out, in the workspace. 0: done; 1: refused before anything
 * was made (a curve failing its check, no set, a tolerance below 0); 2: the
 * knots were not brought together, nothing stored; 3: a result could not be
 * stored, those before it are. Errors are N_toocct's, a curve's check
 * U_curcop's. */
short N_toocct_records(const curve* const* set, int n, double tol, stacks* workspace, curve* out);

#ifdef __cplusplus
}
#endif

#endif
