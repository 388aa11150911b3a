// Interpolation and least-squares fitting: the curves pass through their
// points with the asked end derivatives, and approximation error falls as
// control points are added.
#include "build_eval.h"
#include "spx/fit_into.h"
#include "spx/operation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace spxb;

namespace {

std::vector<point> helix(int n)
{
    std::vector<point> p;
    for (int i = 0; i <= n; ++i) {
        double t = 0.4 * i + 0.05 * i * i;
        p.push_back({std::cos(t), std::sin(t), 0.3 * t});
    }
    return p;
}

// The parameters the library uses for a code: chord, centripetal, uniform.
std::vector<double> params(const std::vector<point>& P, int code)
{
    std::vector<double> d(P.size(), 0.0), t(P.size(), 0.0);
    double total = 0;
    for (size_t k = 1; k < P.size(); ++k) {
        double l = dist(arr(P[k]), arr(P[k - 1]));
        d[k] = code == 1 ? l : code == 2 ? std::sqrt(l) : 1.0;
        total += d[k];
    }
    for (size_t k = 1; k < P.size(); ++k)
        t[k] = t[k - 1] + d[k] / total;
    t.back() = 1.0;
    return t;
}

struct InterpCase {
    int degree;
    int code;
    int start_orders;
    int end_orders;
};

class Interpolation : public ::testing::TestWithParam<InterpCase> {};

TEST_P(Interpolation, PassesThroughPointsWithEndDerivatives)
{
    const InterpCase c = GetParam();
    std::vector<point> P = helix(9);
    point s[4] = {{0, 0, 0}, {1.0, 2.0, 0.5}, {-3.0, 1.0, 0.0}, {4.0, 0.0, 1.0}};
    point e[4] = {{0, 0, 0}, {-2.0, 0.5, 1.0}, {1.0, 1.0, -2.0}, {0.0, -3.0, 2.0}};
    Workspace ws;
    curve r = empty_curve();
    ASSERT_EQ(0, N_fitgch(P.data(), int(P.size()) - 1, short(c.degree), s, short(c.start_orders), e,
                          short(c.end_orders), short(c.code), &r, ws.get()));
    EXPECT_EQ(0, E_errtyp());
    Curve C(r);
    EXPECT_EQ(c.degree, C.p);
    EXPECT_EQ(int(P.size()) - 1 + c.start_orders + c.end_orders, r.polygon->last);
    std::vector<double> t = params(P, c.code);
    for (size_t k = 0; k < P.size(); ++k)
        EXPECT_LT(dist(C.at(t[k]), arr(P[k])), 1e-9) << "point " << k;
    EXPECT_EQ(dist(C.at(0.0), arr(P.front())), 0.0);
    EXPECT_EQ(dist(C.at(1.0), arr(P.back())), 0.0);
    for (int k = 1; k <= c.start_orders; ++k)
        EXPECT_LT(dist(C.der(0.0, k), arr(s[k])), 1e-7 * (1 + k * 10)) << "start order " << k;
    for (int k = 1; k <= c.end_orders; ++k)
        EXPECT_LT(dist(C.der(1.0, k), arr(e[k])), 1e-7 * (1 + k * 10)) << "end order " << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, Interpolation,
                         ::testing::Values(InterpCase{3, 1, 0, 0}, InterpCase{3, 2, 1, 1},
                                           InterpCase{3, 3, 2, 2}, InterpCase{2, 1, 1, 0},
                                           InterpCase{4, 2, 3, 3}, InterpCase{5, 1, 2, 1},
                                           InterpCase{1, 1, 0, 0}));

TEST(Interpolation, GivenParametersAndTangents)
{
    std::vector<point> P = helix(6);
    std::vector<double> t{0.0, 0.5, 1.5, 2.0, 3.5, 4.0, 5.0};
    point st{1, 0, 0}, et{0, 1, 1};
    int flags = 0;
    Workspace ws;
    curve r = empty_curve();
    ASSERT_EQ(0, N_fitcik(P.data(), 6, t.data(), &st, &et, 1, &flags, 1.0, 3, &r, ws.get(),
                          ws.get()));
    Curve C(r);
    EXPECT_EQ(0.0, C.a());
    EXPECT_EQ(5.0, C.b());
    for (size_t k = 0; k < P.size(); ++k)
        EXPECT_LT(dist(C.at(t[k]), arr(P[k])), 1e-9);
    EXPECT_LT(dist(C.der(0.0, 1), arr(st)), 1e-8);
    EXPECT_LT(dist(C.der(5.0, 1), arr(et)), 1e-8);
}

TEST(Interpolation, ClosedIsPeriodicAtTheSeam)
{
    std::vector<point> P;
    for (int i = 0; i < 7; ++i) {
        double a = 2 * M_PI * i / 7;
        P.push_back({2 * std::cos(a), std::sin(a), 0.1 * std::sin(3 * a)});
    }
    for (int degree : {2, 3, 4}) {
        Workspace ws;
        curve r = empty_curve();
        ASSERT_EQ(0, N_fitgcc(P.data(), 6, short(degree), nullptr, 0, 1, &r, ws.get()));
        Curve C(r);
        EXPECT_EQ(degree, C.p);
        EXPECT_LT(dist(C.at(C.a()), arr(P[0])), 1e-12);
        EXPECT_LT(dist(C.at(C.a()), C.at(C.b())), 1e-12);
        for (int k = 1; k < degree; ++k)
            EXPECT_LT(dist(C.der(C.a(), k), C.der(C.b(), k)), 1e-7) << "degree " << degree << " order " << k;
        // every point lies on the curve
        for (auto& q : P) {
            double best = 1e9;
            for (int s = 0; s <= 4000; ++s)
                best = std::min(best, dist(C.at(C.a() + (C.b() - C.a()) * s / 4000.0), arr(q)));
            EXPECT_LT(best, 2e-3);
        }
    }
}

TEST(Interpolation, ClosedWithATangentAtTheSeam)
{
    std::vector<point> P;
    for (int i = 0; i < 8; ++i) {
        double a = 2 * M_PI * i / 8;
        P.push_back({std::cos(a), std::sin(a), 0.0});
    }
    point d[4] = {{0, 0, 0}, {0.5, 6.0, 0.5}, {0, 0, 0}, {0, 0, 0}};
    for (short degree : {2, 3}) {
        Workspace ws;
        curve r = empty_curve();
        ASSERT_EQ(0, N_fitgcc(P.data(), 7, degree, d, 1, 1, &r, ws.get()));
        Curve C(r);
        EXPECT_LT(dist(C.at(0), arr(P[0])), 1e-12);
        EXPECT_LT(dist(C.der(0, 1), arr(d[1])), 1e-8);
        EXPECT_LT(dist(C.der(0, 1), C.der(1, 1)), 1e-8);
    }
}

// A fit's knots and points, bit for bit.
struct FitBits {
    short degree = -1;
    std::vector<double> knots;
    std::vector<cpoint> points;
    bool operator==(const FitBits& o) const
    {
        return degree == o.degree && knots.size() == o.knots.size() && points.size() == o.points.size() &&
               std::memcmp(knots.data(), o.knots.data(), sizeof(double) * knots.size()) == 0 &&
               std::memcmp(points.data(), o.points.data(), sizeof(cpoint) * points.size()) == 0;
    }
};

struct FitCase {
    int count;     // points less one
    double shift;  // moves the points, not their uniform parameters
    int degree;
    int start_orders;
    int end_orders;
};

FitBits fit_bits(const FitCase& c)
{
    std::vector<point> P = helix(c.count);
    for (point& q : P) {
        q.x += c.shift;
        q.z -= 2.0 * c.shift;
    }
    point s[3] = {{0, 0, 0}, {1.0 + c.shift, 2.0, 0.5}, {-3.0, 1.0, c.shift}};
    point e[3] = {{0, 0, 0}, {-2.0, 0.5 - c.shift, 1.0}, {1.0, c.shift, -2.0}};
    Workspace ws;
    curve r = empty_curve();
    FitBits b;
    if (N_fitgch(P.data(), c.count, short(c.degree), s, short(c.start_orders), e, short(c.end_orders), 3, &r,
                 ws.get()) != 0)
        return b;
    b.degree = r.degree;
    b.knots.assign(r.knotvector->knots, r.knotvector->knots + r.knotvector->last + 1);
    b.points.assign(r.polygon->points, r.polygon->points + r.polygon->last + 1);
    return b;
}

// Within nested scopes, in a later operation, and outside any once the scopes
// ended (an end with none live is harmless), a fit is the one made alone.
TEST(Interpolation, SystemsKeptForAnOperationFitAsMadeAlone)
{
    const std::vector<FitCase> cases = {{9, 0.0, 3, 0, 0}, {9, 0.5, 3, 0, 0}, {9, -1.0, 3, 1, 1}, {12, 0.25, 3, 2, 1}};
    std::vector<FitBits> alone;
    for (const FitCase& c : cases) {
        alone.push_back(fit_bits(c));
        ASSERT_EQ(c.degree, alone.back().degree);
    }
    for (int operation = 0; operation < 2; ++operation) {
        N_operation_begin();
        for (size_t k = 0; k < cases.size(); ++k) {
            EXPECT_TRUE(fit_bits(cases[k]) == alone[k]) << "operation " << operation << " case " << k;
            N_operation_begin();
            EXPECT_TRUE(fit_bits(cases[cases.size() - 1 - k]) == alone[cases.size() - 1 - k])
                << "nested in operation " << operation << " case " << k;
            N_operation_end();
            EXPECT_TRUE(fit_bits(cases[k]) == alone[k]) << "again in operation " << operation << " case " << k;
        }
        N_operation_end();
    }
    N_operation_end();
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_TRUE(fit_bits(cases[k]) == alone[k]) << "after the operations, case " << k;
}

// Fits of other point counts, each a system of its own, after which no
// earlier system is met again.
void fit_others()
{
    for (int k = 0; k < 12; ++k)
        fit_bits(FitCase{20 + k, 0.0, 3, 0, 0});
}

// Points on uniform parameters share the matrix of their count, degree and
// derivative orders: met again in any order, with other points and between
// other systems, the fits are those made from nothing. The systems are kept
// within an operation scope only: the first fits, made outside any, are made
// from nothing, and those met again within one are answered from it.
TEST(Interpolation, SystemsMetAgainFitAsMadeAnew)
{
    const std::vector<FitCase> cases = {
        {9, 0.0, 3, 0, 0}, {9, 0.5, 3, 0, 0}, {9, 0.0, 3, 1, 1}, {9, -1.0, 3, 1, 1}, {9, 0.5, 3, 2, 1},
        {9, 0.5, 4, 0, 0}, {9, 0.25, 2, 1, 0}, {7, 0.5, 3, 0, 0}, {9, 2.0, 3, 0, 0}, {9, 0.0, 3, 0, 1},
    };
    std::vector<FitBits> anew;
    for (const FitCase& c : cases) {
        fit_others();
        anew.push_back(fit_bits(c));
        ASSERT_EQ(c.degree, anew.back().degree);
    }
    const int order[] = {0, 1, 2, 3, 0, 4, 1, 5, 6, 7, 8, 0, 9, 2, 8, 3, 4, 9, 5, 6, 7, 1};
    {
        spx_Operation operation;
        for (int k : order)
            EXPECT_TRUE(fit_bits(cases[size_t(k)]) == anew[size_t(k)]) << "case " << k;
    }
    // Points of one system differ: so do their fits.
    EXPECT_FALSE(anew[0] == anew[1]);
    EXPECT_FALSE(anew[2] == anew[3]);
}

TEST(LeastSquares, ErrorFallsAsControlPointsGrow)
{
    std::vector<point> P;
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
        double x = double(i) / n;
        P.push_back({x, std::sin(6 * x) + 0.3 * std::cos(17 * x), 0.0});
    }
    std::vector<double> t = params(P, 1);
    double previous = 1e9;
    for (int m : {5, 10, 20, 40, 80}) {
        Workspace ws;
        curve r = empty_curve();
        ASSERT_EQ(0, N_fitgah(P.data(), n, nullptr, 0, nullptr, 0, m, 3, 1, &r, ws.get()));
        Curve C(r);
        EXPECT_EQ(m, r.polygon->last);
        double err = 0;
        for (int k = 0; k <= n; ++k)
            err = std::max(err, dist(C.at(t[k]), arr(P[k])));
        EXPECT_LT(err, previous) << m;
        previous = err;
        EXPECT_EQ(0.0, dist(C.at(0.0), arr(P.front())));
        EXPECT_EQ(0.0, dist(C.at(1.0), arr(P.back())));
    }
    EXPECT_LT(previous, 1e-3);
}

TEST(LeastSquares, EndDerivativesHeld)
{
    std::vector<point> P = helix(30);
    point s[4] = {{0, 0, 0}, {2, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    point e[4] = {{0, 0, 0}, {-1, 2, 0.5}, {0, 0, 0}, {0, 0, 0}};
    Workspace ws;
    curve r = empty_curve();
    ASSERT_EQ(0, N_fitgah(P.data(), 30, s, 2, e, 1, 14, 3, 2, &r, ws.get()));
    Curve C(r);
    EXPECT_LT(dist(C.der(0, 1), arr(s[1])), 1e-8);
    EXPECT_LT(dist(C.der(0, 2), arr(s[2])), 1e-6);
    EXPECT_LT(dist(C.der(1, 1), arr(e[1])), 1e-8);
}

TEST(LeastSquares, ToleranceIsMet)
{
    std::vector<point> P;
    for (int i = 0; i <= 300; ++i) {
        double x = i / 300.0;
        P.push_back({x, std::exp(-x) * std::sin(12 * x), 0.2 * x * x});
    }
    std::vector<double> t = params(P, 2);
    for (double tol : {1e-2, 1e-4}) {
        Workspace ws;
        curve r = empty_curve();
        ASSERT_EQ(0, N_fitcae(P.data(), 300, 1, 2, 3, tol, 1, &r, ws.get()));
        Curve C(r);
        for (size_t k = 0; k < P.size(); ++k)
            ASSERT_LE(dist(C.at(t[k]), arr(P[k])), tol);
        EXPECT_LT(r.polygon->last, 300);
    }
}

TEST(LeastSquares, TangentFormsAndClosedApproximation)
{
    std::vector<point> P;
    for (int i = 0; i <= 60; ++i) {
        double a = 2 * M_PI * i / 60;
        P.push_back({std::cos(a), 0.5 * std::sin(a), 0.05 * std::sin(2 * a)});
    }
    point st{0, 3, 0.6}, et{0, 3, 0.6};
    Workspace ws;
    // count m plus one control point per tangent
    curve a = empty_curve();
    ASSERT_EQ(0, N_fitcat(P.data(), 60, 10, 3, &st, &et, 1, 1, &a, ws.get()));
    EXPECT_EQ(12, a.polygon->last);
    Curve A(a);
    EXPECT_LT(dist(A.der(0, 1), arr(st)), 1e-8);
    EXPECT_LT(dist(A.der(1, 1), arr(et)), 1e-8);
    EXPECT_EQ(0.0, dist(A.at(0), arr(P.front())));
    // within a tolerance, with the tangents
    curve b = empty_curve();
    ASSERT_EQ(0, N_fitcet(P.data(), 60, 3, &st, &et, 1, 1, 3, 1e-4, 1, &b, ws.get()));
    Curve B(b);
    std::vector<double> t = params(P, 1);
    for (size_t k = 0; k < P.size(); ++k)
        EXPECT_LE(dist(B.at(t[k]), arr(P[k])), 1e-4);
    EXPECT_LT(dist(B.der(0, 1), arr(st)), 1e-8);
    // periodic least squares: closed, smooth at the seam, near the points
    std::vector<point> open(P.begin(), P.end() - 1);
    curve c = empty_curve();
    ASSERT_EQ(0, N_fitgac(open.data(), 59, nullptr, 2, 15, 3, 1, &c, ws.get()));
    Curve C(c);
    EXPECT_LT(dist(C.at(C.a()), C.at(C.b())), 1e-12);
    EXPECT_LT(dist(C.der(C.a(), 1), C.der(C.b(), 1)), 1e-7);
    EXPECT_LT(dist(C.der(C.a(), 2), C.der(C.b(), 2)), 1e-5);
    for (auto& q : open) {
        double best = 1e9;
        for (int k = 0; k <= 3000; ++k)
            best = std::min(best, dist(C.at(k / 3000.0), arr(q)));
        EXPECT_LT(best, 5e-3);
    }
    // with a closing tangent: imposed exactly, one more control point, still closed
    point d[2] = {{0, 0, 0}, {0.2, 3.3, 0.7}};
    curve e = empty_curve();
    ASSERT_EQ(0, N_fitgac(open.data(), 59, d, 1, 15, 3, 1, &e, ws.get()));
    Curve E(e);
    EXPECT_LT(dist(E.der(E.a(), 1), arr(d[1])), 1e-8);
    EXPECT_LT(dist(E.at(E.a()), E.at(E.b())), 1e-12);
    EXPECT_LT(dist(E.der(E.a(), 1), E.der(E.b(), 1)), 1e-7);
    EXPECT_EQ(c.polygon->last + 1, e.polygon->last);
}

TEST(LocalCubic, ThroughPointsAndTangentContinuous)
{
    std::vector<point> P = helix(8);
    Workspace ws;
    curve r = empty_curve();
    ASSERT_EQ(0, N_fitclc(P.data(), 8, 2, &r, ws.get()));
    Curve C(r);
    EXPECT_EQ(3, C.p);
    // the points are the span ends
    std::vector<double> ends{0.0};
    for (size_t i = 4; i + 4 < C.U.size(); i += 2)
        ends.push_back(C.U[i]);
    ends.push_back(1.0);
    ASSERT_EQ(P.size(), ends.size());
    for (size_t k = 0; k < P.size(); ++k) {
        EXPECT_LT(dist(C.at(ends[k]), arr(P[k])), 1e-12);
        if (k > 0 && k + 1 < P.size())
            EXPECT_LT(dist(C.der(ends[k] - 1e-12, 1), C.der(ends[k] + 1e-12, 1)), 1e-6);
    }
}

TEST(DerivativeEverywhere, TangentDirectionsHeld)
{
    std::vector<point> P, T;
    for (int i = 0; i <= 6; ++i) {
        double a = 0.5 * i;
        P.push_back({std::cos(a), std::sin(a), 0});
        T.push_back({-std::sin(a), std::cos(a), 0});
    }
    for (short degree : {2, 3}) {
        Workspace ws;
        curve r = empty_curve();
        ASSERT_EQ(0, N_fitcfd(P.data(), T.data(), 6, degree, 2, 1, &r, ws.get()));
        Curve C(r);
        std::vector<double> t = params(P, 1);
        for (size_t k = 0; k < P.size(); ++k) {
            EXPECT_LT(dist(C.at(t[k]), arr(P[k])), 1e-9);
            auto d = C.der(t[k] + (k + 1 < P.size() ? 1e-13 : 0), 1);
            double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            EXPECT_LT(dist({d[0] / len, d[1] / len, d[2] / len}, arr(T[k])), 1e-6);
        }
    }
}

TEST(Arcs, PiecewiseArcsThroughPoints)
{
    std::vector<point> P;
    for (int i = 0; i <= 5; ++i)
        P.push_back({double(i), std::sin(double(i)), 0});
    Workspace ws;
    curve r = empty_curve();
    ASSERT_EQ(0, N_fitcir(P.data(), 5, 1, 2, &r, ws.get()));
    Curve C(r);
    EXPECT_EQ(2, C.p);
    for (auto& q : P) {
        double best = 1e9;
        for (int s = 0; s <= 20000; ++s)
            best = std::min(best, dist(C.at(s / 20000.0), arr(q)));
        EXPECT_LT(best, 1e-3);
    }
}

TEST(SurfaceInterpolation, GridPointsOnTheSurface)
{
    const int n = 5, m = 6;
    std::vector<std::vector<point>> G(n + 1, std::vector<point>(m + 1));
    std::vector<point*> rows;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            double x = i * 1.0 + 0.1 * j, y = j * 0.8;
            G[i][j] = {x, y, std::sin(x) * std::cos(y)};
        }
        rows.push_back(G[i].data());
    }
    std::vector<double> u(n + 1), v(m + 1);
    ASSERT_EQ(0, N_fitspa(rows.data(), n, m, 1, 1, u.data(), v.data()));
    Workspace ws;
    surface s = empty_surface();
    ASSERT_EQ(0, N_fitgsi(rows.data(), n, m, 3, 2, 1, &s, ws.get()));
    Surface S(s);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            EXPECT_LT(dist(S.at(u[i], v[j]), arr(G[i][j])), 1e-9);
    surface b = empty_surface();
    ASSERT_EQ(0, N_fitslb(rows.data(), n, m, 2, &b, ws.get()));
    EXPECT_EQ(3, b.degree_u);
    EXPECT_EQ(3, b.degree_v);
    // the local scheme: one Bezier patch per cell, double interior knots,
    // every grid point at its own knot pair
    Surface B(b);
    ASSERT_EQ(2 * n + 1, b.net->last_u);
    ASSERT_EQ(2 * m + 1, b.net->last_v);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            const double ui = B.U[i == 0 ? 0 : 2 * i + 2], vj = B.V_[j == 0 ? 0 : 2 * j + 2];
            EXPECT_LT(dist(B.at(ui, vj), arr(G[i][j])), 1e-12) << i << " " << j;
        }
    // tangent-continuous across a cell border: one-sided partials agree in direction
    const double ub = B.U[6], vm = 0.5 * (B.V_[4] + B.V_[6]), h = 1e-6;
    auto l = B.at(ub - h, vm), c = B.at(ub, vm), r = B.at(ub + h, vm);
    std::array<double, 3> dl, dr;
    for (int k = 0; k < 3; ++k) {
        dl[k] = (c[k] - l[k]) / h;
        dr[k] = (r[k] - c[k]) / h;
    }
    EXPECT_LT(dist(dl, dr), 1e-3);
    // least squares with fewer control points stays close
    surface a = empty_surface();
    ASSERT_EQ(0, N_fitgsa(rows.data(), n, m, 4, 4, 3, 3, 1, &a, ws.get()));
    EXPECT_EQ(4, a.net->last_u);
    EXPECT_EQ(4, a.net->last_v);
}

}  // namespace

// A grid handed over as one block of coordinates fits as the same grid in a
// table of rows: the same surface to the bit, or the same refusal.
TEST(SurfaceInterpolation, GridInOneBlockFitsAsTheTableOfRows)
{
    // Parameters given: v out of order at 3, v's last of no number, v's
    // last equal to the one before, u's last infinite, u's first of no
    // number; the same both ways (v = u) before any of them.
    enum Params { kGood, kDecreasing, kLastVNaN, kLastVRepeated, kLastUInfinite, kFirstUNaN };
    struct Case {
        const char* name;
        int n, m, p, q;
        int bad_i, bad_j; // a point made no number, or -1
        Params params = kGood;
        bool same = false;
    };
    const Case cases[] = {
        {"bicubic", 5, 6, 3, 3, -1, -1},
        {"mixed degrees", 8, 4, 2, 3, -1, -1},
        {"degree 5 by 1", 9, 3, 5, 1, -1, -1},
        {"point of no number", 5, 6, 3, 3, 2, 4},
        {"point of no number and degree above the rows", 5, 6, 7, 3, 2, 4},
        {"degree above the rows", 5, 6, 7, 3, -1, -1},
        {"last point of no number", 5, 6, 3, 3, 5, 6},
        {"parameters out of order", 5, 6, 3, 3, -1, -1, kDecreasing},
        {"one row", 0, 6, 1, 3, -1, -1},
        // Rows of whole groups of eight entries, with no padding after
        // their points: the last point of a row is the last entry.
        {"rows of whole groups", 7, 15, 3, 3, -1, -1},
        {"rows of whole groups, last point of no number", 15, 7, 3, 2, 15, 7},
        {"the same parameters both ways", 6, 6, 3, 3, -1, -1, kGood, true},
        {"the same parameters but v's last of no number", 6, 6, 3, 3, -1, -1, kLastVNaN, true},
        {"the same parameters but v's last repeated", 7, 7, 3, 3, -1, -1, kLastVRepeated, true},
        {"the same parameters, u's last infinite", 6, 6, 3, 3, -1, -1, kLastUInfinite, true},
        {"u's last infinite", 7, 5, 3, 3, -1, -1, kLastUInfinite},
        {"u's first of no number", 6, 5, 3, 3, -1, -1, kFirstUNaN},
        {"v's last repeated", 5, 8, 3, 3, -1, -1, kLastVRepeated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<point>> G(c.n + 1, std::vector<point>(c.m + 1));
        std::vector<point*> rows;
        std::vector<double> block;
        for (int i = 0; i <= c.n; ++i) {
            for (int j = 0; j <= c.m; ++j) {
                double x = i + 0.1 * j + 0.01 * i * i, y = 0.8 * j - 0.03 * i;
                G[i][j] = {x, y, std::sin(x) * std::cos(y)};
                if (i == c.bad_i && j == c.bad_j)
                    G[i][j].y = std::nan("");
                block.insert(block.end(), {G[i][j].x, G[i][j].y, G[i][j].z});
            }
            rows.push_back(G[i].data());
        }
        std::vector<double> u(c.n + 1), v(c.m + 1);
        for (int i = 0; i <= c.n; ++i)
            u[i] = i * i + 2.0 * i;
        for (int j = 0; j <= c.m; ++j)
            v[j] = c.params == kDecreasing && j == 3 ? 0.5 : 1.5 * j;
        if (c.same)
            v = u;
        if (c.params == kLastVNaN)
            v[c.m] = std::nan("");
        if (c.params == kLastVRepeated)
            v[c.m] = v[c.m - 1];
        if (c.params == kLastUInfinite)
            u[c.n] = INFINITY;
        if (c.params == kFirstUNaN)
            u[0] = std::nan("");
        Workspace ws1, ws2;
        surface a = empty_surface(), b = empty_surface();
        const short ra = N_fitsit(rows.data(), c.n, c.m, u.data(), v.data(), 0, 0, c.p, c.q, 0, 0, 1, &a, ws1.get());
        const int ea = E_errtyp();
        const std::string na = E_errnam() ? E_errnam() : "";
        const short rb = N_fitsit_block(block.data(), c.n, c.m, u.data(), v.data(), c.p, c.q, &b, ws2.get());
        EXPECT_EQ(ra, rb);
        EXPECT_EQ(ea, E_errtyp());
        EXPECT_EQ(na, E_errnam() ? E_errnam() : "");
        EXPECT_EQ(c.bad_i < 0 && c.params == kGood && c.n > 0 && c.p <= c.n ? 0 : 1, rb);
        if (ra == 0 && rb == 0)
            EXPECT_TRUE(spxb::same_surface_bits(a, b));
        // Written into a record the caller lays out: the same surface in
        // that record, laid out once for its sizes, or the same refusal
        // before any record is asked for.
        Workspace ws3;
        spxb::OwnRecord own;
        surface d = empty_surface();
        const short rd = N_fitsit_block_into(block.data(), c.n, c.m, u.data(), v.data(), c.p, c.q,
                                             spxb::OwnRecord::layout, &own, &d, ws3.get());
        EXPECT_EQ(rb, rd);
        EXPECT_EQ(ea, E_errtyp());
        EXPECT_EQ(na, E_errnam() ? E_errnam() : "");
        EXPECT_EQ(rd == 0 ? 1 : 0, own.calls);
        if (rb == 0 && rd == 0) {
            EXPECT_EQ(&own.net, d.net);
            EXPECT_TRUE(spxb::same_surface_bits(b, d));
        }
        // A layout that gives no record fails the fit, result untouched.
        spxb::OwnRecord none;
        none.refuse = true;
        surface refused = empty_surface();
        EXPECT_EQ(1, N_fitsit_block_into(block.data(), c.n, c.m, u.data(), v.data(), c.p, c.q,
                                         spxb::OwnRecord::layout, &none, &refused, ws3.get()));
        EXPECT_EQ(rb == 0 ? 1 : 0, none.calls);
        EXPECT_EQ(nullptr, refused.net);
        // Laid out by the grid's columns, zeros after each, solved in
        // place: the same surface in the record, or the same refusal.
        const long stride = N_FITSIT_ROWS_STRIDE(c.n);
        std::vector<double> columns(size_t(c.m + 1) * size_t(stride), 0.0);
        for (int i = 0; i <= c.n; ++i)
            for (int j = 0; j <= c.m; ++j)
                std::memcpy(&columns[size_t(j) * size_t(stride) + 3 * size_t(i)], &G[i][j], sizeof(point));
        std::vector<double> const finiteColumns = columns;
        Workspace ws4;
        spxb::OwnRecord byColumns;
        surface e = empty_surface();
        const short re = N_fitsit_rows_into(columns.data(), c.n, c.m, u.data(), v.data(), c.p, c.q,
                                            spxb::OwnRecord::layout, &byColumns, &e, ws4.get());
        EXPECT_EQ(rb, re);
        EXPECT_EQ(ea, E_errtyp());
        EXPECT_EQ(na, E_errnam() ? E_errnam() : "");
        EXPECT_EQ(re == 0 ? 1 : 0, byColumns.calls);
        if (rb == 0 && re == 0) {
            EXPECT_EQ(&byColumns.net, e.net);
            EXPECT_TRUE(spxb::same_surface_bits(b, e));
        }
        // The same columns their maker found finite: the same surface, or
        // the same refusal, with no reading of them for that.
        if (c.bad_i < 0) {
            std::vector<double> rowsKnown = finiteColumns;
            Workspace ws5;
            spxb::OwnRecord known;
            surface f = empty_surface();
            const short rf = N_fitsit_finite_rows_into(rowsKnown.data(), c.n, c.m, u.data(), v.data(), c.p, c.q,
                                                       spxb::OwnRecord::layout, &known, &f, ws5.get());
            EXPECT_EQ(rb, rf);
            EXPECT_EQ(ea, E_errtyp());
            EXPECT_EQ(na, E_errnam() ? E_errnam() : "");
            EXPECT_EQ(rf == 0 ? 1 : 0, known.calls);
            if (rb == 0 && rf == 0)
                EXPECT_TRUE(spxb::same_surface_bits(b, f));
        }
    }
    // No grid, or no parameters: refused as the table of rows is.
    std::vector<double> u(6, 0.0), v(7, 0.0);
    for (int k = 0; k < 2; ++k) {
        double* pu = k ? nullptr : u.data();
        ASSERT_EQ(1, N_fitsit(nullptr, 5, 6, pu, v.data(), 0, 0, 3, 3, 0, 0, 1, nullptr, nullptr));
        const int e = E_errtyp();
        EXPECT_EQ(1, N_fitsit_block(nullptr, 5, 6, pu, v.data(), 3, 3, nullptr, nullptr));
        EXPECT_EQ(e, E_errtyp());
        EXPECT_NE(0, E_errtyp());
    }
}

namespace {

// A (n + 1) x (m + 1) block of points, shape chosen by seed, row after row.
std::vector<double> grid_block(int n, int m, int seed)
{
    std::vector<double> block;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            const double x = i + 0.1 * j * seed, y = 0.7 * j - 0.02 * i * seed;
            block.insert(block.end(), {x, y, std::sin(seed * x) * std::cos(y)});
        }
    return block;
}

} // namespace

// A grid fits to the same bits whatever the thread fitted before it: after
// grids of the same parameters and degrees, of the same parameters in both
// directions, of parameters one bit away, or of other degrees, it is the
// surface a thread fitting nothing else makes.
TEST(SurfaceInterpolation, GridFitsTheSameAfterOtherGrids)
{
    struct Fit {
        const char* name;
        int n, m, p, q, seed;
        bool sameDirections; // v parameters those of u
        int nudged;          // a parameter moved by one bit at this index, or -1
    };
    const Fit fits[] = {
        {"first", 6, 6, 3, 3, 1, false, -1},
        {"other points", 6, 6, 3, 3, 2, false, -1},
        {"both directions alike", 6, 6, 3, 3, 3, true, -1},
        {"one parameter one bit up", 6, 6, 3, 3, 1, true, 3},
        {"other degrees", 6, 6, 2, 3, 1, false, -1},
        {"first again", 6, 6, 3, 3, 1, false, -1},
        {"more rows", 9, 6, 3, 3, 4, false, -1},
        {"first once more", 6, 6, 3, 3, 2, false, -1},
    };
    auto fitOf = [](const Fit& f, Workspace& ws, surface& s) {
        std::vector<double> block = grid_block(f.n, f.m, f.seed);
        std::vector<double> u(f.n + 1), v(f.m + 1);
        for (int i = 0; i <= f.n; ++i)
            u[i] = i * i + 2.0 * i;
        for (int j = 0; j <= f.m; ++j)
            v[j] = f.sameDirections && j <= f.n ? u[j] : 1.5 * j;
        if (f.nudged >= 0) {
            u[f.nudged] = std::nextafter(u[f.nudged], 1e300);
            v[f.nudged] = std::nextafter(v[f.nudged], 1e300);
        }
        return N_fitsit_block(block.data(), f.n, f.m, u.data(), v.data(), f.p, f.q, &s, ws.get());
    };
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.name);
        Workspace ws;
        surface here = empty_surface();
        ASSERT_EQ(0, fitOf(f, ws, here));
        Workspace alone;
        surface fresh = empty_surface();
        short freshStatus = 1;
        std::thread([&] { freshStatus = fitOf(f, alone, fresh); }).join();
        ASSERT_EQ(0, freshStatus);
        EXPECT_TRUE(spxb::same_surface_bits(here, fresh));
    }
}

// A curve through points at a grid direction's parameters, of that
// direction's degree and with no end derivatives, has that direction's
// matrix: met in either order on one thread, the curve and the grid fit to
// the bits each fits to on a thread of its own.
TEST(SurfaceInterpolation, GridAndCurveOfOneMatrixFitAsMadeAnew)
{
    const int n = 6, m = 5, p = 3, q = 2;
    std::vector<double> u(n + 1), v(m + 1);
    for (int i = 0; i <= n; ++i)
        u[i] = i * i + 2.0 * i;
    for (int j = 0; j <= m; ++j)
        v[j] = 1.5 * j + 0.1 * j * j;
    auto gridFit = [&](surface& s, Workspace& ws) {
        std::vector<double> block = grid_block(n, m, 5);
        return N_fitsit_block(block.data(), n, m, u.data(), v.data(), p, q, &s, ws.get());
    };
    // Through points at the parameters t, of the degree.
    auto curveFit = [](std::vector<double> t, short degree, FitBits& b) {
        std::vector<point> P = helix(int(t.size()) - 1);
        Workspace ws;
        curve r = empty_curve();
        const short status = N_fitcik(P.data(), int(t.size()) - 1, t.data(), nullptr, nullptr, 0, nullptr, 1.0,
                                      degree, &r, ws.get(), ws.get());
        if (status == 0) {
            b.degree = r.degree;
            b.knots.assign(r.knotvector->knots, r.knotvector->knots + r.knotvector->last + 1);
            b.points.assign(r.polygon->points, r.polygon->points + r.polygon->last + 1);
        }
        return status;
    };
    surface fresh = empty_surface();
    FitBits freshU, freshV;
    short freshStatus = 1;
    Workspace alone;
    std::thread([&] { freshStatus = gridFit(fresh, alone); }).join();
    ASSERT_EQ(0, freshStatus);
    std::thread([&] { freshStatus = curveFit(u, p, freshU) | curveFit(v, q, freshV); }).join();
    ASSERT_EQ(0, freshStatus);
    // Each order on a thread of its own: the first fits make the systems
    // the later ones take.
    for (const bool curvesFirst : {true, false}) {
        SCOPED_TRACE(curvesFirst ? "curves, then the grid" : "the grid, then curves");
        std::thread([&] {
            FitBits curveU, curveV;
            Workspace ws;
            surface s = empty_surface();
            if (curvesFirst)
                EXPECT_EQ(0, curveFit(u, p, curveU) | curveFit(v, q, curveV));
            EXPECT_EQ(0, gridFit(s, ws));
            if (!curvesFirst)
                EXPECT_EQ(0, curveFit(u, p, curveU) | curveFit(v, q, curveV));
            EXPECT_TRUE(spxb::same_surface_bits(s, fresh));
            EXPECT_TRUE(curveU == freshU);
            EXPECT_TRUE(curveV == freshV);
        }).join();
    }
    EXPECT_FALSE(freshU == freshV);
}

// Points of finite coordinates whose interpolating net does not fit in a
// double are refused as equations without a solution, and the same grid at
// a thousandth of the size is fitted. So is a grid whose net is finite but
// whose coordinates, all near the largest double, add up past it.
TEST(SurfaceInterpolation, GridWhoseNetOverflowsIsRefused)
{
    const int n = 5, m = 6;
    struct Case {
        double size;
        bool alternate, overflows;
    };
    for (const Case c : {Case{1.5e308, true, true}, Case{1.5e305, true, false}, Case{1.7e308, false, false}}) {
        SCOPED_TRACE(c.size);
        std::vector<double> block;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= m; ++j)
                block.insert(block.end(), {double(i), double(j), c.alternate && (i + j) % 2 ? -c.size : c.size});
        std::vector<double> u(n + 1), v(m + 1);
        for (int i = 0; i <= n; ++i)
            u[i] = i;
        for (int j = 0; j <= m; ++j)
            v[j] = j;
        Workspace ws;
        surface s = empty_surface();
        EXPECT_EQ(c.overflows ? 1 : 0, N_fitsit_block(block.data(), n, m, u.data(), v.data(), 3, 3, &s, ws.get()));
        if (c.overflows) {
            EXPECT_EQ(16, E_errtyp()); // the equations
            EXPECT_EQ(nullptr, s.net);
        } else {
            ASSERT_NE(nullptr, s.net);
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= m; ++j)
                    EXPECT_TRUE(std::isfinite(s.net->rows[i][j].z));
        }
    }
}
