/*
 * Pins down GkVector3d: its layout, arithmetic, tolerances, angles, projections, small solvers and
 * barycentric weights. Expected values are mostly worked out by hand, while the angle about +z is
 * compared bit for bit with a reference built from the class's own products. Most tests hold a
 * ReportCapture from the start, because whether a call reports is part of its contract just as its
 * status is. Outputs are often preset to an odd value, which shows whether a call wrote to them.
 * Several rules differ from GkVector2d: division by zero makes no report, nearly parallel angles
 * snap, and Dump prints more decimals.
 */
#include "GkVector3d.h"

#include "GkTArray.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

const double kPi = 3.141592653589793;

// With tol 0 each component must compare equal, which is how the tests with exactly representable
// results use it; 0.0 and -0.0 still pass as the same.
void ExpectNear(const GkVector3d& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

} // namespace

// Trivial copying, the absence of a vtable and a size of exactly three or two doubles mean that
// arrays of these vectors can be copied as raw bytes and read as packed doubles. A virtual method
// or an extra field would break that.
TEST(GkVector3d, IsPlainValue)
{
    EXPECT_TRUE(std::is_trivially_copyable<GkVector3d>::value);
    EXPECT_TRUE(std::is_trivially_copyable<GkVector2d>::value);
    EXPECT_EQ(sizeof(GkVector3d), 3 * sizeof(double));
    EXPECT_EQ(sizeof(GkVector2d), 2 * sizeof(double));
    EXPECT_FALSE(std::is_polymorphic<GkVector3d>::value);
}

TEST(GkVector3d, ConstructionAccessArithmetic)
{
    GkVector3d from2(GkVector2d(1.0, 2.0));
    ExpectNear(from2, 1.0, 2.0, 0.0, 0.0);
    GkVector3d a(1.0, 2.0, 3.0), b(4.0, 5.0, 6.0);
    ExpectNear(a + b, 5, 7, 9, 0);
    ExpectNear(a - b, -3, -3, -3, 0);
    ExpectNear(2.0 * a, 2, 4, 6, 0);
    ExpectNear(a * 2.0, 2, 4, 6, 0);
    // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). Between two vectors the operator is not the
    // componentwise product; that is Multiply.
    ExpectNear(a * b, -3, 6, -3, 0); // cross product
    ExpectNear(a.Multiply(b), 4, 10, 18, 0);
    GkVector3d n = -GkVector3d(0.0, 1.0, 0.0);
    EXPECT_TRUE(std::signbit(n.x));
    EXPECT_EQ(a.Dot(b), 32.0);
    EXPECT_EQ(a.LengthSquared(), 14.0);
    EXPECT_EQ(GkVector3d(2, 3, 6).Length(), 7.0);
    EXPECT_EQ(a.DistanceBetweenSquared(b), 27.0);
    EXPECT_EQ(GkVector3d(0, 0, 0).DistanceBetween(GkVector3d(2, 3, 6)), 7.0);
    EXPECT_EQ(GkVector3d(1, -7, 3).GetMaxDimension(), 7.0);
    // The two lengths bracket the zero tolerance: 1e-13 counts as zero, 1e-11 does not.
    EXPECT_TRUE(GkVector3d(0, 0, 1e-13).IsZeroVec());
    EXPECT_FALSE(GkVector3d(0, 0, 1e-11).IsZeroVec());
    a.Swap(b);
    ExpectNear(a, 4, 5, 6, 0);
    ExpectNear(b, 1, 2, 3, 0);
    a.Set(7, 8, 9);
    EXPECT_EQ(a[0] + a[1] + a[2], 24.0);
    a[2] = 1.0;
    EXPECT_EQ(a.z, 1.0);
}

TEST(GkVector3d, BadIndexReports)
{
    ReportCapture cap;
    GkVector3d a(1, 2, 3);
    GkVector3d const& ca = a;
    EXPECT_EQ(ca[3], 0.0);
    a[3] = 9.0;
    EXPECT_EQ(cap.Count(1001), 2);
    EXPECT_NE(cap.Text().find("GkVector3d("), std::string::npos);
    ExpectNear(a, 1, 2, 3, 0);
}

TEST(GkVector3d, DivisionAndComparison)
{
    ReportCapture cap;
    // Unlike the 2D operator, this one divides without a report. The z component is 0/0, so it is
    // NaN and no check is made on it.
    GkVector3d r = GkVector3d(1, -1, 0) / 0.0;
    EXPECT_TRUE(std::isinf(r.x));
    EXPECT_TRUE(std::isinf(r.y));
    EXPECT_TRUE(cap.codes.empty());
    // The tolerance grows with the size of the values: a gap of 1e-7 passes at 1e6, yet the far
    // smaller gap of 1e-11 fails at 1. No fixed absolute tolerance could satisfy both lines.
    EXPECT_TRUE(GkVector3d(1e6, 0, 0) == GkVector3d(1e6 + 1e-7, 0, 0));
    EXPECT_FALSE(GkVector3d(1, 0, 0) == GkVector3d(1 + 1e-11, 0, 0));
    // Ordered by x, then y, then z; equal vectors are not less.
    GkVector3d a(0, 0, 0), b(1, 1, 1);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
    // x ties, so y decides, although the left z is the larger.
    EXPECT_TRUE(GkVector3d(1, 0, 5) < GkVector3d(1, 1, 0));
    EXPECT_TRUE(GkVector3d(1, 1, 0) < GkVector3d(1, 1, 2));
    EXPECT_FALSE(GkVector3d(2, 0, 0) < GkVector3d(1, 9, 9));
}

TEST(GkVector3d, Unitize)
{
    ReportCapture cap;
    GkVector3d a(3, 4, 0);
    EXPECT_EQ(a.Unitize(), 1000);
    ExpectNear(a, 0.6, 0.8, 0.0, 1e-16);
    GkVector3d e(1, 0, 0);
    EXPECT_EQ(e.Unitize(), 1000);
    ExpectNear(e, 1, 0, 0, 0);
    // The first division leaves a squared length just off 1: a second one
    // follows, and a length within 1e-12 of 1 is accepted (unlike GkVectorNd).
    GkVector3d d(1, 1, 1);
    EXPECT_EQ(d.Unitize(), 1000);
    ExpectNear(d, 0.5773502691896258, 0.5773502691896258, 0.5773502691896258, 1e-16);
    EXPECT_NEAR(d.Length(), 1.0, 1e-12);
    EXPECT_TRUE(cap.codes.empty());
    GkVector3d z(0, 0, 1e-13);
    EXPECT_EQ(z.Unitize(), 1007);
    // A vector too short to unitize keeps its components; the failure shows in the status and the
    // report.
    EXPECT_EQ(z.z, 1e-13);
    EXPECT_EQ(cap.Count(1007), 1);
    EXPECT_NE(cap.Text().find("GkVector3d("), std::string::npos);
}

TEST(GkVector3d, AngleBetweenSnapsNearlyParallel)
{
    ReportCapture cap;
    double angle = -1;
    // The same 1e-7 tilt that GkVector2d returns as a small angle must come back here as exactly
    // 0, and near the opposite direction as exactly pi.
    EXPECT_EQ(GkVector3d(1, 0, 0).AngleBetween(GkVector3d(1, 1e-7, 0), angle), 1000);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(GkVector3d(1, 0, 0).AngleBetween(GkVector3d(-1, 1e-7, 0), angle), 1000);
    EXPECT_EQ(angle, kPi);
    EXPECT_EQ(GkVector3d(1, 0, 0).AngleBetween(GkVector3d(0, 2, 0), angle), 1000);
    EXPECT_DOUBLE_EQ(angle, kPi / 2);
    EXPECT_TRUE(cap.codes.empty());
    angle = 5.0;
    EXPECT_EQ(GkVector3d(0, 0, 0).AngleBetween(GkVector3d(1, 0, 0), angle), 1007);
    EXPECT_EQ(angle, 5.0);
    EXPECT_EQ(cap.Count(1007), 1);
}

TEST(GkVector3d, ParallelAndPerpendicular)
{
    ReportCapture cap;
    // The tolerance is in degrees. A slope of 1e-3 is about 0.06 degrees and passes 1; a slope of
    // 0.1 is about 5.7 degrees and fails, though as radians it would pass. Opposite directions
    // count as parallel.
    EXPECT_TRUE(GkVector3d(1, 0, 0).IsParallelTo(GkVector3d(-1, 1e-3, 0), 1));
    EXPECT_FALSE(GkVector3d(1, 0, 0).IsParallelTo(GkVector3d(1, 0.1, 0), 1));
    // A zero vector has no direction, so it is neither parallel nor perpendicular to anything
    // here, however wide the tolerance, and no report is made.
    EXPECT_FALSE(GkVector3d(0, 0, 0).IsParallelTo(GkVector3d(1, 0, 0), 20));
    EXPECT_TRUE(GkVector3d(1, 0, 0).IsPerpendicularTo(GkVector3d(1e-3, 1, 0), 0.1));
    EXPECT_FALSE(GkVector3d(1, 0, 0).IsPerpendicularTo(GkVector3d(0.1, 1, 0), 1));
    EXPECT_FALSE(GkVector3d(1, 0, 0).IsPerpendicularTo(GkVector3d(0, 0, 0), 20));
    // Strict comparison: exactly perpendicular with zero tolerance is false.
    EXPECT_FALSE(GkVector3d(1, 0, 0).IsPerpendicularTo(GkVector3d(0, 1, 0), 0));
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkVector3d, CCWAngleBetween)
{
    ReportCapture cap;
    GkVector3d const n(0, 0, 1);
    double angle = 9;
    // The receiver is the axis and the angle runs from the first argument to the second. It is
    // signed, so a quarter turn clockwise gives -pi/2 and not 3*pi/2.
    EXPECT_EQ(n.CCWAngleBetween(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), angle), 1000);
    EXPECT_DOUBLE_EQ(angle, kPi / 2);
    EXPECT_EQ(n.CCWAngleBetween(GkVector3d(1, 0, 0), GkVector3d(0, -1, 0), angle), 1000);
    EXPECT_DOUBLE_EQ(angle, -kPi / 2);
    angle = 9;
    // The second vector lies along the axis and leaves nothing across it. That counts as success
    // with angle 0, and the preset 9 proves that the 0 was written.
    EXPECT_EQ(n.CCWAngleBetween(GkVector3d(1, 0, 0), GkVector3d(0, 0, 5), angle), 1000);
    EXPECT_EQ(angle, 0.0);
    EXPECT_TRUE(cap.codes.empty());
}

// About +z (zeros of either sign across it) the angle is measured on the
// vectors' first two coordinates: it must be the general measure's to the
// bit, the parts across the axis taken by the two cross products.
TEST(GkVector3d, CCWAngleBetweenAboutZIsTheGeneralMeasure)
{
    // Reference measure: for a unit axis n, (n * a) * n is the part of a across n. Parts shorter
    // than 1e-12 (1e-24 squared) give angle 0 with success. With NaN the comparison is false, so
    // such input goes on to AngleBetween.
    auto general = [](const GkVector3d& n, const GkVector3d& a, const GkVector3d& b, double& angle) -> long {
        GkVector3d const pa = (n * a) * n, pb = (n * b) * n;
        if (pa.LengthSquared() < 1e-24 || pb.LengthSquared() < 1e-24) {
            angle = 0.0;
            return 1000;
        }
        double w = 0.0;
        long const status = pa.AngleBetween(pb, w);
        if (status != 1000)
            return status;
        // AngleBetween gives no sense of rotation; the cross product supplies it. For a = (1,0,0)
        // and b = (0,-1,0) it is (0,0,-1), whose dot with n is -1, so the angle is negated.
        angle = (pa * pb).Dot(n) < 0.0 ? -w : w;
        return 1000;
    };
    double const inf = HUGE_VAL;
    // The extreme sizes test the range as well as the angle: 1e200 squared overflows to infinity,
    // while 1e-160 squared is about 1e-320 and so falls under the 1e-24 limit.
    struct Case {
        GkVector3d a, b;
    } const cases[] = {
        {{1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, -1, 0}},
        {{0.3, -0.7, 0}, {-0.2, -0.9, 0}},
        {{1, 1e-17, 0}, {1, -1e-17, 0}},           // all but the same direction
        {{1, 1e-9, 0}, {-1, 1e-9, 0}},             // all but opposite
        {{1, -4.4408920985006262e-16, 0}, {-1, 0, 0}},
        {{2.5, 1.25, 7}, {-3, 0.5, -2}},           // coordinates along the axis
        {{1e-13, 0, 0}, {0, 1, 0}},                // a leg too short to measure
        {{0, 0, 4}, {1, 1, 0}},                    // along the axis
        {{1e200, 3e199, 0}, {-2e199, 1e200, 0}},   // squares beyond the range
        {{1e-160, 2e-160, 0}, {3e-160, -1e-160, 0}},
        {{0.0, -0.0, 0}, {-0.0, 1, 0}},
        {{inf, 1, 0}, {1, 0, 0}},                  // not finite: the general measure
    };
    // -0.0 compares equal to 0.0, so all four are the same axis to a comparison, but the sign of a
    // zero can carry through products into the result's bits.
    GkVector3d const axes[] = {{0, 0, 1}, {-0.0, 0, 1}, {0, -0.0, 1}, {-0.0, -0.0, 1}};
    for (const GkVector3d& n : axes) {
        for (const Case& c : cases) {
            // Each pair is run in both orders, since exchanging the vectors reverses the sense of
            // rotation.
            for (int swap = 0; swap < 2; ++swap) {
                const GkVector3d& a = swap ? c.b : c.a;
                const GkVector3d& b = swap ? c.a : c.b;
                // Equal presets make the outputs match when neither call writes one, and differ
                // when just one of them does.
                double got = 7.0, want = 7.0;
                ReportCapture cap;
                long const status = n.CCWAngleBetween(a, b, got);
                long const expected = general(n, a, b, want);
                EXPECT_EQ(status, expected);
                // Comparing bytes tells -0.0 from 0.0 and lets a NaN match an identical NaN; ==
                // would do neither.
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                    << "a (" << a.x << ", " << a.y << ", " << a.z << ") b (" << b.x << ", " << b.y << ", " << b.z
                    << "): " << got << " against " << want;
            }
        }
    }
}

TEST(GkVector3d, IsInsideSector)
{
    ReportCapture cap;
    // A is the start, B a direction inside the sector and C the end. B is needed to say which way
    // round the sector runs, since A and C alone are opposite and leave both halves possible.
    GkVector3d const A(1, 0, 0), B(0, 1, 0), C(-1, 0, 0);
    EXPECT_TRUE(GkVector3d(0, 1, 0).IsInsideSector(A, B, C));
    EXPECT_FALSE(GkVector3d(0, -1, 0).IsInsideSector(A, B, C));
    // A sector of 270 degrees, end below the start.
    EXPECT_TRUE(GkVector3d(-1, -0.5, 0).IsInsideSector(A, B, GkVector3d(0, -1, 0)));
    // Measured from A through B, this direction is at about 333 degrees, past the end at 270; the
    // one before is at about 207.
    EXPECT_FALSE(GkVector3d(1, -0.5, 0).IsInsideSector(A, B, GkVector3d(0, -1, 0)));
    // The end well out of the plane of start and middle: decided by sides.
    EXPECT_TRUE(GkVector3d(0.5, 0.5, 0.5).IsInsideSector(A, B, GkVector3d(0, 0, 1)));
    EXPECT_FALSE(GkVector3d(0.5, -0.5, 0.5).IsInsideSector(A, B, GkVector3d(0, 0, 1)));
    EXPECT_TRUE(cap.codes.empty());
    // The middle is parallel to the start, so the two span no plane to measure in. The answer is
    // false, with a report.
    EXPECT_FALSE(GkVector3d(0, 1, 0).IsInsideSector(A, GkVector3d(2, 0, 0), C));
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_NE(cap.Text().find("GkVector3d("), std::string::npos);
}

TEST(GkVector3d, MakeUnitOrthoVectors)
{
    ReportCapture cap;
    GkVector3d z, x, y;
    GkVector3d const ref(1, 1, 0);
    // z is the receiver made unit, x the part of the reference across z, and y = z * x, which
    // turns (r, r, 0) into (-r, r, 0).
    EXPECT_EQ(GkVector3d(0, 0, 2).MakeUnitOrthoVectors(&ref, z, x, y), 1000);
    double const r = 1 / std::sqrt(2.0);
    ExpectNear(z, 0, 0, 1);
    ExpectNear(x, r, r, 0);
    ExpectNear(y, -r, r, 0);
    // Without a reference, world Y is used, so x is (0,1,0) and y is (-1,0,0).
    EXPECT_EQ(GkVector3d(0, 0, 1).MakeUnitOrthoVectors(nullptr, z, x, y), 1000);
    ExpectNear(x, 0, 1, 0);
    ExpectNear(y, -1, 0, 0);
    GkVector3d const along(0, 0, 5);
    // A reference along the axis has no part across it, so the result is the same as for a null
    // reference.
    EXPECT_EQ(GkVector3d(0, 0, 1).MakeUnitOrthoVectors(&along, z, x, y), 1000);
    ExpectNear(x, 0, 1, 0);
    // Axis along world Y falls back to world Z as reference.
    EXPECT_EQ(GkVector3d(0, 3, 0).MakeUnitOrthoVectors(nullptr, z, x, y), 1000);
    ExpectNear(z, 0, 1, 0);
    ExpectNear(x * y, 0, 1, 0);
    EXPECT_TRUE(cap.codes.empty());
    EXPECT_EQ(GkVector3d(0, 0, 0).MakeUnitOrthoVectors(&ref, z, x, y), 1007);
    EXPECT_EQ(cap.Count(1007), 2); // by Unitize, then again by the caller
}

TEST(GkVector3d, ColinearAndProjections)
{
    ReportCapture cap;
    GkVector3d const p1(1, 1, 1), p2(3, 1, 1);
    // True needs both directions and the line from p1 to p2 to be parallel, in either sense.
    EXPECT_TRUE(GkVector3d(2, 0, 0).IsColinearWith(GkVector3d(-1, 0, 0), p1, p2));
    EXPECT_FALSE(GkVector3d(2, 0.1, 0).IsColinearWith(GkVector3d(-1, 0, 0), p1, p2));
    // The points coincide and give no line to compare with, so the answer is true even for
    // perpendicular directions.
    EXPECT_TRUE(GkVector3d(0, 1, 0).IsColinearWith(GkVector3d(0, 0, 1), p1, p1));

    ExpectNear(GkVector3d(1, 2, 3).ProjectPointToPlane(GkVector3d(0, 0, 1), GkVector3d(0, 0, 1)), 1, 2, 1);
    // Just the distance along the normal matters: the 5 and 6 of the plane's point leave x and y
    // alone.
    ExpectNear(GkVector3d(0, 0, 3).ProjectPointToPlane(GkVector3d(5, 6, 1), GkVector3d(0, 0, 1)), 0, 0, 1);
    ExpectNear(GkVector3d(1, 2, 3).ProjectToPlane(GkVector3d(1, 0, 0)), 0, 2, 3);
    ExpectNear(GkVector3d(0, 0, 3).ProjectToPlane(GkVector3d(0, 0, 1)), 0, 0, 0);
    EXPECT_TRUE(cap.codes.empty());
    // A normal that is not of unit length is reported, yet the point still lands on the plane.
    // Used as it stands, (0,0,2) would take 2*2*2 = 8 off z and give -5.
    ExpectNear(GkVector3d(1, 2, 3).ProjectPointToPlane(GkVector3d(0, 0, 1), GkVector3d(0, 0, 2)), 1, 2, 1);
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_NE(cap.Text().find("GkVector3d("), std::string::npos);
}

TEST(GkVector3d, Derivatives)
{
    ReportCapture cap;
    GkVector3d const a(1, 0, 0), b(0, 1, 0), da(0, 0, 1), db(1, 0, 0);
    // da x b + a x db = (0,0,1)x(0,1,0) + (1,0,0)x(1,0,0) = (-1,0,0)
    ExpectNear(a.DerivativeOfCrossProduct(b, da, db), -1, 0, 0, 0);
    // v = (2,0,0), dv = (0,3,0): d(v/|v|) = (0, 1.5, 0)
    ExpectNear(GkVector3d(2, 0, 0).UnitizedDerivative(GkVector3d(0, 3, 0)), 0, 1.5, 0);
    // Along v the unit vector does not change.
    ExpectNear(GkVector3d(2, 0, 0).UnitizedDerivative(GkVector3d(5, 0, 0)), 0, 0, 0);
    EXPECT_TRUE(cap.codes.empty());
    // A zero vector has no direction to differentiate. The report is what is checked; the returned
    // value is dropped.
    GkVector3d(0, 0, 0).UnitizedDerivative(GkVector3d(1, 0, 0));
    EXPECT_EQ(cap.Count(1005), 1);
}

TEST(GkVector3d, SolveTwoLinearEquations)
{
    ReportCapture cap;
    GkVector2d uv(9, 9);
    // Each vector holds one equation x*u + y*v = z. Here u + 2v = 5 and 3u + 4v = 6 give u = -4, v
    // = 4.5.
    EXPECT_EQ(GkVector3d(1, 2, 5).SolveTwoLinearEquations(GkVector3d(3, 4, 6), uv), 1000);
    EXPECT_DOUBLE_EQ(uv.x, -4.0);
    EXPECT_DOUBLE_EQ(uv.y, 4.5);
    uv.Set(9, 9);
    // The determinant 1*4 - 2*2 is 0. The call is refused even though both equations describe the
    // same line; uv stays as it was and nothing is reported.
    EXPECT_EQ(GkVector3d(1, 2, 3).SolveTwoLinearEquations(GkVector3d(2, 4, 6), uv), 1001);
    EXPECT_EQ(uv.x, 9.0);
    EXPECT_EQ(uv.y, 9.0);
    // First equation without u: the second gives it.
    EXPECT_EQ(GkVector3d(0, 2, 4).SolveTwoLinearEquations(GkVector3d(1, 1, 5), uv), 1000);
    EXPECT_DOUBLE_EQ(uv.y, 2.0);
    EXPECT_DOUBLE_EQ(uv.x, 3.0);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkVector3d, CoTangent)
{
    // The angle is the one at the second point. Three points on a line have no finite cotangent
    // there, and 1.0 is returned in its place.
    EXPECT_EQ(CoTangent(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0)), 1.0);
    EXPECT_EQ(CoTangent(GkVector3d(1, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)), 0.0);
    // The corner at the origin is 45 degrees, so the result is 1; the corner at the first point is
    // 90 degrees and would give 0.
    EXPECT_DOUBLE_EQ(CoTangent(GkVector3d(1, 0, 0), GkVector3d(0, 0, 0), GkVector3d(1, 1, 0)), 1.0);
}

TEST(GkVector3d, Dump)
{
    ReportCapture cap;
    GkVector3d(1, -0.5, 0).Dump();
    ASSERT_EQ(cap.pieces.size(), 1u);
    EXPECT_EQ(cap.pieces[0], " [1.0000000000000000,-0.5000000000000000,0.0000000000000000] ");
}

namespace {

// Keeps the order of the list, which matters because BaryCentric returns its weights in vertex
// order.
GkTA<GkVector3d> Poly(std::initializer_list<GkVector3d> pts)
{
    GkTA<GkVector3d> a(0, nullptr, 0);
    for (auto const& p : pts)
        a.Add(p);
    return a;
}

} // namespace

TEST(GkVector3d, BaryCentricTriangle)
{
    ReportCapture cap;
    GkTA<GkVector3d> tri = Poly({GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)});
    // One array serves all the cases, so the size check after each call also shows that old
    // weights are replaced, not added to.
    GkTA<double> w(0, nullptr, 0);
    // On an edge's line the weights go by inverse distance. (2,0,0) is 2 from the first vertex and
    // 1 from the second, so 1/2 to 1 becomes 1/3 and 2/3, where linear weights would be -1 and 2.
    struct Case {
        GkVector3d p;
        double w0, w1, w2;
    } const cases[] = {
        {GkVector3d(0.25, 0.25, 0), 0.5, 0.25, 0.25},
        {GkVector3d(0.5, 0, 0), 0.5, 0.5, 0},         // on an edge
        {GkVector3d(2, 0, 0), 1.0 / 3, 2.0 / 3, 0},   // on an edge's line, beyond its end
        {GkVector3d(0, 1, 0), 0, 0, 1},               // at a vertex
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.p.BaryCentric(tri, w), 1000);
        ASSERT_EQ(w.GetSize(), 3u);
        EXPECT_NEAR(w[0], c.w0, 1e-12);
        EXPECT_NEAR(w[1], c.w1, 1e-12);
        EXPECT_NEAR(w[2], c.w2, 1e-12);
    }
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkVector3d, BaryCentricParallelogramIsBilinear)
{
    GkTA<GkVector3d> quad =
        Poly({GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 1, 0), GkVector3d(0, 1, 0)});
    GkTA<double> w(0, nullptr, 0);
    // The point is (0.5, 0.6), and the weights come to 0.3, 0.1, 0.15 and 0.45, which sum to 1.
    double const s = 0.25, t = 0.6; // point (2s, t)
    EXPECT_EQ(GkVector3d(2 * s, t, 0).BaryCentric(quad, w), 1000);
    ASSERT_EQ(w.GetSize(), 4u);
    EXPECT_NEAR(w[0], (1 - s) * (1 - t), 1e-12);
    EXPECT_NEAR(w[1], s * (1 - t), 1e-12);
    EXPECT_NEAR(w[2], s * t, 1e-12);
    EXPECT_NEAR(w[3], (1 - s) * t, 1e-12);
}

TEST(GkVector3d, BaryCentricRefusesPentagonAndHandlesRepeatedVertex)
{
    GkTA<GkVector3d> five = Poly({GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0),
                                  GkVector3d(0.5, 2, 0), GkVector3d(0, 1, 0)});
    GkTA<double> w(0, nullptr, 0);
    // A leftover value, to show that even a refused call resizes the array and clears it.
    w.Add(7.0);
    EXPECT_EQ(GkVector3d(0.5, 0.5, 0).BaryCentric(five, w), 0);
    ASSERT_EQ(w.GetSize(), 5u);
    for (unsigned long i = 0; i < 5; ++i)
        EXPECT_EQ(w[i], 0.0);

    // A repeated vertex with the point on it gives no 0/0.
    GkTA<GkVector3d> rep = Poly({GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)});
    // The first two vertices coincide with the point; the whole weight goes to the first of them
    // instead of being shared.
    EXPECT_EQ(GkVector3d(0, 0, 0).BaryCentric(rep, w), 1000);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[1], 0.0);
    EXPECT_EQ(w[2], 0.0);
}
