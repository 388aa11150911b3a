#ifndef MY_NURBS_ROWS_H
#define MY_NURBS_ROWS_H

// The basis rows of a span, made the one way the curve and the surface
// evaluators both need them, so that each product and sum is the same.

#include "my_nurbs.h"

namespace {

// A quadratic's basis values at u in span s and the knot sums its
// derivatives divide by, each product and sum as the general recurrence of
// my_N_kntadb makes them.
struct my_quadratic_basis {
    double n10, n01, n11, n20, n21, n02, n12, n22;
};

inline my_quadratic_basis my_quadratic(double const* U, int s, double u)
{
    my_quadratic_basis b;
    double const left1 = u - U[s], right1 = U[s + 1] - u;
    b.n10 = right1 + left1;
    double t = 1.0 / b.n10;
    b.n01 = 0.0 + right1 * t;
    b.n11 = left1 * t;
    double const left2 = u - U[s - 1], right2 = U[s + 2] - u;
    b.n20 = right1 + left2;
    t = b.n01 / b.n20;
    b.n02 = 0.0 + right1 * t;
    double const saved = left2 * t;
    b.n21 = right2 + left1;
    t = b.n11 / b.n21;
    b.n12 = saved + right2 * t;
    b.n22 = left1 * t;
    return b;
}

// The rows of my_N_kntadb once its checks have passed and span s is found:
// also the general derivative path's rows at a domain end (my_curder_end)
// and a surface's first derivative rows there (my_first_rows).
inline __attribute__((always_inline)) void my_kntadb_rows(double const* U, int p, int s, double u, long d,
                                                          double* const* D)
{
    if (p == 2 && d == 1) {
        // The loops below unrolled for the commonest case, the first
        // derivatives of a quadratic (every normal of a tessellated conic
        // patch), each product and sum as they make it.
        my_quadratic_basis const b = my_quadratic(U, s, u);
        double const n01 = b.n01, n11 = b.n11, n20 = b.n20, n21 = b.n21;
        D[0][0] = b.n02;
        D[0][1] = b.n12;
        D[0][2] = b.n22;
        double a = -1.0 / n20;
        double sum = 0.0 + a * n01;
        D[1][0] = sum;
        a = 1.0 / n20;
        sum = a * n01;
        a = -1.0 / n21;
        sum += a * n11;
        D[1][1] = sum;
        a = 1.0 / n21;
        D[1][2] = a * n11;
        double const factor = 2;
        for (int j = 0; j <= 2; ++j)
            D[1][j] *= factor;
        return;
    }

    for (long k = p + 1; k <= d; ++k)
        for (int j = 0; j <= p; ++j)
            D[k][j] = 0.0;
    int const top = d < p ? (int)d : p;

    if (p == 1) {
        // The loops below for a line (the straight side of a cylinder, a
        // plane): each product and sum as they make it.
        double const left1 = u - U[s], right1 = U[s + 1] - u;
        double const n10 = right1 + left1;
        double const t = 1.0 / n10;
        D[0][0] = 0.0 + right1 * t;
        D[0][1] = left1 * t;
        if (top >= 1) {
            double const down = -1.0 / n10;
            double const up = 1.0 / n10;
            D[1][0] = (0.0 + down * 1.0) * 1.0;
            D[1][1] = (up * 1.0) * 1.0;
        }
        return;
    }
    if (p == 2 && top == 2) {
        // The loops below for the second derivatives of a quadratic (the
        // curvature of a conic patch on its domain ends), unrolled like the
        // first derivatives above.
        my_quadratic_basis const b = my_quadratic(U, s, u);
        double const n10 = b.n10, n01 = b.n01, n11 = b.n11, n20 = b.n20, n21 = b.n21;
        D[0][0] = b.n02;
        D[0][1] = b.n12;
        D[0][2] = b.n22;
        // r = 0
        double const a0 = -1.0 / n20;
        D[1][0] = 0.0 + a0 * n01;
        double const b0 = -a0 / n10;
        D[2][0] = 0.0 + b0 * 1.0;
        // r = 1
        double const a1 = 1.0 / n20;
        double sum = a1 * n01;
        double const c1 = -1.0 / n21;
        sum += c1 * n11;
        D[1][1] = sum;
        double const b1 = (c1 - a1) / n10;
        D[2][1] = 0.0 + b1 * 1.0;
        // r = 2
        double const a2 = 1.0 / n21;
        D[1][2] = a2 * n11;
        double const b2 = a2 / n10;
        D[2][2] = b2 * 1.0;
        double const factor = 2;
        for (int j = 0; j <= 2; ++j)
            D[1][j] *= factor;
        double const second = factor * (p - 1);
        for (int j = 0; j <= 2; ++j)
            D[2][j] *= second;
        return;
    }

    double ndu[DMAX][DMAX];
    double left[DMAX + 1], right[DMAX + 1];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[s + 1 - j];
        right[j] = U[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            double const t = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        D[0][j] = ndu[j][p];

    double a[2][DMAX];
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= top; ++k) {
            double sum = 0.0;
            int const rk = r - k;
            int const pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                sum = a[s2][0] * ndu[rk][pk];
            }
            int const j1 = rk >= -1 ? 1 : -rk;
            int const j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                sum += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                sum += a[s2][k] * ndu[r][pk];
            }
            D[k][r] = sum;
            int const t = s1;
            s1 = s2;
            s2 = t;
        }
    }
    double factor = p;
    for (int k = 1; k <= top; ++k) {
        for (int j = 0; j <= p; ++j)
            D[k][j] *= factor;
        factor *= (p - k);
    }
}

// The derivative evaluator's general sum of the rows R (orders 0 to d)
// over the span's Euclidean points.
inline __attribute__((always_inline)) void my_curder_sum(double* const* R, int p, long d, qd_point const* buffer,
                                                         qd_point* out)
{
    for (long k = 0; k <= d; ++k) {
        double x = 0.0, y = 0.0, z = 0.0;
        for (int j = 0; j <= p; ++j) {
            x += R[k][j] * buffer[j].x;
            y += R[k][j] * buffer[j].y;
            z += R[k][j] * buffer[j].z;
        }
        out[k].x = x;
        out[k].y = y;
        out[k].z = z;
    }
}

} // namespace

#endif
