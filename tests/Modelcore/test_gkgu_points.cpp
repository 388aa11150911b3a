// Points, lines and planes of the geometric utility library.

#include "GkAxis2Placement.h"
#include "GkExtent2d.h"
#include "GkVector3d.h"
#include "gkgu_tsect.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const double kTol = 1e-12;

void ExpectVec(const GkVector3d& v, double x, double y, double z, double tol = kTol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

bool NamesSource(const ReportCapture& rc)
{
    return rc.Text().find("gkgu_tsect(") != std::string::npos;
}

} // namespace

TEST(GkguPoints, LineClosestPointCountsInUnitsOfDirection)
{
    double t = -1.0;
    // t = ((4, 1, 0) . (2, 0, 0)) / 4 = 2: the parameter counts in whole direction vectors, so it
    // is the distance along the line, 4, divided by the direction's length, 2.
    EXPECT_EQ(gkgu_LineClosestPoint(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(4, 1, 0), t), 1000);
    EXPECT_DOUBLE_EQ(t, 2.0);
    // Not clamped: a point behind the start gives a negative parameter.
    EXPECT_EQ(gkgu_LineClosestPoint(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(-4, 1, 0), t), 1000);
    EXPECT_DOUBLE_EQ(t, -2.0);
}

TEST(GkguPoints, ZeroDirectionThresholdIsStrict)
{
    ReportCapture rc;
    double t = 7.0;
    // Squared length exactly 1e-24 passes.
    EXPECT_EQ(gkgu_LineClosestPoint(GkVector3d(0, 0, 0), GkVector3d(1e-12, 0, 0), GkVector3d(1e-12, 0, 0), t), 1000);
    EXPECT_TRUE(rc.codes.empty());
    t = 7.0;
    // 0.9e-12 squared is 0.81e-24, below the limit of 1e-24, so the direction counts as zero and t
    // keeps its 7.
    EXPECT_EQ(gkgu_LineClosestPoint(GkVector3d(0, 0, 0), GkVector3d(0.9e-12, 0, 0), GkVector3d(1, 0, 0), t), 1007);
    EXPECT_EQ(t, 7.0);
    EXPECT_EQ(rc.Count(1007), 1);
    EXPECT_TRUE(NamesSource(rc));
}

TEST(GkguPoints, DistanceReportsAgainOnZeroDirection)
{
    ReportCapture rc;
    double d = 5.0;
    EXPECT_EQ(gkgu_LinePointDistance(GkVector3d(1, 1, 1), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), d), 1007);
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(rc.Count(1007), 2); // found, then passed up
    EXPECT_EQ(gkgu_LinePointDistance(GkVector3d(0, 0, 0), GkVector3d(0, 0, 3), GkVector3d(3, 4, 10), d), 1000);
    EXPECT_DOUBLE_EQ(d, 5.0);
}

TEST(GkguPoints, SegmentPointDistanceClampsToEnds)
{
    // s is the parameter of the nearest point of the segment, held to 0..1. For (3, 4, 0) it would
    // be 3 and becomes 1, so the distance is taken to B: sqrt(2 * 2 + 4 * 4).
    struct Case {
        GkVector3d P;
        double dist, s;
    } const cases[] = {
        {GkVector3d(3, 4, 0), std::sqrt(4.0 + 16.0), 1.0}, // beyond B: distance to B
        {GkVector3d(-3, 4, 0), 5.0, 0.0},                  // before A
        {GkVector3d(0.5, 2, 0), 2.0, 0.5},                 // beside the interior
    };
    for (const Case& c : cases) {
        double dist = -1, s = -1;
        EXPECT_EQ(gkgu_SegmentPointDistance(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), c.P, dist, s), 1000);
        EXPECT_NEAR(dist, c.dist, kTol);
        EXPECT_DOUBLE_EQ(s, c.s);
    }
    ReportCapture rc;
    double dist = -1, s = -1;
    EXPECT_EQ(gkgu_SegmentPointDistance(GkVector3d(1, 1, 1), GkVector3d(1, 1, 1), GkVector3d(0, 0, 0), dist, s),
              1007);
    EXPECT_EQ(rc.Count(1007), 2);
    EXPECT_EQ(s, -1);
}

TEST(GkguPoints, IsPointOnSegmentStrictTestsAndWrites)
{
    GkVector3d const A(0, 0, 0), B(2, 0, 0);
    double dist = -1, s = -1;
    // The return value is a plain yes or no here, 1 or 0, not a code like 1000. On a yes both
    // outputs are written: dist 0.05 and s = 1 / 2.
    EXPECT_EQ(gkgu_IsPointOnSegment(A, B, GkVector3d(1, 0.05, 0), 0.1, dist, s), 1);
    EXPECT_NEAR(dist, 0.05, kTol);
    EXPECT_DOUBLE_EQ(s, 0.5);

    // Exactly at distance tol: both tests are strict.
    dist = -1, s = -1;
    EXPECT_EQ(gkgu_IsPointOnSegment(A, B, GkVector3d(1, 0.5, 0), 0.5, dist, s), 0);

    // Near the line but beyond the end: s holds the clamped parameter, dist is untouched.
    dist = -1, s = -1;
    // The distance to the infinite line is 0 here; it is the segment's end that rules the point
    // out.
    EXPECT_EQ(gkgu_IsPointOnSegment(A, B, GkVector3d(3, 0, 0), 0.1, dist, s), 0);
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_EQ(dist, -1);

    // Zero-length segment: 0 without a report or a write.
    ReportCapture rc;
    dist = -1, s = -1;
    EXPECT_EQ(gkgu_IsPointOnSegment(A, A, A, 0.1, dist, s), 0);
    EXPECT_EQ(dist, -1);
    EXPECT_EQ(s, -1);
    EXPECT_TRUE(rc.codes.empty());
}

TEST(GkguPoints, SegmentPointAngleDegToPurpen)
{
    GkVector3d const A(0, 0, 0), B(1, 0, 0);
    double s = -1;
    // The angle is between the line from the nearest segment point to P and the perpendicular to
    // the segment. From B = (1, 0, 0) to (2, 1, 0) is the offset (1, 1, 0), hence 45 degrees.
    EXPECT_NEAR(gkgu_SegmentPointAngleDegToPurpen(A, B, GkVector3d(2, 1, 0), s), 45.0, 1e-9);
    EXPECT_DOUBLE_EQ(s, 1.0);
    // Feet on the ends and points at the ends give 0.
    EXPECT_EQ(gkgu_SegmentPointAngleDegToPurpen(A, B, GkVector3d(0, 3, 0), s), 0.0);
    EXPECT_EQ(gkgu_SegmentPointAngleDegToPurpen(A, B, GkVector3d(1, 3, 0), s), 0.0);
    EXPECT_EQ(gkgu_SegmentPointAngleDegToPurpen(A, B, GkVector3d(0.3, 1, 0), s), 0.0);
    // On the extension of the segment: 90.
    EXPECT_NEAR(gkgu_SegmentPointAngleDegToPurpen(A, B, GkVector3d(-2, 0, 0), s), 90.0, 1e-9);
    EXPECT_DOUBLE_EQ(s, 0.0);
    // A zero-length segment answers its code as a double.
    ReportCapture rc;
    // Angles and failure share the return value; 1007 lies far above the largest angle, 90, so a
    // caller can tell them apart by size.
    EXPECT_EQ(gkgu_SegmentPointAngleDegToPurpen(A, A, B, s), 1007.0);
    EXPECT_EQ(rc.Count(1007), 2);
}

TEST(GkguPoints, SegmentPoint2DSide)
{
    GkVector3d const A(0, 0, 0), B(1, 0, 0);
    // Looking from A to B, 1 is the left side, 2 the right and 0 on the line, where an offset of
    // 1e-7 still counts as on it. z is ignored, as (5, 1, 7) shows, and so are the ends: the test
    // is against the whole line.
    struct Case {
        GkVector3d P;
        unsigned long side;
    } const cases[] = {
        {GkVector3d(0.5, 1, 0), 1}, {GkVector3d(0.5, -1, 0), 2}, {GkVector3d(0.5, 1e-7, 0), 0},
        {GkVector3d(5, 1, 7), 1},   {GkVector3d(-5, -1, 0), 2},
    };
    for (const Case& c : cases) {
        unsigned long side = 99;
        EXPECT_EQ(gkgu_SegmentPoint2DSide(A, B, c.P, side), 1000);
        EXPECT_EQ(side, c.side);
    }
}

TEST(GkguPoints, LineLineClosestPoint)
{
    double t1 = 7, t2 = 8;
    // Skew lines: x axis and the line through (0, 0, 1) along y, written with scaled directions.
    EXPECT_EQ(gkgu_LineLineClosestPoint(GkVector3d(-2, 0, 0), GkVector3d(2, 0, 0), GkVector3d(0, 3, 1),
                                        GkVector3d(0, 0.5, 0), t1, t2),
              1000);
    // x = -2 + 2 * t1 has to reach 0, so t1 = 1; y = 3 + 0.5 * t2 has to reach 0, so t2 = -6.
    EXPECT_NEAR(t1, 1.0, kTol);
    EXPECT_NEAR(t2, -6.0, kTol);

    ReportCapture rc;
    t1 = 7, t2 = 8;
    // Opposite directions are parallel as well. A zero direction gets the same 1001, so the code
    // alone does not tell the two apart, and neither call writes t1 or t2.
    EXPECT_EQ(gkgu_LineLineClosestPoint(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                        GkVector3d(-3, 0, 0), t1, t2),
              1001);
    EXPECT_EQ(gkgu_LineLineClosestPoint(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 1, 0),
                                        GkVector3d(1, 0, 0), t1, t2),
              1001);
    EXPECT_EQ(t1, 7);
    EXPECT_EQ(t2, 8);
    EXPECT_TRUE(rc.codes.empty()); // parallel lines are quiet
}

TEST(GkguPoints, ProjectionsAndMirror)
{
    GkVector3d out;
    // A vector has no position, so the plane's point (9, 9, 9) has no influence; only the part
    // along the normal is removed.
    EXPECT_EQ(gkgu_VectorProjectToPlane(GkVector3d(1, 2, 3), GkVector3d(9, 9, 9), GkVector3d(0, 0, 1), out), 1000);
    ExpectVec(out, 1, 2, 0);
    // Any non-zero normal gives the true foot.
    EXPECT_EQ(gkgu_PointProjectToPlane(GkVector3d(1, 2, 3), GkVector3d(0, 0, 1), GkVector3d(0, 0, 5), out), 1000);
    ExpectVec(out, 1, 2, 1);

    // The mirror plane goes through the origin and the normal's length does not matter: only the z
    // part changes sign.
    ExpectVec(gkgu_VectorMirror(GkVector3d(1, 2, 3), GkVector3d(0, 0, 2)), 1, 2, -3);
    // A normal this short gives the vector back unchanged, and the return value carries no code to
    // tell the caller.
    ExpectVec(gkgu_VectorMirror(GkVector3d(1, 2, 3), GkVector3d(1e-12, 0, 0)), 1, 2, 3, 0);
}

TEST(GkguPoints, PointProjectToPlaneRefusesZeroNormal)
{
    ReportCapture rc;
    GkVector3d out(7, 7, 7);
    EXPECT_EQ(gkgu_PointProjectToPlane(GkVector3d(1, 2, 3), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), out), 1007);
    ExpectVec(out, 7, 7, 7, 0);
    EXPECT_EQ(rc.Count(1007), 1);
}

TEST(GkguPoints, PlanePointDistance)
{
    ReportCapture rc;
    double d = -1;
    EXPECT_EQ(gkgu_PlanePointDistance(GkVector3d(0, 0, 1), GkVector3d(0, 0, 1), GkVector3d(5, 5, -3), d), 1000);
    EXPECT_DOUBLE_EQ(d, 4.0);
    EXPECT_EQ(gkgu_PlanePointDistance(GkVector3d(0, 0, 1), GkVector3d(0, 0, 0.5), GkVector3d(5, 5, -3), d), 1000);
    EXPECT_DOUBLE_EQ(d, 2.0); // a short normal scales the result
    d = -1;
    // Length 2 is refused with 1001 while 0.5 above is accepted: a normal may be short but not
    // this long.
    EXPECT_EQ(gkgu_PlanePointDistance(GkVector3d(0, 0, 1), GkVector3d(0, 0, 2), GkVector3d(5, 5, -3), d), 1001);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(rc.Count(1001), 1);
}

TEST(GkguPoints, PlaneEvaluateAndDrop)
{
    GkAxis2Placement pl;
    ASSERT_EQ(pl.SetCanonical(GkVector3d(10, 0, 0), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0)), 1000);
    GkVector3d const p = gkgu_PlaneEvaluatePoint(pl, GkVector2d(2, 3));
    ExpectVec(p, 7, 2, 0);
    GkVector2d const uv = gkgu_PlaneDropPoint(pl, GkVector3d(7, 2, 5)); // off the plane: orthogonal foot
    // The way back takes dot products of (7, 2, 5) - (10, 0, 0) = (-3, 2, 5) with the axes; 5 lies
    // along the normal and drops out.
    EXPECT_DOUBLE_EQ(uv.x, 2.0);
    EXPECT_DOUBLE_EQ(uv.y, 3.0);
}

TEST(GkguPoints, PlaneFromPoints)
{
    GkVector3d const pts[3] = {GkVector3d(0, 0, 2), GkVector3d(3, 0, 2), GkVector3d(0, 3, 2)};
    GkAxis2Placement pl;
    GkExtent2d box;
    double dev = 0.0;
    // The origin is the centroid (1, 1, 2) and the normal is the given one. X = (0, 1, 0) and Y =
    // normal x X = (-1, 0, 0), so the points (0, 0), (3, 0) and (0, 3) become (-1, 1), (-1, -2)
    // and (2, 1) in the plane, which gives the box checked below.
    EXPECT_EQ(gkgu_PlaneFromPoints(pts, 3, GkVector3d(0, 0, 1), pl, box, dev), 1000);
    ExpectVec(pl.GetOrigin(), 1, 1, 2);
    // X points from the first point toward the last.
    ExpectVec(pl.GetXAxis(), 0, 1, 0);
    ExpectVec(pl.GetYAxis(), -1, 0, 0);
    EXPECT_EQ(dev, 0.0);
    EXPECT_NEAR(box.GetMin().x, -1, kTol);
    EXPECT_NEAR(box.GetMin().y, -2, kTol);
    EXPECT_NEAR(box.GetMax().x, 2, kTol);
    EXPECT_NEAR(box.GetMax().y, 1, kTol);

    // A point off the plane raises the deviation that the caller passes in.
    GkVector3d const off[4] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0.4),
                               GkVector3d(0, 1, 0)};
    GkExtent2d box2;
    // dev goes in as well as out, so it must be set before the call. The farthest point lies 0.4 -
    // 0.1 = 0.3 from the plane, which replaces the smaller 0.05 and is not added to it.
    dev = 0.05;
    EXPECT_EQ(gkgu_PlaneFromPoints(off, 4, GkVector3d(0, 0, 1), pl, box2, dev), 1000);
    EXPECT_NEAR(dev, 0.3, kTol); // centroid z is 0.1

    ReportCapture rc;
    // Two points are too few for a plane, 1001; three equal ones give no direction for the X axis,
    // 1007.
    EXPECT_EQ(gkgu_PlaneFromPoints(pts, 2, GkVector3d(0, 0, 1), pl, box, dev), 1001);
    GkVector3d const same[3] = {GkVector3d(1, 1, 1), GkVector3d(1, 1, 1), GkVector3d(1, 1, 1)};
    EXPECT_EQ(gkgu_PlaneFromPoints(same, 3, GkVector3d(0, 0, 1), pl, box, dev), 1007);
    EXPECT_EQ(rc.Count(1001), 1);
    EXPECT_EQ(rc.Count(1007), 1);
}

TEST(GkguPoints, PolygonAreaSignFollowsNormal)
{
    GkVector3d const ccw[4] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
    GkVector3d const cw[4] = {GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 1, 0), GkVector3d(1, 0, 0)};
    double area = 0;
    // Positive when the points run counter-clockwise seen from the tip of the normal, so reversing
    // either the order or the normal flips the sign.
    EXPECT_EQ(gkgu_PolygonArea(ccw, 4, GkVector3d(0, 0, 1), area), 1000);
    EXPECT_NEAR(area, 1.0, kTol);
    EXPECT_EQ(gkgu_PolygonArea(cw, 4, GkVector3d(0, 0, 1), area), 1000);
    EXPECT_NEAR(area, -1.0, kTol);
    EXPECT_EQ(gkgu_PolygonArea(ccw, 4, GkVector3d(0, 0, -1), area), 1000);
    EXPECT_NEAR(area, -1.0, kTol);
    // Away from the origin, lifted off the plane, with a long normal.
    GkVector3d const tri[3] = {GkVector3d(5, 5, 3), GkVector3d(9, 5, -1), GkVector3d(5, 8, 2)};
    // Only the shadow on the plane counts: (5, 5), (9, 5), (5, 8) has legs 4 and 3, so the area is
    // 4 * 3 / 2 = 6. The heights 3, -1 and 2 and the normal's length 4 have no effect.
    EXPECT_EQ(gkgu_PolygonArea(tri, 3, GkVector3d(0, 0, 4), area), 1000);
    EXPECT_NEAR(area, 6.0, 1e-9);
}

TEST(GkguPoints, PolygonAreaWithoutPointsReadsNothing)
{
    ReportCapture rc;
    double area = 42.0;
    GkVector3d const one(1, 2, 3);
    // The array handed over ends right before the point: nothing before it may be read.
    EXPECT_EQ(gkgu_PolygonArea(&one, 0, GkVector3d(0, 0, 1), area), 1007);
    EXPECT_EQ(gkgu_PolygonArea(nullptr, 0, GkVector3d(0, 0, 1), area), 1007);
    EXPECT_EQ(area, 42.0);
    EXPECT_EQ(rc.Count(1007), 2);
    EXPECT_TRUE(NamesSource(rc));
    // A zero normal names no plane.
    GkVector3d const tri[3] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)};
    EXPECT_NE(gkgu_PolygonArea(tri, 3, GkVector3d(0, 0, 0), area), 1000);
    EXPECT_EQ(area, 42.0);
}

TEST(GkguPoints, LinePlaneIntersect)
{
    ReportCapture rc;
    double t = 7;
    EXPECT_EQ(gkgu_LinePlaneIntersect(GkVector3d(1, 1, 0), GkVector3d(0, 0, 2), GkVector3d(0, 0, 3),
                                      GkVector3d(0, 0, -1), t),
              1000);
    EXPECT_DOUBLE_EQ(t, 1.5);
    t = 7;
    // A line parallel to the plane is an ordinary outcome: 1001 without a report. A zero direction
    // or normal, as below, is bad input: 1007, reported.
    EXPECT_EQ(gkgu_LinePlaneIntersect(GkVector3d(1, 1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 3),
                                      GkVector3d(0, 0, 1), t),
              1001);
    EXPECT_TRUE(rc.codes.empty());
    EXPECT_EQ(gkgu_LinePlaneIntersect(GkVector3d(1, 1, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 3),
                                      GkVector3d(0, 0, 1), t),
              1007);
    EXPECT_EQ(gkgu_LinePlaneIntersect(GkVector3d(1, 1, 0), GkVector3d(0, 0, 1), GkVector3d(0, 0, 3),
                                      GkVector3d(0, 0, 0), t),
              1007);
    EXPECT_EQ(t, 7);
    EXPECT_EQ(rc.Count(1007), 2);
}

TEST(GkguPoints, IntersectPlanes)
{
    GkVector3d X(9, 9, 9);
    EXPECT_EQ(gkgu_IntersectThreePlanes(GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 2, 0),
                                        GkVector3d(0, 1, 0), GkVector3d(0, 0, 3), GkVector3d(0, 0, 1), X),
              1000);
    ExpectVec(X, 1, 2, 3);

    ReportCapture rc;
    X.Set(9, 9, 9);
    EXPECT_EQ(gkgu_IntersectThreePlanes(GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 2, 0),
                                        GkVector3d(1, 0, 0), GkVector3d(0, 0, 3), GkVector3d(0, 0, 1), X),
              1007);
    EXPECT_TRUE(rc.codes.empty()); // a singular system is quiet
    // A normal of length 2 also returns 1007, but with a report, and that is the only difference
    // from the singular case.
    EXPECT_EQ(gkgu_IntersectThreePlanes(GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(0, 2, 0),
                                        GkVector3d(0, 1, 0), GkVector3d(0, 0, 3), GkVector3d(0, 0, 1), X),
              1007);
    EXPECT_EQ(rc.Count(1007), 1);
    ExpectVec(X, 9, 9, 9, 0);

    GkVector3d P, D;
    rc.Clear();
    // The line's direction is the cross product of the normals in the order given, (0, 0, 1) x (1,
    // 0, 0) = (0, 1, 0). Every (0, y, 0) lies on both planes; y = 3 is midway between the 5 and
    // the 1 of the two plane points.
    EXPECT_EQ(gkgu_IntersectTwoPlanes(GkVector3d(5, 5, 0), GkVector3d(0, 0, 1), GkVector3d(0, 1, 7),
                                      GkVector3d(1, 0, 0), P, D),
              1000);
    ExpectVec(D, 0, 1, 0);
    ExpectVec(P, 0, 3, 0);
    EXPECT_EQ(gkgu_IntersectTwoPlanes(GkVector3d(5, 5, 0), GkVector3d(0, 0, 1), GkVector3d(0, 1, 7),
                                      GkVector3d(0, 0, -1), P, D),
              1001);
    EXPECT_TRUE(rc.codes.empty());
    EXPECT_EQ(gkgu_IntersectTwoPlanes(GkVector3d(5, 5, 0), GkVector3d(0, 0, 1.1), GkVector3d(0, 1, 7),
                                      GkVector3d(1, 0, 0), P, D),
              1007);
    EXPECT_EQ(rc.Count(1007), 1);
}

TEST(GkguPoints, Determinant3Vectors)
{
    EXPECT_DOUBLE_EQ(gkgu_Determinant3Vectors(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)), 1.0);
    EXPECT_DOUBLE_EQ(gkgu_Determinant3Vectors(GkVector3d(0, 1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1)), -1.0);
    // Expanded along the first vector: 44 + 5 - 60 = -11.
    EXPECT_DOUBLE_EQ(gkgu_Determinant3Vectors(GkVector3d(2, 1, 3), GkVector3d(0, 4, 1), GkVector3d(5, 2, 6)),
                     2 * (24 - 2) - 1 * (0 - 5) + 3 * (0 - 20));
}

TEST(GkguPoints, LineIntersectSphere)
{
    // With radius 1 and tolerance 0.1, a line whose height y is within 0.1 of 1 is nearly tangent.
    // Just inside (0.95) gives 3 parameters with the nearest point in the middle; just outside
    // (1.05) gives the nearest point alone. So params needs room for three values.
    struct Case {
        double y;
        unsigned long count;
    } const cases[] = {{0.95, 3}, {0.5, 2}, {1.05, 1}, {1.2, 0}};
    for (const Case& c : cases) {
        unsigned long count = 99;
        double params[3] = {0, 0, 0};
        EXPECT_EQ(gkgu_LineIntersectSphere(GkVector3d(-5, c.y, 0), GkVector3d(2, 0, 0), GkVector3d(0, 0, 0), 1.0,
                                           0.1, count, params),
                  1000);
        EXPECT_EQ(count, c.count) << c.y;
        if (c.count == 2) {
            double const s = std::sqrt(1 - 0.25);
            EXPECT_NEAR(params[0], (5 - s) / 2, kTol);
            EXPECT_NEAR(params[1], (5 + s) / 2, kTol);
        }
        if (c.count == 3) {
            EXPECT_NEAR(params[1], 2.5, kTol);
        }
        if (c.count == 1) {
            EXPECT_NEAR(params[0], 2.5, kTol);
        }
    }
    ReportCapture rc;
    unsigned long count = 99;
    double params[3];
    EXPECT_EQ(gkgu_LineIntersectSphere(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), 1.0, 0.1,
                                       count, params),
              1007);
    // count is cleared even on failure, so a caller that loops over it reads nothing.
    EXPECT_EQ(count, 0u);
    // A tiny sphere that the line crosses.
    EXPECT_EQ(gkgu_LineIntersectSphere(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 0), 1e-7, 0.0,
                                       count, params),
              1001);
    EXPECT_EQ(rc.Count(1007), 1);
    EXPECT_EQ(rc.Count(1001), 1);
}

TEST(GkguPoints, TriangleDecomposition)
{
    double foot = -1, h = -1;
    // The first length is the base. foot = (4 * 4 + 3 * 3 - 5 * 5) / (2 * 4) = 0, measured from
    // the end where the side of 3 starts, and h = sqrt(3 * 3 - 0) = 3: a right angle at that end.
    EXPECT_EQ(gkgu_TriangleDecomposition(4, 3, 5, foot, h), 1000);
    EXPECT_NEAR(foot, 0.0, kTol);
    EXPECT_NEAR(h, 3.0, kTol);
    EXPECT_EQ(gkgu_TriangleDecomposition(2, std::sqrt(2.0), std::sqrt(2.0), foot, h), 1000);
    EXPECT_NEAR(foot, 1.0, kTol);
    EXPECT_NEAR(h, 1.0, kTol);

    ReportCapture rc;
    foot = -1, h = -1;
    // 1 + 1 = 2 makes the triangle flat, with no height, and that is refused like an impossible
    // one.
    EXPECT_EQ(gkgu_TriangleDecomposition(2, 1, 1, foot, h), 1007);
    EXPECT_EQ(gkgu_TriangleDecomposition(0, 1, 1, foot, h), 1007);
    EXPECT_EQ(gkgu_TriangleDecomposition(1, 5, 1, foot, h), 1007); // the far side is too short
    EXPECT_EQ(foot, -1);
    EXPECT_EQ(rc.Count(1007), 3);
}

TEST(GkguPoints, ParallelogramCrossVectors)
{
    GkVector3d d1, d2;
    // The numbers are heights, and the edge vectors give directions only. Height 1 over the x edge
    // makes the y side (0, 1, 0), height 2 over the y edge makes the x side (2, 0, 0); d1 is their
    // sum and d2 the y side minus the x side.
    EXPECT_EQ(gkgu_ParallelogramCrossVectors(GkVector3d(3, 0, 0), GkVector3d(0, 2, 0), 1, 2, d1, d2), 1000);
    ExpectVec(d1, 2, 1, 0);
    ExpectVec(d2, -2, 1, 0);
    // A sheared one: sides along x and at 45 degrees, heights 1 and 1.
    EXPECT_EQ(gkgu_ParallelogramCrossVectors(GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), 1, 1, d1, d2), 1000);
    ExpectVec(d1, 1 + std::sqrt(2.0), 1, 0, 1e-9);
    ExpectVec(d2, 1 - std::sqrt(2.0), 1, 0, 1e-9);

    // Parallel edges span nothing: reported instead of infinite diagonals.
    ReportCapture rc;
    d1.Set(7, 7, 7);
    EXPECT_EQ(gkgu_ParallelogramCrossVectors(GkVector3d(1, 0, 0), GkVector3d(-2, 0, 0), 1, 1, d1, d2), 1001);
    ExpectVec(d1, 7, 7, 7, 0);
    EXPECT_EQ(rc.Count(1001), 1);
    EXPECT_EQ(gkgu_ParallelogramCrossVectors(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1, 1, d1, d2), 1007);
}

TEST(GkguPoints, ConesAreDisjointPerpen)
{
    // Returns 1 when no direction in one cone is perpendicular to a direction in the other. Here
    // the axes themselves are perpendicular.
    EXPECT_EQ(gkgu_ConesAreDisjointPerpen(GkVector3d(1, 0, 0), 0.0, GkVector3d(0, 1, 0), 0.0), 0);
    EXPECT_EQ(gkgu_ConesAreDisjointPerpen(GkVector3d(1, 0, 0), 0.3, GkVector3d(0, 5, 0), 0.2), 0);
    // Parallel axes: the half angles together can turn the directions 0.2 apart, short of pi / 2 =
    // 1.571. With 0.8 + 0.8 = 1.6 below, a right angle is within reach.
    EXPECT_EQ(gkgu_ConesAreDisjointPerpen(GkVector3d(1, 0, 0), 0.1, GkVector3d(2, 0, 0), 0.1), 1);
    EXPECT_EQ(gkgu_ConesAreDisjointPerpen(GkVector3d(1, 0, 0), 0.8, GkVector3d(2, 0, 0), 0.8), 0);
    ReportCapture rc;
    // A zero axis gives 0, the same answer as for cones that do reach a right angle, so the report
    // is the only sign of the bad input.
    EXPECT_EQ(gkgu_ConesAreDisjointPerpen(GkVector3d(0, 0, 0), 0.1, GkVector3d(1, 0, 0), 0.1), 0);
    EXPECT_GE(rc.Count(1007), 1);
}
