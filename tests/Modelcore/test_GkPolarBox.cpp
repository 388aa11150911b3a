/*
 * Checks a box of directions that grows from empty to a single direction, an arc, a region and at
 * last unbounded, where it can no longer exclude anything. The box keeps a basis of three unit
 * vectors, with B0 as its centre of reference, and a domain of two polar angles measured in that
 * basis. Adding directions moves it along these states; the queries then work on the basis and
 * domain. Expected angles are worked out by hand from directions in the xy plane, and
 * ReportCapture shows which calls report an error.
 */
#include "GkPolarBox.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// Gives the unit vector in the xy plane at the given angle from X towards Y.
GkVector3d Rot(double degrees)
{
    double const a = degrees * kPi / 180.0;
    return GkVector3d(std::cos(a), std::sin(a), 0.0);
}

void ExpectVec(const GkVector3d& v, const GkVector3d& w, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, w.x, tol);
    EXPECT_NEAR(v.y, w.y, tol);
    EXPECT_NEAR(v.z, w.z, tol);
}

// Despite the name, the result need not be an arc: two directions more than a quarter turn apart
// give an unbounded box, and several tests use opposite directions to get one. Adding the second
// direction still returns 1000 then.
GkPolarBox Arc(const GkVector3d& a, const GkVector3d& b)
{
    GkPolarBox box(a);
    EXPECT_EQ(box.AddVector3d(b), 1000);
    return box;
}

const GkVector3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

} // namespace

TEST(GkPolarBox, SingleDirection)
{
    ReportCapture cap;
    GkPolarBox empty;
    EXPECT_EQ(empty.m_eState, GK_PS_UNINITIALIZED);
    GkPolarBox b(GkVector3d(2, 0, 0));
    EXPECT_EQ(b.m_eState, GK_PS_SINGLE_POINT);
    // The direction is stored at unit length, so (2, 0, 0) becomes X.
    ExpectVec(b.m_vBasis[0], X);
    // Only the direction counts, not the length: (5, 0, 0) is the one already held.
    EXPECT_EQ(b.AddVector3d(GkVector3d(5, 0, 0)), 1000);
    EXPECT_EQ(b.m_eState, GK_PS_SINGLE_POINT);
    // A zero vector has no direction. It is refused with 1007 and the box stays as it was.
    EXPECT_EQ(b.AddVector3d(GkVector3d(0, 0, 0)), 1007);
    EXPECT_EQ(b.m_eState, GK_PS_SINGLE_POINT);
    EXPECT_EQ(cap.Count(1007), 1);
    EXPECT_NE(cap.Text().find("GkPolarBox("), std::string::npos);

    GkPolarBox c(X);
    EXPECT_EQ(c.AddVector3d(GkVector3d(-3, 0, 0)), 1000);
    EXPECT_EQ(c.m_eState, GK_PS_UNBOUNDED);
    // Unbounded is a final state for adding: further directions succeed but change nothing.
    EXPECT_EQ(c.AddVector3d(Y), 1000);
    EXPECT_EQ(c.m_eState, GK_PS_UNBOUNDED);

    GkPolarBox d;
    EXPECT_EQ(d.AddVector3d(GkVector3d(0, 0, 4)), 1000);
    EXPECT_EQ(d.m_eState, GK_PS_SINGLE_POINT);
    ExpectVec(d.m_vBasis[0], Z);
}

TEST(GkPolarBox, ZeroDirectionGivesAnUnboundedBox)
{
    ReportCapture cap;
    GkPolarBox b(GkVector3d(0, 0, 0));
    EXPECT_EQ(cap.Count(1005), 1);
    // A box that claims nothing would be disjoint from everything.
    EXPECT_EQ(b.m_eState, GK_PS_UNBOUNDED);
    EXPECT_FALSE(b.AreDisjoint(GkPolarBox(X)));
}

TEST(GkPolarBox, ArcAndRegion)
{
    ReportCapture cap;
    GkPolarBox b = Arc(X, Y);
    EXPECT_EQ(b.m_eState, GK_PS_ARC);
    ExpectVec(b.m_vBasis[0], X);
    // B1 is the normal of the arc's plane and B2 = B1 x B0, here (-Z) x X = -Y. The first polar
    // angle grows from B0 towards B2, so Y lies at -pi/2 and X at 0. That is why the domain runs
    // from -pi/2 to 0.
    ExpectVec(b.m_vBasis[1], GkVector3d(0, 0, -1));
    ExpectVec(b.m_vBasis[2], GkVector3d(0, -1, 0));
    EXPECT_NEAR(b.m_sDomain.m_vMin.x, -kPi / 2, 1e-15);
    EXPECT_NEAR(b.m_sDomain.m_vMax.x, 0.0, 1e-15);
    EXPECT_EQ(b.m_sDomain.m_vMin.y, 0.0);
    EXPECT_EQ(b.m_sDomain.m_vMax.y, 0.0);
    GkVector3d v[4];
    unsigned long n = 0;
    ASSERT_EQ(b.GetVectors(n, v), 1000);
    ASSERT_EQ(n, 2u);
    // The vector at the smallest angle comes first, so Y precedes X although X was added first.
    ExpectVec(v[0], Y);
    ExpectVec(v[1], X);
    GkVector2d const pc = b.ComputePolarCoord(Rot(30));
    EXPECT_NEAR(pc.x, -kPi / 6, 1e-12);
    EXPECT_NEAR(pc.y, 0.0, 1e-12);
    // The parameters run over the domain from 0 to 1. Halfway between -90 and 0 degrees is -45,
    // which is Rot(45) seen from the xy plane.
    ExpectVec(b.EvaluateNormalized(0.5, 0.5), Rot(45));

    // Out of the arc's plane: a region.
    GkVector3d const xz(std::sqrt(0.5), 0, std::sqrt(0.5));
    EXPECT_EQ(b.AddVector3d(xz), 1000);
    EXPECT_EQ(b.m_eState, GK_PS_REGION);
    // The new direction rises 45 degrees out of the plane, which widens the second angle's range
    // from [0, 0] to [0, pi/4].
    EXPECT_NEAR(b.m_sDomain.m_vMax.y, kPi / 4, 1e-12);
    ASSERT_EQ(b.GetVectors(n, v), 1000);
    ASSERT_EQ(n, 4u);
    // The corners go round the domain: both minima, then the largest first angle, then both
    // maxima, then the largest second angle alone. The last corner was never added; it is Y raised
    // by 45 degrees.
    ExpectVec(v[0], Y);
    ExpectVec(v[1], X);
    ExpectVec(v[2], xz);
    ExpectVec(v[3], GkVector3d(0, std::sqrt(0.5), std::sqrt(0.5)));
    EXPECT_TRUE(cap.codes.empty());

    // More than a quarter turn from B0: unbounded.
    EXPECT_EQ(b.AddVector3d(Rot(100)), 1000);
    EXPECT_EQ(b.m_eState, GK_PS_UNBOUNDED);
    // An unbounded box has no corners, so the call fails and sets the count to 0.
    EXPECT_EQ(b.GetVectors(n, v), 1007);
    EXPECT_EQ(n, 0u);
}

// Directions a hair off the basis plane or off B0: the polar angles keep
// their digits, where the cosine of so small an angle rounds to 1.
TEST(GkPolarBox, PolarCoordinatesOfSmallAngles)
{
    GkPolarBox const b = Arc(X, Y); // B0 = X, B1 = -Z, B2 = -Y
    struct Case {
        GkVector3d v;
        double x, y;
    } const cases[] = {
        {GkVector3d(1, -1e-9, 0), 1e-9, 0.0},
        {GkVector3d(1, 1e-9, 0), -1e-9, 0.0},
        {GkVector3d(1, 0, 1e-9), 0.0, 1e-9},
        {GkVector3d(4, 0, -4e-8), 0.0, -1e-8},
        {GkVector3d(1, -1e-9, 1e-9), 1e-9, 1e-9},
    };
    for (const Case& c : cases) {
        GkVector2d const pc = b.ComputePolarCoord(c.v);
        // The tolerance is about 1e-13 of an expected angle of 1e-9, so an angle that came out as
        // 0 or lost its digits would fail.
        EXPECT_NEAR(pc.x, c.x, 1e-22) << c.v.x << " " << c.v.y << " " << c.v.z;
        EXPECT_NEAR(pc.y, c.y, 1e-22) << c.v.x << " " << c.v.y << " " << c.v.z;
    }
    // A direction along an axis of the basis has no angle about it.
    EXPECT_EQ(b.ComputePolarCoord(GkVector3d(0, 0, 1)).x, 0.0);
}

// Several directions at once make the box that adding them one by one makes:
// the same state, basis and domain (to rounding of the angles), and the same
// answer to a zero direction.
TEST(GkPolarBox, AddVectorsAtOnceAsOneByOne)
{
    // back points more than a quarter turn away from X. tiny lies just under a quarter turn from
    // it, so a box starting at X can still hold it as an arc.
    const GkVector3d xz(1, 0, 1), back(-1, 0.2, 0), tiny(1e-13, 1, 0), zero(0, 0, 0);
    // A direction 1e-9 out of the arc's plane leaves an arc, while 1e-5 makes a region. In the row
    // with zero, both ways must stop there with 1007, keeping an arc that reaches to Rot(30) and
    // never sees Rot(50).
    struct Case {
        std::vector<GkVector3d> v;
        GkPolarBoxState state;
        long status;
    } const cases[] = {
        {{X}, GK_PS_SINGLE_POINT, 1000},
        {{X, Rot(20), Rot(-35), Rot(5)}, GK_PS_ARC, 1000},
        {{X, Rot(20), xz, Rot(-35), GkVector3d(1, 0.1, -0.3)}, GK_PS_REGION, 1000},
        {{X, Rot(10), GkVector3d(1, 0, 1e-9)}, GK_PS_ARC, 1000},
        {{X, Rot(10), GkVector3d(1, 0, 1e-5)}, GK_PS_REGION, 1000},
        {{X, Rot(30), Rot(60), back, Rot(5)}, GK_PS_UNBOUNDED, 1000},
        {{X, Rot(30), tiny, Rot(-20)}, GK_PS_ARC, 1000},
        {{X, Rot(30), Rot(-10), zero, Rot(50)}, GK_PS_ARC, 1007},
        {{X, X, Rot(40), Rot(-40)}, GK_PS_ARC, 1000},
    };
    for (const Case& c : cases) {
        ReportCapture cap;
        GkPolarBox one, all;
        long status = 1000;
        // Stops at the first failure, because AddVectors3d must likewise ignore whatever follows a
        // zero direction.
        for (const GkVector3d& v : c.v)
            if (status == 1000)
                status = one.AddVector3d(v);
        EXPECT_EQ(all.AddVectors3d(c.v.size(), c.v.data()), c.status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(one.m_eState, c.state);
        ASSERT_EQ(all.m_eState, c.state) << c.v.size() << " directions";
        if (c.state == GK_PS_ARC || c.state == GK_PS_REGION) {
            // The basis must be identical to the last bit; the domain may differ by rounding of
            // the angles.
            for (int i = 0; i < 3; ++i)
                ExpectVec(all.m_vBasis[i], one.m_vBasis[i], 0.0);
            EXPECT_NEAR(all.m_sDomain.m_vMin.x, one.m_sDomain.m_vMin.x, 1e-15);
            EXPECT_NEAR(all.m_sDomain.m_vMin.y, one.m_sDomain.m_vMin.y, 1e-15);
            EXPECT_NEAR(all.m_sDomain.m_vMax.x, one.m_sDomain.m_vMax.x, 1e-15);
            EXPECT_NEAR(all.m_sDomain.m_vMax.y, one.m_sDomain.m_vMax.y, 1e-15);
        }
    }
    // Hand-checkable: the arc X..Rot(20) with Rot(-35) spans -20..35 degrees
    // about B1 = -Z (angles grow towards B2 = -Y).
    GkVector3d const v[3] = {X, Rot(20), Rot(-35)};
    GkPolarBox b;
    ASSERT_EQ(b.AddVectors3d(3, v), 1000);
    EXPECT_NEAR(b.m_sDomain.m_vMin.x, -20 * kPi / 180, 1e-15);
    EXPECT_NEAR(b.m_sDomain.m_vMax.x, 35 * kPi / 180, 1e-15);
}

TEST(GkPolarBox, SecondDirectionBeyondAQuarterTurn)
{
    // Its polar angles come out beyond the hemisphere (a1 past -pi/2, a2 = pi):
    // no arc can bound it, so the box becomes unbounded.
    GkPolarBox b = Arc(X, Rot(135));
    EXPECT_EQ(b.m_eState, GK_PS_UNBOUNDED);
    EXPECT_FALSE(b.AreDisjoint(GkPolarBox(Rot(120))));
    // Exactly a quarter turn still makes an arc.
    EXPECT_EQ(Arc(X, Z).m_eState, GK_PS_ARC);
}

TEST(GkPolarBox, ReportsOutsideTheirStates)
{
    ReportCapture cap;
    GkPolarBox single(X);
    // A single direction has no second axis to measure from, so the result is (0, 0) with a report
    // of 1001.
    GkVector2d const pc = single.ComputePolarCoord(Y);
    EXPECT_EQ(pc.x, 0.0);
    EXPECT_EQ(pc.y, 0.0);
    EXPECT_EQ(cap.Count(1001), 1);
    // With one direction held, the parameters don't matter and no error is reported.
    ExpectVec(single.EvaluateNormalized(0.3, 0.7), X);
    EXPECT_EQ(cap.Count(1005), 0);

    GkPolarBox empty;
    empty.EvaluateNormalized(0.5, 0.5);
    EXPECT_EQ(cap.Count(1005), 1);
    GkVector3d v[4];
    // Starts at 7 so that the 0 below shows the call has written the count even though it failed.
    unsigned long n = 7;
    EXPECT_EQ(empty.GetVectors(n, v), 1007);
    EXPECT_EQ(n, 0u);
    // Without any direction neither comparison can be decided, so both answer false.
    EXPECT_FALSE(empty.AreDisjoint(single));
    EXPECT_FALSE(empty.HasLargerSpan(single));
    // One of these came from ComputePolarCoord above; the other two were added since.
    EXPECT_EQ(cap.Count(1001), 3);
}

TEST(GkPolarBox, CrossAndUnion)
{
    GkPolarBox r;
    EXPECT_EQ(GkPolarBox(X).Cross(GkPolarBox(Y), r), 1000);
    EXPECT_EQ(r.m_eState, GK_PS_SINGLE_POINT);
    ExpectVec(r.m_vBasis[0], Z);

    // Directions from x to 30 degrees, crossed with z: -y to -60 degrees.
    GkPolarBox const arc = Arc(X, Rot(30));
    EXPECT_EQ(arc.Cross(GkPolarBox(Z), r), 1000);
    // X x Z = -Y and Rot(30) x Z = Rot(-60). The result is a region with four corners even though
    // these products lie in one plane.
    EXPECT_EQ(r.m_eState, GK_PS_REGION);
    ExpectVec(r.m_vBasis[0], GkVector3d(0, -1, 0));
    GkVector3d v[4];
    unsigned long n = 0;
    ASSERT_EQ(r.GetVectors(n, v), 1000);
    ASSERT_EQ(n, 4u);
    ExpectVec(v[0], Rot(-60));
    ExpectVec(v[2], GkVector3d(0, -1, 0));

    GkPolarBox unbounded = Arc(X, GkVector3d(-1, 0, 0));
    EXPECT_EQ(arc.Cross(unbounded, r), 1000);
    EXPECT_EQ(r.m_eState, GK_PS_UNBOUNDED);
    // An empty factor makes the product unbounded, whereas in a union an empty box leaves the
    // other operand as it is.
    EXPECT_EQ(arc.Cross(GkPolarBox(), r), 1000);
    EXPECT_EQ(r.m_eState, GK_PS_UNBOUNDED);

    // Union: around x and -x nothing is bounded.
    EXPECT_EQ(GkPolarBox(X).Union(GkPolarBox(GkVector3d(-1, 0, 0)), r), 1000);
    EXPECT_EQ(r.m_eState, GK_PS_UNBOUNDED);
    GkPolarBox u(X);
    EXPECT_EQ(u.Union(GkPolarBox(Y), u), 1000); // into one of the operands
    EXPECT_EQ(u.m_eState, GK_PS_ARC);
    // The union is centred anew between the operands' central directions, at 45 degrees, so X and
    // Y lie 45 degrees to either side and fit within a quarter turn of B0.
    ExpectVec(u.m_vBasis[0], Rot(45));
    ASSERT_EQ(u.GetVectors(n, v), 1000);
    ASSERT_EQ(n, 2u);
    ExpectVec(v[0], X);
    ExpectVec(v[1], Y);
    // An empty box adds nothing.
    EXPECT_EQ(GkPolarBox().Union(GkPolarBox(Z), r), 1000);
    EXPECT_EQ(r.m_eState, GK_PS_SINGLE_POINT);
    ExpectVec(r.m_vBasis[0], Z);
}

TEST(GkPolarBox, AreDisjoint)
{
    GkVector3d const minusX(-1, 0, 0);
    // Single directions compare as lines.
    EXPECT_FALSE(GkPolarBox(X).AreDisjoint(GkPolarBox(minusX)));
    EXPECT_TRUE(GkPolarBox(X).AreDisjoint(GkPolarBox(Y)));
    EXPECT_FALSE(GkPolarBox(X).AreDisjoint(Arc(X, minusX)));

    // Close central directions: disjoint only when the spans stay below the angle.
    EXPECT_TRUE(Arc(X, Rot(5)).AreDisjoint(GkPolarBox(Rot(10))));
    EXPECT_TRUE(GkPolarBox(Rot(10)).AreDisjoint(Arc(X, Rot(8))));
    EXPECT_FALSE(Arc(X, Rot(12)).AreDisjoint(GkPolarBox(Rot(10))));

    // Far apart centres: the separation test in the boxes' own frames.
    EXPECT_FALSE(Arc(X, Y).AreDisjoint(Arc(Rot(60), Rot(120))));
    EXPECT_TRUE(Arc(X, Rot(30)).AreDisjoint(Arc(Rot(60), Rot(100))));
    EXPECT_TRUE(Arc(Rot(60), Rot(100)).AreDisjoint(Arc(X, Rot(30))));
    EXPECT_FALSE(Arc(X, Y).AreDisjoint(GkPolarBox(Rot(40))));
}

TEST(GkPolarBox, Cones)
{
    GkPolarBox const x(X);
    EXPECT_TRUE(x.IsDisjointWithCone(Y, 0.1));
    EXPECT_FALSE(x.IsDisjointWithCone(GkVector3d(-1, 0, 0), 0.1)); // the double cone
    // 5 degrees is about 0.087 radians, inside a half-angle of 0.1 but outside 0.05. Rot(175)
    // below gives the same answer as Rot(5) because its opposite is also 5 degrees from X.
    EXPECT_FALSE(x.IsDisjointWithCone(Rot(5), 0.1));
    EXPECT_TRUE(x.IsDisjointWithCone(Rot(5), 0.05));
    EXPECT_TRUE(x.IsDisjointWithCone(Rot(175), 0.05));

    GkPolarBox const arc = Arc(X, Y);
    EXPECT_TRUE(arc.IsDisjointWithCone(Z, 0.1));
    EXPECT_FALSE(arc.IsDisjointWithCone(Rot(45), 0.1));
    // This axis rises about 0.1 radians above the arc's plane, less than the half-angle of 0.2, so
    // the cone reaches the arc.
    EXPECT_FALSE(arc.IsDisjointWithCone(GkVector3d(0.7, 0.7, 0.1), 0.2));
    EXPECT_FALSE(Arc(X, GkVector3d(-1, 0, 0)).IsDisjointWithCone(Y, 0.1));

    // The direction perpendicular to the axis nearest to B0.
    GkPolarBox const xz(GkVector3d(1, 0, 1));
    // Perpendicular to Z and nearest to (1, 0, 1) is X, 45 degrees or about 0.785 radians away.
    // That lies outside a half-angle of 0.1 but inside 1.0.
    EXPECT_TRUE(xz.IsPerpendicularDisjointWithCone(Z, 0.1));
    EXPECT_FALSE(xz.IsPerpendicularDisjointWithCone(Z, 1.0));
    // An axis along B0 itself has no nearest perpendicular direction, and the answer is false.
    EXPECT_FALSE(x.IsPerpendicularDisjointWithCone(X, 0.1));
    EXPECT_FALSE(x.IsPerpendicularDisjointWithCone(Y, 0.1));
}

TEST(GkPolarBox, Perpendiculars)
{
    GkPolarBox const arc = Arc(X, Y);
    // The dot product with (1, 1, 0) is positive all along the arc from X to Y, so nothing there
    // is perpendicular. With (1, -1, 0) it changes sign at 45 degrees.
    EXPECT_FALSE(arc.HasPerpendicularToVector(GkVector3d(1, 1, 0)));
    EXPECT_TRUE(arc.HasPerpendicularToVector(GkVector3d(1, -1, 0)));
    EXPECT_TRUE(arc.HasPerpendicularToVector(Z));
    EXPECT_FALSE(arc.HasPerpendicularToVector(GkVector3d(-1, -1, 0.5)));
    EXPECT_TRUE(GkPolarBox(X).HasPerpendicularToVector(Y));
    // For a single direction the cosine may be slightly off zero: 0.0009 is accepted and 0.002 is
    // not.
    EXPECT_TRUE(GkPolarBox(X).HasPerpendicularToVector(GkVector3d(0.0009, 1, 0)));
    EXPECT_FALSE(GkPolarBox(X).HasPerpendicularToVector(GkVector3d(0.002, 1, 0)));
    // An empty or unbounded box can't rule out a perpendicular, so it answers true.
    EXPECT_TRUE(GkPolarBox().HasPerpendicularToVector(X));
    EXPECT_TRUE(Arc(X, GkVector3d(-1, 0, 0)).HasPerpendicularToVector(X));
}

TEST(GkPolarBox, HasLargerSpan)
{
    GkPolarBox const single(X);
    GkPolarBox const small = Arc(X, Rot(10));
    GkPolarBox const large = Arc(X, Rot(40));
    GkPolarBox const all = Arc(X, GkVector3d(-1, 0, 0));
    // The comparison is strict: no box here is larger than itself, and two single directions are
    // equal in span. Unbounded ranks above an arc, and an arc above a single direction.
    EXPECT_FALSE(all.HasLargerSpan(all));
    EXPECT_TRUE(all.HasLargerSpan(large));
    EXPECT_FALSE(large.HasLargerSpan(all));
    EXPECT_FALSE(single.HasLargerSpan(GkPolarBox(Y)));
    EXPECT_TRUE(small.HasLargerSpan(single));
    EXPECT_FALSE(single.HasLargerSpan(small));
    EXPECT_TRUE(large.HasLargerSpan(small));
    EXPECT_FALSE(small.HasLargerSpan(large));
    EXPECT_FALSE(small.HasLargerSpan(small));
}

TEST(GkPolarBox, Dump)
{
    ReportCapture cap;
    GkPolarBox().Dump();
    EXPECT_EQ(cap.Text(), "GkPolarBox =  GK_PS_UNINITIALIZED\n\n");
    cap.Clear();
    GkPolarBox(X).Dump();
    // Only the vectors that mean something in the state are printed: one for a single direction,
    // three and the domain for an arc, none for an empty or unbounded box.
    EXPECT_EQ(cap.Text(), "GkPolarBox =  GK_PS_SINGLE_POINT\n        Basis vector[0] =  "
                          "[1.0000000000000000,0.0000000000000000,0.0000000000000000] \n");
    cap.Clear();
    Arc(X, Y).Dump();
    // Basis vectors are printed with 16 decimals but the domain with 6, so -pi/2 shows as
    // -1.570796.
    EXPECT_EQ(cap.Text(), "GkPolarBox =  GK_PS_ARC\n"
                          "        Basis vector[0] =  [1.0000000000000000,0.0000000000000000,0.0000000000000000] \n"
                          "        Basis vector[1] =  [0.0000000000000000,0.0000000000000000,-1.0000000000000000] \n"
                          "        Basis vector[2] =  [0.0000000000000000,-1.0000000000000000,0.0000000000000000] \n"
                          "        Domain = GkExtent2d Min = [-1.570796, 0.000000],  Max = [0.000000, 0.000000] \n"
                          "\n");
    cap.Clear();
    Arc(X, GkVector3d(-1, 0, 0)).Dump();
    EXPECT_EQ(cap.Text(), "GkPolarBox =  GK_PS_UNBOUNDED\n\n");
    GkPolarBox(X).Draw(Y);
}
