// The plane: closed-form evaluation, its net, domain edits and transforms.

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkPlane.h"
#include "support/GkTestSupport.h"

#include <cmath>
#include <string>
#include <type_traits>

namespace {

double const kU = GkPlane::kUnboundedExtent;

::testing::AssertionResult Near(const GkVector3d& a, const GkVector3d& b, double tol = 1e-9)
{
    // Compares each coordinate by itself, not the distance between the points. A NaN makes its
    // comparison false, so it counts as a failure.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The corners are given as low u, low v, high u, high v.
GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

// The net's point at a parameter pair, read through the B-spline evaluator.
GkVector3d NetPoint(const GkPlane& plane, double u, double v)
{
    GkVector3d p(0.0, 0.0, 0.0);
    // The qualified name switches off virtual dispatch. A plain plane.EvaluatePoint would run the
    // plane's closed form, and tests that compare the net with the closed form would compare it
    // with itself.
    EXPECT_EQ(plane.GkBSplineSurface::EvaluatePoint(GkVector2d(u, v), p), 1000);
    return p;
}

// Index i runs along u and j along v, so (0, 1) is the corner at low u and high v. The weight is
// read because the call needs it, and then dropped.
GkVector3d NetControlPoint(const GkPlane& plane, unsigned long i, unsigned long j)
{
    GkVector3d p(0.0, 0.0, 0.0);
    double w = 0.0;
    EXPECT_EQ(plane.GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, p, w), 1000);
    return p;
}

class PlaneTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;

    // A heap plane in the context, through the point and normal given.
    GkPlane* Make(const GkVector3d& point, const GkVector3d& normal)
    {
        return new (ctx) GkPlane(point, normal);
    }
};

} // namespace

TEST_F(PlaneTest, PointAndNormalGivesAxesScaleAndUnboundedRectangle)
{
    // The expected axes follow Y = n x (0, 1, 0) and X = Y x n. For n = (0, 0, 1) this gives Y =
    // (-1, 0, 0) and X = (0, 1, 0). The normal of length 5 must give the same unit axes, and with
    // n along y, where that cross product vanishes, (0, 0, 1) takes the place of (0, 1, 0).
    struct Case {
        GkVector3d normal, x, y;
    } const cases[] = {
        {GkVector3d(0, 0, 1), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0)},
        {GkVector3d(0, 0, 5), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0)},
        // Along y the construction crosses with (0, 0, 1) instead.
        {GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0)},
    };
    for (auto const& c : cases) {
        GkPlane plane(GkVector3d(1, 2, 3), c.normal);
        plane.OnStack(nullptr);
        GkAxis2Placement placement;
        EXPECT_EQ(plane.GetCanonical(placement), 1000);
        EXPECT_TRUE(Near(placement.GetOrigin(), GkVector3d(1, 2, 3)));
        EXPECT_TRUE(Near(placement.GetXAxis(), c.x));
        EXPECT_TRUE(Near(placement.GetYAxis(), c.y));
        GkVector3d n;
        EXPECT_EQ(plane.EvaluateNormal(GkVector2d(7, -3), 1, 1, n), 1000);
        // The second case passes a normal of length 5, while EvaluateNormal answers a unit vector,
        // so the expected one is brought to length 1 first.
        GkVector3d unit = c.normal;
        unit.Unitize();
        EXPECT_TRUE(Near(n, unit));
        EXPECT_EQ(plane.GetUVScale().x, 1.0);
        EXPECT_EQ(plane.GetUVScale().y, 1.0);
        EXPECT_EQ(plane.IsBounded(), 0);
        // None of the questions asked so far may have built a net; the closed form answers them
        // all.
        EXPECT_EQ(plane.GetQdNurbPointer(), nullptr);
        GkExtent2d const d = plane.GetNaturalUVDomain();
        EXPECT_EQ(d.m_vMin.x, -kU);
        EXPECT_EQ(d.m_vMax.y, kU);
    }
    EXPECT_TRUE(reports.codes.empty());
}

TEST_F(PlaneTest, ZeroNormalIsAsserted)
{
    GkPlane plane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0));
    plane.OnStack(nullptr);
    // Asks for at least one 1005 and leaves open how many checks in the constructor object to the
    // zero vector.
    EXPECT_GE(reports.Count(1005), 1);
}

// Size alone does not make a plane unbounded: the box of 1e6 each way counts as bounded, and so
// does one where a single bound differs from the marker.
TEST_F(PlaneTest, OnlyTheFourMarkerBoundsMeanUnbounded)
{
    GkVector2d const one(1, 1);
    GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    struct Case {
        GkExtent2d box;
        int bounded;
    } const cases[] = {
        {Box(-kU, -kU, kU, kU), 0},
        {Box(-kU, -kU, kU, 0), 1}, // three marker bounds only
        {Box(-1e6, -1e6, 1e6, 1e6), 1},
    };
    for (auto const& c : cases) {
        GkPlane plane(o, x, y, one, c.box);
        plane.OnStack(nullptr);
        EXPECT_EQ(plane.IsBounded(), c.bounded);
    }
}

TEST_F(PlaneTest, EvaluatePointClampsAndFastDoesNot)
{
    // Skewed origin, scales and tilted axes: P = O + u su X + v sv Y.
    GkVector3d const o(1, -2, 0.5);
    GkVector3d const x(0.6, 0.8, 0), y(0, 0, 1);
    GkPlane plane(o, x, y, GkVector2d(2, 3), Box(0, 0, 10, 5));
    plane.OnStack(nullptr);
    GkVector3d p, q;
    // The parameter u = 20 is cut back to 10, which the scale 2 turns into 20 along X; v = 3 lies
    // inside and gives 3 x 3 = 9 along Y. The fast form below leaves u at 20 and arrives at 40
    // along X.
    EXPECT_EQ(plane.EvaluatePoint(GkVector2d(20, 3), p), 1000);
    EXPECT_TRUE(Near(p, o + 20.0 * x + 9.0 * y));
    // The fast form answers a status like every evaluation.
    static_assert(std::is_same<decltype(plane.EvaluatePointFast(GkVector2d(), q)), long>::value,
                  "EvaluatePointFast returns a status");
    EXPECT_EQ(plane.EvaluatePointFast(GkVector2d(20, 3), q), 1000);
    EXPECT_TRUE(Near(q, o + 40.0 * x + 9.0 * y));
    EXPECT_EQ(plane.EvaluatePoint(GkVector2d(-1, -1), p), 1000);
    // Both parameters are below the rectangle and are clamped to (0, 0), which is the origin of
    // the plane.
    EXPECT_TRUE(Near(p, o));
    // Inside the 1e-12 allowance nothing is clamped.
    EXPECT_EQ(plane.EvaluatePoint(GkVector2d(10 + 5e-13, 2), p), 1000);
    EXPECT_EQ(plane.EvaluatePointFast(GkVector2d(10 + 5e-13, 2), q), 1000);
    // Compared exactly on purpose. A clamp would give x = 1 + 20 x 0.6 = 13, while the overshoot
    // of 5e-13 adds 6e-13 to that, far less than the tolerance of Near but well above the spacing
    // of doubles at 13.
    EXPECT_EQ(p.x, q.x);
}

TEST_F(PlaneTest, EvaluateFillsPointAndFirstDerivativesOnly)
{
    GkVector3d const o(1, 1, 1), x(1, 0, 0), y(0, 0, -1);
    GkPlane plane(o, x, y, GkVector2d(2, 3), Box(0, 0, 10, 5));
    plane.OnStack(nullptr);
    // A value no result here can have, so an entry that still holds it was not written.
    GkVector3d const junk(99, 99, 99);

    GkVector3d d[9] = {junk, junk, junk, junk, junk, junk, junk, junk, junk};
    // Entries are stored with the v order running fastest. With first order in both directions the
    // stride is 2: the point, Sv, Su, then the mixed derivative. At (1, 2) the scales 2 and 3 give
    // 2 along x and 6 along y.
    EXPECT_EQ(plane.Evaluate(GkVector2d(1, 2), 1, 1, 1, 1, 0, d), 1000);
    EXPECT_TRUE(Near(d[0], o + 2.0 * x + 6.0 * y));
    EXPECT_TRUE(Near(d[1], 3.0 * y)); // Sv
    EXPECT_TRUE(Near(d[2], 2.0 * x)); // Su
    EXPECT_TRUE(Near(d[3], GkVector3d(0, 0, 0)));

    // Triangular: the mixed entry beyond the order is left as it was.
    GkVector3d t[4] = {junk, junk, junk, junk};
    EXPECT_EQ(plane.Evaluate(GkVector2d(1, 2), 1, 1, 1, 1, 1, t), 1000);
    EXPECT_TRUE(Near(t[3], junk));

    // Orders 2 x 2: every second derivative is zero; the parameter is clamped.
    GkVector3d s[9] = {junk, junk, junk, junk, junk, junk, junk, junk, junk};
    // With second order in both directions the stride grows to 3, so Su moves from entry 2 to
    // entry 3. The u of 30 is clamped to 10, giving 20 along x, but the first derivatives keep
    // their full value in spite of the clamping.
    EXPECT_EQ(plane.Evaluate(GkVector2d(30, 2), 2, 2, 0, 0, 0, s), 1000);
    EXPECT_TRUE(Near(s[0], o + 20.0 * x + 6.0 * y));
    EXPECT_TRUE(Near(s[1], 3.0 * y));
    EXPECT_TRUE(Near(s[3], 2.0 * x));
    // The entries beyond the point, Sv (1) and Su (3) hold second and higher derivatives, which
    // vanish on a plane; they must be written as zeros and not left as junk.
    for (int k : {2, 4, 5, 6, 7, 8})
        EXPECT_TRUE(Near(s[k], GkVector3d(0, 0, 0))) << k;
}

TEST_F(PlaneTest, PlaneHasNoSingularPoint)
{
    GkPlane plane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    plane.OnStack(nullptr);
    // Preset to 7 so that the last check can tell that the direction is left alone when the answer
    // is no.
    GkSurfParamType dir = 7;
    EXPECT_EQ(plane.IsSingularity(GkVector2d(0, 0), dir), 0);
    EXPECT_EQ(dir, 7);
}

TEST_F(PlaneTest, AdjustDomainBuildsNetWithCornersInOrder)
{
    GkVector3d const p(1, 2, 3);
    GkPlane* plane = Make(p, GkVector3d(0, 0, 1));
    // On a heap plane the domain edit also builds the net; a stack plane, tested further down,
    // gets by without one.
    EXPECT_EQ(plane->AdjustSTEPUVDomain(Box(0, 0, 10, 5)), 1000);
    ASSERT_NE(plane->GetQdNurbPointer(), nullptr);
    EXPECT_EQ(plane->IsBounded(), 1);
    GkVector3d const X(0, 1, 0), Y(-1, 0, 0);
    EXPECT_EQ(plane->GetDegree(0), 1ul);
    EXPECT_EQ(plane->GetDegree(1), 1ul);
    // Corner (i, j) is the origin plus u along X and v along Y, with X = (0, 1, 0) and Y = (-1, 0,
    // 0) as derived from the normal. The mixed corners (0, 1) and (1, 0) would show a net with u
    // and v exchanged.
    EXPECT_TRUE(Near(NetControlPoint(*plane, 0, 0), p));
    EXPECT_TRUE(Near(NetControlPoint(*plane, 0, 1), p + 5.0 * Y));
    EXPECT_TRUE(Near(NetControlPoint(*plane, 1, 0), p + 10.0 * X));
    EXPECT_TRUE(Near(NetControlPoint(*plane, 1, 1), p + 10.0 * X + 5.0 * Y));
    // Called on the base class so that the answer comes from the net's knots and not from the
    // rectangle the plane keeps for itself.
    GkExtent2d const natural = plane->GkBSplineSurface::GetNaturalUVDomain();
    EXPECT_EQ(natural.m_vMax.x, 10.0);
    EXPECT_EQ(natural.m_vMax.y, 5.0);
    // The net and the closed form agree inside.
    GkVector3d c;
    plane->EvaluatePoint(GkVector2d(3.5, 1.25), c);
    EXPECT_TRUE(Near(NetPoint(*plane, 3.5, 1.25), c));

    // The same box again changes nothing, the net included.
    void* const record = plane->GetQdNurbPointer();
    EXPECT_EQ(plane->AdjustSTEPUVDomain(Box(0, 0, 10, 5)), 1000);
    // The same pointer shows that the net was left alone and not rebuilt with equal values.
    EXPECT_EQ(plane->GetQdNurbPointer(), record);
    // A larger box grows the plane.
    EXPECT_EQ(plane->AdjustSTEPUVDomain(Box(-20, 0, 10, 50)), 1000);
    // The corner at low u and high v: u = -20 along X and v = 50 along Y.
    EXPECT_TRUE(Near(NetControlPoint(*plane, 0, 1), p - 20.0 * X + 50.0 * Y));
    EXPECT_TRUE(reports.codes.empty());
    delete plane;
}

TEST_F(PlaneTest, CreateCanonicalGivesUnboundedPlaneWithNet)
{
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(0, 0, 2), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
    GkPlane* plane = nullptr;
    ASSERT_EQ(GkPlane::CreateCanonical(ctx, placement, plane), 1000);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetType(), 15011);
    EXPECT_EQ(plane->IsBounded(), 0);
    // Unlike a plane made by its constructor, this one has its net at once, although it is
    // unbounded.
    ASSERT_NE(plane->GetQdNurbPointer(), nullptr);
    // The corner is (0, 0, 2) + kU (0, 1, 0) + kU (0, 0, 1). The looser tolerance allows for
    // coordinates above a million.
    EXPECT_TRUE(Near(NetControlPoint(*plane, 1, 1), GkVector3d(0, kU, 2 + kU), 1e-6));
    GkSurface* copy = nullptr;
    ASSERT_EQ(plane->Copy(ctx, copy), 1000);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), 15011);
    // The copy has a net of its own, so both planes can be deleted without sharing storage.
    EXPECT_NE(static_cast<GkPlane*>(copy)->GetQdNurbPointer(), plane->GetQdNurbPointer());
    delete copy;
    delete plane;
}

TEST_F(PlaneTest, TrimWithDomain)
{
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), Box(0, 0, 10, 5));
    ASSERT_EQ(plane->MakeNurb(), 1000);
    void* const record = plane->GetQdNurbPointer();

    GkExtent2d same = Box(0, 0, 10, 5);
    EXPECT_EQ(plane->TrimWithDomain(same), 1000);
    // Trimming to the present domain is accepted as a success and must not rebuild the net.
    EXPECT_EQ(plane->GetQdNurbPointer(), record);

    GkExtent2d outside = Box(-1, 0, 10, 5);
    // Trimming can only shrink: a low u of -1 lies outside [0, 10], so the call is refused with
    // one report and the domain stays as it was. Growing a plane is the job of AdjustSTEPUVDomain.
    EXPECT_EQ(plane->TrimWithDomain(outside), 1001);
    EXPECT_EQ(reports.Count(1001), 1);
    EXPECT_EQ(plane->GetNaturalUVDomain().m_vMin.x, 0.0);

    GkExtent2d inside = Box(2, 1, 4, 3);
    EXPECT_EQ(plane->TrimWithDomain(inside), 1000);
    EXPECT_EQ(plane->GetNaturalUVDomain().m_vMin.x, 2.0);
    EXPECT_TRUE(Near(NetControlPoint(*plane, 0, 0), GkVector3d(2, 1, 0)));
    EXPECT_TRUE(Near(NetControlPoint(*plane, 1, 1), GkVector3d(4, 3, 0)));
    delete plane;
}

TEST_F(PlaneTest, ReparameterizeKeepsEveryPointOfTheNet)
{
    GkVector3d const o(1, 0, 0), x(0, 1, 0), y(0, 0, 1);
    // The new scale is the old scale times old width over new width: 2 x 10 / 1 = 20 and 3 x 5 / 1
    // = 15. In the second case the range starts at u = 5 and v = -1, so the origin has to move by
    // -100 along X and +15 along Y to keep the points in place.
    struct Case {
        GkExtent2d to;
        double su, sv;
    } const cases[] = {
        {Box(0, 0, 1, 1), 20, 15},  // proportional: scale times (10, 5)
        {Box(5, -1, 6, 0), 20, 15}, // bounds not proportional to the old ones
    };
    for (auto const& c : cases) {
        GkPlane* plane = new (ctx) GkPlane(o, x, y, GkVector2d(2, 3), Box(0, 0, 10, 5));
        ASSERT_EQ(plane->MakeNurb(), 1000);
        GkVector3d before[4];
        GkVector2d const corners[4] = {GkVector2d(0, 0), GkVector2d(0, 5), GkVector2d(10, 0), GkVector2d(10, 5)};
        for (int k = 0; k < 4; ++k)
            plane->EvaluatePoint(corners[k], before[k]);

        ASSERT_EQ(plane->Reparameterize(c.to), 1000);
        EXPECT_DOUBLE_EQ(plane->GetUVScale().x, c.su);
        EXPECT_DOUBLE_EQ(plane->GetUVScale().y, c.sv);
        GkVector2d const lo = c.to.m_vMin, hi = c.to.m_vMax;
        // Listed in the same order as the old corners above, since the loop pairs them by index.
        GkVector2d const now[4] = {lo, GkVector2d(lo.x, hi.y), GkVector2d(hi.x, lo.y), hi};
        for (int k = 0; k < 4; ++k) {
            GkVector3d closed;
            plane->EvaluatePoint(now[k], closed);
            EXPECT_TRUE(Near(closed, before[k])) << k;
            EXPECT_TRUE(Near(NetPoint(*plane, now[k].x, now[k].y), before[k])) << k;
        }
        delete plane;
    }
    EXPECT_TRUE(reports.codes.empty());
}

TEST_F(PlaneTest, ReparameterizeToZeroWidthIsRefused)
{
    GkPlane plane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1), Box(0, 0, 1, 1));
    plane.OnStack(nullptr);
    // The new width is a divisor of the new scale, so a width of zero has to be turned down before
    // anything is changed; the scale check shows that the plane is as before.
    EXPECT_EQ(plane.Reparameterize(Box(0, 0, 0, 1)), 1007);
    EXPECT_EQ(plane.GetUVScale().x, 1.0);
}

TEST_F(PlaneTest, SwapUVExchangesAxesAndTwiceRestoresThem)
{
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(2, 3), Box(0, -1, 10, 5));
    ASSERT_EQ(plane->MakeNurb(), 1000);
    GkVector3d before;
    // The point is (1 + 4 x 2, 2 + 2 x 3, 3) = (9, 8, 3). After the swap the parameters (2, 4)
    // must give it again, with u now running along y at scale 3.
    plane->EvaluatePoint(GkVector2d(4, 2), before);

    ASSERT_EQ(plane->SwapUV(), 1000);
    GkAxis2Placement a;
    plane->GetCanonical(a);
    EXPECT_TRUE(Near(a.GetXAxis(), GkVector3d(0, 1, 0)));
    EXPECT_TRUE(Near(a.GetYAxis(), GkVector3d(1, 0, 0)));
    // Z is X x Y, so exchanging the two axes turns the normal round: (0, 1, 0) x (1, 0, 0) = (0,
    // 0, -1).
    EXPECT_TRUE(Near(a.GetZAxis(), GkVector3d(0, 0, -1)));
    EXPECT_EQ(plane->GetUVScale().x, 3.0);
    EXPECT_EQ(plane->GetUVScale().y, 2.0);
    GkExtent2d const d = plane->GetNaturalUVDomain();
    // The ranges go with their axes: v from -1 to 5 becomes the u range, and u from 0 to 10
    // becomes the v range.
    EXPECT_EQ(d.m_vMin.x, -1.0);
    EXPECT_EQ(d.m_vMax.x, 5.0);
    EXPECT_EQ(d.m_vMax.y, 10.0);
    GkVector3d swapped;
    plane->EvaluatePoint(GkVector2d(2, 4), swapped);
    EXPECT_TRUE(Near(swapped, before));
    EXPECT_TRUE(Near(NetPoint(*plane, 2, 4), before));

    ASSERT_EQ(plane->SwapUV(), 1000);
    plane->GetCanonical(a);
    EXPECT_TRUE(Near(a.GetXAxis(), GkVector3d(1, 0, 0)));
    EXPECT_TRUE(Near(a.GetYAxis(), GkVector3d(0, 1, 0)));
    EXPECT_TRUE(Near(NetPoint(*plane, 4, 2), before));
    EXPECT_TRUE(reports.codes.empty());
    delete plane;
}

TEST_F(PlaneTest, RigidAndUniformTransformsMoveTheClosedFormAndTheNet)
{
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), Box(0, 0, 2, 1));
    ASSERT_EQ(plane->MakeNurb(), 1000);
    // A quarter turn about z, then a move by (0, 0, 5): p -> (-y, x, z + 5).
    GkAxis2Placement m;
    // The axes given here are the images of the x and y directions, and the first vector is the
    // move. The scale passed beside the placement is applied before both.
    m.SetCanonical(GkVector3d(0, 0, 5), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0));
    GkVector3d const scale(2, 2, 2);
    ASSERT_EQ(plane->Transform(m, &scale), 1000);
    GkVector3d p;
    plane->EvaluatePoint(GkVector2d(2, 1), p);
    // Original point (3, 1, 0), scaled (6, 2, 0), turned (-2, 6, 0), moved.
    EXPECT_TRUE(Near(p, GkVector3d(-2, 6, 5)));
    EXPECT_TRUE(Near(NetPoint(*plane, 2, 1), GkVector3d(-2, 6, 5)));
    // The uniform scale goes into the parameter scale; the axes stay unit vectors and the domain
    // keeps its bounds.
    EXPECT_EQ(plane->GetUVScale().x, 2.0);
    GkVector3d n;
    plane->EvaluateNormal(GkVector2d(0, 0), 1, 1, n);
    EXPECT_TRUE(Near(n, GkVector3d(0, 0, 1)));
    EXPECT_TRUE(reports.codes.empty());
    delete plane;
}

// A transform moves the corners of a plane's net in place, and the net is
// then the very one a plane built afresh from the moved closed form has: the
// same corners and knots to the bit, for turns, moves, uniform scales and
// the unbounded rectangle alike.
TEST_F(PlaneTest, TransformedNetIsTheNetBuiltAfresh)
{
    struct Case {
        GkVector3d origin, x, y;
        GkVector2d scale;
        GkExtent2d domain;
        GkVector3d to, toX, toY;
        double uniform;
    };
    double const r = 1.0 / std::sqrt(2.0);
    Case const cases[] = {
        {GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1), Box(0, 0, 2, 1),
         GkVector3d(0, 0, 5), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0), 1.0},
        {GkVector3d(0.3, -2, 7), GkVector3d(0.6, 0.8, 0), GkVector3d(0, 0, 1), GkVector2d(2, 3), Box(-1.5, 0.25, 10, 5),
         GkVector3d(-4, 0.1, 2), GkVector3d(r, 0, r), GkVector3d(0, 1, 0), 0.37},
        {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector2d(0.5, 4), Box(0, 0, 1, 1),
         GkVector3d(1e3, -1e3, 3), GkVector3d(0.6, 0, -0.8), GkVector3d(0.8, 0, 0.6), 2.5},
        {GkVector3d(5, 5, 5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
         Box(-GkPlane::kUnboundedExtent, -GkPlane::kUnboundedExtent, GkPlane::kUnboundedExtent,
             GkPlane::kUnboundedExtent),
         GkVector3d(0, 0, 0), GkVector3d(0, r, r), GkVector3d(0, -r, r), 1.0},
    };
    for (Case const& c : cases) {
        GkPlane* plane = new (ctx) GkPlane(c.origin, c.x, c.y, c.scale, c.domain);
        ASSERT_EQ(plane->MakeNurb(), 1000);
        void* const record = plane->GetQdNurbPointer();
        GkAxis2Placement m;
        m.SetCanonical(c.to, c.toX, c.toY);
        GkVector3d const scale(c.uniform, c.uniform, c.uniform);
        ASSERT_EQ(plane->Transform(m, &scale), 1000);
        // The same pointer before and after shows that the net was moved in place and not
        // replaced.
        EXPECT_EQ(plane->GetQdNurbPointer(), record);
        GkSurface* copy = nullptr;
        ASSERT_EQ(plane->Copy(ctx, copy), 1000);
        GkPlane* fresh = static_cast<GkPlane*>(copy);
        // Takes the net away from the copy, which still holds the moved closed form. EnsureNet
        // then has to build a new net from that form alone, and this is the one to compare with.
        fresh->SetQdNurbPointer(nullptr, 1);
        ASSERT_EQ(fresh->EnsureNet(), 1000);
        ASSERT_NE(fresh->GetQdNurbPointer(), nullptr);
        GkExtent2d const a = plane->GkBSplineSurface::GetNaturalUVDomain();
        GkExtent2d const b = fresh->GkBSplineSurface::GetNaturalUVDomain();
        EXPECT_EQ(a.m_vMin.x, b.m_vMin.x);
        EXPECT_EQ(a.m_vMin.y, b.m_vMin.y);
        EXPECT_EQ(a.m_vMax.x, b.m_vMax.x);
        EXPECT_EQ(a.m_vMax.y, b.m_vMax.y);
        for (unsigned long i = 0; i < 2; ++i)
            for (unsigned long j = 0; j < 2; ++j) {
                GkVector3d p, q;
                double wp = 0.0, wq = 0.0;
                // This point form also hands out the weight, so that weights are compared along
                // with the corners.
                ASSERT_EQ(plane->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, j, p, wp), 1000);
                ASSERT_EQ(fresh->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, j, q, wq), 1000);
                // Exact equality, not Near: the corners moved in place must come from the same
                // arithmetic as the freshly built ones, or rounding would tell them apart.
                EXPECT_EQ(p.x, q.x);
                EXPECT_EQ(p.y, q.y);
                EXPECT_EQ(p.z, q.z);
                EXPECT_EQ(wp, wq);
            }
        delete fresh;
        delete plane;
    }
    EXPECT_TRUE(reports.codes.empty());
}

TEST_F(PlaneTest, NonUniformScaleIsReportedAndStretchesTheScale)
{
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), Box(0, 0, 1, 1));
    ASSERT_EQ(plane->MakeNurb(), 1000);
    GkVector3d const scale(2, 3, 1);
    // The default placement neither turns nor moves, so the scale is all that acts. The call
    // succeeds with 1000 and still leaves one 1003 report, so a caller who looks at the status
    // alone does not learn of the stretching.
    EXPECT_EQ(plane->Transform(GkAxis2Placement(), &scale), 1000);
    EXPECT_EQ(reports.Count(1003), 1);
    EXPECT_EQ(reports.codes.size(), 1u);
    EXPECT_DOUBLE_EQ(plane->GetUVScale().x, 2.0);
    EXPECT_DOUBLE_EQ(plane->GetUVScale().y, 3.0);
    // The corner at u = v = 1 was (1, 1, 1) and becomes (2, 3, 1).
    EXPECT_TRUE(Near(NetControlPoint(*plane, 1, 1), GkVector3d(2, 3, 1)));
    delete plane;
}

// A non-uniform scale of a tilted plane shears its parameter grid; the plane
// stays a plane holding every image point, with net and closed form in step.
TEST_F(PlaneTest, NonUniformScaleOfTiltedPlaneKeepsAPlaneThroughTheImages)
{
    GkVector3d const o(1, 2, 3);
    GkVector3d x(1, 1, 0), y(-1, 1, 1);
    x.Unitize();
    y.Unitize();
    GkPlane* plane = new (ctx) GkPlane(o, x, y, GkVector2d(1, 1), Box(0, 0, 4, 2));
    ASSERT_EQ(plane->MakeNurb(), 1000);
    GkVector3d samples[3];
    plane->EvaluatePoint(GkVector2d(0, 0), samples[0]);
    plane->EvaluatePoint(GkVector2d(4, 0), samples[1]);
    plane->EvaluatePoint(GkVector2d(1.5, 2), samples[2]);

    // Before normalizing, u along (1, 1, 0) becomes (2, 1, 0) and v along (-1, 1, 1) becomes (-2,
    // 1, 0.5). Their dot product is -3, so the images are no longer perpendicular and cannot both
    // serve as axes.
    GkVector3d const s(2, 1, 0.5);
    ASSERT_EQ(plane->Transform(GkAxis2Placement(), &s), 1000);
    EXPECT_EQ(reports.Count(1003), 1);
    EXPECT_EQ(reports.Count(1001), 0);

    GkAxis2Placement a;
    plane->GetCanonical(a);
    GkVector3d const n = a.GetZAxis();
    for (auto const& q : samples) {
        GkVector3d const image = q.Multiply(s);
        // Measures the distance of the image from the new plane along its normal. It does not ask
        // that the image keeps its old parameters, which the shearing makes impossible.
        EXPECT_NEAR((image - a.GetOrigin()).Dot(n), 0.0, 1e-12);
    }
    // The u direction follows the image of the old u direction.
    GkVector3d du = x.Multiply(s);
    du.Unitize();
    EXPECT_TRUE(Near(a.GetXAxis(), du));
    EXPECT_NEAR(a.GetXAxis().Dot(a.GetYAxis()), 0.0, 1e-15);
    GkVector3d c;
    plane->EvaluatePoint(GkVector2d(3, 1.5), c);
    // The net has to follow the squared-up closed form; corners merely scaled one by one would
    // give the sheared grid and miss this point.
    EXPECT_TRUE(Near(NetPoint(*plane, 3, 1.5), c));
    delete plane;
}

TEST_F(PlaneTest, TransformOfAStackPlaneNeedsNoNet)
{
    GkPlane plane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    plane.OnStack(nullptr);
    GkAxis2Placement m;
    m.Translate(GkVector3d(0, 0, 7));
    EXPECT_EQ(plane.Transform(m, nullptr), 1000);
    EXPECT_EQ(plane.GetQdNurbPointer(), nullptr);
    GkAxis2Placement a;
    plane.GetCanonical(a);
    EXPECT_TRUE(Near(a.GetOrigin(), GkVector3d(0, 0, 7)));
    // A zero scale component would flatten the plane: refused.
    GkVector3d const flat(1, 0, 1);
    // The zero y component is refused with 1007 before the plane changes, so the origin still
    // shows the earlier move by 7.
    EXPECT_EQ(plane.Transform(GkAxis2Placement(), &flat), 1007);
    plane.GetCanonical(a);
    EXPECT_TRUE(Near(a.GetOrigin(), GkVector3d(0, 0, 7)));
}

TEST_F(PlaneTest, StackPlaneAdjustsItsDomainWithoutANet)
{
    GkPlane plane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    plane.OnStack(nullptr);
    EXPECT_EQ(plane.AdjustSTEPUVDomain(Box(0, 0, 3, 4)), 1000);
    EXPECT_EQ(plane.IsBounded(), 1);
    EXPECT_EQ(plane.GetQdNurbPointer(), nullptr);
    // No net can be built for a plane put on the stack with a null context, so the domain edit
    // above must succeed without trying to make one.
    EXPECT_EQ(plane.MakeNurb(), 1006);
}

TEST_F(PlaneTest, ClosedFormBoxCoversTheDomainInsideTheRectangle)
{
    GkVector3d x(1, 0, 1), y(0, 1, 0);
    x.Unitize();
    GkPlane plane(GkVector3d(0, 0, 0), x, y, GkVector2d(1, 2), Box(0, 0, 4, 1));
    plane.OnStack(nullptr);
    GkExtent3d box;
    // The domain sticks out of the rectangle in u: only [1, 4] counts.
    ASSERT_EQ(plane.CalculateClosedFormBox(Box(1, 0, 9, 1), box), 1000);
    double const h = std::sqrt(0.5);
    EXPECT_TRUE(Near(box.m_vMin, GkVector3d(h, 0, h)));
    EXPECT_TRUE(Near(box.m_vMax, GkVector3d(4 * h, 2, 4 * h)));
    EXPECT_EQ(plane.GetQdNurbPointer(), nullptr);
    // This box has no overlap with the rectangle [0, 4] x [0, 1], which is answered by 1001 and
    // not by an empty box.
    EXPECT_EQ(plane.CalculateClosedFormBox(Box(5, 5, 6, 6), box), 1001);
}

TEST_F(PlaneTest, DumpTextByteForByte)
{
    GkPlane plane(GkVector3d(1, 2, 3), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0), GkVector2d(1, 1),
                  Box(-kU, -kU, kU, kU));
    plane.OnStack(nullptr);
    reports.Clear();
    plane.Dump();
    std::string const expected = "\nGkPlane =, Transform - \n"
                                 "GkAxis2Placement =\n"
                                 "       Origin =  [1.0000000000000000,2.0000000000000000,3.0000000000000000] \n"
                                 "       XAxis =  [0.0000000000000000,1.0000000000000000,0.0000000000000000] \n"
                                 "       YAxis =  [-1.0000000000000000,0.0000000000000000,0.0000000000000000] \n"
                                 "GkExtent2d Min = [-1234567.000000, -1234567.000000],  "
                                 "Max = [1234567.000000, 1234567.000000] \n";
    EXPECT_EQ(reports.Text(), expected);

    // With a net the B-spline part follows the plane's own lines.
    GkPlane* heap = new (ctx) GkPlane(plane);
    ASSERT_EQ(heap->MakeNurb(), 1000);
    reports.Clear();
    heap->Dump();
    std::string const text = reports.Text();
    EXPECT_EQ(text.compare(0, expected.size(), expected), 0);
    EXPECT_GT(text.size(), expected.size());
    delete heap;
}

namespace {

// Records the notices the plane sends itself.
struct RecordingPlane : GkPlane {
    using GkPlane::GkPlane;
    std::string ops;
    void Notify(GkNotifyOperation op, void* a, void* b) override
    {
        // One digit per notice keeps the order readable as a string: operation 3 adds "3" and
        // operation 4 adds "4". The notice is then passed on, so the plane behaves as without the
        // recorder.
        ops += char('0' + op);
        GkPlane::Notify(op, a, b);
    }
};

} // namespace

TEST_F(PlaneTest, EditsAreBracketedByBeforeAndAfterNotices)
{
    RecordingPlane plane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                         Box(0, 0, 2, 2));
    plane.OnStack(nullptr);
    GkAxis2Placement moved;
    moved.Translate(GkVector3d(1, 1, 1));
    EXPECT_EQ(plane.Transform(moved, nullptr), 1000);
    EXPECT_EQ(plane.ops, "34");

    plane.ops.clear();
    GkExtent2d outside = Box(0, 0, 3, 3);
    // The box reaches beyond [0, 2], so the trim is refused, but the before notice has already
    // gone out. The closing notice has to follow on this path too, or a listener would wait for
    // the end of an edit.
    EXPECT_EQ(plane.TrimWithDomain(outside), 1001); // refused, still closed
    EXPECT_EQ(plane.ops, "34");

    plane.ops.clear();
    EXPECT_EQ(plane.AdjustSTEPUVDomain(Box(0, 0, 2, 2)), 1000); // unchanged: no notice
    EXPECT_EQ(plane.ops, "");

    plane.ops.clear();
    EXPECT_EQ(plane.SwapUV(), 1000);
    EXPECT_EQ(plane.Reparameterize(Box(0, 0, 1, 1)), 1000);
    // Two edits give two complete pairs in a row; a nested edit would show as 3344.
    EXPECT_EQ(plane.ops, "3434");
}

// The B-spline box of a plane made without a net builds the net on demand and
// agrees with the closed form.
TEST_F(PlaneTest, BoxThroughTheNetOfAConstructorMadePlane)
{
    GkVector3d x(3, 0, 4), y(0, 1, 0);
    x.Unitize();
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(1, 1, 1), x, y, GkVector2d(1, 1), Box(0, 0, 5, 2));
    // Confirms that the constructor built no net, so the one found after the box call was made by
    // that call.
    ASSERT_EQ(plane->GetQdNurbPointer(), nullptr);
    GkExtent3d viaNet, closed;
    ASSERT_EQ(plane->CalculateBoundingBox(Box(0, 0, 5, 2), &viaNet, nullptr, nullptr), 1000);
    EXPECT_NE(plane->GetQdNurbPointer(), nullptr);
    ASSERT_EQ(plane->CalculateClosedFormBox(Box(0, 0, 5, 2), closed), 1000);
    EXPECT_TRUE(Near(viaNet.m_vMin, closed.m_vMin));
    EXPECT_TRUE(Near(viaNet.m_vMax, closed.m_vMax));
    // X is (0.6, 0, 0.8), so u = 5 adds (3, 0, 4) and v = 2 adds (0, 2, 0) to the origin (1, 1,
    // 1), giving (4, 3, 5). This fixed value guards against both boxes being wrong in the same
    // way.
    EXPECT_TRUE(Near(closed.m_vMax, GkVector3d(4, 3, 5)));
    delete plane;
}
