/*
 * Checks GkVector2d against results worked out by hand, down to the sign of zero and of infinity.
 * Tests that look at reports create a ReportCapture before the calls, then count its codes or
 * search its text. Status 1000 goes with success, and angle outputs are preset so that a wrong or
 * absent write shows.
 */
#include "GkVector2d.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GkVector2d, ConstructionAccessAndArithmetic)
{
    GkVector2d a(1.0, 2.0);
    GkVector2d b(3.0, -4.0);
    GkVector2d s = a + b;
    EXPECT_EQ(s.x, 4.0);
    EXPECT_EQ(s.y, -2.0);
    GkVector2d d = a - b;
    EXPECT_EQ(d.x, -2.0);
    EXPECT_EQ(d.y, 6.0);
    // Negating 0.0 gives -0.0, which compares equal to 0.0, so the sign bit is read instead;
    // computing 0.0 - x would lose it.
    GkVector2d n = -GkVector2d(0.0, 1.0);
    EXPECT_TRUE(std::signbit(n.x));
    EXPECT_EQ(n.y, -1.0);
    GkVector2d m = 2.0 * a;
    GkVector2d m2 = a * 2.0;
    EXPECT_EQ(m.x, 2.0);
    EXPECT_EQ(m2.y, 4.0);
    EXPECT_EQ(a.Dot(b), -5.0);
    EXPECT_EQ(b.LengthSquared(), 25.0);
    EXPECT_EQ(b.Length(), 5.0);
    EXPECT_EQ(a.DistanceBetweenSquared(b), 40.0);
    EXPECT_DOUBLE_EQ(a.DistanceBetween(b), std::sqrt(40.0));
    EXPECT_EQ(b.GetMaxDimension(), 4.0);
    a.Set(7.0, 8.0);
    EXPECT_EQ(a[0], 7.0);
    EXPECT_EQ(a[1], 8.0);
    a[1] = 9.0;
    EXPECT_EQ(a.y, 9.0);
}

TEST(GkVector2d, BadIndexReportsAndTouchesNoComponent)
{
    ReportCapture cap;
    GkVector2d a(1.0, 2.0);
    GkVector2d const& ca = a;
    EXPECT_EQ(ca[2], 0.0);
    // The bad read and the bad write report once each, hence the count of 2, and 42.0 must land in
    // neither x nor y.
    a[5] = 42.0;
    EXPECT_EQ(cap.Count(1001), 2);
    EXPECT_NE(cap.Text().find("GkVector2d("), std::string::npos);
    EXPECT_EQ(a.x, 1.0);
    EXPECT_EQ(a.y, 2.0);
}

TEST(GkVector2d, DivideByZeroAssertsThenDivides)
{
    ReportCapture cap;
    GkVector2d r = GkVector2d(1.0, -1.0) / 0.0;
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_NE(cap.Text().find("GkVector2d("), std::string::npos);
    EXPECT_TRUE(std::isinf(r.x) && r.x > 0);
    EXPECT_TRUE(std::isinf(r.y) && r.y < 0);
    // Drops the report of the zero division, so the last check speaks for the ordinary division
    // alone.
    cap.Clear();
    GkVector2d h = GkVector2d(1.0, 2.0) / 2.0;
    EXPECT_EQ(h.x, 0.5);
    EXPECT_EQ(h.y, 1.0);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkVector2d, Unitize)
{
    ReportCapture cap;
    GkVector2d a(3.0, 4.0);
    EXPECT_EQ(a.Unitize(), 1000);
    EXPECT_DOUBLE_EQ(a.x, 0.6);
    EXPECT_DOUBLE_EQ(a.y, 0.8);
    GkVector2d e(0.0, -1.0);
    EXPECT_EQ(e.Unitize(), 1000); // already of unit length: nothing divided
    EXPECT_EQ(e.x, 0.0);
    EXPECT_EQ(e.y, -1.0);
    GkVector2d d(5.0, 5.0);
    EXPECT_EQ(d.Unitize(), 1000);
    // Doubles between 0.5 and 1 lie about 1.1e-16 apart, so this tolerance admits no neighbour of
    // the expected value.
    EXPECT_NEAR(d.x, 0.7071067811865476, 1e-16);
    EXPECT_NEAR(d.y, 0.7071067811865476, 1e-16);
    EXPECT_TRUE(cap.codes.empty());
    GkVector2d z(0.0, 1e-13);
    EXPECT_EQ(z.Unitize(), 1007);
    EXPECT_EQ(z.y, 1e-13);
    EXPECT_EQ(cap.Count(1007), 1);
    EXPECT_NE(cap.Text().find("GkVector2d("), std::string::npos);
}

TEST(GkVector2d, AngleBetweenIsNotSnapped)
{
    ReportCapture cap;
    double angle = -1.0;
    EXPECT_EQ(GkVector2d(1.0, 0.0).AngleBetween(GkVector2d(1.0, 1e-7), angle), 1000);
    // The cosine here is about 1 - 5e-15; a rounding step of 1.1e-16 in it moves the angle by
    // about 1e-9.
    EXPECT_NEAR(angle, 1e-7, 5e-9); // acos loses digits next to 1
    EXPECT_GT(angle, 0.0);
    EXPECT_EQ(GkVector2d(2.0, 0.0).AngleBetween(GkVector2d(-3.0, 0.0), angle), 1000);
    EXPECT_EQ(angle, 3.141592653589793);
    EXPECT_TRUE(cap.codes.empty());
    angle = 7.0;
    EXPECT_EQ(GkVector2d(0.0, 0.0).AngleBetween(GkVector2d(1.0, 0.0), angle), 1007);
    EXPECT_EQ(angle, 7.0);
    EXPECT_EQ(cap.Count(1007), 1);
}

TEST(GkVector2d, Dump)
{
    ReportCapture cap;
    GkVector2d(1.5, -2.0).Dump();
    ASSERT_EQ(cap.pieces.size(), 1u);
    EXPECT_EQ(cap.pieces[0], " [1.500000,-2.000000] ");
}
