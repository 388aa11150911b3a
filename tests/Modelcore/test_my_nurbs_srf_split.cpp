// Surface Bezier decomposition, iso curves and split.

#include "GkTArray.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Marks a point without a weight. Make stores it in w for non-rational surfaces, and the split
// tests expect it back bit for bit, so it must stay an exact constant and never enter arithmetic.
constexpr double NO_W = -DBL_MAX;

// One gkos_Free releases everything, because the surface, its net and its knots sit in a single
// block. A surface whose parts are separate blocks must go through FreeParts instead. unique_ptr
// skips the deleter for a null pointer.
struct SurfaceFree {
    void operator()(qd_surface* s) const { gkos_Free(s, nullptr); }
};
using SurfacePtr = std::unique_ptr<qd_surface, SurfaceFree>;

// A single-block surface with points f(i, j) and, when rational, weights w(i, j).
template <class F, class W>
SurfacePtr Make(short p, short q, std::vector<double> const& U, std::vector<double> const& V, F const& f, W const& w,
                bool rational)
{
    // These are last indices, not counts, and they follow from the knot vector sizes: 9 u knots
    // with p = 3 give ku = 8 and n = 8 - 3 - 1 = 4, so five rows of points.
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
            qd_point const P = f(i, j);
            double const wt = rational ? w(i, j) : 1.0;
            // Points are stored multiplied by their weight. Point (1, 2) of Wavy has weight 1.25,
            // so its x of 1 is stored as 1.25 and its y of 2 as 2.5. Anyone who reads the net of a
            // rational surface must divide by w to get the position.
            s->net->rows[i][j] = {P.x * wt, P.y * wt, P.z * wt, rational ? wt : NO_W};
        }
    }
    return SurfacePtr(s);
}

// x and y repeat the indices, so two different control points never coincide and a mixed-up row or
// column shows in a comparison.
qd_point Wavy(int i, int j)
{
    return {(double)i, (double)j, std::cos(0.7 * i) + std::sin(1.3 * j)};
}

// Runs through 1.0, 1.25, 1.5 and 1.75, so weights stay positive and differ between neighbours
// along v: (1, 1) gives 4 % 4 = 0 and weight 1.0, (1, 2) gives 5 % 4 = 1 and weight 1.25.
double Weight(int i, int j)
{
    return 1.0 + 0.25 * ((i * 3 + j) % 4);
}

// Bicubic in u with interior knots ku, quadratic in v with interior knots kv.
SurfacePtr Surface(std::vector<double> const& ku, std::vector<double> const& kv, bool rational)
{
    // The ends are clamped with degree + 1 equal knots: four in u, three in v. Interior knots are
    // copied in as given, so callers pass them in ascending order between 0 and 1. Each one adds a
    // row or column: ku = {0.4} makes 9 knots and last_u = 4.
    std::vector<double> U(4, 0.0), V(3, 0.0);
    U.insert(U.end(), ku.begin(), ku.end());
    V.insert(V.end(), kv.begin(), kv.end());
    U.insert(U.end(), 4, 1.0);
    V.insert(V.end(), 3, 1.0);
    return Make(3, 2, U, V, Wavy, Weight, rational);
}

// The status is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value. A failed evaluation is therefore recorded and the calling test goes on.
qd_point Eval(qd_surface const* s, double u, double v)
{
    qd_point p = {0, 0, 0};
    EXPECT_EQ(0, my_N_surevn(s, u, v, 1, 1, &p));
    return p;
}

// The tolerance is absolute and applies to each coordinate by itself. It is meant for evaluated
// points, where two routes to the same position may round differently; tests that expect copied or
// identical points compare bytes.
void ExpectSame(qd_point const& a, qd_point const& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Patch records as the surface cache lays them out.
struct Patches {
    // Each patch is one Bezier span, so its last point indices equal the degrees and its last knot
    // indices are 2p + 1 and 2q + 1: degrees 3 and 2 give a 4 by 3 net with 8 and 6 knots.
    Patches(long count, short p, short q) : records(0, nullptr, 0)
    {
        first = my_allocate_block_of_nurb_surfaces(count, nullptr, p, q, p, q, 2 * p + 1, 2 * q + 1, records);
    }
    // All patches share the block that starts at first, so a single call frees them. The entries
    // of records must not be freed one by one.
    ~Patches() { gkos_Free(first, nullptr); }
    qd_surface* operator[](unsigned long i) { return static_cast<qd_surface*>(records[i]); }
    // Passed to the decomposition as its list of targets. Because first is kept apart, a test may
    // overwrite an entry here without losing the block.
    GkTA<void*> records;
    qd_surface* first;
};

// The parts a split gives to a supplied empty record, one pool block each.
void FreeParts(qd_surface& s)
{
    // The order matters: each block is reached through a pointer held in the next one, so the
    // points go before the row table and the row table before the net. The record itself is not
    // freed; it belongs to the caller and may be on the stack.
    gkos_Free(s.net->rows[0], nullptr);
    gkos_Free(s.net->rows, nullptr);
    gkos_Free(s.net, nullptr);
    gkos_Free(s.knotvector_u->knots, nullptr);
    gkos_Free(s.knotvector_u, nullptr);
    gkos_Free(s.knotvector_v->knots, nullptr);
    gkos_Free(s.knotvector_v, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------
// Bezier decomposition

TEST(MyNurbsSrfDecompose, SinglePatchComesBackAsItWas)
{
    SurfacePtr s = Surface({}, {}, true);
    Patches patches(1, 3, 2);
    ASSERT_EQ(0, my_N_toosdc(s.get(), patches.records, nullptr));
    qd_surface* b = patches[0];
    // With one span there is nothing to insert, so the weighted points must arrive as exact
    // copies. Comparing bytes also catches a changed weight or a stray rounding.
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 2; ++j)
            EXPECT_EQ(0, memcmp(&s->net->rows[i][j], &b->net->rows[i][j], sizeof(qd_cpoint)));
    double const Uk[] = {0, 0, 0, 0, 1, 1, 1, 1};
    double const Vk[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Uk[i], b->knotvector_u->knots[i]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Vk[i], b->knotvector_v->knots[i]);
}

TEST(MyNurbsSrfDecompose, OneInteriorKnotGivesTwoPatchesSharingARow)
{
    // The knot 0.4 occurs once and a cubic needs it three times for a Bezier break. Two insertions
    // turn five rows into seven; patch a takes rows 0 to 3 and patch b rows 3 to 6, hence the
    // common row.
    SurfacePtr s = Surface({0.4}, {}, false);
    Patches patches(2, 3, 2);
    ASSERT_EQ(0, my_N_toosdc(s.get(), patches.records, nullptr));
    qd_surface* a = patches[0];
    qd_surface* b = patches[1];
    for (int j = 0; j <= 2; ++j) {
        EXPECT_EQ(0, memcmp(&a->net->rows[3][j], &b->net->rows[0][j], sizeof(qd_cpoint)));
        // The shared row is the surface at the knot, its corners the corner points.
        qd_point const at = Eval(s.get(), 0.4, j / 2.0);
        // Only the end points of the shared row lie on the surface. The middle control point of a
        // quadratic generally does not, so j = 1 is left out. The surface is not rational, so the
        // stored coordinates can be used without dividing by w.
        if (j != 1)
            ExpectSame(at, {a->net->rows[3][j].x, a->net->rows[3][j].y, a->net->rows[3][j].z});
    }
    // Each patch has knots in two runs of four, so indices 3 and 4 are the last knot of the first
    // run and the first of the second: a covers [0, 0.4] and b covers [0.4, 1].
    EXPECT_EQ(0.0, a->knotvector_u->knots[3]);
    EXPECT_EQ(0.4, a->knotvector_u->knots[4]);
    EXPECT_EQ(0.4, b->knotvector_u->knots[3]);
    EXPECT_EQ(1.0, b->knotvector_u->knots[4]);
}

TEST(MyNurbsSrfDecompose, PatchesReproduceARationalSurface)
{
    // The double knot 0.6 encloses a span of no length, which gets no patch. Three non-empty spans
    // in u times three in v make the nine records below.
    SurfacePtr s = Surface({0.25, 0.6, 0.6}, {0.3, 0.5}, true);
    // u spans: [0, .25], [.25, .6], [.6, 1]; v spans: [0, .3], [.3, .5], [.5, 1].
    Patches patches(9, 3, 2);
    ASSERT_EQ(0, my_N_toosdc(s.get(), patches.records, nullptr));
    double const ub[] = {0, 0.25, 0.6, 1};
    double const vb[] = {0, 0.3, 0.5, 1};
    for (int iu = 0; iu < 3; ++iu) {
        for (int iv = 0; iv < 3; ++iv) {
            // Patches are ordered with v running fastest: iu = 1, iv = 2 is record 5, which covers
            // [0.25, 0.6] by [0.5, 1].
            qd_surface* b = patches[(unsigned long)(iu * 3 + iv)];
            EXPECT_EQ(ub[iu], b->knotvector_u->knots[0]);
            EXPECT_EQ(ub[iu + 1], b->knotvector_u->knots[7]);
            EXPECT_EQ(vb[iv], b->knotvector_v->knots[2]);
            EXPECT_EQ(vb[iv + 1], b->knotvector_v->knots[3]);
            // The fractions are mapped into the patch's own span: fu = 0.3 in the second u span
            // gives 0.25 + 0.3 * 0.35 = 0.355. Fractions 0 and 1 test the borders, where
            // neighbouring patches must both agree with the surface.
            for (double fu : {0.0, 0.3, 0.8, 1.0}) {
                for (double fv : {0.0, 0.45, 1.0}) {
                    double const u = ub[iu] + fu * (ub[iu + 1] - ub[iu]);
                    double const v = vb[iv] + fv * (vb[iv + 1] - vb[iv]);
                    ExpectSame(Eval(s.get(), u, v), Eval(b, u, v), 1e-12);
                }
            }
        }
    }
}

TEST(MyNurbsSrfDecompose, AFullKnotNeedsNoInsertion)
{
    // A triple knot in a cubic is already a Bezier break. The net has seven rows, and the patches
    // must be plain copies of rows 0 to 3 and 3 to 6, with row 3 used twice.
    SurfacePtr s = Surface({0.5, 0.5, 0.5}, {}, false);
    Patches patches(2, 3, 2);
    ASSERT_EQ(0, my_N_toosdc(s.get(), patches.records, nullptr));
    for (int k = 0; k <= 3; ++k) {
        for (int j = 0; j <= 2; ++j) {
            EXPECT_EQ(0, memcmp(&s->net->rows[k][j], &patches[0]->net->rows[k][j], sizeof(qd_cpoint)));
            EXPECT_EQ(0, memcmp(&s->net->rows[3 + k][j], &patches[1]->net->rows[k][j], sizeof(qd_cpoint)));
        }
    }
}

TEST(MyNurbsSrfDecompose, MissingOrWrongPatchRecordsAreRefused)
{
    // One interior knot each way makes two by two spans, so exactly four patches of degrees 3 and
    // 2 are needed. The three attempts below have too few records, the wrong u degree, and a null
    // entry.
    SurfacePtr s = Surface({0.4}, {0.5}, false);
    Patches few(3, 3, 2);
    EXPECT_EQ(1, my_N_toosdc(s.get(), few.records, nullptr));
    Patches wrong(4, 2, 2);
    EXPECT_EQ(1, my_N_toosdc(s.get(), wrong.records, nullptr));
    Patches right(4, 3, 2);
    right.records[2] = nullptr;
    EXPECT_EQ(1, my_N_toosdc(s.get(), right.records, nullptr));
}

TEST(MyNurbsSrfDecompose, UnclampedKnotsAreRefused)
{
    // Uniform knots would make more strips than non-empty spans.
    std::vector<double> U = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<double> V = {0, 0, 0, 1, 1, 1};
    // Eight uniform knots with degree 3 leave a single valid span, from knot 3 to knot 4, so one
    // patch record is supplied. The refusal thus comes from the knots and not from a lack of
    // records.
    SurfacePtr s = Make(3, 2, U, V, Wavy, Weight, false);
    Patches patches(1, 3, 2);
    // Must exist before the call so that the report is caught; the count then demands exactly one.
    ReportCapture capture;
    EXPECT_EQ(1, my_N_toosdc(s.get(), patches.records, nullptr));
    EXPECT_EQ(1, capture.Count(QD_ERR_KNOTS));
}

// ---------------------------------------------------------------------------
// Iso curves

namespace {

struct CurveFree {
    void operator()(qd_curve* c) const { gkos_Free(c, nullptr); }
};
using CurvePtr = std::unique_ptr<qd_curve, CurveFree>;

// Makes a curve of the size my_N_tooscx needs to fill. Direction 1 runs along u at fixed v and
// takes the u degree and point count; direction 2 runs along v at fixed u. For last_u = 4 and
// degree 3 the last knot index is 8.
CurvePtr IsoCurveFor(qd_surface const* s, short direction)
{
    short const deg = direction == 1 ? s->degree_u : s->degree_v;
    int const n = direction == 1 ? s->net->last_u : s->net->last_v;
    return CurvePtr(my_allocate_nurb_curve(n, deg, n + deg + 1, nullptr));
}

} // namespace

TEST(MyNurbsSrfIso, EndParametersGiveTheBoundaryLines)
{
    SurfacePtr s = Surface({0.4}, {0.5}, true);
    CurvePtr c = IsoCurveFor(s.get(), 1);
    // At a clamped end the iso curve's control points are the border of the net itself, so v = 0
    // must return column 0 byte for byte, weights included.
    ASSERT_EQ(0, my_N_tooscx(s.get(), 0.0, 1, c.get()));
    for (int i = 0; i <= s->net->last_u; ++i)
        EXPECT_EQ(0, memcmp(&s->net->rows[i][0], &c->polygon->points[i], sizeof(qd_cpoint)));
    // The same curve is filled a second time, which shows that a result fully replaces the one
    // before it.
    ASSERT_EQ(0, my_N_tooscx(s.get(), 1.0, 1, c.get()));
    for (int i = 0; i <= s->net->last_u; ++i)
        EXPECT_EQ(0, memcmp(&s->net->rows[i][s->net->last_v], &c->polygon->points[i], sizeof(qd_cpoint)));
    for (int i = 0; i <= s->knotvector_u->last; ++i)
        EXPECT_EQ(s->knotvector_u->knots[i], c->knotvector->knots[i]);
}

TEST(MyNurbsSrfIso, InteriorIsoCurvesLieOnTheSurface)
{
    SurfacePtr s = Surface({0.4}, {0.5}, true);
    for (short direction : {1, 2}) {
        SCOPED_TRACE(direction);
        CurvePtr c = IsoCurveFor(s.get(), direction);
        // For direction 1 the value 0.5 is the interior v knot, while the other two lie inside
        // spans, so a cut at a knot and cuts between knots are both covered.
        for (double t : {0.2, 0.5, 0.77}) {
            ASSERT_EQ(0, my_N_tooscx(s.get(), t, direction, c.get()));
            for (double r : {0.0, 0.1, 0.4, 0.65, 1.0}) {
                qd_point p;
                ASSERT_EQ(0, my_N_curevn(c.get(), r, 1, &p));
                // t is the fixed parameter and r runs along the curve, so their places in the
                // surface call swap with the direction.
                ExpectSame(direction == 1 ? Eval(s.get(), r, t) : Eval(s.get(), t, r), p);
            }
        }
    }
    CurvePtr c = IsoCurveFor(s.get(), 1);
    ReportCapture capture;
    EXPECT_EQ(1, my_N_tooscx(s.get(), 0.5, 3, c.get()));
    EXPECT_EQ(1, capture.Count(QD_ERR_OPTION));
    // Three points of degree 2 cannot hold the curve along u, which needs five points of degree 3.
    // The call must refuse the curve by its return value.
    CurvePtr small(my_allocate_nurb_curve(2, 2, 5, nullptr));
    EXPECT_EQ(1, my_N_tooscx(s.get(), 0.5, 1, small.get()));
}

TEST(MyNurbsSrfIso, OnlyClampedKnotVectorsAreCut)
{
    // Cubic in u (the knots below), quadratic in v with one interior knot;
    // the iso curve is cut across v, so only the u knots' shape decides.
    struct Case {
        char const* name;
        std::vector<double> U;
        // The expected verdict: true means a return of 0 and no report, false a return of 1 and
        // one QD_ERR_KNOTS. The accepted rows have exactly degree + 1 = 4 equal knots at each end,
        // ascending values, and interior runs of at most three.
        bool clamped;
    };
    Case const cases[] = {
        {"single span", {0, 0, 0, 0, 1, 1, 1, 1}, true},
        {"interior knot three times", {0, 0, 0, 0, .5, .5, .5, 1, 1, 1, 1}, true},
        {"runs of three beside both ends", {0, 0, 0, 0, .2, .2, .2, .6, .8, .8, .8, 1, 1, 1, 1}, true},
        {"interior knot four times", {0, 0, 0, 0, .5, .5, .5, .5, 1, 1, 1, 1}, false},
        {"four times beside the last end", {0, 0, 0, 0, .3, .7, .7, .7, .7, 1, 1, 1, 1}, false},
        {"first end three times", {0, 0, 0, .2, .5, 1, 1, 1, 1}, false},
        {"last end five times", {0, 0, 0, 0, .5, 1, 1, 1, 1, 1}, false},
        {"first end five times", {0, 0, 0, 0, 0, .5, 1, 1, 1, 1}, false},
        {"decreasing inside", {0, 0, 0, 0, .6, .4, 1, 1, 1, 1}, false},
        {"not a number inside", {0, 0, 0, 0, std::nan(""), 1, 1, 1, 1}, false},
        // One span, the knots of a surface tree's every patch: its end runs
        // are all there is.
        {"single span, first end three times", {0, 0, 0, .5, 1, 1, 1, 1}, false},
        {"single span, last end three times", {0, 0, 0, 0, .5, 1, 1, 1}, false},
        {"single span of no length", {.5, .5, .5, .5, .5, .5, .5, .5}, false},
        {"single span running back", {1, 1, 1, 1, 0, 0, 0, 0}, false},
        {"single span, not a number in the first run", {0, 0, std::nan(""), 0, 1, 1, 1, 1}, false},
        {"single span, not a number at the last end", {0, 0, 0, 0, 1, 1, 1, std::nan("")}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Make derives the row count from the length of U, so the table can mix lengths: 8 knots
        // give four rows and 11 give seven. The cut at v = 0.3 lies inside the first v span, away
        // from knots and ends.
        SurfacePtr s = Make(3, 2, c.U, {0, 0, 0, .5, 1, 1, 1}, Wavy, Weight, false);
        CurvePtr curve = IsoCurveFor(s.get(), 1);
        // Made anew for each case, so that one case's report is not counted in the next.
        ReportCapture capture;
        EXPECT_EQ(c.clamped ? 0 : 1, my_N_tooscx(s.get(), 0.3, 1, curve.get()));
        EXPECT_EQ(c.clamped ? 0 : 1, capture.Count(QD_ERR_KNOTS));
    }
}

TEST(MyNurbsSrfIso, EndParametersAcrossRowsGiveTheFirstAndLastRows)
{
    // Direction 2: the curve along v at u = t.
    SurfacePtr s = Surface({0.4}, {0.5}, true);
    CurvePtr c = IsoCurveFor(s.get(), 2);
    int const n = s->net->last_u;
    int const m = s->net->last_v;
    // Here the crossing direction is u, so the curve must equal a whole row of the net, not a
    // column as in direction 1.
    ASSERT_EQ(0, my_N_tooscx(s.get(), 0.0, 2, c.get()));
    for (int j = 0; j <= m; ++j)
        EXPECT_EQ(0, memcmp(&s->net->rows[0][j], &c->polygon->points[j], sizeof(qd_cpoint)));
    ASSERT_EQ(0, my_N_tooscx(s.get(), 1.0, 2, c.get()));
    for (int j = 0; j <= m; ++j)
        EXPECT_EQ(0, memcmp(&s->net->rows[n][j], &c->polygon->points[j], sizeof(qd_cpoint)));
    // This stops the test on a mismatch, because the loop below indexes both knot vectors up to
    // this last index.
    ASSERT_EQ(s->knotvector_v->last, c->knotvector->last);
    for (int i = 0; i <= s->knotvector_v->last; ++i)
        EXPECT_EQ(s->knotvector_v->knots[i], c->knotvector->knots[i]);
    // An interior knot of the crossing direction: the curve is the surface there.
    ASSERT_EQ(0, my_N_tooscx(s.get(), 0.4, 2, c.get()));
    for (double r : {0.0, 0.3, 0.5, 1.0}) {
        qd_point p;
        ASSERT_EQ(0, my_N_curevn(c.get(), r, 1, &p));
        ExpectSame(Eval(s.get(), 0.4, r), p);
    }
}

// ---------------------------------------------------------------------------
// Split

TEST(MyNurbsSrfSplit, HalvesMatchTheOriginalInEitherDirection)
{
    for (bool rational : {false, true}) {
        SurfacePtr s = Surface({0.3, 0.7}, {0.6}, rational);
        for (short direction : {1, 2}) {
            // Packs both loop variables into one number: 11 is rational in direction 1, 2 is plain
            // in direction 2.
            SCOPED_TRACE(rational * 10 + direction);
            // 0.3 is an existing u knot, so in direction 1 the split has fewer knots to insert
            // there; 0.45 lies inside a span in both directions.
            for (double t : {0.3, 0.45}) {
                // Null pointers ask the split to make the pieces. The caller then owns them, which
                // is why both are wrapped as soon as the call has succeeded.
                qd_surface* left = nullptr;
                qd_surface* right = nullptr;
                ASSERT_EQ(0, my_N_toossp(s.get(), t, direction, &left, &right, nullptr));
                SurfacePtr l(left), r(right);
                for (double a : {0.0, 0.2, 0.55, 0.9, 1.0}) {
                    for (double b : {0.0, 0.35, 1.0}) {
                        // The pieces keep the original parameters instead of being rescaled to [0,
                        // 1], so the same value goes to the whole and to the piece. With t = 0.3
                        // and a = 0.55, lt is 0.165 and rt is 0.685. Both a = 1 on the left and a
                        // = 0 on the right land on the cut.
                        double const lt = a * t;
                        double const rt = t + a * (1 - t);
                        if (direction == 1) {
                            ExpectSame(Eval(s.get(), lt, b), Eval(left, lt, b));
                            ExpectSame(Eval(s.get(), rt, b), Eval(right, rt, b));
                        } else {
                            ExpectSame(Eval(s.get(), b, lt), Eval(left, b, lt));
                            ExpectSame(Eval(s.get(), b, rt), Eval(right, b, rt));
                        }
                    }
                }
            }
        }
    }
}

// A single-span cubic line halved at 1/2 gets its de Casteljau points, every
// one exact in binary: (P0 + P1) / 2, (P0 + 2 P1 + P2) / 4 and the middle
// (P0 + 3 P1 + 3 P2 + P3) / 8. A missing z (two-dimensional points) stays
// missing in every sum it enters, and only there; a weight is halved alike.
TEST(MyNurbsSrfSplit, HalvingASingleSpanGivesTheExactDeCasteljauPoints)
{
    // The marker for a missing z is positive, while the one for a missing weight is negative.
    double const NO_Z = DBL_MAX;
    struct Case {
        char const* name;
        bool rational;
        int flat_i; // the u index of the points without z (-1: none)
        int flat_j; // the v index of those points (-1: every one)
    };
    Case const cases[] = {
        {"plain", false, -1, 0}, {"rational", true, -1, 0}, {"flat", false, 0, -1}, {"one flat", true, 2, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Coordinates are multiples of 8 and weights are small integers, so even the division by 8
        // for the middle point loses no bits. That is what allows EXPECT_EQ below instead of a
        // tolerance.
        auto f = [](int i, int j) { return qd_point{8.0 * i * i, 8.0 * j, 16.0 * (i + j) - 8.0 * i * j}; };
        auto w = [](int i, int j) { return 1.0 + i + 2.0 * j; };
        SurfacePtr s = Make(3, 2, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, f, w, c.rational);
        // Points from row flat_i onwards lose their z, in column flat_j or in every column when it
        // is -1. "one flat" (2, 1) thus affects points (2, 1) and (3, 1), and "flat" (0, -1) the
        // whole net.
        auto hasZ = [&c](int i, int j) { return !(c.flat_i >= 0 && (c.flat_j < 0 || j == c.flat_j) && i >= c.flat_i); };
        // The marker is written after Make, which multiplies z by the weight: DBL_MAX times a
        // weight above 1 would overflow to infinity and no longer be the marker.
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; j <= 2; ++j)
                if (!hasZ(i, j))
                    s->net->rows[i][j].z = NO_Z;
        SurfacePtr pieces[2] = {SurfacePtr(my_allocate_nurb_surface(3, 2, 3, 2, 7, 5, nullptr)),
                                SurfacePtr(my_allocate_nurb_surface(3, 2, 3, 2, 7, 5, nullptr))};
        // The split takes the addresses of these plain pointers, while pieces keeps ownership. The
        // pointer checks after the call prove that the supplied storage was filled and not
        // replaced.
        qd_surface* left = pieces[0].get();
        qd_surface* right = pieces[1].get();
        ASSERT_EQ(0, my_N_toossp(s.get(), 0.5, 1, &left, &right, nullptr));
        ASSERT_EQ(pieces[0].get(), left);
        ASSERT_EQ(pieces[1].get(), right);
        for (int j = 0; j <= 2; ++j) {
            SCOPED_TRACE(j);
            qd_cpoint P[4];
            for (int i = 0; i <= 3; ++i)
                P[i] = s->net->rows[i][j];
            // Point k of the left piece mixes points 0..k, of the right one
            // points k..3, with the binomial weights over 2^k (2^(3-k)).
            double const mix[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
            for (int k = 0; k <= 3; ++k) {
                for (int side = 0; side < 2; ++side) {
                    // For k = 1 the left piece has count 1 from point 0, giving (P0 + P1) / 2; the
                    // right has count 2 from point 1, giving (P1 + 2 P2 + P3) / 4.
                    int const count = side ? 3 - k : k;
                    int const from = side ? k : 0;
                    double const scale = 1.0 / (double)(1 << count);
                    qd_cpoint expected = {0, 0, 0, 0};
                    bool z = true;
                    for (int e = 0; e <= count; ++e) {
                        qd_cpoint const& Q = P[from + e];
                        double const b = mix[count][e] * scale;
                        expected.x += b * Q.x;
                        expected.y += b * Q.y;
                        expected.z += b * Q.z;
                        expected.w += b * Q.w;
                        // One missing z makes the whole sum missing. In column 1 of "one flat",
                        // left point 1 mixes P0 and P1 and keeps its z, while left point 2 also
                        // takes in P2 and loses it.
                        z = z && hasZ(from + e, j);
                    }
                    qd_cpoint const& got = (side ? right : left)->net->rows[k][j];
                    SCOPED_TRACE(side * 10 + k);
                    EXPECT_EQ(expected.x, got.x);
                    EXPECT_EQ(expected.y, got.y);
                    EXPECT_EQ(z ? expected.z : NO_Z, got.z);
                    // Without weights the marker must come through untouched, so the summed w is
                    // ignored for those cases.
                    EXPECT_EQ(c.rational ? expected.w : NO_W, got.w);
                }
            }
        }
        EXPECT_EQ(0.5, left->knotvector_u->knots[4]);
        EXPECT_EQ(0.5, right->knotvector_u->knots[3]);
    }
}

// The single-span split into given pieces (a surface tree's) and the
// general one into new pieces make the same bytes, whatever the net's
// points: plain or rational, without z, with a z or weight the sentinel
// tests must see (near the sentinels, not a number, a weight of 0 or below)
// or rationality changing across the net.
TEST(MyNurbsSrfSplit, SingleSpanSplitIsTheGeneralOneToTheByte)
{
    double const NO_Z = DBL_MAX;
    struct Case {
        char const* name;
        bool rational;
        int i, j;      // the point changed (-1: none)
        double z, w;   // its new z and weight (w unchanged when 0 and not rational)
    };
    double const nan = std::nan("");
    Case const cases[] = {{"plain", false, -1, 0, 0, 0},
                          {"rational", true, -1, 0, 0, 0},
                          {"no z", false, 1, 2, NO_Z, 0},
                          {"rational no z", true, 2, 0, NO_Z, 1.5},
                          {"huge z", false, 3, 1, 0.9 * DBL_MAX, 0},
                          {"large z", false, 0, 0, 1e300, 0},
                          {"z not a number", false, 2, 2, nan, 0},
                          {"weight zero", true, 1, 1, 0.5, 0.0},
                          {"weight below zero", true, 2, 1, 0.5, -2.0},
                          {"huge weight", true, 3, 2, 0.5, 0.9 * DBL_MAX},
                          {"one weighted point", false, 1, 0, 0.5, 2.0}};
    // Cubic by quadratic, and biquadratic (the nets of a surface tree of
    // such a surface), its point the last one where the case's lies beyond.
    struct Shape {
        short p, q;
        std::vector<double> U, V;
    };
    Shape const shapes[] = {{3, 2, {0, 0, 0, 0, 2, 2, 2, 2}, {1, 1, 1, 3, 3, 3}},
                            {2, 2, {0, 0, 0, 2, 2, 2}, {1, 1, 1, 3, 3, 3}}};
    for (Shape const& shape : shapes) {
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " degrees " << shape.p << " " << shape.q);
            SurfacePtr s = Make(shape.p, shape.q, shape.U, shape.V, Wavy, Weight, c.rational);
            if (c.i >= 0) {
                int const i = std::min(c.i, (int)shape.p), j = std::min(c.j, (int)shape.q);
                // Set after Make so that the value enters the net as it stands and is not
                // multiplied by the weight.
                s->net->rows[i][j].z = c.z;
                // A weight of 0 in the table means "leave alone" only for plain surfaces. "weight
                // zero" is rational and really stores 0, while "one weighted point" puts 2.0 into
                // an otherwise unweighted net.
                if (c.rational || c.w != 0.0)
                    s->net->rows[i][j].w = c.w;
            }
            for (short direction : {1, 2}) {
                for (double f : {0.5, 0.3, 0.95, 0.0}) {
                    // u runs over [0, 2], v over [1, 3]; an end is refused by both.
                    double const inside = (direction == 1 ? 0.0 : 1.0) + 2.0 * f;
                    SCOPED_TRACE(testing::Message() << direction << " " << inside);
                    int const ku = 2 * shape.p + 1, kv = 2 * shape.q + 1;
                    SurfacePtr given[2] = {
                        SurfacePtr(my_allocate_nurb_surface(shape.p, shape.q, shape.p, shape.q, ku, kv, nullptr)),
                        SurfacePtr(my_allocate_nurb_surface(shape.p, shape.q, shape.p, shape.q, ku, kv, nullptr))};
                    qd_surface* left = given[0].get();
                    qd_surface* right = given[1].get();
                    qd_surface* newLeft = nullptr;
                    qd_surface* newRight = nullptr;
                    short const fast = my_N_toossp(s.get(), inside, direction, &left, &right, nullptr);
                    short const general = my_N_toossp(s.get(), inside, direction, &newLeft, &newRight, nullptr);
                    // Wrapped before the status check, so that new pieces are freed even when that
                    // check ends the test. After a refused split there is nothing to compare, and
                    // the loop moves on.
                    SurfacePtr made[2] = {SurfacePtr(newLeft), SurfacePtr(newRight)};
                    ASSERT_EQ(general, fast);
                    if (general != 0)
                        continue;
                    for (int k = 0; k < 2; ++k) {
                        qd_surface const* a = k ? right : left;
                        qd_surface const* b = made[k].get();
                        // Sizes are checked first and stop the test on a difference, since the
                        // loops below use a's sizes to index b.
                        ASSERT_EQ(b->net->last_u, a->net->last_u);
                        ASSERT_EQ(b->net->last_v, a->net->last_v);
                        // Bytes are compared because one case holds a NaN, which is unequal even
                        // to itself; the comparison also tells 0.0 from -0.0.
                        for (int i = 0; i <= a->net->last_u; ++i)
                            for (int j = 0; j <= a->net->last_v; ++j)
                                EXPECT_EQ(0, memcmp(&a->net->rows[i][j], &b->net->rows[i][j], sizeof(qd_cpoint)))
                                    << k << " " << i << " " << j;
                        for (int i = 0; i <= a->knotvector_u->last; ++i)
                            EXPECT_EQ(b->knotvector_u->knots[i], a->knotvector_u->knots[i]);
                        for (int i = 0; i <= a->knotvector_v->last; ++i)
                            EXPECT_EQ(b->knotvector_v->knots[i], a->knotvector_v->knots[i]);
                    }
                }
            }
        }
    }
}

TEST(MyNurbsSrfSplit, SplitAtAKnotClampsBothPieces)
{
    // Cubic in u, knots 0,0,0,0,.3,.7,1,1,1,1 (n = 5); t = 0.3 is knot 4.
    SurfacePtr s = Surface({0.3, 0.7}, {}, false);
    qd_surface* left = nullptr;
    qd_surface* right = nullptr;
    ASSERT_EQ(0, my_N_toossp(s.get(), 0.3, 1, &left, &right, nullptr));
    SurfacePtr l(left), r(right);
    // The left piece keeps span = 4 rows, so last_u is 3; the right gets 3 + 5 - 4 = 4 as its last
    // index. These agree with the knot counts: 7 - 3 - 1 = 3 and 8 - 3 - 1 = 4.
    int const span = 4;
    EXPECT_EQ(span - 1, left->net->last_u);
    EXPECT_EQ(3 + 5 - span, right->net->last_u);
    EXPECT_EQ(2, left->net->last_v);
    double const lk[] = {0, 0, 0, 0, 0.3, 0.3, 0.3, 0.3};
    // The knot 0.3 occurs once in the original but four times in each piece, as the last run on
    // the left and the first on the right. The knot 0.7 passes to the right piece unchanged.
    double const rk[] = {0.3, 0.3, 0.3, 0.3, 0.7, 1, 1, 1, 1};
    ASSERT_EQ(7, left->knotvector_u->last);
    ASSERT_EQ(8, right->knotvector_u->last);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lk[i], left->knotvector_u->knots[i]);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rk[i], right->knotvector_u->knots[i]);
    // The direction that is not split keeps its knots exactly.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(s->knotvector_v->knots[i], right->knotvector_v->knots[i]);
}

TEST(MyNurbsSrfSplit, EndsAndUnknownDirectionsFail)
{
    SurfacePtr s = Surface({0.5}, {}, false);
    for (short direction : {1, 2}) {
        // Both ends are refused as well as values beyond them, since a cut at an end would leave a
        // piece of no length. The output pointers must stay null.
        for (double t : {0.0, 1.0, -0.5, 2.0}) {
            qd_surface* left = nullptr;
            qd_surface* right = nullptr;
            ReportCapture quiet;
            EXPECT_EQ(1, my_N_toossp(s.get(), t, direction, &left, &right, nullptr));
            EXPECT_EQ(nullptr, left);
            EXPECT_EQ(nullptr, right);
            // A parameter outside the knot range is not reported.
            EXPECT_TRUE(quiet.codes.empty());
        }
    }
    ReportCapture capture;
    qd_surface* left = nullptr;
    qd_surface* right = nullptr;
    EXPECT_EQ(1, my_N_toossp(s.get(), 0.5, 0, &left, &right, nullptr));
    EXPECT_EQ(1, capture.Count(QD_ERR_OPTION));
}

TEST(MyNurbsSrfSplit, SuppliedPiecesAreReusedOrRefusedWholesale)
{
    SurfacePtr s = Surface({0.5}, {}, false); // n = 4
    // Large enough: sizes shrink, storage stays.
    SurfacePtr big(my_allocate_nurb_surface(6, 2, 3, 2, 10, 5, nullptr));
    // One piece is supplied and the other is requested with null, so the two ways can be mixed in
    // one call. Afterwards only right needs a new owner; left still belongs to big.
    qd_surface* left = big.get();
    qd_surface* right = nullptr;
    ASSERT_EQ(0, my_N_toossp(s.get(), 0.25, 1, &left, &right, nullptr));
    SurfacePtr r(right);
    EXPECT_EQ(big.get(), left);
    EXPECT_EQ(3, left->net->last_u);
    ExpectSame(Eval(s.get(), 0.1, 0.4), Eval(left, 0.1, 0.4));
    // Too small for the right piece: nothing is left behind, nothing changed.
    SurfacePtr tiny(my_allocate_nurb_surface(3, 2, 3, 2, 7, 5, nullptr));
    qd_surface* l2 = nullptr;
    // The right piece would have knots 0.25 four times, 0.5, and 1 four times: nine knots and five
    // rows. tiny holds eight knots and four rows, so the whole call fails, and l2 must stay null
    // although a left piece could have been made.
    qd_surface* r2 = tiny.get();
    EXPECT_EQ(1, my_N_toossp(s.get(), 0.25, 1, &l2, &r2, nullptr));
    EXPECT_EQ(nullptr, l2);
    EXPECT_EQ(tiny.get(), r2);
    EXPECT_EQ(3, tiny->net->last_u);
}

TEST(MyNurbsSrfSplit, SuppliedEmptyRecordsKeepTheirPartsAndTheWorkspaceCloses)
{
    // Both pieces in caller records: their parts are separate pool blocks that
    // belong to them; no list node of the split's workspace is left over (the
    // sanitizer would report it).
    SurfacePtr s = Surface({0.5}, {0.4}, true);
    qd_surface a, b;
    // The records are set to empty before use, which tells the split that they have no storage yet
    // and that it must allocate their parts.
    qd_U_inisur(&a);
    qd_U_inisur(&b);
    qd_surface* left = &a;
    qd_surface* right = &b;
    ASSERT_EQ(0, my_N_toossp(s.get(), 0.6, 2, &left, &right, nullptr));
    EXPECT_EQ(&a, left);
    // v = 0.2 lies in the left range [0, 0.6] and v = 0.8 in the right range [0.6, 1]; each piece
    // is evaluated only within its own range.
    ExpectSame(Eval(s.get(), 0.3, 0.2), Eval(&a, 0.3, 0.2));
    ExpectSame(Eval(s.get(), 0.3, 0.8), Eval(&b, 0.3, 0.8));
    // The records live on the stack, so only their parts are released. Handing &a to gkos_Free or
    // to a SurfacePtr would try to free stack memory.
    FreeParts(a);
    FreeParts(b);
}

TEST(MyNurbsSrfSplit, FailedPreparationTakesBackWhatItMade)
{
    SurfacePtr s = Surface({0.5}, {}, false);
    qd_surface empty;
    qd_U_inisur(&empty);
    qd_surface* left = &empty;
    qd_surface* right = nullptr;
    {
        // Puts the allocation setting back to 0 when the inner scope ends, however it ends, so the
        // checks below and later tests allocate normally.
        struct Guard {
            ~Guard() { gkos_SetAllocationFailures(0); }
        } guard;
        gkos_SetAllocationFailures(-1);
        EXPECT_THROW(my_N_toossp(s.get(), 0.25, 1, &left, &right, nullptr), std::bad_alloc);
    }
    // The supplied record must test as empty again after the exception: no part made before the
    // failure may still hang on it, and so the test has nothing to free.
    EXPECT_EQ(1, qd_U_issurn(&empty));
    EXPECT_EQ(nullptr, right);
}
