#include "my_nurbs_srf.h"
#include "my_nurbs_srf_fill.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkMemPool.h"
#include "GkPseudoBox.h"
#include "GkSurface.h"
#include "GkVector3d.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"
#include "gkos_memory.h"
#include "gkos_memory_uncleared.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_kernels.h"
#include "my_nurbs_rows.h"
#include "my_nurbs_srf_checked.h"
#include "my_nurbs_srf_edge.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The plain routines report their small error numbers through the C reporter.
#define MY_REPORT(code) gkos_C_ErrorMessage((long)(code), GK_FILE, __LINE__, nullptr)

namespace {

constexpr double MY_NO_W = -DBL_MAX; // weight of a non-rational control point
constexpr double MY_NO_Z = DBL_MAX;  // z of a two-dimensional control point
constexpr long MY_ORDERS = 6;        // derivative orders 0..5 per direction
constexpr long MY_FIRST_CAPACITY = DMAX;

inline long my_max(long a, long b)
{
    return a > b ? a : b;
}

inline long my_min(long a, long b)
{
    return a < b ? a : b;
}

// A rational weight the evaluators cannot divide by.
inline bool my_bad_weight(double w)
{
    return w != MY_NO_W && !(w > 0.0);
}

// acc += f P with the sentinels carried: a contributing point whose z (or w)
// is the sentinel makes the running z (or w) the sentinel. A basis value of
// exactly 0 contributes nothing; exactly 1 adds the point unscaled.
inline void my_accumulate(qd_cpoint& acc, double f, qd_cpoint const& P)
{
    if (f == 0.0)
        return;
    if (f == 1.0) {
        acc.x += P.x;
        acc.y += P.y;
        acc.z = (acc.z == MY_NO_Z || P.z == MY_NO_Z) ? MY_NO_Z : acc.z + P.z;
        acc.w = (acc.w == MY_NO_W || P.w == MY_NO_W) ? MY_NO_W : acc.w + P.w;
        return;
    }
    acc.x += f * P.x;
    acc.y += f * P.y;
    acc.z = (acc.z == MY_NO_Z || P.z == MY_NO_Z) ? MY_NO_Z : acc.z + f * P.z;
    acc.w = (acc.w == MY_NO_W || P.w == MY_NO_W) ? MY_NO_W : acc.w + f * P.w;
}

// The Euclidean point of a homogeneous sum or control point.
inline void my_euclid(qd_cpoint const& S, qd_point& out)
{
    if (S.w != MY_NO_W) {
        out.x = S.x / S.w;
        out.y = S.y / S.w;
        out.z = S.z == MY_NO_Z ? 0.0 : S.z / S.w;
    } else {
        out.x = S.x;
        out.y = S.y;
        out.z = S.z == MY_NO_Z ? 0.0 : S.z;
    }
}

inline GkVector3d my_vector(qd_cpoint const& P)
{
    qd_point e;
    my_euclid(P, e);
    return GkVector3d(e.x, e.y, e.z);
}

// What every routine here needs of a record before it indexes it: all parts
// present, degrees that fit the fixed tables, at least degree + 1 points in
// each direction and knot counts that match. 0, or the error number.
inline int my_shape(qd_surface const* s)
{
    if (!s || !s->net || !s->net->rows || !s->knotvector_u || !s->knotvector_v || !s->knotvector_u->knots ||
        !s->knotvector_v->knots)
        return QD_ERR_SURFACE;
    if (s->degree_u < 1 || s->degree_u >= DMAX || s->degree_v < 1 || s->degree_v >= DMAX)
        return QD_ERR_DEGREE;
    long long const n = s->net->last_u;
    long long const m = s->net->last_v;
    if (n < s->degree_u || m < s->degree_v)
        return QD_ERR_SURFACE;
    if ((long long)s->knotvector_u->last != n + s->degree_u + 1 ||
        (long long)s->knotvector_v->last != m + s->degree_v + 1)
        return QD_ERR_SURFACE;
    return 0;
}

// The knots the basis recurrences read around a span (U[span - p + 1] to
// U[span + p]) must not decrease and the span itself must not be empty;
// otherwise a denominator could vanish or change sign.
// Every pair is compared, without an early way out, so that the test costs no
// mispredicted jump.
inline bool my_window(double const* U, long span, int p)
{
    bool ok = U[span] < U[span + 1];
    for (long i = span - p + 1; i < span + p; ++i)
        ok &= U[i] <= U[i + 1];
    return ok;
}

// my_window for a knot vector, the refusal reported as a knot fault.
bool my_window_ok(qd_knotvector const* kv, long span, int p)
{
    if (my_window(kv->knots, span, p))
        return true;
    MY_REPORT(QD_ERR_KNOTS);
    return false;
}

// Reports a non-zero error number; true when there was one.
bool my_reported(int e)
{
    if (e)
        MY_REPORT(e);
    return e != 0;
}

// A clamped knot vector for degree p: non-decreasing, exactly p + 1 equal
// knots at each end and no interior knot repeated more than p times.
__attribute__((noinline)) bool my_clamped_spans(qd_knotvector const* kv, int p)
{
    int const L = kv->last;
    double const* U = kv->knots;
    if (U[0] != U[p] || U[p] == U[p + 1] || U[L - p] != U[L] || U[L - p - 1] == U[L - p])
        return false;
    // In non-decreasing knots an interior run longer than p is a knot equal
    // to the one p places on, both interior.
    int const lastStart = L - 2 * p - 1;
    int i = 0;
#if defined(__SSE2__)
    // Two knots at a time, the answers of a stretch gathered in masks.
    __m128d ordered = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (; i + 2 <= L; i += 2)
        ordered = _mm_and_pd(ordered, _mm_cmple_pd(_mm_loadu_pd(U + i), _mm_loadu_pd(U + i + 1)));
    if (_mm_movemask_pd(ordered) != 3)
        return false;
    __m128d repeated = _mm_setzero_pd();
    int j = p + 1;
    for (; j + 1 <= lastStart; j += 2)
        repeated = _mm_or_pd(repeated, _mm_cmpeq_pd(_mm_loadu_pd(U + j), _mm_loadu_pd(U + j + p)));
    if (_mm_movemask_pd(repeated) != 0)
        return false;
    for (; j <= lastStart; ++j)
        if (U[j] == U[j + p])
            return false;
#else
    for (int j = p + 1; j <= lastStart; ++j)
        if (U[j] == U[j + p])
            return false;
#endif
    for (; i < L; ++i)
        if (!(U[i] <= U[i + 1]))
            return false;
    return true;
}

// my_clamped_spans, a single span (as every patch of a surface tree has) in
// line: its end runs are the whole vector, with no knot between them, and
// the tests there come to each run holding one value (in order, the run's
// ends equal, so every knot between them too), the first run's below the
// second's.
inline bool my_clamped(qd_knotvector const* kv, int p)
{
    int const L = kv->last;
    double const* U = kv->knots;
    if (L != 2 * p + 1)
        return my_clamped_spans(kv, p);
    bool runs = true;
    for (int i = 1; i <= p; ++i)
        runs &= (U[i] == U[0]) & (U[p + 1 + i] == U[p + 1]);
    return runs && U[p] < U[p + 1];
}

// Whole-record check of a copy source: its shape, non-decreasing knots,
// one rationality across the net and no rational weight of 0 or below.
// my_source_check's shape and knots.
int my_source_check_unweighted(qd_surface const* s)
{
    int const e = my_shape(s);
    if (e)
        return e;
    for (int d = 0; d < 2; ++d) {
        qd_knotvector const* kv = d ? s->knotvector_v : s->knotvector_u;
        for (int i = 0; i < kv->last; ++i)
            if (!(kv->knots[i] <= kv->knots[i + 1]))
                return QD_ERR_KNOTS;
    }
    return 0;
}

int my_source_check(qd_surface const* s)
{
    int const e = my_source_check_unweighted(s);
    if (e)
        return e;
    qd_cpoint* const* rows = s->net->rows;
    bool const rational = rows[0] && rows[0][0].w != MY_NO_W;
    for (int i = 0; i <= s->net->last_u; ++i) {
        if (!rows[i])
            return QD_ERR_SURFACE;
        // A row whose points all pass is first seen to pass without a
        // branch a point; a row with any point refused is walked point by
        // point below, so the first refusal gives its error as before.
        qd_cpoint const* const row = rows[i];
        long const last = s->net->last_v;
        bool pass = true;
        if (rational) {
            long j = 0;
#if defined(__SSE2__)
            // Two weights at a time: above 0 is the test, as the non-rational
            // mark is below it and a NaN is not above it.
            __m128d const zero = _mm_setzero_pd();
            __m128d above = _mm_castsi128_pd(_mm_set1_epi32(-1));
            for (; j + 1 <= last; j += 2)
                above = _mm_and_pd(above, _mm_cmpgt_pd(_mm_loadh_pd(_mm_load_sd(&row[j].w), &row[j + 1].w), zero));
            pass = _mm_movemask_pd(above) == 3;
#endif
            for (; j <= last; ++j)
                pass &= row[j].w != MY_NO_W && row[j].w > 0.0;
        } else {
            long j = 0;
#if defined(__SSE2__)
            // The weights of two points at a time, the answers gathered in
            // a mask.
            __m128d const none = _mm_set1_pd(MY_NO_W);
            __m128d same = _mm_castsi128_pd(_mm_set1_epi32(-1));
            for (; j + 1 <= last; j += 2)
                same = _mm_and_pd(same, _mm_cmpeq_pd(_mm_loadh_pd(_mm_load_sd(&row[j].w), &row[j + 1].w), none));
            pass = _mm_movemask_pd(same) == 3;
#endif
            for (; j <= last; ++j)
                pass &= row[j].w == MY_NO_W;
        }
        if (pass)
            continue;
        for (int j = 0; j <= s->net->last_v; ++j) {
            double const w = rows[i][j].w;
            if ((w != MY_NO_W) != rational)
                return QD_ERR_SURFACE;
            if (my_bad_weight(w))
                return QD_ERR_WEIGHT;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Single-block layout

struct MyLayout {
    unsigned long net;
    unsigned long knot_vector_u;
    unsigned long knot_vector_v;
    unsigned long knots_u;
    unsigned long knots_v;
    unsigned long rows;
    unsigned long points;
    unsigned long total;
};

inline unsigned long long my_pad8(unsigned long long size)
{
    return (size + 7ULL) & ~7ULL;
}

// Offsets of the parts of a surface block; false when an index is negative
// or the block would exceed the largest one the allocators give.
bool my_layout(int n, int m, int ku, int kv, MyLayout& layout)
{
    if (n < 0 || m < 0 || ku < 0 || kv < 0)
        return false;
    unsigned long long const limit = MY_NURB_SURFACE_MAX_BLOCK;
    unsigned long long const points = ((unsigned long long)n + 1ULL) * ((unsigned long long)m + 1ULL);
    if (points > limit / sizeof(qd_cpoint))
        return false;
    unsigned long long offset = my_pad8(sizeof(qd_surface));
    layout.net = (unsigned long)offset;
    offset += my_pad8(sizeof(qd_cnet));
    layout.knot_vector_u = (unsigned long)offset;
    offset += my_pad8(sizeof(qd_knotvector));
    layout.knot_vector_v = (unsigned long)offset;
    offset += my_pad8(sizeof(qd_knotvector));
    layout.knots_u = (unsigned long)offset;
    offset += ((unsigned long long)ku + 1ULL) * sizeof(double);
    layout.knots_v = (unsigned long)offset;
    offset += ((unsigned long long)kv + 1ULL) * sizeof(double);
    layout.rows = (unsigned long)offset;
    offset += my_pad8(((unsigned long long)n + 1ULL) * sizeof(qd_cpoint*));
    layout.points = (unsigned long)offset;
    offset += points * sizeof(qd_cpoint);
    if (offset > limit)
        return false;
    layout.total = (unsigned long)offset;
    return true;
}

// 0 when the sizes make a surface block, else the error number; kept, if
// given, takes the block's layout.
int my_check_sizes(int n, int m, short degree_u, short degree_v, int ku, int kv, MyLayout* kept = nullptr)
{
    if (n < 0 || m < 0 || ku < 0 || kv < 0)
        return QD_ERR_RANGE;
    if (degree_u < 1 || degree_u >= DMAX || degree_v < 1 || degree_v >= DMAX)
        return QD_ERR_DEGREE;
    if (n < degree_u || m < degree_v || (long long)ku != (long long)n + degree_u + 1 ||
        (long long)kv != (long long)m + degree_v + 1)
        return QD_ERR_SURFACE;
    MyLayout layout = {};
    if (!my_layout(n, m, ku, kv, kept ? *kept : layout))
        return QD_ERR_RANGE;
    return 0;
}

// Lays out checked sizes, whose layout is given.
void my_lay_out(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv,
                MyLayout const& layout)
{
    char* const base = reinterpret_cast<char*>(surface);
    qd_cnet* const net = reinterpret_cast<qd_cnet*>(base + layout.net);
    qd_knotvector* const kvu = reinterpret_cast<qd_knotvector*>(base + layout.knot_vector_u);
    qd_knotvector* const kvv = reinterpret_cast<qd_knotvector*>(base + layout.knot_vector_v);
    qd_cpoint** const rows = reinterpret_cast<qd_cpoint**>(base + layout.rows);
    qd_cpoint* const points = reinterpret_cast<qd_cpoint*>(base + layout.points);
    surface->net = net;
    surface->degree_u = degree_u;
    surface->degree_v = degree_v;
    surface->knotvector_u = kvu;
    surface->knotvector_v = kvv;
    net->last_u = n;
    net->last_v = m;
    net->rows = rows;
    kvu->last = ku;
    kvu->knots = reinterpret_cast<double*>(base + layout.knots_u);
    kvv->last = kv;
    kvv->knots = reinterpret_cast<double*>(base + layout.knots_v);
    for (long i = 0; i <= n; ++i)
        rows[i] = points + i * ((long)m + 1);
}

// Lays out checked sizes.
void my_lay_out(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv)
{
    MyLayout layout = {};
    my_layout(n, m, ku, kv, layout);
    my_lay_out(surface, n, m, degree_u, degree_v, ku, kv, layout);
}

// Copies the knots and points of a checked source into a laid-out target.
void my_copy_contents(qd_surface const* source, qd_surface* target)
{
    memmove(target->knotvector_u->knots, source->knotvector_u->knots,
            ((size_t)source->knotvector_u->last + 1) * sizeof(double));
    memmove(target->knotvector_v->knots, source->knotvector_v->knots,
            ((size_t)source->knotvector_v->last + 1) * sizeof(double));
    long const n = source->net->last_u;
    size_t const row = (size_t)source->net->last_v + 1;
    qd_cpoint* const* from = source->net->rows;
    qd_cpoint** to = target->net->rows;
    // One move when the source rows are one block, as in every net the kernel
    // makes; row by row otherwise, so no row is read past its end.
    bool contiguous = true;
    uintptr_t const base = reinterpret_cast<uintptr_t>(from[0]);
    for (long i = 1; i <= n && contiguous; ++i)
        contiguous = reinterpret_cast<uintptr_t>(from[i]) == base + (uintptr_t)i * row * sizeof(qd_cpoint);
    if (contiguous) {
        memmove(to[0], from[0], ((size_t)n + 1) * row * sizeof(qd_cpoint));
        return;
    }
    for (long i = 0; i <= n; ++i)
        memmove(to[i], from[i], row * sizeof(qd_cpoint));
}

} // namespace

// ===========================================================================
// Single-block surface records
// ===========================================================================

unsigned long my_compute_nurb_surface_size(int n, int m, int ku, int kv)
{
    MyLayout layout = {};
    if (!my_layout(n, m, ku, kv, layout))
        return 0;
    return layout.total;
}

short my_init_nurb_surface_memory(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv)
{
    // The layout the checks make is the one laid out (every split of a
    // surface tree lays out both halves).
    MyLayout layout = {};
    int const e = surface ? my_check_sizes(n, m, degree_u, degree_v, ku, kv, &layout) : QD_ERR_SURFACE;
    if (e) {
        MY_REPORT(e);
        return 1;
    }
    my_lay_out(surface, n, m, degree_u, degree_v, ku, kv, layout);
    return 0;
}

namespace {

// How much of a new surface block is zeroed, and how it is taken.
enum MyZeroing {
    MY_ZERO_WHOLE,       // all of it, by gkos_Calloc
    MY_ZERO_FRONT,       // the records in front of the knots, the block by gkos_Malloc
    MY_ZERO_FRONT_QUIET, // the same, the block taken and failing as gkos_Calloc's
};

// A surface block laid out for the sizes given, zeroed whole or, for a maker
// that writes every knot and control point, only in the records in front of
// the knots.
qd_surface* my_new_surface_block(int n, int m, short degree_u, short degree_v, int ku, int kv, GkMemPool const* pool,
                                 MyZeroing zeroing)
{
    bool const zeroWhole = zeroing == MY_ZERO_WHOLE;
    int const e = my_check_sizes(n, m, degree_u, degree_v, ku, kv);
    if (e) {
        MY_REPORT(e);
        GK_REPORT(1006);
        return nullptr;
    }
    void* block = nullptr;
    if (zeroWhole) {
        block = gkos_Calloc(1, my_compute_nurb_surface_size(n, m, ku, kv), pool);
    } else {
        MyLayout layout = {};
        my_layout(n, m, ku, kv, layout);
        // The knots, the row pointers and the points lie back to back up to
        // the end of the block: only the records in front of them have room
        // for padding a zeroed block would give zero.
        static_assert(sizeof(double) % 8 == 0 && sizeof(qd_cpoint*) % 8 == 0 && sizeof(qd_cpoint) % 8 == 0,
                      "the arrays follow one another without padding");
        block = zeroing == MY_ZERO_FRONT_QUIET ? gkos_CallocUncleared(1, layout.total, pool)
                                               : gkos_Malloc(layout.total, pool);
        if (block)
            std::memset(block, 0, layout.knots_u);
    }
    if (!block) {
        GK_REPORT(1006);
        return nullptr;
    }
    qd_surface* surface = static_cast<qd_surface*>(block);
    my_lay_out(surface, n, m, degree_u, degree_v, ku, kv);
    return surface;
}

} // namespace

qd_surface* my_allocate_nurb_surface(int n, int m, short degree_u, short degree_v, int ku, int kv,
                                     GkMemPool const* pool)
{
    return my_new_surface_block(n, m, degree_u, degree_v, ku, kv, pool, MY_ZERO_WHOLE);
}

qd_surface* my_allocate_nurb_surface_to_fill(int n, int m, short degree_u, short degree_v, int ku, int kv,
                                             GkMemPool const* pool)
{
    return my_new_surface_block(n, m, degree_u, degree_v, ku, kv, pool, MY_ZERO_FRONT);
}

qd_surface* my_allocate_block_of_nurb_surfaces(long count, GkMemPool const* pool, int n, int m, short degree_u,
                                               short degree_v, int ku, int kv, GkTA<void*>& records)
{
    records.SetSize(0);
    int e = my_check_sizes(n, m, degree_u, degree_v, ku, kv);
    unsigned long const size = e ? 0 : my_compute_nurb_surface_size(n, m, ku, kv);
    if (!e && (count < 1 || (unsigned long)count > MY_NURB_SURFACE_MAX_BLOCK / size))
        e = QD_ERR_RANGE;
    if (e) {
        MY_REPORT(e);
        GK_REPORT(1006);
        return nullptr;
    }
    char* block = static_cast<char*>(gkos_Calloc((unsigned long)count, size, pool));
    if (!block) {
        GK_REPORT(1006);
        return nullptr;
    }
    try {
        records.SetSize((unsigned long)count);
    } catch (...) {
        gkos_Free(block, pool);
        throw;
    }
    if (records.GetSize() != (unsigned long)count) {
        gkos_Free(block, pool);
        records.SetSize(0);
        GK_REPORT(1006);
        return nullptr;
    }
    for (long i = 0; i < count; ++i) {
        qd_surface* surface = reinterpret_cast<qd_surface*>(block + (size_t)i * size);
        my_lay_out(surface, n, m, degree_u, degree_v, ku, kv);
        records[(unsigned long)i] = surface;
    }
    return reinterpret_cast<qd_surface*>(block);
}

long my_copy_nurb_surface(qd_surface const* source, qd_surface* target)
{
    int const e = target ? my_source_check(source) : QD_ERR_SURFACE;
    if (e) {
        MY_REPORT(e);
        GK_REPORT(1007);
        return 1007;
    }
    // The source's sizes are read before the target's layout may overwrite
    // them (a source may be laid out in the target's own memory).
    int const n = source->net->last_u;
    int const m = source->net->last_v;
    short const p = source->degree_u;
    short const q = source->degree_v;
    int const ku = source->knotvector_u->last;
    int const kv = source->knotvector_v->last;
    if (source == target)
        return 1000;
    my_lay_out(target, n, m, p, q, ku, kv);
    my_copy_contents(source, target);
    return 1000;
}

// Whether my_copy_nurb_surface would take the source, unreported: a
// surface may then keep a record written for it without copying it.
bool my_nurb_surface_copyable(qd_surface const* source)
{
    return my_source_check(source) == 0;
}

// my_nurb_surface_copyable for a record whose caller wrote every point of
// its net non-rational (weight MY_NO_W) into rows it holds: such a net
// passes the weights' checks, which are not made again.
bool my_nurb_surface_copyable_unweighted(qd_surface const* source)
{
    return my_source_check_unweighted(source) == 0;
}

qd_surface* my_allocate_and_copy_nurb_surface(qd_surface const* source, GkMemPool const* pool)
{
    int const e = my_source_check(source);
    if (e) {
        MY_REPORT(e);
        GK_REPORT(1006);
        return nullptr;
    }
    // The copy below writes every knot, and every point row by row or in one
    // move, over the block laid out for the source's own sizes: only the
    // records in front of the knots would keep the zeros of a cleared block.
    qd_surface* copy = my_new_surface_block(source->net->last_u, source->net->last_v, source->degree_u,
                                            source->degree_v, source->knotvector_u->last, source->knotvector_v->last,
                                            pool, MY_ZERO_FRONT_QUIET);
    if (!copy)
        return nullptr;
    my_copy_contents(source, copy);
    return copy;
}

// ===========================================================================
// Point and derivative evaluation
// ===========================================================================

namespace {

// The pool's allocation checks look away while the context's permanent
// scratch changes hands; the switch is put back as it was.
class MyCheckingOff {
public:
    explicit MyCheckingOff(GkMemPool* pool) : m_pPool(pool), m_iWas(pool ? pool->GetMemoryChecking() : 0)
    {
        if (m_pPool)
            m_pPool->SetMemoryChecking(0);
    }
    ~MyCheckingOff()
    {
        if (m_pPool)
            m_pPool->SetMemoryChecking(m_iWas);
    }
    MyCheckingOff(MyCheckingOff const&) = delete;
    MyCheckingOff& operator=(MyCheckingOff const&) = delete;

private:
    GkMemPool* m_pPool;
    int m_iWas;
};

// Frees a group's arrays and marks it unallocated.
template <int N> void my_scratch_release(GkEvalWorkspace<N>& ws, GkMemPool const* pool)
{
    if (!ws.m_bEmpty)
        for (int i = 0; i < N; ++i)
            gkos_Free(ws.m_pBuffers[i], pool);
    for (int i = 0; i < N; ++i)
        ws.m_pBuffers[i] = nullptr;
    ws.m_lSize = 0;
    ws.m_bEmpty = 1;
}

// The capacity a group has to be (re)made for so that it holds degree g, or
// 0 when its tables already do. A group that must grow is freed here.
template <int N> long my_scratch_need(GkEvalWorkspace<N>& ws, long g, GkMemPool const* pool)
{
    if (ws.m_bEmpty)
        return my_max(g, MY_FIRST_CAPACITY);
    if (ws.m_lSize >= g)
        return 0;
    my_scratch_release(ws, pool);
    return g + 2;
}

// Arrays for every buffer of a group, all or none: when one cannot be had
// the others go back and the exhaustion goes on, leaving the group
// unallocated. They are not cleared: no call reads an entry it has not
// written itself, and the evaluations of the degrees the fixed-degree
// kernels cover never touch the tables at all, so clearing the third of a
// megabyte a fresh context takes (capacity 32) was paid by every short-lived
// context for nothing.
template <int N>
void my_scratch_allocate(GkEvalWorkspace<N>& ws, unsigned long const (&counts)[N], unsigned long const (&sizes)[N],
                         GkMemPool const* pool)
{
    void* blocks[N] = {};
    try {
        for (int i = 0; i < N; ++i) {
            unsigned long bytes = 0;
            if (__builtin_mul_overflow(counts[i], sizes[i], &bytes))
                throw std::bad_alloc();
            blocks[i] = gkos_Malloc(bytes, pool);
            if (!blocks[i])
                throw std::bad_alloc();
        }
    } catch (...) {
        for (int i = 0; i < N; ++i)
            gkos_Free(blocks[i], pool);
        throw;
    }
    for (int i = 0; i < N; ++i)
        ws.m_pBuffers[i] = blocks[i];
}

// Points the u and v basis rows (buffers first and first + 1) into their
// storage (buffers first + 2 and first + 3): MY_ORDERS rows of row doubles.
template <int N> void my_link_basis_rows(GkEvalWorkspace<N>& ws, int first, unsigned long row)
{
    for (int d = 0; d < 2; ++d) {
        double** rows = static_cast<double**>(ws.m_pBuffers[first + d]);
        double* storage = static_cast<double*>(ws.m_pBuffers[first + 2 + d]);
        for (long r = 0; r < MY_ORDERS; ++r)
            rows[r] = storage + r * row;
    }
}

// Makes a group hold degree g unless it already does. Its arrays are
// (re)made with the pool's memory checking off and laid out by layout(row,
// pool), rows having capacity + 1 entries; only then is the group marked
// as holding that capacity.
// The test is inline: every derivative evaluation makes its groups, and
// they almost always hold the degree already.
template <int N, class Layout>
__attribute__((noinline)) void my_scratch_make(GkContext& context, GkEvalWorkspace<N>& ws, long g, Layout layout);

template <int N, class Layout>
inline __attribute__((always_inline)) void my_scratch_group(GkContext& context, GkEvalWorkspace<N>& ws, long g,
                                                            Layout layout)
{
    if (!ws.m_bEmpty && ws.m_lSize >= g)
        return;
    my_scratch_make(context, ws, g, layout);
}

template <int N, class Layout> void my_scratch_make(GkContext& context, GkEvalWorkspace<N>& ws, long g, Layout layout)
{
    GkMemPool* pool = context.GetMemPool();
    MyCheckingOff off(pool);
    long const capacity = my_scratch_need(ws, g, pool);
    layout((unsigned long)capacity + 1, pool);
    ws.m_lSize = capacity;
    ws.m_bEmpty = 0;
}

// Basis group: u rows, v rows, u storage, v storage (6 rows of capacity + 1).
inline void my_basis_scratch(GkContext& context, long g)
{
    GkEvalWorkspace<4>& ws = context.KntabdWorkspace();
    my_scratch_group(context, ws, g, [&ws](unsigned long row, GkMemPool const* pool) {
        unsigned long const counts[4] = {MY_ORDERS, MY_ORDERS, MY_ORDERS * row, MY_ORDERS * row};
        unsigned long const sizes[4] = {sizeof(double*), sizeof(double*), sizeof(double), sizeof(double)};
        my_scratch_allocate(ws, counts, sizes, pool);
        my_link_basis_rows(ws, 0, row);
    });
}

// Rational group: weight rows and storage (6 x 6 doubles), binomial rows and
// storage (6 x 6 integers), u rows, v rows, u storage, v storage.
inline void my_rational_scratch(GkContext& context, long g)
{
    GkEvalWorkspace<8>& ws = context.KntasdWorkspace();
    my_scratch_group(context, ws, g, [&ws](unsigned long row, GkMemPool const* pool) {
        unsigned long const counts[8] = {MY_ORDERS, MY_ORDERS * MY_ORDERS, MY_ORDERS,     MY_ORDERS * MY_ORDERS,
                                         MY_ORDERS, MY_ORDERS,             MY_ORDERS * row, MY_ORDERS * row};
        unsigned long const sizes[8] = {sizeof(double*), sizeof(double), sizeof(int*),  sizeof(int),
                                        sizeof(double*), sizeof(double*), sizeof(double), sizeof(double)};
        my_scratch_allocate(ws, counts, sizes, pool);
        double** weights = static_cast<double**>(ws.m_pBuffers[0]);
        double* weight_storage = static_cast<double*>(ws.m_pBuffers[1]);
        int** binomials = static_cast<int**>(ws.m_pBuffers[2]);
        int* binomial_storage = static_cast<int*>(ws.m_pBuffers[3]);
        for (long r = 0; r < MY_ORDERS; ++r) {
            weights[r] = weight_storage + r * MY_ORDERS;
            binomials[r] = binomial_storage + r * MY_ORDERS;
        }
        my_link_basis_rows(ws, 4, row);
    });
}

// Assembly group: the coefficient table R[k][l][i][j] through three levels of
// pointers into one block, and a local Euclidean net.
inline void my_assembly_scratch(GkContext& context, long g)
{
    GkEvalWorkspace<6>& ws = context.SurderWorkspace();
    my_scratch_group(context, ws, g, [&ws](unsigned long row, GkMemPool const* pool) {
        unsigned long const blocks = MY_ORDERS * MY_ORDERS;
        unsigned long const counts[6] = {MY_ORDERS, blocks, blocks * row, blocks * row * row, row, row * row};
        unsigned long const sizes[6] = {sizeof(double***), sizeof(double**), sizeof(double*),
                                        sizeof(double),    sizeof(qd_point*), sizeof(qd_point)};
        my_scratch_allocate(ws, counts, sizes, pool);
        double*** level1 = static_cast<double***>(ws.m_pBuffers[0]);
        double** level2 = static_cast<double**>(ws.m_pBuffers[1]);
        double** level3 = static_cast<double**>(ws.m_pBuffers[2]);
        double* storage = static_cast<double*>(ws.m_pBuffers[3]);
        for (unsigned long k = 0; k < (unsigned long)MY_ORDERS; ++k)
            level1[k] = reinterpret_cast<double**>(level2 + k * MY_ORDERS);
        for (unsigned long b = 0; b < blocks; ++b)
            level2[b] = reinterpret_cast<double*>(level3 + b * row);
        // Row j of the storage, for every row of every block in turn: one
        // flat run, which a fresh context lays out whole.
        // The addresses are written two at a time, as integers.
        typedef uint64_t Addresses __attribute__((vector_size(16), aligned(8), may_alias));
        static_assert(sizeof(double*) == sizeof(uint64_t), "an address is 64 bits");
        unsigned long const rows = blocks * row;
        uint64_t const stride = (uint64_t)(row * sizeof(double));
        uint64_t const base = (uint64_t)reinterpret_cast<uintptr_t>(storage);
        Addresses pair = {base, base + stride};
        Addresses const step = {8 * stride, 8 * stride};
        Addresses const second = {2 * stride, 2 * stride};
        Addresses const third = {4 * stride, 4 * stride};
        Addresses const fourth = {6 * stride, 6 * stride};
        unsigned long j = 0;
        for (; j + 8 <= rows; j += 8, pair += step) {
            *reinterpret_cast<Addresses*>(level3 + j) = pair;
            *reinterpret_cast<Addresses*>(level3 + j + 2) = pair + second;
            *reinterpret_cast<Addresses*>(level3 + j + 4) = pair + third;
            *reinterpret_cast<Addresses*>(level3 + j + 6) = pair + fourth;
        }
        for (double* at = storage + j * row; j < rows; ++j, at += row)
            level3[j] = at;
        qd_point** net_rows = static_cast<qd_point**>(ws.m_pBuffers[4]);
        qd_point* net_storage = static_cast<qd_point*>(ws.m_pBuffers[5]);
        for (unsigned long i = 0; i < row; ++i)
            net_rows[i] = net_storage + i * row;
    });
}

// The orders of the requested set: with the triangle, k + l <= d.
inline long my_last_l(bool triangle, long d_u, long d_v, long k)
{
    return triangle ? d_u - k : d_v;
}

// Row sums of a patch: T[i] = sum over j of weights[j] P(span_u - p + i,
// span_v - q + j). A rational weight of 0 or below is refused. With column
// weights, the rows whose column weight is exactly 0 are only checked: the
// column sum passes them by (my_accumulate adds nothing for a basis value
// of 0), so their sums are left at zero, and their points refused as the
// full sums refuse them. At a domain end all rows but one are such rows.
bool my_used_row_sums(qd_surface const* s, long span_u, long span_v, double const* weights,
                      double const* columnWeights, qd_cpoint* T)
{
    int const p = s->degree_u;
    int const q = s->degree_v;
    qd_cpoint* const* rows = s->net->rows;
    for (int i = 0; i <= p; ++i) {
        qd_cpoint const* row = rows[span_u - p + i] + (span_v - q);
        qd_cpoint acc = {0.0, 0.0, 0.0, 0.0};
        if (columnWeights && columnWeights[i] == 0.0) {
            for (int j = 0; j <= q; ++j)
                if (weights[j] != 0.0 && my_bad_weight(row[j].w))
                    return false;
        } else {
            for (int j = 0; j <= q; ++j) {
                if (weights[j] == 0.0)
                    continue;
                if (my_bad_weight(row[j].w))
                    return false;
                my_accumulate(acc, weights[j], row[j]);
            }
        }
        T[i] = acc;
    }
    return true;
}

inline bool my_row_sums(qd_surface const* s, long span_u, long span_v, double const* weights, qd_cpoint* T)
{
    return my_used_row_sums(s, span_u, span_v, weights, nullptr, T);
}

// The point sum over i of weights[i] T[i], Euclidean.
inline void my_column_sum(int p, double const* weights, qd_cpoint const* T, qd_point& out)
{
    qd_cpoint acc = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i <= p; ++i)
        my_accumulate(acc, weights[i], T[i]);
    my_euclid(acc, out);
}

// The basis derivative rows up to orders d_u and d_v at (u, v) and their
// spans, each span's knot window checked.
short my_derivative_spans(qd_surface const* s, double u, double v, short side_u, short side_v, long d_u, long d_v,
                          double** Du, double** Dv, long& su, long& sv)
{
    int const p = s->degree_u;
    int const q = s->degree_v;
    if (my_N_kntadb(s->knotvector_u, (short)p, u, side_u, d_u, Du, &su) || !my_window_ok(s->knotvector_u, su, p) ||
        my_N_kntadb(s->knotvector_v, (short)q, v, side_v, d_v, Dv, &sv) || !my_window_ok(s->knotvector_v, sv, q))
        return 1;
    return 0;
}

// The coefficients of a plain patch: products of the basis derivatives Du
// and Dv, into the context's pointer tables or the small patches' stack
// arrays alike.
template <class RTable>
void my_polynomial_coefficients(int p, int q, bool triangle, long d_u, long d_v, double* const* Du,
                                double* const* Dv, RTable& R)
{
    for (long k = 0; k <= d_u; ++k) {
        for (long l = 0; l <= my_last_l(triangle, d_u, d_v, k); ++l) {
            for (int i = 0; i <= p; ++i) {
                double const a = Du[k][i];
                for (int j = 0; j <= q; ++j)
                    R[k][l][i][j] = a * Dv[l][j];
            }
        }
    }
}

short my_kntabd(GkContext& context, qd_surface const* s, double u, double v, short side_u, short side_v,
                bool triangle, long d_u, long d_v, double**** R, long* span_u, long* span_v)
{
    int const p = s->degree_u;
    int const q = s->degree_v;
    my_basis_scratch(context, my_max(p, q));
    GkEvalWorkspace<4>& ws = context.KntabdWorkspace();
    double** Du = static_cast<double**>(ws.m_pBuffers[0]);
    double** Dv = static_cast<double**>(ws.m_pBuffers[1]);
    long su = 0;
    long sv = 0;
    if (my_derivative_spans(s, u, v, side_u, side_v, d_u, d_v, Du, Dv, su, sv))
        return 1;
    my_polynomial_coefficients(p, q, triangle, d_u, d_v, Du, Dv, R);
    *span_u = su;
    *span_v = sv;
    return 0;
}

// Whether every weight of the patch at spans (su, sv) is a real, positive
// one: the quotient rule divides by the weight function. Reports the first
// that is not.
bool my_patch_weights_usable(qd_cpoint* const* rows, long su, long sv, int p, int q)
{
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            double const w = rows[su - p + i][sv - q + j].w;
            if (w == MY_NO_W || !(w > 0.0)) {
                MY_REPORT(w == MY_NO_W ? QD_ERR_SURFACE : QD_ERR_WEIGHT);
                return false;
            }
        }
    }
    return true;
}

// A derivative of the weight function over the patch at spans (su, sv), from
// the basis derivatives du (in u) and dv (in v) of the orders wanted.
double my_weight_derivative(qd_cpoint* const* rows, long su, long sv, int p, int q, const double* du,
                            const double* dv)
{
    double sum = 0.0;
    for (int i = 0; i <= p; ++i) {
        qd_cpoint const* row = rows[su - p + i] + (sv - q);
        double inner = 0.0;
        for (int j = 0; j <= q; ++j)
            inner += dv[j] * row[j].w;
        sum += du[i] * inner;
    }
    return sum;
}

// The quotient rule's coefficients of the rational patch at spans (su, sv)
// from the basis derivatives Du and Dv: W receives the weight derivatives,
// C the binomials, R the coefficients. The context's pointer tables and the
// machine-stack arrays of the small patches go through the same products
// and sums.
template <class WTable, class RTable>
void my_rational_coefficients(qd_cpoint* const* rows, long su, long sv, int p, int q, bool triangle, long d_u,
                              long d_v, double* const* Du, double* const* Dv, WTable& W, int** C, RTable& R)
{
    for (long k = 0; k <= d_u; ++k)
        for (long l = 0; l <= d_v; ++l)
            W[k][l] = my_weight_derivative(rows, su, sv, p, q, Du[k], Dv[l]);
    qd_M_pastri(C, (int)my_max(d_u, d_v));
    double const w00 = W[0][0];
    if (d_u == 1 && d_v == 1 && !triangle) {
        // The four entries of a point, its first partials and the mixed
        // one (the normal at a pole asks for these), each through the
        // products and differences of the loops below in their order.
        double const c11 = C[1][1];
        double const w01 = W[0][1];
        double const w10 = W[1][0];
        double const w11 = W[1][1];
        for (int i = 0; i <= p; ++i) {
            for (int j = 0; j <= q; ++j) {
                double const wij = rows[su - p + i][sv - q + j].w;
                double a = Du[0][i] * Dv[0][j] * wij;
                double const r00 = a / w00;
                a = Du[0][i] * Dv[1][j] * wij;
                a -= c11 * w01 * r00;
                double const r01 = a / w00;
                a = Du[1][i] * Dv[0][j] * wij;
                a -= c11 * w10 * r00;
                double mixed = 0.0;
                a -= c11 * mixed;
                double const r10 = a / w00;
                a = Du[1][i] * Dv[1][j] * wij;
                a -= c11 * w01 * r10;
                a -= c11 * w10 * r01;
                mixed = 0.0;
                mixed += c11 * w11 * r00;
                a -= c11 * mixed;
                R[0][0][i][j] = r00;
                R[0][1][i][j] = r01;
                R[1][0][i][j] = r10;
                R[1][1][i][j] = a / w00;
            }
        }
        return;
    }
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            double const wij = rows[su - p + i][sv - q + j].w;
            for (long k = 0; k <= d_u; ++k) {
                for (long l = 0; l <= my_last_l(triangle, d_u, d_v, k); ++l) {
                    double a = Du[k][i] * Dv[l][j] * wij;
                    for (long r = 1; r <= l; ++r)
                        a -= C[l][r] * W[0][r] * R[k][l - r][i][j];
                    for (long t = 1; t <= k; ++t) {
                        a -= C[k][t] * W[t][0] * R[k - t][l][i][j];
                        double mixed = 0.0;
                        for (long r = 1; r <= l; ++r)
                            mixed += C[l][r] * W[t][r] * R[k - t][l - r][i][j];
                        a -= C[k][t] * mixed;
                    }
                    R[k][l][i][j] = a / w00;
                }
            }
        }
    }
}

short my_kntasd(GkContext& context, qd_surface const* s, double u, double v, short side_u, short side_v,
                bool triangle, long d_u, long d_v, double**** R, long* span_u, long* span_v)
{
    int const p = s->degree_u;
    int const q = s->degree_v;
    my_rational_scratch(context, my_max(p, q));
    GkEvalWorkspace<8>& ws = context.KntasdWorkspace();
    double** W = static_cast<double**>(ws.m_pBuffers[0]);
    int** C = static_cast<int**>(ws.m_pBuffers[2]);
    double** Du = static_cast<double**>(ws.m_pBuffers[4]);
    double** Dv = static_cast<double**>(ws.m_pBuffers[5]);
    long su = 0;
    long sv = 0;
    if (my_derivative_spans(s, u, v, side_u, side_v, d_u, d_v, Du, Dv, su, sv))
        return 1;
    qd_cpoint* const* rows = s->net->rows;
    if (!my_patch_weights_usable(rows, su, sv, p, q))
        return 1;
    my_rational_coefficients(rows, su, sv, p, q, triangle, d_u, d_v, Du, Dv, W, C, R);
    *span_u = su;
    *span_v = sv;
    return 0;
}

// Shared entry checks of the coefficient builders and the derivative
// evaluator; table is where the answer goes.
short my_coefficient_checks(GkContext const* context, qd_surface const* s, long d_u, long d_v, void const* table)
{
    if (d_u < 0 || d_u >= MY_ORDERS || d_v < 0 || d_v >= MY_ORDERS)
        return 1;
    if (my_reported(my_shape(s)))
        return 1;
    if (!context || !table) {
        GK_REPORT(1006);
        return 1;
    }
    return 0;
}

} // namespace

namespace {

// The point evaluation by row and column sums with the sentinel rules, for
// every case the fast path leaves: the domain ends, parameters outside the
// domain, unknown sides, faulty knot windows, and patches whose points carry
// a 2-D sentinel, mix rational and non-rational points or weigh 0 or less.
short my_surevn_general(qd_surface const* surface, double u, double v, short side_u, short side_v, qd_point* point)
{
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    double Nu[DMAX];
    double Nv[DMAX];
    long su = 0;
    long sv = 0;
    if (my_N_kntalb(surface->knotvector_u, (short)p, u, side_u, Nu, &su) ||
        !my_window_ok(surface->knotvector_u, su, p) ||
        my_N_kntalb(surface->knotvector_v, (short)q, v, side_v, Nv, &sv) ||
        !my_window_ok(surface->knotvector_v, sv, q))
        return 1;
    qd_cpoint T[DMAX];
    if (!my_used_row_sums(surface, su, sv, Nv, Nu, T)) {
        MY_REPORT(QD_ERR_WEIGHT);
        return 1;
    }
    my_column_sum(p, Nu, T, *point);
    return 0;
}

// The point over the patch of spans su, sv when its points are all 3-D and
// all non-rational or all rational with weights above 0, where the sentinel
// rules reduce to plain weighted sums; false (nothing written) otherwise. The
// sums run in the order of the general path: rows first, then the column.
template <int P, int Q>
bool my_surface_point(qd_surface const* s, long su, long sv, int p, int q, double u, double v, qd_point* point)
{
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    constexpr int WP = my_kernels::Width<P>();
    constexpr int WQ = my_kernels::Width<Q>();
    if (P > 0)
        p = P;
    if (Q > 0)
        q = Q;
    my_kernels::Knots<P> ku;
    my_kernels::Knots<Q> kv;
    ku.Make(s->knotvector_u->knots, su, p, u);
    kv.Make(s->knotvector_v->knots, sv, q, v);
    double Nu[WP];
    double Nv[WQ];
    my_kernels::Values<P>(ku, p, Nu);
    my_kernels::Values<Q>(kv, q, Nv);
    qd_cpoint* const* rows = s->net->rows + (su - p);
    Pair xy = {0.0, 0.0}, zw = {0.0, 0.0};
    my_kernels::Kinds kinds;
    for (int i = 0; i <= p; ++i) {
        qd_cpoint const* row = rows[i] + (sv - q);
        Pair txy = {0.0, 0.0}, tzw = {0.0, 0.0};
        for (int j = 0; j <= q; ++j) {
            qd_cpoint const& c = row[j];
            Pair const b = Splat(Nv[j]);
            Pair const czw = Load(&c.z);
            txy += b * Load(&c.x);
            tzw += b * czw;
            kinds.Add(czw);
        }
        Pair const a = Splat(Nu[i]);
        xy += a * txy;
        zw += a * tzw;
    }
    if (!kinds.AllPlain() && !kinds.AllRational())
        return false;
    if (kinds.AllPlain()) {
        point->x = xy[0];
        point->y = xy[1];
        point->z = zw[0];
    } else {
        Pair const w = Splat(zw[1]);
        Pair const e = xy / w;
        point->x = e[0];
        point->y = e[1];
        point->z = zw[0] / zw[1];
    }
    return true;
}

// The spans of (u, v) by the branch-free search, with their knot windows;
// false when either direction is left to the general path. P and Q, when not
// 0, are the degrees known at compile time, which unrolls the windows.
// A window of degree 1 is its span alone, which the bracket the search
// answers with (U[s] <= t < U[s + 1], or U[s] < t <= U[s + 1]) already
// orders strictly: it is not compared again.
template <int P = 0, int Q = 0>
inline __attribute__((always_inline)) bool my_fast_spans(qd_surface const* s, double u, double v, short side_u,
                                                         short side_v, int& su, int& sv)
{
    int const p = P > 0 ? P : s->degree_u;
    int const q = Q > 0 ? Q : s->degree_v;
    double const* U = s->knotvector_u->knots;
    double const* V = s->knotvector_v->knots;
    return my_kernels::FindSpan(U, p, s->knotvector_u->last, u, side_u, su) &&
           my_kernels::FindSpan(V, q, s->knotvector_v->last, v, side_v, sv) && (P == 1 || my_window(U, su, p)) &&
           (Q == 1 || my_window(V, sv, q));
}

// Calls f.run<P, Q>() with P and Q the degrees when they are 1 to 3, 0
// (taken at run time) otherwise, so that the common degrees get unrolled
// code.
template <class F> bool my_dispatch(int p, int q, F&& f)
{
    int const a = p <= 3 ? p : 0;
    int const b = q <= 3 ? q : 0;
    switch (a * 4 + b) {
    case 1 * 4 + 1: return f.template run<1, 1>();
    case 1 * 4 + 2: return f.template run<1, 2>();
    case 1 * 4 + 3: return f.template run<1, 3>();
    case 1 * 4 + 0: return f.template run<1, 0>();
    case 2 * 4 + 1: return f.template run<2, 1>();
    case 2 * 4 + 2: return f.template run<2, 2>();
    case 2 * 4 + 3: return f.template run<2, 3>();
    case 2 * 4 + 0: return f.template run<2, 0>();
    case 3 * 4 + 1: return f.template run<3, 1>();
    case 3 * 4 + 2: return f.template run<3, 2>();
    case 3 * 4 + 3: return f.template run<3, 3>();
    case 3 * 4 + 0: return f.template run<3, 0>();
    case 0 * 4 + 1: return f.template run<0, 1>();
    case 0 * 4 + 2: return f.template run<0, 2>();
    case 0 * 4 + 3: return f.template run<0, 3>();
    default: return f.template run<0, 0>();
    }
}

// One direction's basis and span as my_N_kntalb gives them and its window
// check passes them, for the point at a domain end: at an end the unit row
// (the start tried first) and unit its index, inside the domain the span of
// the branch-free search (the general search's whenever it answers) and the
// recurrence, unit -1. False where the general path would search otherwise
// or refuse the window.
template <int P = 0>
inline __attribute__((always_inline)) bool my_end_or_inside_basis(qd_knotvector const* kv, int p, double t, short side,
                                                                  double* N, long& span, int& unit)
{
    if (P > 0)
        p = P;
    double const* U = kv->knots;
    int const m = kv->last;
    unit = -1;
    if (t == U[p]) {
        N[0] = 1.0;
        for (int j = 1; j <= p; ++j)
            N[j] = 0.0;
        span = p;
        unit = 0;
    } else if (t == U[m - p]) {
        for (int j = 0; j < p; ++j)
            N[j] = 0.0;
        N[p] = 1.0;
        span = m - p - 1;
        unit = p;
    } else {
        int s = 0;
        if (!my_kernels::FindSpan(U, p, m, t, side, s))
            return false;
        my_kernels::Basis(U, s, p, t, N);
        span = s;
    }
    return my_window(U, span, p);
}

// my_surevn_general for a point on a domain end (its shape checked), without
// the searches and without the sums that add nothing: a unit basis row
// leaves one row (or column) of the patch to sum, and the others only have
// their weights checked, as my_used_row_sums checks them. Every sum that is
// formed is the one there, in its order. False (nothing written, nothing
// reported) wherever the general path would search otherwise or report: it
// then answers.
// P and Q, when not 0, are the degrees known at compile time, which unrolls
// the loops over the patch and the basis recurrence; the steps are the same.
template <int P = 0, int Q = 0>
bool my_surevn_at_end(qd_surface const* s, double u, double v, short side_u, short side_v, qd_point* point)
{
    int const p = P > 0 ? P : s->degree_u;
    int const q = Q > 0 ? Q : s->degree_v;
    double Nu[DMAX];
    double Nv[DMAX];
    long su = 0;
    long sv = 0;
    int ku = -1;
    int kv = -1;
    if (!my_end_or_inside_basis<P>(s->knotvector_u, p, u, side_u, Nu, su, ku) ||
        !my_end_or_inside_basis<Q>(s->knotvector_v, q, v, side_v, Nv, sv, kv))
        return false;
    qd_cpoint* const* rows = s->net->rows;
    qd_cpoint const zero = {0.0, 0.0, 0.0, 0.0};
    qd_cpoint sum = zero;
    if (ku >= 0) {
        // Only row ku takes a basis value (1) in u: the column sum is that
        // row's sum alone.
        for (int i = 0; i <= p; ++i) {
            if (i == ku)
                continue;
            qd_cpoint const* row = rows[su - p + i] + (sv - q);
            for (int j = 0; j <= q; ++j)
                if (Nv[j] != 0.0 && my_bad_weight(row[j].w))
                    return false;
        }
        qd_cpoint const* row = rows[su - p + ku] + (sv - q);
        qd_cpoint acc = zero;
        for (int j = 0; j <= q; ++j) {
            if (Nv[j] == 0.0)
                continue;
            if (my_bad_weight(row[j].w))
                return false;
            my_accumulate(acc, Nv[j], row[j]);
        }
        my_accumulate(sum, Nu[ku], acc);
    } else {
        // Only column kv takes a basis value (1) in v: each row's sum is its
        // point there.
        qd_cpoint T[DMAX];
        for (int i = 0; i <= p; ++i) {
            qd_cpoint const& C = rows[su - p + i][sv - q + kv];
            if (my_bad_weight(C.w))
                return false;
            T[i] = zero;
            if (Nu[i] != 0.0)
                my_accumulate(T[i], Nv[kv], C);
        }
        for (int i = 0; i <= p; ++i)
            my_accumulate(sum, Nu[i], T[i]);
    }
    my_euclid(sum, *point);
    return true;
}

struct MySurfacePointAtEnd {
    qd_surface const* s;
    double u, v;
    short side_u, side_v;
    qd_point* point;
    template <int P, int Q> bool run() const { return my_surevn_at_end<P, Q>(s, u, v, side_u, side_v, point); }
};

struct MySurfacePoint {
    qd_surface const* s;
    double u, v;
    short side_u, side_v;
    qd_point* point;
    template <int P, int Q> bool run() const
    {
        int su = 0, sv = 0;
        return my_fast_spans<P, Q>(s, u, v, side_u, side_v, su, sv) &&
               my_surface_point<P, Q>(s, su, sv, s->degree_u, s->degree_v, u, v, point);
    }
};

} // namespace

short my_N_surevn(qd_surface const* surface, double u, double v, short side_u, short side_v, qd_point* point)
{
    if (my_reported(my_shape(surface)))
        return 1;
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    double const* U = surface->knotvector_u->knots;
    double const* V = surface->knotvector_v->knots;
    // The domain ends keep the general path's exact answers.
    if (u != U[p] && u != U[surface->knotvector_u->last - p] && v != V[q] &&
        v != V[surface->knotvector_v->last - q]) {
        if (p == 1 && q == 1) {
            // run<1, 1> of the dispatch, in line: the faces a rounding
            // offsets.
            int su = 0, sv = 0;
            if (my_fast_spans<1, 1>(surface, u, v, side_u, side_v, su, sv) &&
                my_surface_point<1, 1>(surface, su, sv, 1, 1, u, v, point))
                return 0;
        } else if (my_dispatch(p, q, MySurfacePoint{surface, u, v, side_u, side_v, point})) {
            return 0;
        }
    } else if (my_dispatch(p, q, MySurfacePointAtEnd{surface, u, v, side_u, side_v, point})) {
        return 0;
    }
    return my_surevn_general(surface, u, v, side_u, side_v, point);
}

void my_N_surevn_edge_prepare(qd_surface const* surface, int direction, double value, my_surface_edge& edge)
{
    edge.direction = -1;
    if ((direction != 0 && direction != 1) || my_shape(surface) ||
        (direction == 1 && surface->net->last_u >= my_surface_edge::MAX_ROWS))
        return;
    // With the shape sound the knot vectors fit their degrees, so the basis
    // at a domain end below is made without a search and without a report.
    qd_knotvector const* kv = direction == 0 ? surface->knotvector_u : surface->knotvector_v;
    int const d = direction == 0 ? surface->degree_u : surface->degree_v;
    if (value != kv->knots[d] && value != kv->knots[kv->last - d])
        return;
    long span = 0;
    if (my_N_kntalb(kv, (short)d, value, 1, edge.N, &span) || !my_window(kv->knots, span, d))
        return;
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    qd_cpoint* const* rows = surface->net->rows;
    if (direction == 0) {
        // The rows the fixed basis passes by are only checked, at the
        // columns the running basis takes: none of them may be refused.
        for (int i = 0; i <= p; ++i) {
            if (edge.N[i] != 0.0)
                continue;
            qd_cpoint const* row = rows[span - p + i];
            for (long j = 0; j <= surface->net->last_v; ++j)
                if (my_bad_weight(row[j].w))
                    return;
        }
    } else {
        // Every row's sum over the columns the fixed basis takes, as
        // my_used_row_sums forms it for a row the running basis takes.
        for (long r = 0; r <= surface->net->last_u; ++r) {
            qd_cpoint const* row = rows[r] + (span - q);
            qd_cpoint acc = {0.0, 0.0, 0.0, 0.0};
            for (int j = 0; j <= q; ++j) {
                if (edge.N[j] == 0.0)
                    continue;
                if (my_bad_weight(row[j].w))
                    return;
                my_accumulate(acc, edge.N[j], row[j]);
            }
            edge.rows[r] = acc;
        }
    }
    edge.direction = direction;
    edge.value = value;
    edge.span = span;
}

namespace {

// The running parameter's basis and span by my_N_kntalb and the window
// check, or from running when made there for the same knot vector, degree
// and bits of t (an answer without a report, so the same again); false
// when the basis fails.
bool my_running_basis(qd_knotvector const* kv, int d, double t, my_surface_running* running, double* own,
                      double const*& N, long& span)
{
    if (running && running->knots == kv && running->degree == d &&
        std::memcmp(&running->t, &t, sizeof t) == 0) {
        N = running->N;
        span = running->span;
        return true;
    }
    if (my_N_kntalb(kv, (short)d, t, 1, own, &span) || !my_window_ok(kv, span, d))
        return false;
    N = own;
    if (running) {
        running->knots = kv;
        running->degree = d;
        running->t = t;
        running->span = span;
        std::memcpy(running->N, own, sizeof(double) * (size_t)(d + 1));
    }
    return true;
}

} // namespace

// The steps of my_N_surevn for a point at a domain end (its general path),
// those of the fixed parameter taken from the edge: they gave the same
// values at every point and passed without a report.
short my_N_surevn_edge(qd_surface const* surface, my_surface_edge const& edge, double u, double v, qd_point* point,
                       my_surface_running* running)
{
    if (edge.direction < 0 || (edge.direction == 0 ? u : v) != edge.value)
        return my_N_surevn(surface, u, v, 1, 1, point);
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    double own[DMAX];
    if (edge.direction == 1) {
        double const* Nu = nullptr;
        long su = 0;
        if (!my_running_basis(surface->knotvector_u, p, u, running, own, Nu, su))
            return 1;
        // my_column_sum over the edge's row sums: a row the running basis
        // passes by has a zero weight there and adds nothing, so the sums
        // are read in place (their points were checked in the preparation).
        qd_cpoint acc = {0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i <= p; ++i)
            my_accumulate(acc, Nu[i], edge.rows[su - p + i]);
        my_euclid(acc, *point);
        return 0;
    }
    double const* Nv = nullptr;
    long sv = 0;
    if (!my_running_basis(surface->knotvector_v, q, v, running, own, Nv, sv))
        return 1;
    qd_cpoint* const* rows = surface->net->rows;
    // my_column_sum over the rows' sums as it goes: a row of zero weight
    // adds nothing to it, so its sum is not made, and the sums of the others
    // are added in their order.
    qd_cpoint sum = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i <= p; ++i) {
        if (edge.N[i] == 0.0)
            continue;
        qd_cpoint acc = {0.0, 0.0, 0.0, 0.0};
        qd_cpoint const* row = rows[edge.span - p + i] + (sv - q);
        for (int j = 0; j <= q; ++j) {
            if (Nv[j] == 0.0)
                continue;
            // A refused weight is reported as the general path reports
            // it: the general path answers the point.
            if (my_bad_weight(row[j].w))
                return my_surevn_general(surface, u, v, 1, 1, point);
            my_accumulate(acc, Nv[j], row[j]);
        }
        my_accumulate(sum, edge.N[i], acc);
    }
    my_euclid(sum, *point);
    return 0;
}

short my_N_surevn_approx(qd_surface const* surface, double u, double v, short side_u, short side_v, double h,
                         qd_point* point, qd_point* derivative_u, qd_point* derivative_v)
{
    if (my_reported(my_shape(surface)))
        return 1;
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    double Nu[DMAX], Mu[DMAX], Nv[DMAX], Mv[DMAX];
    long su = 0;
    long sv = 0;
    double du = 0.0;
    double dv = 0.0;
    if (s_N_kntalb(surface->knotvector_u, (short)p, side_u, u, h, Nu, Mu, &su, &du) ||
        !my_window_ok(surface->knotvector_u, su, p) ||
        s_N_kntalb(surface->knotvector_v, (short)q, side_v, v, h, Nv, Mv, &sv, &dv) ||
        !my_window_ok(surface->knotvector_v, sv, q))
        return 1;
    qd_cpoint A[DMAX];
    qd_cpoint B[DMAX];
    if (!my_row_sums(surface, su, sv, Nv, A) || !my_row_sums(surface, su, sv, Mv, B)) {
        MY_REPORT(QD_ERR_WEIGHT);
        return 1;
    }
    qd_point S, Su, Sv;
    my_column_sum(p, Nu, A, S);
    my_column_sum(p, Mu, A, Su);
    my_column_sum(p, Nu, B, Sv);
    *point = S;
    derivative_u->x = (Su.x - S.x) / du;
    derivative_u->y = (Su.y - S.y) / du;
    derivative_u->z = (Su.z - S.z) / du;
    derivative_v->x = (Sv.x - S.x) / dv;
    derivative_v->y = (Sv.y - S.y) / dv;
    derivative_v->z = (Sv.z - S.z) / dv;
    return 0;
}

short my_N_kntabd(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                  short side_v, short triangular, long d_u, long d_v, double**** R, long* span_u, long* span_v)
{
    if (my_coefficient_checks(context, surface, d_u, d_v, R))
        return 1;
    GkContext& ctx = const_cast<GkContext&>(*context);
    return my_kntabd(ctx, surface, u, v, side_u, side_v, triangular == 1 && d_u == d_v, d_u, d_v, R, span_u,
                     span_v);
}

short my_N_kntasd(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                  short side_v, short triangular, long d_u, long d_v, double**** R, long* span_u, long* span_v)
{
    if (my_coefficient_checks(context, surface, d_u, d_v, R))
        return 1;
    GkContext& ctx = const_cast<GkContext&>(*context);
    return my_kntasd(ctx, surface, u, v, side_u, side_v, triangular == 1 && d_u == d_v, d_u, d_v, R, span_u,
                     span_v);
}

short my_U_mapcnt(qd_surface const* surface, long first_u, long last_u, long first_v, long last_v, qd_enet* view)
{
    if (!surface || !surface->net || !surface->net->rows || last_u < first_u || first_u < 0 ||
        last_u > surface->net->last_u || last_v < first_v || first_v < 0 || last_v > surface->net->last_v) {
        qd_E_seterr(QD_ERR_RANGE, "my_U_mapcnt");
        return 1;
    }
    if (!view || !view->rows)
        return 1;
    qd_cpoint* const* rows = surface->net->rows;
    for (long i = first_u; i <= last_u; ++i) {
        qd_point* out = view->rows[i - first_u];
        qd_cpoint const* row = rows[i];
        for (long j = first_v; j <= last_v; ++j)
            my_euclid(row[j], out[j - first_v]);
    }
    view->last_u = (int)(last_u - first_u);
    view->last_v = (int)(last_v - first_v);
    return 0;
}

namespace {

// The span and the rows of orders 0 and 1 that my_N_kntadb gives for degree
// P (1 or 2) and my_window_ok passes, made without the calls and checks
// around them: the degree fits and the order is 1, so with at least 2P + 2
// knots and a side of 1 or 2 its checks pass without a report. The span is
// qd_N_kntfsp's: at the domain end its side reaches (U[m - P] on side 1,
// U[P] on side 2) the one it gives without a search, elsewhere the
// branch-free search's, which is the general search's whenever it answers.
// The rows are my_N_kntadb's, every product and sum in its order. False
// (nothing reported) wherever the general path would search otherwise or
// refuse: it then answers.
template <int P>
inline __attribute__((always_inline)) bool my_first_rows(qd_knotvector const* kv, double t, short side,
                                                         double* const* D, long& span)
{
    static_assert(P == 1 || P == 2, "the rows of degrees 1 and 2");
    if (!kv || !kv->knots || (long long)kv->last < 2LL * P + 1)
        return false;
    double const* U = kv->knots;
    int const m = kv->last;
    int s = 0;
    if (side == 1 && t == U[m - P])
        s = m - P - 1;
    else if (side == 2 && t == U[P])
        s = P;
    else if (!my_kernels::FindSpan(U, P, m, t, side, s))
        return false;
    if (!my_window(U, s, P))
        return false;
    my_kntadb_rows(U, P, s, t, 1, D);
    span = s;
    return true;
}

// my_derivative_spans of orders 1 and 1 for degrees DU and DV: through
// my_first_rows where both degrees are 1 or 2 and both directions take it,
// the full path otherwise.
template <int DU, int DV>
inline __attribute__((always_inline)) short my_first_derivative_spans(qd_surface const* s, double u, double v,
                                                                      short side_u, short side_v, double** Du,
                                                                      double** Dv, long& su, long& sv)
{
    if constexpr (DU <= 2 && DV <= 2) {
        if (my_first_rows<DU>(s->knotvector_u, u, side_u, Du, su) &&
            my_first_rows<DV>(s->knotvector_v, v, side_v, Dv, sv))
            return 0;
    }
    return my_derivative_spans(s, u, v, side_u, side_v, 1, 1, Du, Dv, su, sv);
}

// The derivative evaluation through the coefficient tables of the context
// and the Euclidean patch points, for every case the fast path leaves:
// parameters on or outside the domain ends, unknown sides, faulty knot
// windows, and patches whose points carry a 2-D sentinel, are not all of the
// surface's kind or weigh 0 or less. The assembly group is already made.
// The point and both first partials of a rational surface of degrees up to
// 3, by the coefficient rule of my_kntasd and the contraction of
// my_surder_general, every product and sum in their order, with the tables
// on the machine stack instead of the context's pointer tables. Every normal
// a tessellation takes on a domain end comes here. False (nothing written,
// nothing reported) when the patch's points fall outside the net, which the
// general path reports itself.
// DU and DV are the surface's degrees, known at compile time so that the
// loops over the patch unroll.
template <int DU, int DV>
bool my_surder_rational_first_at(qd_surface const* surface, double u, double v, short side_u, short side_v,
                                 qd_point** out, short& failed)
{
    constexpr int M = 4;
    constexpr int p = DU;
    constexpr int q = DV;
    double du[2][DMAX];
    double dv[2][DMAX];
    double* Du[2] = {du[0], du[1]};
    double* Dv[2] = {dv[0], dv[1]};
    long su = 0;
    long sv = 0;
    failed = 1;
    if (my_first_derivative_spans<DU, DV>(surface, u, v, side_u, side_v, Du, Dv, su, sv))
        return true;
    if (su - p < 0 || su > surface->net->last_u || sv - q < 0 || sv > surface->net->last_v)
        return false;
    qd_cpoint* const* rows = surface->net->rows;
    if (!my_patch_weights_usable(rows, su, sv, p, q))
        return true;
    // Two sums at a time in the two lanes of a pair, each lane taking the
    // products and sums of its own scalar sum in their order.
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    // The weight derivatives of my_weight_derivative: (W00, W01) and (W10,
    // W11) share the inner sums over v of the orders 0 and 1.
    Pair W0 = {0.0, 0.0}, W1 = {0.0, 0.0};
    for (int i = 0; i <= p; ++i) {
        qd_cpoint const* row = rows[su - p + i] + (sv - q);
        Pair inner = {0.0, 0.0};
        for (int j = 0; j <= q; ++j)
            inner += Pair{Dv[0][j], Dv[1][j]} * Splat(row[j].w);
        W0 += Splat(Du[0][i]) * inner;
        W1 += Splat(Du[1][i]) * inner;
    }
    // The binomial coefficients of the first orders are all 1, and the mixed
    // term of the u derivative's coefficient is 0: R01 = (Du0 Dv1 w - W01
    // R00) / W00 and R10 = (Du1 Dv0 w - W10 R00) / W00, side by side.
    double const w00 = W0[0];
    Pair const across = {W0[1], W1[0]};
    double R00[M][M];
    Pair R1[M][M]; // (R01, R10)
    for (int i = 0; i <= p; ++i) {
        Pair const du = {Du[0][i], Du[1][i]};
        for (int j = 0; j <= q; ++j) {
            double const wij = rows[su - p + i][sv - q + j].w;
            double const a = Du[0][i] * Dv[0][j] * wij;
            R00[i][j] = a / w00;
            Pair b = du * Pair{Dv[1][j], Dv[0][j]} * Splat(wij);
            b -= across * Splat(R00[i][j]);
            R1[i][j] = b / Splat(w00);
        }
    }
    // The Euclidean points of my_euclid (every weight is usable).
    Pair localXY[M][M];
    double localZ[M][M];
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            qd_cpoint const& P = rows[su - p + i][sv - q + j];
            localXY[i][j] = Load(&P.x) / Splat(P.w);
            localZ[i][j] = P.z == MY_NO_Z ? 0.0 : P.z / P.w;
        }
    }
    Pair xy00 = {0.0, 0.0}, xy01 = {0.0, 0.0}, xy10 = {0.0, 0.0};
    double z00 = 0.0, z01 = 0.0, z10 = 0.0;
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            Pair const XY = localXY[i][j];
            double const Z = localZ[i][j];
            double const c00 = R00[i][j], c01 = R1[i][j][0], c10 = R1[i][j][1];
            xy00 += Splat(c00) * XY;
            z00 += c00 * Z;
            xy01 += Splat(c01) * XY;
            z01 += c01 * Z;
            xy10 += Splat(c10) * XY;
            z10 += c10 * Z;
        }
    }
    out[0][0].x = xy00[0];
    out[0][0].y = xy00[1];
    out[0][0].z = z00;
    out[0][1].x = xy01[0];
    out[0][1].y = xy01[1];
    out[0][1].z = z01;
    out[1][0].x = xy10[0];
    out[1][0].y = xy10[1];
    out[1][0].z = z10;
    failed = 0;
    return true;
}

bool my_surder_rational_first(qd_surface const* surface, double u, double v, short side_u, short side_v,
                              qd_point** out, short& failed)
{
    switch (surface->degree_u * 4 + surface->degree_v) {
    case 1 * 4 + 1: return my_surder_rational_first_at<1, 1>(surface, u, v, side_u, side_v, out, failed);
    case 1 * 4 + 2: return my_surder_rational_first_at<1, 2>(surface, u, v, side_u, side_v, out, failed);
    case 1 * 4 + 3: return my_surder_rational_first_at<1, 3>(surface, u, v, side_u, side_v, out, failed);
    case 2 * 4 + 1: return my_surder_rational_first_at<2, 1>(surface, u, v, side_u, side_v, out, failed);
    case 2 * 4 + 2: return my_surder_rational_first_at<2, 2>(surface, u, v, side_u, side_v, out, failed);
    case 2 * 4 + 3: return my_surder_rational_first_at<2, 3>(surface, u, v, side_u, side_v, out, failed);
    case 3 * 4 + 1: return my_surder_rational_first_at<3, 1>(surface, u, v, side_u, side_v, out, failed);
    case 3 * 4 + 2: return my_surder_rational_first_at<3, 2>(surface, u, v, side_u, side_v, out, failed);
    case 3 * 4 + 3: return my_surder_rational_first_at<3, 3>(surface, u, v, side_u, side_v, out, failed);
    default: failed = 1; return false; // degrees 1 to 3 only: the caller's condition
    }
}

// my_kntasd or my_kntabd and the contraction of my_surder_general for
// patches of degrees up to 3, every product and sum in their order, with the
// coefficient table, weight derivatives, binomials and Euclidean patch on
// the machine stack instead of the context's pointer tables: the evaluations
// on a domain end beyond the rational first partials (second derivatives
// there, and every plain surface) come here. False (nothing written, nothing
// reported) when the patch's points fall outside the net, which the general
// path reports itself.
bool my_surder_small(qd_surface const* surface, double u, double v, short side_u, short side_v, bool triangle,
                     long d_u, long d_v, qd_point** out, short& failed)
{
    constexpr int M = 4;
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    if (p >= M || q >= M)
        return false;
    double du[MY_ORDERS][M];
    double dv[MY_ORDERS][M];
    double* Du[MY_ORDERS];
    double* Dv[MY_ORDERS];
    for (long k = 0; k < MY_ORDERS; ++k) {
        Du[k] = du[k];
        Dv[k] = dv[k];
    }
    long su = 0;
    long sv = 0;
    failed = 1;
    if (my_derivative_spans(surface, u, v, side_u, side_v, d_u, d_v, Du, Dv, su, sv))
        return true;
    if (su - p < 0 || su > surface->net->last_u || sv - q < 0 || sv > surface->net->last_v)
        return false;
    qd_cpoint* const* rows = surface->net->rows;
    double R[MY_ORDERS][MY_ORDERS][M][M];
    if (qd_U_issurr(surface)) {
        // my_kntasd
        if (!my_patch_weights_usable(rows, su, sv, p, q))
            return true;
        double W[MY_ORDERS][MY_ORDERS] = {};
        int binomials[MY_ORDERS][MY_ORDERS];
        int* C[MY_ORDERS];
        for (long k = 0; k < MY_ORDERS; ++k)
            C[k] = binomials[k];
        my_rational_coefficients(rows, su, sv, p, q, triangle, d_u, d_v, Du, Dv, W, C, R);
    } else {
        // my_kntabd
        my_polynomial_coefficients(p, q, triangle, d_u, d_v, Du, Dv, R);
    }
    for (long i = su - p; i <= su; ++i) {
        for (long j = sv - q; j <= sv; ++j) {
            if (my_bad_weight(rows[i][j].w)) {
                MY_REPORT(QD_ERR_WEIGHT);
                return true;
            }
        }
    }
    // my_U_mapcnt
    qd_point local[M][M];
    for (int i = 0; i <= p; ++i)
        for (int j = 0; j <= q; ++j)
            my_euclid(rows[su - p + i][sv - q + j], local[i][j]);
    for (long k = 0; k <= d_u; ++k) {
        for (long l = 0; l <= my_last_l(triangle, d_u, d_v, k); ++l) {
            double x = 0.0, y = 0.0, z = 0.0;
            for (int i = 0; i <= p; ++i) {
                double const* c = R[k][l][i];
                qd_point const* P = local[i];
                for (int j = 0; j <= q; ++j) {
                    x += c[j] * P[j].x;
                    y += c[j] * P[j].y;
                    z += c[j] * P[j].z;
                }
            }
            out[k][l].x = x;
            out[k][l].y = y;
            out[k][l].z = z;
        }
    }
    failed = 0;
    return true;
}

short my_surder_general(GkContext& ctx, qd_surface const* surface, double u, double v, short side_u, short side_v,
                        bool triangle, long d_u, long d_v, qd_point** out)
{
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    if (triangle && d_u == 1 && d_v == 1 && p <= 3 && q <= 3 && qd_U_issurr(surface)) {
        short failed = 1;
        if (my_surder_rational_first(surface, u, v, side_u, side_v, out, failed))
            return failed;
    }
    {
        short failed = 1;
        if (my_surder_small(surface, u, v, side_u, side_v, triangle, d_u, d_v, out, failed))
            return failed;
    }
    GkEvalWorkspace<6>& ws = ctx.SurderWorkspace();
    double**** R = static_cast<double****>(ws.m_pBuffers[0]);
    long su = 0;
    long sv = 0;
    short const failed = qd_U_issurr(surface)
                             ? my_kntasd(ctx, surface, u, v, side_u, side_v, triangle, d_u, d_v, R, &su, &sv)
                             : my_kntabd(ctx, surface, u, v, side_u, side_v, triangle, d_u, d_v, R, &su, &sv);
    if (failed)
        return 1;
    qd_cpoint* const* rows = surface->net->rows;
    for (long i = su - p; i <= su; ++i) {
        for (long j = sv - q; j <= sv; ++j) {
            if (my_bad_weight(rows[i][j].w)) {
                MY_REPORT(QD_ERR_WEIGHT);
                return 1;
            }
        }
    }
    qd_enet local;
    local.last_u = 0;
    local.last_v = 0;
    local.rows = static_cast<qd_point**>(ws.m_pBuffers[4]);
    if (my_U_mapcnt(surface, su - p, su, sv - q, sv, &local))
        return 1;
    for (long k = 0; k <= d_u; ++k) {
        for (long l = 0; l <= my_last_l(triangle, d_u, d_v, k); ++l) {
            double** block = R[k][l];
            double x = 0.0, y = 0.0, z = 0.0;
            for (int i = 0; i <= p; ++i) {
                double const* c = block[i];
                qd_point const* P = local.rows[i];
                for (int j = 0; j <= q; ++j) {
                    x += c[j] * P[j].x;
                    y += c[j] * P[j].y;
                    z += c[j] * P[j].z;
                }
            }
            out[k][l].x = x;
            out[k][l].y = y;
            out[k][l].z = z;
        }
    }
    return 0;
}


// The part both span kernels share: the patch's points checked for one
// kind (3-D and of the surface's kind), the basis derivatives in u and v of
// orders 0..top_u and 0..top_v, and T[l][i], the sum over j of Dv[l][j]
// Pw(i, j): the v derivatives of the rows, (x, y) and (z, w) pairs. False
// (nothing formed) when the kinds differ.
template <int P, int Q, int N>
inline __attribute__((always_inline)) bool
my_span_row_derivatives(qd_surface const* s, long su, long sv, int p, int q, double u, double v, bool rational,
                        int top_u, int top_v, double (&Du)[N][my_kernels::Width<P>()],
                        my_kernels::Pair (&T)[N][my_kernels::Width<P>()][2])
{
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    constexpr int WQ = my_kernels::Width<Q>();
    qd_cpoint* const* rows = s->net->rows + (su - p);
    my_kernels::Kinds kinds;
    for (int i = 0; i <= p; ++i) {
        qd_cpoint const* row = rows[i] + (sv - q);
        for (int j = 0; j <= q; ++j)
            kinds.Add(Load(&row[j].z));
    }
    if (rational ? !kinds.AllRational() : !kinds.AllPlain())
        return false;

    my_kernels::Knots<P> ku;
    my_kernels::Knots<Q> kv;
    ku.Make(s->knotvector_u->knots, su, p, u);
    kv.Make(s->knotvector_v->knots, sv, q, v);
    double Dv[N][WQ];
    my_kernels::Derivatives<P>(ku, p, top_u, Du);
    my_kernels::Derivatives<Q>(kv, q, top_v, Dv);

    for (int l = 0; l <= top_v; ++l) {
        for (int i = 0; i <= p; ++i) {
            qd_cpoint const* row = rows[i] + (sv - q);
            Pair xy = {0.0, 0.0}, zw = {0.0, 0.0};
            for (int j = 0; j <= q; ++j) {
                Pair const b = Splat(Dv[l][j]);
                xy += b * Load(&row[j].x);
                zw += b * Load(&row[j].z);
            }
            T[l][i][0] = xy;
            T[l][i][1] = zw;
        }
    }
    return true;
}

// The point and partial derivatives over the patch of spans su, sv when its
// points are all 3-D and of the surface's kind (rational ones weighing more
// than 0); false (nothing written) otherwise. The homogeneous derivatives
// A(k, l) come from the patch's own points, contracted in v row by row and
// then in u; for a rational surface the Euclidean ones follow from them by
// the quotient rule, once per requested entry:
//   S(k, l) = (A(k, l) - sum over (i, j) != (0, 0), i <= k, j <= l of
//              C(k, i) C(l, j) w(i, j) S(k - i, l - j)) / w(0, 0).
// Only the requested entries (the triangle or the rectangle) are computed;
// orders above a degree have zero basis rows and are not summed.
template <int P, int Q>
bool my_surface_derivatives(qd_surface const* s, long su, long sv, int p, int q, double u, double v, bool triangle,
                            long d_u, long d_v, bool rational, qd_point** out)
{
    using my_kernels::Pair;
    using my_kernels::Splat;
    using my_kernels::Store;
    constexpr int WP = my_kernels::Width<P>();
    if (P > 0)
        p = P;
    if (Q > 0)
        q = Q;
    int const nu = (int)d_u;
    int const nv = (int)d_v;
    // Orders whose basis rows are not zero, in u and in v.
    int const top_u = nu < p ? nu : p;
    int const top_v = nv < q ? nv : q;
    // The rows' v derivatives, for the orders whose basis rows are not zero.
    double Du[MY_ORDERS][WP];
    Pair T[MY_ORDERS][WP][2];
    if (!my_span_row_derivatives<P, Q, MY_ORDERS>(s, su, sv, p, q, u, v, rational, top_u, top_v, Du, T))
        return false;
    // A[k][l] for the requested set; zero where an order exceeds its degree.
    Pair A[MY_ORDERS][MY_ORDERS][2];
    for (int k = 0; k <= nu; ++k) {
        int const lk = triangle ? nu - k : nv;
        for (int l = 0; l <= lk; ++l) {
            Pair xy = {0.0, 0.0}, zw = {0.0, 0.0};
            if (k <= top_u && l <= top_v) {
                for (int i = 0; i <= p; ++i) {
                    Pair const b = Splat(Du[k][i]);
                    xy += b * T[l][i][0];
                    zw += b * T[l][i][1];
                }
            }
            A[k][l][0] = xy;
            A[k][l][1] = zw;
        }
    }
    if (!rational) {
        for (int k = 0; k <= nu; ++k) {
            int const lk = triangle ? nu - k : nv;
            for (int l = 0; l <= lk; ++l) {
                Store(&out[k][l].x, A[k][l][0]);
                out[k][l].z = A[k][l][1][0];
            }
        }
        return true;
    }
    static constexpr double C[MY_ORDERS][MY_ORDERS] = {{1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0},  {1, 2, 1, 0, 0, 0},
                                                       {1, 3, 3, 1, 0, 0}, {1, 4, 6, 4, 1, 0},  {1, 5, 10, 10, 5, 1}};
    Pair const r00 = Splat(1.0 / A[0][0][1][1]);
    Pair S[MY_ORDERS][MY_ORDERS][2];
    for (int k = 0; k <= nu; ++k) {
        int const lk = triangle ? nu - k : nv;
        for (int l = 0; l <= lk; ++l) {
            Pair xy = A[k][l][0], zw = A[k][l][1];
            for (int i = 0; i <= k; ++i) {
                for (int j = 0; j <= l; ++j) {
                    if (i == 0 && j == 0)
                        continue;
                    Pair const f = Splat(C[k][i] * C[l][j] * A[i][j][1][1]);
                    xy -= f * S[k - i][l - j][0];
                    zw -= f * S[k - i][l - j][1];
                }
            }
            xy *= r00;
            zw *= r00;
            S[k][l][0] = xy;
            S[k][l][1] = zw;
            Store(&out[k][l].x, xy);
            out[k][l].z = zw[0];
        }
    }
    return true;
}

// my_surface_derivatives<P, Q> for the point and the first partials (the
// triangle of order 1), which every normal asks for: the entries 00, 01 and
// 10 only, each formed by the very products and sums, in the very order, of
// the general kernel there (so it answers the same bits), without its loops
// over orders it does not reach. In the quotient rule of order 1 the
// binomial factors are 1 and the weight factor is the entry's own weight.
// point, when given, also takes the point my_surface_point<P, Q> answers at
// (u, v) over these spans: A00 is its very sums (the same knot differences,
// the degree-p row of Derivatives being Values' recurrence step for step,
// the rows contracted in v and then in u from 0), finished as it finishes
// them, by a division by the weight where the entry here multiplies by its
// reciprocal.
template <int P, int Q, bool kPoint = false>
bool my_surface_first_partials(qd_surface const* s, long su, long sv, int p, int q, double u, double v,
                               bool rational, qd_point** out, qd_point* point = nullptr)
{
    using my_kernels::Pair;
    using my_kernels::Splat;
    using my_kernels::Store;
    constexpr int WP = my_kernels::Width<P>();
    if (P > 0)
        p = P;
    if (Q > 0)
        q = Q;
    // Orders whose basis rows are not zero: 1 unless the degree is 0.
    int const top_u = 1 < p ? 1 : p;
    int const top_v = 1 < q ? 1 : q;
    // The rows' v derivatives of orders 0 and (when the degree is not 0) 1.
    double Du[2][WP];
    Pair T[2][WP][2];
    if (!my_span_row_derivatives<P, Q, 2>(s, su, sv, p, q, u, v, rational, top_u, top_v, Du, T))
        return false;
    // A00, A01 and A10, in the general kernel's order.
    auto contract = [&](int k, int l, Pair& xy, Pair& zw) __attribute__((always_inline)) {
        for (int i = 0; i <= p; ++i) {
            Pair const b = Splat(Du[k][i]);
            xy += b * T[l][i][0];
            zw += b * T[l][i][1];
        }
    };
    Pair a00xy = {0.0, 0.0}, a00zw = {0.0, 0.0};
    contract(0, 0, a00xy, a00zw);
    Pair a01xy = {0.0, 0.0}, a01zw = {0.0, 0.0};
    if (top_v >= 1)
        contract(0, 1, a01xy, a01zw);
    Pair a10xy = {0.0, 0.0}, a10zw = {0.0, 0.0};
    if (top_u >= 1)
        contract(1, 0, a10xy, a10zw);
    if (kPoint && point) {
        if (rational) {
            Pair const e = a00xy / Splat(a00zw[1]);
            point->x = e[0];
            point->y = e[1];
            point->z = a00zw[0] / a00zw[1];
        } else {
            point->x = a00xy[0];
            point->y = a00xy[1];
            point->z = a00zw[0];
        }
    }
    if (!rational) {
        Store(&out[0][0].x, a00xy);
        out[0][0].z = a00zw[0];
        Store(&out[0][1].x, a01xy);
        out[0][1].z = a01zw[0];
        Store(&out[1][0].x, a10xy);
        out[1][0].z = a10zw[0];
        return true;
    }
    Pair const r00 = Splat(1.0 / a00zw[1]);
    Pair const s00xy = a00xy * r00, s00zw = a00zw * r00;
    Store(&out[0][0].x, s00xy);
    out[0][0].z = s00zw[0];
    {
        Pair const f = Splat(a01zw[1]);
        Pair const xy = (a01xy - f * s00xy) * r00;
        Pair const zw = (a01zw - f * s00zw) * r00;
        Store(&out[0][1].x, xy);
        out[0][1].z = zw[0];
    }
    {
        Pair const f = Splat(a10zw[1]);
        Pair const xy = (a10xy - f * s00xy) * r00;
        Pair const zw = (a10zw - f * s00zw) * r00;
        Store(&out[1][0].x, xy);
        out[1][0].z = zw[0];
    }
    return true;
}

// my_surface_derivatives<1, 1> for a plain patch, lane by lane: the x and y
// lanes as a pair, the z lane alone, the w lane (not read for a plain
// surface) left out. Every product and sum is the one of the lanes there, in
// its order, down to the 0.0 the sums start from and the factors 1.0 of the
// basis recurrence; the entries of order 2 and above (zero basis rows) are
// +0. The box faces a rounding offsets are such patches, and the fillet
// solvers evaluate their second derivatives at every Jacobian.
inline __attribute__((always_inline)) bool my_bilinear_derivatives(qd_surface const* s, long su, long sv, double u,
                                                                   double v, bool triangle, long d_u, long d_v,
                                                                   qd_point** out)
{
    using my_kernels::Load;
    using my_kernels::Pair;
    using my_kernels::Splat;
    using my_kernels::Store;
    qd_cpoint const* const row0 = s->net->rows[su - 1] + (sv - 1);
    qd_cpoint const* const row1 = s->net->rows[su] + (sv - 1);
    my_kernels::Kinds kinds;
    kinds.Add(Load(&row0[0].z));
    kinds.Add(Load(&row0[1].z));
    kinds.Add(Load(&row1[0].z));
    kinds.Add(Load(&row1[1].z));
    if (!kinds.AllPlain())
        return false;
    // Knots<1>::Make and Derivatives<1>: t = 1 x (1 / support width) in each
    // direction (the recurrence's product with the degree 0 value 1), then
    // D[0] = (0 + right t, left t) and D[1] = (1 (0 - t), 1 t).
    double const* U = s->knotvector_u->knots;
    double const* V = s->knotvector_v->knots;
    double const tu = 1.0 * (1.0 / ((U[su + 1] - u) + (u - U[su])));
    double const tv = 1.0 * (1.0 / ((V[sv + 1] - v) + (v - V[sv])));
    double Du[2][2];
    double Dv[2][2];
    Du[0][0] = 0.0 + (U[su + 1] - u) * tu;
    Du[0][1] = (u - U[su]) * tu;
    Du[1][0] = 1.0 * (0.0 - tu);
    Du[1][1] = 1.0 * tu;
    Dv[0][0] = 0.0 + (V[sv + 1] - v) * tv;
    Dv[0][1] = (v - V[sv]) * tv;
    Dv[1][0] = 1.0 * (0.0 - tv);
    Dv[1][1] = 1.0 * tv;
    int const nu = (int)d_u;
    int const nv = (int)d_v;
    int const top_v = nv < 1 ? nv : 1;
    // T[l][i]: the rows' v derivatives of the orders with non-zero basis rows.
    qd_cpoint const* const rows[2] = {row0, row1};
    Pair Txy[2][2];
    double Tz[2][2];
    for (int l = 0; l <= top_v; ++l) {
        Pair const b0 = Splat(Dv[l][0]);
        Pair const b1 = Splat(Dv[l][1]);
        for (int i = 0; i < 2; ++i) {
            qd_cpoint const* row = rows[i];
            Txy[l][i] = (Pair{0.0, 0.0} + b0 * Load(&row[0].x)) + b1 * Load(&row[1].x);
            Tz[l][i] = (0.0 + Dv[l][0] * row[0].z) + Dv[l][1] * row[1].z;
        }
    }
    if (nu == 2 && nv == 2 && !triangle) {
        // The offset surfaces' first derivatives ask for these.
        for (int k = 0; k < 2; ++k) {
            Pair const a0 = Splat(Du[k][0]);
            Pair const a1 = Splat(Du[k][1]);
            qd_point* const o = out[k];
            for (int l = 0; l < 2; ++l) {
                Pair const xy = (Pair{0.0, 0.0} + a0 * Txy[l][0]) + a1 * Txy[l][1];
                double const z = (0.0 + Du[k][0] * Tz[l][0]) + Du[k][1] * Tz[l][1];
                o[l].x = xy[0];
                o[l].y = xy[1];
                o[l].z = z;
            }
            o[2].x = 0.0;
            o[2].y = 0.0;
            o[2].z = 0.0;
        }
        qd_point* const o = out[2];
        for (int l = 0; l < 3; ++l) {
            o[l].x = 0.0;
            o[l].y = 0.0;
            o[l].z = 0.0;
        }
        return true;
    }
    if (nu == 1 && nv == 1 && triangle) {
        // The point and first partials: the entries 00, 01 and 10.
        for (int k = 0; k < 2; ++k) {
            Pair const a0 = Splat(Du[k][0]);
            Pair const a1 = Splat(Du[k][1]);
            qd_point* const o = out[k];
            for (int l = 0; l < 2 - k; ++l) {
                Pair const xy = (Pair{0.0, 0.0} + a0 * Txy[l][0]) + a1 * Txy[l][1];
                double const z = (0.0 + Du[k][0] * Tz[l][0]) + Du[k][1] * Tz[l][1];
                o[l].x = xy[0];
                o[l].y = xy[1];
                o[l].z = z;
            }
        }
        return true;
    }
    for (int k = 0; k <= nu; ++k) {
        int const lk = triangle ? nu - k : nv;
        for (int l = 0; l <= lk; ++l) {
            if (k <= 1 && l <= 1) {
                Pair const a0 = Splat(Du[k][0]);
                Pair const a1 = Splat(Du[k][1]);
                Store(&out[k][l].x, (Pair{0.0, 0.0} + a0 * Txy[l][0]) + a1 * Txy[l][1]);
                out[k][l].z = (0.0 + Du[k][0] * Tz[l][0]) + Du[k][1] * Tz[l][1];
            } else {
                Store(&out[k][l].x, Pair{0.0, 0.0});
                out[k][l].z = 0.0;
            }
        }
    }
    return true;
}

struct MySurfaceDerivatives {
    qd_surface const* s;
    double u, v;
    short side_u, side_v;
    bool triangle;
    long d_u, d_v;
    bool rational;
    qd_point** out;
    template <int P, int Q> bool run() const
    {
        int su = 0, sv = 0;
        if (!my_fast_spans<P, Q>(s, u, v, side_u, side_v, su, sv))
            return false;
        if (P == 1 && Q == 1 && !rational)
            return my_bilinear_derivatives(s, su, sv, u, v, triangle, d_u, d_v, out);
        if (triangle && d_u == 1 && d_v == 1)
            return my_surface_first_partials<P, Q>(s, su, sv, s->degree_u, s->degree_v, u, v, rational, out);
        return my_surface_derivatives<P, Q>(s, su, sv, s->degree_u, s->degree_v, u, v, triangle, d_u, d_v, rational,
                                            out);
    }
};

// MySurfaceDerivatives for the point and first partials (the triangle of
// order 1), with the point my_surface_point<P, Q> answers where the first
// partials' kernel answers (point made true); point is left as it is
// otherwise.
struct MySurfacePartialsAndPoint {
    qd_surface const* s;
    double u, v;
    short side_u, side_v;
    bool rational;
    qd_point** out;
    qd_point* point;
    bool* made;
    template <int P, int Q> bool run() const
    {
        int su = 0, sv = 0;
        if (!my_fast_spans<P, Q>(s, u, v, side_u, side_v, su, sv))
            return false;
        if (P == 1 && Q == 1 && !rational)
            return my_bilinear_derivatives(s, su, sv, u, v, true, 1, 1, out);
        *made =
            my_surface_first_partials<P, Q, true>(s, su, sv, s->degree_u, s->degree_v, u, v, rational, out, point);
        return *made;
    }
};

} // namespace

namespace {

// my_N_surder past its entry checks.
// With kPoint, the point and first partials (orders 1 and 1, triangular)
// through MySurfacePartialsAndPoint.
template <bool kPoint = false>
inline __attribute__((always_inline)) short my_surder_checked(GkContext const* context, qd_surface const* surface,
                                                              double u, double v, short side_u, short side_v,
                                                              short triangular, long d_u, long d_v, qd_point** out,
                                                              qd_point* point = nullptr, bool* pointMade = nullptr)
{
    GkContext& ctx = const_cast<GkContext&>(*context);
    GkContextLock lock(ctx);
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    bool const triangle = triangular == 1 && d_u == d_v;
    my_assembly_scratch(ctx, my_max(p, q));
    // The scratch group of the coefficient builder the general path would
    // take is made here too, so that the context holds what it always held.
    bool const rational = surface->net->rows[0][0].w != MY_NO_W; // as qd_U_issurr
    if (rational)
        my_rational_scratch(ctx, my_max(p, q));
    else
        my_basis_scratch(ctx, my_max(p, q));
    if (p == 1 && q == 1 && !rational) {
        // run<1, 1> of the dispatch below, in line: the box faces of a
        // rounding are such patches, and its solvers evaluate them at every
        // Jacobian.
        int su = 0, sv = 0;
        if (my_fast_spans<1, 1>(surface, u, v, side_u, side_v, su, sv) &&
            my_bilinear_derivatives(surface, su, sv, u, v, triangle, d_u, d_v, out))
            return 0;
    } else if (kPoint ? my_dispatch(p, q, MySurfacePartialsAndPoint{surface, u, v, side_u, side_v, rational, out, point,
                                                                    pointMade})
                      : my_dispatch(p, q, MySurfaceDerivatives{surface, u, v, side_u, side_v, triangle, d_u, d_v,
                                                               rational, out})) {
        return 0;
    }
    return my_surder_general(ctx, surface, u, v, side_u, side_v, triangle, d_u, d_v, out);
}

} // namespace

short my_N_surder(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                  short side_v, short triangular, long d_u, long d_v, qd_point** out)
{
    if (my_coefficient_checks(context, surface, d_u, d_v, out))
        return 1;
    return my_surder_checked(context, surface, u, v, side_u, side_v, triangular, d_u, d_v, out);
}

// The entry checks of my_N_surder for the point and first partials (orders
// 1 and 1, triangular, a table given), passed without a report; they pass
// again on every later call while the record's shape is unchanged.
bool my_N_surder_first_checked(GkContext const* context, qd_surface const* surface)
{
    return context && my_shape(surface) == 0;
}

// my_N_surder(context, surface, u, v, side_u, side_v, 1, 1, 1, out) for a
// surface whose checks passed (my_N_surder_first_checked): the normals of a
// tessellation evaluate one surface point after point.
short my_N_surder_first(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                        short side_v, qd_point** out)
{
    return my_surder_checked(context, surface, u, v, side_u, side_v, 1, 1, 1, out);
}

// my_N_surder_first, and the point my_N_surevn(surface, u, v, side_u, side_v)
// answers where it comes from the same sums: both take the spans and the
// degrees' kernel the same way (my_fast_spans, my_dispatch), and their
// kernels accept the same patches, so the point is made when the first
// partials' kernel answered, off the domain ends (where my_N_surevn takes
// the ends' own path). pointMade tells whether it was.
short my_N_surder_first_point(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                              short side_v, qd_point** out, qd_point* point, bool& pointMade)
{
    pointMade = false;
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    double const* U = surface->knotvector_u->knots;
    double const* V = surface->knotvector_v->knots;
    bool const inside = u != U[p] && u != U[surface->knotvector_u->last - p] && v != V[q] &&
                        v != V[surface->knotvector_v->last - q];
    bool made = false;
    short const failed =
        my_surder_checked<true>(context, surface, u, v, side_u, side_v, 1, 1, 1, out, inside ? point : nullptr, &made);
    pointMade = !failed && inside && made;
    return failed;
}

// my_N_surder_first_point where the point is made, and nothing else: off the
// domain ends, where the degrees' kernel answers (the same spans, kernel and
// context scratch as there). False, with nothing reported and the context's
// scratch as my_N_surder_first would leave it, where that call would take
// another path or leave the point unmade; out is then not to be read.
bool my_N_surder_first_point_fast(GkContext const* context, qd_surface const* surface, double u, double v,
                                  short side_u, short side_v, qd_point** out, qd_point* point)
{
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    double const* U = surface->knotvector_u->knots;
    double const* V = surface->knotvector_v->knots;
    if (!(u != U[p] && u != U[surface->knotvector_u->last - p] && v != V[q] &&
          v != V[surface->knotvector_v->last - q]))
        return false;
    bool const rational = surface->net->rows[0][0].w != MY_NO_W; // as qd_U_issurr
    if (p == 1 && q == 1 && !rational)
        return false;
    GkContext& ctx = const_cast<GkContext&>(*context);
    GkContextLock lock(ctx);
    my_assembly_scratch(ctx, my_max(p, q));
    if (rational)
        my_rational_scratch(ctx, my_max(p, q));
    else
        my_basis_scratch(ctx, my_max(p, q));
    bool made = false;
    return my_dispatch(p, q, MySurfacePartialsAndPoint{surface, u, v, side_u, side_v, rational, out, point, &made}) &&
           made;
}

// ===========================================================================
// Bezier decomposition, iso curves and split
// ===========================================================================

namespace {

// Closes a workspace on every way out of a routine. The workspace opens on
// its first use: a split into records the caller laid out never takes one,
// and the surface tree makes such a split for every patch.
class MyWorkspace {
public:
    explicit MyWorkspace(GkMemPool const* pool) : m_pPool(pool), m_bOpen(false) {}
    ~MyWorkspace()
    {
        if (m_bOpen)
            qd_N_enurbs(&m_sStacks);
    }
    MyWorkspace(MyWorkspace const&) = delete;
    MyWorkspace& operator=(MyWorkspace const&) = delete;
    qd_stacks* Get()
    {
        if (!m_bOpen) {
            qd_N_inurbs(&m_sStacks, m_pPool);
            m_bOpen = true;
        }
        return &m_sStacks;
    }

    // Hands every block over to whoever now points at it: the list nodes go
    // back to the pool, the blocks stay.
    void Release()
    {
        if (!m_bOpen)
            return;
        for (int slot = 0; slot < QD_STACK_SLOTS; ++slot) {
            while (m_sStacks.lists[slot]) {
                qd_stacknode* node = m_sStacks.lists[slot];
                m_sStacks.lists[slot] = node->next;
                qd_S_dropnode(&m_sStacks, node);
            }
        }
    }

private:
    qd_stacks m_sStacks;
    GkMemPool const* m_pPool;
    bool m_bOpen;
};

inline void my_comcpt(double a, qd_cpoint p, double b, qd_cpoint q, qd_cpoint* result)
{
    my_kernels::comcpt(a, p, b, q, result);
}

// The shape checks of the three cutters: a usable record with clamped knots.
int my_cutter_checks(qd_surface const* s)
{
    int const e = my_shape(s);
    if (e)
        return e;
    if (!my_clamped(s->knotvector_u, s->degree_u) || !my_clamped(s->knotvector_v, s->degree_v))
        return QD_ERR_KNOTS;
    return 0;
}

// A prepared patch of the decomposition: degrees p and q, room for its points
// and knots.
bool my_patch_ready(qd_surface const* patch, int p, int q)
{
    return patch && patch->net && patch->net->rows && patch->knotvector_u && patch->knotvector_v &&
           patch->knotvector_u->knots && patch->knotvector_v->knots && patch->degree_u == p &&
           patch->degree_v == q && patch->net->last_u >= p && patch->net->last_v >= q &&
           patch->knotvector_u->last >= 2 * p + 1 && patch->knotvector_v->last >= 2 * q + 1;
}

inline qd_surface* my_patch(GkTA<void*>& patches, long index)
{
    return static_cast<qd_surface*>(patches[(unsigned long)index]);
}

// The v pass of the decomposition: strip Q (rows 0..p, columns 0..m) of u
// strip iu into the patches (iu, 0..nv - 1), inserting straight into them.
void my_decompose_strip(qd_surface const* s, qd_cpoint** Q, long iu, long nv, double u_start, double u_end,
                        double* alpha, GkTA<void*>& patches)
{
    int const p = s->degree_u;
    int const q = s->degree_v;
    int const mv = s->knotvector_v->last;
    double const* V = s->knotvector_v->knots;
    qd_surface* first = my_patch(patches, iu * nv);
    for (int k = 0; k <= p; ++k)
        for (int l = 0; l <= q; ++l)
            qd_A_initcp(Q[k][l], &first->net->rows[k][l]);
    int a = q;
    int b = q + 1;
    long iv = -1;
    while (b < mv) {
        ++iv;
        qd_surface* P = my_patch(patches, iu * nv + iv);
        qd_surface* N = iv < nv - 1 ? my_patch(patches, iu * nv + iv + 1) : nullptr;
        qd_cpoint** Pr = P->net->rows;
        int const i = b;
        while (b < mv && V[b] == V[b + 1])
            ++b;
        int const mult = b - i + 1;
        int const r = mult < q ? q - mult : 0;
        if (mult < q) {
            double const numer = V[b] - V[a];
            for (int j = q; j > mult; --j)
                alpha[j - mult - 1] = numer / (V[a + j] - V[a]);
            for (int j = 1; j <= r; ++j) {
                int const start = mult + j;
                for (int k = q; k >= start; --k) {
                    double const t = alpha[k - start];
                    for (int row = 0; row <= p; ++row)
                        my_comcpt(t, Pr[row][k], 1.0 - t, Pr[row][k - 1], &Pr[row][k]);
                }
                if (b < mv && N)
                    for (int row = 0; row <= p; ++row)
                        qd_A_initcp(Pr[row][q], &N->net->rows[row][r - j]);
            }
        }
        double* Pu = P->knotvector_u->knots;
        double* Pv = P->knotvector_v->knots;
        for (int k = 0; k <= p; ++k) {
            Pu[k] = u_start;
            Pu[p + 1 + k] = u_end;
        }
        for (int k = 0; k <= q; ++k) {
            Pv[k] = V[a];
            Pv[q + 1 + k] = V[b];
        }
        if (b < mv && N)
            for (int l = r; l <= q; ++l)
                for (int row = 0; row <= p; ++row)
                    qd_A_initcp(Q[row][b - q + l], &N->net->rows[row][l]);
        a = b;
        b += 1;
    }
}

// One line of a net: the points along u at a fixed column, or along v at a
// fixed row.
struct MyLine {
    qd_cpoint* const* rows;
    bool along_u;
    long fixed;
    qd_cpoint& operator[](long k) const { return along_u ? rows[k][fixed] : rows[fixed][k]; }
};

// The knot insertion coefficients alpha[r][k] of t at a span of multiplicity
// mult (r = 1..p - mult, k = 0..p - r - mult).
void my_insertion_alphas(double const* U, int p, long span, int mult, double t, double (*alpha)[DMAX])
{
    for (int r = 1; r <= p - mult; ++r)
        for (int k = 0; k <= p - r - mult; ++k)
            alpha[r][k] = (t - U[span - p + r + k]) / (U[span + k + 1] - U[span - p + r + k]);
}

// The sizes of one split piece, restored when a failed split gave it back.
struct MyKeptSizes {
    int last_u, last_v, ku, kv;
    short degree_u, degree_v;
};

// Leaves nothing behind when a split fails: single blocks made here are
// freed and their pointers cleared, empty records that got workspace parts
// are emptied again, reused records get their sizes back.
class MySplitResults {
public:
    MySplitResults(qd_surface** left, qd_surface** right, GkMemPool const* pool)
        : m_sWorkspace(pool), m_pPool(pool), m_bDone(false)
    {
        m_pResults[0] = left;
        m_pResults[1] = right;
        for (int i = 0; i < 2; ++i) {
            m_iHow[i] = 0;
            m_sKept[i] = MyKeptSizes();
        }
    }
    ~MySplitResults()
    {
        if (m_bDone) {
            m_sWorkspace.Release();
            return;
        }
        for (int i = 0; i < 2; ++i) {
            qd_surface* s = *m_pResults[i];
            if (m_iHow[i] == 1) {
                gkos_Free(s, m_pPool);
                *m_pResults[i] = nullptr;
            } else if (m_iHow[i] == 2) {
                qd_U_inisur(s);
            } else if (m_iHow[i] == 3) {
                qd_U_defsur(s, m_sKept[i].last_u, m_sKept[i].last_v, m_sKept[i].degree_u, m_sKept[i].degree_v,
                            m_sKept[i].ku, m_sKept[i].kv);
            }
        }
        // The workspace closes after this and frees the parts of emptied records.
    }
    MySplitResults(MySplitResults const&) = delete;
    MySplitResults& operator=(MySplitResults const&) = delete;

    // Prepares piece i for the sizes: 0 success, 1 failure.
    short Prepare(int i, int n, int m, short p, short q, int ku, int kv)
    {
        qd_surface*& s = *m_pResults[i];
        if (!s) {
            s = my_allocate_nurb_surface(n, m, p, q, ku, kv, m_pPool);
            if (!s)
                return 1;
            m_iHow[i] = 1;
            return 0;
        }
        if (qd_U_issurn(s)) {
            m_iHow[i] = 2;
            if (qd_U_getsur(s, n, m, p, q, ku, kv, m_sWorkspace.Get()))
                return 1;
            return 0;
        }
        m_sKept[i].last_u = s->net->last_u;
        m_sKept[i].last_v = s->net->last_v;
        m_sKept[i].ku = s->knotvector_u->last;
        m_sKept[i].kv = s->knotvector_v->last;
        m_sKept[i].degree_u = s->degree_u;
        m_sKept[i].degree_v = s->degree_v;
        m_iHow[i] = 3;
        qd_U_defsur(s, n, m, p, q, ku, kv);
        return 0;
    }
    void Done() { m_bDone = true; }

private:
    MyWorkspace m_sWorkspace;
    GkMemPool const* m_pPool;
    qd_surface** m_pResults[2];
    int m_iHow[2]; // 0 untouched, 1 allocated here, 2 empty record given parts, 3 reused
    MyKeptSizes m_sKept[2];
    bool m_bDone;
};

// A supplied split piece that is not empty must be whole and large enough
// before anything is changed.
bool my_piece_fits(qd_surface const* s, int n, int m, int ku, int kv)
{
    if (!s || qd_U_issurn(s))
        return true;
    if (!s->net->rows || !s->knotvector_u->knots || !s->knotvector_v->knots)
        return false;
    return qd_E_sursto(s, n, m, ku, kv, "my_N_toossp") == 0;
}

} // namespace

short my_N_toosdc(qd_surface const* surface, GkTA<void*>& patches, GkMemPool const* pool)
{
    if (my_reported(my_cutter_checks(surface)))
        return 1;
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    int const m = surface->net->last_v;
    int const mu = surface->knotvector_u->last;
    double const* U = surface->knotvector_u->knots;
    qd_cpoint* const* net = surface->net->rows;
    int nu = 0;
    int nv = 0;
    qd_N_kntnsp(surface->knotvector_u, (short)p, &nu);
    qd_N_kntnsp(surface->knotvector_v, (short)q, &nv);
    if ((unsigned long long)patches.GetSize() < (unsigned long long)nu * (unsigned long long)nv) {
        qd_E_seterr(QD_ERR_STORAGE, "my_N_toosdc");
        return 1;
    }
    for (long i = 0; i < (long)nu * nv; ++i) {
        if (!my_patch_ready(my_patch(patches, i), p, q)) {
            qd_E_seterr(QD_ERR_STORAGE, "my_N_toosdc");
            return 1;
        }
    }
    MyWorkspace ws(pool);
    qd_cpoint** Q = qd_S_getc2d(p, m, ws.Get());
    qd_cpoint** Q2 = qd_S_getc2d(p, m, ws.Get());
    double* alpha_u = qd_S_getr1d(p, ws.Get());
    double* alpha_v = qd_S_getr1d(q, ws.Get());
    if (!Q || !Q2 || !alpha_u || !alpha_v)
        return 1;
    for (int k = 0; k <= p; ++k)
        for (int c = 0; c <= m; ++c)
            qd_A_initcp(net[k][c], &Q[k][c]);
    int a = p;
    int b = p + 1;
    long iu = -1;
    while (b < mu) {
        ++iu;
        int const i = b;
        while (b < mu && U[b] == U[b + 1])
            ++b;
        int const mult = b - i + 1;
        int const r = mult < p ? p - mult : 0;
        if (mult < p) {
            double const numer = U[b] - U[a];
            for (int j = p; j > mult; --j)
                alpha_u[j - mult - 1] = numer / (U[a + j] - U[a]);
            for (int j = 1; j <= r; ++j) {
                int const start = mult + j;
                for (int k = p; k >= start; --k) {
                    double const t = alpha_u[k - start];
                    for (int c = 0; c <= m; ++c)
                        my_comcpt(t, Q[k][c], 1.0 - t, Q[k - 1][c], &Q[k][c]);
                }
                if (b < mu)
                    for (int c = 0; c <= m; ++c)
                        qd_A_initcp(Q[p][c], &Q2[r - j][c]);
            }
        }
        my_decompose_strip(surface, Q, iu, nv, U[a], U[b], alpha_v, patches);
        if (b < mu)
            for (int k = r; k <= p; ++k)
                for (int c = 0; c <= m; ++c)
                    qd_A_initcp(net[b - p + k][c], &Q2[k][c]);
        a = b;
        b += 1;
        qd_cpoint** swap = Q;
        Q = Q2;
        Q2 = swap;
    }
    return 0;
}

namespace {

// my_comcpt of two points of a plain net (my_plain_net): the same sums,
// two coordinates at a time where the processor has the instructions.
template <int Plain> inline void my_comcpt_plain(double a, qd_cpoint const& p, double b, qd_cpoint const& q,
                                                 qd_cpoint* result)
{
#if defined(__SSE2__)
    __m128d const A = _mm_set1_pd(a);
    __m128d const B = _mm_set1_pd(b);
    __m128d const xy = _mm_add_pd(_mm_mul_pd(A, _mm_loadu_pd(&p.x)), _mm_mul_pd(B, _mm_loadu_pd(&q.x)));
    if (Plain == 2) {
        __m128d const zw = _mm_add_pd(_mm_mul_pd(A, _mm_loadu_pd(&p.z)), _mm_mul_pd(B, _mm_loadu_pd(&q.z)));
        _mm_storeu_pd(&result->x, xy);
        _mm_storeu_pd(&result->z, zw);
    } else {
        double const z = a * p.z + b * q.z;
        _mm_storeu_pd(&result->x, xy);
        result->z = z;
        result->w = MY_NO_W;
    }
#else
    double const x = a * p.x + b * q.x;
    double const y = a * p.y + b * q.y;
    double const z = a * p.z + b * q.z;
    double const w = Plain == 2 ? a * p.w + b * q.w : MY_NO_W;
    result->x = x;
    result->y = y;
    result->z = z;
    result->w = w;
#endif
}

// The points of an iso curve cut strictly inside a span of a quadratic
// direction at a knot it does not hold (the general triangle at degree 2 and
// multiplicity 0): line i of the net gives point i. AlongU: a line is row i.
template <bool AlongU>
void my_cut_quadratic_lines(qd_cpoint* const* rows, int span, int count, double const (*alpha)[DMAX],
                            qd_cpoint* points)
{
    double const a10 = alpha[1][0], b10 = 1.0 - alpha[1][0];
    double const a11 = alpha[1][1], b11 = 1.0 - alpha[1][1];
    double const a20 = alpha[2][0], b20 = 1.0 - alpha[2][0];
    // Three lines of a plain net (as my_plain_net has it) under factors
    // of [0, 1] make no sum that reads as a sentinel: their combinations are
    // my_comcpt's without its tests.
    bool const convex = a10 >= 0.0 && a10 <= 1.0 && a11 >= 0.0 && a11 <= 1.0 && a20 >= 0.0 && a20 <= 1.0;
    bool const rational = rows[0][0].w != MY_NO_W;
    bool plain = convex;
    for (long i = 0; i <= count && plain; ++i) {
        for (int k = 0; k < 3; ++k) {
            qd_cpoint const& P = AlongU ? rows[i][span - 2 + k] : rows[span - 2 + k][i];
            plain &= std::fabs(P.z) <= 1e300;
            plain &= rational ? (P.w > 0.0 && P.w <= 1e300) : P.w == MY_NO_W;
        }
    }
    if (plain) {
        for (long i = 0; i <= count; ++i) {
            qd_cpoint T0, T1;
            qd_cpoint const& P0 = AlongU ? rows[i][span - 2] : rows[span - 2][i];
            qd_cpoint const& P1 = AlongU ? rows[i][span - 1] : rows[span - 1][i];
            qd_cpoint const& P2 = AlongU ? rows[i][span] : rows[span][i];
            if (rational) {
                my_comcpt_plain<2>(a10, P1, b10, P0, &T0);
                my_comcpt_plain<2>(a11, P2, b11, P1, &T1);
                my_comcpt_plain<2>(a20, T1, b20, T0, &points[i]);
            } else {
                my_comcpt_plain<1>(a10, P1, b10, P0, &T0);
                my_comcpt_plain<1>(a11, P2, b11, P1, &T1);
                my_comcpt_plain<1>(a20, T1, b20, T0, &points[i]);
            }
        }
        return;
    }
    for (long i = 0; i <= count; ++i) {
        qd_cpoint T0, T1;
        qd_cpoint const& P0 = AlongU ? rows[i][span - 2] : rows[span - 2][i];
        qd_cpoint const& P1 = AlongU ? rows[i][span - 1] : rows[span - 1][i];
        qd_cpoint const& P2 = AlongU ? rows[i][span] : rows[span][i];
        my_comcpt(a10, P1, b10, P0, &T0);
        my_comcpt(a11, P2, b11, P1, &T1);
        my_comcpt(a20, T1, b20, T0, &points[i]);
    }
}

// my_N_tooscx after the direction's and the surface's checks.
short my_cut_iso(qd_surface const* surface, double t, short direction, qd_curve* curve)
{
    bool const along_u = direction == 1;
    // The curve runs in one direction; t cuts across the other.
    qd_knotvector const* running = along_u ? surface->knotvector_u : surface->knotvector_v;
    qd_knotvector const* across = along_u ? surface->knotvector_v : surface->knotvector_u;
    int const deg = along_u ? surface->degree_v : surface->degree_u;
    int const count = along_u ? surface->net->last_u : surface->net->last_v; // last curve point
    int const last_across = along_u ? surface->net->last_v : surface->net->last_u;
    if (!curve || !curve->polygon || !curve->polygon->points || !curve->knotvector || !curve->knotvector->knots ||
        curve->polygon->last < count || curve->knotvector->last < running->last) {
        qd_E_seterr(QD_ERR_STORAGE, "my_N_tooscx");
        return 1;
    }
    int span = 0;
    int mult = 0;
    if (qd_N_kntfsm(across, (short)deg, t, 1, &span, &mult))
        return 1;
    double const* V = across->knots;
    int const mv = across->last;
    qd_cpoint* const* rows = surface->net->rows;
    qd_cpoint* points = curve->polygon->points;
    // Line i of the net crossing the iso parameter: row i along v for a u
    // curve, column i along u for a v curve.
    auto at = [&](long line, long k) -> qd_cpoint const& { return along_u ? rows[line][k] : rows[k][line]; };
    if (t == V[deg] || t == V[mv - deg]) {
        long const end = t == V[deg] ? 0 : last_across;
        for (long i = 0; i <= count; ++i)
            qd_A_initcp(at(i, end), &points[i]);
    } else {
        if (mult > deg)
            return 1;
        double alpha[DMAX][DMAX];
        my_insertion_alphas(V, deg, span, mult, t, alpha);
        if (deg == 2 && mult == 0) {
            // The quadratic triangle of every line, unrolled: the same
            // combinations in the same order as the loop below.
            if (along_u)
                my_cut_quadratic_lines<true>(rows, span, count, alpha, points);
            else
                my_cut_quadratic_lines<false>(rows, span, count, alpha, points);
            memcpy(curve->knotvector->knots, running->knots, ((size_t)running->last + 1) * sizeof(double));
            return 0;
        }
        qd_cpoint T[DMAX];
        for (long i = 0; i <= count; ++i) {
            for (int k = 0; k <= deg - mult; ++k)
                T[k] = at(i, span - deg + k);
            for (int r = 1; r <= deg - mult; ++r)
                for (int k = 0; k <= deg - r - mult; ++k)
                    my_comcpt(alpha[r][k], T[k + 1], 1.0 - alpha[r][k], T[k], &T[k]);
            qd_A_initcp(T[0], &points[i]);
        }
    }
    memcpy(curve->knotvector->knots, running->knots, ((size_t)running->last + 1) * sizeof(double));
    return 0;
}

} // namespace

short my_N_tooscx(qd_surface const* surface, double t, short direction, qd_curve* curve)
{
    if (direction != 1 && direction != 2) {
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    if (my_reported(my_cutter_checks(surface)))
        return 1;
    return my_cut_iso(surface, t, direction, curve);
}

short my_N_tooscx_shape_checked(qd_surface const* surface, double t, short direction, qd_curve* curve)
{
    if (direction != 1 && direction != 2) {
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    return my_cut_iso(surface, t, direction, curve);
}

namespace {

#if defined(__SSE2__)
// my_plain_net's tests of every point, a point's z and w side by side: |z|
// <= 1e300 in the first lane, and in the second w in (0, 1e300] (Rational)
// or w the non-rational weight. N and M, when not 0, are the net's last
// indices, known here (a tree's patches are mostly biquadratic), and the
// loops are laid out whole.
template <bool Rational, long N, long M>
inline __attribute__((always_inline)) bool my_plain_points(qd_cpoint* const* rows, long n, long m)
{
    if (N > 0)
        n = N;
    if (M > 0)
        m = M;
    __m128d const magnitude = _mm_castsi128_pd(_mm_set_epi64x(-1, 0x7fffffffffffffffLL));
    __m128d const high = Rational ? _mm_set1_pd(1e300) : _mm_set_pd(MY_NO_W, 1e300);
    // Rational: |z| > -1 holds for every z that passes <= 1e300.
    __m128d const low = _mm_set_pd(0.0, -1.0);
    __m128d plain = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (long i = 0; i <= n; ++i) {
        qd_cpoint const* row = rows[i];
        for (long j = 0; j <= m; ++j) {
            __m128d const zw = _mm_and_pd(_mm_loadu_pd(&row[j].z), magnitude);
            if (Rational) {
                plain = _mm_and_pd(plain, _mm_and_pd(_mm_cmple_pd(zw, high), _mm_cmpgt_pd(zw, low)));
            } else {
                // (|z| <= 1e300, w == MY_NO_W)
                __m128d const le = _mm_cmple_pd(zw, high);
                __m128d const eq = _mm_cmpeq_pd(zw, high);
                plain = _mm_and_pd(plain, _mm_move_sd(eq, le));
            }
        }
    }
    return _mm_movemask_pd(plain) == 3;
}

template <bool Rational> bool my_plain_points_of(qd_cpoint* const* rows, long n, long m)
{
    if (n == 2 && m == 2)
        return my_plain_points<Rational, 2, 2>(rows, n, m);
    return my_plain_points<Rational, 0, 0>(rows, n, m);
}
#endif

// How a net's points enter the combinations of a split: 1 every point
// three-dimensional and non-rational, 2 every point three-dimensional with a
// weight in (0, 1e300], 0 otherwise. A z (or weight) of at most 1e300 in
// magnitude mixed with coefficients in [0, 1] gives one of at most about
// that again, never a sentinel: for 1 and 2 every test of my_comcpt would
// pass, and the combinations are taken without them.
int my_plain_net(qd_surface const* s)
{
    long const n = s->net->last_u;
    long const m = s->net->last_v;
    qd_cpoint* const* rows = s->net->rows;
    bool const rational = rows[0][0].w != MY_NO_W;
#if defined(__SSE2__)
    bool const plain = rational ? my_plain_points_of<true>(rows, n, m) : my_plain_points_of<false>(rows, n, m);
#else
    bool plain = true;
    for (long i = 0; i <= n; ++i) {
        qd_cpoint const* row = rows[i];
        for (long j = 0; j <= m; ++j) {
            plain &= std::fabs(row[j].z) <= 1e300;
            plain &= rational ? (row[j].w > 0.0 && row[j].w <= 1e300) : row[j].w == MY_NO_W;
        }
    }
#endif
    return plain ? (rational ? 2 : 1) : 0;
}

// The de Casteljau pass of a single-span split over every line across it:
// the left piece's points from the first end, the right one's from the
// last, both from the same triangle. Plain: my_plain_net of the surface.
// InU: the split runs along u, so that a line is a column of the net. Deg,
// when not 0, is the degree along the split, so that the triangle unrolls.
template <int Plain, bool InU, int Deg>
void my_split_lines_at(qd_cpoint* const* net, qd_cpoint* const* lrows, qd_cpoint* const* rrows, int last_other,
                       int deg_, double const (*alpha)[DMAX])
{
    int const deg = Deg > 0 ? Deg : deg_;
    auto const at = [](qd_cpoint* const* rows, long line, long k) -> qd_cpoint& {
        return InU ? rows[k][line] : rows[line][k];
    };
    qd_cpoint T[DMAX];
    for (long c = 0; c <= last_other; ++c) {
        for (int k = 0; k <= deg; ++k)
            T[k] = at(net, c, k);
        at(lrows, c, 0) = at(net, c, 0);
        at(rrows, c, deg) = at(net, c, deg);
        for (int r = 1; r <= deg; ++r) {
            for (int k = 0; k <= deg - r; ++k) {
                if (Plain)
                    my_comcpt_plain<Plain>(alpha[r][k], T[k + 1], 1.0 - alpha[r][k], T[k], &T[k]);
                else
                    my_comcpt(alpha[r][k], T[k + 1], 1.0 - alpha[r][k], T[k], &T[k]);
            }
            at(lrows, c, r) = T[0];
            at(rrows, c, deg - r) = T[deg - r];
        }
    }
}

template <int Plain, bool InU>
void my_split_lines_in(qd_cpoint* const* net, qd_cpoint* const* lrows, qd_cpoint* const* rrows, int last_other,
                       int deg, double const (*alpha)[DMAX])
{
    switch (deg) {
    case 2: my_split_lines_at<Plain, InU, 2>(net, lrows, rrows, last_other, deg, alpha); break;
    case 3: my_split_lines_at<Plain, InU, 3>(net, lrows, rrows, last_other, deg, alpha); break;
    default: my_split_lines_at<Plain, InU, 0>(net, lrows, rrows, last_other, deg, alpha); break;
    }
}

template <int Plain>
void my_split_lines(qd_cpoint* const* net, qd_cpoint* const* lrows, qd_cpoint* const* rrows, bool in_u,
                    int last_other, int deg, double const (*alpha)[DMAX])
{
    if (in_u)
        my_split_lines_in<Plain, true>(net, lrows, rrows, last_other, deg, alpha);
    else
        my_split_lines_in<Plain, false>(net, lrows, rrows, last_other, deg, alpha);
}

// The split of a clamped surface with a single span along the split (every
// patch of a surface tree) at t inside it, into pieces given whole and large
// enough, as the general split below makes it: the span is the degree's, t
// is no knot, every insertion coefficient is read off the same two knots,
// and both pieces have the surface's sizes. False, with nothing changed,
// for any other case.
bool my_split_single_span(qd_surface const* surface, double t, bool in_u, qd_surface* left, qd_surface* right)
{
    qd_knotvector const* kv = in_u ? surface->knotvector_u : surface->knotvector_v;
    int const deg = in_u ? surface->degree_u : surface->degree_v;
    if (kv->last != 2 * deg + 1 || !left || !right || qd_U_issurn(left) || qd_U_issurn(right))
        return false;
    int const n = surface->net->last_u;
    int const m = surface->net->last_v;
    int const mu = surface->knotvector_u->last;
    int const mv = surface->knotvector_v->last;
    qd_surface const* const pieces[2] = {left, right};
    for (qd_surface const* piece : pieces)
        if (!piece->net->rows || !piece->knotvector_u->knots || !piece->knotvector_v->knots ||
            piece->net->last_u < n || piece->net->last_v < m || piece->knotvector_u->last < mu ||
            piece->knotvector_v->last < mv)
            return false;
    qd_U_defsur(left, n, m, surface->degree_u, surface->degree_v, mu, mv);
    qd_U_defsur(right, n, m, surface->degree_u, surface->degree_v, mu, mv);
    double const* U = kv->knots;
    double alpha[DMAX][DMAX];
    my_insertion_alphas(U, deg, deg, 0, t, alpha);
    qd_cpoint* const* net = surface->net->rows;
    qd_cpoint* const* lrows = left->net->rows;
    qd_cpoint* const* rrows = right->net->rows;
    int const last_other = in_u ? m : n;
    // t lies inside the single span: every coefficient is in [0, 1].
    switch (my_plain_net(surface)) {
    case 1:
        my_split_lines<1>(net, lrows, rrows, in_u, last_other, deg, alpha);
        break;
    case 2:
        my_split_lines<2>(net, lrows, rrows, in_u, last_other, deg, alpha);
        break;
    default:
        my_split_lines<0>(net, lrows, rrows, in_u, last_other, deg, alpha);
        break;
    }
    qd_knotvector* lk = in_u ? left->knotvector_u : left->knotvector_v;
    qd_knotvector* rk = in_u ? right->knotvector_u : right->knotvector_v;
    for (int i = 0; i <= deg; ++i) {
        lk->knots[i] = U[i];
        lk->knots[deg + 1 + i] = t;
        rk->knots[i] = t;
        rk->knots[deg + 1 + i] = U[deg + 1 + i];
    }
    qd_knotvector const* other = in_u ? surface->knotvector_v : surface->knotvector_u;
    qd_knotvector* lo = in_u ? left->knotvector_v : left->knotvector_u;
    qd_knotvector* ro = in_u ? right->knotvector_v : right->knotvector_u;
    memcpy(lo->knots, other->knots, ((size_t)other->last + 1) * sizeof(double));
    memcpy(ro->knots, other->knots, ((size_t)other->last + 1) * sizeof(double));
    return true;
}

} // namespace

// my_N_toossp; single: whether the split was the single span's
// (my_split_single_span), into the pieces given.
static short my_split_surface(qd_surface const* surface, double t, short direction, qd_surface** left,
                              qd_surface** right, GkMemPool const* pool, bool& single)
{
    single = false;
    if (direction != 1 && direction != 2) {
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    if (my_reported(my_cutter_checks(surface)))
        return 1;
    if (!left || !right) {
        qd_E_seterr(QD_ERR_STORAGE, "my_N_toossp");
        return 1;
    }
    bool const in_u = direction == 1;
    int const n = surface->net->last_u;
    int const m = surface->net->last_v;
    short const p = surface->degree_u;
    short const q = surface->degree_v;
    int const mu = surface->knotvector_u->last;
    int const mv = surface->knotvector_v->last;
    qd_knotvector const* kv = in_u ? surface->knotvector_u : surface->knotvector_v;
    int const deg = in_u ? p : q;
    int const last = in_u ? n : m;         // last point index along the split direction
    int const last_other = in_u ? m : n;   // last line index across it
    if (qd_E_endpar(kv, t, "my_N_toossp"))
        return 1;
    if (my_split_single_span(surface, t, in_u, *left, *right)) {
        single = true;
        return 0;
    }
    int span = 0;
    int mult = 0;
    if (qd_N_kntfsm(kv, (short)deg, t, 1, &span, &mult))
        return 1;
    if (mult > deg)
        mult = deg;
    int const left_last = span - mult;
    int const right_last = deg + last - span;
    int const left_knots = deg + left_last + 1;
    int const right_knots = deg + right_last + 1;
    int sizes[2][4];
    for (int i = 0; i < 2; ++i) {
        int const piece_last = i ? right_last : left_last;
        int const piece_knots = i ? right_knots : left_knots;
        sizes[i][0] = in_u ? piece_last : n;
        sizes[i][1] = in_u ? m : piece_last;
        sizes[i][2] = in_u ? piece_knots : mu;
        sizes[i][3] = in_u ? mv : piece_knots;
    }
    if (!my_piece_fits(*left, sizes[0][0], sizes[0][1], sizes[0][2], sizes[0][3]) ||
        !my_piece_fits(*right, sizes[1][0], sizes[1][1], sizes[1][2], sizes[1][3])) {
        qd_E_seterr(QD_ERR_STORAGE, "my_N_toossp");
        return 1;
    }
    MySplitResults results(left, right, pool);
    for (int i = 0; i < 2; ++i)
        if (results.Prepare(i, sizes[i][0], sizes[i][1], p, q, sizes[i][2], sizes[i][3]))
            return 1;
    qd_cpoint* const* net = surface->net->rows;
    qd_cpoint* const* lrows = (*left)->net->rows;
    qd_cpoint* const* rrows = (*right)->net->rows;
    double const* U = kv->knots;
    double alpha[DMAX][DMAX];
    my_insertion_alphas(U, deg, span, mult, t, alpha);
    qd_cpoint T[DMAX];
    for (long c = 0; c <= last_other; ++c) {
        MyLine const from = {net, in_u, c};
        MyLine const to_left = {lrows, in_u, c};
        MyLine const to_right = {rrows, in_u, c};
        for (int k = 0; k <= deg - mult; ++k)
            T[k] = from[span - deg + k];
        for (long i = 0; i <= span - deg; ++i)
            qd_A_initcp(from[i], &to_left[i]);
        for (long i = span - mult; i <= last; ++i)
            qd_A_initcp(from[i], &to_right[i - span + deg]);
        for (int r = 1; r <= deg - mult; ++r) {
            for (int k = 0; k <= deg - r - mult; ++k)
                my_comcpt(alpha[r][k], T[k + 1], 1.0 - alpha[r][k], T[k], &T[k]);
            qd_A_initcp(T[0], &to_left[span - deg + r]);
            qd_A_initcp(T[deg - mult - r], &to_right[deg - mult - r]);
        }
    }
    // Knots along the split: the left piece ends, the right one starts, with
    // deg + 1 copies of t. The other direction keeps its knots.
    qd_knotvector* lk = in_u ? (*left)->knotvector_u : (*left)->knotvector_v;
    qd_knotvector* rk = in_u ? (*right)->knotvector_u : (*right)->knotvector_v;
    for (int i = 0; i <= span - mult; ++i)
        lk->knots[i] = U[i];
    for (int i = 0; i <= deg; ++i) {
        lk->knots[span - mult + 1 + i] = t;
        rk->knots[i] = t;
    }
    int const kv_last = kv->last;
    for (int i = span + 1; i <= kv_last; ++i)
        rk->knots[deg + 1 + i - span - 1] = U[i];
    qd_knotvector const* other = in_u ? surface->knotvector_v : surface->knotvector_u;
    qd_knotvector* lo = in_u ? (*left)->knotvector_v : (*left)->knotvector_u;
    qd_knotvector* ro = in_u ? (*right)->knotvector_v : (*right)->knotvector_u;
    memcpy(lo->knots, other->knots, ((size_t)other->last + 1) * sizeof(double));
    memcpy(ro->knots, other->knots, ((size_t)other->last + 1) * sizeof(double));
    results.Done();
    return 0;
}

short my_N_toossp(qd_surface const* surface, double t, short direction, qd_surface** left, qd_surface** right,
                  GkMemPool const* pool)
{
    bool single = false;
    return my_split_surface(surface, t, direction, left, right, pool, single);
}

// ===========================================================================
// Control-net extrema and net constants
// ===========================================================================

namespace {

constexpr double MY_PI = 3.141592653589793;
// Relative length below which a step of a control polygon is degenerate.
constexpr double MY_STEP_TOLERANCE = 9.999999999999999e-05;

// Nets up to this many points are measured from a copy in Euclidean space.
constexpr long MY_SMALL_NET = 64;

// Where a line's measures go: maxima of squared flatness and of turning.
struct MyMeasures {
    bool want_flatness;
    bool want_turning;
    double flatness2; // largest squared distance from a chord
    double turning;   // largest turning sum, radians
    // Without flatness, a line whose chord is zero is still passed over, as
    // a scan measuring both would pass it over: the turning of a net whose
    // flatness is already known is the one measured with it.
    bool check_chord;
};

// The memo holds both directions' measures of one scan of the net.
inline void my_keep_measures(my_NetMeasureMemo& memo, MyMeasures const& mu, MyMeasures const& mv)
{
    memo.flatness2_u = mu.flatness2;
    memo.flatness2_v = mv.flatness2;
    memo.turning_u = mu.turning;
    memo.turning_v = mv.turning;
    memo.measured = 1;
}

// GkVector3d::GetMaxDimension plus one, the scale of the degenerate-step
// test: a single instruction per component where gkos_Fabs branches; the
// two differ only in the sign of a zero or a NaN, which the sum with one
// and the comparison after it do not see.
inline double my_step_scale(GkVector3d const& p)
{
    double m = std::fabs(p.x);
    double const ay = std::fabs(p.y);
    double const az = std::fabs(p.z);
    if (ay > m)
        m = ay;
    if (az > m)
        m = az;
    return m + 1.0;
}

// my_step_scale of a step's end for the degenerate-step test, no larger than
// the cap (my_NetStepScaleScope::Cap, read once per scan).
inline double my_capped_step_scale(GkVector3d const& p, double cap)
{
    double const scale = my_step_scale(p);
    return scale < cap ? scale : cap;
}

// GkVector3d::Unitize, from the squared length and length already taken,
// and without its closing check, whose status the measures do not read:
// the same unit vector, bit for bit, for two square roots fewer.
inline void my_unitize(GkVector3d& v, double s, double l)
{
    if (s < 1e-24 || std::fabs(s - 1.0) < 1e-24)
        return;
    v.x /= l;
    v.y /= l;
    v.z /= l;
    s = v.LengthSquared();
    if (std::fabs(s - 1.0) <= 1e-24)
        return;
    l = gkos_Sqrt(s);
    v.x /= l;
    v.y /= l;
    v.z /= l;
}

// Measures one line of points get(0..last), scanned from first to last. The
// chord runs from point first to point last, its end moving down while it is
// zero; a line whose chord stays zero is skipped. A degenerate step ends the
// scan when stop is set; otherwise the point is passed over and the next
// step starts from the last accepted point. 1000, or the failing status.
template <class Get> long my_measure_line(Get const& get, long first, long last, bool stop, MyMeasures& measures)
{
    if (!measures.want_flatness && !measures.want_turning)
        return 1000;
    GkVector3d const start = get(first);
    GkVector3d chord(0.0, 0.0, 0.0);
    if (measures.want_flatness || measures.check_chord) {
        long end = last;
        chord = get(end) - start;
        while (chord.LengthSquared() < 1e-24 && end > 0) {
            --end;
            chord = get(end) - start;
        }
        if (chord.LengthSquared() < 1e-24)
            return 1000;
    }
    double const chordLength2 = chord.LengthSquared();
    double const cap = my_NetStepScaleScope::Cap();
    GkVector3d prev = start;
    GkVector3d direction(0.0, 0.0, 0.0);
    double sum = 0.0;
    // The steps' arc cosines are summed a batch at a time, in the steps'
    // order: the scan's points and measures stay in registers instead of
    // being saved around every call.
    double cosines[16];
    int pending = 0;
    auto add_pending = [&]() {
        for (int i = 0; i < pending; ++i)
            sum += gkos_ArcCosine(cosines[i]);
        pending = 0;
    };
    for (long k = first + 1; k <= last; ++k) {
        auto const& b = get(k);
        if (measures.want_flatness) {
            // The foot on the chord, as gkgu_LineClosestPoint finds it; the
            // chord is not degenerate here.
            double const t = (b - start).Dot(chord) / chordLength2;
            double const d2 = (b - (start + t * chord)).LengthSquared();
            if (d2 > measures.flatness2)
                measures.flatness2 = d2;
        }
        // Without turning, a scan that does not stop at a degenerate step
        // reads nothing of the steps: the last accepted point only feeds them.
        if (!measures.want_turning && !stop)
            continue;
        GkVector3d step = b - prev;
        double const length2 = step.LengthSquared();
        double const length = gkos_Sqrt(length2);
        if (length < MY_STEP_TOLERANCE * my_capped_step_scale(b, cap)) {
            if (stop)
                break;
            continue;
        }
        if (measures.want_turning) {
            my_unitize(step, length2, length);
            if (direction.LengthSquared() > 1e-24) {
                double c = step.Dot(direction);
                if (c < -1.0)
                    c = -1.0;
                // Two steps along one line turn by exactly nothing: the arc
                // cosine of 1 is 0, and the straight lines of a net (every
                // line of a plane, the rulings of a cylinder) are most of
                // its lines.
                if (!(c >= 1.0)) {
                    if (pending == 16)
                        add_pending();
                    cosines[pending++] = c;
                }
            }
            direction = step;
        }
        prev = b;
    }
    add_pending();
    if (measures.want_turning && sum > measures.turning)
        measures.turning = sum;
    return 1000;
}

// Turning in degrees and flatness as a distance, into the wanted outputs.
void my_measure_outputs(MyMeasures const& mu, MyMeasures const& mv, double* flatness_u, double* flatness_v,
                        double* turning_u, double* turning_v)
{
    if (turning_u)
        *turning_u = mu.turning * 180.0 / MY_PI;
    if (turning_v)
        *turning_v = mv.turning * 180.0 / MY_PI;
    if (flatness_u)
        *flatness_u = gkos_Sqrt(mu.flatness2);
    if (flatness_v)
        *flatness_v = gkos_Sqrt(mv.flatness2);
}

// A net whose points can be read: its parts present and sizes not negative.
bool my_net_readable(qd_surface const* s)
{
    return s && s->net && s->net->rows && s->net->last_u >= 0 && s->net->last_v >= 0;
}

} // namespace

long my_find_net_extrema(qd_surface const* surface, GkVector3d const& point, unsigned long count,
                         double* nearest_distances, unsigned long (*nearest_indices)[2],
                         double* farthest_distances, unsigned long (*farthest_indices)[2],
                         unsigned long& nearest_count, unsigned long& farthest_count)
{
    nearest_count = 0;
    farthest_count = 0;
    if (!my_net_readable(surface)) {
        MY_REPORT(QD_ERR_SURFACE);
        GK_REPORT(1007);
        return 1007;
    }
    if (count == 0)
        return 1000;
    qd_cpoint* const* rows = surface->net->rows;
    for (unsigned long i = 0; i <= (unsigned long)surface->net->last_u; ++i) {
        for (unsigned long j = 0; j <= (unsigned long)surface->net->last_v; ++j) {
            double const d = point.DistanceBetweenSquared(my_vector(rows[i][j]));
            for (int list = 0; list < 2; ++list) {
                double* dist = list ? farthest_distances : nearest_distances;
                unsigned long(*index)[2] = list ? farthest_indices : nearest_indices;
                unsigned long& held = list ? farthest_count : nearest_count;
                unsigned long k = 0;
                while (k < held && !(list ? dist[k] < d : dist[k] > d))
                    ++k;
                if (k == held && held == count)
                    continue; // no room behind the others
                unsigned long const top = held < count ? held : count - 1;
                for (unsigned long s = top; s > k; --s) {
                    dist[s] = dist[s - 1];
                    index[s][0] = index[s - 1][0];
                    index[s][1] = index[s - 1][1];
                }
                dist[k] = d;
                index[k][0] = i;
                index[k][1] = j;
                if (held < count)
                    ++held;
            }
        }
    }
    return 1000;
}

long my_compute_partial_net_constants(qd_surface const* surface, unsigned long i0, unsigned long j0,
                                      unsigned long i1, unsigned long j1, GkExtent3d* extent, GkPseudoBox* box,
                                      GkVector3d& p00, GkVector3d& p10, GkVector3d& p01, GkVector3d& p11,
                                      double* flatness_u, double* flatness_v, double* turning_u,
                                      double* turning_v)
{
    if (!my_net_readable(surface) || i0 >= i1 || j0 >= j1 || i1 > (unsigned long)surface->net->last_u ||
        j1 > (unsigned long)surface->net->last_v) {
        GK_REPORT(1001);
        return 1001;
    }
    if (flatness_u)
        *flatness_u = 0.0;
    if (flatness_v)
        *flatness_v = 0.0;
    if (turning_u)
        *turning_u = 0.0;
    if (turning_v)
        *turning_v = 0.0;
    if (extent)
        extent->Init();
    qd_cpoint* const* rows = surface->net->rows;
    p00 = my_vector(rows[i0][j0]);
    p10 = my_vector(rows[i1][j0]);
    p01 = my_vector(rows[i0][j1]);
    p11 = my_vector(rows[i1][j1]);
    if (box) {
        GkVector3d const su = (p00 - p10) + (p01 - p11);
        GkVector3d const sv = (p00 - p01) + (p10 - p11);
        *box = GkPseudoBox();
        if (su.LengthSquared() > 1e-24) {
            GkVector3d first, second, third;
            if (su.MakeUnitOrthoVectors(&sv, first, second, third) == 1000)
                box->SetBasis(first, second, third);
        }
    }
    MyMeasures mu = {flatness_u != nullptr, turning_u != nullptr, 0.0, 0.0};
    MyMeasures mv = {flatness_v != nullptr, turning_v != nullptr, 0.0, 0.0};
    for (unsigned long i = i0; i <= i1; ++i) {
        auto get = [&](long j) { return my_vector(rows[i][j]); };
        long const status = my_measure_line(get, (long)j0, (long)j1, true, mv);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (extent || box) {
        for (unsigned long i = i0; i <= i1; ++i) {
            for (unsigned long j = j0; j <= j1; ++j) {
                GkVector3d const P = my_vector(rows[i][j]);
                if (extent)
                    extent->AddPoint3d(P);
                if (box)
                    box->AddPoint3d(P);
            }
        }
    }
    for (unsigned long j = j0; j <= j1; ++j) {
        auto get = [&](long i) { return my_vector(rows[i][j]); };
        long const status = my_measure_line(get, (long)i0, (long)i1, true, mu);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    my_measure_outputs(mu, mv, flatness_u, flatness_v, turning_u, turning_v);
    return 1000;
}

// How far off a straight line a net's rows and columns may bow and still be
// taken as straight: relative to the size of the net's first point.
static double my_net_straightness_tolerance(qd_cpoint const& c)
{
    double largest = gkos_Fabs(c.x);
    if (gkos_Fabs(c.y) > largest)
        largest = gkos_Fabs(c.y);
    if (c.z != MY_NO_Z && gkos_Fabs(c.z) > largest)
        largest = gkos_Fabs(c.z);
    return 1e-6 * (largest + 1.0);
}

// One control point in Euclidean space, as my_vector gives it: a function
// of the point's four numbers alone, so that equal points (bit for bit) give
// equal results.
static inline void my_small_net_point(qd_cpoint const& P, GkVector3d& E)
{
#if defined(__SSE2__)
    // Neither sentinel, the points of a rational patch: one test of both;
    // x and y divided by the weight at once.
    __m128d const sentinels = _mm_set_pd(MY_NO_W, MY_NO_Z);
    __m128d xy = _mm_loadu_pd(&P.x);
    __m128d const zw = _mm_loadu_pd(&P.z);
    if (_mm_movemask_pd(_mm_cmpeq_pd(zw, sentinels)) == 0) {
        __m128d const w = _mm_unpackhi_pd(zw, zw);
        _mm_storeu_pd(&E.x, _mm_div_pd(xy, w));
        _mm_store_sd(&E.z, _mm_div_sd(zw, w));
        return;
    }
    double z = P.z == MY_NO_Z ? 0.0 : P.z;
    if (P.w != MY_NO_W) {
        xy = _mm_div_pd(xy, _mm_set1_pd(P.w));
        z = P.z == MY_NO_Z ? 0.0 : P.z / P.w;
    }
    _mm_storeu_pd(&E.x, xy);
    E.z = z;
#else
    E = my_vector(P);
#endif
}

// A small net's points in Euclidean space, row after row: those its owner
// holds, or read into small (into the owner's store when it takes them).
static GkVector3d const* my_small_net_points(qd_surface const* surface, GkVector3d* small, my_NetPoints* held)
{
    long const n = surface->net->last_u;
    long const m = surface->net->last_v;
    long const count = (n + 1) * (m + 1);
    if (held && held->count == count)
        return held->points;
    GkVector3d* const to = held && count <= MY_HELD_NET ? held->points : small;
    qd_cpoint* const* rows = surface->net->rows;
    for (long i = 0; i <= n; ++i) {
        qd_cpoint const* const row = rows[i];
        GkVector3d* const line = to + i * (m + 1);
        for (long j = 0; j <= m; ++j)
            my_small_net_point(row[j], line[j]);
    }
    if (to != small)
        held->count = count;
    return to;
}

namespace {

// The halves' stores as my_N_toossp_held fills them. InU: line k of a net is
// its row k, else its column k. Rows and Cols, when not 0, are the net's
// numbers of rows and columns, so that the lines unroll.
template <bool InU, int Rows, int Cols>
void my_hold_halves(qd_cpoint* const* lrows, qd_cpoint* const* rrows, GkVector3d const* parent, long rows_,
                    long cols_, GkVector3d* lp, GkVector3d* rp)
{
    long const rows = Rows ? Rows : rows_;
    long const cols = Cols ? Cols : cols_;
    long const last = InU ? rows - 1 : cols - 1;
    long const size = InU ? cols : rows; // points of a line
    long const step = InU ? cols : 1;    // from one line to the next, in a store
    long const stride = InU ? 1 : cols;  // from one point of a line to the next
    auto convert = [=](qd_cpoint* const* net, long k, GkVector3d* to) {
        for (long c = 0; c < size; ++c)
            my_small_net_point(InU ? net[k][c] : net[c][k], to[k * step + c * stride]);
    };
    auto copy = [=](GkVector3d const* from, long fk, GkVector3d* to, long k) {
        for (long c = 0; c < size; ++c)
            to[k * step + c * stride] = from[fk * step + c * stride];
    };
    if (parent)
        copy(parent, 0, lp, 0);
    else
        convert(lrows, 0, lp);
    for (long k = 1; k <= last; ++k)
        convert(lrows, k, lp);
    copy(lp, last, rp, 0);
    for (long k = 1; k < last; ++k)
        convert(rrows, k, rp);
    if (parent)
        copy(parent, last, rp, last);
    else
        convert(rrows, last, rp);
}

template <bool InU>
void my_hold_halves_in(qd_cpoint* const* lrows, qd_cpoint* const* rrows, GkVector3d const* parent, long rows,
                       long cols, GkVector3d* lp, GkVector3d* rp)
{
    if (rows == 3 && cols == 3)
        my_hold_halves<InU, 3, 3>(lrows, rrows, parent, rows, cols, lp, rp);
    else if (rows == 2 && cols == 3)
        my_hold_halves<InU, 2, 3>(lrows, rrows, parent, rows, cols, lp, rp);
    else if (rows == 3 && cols == 2)
        my_hold_halves<InU, 3, 2>(lrows, rrows, parent, rows, cols, lp, rp);
    else
        my_hold_halves<InU, 0, 0>(lrows, rrows, parent, rows, cols, lp, rp);
}

} // namespace

short my_N_toossp_held(qd_surface const* surface, my_NetPoints const* held, double t, short direction,
                       qd_surface** left, qd_surface** right, GkMemPool const* pool, my_NetPoints* left_held,
                       my_NetPoints* right_held)
{
    bool single = false;
    short const failed = my_split_surface(surface, t, direction, left, right, pool, single);
    if (failed || !single || !left_held || !right_held)
        return failed;
    // The single span's split (my_split_lines_at) copies the net's first
    // line into the first half and its last line into the second, and the
    // first half's last line is the second's first: those points are the
    // same numbers, and so are their Euclidean points. Line k of a net runs
    // across the split; the halves have the net's sizes.
    long const n = surface->net->last_u;
    long const m = surface->net->last_v;
    long const count = (n + 1) * (m + 1);
    bool const in_u = direction == 1;
    long const last = in_u ? n : m;
    if (count > MY_HELD_NET || last < 1 || last != (in_u ? surface->degree_u : surface->degree_v))
        return 0;
    GkVector3d const* const parent = held && held->count == count ? held->points : nullptr;
    if (in_u)
        my_hold_halves_in<true>((*left)->net->rows, (*right)->net->rows, parent, n + 1, m + 1, left_held->points,
                                right_held->points);
    else
        my_hold_halves_in<false>((*left)->net->rows, (*right)->net->rows, parent, n + 1, m + 1, left_held->points,
                                 right_held->points);
    left_held->count = count;
    right_held->count = count;
    return 0;
}

// A small net's points and its corners.
static GkVector3d const* my_read_small_net(qd_surface const* surface, GkVector3d* small, my_NetPoints* held,
                                           GkVector3d& p00, GkVector3d& p10, GkVector3d& p01, GkVector3d& p11)
{
    long const n = surface->net->last_u;
    long const m = surface->net->last_v;
    GkVector3d const* const points = my_small_net_points(surface, small, held);
    p00 = points[0];
    p10 = points[n * (m + 1)];
    p01 = points[m];
    p11 = points[n * (m + 1) + m];
    return points;
}

// The basis of a net's oriented box, from the net's corners.
static void my_set_net_box_basis(const GkVector3d& p00, const GkVector3d& p10, const GkVector3d& p01,
                                 const GkVector3d& p11, GkPseudoBox& box)
{
    GkVector3d const su = (p00 - p10) + (p01 - p11);
    GkVector3d const sv = (p00 - p01) + (p10 - p11);
    if (su.LengthSquared() > 1e-24) {
        GkVector3d first, second, third;
        if (su.MakeUnitOrthoVectors(&sv, first, second, third) == 1000)
            box.SetBasis(first, second, third);
    }
}

// The third direction of the basis my_set_net_box_basis gives a box, where
// it is sure without the other two: true with it then, false otherwise. A
// first side too short (or not a number) leaves the box's own basis. Of
// sides finite and at most 1e150 each way, the first unitizes (its squared
// length neither overflows nor comes near an underflow: Unitize's closing
// test passes, and my_unitize gives its vector), and where the cross product
// of that with the second is longer than a ten-billionth of the second (far
// above what its rounding makes), it stands within a hundred-thousandth of a
// radian of square to the first: its unit vector is the third direction,
// the second comes out of unit length and square to both, and the box takes
// the three (its determinant is about one, each squared length within a few
// units of rounding of one).
static bool my_net_box_third_direction(const GkVector3d& p00, const GkVector3d& p10, const GkVector3d& p01,
                                       const GkVector3d& p11, GkVector3d& third)
{
    GkVector3d const su = (p00 - p10) + (p01 - p11);
    GkVector3d const sv = (p00 - p01) + (p10 - p11);
    if (!(su.LengthSquared() > 1e-24)) {
        third.Set(0.0, 0.0, 1.0);
        return true;
    }
    auto within = [](const GkVector3d& v) {
        return std::fabs(v.x) <= 1e150 && std::fabs(v.y) <= 1e150 && std::fabs(v.z) <= 1e150;
    };
    if (!within(su) || !within(sv))
        return false;
    GkVector3d first = su;
    my_unitize(first, su.LengthSquared(), gkos_Sqrt(su.LengthSquared()));
    GkVector3d cross = first * sv;
    double const s = cross.LengthSquared();
    if (!(s > 1e-24 && s > 1e-20 * sv.LengthSquared()))
        return false;
    my_unitize(cross, s, gkos_Sqrt(s));
    third = cross;
    return true;
}

// The extent of count points, as an empty extent gathers them with
// AddPoint3d, written over extent: minpd and maxpd choose lane by lane as
// its tests do (the point's coordinate when it is below, or above, the
// running one, else the running one, so also for a coordinate that is not a
// number), two coordinates at a time. The empty extent's corners are
// constants here: reading them from an extent just initialised a coordinate
// at a time took a load across two stores still in flight, which waits until
// both have drained. The extent is written in sixteen-byte pieces, those in
// which a copy of it reads it.
template <long Count>
static inline __attribute__((always_inline)) void my_gather_extent_of(GkVector3d const* p, long count,
                                                                       GkExtent3d& extent)
{
    if (Count)
        count = Count;
    GkExtent3d const empty;
#if defined(__SSE2__)
    static_assert(sizeof(GkExtent3d) == 6 * sizeof(double) && offsetof(GkExtent3d, m_vMax) == 3 * sizeof(double),
                  "the extent is its two corners, one after the other");
    __m128d lo_xy = _mm_set_pd(empty.m_vMin.y, empty.m_vMin.x);
    __m128d hi_xy = _mm_set_pd(empty.m_vMax.y, empty.m_vMax.x);
    __m128d lo_z = _mm_set_sd(empty.m_vMin.z);
    __m128d hi_z = _mm_set_sd(empty.m_vMax.z);
    for (long k = 0; k < count; ++k) {
        __m128d const xy = _mm_loadu_pd(&p[k].x);
        __m128d const z = _mm_load_sd(&p[k].z);
        lo_xy = _mm_min_pd(xy, lo_xy);
        hi_xy = _mm_max_pd(xy, hi_xy);
        lo_z = _mm_min_sd(z, lo_z);
        hi_z = _mm_max_sd(z, hi_z);
    }
    // (min x, min y), (min z, max x), (max y, max z).
    double* const out = &extent.m_vMin.x;
    _mm_storeu_pd(out, lo_xy);
    _mm_storeu_pd(out + 2, _mm_unpacklo_pd(lo_z, hi_xy));
    _mm_storeu_pd(out + 4, _mm_shuffle_pd(hi_xy, hi_z, 1));
#else
    extent = empty;
    for (long k = 0; k < count; ++k)
        extent.AddPoint3d(p[k]);
#endif
}

// The nets of a tree's patches are mostly biquadratic, or quadratic by
// linear: their counts are laid out whole (the same points in the same order).
static void my_gather_extent(GkVector3d const* p, long count, GkExtent3d& extent)
{
    if (count == 9)
        my_gather_extent_of<9>(p, count, extent);
    else if (count == 6)
        my_gather_extent_of<6>(p, count, extent);
    else
        my_gather_extent_of<0>(p, count, extent);
}

// my_measure_line for the flatness alone, without stopping, over the points
// q[0], q[stride] .. q[last * stride]: the same sums in the same order. The
// chord's own end needs no foot: its offset from the start is the chord,
// whose dot product with itself is its squared length, so that the foot's
// parameter is exactly 1 while that length is finite.
static inline __attribute__((always_inline)) void my_line_flatness(GkVector3d const* q, long stride, long last,
                                                                    MyMeasures& measures)
{
    double const sx = q[0].x, sy = q[0].y, sz = q[0].z;
    long end = last;
    double cx, cy, cz, length2;
    for (;;) {
        GkVector3d const& e = q[end * stride];
        cx = e.x - sx;
        cy = e.y - sy;
        cz = e.z - sz;
        length2 = cx * cx + cy * cy + cz * cz;
        if (!(length2 < 1e-24) || end == 0)
            break;
        --end;
    }
    if (length2 < 1e-24)
        return;
    bool const finite = length2 <= DBL_MAX;
    double largest = measures.flatness2;
    for (long k = 1; k <= last; ++k) {
        GkVector3d const& b = q[k * stride];
        double fx, fy, fz;
        if (k == end && finite) {
            fx = sx + cx;
            fy = sy + cy;
            fz = sz + cz;
        } else {
            double const t = ((b.x - sx) * cx + (b.y - sy) * cy + (b.z - sz) * cz) / length2;
            fx = sx + t * cx;
            fy = sy + t * cy;
            fz = sz + t * cz;
        }
        double const ex = b.x - fx, ey = b.y - fy, ez = b.z - fz;
        double const d2 = ex * ex + ey * ey + ez * ez;
        if (d2 > largest)
            largest = d2;
    }
    measures.flatness2 = largest;
}

// my_line_flatness of two lines of three points each, a (stride sa) into
// ma and b (stride sb) into mb, which may be one measure: each line's sums
// in its own lane, the same operations in the same order, and the largest
// of each lane kept as the scan keeps it (a distance that is not a number
// never replaces one). A line whose chord is shorter than the scan takes
// for a chord, or not finite, is left to the scan itself.
static inline __attribute__((always_inline)) void my_line_pair_flatness(GkVector3d const* a, long sa,
                                                                         GkVector3d const* b, long sb,
                                                                         MyMeasures& ma, MyMeasures& mb)
{
#if defined(__SSE2__)
    // A coordinate of a point of each line, read into its lane straight
    // from the points.
    auto lanes = [](double const& x, double const& y) { return _mm_loadh_pd(_mm_load_sd(&x), &y); };
    __m128d const sx = lanes(a[0].x, b[0].x), sy = lanes(a[0].y, b[0].y), sz = lanes(a[0].z, b[0].z);
    __m128d const px = lanes(a[2 * sa].x, b[2 * sb].x), py = lanes(a[2 * sa].y, b[2 * sb].y),
                  pz = lanes(a[2 * sa].z, b[2 * sb].z);
    __m128d const cx = _mm_sub_pd(px, sx), cy = _mm_sub_pd(py, sy), cz = _mm_sub_pd(pz, sz);
    __m128d const length2 =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(cx, cx), _mm_mul_pd(cy, cy)), _mm_mul_pd(cz, cz));
    __m128d const usable = _mm_and_pd(_mm_cmpge_pd(length2, _mm_set1_pd(1e-24)),
                                      _mm_cmple_pd(length2, _mm_set1_pd(DBL_MAX)));
    if (_mm_movemask_pd(usable) == 3) {
        __m128d largest = lanes(ma.flatness2, mb.flatness2);
        // The middle point's foot on the chord.
        __m128d const bx = lanes(a[sa].x, b[sb].x), by = lanes(a[sa].y, b[sb].y), bz = lanes(a[sa].z, b[sb].z);
        __m128d const t = _mm_div_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(bx, sx), cx), _mm_mul_pd(_mm_sub_pd(by, sy), cy)),
                       _mm_mul_pd(_mm_sub_pd(bz, sz), cz)),
            length2);
        __m128d ex = _mm_sub_pd(bx, _mm_add_pd(sx, _mm_mul_pd(t, cx)));
        __m128d ey = _mm_sub_pd(by, _mm_add_pd(sy, _mm_mul_pd(t, cy)));
        __m128d ez = _mm_sub_pd(bz, _mm_add_pd(sz, _mm_mul_pd(t, cz)));
        largest = _mm_max_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey)), _mm_mul_pd(ez, ez)), largest);
        // The chord's own end.
        ex = _mm_sub_pd(px, _mm_add_pd(sx, cx));
        ey = _mm_sub_pd(py, _mm_add_pd(sy, cy));
        ez = _mm_sub_pd(pz, _mm_add_pd(sz, cz));
        largest = _mm_max_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey)), _mm_mul_pd(ez, ez)), largest);
        double kept[2];
        _mm_storeu_pd(kept, largest);
        if (&ma == &mb) {
            ma.flatness2 = kept[1] > kept[0] ? kept[1] : kept[0];
        } else {
            ma.flatness2 = kept[0];
            mb.flatness2 = kept[1];
        }
        return;
    }
#endif
    my_line_flatness(a, sa, 2, ma);
    my_line_flatness(b, sb, 2, mb);
}

// The flatness scan of a net's columns, then its rows, each line measured on
// its own and each direction keeping its largest; with stopping, it stops
// (true) at the first line surely bowed past tol. N and M, when not 0, are
// the net's last indices, known here: the lines are then laid out whole,
// the same sums in the same order, lines of three points two at a time.
// Each direction's largest does not depend on the order its lines are
// measured in, nor whether the scan stops, on where it does.
template <long N, long M>
static bool my_scan_flatness(GkVector3d const* small, long n, long m, MyMeasures& mu, MyMeasures& mv, bool stopping,
                             double tol)
{
    if (N == 2 && M == 2) {
        // Columns 0 and 1, column 2 with row 0, rows 1 and 2.
        my_line_pair_flatness(small, 3, small + 1, 3, mu, mu);
        my_line_pair_flatness(small + 2, 3, small, 1, mu, mv);
        my_line_pair_flatness(small + 3, 1, small + 6, 1, mv, mv);
        return stopping && (gkos_Sqrt(mu.flatness2) >= tol || gkos_Sqrt(mv.flatness2) >= tol);
    }
    if (N == 1 && M == 2) {
        for (long j = 0; j <= 2; ++j)
            my_line_flatness(small + j, 3, 1, mu);
        my_line_pair_flatness(small, 1, small + 3, 1, mv, mv);
        return stopping && (gkos_Sqrt(mu.flatness2) >= tol || gkos_Sqrt(mv.flatness2) >= tol);
    }
    if (N == 2 && M == 1) {
        my_line_pair_flatness(small, 2, small + 1, 2, mu, mu);
        for (long i = 0; i <= 2; ++i)
            my_line_flatness(small + 2 * i, 1, 1, mv);
        return stopping && (gkos_Sqrt(mu.flatness2) >= tol || gkos_Sqrt(mv.flatness2) >= tol);
    }
    if (N)
        n = N;
    if (M)
        m = M;
    for (long j = 0; j <= m; ++j) {
        my_line_flatness(small + j, m + 1, n, mu);
        if (stopping && gkos_Sqrt(mu.flatness2) >= tol)
            return true;
    }
    for (long i = 0; i <= n; ++i) {
        my_line_flatness(small + i * (m + 1), 1, m, mv);
        if (stopping && gkos_Sqrt(mv.flatness2) >= tol)
            return true;
    }
    return false;
}

// Whether no line of a net of the given extent can bow by the chord. A
// point's distance from a chord of its line is at most its distance from the
// chord's start, so at most the extent's diagonal; the halved chord leaves
// the rounding of the foot far behind as long as the coordinates are not a
// billion chords large.
static bool my_extent_within_chord(GkExtent3d const& extent, double chord)
{
    GkVector3d const lo = extent.GetMin(), hi = extent.GetMax();
    if (!(4.0 * (hi - lo).LengthSquared() < chord * chord) || !(chord > 0.0))
        return false;
    double const size = my_step_scale(lo) > my_step_scale(hi) ? my_step_scale(lo) : my_step_scale(hi);
    return size < 1e9 * chord;
}

namespace {

// The constants of the whole net through the general measure, for a net a
// small-net path cannot take: the last indices are read only of a readable
// net (an unreadable one is refused there all the same).
long my_whole_net_constants(qd_surface const* surface, GkExtent3d* extent, GkPseudoBox* box, GkVector3d& p00,
                            GkVector3d& p10, GkVector3d& p01, GkVector3d& p11)
{
    bool const readable = my_net_readable(surface);
    return my_compute_partial_net_constants(surface, 0, 0, readable ? (unsigned long)surface->net->last_u : 0,
                                            readable ? (unsigned long)surface->net->last_v : 0, extent, box, p00, p10,
                                            p01, p11, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

long my_compute_net_boxes_and_flatness(qd_surface const* surface, GkExtent3d* extent, GkPseudoBox* box,
                                       double& flatness_u, double& flatness_v, int& decisive,
                                       my_NetMeasureMemo* memo, double chord, int* within, bool flatness_only,
                                       my_NetPoints* held)
{
    if (within)
        *within = 0;
    decisive = 0;
    flatness_u = 0.0;
    flatness_v = 0.0;
    GkVector3d p00, p10, p01, p11;
    if (!my_net_readable(surface) || surface->net->last_u < 1 || surface->net->last_v < 1 ||
        (surface->net->last_u + 1) * (surface->net->last_v + 1) > MY_SMALL_NET)
        return my_whole_net_constants(surface, extent, box, p00, p10, p01, p11);
    long const n = surface->net->last_u;
    long const m = surface->net->last_v;
    qd_cpoint* const* rows = surface->net->rows;
    // Every point is read by both measures and by its row and its column:
    // it is taken into Euclidean space once. Only the oriented box reads
    // the corners.
    GkVector3d buffer[MY_SMALL_NET];
    GkVector3d const* const small = my_small_net_points(surface, buffer, held);
    if (extent)
        extent->Init();
    if (box) {
        *box = GkPseudoBox();
        my_set_net_box_basis(small[0], small[n * (m + 1)], small[m], small[n * (m + 1) + m], *box);
    }
    if (extent && !box) {
        // Gathered where it can stay in registers, then stored once.
        my_gather_extent(small, (n + 1) * (m + 1), *extent);
    } else if (extent || box) {
        for (long k = 0; k < (n + 1) * (m + 1); ++k) {
            if (extent)
                extent->AddPoint3d(small[k]);
            if (box)
                box->AddPoint3d(small[k]);
        }
    }
    // A line's flatness does not depend on whether its turning is measured
    // too: the memo's scan, over the same points, in the same order.
    bool const turning = memo != nullptr && !flatness_only;
    MyMeasures mu = {true, turning, 0.0, 0.0};
    MyMeasures mv = {true, turning, 0.0, 0.0};
    double const tol = my_net_straightness_tolerance(rows[0][0]);
    // A net that cannot bow by the chord stops at its first line surely
    // bowed past the tolerance (its flatness, the largest of its lines',
    // would be decisive and is not read); one straight along every line is
    // measured whole by the same scan.
    bool const stopping = within && chord > 0.0 && extent && !box && !turning && my_extent_within_chord(*extent, chord);
    // Each line is measured on its own and each direction keeps its
    // largest, so the columns can go first: they are the more often bowed
    // in real models' nets, and a stopping scan then meets a bowed line
    // sooner. The nets of a tree's patches are mostly biquadratic, or
    // quadratic by linear.
    if (turning) {
        // A scan measuring the turning too never stops.
        for (long j = 0; j <= m; ++j) {
            GkVector3d const* column = small + j;
            long const stride = m + 1;
            my_measure_line([column, stride](long i) -> GkVector3d const& { return column[i * stride]; }, 0, n,
                            false, mu);
        }
        for (long i = 0; i <= n; ++i) {
            GkVector3d const* line = small + i * (m + 1);
            my_measure_line([line](long j) -> GkVector3d const& { return line[j]; }, 0, m, false, mv);
        }
    } else {
        bool const stopped =
            n == 2 && m == 2   ? my_scan_flatness<2, 2>(small, n, m, mu, mv, stopping, tol)
            : n == 1 && m == 2 ? my_scan_flatness<1, 2>(small, n, m, mu, mv, stopping, tol)
            : n == 2 && m == 1 ? my_scan_flatness<2, 1>(small, n, m, mu, mv, stopping, tol)
                               : my_scan_flatness<0, 0>(small, n, m, mu, mv, stopping, tol);
        if (stopped) {
            *within = 1;
            return 1000;
        }
    }
    if (turning) {
        my_keep_measures(*memo, mu, mv);
    } else if (memo) {
        // The measure of the net's turning, when asked, need not scan the
        // lines' flatness again.
        memo->flatness2_u = mu.flatness2;
        memo->flatness2_v = mv.flatness2;
        memo->flatness_known = 1;
    }
    flatness_u = gkos_Sqrt(mu.flatness2);
    flatness_v = gkos_Sqrt(mv.flatness2);
    // The twist test of my_compute_net_constants, entered for a net
    // straight along every line, is left to that routine.
    decisive = !(flatness_u < tol && flatness_v < tol);
    return 1000;
}

long my_compute_net_extent(qd_surface const* surface, GkExtent3d& extent)
{
    if (!my_net_readable(surface) || surface->net->last_u < 1 || surface->net->last_v < 1 ||
        (surface->net->last_u + 1) * (surface->net->last_v + 1) > MY_SMALL_NET) {
        GkVector3d p00, p10, p01, p11;
        return my_whole_net_constants(surface, &extent, nullptr, p00, p10, p01, p11);
    }
    GkVector3d buffer[MY_SMALL_NET];
    GkVector3d const* const small = my_small_net_points(surface, buffer, nullptr);
    my_gather_extent(small, (surface->net->last_u + 1) * (surface->net->last_v + 1), extent);
    return 1000;
}

// The Bernstein values of each degree at the middle of the span, C(n, k) / 2^n
// (every product and quotient exact), made when the library is built.
struct MyMiddleBernstein {
    double value[DMAX][DMAX];
};

constexpr MyMiddleBernstein my_make_middle_bernstein()
{
    MyMiddleBernstein table{};
    for (long d = 0; d < DMAX; ++d) {
        table.value[d][0] = 1.0;
        for (long k = 1; k <= d; ++k)
            table.value[d][k] = table.value[d][k - 1] * (double)(d - k + 1) / (double)k;
        for (long k = 0; k <= d; ++k)
            for (long halving = 0; halving < d; ++halving)
                table.value[d][k] *= 0.5;
    }
    return table;
}

constexpr MyMiddleBernstein my_middle_bernstein = my_make_middle_bernstein();

// The middle of a single-span net of last indices n and m (N and M when
// not 0, known here) in Euclidean space: false where its weight is not
// positive. Each row's sums, then the rows' sum, from 0.0 in the net's
// order; with SSE2 the x and y sums share a register, and so do z and w,
// each lane taking the same operations in the same order (a z that is the
// sentinel adds 0.0, a point of a non-rational net weighs 1.0).
template <long N, long M>
static inline bool my_net_middle(qd_cpoint* const* rows, long n, long m, GkVector3d& middle)
{
    if (N)
        n = N;
    if (M)
        m = M;
    bool const rational = rows[0][0].w != MY_NO_W;
    double const* bu = my_middle_bernstein.value[n];
    double const* bv = my_middle_bernstein.value[m];
#if defined(__SSE2__)
    __m128d const sentinel = _mm_set_pd(std::numeric_limits<double>::quiet_NaN(), MY_NO_Z);
    __m128d const plain = _mm_set_pd(1.0, 0.0);
    __m128d xy = _mm_setzero_pd(), zw = _mm_setzero_pd();
    for (long i = 0; i <= n; ++i) {
        __m128d rxy = _mm_setzero_pd(), rzw = _mm_setzero_pd();
        qd_cpoint const* row = rows[i];
        for (long j = 0; j <= m; ++j) {
            qd_cpoint const& P = row[j];
            __m128d const b = _mm_set1_pd(bv[j]);
            rxy = _mm_add_pd(rxy, _mm_mul_pd(b, _mm_loadu_pd(&P.x)));
            // z and the weight (1.0 where the net is not rational).
            __m128d const pzw = rational ? _mm_loadu_pd(&P.z) : _mm_or_pd(_mm_load_sd(&P.z), plain);
            __m128d const unused = _mm_cmpeq_pd(pzw, sentinel);
            rzw = _mm_add_pd(rzw, _mm_andnot_pd(unused, _mm_mul_pd(b, pzw)));
        }
        __m128d const a = _mm_set1_pd(bu[i]);
        xy = _mm_add_pd(xy, _mm_mul_pd(a, rxy));
        zw = _mm_add_pd(zw, _mm_mul_pd(a, rzw));
    }
    double const w = _mm_cvtsd_f64(_mm_unpackhi_pd(zw, zw));
    if (!(w > 0.0))
        return false;
    double e[2];
    _mm_storeu_pd(e, _mm_div_pd(xy, _mm_set1_pd(w)));
    middle.Set(e[0], e[1], _mm_cvtsd_f64(zw) / w);
    return true;
#else
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    for (long i = 0; i <= n; ++i) {
        double rx = 0.0, ry = 0.0, rz = 0.0, rw = 0.0;
        qd_cpoint const* row = rows[i];
        for (long j = 0; j <= m; ++j) {
            qd_cpoint const& P = row[j];
            rx += bv[j] * P.x;
            ry += bv[j] * P.y;
            rz += P.z == MY_NO_Z ? 0.0 : bv[j] * P.z;
            rw += bv[j] * (rational ? P.w : 1.0);
        }
        x += bu[i] * rx;
        y += bu[i] * ry;
        z += bu[i] * rz;
        w += bu[i] * rw;
    }
    if (!(w > 0.0))
        return false;
    middle.Set(x / w, y / w, z / w);
    return true;
#endif
}

double my_net_diagonal_sag(qd_surface const* surface, my_NetPoints const* held)
{
    if (!my_net_readable(surface) || surface->net->last_u < 1 || surface->net->last_v < 1 ||
        surface->net->last_u != surface->degree_u || surface->net->last_v != surface->degree_v ||
        surface->net->last_u >= DMAX || surface->net->last_v >= DMAX)
        return 0.0;
    long const n = surface->net->last_u;
    long const m = surface->net->last_v;
    qd_cpoint* const* rows = surface->net->rows;
    // The middle of a single-span net, in the net's own (weighted)
    // coordinates. The nets of a tree's patches are mostly biquadratic, or
    // quadratic by linear.
    GkVector3d middle;
    bool const found = n == 2 && m == 2   ? my_net_middle<2, 2>(rows, n, m, middle)
                       : n == 1 && m == 2 ? my_net_middle<1, 2>(rows, n, m, middle)
                       : n == 2 && m == 1 ? my_net_middle<2, 1>(rows, n, m, middle)
                                          : my_net_middle<0, 0>(rows, n, m, middle);
    if (!found)
        return 0.0;
    // The corners as my_vector gives them: from the owner's store when it
    // holds the net's points.
    GkVector3d p00, p10, p01, p11;
    if (held && held->count == (n + 1) * (m + 1)) {
        p00 = held->points[0];
        p10 = held->points[n * (m + 1)];
        p01 = held->points[m];
        p11 = held->points[n * (m + 1) + m];
    } else {
        p00 = my_vector(rows[0][0]);
        p10 = my_vector(rows[n][0]);
        p01 = my_vector(rows[0][m]);
        p11 = my_vector(rows[n][m]);
    }
    // Only across the cell is the middle's offset a sag: a flat trapezoid's
    // middle lies off both diagonals' midpoints in the plane, and the cell's
    // triangles lie in the surface all the same.
    GkVector3d const across = (p11 - p00) * (p01 - p10);
    double const size2 = across.LengthSquared();
    if (!(size2 > 0.0) || !(size2 < DBL_MAX))
        return 0.0;
    double const first = gkos_Fabs((middle - 0.5 * (p00 + p11)).Dot(across));
    double const second = gkos_Fabs((middle - 0.5 * (p10 + p01)).Dot(across));
    double const sag = (first > second ? first : second) / gkos_Sqrt(size2);
    return sag < DBL_MAX ? sag : 0.0;
}

// The interval of count points' offsets along a direction, gathered into
// across in the points' order; Count, when not 0, is the count, known here
// (the nets of a tree's patches are mostly biquadratic, or quadratic by
// linear), and the loop is laid out whole.
template <long Count>
static inline __attribute__((always_inline)) void my_gather_across(GkVector3d const* p, long count,
                                                                    GkVector3d const& direction, GkExtent1d& across)
{
    if (Count)
        count = Count;
    for (long k = 0; k < count; ++k)
        across.AddValue(p[k].Dot(direction));
}

long my_compute_net_thickness(qd_surface const* surface, double& thickness, my_NetPoints* held)
{
    thickness = 0.0;
    GkVector3d p00, p10, p01, p11;
    if (!my_net_readable(surface) || surface->net->last_u < 1 || surface->net->last_v < 1 ||
        (surface->net->last_u + 1) * (surface->net->last_v + 1) > MY_SMALL_NET) {
        GkPseudoBox box;
        long const status = my_whole_net_constants(surface, nullptr, &box, p00, p10, p01, p11);
        if (status != 1000)
            return status;
        GkExtent1d i0, i1, i2;
        box.GetIntervals(i0, i1, i2);
        thickness = i2.GetLength();
        return 1000;
    }
    long const n = surface->net->last_u;
    long const m = surface->net->last_v;
    GkVector3d buffer[MY_SMALL_NET];
    GkVector3d const* const small = my_read_small_net(surface, buffer, held, p00, p10, p01, p11);
    // The basis as the box's, then only the third direction's interval.
    GkVector3d e2;
    if (!my_net_box_third_direction(p00, p10, p01, p11, e2)) {
        GkPseudoBox box;
        my_set_net_box_basis(p00, p10, p01, p11, box);
        GkVector3d e0, e1;
        box.GetBasis(e0, e1, e2);
    }
    GkExtent1d across;
    long const count = (n + 1) * (m + 1);
    if (count == 9)
        my_gather_across<9>(small, count, e2, across);
    else if (count == 6)
        my_gather_across<6>(small, count, e2, across);
    else
        my_gather_across<0>(small, count, e2, across);
    thickness = across.GetLength();
    return 1000;
}

// The steps my_measure_line takes over the points q[0], q[stride] ..
// q[last * stride] with flatness and turning wanted and without stopping:
// the same chord test, the same degenerate steps passed over, the same
// accepted points. False where a step surely turns by more than within2
// allows (a squared cosine); bent is set where one surely turns by more
// than bent2 allows.
static inline __attribute__((always_inline)) bool my_turning_line(GkVector3d const* q, long stride, long last,
                                                                  double within2, double bent2, int& bent)
{
    auto p = [q, stride](long k) -> GkVector3d const& { return q[k * stride]; };
    GkVector3d const start = p(0);
    long end = last;
    GkVector3d chord = p(end) - start;
    while (chord.LengthSquared() < 1e-24 && end > 0) {
        --end;
        chord = p(end) - start;
    }
    if (chord.LengthSquared() < 1e-24)
        return true; // not measured: no turning
    GkVector3d prev = start, direction(0.0, 0.0, 0.0);
    double direction2 = 0.0;
    bool have = false;
    double const cap = my_NetStepScaleScope::Cap();
    for (long k = 1; k <= last; ++k) {
        GkVector3d const& b = p(k);
        GkVector3d const step = b - prev;
        double const length2 = step.LengthSquared();
        if (gkos_Sqrt(length2) < MY_STEP_TOLERANCE * my_capped_step_scale(b, cap))
            continue;
        if (have) {
            double const d = step.Dot(direction);
            double const product = length2 * direction2;
            // Overflowing or undefined points are left to the measure.
            if (!(product < DBL_MAX) || !(d > 0.0) || !(d * d >= within2 * product))
                return false;
            if (d * d <= bent2 * product)
                bent = 1;
        }
        direction = step;
        direction2 = length2;
        have = true;
        prev = b;
    }
    return true;
}

// my_turning_line of two lines of three points each, a (stride sa) and b
// (stride sb), each line's sums in its own lane, the same operations in the
// same order: false where either is refused. Where neither step of either
// line is passed over as degenerate, a line's chord cannot vanish either
// (the steps are its chords to its middle point and, from there, its end),
// and each line's one turn is tested; otherwise the lines are left to
// my_turning_line itself.
static inline __attribute__((always_inline)) bool my_turning_pair(GkVector3d const* a, long sa, GkVector3d const* b,
                                                                  long sb, double within2, double bent2, int& bent)
{
#if defined(__SSE2__)
    // A coordinate of a point of each line, read into its lane straight
    // from the points.
    auto lanes = [](double const& x, double const& y) { return _mm_loadh_pd(_mm_load_sd(&x), &y); };
    __m128d const x0 = lanes(a[0].x, b[0].x), y0 = lanes(a[0].y, b[0].y), z0 = lanes(a[0].z, b[0].z);
    __m128d const x1 = lanes(a[sa].x, b[sb].x), y1 = lanes(a[sa].y, b[sb].y), z1 = lanes(a[sa].z, b[sb].z);
    __m128d const x2 = lanes(a[2 * sa].x, b[2 * sb].x), y2 = lanes(a[2 * sa].y, b[2 * sb].y),
                  z2 = lanes(a[2 * sa].z, b[2 * sb].z);
    __m128d const tolerance = _mm_set1_pd(MY_STEP_TOLERANCE);
    __m128d const one = _mm_set1_pd(1.0);
    __m128d const sign = _mm_set1_pd(-0.0);
    // my_step_scale of a point, lane by lane: maxpd keeps the running value
    // unless the new one is greater, as its tests do.
    // Then no larger than the cap, as my_capped_step_scale takes it.
    __m128d const cap = _mm_set1_pd(my_NetStepScaleScope::Cap());
    auto scale = [&](__m128d x, __m128d y, __m128d z) {
        __m128d largest = _mm_andnot_pd(sign, x);
        largest = _mm_max_pd(_mm_andnot_pd(sign, y), largest);
        largest = _mm_max_pd(_mm_andnot_pd(sign, z), largest);
        return _mm_min_pd(_mm_add_pd(largest, one), cap);
    };
    __m128d const ux = _mm_sub_pd(x1, x0), uy = _mm_sub_pd(y1, y0), uz = _mm_sub_pd(z1, z0);
    __m128d const vx = _mm_sub_pd(x2, x1), vy = _mm_sub_pd(y2, y1), vz = _mm_sub_pd(z2, z1);
    __m128d const lu = _mm_add_pd(_mm_add_pd(_mm_mul_pd(ux, ux), _mm_mul_pd(uy, uy)), _mm_mul_pd(uz, uz));
    __m128d const lv = _mm_add_pd(_mm_add_pd(_mm_mul_pd(vx, vx), _mm_mul_pd(vy, vy)), _mm_mul_pd(vz, vz));
    __m128d const degenerate =
        _mm_or_pd(_mm_cmplt_pd(_mm_sqrt_pd(lu), _mm_mul_pd(tolerance, scale(x1, y1, z1))),
                  _mm_cmplt_pd(_mm_sqrt_pd(lv), _mm_mul_pd(tolerance, scale(x2, y2, z2))));
    if (_mm_movemask_pd(degenerate) == 0) {
        __m128d const d = _mm_add_pd(_mm_add_pd(_mm_mul_pd(vx, ux), _mm_mul_pd(vy, uy)), _mm_mul_pd(vz, uz));
        __m128d const product = _mm_mul_pd(lv, lu);
        __m128d const d2 = _mm_mul_pd(d, d);
        // Overflowing or undefined points are left to the measure.
        __m128d const within = _mm_and_pd(_mm_and_pd(_mm_cmplt_pd(product, _mm_set1_pd(DBL_MAX)),
                                                     _mm_cmpgt_pd(d, _mm_setzero_pd())),
                                          _mm_cmpge_pd(d2, _mm_mul_pd(_mm_set1_pd(within2), product)));
        if (_mm_movemask_pd(within) != 3)
            return false;
        if (_mm_movemask_pd(_mm_cmple_pd(d2, _mm_mul_pd(_mm_set1_pd(bent2), product))))
            bent = 1;
        return true;
    }
#endif
    return my_turning_line(a, sa, 2, within2, bent2, bent) && my_turning_line(b, sb, 2, within2, bent2, bent);
}

// my_turning_line over a net's columns, then its rows, in Euclidean space:
// false at the first line refused. N and M, when not 0, are the net's last
// indices, known here: the lines are then laid out whole, the same sums in
// the same order, lines of three points two at a time (the verdict does
// not depend on the order the lines are looked at).
template <long N, long M>
static bool my_turning_lines(GkVector3d const* small, long n, long m, double within2, double bent2, int& bent)
{
    if (N == 2 && M == 2)
        return my_turning_pair(small, 3, small + 1, 3, within2, bent2, bent) &&
               my_turning_pair(small + 2, 3, small, 1, within2, bent2, bent) &&
               my_turning_pair(small + 3, 1, small + 6, 1, within2, bent2, bent);
    if (N == 1 && M == 2) {
        for (long j = 0; j <= 2; ++j)
            if (!my_turning_line(small + j, 3, 1, within2, bent2, bent))
                return false;
        return my_turning_pair(small, 1, small + 3, 1, within2, bent2, bent);
    }
    if (N == 2 && M == 1) {
        if (!my_turning_pair(small, 2, small + 1, 2, within2, bent2, bent))
            return false;
        for (long i = 0; i <= 2; ++i)
            if (!my_turning_line(small + 2 * i, 1, 1, within2, bent2, bent))
                return false;
        return true;
    }
    if (N)
        n = N;
    if (M)
        m = M;
    for (long j = 0; j <= m; ++j)
        if (!my_turning_line(small + j, m + 1, n, within2, bent2, bent))
            return false;
    for (long i = 0; i <= n; ++i)
        if (!my_turning_line(small + i * (m + 1), 1, m, within2, bent2, bent))
            return false;
    return true;
}

int my_net_turning_surely_below(qd_surface const* surface, double limit, my_NetPoints* held)
{
    // Too small a limit leaves no room for the rounding of the arc cosines
    // (up to 5e-8 radians a step, near a straight one).
    if (!my_net_readable(surface) || !(limit > 1e-3) || !(limit < 3.0))
        return 0;
    long const n = surface->net->last_u;
    long const m = surface->net->last_v;
    long const longest = n > m ? n : m;
    if (longest < 2 || (n + 1) * (m + 1) > MY_SMALL_NET)
        return 0;
    // Each step of a line may turn by its share of the limit, less a margin
    // that dwarfs every rounding of either computation; the twist
    // examination of a nearly straight net is entered below 0.001 radians.
    // A tree asks with one limit and one net size over and over: the cosine
    // is kept.
    double const share = 0.98 * limit / (double)(longest - 1);
    // Both in one record: one look-up of the thread's storage.
    struct MyKeptCosine {
        double share, within2;
    };
    thread_local MyKeptCosine last = {-1.0, 0.0};
    MyKeptCosine kept = last;
    if (share != kept.share) {
        double const c = std::cos(share);
        kept = {share, c * c};
        last = kept;
    }
    double const within2 = kept.within2;
    double const bent2 = 0.999996; // the cosine of 0.002 radians, squared
    // The points in Euclidean space, as my_vector gives them, in storage
    // that is not cleared first (or as the net's owner holds them).
    GkVector3d buffer[MY_SMALL_NET];
    qd_cpoint* const* rows = surface->net->rows;
    int bent = 0;
    // The verdict does not depend on the order the lines are looked at.
    // Columns go first (where the nets of curved faces are mostly refused).
    // Points the owner holds (or can take) are read from its store, which
    // the measures after this one read too; otherwise each column is taken
    // into Euclidean space as its turn comes: a refused net is not
    // converted past the column refusing it.
    bool const given = held && (n + 1) * (m + 1) <= MY_HELD_NET;
    if (given) {
        // The nets of a tree's patches are mostly biquadratic, or quadratic
        // by linear.
        GkVector3d const* const small = my_small_net_points(surface, buffer, held);
        bool const below = n == 2 && m == 2   ? my_turning_lines<2, 2>(small, n, m, within2, bent2, bent)
                           : n == 1 && m == 2 ? my_turning_lines<1, 2>(small, n, m, within2, bent2, bent)
                           : n == 2 && m == 1 ? my_turning_lines<2, 1>(small, n, m, within2, bent2, bent)
                                              : my_turning_lines<0, 0>(small, n, m, within2, bent2, bent);
        return below ? bent : 0;
    }
    for (long j = 0; j <= m; ++j) {
        for (long i = 0; i <= n; ++i)
            buffer[i * (m + 1) + j] = my_vector(rows[i][j]);
        if (!my_turning_line(buffer + j, m + 1, n, within2, bent2, bent))
            return 0;
    }
    for (long i = 0; i <= n; ++i)
        if (!my_turning_line(buffer + i * (m + 1), 1, m, within2, bent2, bent))
            return 0;
    return bent;
}

namespace {

// The point of a surface at a corner of its knot domain exactly as the
// evaluation makes it there: in each direction the basis is 1 at one end's
// control point and 0 elsewhere, the zeros are left out of the sums (whose
// weights are still checked along the corner's column) and that one point
// is added to sums starting from zero. False, leaving the evaluation to the
// caller, when (u, v) is not such a corner or the record would be refused.
bool my_corner_point(qd_surface const* s, double u, double v, GkVector3d& point)
{
    if (my_shape(s))
        return false;
    int const p = s->degree_u;
    int const q = s->degree_v;
    double const* U = s->knotvector_u->knots;
    double const* V = s->knotvector_v->knots;
    long const mu = s->knotvector_u->last;
    long const mv = s->knotvector_v->last;
    long su = 0, sv = 0, row = 0, column = 0;
    if (u == U[p]) {
        su = p;
    } else if (u == U[mu - p]) {
        su = mu - p - 1;
        row = s->net->last_u;
    } else {
        return false;
    }
    if (v == V[q]) {
        sv = q;
    } else if (v == V[mv - q]) {
        sv = mv - q - 1;
        column = s->net->last_v;
    } else {
        return false;
    }
    if (!my_window(U, su, p) || !my_window(V, sv, q))
        return false;
    qd_cpoint* const* rows = s->net->rows;
    for (long i = su - p; i <= su; ++i)
        if (my_bad_weight(rows[i][column].w))
            return false;
    qd_cpoint line = {0.0, 0.0, 0.0, 0.0};
    my_accumulate(line, 1.0, rows[row][column]);
    qd_cpoint sum = {0.0, 0.0, 0.0, 0.0};
    my_accumulate(sum, 1.0, line);
    qd_point e;
    my_euclid(sum, e);
    point.Set(e.x, e.y, e.z);
    return true;
}

} // namespace

long my_compute_net_constants(GkSurface const* surface_object, GkExtent2d const* uv_box, qd_surface const* surface,
                              double* flatness_u, double* flatness_v, double* turning_u, double* turning_v,
                              int& twisted)
{
    return my_compute_net_constants_memo(surface_object, uv_box, surface, nullptr, flatness_u, flatness_v, turning_u,
                                         turning_v, twisted);
}

long my_compute_net_constants_memo(GkSurface const* surface_object, GkExtent2d const* uv_box,
                                   qd_surface const* surface, my_NetMeasureMemo* memo, double* flatness_u,
                                   double* flatness_v, double* turning_u, double* turning_v, int& twisted,
                                   my_NetPoints* held)
{
    if (flatness_u)
        *flatness_u = 0.0;
    if (flatness_v)
        *flatness_v = 0.0;
    if (turning_u)
        *turning_u = 0.0;
    if (turning_v)
        *turning_v = 0.0;
    if (!my_net_readable(surface)) {
        MY_REPORT(QD_ERR_SURFACE);
        GK_REPORT(1007);
        return 1007;
    }
    bool const wanted = flatness_u || flatness_v || turning_u || turning_v;
    if (surface_object && !uv_box) {
        GK_REPORT(1006);
        return 1006;
    }
    if (!wanted)
        return 1000;
    long const n = surface->net->last_u;
    long const m = surface->net->last_v;
    qd_cpoint* const* rows = surface->net->rows;
    // The four maxima do not depend on one another: a line's flatness and
    // its turning are read from the same points, and where a scan stops is
    // decided by those points alone. A memo keeps all four, measured at
    // once, so that every later request of the same net, whatever it asks,
    // is answered from it.
    bool const all = memo != nullptr;
    MyMeasures mu = {all || flatness_u != nullptr, all || turning_u != nullptr, 0.0, 0.0};
    MyMeasures mv = {all || flatness_v != nullptr, all || turning_v != nullptr, 0.0, 0.0};
    if (memo && memo->measured) {
        mu.flatness2 = memo->flatness2_u;
        mv.flatness2 = memo->flatness2_v;
        mu.turning = memo->turning_u;
        mv.turning = memo->turning_v;
    } else {
        // Each point is read by its row and by its column: a small net
        // (every patch of a surface tree) is taken into Euclidean space once.
        GkVector3d buffer[MY_SMALL_NET];
        bool const small_net = (n + 1) * (m + 1) <= MY_SMALL_NET;
        // A net whose lines' flatness its boxes measured has its turning
        // measured alone: each line's flatness and turning are independent,
        // and the lines' chords are tested as before.
        if (memo && memo->flatness_known && !surface_object) {
            mu.flatness2 = memo->flatness2_u;
            mv.flatness2 = memo->flatness2_v;
            mu.want_flatness = mv.want_flatness = false;
            mu.check_chord = mv.check_chord = true;
        }
        GkVector3d const* const small = small_net ? my_small_net_points(surface, buffer, held) : nullptr;
        for (long i = 0; i <= n; ++i) {
            long status;
            if (small_net) {
                GkVector3d const* line = small + i * (m + 1);
                status = my_measure_line([line](long j) -> GkVector3d const& { return line[j]; }, 0, m, false, mv);
            } else {
                status = my_measure_line([rows, i](long j) { return my_vector(rows[i][j]); }, 0, m, false, mv);
            }
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        for (long j = 0; j <= m; ++j) {
            long status;
            if (small_net) {
                GkVector3d const* column = small + j;
                long const stride = m + 1;
                status = my_measure_line([column, stride](long i) -> GkVector3d const& { return column[i * stride]; }, 0, n,
                                false, mu);
            } else {
                status = my_measure_line([rows, j](long i) { return my_vector(rows[i][j]); }, 0, n, false, mu);
            }
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        if (surface_object) {
            GkVector3d grid[5][5];
            for (int a = 0; a <= 4; ++a) {
                for (int b = 0; b <= 4; ++b) {
                    long const status = surface_object->EvaluatePoint(uv_box->Evaluate(a / 4.0, b / 4.0), grid[a][b]);
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                }
            }
            for (int a = 0; a <= 4; ++a) {
                auto get = [&](long b) { return grid[a][b]; };
                long const status = my_measure_line(get, 0, 4, true, mv);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
            }
            for (int b = 0; b <= 4; ++b) {
                auto get = [&](long a) { return grid[a][b]; };
                long const status = my_measure_line(get, 0, 4, true, mu);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
            }
        }
        if (memo)
            my_keep_measures(*memo, mu, mv);
    }
    // What a request without some of the measures would have found.
    if (!flatness_u)
        mu.flatness2 = 0.0;
    if (!flatness_v)
        mv.flatness2 = 0.0;
    if (!turning_u)
        mu.turning = 0.0;
    if (!turning_v)
        mv.turning = 0.0;
    // A net straight along every row and column may still be twisted: its
    // corners need not lie in one plane.
    double const tol = my_net_straightness_tolerance(rows[0][0]);
    double const du = flatness_u ? gkos_Sqrt(mu.flatness2) : 0.0;
    double const dv = flatness_v ? gkos_Sqrt(mv.flatness2) : 0.0;
    if (mu.turning < 0.001 && mv.turning < 0.001 && du < tol && dv < tol) {
        my_NetMeasureMemo local{};
        my_NetMeasureMemo& twist = memo ? *memo : local;
        if (!twist.twist_known) {
            GkBSplineSurface patch(const_cast<qd_surface*>(surface), 1);
            patch.OnStack(nullptr);
            GkExtent2d const domain = patch.GetNaturalUVDomain();
            GkVector3d S00, S01, S10, S11;
            // The corners are read off the net where the evaluation would
            // find them alone.
            GkVector2d const corners[4] = {domain.GetMin(), domain.Evaluate(0.0, 1.0), domain.Evaluate(1.0, 0.0),
                                           domain.GetMax()};
            GkVector3d* const points[4] = {&S00, &S01, &S10, &S11};
            long status = 1000;
            for (int k = 0; k < 4 && status == 1000; ++k)
                if (!my_corner_point(surface, corners[k].x, corners[k].y, *points[k]))
                    status = patch.EvaluatePoint(corners[k], *points[k]);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            GkVector3d const A = S10 - S00;
            GkVector3d const B = S01 - S00;
            GkVector3d normal = A * B;
            twist.twist_found = 0;
            if (normal.LengthSquared() > 1e-24) {
                normal.Unitize();
                GkVector3d foot;
                gkgu_PointProjectToPlane(S11, S00, normal, foot);
                double const e = S11.DistanceBetween(foot);
                if (e > tol) {
                    GkVector3d M;
                    status = patch.EvaluatePoint(domain.Evaluate(0.5, 0.5), M);
                    double angle = 0.0;
                    if (status == 1000)
                        status = (M - S00).AngleBetween(M - S11, angle);
                    if (status != 1000) {
                        twisted = 1;
                        GK_REPORT(status);
                        return status;
                    }
                    twist.twist_found = 1;
                    twist.twist_along_u = B.Length() < A.Length();
                    twist.twist_e = e;
                    twist.twist_angle = angle;
                }
            }
            twist.twist_known = 1;
        }
        if (twist.twist_found) {
            twisted = 1;
            if (twist.twist_along_u) {
                mu.turning = twist.twist_angle;
                if (flatness_u)
                    mu.flatness2 = twist.twist_e * twist.twist_e;
            } else {
                mv.turning = twist.twist_angle;
                if (flatness_v)
                    mv.flatness2 = twist.twist_e * twist.twist_e;
            }
        }
    }
    my_measure_outputs(mu, mv, flatness_u, flatness_v, turning_u, turning_v);
    return 1000;
}

// ===========================================================================
// Power-basis surface evaluation
// ===========================================================================

namespace {

// Horner's rule along row i in v; w keeps the non-rational sentinel.
qd_cpoint my_power_row(qd_cpoint const* row, int m, double v)
{
    qd_cpoint acc = row[m];
    for (int j = m - 1; j >= 0; --j) {
        acc.x = row[j].x + acc.x * v;
        acc.y = row[j].y + acc.y * v;
        acc.z = row[j].z + acc.z * v;
        if (acc.w != MY_NO_W)
            acc.w = row[j].w + acc.w * v;
    }
    return acc;
}

// T += f P over x, y, z (and w for a rational sum); a factor of exactly 1
// adds the coefficient unscaled.
inline void my_power_add(qd_cpoint& T, double f, qd_cpoint const& P, bool rational)
{
    if (f == 1.0) {
        T.x += P.x;
        T.y += P.y;
        T.z += P.z;
        if (rational)
            T.w += P.w;
        return;
    }
    T.x += f * P.x;
    T.y += f * P.y;
    T.z += f * P.z;
    if (rational)
        T.w += f * P.w;
}

} // namespace

short my_N_splevn(qd_surface const* surface, double u, double v, qd_point* point)
{
    if (!my_net_readable(surface)) {
        MY_REPORT(QD_ERR_SURFACE);
        return 1;
    }
    int const n = surface->net->last_u;
    int const m = surface->net->last_v;
    qd_cpoint* const* a = surface->net->rows;
    qd_cpoint acc = my_power_row(a[n], m, v);
    for (int i = n - 1; i >= 0; --i) {
        qd_cpoint const r = my_power_row(a[i], m, v);
        acc.x = r.x + acc.x * u;
        acc.y = r.y + acc.y * u;
        acc.z = r.z + acc.z * u;
        if (acc.w != MY_NO_W)
            acc.w = r.w + acc.w * u;
    }
    if (acc.w != MY_NO_W) {
        point->x = acc.x / acc.w;
        point->y = acc.y / acc.w;
        point->z = acc.z / acc.w;
    } else {
        point->x = acc.x;
        point->y = acc.y;
        point->z = acc.z;
    }
    return 0;
}

short my_N_splder(qd_surface const* surface, double u, double v, short triangular, long d_u, long d_v,
                  qd_point** out)
{
    if (d_u < 0 || d_u >= MY_ORDERS || d_v < 0 || d_v >= MY_ORDERS) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    if (!my_net_readable(surface) || !out) {
        MY_REPORT(QD_ERR_SURFACE);
        return 1;
    }
    int const p = surface->degree_u;
    int const q = surface->degree_v;
    if (p < 1 || p >= DMAX || q < 1 || q >= DMAX) {
        MY_REPORT(QD_ERR_DEGREE);
        return 1;
    }
    if (surface->net->last_u < p || surface->net->last_v < q) {
        MY_REPORT(QD_ERR_SURFACE);
        return 1;
    }
    long const lv = my_min(d_v, q);
    // The powers of u and the derivative rows of the powers of v share one
    // fixed table; degrees that would run past it are refused.
    if ((p + 1) + (lv + 1) * (q + 1) > MY_POWER_TABLE) {
        MY_REPORT(QD_ERR_DEGREE);
        return 1;
    }
    double table[MY_POWER_TABLE];
    double* Up = table;
    double* V[MY_ORDERS] = {};
    for (long l = 0; l <= lv; ++l)
        V[l] = table + (p + 1) + l * (q + 1);
    V[0][0] = 1.0;
    for (int j = 1; j <= q; ++j)
        V[0][j] = V[0][j - 1] * v;
    for (long l = 1; l <= lv; ++l)
        for (long j = l; j <= q; ++j)
            V[l][j] = V[l - 1][j - 1] * (double)j;
    for (long k = 0; k <= d_u; ++k)
        for (long l = 0; l <= d_v; ++l)
            out[k][l].x = out[k][l].y = out[k][l].z = 0.0;
    Up[0] = 1.0;
    for (int i = 1; i <= p; ++i)
        Up[i] = Up[i - 1] * u;
    qd_cpoint* const* a = surface->net->rows;
    bool const rational = a[0][0].w != MY_NO_W;
    bool const triangle = triangular == 1 && d_u == d_v;
    qd_cpoint A[MY_ORDERS][MY_ORDERS];
    for (long k = 0; k <= d_u; ++k)
        for (long l = 0; l <= d_v; ++l)
            A[k][l].x = A[k][l].y = A[k][l].z = A[k][l].w = 0.0;
    qd_cpoint T[DMAX + 1];
    for (long k = 0; k <= my_min(d_u, p); ++k) {
        if (k > 0)
            for (long i = p; i >= k; --i)
                Up[i] = Up[i - 1] * (double)i;
        for (int j = 0; j <= q; ++j) {
            qd_cpoint sum = {0.0, 0.0, 0.0, 0.0};
            for (long i = k; i <= p; ++i)
                my_power_add(sum, Up[i], a[i][j], rational);
            T[j] = sum;
        }
        long l_max = lv;
        if (triangle)
            l_max = my_min(d_u - k, l_max);
        for (long l = 0; l <= l_max; ++l) {
            qd_cpoint sum = {0.0, 0.0, 0.0, 0.0};
            for (long j = l; j <= q; ++j)
                my_power_add(sum, V[l][j], T[j], rational);
            if (rational) {
                A[k][l] = sum;
            } else {
                out[k][l].x = sum.x;
                out[k][l].y = sum.y;
                out[k][l].z = sum.z;
            }
        }
    }
    if (!rational)
        return 0;
    // Quotient rule on the homogeneous derivatives.
    long C[MY_ORDERS][MY_ORDERS];
    long const top = my_max(d_u, d_v);
    for (long r = 0; r <= top; ++r) {
        C[r][0] = C[r][r] = 1;
        for (long c = 1; c < r; ++c)
            C[r][c] = C[r - 1][c - 1] + C[r - 1][c];
    }
    double const w0 = A[0][0].w;
    for (long k = 0; k <= d_u; ++k) {
        for (long l = 0; l <= (triangle ? d_u - k : d_v); ++l) {
            double sx = A[k][l].x, sy = A[k][l].y, sz = A[k][l].z;
            for (long j = 1; j <= l; ++j) {
                double const f = C[l][j] * A[0][j].w;
                sx -= f * out[k][l - j].x;
                sy -= f * out[k][l - j].y;
                sz -= f * out[k][l - j].z;
            }
            for (long i = 1; i <= k; ++i) {
                double const f = C[k][i] * A[i][0].w;
                sx -= f * out[k - i][l].x;
                sy -= f * out[k - i][l].y;
                sz -= f * out[k - i][l].z;
                double mx = 0.0, my = 0.0, mz = 0.0;
                for (long j = 1; j <= l; ++j) {
                    double const g = C[l][j] * A[i][j].w;
                    mx += g * out[k - i][l - j].x;
                    my += g * out[k - i][l - j].y;
                    mz += g * out[k - i][l - j].z;
                }
                sx -= C[k][i] * mx;
                sy -= C[k][i] * my;
                sz -= C[k][i] * mz;
            }
            out[k][l].x = sx / w0;
            out[k][l].y = sy / w0;
            out[k][l].z = sz / w0;
        }
    }
    return 0;
}

static thread_local double my_step_scale_cap = HUGE_VAL;

my_NetStepScaleScope::my_NetStepScaleScope(double size) : m_dOuter(my_step_scale_cap)
{
    if (size >= 0.0 && size < DBL_MAX)
        my_step_scale_cap = size + 1.0;
}

my_NetStepScaleScope::~my_NetStepScaleScope()
{
    my_step_scale_cap = m_dOuter;
}

double my_NetStepScaleScope::Cap()
{
    return my_step_scale_cap;
}
