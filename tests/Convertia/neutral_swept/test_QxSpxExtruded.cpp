/*
 * Exercises two surfaces swept along a straight direction: one moves a line, the other any
 * directrix curve, here a segment and a half circle. Small builders make them with new, and the
 * tests put the result in a holder that frees it. Points, derivatives, NURBS records, bounds for
 * infinite surfaces, transforms and texts are checked against values worked out by hand. The
 * shared transform check moves the surface it is given, so whatever follows it in a test sees the
 * moved surface. Calls answer 1000 for success, 1001 for a refusal and 2326 when an infinite
 * surface is asked for its whole NURBS.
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

double Length(point const& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// Origin 0, line (1, 0, 0), extrusion (0, 1, 0), scale 2, u over [0, 1], v over [0, 3].
QxSpxExtrudedLineSurface* MakeExtruded()
{
    // A point is the origin plus scale * (u * line + v * extrusion), so both parameters are
    // stretched by 2. The caller owns the result. EXPECT is used because GoogleTest's ASSERT
    // cannot return from a function that has a value to return.
    QxSpxExtrudedLineSurface* s = new QxSpxExtrudedLineSurface;
    EXPECT_EQ(1000, s->Create(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 3, 2));
    return s;
}

// The segment (0,0,0)-(1,0,0) moved along (0, 0, 2), v over [0, 1].
QxSpxTabulatedCylinder* MakeTabulated()
{
    // The directrix ends with this function while the surface is used afterwards, so the tests
    // rely on the surface keeping a directrix of its own.
    QxSpxStraight directrix(P(0, 0, 0), P(1, 0, 0));
    QxSpxTabulatedCylinder* s = new QxSpxTabulatedCylinder;
    EXPECT_EQ(1000, s->CreatePoint(&directrix, P(0, 0, 2)));
    return s;
}

// A half circle of radius 2 about the origin moved along (0, 0, 1), v over [-1, 2].
QxSpxTabulatedCylinder* MakeRoundTabulated()
{
    QxSpxCircle circle;
    // The angles 0 to pi take the curve from (2, 0, 0) over (0, 2, 0) to (-2, 0, 0).
    EXPECT_EQ(1000, circle.SetCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 2, 0, M_PI));
    QxSpxTabulatedCylinder* s = new QxSpxTabulatedCylinder;
    EXPECT_EQ(1000, s->CreateVector(&circle, P(0, 0, 1), -1, 2));
    return s;
}

TEST(QxSpxExtrudedLineSurface, PlanePatchAndItsCorners)
{
    QxStdAutoPtr<QxSpxExtrudedLineSurface> s(MakeExtruded());
    EXPECT_EQ(22, s->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, s->GetTypeString(type));
    EXPECT_EQ(std::string("extruded line surface"), type.c_str());
    EXPECT_FALSE(s->IsInfinite());
    EXPECT_TRUE(s->NurbsParameterizationCorrect());
    point p;
    ASSERT_EQ(1000, s->Evaluate(1, 1, p));
    // 2 * (1 * (1, 0, 0) + 1 * (0, 1, 0)) = (2, 2, 0).
    ExpectPoint(P(2, 2, 0), p, 0);
    point du, dv, duv;
    // The surface is linear in u and in v, so the derivatives are the scaled directions at any
    // parameter and the mixed one is zero.
    ASSERT_EQ(1000, s->EvaluateDeriv(0.3, 0.1, du, dv, duv));
    ExpectPoint(P(2, 0, 0), du, 0);
    ExpectPoint(P(0, 2, 0), dv, 0);
    ExpectPoint(P(0, 0, 0), duv, 0);

    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, s->MakeNurbs(ws(), 1e-6, nurbs));
    int n = 0, m = 0, ku = 0, kv = 0;
    short du1 = 0, dv1 = 0;
    cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surbre(nurbs, &n, &m, &rows, &du1, &dv1, &ku, &kv, &knotsU, &knotsV);
    // The values n and m are highest indexes, so 1 means two control points each way. They are
    // asserted because the loop below reads rows[0] and rows[1].
    ASSERT_EQ(1, n);
    ASSERT_EQ(1, m);
    EXPECT_EQ(1, du1);
    EXPECT_EQ(1, dv1);
    // The first index follows u and the second v. At u = 1 and v = 3 the corner is (2 * 1, 2 * 3,
    // 0) = (2, 6, 0).
    point corners[2][2] = {{P(0, 0, 0), P(0, 6, 0)}, {P(2, 0, 0), P(2, 6, 0)}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            point e;
            // Control points are stored with weights, so each is turned into a plain point before
            // the comparison.
            A_euccpt(rows[i][j], &e);
            ExpectPoint(corners[i][j], e, 0);
        }
    EXPECT_EQ(0, knotsU[0]);
    // Two points of degree 1 need four knots, 0 0 1 1 in u, so index 3 is the last.
    EXPECT_EQ(1, knotsU[3]);
    EXPECT_EQ(3, knotsV[3]);
    for (double u : {0.0, 0.25, 1.0})
        for (double v : {0.0, 1.5, 3.0}) {
            ASSERT_EQ(1000, s->Evaluate(u, v, p));
            ExpectPoint(p, NurbsPoint(nurbs, u, v), 1e-12);
        }
}

TEST(QxSpxExtrudedLineSurface, WindowedPatchFollowsTheWindow)
{
    QxStdAutoPtr<QxSpxExtrudedLineSurface> s(MakeExtruded());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    // The u window is given backwards, 5 to -1, and comes out in rising order. It also reaches
    // past the surface's own range of [0, 1] and is not cut to it.
    ASSERT_EQ(1000, s->MakeNurbs(ws(), 1e-6, 5, -1, 2, 4, nurbs));
    Knots const k = KnotRange(nurbs);
    EXPECT_EQ(-1, k.u0);
    EXPECT_EQ(5, k.u1);
    EXPECT_EQ(2, k.v0);
    EXPECT_EQ(4, k.v1);
    // Window parameters are still the surface's own: 2 * -1 = -2 and 2 * 2 = 4.
    ExpectPoint(P(-2, 4, 0), NurbsPoint(nurbs, -1, 2), 1e-12);
    ExpectPoint(P(10, 8, 0), NurbsPoint(nurbs, 5, 4), 1e-12);
    EXPECT_EQ(1001, s->MakeNurbs(ws(), 1e-6, 1, 1, 2, 4, nurbs));
}

TEST(QxSpxExtrudedLineSurface, InfiniteSurfaceIsNotConvertedWhole)
{
    QxSpxExtrudedLineSurface s;
    // Four bounds of zero make the surface infinite.
    ASSERT_EQ(1000, s.Create(P(1, 1, 1), P(1, 0, 0), P(0, 0, 1), 0, 0, 0, 0, 1));
    EXPECT_TRUE(s.IsInfinite());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(2326, s.MakeNurbs(ws(), 1e-6, nurbs));
    EXPECT_EQ(nullptr, nurbs);

    // The box's corners all project into the bounded patch.
    minmaxbox box = {-2, 4, -3, 5, 0, 7};
    ASSERT_EQ(1000, s.BoundInfinite(&box));
    EXPECT_FALSE(s.IsInfinite());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, s.GetParameterRange(u0, u1, v0, v1));
    EXPECT_NEAR(-3, u0, 1e-12);
    EXPECT_NEAR(3, u1, 1e-12);
    EXPECT_NEAR(-1, v0, 1e-12);
    EXPECT_NEAR(6, v1, 1e-12);
    ASSERT_EQ(1000, s.MakeNurbs(ws(), 1e-6, nurbs));

    // Two parallel directions span no plane, so the box's corners have no u and v of their own.
    // The call must fail and leave the surface infinite.
    QxSpxExtrudedLineSurface parallel;
    ASSERT_EQ(1000, parallel.Create(P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), 0, 0, 0, 0, 1));
    EXPECT_NE(1000, parallel.BoundInfinite(&box));
    EXPECT_TRUE(parallel.IsInfinite());
}

TEST(QxSpxExtrudedLineSurface, UniformScaleTriplesTheScale)
{
    QxStdAutoPtr<QxSpxExtrudedLineSurface> s(MakeExtruded());
    ExpectMovesWithMatrix(*s, Matrix4(kThrice, 0, 0, 0));
    // The factor 3 goes into the scale, 2 * 3 = 6, and both directions keep their length of 1.
    EXPECT_NEAR(6, s->GetScale(), 1e-15);
    EXPECT_NEAR(1, Length(s->GetLineDirection()), 1e-15);
    EXPECT_NEAR(1, Length(s->GetExtrusionDirection()), 1e-15);
    ExpectMovesWithMatrix(*s, Matrix4(kQuarterZ, 1, -2, 3));
}

TEST(QxSpxExtrudedLineSurface, DirectionsOfOtherLengthsMoveExactly)
{
    // An extrusion direction of length 2 under a stretch along x only: the
    // surface must still move with the matrix point for point.
    QxSpxExtrudedLineSurface s;
    // The stretch turns the line (0.6, 0.8, 0) into (1.8, 0.8, 0), about 1.97 times as long, and
    // makes the extrusion 3 times as long. One shared scale cannot take up both factors, so the
    // lengths of the directions have to carry the difference.
    ASSERT_EQ(1000, s.Create(P(1, 2, 3), P(0.6, 0.8, 0), P(2, 0, 0), -1, 1, 0, 2, 1.5));
    ExpectMovesWithMatrix(s, Matrix4(kStretchX, 0, 1, 0));
    ExpectMovesWithMatrix(s, Matrix4(kQuarterZ, 1, -2, 3));
    double const zero[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    std::string const before = Text(&s);
    Matrix4 const collapse(zero, 0, 0, 0);
    // A zero matrix would leave no directions at all. It is refused, and the equal texts show that
    // nothing was changed on the way.
    EXPECT_EQ(1001, s.Transform(&collapse.matrix));
    EXPECT_EQ(before, Text(&s));
}

TEST(QxSpxExtrudedLineSurface, CopyRoundTripAndMalformedTexts)
{
    QxStdAutoPtr<QxSpxExtrudedLineSurface> s(MakeExtruded());
    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, s->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    double a[4], b[4];
    ASSERT_EQ(1000, s->GetParameterRange(a[0], a[1], a[2], a[3]));
    ASSERT_EQ(1000, held->GetParameterRange(b[0], b[1], b[2], b[3]));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], b[i]);
    std::string const good = Text(s.get());
    // After the tag come the origin, the line and the extrusion, then the u range, the v range and
    // the scale on one line.
    EXPECT_EQ("QxSpxExtrudedLineSurface\n0 0 0\n1 0 0\n0 1 0\n0 1 0 3 2\n", good);
    EXPECT_EQ(good, Text(held.get()));
    ExpectRoundTrip(s.get(), 22);
    // This adds a colour to s, so it comes after the comparisons that need the surface without
    // one.
    ExpectCopyWithAttributes(s.get());

    // These lines are valid, so the cases built on them fail in the five numbers that should
    // follow. In one of them "2e" begins like a number but has no exponent digits.
    std::string const head = "QxSpxExtrudedLineSurface\n0 0 0\n1 0 0\n0 1 0\n";
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxExtrudedSurface\n0 0 0\n1 0 0\n0 1 0\n0 1 0 3 2\n"},
        {"two points", "QxSpxExtrudedLineSurface\n0 0 0\n1 0 0\n"},
        {"four numbers", head + "0 1 0 3"},
        {"truncated number", head + "0 1 0 3 2e"},
        {"a word for a number", head + "0 1 zero 3 2\n"},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        EXPECT_EQ(nullptr, holder.get());
    }
}

TEST(QxSpxTabulatedCylinder, SegmentMovedAlongADirection)
{
    QxStdAutoPtr<QxSpxTabulatedCylinder> s(MakeTabulated());
    EXPECT_EQ(8, s->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, s->GetTypeString(type));
    EXPECT_EQ(std::string("tabulated cylinder"), type.c_str());
    // The direction keeps its length of 2 and is not made a unit vector, so v = 0.5 lies at z = 1.
    ExpectPoint(P(0, 0, 2), s->GetDirection(), 0);
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    EXPECT_EQ(1, u1);
    EXPECT_EQ(0, v0);
    EXPECT_EQ(1, v1);
    point p;
    ASSERT_EQ(1000, s->Evaluate(0.5, 0.5, p));
    ExpectPoint(P(0.5, 0, 1), p, 1e-15);
    ASSERT_TRUE(s->CanEvaluateDeriv());
    point du, dv, duv;
    ASSERT_EQ(1000, s->EvaluateDeriv(0.5, 0.5, du, dv, duv));
    ExpectPoint(P(1, 0, 0), du, 1e-15);
    ExpectPoint(P(0, 0, 2), dv, 0);
    // The direction is the same at each u, so the mixed derivative is zero.
    ExpectPoint(P(0, 0, 0), duv, 0);
}

TEST(QxSpxTabulatedCylinder, ExtrudedCircleIsACylinder)
{
    QxStdAutoPtr<QxSpxTabulatedCylinder> s(MakeRoundTabulated());
    ASSERT_TRUE(s->CanCorrectForNurbsParameterization());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, s->MakeNurbs(ws(), 1e-6, nurbs));
    Knots const k = KnotRange(nurbs);
    EXPECT_EQ(0, k.u0);
    EXPECT_EQ(1, k.u1);
    EXPECT_EQ(-1, k.v0);
    EXPECT_EQ(2, k.v1);
    for (double u : {0.0, 0.3, 0.5, 1.0})
        for (double v : {-1.0, 0.5, 2.0}) {
            point exact;
            ASSERT_EQ(1000, s->Evaluate(u, v, exact));
            // The directrix lies in z = 0 and the direction has length 1, so each point stays 2
            // away from the axis and its height is v itself.
            EXPECT_NEAR(2, DistanceToZAxis(exact), 1e-12);
            EXPECT_NEAR(v, exact.z, 1e-15);
            double nu = 0, nv = 0;
            // A rational arc is not run through at an even speed, so the surface's u is first
            // turned into the matching NURBS parameter. Without that step the same u could give
            // another point of the circle.
            ASSERT_EQ(1000, s->CorrectForNurbsParameterization(u, v, nu, nv));
            ExpectPoint(exact, NurbsPoint(nurbs, nu, nv), 1e-9);
        }
    // A window: u knots over [0, 1], v knots over the window.
    surface* window = nullptr;
    ASSERT_EQ(1000, s->MakeNurbs(ws(), 1e-6, 0.5, 1, 0.25, 1.5, window));
    Knots const w = KnotRange(window);
    EXPECT_EQ(0, w.u0);
    EXPECT_EQ(1, w.u1);
    EXPECT_EQ(0.25, w.v0);
    EXPECT_EQ(1.5, w.v1);
    // The window takes the second half of the curve and numbers its u from 0 again. Its u = 0 is
    // therefore the surface's 0.5, a quarter turn, at (0, 2), while v keeps the surface's values.
    ExpectPoint(P(0, 2, 0.25), NurbsPoint(window, 0, 0.25), 1e-9);
    ExpectPoint(P(-2, 0, 1.5), NurbsPoint(window, 1, 1.5), 1e-9);
}

TEST(QxSpxTabulatedCylinder, InfiniteSurfaceAndItsBox)
{
    QxSpxStraight directrix(P(0, 0, 0), P(1, 0, 0));
    QxSpxTabulatedCylinder s;
    ASSERT_EQ(1000, s.CreateInfinite(&directrix, P(0, 0, 2)));
    EXPECT_TRUE(s.IsInfinite());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(2326, s.MakeNurbs(ws(), 1e-6, nurbs));

    minmaxbox own;
    ASSERT_EQ(1000, directrix.GetMinMaxBox(own));
    // The expected v range is widened at both ends by half the diagonal of the directrix's box.
    // That box is asked for and not assumed, so the expected numbers follow whatever the curve
    // reports.
    double const margin =
        std::sqrt((own.xmax - own.xmin) * (own.xmax - own.xmin) + (own.ymax - own.ymin) * (own.ymax - own.ymin) +
                  (own.zmax - own.zmin) * (own.zmax - own.zmin)) /
        2;
    minmaxbox box = {-1, 1, -1, 1, -4, 6};
    ASSERT_EQ(1000, s.BoundInfinite(&box));
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, s.GetParameterRange(u0, u1, v0, v1));
    // The box covers z from -4 to 6 and one step of v is 2 long, which gives -2 to 3 before the
    // margin.
    EXPECT_NEAR(-2 - margin, v0, 1e-12);
    EXPECT_NEAR(3 + margin, v1, 1e-12);
    EXPECT_FALSE(s.IsInfinite());
    ASSERT_EQ(1000, s.MakeNurbs(ws(), 1e-6, nurbs));

    // The u bounds 10 to 20 have no effect, as u belongs to the directrix and stays [0, 1]. Only
    // the v range is replaced, even though the surface was already bounded.
    ASSERT_EQ(1000, s.BoundInfinite(10, 20, -0.5, 0.5));
    ASSERT_EQ(1000, s.GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    EXPECT_EQ(1, u1);
    EXPECT_EQ(-0.5, v0);
    EXPECT_EQ(0.5, v1);
}

TEST(QxSpxTabulatedCylinder, TransformCopyAndRoundTrip)
{
    QxStdAutoPtr<QxSpxTabulatedCylinder> s(MakeRoundTabulated());
    ExpectMovesWithMatrix(*s, Matrix4(kQuarterZ, 1, -2, 3));
    ExpectMovesWithMatrix(*s, Matrix4(kTwice, 0, 0, 0));
    // The quarter turn about z leaves the direction (0, 0, 1) alone and the doubling that follows
    // makes it (0, 0, 2).
    ExpectPoint(P(0, 0, 2), s->GetDirection(), 1e-15);

    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, s->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    EXPECT_EQ(Text(s.get()), Text(held.get()));
    ExpectRoundTrip(s.get(), 8);
    ExpectCopyWithAttributes(s.get());
    QxStdAutoPtr<QxSpxTabulatedCylinder> straight(MakeTabulated());
    std::string const good = Text(straight.get());
    // The two tags and their line ends are 37 characters, and the direction and v range at the end
    // are 10. The directrix's own numbers in between are not compared here.
    EXPECT_EQ("QxSpxTabulatedCylinder\nQxSpxStraight\n", good.substr(0, 37));
    EXPECT_EQ("0 0 2\n0 1\n", good.substr(good.size() - 10));

    std::string const directrix = Text(straight->GetDirectrix());
    std::string const head = "QxSpxTabulatedCylinder\n" + directrix + "0 0 2\n";
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxTabulatedCylindre\n" + good.substr(23)},
        {"null directrix", "QxSpxTabulatedCylinder\nQxSpxObjectNull\n0 0 2\n0 1\n"},
        {"no direction", "QxSpxTabulatedCylinder\n" + directrix},
        {"one number", head + "0"},
        {"truncated number", head + "0 1e"},
        {"a surface for the directrix", "QxSpxTabulatedCylinder\n" + good + "0 0 2\n0 1\n"},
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
