/*
 * Checks the helpers that build, move, reverse and verify NURBS forms of cylinders, cones and tori
 * against points worked out by hand. MakeConeCircle supplies circular or elliptic sections; Ruled
 * joins two of them into a patch, which the motion, point-check, corner and sampling tests then
 * examine. Statuses carry the verdict: 1000 is success, 2329 a form that disagrees with the
 * expected shape, and 1001 an analytic surface that could not be evaluated. Each test has its own
 * QxSpxStack and hands it to the builders.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace neutral_test;

QxCoordinateSystem System(point const& origin, point const& x, point const& y, point const& z)
{
    QxCoordinateSystem system;
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function returning
    // void; a refused system is therefore reported and still returned.
    EXPECT_EQ(1000, system.SetSystem(origin, x, y, z));
    return system;
}

QxCoordinateSystem Global() { return System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)); }

// Breaks a curve into its arrays. last and lastKnot are highest indices, not counts, so loops over
// points and knots run with <=. The struct frees nothing.
struct CurveParts {
    int last = -1;
    cpoint* points = nullptr;
    short degree = 0;
    int lastKnot = -1;
    double* knots = nullptr;
    explicit CurveParts(curve const* c) { U_curbre(c, &last, &points, &degree, &lastKnot, &knots); }
};

// Control points store coordinates already multiplied by the weight, so dividing by w gives the
// real position; w must not be zero.
point Euclid(cpoint const& h) { return P(h.x / h.w, h.y / h.w, h.z / h.w); }

TEST(MakeConeCircle, CollapsedSectionKeepsTheWeightsOfAUnitArc)
{
    QxSpxStack ws;
    QxCoordinateSystem const system = System(P(1, 2, 3), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0));
    curve* collapsed = nullptr;
    // Both radii are 0, so the arc shrinks to its centre. Knots and weights must still equal those
    // of the radius-1 arc, so that a collapsed section can be ruled against a full one, as the
    // cone from radius 0 to 3 below does.
    ASSERT_EQ(1000, MakeConeCircle(ws(), system, 0, 270, 2, 0, 0, collapsed));
    curve* unit = nullptr;
    ASSERT_EQ(1000, MakeConeCircle(ws(), system, 0, 270, 2, 1, 1, unit));
    CurveParts const a(collapsed), b(unit);
    ASSERT_EQ(b.last, a.last);
    ASSERT_EQ(b.lastKnot, a.lastKnot);
    for (int i = 0; i <= a.last; ++i) {
        EXPECT_EQ(b.points[i].w, a.points[i].w);
        ExpectPoint(P(3, 2, 3), Euclid(a.points[i]), 1e-14); // centre: origin + 2 along local z
    }
    for (int i = 0; i <= a.lastKnot; ++i)
        EXPECT_EQ(b.knots[i], a.knots[i]);
}

TEST(MakeConeCircle, NegativeRadiusIsTheHalfTurnedPositiveOne)
{
    QxSpxStack ws;
    curve* negative = nullptr;
    curve* turned = nullptr;
    // A radius of -2 over 0 to 90 degrees gives -2cos and -2sin, the same arc as radius 2 over 180
    // to 270. It starts at (-2, 0, 1) and ends at (0, -2, 1).
    ASSERT_EQ(1000, MakeConeCircle(ws(), Global(), 0, 90, 1, -2, -2, negative));
    ASSERT_EQ(1000, MakeConeCircle(ws(), Global(), 180, 270, 1, 2, 2, turned));
    CurveParts const a(negative), b(turned);
    ASSERT_EQ(b.last, a.last);
    // memcmp is stricter than ==: even 0.0 against -0.0 would fail, so the two constructions must
    // agree bit for bit.
    for (int i = 0; i <= a.last; ++i)
        EXPECT_EQ(0, std::memcmp(&a.points[i], &b.points[i], sizeof(cpoint))) << i;
    double t0, t1;
    U_curpar(negative, &t0, &t1);
    point p;
    ASSERT_EQ(0, N_curevn(negative, t0, 1, &p));
    ExpectPoint(P(-2, 0, 1), p);
    ASSERT_EQ(0, N_curevn(negative, t1, 2, &p));
    ExpectPoint(P(0, -2, 1), p);
}

TEST(MakeConeCircle, FullEllipseClosesExactlyAndLiesOnItsClosedForm)
{
    QxSpxStack ws;
    curve* ellipse = nullptr;
    ASSERT_EQ(1000, MakeConeCircle(ws(), Global(), 0, 360, -1, 3, 1, ellipse));
    CurveParts const e(ellipse);
    ASSERT_GT(e.last, 0);
    // Closure is exact, without a tolerance: the first and last control points must hold identical
    // bytes, weight included.
    EXPECT_EQ(0, std::memcmp(&e.points[0], &e.points[e.last], sizeof(cpoint)));
    double t0, t1;
    U_curpar(ellipse, &t0, &t1);
    for (int i = 0; i <= 16; ++i) {
        point p;
        // The side argument changes from 1 to 2 at i = 16, where the parameter reaches the end of
        // the curve.
        ASSERT_EQ(0, N_curevn(ellipse, t0 + (t1 - t0) * i / 16, i == 16 ? 2 : 1, &p));
        EXPECT_NEAR(1.0, p.x * p.x / 9 + p.y * p.y, 1e-12);
        EXPECT_NEAR(-1.0, p.z, 1e-14);
    }
    // A section that is not a full turn, or circular, is left as built.
    curve* circle = nullptr;
    ASSERT_EQ(1000, MakeConeCircle(ws(), Global(), 0, 360, 0, 2, 2, circle));
    point p;
    // Parameter 90 lands on the 90-degree point (0, 2, 0), so here the curve parameter matches the
    // angle in degrees.
    ASSERT_EQ(0, N_curevn(circle, 90, 1, &p));
    ExpectPoint(P(0, 2, 0), p);
}

TEST(MakeConeCircle, LibraryRefusalIsConverted)
{
    QxSpxStack ws;
    curve* bad = nullptr;
    // An ellipse with a negative second radius cannot be built.
    long const status = MakeConeCircle(ws(), Global(), 0, 90, 0, 2, -1, bad);
    // Just the range is tested: the library's own error must arrive shifted above 2150, whatever
    // its exact code.
    EXPECT_GT(status, 2150);
}

// A ruled patch between two sections, as the cylinder and cone build theirs.
surface* Ruled(stacks* ws, QxCoordinateSystem const& system, double a0, double a1, double z0, double z1,
               double r0, double r1)
{
    // Both sections use the same angles, so u follows the arc and v runs from the z0 section to
    // the z1 section. Equal radii give a cylinder, unequal ones a cone.
    curve* first = nullptr;
    curve* second = nullptr;
    EXPECT_EQ(1000, MakeConeCircle(ws, system, a0, a1, z0, r0, r0, first));
    EXPECT_EQ(1000, MakeConeCircle(ws, system, a0, a1, z1, r1, r1, second));
    surface* result = nullptr;
    EXPECT_EQ(1000, MakeRawSurface(ws, result));
    EXPECT_EQ(0, N_cmsrls(first, second, 2, result, ws, ws));
    return result;
}

TEST(MoveToOrigin, PutsTheSystemOnTheStandardFrame)
{
    QxSpxStack ws;
    QxCoordinateSystem const system = System(P(5, -1, 2), P(0, 0, 1), P(1, 0, 0), P(0, 1, 0));
    surface* s = Ruled(ws(), system, 0, 90, 0, 4, 2, 2);
    // The surface is changed in place. Its start corner, origin + 2x = (5, -1, 4), goes to (2, 0,
    // 0), and its end corner, origin + 2y + 4z = (7, 3, 2), goes to (0, 2, 4).
    ASSERT_EQ(1000, MoveToOrigin(system.GetOrigin(), system.GetXAxis(), system.GetYAxis(), system.GetZAxis(), s));
    double u0, u1, v0, v1;
    U_surpar(s, &u0, &u1, &v0, &v1);
    point p;
    ASSERT_EQ(0, N_surevn(s, u0, v0, 1, 1, &p));
    ExpectPoint(P(2, 0, 0), p);
    ASSERT_EQ(0, N_surevn(s, u1, v1, 2, 2, &p));
    ExpectPoint(P(0, 2, 4), p);
}

TEST(AnalyticChecks, CylinderAndConePointChecks)
{
    QxSpxStack ws;
    surface* cylinder = Ruled(ws(), Global(), 0, 270, -1, 3, 2, 2);
    double u0, u1, v0, v1;
    U_surpar(cylinder, &u0, &u1, &v0, &v1);
    EXPECT_EQ(1000, AssertCylinder(cylinder, 2, 2, u0, v0));
    EXPECT_EQ(1000, AssertCylinder(cylinder, 2, 2, (u0 + u1) / 3, v1));
    EXPECT_EQ(1000, AssertCylinder(cylinder, 2, 2, u1, v1));
    EXPECT_EQ(2329, AssertCylinder(cylinder, 2.1, 2.1, u1, v1));
    // A null minor radius makes the scaled coordinate meaningless.
    EXPECT_EQ(2329, AssertCylinder(cylinder, 2, 0, u1, v1));

    // Radius 1 at height 0 widening at 45 degrees: radius 3 at height 2.
    surface* cone = Ruled(ws(), Global(), 0, 360, -1, 2, 0, 3);
    U_surpar(cone, &u0, &u1, &v0, &v1);
    // The half angle is in radians, while the section angles passed to Ruled are in degrees.
    double const quarter = 0.7853981633974483;
    // The v0 row is the apex, where the radius is 1 - 1 = 0, so the check must also hold on a
    // point lying on the axis.
    for (double u : {u0, (u0 + u1) / 2, u1})
        for (double v : {v0, (v0 + v1) / 4, v1})
            EXPECT_EQ(1000, AssertCone(cone, 1, 1, quarter, u, v));
    // Half the angle predicts a radius of 1 + 2 tan(22.5°), about 1.83, at height 2, where the
    // surface has 3.
    EXPECT_EQ(2329, AssertCone(cone, 1, 1, quarter / 2, u0, v1));
}

TEST(AnalyticChecks, TorusPointCheck)
{
    QxSpxStack ws;
    QxSpxTorus torus;
    ASSERT_EQ(1000, torus.SetTorus(Global(), 5, 1));
    surface* s = nullptr;
    ASSERT_EQ(1000, torus.MakeNurbs(ws(), 1e-6, s));
    double u0, u1, v0, v1;
    U_surpar(s, &u0, &u1, &v0, &v1);
    EXPECT_EQ(1000, AssertTorus(s, 5, 1, true, (u0 + u1) / 3, (v0 + v1) / 5));
    EXPECT_EQ(2329, AssertTorus(s, 5, 1.5, true, (u0 + u1) / 3, (v0 + v1) / 5));
    // Differs from the passing call in the flag alone, so the flag takes part in the verdict.
    EXPECT_EQ(2329, AssertTorus(s, 5, 1, false, (u0 + u1) / 3, (v0 + v1) / 5));

    // A horn torus's profile starts on the axis: the check passes there at once.
    QxSpxTorus horn;
    ASSERT_EQ(1000, horn.SetTorus(Global(), 2, 2));
    ASSERT_EQ(1000, horn.MakeNurbs(ws(), 1e-6, s));
    U_surpar(s, &u0, &u1, &v0, &v1);
    point p;
    ASSERT_EQ(0, N_surevn(s, u0, v0, 1, 1, &p));
    EXPECT_NEAR(0, std::hypot(p.x, p.y), 1e-12);
    // Radii 7 and 0.5 match neither of the horn's radii of 2, which shows that they are not
    // compared at an on-axis point.
    EXPECT_EQ(1000, AssertTorus(s, 7, 0.5, true, u0, v0));
}

TEST(AnalyticChecks, CornersMustRunWithTheAnalyticWindow)
{
    QxSpxStack ws;
    QxSpxCylinder cylinder;
    ASSERT_EQ(1000, cylinder.SetCylinder(Global(), 2, 2, 0, 1, 1));
    surface* s = Ruled(ws(), Global(), 0, 90, 0, 1, 2, 2);
    EXPECT_EQ(1000, AssertSurfaceAndNURBSAgree(&cylinder, 0, 90, 0, 1, s, 1e-8));
    // The same patch against a window that runs u backwards.
    EXPECT_EQ(2329, AssertSurfaceAndNURBSAgree(&cylinder, 90, 0, 0, 1, s, 1e-8));
    // This copies the pointer, not the surface. Once u is reversed, the two windows swap verdicts.
    surface* reversed = s;
    ASSERT_EQ(1000, QxReverseSurfaceNormal(reversed));
    EXPECT_EQ(2329, AssertSurfaceAndNURBSAgree(&cylinder, 0, 90, 0, 1, reversed, 1e-8));
    EXPECT_EQ(1000, AssertSurfaceAndNURBSAgree(&cylinder, 90, 0, 0, 1, reversed, 1e-8));
    // A cone that is not circular cannot evaluate: its status comes back.
    QxSpxCone elliptic;
    ASSERT_EQ(1000, elliptic.SetCone(Global(), 2, 1, 0, 0, 1, 1));
    EXPECT_EQ(1001, AssertSurfaceAndNURBSAgree(&elliptic, 0, 90, 0, 1, s, 1e-8));
}

TEST(AnalyticChecks, SamplingProtocolWorksInTheSurfacesFrame)
{
    QxSpxStack ws;
    QxCoordinateSystem const system = System(P(10, 20, 30), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0));
    surface* s = Ruled(ws(), system, 0, 360, -2, 2, 3, 3);
    QxAnalyticNurbsCheck check = {QxAnalyticNurbsCheck::cylinder, 3, 3, 0, true};
    EXPECT_EQ(1000, CheckAnalyticNurbsSamples(s, system, check));
    // An error of 0.001 on a radius of 3 is already enough for rejection.
    check.radius = check.minorRadius = 3.001;
    EXPECT_EQ(2329, CheckAnalyticNurbsSamples(s, system, check));
    // The result itself is left where it was.
    point p;
    // The start corner is the section centre at height -2, (8, 20, 30), plus 3 along local x. It
    // must hold after a passing and a failing check alike.
    ASSERT_EQ(0, N_surevn(s, 0, 0, 1, 1, &p));
    ExpectPoint(P(8, 23, 30), p);
    // In the global frame the same patch is no cylinder about the global z axis.
    check.radius = check.minorRadius = 3;
    // Seen from the global z axis, that corner is about 24.4 away instead of 3.
    EXPECT_EQ(2329, CheckAnalyticNurbsSamples(s, Global(), check));
}

TEST(QxReverseSurfaceNormal, KnotsStartAtZeroAndRowsAreReversed)
{
    QxSpxStack ws;
    surface* s = nullptr;
    ASSERT_EQ(1000, MakeRawSurface(ws(), s));
    // Arguments are highest indices and degrees: 3 by 2 points of degrees 2 and 1 need last knots
    // 2 + 2 + 1 = 5 and 1 + 1 + 1 = 3.
    ASSERT_EQ(0, U_surchk(s, 2, 1, 2, 1, 5, 3, "test", ws()));
    int n = 0, m = 0, ku = 0, kv = 0;
    short du = 0, dv = 0;
    cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    // The returned pointers reach into the surface itself, so the writes below define its shape.
    U_surbre(s, &n, &m, &rows, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    double const knots[6] = {2, 2, 2, 5, 5, 5};
    for (int i = 0; i < 6; ++i)
        knotsU[i] = knots[i];
    knotsV[0] = knotsV[1] = 0;
    knotsV[2] = knotsV[3] = 1;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 1; ++j)
            A_weight(P(i, i * i, j), 1.0, &rows[i][j]);
    point before;
    // An off-centre parameter is used because the middle maps to the middle even if the rows were
    // not reversed. Here the fraction is 0.25 and the point (0.5, 0.625, 0.5).
    ASSERT_EQ(0, N_surevn(s, 2.75, 0.5, 1, 1, &before));
    ASSERT_EQ(1000, QxReverseSurfaceNormal(s));
    U_surbre(s, &n, &m, &rows, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    // A knot t becomes 5 - t, so the range [2, 5] turns into [0, 3] and the sample 2.75 into 2.25.
    double const expected[6] = {0, 0, 0, 3, 3, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], knotsU[i]);
    // Rows swap along u while the order along v stays: old row 2 is now row 0, with j unchanged.
    ExpectPoint(P(2, 4, 0), Euclid(rows[0][0]));
    ExpectPoint(P(0, 0, 1), Euclid(rows[2][1]));
    point after;
    ASSERT_EQ(0, N_surevn(s, 2.25, 0.5, 1, 1, &after));
    ExpectPoint(before, after);
}

} // namespace
