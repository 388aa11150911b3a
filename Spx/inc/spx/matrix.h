#ifndef SPX_MATRIX_H
#define SPX_MATRIX_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

void M_inirma(rmatrix* m);
/* 1 when the matrix has no rows. */
short M_isrman(const rmatrix* m);
/* Rows 0..r of elements 0..c for an empty matrix on the workspace; an
 * existing one is reused when large enough (error 9). */
short M_getrma(rmatrix* m, int r, int c, MATRIXTYPE kind, int band, stacks* workspace);
void M_rmabre(const rmatrix* m, int* last_row, int* last_col, double*** rows, MATRIXTYPE* kind, int* band);
void M_rmarmp(const rmatrix* m, double*** rows);
/* c = a b (b applied first). c may be a or b. */
short M_rmamul(const rmatrix* a, const rmatrix* b, rmatrix* c, stacks* workspace);
/* Binomial coefficients: table[i][j] = C(i, j) for 0 <= j <= i <= n. */
void M_pastri(int** table, int n);
/* 1 when a (op) b would overflow or is undefined: 1 add, 2 subtract, 3
 * multiply, 4 divide a by b; another op answers 1. */
short M_chkfop(double a, double b, short op);
/* Least squares A x = b (rows 0..r, columns 0..c, r >= c) by Householder QR:
 * x[0..c]. 1 with error 16 for a rank-deficient system. */
short M_lsslsy(const rmatrix* a, const double* b, double* x, stacks* workspace);

#ifdef __cplusplus
}
#endif

#endif
