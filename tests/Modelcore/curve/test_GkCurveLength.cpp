// Arc length and stepping along a curve.

#include "CurveTestCurves.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"
#include "support/MyNurbsCurveFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace curve_tests;
using namespace nurbs_fixtures;

namespace {

const double kPi = 3.14159265358979323846;

TEST(GkCurveLength, ApproximateLengthIsTheChordPolygon)
{
    PieceCurve quarter(Circle(1.0), GkExtent1d(0, kPi / 2));
    EXPECT_EQ(0.0, quarter.ApproximateLength(quarter.GetNaturalInterval(), 0));
    EXPECT_NEAR(std::sqrt(2.0), quarter.ApproximateLength(quarter.GetNaturalInterval(), 1), 1e-15);
    EXPECT_NEAR(2 * 2 * std::sin(kPi / 8), quarter.ApproximateLength(quarter.GetNaturalInterval(), 2), 1e-15);
}

TEST(GkCurveLength, ShortIntervalIsZeroWithoutEvaluating)
{
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    double length = -1;
    EXPECT_EQ(1000, line.Length(GkExtent1d(0.5, 0.5 + 1e-13), 1e-6, length));
    EXPECT_EQ(0.0, length);
    EXPECT_EQ(0u, line.evaluations);
}

TEST(GkCurveLength, QuarterCircleOfAProceduralCurve)
{
    // No context and no B-spline form: the speed is integrated along the curve
    // itself, never replaced by the chord.
    PieceCurve quarter(Circle(1.0), GkExtent1d(0, kPi / 2));
    double length = 0;
    EXPECT_EQ(1000, quarter.Length(quarter.GetNaturalInterval(), 1e-6, length));
    EXPECT_NEAR(kPi / 2, length, 1e-6);

    GkContext context{1000, 200, 200, 200};
    PieceCurve inContext(Circle(3.0), GkExtent1d(0, kPi));
    inContext.OnStack(&context);
    EXPECT_EQ(1000, inContext.Length(GkExtent1d(0, kPi / 3), 1e-6, length));
    EXPECT_NEAR(kPi, length, 1e-6);
}

TEST(GkCurveLength, RationalQuarterCircleThroughTheSpans)
{
    GkContext context{1000, 200, 200, 200};
    double const w = std::sqrt(0.5);
    Curve record({W3(1, 0, 0, 1), W3(1, 1, 0, w), W3(0, 1, 0, 1)}, 2, {0, 0, 0, 1, 1, 1});
    GkBSplineCurve* curve = new (context) GkBSplineCurve(3, record.c);
    double length = 0;
    EXPECT_EQ(1000, curve->Length(curve->GetNaturalInterval(), 1e-6, length));
    EXPECT_NEAR(kPi / 2, length, 1e-6);
    delete curve;
}

TEST(GkCurveLength, StraightDegreeOneCurveIsExact)
{
    GkContext context{1000, 200, 200, 200};
    Curve record({P3(1, 2, 3), P3(7, 10, 3)}, 1, {0, 0, 1, 1});
    GkBSplineCurve* curve = new (context) GkBSplineCurve(3, record.c);
    double length = 0;
    EXPECT_EQ(1000, curve->Length(curve->GetNaturalInterval(), 1e-6, length));
    EXPECT_EQ(10.0, length);
    delete curve;
}

TEST(GkCurveFindEndParameterByLength, WalksBothWaysAndStopsAtTheEnd)
{
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    double end = -1;
    EXPECT_EQ(1000, line.FindEndParameterByLength(0.3, 0.0, end));
    EXPECT_EQ(0.3, end);
    EXPECT_EQ(1000, line.FindEndParameterByLength(0.7, -0.3, end));
    EXPECT_NEAR(0.4, end, 1e-9);
    EXPECT_EQ(1000, line.FindEndParameterByLength(0.2, 0.5, end));
    EXPECT_NEAR(0.7, end, 1e-9);
    EXPECT_EQ(1000, line.FindEndParameterByLength(0.2, 5.0, end));
    EXPECT_EQ(1.0, end);

    PieceCurve circle(Circle(2.0), GkExtent1d(0, kPi));
    EXPECT_EQ(1000, circle.FindEndParameterByLength(0.0, 1.0, end));
    EXPECT_NEAR(0.5, end, 1e-6);
}

TEST(GkCurveEuclidianStepOff, ChordDistanceSteps)
{
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    GkExtent1d const interval(0, 1);
    struct Case {
        double start;
        GkOrTy direction;
        double distance;
        long status;
        int left;
        double end;
    } const cases[] = {
        {0.2, 1, 0.5, 1000, 0, 0.7},  {0.2, 2, 0.5, 1001, 1, -0.3}, {0.6, 2, 0.5, 1000, 0, 0.1},
        {0.4, 1, 0.0, 1000, 0, 0.4},  {0.5, 1, 3.0, 1001, 1, 3.5},
    };
    for (auto const& c : cases) {
        int left = -1;
        double end = -99;
        ReportCapture reports;
        EXPECT_EQ(c.status, line.EuclidianStepOff(interval, c.start, c.direction, c.distance, 1e-9, left, end))
            << c.start << " " << c.direction;
        EXPECT_EQ(c.left, left);
        EXPECT_NEAR(c.end, end, 1e-12);
        EXPECT_TRUE(reports.codes.empty());
    }
}

TEST(GkCurveEuclidianStepOff, ChordOfACircle)
{
    PieceCurve circle(Circle(1.0), GkExtent1d(0, kPi));
    int left = -1;
    double end = 0;
    // A chord of length 1 on the unit circle spans 60 degrees.
    EXPECT_EQ(1000, circle.EuclidianStepOff(circle.GetNaturalInterval(), 0.0, 1, 1.0, 1e-10, left, end));
    EXPECT_EQ(0, left);
    EXPECT_NEAR(kPi / 3, end, 1e-9);
}

} // namespace
