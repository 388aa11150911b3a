// Extending surfaces beyond their natural domain.

#include "BuildFixtures.h"
#include "support/GkTestSupport.h"
#include "surface/SurfaceFixtures.h"

#include <gtest/gtest.h>

using namespace build_fixtures;

namespace {

// Extends surfaces past their natural domain and checks where the added part lies, how it joins
// the old boundary, and that the original keeps its points. The tests build a surface, ask for an
// extension by direction, side, size and continuity, then read the new domain back from the result
// before evaluating, because the added parameter range depends on the call. UDerivatives compares
// the two sides of a seam, and ContinuedPoint supplies an independent reference point from the
// library. Status 1000 means success in these calls. Results come back through an out pointer and
// are deleted by the test.
class BSurfExtend : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// Derivatives of order 0..2 in u at (u, v), from the span that ends at u
// (side 0) or starts there (side 1).
void UDerivatives(GkBSplineSurface const& s, double u, double v, int side, GkVector3d out[3])
{
    // Nine slots hold the full 3 x 3 set of orders 0 to 2 in both directions; with order 0 in v,
    // the u derivatives fill the first three.
    GkVector3d d[9];
    // ASSERT_EQ can only be used in a function returning void, which is why the derivatives come
    // back through out.
    ASSERT_EQ(1000, s.Evaluate(GkVector2d(u, v), 2, 0, side, 1, 0, d));
    for (int i = 0; i < 3; ++i)
        out[i] = d[i];
}

// The point the original's iso curve at v reaches when its end polynomial
// is continued to u (the library's own natural continuation).
GkVector3d ContinuedPoint(GkBSplineSurface const& s, double u, double v)
{
    stacks ws;
    // Declared after ws, so it is destroyed first, while ws still exists.
    GkSpxStackHandler bracket(&ws);
    curve iso;
    U_inicur(&iso);
    N_tooscx(static_cast<surface*>(s.GetQdNurbPointer()), v, 1, &iso, &ws);
    curve out;
    // The call needs somewhere to put the continued curve, but only the point p is used.
    U_inicur(&out);
    point p{0, 0, 0};
    short flag = 0;
    N_cureve(&iso, u, &p, 4, &out, &flag, nullptr, &ws);
    return GkVector3d(p.x, p.y, p.z);
}

} // namespace

TEST_F(BSurfExtend, NaturalExtensionContinuesThePolynomial)
{
    GkBSplineSurface* s = surf_fixtures::Bicubic(ctx);
    GkBSplineSurface* e = nullptr;
    // Direction 0 is u, and side 0 is the minimum end: the checks below expect the u minimum to
    // move while the u maximum stays at 2 and the v minimum at 0.
    ASSERT_EQ(1000, s->CreateExtendedSurface(ctx, 0, 0, 0.4, (GkContinuityType)9, e));
    GkExtent2d const d = e->GetNaturalUVDomain();
    ASSERT_LT(d.GetMin().x, -0.05);
    EXPECT_DOUBLE_EQ(2.0, d.GetMax().x);
    EXPECT_DOUBLE_EQ(0.0, d.GetMin().y);
    // The original domain keeps its points.
    for (double u : {0.0, 0.3, 1.2, 2.0})
        for (double v : {0.0, 1.1, 3.0})
            EXPECT_LT(At(*e, u, v).DistanceBetween(At(*s, u, v)), 1e-6) << u << "," << v;
    // Outside, the old first span's polynomial.
    double const u = 0.5 * d.GetMin().x;
    // Half of the new minimum lies inside the added strip, since the old domain starts at u = 0.
    for (double v : {0.2, 1.7})
        EXPECT_LT(At(*e, u, v).DistanceBetween(ContinuedPoint(*s, u, v)), 1e-6) << v;
    // No break at the seam: the same derivatives from both sides.
    GkVector3d left[3], right[3];
    // u = 0 is the old boundary. Side 0 reads the added span that ends there and side 1 the
    // original span that starts there.
    UDerivatives(*e, 0.0, 1.3, 0, left);
    UDerivatives(*e, 0.0, 1.3, 1, right);
    // The allowance grows with the derivative's length, so large second derivatives are compared
    // relatively and those near zero absolutely.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(left[i].DistanceBetween(right[i]), 1e-5 * (1 + right[i].Length())) << "order " << i;
    delete e;
    delete s;
}

TEST_F(BSurfExtend, LinearExtensionOfAPlaneIsTheLargerPlane)
{
    GkBSplineSurface* plane = Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    GkBSplineSurface* e = nullptr;
    // Side 1 is the maximum end. A size of 0.5 carries the edge of the plane from x = 1 to x =
    // 1.5.
    ASSERT_EQ(1000, plane->CreateExtendedSurface(ctx, 0, 1, 0.5, (GkContinuityType)4, e));
    GkExtent2d const d = e->GetNaturalUVDomain();
    EXPECT_NEAR(1.5, At(*e, d.GetMax().x, 0.0).x, 1e-9);
    EXPECT_NEAR(0.0, At(*e, d.GetMax().x, 0.0).z, 1e-12);
    EXPECT_LT(At(*e, 0.3, 0.6).DistanceBetween(GkVector3d(0.3, 0.6, 0)), 1e-12);
    delete e;

    // All four sides.
    e = nullptr;
    // This overload takes no direction or side. Checking two opposite corners covers both
    // directions at once: each coordinate must move out by 0.25.
    ASSERT_EQ(1000, plane->CreateExtendedSurface(ctx, 0.25, (GkContinuityType)4, e));
    GkExtent2d const all = e->GetNaturalUVDomain();
    EXPECT_LT(At(*e, all.GetMin().x, all.GetMin().y).DistanceBetween(GkVector3d(-0.25, -0.25, 0)), 1e-9);
    EXPECT_LT(At(*e, all.GetMax().x, all.GetMax().y).DistanceBetween(GkVector3d(1.25, 1.25, 0)), 1e-9);
    delete e;
    delete plane;
}

TEST_F(BSurfExtend, ReflectionsJoinSmoothlyAndKeepTheOriginal)
{
    GkBSplineSurface* s = surf_fixtures::Bicubic(ctx);
    for (int continuity : {3, 5}) {
        GkBSplineSurface* e = nullptr;
        // Direction 1 is v, whose old maximum is 3.
        ASSERT_EQ(1000, s->CreateExtendedSurface(ctx, 1, 1, 0.5, (GkContinuityType)continuity, e)) << continuity;
        GkExtent2d const d = e->GetNaturalUVDomain();
        EXPECT_GT(d.GetMax().y, 3.05) << continuity;
        for (double u : {0.0, 0.9, 2.0})
            for (double v : {0.0, 2.2, 3.0})
                EXPECT_LT(At(*e, u, v).DistanceBetween(At(*s, u, v)), 1e-6) << continuity << ": " << u << "," << v;
        // Tangent direction continuous across v = 3.
        GkVector3d a[4], b[4];
        // Both calls stay on the same side in u and differ only in the v side. With order 0 in u
        // and 1 in v, entry 1 is the first v derivative.
        ASSERT_EQ(1000, e->Evaluate(GkVector2d(0.7, 3.0), 0, 1, 1, 0, 0, a));
        ASSERT_EQ(1000, e->Evaluate(GkVector2d(0.7, 3.0), 0, 1, 1, 1, 0, b));
        GkVector3d ta = a[1], tb = b[1];
        // Only the direction is compared, so the speed of the parameter may change across the
        // seam.
        ta.Unitize();
        tb.Unitize();
        EXPECT_LT(ta.DistanceBetween(tb), 1e-5) << continuity;
        delete e;
    }
    delete s;
}

TEST_F(BSurfExtend, UnknownContinuityExtendsLikeTangentContinuity)
{
    GkBSplineSurface* s = surf_fixtures::Bicubic(ctx);
    GkBSplineSurface* tangent = nullptr;
    GkBSplineSurface* other = nullptr;
    ASSERT_EQ(1000, s->CreateExtendedSurface(ctx, 0, 1, 0.3, (GkContinuityType)3, tangent));
    ASSERT_EQ(1000, s->CreateExtendedSurface(ctx, 0, 1, 0.3, (GkContinuityType)7, other));
    // The same control point count, the same domain end and the same point on the far edge
    // together show that value 7 gives the result of value 3.
    EXPECT_EQ(tangent->GetNumberControlPoints(0), other->GetNumberControlPoints(0));
    GkExtent2d const d = tangent->GetNaturalUVDomain();
    EXPECT_DOUBLE_EQ(d.GetMax().x, other->GetNaturalUVDomain().GetMax().x);
    EXPECT_LT(At(*tangent, d.GetMax().x, 1.0).DistanceBetween(At(*other, d.GetMax().x, 1.0)), 1e-12);
    delete tangent;
    delete other;
    delete s;
}

TEST_F(BSurfExtend, ClosedDirectionGivesACopy)
{
    GkBSplineSurface* cylinder = surf_fixtures::Cylinder(ctx, 2.0, 1.0);
    GkBSplineSurface* e = nullptr;
    // Side 2 asks for both ends. The cylinder closes on itself in u, so the call succeeds but the
    // domain stays [0, 1].
    ASSERT_EQ(1000, cylinder->CreateExtendedSurface(ctx, 0, 2, 1.0, (GkContinuityType)3, e));
    GkExtent2d const d = e->GetNaturalUVDomain();
    EXPECT_DOUBLE_EQ(0.0, d.GetMin().x);
    EXPECT_DOUBLE_EQ(1.0, d.GetMax().x);
    EXPECT_LT(At(*e, 0.3, 0.5).DistanceBetween(At(*cylinder, 0.3, 0.5)), 1e-14);
    delete e;
    delete cylinder;
}

TEST_F(BSurfExtend, UVExtensionStepsOutInWholeSizes)
{
    GkBSplineSurface* plane = Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    // A non-null marker: the point (0.5, 0.5) is already inside the domain, so the call must
    // succeed and set the result to null, not just leave it alone.
    GkBSplineSurface* e = reinterpret_cast<GkBSplineSurface*>(1);
    ASSERT_EQ(1000, plane->CreateUVExtendedSurface(ctx, GkVector2d(0.5, 0.5), (GkContinuityType)4, 0, 0,
                                                   GkVector2d(1, 1), e));
    EXPECT_EQ(nullptr, e);
    ASSERT_EQ(1000, plane->CreateUVExtendedSurface(ctx, GkVector2d(-2.5, 0.5), (GkContinuityType)4, 0, 0,
                                                   GkVector2d(1, 1), e));
    ASSERT_NE(nullptr, e);
    // Steps of size 1 from u = 0 reach -1, -2 and -3. The third is the first to cover -2.5, so the
    // minimum is -3 and not -2.5.
    EXPECT_NEAR(-3.0, e->GetNaturalUVDomain().GetMin().x, 1e-12);
    EXPECT_LT(At(*e, -3.0, 0.5).DistanceBetween(GkVector3d(-3, 0.5, 0)), 1e-9);
    delete e;
    // Too far for 101 steps.
    ReportCapture capture;
    // Reaching -500 in steps of 1 would take 500 of them.
    EXPECT_EQ(1001, plane->CreateUVExtendedSurface(ctx, GkVector2d(-500, 0.5), (GkContinuityType)4, 0, 0,
                                                   GkVector2d(1, 1), e));
    // Before the call e still held the address of the deleted surface, so null here shows that a
    // refusal also resets the result.
    EXPECT_EQ(nullptr, e);
    delete plane;
}

TEST_F(BSurfExtend, PointOnTheLinearExtension)
{
    GkBSplineSurface* plane = Bilinear(ctx, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0});
    GkVector3d p;
    // No surface is built here. The patch is (2u, v, 0), so u = -0.5 gives x = -1.
    ASSERT_EQ(1000, plane->EvaluatePointOnExtendedSurface(GkVector2d(-0.5, 0.5), p));
    EXPECT_LT(p.DistanceBetween(GkVector3d(-1, 0.5, 0)), 1e-12);
    delete plane;
}

TEST_F(BSurfExtend, ExtendedTrimmedSurfaceCoversTheBox)
{
    GkBSplineSurface* plane = Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    GkSurface* result = nullptr;
    // This box needs both operations: it passes the domain at the u minimum, but cuts it at u =
    // 0.5 and v = 0.25. The result's domain must be the box itself.
    ASSERT_EQ(1000, plane->CreateExtendedTrimmedSurface(ctx, GkExtent2d(GkVector2d(-0.5, 0.25), GkVector2d(0.5, 1)),
                                                        (GkContinuityType)4, result));
    ASSERT_NE(nullptr, result);
    GkExtent2d const d = result->GetNaturalUVDomain();
    EXPECT_NEAR(-0.5, d.GetMin().x, 1e-12);
    EXPECT_NEAR(0.25, d.GetMin().y, 1e-12);
    EXPECT_NEAR(0.5, d.GetMax().x, 1e-12);
    GkVector3d p;
    ASSERT_EQ(1000, result->EvaluatePoint(GkVector2d(-0.5, 0.25), p));
    EXPECT_LT(p.DistanceBetween(GkVector3d(-0.5, 0.25, 0)), 1e-9);
    delete result;
    // A box inside the domain only trims.
    result = nullptr;
    ASSERT_EQ(1000, plane->CreateExtendedTrimmedSurface(ctx, GkExtent2d(GkVector2d(0.2, 0.3), GkVector2d(0.6, 0.9)),
                                                        (GkContinuityType)3, result));
    GkExtent2d const inner = result->GetNaturalUVDomain();
    EXPECT_NEAR(0.2, inner.GetMin().x, 1e-12);
    EXPECT_NEAR(0.9, inner.GetMax().y, 1e-12);
    delete result;
    delete plane;
}

// With end weights 1 and middle weight 30, the v = 1 row has the weight 1 + 58u - 58u². A tenth
// past either end that is 1 - 5.8 - 0.58 = -5.38, while along v = 0 it stays 1 everywhere.
TEST_F(BSurfExtend, FailedNaturalExtensionLeavesTheRecord)
{
    // Middle weights 1 at v = 0 and 30 at v = 1: the sample iso curves near
    // v = 0 extend, but the continued weights of the v = 1 row turn negative,
    // and the routine must hand the record back as it was.
    GkTA<GkVector3d> pts = Points({{0, 0, 0}, {0, 1, 0}, {0.5, 0, 0.5}, {0.5, 1, 0.5}, {1, 0, 0}, {1, 1, 0}});
    GkTA<double> w = Array<double>({1, 1, 1, 30, 1, 1});
    GkTA<unsigned long> um = Array<unsigned long>({3, 3});
    GkTA<unsigned long> vm = Array<unsigned long>({2, 2});
    GkTA<double> k = Array<double>({0, 1});
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 2, 1, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, k, k,
                                                      GK_KNOT_TYPE_GENERAL, &w, nullptr, s));
    stacks ws;
    GkSpxStackHandler bracket(&ws);
    surface* copy = my_create_spx_surface(*s, &ws);
    ASSERT_NE(nullptr, copy);
    // This copies the struct and its pointers, not the net they lead to. The corner is therefore
    // saved by value as well, so a write into the net in place would also show.
    surface const before = *copy;
    cpoint const corner = copy->net->rows[0][0];
    // The same record is passed as input and output, which is what makes restoring it on failure
    // matter.
    ASSERT_EQ(1, my_N_surxsd(copy, 1.0, 1, 1, 4, copy, &ws, &ws));
    EXPECT_EQ(5, E_errtyp());
    EXPECT_EQ(before.net, copy->net);
    EXPECT_EQ(before.knotvector_u, copy->knotvector_u);
    EXPECT_EQ(2, copy->net->last_u);
    EXPECT_EQ(corner.x, copy->net->rows[0][0].x);
    // Bad arguments are refused with the record untouched.
    EXPECT_EQ(1, my_N_surxsd(copy, 1.0, 3, 1, 4, copy, &ws, &ws));
    EXPECT_EQ(1, my_N_surxsd(copy, 1.0, 1, 1, 5, copy, &ws, &ws));
    EXPECT_EQ(before.net, copy->net);
    delete s;
}

TEST_F(BSurfExtend, RationalArcReflectsOntoItsOwnCircle)
{
    // A quarter of the cylinder of radius 2 (rational quadratic in u, linear in v).
    double const h = std::sqrt(0.5);
    // The control points (2, 0), (2, 2), (0, 2) with middle weight sqrt(0.5), the cosine of 45
    // degrees, give an exact quarter circle.
    GkTA<GkVector3d> pts = Points({{2, 0, 0}, {2, 0, 1}, {2, 2, 0}, {2, 2, 1}, {0, 2, 0}, {0, 2, 1}});
    GkTA<double> w = Array<double>({1, 1, h, h, 1, 1});
    GkTA<unsigned long> um = Array<unsigned long>({3, 3});
    GkTA<unsigned long> vm = Array<unsigned long>({2, 2});
    GkTA<double> k = Array<double>({0, 1});
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 2, 1, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, k, k,
                                                      GK_KNOT_TYPE_GENERAL, &w, nullptr, s));
    for (int continuity : {3, 5}) {
        GkBSplineSurface* e = nullptr;
        ASSERT_EQ(1000, s->CreateExtendedSurface(ctx, 0, 2, 1.0, (GkContinuityType)continuity, e)) << continuity;
        GkExtent2d const d = e->GetNaturalUVDomain();
        EXPECT_LT(d.GetMin().x, -0.05) << continuity;
        EXPECT_GT(d.GetMax().x, 1.05) << continuity;
        // The tangent reflection mirrors the arc onto its own circle.
        for (double f : {0.0, 0.1, 0.5, 0.9, 1.0}) {
            // f runs over the whole extended domain, so the samples fall in both added parts as
            // well as the original arc.
            GkVector3d const p = At(*e, d.GetMin().x + f * (d.GetMax().x - d.GetMin().x), 0.5);
            if (continuity == 3)
                EXPECT_NEAR(2.0, std::hypot(p.x, p.y), 1e-3) << continuity << " at " << f;
            EXPECT_NEAR(0.5, p.z, 1e-9);
        }
        // Curvature at the old boundary, from both sides: that of the circle.
        for (double seam : {0.0, 1.0}) {
            double kappa[2];
            for (int side = 0; side < 2; ++side) {
                GkVector3d der[3];
                UDerivatives(*e, seam, 0.5, side, der);
                // The operator * is the cross product here. |S' x S''| / |S'|³ does not depend on
                // the parametrization, so the two sides can be compared even if their speeds
                // differ; radius 2 gives 0.5.
                kappa[side] = (der[1] * der[2]).Length() / std::pow(der[1].Length(), 3);
            }
            EXPECT_NEAR(0.5, kappa[0], 1e-6) << continuity << " seam " << seam;
            EXPECT_NEAR(0.5, kappa[1], 1e-6) << continuity << " seam " << seam;
        }
        for (double u : {0.0, 0.4, 1.0})
            EXPECT_LT(At(*e, u, 0.3).DistanceBetween(At(*s, u, 0.3)), 1e-6) << continuity << " at " << u;
        delete e;
    }
    delete s;
}

TEST_F(BSurfExtend, CollapsedBoundaryIsNotExtended)
{
    // A triangle: the v = 0 boundary collapses to the origin (like a cone's apex).
    GkBSplineSurface* s = Bilinear(ctx, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0});
    GkBSplineSurface* e = nullptr;
    // Both v ends are requested. The call still succeeds, leaving the collapsed end at 0 and
    // moving only the other one.
    ASSERT_EQ(1000, s->CreateExtendedSurface(ctx, 1, 2, 0.5, (GkContinuityType)4, e));
    GkExtent2d const d = e->GetNaturalUVDomain();
    EXPECT_DOUBLE_EQ(0.0, d.GetMin().y);
    EXPECT_GT(d.GetMax().y, 1.1);
    EXPECT_LT(At(*e, 0.5, 0.0).DistanceBetween(GkVector3d(0, 0, 0)), 1e-12);
    delete e;
    delete s;
}
