// Drops of points on the surfaces of an intersection, the fall-back to an
// extended surface past a surface's edge, and the alternating projection
// onto two surfaces.

#include "QxKalyxMath.h"
#include "QxKalyxSpxObject.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

GkContext ctx{1000, 200, 200, 200};

// The rectangle [0, 4] x [0, 3] of a plane, with a normal and two axes.
GkPlane* Plane(GkVector3d const& origin, GkVector3d const& x, GkVector3d const& y)
{
    return new (ctx) GkPlane(origin, x, y, GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
}

GkPlane* Floor()
{
    return Plane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
}

GkBSplineSurface* Grid(unsigned long n)
{
    GkTA<GkVector3d> points(ctx);
    for (unsigned long j = 0; j < n; ++j)
        for (unsigned long i = 0; i < n; ++i)
            points.Add(GkVector3d(double(i), double(j), 0.0));
    GkTA<unsigned long> m(ctx);
    m.Add(n);
    m.Add(n);
    GkTA<double> knots(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, n - 1, n - 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, knots, knots,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

} // namespace

TEST(BridgeIntersectPoints, SampleEstimates)
{
    std::unique_ptr<GkBSplineSurface> four(Grid(4)), three(Grid(3));
    ASSERT_NE(nullptr, four.get());
    ASSERT_NE(nullptr, three.get());
    GkOffsetSurface* offset = nullptr;
    ASSERT_EQ(1000, QxKalyxOffsetSurface(ctx, four.get(), 0, 1.0, offset));
    std::unique_ptr<GkOffsetSurface> heldOffset(offset);
    std::unique_ptr<GkPlane> plane(Floor());
    GkSurface const* const surfaces[] = {four.get(), three.get(), offset, plane.get()};
    unsigned int const expected[] = {16, 15, 16, 15};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], EstimateSamplesNeeded(surfaces[i])) << i;
}

TEST(BridgeIntersectPoints, BetweennessOfPoints)
{
    GkVector3d const a(0, 0, 0), b(2, 0, 0);
    struct Case {
        GkVector3d c;
        bool between;
    } const cases[] = {
        {GkVector3d(1, 0, 0), true},    {GkVector3d(1, 0.5, 0), true}, {GkVector3d(0, 0, 0), false},
        {GkVector3d(2, 0, 0), false},   {GkVector3d(2.5, 0, 0), false}, // farther from a than b is
        {GkVector3d(1, 1.8, 0), false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.between, IsBetween(a, b, c.c)) << c.c.x << "," << c.c.y;
        QxSurfaceSurfaceIntersectionPoint const A(a, GkVector2d(0, 0), GkVector2d(0, 0));
        QxSurfaceSurfaceIntersectionPoint const B(b, GkVector2d(0, 0), GkVector2d(0, 0));
        QxSurfaceSurfaceIntersectionPoint const C(c.c, GkVector2d(0, 0), GkVector2d(0, 0));
        EXPECT_EQ(c.between, IsBetween(A, B, C));
    }
}

TEST(BridgeIntersectPoints, DropsGiveParametersNotPoints)
{
    std::unique_ptr<GkPlane> plane(Plane(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    GkVector3d uvw;
    bool found = false;
    double distance = -1;
    ASSERT_EQ(1000, QxDropPoint(plane.get(), GkVector3d(1.5, 2.5, 4), 1e-9, found, uvw, distance));
    ASSERT_TRUE(found);
    EXPECT_NEAR(1.5, uvw.x, 1e-12);
    EXPECT_NEAR(2.5, uvw.y, 1e-12);
    EXPECT_EQ(0.0, uvw.z);
    EXPECT_NEAR(3.0, distance, 1e-12);
    GkVector3d foot;
    GkVector2d uv;
    ASSERT_EQ(1000, DropPoint(plane.get(), GkVector3d(1.5, 2.5, 4), 1e-9, foot, uv, distance));
    EXPECT_NEAR(0.0, (foot - GkVector3d(1.5, 2.5, 1)).Length(), 1e-12);
}

// A point beyond the edge drops on the boundary of the surface itself, which
// is not good; the extended surface reaches it and the wrapper switches to
// it for good.
TEST(BridgeIntersectPoints, PastTheEdgeTheExtendedSurfaceTakesOver)
{
    std::unique_ptr<GkPlane> plane(Floor());
    QxIntersectionSurface wrapped(ctx, plane.get());
    double const tol = 1e-6;
    bool good = false;
    GkVector3d foot;
    GkVector2d uv;
    double distance = 0.0;

    // Far above the inside: good on the surface, not on the extension.
    ASSERT_EQ(1000, wrapped.DropPoint(GkVector3d(1, 1, 5), false, tol, good, foot, uv, distance));
    EXPECT_TRUE(good);
    ASSERT_EQ(1000, wrapped.DropPoint(GkVector3d(1, 1, 5), true, tol, good, foot, uv, distance));
    EXPECT_FALSE(good);
    EXPECT_EQ(plane.get(), wrapped.GetSurface()); // built, but not in use yet
    EXPECT_EQ(4.0, wrapped.GetDomain().GetMax().x);

    // Beyond the edge, in the surface's plane.
    ASSERT_EQ(1000, wrapped.DropPoint(GkVector3d(5, 1, 0), false, tol, good, foot, uv, distance));
    EXPECT_FALSE(good);
    double tolerance = tol;
    ASSERT_EQ(1000, wrapped.FindUV(GkVector3d(5, 1, 0), tolerance, good, foot, uv, distance));
    EXPECT_TRUE(good);
    EXPECT_NEAR(5.0, uv.x, 1e-9);
    EXPECT_NE(plane.get(), wrapped.GetSurface());
    EXPECT_NEAR(4.0 + 0.25 * 5.0, wrapped.GetDomain().GetMax().x, 1e-12);

    // A chart point there: a good drop on the switched surface, none at all
    // on a second surface farther than the maximum distance.
    std::unique_ptr<GkPlane> wall(Plane(GkVector3d(0, 0, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    QxIntersectionSurface far(ctx, wall.get());
    double largest = 0.0;
    QxSurfaceSurfaceIntersectionPoint const p(&wrapped, &far, false, GkVector3d(5, 1, 0), tol, 1.0, largest);
    EXPECT_TRUE(p.IsFirstSurfaceDropGood());
    EXPECT_FALSE(p.IsSecondSurfaceDropGood());
    EXPECT_EQ(1e50, p.GetSecondUV().x);
    EXPECT_FALSE(p.AreBothSurfacesDropGood());
    EXPECT_NEAR(0.0, largest, 1e-12);
}

TEST(BridgeIntersectPoints, AlternatingProjectionOntoTwoPlanes)
{
    std::unique_ptr<GkPlane> floor(Plane(GkVector3d(-2, -2, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkPlane> wall(Plane(GkVector3d(0, -2, -2), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    std::unique_ptr<GkPlane> ceiling(Plane(GkVector3d(-2, -2, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    struct Case {
        GkSurface const* second;
        GkVector3d start;
        bool found;
        GkVector3d result;
    } const cases[] = {
        {wall.get(), GkVector3d(1, 1, 1), true, GkVector3d(0, 1, 0)},
        {wall.get(), GkVector3d(0, 1, 0), true, GkVector3d(0, 1, 0)},
        {ceiling.get(), GkVector3d(0, 1, 0.5), false, GkVector3d()}, // parallel: never on both
    };
    for (Case const& c : cases) {
        bool found = !c.found;
        QxSurfaceSurfaceIntersectionPoint point;
        ASSERT_EQ(1000, FindIntersection(floor.get(), c.second, 1e-9, c.start, found, point));
        ASSERT_EQ(c.found, found);
        if (!found)
            continue;
        EXPECT_NEAR(0.0, (point.GetPoint() - c.result).Length(), 1e-12);
        EXPECT_NEAR(2.0, point.GetFirstUV().x, 1e-12); // floor: u runs from x = -2
        EXPECT_NEAR(3.0, point.GetFirstUV().y, 1e-12);
        EXPECT_TRUE(point.AreBothSurfacesDropGood());
    }
}
