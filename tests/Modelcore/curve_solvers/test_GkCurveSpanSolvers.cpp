// The span-tree searches of the curve family on B-spline curves whose answers
// can be checked by hand: point problems, property kinds, curve/curve
// intersection and distance.

#include "CurveSolverFixtures.h"
#include "../curve/CurveTestCurves.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkMatrix.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>
#include <memory>

using namespace curve_solvers;

namespace {

const double kPi = 3.14159265358979323846;

using Owned = std::unique_ptr<GkCurve>;

GkVector3d At(const GkCurve& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

double Sine(double x) { return 0.5 * std::sin(20.0 * kPi * x); }

// ---------------------------------------------------------------------------
// Point problems (GkCPGlobalSolver).

TEST(GkCurveSpanSolvers, PointAtTheCentreOfAnArcIsOneRange)
{
    // Every start converges in place at the same distance: the arc is one
    // range of feet from its start to its end.
    GkContext ctx{1000, 200, 200, 200};
    Owned arc(QuarterCircle(ctx));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, arc->GlobalPointSolve(arc->GetNaturalInterval(), 5, GkVector3d(0, 0, 0), 1e-8, nullptr, nullptr,
                                          1, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, solutions[0].m_lType);
    EXPECT_NEAR(0.0, solutions[0].m_sStart.m_dParameters[0], 1e-12);
    EXPECT_NEAR(1.0, solutions[0].m_sEnd.m_dParameters[0], 1e-12);
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dValue, 1e-12);
}

TEST(GkCurveSpanSolvers, FeetAndProjectionOnAWave)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned wave(Graph(ctx, 100, Sine, 0.0));
    // The nearest point: a foot (or an end) no farther than any sample.
    GkVector3d const p(0.3137, 0.8, 0.2);
    int found = 0;
    double t = 0, d = 0;
    ASSERT_EQ(1000, wave->DropPoint(wave->GetNaturalInterval(), p, nullptr, 10.0, nullptr, found, t, d));
    ASSERT_EQ(1, found);
    EXPECT_NEAR((At(*wave, t) - p).Length(), d, 1e-12);
    double sampled = 1e300;
    for (int i = 0; i <= 20000; ++i)
        sampled = std::min(sampled, (At(*wave, 100.0 * i / 20000.0) - p).Length());
    EXPECT_LE(d, sampled + 1e-12);
    EXPECT_GT(d, sampled - 1e-4);
    GkVector3d der[2];
    ASSERT_EQ(1000, wave->Evaluate(t, 1, 1, der));
    EXPECT_NEAR(0.0, (der[0] - p).Dot(der[1]) / der[1].Length(), 1e-9);

    // Every foot of a perpendicular from a point above the wave: one per
    // crest and trough seen from there, each a true foot, in parameter order.
    GkSolutionArray feet;
    ASSERT_EQ(1000, wave->GlobalPointSolve(wave->GetNaturalInterval(), 5, GkVector3d(0.5, 2.0, 0.0), 1e-8, nullptr,
                                           nullptr, 1, feet));
    ASSERT_GE(feet.GetSize(), 20u);
    for (unsigned long i = 0; i < feet.GetSize(); ++i) {
        double const u = feet[i].m_sStart.m_dParameters[0];
        ASSERT_EQ(1000, wave->Evaluate(u, 1, 1, der));
        GkVector3d const D = der[0] - GkVector3d(0.5, 2.0, 0.0);
        EXPECT_NEAR(0.0, D.Dot(der[1]) / (D.Length() * der[1].Length()), 1e-7) << i;
        if (i > 0) {
            EXPECT_LT(feet[i - 1].m_sStart.m_dParameters[0], u - 1e-6);
        }
    }
}

TEST(GkCurveSpanSolvers, IntervalEndingInsideASpanIsAHardEnd)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned line(Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(10, 0, 0)));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, line->GlobalPointSolve(GkExtent1d(0.0, 0.7), 3, GkVector3d(9, 1, 0), 1e-9, nullptr, nullptr, 1,
                                           solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(0.7, solutions[0].m_sStart.m_dParameters[0], 1e-12);
    EXPECT_NEAR(std::sqrt(5.0), solutions[0].m_sStart.m_dValue, 1e-12);
}

TEST(GkCurveSpanSolvers, OnCurveTestAwayFromEveryBoxFindsNothing)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned wave(Graph(ctx, 100, Sine, 0.0));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, wave->GlobalPointSolve(wave->GetNaturalInterval(), 0, GkVector3d(0.5, 3.0, 0.0), 1e-6, nullptr,
                                           nullptr, 1, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
    // A point on the curve is found at its parameter.
    GkVector3d const on = At(*wave, 37.25);
    ASSERT_EQ(1000, wave->GlobalPointSolve(wave->GetNaturalInterval(), 0, on, 1e-6, nullptr, nullptr, 1, solutions));
    ASSERT_GE(solutions.GetSize(), 1u);
    EXPECT_NEAR(37.25, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_LT(solutions[0].m_sStart.m_dValue, 1e-9);
}

TEST(GkCurveSpanSolvers, LineHitsAlongADirection)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned line(Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(10, 0, 0)));
    GkVector3d const up(0, 1, 0);
    // The bound limits both how far the curve may pass from the line and
    // how far along the line a hit may lie.
    double const bound = 5.0;
    GkSolutionArray solutions;
    // The whole line through (3, -2, 0) along y meets the segment at x = 3,
    // two units along: value s = 2.
    ASSERT_EQ(1000, line->GlobalPointSolve(line->GetNaturalInterval(), 9, GkVector3d(3, -2, 0), 1e-9, &bound, &up, 1,
                                           solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(0.3, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dValue, 1e-9);
    // The ray from (3, 2, 0) along y points away: the hit lies behind it.
    ASSERT_EQ(1000, line->GlobalPointSolve(line->GetNaturalInterval(), 8, GkVector3d(3, 2, 0), 1e-9, &bound, &up, 1,
                                           solutions));
    EXPECT_EQ(0u, solutions.GetSize());
    // Without the direction the search has nothing to read.
    ReportCapture capture;
    EXPECT_EQ(1005, line->GlobalPointSolve(line->GetNaturalInterval(), 9, GkVector3d(3, -2, 0), 1e-9, &bound, nullptr,
                                           1, solutions));
    EXPECT_EQ(1, capture.Count(1005));
}

// ---------------------------------------------------------------------------
// Property kinds (GkCurvePropertyGS).

TEST(GkCurveSpanSolvers, PlaneCrossingsOfAWave)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned wave(Graph(ctx, 100, Sine, 0.0));
    GkVector3d const normal(0, 1, 0);
    double const offset = -0.1;
    GkSolutionArray answers;
    ASSERT_EQ(1000, wave->GlobalPropertyAnalysis(wave->GetNaturalInterval(), GK_CURVE_PROPERTY_PLANE_CROSSING, &offset,
                                                 &normal, 1e-9, answers));
    ASSERT_EQ(20u, answers.GetSize());
    for (unsigned long i = 0; i < answers.GetSize(); ++i) {
        EXPECT_NEAR(0.1, At(*wave, answers[i].m_sStart.m_dParameters[0]).y, 1e-9) << i;
        if (i > 0) {
            EXPECT_LT(answers[i - 1].m_sStart.m_dParameters[0], answers[i].m_sStart.m_dParameters[0] - 1e-3);
        }
    }
}

TEST(GkCurveSpanSolvers, SpanLyingInThePlaneIsOneRange)
{
    GkContext ctx{1000, 200, 200, 200};
    // A polyline along y = 0 from x = 0 to 1, then up to (2, 1).
    Owned path(Curve(ctx, 1, {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 1, 0)}));
    GkVector3d const normal(0, 1, 0);
    double const offset = 0.0;
    GkSolutionArray answers;
    ASSERT_EQ(1000, path->GlobalPropertyAnalysis(path->GetNaturalInterval(), GK_CURVE_PROPERTY_PLANE_CROSSING, &offset,
                                                 &normal, 1e-9, answers));
    ASSERT_GE(answers.GetSize(), 1u);
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, answers[0].m_lType);
    EXPECT_NEAR(0.0, answers[0].m_sStart.m_dParameters[0], 1e-12);
    EXPECT_NEAR(1.0, answers[0].m_sEnd.m_dParameters[0], 1e-12);
    for (unsigned long i = 1; i < answers.GetSize(); ++i)
        EXPECT_NEAR(1.0, answers[i].m_sStart.m_dParameters[0], 1e-12);
}

TEST(GkCurveSpanSolvers, NearestAndFarthestFromAnAxis)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned line(Segment(ctx, GkVector3d(-5, 2, 0), GkVector3d(5, 2, 0)));
    GkVector3d const axis[2] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1)};
    GkSolutionArray answers;
    ASSERT_EQ(1000, line->GlobalPropertyAnalysis(line->GetNaturalInterval(), GK_CURVE_PROPERTY_NEAREST_TO_AXIS, nullptr,
                                                 axis, 1e-9, answers));
    ASSERT_EQ(1u, answers.GetSize());
    EXPECT_NEAR(0.5, answers[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(2.0, answers[0].m_sStart.m_dValue, 1e-12);
    // The farthest point from an axis through (-1, -1, 0) on the quarter
    // circle is its middle, 1 + sqrt(2) away; the search visits the farther
    // children first.
    Owned arc(QuarterCircle(ctx));
    GkVector3d const corner[2] = {GkVector3d(-1, -1, 0), GkVector3d(0, 0, 1)};
    ASSERT_EQ(1000, arc->GlobalPropertyAnalysis(arc->GetNaturalInterval(), GK_CURVE_PROPERTY_FARTHEST_FROM_AXIS,
                                                nullptr, corner, 1e-9, answers));
    ASSERT_EQ(1u, answers.GetSize());
    EXPECT_NEAR(1.0 + std::sqrt(2.0), answers[0].m_sStart.m_dValue, 1e-9);
    GkVector3d const p = At(*arc, answers[0].m_sStart.m_dParameters[0]);
    EXPECT_NEAR(p.x, p.y, 1e-9);
}

TEST(GkCurveSpanSolvers, ParallelTangentWithinAnAngle)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned arc(QuarterCircle(ctx));
    // The tangent of the quarter circle is parallel to (1, -1, 0) at 45 degrees.
    GkVector3d const J(1, -1, 0);
    GkSolutionArray answers;
    ASSERT_EQ(1000, arc->GlobalPropertyAnalysis(arc->GetNaturalInterval(), GK_CURVE_PROPERTY_PARALLEL_TANGENT, nullptr,
                                                &J, 1e-6, answers));
    ASSERT_EQ(1u, answers.GetSize());
    GkVector3d const p = At(*arc, answers[0].m_sStart.m_dParameters[0]);
    EXPECT_NEAR(std::sqrt(0.5), p.x, 1e-6);
    EXPECT_NEAR(std::sqrt(0.5), p.y, 1e-6);
}

// The whole unit circle (four rational spans, cut finer by its cache) and a
// straight cubic against directions just inside and just outside the angle
// tolerance: a tangent within it is found on whichever span it lies, one
// beyond it on none, and a direction no tangent comes near gives nothing.
TEST(GkCurveSpanSolvers, ParallelTangentsJustInsideAndOutsideTheTolerance)
{
    GkContext ctx{1000, 200, 200, 200};
    GkAxis2Placement frame;
    frame.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* made = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 1.0, 0.0, 360.0, (GkNurbCircleParam)0, made));
    Owned circle(made);
    Owned straight(Curve(ctx, 3, {GkVector3d(0, 0, 0), GkVector3d(1, 2, 0.5), GkVector3d(2, 4, 1), GkVector3d(3, 6, 1.5)}));
    double const tol = 1e-4;
    struct Case {
        const GkCurve* curve;
        double inPlane;  // radians about z of the direction's part in z = 0
        double tilt;     // radians out of z = 0
        unsigned long answers;
    } const cases[] = {
        {circle.get(), 0.0, 0.0, 2},         {circle.get(), 0.3, 0.5 * tol, 2}, {circle.get(), 1.9, 0.9 * tol, 2},
        {circle.get(), 0.3, 3.0 * tol, 0},   {circle.get(), 2.5, 0.5, 0},      {circle.get(), 1.0, kPi / 2.0, 0},
        {straight.get(), 0.2, 0.0, 0},       {straight.get(), 2.0, 1.0, 0},
    };
    for (const Case& c : cases) {
        GkVector3d const V(std::cos(c.tilt) * std::cos(c.inPlane), std::cos(c.tilt) * std::sin(c.inPlane),
                           std::sin(c.tilt));
        GkSolutionArray answers;
        ASSERT_EQ(1000, c.curve->GlobalPropertyAnalysis(c.curve->GetNaturalInterval(),
                                                        GK_CURVE_PROPERTY_PARALLEL_TANGENT, nullptr, &V, tol, answers));
        ASSERT_EQ(c.answers, answers.GetSize()) << c.inPlane << " " << c.tilt;
        for (unsigned long i = 0; i < answers.GetSize(); ++i) {
            // On the unit circle the tangent is parallel to V where the
            // point is square to V's part in the plane; the search stops
            // once the angle is well within the tolerance.
            GkVector3d const p = At(*c.curve, answers[i].m_sStart.m_dParameters[0]);
            EXPECT_NEAR(0.0, p.x * std::cos(c.inPlane) + p.y * std::sin(c.inPlane), tol) << i;
            EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-12) << i;
        }
    }
}

// The principal normal square to a direction on rational conics (a circle
// of four spans, cut finer by its cache, half of a tilted circle and an
// ellipse), with directions whose answers fall inside spans, on the joints
// of the spans, within a hair of a joint (where the spans on both sides
// answer) and just off the plane's normal (where the answer is shallow and
// one side answers twice): every span that holds an answer must keep it,
// whichever spans the search rules out. On a circle the answers are the
// points whose radius is square to the direction, on the ellipse the points
// whose tangent lies along the direction's part in the plane.
TEST(GkCurveSpanSolvers, PrincipalNormalSquareToADirectionOnConics)
{
    GkContext ctx{1000, 200, 200, 200};
    GkAxis2Placement flat, tilted;
    flat.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkVector3d const tx(0.6, 0.0, 0.8), ty(0.0, 1.0, 0.0);
    tilted.SetCanonical(GkVector3d(0.5, -1.0, 2.0), tx, ty);
    GkBSplineCurve *made[3] = {nullptr, nullptr, nullptr};
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, flat, 1.0, 0.0, 360.0, (GkNurbCircleParam)0, made[0]));
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, tilted, 0.5, 0.0, 180.0, (GkNurbCircleParam)0, made[1]));
    ASSERT_EQ(1000,
              GkBSplineCurve::CreateEllipseSegment(ctx, 3, flat, 2.0, 0.5, 0.0, 360.0, (GkNurbCircleParam)0, made[2]));
    Owned circle(made[0]), half(made[1]), ellipse(made[2]);
    GkVector3d const tz = tx * ty;
    struct Case {
        const GkCurve* curve;
        GkVector3d x, y, z, centre; // the conic's plane
        double inPlane;             // radians about z of the direction's part in the plane
        double tilt;                // radians out of the plane
        unsigned long answers;
    } const cases[] = {
        {circle.get(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0.3, 0.0, 2},
        {circle.get(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 1.9, 0.7, 2},
        {circle.get(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0.0, 0.4, 2},
        {circle.get(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, kPi / 4.0, 1.2, 2},
        {circle.get(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 1e-9, 0.2, 4},
        {circle.get(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 2.5, kPi / 2.0 - 1e-3, 3},
        {half.get(), tx, ty, tz, {0.5, -1.0, 2.0}, 0.0, 0.3, 1},
        {half.get(), tx, ty, tz, {0.5, -1.0, 2.0}, 1.2, -0.9, 1},
        {half.get(), tx, ty, tz, {0.5, -1.0, 2.0}, kPi / 2.0, 0.1, 2},
        {ellipse.get(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0.7, 0.5, 2},
        {ellipse.get(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0.0, 0.0, 2},
    };
    int index = 0;
    for (const Case& c : cases) {
        GkVector3d const inPlane = std::cos(c.inPlane) * c.x + std::sin(c.inPlane) * c.y;
        GkVector3d const J = std::cos(c.tilt) * inPlane + std::sin(c.tilt) * c.z;
        GkSolutionArray answers;
        ASSERT_EQ(1000, c.curve->GlobalPropertyAnalysis(c.curve->GetNaturalInterval(),
                                                        GK_CURVE_PROPERTY_NORMAL_PERPENDICULAR, nullptr, &J, 1e-9,
                                                        answers));
        ASSERT_EQ(c.answers, answers.GetSize()) << index;
        for (unsigned long i = 0; i < answers.GetSize(); ++i) {
            // The local solve accepts a value J . M below 1e-6, M the
            // principal normal times the sine between the first two
            // derivatives, which stays above a half on these conics.
            double const t = answers[i].m_sStart.m_dParameters[0];
            GkVector3d d[2];
            ASSERT_EQ(1000, c.curve->Evaluate(t, 1, 1, d));
            double across = 0.0;
            if (c.curve == ellipse.get()) {
                GkVector3d const T = (1.0 / d[1].Length()) * d[1];
                across = (T * J).Dot(c.z);
            } else {
                GkVector3d const radius = d[0] - c.centre;
                across = radius.Dot(J) / radius.Length();
            }
            EXPECT_GT(2e-6, std::fabs(across)) << index << " " << i;
        }
        ++index;
    }
}

TEST(GkCurveSpanSolvers, SmallestAngleAboutAnAxis)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned arc(QuarterCircle(ctx));
    // About the z axis from the x direction the arc runs from 0 to 90
    // degrees: its start (a curve end) is the smallest angle.
    GkVector3d const axis[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0)};
    GkSolutionArray answers;
    for (GkCurvePropertyType kind : {GK_CURVE_PROPERTY_AXIS_ANGLE_SIGNED, GK_CURVE_PROPERTY_AXIS_ANGLE_POSITIVE}) {
        ASSERT_EQ(1000, arc->GlobalPropertyAnalysis(arc->GetNaturalInterval(), kind, nullptr, axis, 1e-9, answers));
        ASSERT_GE(answers.GetSize(), 1u) << kind;
        EXPECT_NEAR(0.0, answers[0].m_sStart.m_dParameters[0], 1e-12) << kind;
        EXPECT_NEAR(0.0, answers[0].m_sStart.m_dValue, 1e-12) << kind;
    }
    // Seen from the y direction the arc's end is at 0 and its start at -90
    // degrees: the signed kind takes the start, the positive kind (which
    // reads -90 as 270) the end.
    GkVector3d const fromY[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(0, 1, 0)};
    ASSERT_EQ(1000, arc->GlobalPropertyAnalysis(arc->GetNaturalInterval(), GK_CURVE_PROPERTY_AXIS_ANGLE_SIGNED, nullptr,
                                                fromY, 1e-9, answers));
    ASSERT_GE(answers.GetSize(), 1u);
    EXPECT_NEAR(-kPi / 2.0, answers[0].m_sStart.m_dValue, 1e-12);
    EXPECT_NEAR(0.0, answers[0].m_sStart.m_dParameters[0], 1e-12);
    ASSERT_EQ(1000, arc->GlobalPropertyAnalysis(arc->GetNaturalInterval(), GK_CURVE_PROPERTY_AXIS_ANGLE_POSITIVE,
                                                nullptr, fromY, 1e-9, answers));
    ASSERT_GE(answers.GetSize(), 1u);
    EXPECT_NEAR(0.0, answers[0].m_sStart.m_dValue, 1e-12);
    EXPECT_NEAR(1.0, answers[0].m_sStart.m_dParameters[0], 1e-12);
}

// ---------------------------------------------------------------------------
// Curve/curve intersection (GkCCIGlobalSolver).

TEST(GkCurveSpanSolvers, WaveCrossesARisingLineTwentyTimes)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned wave(Graph(ctx, 100, Sine, 0.0));
    Owned slope(Graph(ctx, 100, [](double x) { return 0.1 + 0.05 * x; }, 0.0));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, wave->GlobalCurveIntersect(wave->GetNaturalInterval(), *slope, slope->GetNaturalInterval(), 1e-7,
                                               solutions));
    ASSERT_EQ(20u, solutions.GetSize());
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        const GkSolution& s = solutions[i];
        EXPECT_EQ(GK_ST_SINGLE_VALUE, s.m_lType);
        EXPECT_EQ(2u, s.m_lNumParameters);
        EXPECT_LT((At(*wave, s.m_sStart.m_dParameters[0]) - At(*slope, s.m_sStart.m_dParameters[1])).Length(), 1e-9);
        if (i > 0) {
            EXPECT_LT(solutions[i - 1].m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[0]);
        }
    }
}

TEST(GkCurveSpanSolvers, ApparentCrossingsSeenAlongADirection)
{
    // The rising line lifted off the wave's plane still crosses it 20 times
    // as seen along z.
    GkContext ctx{1000, 200, 200, 200};
    Owned wave(Graph(ctx, 100, Sine, 0.0));
    Owned lifted(Graph(ctx, 100, [](double x) { return 0.1 + 0.05 * x; }, 0.3));
    GkVector3d const view(0, 0, 1);
    GkSolutionArray solutions;
    ASSERT_EQ(1000, wave->GlobalCurveSolve(wave->GetNaturalInterval(), *lifted, lifted->GetNaturalInterval(), 15, 1e-7,
                                           nullptr, &view, 1, solutions));
    ASSERT_EQ(20u, solutions.GetSize());
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkVector3d const d = At(*wave, solutions[i].m_sStart.m_dParameters[0]) -
                             At(*lifted, solutions[i].m_sStart.m_dParameters[1]);
        EXPECT_NEAR(0.0, d.x, 1e-9) << i;
        EXPECT_NEAR(0.0, d.y, 1e-9) << i;
    }
}

TEST(GkCurveSpanSolvers, ApparentCrossingsWithinPartsOfTheCurves)
{
    // Searched over a part of either curve (or of both), seen along z, the
    // wave and the lifted line cross just where the whole curves cross
    // within that part: every crossing inside it, none outside, whichever
    // spans of the two caches the part begins, ends or leaves out. The line
    // has fewer spans than the wave, so that the curves' parameters differ.
    GkContext ctx{1000, 200, 200, 200};
    Owned wave(Graph(ctx, 100, Sine, 0.0));
    Owned lifted(Graph(ctx, 37, [](double x) { return 0.1 + 0.05 * x; }, 0.3));
    GkVector3d const view(0, 0, 1);
    GkExtent1d const W = wave->GetNaturalInterval(), L = lifted->GetNaturalInterval();
    GkSolutionArray all;
    ASSERT_EQ(1000, wave->GlobalCurveSolve(W, *lifted, L, 15, 1e-7, nullptr, &view, 1, all));
    ASSERT_EQ(20u, all.GetSize());
    // Halfway between crossings k - 1 and k on the curve of side 0 or 1
    // (the ends for k = 0 and k = 20): a part's ends keep well clear of
    // every crossing.
    auto between = [&](int side, int k) {
        const GkExtent1d& I = side ? L : W;
        if (k <= 0)
            return I.GetMin();
        if (k >= 20)
            return I.GetMax();
        return 0.5 * (all[k - 1].m_sStart.m_dParameters[side] + all[k].m_sStart.m_dParameters[side]);
    };
    struct Case {
        int from[2], to[2]; // crossings from..to - 1 lie inside on each side
        int swapped;
    };
    Case const cases[] = {{{0, 0}, {3, 20}, 0},   {{5, 0}, {13, 20}, 0},  {{17, 0}, {20, 20}, 0},
                          {{0, 4}, {20, 9}, 0},   {{2, 6}, {15, 11}, 0},  {{8, 9}, {9, 20}, 0},
                          {{6, 0}, {14, 20}, 1},  {{0, 12}, {20, 19}, 1}, {{9, 9}, {10, 10}, 1}};
    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        GkExtent1d const part[2] = {GkExtent1d(between(0, k.from[0]), between(0, k.to[0])),
                                    GkExtent1d(between(1, k.from[1]), between(1, k.to[1]))};
        int const first = k.from[0] > k.from[1] ? k.from[0] : k.from[1];
        int const last = k.to[0] < k.to[1] ? k.to[0] : k.to[1];
        unsigned long const expected = last > first ? (unsigned long)(last - first) : 0u;
        if (part[0].GetLength() <= 0.0 || part[1].GetLength() <= 0.0) {
            ADD_FAILURE() << c;
            continue;
        }
        GkSolutionArray some;
        if (k.swapped)
            ASSERT_EQ(1000, lifted->GlobalCurveSolve(part[1], *wave, part[0], 15, 1e-7, nullptr, &view, 1, some)) << c;
        else
            ASSERT_EQ(1000, wave->GlobalCurveSolve(part[0], *lifted, part[1], 15, 1e-7, nullptr, &view, 1, some)) << c;
        ASSERT_EQ(expected, some.GetSize()) << c;
        for (unsigned long i = 0; i < some.GetSize(); ++i) {
            const GkSolution& whole = all[(unsigned long)first + i];
            double const onWave = some[i].m_sStart.m_dParameters[k.swapped ? 1 : 0];
            double const onLine = some[i].m_sStart.m_dParameters[k.swapped ? 0 : 1];
            EXPECT_NEAR(whole.m_sStart.m_dParameters[0], onWave, 1e-9) << c << " " << i;
            EXPECT_NEAR(whole.m_sStart.m_dParameters[1], onLine, 1e-9) << c << " " << i;
        }
    }
}

TEST(GkCurveSpanSolvers, SolvesAlongViewsAnswerAlikeWhateverCameBefore)
{
    // The span boxes a solve sees along its view are its own: solves along
    // other views, at other tolerances or of the curves swapped, run in
    // between, leave a repeated solve's answers the same to the bit.
    GkContext ctx{1000, 200, 200, 200};
    Owned wave(Graph(ctx, 100, Sine, 0.0));
    Owned lifted(Graph(ctx, 100, [](double x) { return 0.1 + 0.05 * x; }, 0.3));
    struct Case {
        GkVector3d view;
        double tolerance;
        int swapped;
    };
    Case const cases[] = {{GkVector3d(0, 0, 1), 1e-7, 0},
                          {GkVector3d(0.2, 0.0, 1.0), 1e-7, 0},
                          {GkVector3d(0, 0, 1), 1e-4, 0},
                          {GkVector3d(0, 0, 1), 1e-7, 1},
                          {GkVector3d(0.0, -0.3, 0.9), 1e-6, 1}};
    auto solve = [&](const Case& c, std::vector<double>& out) {
        const GkCurve& one = c.swapped ? *lifted : *wave;
        const GkCurve& two = c.swapped ? *wave : *lifted;
        GkSolutionArray solutions;
        ASSERT_EQ(1000, one.GlobalCurveSolve(one.GetNaturalInterval(), two, two.GetNaturalInterval(), 15, c.tolerance,
                                             nullptr, &c.view, 1, solutions));
        out.clear();
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            out.push_back(solutions[i].m_sStart.m_dParameters[0]);
            out.push_back(solutions[i].m_sStart.m_dParameters[1]);
            out.push_back(solutions[i].m_sStart.m_dValue);
        }
    };
    std::vector<std::vector<double>> first(std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k)
        solve(cases[k], first[k]);
    EXPECT_EQ(60u, first[0].size());
    for (size_t k = std::size(cases); k-- > 0;) {
        std::vector<double> again;
        solve(cases[k], again);
        ASSERT_EQ(first[k].size(), again.size()) << k;
        for (size_t i = 0; i < again.size(); ++i)
            EXPECT_EQ(first[k][i], again[i]) << k << " " << i;
    }
}

TEST(GkCurveSpanSolvers, ArcAndLineSeenAlongAViewNearTheirTangent)
{
    // A quarter circle and a line across its middle, lifted off its plane,
    // seen along z: the line's distance from the centre is 1 + gap. Apart
    // by more than the tolerance there is nothing; touching or missing by
    // less than the tolerance, every answer lies within the tolerance near
    // the tangent point; cutting, the two crossings.
    GkContext ctx{1000, 200, 200, 200};
    Owned arc(QuarterCircle(ctx));
    GkVector3d const view(0, 0, 1);
    double const tol = 1e-6, h = std::sqrt(0.5);
    struct Case {
        double gap;
        int crossings; // -1: a tangent contact
    };
    Case const cases[] = {{3e-6, 0}, {1.5e-6, 0}, {0.7e-6, -1}, {0.0, -1}, {-0.01, 2}, {-0.2, 2}};
    for (const Case& c : cases) {
        double const r = 1.0 + c.gap;
        GkVector3d const foot(r * h, r * h, 0.5), along(-h, h, 0.0);
        Owned line(Segment(ctx, foot - 0.8 * along, foot + 0.8 * along));
        GkSolutionArray solutions;
        ASSERT_EQ(1000, arc->GlobalCurveSolve(arc->GetNaturalInterval(), *line, line->GetNaturalInterval(), 15, tol,
                                              nullptr, &view, 1, solutions))
            << c.gap;
        if (c.crossings == 0) {
            EXPECT_EQ(0u, solutions.GetSize()) << c.gap;
            continue;
        }
        if (c.crossings > 0)
            ASSERT_EQ((unsigned long)c.crossings, solutions.GetSize()) << c.gap;
        else
            ASSERT_GE(solutions.GetSize(), 1u);
        double const half = c.crossings > 0 ? std::sqrt(1.0 - r * r) : 0.0;
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            GkVector3d const p = At(*arc, solutions[i].m_sStart.m_dParameters[0]);
            GkVector3d const q = At(*line, solutions[i].m_sStart.m_dParameters[1]);
            EXPECT_LT(std::hypot(p.x - q.x, p.y - q.y), tol) << c.gap << " " << i;
            // Along the line from its foot: at the tangent point, or at a
            // crossing half a chord away.
            double const s = (q - foot).Dot(along);
            if (c.crossings > 0)
                EXPECT_NEAR(half, std::fabs(s), 1e-9) << c.gap << " " << i;
            else
                EXPECT_NEAR(0.0, s, 2e-3) << i;
        }
        if (c.crossings == 2)
            EXPECT_GT(solutions[1].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[0]);
    }
}

TEST(GkCurveSpanSolvers, WholeCircleAndSegmentsSeenAlongASkewView)
{
    // The unit circle about the origin in z = 0 (four rational spans) seen
    // along a view tilted by 0.6 about x: across the view, in the frame of
    // x and w = (0, cos 0.6, -sin 0.6), it is the ellipse (cos t, c sin t),
    // c = cos 0.6. Straight edges are placed in that frame at depths along
    // the view: crossings, a contact at the top and an end at the rightmost
    // point within the tolerance are answered, edges off the ellipse by a
    // few tolerances have nothing, whichever curve asks.
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineCurve* made = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, GkAxis2Placement(), 1.0, 0.0, 360.0,
                                                        GK_NURB_CIRCLE_QUADRATIC, made));
    Owned circle(made);
    double const a = 0.6, c = std::cos(a), tol = 1e-6, h = std::sqrt(0.5);
    GkVector3d const view(0, std::sin(a), c), u(1, 0, 0), w(0, c, -std::sin(a));
    auto seen = [&](double x, double y, double depth) { return x * u + y * w + depth * view; };
    // The ellipse's outward unit normal at t = pi / 4, in the frame.
    double const nx = h, ny = h / c, nl = std::hypot(nx, ny);
    struct Case {
        double x0, y0, x1, y1;
        int answers; // -1: at least one, near (xAt, yAt)
        double xAt, yAt;
    };
    Case const cases[] = {
        {-2.0, 0.5 * c, 2.0, 0.5 * c, 2, 0.0, 0.0},                 // across: x = +-sqrt(3) / 2
        {-0.5, c + 3 * tol, 0.5, c + 3 * tol, 0, 0.0, 0.0},          // over the top
        {-0.5, c + 0.5 * tol, 0.5, c + 0.5 * tol, -1, 0.0, c},       // touching the top
        {1.0 + 3 * tol, 0.0, 3.0, 0.0, 0, 0.0, 0.0},                 // short of the right
        {1.0 + 0.5 * tol, 0.0, 3.0, 0.0, -1, 1.0, 0.0},              // ending on the right
        {h + 0.01 * nx / nl - 0.5 * ny / nl, c * h + 0.01 * ny / nl + 0.5 * nx / nl,
         h + 0.01 * nx / nl + 0.5 * ny / nl, c * h + 0.01 * ny / nl - 0.5 * nx / nl, 0, 0.0, 0.0}, // off the side
        {h - 0.01 * nx / nl - 0.5 * ny / nl, c * h - 0.01 * ny / nl + 0.5 * nx / nl,
         h - 0.01 * nx / nl + 0.5 * ny / nl, c * h - 0.01 * ny / nl - 0.5 * nx / nl, 2, 0.0, 0.0}, // into the side
    };
    int k = 0;
    for (const Case& e : cases) {
        GkBSplineCurve* edge = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, seen(e.x0, e.y0, 2.0 + k), seen(e.x1, e.y1, -1.0 - k),
                                                          edge, 0));
        Owned line(edge);
        for (int swap = 0; swap < 2; ++swap) {
            const GkCurve& first = swap ? *line : *circle;
            const GkCurve& second = swap ? *circle : *line;
            GkSolutionArray solutions;
            ASSERT_EQ(1000, first.GlobalCurveSolve(first.GetNaturalInterval(), second, second.GetNaturalInterval(),
                                                   15, tol, nullptr, &view, 1, solutions))
                << k << " " << swap;
            if (e.answers >= 0)
                ASSERT_EQ((unsigned long)e.answers, solutions.GetSize()) << k << " " << swap;
            else
                ASSERT_GE(solutions.GetSize(), 1u) << k << " " << swap;
            for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                GkVector3d const p = At(*circle, solutions[i].m_sStart.m_dParameters[swap ? 1 : 0]);
                GkVector3d const q = At(*line, solutions[i].m_sStart.m_dParameters[swap ? 0 : 1]);
                EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-12) << k;
                GkVector3d const d = p - q;
                EXPECT_LT(std::hypot(d.Dot(u), d.Dot(w)), tol) << k << " " << swap << " " << i;
                if (e.answers < 0) {
                    EXPECT_NEAR(e.xAt, p.Dot(u), 3e-3) << k << " " << swap;
                    EXPECT_NEAR(e.yAt, p.Dot(w), 3e-3) << k << " " << swap;
                } else if (k == 0) {
                    EXPECT_NEAR(std::sqrt(0.75), std::fabs(p.x), 1e-9) << swap << " " << i;
                }
            }
        }
        ++k;
    }
    // Edges in the circle's plane running out from it along a radius, at
    // angles off its knots, their near ends within the tolerance of the
    // circle (the one answer) or a few tolerances beyond it (none).
    for (double const angle : {0.3, 1.0, 2.2, 4.0, 5.5})
        for (double const gap : {0.5 * tol, 3.0 * tol}) {
            GkVector3d const radial(std::cos(angle), std::sin(angle), 0.0);
            GkBSplineCurve* edge = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, (1.0 + gap) * radial, 2.0 * radial, edge, 0));
            Owned line(edge);
            GkSolutionArray solutions;
            ASSERT_EQ(1000, circle->GlobalCurveSolve(circle->GetNaturalInterval(), *line, line->GetNaturalInterval(),
                                                     15, tol, nullptr, &view, 1, solutions));
            if (gap > tol) {
                EXPECT_EQ(0u, solutions.GetSize()) << angle;
                continue;
            }
            ASSERT_EQ(1u, solutions.GetSize()) << angle;
            EXPECT_NEAR(0.0, solutions[0].m_sStart.m_dParameters[1], 1e-9) << angle;
            GkVector3d const p = At(*circle, solutions[0].m_sStart.m_dParameters[0]);
            EXPECT_NEAR(0.0, (p - radial).Length(), 1e-6) << angle;
            EXPECT_LT(solutions[0].m_sStart.m_dValue, tol) << angle;
        }
}

TEST(GkCurveSpanSolvers, CurvesMadeAgainInPlaceAreSeenAfresh)
{
    // A curve crossing the line, then one far from it, made and dropped in
    // turn (each likely where the last was): every solve along the view
    // answers for the curve it is given.
    GkContext ctx{1000, 200, 200, 200};
    Owned line(Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)));
    GkVector3d const view(0.1, 0.0, 1.0);
    for (int k = 0; k < 6; ++k) {
        double const y = k % 2 ? 3.0 : -1.0;
        Owned other(Segment(ctx, GkVector3d(1, y, 2.0), GkVector3d(1, 2.0, 2.0)));
        GkSolutionArray solutions;
        ASSERT_EQ(1000, other->GlobalCurveSolve(other->GetNaturalInterval(), *line, line->GetNaturalInterval(), 15,
                                                1e-7, nullptr, &view, 1, solutions));
        if (k % 2) {
            EXPECT_EQ(0u, solutions.GetSize()) << k;
            continue;
        }
        ASSERT_EQ(1u, solutions.GetSize()) << k;
        // Seen along the view the crossing is at y = 0 on the other curve
        // and x = 1 - 0.1 * 2 on the line.
        EXPECT_NEAR(1.0 / 3.0, solutions[0].m_sStart.m_dParameters[0], 1e-9) << k;
        EXPECT_NEAR(0.2, solutions[0].m_sStart.m_dParameters[1], 1e-9) << k;
    }
}

TEST(GkCurveSpanSolvers, StraightCrossingAndEndToEndContact)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned a(Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)));
    Owned b(Segment(ctx, GkVector3d(1, -1, 0), GkVector3d(1, 3, 0)));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, a->GlobalCurveIntersect(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 1e-9, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(0.25, solutions[0].m_sStart.m_dParameters[0], 1e-12);
    EXPECT_NEAR(0.25, solutions[0].m_sStart.m_dParameters[1], 1e-12);

    // The end of one is the start of the other.
    Owned c(Segment(ctx, GkVector3d(4, 0, 0), GkVector3d(4, 2, 0)));
    ASSERT_EQ(1000, a->GlobalCurveIntersect(a->GetNaturalInterval(), *c, c->GetNaturalInterval(), 1e-9, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dParameters[0], 1e-12);
    EXPECT_NEAR(0.0, solutions[0].m_sStart.m_dParameters[1], 1e-12);
    EXPECT_LT(solutions[0].m_sStart.m_dValue, 1e-12);

    // Curves whose boxes stay apart: nothing.
    Owned far(Segment(ctx, GkVector3d(0, 5, 0), GkVector3d(4, 5, 0)));
    ASSERT_EQ(1000, a->GlobalCurveIntersect(a->GetNaturalInterval(), *far, far->GetNaturalInterval(), 1e-9, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
}

TEST(GkCurveSpanSolvers, ParabolaTouchingALineOnOneSpanPair)
{
    GkContext ctx{1000, 200, 200, 200};
    // y = x * x / 20 for x = 2t - 1 touches the x axis at t = 1/2, where the
    // line's parameter is 1/2 as well: one shallow span each, the only pair,
    // met tangentially.
    Owned bowl(Curve(ctx, 2, {GkVector3d(-1, 0.05, 0), GkVector3d(0, -0.05, 0), GkVector3d(1, 0.05, 0)}));
    Owned axis(Curve(ctx, 1, {GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0)}));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, bowl->GlobalCurveIntersect(bowl->GetNaturalInterval(), *axis, axis->GetNaturalInterval(), 1e-6,
                                               solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_EQ(GK_ST_SINGLE_VALUE, solutions[0].m_lType);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[0], 1e-3);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[1], 1e-3);
    EXPECT_LT(solutions[0].m_sStart.m_dValue, 1e-6);
}

TEST(GkCurveSpanSolvers, PolylineCrossingItselfOnce)
{
    GkContext ctx{1000, 200, 200, 200};
    // Legs 1 and 3 cross at (1, 1, 0): parameters 0.5 and 2.5.
    Owned z(Curve(ctx, 1, {GkVector3d(0, 0, 0), GkVector3d(2, 2, 0), GkVector3d(2, 0, 0), GkVector3d(0, 2, 0)}));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, z->GlobalCurveSelfIntersect(z->GetNaturalInterval(), 1e-9, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[0], 1e-12);
    EXPECT_NEAR(2.5, solutions[0].m_sStart.m_dParameters[1], 1e-12);

    // A smooth curve with little turning never meets itself.
    Owned wave(Graph(ctx, 20, [](double x) { return 0.1 * std::sin(3.0 * x); }, 0.0));
    ASSERT_EQ(1000, wave->GlobalCurveSelfIntersect(wave->GetNaturalInterval(), 1e-9, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
}

TEST(GkCurveSpanSolvers, TangentContactEquations)
{
    using namespace curve_tests;
    // The x axis and the parabola y = x^2 touch at the origin with equal
    // tangent directions.
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(-1, 1));
    PieceCurve parabola(
        [](double t, GkVector3d* d) {
            d[0] = GkVector3d(t, t * t, 0);
            d[1] = GkVector3d(1, 2 * t, 0);
            d[2] = GkVector3d(0, 2, 0);
            d[3] = GkVector3d(0, 0, 0);
        },
        GkExtent1d(-1, 1));
    GkCCTangentIntENFO equations(line, parabola, 0.0, 1.0);
    GkTA<double> x(2, nullptr, 2), f(2, nullptr, 2);
    GkMatrix jacobian(2, 2);
    int stop = 1;
    ASSERT_EQ(1000, equations.Evaluate(x, f, &jacobian, stop));
    EXPECT_EQ(0, stop);
    EXPECT_NEAR(0.0, f[0], 1e-15);
    EXPECT_NEAR(0.0, f[1], 1e-15);
    // Away from the contact: cos of the angle between the tangents less one,
    // the squared distance, and the derivatives of both.
    x[0] = 0.5;
    x[1] = 0.5;
    ASSERT_EQ(1000, equations.Evaluate(x, f, &jacobian, stop));
    double const c = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR(c - 1.0, f[0], 1e-15);
    EXPECT_NEAR(0.0625, f[1], 1e-15);
    EXPECT_NEAR(0.0, jacobian.GetAt(0, 0), 1e-15);
    // d/dt of T2 . (1, 0, 0) = d/dt (1 / sqrt(1 + 4t^2)) = -4t / (1 + 4t^2)^1.5.
    EXPECT_NEAR(-2.0 / std::pow(2.0, 1.5), jacobian.GetAt(0, 1), 1e-12);
    EXPECT_NEAR(0.0, jacobian.GetAt(1, 0), 1e-15);
    EXPECT_NEAR(-2.0 * (GkVector3d(1, 1, 0).Dot(GkVector3d(0, -0.25, 0))), jacobian.GetAt(1, 1), 1e-15);
    // A vanishing first derivative is refused.
    PieceCurve still(Constant(GkVector3d(0, 0, 0)), GkExtent1d(-1, 1));
    GkCCTangentIntENFO stuck(still, parabola, 0.0, 1.0);
    EXPECT_EQ(1001, stuck.Evaluate(x, f, nullptr, stop));
}

// ---------------------------------------------------------------------------
// Curve/curve distance (GkCCGlobalSolver).

TEST(GkCurveSpanSolvers, SkewLinesClosestAndFarthest)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned a(Segment(ctx, GkVector3d(-5, 0, 0), GkVector3d(5, 0, 0)));
    Owned b(Segment(ctx, GkVector3d(0, -5, 1), GkVector3d(0, 5, 1)));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 3, 1e-9, nullptr, nullptr,
                                        1, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dValue, 1e-12);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[1], 1e-9);

    // Every pair of ends is equally far: the largest first, all kept.
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 4, 1e-9, nullptr, nullptr,
                                        1, solutions));
    ASSERT_GE(solutions.GetSize(), 1u);
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        EXPECT_NEAR(std::sqrt(51.0), solutions[i].m_sStart.m_dValue, 1e-9);
        double const s = solutions[i].m_sStart.m_dParameters[0], t = solutions[i].m_sStart.m_dParameters[1];
        EXPECT_TRUE((s == 0.0 || s == 1.0) && (t == 0.0 || t == 1.0)) << s << " " << t;
    }

    GkVector3d const view(0, 0, 1);
    // A negative bound is no bound (its square would make one): the closest
    // pair is still found.
    double const negative = -1.0;
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 3, 1e-9, &negative,
                                        nullptr, 1, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dValue, 1e-12);

    // A bound closer than the curves come: nothing; a missing distance: 1006.
    double const half = 0.5;
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 3, 1e-9, &half, nullptr,
                                        1, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
    ReportCapture capture;
    EXPECT_EQ(1006, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 6, 1e-9, nullptr,
                                        nullptr, 1, solutions));
    EXPECT_EQ(1, capture.Count(1006));
    // Seen along z the two cross at their middles.
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 15, 1e-9, nullptr, &view,
                                        1, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.5, solutions[0].m_sStart.m_dParameters[1], 1e-9);
    // The apparent crossing as a signed distance: b lies one above a along z.
    capture.Clear();
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 9, 1e-9, nullptr, &view,
                                        1, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dValue, 1e-9);
    EXPECT_TRUE(capture.codes.empty());
}

TEST(GkCurveSpanSolvers, ClosestPairOfTwoWaves)
{
    GkContext ctx{1000, 200, 200, 200};
    Owned a(Graph(ctx, 100, Sine, 0.0));
    Owned b(Graph(ctx, 100, [](double x) { return 0.6 + 0.05 * x; }, 0.3));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 3, 1e-9, nullptr, nullptr,
                                        0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    double const s = solutions[0].m_sStart.m_dParameters[0], t = solutions[0].m_sStart.m_dParameters[1];
    double const d = solutions[0].m_sStart.m_dValue;
    EXPECT_NEAR((At(*a, s) - At(*b, t)).Length(), d, 1e-12);
    // No pair of samples comes closer.
    double sampled = 1e300;
    for (int i = 0; i <= 400; ++i) {
        GkVector3d const p = At(*a, 100.0 * i / 400.0);
        for (int j = 0; j <= 400; ++j)
            sampled = std::min(sampled, (p - At(*b, 100.0 * j / 400.0)).Length());
    }
    EXPECT_LE(d, sampled + 1e-12);
    // Parallel copies one unit apart: the distance is 1.
    Owned c(Graph(ctx, 100, Sine, 1.0));
    ASSERT_EQ(1000, a->GlobalCurveSolve(a->GetNaturalInterval(), *c, c->GetNaturalInterval(), 3, 1e-9, nullptr, nullptr,
                                        0, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dValue, 1e-12);
}

} // namespace
