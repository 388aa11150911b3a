#ifndef MY_NURBS_KERNELS_H
#define MY_NURBS_KERNELS_H

// Inner kernels of the curve and surface evaluators (and of the few callers
// that take the evaluators' steps in line): a branch-free span search, the
// non-zero basis functions with their derivatives in one pass, and pairs of
// doubles for summing control points two coordinates at a time. The
// functions are templates on the degree: P = 1, 2 or 3 is fixed at compile
// time so that the loops unroll and the small tables stay in registers,
// P = 0 takes the degree at run time.
//
// The knot differences of the recurrence are inverted once, two at a time,
// before the recurrence, so that no division sits in its loops and the
// divisions do not wait for one another.

#include "my_nurbs.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace my_kernels {

// Two doubles handled as one value (x and y, or z and w, of a point); the
// compiler maps them onto one SIMD register where the target has one. Each
// lane is computed exactly as the scalar expression would be.
typedef double Pair __attribute__((vector_size(16)));
// The same at any 8-byte aligned address, and allowed to alias doubles.
typedef double PairAt __attribute__((vector_size(16), aligned(8), may_alias));

inline Pair Load(double const* p) { return *reinterpret_cast<PairAt const*>(p); }
inline void Store(double* p, Pair v) { *reinterpret_cast<PairAt*>(p) = v; }
inline Pair Splat(double b) { return Pair{b, b}; }

// What the (z, w) pairs of a run of control points hold, gathered without
// branches: whether all are 3-D (z is not the 2-D sentinel +DBL_MAX) and
// non-rational (w is the sentinel -DBL_MAX), all 3-D with real weights, or
// all 3-D and rational with weights above 0.
class Kinds {
public:
    void Add(Pair zw)
    {
        Mask const sentinel = zw == Pair{DBL_MAX, -DBL_MAX}; // (2-D, non-rational)
        m_any |= sentinel;
        m_all &= sentinel;
        m_positive &= zw > Pair{-DBL_MAX, 0.0};
    }
    bool Flat() const { return m_any[0] != 0; }
    // Every point 3-D and non-rational.
    bool AllPlain() const { return !Flat() && m_all[1] != 0; }
    // Every point 3-D and none non-rational.
    bool NoPlain() const { return !Flat() && m_any[1] == 0; }
    // Every point 3-D and rational with a weight above 0.
    bool AllRational() const { return !Flat() && m_positive[1] != 0; }

private:
    typedef int64_t Mask __attribute__((vector_size(16)));
    Mask m_any = {0, 0};
    Mask m_all = {-1, -1};
    Mask m_positive = {-1, -1};
};

// The row width of the basis tables for a degree template argument.
template <int P> constexpr int Width() { return P > 0 ? P + 1 : DMAX; }

// The bits of a double as a signed integer. For doubles of clear sign bit
// (+0 and above, +inf, and NaN beyond) they order as the numbers do.
inline int64_t Bits(double x)
{
    int64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The span of t for side 1 (U[s] <= t < U[s + 1]) or side 2 (U[s] < t <=
// U[s + 1]) among the spans p..last - p - 1, by bisection without branches:
// a random parameter costs no mispredicted jumps, and the searches of two
// directions overlap. Where the domain starts at +0 or above (so do all knots
// the search reads, when they do not decrease) the knots are compared as
// integers, which keeps the loads off the floating-point unit and shortens
// each step of the chain. Answers false, leaving the case to the general
// search, when t is not strictly inside the part of the domain the side
// covers (the ends, values outside, NaN), when the side is not 1 or 2, or
// when the knots found do not bracket t (a decreasing knot vector): the
// bracket is checked as numbers, so that the answer is the general search's
// whenever it is given.
inline __attribute__((always_inline)) bool FindSpan(double const* U, int p, int last, double t, int side, int& span)
{
    int base = p;
    int count = last - 2 * p; // spans p .. last - p - 1
    bool const positive = Bits(U[p]) >= 0;
    if (side == 1) {
        if (!(t >= U[p] && t < U[last - p]))
            return false;
        if (positive) {
            int64_t const key = Bits(t + 0.0); // -0 becomes +0
            while (count > 1) {
                int const half = count >> 1;
                base = Bits(U[base + half]) <= key ? base + half : base;
                count -= half;
            }
        } else {
            while (count > 1) {
                int const half = count >> 1;
                base = U[base + half] <= t ? base + half : base;
                count -= half;
            }
        }
        if (!(U[base] <= t && t < U[base + 1]))
            return false;
    } else if (side == 2) {
        if (!(t > U[p] && t <= U[last - p]))
            return false;
        if (positive) {
            int64_t const key = Bits(t); // above U[p] >= 0: not a zero
            while (count > 1) {
                int const half = count >> 1;
                base = Bits(U[base + half]) < key ? base + half : base;
                count -= half;
            }
        } else {
            while (count > 1) {
                int const half = count >> 1;
                base = U[base + half] < t ? base + half : base;
                count -= half;
            }
        }
        if (!(U[base] < t && t <= U[base + 1]))
            return false;
    } else {
        return false;
    }
    span = base;
    return true;
}

// The knot distances of span s at u (left[j] = u - U[s + 1 - j], right[j] =
// U[s + j] - u, j = 1..p) and the inverses of the denominators of the
// recurrence, inv[j][r] = 1 / (right[r + 1] + left[j - r]) for r < j: the
// width of the support of a degree j function. The denominators are formed
// two at a time straight from the knots, exactly as right + left would be.
template <int P> struct Knots {
    static constexpr int W = Width<P>();
    double left[W + 1];
    double right[W + 1];
    double inv[W + 1][W + 1]; // pairs of columns; an odd row's last pair is half used

    double Inv(int j, int r) const { return inv[j][r]; }

    void Make(double const* U, long s, int p, double u)
    {
        for (int j = 1; j <= p; ++j) {
            left[j] = u - U[s + 1 - j];
            right[j] = U[s + j] - u;
        }
        Pair const uu = Splat(u);
        for (int j = 1; j <= p; ++j) {
            for (int r = 0; r < j; r += 2) {
                // (right[r + 1] + left[j - r], right[r + 2] + left[j - r - 1]);
                // the second is not used when r + 1 == j (its knots exist:
                // U[s + j + 1] is at most the last knot).
                Pair const den = (Load(U + s + r + 1) - uu) + (uu - Load(U + s + 1 - j + r));
                Store(&inv[j][r], Splat(1.0) / den);
            }
        }
    }
};

// The p + 1 non-zero basis functions of degree p at u into N (the
// triangular recurrence, in place).
template <int P> inline void Values(Knots<P> const& k, int p, double* N)
{
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double const t = N[r] * k.Inv(j, r);
            N[r] = saved + k.right[r + 1] * t;
            saved = k.left[j - r] * t;
        }
        N[j] = saved;
    }
}

// Basis functions and their derivatives of orders 1..top (top <= p) into
// D[0..top][0..p] (rows of width Width<P>()). The values of every degree
// below p are kept on the way up; the k-th derivative starts from those of
// degree p - k and climbs the top k levels by the derivative rule
// D N(r, j) = j (N(r - 1, j - 1) / width(r - 1, j) - N(r, j - 1) / width(r, j)).
// Every row is written where it is computed, so that no table is copied.
template <int P> inline void Derivatives(Knots<P> const& k, int p, int top, double (*D)[Width<P>()])
{
    constexpr int W = Width<P>();
    // level[j][0..j]: the non-zero functions of degree j < p; degree p goes
    // straight to row 0.
    double level[W][W];
    level[0][0] = 1.0;
    if (p == 0)
        D[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        double* out = j == p ? D[0] : level[j];
        double const* in = level[j - 1];
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double const t = in[r] * k.Inv(j, r);
            out[r] = saved + k.right[r + 1] * t;
            saved = k.left[j - r] * t;
        }
        out[j] = saved;
    }
    for (int order = 1; order <= top; ++order) {
        double* v = D[order];
        int const start = p - order;
        double const* in = level[start];
        for (int j = start + 1; j <= p; ++j) {
            // in[0..j - 1] (degree j - 1) gives v[0..j] (the derivative rule).
            double const f = (double)j;
            double carry = 0.0; // the term of in[r - 1]
            for (int r = 0; r < j; ++r) {
                double const t = in[r] * k.Inv(j, r);
                v[r] = f * (carry - t);
                carry = t;
            }
            v[j] = f * carry;
            in = v;
        }
    }
}

// The non-zero basis functions of span s at u (the triangular recurrence).
inline void Basis(double const* U, long s, int p, double u, double* N)
{
    double left[DMAX + 1];
    double right[DMAX + 1];
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[s + 1 - j];
        right[j] = U[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double const t = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        N[j] = saved;
    }
}

// a P + b Q of two homogeneous points, as qd_A_comcpt forms it (a plane
// point or a point without weight on either side keeps its sentinel), where
// the cutters' inner loops can have it inline.
inline void comcpt(double a, qd_cpoint p, double b, qd_cpoint q, qd_cpoint* result)
{
    result->x = a * p.x + b * q.x;
    result->y = a * p.y + b * q.y;
    result->z = (p.z != DBL_MAX && q.z != DBL_MAX) ? a * p.z + b * q.z : DBL_MAX;
    result->w = (p.w != -DBL_MAX && q.w != -DBL_MAX) ? a * p.w + b * q.w : -DBL_MAX;
}

// A control point moved by a 4 x 4 matrix as a record transform moves it:
// the Euclidean point (x and y alone in 2-D) taken through the matrix and
// divided by its last row, the weight put back as it was. M is read as
// M[i][j]: a record matrix's rows, or a matrix held in place.
template <class Rows> inline void TransformPoint(qd_cpoint& point, Rows const& M)
{
    double x = point.x;
    double y = point.y;
    double z = point.z;
    double const w = point.w;
    bool const rational = w != -DBL_MAX;
    bool const three = z != DBL_MAX;
    if (rational) {
        x /= w;
        y /= w;
        if (three)
            z /= w;
    }
    double xt, yt, zt;
    if (three) {
        double const g = 1.0 / (M[3][0] * x + M[3][1] * y + M[3][2] * z + M[3][3]);
        xt = (M[0][0] * x + M[0][1] * y + M[0][2] * z + M[0][3]) * g;
        yt = (M[1][0] * x + M[1][1] * y + M[1][2] * z + M[1][3]) * g;
        zt = (M[2][0] * x + M[2][1] * y + M[2][2] * z + M[2][3]) * g;
    } else {
        double const g = 1.0 / (M[3][0] * x + M[3][1] * y + M[3][3]);
        xt = (M[0][0] * x + M[0][1] * y + M[0][3]) * g;
        yt = (M[1][0] * x + M[1][1] * y + M[1][3]) * g;
        zt = DBL_MAX;
    }
    if (rational) {
        xt *= w;
        yt *= w;
        if (three)
            zt *= w;
    }
    point.x = xt;
    point.y = yt;
    point.z = zt;
    point.w = w;
}

// The curve evaluators' step after the basis rows D[0..top] of a span are
// made (Derivatives): the homogeneous derivatives of orders 0..top from the
// span's points Pw (orders top + 1..d are 0), and for a rational curve the
// Euclidean ones by the quotient rule C(k) = (A(k) - sum C(k, i) w(i)
// C(k - i)) / w. Q: the type of the points written, whose x, y and z lie in
// a row.
template <int P, typename Q>
inline __attribute__((always_inline)) void CurveSums(double const (*D)[Width<P>()], int p, int top, long d,
                                                     bool rational, qd_cpoint const* Pw, Q* out)
{
    if (P > 0)
        p = P;
    // A[o]: the homogeneous derivative of order o, (x, y) and (z, w).
    Pair A[5][2];
    for (int o = 0; o <= top; ++o) {
        Pair xy = {0.0, 0.0}, zw = {0.0, 0.0};
        for (int j = 0; j <= p; ++j) {
            Pair const b = Splat(D[o][j]);
            xy += b * Load(&Pw[j].x);
            zw += b * Load(&Pw[j].z);
        }
        A[o][0] = xy;
        A[o][1] = zw;
    }
    if (!rational) {
        for (int o = 0; o <= top; ++o) {
            Store(&out[o].x, A[o][0]);
            out[o].z = A[o][1][0];
        }
        for (long o = top + 1; o <= d; ++o)
            out[o].x = out[o].y = out[o].z = 0.0;
        return;
    }
    for (int o = top + 1; o <= (int)d; ++o)
        A[o][0] = A[o][1] = Pair{0.0, 0.0};
    static constexpr double C[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    Pair const r0 = Splat(1.0 / A[0][1][1]);
    Pair S[5][2];
    for (int o = 0; o <= (int)d; ++o) {
        Pair xy = A[o][0], zw = A[o][1];
        for (int i = 1; i <= o; ++i) {
            Pair const f = Splat(C[o][i] * A[i][1][1]);
            xy -= f * S[o - i][0];
            zw -= f * S[o - i][1];
        }
        xy *= r0;
        zw *= r0;
        S[o][0] = xy;
        S[o][1] = zw;
        Store(&out[o].x, xy);
        out[o].z = zw[0];
    }
}

} // namespace my_kernels

// The weighted sum of the point over the span's points Pw from its basis
// functions N, under the conditions of my_curve_point: shared by the point
// evaluation, the evaluation over a shared basis and the arc test's samples.
template <int P> inline bool my_curve_sum(int p, double const* N, qd_cpoint const* Pw, qd_point* point)
{
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    if (P > 0)
        p = P;
    Pair xy = {0.0, 0.0}, zw = {0.0, 0.0};
    my_kernels::Kinds kinds;
    for (int j = 0; j <= p; ++j) {
        qd_cpoint const& q = Pw[j];
        Pair const b = Splat(N[j]);
        Pair const qzw = Load(&q.z);
        xy += b * Load(&q.x);
        zw += b * qzw;
        kinds.Add(qzw);
    }
    // A real weight of 0 or below is summed as the general path would: the
    // point routine divides by whatever the weights sum to.
    if (!kinds.AllPlain() && !kinds.NoPlain())
        return false;
    if (kinds.AllPlain()) {
        point->x = xy[0];
        point->y = xy[1];
        point->z = zw[0];
    } else {
        Pair const e = xy / Splat(zw[1]);
        point->x = e[0];
        point->y = e[1];
        point->z = zw[0] / zw[1];
    }
    return true;
}

// The point over span s when its points are all 3-D and all rational or all
// non-rational, where the sentinel rules reduce to a plain weighted sum;
// false (nothing written) otherwise. The sum runs in the order of the
// general path.
template <int P>
inline bool my_curve_point(double const* U, long s, int p, double u, qd_cpoint const* Pw, qd_point* point)
{
    if (P > 0)
        p = P;
    my_kernels::Knots<P> k;
    k.Make(U, s, p, u);
    double N[my_kernels::Width<P>()];
    my_kernels::Values<P>(k, p, N);
    return my_curve_sum<P>(p, N, Pw, point);
}

#endif
