// Fillet surfaces from a center line and two rails: a revolution for coaxial
// arcs, a ruled surface for parallel lines, a skinned surface otherwise; the
// knot preparation of the rails.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkFilletCorner.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

class GeneratorSurfaces : public ::testing::Test {
protected:
    // Builds an arc about the z axis at height z, starting on the +x side and turning towards +y:
    // Arc(5, -1, 90) runs from (5, 0, -1) to (0, 5, -1). All arcs made here share that axis, which
    // makes them coaxial. The caller deletes the result.
    GkBSplineCurve* Arc(double radius, double z, double degrees)
    {
        GkAxis2Placement placement;
        placement.SetCanonical(GkVector3d(0, 0, z), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkBSplineCurve* arc = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, radius, 0.0, degrees,
                                                            GK_NURB_CIRCLE_QUADRATIC, arc));
        return arc;
    }

    // Counts knot values without their multiplicity by comparing neighbours, which relies on the
    // knots being in ascending order: 0, 0, 0, 1, 1, 1 gives 2. An empty vector gives 0.
    unsigned long DistinctKnots(const GkBSplineCurve& curve)
    {
        GkTA<double> knots(0, nullptr, 0);
        EXPECT_EQ(1000, curve.GetKnots(knots, nullptr));
        unsigned long count = 0;
        for (unsigned long i = 0; i < knots.GetSize(); ++i)
            if (i == 0 || std::fabs(knots[i] - knots[i - 1]) >= 1e-12)
                ++count;
        return count;
    }

    GkContext ctx{1000, 200, 200, 200};
};

// A ball of radius 1 rolling along the circle of radius 5 in z = 0: its rails
// on z = -1 (radius 5) and on the cylinder of radius 6 (z = 0).
TEST_F(GeneratorSurfaces, CoaxialArcsGiveTheRevolvedSection)
{
    // Curves are built anew in each pass because the call inserts knots into the rails it is
    // given.
    for (int approximate = 0; approximate < 2; ++approximate) {
        GkBSplineCurve* center = Arc(5.0, 0.0, 90.0);
        GkBSplineCurve* rail1 = Arc(5.0, -1.0, 90.0);
        GkBSplineCurve* rail2 = Arc(6.0, 0.0, 90.0);
        GkCircularCrossSectionFSG generator(approximate, 1e-7, 0, 0);
        GkBSplineSurface* surface = nullptr;
        ASSERT_EQ(1000, generator.CreateSurfaceFromCurves(ctx, *center, *rail1, *rail2, 1e-4, 0, nullptr, nullptr,
                                                          nullptr, nullptr, surface));
        ASSERT_NE(nullptr, surface);
        // The rail knots were prepared: the single span got its thirds.
        EXPECT_EQ(4u, DistinctKnots(*rail1));
        // The two end knots plus those at one third and two thirds make 4. Both rails must end up
        // with the same count.
        EXPECT_EQ(4u, DistinctKnots(*rail2));
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        GkExtent1d const railRange = rail1->GetNaturalInterval();
        // The u direction takes over the rail's parameter interval, which the inserted knots do
        // not change, while v runs from 0 to 1 across the section.
        EXPECT_NEAR(railRange.GetMin(), domain.GetMin().x, 1e-12);
        EXPECT_NEAR(railRange.GetMax(), domain.GetMax().x, 1e-12);
        EXPECT_NEAR(0.0, domain.GetMin().y, 1e-12);
        EXPECT_NEAR(1.0, domain.GetMax().y, 1e-12);
        // On the torus everywhere, with the rails as its v boundaries.
        double worst = 0.0;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                GkVector3d p;
                GkVector2d const uv(domain.GetMin().x + domain.GetSize().x * i / 10.0,
                                    domain.GetMin().y + domain.GetSize().y * j / 10.0);
                ASSERT_EQ(1000, surface->EvaluatePoint(uv, p));
                // Distance from the axis less the center line's radius gives the radial offset in
                // the section plane; together with z it must be 1 from the tube's center. On
                // rail1, (5, 0, -1) gives offset 0 and z = -1; on rail2, (6, 0, 0) gives offset 1
                // and z = 0.
                double const ring = std::hypot(p.x, p.y) - 5.0;
                worst = std::fmax(worst, std::fabs(std::hypot(ring, p.z) - 1.0));
            }
        // The approximated arcs were asked for at 1e-7 and get ten times that; the exact ones only
        // need room for rounding.
        EXPECT_LT(worst, approximate ? 1e-6 : 1e-9);
        GkVector3d corner;
        // The torus check alone would accept a surface with u or v reversed. The two corners fix
        // the orientation: the lowest parameters give the start of rail1, the highest the end of
        // rail2.
        ASSERT_EQ(1000, surface->EvaluatePoint(domain.GetMin(), corner));
        EXPECT_LT((corner - GkVector3d(5, 0, -1)).Length(), 1e-9);
        ASSERT_EQ(1000, surface->EvaluatePoint(domain.GetMax(), corner));
        EXPECT_LT((corner - GkVector3d(0, 6, 0)).Length(), 1e-9);
        delete surface;
        delete center;
        delete rail1;
        delete rail2;
    }
}

TEST_F(GeneratorSurfaces, ParallelLinesGiveARuledSurfaceOverTheRailInterval)
{
    // All three lines run along y. Seen in the xz plane the center is (1, 1), with rail1 at (1, 0)
    // and rail2 at (0, 1), both at distance 1, so each section is a quarter circle.
    GkBSplineCurve* center = Line(ctx, GkVector3d(1, 0, 1), GkVector3d(1, 10, 1));
    GkBSplineCurve* rail1 = Line(ctx, GkVector3d(1, 0, 0), GkVector3d(1, 10, 0));
    GkBSplineCurve* rail2 = Line(ctx, GkVector3d(0, 0, 1), GkVector3d(0, 10, 1));
    GkCircularCrossSectionFSG generator(0, 1e-6, 0, 0);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, generator.CreateSurfaceFromCurves(ctx, *center, *rail1, *rail2, 1e-4, 0, nullptr, nullptr,
                                                      nullptr, nullptr, surface));
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    EXPECT_NEAR(rail1->GetNaturalInterval().GetMax(), domain.GetMax().x, 1e-12);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            GkVector3d p;
            ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(domain.GetMin().x + domain.GetSize().x * i / 4.0,
                                                              domain.GetMin().y + domain.GetSize().y * j / 4.0),
                                                   p));
            // Being ruled along y, the surface must keep radius 1 about the center line at every
            // grid point, not only on the rails.
            EXPECT_NEAR(1.0, std::hypot(p.x - 1.0, p.z - 1.0), 1e-9);
            // The surface must also advance evenly along the rails: i = 1 gives y = 2.5.
            EXPECT_NEAR(10.0 * i / 4.0, p.y, 1e-9);
        }
    delete surface;
    delete center;
    delete rail1;
    delete rail2;
}

TEST_F(GeneratorSurfaces, BlendCurveRailsOfDifferentKnotCountsAreRefused)
{
    GkBSplineCurve* center = Arc(5.0, 0.0, 90.0);
    GkBSplineCurve* rail1 = Arc(5.0, -1.0, 90.0);
    GkBSplineCurve* rail2 = Arc(6.0, 0.0, 90.0);
    // Knot insertion leaves the curve's shape alone, so rail2 still runs where it did but has two
    // spans against one in rail1. The knot counts are thus the only thing to refuse.
    ASSERT_EQ(1000, rail2->InsertOneKnot(0.5 * (rail2->GetNaturalInterval().GetMin() +
                                                rail2->GetNaturalInterval().GetMax()),
                                         1));
    GkBlendCurveCrossSectionFSG generator(1.0, 1);
    GkBSplineSurface* surface = nullptr;
    // Created after the curves, so only reports from the surface call are counted.
    ReportCapture capture;
    EXPECT_EQ(1001, generator.CreateSurfaceFromCurves(ctx, *center, *rail1, *rail2, 1e-4, 0, nullptr, nullptr,
                                                      nullptr, nullptr, surface));
    // A refusal hands back no surface, but the curves still belong to the test and are deleted
    // below.
    EXPECT_EQ(nullptr, surface);
    EXPECT_EQ(1, capture.Count(1001));
    delete center;
    delete rail1;
    delete rail2;
}

// A closed center line closes on its first section: with no section at the
// first knot (radii 1 and 2 about it) there is none to close with.
TEST_F(GeneratorSurfaces, AClosedCenterLineWithoutAFirstSectionIsRefused)
{
    GkBSplineCurve* center = Arc(5.0, 0.0, 360.0);
    GkBSplineCurve* rail1 = Arc(5.0, -1.0, 360.0);
    // At the first knot the center is (5, 0, 0) and the rails are at (5, 0, -1) and (7, 0, 0), at
    // distances 1 and 2. That is far beyond the tenth of the first radius by which the two may
    // differ, so no circular section exists there.
    GkBSplineCurve* rail2 = Arc(7.0, 0.0, 360.0);
    GkCircularCrossSectionFSG generator(0, 1e-6, 0, 0);
    GkBSplineSurface* surface = nullptr;
    ReportCapture capture;
    EXPECT_EQ(1001, generator.CreateSurfaceFromCurves(ctx, *center, *rail1, *rail2, 1e-4, 0, nullptr, nullptr,
                                                      nullptr, nullptr, surface));
    EXPECT_EQ(nullptr, surface);
    EXPECT_EQ(1, capture.Count(1001));
    delete center;
    delete rail1;
    delete rail2;
}

TEST_F(GeneratorSurfaces, SkinnedBlendSurfaceRunsThroughTheRails)
{
    // A center line that is no arc of the rails' axis: a helix-like rise
    // keeps the closed forms out and the skinning in.
    GkTA<GkVector3d> cp(0, nullptr, 0), r1p(0, nullptr, 0), r2p(0, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
        // The rise of 0, 0.2, 0.8 and 1.8 bends the curves, so they are not parallel lines. All
        // three get the same y and rise, which makes the rails shifted copies of the center line,
        // each at distance 1 from it.
        double const y = 3.0 * i, rise = 0.2 * i * i;
        cp.Add(GkVector3d(1, y, 1 + rise));
        r1p.Add(GkVector3d(1, y, 0 + rise));
        r2p.Add(GkVector3d(0, y, 1 + rise));
    }
    GkBSplineCurve *center = nullptr, *rail1 = nullptr, *rail2 = nullptr;
    // Four control points at degree 3 make a single span per curve, so the rails have the equal
    // knot counts that the blend generator demands.
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, cp, nullptr, 0, center));
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, r1p, nullptr, 0, rail1));
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, r2p, nullptr, 0, rail2));
    GkBlendCurveCrossSectionFSG generator(1.0, 1);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, generator.CreateSurfaceFromCurves(ctx, *center, *rail1, *rail2, 1e-4, 0, nullptr, nullptr,
                                                      nullptr, nullptr, surface));
    ASSERT_NE(nullptr, surface);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkExtent1d const range = rail1->GetNaturalInterval();
    for (int i = 0; i <= 6; ++i) {
        double const t = range.GetMin() + range.GetLength() * i / 6.0;
        GkVector3d a, b, p, q;
        ASSERT_EQ(1000, rail1->EvaluatePoint(t, a));
        ASSERT_EQ(1000, rail2->EvaluatePoint(t, b));
        // Rail and surface are sampled at the same fraction of their own intervals, so the surface
        // has to follow the rails at their pace and not merely cover the same curves.
        double const u = domain.GetMin().x + domain.GetSize().x * i / 6.0;
        ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(u, domain.GetMin().y), p));
        ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(u, domain.GetMax().y), q));
        // The lowest v must follow rail1 and the highest rail2. A skinned surface is only tied to
        // the rails at its sections and may drift between them, so the bound is ten times the 1e-4
        // passed to the call.
        EXPECT_LT((p - a).Length(), 1e-3) << i;
        EXPECT_LT((q - b).Length(), 1e-3) << i;
    }
    delete surface;
    delete center;
    delete rail1;
    delete rail2;
}

} // namespace
