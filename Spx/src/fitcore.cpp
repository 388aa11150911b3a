#include "fitcore.hpp"
#include "spx_core.hpp"
#include "spx/operation.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spxfit {

namespace {
// Workspace slots of the record parts (shared with the allocators).
constexpr int kSlotDoubles = 2;
constexpr int kSlotCpoints = 8;
constexpr int kSlotRows = 9;
constexpr int kSlotPolygon = 15;
constexpr int kSlotNet = 16;
constexpr int kSlotKnots = 17;
constexpr long kHugeCount = 50000000;

template <class T>
T* grab(stacks* ws, int slot, long count)
{
    if (count <= 0)
        count = 1;
    return static_cast<T*>(S_alloc(ws, slot, (unsigned long)(count * sizeof(T))));
}

bool knots_ok(const double* k, int last, int p)
{
    int f = 0;
#if defined(__SSE2__)
    // Two knots at a time: a finite knot less itself is zero, which neither
    // an infinity nor a NaN gives; a descent shows in the lower mask.
    {
        __m128d finite = _mm_castsi128_pd(_mm_set1_epi32(-1));
        __m128d descends = _mm_setzero_pd();
        const __m128d zero = _mm_setzero_pd();
        for (; f + 2 <= last; f += 2) {
            const __m128d a = _mm_loadu_pd(k + f), b = _mm_loadu_pd(k + f + 1);
            finite = _mm_and_pd(finite, _mm_cmpeq_pd(_mm_sub_pd(a, a), zero));
            descends = _mm_or_pd(descends, _mm_cmplt_pd(b, a));
        }
        if (_mm_movemask_pd(finite) != 3 || _mm_movemask_pd(descends) != 0) {
            // Left to the knot-by-knot tests below, which decide alike.
            f = 0;
        }
    }
#endif
    for (int i = f; i <= last; ++i)
        if (!std::isfinite(k[i]))
            return false;
    for (int i = f > 0 ? f : 1; i <= last; ++i)
        if (k[i] < k[i - 1])
            return false;
    // exactly p + 1 equal knots at each end, interior runs at most p
    int s = 0;
    while (s < last && k[s + 1] == k[0])
        ++s;
    if (s != p)
        return false;
    int e = last;
    while (e > 0 && k[e - 1] == k[last])
        --e;
    if (last - e != p)
        return false;
    if (!(k[p] < k[last - p]))
        return false;
#if defined(__SSE2__)
    if (p >= 1) {
        // In ordered knots an interior run longer than p is a knot equal to
        // the one p places on, both interior: two such pairs at a time.
        const int lastStart = last - 2 * p - 1;
        int j = p + 1;
        __m128d repeated = _mm_setzero_pd();
        for (; j + 1 <= lastStart; j += 2)
            repeated = _mm_or_pd(repeated, _mm_cmpeq_pd(_mm_loadu_pd(k + j), _mm_loadu_pd(k + j + p)));
        if (_mm_movemask_pd(repeated) != 0)
            return false;
        for (; j <= lastStart; ++j)
            if (k[j] == k[j + p])
                return false;
        return true;
    }
#endif
    int run = 1;
    for (int i = p + 2; i < last - p; ++i) {
        run = (k[i] == k[i - 1]) ? run + 1 : 1;
        if (run > p)
            return false;
    }
    return true;
}

bool weight_ok(double w) { return w >= 0.001 && w <= 100.0; }

// The points of a three-dimensional record taken into to, and whether every
// one passes the tests the point-by-point reading makes (kind, finiteness,
// weight): one sweep without early exits. A finite coordinate less itself
// is zero, which an infinity or a NaN is not, and a NaN stays in the sum of
// those differences.
template <bool Rational>
bool take_points(const cpoint* cp, int n, V4* to)
{
#if defined(__SSE2__)
    const __m128d marks = _mm_set_pd(-DBL_MAX, DBL_MAX), one = _mm_set1_pd(1.0), lightest = _mm_set1_pd(0.001),
                  heaviest = _mm_set1_pd(100.0);
    const __m128d all = _mm_castsi128_pd(_mm_set1_epi32(-1));
    __m128d differences = _mm_setzero_pd(), anyMarked = _mm_setzero_pd(), allMarked = all, weighed = all;
    for (int i = 0; i <= n; ++i) {
        const double* const c = &cp[i].x;
        const __m128d xy = _mm_loadu_pd(c), zw = _mm_loadu_pd(c + 2);
        differences = _mm_add_pd(differences, _mm_sub_pd(xy, xy));
        differences = _mm_add_pd(differences, _mm_sub_pd(zw, zw));
        const __m128d at = _mm_cmpeq_pd(zw, marks);
        anyMarked = _mm_or_pd(anyMarked, at);
        double* const d = to[i].data();
        _mm_storeu_pd(d, xy);
        if (Rational) {
            weighed = _mm_and_pd(weighed, _mm_and_pd(_mm_cmpge_pd(zw, lightest), _mm_cmple_pd(zw, heaviest)));
            _mm_storeu_pd(d + 2, zw);
        } else {
            allMarked = _mm_and_pd(allMarked, at);
            _mm_storeu_pd(d + 2, _mm_move_sd(one, zw));
        }
    }
    // Every coordinate finite and no z the two-dimensional mark; every w the
    // non-rational mark, or none and every weight within its bounds.
    if (_mm_movemask_pd(_mm_cmpeq_pd(differences, _mm_setzero_pd())) != 3 || (_mm_movemask_pd(anyMarked) & 1) != 0)
        return false;
    return Rational ? (_mm_movemask_pd(anyMarked) & 2) == 0 && (_mm_movemask_pd(weighed) & 2) != 0
                    : (_mm_movemask_pd(allMarked) & 2) != 0;
#else
    bool pass = true;
    for (int i = 0; i <= n; ++i) {
        const cpoint& c = cp[i];
        pass = pass && std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && c.z != DBL_MAX &&
               (c.w != -DBL_MAX) == Rational && (!Rational || weight_ok(c.w));
        to[i] = V4(c.x, c.y, c.z, Rational ? c.w : 1.0);
    }
    return pass;
#endif
}

V4 read_cp(const cpoint& c, bool rational, bool two_d)
{
    double z = two_d ? 0.0 : c.z;
    if (rational)
        return V4(c.x, c.y, two_d ? 0.0 : z, c.w);
    return V4(c.x, c.y, z, 1.0);
}

}  // namespace


short read_points(const point* pts, int n, std::vector<V3>& Q, const char* name,
                  int min_last)
{
    if (!pts)
        return fail(eCurve, name);
    if (n < 0 || n > kHugeCount)
        return fail(eIndex, name);
    if (n < min_last)
        return fail(eIndex, name);
    Q.resize(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        if (!finite3(pts[i]))
            return fail(eCorrupt, name);
        Q[i] = toV3(pts[i]);
    }
    return 0;
}

short check_degree(int p, const char* name)
{
    if (p < 1 || p > kMaxDegree)
        return fail(eDegree, name);
    return 0;
}

bool curve_empty(const curve* c)
{
    return !c->polygon || !c->knotvector || c->degree == -1;
}

bool surface_empty(const surface* s)
{
    return !s->net || !s->knotvector_u || !s->knotvector_v || s->degree_u == -1 ||
           s->degree_v == -1;
}

short read_curve(const curve* c, Crv& out, const char* name) { return read_curve_like(c, out, name, nullptr); }

short read_curve_like(const curve* c, Crv& out, const char* name, const Crv* like)
{
    if (!c || curve_empty(c) || !c->polygon->points || !c->knotvector->knots)
        return fail(eCurve, name);
    int p = c->degree;
    if (p < 1 || p > kMaxDegree)
        return fail(eDegree, name);
    int n = c->polygon->last;
    if (n < p || n > kHugeCount)
        return fail(eCurve, name);
    if (c->knotvector->last != n + p + 1)
        return fail(eCurve, name);
    // Knots the same to the bit as those of a curve that passed with this
    // degree and count pass again: the test reads nothing else.
    size_t const knotCount = size_t(n) + size_t(p) + 2;
    bool const passed = like && like->p == p && like->U.size() == knotCount &&
                        std::memcmp(like->U.data(), c->knotvector->knots, sizeof(double) * knotCount) == 0;
    if (!passed && !knots_ok(c->knotvector->knots, n + p + 1, p))
        return fail(eKnots, name);
    const cpoint* cp = c->polygon->points;
    bool rational = cp[0].w != -DBL_MAX;
    bool two_d = cp[0].z == DBL_MAX;
    out.p = p;
    out.rational = rational;
    out.two_d = two_d;
    out.U.assign(c->knotvector->knots, c->knotvector->knots + n + p + 2);
    out.P.resize(size_t(n) + 1);
    // A skin reads all its sections again at every refinement: points that
    // all pass are taken without testing each one again on the way. Any
    // other record is read point by point, which finds and reports the
    // first failing one.
    if (!two_d &&
        (rational ? take_points<true>(cp, n, out.P.data()) : take_points<false>(cp, n, out.P.data())))
        return 0;
    for (int i = 0; i <= n; ++i) {
        if ((cp[i].w != -DBL_MAX) != rational || (cp[i].z == DBL_MAX) != two_d)
            return fail(eCurve, name);
        if (!std::isfinite(cp[i].x) || !std::isfinite(cp[i].y) ||
            (!two_d && !std::isfinite(cp[i].z)))
            return fail(eCorrupt, name);
        if (rational && !weight_ok(cp[i].w))
            return fail(eWeight, name);
        out.P[i] = read_cp(cp[i], rational, two_d);
    }
    return 0;
}

short read_surface(const surface* s, Srf& out, const char* name)
{
    if (!s || surface_empty(s) || !s->net->rows || !s->knotvector_u->knots ||
        !s->knotvector_v->knots)
        return fail(eSurface, name);
    int p = s->degree_u, q = s->degree_v;
    if (p < 1 || p > kMaxDegree || q < 1 || q > kMaxDegree)
        return fail(eDegree, name);
    int n = s->net->last_u, m = s->net->last_v;
    if (n < p || m < q || n > kHugeCount || m > kHugeCount ||
        double(n + 1) * double(m + 1) > double(kHugeCount))
        return fail(eSurface, name);
    if (s->knotvector_u->last != n + p + 1 || s->knotvector_v->last != m + q + 1)
        return fail(eSurface, name);
    if (!knots_ok(s->knotvector_u->knots, n + p + 1, p) ||
        !knots_ok(s->knotvector_v->knots, m + q + 1, q))
        return fail(eKnots, name);
    if (!s->net->rows[0])
        return fail(eSurface, name);
    bool rational = s->net->rows[0][0].w != -DBL_MAX;
    out.p = p;
    out.q = q;
    out.nu = n + 1;
    out.nv = m + 1;
    out.rational = rational;
    out.U.assign(s->knotvector_u->knots, s->knotvector_u->knots + n + p + 2);
    out.V.assign(s->knotvector_v->knots, s->knotvector_v->knots + m + q + 2);
    out.net.resize(size_t(n + 1) * (m + 1));
    for (int i = 0; i <= n; ++i) {
        const cpoint* row = s->net->rows[i];
        if (!row)
            return fail(eSurface, name);
        for (int j = 0; j <= m; ++j) {
            const cpoint& c = row[j];
            if ((c.w != -DBL_MAX) != rational)
                return fail(eSurface, name);
            if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
                return fail(eCorrupt, name);
            if (rational && !weight_ok(c.w))
                return fail(eWeight, name);
            out.at(i, j) = read_cp(c, rational, false);
        }
    }
    return 0;
}

short write_curve(const Crv& c, curve* out, stacks* ws, const char* name, bool grow)
{
    if (!out)
        return fail(eCurve, name);
    int n = c.n(), m = int(c.U.size()) - 1;
    bool fresh = curve_empty(out) || !out->polygon->points || !out->knotvector->knots;
    if (!fresh && (out->polygon->last < n || out->knotvector->last < m)) {
        if (!grow)
            return fail(eStorage, name);
        fresh = true;
    }
    if (c.rational)
        for (const V4& h : c.P)
            if (!weight_ok(h[3]))
                return fail(eWeight, name);
    if (fresh) {
        if (!ws)
            return fail(eStorage, name);
        cpolygon* pol = grab<cpolygon>(ws, kSlotPolygon, 1);
        cpoint* pts = grab<cpoint>(ws, kSlotCpoints, n + 1);
        knotvector* kv = grab<knotvector>(ws, kSlotKnots, 1);
        double* k = grab<double>(ws, kSlotDoubles, m + 1);
        if (!pol || !pts || !kv || !k)
            return fail(eAlloc, name);
        pol->points = pts;
        kv->knots = k;
        out->polygon = pol;
        out->knotvector = kv;
    }
    out->polygon->last = n;
    out->knotvector->last = m;
    out->degree = short(c.p);
    for (int i = 0; i <= n; ++i)
        out->polygon->points[i] = write_cp(c.P[i], c.rational, c.two_d);
    std::memcpy(out->knotvector->knots, c.U.data(), sizeof(double) * (m + 1));
    return 0;
}

short write_surface(const Srf& s, surface* out, stacks* ws, const char* name, bool grow)
{
    if (!out)
        return fail(eSurface, name);
    int n = s.nu - 1, m = s.nv - 1;
    int ku = int(s.U.size()) - 1, kv = int(s.V.size()) - 1;
    bool fresh = surface_empty(out) || !out->net->rows || !out->knotvector_u->knots ||
                 !out->knotvector_v->knots;
    if (!fresh && (out->net->last_u < n || out->net->last_v < m ||
                   out->knotvector_u->last < ku || out->knotvector_v->last < kv)) {
        if (!grow)
            return fail(eStorage, name);
        fresh = true;
    }
    if (s.rational)
        for (const V4& h : s.net)
            if (!weight_ok(h[3]))
                return fail(eWeight, name);
    if (!fresh && out->net->last_v != m) {
        // nets keep their rows in one block: the rows are laid out again in
        // that block with the new row length (it holds enough elements)
        cpoint* base = out->net->rows[0];
        for (int i = 0; i <= n; ++i)
            out->net->rows[i] = base + size_t(i) * (m + 1);
    }
    if (fresh) {
        if (!ws)
            return fail(eStorage, name);
        cnet* net = grab<cnet>(ws, kSlotNet, 1);
        cpoint* el = grab<cpoint>(ws, kSlotCpoints, long(n + 1) * (m + 1));
        cpoint** rows = grab<cpoint*>(ws, kSlotRows, n + 1);
        knotvector* vu = grab<knotvector>(ws, kSlotKnots, 1);
        double* ku_ = grab<double>(ws, kSlotDoubles, ku + 1);
        knotvector* vv = grab<knotvector>(ws, kSlotKnots, 1);
        double* kv_ = grab<double>(ws, kSlotDoubles, kv + 1);
        if (!net || !el || !rows || !vu || !ku_ || !vv || !kv_)
            return fail(eAlloc, name);
        for (int i = 0; i <= n; ++i)
            rows[i] = el + size_t(i) * (m + 1);
        net->rows = rows;
        vu->knots = ku_;
        vv->knots = kv_;
        out->net = net;
        out->knotvector_u = vu;
        out->knotvector_v = vv;
    }
    out->net->last_u = n;
    out->net->last_v = m;
    out->knotvector_u->last = ku;
    out->knotvector_v->last = kv;
    out->degree_u = short(s.p);
    out->degree_v = short(s.q);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            out->net->rows[i][j] = write_cp(s.at(i, j), s.rational, false);
    std::memcpy(out->knotvector_u->knots, s.U.data(), sizeof(double) * (ku + 1));
    std::memcpy(out->knotvector_v->knots, s.V.data(), sizeof(double) * (kv + 1));
    return 0;
}

// ---------------------------------------------------------------- basis

// The basis functions are the core's; these keep the working forms' calling
// order.
int find_span(int n, int p, double u, const std::vector<double>& U)
{
    // At the ends the first and last span by index, even when empty (more
    // than p + 1 equal end knots, as interpolation with many end derivatives
    // makes): its basis is zero there and such a system stays singular.
    if (u >= U[n + 1])
        return n;
    if (u <= U[p])
        return p;
    return spx::find_span(U, n, p, u, 1);
}

void basis_funs(int i, double u, int p, const std::vector<double>& U, double* N)
{
    spx::basis(U.data(), i, u, p, N);
}

void ders_basis_funs(int i, double u, int p, int n, const std::vector<double>& U,
                     std::vector<std::vector<double>>& ders)
{
    spx::basis_ders(U.data(), i, u, p, n, ders);
}

V4 curve_point_h(const Crv& c, double u)
{
    int n = c.n();
    int span = find_span(n, c.p, u, c.U);
    double N[kMaxDegree + 2];
    basis_funs(span, u, c.p, c.U, N);
    V4 r = V4::Zero();
    for (int j = 0; j <= c.p; ++j)
        r += N[j] * c.P[span - c.p + j];
    return r;
}

V3 curve_point(const Crv& c, double u) { return euclid(curve_point_h(c, u)); }

std::vector<V3> curve_derivs(const Crv& c, double u, int d)
{
    int n = c.n();
    int du = std::min(d, c.p);
    int span = find_span(n, c.p, u, c.U);
    double nd[kMaxDegree + 1][kMaxDegree + 1];
    spx::basis_ders(c.U.data(), span, u, c.p, du, nd);
    std::vector<V4> A(d + 1, V4::Zero());
    for (int k = 0; k <= du; ++k)
        for (int j = 0; j <= c.p; ++j)
            A[k] += nd[k][j] * c.P[span - c.p + j];
    std::vector<V3> CK(d + 1);
    // A4.2
    for (int k = 0; k <= d; ++k) {
        V3 v = A[k].head<3>();
        double bin = 1.0;
        for (int i = 1; i <= k; ++i) {
            bin = bin * (k - i + 1) / i;
            v -= bin * A[i][3] * CK[k - i];
        }
        CK[k] = v / A[0][3];
    }
    return CK;
}

V3 curve_tangent(const Crv& c, double u, V3* at)
{
    // curve_derivs for d = 1, step for step
    int n = c.n();
    int du = std::min(1, c.p);
    int span = find_span(n, c.p, u, c.U);
    double nd[2][kMaxDegree + 1];
    V4 A[2] = {V4::Zero(), V4::Zero()};
    if (c.p == 1) {
        // the loops below for a line
        spx::basis_ders_line(c.U.data(), span, u, 1, nd);
        A[0] += nd[0][0] * c.P[span - 1];
        A[0] += nd[0][1] * c.P[span];
        A[1] += nd[1][0] * c.P[span - 1];
        A[1] += nd[1][1] * c.P[span];
    } else if (c.p == 2) {
        // and for a conic, with the basis basis_ders takes for it
        spx::basis_ders_quadratic(c.U.data(), span, u, 1, nd);
        for (int k = 0; k <= 1; ++k)
            for (int j = 0; j <= 2; ++j)
                A[k] += nd[k][j] * c.P[span - 2 + j];
    } else {
        spx::basis_ders(c.U.data(), span, u, c.p, du, nd);
        for (int k = 0; k <= du; ++k)
            for (int j = 0; j <= c.p; ++j)
                A[k] += nd[k][j] * c.P[span - c.p + j];
    }
    V3 point = A[0].head<3>();
    point = point / A[0][3];
    // the binomial factor of A4.2 is 1 here
    if (at)
        *at = point;
    V3 v = A[1].head<3>();
    v -= A[1][3] * point;
    return v / A[0][3];
}

V3 surface_point(const Srf& s, double u, double v)
{
    int su = find_span(s.nu - 1, s.p, u, s.U);
    int sv = find_span(s.nv - 1, s.q, v, s.V);
    double Nu[kMaxDegree + 2], Nv[kMaxDegree + 2];
    basis_funs(su, u, s.p, s.U, Nu);
    basis_funs(sv, v, s.q, s.V, Nv);
    V4 r = V4::Zero();
    for (int k = 0; k <= s.p; ++k) {
        V4 t = V4::Zero();
        for (int l = 0; l <= s.q; ++l)
            t += Nv[l] * s.at(su - s.p + k, sv - s.q + l);
        r += Nu[k] * t;
    }
    return euclid(r);
}

void surface_derivs(const Srf& s, double u, double v, int d,
                    std::vector<std::vector<V3>>& SKL)
{
    int su = find_span(s.nu - 1, s.p, u, s.U);
    int sv = find_span(s.nv - 1, s.q, v, s.V);
    int du = std::min(d, s.p), dv = std::min(d, s.q);
    std::vector<std::vector<double>> Nu, Nv;
    ders_basis_funs(su, u, s.p, du, s.U, Nu);
    ders_basis_funs(sv, v, s.q, dv, s.V, Nv);
    std::vector<std::vector<V4>> A(d + 1, std::vector<V4>(d + 1, V4::Zero()));
    for (int k = 0; k <= du; ++k) {
        std::vector<V4> temp(s.q + 1, V4::Zero());
        for (int sidx = 0; sidx <= s.q; ++sidx)
            for (int r = 0; r <= s.p; ++r)
                temp[sidx] += Nu[k][r] * s.at(su - s.p + r, sv - s.q + sidx);
        int dd = std::min(d - k, dv);
        for (int l = 0; l <= dd; ++l)
            for (int sidx = 0; sidx <= s.q; ++sidx)
                A[k][l] += Nv[l][sidx] * temp[sidx];
    }
    auto bin = [](int n, int k) {
        double b = 1;
        for (int i = 1; i <= k; ++i)
            b = b * (n - i + 1) / i;
        return b;
    };
    SKL.assign(d + 1, std::vector<V3>(d + 1, V3::Zero()));
    for (int k = 0; k <= d; ++k)
        for (int l = 0; l <= d - k; ++l) {
            V3 v2 = A[k][l].head<3>();
            for (int j = 1; j <= l; ++j)
                v2 -= bin(l, j) * A[0][j][3] * SKL[k][l - j];
            for (int i = 1; i <= k; ++i) {
                v2 -= bin(k, i) * A[i][0][3] * SKL[k - i][l];
                V3 v3 = V3::Zero();
                for (int j = 1; j <= l; ++j)
                    v3 += bin(l, j) * A[i][j][3] * SKL[k - i][l - j];
                v2 -= bin(k, i) * v3;
            }
            SKL[k][l] = v2 / A[0][0][3];
        }
}

// ---------------------------------------------------------------- knots

void insert_knot(Crv& c, double u, int r)
{
    if (r <= 0)
        return;
    std::vector<double> X(r, u);
    refine_knots(c, X);
}

// Knot refinement and degree elevation are the library's own (A5.4, and
// A5.9 piece by piece across full-multiplicity breaks); these adapt the
// working form to them.
namespace {
spx::Crv to_core(const Crv& c)
{
    spx::Crv w;
    w.p = c.p;
    w.U = c.U;
    w.P.resize(c.P.size());
    for (size_t i = 0; i < c.P.size(); ++i)
        w.P[i] = spx::H{c.P[i][0], c.P[i][1], c.P[i][2], c.P[i][3]};
    w.d2 = c.two_d;
    w.rat = c.rational;
    return w;
}

void from_core(const spx::Crv& w, Crv& c)
{
    c.p = w.p;
    c.U = w.U;
    c.P.resize(w.P.size());
    for (size_t i = 0; i < w.P.size(); ++i)
        c.P[i] = V4(w.P[i].x, w.P[i].y, w.P[i].z, w.P[i].w);
}
}  // namespace

void refine_knots(Crv& c, const std::vector<double>& Xin)
{
    if (Xin.empty())
        return;
    std::vector<double> X = Xin;
    std::sort(X.begin(), X.end());
    spx::Crv w = to_core(c);
    spx::refine(w, X);
    from_core(w, c);
}

void elevate_degree(Crv& c, int t)
{
    if (t <= 0)
        return;
    spx::Crv w = to_core(c);
    spx::elevate(w, t);
    from_core(w, c);
}

void reparam_knots(std::vector<double>& U, double a, double b) { spx::reparam_knots(U, a, b); }

void reparam(Crv& c, double a, double b) { reparam_knots(c.U, a, b); }

bool reparam_all(std::vector<Crv>& cs, double a, double b)
{
    if (cs.empty())
        return true;
    std::vector<double> const first = cs[0].U;
    size_t const bytes = sizeof(double) * first.size();
    reparam(cs[0], a, b);
    // Mostly the mapping leaves the knots as they are (a domain onto
    // itself): the curves like the first then keep theirs.
    bool const kept = std::memcmp(cs[0].U.data(), first.data(), bytes) == 0;
    bool alike = true;
    for (size_t k = 1; k < cs.size(); ++k) {
        std::vector<double>& U = cs[k].U;
        if (U.size() == first.size() && std::memcmp(U.data(), first.data(), bytes) == 0) {
            if (!kept)
                U = cs[0].U;
        } else {
            reparam(cs[k], a, b);
            alike = false;
        }
    }
    return alike;
}

void reverse(Crv& c)
{
    std::reverse(c.P.begin(), c.P.end());
    spx::reverse_knots(c.U);
}

bool make_compatible(std::vector<Crv>& cs)
{
    if (cs.empty())
        return true;
    int p = 0;
    bool rational = false;
    for (auto& c : cs) {
        p = std::max(p, c.p);
        rational = rational || c.rational;
    }
    // The constructions want every curve on [0, 1] and accept any snapping
    // of nearly equal knots, so the core's compatibility runs without a
    // deviation bound on curves already brought to one degree and domain.
    for (auto& c : cs)
        elevate_degree(c, p - c.p);
    bool const alike = reparam_all(cs, 0.0, 1.0);
    // Curves on one knot vector whose distinct knots lie farther apart than
    // the core's snapping distance come back unchanged: no round trip.
    bool same = std::is_sorted(cs[0].U.begin(), cs[0].U.end());
    // Knots the same to the bit compare equal unless one is not a number.
    bool const equal = alike && std::none_of(cs[0].U.begin(), cs[0].U.end(), [](double u) { return std::isnan(u); });
    for (size_t k = 1; same && !equal && k < cs.size(); ++k)
        same = cs[k].U == cs[0].U;
    for (size_t i = size_t(p) + 2; same && i + size_t(p) + 1 < cs[0].U.size(); ++i)
        if (cs[0].U[i] != cs[0].U[i - 1] && !(cs[0].U[i] - cs[0].U[i - 1] > 2e-9))
            same = false;
    if (same) {
        for (auto& c : cs) {
            c.rational = rational;
            c.two_d = false;
        }
        return true;
    }
    std::vector<std::vector<spx::Crv>> rows(cs.size());
    std::vector<std::vector<spx::Crv>*> sets;
    for (size_t k = 0; k < cs.size(); ++k) {
        rows[k].push_back(to_core(cs[k]));
        sets.push_back(&rows[k]);
    }
    if (!spx::make_compatible(sets, DBL_MAX))
        return false;
    for (size_t k = 0; k < cs.size(); ++k) {
        from_core(rows[k][0], cs[k]);
        cs[k].rational = rational;
        cs[k].two_d = false;
    }
    // one knot vector for all, to the last bit
    for (auto& c : cs) {
        if (c.U.size() != cs[0].U.size())
            return false;
        c.U = cs[0].U;
    }
    return true;
}

bool compatible_in_place(const std::vector<Crv>& cs)
{
    if (cs.empty())
        return false;
    // One degree: no curve is elevated. Knots the first's, to the bit: each
    // takes the first's mapped knots, and all are alike.
    int const p = cs[0].p;
    std::vector<double> const& first = cs[0].U;
    size_t const bytes = sizeof(double) * first.size();
    for (auto& c : cs)
        if (c.p != p || c.U.size() != first.size() || std::memcmp(c.U.data(), first.data(), bytes) != 0)
            return false;
    // The first's knots as reparam_all maps them, and make_compatible's
    // tests of them for the knot vector it keeps.
    std::vector<double> U = first;
    reparam_knots(U, 0.0, 1.0);
    if (!std::is_sorted(U.begin(), U.end()) || std::any_of(U.begin(), U.end(), [](double u) { return std::isnan(u); }))
        return false;
    for (size_t i = size_t(p) + 2; i + size_t(p) + 1 < U.size(); ++i)
        if (U[i] != U[i - 1] && !(U[i] - U[i - 1] > 2e-9))
            return false;
    return true;
}

Crv surface_row_u(const Srf& s, int j)
{
    Crv c;
    c.p = s.p;
    c.U = s.U;
    c.rational = s.rational;
    c.P.resize(s.nu);
    for (int i = 0; i < s.nu; ++i)
        c.P[i] = s.at(i, j);
    return c;
}

Crv surface_row_v(const Srf& s, int i)
{
    Crv c;
    c.p = s.q;
    c.U = s.V;
    c.rational = s.rational;
    c.P.resize(s.nv);
    for (int j = 0; j < s.nv; ++j)
        c.P[j] = s.at(i, j);
    return c;
}

namespace {
void surface_map(Srf& s, int dir, const std::function<void(Crv&)>& f)
{
    // dir 1: the columns (curves along u), else the rows (along v)
    const int count = dir == 1 ? s.nv : s.nu;
    std::vector<Crv> rows(count);
    for (int k = 0; k < count; ++k) {
        rows[k] = dir == 1 ? surface_row_u(s, k) : surface_row_v(s, k);
        f(rows[k]);
    }
    const int len = int(rows[0].P.size());
    (dir == 1 ? s.p : s.q) = rows[0].p;
    (dir == 1 ? s.U : s.V) = rows[0].U;
    (dir == 1 ? s.nu : s.nv) = len;
    s.net.assign(size_t(s.nu) * s.nv, V4::Zero());
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < len; ++i)
            (dir == 1 ? s.at(i, k) : s.at(k, i)) = rows[k].P[i];
}
}  // namespace

void surface_refine(Srf& s, int dir, const std::vector<double>& X)
{
    if (X.empty())
        return;
    surface_map(s, dir, [&](Crv& c) { refine_knots(c, X); });
}

void surface_elevate(Srf& s, int dir, int t)
{
    if (t <= 0)
        return;
    surface_map(s, dir, [&](Crv& c) { elevate_degree(c, t); });
}

Srf surface_from_rows(const std::vector<Crv>& rows, const std::vector<double>& U, int p)
{
    Srf s;
    s.p = p;
    s.U = U;
    s.q = rows[0].p;
    s.V = rows[0].U;
    s.nu = int(rows.size());
    s.nv = int(rows[0].P.size());
    s.rational = rows[0].rational;
    s.net.resize(size_t(s.nu) * s.nv);
    for (int i = 0; i < s.nu; ++i)
        for (int j = 0; j < s.nv; ++j)
            s.at(i, j) = rows[i].P[j];
    return s;
}

// ---------------------------------------------------------------- fitting

bool parameters(const std::vector<V3>& Q, int code, std::vector<double>& t)
{
    size_t n = Q.size() - 1;
    t.assign(n + 1, 0.0);
    std::vector<double> d(n + 1, 0.0);
    double total = 0.0;
    for (size_t k = 1; k <= n; ++k) {
        double len = (Q[k] - Q[k - 1]).norm();
        if (code == 2)
            len = std::sqrt(len);
        else if (code == 3)
            len = 1.0;
        d[k] = len;
        total += len;
    }
    if (!(total > 0.0) || !std::isfinite(total))
        return false;
    double acc = 0.0;
    for (size_t k = 1; k < n; ++k) {
        acc += d[k];
        t[k] = acc / total;
    }
    t[n] = 1.0;
    // coincident consecutive points make equal parameters: singular systems
    for (size_t k = 1; k <= n; ++k)
        if (!(t[k] > t[k - 1]))
            return false;
    return true;
}

void knots_average_into(const double* t, int p, int ncp, double* U)
{
    // ncp control points at as many parameters t; eq. 9.8
    int n = ncp - 1;
    for (int i = 0; i <= p; ++i) {
        U[i] = t[0];
        U[n + 1 + i] = t[n];
    }
    // Two knots at a time, one in each lane of a pair: each lane takes
    // the scalar sum's additions from +0 in their order and the same
    // division, so every knot is the one the scalar loop makes.
    typedef double knot_pair __attribute__((vector_size(16)));
    const double* const tp = t;
    const knot_pair dp = double(p) - knot_pair{};
    int j = 1;
    for (; j + 1 <= n - p; j += 2) {
        knot_pair s = knot_pair{};
        for (int i = j; i <= j + p - 1; ++i) {
            knot_pair x;
            std::memcpy(&x, tp + i, sizeof x);
            s = s + x;
        }
        const knot_pair k = s / dp;
        std::memcpy(U + size_t(j + p), &k, sizeof k);
    }
    for (; j <= n - p; ++j) {
        double s = 0;
        for (int i = j; i <= j + p - 1; ++i)
            s += t[i];
        U[j + p] = s / p;
    }
}

std::vector<double> knots_average(const std::vector<double>& t, int p, int ncp)
{
    // ncp control points, parameters t (size = ncp); eq. 9.8
    int n = ncp - 1;
    int m = int(t.size()) - 1;
    // when there are more parameters than control points, average over a
    // sliding window so the knots follow the data
    if (m != n)
        return knots_approx(t, p, ncp);
    std::vector<double> U(size_t(n + p + 2), 0.0);
    knots_average_into(t.data(), p, ncp, U.data());
    return U;
}

std::vector<double> knots_approx(const std::vector<double>& t, int p, int ncp)
{
    // eqs. 9.68-9.69: d = (m + 1) / (n - p + 1)
    int n = ncp - 1, m = int(t.size()) - 1;
    std::vector<double> U(size_t(n + p + 2), 0.0);
    for (int i = 0; i <= p; ++i) {
        U[i] = t.front();
        U[n + 1 + i] = t.back();
    }
    double d = double(m + 1) / double(n - p + 1);
    for (int j = 1; j <= n - p; ++j) {
        int i = int(j * d);
        double alpha = j * d - i;
        if (i < 1)
            i = 1;
        if (i > m)
            i = m;
        U[p + j] = (1.0 - alpha) * t[i - 1] + alpha * t[i];
    }
    return U;
}

std::vector<double> knots_uniform(int ncp, int p, double a, double b)
{
    int n = ncp - 1;
    std::vector<double> U(size_t(n + p + 2));
    for (int i = 0; i <= p; ++i) {
        U[i] = a;
        U[n + 1 + i] = b;
    }
    for (int j = 1; j <= n - p; ++j)
        U[p + j] = a + (b - a) * j / double(n - p + 1);
    return U;
}

namespace {
using Trip = Eigen::Triplet<double>;
using SpMat = Eigen::SparseMatrix<double>;

// Entries of a system held on the stack, read as triplets are: at most
// `room`, the caller's count of them.
struct StackEntry {
    int r, c;
    double v;
    int row() const { return r; }
    int col() const { return c; }
    double value() const { return v; }
};
struct StackEntries {
    StackEntry* e;
    size_t n;
    void emplace_back(int r, int c, double v) { e[n++] = {r, c, v}; }
    const StackEntry* begin() const { return e; }
    const StackEntry* end() const { return e + n; }
};

// Rows of derivative constraints of order k at parameter u into the triplets.
template <class Entries>
void deriv_row(int row, int n, int p, double u, int k, const std::vector<double>& U, Entries& T)
{
    int span = find_span(n, p, u, U);
    std::vector<std::vector<double>> nd;
    ders_basis_funs(span, u, p, k, U, nd);
    for (int j = 0; j <= p; ++j)
        if (nd[k][j] != 0.0)
            T.emplace_back(row, span - p + j, nd[k][j]);
}

// find_span's span for rows taken in order: over knots that never fall, the
// span s with U[s] <= u < U[s + 1] inside is the only one, and a walk from
// the span before finds it as the halving does. `from` is -1 for the knots
// not known to rise.
inline __attribute__((always_inline)) int walk_span(int n, int p, double u, const std::vector<double>& U, int& from)
{
    if (from < p || from > n || !(u > U[p] && u < U[n + 1]))
        return find_span(n, p, u, U);
    int s = from;
    while (s < n && U[s + 1] <= u)
        ++s;
    while (s > p && U[s] > u)
        --s;
    from = s;
    return s;
}

template <class Entries>
void value_row(int row, int n, int p, double u, const std::vector<double>& U, Entries& T, int* from = nullptr)
{
    int span = from ? walk_span(n, p, u, U, *from) : find_span(n, p, u, U);
    double N[kMaxDegree + 2];
    basis_funs(span, u, p, U, N);
    for (int j = 0; j <= p; ++j)
        if (N[j] != 0.0)
            T.emplace_back(row, span - p + j, N[j]);
}

bool all_finite(const Eigen::MatrixXd& X) { return X.allFinite(); }
}  // namespace

namespace {

// The band matrix reduced in place: its multipliers and row swaps kept, the
// upper band left for the back substitution. False when it is singular.
struct BandFactors {
    int n = 0, kl = 0, ku = 0, width = 1;
    std::vector<double> a;
    std::vector<int> pivots;
    std::vector<double> factors;
    // The chains of the solve over these factors, which its first solve
    // finds and keeps for the solves after it (band_solve_factored_in): once
    // chained, down[i] is the length of the chain of the reduction that
    // starts at step i, up[i] that of the back substitution that starts at
    // row i, 0 where none starts. They are read off the factors alone.
    mutable bool chained = false;
    mutable std::vector<int> down, up;
    double& at(int r, int c) { return a[size_t(r) * size_t(width) + size_t(c - r + kl)]; }
    double at(int r, int c) const { return a[size_t(r) * size_t(width) + size_t(c - r + kl)]; }
    double factor(int i, int r) const { return factors[size_t(i) * size_t(kl) + size_t(r - i - 1)]; }
};

// The longest chain of single-row steps taken in one pass (subtract_chain).
constexpr int kChainSteps = 32;

// The reduction of F's band in place, its multipliers and row swaps kept.
// K > 0 is F's kl and ku both, known here: the steps whose rows and columns
// all lie inside the matrix then take them in loops of fixed length, the
// same operations in the same order as the loops of any length. Such a
// reduction also finds the chains of its solves (F.chained) as it goes,
// as band_solve_factored_in would find them walking the steps: a step
// whose one nonzero factor is for the next row starts a chain, which the
// steps after it join while they swap nothing and take from the next row
// only, up to kChainSteps steps and the last row but one; and once the rows
// are whole, a row whose one nonzero entry after the diagonal is the next
// column starts a chain of the back substitution, which the rows before it
// join while the same holds for them. An entry compares equal to zero
// exactly when its bits but the sign are all zero: -0 is zero, NaN is not.
template <int K> bool band_reduce(BandFactors& F)
{
    const int n = F.n, kl = K > 0 ? K : F.kl, ku = K > 0 ? K : F.ku;
    // at(r, c) read through row r's origin: the entry of column c lies c
    // places from it (the origin itself, r (width - 1) + kl entries into the
    // band, is never before its start).
    double* const band = F.a.data();
    const size_t width = size_t(F.width);
    auto row = [band, width, kl](int r) { return band + size_t(r) * (width - 1) + size_t(kl); };
    int* const pivots = F.pivots.data();
    double* const factors = F.factors.data();
    int* const down = K > 0 ? F.down.data() : nullptr;
    int* const up = K > 0 ? F.up.data() : nullptr;
    auto bits = [](double x) {
        std::uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b << 1;
    };
    // The chain of the reduction being walked: its first step and length.
    int start = 0, length = 0;
    auto step = [&](int i, int lastRow, int lastCol) __attribute__((always_inline)) {
        double* const top = row(i);
        int pivot = i;
        double best = std::fabs(top[i]);
        for (int r = i + 1; r <= lastRow; ++r)
            if (std::fabs(row(r)[i]) > best) {
                best = std::fabs(row(r)[i]);
                pivot = r;
            }
        if (!(best > 0.0))
            return false;
        pivots[i] = pivot;
        if (pivot != i) {
            double* const other = row(pivot);
            for (int c = i; c <= lastCol; ++c)
                std::swap(top[c], other[c]);
        }
        const double d = top[i];
        unsigned taken = 0;
        for (int r = i + 1; r <= lastRow; ++r) {
            double* const below = row(r);
            const double f = below[i] / d;
            factors[size_t(i) * size_t(kl) + size_t(r - i - 1)] = f;
            if (f == 0.0)
                continue;
            if (K > 0)
                taken |= 1u << (r - i - 1);
            below[i] = 0.0;
            for (int c = i + 1; c <= lastCol; ++c)
                below[c] -= f * top[c];
        }
        if (K > 0) {
            // Row i is whole: the steps after it change only the rows below.
            // A step taking from the next row has a row below it.
            const bool next = taken == 1;
            if (next & (pivot == i) & (length > 0) & (length < kChainSteps)) {
                down[start] = ++length;
                down[i] = 0;
            } else {
                start = i;
                length = next;
                down[i] = next;
            }
            std::uint64_t others = 0;
            for (int c = i + 2; c <= lastCol; ++c)
                others |= bits(top[c]);
            up[i] = (lastCol > i) & (bits(top[i + 1]) != 0) & (others == 0);
        }
        return true;
    };
    int i = 0;
    if (K > 0)
        for (; i + K + K <= n - 1; ++i)
            if (!step(i, i + K, i + K + K))
                return false;
    for (; i < n; ++i)
        if (!step(i, std::min(n - 1, i + kl), std::min(n - 1, i + kl + ku)))
            return false;
    if (K > 0) {
        for (int r = n - 1; r >= 0; --r) {
            if (!up[r])
                continue;
            int L = 1;
            while (L < kChainSteps && r - L >= 0 && up[r - L]) {
                up[r - L] = 0;
                ++L;
            }
            up[r] = L;
            r -= L - 1;
        }
        F.chained = true;
    }
    return true;
}

// band_factor of a band kl below and ku above its diagonal, whose entries
// fill(F) adds to the cleared band.
template <class Fill> bool band_factor_filled(int n, int kl, int ku, Fill fill, BandFactors& F)
{
    F.n = n;
    F.kl = kl;
    F.ku = ku;
    F.chained = false;
    // Row i keeps columns i - kl ... i + kl + ku: room for what row swaps
    // within the band bring up.
    F.width = 2 * kl + ku + 1;
    F.a.assign(size_t(n) * size_t(F.width), 0.0);
    fill(F);
    F.pivots.assign(size_t(n), 0);
    F.factors.assign(size_t(n) * size_t(kl > 0 ? kl : 1), 0.0);
    const int K = kl == ku && kl <= 3 ? kl : 0;
    if (K > 0) {
        // Written for every step and row by the reduction.
        F.down.resize(size_t(n));
        F.up.resize(size_t(n));
    }
    switch (K) {
    case 1:
        return band_reduce<1>(F);
    case 2:
        return band_reduce<2>(F);
    case 3:
        return band_reduce<3>(F);
    default:
        return band_reduce<0>(F);
    }
}

template <class Entries> bool band_factor(int n, const Entries& entries, BandFactors& F)
{
    int kl = 0, ku = 0;
    for (const auto& e : entries) {
        kl = std::max(kl, e.row() - e.col());
        ku = std::max(ku, e.col() - e.row());
    }
    auto fill = [&entries](BandFactors& B) {
        for (const auto& e : entries)
            B.at(e.row(), e.col()) += e.value();
    };
    return band_factor_filled(n, kl, ku, fill, F);
}

// Replays the factors on the right-hand sides: the row swaps and
// combinations of the reduction in their order, then the back substitution.
// `rows` carries each row operation over the stored entries; every entry
// sees the same operations in the same order whatever the storage.
template <class RowOps> void band_replay(const BandFactors& F, RowOps& rows)
{
    const int n = F.n, kl = F.kl, ku = F.ku;
    for (int i = 0; i < n; ++i) {
        const int pivot = F.pivots[size_t(i)];
        if (pivot != i)
            rows.swap(i, pivot);
        const int lastRow = std::min(n - 1, i + kl);
        for (int r = i + 1; r <= lastRow; ++r) {
            const double f = F.factor(i, r);
            if (f != 0.0)
                rows.subtract(r, f, i);
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        const int lastCol = std::min(n - 1, i + kl + ku);
        for (int c = i + 1; c <= lastCol; ++c) {
            const double g = F.at(i, c);
            if (g != 0.0)
                rows.subtract(i, g, c);
        }
        rows.divide(i, F.at(i, i));
    }
}

}  // namespace

namespace {

bool band_replay_blocks(const BandFactors& F, Eigen::MatrixXd& B);

}  // namespace

bool band_solve(int n, const std::vector<Trip>& entries, Eigen::MatrixXd& B)
{
    BandFactors F;
    if (!band_factor(n, entries, F))
        return false;
    return band_replay_blocks(F, B);
}

namespace {

bool band_replay_blocks(const BandFactors& F, Eigen::MatrixXd& B)
{
    // The factors are replayed on the right-hand sides a block of columns at
    // a time, small enough to stay in the first-level cache. A skin's
    // right-hand sides have thousands of columns, whose whole rows were
    // combined far apart in the column-major store.
    struct Block {
        double* data;
        Eigen::Index stride, k0, k1;
        double& x(int r, Eigen::Index k) { return data[k * stride + r]; }
        void swap(int a, int b)
        {
            for (Eigen::Index k = k0; k < k1; ++k)
                std::swap(x(a, k), x(b, k));
        }
        void subtract(int r, double f, int i)
        {
            for (Eigen::Index k = k0; k < k1; ++k)
                x(r, k) -= f * x(i, k);
        }
        void divide(int i, double d)
        {
            for (Eigen::Index k = k0; k < k1; ++k)
                x(i, k) /= d;
        }
    };
    const Eigen::Index columns = B.cols(), block = 32;
    for (Eigen::Index k0 = 0; k0 < columns; k0 += block) {
        Block rows{B.data(), B.outerStride(), k0, std::min(columns, k0 + block)};
        band_replay(F, rows);
    }
    return B.allFinite();
}

}  // namespace

// The same solution with the right-hand sides stored by rows: each row
// combination runs along contiguous memory, which the compiler takes two
// entries at a time.
bool band_solve(int n, const std::vector<Trip>& entries, RowMatrix& B)
{
    return band_solve(n, entries, B.data(), B.outerStride(), B.cols(), B.rows());
}

namespace {
bool band_solve_factored(const BandFactors& F, double* data, Eigen::Index stride, Eigen::Index columns,
                         Eigen::Index count);
}

bool band_solve(int n, const std::vector<Trip>& entries, double* data, Eigen::Index stride, Eigen::Index columns,
                Eigen::Index count)
{
    BandFactors F;
    if (!band_factor(n, entries, F))
        return false;
    return band_solve_factored(F, data, stride, columns, count);
}

namespace {
// Row combinations of the replay taken side by side, up to four in one pass
// over the columns. Every entry sees the operations of band_replay on it in
// their order: an entry's combinations read only other rows' entries, which
// the pass leaves as they are.
constexpr int kRowsAtOnce = 4;

// Entries of a row handled as one value, W of them: the compiler maps them
// onto one SIMD register, and each lane is computed exactly as the scalar
// expression would be (a product, a difference, a quotient rounded once
// each, none of them fused). Rows need not start on the value's alignment.
// Pairs are the baseline; groups of four are taken where the processor and
// system have the 256-bit registers, groups of eight where they have the
// 512-bit ones (see band_solve_factored).
typedef double entry_pair __attribute__((vector_size(16)));
typedef double entry_quad __attribute__((vector_size(32)));
typedef double entry_oct __attribute__((vector_size(64)));

template <class V> struct Lanes;
template <> struct Lanes<entry_pair> {
    static constexpr int W = 2;
};
template <> struct Lanes<entry_quad> {
    static constexpr int W = 4;
};
template <> struct Lanes<entry_oct> {
    static constexpr int W = 8;
};

// The helpers are inlined into the solve of their width, and take and give
// their values by reference: a group of four is not passed by value where
// the registers for it are not assumed.
#define SPX_FIT_INLINE inline __attribute__((always_inline))

template <class V> SPX_FIT_INLINE void load_entries(V& v, const double* x)
{
    __builtin_memcpy(&v, x, sizeof v);
}

template <class V> SPX_FIT_INLINE void store_entries(double* x, const V& v)
{
    __builtin_memcpy(x, &v, sizeof v);
}

template <class V> SPX_FIT_INLINE void splat_entries(V& v, double w)
{
    // w - 0 is w to the bit, -0 and NaN included: w in every lane.
    v = w - V{};
}

// x_r -= f_c x_i for the C rows to[c], the pivot row x_i unchanged by them.
template <class V, int C>
SPX_FIT_INLINE void subtract_from_rows(double* const* to, const double* f, const double* xi, Eigen::Index columns)
{
    constexpr int W = Lanes<V>::W;
    Eigen::Index k = 0;
#pragma GCC unroll 2
    for (; k + W - 1 < columns; k += W) {
        V v;
        load_entries(v, xi + k);
        for (int c = 0; c < C; ++c) {
            V x;
            load_entries(x, to[c] + k);
            x = x - (f[c] - V{}) * v;
            store_entries(to[c] + k, x);
        }
    }
    for (; k < columns; ++k) {
        const double v = xi[k];
        for (int c = 0; c < C; ++c)
            to[c][k] -= f[c] * v;
    }
}

// A chain of steps that each take one multiple of their pivot row from
// the next row only: x_{s+1} -= f_s x_s for s = 0 ... L - 1 from x_0 on,
// the rows stride entries apart. Each group of entries goes down the chain
// with the row just made kept as the next step's pivot row: every entry
// sees the steps' products and differences in their order.
template <class V, int C>
SPX_FIT_INLINE void subtract_chain(double* x0, Eigen::Index stride, const double* f, Eigen::Index columns)
{
    constexpr int W = Lanes<V>::W;
    V fv[C];
    for (int s = 0; s < C; ++s)
        splat_entries(fv[s], f[s]);
    Eigen::Index k = 0;
#pragma GCC unroll 2
    for (; k + W - 1 < columns; k += W) {
        V v;
        load_entries(v, x0 + k);
        double* x = x0 + k;
        for (int s = 0; s < C; ++s) {
            x += stride;
            V y;
            load_entries(y, x);
            y = y - fv[s] * v;
            store_entries(x, y);
            v = y;
        }
    }
    for (; k < columns; ++k) {
        double v = x0[k];
        double* x = x0 + k;
        for (int s = 0; s < C; ++s) {
            x += stride;
            const double y = *x - f[s] * v;
            *x = y;
            v = y;
        }
    }
}

template <class V>
SPX_FIT_INLINE void subtract_chain(double* x0, Eigen::Index stride, const double* f, int L, Eigen::Index columns)
{
    for (; L >= 4; L -= 4, f += 4, x0 += 4 * stride)
        subtract_chain<V, 4>(x0, stride, f, columns);
    switch (L) {
    case 1:
        subtract_chain<V, 1>(x0, stride, f, columns);
        break;
    case 2:
        subtract_chain<V, 2>(x0, stride, f, columns);
        break;
    case 3:
        subtract_chain<V, 3>(x0, stride, f, columns);
        break;
    default:
        break;
    }
}

template <class V>
SPX_FIT_INLINE void subtract_from_rows(int count, double* const* to, const double* f, const double* xi,
                                       Eigen::Index columns)
{
    switch (count) {
    case 1:
        subtract_from_rows<V, 1>(to, f, xi, columns);
        break;
    case 2:
        subtract_from_rows<V, 2>(to, f, xi, columns);
        break;
    case 3:
        subtract_from_rows<V, 3>(to, f, xi, columns);
        break;
    case 4:
        subtract_from_rows<V, 4>(to, f, xi, columns);
        break;
    default:
        break;
    }
}

// x_i -= g_c x_c for the C rows from[c] in their order, each entry of x_i
// taking its C subtractions in turn.
template <class V, int C>
SPX_FIT_INLINE void subtract_rows(double* xi, const double* const* from, const double* g, Eigen::Index columns)
{
    constexpr int W = Lanes<V>::W;
    Eigen::Index k = 0;
#pragma GCC unroll 2
    for (; k + W - 1 < columns; k += W) {
        V v;
        load_entries(v, xi + k);
        for (int c = 0; c < C; ++c) {
            V x;
            load_entries(x, from[c] + k);
            v = v - (g[c] - V{}) * x;
        }
        store_entries(xi + k, v);
    }
    for (; k < columns; ++k) {
        double v = xi[k];
        for (int c = 0; c < C; ++c)
            v -= g[c] * from[c][k];
        xi[k] = v;
    }
}

template <class V>
SPX_FIT_INLINE void subtract_rows(int count, double* xi, const double* const* from, const double* g,
                                  Eigen::Index columns)
{
    switch (count) {
    case 1:
        subtract_rows<V, 1>(xi, from, g, columns);
        break;
    case 2:
        subtract_rows<V, 2>(xi, from, g, columns);
        break;
    case 3:
        subtract_rows<V, 3>(xi, from, g, columns);
        break;
    case 4:
        subtract_rows<V, 4>(xi, from, g, columns);
        break;
    default:
        break;
    }
}

// subtract_rows, then the division of each entry by d, in one pass: the
// quotients summed into the lanes of sums for their finiteness, the entries
// past the last whole group into tail.
template <class V, int C>
SPX_FIT_INLINE void subtract_rows_divide(double* xi, const double* const* from, const double* g, double d,
                                         Eigen::Index columns, V& sums, double& tail)
{
    constexpr int W = Lanes<V>::W;
    V dp;
    splat_entries(dp, d);
    V s = sums;
    Eigen::Index k = 0;
#pragma GCC unroll 2
    for (; k + W - 1 < columns; k += W) {
        V v;
        load_entries(v, xi + k);
        for (int c = 0; c < C; ++c) {
            V x;
            load_entries(x, from[c] + k);
            v = v - (g[c] - V{}) * x;
        }
        const V y = v / dp;
        store_entries(xi + k, y);
        s = s + y;
    }
    sums = s;
    for (; k < columns; ++k) {
        double v = xi[k];
        for (int c = 0; c < C; ++c)
            v -= g[c] * from[c][k];
        const double y = v / d;
        xi[k] = y;
        tail += y;
    }
}

// A chain of the back substitution's rows that each take one multiple of
// the row after them only, then their division: x_s = (x_s - g_s x_{s+1}) / d_s
// for the rows x_0, x_0 - stride, ... (L of them), x_0 + stride done. Each
// group of entries goes up the chain with the row just made kept for the
// next: every entry sees the same product, difference and quotient as in
// subtract_rows_divide, and the quotients' finiteness goes to the sums.
template <class V, int C>
SPX_FIT_INLINE void divide_chain(double* x0, Eigen::Index stride, const double* g, const double* d,
                                 Eigen::Index columns, V& sums, double& tail)
{
    constexpr int W = Lanes<V>::W;
    V gv[C], dv[C];
    for (int s = 0; s < C; ++s) {
        splat_entries(gv[s], g[s]);
        splat_entries(dv[s], d[s]);
    }
    V acc = sums;
    Eigen::Index k = 0;
    for (; k + W - 1 < columns; k += W) {
        V v;
        load_entries(v, x0 + stride + k);
        double* x = x0 + k;
        for (int s = 0; s < C; ++s, x -= stride) {
            V y;
            load_entries(y, x);
            y = y - gv[s] * v;
            y = y / dv[s];
            store_entries(x, y);
            acc = acc + y;
            v = y;
        }
    }
    sums = acc;
    for (; k < columns; ++k) {
        double v = x0[stride + k];
        double* x = x0 + k;
        for (int s = 0; s < C; ++s, x -= stride) {
            double y = *x;
            y -= g[s] * v;
            y = y / d[s];
            *x = y;
            tail += y;
            v = y;
        }
    }
}

template <class V>
SPX_FIT_INLINE void divide_chain(double* x0, Eigen::Index stride, const double* g, const double* d, int L,
                                 Eigen::Index columns, V& sums, double& tail)
{
    for (; L >= 4; L -= 4, g += 4, d += 4, x0 -= 4 * stride)
        divide_chain<V, 4>(x0, stride, g, d, columns, sums, tail);
    switch (L) {
    case 1:
        divide_chain<V, 1>(x0, stride, g, d, columns, sums, tail);
        break;
    case 2:
        divide_chain<V, 2>(x0, stride, g, d, columns, sums, tail);
        break;
    case 3:
        divide_chain<V, 3>(x0, stride, g, d, columns, sums, tail);
        break;
    default:
        break;
    }
}

template <class V>
SPX_FIT_INLINE void subtract_rows_divide(int count, double* xi, const double* const* from, const double* g, double d,
                                         Eigen::Index columns, V& sums, double& tail)
{
    switch (count) {
    case 0:
        subtract_rows_divide<V, 0>(xi, from, g, d, columns, sums, tail);
        break;
    case 1:
        subtract_rows_divide<V, 1>(xi, from, g, d, columns, sums, tail);
        break;
    case 2:
        subtract_rows_divide<V, 2>(xi, from, g, d, columns, sums, tail);
        break;
    case 3:
        subtract_rows_divide<V, 3>(xi, from, g, d, columns, sums, tail);
        break;
    case 4:
        subtract_rows_divide<V, 4>(xi, from, g, d, columns, sums, tail);
        break;
    default:
        break;
    }
}

// band_solve by rows over factors made already: band_replay's operations,
// the combinations of a step taken side by side, W entries of a row at a
// time. The width changes only how many entries one instruction takes:
// every entry sees the same operations in the same order, each rounded the
// same, so the solution is the same to the bit whatever the width.
template <class V>
SPX_FIT_INLINE bool band_solve_factored_in(const BandFactors& F, double* data, Eigen::Index stride,
                                           Eigen::Index columns, Eigen::Index count)
{
    const int n = F.n, kl = F.kl, ku = F.ku;
    auto row = [data, stride](int r) { return data + Eigen::Index(r) * stride; };
    // The factors read through pointers of their own, set once: the
    // entries' stores would otherwise make the compiler read the factors'
    // fields again for every one of them.
    const int* const pivots = F.pivots.data();
    const double* const factors = F.factors.data();
    const double* const band = F.a.data();
    const size_t width = size_t(F.width);
    double f[kRowsAtOnce];
    double* to[kRowsAtOnce];
    const double* from[kRowsAtOnce];
    // The chains are those of any solve whose rows lie apart and whose back
    // substitution reaches rows of the data only: the first such solve
    // finds and keeps them, the others take them as kept.
    const bool alike = stride > 0 && count >= n;
    const int* const down = alike && F.chained ? F.down.data() : nullptr;
    const int* const up = alike && F.chained ? F.up.data() : nullptr;
    int* keptDown = nullptr;
    int* keptUp = nullptr;
    if (alike && !F.chained) {
        // Written for every step and row the solve starts at.
        F.down.resize(size_t(n));
        F.up.resize(size_t(n));
        keptDown = F.down.data();
        keptUp = F.up.data();
    }
    // The reduction: the swap of a step, then the multiples of its pivot row
    // taken from the rows below, which read only the pivot row. The factor
    // of step i for row i + 1 + e is factors[i kl + e] (F.factor).
    for (int i = 0; i < n; ++i) {
        const int pivot = pivots[i];
        if (pivot != i) {
            double* const xa = row(i);
            double* const xb = row(pivot);
            for (Eigen::Index k = 0; k < columns; ++k)
                std::swap(xa[k], xb[k]);
        }
        if (down && down[i] > 0) {
            const int L = down[i];
            double chain[kChainSteps];
            for (int s = 0; s < L; ++s)
                chain[s] = factors[size_t(i + s) * size_t(kl)];
            subtract_chain<V>(row(i), stride, chain, L, columns);
            i += L - 1;
            continue;
        }
        if (keptDown)
            keptDown[i] = 0;
        const double* const xi = row(i);
        const int below = std::min(n - 1 - i, kl);
        const double* const fi = factors + size_t(i) * size_t(kl);
        double* xr = row(i);
        int held = 0;
        for (int e = 0; e < below; ++e) {
            xr += stride;
            const double fr = fi[e];
            if (fr == 0.0)
                continue;
            f[held] = fr;
            to[held] = xr;
            if (++held == kRowsAtOnce) {
                subtract_from_rows<V>(held, to, f, xi, columns);
                held = 0;
            }
        }
        if (!down && held == 1 && to[0] == xi + stride) {
            // The step takes from the next row only: so may the steps
            // after it, which then need no swap, and the nearly
            // tridiagonal systems of interpolation are mostly such chains.
            double chain[kChainSteps];
            chain[0] = f[0];
            int L = 1;
            while (L < kChainSteps && i + L < n - 1) {
                const int s = i + L;
                if (pivots[s] != s)
                    break;
                const double* const fs = factors + size_t(s) * size_t(kl);
                if (fs[0] == 0.0)
                    break;
                const int belowS = std::min(n - 1 - s, kl);
                int e = 1;
                while (e < belowS && fs[e] == 0.0)
                    ++e;
                if (e < belowS)
                    break;
                chain[L++] = fs[0];
            }
            if (keptDown)
                keptDown[i] = L;
            subtract_chain<V>(row(i), stride, chain, L, columns);
            i += L - 1;
            continue;
        }
        subtract_from_rows<V>(held, to, f, xi, columns);
    }
    // The back substitution: a row takes the multiples of the rows after it
    // in their order, then its division. The division is the last that
    // writes a row: the row is read there for its finiteness, while in the
    // cache, rather than all rows again afterwards: the quotients are summed,
    // a sum for each lane.
    // Row i's entry of column i + e is ai[e] (F.at).
    V sums;
    splat_entries(sums, 0.0);
    double tail = 0.0;
    for (int i = n - 1; i >= 0; --i) {
        double* const xi = row(i);
        const double* const ai = band + size_t(i) * width + size_t(kl);
        if (up && up[i] > 0) {
            const int L = up[i];
            double chainG[kChainSteps], chainD[kChainSteps];
            for (int s = 0; s < L; ++s) {
                chainG[s] = ai[1 - Eigen::Index(s) * Eigen::Index(width)];
                chainD[s] = ai[-Eigen::Index(s) * Eigen::Index(width)];
            }
            divide_chain<V>(xi, stride, chainG, chainD, L, columns, sums, tail);
            i -= L - 1;
            continue;
        }
        if (keptUp)
            keptUp[i] = 0;
        const int after = std::min(n - 1 - i, kl + ku);
        const double d = ai[0];
        const double* xc = xi;
        int held = 0;
        for (int e = 1; e <= after; ++e) {
            xc += stride;
            const double g = ai[e];
            if (g == 0.0)
                continue;
            if (held == kRowsAtOnce) {
                subtract_rows<V>(held, xi, from, f, columns);
                held = 0;
            }
            f[held] = g;
            from[held] = xc;
            ++held;
        }
        if (!up && held == 1 && from[0] == xi + stride && i < count) {
            // The row takes from the next row only: so may the rows before
            // it, as in the nearly tridiagonal systems of interpolation.
            double chainG[kChainSteps], chainD[kChainSteps];
            chainG[0] = f[0];
            chainD[0] = d;
            int L = 1;
            while (L < kChainSteps && i - L >= 0) {
                const int r = i - L;
                const double* const ar = band + size_t(r) * width + size_t(kl);
                if (ar[1] == 0.0)
                    break;
                const int afterR = std::min(n - 1 - r, kl + ku);
                int e = 2;
                while (e <= afterR && ar[e] == 0.0)
                    ++e;
                if (e <= afterR)
                    break;
                chainG[L] = ar[1];
                chainD[L] = ar[0];
                ++L;
            }
            if (keptUp)
                keptUp[i] = L;
            divide_chain<V>(xi, stride, chainG, chainD, L, columns, sums, tail);
            i -= L - 1;
            continue;
        }
        if (i >= count) {
            subtract_rows<V>(held, xi, from, f, columns);
            for (Eigen::Index k = 0; k < columns; ++k)
                xi[k] /= d;
            continue;
        }
        subtract_rows_divide<V>(held, xi, from, f, d, columns, sums, tail);
    }
    if (keptDown)
        F.chained = true;
    double sum = tail;
    for (int l = 0; l < Lanes<V>::W; ++l)
        sum += sums[l];
    // Finite throughout, as Eigen's allFinite reads it: the rows the
    // divisions read, and any rows past the system's. A sum stays infinite
    // or NaN once a term is, in whatever order it is taken, so a finite one
    // has finite terms only; one that is not may have overflowed from finite
    // terms, and the rows are read again then.
    if (!(sum - sum == 0.0)) {
        const Eigen::Index divided = std::min(Eigen::Index(n), count);
        for (Eigen::Index r = 0; r < divided; ++r) {
            const double* const x = data + r * stride;
            for (Eigen::Index k = 0; k < columns; ++k)
                if (!(x[k] - x[k] == 0.0))
                    return false;
        }
    }
    for (Eigen::Index r = n; r < count; ++r) {
        const double* const x = data + r * stride;
        for (Eigen::Index k = 0; k < columns; ++k)
            if (!(x[k] - x[k] == 0.0))
                return false;
    }
    return true;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The same solve compiled for the 256-bit registers; only the AVX
// instructions are allowed here, not fused multiply-adds, so every product
// and difference stays rounded on its own.
__attribute__((target("avx"), noinline)) bool band_solve_factored_wide(const BandFactors& F, double* data,
                                                                      Eigen::Index stride, Eigen::Index columns,
                                                                      Eigen::Index count)
{
    return band_solve_factored_in<entry_quad>(F, data, stride, columns, count);
}

bool wide_entries_available()
{
    // The processor's AVX with the system saving its registers, as the
    // compiler's own check reads them.
    static const bool available = __builtin_cpu_supports("avx");
    return available;
}

// The same solve compiled for the 512-bit registers. AVX-512 has fused
// multiply-adds of its own, which the compiler would otherwise contract
// products and differences into: contraction is off here, so every product
// and difference stays rounded on its own.
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
__attribute__((target("avx512f"), noinline)) bool band_solve_factored_wider(const BandFactors& F, double* data,
                                                                           Eigen::Index stride, Eigen::Index columns,
                                                                           Eigen::Index count)
{
    return band_solve_factored_in<entry_oct>(F, data, stride, columns, count);
}
#pragma GCC pop_options

bool wider_entries_available()
{
    // The processor's AVX-512 foundation with the system saving its mask and
    // 512-bit registers, as the compiler's own check reads them (it tests
    // the system's register state before the processor's bit).
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}
#endif

// band_solve_factored_in at the widest entries the machine takes: the same
// solution either way.
bool band_solve_factored(const BandFactors& F, double* data, Eigen::Index stride, Eigen::Index columns,
                         Eigen::Index count)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (columns >= 8 && wider_entries_available())
        return band_solve_factored_wider(F, data, stride, columns, count);
    if (columns >= 4 && wide_entries_available())
        return band_solve_factored_wide(F, data, stride, columns, count);
#endif
    return band_solve_factored_in<entry_pair>(F, data, stride, columns, count);
}

// A factored interpolation matrix with what it was made from.
struct InterpolationSystem {
    bool valid = false;
    int p = 0, m = 0, ks = 0, ke = 0;
    std::vector<double> t, U;
    BandFactors F;
};

// The last few systems of the live operation, the oldest replaced first: a
// skin's profiles come in the order of their stations, which alternates
// between a few parameter lists, and a grid's fit alternates between its two
// directions. They belong to the operation scope numbered `scope` alone.
struct InterpolationSystems {
    static constexpr int kCount = 8;
    static constexpr int kLongest = 1024;
    InterpolationSystem systems[kCount];
    int next = 0;
    // Slots [0, used) were made since the last Forget; the others match
    // nothing and hold no more room than a Forget leaves.
    int used = 0;
    unsigned long scope = 0;

    // A slot's room up to this many values outlives its system: operations
    // called over and over would otherwise grow the same few lists afresh
    // every time. At most kCount slots of it stay with the thread.
    static constexpr size_t kRoomKept = 1024;

    // Nothing kept: every slot matches nothing until it is made again, and
    // only a small slot's room is held.
    void Forget()
    {
        for (int k = 0; k < used; ++k) {
            InterpolationSystem& e = systems[k];
            size_t const room = e.t.capacity() + e.U.capacity() + e.F.a.capacity() + e.F.factors.capacity() +
                                (e.F.pivots.capacity() + e.F.down.capacity() + e.F.up.capacity() + 1) / 2;
            if (room <= kRoomKept)
                e.valid = false;
            else
                e = InterpolationSystem();
        }
        next = 0;
        used = 0;
        scope = 0;
    }
};

thread_local InterpolationSystems t_interpolations;

// The live outermost operation scope on the thread, never 0, told apart from
// every earlier one; 0 when none is live.
thread_local unsigned long t_operation = 0;
thread_local unsigned long t_operation_depth = 0;
thread_local unsigned long t_operations_opened = 0;

bool same_bits(const std::vector<double>& a, const double* b, size_t count)
{
    return a.size() == count && (count == 0 || std::memcmp(a.data(), b, sizeof(double) * count) == 0);
}

#if defined(__SSE2__)
// spx::basis at two parameters side by side, u0 in span0 into N0 and u1 in
// span1 into N1, the first in the lower lane: each lane takes the steps of
// the one-parameter loop on its own values, the same differences, sums,
// quotients and products, each rounded once and none fused. An empty span's
// quotient is +0 as there; the mask of den != 0 holds for NaN as the test
// does, and the quotient it masks off is not read. P > 0 is p.
template <int P>
void basis_pair(const double* U, int span0, int span1, double u0, double u1, int p, double* N0, double* N1)
{
    const int degree = P > 0 ? P : p;
    __m128d left[kMaxDegree + 2], right[kMaxDegree + 2], N[kMaxDegree + 2];
    const __m128d u = _mm_set_pd(u1, u0);
    const __m128d zero = _mm_setzero_pd();
    N[0] = _mm_set1_pd(1.0);
    for (int j = 1; j <= degree; ++j) {
        left[j] = _mm_sub_pd(u, _mm_set_pd(U[span1 + 1 - j], U[span0 + 1 - j]));
        right[j] = _mm_sub_pd(_mm_set_pd(U[span1 + j], U[span0 + j]), u);
        __m128d saved = zero;
        for (int r = 0; r < j; ++r) {
            const __m128d den = _mm_add_pd(right[r + 1], left[j - r]);
            const __m128d temp = _mm_and_pd(_mm_cmpneq_pd(den, zero), _mm_div_pd(N[r], den));
            N[r] = _mm_add_pd(saved, _mm_mul_pd(right[r + 1], temp));
            saved = _mm_mul_pd(left[j - r], temp);
        }
        N[j] = saved;
    }
    for (int j = 0; j <= degree; ++j) {
        _mm_storel_pd(N0 + j, N[j]);
        _mm_storeh_pd(N1 + j, N[j]);
    }
}
#endif

// The factors of the interpolation matrix through m + 1 points at t[0..m]
// with ks start and ke end derivatives of degree p on the knots U, or null
// when it is singular. The rows in order: point 0, start derivatives, inner
// points, end derivatives (reversed order), last point, which keeps the
// matrix banded; with no derivatives they are interpolate_rows' rows.
// The matrix is a function of these alone: the profiles of a skin through
// like sections and the rows or columns of a grid come to the same ones to
// the bit, and only their points differ. The same bits make the same rows
// and the same reduction, so the factors kept are those made anew. A long
// list is factored into `own` only: it would hold its memory for the rest
// of the thread. Outside an operation scope nothing is kept or served, and
// a scope never meets another's systems.
// t and U hold tCount and uCount values.
const BandFactors* interpolation_factors(int p, int m, int ks, int ke, const double* t, size_t tCount,
                                         const double* U, size_t uCount, InterpolationSystem& own)
{
    InterpolationSystems& kept = t_interpolations;
    const int ncp = m + 1 + ks + ke, n = ncp - 1;
    const bool keep = t_operation != 0 && ncp <= InterpolationSystems::kLongest;
    if (keep && kept.scope != t_operation) {
        kept.Forget();
        kept.scope = t_operation;
    }
    if (keep)
        for (InterpolationSystem& e : kept.systems)
            if (e.valid && e.p == p && e.m == m && e.ks == ks && e.ke == ke && same_bits(e.t, t, tCount) &&
                same_bits(e.U, U, uCount))
                return &e.F;
    InterpolationSystem& made = keep ? kept.systems[kept.next] : own;
    if (keep) {
        kept.next = (kept.next + 1) % InterpolationSystems::kCount;
        kept.used = std::min(kept.used + 1, InterpolationSystems::kCount);
    }
    // The slot matches nothing until it is whole; the rows are made from
    // its copy of the knots.
    made.valid = false;
    made.U.assign(U, U + uCount);
    const std::vector<double>& knots = made.U;
    // Each of the ncp rows has at most p + 1 entries.
    const size_t room = size_t(ncp) * size_t(p + 1);
    // The inner rows' spans are walked to where the knots never fall.
    int from = knots.size() == size_t(n + p + 2) ? p : -1;
    for (int i = p; from >= 0 && i <= n; ++i)
        if (!(knots[size_t(i)] <= knots[size_t(i) + 1]))
            from = -1;
    auto factor = [&](auto& T) {
        int row = 0;
        value_row(row++, n, p, t[0], knots, T);
        for (int k = 1; k <= ks; ++k)
            deriv_row(row++, n, p, t[0], k, knots, T);
        for (int i = 1; i < m; ++i)
            value_row(row++, n, p, t[i], knots, T, &from);
        for (int k = ke; k >= 1; --k)
            deriv_row(row++, n, p, t[m], k, knots, T);
        // A single point is the first and the last.
        if (m > 0)
            value_row(row++, n, p, t[m], knots, T);
        return band_factor(ncp, T, made.F);
    };
    // A small system's entries stay on the stack: the same entries in the
    // same order.
    constexpr size_t kStackEntries = 512;
    bool factored;
    if (ks == 0 && ke == 0 && room <= kStackEntries) {
        // Points only: each row's basis values kept where they are made, p + 1
        // of them from N + r (p + 1); value_row's entries are those of them
        // that are not zero, from the first such to the last, which bound
        // the band.
        double N[kStackEntries];
        int spans[kStackEntries], firsts[kStackEntries], lasts[kStackEntries];
        int kl = 0, ku = 0;
        for (int r = 0; r <= m; ++r)
            spans[r] = r > 0 && r < m ? walk_span(n, p, t[r], knots, from) : find_span(n, p, t[r], knots);
        int r = 0;
#if defined(__SSE2__)
        for (; r + 1 <= m; r += 2) {
            double* const w = N + size_t(r) * size_t(p + 1);
            if (p == 3)
                basis_pair<3>(knots.data(), spans[r], spans[r + 1], t[r], t[r + 1], 3, w, w + 4);
            else
                basis_pair<0>(knots.data(), spans[r], spans[r + 1], t[r], t[r + 1], p, w, w + p + 1);
        }
#endif
        for (; r <= m; ++r)
            basis_funs(spans[r], t[r], p, knots, N + size_t(r) * size_t(p + 1));
        for (int r = 0; r <= m; ++r) {
            const double* const w = N + size_t(r) * size_t(p + 1);
            const int span = spans[r];
            int first = 0, last = p;
            while (first <= p && w[first] == 0.0)
                ++first;
            while (last > first && w[last] == 0.0)
                --last;
            firsts[r] = first;
            lasts[r] = last;
            if (first <= p) {
                kl = std::max(kl, r - (span - p + first));
                ku = std::max(ku, span - p + last - r);
            }
        }
        auto fill = [&](BandFactors& B) {
            // Row r's entry of column spans[r] - p + j is band[at + j] (B.at).
            double* const band = B.a.data();
            const std::ptrdiff_t width = B.width, kl = B.kl;
            for (int r = 0; r <= m; ++r) {
                const double* const w = N + size_t(r) * size_t(p + 1);
                const std::ptrdiff_t at = std::ptrdiff_t(r) * width + kl + (spans[r] - p - r);
                for (int j = firsts[r]; j <= lasts[r]; ++j)
                    if (w[j] != 0.0)
                        band[at + j] += w[j];
            }
        };
        factored = band_factor_filled(ncp, kl, ku, fill, made.F);
    } else if (room <= kStackEntries) {
        StackEntry held[kStackEntries];
        StackEntries T{held, 0};
        factored = factor(T);
    } else {
        std::vector<Trip> T;
        T.reserve(room);
        factored = factor(T);
    }
    if (!factored)
        return nullptr;
    if (keep) {
        made.p = p;
        made.m = m;
        made.ks = ks;
        made.ke = ke;
        made.t.assign(t, t + tCount);
        made.valid = true;
    }
    return &made.F;
}
}  // namespace

bool interpolate(const std::vector<V3>& Q, const std::vector<double>& t, int p,
                 const std::vector<V3>& ds, const std::vector<V3>& de, Crv& out,
                 const std::vector<double>* knots)
{
    int m = int(Q.size()) - 1;
    int ks = int(ds.size()), ke = int(de.size());
    int ncp = m + 1 + ks + ke;
    int n = ncp - 1;
    // A point for each parameter read.
    if (m < 0 || int(t.size()) <= m || p > n)
        return false;
    std::vector<double> U;
    if (knots) {
        U = *knots;
    } else {
        // §9.2.2: knots from parameters padded for the derivative rows
        U.assign(size_t(n + p + 2), 0.0);
        for (int i = 0; i <= p; ++i) {
            U[i] = t.front();
            U[n + 1 + i] = t.back();
        }
        // averaging over an extended parameter list that repeats the end
        // parameters once per derivative row
        std::vector<double> te;
        for (int i = 0; i < ks; ++i)
            te.push_back(t.front());
        te.insert(te.end(), t.begin(), t.end());
        for (int i = 0; i < ke; ++i)
            te.push_back(t.back());
        for (int j = 1; j <= n - p; ++j) {
            double s = 0;
            for (int i = j; i <= j + p - 1; ++i)
                s += te[i];
            U[j + p] = s / p;
        }
    }
    if (int(U.size()) != n + p + 2)
        return false;
    Eigen::MatrixXd R(ncp, 3);
    int row = 0;
    // rows in order: point 0, start derivatives, inner points, end
    // derivatives (reversed order), last point: keeps the matrix banded
    R.row(row++) = Q[0].transpose();
    for (int k = 1; k <= ks; ++k)
        R.row(row++) = ds[k - 1].transpose();
    for (int i = 1; i < m; ++i)
        R.row(row++) = Q[i].transpose();
    for (int k = ke; k >= 1; --k)
        R.row(row++) = de[k - 1].transpose();
    if (m > 0)
        R.row(row++) = Q[m].transpose();
    InterpolationSystem own;
    const BandFactors* const F = interpolation_factors(p, m, ks, ke, t.data(), t.size(), U.data(), U.size(), own);
    if (!F || !band_replay_blocks(*F, R))
        return false;
    Eigen::MatrixXd const& X = R;
    out.p = p;
    out.U = U;
    out.rational = false;
    out.two_d = false;
    out.P.resize(ncp);
    for (int i = 0; i < ncp; ++i)
        out.P[i] = V4(X(i, 0), X(i, 1), X(i, 2), 1.0);
    // end points exactly
    out.P.front().head<3>() = Q.front();
    out.P.back().head<3>() = Q.back();
    return true;
}

bool interpolate_rows(const std::vector<double>& t, int p, const std::vector<double>& knots, RowMatrix& R)
{
    return interpolate_rows(t, p, knots, R.data(), R.outerStride(), R.cols(), R.rows());
}

bool interpolate_rows(const std::vector<double>& t, int p, const std::vector<double>& knots, double* data,
                      Eigen::Index stride, Eigen::Index columns, Eigen::Index count)
{
    return interpolate_rows(t.data(), int(t.size()), p, knots.data(), int(knots.size()), data, stride, columns,
                            count);
}

bool interpolate_rows(const double* t, int points, int p, const double* knots, int knotCount, double* data,
                      Eigen::Index stride, Eigen::Index columns, Eigen::Index count)
{
    const int m = points - 1;
    if (m < 0 || p > m || knotCount != m + p + 2 || count != m + 1)
        return false;
    InterpolationSystem own;
    const BandFactors* const F = interpolation_factors(p, m, 0, 0, t, size_t(points), knots, size_t(knotCount), own);
    return F && band_solve_factored(*F, data, stride, columns, count);
}

bool interpolate_many(const std::vector<std::vector<V3>>& lists, const std::vector<double>& t, int p,
                      const std::vector<double>& knots, std::vector<std::vector<V3>>& out)
{
    const int m = int(t.size()) - 1;
    const int count = int(lists.size());
    if (m < 0 || p > m || int(knots.size()) != m + p + 2)
        return false;
    for (const auto& Q : lists)
        if (int(Q.size()) != m + 1)
            return false;
    std::vector<Trip> T;
    T.reserve(size_t(m + 1) * size_t(p + 1));
    RowMatrix R(m + 1, 3 * count);
    for (int i = 0; i <= m; ++i) {
        value_row(i, m, p, t[i], knots, T);
        for (int k = 0; k < count; ++k)
            R.block<1, 3>(i, 3 * k) = lists[k][i].transpose();
    }
    if (!band_solve(m + 1, T, R))
        return false;
    out.assign(size_t(count), std::vector<V3>(size_t(m) + 1));
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i <= m; ++i)
            out[k][i] = R.block<1, 3>(i, 3 * k).transpose();
        out[k].front() = lists[k].front();
        out[k].back() = lists[k].back();
    }
    return true;
}

bool least_squares(const std::vector<V3>& Q, const std::vector<double>& t, int p,
                   int ncp, const std::vector<V3>& ds, const std::vector<V3>& de,
                   Crv& out, const std::vector<double>* knots)
{
    int m = int(Q.size()) - 1;
    int ks = int(ds.size()), ke = int(de.size());
    int n = ncp - 1;
    if (p > n || ncp > m + 1 + ks + ke)
        return false;
    if (ncp == m + 1 + ks + ke)
        return interpolate(Q, t, p, ds, de, out, knots);
    std::vector<double> U = knots ? *knots : knots_approx(t, p, ncp);
    if (int(U.size()) != n + p + 2)
        return false;
    // fixed: P0 = Q0, Pn = Qm; derivative constraints fix the next ks / ke
    // control points from the previous ones (A9.7 with §9.4.2 end rows)
    std::vector<V4> P(ncp, V4::Zero());
    P[0] = V4(Q[0][0], Q[0][1], Q[0][2], 1);
    P[n] = V4(Q[m][0], Q[m][1], Q[m][2], 1);
    // derivative k at the start involves P0..Pk; solve for Pk
    auto endpoint_ders = [&](bool start, int k, const V3& D) -> bool {
        double u = start ? t.front() : t.back();
        int span = find_span(n, p, u, U);
        std::vector<std::vector<double>> nd;
        ders_basis_funs(span, u, p, k, U, nd);
        int base = span - p;
        int idx = start ? k : n - k;
        V3 rhs = D;
        double coef = 0;
        for (int j = 0; j <= p; ++j) {
            int g = base + j;
            if (g == idx)
                coef = nd[k][j];
            else if ((start && g < idx) || (!start && g > idx))
                rhs -= nd[k][j] * P[g].head<3>();
        }
        if (std::fabs(coef) < 1e-300)
            return false;
        P[idx].head<3>() = rhs / coef;
        P[idx][3] = 1;
        return true;
    };
    for (int k = 1; k <= ks; ++k)
        if (!endpoint_ders(true, k, ds[k - 1]))
            return false;
    for (int k = 1; k <= ke; ++k)
        if (!endpoint_ders(false, k, de[k - 1]))
            return false;
    int lo = ks + 1, hi = n - ke - 1;  // free control points
    int nf = hi - lo + 1;
    if (nf < 0)
        return false;
    if (nf > 0) {
        std::vector<Trip> T;
        Eigen::MatrixXd R(m - 1 > 0 ? m - 1 : 1, 3);
        R.setZero();
        for (int k = 1; k < m; ++k) {
            int span = find_span(n, p, t[k], U);
            double N[kMaxDegree + 2];
            basis_funs(span, t[k], p, U, N);
            V3 r = Q[k];
            for (int j = 0; j <= p; ++j) {
                int g = span - p + j;
                if (g < lo || g > hi)
                    r -= N[j] * P[g].head<3>();
                else if (N[j] != 0.0)
                    T.emplace_back(k - 1, g - lo, N[j]);
            }
            R.row(k - 1) = r.transpose();
        }
        SpMat A(std::max(m - 1, 1), nf);
        A.setFromTriplets(T.begin(), T.end());
        SpMat NtN = A.transpose() * A;
        Eigen::MatrixXd rhs = A.transpose() * R;
        Eigen::SimplicialLDLT<SpMat> ch;
        ch.compute(NtN);
        if (ch.info() != Eigen::Success)
            return false;
        Eigen::MatrixXd X = ch.solve(rhs);
        if (ch.info() != Eigen::Success || !all_finite(X))
            return false;
        for (int i = 0; i < nf; ++i)
            P[lo + i] = V4(X(i, 0), X(i, 1), X(i, 2), 1.0);
    }
    out.p = p;
    out.U = U;
    out.P = std::move(P);
    out.rational = false;
    out.two_d = false;
    return true;
}

double max_error(const Crv& c, const std::vector<V3>& Q, const std::vector<double>& t)
{
    double e = 0;
    for (size_t k = 0; k < Q.size(); ++k)
        e = std::max(e, (curve_point(c, t[k]) - Q[k]).norm());
    return e;
}

bool approximate_tol(const std::vector<V3>& Q, const std::vector<double>& t, int p,
                     double tol, const std::vector<V3>& ds, const std::vector<V3>& de,
                     Crv& out, int cap)
{
    int m = int(Q.size()) - 1;
    int maxcp = m + 1 + int(ds.size()) + int(de.size());
    if (cap > 0)
        maxcp = std::min(maxcp, cap);
    int lo = std::max(p + 1, int(ds.size() + de.size()) + 2);
    if (lo > maxcp)
        return false;
    // the control count that meets the tolerance, found by doubling then
    // bisection (the error falls as control points are added)
    int ncp = lo;
    Crv best;
    bool have = false;
    int good = -1, bad = lo - 1;
    while (true) {
        Crv c;
        if (least_squares(Q, t, p, ncp, ds, de, c) && max_error(c, Q, t) <= tol) {
            best = c;
            have = true;
            good = ncp;
            break;
        }
        bad = ncp;
        if (ncp == maxcp)
            break;
        ncp = std::min(maxcp, ncp * 2);
    }
    if (!have)
        return false;
    while (good - bad > 1) {
        int mid = (good + bad) / 2;
        Crv c;
        if (least_squares(Q, t, p, mid, ds, de, c) && max_error(c, Q, t) <= tol) {
            best = c;
            good = mid;
        } else
            bad = mid;
    }
    out = best;
    return true;
}

void circle_arc(const V3& c, const V3& x, const V3& y, double a, double b,
                double start_deg, double end_deg, Crv& out)
{
    // A7.1 with the sectors equal in angle: 1..4 as the sweep is at most 90,
    // 180, 270 degrees or more
    double sweep = end_deg - start_deg;
    int ns = sweep <= 90.0 ? 1 : sweep <= 180.0 ? 2 : sweep <= 270.0 ? 3 : 4;
    double dth = sweep / ns * kDeg;
    double w1 = std::cos(dth / 2.0);
    double th = start_deg * kDeg;
    auto P = [&](double ang) { return V3(c + a * std::cos(ang) * x + b * std::sin(ang) * y); };
    out.p = 2;
    out.rational = true;
    out.two_d = false;
    out.P.assign(size_t(2 * ns + 1), V4::Zero());
    V3 P0 = P(th);
    out.P[0] = V4(P0[0], P0[1], P0[2], 1.0);
    for (int k = 1; k <= ns; ++k) {
        double a0 = th + (k - 1) * dth, a1 = th + k * dth;
        // middle point: meeting point of the end tangents of the sector
        // (for an ellipse the affine image of the circle's one)
        V3 mid = c + (a * std::cos((a0 + a1) / 2) * x + b * std::sin((a0 + a1) / 2) * y) / w1;
        V3 P2 = (k == ns && sweep == 360.0) ? P0 : P(a1);
        out.P[2 * k - 1] = V4(mid[0] * w1, mid[1] * w1, mid[2] * w1, w1);
        out.P[2 * k] = V4(P2[0], P2[1], P2[2], 1.0);
    }
    out.U.assign(size_t(2 * ns + 4), 0.0);
    for (int i = 0; i < 3; ++i) {
        out.U[i] = start_deg;
        out.U[2 * ns + 1 + i] = end_deg;
    }
    for (int k = 1; k < ns; ++k) {
        double kn = start_deg + k * sweep / ns;
        out.U[2 * k + 1] = out.U[2 * k + 2] = kn;
    }
}

}  // namespace spxfit

// ---------------------------------------------------------------- errors


namespace spxfit {
short fail(int type, const char* name)
{
    E_seterr(type, name);
    return 1;
}
void clear_error()
{
    E_clrerr();
}
}  // namespace spxfit

// Scopes nest: only the outermost one numbers the operation, and its end
// forgets the systems kept for it.
extern "C" void N_operation_begin(void)
{
    if (spxfit::t_operation_depth++ == 0) {
        if (++spxfit::t_operations_opened == 0)
            ++spxfit::t_operations_opened;
        spxfit::t_operation = spxfit::t_operations_opened;
    }
}

extern "C" void N_operation_end(void)
{
    if (spxfit::t_operation_depth == 0)
        return;
    if (--spxfit::t_operation_depth == 0) {
        spxfit::t_operation = 0;
        spxfit::t_interpolations.Forget();
    }
}
