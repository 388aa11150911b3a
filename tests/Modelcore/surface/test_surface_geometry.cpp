// Differential geometry of surfaces checked by hand on a cylinder and a
// sphere given as rational B-splines: normals, curvature, degenerate points,
// tangent-plane mapping, closure.

#include "GkBSplineSurface.h"
#include "../../../Modelcore/src/GkBSplineSurfaceInternal.h"
#include "GkContext.h"
#include "GkSurface.h"
#include "support/GkTestSupport.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace surf_fixtures;

namespace {

class SurfaceGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        cylinder = Cylinder(ctx, 2.0, 3.0);
        sphere = Sphere(ctx, 1.5);
        ASSERT_NE(nullptr, cylinder);
        ASSERT_NE(nullptr, sphere);
    }
    void TearDown() override
    {
        delete cylinder;
        delete sphere;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* cylinder = nullptr;
    GkBSplineSurface* sphere = nullptr;
};

void ExpectNear(GkVector3d const& a, GkVector3d const& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST_F(SurfaceGeometry, FixturesLieOnTheirShapes)
{
    for (double u : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
        for (double v : {0.0, 0.3, 0.5, 0.9, 1.0}) {
            GkVector3d p;
            ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(u, v), p));
            EXPECT_NEAR(2.0, std::hypot(p.x, p.y), 1e-12);
            EXPECT_NEAR(3.0 * v, p.z, 1e-12);
            ASSERT_EQ(1000, sphere->EvaluatePoint(GkVector2d(u, v), p));
            EXPECT_NEAR(1.5, p.Length(), 1e-12);
        }
    }
}

TEST_F(SurfaceGeometry, CylinderCurvatureIsOneOverRadiusAcrossAndZeroAlong)
{
    for (double u : {0.05, 0.3, 0.62}) {
        GkVector2d const uv(u, 0.4);
        double K, H, k1, k2;
        GkVector3d I, II, e1, e2;
        ASSERT_EQ(1000, cylinder->EvaluateGeometric(uv, 1, 1, K, H, k1, k2, I, II, e1, e2));
        // The normal points away from the axis, so the surface bends away
        // from it: the curvature across is -1/r.
        EXPECT_NEAR(0.0, k1, 1e-9);
        EXPECT_NEAR(-0.5, k2, 1e-9);
        EXPECT_NEAR(0.0, K, 1e-9);
        EXPECT_NEAR(-0.25, H, 1e-9);
        // e1 runs along the axis, e2 around it; (e1, e2, n) is right-handed.
        EXPECT_NEAR(1.0, std::fabs(e1.z), 1e-9);
        EXPECT_NEAR(0.0, e2.z, 1e-9);
        GkVector3d n;
        ASSERT_EQ(1000, cylinder->EvaluateNormal(uv, 1, 1, n));
        EXPECT_GT((e1 * e2).Dot(n), 0.0);
    }
}

TEST_F(SurfaceGeometry, SphereCurvatureIsOneOverRadiusEverywhereAwayFromThePoles)
{
    for (double u : {0.1, 0.45, 0.9}) {
        for (double v : {0.2, 0.5, 0.77}) {
            double K, H, k1, k2;
            GkVector3d I, II, e1, e2;
            ASSERT_EQ(1000, sphere->EvaluateGeometric(GkVector2d(u, v), 1, 1, K, H, k1, k2, I, II, e1, e2));
            EXPECT_NEAR(1.0 / 1.5, std::fabs(k1), 1e-8);
            EXPECT_NEAR(1.0 / 1.5, std::fabs(k2), 1e-8);
            EXPECT_NEAR(1.0 / (1.5 * 1.5), K, 1e-8);
            // Umbilic: e1 follows Su.
            GkVector3d p, su, sv;
            ASSERT_EQ(1000, sphere->Evaluate1stDerivatives(GkVector2d(u, v), 1, 1, p, su, sv));
            su.Unitize();
            ExpectNear(su, e1, 1e-9);
        }
    }
}

TEST_F(SurfaceGeometry, NormalsAreRadial)
{
    for (double u : {0.0, 0.2, 0.55, 0.999}) {
        GkVector2d const uv(u, 0.35);
        GkVector3d p, n;
        ASSERT_EQ(1000, cylinder->EvaluatePoint(uv, p));
        ASSERT_EQ(1000, cylinder->EvaluateNormal(uv, 1, 1, n));
        ExpectNear(GkVector3d(p.x / 2.0, p.y / 2.0, 0.0), n, 1e-12);
        ASSERT_EQ(1000, sphere->EvaluatePoint(uv, p));
        ASSERT_EQ(1000, sphere->EvaluateNormal(uv, 1, 1, n));
        ExpectNear(p / 1.5, n, 1e-12);
        GkVector3d q;
        ASSERT_EQ(1000, sphere->EvaluateNormalApprox(uv, 1, 1, q, n));
        ExpectNear(p, q, 1e-12);
        ExpectNear(p / 1.5, n, 1e-12);
    }
}

// A surface that takes its derivatives elsewhere: a normal source must ask
// it, not the net underneath.
class TiltedSurface : public GkBSplineSurface {
public:
    explicit TiltedSurface(const GkBSplineSurface& base) : GkBSplineSurface(base) {}
    long Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                  int triangular, GkVector3d* derivs) const override
    {
        long const status = GkBSplineSurface::Evaluate(uv, uOrder, vOrder, sideU, sideV, triangular, derivs);
        derivs[1] = derivs[1] + derivs[2];
        return status;
    }
};

bool SameBits(GkVector3d const& a, GkVector3d const& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The normals one after another, the surface's own normal to the bit, with
// its status and evaluation count: inside, on the domain ends and corners,
// just outside (clamped), at the poles (the sampled normal) and where the
// partials' scales are far apart.
TEST_F(SurfaceGeometry, NormalSourceGivesTheSurfacesOwnNormalsStatusAndCount)
{
    std::unique_ptr<GkBSplineSurface> bicubic(Bicubic(ctx));
    ASSERT_NE(nullptr, bicubic);
    std::unique_ptr<TiltedSurface> tiltedSurface(new (ctx) TiltedSurface(*sphere));
    TiltedSurface& tilted = *tiltedSurface;
    struct Case {
        const GkSurface* surface;
        double su, sv; // the domain's size
    } const cases[] = {{cylinder, 1, 1}, {sphere, 1, 1}, {bicubic.get(), 2, 3}, {&tilted, 1, 1}};
    double const at[] = {0.0, 1e-13, 0.125, 0.25, 0.3, 0.5, 0.77, 1.0 - 1e-9, 1.0, 1.0 + 1e-13, 1.0 + 1e-9, -1e-9};
    for (Case const& c : cases) {
        GkSurfaceNormals normals(c.surface);
        int count = 0;
        for (double a : at) {
            for (double b : at) {
                GkVector2d const uv(a * c.su, b * c.sv);
                GkVector3d own(7, 7, 7), mine(7, 7, 7);
                unsigned long const before = gksurf_GetSurfEvalCount();
                long const ownStatus = c.surface->EvaluateNormal(uv, 1, 1, own);
                unsigned long const between = gksurf_GetSurfEvalCount();
                long const status = normals.Normal(uv, mine);
                EXPECT_EQ(ownStatus, status) << uv.x << " " << uv.y;
                EXPECT_TRUE(SameBits(own, mine)) << uv.x << " " << uv.y;
                EXPECT_EQ(between - before, gksurf_GetSurfEvalCount() - between) << uv.x << " " << uv.y;
                ++count;
            }
        }
        EXPECT_EQ(144, count);
    }
    // The sphere's poles take the sampled normal, the tilted sphere its own.
    GkSurfaceNormals poles(sphere);
    GkVector3d n;
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(1000, poles.Normal(GkVector2d(0.3, 0.0), n));
        ExpectNear(GkVector3d(0, 0, -1), n, 1e-6);
    }
    GkVector3d own;
    GkSurfaceNormals tiltedNormals(&tilted);
    ASSERT_EQ(1000, tilted.EvaluateNormal(GkVector2d(0.3, 0.4), 1, 1, own));
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(1000, tiltedNormals.Normal(GkVector2d(0.3, 0.4), n));
        EXPECT_TRUE(SameBits(own, n));
    }
    ASSERT_EQ(1000, sphere->EvaluateNormal(GkVector2d(0.3, 0.4), 1, 1, n));
    EXPECT_FALSE(SameBits(own, n)) << "the tilt changes the normal";
}

// The drops to the tangent plane one place after another, the surface's own
// to the bit, with their status and evaluation count, on the same places
// (poles, ends, just outside) and for points on, above and beside the
// surface; a surface of another class keeps its own drops.
TEST_F(SurfaceGeometry, DropSourceGivesTheSurfacesOwnDropsStatusAndCount)
{
    std::unique_ptr<GkBSplineSurface> bicubic(Bicubic(ctx));
    ASSERT_NE(nullptr, bicubic);
    std::unique_ptr<TiltedSurface> tiltedSurface(new (ctx) TiltedSurface(*sphere));
    struct Case {
        const GkSurface* surface;
        double su, sv; // the domain's size
    } const cases[] = {{cylinder, 1, 1}, {sphere, 1, 1}, {bicubic.get(), 2, 3}, {tiltedSurface.get(), 1, 1}};
    double const at[] = {0.0, 1e-13, 0.125, 0.25, 0.3, 0.5, 0.77, 1.0 - 1e-9, 1.0, 1.0 + 1e-13, 1.0 + 1e-9, -1e-9};
    for (Case const& c : cases) {
        GkSurfaceDrops drops(c.surface);
        int count = 0;
        for (double a : at) {
            for (double b : at) {
                GkVector2d const uv(a * c.su, b * c.sv);
                GkVector3d s;
                ASSERT_EQ(1000, c.surface->EvaluatePoint(GkVector2d(0.4 * c.su, 0.6 * c.sv), s));
                GkVector3d const points[3] = {s, s + GkVector3d(0.3, -0.2, 0.7), GkVector3d(-5, 2, 1e-3)};
                GkVector2d own[3], mine[3];
                unsigned long const before = gksurf_GetSurfEvalCount();
                long const ownStatus = c.surface->DropPointsToTangentPlane(uv, 1, 1, 3, points, own);
                unsigned long const between = gksurf_GetSurfEvalCount();
                long const status = drops.Drop(uv, 3, points, mine);
                EXPECT_EQ(ownStatus, status) << uv.x << " " << uv.y;
                EXPECT_EQ(0, std::memcmp(own, mine, sizeof own)) << uv.x << " " << uv.y;
                EXPECT_EQ(between - before, gksurf_GetSurfEvalCount() - between) << uv.x << " " << uv.y;
                ++count;
            }
        }
        EXPECT_EQ(144, count);
    }
}

// The points one place after another, the surface's own to the bit, with
// their status and evaluation count; a surface of another class keeps its
// own points.
TEST_F(SurfaceGeometry, PointSourceGivesTheSurfacesOwnPointsStatusAndCount)
{
    std::unique_ptr<GkBSplineSurface> bicubic(Bicubic(ctx));
    ASSERT_NE(nullptr, bicubic);
    std::unique_ptr<TiltedSurface> tiltedSurface(new (ctx) TiltedSurface(*sphere));
    struct Case {
        const GkBSplineSurface* surface;
        double su, sv; // the domain's size
    } const cases[] = {{cylinder, 1, 1}, {sphere, 1, 1}, {bicubic.get(), 2, 3}, {tiltedSurface.get(), 1, 1}};
    double const at[] = {0.0, 1e-13, 0.125, 0.25, 0.3, 0.5, 0.77, 1.0 - 1e-9, 1.0, 1.0 + 1e-13, 1.0 + 1e-9, -1e-9, -2.0};
    for (Case const& c : cases) {
        GkSurfacePoints points(*c.surface);
        int count = 0;
        for (double a : at) {
            for (double b : at) {
                GkVector2d const uv(a * c.su, b * c.sv);
                GkVector3d own(7, 7, 7), mine(7, 7, 7);
                unsigned long const before = gksurf_GetSurfEvalCount();
                long const ownStatus = c.surface->EvaluatePoint(uv, own);
                unsigned long const between = gksurf_GetSurfEvalCount();
                long const status = points.Point(uv, mine);
                EXPECT_EQ(ownStatus, status) << uv.x << " " << uv.y;
                EXPECT_TRUE(SameBits(own, mine)) << uv.x << " " << uv.y;
                EXPECT_EQ(between - before, gksurf_GetSurfEvalCount() - between) << uv.x << " " << uv.y;
                ++count;
            }
        }
        EXPECT_EQ(169, count);
    }
}

// A point with the drops' first partials kept from its sums, then a drop at
// the same place from them (every third place not dropped from, its partials
// left unused), one place after another: the surface's own point and drops
// to the bit, with their status and evaluation count. The partials are kept
// strictly inside the domain of a surface whose net is read; a surface of
// another class keeps its own points and drops.
TEST_F(SurfaceGeometry, PointThenDropFromItsSumsGivesTheSurfacesOwn)
{
    std::unique_ptr<GkBSplineSurface> bicubic(Bicubic(ctx));
    ASSERT_NE(nullptr, bicubic);
    std::unique_ptr<TiltedSurface> tiltedSurface(new (ctx) TiltedSurface(*sphere));
    struct Case {
        const GkBSplineSurface* surface;
        double su, sv; // the domain's size
        int kept;      // places whose partials are kept
    } const cases[] = {{cylinder, 1, 1, 49}, {sphere, 1, 1, 49}, {bicubic.get(), 2, 3, 49},
                       {tiltedSurface.get(), 1, 1, 0}};
    double const at[] = {0.0, 1e-13, 0.125, 0.25, 0.3, 0.5, 0.77, 1.0 - 1e-9, 1.0, 1.0 + 1e-13, 1.0 + 1e-9, -1e-9, -2.0};
    for (Case const& c : cases) {
        GkSurfacePoints points(*c.surface);
        GkSurfaceDrops drops(c.surface);
        int count = 0, kept = 0;
        for (double a : at) {
            for (double b : at) {
                GkVector2d const uv(a * c.su, b * c.sv);
                GkVector3d s;
                ASSERT_EQ(1000, c.surface->EvaluatePoint(GkVector2d(0.4 * c.su, 0.6 * c.sv), s));
                GkVector3d const targets[3] = {s, s + GkVector3d(0.3, -0.2, 0.7), GkVector3d(-5, 2, 1e-3)};
                GkVector3d own(7, 7, 7), mine(7, 7, 7);
                // A drop that fails (a pole far outside the domain) writes nothing.
                GkVector2d ownUV[3] = {GkVector2d(9, 9), GkVector2d(9, 9), GkVector2d(9, 9)};
                GkVector2d mineUV[3] = {GkVector2d(9, 9), GkVector2d(9, 9), GkVector2d(9, 9)};
                bool const drop = count % 3 != 2;
                unsigned long const before = gksurf_GetSurfEvalCount();
                long const ownStatus = c.surface->EvaluatePoint(uv, own);
                long const ownDrop = drop ? c.surface->DropPointsToTangentPlane(uv, 1, 1, 3, targets, ownUV) : 0;
                unsigned long const between = gksurf_GetSurfEvalCount();
                GkSurfaceKernelPartials partials;
                long const status = points.Point(uv, mine, drops, partials);
                kept += partials.ready;
                long const dropStatus = drop ? drops.Drop(uv, 3, targets, mineUV, partials) : 0;
                EXPECT_EQ(ownStatus, status) << uv.x << " " << uv.y;
                EXPECT_TRUE(SameBits(own, mine)) << uv.x << " " << uv.y;
                EXPECT_EQ(ownDrop, dropStatus) << uv.x << " " << uv.y;
                if (drop)
                    EXPECT_EQ(0, std::memcmp(ownUV, mineUV, sizeof ownUV)) << uv.x << " " << uv.y;
                EXPECT_EQ(between - before, gksurf_GetSurfEvalCount() - between) << uv.x << " " << uv.y;
                ++count;
            }
        }
        EXPECT_EQ(169, count);
        EXPECT_EQ(c.kept, kept);
    }
}

// The point read off the first partials' sums is the surface's own point to
// the bit wherever it is made, with the partials and status of the net's
// own first evaluation and the two evaluations' counts; it is made strictly
// inside the domain of every patch the fast kernels take (rational and not,
// on knots of one and of full multiplicity), never on the domain's ends nor
// on a plain bilinear patch. A normal from partials given is the surface's
// own normal, its first one as well, and reads nothing more.
TEST_F(SurfaceGeometry, PointFromFirstPartialsIsTheSurfacesOwnPoint)
{
    std::unique_ptr<GkBSplineSurface> bicubic(Bicubic(ctx));
    std::unique_ptr<GkBSplineSurface> tent(Tent(ctx));
    GkBSplineSurface* bilinear = nullptr;
    {
        GkTA<GkVector3d> points(0, nullptr, 0);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                points.Add(GkVector3d(i, j, 0.3 * i * j + 0.1 * j));
        GkTA<unsigned long> m = Counts({2, 2});
        GkTA<double> k = Doubles({0, 1});
        GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                          GK_KNOT_TYPE_GENERAL, nullptr, nullptr, bilinear);
    }
    std::unique_ptr<GkBSplineSurface> plainBilinear(bilinear);
    ASSERT_NE(nullptr, bicubic);
    ASSERT_NE(nullptr, tent);
    ASSERT_NE(nullptr, bilinear);
    struct Case {
        const GkBSplineSurface* surface;
        double su, sv; // the domain's size
        bool fast;     // a patch the first partials' kernel takes
    } const cases[] = {{cylinder, 1, 1, true},
                       {sphere, 1, 1, true},
                       {bicubic.get(), 2, 3, true},
                       {tent.get(), 2, 1, true},
                       {bilinear, 1, 1, false}};
    // Ends, knots (0.25 and 0.5 of the rational nets, 0.6 x 2 and 1 / 3 x 3
    // of the bicubic, 0.5 x 2 of the tent), inside and just outside.
    double const at[] = {0.0,  1e-13, 0.125, 0.25,      0.3, 1.0 / 3.0, 0.5, 0.6, 0.77, 1.0 - 1e-9,
                         1.0,  1.0 + 1e-13, -1e-9, 2.0};
    for (Case const& c : cases) {
        GkBuiltNet net;
        net.Take(*c.surface);
        ASSERT_TRUE(net.spline && net.firstChecked);
        int made = 0, inside = 0;
        for (double a : at) {
            for (double b : at) {
                GkVector2d const uv(a * c.su, b * c.sv);
                GkVector3d own(7, 7, 7), mine(7, 7, 7), ownD[4], myD[4];
                unsigned long const before = gksurf_GetSurfEvalCount();
                long const ownStatus = net.FirstPartials(uv, ownD);
                unsigned long const partials = gksurf_GetSurfEvalCount();
                long const pointStatus = c.surface->EvaluatePoint(uv, own);
                unsigned long const between = gksurf_GetSurfEvalCount();
                bool pointMade = false;
                long const status = net.FirstPartialsAndPoint(uv, myD, mine, pointMade);
                unsigned long const after = gksurf_GetSurfEvalCount();
                EXPECT_EQ(ownStatus, status) << uv.x << " " << uv.y;
                EXPECT_EQ(0, std::memcmp(ownD, myD, sizeof ownD)) << uv.x << " " << uv.y;
                bool const strictlyInside = a > 0.0 && a < 1.0 && b > 0.0 && b < 1.0;
                if (strictlyInside && c.fast) {
                    EXPECT_TRUE(pointMade) << uv.x << " " << uv.y;
                }
                if (!c.fast || a <= 0.0 || a >= 1.0 || b <= 0.0 || b >= 1.0) {
                    EXPECT_FALSE(pointMade) << uv.x << " " << uv.y;
                }
                if (pointMade) {
                    EXPECT_EQ(1000, pointStatus);
                    EXPECT_TRUE(SameBits(own, mine)) << uv.x << " " << uv.y;
                    EXPECT_EQ(between - before, after - between) << uv.x << " " << uv.y;
                    ++made;
                } else {
                    EXPECT_EQ(partials - before, after - between) << uv.x << " " << uv.y;
                }
                inside += strictlyInside;
            }
        }
        EXPECT_EQ(c.fast ? inside : 0, made);
        // Normals from the partials, from the first on, between normals the
        // source evaluates itself.
        GkSurfaceNormals normals(c.surface);
        for (double a : at) {
            GkVector2d const uv(a * c.su, (1.0 - a) * c.sv);
            GkVector3d d[4], own(7, 7, 7), mine(7, 7, 7), point;
            bool pointMade = false;
            long const status = net.FirstPartialsAndPoint(uv, d, point, pointMade);
            long const ownStatus = c.surface->EvaluateNormal(uv, 1, 1, own);
            unsigned long const before = gksurf_GetSurfEvalCount();
            long const myStatus = normals.Normal(uv, mine, net, status, d);
            EXPECT_EQ(before, gksurf_GetSurfEvalCount()) << uv.x << " " << uv.y;
            EXPECT_EQ(ownStatus, myStatus) << uv.x << " " << uv.y;
            EXPECT_TRUE(SameBits(own, mine)) << uv.x << " " << uv.y;
            GkVector3d again(7, 7, 7);
            EXPECT_EQ(ownStatus, normals.Normal(uv, again));
            EXPECT_TRUE(SameBits(own, again)) << uv.x << " " << uv.y;
        }
    }
}

TEST_F(SurfaceGeometry, PolesAreSingularAndStillGetTangentsAndANormal)
{
    GkVector2d const south(0.3, 0.0);
    GkSurfParamType dir = GK_SURF_PARAM_V;
    EXPECT_EQ(1, sphere->IsSingularity(south, dir));
    EXPECT_EQ(GK_SURF_PARAM_U, dir);
    dir = GK_SURF_PARAM_V;
    EXPECT_EQ(0, sphere->IsSingularity(GkVector2d(0.3, 0.5), dir));
    EXPECT_EQ(GK_SURF_PARAM_V, dir) << "a regular point leaves the direction alone";

    GkVector3d p, su, sv;
    ASSERT_EQ(1000, sphere->Evaluate1stDerivatives(south, 1, 1, p, su, sv));
    ExpectNear(GkVector3d(0, 0, -1.5), p, 1e-12);
    EXPECT_GT(su.LengthSquared(), 1e-12);
    EXPECT_GT(sv.LengthSquared(), 1e-12);

    GkVector3d n;
    ASSERT_EQ(1000, sphere->EvaluateNormal(south, 1, 1, n));
    ExpectNear(GkVector3d(0, 0, -1), n, 1e-6);
    ASSERT_EQ(1000, sphere->EvaluateNormalAtSingularity(south, n));
    ExpectNear(GkVector3d(0, 0, -1), n, 1e-3);
    ReportCapture capture;
    EXPECT_EQ(1001, sphere->EvaluateNormalAtSingularity(GkVector2d(0.3, 0.5), n));
    EXPECT_EQ(1, capture.Count(1001));
}

TEST_F(SurfaceGeometry, ValidityFailsOnlyWhereTheMiddleIsSingular)
{
    GkValidityCheckType failed = 0;
    EXPECT_EQ(1, cylinder->PassesValidityCheck(0, failed));
    EXPECT_EQ(1, sphere->PassesValidityCheck(0, failed));
}

TEST_F(SurfaceGeometry, VectorsDropIntoTheParameterPlane)
{
    GkVector2d const uv(0.3, 0.6);
    GkVector3d p, su, sv;
    ASSERT_EQ(1000, cylinder->Evaluate1stDerivatives(uv, 1, 1, p, su, sv));
    GkVector3d const w[3] = {su * 0.5 + sv * 2.0, GkVector3d(0, 0, 0), su * -1.0};
    GkVector2d d[3];
    ASSERT_EQ(1000, cylinder->DropVectors(uv, 1, 1, 3, w, d));
    EXPECT_NEAR(0.5, d[0].x, 1e-12);
    EXPECT_NEAR(2.0, d[0].y, 1e-12);
    EXPECT_EQ(0.0, d[1].x);
    EXPECT_EQ(0.0, d[1].y);
    EXPECT_NEAR(-1.0, d[2].x, 1e-12);
    EXPECT_NEAR(0.0, d[2].y, 1e-12);

    // Oblique partials on the sphere take the plane-coordinate solve.
    ASSERT_EQ(1000, sphere->Evaluate1stDerivatives(uv, 1, 1, p, su, sv));
    GkVector3d const skew = su * 0.25 - sv * 0.75;
    ASSERT_EQ(1000, sphere->DropVectors(uv, 1, 1, 1, &skew, d));
    EXPECT_NEAR(0.25, d[0].x, 1e-9);
    EXPECT_NEAR(-0.75, d[0].y, 1e-9);

    GkVector3d const points[2] = {p, p + su * 1e-3 + sv * 2e-3};
    GkVector2d r[2];
    ASSERT_EQ(1000, sphere->DropPointsToTangentPlane(uv, 1, 1, 2, points, r));
    EXPECT_EQ(uv.x, r[0].x);
    EXPECT_EQ(uv.y, r[0].y);
    EXPECT_NEAR(uv.x + 1e-3, r[1].x, 1e-12);
    EXPECT_NEAR(uv.y + 2e-3, r[1].y, 1e-12);
}

TEST_F(SurfaceGeometry, NormalSectionFollowsEuler)
{
    GkVector2d const uv(0.2, 0.5);
    GkVector3d p, su, sv, s, n;
    ASSERT_EQ(1000, cylinder->Evaluate1stDerivatives(uv, 1, 1, p, su, sv));
    double kappa = 1.0;
    // Along the axis: no bending; around it: -1/r; at 45 degrees half that.
    ASSERT_EQ(1000, cylinder->EvaluateNormalSection(uv, 1, 1, sv, s, kappa, n));
    EXPECT_NEAR(0.0, kappa, 1e-9);
    ASSERT_EQ(1000, cylinder->EvaluateNormalSection(uv, 1, 1, su, s, kappa, n));
    EXPECT_NEAR(-0.5, kappa, 1e-9);
    su.Unitize();
    sv.Unitize();
    ASSERT_EQ(1000, cylinder->EvaluateNormalSection(uv, 1, 1, su + sv, s, kappa, n));
    EXPECT_NEAR(-0.25, kappa, 1e-9);
    // A direction along the normal has no section.
    ASSERT_EQ(1000, cylinder->EvaluateNormalSection(uv, 1, 1, n, s, kappa, n));
    EXPECT_EQ(0.0, kappa);
    EXPECT_EQ(0.0, s.LengthSquared());
}

TEST_F(SurfaceGeometry, CylinderClosesAroundButNotAlong)
{
    GkExtent2d const d = cylinder->GetNaturalUVDomain();
    EXPECT_EQ(1, cylinder->IsClosed(d, GK_SURF_PARAM_U, nullptr));
    EXPECT_EQ(0, cylinder->IsClosed(d, GK_SURF_PARAM_V, nullptr));
    EXPECT_EQ(1, cylinder->IsPeriodic(d, GK_SURF_PARAM_U));
    EXPECT_EQ(0, cylinder->IsPeriodic(d, GK_SURF_PARAM_V));
}

TEST_F(SurfaceGeometry, SnappingPicksTheNearestKnotWithinTheTolerance)
{
    GkVector2d out;
    ASSERT_EQ(1000, cylinder->SnapToKnots(GkVector2d(0.2499, 0.9995), 1e-3, out));
    EXPECT_EQ(0.25, out.x);
    EXPECT_EQ(1.0, out.y);
    ASSERT_EQ(1000, cylinder->SnapToKnots(GkVector2d(0.2499, 0.9995), 0.0, out));
    EXPECT_EQ(0.2499, out.x);
    EXPECT_EQ(0.9995, out.y);
}

TEST_F(SurfaceGeometry, HigherDerivativesAlongAnAxisKeepTheirSign)
{
    // Along v on the sphere the iso curve is a meridian; reversing the
    // direction flips the odd derivative and keeps the even ones.
    GkVector2d const uv(0.1, 0.3);
    GkVector3d d2p, d3p, d4p, d2m, d3m, d4m;
    ASSERT_EQ(1000, sphere->ComputeHigherOrderDerivs(uv, GkVector2d(0, 2), d2p, &d3p, &d4p));
    ASSERT_EQ(1000, sphere->ComputeHigherOrderDerivs(uv, GkVector2d(0, -2), d2m, &d3m, &d4m));
    ExpectNear(d2p, d2m, 1e-9);
    ExpectNear(d3p, -d3m, 1e-9);
    ExpectNear(d4p, d4m, 1e-6);
    EXPECT_GT(d3p.LengthSquared(), 1e-6);
    // Scale: D2 of direction (0, 2) is four times Svv.
    GkVector3d p, su, sv, suv, suu, svv;
    ASSERT_EQ(1000, sphere->Evaluate2ndDerivatives(uv, 1, 1, p, su, sv, suv, suu, svv));
    ExpectNear(svv * 4.0, d2p, 1e-9);
}

TEST_F(SurfaceGeometry, InwardVectorPointsIntoTheDomain)
{
    GkVector3d v, p, su, sv;
    GkVector2d const corner(1.0, 0.0);
    ASSERT_EQ(1000, cylinder->ComputeInwardVector(corner, v));
    ASSERT_EQ(1000, cylinder->Evaluate1stDerivatives(corner, 1, 1, p, su, sv));
    su.Unitize();
    sv.Unitize();
    GkVector3d expected = sv - su;
    expected.Unitize();
    ExpectNear(expected, v, 1e-12);
}

TEST(SurfaceFreeFunctions, PointTypeClassifiesTwoDirections)
{
    GkSurfaceSideType sb = -1, sc = -1;
    GkVector3d const a(1, 0, 0);
    EXPECT_EQ(0, gksurf_ComputeSurfacePointType(a, GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), &sb, &sc));
    EXPECT_EQ(GK_SURFACE_SIDE_ON, sb);
    EXPECT_EQ(2, gksurf_ComputeSurfacePointType(a, GkVector3d(1, 1, 0), GkVector3d(-1, 0, 1), &sb, &sc));
    EXPECT_EQ(GK_SURFACE_SIDE_POSITIVE, sb);
    EXPECT_EQ(GK_SURFACE_SIDE_NEGATIVE, sc);
    EXPECT_EQ(1, gksurf_ComputeSurfacePointType(a, GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), nullptr, nullptr));
    EXPECT_EQ(3, gksurf_ComputeSurfacePointType(a, GkVector3d(1, 0, 0), GkVector3d(0, 2, 0), nullptr, nullptr));
    // Lift: a UV line u = t, v = 2t has C'' = Suu + 4 Suv + 4 Svv.
    GkVector3d const lifted = gksurf_LiftSecondDerivative(GkVector3d(1, 2, 0), GkVector3d(0, 0, 0), GkVector3d(9, 9, 9),
                                                          GkVector3d(9, 9, 9), GkVector3d(1, 0, 0),
                                                          GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
    ExpectNear(GkVector3d(4, 1, 4), lifted, 0.0);
}
