#ifndef SPX_ALLOC_H
#define SPX_ALLOC_H

#include "spx.h"

/* Workspace allocators. Sizes are last indices: n gives n + 1 elements
 * (n = -1 gives a small non-null block, for the consumer to reject). The
 * storage is zero-filled and lives until N_enurbs; null means it could not be
 * had (error 15) or a size below -1 (error 7). The workspace comes last. */

#ifdef __cplusplus
extern "C" {
#endif

int* S_geti1d(int n, stacks* workspace);
double* S_getr1d(int n, stacks* workspace);
point* S_getp1d(int n, stacks* workspace);
cpoint* S_getc1d(int n, stacks* workspace);
/* Rows 0..n of elements 0..m (contiguous, row pointers first). */
int** S_geti2d(int n, int m, stacks* workspace);
double** S_getr2d(int n, int m, stacks* workspace);
point** S_getp2d(int n, int m, stacks* workspace);
cpoint** S_getc2d(int n, int m, stacks* workspace);
/* a[0..n][0..m][0..k]. */
double*** S_getr3d(int n, int m, int k, stacks* workspace);
/* Curve and surface pointer arrays 0..n (null pointers). */
curve** S_getcua(int n, stacks* workspace);
surface** S_getsua(int n, stacks* workspace);
/* Arrays 0..n of curve-array pointers, and of those (loops of trim curves,
 * groups of loops); null pointers. */
curve*** S_getcub(int n, stacks* workspace);
curve**** S_getcuc(int n, stacks* workspace);
/* One empty curve or surface record. */
curve* S_getcus(stacks* workspace);
surface* S_getsus(stacks* workspace);
/* A knot vector of knots 0..n (last = n). */
knotvector* S_getknt(int n, stacks* workspace);
/* A curve record with points 0..n, the degree and knots 0..m. */
curve* S_getcur(int n, short degree, int m, stacks* workspace);
/* A surface record with net rows 0..n (u) of points 0..m (v), the degrees
 * and knots 0..ku, 0..kv. */
surface* S_getsur(int n, int m, short degree_u, short degree_v, int ku, int kv, stacks* workspace);
/* A matrix record with rows 0..r of elements 0..c. kind and band are stored. */
rmatrix* S_getrma(int r, int c, MATRIXTYPE kind, int band, stacks* workspace);

#ifdef __cplusplus
}
#endif

#endif
