// Surface interpolation and approximation through grids of points.
#include "fitcore.hpp"
#include "spx/fit_into.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

using namespace spxfit;

namespace spxfit {
bool grid_interpolate_block(const double* block, int n, int m, const std::vector<double>& u,
                            const std::vector<double>& v, int p, int q, Srf& out);
int grid_interpolate_block_into(const double* block, int n, int m, const std::vector<double>& u,
                                const std::vector<double>& v, int p, int q, surface_layout layout, void* owner,
                                surface* result, const char* name);
int grid_interpolate_rows_into(double* rows, int n, int m, const double* u, const double* v, int p, int q,
                               surface_layout layout, void* owner, surface* result, const char* name);
Eigen::Index grid_padded(int entries);
}

namespace {

// The rows of a grid: a table of row pointers, or one block of coordinates,
// row after row, x, y and z a point.
struct grid_rows {
    point** table;
    const double* block;
};

short read_grid(const grid_rows& grid, int n, int m, std::vector<std::vector<V3>>& G, const char* name)
{
    if (!grid.table && !grid.block)
        return fail(eSurface, name);
    if (n < 1 || m < 1 || n > 50000 || m > 50000 || double(n + 1) * (m + 1) > 5e7)
        return fail(eIndex, name);
    G.assign(size_t(n) + 1, std::vector<V3>(size_t(m) + 1));
    for (int i = 0; i <= n; ++i) {
        if (grid.table) {
            if (!grid.table[i])
                return fail(eSurface, name);
            for (int j = 0; j <= m; ++j) {
                if (!finite3(grid.table[i][j]))
                    return fail(eCorrupt, name);
                G[i][j] = toV3(grid.table[i][j]);
            }
        } else {
            const double* row = grid.block + 3 * size_t(i) * (size_t(m) + 1);
            for (int j = 0; j <= m; ++j) {
                const point p = {row[3 * j], row[3 * j + 1], row[3 * j + 2]};
                if (!finite3(p))
                    return fail(eCorrupt, name);
                G[i][j] = toV3(p);
            }
        }
    }
    return 0;
}

short read_grid(point** grid, int n, int m, std::vector<std::vector<V3>>& G, const char* name)
{
    return read_grid(grid_rows{grid, nullptr}, n, m, G, name);
}

// read_grid's checks of a block of points, which is then read in place.
short check_grid_block(const double* block, int n, int m, const char* name)
{
    if (n < 1 || m < 1 || n > 50000 || m > 50000 || double(n + 1) * (m + 1) > 5e7)
        return fail(eIndex, name);
    // The rows lie one after another: every coordinate of the block is
    // read in one run. x - x is +0 for a finite x and NaN otherwise, and a
    // sum of such values is NaN exactly when one of them is; two sums are
    // kept, one for either coordinate of a pair. Any coordinate not finite
    // is the one refusal there is.
    // The two sums run in the lanes of a pair.
    typedef double pair __attribute__((vector_size(16), aligned(8)));
    size_t const count = 3 * (size_t(n) + 1) * (size_t(m) + 1);
    // Four sums of pairs side by side, so that no sum waits on the one
    // before: the grouping leaves the answer as it is, a sum of +0 and NaN
    // being NaN exactly when one term is, whatever the grouping.
    pair sums = {0.0, 0.0}, sums1 = {0.0, 0.0}, sums2 = {0.0, 0.0}, sums3 = {0.0, 0.0};
    size_t k = 0;
    for (; k + 7 < count; k += 8) {
        pair const x0 = *reinterpret_cast<const pair*>(block + k);
        pair const x1 = *reinterpret_cast<const pair*>(block + k + 2);
        pair const x2 = *reinterpret_cast<const pair*>(block + k + 4);
        pair const x3 = *reinterpret_cast<const pair*>(block + k + 6);
        sums = sums + (x0 - x0);
        sums1 = sums1 + (x1 - x1);
        sums2 = sums2 + (x2 - x2);
        sums3 = sums3 + (x3 - x3);
    }
    sums = (sums + sums1) + (sums2 + sums3);
    for (; k + 1 < count; k += 2) {
        pair const x = *reinterpret_cast<const pair*>(block + k);
        sums = sums + (x - x);
    }
    double s0 = sums[0];
    if (k < count)
        s0 += block[k] - block[k];
    if (!(s0 + sums[1] == 0.0))
        return fail(eCorrupt, name);
    return 0;
}

// The finiteness sum of check_grid_rows over rows whose stride is a
// multiple of 8, V a value of two or four lanes: x - x is +0 for a finite x
// and NaN otherwise, and a sum of such values is NaN exactly when one term
// is, whatever their grouping, so the lanes and the partial sums may take
// the terms in any grouping.
template <class V>
inline __attribute__((always_inline)) double grid_rows_sum(const double* rows, int m, Eigen::Index stride)
{
    constexpr int W = int(sizeof(V) / sizeof(double));
    V sums = {}, sums1 = {};
    for (int j = 0; j <= m; ++j) {
        const double* const row = rows + Eigen::Index(j) * stride;
        for (Eigen::Index k = 0; k + 2 * W - 1 < stride; k += 2 * W) {
            V x0, x1;
            std::memcpy(&x0, row + k, sizeof x0);
            std::memcpy(&x1, row + k + W, sizeof x1);
            sums = sums + (x0 - x0);
            sums1 = sums1 + (x1 - x1);
        }
    }
    sums = sums + sums1;
    double s = 0.0;
    for (int l = 0; l < W; ++l)
        s += sums[l];
    return s;
}

typedef double grid_pair __attribute__((vector_size(16)));
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
typedef double grid_quad __attribute__((vector_size(32)));

// The sum in the 256-bit registers of AVX.
__attribute__((target("avx"), noinline)) double grid_rows_sum_wide(const double* rows, int m, Eigen::Index stride)
{
    return grid_rows_sum<grid_quad>(rows, m, stride);
}

bool grid_wide_available()
{
    // The processor's AVX with the system saving its registers, as the
    // compiler's own check reads them.
    static const bool wide = __builtin_cpu_supports("avx");
    return wide;
}

// The points of the first solve's rows turned into the second's: row i of
// to (n + 1 rows, stride2 apart, of columns entries, columns a whole number
// of groups of 8 and at least 3 cv) takes the cv points (i, 0) ... (i, m),
// three entries each, then zeros, from entries 3 i of the cv rows at from,
// stride1 apart. Each point but a row's last is moved as four entries, the
// fourth written over by the next point: the entry read after it is the
// next point, the first row's padding, or the next row's first entry. The
// entries are copied as they are, to the bit.
__attribute__((target("avx"), noinline)) void grid_points_wide(double* to, Eigen::Index stride2, Eigen::Index columns,
                                                               const double* from, Eigen::Index stride1, int n, int cv)
{
    for (int i = 0; i <= n; ++i) {
        double* const r = to + Eigen::Index(i) * stride2;
        for (int e = 0; e < 8; ++e)
            r[columns - 8 + e] = 0.0;
        const double* P = from + 3 * i;
        // Four points a pass while four remain before the last, counted
        // ahead rather than from where the stores have reached.
        int j = 0;
        for (; j + 4 < cv; j += 4, P += 4 * stride1) {
            grid_quad x0, x1, x2, x3;
            std::memcpy(&x0, P, sizeof x0);
            std::memcpy(&x1, P + stride1, sizeof x1);
            std::memcpy(&x2, P + 2 * stride1, sizeof x2);
            std::memcpy(&x3, P + 3 * stride1, sizeof x3);
            std::memcpy(r + 3 * j, &x0, sizeof x0);
            std::memcpy(r + 3 * j + 3, &x1, sizeof x1);
            std::memcpy(r + 3 * j + 6, &x2, sizeof x2);
            std::memcpy(r + 3 * j + 9, &x3, sizeof x3);
        }
        for (; j + 1 < cv; ++j, P += stride1) {
            grid_quad x;
            std::memcpy(&x, P, sizeof x);
            std::memcpy(r + 3 * j, &x, sizeof x);
        }
        r[3 * j] = P[0];
        r[3 * j + 1] = P[1];
        r[3 * j + 2] = P[2];
    }
}

// The rows of a solved net written as non-rational control points (w =
// -DBL_MAX), in one call for the net: rows[i], i = 0 ... n, takes the m + 1
// points from net(i, 0) on, at the step from net(i, 0) to net(i, 1), as
// write_net_into reads them. Each point but a row's last is read as four
// entries: the one after it must be readable (in the solutions of
// grid_interpolate_solving it is the next point, padding, or the next row's
// first entry). The coordinates are copied to the bit.
template <class Net>
__attribute__((target("avx"), noinline)) void grid_net_cpoints_wide(cpoint* const* rows, const Net& net, int n, int m)
{
    const __m256d w = _mm256_set_pd(-DBL_MAX, 0.0, 0.0, 0.0);
    for (int i = 0; i <= n; ++i) {
        cpoint* const to = rows[i];
        const double* P = net(i, 0);
        std::ptrdiff_t const step = m > 0 ? net(i, 1) - P : 0;
        int j = 0;
#pragma GCC unroll 4
        for (; j < m; ++j, P += step)
            _mm256_storeu_pd(&to[j].x, _mm256_blend_pd(_mm256_loadu_pd(P), w, 8));
        to[j] = cpoint{P[0], P[1], P[2], -DBL_MAX};
    }
}
#endif

// check_grid_block's checks of the points given as N_fitsit_rows_into takes
// them, m + 1 rows of stride entries, the points' coordinates and then the
// zero padding: the padding adds +0 to the sums. Points their maker has
// already found finite (every entry, padding included) need no sum: it
// would be +0.
short check_grid_rows(const double* rows, int n, int m, const char* name, bool finiteKnown = false)
{
    if (!rows)
        return fail(eSurface, name);
    if (n < 1 || m < 1 || n > 50000 || m > 50000 || double(n + 1) * (m + 1) > 5e7)
        return fail(eIndex, name);
    if (finiteKnown)
        return 0;
    Eigen::Index const stride = grid_padded(3 * (n + 1));
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    double const sum = grid_wide_available() ? grid_rows_sum_wide(rows, m, stride) : grid_rows_sum<grid_pair>(rows, m, stride);
#else
    double const sum = grid_rows_sum<grid_pair>(rows, m, stride);
#endif
    if (!(sum == 0.0))
        return fail(eCorrupt, name);
    return 0;
}

// A9.3: parameters averaged over the rows (u) and columns (v).
bool grid_params(const std::vector<std::vector<V3>>& G, int code, std::vector<double>& u,
                 std::vector<double>& v)
{
    int n = int(G.size()) - 1, m = int(G[0].size()) - 1;
    u.assign(n + 1, 0.0);
    v.assign(m + 1, 0.0);
    int cnt = 0;
    for (int j = 0; j <= m; ++j) {
        std::vector<V3> col(n + 1);
        for (int i = 0; i <= n; ++i)
            col[i] = G[i][j];
        std::vector<double> t;
        if (!parameters(col, code, t))
            continue;
        ++cnt;
        for (int i = 0; i <= n; ++i)
            u[i] += t[i];
    }
    if (cnt == 0)
        return false;
    for (double& x : u)
        x /= cnt;
    cnt = 0;
    for (int i = 0; i <= n; ++i) {
        std::vector<double> t;
        if (!parameters(G[i], code, t))
            continue;
        ++cnt;
        for (int j = 0; j <= m; ++j)
            v[j] += t[j];
    }
    if (cnt == 0)
        return false;
    for (double& x : v)
        x /= cnt;
    u.front() = v.front() = 0.0;
    u.back() = v.back() = 1.0;
    for (int i = 1; i <= n; ++i)
        if (!(u[i] > u[i - 1]))
            return false;
    for (int j = 1; j <= m; ++j)
        if (!(v[j] > v[j - 1]))
            return false;
    return true;
}

// The fit written straight into a record laid out for it, with the checks
// and their order of write_surface() on an empty record: no net on the
// workspace for the caller to copy out again.
short write_into(const Srf& s, surface_layout layout, void* owner, surface* result, const char* name)
{
    if (!result)
        return fail(eSurface, name);
    if (s.rational)
        for (const V4& h : s.net)
            if (!(h[3] >= 0.001 && h[3] <= 100.0))
                return fail(eWeight, name);
    int const n = s.nu - 1, m = s.nv - 1;
    int const ku = int(s.U.size()) - 1, kv = int(s.V.size()) - 1;
    surface* record = layout(owner, n, m, short(s.p), short(s.q), ku, kv);
    if (!record || !record->net || !record->net->rows || !record->knotvector_u || !record->knotvector_v ||
        !record->knotvector_u->knots || !record->knotvector_v->knots || record->net->last_u != n ||
        record->net->last_v != m || record->knotvector_u->last != ku || record->knotvector_v->last != kv)
        return fail(eAlloc, name);
    record->degree_u = short(s.p);
    record->degree_v = short(s.q);
    for (int i = 0; i <= n; ++i) {
        cpoint* row = record->net->rows[i];
        const V4* const from = &s.at(i, 0);
        if (s.rational) {
            for (int j = 0; j <= m; ++j)
                row[j] = write_cp(from[j], true, false);
        } else {
            // write_cp's Euclidean point, each coordinate over the weight. A
            // weight of exactly 1 is not divided by: a quotient by 1 is the
            // dividend itself for every value but a signalling NaN, and none
            // comes here (the points are read through the finiteness checks,
            // the rest is made of them by arithmetic).
            for (int j = 0; j <= m; ++j) {
                const double w = from[j][3];
                row[j] = w == 1.0 ? cpoint{from[j][0], from[j][1], from[j][2], -DBL_MAX}
                                  : cpoint{from[j][0] / w, from[j][1] / w, from[j][2] / w, -DBL_MAX};
            }
        }
    }
    std::memcpy(record->knotvector_u->knots, s.U.data(), sizeof(double) * (ku + 1));
    std::memcpy(record->knotvector_v->knots, s.V.data(), sizeof(double) * (kv + 1));
    *result = *record;
    return 0;
}

// With a layout the result is written into the record it gives, otherwise
// into result, given storage on ws.
short interp_grid(const grid_rows& grid, int n, int m, int p, int q, int code, const double* uin,
                  const double* vin, surface* result, stacks* ws, const char* name,
                  surface_layout layout = nullptr, void* owner = nullptr)
{
    // A block of points with its parameters given is read in place; the
    // parameters of a grid are made from its rows.
    bool const inPlace = grid.block && uin && vin;
    std::vector<std::vector<V3>> G;
    if ((inPlace ? check_grid_block(grid.block, n, m, name) : read_grid(grid, n, m, G, name)) ||
        check_degree(p, name) || check_degree(q, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (p > n || q > m)
        return fail(eDegree, name);
    std::vector<double> u, v;
    if (uin && vin) {
        u.assign(uin, uin + n + 1);
        v.assign(vin, vin + m + 1);
        for (int i = 0; i <= n; ++i)
            if (!std::isfinite(u[i]) || (i && !(u[i] > u[i - 1])))
                return fail(eParam, name);
        for (int j = 0; j <= m; ++j)
            if (!std::isfinite(v[j]) || (j && !(v[j] > v[j - 1])))
                return fail(eParam, name);
    } else {
        if (code < 1 || code > 3)
            return fail(eParam, name);
        if (!grid_params(G, code, u, v))
            return fail(eGeometry, name);
    }
    if (inPlace && layout) {
        int const written = grid_interpolate_block_into(grid.block, n, m, u, v, p, q, layout, owner, result, name);
        return written < 0 ? fail(eEquations, name) : short(written);
    }
    Srf s;
    if (!(inPlace ? grid_interpolate_block(grid.block, n, m, u, v, p, q, s)
                  : grid_fit(G, u, v, p, q, n + 1, m + 1, s)))
        return fail(eEquations, name);
    return layout ? write_into(s, layout, owner, result, name) : write_surface(s, result, ws, name);
}


// A plane fitted to the points: centroid and two in-plane axes, the first
// along the largest spread. Signs fixed so the largest component is positive.
struct Dir2 {
    V3 c, e1, e2;
};

bool plane_axes(const std::vector<V3>& Q, Dir2& d)
{
    V3 c = V3::Zero();
    for (const V3& q : Q)
        c += q;
    c /= double(Q.size());
    Eigen::Matrix3d C = Eigen::Matrix3d::Zero();
    for (const V3& q : Q)
        C += (q - c) * (q - c).transpose();
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(C);
    if (es.info() != Eigen::Success)
        return false;
    const Eigen::Vector3d ev = es.eigenvalues();  // ascending
    if (!(ev[2] > 0) || !(ev[1] > 1e-24 * ev[2]))
        return false;
    auto fix = [](V3 e) {
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (std::fabs(e[i]) > std::fabs(e[k]) + 1e-12)
                k = i;
        return e[k] < 0 ? V3(-e) : e;
    };
    d.c = c;
    d.e1 = fix(es.eigenvectors().col(2));
    d.e2 = fix(es.eigenvectors().col(1));
    return true;
}

// The bilinear Coons patch of four boundary curves on the unit square:
// bottom (v = 0) and top (v = 1) run along u; the side curves are matched to
// u = 0 and u = 1 and oriented by their end points.
struct Coons {
    const Crv* c[4];  // bottom, top, left, right
    bool rev[4] = {false, false, false, false};
    V3 P00, P10, P01, P11;
    Coons(const Crv& bottom, const Crv& top, const Crv& s1, const Crv& s2)
    {
        c[0] = &bottom;
        c[1] = &top;
        P00 = ev(bottom, 0);
        P10 = ev(bottom, 1);
        // the top runs along u as the bottom does, even when the four
        // curves were given as a loop
        rev[1] = (ev(top, 1) - P00).norm() + (ev(top, 0) - P10).norm() <
                 (ev(top, 0) - P00).norm() + (ev(top, 1) - P10).norm();
        P01 = ev(top, rev[1] ? 1 : 0);
        P11 = ev(top, rev[1] ? 0 : 1);
        double best = DBL_MAX;
        const Crv* sides[2] = {&s1, &s2};
        for (int swap = 0; swap < 2; ++swap)
            for (int r = 0; r < 4; ++r) {
                const Crv& L = *sides[swap];
                const Crv& R = *sides[1 - swap];
                const bool rl = r & 1, rr = r & 2;
                const double cost = (ev(L, rl ? 1 : 0) - P00).norm() + (ev(L, rl ? 0 : 1) - P01).norm() +
                                    (ev(R, rr ? 1 : 0) - P10).norm() + (ev(R, rr ? 0 : 1) - P11).norm();
                if (cost < best) {
                    best = cost;
                    c[2] = &L;
                    c[3] = &R;
                    rev[2] = rl;
                    rev[3] = rr;
                }
            }
    }
    static V3 ev(const Crv& k, double s) { return curve_point(k, k.a() + s * (k.b() - k.a())); }
    // point and first derivative at the normalised parameter s
    void pd(int i, double s, V3& x, V3& dx) const
    {
        const Crv& k = *c[i];
        const double t = rev[i] ? 1 - s : s;
        std::vector<V3> d = curve_derivs(k, k.a() + t * (k.b() - k.a()), 1);
        x = d[0];
        dx = d[1] * (k.b() - k.a()) * (rev[i] ? -1.0 : 1.0);
    }
    V3 at(double s, double t) const
    {
        V3 du, dv;
        return eval(s, t, du, dv);
    }
    V3 eval(double s, double t, V3& ds, V3& dt) const
    {
        V3 B, dB, T, dT, L, dL, R, dR;
        pd(0, s, B, dB);
        pd(1, s, T, dT);
        pd(2, t, L, dL);
        pd(3, t, R, dR);
        const V3 bil = (1 - s) * (1 - t) * P00 + s * (1 - t) * P10 + (1 - s) * t * P01 + s * t * P11;
        ds = (1 - t) * dB + t * dT - L + R - ((1 - t) * (P10 - P00) + t * (P11 - P01));
        dt = -B + T + (1 - s) * dL + s * dR - ((1 - s) * (P01 - P00) + s * (P11 - P10));
        return (1 - t) * B + t * T + (1 - s) * L + s * R - bil;
    }
    // the parameters of the patch point nearest q: grid seed, then
    // Gauss-Newton clamped to the square
    void project(const V3& q, double& s, double& t) const
    {
        const int g = 16;
        double best = DBL_MAX;
        s = t = 0;
        for (int i = 0; i <= g; ++i)
            for (int j = 0; j <= g; ++j) {
                const double d = (at(double(i) / g, double(j) / g) - q).squaredNorm();
                if (d < best) {
                    best = d;
                    s = double(i) / g;
                    t = double(j) / g;
                }
            }
        for (int it = 0; it < 30; ++it) {
            V3 ds, dt;
            const V3 r = eval(s, t, ds, dt) - q;
            Eigen::Matrix2d J;
            J << ds.dot(ds), ds.dot(dt), ds.dot(dt), dt.dot(dt);
            const Eigen::Vector2d g2(ds.dot(r), dt.dot(r));
            if (std::fabs(J.determinant()) < 1e-300)
                break;
            const Eigen::Vector2d step = J.ldlt().solve(-g2);
            if (!step.allFinite())
                break;
            const double ns = std::clamp(s + step[0], 0.0, 1.0), nt = std::clamp(t + step[1], 0.0, 1.0);
            const bool done = std::fabs(ns - s) < 1e-14 && std::fabs(nt - t) < 1e-14;
            s = ns;
            t = nt;
            if (done)
                break;
        }
    }
};

// Weighted least squares of a tensor surface with cu x cv control points
// over [ua, ub] x [va, vb] (clamped uniform knots) through scattered points.
// A faint second-difference term over the node parameters keeps control
// points that no data point reaches determined; it vanishes on any surface
// linear in each parameter, so planes and bilinear patches are reproduced.
bool scattered_fit(const std::vector<V3>& Q, const std::vector<double>& W, const std::vector<double>& pu,
                   const std::vector<double>& pv, int p, int q, int cu, int cv, double ua, double ub,
                   double va, double vb, Srf& out)
{
    const std::vector<double> KU = knots_uniform(cu, p, ua, ub), KV = knots_uniform(cv, q, va, vb);
    const int N = cu * cv;
    // normal equations: banded, (2p + 1)(2q + 1) entries per column at most
    Eigen::SparseMatrix<double> A(N, N);
    A.reserve(Eigen::VectorXi::Constant(N, (2 * p + 1) * (2 * q + 1)));
    Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(N, 3);
    std::vector<double> Nu(p + 1), Nv(q + 1);
    for (size_t k = 0; k < Q.size(); ++k) {
        if (W[k] == 0)
            continue;
        const double x = std::clamp(pu[k], ua, ub), y = std::clamp(pv[k], va, vb);
        const int su = find_span(cu - 1, p, x, KU), sv = find_span(cv - 1, q, y, KV);
        basis_funs(su, x, p, KU, Nu.data());
        basis_funs(sv, y, q, KV, Nv.data());
        std::vector<std::pair<int, double>> row;
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= q; ++j)
                row.emplace_back((su - p + i) * cv + (sv - q + j), Nu[i] * Nv[j]);
        for (auto& a : row) {
            rhs.row(a.first) += W[k] * a.second * Q[k].transpose();
            for (auto& b : row)
                A.coeffRef(a.first, b.first) += W[k] * a.second * b.second;
        }
    }
    double tr = 0;
    for (int d = 0; d < N; ++d)
        tr += A.coeff(d, d);
    tr /= N;
    if (!(tr > 0))
        return false;
    auto greville = [](const std::vector<double>& K, int deg, int cnt) {
        std::vector<double> g(cnt);
        for (int i = 0; i < cnt; ++i) {
            double s = 0;
            for (int j = 1; j <= deg; ++j)
                s += K[i + j];
            g[i] = s / deg;
        }
        return g;
    };
    const std::vector<double> gu = greville(KU, p, cu), gv = greville(KV, q, cv);
    const double lambda = 1e-9 * tr;
    // second divided differences over the node parameters, scaled to the range
    for (int dir = 0; dir < 2; ++dir) {
        const int outer = dir ? cu : cv, inner = dir ? cv : cu;
        const std::vector<double>& g = dir ? gv : gu;
        const double span = dir ? (vb - va) : (ub - ua);
        for (int o = 0; o < outer; ++o)
            for (int i = 1; i + 1 < inner; ++i) {
                const double h0 = (g[i] - g[i - 1]) / span, h1 = (g[i + 1] - g[i]) / span;
                if (!(h0 > 0) || !(h1 > 0))
                    continue;
                const double c[3] = {1 / h0, -(1 / h0 + 1 / h1), 1 / h1};
                int idx[3];
                for (int k = 0; k < 3; ++k)
                    idx[k] = dir ? o * cv + (i - 1 + k) : (i - 1 + k) * cv + o;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        A.coeffRef(idx[a], idx[b]) += lambda * c[a] * c[b];
            }
    }
    A.makeCompressed();
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(A);
    if (ldlt.info() != Eigen::Success)
        return false;
    Eigen::MatrixXd X = ldlt.solve(rhs);
    if (!X.allFinite())
        return false;
    out = Srf();
    out.p = p;
    out.q = q;
    out.U = KU;
    out.V = KV;
    out.nu = cu;
    out.nv = cv;
    out.net.resize(size_t(N));
    for (int k = 0; k < N; ++k)
        out.net[k] = V4(X(k, 0), X(k, 1), X(k, 2), 1.0);
    return true;
}
}  // namespace

namespace {

// A surface of the degrees, knots and net size given, its net to be filled.
Srf blank_net(int p, int q, const std::vector<double>& KU, const std::vector<double>& KV, int cu, int cv)
{
    Srf s;
    s.p = p;
    s.q = q;
    s.U = KU;
    s.V = KV;
    s.nu = cu;
    s.nv = cv;
    s.net.resize(size_t(cu) * cv);
    return s;
}

} // namespace

namespace spxfit {
// The rows of right-hand sides of grid_interpolate_with's first solve, each
// padded with zero entries to a whole number of the widest groups the solve
// takes, which then has no entries left over to take one at a time.
Eigen::Index grid_padded(int entries) { return Eigen::Index((entries + 7) / 8 * 8); }

// grid_interpolate_with from its first solve on, the m + 1 rows of its
// right-hand sides (row j: the points (i, j), x, y and z each, then zero
// padding to grid_padded) given at r1, stride apart, and solved there in
// place. ends(j, i) points to the coordinates of point (i, j) for j = 0 and
// m, read after the first solve, until its next call. The second solve's
// n + 1 rows of grid_padded(3 (m + 1)) entries go to r2 where it is given
// (room the caller holds together with its own), otherwise to a block of
// their own.
template <class Ends, class Emit>
bool grid_interpolate_solving(double* r1, Eigen::Index stride1, Ends ends, int n, int m, const double* u, int nu,
                              const double* v, int nv, int p, int q, const double* KU, int nKU, const double* KV,
                              int nKV, Emit emit, double* r2 = nullptr)
{
    int const cv = m + 1;
    int const entries2 = 3 * cv;
    auto row1 = [r1, stride1](int j) { return r1 + Eigen::Index(j) * stride1; };
    if (!interpolate_rows(v, nv, q, KV, nKV, r1, stride1, grid_padded(3 * (n + 1)), m + 1))
        return false;
    // The rows' end points exactly.
    auto put = [](double* to, const double* P) {
        to[0] = P[0];
        to[1] = P[1];
        to[2] = P[2];
    };
    for (int i = 0; i <= n; ++i) {
        put(row1(0) + 3 * i, ends(0, i));
        put(row1(m) + 3 * i, ends(m, i));
    }
    Eigen::Index const columns2 = grid_padded(entries2);
    std::unique_ptr<double[]> own2;
    if (!r2) {
        own2.reset(new double[size_t(n + 1) * size_t(columns2)]);
        r2 = own2.get();
    }
    auto row2 = [r2, columns2](int i) { return r2 + Eigen::Index(i) * columns2; };
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    bool const wide = grid_wide_available();
    if (wide)
        grid_points_wide(r2, columns2, columns2, r1, stride1, n, cv);
#else
    bool const wide = false;
#endif
    for (int i = 0; i <= n && !wide; ++i) {
        double* const r = row2(i);
        // The padding: the row's last group cleared whole, its points then
        // written over the front of it (a row holds at least one group).
        for (int e = 0; e < 8; ++e)
            r[columns2 - 8 + e] = 0.0;
        for (int j = 0; j < cv; ++j) {
            const double* const from = row1(j) + 3 * i;
            r[3 * j] = from[0];
            r[3 * j + 1] = from[1];
            r[3 * j + 2] = from[2];
        }
    }
    if (!interpolate_rows(u, nu, p, KU, nKU, r2, columns2, columns2, n + 1))
        return false;
    // The columns' end points exactly: the rows' control points.
    auto const net = [&](int i, int j) -> const double* {
        int const from = i == 0 ? 0 : (i == n ? n : -1);
        return from < 0 ? row2(i) + 3 * j : row1(j) + 3 * from;
    };
    emit(net);
    return true;
}

// Interpolation both ways of the (n + 1) x (m + 1) points at(i, j), the
// right-hand sides laid out by rows from the start: the same solves on the
// same numbers as through interpolate_many, without a list for every row
// and column.
template <class PointAt, class Emit>
bool grid_interpolate_with(PointAt at, int n, int m, const std::vector<double>& u, const std::vector<double>& v,
                           int p, int q, const std::vector<double>& KU, const std::vector<double>& KV, Emit emit)
{
    // The right-hand sides and solutions are read and written through their
    // rows' storage: the copies below move coordinates only.
    // The solve treats every column alike and apart: the points' entries
    // come out as without the padding, and the padding stays finite (zero)
    // unless a factor is not finite, which leaves no point's column finite
    // either, so the solve's finiteness answer is the same.
    int const entries1 = 3 * (n + 1);
    RowMatrix R1(m + 1, grid_padded(entries1));
    auto row1 = [&R1](int j) { return R1.data() + Eigen::Index(j) * R1.outerStride(); };
    for (int j = 0; j <= m; ++j)
        std::fill(row1(j) + entries1, row1(j) + R1.cols(), 0.0);
    auto put = [](double* to, const V3& P) {
        to[0] = P[0];
        to[1] = P[1];
        to[2] = P[2];
    };
    for (int j = 0; j <= m; ++j) {
        double* const r = row1(j);
        for (int i = 0; i <= n; ++i)
            put(r + 3 * i, at(i, j));
    }
    V3 end;
    auto ends = [&at, &end](int j, int i) -> const double* {
        end = at(i, j);
        return end.data();
    };
    return grid_interpolate_solving(R1.data(), R1.outerStride(), ends, n, m, u.data(), int(u.size()), v.data(),
                                    int(v.size()), p, q, KU.data(), int(KU.size()), KV.data(), int(KV.size()),
                                    emit);
}

template <class PointAt>
bool grid_interpolate(PointAt at, int n, int m, const std::vector<double>& u, const std::vector<double>& v, int p,
                      int q, const std::vector<double>& KU, const std::vector<double>& KV, Srf& out)
{
    int const cu = n + 1, cv = m + 1;
    return grid_interpolate_with(at, n, m, u, v, p, q, KU, KV, [&](const auto& net) {
        Srf s = blank_net(p, q, KU, KV, cu, cv);
        for (int i = 0; i < cu; ++i)
            for (int j = 0; j < cv; ++j) {
                const double* const P = net(i, j);
                s.at(i, j) = V4(P[0], P[1], P[2], 1.0);
            }
        out = std::move(s);
    });
}

// grid_fit's interpolation of a block of points, row after row, read in
// place.
bool grid_interpolate_block(const double* block, int n, int m, const std::vector<double>& u,
                            const std::vector<double>& v, int p, int q, Srf& out)
{
    std::vector<double> KV = knots_average(v, q, m + 1);
    std::vector<double> KU = knots_average(u, p, n + 1);
    auto at = [block, m](int i, int j) {
        const double* row = block + 3 * size_t(i) * (size_t(m) + 1);
        return V3(row[3 * j], row[3 * j + 1], row[3 * j + 2]);
    };
    return grid_interpolate(at, n, m, u, v, p, q, KU, KV, out);
}

// The net of a solved grid written into the record layout gives: its points
// non-rational, of weight 1, which write_into stores as they are. The
// record's fields go to result. 0, or a failure's answer.
template <class Net>
short write_net_into(const Net& net, int n, int m, int p, int q, const double* KU, int nKU, const double* KV,
                     int nKV, surface_layout layout, void* owner, surface* result, const char* name)
{
    if (!result)
        return fail(eSurface, name);
    int const ku = nKU - 1, kv = nKV - 1;
    surface* record = layout(owner, n, m, short(p), short(q), ku, kv);
    if (!record || !record->net || !record->net->rows || !record->knotvector_u || !record->knotvector_v ||
        !record->knotvector_u->knots || !record->knotvector_v->knots || record->net->last_u != n ||
        record->net->last_v != m || record->knotvector_u->last != ku || record->knotvector_v->last != kv)
        return fail(eAlloc, name);
    record->degree_u = short(p);
    record->degree_v = short(q);
    // A row of the net lies at one step in the solutions: its points are
    // read from its first one on at that step.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    bool const wide = grid_wide_available();
    if (wide)
        grid_net_cpoints_wide(record->net->rows, net, n, m);
#else
    bool const wide = false;
#endif
    for (int i = 0; i <= n && !wide; ++i) {
        cpoint* row = record->net->rows[i];
        const double* P = net(i, 0);
        std::ptrdiff_t const step = m > 0 ? net(i, 1) - P : 0;
        for (int j = 0; j <= m; ++j, P += step)
            row[j] = cpoint{P[0], P[1], P[2], -DBL_MAX};
    }
    std::memcpy(record->knotvector_u->knots, KU, sizeof(double) * (ku + 1));
    std::memcpy(record->knotvector_v->knots, KV, sizeof(double) * (kv + 1));
    *result = *record;
    return 0;
}

// grid_interpolate_block with its net written by write_into straight into
// the record laid out for it, rather than into a fit record first. -1 when
// the equations fail, else write_into's answer.
int grid_interpolate_block_into(const double* block, int n, int m, const std::vector<double>& u,
                                const std::vector<double>& v, int p, int q, surface_layout layout, void* owner,
                                surface* result, const char* name)
{
    std::vector<double> KV = knots_average(v, q, m + 1);
    std::vector<double> KU = knots_average(u, p, n + 1);
    auto at = [block, m](int i, int j) {
        const double* row = block + 3 * size_t(i) * (size_t(m) + 1);
        return V3(row[3 * j], row[3 * j + 1], row[3 * j + 2]);
    };
    short written = 0;
    bool const solved = grid_interpolate_with(at, n, m, u, v, p, q, KU, KV, [&](const auto& net) {
        written = write_net_into(net, n, m, p, q, KU.data(), int(KU.size()), KV.data(), int(KV.size()), layout,
                                 owner, result, name);
    });
    return solved ? written : -1;
}

// grid_interpolate_block_into on the first solve's rows given (see
// N_fitsit_rows_into), solved where they are.
int grid_interpolate_rows_into(double* rows, int n, int m, const double* u, const double* v, int p, int q,
                               surface_layout layout, void* owner, surface* result, const char* name)
{
    // The knots of both ways, on the stack for the common sizes.
    int const nKV = m + q + 2, nKU = n + p + 2;
    constexpr int kStackKnots = 256;
    double stackKnots[kStackKnots];
    std::unique_ptr<double[]> const heapKnots(nKV + nKU > kStackKnots ? new double[size_t(nKV) + nKU] : nullptr);
    double* const KV = heapKnots ? heapKnots.get() : stackKnots;
    double* const KU = KV + nKV;
    knots_average_into(v, q, m + 1, KV);
    // The same parameters to the bit at the same degree average to the same
    // knots: a square grid of like sides has them both ways.
    if (p == q && n == m && std::memcmp(u, v, sizeof(double) * (size_t(n) + 1)) == 0)
        std::memcpy(KU, KV, sizeof(double) * size_t(nKU));
    else
        knots_average_into(u, p, n + 1, KU);
    Eigen::Index const stride = grid_padded(3 * (n + 1));
    // The second solve's rows and, after them, the points of the first and
    // the last row, which the first solve overwrites: on the stack for the
    // common sizes, otherwise in one block.
    size_t const entries = 3 * (size_t(n) + 1);
    size_t const solved2 = (size_t(n) + 1) * size_t(grid_padded(3 * (m + 1)));
    size_t const roomSize = solved2 + 2 * entries;
    constexpr size_t kStackRoom = 2048;
    alignas(64) double stackRoom[kStackRoom];
    std::unique_ptr<double[]> const heapRoom(roomSize > kStackRoom ? new double[roomSize] : nullptr);
    double* const room = heapRoom ? heapRoom.get() : stackRoom;
    double* const kept = room + solved2;
    std::memcpy(kept, rows, sizeof(double) * entries);
    std::memcpy(kept + entries, rows + Eigen::Index(m) * stride, sizeof(double) * entries);
    auto ends = [kept, entries](int j, int i) -> const double* {
        return kept + (j == 0 ? 0 : entries) + 3 * size_t(i);
    };
    short written = 0;
    bool const solved = grid_interpolate_solving(
        rows, stride, ends, n, m, u, n + 1, v, m + 1, p, q, KU, nKU, KV, nKV,
        [&](const auto& net) {
            written = write_net_into(net, n, m, p, q, KU, nKU, KV, nKV, layout, owner, result, name);
        },
        room);
    return solved ? written : -1;
}

// Two-stage fit (A9.4 for interpolation, its least-squares analogue): the
// rows along v first, then the resulting control columns along u.
bool grid_fit(const std::vector<std::vector<V3>>& G, const std::vector<double>& u,
              const std::vector<double>& v, int p, int q, int cu, int cv, Srf& out)
{
    int n = int(G.size()) - 1, m = int(G[0].size()) - 1;
    std::vector<double> KV = (cv == m + 1) ? knots_average(v, q, cv) : knots_approx(v, q, cv);
    std::vector<double> KU = (cu == n + 1) ? knots_average(u, p, cu) : knots_approx(u, p, cu);
    if (cv == m + 1 && cu == n + 1) {
        for (const auto& row : G)
            if (int(row.size()) != m + 1)
                return false;
        return grid_interpolate([&G](int i, int j) { return G[i][j]; }, n, m, u, v, p, q, KU, KV, out);
    }
    std::vector<Crv> rows(n + 1);
    if (cv == m + 1) {
        // Every row interpolates at the same parameters: one factorisation.
        std::vector<std::vector<V3>> P;
        if (!interpolate_many(G, v, q, KV, P))
            return false;
        for (int i = 0; i <= n; ++i) {
            rows[i].p = q;
            rows[i].U = KV;
            rows[i].P.resize(P[i].size());
            for (size_t j = 0; j < P[i].size(); ++j)
                rows[i].P[j] = V4(P[i][j][0], P[i][j][1], P[i][j][2], 1.0);
        }
    } else {
        for (int i = 0; i <= n; ++i)
            if (!least_squares(G[i], v, q, cv, {}, {}, rows[i], &KV))
                return false;
    }
    Srf s = blank_net(p, q, KU, KV, cu, cv);
    if (cu == n + 1) {
        std::vector<std::vector<V3>> cols(size_t(cv), std::vector<V3>(size_t(n) + 1)), P;
        for (int j = 0; j < cv; ++j)
            for (int i = 0; i <= n; ++i)
                cols[j][i] = rows[i].P[j].head<3>();
        if (!interpolate_many(cols, u, p, KU, P))
            return false;
        for (int j = 0; j < cv; ++j)
            for (int i = 0; i < cu; ++i)
                s.at(i, j) = V4(P[j][i][0], P[j][i][1], P[j][i][2], 1.0);
    } else {
        for (int j = 0; j < cv; ++j) {
            std::vector<V3> col(n + 1);
            for (int i = 0; i <= n; ++i)
                col[i] = rows[i].P[j].head<3>();
            Crv c;
            if (!least_squares(col, u, p, cu, {}, {}, c, &KU))
                return false;
            for (int i = 0; i < cu; ++i)
                s.at(i, j) = c.P[i];
        }
    }
    out = s;
    return true;
}

double grid_error(const Srf& s, const std::vector<std::vector<V3>>& G,
                  const std::vector<double>& u, const std::vector<double>& v)
{
    double e = 0;
    for (size_t i = 0; i < G.size(); ++i)
        for (size_t j = 0; j < G[i].size(); ++j)
            e = std::max(e, (surface_point(s, u[i], v[j]) - G[i][j]).norm());
    return e;
}


// ---- local bicubic interpolation ---------------------------------------------
// Tangents along rows and columns from the five-point (Akima) estimate scaled
// by the chord length of their row, twists from the tangents' divided
// differences, one bicubic Bezier patch per grid cell; C1 across cells with
// double interior knots.

namespace {

// Unit tangents of a polyline by the local five-point rule (ends extended by
// reflected differences), scaled by the polyline's length.
bool local_tangents(const std::vector<V3>& Q, std::vector<V3>& D)
{
    const int n = int(Q.size()) - 1;
    std::vector<V3> q(size_t(n + 4));  // q[k + 1] = Q[k] - Q[k - 1], k = -1 .. n + 2
    double len = 0;
    for (int k = 1; k <= n; ++k) {
        q[size_t(k + 1)] = Q[k] - Q[k - 1];
        len += q[size_t(k + 1)].norm();
    }
    if (!(len > 0))
        return false;
    q[1] = 2 * q[2] - q[3];
    q[0] = 2 * q[1] - q[2];
    q[size_t(n + 2)] = 2 * q[size_t(n + 1)] - q[size_t(n)];
    q[size_t(n + 3)] = 2 * q[size_t(n + 2)] - q[size_t(n + 1)];
    D.assign(size_t(n + 1), V3::Zero());
    for (int k = 0; k <= n; ++k) {
        const V3& a = q[size_t(k)];      // q_{k-1}
        const V3& b = q[size_t(k + 1)];  // q_k
        const V3& c = q[size_t(k + 2)];  // q_{k+1}
        const V3& d = q[size_t(k + 3)];  // q_{k+2}
        const double w1 = a.cross(b).norm(), w2 = c.cross(d).norm();
        const double alpha = (w1 + w2) > 1e-14 * len * len ? w1 / (w1 + w2) : 0.5;
        V3 t = (1 - alpha) * b + alpha * c;
        if (t.norm() <= 1e-14 * len)
            t = c.norm() > b.norm() ? c : b;
        if (t.norm() <= 1e-14 * len)
            return false;
        D[size_t(k)] = t.normalized() * len;
    }
    return true;
}

}  // namespace

bool local_bicubic(const std::vector<std::vector<V3>>& G, const std::vector<double>& u,
                   const std::vector<double>& v, Srf& out)
{
    const int n = int(G.size()) - 1, m = int(G[0].size()) - 1;
    for (int k = 1; k <= n; ++k)
        if (!(u[k] > u[k - 1]))
            return false;
    for (int l = 1; l <= m; ++l)
        if (!(v[l] > v[l - 1]))
            return false;
    // derivatives per unit of the global parameters: a row's chord length
    // over the parameter range (the ranges are [0, 1])
    std::vector<std::vector<V3>> Du(n + 1, std::vector<V3>(m + 1)), Dv = Du, Duv = Du;
    for (int l = 0; l <= m; ++l) {
        std::vector<V3> row(n + 1), d;
        for (int k = 0; k <= n; ++k)
            row[k] = G[k][l];
        if (!local_tangents(row, d))
            return false;
        for (int k = 0; k <= n; ++k)
            Du[k][l] = d[k] / (u[n] - u[0]);
    }
    for (int k = 0; k <= n; ++k) {
        std::vector<V3> d;
        if (!local_tangents(G[k], d))
            return false;
        for (int l = 0; l <= m; ++l)
            Dv[k][l] = d[l] / (v[m] - v[0]);
    }
    // twists: weighted divided differences of the cross tangents
    for (int k = 0; k <= n; ++k)
        for (int l = 0; l <= m; ++l) {
            auto diff = [](const V3& lo, const V3& mid, const V3& hi, double h0, double h1, int at, int last,
                           double& alpha) {
                if (at == 0) {
                    alpha = 1;
                    return V3((hi - mid) / h1);
                }
                if (at == last) {
                    alpha = 0;
                    return V3((mid - lo) / h0);
                }
                alpha = h0 / (h0 + h1);
                return V3((1 - alpha) * (mid - lo) / h0 + alpha * (hi - mid) / h1);
            };
            double a = 0, b = 0;
            const double hu0 = k > 0 ? u[k] - u[k - 1] : 0, hu1 = k < n ? u[k + 1] - u[k] : 0;
            const double hv0 = l > 0 ? v[l] - v[l - 1] : 0, hv1 = l < m ? v[l + 1] - v[l] : 0;
            const V3 dvu = diff(k > 0 ? Dv[k - 1][l] : Dv[k][l], Dv[k][l], k < n ? Dv[k + 1][l] : Dv[k][l], hu0, hu1,
                                k, n, a);
            const V3 duv = diff(l > 0 ? Du[k][l - 1] : Du[k][l], Du[k][l], l < m ? Du[k][l + 1] : Du[k][l], hv0, hv1,
                                l, m, b);
            (void)a;
            (void)b;
            Duv[k][l] = 0.5 * (dvu + duv);
        }
    Srf s;
    s.p = s.q = 3;
    s.nu = 2 * n + 2;
    s.nv = 2 * m + 2;
    auto knots = [](const std::vector<double>& t) {
        std::vector<double> K(4, t.front());
        for (size_t i = 1; i + 1 < t.size(); ++i)
            K.insert(K.end(), 2, t[i]);
        K.insert(K.end(), 4, t.back());
        return K;
    };
    s.U = knots(u);
    s.V = knots(v);
    s.net.resize(size_t(s.nu) * s.nv);
    // net index -> (cell, Bezier index 0..3)
    auto cell = [](int I, int last, int& c, int& a) {
        if (I == 0) {
            c = 0;
            a = 0;
        } else if (I == 2 * last + 1) {
            c = last - 1;
            a = 3;
        } else {
            c = (I - 1) / 2;
            a = (I - 1) % 2 + 1;
        }
    };
    for (int I = 0; I < s.nu; ++I)
        for (int J = 0; J < s.nv; ++J) {
            int k, a, l, b;
            cell(I, n, k, a);
            cell(J, m, l, b);
            const int ck = a < 2 ? k : k + 1, cl = b < 2 ? l : l + 1;
            const double hu = (u[k + 1] - u[k]) / 3 * (a == 0 || a == 3 ? 0 : a == 1 ? 1 : -1);
            const double hv = (v[l + 1] - v[l]) / 3 * (b == 0 || b == 3 ? 0 : b == 1 ? 1 : -1);
            const V3 x = G[ck][cl] + hu * Du[ck][cl] + hv * Dv[ck][cl] + hu * hv * Duv[ck][cl];
            s.at(I, J) = V4(x[0], x[1], x[2], 1.0);
        }
    out = s;
    return true;
}

// ---- interpolation with boundary curves --------------------------------------
// The grid interpolant is corrected by the Boolean sum of its boundary errors
// (curve minus the surface's own boundary), blended across by the cardinal
// functions of the grid interpolation: the boundaries become the curves
// exactly while every interior grid point stays interpolated.

namespace {

// Knot vector with the multiplicity of each value the largest of `a` and
// `b`; values closer than tol count as one (the value of `a` is kept).
std::vector<double> merge_knots(const std::vector<double>& a, const std::vector<double>& b, double tol)
{
    std::vector<double> out;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        double x;
        if (j >= b.size() || (i < a.size() && a[i] <= b[j] + tol))
            x = a[i];
        else
            x = b[j];
        size_t ca = 0, cb = 0;
        while (i < a.size() && std::fabs(a[i] - x) <= tol) {
            ++i;
            ++ca;
        }
        while (j < b.size() && std::fabs(b[j] - x) <= tol) {
            ++j;
            ++cb;
        }
        out.insert(out.end(), std::max(ca, cb), x);
    }
    return out;
}

}  // namespace

// The knots of `target` missing from `have` (both sorted, values within tol
// equal); `have` is snapped onto the target's values.
std::vector<double> missing_knots(std::vector<double>& have, const std::vector<double>& target, double tol)
{
    std::vector<double> miss;
    size_t i = 0;
    for (size_t j = 0; j < target.size();) {
        const double x = target[j];
        size_t ct = 0, ch = 0;
        while (j < target.size() && std::fabs(target[j] - x) <= tol) {
            ++j;
            ++ct;
        }
        while (i < have.size() && have[i] < x - tol)
            ++i;
        while (i < have.size() && std::fabs(have[i] - x) <= tol) {
            have[i] = x;
            ++i;
            ++ch;
        }
        for (size_t k = ch; k < ct; ++k)
            miss.push_back(x);
    }
    return miss;
}

namespace {

// Tensor product of a vector-valued curve along `dir` and a scalar B-spline
// (coefficients in the x of its control points) across.
Srf tensor(const Crv& vec, const Crv& scalar, int dir)
{
    Srf t;
    const Crv& cu = dir == 1 ? vec : scalar;
    const Crv& cv = dir == 1 ? scalar : vec;
    t.p = cu.p;
    t.U = cu.U;
    t.q = cv.p;
    t.V = cv.U;
    t.nu = int(cu.P.size());
    t.nv = int(cv.P.size());
    t.net.resize(size_t(t.nu) * t.nv);
    for (int i = 0; i < t.nu; ++i)
        for (int j = 0; j < t.nv; ++j) {
            const V3 x = dir == 1 ? V3(cu.P[i].head<3>() * cv.P[j][0]) : V3(cv.P[j].head<3>() * cu.P[i][0]);
            t.at(i, j) = V4(x[0], x[1], x[2], 1.0);
        }
    return t;
}

// Brings every surface to one degree and one knot vector per direction.
void unify(std::vector<Srf>& terms)
{
    for (int dir = 1; dir <= 2; ++dir) {
        int deg = 0;
        for (const Srf& t : terms)
            deg = std::max(deg, dir == 1 ? t.p : t.q);
        for (Srf& t : terms)
            surface_elevate(t, dir, deg - (dir == 1 ? t.p : t.q));
        const std::vector<double>& first = dir == 1 ? terms[0].U : terms[0].V;
        const double tol = 1e-12 * (std::fabs(first.front()) + std::fabs(first.back()) + 1.0);
        std::vector<double> all = first;
        for (const Srf& t : terms)
            all = merge_knots(all, dir == 1 ? t.U : t.V, tol);
        for (Srf& t : terms) {
            std::vector<double> miss = missing_knots(dir == 1 ? t.U : t.V, all, tol);
            surface_refine(t, dir, miss);
        }
    }
}

// Cardinal function of grid parameter k: 1 there, 0 at the other parameters.
bool cardinal(const std::vector<double>& t, int k, int p, const std::vector<double>& knots, Crv& out)
{
    std::vector<V3> Q(t.size(), V3::Zero());
    Q[size_t(k)] = V3(1, 0, 0);
    return interpolate(Q, t, p, {}, {}, out, &knots);
}

}  // namespace

// Makes the four boundaries of s the curves exactly: s plus the Boolean sum
// of the boundary errors blended across by K (in u: 1 at u0 / un) and L (in
// v: 1 at v0 / vm). Corner points c00, c10, c01, c11 decide which curve
// belongs to which boundary.
bool boundary_blend(Srf& s, const V3& c00, const V3& c10, const V3& c01, const V3& c11, const Crv (&K)[2],
                    const Crv (&L)[2], const Crv (&curves)[4])
{
    // boundaries 0: v = v0, 1: v = vm (along u); 2: u = u0, 3: u = un (along v)
    const V3 ends[4][2] = {{c00, c10}, {c01, c11}, {c00, c01}, {c10, c11}};
    auto at = [](const Crv& c, double s) { return curve_point(c, c.a() + s * (c.b() - c.a())); };
    // each curve to the boundary whose grid corners its ends meet, in the
    // orientation that fits best
    int perm[4] = {0, 1, 2, 3}, best[4] = {0, 1, 2, 3};
    bool flip[4] = {false, false, false, false};
    double bestCost = DBL_MAX;
    do {
        double cost = 0;
        bool f[4];
        for (int b = 0; b < 4; ++b) {
            const Crv& c = curves[perm[b]];
            const double fwd = (at(c, 0) - ends[b][0]).norm() + (at(c, 1) - ends[b][1]).norm();
            const double bwd = (at(c, 1) - ends[b][0]).norm() + (at(c, 0) - ends[b][1]).norm();
            f[b] = bwd < fwd;
            cost += std::min(fwd, bwd);
        }
        if (cost < bestCost) {
            bestCost = cost;
            std::copy(perm, perm + 4, best);
            std::copy(f, f + 4, flip);
        }
    } while (std::next_permutation(perm, perm + 4));
    std::vector<Srf> terms;
    terms.push_back(s);
    Crv E[4];
    for (int b = 0; b < 4; ++b) {
        Crv c = curves[best[b]];
        if (flip[b])
            reverse(c);
        Crv iso = b == 0 ? surface_row_u(s, 0)
                  : b == 1 ? surface_row_u(s, s.nv - 1)
                  : b == 2 ? surface_row_v(s, 0)
                           : surface_row_v(s, s.nu - 1);
        const double lo = iso.a(), hi = iso.b();
        std::vector<Crv> pair{c, iso};
        if (!make_compatible(pair))
            return false;
        E[b] = pair[0];
        for (size_t i = 0; i < E[b].P.size(); ++i)
            E[b].P[i] = V4(0, 0, 0, 1) + V4(pair[0].P[i][0] - pair[1].P[i][0], pair[0].P[i][1] - pair[1].P[i][1],
                                            pair[0].P[i][2] - pair[1].P[i][2], 0);
        reparam(E[b], lo, hi);
        terms.push_back(b < 2 ? tensor(E[b], L[b], 1) : tensor(E[b], K[b - 2], 2));
    }
    // minus the doubly counted corner errors (taken from the curves along u)
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            const V3 e = curve_point(E[b], a ? E[b].b() : E[b].a());
            Crv ka = K[a];
            for (V4& c : ka.P)
                c = V4(-c[0] * e[0], -c[0] * e[1], -c[0] * e[2], 1.0);
            terms.push_back(tensor(ka, L[b], 1));
        }
    unify(terms);
    Srf sum = terms[0];
    for (size_t t = 1; t < terms.size(); ++t) {
        if (terms[t].nu != sum.nu || terms[t].nv != sum.nv)
            return false;
        for (size_t k = 0; k < sum.net.size(); ++k)
            sum.net[k].head<3>() += terms[t].net[k].head<3>();
    }
    for (const V4& h : sum.net)
        if (!h.allFinite())
            return false;
    s = sum;
    return true;
}

bool boundary_correction(Srf& s, const std::vector<std::vector<V3>>& G, const std::vector<double>& u,
                         const std::vector<double>& v, const Crv (&curves)[4])
{
    const int n = int(u.size()) - 1, m = int(v.size()) - 1;
    Crv K[2], L[2];  // cardinal functions in u at u0, un and in v at v0, vm
    if (!cardinal(u, 0, s.p, s.U, K[0]) || !cardinal(u, n, s.p, s.U, K[1]) || !cardinal(v, 0, s.q, s.V, L[0]) ||
        !cardinal(v, m, s.q, s.V, L[1]))
        return false;
    return boundary_blend(s, G[0][0], G[n][0], G[0][m], G[n][m], K, L, curves);
}

// Linear blends across: the boundary errors fade out towards the opposite side.
bool boundary_linear(Srf& s, const Crv (&curves)[4])
{
    auto ramp = [](double a, double b, double at_a) {
        Crv r;
        r.p = 1;
        r.U = {a, a, b, b};
        r.P = {V4(at_a, 0, 0, 1), V4(1 - at_a, 0, 0, 1)};
        return r;
    };
    const double u0 = s.U.front(), u1 = s.U.back(), v0 = s.V.front(), v1 = s.V.back();
    const Crv K[2] = {ramp(u0, u1, 1), ramp(u0, u1, 0)}, L[2] = {ramp(v0, v1, 1), ramp(v0, v1, 0)};
    return boundary_blend(s, surface_point(s, u0, v0), surface_point(s, u1, v0), surface_point(s, u0, v1),
                          surface_point(s, u1, v1), K, L, curves);
}

}  // namespace spxfit

extern "C" {

short N_fitspa(point** grid, int n, int m, short flag, short param, double* u, double* v)
{
    static const char* name = "N_fitspa";
    (void)flag;
    clear_error();
    std::vector<std::vector<V3>> G;
    if (read_grid(grid, n, m, G, name))
        return 1;
    if (param < 1 || param > 3)
        return fail(eParam, name);
    if (!u || !v)
        return fail(eParam, name);
    std::vector<double> uu, vv;
    if (!grid_params(G, param, uu, vv))
        return fail(eGeometry, name);
    std::copy(uu.begin(), uu.end(), u);
    std::copy(vv.begin(), vv.end(), v);
    return 0;
}

short N_fitgsi(point** grid, int n, int m, short degree_u, short degree_v, short param,
               surface* result, stacks* workspace)
{
    clear_error();
    return interp_grid(grid_rows{grid, nullptr}, n, m, degree_u, degree_v, param, nullptr, nullptr, result,
                       workspace, "N_fitgsi");
}

short N_fitsit(point** grid, int n, int m, double* u, double* v, short f1, short f2,
               short degree_u, short degree_v, short f3, short f4, short f5, surface* result,
               stacks* workspace)
{
    (void)f1;
    (void)f2;
    (void)f3;
    (void)f4;
    (void)f5;
    clear_error();
    if (!u || !v)
        return fail(eParam, "N_fitsit");
    return interp_grid(grid_rows{grid, nullptr}, n, m, degree_u, degree_v, 1, u, v, result, workspace, "N_fitsit");
}

short N_fitsit_block(const double* grid, int n, int m, double* u, double* v, short degree_u, short degree_v,
                     surface* result, stacks* workspace)
{
    clear_error();
    if (!u || !v)
        return fail(eParam, "N_fitsit");
    return interp_grid(grid_rows{nullptr, grid}, n, m, degree_u, degree_v, 1, u, v, result, workspace,
                       "N_fitsit");
}

short N_fitsit_block_into(const double* grid, int n, int m, double* u, double* v, short degree_u,
                          short degree_v, surface_layout layout, void* owner, surface* result, stacks* workspace)
{
    clear_error();
    if (!u || !v)
        return fail(eParam, "N_fitsit");
    return interp_grid(grid_rows{nullptr, grid}, n, m, degree_u, degree_v, 1, u, v, result, workspace,
                       "N_fitsit", layout, owner);
}

namespace {
// Whether the count values at t are all finite and each greater than the
// one before: two neighbours at a time where SSE2 is there (a finite value
// less itself is zero, which neither an infinity nor a NaN gives, and a NaN
// is greater than nothing), the same answer as one at a time.
bool finite_rising(const double* t, int count)
{
    int i = 0;
    bool ok = true;
#if defined(__SSE2__)
    if (count >= 2) {
        __m128d const zero = _mm_setzero_pd();
        __m128d good = _mm_castsi128_pd(_mm_set1_epi32(-1));
        for (; i + 2 < count; i += 2) {
            __m128d const a = _mm_loadu_pd(t + i), b = _mm_loadu_pd(t + i + 1);
            good = _mm_and_pd(good, _mm_and_pd(_mm_cmpeq_pd(_mm_sub_pd(a, a), zero), _mm_cmpgt_pd(b, a)));
        }
        ok = _mm_movemask_pd(good) == 3;
    }
#endif
    for (; ok && i < count; ++i)
        ok = std::isfinite(t[i]) && (i == 0 || t[i] > t[i - 1]);
    return ok;
}

// interp_grid's checks and fit of a block read in place, in their order.
short fitsit_rows_into(double* rows, int n, int m, const double* u, const double* v, short degree_u,
                       short degree_v, surface_layout layout, void* owner, surface* result, bool finiteKnown)
{
    static const char* name = "N_fitsit";
    clear_error();
    if (!u || !v || !layout)
        return fail(eParam, name);
    int const p = degree_u, q = degree_v;
    if (check_grid_rows(rows, n, m, name, finiteKnown) || check_degree(p, name) ||
        check_degree(q, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (p > n || q > m)
        return fail(eDegree, name);
    // The parameters are read where they are; the same values both ways
    // once.
    bool const alike = n == m && std::memcmp(u, v, sizeof(double) * (size_t(n) + 1)) == 0;
    if (!finite_rising(u, n + 1) || (!alike && !finite_rising(v, m + 1)))
        return fail(eParam, name);
    int const written = grid_interpolate_rows_into(rows, n, m, u, v, p, q, layout, owner, result, name);
    return written < 0 ? fail(eEquations, name) : short(written);
}
} // namespace

short N_fitsit_rows_into(double* rows, int n, int m, const double* u, const double* v, short degree_u,
                         short degree_v, surface_layout layout, void* owner, surface* result, stacks*)
{
    return fitsit_rows_into(rows, n, m, u, v, degree_u, degree_v, layout, owner, result, false);
}

short N_fitsit_finite_rows_into(double* rows, int n, int m, const double* u, const double* v, short degree_u,
                                short degree_v, surface_layout layout, void* owner, surface* result, stacks*)
{
    return fitsit_rows_into(rows, n, m, u, v, degree_u, degree_v, layout, owner, result, true);
}

short N_fitslb(point** grid, int n, int m, short param, surface* result, stacks* workspace)
{
    static const char* name = "N_fitslb";
    clear_error();
    std::vector<std::vector<V3>> G;
    if (read_grid(grid, n, m, G, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (param < 1 || param > 3)
        return fail(eParam, name);
    // Too small a grid for the local scheme's tangent estimates: the global
    // interpolant of the highest degree the grid allows.
    if (n < 2 || m < 2) {
        const int p = std::min(3, std::max(1, n)), q = std::min(3, std::max(1, m));
        return interp_grid(grid_rows{grid, nullptr}, n, m, p, q, param, nullptr, nullptr, result, workspace, name);
    }
    std::vector<double> u, v;
    if (!grid_params(G, param, u, v))
        return fail(eGeometry, name);
    Srf s;
    if (!local_bicubic(G, u, v, s))
        return fail(eGeometry, name);
    return write_surface(s, result, workspace, name);
}

short N_fitgsa(point** grid, int n, int m, int last_u, int last_v, short degree_u,
               short degree_v, short param, surface* result, stacks* workspace)
{
    static const char* name = "N_fitgsa";
    clear_error();
    std::vector<std::vector<V3>> G;
    if (read_grid(grid, n, m, G, name) || check_degree(degree_u, name) ||
        check_degree(degree_v, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (param < 1 || param > 3)
        return fail(eParam, name);
    if (last_u < 1 || last_v < 1 || last_u > n || last_v > m)
        return fail(eIndex, name);
    if (degree_u > last_u || degree_v > last_v)
        return fail(eDegree, name);
    std::vector<double> u, v;
    if (!grid_params(G, param, u, v))
        return fail(eGeometry, name);
    Srf s;
    if (!grid_fit(G, u, v, degree_u, degree_v, last_u + 1, last_v + 1, s))
        return fail(eEquations, name);
    return write_surface(s, result, workspace, name);
}

short N_fitsae(point** grid, int n, int m, short param_u, short degree_u, short param_v,
               short degree_v, double tol, short flag1, short flag2, surface* result,
               stacks* workspace)
{
    static const char* name = "N_fitsae";
    (void)param_v;
    (void)flag1;
    (void)flag2;
    clear_error();
    std::vector<std::vector<V3>> G;
    if (read_grid(grid, n, m, G, name) || check_degree(degree_u, name) ||
        check_degree(degree_v, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    if (param_u < 1 || param_u > 3)
        return fail(eParam, name);
    int p = std::min<int>(degree_u, n), q = std::min<int>(degree_v, m);
    std::vector<double> u, v;
    if (!grid_params(G, param_u, u, v))
        return fail(eGeometry, name);
    // grow both control counts until the grid lies within tol
    int cu = p + 1, cv = q + 1;
    while (true) {
        Srf s;
        if (grid_fit(G, u, v, p, q, cu, cv, s) && grid_error(s, G, u, v) <= tol)
            return write_surface(s, result, workspace, name);
        if (cu == n + 1 && cv == m + 1)
            return fail(eConverge, name);
        cu = std::min(n + 1, cu * 2);
        cv = std::min(m + 1, cv * 2);
    }
}

short N_fitsib(point** grid, int n, int m, curve** pair1, curve** pair2, double* u, double* v,
               surface* result, stacks* workspace)
{
    static const char* name = "N_fitsib";
    clear_error();
    if (!pair1 || !pair2 || !pair1[0] || !pair1[1] || !pair2[0] || !pair2[1])
        return fail(eCurve, name);
    Crv c[4];
    if (read_curve(pair1[0], c[0], name) || read_curve(pair1[1], c[1], name) ||
        read_curve(pair2[0], c[2], name) || read_curve(pair2[1], c[3], name))
        return 1;
    for (const Crv& k : c)
        if (k.rational)
            return fail(eCurve, name);
    if (!u || !v)
        return fail(eParam, name);
    std::vector<std::vector<V3>> G;
    if (read_grid(grid, n, m, G, name))
        return 1;
    if (n < 1 || m < 1)
        return fail(eIndex, name);
    if (!result)
        return fail(eSurface, name);
    std::vector<double> U(u, u + n + 1), V(v, v + m + 1);
    for (int i = 0; i <= n; ++i)
        if (!std::isfinite(U[i]) || (i && !(U[i] > U[i - 1])))
            return fail(eParam, name);
    for (int j = 0; j <= m; ++j)
        if (!std::isfinite(V[j]) || (j && !(V[j] > V[j - 1])))
            return fail(eParam, name);
    const int p = std::min(3, n), q = std::min(3, m);
    Srf s;
    if (!grid_fit(G, U, V, p, q, n + 1, m + 1, s))
        return fail(eEquations, name);
    if (!boundary_correction(s, G, U, V, c))
        return fail(eGeometry, name);
    return write_surface(s, result, workspace, name);
}

short N_fitrp1(point* points, int n, short flag, point c0, point c1, point c2, point c3,
               double u0, double u1, double v0, double v1, double* u, double* v)
{
    static const char* name = "N_fitrp1";
    (void)flag; (void)c0; (void)c1; (void)c2; (void)c3;
    clear_error();
    std::vector<V3> Q;
    if (read_points(points, n, Q, name, 2))
        return 1;
    if (!u || !v)
        return fail(eParam, name);
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1) ||
        !(u1 > u0) || !(v1 > v0))
        return fail(eParam, name);
    Dir2 d;
    if (!plane_axes(Q, d))
        return fail(eGeometry, name);
    std::vector<double> s(Q.size()), t(Q.size());
    double smin = DBL_MAX, smax = -DBL_MAX, tmin = DBL_MAX, tmax = -DBL_MAX;
    for (size_t k = 0; k < Q.size(); ++k) {
        s[k] = (Q[k] - d.c).dot(d.e1);
        t[k] = (Q[k] - d.c).dot(d.e2);
        smin = std::min(smin, s[k]);
        smax = std::max(smax, s[k]);
        tmin = std::min(tmin, t[k]);
        tmax = std::max(tmax, t[k]);
    }
    if (!(smax > smin) || !(tmax > tmin))
        return fail(eGeometry, name);
    for (size_t k = 0; k < Q.size(); ++k) {
        u[k] = u0 + (s[k] - smin) / (smax - smin) * (u1 - u0);
        v[k] = v0 + (t[k] - tmin) / (tmax - tmin) * (v1 - v0);
    }
    return 0;
}

short N_fitrp3(point* points, int n, curve** pair1, curve** pair2, short flag, short code,
               double tol1, double tol2, int i1, int i2, short flag2, point** out_points,
               double** out_u, double** out_v, int* out_last, stacks* workspace)
{
    static const char* name = "N_fitrp3";
    (void)flag; (void)code; (void)tol1; (void)tol2; (void)i1; (void)i2; (void)flag2;
    clear_error();
    std::vector<V3> Q;
    if (read_points(points, n, Q, name, 0))
        return 1;
    if (!pair1 || !pair2 || !pair1[0] || !pair1[1] || !pair2[0] || !pair2[1])
        return fail(eCurve, name);
    Crv b[4];
    if (read_curve(pair1[0], b[0], name) || read_curve(pair1[1], b[1], name) ||
        read_curve(pair2[0], b[2], name) || read_curve(pair2[1], b[3], name))
        return 1;
    if (!out_points || !out_u || !out_v || !out_last)
        return fail(eParam, name);
    if (!workspace)
        return fail(eStorage, name);
    Coons cp(b[0], b[1], b[2], b[3]);
    point* P = S_getp1d(n, workspace);
    double* U = S_getr1d(n, workspace);
    double* V = S_getr1d(n, workspace);
    if (!P || !U || !V)
        return fail(eAlloc, name);
    for (int k = 0; k <= n; ++k) {
        P[k] = points[k];
        cp.project(Q[k], U[k], V[k]);
    }
    *out_points = P;
    *out_u = U;
    *out_v = V;
    *out_last = n;
    return 0;
}

short N_fitsr1(point* points, double* weights, double* u, double* v, int last,
               curve** boundaries, void* reserved, int last_u, int last_v, short degree_u,
               short degree_v, short f1, short f2, short f3, short f4, short f5, short f6,
               surface* result, stacks* workspace)
{
    static const char* name = "N_fitsr1";
    (void)reserved; (void)f1; (void)f2; (void)f3; (void)f4; (void)f5; (void)f6;
    clear_error();
    std::vector<V3> Q;
    if (read_points(points, last, Q, name, 0))
        return 1;
    if (!u || !v)
        return fail(eParam, name);
    if (!result)
        return fail(eSurface, name);
    if (check_degree(degree_u, name) || check_degree(degree_v, name))
        return 1;
    if (last_u < 1 || last_v < 1 || double(last_u + 1) * (last_v + 1) > 250000)
        return fail(eIndex, name);
    if (degree_u > last_u || degree_v > last_v)
        return fail(eDegree, name);
    std::vector<double> W(Q.size(), 1.0), pu(u, u + Q.size()), pv(v, v + Q.size());
    for (size_t k = 0; k < Q.size(); ++k) {
        if (weights) {
            W[k] = weights[k];
            if (!std::isfinite(W[k]) || W[k] < 0)
                return fail(eWeight, name);
        }
        if (!std::isfinite(pu[k]) || !std::isfinite(pv[k]))
            return fail(eParam, name);
    }
    double ua = *std::min_element(pu.begin(), pu.end()), ub = *std::max_element(pu.begin(), pu.end());
    double va = *std::min_element(pv.begin(), pv.end()), vb = *std::max_element(pv.begin(), pv.end());
    Crv bc[4];
    if (boundaries) {
        // the boundary loop: v = 0, u = 1, v = 1, u = 0 of the unit square
        Crv (&b)[4] = bc;
        for (int k = 0; k < 4; ++k) {
            if (!boundaries[k] || read_curve(boundaries[k], b[k], name))
                return boundaries[k] ? 1 : fail(eCurve, name);
            if (b[k].rational)
                return fail(eCurve, name);
        }
        ua = std::min(ua, 0.0);
        va = std::min(va, 0.0);
        ub = std::max(ub, 1.0);
        vb = std::max(vb, 1.0);
        Coons cp(b[0], b[2], b[3], b[1]);
        const int samples = 2 * std::max(last_u, last_v) + 10;
        for (int k = 0; k <= samples; ++k) {
            const double s = double(k) / samples;
            const double su = ua + s * (ub - ua), sv = va + s * (vb - va);
            const double side[4][2] = {{s, 0}, {s, 1}, {0, s}, {1, s}};
            const double par[4][2] = {{su, va}, {su, vb}, {ua, sv}, {ub, sv}};
            for (int e = 0; e < 4; ++e) {
                Q.push_back(cp.at(side[e][0], side[e][1]));
                pu.push_back(par[e][0]);
                pv.push_back(par[e][1]);
                W.push_back(1.0);
            }
        }
    }
    if (!(ub > ua) || !(vb > va))
        return fail(eParam, name);
    Srf out;
    if (!scattered_fit(Q, W, pu, pv, degree_u, degree_v, last_u + 1, last_v + 1, ua, ub, va, vb, out))
        return fail(eEquations, name);
    // the boundary samples steer the fit; the blend then makes the
    // boundaries the curves themselves
    if (boundaries && !boundary_linear(out, bc))
        return fail(eGeometry, name);
    return write_surface(out, result, workspace, name);
}

}  // extern "C"
