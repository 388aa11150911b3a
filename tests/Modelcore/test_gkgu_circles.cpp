// Circle constructions and intersections of the geometric utility library.

#include "GkAxis2Placement.h"
#include "GkVector3d.h"
#include "gkgu_tsect.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kTol = 1e-9;

void ExpectVec(const GkVector3d& v, double x, double y, double z, double tol = kTol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Receives the outputs of the arc functions. The -1 values mark fields as unwritten, since a
// radius cannot be negative and found comes back as 0 or 1.
struct Arc {
    GkAxis2Placement placement;
    double radius = -1, start = -1, end = -1;
    int found = -1;
};

} // namespace

TEST(GkguCircles, QuarterArcFromPointsAndTangents)
{
    Arc a;
    // The normals at P1 and P2 meet in the origin, 1 away from both points. The X axis runs from
    // the centre to P1, which puts the start at 0, and the Y axis follows T1, so P2 = (0, 1, 0)
    // lies at 90 degrees.
    EXPECT_EQ(gkgu_CircleFromPointsTangents(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 1, 0),
                                            GkVector3d(-1, 0, 0), 1.0, a.found, a.placement, a.radius, a.start,
                                            a.end),
              1000);
    ASSERT_EQ(a.found, 1);
    ExpectVec(a.placement.GetOrigin(), 0, 0, 0);
    ExpectVec(a.placement.GetXAxis(), 1, 0, 0);
    ExpectVec(a.placement.GetYAxis(), 0, 1, 0);
    EXPECT_NEAR(a.radius, 1.0, kTol);
    EXPECT_EQ(a.start, 0.0);
    EXPECT_NEAR(a.end, 90.0, kTol);

    // The end tangent may point either way along the circle.
    Arc b;
    EXPECT_EQ(gkgu_CircleFromPointsTangents(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 1, 0),
                                            GkVector3d(1, 0, 0), 1.0, b.found, b.placement, b.radius, b.start,
                                            b.end),
              1000);
    EXPECT_EQ(b.found, 1);
}

TEST(GkguCircles, ArcNotFound)
{
    struct Case {
        GkVector3d P2, T2;
    } const cases[] = {
        {GkVector3d(0, 1, 0), GkVector3d(1, 1, 0)}, // not tangent within 10 degrees
        {GkVector3d(0, 1, 0), GkVector3d(0, 2, 0)}, // parallel tangents
        {GkVector3d(1, 5, 0), GkVector3d(1, 0, 0)}, // P2 on the tangent line of P1: no finite centre
    };
    // A missing arc is an ordinary answer: the call still returns 1000, and only found tells the
    // caller that the other outputs hold nothing. In the first case the circle through both points
    // has tangent (-1, 0, 0) at P2, 45 degrees off T2 and far beyond the 10 allowed.
    for (const Case& c : cases) {
        Arc a;
        EXPECT_EQ(gkgu_CircleFromPointsTangents(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), c.P2, c.T2, 10.0, a.found,
                                                a.placement, a.radius, a.start, a.end),
                  1000);
        EXPECT_EQ(a.found, 0);
        EXPECT_EQ(a.radius, -1);
    }
}

TEST(GkguCircles, ThreeQuarterArcHasNegativeEndAngle)
{
    Arc a;
    // Travelling from P1 along T1, P2 is reached after 270 degrees, but the end angle comes back
    // as -90. A caller that needs the sweep has to add 360.
    EXPECT_EQ(gkgu_CircleFromPointsTangents(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, -1, 0),
                                            GkVector3d(1, 0, 0), 1.0, a.found, a.placement, a.radius, a.start,
                                            a.end),
              1000);
    ASSERT_EQ(a.found, 1);
    ExpectVec(a.placement.GetOrigin(), 0, 0, 0);
    ExpectVec(a.placement.GetYAxis(), 0, 1, 0); // leaves P1 along T1
    EXPECT_NEAR(a.radius, 1.0, kTol);
    EXPECT_NEAR(a.end, -90.0, kTol);
}

TEST(GkguCircles, BestFitExactBranch)
{
    Arc a;
    EXPECT_EQ(gkgu_BestFitCircleFromPointsTangents(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 1, 0),
                                                   GkVector3d(-1, 0, 0), 0.0, a.placement, a.radius, a.start, a.end),
              1000);
    ExpectVec(a.placement.GetOrigin(), 0, 0, 0);
    ExpectVec(a.placement.GetXAxis(), 1, 0, 0);
    ExpectVec(a.placement.GetYAxis(), 0, 1, 0);
    EXPECT_EQ(a.radius, 1.0); // noise removed
    EXPECT_EQ(a.start, 0.0);
    EXPECT_NEAR(a.end, 90.0, kTol);
}

TEST(GkguCircles, BestFitMovesCentreOntoBisector)
{
    // The normals meet in the origin, 1 from P1 but 1.1 from P2, so no circle fits all four
    // inputs. The bisector point nearest the origin is about (-0.0475, 0.0523); seen from there P1
    // sits atan(0.0523 / 1.0475), about 2.9 degrees, off its old direction, and T1 is off the
    // circle's tangent by as much.
    GkVector3d const P1(1, 0, 0), T1(0, 1, 0), P2(0, 1.1, 0), T2(-1, 0, 0);
    ReportCapture rc;
    Arc a;
    // T1 deviates from the fitted circle by about 2.9 degrees.
    EXPECT_EQ(gkgu_BestFitCircleFromPointsTangents(P1, T1, P2, T2, 1.0, a.placement, a.radius, a.start, a.end),
              1001);
    EXPECT_EQ(rc.Count(1001), 1);

    EXPECT_EQ(gkgu_BestFitCircleFromPointsTangents(P1, T1, P2, T2, 5.0, a.placement, a.radius, a.start, a.end),
              1000);
    GkVector3d const C = a.placement.GetOrigin();
    // Both points must lie on the result; the misfit is taken up by the tangents alone.
    EXPECT_NEAR((P1 - C).Length(), a.radius, kTol);
    EXPECT_NEAR((P2 - C).Length(), a.radius, kTol);
    ExpectVec(a.placement.GetXAxis(), (P1 - C).x / a.radius, (P1 - C).y / a.radius, 0);
    EXPECT_GT(a.end, 80.0);
    EXPECT_LT(a.end, 100.0);
}

TEST(GkguCircles, BestFitParallelTangentsGiveHalfCircle)
{
    Arc a;
    // Parallel tangents have parallel normals with no single crossing, so the centre is the
    // midpoint of the points and the radius half their distance, 4 / 2 = 2.
    EXPECT_EQ(gkgu_BestFitCircleFromPointsTangents(GkVector3d(2, 0, 0), GkVector3d(0, 1, 0), GkVector3d(-2, 0, 0),
                                                   GkVector3d(0, -1, 0), 1.0, a.placement, a.radius, a.start, a.end),
              1000);
    ExpectVec(a.placement.GetOrigin(), 0, 0, 0);
    EXPECT_DOUBLE_EQ(a.radius, 2.0);
    EXPECT_EQ(a.end, 180.0);
    ReportCapture rc;
    // With P1 = P2 that half distance is 0 and there is no circle: 1001 with one report.
    EXPECT_EQ(gkgu_BestFitCircleFromPointsTangents(GkVector3d(2, 0, 0), GkVector3d(0, 1, 0), GkVector3d(2, 0, 0),
                                                   GkVector3d(0, -1, 0), 1.0, a.placement, a.radius, a.start, a.end),
              1001);
    EXPECT_EQ(rc.Count(1001), 1);
}

TEST(GkguCircles, CentreFromThreePoints2D)
{
    GkVector2d c(9, 9);
    // The centre is where the bisectors x = 1 and y = 1 cross. The 2D version returns 1000 with a
    // centre and 0 without one, while the 3D version answers 1001 instead of 0.
    EXPECT_EQ(gkgu_CircleCenterFrom3Points(GkVector2d(0, 0), GkVector2d(2, 0), GkVector2d(0, 2), c), 1000);
    EXPECT_NEAR(c.x, 1.0, kTol);
    EXPECT_NEAR(c.y, 1.0, kTol);

    struct Case {
        GkVector2d a, b, d;
    } const none[] = {
        {GkVector2d(0, 0), GkVector2d(1, 1), GkVector2d(3, 3)},       // collinear
        {GkVector2d(0, 0), GkVector2d(1e-7, 0), GkVector2d(0, 1)},    // two points coincide
        {GkVector2d(-1, 0), GkVector2d(1, 0), GkVector2d(0, 1)},      // bisector of the first two is the y axis
    };
    ReportCapture rc;
    for (const Case& k : none) {
        // Reset so that 9 afterwards proves c was not written.
        c.Set(9, 9);
        EXPECT_EQ(gkgu_CircleCenterFrom3Points(k.a, k.b, k.d, c), 0);
        EXPECT_EQ(c.x, 9);
    }
    EXPECT_TRUE(rc.codes.empty());
}

TEST(GkguCircles, CentreFromThreePointsWithVerticalFirstChord)
{
    // x2 = x1: the bisector of the first two points is horizontal.
    GkVector2d c(9, 9);
    EXPECT_EQ(gkgu_CircleCenterFrom3Points(GkVector2d(0, 0), GkVector2d(0, 2), GkVector2d(2, 2), c), 1000);
    EXPECT_NEAR(c.x, 1.0, kTol);
    EXPECT_NEAR(c.y, 1.0, kTol);
    EXPECT_EQ(gkgu_CircleCenterFrom3Points(GkVector2d(3, 1), GkVector2d(3, 5), GkVector2d(7, 5), c), 1000);
    EXPECT_NEAR(c.x, 5.0, kTol);
    EXPECT_NEAR(c.y, 3.0, kTol);
}

TEST(GkguCircles, CentreFromThreePoints3D)
{
    GkVector3d c(9, 9, 9);
    EXPECT_EQ(gkgu_CircleCenterFrom3Points3D(GkVector3d(1, 0, 5), GkVector3d(0, 1, 5), GkVector3d(-1, 0, 5), c), 1000);
    ExpectVec(c, 0, 0, 5);
    // The triangle stands in the plane x = 0 with its right angle at the origin, so the centre is
    // the middle of the hypotenuse.
    EXPECT_EQ(gkgu_CircleCenterFrom3Points3D(GkVector3d(0, 0, 0), GkVector3d(0, 2, 0), GkVector3d(0, 0, 2), c), 1000);
    ExpectVec(c, 0, 1, 1);

    ReportCapture rc;
    c.Set(9, 9, 9);
    // Coinciding and collinear points both give 1001 silently and leave c as it was, checked with
    // tolerance 0.
    EXPECT_EQ(gkgu_CircleCenterFrom3Points3D(GkVector3d(1, 1, 1), GkVector3d(1, 1, 1), GkVector3d(0, 0, 0), c), 1001);
    EXPECT_EQ(gkgu_CircleCenterFrom3Points3D(GkVector3d(0, 0, 0), GkVector3d(1, 1, 1), GkVector3d(2, 2, 2), c), 1001);
    EXPECT_TRUE(rc.codes.empty());
    ExpectVec(c, 9, 9, 9, 0);
}

TEST(GkguCircles, LineCoPlanarCircle)
{
    double const tol = 1e-3;
    GkVector3d const C(0, 0, 0), N(0, 0, 1);
    // p0 and p1 are line parameters in units of D, not lengths: doubling D halves them from 1 to
    // 0.5. They are compared only as far as count reaches. A line up to tol outside the circle
    // still counts as touching, at its nearest point. In the last case the line is projected to x
    // = 3 + t, which meets x = -1 and x = 1 at t = -4 and -2.
    struct Case {
        GkVector3d P0, D;
        unsigned long count;
        double p0, p1;
    } const cases[] = {
        {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 2, -1, 1},
        {GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), 2, -0.5, 0.5},
        {GkVector3d(0, 1, 0), GkVector3d(1, 0, 0), 1, 0, 0},
        {GkVector3d(0, 1 + tol / 2, 0), GkVector3d(1, 0, 0), 1, 0, 0},
        {GkVector3d(0, 1 + 2 * tol, 0), GkVector3d(1, 0, 0), 0, 0, 0},
        {GkVector3d(3, 0, 7), GkVector3d(1, 0, 4), 2, -4, -2}, // above the plane: its shadow line
    };
    for (const Case& k : cases) {
        unsigned long count = 99;
        double p[2] = {0, 0};
        EXPECT_EQ(gkgu_LineCoPlanarCircleIntersect(k.P0, k.D, C, N, 1.0, tol, count, p), 1000);
        ASSERT_EQ(count, k.count);
        if (count >= 1) {
            EXPECT_NEAR(p[0], k.p0, kTol);
        }
        if (count == 2) {
            EXPECT_NEAR(p[1], k.p1, kTol);
        }
    }
    ReportCapture rc;
    unsigned long count = 99;
    double p[2];
    // A line along the normal projects to a single point and has no direction left in the plane.
    EXPECT_EQ(gkgu_LineCoPlanarCircleIntersect(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), C, N, 1.0, tol, count, p),
              1007);
    EXPECT_GE(rc.Count(1007), 2);
}

TEST(GkguCircles, CircleCircle)
{
    double const tol = 1e-6;
    unsigned long count = 99;
    GkVector3d pts[2];
    // The centres are 1 apart, so the common chord stands at x = 0.5 with half length sqrt(1 -
    // 0.25). The order of the two points is pinned too: with this normal the one with positive y
    // comes first.
    EXPECT_EQ(gkgu_CircleCoPlanarCircleIntersect(GkVector3d(0, 0, -1), GkVector3d(0, 0, 0), 1, GkVector3d(1, 0, 0),
                                                 1, tol, count, pts),
              1000);
    ASSERT_EQ(count, 2u);
    ExpectVec(pts[0], 0.5, std::sqrt(0.75), 0);
    ExpectVec(pts[1], 0.5, -std::sqrt(0.75), 0);

    // point is compared only when count is 1. A count of 3 is the mark for identical circles, not
    // a number of points; pts has room for two. A second centre off the plane is projected onto
    // it, so (2, 0, 9) behaves like (2, 0, 0).
    struct Case {
        GkVector3d C2;
        double R1, R2;
        unsigned long count;
        GkVector3d point;
    } const cases[] = {
        {GkVector3d(2, 0, 0), 1, 1, 1, GkVector3d(1, 0, 0)},     // touching from outside
        {GkVector3d(0, 0, 0), 1, 1, 3, GkVector3d(0, 0, 0)},     // the same circle
        {GkVector3d(0, 0, 0), 1, 2, 0, GkVector3d(0, 0, 0)},     // concentric
        {GkVector3d(0.5, 0, 0), 3, 1, 1, GkVector3d(3, 0, 0)},   // nested, big one first
        {GkVector3d(0.5, 0, 0), 1, 3, 1, GkVector3d(-1, 0, 0)},  // nested, small one first
        {GkVector3d(5, 0, 0), 1, 1, 0, GkVector3d(0, 0, 0)},     // apart
        {GkVector3d(2, 0, 9), 1, 1, 1, GkVector3d(1, 0, 0)},     // centre off the plane
    };
    for (const Case& k : cases) {
        count = 99;
        EXPECT_EQ(gkgu_CircleCoPlanarCircleIntersect(GkVector3d(0, 0, 1), GkVector3d(0, 0, 0), k.R1, k.C2, k.R2, tol,
                                                     count, pts),
                  1000);
        ASSERT_EQ(count, k.count);
        if (count == 1) {
            ExpectVec(pts[0], k.point.x, k.point.y, k.point.z);
        }
    }
    // Coincident centres with a zero tolerance: no division by the zero distance.
    count = 99;
    EXPECT_EQ(gkgu_CircleCoPlanarCircleIntersect(GkVector3d(0, 0, 1), GkVector3d(0, 0, 0), 1, GkVector3d(0, 0, 0), 2,
                                                 0.0, count, pts),
              1000);
    EXPECT_EQ(count, 0u);
}

TEST(GkguCircles, CirclePlane)
{
    double const tol = 1e-6;
    GkVector3d const C(0, 0, 0), N(0, 0, 1);
    unsigned long count = 99;
    GkVector3d pts[2];
    EXPECT_EQ(gkgu_CirclePlaneIntersect(tol, 1.0, C, N, GkVector3d(0.5, 7, 7), GkVector3d(1, 0, 0), count, pts),
              1000);
    ASSERT_EQ(count, 2u);
    EXPECT_NEAR(pts[0].x, 0.5, kTol);
    EXPECT_NEAR(pts[1].x, 0.5, kTol);
    EXPECT_NEAR(std::fabs(pts[0].y), std::sqrt(0.75), kTol);
    EXPECT_NEAR(pts[0].y, -pts[1].y, kTol);
    EXPECT_NEAR(pts[0].z, 0.0, kTol);

    // The plane holds the whole circle, which is answered with 3; the reversed normal does not
    // matter.
    EXPECT_EQ(gkgu_CirclePlaneIntersect(tol, 1.0, C, N, GkVector3d(3, 3, 0), GkVector3d(0, 0, -1), count, pts), 1000);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(gkgu_CirclePlaneIntersect(tol, 1.0, C, N, GkVector3d(3, 3, 1), GkVector3d(0, 0, 1), count, pts), 1000);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(gkgu_CirclePlaneIntersect(tol, 1.0, C, N, GkVector3d(3, 0, 0), GkVector3d(1, 0, 0), count, pts), 1000);
    EXPECT_EQ(count, 0u);

    ReportCapture rc;
    // A normal of length 2 is refused rather than scaled, and count is still set to 0.
    EXPECT_EQ(gkgu_CirclePlaneIntersect(tol, 1.0, C, N, GkVector3d(0.5, 0, 0), GkVector3d(2, 0, 0), count, pts),
              1007);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rc.Count(1007), 2);
}

TEST(GkguCircles, SilhouettePoints)
{
    GkVector3d const C(1, 2, 3), N(0, 0, 1);
    GkVector3d q1, q2;
    int found = -1;
    // With a parallel view along x the silhouette is where the radius is perpendicular to the
    // view: C plus and minus 2 along y.
    EXPECT_EQ(gkgu_CircleFindSilhouettePoints(C, N, 2.0, 0, GkVector3d(1, 0, 0), found, q1, q2), 1000);
    ASSERT_EQ(found, 1);
    ExpectVec(q1, 1, 4, 3);
    ExpectVec(q2, 1, 0, 3);
    EXPECT_EQ(gkgu_CircleFindSilhouettePoints(C, N, 2.0, 0, GkVector3d(0, 0, 1), found, q1, q2), 1000);
    EXPECT_EQ(found, 0);

    // Perspective: the eye over (5, 2) of the circle's plane sees the points
    // where the tangents from there touch the circle, one on each side.
    EXPECT_EQ(gkgu_CircleFindSilhouettePoints(C, N, 2.0, 1, GkVector3d(5, 2, 10), found, q1, q2), 1000);
    ASSERT_EQ(found, 1);
    // F is the eye dropped onto the circle's plane, 4 from the centre. The tangent points lie 2 *
    // 2 / 4 = 1 from C toward F, which gives x = 2, and sqrt(4 - 1) to either side.
    GkVector3d const F(5, 2, 3);
    for (const GkVector3d& q : {q1, q2}) {
        EXPECT_NEAR((q - C).Length(), 2.0, kTol);
        EXPECT_NEAR((q - C).Dot(q - F), 0.0, kTol);
        EXPECT_NEAR(q.z, 3.0, kTol);
        EXPECT_NEAR(q.x, 2.0, kTol);
    }
    EXPECT_NEAR(q1.y - 2.0, -(q2.y - 2.0), kTol);
    EXPECT_GT(std::fabs(q1.y - q2.y), 1.0);
    // The eye over the inside of the circle.
    EXPECT_EQ(gkgu_CircleFindSilhouettePoints(C, N, 2.0, 1, GkVector3d(2, 2, 10), found, q1, q2), 1000);
    // The foot (2, 2, 3) is 1 from the centre, inside radius 2, so no tangent can be drawn.
    EXPECT_EQ(found, 0);
}
