#include "my_nurbs_crv.h"
#include "my_nurbs_crv_copy_internal.h"

#include "my_nurbs_kernels.h"
#include "my_nurbs_rows.h"
#include "my_nurbs_uncleared.h"

#include "GkCurveInternal.h"

#include "GkAxis2Placement.h"
#include "GkMemPool.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Reports one of the NURBS error numbers from this source.
#define MY_REPORT(code) gkos_C_ErrorMessage((long)(code), "my_nurbs_crv", __LINE__, nullptr)

namespace {

// Relative parameter tolerance of the basis-function maxima, and the weights
// a knot removal may create.
constexpr double cto = 1e-5;
constexpr double WMIN = 0.001;
constexpr double WMAX = 100.0;

// The iteration limit and samples per span of the maximum search.
constexpr int itl = MY_NURBS_ITL;
constexpr int nok = MY_NURBS_NOK;

bool my_is2d(double z) { return z == DBL_MAX; }
bool my_nonrational(double w) { return w == -DBL_MAX; }

// A degree the fixed tables hold (0 to DMAX - 1); anything else is error 3.
bool my_degree_fits(int p, int line)
{
    if (p < 0 || p >= DMAX) {
        gkos_C_ErrorMessage((long)QD_ERR_DEGREE, "my_nurbs_crv", (unsigned long)line, nullptr);
        return false;
    }
    return true;
}

// A knot vector the evaluators can walk for degree p: at least 2(p + 1)
// knots, so that both domain ends and every span of the domain exist.
bool my_knots_fit(qd_knotvector const* kv, int p, int line)
{
    if (!my_degree_fits(p, line))
        return false;
    if (!kv || !kv->knots || (long long)kv->last < 2LL * p + 1) {
        gkos_C_ErrorMessage((long)QD_ERR_EMPTY, "my_nurbs_crv", (unsigned long)line, nullptr);
        return false;
    }
    return true;
}

// A curve whose parts are all there and agree in size: knot last = point
// last + degree + 1 with at least degree + 1 points. Checked on every entry
// (a few compares) so that no table or array is read past its end.
bool my_curve_fits(qd_curve const* c, int min_degree, int line)
{
    if (!c || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots) {
        gkos_C_ErrorMessage((long)QD_ERR_CURVE, "my_nurbs_crv", (unsigned long)line, nullptr);
        return false;
    }
    int const p = c->degree;
    if (!my_degree_fits(p, line))
        return false;
    if (p < min_degree) {
        gkos_C_ErrorMessage((long)QD_ERR_DEGREE, "my_nurbs_crv", (unsigned long)line, nullptr);
        return false;
    }
    long long const n = c->polygon->last;
    long long const m = c->knotvector->last;
    if (n < p || m != n + p + 1) {
        gkos_C_ErrorMessage((long)QD_ERR_CURVE, "my_nurbs_crv", (unsigned long)line, nullptr);
        return false;
    }
    return true;
}

// Sum of the span's control points weighted by the basis values, keeping the
// 2-D and non-rational sentinels: a point carrying one makes the sum carry it.
void my_sum(qd_cpoint const* P, long first, int p, double const* N, qd_cpoint* S)
{
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    for (int j = 0; j <= p; ++j) {
        double const b = N[j];
        if (b == 0.0)
            continue;
        qd_cpoint const& q = P[first + j];
        if (b == 1.0) {
            x += q.x;
            y += q.y;
            z = (my_is2d(q.z) || my_is2d(z)) ? DBL_MAX : z + q.z;
            w = (my_nonrational(q.w) || my_nonrational(w)) ? -DBL_MAX : w + q.w;
        } else {
            x += b * q.x;
            y += b * q.y;
            z = (my_is2d(q.z) || my_is2d(z)) ? DBL_MAX : z + b * q.z;
            w = (my_nonrational(q.w) || my_nonrational(w)) ? -DBL_MAX : w + b * q.w;
        }
    }
    S->x = x;
    S->y = y;
    S->z = z;
    S->w = w;
}

// The Euclidean point of a summed homogeneous point.
void my_project(qd_cpoint const& S, qd_point* out)
{
    if (!my_nonrational(S.w)) {
        out->x = S.x / S.w;
        out->y = S.y / S.w;
        out->z = my_is2d(S.z) ? 0.0 : S.z / S.w;
    } else {
        out->x = S.x;
        out->y = S.y;
        out->z = my_is2d(S.z) ? 0.0 : S.z;
    }
}

// a P + b Q of two homogeneous points (sentinels kept).
inline qd_cpoint my_com(double a, qd_cpoint const& P, double b, qd_cpoint const& Q)
{
    qd_cpoint r;
    my_kernels::comcpt(a, P, b, Q, &r);
    return r;
}

// ---------------------------------------------------------------------------
// Single-block layout

constexpr unsigned long my_pad8(unsigned long size) { return (size + 7UL) & ~7UL; }

constexpr unsigned long MY_CURVE_RECORDS =
    my_pad8(sizeof(qd_curve)) + my_pad8(sizeof(qd_cpolygon)) + my_pad8(sizeof(qd_knotvector));

// Error number of sizes that do not make a single-block curve, 0 when they do.
int my_size_error(int n, int degree, int m)
{
    if (n < 0 || m < 0 || n > MY_NURB_CURVE_MAX_LAST || m > MY_NURB_CURVE_MAX_LAST + DMAX)
        return QD_ERR_RANGE;
    if (degree < 1 || degree >= DMAX)
        return QD_ERR_DEGREE;
    if (n < degree || (long long)m != (long long)n + degree + 1)
        return QD_ERR_CURVE;
    return 0;
}

// Points the parts of a curve laid out at the given address at each other.
void my_layout(qd_curve* curve, int n, short degree, int m)
{
    char* base = reinterpret_cast<char*>(curve);
    qd_cpolygon* polygon = reinterpret_cast<qd_cpolygon*>(base + my_pad8(sizeof(qd_curve)));
    qd_knotvector* kv =
        reinterpret_cast<qd_knotvector*>(base + my_pad8(sizeof(qd_curve)) + my_pad8(sizeof(qd_cpolygon)));
    double* knots = reinterpret_cast<double*>(base + MY_CURVE_RECORDS);
    qd_cpoint* points = reinterpret_cast<qd_cpoint*>(base + MY_CURVE_RECORDS + my_pad8(8UL * ((unsigned long)m + 1)));
    polygon->last = n;
    polygon->points = points;
    kv->last = m;
    kv->knots = knots;
    curve->polygon = polygon;
    curve->degree = degree;
    curve->knotvector = kv;
}

// Error number of a source record that cannot be copied, 0 when it can.
int my_source_error(qd_curve const* c)
{
    if (!c || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots)
        return QD_ERR_CURVE;
    int const n = c->polygon->last;
    int const m = c->knotvector->last;
    if (int e = my_size_error(n, c->degree, m))
        return e;
    double const* U = c->knotvector->knots;
    for (int i = 0; i < m; ++i)
        if (!(U[i] <= U[i + 1]))
            return QD_ERR_KNOTS;
    qd_cpoint const* P = c->polygon->points;
    bool const rational = !my_nonrational(P[0].w);
    for (int i = 0; i <= n; ++i) {
        if (!rational) {
            if (!my_nonrational(P[i].w))
                return QD_ERR_CURVE;
        } else if (!(P[i].w > 0.0)) {
            // Also a non-rational point among rational ones (w = -DBL_MAX).
            return QD_ERR_WEIGHT;
        }
    }
    return 0;
}

// A single-block result record: the supplied one when it has exactly the
// sizes, else null; nothing is written here.
bool my_matches(qd_curve const* c, int n, int m)
{
    return c && c->polygon && c->knotvector && c->polygon->points && c->knotvector->knots &&
           c->polygon->last == n && c->knotvector->last == m;
}

} // namespace

// ---------------------------------------------------------------------------
// Single-block curve records

unsigned long my_compute_nurb_curve_size(int n, int m)
{
    if (n < 0 || m < 0 || n > MY_NURB_CURVE_MAX_LAST || m > MY_NURB_CURVE_MAX_LAST + DMAX) {
        MY_REPORT(QD_ERR_RANGE);
        return 0;
    }
    return MY_CURVE_RECORDS + my_pad8(8UL * ((unsigned long)m + 1)) +
           my_pad8((unsigned long)sizeof(qd_cpoint) * ((unsigned long)n + 1));
}

short my_init_nurb_curve_memory(qd_curve* curve, int n, short degree, int m)
{
    if (!curve) {
        GK_REPORT(GK_NULL_POINTER);
        return 1;
    }
    if (int e = my_size_error(n, degree, m)) {
        MY_REPORT(e);
        return 1;
    }
    my_layout(curve, n, degree, m);
    return 0;
}

qd_curve* my_allocate_nurb_curve(int n, short degree, int m, GkMemPool const* pool)
{
    if (int e = my_size_error(n, degree, m)) {
        MY_REPORT(e);
        GK_REPORT(GK_NULL_POINTER);
        return nullptr;
    }
    unsigned long const size = my_compute_nurb_curve_size(n, m);
    void* block = gkos_Calloc(1, size, pool);
    if (!block) {
        GK_REPORT(GK_NULL_POINTER);
        return nullptr;
    }
    qd_curve* curve = static_cast<qd_curve*>(block);
    my_layout(curve, n, degree, m);
    return curve;
}

qd_curve* my_allocate_block_of_nurb_curves(long count, int n, short degree, int m, GkMemPool const* pool,
                                           GkTA<void*>& records)
{
    records.RemoveAll();
    int e = my_size_error(n, degree, m);
    unsigned long const size = e ? 0 : my_compute_nurb_curve_size(n, m);
    if (!e && (count < 1 || (unsigned long)count > MY_NURB_CURVE_MAX_BLOCK / size))
        e = QD_ERR_RANGE;
    if (e) {
        MY_REPORT(e);
        GK_REPORT(GK_NULL_POINTER);
        return nullptr;
    }
    records.SetSize((unsigned long)count);
    if (records.GetSize() != (unsigned long)count) {
        records.RemoveAll();
        GK_REPORT(GK_NULL_POINTER);
        return nullptr;
    }
    char* block = nullptr;
    try {
        block = static_cast<char*>(gkos_Calloc((unsigned long)count, size, pool));
    } catch (...) {
        records.RemoveAll();
        throw;
    }
    if (!block) {
        records.RemoveAll();
        GK_REPORT(GK_NULL_POINTER);
        return nullptr;
    }
    for (long i = 0; i < count; ++i) {
        qd_curve* curve = reinterpret_cast<qd_curve*>(block + (unsigned long)i * size);
        my_layout(curve, n, degree, m);
        records[(unsigned long)i] = curve;
    }
    return reinterpret_cast<qd_curve*>(block);
}

long my_copy_nurb_curve(qd_curve const* source, qd_curve* target)
{
    if (!target) {
        GK_REPORT(GK_NULL_POINTER);
        return GK_NULL_POINTER;
    }
    if (int e = my_source_error(source)) {
        MY_REPORT(e);
        GK_REPORT(GK_INVALID_INPUT);
        return GK_INVALID_INPUT;
    }
    int const n = source->polygon->last;
    int const m = source->knotvector->last;
    my_layout(target, n, source->degree, m);
    memmove(target->knotvector->knots, source->knotvector->knots, sizeof(double) * ((size_t)m + 1));
    memmove(target->polygon->points, source->polygon->points, sizeof(qd_cpoint) * ((size_t)n + 1));
    return GK_SUCCESS;
}

namespace {

// The copy of a source my_source_error has cleared.
qd_curve* my_copy_cleared(qd_curve const* source, GkMemPool const* pool)
{
    int const n = source->polygon->last;
    int const m = source->knotvector->last;
    // The knots and points fill the rest of the block exactly and are all
    // copied over: only the records in front of them are zeroed first, as a
    // zeroed block would have them.
    unsigned long const knotBytes = 8UL * ((unsigned long)m + 1);
    unsigned long const pointBytes = (unsigned long)sizeof(qd_cpoint) * ((unsigned long)n + 1);
    static_assert(sizeof(qd_cpoint) % 8 == 0, "points follow the knots without padding");
    unsigned long const size = my_compute_nurb_curve_size(n, m);
    GK_ASSERT(size == MY_CURVE_RECORDS + knotBytes + pointBytes);
    void* block = gkos_Malloc(size, pool);
    if (!block) {
        GK_REPORT(GK_NULL_POINTER);
        return nullptr;
    }
    memset(block, 0, MY_CURVE_RECORDS);
    qd_curve* copy = static_cast<qd_curve*>(block);
    my_layout(copy, n, source->degree, m);
    memcpy(copy->knotvector->knots, source->knotvector->knots, knotBytes);
    memcpy(copy->polygon->points, source->polygon->points, pointBytes);
    return copy;
}

// The knot and point tests of my_copies_valid that run along the whole
// record, two values at a time and without early exits: true only when every
// one of them passes (the knots ascend, no inner knot equals the one degree
// places on, every weight is within bounds or every point non-rational, and
// the points after the first are of the first one's kind with coordinates
// within range). False says nothing; the tests themselves then decide.
bool my_sweeps_pass(double const* u, int m, int p, qd_cpoint const* P, int n, bool three, bool rational)
{
#if defined(__SSE2__)
    __m128d const all = _mm_castsi128_pd(_mm_set1_epi32(-1));
    __m128d ascending = all, apart = all;
    int i = 0;
    for (; i + 2 <= m; i += 2)
        ascending = _mm_and_pd(ascending, _mm_cmple_pd(_mm_loadu_pd(u + i), _mm_loadu_pd(u + i + 1)));
    if (_mm_movemask_pd(ascending) != 3 || (i < m && !(u[i] <= u[i + 1])))
        return false;
    int j = p + 1;
    for (; j + 1 <= m - 2 * p - 1; j += 2)
        apart = _mm_and_pd(apart, _mm_cmpneq_pd(_mm_loadu_pd(u + j), _mm_loadu_pd(u + j + p)));
    if (_mm_movemask_pd(apart) != 3 || (j <= m - 2 * p - 1 && u[j] == u[j + p]))
        return false;
    // Lane 0 holds z, lane 1 w.
    __m128d const marks = _mm_set_pd(-DBL_MAX, DBL_MAX), lightest = _mm_set1_pd(0.001),
                  heaviest = _mm_set1_pd(100.0), range = _mm_set1_pd(1e100),
                  magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    __m128d const first = _mm_loadu_pd(&P[0].z);
    __m128d weighed = _mm_and_pd(_mm_cmpge_pd(first, lightest), _mm_cmple_pd(first, heaviest));
    __m128d marked = all, anyMarked = _mm_setzero_pd(), within = all;
    auto const sweep = [&](auto weights) {
        for (int k = 1; k <= n; ++k) {
            double const* const q = &P[k].x;
            __m128d const zw = _mm_loadu_pd(q + 2);
            __m128d const at = _mm_cmpeq_pd(zw, marks);
            if (decltype(weights)::value)
                weighed = _mm_and_pd(weighed, _mm_and_pd(_mm_cmpge_pd(zw, lightest), _mm_cmple_pd(zw, heaviest)));
            marked = _mm_and_pd(marked, at);
            anyMarked = _mm_or_pd(anyMarked, at);
            within = _mm_and_pd(within, _mm_cmple_pd(_mm_and_pd(_mm_loadu_pd(q), magnitude), range));
        }
    };
    if (rational)
        sweep(std::true_type());
    else
        sweep(std::false_type());
    if (!rational) {
        // Every w the non-rational mark, the first point's included.
        if ((_mm_movemask_pd(_mm_and_pd(marked, _mm_cmpeq_pd(first, marks))) & 2) == 0)
            return false;
    } else if ((_mm_movemask_pd(weighed) & 2) == 0) {
        return false;
    }
    if (n > 0 && (three ? (_mm_movemask_pd(anyMarked) & 1) != 0 : (_mm_movemask_pd(marked) & 1) == 0))
        return false;
    return _mm_movemask_pd(within) == 3;
#else
    (void)u, (void)m, (void)p, (void)P, (void)n, (void)three, (void)rational;
    return false;
#endif
}

// Whether my_source_error clears the source and its copy passes the checks
// of qd_E_curinp that the copy constructor reads (one dimension, coordinates
// of the points after the first within range, weights within bounds, end
// runs of exactly degree + 1 equal knots, no degree + 1 equal knots between
// them): both sets of checks in one pass, as the copy holds the source's
// bits.
bool my_copies_valid(qd_curve const* c)
{
    if (!c || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots)
        return false;
    int const n = c->polygon->last;
    int const m = c->knotvector->last;
    int const p = c->degree;
    if (my_size_error(n, p, m))
        return false;
    double const* const u = c->knotvector->knots;
    qd_cpoint const* const P = c->polygon->points;
    bool const three = P[0].z != DBL_MAX;
    bool const rational = !my_nonrational(P[0].w);
    // A record that passes the sweeps below passes the tests after them,
    // which then are not made again; any other is judged by those tests.
    if (my_sweeps_pass(u, m, p, P, n, three, rational))
        return !(!(u[p] == u[0]) || u[p + 1] == u[0] || !(u[m - p] == u[m]) || u[m - p - 1] == u[m]);
    for (int i = 0; i < m; ++i)
        if (!(u[i] <= u[i + 1]))
            return false;
    if (!(u[p] == u[0]) || u[p + 1] == u[0] || !(u[m - p] == u[m]) || u[m - p - 1] == u[m])
        return false;
    for (int i = p + 1; i + p <= m - p - 1; ++i)
        if (u[i] == u[i + p])
            return false;
    for (int i = 0; i <= n; ++i) {
        qd_cpoint const& q = P[i];
        // Rational points within the weight bounds (which leaves them all
        // above 0), or none rational.
        if (rational ? !(q.w >= 0.001) || !(q.w <= 100.0) : !my_nonrational(q.w))
            return false;
        if (i > 0 && ((q.z != DBL_MAX) != three || !(std::fabs(q.x) <= 1e100) || !(std::fabs(q.y) <= 1e100)))
            return false;
    }
    return true;
}

} // namespace

qd_curve* my_allocate_and_copy_nurb_curve(qd_curve const* source, GkMemPool const* pool)
{
    if (int e = my_source_error(source)) {
        MY_REPORT(e);
        GK_REPORT(GK_NULL_POINTER);
        return nullptr;
    }
    return my_copy_cleared(source, pool);
}

bool my_nurb_curve_copies_valid(qd_curve const* source) { return my_copies_valid(source); }

qd_curve* my_copy_valid_nurb_curve(qd_curve const* source, GkMemPool const* pool)
{
    return my_copies_valid(source) ? my_copy_cleared(source, pool) : nullptr;
}

// ---------------------------------------------------------------------------
// Curve point and derivative evaluation

short my_N_kntalb(qd_knotvector const* knot_vector, short degree, double u, short side, double* N, long* span)
{
    int const p = degree;
    if (!my_knots_fit(knot_vector, p, __LINE__))
        return 1;
    double const* U = knot_vector->knots;
    int const m = knot_vector->last;
    // The domain ends are answered without a search, whatever the side.
    if (u == U[p]) {
        N[0] = 1.0;
        for (int j = 1; j <= p; ++j)
            N[j] = 0.0;
        *span = p;
        return 0;
    }
    if (u == U[m - p]) {
        for (int j = 0; j < p; ++j)
            N[j] = 0.0;
        N[p] = 1.0;
        *span = m - p - 1;
        return 0;
    }
    int s = 0;
    if (qd_N_kntfsp(knot_vector, degree, u, side, &s))
        return 1;
    my_kernels::Basis(U, s, p, u, N);
    *span = s;
    return 0;
}

namespace {

// The point evaluation as the recurrence states it, for every case the fast
// path leaves: the domain ends, parameters outside the domain, unknown sides,
// and spans whose points carry a 2-D sentinel or mix rational and
// non-rational points (the sum's sentinel rules then decide).
short my_curevn_general(qd_curve const* curve, double u, short side, qd_point* point)
{
    double N[DMAX];
    long span = 0;
    if (my_N_kntalb(curve->knotvector, curve->degree, u, side, N, &span))
        return 1;
    qd_cpoint S;
    my_sum(curve->polygon->points, span - curve->degree, curve->degree, N, &S);
    my_project(S, point);
    return 0;
}

// my_curevn_general at a domain end, whatever the side, from the end's
// control point q: my_N_kntalb gives the unit basis row of the end (the
// start tried first), and my_sum, passing the zero values by and adding the
// 1 without a product, sums q alone onto its zeros. Kept out of line so
// that the evaluator's other paths stay as compact as they were.
__attribute__((noinline)) void my_curve_end_point(qd_cpoint const& q, qd_point* point)
{
    qd_cpoint S;
    S.x = 0.0 + q.x;
    S.y = 0.0 + q.y;
    S.z = my_is2d(q.z) ? DBL_MAX : 0.0 + q.z;
    S.w = my_nonrational(q.w) ? -DBL_MAX : 0.0 + q.w;
    my_project(S, point);
}

// A span starting with a plane point, which my_curve_sum refuses:
// my_curevn_general's steps over span s, the one the general search would
// find, without the search. Out of line as the end point is.
__attribute__((noinline)) void my_plane_span_point(qd_curve const* curve, int s, double u, qd_point* point)
{
    int const p = curve->degree;
    double N[DMAX];
    my_kernels::Basis(curve->knotvector->knots, s, p, u, N);
    qd_cpoint S;
    my_sum(curve->polygon->points, s - p, p, N, &S);
    my_project(S, point);
}

// my_N_curevn off the domain ends for a line of one span (m = 3), side 1
// or 2: where u lies in the span as the side takes it (the span the search
// finds) and both points are 3-D and non-rational, my_curve_point<1>'s
// steps: t - a and b - t, the inverse of their sum as Knots<1>::Make forms
// it, the values 0 + right * inv and left * inv (Values<1>, the product by
// its first value 1 giving inv's bits), each coordinate the sum from +0 of
// the two products in the points' order. False, with nothing written,
// elsewhere: my_N_curevn's own steps then follow.
inline __attribute__((always_inline)) bool my_curevn_line(double const* U, qd_cpoint const* Pw, double u, short side,
                                                          qd_point* point)
{
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    double const a = U[1], b = U[2];
    if (side == 1 ? !(u >= a && u < b) : !(u > a && u <= b))
        return false;
    Pair const z0 = Load(&Pw[0].z), z1 = Load(&Pw[1].z);
    my_kernels::Kinds kinds;
    kinds.Add(z0);
    kinds.Add(z1);
    if (!kinds.AllPlain())
        return false;
    double const left = u - a, right = b - u;
    double const inv = 1.0 / ((b - u) + (u - a));
    Pair const b0 = Splat(0.0 + right * inv), b1 = Splat(left * inv);
    Pair xy = {0.0, 0.0}, zw = {0.0, 0.0};
    xy += b0 * Load(&Pw[0].x);
    zw += b0 * z0;
    xy += b1 * Load(&Pw[1].x);
    zw += b1 * z1;
    point->x = xy[0];
    point->y = xy[1];
    point->z = zw[0];
    return true;
}

} // namespace

short my_N_curevn(qd_curve const* curve, double u, short side, qd_point* point)
{
    if (!my_curve_fits(curve, 0, __LINE__))
        return 1;
    int const p = curve->degree;
    double const* U = curve->knotvector->knots;
    int const m = curve->knotvector->last;
    if (u == U[p] || u == U[m - p]) {
        my_curve_end_point(curve->polygon->points[u == U[p] ? 0 : curve->polygon->last], point);
        return 0;
    }
    if (p == 1 && m == 3 && (side == 1 || side == 2) && my_curevn_line(U, curve->polygon->points, u, side, point))
        return 0;
    int s = 0;
    if (my_kernels::FindSpan(U, p, m, u, side, s)) {
        qd_cpoint const* Pw = curve->polygon->points + (s - p);
        if (my_is2d(Pw[0].z)) {
            my_plane_span_point(curve, s, u, point);
            return 0;
        }
        bool done;
        switch (p) {
        case 1:
            done = my_curve_point<1>(U, s, p, u, Pw, point);
            break;
        case 2:
            done = my_curve_point<2>(U, s, p, u, Pw, point);
            break;
        case 3:
            done = my_curve_point<3>(U, s, p, u, Pw, point);
            break;
        default:
            done = my_curve_point<0>(U, s, p, u, Pw, point);
            break;
        }
        if (done)
            return 0;
    }
    return my_curevn_general(curve, u, side, point);
}

namespace {

template <int P> void my_curve_basis_values(double const* U, long s, int p, double u, double* N)
{
    if (P > 0)
        p = P;
    my_kernels::Knots<P> k;
    k.Make(U, s, p, u);
    my_kernels::Values<P>(k, p, N);
}

// A curve of the basis's degree, knot count and knots, whose polygon fits
// them: its point at the basis's parameter is the sum over the basis.
bool my_shares_basis(qd_curve const* c, my_curve_basis const* b, bool knotsEqual)
{
    if (!c || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots)
        return false;
    if (c->degree != b->degree || (long long)c->knotvector->last != b->last ||
        (long long)c->polygon->last + c->degree + 1 != b->last)
        return false;
    if (knotsEqual)
        return true;
    double const* const U = c->knotvector->knots;
    return std::memcmp(U, b->knots, sizeof(double) * (size_t)(b->last + 1)) == 0;
}

} // namespace

void my_N_curbas(qd_curve const* curve, double u, short side, my_curve_basis* basis)
{
    basis->ready = 0;
    basis->u = u;
    basis->side = side;
    // The general path answers (and reports) whatever this one leaves.
    if (!curve || !curve->polygon || !curve->knotvector || !curve->polygon->points || !curve->knotvector->knots)
        return;
    int const p = curve->degree;
    long long const n = curve->polygon->last;
    long long const m = curve->knotvector->last;
    if (p < 0 || p >= DMAX || n < p || m != n + p + 1)
        return;
    double const* U = curve->knotvector->knots;
    int s = 0;
    if (!(u != U[p] && u != U[(int)m - p] && my_kernels::FindSpan(U, p, (int)m, u, side, s)))
        return;
    switch (p) {
    case 1:
        my_curve_basis_values<1>(U, s, p, u, basis->N);
        break;
    case 2:
        my_curve_basis_values<2>(U, s, p, u, basis->N);
        break;
    case 3:
        my_curve_basis_values<3>(U, s, p, u, basis->N);
        break;
    default:
        my_curve_basis_values<0>(U, s, p, u, basis->N);
        break;
    }
    basis->degree = p;
    basis->last = m;
    basis->span = s;
    basis->knots = U;
    basis->ready = 1;
}

short my_N_curevn_basis(qd_curve const* curve, my_curve_basis const* basis, qd_point* point, bool knotsEqual)
{
    if (basis->ready && my_shares_basis(curve, basis, knotsEqual)) {
        int const p = basis->degree;
        qd_cpoint const* Pw = curve->polygon->points + (basis->span - p);
        bool done;
        switch (p) {
        case 1:
            done = my_curve_sum<1>(p, basis->N, Pw, point);
            break;
        case 2:
            done = my_curve_sum<2>(p, basis->N, Pw, point);
            break;
        case 3:
            done = my_curve_sum<3>(p, basis->N, Pw, point);
            break;
        default:
            done = my_curve_sum<0>(p, basis->N, Pw, point);
            break;
        }
        if (done)
            return 0;
    }
    return my_N_curevn(curve, basis->u, basis->side, point);
}

short s_N_kntalb(qd_knotvector const* knot_vector, short degree, short side, double u, double h, double* N,
                 double* M, long* span, double* d)
{
    int const p = degree;
    if (!my_knots_fit(knot_vector, p, __LINE__))
        return 1;
    int s = 0;
    if (qd_N_kntfsp(knot_vector, degree, u, side, &s))
        return 1;
    double const* U = knot_vector->knots;
    double step;
    if (U[s + 1] - u > h)
        step = h;
    else if (u - U[s] > h)
        step = -h;
    else
        return 1;
    double const v = u + step;
    // Both recurrences over the same span, side by side.
    double lu[DMAX + 1], ru[DMAX + 1], lv[DMAX + 1], rv[DMAX + 1];
    N[0] = 1.0;
    M[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        lu[j] = u - U[s + 1 - j];
        ru[j] = U[s + j] - u;
        lv[j] = v - U[s + 1 - j];
        rv[j] = U[s + j] - v;
        double su = 0.0, sv = 0.0;
        for (int r = 0; r < j; ++r) {
            double const tu = N[r] / (ru[r + 1] + lu[j - r]);
            N[r] = su + ru[r + 1] * tu;
            su = lu[j - r] * tu;
            double const tv = M[r] / (rv[r + 1] + lv[j - r]);
            M[r] = sv + rv[r + 1] * tv;
            sv = lv[j - r] * tv;
        }
        N[j] = su;
        M[j] = sv;
    }
    *span = s;
    *d = step;
    return 0;
}

short my_N_curevn_approx(qd_curve const* curve, double u, short side, double h, qd_point* point,
                         qd_point* tangent)
{
    if (!my_curve_fits(curve, 0, __LINE__))
        return 1;
    double N[DMAX], M[DMAX];
    long span = 0;
    double d = 0.0;
    if (s_N_kntalb(curve->knotvector, curve->degree, side, u, h, N, M, &span, &d))
        return 1;
    qd_cpoint S;
    qd_point P, Q;
    my_sum(curve->polygon->points, span - curve->degree, curve->degree, N, &S);
    my_project(S, &P);
    my_sum(curve->polygon->points, span - curve->degree, curve->degree, M, &S);
    my_project(S, &Q);
    *point = P;
    tangent->x = (Q.x - P.x) / d;
    tangent->y = (Q.y - P.y) / d;
    tangent->z = (Q.z - P.z) / d;
    return 0;
}

short my_N_kntadb(qd_knotvector const* knot_vector, short degree, double u, short side, long d, double** D,
                  long* span)
{
    int const p = degree;
    if (!my_knots_fit(knot_vector, p, __LINE__))
        return 1;
    if (d < 0) {
        MY_REPORT(QD_ERR_RANGE);
        return 1;
    }
    int s = 0;
    if (qd_N_kntfsp(knot_vector, degree, u, side, &s))
        return 1;
    *span = s;
    my_kntadb_rows(knot_vector->knots, p, s, u, d, D);
    return 0;
}

short my_N_kntacd(qd_curve const* curve, double u, short side, long d, double** R, long* span)
{
    if (d < 0 || d > 4)
        return 1;
    if (!my_curve_fits(curve, 0, __LINE__))
        return 1;
    int const p = curve->degree;
    double rows[5][DMAX];
    double* D[5] = {rows[0], rows[1], rows[2], rows[3], rows[4]};
    long s = 0;
    if (my_N_kntadb(curve->knotvector, curve->degree, u, side, d, D, &s))
        return 1;
    qd_cpoint const* P = curve->polygon->points + (s - p);
    // A non-rational point weighs 1, so that the rows stay the plain ones.
    double w[DMAX];
    for (int j = 0; j <= p; ++j)
        w[j] = my_nonrational(P[j].w) ? 1.0 : P[j].w;
    double W[5];
    for (long k = 0; k <= d; ++k) {
        W[k] = 0.0;
        for (int j = 0; j <= p; ++j)
            W[k] += D[k][j] * w[j];
    }
    int binomial[5][5];
    int* table[5] = {binomial[0], binomial[1], binomial[2], binomial[3], binomial[4]};
    qd_M_pastri(table, (int)d);
    for (int j = 0; j <= p; ++j) {
        for (long k = 0; k <= d; ++k) {
            double v = D[k][j] * w[j];
            for (long i = 1; i <= k; ++i)
                v -= binomial[k][i] * W[i] * R[k - i][j];
            R[k][j] = v / W[0];
        }
    }
    *span = s;
    return 0;
}

short my_U_mapcpl(qd_curve const* curve, long first, long last, qd_epolygon* view, qd_point* buffer)
{
    if (!curve || !curve->polygon || !curve->polygon->points || first < 0 || first > last ||
        last > curve->polygon->last) {
        qd_E_seterr(QD_ERR_RANGE, "Evaluate");
        return 1;
    }
    qd_cpoint const* P = curve->polygon->points;
    for (long i = first; i <= last; ++i)
        qd_A_euclid(P[i], &buffer[i - first]);
    view->last = (int)(last - first);
    view->points = buffer;
    return 0;
}

namespace {

// The derivative evaluation through the rational basis functions and the
// Euclidean points, for every case the fast path leaves: parameters on or
// outside the domain ends, unknown sides, and spans whose points carry a 2-D
// sentinel, mix rational and non-rational points or weigh 0 or less.
short my_curder_general(qd_curve const* curve, double u, short side, long d, qd_point* out)
{
    int const p = curve->degree;
    double rows[5][DMAX];
    double* R[5] = {rows[0], rows[1], rows[2], rows[3], rows[4]};
    long span = 0;
    short const failed = qd_U_iscurr(curve) ? my_N_kntacd(curve, u, side, d, R, &span)
                                            : my_N_kntadb(curve->knotvector, curve->degree, u, side, d, R, &span);
    if (failed)
        return 1;
    qd_point buffer[DMAX];
    qd_epolygon view;
    if (my_U_mapcpl(curve, span - p, span, &view, buffer))
        return 1;
    my_curder_sum(R, p, d, buffer, out);
    return 0;
}

// my_curder_general for a non-rational curve that fits (my_curve_fits) at a
// domain end, u = U[p] on side 2 or u = U[m - p] on side 1, where the fast
// path's span search answers false (the start of a clamped domain on side 2
// is where the Coons corners and builder ask). There qd_N_kntfsp gives span s
// (p or m - p - 1) without a search, and every check on the general path
// passes without a report: the degree and the knot count (2p + 1 knots at
// least, as the fitting curve has), d in 0..4, the side, and the points
// s - p..s within the polygon. So its steps come down to the rows of
// my_N_kntadb, the points as qd_A_euclid makes them and the same sum, done
// here without the calls and checks around them.
// P: the degree when 1 or 2, so that the loops unroll; 0 takes p.
template <int P>
short my_curder_end(qd_curve const* curve, double const* U, int p, int s, double u, long d, qd_point* out)
{
    if (P > 0)
        p = P;
    double rows[5][DMAX];
    double* R[5] = {rows[0], rows[1], rows[2], rows[3], rows[4]};
    if (P == 2 && d == 0) {
        // A quadratic's row 0 alone: the values my_kntadb_rows gives it
        // unrolled for the first derivatives, which its loops give alike.
        my_quadratic_basis const b = my_quadratic(U, s, u);
        rows[0][0] = b.n02;
        rows[0][1] = b.n12;
        rows[0][2] = b.n22;
    } else {
        my_kntadb_rows(U, p, s, u, d, R);
    }
    qd_point buffer[DMAX];
    qd_cpoint const* Pw = curve->polygon->points + (s - p);
    for (int j = 0; j <= p; ++j) {
        // qd_A_euclid
        qd_cpoint const q = Pw[j];
        double const z = q.z;
        if (!my_nonrational(q.w)) {
            buffer[j].x = q.x / q.w;
            buffer[j].y = q.y / q.w;
            buffer[j].z = z == DBL_MAX ? 0.0 : z / q.w;
        } else {
            buffer[j].x = q.x;
            buffer[j].y = q.y;
            buffer[j].z = z == DBL_MAX ? 0.0 : z;
        }
    }
    my_curder_sum(R, p, d, buffer, out);
    return 0;
}

// my_curve_derivatives for a non-rational line span, its loops written out:
// the edges' lines are asked for their second derivatives at every step of
// a point solve. Derivatives<1> makes row 0 as 0 + right * (1 * inv) and
// left * (1 * inv), and row 1 as 1 * (0 - 1 * inv) and 1 * (1 * inv); the
// products by 1 give their other factor's bits, that factor being made by an
// operation (never a signalling NaN), so they are left out. Rows past 1 are
// 0 as there. Q: the type of the points written, whose x, y and z lie in a
// row (qd_point, or GkVector3d for a batch writing its caller's points).
template <typename Q = qd_point>
inline bool my_line_derivatives(my_kernels::Knots<1> const& k, long d, qd_cpoint const* Pw, Q* out)
{
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    using my_kernels::Store;
    double const inv = k.Inv(1, 0);
    double const D[2][2] = {{0.0 + k.right[1] * inv, k.left[1] * inv}, {0.0 - inv, inv}};
    Pair const x0 = Load(&Pw[0].x), z0 = Load(&Pw[0].z);
    Pair const x1 = Load(&Pw[1].x), z1 = Load(&Pw[1].z);
    int const top = d < 1 ? (int)d : 1;
    for (int o = 0; o <= top; ++o) {
        Pair xy = {0.0, 0.0}, zw = {0.0, 0.0};
        Pair b = Splat(D[o][0]);
        xy += b * x0;
        zw += b * z0;
        b = Splat(D[o][1]);
        xy += b * x1;
        zw += b * z1;
        Store(&out[o].x, xy);
        out[o].z = zw[0];
    }
    for (long o = top + 1; o <= d; ++o)
        out[o].x = out[o].y = out[o].z = 0.0;
    return true;
}

// The point and derivatives of orders 1..d over span s when the span's points
// are all 3-D and of the curve's kind (rational ones weighing more than 0);
// false (nothing written) otherwise. The homogeneous derivatives come from
// the span's own points and, for a rational curve, the Euclidean ones from
// them by the quotient rule C(k) = (A(k) - sum C(k, i) w(i) C(k - i)) / w.
// KindsKnown: the caller has found the span's points of the curve's kind
// (my_span_kinds_fit), which is then not tested again. Q as for
// my_line_derivatives.
template <int P, bool KindsKnown, typename Q = qd_point>
inline __attribute__((always_inline)) bool my_curve_derivatives_in(double const* U, long s, int p, double u, long d,
                                                                   bool rational, qd_cpoint const* Pw, Q* out)
{
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    using my_kernels::Store;
    constexpr int W = my_kernels::Width<P>();
    if (P > 0)
        p = P;
    if (!KindsKnown) {
        my_kernels::Kinds kinds;
        for (int j = 0; j <= p; ++j)
            kinds.Add(Load(&Pw[j].z));
        if (rational ? !kinds.AllRational() : !kinds.AllPlain())
            return false;
    }
    my_kernels::Knots<P> k;
    k.Make(U, s, p, u);
    if constexpr (P == 1) {
        if (!rational)
            return my_line_derivatives(k, d, Pw, out);
    }
    double D[5][W];
    int const top = d < p ? (int)d : p;
    my_kernels::Derivatives<P>(k, p, top, D);
    my_kernels::CurveSums<P>(D, p, top, d, rational, Pw, out);
    return true;
}

template <int P>
bool my_curve_derivatives(double const* U, long s, int p, double u, long d, bool rational, qd_cpoint const* Pw,
                          qd_point* out)
{
    return my_curve_derivatives_in<P, false>(U, s, p, u, d, rational, Pw, out);
}

// my_curve_derivatives for the record's degree.
inline bool my_curve_derivatives_of_degree(double const* U, long s, int p, double u, long d, bool rational,
                                           qd_cpoint const* Pw, qd_point* out)
{
    switch (p) {
    case 1:
        return my_curve_derivatives<1>(U, s, p, u, d, rational, Pw, out);
    case 2:
        return my_curve_derivatives<2>(U, s, p, u, d, rational, Pw, out);
    case 3:
        return my_curve_derivatives<3>(U, s, p, u, d, rational, Pw, out);
    default:
        return my_curve_derivatives<0>(U, s, p, u, d, rational, Pw, out);
    }
}

// my_curve_derivatives' test of a span's points: all 3-D and of the curve's
// kind, on which every other step of it goes through.
template <int P> bool my_span_kinds_fit(int p, bool rational, qd_cpoint const* Pw)
{
    if (P > 0)
        p = P;
    my_kernels::Kinds kinds;
    for (int j = 0; j <= p; ++j)
        kinds.Add(my_kernels::Load(&Pw[j].z));
    return rational ? kinds.AllRational() : kinds.AllPlain();
}

// my_N_curder_points_fast's loop for the degree P (0: any): the span's
// points are tested once for each run of parameters in the span, the test
// giving the same answer for the same points; where it passes,
// my_curve_derivatives makes each point by its very steps at order 0.
template <int P, typename Q>
long my_points_fast_of(double const* U, int p, int m, bool rational, qd_cpoint const* points, double const* u, long n,
                       short side, Q* __restrict out, bool* __restrict done)
{
    long count = 0;
    if (P > 0 && m == 2 * P + 1 && (side == 1 || side == 2)) {
        // One span: FindSpan searches nothing, and its answer is span P
        // exactly where u lies in it as the side takes it.
        if (!my_span_kinds_fit<P>(p, rational, points))
            return 0;
        for (long i = 0; i < n; ++i) {
            double const t = u[i];
            if (side == 1 ? !(t >= U[P] && t < U[P + 1]) : !(t > U[P] && t <= U[P + 1]))
                continue;
            if (my_curve_derivatives_in<P, true, Q>(U, P, p, t, 0, rational, points, out + i)) {
                done[i] = true;
                ++count;
            }
        }
        return count;
    }
    int kindsSpan = -1;
    bool kindsFit = false;
    for (long i = 0; i < n; ++i) {
        int s = 0;
        if (!my_kernels::FindSpan(U, p, m, u[i], side, s))
            continue;
        qd_cpoint const* Pw = points + (s - p);
        if (s != kindsSpan) {
            kindsSpan = s;
            kindsFit = my_span_kinds_fit<P>(p, rational, Pw);
        }
        if (kindsFit && my_curve_derivatives_in<P, true, Q>(U, s, p, u[i], 0, rational, Pw, out + i)) {
            done[i] = true;
            ++count;
        }
    }
    return count;
}

// my_points_fast_of<1> for a non-rational curve: the steps of Knots<1>::Make
// and my_line_derivatives at order 0 for each parameter, the span's two
// knots a = U[s], b = U[s + 1] and its two points read once for each run of
// parameters in the span. The knot distances are t - a and b - t, the
// denominator their sum as Make forms it, row 0 is 0 + right * inv and
// left * inv, and each coordinate the sum from +0 of the two products in the
// points' order: the very operations, so the very bits.
struct my_line_span {
    double a = 0.0, b = 0.0;
    my_kernels::Pair x0 = {0.0, 0.0}, z0 = {0.0, 0.0}, x1 = {0.0, 0.0}, z1 = {0.0, 0.0};

    void Read(double const* U, long s, qd_cpoint const* Pw)
    {
        a = U[s];
        b = U[s + 1];
        x0 = my_kernels::Load(&Pw[0].x);
        z0 = my_kernels::Load(&Pw[0].z);
        x1 = my_kernels::Load(&Pw[1].x);
        z1 = my_kernels::Load(&Pw[1].z);
    }

    template <typename Q> void Point(double t, Q* out) const
    {
        using my_kernels::Pair;
        using my_kernels::Splat;
        double const left = t - a, right = b - t;
        double const inv = 1.0 / ((b - t) + (t - a));
        Pair const b0 = Splat(0.0 + right * inv), b1 = Splat(left * inv);
        Pair xy = {0.0, 0.0}, zw = {0.0, 0.0};
        xy += b0 * x0;
        zw += b0 * z0;
        xy += b1 * x1;
        zw += b1 * z1;
        out->x = xy[0];
        out->y = xy[1];
        out->z = zw[0];
    }
};

// Whether both lanes of t lie in the span as the side takes it (Side 1: A
// <= t < B; Side 2: A < t <= B), a NaN in neither.
// The points at two parameters worked out side by side, each lane its own.
template <typename Q>
inline void my_store_two(Q* __restrict out, bool* __restrict done, long i, my_kernels::Pair x, my_kernels::Pair y,
                         my_kernels::Pair z)
{
    out[i].x = x[0];
    out[i].y = y[0];
    out[i].z = z[0];
    out[i + 1].x = x[1];
    out[i + 1].y = y[1];
    out[i + 1].z = z[1];
    done[i] = done[i + 1] = true;
}

template <int Side> inline bool my_both_inside(my_kernels::Pair t, my_kernels::Pair A, my_kernels::Pair B)
{
#if defined(__SSE2__)
    __m128d const in = Side == 1 ? _mm_and_pd(_mm_cmpge_pd(t, A), _mm_cmplt_pd(t, B))
                                 : _mm_and_pd(_mm_cmpgt_pd(t, A), _mm_cmple_pd(t, B));
    return _mm_movemask_pd(in) == 3;
#else
    for (int l = 0; l < 2; ++l)
        if (Side == 1 ? !(t[l] >= A[l] && t[l] < B[l]) : !(t[l] > A[l] && t[l] <= B[l]))
            return false;
    return true;
#endif
}

// One span (m = 3): FindSpan searches nothing there, its answer is span 1
// exactly where t lies in the span as the side takes it (side 1: U[1] <= t <
// U[2]; side 2: U[1] < t <= U[2]), and the points are tested once.
template <int Side, typename Q>
long my_line_points_one_span(double const* U, qd_cpoint const* points, double const* u, long n,
                             Q* __restrict out, bool* __restrict done)
{
    if (!my_span_kinds_fit<1>(1, false, points))
        return 0;
    using my_kernels::Pair;
    using my_kernels::Splat;
    my_line_span span;
    span.Read(U, 1, points);
    long count = 0;
    long i = 0;
    // Two parameters inside the span at a time, one to a lane, and each
    // coordinate of both points in the lanes of a pair: every lane takes
    // Point's operations on the same operands in the same order (the
    // products of a coordinate are those Point forms in the lane of that
    // coordinate), so the same bits.
    Pair const A = Splat(span.a), B = Splat(span.b), zero = {0.0, 0.0}, one = {1.0, 1.0};
    Pair const x0 = Splat(span.x0[0]), y0 = Splat(span.x0[1]), z0 = Splat(span.z0[0]);
    Pair const x1 = Splat(span.x1[0]), y1 = Splat(span.x1[1]), z1 = Splat(span.z1[0]);
    for (; i + 2 <= n; i += 2) {
        Pair const t = my_kernels::Load(u + i);
        if (!my_both_inside<Side>(t, A, B)) {
            for (long k = i; k < i + 2; ++k) {
                double const s = u[k];
                if (Side == 1 ? !(s >= span.a && s < span.b) : !(s > span.a && s <= span.b))
                    continue;
                span.Point(s, out + k);
                done[k] = true;
                ++count;
            }
            continue;
        }
        Pair const left = t - A, right = B - t;
        Pair const inv = one / ((B - t) + (t - A));
        Pair const b0 = zero + right * inv, b1 = left * inv;
        Pair const x = (zero + b0 * x0) + b1 * x1;
        Pair const y = (zero + b0 * y0) + b1 * y1;
        Pair const z = (zero + b0 * z0) + b1 * z1;
        my_store_two(out, done, i, x, y, z);
        count += 2;
    }
    for (; i < n; ++i) {
        double const t = u[i];
        if (Side == 1 ? !(t >= span.a && t < span.b) : !(t > span.a && t <= span.b))
            continue;
        span.Point(t, out + i);
        done[i] = true;
        ++count;
    }
    return count;
}

// my_points_fast_of<2> for a non-rational curve of one span (m = 5): the
// steps of Knots<2>::Make, Derivatives<2> at order 0 and the sums of
// my_curve_derivatives_in, the knots U[0 ... 4] read once. With d = U[1],
// a = U[2], b = U[3], c = U[4] at t: left = (t - a, t - d), right = (b - t,
// c - t); the inverses of (b - t) + (t - a) (degree 1), of (b - t) + (t -
// d) and (c - t) + (t - a) (degree 2); degree 1's values 0 + right1 * inv
// and left1 * inv (the product by the first value 1 gives inv's bits, inv
// being made by an operation), degree 2's by the recurrence; each
// coordinate the sum from +0 of the three products in the points' order.
// The span is taken exactly where t lies in it as the side takes it (side
// 1: a <= t < b; side 2: a < t <= b).
template <int Side, typename Q>
long my_quadratic_points_one_span(double const* U, qd_cpoint const* points, double const* u, long n,
                                  Q* __restrict out, bool* __restrict done)
{
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    if (!my_span_kinds_fit<2>(2, false, points))
        return 0;
    double const d = U[1], a = U[2], b = U[3], c = U[4];
    Pair const x0 = Load(&points[0].x), z0 = Load(&points[0].z);
    Pair const x1 = Load(&points[1].x), z1 = Load(&points[1].z);
    Pair const x2 = Load(&points[2].x), z2 = Load(&points[2].z);
    long count = 0;
    // One parameter: the steps named above.
    auto single = [&](long i) {
        double const t = u[i];
        if (Side == 1 ? !(t >= a && t < b) : !(t > a && t <= b))
            return;
        double const left1 = t - a, left2 = t - d, right1 = b - t, right2 = c - t;
        double const inv10 = 1.0 / ((b - t) + (t - a));
        double const inv20 = 1.0 / ((b - t) + (t - d));
        double const inv21 = 1.0 / ((c - t) + (t - a));
        double const v0 = 0.0 + right1 * inv10, v1 = left1 * inv10;
        double const t0 = v0 * inv20;
        double const n0 = 0.0 + right1 * t0;
        double const t1 = v1 * inv21;
        double const n1 = left2 * t0 + right2 * t1;
        double const n2 = left1 * t1;
        Pair xy = {0.0, 0.0}, zw = {0.0, 0.0};
        Pair bj = Splat(n0);
        xy += bj * x0;
        zw += bj * z0;
        bj = Splat(n1);
        xy += bj * x1;
        zw += bj * z1;
        bj = Splat(n2);
        xy += bj * x2;
        zw += bj * z2;
        out[i].x = xy[0];
        out[i].y = xy[1];
        out[i].z = zw[0];
        done[i] = true;
        ++count;
    };
    // Two parameters inside the span at a time, one to a lane, and each
    // coordinate of both points in the lanes of a pair: every lane takes
    // the single parameter's operations on the same operands in the same
    // order, so the same bits. A pair not wholly inside is taken one by one.
    Pair const D = Splat(d), A = Splat(a), B = Splat(b), C = Splat(c), zero = {0.0, 0.0}, one = {1.0, 1.0};
    Pair const px0 = Splat(x0[0]), py0 = Splat(x0[1]), pz0 = Splat(z0[0]);
    Pair const px1 = Splat(x1[0]), py1 = Splat(x1[1]), pz1 = Splat(z1[0]);
    Pair const px2 = Splat(x2[0]), py2 = Splat(x2[1]), pz2 = Splat(z2[0]);
    long i = 0;
    for (; i + 2 <= n; i += 2) {
        Pair const t = Load(u + i);
        if (!my_both_inside<Side>(t, A, B)) {
            single(i);
            single(i + 1);
            continue;
        }
        Pair const left1 = t - A, left2 = t - D, right1 = B - t, right2 = C - t;
        Pair const inv10 = one / ((B - t) + (t - A));
        Pair const inv20 = one / ((B - t) + (t - D));
        Pair const inv21 = one / ((C - t) + (t - A));
        Pair const v0 = zero + right1 * inv10, v1 = left1 * inv10;
        Pair const t0 = v0 * inv20;
        Pair const n0 = zero + right1 * t0;
        Pair const t1 = v1 * inv21;
        Pair const n1 = left2 * t0 + right2 * t1;
        Pair const n2 = left1 * t1;
        Pair const x = ((zero + n0 * px0) + n1 * px1) + n2 * px2;
        Pair const y = ((zero + n0 * py0) + n1 * py1) + n2 * py2;
        Pair const z = ((zero + n0 * pz0) + n1 * pz1) + n2 * pz2;
        my_store_two(out, done, i, x, y, z);
        count += 2;
    }
    if (i < n)
        single(i);
    return count;
}

template <typename Q>
long my_line_points_fast(double const* U, int m, qd_cpoint const* points, double const* u, long n, short side,
                         Q* __restrict out, bool* __restrict done)
{
    if (m == 3) {
        if (side == 1)
            return my_line_points_one_span<1, Q>(U, points, u, n, out, done);
        if (side == 2)
            return my_line_points_one_span<2, Q>(U, points, u, n, out, done);
        return 0;
    }
    long count = 0;
    int kindsSpan = -1;
    bool kindsFit = false;
    my_line_span span;
    for (long i = 0; i < n; ++i) {
        int s = 0;
        double const t = u[i];
        if (!my_kernels::FindSpan(U, 1, m, t, side, s))
            continue;
        if (s != kindsSpan) {
            kindsSpan = s;
            kindsFit = my_span_kinds_fit<1>(1, false, points + (s - 1));
            span.Read(U, s, points + (s - 1));
        }
        if (!kindsFit)
            continue;
        span.Point(t, out + i);
        done[i] = true;
        ++count;
    }
    return count;
}

} // namespace

namespace {

// What the fast path leaves: my_curder_end at a domain end of a non-rational
// curve, my_curder_general otherwise. Out of line, as the general call was,
// so that the fast path's caller stays as small.
__attribute__((noinline)) short my_curder_left(qd_curve const* curve, double const* U, int p, int m, double u,
                                               short side, long d, qd_point* out);

#ifdef MY_CHECK_CURDER_END
} // namespace
#include <cstdio>
#include <cstdlib>
namespace {
struct my_end_count {
    long hits = 0;
    ~my_end_count()
    {
        if (hits)
            fprintf(stderr, "curder end checks: %ld\n", hits);
    }
} s_endCount;
void my_check_curder_end(short generalFailed, qd_point const* general, qd_point const* out, long d)
{
    ++s_endCount.hits;
    if (generalFailed || std::memcmp(general, out, sizeof(qd_point) * (d + 1)) != 0) {
        fprintf(stderr, "curder end MISMATCH\n");
        abort();
    }
}
#endif

short my_curder_left(qd_curve const* curve, double const* U, int p, int m, double u, short side, long d,
                     qd_point* out)
{
    if (my_nonrational(curve->polygon->points[0].w) && // as !qd_U_iscurr
        ((side == 2 && u == U[p]) || (side == 1 && u == U[m - p]))) {
        int const end = side == 2 ? p : m - p - 1;
#ifdef MY_CHECK_CURDER_END
        qd_point general[5];
        short const generalFailed = my_curder_general(curve, u, side, d, general);
#endif
        short failed;
        switch (p) {
        case 1:
            failed = my_curder_end<1>(curve, U, p, end, u, d, out);
            break;
        case 2:
            failed = my_curder_end<2>(curve, U, p, end, u, d, out);
            break;
        default:
            failed = my_curder_end<0>(curve, U, p, end, u, d, out);
            break;
        }
#ifdef MY_CHECK_CURDER_END
        my_check_curder_end(generalFailed, general, out, d);
#endif
        return failed;
    }
    return my_curder_general(curve, u, side, d, out);
}

// fastD: the highest order made, d or 0 (see my_N_curder_point_only), on
// the fast path and on the paths it leaves alike; d is what is checked.
short my_curder(qd_curve const* curve, double u, short side, long d, long fastD, qd_point* out, bool& samePoint,
                bool* fast = nullptr)
{
    samePoint = false;
    if (d < 0 || d > 4)
        return 1;
    if (!my_curve_fits(curve, 0, __LINE__))
        return 1;
    int const p = curve->degree;
    double const* U = curve->knotvector->knots;
    int const m = curve->knotvector->last;
    int s = 0;
    if (my_kernels::FindSpan(U, p, m, u, side, s)) {
        qd_cpoint const* Pw = curve->polygon->points + (s - p);
        bool const rational = !my_nonrational(curve->polygon->points[0].w); // as qd_U_iscurr
        bool const done = my_curve_derivatives_of_degree(U, s, p, u, fastD, rational, Pw, out);
        if (fast)
            *fast = done;
        if (done) {
            // The plain sum over span s of points all 3-D and non-rational:
            // my_N_curevn, off the domain ends, finds the same span and sums
            // it in my_curve_sum with the same products in the same order,
            // from basis values that Values forms with the very steps row 0
            // of Derivatives takes.
            samePoint = !rational && u != U[p] && u != U[m - p];
            return 0;
        }
    }
    return my_curder_left(curve, U, p, m, u, side, fastD, out);
}

} // namespace

short my_N_curder(qd_curve const* curve, double u, short side, long d, qd_point* out)
{
    bool samePoint = false;
    return my_curder(curve, u, side, d, d, out, samePoint);
}

void my_N_curdbas(qd_curve const* curve, double u, short side, long d, my_curve_derivative_basis* basis)
{
    basis->ready = 0;
    basis->u = u;
    basis->side = side;
    basis->order = d;
    // The general path answers (and reports) whatever this one leaves.
    if (d < 0 || d > 4 || !curve || !curve->polygon || !curve->knotvector || !curve->polygon->points ||
        !curve->knotvector->knots)
        return;
    int const p = curve->degree;
    long long const n = curve->polygon->last;
    long long const m = curve->knotvector->last;
    if ((p != 2 && p != 3) || n < p || m != n + p + 1)
        return;
    double const* U = curve->knotvector->knots;
    int s = 0;
    if (!my_kernels::FindSpan(U, p, (int)m, u, side, s))
        return;
    // The rows my_curve_derivatives makes over the span, which depend on
    // the knots, the span, the parameter and the order alone.
    int const top = d < p ? (int)d : p;
    if (p == 2) {
        my_kernels::Knots<2> k;
        k.Make(U, s, p, u);
        my_kernels::Derivatives<2>(k, p, top, basis->D2);
    } else {
        my_kernels::Knots<3> k;
        k.Make(U, s, p, u);
        my_kernels::Derivatives<3>(k, p, top, basis->D3);
    }
    basis->degree = p;
    basis->last = m;
    basis->span = s;
    basis->top = top;
    basis->knots = U;
    basis->ready = 1;
}

short my_N_curder_basis(qd_curve const* curve, my_curve_derivative_basis const* basis, qd_point* out,
                        bool knotsEqual)
{
    if (basis->ready && curve && curve->polygon && curve->knotvector && curve->polygon->points &&
        curve->knotvector->knots && curve->degree == basis->degree &&
        (long long)curve->knotvector->last == basis->last &&
        (long long)curve->polygon->last + curve->degree + 1 == basis->last &&
        (knotsEqual ||
         std::memcmp(curve->knotvector->knots, basis->knots, sizeof(double) * (size_t)(basis->last + 1)) == 0)) {
        // my_curder's fast path over the span its search finds, the rows
        // taken as made.
        int const p = basis->degree;
        qd_cpoint const* Pw = curve->polygon->points + (basis->span - p);
        bool const rational = !my_nonrational(curve->polygon->points[0].w); // as qd_U_iscurr
        if (p == 2 && my_span_kinds_fit<2>(p, rational, Pw)) {
            my_kernels::CurveSums<2>(basis->D2, p, basis->top, basis->order, rational, Pw, out);
            return 0;
        }
        if (p == 3 && my_span_kinds_fit<3>(p, rational, Pw)) {
            my_kernels::CurveSums<3>(basis->D3, p, basis->top, basis->order, rational, Pw, out);
            return 0;
        }
    }
    return my_N_curder(curve, basis->u, basis->side, basis->order, out);
}

short my_N_curder_same_point(qd_curve const* curve, double u, short side, long d, qd_point* out, bool& samePoint)
{
    return my_curder(curve, u, side, d, d, out, samePoint);
}

bool my_N_curder_kinds_fit(qd_curve const* curve)
{
    qd_cpoint const* P = curve->polygon->points;
    bool const rational = !my_nonrational(P[0].w); // as qd_U_iscurr
    return my_span_kinds_fit<0>((int)curve->polygon->last, rational, P);
}

bool my_N_curder_sides_fast(qd_curve const* curve, double u, int s1, int s2, long d, qd_point* out1,
                            qd_point* out2, bool kindsFit)
{
    if (d < 0 || d > 4)
        return false;
    int const p = curve->degree;
    double const* U = curve->knotvector->knots;
    qd_cpoint const* P = curve->polygon->points;
    bool const rational = !my_nonrational(P[0].w); // as qd_U_iscurr
    switch (p) {
    case 1:
        return my_curve_derivatives<1>(U, s1, p, u, d, rational, P + (s1 - p), out1) &&
               my_curve_derivatives<1>(U, s2, p, u, d, rational, P + (s2 - p), out2);
    case 2:
        return my_curve_derivatives<2>(U, s1, p, u, d, rational, P + (s1 - p), out1) &&
               my_curve_derivatives<2>(U, s2, p, u, d, rational, P + (s2 - p), out2);
    case 3:
        // The cubic, as a skin's sections mostly are, with the kernel in line
        // (and the order of a continuity test fixed in it).
        if (d == 2 && rational && kindsFit)
            return my_curve_derivatives_in<3, true>(U, s1, p, u, 2, true, P + (s1 - p), out1) &&
                   my_curve_derivatives_in<3, true>(U, s2, p, u, 2, true, P + (s2 - p), out2);
        if (d == 2 && rational)
            return my_curve_derivatives_in<3, false>(U, s1, p, u, 2, true, P + (s1 - p), out1) &&
                   my_curve_derivatives_in<3, false>(U, s2, p, u, 2, true, P + (s2 - p), out2);
        if (d == 2)
            return my_curve_derivatives_in<3, false>(U, s1, p, u, 2, false, P + (s1 - p), out1) &&
                   my_curve_derivatives_in<3, false>(U, s2, p, u, 2, false, P + (s2 - p), out2);
        // Orders 0 and 1 alone, for a test that may need no more.
        if (d == 1 && rational && kindsFit)
            return my_curve_derivatives_in<3, true>(U, s1, p, u, 1, true, P + (s1 - p), out1) &&
                   my_curve_derivatives_in<3, true>(U, s2, p, u, 1, true, P + (s2 - p), out2);
        if (d == 1 && rational)
            return my_curve_derivatives_in<3, false>(U, s1, p, u, 1, true, P + (s1 - p), out1) &&
                   my_curve_derivatives_in<3, false>(U, s2, p, u, 1, true, P + (s2 - p), out2);
        return my_curve_derivatives_in<3, false>(U, s1, p, u, d, rational, P + (s1 - p), out1) &&
               my_curve_derivatives_in<3, false>(U, s2, p, u, d, rational, P + (s2 - p), out2);
    default:
        return my_curve_derivatives<0>(U, s1, p, u, d, rational, P + (s1 - p), out1) &&
               my_curve_derivatives<0>(U, s2, p, u, d, rational, P + (s2 - p), out2);
    }
}

bool my_N_cubic_rational_fits(qd_curve const* curve, bool kindsFit)
{
    return curve->degree == 3 && !my_nonrational(curve->polygon->points[0].w) && kindsFit; // as qd_U_iscurr
}

void my_N_cubic_rows(double const* U, int s1, int s2, double u, double (*D1)[4], double (*D2)[4])
{
    my_kernels::Knots<3> k;
    k.Make(U, s1, 3, u);
    my_kernels::Derivatives<3>(k, 3, 1, D1);
    k.Make(U, s2, 3, u);
    my_kernels::Derivatives<3>(k, 3, 1, D2);
}

short my_N_curder_in_span(qd_curve const* curve, double u, short side, long d, int s, qd_point* out)
{
    if (d < 0 || d > 4)
        return 1;
    int const p = curve->degree;
    double const* U = curve->knotvector->knots;
    int const m = curve->knotvector->last;
    qd_cpoint const* Pw = curve->polygon->points + (s - p);
    bool const rational = !my_nonrational(curve->polygon->points[0].w); // as qd_U_iscurr
    bool const done = my_curve_derivatives_of_degree(U, s, p, u, d, rational, Pw, out);
    if (done)
        return 0;
    return my_curder_left(curve, U, p, m, u, side, d, out);
}

// The fast path's point is its order 0 row, made by steps that no higher
// order feeds (their rows and sums come after it, and a rational curve's
// quotient rule gives order 0 from that row's sums alone): asked for order 0
// only, it gives the same point. So do the paths it leaves: their row 0 of
// the basis (my_kntadb_rows, unrolled or not, forms it by the same
// recurrence whatever the order asked), the rational one's weight sum and
// quotient of row 0, and the sums of row 0 are made before and apart from
// every higher order, and their checks do not depend on the order in 0..4.
short my_N_curder_point_only(qd_curve const* curve, double u, short side, long d, qd_point* out, bool& fast)
{
    bool samePoint = false;
    fast = false;
    if (d < 0 || d > 4)
        return 1;
    for (long o = 1; o <= d; ++o)
        out[o].x = out[o].y = out[o].z = 0.0;
    return my_curder(curve, u, side, d, 0, out, samePoint, &fast);
}

// The fast path of my_N_curder_point_only at each u[i] of one record, with
// the record's checks made once: where it takes the span (done[i]), out[i]
// is its point, made by the very steps of that path (the same span search
// and the same kernel at order 0), so the same to the bit. Nothing is
// reported: where the checks or the span search fail, or the kernel does
// not take the span, done[i] is false and the single point call, which
// makes the reports, is left to the caller. out and done are the caller's
// own arrays: neither overlaps the other, the parameters or the record.
namespace {

template <typename Q>
long my_curder_points_fast_into(qd_curve const* curve, double const* u, long n, short side, Q* out, bool* done)
{
    for (long i = 0; i < n; ++i)
        done[i] = false;
    // my_curve_fits(curve, 0, ...) without its reports.
    if (!curve || !curve->polygon || !curve->knotvector || !curve->polygon->points || !curve->knotvector->knots)
        return 0;
    int const p = curve->degree;
    if (p < 0 || p >= DMAX)
        return 0;
    long long const last = curve->polygon->last;
    if (last < p || (long long)curve->knotvector->last != last + p + 1)
        return 0;
    double const* U = curve->knotvector->knots;
    int const m = curve->knotvector->last;
    bool const rational = !my_nonrational(curve->polygon->points[0].w); // as qd_U_iscurr
    qd_cpoint const* const points = curve->polygon->points;
    switch (p) {
    case 1:
        if (!rational)
            return my_line_points_fast(U, m, points, u, n, side, out, done);
        return my_points_fast_of<1>(U, p, m, rational, points, u, n, side, out, done);
    case 2:
        if (!rational && m == 5 && (side == 1 || side == 2))
            return side == 1 ? my_quadratic_points_one_span<1>(U, points, u, n, out, done)
                             : my_quadratic_points_one_span<2>(U, points, u, n, out, done);
        return my_points_fast_of<2>(U, p, m, rational, points, u, n, side, out, done);
    case 3:
        return my_points_fast_of<3>(U, p, m, rational, points, u, n, side, out, done);
    default:
        return my_points_fast_of<0>(U, p, m, rational, points, u, n, side, out, done);
    }
}

} // namespace

long my_N_curder_points_fast(qd_curve const* curve, double const* u, long n, short side, qd_point* out, bool* done)
{
    return my_curder_points_fast_into(curve, u, n, side, out, done);
}

long my_N_curder_points_fast(qd_curve const* curve, double const* u, long n, short side, GkVector3d* out, bool* done)
{
    return my_curder_points_fast_into(curve, u, n, side, out, done);
}

// ---------------------------------------------------------------------------
// Single basis functions

namespace {

// The common entry checks of the single-function routines: knots there, a
// degree the tables hold, and i in 0..m - p - 1 (error 7).
bool my_function_fits(qd_knotvector const* kv, long i, int p, int line)
{
    if (!my_degree_fits(p, line))
        return false;
    if (!kv || !kv->knots) {
        gkos_C_ErrorMessage((long)QD_ERR_EMPTY, "my_nurbs_crv", (unsigned long)line, nullptr);
        return false;
    }
    if (i < 0 || i > (long)kv->last - p - 1) {
        gkos_C_ErrorMessage((long)QD_ERR_RANGE, "my_nurbs_crv", (unsigned long)line, nullptr);
        return false;
    }
    return true;
}

// Degree p columns of N(i, p) from the degree-0 column N[0..p] (in place).
void my_raise(double const* U, long i, int p, double u, double* N)
{
    for (int k = 1; k <= p; ++k) {
        double saved = (N[0] == 0.0) ? 0.0 : ((u - U[i]) * N[0]) / (U[i + k] - U[i]);
        for (int j = 0; j <= p - k; ++j) {
            double const left = U[i + j + 1];
            double const right = U[i + j + k + 1];
            if (N[j + 1] == 0.0) {
                N[j] = saved;
                saved = 0.0;
            } else {
                double const t = N[j + 1] / (right - left);
                N[j] = saved + (right - u) * t;
                saved = (u - left) * t;
            }
        }
    }
}

} // namespace

short my_N_kntbas(qd_knotvector const* knot_vector, long i, short degree, double u, short side, double* value)
{
    int const p = degree;
    if (!my_function_fits(knot_vector, i, p, __LINE__))
        return 1;
    double const* U = knot_vector->knots;
    long const m = knot_vector->last;
    if (u == U[p]) {
        *value = (i == 0) ? 1.0 : 0.0;
        return 0;
    }
    if (u == U[m - p]) {
        *value = (i == m - p - 1) ? 1.0 : 0.0;
        return 0;
    }
    double N[DMAX + 1];
    if (side == 1) {
        if (u < U[i] || u >= U[i + p + 1]) {
            *value = 0.0;
            return 0;
        }
        for (int j = 0; j <= p; ++j)
            N[j] = (U[i + j] <= u && u < U[i + j + 1]) ? 1.0 : 0.0;
    } else if (side == 2) {
        if (u <= U[i] || u > U[i + p + 1]) {
            *value = 0.0;
            return 0;
        }
        for (int j = 0; j <= p; ++j)
            N[j] = (U[i + j] < u && u <= U[i + j + 1]) ? 1.0 : 0.0;
    } else {
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    my_raise(U, i, p, u, N);
    *value = N[0];
    return 0;
}

short my_N_kntbad(qd_knotvector const* knot_vector, long i, short degree, double u, short side, long n,
                  double* ders)
{
    int const p = degree;
    if (!my_function_fits(knot_vector, i, p, __LINE__))
        return 1;
    if (n < 0) {
        MY_REPORT(QD_ERR_RANGE);
        return 1;
    }
    double const* U = knot_vector->knots;
    long const m = knot_vector->last;

    // T[j][k]: column k holds the degree-k functions N(i + j, k).
    double T[DMAX + 1][DMAX + 1];
    bool closed_left; // spans closed on the left
    bool test_support;
    if (side == 1) {
        // The last p + 1 functions take their left-hand values at the end.
        bool const end = (u == U[m - p] && i >= m - 2L * p - 1);
        closed_left = !end;
        test_support = !end;
    } else if (side == 2) {
        // The first p + 1 functions take their right-hand values at the start.
        bool const start = (u == U[p] && i <= p);
        closed_left = start;
        test_support = !start;
    } else {
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    bool outside = false;
    if (test_support) {
        if (closed_left)
            outside = (u < U[i] || u >= U[i + p + 1]);
        else
            outside = (u <= U[i] || u > U[i + p + 1]);
    }
    if (outside) {
        for (long k = 0; k <= n; ++k)
            ders[k] = 0.0;
        return 0;
    }
    // The result entry is written by the last column pass (or is the
    // degree-0 column for p = 0); set here too so it is never read unset.
    T[0][p] = 0.0;
    for (int j = 0; j <= p; ++j) {
        if (closed_left)
            T[j][0] = (U[i + j] <= u && u < U[i + j + 1]) ? 1.0 : 0.0;
        else
            T[j][0] = (U[i + j] < u && u <= U[i + j + 1]) ? 1.0 : 0.0;
    }
    for (int k = 1; k <= p; ++k) {
        double saved = (T[0][k - 1] == 0.0) ? 0.0 : ((u - U[i]) * T[0][k - 1]) / (U[i + k] - U[i]);
        for (int j = 0; j <= p - k; ++j) {
            double const left = U[i + j + 1];
            double const right = U[i + j + k + 1];
            if (T[j + 1][k - 1] == 0.0) {
                T[j][k] = saved;
                saved = 0.0;
            } else {
                double const t = T[j + 1][k - 1] / (right - left);
                T[j][k] = saved + (right - u) * t;
                saved = (u - left) * t;
            }
        }
    }
    ders[0] = T[0][p];
    for (long k = p + 1; k <= n; ++k)
        ders[k] = 0.0;
    int const top = n < p ? (int)n : p;
    double D[DMAX + 1];
    for (int k = 1; k <= top; ++k) {
        for (int j = 0; j <= k; ++j)
            D[j] = T[j][p - k];
        for (int jj = 1; jj <= k; ++jj) {
            double saved = (D[0] == 0.0) ? 0.0 : D[0] / (U[i + p - k + jj] - U[i]);
            for (int j = 0; j <= k - jj; ++j) {
                double const left = U[i + j + 1];
                double const right = U[i + j + p - k + jj + 1];
                if (D[j + 1] == 0.0) {
                    D[j] = (p - k + jj) * saved;
                    saved = 0.0;
                } else {
                    double const t = D[j + 1] / (right - left);
                    D[j] = (p - k + jj) * (saved - t);
                    saved = t;
                }
            }
        }
        ders[k] = D[0];
    }
    return 0;
}

namespace {

// 1 when the inner knots U[i + 1..i + p] are all equal (always for p < 2).
bool my_inner_equal(double const* U, long i, int p)
{
    for (int j = 1; j < p; ++j)
        if (U[i + j] != U[i + j + 1])
            return false;
    return true;
}

// First derivative of N(i, p) at u (side 1); false when the evaluation fails.
bool my_slope(qd_knotvector const* kv, long i, short p, double u, double* slope)
{
    double ders[2];
    if (my_N_kntbad(kv, i, p, u, 1, 1, ders))
        return false;
    *slope = ders[1];
    return true;
}

} // namespace

short my_N_kntmax(qd_knotvector const* knot_vector, long i, short degree, double tolerance, double* maximum,
                  double* parameter)
{
    int const p = degree;
    if (!my_function_fits(knot_vector, i, p, __LINE__))
        return 1;
    double const* U = knot_vector->knots;
    if (p == 1 || my_inner_equal(U, i, p)) {
        *maximum = 1.0;
        *parameter = U[i + 1];
        return 0;
    }
    double const a = U[i];
    double const b = U[i + p + 1];
    double const h = (b - a) / (p * nok);
    if (!(h > 0.0)) {
        MY_REPORT(QD_ERR_CONVERGE);
        return 1;
    }
    // March across the support until the slope turns negative.
    double previous = a;
    double u = a;
    while (b > u) {
        previous = u;
        double next = u + h;
        if (next > b)
            next = b;
        if (!(next > u)) {
            // The step no longer moves the parameter.
            MY_REPORT(QD_ERR_CONVERGE);
            return 1;
        }
        u = next;
        double slope;
        if (!my_slope(knot_vector, i, degree, u, &slope))
            return 1;
        if (slope < 0.0)
            break;
    }
    for (int pass = 0; pass < itl; ++pass) {
        double x = 0.5 * (previous + u);
        for (int step = 0; step < itl; ++step) {
            double ders[3];
            if (my_N_kntbad(knot_vector, i, degree, x, 1, 2, ders))
                return 1;
            if (tolerance > std::fabs(ders[1]) && ders[0] > tolerance) {
                *maximum = ders[0];
                *parameter = x;
                return 0;
            }
            if (ders[2] == 0.0) {
                MY_REPORT(QD_ERR_OVERFLOW);
                return 1;
            }
            x = x - ders[1] / ders[2];
            if (!(x > a && x < b))
                break;
        }
        // Narrow the bracket to the first sample whose slope is negative.
        double const step = (u - previous) / nok;
        double from = previous;
        double to = u;
        for (int k = 1; k <= nok; ++k) {
            double const xk = (k == nok) ? u : previous + k * step;
            double slope;
            if (!my_slope(knot_vector, i, degree, xk, &slope))
                return 1;
            to = xk;
            if (slope < 0.0)
                break;
            from = xk;
        }
        if (from >= to)
            from = to - step;
        previous = from;
        u = to;
    }
    return 1;
}

short my_N_kntmma(qd_knotvector const* knot_vector, long i, short degree, double tolerance, double* lower,
                  double* upper, double* parameter)
{
    int const p = degree;
    if (!my_function_fits(knot_vector, i, p, __LINE__))
        return 1;
    double const* U = knot_vector->knots;
    if (p == 1) {
        lower[0] = lower[1] = 0.0;
        upper[0] = upper[1] = 1.0;
        *parameter = U[i + 1];
        return 0;
    }
    if (my_inner_equal(U, i, p)) {
        for (int k = 0; k <= p; ++k) {
            upper[k] = 1.0;
            lower[k] = 1.0;
        }
        lower[0] = (U[i] == U[i + 1]) ? 1.0 : 0.0;
        lower[p] = (U[i + p] == U[i + p + 1]) ? 1.0 : 0.0;
        *parameter = U[i + 1];
        return 0;
    }
    double height = 0.0, at = 0.0;
    if (my_N_kntmax(knot_vector, i, degree, tolerance, &height, &at))
        return 1;
    long s = -1;
    for (long q = i; q <= i + p; ++q) {
        if (U[q] <= at && at < U[q + 1]) {
            s = q;
            break;
        }
    }
    if (s < 0) {
        MY_REPORT(QD_ERR_CONVERGE);
        return 1;
    }
    auto value = [&](double x, double* v) { return my_N_kntbas(knot_vector, i, degree, x, 1, v) == 0; };
    long const j = s - i;
    for (long k = 0; k <= p; ++k) {
        double lo, hi;
        if (k < j) {
            if (!value(U[i + k], &lo) || !value(U[i + k + 1], &hi))
                return 1;
        } else if (k == j) {
            double v0, v1;
            if (!value(U[s], &v0) || !value(U[s + 1], &v1))
                return 1;
            hi = height;
            lo = v0 < v1 ? v0 : v1;
        } else {
            if (!value(U[i + k + 1], &lo) || !value(U[i + k], &hi))
                return 1;
        }
        lower[k] = lo;
        upper[k] = hi;
    }
    *parameter = at;
    return 0;
}

// ---------------------------------------------------------------------------
// Bezier decomposition, split, segment and knot utilities

namespace {

// Record i of the array, or null when the array holds none there.
qd_curve* my_record(GkTA<qd_curve*> const& records, long i)
{
    if (i < 0 || (unsigned long)i >= records.GetSize())
        return nullptr;
    return records.GetAt((unsigned long)i);
}

bool my_bezier_record(qd_curve const* c, int p)
{
    return my_matches(c, p, 2 * p + 1) && c->degree == p;
}

// A fresh record whose knots and points the cutters write every one of:
// only the records heading the block are cleared. Clearing the arrays as
// well cost as much as the cut itself for the long curves an edge split
// trims piece by piece.
qd_curve* my_allocate_nurb_curve_to_fill(int n, short degree, int m, GkMemPool const* pool)
{
    if (int e = my_size_error(n, degree, m)) {
        MY_REPORT(e);
        GK_REPORT(GK_NULL_POINTER);
        return nullptr;
    }
    void* block = gkos_Malloc(my_compute_nurb_curve_size(n, m), pool);
    std::memset(block, 0, MY_CURVE_RECORDS);
    qd_curve* curve = static_cast<qd_curve*>(block);
    my_layout(curve, n, degree, m);
    return curve;
}

// The result record of a split or segment: the supplied one (already checked)
// or a new block; null when none can be had.
qd_curve* my_result(qd_curve* supplied, int n, short degree, int m, GkMemPool const* pool)
{
    if (supplied) {
        supplied->degree = degree;
        return supplied;
    }
    return my_allocate_nurb_curve_to_fill(n, degree, m, pool);
}

// Both halves' records of a split, supplied or new: false, with nothing
// handed out, when either cannot be had (a left one made here goes again,
// also when memory runs out for the right one).
inline __attribute__((always_inline)) bool my_result_pair(qd_curve* supplied_left, int nl, int ml,
                                                      qd_curve* supplied_right, int nr, int mr, short degree,
                                                      GkMemPool const* pool, qd_curve*& L, qd_curve*& R)
{
    L = my_result(supplied_left, nl, degree, ml, pool);
    if (!L)
        return false;
    R = nullptr;
    try {
        R = my_result(supplied_right, nr, degree, mr, pool);
    } catch (...) {
        if (!supplied_left)
            gkos_Free(L, pool);
        throw;
    }
    if (!R) {
        if (!supplied_left)
            gkos_Free(L, pool);
        return false;
    }
    return true;
}

} // namespace

qd_curve* my_allocate_nurb_curve_uncleared(int n, short degree, int m, GkMemPool const* pool)
{
    return my_allocate_nurb_curve_to_fill(n, degree, m, pool);
}

short my_N_toocdc(qd_curve const* curve, GkTA<qd_curve*>& segments)
{
    if (!my_curve_fits(curve, 1, __LINE__))
        return 1;
    int const p = curve->degree;
    int const m = curve->knotvector->last;
    double const* U = curve->knotvector->knots;
    qd_cpoint const* Pw = curve->polygon->points;
    int spans = 0;
    qd_N_kntnsp(curve->knotvector, curve->degree, &spans);

    qd_curve* first = my_record(segments, 0);
    if (!first)
        return 0;
    if (!my_bezier_record(first, p))
        return 1;
    for (int j = 0; j <= p; ++j)
        first->polygon->points[j] = Pw[j];

    double alpha[DMAX];
    int a = p;
    int b = p + 1;
    long segment = -1;
    while (b < m) {
        ++segment;
        qd_curve* current = my_record(segments, segment);
        if (!current)
            return 0;
        if (!my_bezier_record(current, p))
            return 1;
        qd_curve* next = (segment < spans - 1) ? my_record(segments, segment + 1) : nullptr;
        qd_cpoint* Q = current->polygon->points;

        int const i = b;
        while (b < m && U[b] == U[b + 1])
            ++b;
        // A run that ends inside the end knots leaves points the polygon does
        // not have: only clamped knot vectors are decomposed.
        if (b < m && b > m - p - 1)
            return 1;
        int const mult = b - i + 1;
        int r = p - mult;
        if (r < 0)
            r = 0;
        if (b < m && next && !my_bezier_record(next, p))
            return 1;
        if (mult < p) {
            double const numer = U[b] - U[a];
            for (int j = p; j > mult; --j)
                alpha[j - mult - 1] = numer / (U[a + j] - U[a]);
            for (int j = 1; j <= r; ++j) {
                int const save = r - j;
                int const s = mult + j;
                for (int k = p; k >= s; --k) {
                    double const al = alpha[k - s];
                    Q[k] = my_com(al, Q[k], 1.0 - al, Q[k - 1]);
                }
                if (b < m) {
                    if (!next)
                        return 1;
                    next->polygon->points[save] = Q[p];
                }
            }
        }
        double* K = current->knotvector->knots;
        for (int j = 0; j <= p; ++j) {
            K[j] = U[a];
            K[p + 1 + j] = U[b];
        }
        if (b < m) {
            if (!next)
                return 1;
            for (int j = r; j <= p; ++j)
                next->polygon->points[j] = Pw[b - p + j];
        }
        a = b;
        ++b;
    }
    return 0;
}

namespace {

// a P + b Q as my_com forms it, (x, y) and (z, w) each as one pair: every lane
// is the same product sum, and a lane keeps its sentinel (2-D z, weightless w)
// where either point has it. Every input is read before r is written, so r
// may be P or Q.
inline void my_com_pairs(double a, qd_cpoint const& P, double b, qd_cpoint const& Q, qd_cpoint& r)
{
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    using my_kernels::Store;
    typedef int64_t Mask __attribute__((vector_size(16)));
    Pair const A = Splat(a);
    Pair const B = Splat(b);
    Pair const pxy = Load(&P.x);
    Pair const qxy = Load(&Q.x);
    Pair const pzw = Load(&P.z);
    Pair const qzw = Load(&Q.z);
    Pair const sentinel = {DBL_MAX, -DBL_MAX};
    Pair const zw = A * pzw + B * qzw;
    Mask const keep = (pzw != sentinel) & (qzw != sentinel);
    Store(&r.x, A * pxy + B * qxy);
    Store(&r.z, keep ? zw : sentinel);
}

// The de Casteljau steps of a Bezier piece's split at u, into the points of
// its halves: the piece's knots U are p + 1 at its start and p + 1 at its end.
// P > 0 fixes the degree so that the steps unroll.
template <int P>
inline __attribute__((always_inline)) void my_bezier_halves(qd_cpoint const* Pw, int p, double const* U, double u,
                                                            qd_cpoint* LP, qd_cpoint* RP)
{
    if (P > 0)
        p = P;
    qd_cpoint T[(P > 0 ? P : DMAX) + 1];
#pragma GCC unroll 4
    for (int i = 0; i <= p; ++i)
        T[i] = Pw[i];
    LP[0] = Pw[0];
    RP[p] = Pw[p];
#pragma GCC unroll 4
    for (int j = 1; j <= p; ++j) {
#pragma GCC unroll 4
        for (int i = 0; i <= p - j; ++i) {
            double const alpha = (u - U[j + i]) / (U[i + p + 1] - U[j + i]);
            my_com_pairs(alpha, T[i + 1], 1.0 - alpha, T[i], T[i]);
        }
        LP[j] = T[0];
        RP[p - j] = T[p - j];
    }
}

// A single Bezier piece (p + 1 points, 2p + 2 knots) cut strictly inside its
// only span: the span is p and the cut knot's multiplicity 0, so every entry
// check of the general split passes and is skipped. The de Casteljau steps are
// the general ones with k = p and s = 0; P > 0 fixes the degree so that the
// steps unroll. Piece refinement cuts such records in halves by the ten
// thousand.
template <int P>
short my_split_bezier(qd_curve const* curve, int p, double u, qd_curve** left, qd_curve** right,
                      GkMemPool const* pool, qd_curve* supplied_left, qd_curve* supplied_right)
{
    if (P > 0)
        p = P;
    int const m = 2 * p + 1;
    if ((supplied_left && !my_matches(supplied_left, p, m)) || (supplied_right && !my_matches(supplied_right, p, m)))
        return 1;
    double const* U = curve->knotvector->knots;
    qd_cpoint const* Pw = curve->polygon->points;
    qd_curve* L = nullptr;
    qd_curve* R = nullptr;
    if (!my_result_pair(supplied_left, p, m, supplied_right, p, m, curve->degree, pool, L, R))
        return 1;
    my_bezier_halves<P>(Pw, p, U, u, L->polygon->points, R->polygon->points);
    double* LK = L->knotvector->knots;
    double* RK = R->knotvector->knots;
    for (int i = 0; i <= p; ++i)
        LK[i] = U[i];
    for (int i = p + 1; i <= m; ++i)
        LK[i] = u;
    for (int i = 0; i <= p; ++i)
        RK[i] = u;
    for (int i = p + 1; i <= m; ++i)
        RK[i] = U[i];
    *left = L;
    *right = R;
    return 0;
}

} // namespace

void my_N_halve_bezier_points(int p, qd_cpoint const* points, double const* knots, double u, qd_cpoint* left,
                              qd_cpoint* right)
{
    switch (p) {
    case 1:
        return my_bezier_halves<1>(points, p, knots, u, left, right);
    case 2:
        return my_bezier_halves<2>(points, p, knots, u, left, right);
    case 3:
        return my_bezier_halves<3>(points, p, knots, u, left, right);
    default:
        return my_bezier_halves<0>(points, p, knots, u, left, right);
    }
}

short my_N_toocsp(qd_curve const* curve, double u, qd_curve** left, qd_curve** right, GkMemPool const* pool,
                  qd_curve* supplied_left, qd_curve* supplied_right)
{
    if (curve && curve->polygon && curve->knotvector && curve->polygon->points && curve->knotvector->knots) {
        int const p = curve->degree;
        if (p >= 1 && p < DMAX && curve->polygon->last == p && curve->knotvector->last == 2 * p + 1) {
            double const* U = curve->knotvector->knots;
            if (u > U[0] && u < U[2 * p + 1] && u > U[p] && u < U[p + 1])
            {
                switch (p) {
                case 1:
                    return my_split_bezier<1>(curve, p, u, left, right, pool, supplied_left, supplied_right);
                case 2:
                    return my_split_bezier<2>(curve, p, u, left, right, pool, supplied_left, supplied_right);
                case 3:
                    return my_split_bezier<3>(curve, p, u, left, right, pool, supplied_left, supplied_right);
                default:
                    return my_split_bezier<0>(curve, p, u, left, right, pool, supplied_left, supplied_right);
                }
            }
        }
    }
    if (!my_curve_fits(curve, 1, __LINE__))
        return 1;
    if (qd_E_endpar(curve->knotvector, u, "my_N_toocsp"))
        return 1;
    if (u != u) {
        qd_E_seterr(QD_ERR_PARAMETER, "my_N_toocsp");
        return 1;
    }
    int const p = curve->degree;
    int const n = curve->polygon->last;
    int const m = curve->knotvector->last;
    double const* U = curve->knotvector->knots;
    qd_cpoint const* Pw = curve->polygon->points;
    int k = 0, s = 0;
    if (qd_N_kntfsm(curve->knotvector, curve->degree, u, 1, &k, &s))
        return 1;
    // More than p + 1 equal knots is no curve; fewer points than the left
    // half needs cannot come from a clamped knot vector.
    if (s > p + 1 || k - s < 0 || k > n) {
        qd_E_seterr(QD_ERR_KNOTS, "my_N_toocsp");
        return 1;
    }
    int const nl = k - s;
    int const ml = k - s + p + 1;
    int const nr = n - k + p;
    int const mr = n - k + 2 * p + 1;
    if ((supplied_left && !my_matches(supplied_left, nl, ml)) ||
        (supplied_right && !my_matches(supplied_right, nr, mr)))
        return 1;
    qd_curve* L = nullptr;
    qd_curve* R = nullptr;
    if (!my_result_pair(supplied_left, nl, ml, supplied_right, nr, mr, curve->degree, pool, L, R))
        return 1;
    qd_cpoint* LP = L->polygon->points;
    qd_cpoint* RP = R->polygon->points;

    qd_cpoint T[DMAX + 1];
    for (int i = 0; i <= p - s; ++i)
        T[i] = Pw[k - p + i];
    // At a break (s = p + 1) the left half ends with the point before the
    // break and the right half starts with the point after it.
    int const left_copy = (k - p < nl) ? k - p : nl;
    for (int i = 0; i <= left_copy; ++i)
        LP[i] = Pw[i];
    int const right_from = (p - s > 0) ? p - s : 0;
    for (int i = right_from; i <= nr; ++i)
        RP[i] = Pw[k - p + i];
    for (int j = 1; j <= p - s; ++j) {
        int const Lx = k - p + j;
        for (int i = 0; i <= p - j - s; ++i) {
            double const alpha = (u - U[Lx + i]) / (U[i + k + 1] - U[Lx + i]);
            T[i] = my_com(alpha, T[i + 1], 1.0 - alpha, T[i]);
        }
        LP[Lx] = T[0];
        RP[p - j - s] = T[p - j - s];
    }
    double* LK = L->knotvector->knots;
    double* RK = R->knotvector->knots;
    for (int i = 0; i <= k - s; ++i)
        LK[i] = U[i];
    for (int i = 1; i <= p + 1; ++i)
        LK[k - s + i] = u;
    for (int i = 0; i <= p; ++i)
        RK[i] = u;
    for (int i = k + 1; i <= m; ++i)
        RK[i - k + p] = U[i];
    *left = L;
    *right = R;
    return 0;
}

short my_N_toocsg(qd_curve const* curve, double u1, double u2, qd_curve** piece, GkMemPool const* pool,
                  qd_curve* supplied)
{
    // Also a parameter that is not a number: there is no range to cut.
    if (!(u1 < u2))
        return QD_ERR_EMPTY;
    if (!my_curve_fits(curve, 1, __LINE__))
        return 1;
    int const p = curve->degree;
    int const m = curve->knotvector->last;
    double const* U = curve->knotvector->knots;
    qd_cpoint const* Pw = curve->polygon->points;
    int k1 = 0, s1 = 0, k2 = 0, s2 = 0;
    if (qd_N_kntfsm(curve->knotvector, curve->degree, u1, 1, &k1, &s1))
        return 1;
    if (qd_N_kntfsm(curve->knotvector, curve->degree, u2, 1, &k2, &s2))
        return 1;
    if (u2 == U[m - p]) {
        k2 = m;
        s2 = p + 1;
    }
    int const nq = k2 - s2 - (k1 - p);
    int const mq = k2 - s2 - k1 + 2 * p + 1;
    if (s1 > p + 1 || s2 > p + 1 || nq < p) {
        qd_E_seterr(QD_ERR_KNOTS, "my_N_toocsg");
        return 1;
    }
    if (supplied && (!my_matches(supplied, nq, mq) || supplied->degree != p))
        return 1;
    qd_curve* C = my_result(supplied, nq, curve->degree, mq, pool);
    if (!C)
        return 1;
    qd_cpoint* Q = C->polygon->points;
    // The piece's points and inner knots are runs of the curve's, copied
    // whole: an edge split cuts a long curve piece by piece, copying most of
    // it every time.
    std::memmove(Q, Pw + (k1 - p), sizeof(qd_cpoint) * ((size_t)nq + 1));
    for (int i = 1; i <= p - s1; ++i) {
        for (int j = 0; j <= p - i - s1; ++j) {
            double const a = U[k1 - p + i + j];
            double const alpha = (u1 - a) / (U[k1 + j + 1] - a);
            Q[j] = my_com(alpha, Q[j + 1], 1.0 - alpha, Q[j]);
        }
    }
    for (int i = 1; i <= p - s2; ++i) {
        for (int j = p - i - s2; j >= 0; --j) {
            double a = U[k2 - p + i + j];
            // The knots before u1 were replaced by u1 above.
            if (u1 > a)
                a = u1;
            double const beta = (u2 - a) / (U[k2 + j + 1] - a);
            int const t = nq - p + s2 + i + j;
            Q[t] = my_com(beta, Q[t], 1.0 - beta, Q[t - 1]);
        }
    }
    double* K = C->knotvector->knots;
    int x = 0;
    for (int i = 0; i <= p; ++i)
        K[x++] = u1;
    if (k2 - s2 > k1) {
        std::memmove(K + x, U + k1 + 1, sizeof(double) * (size_t)(k2 - s2 - k1));
        x += k2 - s2 - k1;
    }
    for (int i = 0; i <= p; ++i)
        K[x++] = u2;
    *piece = C;
    return 0;
}

void my_fixup_knotvector(qd_knotvector* knot_vector, double tolerance)
{
    if (!knot_vector || !knot_vector->knots)
        return;
    double* U = knot_vector->knots;
    int const last = knot_vector->last;
#if defined(__SSE2__)
    // The loop changes nothing unless some pair of neighbours as they are
    // now would be merged: before its first merge it has read only values
    // it has not written. Two pairs at a time, the same tests (a NaN passes
    // neither, -0 and +0 are not different, a magnitude as fabs gives it).
    {
        __m128d const tol = _mm_set1_pd(tolerance);
        __m128d const magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
        __m128d merged = _mm_setzero_pd();
        int i = 0;
        for (; i + 2 <= last; i += 2) {
            __m128d const a = _mm_loadu_pd(U + i), b = _mm_loadu_pd(U + i + 1);
            merged = _mm_or_pd(merged, _mm_and_pd(_mm_cmpneq_pd(a, b),
                                                  _mm_cmplt_pd(_mm_and_pd(_mm_sub_pd(a, b), magnitude), tol)));
        }
        bool any = _mm_movemask_pd(merged) != 0;
        for (; !any && i < last; ++i)
            any = U[i] != U[i + 1] && std::fabs(U[i] - U[i + 1]) < tolerance;
        if (!any)
            return;
    }
#endif
    for (int i = 0; i < last; ++i)
        if (U[i] != U[i + 1] && std::fabs(U[i] - U[i + 1]) < tolerance)
            U[i + 1] = U[i];
}

long my_get_knots(qd_knotvector const* knot_vector, GkTA<double>& knots, GkTA<unsigned long>* multiplicities)
{
    // Emptied, not released: a caller's buffer serves again.
    knots.ReSet();
    if (multiplicities)
        multiplicities->ReSet();
    if (!knot_vector || !knot_vector->knots || knot_vector->last < 0)
        return GK_SUCCESS;
    double const* U = knot_vector->knots;
    double kept = U[0];
    knots.Add(kept);
    if (multiplicities)
        multiplicities->Add(1UL);
    for (int i = 1; i <= knot_vector->last; ++i) {
        if (std::fabs(kept - U[i]) < 1e-12) {
            if (multiplicities && multiplicities->GetSize())
                (*multiplicities)[multiplicities->GetSize() - 1] += 1UL;
        } else {
            kept = U[i];
            knots.Add(kept);
            if (multiplicities)
                multiplicities->Add(1UL);
        }
    }
    return GK_SUCCESS;
}

void my_extract_frame(GkAxis2Placement const& frame, qd_point* origin, qd_point* x_axis, qd_point* y_axis)
{
    GkVector3d const o = frame.GetOrigin();
    GkVector3d const x = frame.GetXAxis();
    GkVector3d const y = frame.GetYAxis();
    origin->x = o.x;
    origin->y = o.y;
    origin->z = o.z;
    x_axis->x = x.x;
    x_axis->y = x.y;
    x_axis->z = x.z;
    y_axis->x = y.x;
    y_axis->y = y.y;
    y_axis->z = y.z;
}

// ---------------------------------------------------------------------------
// Knot removal within a tolerance

namespace {

// The two estimates of the new control points of removing U[r] once, filled
// from both ends into T; i, j, ii, jj are left where the walk stopped.
struct my_removal {
    long first, last, off, i, j, ii, jj;
};

my_removal my_estimate(qd_cpoint const* Pw, double const* U, int p, long r, long s, qd_cpoint* T)
{
    my_removal w;
    double const u = U[r];
    w.first = r - p;
    w.last = r - s;
    w.off = w.first - 1;
    T[0] = Pw[w.off];
    T[w.last + 1 - w.off] = Pw[w.last + 1];
    w.i = w.first;
    w.j = w.last;
    w.ii = 1;
    w.jj = w.last - w.off;
    while (w.j - w.i > 0) {
        double const a = (U[w.i + p + 1] - U[w.i]) / (u - U[w.i]);
        double const b = (U[w.j + p + 1] - U[w.j]) / (U[w.j + p + 1] - u);
        T[w.ii] = my_com(a, Pw[w.i], 1.0 - a, T[w.ii - 1]);
        T[w.jj] = my_com(b, Pw[w.j], 1.0 - b, T[w.jj + 1]);
        ++w.i;
        ++w.ii;
        --w.j;
        --w.jj;
    }
    return w;
}

// The smallest weight of a rational curve.
double my_min_weight(qd_curve const* c)
{
    double w = DBL_MAX;
    for (int i = 0; i <= c->polygon->last; ++i)
        if (c->polygon->points[i].w < w)
            w = c->polygon->points[i].w;
    return w;
}

// Closes the private workspace of a removal on every way out.
struct my_private_workspace {
    explicit my_private_workspace(GkMemPool const* pool) { qd_N_inurbs(&ws, pool); }
    ~my_private_workspace() { qd_N_enurbs(&ws); }
    qd_stacks ws;
};

} // namespace

short my_N_toocrb(qd_curve const* curve, long r, long s, double* bound)
{
    *bound = DBL_MAX;
    if (!my_curve_fits(curve, 1, __LINE__))
        return 1;
    int const p = curve->degree;
    int const n = curve->polygon->last;
    if (r < p + 1 || r > n || s < 1 || s > p + 1) {
        MY_REPORT(QD_ERR_RANGE);
        return 1;
    }
    qd_cpoint const* Pw = curve->polygon->points;
    double const* U = curve->knotvector->knots;
    qd_cpoint T[DMAX + 2];
    my_removal const w = my_estimate(Pw, U, p, r, s, T);
    if (w.j - w.i < 0) {
        *bound = qd_G_discpo(T[w.ii - 1], T[w.jj + 1]);
    } else {
        double const alpha = (U[r] - U[w.i]) / (U[w.i + p + 1] - U[w.i]);
        *bound = qd_G_discpo(Pw[w.i], my_com(alpha, T[w.ii + 1], 1.0 - alpha, T[w.ii - 1]));
    }
    return 0;
}

short my_N_toocra(qd_curve* C, double tolerance, qd_curve* Q, qd_stacks* workspace)
{
    if (!workspace || !Q || !my_curve_fits(C, 1, __LINE__))
        return 1;
    my_private_workspace priv(workspace->pool);
    qd_stacks* ws = &priv.ws;

    int n = C->polygon->last;
    int const p = C->degree;
    int m = C->knotvector->last;
    int const n_start = n;
    double const* CU = C->knotvector->knots;

    // Distances are measured between weighted points: a deviation of the
    // curve is at most the homogeneous one divided by the smallest weight.
    if (qd_U_iscurr(C))
        tolerance = my_min_weight(C) * tolerance;
    double const ptol = cto * std::fabs(CU[m] - CU[0]);

    if (Q != C && qd_U_curchk(Q, n, C->degree, m, "my_N_toocra", workspace))
        return 1;
    qd_cpoint* T = qd_S_getc1d(2 * p, ws);
    double* Br = qd_S_getr1d(m, ws);
    int* S = qd_S_geti1d(m, ws);
    double* E = qd_S_getr1d(m, ws);
    double* TE = qd_S_getr1d(m, ws);
    double* lowerL = qd_S_getr1d(p, ws);
    double* upperL = qd_S_getr1d(p, ws);
    double* lowerR = qd_S_getr1d(p, ws);
    double* upperR = qd_S_getr1d(p, ws);
    double* NN = qd_S_getr1d(p + 1, ws);
    if (!T || !Br || !S || !E || !TE || !lowerL || !upperL || !lowerR || !upperR || !NN)
        return 1;
    if (Q != C && qd_U_curcop(C, Q, workspace))
        return 1;
    qd_cpoint* Pw = nullptr;
    qd_knotvector* kv = nullptr;
    double* U = nullptr;
    qd_U_curpku(Q, &Pw, &kv, &U);
    bool const rational = qd_U_iscurr(Q) != 0;

    for (int i = 0; i <= m; ++i) {
        Br[i] = DBL_MAX;
        S[i] = 0;
        E[i] = 0.0;
    }
    // Runs of equal interior knots: multiplicity and bound at the last index.
    for (int i = p + 1; i <= n;) {
        int r = i;
        while (r < m && U[r] == U[r + 1])
            ++r;
        if (r <= n) {
            S[r] = r - i + 1;
            my_N_toocrb(Q, r, S[r], &Br[r]);
        }
        i = r + 1;
    }

    for (;;) {
        int r = -1;
        double BrMin = DBL_MAX;
        for (int q = p + 1; q <= m - p - 1; ++q) {
            if (Br[q] < BrMin) {
                BrMin = Br[q];
                r = q;
            }
        }
        if (r < 0)
            break;
        int const s = S[r];

        // Bound of the deviation on each span the removal touches.
        int l = 0;
        int last_span = 0;
        bool const odd = ((p + s) % 2) != 0;
        if (odd) {
            int const k = (p + s + 1) / 2;
            l = r - k;
            double const alf = (U[r] - U[l]) / (U[l + p + 1] - U[l]);
            double const bet = (U[r] - U[l + 1]) / (U[l + p + 2] - U[l + 1]);
            double const A = alf / (alf + bet);
            double par;
            if (my_N_kntmma(kv, l, Q->degree, ptol, lowerL, upperL, &par)) {
                for (int q = 0; q <= p; ++q) {
                    lowerL[q] = 0.0;
                    upperL[q] = 1.0;
                }
            }
            if (my_N_kntmma(kv, l + 1, Q->degree, ptol, lowerR, upperR, &par)) {
                for (int q = 0; q <= p; ++q) {
                    lowerR[q] = 0.0;
                    upperR[q] = 1.0;
                }
            }
            double const a = A * alf;
            double const b = (1.0 - A) * (1.0 - bet);
            NN[0] = a * upperL[0];
            for (int q = 1; q <= p; ++q) {
                double const e1 = std::fabs(a * upperL[q] - b * lowerR[q - 1]);
                double const e2 = std::fabs(b * upperR[q - 1] - a * lowerL[q]);
                NN[q] = e1 > e2 ? e1 : e2;
            }
            NN[p + 1] = b * upperR[p];
            last_span = l + p + 1;
        } else {
            int const k = (p + s) / 2;
            l = r - k;
            double par;
            if (my_N_kntmma(kv, l, Q->degree, ptol, lowerL, upperL, &par)) {
                for (int q = 0; q <= p; ++q)
                    upperL[q] = 1.0;
            }
            for (int q = 0; q <= p; ++q)
                NN[q] = upperL[q];
            last_span = l + p;
        }
        bool removable = true;
        for (int q = l; q <= last_span; ++q) {
            if (U[q] != U[q + 1]) {
                TE[q] = NN[q - l] * BrMin + E[q];
                if (!(TE[q] <= tolerance))
                    removable = false;
            }
        }
        if (!removable) {
            Br[r] = DBL_MAX;
            continue;
        }
        for (int q = l; q <= last_span; ++q)
            if (U[q] != U[q + 1])
                E[q] = TE[q];

        my_removal const w = my_estimate(Pw, U, p, r, s, T);
        if (rational) {
            double wmin = DBL_MAX, wmax = -DBL_MAX;
            for (long x = 1; x < w.ii; ++x) {
                wmin = T[x].w < wmin ? T[x].w : wmin;
                wmax = T[x].w > wmax ? T[x].w : wmax;
            }
            for (long x = w.jj + 1; x <= w.last - w.off; ++x) {
                wmin = T[x].w < wmin ? T[x].w : wmin;
                wmax = T[x].w > wmax ? T[x].w : wmax;
            }
            if (w.ii > 1 || w.jj + 1 <= w.last - w.off) {
                if (!(wmin >= WMIN && wmax <= WMAX)) {
                    Br[r] = DBL_MAX;
                    continue;
                }
            }
        }
        for (long i = w.first, j = w.last; j > i; ++i, --j) {
            Pw[i] = T[i - w.off];
            Pw[j] = T[j - w.off];
        }
        if (s == 1) {
            if (E[r] > E[r - 1])
                E[r - 1] = E[r];
        } else {
            S[r - 1] = S[r] - 1;
        }
        for (int q = r + 1; q <= m; ++q) {
            Br[q - 1] = Br[q];
            S[q - 1] = S[q];
            E[q - 1] = E[q];
            U[q - 1] = U[q];
        }
        --m;
        kv->last = m;
        int const fout = (2 * r - s - p) / 2;
        for (int q = fout + 1; q <= n; ++q)
            Pw[q - 1] = Pw[q];
        --n;
        Q->polygon->last = n;
        if (p == n)
            break;
        int const from = (r - p > p + 1) ? r - p : p + 1;
        int const to = (n < p + r - s) ? n : p + r - s;
        for (int q = from; q <= to; ++q)
            if (U[q] != U[q + 1])
                my_N_toocrb(Q, q, S[q], &Br[q]);
    }
    if (n < n_start)
        return qd_U_curcmp(Q, workspace);
    return 0;
}
