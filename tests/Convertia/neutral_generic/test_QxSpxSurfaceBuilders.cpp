/*
 * Builds surfaces from formulas and measures them against the same mathematics, worked out
 * independently in the tests. The subjects are the upper sheet of a hyperboloid, a bicubic patch
 * given by corner data, and the checking functions that go with both. Surfaces live in a local
 * QxSpxStack; for the hyperboloid MakeRawSurface has to supply the surface first, whereas the
 * patch builder starts from a null pointer. Builders refuse bad input with 1005, and the checkers
 * answer 2329 when a surface deviates too far.
 */
#include "QxSpxGeneric.h"
#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Evaluates a surface point at (u, v). The two side arguments are 1 below the upper bound of the
// parameter and 2 at it, so grids may include their last row and column. At u = u1 and v = v0 they
// are 2 and 1.
point Eval(surface* s, double u, double v)
{
    double u0, u1, v0, v1;
    U_surpar(s, &u0, &u1, &v0, &v1);
    point p;
    EXPECT_EQ(0, N_surevn(s, u, v, u < u1 ? 1 : 2, v < v1 ? 1 : 2, &p));
    return p;
}

// a and b scale the cross-section, |c| is the height of the apex and h the height of the cut. c
// may be negative, but h has to exceed |c|.
struct HyperboloidCase {
    double a, b, c, h;
};

} // namespace

TEST(QxMakeUpperSheetOfHyperboloid, PointsLieOnTheSheet)
{
    // The radius at height z of x^2/a^2 + y^2/b^2 = z^2/c^2 - 1, checked by hand
    // over a grid: for a = b a circle of radius a sqrt(z^2/c^2 - 1).
    for (HyperboloidCase k : {HyperboloidCase{1, 1, 1, 3}, HyperboloidCase{2, 1, 1, 2}, HyperboloidCase{1, 1, -2, 5},
                              HyperboloidCase{1000, 1200, 900, 3000}}) {
        QxSpxStack workspace;
        surface* s = nullptr;
        ASSERT_EQ(1000, MakeRawSurface(workspace(), s));
        ASSERT_EQ(1000, QxMakeUpperSheetOfHyperboloid(workspace(), k.a, k.b, k.c, k.h, 360.0, 2, s))
            << k.a << " " << k.b << " " << k.c;
        double u0, u1, v0, v1;
        U_surpar(s, &u0, &u1, &v0, &v1);
        // The sheet equation squares z and so holds for the lower sheet as well. Tracking the
        // height range settles it: for c = -2 and h = 5 the points must run from z = 2 to z = 5.
        // The grid includes both ends of each parameter, so both limits are really hit.
        double zmin = 1e300, zmax = -1e300;
        double const scale = std::fabs(k.a) + std::fabs(k.b) + std::fabs(k.c);
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                point p = Eval(s, u0 + (u1 - u0) * i / 8, v0 + (v1 - v0) * j / 8);
                double const lhs = p.x * p.x / (k.a * k.a) + p.y * p.y / (k.b * k.b);
                EXPECT_NEAR(p.z * p.z / (k.c * k.c) - 1.0, lhs, 1e-9 * scale * scale);
                zmin = std::fmin(zmin, p.z);
                zmax = std::fmax(zmax, p.z);
            }
        EXPECT_NEAR(std::fabs(k.c), zmin, 1e-9 * scale);
        EXPECT_NEAR(k.h, zmax, 1e-9 * scale);
    }
}

TEST(QxMakeUpperSheetOfHyperboloid, RadiusAtHeight)
{
    QxSpxStack workspace;
    surface* s = nullptr;
    ASSERT_EQ(1000, MakeRawSurface(workspace(), s));
    ASSERT_EQ(1000, QxMakeUpperSheetOfHyperboloid(workspace(), 1, 1, 1, 3, 360.0, 2, s));
    // The rim at the cut height h = 3 is the circle of radius sqrt(8).
    double u0, u1, v0, v1;
    U_surpar(s, &u0, &u1, &v0, &v1);
    for (int j = 0; j <= 6; ++j) {
        point rimA = Eval(s, u1, v0 + (v1 - v0) * j / 6);
        point rimB = Eval(s, u0 + (u1 - u0) * j / 6, v1);
        // Which parameter runs around the axis is left open: both upper edges are evaluated, and
        // the one lying at z = 3 is taken as the rim. Its radius follows from sqrt(3 * 3 - 1) =
        // sqrt(8).
        point rim = std::fabs(rimA.z - 3.0) < 1e-9 ? rimA : rimB;
        EXPECT_NEAR(3.0, rim.z, 1e-9);
        EXPECT_NEAR(std::sqrt(8.0), std::hypot(rim.x, rim.y), 1e-9);
    }
}

TEST(QxMakeUpperSheetOfHyperboloid, RefusesSheetsItCannotBuild)
{
    ReportCapture capture;
    QxSpxStack workspace;
    surface* s = nullptr;
    ASSERT_EQ(1000, MakeRawSurface(workspace(), s));
    // h = c, h below |c| (a negative c made h > c pass the old test) and c = 0.
    EXPECT_EQ(1005, QxMakeUpperSheetOfHyperboloid(workspace(), 1, 1, 2, 2, 360.0, 2, s));
    // 2 is greater than -3, so just a comparison with |c| = 3 catches this case.
    EXPECT_EQ(1005, QxMakeUpperSheetOfHyperboloid(workspace(), 1, 1, -3, 2, 360.0, 2, s));
    EXPECT_EQ(1005, QxMakeUpperSheetOfHyperboloid(workspace(), 1, 1, 0, 2, 360.0, 2, s));
    EXPECT_EQ(1005, QxMakeUpperSheetOfHyperboloid(workspace(), 0, 1, 1, 2, 360.0, 2, s));
    // Comparisons with NaN are false, so a test written as h <= |c| would let it pass; the height
    // must be required to be greater.
    EXPECT_EQ(1005, QxMakeUpperSheetOfHyperboloid(workspace(), 1, 1, 1, NAN, 360.0, 2, s));
}

TEST(TestUpperSheetOfHyperboloid, ToleranceScalesWithTheSheet)
{
    QxSpxStack workspace;
    surface* s = nullptr;
    ASSERT_EQ(1000, MakeRawSurface(workspace(), s));
    ASSERT_EQ(1000, QxMakeUpperSheetOfHyperboloid(workspace(), 1, 1, 1, 3, 360.0, 2, s));
    ReportCapture capture;
    // The limit is the tolerance times the sum of the absolute values of a, b and c. With c = 1.01
    // the apex is off by 0.01 and the rim by 0.03, far beyond 3e-7 but well inside 0.3.
    EXPECT_EQ(1000, TestUpperSheetOfHyperboloid(1, 1, 1, s, 1e-7));
    EXPECT_EQ(2329, TestUpperSheetOfHyperboloid(1, 1, 1.01, s, 1e-7)) << "another sheet";
    EXPECT_EQ(1000, TestUpperSheetOfHyperboloid(1, 1, 1.01, s, 0.1)) << "within 0.3";
    EXPECT_GE(capture.Count(2329), 1);
}

TEST(QxMakeSplinePatch, FlatPatchIsThePlane)
{
    double const u[2] = {0, 2}, v[2] = {0, 1};
    double const z[2][2] = {{5, 5}, {5, 5}};
    double const zero[2][2] = {{0, 0}, {0, 0}};
    QxSpxStack workspace;
    surface* s = nullptr;
    ASSERT_EQ(1000, QxMakeSplinePatch(workspace(), u, v, z, zero, zero, zero, s));
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            // The patch has parameters from 0 to 1 whatever ranges u and v span. With u from 0 to
            // 2, i = 1 lands at x = 0.5.
            point p = Eval(s, i / 4.0, j / 4.0);
            EXPECT_NEAR(5.0, p.z, 1e-12);
            EXPECT_NEAR(2.0 * i / 4.0, p.x, 1e-12);
            EXPECT_NEAR(j / 4.0, p.y, 1e-12);
        }
}

TEST(QxMakeSplinePatch, BilinearHeightFieldIsReproduced)
{
    // z = x y over [1, 3] x [2, 5]: zu = y, zv = x, twist 1; a bicubic
    // patch reproduces it exactly, so the middle has z = 2 * 3.5.
    double const u[2] = {1, 3}, v[2] = {2, 5};
    // The first index follows u and the second v: z[0][1] = 1 * 5 = 5 and z[1][0] = 3 * 2 = 6. The
    // derivative tables use the same layout, and swapping the indexes would describe another
    // field.
    double const z[2][2] = {{2, 5}, {6, 15}};
    double const zu[2][2] = {{2, 5}, {2, 5}};
    double const zv[2][2] = {{1, 1}, {3, 3}};
    double const zuv[2][2] = {{1, 1}, {1, 1}};
    QxSpxStack workspace;
    surface* s = nullptr;
    ASSERT_EQ(1000, QxMakeSplinePatch(workspace(), u, v, z, zu, zv, zuv, s));
    point mid = Eval(s, 0.5, 0.5);
    EXPECT_NEAR(2.0, mid.x, 1e-12);
    EXPECT_NEAR(3.5, mid.y, 1e-12);
    EXPECT_NEAR(7.0, mid.z, 1e-12);
    // An off-centre point, so that mixed-up axes would show: x = 1.5 and y = 4.25 give z = 6.375.
    point q = Eval(s, 0.25, 0.75);
    EXPECT_NEAR(q.x * q.y, q.z, 1e-12);

    // The unit square form of the same field passes its corner checks too.
    double const u1[2] = {0, 1}, v1[2] = {0, 1};
    double const z1[2][2] = {{0, 0}, {0, 1}};
    double const zu1[2][2] = {{0, 1}, {0, 1}};
    double const zv1[2][2] = {{0, 0}, {1, 1}};
    surface* unit = nullptr;
    // The twist table is reused, since the mixed derivative of x y is 1 on any rectangle.
    EXPECT_EQ(1000, QxMakeSplinePatch(workspace(), u1, v1, z1, zu1, zv1, zuv, unit));

    // A corner check against other data fails with 2329.
    double const wrong[2][2] = {{0, 0}, {0, 2}};
    ReportCapture capture;
    EXPECT_EQ(2329, TestSplineCorner(unit, 1, 1, 1, 1, u1, v1, wrong, zu1, zv1, zuv));
    EXPECT_EQ(2329, TestSplineCorner(unit, 0, 0, 0, 0, u1, v1, z1, zu1, zv1, wrong)) << "the twist";
}

TEST(FillInCubicSpline, InnerPointsAtThirds)
{
    point A{0, 0, 1}, B{3, 6, 4};
    point i1, i2;
    // The inner points sit at one and two thirds in x and y. Their heights come from the end
    // slopes, each divided by 3: 1 + 3/3 = 2 beside A and 4 - 6/3 = 2 beside B.
    FillInCubicSpline(A, B, 3.0, 6.0, i1, i2);
    EXPECT_DOUBLE_EQ(1.0, i1.x);
    EXPECT_DOUBLE_EQ(2.0, i1.y);
    EXPECT_DOUBLE_EQ(2.0, i1.z);
    EXPECT_DOUBLE_EQ(2.0, i2.x);
    EXPECT_DOUBLE_EQ(4.0, i2.y);
    EXPECT_DOUBLE_EQ(2.0, i2.z);
}

TEST(TestUpperSheetOfHyperboloid, LimitGrowsWithTheSizeOfTheSheet)
{
    // At the apex (0, 0, c) the expected height is the c given to the check:
    // for a = b = c = 1000 the limit is 1e-7 * 3000 = 3e-4.
    QxSpxStack workspace;
    surface* s = nullptr;
    ASSERT_EQ(1000, MakeRawSurface(workspace(), s));
    ASSERT_EQ(1000, QxMakeUpperSheetOfHyperboloid(workspace(), 1000, 1000, 1000, 3000, 360.0, 2, s));
    double u0, u1, v0, v1;
    U_surpar(s, &u0, &u1, &v0, &v1);
    // The checks below rest on (u0, v0) being the apex. With x = y = 0 there, a and b drop out and
    // the deviation is simply the difference in c: 2e-4 is within the limit, 4e-4 is not.
    point apex = Eval(s, u0, v0);
    ASSERT_NEAR(1000.0, apex.z, 1e-9);
    ReportCapture capture;
    EXPECT_EQ(1000, TestUpperSheetOfHyperboloidAtPoint(1000, 1000, 1000.0002, s, u0, v0, 1e-7));
    EXPECT_EQ(2329, TestUpperSheetOfHyperboloidAtPoint(1000, 1000, 1000.0004, s, u0, v0, 1e-7));

    // A small sheet falls back on the tolerance itself.
    surface* small = nullptr;
    ASSERT_EQ(1000, MakeRawSurface(workspace(), small));
    ASSERT_EQ(1000, QxMakeUpperSheetOfHyperboloid(workspace(), 1e-3, 1e-3, 1e-3, 3e-3, 360.0, 2, small));
    U_surpar(small, &u0, &u1, &v0, &v1);
    // Scaling would give 1e-7 * 3e-3 = 3e-10 here, but a deviation of 0.9e-7 still passes and
    // 1.1e-7 does not. The limit therefore does not sink below the tolerance given.
    EXPECT_EQ(1000, TestUpperSheetOfHyperboloidAtPoint(1e-3, 1e-3, 1e-3 + 0.9e-7, small, u0, v0, 1e-7));
    EXPECT_EQ(2329, TestUpperSheetOfHyperboloidAtPoint(1e-3, 1e-3, 1e-3 + 1.1e-7, small, u0, v0, 1e-7));
}
