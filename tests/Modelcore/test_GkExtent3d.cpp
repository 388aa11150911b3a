/*
 * Checks an axis-aligned 3D box: building, growing, set operations, point and line queries,
 * distances, bounding sphere and cone, halving and printing. Boxes come mostly from Box, which
 * expects the min/max pair to be accepted, and results go through ExpectBox and ExpectVec, which
 * compare exactly unless a tolerance is passed. Most tests keep a ReportCapture alive for their
 * whole body, so they check the returned status and the raised reports separately. Status 1000
 * goes with a finished call, 1007 with refused input and 1001 with a point outside the box, while
 * 1005 is the code counted for failed assertions.
 */
#include "GkExtent3d.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// SetMinMax refuses an inverted axis with 1007, where the two-corner constructor collapses it
// silently. A mistyped box therefore fails here instead of giving odd numbers later in the test.
GkExtent3d Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    GkExtent3d b;
    EXPECT_EQ(1000, b.SetMinMax(GkVector3d(x0, y0, z0), GkVector3d(x1, y1, z1)));
    return b;
}

// With the default tolerance of 0, EXPECT_NEAR accepts nothing but a zero difference, so the
// comparison is exact.
void ExpectVec(const GkVector3d& v, double x, double y, double z, double tol = 0.0)
{
    EXPECT_NEAR(x, v.x, tol);
    EXPECT_NEAR(y, v.y, tol);
    EXPECT_NEAR(z, v.z, tol);
}

void ExpectBox(const GkExtent3d& b, double x0, double y0, double z0, double x1, double y1, double z1)
{
    ExpectVec(b.GetMin(), x0, y0, z0);
    ExpectVec(b.GetMax(), x1, y1, z1);
}

GkExtent3d const kUnit(GkVector3d(0, 0, 0), GkVector3d(1, 1, 1));

} // namespace

TEST(GkExtent3d, EmptyBox)
{
    ReportCapture cap;
    GkExtent3d e;
    // Empty means min above max on each axis. The values 1e20 and -1e20 let plain min/max
    // arithmetic work without a special case: the union with the unit box gives min(1e20, 0) = 0
    // and max(-1e20, 1) = 1, and the first added point becomes both corners.
    ExpectBox(e, 1e20, 1e20, 1e20, -1e20, -1e20, -1e20);
    ExpectVec(e.GetSize(), -2e20, -2e20, -2e20);
    EXPECT_EQ(1, e.AreDisjoint(kUnit));
    EXPECT_EQ(1, kUnit.AreDisjoint(e));
    GkExtent3d u;
    e.Union(kUnit, u);
    ExpectBox(u, 0, 0, 0, 1, 1, 1);
    kUnit.Union(e, u);
    ExpectBox(u, 0, 0, 0, 1, 1, 1);
    e.AddPoint3d(GkVector3d(1, 2, 3));
    ExpectBox(e, 1, 2, 3, 1, 2, 3);
    e.AddPoint3d(GkVector3d(-1, 5, 0));
    ExpectBox(e, -1, 2, 0, 1, 5, 3);
    EXPECT_TRUE(cap.codes.empty());

    // The calls above accept an empty box quietly; an explicit validity check on one raises a
    // single 1005.
    GkExtent3d().AssertValid();
    EXPECT_EQ(1, cap.Count(1005));
    EXPECT_NE(std::string::npos, cap.Text().find("GkExtent3d("));
}

TEST(GkExtent3d, Construction)
{
    ReportCapture cap;
    ExpectBox(GkExtent3d(GkVector3d(1, 2, 3)), 1, 2, 3, 1, 2, 3);
    ExpectBox(GkExtent3d(GkVector3d(0, 0, 0), GkVector3d(1, 2, 3)), 0, 0, 0, 1, 2, 3);
    // An inverted axis collapses onto max, silently.
    ExpectBox(GkExtent3d(GkVector3d(5, 2, 0), GkVector3d(1, 3, 1)), 1, 2, 0, 1, 3, 1);
    // With one axis inverted, an axis narrower than 1e-12 collapses too.
    ExpectBox(GkExtent3d(GkVector3d(5, 0, 0), GkVector3d(1, 1e-13, 1)), 1, 1e-13, 0, 1, 1e-13, 1);
    // The same 1e-13 width survives here because no axis is inverted.
    ExpectBox(GkExtent3d(GkVector3d(0, 0, 0), GkVector3d(1, 1e-13, 1)), 0, 0, 0, 1, 1e-13, 1);
    EXPECT_TRUE(cap.codes.empty());

    GkExtent3d b = kUnit;
    // Unlike the constructor, SetMinMax rejects z running from 2 to 1, reports it and leaves the
    // box at its earlier value.
    EXPECT_EQ(1007, b.SetMinMax(GkVector3d(0, 0, 2), GkVector3d(1, 1, 1)));
    ExpectBox(b, 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(1, cap.Count(1007));
    EXPECT_EQ(1u, cap.codes.size());
}

TEST(GkExtent3d, Expand)
{
    ReportCapture cap;
    GkExtent3d b = Box(0, 0, 0, 2, 3, 6);
    b.ExpandAbsolute(1.0);
    ExpectBox(b, -1, -1, -1, 3, 4, 7);
    b.ExpandAbsolute(-1.0); // no assertion in model space
    ExpectBox(b, 0, 0, 0, 2, 3, 6);
    // The margin is the factor times the diagonal: sqrt(4 + 9 + 36) = 7, so 0.5 moves each face
    // out by 3.5 and x runs from -3.5 to 5.5.
    b.ExpandRelative(0.5); // diagonal 7
    ExpectBox(b, -3.5, -3.5, -3.5, 5.5, 6.5, 9.5);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent3d, SetOperationsAreExact)
{
    ReportCapture cap;
    // The gap of 5e-13 is below the 1e-12 width used when a box is constructed, yet the boxes must
    // count as disjoint: set operations apply no tolerance.
    GkExtent3d const near = Box(1 + 5e-13, 0, 0, 2, 1, 1);
    EXPECT_EQ(1, kUnit.AreDisjoint(near));
    // Filled with unrelated numbers so that a refused Intersect can be seen to leave its output
    // alone.
    GkExtent3d r = Box(7, 7, 7, 8, 8, 8);
    EXPECT_EQ(1007, kUnit.Intersect(near, r));
    ExpectBox(r, 7, 7, 7, 8, 8, 8);
    EXPECT_EQ(1, cap.Count(1007));
    EXPECT_NE(std::string::npos, cap.Text().find("GkExtent3d("));

    cap.Clear();
    GkExtent3d const face = Box(1, 0, 0, 2, 1, 1);
    // Boxes sharing the face x = 1 are not disjoint, and their intersection is a valid box of zero
    // thickness.
    EXPECT_EQ(0, kUnit.AreDisjoint(face));
    EXPECT_EQ(1000, kUnit.Intersect(face, r));
    ExpectBox(r, 1, 0, 0, 1, 1, 1);
    GkExtent3d a = Box(0.5, -1, 0.25, 3, 0.5, 0.75);
    // The output is also the argument here, and also the calling box in the union below. Both
    // calls must read an axis before overwriting it.
    EXPECT_EQ(1000, kUnit.Intersect(a, a));
    ExpectBox(a, 0.5, 0, 0.25, 1, 0.5, 0.75);
    GkExtent3d u = Box(-1, 2, 0.5, 0, 3, 0.6);
    u.Union(kUnit, u);
    ExpectBox(u, -1, 0, 0, 1, 3, 1);

    // Containment is exact too: 1e-13 too far on one side is enough to fail, while equal boxes
    // contain each other.
    EXPECT_EQ(0, Box(0, 0, 0, 1 + 1e-13, 1, 1).IsContainedBy(kUnit));
    EXPECT_EQ(1, Box(0, 0, 0, 1, 1, 1).IsContainedBy(kUnit));
    EXPECT_EQ(1, Box(0.2, 0.3, 0.4, 0.5, 0.6, 0.7).IsContainedBy(kUnit));
    EXPECT_EQ(0, Box(0.2, 0.3, -1e-15, 0.5, 0.6, 0.7).IsContainedBy(kUnit));
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent3d, ContainsPoint)
{
    // The tolerance widens each side: 1.05 lies within 1 + 0.1 but not within 1 + 0.01. With
    // tolerance 0 the boundary itself still counts as inside.
    EXPECT_EQ(1, kUnit.ContainsPoint3d(GkVector3d(1.05, 0.5, 0.5), 0.1));
    EXPECT_EQ(0, kUnit.ContainsPoint3d(GkVector3d(1.05, 0.5, 0.5), 0.01));
    EXPECT_EQ(1, kUnit.ContainsPoint3d(GkVector3d(1, 0, 1), 0.0));
    EXPECT_EQ(0, kUnit.ContainsPoint3d(GkVector3d(0.5, 0.5, -0.2), 0.1));
    // A negative tolerance shrinks the box.
    EXPECT_EQ(0, kUnit.ContainsPoint3d(GkVector3d(0.95, 0.5, 0.5), -0.1));
    EXPECT_EQ(1, kUnit.ContainsPoint3d(GkVector3d(0.85, 0.5, 0.5), -0.1));
}

TEST(GkExtent3d, EvaluateAndInvert)
{
    ReportCapture cap;
    GkExtent3d const b = Box(0, 0, 0, 2, 4, 8);
    // Each coordinate is min plus parameter times size: 0.5 * 2 = 1, 0.25 * 4 = 1 and 1 * 8 = 8.
    ExpectVec(b.Evaluate(0.5, 0.25, 1), 1, 1, 8);
    EXPECT_TRUE(cap.codes.empty());
    GkVector3d const beyond = b.Evaluate(1.5, 0, 0);
    ExpectVec(beyond, 3, 0, 0);
    EXPECT_EQ(1, cap.Count(1005));

    // One report per parameter out of range, each naming the box's source at
    // that parameter's own check; the point is still the linear extension.
    cap.Clear();
    ExpectVec(b.Evaluate(-0.5, 2, 0.5), -1, 8, 4);
    EXPECT_EQ(2, cap.Count(1005));
    std::string const text = cap.Text();
    EXPECT_NE(std::string::npos, text.find("GkExtent3d(    77)"));
    EXPECT_NE(std::string::npos, text.find("GkExtent3d(    78)"));
    // The third parameter, 0.5, is in range, so its check must stay silent.
    EXPECT_EQ(std::string::npos, text.find("GkExtent3d(    79)"));

    cap.Clear();
    // With zero height the z parameter cannot be a ratio. A point in the plane gives 0, and one 5
    // above it gives 5 with status 1001. Being outside is a normal result here and raises no
    // report.
    GkExtent3d const flat = Box(0, 0, 0, 2, 2, 0);
    GkVector3d uvw;
    EXPECT_EQ(1000, flat.Invert(GkVector3d(1, 1, 0), uvw));
    ExpectVec(uvw, 0.5, 0.5, 0);
    EXPECT_EQ(1001, flat.Invert(GkVector3d(1, 1, 5), uvw));
    ExpectVec(uvw, 0.5, 0.5, 5);
    EXPECT_EQ(1001, flat.Invert(GkVector3d(-1, 1, 0), uvw));
    ExpectVec(uvw, -0.5, 0.5, 0);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent3d, Distances)
{
    ReportCapture cap;
    GkExtent3d const far = Box(2, 3, 0, 3, 4, 1);
    // The gaps are 1 in x and 2 in y, while z overlaps and adds 0, which gives 1 + 4 = 5.
    EXPECT_DOUBLE_EQ(5.0, kUnit.MinimumDistanceSquared(far));
    EXPECT_DOUBLE_EQ(std::sqrt(5.0), kUnit.MinimumDistance(far));
    EXPECT_EQ(0.0, kUnit.MinimumDistance(Box(1, 1, 1, 2, 2, 2)));
    EXPECT_EQ(0.0, kUnit.MinimumDistance(Box(0.5, 0.5, 0.5, 2, 2, 2)));
    // The farthest corners differ by 3 in x and by 1 in y and z, so the square is 9 + 1 + 1 = 11.
    EXPECT_DOUBLE_EQ(std::sqrt(11.0), kUnit.MaximumDistance(Box(2, 0, 0, 3, 1, 1)));
    EXPECT_DOUBLE_EQ(11.0, kUnit.MaximumDistanceSquared(Box(2, 0, 0, 3, 1, 1)));
    EXPECT_TRUE(cap.codes.empty());

    // The minimum distance asserts both boxes valid.
    kUnit.MinimumDistanceSquared(GkExtent3d());
    EXPECT_EQ(1, cap.Count(1005));
}

TEST(GkExtent3d, SphereAndConeBounds)
{
    ReportCapture cap;
    GkVector3d c;
    double r = 0.0;
    Box(0, 0, 0, 2, 2, 2).ComputeSphereBound(c, r);
    ExpectVec(c, 1, 1, 1);
    EXPECT_DOUBLE_EQ(std::sqrt(3.0), r);

    GkVector3d axis(9, 9, 9);
    double angle = 0.0;
    GkExtent3d const origin(GkVector3d(0, 0, 0));
    EXPECT_EQ(1000, origin.ComputeConeBoundTo(Box(9, -1, -1, 11, 1, 1), axis, angle));
    // The axis is the offset between the centres and keeps its length of 10; it is not a unit
    // vector in this case. The half angle is asin(radius / distance), with sqrt(3) as the radius
    // of the target's bounding sphere.
    ExpectVec(axis, 10, 0, 0, 1e-12);
    EXPECT_NEAR(std::asin(std::sqrt(3.0) / 10.0), angle, 1e-15);

    // Overlapping boxes: every direction, axis towards the other centre.
    EXPECT_EQ(1000, kUnit.ComputeConeBoundTo(Box(0.5, 0.5, 0.5, 1.5, 1.5, 1.5), axis, angle));
    EXPECT_EQ(3.141592653589793, angle);
    double const k = 1.0 / std::sqrt(3.0);
    ExpectVec(axis, k, k, k, 1e-15);

    // The same box: no direction to prefer.
    EXPECT_EQ(1000, kUnit.ComputeConeBoundTo(kUnit, axis, angle));
    EXPECT_EQ(3.141592653589793, angle);
    ExpectVec(axis, 0, 0, 1);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent3d, IntersectLine)
{
    ReportCapture cap;
    // The parameters count in multiples of dir, not in length: from z = 3 with dir -2 the line
    // enters at 1 and leaves at 1.5. They may be negative, since the line runs both ways, and
    // touching one edge gives a count of 1. With count 0, t0 and t1 must keep their old values.
    struct Case {
        GkVector3d origin, dir;
        unsigned long count;
        double t0, t1;
    } const cases[] = {
        {{-1, 0.5, 0.5}, {1, 0, 0}, 2, 1, 2},
        {{-1, 2, 0.5}, {1, 0, 0}, 0, 0, 0},
        {{0, 2, 0.5}, {1, -1, 0}, 1, 1, 1},
        {{0.5, 0.5, 3}, {0, 0, -2}, 2, 1, 1.5},
        {{2, 2, 2}, {1, 1, 1}, 2, -2, -1},
        {{3, 0.5, 0.5}, {0, 1, 1}, 0, 0, 0},
    };
    for (auto const& c : cases) {
        unsigned long count = 99;
        double t0 = -7.0, t1 = -7.0;
        EXPECT_EQ(1000, kUnit.IntersectLine(c.origin, c.dir, count, t0, t1));
        EXPECT_EQ(c.count, count);
        if (c.count) {
            EXPECT_NEAR(c.t0, t0, 1e-15);
            EXPECT_NEAR(c.t1, t1, 1e-15);
        } else {
            EXPECT_EQ(-7.0, t0);
            EXPECT_EQ(-7.0, t1);
        }
    }
    unsigned long count = 99;
    double t0 = -7.0, t1 = -7.0;
    // A direction of length 1e-4 is too short and is refused without a report, leaving the outputs
    // untouched.
    EXPECT_EQ(1007, kUnit.IntersectLine(GkVector3d(0, 0, 0), GkVector3d(1e-4, 0, 0), count, t0, t1));
    EXPECT_EQ(99u, count);
    EXPECT_EQ(-7.0, t0);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtent3d, SubdivideLargestDirection)
{
    // The longest axis is cut at its middle. On equal lengths x wins over y, and z wins over y:
    // sizes 2, 2, 1 split x, while 1, 2, 2 split z.
    struct Case {
        GkExtent3d box;
        unsigned long axis;
        GkExtent3d low, high;
    } const cases[] = {
        {Box(0, 0, 0, 2, 2, 1), 0, Box(0, 0, 0, 1, 2, 1), Box(1, 0, 0, 2, 2, 1)},
        {Box(0, 0, 0, 1, 2, 2), 2, Box(0, 0, 0, 1, 2, 1), Box(0, 0, 1, 1, 2, 2)},
        {Box(0, -4, 0, 1, 2, 2), 1, Box(0, -4, 0, 1, -1, 2), Box(0, -1, 0, 1, 2, 2)},
        {Box(0, 0, 0, 1, 1, 1), 0, Box(0, 0, 0, 0.5, 1, 1), Box(0.5, 0, 0, 1, 1, 1)},
    };
    for (auto const& c : cases) {
        GkExtent3d low, high;
        unsigned long axis = 9;
        EXPECT_EQ(1000, c.box.SubdivideLargestDirection(low, high, axis));
        EXPECT_EQ(c.axis, axis);
        ExpectBox(low, c.low.m_vMin.x, c.low.m_vMin.y, c.low.m_vMin.z, c.low.m_vMax.x, c.low.m_vMax.y,
                  c.low.m_vMax.z);
        ExpectBox(high, c.high.m_vMin.x, c.high.m_vMin.y, c.high.m_vMin.z, c.high.m_vMax.x, c.high.m_vMax.y,
                  c.high.m_vMax.z);
    }
    // The halves may overwrite the box itself.
    GkExtent3d b = Box(0, 0, 0, 4, 1, 1);
    GkExtent3d high;
    unsigned long axis = 9;
    b.SubdivideLargestDirection(b, high, axis);
    ExpectBox(b, 0, 0, 0, 2, 1, 1);
    // The upper half must still end at 4, which fails if the old maximum is read after the lower
    // half has been stored in b.
    ExpectBox(high, 2, 0, 0, 4, 1, 1);
}

TEST(GkExtent3d, Dump)
{
    ReportCapture cap;
    Box(0, -1.5, 2, 1, 2, 3.25).Dump();
    // Stops the test before the two pieces are indexed if Dump printed a different number of them.
    ASSERT_EQ(2u, cap.pieces.size());
    EXPECT_EQ("GkExtent3d Min = [0.000000, -1.500000, 2.000000] \n", cap.pieces[0]);
    EXPECT_EQ("           Max = [1.000000, 2.000000, 3.250000] \n", cap.pieces[1]);
}
