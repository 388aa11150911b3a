// The rational nets of cones and cylinders against their closed forms.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkCylinder.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

double const kPi = 3.141592653589793;

// Corners are given as lower u, lower v, upper u, upper v. The same helper builds STEP domains,
// where u is degrees and v is height, and net domains. Box(0.0, 0.5, 180.0, 1.5) is the half turn
// between heights 0.5 and 1.5.
GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

// Shared ground for the cone and cylinder tests: a context to build surfaces in, a capture of what
// they report, and CheckNet, which compares a surface's net with the radius, height range, normal
// and ruling that its analytic data predict. A typical test builds a surface, performs one
// operation on it, passes the result to CheckNet and ends by requiring Reported() to be zero. A
// cylinder goes through the same checks as a cone whose half angle is 0.
class ConeNetTest : public ::testing::Test {
protected:
    // Surfaces are created with new (ctx) and held by smart pointers local to the test body, so
    // they are destroyed before this member is.
    GkContext ctx{1000, 200, 200, 200};
    // Counts accumulate over the whole test until Clear is called, so one check at the end of a
    // loop covers every case run before it. A test that provokes a report must count it and clear
    // it, or do its zero check first.
    ReportCapture reports;
    // Passing x and y to a constructor puts angle 0 on x and angle 90 on y, with the cylinder's
    // axis along x cross y, which is z. Passing -y instead of y therefore turns the axis over.
    GkVector3d const o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

    // Sums the captures of five codes; a report under another code does not show up here. A status
    // returned by a call is a separate matter and is compared where the call is made.
    unsigned Reported() const
    {
        unsigned n = 0;
        for (long code : {1001L, 1003L, 1005L, 1006L, 1007L})
            n += reports.Count(code);
        return n;
    }

    // Every sample of the net lies at the radius the closed form gives for its
    // height, within the angle range, and on a ruling of the half angle.
    void CheckNet(const GkCone& cone, double tol = 1e-9)
    {
        // Works on a 7 by 7 grid over the net's own domain, splitting every point into its height
        // along the axis and the part across it. A failed ASSERT here leaves this helper but not
        // the calling test, which goes on to its next statement.
        GkAxis2Placement const& frame = *cone.GetPosition();
        GkVector3d const c = frame.GetOrigin(), zAxis = frame.GetZAxis();
        // Two parameter spaces are in play. The natural domain follows the net, so its angular
        // direction is u or v depending on the swap flag. The STEP domain keeps angle in x
        // (degrees) and height in y for either layout.
        GkExtent2d const natural = cone.GetNaturalUVDomain();
        GkExtent2d const step = cone.GetSTEPUVDomain();
        // The domain must have real extent in both directions: with a collapsed one the grid would
        // shrink to a line or a point and the checks below would pass without testing much.
        ASSERT_LT(natural.m_vMin.x, natural.m_vMax.x);
        ASSERT_LT(natural.m_vMin.y, natural.m_vMax.y);
        // Radius gained per unit of height, with its sign. Radii 2 to 1 over height 3 give t =
        // -1/3, so the expected radius at height 3 is 2 - 1 = 1.
        double const t = std::tan(cone.GetHalfAngle() * kPi / 180.0);
        for (int i = 0; i <= 6; ++i) {
            for (int j = 0; j <= 6; ++j) {
                // Dividing by 6.0 makes the grid include both ends of each direction, so the seam
                // of a whole turn and the two end circles are sampled too.
                GkVector2d const uv = natural.Evaluate(i / 6.0, j / 6.0);
                GkVector3d p;
                ASSERT_EQ(cone.EvaluatePoint(uv, p), 1000);
                GkVector3d const rel = p - c;
                double const h = rel.Dot(zAxis);
                GkVector3d const across = rel - h * zAxis;
                // Rounding grows with the distance from the origin of the frame, so the tolerance
                // does as well. At height 1234567 a tolerance of 1e-12 allows about 1.2e-6.
                double const scale = 1.0 + std::fabs(h);
                // The right side is a signed radius and the left side a length, so they agree only
                // on the side of the apex where the radius is not negative. Callers must hand over
                // a range that does not run past the apex.
                EXPECT_NEAR(across.Length(), cone.GetBotRadius() + t * h, tol * scale) << i << "," << j;
                EXPECT_GE(h, step.m_vMin.y - tol * scale);
                EXPECT_LE(h, step.m_vMax.y + tol * scale);
                // The same point from the STEP parameters.
                GkVector2d stepUV;
                GkLocationType where;
                // The round trip is judged by the points, not by the parameters. On the seam of a
                // whole turn 0 and 360 degrees are equally good answers, and at an apex every
                // angle gives the same point.
                ASSERT_EQ(cone.STEPInversion(step, p, 1e-9, stepUV, where), 1000);
                GkVector3d q;
                ASSERT_EQ(cone.EvaluateSTEPPoint(stepUV, q), 1000);
                EXPECT_NEAR((q - p).Length(), 0.0, tol * scale);
                // The normal is square to the ruling and to the circle.
                if (across.Length() > 1e-6) {
                    GkVector3d n;
                    ASSERT_EQ(cone.EvaluateNormal(uv, 1, 1, n), 1000);
                    EXPECT_NEAR(n.Length(), 1.0, 1e-9);
                    // Unit vector straight out from the axis. The guard above keeps the division
                    // away from an apex, where the part across the axis vanishes and has no
                    // direction.
                    GkVector3d const e = across / across.Length();
                    GkVector3d const ruling = t * e + zAxis;
                    // The product of two vectors is the cross product here, giving the direction
                    // of the circle; the inner product is spelled Dot.
                    GkVector3d const tangent = zAxis * e;
                    // Being square to both directions fixes the normal up to its sign: plus or
                    // minus (cos a * e - sin a * zAxis) for half angle a. That is why the axis
                    // component below is compared by absolute value, which also covers narrowing
                    // cones and inside-out surfaces.
                    EXPECT_NEAR(n.Dot(ruling), 0.0, 1e-9);
                    EXPECT_NEAR(n.Dot(tangent), 0.0, 1e-9);
                    // Half angle: the normal leans against the axis by it.
                    EXPECT_NEAR(std::fabs(n.Dot(zAxis)), std::fabs(std::sin(cone.GetHalfAngle() * kPi / 180.0)),
                                1e-9);
                }
            }
        }
        // The ends of the ruling direction reach the ends of the height range.
        GkSurfParamType dir = 0;
        // dir names the parameter that runs along the rulings: 1 for v in the ordinary layout, 0
        // for u when the net is swapped.
        GkExtent1d const ruling = cone.GetLinearParamExtent(&dir);
        EXPECT_EQ(dir, cone.GetSwapUV() ? 0 : 1);
        GkVector3d lo, hi;
        // Both corners start at the lower end and only the ruling parameter of b is moved to its
        // upper end, so lo and hi lie on one ruling at the same angle.
        GkVector2d a = natural.m_vMin, b = natural.m_vMin;
        if (dir == 1)
            b.y = natural.m_vMax.y;
        else
            b.x = natural.m_vMax.x;
        (void)ruling;
        ASSERT_EQ(cone.EvaluatePoint(a, lo), 1000);
        ASSERT_EQ(cone.EvaluatePoint(b, hi), 1000);
        // The ruling parameter has to grow with height: a net with its rulings reversed would swap
        // these two ends. The lower height is read from the STEP domain because it need not be 0,
        // as after an adjustment to heights 0.5 to 1.5.
        EXPECT_NEAR((lo - c).Dot(zAxis), step.m_vMin.y, tol * (1.0 + std::fabs(step.m_vMin.y)));
        EXPECT_NEAR((hi - c).Dot(zAxis), step.m_vMax.y, tol * (1.0 + std::fabs(step.m_vMax.y)));
    }
};

// The frame sits off the origin with its axis along x (y cross z), so a net built about the world
// z axis or about the world origin would not pass.
TEST_F(ConeNetTest, ConeNetsAgreeWithTheClosedForm)
{
    struct Case {
        double bottom, top, start, end, height;
        int swap;
    } const cases[] = {
        {2.0, 1.0, 0.0, 360.0, 3.0, 0},  // narrowing: negative half angle
        {1.0, 3.0, 0.0, 360.0, 2.0, 0},  // widening
        {1.5, 2.5, 30.0, 200.0, 4.0, 0}, // part turn, not from 0
        {1.0, 2.0, 0.0, 90.0, 1.0, 1},   // rulings along u
    };
    for (auto const& c : cases) {
        std::unique_ptr<GkCone> made(
            new (ctx) GkCone(GkVector3d(1, -2, 3), y, z, c.bottom, c.top, c.start, c.end, c.height, c.swap, 0, 0));
        GkCone& cone = *made;
        ASSERT_EQ(cone.MakeNurb(), 1000);
        // The half angle is signed and in degrees. Radii 1 to 3 over height 2 give atan2(2, 2), or
        // 45 degrees; radii 2 to 1 over height 3 give about -18.43.
        EXPECT_NEAR(cone.GetHalfAngle(), std::atan2(c.top - c.bottom, c.height) * 180.0 / kPi, 1e-12);
        EXPECT_NEAR(cone.GetTopRadius(), c.top, 1e-12);
        CheckNet(cone);
    }
    EXPECT_EQ(Reported(), 0u);
}

TEST_F(ConeNetTest, CylinderNetsAgreeWithTheClosedForm)
{
    for (int swap = 0; swap < 2; ++swap) {
        std::unique_ptr<GkCylinder> made(new (ctx) GkCylinder(GkVector3d(0, 0, -1), x, y, 3.0, 0.0, 360.0, 10.0, swap, 0, 0));
        GkCylinder& cylinder = *made;
        // Reaching the net builds it: no explicit MakeNurb here.
        GkExtent2d const natural = cylinder.GetNaturalUVDomain();
        EXPECT_LT(natural.m_vMin.x, natural.m_vMax.x);
        EXPECT_LT(natural.m_vMin.y, natural.m_vMax.y);
        CheckNet(cylinder);
        GkSurfParamType dir = 0;
        GkExtent1d const ruling = cylinder.GetLinearParamExtent(&dir);
        // The net's ruling parameter is the height itself, not a fraction of it, and is measured
        // from the frame's origin: the cylinder starts at z = -1, yet the range is [0, 10].
        EXPECT_NEAR(ruling.GetMin(), 0.0, 1e-12);
        EXPECT_NEAR(ruling.GetMax(), 10.0, 1e-12);
    }
    EXPECT_EQ(Reported(), 0u);
}

// This constructor takes no angles and no height. The result is a whole turn over heights
// symmetric about the origin, so the origin lies in the middle of the cylinder and not on its
// bottom circle.
TEST_F(ConeNetTest, UnboundedCylinderSpansTheWholeHeightRange)
{
    std::unique_ptr<GkCylinder> made(new (ctx) GkCylinder(o, x, y, 2.0, 0, 0));
    GkCylinder& cylinder = *made;
    GkExtent2d const natural = cylinder.GetNaturalUVDomain();
    EXPECT_EQ(Reported(), 0u);
    EXPECT_DOUBLE_EQ(natural.m_vMin.y, -1234567.0);
    EXPECT_DOUBLE_EQ(natural.m_vMax.y, 1234567.0);
    // The angular parameter of a whole turn runs over [0, 1], not over degrees, while the ruling
    // direction keeps real heights.
    EXPECT_EQ(natural.m_vMin.x, 0.0);
    EXPECT_EQ(natural.m_vMax.x, 1.0);
    CheckNet(cylinder, 1e-12);
    // The height is the full span from -1234567 to 1234567, that is 2469134, not the distance from
    // the origin to one end.
    EXPECT_EQ(cylinder.GetHeight(), 2.0 * 1234567.0);
}

// With the inside-out flag the angles run from x towards -y. The quarter turn of radius 1
// therefore starts at (1, 0, 0) and ends at (0, -1, 0), where the ordinary one would end at (0, 1,
// 0).
TEST_F(ConeNetTest, InsideOutNetTurnsClockwise)
{
    std::unique_ptr<GkCylinder> made(new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 90.0, 1.0, 0, 1, 0));
    GkCylinder& cylinder = *made;
    ASSERT_EQ(cylinder.MakeNurb(), 1000) << reports.Text();
    GkExtent2d const natural = cylinder.GetNaturalUVDomain();
    GkVector3d start, end;
    ASSERT_EQ(cylinder.EvaluatePoint(natural.m_vMin, start), 1000);
    // Only u moves, to its upper end, while v stays at the bottom circle. This works because the
    // cylinder is made without a swap, so u is the angle.
    ASSERT_EQ(cylinder.EvaluatePoint(GkVector2d(natural.m_vMax.x, natural.m_vMin.y), end), 1000);
    EXPECT_NEAR((start - x).Length(), 0.0, 1e-12);
    EXPECT_NEAR((end - GkVector3d(0, -1, 0)).Length(), 0.0, 1e-12);
}

TEST_F(ConeNetTest, CanonicalFactoriesBuildTheNet)
{
    GkAxis2Placement placement;
    ASSERT_EQ(placement.SetCanonical(GkVector3d(1, 2, 3), x, y), 1000);
    GkCylinder* cylinder = nullptr;
    long status = GkCylinder::CreateCanonical(ctx, placement, 4.0, cylinder);
    // The raw result goes to its owner before the status is asserted, since a failed ASSERT
    // returns at once and would otherwise leak the surface. The factory and recognition calls in
    // the other tests keep the same order.
    std::unique_ptr<GkCylinder> ownCylinder(cylinder);
    ASSERT_EQ(status, 1000);
    ASSERT_NE(cylinder, nullptr);
    ASSERT_NE(cylinder->GetQdNurbPointer(), nullptr);
    GkAxis2Placement back;
    double radius = 0.0;
    EXPECT_EQ(cylinder->GetCanonical(back, radius), 1000);
    // Compared exactly: the radius must come back as it was given, not as a value measured on the
    // net.
    EXPECT_EQ(radius, 4.0);
    EXPECT_EQ(cylinder->GetTopRadius(), 4.0);
    CheckNet(*cylinder, 1e-12);

    // A narrowing cone is a valid cone: no assertion for a negative half angle.
    GkCone* cone = nullptr;
    status = GkCone::CreateCanonical(ctx, placement, 3.0, -20.0, cone);
    std::unique_ptr<GkCone> narrowing(cone);
    ASSERT_EQ(status, 1000);
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(Reported(), 0u);
    // Over the unbounded heights the cone runs through its apex; its lower
    // nappe is checked on a bounded range.
    ASSERT_EQ(cone->AdjustSTEPUVDomain(Box(0.0, 0.0, 360.0, 5.0)), 1000);
    // Radius 3 shrinking at 20 degrees reaches the apex at height 3 / tan 20, about 8.24. At
    // height 5 the radius is still about 1.18, so the signed radius stays positive over the whole
    // range checked.
    CheckNet(*cone);
    // A flat one is asserted, and made anyway.
    cone = nullptr;
    status = GkCone::CreateCanonical(ctx, placement, 3.0, 90.0, cone);
    std::unique_ptr<GkCone> flat(cone);
    EXPECT_NE(cone, nullptr);
    // The check for zero reports had to come before this cone was made, because 1005 is among the
    // codes Reported() adds up. No CheckNet follows: at 90 degrees the radius per unit of height
    // has no finite value.
    EXPECT_EQ(reports.Count(1005), 2); // the factory and the constructor each assert
}

TEST_F(ConeNetTest, AdjustingToTheSameDomainKeepsTheNet)
{
    std::unique_ptr<GkCone> made(new (ctx) GkCone(o, x, y, 1.0, 2.0, 0.0, 360.0, 2.0, 0, 0, 0));
    GkCone& cone = *made;
    ASSERT_EQ(cone.MakeNurb(), 1000);
    // The address serves as the identity of the net record: if it is unchanged after the call, the
    // net was not rebuilt. It is compared but not read through.
    void const* record = cone.GetQdNurbPointer();
    EXPECT_EQ(cone.AdjustSTEPUVDomain(cone.GetSTEPUVDomain()), 1000);
    EXPECT_EQ(cone.GetQdNurbPointer(), record);
    // A new range rebuilds the net over it.
    ASSERT_EQ(cone.AdjustSTEPUVDomain(Box(0.0, 0.5, 180.0, 1.5)), 1000);
    // Adjusting leaves the lower height at 0.5 in the STEP domain. TrimWithDomain behaves
    // differently: it moves the frame up so that the heights start at 0 again.
    EXPECT_EQ(cone.GetSTEPUVDomain().m_vMin.y, 0.5);
    CheckNet(cone);
}

TEST_F(ConeNetTest, RotationAboutTheAxisTurnsXIntoY)
{
    std::unique_ptr<GkCylinder> made(new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 180.0, 5.0, 0, 1, 0));
    GkCylinder& cylinder = *made;
    GkCylinder* turned = nullptr;
    long const status = cylinder.RotationAboutAxisZ(ctx, 90.0, turned);
    std::unique_ptr<GkCylinder> ownTurned(turned);
    ASSERT_EQ(status, 1000);
    ASSERT_NE(turned, nullptr);
    // The turn is carried by the frame: a positive 90 degrees takes the x axis to y. The angle
    // range stays [0, 180] as it was and is not shifted to [90, 270].
    EXPECT_NEAR((turned->GetPosition()->GetXAxis() - y).Length(), 0.0, 1e-12);
    EXPECT_NEAR((turned->GetPosition()->GetOrigin() - o).Length(), 0.0, 1e-12);
    // The source was made inside out, but the turned cylinder is expected with the flag off.
    // Callers cannot count on the flag being carried over.
    EXPECT_EQ(turned->GetInsideOut(), 0);
    EXPECT_EQ(turned->GetSTEPUVDomain().m_vMax.x, 180.0);
    EXPECT_EQ(turned->GetSTEPUVDomain().m_vMax.y, 5.0);
    CheckNet(*turned);

    // The axis of this cone misses the world origin. Turning about the world z axis would carry
    // (1, 1, 0) to (-1, 1, 0), so the origin check below tells the surface's own axis from the
    // world's.
    std::unique_ptr<GkCone> madeCone(new (ctx) GkCone(GkVector3d(1, 1, 0), x, y, 1.0, 2.0, 0.0, 360.0, 3.0, 0, 0, 0));
    GkCone& cone = *madeCone;
    GkCone* other = nullptr;
    long const turnedCone = cone.RotationAboutAxisZ(ctx, 90.0, other);
    std::unique_ptr<GkCone> ownOther(other);
    ASSERT_EQ(turnedCone, 1000);
    ASSERT_NE(other, nullptr);
    EXPECT_NEAR((other->GetPosition()->GetXAxis() - y).Length(), 0.0, 1e-12);
    EXPECT_NEAR((other->GetPosition()->GetOrigin() - GkVector3d(1, 1, 0)).Length(), 0.0, 1e-12);
    EXPECT_NEAR(other->GetHalfAngle(), cone.GetHalfAngle(), 1e-12);
    CheckNet(*other);
}

TEST_F(ConeNetTest, CoincidenceOfCylinders)
{
    auto cyl = [&](const GkVector3d& origin, const GkVector3d& xa, const GkVector3d& ya, double r, double a0,
                   double a1) {
        return std::unique_ptr<GkCylinder>(new (ctx) GkCylinder(origin, xa, ya, r, a0, a1, 4.0, 0, 0, 0));
    };
    auto const base = cyl(o, x, y, 2.0, 0.0, 180.0);
    // Start values that no answer would produce, so that an output left unwritten can be told from
    // one that was written.
    int coincident = -1, reversed = -7;
    double distance = -7.0;

    // Not a cylinder: nothing but the flag is written.
    std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 2.0, 3.0, 0.0, 360.0, 4.0, 0, 0, 0));
    EXPECT_EQ(base->CoincidenceCheck(*cone, 1e-6, coincident, distance, reversed), 1000);
    EXPECT_EQ(coincident, 0);
    EXPECT_EQ(distance, -7.0);
    EXPECT_EQ(reversed, -7);

    // The first case also stands at heights 9 to 13 while the base covers 0 to 4, and it still
    // counts as coincident: heights do not have to overlap. In the last case the radii differ, and
    // the distance keeps its start value of -7 because it is not written.
    struct Case {
        GkVector3d origin, xa, ya;
        double a0, a1, radius;
        int coincident;
        double distance;
    } const cases[] = {
        {GkVector3d(0, 0, 9), x, y, 200.0, 300.0, 2.0, 1, 0.0},     // same seam: ranges not compared
        {GkVector3d(0, 0, 1), y, -1.0 * x, 0.0, 45.0, 2.0, 1, 0.0}, // seen from here: [90, 135]
        {GkVector3d(0.1, 0, 0), x, y, 0.0, 180.0, 2.0, 0, 0.1},     // shifted axis
        {o, x, y, 0.0, 180.0, 2.5, 0, -7.0},                        // other radius
    };
    for (auto const& c : cases) {
        auto const other = cyl(c.origin, c.xa, c.ya, c.radius, c.a0, c.a1);
        // The start values are put back before every call; otherwise the distance of the previous
        // case could pass for an unwritten one or hide it.
        coincident = -1;
        distance = -7.0;
        EXPECT_EQ(base->CoincidenceCheck(*other, 1e-6, coincident, distance, reversed), 1000);
        EXPECT_EQ(coincident, c.coincident) << c.a0 << " " << c.origin.x;
        EXPECT_NEAR(distance, c.distance, 1e-12);
    }
    // With this range [0, 90] the turned [0, 45] lies outside it.
    auto const narrow = cyl(o, x, y, 2.0, 0.0, 90.0);
    auto const turned = cyl(GkVector3d(0, 0, 1), y, -1.0 * x, 2.0, 0.0, 45.0);
    // The turned cylinder has its angle 0 on the other's 90, so its [0, 45] reads as [90, 135]
    // from here. That meets [0, 90] in the single angle 90, which is not enough, although the same
    // cylinder coincides with the base of range [0, 180].
    EXPECT_EQ(narrow->CoincidenceCheck(*turned, 1e-6, coincident, distance, reversed), 1000);
    EXPECT_EQ(coincident, 0);
    // A flipped axis is reported reversed.
    auto const flipped = cyl(GkVector3d(0, 0, 4), x, -1.0 * y, 2.0, 0.0, 180.0);
    // x cross -y is -z, so this cylinder starts at height 4 and runs down to 0, along the same
    // axis line as the base but in the opposite direction.
    EXPECT_EQ(base->CoincidenceCheck(*flipped, 1e-6, coincident, distance, reversed), 1000);
    EXPECT_EQ(coincident, 1);
    EXPECT_EQ(reversed, 1);
    EXPECT_EQ(Reported(), 0u);
}

// In the frame of the first cylinder the second covers angles 30 to 180 and heights 3 to 8. Joined
// with angles 0 to 90 and heights 0 to 4, that makes angles 0 to 180 and heights 0 to 8.
TEST_F(ConeNetTest, UnionCoversBothCylindersAndKeepsEachParameterOrder)
{
    std::unique_ptr<GkCylinder> a(new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 90.0, 4.0, 0, 0, 0));
    std::unique_ptr<GkCylinder> b(new (ctx) GkCylinder(GkVector3d(0, 0, 3), x, y, 2.0, 30.0, 180.0, 5.0, 1, 0, 0));
    int done = 0;
    ASSERT_EQ(a->UnionCoincidenceDomains(b.get(), done), 1000);
    EXPECT_EQ(done, 1);
    // Both cylinders are changed, not just the one the call is made on. The second also has its
    // origin moved from height 3 to the first one's, so that its heights 0 to 8 mean the same
    // thing.
    for (GkCylinder* c : {a.get(), b.get()}) {
        EXPECT_NEAR(c->GetSTEPUVDomain().m_vMin.x, 0.0, 1e-12);
        EXPECT_NEAR(c->GetSTEPUVDomain().m_vMax.x, 180.0, 1e-12);
        EXPECT_NEAR(c->GetSTEPUVDomain().m_vMin.y, 0.0, 1e-12);
        EXPECT_NEAR(c->GetSTEPUVDomain().m_vMax.y, 8.0, 1e-12);
        EXPECT_NEAR((c->GetPosition()->GetOrigin() - o).Length(), 0.0, 1e-12);
        CheckNet(*c);
    }
    // The other keeps rulings along u, and its net follows that order.
    EXPECT_EQ(b->GetSwapUV(), 1);
    EXPECT_EQ(a->GetSwapUV(), 0);
    // Not a cylinder: nothing done.
    std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 2.0, 3.0, 0.0, 360.0, 4.0, 0, 0, 0));
    EXPECT_EQ(a->UnionCoincidenceDomains(cone.get(), done), 1000);
    // done still held 1 from the first union, so this also shows that the flag is written when
    // nothing is joined.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Reported(), 0u);
}

TEST_F(ConeNetTest, GeneratorFollowsTheMakeFromGeneratorFlag)
{
    for (int flag = 0; flag < 2; ++flag) {
        std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 1.0, 2.0, 0.0, 360.0, 2.0, 0, 0, flag));
        // The pointer is only looked at and not taken over; the cone stays responsible for its
        // generator.
        GkBSplineCurve* generator = cone->GetGenCurve();
        ASSERT_NE(generator, nullptr);
        // The flag decides which kind of curve the generator is: type 14010 exactly when the flag
        // is 0. The checks after it are the same for both, since the shape and the parameter must
        // not depend on the kind.
        EXPECT_EQ(generator->GetType() == 14010, flag == 0);
        // The parameter is the height: at height 1 the radius is 1.5.
        GkExtent1d const range = generator->GetNaturalInterval();
        EXPECT_NEAR(range.GetMin(), 0.0, 1e-12);
        EXPECT_NEAR(range.GetMax(), 2.0, 1e-12);
        GkVector3d p;
        ASSERT_EQ(generator->EvaluatePoint(1.0, p), 1000);
        // The generator is the ruling at angle 0, so its point lies in the xz plane: radius 1 + 1
        // * (1 / 2) = 1.5 along x, at height 1.
        EXPECT_NEAR((p - GkVector3d(1.5, 0, 1)).Length(), 0.0, 1e-12);
        ASSERT_EQ(cone->MakeNurb(), 1000);
        CheckNet(*cone);
    }
    EXPECT_EQ(Reported(), 0u);
}

TEST_F(ConeNetTest, IsoCircleThroughAPoint)
{
    for (int swap = 0; swap < 2; ++swap) {
        std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 1.0, 2.0, 0.0, 360.0, 2.0, swap, 0, 0));
        GkBSplineCurve* circle = nullptr;
        // The point lies far from the surface on purpose of the test's reach: only its height of 1
        // selects the circle, and the radius there is 1.5 whatever the distance of the point from
        // the axis.
        ASSERT_EQ(cone->CreateIsoCircleFromPoint(ctx, GkVector3d(5, 5, 1), 1e-9, circle), 1000);
        std::unique_ptr<GkBSplineCurve> own(circle);
        ASSERT_NE(circle, nullptr);
        GkExtent1d const range = circle->GetNaturalInterval();
        for (int i = 0; i <= 8; ++i) {
            GkVector3d p;
            ASSERT_EQ(circle->EvaluatePoint(range.Evaluate(i / 8.0), p), 1000);
            EXPECT_NEAR(p.z, 1.0, 1e-12);
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.5, 1e-12);
        }
        // Above the top by more than the tolerance: no circle, no failure.
        GkBSplineCurve* none = nullptr;
        // A height outside the range is a normal outcome: the status is still 1000 and the pointer
        // stays null. Callers must look at the pointer as well as the status.
        EXPECT_EQ(cone->CreateIsoCircleFromPoint(ctx, GkVector3d(0, 0, 2.1), 1e-6, none), 1000);
        EXPECT_EQ(none, nullptr);
    }
    // The apex of a pointed cone: a degree-1 curve sitting on it.
    std::unique_ptr<GkCone> pointed(new (ctx) GkCone(GkVector3d(1, 1, 1), x, y, 0.0, 1.0, 0.0, 360.0, 1.0, 0, 0, 0));
    GkBSplineCurve* apex = nullptr;
    ASSERT_EQ(pointed->CreateIsoCircleFromPoint(ctx, GkVector3d(1, 1, 1), 1e-9, apex), 1000);
    std::unique_ptr<GkBSplineCurve> ownApex(apex);
    ASSERT_NE(apex, nullptr);
    // At radius 0 there is no circle to build, so callers get a degenerate curve in place of null.
    // Its middle is evaluated below to show that it stays at the apex between its ends.
    EXPECT_EQ(apex->GetDegree(), 1u);
    GkVector3d p;
    ASSERT_EQ(apex->EvaluatePoint(apex->GetNaturalInterval().Evaluate(0.5), p), 1000);
    EXPECT_NEAR((p - GkVector3d(1, 1, 1)).Length(), 0.0, 1e-12);
    EXPECT_EQ(Reported(), 0u);
}

TEST_F(ConeNetTest, SwapUVTransposesTheNet)
{
    std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 1.0, 2.0, 0.0, 270.0, 2.0, 0, 0, 0));
    ASSERT_EQ(cone->MakeNurb(), 1000);
    GkExtent2d const before = cone->GetNaturalUVDomain();
    GkVector3d p;
    // Unequal fractions make the transposition visible: the point at (0.25, 0.75) must turn up at
    // (0.75, 0.25) after the swap. With equal fractions an unswapped net would pass as well.
    ASSERT_EQ(cone->EvaluatePoint(before.Evaluate(0.25, 0.75), p), 1000);
    ASSERT_EQ(cone->SwapUV(), 1000);
    EXPECT_EQ(cone->GetSwapUV(), 1);
    GkExtent2d const after = cone->GetNaturalUVDomain();
    // Exact equality: the ends of the two parameter ranges trade places without being recomputed.
    EXPECT_EQ(after.m_vMin.x, before.m_vMin.y);
    EXPECT_EQ(after.m_vMax.x, before.m_vMax.y);
    EXPECT_EQ(after.m_vMax.y, before.m_vMax.x);
    GkVector3d q;
    ASSERT_EQ(cone->EvaluatePoint(after.Evaluate(0.75, 0.25), q), 1000);
    EXPECT_NEAR((p - q).Length(), 0.0, 1e-12);
    CheckNet(*cone);
    EXPECT_EQ(Reported(), 0u);
}

TEST_F(ConeNetTest, NetReachingOperationsOnAConstructorMadeCylinder)
{
    // No MakeNurb: the box comes from the net built on first use.
    std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(1, 0, 0), x, y, 2.0, 0.0, 360.0, 3.0, 0, 0, 0));
    GkExtent3d box;
    ASSERT_EQ(cylinder->CalculateBoundingBox(cylinder->GetNaturalUVDomain(), &box, nullptr, nullptr), 1000);
    // Radius 2 about x = 1 reaches from -1 to 3. The comparisons are one-sided: the box must
    // contain the cylinder but may be larger.
    EXPECT_LE(box.m_vMin.x, -1.0 + 1e-9);
    EXPECT_GE(box.m_vMax.x, 3.0 - 1e-9);
    EXPECT_LE(box.m_vMin.z, 1e-9);
    EXPECT_GE(box.m_vMax.z, 3.0 - 1e-9);

    // A uniform scale doubles the radius and keeps the net on the cylinder.
    GkAxis2Placement identity;
    GkVector3d const twice(2, 2, 2);
    ASSERT_EQ(cylinder->Transform(identity, &twice), 1000);
    EXPECT_DOUBLE_EQ(cylinder->GetRadius(), 4.0);
    // The scale acts about the world origin, not about the cylinder's own, so the origin at (1, 0,
    // 0) moves to (2, 0, 0).
    EXPECT_NEAR((cylinder->GetPosition()->GetOrigin() - GkVector3d(2, 0, 0)).Length(), 0.0, 1e-12);
    CheckNet(*cylinder);
    // A non-uniform one is refused and changes nothing.
    GkVector3d const stretch(1, 1, 2);
    // A stretch along the axis alone would still leave a cylinder, but unequal factors are refused
    // all the same. The radius and net are checked again because a refusal must not leave the
    // surface half changed.
    EXPECT_EQ(cylinder->Transform(identity, &stretch), 1001);
    EXPECT_DOUBLE_EQ(cylinder->GetRadius(), 4.0);
    CheckNet(*cylinder);
}

TEST_F(ConeNetTest, CylinderRecognisedInItsOwnNet)
{
    struct Case {
        double a0, a1;
        int swap, inside;
    } const cases[] = {{0.0, 360.0, 0, 0}, {0.0, 120.0, 1, 0}, {0.0, 360.0, 1, 1}};
    for (auto const& c : cases) {
        // The label packs the case into one number: 1120 is the 120 degree sweep with swapped
        // parameters.
        SCOPED_TRACE(c.a1 + 1000.0 * c.swap);
        std::unique_ptr<GkCylinder> source(
            new (ctx) GkCylinder(GkVector3d(1, 2, 3), y, z, 1.5, c.a0, c.a1, 4.0, c.swap, c.inside, 0));
        ASSERT_EQ(source->MakeNurb(), 1000);
        GkCylinder* found = nullptr;
        // The recognition functions answer 1 or 0, not a status such as 1000, so their result must
        // not be compared with the success code.
        ASSERT_EQ(GkCylinder::IsNurbSurfaceCylinder(ctx, source.get(), found, 1.0), 1);
        std::unique_ptr<GkCylinder> own(found);
        ASSERT_NE(found, nullptr);
        EXPECT_NEAR(found->GetRadius(), 1.5, 1e-9);
        EXPECT_EQ(found->GetSwapUV(), c.swap);
        EXPECT_EQ(found->GetInsideOut(), c.inside);
        // The sweep is compared as a difference, which leaves the recognised cylinder free in
        // where its angle range begins.
        EXPECT_NEAR(found->GetSTEPUVDomain().m_vMax.x - found->GetSTEPUVDomain().m_vMin.x, c.a1 - c.a0, 1e-6);
        EXPECT_NEAR(found->GetSTEPUVDomain().m_vMax.y, 4.0, 1e-9);
        EXPECT_NEAR((found->GetPosition()->GetOrigin() - GkVector3d(1, 2, 3)).Length(), 0.0, 1e-9);
        // The very net: same domain, same points.
        GkExtent2d const natural = source->GetNaturalUVDomain();
        EXPECT_EQ(found->GetNaturalUVDomain().m_vMax.x, natural.m_vMax.x);
        GkVector3d p, q;
        ASSERT_EQ(source->EvaluatePoint(natural.Evaluate(0.3, 0.6), p), 1000);
        // Equal parameters must give equal points, not merely points on the same cylinder: the
        // recognised surface keeps the parametrization of the net it was found in.
        ASSERT_EQ(found->EvaluatePoint(natural.Evaluate(0.3, 0.6), q), 1000);
        EXPECT_NEAR((p - q).Length(), 0.0, 1e-12);
        CheckNet(*found);
    }
    // A conical net is not a cylinder.
    std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 1.0, 2.0, 0.0, 360.0, 2.0, 0, 0, 0));
    ASSERT_EQ(cone->MakeNurb(), 1000);
    GkCylinder* none = nullptr;
    EXPECT_EQ(GkCylinder::IsNurbSurfaceCylinder(ctx, cone.get(), none, 1.0), 0);
    EXPECT_EQ(none, nullptr);
    // Circles sweeping less than 5 degrees are not recognised.
    std::unique_ptr<GkCylinder> sliver(new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 4.0, 2.0, 0, 0, 0));
    ASSERT_EQ(sliver->MakeNurb(), 1000);
    EXPECT_EQ(GkCylinder::IsNurbSurfaceCylinder(ctx, sliver.get(), none, 1.0), 0);
    EXPECT_EQ(Reported(), 0u);
}

TEST_F(ConeNetTest, ParameterExchangeRoundTrips)
{
    struct Case {
        double a0, a1;
        int swap;
    } const cases[] = {{0.0, 360.0, 0}, {30.0, 200.0, 0}, {0.0, 90.0, 1}, {0.0, 360.0, 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.a1 + 1000.0 * c.swap);
        std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 1.0, 2.0, c.a0, c.a1, 2.0, c.swap, 0, 0));
        for (double fu : {0.0, 0.3, 0.77, 1.0}) {
            for (double fv : {0.0, 0.5, 1.0}) {
                // The STEP pair is angle in degrees, then height, for either layout. On the range
                // [30, 200] the fraction 0.3 gives 81 degrees, and 0.5 along the ruling gives
                // height 1.
                GkVector2d const step(c.a0 + fu * (c.a1 - c.a0), 2.0 * fv);
                GkVector2d nurbs, back;
                ASSERT_EQ(cone->ConvertUVFromSTEPToNURBS(step, nurbs), 1000);
                GkVector3d p, q;
                ASSERT_EQ(cone->EvaluateSTEPPoint(step, p), 1000);
                ASSERT_EQ(cone->EvaluatePoint(nurbs, q), 1000);
                EXPECT_NEAR((p - q).Length(), 0.0, 1e-9);
                ASSERT_EQ(cone->ConvertUVFromNURBSToSTEP(nurbs, back), 1000);
                // The angle is compared without allowing for a full turn, so on a whole turn 0
                // must come back as 0 and 360 as 360, even though both name the same point.
                EXPECT_NEAR(back.x, step.x, 1e-9);
                EXPECT_NEAR(back.y, step.y, 1e-12);
            }
        }
    }
    EXPECT_EQ(Reported(), 0u);
}

// Angles on the circle land on the net's own parameter: span ends on the
// knots exactly, every other angle on the point the surface has there, for
// nets of one to four arcs, whole and partial turns, either layout, cones
// and cylinders, and nets turned the other way.
TEST_F(ConeNetTest, AnglesLandOnTheNetsArcs)
{
    struct Case {
        double a0, a1, r0, r1;
        // Number of arcs expected around the net. A sweep of 181 degrees is still two arcs, of
        // 90.5 degrees each, so the count is not simply the sweep divided by 90 and rounded up.
        unsigned long spans;
    } const cases[] = {{0.0, 90.0, 1.0, 1.0, 1},   {-40.0, 50.0, 1.0, 2.0, 1}, {30.0, 200.0, 1.0, 1.0, 2},
                       {0.0, 181.0, 1.0, 2.0, 2},  {10.0, 280.0, 1.5, 0.5, 3}, {0.0, 360.0, 1.0, 1.0, 4},
                       {-90.0, 270.0, 1.0, 3.0, 4}, {100.0, 460.0, 1.0, 1.0, 4}};
    for (auto const& c : cases) {
        for (int swap = 0; swap < 2; ++swap) {
            for (int inside = 0; inside < 2; ++inside) {
                SCOPED_TRACE(testing::Message() << c.a0 << " " << c.a1 << " swap " << swap << " inside " << inside);
                std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, c.r0, c.r1, c.a0, c.a1, 2.0, swap, inside, 0));
                GkTA<double> knots(0, nullptr, 0);
                // The angular knots belong to v when the parameters are swapped. The size check
                // that follows expects one value per arc end, without repeats, which lets knots[k]
                // below stand for the end of the k-th span.
                ASSERT_EQ(cone->GetKnots(swap ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, knots, nullptr), 1000);
                ASSERT_EQ(knots.GetSize(), c.spans + 1);
                // All arcs sweep the same angle. The range [30, 200] in two arcs has a span of 85,
                // with knots at 30, 115 and 200 degrees.
                double const du = c.a1 - c.a0, span = du / c.spans;
                std::vector<double> angles;
                // Each arc end is tried together with angles 1e-9 degrees to either side, where
                // the choice between two neighbouring arcs changes. Those falling outside the
                // range are skipped in the loop below.
                for (unsigned long i = 0; i <= c.spans; ++i) {
                    angles.push_back(c.a0 + i * span);
                    angles.push_back(c.a0 + i * span - 1e-9);
                    angles.push_back(c.a0 + i * span + 1e-9);
                }
                for (double f : {0.1, 0.3, 0.5, 0.77})
                    angles.push_back(c.a0 + f * du);
                for (double a : angles) {
                    if (a < c.a0 || a > c.a1)
                        continue;
                    for (double v : {0.0, 0.7, 2.0}) {
                        SCOPED_TRACE(testing::Message() << "angle " << a << " v " << v);
                        GkVector2d const step(a, v);
                        GkVector2d nurbs, back;
                        ASSERT_EQ(cone->ConvertUVFromSTEPToNURBS(step, nurbs), 1000);
                        double const along = swap ? nurbs.y : nurbs.x;
                        double const rule = swap ? nurbs.x : nurbs.y;
                        // The height is handed through unchanged, so it is compared exactly even
                        // though the angle needs a conversion.
                        EXPECT_EQ(rule, v);
                        double const k = (a - c.a0) / span;
                        // A span's end is its knot, to the turn's last bits;
                        // on a whole turn's seam either end of the net will do.
                        if (k == std::floor(k)) {
                            double knot = knots[(unsigned long)k];
                            // The net's angular parameter over a whole turn has length 1, so a
                            // value more than 0.5 from the expected end knot has landed at the
                            // other end of the seam. The comparison then uses that other knot.
                            if (du == 360.0 && (k == 0.0 || k == c.spans) && std::fabs(along - knot) > 0.5)
                                knot = knots[k == 0.0 ? c.spans : 0];
                            EXPECT_NEAR(along, knot, 1e-15 * (1.0 + std::fabs(knot)));
                        }
                        GkVector3d p, q;
                        ASSERT_EQ(cone->EvaluateSTEPPoint(step, p), 1000);
                        ASSERT_EQ(cone->EvaluatePoint(nurbs, q), 1000);
                        EXPECT_LE((p - q).Length(), 4e-15 * (1.0 + p.Length()));
                        ASSERT_EQ(cone->ConvertUVFromNURBSToSTEP(nurbs, back), 1000);
                        // On a whole turn the seam may come back as its other name: 360 for 0
                        // gives a difference of 360, and 0 for 360 gives -360. Both are reduced to
                        // 0 before the comparison.
                        double turn = back.x - a;
                        if (du == 360.0 && std::fabs(turn) > 180.0)
                            turn = std::fabs(turn) - 360.0;
                        EXPECT_NEAR(turn, 0.0, 1e-12 * (1.0 + std::fabs(a)));
                    }
                }
                // An angle a rounding past the end of a partial turn lands on
                // the end's knot, its point as far from the net's end as the
                // angle is past it.
                if (du >= 360.0)
                    continue;
                for (double past : {1e-13, 1e-9, 1e-7}) {
                    for (double v : {0.0, 0.7, 2.0}) {
                        SCOPED_TRACE(testing::Message() << "past " << past << " v " << v);
                        GkVector2d const step(c.a1 + past, v);
                        // The conversion clamps the angle to the end of the net, while
                        // EvaluateSTEPPoint below uses the angle as given, so the two points are
                        // expected to differ slightly.
                        GkVector2d nurbs;
                        ASSERT_EQ(cone->ConvertUVFromSTEPToNURBS(step, nurbs), 1000);
                        double const along = swap ? nurbs.y : nurbs.x;
                        EXPECT_EQ(swap ? nurbs.x : nurbs.y, v);
                        double const knot = knots[c.spans];
                        EXPECT_NEAR(along, knot, 1e-15 * (1.0 + std::fabs(knot)));
                        GkVector3d p, q;
                        ASSERT_EQ(cone->EvaluateSTEPPoint(step, p), 1000);
                        ASSERT_EQ(cone->EvaluatePoint(nurbs, q), 1000);
                        // Radius at this height, interpolated over the height of 2. Radii 1.5 to
                        // 0.5 at v = 0.7 give 1.5 - 0.35 = 1.15.
                        double const radius = c.r0 + (c.r1 - c.r0) * v / 2.0;
                        // The allowed gap is the arc the excess angle spans at this radius, plus
                        // rounding. For 1e-7 degrees at radius 1 that is about 1.7e-9.
                        EXPECT_LE((p - q).Length(), radius * past * kPi / 180.0 + 4e-15 * (1.0 + p.Length()));
                    }
                }
            }
        }
    }
    EXPECT_EQ(Reported(), 0u);
}

TEST_F(ConeNetTest, TrimmingMovesTheBottomCircle)
{
    double const alpha = std::atan2(1.0, 2.0); // radii 1 to 2 over height 2
    std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 1.0, 2.0, 0.0, 360.0, 2.0, 0, 0, 0));
    GkExtent2d natural = cone->GetNaturalUVDomain();
    // The whole domain: nothing to do.
    GkExtent2d same = natural;
    EXPECT_EQ(cone->TrimWithDomain(same), 1000);
    EXPECT_EQ(cone->GetSTEPUVDomain().m_vMax.y, 2.0);
    // Reaching outside: refused.
    GkExtent2d outside(natural.m_vMin, GkVector2d(natural.m_vMax.x, natural.m_vMax.y + 1.0));
    // A domain reaching past the net is refused with a status and a report. The report has to be
    // cleared afterwards, or the zero check at the end of the test would count it.
    EXPECT_EQ(cone->TrimWithDomain(outside), 1001);
    EXPECT_EQ(reports.Count(1001), 1);
    reports.Clear();
    // The upper half of the rulings.
    GkExtent2d upper(GkVector2d(natural.m_vMin.x, 0.5 * (natural.m_vMin.y + natural.m_vMax.y)), natural.m_vMax);
    // Keeping heights 1 to 2 makes height 1 the new bottom: the origin moves up to (0, 0, 1), the
    // bottom radius becomes 1 + tan(alpha) = 1.5, and the heights are counted again from 0 to 1.
    ASSERT_EQ(cone->TrimWithDomain(upper), 1000);
    EXPECT_NEAR((cone->GetPosition()->GetOrigin() - GkVector3d(0, 0, 1)).Length(), 0.0, 1e-12);
    EXPECT_NEAR(cone->GetBotRadius(), 1.0 + std::tan(alpha), 1e-12);
    EXPECT_NEAR(cone->GetSTEPUVDomain().m_vMin.y, 0.0, 1e-12);
    EXPECT_NEAR(cone->GetSTEPUVDomain().m_vMax.y, 1.0, 1e-12);
    EXPECT_NEAR(cone->GetSTEPUVDomain().m_vMax.x, 360.0, 1e-9);
    EXPECT_NEAR(cone->GetTopRadius(), 2.0, 1e-12);
    CheckNet(*cone);
    // A quarter turn of the angles.
    natural = cone->GetNaturalUVDomain();
    // Built from the domain as it is after the first trim. The fraction is taken in the net's
    // parameter, which is not proportional to the angle in general, so the checks below only
    // require the new end to lie between 0 and 360 degrees.
    GkExtent2d quarter(natural.m_vMin, GkVector2d(natural.m_vMin.x + 0.25 * (natural.m_vMax.x - natural.m_vMin.x),
                                                  natural.m_vMax.y));
    ASSERT_EQ(cone->TrimWithDomain(quarter), 1000);
    EXPECT_NEAR(cone->GetSTEPUVDomain().m_vMin.x, 0.0, 1e-9);
    EXPECT_GT(cone->GetSTEPUVDomain().m_vMax.x, 0.0);
    EXPECT_LT(cone->GetSTEPUVDomain().m_vMax.x, 360.0);
    CheckNet(*cone);
    EXPECT_EQ(Reported(), 0u);
}

} // namespace

// A cone or cylinder found in a net whose ruling runs over [0, 1] (a face's
// B-spline form) keeps its generator measuring heights: the feet of points
// are still found along the whole height, not only over its first unit.
TEST_F(ConeNetTest, PointFeetOnAFoundNetOfUnitRuling)
{
    struct Case {
        double bottom, top;
        int swap;
    } const cases[] = {{2.0, 2.0, 0}, {2.0, 2.0, 1}, {2.0, 1.0, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.top + 10.0 * c.swap);
        std::unique_ptr<GkCone> source(new (ctx) GkCone(o, x, y, c.bottom, c.top, 0.0, 360.0, 10.0, c.swap, 0, 0));
        ASSERT_EQ(source->MakeNurb(), 1000);
        GkExtent2d const natural = source->GetNaturalUVDomain();
        // Only the ruling direction is squeezed to [0, 1], which is u when swapped and v
        // otherwise; the angular range is kept. The net then no longer measures heights, although
        // the surface is still 10 high.
        GkExtent2d const unit = c.swap ? Box(0.0, natural.m_vMin.y, 1.0, natural.m_vMax.y)
                                       : Box(natural.m_vMin.x, 0.0, natural.m_vMax.x, 1.0);
        ASSERT_EQ(source->Reparameterize(unit), 1000);
        GkCone* found = nullptr;
        if (c.bottom == c.top) {
            GkCylinder* cylinder = nullptr;
            ASSERT_EQ(GkCylinder::IsNurbSurfaceCylinder(ctx, source.get(), cylinder, 1.0), 1);
            found = cylinder;
        } else {
            ASSERT_EQ(GkCone::IsNurbSurfaceCone(ctx, source.get(), found, 1.0), 1);
        }
        std::unique_ptr<GkCone> own(found);
        ASSERT_NE(found, nullptr);
        // At height 7: a point of the surface, and (on the cylinder, where the
        // foot keeps the height) one a unit outside it.
        double const r = c.bottom + (c.top - c.bottom) * 0.7;
        GkVector3d const on(0.0, r, 7.0);
        std::vector<GkVector3d> points{on};
        if (c.bottom == c.top)
            points.push_back(GkVector3d(0.0, r + 1.0, 7.0));
        for (GkVector3d const& p : points) {
            GkSolution buffer[8];
            // The solutions are stored in the local buffer of eight, which must stay alive as long
            // as the array is in use.
            GkSolutionArray feet(8, buffer);
            ASSERT_EQ(found->GlobalPointSolve(found->GetNaturalUVDomain(), 3, p, 1e-9, nullptr, 0, feet), 1000);
            ASSERT_GE(feet.GetSize(), 1u);
            GkVector3d foot;
            ASSERT_EQ(found->EvaluatePoint(GkVector2d(feet[0].m_sStart[0], feet[0].m_sStart[1]), foot), 1000);
            EXPECT_NEAR((foot - on).Length(), 0.0, 1e-9);
            // The solution carries its distance along with its parameters: 0 for the point on the
            // surface and 1 for the one placed a unit outside.
            EXPECT_NEAR(feet[0].m_sStart.m_dValue, (p - on).Length(), 1e-9);
            // The foot is reported in the net's parameter: height 7 of 10 is 0.7, not the 7 by
            // which the generator measures it.
            EXPECT_NEAR(c.swap ? feet[0].m_sStart[0] : feet[0].m_sStart[1], 0.7, 1e-9);
        }
    }
    EXPECT_EQ(Reported(), 0u);
}

namespace {

// The plain net of a straight profile turned a full turn about z.
std::unique_ptr<GkBSplineSurface> TurnedLine(GkContext const& ctx, GkVector3d const& from, GkVector3d const& to)
{
    // Returns null when either step fails, so callers must test the result. The profile is
    // released on return, while the finished net passes to the caller.
    GkBSplineCurve* line = nullptr;
    if (GkBSplineCurve::CreateLineSegment(ctx, 3, from, to, line, 0) != 1000 || !line)
        return nullptr;
    std::unique_ptr<GkBSplineCurve> profile(line);
    GkBSplineSurface* net = nullptr;
    if (GkBSplineSurface::CreateSurfOfRevolution(ctx, profile.get(), GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0,
                                                 net, 0) != 1000)
        return nullptr;
    return std::unique_ptr<GkBSplineSurface>(net);
}

// Numbers are compared with exact equality, not within a tolerance: both cones must come out of
// the same computation on the same net, so even a difference in the last bit counts as a failure.
void ExpectSameCone(GkCone const& a, GkCone const& b)
{
    EXPECT_EQ(a.GetType(), b.GetType());
    EXPECT_EQ(a.GetBotRadius(), b.GetBotRadius());
    EXPECT_EQ(a.GetTopRadius(), b.GetTopRadius());
    EXPECT_EQ(a.GetHalfAngle(), b.GetHalfAngle());
    EXPECT_EQ(a.GetHeight(), b.GetHeight());
    EXPECT_EQ(a.GetSwapUV(), b.GetSwapUV());
    EXPECT_EQ(a.GetInsideOut(), b.GetInsideOut());
    GkAxis2Placement const& p = *a.GetPosition();
    GkAxis2Placement const& q = *b.GetPosition();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p.GetOrigin()[k], q.GetOrigin()[k]);
        EXPECT_EQ(p.GetXAxis()[k], q.GetXAxis()[k]);
        EXPECT_EQ(p.GetZAxis()[k], q.GetZAxis()[k]);
    }
    GkExtent2d const s = a.GetSTEPUVDomain(), t = b.GetSTEPUVDomain();
    EXPECT_EQ(s.m_vMin.x, t.m_vMin.x);
    EXPECT_EQ(s.m_vMin.y, t.m_vMin.y);
    EXPECT_EQ(s.m_vMax.x, t.m_vMax.x);
    EXPECT_EQ(s.m_vMax.y, t.m_vMax.y);
    // The polar conversion, set up on the lower end circle, turns the STEP
    // parameters into the net's.
    EXPECT_EQ(a.HavePolarConversion(), b.HavePolarConversion());
    for (double f : {0.1, 0.45, 0.8}) {
        // The two fractions run in opposite directions, so the three samples differ in both angle
        // and height.
        GkVector2d const at = s.Evaluate(f, 1.0 - f);
        GkVector3d pa, pb;
        ASSERT_EQ(a.EvaluateSTEPPoint(at, pa), 1000);
        ASSERT_EQ(b.EvaluateSTEPPoint(at, pb), 1000);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pa[k], pb[k]);
    }
}

} // namespace

// A net copied with its analytic surface is recognised as the cylinder's and
// the cone's tests recognise it on their own, whichever of the two it is:
// the cone's test reading back the end circles the cylinder's fitted finds
// the very cone it finds fitting them itself.
TEST_F(ConeNetTest, CopiedNetIsTheSurfaceEachTestFindsAlone)
{
    struct Case {
        GkVector3d from, to;
        int cone;
    } const cases[] = {
        {GkVector3d(1, 0, 0), GkVector3d(0.5, 0, 2), 1},  // narrowing upwards
        {GkVector3d(0.5, 0, -1), GkVector3d(3, 0, 2), 1}, // widening
        {GkVector3d(2, 0, 0), GkVector3d(2, 0, 3), 0},    // a cylinder
        {GkVector3d(2, 0, 3), GkVector3d(1, 0, 0), 1},    // run downwards
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.to.z + 10.0 * c.from.x);
        std::unique_ptr<GkBSplineSurface> net = TurnedLine(ctx, c.from, c.to);
        ASSERT_NE(net, nullptr);
        GkSurface* copied = nullptr;
        ASSERT_EQ(net->CopyAndAddAnalytics(ctx, copied), 1000);
        std::unique_ptr<GkSurface> ownCopy(copied);
        // This cast succeeds for a cylinder too, because a cylinder is a kind of cone here.
        // Telling the two apart takes the separate cast to GkCylinder in the cone cases and the
        // type comparison in ExpectSameCone.
        GkCone const* viaCopy = dynamic_cast<GkCone const*>(copied);
        ASSERT_NE(viaCopy, nullptr);
        GkCone* alone = nullptr;
        if (c.cone) {
            GkCylinder* none = nullptr;
            // The cylinder test has to turn down a conical net before the cone test is asked,
            // since the two run on the same net.
            EXPECT_EQ(GkCylinder::IsNurbSurfaceCylinder(ctx, net.get(), none, 1.0), 0);
            ASSERT_EQ(GkCone::IsNurbSurfaceCone(ctx, net.get(), alone, 1.0), 1);
            EXPECT_EQ(dynamic_cast<GkCylinder const*>(copied), nullptr);
        } else {
            GkCylinder* cylinder = nullptr;
            ASSERT_EQ(GkCylinder::IsNurbSurfaceCylinder(ctx, net.get(), cylinder, 1.0), 1);
            alone = cylinder;
        }
        std::unique_ptr<GkCone> ownAlone(alone);
        ASSERT_NE(alone, nullptr);
        ExpectSameCone(*viaCopy, *alone);
    }
    EXPECT_EQ(Reported(), 0u);
}
