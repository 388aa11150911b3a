// Cross sections of the generators: straight, circular about the center, and
// blend curves whose end derivatives follow the faces and the blend scale.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkFilletCorner.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

class CrossSections : public ::testing::Test {
protected:
    // Maps a fraction of the natural interval to a parameter, 0 being the start and 1 the end, so
    // tests need not know the curve's knots. The fraction is not clamped. The check is an EXPECT
    // because a fatal assertion cannot be used in a function that returns a value.
    GkVector3d At(GkBSplineCurve* curve, double fraction)
    {
        GkExtent1d const range = curve->GetNaturalInterval();
        GkVector3d p;
        EXPECT_EQ(1000, curve->EvaluatePoint(range.GetMin() + fraction * range.GetLength(), p));
        return p;
    }

    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(CrossSections, GeneratorsAnswerTheirTypesAndTheBaseMakesNothing)
{
    GkFilletSurfaceGenerator base;
    GkLinearCrossSectionFSG linear;
    GkCircularCrossSectionFSG circular(1, 0.001, 0, 0);
    GkBlendCurveCrossSectionFSG blend(1.5, 2);
    EXPECT_EQ(0, base.GetFilletSurfaceGeneratorType());
    EXPECT_EQ(1, linear.GetFilletSurfaceGeneratorType());
    EXPECT_EQ(2, circular.GetFilletSurfaceGeneratorType());
    EXPECT_EQ(3, blend.GetFilletSurfaceGeneratorType());
    EXPECT_EQ(1, base.GetRailGuide());
    EXPECT_EQ(1, blend.GetRailGuide());
    EXPECT_EQ(1, circular.GetApproximateArcs());
    EXPECT_EQ(2u, blend.GetContinuity());
    EXPECT_EQ(1.5, blend.GetBlendScale());

    // Has to exist before the call whose reports it counts.
    ReportCapture capture;
    GkBSplineCurve* section = nullptr;
    // The rail points are a valid quarter circle that the circular generator accepts, so the
    // refusal comes from the base class and not from the input. The output pointer must stay null.
    EXPECT_EQ(1001, base.CreateCrossSection(ctx, nullptr, nullptr, nullptr, nullptr, GkVector3d(0, 0, 0),
                                            GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1e-3, section));
    EXPECT_EQ(nullptr, section);
    EXPECT_EQ(1, capture.Count(1001));
}

TEST_F(CrossSections, AQuarterArcRunsThroughItsMiddleAndItsComplementTheOtherWay)
{
    struct Row {
        int approximate;
        int complement;
        double mx, my;
    };
    // The rails sit at 0 and 90 degrees on the unit circle. The short arc has its middle at 45
    // degrees, (0.7071, 0.7071); the complement runs the other 270 degrees and has its middle at
    // 225 degrees, (-0.7071, -0.7071).
    Row const rows[] = {{0, 0, 0.7071067811865476, 0.7071067811865476},
                        {1, 0, 0.7071067811865476, 0.7071067811865476},
                        {0, 1, -0.7071067811865476, -0.7071067811865476}};
    for (Row const& row : rows) {
        GkCircularCrossSectionFSG generator(row.approximate, 1e-6, 0, row.complement);
        GkBSplineCurve* section = nullptr;
        ASSERT_EQ(1000, generator.CreateCrossSection(ctx, nullptr, nullptr, nullptr, nullptr, GkVector3d(0, 0, 0),
                                                     GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1e-3, section));
        ASSERT_NE(nullptr, section);
        GkVector3d const s = At(section, 0.0), e = At(section, 1.0);
        EXPECT_LT((s - GkVector3d(1, 0, 0)).Length(), 1e-9);
        EXPECT_LT((e - GkVector3d(0, 1, 0)).Length(), 1e-9);
        // Every point at radius 1; the arc's middle by arc length is where the
        // point is farthest from the chord's midpoint line through the center.
        double worst = 0.0;
        GkVector3d middle;
        // Points of the unit circle project to at least -1 on the middle direction, and both arcs
        // start above that (0.7071 or -0.7071), so the first sample already sets the middle.
        double best = -1.0;
        // The search picks the sample reaching farthest along the expected direction, so a wrong
        // arc shows up whatever its parametrization. With 201 samples, i = 100 falls on the middle
        // of the interval.
        for (int i = 0; i <= 200; ++i) {
            GkVector3d const p = At(section, i / 200.0);
            worst = std::fmax(worst, std::fabs(p.Length() - 1.0));
            double const along = p.Dot(GkVector3d(row.mx, row.my, 0));
            if (along > best) {
                best = along;
                middle = p;
            }
        }
        // An exact arc is held to rounding error. The approximated one was built with 1e-6 and is
        // allowed ten times that.
        EXPECT_LT(worst, row.approximate ? 1e-5 : 1e-12);
        EXPECT_NEAR(row.mx, middle.x, 1e-3);
        EXPECT_NEAR(row.my, middle.y, 1e-3);
        EXPECT_NEAR(0.0, middle.z, 1e-12);
        // The complement leaves (1, 0, 0) heading to -y.
        GkVector3d const early = At(section, 0.01);
        // The short arc heads towards +y instead, so the sign of y one hundredth into the interval
        // tells the two directions apart.
        EXPECT_EQ(row.complement ? 1 : 0, early.y < 0.0 ? 1 : 0);
        if (row.complement) {
            // Three quarters of the unit circumference, about 4.712; the short arc would measure
            // about 1.571.
            EXPECT_NEAR(3.0 * 3.141592653589793 / 2.0, section->ApproximateLength(section->GetNaturalInterval(), 400),
                        1e-3);
        }
        delete section;
    }
}

TEST_F(CrossSections, CircularSectionsRefuseRailPointsOffOneCircle)
{
    struct Row {
        GkVector3d r2;
        long status;
    };
    // R1 is (1, 0, 0) about the origin, so r1 = 1 and a second radius may differ by up to 0.1:
    // 1.09 passes, 1.11 does not. Exactly parallel or opposite rays give 1007, while nearly
    // parallel ones give 1001: 5e-7 radians is under the 1e-6 limit, and 3.1415922 falls about
    // 4.5e-7 short of a half circle.
    Row const rows[] = {
        {GkVector3d(0, 1.09, 0), 1000},                          // within a tenth of r1
        {GkVector3d(0, 1.11, 0), 1001},                          // beyond it
        {GkVector3d(-1, 0, 0), 1007},                            // opposite: no plane
        {GkVector3d(1, 0, 0), 1007},                             // the same ray
        {GkVector3d(std::cos(5e-7), std::sin(5e-7), 0), 1001},   // below 1e-6 radians
        {GkVector3d(std::cos(3.1415922), std::sin(3.1415922), 0), 1001}, // within 1e-6 of a half circle
        {GkVector3d(0, 0, 0), 1001},                             // no radius
    };
    GkCircularCrossSectionFSG generator(0, 1e-6, 0, 0);
    for (Row const& row : rows) {
        // A fresh capture per row keeps the reports of one refusal out of the next row's count.
        ReportCapture capture;
        GkBSplineCurve* section = nullptr;
        EXPECT_EQ(row.status, generator.CreateCrossSection(ctx, nullptr, nullptr, nullptr, nullptr,
                                                           GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), row.r2, 1e-3,
                                                           section))
            << row.r2.x << " " << row.r2.y;
        EXPECT_EQ(row.status == 1000, section != nullptr);
        if (section) {
            // Radius r1, ending on the ray through R2.
            GkVector3d const e = At(section, 1.0);
            // The end need not be the rail point itself: the accepted row asks for (0, 1.09, 0)
            // and the arc stops at (0, 1, 0), 0.09 short of it.
            EXPECT_NEAR(1.0, e.Length(), 1e-12);
            EXPECT_NEAR(0.0, e.x, 1e-12);
        } else {
            EXPECT_GE(capture.Count(row.status), 1);
        }
        // Refused rows leave the pointer null, for which delete does nothing.
        delete section;
    }
}

TEST_F(CrossSections, TheLinearSectionIgnoresTheCenter)
{
    GkLinearCrossSectionFSG generator;
    // The second center lies 7 from one rail point and about 8.3 from the other, so no circle
    // about it fits both. The chord's midpoint must come out as (0.5, 0.5, 0) all the same; an arc
    // about the origin would give 0.7071 twice.
    for (GkVector3d const& center : {GkVector3d(0, 0, 0), GkVector3d(7, -3, 2)}) {
        GkBSplineCurve* section = nullptr;
        ASSERT_EQ(1000, generator.CreateCrossSection(ctx, nullptr, nullptr, nullptr, nullptr, center,
                                                     GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1e-3, section));
        EXPECT_LT((At(section, 0.5) - GkVector3d(0.5, 0.5, 0)).Length(), 1e-12);
        delete section;
    }
}

// Rail points on the cylinder x^2 + y^2 = 1 at (1, 0, 0) and (0, 1, 0); the
// section leaves along the circle, so the surface curves it follows are
// circles too and have second and third derivatives.
class BlendSections : public CrossSections {
protected:
    // The cylinder must exist before the two projections, which fill uv1 and uv2 with the surface
    // parameters of the rail points. A fatal failure here skips the test body, but TearDown still
    // runs.
    void SetUp() override
    {
        cylinder = new (ctx) GkCylinder(GkVector3d(0, 0, -1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0, 360.0,
                                        2.0, 0, 0, 0);
        ASSERT_LT(DistanceToSurface(*cylinder, GkVector3d(1, 0, 0), &uv1), 1e-9);
        ASSERT_LT(DistanceToSurface(*cylinder, GkVector3d(0, 1, 0), &uv2), 1e-9);
    }
    void TearDown() override { delete cylinder; }

    // Derivatives 1 to 3 at both ends of the section of the given scale.
    // The guide arc is approximated to 100 times the tolerance: a fine one
    // keeps its end tangents on the circle's.
    void Derivatives(double scale, unsigned long continuity, GkVector3d (&out)[2][4])
    {
        GkBlendCurveCrossSectionFSG generator(scale, continuity);
        GkBSplineCurve* section = nullptr;
        // With 1e-9 the guide arc is held to 1e-7; the 1e-3 used by other tests would allow it to
        // stray by 0.1 on a circle of radius 1.
        ASSERT_EQ(1000, generator.CreateCrossSection(ctx, cylinder, cylinder, &uv1, &uv2, GkVector3d(0, 0, 0),
                                                     GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1e-9, section));
        GkExtent1d const range = section->GetNaturalInterval();
        // Each row of out needs four slots: index 0 receives the point and index k the k-th
        // derivative.
        ASSERT_EQ(1000, section->Evaluate(range.GetMin(), 3, 0, out[0]));
        ASSERT_EQ(1000, section->Evaluate(range.GetMax(), 3, 1, out[1]));
        delete section;
    }

    GkSurface* cylinder = nullptr;
    GkVector2d uv1, uv2;
};

TEST_F(BlendSections, ScaleTwoDoublesTangentsQuadruplesSecondsAndOctuplesThirds)
{
    GkVector3d one[2][4], two[2][4];
    Derivatives(1.0, 3, one);
    Derivatives(2.0, 3, two);
    for (int end = 0; end < 2; ++end) {
        EXPECT_LT((one[end][0] - two[end][0]).Length(), 1e-12);
        // The k-th derivative grows with the k-th power of the scale: 2, 4 and 8 for scale 2. The
        // end points themselves, index 0, do not move.
        double const factor[4] = {1.0, 2.0, 4.0, 8.0};
        for (int k = 1; k <= 3; ++k) {
            // Without this a vanishing derivative would pass the comparison below, since zero
            // equals any multiple of zero.
            ASSERT_GT(one[end][k].Length(), 1e-6) << end << " " << k;
            EXPECT_LT((two[end][k] - factor[k] * one[end][k]).Length(), 1e-9 * two[end][k].Length() + 1e-12)
                << end << " " << k;
        }
    }
}

TEST_F(BlendSections, WithoutHigherDerivativesTheCubicLeavesAlongTheArc)
{
    GkVector3d cubic[2][4];
    Derivatives(1.0, 1, cubic);
    // Dividing by the length leaves only the direction, whatever the tangent's size. From (1, 0,
    // 0) the circle heads towards +y, so x must vanish; at (0, 1, 0) it heads towards -x, so y
    // must vanish. The sign checks rule out a section leaving the wrong way round.
    EXPECT_NEAR(0.0, cubic[0][1].x / cubic[0][1].Length(), 1e-6);
    EXPECT_GT(cubic[0][1].y, 0.0);
    EXPECT_NEAR(0.0, cubic[1][1].y / cubic[1][1].Length(), 1e-6);
    EXPECT_LT(cubic[1][1].x, 0.0);
    EXPECT_NEAR(0.0, cubic[0][1].z, 1e-12);
}

TEST_F(BlendSections, CloseRailPointsGiveAPointAndMissingUVsACubic)
{
    GkBlendCurveCrossSectionFSG generator(1.0, 3);
    GkBSplineCurve* section = nullptr;
    // The rail points are 1e-4 apart, under the tolerance of 1e-3, so the section shrinks to R1.
    // Both ends are compared with R1 to 1e-12, which R2 would miss. Neither surfaces nor a
    // meaningful center are needed for this.
    ASSERT_EQ(1000, generator.CreateCrossSection(ctx, nullptr, nullptr, nullptr, nullptr, GkVector3d(5, 5, 5),
                                                 GkVector3d(1, 0, 0), GkVector3d(1, 0, 1e-4), 1e-3, section));
    EXPECT_LT((At(section, 0.0) - GkVector3d(1, 0, 0)).Length(), 1e-12);
    EXPECT_LT((At(section, 1.0) - GkVector3d(1, 0, 0)).Length(), 1e-12);
    delete section;
    section = nullptr;
    // One missing UV is enough to fall back to degree 3, although the generator was made with
    // continuity 3 and both surfaces are given.
    ASSERT_EQ(1000, generator.CreateCrossSection(ctx, cylinder, cylinder, &uv1, nullptr, GkVector3d(0, 0, 0),
                                                 GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1e-3, section));
    EXPECT_EQ(3u, section->GetDegree());
    delete section;
}

} // namespace
