/*
 * Checks the curve classes against exact geometry: curves are built from simple numbers, then
 * evaluated, transformed, copied, reversed, written as text, read back and converted to NURBS
 * records, and the results are compared with points worked out by hand. Raw records are made on a
 * QxSpxStack workspace that is passed along as stack(), while curve objects go into QxStdAutoPtr
 * holders. Calls on the curve classes answer 1000 on success, whereas the N_ and U_ routines whose
 * status is checked answer 0. Counts taken from records are highest indexes, so n control points
 * means indexes 0 to n. One table-driven test puts the classes through the same checks, and the
 * tests after it pin down ranges, refusals and numeric edge cases.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxCurve.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace neutral_test;

double const kPi = 3.141592653589793;

// Reads one curve from a text on the given workspace.
// Rotation by 90 degrees about z, then a translation.
struct Transform4 {
    // Starts from the identity and overwrites the upper left block and the last column, so (x, y,
    // z) goes to (tx - y, ty + x, tz + z). With (1, -2, 3) the point (1, 0, 0) lands on (1, -1,
    // 3).
    Transform4(double tx, double ty, double tz)
    {
        for (int i = 0; i < 4; ++i) {
            // The row pointers refer to this object's own array and matrix.rows refers to them, so
            // a later write to values is seen through matrix. The object has to stay in place
            // while matrix is in use, since a member-wise copy would still point into its source.
            rows[i] = values[i];
            for (int j = 0; j < 4; ++j)
                values[i][j] = (i == j) ? 1.0 : 0.0;
        }
        values[0][0] = 0.0;
        values[0][1] = -1.0;
        values[1][0] = 1.0;
        values[1][1] = 0.0;
        values[0][3] = tx;
        values[1][3] = ty;
        values[2][3] = tz;
        // Highest indexes, not counts: 3 stands for four rows and four columns.
        matrix.last_row = 3;
        matrix.last_col = 3;
        matrix.rows = rows;
        matrix.kind = 0;
        matrix.band = 4;
    }
    // Sends the point through the same matrix that the curve under test is given, so expected and
    // actual points cannot differ through a second, hand-written formula.
    point Apply(point const& p) const
    {
        point r;
        A_trapoi(p, &matrix, &r);
        return r;
    }
    double values[4][4];
    double* rows[4];
    rmatrix matrix;
};

// Builds a frame from an origin and two axis directions. EXPECT is used here and in the other
// helpers that return a value, because the ASSERT macros of GoogleTest return without a value and
// compile only in void functions. A failure is therefore reported, but the caller goes on.
QxCoordinateSystem System(point origin, point x, point y)
{
    QxCoordinateSystem s;
    EXPECT_EQ(1000, s.SetSystem(origin, x, y));
    return s;
}

// A planar cubic of four control points on the given workspace.
QxSpxCURVE* MakeCubic(stacks* workspace)
{
    curve* c = nullptr;
    EXPECT_EQ(1000, MakeRawCurve(workspace, c));
    // The sizes are highest indexes: 3 for four control points, degree 3, and 7 for eight knots,
    // which satisfies m = n + degree + 1. This has to come before U_curpwu, whose pointers the
    // loops below write through.
    EXPECT_EQ(0, U_curchk(c, 3, 3, 7, "test", workspace));
    cpoint* cps = nullptr;
    double* knots = nullptr;
    U_curpwu(c, &cps, &knots);
    double xy[4][2] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    // -DBL_MAX in the place of the weight marks a control point without one; the text of this
    // curve shows the rational flag 0 and three coordinates per point.
    for (int i = 0; i < 4; ++i)
        A_getcpt(xy[i][0], xy[i][1], 0.5, -DBL_MAX, &cps[i]);
    // Four knots at 0 and four at 2 make one Bezier segment over [0, 2], so the curve starts at
    // the first control point and ends at the last.
    for (int i = 0; i < 8; ++i)
        knots[i] = i < 4 ? 0.0 : 2.0;
    return new QxSpxCURVE(c, workspace);
}

// A polyline (degree 1) or point sequence (degree 0) through the points.
curve* MakePath(stacks* workspace, short degree, std::vector<point> const& points)
{
    // Highest index of the control points, so the list must not be empty.
    int n = static_cast<int>(points.size()) - 1;
    // The knots set below follow from these two numbers. Three points at degree 1 give n = 2, m =
    // 4 and the knots 0, 0, 1, 2, 2; four points at degree 0 give n = 3, m = 4 and 0, 1, 2, 3, 4.
    int m = n + degree + 1;
    curve* c = nullptr;
    EXPECT_EQ(1000, MakeRawCurve(workspace, c));
    EXPECT_EQ(0, U_curchk(c, n, degree, m, "test", workspace));
    cpoint* cps = nullptr;
    double* knots = nullptr;
    U_curpwu(c, &cps, &knots);
    for (int i = 0; i <= n; ++i)
        A_getcpt(points[i].x, points[i].y, points[i].z, -DBL_MAX, &cps[i]);
    // Clamped: degree + 1 equal knots at each end.
    for (int i = 0; i <= m; ++i)
        knots[i] = std::min(std::max(i - degree, 0), n - degree + 1);
    return c;
}

// Copies the knots out of the record, m + 1 of them because m is the highest index. The copy can
// be compared with a literal list by ==, which is exact to the last bit.
std::vector<double> Knots(curve const* c)
{
    int m = 0;
    double* knots = nullptr;
    U_curknt(c, &m, &knots);
    return std::vector<double>(knots, knots + m + 1);
}

// ---------------------------------------------------------------------------
// Every class: type, copy, text round trip, transform
// ---------------------------------------------------------------------------

struct Maker {
    char const* name;
    // Expected answer of GetMinorType. It does not identify a class by itself: the hyperbola and
    // the parabola rows both expect 4.
    int minor;
    char const* typeString;
    // Returns a new object that the caller must delete. The workspace is used by the rows that
    // contain a NURBS record; the others ignore it.
    std::function<QxSpxCurve*(stacks*)> make;
};

// One row per kind of curve for the shared test below. A new row is enough to put another class
// through it, provided its text can be read back, since the test compares the text before and
// after.
std::vector<Maker> Makers()
{
    return {
        {"line", 1, "straight", [](stacks*) { return new QxSpxStraight(P(1, 2, 3), P(4, 6, 3)); }},
        {"nurbs", 0, "NURBS curve", [](stacks* w) { return MakeCubic(w); }},
        {"circle", 2, "circle",
         [](stacks*) {
             auto* c = new QxSpxCircle;
             EXPECT_EQ(1000, c->SetCircle(System(P(1, 1, 1), P(1, 0, 0), P(0, 0, 1)), 2.5, 0.25, 2.0));
             return c;
         }},
        {"ellipse", 3, "ellipse",
         [](stacks*) {
             auto* c = new QxSpxEllipse;
             EXPECT_EQ(1000, c->SetEllipse(System(P(0, 1, 0), P(0, 1, 0), P(-1, 0, 0)), 3.0, 1.5, 0.5, 5.0));
             return c;
         }},
        {"hyperbola", 4, "hyperbola",
         [](stacks*) {
             auto* c = new QxSpxHyperbola;
             EXPECT_EQ(1000, c->SetHyperbola(System(P(0, 0, 2), P(1, 0, 0), P(0, 1, 0)), 2.0, 1.0, -1.0, 1.5));
             return c;
         }},
        {"parabola", 4, "parabola",
         [](stacks*) {
             auto* c = new QxSpxParabola;
             EXPECT_EQ(1000, c->SetParabola(System(P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), 0.5, -2.0, 1.0));
             return c;
         }},
        {"reparameterized", 9, "reparameterized circle",
         [](stacks*) {
             // The circle is gone when this function returns, while the new curve lives on, so the
             // row works only if the curve does not go on referring to this local object. The new
             // range 10 to 20 replaces the circle's 0.25 to 2.0.
             QxSpxCircle circle;
             EXPECT_EQ(1000, circle.SetCircle(System(P(1, 1, 1), P(1, 0, 0), P(0, 0, 1)), 2.5, 0.25, 2.0));
             auto* c = new QxSpxReparameterizedCurve;
             EXPECT_EQ(1000, c->Create(&circle, 10.0, 20.0));
             return c;
         }},
        {"composite", 7, "composite curve (straight, NURBS curve)",
         [](stacks* w) {
             // The straight ends at (0, 0, 0.5), exactly where the cubic starts, so the chain has
             // no gap. The segments are handed over to the composite; nothing here deletes them.
             auto* c = new QxSpxCompositeCurve;
             EXPECT_EQ(1000, c->AddCurve(new QxSpxStraight(P(-1, 0, 0.5), P(0, 0, 0.5))));
             EXPECT_EQ(1000, c->AddCurve(MakeCubic(w)));
             return c;
         }},
        {"offset", 8, "offset straight",
         [](stacks*) {
             // As with the circle above, the base is a local that ends before the offset curve is
             // used. The arguments after the flag are two pairs of distance and parameter, then
             // the normal (0, 0, 1) and the range 0 to 1.
             QxSpxStraight line(P(0, 0, 0), P(10, 0, 0));
             auto* c = new QxSpxOffsetCurve;
             EXPECT_EQ(1000, c->Create(&line, QxSpxOffsetConstant, nullptr, 0, false, 1.0, 0, 0, 0, 0, 0, 1, 0, 1));
             return c;
         }},
    };
}

// Takes a new object from each row through text, copy, transform, NURBS conversion and reversal,
// in that order. The order matters: the transform changes the curve in place, so the texts are
// compared before it and the end points after it belong to the moved curve.
TEST(QxSpxCurveClasses, TypeCopyRoundTripAndTransform)
{
    for (Maker const& maker : Makers()) {
        SCOPED_TRACE(maker.name);
        // Declared before the holders so that it is destroyed after them: a curve may still refer
        // to a record on this workspace when it is deleted.
        QxSpxStack stack;
        // The variable hides the library type of the same name, which is why the NURBS pointer
        // further down is declared with ::curve.
        QxStdAutoPtr<QxSpxCurve> curve(maker.make(stack()));
        EXPECT_EQ(4, curve->GetMajorType());
        EXPECT_EQ(maker.minor, curve->GetMinorType());
        QxStdString type;
        ASSERT_EQ(1000, curve->GetTypeString(type));
        EXPECT_STREQ(maker.typeString, type.c_str());

        // The text reads back into an object that writes the same text.
        std::string text = Text(curve.get());
        QxStdAutoPtr<QxSpxCurve> read(nullptr);
        ASSERT_EQ(1000, ReadCurve(text, stack(), read));
        ASSERT_NE(nullptr, read.get());
        EXPECT_EQ(text, Text(read.get()));

        // Copies carry the attributes and write the same text.
        curve->AddAttribute(new QxSpxColor(1, 0, 0));
        QxSpxObject* asObject = nullptr;
        ASSERT_EQ(1000, curve->MakeCopy(asObject));
        QxStdAutoPtr<QxSpxObject> copy(asObject);
        EXPECT_EQ(text, Text(copy.get()));
        ASSERT_NE(nullptr, copy->GetFirstAttribute());
        EXPECT_EQ(1, copy->GetFirstAttribute()->GetType());

        double t0 = 0.0, t1 = 0.0;
        ASSERT_EQ(1000, curve->GetParameterRange(t0, t1));
        if (!curve->CanEvaluate()) {
            // The chain answers through its ends only.
            Transform4 move(1, -2, 3);
            point s0, e0, s1, e1;
            ASSERT_EQ(1000, curve->GetEndPoints(s0, e0));
            ASSERT_EQ(1000, curve->Transform(&move.matrix));
            ASSERT_EQ(1000, curve->GetEndPoints(s1, e1));
            ExpectPoint(move.Apply(s0), s1);
            ExpectPoint(move.Apply(e0), e1);
            continue;
        }
        // A moved curve passes through the moved points.
        Transform4 move(1, -2, 3);
        // Sampled beforehand because Transform leaves no unmoved curve to compare with. The same
        // parameters are used again afterwards, so a transform that kept the shape but changed the
        // parameterization would fail as well.
        std::vector<point> before;
        for (int i = 0; i <= 4; ++i) {
            point p;
            // The product is a double before the division by 4, so i / 4 is not cut to an integer:
            // the samples lie at 0, 1/4, 1/2, 3/4 and 1 of the range.
            ASSERT_EQ(1000, curve->Evaluate(t0 + (t1 - t0) * i / 4, p));
            before.push_back(p);
        }
        ASSERT_EQ(1000, curve->Transform(&move.matrix));
        for (int i = 0; i <= 4; ++i) {
            point p;
            ASSERT_EQ(1000, curve->Evaluate(t0 + (t1 - t0) * i / 4, p));
            ExpectPoint(move.Apply(before[i]), p);
        }

        // The NURBS form starts and ends where the curve does.
        point s, e, a, b;
        ASSERT_EQ(1000, curve->GetEndPoints(s, e));
        ASSERT_EQ(1000, curve->Evaluate(t0, a));
        ASSERT_EQ(1000, curve->Evaluate(t1, b));
        ExpectPoint(a, s);
        ExpectPoint(b, e);
        ::curve* nurbs = nullptr;
        // The NURBS range is read from the record instead of reusing t0 and t1, since the
        // converted curve need not have the parameters of its source.
        ASSERT_EQ(1000, curve->MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
        double n0 = 0.0, n1 = 0.0;
        U_curpar(nurbs, &n0, &n1);
        point ns, ne;
        ASSERT_EQ(0, N_curevn(nurbs, n0, 1, &ns));
        ASSERT_EQ(0, N_curevn(nurbs, n1, 2, &ne));
        ExpectPoint(a, ns);
        ExpectPoint(b, ne);

        // Reversal swaps the ends.
        QxSpxCurve* reversedRaw = nullptr;
        ASSERT_EQ(1000, curve->MakeReversedCopy(reversedRaw));
        // The reversed copy arrives as a raw pointer that the caller owns. It is put into a holder
        // before the next ASSERT, which would leave the test on failure.
        QxStdAutoPtr<QxSpxCurve> reversed(reversedRaw);
        point rs, re;
        ASSERT_EQ(1000, reversed->GetEndPoints(rs, re));
        ExpectPoint(b, rs);
        ExpectPoint(a, re);
    }
}

// The NURBS form of the classes whose parameterization it keeps (or can map)
// passes through the curve's own points.
TEST(QxSpxCurveClasses, NurbsAgreesWithEvaluation)
{
    QxSpxStack stack;
    QxStdAutoPtr<QxSpxCurve> cubic(MakeCubic(stack()));
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(1, 2, 3), P(4, 6, 3)));
    QxSpxCircle* circle = new QxSpxCircle;
    // The holder takes over the circle before the first ASSERT can return, while the plain pointer
    // stays for SetCircle, which the base class pointer is not used for.
    QxStdAutoPtr<QxSpxCurve> circleHolder(circle);
    // The arc spans 4.75 radians, about 272 degrees. One quadratic segment with positive weights
    // stays below 180 degrees, so the correction of the parameter has to work across several
    // segments here.
    ASSERT_EQ(1000, circle->SetCircle(System(P(1, 1, 1), P(1, 0, 0), P(0, 0, 1)), 2.5, 0.25, 5.0));
    for (QxSpxCurve const* c : {cubic.get(), line.get(), circleHolder.get()}) {
        curve* nurbs = nullptr;
        ASSERT_EQ(1000, c->MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
        double t0 = 0.0, t1 = 0.0;
        ASSERT_EQ(1000, c->GetParameterRange(t0, t1));
        for (int i = 0; i <= 10; ++i) {
            // s starts as t and stays so for curves whose NURBS form has the same
            // parameterization. Otherwise it is replaced by the NURBS parameter of the same point;
            // comparing at t itself would then fail although both curves have the same shape.
            double t = t0 + (t1 - t0) * i / 10, s = t;
            if (!c->NurbsParameterizationCorrect())
                ASSERT_EQ(1000, c->CorrectForNurbsParameterization(t, s));
            point expected, actual;
            ASSERT_EQ(1000, c->Evaluate(t, expected));
            ASSERT_EQ(0, N_curevn(nurbs, s, 1, &actual));
            ExpectPoint(expected, actual);
        }
    }
}

// Every control-polygon-free check of a conic: the NURBS points satisfy the
// implicit equation in the local frame.
TEST(QxSpxCurveClasses, ConicNurbsLieOnTheConic)
{
    QxSpxStack stack;
    // Neither at the origin nor along the global axes, so a conversion that left out the frame
    // would miss the equations below.
    QxCoordinateSystem frame = System(P(1, 2, 3), P(0, 1, 0), P(0, 0, 1));
    QxSpxEllipse ellipse;
    ASSERT_EQ(1000, ellipse.SetEllipse(frame, 3.0, 1.5, 0.5, 5.0));
    QxSpxHyperbola hyperbola;
    ASSERT_EQ(1000, hyperbola.SetHyperbola(frame, 2.0, 1.0, -1.0, 1.5));
    QxSpxParabola parabola;
    ASSERT_EQ(1000, parabola.SetParabola(frame, 0.5, -2.0, 1.0));
    // The constants come from the sizes set above: 3 and 1.5 squared give 9 and 2.25, 2 and 1
    // squared give 4 and 1, and the parabola's 0.5 gives y * y = 4 * 0.5 * x.
    std::function<double(double, double)> implicit[3] = {
        [](double x, double y) { return x * x / 9.0 + y * y / 2.25 - 1.0; },
        [](double x, double y) { return x * x / 4.0 - y * y - 1.0; },
        [](double x, double y) { return y * y - 2.0 * x; },
    };
    QxSpxCurve const* curves[3] = {&ellipse, &hyperbola, &parabola};
    for (int k = 0; k < 3; ++k) {
        curve* nurbs = nullptr;
        ASSERT_EQ(1000, curves[k]->MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
        double n0 = 0.0, n1 = 0.0;
        U_curpar(nurbs, &n0, &n1);
        for (int i = 0; i <= 20; ++i) {
            point p;
            ASSERT_EQ(0, N_curevn(nurbs, n0 + (n1 - n0) * i / 20, 1, &p));
            double x, y, z;
            // The equations hold in the frame's own axes, so each point is brought back there
            // first. z then has to vanish, because the conic lies in the frame's xy plane.
            ASSERT_EQ(1000, frame.GlobalToLocal(p, x, y, z));
            EXPECT_NEAR(0.0, implicit[k](x, y), 1e-9) << k << " " << i;
            EXPECT_NEAR(0.0, z, 1e-9);
        }
        curve* other = nullptr;
        // These three classes refuse the arc-length mode, whereas a circle accepts it.
        EXPECT_EQ(1001, curves[k]->MakeSingleNurbs(stack(), QxSpxCurveNurbsArcLength, 1e-6, other));
    }
}

TEST(QxSpxCircle, PointsLieAtTheRadiusAndRangeIsNormalized)
{
    QxSpxCircle circle;
    // The start is brought into the first turn and the end moves with it: -pi/2 + 2 pi = 3 pi/2
    // and pi/2 + 2 pi = 5 pi/2. The width stays pi, and the end may exceed 2 pi.
    ASSERT_EQ(1000, circle.SetCircle(System(P(1, 1, 1), P(1, 0, 0), P(0, 1, 0)), 2.5, -kPi / 2, kPi / 2));
    double s = 0, e = 0;
    circle.GetParameterRange(s, e);
    EXPECT_NEAR(3 * kPi / 2, s, 1e-15);
    EXPECT_NEAR(5 * kPi / 2, e, 1e-15);
    for (int i = 0; i <= 8; ++i) {
        point p;
        ASSERT_EQ(1000, circle.Evaluate(s + (e - s) * i / 8, p));
        EXPECT_NEAR(2.5, std::hypot(p.x - 1, p.y - 1), 1e-12);
        EXPECT_NEAR(1.0, p.z, 1e-12);
    }
    // An IGES arc from (1, 0) back to (1, 0) is the full circle.
    QxSpxCircle full;
    // The numbers are the height of the plane, then centre, start and end as x, y pairs. Equal
    // start and end could also mean an arc of no length; the expected range of 0 to 2 pi settles
    // it as a whole turn.
    ASSERT_EQ(1000, full.SetCircle(0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0));
    full.GetParameterRange(s, e);
    EXPECT_EQ(0.0, s);
    EXPECT_NEAR(2 * kPi, e, 1e-15);
}

// Angles that are not finite, or so large that a turn no longer moves them,
// are refused at once instead of stepping for ever; far but ordinary angles
// are brought into place by whole turns.
TEST(QxSpxCircle, NonFiniteAndHugeAnglesAreRefusedWithoutHanging)
{
    QxCoordinateSystem s = System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(s, 1.0, 0.0, 1.0));
    // At 1e300 neighbouring doubles lie much further apart than 2 pi, so subtracting a turn gives
    // the same number back and a loop of such steps would never end.
    double const bad[][2] = {{NAN, 1.0}, {0.0, INFINITY}, {-INFINITY, 0.0}, {1e300, 0.0}, {0.0, NAN}};
    for (auto const& angles : bad) {
        EXPECT_EQ(1001, circle.SetCircle(s, 1.0, angles[0], angles[1]));
        // A refused call must leave the circle as it was, so the range is still the 0 to 1 set
        // before the loop.
        double a = 0, b = 0;
        circle.GetParameterRange(a, b);
        EXPECT_EQ(0.0, a);
        EXPECT_EQ(1.0, b);
    }
    // The start is 2 pi - 1 after whole turns are added. The end would come to 2 pi - 2, which
    // lies before the start, so it goes one turn further to 4 pi - 2 and the width is 2 pi - 1.
    // Doubles of this size are about 1e-9 apart, hence the wider tolerance.
    ASSERT_EQ(1000, circle.SetCircle(s, 1.0, -1e6 * 2 * kPi - 1.0, -1e6 * 2 * kPi - 2.0));
    double a = 0, b = 0;
    circle.GetParameterRange(a, b);
    EXPECT_NEAR(2 * kPi - 1.0, a, 1e-6);
    EXPECT_GT(b, a);
    EXPECT_LE(b - a, 2 * kPi);
    QxSpxEllipse ellipse;
    EXPECT_EQ(1001, ellipse.SetEllipse(s, 2.0, 1.0, NAN, 1.0));
    curve* nurbs = nullptr;
    QxSpxStack stack;
    // The free builder refuses an infinite angle in the same way as the classes.
    EXPECT_EQ(1001, MakeCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 1.0, 0.0, INFINITY, nurbs, stack()));
}

TEST(QxSpxCircle, NonUniformTransformLeavesTheCircleUnchanged)
{
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1.0, 0.0, 1.0));
    std::string before = Text(&circle);
    Transform4 squash(0, 0, 0);
    // Changes the map from (-y, x) to (-2y, x), which stretches one direction only. The image of a
    // circle is then an ellipse, which a QxSpxCircle cannot hold. The text taken before shows that
    // nothing was half applied.
    squash.values[0][1] = -2.0;
    EXPECT_EQ(1001, circle.Transform(&squash.matrix));
    EXPECT_EQ(before, Text(&circle));
}

TEST(QxSpxCircle, ReversalMapsTheQuarterArc)
{
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1.0, 0.0, kPi / 2));
    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, circle.MakeReversedCopy(raw));
    QxStdAutoPtr<QxSpxCurve> reversed(raw);
    double s = 0, e = 0;
    reversed->GetParameterRange(s, e);
    // Reversal sends the angle t to 2 pi - t. The old end pi/2 becomes the new start 3 pi/2, and
    // the old start 0 becomes the new end 2 pi, so the new range rises again.
    EXPECT_NEAR(3 * kPi / 2, s, 1e-15);
    EXPECT_NEAR(2 * kPi, e, 1e-15);
    point p, q;
    reversed->Evaluate(3 * kPi / 2, p);
    circle.Evaluate(kPi / 2, q);
    ExpectPoint(q, p, 1e-15);
}

TEST(QxSpxCircle, FlatArcsBecomeLinesAndBuilderSectors)
{
    QxSpxStack stack;
    QxSpxCircle tiny;
    // The arc is 1e-4 * 0.001 = 1e-7 long, below the tolerance of 1e-6, and is expected to come
    // back as a straight segment of degree 1.
    ASSERT_EQ(1000, tiny.SetCircle(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1e-4, 0.0, 0.001));
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, tiny.MakeSingleNurbs(stack(), QxSpxCurveNurbsArcLength, 1e-6, nurbs));
    EXPECT_EQ(1, nurbs->degree);
    QxSpxCircle small;
    // The same angle at radius 1 gives an arc 0.001 long. It bulges from its chord by only about
    // 1.25e-7, yet in exact mode it must stay a quadratic.
    ASSERT_EQ(1000, small.SetCircle(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1.0, 0.0, 0.001));
    ASSERT_EQ(1000, small.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    EXPECT_EQ(2, nurbs->degree);

    curve* arc = nullptr;
    // MakeCircle is given a fresh record to fill, whereas MakeSingleNurbs hands its record back
    // through the pointer. The angles of MakeCircle are in degrees.
    ASSERT_EQ(1000, MakeRawCurve(stack(), arc));
    ASSERT_EQ(1000, MakeCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 1.0, 0.0, 120.0, arc, stack()));
    int n = 0;
    cpoint* cps = nullptr;
    U_curpol(arc, &n, &cps);
    // Highest index 4 means five control points: 120 degrees are split into two sectors of 60,
    // sharing the middle point. The inner control point of a sector has the cosine of half its
    // angle as weight, here cos 30 degrees.
    ASSERT_EQ(4, n);
    EXPECT_NEAR(std::cos(kPi / 6), A_extwei(cps[1]), 1e-15);
    ASSERT_EQ(1000, MakeRawCurve(stack(), arc));
    ASSERT_EQ(1000, MakeCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 1.0, 0.0, 360.0, arc, stack()));
    U_curpol(arc, &n, &cps);
    // A full turn takes four sectors of 90 degrees, so nine control points.
    ASSERT_EQ(8, n);
    // Compared without a tolerance: the last control point has to repeat the first to the bit, or
    // rounding in the sine of a full turn would leave the closed circle open by a tiny gap.
    EXPECT_EQ(cps[0].x, cps[8].x);
    EXPECT_EQ(cps[0].y, cps[8].y);
}

// ---------------------------------------------------------------------------
// Line
// ---------------------------------------------------------------------------

TEST(QxSpxStraight, EvaluatesBeyondItsRangeAndTestsIsoLines)
{
    QxSpxStraight line(P(0, 0, 0), P(1, 2, 0));
    point p;
    // The line's range is 0 to 1 and a parameter beyond it is not clamped: t = 2 gives twice the
    // end point, with no rounding error.
    ASSERT_EQ(1000, line.Evaluate(2.0, p));
    ExpectPoint(P(2, 4, 0), p, 0);
    EXPECT_FALSE(line.IsIsoParameterCurveLoop());
    EXPECT_TRUE(QxSpxStraight(P(0, 0, 0), P(0, 1, 0)).IsIsoParameterCurveLoop());
    // The same segment counts as an iso line at z = 0 and no longer at z = 0.5, so a constant x is
    // not sufficient.
    EXPECT_FALSE(QxSpxStraight(P(0, 0, 0.5), P(0, 1, 0.5)).IsIsoParameterCurveLoop());
    QxSpxCurve* made = nullptr;
    // The second point is a direction that keeps its length: parameter 2 along (3, 4, 0) ends at
    // (6, 8, 0). Scaled to unit length it would end at (1.2, 1.6, 0).
    ASSERT_EQ(1000, MakeStraight(P(0, 0, 0), P(3, 4, 0), false, P(0, 0, 0), 0.0, false, P(0, 0, 0), 2.0, made));
    QxStdAutoPtr<QxSpxCurve> holder(made);
    point s, e;
    holder->GetEndPoints(s, e);
    ExpectPoint(P(6, 8, 0), e, 0);
}

// ---------------------------------------------------------------------------
// NURBS wrapper
// ---------------------------------------------------------------------------

TEST(QxSpxCURVE, RecordTextAndEvaluationGuard)
{
    QxSpxStack stack;
    QxStdAutoPtr<QxSpxCURVE> cubic(MakeCubic(stack()));
    std::string text = Text(cubic.get());
    // The header line holds the highest control point index, the degree, the rational flag and the
    // number of coordinates, followed by the control points.
    EXPECT_EQ(0u, text.find("QxSpxCURVE\n3 3 0 3\n0.0000000000000000 0.0000000000000000 0.5000000000000000\n"));
    point start, nearStart;
    ASSERT_EQ(1000, cubic->Evaluate(0.0, start));
    // A parameter slightly below the range is taken as its start, with exactly the same result, so
    // small rounding errors in a caller's parameter do no harm.
    ASSERT_EQ(1000, cubic->Evaluate(-0.00005, nearStart));
    ExpectPoint(start, nearStart, 0);
    // Mode 1 on a curve without breaks gives the curve once.
    QxStdVector<curve*> pieces;
    ASSERT_EQ(1000, cubic->MakeNurbs(stack(), QxSpxCurveNurbsSplitAtBreaks, 1e-6, pieces));
    EXPECT_EQ(1u, pieces.size());
    // Parts in mode 3 are refused for a cubic.
    curve* part = nullptr;
    // The refusal concerns a part of the curve; converting the whole cubic in this mode succeeds
    // in a later test.
    EXPECT_EQ(2317, cubic->MakeSingleNurbs(stack(), QxSpxCurveNurbsArcLength, 0.5, 1.5, 1e-6, part));
    // The reversed copy carries no attributes.
    cubic->AddAttribute(new QxSpxColor(1, 0, 0));
    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, cubic->MakeReversedCopy(raw));
    QxStdAutoPtr<QxSpxCurve> reversed(raw);
    EXPECT_EQ(nullptr, reversed->GetFirstAttribute());
}

// Mode 1 on long chains of joins: every piece is, to the last bit, the cut of
// the whole record between its two breaks, whether the breaks are corners
// (knots of multiplicity p) or knots of full multiplicity, and for any
// number of pieces (odd and even counts, so that the halves differ in size).
TEST(QxSpxCURVE, SplitAtBreaksGivesTheDirectCutOfEveryPiece)
{
    struct Case {
        short degree;
        // Number of inner breaks; the curve has one Bezier piece more than this.
        int joins;
        int fullEvery; // every fullEvery-th join has multiplicity p + 1 (0: none)
    };
    // The rows give 2, 3, 5, 38, 21, 24 and 17 pieces. The last number puts a break of full
    // multiplicity at every fifth or fourth join among ordinary corners.
    Case const cases[] = {{1, 1, 0}, {1, 2, 0}, {2, 4, 0}, {1, 37, 0}, {2, 20, 0}, {2, 23, 5}, {3, 16, 4}};
    for (Case const& k : cases) {
        QxSpxStack stack;
        short const p = k.degree;
        // Bezier pieces of degree p between the corners of a zigzag; the
        // curve passes through every corner.
        auto corner = [](int s) { return point{double(s), (s % 2) * (1.0 + 0.01 * s), 0.001 * s}; };
        // The first of the two clamps: degree + 1 knots at 0, matched by as many at the last break
        // after the loop.
        std::vector<double> knots(p + 1, 0.0);
        std::vector<point> poles;
        for (int s = 0; s <= k.joins; ++s) {
            point const a = corner(s), b = corner(s + 1);
            // Adds p poles per piece, beginning at its corner; the closing corner is the first
            // pole of the next piece. The bulge is 0 at i = 0, so the corner itself is not moved.
            // At degree 2 the middle pole is raised by 0.3 * 0.5 * 0.5 = 0.075.
            for (int i = 0; i < p; ++i) {
                double const t = double(i) / p, bulge = 0.3 * t * (1.0 - t);
                poles.push_back(point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) + bulge, a.z + t * (b.z - a.z)});
            }
            if (s < k.joins) {
                bool const full = k.fullEvery > 0 && (s + 1) % k.fullEvery == 0;
                // A plain corner repeats its knot p times. Full multiplicity adds one knot more
                // and has to be paid for with one more pole, or the sizes checked below no longer
                // fit together.
                for (int r = 0; r < p + (full ? 1 : 0); ++r)
                    knots.push_back(s + 1.0);
                if (full) // the corner twice, so that the curve stays whole
                    poles.push_back(b);
            }
        }
        poles.push_back(corner(k.joins + 1));
        knots.insert(knots.end(), p + 1, k.joins + 1.0);
        int const n = static_cast<int>(poles.size()) - 1;
        int const m = static_cast<int>(knots.size()) - 1;
        // Example for degree 2 and one join: knots 0 0 0 1 1 2 2 2 give m = 7, five poles give n =
        // 4, and 4 + 2 + 1 = 7.
        ASSERT_EQ(m, n + p + 1);
        curve* record = nullptr;
        ASSERT_EQ(1000, MakeRawCurve(stack(), record));
        ASSERT_EQ(0, U_curchk(record, n, p, m, "test", stack()));
        cpoint* cps = nullptr;
        double* kv = nullptr;
        U_curpwu(record, &cps, &kv);
        for (int i = 0; i <= n; ++i)
            A_getcpt(poles[i].x, poles[i].y, poles[i].z, -DBL_MAX, &cps[i]);
        std::copy(knots.begin(), knots.end(), kv);
        // The record stays in use after it is wrapped: the direct cuts below are taken from the
        // same one.
        QxSpxCURVE whole(record, stack());

        QxStdVector<curve*> pieces;
        ASSERT_EQ(1000, whole.MakeNurbs(stack(), QxSpxCurveNurbsSplitAtBreaks, 1e-6, pieces));
        ASSERT_EQ(static_cast<std::uint32_t>(k.joins + 1), pieces.size()) << p << " " << k.joins;
        for (std::uint32_t i = 0; i < pieces.size(); ++i) {
            curve* direct = nullptr;
            ASSERT_EQ(1000, MakeRawCurve(stack(), direct));
            // The breaks lie at whole numbers, so piece i runs from i to i + 1. Cutting it
            // straight from the whole record gives a reference that does not depend on the order
            // in which MakeNurbs splits.
            ASSERT_EQ(0, N_toocsg(record, double(i), double(i + 1), direct, stack(), stack()));
            std::vector<double> const a = Knots(pieces[i]), b = Knots(direct);
            EXPECT_EQ(b, a) << p << " " << k.joins << " piece " << i;
            int na = 0, nb = 0, ma = 0, mb = 0;
            short pa = 0, pb = 0;
            cpoint *qa = nullptr, *qb = nullptr;
            double *ka = nullptr, *kb = nullptr;
            U_curbre(pieces[i], &na, &qa, &pa, &ma, &ka);
            U_curbre(direct, &nb, &qb, &pb, &mb, &kb);
            // Has to hold before the loop, which indexes both arrays up to na.
            ASSERT_EQ(nb, na);
            ASSERT_EQ(pb, pa);
            for (int j = 0; j <= na; ++j) {
                // EXPECT_EQ on doubles is deliberate here: with a tolerance, rounding built up by
                // repeated cuts would pass unnoticed.
                EXPECT_EQ(qb[j].x, qa[j].x) << p << " " << k.joins << " piece " << i << " pole " << j;
                EXPECT_EQ(qb[j].y, qa[j].y) << p << " " << k.joins << " piece " << i << " pole " << j;
                EXPECT_EQ(qb[j].z, qa[j].z) << p << " " << k.joins << " piece " << i << " pole " << j;
            }
        }
    }
}

// A single segment in arc-length mode runs from 0 to its length, like every
// longer polyline does.
TEST(QxSpxCURVE, ArcLengthKnotsOfLinearPaths)
{
    QxSpxStack stack;
    QxSpxCURVE segment(MakePath(stack(), 1, {P(0, 0, 0), P(3, 4, 0)}), stack());
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, segment.MakeSingleNurbs(stack(), QxSpxCurveNurbsArcLength, 1e-6, nurbs));
    // The segment from (0, 0, 0) to (3, 4, 0) has length 5, so the knots 0, 0, 1, 1 become 0, 0,
    // 5, 5.
    EXPECT_EQ((std::vector<double>{0, 0, 5, 5}), Knots(nurbs));

    QxSpxCURVE polyline(MakePath(stack(), 1, {P(0, 0, 0), P(3, 0, 0), P(3, 4, 0)}), stack());
    ASSERT_EQ(1000, polyline.MakeSingleNurbs(stack(), QxSpxCurveNurbsArcLength, 1e-6, nurbs));
    // Each inner knot is the length walked so far: 3 after the first leg, 3 + 4 = 7 at the end.
    EXPECT_EQ((std::vector<double>{0, 0, 3, 7, 7}), Knots(nurbs));

    // The first leg has length 0. Its knot would fall on the start and leave a span without
    // extent, so the conversion is refused.
    QxSpxCURVE doubled(MakePath(stack(), 1, {P(0, 0, 0), P(0, 0, 0), P(3, 4, 0)}), stack());
    EXPECT_EQ(1001, doubled.MakeSingleNurbs(stack(), QxSpxCurveNurbsArcLength, 1e-6, nurbs));

    // Degree 0 keeps its last knot: the knots run up to the path's length.
    curve* steps = MakePath(stack(), 0, {P(0, 0, 0), P(3, 0, 0), P(3, 4, 0), P(3, 9, 0)});
    ASSERT_EQ(1000, ArclengthParameterizeLinearPath(steps));
    // Four points at degree 0 have five knots. The legs 3, 4 and 5 add up to 3, 7 and 12, and the
    // last knot holds the full length.
    EXPECT_EQ((std::vector<double>{0, 0, 3, 7, 12}), Knots(steps));
}

// End runs keep p + 1 knots (the clamp); the control points with no span
// behind them go.
TEST(QxSpxCURVE, DuplicateEndKnotsAreCappedAtTheOrder)
{
    QxSpxStack stack;
    std::vector<point> points;
    // x equals the index of the point, so the x values checked at the end tell which control
    // points survived.
    for (int i = 0; i <= 6; ++i)
        points.push_back(P(i, i * i, 0));
    curve* c = MakePath(stack(), 3, points);
    double* knots = nullptr;
    int m = 0;
    U_curknt(c, &m, &knots);
    // Overwrites the knots of MakePath with five at 0 and a run of five at the end, one more than
    // degree + 1 = 4 on each side. The last differs from 1 by 1e-9 and still has to count as part
    // of the end run.
    double values[11] = {0, 0, 0, 0, 0, 0.5, 1, 1, 1, 1, 1 + 1e-9};
    for (int i = 0; i <= m; ++i)
        knots[i] = values[i];
    // One knot goes at each end, and with it the first and the last control point. Eleven knots
    // become nine, seven points become five, and 4 + 3 + 1 = 8 is again the highest knot index.
    ASSERT_EQ(1000, RemoveMassivelyDuplicateKnots(c, stack(), 0.0));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}), Knots(c));
    int n = 0;
    cpoint* cps = nullptr;
    U_curpol(c, &n, &cps);
    ASSERT_EQ(4, n);
    EXPECT_EQ(1.0, cps[0].x);
    EXPECT_EQ(5.0, cps[4].x);
}


TEST(QxSpxCircle, BoxIsTheNurbsBoxGrownAndApproximationsCarryTheirKnots)
{
    QxSpxStack stack;
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 2.0, 0.0, kPi / 2));
    minmaxbox box;
    // The box is taken around the control points (2, 0), (2, 2) and (0, 2) and widened by 0.001 on
    // each side, which also gives the flat z direction some thickness.
    ASSERT_EQ(1000, circle.GetMinMaxBox(box));
    // The control points of the quarter arc span [0, 2] in x and y.
    EXPECT_NEAR(-0.001, box.xmin, 1e-12);
    EXPECT_NEAR(2.001, box.xmax, 1e-12);
    EXPECT_NEAR(-0.001, box.zmin, 1e-12);
    EXPECT_NEAR(0.001, box.zmax, 1e-12);
    curve* nurbs = nullptr;
    // In this mode the knots are the circle's own angles, 0 to pi/2. The result is not rational,
    // so it only approximates the arc within the tolerance.
    ASSERT_EQ(1000, circle.MakeSingleNurbs(stack(), QxSpxCurveNurbsOwnParameter, 1e-6, nurbs));
    double s = 0, e = 0;
    U_curpar(nurbs, &s, &e);
    EXPECT_NEAR(0.0, s, 1e-15);
    EXPECT_NEAR(kPi / 2, e, 1e-15);
    EXPECT_FALSE(U_iscurr(nurbs) == 1);
    ASSERT_EQ(1000, circle.MakeSingleNurbs(stack(), QxSpxCurveNurbsArcLength, 1e-6, nurbs));
    U_curpar(nurbs, &s, &e);
    // Radius 2 times the angle pi/2 gives the length pi. The parameter pi/2 used below is
    // therefore the middle of the arc.
    EXPECT_NEAR(kPi, e, 1e-12);
    point mid;
    ASSERT_EQ(0, N_curevn(nurbs, kPi / 2, 1, &mid));
    EXPECT_NEAR(2.0, std::hypot(mid.x, mid.y), 1e-6);
}

TEST(QxSpxCURVE, WholeCubicInArcLengthModeIsApproximated)
{
    QxSpxStack stack;
    QxStdAutoPtr<QxSpxCURVE> cubic(MakeCubic(stack()));
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, cubic->MakeSingleNurbs(stack(), QxSpxCurveNurbsArcLength, 1e-6, nurbs));
    double s = 0, e = 0, length = 0;
    U_curpar(nurbs, &s, &e);
    // The length is measured on the original over its own range 0 to 2, with a finer tolerance
    // than the conversion used, so that it can serve as reference.
    ASSERT_EQ(0, N_curlen(cubic->GetCurve(), 0.0, 2.0, 1e-9, &length));
    EXPECT_EQ(0.0, s);
    EXPECT_NEAR(length, e, 1e-6);
    point a, b;
    ASSERT_EQ(0, N_curevn(nurbs, e, 2, &a));
    ASSERT_EQ(1000, cubic->Evaluate(2.0, b));
    ExpectPoint(b, a, 1e-6);
}

// ---------------------------------------------------------------------------
// Hyperbola and parabola construction
// ---------------------------------------------------------------------------

TEST(QxSpxConicArc, QuarterCircleAndParallelTangents)
{
    point q;
    double w = 0.0;
    double c = std::cos(kPi / 4);
    // The arguments are start and tangent, end and tangent, and a point on the arc. The tangent
    // lines x = 1 and y = 1 meet at (1, 1), the middle control point, and the point at 45 degrees
    // fixes the weight at cos 45 degrees.
    ASSERT_EQ(1000, qx_B_makcon(P(1, 0, 0), P(0, 1, 0), P(0, 1, 0), P(-1, 0, 0), P(c, c, 0), &q, &w));
    ExpectPoint(P(1, 1, 0), q, 1e-12);
    EXPECT_NEAR(c, w, 1e-12);
    // Half a circle has parallel end tangents that never meet, so there is no middle control point
    // and the status is 2161.
    EXPECT_EQ(2161, qx_B_makcon(P(1, 0, 0), P(0, 1, 0), P(-1, 0, 0), P(0, -1, 0), P(0, 1, 0), &q, &w));

    // A parabola arc is one segment of weight 1; a hyperbola arc one of weight above 1.
    QxSpxStack stack;
    curve* arc = nullptr;
    QxSpxParabola parabola;
    ASSERT_EQ(1000, parabola.SetParabola(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1.0, -1.0, 2.0));
    ASSERT_EQ(1000, parabola.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, arc));
    int n = 0;
    cpoint* cps = nullptr;
    U_curpol(arc, &n, &cps);
    ASSERT_EQ(2, n);
    EXPECT_NEAR(1.0, A_extwei(cps[1]), 1e-12);
    QxSpxHyperbola branch;
    ASSERT_EQ(1000, branch.SetHyperbola(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1.0, 1.0, -1.0, 1.0));
    ASSERT_EQ(1000, branch.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, arc));
    U_curpol(arc, &n, &cps);
    ASSERT_EQ(2, n);
    EXPECT_GT(A_extwei(cps[1]), 1.0);
    // Start equal to end: parallel end tangents.
    EXPECT_EQ(2161, branch.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 0.5, 0.5, 1e-6, arc));

    lineseg a, b;
    // The lines through a and b cross at (3, 0), but a ends at x = 1, so no meeting is reported.
    // That is an answer and not an error: the status stays 0.
    G_makln1(&a, P(0, 0, 0), P(1, 0, 0), 1);
    G_makln1(&b, P(3, -1, 0), P(3, 1, 0), 1);
    point meet;
    double t1 = 0, t2 = 0;
    // Preset to 1 so that the 0 expected below can come only from the call.
    short found = 1;
    EXPECT_EQ(0, qx_G_intlnl(a, b, &meet, &t1, &t2, &found));
    EXPECT_EQ(0, found);

    QxSpxHyperbola hyperbola;
    // A range of no width is already refused when the hyperbola is set.
    EXPECT_EQ(1005, hyperbola.SetHyperbola(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1.0, 1.0, 1.0, 1.0));
}

TEST(QxSpxParabola, ReversalMirrorsTheParameter)
{
    QxSpxParabola parabola;
    ASSERT_EQ(1000, parabola.SetParabola(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 0.5, 1.0, 2.0));
    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, parabola.MakeReversedCopy(raw));
    QxStdAutoPtr<QxSpxCurve> reversed(raw);
    double s = 0, e = 0;
    reversed->GetParameterRange(s, e);
    // Reversal changes the sign of the parameter: 1 to 2 becomes -2 to -1, and the point at 1.5 is
    // found at -1.5. A change of sign does not round, so the range is compared exactly.
    EXPECT_EQ(-2.0, s);
    EXPECT_EQ(-1.0, e);
    point p, q;
    reversed->Evaluate(-1.5, p);
    parabola.Evaluate(1.5, q);
    ExpectPoint(q, p, 1e-15);
}

// ---------------------------------------------------------------------------
// Reparameterized curve and the trimmed conic factories
// ---------------------------------------------------------------------------

TEST(QxSpxReparameterizedCurve, MapsParametersWindowsAndDerivatives)
{
    QxSpxStack stack;
    QxSpxStraight line(P(0, 0, 0), P(10, 0, 0));
    QxSpxReparameterizedCurve curve;
    // Equal ends give the new range no width, and the map onto the base would have to divide by
    // it. The same object can be created again after the refusal.
    EXPECT_EQ(1001, curve.Create(&line, 5.0, 5.0));
    ASSERT_EQ(1000, curve.Create(&line, 10.0, 20.0));
    point p;
    ASSERT_EQ(1000, curve.Evaluate(15.0, p));
    ExpectPoint(P(5, 0, 0), p, 0);
    // The derivative is taken with respect to the new parameter.
    ASSERT_EQ(1000, curve.EvaluateDeriv(15.0, p));
    ExpectPoint(P(1, 0, 0), p, 1e-15);
    ::curve* nurbs = nullptr;
    ASSERT_EQ(1000, curve.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    double s = 0, e = 0;
    U_curpar(nurbs, &s, &e);
    EXPECT_EQ(10.0, s);
    EXPECT_EQ(20.0, e);
    // The window is given in new parameters and the result keeps them as knots: 12 to 14 is 0.2 to
    // 0.4 on the base, so the part starts at x = 2.
    ASSERT_EQ(1000, curve.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 12.0, 14.0, 1e-6, nurbs));
    U_curpar(nurbs, &s, &e);
    EXPECT_EQ(12.0, s);
    EXPECT_EQ(14.0, e);
    ASSERT_EQ(0, N_curevn(nurbs, 12.0, 1, &p));
    ExpectPoint(P(2, 0, 0), p);
    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, curve.MakeReversedCopy(raw));
    QxStdAutoPtr<QxSpxCurve> reversed(raw);
    // Unlike the circle and the parabola, this class keeps its range on reversal and turns the
    // base round instead: at 12, two tenths along, x is 10 - 2 = 8.
    reversed->GetParameterRange(s, e);
    EXPECT_EQ(10.0, s);
    EXPECT_EQ(20.0, e);
    ASSERT_EQ(1000, reversed->Evaluate(12.0, p));
    ExpectPoint(P(8, 0, 0), p);
}

TEST(QxSpxReparameterizedCurve, BaseParameterIsTheLinearMapOntoTheBaseRange)
{
    QxSpxStraight line(P(0, 0, 0), P(10, 0, 0)); // base range [0, 1]
    QxSpxReparameterizedCurve curve;
    EXPECT_TRUE(std::isnan(curve.BaseParameter(1.0))); // no base curve yet
    ASSERT_EQ(1000, curve.Create(&line, 20.0, 10.0)); // a falling new range
    // The base parameter is (t - 20) / (10 - 20), so 17.5 gives 0.25. The value 25 lies outside
    // the range and is carried on to -0.5 instead of being clamped.
    struct {
        double t, base;
    } const cases[] = {{20.0, 0.0}, {10.0, 1.0}, {15.0, 0.5}, {17.5, 0.25}, {25.0, -0.5}};
    for (auto const& c : cases)
        EXPECT_DOUBLE_EQ(c.base, curve.BaseParameter(c.t)) << "t " << c.t;

    // A base whose range cannot be read: no parameter, and the evaluations
    // hand on the range's status.
    QxSpx3DTrimmedCurve trimmed;
    ASSERT_EQ(1000, trimmed.SetBaseCurve(&line, P(2, 0, 0), P(8, 0, 0)));
    // Create accepts such a base; the failure shows up only when a parameter has to be mapped.
    ASSERT_EQ(1000, curve.Create(&trimmed, 0.0, 1.0));
    EXPECT_TRUE(std::isnan(curve.BaseParameter(0.5)));
    point p;
    EXPECT_EQ(1001, curve.Evaluate(0.5, p));
    EXPECT_EQ(1001, curve.EvaluateDeriv(0.5, p));
}

TEST(QxSpxCircleFactories, StepCircleInDegreesAndEllipseSlivers)
{
    QxCoordinateSystem placement = System(P(1, 0, 0), P(1, 0, 0), P(0, 1, 0));
    QxStdAutoPtr<QxSpxCurve> arc(nullptr);
    ASSERT_EQ(1000, MakeSTEPCircle(placement, 2.0, false, P(0, 0, 0), 0.0, false, P(0, 0, 0), 90.0, true, arc));
    // Minor type 9 is the reparameterized curve: the factory wraps the circle so that its
    // parameters are degrees.
    EXPECT_EQ(9, arc->GetMinorType());
    double s = 0, e = 0;
    arc->GetParameterRange(s, e);
    EXPECT_EQ(0.0, s);
    EXPECT_NEAR(90.0, e, 1e-12);
    point p;
    ASSERT_EQ(1000, arc->Evaluate(90.0, p));
    ExpectPoint(P(1, 2, 0), p, 1e-12);
    // With the sense flag false the arc leaves the same start the other way round, so 90 now lies
    // below the centre at (1, -2) instead of above it.
    ASSERT_EQ(1000, MakeSTEPCircle(placement, 2.0, false, P(0, 0, 0), 0.0, false, P(0, 0, 0), 90.0, false, arc));
    ASSERT_EQ(1000, arc->Evaluate(90.0, p));
    ExpectPoint(P(1, -2, 0), p, 1e-12);
    EXPECT_EQ(1001, MakeSTEPCircle(placement, 2.0, false, P(0, 0, 0), NAN, false, P(0, 0, 0), 90.0, true, arc));

    QxSpxCurve* made = nullptr;
    // An end angle of 1e-7 degrees makes a sliver that comes back as a straight. At 1e-10 degrees
    // the two ends count as equal, and the answer is the whole ellipse, as a plain ellipse object.
    ASSERT_EQ(1000, MakeEllipse(placement, 1.0, 0.5, false, P(0, 0, 0), 0.0, false, P(0, 0, 0), 1e-7, true, made));
    QxStdAutoPtr<QxSpxCurve> sliver(made);
    EXPECT_EQ(1, sliver->GetMinorType());
    ASSERT_EQ(1000, MakeEllipse(placement, 1.0, 0.5, false, P(0, 0, 0), 0.0, false, P(0, 0, 0), 1e-10, true, made));
    QxStdAutoPtr<QxSpxCurve> full(made);
    EXPECT_EQ(3, full->GetMinorType());
    full->GetParameterRange(s, e);
    EXPECT_NEAR(2 * kPi, e - s, 1e-12);
    // A false sense does not mirror this arc as it did the circle's: halfway along, at 90, the
    // point is (1, 0.5), still above the centre.
    ASSERT_EQ(1000, MakeEllipse(placement, 1.0, 0.5, false, P(0, 0, 0), 0.0, false, P(0, 0, 0), 180.0, false, made));
    QxStdAutoPtr<QxSpxCurve> half(made);
    EXPECT_EQ(9, half->GetMinorType());
    ASSERT_EQ(1000, half->Evaluate(90.0, p));
    ExpectPoint(P(1, 0.5, 0), p, 1e-12);
}

// ---------------------------------------------------------------------------
// Composite curve
// ---------------------------------------------------------------------------

TEST(QxSpxCompositeCurve, RangeAndCorrectionAskTheSegmentAtItsOwnParameter)
{
    QxSpxStack stack;
    QxSpxCompositeCurve chain;
    QxSpxCURVE* first = MakeCubic(stack());
    // Moves the cubic's knots from 0..2 to 2..5, so neither segment starts at 0 in its own
    // parameter. A chain that mixed up its own parameter with that of the segment would be found
    // out.
    ASSERT_EQ(0, U_curkts(first->GetCurve(), 2.0, 5.0));
    ASSERT_EQ(1000, chain.AddCurve(first));
    QxSpxCircle* arc = new QxSpxCircle;
    ASSERT_EQ(1000, arc->SetCircle(System(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1.0, 1.0, 2.5));
    ASSERT_EQ(1000, chain.AddCurve(arc));
    EXPECT_EQ(1001, chain.AddCurve(nullptr));
    double s = 0, e = 0;
    ASSERT_EQ(1000, chain.GetParameterRange(s, e));
    EXPECT_EQ(0.0, s);
    // The chain counts from 0 and adds up the widths 5 - 2 = 3 and 2.5 - 1 = 1.5.
    EXPECT_DOUBLE_EQ(4.5, e);
    // t = 3.5 lies 0.5 into the arc, whose own parameter there is 1.5.
    double corrected = 0;
    ASSERT_EQ(1000, chain.CorrectForNurbsParameterization(3.5, corrected));
    double expected = 0;
    // The arc is still used through the pointer handed to the chain, so AddCurve has to keep this
    // very object.
    ASSERT_EQ(1000, arc->CorrectForNurbsParameterization(1.5, expected));
    // The arc's answer is carried back into chain parameters: minus its own start 1.0, plus the
    // 3.0 taken up by the cubic. The evaluation below undoes both steps.
    EXPECT_DOUBLE_EQ(expected - 1.0 + 3.0, corrected);
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, arc->MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    point onNurbs, onArc;
    ASSERT_EQ(0, N_curevn(nurbs, corrected - 3.0 + 1.0, 1, &onNurbs));
    arc->Evaluate(1.5, onArc);
    ExpectPoint(onArc, onNurbs);
    // Parameters before or after the chain belong to no segment and come back unchanged, with
    // success.
    ASSERT_EQ(1000, chain.CorrectForNurbsParameterization(-1.0, corrected));
    EXPECT_EQ(-1.0, corrected);
    ASSERT_EQ(1000, chain.CorrectForNurbsParameterization(10.0, corrected));
    EXPECT_EQ(10.0, corrected);
    // A part of the chain as a single NURBS is refused; MakeNurbs gives one record per segment
    // instead.
    EXPECT_EQ(1001, chain.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 0.0, 1.0, 1e-6, nurbs));
    QxStdVector<curve*> pieces;
    ASSERT_EQ(1000, chain.MakeNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, pieces));
    EXPECT_EQ(2u, pieces.size());
}

TEST(QxSpxCompositeCurve, OrientationGapsAndText)
{
    QxSpxCompositeCurve empty;
    point s, e;
    EXPECT_EQ(1005, empty.GetEndPoints(s, e));
    bool reverse = false;
    // An empty chain has no end to compare the two points with; the answer fixed here is true.
    ASSERT_EQ(1000, empty.ShouldReverseBeforeAdding(P(0, 0, 0), P(1, 0, 0), reverse));
    EXPECT_TRUE(reverse);

    QxSpxCompositeCurve chain;
    ASSERT_EQ(1000, chain.AddCurve(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0))));
    // This straight touches the chain with its end instead of its start. FixupOrientations turns
    // it round, so the chain ends at (1, 1, 0), and the suspect flag records that it had to.
    ASSERT_EQ(1000, chain.AddCurve(new QxSpxStraight(P(1, 1, 0), P(1, 0, 0))));
    ASSERT_EQ(1000, chain.FixupOrientations());
    EXPECT_TRUE(chain.IsOrientationSuspect());
    ASSERT_EQ(1000, chain.GetEndPoints(s, e));
    ExpectPoint(P(0, 0, 0), s, 0);
    ExpectPoint(P(1, 1, 0), e, 0);

    // Text keeps the flag; a copy starts with it clear.
    std::string text = Text(&chain);
    // The line after the tag holds the number of segments and the suspect flag, then the segments
    // follow as complete objects.
    EXPECT_EQ(0u, text.find("QxSpxCompositeCurve\n2 1\nQxSpxStraight\n"));
    QxSpxStack stack;
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    ASSERT_EQ(1000, ReadCurve(text, stack(), read));
    EXPECT_TRUE(static_cast<QxSpxCompositeCurve*>(read.get())->IsOrientationSuspect());
    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, chain.MakeCopy(raw));
    QxStdAutoPtr<QxSpxCurve> copy(raw);
    EXPECT_FALSE(static_cast<QxSpxCompositeCurve*>(copy.get())->IsOrientationSuspect());

    testing::internal::CaptureStdout();
    ASSERT_EQ(1000, DumpCurve(&chain, 0));
    EXPECT_EQ("composite curve (straight, straight)\n  straight\n  (0, 0, 0) ==> (1, 0, 0)\n  straight\n"
              "  (1, 0, 0) ==> (1, 1, 0)\n",
              testing::internal::GetCapturedStdout());

    // Gaps before segments 1 and 2 of an open chain get fillers at 1 and 3.
    QxSpxCompositeCurve gappy;
    ASSERT_EQ(1000, gappy.AddCurve(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0))));
    ASSERT_EQ(1000, gappy.AddCurve(new QxSpxStraight(P(2, 0, 0), P(3, 0, 0))));
    ASSERT_EQ(1000, gappy.AddCurve(new QxSpxStraight(P(4, 0, 0), P(5, 0, 0))));
    bool gaps = false;
    ASSERT_EQ(1000, gappy.DoGapsExist(1e-6, gaps));
    EXPECT_TRUE(gaps);
    ASSERT_EQ(1000, gappy.FillInGaps(1e-6, false));
    // Checked before the segments are indexed. Three straights and two fillers make five.
    ASSERT_EQ(5, gappy.End() - gappy.Begin());
    point fs, fe;
    gappy.Begin()[1]->GetEndPoints(fs, fe);
    ExpectPoint(P(1, 0, 0), fs, 0);
    ExpectPoint(P(2, 0, 0), fe, 0);
    gappy.Begin()[3]->GetEndPoints(fs, fe);
    ExpectPoint(P(3, 0, 0), fs, 0);
    // With true the chain is closed as well. The inner gaps are already filled, so one filler is
    // added, from the last end (5, 0, 0) back to (0, 0, 0), and it goes to the front.
    ASSERT_EQ(1000, gappy.FillInGaps(1e-6, true));
    ASSERT_EQ(6, gappy.End() - gappy.Begin());
    gappy.Begin()[0]->GetEndPoints(fs, fe);
    ExpectPoint(P(5, 0, 0), fs, 0);
    ExpectPoint(P(0, 0, 0), fe, 0);

    QxStdVector<QxSpxCurve*> loose;
    QxStdAutoPtr<QxSpxCurve> single(nullptr);
    // No curves give no curve, with status 1005, although QxFOIsOkay accepts the empty list as
    // such.
    EXPECT_EQ(1005, QxSpxCompositeCurve::AbsorbCurvesIntoSingle(loose, single));
    ASSERT_EQ(1000, QxFOIsOkay(loose));
    loose.push_back(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    loose.push_back(new QxSpxStraight(P(1, 0, 0), P(2, 0, 0)));
    ASSERT_EQ(1000, QxFOIsOkay(loose));
    // From here on the two straights belong to the composite, so the test does not delete them
    // itself.
    ASSERT_EQ(1000, QxSpxCompositeCurve::AbsorbCurvesIntoSingle(loose, single));
    EXPECT_EQ(7, single->GetMinorType());

    QxStdVector<QxSpxCurve*> broken;
    ASSERT_EQ(1000, BreakUpCurve(single.get(), stack(), 1e-6, broken));
    ASSERT_EQ(2u, broken.size());
    // Minor type 0: the pieces come back as NURBS curves although the segments were straights.
    // They are new objects that the caller has to delete.
    EXPECT_EQ(0, broken[0]->GetMinorType());
    for (QxSpxCurve* piece : broken)
        delete piece;
}

// ---------------------------------------------------------------------------
// Offset curve
// ---------------------------------------------------------------------------

void ExpectNurbsEnds(curve const* nurbs, point const& start, point const& end, double tolerance)
{
    // Takes the range from the record, since the modes number their curves differently. A failing
    // ASSERT leaves only this helper, and the calling test goes on.
    double s = 0, e = 0;
    U_curpar(nurbs, &s, &e);
    point a, b;
    ASSERT_EQ(0, N_curevn(nurbs, s, 1, &a));
    ASSERT_EQ(0, N_curevn(nurbs, e, 2, &b));
    ExpectPoint(start, a, tolerance);
    ExpectPoint(end, b, tolerance);
}

TEST(QxSpxOffsetCurve, ConstantLinearReversedMovedAndComposite)
{
    QxSpxStack stack;
    QxSpxStraight line(P(0, 0, 0), P(10, 0, 0));
    QxSpxOffsetCurve offset;
    // The kind and the function curve have to fit together: a function offset without one is
    // refused, and so is a constant offset with one.
    EXPECT_EQ(1001, offset.Create(&line, QxSpxOffsetFunction, nullptr, 1, false, 1, 0, 0, 0, 0, 0, 1, 0, 1));
    EXPECT_EQ(1001, offset.Create(&line, QxSpxOffsetConstant, &line, 1, false, 1, 0, 0, 0, 0, 0, 1, 0, 1));
    ASSERT_EQ(1000, offset.Create(&line, QxSpxOffsetConstant, nullptr, 0, false, 1, 0, 0, 0, 0, 0, 1, 0, 1));
    curve* nurbs = nullptr;
    EXPECT_EQ(1001, offset.MakeSingleNurbs(stack(), QxSpxCurveNurbsOwnParameter, 1e-6, nurbs));
    // The constant offset takes the side that the library's offset routine
    // gives a positive distance: to the right of the direction, seen from
    // the normal.
    ASSERT_EQ(1000, offset.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    ExpectNurbsEnds(nurbs, P(0, -1, 0), P(10, -1, 0), 1e-6);

    offset.ToggleReverseFlag();
    ASSERT_EQ(1000, offset.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    // The ends change places, but the curve stays at y = -1. The side is therefore chosen from the
    // direction of the base; reversing the base first would have moved the offset to y = 1.
    ExpectNurbsEnds(nurbs, P(10, -1, 0), P(0, -1, 0), 1e-6);
    offset.ToggleReverseFlag();

    Transform4 move(0, 0, 5);
    ASSERT_EQ(1000, offset.Transform(&move.matrix));
    double s = 0, e = 0;
    offset.GetParameterRange(s, e);
    EXPECT_EQ(0.0, s);
    EXPECT_EQ(1.0, e);
    ASSERT_EQ(1000, offset.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    // The move takes (x, y, z) to (-y, x, z + 5), so (0, -1, 0) becomes (1, 0, 5) and (10, -1, 0)
    // becomes (1, 10, 5).
    ExpectNurbsEnds(nurbs, P(1, 0, 5), P(1, 10, 5), 1e-6);

    // The whole record reads back, transform included.
    std::string text = Text(&offset);
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    ASSERT_EQ(1000, ReadCurve(text, stack(), read));
    EXPECT_EQ(text, Text(read.get()));
    ASSERT_EQ(1000, read->MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    ExpectNurbsEnds(nurbs, P(1, 0, 5), P(1, 10, 5), 1e-6);
    // A record of the tag alone reads as a curve not yet created.
    ASSERT_EQ(1000, ReadCurve("QxSpxOffsetCurve\n", stack(), read));
    EXPECT_EQ(1001, read->MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));

    // A linearly varying distance from 1 at the start to 3 at the end.
    QxSpxOffsetCurve tapered;
    // The pairs are distance 1 at parameter 0 and distance 3 at parameter 1. In this kind a
    // positive distance lies to the left of the direction, at positive y, opposite to the constant
    // kind.
    ASSERT_EQ(1000, tapered.Create(&line, QxSpxOffsetLinear, nullptr, 0, false, 1, 0, 3, 1, 0, 0, 1, 0, 1));
    ASSERT_EQ(1000, tapered.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    ExpectNurbsEnds(nurbs, P(0, 1, 0), P(10, 3, 0), 1e-6);

    // The offset of a composite converts through the whole chain.
    QxSpxCompositeCurve chain;
    ASSERT_EQ(1000, chain.AddCurve(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0))));
    ASSERT_EQ(1000, chain.AddCurve(new QxSpxStraight(P(1, 0, 0), P(2, 0, 0))));
    QxSpxOffsetCurve ofChain;
    // The range runs to 2 because the chain has two segments of width 1.
    ASSERT_EQ(1000, ofChain.Create(&chain, QxSpxOffsetConstant, nullptr, 0, false, 1, 0, 0, 0, 0, 0, 1, 0, 2));
    ASSERT_EQ(1000, ofChain.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    ExpectNurbsEnds(nurbs, P(0, -1, 0), P(2, -1, 0), 1e-6);
}

// ---------------------------------------------------------------------------
// Reading and utilities
// ---------------------------------------------------------------------------

struct BadText {
    char const* text;
    long status;
};

TEST(QxSpxCurveReading, MalformedTextsAnswerTheirStatus)
{
    // Text of a frame: the origin and the three axes.
    std::string const system = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
    // The rows cover an unknown tag, negative and far too large counts, words in place of numbers,
    // a text that stops early, an empty range, and inner objects that are null or no curves. One
    // record is complete but its knots fall from 1 to 0.5, which has its own status, 2154.
    BadText const cases[] = {
        {"QxSpxCurvy\n", 1001},
        {"QxSpxCURVE\n-1 3 0 3\n", 1001},
        {"QxSpxCURVE\n3 -2 0 3\n", 1001},
        {"QxSpxCURVE\n2147483000 3 0 2\n0 0\n1 1\n", 1001},
        {"QxSpxCURVE\n1 1 0 2\n0 0\n1 x\n", 1001},
        {"QxSpxCURVE\n1 1 0 2\n0 0\n1 1\n0 0 1 0.5\n", 2154},
        {"QxSpxCURVE\nx 1 0 2\n", 1001},
        {"QxSpxStraight\n0 0 0\n1 1 x\n", 1001},
        {"QxSpxStraight\n0 0 0\n1 1", 1001},
        {"QxSpxReparameterizedCurve\nQxSpxObjectNull\n0 1\n", 1001},
        {"QxSpxReparameterizedCurve\nQxSpxStraight\n0 0 0\n1 1 1\n2 2\n", 1001},
        {"QxSpxReparameterizedCurve\nQxSpxPoint\n0 0 0\n0 1\n", 1001},
        {"QxSpxCompositeCurve\n-1 0\n", 1001},
        {"QxSpxCompositeCurve\n2147483647 0\nQxSpxStraight\n0 0 0\n1 1 1\n", 1001},
        {"QxSpxCompositeCurve\n1 0\nQxSpxObjectNull\n", 1001},
    };
    for (BadText const& c : cases) {
        SCOPED_TRACE(c.text);
        QxSpxStack stack;
        QxStdAutoPtr<QxSpxCurve> curve(nullptr);
        EXPECT_EQ(c.status, ReadCurve(c.text, stack(), curve));
    }
    // An overflowing angle is refused by the setter, not looped over.
    QxSpxStack stack;
    QxStdAutoPtr<QxSpxCurve> curve(nullptr);
    EXPECT_EQ(1001, ReadCurve("QxSpxCircle\n" + system + "1 1e300 0\n", stack(), curve));
    // 1e999 does not fit a double and gives 1007, unlike 1e300, which is a valid number that the
    // circle refuses with 1001.
    EXPECT_EQ(1007, ReadCurve("QxSpxCircle\n" + system + "1 0 1e999\n", stack(), curve));
    // A surface-like object where a curve is expected is refused.
    EXPECT_EQ(1001, ReadCurve("QxSpxPoint\n1 2 3\n", stack(), curve));
    EXPECT_EQ(nullptr, curve.get());
    // A null object is a valid answer at the top level and reads as a null pointer, while the same
    // tag inside a composite or reparameterized curve is refused.
    EXPECT_EQ(1000, ReadCurve("QxSpxObjectNull\n", stack(), curve));
    EXPECT_EQ(nullptr, curve.get());
}

TEST(QxSpxCurveUtilities, SamplingReversingJoiningAndIsoTests)
{
    QxSpxStack stack;
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    line->AddAttribute(new QxSpxColor(0, 1, 0));
    QxStdVector<point> points;
    // The number counts the steps and not the points: 23 steps give 24 points, the last of them
    // exactly on the end.
    ASSERT_EQ(1000, GetSampledPoints(line.get(), 23, points));
    ASSERT_EQ(24u, points.size());
    EXPECT_EQ(1.0, points[23].x);
    // Works on the holder itself and keeps the attributes, in contrast to MakeReversedCopy of a
    // QxSpxCURVE, which drops them.
    ASSERT_EQ(1000, ReverseCurve(line));
    point s, e;
    line->GetEndPoints(s, e);
    EXPECT_EQ(1.0, s.x);
    EXPECT_EQ(0.0, e.x);
    EXPECT_NE(nullptr, line->GetFirstAttribute());

    curve* joined = nullptr;
    ASSERT_EQ(1000, MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, line.get(), joined));
    EXPECT_EQ(1, joined->degree);

    testing::internal::CaptureStdout();
    ASSERT_EQ(1000, DumpCurve(line.get(), 1));
    EXPECT_EQ("  straight\n  (1, 0, 0) ==> (0, 0, 0)\n", testing::internal::GetCapturedStdout());

    curve* iso = MakePath(stack(), 1, {P(0.3, 0, 0), P(0.3, 1, 0)});
    EXPECT_TRUE(QxTestForIsoCurve(iso, 1e-6));
    // Both ends have x = 0 and only the middle control point is off by 0.001, so a test that
    // looked at the ends alone would wrongly accept it.
    curve* bent = MakePath(stack(), 2, {P(0, 0, 0), P(1e-3, 0.5, 0), P(0, 1, 0)});
    EXPECT_FALSE(QxTestForIsoCurve(bent, 1e-6));
}

} // namespace

namespace {

TEST(QxSpxConic, KindsRangesEvaluationAndNurbs)
{
    QxSpxStack stack;
    // Six coefficients of A x x + B x y + C y y + D x + E y + F = 0, then the height z, the start
    // and the end. Here x x + 4 y y = 4 has the half axes 2 and 1, and the arc from (2, 0) to (0,
    // 1) covers the angles 0 to pi/2.
    QxSpxConic ellipse(1, 0, 4, 0, 0, -4, 3.0, 2, 0, 0, 1);
    EXPECT_EQ(0, ellipse.GetKind());
    EXPECT_EQ(6, ellipse.GetMinorType());
    double s = 0, e = 0;
    ASSERT_EQ(1000, ellipse.GetParameterRange(s, e));
    EXPECT_EQ(0.0, s);
    EXPECT_NEAR(kPi / 2, e, 1e-15);
    point p;
    ASSERT_EQ(1000, ellipse.Evaluate(kPi / 2, p));
    ExpectPoint(P(0, 1, 3), p, 1e-15);
    // The same two points the other way round. The arc still runs counterclockwise, so the end
    // angle 0 is raised to 2 pi.
    QxSpxConic back(1, 0, 4, 0, 0, -4, 0.0, 0, 1, 2, 0);
    ASSERT_EQ(1000, back.GetParameterRange(s, e));
    EXPECT_NEAR(kPi / 2, s, 1e-15);
    EXPECT_NEAR(2 * kPi, e, 1e-15);
    // Equal start and end stand for the whole ellipse.
    QxSpxConic full(1, 0, 4, 0, 0, -4, 0.0, 2, 0, 2, 0);
    ASSERT_EQ(1000, full.GetParameterRange(s, e));
    EXPECT_EQ(2 * kPi, e - s);

    // The curve y = x x from (2, 4) to (-1, 1). The parameter is x with its sign changed, so the
    // range rises from -2 to 1.
    QxSpxConic parabola(1, 0, 0, 0, -1, 0, 0.0, 2, 4, -1, 1);
    EXPECT_EQ(2, parabola.GetKind());
    ASSERT_EQ(1000, parabola.GetParameterRange(s, e));
    EXPECT_EQ(-2.0, s);
    EXPECT_EQ(1.0, e);
    // On x x - y y = 1 the parameter t gives y = tan t, so y = 1 at the end means pi/4.
    QxSpxConic hyperbola(1, 0, -1, 0, 0, -1, 0.0, 1, 0, std::sqrt(2.0), 1);
    EXPECT_EQ(1, hyperbola.GetKind());
    ASSERT_EQ(1000, hyperbola.GetParameterRange(s, e));
    EXPECT_EQ(0.0, s);
    EXPECT_NEAR(kPi / 4, e, 1e-15);
    QxSpxConic nothing(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(3, nothing.GetKind());
    EXPECT_EQ(2314, nothing.GetParameterRange(s, e));
    EXPECT_FALSE(nothing.CanEvaluate());
    // The coefficients are those of a good ellipse, but a start that is not a number leaves no
    // range, with the same status as a conic without a kind.
    QxSpxConic overflowing(1, 0, 4, 0, 0, -4, 0.0, NAN, 0, 0, 1);
    EXPECT_EQ(2314, overflowing.GetParameterRange(s, e));

    curve* nurbs = nullptr;
    EXPECT_EQ(2317, ellipse.MakeSingleNurbs(stack(), QxSpxCurveNurbsOwnParameter, 1e-6, nurbs));
    ASSERT_EQ(1000, ellipse.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    ExpectNurbsEnds(nurbs, P(2, 0, 3), P(0, 1, 3), 1e-9);
    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, ellipse.MakeReversedCopy(raw));
    QxStdAutoPtr<QxSpxCurve> reversed(raw);
    ASSERT_EQ(1000, reversed->MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    ExpectNurbsEnds(nurbs, P(0, 1, 3), P(2, 0, 3), 1e-9);
    ASSERT_EQ(1000, reversed->Evaluate(kPi / 2, p));
    ExpectPoint(P(0, 1, 3), p, 1e-15);

    Transform4 move(1, 0, 0);
    ASSERT_EQ(1000, ellipse.Transform(&move.matrix));
    ASSERT_EQ(1000, ellipse.Evaluate(0.0, p));
    // The arc's start (2, 0, 3) goes to (1 - 0, 2, 3).
    ExpectPoint(P(1, 2, 3), p, 1e-15);
    // Only the tag is written, and reading it back is refused, so this class could not pass the
    // round trip of the shared test.
    EXPECT_EQ("QxSpxConic\n", Text(&ellipse));
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    EXPECT_EQ(1001, ReadCurve("QxSpxConic\n", stack(), read));
}

} // namespace

namespace {

// A planar rational record (weighted coordinates) reads with its sentinels
// (no z) and writes back
// byte for byte; it is the quarter of the unit circle.
TEST(QxSpxCURVE, PlanarRationalRecordRoundTrip)
{
    // The header gives highest index 2, degree 2, rational, two coordinates. The third number of
    // each control point is its weight, and x and y are already multiplied by it: the corner (1,
    // 1) with weight 0.7071 is stored as 0.7071, 0.7071.
    std::string const text = "QxSpxCURVE\n2 2 1 2\n"
                             "1.0000000000000000 0.0000000000000000 1.0000000000000000\n"
                             "0.7071067811865476 0.7071067811865476 0.7071067811865476\n"
                             "0.0000000000000000 1.0000000000000000 1.0000000000000000\n"
                             "0.0000000000000000\n0.0000000000000000\n0.0000000000000000\n"
                             "1.0000000000000000\n1.0000000000000000\n1.0000000000000000\n";
    QxSpxStack stack;
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    ASSERT_EQ(1000, ReadCurve(text, stack(), read));
    EXPECT_EQ(text, Text(read.get()));
    point p;
    ASSERT_EQ(1000, read->Evaluate(0.5, p));
    // Holds at any parameter of an exact arc. Had the stored coordinates been taken as unweighted,
    // the point would miss the unit circle.
    EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-12);
}

} // namespace
