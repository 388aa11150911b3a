// Curve property analysis on curves with hand-checkable answers.

#include "../curve/CurveTestCurves.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace curve_tests;

namespace {

// Runs property searches on circles and lines whose answers can be worked out by hand.
// GlobalPropertyAnalysis collects the solutions over an interval into an array, while
// LocalPropertyAnalysis starts from a guess and reports at most one through found and answer. One
// test evaluates GkCurvePropertyEFO directly to see how it refuses missing inputs. What the value
// and vector arguments must hold depends on the property kind.
const double kPi = 3.14159265358979323846;

TEST(GkCurveProperties, PlaneCrossingsAndPositiveSide)
{
    PieceCurve circle(Circle(1.0), GkExtent1d(-2, 4));
    GkVector3d const normal(1, 0, 0);
    // With the normal (1, 0, 0) the plane is x - 0.5 = 0, so the unit circle crosses it where cos
    // t = 0.5. That is at -pi/3 and pi/3; the next crossing, 5 pi/3 or about 5.24, lies past the
    // interval's end at 4.
    double const offset = -0.5;
    GkSolutionArray answers;
    ASSERT_EQ(1000, circle.GlobalPropertyAnalysis(circle.GetNaturalInterval(), GK_CURVE_PROPERTY_PLANE_CROSSING,
                                                  &offset, &normal, 1e-8, answers));
    ASSERT_EQ(2u, answers.GetSize());
    EXPECT_NEAR(-kPi / 3, answers[0].m_sStart.m_dParameters[0], 1e-10);
    EXPECT_NEAR(kPi / 3, answers[1].m_sStart.m_dParameters[0], 1e-10);

    // The same array is passed again without clearing, and the size of 1 below shows that the two
    // crossings do not remain in it. The positive side, cos t > 0.5, is one range between those
    // crossings.
    ASSERT_EQ(1000, circle.GlobalPropertyAnalysis(circle.GetNaturalInterval(), GK_CURVE_PROPERTY_PLANE_SIDE, &offset,
                                                  &normal, 1e-8, answers));
    ASSERT_EQ(1u, answers.GetSize());
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, answers[0].m_lType);
    EXPECT_NEAR(-kPi / 3, answers[0].m_sStart.m_dParameters[0], 1e-10);
    EXPECT_NEAR(kPi / 3, answers[0].m_sEnd.m_dParameters[0], 1e-10);
}

TEST(GkCurveProperties, CoordinateExtremesAndNearestToAxis)
{
    PieceCurve circle(Circle(2.0), GkExtent1d(-1, 4));
    GkSolutionArray answers;
    // An extremum in x needs neither value nor vector, hence the nulls. On [-1, 4] the slope of 2
    // cos t vanishes at 0 and pi; -pi and 2 pi fall outside.
    ASSERT_EQ(1000, circle.GlobalPropertyAnalysis(circle.GetNaturalInterval(), GK_CURVE_PROPERTY_X_EXTREMUM, nullptr,
                                                  nullptr, 1e-8, answers));
    ASSERT_EQ(2u, answers.GetSize());
    EXPECT_NEAR(0.0, answers[0].m_sStart.m_dParameters[0], 1e-10);
    EXPECT_NEAR(kPi, answers[1].m_sStart.m_dParameters[0], 1e-10);

    // The line (t, 1, 3) is nearest to the z axis at t = 0, one unit away.
    PieceCurve line(Line(GkVector3d(0, 1, 3), GkVector3d(1, 0, 0)), GkExtent1d(-2, 5));
    // The axis is passed as consecutive vectors, a point and then a direction, so the array must
    // hold both.
    GkVector3d const axis[2] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1)};
    int found = 0;
    GkSolution answer;
    // The search starts at 3.0, away from the answer, and has to move to t = 0, where the distance
    // sqrt(t * t + 1) is smallest.
    ASSERT_EQ(1000, line.LocalPropertyAnalysis(line.GetNaturalInterval(), GK_CURVE_PROPERTY_NEAREST_TO_AXIS, 3.0,
                                               nullptr, axis, found, answer));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(0.0, answer.m_sStart.m_dParameters[0], 1e-10);
    EXPECT_NEAR(1.0, answer.m_sStart.m_dValue, 1e-12);
}

TEST(GkCurveProperties, AxisAngleStaysDefinedWhenTheRadialLiesAlongTheReference)
{
    // The radial direction at the foot is the reference direction itself; its
    // cosine may round past 1, the angle stays pi / 2.
    // A radial line: its angle about the axis is stationary everywhere.
    PieceCurve line(Line(GkVector3d(0.6, 0.8, 0), GkVector3d(0.6, 0.8, 0)), GkExtent1d(0, 3));
    // This kind reads a third vector, the reference direction from which the angle is measured.
    GkVector3d const axis[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(0.6, 0.8, 0)};
    int found = 0;
    GkSolution answer;
    ASSERT_EQ(1000, line.LocalPropertyAnalysis(line.GetNaturalInterval(), GK_CURVE_PROPERTY_AXIS_ANGLE_FROM_PLANE,
                                               0.7, nullptr, axis, found, answer));
    ASSERT_EQ(1, found);
    // As the angle is stationary all along the line, the guess 0.7 is already a solution and
    // should come back.
    EXPECT_NEAR(0.7, answer.m_sStart.m_dParameters[0], 1e-9);
    EXPECT_TRUE(std::isfinite(answer.m_sStart.m_dValue));
    // The tolerance is wide because an arc cosine is steep near 1: a cosine off by 1.1e-16 shifts
    // the angle by about 1.5e-8.
    EXPECT_NEAR(kPi / 2, answer.m_sStart.m_dValue, 1e-7);
}

TEST(GkCurveProperties, AxisKindsRefuseMissingInputs)
{
    PieceCurve line(Line(GkVector3d(0, 1, 3), GkVector3d(1, 0, 0)), GkExtent1d(-2, 5));
    GkVector3d const axis[2] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1)};
    struct Case {
        GkCurvePropertyType kind;
        const double* value;
        const GkVector3d* vector;
    };
    double const radius = 2.0;
    // The nearest and farthest kinds need the axis; the cylinder kind needs both axis and radius,
    // so it is tried with either one missing.
    for (Case c : {Case{GK_CURVE_PROPERTY_NEAREST_TO_AXIS, nullptr, nullptr},
                   Case{GK_CURVE_PROPERTY_FARTHEST_FROM_AXIS, nullptr, nullptr},
                   Case{GK_CURVE_PROPERTY_CYLINDER_CROSSING, nullptr, axis},
                   Case{GK_CURVE_PROPERTY_CYLINDER_CROSSING, &radius, nullptr}}) {
        // Created anew for each case, so the count of 1 below belongs to this refusal alone.
        ReportCapture capture;
        GkCurvePropertyEFO function(line, c.kind, c.value, c.vector, 1e-24);
        double f = 0, df = 0;
        // Set to 1 beforehand so that the check for 0 proves the refusal clears it.
        int found = 1;
        EXPECT_EQ(1001, function.Evaluate(1.0, f, df, found)) << c.kind;
        EXPECT_EQ(0, found);
        EXPECT_EQ(1, capture.Count(1001));
    }
}

TEST(GkCurveProperties, StraightLineHasZeroCurvatureEverywhere)
{
    PieceCurve line(Line(GkVector3d(0, 1, 3), GkVector3d(1, 2, 0)), GkExtent1d(-2, 5));
    int found = 0;
    GkSolution answer;
    ASSERT_EQ(1000, line.LocalPropertyAnalysis(line.GetNaturalInterval(), GK_CURVE_PROPERTY_ZERO_CURVATURE, 1.25,
                                               nullptr, nullptr, found, answer));
    ASSERT_EQ(1, found);
    // Exact, since a guess that already satisfies the property must be returned without a step.
    EXPECT_EQ(1.25, answer.m_sStart.m_dParameters[0]);
}

} // namespace
