/*
 * Fixes the behaviour of an axis-aligned box in the plane: corners, containment, parameter
 * mapping, distances, and clipping of lines. Much of it is the interval behaviour applied to x and
 * y separately, but codes and reports differ in places, and the tests pin those differences. The
 * boxes come from a small helper and a constant unit box shared by the tests. Outputs are often
 * preset to marker values such as -7, so that a refused call can be seen to leave them alone.
 */
#include "GkExtent2d.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

GkExtent2d Box(double x0, double y0, double x1, double y1)
{
    return GkExtent2d(GkVector2d(x0, y0), GkVector2d(x1, y1));
}

// The default tolerance of 0 makes this an exact comparison; a caller has to pass one to allow
// rounding.
void ExpectVec(const GkVector2d& v, double x, double y, double tol = 0.0)
{
    EXPECT_NEAR(x, v.x, tol);
    EXPECT_NEAR(y, v.y, tol);
}

void ExpectBox(const GkExtent2d& b, double x0, double y0, double x1, double y1)
{
    ExpectVec(b.GetMin(), x0, y0);
    ExpectVec(b.GetMax(), x1, y1);
}

// Shared by the tests, so it is const; a test that needs to change it works on a copy.
GkExtent2d const kUnit(GkVector2d(0, 0), GkVector2d(1, 1));

} // namespace

TEST(GkExtent2d, EmptyBoxAndPoints)
{
    ReportCapture cap;
    GkExtent2d e;
    ExpectBox(e, 1e20, 1e20, -1e20, -1e20);
    ExpectVec(e.GetSize(), -2e20, -2e20);
    // An empty box is disjoint from the unit box, and neither this call nor the union below makes
    // a report, unlike the interval versions.
    EXPECT_EQ(1, e.AreDisjoint(kUnit));
    GkExtent2d u;
    e.Union(kUnit, u);
    ExpectBox(u, 0, 0, 1, 1);
    e.AddPoint2d(GkVector2d(1, 2));
    ExpectBox(e, 1, 2, 1, 2);
    e.AddPoint2d(GkVector2d(3, -1));
    // Each axis grows separately: x from 1 to [1, 3], y from 2 to [-1, 2].
    ExpectBox(e, 1, -1, 3, 2);
    e.Init();
    ExpectBox(e, 1e20, 1e20, -1e20, -1e20);
    ExpectBox(GkExtent2d(GkVector2d(4, 5)), 4, 5, 4, 5);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent2d, Construction)
{
    ReportCapture cap;
    ExpectBox(Box(0, 1, 2, 3), 0, 1, 2, 3);
    GkExtent3d const b3(GkVector3d(1, 2, 3), GkVector3d(4, 5, 6));
    // The plane box takes x and y of the space box and drops z.
    ExpectBox(GkExtent2d(b3), 1, 2, 4, 5);
    EXPECT_TRUE(cap.codes.empty());

    GkExtent2d const inverted = Box(3, 0, 1, 1);
    // Only x was reversed, so only x is swapped. The report is 1007 here, where the interval
    // constructor gives 1001.
    ExpectBox(inverted, 1, 0, 3, 1);
    ASSERT_EQ(1u, cap.codes.size());
    EXPECT_EQ(1007, cap.codes[0]);
    EXPECT_NE(std::string::npos, cap.Text().find("GkExtent2d("));
}

TEST(GkExtent2d, SetMinMaxAndSetInterval)
{
    ReportCapture cap;
    GkExtent2d b = kUnit;
    // One reversed axis, here y with 2 > 1, is enough to refuse the whole change, so x stays as it
    // was too.
    EXPECT_EQ(1007, b.SetMinMax(GkVector2d(0, 2), GkVector2d(1, 1)));
    ExpectBox(b, 0, 0, 1, 1);
    EXPECT_EQ(1, cap.Count(1007));
    EXPECT_EQ(1000, b.SetMinMax(GkVector2d(-1, -2), GkVector2d(-1, 5)));
    ExpectBox(b, -1, -2, -1, 5);
    EXPECT_EQ(1000, b.SetInterval(0, GkExtent1d(3.0, 4.0)));
    ExpectBox(b, 3, -2, 4, 5);
    // Index 0 set x above; 7 is not rejected but sets y.
    EXPECT_EQ(1000, b.SetInterval(7, GkExtent1d(6.0, 8.0)));
    ExpectBox(b, 3, 6, 4, 8);
    EXPECT_EQ(1u, cap.codes.size());
}

TEST(GkExtent2d, ExpandAbsolute)
{
    ReportCapture cap;
    GkExtent2d b = kUnit;
    b.ExpandAbsolute(0.5);
    ExpectBox(b, -0.5, -0.5, 1.5, 1.5);
    EXPECT_TRUE(cap.codes.empty());
    b.ExpandAbsolute(-0.25); // asserted, then applied
    ExpectBox(b, -0.25, -0.25, 1.25, 1.25);
    EXPECT_EQ(1, cap.Count(1005));
}

TEST(GkExtent2d, DisjointAllowanceAndIntersect)
{
    ReportCapture cap;
    // The gap of 5e-13 is inside the allowance of the disjoint test, so the boxes count as
    // touching.
    GkExtent2d const near = Box(1 + 5e-13, 0, 2, 1);
    EXPECT_EQ(0, kUnit.AreDisjoint(near));
    GkExtent2d r;
    EXPECT_EQ(1000, kUnit.Intersect(near, r));
    // The accepted gap shows up in the result: its minimum x lies 5e-13 above its maximum x. Code
    // that uses an intersection has to cope with such a slightly reversed axis.
    EXPECT_GT(r.GetMin().x, r.GetMax().x);
    EXPECT_EQ(1 + 5e-13, r.GetMin().x);
    EXPECT_EQ(1.0, r.GetMax().x);

    GkExtent2d const far = Box(1 + 2e-12, 0, 2, 1);
    EXPECT_EQ(1, kUnit.AreDisjoint(far));
    EXPECT_EQ(1, Box(0, -3, 1, -1e-11).AreDisjoint(kUnit));
    r = Box(7, 7, 8, 8);
    EXPECT_TRUE(cap.codes.empty());
    // A gap of 2e-12 is too wide. The box version reports and returns 1007, where the interval
    // version uses 1001, and r keeps its old corners.
    EXPECT_EQ(1007, kUnit.Intersect(far, r));
    ExpectBox(r, 7, 7, 8, 8);
    EXPECT_EQ(1, cap.Count(1007));

    GkExtent2d a = Box(0.5, -1, 3, 0.5);
    // The result may be the operand itself: x becomes [0.5, 1] and y becomes [0, 0.5].
    EXPECT_EQ(1000, kUnit.Intersect(a, a));
    ExpectBox(a, 0.5, 0, 1, 0.5);
    GkExtent2d u = Box(-1, 2, 0, 3);
    u.Union(kUnit, u);
    ExpectBox(u, -1, 0, 1, 3);
}

TEST(GkExtent2d, IsContainedByWithTolerance)
{
    EXPECT_EQ(1, Box(0, 0, 1 + 1e-13, 1).IsContainedBy(kUnit));
    EXPECT_EQ(0, Box(0, 0, 1 + 1e-9, 1).IsContainedBy(kUnit));
    EXPECT_EQ(1, Box(0.25, 0.25, 0.5, 0.5).IsContainedBy(kUnit));
    EXPECT_EQ(0, Box(-0.1, 0.25, 0.5, 0.5).IsContainedBy(kUnit));
}

TEST(GkExtent2d, ContainsClampAndBoundary)
{
    EXPECT_EQ(1, kUnit.ContainsPoint2d(GkVector2d(1.05, 0.5), 0.1));
    EXPECT_EQ(0, kUnit.ContainsPoint2d(GkVector2d(1.05, 0.5), 0.01));
    // A negative tolerance shrinks the box: the x limit becomes 1 - 0.1 = 0.9, which is below
    // 0.95.
    EXPECT_EQ(0, kUnit.ContainsPoint2d(GkVector2d(0.95, 0.5), -0.1));
    EXPECT_EQ(1, kUnit.ContainsPoint2d(GkVector2d(0, 1), 0.0));
    ExpectVec(kUnit.ClampPoint2d(GkVector2d(-1, 3)), 0, 1);
    ExpectVec(kUnit.ClampPoint2d(GkVector2d(0.5, 0.25)), 0.5, 0.25);
    // Being near the line of one side is enough: x = 0 matches although y = 50 is far outside the
    // box.
    EXPECT_EQ(1, kUnit.IsPoint2dOnBoundary(GkVector2d(0, 50), 1e-9));
    EXPECT_EQ(1, kUnit.IsPoint2dOnBoundary(GkVector2d(-7, 1), 1e-9));
    // The comparison is strict, so a distance of exactly 0.5 does not count for a tolerance of
    // 0.5.
    EXPECT_EQ(0, kUnit.IsPoint2dOnBoundary(GkVector2d(0.5, 0.5), 0.5));
    EXPECT_EQ(1, kUnit.GetULeftEval(0.5));
    EXPECT_EQ(0, kUnit.GetULeftEval(0.6));
    GkExtent2d const b = Box(0, 2, 1, 4);
    // The midpoint of [2, 4] is 3 and belongs to the left half.
    EXPECT_EQ(1, b.GetVLeftEval(3.0));
    EXPECT_EQ(0, b.GetVLeftEval(3.5));
}

TEST(GkExtent2d, Evaluate)
{
    ReportCapture cap;
    GkExtent2d const b = Box(0, 0, 2, 4);
    ExpectVec(b.Evaluate(0.5, 0.5), 1, 2);
    ExpectVec(b.Evaluate(1, 0), 2, 0);
    EXPECT_TRUE(cap.codes.empty());
    // Out of range: asserted and the point clamped into the box.
    ExpectVec(b.Evaluate(1.5, 0.5), 2, 2);
    EXPECT_EQ(1, cap.Count(1005));
    // Both parameters are out of range, which adds two reports to the one before. They are clamped
    // to 0 and 1, giving (0, 4).
    ExpectVec(b.Evaluate(-1, 2), 0, 4);
    EXPECT_EQ(3, cap.Count(1005));
}

TEST(GkExtent2d, Inversion)
{
    ReportCapture cap;
    GkVector2d uv(-7, -7);
    // Accepted although y lies far outside the box; the second parameter is clamped to 1.
    EXPECT_EQ(1000, kUnit.Inversion(GkVector2d(0, 50), uv));
    ExpectVec(uv, 0, 1);
    EXPECT_EQ(1000, kUnit.Inversion(GkVector2d(1 + 5e-13, 0.25), uv));
    ExpectVec(uv, 1, 0.25);
    // 0.5 / 2 = 0.25 and 3 / 4 = 0.75.
    EXPECT_EQ(1000, Box(0, 0, 2, 4).Inversion(GkVector2d(0.5, 3), uv));
    ExpectVec(uv, 0.25, 0.75);
    uv.Set(-7, -7);
    EXPECT_EQ(1001, kUnit.Inversion(GkVector2d(2, 0.5), uv));
    ExpectVec(uv, -7, -7);
    // A flat axis maps to its start rather than to 0/0.
    EXPECT_EQ(1000, Box(1, 0, 1, 2).Inversion(GkVector2d(1, 1), uv));
    ExpectVec(uv, 0, 0.5);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent2d, Point2dMapToDomain)
{
    ReportCapture cap;
    GkExtent2d const domain = Box(10, 20, 20, 40);
    GkVector2d out(-7, -7);
    // The point's position in the first box is applied to the second: 10 + 0.25 * 10 = 12.5 and 20
    // + 0.5 * 20 = 30.
    EXPECT_EQ(1000, kUnit.Point2dMapToDomain(GkVector2d(0.25, 0.5), domain, 0, out));
    ExpectVec(out, 12.5, 30);
    // With the flag set the two parameters trade places: 10 + 0.5 * 10 = 15 and 20 + 0.25 * 20 =
    // 25.
    EXPECT_EQ(1000, kUnit.Point2dMapToDomain(GkVector2d(0.25, 0.5), domain, 1, out));
    ExpectVec(out, 15, 25);
    out.Set(-7, -7);
    EXPECT_EQ(1001, kUnit.Point2dMapToDomain(GkVector2d(2, 0.5), domain, 0, out));
    ExpectVec(out, -7, -7);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent2d, MinimumDistance)
{
    ReportCapture cap;
    // The gaps are 2 - 1 = 1 in x and 3 - 1 = 2 in y, so the square is 1 + 4 = 5.
    EXPECT_DOUBLE_EQ(5.0, kUnit.MinimumDistanceSquared(Box(2, 3, 3, 4)));
    EXPECT_DOUBLE_EQ(std::sqrt(5.0), kUnit.MinimumDistance(Box(2, 3, 3, 4)));
    EXPECT_DOUBLE_EQ(std::sqrt(5.0), Box(2, 3, 3, 4).MinimumDistance(kUnit));
    EXPECT_EQ(0.0, kUnit.MinimumDistance(Box(1, 1, 2, 2)));
    // The boxes cross without either holding a corner of the other, and the distance is still 0.
    EXPECT_EQ(0.0, kUnit.MinimumDistance(Box(0.5, -3, 0.6, 3)));
    // No validity assertion in the plane.
    kUnit.MinimumDistanceSquared(GkExtent2d());
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent2d, ClipLine2d)
{
    // Each case gives start, direction, wanted parameter and result. From (0.5, 0.5) along (1, 0)
    // a wanted 2 is cut to 0.5, where x reaches 1, while 0.25 stays. The sign is kept, so -4 along
    // y becomes -0.5. An overshoot of 5e-11 is returned uncut.
    struct Case {
        GkVector2d p, d;
        double s, expected;
    } const cases[] = {
        {{0.5, 0.5}, {1, 0}, 2.0, 0.5},   {{0.5, 0.5}, {1, 0}, 0.25, 0.25}, {{1, 0.5}, {1, 0}, 1.0, 0.0},
        {{1, 0.5}, {1, 0}, -1.0, -1.0},   {{0.5, 0.5}, {1, 1}, 2.0, 0.5},   {{0.5, 0.5}, {-1, 0}, 2.0, 0.5},
        {{0.5, 0.5}, {0, 1}, -4.0, -0.5}, {{0.5, 0}, {0, 1}, -1.0, 0.0},    {{0.5, 0.5}, {1, 0}, 0.5 + 5e-11, 0.5 + 5e-11},
        {{0.5, 0.5}, {1, 0.5}, 2.0, 0.5},
    };
    for (auto const& c : cases)
        EXPECT_NEAR(c.expected, kUnit.ClipLine2d(c.p, c.d, c.s), 1e-15) << c.p.x << "," << c.p.y << " s=" << c.s;

    // A start outside the box with no motion along the violated axis stays finite.
    double const s = kUnit.ClipLine2d(GkVector2d(-1, 0.5), GkVector2d(0, 1), 2.0);
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_NEAR(0.5, s, 1e-15);
}

TEST(GkExtent2d, TrimLine2d)
{
    ReportCapture cap;
    int found = -1;
    GkExtent1d range(-7.0, -6.0);
    // The line enters at x = 0 after 1 and leaves at x = 1 after 2, so the range is [1, 2].
    EXPECT_EQ(1000, kUnit.TrimLine2d(GkVector2d(-1, 0.5), GkVector2d(1, 0), found, range));
    EXPECT_EQ(1, found);
    EXPECT_EQ(1.0, range.GetMin());
    EXPECT_EQ(2.0, range.GetMax());

    // The range is in multiples of the direction as given, not in length: half of (1, 1) leads
    // from the centre to a corner.
    EXPECT_EQ(1000, kUnit.TrimLine2d(GkVector2d(0.5, 0.5), GkVector2d(1, 1), found, range));
    EXPECT_EQ(1, found);
    EXPECT_EQ(-0.5, range.GetMin());
    EXPECT_EQ(0.5, range.GetMax());

    range = GkExtent1d(-7.0, -6.0);
    // This line meets the box only in the corner (1, 1), at parameter 1, and that counts as no
    // hit. The code is still 1000, so a caller must look at found before using the range, which is
    // left unchanged.
    EXPECT_EQ(1000, kUnit.TrimLine2d(GkVector2d(0, 2), GkVector2d(1, -1), found, range));
    EXPECT_EQ(0, found);
    EXPECT_EQ(-7.0, range.GetMin());

    EXPECT_EQ(1000, kUnit.TrimLine2d(GkVector2d(0, 3), GkVector2d(1, 0), found, range));
    EXPECT_EQ(0, found);
    EXPECT_EQ(-7.0, range.GetMin());
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent2d, IsTouchingOnePointAt2DCorner)
{
    GkExtent2d corner = Box(1, 1, 2, 2);
    GkExtent2d edge = Box(1, 0, 2, 1);
    GkExtent2d apart = Box(3, 3, 4, 4);
    GkExtent2d point(GkVector2d(1, 1));
    EXPECT_EQ(1, kUnit.IsTouchingOnePointAt2DCorner(corner));
    // The parameter is a non-const reference, so the constant unit box needs the cast.
    EXPECT_EQ(1, corner.IsTouchingOnePointAt2DCorner(const_cast<GkExtent2d&>(kUnit)));
    // These boxes share the whole side x = 1 for y from 0 to 1, which is more than one point.
    EXPECT_EQ(0, kUnit.IsTouchingOnePointAt2DCorner(edge));
    EXPECT_EQ(0, kUnit.IsTouchingOnePointAt2DCorner(apart));
    // A box shrunk to the point (1, 1) lies on the corner but is not counted as touching there.
    EXPECT_EQ(0, kUnit.IsTouchingOnePointAt2DCorner(point));
}

TEST(GkExtent2d, Dump)
{
    ReportCapture cap;
    Box(0, -1.5, 2, 3.25).Dump();
    ASSERT_EQ(1u, cap.pieces.size());
    EXPECT_EQ("GkExtent2d Min = [0.000000, -1.500000],  Max = [2.000000, 3.250000] \n", cap.pieces[0]);
}
