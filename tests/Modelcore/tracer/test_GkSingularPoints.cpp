// Tangent and branch points of the advanced intersector, on hand-made
// second-order contact data: plane against cylinder, sphere and saddle;
// spheres and cylinders against each other.

#include "GkAdvSurfaceIntersector.h"
#include "GkBSplineSurface.h"
#include "GkConic.h"
#include "GkContext.h"
#include "GkSurfaceIntersector.h"
#include "support/GkTestSupport.h"
#include "../ssi/SsiFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ssi_fixtures;

namespace {

struct Local {
    GkVector3d su, sv, suu, svv, n;
};

void Put(GkTsectPnt& p, int s, const Local& l)
{
    p.m_vDerivs[s][1][0] = l.su;
    p.m_vDerivs[s][0][1] = l.sv;
    p.m_vDerivs[s][2][0] = l.suu;
    p.m_vDerivs[s][0][2] = l.svv;
    p.m_vDerivs[s][1][1] = GkVector3d(0, 0, 0);
    p.m_vDerivs[s][2][2] = l.n;
}

GkBSplineSurface* Patch(GkContext const& ctx)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            points.Add(GkVector3d(2.0 * i - 1.0, 2.0 * j - 1.0, 0));
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> m = Counts({2, 2});
    GkTA<double> k = Doubles({-1, 1});
    GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

struct SingularTest : ::testing::Test {
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> a{Patch(ctx)}, b{Patch(ctx)};
    GkExtent2d box{GkVector2d(-1, -1), GkVector2d(1, 1)};
    const GkVector3d X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1}, O{0, 0, 0};
    Local Plane() const { return {X, Y, O, O, Z}; }
};

TEST_F(SingularTest, ContactKinds)
{
    double const r = 2.0;
    struct Case {
        const char* name;
        Local s1, s2;
        int type;
        GkVector3d axis; // expected tangent up to sign; zero: no tangent checked
    } const cases[] = {
        // Cylinder along x touching the plane along a ruling.
        {"plane-cylinder", Plane(), {X, Y * r, O, Z * r, Z}, GK_TPT_TANGENTIAL, X},
        {"plane-sphere", Plane(), {X, Y, Z * (1 / r), Z * (1 / r), Z}, GK_TPT_ISOLATED, O},
        // Spheres touching from opposite sides.
        {"spheres-outside", {X, Y, Z * -1.0, Z * -1.0, Z}, {X, Y, Z, Z, Z}, GK_TPT_ISOLATED, O},
        // Equal cylinders along x, one below and one above the contact line.
        {"cylinders-parallel", {X, Y * r, O, Z * -r, Z}, {X, Y * r, O, Z * r, Z}, GK_TPT_TANGENTIAL, X},
        // The same sphere from both sides: equal curvatures, no direction.
        {"osculating", {X, Y, Z, Z, Z}, {X, Y, Z, Z, Z}, GK_TPT_DEGENERATE, O},
    };
    for (auto const& c : cases) {
        GkAdvSurfaceIntersector ssi(*a, box, *b, box);
        GkTsectPnt p;
        Put(p, 0, c.s1);
        Put(p, 1, c.s2);
        ASSERT_EQ(1000, ssi.ComputeSingularityPoint(nullptr, p)) << c.name;
        EXPECT_EQ(c.type, p.m_lPointType) << c.name;
        if (c.axis.LengthSquared() > 0)
            EXPECT_NEAR(1.0, std::fabs(p.m_vTangent.Dot(c.axis)), 1e-9) << c.name;
    }
}

TEST_F(SingularTest, SaddleOnAPlaneBranchesAlongItsAsymptotes)
{
    GkAdvSurfaceIntersector ssi(*a, box, *b, box);
    GkTsectPnt p;
    Put(p, 0, Plane());
    Put(p, 1, {X, Y, Z * 2.0, Z * -2.0, Z}); // z = x^2 - y^2
    ASSERT_EQ(1000, ssi.ComputeSingularityPoint(nullptr, p));
    EXPECT_EQ(GK_TPT_BRANCH, p.m_lPointType);
    EXPECT_NEAR(std::sqrt(0.5), std::fabs(p.m_vTangent.x), 1e-6);
    EXPECT_NEAR(std::sqrt(0.5), std::fabs(p.m_vTangent.y), 1e-6);
    EXPECT_NEAR(0.0, p.m_vTangent.z, 1e-12);

    // At a corner of both boxes only the direction into them is taken.
    GkTsectPnt q = p;
    q.m_lPointType = 0;
    q.m_vUV[0][0] = GkVector2d(-1, -1);
    q.m_vUV[1][0] = GkVector2d(-1, -1);
    ASSERT_EQ(1000, ssi.ComputeSingularityPoint(nullptr, q));
    EXPECT_GT(q.m_vTangent.x, 0.0);
    EXPECT_GT(q.m_vTangent.y, 0.0);
}

TEST_F(SingularTest, DupinIndicatrixConics)
{
    GkAdvSurfaceIntersector ssi(*a, box, *b, box);
    GkTA<GkConic*> pos(ctx), neg(ctx);
    GkObjsDelete<GkConic*> gp(&pos), gn(&neg);
    GkVector3d e1, e2;
    double k1 = 0, k2 = 0;
    GkTsectPnt p;
    Put(p, 0, Plane());
    ASSERT_EQ(1000, ssi.MakeDupin(&p.m_vDerivs[0][0][0], Z, pos, neg, e1, e2, k1, k2));
    EXPECT_EQ(0u, pos.GetSize());
    EXPECT_EQ(0u, neg.GetSize());

    // A saddle: two branches in each list; against the opposite normal the
    // lists trade places with the curvature signs.
    Put(p, 0, {X, Y, Z * 4.0, Z * -1.0, Z});
    ASSERT_EQ(1000, ssi.MakeDupin(&p.m_vDerivs[0][0][0], Z, pos, neg, e1, e2, k1, k2));
    EXPECT_NEAR(4.0, k1, 1e-12);
    EXPECT_NEAR(-1.0, k2, 1e-12);
    ASSERT_EQ(2u, pos.GetSize());
    ASSERT_EQ(2u, neg.GetSize());
    EXPECT_EQ(GK_CONIC_HYPERBOLA, pos[0]->GetConicType());
    EXPECT_DOUBLE_EQ(0.5, pos[0]->GetA());
    EXPECT_DOUBLE_EQ(1.0, pos[0]->GetB());
    EXPECT_DOUBLE_EQ(1.0, neg[0]->GetA());
    for (unsigned long i = 0; i < pos.GetSize(); ++i)
        delete pos[i];
    for (unsigned long i = 0; i < neg.GetSize(); ++i)
        delete neg[i];
    ASSERT_EQ(1000, ssi.MakeDupin(&p.m_vDerivs[0][0][0], -Z, pos, neg, e1, e2, k1, k2));
    EXPECT_NEAR(-4.0, k1, 1e-12);
    EXPECT_EQ(2u, neg.GetSize());

    // A curvature ratio above 1000 flattens the smaller one: two lines.
    for (unsigned long i = 0; i < pos.GetSize(); ++i)
        delete pos[i];
    for (unsigned long i = 0; i < neg.GetSize(); ++i)
        delete neg[i];
    Put(p, 0, {X, Y, Z * 1.0, Z * 1e-4, Z});
    ASSERT_EQ(1000, ssi.MakeDupin(&p.m_vDerivs[0][0][0], Z, pos, neg, e1, e2, k1, k2));
    EXPECT_EQ(0.0, k2);
    ASSERT_EQ(2u, pos.GetSize());
    EXPECT_EQ(GK_CONIC_LINE, pos[0]->GetConicType());
    EXPECT_DOUBLE_EQ(1.0, pos[0]->GetA());
}

} // namespace

namespace {

// Counts the contact analyses and the kinds they gave.
class CountingIntersector : public GkAdvSurfaceIntersector {
public:
    using GkAdvSurfaceIntersector::GkAdvSurfaceIntersector;
    long ComputeSingularityPoint(GkVector2d* uv, GkTsectPnt& point) override
    {
        long const status = GkAdvSurfaceIntersector::ComputeSingularityPoint(uv, point);
        if (status == 1000 && point.m_lPointType == GK_TPT_BRANCH)
            ++branches;
        ++calls;
        return status;
    }
    int calls = 0, branches = 0;
};

// Two cylinders of radius 1 crossing at right angles meet in two ellipses in
// the planes x = z and x = -z, which cross where the cylinders touch, at
// (0, +-1, 0). Marching passes through those branch points.
TEST_F(SingularTest, EqualCylindersCrossThroughBranchPoints)
{
    std::unique_ptr<GkBSplineSurface> c1(
        Cylinder(ctx, 1.0, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), -2.0, 2.0));
    std::unique_ptr<GkBSplineSurface> c2(
        Cylinder(ctx, 1.0, GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), -2.0, 2.0));
    ASSERT_TRUE(c1 && c2);
    CountingIntersector ssi(*c1, c1->GetNaturalUVDomain(), *c2, c2->GetNaturalUVDomain());
    GkTA<GkCurve*> curves(ctx), uv1(ctx), uv2(ctx);
    GkTA<GkTsectCurveType> types(ctx);
    GkTA<double> values(ctx);
    GkObjsDelete<GkCurve*> g1(&curves), g2(&uv1), g3(&uv2);
    double const tol = 1e-5;
    ASSERT_EQ(1000, ssi.DoIntersection(ctx, &tol, nullptr, &curves, &uv1, &uv2, &types, &values));
    ASSERT_GE(curves.GetSize(), 1u);
    int nearBranch = 0;
    for (unsigned long k = 0; k < curves.GetSize(); ++k) {
        GkExtent1d const I = curves[k]->GetNaturalInterval();
        for (int i = 0; i <= 40; ++i) {
            GkVector3d p;
            ASSERT_EQ(1000, curves[k]->EvaluatePoint(I.GetMin() + (I.GetMax() - I.GetMin()) * i / 40, p));
            EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-3) << k;
            EXPECT_NEAR(1.0, std::hypot(p.y, p.z), 1e-3) << k;
            EXPECT_NEAR(std::fabs(p.x), std::fabs(p.z), 2e-3) << k;
            if (std::fabs(std::fabs(p.y) - 1.0) < 1e-2)
                ++nearBranch;
        }
    }
    EXPECT_GT(nearBranch, 0);
    // The contact analysis ran at the touching points and found branches.
    EXPECT_GT(ssi.branches, 0);
}

} // namespace
