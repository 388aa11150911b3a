// Core NURBS routines of Spx: errors, workspace storage, records, geometry,
// evaluation and knot/degree operations checked against the unchanged shape.
#include "spx.h"
#include "spx/knots_copies.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <algorithm>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each test gets its own workspace ws, opened before it and closed after it, so records taken from
// ws need no release of their own. The helpers build sample curves and surfaces, evaluate them
// through N_curevn and N_surevn, and reduce the difference of two shapes to one largest distance.
// Most tests follow that pattern: change a record, check its counts, then compare the gap with a
// tolerance.
class SpxCore : public ::testing::Test {
protected:
    stacks ws{};
    void SetUp() override { N_inurbs(&ws); }
    void TearDown() override
    {
        N_enurbs(&ws);
        // The error state is not part of ws: E_seterr and E_errtyp take no workspace. Several
        // tests end on a call that is meant to fail, and without this line its error type would
        // still stand when the next test starts.
        E_clrerr();
    }

    // A record over caller-owned storage.
    struct OwnCurve {
        std::vector<cpoint> P;
        std::vector<double> U;
        cpolygon pol{};
        knotvector kv{};
        curve c{};
        // The record c points at pol and kv, and these at the vectors' storage, all inside this
        // very object. An implicit copy or move would leave c pointing into the old object, so an
        // OwnCurve has to stay where it was built; tests that keep several in a vector reserve its
        // capacity first.
        OwnCurve(std::vector<cpoint> pts, std::vector<double> knots, short p) : P(std::move(pts)), U(std::move(knots))
        {
            // The records count by last index, not by size: 8 points and 12 knots of a cubic give
            // 7 and 11. The two are tied to the degree by last knot = last point + degree + 1,
            // here 7 + 3 + 1 = 11.
            pol.last = (int)P.size() - 1;
            pol.points = P.data();
            kv.last = (int)U.size() - 1;
            kv.knots = U.data();
            c.polygon = &pol;
            c.knotvector = &kv;
            c.degree = p;
        }
    };

    // A w of -DBL_MAX marks a point without a weight. A net or polygon has to use the mark
    // throughout; a real weight on one point of an otherwise unweighted net is refused, as
    // BadInputTable shows.
    static cpoint nr(double x, double y, double z) { return cpoint{x, y, z, -DBL_MAX}; }
    // Weighted points are stored with the coordinates already multiplied by the weight: rw(1, 2,
    // 0, 0.5) holds (0.5, 1, 0, 0.5). A_euclid divides by w to get the position back.
    static cpoint rw(double x, double y, double z, double w) { return cpoint{x * w, y * w, z * w, w}; }

    // A cubic with a double interior knot.
    static OwnCurve cubic()
    {
        // The double knot at 0.5 leaves a cubic only its first derivative continuous there, and
        // room for just one more insertion at 0.5 before the multiplicity reaches the degree.
        return OwnCurve({nr(0, 0, 0), nr(1, 2, 0), nr(2, 3, 1), nr(3, 1, 2), nr(4, 0, 1), nr(5, 2, 0), nr(6, 3, -1),
                         nr(7, 1, 0)},
                        {0, 0, 0, 0, 0.3, 0.5, 0.5, 0.8, 1, 1, 1, 1}, 3);
    }
    // A rational cubic.
    static OwnCurve rational()
    {
        return OwnCurve({rw(0, 0, 0, 1), rw(1, 2, 0, 0.5), rw(2, 3, 1, 2), rw(3, 1, 2, 1), rw(4, 0, 1, 0.7),
                         rw(5, 2, 0, 1)},
                        {0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1}, 3);
    }
    // Quarter circle of radius r, quadratic rational.
    static OwnCurve quarter(double r)
    {
        // The middle weight cos 45° makes the quadratic an exact arc. At the middle parameter x is
        // r(0.25 + 0.5w) / (0.5 + 0.5w) = 0.7071r, and y is the same, so the point lies at
        // distance r from the origin.
        const double w = std::sqrt(0.5);
        return OwnCurve({rw(r, 0, 0, 1), rw(r, r, 0, w), rw(0, r, 0, 1)}, {0, 0, 0, 1, 1, 1}, 2);
    }

    surface* patch(bool rat)
    {
        // The arguments are the last point index in u and v, the two degrees, then the last knot
        // index in u and v: 4 + 3 + 1 = 8 and 5 + 2 + 1 = 8. The net has 5 by 6 points and belongs
        // to ws, so it must not be used after TearDown.
        surface* s = S_getsur(4, 5, 3, 2, 8, 8, &ws);
        // gtest's ASSERT macros return without a value and so cannot stand in a function that
        // returns one; the value-returning helpers use EXPECT instead.
        EXPECT_NE(s, nullptr);
        const double U[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
        const double V[] = {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1};
        // One loop serves both directions because the two knot vectors happen to have nine entries
        // each, though their degrees differ. Changing the size in one direction means splitting
        // it.
        for (int i = 0; i <= 8; ++i) {
            s->knotvector_u->knots[i] = U[i];
            s->knotvector_v->knots[i] = V[i];
        }
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 5; ++j) {
                double z = std::sin(i * 0.7 + j * 0.3);
                // The weights run through 0.6, 0.7, 0.8 and 0.9 along the diagonals of the net: i
                // = 2, j = 3 gives 5 % 4 = 1 and so 0.7. They stay positive, as the input checks
                // demand, and differ enough to make the patch truly rational.
                double w = rat ? 0.6 + 0.1 * ((i + j) % 4) : 1.0;
                s->net->rows[i][j] = rat ? rw(i, j, z, w) : nr(i, j, z);
            }
        return s;
    }

    static std::vector<double> samples(double a, double b, int n = 37)
    {
        // Gives n + 1 values with both ends included. The default of 37 steps, like the 13 used
        // for surfaces, puts no sample of 0..1 on an interior knot of the sample shapes; 0.5, for
        // example, would be step 18.5.
        std::vector<double> t;
        for (int i = 0; i <= n; ++i)
            t.push_back(a + (b - a) * i / n);
        return t;
    }

    static double dist(point a, point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

    static point at(const curve* c, double t)
    {
        // Evaluates with side 1, which at a knot takes the span to its right; side 2 takes the one
        // to its left. The choice shows only where the curve breaks, as in
        // BrokenCurvesAtFullMultiplicity. p starts at zero so that it has a defined value even if
        // the call fails without writing it.
        point p{};
        EXPECT_EQ(N_curevn(c, t, 1, &p), 0);
        return p;
    }
    static point at(const surface* s, double u, double v)
    {
        point p{};
        EXPECT_EQ(N_surevn(s, u, v, 1, 1, &p), 0);
        return p;
    }

    static double curve_gap(const curve* a, const curve* b)
    {
        // Compares the two curves at equal parameters, so a result that keeps the shape but shifts
        // the parametrisation also shows up as a gap. Both curves must cover 0..1. The result is
        // the largest distance among 38 samples, not a bound over the whole curve.
        double d = 0.0;
        for (double t : samples(0, 1))
            d = std::max(d, dist(at(a, t), at(b, t)));
        return d;
    }
    static double surface_gap(const surface* a, const surface* b)
    {
        // The surface form of curve_gap: 14 by 14 equal parameter pairs over the unit square,
        // again sensitive to a changed parametrisation.
        double d = 0.0;
        for (double u : samples(0, 1, 13))
            for (double v : samples(0, 1, 13))
                d = std::max(d, dist(at(a, u, v), at(b, u, v)));
        return d;
    }
};

TEST_F(SpxCore, ErrorIsRecordedAndClearedOnEntry)
{
    E_seterr(7, "mine");
    EXPECT_EQ(E_errtyp(), 7);
    EXPECT_STREQ(E_errnam(), "mine");
    OwnCurve c = cubic();
    point p;
    // A successful call must wipe the type 7 left by E_seterr, so that after any call E_errtyp
    // speaks of that call alone. The tests below rely on this when they read the type straight
    // after a failure.
    EXPECT_EQ(N_curevn(&c.c, 0.5, 1, &p), 0);
    EXPECT_EQ(E_errtyp(), 0);
    // Sides are 1 and 2, so 3 is refused as a bad argument: the call answers 1, and the type stays
    // readable until the next call clears it.
    EXPECT_EQ(N_curevn(&c.c, 0.5, 3, &p), 1);
    EXPECT_EQ(E_errtyp(), 7);
}

TEST_F(SpxCore, AllocatorsTakeLastIndices)
{
    // The argument is the last index, not the count: 4 gives five doubles, r[0] to r[4], all
    // zeroed.
    double* r = S_getr1d(4, &ws);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(r[i], 0.0);
    // Counting by last index makes -1 the empty array, which is a valid request with a non-null
    // result. The first refused value is -2, as a bad argument of type 7.
    EXPECT_NE(S_getp1d(-1, &ws), nullptr);
    EXPECT_EQ(S_getp1d(-2, &ws), nullptr);
    EXPECT_EQ(E_errtyp(), 7);
    // Each index alone is a valid int, but (2000000001)² doubles come to about 3.2e19 bytes, more
    // than 64 bits can count. The product has to be caught before it wraps to a small size, and it
    // is reported as type 15, not as the bad argument type 7.
    EXPECT_EQ(S_getr2d(2000000000, 2000000000, &ws), nullptr);
    EXPECT_EQ(E_errtyp(), 15);
    point** g = S_getp2d(2, 3, &ws);
    ASSERT_NE(g, nullptr);
    // The writes here and below go to the last element in each dimension, so a table one row or
    // column short would be written past its end.
    g[2][3].x = 1.0;
    double*** t = S_getr3d(1, 2, 3, &ws);
    ASSERT_NE(t, nullptr);
    t[1][2][3] = 5.0;
    rmatrix* m = S_getrma(3, 3, 0, 4, &ws);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->last_row, 3);
    m->rows[3][3] = 1.0;
}

TEST_F(SpxCore, WorkspacesCloseInAnyOrder)
{
    stacks a{}, b{};
    N_inurbs(&a);
    N_inurbs(&b);
    curve* ca = S_getcur(5, 3, 9, &a);
    curve* cb = S_getcur(5, 3, 9, &b);
    ASSERT_TRUE(ca && cb);
    OwnCurve c = cubic();
    curve copy;
    // A record has to be emptied before its first use as a result: its pointers are otherwise
    // indeterminate, and the routines look at them to decide whether storage is already there.
    U_inicur(&copy);
    ASSERT_EQ(U_curcop(&c.c, &copy, &b), 0);
    // Closing a before b is the point of the test: both workspaces were opened and filled in turn,
    // and the copy lives on b, so it has to evaluate unchanged after a's blocks are gone.
    N_enurbs(&a);
    EXPECT_LT(curve_gap(&c.c, &copy), 1e-15);
    N_enurbs(&b);
    EXPECT_EQ(S_count(&b), 0);
}

// Every allocation a workspace makes through the hooks goes back through
// them, and each block is zeroed, on the heap's alignment and wholly its own.
struct HookCount {
    // The counters are static because the hooks are handed over as plain function addresses and
    // carry no object. They keep their values between uses, so a test has to reset them before it
    // installs the hooks.
    static long taken, given;
    static void* take(unsigned long count, unsigned long size, void*)
    {
        // calloc supplies the zeroed memory that the test checks for byte by byte; the counter is
        // raised even if calloc returns null.
        ++taken;
        return std::calloc(count, size);
    }
    static void give(void* block, void*)
    {
        ++given;
        std::free(block);
    }
};
long HookCount::taken = 0;
long HookCount::given = 0;

TEST(SpxWorkspace, BlocksAreZeroedAlignedDisjointAndAllReleasedThroughTheHooks)
{
    HookCount::taken = HookCount::given = 0;
    // Installed before the workspace is opened, so that anything the opening itself allocates is
    // counted as well and the two totals can agree at the end.
    S_setalloc(&HookCount::take, &HookCount::give);
    stacks w{};
    N_inurbs(&w);
    // The sizes cover an empty block, sizes just below, at and above 16 bytes, and some far
    // larger. The second argument of S_alloc below, size % 5, spreads the blocks over several
    // lists: 0, 1, 2, 1, 4, 0, 0, 0.
    unsigned long const sizes[] = {0, 1, 7, 16, 24, 100, 1000, 5000};
    std::vector<unsigned char*> blocks;
    for (unsigned long size : sizes) {
        auto* b = static_cast<unsigned char*>(S_alloc(&w, (int)(size % 5), size));
        ASSERT_NE(b, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16u, 0u) << size;
        for (unsigned long i = 0; i < size; ++i)
            ASSERT_EQ(b[i], 0) << size << " " << i;
        blocks.push_back(b);
    }
    // Each block filled to its last byte leaves the others and the lists intact.
    for (size_t k = 0; k < blocks.size(); ++k)
        std::memset(blocks[k], (int)(k + 1), sizes[k]);
    // Checked only after all blocks have been filled, each with its own value k + 1: had two
    // overlapped, the later fill would have overwritten bytes of the earlier one.
    for (size_t k = 0; k < blocks.size(); ++k)
        for (unsigned long i = 0; i < sizes[k]; ++i)
            ASSERT_EQ(blocks[k][i], k + 1) << k << " " << i;
    // The empty block counts too, so eight requests give eight live blocks.
    EXPECT_EQ(S_count(&w), 8);
    // These sizes lie at and just under the largest unsigned long. Adding any bookkeeping or
    // rounding up to them would wrap past zero to a small number, so the request must give null,
    // and the count must stay at 8.
    EXPECT_EQ(S_alloc(&w, 0, (unsigned long)-1), nullptr);
    EXPECT_EQ(S_alloc(&w, 0, (unsigned long)-1 - 8), nullptr);
    EXPECT_EQ(S_count(&w), 8);
    // The list number has to be the one the block was allocated under, here 100 % 5 = 0, which is
    // why the second call can simply say 0.
    S_free(&w, (int)(sizes[5] % 5), blocks[5]);
    S_free(&w, 0, blocks[5]); // already gone: nothing happens
    EXPECT_EQ(S_count(&w), 7);
    N_enurbs(&w);
    EXPECT_EQ(S_count(&w), 0);
    // The hooks are taken out only after N_enurbs: blocks obtained from take have to go back
    // through give. Leaving them in would route the allocations of later tests through these
    // counters.
    S_setalloc(nullptr, nullptr);
    EXPECT_GT(HookCount::taken, 0);
    EXPECT_EQ(HookCount::given, HookCount::taken);
}

TEST_F(SpxCore, ResultRecordsAreReusedNeverGrown)
{
    OwnCurve c = cubic();
    curve small;
    U_inicur(&small);
    // Storage for last point 3, degree 3 and last knot 7 is too small for the curve, which needs 7
    // and 11. Since the record already has storage, the copy fails with type 9 instead of
    // replacing it.
    ASSERT_EQ(U_curchk(&small, 3, 3, 7, "t", &ws), 0);
    EXPECT_EQ(U_curcop(&c.c, &small, &ws), 1);
    EXPECT_EQ(E_errtyp(), 9);
    curve big;
    U_inicur(&big);
    ASSERT_EQ(U_curchk(&big, 20, 3, 24, "t", &ws), 0);
    ASSERT_EQ(U_curcop(&c.c, &big, &ws), 0);
    // After a copy into larger storage the last indices tell what is in use, 7 and 11, not the 20
    // and 24 that were reserved.
    EXPECT_EQ(big.polygon->last, 7);
    EXPECT_EQ(big.knotvector->last, 11);
}

TEST_F(SpxCore, EndAndCornerPointsAreExact)
{
    OwnCurve c = rational();
    point p, e;
    // Side 2 asks for the span left of the parameter, and there is none at the start; the call
    // still has to answer with the first control point.
    ASSERT_EQ(N_curevn(&c.c, 0.0, 2, &p), 0);
    A_euclid(c.P[0], &e);
    // Exact equality is meant: at a clamped end the curve point is the end control point itself,
    // so evaluation must give the same division by the weight as A_euclid and no rounding of its
    // own.
    EXPECT_TRUE(p.x == e.x && p.y == e.y && p.z == e.z);
    ASSERT_EQ(N_curevn(&c.c, 1.0, 1, &p), 0);
    A_euclid(c.P.back(), &e);
    EXPECT_TRUE(p.x == e.x && p.y == e.y && p.z == e.z);
    surface* s = patch(true);
    const int corner[4][2] = {{0, 0}, {0, 5}, {4, 0}, {4, 5}};
    for (auto& k : corner) {
        // Each corner is approached from inside the patch: index 0 becomes parameter 0 with side
        // 1, the last index parameter 1 with side 2.
        ASSERT_EQ(N_surevn(s, k[0] ? 1.0 : 0.0, k[1] ? 1.0 : 0.0, k[0] ? 2 : 1, k[1] ? 2 : 1, &p), 0);
        A_euclid(s->net->rows[k[0]][k[1]], &e);
        EXPECT_TRUE(p.x == e.x && p.y == e.y && p.z == e.z);
    }
}

TEST_F(SpxCore, CircleHasExactRadiusAndKnownLength)
{
    OwnCurve c = quarter(2.0);
    // The arc is centred on the origin, so the length of the position vector is the radius.
    for (double t : samples(0, 1))
        EXPECT_NEAR(G_vecmag(at(&c.c, t), nullptr), 2.0, 1e-14);
    double len = 0;
    ASSERT_EQ(N_curlen(&c.c, 0, 1, 1e-12, &len), 0);
    // A quarter of the circumference 2π · 2 is π.
    EXPECT_NEAR(len, kPi, 1e-10);
    point pts[5];
    double par[5];
    ASSERT_EQ(N_curesp(&c.c, 0, 1, 4, 1e-10, pts, par), 0);
    // Four equal steps divide the quarter into arcs of π/8. The chord of an arc θ is 2r sin(θ/2),
    // here 4 sin(π/16), about 0.780; equal chords therefore prove equal arc lengths.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(dist(pts[k], pts[k + 1]), 2 * 2.0 * std::sin(kPi / 16), 1e-8);
}

TEST_F(SpxCore, DerivativesMatchDifferences)
{
    OwnCurve c = rational();
    // With this step the central difference is off by the order of h² = 1e-12 plus rounding of
    // about 1e-10, both far below the 1e-6 allowed. The parameters tested lie further than h from
    // any knot, so no difference straddles two spans.
    const double h = 1e-6;
    for (double t : {0.1, 0.55, 0.9}) {
        point d[3];
        ASSERT_EQ(N_curder(&c.c, t, 1, 2, d), 0);
        point a = at(&c.c, t - h), b = at(&c.c, t + h);
        EXPECT_NEAR(d[1].x, (b.x - a.x) / (2 * h), 1e-6);
        EXPECT_NEAR(d[1].z, (b.z - a.z) / (2 * h), 1e-6);
        // The second derivative is checked against a difference of first derivatives. Differencing
        // points twice would divide their rounding by h² = 1e-12 and drown the result.
        point d0[3], d1[3];
        ASSERT_EQ(N_curder(&c.c, t - h, 1, 1, d0), 0);
        ASSERT_EQ(N_curder(&c.c, t + h, 1, 1, d1), 0);
        EXPECT_NEAR(d[2].y, (d1[1].y - d0[1].y) / (2 * h), 1e-4);
    }
    surface* s = patch(true);
    point r0[3], r1[3], r2[3];
    // The derivative table is an array of row pointers owned by the caller: D[k][l] is the
    // derivative taken k times in u and l times in v, so orders up to 2 need three rows of three.
    point* D[3] = {r0, r1, r2};
    ASSERT_EQ(N_surder(s, 0.3, 0.6, 1, 1, 0, 2, 2, D), 0);
    point a = at(s, 0.3 - h, 0.6), b = at(s, 0.3 + h, 0.6);
    EXPECT_NEAR(D[1][0].z, (b.z - a.z) / (2 * h), 1e-6);
    a = at(s, 0.3, 0.6 - h);
    b = at(s, 0.3, 0.6 + h);
    EXPECT_NEAR(D[0][1].x, (b.x - a.x) / (2 * h), 1e-6);
    point q0[2], q1[2];
    point* E0[2] = {q0, q1};
    point s0[2], s1[2];
    point* E1[2] = {s0, s1};
    ASSERT_EQ(N_surder(s, 0.3, 0.6 - h, 1, 1, 0, 1, 1, E0), 0);
    ASSERT_EQ(N_surder(s, 0.3, 0.6 + h, 1, 1, 0, 1, 1, E1), 0);
    // The mixed derivative is the change in v of the first u derivative, hence the two tables
    // computed at v - h and v + h.
    EXPECT_NEAR(D[1][1].y, (E1[1][0].y - E0[1][0].y) / (2 * h), 1e-4);
    point n, p;
    ASSERT_EQ(N_surnor(s, 0.3, 0.6, 1, 1, &p, nullptr, nullptr, &n), 0);
    EXPECT_NEAR(G_vecmag(n, nullptr), 1.0, 1e-14);
    EXPECT_NEAR(G_vecdot(n, D[1][0], nullptr), 0.0, 1e-9);
}

TEST_F(SpxCore, InsertionRefinementAndElevationKeepTheShape)
{
    for (bool rat : {false, true}) {
        OwnCurve c = rat ? rational() : cubic();
        curve out;
        U_inicur(&out);
        ASSERT_EQ(N_toocki(&c.c, 0.35, 2, &out, &ws, &ws), 0);
        EXPECT_EQ(out.polygon->last, c.pol.last + 2);
        EXPECT_LT(curve_gap(&c.c, &out), 1e-12);
        // S_getknt also takes a last index, so 3 makes room for four knots. The list repeats 0.2,
        // which asks the refinement to insert that value twice in one pass.
        knotvector* x = S_getknt(3, &ws);
        const double X[] = {0.1, 0.2, 0.2, 0.9};
        std::copy(X, X + 4, x->knots);
        curve ref;
        U_inicur(&ref);
        ASSERT_EQ(N_toocrf(&c.c, x, &ref, &ws, &ws), 0);
        EXPECT_EQ(ref.knotvector->last, c.kv.last + 4);
        EXPECT_LT(curve_gap(&c.c, &ref), 1e-12);
        curve el;
        U_inicur(&el);
        ASSERT_EQ(N_toocde(&c.c, 2, &el, &ws, &ws), 0);
        EXPECT_EQ(el.degree, 5);
        // Last knot = last point + degree + 1 with the new degree 5. Elevation has to raise the
        // multiplicity of each distinct knot along with the degree, or this count would not hold.
        EXPECT_EQ(el.knotvector->last, el.polygon->last + 6);
        EXPECT_LT(curve_gap(&c.c, &el), 1e-12);
    }
    surface* s = patch(true);
    // Direction 1 is u and 2 is v. The values 0.3, 0.1 and 0.6 are interior and no knots in either
    // direction, so the same calls serve both.
    for (short dir : {1, 2}) {
        surface o;
        U_inisur(&o);
        ASSERT_EQ(N_tooski(s, 0.3, 2, dir, &o, &ws, &ws), 0);
        EXPECT_LT(surface_gap(s, &o), 1e-12);
        knotvector* x = S_getknt(1, &ws);
        x->knots[0] = 0.1;
        x->knots[1] = 0.6;
        surface r;
        U_inisur(&r);
        ASSERT_EQ(N_toosrf(s, x, dir, &r, &ws, &ws), 0);
        EXPECT_LT(surface_gap(s, &r), 1e-12);
    }
    surface e;
    U_inisur(&e);
    // Direction 3 elevates both ways at once: u from 3 to 5 and v from 2 to 4.
    ASSERT_EQ(N_toosde(s, 2, 3, &e, &ws, &ws), 0);
    EXPECT_EQ(e.degree_u, 5);
    EXPECT_EQ(e.degree_v, 4);
    EXPECT_LT(surface_gap(s, &e), 1e-12);
}

TEST_F(SpxCore, InPlaceInsertionRebuildsTheRecordOnTheWorkspace)
{
    // Sized exactly for the eight points and twelve knots of cubic(). Inserting three knots in
    // place therefore cannot fit, and the record has to receive new arrays from the workspace
    // while source and result are the same.
    curve* c = S_getcur(7, 3, 11, &ws);
    OwnCurve o = cubic();
    ASSERT_EQ(U_curcop(&o.c, c, &ws), 0);
    ASSERT_EQ(N_toocki(c, 0.65, 3, c, &ws, &ws), 0);
    EXPECT_EQ(c->polygon->last, 10);
    EXPECT_LT(curve_gap(&o.c, c), 1e-12);
    // The caller's own storage is never released or grown.
    OwnCurve mine = cubic();
    curve* rec = &mine.c;
    ASSERT_EQ(N_toocki(rec, 0.65, 1, rec, &ws, &ws), 0);
    // rec is the address of mine.c, so pol still at 7 while the record says 8 shows that the
    // record now points to another polygon and that pol was left alone.
    EXPECT_EQ(mine.pol.last, 7);
    EXPECT_EQ(rec->polygon->last, 8);
}

TEST_F(SpxCore, RemovalUndoesInsertionAndStaysWithinTolerance)
{
    OwnCurve c = rational();
    curve in;
    U_inicur(&in);
    // Three insertions bring 0.25 to the full multiplicity of a cubic. The removal below has to
    // recover the original points from them, so its gap is allowed 1e-9 rather than the 1e-12 of
    // plain insertion.
    ASSERT_EQ(N_toocki(&c.c, 0.25, 3, &in, &ws, &ws), 0);
    curve out;
    U_inicur(&out);
    int removed = 0;
    ASSERT_EQ(N_toocrm(&in, 0.25, 3, 1e-9, &removed, &out, &ws), 0);
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(out.polygon->last, c.pol.last);
    EXPECT_LT(curve_gap(&c.c, &out), 1e-9);
    // A knot that carries shape stays at tolerance 0.
    ASSERT_EQ(N_toocrm(&c.c, 0.4, 1, 0.0, &removed, &out, &ws), 0);
    EXPECT_EQ(removed, 0);
    // Removing everything within a tolerance keeps within it.
    OwnCurve k = cubic();
    for (double tol : {1e-3, 0.05, 0.5}) {
        curve all;
        U_inicur(&all);
        ASSERT_EQ(N_toocra(&k.c, tol, &all, &ws), 0);
        EXPECT_LE(curve_gap(&k.c, &all), tol);
    }
    curve lim;
    U_inicur(&lim);
    // All three copies of 0.25 could go within 1e-9, as shown above, yet only two points
    // disappear: the 2 passed just before the result limits the number of removals.
    ASSERT_EQ(N_toocrd(&in, 1e-9, 3, 2, &lim, &ws), 0);
    EXPECT_EQ(lim.polygon->last, in.polygon->last - 2);
    surface* s = patch(true);
    surface si;
    U_inisur(&si);
    // The surface has degree 2 in v and no knot at 0.6, so two insertions give full multiplicity
    // there, and both must be removable again.
    ASSERT_EQ(N_tooski(s, 0.6, 2, 2, &si, &ws, &ws), 0);
    surface so;
    U_inisur(&so);
    ASSERT_EQ(N_toosrm(&si, 0.6, 2, 1e-9, 2, &removed, &so, &ws), 0);
    EXPECT_EQ(removed, 2);
    EXPECT_LT(surface_gap(s, &so), 1e-9);
}

TEST_F(SpxCore, DegreeReductionHonoursItsBound)
{
    OwnCurve c = cubic();
    curve el;
    U_inicur(&el);
    ASSERT_EQ(N_toocde(&c.c, 1, &el, &ws, &ws), 0);
    curve red;
    U_inicur(&red);
    short reduced = 0;
    double bound = -1;
    ASSERT_EQ(N_toocdr(&el, 1e-9, &reduced, &red, &bound, &ws, &ws), 0);
    EXPECT_EQ(reduced, 1);
    EXPECT_EQ(red.degree, 3);
    EXPECT_LT(curve_gap(&c.c, &red), 1e-9);
    curve no;
    U_inicur(&no);
    // A genuine cubic cannot lose a degree within 1e-6. That still counts as success: the call
    // answers 0 with reduced = 0 and a result of unchanged degree, and the bound, larger than the
    // tolerance, tells why.
    ASSERT_EQ(N_toocdr(&c.c, 1e-6, &reduced, &no, &bound, &ws, &ws), 0);
    EXPECT_EQ(reduced, 0);
    EXPECT_EQ(no.degree, 3);
    EXPECT_GT(bound, 1e-6);
    curve far;
    U_inicur(&far);
    // Unlike N_toocdr this goes on lowering the degree while the tolerance allows: from 4 it
    // reaches 3 and stops, since the curve underneath is a true cubic.
    ASSERT_EQ(N_toocda(&el, 1e-9, &far, &ws, &ws), 0);
    EXPECT_EQ(far.degree, 3);
}

TEST_F(SpxCore, ReversalTwiceIsTheIdentity)
{
    OwnCurve c = rational();
    curve r;
    U_inicur(&r);
    ASSERT_EQ(N_currev(&c.c, &r, &ws), 0);
    for (double t : samples(0, 1))
        EXPECT_LT(dist(at(&c.c, t), at(&r, 1 - t)), 1e-13);
    // Source and result are the same record here, so the reversal has to swap from both ends
    // rather than copy forward over points it still needs.
    ASSERT_EQ(N_currev(&r, &r, &ws), 0);
    for (int i = 0; i <= c.pol.last; ++i)
        EXPECT_EQ(r.polygon->points[i].x, c.P[i].x);
    for (int i = 0; i <= c.kv.last; ++i)
        EXPECT_NEAR(r.knotvector->knots[i], c.U[i], 1e-15);
    surface* s = patch(false);
    surface o;
    U_inisur(&o);
    // Direction 3 reverses u and v together, so the point at (0.2, 0.7) is found at (0.8, 0.3).
    ASSERT_EQ(N_surrev(s, &o, 3, &ws), 0);
    EXPECT_LT(dist(at(s, 0.2, 0.7), at(&o, 0.8, 0.3)), 1e-13);
}

TEST_F(SpxCore, SegmentsIsoCurvesAndPatches)
{
    OwnCurve c = cubic();
    curve g;
    U_inicur(&g);
    ASSERT_EQ(N_toocsg(&c.c, 0.2, 0.65, &g, &ws, &ws), 0);
    // A segment keeps the parameters of the curve it was cut from instead of being rescaled to
    // 0..1. That is why curve and segment can be compared at the same t below, and the end knots
    // are the requested values exactly.
    EXPECT_EQ(g.knotvector->knots[0], 0.2);
    EXPECT_EQ(g.knotvector->knots[g.knotvector->last], 0.65);
    for (double t : samples(0.2, 0.65))
        EXPECT_LT(dist(at(&c.c, t), at(&g, t)), 1e-12);
    EXPECT_EQ(N_toocsg(&c.c, 0.6, 0.6, &g, &ws, &ws), 1);
    EXPECT_EQ(E_errtyp(), 14);
    surface* s = patch(true);
    curve iso;
    U_inicur(&iso);
    // Direction 1 gives the curve that runs in u, with v held at 0.4.
    ASSERT_EQ(N_tooscx(s, 0.4, 1, &iso, &ws), 0);
    for (double u : samples(0, 1, 9))
        EXPECT_LT(dist(at(&iso, u), at(s, u, 0.4)), 1e-12);
    surface w;
    U_inisur(&w);
    ASSERT_EQ(N_toossg(s, 0.1, 0.7, 0.3, 0.9, &w, &ws, &ws), 0);
    EXPECT_LT(dist(at(&w, 0.5, 0.5), at(s, 0.5, 0.5)), 1e-12);
    surface** patches = nullptr;
    int lu = -1, lv = -1;
    ASSERT_EQ(N_toosdc(s, &patches, &lu, &lv, &ws), 0);
    // Decomposition makes one patch per non-empty span. The single interior u knot gives two, the
    // three interior v knots give four; lu and lv are last indices, 1 and 3.
    EXPECT_EQ(lu, 1);
    EXPECT_EQ(lv, 3);
    // The patches lie row by row in u, so patch (i, j) has index i · (lv + 1) + j. Index 1 · 4 + 2
    // is the patch over u in 0.5..1 and v in 0.5..0.75, which contains (0.6, 0.6) and keeps the
    // surface's own parameters.
    EXPECT_LT(dist(at(patches[1 * 4 + 2], 0.6, 0.6), at(s, 0.6, 0.6)), 1e-12);
}

// A segment is the curve with each end inserted up to the degree, cut there:
// the same control points to the last bit as inserting into the whole curve
// (N_toocki) and cutting by hand, for ends inside spans, on knots of every
// multiplicity, at and beyond the curve's ends and within one span; planar,
// spatial and rational curves of degrees 1 to 5.
TEST_F(SpxCore, SegmentEqualsInsertionIntoTheWholeCurve)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int checked = 0;
    for (int trial = 0; trial < 150; ++trial) {
        const short p = short(1 + trial % 5);
        // Between p + 1 and p + 12, so there are one to twelve interior knots to place.
        const int n = p + 1 + int(unit(random) * 12);
        // Knots 0..1: interior values on a grid of tenths, some repeated up
        // to p + 1 times.
        int multiplicity[9] = {0};
        // Draws until the n - p interior knots are placed, skipping values that are full. The loop
        // can end because nine values with at least two places each hold 18 knots and at most 12
        // are needed. Together with the p + 1 knots at each end this makes n + p + 2.
        for (int left = n - p; left > 0;) {
            int const v = int(unit(random) * 9);
            if (multiplicity[v] < p + 1) {
                ++multiplicity[v];
                --left;
            }
        }
        std::vector<double> U(p + 1, 0.0);
        for (int v = 0; v < 9; ++v)
            U.insert(U.end(), multiplicity[v], 0.1 * (v + 1));
        U.insert(U.end(), p + 1, 1.0);
        const bool rat = trial % 3 == 2, planar = trial % 4 == 1;
        std::vector<cpoint> P;
        for (int i = 0; i <= n; ++i) {
            // A z of DBL_MAX marks a planar point, just as a w of -DBL_MAX marks one without a
            // weight; both marks occur together and apart over the trials.
            double const x = i + unit(random), y = unit(random) * 3, z = planar ? DBL_MAX : unit(random);
            P.push_back(rat ? cpoint{x, y, planar ? DBL_MAX : z, 0.5 + unit(random)} : cpoint{x, y, z, -DBL_MAX});
        }
        OwnCurve c(P, U, p);
        ASSERT_EQ(E_curinp(&c.c, "test"), 0) << trial;

        // Ends: random values, knots, the curve's ends and beyond.
        auto pick = [&]() {
            double const r = unit(random);
            if (r < 0.4)
                return U[p + int(unit(random) * (n - p + 1))];
            if (r < 0.5)
                return r < 0.45 ? -0.5 : 1.5;
            return unit(random);
        };
        for (int k = 0; k < 6; ++k) {
            double u1 = pick(), u2 = pick();
            if (k == 5) // within one span
                u2 = u1 + 0.01;
            if (u1 > u2)
                std::swap(u1, u2);
            if (!(u1 < u2))
                continue;
            curve piece;
            U_inicur(&piece);
            // Ends beyond the domain are not an error as long as something of the curve lies
            // between them: the segment stops at the curve's own ends, and the reference is built
            // from these cut values.
            double const a = std::max(u1, 0.0), b = std::min(u2, 1.0);
            if (!(a < b)) { // nothing of the curve between them
                EXPECT_EQ(N_toocsg(&c.c, u1, u2, &piece, &ws, &ws), 1);
                EXPECT_EQ(E_errtyp(), 6);
                continue;
            }
            ASSERT_EQ(N_toocsg(&c.c, u1, u2, &piece, &ws, &ws), 0) << trial << " " << u1 << " " << u2;

            // The reference: insertions into the whole curve, then the cut.
            curve whole;
            U_inicur(&whole);
            ASSERT_EQ(U_curcop(&c.c, &whole, &ws), 0);
            for (double t : {a, b}) {
                if (t <= 0.0 || t >= 1.0)
                    continue;
                // Insertion takes the number of further copies, not the final multiplicity, so the
                // copies already there are counted by exact comparison and p less that count is
                // inserted. The ends of the domain are skipped above because they are already
                // clamped.
                int mult = 0;
                for (int i = 0; i <= whole.knotvector->last; ++i)
                    mult += whole.knotvector->knots[i] == t;
                if (mult < p) {
                    ASSERT_EQ(N_toocki(&whole, t, p - mult, &whole, &ws, &ws), 0);
                }
            }
            double const* K = whole.knotvector->knots;
            // f is the number of knots up to a, so f - 1 is the span that starts at a, and its
            // first control point is f - 1 - p. For a cubic with 0.5 triple, a = 0.5 gives f = 4 +
            // 3 = 7 and first = 3, the point where the curve passes 0.5.
            int f = 0;
            for (int i = 0; i <= whole.knotvector->last; ++i)
                f += K[i] <= a;
            std::vector<double> expectedKnots(p + 1, a);
            for (int i = 0; i <= whole.knotvector->last; ++i)
                if (K[i] > a && K[i] < b)
                    expectedKnots.push_back(K[i]);
            expectedKnots.insert(expectedKnots.end(), p + 1, b);
            int const first = f - p - 1, count = (int)expectedKnots.size() - p - 1;

            ASSERT_EQ(piece.polygon->last, count - 1) << trial;
            ASSERT_EQ(piece.knotvector->last + 1, (int)expectedKnots.size()) << trial;
            for (int i = 0; i <= piece.knotvector->last; ++i)
                EXPECT_EQ(piece.knotvector->knots[i], expectedKnots[i]) << trial << " knot " << i;
            for (int i = 0; i < count; ++i) {
                cpoint const& q = piece.polygon->points[i];
                cpoint const& e = whole.polygon->points[first + i];
                EXPECT_TRUE(q.x == e.x && q.y == e.y && q.z == e.z && q.w == e.w)
                    << trial << " [" << u1 << ", " << u2 << "] point " << i;
            }
            ++checked;
        }
    }
    // Empty intervals are skipped by the loop, so this makes sure that of the at most 900
    // intervals more than 600 were really compared.
    EXPECT_GT(checked, 600);
}

TEST_F(SpxCore, CompatibleCurvesShareDegreeAndKnots)
{
    OwnCurve a = cubic();
    // Of degree 2 with a knot the other curve lacks, so the call has to elevate this curve to 3
    // and then refine both onto the union of their knots. It works in place, and the 1 passed with
    // the set is its last index, meaning two curves.
    OwnCurve b({nr(0, 0, 0), nr(1, 1, 1), nr(2, 0, 2), nr(3, 1, 0)}, {0, 0, 0, 0.6, 1, 1, 1}, 2);
    curve* ca = S_getcur(7, 3, 11, &ws);
    curve* cb = S_getcur(3, 2, 6, &ws);
    ASSERT_EQ(U_curcop(&a.c, ca, &ws), 0);
    ASSERT_EQ(U_curcop(&b.c, cb, &ws), 0);
    curve* set[2] = {ca, cb};
    EXPECT_EQ(U_arecco(set, 1), 0);
    ASSERT_EQ(N_toocco(set, 1, &ws), 0);
    EXPECT_EQ(U_arecco(set, 1), 1);
    EXPECT_EQ(cb->degree, 3);
    EXPECT_LT(curve_gap(&a.c, ca), 1e-12);
    EXPECT_LT(curve_gap(&b.c, cb), 1e-12);
}

// The synchronisation of fresh copies skips only their second check, and
// the one read from the curves themselves skips the copies: on sets that
// synchronise, that refuse the snapping and that are no sets, both give
// N_toocct's records, bit for bit, and N_toocct's error, the curves read
// staying as they were.
TEST_F(SpxCore, SynchronisingFreshCopiesIsTheCheckedSynchronisation)
{
    struct Case {
        const char* name;
        double gap;   // the second curve's interior knots lie this far off the first's
        double tol;
        int last;     // last index of the set handed over
        short code;   // N_toocct's and N_toocct_copies' result
        int error;    // every routine's error type
        short direct; // N_toocct_records' result
    };
    // The codes part only in the third case. N_toocct_records answers 2 when the snapping would
    // move a curve too far, but 1 for a negative tolerance, although both report error type 19;
    // the other two routines answer 1 for either.
    Case const cases[] = {
        {"snapped", 1e-13, 1e-8, 2, 0, 0, 0},
        {"kept apart and refined", 1e-6, 1e-8, 2, 0, 0, 0},
        {"snapping beyond tol", 5e-13, 1e-12, 2, 1, 19, 2},
        {"negative tol", 1e-13, -1.0, 2, 1, 19, 1},
        {"no set", 1e-13, 1e-8, -1, 1, 7, 1},
    };
    for (Case const& c : cases) {
        OwnCurve const first = cubic();
        std::vector<double> nearKnots = first.U;
        // Indices 4 to 7 are the interior knots of a clamped cubic with twelve knots. The ends
        // stay put, so the domains agree and only the interior values differ by the gap.
        for (int i = 4; i <= 7; ++i)
            nearKnots[(size_t)i] += c.gap;
        // A curve of strong curvature on the second one's knots: snapping
        // them moves it by more than tol.
        std::vector<cpoint> steepPoints = first.P;
        for (cpoint& q : steepPoints)
            q.z *= 1e3;
        std::vector<OwnCurve> own;
        own.reserve(3); // the records point into themselves
        own.emplace_back(first.P, first.U, 3);
        own.emplace_back(first.P, nearKnots, 3);
        own.emplace_back(steepPoints, nearKnots, 3);
        std::vector<curve*> checked, fresh;
        // Two sets of copies are needed because N_toocct and N_toocct_copies both work on the
        // records they are given. The third routine reads the curves of own directly and writes to
        // separate results.
        for (OwnCurve& o : own) {
            curve* a = S_getcur(o.pol.last, o.c.degree, o.kv.last, &ws);
            curve* b = S_getcur(o.pol.last, o.c.degree, o.kv.last, &ws);
            ASSERT_EQ(U_curcop(&o.c, a, &ws), 0);
            ASSERT_EQ(U_curcop(&o.c, b, &ws), 0);
            checked.push_back(a);
            fresh.push_back(b);
        }
        short const r1 = N_toocct(checked.data(), c.last, c.tol, &ws);
        // The type has to be read before the next routine runs, since that one clears it on entry.
        int const e1 = E_errtyp();
        short const r2 = N_toocct_copies(fresh.data(), c.last, c.tol, &ws);
        int const e2 = E_errtyp();
        std::vector<curve const*> records;
        for (OwnCurve const& o : own)
            records.push_back(&o.c);
        std::vector<curve> out(own.size());
        for (curve& o : out)
            U_inicur(&o);
        short const r3 = N_toocct_records(records.data(), c.last, c.tol, &ws, out.data());
        int const e3 = E_errtyp();
        EXPECT_EQ(r1, c.code) << c.name;
        EXPECT_EQ(e1, c.error) << c.name;
        EXPECT_EQ(r2, r1) << c.name;
        EXPECT_EQ(e2, e1) << c.name;
        EXPECT_EQ(r3, c.direct) << c.name;
        EXPECT_EQ(e3, e1) << c.name;
        for (size_t k = 0; k < own.size(); ++k) {
            // The curves read are as they were, and nothing is stored
            // unless the knots were brought together.
            OwnCurve const& o = own[k];
            std::vector<cpoint> const& givenPoints = k == 2 ? steepPoints : first.P;
            std::vector<double> const& givenKnots = k == 0 ? first.U : nearKnots;
            ASSERT_EQ(o.c.polygon, &o.pol) << c.name << " " << k;
            ASSERT_EQ(o.c.knotvector, &o.kv) << c.name << " " << k;
            ASSERT_EQ(o.c.polygon->last + 1, (int)givenPoints.size()) << c.name << " " << k;
            ASSERT_EQ(o.c.knotvector->last + 1, (int)givenKnots.size()) << c.name << " " << k;
            // Comparing bytes is stricter than ==: it also tells 0.0 from -0.0, so a knot or
            // coordinate that was merely rewritten with an equal value of other sign is noticed.
            EXPECT_EQ(0, std::memcmp(o.c.polygon->points, givenPoints.data(), sizeof(cpoint) * givenPoints.size()))
                << c.name << " " << k;
            EXPECT_EQ(0, std::memcmp(o.c.knotvector->knots, givenKnots.data(), sizeof(double) * givenKnots.size()))
                << c.name << " " << k;
            EXPECT_EQ(r3 == 0, out[k].polygon != nullptr) << c.name << " " << k;
            if (r3 != 0)
                continue;
            curve const* x = checked[k];
            curve const* z = &out[k];
            ASSERT_EQ(x->degree, z->degree) << c.name << " " << k;
            ASSERT_EQ(x->polygon->last, z->polygon->last) << c.name << " " << k;
            ASSERT_EQ(x->knotvector->last, z->knotvector->last) << c.name << " " << k;
            EXPECT_EQ(0, std::memcmp(x->polygon->points, z->polygon->points,
                                     sizeof(cpoint) * (size_t)(x->polygon->last + 1)))
                << c.name << " " << k;
            EXPECT_EQ(0, std::memcmp(x->knotvector->knots, z->knotvector->knots,
                                     sizeof(double) * (size_t)(x->knotvector->last + 1)))
                << c.name << " " << k;
        }
        // This comparison also runs for the refused cases: whatever state N_toocct leaves its
        // curves in after a failure, N_toocct_copies must leave the same.
        for (size_t k = 0; k < own.size(); ++k) {
            curve const* x = checked[k];
            curve const* y = fresh[k];
            ASSERT_EQ(x->degree, y->degree) << c.name << " " << k;
            ASSERT_EQ(x->polygon->last, y->polygon->last) << c.name << " " << k;
            ASSERT_EQ(x->knotvector->last, y->knotvector->last) << c.name << " " << k;
            EXPECT_EQ(0, std::memcmp(x->polygon->points, y->polygon->points,
                                     sizeof(cpoint) * (size_t)(x->polygon->last + 1)))
                << c.name << " " << k;
            EXPECT_EQ(0, std::memcmp(x->knotvector->knots, y->knotvector->knots,
                                     sizeof(double) * (size_t)(x->knotvector->last + 1)))
                << c.name << " " << k;
        }
    }
}

// A second curve whose interior knots each lie within the snapping distance
// (1e-9 of the unit domain at tol 1e-8) of the first one's takes the first
// one's knots to the bit and keeps its own points to the bit, whether its
// knots stand alone or split a double knot of the first, and whether the
// first one's knots lie far apart or only just beyond twice that distance;
// a knot beyond it is kept apart, both curves refined onto the union.
TEST_F(SpxCore, KnotsWithinTheSnappingDistanceTakeTheFirstOnes)
{
    struct Case {
        const char* name;
        std::vector<double> first, second; // interior knots
        bool snapped;
    };
    // The distance is 1e-9 here. In the third case the first curve's knots lie 3e-9 apart, and
    // each of the second's is 5e-10 from its partner, so the match stays unambiguous. In the last,
    // 1.5e-9 is too far, and the knot has to survive as its own.
    Case const cases[] = {
        {"moved alone", {0.3, 0.5, 0.5, 0.8}, {0.3 + 4e-10, 0.5, 0.5, 0.8 - 9e-10}, true},
        {"double knot split", {0.3, 0.5, 0.5, 0.8}, {0.3, 0.5 - 3e-10, 0.5 + 2e-10, 0.8}, true},
        {"first's knots close", {0.3, 0.5, 0.5 + 3e-9, 0.8}, {0.3, 0.5 + 5e-10, 0.5 + 2.5e-9, 0.8}, true},
        {"beyond the distance", {0.3, 0.5, 0.5, 0.8}, {0.3, 0.5, 0.5 + 1.5e-9, 0.8}, false},
    };
    for (Case const& c : cases) {
        // A flat curve: moving its knots by the snapping distance moves it
        // by far less than tol.
        OwnCurve shape = cubic();
        for (cpoint& q : shape.P) {
            q.x *= 0.01;
            q.y *= 0.01;
            q.z *= 0.01;
        }
        auto const clamped = [](const std::vector<double>& interior) {
            std::vector<double> U(4, 0.0);
            U.insert(U.end(), interior.begin(), interior.end());
            U.insert(U.end(), 4, 1.0);
            return U;
        };
        std::vector<OwnCurve> own;
        own.reserve(2); // the records point into themselves
        own.emplace_back(shape.P, clamped(c.first), 3);
        std::vector<cpoint> points = shape.P;
        // Shifts the second curve so that the two differ in their points. Otherwise a routine that
        // gave the second curve the first one's points would go unnoticed.
        for (cpoint& q : points)
            q.y += 0.0025;
        own.emplace_back(points, clamped(c.second), 3);
        curve* set[2];
        for (int k = 0; k < 2; ++k) {
            set[k] = S_getcur(own[k].pol.last, own[k].c.degree, own[k].kv.last, &ws);
            ASSERT_EQ(U_curcop(&own[k].c, set[k], &ws), 0) << c.name;
        }
        ASSERT_EQ(N_toocct(set, 1, 1e-8, &ws), 0) << c.name;
        EXPECT_EQ(U_arecco(set, 1), 1) << c.name;
        for (int k = 0; k < 2; ++k)
            EXPECT_LT(curve_gap(&own[k].c, set[k]), 1e-8) << c.name << " " << k;
        if (!c.snapped) {
            // The union is 0.3, 0.5, 0.5, 0.5 + 1.5e-9 and 0.8: five interior knots instead of
            // four, so both curves gain one.
            EXPECT_EQ(set[0]->knotvector->last, own[0].kv.last + 1) << c.name;
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(set[k]->knotvector->last, own[0].kv.last) << c.name << " " << k;
            ASSERT_EQ(set[k]->polygon->last, own[k].pol.last) << c.name << " " << k;
            EXPECT_EQ(0, std::memcmp(set[k]->knotvector->knots, own[0].U.data(), sizeof(double) * own[0].U.size()))
                << c.name << " " << k;
            EXPECT_EQ(0, std::memcmp(set[k]->polygon->points, own[k].P.data(), sizeof(cpoint) * own[k].P.size()))
                << c.name << " " << k;
        }
    }
}

// A curve on another domain is mapped onto the first one's knot by knot:
// its ends become the domain's ends and every other knot lands exactly where
// the linear map puts it (an odd count of knots, the last one on its own).
TEST_F(SpxCore, CompatibleKnotsAreMappedOntoTheFirstDomain)
{
    OwnCurve a = cubic();
    // Eleven knots on the domain 2..5 for a cubic with seven points. The other curve lives on
    // 0..1, and the first curve of the set decides the common domain.
    std::vector<double> const K = {2, 2, 2, 2, 2.7, 3.1, 4.3, 5, 5, 5, 5};
    OwnCurve b({nr(0, 0, 0), nr(1, 1, 1), nr(2, 0, 2), nr(3, 1, 0), nr(4, 2, 1), nr(5, 0, 0), nr(6, 1, 1)}, K, 3);
    curve* ca = S_getcur(7, 3, 11, &ws);
    curve* cb = S_getcur(6, 3, 10, &ws);
    ASSERT_EQ(U_curcop(&a.c, ca, &ws), 0);
    ASSERT_EQ(U_curcop(&b.c, cb, &ws), 0);
    curve* set[2] = {ca, cb};
    ASSERT_EQ(N_toocco(set, 1, &ws), 0);
    EXPECT_EQ(U_arecco(set, 1), 1);
    std::vector<double> const got(cb->knotvector->knots, cb->knotvector->knots + cb->knotvector->last + 1);
    EXPECT_EQ(0.0, got.front());
    EXPECT_EQ(1.0, got.back());
    // The scale is 1/3, so 2.7 goes to about 0.233, 3.1 to 0.367 and 4.3 to 0.767. std::find
    // compares exactly, so the mapping has to round just as this expression does; the order of
    // subtraction, product and sum matters.
    double const s = (1.0 - 0.0) / (5.0 - 2.0);
    for (size_t i = 4; i < 7; ++i) {
        double const mapped = 0.0 + (K[i] - 2.0) * s;
        EXPECT_NE(got.end(), std::find(got.begin(), got.end(), mapped)) << K[i];
    }
}

// Each shared knot takes the largest multiplicity any curve gives it, and
// every curve keeps its shape.
TEST_F(SpxCore, CompatibleKnotsTakeTheLargestMultiplicity)
{
    std::vector<std::vector<double>> const interiors = {{0.5, 0.5}, {0.3, 0.3, 0.3, 0.5}, {0.7}};
    std::vector<OwnCurve> own;
    own.reserve(interiors.size()); // the records point into themselves
    std::vector<curve*> set;
    for (auto const& in : interiors) {
        std::vector<double> U = {0, 0, 0, 0};
        U.insert(U.end(), in.begin(), in.end());
        U.insert(U.end(), {1, 1, 1, 1});
        std::vector<cpoint> P;
        // A cubic has four points fewer than knots: ten knots with {0.5, 0.5} inside give six
        // points. The bound is written as i + 4 < size to stay clear of unsigned subtraction.
        for (size_t i = 0; i + 4 < U.size(); ++i)
            P.push_back(nr((double)i, std::sin(1.0 + i), 0.25 * i * i));
        own.emplace_back(P, U, 3);
    }
    for (OwnCurve& o : own) {
        curve* c = S_getcur(o.pol.last, 3, o.kv.last, &ws);
        ASSERT_EQ(U_curcop(&o.c, c, &ws), 0);
        set.push_back(c);
    }
    ASSERT_EQ(N_toocco(set.data(), 2, &ws), 0);
    EXPECT_EQ(U_arecco(set.data(), 2), 1);
    // 0.3 comes three times from the second curve, 0.5 twice from the first and 0.7 once from the
    // third. Multiplicities are not added up: 0.5 occurs in two curves with 2 and 1 and still gets
    // 2, not 3.
    std::vector<double> const expected = {0, 0, 0, 0, 0.3, 0.3, 0.3, 0.5, 0.5, 0.7, 1, 1, 1, 1};
    for (size_t k = 0; k < set.size(); ++k) {
        std::vector<double> const got(set[k]->knotvector->knots,
                                      set[k]->knotvector->knots + set[k]->knotvector->last + 1);
        EXPECT_EQ(expected, got) << k;
        EXPECT_LT(curve_gap(&own[k].c, set[k]), 1e-12) << k;
    }
}

TEST_F(SpxCore, ExtensionContinuesTheSamePolynomial)
{
    OwnCurve c({nr(0, 0, 0), nr(1, 2, 0), nr(3, 2, 1), nr(4, 0, 0)}, {0, 0, 0, 0, 1, 1, 1, 1}, 3);
    // With a single span over 0..1 the curve is one Bernstein polynomial, which has values outside
    // 0..1 as well. Evaluated at 1.5 or -0.5 it is the exact answer that the extension has to
    // reproduce.
    auto bezier = [&](double s) {
        double b[4] = {std::pow(1 - s, 3), 3 * s * (1 - s) * (1 - s), 3 * s * s * (1 - s), s * s * s};
        point p{0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            p.x += b[i] * c.P[i].x;
            p.y += b[i] * c.P[i].y;
            p.z += b[i] * c.P[i].z;
        }
        return p;
    };
    curve out;
    U_inicur(&out);
    point p;
    short flag = 0;
    ASSERT_EQ(N_cureve(&c.c, 1.5, &p, 4, &out, &flag, nullptr, &ws), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_LT(dist(p, bezier(1.5)), 1e-12);
    EXPECT_LT(dist(at(&out, 0.3), bezier(0.3)), 1e-12);
    curve before;
    U_inicur(&before);
    ASSERT_EQ(N_cureve(&c.c, -0.5, &p, 4, &before, &flag, nullptr, &ws), 0);
    EXPECT_LT(dist(p, bezier(-0.5)), 1e-12);
    // Inside the range nothing is built.
    curve none;
    U_inicur(&none);
    ASSERT_EQ(N_cureve(&c.c, 0.5, &p, 4, &none, &flag, nullptr, &ws), 0);
    EXPECT_EQ(U_iscurn(&none), 1);
    surface* s = patch(false);
    surface e;
    U_inisur(&e);
    ASSERT_EQ(N_sureve(s, 1.2, 0.5, 0, 6, &e, &flag, &p, 0, &ws), 0);
    // The extended u domain ends exactly at the requested 1.2, while the old part of the surface
    // keeps its parameters and its points.
    EXPECT_EQ(e.knotvector_u->knots[e.knotvector_u->last], 1.2);
    EXPECT_LT(dist(at(&e, 0.5, 0.5), at(s, 0.5, 0.5)), 1e-12);
}

TEST_F(SpxCore, InversionFindsTheParameter)
{
    OwnCurve c = rational();
    for (double t0 : {0.05, 0.37, 0.81}) {
        // Starts outside the domain, so a call that reported success without storing a parameter
        // would fail the comparison.
        double t = -1;
        point foot;
        ASSERT_EQ(N_curinv(&c.c, at(&c.c, t0), 1e-12, &t, &foot), 0);
        EXPECT_NEAR(t, t0, 1e-9);
    }
    surface* s = patch(true);
    double u = -1, v = -1;
    point foot;
    ASSERT_EQ(N_surinv(s, at(s, 0.42, 0.66), 1e-12, &u, &v, &foot), 0);
    EXPECT_NEAR(u, 0.42, 1e-8);
    EXPECT_NEAR(v, 0.66, 1e-8);
}

TEST_F(SpxCore, TransformsAndFrames)
{
    // A frame with its origin at (1, 2, 3), its x axis along the global y and its y axis against
    // the global x. The point (1, 3, 3) used below is one unit of global y away from the origin
    // and so has frame coordinates (1, 0, 0).
    point o{1, 2, 3}, x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
    point go{0, 0, 0}, gx{1, 0, 0}, gy{0, 1, 0}, gz{0, 0, 1};
    rmatrix m;
    M_inirma(&m);
    ASSERT_EQ(G_traort(o, x, y, z, go, gx, gy, gz, &m, &ws), 0);
    point local;
    A_trapoi(point{1, 3, 3}, &m, &local); // one along the frame's x axis
    EXPECT_NEAR(local.x, 1.0, 1e-15);
    EXPECT_NEAR(local.y, 0.0, 1e-15);
    EXPECT_NEAR(local.z, 0.0, 1e-15);
    OwnCurve c = cubic();
    curve* cc = S_getcur(7, 3, 11, &ws);
    ASSERT_EQ(U_curcop(&c.c, cc, &ws), 0);
    // The transform is applied to the control points in place. An affine map commutes with
    // evaluation, so the transformed curve at 0.3 has to equal the transformed point of the
    // untouched one.
    ASSERT_EQ(N_curtra(cc, &m), 0);
    point a, b;
    A_trapoi(at(&c.c, 0.3), &m, &a);
    b = at(cc, 0.3);
    EXPECT_LT(dist(a, b), 1e-12);
    rmatrix t;
    M_inirma(&t);
    ASSERT_EQ(G_tratrl(point{0, 0, 0}, point{1, 2, 3}, &t, &ws), 0);
    rmatrix prod;
    M_inirma(&prod);
    // The product applies the second factor first: (0, 1, 0) is moved to (1, 3, 3), which the
    // frame turns into (1, 0, 0). In the other order x would come out as 0, so the check below
    // settles the order of factors.
    ASSERT_EQ(M_rmamul(&m, &t, &prod, &ws), 0);
    A_trapoi(point{0, 1, 0}, &prod, &a);
    EXPECT_NEAR(a.x, 1.0, 1e-15);
}

TEST_F(SpxCore, LinesAndDistances)
{
    lineseg a, b;
    // A line is given by a point and a direction, not by two points. With b starting at (2, -1)
    // and running along (0, 2), y = -1 + 2t is zero at t = 0.5, the value expected for tb.
    G_makln2(&a, point{0, 0, 0}, point{1, 0, 0}, 0);
    G_makln2(&b, point{2, -1, 0}, point{0, 2, 0}, 0);
    point p;
    double ta, tb;
    short found = 0;
    ASSERT_EQ(G_intlnl(a, b, &p, &ta, &tb, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_DOUBLE_EQ(p.x, 2.0);
    EXPECT_DOUBLE_EQ(tb, 0.5);
    G_makln2(&b, point{0, 1, 0}, point{2, 0, 0}, 0);
    // Parallel lines are a regular answer, not an error: the call returns 0 and only found says
    // that there is no intersection.
    ASSERT_EQ(G_intlnl(a, b, &p, &ta, &tb, &found), 0);
    EXPECT_EQ(found, 0);
    double d;
    ASSERT_EQ(G_disqab(point{5, 1, 0}, point{0, 0, 0}, point{2, 0, 0}, &d), 0);
    // The foot of the perpendicular, x = 5, lies beyond the end of the segment 0..2. This routine
    // answers that with -1 instead of a distance, so callers have to test the sign.
    EXPECT_EQ(d, -1.0);
    ASSERT_EQ(G_dispab(point{5, 4, 0}, point{0, 0, 0}, point{2, 0, 0}, &d), 0);
    // G_dispab falls back on the nearer end instead: from (5, 4) to (2, 0) it is 3 across and 4
    // up, so 5.
    EXPECT_DOUBLE_EQ(d, 5.0);
    // With both ends equal there is no line to drop a perpendicular on, and the distance to that
    // point is given: √(4 + 4 + 9) = √17.
    ASSERT_EQ(G_disqab(point{1, 1, 0}, point{3, 3, 3}, point{3, 3, 3}, &d), 0);
    EXPECT_DOUBLE_EQ(d, std::sqrt(17.0));
    point zero{0, 0, 0};
    EXPECT_EQ(G_vecnip(&zero), 1);
    EXPECT_EQ(E_errtyp(), 17);
}

TEST_F(SpxCore, LeastSquaresByQR)
{
    rmatrix a;
    M_inirma(&a);
    ASSERT_EQ(M_getrma(&a, 3, 1, 0, 3, &ws), 0);
    const double A[4][2] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}};
    const double bb[4] = {1, 3, 5, 7.5};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            a.rows[i][j] = A[i][j];
    double x[2];
    ASSERT_EQ(M_lsslsy(&a, bb, x, &ws), 0);
    // The line fit through x = 0..3: the means are 1.5 and 4.125, the sums of products 10.75 and
    // 5, so the slope is 2.15 and the intercept 4.125 - 1.5 · 2.15 = 0.9.
    EXPECT_NEAR(x[1], 2.15, 1e-12);
    EXPECT_NEAR(x[0], 0.9, 1e-12);
    // Makes the second column twice the first, whatever the solve above has left in the matrix.
    // The columns are then dependent, there is no unique solution, and the call has to refuse with
    // type 16.
    for (int i = 0; i < 4; ++i)
        a.rows[i][1] = 2 * a.rows[i][0];
    EXPECT_EQ(M_lsslsy(&a, bb, x, &ws), 1);
    EXPECT_EQ(E_errtyp(), 16);
}

TEST_F(SpxCore, PowerBasisOfAPatch)
{
    surface* s = S_getsur(2, 1, 2, 1, 5, 3, &ws);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 1; ++j)
            s->net->rows[i][j] = rw(i * 1.5, j + i * i, std::cos(i + j), 1.0 + 0.5 * i);
    // Domains other than 0..1, so the conversion has to take the ranges 2..4 and -1..1 into
    // account. The coefficients it delivers belong to powers of u and v themselves, not of
    // parameters shifted to the start of the patch.
    const double U[] = {2, 2, 2, 4, 4, 4}, V[] = {-1, -1, 1, 1};
    std::copy(U, U + 6, s->knotvector_u->knots);
    std::copy(V, V + 4, s->knotvector_v->knots);
    cpoint** dst = S_getc2d(2, 1, &ws);
    ASSERT_EQ(B_sbepow(s->net->rows, 2, 1, nullptr, nullptr, 2, 4, -1, 1, dst, &ws), 0);
    const double u = 3.3, v = 0.25;
    double X = 0, W = 0;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 1; ++j) {
            // The coefficients are homogeneous like the control points, so X and W are summed
            // separately and divided only at the end.
            X += dst[i][j].x * std::pow(u, i) * std::pow(v, j);
            W += dst[i][j].w * std::pow(u, i) * std::pow(v, j);
        }
    point p;
    ASSERT_EQ(N_surevn(s, u, v, 1, 1, &p), 0);
    EXPECT_NEAR(X / W, p.x, 1e-12);
}

TEST_F(SpxCore, TwoDimensionalRecordsStayTwoDimensional)
{
    // The DBL_MAX in z marks a planar point. The operations must carry the mark through and not
    // average it like a coordinate, so each point of the result has to hold exactly DBL_MAX, while
    // an evaluated point reports z as 0.
    OwnCurve c({cpoint{0, 0, DBL_MAX, -DBL_MAX}, cpoint{1, 2, DBL_MAX, -DBL_MAX}, cpoint{3, 1, DBL_MAX, -DBL_MAX}},
               {0, 0, 0, 1, 1, 1}, 2);
    curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocde(&c.c, 1, &out, &ws, &ws), 0);
    ASSERT_EQ(N_toocki(&out, 0.5, 1, &out, &ws, &ws), 0);
    EXPECT_EQ(U_iscur3(&out), 0);
    for (int i = 0; i <= out.polygon->last; ++i)
        EXPECT_EQ(out.polygon->points[i].z, DBL_MAX);
    EXPECT_EQ(at(&out, 0.5).z, 0.0);
    EXPECT_LT(curve_gap(&c.c, &out), 1e-13);
}

// The box record is laid out axis by axis: low x, high x, low y, high y,
// low z, high z; G_boxbre still hands the bounds out by name.
TEST_F(SpxCore, BoxRecordIsLowAndHighOfEachAxisInTurn)
{
    OwnCurve c({nr(1, 2, 3), nr(4, -5, 6)}, {0, 0, 1, 1}, 1);
    minmaxbox b;
    ASSERT_EQ(N_curbox(&c.c, &b), 0);
    double six[6];
    // Equal sizes mean that the record has no padding, so the bytes copied below are its six
    // doubles in the order of their declaration.
    static_assert(sizeof six == sizeof b, "the box is six doubles");
    std::memcpy(six, &b, sizeof six);
    double const expected[6] = {1, 4, -5, 2, 3, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(six[i], expected[i]) << "double " << i;

    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    // The order here differs from the record's: first the three lows, then the three highs.
    G_boxbre(&b, &x0, &y0, &z0, &x1, &y1, &z1);
    EXPECT_EQ(x0, 1.0);
    EXPECT_EQ(y0, -5.0);
    EXPECT_EQ(z0, 3.0);
    EXPECT_EQ(x1, 4.0);
    EXPECT_EQ(y1, 2.0);
    EXPECT_EQ(z1, 6.0);
}

TEST_F(SpxCore, BoxesBoundsAndDegeneracy)
{
    OwnCurve c = cubic();
    minmaxbox b;
    ASSERT_EQ(N_curbox(&c.c, &b), 0);
    EXPECT_EQ(b.xmin, 0.0);
    EXPECT_EQ(b.xmax, 7.0);
    EXPECT_EQ(b.zmin, -1.0);
    // The box encloses the control points: x runs over 0..7, y over 0..3 and z over -1..2, so the
    // diagonal is √(49 + 9 + 9).
    EXPECT_NEAR(G_boxdia(&b, nullptr), std::sqrt(49.0 + 9.0 + 9.0), 1e-14);
    short flag = 5;
    ASSERT_EQ(E_curcpd(&c.c, 1e-6, &flag), 0);
    EXPECT_EQ(flag, 0);
    surface* s = patch(false);
    for (int j = 0; j <= 5; ++j)
        s->net->rows[0][j] = nr(1, 1, 1); // a pole at u = 0
    unsigned first = 0, second = 0;
    ASSERT_EQ(E_surcpd(s, 1e-9, &first, &second), 0);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 1u);
    point p, n;
    // All points of the edge u = 0 coincide, so the derivative along v vanishes there and the
    // plain cross product of the two tangents is zero. The routine still has to deliver a normal
    // of unit length.
    ASSERT_EQ(N_surnor(s, 0.0, 0.5, 1, 1, &p, nullptr, nullptr, &n), 0);
    EXPECT_NEAR(G_vecmag(n, nullptr), 1.0, 1e-12);
    double a = 0, bb = 0, cc = 0;
    surface* flat = S_getsur(1, 1, 1, 1, 3, 3, &ws);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j)
            flat->net->rows[i][j] = nr(i, j, 0);
    const double K[] = {0, 0, 1, 1};
    std::copy(K, K + 4, flat->knotvector_u->knots);
    std::copy(K, K + 4, flat->knotvector_v->knots);
    // This patch is x = u, y = v, z = 0, whose second derivatives all vanish, so the three values
    // must sum to exactly zero; the curved patch below must give more.
    ASSERT_EQ(N_surbod(flat, 0.0, &a, &bb, &cc), 0);
    EXPECT_EQ(a + bb + cc, 0.0);
    ASSERT_EQ(N_surbod(s, 0.0, &a, &bb, &cc), 0);
    EXPECT_GT(a, 0.0);
}

TEST_F(SpxCore, SurfaceJoinCompatibilityAndReduction)
{
    surface* s = patch(true);
    surface a, b;
    U_inisur(&a);
    U_inisur(&b);
    ASSERT_EQ(N_toossg(s, 0.0, 0.4, 0.0, 1.0, &a, &ws, &ws), 0);
    ASSERT_EQ(N_toossg(s, 0.4, 1.0, 0.0, 1.0, &b, &ws, &ws), 0);
    surface j;
    U_inisur(&j);
    // Splitting at 0.4 raised that knot to full multiplicity on both sides. Joining within 1e-9
    // removes the copies that the shape does not need but keeps one, hence the one extra row of
    // points in u.
    ASSERT_EQ(N_toojts(&a, &b, 1, 1e-9, &j, &ws), 0);
    EXPECT_LT(surface_gap(s, &j), 1e-10);
    EXPECT_EQ(j.net->last_u, s->net->last_u + 1); // one knot at 0.4 kept
    surface* x = S_getsus(&ws);
    surface* y = S_getsus(&ws);
    ASSERT_EQ(U_surcop(&a, x, &ws), 0);
    ASSERT_EQ(U_surcop(patch(false), y, &ws), 0);
    // x was cut from u in 0..0.4, so its knots are first mapped to 0..1 in both directions, to lie
    // on the same domain as those of y.
    ASSERT_EQ(U_surkts(x, 0, 1, 0, 1, 3), 0);
    surface* set[2] = {x, y};
    ASSERT_EQ(N_toosco(set, 1, &ws), 0);
    EXPECT_EQ(x->knotvector_u->last, y->knotvector_u->last);
    EXPECT_EQ(x->knotvector_v->last, y->knotvector_v->last);
    for (int i = 0; i <= x->knotvector_u->last; ++i)
        EXPECT_NEAR(x->knotvector_u->knots[i], y->knotvector_u->knots[i], 1e-12);
    surface el;
    U_inisur(&el);
    ASSERT_EQ(N_toosde(s, 1, 2, &el, &ws, &ws), 0);
    surface red;
    U_inisur(&red);
    short reduced = 0;
    double bound = 0;
    ASSERT_EQ(N_toosdr(&el, 1e-9, 2, &reduced, &red, &bound, &ws, &ws), 0);
    EXPECT_EQ(reduced, 1);
    EXPECT_EQ(red.degree_v, 2);
    EXPECT_LT(surface_gap(s, &red), 1e-9);
}

TEST_F(SpxCore, BrokenCurvesAtFullMultiplicity)
{
    // A quadratic whose knot 0.5 has multiplicity 3, one more than the degree, is really two
    // separate pieces: the left one ends at (2, 0, 0), the right one starts at (3, 5, 1).
    // Elevation, reduction and removal must not close that gap.
    OwnCurve c({nr(0, 0, 0), nr(1, 1, 0), nr(2, 0, 0), nr(3, 5, 1), nr(4, 6, 1), nr(5, 5, 0)},
               {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, 2);
    curve el;
    U_inicur(&el);
    ASSERT_EQ(N_toocde(&c.c, 2, &el, &ws, &ws), 0);
    EXPECT_EQ(el.degree, 4);
    for (double t : {0.1, 0.3, 0.49, 0.51, 0.7, 0.95})
        EXPECT_LT(dist(at(&c.c, t), at(&el, t)), 1e-12);
    point l, r;
    // At the break, side 2 gives the end of the left piece, x = 2, and side 1 the start of the
    // right one, x = 3.
    ASSERT_EQ(N_curevn(&el, 0.5, 2, &l), 0);
    ASSERT_EQ(N_curevn(&el, 0.5, 1, &r), 0);
    EXPECT_EQ(l.x, 2.0);
    EXPECT_EQ(r.x, 3.0);
    curve red;
    U_inicur(&red);
    short reduced = 1;
    double bound;
    ASSERT_EQ(N_toocdr(&el, 1e-9, &reduced, &red, &bound, &ws, &ws), 0);
    EXPECT_EQ(reduced, 1);
    for (double t : {0.1, 0.3, 0.7, 0.95})
        EXPECT_LT(dist(at(&c.c, t), at(&red, t)), 1e-9);
    curve all;
    U_inicur(&all);
    ASSERT_EQ(N_toocra(&c.c, 0.01, &all, &ws), 0);
    EXPECT_LE(curve_gap(&c.c, &all), 0.01);
    curve g;
    U_inicur(&g);
    ASSERT_EQ(N_toocsg(&c.c, 0.25, 0.75, &g, &ws, &ws), 0);
    EXPECT_LT(dist(at(&c.c, 0.6), at(&g, 0.6)), 1e-12);
}

// Bad input answers 1 with the error type and reads nothing outside arrays.
TEST_F(SpxCore, BadInputTable)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*spoil)(OwnCurve&);
        int type;
    };
    // The cases spoil rational(), which has last point 5 and last knot 5 + 3 + 1 = 9. So a last
    // knot of 10 no longer fits, 0.2 after the knot 0.4 descends, and the huge point count has to
    // be refused by its number alone, before any point is read.
    const Case cases[] = {
        {"degree 0", [](OwnCurve& c) { c.c.degree = 0; }, 3},
        {"degree 32", [](OwnCurve& c) { c.c.degree = 32; }, 3},
        {"negative count", [](OwnCurve& c) { c.pol.last = -5; }, 7},
        {"n = -1", [](OwnCurve& c) { c.pol.last = -1; }, 7},
        {"huge count", [](OwnCurve& c) { c.pol.last = 2000000000; }, 7},
        {"decreasing knots", [](OwnCurve& c) { c.U[5] = 0.2; }, 4},
        {"NaN knot", [](OwnCurve& c) { c.U[4] = NAN; }, 4},
        {"unclamped", [](OwnCurve& c) { c.U[1] = -0.1; }, 4},
        {"knot count", [](OwnCurve& c) { c.kv.last = 10; }, 4},
        {"zero weight", [](OwnCurve& c) { c.P[2].w = 0.0; }, 5},
        {"negative weight", [](OwnCurve& c) { c.P[3].w = -1.0; }, 5},
        {"no polygon", [](OwnCurve& c) { c.c.polygon = nullptr; }, 1},
        {"no knots", [](OwnCurve& c) { c.c.knotvector = nullptr; }, 1},
        {"NaN point", [](OwnCurve& c) { c.P[1].x = NAN; }, 14},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh curve for each case, so that the damage done by one entry cannot hide or cause
        // the error expected of the next.
        OwnCurve c = rational();
        k.spoil(c);
        point p, d[2];
        minmaxbox box;
        curve out;
        U_inicur(&out);
        EXPECT_EQ(N_curevn(&c.c, 0.5, 1, &p), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_curder(&c.c, 0.5, 1, 1, d), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_toocki(&c.c, 0.5, 1, &out, &ws, &ws), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_toocde(&c.c, 1, &out, &ws, &ws), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_currev(&c.c, &out, &ws), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_curbox(&c.c, &box), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(U_curcop(&c.c, &out, &ws), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(E_curinp(&c.c, "x"), 1);
        EXPECT_EQ(E_errtyp(), k.type);
    }
    EXPECT_EQ(N_curevn(nullptr, 0.5, 1, nullptr), 1);
    EXPECT_EQ(E_errtyp(), 1);
    surface* s = patch(false);
    s->degree_v = 40;
    point p;
    EXPECT_EQ(N_surevn(s, 0.5, 0.5, 1, 1, &p), 1);
    EXPECT_EQ(E_errtyp(), 3);
    s->degree_v = 2;
    s->net->rows[2][3].w = 0.0;
    EXPECT_EQ(N_surevn(s, 0.5, 0.5, 1, 1, &p), 1);
    EXPECT_EQ(E_errtyp(), 2); // a weight on one point of a non-rational net
    OwnCurve c = cubic();
    curve out;
    U_inicur(&out);
    // cubic() already has 0.5 twice, so two more copies would make four for degree 3.
    EXPECT_EQ(N_toocki(&c.c, 0.5, 2, &out, &ws, &ws), 1); // multiplicity above the degree
    EXPECT_EQ(E_errtyp(), 4);
    EXPECT_EQ(N_toocki(&c.c, 1.5, 1, &out, &ws, &ws), 1);
    EXPECT_EQ(E_errtyp(), 6);
    EXPECT_EQ(N_toocki(&c.c, 0.4, -1, &out, &ws, &ws), 1);
    EXPECT_EQ(E_errtyp(), 7);
    // 3 + 29 = 32, the first degree that is refused, as the table above shows for a curve handed
    // in with it.
    EXPECT_EQ(N_toocde(&c.c, 29, &out, &ws, &ws), 1);
    EXPECT_EQ(E_errtyp(), 3);
    // Comparisons with NaN are false, so a check for being below or above the range would let it
    // through; it has to be refused like any parameter outside the domain.
    EXPECT_EQ(N_curevn(&c.c, NAN, 1, &p), 1);
    EXPECT_EQ(E_errtyp(), 6);
}

} // namespace

namespace {

TEST_F(SpxCore, BadSurfaceTable)
{
    struct Case {
        const char* name;
        void (*spoil)(surface*);
        int type;
    };
    // The cases spoil the rational patch. Missing parts answer type 2 here, where a curve without
    // polygon or knots answers 1; a bad weight gives 5 because the whole net is weighted, unlike
    // the single weight in BadInputTable.
    const Case cases[] = {
        {"degree u 0", [](surface* s) { s->degree_u = 0; }, 3},
        {"degree v 32", [](surface* s) { s->degree_v = 32; }, 3},
        {"n = -1", [](surface* s) { s->net->last_u = -1; }, 7},
        {"huge m", [](surface* s) { s->net->last_v = 1 << 30; }, 7},
        {"decreasing u knots", [](surface* s) { s->knotvector_u->knots[4] = -0.5; }, 4},
        {"NaN v knot", [](surface* s) { s->knotvector_v->knots[4] = NAN; }, 4},
        {"zero weight", [](surface* s) { s->net->rows[1][2].w = 0.0; }, 5},
        {"negative weight", [](surface* s) { s->net->rows[3][1].w = -2.0; }, 5},
        {"no net", [](surface* s) { s->net = nullptr; }, 2},
        {"no v knots", [](surface* s) { s->knotvector_v = nullptr; }, 2},
        {"null row", [](surface* s) { s->net->rows[2] = nullptr; }, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        surface* s = patch(true);
        k.spoil(s);
        point p, r0[2], r1[2];
        point* D[2] = {r0, r1};
        minmaxbox box;
        surface out;
        U_inisur(&out);
        EXPECT_EQ(N_surevn(s, 0.5, 0.5, 1, 1, &p), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_surder(s, 0.5, 0.5, 1, 1, 0, 1, 1, D), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_tooski(s, 0.3, 1, 1, &out, &ws, &ws), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_toosde(s, 1, 3, &out, &ws, &ws), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_surrev(s, &out, 1, &ws), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(N_surbox(s, &box), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(U_surcop(s, &out, &ws), 1);
        EXPECT_EQ(E_errtyp(), k.type);
        EXPECT_EQ(E_surinp(s, "x"), 1);
        EXPECT_EQ(E_errtyp(), k.type);
    }
    surface* s = patch(false);
    surface out;
    U_inisur(&out);
    EXPECT_EQ(N_toosde(s, 1, 4, &out, &ws, &ws), 1); // no direction 4
    EXPECT_EQ(E_errtyp(), 7);
    EXPECT_EQ(N_tooski(s, 0.3, 1, 1, &out, nullptr, nullptr), 1); // no workspace for the result
    EXPECT_EQ(E_errtyp(), 9);
}

} // namespace

namespace {

TEST_F(SpxCore, EqualArcLengthSpacingOnAGeneralCurve)
{
    OwnCurve c = rational();
    const int count = 9;
    // count is the number of pieces, so there is one parameter more than that. The points are not
    // wanted here, and a null pointer in their place is accepted.
    double par[count + 1];
    ASSERT_EQ(N_curesp(&c.c, 0.1, 0.95, count, 1e-9, nullptr, par), 0);
    double whole = 0;
    ASSERT_EQ(N_curlen(&c.c, 0.1, 0.95, 1e-12, &whole), 0);
    // The two ends are handed back exactly as given, not as the outcome of an iteration; only the
    // parameters between them are approximate.
    EXPECT_EQ(par[0], 0.1);
    EXPECT_EQ(par[count], 0.95);
    for (int k = 0; k < count; ++k) {
        double piece = 0;
        ASSERT_EQ(N_curlen(&c.c, par[k], par[k + 1], 1e-12, &piece), 0);
        EXPECT_NEAR(piece, whole / count, 1e-8);
    }
    EXPECT_EQ(N_curesp(&c.c, 0.5, 0.5, 3, 1e-9, nullptr, par), 1);
    EXPECT_EQ(E_errtyp(), 6);
}

} // namespace

#include "src/spx_core.hpp"

namespace {

// The basis derivative recurrence (The NURBS Book A2.3) with its guards
// against empty spans, written out in full: the reference for the unrolled
// degree one.
void ReferenceBasisDerivatives(const double* U, int span, double t, int p, int n, double D[4][4])
{
    // The fixed size of 4 limits p and n to 3. ndu keeps basis values on and above the diagonal
    // and knot differences below it; a holds only two rows of coefficients, since each order needs
    // just the one before.
    double ndu[4][4], a[2][4], left[4], right[4];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U[span + 1 - j];
        right[j] = U[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            // On an empty span the knot difference is zero, and the quotient is then taken as
            // zero. For p = 1, knots 0.1 and 0.35 and t = 0.2, the difference is 0.25 and the two
            // values come out as 0.6 and 0.4.
            double temp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        D[0][j] = ndu[j][p];
    const int dn = std::min(n, p);
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= dn; ++k) {
            double d = 0.0;
            int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = ndu[pk + 1][rk] != 0.0 ? a[s1][0] / ndu[pk + 1][rk] : 0.0;
                d = a[s2][0] * ndu[rk][pk];
            }
            // j1 and j2 cut the inner sum to the coefficients whose basis functions exist at
            // degree p - k, so that rk + j neither drops below zero nor passes the end of ndu.
            int j1 = (rk >= -1) ? 1 : -rk;
            int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = ndu[pk + 1][rk + j] != 0.0 ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j] : 0.0;
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = ndu[pk + 1][r] != 0.0 ? -a[s1][k - 1] / ndu[pk + 1][r] : 0.0;
                d += a[s2][k] * ndu[r][pk];
            }
            D[k][r] = d;
            std::swap(s1, s2);
        }
    }
    // The factors p, p(p - 1) and so on are multiplied in at the end. Rows of D above min(n, p)
    // are never written, so a caller must not read them.
    double r = p;
    for (int k = 1; k <= dn; ++k) {
        for (int j = 0; j <= p; ++j)
            D[k][j] *= r;
        r *= (p - k);
    }
}

// Lines, and quadratics up to their first derivatives, take unrolled forms
// of the recurrence, into fixed rows and into the allocated table alike:
// every order asked for comes out bit for bit as the recurrence makes it,
// inside spans, on knots, on the ends and on an empty span, and the orders
// above the degree are zero in the table.
TEST(SpxBasis, UnrolledDerivativesMatchTheRecurrenceBitForBit)
{
    struct Row {
        int p;
        std::vector<double> U;
        int empty; // an empty span
    };
    const Row rows[] = {
        {1, {-0.5, -0.5, 0.1, 0.35, 0.35, 0.8, 2.25, 2.25}, 3},
        {2, {-0.5, -0.5, -0.5, 0.1, 0.35, 0.35, 0.8, 2.25, 2.25, 2.25}, 4},
    };
    for (const Row& row : rows) {
        const int p = row.p;
        const std::vector<double>& U = row.U;
        const int n = int(U.size()) - p - 2; // last control point index
        // Both ends, a repeated knot, and values close to knots, among them the one just under
        // 0.8; the loop adds 22 evenly spaced ones between the ends.
        std::vector<double> at = {-0.5, 2.25, 0.35, 1.0 / 3.0, 0.6, 0.79999999999999993, 2.2};
        for (int i = 1; i < 23; ++i)
            at.push_back(-0.5 + 2.75 * i / 23.0);
        for (double t : at) {
            for (int side : {1, 2}) {
                const int span = spx::find_span(U.data(), n, p, t, side);
                for (int d = 0; d <= 3; ++d) {
                    double want[4][4];
                    ReferenceBasisDerivatives(U.data(), span, t, p, d, want);
                    double fixed[spx::kMaxDegree + 1][spx::kMaxDegree + 1];
                    spx::basis_ders(U.data(), span, t, p, d, fixed);
                    std::vector<std::vector<double>> table;
                    spx::basis_ders(U.data(), span, t, p, d, table);
                    ASSERT_EQ(size_t(d + 1), table.size());
                    for (int k = 0; k <= d; ++k) {
                        ASSERT_EQ(size_t(p + 1), table[k].size());
                        for (int j = 0; j <= p; ++j) {
                            // Derivatives above the degree are zero, and the reference leaves
                            // those rows unset, so they are expected only of the allocated table
                            // and are not compared in the fixed one.
                            const double expected = k <= p ? want[k][j] : 0.0;
                            EXPECT_EQ(expected, table[k][j]) << p << " " << t << " " << side << " " << d << " " << k;
                            if (k <= p)
                                EXPECT_EQ(expected, fixed[k][j]) << p << " " << t << " " << side << " " << d << " " << k;
                        }
                    }
                }
            }
        }
        // An empty span gives zero derivatives rather than a division by zero.
        double fixed[spx::kMaxDegree + 1][spx::kMaxDegree + 1];
        // The span index names a pair of equal knots, 0.35 and 0.35, which find_span is not asked
        // for here; it is passed directly to reach the guarded quotients.
        spx::basis_ders(U.data(), row.empty, 0.35, p, 1, fixed);
        for (int j = 0; j <= p; ++j)
            EXPECT_EQ(0.0, fixed[1][j]) << p << " " << j;
    }
}

} // namespace

// Insertion into ascending knots, the multiplicity found next to the span,
// gives insert_knot's points and knots to the bit, and tells whether the
// knots still ascend: on a knot vector open at its start (u before the
// first full span) the span search puts u where the knots stop ascending.
TEST(SpxCoreInsertion, InsertionInOrderIsInsertKnotBitForBit)
{
    struct Case {
        char const* name;
        std::vector<double> U;
        int p;
        std::vector<std::pair<double, int>> run;
        bool ascendingAfter;
    };
    // In the last case the first full span is 0.6..0.7, so inserting 0.1 places it behind 0.6 and
    // the order is broken. The entry {0.4, 0} asks for no insertion at all and must leave the
    // curve as it is.
    std::vector<Case> const cases = {
        {"new knots, a knot raised to full multiplicity", {0, 0, 0, 0, 0.3, 0.7, 1, 1, 1, 1}, 3,
         {{0.1, 1}, {0.3, 2}, {0.55, 1}, {0.55, 1}, {0.9, 3}}, true},
        {"a double knot raised, degree 2", {0, 0, 0, 0.4, 0.4, 0.8, 1, 1, 1}, 2, {{0.4, 0}, {0.2, 2}, {0.8, 1}}, true},
        {"before the first full span", {0, 0.2, 0.5, 0.6, 0.7, 0.8, 0.9, 1}, 3, {{0.1, 1}, {0.55, 1}}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        spx::Crv single, inOrder;
        single.p = c.p;
        single.U = c.U;
        single.rat = true;
        int const count = (int)c.U.size() - c.p - 1;
        for (int i = 0; i < count; ++i)
            single.P.push_back(spx::H{std::sin(1.7 * i) / 3.0, 0.1 * i * i - 1.0 / 7.0, std::cos(0.9 * i), 0.5 + 0.13 * i});
        inOrder = single;
        bool ascending = true;
        for (auto const& k : c.run) {
            spx::insert_knot(single, k.first, k.second);
            // insert_knot_in_order relies on ascending knots. Once it has answered false the run
            // goes on with insert_knot for both curves, and the answer must stay false.
            if (ascending)
                ascending = spx::insert_knot_in_order(inOrder, k.first, k.second);
            else
                spx::insert_knot(inOrder, k.first, k.second);
        }
        EXPECT_EQ(c.ascendingAfter, ascending);
        ASSERT_EQ(single.U.size(), inOrder.U.size());
        ASSERT_EQ(single.P.size(), inOrder.P.size());
        EXPECT_EQ(0, std::memcmp(single.U.data(), inOrder.U.data(), sizeof(double) * single.U.size()));
        EXPECT_EQ(0, std::memcmp(single.P.data(), inOrder.P.data(), sizeof(spx::H) * single.P.size()));
    }
}


// A knot vector mapped onto a new domain is, knot by knot, the end values at
// the ends and the affine map between, whether or not the domain maps onto
// itself: negative zeros, NaNs of both kinds and infinities included.
TEST(SpxKnots, ReparameterisingIsTheAffineMapKnotByKnot)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const qnan = std::numeric_limits<double>::quiet_NaN();
    double const snan = std::numeric_limits<double>::signaling_NaN();
    struct Case {
        const char* what;
        std::vector<double> U;
        double a, b;
    };
    std::vector<Case> const cases = {
        {"unit onto itself", {0, 0, 0, 0.25, 0.5, 0.5, 0.75, 1, 1, 1}, 0.0, 1.0},
        {"odd count onto itself", {0, 0, 0, 0.1, 0.2, 0.3, 1, 1, 1}, 0.0, 1.0},
        {"from zero onto itself", {0, 0, 0.3, 1.7, 2.5, 2.5}, 0.0, 2.5},
        {"negative zero first", {-0.0, 0, 0, 0.5, 1, 1, 1}, 0.0, 1.0},
        {"negative zero last of an odd count", {0, 0, 0.5, 1, 1, 1, -0.0}, 0.0, 1.0},
        {"quiet NaN inside", {0, 0, qnan, 1, 1}, 0.0, 1.0},
        {"signalling NaN inside", {0, 0, 0.5, snan, 1, 1}, 0.0, 1.0},
        {"infinity inside", {0, 0, inf, -inf, 1, 1}, 0.0, 1.0},
        {"onto a negative zero start", {0, 0, 0.5, 1, 1}, -0.0, 1.0},
        {"onto a longer domain", {0, 0, 0.3, 0.7, 1, 1}, 0.0, 2.0},
        {"from elsewhere onto itself", {0.1, 0.1, 0.35, 0.6, 1.3, 1.3}, 0.1, 1.3},
        {"from elsewhere onto the unit", {0.1, 0.1, 0.35, 0.6, 1.3, 1.3}, 0.0, 1.0},
        {"onto an infinite end", {0, 0, 0.5, 1, 1}, 0.0, inf},
        {"zero to zero", {0, 0, 0, 0}, 0.0, 0.0},
    };
    for (auto const& c : cases) {
        std::vector<double> expected = c.U;
        double const a0 = c.U.front(), b0 = c.U.back();
        // The scale may be infinite or NaN, as with all knots zero, where it is 0/0. That does no
        // harm to the end values, because knots equal to an end take the new end directly and
        // never meet the scale.
        double const s = (c.b - c.a) / (b0 - a0);
        for (double& k : expected)
            k = (k == a0) ? c.a : (k == b0) ? c.b : c.a + (k - a0) * s;
        std::vector<double> U = c.U;
        spx::reparam_knots(U, c.a, c.b);
        ASSERT_EQ(expected.size(), U.size()) << c.what;
        for (size_t i = 0; i < U.size(); ++i) {
            // Compared as bit patterns because == would fail on equal NaNs and would pass 0.0 for
            // -0.0.
            std::uint64_t want, got;
            std::memcpy(&want, &expected[i], sizeof want);
            std::memcpy(&got, &U[i], sizeof got);
            EXPECT_EQ(want, got) << c.what << " knot " << i;
        }
    }
}
