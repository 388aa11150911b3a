// Geometric evaluation, continuity classes and knot snapping of any curve.

#include "CurveTestCurves.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace curve_tests;

// File-local to the curve sources; declared here to test it.
double my_convert_to_parameter_delta(const GkVector3d& derivative, const GkVector3d& displacement);

namespace {

// Checks the curve evaluators on shapes whose answers are known in closed form: lines, circles, a
// helix and a fixed point. Each test wraps one Piece, or two joined at a parameter, in a
// PieceCurve and compares what the base class algorithms derive from its raw derivatives. The
// results wanted are curvature and torsion vectors, the continuity class of a joint, and a snapped
// parameter. Return code 1000 stands for an answer and 1001 for a refusal. A ReportCapture
// collects the codes reported while it is in scope, so its position in a test decides which calls
// are counted.
const double kPi = 3.14159265358979323846;

TEST(GkCurveEvaluateGeometric, StraightLineHasZeroCurvatureAndNoTorsion)
{
    PieceCurve line(Line(GkVector3d(1, 2, 3), GkVector3d(2, 0, 0)), GkExtent1d(0, 1));
    GkVector3d out[4];
    EXPECT_EQ(1000, line.EvaluateGeometric(0.5, 2, 1, out));
    EXPECT_EQ(GkVector3d(2, 2, 3), out[0]);
    // The first derivative comes back with its own length, here 2, and not as a unit tangent.
    EXPECT_EQ(GkVector3d(2, 0, 0), out[1]);
    EXPECT_DOUBLE_EQ(0.0, out[2].Length());
    ReportCapture reports;
    // Torsion needs a binormal, and a curve without curvature has none. Order 3 is therefore
    // refused where order 2 succeeded, and the refusal is silent.
    EXPECT_EQ(1001, line.EvaluateGeometric(0.5, 3, 1, out));
    EXPECT_TRUE(reports.codes.empty());
}

TEST(GkCurveEvaluateGeometric, CircleCurvatureVectorPointsToTheCentre)
{
    double const r = 2.5;
    // The circle runs at angular speed 3, so its raw second derivative has length 2.5 x 9 = 22.5.
    // The curvature must still be 1 / 2.5 = 0.4, which shows that the speed is divided out.
    PieceCurve circle(Circle(r, 3.0), GkExtent1d(0, 2 * kPi));
    GkVector3d out[3];
    double const t = 0.4;
    ASSERT_EQ(1000, circle.EvaluateGeometric(t, 2, 1, out));
    EXPECT_NEAR(r, out[0].Length(), 1e-12);
    EXPECT_NEAR(0.0, out[0].Dot(out[1]), 1e-12); // tangent perpendicular to the radius
    EXPECT_NEAR(1.0 / r, out[2].Length(), 1e-12);
    GkVector3d const towardsCentre = -out[0] / r;
    // A vector of length 0.4 gives 0.4 x 2.5 = 1 here only if it points exactly at the centre, so
    // this checks direction as well as length.
    EXPECT_NEAR(1.0, out[2].Dot(towardsCentre) * r, 1e-12);
}

TEST(GkCurveEvaluateGeometric, HelixTorsionAlongTheBinormal)
{
    PieceCurve helix(Helix(), GkExtent1d(0, 10));
    GkVector3d out[4];
    double const t = 1.3;
    ASSERT_EQ(1000, helix.EvaluateGeometric(t, 3, 1, out));
    // Curvature 1/2 towards the axis.
    EXPECT_NEAR(0.5, out[2].Length(), 1e-12);
    GkVector3d const towardsAxis(-std::cos(t), -std::sin(t), 0);
    // With the length already known to be 1/2, a dot product of 1/2 with a unit vector leaves no
    // component in another direction.
    EXPECT_NEAR(0.5, out[2].Dot(towardsAxis), 1e-12);
    // Torsion 1/2 along the unit binormal T x N = (sin t, -cos t, 1)/sqrt 2.
    GkVector3d const binormal = GkVector3d(std::sin(t), -std::cos(t), 1) / std::sqrt(2.0);
    EXPECT_NEAR(0.5, out[3].Length(), 1e-12);
    EXPECT_NEAR(0.5, out[3].Dot(binormal), 1e-12);
}

TEST(GkCurveEvaluateGeometric, MoreThanThreeDerivativesAreAnsweredUpToTheTorsion)
{
    PieceCurve helix(Helix(), GkExtent1d(0, 10));
    GkVector3d const untouched(-7, -7, -7);
    // The marker value shows which slots are written: order 5 would fill six, but the answer ends
    // at out[3].
    GkVector3d out[6] = {untouched, untouched, untouched, untouched, untouched, untouched};
    ReportCapture reports;
    // The shortened answer still counts as success. Code 1005, reported once, is the sign that
    // fewer derivatives came back than were asked for.
    EXPECT_EQ(1000, helix.EvaluateGeometric(1.0, 5, 1, out));
    EXPECT_EQ(1, reports.Count(1005));
    // The curve is asked for three derivatives only: the locals hold four vectors.
    EXPECT_EQ(3u, helix.lastOrder);
    EXPECT_NEAR(0.5, out[3].Length(), 1e-12);
    EXPECT_EQ(untouched, out[4]);
    EXPECT_EQ(untouched, out[5]);
}

TEST(GkCurveEvaluateGeometric, ZeroSpeedAndFailingEvaluator)
{
    PieceCurve point(Constant(GkVector3d(1, 1, 1)), GkExtent1d(0, 1));
    GkVector3d out[3];
    // Order 1 needs no division by the speed, so a standing point passes. Curvature does need it,
    // and order 2 fails below.
    EXPECT_EQ(1000, point.EvaluateGeometric(0.5, 1, 1, out));
    ReportCapture reports;
    EXPECT_EQ(1001, point.EvaluateGeometric(0.5, 2, 1, out));
    EXPECT_TRUE(reports.codes.empty());
    GkCurve bare(3);
    EXPECT_EQ(1001, bare.EvaluateGeometric(0.5, 2, 1, out));
    // Both reports come from the bare curve, since the capture was still empty after the standing
    // point was refused.
    EXPECT_EQ(2, reports.Count(1001));
}

// Two pieces joined at t = 0: the left one for t < 0, the right one from 0.
struct JointCase {
    const char* name;
    Piece left;
    Piece right;
    GkContinuityType expected;
};

TEST(GkCurveContinuity, ClassesOfJoints)
{
    double const half = 0.5 * kPi / 180.0;
    // At t = 0 the unit circle is at (1,0,0) with derivative (0,1,0) times its speed. Arcs at
    // speeds 1 and 2 therefore share direction and curvature but not the derivative. A line into
    // an equally fast arc shares the derivative, but its curvature jumps from 0 to 1. Two
    // collinear lines at different speeds stop at tangent direction, although both have zero
    // curvature.
    JointCase const cases[] = {
        {"gap", Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), Line(GkVector3d(1, 0, 0), GkVector3d(1, 0, 0)),
         GK_CONTINUITY_GAP},
        {"right angle", Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)),
         Line(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)), GK_CONTINUITY_POSITION},
        {"half a degree", Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)),
         Line(GkVector3d(0, 0, 0), GkVector3d(std::cos(half), std::sin(half), 0)), GK_CONTINUITY_TANGENT_DIRECTION},
        {"collinear, speeds 1 and 2", Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)),
         Line(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)), GK_CONTINUITY_TANGENT_DIRECTION},
        {"arcs of one circle, speeds 1 and 2", Circle(1.0, 1.0), Circle(1.0, 2.0), GK_CONTINUITY_TANGENT_CURVATURE},
        {"line into arc, speeds 1 and 2", Line(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)), Circle(1.0, 2.0),
         GK_CONTINUITY_TANGENT_DIRECTION},
        {"line into arc, equal speeds", Line(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)), Circle(1.0, 1.0),
         GK_CONTINUITY_FIRST_DERIVATIVE},
        {"equal derivative and curvature", Circle(1.0, 1.0), CircleAccelerated(),
         GK_CONTINUITY_FIRST_DERIVATIVE_CURVATURE},
        {"smooth to second order", Circle(1.0, 1.0), Circle(1.0, 1.0), GK_CONTINUITY_SECOND_DERIVATIVE},
    };
    for (auto const& c : cases) {
        PieceCurve curve(c.left, c.right, 0.0, GkExtent1d(-1, 1));
        // No case expects this value, so a result left unwritten would fail the comparison.
        GkContinuityType continuity = GK_CONTINUITY_UNUSED_4;
        EXPECT_EQ(1000, curve.ContinuityAtParameter(0.0, continuity)) << c.name;
        EXPECT_EQ(c.expected, continuity) << c.name;
    }
}

TEST(GkCurveContinuity, VanishingSideDerivativeAcrossATinyGapFails)
{
    // The squared gap passes as no gap, the gap itself does not.
    PieceCurve curve(Constant(GkVector3d(1e-8, 0, 0)), Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), 0.0,
                     GkExtent1d(-1, 1));
    GkContinuityType continuity = GK_CONTINUITY_UNUSED_4;
    ReportCapture reports;
    EXPECT_EQ(1001, curve.ContinuityAtParameter(0.0, continuity));
    EXPECT_EQ(1, reports.Count(1001));
    // On failure the caller's variable keeps its old value.
    EXPECT_EQ(GK_CONTINUITY_UNUSED_4, continuity);

    // With no gap at all, the same vanishing left derivative is no error and the joint is classed
    // by position alone.
    PieceCurve touching(Constant(GkVector3d(0, 0, 0)), Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), 0.0,
                        GkExtent1d(-1, 1));
    EXPECT_EQ(1000, touching.ContinuityAtParameter(0.0, continuity));
    EXPECT_EQ(GK_CONTINUITY_POSITION, continuity);
}

TEST(GkCurveContinuity, ClassesAtAListOfParameters)
{
    PieceCurve curve(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), Line(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)),
                     0.0, GkExtent1d(-1, 1));
    // The second value lies 5e-7 from the knot at 0 and still has to be matched to it; 0.5 is far
    // from it and the outer two are the interval ends.
    double p[4] = {-1.0, 5e-7, 0.5, 1.0};
    GkTA<double> parameters(4, p, 4);
    GkTA<GkContinuityType> classes(0, nullptr, 0);
    EXPECT_EQ(1000, curve.ContinuitiesAtParameters(parameters, classes));
    ASSERT_EQ(4u, classes.GetSize());
    EXPECT_EQ(GK_CONTINUITY_GAP, classes[0]);      // an end of the interval
    EXPECT_EQ(GK_CONTINUITY_POSITION, classes[1]); // matched to the knot at 0
    EXPECT_EQ(GK_CONTINUITY_NO_KNOT, classes[2]);  // no knot: 9
    EXPECT_EQ(GK_CONTINUITY_GAP, classes[3]);
    EXPECT_EQ(9, (int)GK_CONTINUITY_NO_KNOT);
}

TEST(GkCurveContinuity, CurveWithoutKnotsIsSmoothInside)
{
    PieceCurve curve(Circle(1.0), GkExtent1d(0, 1));
    double p[2] = {0.25, 0.75};
    GkTA<double> parameters(2, p, 2);
    GkTA<GkContinuityType> classes(0, nullptr, 0);
    EXPECT_EQ(1000, curve.ContinuitiesAtParameters(parameters, classes));
    ASSERT_EQ(2u, classes.GetSize());
    EXPECT_EQ(GK_CONTINUITY_NO_KNOT, classes[0]);
    EXPECT_EQ(GK_CONTINUITY_NO_KNOT, classes[1]);
}

TEST(GkCurveSnapToKnots, NearestListedKnotWithinTheTolerance)
{
    PieceCurve curve(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1), {0.0, 0.5, 1.0});
    double snapped = -1;
    // 0.4999 is 0.0001 away from the knot 0.5: inside a tolerance of 0.001, outside 0.00005. With
    // no knot in reach the call still succeeds and hands the parameter back unchanged.
    EXPECT_EQ(1000, curve.SnapToKnots(0.4999, 0.001, snapped));
    EXPECT_EQ(0.5, snapped);
    EXPECT_EQ(1000, curve.SnapToKnots(0.4999, 0.00005, snapped));
    EXPECT_EQ(0.4999, snapped);
}

TEST(GkCurveParameterDelta, ComponentAlongTheTangent)
{
    // The projection is (2 x 0.5) / (2 x 2) = 0.25; the 3 across the tangent has no effect.
    EXPECT_DOUBLE_EQ(0.25, my_convert_to_parameter_delta(GkVector3d(2, 0, 0), GkVector3d(0.5, 3, 0)));
    // Dividing by so short a derivative would give a step of 1e13, so a nearly zero derivative
    // answers 0 instead.
    EXPECT_EQ(0.0, my_convert_to_parameter_delta(GkVector3d(1e-13, 0, 0), GkVector3d(1, 0, 0)));
}

} // namespace
