/*
 * Checks a box held as three unit basis vectors and one interval along each, where an interval
 * bounds the dot product of a point with its vector. The helpers fix the basis first and then add
 * points, because a change of basis leaves the intervals as they were. The tests derive corners,
 * face planes, distances, projections and separation from these two sets of data and compare them
 * with known values. Where reports matter, a ReportCapture is created before the calls, and its
 * codes show which failures are reported and that ordinary calls stay silent.
 */
#include "GkPseudoBox.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const double kR = 0.7071067811865476; // 1/sqrt(2)

void ExpectVec(const GkVector3d& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

GkPseudoBox UnitCube(double x0 = 0.0, double y0 = 0.0, double z0 = 0.0)
{
    GkPseudoBox b;
    b.AddPoint3d(GkVector3d(x0, y0, z0));
    b.AddPoint3d(GkVector3d(x0 + 1, y0 + 1, z0 + 1));
    return b;
}

// A unit cube on the basis, with corner 0 at the origin given.
GkPseudoBox Cube(const GkVector3d& e0, const GkVector3d& e1, const GkVector3d& e2, const GkVector3d& origin)
{
    GkPseudoBox b;
    // The basis comes before the points because they are measured along it as they are added.
    // ASSERT_EQ returns without a value and cannot be used in a function that returns a box, hence
    // EXPECT_EQ.
    EXPECT_EQ(b.SetBasis(e0, e1, e2), 1000);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                b.AddPoint3d(origin + double(i) * e0 + double(j) * e1 + double(k) * e2);
    return b;
}

} // namespace

TEST(GkPseudoBox, NewBoxAndCorners)
{
    ReportCapture cap;
    GkPseudoBox b;
    EXPECT_EQ(b.m_bOrthogonal, 1);
    ExpectVec(b.m_vBasis[0], 1, 0, 0);
    ExpectVec(b.m_vBasis[2], 0, 0, 1);
    // An empty interval is inverted, with its minimum far above its maximum, so the first point
    // added replaces both ends. AssertValid reports each of the three inverted intervals, which
    // gives the count of 3.
    EXPECT_EQ(b.m_sIntervals[1].m_dMin, 1e20);
    EXPECT_EQ(b.m_sIntervals[1].m_dMax, -1e20);
    b.AssertValid();
    EXPECT_EQ(cap.Count(1005), 3);
    cap.Clear();

    b.AddPoint3d(GkVector3d(0, 0, 0));
    b.AddPoint3d(GkVector3d(1, 2, 3));
    GkExtent1d i0, i1, i2;
    b.GetIntervals(i0, i1, i2);
    EXPECT_EQ(i0.m_dMin, 0.0);
    EXPECT_EQ(i0.m_dMax, 1.0);
    EXPECT_EQ(i1.m_dMax, 2.0);
    EXPECT_EQ(i2.m_dMax, 3.0);
    GkVector3d c[8];
    b.CalcCorners(c);
    // Corners 0 to 3 go round the face at the minimum of the third interval, and 4 to 7 repeat the
    // round at its maximum. It is a cycle, not a binary count: corner 2 is (1,2,0) and corner 3 is
    // (0,2,0).
    double const expect[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                                 {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int k = 0; k < 8; ++k)
        ExpectVec(c[k], expect[k][0], expect[k][1], expect[k][2]);

    GkVector3d p[6], n[6];
    // Each plane is a point with an outward normal. The minimum face of an axis comes before its
    // maximum face, so index 3 is the maximum of axis 1.
    b.CalcPlanes(p, n);
    ExpectVec(p[0], 0, 0, 0);
    ExpectVec(n[0], -1, 0, 0);
    ExpectVec(p[3], 0, 2, 0);
    ExpectVec(n[3], 0, 1, 0);
    ExpectVec(p[5], 0, 0, 3);
    ExpectVec(n[5], 0, 0, 1);
    EXPECT_TRUE(cap.codes.empty());

    GkPseudoBox copy(b);
    GkVector3d e0, e1, e2;
    copy.GetBasis(e0, e1, e2);
    ExpectVec(e1, 0, 1, 0);
    copy.SetIntervals(i2, i1, i0);
    copy.GetIntervals(i0, i1, i2);
    EXPECT_EQ(i0.m_dMax, 3.0);
}

TEST(GkPseudoBox, SetBasis)
{
    ReportCapture cap;
    GkPseudoBox b = UnitCube();
    // The first basis is refused because (1,1,0) lies in the plane of the other two vectors, the
    // second because one vector has length 2. Each refusal is reported, and the old basis stays in
    // place.
    EXPECT_EQ(b.SetBasis(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 1, 0)), 1007);
    EXPECT_EQ(b.SetBasis(GkVector3d(1, 0, 0), GkVector3d(0, 2, 0), GkVector3d(0, 0, 1)), 1007);
    EXPECT_EQ(cap.Count(1007), 2);
    EXPECT_NE(cap.Text().find("GkPseudoBox("), std::string::npos);
    ExpectVec(b.m_vBasis[1], 0, 1, 0);

    EXPECT_EQ(b.SetBasis(GkVector3d(kR, kR, 0), GkVector3d(-kR, kR, 0), GkVector3d(0, 0, 1)), 1000);
    EXPECT_EQ(b.m_bOrthogonal, 1);
    ExpectVec(b.m_vBasis[0], kR, kR, 0);
    // The intervals are not touched.
    EXPECT_EQ(b.m_sIntervals[0].m_dMax, 1.0);

    EXPECT_EQ(b.SetBasis(GkVector3d(1, 0, 0), GkVector3d(kR, kR, 0), GkVector3d(0, 0, 1)), 1000);
    EXPECT_EQ(b.m_bOrthogonal, 0);
}

TEST(GkPseudoBox, SkewCornersMeetTheirPlanes)
{
    GkPseudoBox b;
    ASSERT_EQ(b.SetBasis(GkVector3d(1, 0, 0), GkVector3d(kR, kR, 0), GkVector3d(0, 0, 1)), 1000);
    GkExtent1d unit(0.0, 1.0);
    b.SetIntervals(unit, unit, unit);
    GkVector3d c[8];
    b.CalcCorners(c);
    double const s2 = std::sqrt(2.0);
    ExpectVec(c[0], 0, 0, 0);
    // A corner is the point where three planes meet, not a sum of scaled basis vectors. Corner 1
    // has x = 1 and (x + y) * kR = 0, so y = -1. Corner 2 has (x + y) * kR = 1, so y = sqrt(2) -
    // 1.
    ExpectVec(c[1], 1, -1, 0);
    ExpectVec(c[2], 1, s2 - 1, 0);
    ExpectVec(c[3], 0, s2, 0);
    ExpectVec(c[6], 1, s2 - 1, 1);
}

TEST(GkPseudoBox, ExpandAndContain)
{
    ReportCapture cap;
    GkPseudoBox b = UnitCube();
    EXPECT_TRUE(b.ContainsPoint3d(GkVector3d(1.5, 0.5, 0.5), 0.5));
    EXPECT_FALSE(b.ContainsPoint3d(GkVector3d(1.5, 0.5, 0.5), 0.4));
    EXPECT_FALSE(b.ContainsPoint3d(GkVector3d(0.5, -0.5, 0.5), 0.4));
    EXPECT_TRUE(b.ContainsPoint3d(GkVector3d(0.5, 0.5, 1.0), 0.0));
    b.ExpandAbsolute(0.1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.m_sIntervals[i].m_dMin, -0.1, 1e-15);
        EXPECT_NEAR(b.m_sIntervals[i].m_dMax, 1.1, 1e-15);
    }
    EXPECT_TRUE(cap.codes.empty());
    GkPseudoBox c = UnitCube();
    // Shrinking by 1 turns [0,1] into [1,0] on each axis. The call reports 1005 once for the whole
    // box, unlike AssertValid, and the inverted intervals are stored all the same.
    c.ExpandAbsolute(-1.0);
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(c.m_sIntervals[2].m_dMin, 1.0);
    EXPECT_EQ(c.m_sIntervals[2].m_dMax, 0.0);
}

TEST(GkPseudoBox, DistanceToPoint)
{
    ReportCapture cap;
    GkPseudoBox const b = UnitCube();
    // The cases differ in how many axes the point overshoots: none gives 0, one the distance to a
    // face, two to an edge, three to a corner. For (-1,-2,-2) the overshoots are 1, 2 and 2, so
    // the result is sqrt(1 + 4 + 4) = 3.
    struct Case {
        double x, y, z, d;
    } const cases[] = {
        {0.5, 0.5, 0.5, 0.0},          {1.0, 1.0, 1.0, 0.0},          {3.0, 0.5, 0.5, 2.0},
        {0.5, -1.5, 0.5, 1.5},         {3.0, 3.0, 0.5, 2 * std::sqrt(2.0)},
        {-1.0, 0.5, 3.0, std::sqrt(5.0)}, {2.0, 2.0, 2.0, std::sqrt(3.0)}, {-1.0, -2.0, -2.0, 3.0},
    };
    for (auto const& c : cases)
        EXPECT_NEAR(b.DistanceToPoint(GkVector3d(c.x, c.y, c.z)), c.d, 1e-12) << c.x << " " << c.y << " " << c.z;

    // A box turned 45 degrees about z: distances in its own frame.
    GkVector3d const e0(kR, kR, 0), e1(-kR, kR, 0), e2(0, 0, 1);
    GkPseudoBox const r = Cube(e0, e1, e2, GkVector3d(0, 0, 0));
    EXPECT_NEAR(r.DistanceToPoint(3.0 * e0 + 0.5 * e1 + 0.5 * e2), 2.0, 1e-12);
    EXPECT_NEAR(r.DistanceToPoint(3.0 * e0 + 3.0 * e1 + 0.5 * e2), 2 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(r.DistanceToPoint(-1.0 * e0 - 1.0 * e1 - 1.0 * e2), std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(r.DistanceToPoint(0.5 * e0 + 0.5 * e1 + 0.5 * e2), 0.0, 1e-12);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkPseudoBox, DistanceToPointOfAnEmptyBoxIsNoStatus)
{
    ReportCapture cap;
    // No point added: every interval is empty and the point lies outside all
    // six faces. The answer is "far away", never the status number.
    GkPseudoBox const empty;
    double const d = empty.DistanceToPoint(GkVector3d(0, 0, 0));
    EXPECT_EQ(d, 1e20);
    EXPECT_EQ(cap.Count(1001), 1);

    // One empty interval with the point outside both of its faces: the two
    // planes are parallel and have no common line.
    cap.Clear();
    GkPseudoBox b;
    b.SetIntervals(GkExtent1d(0, 1), GkExtent1d(0, 1), GkExtent1d(2, 2));
    b.m_sIntervals[2].m_dMax = 1.0; // min 2 above max 1
    EXPECT_EQ(b.DistanceToPoint(GkVector3d(0.5, 0.5, 1.5)), 1e20);
    EXPECT_EQ(cap.Count(1001), 1);
}

TEST(GkPseudoBox, DistanceToPlane)
{
    GkPseudoBox const b = UnitCube();
    EXPECT_NEAR(b.DistanceToPlane(GkVector3d(0, 0, 3), GkVector3d(0, 0, 1)), 2.0, 1e-15);
    EXPECT_NEAR(b.DistanceToPlane(GkVector3d(0, 0, -1), GkVector3d(0, 0, 1)), 1.0, 1e-15);
    // The result scales with the length of the normal: the gap is 1, but a normal of length 2
    // gives 2. A true distance needs a unit normal.
    EXPECT_NEAR(b.DistanceToPlane(GkVector3d(0, 0, -1), GkVector3d(0, 0, 2)), 2.0, 1e-15);
    EXPECT_EQ(b.DistanceToPlane(GkVector3d(0.5, 0, 0), GkVector3d(1, 0, 0)), 0.0);
    EXPECT_EQ(b.DistanceToPlane(GkVector3d(0.5, 0, 0), GkVector3d(-1, 0, 0)), 0.0);
    EXPECT_EQ(b.DistanceToPlane(GkVector3d(0, 0, 0.25), GkVector3d(0, 0, -1)), 0.0);
    // A plane through the corner farthest along the diagonal.
    GkVector3d const n(1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0));
    EXPECT_NEAR(b.DistanceToPlane(GkVector3d(2, 2, 2), n), std::sqrt(3.0), 1e-12);
}

TEST(GkPseudoBox, ProjectToPlane)
{
    GkPseudoBox const b = UnitCube();
    GkPseudoBox flat;
    ASSERT_EQ(b.ProjectToPlane(flat, GkVector3d(0, 0, 1)), 1000);
    EXPECT_EQ(flat.m_bOrthogonal, 1);
    ExpectVec(flat.m_vBasis[0], 1, 0, 0);
    // The plane's normal becomes axis 1, and axis 2 is axis 0 crossed with it. That is (0,-1,0),
    // so the y range 0 to 1 turns into -1 to 0. The interval along the normal has no width and
    // sits at 0.
    ExpectVec(flat.m_vBasis[1], 0, 0, 1);
    ExpectVec(flat.m_vBasis[2], 0, -1, 0);
    EXPECT_NEAR(flat.m_sIntervals[0].m_dMin, 0.0, 1e-15);
    EXPECT_NEAR(flat.m_sIntervals[0].m_dMax, 1.0, 1e-15);
    EXPECT_NEAR(flat.m_sIntervals[1].m_dMin, 0.0, 1e-15);
    EXPECT_NEAR(flat.m_sIntervals[1].m_dMax, 0.0, 1e-15);
    EXPECT_NEAR(flat.m_sIntervals[2].m_dMin, -1.0, 1e-15);
    EXPECT_NEAR(flat.m_sIntervals[2].m_dMax, 0.0, 1e-15);

    // The longer extent gives the first axis; the result may be the box itself.
    GkPseudoBox tall;
    tall.AddPoint3d(GkVector3d(0, 0, 0));
    tall.AddPoint3d(GkVector3d(1, 3, 1));
    // Output and input are the same box here, so the source values must be read before the result
    // overwrites them.
    ASSERT_EQ(tall.ProjectToPlane(tall, GkVector3d(1, 0, 0)), 1000);
    ExpectVec(tall.m_vBasis[0], 0, 1, 0);
    EXPECT_NEAR(tall.m_sIntervals[0].m_dMax, 3.0, 1e-15);

    // A single point has no extent: the axis-aligned basis.
    GkPseudoBox dot;
    dot.AddPoint3d(GkVector3d(1, 2, 3));
    ASSERT_EQ(dot.ProjectToPlane(flat, GkVector3d(0, 0, 1)), 1000);
    ExpectVec(flat.m_vBasis[0], 1, 0, 0);
    // With no extent to choose an axis by, the normal ends up as axis 2, not axis 1 as for the
    // cube. Code that looks for the flat direction cannot rely on one index.
    ExpectVec(flat.m_vBasis[2], 0, 0, 1);
    EXPECT_NEAR(flat.m_sIntervals[2].m_dMax, 0.0, 1e-15);
    EXPECT_NEAR(flat.m_sIntervals[1].m_dMax, 2.0, 1e-15);
}

TEST(GkPseudoBox, AreDisjoint)
{
    GkPseudoBox const a = UnitCube();
    EXPECT_TRUE(a.AreDisjoint(UnitCube(3, 0, 0), nullptr));
    EXPECT_TRUE(UnitCube(3, 0, 0).AreDisjoint(a, nullptr));
    EXPECT_FALSE(a.AreDisjoint(UnitCube(1, 0, 0), nullptr)); // touching faces
    EXPECT_FALSE(a.AreDisjoint(UnitCube(0.5, 0.5, 0.5), nullptr));

    // Seen along z, boxes stacked in z overlap; boxes apart in x stay apart.
    GkVector3d const z(0, 0, 1);
    EXPECT_TRUE(a.AreDisjoint(UnitCube(0, 0, 3), nullptr));
    EXPECT_FALSE(a.AreDisjoint(UnitCube(0, 0, 3), &z));
    EXPECT_TRUE(a.AreDisjoint(UnitCube(3, 0, 0), &z));

    // A diamond turned about z, its corner 0.2 from the cube's edge along the
    // diagonal: a face plane of the diamond separates them.
    GkVector3d const e0(kR, kR, 0), e1(-kR, kR, 0), e2(0, 0, 1);
    GkPseudoBox const d = Cube(e0, e1, e2, GkVector3d(1.2, 1.2, 0));
    // Along e0 the cube reaches sqrt(2), about 1.414, while the diamond starts at 1.2 * sqrt(2),
    // about 1.697.
    EXPECT_TRUE(a.AreDisjoint(d, nullptr));
}

TEST(GkPseudoBox, EdgeEdgeSeparationIsNotSeen)
{
    // A cube turned 45 degrees about z and then about x, moved away from the
    // unit cube along y x b0 (a cube edge crossed with a turned edge). No
    // face plane of either separates them.
    GkVector3d const b0(kR, 0.5, 0.5), b1(-kR, 0.5, 0.5), b2(0, -kR, kR);
    GkVector3d const origin(1.3198373822492684, 0.35355339059327373, -1.5129785355106449);
    GkPseudoBox const a = UnitCube();
    GkPseudoBox const b = Cube(b0, b1, b2, origin);

    // They are apart along n = y x b0: every corner of b beyond every corner of a.
    GkVector3d n = GkVector3d(0, 1, 0) * b0;
    n.Unitize();
    GkVector3d ca[8], cb[8];
    a.CalcCorners(ca);
    b.CalcCorners(cb);
    double maxA = -1e20, minB = 1e20;
    for (int k = 0; k < 8; ++k) {
        maxA = std::fmax(maxA, ca[k].Dot(n));
        minB = std::fmin(minB, cb[k].Dot(n));
    }
    EXPECT_GT(minB - maxA, 0.02);
    // Along n the cube ends near 0.577 and the other box starts near 0.604, yet the answer is
    // false in both directions. So true means a separating plane was found, while false does not
    // prove that the boxes meet.
    EXPECT_FALSE(a.AreDisjoint(b, nullptr));
    EXPECT_FALSE(b.AreDisjoint(a, nullptr));
}

TEST(GkPseudoBox, Dump)
{
    ReportCapture cap;
    GkPseudoBox b;
    b.AddPoint3d(GkVector3d(0, 0, 0));
    b.AddPoint3d(GkVector3d(1, 2, 3));
    b.Dump();
    // There is one heading, three basis lines and three pieces for each corner, so corner k starts
    // at piece 4 + 3k and corner 2 at piece 10. The assertion keeps the indexing below in range.
    ASSERT_GE(cap.pieces.size(), 4u + 3 * 8);
    EXPECT_EQ(cap.pieces[0], "GkPseudoBox - \n");
    EXPECT_EQ(cap.pieces[1], "    Basis[0] = [1.000000,0.000000,0.000000], Interval[i] = [0.000000->1.000000]\n");
    EXPECT_EQ(cap.pieces[3], "    Basis[2] = [0.000000,0.000000,1.000000], Interval[i] = [0.000000->3.000000]\n");
    EXPECT_EQ(cap.pieces[4], "     Corner[0] - ");
    EXPECT_EQ(cap.pieces[5], " [0.0000000000000000,0.0000000000000000,0.0000000000000000] ");
    EXPECT_EQ(cap.pieces[6], "\n");
    EXPECT_EQ(cap.pieces[10], "     Corner[2] - ");
    EXPECT_EQ(cap.pieces[11], " [1.0000000000000000,2.0000000000000000,0.0000000000000000] ");
    EXPECT_EQ(cap.pieces.size(), 4u + 3 * 8);
    b.Draw();
}
