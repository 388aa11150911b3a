/*
 * Tests cylinders and cones from their setters through to the NURBS forms that MakeNurbs returns.
 * The setter tests derive a frame from an origin and an axis; the form tests then compare patch
 * corners or samples with Evaluate or with closed-form values. Angles of the u window are in
 * degrees, cone half angles in radians. Patch parameters are read with U_surpar first, since a
 * form's own range need not be the analytic window.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace neutral_test;

// The tangent of this angle is 1, so a cone's radius changes by exactly as much as its height.
double const kQuarter = 0.7853981633974483;

QxCoordinateSystem Global()
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    return system;
}

double Dot(point const& a, point const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(AnalyticAxisSetters, CylinderFromOriginAndAxis)
{
    QxSpxCylinder c;
    // The axis need not have unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). No v
    // range is given, so the cylinder is infinite.
    ASSERT_EQ(1000, c.SetCylinder(P(1, 2, 3), P(0, 3, 4), 2));
    EXPECT_TRUE(c.IsInfinite());
    EXPECT_TRUE(c.IsCircular());
    EXPECT_EQ(2, c.GetRadius());
    QxCoordinateSystem const& s = c.GetSystem();
    ExpectPoint(P(0, 0.6, 0.8), s.GetZAxis(), 1e-15);
    EXPECT_NEAR(0, Dot(s.GetXAxis(), s.GetZAxis()), 1e-15);
    EXPECT_NEAR(0, Dot(s.GetYAxis(), s.GetZAxis()), 1e-15);
    EXPECT_TRUE(s.AxesMakeSystem());
    // Every point is 2 from the axis line through (1, 2, 3).
    for (double u : {0.0, 100.0, 300.0}) {
        point p;
        c.Evaluate(u, 1.5, p);
        point const d = P(p.x - 1, p.y - 2, p.z - 3);
        // The x axis direction is not prescribed, so distance is measured without it: with |d|² =
        // 6.25 and 1.5 along the axis, 6.25 - 2.25 = 4 is the squared radius.
        double const along = Dot(d, s.GetZAxis());
        EXPECT_NEAR(1.5, along, 1e-12);
        EXPECT_NEAR(4.0, Dot(d, d) - along * along, 1e-12);
    }
    // A null axis is refused and the cylinder stays as it was.
    EXPECT_EQ(1001, c.SetCylinder(P(0, 0, 0), P(0, 0, 0), 5));
    EXPECT_EQ(2, c.GetRadius());
}

TEST(AnalyticAxisSetters, ConeFromOriginAndAxis)
{
    QxSpxCone cone;
    ASSERT_EQ(1000, cone.SetCone(P(0, 0, 1), P(-2, 0, 0), 1, kQuarter));
    EXPECT_TRUE(cone.IsInfinite());
    ExpectPoint(P(-1, 0, 0), cone.GetSystem().GetZAxis(), 1e-15);
    // Radius 1 shrinks to 0 one unit below the origin, so the apex is at v = -1: (0, 0, 1) - (-1,
    // 0, 0) = (1, 0, 1).
    EXPECT_NEAR(-1, cone.GetApexV(), 1e-15);
    point apex;
    ASSERT_EQ(1000, cone.GetApexPoint(apex));
    ExpectPoint(P(1, 0, 1), apex, 1e-15);
    EXPECT_EQ(1001, cone.SetCone(P(0, 0, 0), P(0, 0, 0), 1, kQuarter));
}

TEST(AnalyticRuledForms, CylinderCornersAreTheSurfacesCorners)
{
    QxSpxCylinder c;
    ASSERT_EQ(1000, c.SetCylinder(P(3, -1, 2), P(1, 1, 1), 2));
    // Gives the infinite cylinder a finite window, which the MakeNurbs overload without limits
    // uses further down.
    ASSERT_EQ(1000, c.BoundInfinite(0, 360, -1, 4));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, c.MakeNurbs(ws(), 1e-6, 0, 90, 0, 1, nurbs));
    double u0, u1, v0, v1;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    point expected, actual;
    c.Evaluate(0, 0, expected);
    ASSERT_EQ(0, N_surevn(nurbs, u0, v0, 1, 1, &actual));
    // The tolerance grows with the size of the coordinates: radius 2 plus the origin's distance
    // √14 from zero, about 5.7e-8 in all.
    ExpectPoint(expected, actual, 1e-8 * (2 + std::sqrt(14.0)));
    c.Evaluate(90, 1, expected);
    ASSERT_EQ(0, N_surevn(nurbs, u1, v1, 2, 2, &actual));
    ExpectPoint(expected, actual, 1e-8 * (2 + std::sqrt(14.0)));
    // The whole cylinder: one closed patch.
    ASSERT_EQ(1000, c.MakeNurbs(ws(), 1e-6, nurbs));
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    point a, b;
    ASSERT_EQ(0, N_surevn(nurbs, u0, v0, 1, 1, &a));
    ASSERT_EQ(0, N_surevn(nurbs, u1, v0, 2, 1, &b));
    ExpectPoint(a, b, 1e-12);
}

TEST(AnalyticRuledForms, EllipticCylinderAndNegativeRadius)
{
    QxSpxCylinder c;
    ASSERT_EQ(1000, c.SetCylinder(Global(), 3, 1, -1, 1, 2));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, c.MakeNurbs(ws(), 1e-6, nurbs));
    double u0, u1, v0, v1;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    for (int i = 0; i <= 12; ++i) {
        point p;
        // The last setter argument, 2, stretches the v window [-1, 1] to heights -2 to 2, so a
        // quarter of the way up is -2 + 4 · 0.25 = -1.
        ASSERT_EQ(0, N_surevn(nurbs, u0 + (u1 - u0) * i / 12, v0 + (v1 - v0) * 0.25, 1, 1, &p));
        EXPECT_NEAR(1, p.x * p.x / 9 + p.y * p.y, 1e-12);
        EXPECT_NEAR(-1, p.z, 1e-12);
    }
    // A negative radius puts S(0, v) on the local -x side; the form follows it.
    QxSpxCylinder turned;
    ASSERT_EQ(1000, turned.SetCylinder(Global(), -2, -2, 0, 1, 1));
    ASSERT_EQ(1000, turned.MakeNurbs(ws(), 1e-6, 0, 90, 0, 1, nurbs));
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    point p;
    ASSERT_EQ(0, N_surevn(nurbs, u0, v0, 1, 1, &p));
    ExpectPoint(P(-2, 0, 0), p);
    // A section the library cannot build comes back converted.
    QxSpxCylinder flat;
    // The setter accepts radii of opposite sign; the refusal appears when the section is built in
    // MakeNurbs.
    ASSERT_EQ(1000, flat.SetCylinder(Global(), 2, -1, 0, 1, 1));
    EXPECT_GT(flat.MakeNurbs(ws(), 1e-6, nurbs), 2150);
}

TEST(AnalyticRuledForms, ConeCutAtTheApexCollapsesItsFirstSection)
{
    QxSpxCone cone;
    ASSERT_EQ(1000, cone.SetCone(Global(), 1, kQuarter, -3, 2, 1));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    // The apex at v = -1 splits the window into [-3, -1] and [-1, 2]. The longer upper part is
    // kept, so v0 is the apex for every u sampled and v1 has radius 1 + 2 = 3.
    ASSERT_EQ(1000, cone.MakeNurbs(ws(), 1e-6, 0, 360, -3, 2, nurbs));
    double u0, u1, v0, v1;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    for (int i = 0; i <= 8; ++i) {
        point p;
        ASSERT_EQ(0, N_surevn(nurbs, u0 + (u1 - u0) * i / 8, v0, 1, 1, &p));
        ExpectPoint(P(0, 0, -1), p, 1e-14);
        ASSERT_EQ(0, N_surevn(nurbs, u0 + (u1 - u0) * i / 8, v1, 1, 2, &p));
        EXPECT_NEAR(3, std::hypot(p.x, p.y), 1e-12);
        EXPECT_NEAR(2, p.z, 1e-14);
    }
    // Across the apex the longer side is kept: [-3, -1] rather than [-1, -0.5].
    ASSERT_EQ(1000, cone.MakeNurbs(ws(), 1e-6, 0, 90, -3, -0.5, nurbs));
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    point p;
    ASSERT_EQ(0, N_surevn(nurbs, u0, v0, 1, 1, &p));
    // The signed radius at v = -3 is 1 - 3 = -2, which puts angle 0 at x = -2.
    ExpectPoint(P(-2, 0, -3), p); // beyond the apex the section is turned by half a turn
    ASSERT_EQ(0, N_surevn(nurbs, u1, v1, 2, 2, &p));
    ExpectPoint(P(0, 0, -1), p, 1e-14);
}

TEST(AnalyticRuledForms, EllipticConePassesThePointChecksButNotTheCorners)
{
    QxSpxCone cone;
    ASSERT_EQ(1000, cone.SetCone(Global(), 2, 1, 0.0, 0, 1, 1));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    // 1001 is the status of the circular-only cone evaluation, which the corner comparison needs.
    // The output pointer is filled all the same, so callers must go by the status and not by a
    // non-null surface.
    EXPECT_EQ(1001, cone.MakeNurbs(ws(), 1e-6, 0, 90, 0, 1, nurbs));
    // The form was built and passes the six-point checks in the cone's frame.
    ASSERT_NE(nullptr, nurbs);
    // With a half angle of 0 the radii stay 2 and 1 at all heights, and the samples are tested
    // against those values without evaluating the cone.
    QxAnalyticNurbsCheck const check = {QxAnalyticNurbsCheck::cone, 2, 1, 0.0, true};
    EXPECT_EQ(1000, CheckAnalyticNurbsSamples(nurbs, cone.GetSystem(), check));
}

} // namespace
