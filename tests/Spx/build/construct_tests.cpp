// Constructions contain their defining curves; circles are exact; extension
// continues the same polynomial; IGES forms reproduce their data.
#include "build_eval.h"
#include "spx/skin_into.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace spxb;

namespace {

// A non-rational curve record on the workspace from poles and knots.
curve make_curve(Workspace& ws, int degree, const std::vector<std::array<double, 3>>& P,
                 const std::vector<double>& U)
{
    std::vector<point> pts;
    for (auto& p : P)
        pts.push_back({p[0], p[1], p[2]});
    curve c = empty_curve();
    // The range is the curve's whole domain. For degree 3 and knots 0 0 0 0 0.4 1 1 1 1 it runs
    // from U[3] = 0 to U[5] = 1.
    double range[2] = {U[degree], U[U.size() - 1 - degree]};
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a curve. The null argument asks for no weights. U must hold P.size() + degree + 1
    // knots.
    EXPECT_EQ(0, N_igs126(int(P.size()) - 1, short(degree), const_cast<double*>(U.data()), nullptr,
                          pts.data(), range, &c, ws.get()));
    return c;
}

// The ruled surface s runs along a at v = 0 and along b (within tol) at v = 1.
void expect_ruled_between(const surface& s, const curve& a, const curve& b, double tol)
{
    // All three are evaluated at the same u, so the curves and the surface must share the domain
    // [0, 1]. Only b gets the caller's tolerance: when nearly equal knots are merged, a's knot is
    // the one kept.
    Surface S(s);
    Curve A(a), B(b);
    for (int k = 0; k <= 50; ++k) {
        double u = k / 50.0;
        EXPECT_LT(dist(S.at(u, 0), A.at(u)), 1e-12);
        EXPECT_LT(dist(S.at(u, 1), B.at(u)), tol);
    }
}

// Checks the arc against plain trigonometry in four ways: pole count, middle weight, distance from
// the centre on a dense sampling, and the position of the sector ends.
TEST(Circle, RadiusExactAndSectorsAsTheCorrectorExpects)
{
    // The expected count is the sweep divided by 90 degrees, rounded up: 90 gives 1, 90.0001 gives
    // 2, and 45 to 300, a sweep of 255, gives 3.
    struct Case {
        double start, end;
        int sectors;
    } cases[] = {{0, 90, 1}, {0, 90.0001, 2}, {10, 190, 2}, {-30, 240, 3}, {0, 360, 4}, {45, 300, 3}};
    // Angle 0 points along z and 90 degrees along x, so the arc lies in the plane y = -2. This is
    // why sin goes with x and cos with z in the expected sector ends.
    point c{1, -2, 3}, x{0, 0, 1}, y{1, 0, 0};
    const double r = 2.5;
    for (auto& k : cases) {
        Workspace ws;
        curve cv = empty_curve();
        ASSERT_EQ(0, N_concir(c, x, y, r, k.start, k.end, 2, &cv, ws.get()));
        // A sector is a quadratic with three poles and shares its end pole with the next one. Four
        // sectors have nine poles, so the last index is 8.
        EXPECT_EQ(2 * k.sectors, cv.polygon->last) << k.start << " " << k.end;
        Curve C(cv);
        // The middle pole of a quadratic arc has the cosine of half the sector angle as its
        // weight. For a 90 degree sector that is cos 45, about 0.7071.
        double w = std::cos((k.end - k.start) / k.sectors / 2 * M_PI / 180);
        EXPECT_NEAR(w, cv.polygon->points[1].w, 1e-15);
        // 997 is not divisible by 2, 3 or 4, so apart from the two ends the samples fall inside
        // the sectors. The joints are covered by the loop further down.
        for (int s = 0; s <= 997; ++s) {
            auto p = C.at(C.a() + (C.b() - C.a()) * s / 997.0);
            EXPECT_NEAR(r, dist(p, arr(c)), 1e-14 * r);
            // the point stays in the plane of the axes
            EXPECT_NEAR(c.y, p[1], 1e-14);
        }
        // sector ends at equal angle steps
        for (int s = 0; s <= k.sectors; ++s) {
            // For 10 to 190 degrees in two sectors the ends are expected at 10, 100 and 190
            // degrees, reached at equal steps of the parameter as well.
            double a = (k.start + (k.end - k.start) * s / k.sectors) * M_PI / 180;
            std::array<double, 3> e{c.x + r * std::sin(a), c.y, c.z + r * std::cos(a)};
            EXPECT_LT(dist(C.at(C.a() + (C.b() - C.a()) * s / k.sectors), e), 1e-13);
        }
    }
}

TEST(Conic, QuarterCircleIsOneSegment)
{
    // The cosine of 45 degrees serves twice: as both coordinates of the point halfway along the
    // arc and as the expected weight of the middle pole.
    const double h = std::sqrt(0.5);
    Workspace ws;
    curve c = empty_curve();
    // The points are given as start, start tangent, end, end tangent and one more point on the
    // arc. That last point settles which conic with these tangents is meant.
    ASSERT_EQ(0, N_conarc({1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {h, h, 0}, &c, ws.get()));
    EXPECT_EQ(2, c.polygon->last);
    EXPECT_NEAR(h, c.polygon->points[1].w, 1e-14);
    Curve C(c);
    for (int s = 0; s <= 100; ++s)
        EXPECT_NEAR(1.0, dist(C.at(s / 100.0), {0, 0, 0}), 1e-14);
    // an arc of 240 degrees has a negative middle weight and is split in two
    const double cs = -0.5, sn = std::sqrt(0.75);
    curve e = empty_curve();
    // The end point lies at 240 degrees, (-0.5, -0.866), with the tangent (0.866, -0.5) there. The
    // extra point lies at 120 degrees and makes the conic take the long way round.
    ASSERT_EQ(0, N_conarc({1, 0, 0}, {0, 1, 0}, {cs, -sn, 0}, {sn, cs, 0}, {cs, sn, 0}, &e, ws.get()));
    // Two quadratic segments sharing their joint have five poles, so the last index is 4.
    EXPECT_EQ(4, e.polygon->last);
    Curve E(e);
    for (int s = 0; s <= 100; ++s)
        EXPECT_NEAR(1.0, dist(E.at(s / 100.0), {0, 0, 0}), 1e-14);
}

// The curves differ in degree (3 and 2) and only the first has an interior knot, at 0.4. The
// surface has to bring both to one degree and one knot vector without changing either shape.
TEST(Ruled, ContainsBothCurves)
{
    Workspace ws;
    curve a = make_curve(ws, 3, {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}, {4, 1, 0}},
                         {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
    curve b = make_curve(ws, 2, {{0, 0, 2}, {2, 2, 2}, {4, 0, 2}}, {0, 0, 0, 1, 1, 1});
    surface s = empty_surface();
    ASSERT_EQ(0, N_cmsrls(&a, &b, 2, &s, ws.get(), ws.get()));
    expect_ruled_between(s, a, b, 1e-12);
}

TEST(Ruled, NearlyEqualKnotsOfTheTwoCurvesBecomeOne)
{
    // interior knots 4e-10 apart (within 1e-9 of the domain length) are one
    // knot of the surface, not a sliver span
    Workspace ws;
    const std::vector<std::array<double, 3>> P{{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}, {4, 1, 0}};
    // The second curve has the first one's poles moved by 2 in z, so apart from the interior knot
    // the two agree in everything that could add knots to the surface.
    std::vector<std::array<double, 3>> Q = P;
    for (auto& q : Q)
        q[2] = 2;
    curve a = make_curve(ws, 3, P, {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
    curve b = make_curve(ws, 3, Q, {0, 0, 0, 0, 0.4 + 4e-10, 1, 1, 1, 1});
    surface s = empty_surface();
    ASSERT_EQ(0, N_cmsrls(&a, &b, 2, &s, ws.get(), ws.get()));
    // Five poles of degree 3 need nine knots, last index 8. Had both interior knots been kept,
    // there would be ten knots and six poles.
    ASSERT_EQ(8, s.knotvector_u->last);
    // Exact equality: the merged knot is the first curve's own value, not a mean of the two.
    EXPECT_EQ(0.4, s.knotvector_u->knots[4]);
    EXPECT_EQ(4, s.net->last_u);
    // The bound is looser than in the test above, because b is evaluated on its own knot 0.4 +
    // 4e-10 while the surface uses 0.4.
    expect_ruled_between(s, a, b, 1e-8);
}

// The profile lies in the plane y = 0 and turns about the z axis. It runs along u and the rotation
// along v.
TEST(Revolution, ProfileTurnsAboutTheAxis)
{
    Workspace ws;
    curve prof = make_curve(ws, 2, {{1, 0, 0}, {2, 0, 1}, {1, 0, 2}}, {0, 0, 0, 1, 1, 1});
    surface s = empty_surface();
    ASSERT_EQ(0, N_cmsrev(&prof, {0, 0, 0}, {0, 0, 1}, 360, 2, &s, ws.get()));
    Surface S(s);
    Curve P(prof);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 36; ++j) {
            // The v range is read from the knots, since the test makes no assumption about how the
            // library parametrises the turn.
            double u = i / 10.0, v = S.V_.front() + (S.V_.back() - S.V_.front()) * j / 36.0;
            auto q = S.at(u, v), p = P.at(u);
            // A turn about z keeps the distance from the axis and the height. Comparing just these
            // two checks the surface at any angle without knowing which angle belongs to v.
            EXPECT_NEAR(std::hypot(p[0], p[1]), std::hypot(q[0], q[1]), 1e-13);
            EXPECT_NEAR(p[2], q[2], 1e-13);
        }
    // The low end of v must be the profile itself, not yet turned.
    for (int i = 0; i <= 10; ++i)
        EXPECT_LT(dist(S.at(i / 10.0, S.V_.front()), P.at(i / 10.0)), 1e-14);
    // the same through the IGES 120 form over 90 to 180 degrees
    surface t = empty_surface();
    // Turning starts at 90 degrees, so the profile's first point (1, 0, 0) must appear at (0, 1,
    // 0) at the low end of both parameters.
    ASSERT_EQ(0, N_igs120({0, 0, 0}, {0, 0, 1}, &prof, 90, 180, &t, ws.get()));
    Surface T(t);
    auto q = T.at(0.0, T.V_.front());
    EXPECT_NEAR(0.0, q[0], 1e-14);
    EXPECT_NEAR(1.0, q[1], 1e-14);
}

// Checks that the skin, held at a section's parameter, gives back that section, although the
// sections do not share a degree or knots.
TEST(Skinning, SectionsLieOnTheSurface)
{
    Workspace ws;
    std::vector<curve> secs;
    for (int k = 0; k < 5; ++k) {
        double z = k * 1.0, s = 1.0 + 0.2 * k;
        // Even sections are cubics without interior knots, odd ones quadratics with a knot at 0.3.
        // A skin through both kinds needs a common degree and common knots.
        if (k % 2 == 0)
            secs.push_back(make_curve(ws, 3, {{0, 0, z}, {s, 1, z}, {2 * s, -1, z}, {3, 0, z}},
                                      {0, 0, 0, 0, 1, 1, 1, 1}));
        else
            secs.push_back(make_curve(ws, 2, {{0, 0, z}, {1, s, z}, {2, 0, z}, {3, 0.5, z}},
                                      {0, 0, 0, 0.3, 1, 1, 1}));
    }
    // Pointers are taken only after secs is complete, because push_back may move its elements. The
    // other skinning tests keep the same order.
    std::vector<curve*> ptr;
    for (auto& c : secs)
        ptr.push_back(&c);
    // One parameter for each section, rising and unevenly spaced, so that a skin made on uniform
    // parameters would not pass.
    std::vector<double> v{0, 0.2, 0.5, 0.7, 1.0};
    short p1[2] = {2, 2}, p2[2] = {4, 3};
    surface s = empty_surface();
    // The count is given as the last index, 4 for five sections. The null arguments leave out
    // support surfaces, tangent curves and a knot vector across the sections; later tests pass
    // these.
    ASSERT_EQ(0, N_ascsbc(ptr.data(), 4, nullptr, 0, p1, p2, nullptr, 3, 0.0, 1, v.data(), nullptr,
                          &s, ws.get(), ws.get()));
    Surface S(s);
    for (int k = 0; k < 5; ++k) {
        Curve C(secs[k]);
        for (int i = 0; i <= 20; ++i)
            EXPECT_LT(dist(S.at(i / 20.0, v[k]), C.at(i / 20.0)), 1e-11) << k;
    }
}

TEST(Skinning, LongSectionsLieOnTheSurface)
{
    // Sections of twenty poles: their right-hand sides, four numbers a pole,
    // fill several of the solver's column blocks, the last one part full.
    // Every pole of every section must come through.
    Workspace ws;
    std::vector<curve> secs;
    std::vector<double> v;
    std::vector<double> knots{0, 0, 0, 0};
    // 16 interior knots and four at either end make 24, as 20 poles of degree 3 require.
    for (int i = 1; i <= 16; ++i)
        knots.push_back(i / 17.0);
    for (int i = 0; i < 4; ++i)
        knots.push_back(1);
    for (int k = 0; k < 7; ++k) {
        std::vector<std::array<double, 3>> poles;
        // Sine and cosine with different steps make the poles differ along the section and from
        // one section to the next, so a swapped or dropped column would show.
        for (int i = 0; i < 20; ++i)
            poles.push_back({0.5 * i, std::sin(0.7 * i + 0.4 * k), 0.8 * k + 0.1 * std::cos(1.3 * i - k)});
        secs.push_back(make_curve(ws, 3, poles, knots));
        // Gives 0, 2/42, 6/42, 12/42 and so on up to 42/42 = 1 for k = 6: uneven, rising and
        // ending exactly at 1.
        v.push_back((k * k + k) / 42.0);
    }
    std::vector<curve*> ptr;
    for (auto& c : secs)
        ptr.push_back(&c);
    short p1[2] = {2, 2}, p2[2] = {4, 3};
    surface s = empty_surface();
    ASSERT_EQ(0, N_ascsbc(ptr.data(), 6, nullptr, 0, p1, p2, nullptr, 3, 0.0, 1, v.data(), nullptr, &s,
                          ws.get(), ws.get()));
    Surface S(s);
    for (int k = 0; k < 7; ++k) {
        Curve C(secs[k]);
        for (int i = 0; i <= 40; ++i)
            EXPECT_LT(dist(S.at(i / 40.0, v[k]), C.at(i / 40.0)), 1e-11) << k << " " << i;
    }
}

TEST(Skinning, ManySectionsOnOneKnotVectorKeepIt)
{
    // Twelve sections on one knot vector, one of them off by 4e-10 at its
    // first interior knot: the skin keeps the shared knots and passes
    // through every section at its uneven parameter.
    Workspace ws;
    std::vector<curve> secs;
    std::vector<double> v;
    for (int k = 0; k < 12; ++k) {
        double z = k * k * 0.1, s = 1.0 + 0.1 * (k % 3);
        // Only the sixth section is off, and by far less than its distance to the next knot, 0.6.
        double const first = k == 5 ? 0.3 + 4e-10 : 0.3;
        secs.push_back(make_curve(ws, 3, {{0, 0, z}, {s, 1, z}, {2, -s, z}, {3, 1, z}, {4, 0, z}, {5, s, z}},
                                  {0, 0, 0, 0, first, 0.6, 1, 1, 1, 1}));
        // Parameters grow with the square of k, as z does, so they follow the spacing of the
        // sections: 0, 1/121, 4/121, up to 1.
        v.push_back(k * k / 121.0);
    }
    std::vector<curve*> ptr;
    for (auto& c : secs)
        ptr.push_back(&c);
    short p1[2] = {2, 2}, p2[2] = {4, 3};
    surface s = empty_surface();
    ASSERT_EQ(0, N_ascsbc(ptr.data(), 11, nullptr, 0, p1, p2, nullptr, 3, 0.0, 1, v.data(), nullptr, &s,
                          ws.get(), ws.get()));
    // Six poles of degree 3 have ten knots, last index 9. A knot added for the odd section would
    // raise this.
    ASSERT_EQ(9, s.knotvector_u->last);
    // Exact equality shows that the value shared by the other eleven sections wins, not an average
    // that the odd one has shifted.
    EXPECT_EQ(0.3, s.knotvector_u->knots[4]);
    EXPECT_EQ(0.6, s.knotvector_u->knots[5]);
    Surface S(s);
    // The bound is 1e-9 instead of 1e-11 because section 5 is evaluated on its own slightly
    // shifted knot, which the skin does not have.
    for (int k = 0; k < 12; ++k) {
        Curve C(secs[k]);
        for (int i = 0; i <= 20; ++i)
            EXPECT_LT(dist(S.at(i / 20.0, v[k]), C.at(i / 20.0)), 1e-9) << k;
    }
}

namespace {

// The skin of sections of count poles along x, one section a unit of z
// apart, at uniform parameters.
surface skin_of(Workspace& ws, int sections, int count)
{
    std::vector<curve> secs;
    std::vector<double> knots{0, 0, 0, 0};
    // count - 4 equally spaced interior knots: count = 5 gives the single knot 1/2, count = 12
    // gives 1/9 to 8/9. count must be at least 4, the poles of a single cubic span.
    for (int i = 1; i < count - 3; ++i)
        knots.push_back(double(i) / (count - 3));
    for (int i = 0; i < 4; ++i)
        knots.push_back(1);
    std::vector<double> v;
    for (int k = 0; k < sections; ++k) {
        std::vector<std::array<double, 3>> poles;
        for (int i = 0; i < count; ++i)
            poles.push_back({0.5 * i, std::sin(0.3 * i + 0.5 * k), k + 0.2 * std::cos(0.9 * i - k)});
        secs.push_back(make_curve(ws, 3, poles, knots));
        // At least two sections are needed, or the division is by zero.
        v.push_back(double(k) / (sections - 1));
    }
    std::vector<curve*> ptr;
    for (auto& c : secs)
        ptr.push_back(&c);
    short p1[2] = {2, 2}, p2[2] = {4, 3};
    surface s = empty_surface();
    // A failure is recorded but does not stop the caller, which therefore checks the record's net
    // before reading it.
    EXPECT_EQ(0, N_ascsbc(ptr.data(), sections - 1, nullptr, 0, p1, p2, nullptr, 3, 0.0, 1, v.data(), nullptr,
                          &s, ws.get(), ws.get()));
    return s;
}

} // namespace

TEST(Skinning, ASkinAfterLargerAndSmallerOnesIsTheSame)
{
    // The solver's right-hand sides are kept from one skin to the next: a
    // skin made again after a larger and a smaller one has the same poles,
    // bit for bit, and the same knots.
    Workspace ws;
    // All four skins use one workspace, since what is tested is whether work left from one call
    // leaks into the next. The first result also has to survive the later calls, as it is read at
    // the end.
    surface const first = skin_of(ws, 6, 12);
    surface const larger = skin_of(ws, 9, 30);
    surface const smaller = skin_of(ws, 3, 5);
    surface const again = skin_of(ws, 6, 12);
    for (const surface* s : {&first, &larger, &smaller, &again})
        ASSERT_NE(s->net, nullptr);
    // The u direction follows the poles of a section and v the sections: 30 poles and 9 sections
    // give last indices 29 and 8.
    EXPECT_EQ(29, larger.net->last_u);
    EXPECT_EQ(8, larger.net->last_v);
    // The sizes must agree before the loops below, which take their limits from the first skin and
    // index both.
    ASSERT_EQ(first.net->last_u, again.net->last_u);
    ASSERT_EQ(first.net->last_v, again.net->last_v);
    ASSERT_EQ(first.knotvector_u->last, again.knotvector_u->last);
    ASSERT_EQ(first.knotvector_v->last, again.knotvector_v->last);
    // Bytes are compared, since == would let a 0 that has turned into -0 pass.
    for (int i = 0; i <= first.knotvector_u->last; ++i)
        EXPECT_EQ(0, std::memcmp(&first.knotvector_u->knots[i], &again.knotvector_u->knots[i], sizeof(double)));
    for (int i = 0; i <= first.knotvector_v->last; ++i)
        EXPECT_EQ(0, std::memcmp(&first.knotvector_v->knots[i], &again.knotvector_v->knots[i], sizeof(double)));
    for (int i = 0; i <= first.net->last_u; ++i)
        for (int j = 0; j <= first.net->last_v; ++j)
            EXPECT_EQ(0, std::memcmp(&first.net->rows[i][j], &again.net->rows[i][j], sizeof(cpoint))) << i << " " << j;
}

TEST(Skinning, SectionsOnOneKnotVectorSkinAsOnesEqualOnlyInValue)
{
    // Sections whose knots are one vector to the bit skin as sections whose
    // knots are only equal in value (one of them holds -0 for 0), which
    // are brought to one vector knot by knot: rational, plain or mixed, on
    // [0, 1] or on a domain the skin maps there and back.
    struct Case {
        const char* what;
        std::vector<double> U;
        std::vector<bool> rational; // per section
    };
    // Both vectors contain a zero knot, which the sign change below needs: unit has four at its
    // start, wide has its interior knot. Nine knots fit the five cubic poles made below.
    std::vector<double> const unit = {0, 0, 0, 0, 0.375, 1, 1, 1, 1};
    std::vector<double> const wide = {-1.5, -1.5, -1.5, -1.5, 0, 2.25, 2.25, 2.25, 2.25};
    std::vector<Case> const cases = {
        {"plain", unit, {false, false, false, false}},
        {"plain first, a rational one", unit, {false, true, false, false}},
        {"rational first, plain ones", unit, {true, false, false}},
        {"all rational, mapped", wide, {true, true, true, true, true}},
        {"plain, mapped", wide, {false, false, false}},
        {"the last rational, mapped", wide, {false, false, true}},
    };
    for (const Case& c : cases) {
        size_t const count = c.rational.size();
        std::vector<std::vector<cpoint>> pts(count);
        // Sections differ in y and z through k. A plain section has -DBL_MAX in w, the mark for no
        // weight; a rational one has weights from 0.8 to 1.2 along the curve.
        for (size_t k = 0; k < count; ++k)
            for (int i = 0; i < 5; ++i)
                pts[k].push_back({double(i), std::sin(0.7 * i + double(k)), double(k) + 0.1 * i * i,
                                  c.rational[k] ? 0.8 + 0.1 * i : -DBL_MAX});
        // Builds the section records by hand, so that the library gets exactly these knot bits,
        // and skins them. The arrays are local and gone when the results are compared, while the
        // skin's own data lives in the workspace.
        auto skin = [&](bool negativeZero, surface& out, Workspace& ws) {
            std::vector<std::vector<double>> U(count, c.U);
            // Only the second section is changed. -0.0 == 0.0 holds, so the knots stay equal in
            // value while their bits differ.
            if (negativeZero)
                for (double& u : U[1])
                    if (u == 0.0)
                        u = -0.0;
            // The vectors have their final size from the start, because the records hold addresses
            // of one another's elements.
            std::vector<cpolygon> pol(count);
            std::vector<knotvector> kv(count);
            std::vector<curve> cv(count);
            std::vector<curve*> ptr;
            for (size_t k = 0; k < count; ++k) {
                pol[k] = {int(pts[k].size()) - 1, pts[k].data()};
                kv[k] = {int(U[k].size()) - 1, U[k].data()};
                cv[k] = {&pol[k], 3, &kv[k]};
                ptr.push_back(&cv[k]);
            }
            out = empty_surface();
            // The degree across cannot exceed the number of sections less one: three sections give
            // degree 2, four or more give 3.
            int const m = int(count) - 1;
            return N_ascsbc(ptr.data(), m, nullptr, 0, nullptr, nullptr, nullptr, short(m < 3 ? m : 3), 0.0, 1,
                            nullptr, nullptr, &out, ws.get(), ws.get());
        };
        Workspace ws;
        surface same = empty_surface(), valueOnly = empty_surface();
        ASSERT_EQ(0, skin(false, same, ws)) << c.what;
        ASSERT_EQ(0, skin(true, valueOnly, ws)) << c.what;
        ASSERT_TRUE(same.net && valueOnly.net) << c.what;
        EXPECT_TRUE(spxb::same_surface_bits(same, valueOnly)) << c.what;
        // A single rational section must make the whole skin rational. The pole examined belongs
        // to the first section, so in the case where only the last one is rational it shows that
        // plain sections receive weights too.
        bool const anyRational = std::find(c.rational.begin(), c.rational.end(), true) != c.rational.end();
        EXPECT_EQ(anyRational, same.net->rows[0][0].w != -DBL_MAX) << c.what;
    }
}

using spxb::OwnRecord;

// Skins the same sections twice, once into the workspace and once through OwnRecord::layout, and
// compares the two. A third call lets the layout refuse.
TEST(Skinning, IntoALaidOutRecordAsIntoTheWorkspace)
{
    // Mixed degrees and knots, rational sections, a given knot vector
    // across, two sections: the skin written into the caller's record is
    // the workspace one to the bit, laid out once at its final sizes.
    struct Case {
        // Two sections force degree 1 across. The case with nine combines rational sections with a
        // given knot vector.
        int sections;
        bool rational, acrossKnots;
    } const cases[] = {{5, false, false}, {5, true, false}, {7, false, true}, {2, false, false}, {9, true, true}};
    for (const Case& c : cases) {
        Workspace ws;
        std::vector<curve> secs;
        std::vector<double> v;
        for (int k = 0; k < c.sections; ++k) {
            double z = k * 1.0 + 0.1 * k * k, s = 1.0 + 0.2 * k;
            std::vector<point> pts;
            std::vector<double> U;
            if (k % 2 == 0) {
                pts = {{0, 0, z}, {s, 1, z}, {2 * s, -1, z}, {3, 0, z}};
                U = {0, 0, 0, 0, 1, 1, 1, 1};
            } else {
                pts = {{0, 0, z}, {1, s, z}, {2, 0, z}, {3, 0.5, z}};
                U = {0, 0, 0, 0.3, 1, 1, 1};
            }
            int const degree = k % 2 == 0 ? 3 : 2;
            // The second weight changes with k, so rational sections differ in their weights and
            // not just in their points.
            std::vector<double> w{1.0, 0.8 + 0.05 * k, 1.2, 1.0};
            curve cv = empty_curve();
            double range[2] = {0.0, 1.0};
            ASSERT_EQ(0, N_igs126(3, short(degree), U.data(), c.rational ? w.data() : nullptr, pts.data(), range,
                                  &cv, ws.get()));
            secs.push_back(cv);
            // For five sections this gives 0, 1/16, 4/16, 9/16 and 1.
            v.push_back(double(k * k) / double((c.sections - 1) * (c.sections - 1)));
        }
        std::vector<curve*> ptr;
        for (auto& s : secs)
            ptr.push_back(&s);
        int const m = c.sections - 1;
        short const degree = short(m < 3 ? m : 3);
        // The clamped knot vector across has degree + 1 knots at either end and one interior knot
        // for every section beyond the first degree + 1, in all sections + degree + 1.
        std::vector<double> across;
        for (int i = 0; i <= degree; ++i)
            across.push_back(0.0);
        // An interior knot is the midpoint of two section parameters that lie degree - 1 apart.
        // With seven sections and degree 3 the knots are 5/36, 10/36 and 17/36. They rise with the
        // parameters. Two sections have no interior knot.
        for (int i = 1; i < c.sections - degree; ++i)
            across.push_back(0.5 * (v[i] + v[i + degree - 1 < m ? i + degree - 1 : m]));
        for (int i = 0; i <= degree; ++i)
            across.push_back(1.0);
        // kv points into across, which must not change or go out of scope before the calls below
        // are done.
        knotvector kv{int(across.size()) - 1, across.data()};
        knotvector* knots = c.acrossKnots ? &kv : nullptr;
        short p1[2] = {2, 2}, p2[2] = {4, 3};
        surface plain = empty_surface();
        ASSERT_EQ(0, N_ascsbc(ptr.data(), m, nullptr, 0, p1, p2, nullptr, degree, 0.0, 1, v.data(), knots, &plain,
                              ws.get(), ws.get()))
            << c.sections;
        OwnRecord own;
        surface into = empty_surface();
        ASSERT_EQ(0, N_ascsbc_into(ptr.data(), m, nullptr, 0, p1, p2, nullptr, degree, 0.0, 1, v.data(), knots,
                                   OwnRecord::layout, &own, &into, ws.get(), ws.get()))
            << c.sections;
        // One call means the library knew the final sizes before it asked for memory. A second
        // call would lay the arrays out again and lose what was written.
        EXPECT_EQ(1, own.calls);
        // The result is a copy of the record that layout returned, so its net pointer leads into
        // own. own has to outlive into.
        EXPECT_EQ(into.net, &own.net);
        EXPECT_TRUE(spxb::same_surface_bits(plain, into)) << c.sections << " " << c.rational;
        // A layout that gives no record fails the skinning, result untouched.
        OwnRecord none;
        none.refuse = true;
        surface refused = empty_surface();
        // The same arguments succeeded just above, so the return value 1 can only come from the
        // refused layout.
        EXPECT_EQ(1, N_ascsbc_into(ptr.data(), m, nullptr, 0, p1, p2, nullptr, degree, 0.0, 1, v.data(), knots,
                                   OwnRecord::layout, &none, &refused, ws.get(), ws.get()));
        // The layout was asked once and not tried again after it returned null.
        EXPECT_EQ(1, none.calls);
        EXPECT_EQ(nullptr, refused.net);
    }
}

// dS/dv at v = v0 from one side, second-order accurate.
std::array<double, 3> cross_derivative(const Surface& S, double u, double v0, double h)
{
    // h may be negative: at v0 = 1 with h = -1e-4 the samples are 1, 0.9999 and 0.9998, all on the
    // surface, and the division by 2h gives the right sign. For v * v at v0 = 0 the terms 4h² and
    // -4h² cancel to the exact 0.
    auto a = S.at(u, v0), b = S.at(u, v0 + h), c = S.at(u, v0 + 2 * h);
    std::array<double, 3> d;
    for (int k = 0; k < 3; ++k)
        d[k] = (-3 * a[k] + 4 * b[k] - c[k]) / (2 * h);
    return d;
}

// Three ways to steer the skin at its ends are tried on the same four sections: tangent curves at
// both ends, a start tangent alone through N_ascssk, and a support surface at the first section.
TEST(Skinning, TangentCurvesAndSupportSurfacesAreHonoured)
{
    Workspace ws;
    std::vector<curve> secs;
    for (int k = 0; k < 4; ++k) {
        double z = k * 1.0, s = 1.0 + 0.2 * k;
        secs.push_back(make_curve(ws, 3, {{0, 0, z}, {s, 1, z}, {2 * s, -1, z}, {3, 0, z}},
                                  {0, 0, 0, 0, 1, 1, 1, 1}));
    }
    std::vector<curve*> ptr;
    for (auto& c : secs)
        ptr.push_back(&c);
    std::vector<double> v{0, 0.3, 0.6, 1.0};
    short p1[2] = {2, 2}, p2[2] = {4, 3};
    // dS/dv along the first and last sections: a constant and a linear field
    curve d0 = make_curve(ws, 1, {{0.5, 0, 3}, {0.5, 0, 3}}, {0, 0, 1, 1});
    // Linear along the section, from (0, 1, 2) to (1, 1, 2), so a skin that used a single
    // direction for the whole end would fail.
    curve d1 = make_curve(ws, 1, {{0, 1, 2}, {1, 1, 2}}, {0, 0, 1, 1});
    // The first entry belongs to the first section and the second to the last.
    curve* tangents[2] = {&d0, &d1};
    surface s = empty_surface();
    ASSERT_EQ(0, N_ascsbc(ptr.data(), 3, nullptr, 0, p1, p2, tangents, 3, 0.0, 1, v.data(), nullptr, &s,
                          ws.get(), ws.get()));
    Surface S(s);
    Curve D0(d0), D1(d1);
    for (int i = 0; i <= 10; ++i) {
        double u = i / 10.0;
        // The end conditions must not cost the interpolation: all four sections still lie on the
        // skin.
        for (int k = 0; k < 4; ++k)
            EXPECT_LT(dist(S.at(u, v[k]), Curve(secs[k]).at(u)), 1e-11) << k;
        // The bound 1e-6 leaves room for the difference formula, whose error grows with the square
        // of the step 1e-4, and for rounding divided by that step.
        EXPECT_LT(dist(cross_derivative(S, u, 0.0, 1e-4), D0.at(u)), 1e-6);
        EXPECT_LT(dist(cross_derivative(S, u, 1.0, -1e-4), D1.at(u)), 1e-6);
    }
    // the alternative form takes the start tangent alone
    surface a = empty_surface();
    point dir{1, 0, 0};
    ASSERT_EQ(0, N_ascssk(ptr.data(), 3, 0, &d0, v.data(), 1, dir, 5, 2, 3, 1, &a, ws.get(), ws.get()));
    Surface A(a);
    for (int i = 0; i <= 10; ++i)
        EXPECT_LT(dist(cross_derivative(A, i / 10.0, 0.0, 1e-4), D0.at(i / 10.0)), 1e-6);
    // a support surface: the plane z = 0 holding the first section; the skin
    // leaves it tangentially (no z component of dS/dv along the section)
    surface plane = empty_surface();
    {
        curve e0 = make_curve(ws, 1, {{-5, -5, 0}, {5, -5, 0}}, {0, 0, 1, 1});
        curve e1 = make_curve(ws, 1, {{-5, 5, 0}, {5, 5, 0}}, {0, 0, 1, 1});
        // The rulings between the two lines form a square from -5 to 5 in x and y, well beyond the
        // first section, so the section lies inside the support and not on its edge.
        ASSERT_EQ(0, N_cmsrls(&e0, &e1, 1, &plane, ws.get(), ws.get()));
    }
    // The null second entry leaves the last section without a support surface.
    surface* supports[2] = {&plane, nullptr};
    surface t = empty_surface();
    ASSERT_EQ(0, N_ascsbc(ptr.data(), 3, supports, 0, p1, p2, nullptr, 3, 0.0, 1, v.data(), nullptr, &t,
                          ws.get(), ws.get()));
    Surface T(t);
    for (int i = 0; i <= 10; ++i) {
        double u = i / 10.0;
        EXPECT_LT(dist(T.at(u, 0.0), Curve(secs[0]).at(u)), 1e-11);
        EXPECT_LT(dist(T.at(u, 1.0), Curve(secs[3]).at(u)), 1e-11);
        // The plane is z = 0, so a cross derivative within it has no z component. Its direction
        // inside the plane is left open.
        EXPECT_NEAR(0.0, cross_derivative(T, u, 0.0, 1e-4)[2], 1e-6);
    }
}

// Checks the reparametrised surface for two things: that its parameters measure length, and that
// its points still lie on the source within tol.
TEST(ArcLength, SurfaceParametersFollowArcLengthAndKeepTheShape)
{
    Workspace ws;
    // parabola-like arcs whose parameter speed varies strongly along u
    curve a = make_curve(ws, 2, {{0, 0, 0}, {0.1, 0.8, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1});
    // The same arc moved by 1 in z. All rulings therefore have length 1, and the curves along u
    // have the same length at any v.
    curve b = make_curve(ws, 2, {{0, 0, 1}, {0.1, 0.8, 1}, {2, 0, 1}}, {0, 0, 0, 1, 1, 1});
    surface src = empty_surface();
    ASSERT_EQ(0, N_cmsrls(&a, &b, 1, &src, ws.get(), ws.get()));
    surface out = empty_surface();
    const double tol = 0.01;
    ASSERT_EQ(0, N_gprsap(&src, tol, &out, ws.get()));
    Surface S(src), R(out);
    // the u range is the arc's length, the v range the rulings' (1)
    Curve A(a);
    // The reference length is the sum of 4000 short chords, close enough to the arc length for the
    // bound of 1e-3 * L.
    double L = 0;
    for (int k = 1; k <= 4000; ++k)
        L += dist(A.at(k / 4000.0), A.at((k - 1) / 4000.0));
    EXPECT_NEAR(L, R.U.back() - R.U.front(), 1e-3 * L);
    EXPECT_NEAR(1.0, R.V_.back() - R.V_.front(), 1e-3);
    // the length up to a parameter is that parameter (within the positional
    // tolerance at either end)
    const int steps = 20;
    const double h = (R.U.back() - R.U.front()) / steps;
    // run is carried on from step to step, so the check is on the total length from the start.
    // With 20 steps and 50 chords a step, the fifth check compares a quarter of the u range with
    // the length up to there.
    double run = 0;
    for (int k = 0; k < steps; ++k) {
        for (int j = 1; j <= 50; ++j)
            run += dist(R.at(R.U.front() + (k + j / 50.0) * h, 0.5), R.at(R.U.front() + (k + (j - 1) / 50.0) * h, 0.5));
        EXPECT_NEAR((k + 1) * h, run, 2 * tol) << k;
    }
    // the same shape within tol, corners exactly
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 4; ++j) {
            const double u = R.U.front() + i / 10.0 * (R.U.back() - R.U.front());
            const double v = R.V_.front() + j / 4.0 * (R.V_.back() - R.V_.front());
            const auto q = R.at(u, v);
            // The two surfaces have different parameters at the same place, so the nearest point
            // on the source is looked up and the distance measured to that.
            double su = 0, sv = 0;
            point foot;
            ASSERT_EQ(0, N_surinv(&src, point{q[0], q[1], q[2]}, 1e-10, &su, &sv, &foot));
            EXPECT_LT(dist(q, arr(foot)), tol);
        }
    // Compared with ==, without a tolerance: the corners have to come through with no rounding at
    // all.
    EXPECT_EQ(S.at(S.U.front(), S.V_.front()), R.at(R.U.front(), R.V_.front()));
    EXPECT_EQ(S.at(S.U.back(), S.V_.back()), R.at(R.U.back(), R.V_.back()));
}

// Quadratic in u and cubic in v, so its curves of constant v and of constant u can be written as
// single Bezier spans of degree 2 and 3 without error.
std::array<double, 3> poly_surface(double u, double v)
{
    return {u, v, 0.3 * u * u * v - 0.2 * v * v * v + u * v};
}

// Both families are cut from one polynomial surface, so they agree wherever they cross: the curve
// at v = ys[i] and the one at u = xs[j] both pass through poly_surface(xs[j], ys[i]).
TEST(Gordon, ContainsBothFamilies)
{
    Workspace ws;
    // exact iso curves of a polynomial surface (cubic in u and v)
    auto iso_u = [&](double v) {  // along u at v: degree 2 in u
        std::vector<std::array<double, 3>> P;
        // Bezier of u -> poly(u, v) on [0, 1], degree 2: from values
        auto f = [&](double u) { return poly_surface(u, v); };
        auto p0 = f(0), p1 = f(0.5), p2 = f(1);
        std::array<double, 3> m;
        // At 0.5 a quadratic Bezier has the value p0/4 + m/2 + p2/4. Solved for the middle pole
        // this is m = 2 * p1 - (p0 + p2) / 2.
        for (int c = 0; c < 3; ++c)
            m[c] = 2 * p1[c] - 0.5 * (p0[c] + p2[c]);
        return make_curve(ws, 2, {p0, m, p2}, {0, 0, 0, 1, 1, 1});
    };
    auto iso_v = [&](double u) {  // along v at u: degree 3 in v
        auto f = [&](double v) { return poly_surface(u, v); };
        std::array<double, 3> p0 = f(0), p3 = f(1), a = f(1.0 / 3), b = f(2.0 / 3);
        // interpolation of the cubic at 0, 1/3, 2/3, 1 in Bezier form
        std::array<double, 3> c1, c2;
        // Check with the function t: the values 0, 1/3, 2/3 and 1 give (6 - 6 + 2) / 6 = 1/3 for
        // c1 and (-3 + 12 - 5) / 6 = 2/3 for c2, the inner poles of a straight line.
        for (int c = 0; c < 3; ++c) {
            c1[c] = (-5 * p0[c] + 18 * a[c] - 9 * b[c] + 2 * p3[c]) / 6;
            c2[c] = (2 * p0[c] - 9 * a[c] + 18 * b[c] - 5 * p3[c]) / 6;
        }
        return make_curve(ws, 3, {p0, c1, c2, p3}, {0, 0, 0, 0, 1, 1, 1, 1});
    };
    // ys are the v values of the curves along u, xs the u values of the curves along v. Both
    // include 0 and 1, so the outer curves are the surface's boundaries.
    std::vector<double> ys{0, 0.4, 1}, xs{0, 0.3, 0.6, 1};
    std::vector<curve> F, G;
    for (double y : ys)
        F.push_back(iso_u(y));
    for (double x : xs)
        G.push_back(iso_v(x));
    // Addresses are taken after F and G are complete, since push_back may move the records.
    std::vector<curve*> fp, gp;
    for (auto& c : F)
        fp.push_back(&c);
    for (auto& c : G)
        gp.push_back(&c);
    surface s = empty_surface();
    // The counts are last indices: 2 for three curves along u, 3 for four along v. Each family is
    // followed by its own parameters.
    ASSERT_EQ(0, N_ascgor(fp.data(), ys.data(), 2, gp.data(), xs.data(), 3, 3, 3, 3, 3, 1, &s,
                          ws.get(), ws.get()));
    Surface S(s);
    for (size_t k = 0; k < F.size(); ++k) {
        Curve C(F[k]);
        for (int i = 0; i <= 20; ++i)
            EXPECT_LT(dist(S.at(i / 20.0, ys[k]), C.at(i / 20.0)), 1e-10);
    }
    for (size_t k = 0; k < G.size(); ++k) {
        Curve C(G[k]);
        for (int i = 0; i <= 20; ++i)
            EXPECT_LT(dist(S.at(xs[k], i / 20.0), C.at(i / 20.0)), 1e-10);
    }
}

// The four boundaries have degrees 2, 3, 1 and 2, and one of them has an interior knot, so
// opposite sides have to be matched before they can be blended.
TEST(Coons, ContainsItsBoundaries)
{
    Workspace ws;
    // corners (0,0,0) (1,0,0) (0,1,0) (1,1,1)
    curve b0 = make_curve(ws, 2, {{0, 0, 0}, {-0.2, 0.5, 0.3}, {0, 1, 0}}, {0, 0, 0, 1, 1, 1});
    curve b1 = make_curve(ws, 3, {{1, 0, 0}, {1.2, 0.3, 0}, {1.1, 0.6, 0.5}, {1, 1, 1}},
                          {0, 0, 0, 0, 1, 1, 1, 1});
    curve b2 = make_curve(ws, 1, {{0, 0, 0}, {0.5, -0.1, 0.2}, {1, 0, 0}}, {0, 0, 0.5, 1, 1});
    curve b3 = make_curve(ws, 2, {{0, 1, 0}, {0.5, 1.4, 0.5}, {1, 1, 1}}, {0, 0, 0, 1, 1, 1});
    // pu holds the sides at u = 0 and u = 1, which run along v; pv those at v = 0 and v = 1, which
    // run along u. Their ends must meet: b0 ends at (0, 1, 0), where b3 starts, and b2 ends at (1,
    // 0, 0), where b1 starts.
    curve* pu[2] = {&b0, &b1};
    curve* pv[2] = {&b2, &b3};
    surface s = empty_surface();
    ASSERT_EQ(0, N_ascblc(pu, pv, &s, ws.get(), ws.get()));
    Surface S(s);
    Curve B0(b0), B1(b1), B2(b2), B3(b3);
    // corners bit for bit
    EXPECT_EQ(0.0, s.net->rows[0][0].x);
    // The second row index belongs to v, so the corner (1, 0, 0) is in the last row at column 0
    // and (0, 1, 0) in row 0 at the last column.
    EXPECT_EQ(1.0, s.net->rows[s.net->last_u][s.net->last_v].z);
    EXPECT_EQ(1.0, s.net->rows[s.net->last_u][0].x);
    EXPECT_EQ(1.0, s.net->rows[0][s.net->last_v].y);
    for (int k = 0; k <= 20; ++k) {
        double t = k / 20.0;
        EXPECT_LT(dist(S.at(0, t), B0.at(t)), 1e-12);
        EXPECT_LT(dist(S.at(1, t), B1.at(t)), 1e-12);
        EXPECT_LT(dist(S.at(t, 0), B2.at(t)), 1e-12);
        EXPECT_LT(dist(S.at(t, 1), B3.at(t)), 1e-12);
    }
}

// The cubic of a single Bezier span, evaluated anywhere (also outside [0, 1]).
std::array<double, 3> bezier(const std::vector<std::array<double, 3>>& P, double t)
{
    // De Casteljau's scheme, worked in place. i runs upwards, so d[i + 1] still has the previous
    // round's value when d[i] is formed. The formula does not need t in [0, 1], which makes it the
    // reference for extensions.
    std::vector<std::array<double, 3>> d = P;
    for (size_t r = 1; r < d.size(); ++r)
        for (size_t i = 0; i + r < d.size(); ++i)
            for (int c = 0; c < 3; ++c)
                d[i][c] = (1 - t) * d[i][c] + t * d[i + 1][c];
    return d[0];
}

TEST(Extension, NaturalContinuesTheSamePolynomial)
{
    std::vector<std::array<double, 3>> P{{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0.5, 0}};
    // Side 1 extends the curve before its start, side 2 beyond its end.
    for (short side : {1, 2}) {
        Workspace ws;
        curve c = make_curve(ws, 3, P, {0, 0, 0, 0, 1, 1, 1, 1});
        curve e = empty_curve();
        ASSERT_EQ(0, N_curxcd(&c, 0.75, 1, side, 4, &e, ws.get(), ws.get()));
        Curve E(e);
        // The end that is not extended must keep its knot exactly, while the other moves outwards.
        if (side == 2) {
            EXPECT_EQ(0.0, E.a());
            EXPECT_GT(E.b(), 1.0);
        } else {
            EXPECT_LT(E.a(), 0.0);
            EXPECT_EQ(1.0, E.b());
        }
        // The samples cover the old part and the extension together, so a change to the original
        // curve would be found as well.
        for (int k = 0; k <= 40; ++k) {
            double t = E.a() + (E.b() - E.a()) * k / 40.0;
            EXPECT_LT(dist(E.at(t), bezier(P, t)), 1e-10) << t;
        }
        // the extension is about the asked length
        double ext = side == 2 ? E.b() - 1.0 : -E.a(), len = 0;
        // The extension covers the parameters from 1 to E.b() on side 2 and from E.a() to 0 on
        // side 1; ext is its width in both cases.
        double t0 = side == 2 ? 1.0 : E.a();
        for (int k = 0; k < 2000; ++k)
            len += dist(bezier(P, t0 + ext * k / 2000.0), bezier(P, t0 + ext * (k + 1) / 2000.0));
        // The asked distance is a length along the curve and not a parameter step, so it is
        // compared with the sum of 2000 chords.
        EXPECT_NEAR(0.75, len, 1e-4);
    }
}

TEST(Extension, LinearAndReflectedAreTangentContinuous)
{
    for (short kind : {2, 3, 6}) {
        Workspace ws;
        curve c = make_curve(ws, 3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0.5, 0}},
                             {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
        curve e = empty_curve();
        ASSERT_EQ(0, N_curxcd(&c, 0.5, 1, 2, kind, &e, ws.get(), ws.get())) << kind;
        Curve C(c), E(e);
        EXPECT_LT(dist(E.at(1.0), C.at(1.0)), 1e-12);
        // The extended curve is evaluated a little beyond 1.0, so that the span of the extension
        // is used and not the last span of the old curve.
        auto d0 = C.der(1.0, 1), d1 = E.der(1.0 + 1e-12, 1);
        // The bound grows with the size of the derivative, as its rounding error does.
        EXPECT_LT(dist(d0, d1), 1e-6 * (1 + std::hypot(d0[0], d0[1]))) << kind;
        // The original part must be unchanged, whichever kind of extension is added.
        for (int k = 0; k <= 10; ++k)
            EXPECT_LT(dist(E.at(k / 10.0), C.at(k / 10.0)), 1e-12);
    }
}

// The parameter length of an extension is the result of a fixed number of
// Newton steps on the arc length; the steps may stop early only when they
// would come back to a value already reached. The lengths here, end knots
// bit for bit, are those of all the steps taken: lines (whose steps sit on
// or circle a value within a few units in the last place) and a cubic, each
// kind that iterates, both sides, several distances.
TEST(Extension, ParameterLengthsAreThoseOfAllTheNewtonSteps)
{
    struct Shape {
        int degree;
        std::vector<std::array<double, 3>> P;
        std::vector<double> U;
    };
    const std::vector<Shape> shapes = {
        {1, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1, 1}},
        {1, {{0.1, -0.3, 0.7}, {1.9, 0.4, -0.2}, {2.3, 1.7, 0.1}}, {0.25, 0.25, 0.8, 1.75, 1.75}},
        {3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0.5, 0}}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
    };
    const double distances[] = {0.2, 0.35, 0.5};
    // Texts in %a form give a double exactly, so equal texts mean equal values: -0x1p-1 is -0.5,
    // the new start of the unit line extended by 0.5. The order is that of the loops below: shape,
    // kind, side, distance, in all 3 * 3 * 2 * 3 = 54 entries.
    const std::vector<const char*> expected = {
        // line, kind 2: side 1, then side 2
        "-0x1.999999999999ap-3", "-0x1.6666666666663p-2", "-0x1p-1",
        "0x1.3333333333333p+0", "0x1.5999999999999p+0", "0x1.8p+0",
        // line, kind 3: side 1, then side 2
        "-0x1.999999999999ap-3", "-0x1.6666666666663p-2", "-0x1p-1",
        "0x1.3333333333333p+0", "0x1.5999999999999p+0", "0x1.8p+0",
        // line, kind 4: side 1, then side 2
        "-0x1.9999999999998p-3", "-0x1.6666666666663p-2", "-0x1p-1",
        "0x1.3333333333333p+0", "0x1.5999999999999p+0", "0x1.8p+0",
        // two-span line, kind 2: side 1, then side 2
        "0x1.964556e6537c2p-3", "0x1.46f958131218fp-3", "0x1.ef5ab27fa16bep-4",
        "0x1.e2ebe66e1ecd2p+0", "0x1.fd1cd340b5e6fp+0", "0x1.0ba6e009a6806p+1",
        // two-span line, kind 3: side 1, then side 2
        "0x1.964556e6537c2p-3", "0x1.46f958131218fp-3", "0x1.ef5ab27fa16bep-4",
        "0x1.e2ebe66e1ecd2p+0", "0x1.fd1cd340b5e6fp+0", "0x1.0ba6e009a6806p+1",
        // two-span line, kind 4: side 1, then side 2
        "0x1.964556e6537c1p-3", "0x1.46f958131219p-3", "0x1.ef5ab27fa16cp-4",
        "0x1.e2ebe66e1ecd2p+0", "0x1.fd1cd340b5e6fp+0", "0x1.0ba6e009a6806p+1",
        // cubic, kind 2: side 1, then side 2
        "-0x1.90a0c42fd1f05p-6", "-0x1.6910679596a99p-5", "-0x1.0a28580b6cbc6p-4",
        "0x1.08045fbc33788p+0", "0x1.0e95342a5b19cp+0", "0x1.15add7729656cp+0",
        // cubic, kind 3: side 1, then side 2
        "-0x1.90a0c42fd1f05p-6", "-0x1.6910679596a99p-5", "-0x1.0a28580b6cbc6p-4",
        "0x1.08045fbc33788p+0", "0x1.0e95342a5b19cp+0", "0x1.15add7729656cp+0",
        // cubic, kind 4: side 1, then side 2
        "-0x1.753a8c81d327cp-6", "-0x1.3ed02bcee1603p-5", "-0x1.bd23711646487p-5",
        "0x1.0749ad9fddb0fp+0", "0x1.0c57d9ccdb554p+0", "0x1.1117bb06143edp+0",
    };
    size_t n = 0;
    for (const Shape& sh : shapes)
        for (short kind : {2, 3, 4})
            for (short side : {1, 2})
                for (double d : distances) {
                    // A new workspace for every case keeps one extension from influencing the
                    // next.
                    Workspace ws;
                    curve c = make_curve(ws, sh.degree, sh.P, sh.U);
                    curve e = empty_curve();
                    ASSERT_EQ(0, N_curxcd(&c, d, 1, side, kind, &e, ws.get(), ws.get()))
                        << n << " kind " << kind << " side " << side;
                    Curve E(e);
                    char text[64];
                    std::snprintf(text, sizeof text, "%a", side == 2 ? E.b() : E.a());
                    // n counts the cases over all four loops and picks the entry. The test guards
                    // the index if cases are added without new entries; the comparison after the
                    // loops then reports the difference.
                    if (n < expected.size())
                        EXPECT_STREQ(expected[n], text) << n << " kind " << kind << " side " << side << " d " << d;
                    ++n;
                }
    EXPECT_EQ(expected.size(), n);
}

// Input and output are the same record, so the library has to read what it needs from the patch
// before it overwrites it.
TEST(Extension, SurfaceNaturalInPlace)
{
    Workspace ws;
    // a bicubic Bezier patch
    std::vector<std::vector<point>> G(4, std::vector<point>(4));
    std::vector<point*> rows;
    // All weights are 1 but are passed nonetheless, so the shape is still that of the plain Bezier
    // patch used for comparison.
    std::vector<std::vector<double>> W(4, std::vector<double>(4, 1.0));
    std::vector<double*> wr;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            G[i][j] = {double(i), double(j), 0.3 * ((i * j) % 3) - 0.1 * i};
        rows.push_back(G[i].data());
        wr.push_back(W[i].data());
    }
    double K[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    double range[2] = {0, 1};
    surface s = empty_surface();
    ASSERT_EQ(0, N_igs128(3, 3, 3, 3, K, K, wr.data(), rows.data(), range, range, &s, ws.get()));
    Surface before(s);
    // The extension goes along u at the high end, so the u domain grows beyond 1 and v stays on
    // [0, 1].
    ASSERT_EQ(0, N_surxsd(&s, 0.5, 1, 2, 4, &s, ws.get(), ws.get()));
    Surface after(s);
    EXPECT_GT(after.U.back(), 1.0);
    // the patch polynomial continued: compare with the Bezier formula
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            // u runs to the new end of the domain, so the samples reach from the old patch into
            // the extension.
            double u = after.U.back() * i / 10.0, v = j / 10.0;
            std::vector<std::array<double, 3>> col;
            // The reference is computed from G, the points first given to the library: four rows
            // at v, then the column of results at u.
            for (int r = 0; r < 4; ++r) {
                std::vector<std::array<double, 3>> row;
                for (int c = 0; c < 4; ++c)
                    row.push_back(arr(G[r][c]));
                col.push_back(bezier(row, v));
            }
            EXPECT_LT(dist(after.at(u, v), bezier(col, u)), 1e-10);
        }
}

TEST(Iges, PolylineLineAndTransform)
{
    Workspace ws;
    point p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    curve c = empty_curve();
    ASSERT_EQ(0, N_igs106(3, p, 6, &c, ws.get()));
    std::vector<double> K(c.knotvector->knots, c.knotvector->knots + c.knotvector->last + 1);
    // A polyline is a curve of degree 1 with a knot per point and the end knots doubled. The
    // spacing is 1 for every segment, also for the last one, whose length is the square root of 2.
    EXPECT_EQ((std::vector<double>{0, 0, 1, 2, 3, 3}), K);
    curve l = empty_curve();
    // The six numbers are the start point (1, 2, 3) and the end point (4, 5, 6).
    ASSERT_EQ(0, N_igs110(1, 2, 3, 4, 5, 6, &l, ws.get()));
    EXPECT_EQ(0.0, l.knotvector->knots[0]);
    EXPECT_EQ(1.0, l.knotvector->knots[3]);
    EXPECT_EQ(4.0, l.polygon->points[1].x);
    rmatrix m;
    m.kind = 0;
    M_inirma(&m);
    // A quarter turn about z, stored row by row, so the -1 at index 1 belongs in row 0, column 1.
    const double R[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(0, N_igs124(R, 10, 20, 30, &m, ws.get()));
    EXPECT_EQ(-1.0, m.rows[0][1]);
    EXPECT_EQ(1.0, m.rows[1][0]);
    // The translation goes into the fourth column and the bottom row must be 0 0 0 1, which the
    // next two checks sample.
    EXPECT_EQ(20.0, m.rows[1][3]);
    EXPECT_EQ(1.0, m.rows[3][3]);
    EXPECT_EQ(0.0, m.rows[3][0]);
}

TEST(Iges, UnclampedCurveIsClampedWithoutChange)
{
    Workspace ws;
    // a uniform unclamped cubic: its domain is [3, 5]
    std::vector<point> P{{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 3, 0}, {4, 1, 2}, {5, 0, 0}};
    std::vector<double> U{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<double> w{1, 2, 1, 0.5, 1, 1};
    // The low limit 3.2 lies inside a span and the high limit 5.0 on an existing knot, so both
    // kinds of cut are tried.
    double range[2] = {3.2, 5.0};
    curve c = empty_curve();
    ASSERT_EQ(0, N_igs126(5, 3, U.data(), w.data(), P.data(), range, &c, ws.get()));
    Curve C(c);
    // Exact equality: the clamped end knots must be the limits that were asked for.
    EXPECT_EQ(3.2, C.a());
    EXPECT_EQ(5.0, C.b());
    std::vector<V> H;
    // The library takes points and weights separately, while deboor needs the coordinates
    // multiplied by the weight.
    for (int i = 0; i < 6; ++i)
        H.push_back({P[i].x * w[i], P[i].y * w[i], P[i].z * w[i], w[i]});
    for (int k = 0; k <= 20; ++k) {
        double t = 3.2 + 1.8 * k / 20.0;
        // The reference uses the original unclamped knots, so it is independent of the clamping
        // under test.
        V h = deboor(3, U, H, t);
        EXPECT_LT(dist(C.at(t), {h[0] / h[3], h[1] / h[3], h[2] / h[3]}), 1e-12);
    }
}

}  // namespace

namespace {

// A point of the boundary (direction 1: u fixed; side 1: the low end) at t.
std::array<double, 3> on_boundary(const Surface& S, int direction, int side, double t)
{
    // Takes it that both domains of the surface are [0, 1], which the tests check before they rely
    // on it for the result.
    double fixed = side == 1 ? 0.0 : 1.0;
    return direction == 1 ? S.at(fixed, t) : S.at(t, fixed);
}

}  // namespace

TEST(BoundaryAdjustment, BoundaryFollowsTheCurveAndTheRestStays)
{
    // Every boundary, a curve that bulges off it; polynomial curves and
    // reversed ones are followed exactly, a rational arc within tolerance.
    struct Case {
        // direction, side and reversed together choose the boundary and which way the new curve
        // runs along it. The bound is tight only where both surface and curve are polynomial.
        short direction, side;
        bool rational_surface, rational_curve, reversed;
        double within;
    } const cases[] = {
        {1, 1, false, false, false, 1e-12}, {1, 2, false, false, true, 1e-12},
        {2, 1, false, false, true, 1e-12},  {2, 2, false, false, false, 1e-12},
        {1, 1, false, true, false, 2e-7},   {2, 2, true, false, false, 2e-7},
        {1, 2, true, true, true, 2e-7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.direction << " " << k.side << " " << k.rational_surface << " "
                                        << k.rational_curve << " " << k.reversed);
        Workspace ws;
        surface s = bumpy_surface(ws, k.rational_surface);
        ASSERT_NE(nullptr, s.net);
        // The old surface is copied before the call so that it can be compared with the result.
        Surface before(s);
        auto A = on_boundary(before, k.direction, k.side, 0.0), B = on_boundary(before, k.direction, k.side, 1.0);
        // The curve starts 0.1 above one corner, ends 0.1 below the other and has its middle pole
        // 0.8 higher, so the ends of the boundary have to move as well.
        std::vector<point> P{{A[0], A[1], A[2] + 0.1},
                             {0.5 * (A[0] + B[0]) + 0.05, 0.5 * (A[1] + B[1]) - 0.05, 0.5 * (A[2] + B[2]) + 0.8},
                             {B[0], B[1], B[2] - 0.1}};
        if (k.reversed)
            std::swap(P[0], P[2]);
        // the curve runs over [2, 5]: it is mapped onto the boundary's range
        double U[6] = {2, 2, 2, 5, 5, 5};
        double w[3] = {1, std::sqrt(0.5), 1};
        double range[2] = {2, 5};
        curve c = empty_curve();
        ASSERT_EQ(0, N_igs126(2, 2, U, k.rational_curve ? w : nullptr, P.data(), range, &c, ws.get()));
        Curve C(c);
        surface r = empty_surface();
        // The last position that may change is given as a parameter of the surface: 0.2 when the
        // boundary is at 0, 0.8 when it is at 1.
        ASSERT_EQ(0, N_surmbc(&s, &c, k.direction, k.side, k.side == 1 ? 0.2 : 0.8, 4, &r, ws.get(), ws.get()));
        Surface after(r);
        EXPECT_EQ(0.0, after.U.front());
        EXPECT_EQ(1.0, after.U.back());
        EXPECT_EQ(0.0, after.V_.front());
        EXPECT_EQ(1.0, after.V_.back());
        for (int i = 0; i <= 40; ++i) {
            // Maps the boundary's [0, 1] onto the curve's [2, 5]: t = 0.25 gives 2.75, or 4.25
            // when the curve runs the other way.
            double t = i / 40.0, tc = 2 + 3 * (k.reversed ? 1 - t : t);
            EXPECT_LT(dist(on_boundary(after, k.direction, k.side, t), C.at(tc)), k.within) << t;
        }
        // beyond the blend (a fifth of the range) the surface is the old one
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                // b is the distance from the changed boundary, sampled from 0.2 to 0.8; for side 2
                // it is mirrored, as that boundary lies at 1.
                double a = i / 10.0, b = 0.2 + 0.6 * j / 10.0;
                if (k.side == 2)
                    b = 1 - b;
                double u = k.direction == 1 ? b : a, v = k.direction == 1 ? a : b;
                EXPECT_LT(dist(after.at(u, v), before.at(u, v)), 1e-12) << u << " " << v;
            }
    }
}

// One argument at a time is made invalid: a direction of 3, a side of 0, a NaN position and a null
// result. The remaining arguments are those of a call on a proper surface and curve.
TEST(BoundaryAdjustment, BadCodesAndTwoDimensionalCurvesAreRefused)
{
    Workspace ws;
    surface s = bumpy_surface(ws, false);
    ASSERT_NE(nullptr, s.net);
    curve c = make_curve(ws, 1, {{0, 0, 0}, {0, 1, 0}}, {0, 0, 1, 1});
    surface r = empty_surface();
    EXPECT_EQ(1, N_surmbc(&s, &c, 3, 1, 0.2, 4, &r, ws.get(), ws.get()));
    EXPECT_EQ(1, N_surmbc(&s, &c, 1, 0, 0.2, 4, &r, ws.get(), ws.get()));
    EXPECT_EQ(1, N_surmbc(&s, &c, 1, 1, NAN, 4, &r, ws.get(), ws.get()));
    EXPECT_EQ(1, N_surmbc(&s, &c, 1, 1, 0.2, 4, nullptr, ws.get(), ws.get()));
    // DBL_MAX in z marks a point without a third coordinate. This case comes last because it
    // changes c itself, and the calls before it would then be refused for this reason instead of
    // their own.
    c.polygon->points[0].z = c.polygon->points[1].z = DBL_MAX;
    EXPECT_EQ(1, N_surmbc(&s, &c, 1, 1, 0.2, 4, &r, ws.get(), ws.get()));
}
