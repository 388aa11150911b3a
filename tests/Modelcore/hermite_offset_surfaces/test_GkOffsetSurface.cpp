// The offset of a plane is the parallel plane at the offset distance, with
// the plane's own tangents and no curvature; nesting and refusals follow.

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each coordinate is compared on its own, so the tolerance bounds an axis and not the distance. A
// tolerance of 0.0 passes only for exactly equal coordinates.
void ExpectNear(const GkVector3d& a, const GkVector3d& b, double tol)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

// The initialisers run in declaration order: the context comes before the surfaces allocated from
// it, and the plane and d before the offset that takes them.
class OffsetOfPlane : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Built with 0 as its last argument, the offset leaves the plane to the fixture. It is
        // deleted first, so it does not outlive its base.
        delete offset;
        delete plane;
    }

    GkContext ctx{1000, 200, 200, 200};
    // Tilted about X so the normal is (0, -sin 30, cos 30).
    double const c = std::cos(3.141592653589793 / 6), s = std::sin(3.141592653589793 / 6);
    // The normal is xa cross ya: (1, 0, 0) x (0, c, s) = (0, -s, c). A positive distance therefore
    // moves points along it.
    GkVector3d const origin{1, 2, 3}, xa{1, 0, 0}, ya{0, c, s}, normal{0, -s, c};
    GkPlane* plane = new (ctx) GkPlane(origin, xa, ya, GkVector2d(1, 1),
                                       GkExtent2d(GkVector2d(-5, -5), GkVector2d(5, 5)));
    double const d = 2.5;
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(d, *plane, 0);
};

TEST_F(OffsetOfPlane, PointsLieOnParallelPlaneAtDistance)
{
    double const uvs[][2] = {{0, 0}, {1.5, -2}, {-4, 3.25}, {5, 5}};
    for (auto const& t : uvs) {
        GkVector2d const uv(t[0], t[1]);
        GkVector3d base, off;
        ASSERT_EQ(1000, plane->EvaluatePoint(uv, base));
        ASSERT_EQ(1000, offset->EvaluatePoint(uv, off));
        ExpectNear(off, base + d * normal, 1e-12);
        // The distance is signed. Any base point minus origin lies in the plane and adds nothing
        // to the dot product, so an offset to the wrong side would give -2.5 here.
        EXPECT_NEAR((off - origin).Dot(normal), d, 1e-12);
    }
}

TEST_F(OffsetOfPlane, DerivativesAreThePlanes)
{
    GkVector2d const uv(0.5, -1.0);
    // Orders 0 to 2 in both directions need 3 x 3 entries, with the entry for u order i and v
    // order j at 3 * i + j.
    GkVector3d base[9], off[9];
    ASSERT_EQ(1000, plane->Evaluate(uv, 2, 2, 1, 1, 1, base));
    ASSERT_EQ(1000, offset->Evaluate(uv, 2, 2, 1, 1, 1, off));
    ExpectNear(off[0], base[0] + d * normal, 1e-12);
    // In turn these are v, vv, u, uv and uu. Entries 5, 7 and 8 have a total order above 2 and are
    // not compared, because the triangular flag is 1. The normal of a plane is constant, so the
    // offset adds nothing to any derivative.
    for (int i : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE(i);
        ExpectNear(off[i], base[i], 1e-12);
    }
}

TEST_F(OffsetOfPlane, OrdersOneOneTotalOrderLeavesMixedEntryUntouched)
{
    // A non-zero marker tells an entry left alone from one written as zero, which is the true
    // mixed derivative of a plane.
    GkVector3d const marker(7, 7, 7);
    GkVector3d off[4] = {marker, marker, marker, marker};
    ASSERT_EQ(1000, offset->Evaluate(GkVector2d(0, 0), 1, 1, 1, 1, 1, off));
    // Entry 3 is 1 * 2 + 1, the uv derivative. Its total order 2 exceeds 1, so it is skipped with
    // the triangular flag set and written once the flag is 0 below.
    ExpectNear(off[3], marker, 0.0);
    ASSERT_EQ(1000, offset->Evaluate(GkVector2d(0, 0), 1, 1, 1, 1, 0, off));
    ExpectNear(off[3], GkVector3d(0, 0, 0), 1e-12);
}

TEST_F(OffsetOfPlane, OrderAboveTwoRefused)
{
    GkVector3d off[16];
    EXPECT_EQ(1001, offset->Evaluate(GkVector2d(0, 0), 3, 0, 1, 1, 0, off));
}

TEST_F(OffsetOfPlane, OutsideDomainClampedWithoutExtension)
{
    GkVector3d edge, beyond;
    // The plane's u range ends at 5, so u = 9 must give the same point as u = 5 with v unchanged.
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(5, 1), edge));
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(9, 1), beyond));
    ExpectNear(beyond, edge, 1e-12);
}

TEST_F(OffsetOfPlane, OffsetOfOffsetSumsDistancesThirdLevelFails)
{
    // The distances add with their signs: 2.5 - 1.0 puts this surface 1.5 from the plane. The
    // third level can still be constructed; the refusal comes from evaluating it.
    GkOffsetSurface* twice = new (ctx) GkOffsetSurface(-1.0, *offset, 0);
    GkOffsetSurface* thrice = new (ctx) GkOffsetSurface(1.0, *twice, 0);
    GkVector3d base, p;
    ASSERT_EQ(1000, plane->EvaluatePoint(GkVector2d(1, 1), base));
    ASSERT_EQ(1000, twice->EvaluatePoint(GkVector2d(1, 1), p));
    ExpectNear(p, base + (d - 1.0) * normal, 1e-12);
    EXPECT_EQ(1001, thrice->EvaluatePoint(GkVector2d(1, 1), p));
    delete thrice;
    delete twice;
}

TEST_F(OffsetOfPlane, ZeroDistanceIsTheBase)
{
    offset->SetOffsetDistance(0.0);
    GkVector3d base, p;
    ASSERT_EQ(1000, plane->EvaluatePoint(GkVector2d(-2, 3), base));
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(-2, 3), p));
    ExpectNear(p, base, 0.0);
}

} // namespace

namespace {

// z = u^2 + u v - v^2 / 2 over [-1, 1]^2: every derivative up to order 2 is
// non-zero, so the offset exercises all normal-derivative terms.
class Paraboloid : public GkSurface {
public:
    // Fills a grid with stride vOrder + 1, one row for each u order. The side and triangular
    // arguments are ignored, so mixed entries above the total order are written too and the
    // caller's array must hold the full grid.
    long Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int, int, int,
                  GkVector3d* d) const override
    {
        double const u = uv[0], v = uv[1];
        GkVector3d const zero(0, 0, 0);
        for (unsigned long i = 0; i <= uOrder; ++i)
            for (unsigned long j = 0; j <= vOrder; ++j)
                d[i * (vOrder + 1) + j] = zero;
        // Drops entries outside the requested orders. EvaluatePoint relies on this: it passes a
        // single vector with orders 0 and 0, so only d[0] may be written.
        auto put = [&](unsigned long i, unsigned long j, const GkVector3d& x) {
            if (i <= uOrder && j <= vOrder)
                d[i * (vOrder + 1) + j] = x;
        };
        // At (0.1, 0.2), for example, the height is 0.01 + 0.02 - 0.02 = 0.01, with slopes 0.4 in
        // u and -0.1 in v.
        put(0, 0, GkVector3d(u, v, u * u + u * v - 0.5 * v * v));
        put(1, 0, GkVector3d(1, 0, 2 * u + v));
        put(0, 1, GkVector3d(0, 1, u - v));
        put(2, 0, GkVector3d(0, 0, 2));
        put(1, 1, GkVector3d(0, 0, 1));
        put(0, 2, GkVector3d(0, 0, -1));
        return 1000;
    }
    long EvaluateSimple(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                        int triangular, GkVector3d* d) const override
    {
        return Evaluate(uv, uOrder, vOrder, sideU, sideV, triangular, d);
    }
    long EvaluatePoint(const GkVector2d& uv, GkVector3d& p) const override { return Evaluate(uv, 0, 0, 1, 1, 0, &p); }
    GkExtent2d GetNaturalUVDomain() const override { return GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)); }
};

// Central differences of the offset points check the closed-form derivatives.
TEST(OffsetOfCurvedSurface, DerivativesMatchDifferences)
{
    GkContext ctx{1000, 200, 200, 200};
    Paraboloid* base = new (ctx) Paraboloid();
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(0.75, *base, 0);
    // The samples stay well inside [-1, 1], so the difference steps below do not reach the edge of
    // the domain, where clamping would spoil them.
    double const uvs[][2] = {{0.1, 0.2}, {-0.6, 0.4}, {0.5, -0.7}};
    for (auto const& t : uvs) {
        GkVector2d const uv(t[0], t[1]);
        GkVector3d p, b;
        ASSERT_EQ(1000, offset->EvaluatePoint(uv, p));
        ASSERT_EQ(1000, base->EvaluatePoint(uv, b));
        EXPECT_NEAR((p - b).Length(), 0.75, 1e-12);
        GkVector3d der[9];
        ASSERT_EQ(1000, offset->Evaluate(uv, 2, 2, 1, 1, 1, der));
        ExpectNear(der[0], p, 1e-12);
        // Second differences divide by h * h = 1e-8, which magnifies rounding of about 1e-16 to
        // about 1e-8. Hence their looser tolerance of 1e-4 against 1e-7 for first differences.
        double const h = 1e-4;
        auto P = [&](double du, double dv) {
            GkVector3d q;
            EXPECT_EQ(1000, offset->EvaluatePoint(GkVector2d(uv[0] + du, uv[1] + dv), q));
            return q;
        };
        SCOPED_TRACE(t[0]);
        ExpectNear(der[3], (P(h, 0) - P(-h, 0)) / (2 * h), 1e-7);
        ExpectNear(der[1], (P(0, h) - P(0, -h)) / (2 * h), 1e-7);
        ExpectNear(der[6], (P(h, 0) - 2.0 * p + P(-h, 0)) / (h * h), 1e-4);
        ExpectNear(der[2], (P(0, h) - 2.0 * p + P(0, -h)) / (h * h), 1e-4);
        ExpectNear(der[4], (P(h, h) - P(h, -h) - P(-h, h) + P(-h, -h)) / (4 * h * h), 1e-4);
    }
    delete offset;
    delete base;
}

} // namespace

namespace {

// The z = 0 plane through a linear map of (u, v) whose columns are flipped
// by Reverse and exchanged by SwapUV, as a reparameterised plane would be.
class LinearPatch : public GkSurface {
public:
    long Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int, int, int,
                  GkVector3d* d) const override
    {
        for (unsigned long i = 0; i <= uOrder; ++i)
            for (unsigned long j = 0; j <= vOrder; ++j)
                d[i * (vOrder + 1) + j] = GkVector3d(0, 0, 0);
        d[0] = uv[0] * cols[0] + uv[1] * cols[1];
        // This is row 1, column 0. With vOrder 0 it is d[1], which the vOrder test below keeps
        // from being overwritten by the v derivative.
        if (uOrder >= 1)
            d[vOrder + 1] = cols[0];
        if (vOrder >= 1)
            d[1] = cols[1];
        return 1000;
    }
    long EvaluateSimple(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                        int triangular, GkVector3d* d) const override
    {
        return Evaluate(uv, uOrder, vOrder, sideU, sideV, triangular, d);
    }
    long EvaluatePoint(const GkVector2d& uv, GkVector3d& p) const override { return Evaluate(uv, 0, 0, 1, 1, 0, &p); }
    GkExtent2d GetNaturalUVDomain() const override { return GkExtent2d(GkVector2d(-2, -2), GkVector2d(2, 2)); }
    // The direction serves directly as the column index, so it must be 0 or 1. Negating one column
    // turns cols[0] x cols[1] round, and the domain, symmetric about zero, stays valid.
    long Reverse(GkSurfParamType direction) override
    {
        cols[direction] = -cols[direction];
        return 1000;
    }
    long SwapUV() override
    {
        GkVector3d const t = cols[0];
        cols[0] = cols[1];
        cols[1] = t;
        return 1000;
    }
    // Only the first scale factor is used and the placement is ignored. A non-uniform scale is
    // accepted here, so its refusal in the test below has to come from the offset surface.
    long Transform(const GkAxis2Placement&, const GkVector3d* scale) override
    {
        if (scale) {
            cols[0] = (*scale)[0] * cols[0];
            cols[1] = (*scale)[0] * cols[1];
        }
        return 1000;
    }
    GkVector3d cols[2] = {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)};
};

// Reversing or swapping turns the base's normal over; the offset must stay
// where it was, so its points move only by the reparameterisation.
TEST(OffsetEdits, ReverseAndSwapKeepTheOffsetSide)
{
    GkContext ctx{1000, 200, 200, 200};
    LinearPatch* plane = new (ctx) LinearPatch();
    // The last argument 1 hands the base over, so this offset may edit it and the test does not
    // delete it. The borrowed one, made with 0, shares the base but must refuse edits.
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(1.5, *plane, 1);
    GkOffsetSurface* borrowed = new (ctx) GkOffsetSurface(1.5, *plane, 0);
    GkVector3d p;
    ASSERT_EQ(1000, offset->Reverse(GK_SURF_PARAM_U));
    // The base normal is now -z, and -1.5 along -z is still z = 1.5. The swap below turns the
    // normal back to +z, so the distance returns to 1.5.
    EXPECT_EQ(-1.5, offset->GetOffsetDistance());
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(0.5, 0.25), p));
    EXPECT_NEAR(p[2], 1.5, 1e-12);
    ASSERT_EQ(1000, offset->SwapUV());
    EXPECT_EQ(1.5, offset->GetOffsetDistance());
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(0.5, 0.25), p));
    EXPECT_NEAR(p[2], 1.5, 1e-12);
    EXPECT_EQ(1001, borrowed->SwapUV());
    EXPECT_EQ(1.5, borrowed->GetOffsetDistance());
    // The borrowed offset goes first, while the base it refers to still exists.
    delete borrowed;
    delete offset;
}

} // namespace

namespace {

TEST(OffsetEdits, TransformScalesDistanceOnlyUniformly)
{
    GkContext ctx{1000, 200, 200, 200};
    LinearPatch* base = new (ctx) LinearPatch();
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(1.5, *base, 1);
    GkOffsetSurface* borrowed = new (ctx) GkOffsetSurface(1.5, *base, 0);
    GkAxis2Placement const identity;
    GkVector3d const skew(2, 2, 3), uniform(2, 2, 2);
    // The scale here is uniform, so the refusal is due to the borrowed base alone.
    EXPECT_EQ(1001, borrowed->Transform(identity, &uniform));
    EXPECT_EQ(1001, offset->Transform(identity, &skew));
    EXPECT_EQ(1.5, offset->GetOffsetDistance());
    ASSERT_EQ(1000, offset->Transform(identity, &uniform));
    EXPECT_EQ(3.0, offset->GetOffsetDistance());
    GkVector3d p;
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(0.5, 0.25), p));
    // The base point (0.5, 0.25) doubles to (1.0, 0.5) and the distance to 3.0. Had the refused
    // skew scale reached the base, x would be 2.0.
    ExpectNear(p, GkVector3d(1.0, 0.5, 3.0), 1e-12);
    delete borrowed;
    delete offset;
}

} // namespace
