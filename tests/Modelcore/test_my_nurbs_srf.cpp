// Single-block surface records, surface point and derivative evaluation, and
// the B-spline surface point query built on them.

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkIsoCurve.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "gkos_memory.h"
#include "my_nurbs_srf.h"
#include "../../Modelcore/src/GkBSplineSurfaceInternal.h"
#include "../../Modelcore/src/my_nurbs_srf_edge.h"
#include "../../Modelcore/src/my_nurbs_srf_fill.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A surface block's bytes with every pointer into the block written as its
// offset from the block's start, so blocks at different addresses compare.
std::vector<unsigned char> BlockWithOffsets(qd_surface const* s, unsigned long size)
{
    std::vector<unsigned char> bytes(size);
    std::memcpy(bytes.data(), s, size);
    uintptr_t const base = reinterpret_cast<uintptr_t>(s);
    for (unsigned long at = 0; at + sizeof(uintptr_t) <= size; at += 8) {
        uintptr_t v;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        if (v >= base && v < base + size) {
            v -= base;
            std::memcpy(bytes.data() + at, &v, sizeof v);
        }
    }
    return bytes;
}

constexpr double NO_W = -DBL_MAX;

struct SurfaceFree {
    void operator()(qd_surface* s) const { gkos_Free(s, nullptr); }
};
using SurfacePtr = std::unique_ptr<qd_surface, SurfaceFree>;

// A single-block surface from its knots and Euclidean points (row i runs in
// u); with weights the points are stored weighted.
SurfacePtr Make(short p, short q, std::vector<double> const& U, std::vector<double> const& V,
                std::vector<qd_point> const& pts, std::vector<double> const& w = {})
{
    int const ku = (int)U.size() - 1;
    int const kv = (int)V.size() - 1;
    int const n = ku - p - 1;
    int const m = kv - q - 1;
    qd_surface* s = my_allocate_nurb_surface(n, m, p, q, ku, kv, nullptr);
    EXPECT_NE(nullptr, s);
    for (int i = 0; i <= ku; ++i)
        s->knotvector_u->knots[i] = U[i];
    for (int i = 0; i <= kv; ++i)
        s->knotvector_v->knots[i] = V[i];
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            qd_point const& P = pts[(size_t)i * (m + 1) + j];
            double const wt = w.empty() ? 1.0 : w[(size_t)i * (m + 1) + j];
            s->net->rows[i][j] = {P.x * wt, P.y * wt, P.z * wt, w.empty() ? NO_W : wt};
        }
    }
    return SurfacePtr(s);
}

// S(u, v) = (u, v, uv).
SurfacePtr Bilinear(std::vector<double> const& w = {})
{
    return Make(1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}}, w);
}

// Bicubic Bezier patch on the grid (i, j) with z = 1 at (1, 1) only.
SurfacePtr BicubicBump(std::vector<double> const& w = {})
{
    std::vector<qd_point> pts;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pts.push_back({(double)i, (double)j, (i == 1 && j == 1) ? 1.0 : 0.0});
    return Make(3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, pts, w);
}

// A quarter of a cylinder of radius 2 and height 3: rational quadratic arc in
// u, straight in v.
SurfacePtr Cylinder()
{
    double const h = std::sqrt(0.5);
    return Make(2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                {{2, 0, 0}, {2, 0, 3}, {2, 2, 0}, {2, 2, 3}, {0, 2, 0}, {0, 2, 3}}, {1, 1, h, h, 1, 1});
}

// A bicubic 5 x 5 net over u knots 0,0,0,0,0.5,1,1,1,1 and the same in v.
SurfacePtr Bicubic5(bool rational)
{
    std::vector<qd_point> pts;
    std::vector<double> w;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            pts.push_back({(double)i, (double)j, std::sin(i + 2.0 * j)});
            w.push_back(1.0 + 0.1 * ((i + j) % 3));
        }
    }
    std::vector<double> const K = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    return rational ? Make(3, 3, K, K, pts, w) : Make(3, 3, K, K, pts);
}

// Rows for derivative output, every entry preset to a marker.
struct Derivs {
    qd_point cell[6][6];
    qd_point* rows[6];
    Derivs()
    {
        for (int k = 0; k < 6; ++k) {
            rows[k] = cell[k];
            for (int l = 0; l < 6; ++l)
                cell[k][l] = {777.0, 777.0, 777.0};
        }
    }
    bool Marked(int k, int l) const { return cell[k][l].x == 777.0 && cell[k][l].z == 777.0; }
};

// Restores the allocator on every way out of a test.
struct NoAllocations {
    explicit NoAllocations(long count) { gkos_SetAllocationFailures(count); }
    ~NoAllocations() { gkos_SetAllocationFailures(0); }
};

void ExpectPoint(qd_point const& p, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(x, p.x, tol);
    EXPECT_NEAR(y, p.y, tol);
    EXPECT_NEAR(z, p.z, tol);
}

} // namespace

// ---------------------------------------------------------------------------
// Single-block records

TEST(MyNurbsSrfBlock, SizeIsTheSumOfThePaddedParts)
{
    // 80 bytes of records, 8 + 6 knots, 4 row pointers, 4 x 3 points.
    EXPECT_EQ(80UL + 64 + 48 + 32 + 12 * 32, my_compute_nurb_surface_size(3, 2, 7, 5));
    // One row still takes a padded row-pointer array.
    EXPECT_EQ(80UL + 32 + 32 + 8 + 2 * 32, my_compute_nurb_surface_size(0, 1, 3, 3));
    EXPECT_EQ(0UL, my_compute_nurb_surface_size(-1, 1, 3, 3));
    EXPECT_EQ(0UL, my_compute_nurb_surface_size(100000, 100000, 100004, 100004));
}

TEST(MyNurbsSrfBlock, AllocationLaysOutEveryPartInsideOneZeroBlock)
{
    qd_surface* s = my_allocate_nurb_surface(3, 2, 2, 1, 6, 4, nullptr);
    ASSERT_NE(nullptr, s);
    char const* base = reinterpret_cast<char const*>(s);
    unsigned long const size = my_compute_nurb_surface_size(3, 2, 6, 4);
    auto inside = [&](void const* p) {
        char const* c = static_cast<char const*>(p);
        return c >= base && c < base + size && (reinterpret_cast<uintptr_t>(c) % 8) == 0;
    };
    EXPECT_TRUE(inside(s->net));
    EXPECT_TRUE(inside(s->knotvector_u));
    EXPECT_TRUE(inside(s->knotvector_v));
    EXPECT_TRUE(inside(s->knotvector_u->knots));
    EXPECT_TRUE(inside(s->knotvector_v->knots));
    EXPECT_TRUE(inside(s->net->rows));
    EXPECT_TRUE(inside(s->net->rows[3] + 2));
    EXPECT_EQ(3, s->net->last_u);
    EXPECT_EQ(2, s->net->last_v);
    EXPECT_EQ(2, s->degree_u);
    EXPECT_EQ(1, s->degree_v);
    EXPECT_EQ(6, s->knotvector_u->last);
    EXPECT_EQ(4, s->knotvector_v->last);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(s->net->rows[0] + 3 * i, s->net->rows[i]);
        for (int j = 0; j <= 2; ++j)
            EXPECT_EQ(0.0, s->net->rows[i][j].w);
    }
    EXPECT_EQ(0.0, s->knotvector_u->knots[6]);
    EXPECT_EQ(base + size, reinterpret_cast<char const*>(s->net->rows[3] + 3));
    gkos_Free(s, nullptr);
}

// A block its maker fills holds, once every knot and point is written, the
// very bytes of a zeroed block so written: also when the memory it is given
// held something else before.
TEST(MyNurbsSrfBlock, BlockToFillOnceFilledIsTheZeroedBlockFilled)
{
    struct Sizes {
        int n, m;
        short du, dv;
    };
    for (Sizes const& k : {Sizes{3, 2, 2, 1}, Sizes{1, 1, 1, 1}, Sizes{4, 4, 3, 3}, Sizes{6, 1, 1, 1}}) {
        int const ku = k.n + k.du + 1, kv = k.m + k.dv + 1;
        unsigned long const size = my_compute_nurb_surface_size(k.n, k.m, ku, kv);
        ASSERT_NE(0UL, size);
        // Memory that held other bytes, as the allocator may hand it out again.
        void* dirty = gkos_Malloc(size, nullptr);
        ASSERT_NE(nullptr, dirty);
        std::memset(dirty, 0xab, size);
        gkos_Free(dirty, nullptr);
        qd_surface* fill = my_allocate_nurb_surface_to_fill(k.n, k.m, k.du, k.dv, ku, kv, nullptr);
        qd_surface* zero = my_allocate_nurb_surface(k.n, k.m, k.du, k.dv, ku, kv, nullptr);
        ASSERT_NE(nullptr, fill);
        ASSERT_NE(nullptr, zero);
        for (qd_surface* s : {fill, zero}) {
            for (int i = 0; i <= ku; ++i)
                s->knotvector_u->knots[i] = i < k.du + 1 ? 0.0 : (i > k.n ? 1.0 : 0.5);
            for (int i = 0; i <= kv; ++i)
                s->knotvector_v->knots[i] = i < k.dv + 1 ? -1.0 : 2.0 + i;
            for (int i = 0; i <= k.n; ++i)
                for (int j = 0; j <= k.m; ++j)
                    s->net->rows[i][j] = qd_cpoint{0.25 * i, -0.5 * j, i + j + 0.125, 1.0 + j};
        }
        // Pointers inside each block lie at the same offsets from its start.
        auto offsets = [size](qd_surface const* s) { return BlockWithOffsets(s, size); };
        EXPECT_EQ(offsets(zero), offsets(fill)) << k.n << " " << k.m;
        gkos_Free(fill, nullptr);
        gkos_Free(zero, nullptr);
    }
    // Sizes that make no block make none here either.
    ReportCapture reports;
    EXPECT_EQ(nullptr, my_allocate_nurb_surface_to_fill(1, 1, 2, 1, 4, 3, nullptr));
    EXPECT_EQ(nullptr, my_allocate_nurb_surface_to_fill(-1, 1, 1, 1, 2, 3, nullptr));
}

TEST(MyNurbsSrfBlock, BlockOfSurfacesIsOneStrideApart)
{
    GkTA<void*> records(0, nullptr, 0);
    qd_surface* first = my_allocate_block_of_nurb_surfaces(3, nullptr, 1, 1, 1, 1, 3, 3, records);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(3UL, records.GetSize());
    unsigned long const size = my_compute_nurb_surface_size(1, 1, 3, 3);
    for (unsigned long i = 0; i < 3; ++i) {
        qd_surface* s = static_cast<qd_surface*>(records[i]);
        EXPECT_EQ(reinterpret_cast<char*>(first) + i * size, reinterpret_cast<char*>(s));
        EXPECT_EQ(1, s->net->last_v);
        EXPECT_EQ(reinterpret_cast<char*>(s) + size, reinterpret_cast<char*>(s->net->rows[1] + 2));
    }
    gkos_Free(first, nullptr);
}

TEST(MyNurbsSrfBlock, CopiesEqualTheSourceAndStayApartFromIt)
{
    SurfacePtr src = Cylinder();
    SurfacePtr a(my_allocate_and_copy_nurb_surface(src.get(), nullptr));
    ASSERT_TRUE(a);
    std::vector<char> memory(my_compute_nurb_surface_size(2, 1, 5, 3) + 8);
    qd_surface* b = reinterpret_cast<qd_surface*>(memory.data());
    ASSERT_EQ(1000, my_copy_nurb_surface(src.get(), b));
    for (qd_surface const* c : {static_cast<qd_surface const*>(a.get()), static_cast<qd_surface const*>(b)}) {
        EXPECT_EQ(2, c->net->last_u);
        EXPECT_EQ(1, c->degree_v);
        for (int i = 0; i <= 5; ++i)
            EXPECT_EQ(src->knotvector_u->knots[i], c->knotvector_u->knots[i]);
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 1; ++j)
                EXPECT_EQ(0, memcmp(&src->net->rows[i][j], &c->net->rows[i][j], sizeof(qd_cpoint)));
    }
    a->net->rows[1][1].x = 99.0;
    EXPECT_EQ(2.0 * std::sqrt(0.5), src->net->rows[1][1].x);
}

TEST(MyNurbsSrfBlock, CopiesReadRowsThatAreNotOneBlock)
{
    // Rows in separate arrays, in reverse memory order.
    qd_cpoint storage[3][2];
    qd_cpoint* rows[3] = {storage[2], storage[0], storage[1]};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            rows[i][j] = {(double)i, (double)j, 0.0, NO_W};
    double U[] = {0, 0, 0, 1, 1, 1};
    double V[] = {0, 0, 1, 1};
    qd_cnet net = {2, 1, rows};
    qd_knotvector ku = {5, U};
    qd_knotvector kv = {3, V};
    qd_surface s = {&net, 2, 1, &ku, &kv};
    SurfacePtr a(my_allocate_and_copy_nurb_surface(&s, nullptr));
    ASSERT_TRUE(a);
    std::vector<char> memory(my_compute_nurb_surface_size(2, 1, 5, 3));
    qd_surface* b = reinterpret_cast<qd_surface*>(memory.data());
    ASSERT_EQ(1000, my_copy_nurb_surface(&s, b));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ((double)i, a->net->rows[i][j].x);
            EXPECT_EQ((double)j, b->net->rows[i][j].y);
        }
    }
}

// A copy is made in memory that is not cleared first: on memory that held
// other bytes it must still hold the very bytes of a cleared block laid out
// and copied into, for a block below and above the size the allocator
// clears by hand and for rows in one block or apart. An exhausted heap
// fails it as a cleared block fails: std::bad_alloc and no report.
TEST(MyNurbsSrfBlock, CopiesOnReusedMemoryAreTheClearedBlockCopied)
{
    struct Sizes {
        int n, m;
        short du, dv;
        bool rowsApart;
    };
    for (Sizes const& k : {Sizes{2, 1, 2, 1, false}, Sizes{8, 8, 2, 2, false}, Sizes{8, 8, 2, 2, true},
                           Sizes{3, 40, 3, 1, true}}) {
        int const ku = k.n + k.du + 1, kv = k.m + k.dv + 1;
        unsigned long const size = my_compute_nurb_surface_size(k.n, k.m, ku, kv);
        ASSERT_NE(0UL, size);
        std::vector<double> U((size_t)ku + 1), V((size_t)kv + 1);
        for (int i = 0; i <= ku; ++i)
            U[(size_t)i] = i < k.du + 1 ? 0.0 : (i > k.n ? 1.0 : (double)i / (ku + 1));
        for (int i = 0; i <= kv; ++i)
            V[(size_t)i] = i < k.dv + 1 ? -1.0 : (i > k.m ? 3.0 : -1.0 + 4.0 * i / (kv + 1));
        std::vector<qd_cpoint> storage((size_t)(k.n + 1) * (size_t)(k.m + 1));
        std::vector<qd_cpoint*> rows((size_t)k.n + 1);
        for (int i = 0; i <= k.n; ++i) {
            // Apart: the rows in reverse memory order.
            int const at = k.rowsApart ? k.n - i : i;
            rows[(size_t)i] = storage.data() + (size_t)at * (size_t)(k.m + 1);
            for (int j = 0; j <= k.m; ++j)
                rows[(size_t)i][j] = qd_cpoint{0.25 * i, -0.5 * j, i + j + 0.125, 1.0 + 0.125 * j};
        }
        qd_cnet net = {k.n, k.m, rows.data()};
        qd_knotvector knotsU = {ku, U.data()};
        qd_knotvector knotsV = {kv, V.data()};
        qd_surface source = {&net, k.du, k.dv, &knotsU, &knotsV};
        // Memory that held other bytes, as the allocator may hand it out again.
        void* dirty = gkos_Malloc(size, nullptr);
        ASSERT_NE(nullptr, dirty);
        std::memset(dirty, 0xab, size);
        gkos_Free(dirty, nullptr);
        SurfacePtr copy(my_allocate_and_copy_nurb_surface(&source, nullptr));
        ASSERT_TRUE(copy) << k.n << " " << k.m;
        SurfacePtr cleared(static_cast<qd_surface*>(gkos_Calloc(1, size, nullptr)));
        ASSERT_EQ(1000, my_copy_nurb_surface(&source, cleared.get()));
        // Pointers inside each block compared as offsets from its start.
        auto offsets = [size](qd_surface const* s) { return BlockWithOffsets(s, size); };
        EXPECT_EQ(offsets(cleared.get()), offsets(copy.get())) << k.n << " " << k.m;
        ReportCapture reports;
        {
            NoAllocations none(1);
            EXPECT_THROW(my_allocate_and_copy_nurb_surface(&source, nullptr), std::bad_alloc);
        }
        EXPECT_TRUE(reports.codes.empty()) << k.n << " " << k.m;
        EXPECT_EQ("", reports.Text()) << k.n << " " << k.m;
    }
}

TEST(MyNurbsSrfBlock, LayingOutTouchesNeitherKnotsNorPoints)
{
    // n = 2, m = 3, degrees 1 and 2: 80 bytes of records, 5 + 7 knots, 3 row
    // pointers, 3 x 4 points.
    unsigned long const size = my_compute_nurb_surface_size(2, 3, 4, 6);
    ASSERT_EQ(80UL + 40 + 56 + 24 + 12 * 32, size);
    std::vector<uint64_t> memory(size / 8 + 1, 0x5a5a5a5a5a5a5a5aULL);
    char* const base = reinterpret_cast<char*>(memory.data());
    qd_surface* s = reinterpret_cast<qd_surface*>(base);
    ASSERT_EQ(0, my_init_nurb_surface_memory(s, 2, 3, 1, 2, 4, 6));
    EXPECT_EQ(reinterpret_cast<qd_cnet*>(base + 32), s->net);
    EXPECT_EQ(reinterpret_cast<qd_knotvector*>(base + 48), s->knotvector_u);
    EXPECT_EQ(reinterpret_cast<qd_knotvector*>(base + 64), s->knotvector_v);
    EXPECT_EQ(reinterpret_cast<double*>(base + 80), s->knotvector_u->knots);
    EXPECT_EQ(reinterpret_cast<double*>(base + 120), s->knotvector_v->knots);
    EXPECT_EQ(reinterpret_cast<qd_cpoint**>(base + 176), s->net->rows);
    EXPECT_EQ(1, s->degree_u);
    EXPECT_EQ(2, s->degree_v);
    EXPECT_EQ(2, s->net->last_u);
    EXPECT_EQ(3, s->net->last_v);
    EXPECT_EQ(4, s->knotvector_u->last);
    EXPECT_EQ(6, s->knotvector_v->last);
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(reinterpret_cast<qd_cpoint*>(base + 200) + 4 * i, s->net->rows[i]);
    // Knots and points keep whatever the memory held.
    for (unsigned long b = 80; b < 176; ++b)
        ASSERT_EQ(0x5a, (unsigned char)base[b]) << b;
    for (unsigned long b = 200; b < size + 8; ++b)
        ASSERT_EQ(0x5a, (unsigned char)base[b]) << b;
}

TEST(MyNurbsSrfBlock, RefusedSizesAllocateNothing)
{
    struct Case {
        int n, m;
        short p, q;
        int ku, kv;
        long code;
    } const cases[] = {
        {-1, 1, 1, 1, 1, 3, 7},                           // negative count
        {INT_MAX, 1, 1, 1, INT_MAX, 3, 2},                // knot count cannot match
        {100000, 100000, 1, 1, 100002, 100002, 7},        // block beyond the limit
        {3, 3, 0, 1, 4, 5, 3},                            // degree 0
        {40, 3, 32, 1, 73, 5, 3},                         // degree 32
        {3, 3, 1, 1, 4, 5, 2},                            // too few u knots
        {2, 3, 3, 1, 6, 5, 2},                            // fewer points than degree + 1
    };
    for (Case const& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(nullptr, my_allocate_nurb_surface(c.n, c.m, c.p, c.q, c.ku, c.kv, nullptr)) << c.n;
        EXPECT_EQ(1, capture.Count(c.code)) << c.n << " " << c.p;
        EXPECT_EQ(1, capture.Count(1006));
        GkTA<void*> records(0, nullptr, 0);
        EXPECT_EQ(nullptr, my_allocate_block_of_nurb_surfaces(2, nullptr, c.n, c.m, c.p, c.q, c.ku, c.kv, records));
        EXPECT_EQ(0UL, records.GetSize());
        qd_surface target;
        EXPECT_EQ(1, my_init_nurb_surface_memory(&target, c.n, c.m, c.p, c.q, c.ku, c.kv));
    }
    ReportCapture capture;
    GkTA<void*> records(0, nullptr, 0);
    EXPECT_EQ(nullptr, my_allocate_block_of_nurb_surfaces(0, nullptr, 1, 1, 1, 1, 3, 3, records));
    EXPECT_EQ(nullptr, my_allocate_block_of_nurb_surfaces(LONG_MAX, nullptr, 1, 1, 1, 1, 3, 3, records));
    EXPECT_EQ(2, capture.Count(1006));
}

// ---------------------------------------------------------------------------
// Records from outside data: every routine refuses them before indexing.

TEST(MyNurbsSrfBadInput, MalformedRecordsAreRefusedWithTheirErrorNumber)
{
    struct Case {
        char const* name;
        bool rational;
        std::function<void(qd_surface*)> spoil;
        long code;
        bool weights_only; // only the routines that divide by weights see it
    };
    std::vector<Case> const cases = {
        {"degree 32", false, [](qd_surface* s) { s->degree_u = 32; }, QD_ERR_DEGREE, false},
        {"degree 0", false, [](qd_surface* s) { s->degree_v = 0; }, QD_ERR_DEGREE, false},
        {"negative degree", false, [](qd_surface* s) { s->degree_u = -1; }, QD_ERR_DEGREE, false},
        {"negative count", false, [](qd_surface* s) { s->net->last_u = -3; }, QD_ERR_SURFACE, false},
        {"huge count", false, [](qd_surface* s) { s->net->last_v = INT_MAX; }, QD_ERR_SURFACE, false},
        {"too few knots", false, [](qd_surface* s) { s->knotvector_u->last = 3; }, QD_ERR_SURFACE, false},
        {"too few points", false,
         [](qd_surface* s) {
             s->net->last_v = 2;
             s->knotvector_v->last = 6;
         },
         QD_ERR_SURFACE, false},
        {"no net", false, [](qd_surface* s) { s->net = nullptr; }, QD_ERR_SURFACE, false},
        {"no rows", false, [](qd_surface* s) { s->net->rows = nullptr; }, QD_ERR_SURFACE, false},
        {"no knots", false, [](qd_surface* s) { s->knotvector_v->knots = nullptr; }, QD_ERR_SURFACE, false},
        {"decreasing knots", false, [](qd_surface* s) { s->knotvector_u->knots[4] = 1.5; }, QD_ERR_KNOTS, false},
        {"NaN knot", false, [](qd_surface* s) { s->knotvector_v->knots[4] = std::nan(""); }, QD_ERR_KNOTS, false},
        {"zero weight", true, [](qd_surface* s) { s->net->rows[1][1].w = 0.0; }, QD_ERR_WEIGHT, true},
        {"negative weight", true, [](qd_surface* s) { s->net->rows[2][1].w = -1.0; }, QD_ERR_WEIGHT, true},
    };
    GkContext ctx(1000, 200, 200, 200);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr s = Bicubic5(c.rational);
        c.spoil(s.get());
        ReportCapture capture;
        qd_point p, du, dv;
        Derivs d;
        int expected = 0;
        EXPECT_EQ(1, my_N_surevn(s.get(), 0.25, 0.25, 1, 1, &p));
        EXPECT_EQ(1, my_N_surevn_approx(s.get(), 0.25, 0.25, 1, 1, 1e-8, &p, &du, &dv));
        EXPECT_EQ(1, my_N_surder(&ctx, s.get(), 0.25, 0.25, 1, 1, 0, 2, 2, d.rows));
        EXPECT_TRUE(d.Marked(0, 0));
        expected += 3;
        std::vector<char> memory(4096);
        EXPECT_EQ(1007, my_copy_nurb_surface(s.get(), reinterpret_cast<qd_surface*>(memory.data())));
        EXPECT_EQ(nullptr, my_allocate_and_copy_nurb_surface(s.get(), nullptr));
        expected += 2;
        if (!c.weights_only) {
            qd_surface* left = nullptr;
            qd_surface* right = nullptr;
            EXPECT_EQ(1, my_N_toossp(s.get(), 0.25, 1, &left, &right, nullptr));
            EXPECT_EQ(nullptr, left);
            EXPECT_EQ(nullptr, right);
            GkTA<void*> patches(0, nullptr, 0);
            EXPECT_EQ(1, my_N_toosdc(s.get(), patches, nullptr));
            qd_curve curve = {nullptr, -1, nullptr};
            EXPECT_EQ(1, my_N_tooscx(s.get(), 0.25, 1, &curve));
            expected += 3;
        }
        EXPECT_EQ(expected, capture.Count(c.code));
    }
}

// The cutters take only clamped knot vectors: p + 1 equal knots at each end,
// none more, and no interior knot more than p times, wherever it sits.
TEST(MyNurbsSrfBadInput, CuttersTakeOnlyClampedKnots)
{
    struct Case {
        char const* name;
        std::vector<double> U;
        bool clamped;
    };
    std::vector<Case> const cases = {
        {"single interior knot", {0, 0, 0, 0.5, 1, 1, 1}, true},
        {"interior knot p times", {0, 0, 0, 0.5, 0.5, 1, 1, 1}, true},
        {"interior knots p times twice", {0, 0, 0, 0.25, 0.25, 0.75, 0.75, 1, 1, 1}, true},
        {"interior knot p + 1 times", {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, false},
        {"run p + 1 after a knot", {0, 0, 0, 0.25, 0.5, 0.5, 0.5, 1, 1, 1}, false},
        {"run p + 1 at the last interior place", {0, 0, 0, 0.25, 0.75, 0.75, 0.75, 1, 1, 1}, false},
        {"run p + 1 late among more knots", {0, 0, 0, 0.1, 0.2, 0.6, 0.6, 0.6, 1, 1, 1}, false},
        {"many single knots", {0, 0, 0, 0.1, 0.2, 0.3, 0.4, 0.6, 0.8, 1, 1, 1}, true},
        {"decreasing last interior", {0, 0, 0, 0.1, 0.2, 0.3, 0.4, 0.6, 0.5, 1, 1, 1}, false},
        {"p + 2 knots at the start", {0, 0, 0, 0, 0.5, 1, 1, 1}, false},
        {"p + 2 knots at the end", {0, 0, 0, 0.5, 1, 1, 1, 1}, false},
        {"p knots at the start", {0, 0, 0.25, 0.5, 1, 1, 1}, false},
        {"decreasing interior", {0, 0, 0, 0.6, 0.5, 1, 1, 1}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int const n = (int)c.U.size() - 4;
        std::vector<qd_point> pts;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= 1; ++j)
                pts.push_back({(double)i, (double)j, 0.1 * i * j});
        SurfacePtr s = Make(2, 1, c.U, {0, 0, 1, 1}, pts);
        qd_cpoint points[16];
        double knots[16];
        qd_cpolygon polygon = {15, points};
        qd_knotvector kv = {15, knots};
        qd_curve curve = {&polygon, 2, &kv};
        ReportCapture capture;
        EXPECT_EQ(c.clamped ? 0 : 1, my_N_tooscx(s.get(), 0.25, 1, &curve));
        EXPECT_EQ(c.clamped ? 0 : 1, capture.Count(QD_ERR_KNOTS));
        if (c.clamped) {
            EXPECT_EQ(0.0, points[0].x);
            EXPECT_EQ(0.25, points[0].y);
            EXPECT_EQ((double)n, points[n].x);
        }
    }
}

// ---------------------------------------------------------------------------
// Points and derivatives checked by hand

TEST(MyNurbsSrfEval, BilinearPatchPoints)
{
    SurfacePtr s = Bilinear();
    double const params[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.5}, {0.25, 0.75}, {0.9, 0.1}};
    for (auto const& uv : params) {
        qd_point p;
        ASSERT_EQ(0, my_N_surevn(s.get(), uv[0], uv[1], 1, 1, &p));
        ExpectPoint(p, uv[0], uv[1], uv[0] * uv[1]);
    }
}

TEST(MyNurbsSrfEval, BilinearDerivativesRectangularAndTriangular)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr s = Bilinear();
    Derivs d;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.25, 0.75, 1, 1, 0, 2, 2, d.rows));
    ExpectPoint(d.cell[0][0], 0.25, 0.75, 0.1875);
    ExpectPoint(d.cell[1][0], 1, 0, 0.75);
    ExpectPoint(d.cell[0][1], 0, 1, 0.25);
    ExpectPoint(d.cell[1][1], 0, 0, 1);
    for (auto kl : {std::make_pair(2, 0), std::make_pair(0, 2), std::make_pair(2, 1), std::make_pair(1, 2),
                    std::make_pair(2, 2)})
        ExpectPoint(d.cell[kl.first][kl.second], 0, 0, 0);

    Derivs t;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.25, 0.75, 1, 1, 1, 2, 2, t.rows));
    ExpectPoint(t.cell[1][1], 0, 0, 1);
    ExpectPoint(t.cell[2][0], 0, 0, 0);
    ExpectPoint(t.cell[0][2], 0, 0, 0);
    EXPECT_TRUE(t.Marked(1, 2));
    EXPECT_TRUE(t.Marked(2, 1));
    EXPECT_TRUE(t.Marked(2, 2));
    // The triangle applies only to equal orders.
    Derivs r;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.25, 0.75, 1, 1, 1, 2, 1, r.rows));
    ExpectPoint(r.cell[2][1], 0, 0, 0);
    EXPECT_TRUE(r.Marked(0, 2));
}

// A degree one patch whose interior knot u = 1 is doubled: the span between
// the two is empty, and a parameter on the knot takes the piece on its side,
// never the empty span (whose support width is zero). Every product and sum
// is exact, so the entries are the closed forms to the bit.
TEST(MyNurbsSrfEval, BilinearCreaseTakesThePieceOnEachSide)
{
    GkContext ctx(1000, 200, 200, 200);
    // x runs 0 -> 4 -> 5 over the pieces; z = 8v on the crease, with a
    // twist of 8 on the left piece and 2 on the right.
    SurfacePtr s = Make(1, 1, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1},
                        {{0, 0, 0}, {0, 1, 0}, {4, 0, 0}, {4, 1, 8}, {4, 0, 0}, {4, 1, 8}, {5, 0, 1}, {5, 1, 11}});
    struct Case {
        short side;
        qd_point su, suv;
    };
    Case const cases[] = {{1, {1, 0, 2}, {0, 0, 2}}, {2, {4, 0, 4}, {0, 0, 8}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.side);
        qd_point p;
        ASSERT_EQ(0, my_N_surevn(s.get(), 1.0, 0.5, c.side, 1, &p));
        EXPECT_EQ(4.0, p.x);
        EXPECT_EQ(0.5, p.y);
        EXPECT_EQ(4.0, p.z);
        for (short triangular = 0; triangular <= 1; ++triangular) {
            Derivs d;
            ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 1.0, 0.5, c.side, 1, triangular, 2, 2, d.rows));
            qd_point const want[2][2] = {{{4, 0.5, 4}, {0, 1, 8}}, {c.su, c.suv}};
            for (int k = 0; k <= 2; ++k) {
                for (int l = 0; l <= 2; ++l) {
                    if (triangular && k + l > 2) {
                        EXPECT_TRUE(d.Marked(k, l)) << k << " " << l;
                        continue;
                    }
                    qd_point const w = k <= 1 && l <= 1 ? want[k][l] : qd_point{0, 0, 0};
                    EXPECT_EQ(w.x, d.cell[k][l].x) << k << " " << l;
                    EXPECT_EQ(w.y, d.cell[k][l].y) << k << " " << l;
                    EXPECT_EQ(w.z, d.cell[k][l].z) << k << " " << l;
                }
            }
        }
    }
}

// Points on the domain ends of the quarter cylinder: an end takes one row
// (or column) of the net, its points summed with the other direction's
// basis (exact here but across the arc), and a weight the evaluator cannot
// divide by is refused exactly where a basis value that is not 0 meets it:
// along the end's own row or column, or in a row the end passes by at a
// column the other basis takes.
TEST(MyNurbsSrfEval, DomainEndPointsTakeTheirRowAndRefuseTheWeightsTheyMeet)
{
    double const r = std::sqrt(2.0);
    struct Case {
        char const* name;
        int row, column; // the weight set to 0, or -1
        double u, v;
        short status;
        qd_point want;
        bool exact;
    };
    Case const cases[] = {
        {"start of u", -1, -1, 0.0, 0.5, 0, {2, 0, 1.5}, true},
        {"end of u", -1, -1, 1.0, 0.25, 0, {0, 2, 0.75}, true},
        {"corner", -1, -1, 1.0, 1.0, 0, {0, 2, 3}, true},
        {"start of v, across the arc", -1, -1, 0.5, 0.0, 0, {r, r, 0}, false},
        {"end of v, across the arc", -1, -1, 0.5, 1.0, 0, {r, r, 3}, false},
        {"u end passes by a bad row", 1, 0, 0.0, 0.5, 1, {0, 0, 0}, true},
        {"u end passes it by where v does too", 1, 1, 0.0, 0.0, 0, {2, 0, 0}, true},
        {"u end along its bad row", 0, 1, 0.0, 0.5, 1, {0, 0, 0}, true},
        {"v end along its bad column", 1, 0, 0.5, 0.0, 1, {0, 0, 0}, true},
        {"v end passes by a bad column", 1, 1, 0.5, 0.0, 0, {r, r, 0}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr s = Cylinder();
        if (c.row >= 0)
            s->net->rows[c.row][c.column].w = 0.0;
        ReportCapture capture;
        qd_point p = {7, 7, 7};
        ASSERT_EQ(c.status, my_N_surevn(s.get(), c.u, c.v, 1, 1, &p));
        EXPECT_EQ(c.status ? 1 : 0, capture.Count(QD_ERR_WEIGHT));
        if (c.status)
            continue;
        if (c.exact) {
            EXPECT_EQ(c.want.x, p.x);
            EXPECT_EQ(c.want.y, p.y);
            EXPECT_EQ(c.want.z, p.z);
        } else {
            EXPECT_NEAR(c.want.x, p.x, 1e-15);
            EXPECT_NEAR(c.want.y, p.y, 1e-15);
            EXPECT_NEAR(c.want.z, p.z, 1e-15);
        }
    }
}

// Two bilinear pieces in u (knots 0, 2, 6) over v in [-1, 1], with points
// and parameters chosen so that every product and sum is exact: the entries
// are the closed forms to the bit, whichever way they are summed.
TEST(MyNurbsSrfEval, BilinearPiecesAnswerEveryRequestShapeExactly)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr s = Make(1, 1, {0, 0, 2, 6, 6}, {-1, -1, 1, 1},
                        {{0, 0, 0}, {0, 4, 8}, {4, 0, 4}, {4, 4, 0}, {12, 0, 16}, {12, 4, -16}});
    // At (3, 0): a = 1/4 along the second piece, b = 1/2; S_u carries 1/4,
    // S_v 1/2 and S_uv 1/8 of the point differences.
    qd_point const at3[2][2] = {{{6, 2, 1.5}, {0, 2, -5.5}}, {{2, 0, -0.5}, {0, 0, -3.5}}};
    struct Shape {
        int du, dv, triangular;
    };
    Shape const shapes[] = {{0, 0, 0}, {1, 1, 1}, {1, 1, 0}, {2, 2, 0}, {2, 2, 1},
                            {3, 3, 0}, {3, 3, 1}, {1, 2, 0}, {2, 0, 0}, {0, 3, 1}};
    for (Shape const& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.du << " " << shape.dv << " " << shape.triangular);
        Derivs d;
        ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 3.0, 0.0, 1, 1, (short)shape.triangular, shape.du, shape.dv, d.rows));
        bool const triangle = shape.triangular == 1 && shape.du == shape.dv;
        for (int k = 0; k < 6; ++k) {
            for (int l = 0; l < 6; ++l) {
                bool const asked = k <= shape.du && l <= shape.dv && (!triangle || k + l <= shape.du);
                if (!asked) {
                    EXPECT_TRUE(d.Marked(k, l)) << k << " " << l;
                    continue;
                }
                qd_point const want = k <= 1 && l <= 1 ? at3[k][l] : qd_point{0, 0, 0};
                EXPECT_EQ(want.x, d.cell[k][l].x) << k << " " << l;
                EXPECT_EQ(want.y, d.cell[k][l].y) << k << " " << l;
                EXPECT_EQ(want.z, d.cell[k][l].z) << k << " " << l;
            }
        }
    }
    // On the inner knot u = 2 side 1 takes the second piece and side 2 the
    // first: one point, two slopes in u.
    Derivs after, before;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 2.0, 0.0, 1, 1, 1, 1, 1, after.rows));
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 2.0, 0.0, 2, 1, 1, 1, 1, before.rows));
    for (Derivs const* d : {&after, &before}) {
        EXPECT_EQ(4.0, d->cell[0][0].x);
        EXPECT_EQ(2.0, d->cell[0][0].y);
        EXPECT_EQ(2.0, d->cell[0][0].z);
        EXPECT_EQ(0.0, d->cell[0][1].x);
        EXPECT_EQ(2.0, d->cell[0][1].y);
        EXPECT_EQ(-2.0, d->cell[0][1].z);
        EXPECT_TRUE(d->Marked(1, 1));
    }
    EXPECT_EQ(2.0, after.cell[1][0].x);
    EXPECT_EQ(-0.5, after.cell[1][0].z);
    EXPECT_EQ(2.0, before.cell[1][0].x);
    EXPECT_EQ(-1.0, before.cell[1][0].z);
    EXPECT_EQ(0.0, after.cell[1][0].y);
    EXPECT_EQ(0.0, before.cell[1][0].y);
}

TEST(MyNurbsSrfEval, BicubicBezierAtTheCentre)
{
    // With B = (1, 3, 3, 1) / 8 at 0.5: z = B1(u) B1(v) = 0.375^2; B1' = -0.75,
    // B1'' = -3, B1''' = 18; x = 3u and y = 3v.
    GkContext ctx(1000, 200, 200, 200);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational);
        // Equal weights give the non-rational surface.
        SurfacePtr s = rational ? BicubicBump(std::vector<double>(16, 2.0)) : BicubicBump();
        qd_point p;
        ASSERT_EQ(0, my_N_surevn(s.get(), 0.5, 0.5, 1, 1, &p));
        ExpectPoint(p, 1.5, 1.5, 0.140625);
        Derivs d;
        ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.5, 0.5, 1, 1, 0, 4, 3, d.rows));
        double const tol = 1e-11;
        ExpectPoint(d.cell[0][0], 1.5, 1.5, 0.140625, tol);
        ExpectPoint(d.cell[1][0], 3, 0, -0.28125, tol);
        ExpectPoint(d.cell[0][1], 0, 3, -0.28125, tol);
        ExpectPoint(d.cell[1][1], 0, 0, 0.5625, tol);
        ExpectPoint(d.cell[2][0], 0, 0, -1.125, tol);
        ExpectPoint(d.cell[2][1], 0, 0, 2.25, tol);
        ExpectPoint(d.cell[2][2], 0, 0, 9, tol);
        ExpectPoint(d.cell[3][0], 0, 0, 6.75, 1e-10);
        ExpectPoint(d.cell[4][0], 0, 0, 0, 1e-9);
        ExpectPoint(d.cell[4][3], 0, 0, 0, 1e-9);
    }
}

TEST(MyNurbsSrfEval, RationalCylinderHasExactRadius)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr s = Cylinder();
    for (double u : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) {
        for (double v : {0.0, 0.25, 1.0}) {
            qd_point p;
            ASSERT_EQ(0, my_N_surevn(s.get(), u, v, 1, 1, &p));
            EXPECT_NEAR(2.0, std::hypot(p.x, p.y), 1e-14);
            EXPECT_NEAR(3.0 * v, p.z, 1e-14);
            Derivs d;
            ASSERT_EQ(0, my_N_surder(&ctx, s.get(), u, v, 1, 1, 0, 2, 2, d.rows));
            EXPECT_NEAR(2.0, std::hypot(d.cell[0][0].x, d.cell[0][0].y), 1e-14);
            // The u tangent runs round the axis; v runs along it.
            EXPECT_NEAR(0.0, d.cell[1][0].x * p.x + d.cell[1][0].y * p.y, 1e-12);
            EXPECT_GT(std::hypot(d.cell[1][0].x, d.cell[1][0].y), 1.0);
            ExpectPoint(d.cell[0][1], 0, 0, 3);
            ExpectPoint(d.cell[1][1], 0, 0, 0);
            ExpectPoint(d.cell[0][2], 0, 0, 0);
            // The second u derivative against a central difference of the first.
            if (u > 0.01 && u < 0.99) {
                double const h = 1e-5;
                Derivs a, b;
                ASSERT_EQ(0, my_N_surder(&ctx, s.get(), u + h, v, 1, 1, 0, 1, 0, a.rows));
                ASSERT_EQ(0, my_N_surder(&ctx, s.get(), u - h, v, 1, 1, 0, 1, 0, b.rows));
                EXPECT_NEAR((a.cell[1][0].x - b.cell[1][0].x) / (2 * h), d.cell[2][0].x, 1e-5);
                EXPECT_NEAR((a.cell[1][0].y - b.cell[1][0].y) / (2 * h), d.cell[2][0].y, 1e-5);
            }
        }
    }
}

TEST(MyNurbsSrfEval, DomainCornerIsTheFirstControlPointWhateverTheSide)
{
    SurfacePtr s = Cylinder();
    qd_point p;
    ASSERT_EQ(0, my_N_surevn(s.get(), 0.0, 0.0, 2, 2, &p));
    ExpectPoint(p, 2, 0, 0, 0);
    ASSERT_EQ(0, my_N_surevn(s.get(), 0.0, 0.0, 3, 7, &p));
    ExpectPoint(p, 2, 0, 0, 0);
}

// On a domain end the rows whose basis value is 0 add nothing: their points
// are never read, yet a weight of 0 or below in a column that counts is
// refused as anywhere in the patch.
TEST(MyNurbsSrfEval, DomainEndRowsOutsideTheSumAreCheckedButNotRead)
{
    struct Case {
        char const* name;
        double u, v;
        std::function<void(qd_surface*)> spoil;
        bool refused;
    };
    double const nan = std::nan("");
    std::vector<Case> const cases = {
        {"negative weight in a row of basis 0 at u = 0", 0.0, 0.25,
         [](qd_surface* s) { s->net->rows[2][1].w = -1.0; }, true},
        {"zero weight in a row of basis 0 at u = 0", 0.0, 0.25, [](qd_surface* s) { s->net->rows[1][3].w = 0.0; },
         true},
        {"negative weight in a row of basis 0 at u = 1", 1.0, 0.25,
         [](qd_surface* s) { s->net->rows[2][1].w = -1.0; }, true},
        {"negative weight in a column of basis 0 at v = 0", 0.25, 0.0,
         [](qd_surface* s) { s->net->rows[2][1].w = -1.0; }, false},
        {"negative weight off the corner's row and column", 0.0, 0.0,
         [](qd_surface* s) { s->net->rows[2][1].w = -1.0; }, false},
        {"negative weight in a row outside the patch", 0.0, 0.25,
         [](qd_surface* s) { s->net->rows[4][1].w = -1.0; }, false},
        {"no numbers in the rows of basis 0 at u = 0", 0.0, 0.25,
         [nan](qd_surface* s) {
             for (int i = 1; i <= 3; ++i)
                 for (int j = 0; j <= 4; ++j)
                     s->net->rows[i][j] = {nan, nan, nan, s->net->rows[i][j].w};
         },
         false},
        {"no numbers in the rows of basis 0 at u = 1", 1.0, 0.75,
         [nan](qd_surface* s) {
             for (int i = 1; i <= 3; ++i)
                 for (int j = 0; j <= 4; ++j)
                     s->net->rows[i][j] = {nan, nan, nan, s->net->rows[i][j].w};
         },
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr const clean = Bicubic5(true);
        SurfacePtr spoilt = Bicubic5(true);
        c.spoil(spoilt.get());
        qd_point expected = {0.0, 0.0, 0.0};
        ASSERT_EQ(0, my_N_surevn(clean.get(), c.u, c.v, 1, 1, &expected));
        ReportCapture capture;
        qd_point p = {0.0, 0.0, 0.0};
        EXPECT_EQ(c.refused ? 1 : 0, my_N_surevn(spoilt.get(), c.u, c.v, 1, 1, &p));
        EXPECT_EQ(c.refused ? 1 : 0, capture.Count(QD_ERR_WEIGHT));
        if (!c.refused)
            EXPECT_EQ(0, std::memcmp(&expected, &p, sizeof p));
    }
}

// Points on the domain ends of nets of every degree pair up to 3 (the
// evaluation lays out each pair's loops whole): the end's row or column
// summed with the other direction's basis over the span the parameter is in,
// then divided by the summed weight. Knots, parameters, points and weights
// are small dyadic numbers, so that every basis value, product and sum is
// exact and the division, of the same exact numbers, rounds alike: the
// answer is the closed form to the bit. A weight of 0 where a basis value
// that is not 0 meets it is refused.
TEST(MyNurbsSrfEval, DomainEndPointsOfEveryDegreeAreTheirRowSums)
{
    // The basis of degree p at t by the recurrence, t inside [U[p], U[last - p]).
    auto basis = [](std::vector<double> const& U, int p, double t) {
        int const n = (int)U.size() - p - 2;
        std::vector<double> N(U.size() - 1, 0.0);
        if (t == U[n + 1]) {
            N[n] = 1.0;
            N.resize(n + 1);
            return N;
        }
        for (size_t i = 0; i + 1 < U.size(); ++i)
            N[i] = U[i] <= t && t < U[i + 1] ? 1.0 : 0.0;
        for (int d = 1; d <= p; ++d) {
            for (size_t i = 0; i + d + 1 < U.size(); ++i) {
                double const a = U[i + d] > U[i] ? (t - U[i]) / (U[i + d] - U[i]) * N[i] : 0.0;
                double const b =
                    U[i + d + 1] > U[i + 1] ? (U[i + d + 1] - t) / (U[i + d + 1] - U[i + 1]) * N[i + 1] : 0.0;
                N[i] = a + b;
            }
        }
        N.resize(n + 1);
        return N;
    };
    auto knots = [](int p, bool twoSpans) {
        std::vector<double> U(p + 1, 0.0);
        if (twoSpans)
            U.push_back(0.5);
        U.insert(U.end(), p + 1, 1.0);
        return U;
    };
    for (int p = 1; p <= 3; ++p) {
        for (int q = 1; q <= 3; ++q) {
            std::vector<double> const U = knots(p, q % 2 == 1), V = knots(q, p % 2 == 0);
            int const n = (int)U.size() - p - 2, m = (int)V.size() - q - 2;
            std::vector<qd_point> pts;
            std::vector<double> w;
            for (int i = 0; i <= n; ++i) {
                for (int j = 0; j <= m; ++j) {
                    pts.push_back({(double)(i + 2 * j), (double)(3 * i - j), (double)((i * j) % 5)});
                    w.push_back(1.0 + 0.5 * ((i + j) % 3));
                }
            }
            struct At {
                double u, v;
                int bad_i, bad_j; // the weight set to 0, or -1
                bool refused;
            };
            std::vector<At> const ats = {{0.0, 0.25, -1, -1, false}, {1.0, 0.75, -1, -1, false},
                                         {0.5, 0.0, -1, -1, false},  {0.25, 1.0, -1, -1, false},
                                         {0.0, 1.0, -1, -1, false},  {1.0, 0.25, n, 0, true},
                                         {0.75, 0.0, n, 0, true}};
            for (At const& at : ats) {
                SCOPED_TRACE(testing::Message() << "degrees " << p << " " << q << " at " << at.u << " " << at.v);
                SurfacePtr s = Make((short)p, (short)q, U, V, pts, w);
                if (at.bad_i >= 0)
                    s->net->rows[at.bad_i][at.bad_j].w = 0.0;
                std::vector<double> const Nu = basis(U, p, at.u), Nv = basis(V, q, at.v);
                qd_cpoint sum = {0.0, 0.0, 0.0, 0.0};
                for (int i = 0; i <= n; ++i) {
                    for (int j = 0; j <= m; ++j) {
                        double const f = Nu[i] * Nv[j];
                        qd_cpoint const& P = s->net->rows[i][j];
                        sum = {sum.x + f * P.x, sum.y + f * P.y, sum.z + f * P.z, sum.w + f * P.w};
                    }
                }
                ReportCapture capture;
                qd_point got = {7, 7, 7};
                ASSERT_EQ(at.refused ? 1 : 0, my_N_surevn(s.get(), at.u, at.v, 1, 1, &got));
                EXPECT_EQ(at.refused ? 1 : 0, capture.Count(QD_ERR_WEIGHT));
                if (at.refused)
                    continue;
                EXPECT_EQ(sum.x / sum.w, got.x);
                EXPECT_EQ(sum.y / sum.w, got.y);
                EXPECT_EQ(sum.z / sum.w, got.z);
            }
        }
    }
}

// Points of a domain edge over the prepared edge are the point evaluation's
// own: the same answer to the bit, and the same reports, whether the edge
// was taken or left to the point evaluation (not at a domain end, weights
// refused), for points on the edge, off it and outside the domain.
TEST(MyNurbsSrfEval, EdgePointsAreThePointEvaluationsOwn)
{
    struct Net {
        char const* name;
        std::function<SurfacePtr()> make;
    };
    double const nan = std::nan("");
    std::vector<Net> const nets = {
        {"bilinear", [] { return Bilinear(); }},
        {"bicubic", [] { return Bicubic5(false); }},
        {"rational bicubic", [] { return Bicubic5(true); }},
        {"rational cylinder", [] { return Cylinder(); }},
        {"two-dimensional bicubic",
         [] {
             SurfacePtr s = Bicubic5(false);
             for (int i = 0; i <= 4; ++i)
                 for (int j = 0; j <= 4; ++j)
                     s->net->rows[i][j].z = DBL_MAX;
             return s;
         }},
        {"negative weight inside", [] {
             SurfacePtr s = Bicubic5(true);
             s->net->rows[2][1].w = -1.0;
             return s;
         }},
        {"zero weight on the first row", [] {
             SurfacePtr s = Bicubic5(true);
             s->net->rows[0][3].w = 0.0;
             return s;
         }},
        {"negative weight on the last column", [] {
             SurfacePtr s = Bicubic5(true);
             s->net->rows[3][4].w = -2.0;
             return s;
         }},
        {"no numbers in the inner rows", [nan] {
             SurfacePtr s = Bicubic5(true);
             for (int i = 1; i <= 3; ++i)
                 for (int j = 0; j <= 4; ++j)
                     s->net->rows[i][j] = {nan, nan, nan, s->net->rows[i][j].w};
             return s;
         }},
        {"mixed rational and plain points", [] {
             SurfacePtr s = Bicubic5(true);
             s->net->rows[1][0].w = NO_W;
             s->net->rows[4][2].w = NO_W;
             return s;
         }},
    };
    double const values[] = {0.0, 1.0, 0.5};
    double const running[] = {-0.5, 0.0, 1e-17, 0.1, 0.25, 0.5, 0.6, 0.75, 1.0 - 1e-16, 1.0, 1.5};
    for (Net const& net : nets) {
        SurfacePtr const s = net.make();
        // The edges share the running parameter's basis, those of both
        // directions alike: it is taken only on its own knot vector.
        my_surface_running basis;
        for (int direction = 0; direction < 2; ++direction) {
            for (double value : values) {
                SCOPED_TRACE(std::string(net.name) + (direction ? " v = " : " u = ") + std::to_string(value));
                my_surface_edge edge;
                {
                    ReportCapture capture;
                    my_N_surevn_edge_prepare(s.get(), direction, value, edge);
                    EXPECT_EQ("", capture.Text());
                }
                // A net whose every point the edge reads is sound at a domain
                // end is taken.
                if (value == 0.5)
                    EXPECT_EQ(-1, edge.direction);
                if (std::string(net.name) == "bicubic")
                    EXPECT_EQ(value == 0.5 ? -1 : direction, edge.direction);
                for (double t : running) {
                    for (int off = 0; off < 2; ++off) {
                        double const fixed = off ? 0.3 : value;
                        double const u = direction == 0 ? fixed : t;
                        double const v = direction == 0 ? t : fixed;
                        SCOPED_TRACE(std::to_string(u) + ", " + std::to_string(v));
                        qd_point expected = {-7.0, -7.0, -7.0}, got = {-7.0, -7.0, -7.0};
                        std::string expectedText, gotText;
                        std::vector<long> expectedCodes, gotCodes;
                        short expectedAnswer, gotAnswer;
                        {
                            ReportCapture capture;
                            expectedAnswer = my_N_surevn(s.get(), u, v, 1, 1, &expected);
                            expectedText = capture.Text();
                            expectedCodes = capture.codes;
                        }
                        for (my_surface_running* shared : {(my_surface_running*)nullptr, &basis}) {
                            SCOPED_TRACE(shared ? "shared basis" : "own basis");
                            {
                                ReportCapture capture;
                                gotAnswer = my_N_surevn_edge(s.get(), edge, u, v, &got, shared);
                                gotText = capture.Text();
                                gotCodes = capture.codes;
                            }
                            EXPECT_EQ(expectedAnswer, gotAnswer);
                            EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof got));
                            EXPECT_EQ(expectedText, gotText);
                            EXPECT_EQ(expectedCodes, gotCodes);
                        }
                    }
                }
            }
        }
    }
}

TEST(MyNurbsSrfEval, SideFlagPicksThePieceAtAFullKnot)
{
    // Knot 1 of multiplicity p = 2 in u: both sides meet at control row 2;
    // the left piece leaves with slope 2 (1 -> 2), the right one with 4 (2 -> 4).
    std::vector<qd_point> pts;
    double const x[] = {0, 1, 2, 4, 8};
    for (double xi : x)
        for (int j = 0; j < 2; ++j)
            pts.push_back({xi, (double)j, 0.0});
    SurfacePtr s = Make(2, 1, {0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 1, 1}, pts);
    GkContext ctx(1000, 200, 200, 200);
    qd_point right, left;
    ASSERT_EQ(0, my_N_surevn(s.get(), 1.0, 0.5, 1, 1, &right));
    ASSERT_EQ(0, my_N_surevn(s.get(), 1.0, 0.5, 2, 1, &left));
    ExpectPoint(right, 2, 0.5, 0);
    ExpectPoint(left, 2, 0.5, 0);
    Derivs r, l;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 1.0, 0.5, 1, 1, 0, 1, 1, r.rows));
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 1.0, 0.5, 2, 1, 0, 1, 1, l.rows));
    EXPECT_NEAR(4.0, r.cell[1][0].x, 1e-12);
    EXPECT_NEAR(2.0, l.cell[1][0].x, 1e-12);
    ExpectPoint(r.cell[0][0], 2, 0.5, 0);
    ExpectPoint(l.cell[0][0], 2, 0.5, 0);
}

// At the two ends of the domain either side flag takes the end span, as the
// span search does: the last piece at the top, the first at the bottom. The
// full inner knot makes the two pieces leave with different slopes, so a
// wrong span shows in the first u derivative; the quarter cylinder checks the
// rational case against its control polygon's end tangents.
TEST(MyNurbsSrfEval, DerivativesAtTheDomainEndsComeFromTheEndPieces)
{
    std::vector<qd_point> pts;
    double const x[] = {0, 1, 2, 4, 8};
    for (double xi : x)
        for (int j = 0; j < 2; ++j)
            pts.push_back({xi, (double)j, 0.0});
    SurfacePtr knotted = Make(2, 1, {0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 1, 1}, pts);
    SurfacePtr cylinder = Cylinder();
    double const h = std::sqrt(0.5);
    struct Case {
        qd_surface const* s;
        double u, v;
        short sideU, sideV;
        qd_point point, du, dv, duv;
    };
    // Ends of a rational quadratic arc: S_u = 2 (w1 / w0) (P1 - P0) and
    // 2 (w1 / w2) (P2 - P1); the mixed derivative is 0 (straight in v).
    Case const cases[] = {
        {knotted.get(), 2.0, 0.5, 1, 1, {8, 0.5, 0}, {8, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {knotted.get(), 2.0, 0.5, 2, 2, {8, 0.5, 0}, {8, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {knotted.get(), 0.0, 1.0, 1, 2, {0, 1, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {knotted.get(), 0.0, 0.0, 2, 1, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {cylinder.get(), 0.0, 1.0, 1, 1, {2, 0, 3}, {0, 4 * h, 0}, {0, 0, 3}, {0, 0, 0}},
        {cylinder.get(), 0.0, 0.0, 2, 2, {2, 0, 0}, {0, 4 * h, 0}, {0, 0, 3}, {0, 0, 0}},
        {cylinder.get(), 1.0, 1.0, 1, 1, {0, 2, 3}, {-4 * h, 0, 0}, {0, 0, 3}, {0, 0, 0}},
        {cylinder.get(), 1.0, 0.5, 2, 1, {0, 2, 1.5}, {-4 * h, 0, 0}, {0, 0, 3}, {0, 0, 0}},
    };
    GkContext ctx(1000, 200, 200, 200);
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "u " << c.u << " v " << c.v << " sides " << c.sideU << " " << c.sideV);
        for (short triangular : {0, 1}) {
            Derivs d;
            ASSERT_EQ(0, my_N_surder(&ctx, c.s, c.u, c.v, c.sideU, c.sideV, triangular, 2, 2, d.rows));
            ExpectPoint(d.cell[0][0], c.point.x, c.point.y, c.point.z);
            ExpectPoint(d.cell[1][0], c.du.x, c.du.y, c.du.z);
            ExpectPoint(d.cell[0][1], c.dv.x, c.dv.y, c.dv.z);
            ExpectPoint(d.cell[1][1], c.duv.x, c.duv.y, c.duv.z);
            EXPECT_EQ(triangular == 1, d.Marked(2, 1));
        }
    }
}

TEST(MyNurbsSrfEval, UnknownSideAndOrdersFail)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr s = Bicubic5(false);
    ReportCapture capture;
    qd_point p;
    EXPECT_EQ(1, my_N_surevn(s.get(), 0.25, 0.25, 3, 1, &p));
    EXPECT_GE(capture.Count(13), 1);
    Derivs d;
    capture.Clear();
    EXPECT_EQ(1, my_N_surder(&ctx, s.get(), 0.25, 0.25, 1, 1, 0, 6, 0, d.rows));
    EXPECT_EQ(1, my_N_surder(&ctx, s.get(), 0.25, 0.25, 1, 1, 0, 0, -1, d.rows));
    EXPECT_TRUE(capture.codes.empty());
    EXPECT_TRUE(d.Marked(0, 0));
    EXPECT_EQ(1, ctx.SurderWorkspace().m_bEmpty);
}

TEST(MyNurbsSrfEval, HighestDegreeWorksAndThePlaneStaysExact)
{
    // Degree 31 both ways on the plane z = x + 2y: every point stays on it.
    std::vector<double> K(32, 0.0);
    K.resize(64, 1.0);
    std::vector<qd_point> pts;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            pts.push_back({i / 31.0, j / 31.0, i / 31.0 + 2.0 * j / 31.0});
    SurfacePtr s = Make(31, 31, K, K, pts);
    GkContext ctx(1000, 200, 200, 200);
    qd_point p;
    ASSERT_EQ(0, my_N_surevn(s.get(), 0.3, 0.6, 1, 1, &p));
    ExpectPoint(p, 0.3, 0.6, 1.5, 1e-12);
    Derivs d;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.3, 0.6, 1, 1, 1, 2, 2, d.rows));
    ExpectPoint(d.cell[0][0], 0.3, 0.6, 1.5, 1e-10);
    ExpectPoint(d.cell[1][0], 1, 0, 1, 1e-8);
    ExpectPoint(d.cell[0][1], 0, 1, 2, 1e-8);
    EXPECT_EQ(32, ctx.SurderWorkspace().m_lSize);
}

TEST(MyNurbsSrfEval, DifferenceEstimatesStepInsideTheSpan)
{
    SurfacePtr s = Bilinear();
    qd_point p, du, dv;
    ASSERT_EQ(0, my_N_surevn_approx(s.get(), 0.3, 0.4, 1, 1, 1e-8, &p, &du, &dv));
    ExpectPoint(p, 0.3, 0.4, 0.12);
    ExpectPoint(du, 1, 0, 0.4, 1e-6);
    ExpectPoint(dv, 0, 1, 0.3, 1e-6);
    // At the end of the span the step goes backward, the estimate still
    // points along increasing u.
    ASSERT_EQ(0, my_N_surevn_approx(s.get(), 1.0, 0.4, 1, 1, 1e-8, &p, &du, &dv));
    ExpectPoint(du, 1, 0, 0.4, 1e-6);
    ReportCapture capture;
    EXPECT_EQ(1, my_N_surevn_approx(s.get(), 0.5, 0.4, 1, 1, 2.0, &p, &du, &dv));
    EXPECT_TRUE(capture.codes.empty());
}

namespace {

// The coefficient table R[k][l][i][j] for orders 0..5 and a patch of up to
// 4 x 4 points, as three levels of pointers into one array.
struct Coefficients {
    double cell[6][6][4][4];
    double* level3[6][6][4];
    double** level2[6][6];
    double*** level1[6];
    Coefficients()
    {
        for (int k = 0; k < 6; ++k) {
            level1[k] = level2[k];
            for (int l = 0; l < 6; ++l) {
                level2[k][l] = level3[k][l];
                for (int i = 0; i < 4; ++i) {
                    level3[k][l][i] = cell[k][l][i];
                    for (int j = 0; j < 4; ++j)
                        cell[k][l][i][j] = 777.0;
                }
            }
        }
    }
    double**** R() { return level1; }
};

} // namespace

// Off the fast path (on a domain end, evaluated from outside it) the
// derivatives are the coefficient table of the surface's kind contracted
// with the patch's Euclidean points, bit for bit, whatever the degrees up to
// 3, the orders and the shape of the set asked for.
TEST(MyNurbsSrfEval, DomainEndDerivativesAreTheCoefficientTablesContracted)
{
    GkContext ctx(1000, 200, 200, 200);
    std::vector<qd_point> pts;
    for (double x : {0.0, 1.0, 2.0, 4.0, 8.0})
        for (int j = 0; j < 2; ++j)
            pts.push_back({x, (double)j, 0.25 * x * j});
    SurfacePtr const surfaces[] = {Bilinear(),      Bilinear({1, 2, 3, 4}), Cylinder(),
                                   BicubicBump(),   Bicubic5(false),        Bicubic5(true),
                                   Make(2, 1, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {0, 0, 1, 1}, pts)};
    // (u, v, side u, side v): every one leaves the domain on at least one side.
    struct At {
        double u, v;
        short su, sv;
    };
    At const ats[] = {{1.0, 0.3, 1, 1}, {0.0, 0.7, 2, 1}, {0.3, 1.0, 1, 1}, {0.6, 0.0, 2, 2},
                      {1.0, 1.0, 1, 1}, {0.0, 0.0, 2, 2}, {1.0, 0.0, 1, 2}, {0.5, 1.0, 2, 1}};
    struct Orders {
        long du, dv;
        short triangular;
    };
    Orders const orders[] = {{1, 1, 0}, {1, 1, 1}, {2, 2, 0}, {2, 2, 1}, {2, 1, 0}, {0, 2, 0}, {3, 3, 1}};
    for (SurfacePtr const& s : surfaces) {
        int const p = s->degree_u, q = s->degree_v;
        bool const rational = qd_U_issurr(s.get()) != 0;
        for (At const& at : ats) {
            for (Orders const& o : orders) {
                SCOPED_TRACE(testing::Message() << "degrees " << p << " " << q << " rational " << rational << " at "
                                                << at.u << " " << at.v << " orders " << o.du << " " << o.dv << " "
                                                << o.triangular);
                Derivs d;
                ASSERT_EQ(0, my_N_surder(&ctx, s.get(), at.u, at.v, at.su, at.sv, o.triangular, o.du, o.dv, d.rows));
                Coefficients c;
                long su = -1, sv = -1;
                ASSERT_EQ(0, rational ? my_N_kntasd(&ctx, s.get(), at.u, at.v, at.su, at.sv, o.triangular, o.du,
                                                    o.dv, c.R(), &su, &sv)
                                      : my_N_kntabd(&ctx, s.get(), at.u, at.v, at.su, at.sv, o.triangular, o.du,
                                                    o.dv, c.R(), &su, &sv));
                bool const triangle = o.triangular == 1 && o.du == o.dv;
                for (long k = 0; k <= o.du; ++k) {
                    for (long l = 0; l <= (triangle ? o.du - k : o.dv); ++l) {
                        double x = 0.0, y = 0.0, z = 0.0;
                        for (int i = 0; i <= p; ++i) {
                            for (int j = 0; j <= q; ++j) {
                                qd_cpoint const& P = s->net->rows[su - p + i][sv - q + j];
                                double const w = rational ? P.w : 1.0;
                                double const coefficient = c.cell[k][l][i][j];
                                x += coefficient * (rational ? P.x / w : P.x);
                                y += coefficient * (rational ? P.y / w : P.y);
                                z += coefficient * (rational ? P.z / w : P.z);
                            }
                        }
                        EXPECT_EQ(x, d.cell[k][l].x) << k << " " << l;
                        EXPECT_EQ(y, d.cell[k][l].y) << k << " " << l;
                        EXPECT_EQ(z, d.cell[k][l].z) << k << " " << l;
                    }
                }
            }
        }
    }
}

// The normals ask for the point and the first partials alone, which have a
// kernel of their own: its entries are those of a request of all orders up
// to 2, to the bit, and it writes nothing else.
TEST(MyNurbsSrfEval, FirstPartialsAreThoseOfTheFullOrders)
{
    GkContext ctx(1000, 200, 200, 200);
    double const h = std::sqrt(0.5);
    std::vector<qd_point> grid3, grid54;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            grid3.push_back({(double)i, (double)j, std::cos(i - 2.0 * j)});
    std::vector<double> w54;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            grid54.push_back({(double)i, 0.5 * j, std::sin(3.0 * i + j)});
            w54.push_back(1.0 + 0.25 * ((i * j) % 3));
        }
    }
    std::vector<double> const Q = {0, 0, 0, 1, 1, 1};
    std::vector<double> const Q2 = {0, 0, 0, 0.5, 1, 1, 1};
    std::vector<double> const K4 = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    SurfacePtr const surfaces[] = {Bilinear(),
                                   Bilinear({1, 2, 3, 4}),
                                   Cylinder(),
                                   BicubicBump(),
                                   Bicubic5(false),
                                   Bicubic5(true),
                                   Make(2, 2, Q, Q, grid3, {1, h, 1, h, 0.5, h, 1, h, 1}),
                                   Make(2, 2, Q, Q, grid3),
                                   Make(4, 2, K4, Q2, grid54, w54),
                                   Make(4, 2, K4, Q2, grid54)};
    struct At {
        double u, v;
        short su, sv;
    };
    // Inside the domain, on the inner knots 0.5 from either side, and off
    // the middle.
    At const ats[] = {{0.3, 0.6, 1, 1}, {0.71, 0.2, 2, 1}, {0.5, 0.5, 1, 1},
                      {0.5, 0.5, 2, 2}, {0.5, 0.25, 1, 2}, {0.125, 0.875, 2, 1}};
    for (SurfacePtr const& s : surfaces) {
        for (At const& at : ats) {
            SCOPED_TRACE(testing::Message() << "degrees " << s->degree_u << " " << s->degree_v << " rational "
                                            << qd_U_issurr(s.get()) << " at " << at.u << " " << at.v << " sides "
                                            << at.su << " " << at.sv);
            Derivs first, full;
            ASSERT_EQ(0, my_N_surder(&ctx, s.get(), at.u, at.v, at.su, at.sv, 1, 1, 1, first.rows));
            ASSERT_EQ(0, my_N_surder(&ctx, s.get(), at.u, at.v, at.su, at.sv, 0, 2, 2, full.rows));
            for (int k = 0; k < 2; ++k) {
                for (int l = 0; l < 2 - k; ++l) {
                    EXPECT_EQ(full.cell[k][l].x, first.cell[k][l].x) << k << " " << l;
                    EXPECT_EQ(full.cell[k][l].y, first.cell[k][l].y) << k << " " << l;
                    EXPECT_EQ(full.cell[k][l].z, first.cell[k][l].z) << k << " " << l;
                }
            }
            EXPECT_TRUE(first.Marked(1, 1));
            EXPECT_TRUE(first.Marked(0, 2));
            EXPECT_TRUE(first.Marked(2, 0));
        }
    }
}

TEST(MyNurbsSrfEval, CoefficientTablesOfABilinearPatch)
{
    GkContext ctx(1000, 200, 200, 200);
    double const u = 0.25, v = 0.75;
    // Linear basis functions at u and v and their slopes.
    double const Nu[2] = {1 - u, u}, Nv[2] = {1 - v, v}, Du[2] = {-1, 1}, Dv[2] = {-1, 1};

    SurfacePtr plain = Bilinear();
    Coefficients c;
    long su = -1, sv = -1;
    ASSERT_EQ(0, my_N_kntabd(&ctx, plain.get(), u, v, 1, 1, 0, 1, 1, c.R(), &su, &sv));
    EXPECT_EQ(1, su);
    EXPECT_EQ(1, sv);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(Nu[i] * Nv[j], c.cell[0][0][i][j]);
            EXPECT_EQ(Du[i] * Nv[j], c.cell[1][0][i][j]);
            EXPECT_EQ(Nu[i] * Dv[j], c.cell[0][1][i][j]);
            EXPECT_EQ(Du[i] * Dv[j], c.cell[1][1][i][j]);
        }
    }
    EXPECT_EQ(777.0, c.cell[2][0][0][0]);
    EXPECT_EQ(0, ctx.KntabdWorkspace().m_bEmpty);
    EXPECT_EQ(1, ctx.KntasdWorkspace().m_bEmpty);

    // Rational: R = a / W with a = Nu Nv w and W = sum of a, differentiated by
    // the quotient rule.
    double const w[2][2] = {{1, 2}, {3, 4}};
    SurfacePtr rational = Bilinear({1, 2, 3, 4});
    Coefficients r;
    ASSERT_EQ(0, my_N_kntasd(&ctx, rational.get(), u, v, 1, 1, 0, 1, 1, r.R(), &su, &sv));
    EXPECT_EQ(1, su);
    EXPECT_EQ(1, sv);
    double W = 0, Wu = 0, Wv = 0, Wuv = 0;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            W += Nu[i] * Nv[j] * w[i][j];
            Wu += Du[i] * Nv[j] * w[i][j];
            Wv += Nu[i] * Dv[j] * w[i][j];
            Wuv += Du[i] * Dv[j] * w[i][j];
        }
    }
    EXPECT_EQ(2.25, W);
    double sums[2][2] = {{0, 0}, {0, 0}};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            double const a = Nu[i] * Nv[j] * w[i][j];
            double const au = Du[i] * Nv[j] * w[i][j];
            double const av = Nu[i] * Dv[j] * w[i][j];
            double const auv = Du[i] * Dv[j] * w[i][j];
            EXPECT_NEAR(a / W, r.cell[0][0][i][j], 1e-15);
            EXPECT_NEAR((au * W - a * Wu) / (W * W), r.cell[1][0][i][j], 1e-15);
            EXPECT_NEAR((av * W - a * Wv) / (W * W), r.cell[0][1][i][j], 1e-15);
            EXPECT_NEAR((auv * W * W - au * Wv * W - av * Wu * W - a * Wuv * W + 2 * a * Wu * Wv) / (W * W * W),
                        r.cell[1][1][i][j], 1e-15);
            for (int k = 0; k < 2; ++k)
                for (int l = 0; l < 2; ++l)
                    sums[k][l] += r.cell[k][l][i][j];
        }
    }
    // The rational basis functions sum to 1, so their derivatives sum to 0.
    EXPECT_NEAR(1.0, sums[0][0], 1e-15);
    EXPECT_NEAR(0.0, sums[1][0], 1e-15);
    EXPECT_NEAR(0.0, sums[0][1], 1e-15);
    EXPECT_NEAR(0.0, sums[1][1], 1e-15);
    EXPECT_NEAR(-5.0 / 27.0, r.cell[1][0][0][0], 1e-15);
    EXPECT_EQ(0, ctx.KntasdWorkspace().m_bEmpty);

    // Orders above 5 are refused without a message and without a write.
    ReportCapture capture;
    Coefficients untouched;
    EXPECT_EQ(1, my_N_kntabd(&ctx, plain.get(), u, v, 1, 1, 0, 6, 1, untouched.R(), &su, &sv));
    EXPECT_EQ(1, my_N_kntasd(&ctx, rational.get(), u, v, 1, 1, 0, 1, 6, untouched.R(), &su, &sv));
    EXPECT_TRUE(capture.codes.empty());
    EXPECT_EQ(777.0, untouched.cell[0][0][0][0]);
}

TEST(MyNurbsSrfEval, UnknownSideFailsEveryEvaluatorWithOneReport)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr s = Bicubic5(true);
    for (auto sides : {std::make_pair(3, 1), std::make_pair(1, 0), std::make_pair(2, -1)}) {
        SCOPED_TRACE(sides.first * 10 + sides.second);
        short const a = (short)sides.first, b = (short)sides.second;
        qd_point p = {5, 5, 5}, du, dv;
        Derivs d;
        ReportCapture capture;
        EXPECT_EQ(1, my_N_surevn(s.get(), 0.25, 0.75, a, b, &p));
        EXPECT_EQ(1, capture.Count(13));
        EXPECT_EQ(5.0, p.x);
        EXPECT_EQ(1, my_N_surevn_approx(s.get(), 0.25, 0.75, a, b, 1e-8, &p, &du, &dv));
        EXPECT_EQ(2, capture.Count(13));
        EXPECT_EQ(1, my_N_surder(&ctx, s.get(), 0.25, 0.75, a, b, 0, 1, 1, d.rows));
        EXPECT_EQ(3, capture.Count(13));
        EXPECT_EQ(3UL, capture.codes.size());
        EXPECT_TRUE(d.Marked(0, 0));
    }
}

TEST(MyNurbsSrfEval, TwoDimensionalPointsAndExactBasisValues)
{
    // z = 5 everywhere but at point (1, 1), which is two-dimensional.
    SurfacePtr s = Make(1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {{0, 0, 5}, {0, 1, 5}, {1, 0, 5}, {1, 1, 5}});
    s->net->rows[1][1].z = DBL_MAX;
    qd_point p;
    // Where the point contributes, the sum is two-dimensional: z = 0.
    ASSERT_EQ(0, my_N_surevn(s.get(), 0.5, 0.5, 1, 1, &p));
    ExpectPoint(p, 0.5, 0.5, 0);
    ASSERT_EQ(0, my_N_surevn(s.get(), 0.25, 1.0, 1, 1, &p));
    ExpectPoint(p, 0.25, 1, 0);
    // A basis value of exactly 0 leaves it out.
    ASSERT_EQ(0, my_N_surevn(s.get(), 0.0, 0.5, 1, 1, &p));
    ExpectPoint(p, 0, 0.5, 5);
    ASSERT_EQ(0, my_N_surevn(s.get(), 1.0, 0.0, 1, 1, &p));
    ExpectPoint(p, 1, 0, 5);
    ASSERT_EQ(0, my_N_surevn(s.get(), 0.5, 0.0, 2, 2, &p));
    ExpectPoint(p, 0.5, 0, 5);
    // The derivative path works on Euclidean patch points, where that point
    // has z = 0: z = 5 (1 - uv) at (0.5, 0.5).
    GkContext ctx(1000, 200, 200, 200);
    Derivs d;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.5, 0.5, 1, 1, 0, 1, 1, d.rows));
    ExpectPoint(d.cell[0][0], 0.5, 0.5, 3.75);
    ExpectPoint(d.cell[1][0], 1, 0, -2.5);
    ExpectPoint(d.cell[1][1], 0, 0, -5);
}

TEST(MyNurbsSrfEval, RationalDifferenceEstimatesFollowTheDerivatives)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr s = Cylinder();
    for (double u : {0.3, 1.0}) {
        SCOPED_TRACE(u);
        qd_point p, du, dv;
        ASSERT_EQ(0, my_N_surevn_approx(s.get(), u, 1.0, 1, 1, 1e-8, &p, &du, &dv));
        Derivs d;
        ASSERT_EQ(0, my_N_surder(&ctx, s.get(), u, 1.0, 1, 1, 0, 1, 1, d.rows));
        ExpectPoint(p, d.cell[0][0].x, d.cell[0][0].y, d.cell[0][0].z, 1e-14);
        ExpectPoint(du, d.cell[1][0].x, d.cell[1][0].y, d.cell[1][0].z, 1e-6);
        ExpectPoint(dv, 0, 0, 3, 1e-6);
    }
}

TEST(MyNurbsSrfEval, EuclideanPatchPoints)
{
    SurfacePtr s = Cylinder();
    s->net->rows[2][1].z = DBL_MAX;
    qd_point storage[3][2];
    qd_point* rows[3] = {storage[0], storage[1], storage[2]};
    qd_enet view = {99, 99, rows};
    EXPECT_EQ(1, my_U_mapcnt(s.get(), 1, 0, 0, 1, &view));
    EXPECT_EQ(1, my_U_mapcnt(s.get(), 0, 3, 0, 1, &view));
    EXPECT_EQ(99, view.last_u);
    ASSERT_EQ(0, my_U_mapcnt(s.get(), 0, 2, 0, 1, &view));
    EXPECT_EQ(2, view.last_u);
    EXPECT_EQ(1, view.last_v);
    ExpectPoint(storage[1][1], 2, 2, 3);
    ExpectPoint(storage[2][1], 0, 2, 0);
    qd_enet empty = {0, 0, nullptr};
    EXPECT_EQ(1, my_U_mapcnt(s.get(), 0, 2, 0, 1, &empty));
}

// ---------------------------------------------------------------------------
// Scratch tables kept in the context

TEST(MyNurbsSrfScratch, FirstEvaluationAllocatesLaterOnesDoNot)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr plain = Bicubic5(false);
    SurfacePtr rational = Bicubic5(true);
    Derivs d;
    ASSERT_EQ(0, my_N_surder(&ctx, plain.get(), 0.3, 0.7, 1, 1, 0, 2, 2, d.rows));
    EXPECT_EQ(0, ctx.SurderWorkspace().m_bEmpty);
    EXPECT_EQ(32, ctx.SurderWorkspace().m_lSize);
    EXPECT_EQ(0, ctx.KntabdWorkspace().m_bEmpty);
    EXPECT_EQ(32, ctx.KntabdWorkspace().m_lSize);
    EXPECT_EQ(1, ctx.KntasdWorkspace().m_bEmpty);
    ASSERT_EQ(0, my_N_surder(&ctx, rational.get(), 0.3, 0.7, 1, 1, 0, 2, 2, d.rows));
    EXPECT_EQ(0, ctx.KntasdWorkspace().m_bEmpty);
    EXPECT_EQ(32, ctx.KntasdWorkspace().m_lSize);
    void* tables = ctx.SurderWorkspace().m_pBuffers[3];

    qd_point expected = d.cell[1][1];
    {
        NoAllocations none(-1);
        for (int i = 0; i < 3; ++i) {
            Derivs e;
            ASSERT_EQ(0, my_N_surder(&ctx, rational.get(), 0.3, 0.7, 1, 1, 0, 5, 5, e.rows));
            ExpectPoint(e.cell[1][1], expected.x, expected.y, expected.z, 1e-12);
            qd_point p, du, dv;
            ASSERT_EQ(0, my_N_surevn(rational.get(), 0.3, 0.7, 1, 1, &p));
            ExpectPoint(p, e.cell[0][0].x, e.cell[0][0].y, e.cell[0][0].z, 1e-12);
            ASSERT_EQ(0, my_N_surder(&ctx, plain.get(), 0.1, 0.9, 2, 2, 1, 3, 3, e.rows));
            ASSERT_EQ(0, my_N_surevn_approx(plain.get(), 0.3, 0.7, 1, 1, 1e-8, &p, &du, &dv));
        }
    }
    EXPECT_EQ(tables, ctx.SurderWorkspace().m_pBuffers[3]);
}

TEST(MyNurbsSrfScratch, AGroupTooSmallForTheDegreeIsMadeAgain)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr s = BicubicBump();
    Derivs d;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.5, 0.5, 1, 1, 0, 1, 1, d.rows));
    // As left by a context that only ever saw degree 2.
    ctx.SurderWorkspace().m_lSize = 2;
    ctx.KntabdWorkspace().m_lSize = 2;
    Derivs e;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.5, 0.5, 1, 1, 0, 1, 1, e.rows));
    EXPECT_EQ(5, ctx.SurderWorkspace().m_lSize);
    EXPECT_EQ(5, ctx.KntabdWorkspace().m_lSize);
    ExpectPoint(e.cell[1][1], 0, 0, 0.5625, 1e-12);
}

// Nothing read from the tables survives from an earlier call: storage
// filled with NaN between two calls (as a fresh, uncleared context may hold
// anything) gives the same coefficients and derivatives bit for bit.
TEST(MyNurbsSrfScratch, LeftoverTableContentsChangeNothing)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr plain = Bicubic5(false);
    SurfacePtr rational = Bicubic5(true);
    double const u = 0.3, v = 0.7;
    long su = 0, sv = 0;
    Coefficients c0, r0;
    Derivs d0, e0;
    ASSERT_EQ(0, my_N_kntabd(&ctx, plain.get(), u, v, 1, 1, 0, 5, 5, c0.R(), &su, &sv));
    ASSERT_EQ(0, my_N_kntasd(&ctx, rational.get(), u, v, 2, 2, 0, 5, 5, r0.R(), &su, &sv));
    ASSERT_EQ(0, my_N_surder(&ctx, plain.get(), u, v, 1, 1, 0, 5, 5, d0.rows));
    ASSERT_EQ(0, my_N_surder(&ctx, rational.get(), u, v, 2, 2, 1, 3, 3, e0.rows));

    auto poison = [](void* block, unsigned long bytes) { std::memset(block, 0xff, bytes); };
    unsigned long const row = (unsigned long)ctx.SurderWorkspace().m_lSize + 1;
    ASSERT_EQ(33u, row);
    GkEvalWorkspace<4>& basis = ctx.KntabdWorkspace();
    poison(basis.m_pBuffers[2], 6 * row * sizeof(double));
    poison(basis.m_pBuffers[3], 6 * row * sizeof(double));
    GkEvalWorkspace<8>& weights = ctx.KntasdWorkspace();
    poison(weights.m_pBuffers[1], 36 * sizeof(double));
    poison(weights.m_pBuffers[3], 36 * sizeof(int));
    poison(weights.m_pBuffers[6], 6 * row * sizeof(double));
    poison(weights.m_pBuffers[7], 6 * row * sizeof(double));
    GkEvalWorkspace<6>& assembly = ctx.SurderWorkspace();
    poison(assembly.m_pBuffers[3], 36 * row * row * sizeof(double));
    poison(assembly.m_pBuffers[5], row * row * sizeof(qd_point));

    Coefficients c1, r1;
    Derivs d1, e1;
    ASSERT_EQ(0, my_N_kntabd(&ctx, plain.get(), u, v, 1, 1, 0, 5, 5, c1.R(), &su, &sv));
    ASSERT_EQ(0, my_N_kntasd(&ctx, rational.get(), u, v, 2, 2, 0, 5, 5, r1.R(), &su, &sv));
    ASSERT_EQ(0, my_N_surder(&ctx, plain.get(), u, v, 1, 1, 0, 5, 5, d1.rows));
    ASSERT_EQ(0, my_N_surder(&ctx, rational.get(), u, v, 2, 2, 1, 3, 3, e1.rows));
    EXPECT_EQ(0, std::memcmp(c0.cell, c1.cell, sizeof c0.cell));
    EXPECT_EQ(0, std::memcmp(r0.cell, r1.cell, sizeof r0.cell));
    EXPECT_EQ(0, std::memcmp(d0.cell, d1.cell, sizeof d0.cell));
    EXPECT_EQ(0, std::memcmp(e0.cell, e1.cell, sizeof e0.cell));
    EXPECT_FALSE(std::isnan(r1.cell[5][5][3][3]));
}

TEST(MyNurbsSrfScratch, ExhaustionLeavesAGroupUnallocated)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr plain = Bicubic5(false);
    SurfacePtr rational = Bicubic5(true);
    Derivs d;
    {
        NoAllocations none(1);
        EXPECT_THROW(my_N_surder(&ctx, plain.get(), 0.3, 0.7, 1, 1, 0, 1, 1, d.rows), std::bad_alloc);
    }
    EXPECT_EQ(1, ctx.SurderWorkspace().m_bEmpty);
    ASSERT_EQ(0, my_N_surder(&ctx, rational.get(), 0.3, 0.7, 1, 1, 0, 1, 1, d.rows));
    {
        // Assembly and rational groups exist; the basis group cannot be had.
        NoAllocations none(-1);
        EXPECT_THROW(my_N_surder(&ctx, plain.get(), 0.3, 0.7, 1, 1, 0, 1, 1, d.rows), std::bad_alloc);
    }
    EXPECT_EQ(1, ctx.KntabdWorkspace().m_bEmpty);
    EXPECT_EQ(0, ctx.SurderWorkspace().m_bEmpty);
    ASSERT_EQ(0, my_N_surder(&ctx, plain.get(), 0.3, 0.7, 1, 1, 0, 1, 1, d.rows));
    EXPECT_EQ(0, ctx.KntabdWorkspace().m_bEmpty);
}

TEST(MyNurbsSrfScratch, PoolCheckingIsPutBack)
{
    GkMemPool* pool = new GkMemPool();
    GkContext ctx(pool, 1000, 200, 200, 200);
    SurfacePtr s = Bicubic5(true);
    Derivs d;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.3, 0.7, 1, 1, 0, 1, 1, d.rows));
    EXPECT_EQ(1, pool->GetMemoryChecking());
    pool->SetMemoryChecking(0);
    ctx.KntasdWorkspace().m_lSize = 1;
    ASSERT_EQ(0, my_N_surder(&ctx, s.get(), 0.3, 0.7, 1, 1, 0, 1, 1, d.rows));
    EXPECT_EQ(0, pool->GetMemoryChecking());
}

// ---------------------------------------------------------------------------
// Surface objects

TEST(MyNurbsSrfObject, DefaultSurfaceHasNoPoints)
{
    GkSurface surface;
    surface.OnStack(nullptr);
    ReportCapture capture;
    GkVector3d p;
    EXPECT_EQ(1001, surface.EvaluatePoint(GkVector2d(0.5, 0.5), p));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_NE(std::string::npos, capture.Text().find("GkSurface("));
}

TEST(MyNurbsSrfObject, NaturalDomainRunsFromFirstToLastKnot)
{
    std::vector<qd_point> pts(6, qd_point{0, 0, 0});
    SurfacePtr s = Make(1, 1, {0, 0, 1, 2, 2}, {5, 5, 6, 6}, pts);
    GkBSplineSurface surface(s.get(), 1);
    surface.OnStack(nullptr);
    GkExtent2d const d = surface.GetNaturalUVDomain();
    EXPECT_EQ(0.0, d.GetMin().x);
    EXPECT_EQ(5.0, d.GetMin().y);
    EXPECT_EQ(2.0, d.GetMax().x);
    EXPECT_EQ(6.0, d.GetMax().y);
}

TEST(MyNurbsSrfObject, PointQueryClampsUnlessPowerBasis)
{
    SurfacePtr s = Bilinear();
    GkBSplineSurface surface(s.get(), 1);
    surface.OnStack(nullptr);
    GkVector3d p;
    ASSERT_EQ(1000, surface.EvaluatePoint(GkVector2d(-1.0, 0.5), p));
    EXPECT_EQ(0.0, p.x);
    EXPECT_EQ(0.5, p.y);
    // Outside by no more than round-off, the point is evaluated where it lies.
    ASSERT_EQ(1000, surface.EvaluatePoint(GkVector2d(-1e-13, 1.0 + 1e-13), p));
    EXPECT_NEAR(-1e-13, p.x, 1e-18);
    EXPECT_NEAR(1.0 + 1e-13, p.y, 1e-15);
    ASSERT_EQ(1000, surface.EvaluatePoint(GkVector2d(-1e-9, 1.0 + 1e-9), p));
    EXPECT_EQ(0.0, p.x);
    EXPECT_EQ(1.0, p.y);
    ASSERT_EQ(1000, surface.EvaluatePoint(GkVector2d(0.25, 0.5), p));
    EXPECT_EQ(0.25, p.x);
    EXPECT_EQ(0.125, p.z);
    ASSERT_EQ(1000, surface.EvaluatePoint(GkVector2d(3.0, 2.0), p));
    EXPECT_EQ(1.0, p.x);
    EXPECT_EQ(1.0, p.z);
    // The same net read as power-basis coefficients: a00 = 0, a01 = (0,1,0),
    // a10 = (1,0,0), a11 = (1,1,1): S(2, 3) = (2 + 6, 3 + 6, 6).
    surface.SetBSplineSurfaceForm(GK_BSPLINE_SURFACE_FORM_POWER_BASIS);
    ASSERT_EQ(1000, surface.EvaluatePoint(GkVector2d(2.0, 3.0), p));
    EXPECT_EQ(8.0, p.x);
    EXPECT_EQ(9.0, p.y);
    EXPECT_EQ(6.0, p.z);
}

TEST(MyNurbsSrfObject, RecordFailureIsReported)
{
    SurfacePtr s = Bilinear();
    s->degree_u = 32;
    GkBSplineSurface surface(s.get(), 1);
    surface.OnStack(nullptr);
    ReportCapture capture;
    GkVector3d p;
    EXPECT_EQ(1001, surface.EvaluatePoint(GkVector2d(0.5, 0.5), p));
    EXPECT_EQ(1, capture.Count(QD_ERR_DEGREE));
    EXPECT_EQ(1, capture.Count(1001));
    std::string const text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("my_nurbs_srf("));
    EXPECT_NE(std::string::npos, text.find("Error #     3"));
    EXPECT_NE(std::string::npos, text.find("GkBSplineSurface("));
}

TEST(MyNurbsSrfObject, OwnedRecordGoesWithTheObjectBorrowedOneStays)
{
    GkContext ctx(1000, 200, 200, 200);
    SurfacePtr kept = Bilinear();
    GkBSplineSurface* borrowed = new (ctx) GkBSplineSurface(kept.get(), 1);
    delete borrowed;
    EXPECT_EQ(1.0, kept->net->rows[1][1].z);
    // The owner frees its record (a leak would show under the sanitizer).
    qd_surface* owned = my_allocate_and_copy_nurb_surface(kept.get(), ctx.GetMemPool());
    GkBSplineSurface* owner = new (ctx) GkBSplineSurface(owned, 0);
    GkVector3d p;
    EXPECT_EQ(1000, owner->EvaluatePoint(GkVector2d(0.5, 0.5), p));
    EXPECT_EQ(0.25, p.z);
    delete owner;
}

namespace {
int s_escapePolls = 0;
int CountEscapePoll()
{
    ++s_escapePolls;
    return 0;
}
} // namespace

TEST(MyNurbsSrfObject, EscapeCallbackIsPolledOnceInTenThousand)
{
    SurfacePtr s = Bilinear();
    GkBSplineSurface surface(s.get(), 1);
    surface.OnStack(nullptr);
    s_escapePolls = 0;
    gkos_SetExcapeCallback(&CountEscapePoll);
    GkVector3d p;
    for (int i = 0; i < 10000; ++i)
        surface.EvaluatePoint(GkVector2d(0.5, 0.5), p);
    gkos_SetExcapeCallback(nullptr);
    EXPECT_EQ(1, s_escapePolls);
}

// The iso curve's points at an edge, over the edge and as the iso curve
// gives them: the same bits, answers, reports and evaluation counts, for a
// surface whose record is sound and one whose record fails.
TEST(MyNurbsSrfObject, EdgePointsAreTheIsoCurvesPoints)
{
    struct Case {
        char const* name;
        std::function<SurfacePtr()> make;
    };
    std::vector<Case> const cases = {
        {"rational bicubic", [] { return Bicubic5(true); }},
        {"negative weight", [] {
             SurfacePtr s = Bicubic5(true);
             s->net->rows[0][2].w = -1.0;
             return s;
         }},
        {"degree too high", [] {
             SurfacePtr s = Bilinear();
             s->degree_u = 32;
             return s;
         }},
    };
    for (Case const& c : cases) {
        SurfacePtr const s = c.make();
        GkBSplineSurface surface(s.get(), 1);
        surface.OnStack(nullptr);
        for (GkSurfParamType fixed : {GK_SURF_PARAM_U, GK_SURF_PARAM_V}) {
            my_surface_running running;
            for (double value : {-1.0, 0.0, 1.0, 2.0}) {
                SCOPED_TRACE(std::string(c.name) + (fixed == GK_SURF_PARAM_U ? " u = " : " v = ") +
                             std::to_string(value));
                GkIsoCurve iso(surface, fixed, value, 1);
                iso.OnStack(nullptr);
                GkSurfaceEdgePoints edge(surface, fixed, value, &running);
                for (double t : {-0.25, 0.0, 0.3, 0.5, 0.9, 1.0, 1.25}) {
                    GkVector3d expected(-7.0, -7.0, -7.0), got(-7.0, -7.0, -7.0);
                    long expectedAnswer, gotAnswer;
                    std::vector<long> expectedCodes, gotCodes;
                    unsigned long const before = gksurf_GetSurfEvalCount();
                    {
                        ReportCapture capture;
                        expectedAnswer = iso.EvaluatePoint(t, expected);
                        expectedCodes = capture.codes;
                    }
                    unsigned long const between = gksurf_GetSurfEvalCount();
                    {
                        ReportCapture capture;
                        gotAnswer = edge.EvaluatePoint(t, got);
                        gotCodes = capture.codes;
                    }
                    EXPECT_EQ(between - before, gksurf_GetSurfEvalCount() - between);
                    EXPECT_EQ(expectedAnswer, gotAnswer);
                    EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof got));
                    EXPECT_EQ(expectedCodes, gotCodes);
                }
            }
        }
    }
}

// The recognisers answer a record again only from one the same to the bit:
// any bit of a knot, a point or a weight, or the degree or a count, tells
// them apart.
TEST(MyNurbsSrfRecordBits, OnlyTheSameRecordToTheBitIsTheSame)
{
    double const knots[6] = {0, 0, 0, 1, 1, 1};
    qd_cpoint const points[3] = {{1, 0, 0, 1}, {1, 1, 0, 0.7071067811865476}, {0, 1, 0, 1}};
    struct Case {
        char const* name;
        std::function<void(qd_curve&, double*, qd_cpoint*)> edit;
        bool same;
    };
    std::vector<Case> const cases = {
        {"unchanged", [](qd_curve&, double*, qd_cpoint*) {}, true},
        {"negative zero knot", [](qd_curve&, double* U, qd_cpoint*) { U[0] = -0.0; }, false},
        {"last knot one ulp less", [](qd_curve&, double* U, qd_cpoint*) { U[5] = std::nextafter(1.0, 0.0); }, false},
        {"weight one ulp more", [](qd_curve&, double*, qd_cpoint* P) { P[1].w = std::nextafter(P[1].w, 2.0); },
         false},
        {"last point's z", [](qd_curve&, double*, qd_cpoint* P) { P[2].z = 1e-300; }, false},
        {"degree", [](qd_curve& c, double*, qd_cpoint*) { c.degree = 3; }, false},
        {"one point fewer", [](qd_curve& c, double*, qd_cpoint*) { c.polygon->last = 1; }, false},
        {"one knot fewer", [](qd_curve& c, double*, qd_cpoint*) { c.knotvector->last = 4; }, false},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        double U[6], V[6];
        qd_cpoint P[3], Q[3];
        std::memcpy(U, knots, sizeof U);
        std::memcpy(V, knots, sizeof V);
        std::memcpy(P, points, sizeof P);
        std::memcpy(Q, points, sizeof Q);
        qd_knotvector ku = {5, U}, kv = {5, V};
        qd_cpolygon pu = {2, P}, pv = {2, Q};
        qd_curve kept = {&pu, 2, &ku}, asked = {&pv, 2, &kv};
        GkCurveRecordBits bits;
        ASSERT_TRUE(bits.Keep(&kept));
        k.edit(asked, V, Q);
        EXPECT_EQ(k.same, bits.Same(&asked));
        // The kept bits are a copy: the kept record may be cut over after.
        k.edit(kept, U, P);
        EXPECT_EQ(k.same, bits.Same(&asked));
        EXPECT_EQ(k.same, bits.Same(&kept));
    }
}

TEST(MyNurbsSrfRecordBits, RecordsWithoutTheirPartsOrTooLargeAreNotKept)
{
    std::vector<double> U(200, 0.0);
    for (std::size_t i = 100; i < U.size(); ++i)
        U[i] = 1.0;
    std::vector<qd_cpoint> P(197, qd_cpoint{0, 0, 0, 1});
    qd_knotvector k = {199, U.data()};
    qd_cpolygon p = {196, P.data()};
    qd_curve large = {&p, 2, &k};
    GkCurveRecordBits bits;
    EXPECT_FALSE(bits.Keep(&large));
    EXPECT_FALSE(bits.Kept());
    EXPECT_FALSE(bits.Same(&large));
    qd_curve empty = {nullptr, 2, &k};
    EXPECT_FALSE(bits.Keep(&empty));
    EXPECT_FALSE(bits.Keep(nullptr));
    // A record that fits exactly is kept.
    qd_knotvector k2 = {39, U.data()};
    qd_cpolygon p2 = {37, P.data()};
    qd_curve fits = {&p2, 2, &k2};
    EXPECT_TRUE(bits.Keep(&fits));
    EXPECT_TRUE(bits.Same(&fits));
    // A failed keep forgets what was kept before.
    EXPECT_FALSE(bits.Keep(&large));
    EXPECT_FALSE(bits.Same(&fits));
}
