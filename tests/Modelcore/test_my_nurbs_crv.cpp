// Single-block curve records, curve evaluation and single basis functions.

#include "my_nurbs_crv.h"
#include "../../Modelcore/src/my_nurbs_crv_copy_internal.h"

#include "gkos_memory.h"
#include "support/GkTestSupport.h"
#include "support/MyNurbsCurveFixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace nurbs_fixtures;

// A curve record over caller-held arrays (any degree, no size checks).
struct RawCurve {
    RawCurve(std::vector<qd_cpoint> pts, short degree, std::vector<double> kn) : points(pts), knots(kn)
    {
        polygon = {(int32_t)points.size() - 1, points.data()};
        kv = {(int32_t)knots.size() - 1, knots.data()};
        c = {&polygon, degree, &kv};
    }
    std::vector<qd_cpoint> points;
    std::vector<double> knots;
    qd_cpolygon polygon;
    qd_knotvector kv;
    qd_curve c;
};

void ExpectPoint(double x, double y, double z, qd_point const& p, double tol = 1e-12)
{
    EXPECT_NEAR(x, p.x, tol);
    EXPECT_NEAR(y, p.y, tol);
    EXPECT_NEAR(z, p.z, tol);
}

bool Inside(void const* block, unsigned long size, void const* p)
{
    char const* b = static_cast<char const*>(block);
    char const* q = static_cast<char const*>(p);
    return q >= b && q < b + size;
}

} // namespace

// ---------------------------------------------------------------------------
// Single-block records

TEST(MyNurbsCrvBlock, LayoutOfALinearCurve)
{
    // Three records (24 + 16 + 16), 4 knots, 2 control points.
    EXPECT_EQ(56UL + 32UL + 64UL, my_compute_nurb_curve_size(1, 3));
    qd_curve* c = my_allocate_nurb_curve(1, 1, 3, nullptr);
    ASSERT_NE(nullptr, c);
    char* base = reinterpret_cast<char*>(c);
    EXPECT_EQ(base + 24, reinterpret_cast<char*>(c->polygon));
    EXPECT_EQ(base + 40, reinterpret_cast<char*>(c->knotvector));
    EXPECT_EQ(base + 56, reinterpret_cast<char*>(c->knotvector->knots));
    EXPECT_EQ(base + 88, reinterpret_cast<char*>(c->polygon->points));
    EXPECT_EQ(1, c->degree);
    EXPECT_EQ(1, c->polygon->last);
    EXPECT_EQ(3, c->knotvector->last);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(0.0, c->knotvector->knots[i]);
    for (int i = 0; i <= 1; ++i) {
        EXPECT_EQ(0.0, c->polygon->points[i].x);
        EXPECT_EQ(0.0, c->polygon->points[i].w);
    }
    gkos_Free(c, nullptr);

    // Odd counts keep every part 8-byte aligned: 5 knots take 40 bytes.
    EXPECT_EQ(56UL + 40UL + 32UL * 1, my_compute_nurb_curve_size(0, 4));
}

TEST(MyNurbsCrvBlock, InitLaysOutWithoutClearing)
{
    alignas(8) unsigned char memory[512];
    for (auto& b : memory)
        b = 0xAB;
    qd_curve* c = reinterpret_cast<qd_curve*>(memory);
    ASSERT_LE(my_compute_nurb_curve_size(3, 6), sizeof memory);
    EXPECT_EQ(0, my_init_nurb_curve_memory(c, 3, 2, 6));
    EXPECT_EQ(2, c->degree);
    EXPECT_EQ(3, c->polygon->last);
    EXPECT_EQ(6, c->knotvector->last);
    unsigned char const* knot = reinterpret_cast<unsigned char const*>(c->knotvector->knots);
    EXPECT_EQ(0xAB, knot[0]);
    EXPECT_TRUE(Inside(memory, my_compute_nurb_curve_size(3, 6), &c->polygon->points[3].w));
}

TEST(MyNurbsCrvBlock, AllocateAndCopyIsIndependent)
{
    Curve src({W3(0, 0, 0, 1), W3(1, 1, 0, 0.5), W3(2, 0, 1, 2)}, 2, Clamped(2, {}));
    qd_curve* copy = my_allocate_and_copy_nurb_curve(src.c, nullptr);
    ASSERT_NE(nullptr, copy);
    unsigned long const size = my_compute_nurb_curve_size(2, 5);
    EXPECT_TRUE(Inside(copy, size, copy->polygon));
    EXPECT_TRUE(Inside(copy, size, copy->knotvector));
    EXPECT_TRUE(Inside(copy, size, copy->knotvector->knots));
    EXPECT_TRUE(Inside(copy, size, copy->polygon->points));
    EXPECT_EQ(2, copy->degree);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(src.c->polygon->points[i].x, copy->polygon->points[i].x);
        EXPECT_EQ(src.c->polygon->points[i].w, copy->polygon->points[i].w);
    }
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(src.c->knotvector->knots[i], copy->knotvector->knots[i]);
    copy->polygon->points[1].x = 99.0;
    copy->knotvector->knots[5] = 7.0;
    EXPECT_EQ(0.5, src.c->polygon->points[1].x);
    EXPECT_EQ(1.0, src.c->knotvector->knots[5]);

    // A copy into laid-out memory of its own.
    alignas(8) unsigned char memory[512];
    qd_curve* target = reinterpret_cast<qd_curve*>(memory);
    EXPECT_EQ(1000, my_copy_nurb_curve(copy, target));
    EXPECT_EQ(99.0, target->polygon->points[1].x);
    EXPECT_EQ(7.0, target->knotvector->knots[5]);
    EXPECT_TRUE(Inside(memory, size, target->polygon->points));
    gkos_Free(copy, nullptr);
}

// A copy is the block a zeroed allocation filled with the same knots and
// points would be, also where it reuses a freed block of stale bytes: the
// records' padding is zero and every knot and point byte is the source's.
TEST(MyNurbsCrvBlock, CopyMatchesAZeroedBlockOverStaleMemory)
{
    Curve src({W3(0, 0, 0, 1), W3(1, 1, 0, 0.5), W3(2, 0, 1, 2), W3(3, 1, 1, 1)}, 2, Clamped(2, {0.5}));
    unsigned long const size = my_compute_nurb_curve_size(3, 6);
    for (int round = 0; round < 4; ++round) {
        unsigned char* stale = static_cast<unsigned char*>(gkos_Malloc(size, nullptr));
        memset(stale, 0xAB, size);
        gkos_Free(stale, nullptr);
    }
    qd_curve* copy = my_allocate_and_copy_nurb_curve(src.c, nullptr);
    qd_curve* zeroed = my_allocate_nurb_curve(3, 2, 6, nullptr);
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, zeroed);
    memcpy(zeroed->knotvector->knots, src.c->knotvector->knots, 7 * sizeof(double));
    memcpy(zeroed->polygon->points, src.c->polygon->points, 4 * sizeof(qd_cpoint));
    unsigned char const* a = reinterpret_cast<unsigned char const*>(copy);
    unsigned char const* b = reinterpret_cast<unsigned char const*>(zeroed);
    unsigned long const records = reinterpret_cast<unsigned char const*>(copy->knotvector->knots) - a;
    ASSERT_EQ(records, (unsigned long)(reinterpret_cast<unsigned char const*>(zeroed->knotvector->knots) - b));
    EXPECT_EQ(0, memcmp(a + records, b + records, size - records));
    // The records differ only in where their pointers point: compared with
    // those cleared, byte for byte, padding included.
    std::vector<unsigned char> ra(a, a + records), rb(b, b + records);
    for (std::vector<unsigned char>* r : {&ra, &rb}) {
        qd_curve* c = reinterpret_cast<qd_curve*>(r->data());
        unsigned char* base = r->data();
        unsigned long const polygon = reinterpret_cast<unsigned char*>(c->polygon) - (r == &ra ? a : b);
        unsigned long const knots = reinterpret_cast<unsigned char*>(c->knotvector) - (r == &ra ? a : b);
        qd_cpolygon* pg = reinterpret_cast<qd_cpolygon*>(base + polygon);
        qd_knotvector* kv = reinterpret_cast<qd_knotvector*>(base + knots);
        pg->points = nullptr;
        kv->knots = nullptr;
        c->polygon = nullptr;
        c->knotvector = nullptr;
    }
    EXPECT_EQ(ra, rb);
    gkos_Free(copy, nullptr);
    gkos_Free(zeroed, nullptr);
}

TEST(MyNurbsCrvBlock, BlockOfCurves)
{
    GkTA<void*> records(0, nullptr, 0);
    qd_curve* first = my_allocate_block_of_nurb_curves(3, 3, 3, 7, nullptr, records);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(3UL, records.GetSize());
    unsigned long const stride = my_compute_nurb_curve_size(3, 7);
    for (unsigned long i = 0; i < 3; ++i) {
        qd_curve* c = static_cast<qd_curve*>(records[i]);
        EXPECT_EQ(reinterpret_cast<char*>(first) + i * stride, reinterpret_cast<char*>(c));
        EXPECT_EQ(3, c->degree);
        EXPECT_EQ(3, c->polygon->last);
        EXPECT_EQ(7, c->knotvector->last);
        EXPECT_TRUE(Inside(c, stride, &c->polygon->points[3].w));
    }
    gkos_Free(first, nullptr);
}

// Sizes and records from files or other outside data: every bad one is
// refused with its error number, nothing is allocated or read past.
TEST(MyNurbsCrvBlock, RefusesBadSizes)
{
    struct Case {
        int n;
        short degree;
        int m;
        long code;
    } const cases[] = {
        {-1, 1, 1, 7},           {1, 1, -5, 7},           {INT_MAX, 1, INT_MAX, 7}, {4000001, 3, 4000005, 7},
        {3, 0, 4, 3},            {40, 32, 73, 3},         {3, -1, 3, 3},            {3, 32767, 32771, 3},
        {1, 3, 5, 1},            {3, 3, 6, 1},            {3, 3, 9, 1},             {INT_MIN, 3, 2, 7},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(testing::Message() << k.n << " " << k.degree << " " << k.m);
        ReportCapture rc;
        EXPECT_EQ(nullptr, my_allocate_nurb_curve(k.n, k.degree, k.m, nullptr));
        EXPECT_EQ(1, rc.Count(k.code));
        EXPECT_EQ(1, rc.Count(1006));
        EXPECT_NE(std::string::npos, rc.Text().find("my_nurbs_crv("));
        alignas(8) unsigned char memory[64] = {};
        EXPECT_EQ(1, my_init_nurb_curve_memory(reinterpret_cast<qd_curve*>(memory), k.n, k.degree, k.m));
        for (unsigned char b : memory)
            EXPECT_EQ(0, b);
        GkTA<void*> records(0, nullptr, 0);
        EXPECT_EQ(nullptr, my_allocate_block_of_nurb_curves(2, k.n, k.degree, k.m, nullptr, records));
        EXPECT_EQ(0UL, records.GetSize());
    }
    ReportCapture rc;
    EXPECT_EQ(0UL, my_compute_nurb_curve_size(-1, 3));
    EXPECT_EQ(0UL, my_compute_nurb_curve_size(3, INT_MAX));
    EXPECT_EQ(2, rc.Count(7));

    GkTA<void*> records(0, nullptr, 0);
    for (long count : {0L, -3L, LONG_MAX, 100000000L}) {
        EXPECT_EQ(nullptr, my_allocate_block_of_nurb_curves(count, 3, 3, 7, nullptr, records));
        EXPECT_EQ(0UL, records.GetSize());
    }
}

TEST(MyNurbsCrvBlock, RefusesBadSourceRecords)
{
    struct Case {
        char const* what;
        std::vector<qd_cpoint> points;
        short degree;
        std::vector<double> knots;
        long code;
    };
    std::vector<Case> const cases = {
        {"decreasing knots", {P3(0, 0, 0), P3(1, 0, 0)}, 1, {0, 0, 1, 0.5}, 4},
        {"not a number knot", {P3(0, 0, 0), P3(1, 0, 0)}, 1, {0, NAN, 1, 1}, 4},
        {"zero weight", {W3(0, 0, 0, 1), W3(1, 0, 0, 1), {1, 0, 0, 0}}, 2, {0, 0, 0, 1, 1, 1}, 5},
        {"negative weight", {W3(0, 0, 0, 1), {1, 0, 0, -2}, W3(1, 0, 0, 1)}, 2, {0, 0, 0, 1, 1, 1}, 5},
        {"non-rational among rational", {W3(0, 0, 0, 1), P3(1, 0, 0), W3(1, 0, 0, 1)}, 2, {0, 0, 0, 1, 1, 1}, 5},
        {"rational among non-rational", {P3(0, 0, 0), W3(1, 0, 0, 1), P3(1, 0, 0)}, 2, {0, 0, 0, 1, 1, 1}, 1},
        {"too few knots", {P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0)}, 2, {0, 0, 0, 1, 1}, 1},
        {"too few points", {P3(0, 0, 0), P3(1, 0, 0)}, 2, {0, 0, 0, 1, 1}, 1},
        {"degree 0", {P3(0, 0, 0), P3(1, 0, 0)}, 0, {0, 0.5, 1}, 3},
        {"degree 32", std::vector<qd_cpoint>(33, P3(0, 0, 0)), 32, std::vector<double>(66, 0.0), 3},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.what);
        RawCurve raw(k.points, k.degree, k.knots);
        ReportCapture rc;
        EXPECT_EQ(nullptr, my_allocate_and_copy_nurb_curve(&raw.c, nullptr));
        EXPECT_EQ(1, rc.Count(k.code));
        alignas(8) unsigned char memory[2048] = {};
        EXPECT_EQ(1007, my_copy_nurb_curve(&raw.c, reinterpret_cast<qd_curve*>(memory)));
        for (unsigned char b : memory)
            EXPECT_EQ(0, b);
    }
    // A record claiming a huge polygon over a tiny array is refused on its
    // sizes, before any point is read.
    RawCurve raw({P3(0, 0, 0), P3(1, 0, 0)}, 1, {0, 0, 1, 1});
    raw.polygon.last = 2000000000;
    raw.kv.last = 2000000002;
    EXPECT_EQ(nullptr, my_allocate_and_copy_nurb_curve(&raw.c, nullptr));
    raw.polygon.last = -7;
    EXPECT_EQ(nullptr, my_allocate_and_copy_nurb_curve(&raw.c, nullptr));
    raw.c.polygon = nullptr;
    EXPECT_EQ(nullptr, my_allocate_and_copy_nurb_curve(&raw.c, nullptr));
    EXPECT_EQ(nullptr, my_allocate_and_copy_nurb_curve(nullptr, nullptr));
}

// ---------------------------------------------------------------------------
// Curve evaluation

// P(t) = (1-t)^3 P0 + 3t(1-t)^2 P1 + 3t^2(1-t) P2 + t^3 P3 with P0 = (0,0,0),
// P1 = (1,2,0), P2 = (3,2,1), P3 = (4,0,1). At t = 1/2:
//   P    = (P0 + 3P1 + 3P2 + P3) / 8                 = (2, 1.5, 0.5)
//   P'   = 3/4 (P1-P0) + 3/2 (P2-P1) + 3/4 (P3-P2)   = (4.5, 0, 1.5)
//   P''  = 3 (P2 - 2P1 + P0) + 3 (P3 - 2P2 + P1)     = (0, -12, 0)
//   P''' = 6 (P3 - 3P2 + 3P1 - P0)                   = (-12, 0, -12)
TEST(MyNurbsCrvEval, CubicBezierByHand)
{
    Curve bez({P3(0, 0, 0), P3(1, 2, 0), P3(3, 2, 1), P3(4, 0, 1)}, 3, Clamped(3, {}));
    ExpectPoint(2, 1.5, 0.5, Eval(bez.c, 0.5));
    qd_point d[5];
    ASSERT_EQ(0, my_N_curder(bez.c, 0.5, 1, 4, d));
    ExpectPoint(2, 1.5, 0.5, d[0]);
    ExpectPoint(4.5, 0, 1.5, d[1]);
    ExpectPoint(0, -12, 0, d[2]);
    ExpectPoint(-12, 0, -12, d[3]);
    ExpectPoint(0, 0, 0, d[4]); // above the degree
    EXPECT_EQ(1, my_N_curder(bez.c, 0.5, 1, 5, d));

    // The basis functions of the quadratic Bezier at 1/2: values, slopes and
    // second derivatives by hand.
    std::vector<double> k = Clamped(2, {});
    qd_knotvector kv{(int32_t)k.size() - 1, k.data()};
    double r0[3], r1[3], r2[3], r3[3];
    double* rows[4] = {r0, r1, r2, r3};
    long span = -1;
    ASSERT_EQ(0, my_N_kntadb(&kv, 2, 0.5, 1, 3, rows, &span));
    EXPECT_EQ(2, span);
    double const want[4][3] = {{0.25, 0.5, 0.25}, {-1, 0, 1}, {2, -4, 2}, {0, 0, 0}};
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(want[r][j], rows[r][j], 1e-14);
    double N[3];
    ASSERT_EQ(0, my_N_kntalb(&kv, 2, 0.5, 2, N, &span));
    EXPECT_EQ(0.5, N[1]);
}

// The values and first derivatives of quadratic basis functions come out
// bit for bit the same whether the second derivatives are asked for too or
// not, on uneven knots, at knots with either side, inside spans and at the
// domain ends.
TEST(MyNurbsCrvEval, QuadraticFirstDerivativesDoNotDependOnTheOrdersAsked)
{
    std::vector<double> k = Clamped(2, {0.1, 0.35, 0.35, 0.8}, -0.5, 2.25);
    qd_knotvector kv{(int32_t)k.size() - 1, k.data()};
    for (double u : {-0.5, -0.31, 0.1, 0.2, 0.35, 0.5773, 0.8, 1.9, 2.25}) {
        for (short side : {1, 2}) {
            double a0[3], a1[3], b0[3], b1[3], b2[3];
            double* first[2] = {a0, a1};
            double* second[3] = {b0, b1, b2};
            long spanA = -1, spanB = -2;
            ASSERT_EQ(0, my_N_kntadb(&kv, 2, u, side, 1, first, &spanA));
            ASSERT_EQ(0, my_N_kntadb(&kv, 2, u, side, 2, second, &spanB));
            EXPECT_EQ(spanB, spanA);
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(b0[j], a0[j]) << u << " " << side << " " << j;
                EXPECT_EQ(b1[j], a1[j]) << u << " " << side << " " << j;
            }
        }
    }
}

namespace {

// The basis derivative recurrence (The NURBS Book A2.3) as written out in
// full, the reference for the unrolled degrees.
void ReferenceBasisDerivatives(double const* U, int s, int p, double u, int d, double D[4][4])
{
    double ndu[4][4], left[4], right[4], a[2][4];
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
    for (int k = 0; k <= d; ++k)
        for (int j = 0; j <= p; ++j)
            D[k][j] = k == 0 ? ndu[j][p] : 0.0;
    int const top = d < p ? d : p;
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= top; ++k) {
            double sum = 0.0;
            int const rk = r - k, pk = p - k;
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
            std::swap(s1, s2);
        }
    }
    double factor = p;
    for (int k = 1; k <= top; ++k) {
        for (int j = 0; j <= p; ++j)
            D[k][j] *= factor;
        factor *= (p - k);
    }
}

} // namespace

// Lines and quadratics take unrolled forms of the recurrence: every order
// asked for comes out bit for bit as the recurrence makes it, on uneven
// knots, at knots from either side, inside spans and on the domain ends.
TEST(MyNurbsCrvEval, UnrolledBasisDerivativesMatchTheRecurrenceBitForBit)
{
    struct Row {
        int p;
        std::vector<double> knots;
    };
    Row const rows[] = {
        {1, Clamped(1, {0.1, 0.35, 0.8}, -0.5, 2.25)},
        {1, Clamped(1, {1.0 / 3.0}, 0.0, 1.0)},
        {2, Clamped(2, {0.1, 0.35, 0.35, 0.8}, -0.5, 2.25)},
        {2, Clamped(2, {0.7}, 0.0, 1.0)},
    };
    for (Row const& row : rows) {
        qd_knotvector kv{(int32_t)row.knots.size() - 1, const_cast<double*>(row.knots.data())};
        double const a = row.knots.front(), b = row.knots.back();
        std::vector<double> at = {a, b};
        for (double k : row.knots)
            at.push_back(k);
        for (int i = 1; i < 29; ++i)
            at.push_back(a + (b - a) * i / 29.0);
        for (double u : at) {
            for (short side : {1, 2}) {
                for (int d = 0; d <= 3; ++d) {
                    double r[4][4];
                    double* out[4] = {r[0], r[1], r[2], r[3]};
                    long span = -1;
                    ASSERT_EQ(0, my_N_kntadb(&kv, (short)row.p, u, side, d, out, &span));
                    double want[4][4];
                    ReferenceBasisDerivatives(row.knots.data(), (int)span, row.p, u, d, want);
                    for (int k = 0; k <= d; ++k)
                        for (int j = 0; j <= row.p; ++j)
                            EXPECT_EQ(want[k][j], r[k][j])
                                << "p " << row.p << " u " << u << " side " << side << " d " << d << " k " << k;
                }
            }
        }
    }
}

// The exact quarter circle: a rational quadratic with weights 1, sqrt(2)/2, 1.
TEST(MyNurbsCrvEval, QuarterCircleHasRadiusOne)
{
    double const w = std::sqrt(2.0) / 2.0;
    Curve arc({W3(1, 0, 0, 1), W3(1, 1, 0, w), W3(0, 1, 0, 1)}, 2, Clamped(2, {}));
    Curve flat({W2(1, 0, 1), W2(1, 1, w), W2(0, 1, 1)}, 2, Clamped(2, {}));
    for (int i = 0; i <= 20; ++i) {
        double const u = i / 20.0;
        qd_point d[3];
        ASSERT_EQ(0, my_N_curder(arc.c, u, 1, 2, d));
        EXPECT_NEAR(1.0, std::hypot(d[0].x, d[0].y), 1e-14);
        EXPECT_EQ(0.0, d[0].z);
        // The tangent is perpendicular to the radius.
        EXPECT_NEAR(0.0, d[0].x * d[1].x + d[0].y * d[1].y, 1e-13);
        qd_point p = Eval(flat.c, u);
        EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-14);
        EXPECT_EQ(0.0, p.z); // 2-D
        EXPECT_NEAR(d[0].x, p.x, 1e-15);
        // The derivative of a unit circle point satisfies P.P'' = -|P'|^2.
        EXPECT_NEAR(-(d[1].x * d[1].x + d[1].y * d[1].y), d[0].x * d[2].x + d[0].y * d[2].y, 1e-12);
    }
    // P'(0) = p w1 / w0 (P1 - P0) = (0, sqrt 2).
    qd_point d[2];
    ASSERT_EQ(0, my_N_curder(flat.c, 0.0, 1, 1, d));
    ExpectPoint(0, std::sqrt(2.0), 0, d[1], 1e-14);
    // The rational basis derivatives sum to 1 (order 0) and 0 (others).
    double r[5][DMAX];
    double* rows[5] = {r[0], r[1], r[2], r[3], r[4]};
    long span;
    ASSERT_EQ(0, my_N_kntacd(arc.c, 0.3, 1, 4, rows, &span));
    for (int k = 0; k <= 4; ++k)
        EXPECT_NEAR(k == 0 ? 1.0 : 0.0, rows[k][0] + rows[k][1] + rows[k][2], 1e-12);
}

TEST(MyNurbsCrvEval, DomainEndsAndSides)
{
    // Quadratic with a knot of multiplicity 2 at 1: continuous, with a corner.
    Curve c({P2(0, 0), P2(1, 1), P2(2, 0), P2(4, 0), P2(4, 2)}, 2, {0, 0, 0, 1, 1, 2, 2, 2});
    for (short side : {1, 2}) {
        qd_point p = Eval(c.c, 0.0, side);
        EXPECT_EQ(0.0, p.x);
        EXPECT_EQ(0.0, p.y);
        p = Eval(c.c, 2.0, side);
        EXPECT_EQ(4.0, p.x);
        EXPECT_EQ(2.0, p.y);
        ExpectPoint(2, 0, 0, Eval(c.c, 1.0, side));
    }
    // Side 1 gives the piece on the right of the knot, side 2 the left one.
    qd_point right[2], left[2];
    ASSERT_EQ(0, my_N_curder(c.c, 1.0, 1, 1, right));
    ASSERT_EQ(0, my_N_curder(c.c, 1.0, 2, 1, left));
    ExpectPoint(4, 0, 0, right[1]); // 2 (P3 - P2) / 1
    ExpectPoint(2, -2, 0, left[1]); // 2 (P2 - P1) / 1
    // At the domain end side 1 still gives the derivative of the last piece.
    qd_point end[2];
    ASSERT_EQ(0, my_N_curder(c.c, 2.0, 1, 1, end));
    ExpectPoint(0, 4, 0, end[1]);

    ReportCapture rc;
    qd_point p;
    EXPECT_EQ(1, my_N_curevn(c.c, 0.5, 3, &p));
    EXPECT_EQ(1, rc.Count(13));
    EXPECT_EQ(1, my_N_curder(c.c, 0.5, 0, 1, right));
    EXPECT_EQ(2, rc.Count(13));
    // The domain ends are answered without consulting the side.
    EXPECT_EQ(0, my_N_curevn(c.c, 2.0, 3, &p));
}

TEST(MyNurbsCrvEval, PolylineDerivativesOfEveryOrderByHand)
{
    // Two straight pieces, knots chosen so that every basis value is a
    // dyadic fraction: the answers are exact. Rows above the first are +0.
    Curve c({P3(1, 2, 3), P3(5, -2, 7), P3(5, 6, -1)}, 1, {0, 0, 2, 4, 4});
    struct Case {
        double u;
        short side;
        double point[3], tangent[3];
    } const cases[] = {
        {0.5, 1, {2, 1, 4}, {2, -2, 2}},  {0.5, 2, {2, 1, 4}, {2, -2, 2}},
        {3.0, 1, {5, 2, 3}, {0, 4, -4}},  {2.0, 1, {5, -2, 7}, {0, 4, -4}},
        {2.0, 2, {5, -2, 7}, {2, -2, 2}}, {0.0, 2, {1, 2, 3}, {2, -2, 2}},
        {4.0, 1, {5, 6, -1}, {0, 4, -4}},
    };
    for (Case const& k : cases) {
        for (long d = 0; d <= 4; ++d) {
            SCOPED_TRACE(testing::Message() << "u " << k.u << " side " << k.side << " d " << d);
            qd_point out[5];
            for (qd_point& p : out)
                p = {-9.0, -9.0, -9.0};
            ASSERT_EQ(0, my_N_curder(c.c, k.u, k.side, d, out));
            EXPECT_EQ(k.point[0], out[0].x);
            EXPECT_EQ(k.point[1], out[0].y);
            EXPECT_EQ(k.point[2], out[0].z);
            if (d >= 1) {
                EXPECT_EQ(k.tangent[0], out[1].x);
                EXPECT_EQ(k.tangent[1], out[1].y);
                EXPECT_EQ(k.tangent[2], out[1].z);
            }
            for (long o = 2; o <= 4; ++o) {
                double const expected = o <= d ? 0.0 : -9.0;
                for (double v : {out[o].x, out[o].y, out[o].z}) {
                    EXPECT_EQ(expected, v) << "order " << o;
                    if (o <= d)
                        EXPECT_FALSE(std::signbit(v)) << "order " << o;
                }
            }
        }
    }
}

TEST(MyNurbsCrvEval, DifferenceTangent)
{
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(3, 2, 1), P3(4, 0, 1), P3(6, 1, 1)}, 3, Clamped(3, {0.5}));
    qd_point p, t, d[2];
    ASSERT_EQ(0, my_N_curevn_approx(c.c, 0.2, 1, 1e-6, &p, &t));
    ASSERT_EQ(0, my_N_curder(c.c, 0.2, 1, 1, d));
    ExpectPoint(d[0].x, d[0].y, d[0].z, p, 1e-14);
    ExpectPoint(d[1].x, d[1].y, d[1].z, t, 1e-4);
    // Close to the right end of a span the step goes backwards; the tangent
    // still points along increasing parameter.
    double const u = 0.5 - 5e-7;
    ASSERT_EQ(0, my_N_curevn_approx(c.c, u, 1, 1e-6, &p, &t));
    ASSERT_EQ(0, my_N_curder(c.c, u, 1, 1, d));
    ExpectPoint(d[1].x, d[1].y, d[1].z, t, 1e-4);
    long span;
    double N[4], M[4], step;
    ASSERT_EQ(0, s_N_kntalb(c.c->knotvector, 3, 1, u, 1e-6, N, M, &span, &step));
    EXPECT_EQ(-1e-6, step);
    ASSERT_EQ(0, s_N_kntalb(c.c->knotvector, 3, 1, 0.2, 1e-6, N, M, &span, &step));
    EXPECT_EQ(1e-6, step);
    // A span no longer than the step on either side fails without a report.
    ReportCapture rc;
    EXPECT_EQ(1, my_N_curevn_approx(c.c, 0.25, 1, 0.3, &p, &t));
    EXPECT_TRUE(rc.codes.empty());
}

TEST(MyNurbsCrvEval, HighestDegreeAndRefusedDegree)
{
    // Degree 31 fits the tables; points evenly along x give x(u) = u.
    std::vector<qd_cpoint> pts;
    for (int i = 0; i <= 31; ++i)
        pts.push_back(P3(i / 31.0, 0, 0));
    Curve c(pts, 31, Clamped(31, {}));
    qd_point d[5];
    ASSERT_EQ(0, my_N_curder(c.c, 0.3, 1, 4, d));
    EXPECT_NEAR(0.3, d[0].x, 1e-12);
    EXPECT_NEAR(1.0, d[1].x, 1e-9);
    EXPECT_NEAR(0.3, Eval(c.c, 0.3).x, 1e-12);

    // Degree 32 would overflow them: refused with the degree error.
    pts.push_back(P3(1, 0, 0));
    RawCurve big(pts, 32, Clamped(32, {}));
    ReportCapture rc;
    qd_point p;
    EXPECT_EQ(1, my_N_curevn(&big.c, 0.3, 1, &p));
    EXPECT_EQ(1, my_N_curder(&big.c, 0.3, 1, 2, d));
    double N[40];
    long span;
    EXPECT_EQ(1, my_N_kntalb(&big.kv, 32, 0.3, 1, N, &span));
    double v;
    EXPECT_EQ(1, my_N_kntbas(&big.kv, 0, 32, 0.3, 1, &v));
    EXPECT_EQ(4, rc.Count(3));
    // A record whose knot count does not match its points is refused too.
    RawCurve bad({P3(0, 0, 0), P3(1, 0, 0)}, 1, {0, 0, 1});
    EXPECT_EQ(1, my_N_curevn(&bad.c, 0.3, 1, &p));
    EXPECT_EQ(1, rc.Count(1));
}

TEST(MyNurbsCrvEval, AllocatesNothing)
{
    double const w = std::sqrt(2.0) / 2.0;
    Curve arc({W3(1, 0, 0, 1), W3(1, 1, 0, w), W3(0, 1, 0, 1), W3(-1, 1, 0, w), W3(-1, 0, 0, 1)}, 2,
              Clamped(2, {0.5, 0.5}));
    // Every allocation would now fail (and throw): evaluation takes none.
    gkos_SetAllocationFailures(-1);
    qd_point p, t, d[5];
    double r[5][DMAX];
    double* rows[5] = {r[0], r[1], r[2], r[3], r[4]};
    long span;
    short status = 0;
    EXPECT_NO_THROW({
        status |= my_N_curevn(arc.c, 0.7, 1, &p);
        status |= my_N_curder(arc.c, 0.7, 2, 4, d);
        status |= my_N_curevn_approx(arc.c, 0.7, 1, 1e-8, &p, &t);
        status |= my_N_kntadb(arc.c->knotvector, 2, 0.7, 1, 4, rows, &span);
        status |= my_N_kntacd(arc.c, 0.7, 1, 4, rows, &span);
    });
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0, status);
    EXPECT_NEAR(1.0, std::hypot(d[0].x, d[0].y), 1e-14);
}

TEST(MyNurbsCrvEval, EuclideanSpanPoints)
{
    Curve c({W2(1, 2, 2), W2(3, 4, 0.5), W2(5, 6, 1)}, 2, Clamped(2, {}));
    qd_point buffer[3];
    qd_epolygon view;
    ASSERT_EQ(0, my_U_mapcpl(c.c, 1, 2, &view, buffer));
    EXPECT_EQ(1, view.last);
    EXPECT_EQ(buffer, view.points);
    ExpectPoint(3, 4, 0, buffer[0]);
    ExpectPoint(5, 6, 0, buffer[1]);
    EXPECT_EQ(1, my_U_mapcpl(c.c, 2, 1, &view, buffer));
    EXPECT_EQ(1, my_U_mapcpl(c.c, -1, 1, &view, buffer));
    EXPECT_EQ(1, my_U_mapcpl(c.c, 0, 3, &view, buffer));
}

// One basis for several curves of one knot vector gives each curve the very
// point its own evaluation gives, return code included: rational, plain and
// planar polygons, points at knots, the domain ends and outside, both
// sides; a curve of other knots or degree, or whose polygon mixes rational
// and plain points, is evaluated on its own.
TEST(MyNurbsCrvEval, SharedBasisGivesEachCurveItsOwnPoint)
{
    struct Case {
        short degree;
        std::vector<double> interior;
    } const cases[] = {{1, {0.5}}, {2, {0.25, 0.25, 0.7}}, {3, {0.2, 0.4, 0.6, 0.8}}, {5, {0.3, 0.65}}};
    for (auto const& k : cases) {
        SCOPED_TRACE(k.degree);
        std::vector<double> const U = Clamped(k.degree, k.interior);
        size_t const count = U.size() - k.degree - 1;
        std::vector<qd_cpoint> plain, rational, planar, mixed;
        for (size_t i = 0; i < count; ++i) {
            double const x = 0.3 * i, y = std::sin(0.9 * i), z = std::cos(0.4 * i);
            plain.push_back(P3(x, y, z));
            rational.push_back(W3(x, y, z, 0.5 + 0.3 * (i % 3)));
            planar.push_back(P2(x, y));
            mixed.push_back(i == 1 ? W3(x, y, z, 2.0) : P3(x, y, z));
        }
        std::vector<double> other = U;
        other[U.size() - k.degree - 2] += 0.01;
        Curve const maker(plain, k.degree, U);
        Curve const c0(plain, k.degree, U), c1(rational, k.degree, U), c2(planar, k.degree, U),
            c3(mixed, k.degree, U), c4(plain, k.degree, other);
        Curve const* const curves[] = {&c0, &c1, &c2, &c3, &c4};
        std::vector<double> parameters = {-0.5, 0.0, 0.1, 0.33, 0.999, 1.0, 1.5};
        parameters.insert(parameters.end(), k.interior.begin(), k.interior.end());
        for (double u : parameters)
            for (short side = 1; side <= 2; ++side) {
                my_curve_basis basis;
                my_N_curbas(maker.c, u, side, &basis);
                EXPECT_EQ(u > 0.0 && u < 1.0 ? 1 : 0, basis.ready) << u;
                for (size_t i = 0; i < 5; ++i) {
                    SCOPED_TRACE(testing::Message() << "u " << u << " side " << side << " curve " << i);
                    qd_point own = {0, 0, 0}, shared = {0, 0, 0};
                    short const a = my_N_curevn(curves[i]->c, u, side, &own);
                    short const b = my_N_curevn_basis(curves[i]->c, &basis, &shared);
                    EXPECT_EQ(a, b);
                    EXPECT_EQ(0, std::memcmp(&own, &shared, sizeof own));
                }
            }
    }
}

// ---------------------------------------------------------------------------
// Single basis functions

TEST(MyNurbsCrvBasis, ValuesMatchTheSpanBasis)
{
    std::vector<double> k = {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3};
    qd_knotvector kv{(int32_t)k.size() - 1, k.data()};
    int const p = 3;
    int const count = kv.last - p; // functions 0..count-1
    for (double u : {0.0, 0.3, 1.0, 1.5, 2.0, 2.7, 3.0}) {
        for (short side : {1, 2}) {
            double N[4];
            long span;
            ASSERT_EQ(0, my_N_kntalb(&kv, p, u, side, N, &span));
            for (long i = 0; i < count; ++i) {
                double v = -1, ders[3];
                ASSERT_EQ(0, my_N_kntbas(&kv, i, p, u, side, &v));
                double const want = (i >= span - p && i <= span) ? N[i - (span - p)] : 0.0;
                EXPECT_NEAR(want, v, 1e-14) << "u=" << u << " side=" << side << " i=" << i;
                ASSERT_EQ(0, my_N_kntbad(&kv, i, p, u, side, 2, ders));
                EXPECT_NEAR(v, ders[0], 1e-14) << "u=" << u << " side=" << side << " i=" << i;
            }
        }
    }
    // At the ends only the first or the last function is 1, whatever the side.
    double v;
    for (short side : {1, 2, 7}) {
        ASSERT_EQ(0, my_N_kntbas(&kv, 0, p, 0.0, side, &v));
        EXPECT_EQ(1.0, v);
        ASSERT_EQ(0, my_N_kntbas(&kv, count - 1, p, 3.0, side, &v));
        EXPECT_EQ(1.0, v);
        ASSERT_EQ(0, my_N_kntbas(&kv, count - 2, p, 3.0, side, &v));
        EXPECT_EQ(0.0, v);
    }
    ReportCapture rc;
    EXPECT_EQ(1, my_N_kntbas(&kv, count, p, 1.5, 1, &v));
    EXPECT_EQ(1, my_N_kntbas(&kv, -1, p, 1.5, 1, &v));
    EXPECT_EQ(2, rc.Count(7));
    EXPECT_EQ(1, my_N_kntbas(&kv, 2, p, 1.5, 3, &v));
    EXPECT_EQ(1, rc.Count(13));
}

TEST(MyNurbsCrvBasis, DerivativesAtTheDomainEnds)
{
    // The cubic Bezier basis: N3 = t^3, N3' = 3, N3'' = 6 at t = 1 from the left.
    std::vector<double> k = Clamped(3, {});
    qd_knotvector kv{(int32_t)k.size() - 1, k.data()};
    double d[5];
    ASSERT_EQ(0, my_N_kntbad(&kv, 3, 3, 1.0, 1, 4, d));
    EXPECT_NEAR(1.0, d[0], 1e-14);
    EXPECT_NEAR(3.0, d[1], 1e-14);
    EXPECT_NEAR(6.0, d[2], 1e-14);
    EXPECT_NEAR(6.0, d[3], 1e-14);
    EXPECT_EQ(0.0, d[4]);
    ASSERT_EQ(0, my_N_kntbad(&kv, 2, 3, 1.0, 1, 1, d)); // 3t^2(1-t)
    EXPECT_NEAR(0.0, d[0], 1e-14);
    EXPECT_NEAR(-3.0, d[1], 1e-14);
    // N0 = (1-t)^3 from the right at t = 0 on side 2.
    ASSERT_EQ(0, my_N_kntbad(&kv, 0, 3, 0.0, 2, 2, d));
    EXPECT_NEAR(1.0, d[0], 1e-14);
    EXPECT_NEAR(-3.0, d[1], 1e-14);
    EXPECT_NEAR(6.0, d[2], 1e-14);
    // Outside the support: all zero.
    std::vector<double> k2 = {0, 0, 0, 1, 2, 3, 3, 3};
    qd_knotvector kv2{(int32_t)k2.size() - 1, k2.data()};
    d[0] = d[1] = d[2] = 5;
    ASSERT_EQ(0, my_N_kntbad(&kv2, 0, 2, 2.5, 1, 2, d));
    EXPECT_EQ(0.0, d[0]);
    EXPECT_EQ(0.0, d[2]);
}

TEST(MyNurbsCrvBasis, MaximumAndSpanBounds)
{
    // The uniform cubic N(4, 3) on 1..5 peaks at 3 with 2/3; its knot values
    // are 0, 1/6, 2/3, 1/6, 0.
    std::vector<double> k = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
    qd_knotvector kv{(int32_t)k.size() - 1, k.data()};
    double maximum = 0, at = 0;
    ASSERT_EQ(0, my_N_kntmax(&kv, 4, 3, 1e-9, &maximum, &at));
    EXPECT_NEAR(2.0 / 3.0, maximum, 1e-12);
    EXPECT_NEAR(3.0, at, 1e-8);
    double lower[4], upper[4];
    ASSERT_EQ(0, my_N_kntmma(&kv, 4, 3, 1e-9, lower, upper, &at));
    double const lo[4] = {0, 1.0 / 6, 1.0 / 6, 0};
    double const hi[4] = {1.0 / 6, 2.0 / 3, 2.0 / 3, 1.0 / 6};
    for (int s = 0; s < 4; ++s) {
        EXPECT_NEAR(lo[s], lower[s], 1e-12) << s;
        EXPECT_NEAR(hi[s], upper[s], 1e-12) << s;
    }
    // A quadratic with a double inner knot peaks at that knot with 1.
    std::vector<double> k2 = {0, 0, 0, 1, 1, 2, 2, 2};
    qd_knotvector kv2{(int32_t)k2.size() - 1, k2.data()};
    ASSERT_EQ(0, my_N_kntmax(&kv2, 2, 2, 1e-9, &maximum, &at));
    EXPECT_EQ(1.0, maximum);
    EXPECT_EQ(1.0, at);
    ASSERT_EQ(0, my_N_kntmma(&kv2, 2, 2, 1e-9, lower, upper, &at));
    EXPECT_EQ(1.0, lower[1]);
    EXPECT_EQ(1.0, upper[1]);
    EXPECT_EQ(0.0, lower[0]);
    EXPECT_EQ(0.0, lower[2]);
    // A linear function: bounds 0..1 on both spans.
    ASSERT_EQ(0, my_N_kntmma(&kv, 4, 1, 1e-9, lower, upper, &at));
    EXPECT_EQ(2.0, at);
    EXPECT_EQ(0.0, lower[0] + lower[1]);
    EXPECT_EQ(2.0, upper[0] + upper[1]);
    // A tolerance of 0 can never be met.
    ReportCapture rc;
    EXPECT_EQ(1, my_N_kntmax(&kv, 3, 3, 0.0, &maximum, &at));
    EXPECT_EQ(1, my_N_kntmma(&kv, 3, 3, 0.0, lower, upper, &at));
    EXPECT_EQ(1, my_N_kntmax(&kv, 8, 3, 1e-9, &maximum, &at));
    EXPECT_EQ(1, rc.Count(7));
}

// ---------------------------------------------------------------------------
// Further single-block cases

TEST(MyNurbsCrvBlock, BlockIsZeroFilledAndNullTargetsAreRefused)
{
    GkTA<void*> records(0, nullptr, 0);
    qd_curve* first = my_allocate_block_of_nurb_curves(2, 2, 2, 5, nullptr, records);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(2UL, records.GetSize());
    for (unsigned long r = 0; r < 2; ++r) {
        qd_curve* c = static_cast<qd_curve*>(records[r]);
        for (int i = 0; i <= 5; ++i)
            EXPECT_EQ(0.0, c->knotvector->knots[i]);
        for (int i = 0; i <= 2; ++i) {
            qd_cpoint const& P = c->polygon->points[i];
            EXPECT_EQ(0.0, P.x);
            EXPECT_EQ(0.0, P.y);
            EXPECT_EQ(0.0, P.z);
            EXPECT_EQ(0.0, P.w);
        }
    }
    gkos_Free(first, nullptr);

    Curve src({P3(0, 0, 0), P3(1, 0, 0)}, 1, Clamped(1, {}));
    ReportCapture rc;
    EXPECT_EQ(1006, my_copy_nurb_curve(src.c, nullptr));
    EXPECT_EQ(1, my_init_nurb_curve_memory(nullptr, 1, 1, 3));
    EXPECT_EQ(2, rc.Count(1006));
    EXPECT_EQ(0u, rc.Text().find("my_nurbs_crv("));
}

// ---------------------------------------------------------------------------
// Further evaluation cases

// Every domain end, from either side or an unknown one, gives the bits of
// the end control point's summed and projected coordinates: a -0 coordinate
// comes out +0 (the sum starts from +0), a weight divides each coordinate
// once, and a 2-D point's z is 0. Degrees 1 to 4, clamped and uniform knots,
// 3-D and 2-D, with and without weights.
TEST(MyNurbsCrvEval, DomainEndsGiveTheEndPointsBits)
{
    struct Kind {
        char const* name;
        qd_cpoint first, last; // the end control points, homogeneous
        double x0, y0, z0, x1, y1, z1;
    };
    Kind const kinds[] = {
        {"plain", {-0.0, 2.5, -3.0, -DBL_MAX}, {7.0, -0.0, 0.125, -DBL_MAX}, 0.0, 2.5, -3.0, 7.0, 0.0, 0.125},
        {"weighted", {1.0, -0.0, 2.0, 3.0}, {-6.0, 1.5, -0.0, 4.0}, 1.0 / 3.0, 0.0, 2.0 / 3.0, -1.5, 0.375, 0.0},
        {"plane", {-0.0, 2.5, DBL_MAX, -DBL_MAX}, {7.0, -1.0, DBL_MAX, -DBL_MAX}, 0.0, 2.5, 0.0, 7.0, -1.0, 0.0},
        {"weighted plane", {1.0, 5.0, DBL_MAX, 3.0}, {-6.0, 1.5, DBL_MAX, 0.5}, 1.0 / 3.0, 5.0 / 3.0, 0.0, -12.0,
         3.0, 0.0},
    };
    for (int p = 1; p <= 4; ++p) {
        int const n = p + 2; // three spans
        for (bool clamped : {true, false}) {
            std::vector<double> knots;
            if (clamped) {
                knots = Clamped(p, {0.25, 0.5}, -1.0, 2.0);
            } else {
                for (int i = 0; i <= n + p + 1; ++i)
                    knots.push_back(0.5 * i - 1.0);
            }
            double const start = knots[(size_t)p];
            double const end = knots[knots.size() - 1 - (size_t)p];
            for (Kind const& k : kinds) {
                std::vector<qd_cpoint> pts((size_t)n + 1);
                for (int i = 0; i <= n; ++i) {
                    // Inner points of the same kind, nowhere near the ends.
                    double const w = k.first.w == -DBL_MAX ? -DBL_MAX : 1.0 + i;
                    double const z = k.first.z == DBL_MAX ? DBL_MAX : 10.0 + i;
                    pts[(size_t)i] = {100.0 + i, 200.0 - i, z, w};
                }
                pts.front() = k.first;
                pts.back() = k.last;
                Curve c(pts, (short)p, knots);
                for (short side : {1, 2, 0}) {
                    SCOPED_TRACE(testing::Message() << k.name << " degree " << p << (clamped ? " clamped" : " uniform")
                                                    << " side " << side);
                    qd_point a{NAN, NAN, NAN}, b{NAN, NAN, NAN};
                    ASSERT_EQ(0, my_N_curevn(c.c, start, side, &a));
                    ASSERT_EQ(0, my_N_curevn(c.c, end, side, &b));
                    double const got[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
                    double const want[6] = {k.x0, k.y0, k.z0, k.x1, k.y1, k.z1};
                    for (int i = 0; i < 6; ++i) {
                        SCOPED_TRACE(i);
                        EXPECT_EQ(want[i], got[i]);
                        EXPECT_FALSE(std::signbit(got[i]) != std::signbit(want[i]));
                    }
                }
            }
        }
    }
}

// Spans that start with a plane point: the point is the weighted sum of the
// span's points over the side's span, planar (z exactly 0) as soon as one
// plane point takes part, each coordinate divided once by the summed weight.
TEST(MyNurbsCrvEval, PlaneSpansGiveTheirWeightedSums)
{
    struct Case {
        char const* name;
        std::vector<qd_cpoint> points;
        short degree;
        std::vector<double> knots;
        double u;
        short side;
        double x, y;
    };
    std::vector<double> const line = {0, 0, 1, 2, 2};
    std::vector<qd_cpoint> const polyline = {P2(0, 0), P2(2, 4), P2(6, 0)};
    Case const cases[] = {
        {"line, first span", polyline, 1, line, 0.5, 1, 1.0, 2.0},
        {"line, inner knot from the right", polyline, 1, line, 1.0, 1, 2.0, 4.0},
        {"line, inner knot from the left", polyline, 1, line, 1.0, 2, 2.0, 4.0},
        {"line, last span", polyline, 1, line, 1.5, 2, 4.0, 2.0},
        {"quadratic", {P2(0, 0), P2(2, 4), P2(4, 0)}, 2, Clamped(2, {}), 0.5, 1, 2.0, 2.0},
        {"weighted quadratic", {W2(0, 0, 1), W2(2, 4, 2), W2(4, 0, 1)}, 2, Clamped(2, {}), 0.5, 2, 2.0, 4.0 / 1.5},
        {"plane point first, space points after", {P2(0, 0), P3(2, 4, 8), P3(4, 0, 8)}, 2, Clamped(2, {}), 0.5, 1,
         2.0, 2.0},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        Curve c(k.points, k.degree, k.knots);
        qd_point p{NAN, NAN, NAN};
        ASSERT_EQ(0, my_N_curevn(c.c, k.u, k.side, &p));
        EXPECT_EQ(k.x, p.x);
        EXPECT_EQ(k.y, p.y);
        EXPECT_EQ(0.0, p.z);
    }
}

// The domain ends are answered from the end control points even for knots
// that are not clamped, where the spline itself would not pass through them.
TEST(MyNurbsCrvEval, UnclampedDomainEndsGiveTheEndPoints)
{
    std::vector<double> const knots = {0, 1, 2, 3, 4, 5, 6, 7}; // p = 2: domain [2, 5]
    Curve plain({P3(1, 2, 3), P3(4, 5, 6), P3(7, 8, 9), P3(10, 11, 12), P3(13, 14, 15)}, 2, knots);
    Curve weighted({W3(1, 2, 3, 2), W3(4, 5, 6, 1), W3(7, 8, 9, 1), W3(10, 11, 12, 1), W3(13, 14, 15, 4)}, 2,
                   knots);
    for (qd_curve const* c : {plain.c, weighted.c}) {
        for (short side : {1, 2, 9}) {
            SCOPED_TRACE(side);
            qd_point p{NAN, NAN, NAN};
            ASSERT_EQ(0, my_N_curevn(c, 2.0, side, &p));
            EXPECT_EQ(1.0, p.x);
            EXPECT_EQ(2.0, p.y);
            EXPECT_EQ(3.0, p.z);
            ASSERT_EQ(0, my_N_curevn(c, 5.0, side, &p));
            EXPECT_EQ(13.0, p.x);
            EXPECT_EQ(14.0, p.y);
            EXPECT_EQ(15.0, p.z);
        }
    }
    double N[3];
    long span = -1;
    ASSERT_EQ(0, my_N_kntalb(plain.c->knotvector, 2, 2.0, 2, N, &span));
    EXPECT_EQ(2, span);
    EXPECT_EQ(1.0, N[0]);
    EXPECT_EQ(0.0, N[1]);
    EXPECT_EQ(0.0, N[2]);
    ASSERT_EQ(0, my_N_kntalb(plain.c->knotvector, 2, 5.0, 1, N, &span));
    EXPECT_EQ(4, span);
    EXPECT_EQ(0.0, N[0]);
    EXPECT_EQ(0.0, N[1]);
    EXPECT_EQ(1.0, N[2]);
    // Inside the domain the spline itself: at the knot 3 the uniform
    // quadratic weights the span's points 1/2, 1/2, 0.
    ExpectPoint(5.5, 6.5, 7.5, Eval(plain.c, 3.0), 0.0);
}

TEST(MyNurbsCrvEval, PlanarCurvesAndOrdersAboveTheDegree)
{
    // A planar quadratic: z is exactly 0 in the point and every derivative,
    // and the orders above the degree are exactly zero.
    Curve flat({P2(0, 0), P2(1, 2), P2(3, 2), P2(4, 0)}, 2, Clamped(2, {0.5}));
    qd_point d[5];
    ASSERT_EQ(0, my_N_curder(flat.c, 0.3, 1, 4, d));
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(0.0, d[k].z) << k;
    for (int k = 3; k <= 4; ++k) {
        EXPECT_EQ(0.0, d[k].x) << k;
        EXPECT_EQ(0.0, d[k].y) << k;
    }
    // The second derivative agrees with a central difference of the first
    // (exact up to rounding: the derivative is linear on the span).
    qd_point a[2], b[2];
    ASSERT_EQ(0, my_N_curder(flat.c, 0.3 - 1e-5, 1, 1, a));
    ASSERT_EQ(0, my_N_curder(flat.c, 0.3 + 1e-5, 1, 1, b));
    EXPECT_NEAR((b[1].x - a[1].x) / 2e-5, d[2].x, 1e-6);
    EXPECT_NEAR((b[1].y - a[1].y) / 2e-5, d[2].y, 1e-6);

    // A rational curve has true derivatives above its degree: the third
    // derivative of the planar quarter circle agrees with a difference of
    // second derivatives, and z stays exactly 0.
    double const w = std::sqrt(2.0) / 2.0;
    Curve arc({W2(1, 0, 1), W2(1, 1, w), W2(0, 1, 1)}, 2, Clamped(2, {}));
    qd_point r[4], lo[3], hi[3];
    ASSERT_EQ(0, my_N_curder(arc.c, 0.3, 1, 3, r));
    ASSERT_EQ(0, my_N_curder(arc.c, 0.3 - 1e-4, 1, 2, lo));
    ASSERT_EQ(0, my_N_curder(arc.c, 0.3 + 1e-4, 1, 2, hi));
    for (int k = 0; k <= 3; ++k)
        EXPECT_EQ(0.0, r[k].z) << k;
    EXPECT_GT(std::hypot(r[3].x, r[3].y), 0.1);
    EXPECT_NEAR((hi[2].x - lo[2].x) / 2e-4, r[3].x, 1e-6);
    EXPECT_NEAR((hi[2].y - lo[2].y) / 2e-4, r[3].y, 1e-6);
}

TEST(MyNurbsCrvEval, OrdersOutsideZeroToFourFailSilently)
{
    Curve c({W3(0, 0, 0, 1), W3(1, 1, 0, 2), W3(2, 0, 0, 1)}, 2, Clamped(2, {}));
    Curve plain({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0)}, 2, Clamped(2, {}));
    double r[6][DMAX];
    double* rows[6] = {r[0], r[1], r[2], r[3], r[4], r[5]};
    long span = -7;
    ReportCapture rc;
    for (long order : {5L, 9L, -1L}) {
        qd_point d[10];
        d[0] = {42, 42, 42};
        EXPECT_EQ(1, my_N_curder(c.c, 0.5, 1, order, d));
        EXPECT_EQ(1, my_N_curder(plain.c, 0.5, 1, order, d));
        EXPECT_EQ(42.0, d[0].x);
        EXPECT_EQ(1, my_N_kntacd(c.c, 0.5, 1, order, rows, &span));
        EXPECT_EQ(-7, span);
    }
    EXPECT_TRUE(rc.codes.empty());
}

// A side flag other than 1 or 2 fails every evaluator inside the domain; the
// span search reports it.
TEST(MyNurbsCrvEval, BadSideIsReportedByTheSpanSearch)
{
    Curve c({W3(0, 0, 0, 1), W3(1, 1, 0, 2), W3(2, 0, 0, 1), W3(3, 1, 0, 1)}, 2, Clamped(2, {0.5}));
    double N[3], M[3], step = 0;
    double r[5][DMAX];
    double* rows[5] = {r[0], r[1], r[2], r[3], r[4]};
    long span = -7;
    qd_point p, t, d[3];
    std::vector<std::function<short()>> const calls = {
        [&] { return my_N_kntalb(c.c->knotvector, 2, 0.3, 0, N, &span); },
        [&] { return my_N_curevn(c.c, 0.3, 3, &p); },
        [&] { return s_N_kntalb(c.c->knotvector, 2, -1, 0.3, 1e-6, N, M, &span, &step); },
        [&] { return my_N_curevn_approx(c.c, 0.3, 0, 1e-6, &p, &t); },
        [&] { return my_N_kntadb(c.c->knotvector, 2, 0.3, 4, 2, rows, &span); },
        [&] { return my_N_kntacd(c.c, 0.3, 0, 2, rows, &span); },
        [&] { return my_N_curder(c.c, 0.3, 0, 2, d); },
    };
    for (size_t k = 0; k < calls.size(); ++k) {
        SCOPED_TRACE(k);
        ReportCapture rc;
        EXPECT_EQ(1, calls[k]());
        ASSERT_EQ(1u, rc.codes.size());
        EXPECT_EQ(13, rc.codes[0]);
        EXPECT_EQ(0u, rc.Text().find("my_nurbs("));
        EXPECT_NE(std::string::npos, rc.Text().find("): Error #    13\n"));
    }
    EXPECT_EQ(-7, span);
    EXPECT_EQ(0.0, step);
}

// Degrees the 32-entry tables cannot hold, and negative ones, are refused by
// every routine with error 3 before any table is touched.
TEST(MyNurbsCrvEval, EveryRoutineRefusesDegreesOutsideTheTables)
{
    for (short p : {(short)32, (short)40, (short)-1}) {
        SCOPED_TRACE(p);
        int const n = p < 0 ? 1 : p;
        std::vector<qd_cpoint> pts;
        for (int i = 0; i <= n; ++i)
            pts.push_back(W3(i, 0, 0, 1));
        RawCurve raw(pts, p, Clamped(p < 0 ? 1 : p, {}));
        std::vector<double> big(128, 0.0);
        double* rows[5] = {big.data(), big.data(), big.data(), big.data(), big.data()};
        double N[64], M[64], value = 0, height = 0, at = 0, step = 0;
        long span = -7;
        qd_point q[5], t;
        std::vector<std::function<short()>> const calls = {
            [&] { return my_N_kntalb(&raw.kv, p, 0.3, 1, N, &span); },
            [&] { return my_N_curevn(&raw.c, 0.3, 1, q); },
            [&] { return s_N_kntalb(&raw.kv, p, 1, 0.3, 1e-6, N, M, &span, &step); },
            [&] { return my_N_curevn_approx(&raw.c, 0.3, 1, 1e-6, q, &t); },
            [&] { return my_N_kntadb(&raw.kv, p, 0.3, 1, 4, rows, &span); },
            [&] { return my_N_kntacd(&raw.c, 0.3, 1, 4, rows, &span); },
            [&] { return my_N_curder(&raw.c, 0.3, 1, 4, q); },
            [&] { return my_N_kntbas(&raw.kv, 0, p, 0.3, 1, &value); },
            [&] { return my_N_kntbad(&raw.kv, 0, p, 0.3, 1, 2, N); },
            [&] { return my_N_kntmax(&raw.kv, 0, p, 1e-9, &height, &at); },
            [&] { return my_N_kntmma(&raw.kv, 0, p, 1e-9, N, M, &at); },
        };
        for (size_t k = 0; k < calls.size(); ++k) {
            SCOPED_TRACE(k);
            ReportCapture rc;
            EXPECT_EQ(1, calls[k]());
            EXPECT_EQ(1, rc.Count(3));
            EXPECT_EQ(1u, rc.codes.size());
            EXPECT_EQ(0u, rc.Text().find("my_nurbs_crv("));
        }
        EXPECT_EQ(-7, span);
        EXPECT_EQ(0.0, step);
        EXPECT_EQ(0.0, big[0]);
    }
}

// ---------------------------------------------------------------------------
// Further single-basis-function cases

TEST(MyNurbsCrvBasis, ErrorsAreReportedWithTheirNumbers)
{
    std::vector<double> k = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
    qd_knotvector kv{(int32_t)k.size() - 1, k.data()};
    double ders[4] = {5, 5, 5, 5}, lower[4], upper[4], at = -1, height = -1;
    struct Case {
        char const* what;
        std::function<short()> call;
        long code;
    };
    std::vector<Case> const cases = {
        {"kntbad index -1", [&] { return my_N_kntbad(&kv, -1, 3, 1.5, 1, 2, ders); }, 7},
        {"kntbad index past the last", [&] { return my_N_kntbad(&kv, 8, 3, 1.5, 1, 2, ders); }, 7},
        {"kntbad side 3", [&] { return my_N_kntbad(&kv, 2, 3, 1.5, 3, 2, ders); }, 13},
        {"kntbad side 0 at the end", [&] { return my_N_kntbad(&kv, 7, 3, 5.0, 0, 2, ders); }, 13},
        {"kntbad order -1", [&] { return my_N_kntbad(&kv, 2, 3, 1.5, 1, -1, ders); }, 7},
        {"kntmax index past the last", [&] { return my_N_kntmax(&kv, 8, 3, 1e-9, &height, &at); }, 7},
        {"kntmma index -1", [&] { return my_N_kntmma(&kv, -1, 3, 1e-9, lower, upper, &at); }, 7},
        {"kntmma index past the last", [&] { return my_N_kntmma(&kv, 8, 3, 1e-9, lower, upper, &at); }, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture rc;
        EXPECT_EQ(1, c.call());
        ASSERT_EQ(1u, rc.codes.size());
        EXPECT_EQ(c.code, rc.codes[0]);
        EXPECT_EQ(0u, rc.Text().find("my_nurbs_crv("));
    }
    EXPECT_EQ(5.0, ders[0]);
    EXPECT_EQ(-1.0, at);
    EXPECT_EQ(-1.0, height);

    // A tolerance of 0 is never met: status 1 after every pass, no report.
    ReportCapture rc;
    EXPECT_EQ(1, my_N_kntmax(&kv, 4, 3, 0.0, &height, &at));
    EXPECT_EQ(1, my_N_kntmma(&kv, 4, 3, 0.0, lower, upper, &at));
    EXPECT_TRUE(rc.codes.empty());
}

TEST(MyNurbsCrvBasis, DerivativesAgreeWithTheSpanDerivatives)
{
    // Every function's derivatives at interior parameters and at the knots
    // equal the corresponding entries of the all-functions routine, on both
    // sides of each knot; outside its span the function and its derivatives
    // are zero.
    std::vector<double> k = {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3};
    qd_knotvector kv{(int32_t)k.size() - 1, k.data()};
    int const p = 3;
    double r[4][4];
    double* rows[4] = {r[0], r[1], r[2], r[3]};
    for (double u : {0.25, 1.0, 1.5, 2.0, 2.5}) {
        for (short side : {1, 2}) {
            long span = -1;
            ASSERT_EQ(0, my_N_kntadb(&kv, p, u, side, 3, rows, &span));
            for (long i = 0; i <= kv.last - p - 1; ++i) {
                double ders[4];
                ASSERT_EQ(0, my_N_kntbad(&kv, i, p, u, side, 3, ders));
                bool const inside = i >= span - p && i <= span;
                for (int d = 0; d <= 3; ++d) {
                    double const want = inside ? r[d][i - (span - p)] : 0.0;
                    EXPECT_NEAR(want, ders[d], 1e-12) << "u=" << u << " side=" << side << " i=" << i << " d=" << d;
                }
            }
        }
    }
}

TEST(MyNurbsCrvBasis, AllocatesNothing)
{
    std::vector<double> k = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
    qd_knotvector kv{(int32_t)k.size() - 1, k.data()};
    double value = 0, ders[4], lower[4], upper[4], height = 0, at = 0, N[4], M[4], step = 0;
    long span = 0;
    gkos_SetAllocationFailures(-1);
    short status = 0;
    EXPECT_NO_THROW({
        status |= my_N_kntalb(&kv, 3, 2.5, 1, N, &span);
        status |= s_N_kntalb(&kv, 3, 1, 2.5, 1e-8, N, M, &span, &step);
        status |= my_N_kntbas(&kv, 4, 3, 2.5, 1, &value);
        status |= my_N_kntbad(&kv, 4, 3, 2.5, 2, 3, ders);
        status |= my_N_kntmax(&kv, 4, 3, 1e-9, &height, &at);
        status |= my_N_kntmma(&kv, 4, 3, 1e-9, lower, upper, &at);
    });
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0, status);
    // N(4, 3) on the uniform knots 1..5 at 2.5 lies in its second span, where
    // it is (-3t^3 + 3t^2 + 3t + 1) / 6 with t = 0.5.
    EXPECT_NEAR((-3 * 0.125 + 3 * 0.25 + 1.5 + 1) / 6.0, value, 1e-15);
    EXPECT_NEAR(value, ders[0], 1e-15);
    EXPECT_NEAR(2.0 / 3.0, height, 1e-12);
}

// A copy is made without the checked way only of a record every test of it
// passes, wherever among many knots and points a fault sits; such a copy
// holds the record's bits. The first point's coordinates are not bounded.
TEST(MyNurbsCrvBlock, ValidCopyIsMadeOnlyOfValidRecords)
{
    struct Case {
        char const* what;
        bool rational;
        std::function<void(std::vector<qd_cpoint>&, std::vector<double>&)> spoil;
        bool valid;
    };
    using Pts = std::vector<qd_cpoint>;
    using Kn = std::vector<double>;
    std::vector<Case> const cases = {
        {"sound", false, [](Pts&, Kn&) {}, true},
        {"sound rational", true, [](Pts&, Kn&) {}, true},
        {"first point far out", false, [](Pts& p, Kn&) { p[0].x = 1e300; }, true},
        {"weights at their bounds", true, [](Pts& p, Kn&) { p[0].w = 0.001; p[19].w = 100.0; }, true},
        {"descent at an even knot", false, [](Pts&, Kn& k) { k[8] = k[7] - 0.01; }, false},
        {"descent at an odd knot", false, [](Pts&, Kn& k) { k[9] = k[8] - 0.01; }, false},
        {"descent at the last knot", false, [](Pts&, Kn& k) { k[23] = 0.99; }, false},
        {"NaN knot", false, [](Pts&, Kn& k) { k[11] = NAN; }, false},
        {"inner run of four early", false, [](Pts&, Kn& k) { k[5] = k[6] = k[7] = k[4]; }, false},
        {"inner run of four last", false, [](Pts&, Kn& k) { k[16] = k[17] = k[18] = k[19]; }, false},
        {"inner run of four odd", false, [](Pts&, Kn& k) { k[10] = k[11] = k[12] = k[9]; }, false},
        {"start run of five", false, [](Pts&, Kn& k) { k[4] = 0.0; }, false},
        {"weight below its bound last", true, [](Pts& p, Kn&) { p[19].w = 0.0009; }, false},
        {"weight above its bound first", true, [](Pts& p, Kn&) { p[0].w = 101.0; }, false},
        {"NaN weight", true, [](Pts& p, Kn&) { p[7].w = NAN; }, false},
        {"weight in a non-rational record", false, [](Pts& p, Kn&) { p[12].w = 1.0; }, false},
        {"first point unweighted", true, [](Pts& p, Kn&) { p[0].w = -DBL_MAX; }, false},
        {"plane point inside", false, [](Pts& p, Kn&) { p[13].z = DBL_MAX; }, false},
        {"plane point last", false, [](Pts& p, Kn&) { p[19].z = DBL_MAX; }, false},
        {"far point inside", false, [](Pts& p, Kn&) { p[5].y = -2e100; }, false},
        {"far point last", false, [](Pts& p, Kn&) { p[19].x = 2e100; }, false},
        {"NaN coordinate", false, [](Pts& p, Kn&) { p[6].x = NAN; }, false},
        {"plane record", false,
         [](Pts& p, Kn&) {
             for (auto& q : p)
                 q.z = DBL_MAX;
         },
         true},
        {"space point in a plane record", false,
         [](Pts& p, Kn&) {
             for (auto& q : p)
                 q.z = DBL_MAX;
             p[17].z = 0.0;
         },
         false},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.what);
        // Degree 3, twenty points, knots with inner doubles.
        Pts pts;
        for (int i = 0; i < 20; ++i)
            pts.push_back({0.5 * i, std::sin(0.3 * i), -0.25 * i, k.rational ? 1.0 + 0.05 * i : -DBL_MAX});
        Kn knots = {0, 0, 0, 0};
        for (int i = 1; i <= 16; ++i)
            knots.push_back(i == 5 || i == 6 ? 0.3 : i / 17.0);
        knots.insert(knots.end(), {1, 1, 1, 1});
        k.spoil(pts, knots);
        RawCurve raw(pts, 3, knots);
        qd_curve* copy = my_copy_valid_nurb_curve(&raw.c, nullptr);
        EXPECT_EQ(k.valid, copy != nullptr);
        if (!copy)
            continue;
        EXPECT_EQ(0, std::memcmp(pts.data(), copy->polygon->points, sizeof(qd_cpoint) * pts.size()));
        EXPECT_EQ(0, std::memcmp(knots.data(), copy->knotvector->knots, sizeof(double) * knots.size()));
        gkos_Free(copy, nullptr);
    }
}
