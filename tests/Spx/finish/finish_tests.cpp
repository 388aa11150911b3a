// Vector angles, node parameters, basis values, nested curve arrays and the
// scattered-point surface fits.
#include "spx.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Ties N_inurbs and N_enurbs to scope, so the closing call still runs when a failed ASSERT returns
// early from a test. Tests declare it first: locals are destroyed in reverse order, so the
// workspace outlasts the curve and surface records built with it.
struct Workspace {
    stacks ws{};
    Workspace() { N_inurbs(&ws); }
    ~Workspace() { N_enurbs(&ws); }
    stacks* get() { return &ws; }
};

// Gives an output record null pointers and degrees of -1 before its first use, where a plain local
// would hold indeterminate values.
surface empty_surface()
{
    surface s;
    s.net = nullptr;
    s.degree_u = s.degree_v = -1;
    s.knotvector_u = s.knotvector_v = nullptr;
    return s;
}

curve empty_curve()
{
    curve c;
    c.polygon = nullptr;
    c.degree = -1;
    c.knotvector = nullptr;
    return c;
}

// The angle is measured from u to v, counterclockwise in the xy plane, and wraps into 0 to 360
// rather than going negative. From (0,1,0) at 90 degrees to (1,1,0) at 45 the turn is -45,
// expected as 315. Length plays no part, as the (2,0,0) case shows.
TEST(FinishGeom, VecdanCounterClockwiseDegrees)
{
    struct Case {
        point u, v;
        double angle;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90.0},   {{1, 0, 0}, {0, -1, 0}, 270.0}, {{1, 0, 0}, {-1, 0, 0}, 180.0},
        {{1, 0, 0}, {2, 0, 0}, 0.0},    {{0, 1, 0}, {1, 1, 0}, 315.0},
    };
    for (const Case& c : cases) {
        // Starts outside the range of expected angles, so a call that returned 0 without writing
        // its result would fail the comparison.
        double a = -1;
        ASSERT_EQ(0, G_vecdan(c.u, c.v, &a));
        EXPECT_NEAR(c.angle, a, 1e-12);
    }
    double a;
    // A zero vector has no direction, so the call must return 1 and leave 17 as the error type.
    EXPECT_EQ(1, G_vecdan(point{0, 0, 0}, point{1, 0, 0}, &a));
    EXPECT_EQ(17, E_errtyp());
}

TEST(FinishGeom, VeccosAndColinearity)
{
    double c = 0;
    ASSERT_EQ(0, G_veccos(point{1, 0, 0}, point{1, 1, 0}, &c));
    EXPECT_NEAR(std::sqrt(0.5), c, 1e-15);
    // Opposed vectors of unequal length: the dot product -6 over the lengths 2 * 3 gives exactly
    // -1, hence the comparison without a tolerance.
    ASSERT_EQ(0, G_veccos(point{0, 0, 2}, point{0, 0, -3}, &c));
    EXPECT_EQ(-1.0, c);
    EXPECT_EQ(1, G_veccos(point{0, 0, 0}, point{1, 0, 0}, &c));
    EXPECT_EQ(17, E_errtyp());

    // The last argument is the tolerance. A middle point 1e-9 off the line passes at 1e-6, while
    // one 1e-3 off does not.
    EXPECT_NE(0, G_aretrl(point{0, 0, 0}, point{1, 1e-9, 0}, point{2, 0, 0}, 1e-6));
    EXPECT_EQ(0, G_aretrl(point{0, 0, 0}, point{1, 1e-3, 0}, point{2, 0, 0}, 1e-6));
    // beyond the end, still on the line
    EXPECT_NE(0, G_aretrl(point{0, 0, 0}, point{5, 0, 0}, point{2, 0, 0}, 1e-6));
    // Three coincident points span no line at all, yet they must count as colinear.
    EXPECT_NE(0, G_aretrl(point{1, 1, 1}, point{1, 1, 1}, point{1, 1, 1}, 1e-6));
}

TEST(FinishKnots, NodesAndBasis)
{
    double U[] = {0, 0, 0, 1, 2, 3, 3, 3};
    // The first member is the highest knot index, not the count. With index 7 and degree 2 the
    // highest control index is 7 - 2 - 1 = 4, which is why nodes has five entries.
    knotvector k{7, U};
    double nodes[5];
    ASSERT_EQ(0, N_kntand(&k, 2, nodes));
    // Node i is the mean of the degree-many knots after U[i]. For i = 2 that is (U[3] + U[4]) / 2
    // = (1 + 2) / 2 = 1.5.
    const double want[] = {0, 0.5, 1.5, 2.5, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(want[i], nodes[i]);

    double v = -1;
    // N(1, 2) at 0.5 = 0.5 * (2 - 0.5) ... checked by hand: 0.625
    ASSERT_EQ(0, N_kntbas(&k, 1, 2, 0.5, 1, &v));
    EXPECT_DOUBLE_EQ(0.625, v);
    // partition of unity at an interior knot, both sides
    for (short side = 1; side <= 2; ++side) {
        double sum = 0;
        for (int i = 0; i < 5; ++i) {
            // At the knot 2.0 only functions 2 and 3 are nonzero, each 0.5. Summing over all five
            // indices makes the check independent of which neighbouring span the side argument
            // selects.
            ASSERT_EQ(0, N_kntbas(&k, i, 2, 2.0, side, &v));
            sum += v;
        }
        EXPECT_NEAR(1.0, sum, 1e-15);
    }
    // clamped ends whatever the side
    for (short side = 1; side <= 2; ++side) {
        ASSERT_EQ(0, N_kntbas(&k, 0, 2, 0.0, side, &v));
        EXPECT_EQ(1.0, v);
        // Half-open knot spans would leave every function zero at the last knot, so the end needs
        // special handling: the last function is 1 there and its neighbour 0.
        ASSERT_EQ(0, N_kntbas(&k, 4, 2, 3.0, side, &v));
        EXPECT_EQ(1.0, v);
        ASSERT_EQ(0, N_kntbas(&k, 3, 2, 3.0, side, &v));
        EXPECT_EQ(0.0, v);
    }
    // Index 5 is one past the last function for this knot vector and degree, and must be reported
    // as error 7.
    EXPECT_EQ(1, N_kntbas(&k, 5, 2, 1.0, 1, &v));
    EXPECT_EQ(7, E_errtyp());
    EXPECT_EQ(1, N_kntbas(&k, 1, 2, 1.0, 3, &v));
    EXPECT_EQ(6, E_errtyp());
    EXPECT_EQ(1, N_kntbas(nullptr, 1, 2, 1.0, 1, &v));
    EXPECT_EQ(4, E_errtyp());
    // The knots step down from 2 to 1. The order must be checked, since averaging these values
    // would still yield plausible nodes.
    double bad[] = {0, 0, 0, 2, 1, 3, 3, 3};
    knotvector kb{7, bad};
    EXPECT_EQ(1, N_kntand(&kb, 2, nodes));
    EXPECT_EQ(4, E_errtyp());
}

TEST(FinishAlloc, NestedCurveArrays)
{
    Workspace w;
    // The size argument is a highest index, so 2 yields three entries, and they must arrive as
    // null pointers.
    curve*** b = S_getcub(2, w.get());
    ASSERT_NE(nullptr, b);
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(nullptr, b[i]);
    curve**** c = S_getcuc(0, w.get());
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(nullptr, c[0]);
    // The deeper array holds pointers of the type S_getcub returns, so the two allocators can be
    // nested.
    c[0] = b;
    // A highest index of -1 denotes an empty array and still gives a non-null pointer; the -2 on
    // the next line is refused with error 7.
    EXPECT_NE(nullptr, S_getcub(-1, w.get()));
    EXPECT_EQ(nullptr, S_getcuc(-2, w.get()));
    EXPECT_EQ(7, E_errtyp());
}

// A bilinear patch and points sampled from it.
point bilinear(double s, double t)
{
    const point P00{0, 0, 0}, P10{2, 0, 1}, P01{0, 3, 0}, P11{2, 3, 4};
    // The weights sum to 1 and each equals 1 at its own corner. In closed form the point is (2s,
    // 3t, s + 3st), so (0.5, 0.5) gives z = 1.25. The st term makes the patch non-planar, yet it
    // stays linear in each parameter, so degree 1 both ways can represent it exactly.
    auto mix = [&](double a, double b, double c, double d) {
        return (1 - s) * (1 - t) * a + s * (1 - t) * b + (1 - s) * t * c + s * t * d;
    };
    return point{mix(P00.x, P10.x, P01.x, P11.x), mix(P00.y, P10.y, P01.y, P11.y),
                 mix(P00.z, P10.z, P01.z, P11.z)};
}

double dist(point a, point b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// scattered parameters (a fixed irregular pattern) in the unit square
std::vector<std::pair<double, double>> scattered(int count)
{
    // Returns count + 2 pairs. The fmod values stay below 1, so only the appended corner reaches
    // 1. The pair (0, 0) occurs twice, from k = 0 and from the first append, so callers also
    // exercise repeated points.
    std::vector<std::pair<double, double>> st;
    for (int k = 0; k < count; ++k)
        st.emplace_back(std::fmod(0.618034 * k, 1.0), std::fmod(0.414214 * k + 0.1 * (k % 3), 1.0));
    st.emplace_back(0.0, 0.0);
    st.emplace_back(1.0, 1.0);
    return st;
}

TEST(FinishFit, LeastSquaresReproducesBilinearPatch)
{
    Workspace w;
    auto st = scattered(60);
    std::vector<point> P;
    std::vector<double> u, v;
    for (auto [s, t] : st) {
        P.push_back(bilinear(s, t));
        u.push_back(s);
        v.push_back(t);
    }
    // Both degrees can contain the bilinear patch, so the least-squares residual can fall to
    // rounding level and a 1e-9 bound is fair.
    for (short deg : {1, 3}) {
        surface out = empty_surface();
        // The counts passed are highest indices: 61 for the 62 points, and 5 by 5 for a net of 36
        // control points. The null after the point index means no boundary curves; other tests
        // pass a loop of four there.
        ASSERT_EQ(0, N_fitsr1(P.data(), nullptr, u.data(), v.data(), int(P.size()) - 1, nullptr, nullptr, 5, 5,
                              deg, deg, 0, 0, 1, 1, 1, 0, &out, w.get()));
        // A step of 0.125 is exact in binary, so the loops land on 1.0 itself and test the far
        // edges too.
        for (double s = 0; s <= 1.0; s += 0.125)
            for (double t = 0; t <= 1.0; t += 0.125) {
                point q;
                ASSERT_EQ(0, N_surevn(&out, s, t, 1, 1, &q));
                EXPECT_LT(dist(q, bilinear(s, t)), 1e-9) << deg << " " << s << " " << t;
            }
    }
}

TEST(FinishFit, LeastSquaresWithALargeControlNet)
{
    // 66 x 66 control points (more than a dense normal matrix would take)
    // over 12,000 samples of a smooth surface
    Workspace w;
    // The z term is not a polynomial, so the cubic fit can only approximate it; the bound below is
    // therefore 1e-5 instead of 1e-9.
    auto f = [](double s, double t) { return point{s, t, 0.2 * std::sin(3 * s) * std::cos(2 * t)}; };
    auto st = scattered(12000);
    std::vector<point> P;
    std::vector<double> u, v;
    for (auto [s, t] : st) {
        P.push_back(f(s, t));
        u.push_back(s);
        v.push_back(t);
    }
    surface out = empty_surface();
    // The net has 66 * 66 = 4356 unknowns per coordinate. A full square matrix of doubles would
    // need 4356 * 4356 * 8 bytes, about 152 MB.
    ASSERT_EQ(0, N_fitsr1(P.data(), nullptr, u.data(), v.data(), int(P.size()) - 1, nullptr, nullptr, 65, 65, 3, 3,
                          0, 0, 1, 1, 1, 0, &out, w.get()));
    EXPECT_EQ(65, out.net->last_u);
    for (double s = 0.05; s < 1.0; s += 0.1)
        for (double t = 0.05; t < 1.0; t += 0.1) {
            point q;
            ASSERT_EQ(0, N_surevn(&out, s, t, 1, 1, &q));
            EXPECT_LT(dist(q, f(s, t)), 1e-5) << s << " " << t;
        }
}

TEST(FinishFit, PlaneParametersThenFitReproducePlane)
{
    Workspace w;
    auto st = scattered(40);
    std::vector<point> P;
    // the plane z = 1 + x - 2 y over [0, 2] x [0, 3]
    for (auto [s, t] : st)
        P.push_back(point{2 * s, 3 * t, 1 + 2 * s - 6 * t});
    const int last = int(P.size()) - 1;
    std::vector<double> u(P.size()), v(P.size());
    // Derives parameters from the positions alone, within the 0 to 1 ranges given. They need not
    // equal the s and t that made the points, so the checks below compare against P[k] at u[k],
    // v[k].
    ASSERT_EQ(0, N_fitrp1(P.data(), last, 0, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0},
                          0.0, 1.0, 0.0, 1.0, u.data(), v.data()));
    for (int k = 0; k <= last; ++k) {
        EXPECT_GE(u[k], 0.0);
        EXPECT_LE(u[k], 1.0);
        EXPECT_GE(v[k], 0.0);
        EXPECT_LE(v[k], 1.0);
    }
    surface out = empty_surface();
    ASSERT_EQ(0, N_fitsr1(P.data(), nullptr, u.data(), v.data(), last, nullptr, nullptr, 3, 3, 2, 2, 0, 0, 1, 1, 1,
                          0, &out, w.get()));
    for (int k = 0; k <= last; ++k) {
        point q;
        ASSERT_EQ(0, N_surevn(&out, u[k], v[k], 1, 1, &q));
        EXPECT_LT(dist(q, P[k]), 1e-9);
        // Tests the plane's equation on the surface point itself, independently of the parameters
        // found.
        EXPECT_NEAR(1 + q.x - 2 * q.y, q.z, 1e-9);
    }
    // colinear points have no plane
    std::vector<point> L = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    // The output vectors are reused; they hold 42 entries, ample for these four points.
    EXPECT_EQ(1, N_fitrp1(L.data(), 3, 0, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0}, 0.0,
                          1.0, 0.0, 1.0, u.data(), v.data()));
    EXPECT_EQ(17, E_errtyp());
}

// A straight line as a degree-1 curve record.
curve line(point a, point b, stacks* w)
{
    curve c = empty_curve();
    // EXPECT rather than ASSERT, because the fatal form can only be used in functions returning
    // void.
    EXPECT_EQ(0, N_igs110(a.x, a.y, a.z, b.x, b.y, b.z, &c, w));
    return c;
}

TEST(FinishFit, BoundaryParametersAndFit)
{
    Workspace w;
    // boundaries of the bilinear patch; the second pair runs against the
    // first's corners on one side to exercise orientation matching
    curve c0 = line(bilinear(0, 0), bilinear(1, 0), w.get());
    curve c1 = line(bilinear(0, 1), bilinear(1, 1), w.get());
    curve c2 = line(bilinear(0, 1), bilinear(0, 0), w.get());
    curve c3 = line(bilinear(1, 0), bilinear(1, 1), w.get());
    // In this call the first pair holds the v = 0 and v = 1 edges and the second the u = 0 and u =
    // 1 edges. The N_fitsib tests pass their pairs the other way round.
    curve* pair1[] = {&c0, &c1};
    curve* pair2[] = {&c2, &c3};
    auto st = scattered(30);
    std::vector<point> P;
    for (auto [s, t] : st)
        P.push_back(bilinear(s, t));
    const int n = int(P.size()) - 1;
    point* pts = nullptr;
    double *U = nullptr, *V = nullptr;
    int last = -1;
    ASSERT_EQ(0, N_fitrp3(P.data(), n, pair1, pair2, 1, 7, 0.01, 0.1, -1, -1, 0, &pts, &U, &V, &last, w.get()));
    // The loop below matches U[k] and V[k] with st[k] by index, so no point may be dropped,
    // including the repeated (0, 0).
    ASSERT_EQ(n, last);
    // the Coons patch of straight boundaries is the bilinear patch itself
    for (int k = 0; k <= n; ++k) {
        EXPECT_NEAR(st[k].first, U[k], 1e-9) << k;
        EXPECT_NEAR(st[k].second, V[k], 1e-9) << k;
    }
    // Ordered v = 0, u = 1, v = 1, u = 0. The third curve, c1, runs from u = 0 to u = 1, against
    // the direction of travel round the loop, so the fit has to cope with a reversed member.
    curve* loop[] = {&c0, &c3, &c1, &c2};
    surface out = empty_surface();
    ASSERT_EQ(0, N_fitsr1(pts, nullptr, U, V, last, loop, nullptr, 3, 3, 3, 3, 0, 0, 1, 1, 1, 0, &out, w.get()));
    for (double s = 0; s <= 1.0; s += 0.25)
        for (double t = 0; t <= 1.0; t += 0.25) {
            point q;
            ASSERT_EQ(0, N_surevn(&out, s, t, 1, 1, &q));
            EXPECT_LT(dist(q, bilinear(s, t)), 1e-9);
        }
}

TEST(FinishFit, GridWithBoundaryPairsInterpolates)
{
    Workspace w;
    const int n = 4, m = 3;
    std::vector<std::vector<point>> rows(n + 1, std::vector<point>(m + 1));
    // The library takes an array of row pointers, while rows owns the points. Resizing a row after
    // this is filled would leave its pointer dangling.
    std::vector<point*> grid(n + 1);
    std::vector<double> u(n + 1), v(m + 1);
    for (int i = 0; i <= n; ++i)
        u[i] = double(i) / n;
    for (int j = 0; j <= m; ++j)
        v[j] = double(j) / m;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j)
            rows[i][j] = bilinear(u[i], v[j]);
        grid[i] = rows[i].data();
    }
    curve c0 = line(bilinear(0, 0), bilinear(0, 1), w.get());
    curve c1 = line(bilinear(1, 0), bilinear(1, 1), w.get());
    curve c2 = line(bilinear(0, 0), bilinear(1, 0), w.get());
    curve c3 = line(bilinear(0, 1), bilinear(1, 1), w.get());
    // Here the first pair holds the edges u = 0 and u = 1, and the second v = 0 and v = 1.
    curve* pair1[] = {&c0, &c1};
    curve* pair2[] = {&c2, &c3};
    surface out = empty_surface();
    ASSERT_EQ(0, N_fitsib(grid.data(), n, m, pair1, pair2, u.data(), v.data(), &out, w.get()));
    // Adding 0.1 ten times gives slightly less than 1, so the last sample sits just inside the far
    // edge and the parameter does not overshoot the domain.
    for (double s = 0; s <= 1.0; s += 0.1)
        for (double t = 0; t <= 1.0; t += 0.1) {
            point q;
            ASSERT_EQ(0, N_surevn(&out, s, t, 1, 1, &q));
            EXPECT_LT(dist(q, bilinear(s, t)), 1e-9);
        }
    // A pair with one null curve must be refused with error 1 rather than treated as having no
    // boundary.
    curve* missing[] = {&c0, nullptr};
    EXPECT_EQ(1, N_fitsib(grid.data(), n, m, missing, pair2, u.data(), v.data(), &out, w.get()));
    EXPECT_EQ(1, E_errtyp());
}

TEST(FinishFit, GridWithCurvedBoundariesTakesTheCurvesExactly)
{
    Workspace w;
    auto f = [](double s, double t) { return point{s, t, 0.3 * std::sin(2 * s) * std::cos(t)}; };
    const int n = 4, m = 3;
    std::vector<std::vector<point>> rows(n + 1, std::vector<point>(m + 1));
    std::vector<point*> grid(n + 1);
    std::vector<double> u(n + 1), v(m + 1);
    for (int i = 0; i <= n; ++i)
        u[i] = double(i) / n;
    for (int j = 0; j <= m; ++j)
        v[j] = double(j) / m;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j)
            rows[i][j] = f(u[i], v[j]);
        grid[i] = rows[i].data();
    }
    // boundary curves: quintic interpolants of 13 samples of f's boundary
    // (they differ from the cubic grid interpolant's own boundaries)
    auto boundary = [&](auto g) {
        std::vector<point> P;
        // Sampling at twelfths includes the grid's edge parameters, since 1/4 = 3/12 and 1/3 =
        // 4/12. Curves and grid therefore agree at the shared points, and the surface can honour
        // both.
        for (int k = 0; k <= 12; ++k)
            P.push_back(g(k / 12.0));
        curve c = empty_curve();
        EXPECT_EQ(0, N_fitgch(P.data(), 12, 5, nullptr, 0, nullptr, 0, 3, &c, w.get()));
        return c;
    };
    curve b0 = boundary([&](double s) { return f(s, 0); });
    curve b1 = boundary([&](double s) { return f(s, 1); });
    curve b2 = boundary([&](double t) { return f(0, 1 - t); });  // reversed on purpose
    curve b3 = boundary([&](double t) { return f(1, t); });
    curve* pair1[] = {&b2, &b3};
    curve* pair2[] = {&b0, &b1};
    surface out = empty_surface();
    ASSERT_EQ(0, N_fitsib(grid.data(), n, m, pair1, pair2, u.data(), v.data(), &out, w.get()));
    auto S = [&](double s, double t) {
        point q;
        EXPECT_EQ(0, N_surevn(&out, s, t, 1, 1, &q));
        return q;
    };
    auto C = [&](const curve& c, double s) {
        point q;
        EXPECT_EQ(0, N_curevn(&c, s, 1, &q));
        return q;
    };
    // Compares with the curves and not with f, which they only approximate between samples. Most
    // of the 41 parameters fall between the twelfths, so matching the samples alone would not
    // pass. As b2 runs backwards, S(0, 0.25) is held against b2 at 0.75.
    for (int k = 0; k <= 40; ++k) {
        const double s = k / 40.0;
        EXPECT_LT(dist(S(s, 0), C(b0, s)), 1e-10) << s;
        EXPECT_LT(dist(S(s, 1), C(b1, s)), 1e-10) << s;
        EXPECT_LT(dist(S(0, s), C(b2, 1 - s)), 1e-10) << s;
        EXPECT_LT(dist(S(1, s), C(b3, s)), 1e-10) << s;
    }
    // Taking over the edge curves must not disturb interpolation, so the grid points are checked
    // again, interior ones included.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            EXPECT_LT(dist(S(u[i], v[j]), rows[i][j]), 1e-10) << i << " " << j;
}

TEST(FinishFit, ScatteredFitTakesItsBoundaryCurvesExactly)
{
    Workspace w;
    auto f = [](double s, double t) { return point{s, t, 0.3 * std::sin(2 * s) * std::cos(t)}; };
    auto boundary = [&](auto g) {
        std::vector<point> P;
        for (int k = 0; k <= 12; ++k)
            P.push_back(g(k / 12.0));
        curve c = empty_curve();
        EXPECT_EQ(0, N_fitgch(P.data(), 12, 5, nullptr, 0, nullptr, 0, 3, &c, w.get()));
        return c;
    };
    // the loop v = 0, u = 1, v = 1, u = 0
    curve b0 = boundary([&](double s) { return f(s, 0); });
    curve b1 = boundary([&](double t) { return f(1, t); });
    curve b2 = boundary([&](double s) { return f(1 - s, 1); });
    curve b3 = boundary([&](double t) { return f(0, 1 - t); });
    // These four run head to tail, so b2 and b3 go against increasing u and v and are read at 1 -
    // s in the checks.
    curve* loop[] = {&b0, &b1, &b2, &b3};
    auto st = scattered(200);
    std::vector<point> P;
    std::vector<double> u, v;
    for (auto [s, t] : st) {
        P.push_back(f(s, t));
        u.push_back(s);
        v.push_back(t);
    }
    surface out = empty_surface();
    // The curves are quintic while the requested degree is 3, so the edges cannot in general be
    // met exactly by a plain cubic net.
    ASSERT_EQ(0, N_fitsr1(P.data(), nullptr, u.data(), v.data(), int(P.size()) - 1, loop, nullptr, 6, 6, 3, 3, 0,
                          0, 1, 1, 1, 0, &out, w.get()));
    auto S = [&](double s, double t) {
        point q;
        EXPECT_EQ(0, N_surevn(&out, s, t, 1, 1, &q));
        return q;
    };
    auto C = [&](const curve& c, double s) {
        point q;
        EXPECT_EQ(0, N_curevn(&c, s, 1, &q));
        return q;
    };
    for (int k = 0; k <= 40; ++k) {
        const double s = k / 40.0;
        EXPECT_LT(dist(S(s, 0), C(b0, s)), 1e-10) << s;
        EXPECT_LT(dist(S(1, s), C(b1, s)), 1e-10) << s;
        EXPECT_LT(dist(S(s, 1), C(b2, 1 - s)), 1e-10) << s;
        EXPECT_LT(dist(S(0, s), C(b3, 1 - s)), 1e-10) << s;
    }
    // and still near the data inside
    for (size_t k = 0; k < P.size(); ++k)
        EXPECT_LT(dist(S(u[k], v[k]), P[k]), 1e-3);
}

TEST(FinishFit, LeastSquaresBadInput)
{
    Workspace w;
    std::vector<point> P(4, point{0, 0, 0});
    std::vector<double> u = {0, 1, 0, 1}, v = {0, 0, 1, 1};
    surface out = empty_surface();
    // degree above the control count, too few controls, NaN parameter
    EXPECT_EQ(1, N_fitsr1(P.data(), nullptr, u.data(), v.data(), 3, nullptr, nullptr, 2, 2, 3, 3, 0, 0, 1, 1, 1, 0,
                          &out, w.get()));
    EXPECT_EQ(3, E_errtyp());
    // A highest index of 0 leaves a single control point in u, which is reported as 7 rather than
    // as the degree error above.
    EXPECT_EQ(1, N_fitsr1(P.data(), nullptr, u.data(), v.data(), 3, nullptr, nullptr, 0, 2, 1, 1, 0, 0, 1, 1, 1, 0,
                          &out, w.get()));
    EXPECT_EQ(7, E_errtyp());
    // NaN makes every ordered comparison false, so a check written as "below 0 or above 1" would
    // let it through. This case comes last because it spoils the shared u.
    u[1] = NAN;
    EXPECT_EQ(1, N_fitsr1(P.data(), nullptr, u.data(), v.data(), 3, nullptr, nullptr, 2, 2, 1, 1, 0, 0, 1, 1, 1, 0,
                          &out, w.get()));
    EXPECT_EQ(6, E_errtyp());
}

}  // namespace
