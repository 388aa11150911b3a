/*
 * Checks two kinds of surface of revolution, one turning a profile curve and one a straight line,
 * against cylinders and cones whose points, derivatives and radii are known in closed form.
 * Evaluation takes angles in radians, while the NURBS made from these surfaces carry degrees in v,
 * so the tests either correct the parameters first or compare radius and height. Small factories
 * hand over new surfaces, which the tests hold in QxStdAutoPtr. Calls answer with a number, 1000
 * for success, and refusals are checked by their exact codes.
 */
#include "SweptTestSupport.h"

#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace neutral_test;
using namespace swept_test;

// The segment (1,0,0)-(1,0,2) about the z axis: a cylinder of radius 1.
QxSpxSurfaceOfRevolution* MakeCylinder(double start, double end, point const& axis = P(0, 0, 1))
{
    // The profile is gone when the helper returns, yet callers go on to evaluate the surface. That
    // works only while the surface keeps no reference to the caller's curve.
    QxSpxStraight profile(P(1, 0, 0), P(1, 0, 2));
    QxSpxSurfaceOfRevolution* surface = new QxSpxSurfaceOfRevolution;
    EXPECT_EQ(1000, surface->Create(P(0, 0, 0), axis, &profile, start, end));
    return surface;
}

// The segment (1,0,0)-(2,0,1) about the z axis: a cone, radius 1 + h at height h.
QxSpxSurfaceOfRevolution* MakeCone(double start, double end)
{
    QxSpxStraight profile(P(1, 0, 0), P(2, 0, 1));
    QxSpxSurfaceOfRevolution* surface = new QxSpxSurfaceOfRevolution;
    EXPECT_EQ(1000, surface->Create(P(0, 0, 0), P(0, 0, 1), &profile, start, end));
    return surface;
}

// Turns the line (1,0,0) + u * direction by half a turn about the z axis. The direction is not
// scaled to unit length: with the default, u = 1 lies at radius 2 and height 1. Passing 0 for both
// line ends makes the line unbounded.
QxSpxRevolvedLineSurface* MakeRevolvedLine(double lineStart, double lineEnd, point const& direction = P(1, 0, 1))
{
    QxSpxRevolvedLineSurface* surface = new QxSpxRevolvedLineSurface;
    EXPECT_EQ(1000, surface->Create(P(0, 0, 0), P(0, 0, 1), P(1, 0, 0), direction, 0, M_PI, lineStart, lineEnd));
    return surface;
}

// For these surfaces the width of the v knots is the turned angle in degrees, so 360 shows that a
// conversion closed the turn.
double VKnotSpan(surface const* record)
{
    Knots const k = KnotRange(record);
    return k.v1 - k.v0;
}

// u runs from 0 to 1 along the profile and v is the angle in radians. At u = 0.5 the profile point
// is (1,0,1), and pi/2 takes it to (0,1,1); a clockwise turn would give y = -1.
TEST(QxSpxSurfaceOfRevolution, QuarterTurnIsCounterClockwiseFromAbove)
{
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> s(MakeCylinder(0, 2 * M_PI));
    EXPECT_EQ(7, s->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, s->GetTypeString(type));
    EXPECT_EQ(std::string("surface of revolution"), type.c_str());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    EXPECT_EQ(1, u1);
    EXPECT_EQ(0, v0);
    EXPECT_EQ(2 * M_PI, v1);
    point p;
    ASSERT_EQ(1000, s->Evaluate(0.5, M_PI / 2, p));
    ExpectPoint(P(0, 1, 1), p, 1e-15);
    ASSERT_EQ(1000, s->Evaluate(1, M_PI, p));
    ExpectPoint(P(-1, 0, 2), p, 1e-15);

    // Derivatives against the closed form of the cylinder (cos v, sin v, 2u).
    ASSERT_TRUE(s->CanEvaluateDeriv());
    point du, dv, duv;
    double const v = 0.7;
    ASSERT_EQ(1000, s->EvaluateDeriv(0.25, v, du, dv, duv));
    ExpectPoint(P(0, 0, 2), du, 1e-15);
    ExpectPoint(P(-std::sin(v), std::cos(v), 0), dv, 1e-15);
    ExpectPoint(P(0, 0, 0), duv, 1e-15);

    // The cone is ((1 + u) cos v, (1 + u) sin v, u). At u = 0.5 the radius 1.5 scales dv, and duv
    // is not zero as on the cylinder, because the radius grows with u.
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> cone(MakeCone(0, M_PI));
    ASSERT_EQ(1000, cone->EvaluateDeriv(0.5, v, du, dv, duv));
    ExpectPoint(P(std::cos(v), std::sin(v), 1), du, 1e-15);
    ExpectPoint(P(-1.5 * std::sin(v), 1.5 * std::cos(v), 0), dv, 1e-15);
    ExpectPoint(P(-std::sin(v), std::cos(v), 0), duv, 1e-15);
}

TEST(QxSpxSurfaceOfRevolution, IgesAxisOfAnyLength)
{
    QxSpxStraight profile(P(1, 0, 0), P(1, 0, 2));
    // An axis given as a line takes end minus start as its direction, here (0,0,5), and keeps that
    // length. The points must still match those of the unit axis, since neither the length nor the
    // starting point along the axis affects the shape.
    QxSpxStraight longAxis(P(0, 0, -1), P(0, 0, 4));
    QxSpxStraight unitAxis(P(0, 0, 0), P(0, 0, 1));
    QxSpxSurfaceOfRevolution a, b;
    ASSERT_EQ(1000, a.Create(&longAxis, &profile, 0, M_PI));
    ASSERT_EQ(1000, b.Create(&unitAxis, &profile, 0, M_PI));
    ExpectPoint(P(0, 0, 5), a.GetAxisDirection(), 0);
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 1.0, 3.0}) {
            point pa, pb;
            ASSERT_EQ(1000, a.Evaluate(u, v, pa));
            ASSERT_EQ(1000, b.Evaluate(u, v, pb));
            ExpectPoint(pb, pa, 1e-15);
        }
}

TEST(QxSpxSurfaceOfRevolution, AnglesSnapToAFullTurn)
{
    QxSpxSurfaceOfRevolution s;
    // Angles a rounding error away from 0 or 2 pi are replaced by the exact values, which is why
    // the results are compared without a tolerance. The 0.1 below is too far off to be moved.
    ASSERT_EQ(1000, s.SetAnglesRadians(1e-9, 2 * M_PI - 1e-9));
    EXPECT_EQ(0.0, s.GetStartAngle());
    EXPECT_EQ(6.283185307179586, s.GetEndAngle());
    ASSERT_EQ(1000, s.SetAnglesRadians(0.1, 2 * M_PI));
    EXPECT_EQ(0.1, s.GetStartAngle());
    EXPECT_EQ(2 * M_PI, s.GetEndAngle());
    // Any span is taken here.
    ASSERT_EQ(1000, s.SetAnglesRadians(0, 7 * M_PI));
    EXPECT_EQ(7 * M_PI, s.GetEndAngle());
}

TEST(QxSpxSurfaceOfRevolution, NurbsFormAgreesThroughCorrection)
{
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> cone(MakeCone(0.25, 4.5));
    ASSERT_TRUE(cone->CanCorrectForNurbsParameterization());
    // A rational arc does not run at constant angular speed, so converting radians to degrees is
    // not enough between the ends. The correction yields the NURBS parameters at which the same
    // point is found.
    EXPECT_FALSE(cone->NurbsParameterizationCorrect());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, cone->MakeNurbs(ws(), 1e-6, nurbs));
    Knots const k = KnotRange(nurbs);
    EXPECT_NEAR(0.25 * 180 / M_PI, k.v0, 1e-9);
    EXPECT_NEAR(4.5 * 180 / M_PI, k.v1, 1e-9);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.25, 1.0, 2.0, 3.3, 4.5}) {
            point exact;
            ASSERT_EQ(1000, cone->Evaluate(u, v, exact));
            EXPECT_NEAR(1 + exact.z, DistanceToZAxis(exact), 1e-12);
            double nu = 0, nv = 0;
            ASSERT_EQ(1000, cone->CorrectForNurbsParameterization(u, v, nu, nv));
            ExpectPoint(exact, NurbsPoint(nurbs, nu, nv), 1e-9);
        }
    // A window of the profile and of the angle, given backwards.
    surface* window = nullptr;
    // The limits are u from, u to, v from, v to, and both pairs come out ascending: 2.0 to 1.0
    // radians gives knots from about 57.3 to 114.6 degrees, and u from 1.0 to 0.5 keeps the part
    // of the cone with z of at least 0.5.
    ASSERT_EQ(1000, cone->MakeNurbs(ws(), 1e-6, 1.0, 0.5, 2.0, 1.0, window));
    Knots const w = KnotRange(window);
    EXPECT_NEAR(180 / M_PI, w.v0, 1e-9);
    EXPECT_NEAR(360 / M_PI, w.v1, 1e-9);
    for (double u : {w.u0, w.u1})
        for (double v : {w.v0, w.v1}) {
            point onPatch = NurbsPoint(window, u, v);
            EXPECT_NEAR(1 + onPatch.z, DistanceToZAxis(onPatch), 1e-9);
            EXPECT_GE(onPatch.z, 0.5 - 1e-9);
        }
}

TEST(QxSpxSurfaceOfRevolution, CorrectionOverHalfATurnIsInDegrees)
{
    // By symmetry the ends and the middle of the arc fall on 0, 180 and 90 degrees whatever
    // formula the correction uses. The angle 4 lies beyond the end at pi and is answered with
    // 1020.
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> s(MakeCylinder(0, M_PI));
    double nu = 0, nv = 0;
    ASSERT_EQ(1000, s->CorrectForNurbsParameterization(0.5, 0, nu, nv));
    EXPECT_EQ(0.5, nu);
    EXPECT_NEAR(0, nv, 1e-12);
    ASSERT_EQ(1000, s->CorrectForNurbsParameterization(0.5, M_PI, nu, nv));
    EXPECT_NEAR(180, nv, 1e-9);
    ASSERT_EQ(1000, s->CorrectForNurbsParameterization(0.5, M_PI / 2, nu, nv));
    EXPECT_NEAR(90, nv, 1e-9);
    EXPECT_EQ(1020, s->CorrectForNurbsParameterization(0.5, 4, nu, nv));
}

TEST(QxSpxSurfaceOfRevolution, NearlyFullTurnCloses)
{
    // The tolerance is compared with the gap as a distance, not as an angle: 0.0018 is above
    // 0.001745 and the turn becomes 360 degrees, while 0.0017 is below it and 359.9 stays.
    double const end = 359.9 * M_PI / 180;
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> s(MakeCylinder(0, end));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    // The gap at the profile's middle: 0.1 degree at radius 1, about 0.001745.
    ASSERT_EQ(1000, s->MakeNurbs(ws(), 0.0018, nurbs));
    EXPECT_NEAR(360, VKnotSpan(nurbs), 1e-9);
    ASSERT_EQ(1000, s->MakeNurbs(ws(), 0.0017, nurbs));
    EXPECT_NEAR(359.9, VKnotSpan(nurbs), 1e-9);
    // Closure is judged on the form made with tolerance 0.001.
    bool closedU = true, closedV = true;
    // Both flags start as true, so a false result must have been written by the call. The gap of
    // 0.001745 is above 0.001; the turn of 359.95 degrees below leaves about 0.00087 and counts as
    // closed.
    ASSERT_EQ(1000, s->IsClosed(closedU, closedV));
    EXPECT_FALSE(closedU);
    EXPECT_FALSE(closedV);
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> almost(MakeCylinder(0, 359.95 * M_PI / 180));
    ASSERT_EQ(1000, almost->IsClosed(closedU, closedV));
    EXPECT_FALSE(closedU);
    EXPECT_TRUE(closedV);
    // Half a turn never closes.
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> half(MakeCylinder(0, M_PI));
    // The ends of the half cylinder are 2 apart, far less than the tolerance of 1e6, so the
    // tolerance alone must not decide on closing.
    ASSERT_EQ(1000, half->MakeNurbs(ws(), 1e6, nurbs));
    EXPECT_NEAR(180, VKnotSpan(nurbs), 1e-9);
}

TEST(QxSpxSurfaceOfRevolution, TransformMovesTheSurface)
{
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> s(MakeCone(0, M_PI));
    ExpectMovesWithMatrix(*s, Matrix4(kQuarterZ, 1, -2, 3));
    // The axis direction is kept of unit length.
    EXPECT_NEAR(1.0, std::sqrt(s->GetAxisDirection().x * s->GetAxisDirection().x +
                               s->GetAxisDirection().y * s->GetAxisDirection().y +
                               s->GetAxisDirection().z * s->GetAxisDirection().z),
                1e-15);
    ExpectMovesWithMatrix(*s, Matrix4(kTwice, 0, 0, 0));
}

TEST(QxSpxSurfaceOfRevolution, CopyAndRoundTrip)
{
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> s(MakeCone(0.5, 2));
    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, s->MakeCopy(copy));
    // Taking over the copy at once releases it on any later exit from the test.
    QxStdAutoPtr<QxSpxSurface> held(copy);
    EXPECT_EQ(Text(s.get()), Text(held.get()));
    ExpectRoundTrip(s.get(), 7);
    ExpectCopyWithAttributes(s.get());
    std::string const text = Text(s.get());
    EXPECT_EQ(0u, text.find("QxSpxSurfaceOfRevolution\n0 0 0\n0 0 1\nQxSpxStraight\n"));
    EXPECT_EQ("0.5 2\n", text.substr(text.size() - 6));
}

TEST(QxSpxSurfaceOfRevolution, MalformedTextsAreRefused)
{
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> s(MakeCone(0.5, 2));
    std::string const good = Text(s.get());
    std::string const head = good.substr(0, good.size() - 6);
    std::string const profile = Text(s->GetGeneratrix());
    // The cases spoil the valid text in different places. 25 is the length of the tag line with
    // its line break, and head lacks the last six characters, the line "0.5 2". The wrong tag is
    // one letter short, 2e is an exponent without digits, and the last case puts a well-formed
    // surface where a curve belongs.
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxSurfaceOfRevolutio\n" + good.substr(25)},
        {"tag only", "QxSpxSurfaceOfRevolution\n"},
        {"axis cut", "QxSpxSurfaceOfRevolution\n0 0 0\n0 0"},
        {"null profile", "QxSpxSurfaceOfRevolution\n0 0 0\n0 0 1\nQxSpxObjectNull\n0.5 2\n"},
        {"one angle", head + "0.5\n"},
        {"truncated angle", head + "0.5 2e"},
        {"a surface for the profile", "QxSpxSurfaceOfRevolution\n0 0 0\n0 0 1\n" + good + "0.5 2\n"},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        // A refusal must also leave the holder null, so that no partly read surface reaches the
        // caller.
        EXPECT_EQ(nullptr, holder.get());
    }
}

TEST(QxSpxRevolvedLineSurface, ConeOfKnownRadius)
{
    QxStdAutoPtr<QxSpxRevolvedLineSurface> s(MakeRevolvedLine(0, 2));
    EXPECT_EQ(21, s->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, s->GetTypeString(type));
    EXPECT_EQ(std::string("revolved line surface"), type.c_str());
    EXPECT_FALSE(s->IsInfinite());
    double u0, u1, v0, v1;
    // Here u is the line's own parameter and ends at 2; it is not rescaled to 0 to 1 as for a
    // profile curve.
    ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    EXPECT_EQ(2, u1);
    EXPECT_EQ(M_PI, v1);
    point p;
    ASSERT_EQ(1000, s->Evaluate(1, M_PI / 2, p));
    ExpectPoint(P(0, 2, 1), p, 1e-15);
    point du, dv, duv;
    ASSERT_EQ(1000, s->EvaluateDeriv(1, M_PI / 2, du, dv, duv));
    ExpectPoint(P(0, 1, 1), du, 1e-15);
    ExpectPoint(P(-2, 0, 0), dv, 1e-15);
    ExpectPoint(P(-1, 0, 0), duv, 1e-15);
    EXPECT_FALSE(s->CanCorrectForNurbsParameterization());
    double nu, nv;
    EXPECT_EQ(1001, s->CorrectForNurbsParameterization(0, 0, nu, nv));

    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, s->MakeNurbs(ws(), 1e-6, nurbs));
    Knots const k = KnotRange(nurbs);
    EXPECT_NEAR(180, k.v1 - k.v0, 1e-9);
    for (double u : {0.0, 0.4, 1.0})
        for (double v : {0.0, 45.0, 100.0, 180.0}) {
            // With no correction on offer, points are not compared one to one. Radius and height
            // hold whatever angle the NURBS reaches at v. The fraction u is mapped onto the knot
            // range, and a line rising by 2 gives height 2 u.
            point q = NurbsPoint(nurbs, k.u0 + (k.u1 - k.u0) * u, v);
            EXPECT_NEAR(1 + q.z, DistanceToZAxis(q), 1e-9);
            EXPECT_NEAR(2 * u, q.z, 1e-9);
        }
}

TEST(QxSpxRevolvedLineSurface, SpanAboveThreeTurnsIsRefused)
{
    QxSpxRevolvedLineSurface s;
    // The line and axis are valid, so the span of three and a half turns causes the refusal.
    // Exactly 6 pi is still accepted below.
    EXPECT_EQ(1001, s.Create(P(0, 0, 0), P(0, 0, 1), P(1, 0, 0), P(0, 0, 1), 0, 7 * M_PI, 0, 1));
    EXPECT_EQ(1000, s.SetAnglesRadians(0, 6 * M_PI));
    EXPECT_EQ(1000, s.SetAnglesRadians(1e-9, 2 * M_PI + 1e-9));
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, s.GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0.0, v0);
    EXPECT_EQ(6.283185307179586, v1);
}

TEST(QxSpxRevolvedLineSurface, UnboundedLineAndItsBox)
{
    QxStdAutoPtr<QxSpxRevolvedLineSurface> s(MakeRevolvedLine(0, 0, P(0, 0, 2)));
    EXPECT_TRUE(s->IsInfinite());
    double u0, u1, v0, v1;
    // The range 0 to 1 is nominal while the line is unbounded. Converting without limits therefore
    // fails with 2326, but an explicit window works.
    ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    EXPECT_EQ(1, u1);
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(2326, s->MakeNurbs(ws(), 1e-6, nurbs));
    EXPECT_EQ(1000, s->MakeNurbs(ws(), 1e-6, 0, 1, 0, M_PI, nurbs));

    // The line is (1, 0, 2u) and the box spans heights -4 to 6, so u is cut to -4 / 2 = -2 and 6 /
    // 2 = 3. The angles stay as they were.
    minmaxbox box = {-5, 5, -5, 5, -4, 6};
    ASSERT_EQ(1000, s->BoundInfinite(&box));
    EXPECT_FALSE(s->IsInfinite());
    ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1));
    EXPECT_NEAR(-2, u0, 1e-12);
    EXPECT_NEAR(3, u1, 1e-12);
    EXPECT_EQ(0, v0);
    EXPECT_EQ(M_PI, v1);

    // A line square to the axis keeps one height: no range follows.
    QxStdAutoPtr<QxSpxRevolvedLineSurface> flat(MakeRevolvedLine(0, 0, P(1, 0, 0)));
    EXPECT_EQ(1001, flat->BoundInfinite(&box));
    EXPECT_TRUE(flat->IsInfinite());
}

TEST(QxSpxRevolvedLineSurface, TransformScalesTheLineOnly)
{
    QxStdAutoPtr<QxSpxRevolvedLineSurface> s(MakeRevolvedLine(0, 2));
    ExpectMovesWithMatrix(*s, Matrix4(kTwice, 0, 0, 0));
    // The doubling goes into the line's direction, (1,0,1) to (2,0,2). The axis gives a direction
    // and no size, so it stays a unit vector.
    ExpectPoint(P(2, 0, 2), s->GetLineDirection(), 1e-15);
    ExpectPoint(P(0, 0, 1), s->GetAxisDirection(), 1e-15);
    ExpectMovesWithMatrix(*s, Matrix4(kQuarterZ, 1, -2, 3));
}

TEST(QxSpxRevolvedLineSurface, CopyRoundTripAndMalformedTexts)
{
    QxStdAutoPtr<QxSpxRevolvedLineSurface> s(MakeRevolvedLine(-1, 2));
    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, s->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    std::string const good = Text(s.get());
    EXPECT_EQ(good, Text(held.get()));
    EXPECT_EQ("QxSpxRevolvedLineSurface\n0 0 0\n0 0 1\n1 0 0\n1 0 1\n0 3.14159265358979 -1 2\n", good);
    ExpectRoundTrip(s.get(), 21);
    ExpectCopyWithAttributes(s.get());

    std::string const head = "QxSpxRevolvedLineSurface\n0 0 0\n0 0 1\n1 0 0\n1 0 1\n";
    // head ends before the four numbers, so these cases vary the numbers alone. 22 is well formed
    // but above 6 pi, about 18.85, which shows that reading applies the same limit on the span as
    // Create.
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxRevolvedLine\n" + good.substr(25)},
        {"three points", "QxSpxRevolvedLineSurface\n0 0 0\n0 0 1\n1 0 0\n"},
        {"three numbers", head + "0 3.14 -1"},
        {"truncated number", head + "0 3.14 -1 2e+"},
        {"a span above three turns", head + "0 22 -1 2\n"},
        {"a word for a number", head + "0 pi -1 2\n"},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        EXPECT_EQ(nullptr, holder.get());
    }
}

} // namespace
