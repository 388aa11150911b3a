// Approximations stay within their tolerances; the remaining constructions
// and processing routines give the geometry their callers rely on.
#include "build_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using namespace spxb;

namespace {

// The curve is made with the given workspace and nothing here frees it separately, so the
// workspace has to live at least as long as the curve. A failure is recorded but does not stop the
// calling test.
curve line_curve(Workspace& ws, point a, point b)
{
    curve c = empty_curve();
    EXPECT_EQ(0, N_igs110(a.x, a.y, a.z, b.x, b.y, b.z, &c, ws.get()));
    return c;
}

TEST(ArcApproximation, WithinToleranceOfTheCircle)
{
    Workspace ws;
    const point c{1, 1, 0}, x{1, 0, 0}, y{0, 1, 0};
    for (double tol : {1e-3, 1e-6}) {
        curve a = empty_curve();
        ASSERT_EQ(0, N_appcir(c, x, y, 2.0, 10, 130, nullptr, 3, tol, 1, &a, ws.get()));
        // A weight of -DBL_MAX stands for no weight at all: the arc is a polynomial curve, which
        // can only come near the circle, so the tolerance is really put to the test.
        EXPECT_EQ(-DBL_MAX, a.polygon->points[0].w);
        Curve A(a);
        // The parameter is the angle in degrees, and both ends must be hit exactly, not just to
        // rounding.
        EXPECT_EQ(10.0, A.a());
        EXPECT_EQ(130.0, A.b());
        for (int s = 0; s <= 500; ++s)
            EXPECT_NEAR(2.0, dist(A.at(A.a() + (A.b() - A.a()) * s / 500.0), arr(c)), tol);
    }
    // a span count for 0.01 percent of the radius, then the arc with it
    int last = 0;
    ASSERT_EQ(0, N_appcu1(0.01, 90, 3, 0, &last, nullptr, ws.get()));
    // A cubic needs at least four control points, so their last index cannot be below 3.
    EXPECT_GE(last, 3);
    curve b = empty_curve();
    // The start point is the centre plus the radius along x, (1 + 2, 1, 0), which is the arc's
    // point at 0 degrees.
    point sp{3, 1, 0};
    ASSERT_EQ(0, N_appcu2(c, x, y, 2.0, 0, 90, &sp, nullptr, 3, last, &b, ws.get()));
    EXPECT_EQ(last, b.polygon->last);
    Curve B(b);
    for (int s = 0; s <= 200; ++s)
        EXPECT_NEAR(2.0, dist(B.at(s * 90 / 200.0), arr(c)), 2e-4);
}

// Follows the callback's convention of 0 for success. Height grows by 0.2 per radian, so the curve
// is not planar and all three coordinates have to be fitted.
int helix_eval(double t, point* p)
{
    p->x = std::cos(t);
    p->y = std::sin(t);
    p->z = 0.2 * t;
    return 0;
}

// Refuses the upper half of the range 0 to 1 by a nonzero return. The point is filled in
// regardless, so the caller has no uninitialised values to read.
int failing_eval(double t, point* p)
{
    p->x = p->y = p->z = 0;
    return t > 0.5 ? 1 : 0;
}

TEST(CallbackApproximation, WithinToleranceOverTheRange)
{
    Workspace ws;
    curve c = empty_curve();
    const double tol = 1e-5;
    ASSERT_EQ(0, N_apppca(helix_eval, 0.5, 4.0, 0, 0, 3, 2, 0, tol, 1.0, 1e-6, &c, ws.get()));
    Curve C(c);
    EXPECT_EQ(0.5, C.a());
    EXPECT_EQ(4.0, C.b());
    // As 997 is prime, no sample strictly inside the range falls on a division of it into fewer
    // equal parts, so evenly spaced knots are not the points being tested.
    for (int s = 0; s <= 997; ++s) {
        double t = 0.5 + 3.5 * s / 997.0;
        point q;
        helix_eval(t, &q);
        EXPECT_LT(dist(C.at(t), arr(q)), tol);
    }
    curve f = empty_curve();
    // The callback's failure must end the approximation and come back as status 1, with the error
    // type set, instead of giving a curve fitted to the zeros.
    EXPECT_EQ(1, N_apppca(failing_eval, 0, 1, 0, 0, 3, 2, 0, tol, 1.0, 1e-6, &f, ws.get()));
    EXPECT_EQ(13, E_errtyp());
}

TEST(RationalApproximation, CircleByPolynomial)
{
    Workspace ws;
    curve circ = empty_curve();
    // The full circle is an exact rational curve of degree 2; the approximation below has to
    // replace it by one without weights, as the check for -DBL_MAX confirms.
    ASSERT_EQ(0, N_concir({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3.0, 0, 360, 2, &circ, ws.get()));
    curve a = empty_curve();
    ASSERT_EQ(0, N_appgca(&circ, 1e-5, 3, 4, 1, &a, ws.get()));
    EXPECT_EQ(-DBL_MAX, a.polygon->points[0].w);
    Curve A(a);
    for (int s = 0; s <= 720; ++s)
        EXPECT_NEAR(3.0, dist(A.at(A.a() + (A.b() - A.a()) * s / 720.0), {0, 0, 0}), 2e-5);
}

TEST(Iges, JoinedCurveRunsThroughThePieces)
{
    Workspace ws;
    curve a = line_curve(ws, {0, 0, 0}, {1, 0, 0});
    curve b = empty_curve();
    // The local axes are turned so that angle 0 lies at (1, 0, 0), where the line ends, and 90 at
    // (2, 1, 0). The pieces therefore meet and can be joined within 1e-9.
    ASSERT_EQ(0, N_concir({1, 1, 0}, {0, -1, 0}, {1, 0, 0}, 1.0, 0, 90, 2, &b, ws.get()));
    curve* parts[2] = {&a, &b};
    curve j = empty_curve();
    // The first argument is the last index of the array, so 1 stands for two curves.
    ASSERT_EQ(0, N_igs102(1, parts, 6, 1e-9, &j, ws.get(), ws.get()));
    Curve J(j);
    // The joined curve has one degree throughout: the line is raised to the arc's degree 2.
    EXPECT_EQ(2, J.p);
    EXPECT_LT(dist(J.at(J.a()), {0, 0, 0}), 1e-15);
    EXPECT_LT(dist(J.at(J.b()), {2, 1, 0}), 1e-14);
    for (int s = 0; s <= 50; ++s) {
        auto p = J.at(J.a() + (J.b() - J.a()) * s / 50.0);
        // Decides by x which piece a sample belongs to. The join is at x = 1, and the small margin
        // sends samples that rounding puts just past it to the line, where y is 0 in any case.
        if (p[0] > 1.0 + 1e-12)
            EXPECT_NEAR(1.0, dist(p, {1, 1, 0}), 1e-13);
        else
            EXPECT_NEAR(0.0, p[1], 1e-13);
    }
    // a gap above the tolerance fails
    curve c = line_curve(ws, {5, 5, 5}, {6, 6, 6});
    curve* gap[2] = {&a, &c};
    curve k = empty_curve();
    EXPECT_EQ(1, N_igs102(1, gap, 6, 1e-6, &k, ws.get(), ws.get()));
    EXPECT_EQ(17, E_errtyp());
}

TEST(Iges, SplineAndConicForms)
{
    Workspace ws;
    // 112: two cubic segments of x = t, y = t^2, z = t^3 in local parameters
    double breaks[3] = {0, 1, 3};
    double co[24] = {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                     1, 1, 0, 0, 1, 2, 1, 0, 1, 3, 3, 1};
    curve s = empty_curve();
    ASSERT_EQ(0, N_igs112(2, breaks, co, &s, ws.get()));
    Curve S(s);
    for (int k = 0; k <= 30; ++k) {
        double t = 3.0 * k / 30;
        EXPECT_LT(dist(S.at(t), {t, t * t, t * t * t}), 1e-11);
    }
    // 104: the ellipse x^2 + 4 y^2 = 4 counter-clockwise from (2, 0) to (-2, 0)
    curve e = empty_curve();
    // The six coefficients belong to x^2, xy, y^2, x, y and 1, followed by the height z = 1.5 and
    // the x and y of the start and end points.
    ASSERT_EQ(0, N_igs104(1, 0, 4, 0, 0, -4, 1.5, 2, 0, -2, 0, 2, &e, ws.get()));
    Curve E(e);
    for (int k = 0; k <= 40; ++k) {
        auto p = E.at(k / 40.0);
        EXPECT_NEAR(0.0, p[0] * p[0] + 4 * p[1] * p[1] - 4, 1e-12);
        // Both halves of the ellipse join these two points. That y is not negative shows the
        // counter-clockwise one was taken.
        EXPECT_GE(p[1], -1e-12);
        EXPECT_NEAR(1.5, p[2], 1e-14);
    }
    // the parabola y = x^2 from (-1, 1) to (2, 4)
    curve p = empty_curve();
    // The coefficients 1 for x^2 and -1 for y say x^2 - y = 0. With no y^2 term the conic is a
    // parabola.
    ASSERT_EQ(0, N_igs104(1, 0, 0, 0, -1, 0, 0, -1, 1, 2, 4, 2, &p, ws.get()));
    Curve P(p);
    EXPECT_LT(dist(P.at(0), {-1, 1, 0}), 1e-14);
    EXPECT_LT(dist(P.at(1), {2, 4, 0}), 1e-14);
    for (int k = 0; k <= 40; ++k) {
        auto q = P.at(k / 40.0);
        EXPECT_NEAR(q[0] * q[0], q[1], 1e-12);
    }
}

TEST(Iges, WindowKeepsTheSurface)
{
    Workspace ws;
    // The vectors hold the points and weights, and rows and wr hold pointers to their rows, as the
    // routine expects. Resizing a row after this would leave the pointers dangling.
    std::vector<std::vector<point>> G(4, std::vector<point>(3));
    std::vector<point*> rows;
    std::vector<std::vector<double>> W(4, std::vector<double>(3, 1.0));
    // A single weight other than 1 makes the surface truly rational, so the cut must treat the
    // weights properly as well.
    W[1][1] = 2.0;
    std::vector<double*> wr;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            G[i][j] = {double(i), double(j), double((i + j) % 2)};
        rows.push_back(G[i].data());
        wr.push_back(W[i].data());
    }
    double Ku[8] = {0, 0, 0, 0, 1, 1, 1, 1}, Kv[6] = {0, 0, 0, 2, 2, 2};
    surface s = empty_surface();
    ASSERT_EQ(0, N_igs128(3, 2, 3, 2, Ku, Kv, wr.data(), rows.data(), nullptr, nullptr, &s,
                          ws.get()));
    // Has to be taken before the call, which cuts s in place and leaves nothing of the full
    // surface to compare with.
    Surface before(s);
    // The window ends inside the domain in u, but in v its upper bound is the domain's own end, 2,
    // so both an inner cut and a cut at the boundary are covered.
    double ur[2] = {0.25, 0.75}, vr[2] = {0.5, 2.0};
    ASSERT_EQ(0, N_igsscp(&s, ur, vr, ws.get()));
    Surface after(s);
    EXPECT_EQ(0.25, after.U.front());
    EXPECT_EQ(0.75, after.U.back());
    EXPECT_EQ(0.5, after.V_.front());
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            // The samples span just the window, from (0.25, 0.5) to (0.75, 2.0). Parameters are
            // kept by the cut, so both surfaces are evaluated at the same u and v.
            double u = 0.25 + 0.5 * i / 8, v = 0.5 + 1.5 * j / 8;
            EXPECT_LT(dist(after.at(u, v), before.at(u, v)), 1e-13);
        }
}

TEST(GridApproximation, ResultKeepsTheDomainAndIsAValidRecord)
{
    // a domain whose end is not reached exactly by a + (b - a): every end
    // knot must still be the domain end, else the result is no clamped record
    Workspace ws;
    std::vector<std::vector<point>> G(4, std::vector<point>(4));
    std::vector<point*> rows;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            G[i][j] = {double(i), double(j), 0.3 * ((i * j) % 3) - 0.1 * i};
        rows.push_back(G[i].data());
    }
    double K[8] = {0.2, 0.2, 0.2, 0.2, 0.9, 0.9, 0.9, 0.9}, range[2] = {0.2, 0.9};
    surface s = empty_surface();
    ASSERT_EQ(0, N_igs128(3, 3, 3, 3, K, K, nullptr, rows.data(), range, range, &s, ws.get()));
    Surface S(s);
    // An offset of zero also selects the routine: N_appgsa has no offset, and N_apposs is called
    // for the other case.
    struct Case {
        const char* name;
        double offset;
    } cases[] = {{"N_appgsa", 0.0}, {"N_apposs", 0.25}};
    for (const Case& c : cases) {
        surface o = empty_surface(), again = empty_surface();
        if (c.offset == 0.0) {
            ASSERT_EQ(0, N_appgsa(&s, 1e-6, 3, 3, 0, &o, ws.get())) << c.name;
            // Feeding the result back in tests that it is accepted as a valid input, which a knot
            // vector with slightly uneven end knots would not be.
            EXPECT_EQ(0, N_appgsa(&o, 1e-6, 3, 3, 0, &again, ws.get())) << c.name;
        } else {
            ASSERT_EQ(0, N_apposs(&s, c.offset, 3, 3, 0, 1e-6, 1e-6, &o, ws.get())) << c.name;
            EXPECT_EQ(0, N_apposs(&o, c.offset, 3, 3, 0, 1e-6, 1e-6, &again, ws.get())) << c.name;
        }
        for (const knotvector* kv : {o.knotvector_u, o.knotvector_v})
            for (int i = 0; i <= 3; ++i) {
                EXPECT_EQ(0.2, kv->knots[i]) << c.name << " " << i;
                EXPECT_EQ(0.9, kv->knots[kv->last - i]) << c.name << " " << i;
            }
        // The offset result is meant to lie 0.25 away from the surface, so comparing points makes
        // sense just for the plain approximation.
        if (c.offset == 0.0) {
            Surface A(o);
            for (int i = 0; i <= 7; ++i)
                for (int j = 0; j <= 7; ++j) {
                    double u = 0.2 + 0.7 * i / 7, v = 0.2 + 0.7 * j / 7;
                    EXPECT_LT(dist(A.at(u, v), S.at(u, v)), 1e-6);
                }
        }
    }
}

TEST(Sweeps, TranslationalAndSwungContainTheirCurves)
{
    Workspace ws;
    curve traj = empty_curve();
    ASSERT_EQ(0, N_concir({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 0, 120, 2, &traj, ws.get()));
    // The profile starts at (2, 0, 0), which is also the trajectory's point at 0 degrees. Because
    // of this common point both curves lie on the swept surface, the trajectory at v = 0 and the
    // profile at the trajectory's start.
    curve prof = line_curve(ws, {2, 0, 0}, {2, 0, 1});
    surface t = empty_surface();
    ASSERT_EQ(0, N_asctsw(&traj, &prof, &t, ws.get()));
    Surface T(t);
    Curve Tr(traj), Pr(prof);
    for (int k = 0; k <= 10; ++k) {
        double u = Tr.a() + (Tr.b() - Tr.a()) * k / 10;
        EXPECT_LT(dist(T.at(u, 0), Tr.at(u)), 1e-13);
        EXPECT_LT(dist(T.at(Tr.a(), k / 10.0), Pr.at(k / 10.0)), 1e-13);
    }
    // swung: a profile in xz turned by a trajectory in xy (unit circle):
    // a surface of revolution
    curve unit = empty_curve();
    ASSERT_EQ(0, N_concir({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0, 360, 2, &unit, ws.get()));
    surface w = empty_surface();
    ASSERT_EQ(0, N_ascswu(&prof, &unit, 1.0, &w, ws.get()));
    Surface Wn(w);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            // The first parameter follows the profile, 0 to 1, and the second the circle, in
            // degrees. The profile is the line x = 2 with rising z, so the surface is a cylinder
            // of radius 2 whose height equals the first parameter.
            auto p = Wn.at(i / 10.0, 360.0 * j / 10);
            EXPECT_NEAR(2.0, std::hypot(p[0], p[1]), 1e-13);
            EXPECT_NEAR(i / 10.0, p[2], 1e-13);
        }
}

TEST(Sweeps, ProfileSweptAlongAnArcStaysWithinTolerance)
{
    Workspace ws;
    // a unit circle profile about the start of a quarter-circle trajectory
    // of radius 5 in the xz plane: a piece of a torus
    curve traj = empty_curve();
    ASSERT_EQ(0, N_concir({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 5.0, 0, 90, 2, &traj, ws.get()));
    curve prof = empty_curve();
    // The profile lies in the xy plane, at right angles to the trajectory, which leaves (5, 0, 0)
    // in the z direction.
    ASSERT_EQ(0, N_concir({5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0, 360, 2, &prof, ws.get()));
    surface s = empty_surface();
    const double tol = 1e-4;
    ASSERT_EQ(0, N_ascsws(&traj, &prof, {0, 1, 0}, 0, nullptr, 0, 0.0, 3, 1, tol, &s, ws.get()));
    Surface S(s);
    for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 24; ++j) {
            double u = S.U.front() + (S.U.back() - S.U.front()) * i / 24;
            double v = S.V_.front() + (S.V_.back() - S.V_.front()) * j / 24;
            auto p = S.at(u, v);
            // distance from the trajectory circle (radius 5 about y in xz)
            double rho = std::hypot(p[0], p[2]);
            EXPECT_NEAR(1.0, std::hypot(rho - 5.0, p[1]), 10 * tol);
        }
}

TEST(Sweeps, ASweepAfterOtherSweepsAndSkinsIsAsOnAThreadOfItsOwn)
{
    // Sweeps and skins make their sections over curves the thread set aside
    // from earlier ones: circles and lines, scaled or not, at tolerances
    // taking more rounds or fewer, each sweep met after the others (and
    // after a skin of many sections) gives the surface it gives on a thread
    // that ran nothing before, to the bit.
    Workspace keep;
    curve traj = empty_curve();
    ASSERT_EQ(0, N_concir({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 5.0, 0, 90, 2, &traj, keep.get()));
    curve circle = empty_curve();
    ASSERT_EQ(0, N_concir({5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0, 360, 2, &circle, keep.get()));
    curve line = line_curve(keep, {5, 0, 0}, {5.5, 1, 0.25});
    curve law = line_curve(keep, {1, 0, 0}, {2, 0, 0});
    struct Case {
        const char* what;
        curve* profile;
        curve* scale;
        double tol;
    } const cases[] = {
        {"circle", &circle, nullptr, 1e-4},
        {"line", &line, nullptr, 1e-7},
        {"circle scaled", &circle, &law, 1e-6},
        {"line scaled", &line, &law, 1e-3},
        {"circle, fine", &circle, nullptr, 1e-8},
    };
    // Resets the target and returns the status instead of asserting, because it also runs on other
    // threads, where the test body judges the result after the join.
    auto sweep = [&](const Case& c, Workspace& ws, surface& s) {
        s = empty_surface();
        return N_ascsws(&traj, c.profile, {0, 1, 0}, 0, c.scale, 0, 0.0, 3, 1, c.tol, &s, ws.get());
    };
    auto skin = [&](Workspace& ws) {
        // The vector has its full size from the start, since ptr keeps addresses of its elements
        // and growing it would move them. The radii go from 1 to 1.39.
        std::vector<curve> secs(40, empty_curve());
        std::vector<curve*> ptr;
        for (size_t k = 0; k < secs.size(); ++k) {
            EXPECT_EQ(0, N_concir({0, 0, double(k)}, {1, 0, 0}, {0, 1, 0}, 1.0 + 0.01 * k, 0, 360, 2, &secs[k],
                                  ws.get()));
            ptr.push_back(&secs[k]);
        }
        surface s = empty_surface();
        EXPECT_EQ(0, N_ascsbc(ptr.data(), int(secs.size()) - 1, nullptr, 0, nullptr, nullptr, nullptr, 3, 0.0, 1,
                              nullptr, nullptr, &s, ws.get(), ws.get()));
    };
    size_t const count = sizeof cases / sizeof cases[0];
    // One workspace for each reference surface: they are made on threads that are gone by the time
    // of the comparison, and have to stay alive until the test ends.
    std::vector<Workspace> alone(count);
    std::vector<surface> fresh(count, empty_surface());
    for (size_t i = 0; i < count; ++i) {
        short status = 1;
        // Joining at once runs the threads one after another. The status starts at 1, so a sweep
        // that does not report success fails the assertion below.
        std::thread([&] { status = sweep(cases[i], alone[i], fresh[i]); }).join();
        ASSERT_EQ(0, status) << cases[i].what;
    }
    // The second round puts a skin of 40 sections before the sweeps, so the first sweep also meets
    // the leftovers of something larger than itself.
    for (bool const skinFirst : {false, true}) {
        Workspace ws;
        if (skinFirst)
            skin(ws);
        for (size_t r = 0; r < 2 * count; ++r) {
            // Forward, then backward: each case after every other one.
            size_t const i = r < count ? r : 2 * count - 1 - r;
            surface s = empty_surface();
            ASSERT_EQ(0, sweep(cases[i], ws, s)) << cases[i].what;
            EXPECT_TRUE(spxb::same_surface_bits(fresh[i], s)) << cases[i].what << (skinFirst ? ", after a skin" : "");
        }
    }
}

TEST(NSidedPatch, PatchesMeetTheBoundaries)
{
    Workspace ws;
    curve a = line_curve(ws, {0, 0, 0}, {2, 0, 0});
    curve b = line_curve(ws, {2, 0, 0}, {0, 2, 1});
    curve c = line_curve(ws, {0, 2, 1}, {0, 0, 0});
    curve* B[3] = {&a, &b, &c};
    surface* out = nullptr;
    // The 2 is the last index of the three boundaries. The routine creates the array of patches
    // itself and hands it back through out, one patch for each boundary here.
    ASSERT_EQ(0, N_ascnpi(B, nullptr, 2, 0.0, nullptr, nullptr, 0, &out, ws.get(), ws.get()));
    ASSERT_NE(nullptr, out);
    // The mean of the three corners (0,0,0), (2,0,0) and (0,2,1). All three patches must have it
    // as their corner at (0, 1).
    std::array<double, 3> centre{2.0 / 3, 2.0 / 3, 1.0 / 3};
    Curve CA(a), CB(b);
    for (int i = 0; i < 3; ++i) {
        Surface S(out[i]);
        EXPECT_LT(dist(S.at(0, 1), centre), 1e-14);
        if (i == 0)
            for (int k = 0; k <= 10; ++k) {
                // The first patch sits at the corner (2, 0, 0) shared by a and b. Its side v = 0
                // follows the second half of a, from the midpoint to that corner, and its side u =
                // 1 the first half of b.
                EXPECT_LT(dist(S.at(k / 10.0, 0), CA.at(0.5 + 0.5 * k / 10.0)), 1e-13);
                EXPECT_LT(dist(S.at(1, k / 10.0), CB.at(0.5 * k / 10.0)), 1e-13);
            }
    }
}

TEST(EndPointMove, EndGoesToTheTargetAndTheStartStays)
{
    Workspace ws;
    curve c = empty_curve();
    std::vector<point> P{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}};
    ASSERT_EQ(0, N_fitgch(P.data(), 5, 3, nullptr, 0, nullptr, 0, 1, &c, ws.get()));
    Curve before(c);
    // Input and output are the same curve, so the original has to be kept in before for the
    // comparison.
    ASSERT_EQ(0, N_curmep(&c, {5, 1.2, 0.1}, 2, 1.5, 1, {5, 1.2, 0.1}, 1, &c, ws.get(), ws.get()));
    Curve after(c);
    EXPECT_EQ(0.0, dist(after.at(1.0), {5, 1.2, 0.1}));
    EXPECT_EQ(0.0, dist(after.at(0.0), {0, 0, 0}));
    // The change must stay local: at 0.2 the curve is where it was, although its end has moved by
    // about 0.22.
    EXPECT_LT(dist(after.at(0.2), before.at(0.2)), 1e-12);
}

TEST(CrossBoundary, DerivativeCurveOfAPatch)
{
    Workspace ws;
    std::vector<std::vector<point>> G(3, std::vector<point>(4));
    std::vector<point*> rows;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j)
            G[i][j] = {double(i), double(j), 0.5 * i * j - 0.2 * j * j};
        rows.push_back(G[i].data());
    }
    surface s = empty_surface();
    ASSERT_EQ(0, N_fitgsi(rows.data(), 2, 3, 2, 3, 1, &s, ws.get()));
    Surface S(s);
    // The code names the boundary: 1 and 2 are the low and high ends of u, 3 and 4 those of v.
    for (short code = 1; code <= 4; ++code) {
        curve d = empty_curve();
        ASSERT_EQ(0, N_symcbr(&s, code, &d, ws.get()));
        Curve D(d);
        const double h = 1e-6;
        for (int k = 0; k <= 10; ++k) {
            double t = k / 10.0;
            std::array<double, 3> fd;
            auto diff = [&](std::array<double, 3> a, std::array<double, 3> b) {
                return std::array<double, 3>{(b[0] - a[0]) / h, (b[1] - a[1]) / h, (b[2] - a[2]) / h};
            };
            // The differences are one-sided so that no sample leaves the domain 0 to 1. They are
            // taken towards increasing u or v at the high ends too, so the derivative has the same
            // sense on opposite boundaries. The step of 1e-6 explains the loose tolerance.
            if (code == 1)
                fd = diff(S.at(0, t), S.at(h, t));
            else if (code == 2)
                fd = diff(S.at(1 - h, t), S.at(1, t));
            else if (code == 3)
                fd = diff(S.at(t, 0), S.at(t, h));
            else
                fd = diff(S.at(t, 1 - h), S.at(t, 1));
            EXPECT_LT(dist(D.at(t), fd), 1e-4) << code;
        }
    }
}

// Tangent breaks along long chains: a zigzag of 400 legs breaks at every
// corner, a half circle of rational arcs (joins of full multiplicity) at none.
TEST(Processing, TangentBreaksAlongLongChains)
{
    Workspace ws;
    std::vector<point> zig;
    // The points alternate between y = 0 and y = 1, so every inner corner turns by 90 degrees. 401
    // points give 400 legs, one piece for each, and 399 as the last index.
    for (int i = 0; i <= 400; ++i)
        zig.push_back({double(i), double(i % 2), 0});
    curve poly = empty_curve();
    ASSERT_EQ(0, N_igs106(int(zig.size()) - 1, zig.data(), 6, &poly, ws.get())); // the last index
    double** pieces = nullptr;
    int last = -1;
    ASSERT_EQ(0, N_curg1s(&poly, 1.0, &pieces, &last, ws.get()));
    ASSERT_EQ(399, last);
    for (int k = 0; k <= last; ++k)
        EXPECT_EQ(double(k + 1), pieces[k][1]);
    curve circ = empty_curve();
    ASSERT_EQ(0, N_concir({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0, 180, 2, &circ, ws.get()));
    // Reuses pieces and last from the zigzag. A last index of 0 means one piece, the whole curve,
    // even though its knots alone would allow breaks at the joins.
    ASSERT_EQ(0, N_curg1s(&circ, 1.0, &pieces, &last, ws.get()));
    EXPECT_EQ(0, last);
}

// Corners just under and just over the angle: turns of 0.99 and 1.01 degrees,
// none, and a reversal; only the last three joins but one break.
TEST(Processing, TangentBreaksJustOverTheAngle)
{
    Workspace ws;
    double const deg = M_PI / 180.0;
    // The turns at joins 1 to 5 are 0.99, 1.01, 0, 180 and 0 degrees. With a limit of 1 degree the
    // first is passed over, and the reversal must not be mistaken for a straight join.
    double const headings[] = {0.0, 0.99, 2.0, 2.0, 182.0, 182.0}; // of legs 0 to 5
    std::vector<point> P{{0, 0, 0}};
    // Every leg has unit length and starts where the previous one ended, at back().
    for (double h : headings)
        P.push_back({P.back().x + std::cos(h * deg), P.back().y + std::sin(h * deg), 0});
    curve poly = empty_curve();
    ASSERT_EQ(0, N_igs106(int(P.size()) - 1, P.data(), 6, &poly, ws.get()));
    double** pieces = nullptr;
    int last = -1;
    ASSERT_EQ(0, N_curg1s(&poly, 1.0, &pieces, &last, ws.get()));
    ASSERT_EQ(2, last); // at the turn of 1.01 degrees (join 2) and the reversal (join 4)
    EXPECT_EQ(0.0, pieces[0][0]);
    EXPECT_EQ(2.0, pieces[0][1]);
    EXPECT_EQ(4.0, pieces[1][1]);
    EXPECT_EQ(6.0, pieces[2][1]);
}

TEST(Processing, TangentBreaksProjectionAndMeasures)
{
    Workspace ws;
    // The first three points lie on one line, so the join at parameter 1 is no break. The right
    // angle at parameter 2 is, which leaves the pieces 0 to 2 and 2 to 3.
    point P[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    curve poly = empty_curve();
    ASSERT_EQ(0, N_igs106(3, P, 6, &poly, ws.get()));
    double** pieces = nullptr;
    int last = -1;
    ASSERT_EQ(0, N_curg1s(&poly, 1.0, &pieces, &last, ws.get()));
    ASSERT_EQ(1, last);
    EXPECT_EQ(0.0, pieces[0][0]);
    EXPECT_EQ(2.0, pieces[0][1]);
    EXPECT_EQ(3.0, pieces[1][1]);
    curve circ = empty_curve();
    ASSERT_EQ(0, N_concir({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0, 180, 2, &circ, ws.get()));
    double t = 0;
    point foot;
    int found = 0;
    // The foot lies 2 away from the point. A limit of -1 does not restrict the search, while 0.5
    // further down excludes this foot; the status is 0 in both cases, and found tells them apart.
    ASSERT_EQ(0, N_gprgcp(&circ, {0, 3, 0}, -1.0, 1e-6, 1e-5, nullptr, &t, &foot, &found, ws.get()));
    EXPECT_EQ(1, found);
    EXPECT_LT(dist(arr(foot), {0, 1, 0}), 1e-10);
    ASSERT_EQ(0, N_gprgcp(&circ, {0, 3, 0}, 0.5, 1e-6, 1e-5, nullptr, &t, &foot, &found, ws.get()));
    EXPECT_EQ(0, found);
    double L = -1.0, par = 0;
    // L goes in as -1 and comes back as the whole length, here pi. The 0.5 asks for the parameter
    // at half of it, which on this half circle is the top point.
    ASSERT_EQ(0, N_gprpal(&circ, 0.5, 0.005, 1e-6, 2, &L, &par, nullptr));
    EXPECT_NEAR(M_PI, L, 1e-10);
    Curve C(circ);
    EXPECT_LT(dist(C.at(par), {0, 1, 0}), 1e-9);
    // the unit square: area 1, both mean iso lengths 1
    curve a = line_curve(ws, {0, 0, 0}, {1, 0, 0});
    curve b = line_curve(ws, {0, 1, 0}, {1, 1, 0});
    surface sq = empty_surface();
    ASSERT_EQ(0, N_cmsrls(&a, &b, 2, &sq, ws.get(), ws.get()));
    double m1, m2, m3;
    ASSERT_EQ(0, N_gprsme(&sq, &m1, &m2, &m3));
    EXPECT_NEAR(1.0, m1, 1e-12);
    EXPECT_NEAR(1.0, m2, 1e-12);
    EXPECT_NEAR(1.0, m3, 1e-12);
    double u, v;
    ASSERT_EQ(0, N_gprsin(&sq, {0.3, 0.6, 2}, 0.5, 0.5, 1e-3, 1e-3, &u, &v, &foot));
    // On this square u is x and v is y, and the point lies straight above it, so its projection
    // has just the point's own x and y as parameters.
    EXPECT_NEAR(0.3, u, 1e-12);
    EXPECT_NEAR(0.6, v, 1e-12);
}

TEST(Processing, ArcLengthReparameterization)
{
    Workspace ws;
    std::vector<point> P{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 1}, {6, 1, 1}};
    curve c = empty_curve();
    ASSERT_EQ(0, N_fitgch(P.data(), 4, 3, nullptr, 0, nullptr, 0, 3, &c, ws.get()));
    curve r = empty_curve();
    ASSERT_EQ(0, N_gprcap(&c, 1e-4, &r, ws.get()));
    Curve R(r);
    EXPECT_EQ(0.0, R.a());
    // equal parameter steps are equal lengths
    double L = R.b();
    for (int k = 1; k <= 10; ++k) {
        double len = 0;
        // Measures stretch k by 200 short chords, from L * (k - 1) / 10 to L * k / 10. Chords come
        // out slightly short; the tolerance amounts to 2 percent of a stretch.
        for (int s = 0; s < 200; ++s)
            len += dist(R.at(L * (k - 1 + s / 200.0) / 10), R.at(L * (k - 1 + (s + 1) / 200.0) / 10));
        EXPECT_NEAR(L / 10, len, 2e-3 * L);
    }
}

}  // namespace

namespace {

// The boundaries of a sub-domain given by their corners: u low, u high (lines
// along v), v low, v high (lines along u), as parameter-space lines.
struct SubDomain {
    curve lines[4];
    // Each pair is a parameter-space curve and an optional space curve, nullptr for none. The
    // first entries point into this object's own lines, so a test can replace lines[k] in place,
    // but a copied SubDomain would still point into the original.
    curve* pairs[4][2];
    SubDomain(Workspace& ws, double u0, double u1, double v0, double v1)
    {
        lines[0] = line_curve(ws, {u0, v0, 0}, {u0, v1, 0});
        lines[1] = line_curve(ws, {u1, v0, 0}, {u1, v1, 0});
        lines[2] = line_curve(ws, {u0, v0, 0}, {u1, v0, 0});
        lines[3] = line_curve(ws, {u0, v1, 0}, {u1, v1, 0});
        for (int k = 0; k < 4; ++k) {
            pairs[k][0] = &lines[k];
            pairs[k][1] = nullptr;
        }
    }
    // Passes on both surfaces as they are and returns the routine's status, so tests of refusals
    // can hand in a null result.
    short approximate(surface* s, surface* result, Workspace& ws)
    {
        return N_appsbs(pairs[0], pairs[1], pairs[2], pairs[3], s, result, nullptr, nullptr, ws.get());
    }
};

} // namespace

TEST(SubSurface, MatchesTheSurfaceOverARectangle)
{
    // The last case gives the high boundaries first and every line reversed:
    // directions and order come from the curves.
    struct Case {
        bool rational;
        double u0, u1, v0, v1;
    } const cases[] = {{false, 0.2, 0.7, 0.3, 0.9}, {true, 0.2, 0.7, 0.3, 0.9}, {false, 0.6, 0.1, 0.8, 0.2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rational << " " << k.u0 << " " << k.v0);
        Workspace ws;
        surface s = bumpy_surface(ws, k.rational);
        ASSERT_NE(nullptr, s.net);
        Surface S(s);
        SubDomain d(ws, k.u0, k.u1, k.v0, k.v1);
        surface r = empty_surface();
        ASSERT_EQ(0, d.approximate(&s, &r, ws));
        Surface R(r);
        // The sub-surface has an ascending domain whichever way the boundaries were given: u0 =
        // 0.6 with u1 = 0.1 must still give 0.1 to 0.6.
        const double ulo = std::min(k.u0, k.u1), uhi = std::max(k.u0, k.u1);
        const double vlo = std::min(k.v0, k.v1), vhi = std::max(k.v0, k.v1);
        EXPECT_EQ(ulo, R.U.front());
        EXPECT_EQ(uhi, R.U.back());
        EXPECT_EQ(vlo, R.V_.front());
        EXPECT_EQ(vhi, R.V_.back());
        for (int i = 0; i <= 24; ++i)
            for (int j = 0; j <= 24; ++j) {
                // Sub-surface and surface share their parameters, so the same u and v must give
                // the same point in both.
                double u = ulo + (uhi - ulo) * i / 24.0, v = vlo + (vhi - vlo) * j / 24.0;
                EXPECT_LT(dist(R.at(u, v), S.at(u, v)), 2e-6) << u << " " << v;
            }
    }
}

TEST(SubSurface, CurvedBoundaryInParameterSpace)
{
    // The u low boundary bows out to u = 0.05 at mid height: the sub-surface
    // at (0.2, v) is the surface at the bowed curve's point.
    Workspace ws;
    surface s = bumpy_surface(ws, false);
    ASSERT_NE(nullptr, s.net);
    Surface S(s);
    SubDomain d(ws, 0.2, 0.7, 0.3, 0.9);
    // The middle pole has to overshoot, since the curve goes just half way to it: at t = 0.5 u is
    // 0.25 * 0.2 + 0.5 * (-0.1) + 0.25 * 0.2 = 0.05. The v poles are evenly spaced, so v is 0.3 +
    // 0.6 t.
    std::vector<point> P{{0.2, 0.3, 0}, {-0.1, 0.6, 0}, {0.2, 0.9, 0}};
    double U[6] = {0, 0, 0, 1, 1, 1}, range[2] = {0, 1};
    curve bow = empty_curve();
    ASSERT_EQ(0, N_igs126(2, 2, U, nullptr, P.data(), range, &bow, ws.get()));
    // The pairs point at lines[0], so overwriting it is enough to swap the boundary.
    d.lines[0] = bow;
    surface r = empty_surface();
    ASSERT_EQ(0, d.approximate(&s, &r, ws));
    Surface R(r);
    Curve B(bow);
    for (int i = 0; i <= 20; ++i) {
        double t = i / 20.0;
        auto uv = B.at(t);
        // The sub-surface keeps the corner's parameter 0.2 for this boundary, though its points
        // come from where the bow runs on the surface. The opposite, straight boundary must not be
        // affected.
        EXPECT_LT(dist(R.at(0.2, 0.3 + 0.6 * t), S.at(uv[0], uv[1])), 2e-6) << t;
        EXPECT_LT(dist(R.at(0.7, 0.3 + 0.6 * t), S.at(0.7, 0.3 + 0.6 * t)), 2e-6) << t;
    }
}

TEST(SubSurface, SpaceCurvesPullTheirBoundaryAndBlendAcross)
{
    // The unit plane z = 0 (x = u, y = v); the u low boundary's space curve
    // lies 0.05 above it, so the sub-surface rises linearly towards it.
    Workspace ws;
    point row0[2] = {{0, 0, 0}, {0, 1, 0}}, row1[2] = {{1, 0, 0}, {1, 1, 0}};
    point* poles[2] = {row0, row1};
    double K[4] = {0, 0, 1, 1}, range[2] = {0, 1};
    surface plane = empty_surface();
    ASSERT_EQ(0, N_igs128(1, 1, 1, 1, K, K, nullptr, poles, range, range, &plane, ws.get()));
    SubDomain d(ws, 0.2, 0.7, 0.3, 0.9);
    curve lifted = line_curve(ws, {0.2, 0.9, 0.05}, {0.2, 0.3, 0.05});  // against the boundary's sense
    // Adds a space curve to the u low boundary alone; the other three pairs keep nullptr and take
    // their shape from the plane and the lifted corners.
    d.pairs[0][1] = &lifted;
    surface r = empty_surface();
    ASSERT_EQ(0, d.approximate(&plane, &r, ws));
    Surface R(r);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            double u = 0.2 + 0.5 * i / 10.0, v = 0.3 + 0.6 * j / 10.0;
            auto p = R.at(u, v);
            EXPECT_NEAR(u, p[0], 1e-9);
            EXPECT_NEAR(v, p[1], 1e-9);
            // The lift fades evenly across u and does not depend on v: 0.05 at u = 0.2, 0.025 at u
            // = 0.45 and 0 at u = 0.7.
            EXPECT_NEAR(0.05 * (1 - i / 10.0), p[2], 1e-9);
        }
}

TEST(SubSurface, OpenOrMisplacedBoundariesAreRefused)
{
    Workspace ws;
    surface s = bumpy_surface(ws, false);
    ASSERT_NE(nullptr, s.net);
    surface r = empty_surface();
    SubDomain open(ws, 0.2, 0.7, 0.3, 0.9);
    // The u boundaries still end at v = 0.9, so the v high line at 0.95 leaves the outline open at
    // two corners.
    open.lines[3] = line_curve(ws, {0.2, 0.95, 0}, {0.7, 0.95, 0});  // misses the u boundaries' ends
    EXPECT_EQ(1, open.approximate(&s, &r, ws));
    // The u range runs on to 1.5, beyond the surface, and the next case has equal u bounds and so
    // no width at all.
    SubDomain outside(ws, 0.5, 1.5, 0.3, 0.9);
    EXPECT_EQ(1, outside.approximate(&s, &r, ws));
    SubDomain flat(ws, 0.5, 0.5, 0.3, 0.9);
    EXPECT_EQ(1, flat.approximate(&s, &r, ws));
    // The outline itself is valid here, so the two refusals below come from the null arguments
    // alone: a missing boundary pair, then a missing result surface.
    SubDomain fine(ws, 0.2, 0.7, 0.3, 0.9);
    EXPECT_EQ(1, N_appsbs(fine.pairs[0], nullptr, fine.pairs[2], fine.pairs[3], &s, &r, nullptr, nullptr, ws.get()));
    EXPECT_EQ(1, fine.approximate(&s, nullptr, ws));
}
