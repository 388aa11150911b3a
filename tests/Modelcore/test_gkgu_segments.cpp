// Segment and line intersections of the geometric utility library.

#include "GkVector3d.h"
#include "gkgu_tsect.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kTol = 1e-12;

void ExpectVec(const GkVector3d& v, double x, double y, double z, double tol = kTol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

} // namespace

TEST(GkguSegments, CrossingAndTouchingSegments)
{
    unsigned long count = 99;
    GkVector3d pts[2];
    // An X crossing at the midpoints.
    EXPECT_EQ(gkgu_SegmentSegmentIntersect(GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, -1, 0),
                                           GkVector3d(0, 1, 0), 1e-6, count, pts),
              1000);
    ASSERT_EQ(count, 1u);
    ExpectVec(pts[0], 0, 0, 0);
    // End to end: the two end point hits merge into the shared end.
    EXPECT_EQ(gkgu_SegmentSegmentIntersect(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0),
                                           GkVector3d(1, 1, 0), 1e-6, count, pts),
              1000);
    ASSERT_EQ(count, 1u);
    ExpectVec(pts[0], 1, 0, 0);
    // Collinear overlap [0, 2] and [1, 3]: both points from the end point tests.
    EXPECT_EQ(gkgu_SegmentSegmentIntersect(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(1, 0, 0),
                                           GkVector3d(3, 0, 0), 1e-6, count, pts),
              1000);
    ASSERT_EQ(count, 2u);
    ExpectVec(pts[0], 1, 0, 0);
    ExpectVec(pts[1], 2, 0, 0);
}

TEST(GkguSegments, NearMissesAgainstTolerance)
{
    double const tol = 1e-3;
    struct Case {
        double z;
        unsigned long count;
    } const cases[] = {{1.5 * tol, 0}, {0.5 * tol, 1}};
    for (const Case& c : cases) {
        unsigned long count = 99;
        GkVector3d pts[2];
        EXPECT_EQ(gkgu_SegmentSegmentIntersect(GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0.2, -1, c.z),
                                               GkVector3d(0.2, 1, c.z), tol, count, pts),
                  1000);
        ASSERT_EQ(count, c.count);
        if (count == 1)
            ExpectVec(pts[0], 0.2, 0, 0); // the foot on the first segment
    }
}

TEST(GkguSegments, InteriorPointAgainstEndPointHit)
{
    double const tol = 0.01;
    unsigned long count = 99;
    GkVector3d pts[2];
    GkVector3d const A1(-1, 0, 0), B1(1, 0, 0);
    // The end point hit lies 0.004 away (above tol/30): the exact crossing replaces it.
    EXPECT_EQ(gkgu_SegmentSegmentIntersect(A1, B1, GkVector3d(-0.004, -0.004, 0), GkVector3d(1, 1, 0), tol, count,
                                           pts),
              1000);
    ASSERT_EQ(count, 1u);
    ExpectVec(pts[0], 0, 0, 0);
    // Below tol/30 the end point hit stays.
    EXPECT_EQ(gkgu_SegmentSegmentIntersect(A1, B1, GkVector3d(-0.0002, -0.0002, 0), GkVector3d(1, 1, 0), tol, count,
                                           pts),
              1000);
    ASSERT_EQ(count, 1u);
    ExpectVec(pts[0], -0.0002, 0, 0);
    // A crossing further than 10 tol from the end point hit is a second point.
    EXPECT_EQ(gkgu_SegmentSegmentIntersect(A1, B1, GkVector3d(-1, 0.009, 0), GkVector3d(1, -0.011, 0), tol, count,
                                           pts),
              1000);
    ASSERT_EQ(count, 2u);
    ExpectVec(pts[0], -1, 0, 0);
    ExpectVec(pts[1], -0.1, 0, 0, 1e-9);
}

TEST(GkguSegments, ZeroLengthSegmentIsRefused)
{
    ReportCapture rc;
    unsigned long count = 99;
    GkVector3d pts[2];
    EXPECT_EQ(gkgu_SegmentSegmentIntersect(GkVector3d(5, 5, 5), GkVector3d(5, 5, 5), GkVector3d(0, 0, 0),
                                           GkVector3d(1, 0, 0), 1e-6, count, pts),
              1001);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rc.Count(1001), 1);
}

TEST(GkguSegments, ClosestPoints)
{
    unsigned long count = 99;
    double s[2], t[2], d[2];
    // Parallel overlapping segments: two pairs at equal distance.
    EXPECT_EQ(gkgu_SegmentSegmentClosestPoint(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(1, 1, 0),
                                              GkVector3d(3, 1, 0), 1e-6, count, s, t, d),
              1000);
    ASSERT_EQ(count, 2u);
    EXPECT_DOUBLE_EQ(s[0], 0.5);
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(d[0], 1.0);
    EXPECT_DOUBLE_EQ(s[1], 1.0);
    EXPECT_DOUBLE_EQ(t[1], 0.5);
    EXPECT_DOUBLE_EQ(d[1], 1.0);
    // Crossing segments: the interior pair beats every end by more than tol.
    EXPECT_EQ(gkgu_SegmentSegmentClosestPoint(GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0.5, -1, 0),
                                              GkVector3d(0.5, 3, 0), 1e-6, count, s, t, d),
              1000);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(s[0], 0.75, kTol);
    EXPECT_NEAR(t[0], 0.25, kTol);
    EXPECT_NEAR(d[0], 0.0, kTol);
    // A candidate within tol below the best goes first and keeps the former best second.
    EXPECT_EQ(gkgu_SegmentSegmentClosestPoint(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(1, 1, 0),
                                              GkVector3d(1, 3, 0), 0.5, count, s, t, d),
              1000);
    ASSERT_EQ(count, 2u);
    EXPECT_DOUBLE_EQ(d[0], 1.0);
    EXPECT_DOUBLE_EQ(d[1], 1.0);
    EXPECT_DOUBLE_EQ(s[0], 0.5);
    EXPECT_DOUBLE_EQ(s[1], 0.5);

    ReportCapture rc;
    EXPECT_EQ(gkgu_SegmentSegmentClosestPoint(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(1, 1, 0),
                                              GkVector3d(3, 1, 0), 1e-6, count, s, t, d),
              1007);
    EXPECT_GE(rc.Count(1007), 2);
}

TEST(GkguSegments, ProjectedIntersect)
{
    unsigned long count = 99;
    double s[2], t[2], d[2];
    GkVector3d const N(0, 0, 1);
    // Skew segments that cross when seen along N.
    EXPECT_EQ(gkgu_SegmentSegmentProjectedIntersect(GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, -1, 5),
                                                    GkVector3d(0, 3, 5), N, 1e-6, count, s, t, d),
              1000);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(s[0], 0.5, kTol);
    EXPECT_NEAR(t[0], 0.25, kTol);
    EXPECT_NEAR(d[0], 0.0, kTol);
    // The first segment seen end-on.
    EXPECT_EQ(gkgu_SegmentSegmentProjectedIntersect(GkVector3d(0.5, 0, 0), GkVector3d(0.5, 0, 3), GkVector3d(0, 0, 1),
                                                    GkVector3d(1, 0, 1), N, 1e-6, count, s, t, d),
              1000);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(s[0], 0.0);
    EXPECT_NEAR(t[0], 0.5, kTol);
    // The second segment seen end-on.
    EXPECT_EQ(gkgu_SegmentSegmentProjectedIntersect(GkVector3d(0, 0, 1), GkVector3d(1, 0, 1), GkVector3d(0.25, 0, 0),
                                                    GkVector3d(0.25, 0, 3), N, 1e-6, count, s, t, d),
              1000);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(s[0], 0.25, kTol);
    EXPECT_EQ(t[0], 0.0);
    // Both end-on and seen as one point.
    EXPECT_EQ(gkgu_SegmentSegmentProjectedIntersect(GkVector3d(1, 1, 0), GkVector3d(1, 1, 3), GkVector3d(1, 1, 5),
                                                    GkVector3d(1, 1, 9), N, 1e-6, count, s, t, d),
              1000);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(s[1], 1.0);
    EXPECT_EQ(t[1], 1.0);

    ReportCapture rc;
    EXPECT_EQ(gkgu_SegmentSegmentProjectedIntersect(GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, -1, 5),
                                                    GkVector3d(0, 1, 5), GkVector3d(0, 0, 0), 1e-6, count, s, t, d),
              1007);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rc.Count(1007), 2);
}

TEST(GkguSegments, LineSegmentIntersect)
{
    unsigned long count = 99;
    double p[2];
    GkVector3d const P0(0, 0, 0), D(2, 0, 0);
    // A segment lying on the line: both end parameters, A's first.
    EXPECT_EQ(gkgu_LineSegmentIntersect(P0, D, GkVector3d(3, 0, 0), GkVector3d(1, 0, 0), 1e-6, count, p), 1000);
    ASSERT_EQ(count, 2u);
    EXPECT_DOUBLE_EQ(p[0], 1.5);
    EXPECT_DOUBLE_EQ(p[1], 0.5);
    // A crossing segment.
    EXPECT_EQ(gkgu_LineSegmentIntersect(P0, D, GkVector3d(1, -1, 0), GkVector3d(1, 3, 0), 1e-6, count, p), 1000);
    ASSERT_EQ(count, 1u);
    EXPECT_DOUBLE_EQ(p[0], 0.5);
    // A segment that stops short of the line.
    EXPECT_EQ(gkgu_LineSegmentIntersect(P0, D, GkVector3d(1, 1, 0), GkVector3d(1, 2, 0), 1e-6, count, p), 1000);
    EXPECT_EQ(count, 0u);

    ReportCapture rc;
    EXPECT_EQ(gkgu_LineSegmentIntersect(P0, D, GkVector3d(1, 1, 0), GkVector3d(1, 1, 0), 1e-6, count, p), 1001);
    EXPECT_EQ(gkgu_LineSegmentIntersect(P0, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GkVector3d(1, 2, 0), 1e-6,
                                        count, p),
              1007);
    EXPECT_EQ(rc.Count(1001), 1);
    EXPECT_EQ(rc.Count(1007), 2);
}

TEST(GkguSegments, LineLineAtDistance)
{
    double t1[4], t2[4];
    GkVector3d const P1(5, 0, 0), D1(2, 0, 0), P2(0, 3, 1), D2(0, 1, 0);
    // dist equal to the gap: four copies of the closest approach.
    EXPECT_EQ(gkgu_LineLineAtDistance(P1, D1, P2, D2, 1.0, t1, t2), 1000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(t1[i], -2.5, kTol);
        EXPECT_NEAR(t2[i], -3.0, kTol);
    }
    // Each pair lies dist apart.
    double const dist = std::sqrt(2.0);
    EXPECT_EQ(gkgu_LineLineAtDistance(P1, D1, P2, D2, dist, t1, t2), 1000);
    for (int i = 0; i < 4; ++i) {
        GkVector3d const a = P1 + t1[i] * D1;
        GkVector3d const b = P2 + t2[i] * D2;
        EXPECT_NEAR((a - b).Length(), dist, 1e-12);
    }
    EXPECT_NEAR(t1[0], -2.5 + std::sqrt(0.5) / 2, 1e-12);
    EXPECT_NEAR(t1[1], -2.5 - std::sqrt(0.5) / 2, 1e-12);

    ReportCapture rc;
    t1[0] = 77;
    EXPECT_EQ(gkgu_LineLineAtDistance(P1, D1, P2, D2, 0.5, t1, t2), 1001);
    EXPECT_EQ(gkgu_LineLineAtDistance(P1, D1, P2, GkVector3d(-1, 0, 0), 5.0, t1, t2), 1001);
    EXPECT_EQ(t1[0], 77);
    EXPECT_TRUE(rc.codes.empty());
}

TEST(GkguSegments, LineLineAtDistanceNearlyParallelGivesNoInfinities)
{
    // The directions differ by 1e-8 radians: the lines are not parallel for the
    // closest-point step, but their angle snaps to 0.
    double t1[4] = {77, 77, 77, 77}, t2[4] = {77, 77, 77, 77};
    EXPECT_EQ(gkgu_LineLineAtDistance(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1),
                                      GkVector3d(1, 1e-8, 0), 2.0, t1, t2),
              1001);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t1[i], 77);
        EXPECT_EQ(t2[i], 77);
    }
}
