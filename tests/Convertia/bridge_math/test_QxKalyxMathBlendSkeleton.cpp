// Blend skeletons: cubic arcs of the ball, sample parameters, the part of
// the spine with sections, and the sections themselves.

#include "BridgeFixtures.h"
#include "QxKalyxMath.h"
#include "QxSpxObject.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkExtent1d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds blends by hand, from a single arc up to a spine trimmed by its supports, and compares
// them with geometry worked out on paper. The skeleton tests pair two supports with a spine that
// the test owns, ask for the blend interval, and then take a section or sample parameters from it.
// Spines run from x = 0 to x = 10 at y = 1, z = 1, so a ball of radius 1 touches the floor z = 0
// and the wall y = 0 exactly. A status of 1000 means success.
GkContext ctx{1000, 200, 200, 200};

GkBSplineCurve* Line(GkVector3d const& a, GkVector3d const& b)
{
    return bridgetest::Line(ctx, a, b);
}

// The floor z = 0, and the wall y = 0 facing +y.
QxCoordinateSystem Floor()
{
    return bridgetest::Standard();
}

QxCoordinateSystem Wall()
{
    QxCoordinateSystem system;
    // The normal points to the side on which the spine runs, at y = 1.
    system.SetSystemNormal(QxMakePoint(0, 0, 0), QxMakePoint(0, 1, 0));
    return system;
}

} // namespace

TEST(BridgeBlendSkeleton, AQuarterArcHasThirtyOnePolesOnTheCircle)
{
    PolynomialArcCreator creator(30);
    GkAxis2Placement placement;
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    for (int pass = 0; pass < 2; ++pass) { // the second reuses the factored matrix
        QxStdAutoPtr<GkBSplineCurve> arc;
        ASSERT_EQ(1000, creator.MakePolynomialArc(ctx, placement, 2.0, 0.0, 90.0, arc));
        EXPECT_EQ(31u, arc->GetNumberControlPoints());
        EXPECT_EQ(3u, arc->GetDegree());
        GkExtent1d const interval = arc->GetNaturalInterval();
        for (int i = 0; i <= 97; ++i) {
            GkVector3d p;
            ASSERT_EQ(1000, arc->EvaluatePoint(interval.Evaluate(i / 97.0), p));
            // The arc is polynomial, so it only approximates the circle, hence 1e-6 here. Its
            // plane and its end point are held to 1e-12.
            EXPECT_NEAR(2.0, (p - GkVector3d(1, 2, 3)).Length(), 1e-6);
            EXPECT_NEAR(3.0, p.z, 1e-12);
        }
        GkVector3d end;
        // 90 degrees at radius 2 turns the start (3, 2, 3) into (1, 2 + 2, 3).
        ASSERT_EQ(1000, arc->EvaluatePoint(interval.GetMax(), end));
        EXPECT_NEAR(0.0, (end - GkVector3d(1, 4, 3)).Length(), 1e-12);
    }
}

TEST(BridgeBlendSkeleton, SampleParametersSplitIntervalsHoldingAKnot)
{
    GkTA<double> knots(ctx), parameters(ctx);
    knots.Add(0.0);
    knots.Add(0.5);
    knots.Add(1.0);
    // Four equal intervals start at 0, 0.25, 0.5 and 0.75. Those starting at the knots 0 and 0.5
    // are halved, which adds 0.125 and 0.625. The knot 0.5 does not split the interval that ends
    // there, nor does the knot 1 split the last one.
    ASSERT_EQ(1000, WeightedParamIntervals(GkExtent1d(0.0, 1.0), 4, knots, parameters));
    std::vector<double> got;
    for (unsigned long i = 0; i < parameters.GetSize(); ++i)
        got.push_back(parameters[i]);
    EXPECT_EQ((std::vector<double>{0, 0.125, 0.25, 0.5, 0.625, 0.75, 1}), got);
}

TEST(BridgeBlendSkeleton, EstimatesAndSectionsBetweenAFloorAndAWall)
{
    QxBlendSupportPlane floor(Floor()), wall(Wall());
    QxBlendSupportCylinder cylinder(Floor(), 1.0);
    QxBlendSupportSphere ball(GkVector3d(0, 0, 0), 1.0, 1.0);
    std::unique_ptr<GkBSplineCurve> spine(Line(GkVector3d(0, 1, 1), GkVector3d(10, 1, 1)));
    // The estimate is the sum over both supports: 15 for the plane and 22 for the cylinder, then
    // 36 twice for the spheres.
    EXPECT_EQ(37u, QxBlendSkeleton(spine.get(), 1.0, floor, cylinder, 1e-3).EstimateSamplesNeeded());
    EXPECT_EQ(72u, QxBlendSkeleton(spine.get(), 1.0, ball, ball, 1e-3).EstimateSamplesNeeded());

    QxBlendSkeleton skeleton(spine.get(), 1.0, floor, wall, 1e-3);
    GkExtent1d interval;
    ASSERT_EQ(1000, skeleton.GetBlendInterval(interval));
    GkExtent1d const natural = spine->GetNaturalInterval();
    // Neither plane ends along the spine, so the interval is the whole spine, bit for bit.
    EXPECT_EQ(natural.GetMin(), interval.GetMin());
    EXPECT_EQ(natural.GetMax(), interval.GetMax());
    QxStdAutoPtr<GkBSplineCurve> section;
    // 0.3 of the way along the spine puts the ball's centre at (3, 1, 1), so the section lies in x
    // = 3 and runs from the floor contact to the wall contact.
    ASSERT_EQ(1000, skeleton.GetSection(ctx, natural.Evaluate(0.3), section));
    GkExtent1d const along = section->GetNaturalInterval();
    GkVector3d a, b, m;
    ASSERT_EQ(1000, section->EvaluatePoint(along.GetMin(), a));
    ASSERT_EQ(1000, section->EvaluatePoint(along.GetMax(), b));
    ASSERT_EQ(1000, section->EvaluatePoint(along.Evaluate(0.5), m));
    EXPECT_NEAR(0.0, (a - GkVector3d(3, 1, 0)).Length(), 1e-9);
    EXPECT_NEAR(0.0, (b - GkVector3d(3, 0, 1)).Length(), 1e-9);
    // The arc's middle lies one radius from (3, 1, 1) towards the corner, at y = z = 1 - 0.7071 =
    // 0.2929.
    double const h = 1 - std::sqrt(0.5);
    EXPECT_NEAR(0.0, (m - GkVector3d(3, h, h)).Length(), 1e-6);
}

// A wall that is a rail from x = 3 to x = 7: sections exist only there, and
// 50 tolerances beyond its ends.
TEST(BridgeBlendSkeleton, TheBlendIntervalEndsWhereASupportEnds)
{
    QxBlendSupportPlane floor(Floor());
    QxBlendSupportCurve rail(Line(GkVector3d(3, 0, 1), GkVector3d(7, 0, 1)), 1.0);
    std::unique_ptr<GkBSplineCurve> spine(Line(GkVector3d(0, 1, 1), GkVector3d(10, 1, 1)));
    QxBlendSkeleton skeleton(spine.get(), 1.0, floor, rail, 1e-3);
    GkExtent1d interval;
    ASSERT_EQ(1000, skeleton.GetBlendInterval(interval));
    GkVector3d p, t;
    ASSERT_EQ(1000, skeleton.EvaluateSpine(interval.GetMin(), p, t));
    // 50 tolerances of 1e-3 are 0.05, hence 3 - 0.05 and 7 + 0.05.
    EXPECT_NEAR(2.95, p.x, 1e-3);
    ASSERT_EQ(1000, skeleton.EvaluateSpine(interval.GetMax(), p, t));
    EXPECT_NEAR(7.05, p.x, 1e-3);
    GkTA<double> parameters(ctx);
    ASSERT_EQ(1000, skeleton.GetSuggestedSampleParameters(spine.get(), parameters));
    EXPECT_LE(15u, parameters.GetSize());
    // The samples must include both ends exactly, or the blend would stop short of its interval.
    EXPECT_EQ(interval.GetMin(), parameters[0]);
    EXPECT_EQ(interval.GetMax(), parameters[parameters.GetSize() - 1]);

    // No section anywhere: the march finds no boundary.
    QxBlendSupportCurve away(Line(GkVector3d(30, 0, 1), GkVector3d(40, 0, 1)), 1.0);
    QxBlendSkeleton nowhere(spine.get(), 1.0, floor, away, 1e-3);
    EXPECT_EQ(1001, nowhere.GetBlendInterval(interval));
}
