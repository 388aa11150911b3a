// Bezier decomposition, split, segment, knot utilities and knot removal of
// NURBS curves.

#include "my_nurbs_crv.h"

#include "GkAxis2Placement.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"
#include "support/MyNurbsCurveFixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace {

using namespace nurbs_fixtures;

// Plain Euclidean distance between evaluated points. A z of DBL_MAX on both sides cancels to 0,
// while on one side only its square overflows to infinity and misses any finite tolerance.
double Distance(qd_point const& a, qd_point const& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// Both curves agree at n + 1 parameters spread over [a, b].
void ExpectSameCurve(qd_curve const* want, qd_curve const* got, double a, double b, double tol = 1e-12, int n = 8)
{
    // The last sample is evaluated with side 2 and the others with side 1. Side 2 approaches a
    // knot from the left and side 1 from the right, so at a break both ends of [a, b] are compared
    // with the branch that belongs to the interval. On [0, 0.5] of a curve that jumps at 0.5, side
    // 1 at the end would read the far side of the jump.
    for (int i = 0; i <= n; ++i) {
        double const u = a + (b - a) * i / n;
        EXPECT_LT(Distance(Eval(want, u, i == n ? 2 : 1), Eval(got, u, i == n ? 2 : 1)), tol) << "u=" << u;
    }
}

// Compares the stored control points component by component, w included, without dividing by the
// weight. With tol 0.0 it demands equal values, which the tests use where points must be copied
// rather than computed. A DBL_MAX mark in z matches only another DBL_MAX.
bool SamePoint(qd_cpoint const& a, qd_cpoint const& b, double tol = 1e-12)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
           std::fabs(a.w - b.w) <= tol;
}

// Exact insertion of u once (the textbook single insertion), as a new curve.
qd_curve* InsertKnot(qd_curve const* c, double u)
{
    // The last fields hold the highest valid index, not a count, so there are n + 1 points and m +
    // 1 knots. One insertion raises both by one, which keeps m = n + p + 1.
    int const p = c->degree;
    int const n = c->polygon->last;
    int const m = c->knotvector->last;
    double const* U = c->knotvector->knots;
    qd_cpoint const* P = c->polygon->points;
    int k = 0, s = 0;
    // The formulas below need the span k with U[k] <= u < U[k+1] and the multiplicity s that u
    // already has. EXPECT is used here because GoogleTest's fatal assertions need a function that
    // returns void.
    EXPECT_EQ(0, qd_N_kntfsm(c->knotvector, c->degree, u, 1, &k, &s));
    // The result is a separate curve that the caller must free; the tests hand it to a Curve.
    // Since c is only read, the copy loops below can run in any order.
    qd_curve* q = my_allocate_nurb_curve(n + 1, c->degree, m + 1, nullptr);
    qd_cpoint* Q = q->polygon->points;
    double* V = q->knotvector->knots;
    for (int i = 0; i <= k; ++i)
        V[i] = U[i];
    // The new knot goes after any equal ones, because k is the index of the last knot not above u.
    // The knots stay in ascending order.
    V[k + 1] = u;
    for (int i = k + 1; i <= m; ++i)
        V[i + 1] = U[i];
    // Points up to k - p and from k - s on are not influenced by the new knot. They are copied,
    // the second group moved up by one place. Degree 3, knots 0 0 0 0 0.3 0.6 1 1 1 1 and u = 0.45
    // give k = 4 and s = 0: Q[0..1] come from P[0..1], and Q[5..6] from P[4..5].
    for (int i = 0; i <= k - p; ++i)
        Q[i] = P[i];
    for (int i = k - s; i <= n; ++i)
        Q[i + 1] = P[i];
    // The p - s points in between are blends of two neighbours. In the same example i runs from 2
    // to 4 with a = 0.45/0.6 = 0.75, 0.45/1 = 0.45 and 0.15/0.7 = 0.214. The divisor cannot be
    // zero, since U[i] < u < U[i + p] for i in this range. If u already has multiplicity p, the
    // loop does not run.
    for (int i = k - p + 1; i <= k - s; ++i) {
        double const a = (u - U[i]) / (U[i + p] - U[i]);
        qd_A_comcpt(a, P[i], 1.0 - a, P[i - 1], &Q[i]);
    }
    return q;
}

// A GkTA of count Bezier records of degree p from one block (freed by the
// caller through the returned first record).
qd_curve* BezierRecords(int count, int p, GkTA<qd_curve*>& out)
{
    GkTA<void*> records(0, nullptr, 0);
    // The sizes are last indices again: degree 3 asks for points 0..3 and knots 0..7, which is one
    // Bezier segment with p + 1 copies of each end knot.
    qd_curve* first = my_allocate_block_of_nurb_curves(count, p, (short)p, 2 * p + 1, nullptr, records);
    // Earlier entries are dropped, so out lists exactly the records of this block in order. The
    // entries point into the block and must not be freed one by one or used after the first record
    // is freed.
    out.RemoveAll();
    for (unsigned long i = 0; i < records.GetSize(); ++i)
        out.Add(static_cast<qd_curve*>(records[i]));
    return first;
}

} // namespace

// ---------------------------------------------------------------------------
// Bezier decomposition

TEST(MyNurbsCrvDecompose, SingleSpanGivesTheCurve)
{
    // The domain is [2, 5] and not [0, 1], so a decomposition that assumed unit parameters would
    // show in the knots.
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(3, 2, 1), P3(4, 0, 1)}, 3, Clamped(3, {}, 2.0, 5.0));
    GkTA<qd_curve*> segs(0, nullptr, 0);
    // Curve takes the whole block over; segs only refers into it. Each test below that uses
    // BezierRecords follows this pattern.
    Curve block(BezierRecords(1, 3, segs));
    ASSERT_EQ(0, my_N_toocdc(c.c, segs));
    for (int i = 0; i <= 3; ++i)
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i], segs[0]->polygon->points[i], 0.0));
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(i < 4 ? 2.0 : 5.0, segs[0]->knotvector->knots[i]);
}

// Checks the pieces by value: each must trace the original curve over its own span, carry the span
// ends as knots and meet its neighbour. Then it passes record lists that do not suit the curve.
TEST(MyNurbsCrvDecompose, SegmentsEvaluateLikeTheCurve)
{
    // Spans [0, .3], [.3, .6] and [.6, 1]; the knot .6 is double.
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2), P3(4, 0, 1), P3(5, 2, 0), P3(6, 0, 0)}, 3,
            Clamped(3, {0.3, 0.6, 0.6}));
    // One record is needed for each span of non-zero length. The double knot 0.6 separates two
    // spans but adds none, so the three interior knots give 3 spans and not 4.
    int spans = 0;
    qd_N_kntnsp(c.c->knotvector, 3, &spans);
    ASSERT_EQ(3, spans);
    GkTA<qd_curve*> segs(0, nullptr, 0);
    Curve block(BezierRecords(3, 3, segs));
    ASSERT_EQ(0, my_N_toocdc(c.c, segs));
    double const ends[4] = {0.0, 0.3, 0.6, 1.0};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        // Index 0 and index 7 are the first and last of the 2 * 3 + 2 = 8 knots. They are compared
        // exactly because span ends are copied from the curve's knots.
        EXPECT_EQ(ends[s], segs[s]->knotvector->knots[0]);
        EXPECT_EQ(ends[s + 1], segs[s]->knotvector->knots[7]);
        ExpectSameCurve(c.c, segs[s], ends[s], ends[s + 1]);
        // No knot here has more than p copies, so the curve is continuous and the last point of
        // one segment is the first of the next.
        if (s > 0) {
            EXPECT_TRUE(SamePoint(segs[s - 1]->polygon->points[3], segs[s]->polygon->points[0]));
        }
    }

    // Too few records: the points that carry over have nowhere to go.
    GkTA<qd_curve*> two(0, nullptr, 0);
    Curve block2(BezierRecords(2, 3, two));
    EXPECT_EQ(1, my_N_toocdc(c.c, two));
    // No record at all: nothing to do.
    GkTA<qd_curve*> none(0, nullptr, 0);
    EXPECT_EQ(0, my_N_toocdc(c.c, none));
    // A record of the wrong size is refused before anything is written to it.
    GkTA<qd_curve*> wrong(0, nullptr, 0);
    // Three records are enough in number, but they have degree 2 and so 3 points each, where the
    // cubic needs 4.
    Curve block3(BezierRecords(3, 2, wrong));
    EXPECT_EQ(1, my_N_toocdc(c.c, wrong));
    // The allocator hands the records out zeroed, so an x that is still 0.0 shows that the refusal
    // came first.
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(0.0, wrong[0]->polygon->points[i].x);
}

// The interior knot 1 already has multiplicity 2, the degree, so nothing has to be inserted. Point
// 2 lies on the curve and belongs to both segments, which take points 0..2 and 2..4 unchanged.
TEST(MyNurbsCrvDecompose, KnotOfMultiplicityDegreeCopiesPoints)
{
    Curve c({P2(0, 0), P2(1, 1), P2(2, 0), P2(4, 0), P2(4, 2)}, 2, {0, 0, 0, 1, 1, 2, 2, 2});
    GkTA<qd_curve*> segs(0, nullptr, 0);
    Curve block(BezierRecords(2, 2, segs));
    ASSERT_EQ(0, my_N_toocdc(c.c, segs));
    for (int i = 0; i <= 2; ++i) {
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i], segs[0]->polygon->points[i], 0.0));
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i + 2], segs[1]->polygon->points[i], 0.0));
    }
}

// ---------------------------------------------------------------------------
// Split

TEST(MyNurbsCrvSplit, InsideASpan)
{
    // The parameter 0.45 lies strictly between the knots 0.3 and 0.6, so the cut has to insert it
    // until it has full multiplicity.
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2), P3(4, 0, 1), P3(5, 2, 0)}, 3,
            Clamped(3, {0.3, 0.6}));
    qd_curve *left = nullptr, *right = nullptr;
    ASSERT_EQ(0, my_N_toocsp(c.c, 0.45, &left, &right, nullptr));
    // Halves allocated by the split belong to the caller. They are wrapped right after the call so
    // that a later failing ASSERT still releases them.
    Curve L(left), R(right);
    // k = 4, s = 0: left n = 4, m = 8; right n = 5 - 4 + 3 = 4, m = 8.
    EXPECT_EQ(4, left->polygon->last);
    EXPECT_EQ(8, left->knotvector->last);
    EXPECT_EQ(4, right->polygon->last);
    EXPECT_EQ(8, right->knotvector->last);
    // Each half is clamped at the cut with p + 1 = 4 copies of 0.45. The left one has 0 0 0 0 0.3
    // before them, 9 knots in all, and the right one has 0.6 1 1 1 1 after them.
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(0.45, left->knotvector->knots[5 + i]);
        EXPECT_EQ(0.45, right->knotvector->knots[i]);
    }
    // Tolerance 0 because both halves must receive the same computed point; two separate
    // computations could differ in the last bit and leave a gap.
    EXPECT_TRUE(SamePoint(left->polygon->points[4], right->polygon->points[0], 0.0));
    ExpectSameCurve(c.c, left, 0.0, 0.45);
    ExpectSameCurve(c.c, right, 0.45, 1.0);
    // The halves meet where the curve is.
    qd_point at = Eval(c.c, 0.45);
    EXPECT_LT(Distance(at, Eval(left, 0.45)), 1e-12);
    EXPECT_LT(Distance(at, Eval(right, 0.45)), 1e-12);
}

// The cut falls on a knot that already has multiplicity p, so the halves share point 2 and no
// point is computed.
TEST(MyNurbsCrvSplit, AtAKnotOfMultiplicityDegree)
{
    Curve c({P2(0, 0), P2(1, 1), P2(2, 0), P2(4, 0), P2(4, 2)}, 2, {0, 0, 0, 1, 1, 2, 2, 2});
    qd_curve *left = nullptr, *right = nullptr;
    ASSERT_EQ(0, my_N_toocsp(c.c, 1.0, &left, &right, nullptr));
    Curve L(left), R(right);
    ASSERT_EQ(2, left->polygon->last);
    ASSERT_EQ(2, right->polygon->last);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i], left->polygon->points[i], 0.0));
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i + 2], right->polygon->points[i], 0.0));
    }
    // The curve holds 1 only twice, but each half needs p + 1 = 3 copies of it at its end. The
    // split has to supply the third.
    double const lk[6] = {0, 0, 0, 1, 1, 1}, rk[6] = {1, 1, 1, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lk[i], left->knotvector->knots[i]);
        EXPECT_EQ(rk[i], right->knotvector->knots[i]);
    }
}

// A knot of multiplicity p + 1 is a break: each half takes the points on its
// side, and nothing is written outside the records.
TEST(MyNurbsCrvSplit, AtABreak)
{
    Curve c({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(5, 5, 5), P3(6, 6, 5), P3(7, 5, 5)}, 2,
            {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1});
    qd_curve *left = nullptr, *right = nullptr;
    ASSERT_EQ(0, my_N_toocsp(c.c, 0.5, &left, &right, nullptr));
    Curve L(left), R(right);
    ASSERT_EQ(2, left->polygon->last);
    ASSERT_EQ(5, left->knotvector->last);
    ASSERT_EQ(2, right->polygon->last);
    ASSERT_EQ(5, right->knotvector->last);
    double const lk[6] = {0, 0, 0, 0.5, 0.5, 0.5}, rk[6] = {0.5, 0.5, 0.5, 1, 1, 1};
    for (int i = 0; i <= 2; ++i) {
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i], left->polygon->points[i], 0.0));
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i + 3], right->polygon->points[i], 0.0));
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lk[i], left->knotvector->knots[i]);
        EXPECT_EQ(rk[i], right->knotvector->knots[i]);
    }
    // At 0.5 the curve has two values: side 2 gives (2, 0, 0), the end of the left half, and side
    // 1 gives (5, 5, 5), the start of the right half.
    EXPECT_LT(Distance(Eval(c.c, 0.5, 2), Eval(left, 0.5)), 1e-15);
    EXPECT_LT(Distance(Eval(c.c, 0.5, 1), Eval(right, 0.5)), 1e-15);

    // Supplied records of exactly the sizes, with guards on either side.
    struct Guarded {
        // The arrays hold exactly the 3 points and 6 knots a degree 2 half needs here. The two
        // guard points lie directly against the point array, so a write one place too far on
        // either side changes a guard.
        qd_cpoint before;
        qd_cpoint points[3];
        qd_cpoint after;
        double knots[6];
    } gl{}, gr{};
    // The value -9 does not occur in the curve, so a guard overwritten with curve data is noticed.
    gl.before = gl.after = gr.before = gr.after = P3(-9, -9, -9);
    // These records are put together on the stack from last index and array pointer. The split may
    // fill them but does not own them, so l2 and r2 are not wrapped in a Curve as allocated halves
    // are.
    qd_cpolygon pl{2, gl.points}, pr{2, gr.points};
    qd_knotvector kl{5, gl.knots}, kr{5, gr.knots};
    qd_curve sl{&pl, 2, &kl}, sr{&pr, 2, &kr};
    qd_curve *l2 = nullptr, *r2 = nullptr;
    ASSERT_EQ(0, my_N_toocsp(c.c, 0.5, &l2, &r2, nullptr, &sl, &sr));
    EXPECT_EQ(&sl, l2);
    EXPECT_EQ(&sr, r2);
    EXPECT_EQ(-9.0, gl.after.x);
    EXPECT_EQ(-9.0, gr.before.x);
    EXPECT_EQ(-9.0, gl.before.x);
    EXPECT_EQ(-9.0, gr.after.x);
    EXPECT_TRUE(SamePoint(c.c->polygon->points[3], gr.points[0], 0.0));
}

TEST(MyNurbsCrvSplit, RefusedSplits)
{
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2)}, 3, Clamped(3, {}));
    qd_curve *left = nullptr, *right = nullptr;
    // A cut at 0 or 1 would leave one half without length, and the others lie outside the domain.
    // NaN fails every ordered comparison, so it is listed on its own to make sure that it is
    // refused as well.
    for (double u : {0.0, 1.0, -0.5, 1.5, (double)NAN})
        EXPECT_EQ(1, my_N_toocsp(c.c, u, &left, &right, nullptr)) << u;
    EXPECT_EQ(nullptr, left);
    EXPECT_EQ(nullptr, right);
    // A supplied record of the wrong size: nothing is written to either.
    Curve wrongLeft({P3(7, 7, 7), P3(7, 7, 7), P3(7, 7, 7)}, 2, Clamped(2, {}));
    // Points and knots are all 7, a value the curve does not have, so any write shows. As this
    // record is valid, finding it unchanged means both records are checked before either is
    // filled.
    Curve goodRight({P3(7, 7, 7), P3(7, 7, 7), P3(7, 7, 7), P3(7, 7, 7)}, 3, Clamped(3, {}, 7, 7));
    EXPECT_EQ(1, my_N_toocsp(c.c, 0.5, &left, &right, nullptr, wrongLeft.c, goodRight.c));
    EXPECT_EQ(7.0, goodRight.c->polygon->points[0].x);
    EXPECT_EQ(7.0, goodRight.c->knotvector->knots[0]);
    EXPECT_EQ(7.0, wrongLeft.c->polygon->points[2].x);
}

// ---------------------------------------------------------------------------
// Segment

// A piece the cutters allocate is the block a cut into a zeroed record of its
// sizes makes, also where the heap hands back freed blocks of stale bytes:
// every knot and point is written, and the records (padding included) are
// those of a fresh allocation. Cuts inside spans, on knots, at a break, up
// to the ends, of polynomial and rational curves.
TEST(MyNurbsCrvSegment, FreshPiecesMatchZeroedRecordsOverStaleMemory)
{
    Curve plain({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2), P3(4, 0, 1), P3(5, 2, 0)}, 3,
                Clamped(3, {0.3, 0.6}));
    Curve rational({W2(1, 0, 1), W2(1, 1, 0.7), W2(0, 1, 1), W2(-1, 1, 0.7), W2(-1, 0, 1), W2(-1, -1, 0.7),
                    W2(0, -1, 1)},
                   2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 0.75});
    Curve broken({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(5, 5, 5), P3(6, 6, 5), P3(7, 5, 5)}, 2,
                 {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1});
    // The curve pointers are borrowed from the three Curve objects above, which live until the end
    // of the test.
    struct Case {
        qd_curve const* curve;
        double u1, u2; // a segment, or a split at u1 when u2 is not a number
    } const cases[] = {
        {plain.c, 0.1, 0.45},   {plain.c, 0.3, 0.6},   {plain.c, 0.0, 0.35}, {plain.c, 0.45, 1.0},
        {plain.c, 0.45, NAN},   {plain.c, 0.3, NAN},   {rational.c, 0.1, 0.6}, {rational.c, 0.25, 0.75},
        {rational.c, 0.3, NAN}, {rational.c, 0.5, NAN}, {broken.c, 0.2, 0.8}, {broken.c, 0.5, 1.0},
        {broken.c, 0.5, NAN},
    };
    // Size in bytes of a curve stored as one block, worked out from its two last indices. It reads
    // the records, so it has to be called before the curve is freed.
    auto sizes = [](qd_curve const* c) {
        return my_compute_nurb_curve_size(c->polygon->last, c->knotvector->last);
    };
    // The bytes after the records, and the records with their pointers
    // cleared.
    auto same = [&](qd_curve const* fresh, qd_curve const* zeroed) {
        unsigned long const size = sizes(zeroed);
        if (sizes(fresh) != size || fresh->degree != zeroed->degree)
            return false;
        unsigned char const* a = reinterpret_cast<unsigned char const*>(fresh);
        unsigned char const* b = reinterpret_cast<unsigned char const*>(zeroed);
        // Offset of the knots from the start of the block. Everything in front of it is treated as
        // records and everything from there to the end as array data, which can be compared byte
        // by byte because it holds no pointers.
        unsigned long const records = reinterpret_cast<unsigned char const*>(fresh->knotvector->knots) - a;
        if (records != (unsigned long)(reinterpret_cast<unsigned char const*>(zeroed->knotvector->knots) - b) ||
            memcmp(a + records, b + records, size - records) != 0)
            return false;
        // The records contain addresses that differ between two blocks even when all else is
        // equal. They are copied so that the pointers can be cleared without damaging the curves
        // under test.
        std::vector<unsigned char> ra(a, a + records), rb(b, b + records);
        for (std::vector<unsigned char>* r : {&ra, &rb}) {
            // The pointers in the copy still lead into the original block. Subtracting the start
            // of that block gives the offset of the polygon and knot vector records, which is then
            // applied to the copy.
            unsigned char const* from = r == &ra ? a : b;
            qd_curve* c = reinterpret_cast<qd_curve*>(r->data());
            auto* pg = reinterpret_cast<qd_cpolygon*>(r->data() + (reinterpret_cast<unsigned char*>(c->polygon) - from));
            auto* kv =
                reinterpret_cast<qd_knotvector*>(r->data() + (reinterpret_cast<unsigned char*>(c->knotvector) - from));
            pg->points = nullptr;
            kv->knots = nullptr;
            // The curve's own two pointers are cleared last, since they were needed to find the
            // two inner records.
            c->polygon = nullptr;
            c->knotvector = nullptr;
        }
        // Whole bytes are compared, so padding between the fields counts too.
        return ra == rb;
    };
    // Makes the reference record: same degree and sizes, allocated by the routine that returns
    // zeroed memory.
    auto zeroedLike = [](qd_curve const* c) {
        return my_allocate_nurb_curve(c->polygon->last, c->degree, c->knotvector->last, nullptr);
    };
    // Leaves freed blocks of the given size filled with 0xAB behind, so that the next allocation
    // of that size can receive them. A knot, point or padding byte that a cutter failed to set
    // would then differ from the zeroed reference.
    auto poison = [](unsigned long size) {
        for (int round = 0; round < 4; ++round) {
            unsigned char* stale = static_cast<unsigned char*>(gkos_Malloc(size, nullptr));
            memset(stale, 0xAB, size);
            gkos_Free(stale, nullptr);
        }
    };
    for (Case const& k : cases) {
        // Each case runs in the same order: cut once to learn the sizes, cut into zeroed records
        // of those sizes, free the first result, fill the heap with stale blocks, cut again and
        // compare.
        if (std::isnan(k.u2)) {
            qd_curve *left = nullptr, *right = nullptr;
            ASSERT_EQ(0, my_N_toocsp(k.curve, k.u1, &left, &right, nullptr)) << k.u1;
            Curve L(zeroedLike(left)), R(zeroedLike(right));
            qd_curve *l2 = nullptr, *r2 = nullptr;
            ASSERT_EQ(0, my_N_toocsp(k.curve, k.u1, &l2, &r2, nullptr, L.c, R.c));
            // Taken before the two frees, because afterwards the halves can no longer be read.
            unsigned long const ls = sizes(left), rs = sizes(right);
            gkos_Free(left, nullptr);
            gkos_Free(right, nullptr);
            poison(ls);
            poison(rs);
            ASSERT_EQ(0, my_N_toocsp(k.curve, k.u1, &left, &right, nullptr)) << k.u1;
            // Only the second pair is wrapped; the first was freed by hand, and a Curve around it
            // would free it twice.
            Curve freshL(left), freshR(right);
            EXPECT_TRUE(same(left, L.c)) << "split at " << k.u1;
            EXPECT_TRUE(same(right, R.c)) << "split at " << k.u1;
        } else {
            qd_curve* piece = nullptr;
            ASSERT_EQ(0, my_N_toocsg(k.curve, k.u1, k.u2, &piece, nullptr)) << k.u1 << " " << k.u2;
            Curve Z(zeroedLike(piece));
            qd_curve* into = nullptr;
            ASSERT_EQ(0, my_N_toocsg(k.curve, k.u1, k.u2, &into, nullptr, Z.c));
            unsigned long const size = sizes(piece);
            gkos_Free(piece, nullptr);
            poison(size);
            ASSERT_EQ(0, my_N_toocsg(k.curve, k.u1, k.u2, &piece, nullptr)) << k.u1 << " " << k.u2;
            Curve fresh(piece);
            EXPECT_TRUE(same(piece, Z.c)) << "segment " << k.u1 << " " << k.u2;
        }
    }
}

TEST(MyNurbsCrvSegment, PieceBetweenTwoParameters)
{
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2), P3(4, 0, 1), P3(5, 2, 0)}, 3,
            Clamped(3, {0.3, 0.6}));
    qd_curve* piece = nullptr;
    // An empty or reversed interval has its own return value, 14, unlike the 1 given for
    // unsuitable records. The output pointer stays null.
    EXPECT_EQ(14, my_N_toocsg(c.c, 0.5, 0.5, &piece, nullptr));
    EXPECT_EQ(14, my_N_toocsg(c.c, 0.7, 0.5, &piece, nullptr));
    EXPECT_EQ(nullptr, piece);

    ASSERT_EQ(0, my_N_toocsg(c.c, 0.2, 0.7, &piece, nullptr));
    Curve P(piece);
    // k1 = 3, k2 = 5, s = 0: n' = 5 - 0 = 5, m' = 9.
    EXPECT_EQ(5, piece->polygon->last);
    EXPECT_EQ(9, piece->knotvector->last);
    // The piece is clamped at both cuts with 4 copies each and keeps the interior knots 0.3 and
    // 0.6 between them. That makes 10 knots, and so 10 - 3 - 1 = 6 points.
    double const want[10] = {0.2, 0.2, 0.2, 0.2, 0.3, 0.6, 0.7, 0.7, 0.7, 0.7};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(want[i], piece->knotvector->knots[i]);
    ExpectSameCurve(c.c, piece, 0.2, 0.7);

    // Up to the end of the domain: no insertion there.
    qd_curve* tail = nullptr;
    // The end knot already has p + 1 copies, so only 0.45 is inserted. The points beyond its
    // influence, 4 and 5, must arrive unchanged, hence tolerance 0 below.
    ASSERT_EQ(0, my_N_toocsg(c.c, 0.45, 1.0, &tail, nullptr));
    Curve T(tail);
    EXPECT_EQ(4, tail->polygon->last);
    EXPECT_TRUE(SamePoint(c.c->polygon->points[5], tail->polygon->points[4], 0.0));
    EXPECT_TRUE(SamePoint(c.c->polygon->points[4], tail->polygon->points[3], 0.0));
    ExpectSameCurve(c.c, tail, 0.45, 1.0);

    // Starting and ending at knots.
    qd_curve* mid = nullptr;
    // Both cuts fall on simple knots, which still have to be raised to full multiplicity. The
    // piece covers one span and has the 4 points of a cubic Bezier segment.
    ASSERT_EQ(0, my_N_toocsg(c.c, 0.3, 0.6, &mid, nullptr));
    Curve M(mid);
    EXPECT_EQ(3, mid->polygon->last);
    ExpectSameCurve(c.c, mid, 0.3, 0.6);

    // A supplied record must match degree and sizes.
    Curve wrong({P3(7, 7, 7), P3(7, 7, 7), P3(7, 7, 7), P3(7, 7, 7)}, 3, Clamped(3, {}));
    EXPECT_EQ(1, my_N_toocsg(c.c, 0.2, 0.7, &piece, nullptr, wrong.c));
    EXPECT_EQ(7.0, wrong.c->polygon->points[0].x);
    Curve right({P3(7, 7, 7), P3(7, 7, 7), P3(7, 7, 7), P3(7, 7, 7)}, 3, Clamped(3, {}));
    qd_curve* got = nullptr;
    ASSERT_EQ(0, my_N_toocsg(c.c, 0.3, 0.6, &got, nullptr, right.c));
    // The supplied record itself is returned and is still owned by right, so got must not be
    // wrapped in a second Curve.
    EXPECT_EQ(right.c, got);
    ExpectSameCurve(c.c, got, 0.3, 0.6);
}

// ---------------------------------------------------------------------------
// Knot utilities

TEST(MyNurbsCrvKnots, FixupGetKnotsAndFrame)
{
    // With tolerance 0.5 the gap from 0 to 0.4 closes and that knot becomes 0. The next gap is
    // then measured from the moved knot: 0.8 - 0 is above 0.5, so 0.8 stays, although it was only
    // 0.4 away from its old neighbour.
    double a[3] = {0, 0.4, 0.8};
    qd_knotvector ka{2, a};
    my_fixup_knotvector(&ka, 0.5);
    EXPECT_EQ(0.0, a[1]);
    EXPECT_EQ(0.8, a[2]);
    double b[3] = {0, 0.3, 0.45};
    qd_knotvector kb{2, b};
    my_fixup_knotvector(&kb, 0.5);
    EXPECT_EQ(0.0, b[1]);
    EXPECT_EQ(0.0, b[2]);

    // The knot 1e-13 counts as equal to 0, so the distinct knots are 0 with multiplicity 4 and 1
    // with multiplicity 3. Success is reported as 1000 here, not as 0.
    double k[7] = {0, 0, 0, 1e-13, 1, 1, 1};
    qd_knotvector kv{6, k};
    GkTA<double> knots(0, nullptr, 0);
    GkTA<unsigned long> mult(0, nullptr, 0);
    EXPECT_EQ(1000, my_get_knots(&kv, knots, &mult));
    ASSERT_EQ(2UL, knots.GetSize());
    ASSERT_EQ(2UL, mult.GetSize());
    EXPECT_EQ(0.0, knots[0]);
    EXPECT_EQ(1.0, knots[1]);
    EXPECT_EQ(4UL, mult[0]);
    EXPECT_EQ(3UL, mult[1]);
    // The multiplicity list is optional. The knot list is replaced and not appended to, so its
    // size is 2 again after a second call on the same array.
    EXPECT_EQ(1000, my_get_knots(&kv, knots));
    EXPECT_EQ(2UL, knots.GetSize());

    GkAxis2Placement frame;
    // The frame is turned a quarter circle about z: its x axis points along +y and its y axis
    // along -x. Reading rows for columns would flip both signs, which an unrotated frame would not
    // reveal.
    frame.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0));
    qd_point o, x, y;
    my_extract_frame(frame, &o, &x, &y);
    EXPECT_EQ(1.0, o.x);
    EXPECT_EQ(2.0, o.y);
    EXPECT_EQ(3.0, o.z);
    EXPECT_NEAR(1.0, x.y, 1e-15);
    EXPECT_NEAR(-1.0, y.x, 1e-15);
}

// ---------------------------------------------------------------------------
// Knot removal

TEST(MyNurbsCrvRemoval, InsertedKnotComesOutAgain)
{
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2), P3(4, 0, 1), P3(5, 2, 0)}, 3,
            Clamped(3, {0.3, 0.6}));
    Curve more(InsertKnot(c.c, 0.45));
    // Tests the helper itself first, on a finer grid; the removal checks mean nothing if the
    // insertion had changed the curve.
    ExpectSameCurve(c.c, more.c, 0.0, 1.0, 1e-12, 20);
    double bound = -1;
    // Index 5 is the inserted 0.45 in 0 0 0 0 0.3 0.45 0.6 1 1 1 1, with multiplicity 1. Taking
    // out a redundant knot costs nothing but rounding, so the bound is near zero.
    ASSERT_EQ(0, my_N_toocrb(more.c, 5, 1, &bound));
    EXPECT_LT(bound, 1e-12);

    // Into a new record on the workspace; the input stays as it was.
    Workspace w;
    qd_curve q;
    // A target has to be initialised as empty first. It then gets its arrays from the workspace,
    // whereas a target that already has arrays is checked for size.
    qd_U_inicur(&q);
    // The tolerance 1e-9 is far above the rounding of one insertion but far below the cost of
    // removing 0.3 or 0.6, so only the inserted knot goes.
    ASSERT_EQ(0, my_N_toocra(more.c, 1e-9, &q, &w.ws));
    EXPECT_EQ(6, more.c->polygon->last);
    ASSERT_EQ(5, q.polygon->last);
    ASSERT_EQ(9, q.knotvector->last);
    for (int i = 0; i <= 5; ++i)
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i], q.polygon->points[i])) << i;
    for (int i = 0; i <= 9; ++i)
        EXPECT_EQ(c.c->knotvector->knots[i], q.knotvector->knots[i]);
    // A point keeps its parameter through insertion and removal.
    for (double u : {0.1, 0.3, 0.45, 0.5, 0.9})
        EXPECT_LT(Distance(Eval(c.c, u), Eval(&q, u)), 1e-12) << u;

    // In place on a single-block record: the new arrays live on the workspace.
    ASSERT_EQ(0, my_N_toocra(more.c, 1e-9, more.c, &w.ws));
    EXPECT_EQ(5, more.c->polygon->last);
    EXPECT_EQ(9, more.c->knotvector->last);
    ExpectSameCurve(c.c, more.c, 0.0, 1.0, 1e-12, 20);
}

// The calls on c build on each other. The first two must leave it unchanged, and the one with the
// large tolerance has to come last because it alters the curve in place.
TEST(MyNurbsCrvRemoval, NothingToRemove)
{
    Workspace w;
    // No interior knots.
    Curve bez({P3(0, 0, 0), P3(1, 2, 0), P3(3, 2, 1), P3(4, 0, 1)}, 3, Clamped(3, {}));
    ASSERT_EQ(0, my_N_toocra(bez.c, 1.0, bez.c, &w.ws));
    EXPECT_EQ(3, bez.c->polygon->last);
    // A knot that is really there: a small tolerance keeps it.
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2), P3(4, 0, 1)}, 3, Clamped(3, {0.5}));
    double bound = 0;
    ASSERT_EQ(0, my_N_toocrb(c.c, 4, 1, &bound));
    // The bound of the real knot is more than a hundred times the 1e-3 allowed in the next call,
    // so the refusal does not hang on rounding.
    EXPECT_GT(bound, 0.1);
    ASSERT_EQ(0, my_N_toocra(c.c, 1e-3, c.c, &w.ws));
    EXPECT_EQ(4, c.c->polygon->last);
    EXPECT_EQ(8, c.c->knotvector->last);
    // A tolerance that is not a number removes nothing either.
    ASSERT_EQ(0, my_N_toocra(c.c, NAN, c.c, &w.ws));
    EXPECT_EQ(4, c.c->polygon->last);
    // With a large one the curve becomes one Bezier segment and removal stops.
    ASSERT_EQ(0, my_N_toocra(c.c, 100.0, c.c, &w.ws));
    EXPECT_EQ(3, c.c->polygon->last);
    EXPECT_EQ(7, c.c->knotvector->last);
}

TEST(MyNurbsCrvRemoval, DownToOneBezierAndRepeatedKnots)
{
    Curve bez({P2(0, 0), P2(1, 2), P2(3, 2), P2(4, 0)}, 3, Clamped(3, {}));
    // Three insertions take the curve from 4 points to 7. Each returns a new curve, so each gets
    // its own owner.
    Curve a(InsertKnot(bez.c, 0.25));
    Curve b(InsertKnot(a.c, 0.6));
    Curve d(InsertKnot(b.c, 0.6)); // multiplicity 2
    ASSERT_EQ(6, d.c->polygon->last);
    Workspace w;
    // All three knots have to go in one call, including both copies of 0.6, until no interior knot
    // is left.
    ASSERT_EQ(0, my_N_toocra(d.c, 1e-9, d.c, &w.ws));
    ASSERT_EQ(3, d.c->polygon->last);
    ASSERT_EQ(7, d.c->knotvector->last);
    for (int i = 0; i <= 3; ++i)
        EXPECT_TRUE(SamePoint(bez.c->polygon->points[i], d.c->polygon->points[i])) << i;
    EXPECT_EQ(DBL_MAX, d.c->polygon->points[0].z); // still 2-D
}

TEST(MyNurbsCrvRemoval, RationalCurves)
{
    // The quarter circle with a knot inserted comes back exactly.
    double const w = std::sqrt(2.0) / 2.0;
    Curve arc({W3(1, 0, 0, 1), W3(1, 1, 0, w), W3(0, 1, 0, 1)}, 2, Clamped(2, {}));
    Curve more(InsertKnot(arc.c, 0.4));
    Workspace ws;
    ASSERT_EQ(0, my_N_toocra(more.c, 1e-9, more.c, &ws.ws));
    ASSERT_EQ(2, more.c->polygon->last);
    for (int i = 0; i <= 2; ++i)
        EXPECT_TRUE(SamePoint(arc.c->polygon->points[i], more.c->polygon->points[i])) << i;

    // A removal that would need a weight below 0.001 is refused.
    Curve thin({W3(1, 0, 0, 1), W3(1, 1, 0, 0.0005), W3(0, 1, 0, 1)}, 2, Clamped(2, {}));
    // Inserting 0.5 gives the two middle points the weight 0.5 * 1 + 0.5 * 0.0005 = 0.50025, well
    // inside the range. Only undoing it would bring back 0.0005, so the refusal must come from the
    // weight the removal computes, and 4 points remain.
    Curve thin2(InsertKnot(thin.c, 0.5));
    ASSERT_EQ(0, my_N_toocra(thin2.c, 1e-6, thin2.c, &ws.ws));
    EXPECT_EQ(3, thin2.c->polygon->last);

    // The tolerance is scaled by the smallest weight: uniform weights give the
    // same decisions as the non-rational curve, whose homogeneous distances
    // they scale.
    std::vector<qd_cpoint> pts = {P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2), P3(4, 0, 1)};
    std::vector<qd_cpoint> wpts;
    for (auto const& p : pts)
        wpts.push_back(W3(p.x, p.y, p.z, 0.25));
    double bound = 0;
    {
        Curve probe(pts, 3, Clamped(3, {0.5}));
        // The bound of the non-rational curve sets the scale for the tolerances below, so that
        // they lie on both sides of the point where the knot goes.
        ASSERT_EQ(0, my_N_toocrb(probe.c, 4, 1, &bound));
    }
    int removedPlain = 0, removedRational = 0;
    for (int k = -2; k <= 6; ++k) {
        // Nine tolerances from 4 times the bound down to 1/64 of it, each half the one before.
        double const tol = bound * std::ldexp(1.0, -k);
        // Both curves are built anew in each round, since removal in place changes them.
        Curve plain(pts, 3, Clamped(3, {0.5}));
        Curve rational(wpts, 3, Clamped(3, {0.5}));
        ASSERT_EQ(0, my_N_toocra(plain.c, tol, plain.c, &ws.ws));
        ASSERT_EQ(0, my_N_toocra(rational.c, tol, rational.c, &ws.ws));
        EXPECT_EQ(plain.c->polygon->last, rational.c->polygon->last) << tol;
        removedPlain += plain.c->polygon->last == 3;
        removedRational += rational.c->polygon->last == 3;
    }
    // At least one tolerance must remove the knot and at least one must keep it. Otherwise the two
    // curves could agree without the threshold ever being tested.
    EXPECT_GT(removedPlain, 0);
    EXPECT_LT(removedPlain, 9);
    EXPECT_EQ(removedPlain, removedRational);
}

// ---------------------------------------------------------------------------
// Further decomposition, split and segment cases

namespace {


} // namespace

// A break (a knot of multiplicity p + 1) needs no insertion: each segment
// takes the points on its side.
TEST(MyNurbsCrvDecompose, AtABreak)
{
    Curve c({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(5, 5, 5), P3(6, 6, 5), P3(7, 5, 5)}, 2,
            {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1});
    GkTA<qd_curve*> segs(0, nullptr, 0);
    Curve block(BezierRecords(2, 2, segs));
    ASSERT_EQ(0, my_N_toocdc(c.c, segs));
    for (int i = 0; i <= 2; ++i) {
        // The halves have no point in common: the first takes points 0..2 and the second 3..5,
        // exactly as stored.
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i], segs[0]->polygon->points[i], 0.0)) << i;
        EXPECT_TRUE(SamePoint(c.c->polygon->points[i + 3], segs[1]->polygon->points[i], 0.0)) << i;
    }
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(i < 3 ? 0.0 : 0.5, segs[0]->knotvector->knots[i]);
        EXPECT_EQ(i < 3 ? 0.5 : 1.0, segs[1]->knotvector->knots[i]);
    }
}

// Rational planar curves keep their weights and the planar mark through
// decomposition and split.
TEST(MyNurbsCrvDecompose, RationalPlanarCurve)
{
    double const w = std::sqrt(2.0) / 2.0;
    Curve c({W2(1, 0, 1), W2(1, 1, w), W2(0, 1, 1), W2(-1, 1, w), W2(-1, 0, 1)}, 2, Clamped(2, {0.4, 0.6}));
    GkTA<qd_curve*> segs(0, nullptr, 0);
    Curve block(BezierRecords(3, 2, segs));
    ASSERT_EQ(0, my_N_toocdc(c.c, segs));
    double const ends[4] = {0.0, 0.4, 0.6, 1.0};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        ExpectSameCurve(c.c, segs[s], ends[s], ends[s + 1]);
        for (int i = 0; i <= 2; ++i) {
            // DBL_MAX in z is a mark and not a coordinate, so it has to come through exactly, also
            // on points that are blended.
            EXPECT_EQ(DBL_MAX, segs[s]->polygon->points[i].z);
            // Inserted points blend weights between 0.7071 and 1 with factors that add up to 1, so
            // no weight can fall below 0.7071.
            EXPECT_GT(segs[s]->polygon->points[i].w, 0.5);
        }
    }
    EXPECT_TRUE(SamePoint(c.c->polygon->points[0], segs[0]->polygon->points[0], 0.0));
    EXPECT_TRUE(SamePoint(c.c->polygon->points[4], segs[2]->polygon->points[2], 0.0));

    qd_curve *left = nullptr, *right = nullptr;
    ASSERT_EQ(0, my_N_toocsp(c.c, 0.5, &left, &right, nullptr));
    Curve L(left), R(right);
    ExpectSameCurve(c.c, left, 0.0, 0.5);
    ExpectSameCurve(c.c, right, 0.5, 1.0);
    EXPECT_TRUE(SamePoint(left->polygon->points[left->polygon->last], right->polygon->points[0], 0.0));
    EXPECT_EQ(DBL_MAX, right->polygon->points[0].z);
    EXPECT_NE(-DBL_MAX, right->polygon->points[0].w);
}

// The refused split parameters reach nobody: the error number is only handed
// to the error hook.
TEST(MyNurbsCrvSplit, RefusedParametersAreNotReported)
{
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2)}, 3, Clamped(3, {}));
    qd_curve *left = nullptr, *right = nullptr;
    // Collects the error codes reported while it exists, so it is created before the calls. The
    // return value is still 1; only the report must be absent.
    ReportCapture rc;
    for (double u : {0.0, 1.0, -0.5, 1.5})
        EXPECT_EQ(1, my_N_toocsp(c.c, u, &left, &right, nullptr)) << u;
    EXPECT_TRUE(rc.codes.empty());
    EXPECT_EQ(nullptr, left);
}

TEST(MyNurbsCrvSegment, InsideOneSpan)
{
    // Both ends inside the span [0.3, 0.6]: the piece is one Bezier segment.
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2), P3(4, 0, 1), P3(5, 2, 0)}, 3,
            Clamped(3, {0.3, 0.6}));
    qd_curve* piece = nullptr;
    ASSERT_EQ(0, my_N_toocsg(c.c, 0.35, 0.5, &piece, nullptr));
    Curve P(piece);
    ASSERT_EQ(3, piece->polygon->last);
    ASSERT_EQ(7, piece->knotvector->last);
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(i < 4 ? 0.35 : 0.5, piece->knotvector->knots[i]);
    ExpectSameCurve(c.c, piece, 0.35, 0.5);
    qd_point a = Eval(c.c, 0.35), b = Eval(c.c, 0.5);
    qd_cpoint const* Q = piece->polygon->points;
    // A clamped piece starts and ends on its first and last control point. The curve is not
    // rational, so the coordinates can be used without dividing by a weight.
    EXPECT_LT(Distance(a, {Q[0].x, Q[0].y, Q[0].z}), 1e-12);
    EXPECT_LT(Distance(b, {Q[3].x, Q[3].y, Q[3].z}), 1e-12);
}

TEST(MyNurbsCrvSegment, AroundAndUpToABreak)
{
    Curve c({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(5, 5, 5), P3(6, 6, 5), P3(7, 5, 5)}, 2,
            {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1});
    // Across the break: the break's knots stay inside the piece.
    qd_curve* across = nullptr;
    ASSERT_EQ(0, my_N_toocsg(c.c, 0.25, 0.75, &across, nullptr));
    Curve A(across);
    ASSERT_EQ(5, across->polygon->last);
    ASSERT_EQ(8, across->knotvector->last);
    // Each cut gets p + 1 = 3 copies, and the three copies of 0.5 are kept as they are, giving 9
    // knots and 6 points.
    double const want[9] = {0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 0.75, 0.75, 0.75};
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ(want[i], across->knotvector->knots[i]);
    ExpectSameCurve(c.c, across, 0.25, 0.75);
    // The shared check above reads interior parameters from the right, so the value left of the
    // break, (2, 0, 0), is tested separately.
    EXPECT_LT(Distance(Eval(c.c, 0.5, 2), Eval(across, 0.5, 2)), 1e-12);

    // Ending at the break: the piece ends with the point before it.
    qd_curve* before = nullptr;
    ASSERT_EQ(0, my_N_toocsg(c.c, 0.25, 0.5, &before, nullptr));
    Curve B(before);
    ASSERT_EQ(2, before->polygon->last);
    ASSERT_EQ(5, before->knotvector->last);
    EXPECT_TRUE(SamePoint(c.c->polygon->points[2], before->polygon->points[2], 0.0));
    ExpectSameCurve(c.c, before, 0.25, 0.5);

    // Starting at the break: the piece starts with the point after it.
    qd_curve* after = nullptr;
    ASSERT_EQ(0, my_N_toocsg(c.c, 0.5, 0.75, &after, nullptr));
    Curve F(after);
    ASSERT_EQ(2, after->polygon->last);
    ASSERT_EQ(5, after->knotvector->last);
    EXPECT_TRUE(SamePoint(c.c->polygon->points[3], after->polygon->points[0], 0.0));
    ExpectSameCurve(c.c, after, 0.5, 0.75);
}

// ---------------------------------------------------------------------------
// Further knot removal cases

// Of two knots with the same bound the lower one goes first; spending the
// tolerance on the span they share then keeps the other.
TEST(MyNurbsCrvRemoval, EqualBoundsRemoveTheLowerKnot)
{
    // With degree 1 the points sit at the knots, so a bound is the distance of a point from the
    // chord between its neighbours. Point (1, 1) is 1 away from (1, 0), (2, 0) is 1 away from (2,
    // -1), and (3, -3) is 3 away from (3, 0).
    Curve c({P2(0, 0), P2(1, 1), P2(2, 0), P2(3, -3), P2(4, 0)}, 1, {0, 0, 0.25, 0.5, 0.75, 1, 1});
    double b2 = 0, b3 = 0, b4 = 0;
    ASSERT_EQ(0, my_N_toocrb(c.c, 2, 1, &b2));
    ASSERT_EQ(0, my_N_toocrb(c.c, 3, 1, &b3));
    ASSERT_EQ(0, my_N_toocrb(c.c, 4, 1, &b4));
    EXPECT_EQ(1.0, b2);
    EXPECT_EQ(1.0, b3);
    EXPECT_EQ(3.0, b4);
    Workspace w;
    // The tolerance equals the smallest bound, so a removal that just reaches it is still
    // accepted. Once 0.25 is gone, the chord from (0, 0) to (3, -3) passes (2, -2) at 0.5, which
    // is 2 away from (2, 0), too far for the next removal.
    ASSERT_EQ(0, my_N_toocra(c.c, 1.0, c.c, &w.ws));
    ASSERT_EQ(3, c.c->polygon->last);
    ASSERT_EQ(5, c.c->knotvector->last);
    double const knots[6] = {0, 0, 0.5, 0.75, 1, 1};
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(knots[i], c.c->knotvector->knots[i]) << i;
    // Only (1, 1) is missing. Had 0.5 gone first, (1, 1) would still be there and (2, 0) would
    // not.
    qd_cpoint const points[4] = {P2(0, 0), P2(2, 0), P2(3, -3), P2(4, 0)};
    for (int i = 0; i <= 3; ++i)
        EXPECT_TRUE(SamePoint(points[i], c.c->polygon->points[i], 0.0)) << i;
}

// A removal whose new weight would leave 0.001..100 is refused; one that stays
// inside goes ahead.
TEST(MyNurbsCrvRemoval, NewWeightsMustStayInRange)
{
    struct Case {
        double weight;
        // After the insertion the middle weights are the mean of 1 and the given weight: 150 gives
        // 75.5, which is in range, while removal would need 150 again. The values 0.002 and 90 lie
        // inside the limits and are restored.
        int last_after;
    } const cases[] = {{0.0005, 3}, {0.002, 2}, {90.0, 2}, {150.0, 3}};
    for (Case const& k : cases) {
        SCOPED_TRACE(k.weight);
        Curve bez({W3(1, 0, 0, 1), W3(1, 1, 0, k.weight), W3(0, 1, 0, 1)}, 2, Clamped(2, {}));
        Curve more(InsertKnot(bez.c, 0.5));
        Workspace w;
        ASSERT_EQ(0, my_N_toocra(more.c, 1e-6, more.c, &w.ws));
        EXPECT_EQ(k.last_after, more.c->polygon->last);
        // With degree 2 the last knot index is the last point index plus 3, so knots and points
        // must have changed together.
        EXPECT_EQ(k.last_after + 3, more.c->knotvector->last);
        if (k.last_after == 2) {
            EXPECT_NEAR(k.weight, more.c->polygon->points[1].w, 1e-9 * k.weight);
        }
    }
}

TEST(MyNurbsCrvRemoval, TargetTooSmallOrMemoryExhausted)
{
    Curve bez({P3(0, 0, 0), P3(1, 2, 0), P3(3, 2, 1), P3(4, 0, 1)}, 3, Clamped(3, {}));
    Curve c(InsertKnot(bez.c, 0.5));
    Workspace w;
    // An existing target smaller than the curve: refused before anything.
    qd_curve q;
    qd_U_inicur(&q);
    // This target has 3 points and 6 knots of degree 2, whereas the curve has 5 points and 9 knots
    // of degree 3.
    ASSERT_EQ(0, qd_U_getcur(&q, 2, 2, 5, &w.ws));
    EXPECT_EQ(1, my_N_toocra(c.c, 1e-9, &q, &w.ws));
    EXPECT_EQ(2, q.polygon->last);
    EXPECT_EQ(5, q.knotvector->last);
    EXPECT_EQ(0.0, q.polygon->points[0].x);
    EXPECT_EQ(4, c.c->polygon->last);

    // Memory running out passes the exception through and leaves the curve.
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(my_N_toocra(c.c, 1e-9, c.c, &w.ws), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(4, c.c->polygon->last);
    EXPECT_EQ(8, c.c->knotvector->last);
    // The same call on the same workspace then succeeds, so the exception left both usable.
    ASSERT_EQ(0, my_N_toocra(c.c, 1e-9, c.c, &w.ws));
    EXPECT_EQ(3, c.c->polygon->last);
}

// Degrees the 32-entry tables cannot hold are refused with error 3.
TEST(MyNurbsCrvRemoval, EveryRoutineRefusesDegreesOutsideTheTables)
{
    for (short p : {(short)32, (short)-1}) {
        SCOPED_TRACE(p);
        // A degree of -1 cannot size any arrays, so the curve is built as for degree 1 and only
        // the degree field holds -1. For 32 the arrays really fit: 33 points and 66 knots.
        int const n = p < 0 ? 1 : p;
        std::vector<qd_cpoint> pts(n + 1, P3(0, 0, 0));
        std::vector<double> knots = Clamped(n, {});
        qd_cpolygon polygon{n, pts.data()};
        qd_knotvector kv{(int32_t)knots.size() - 1, knots.data()};
        qd_curve c{&polygon, p, &kv};
        GkTA<qd_curve*> segs(0, nullptr, 0);
        Curve block(BezierRecords(1, 3, segs));
        qd_curve *left = nullptr, *right = nullptr, *piece = nullptr;
        double bound = 0;
        Workspace w;
        // The five routines are called through one list so that each is checked alike for both
        // degrees. The trace of k tells which one failed.
        std::vector<std::function<short()>> const calls = {
            [&] { return my_N_toocdc(&c, segs); },
            [&] { return my_N_toocsp(&c, 0.5, &left, &right, nullptr); },
            [&] { return my_N_toocsg(&c, 0.2, 0.4, &piece, nullptr); },
            [&] { return my_N_toocrb(&c, n, 1, &bound); },
            [&] { return my_N_toocra(&c, 1e-9, &c, &w.ws); },
        };
        for (size_t k = 0; k < calls.size(); ++k) {
            SCOPED_TRACE(k);
            // A new capture for each call keeps the counts separate: one report, with code 3 and
            // nothing else, whose text starts with the module name.
            ReportCapture rc;
            EXPECT_EQ(1, calls[k]());
            EXPECT_EQ(1, rc.Count(3));
            EXPECT_EQ(1u, rc.codes.size());
            EXPECT_EQ(0u, rc.Text().find("my_nurbs_crv("));
        }
        EXPECT_EQ(nullptr, left);
        EXPECT_EQ(nullptr, piece);
        // The one record offered to the decomposition is still zero, so the degree is refused
        // before any output.
        EXPECT_EQ(0.0, segs[0]->polygon->points[0].x);
    }
}

// Memory running out for a half passes the exception through; the curve and
// a supplied half are left as they were.
TEST(MyNurbsCrvSplit, MemoryExhausted)
{
    Curve c({P3(0, 0, 0), P3(1, 2, 0), P3(2, 3, 1), P3(3, 1, 2)}, 3, Clamped(3, {}));
    Curve suppliedLeft({P3(7, 7, 7), P3(7, 7, 7), P3(7, 7, 7), P3(7, 7, 7)}, 3, Clamped(3, {}, 7, 7));
    qd_curve *left = nullptr, *right = nullptr;
    // Without a supplied half the failing allocation is the first one the split makes. With the
    // left half supplied, only the right one has to be allocated, so the failure happens there.
    for (qd_curve* supplied : {(qd_curve*)nullptr, suppliedLeft.c}) {
        gkos_SetAllocationFailures(1);
        EXPECT_THROW(my_N_toocsp(c.c, 0.5, &left, &right, nullptr, supplied), std::bad_alloc);
        gkos_SetAllocationFailures(0);
        // The output pointers are still null even when the left half was supplied, so a caller has
        // nothing to free after the exception.
        EXPECT_EQ(nullptr, left);
        EXPECT_EQ(nullptr, right);
    }
    // The marker value 7 is intact, so the supplied half is not filled before the other one has
    // its memory.
    EXPECT_EQ(7.0, suppliedLeft.c->polygon->points[0].x);
    EXPECT_EQ(3, c.c->polygon->last);
    EXPECT_EQ(1.0, c.c->polygon->points[1].x);
}
