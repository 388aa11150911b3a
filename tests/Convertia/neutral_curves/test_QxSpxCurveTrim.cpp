/*
 * Trims lines and unit circles by points or by parameters, converts the result to a NURBS record
 * and checks where that record starts, ends and passes through. A trimmed curve holds a base curve
 * and two points, and the cut is worked out only when MakeSingleNurbs is called, so many bad trims
 * pass SetBaseCurve and are refused at conversion. CreateTrimmedCopy is tested for its choice
 * between a plain copy, a trimmed curve and a cut NURBS. The last test covers the search for the
 * nearest polyline segment. Status 1000 is success and 1001 the refusal expected throughout.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxCurve.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace neutral_test;

double const kPi = 3.141592653589793;
// Serves both as conversion tolerance and as the distance within which a trim point counts as the
// curve's own end: 1e-7 away is the end, 2e-6 away is not.
double const kTol = 1e-6;

// The unit circle about the origin in the xy plane, one full turn from (1, 0, 0).
struct UnitCircle {
    // Uses EXPECT because the ASSERT macros return from the enclosing function and do not compile
    // in a constructor.
    UnitCircle()
    {
        QxCoordinateSystem s;
        EXPECT_EQ(1000, s.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)));
        EXPECT_EQ(1000, circle.SetCircle(s, 1.0, 0.0, 2 * kPi));
    }
    QxSpxCircle circle;
};

// The ASSERT macros need a void function, so the points go out by reference. A failed assertion
// leaves only this helper; the calling test runs on.
void EndsOf(curve* record, point& start, point& end)
{
    double u0 = 0, u1 = 0;
    U_curpar(record, &u0, &u1);
    // The third argument is 1 at the low end of the range and 2 at the high end; CheckOnUnitCircle
    // follows the same rule and switches to 2 only for its last sample.
    ASSERT_EQ(0, N_curevn(record, u0, 1, &start));
    ASSERT_EQ(0, N_curevn(record, u1, 2, &end));
}

// Every sampled point of the record lies on the unit circle; returns the
// sample at the middle of its range.
point CheckOnUnitCircle(curve* record)
{
    double u0 = 0, u1 = 0;
    U_curpar(record, &u0, &u1);
    point middle = P(0, 0, 0);
    // Takes 21 samples, so i == 10 is the middle of the parameter range. That need not be the
    // middle by arc length, which is why callers compare it with loose bounds only.
    for (int i = 0; i <= 20; ++i) {
        point p;
        EXPECT_EQ(0, N_curevn(record, u0 + (u1 - u0) * i / 20.0, i == 20 ? 2 : 1, &p));
        // A rational NURBS can represent a circle exactly, so the radius is held to 1e-9, far
        // tighter than kTol.
        EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-9);
        if (i == 10)
            middle = p;
    }
    return middle;
}

TEST(QxSpx3DTrimmedCurve, ClosedBaseWrapsAcrossItsSeam)
{
    QxSpxStack stack;
    UnitCircle unit;
    QxSpx3DTrimmedCurve trimmed;
    ASSERT_EQ(1000, trimmed.SetBaseCurve(&unit.circle, P(0, -1, 0), P(0, 1, 0)));
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, trimmed.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, kTol, nurbs));
    point s, e;
    EndsOf(nurbs, s, e);
    ExpectPoint(P(0, -1, 0), s);
    ExpectPoint(P(0, 1, 0), e);
    // From 270 degrees over the seam at 0 to 90 degrees: through (1, 0, 0).
    point middle = CheckOnUnitCircle(nurbs);
    // The end points cannot tell the two half circles apart, as both run from (0, -1, 0) to (0, 1,
    // 0). The middle can: x is near 1 across the seam and near -1 the other way round.
    EXPECT_GT(middle.x, 0.9);

    // An end at the base's own end: the NURBS simply stops at the seam.
    ASSERT_EQ(1000, trimmed.SetBaseCurve(&unit.circle, P(0, 1, 0), P(1, 0, 0)));
    ASSERT_EQ(1000, trimmed.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, kTol, nurbs));
    EndsOf(nurbs, s, e);
    ExpectPoint(P(0, 1, 0), s);
    ExpectPoint(P(1, 0, 0), e);
    // From 90 over 180 to 360 degrees: the middle angle is 225 degrees.
    middle = CheckOnUnitCircle(nurbs);
    // At 225 degrees both coordinates are about -0.707. The short way back from 90 to 0 degrees
    // would have its middle at 45 degrees, with both at +0.707.
    EXPECT_LT(middle.x, -0.5);
    EXPECT_LT(middle.y, -0.5);
}

TEST(QxSpx3DTrimmedCurve, OpenBaseIsCutReversedOrRefused)
{
    QxSpxStack stack;
    QxSpxStraight line(P(0, 0, 0), P(10, 0, 0));
    QxSpx3DTrimmedCurve trimmed;
    // An open line has no seam to wrap over, so a start point lying beyond the end point turns the
    // direction round: the record must run from x = 8 down to x = 2.
    ASSERT_EQ(1000, trimmed.SetBaseCurve(&line, P(8, 0, 0), P(2, 0, 0)));
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, trimmed.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, kTol, nurbs));
    point s, e;
    EndsOf(nurbs, s, e);
    ExpectPoint(P(8, 0, 0), s);
    ExpectPoint(P(2, 0, 0), e);

    // Equal points leave no length on an open curve. SetBaseCurve still takes them, so a caller
    // learns of it only from the status of the conversion.
    ASSERT_EQ(1000, trimmed.SetBaseCurve(&line, P(4, 0, 0), P(4, 0, 0)));
    EXPECT_EQ(1001, trimmed.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, kTol, nurbs));
    // A trim point whose foot is no nearer than the line's own end is
    // refused rather than answered with the untrimmed line.
    ASSERT_EQ(1000, trimmed.SetBaseCurve(&line, P(3, 0, 0), P(12, 5, 0)));
    // The foot of (12, 5, 0) on the endless line would be x = 12, past the end at 10. The nearest
    // point of the segment is then its end, about 5.39 away and far outside kTol.
    EXPECT_EQ(1001, trimmed.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, kTol, nurbs));
    // The range depends on the same cut and is refused as well; s.x and e.x merely serve as two
    // doubles to pass.
    EXPECT_EQ(1001, trimmed.GetParameterRange(s.x, e.x));
}

TEST(QxSpx3DTrimmedCurve, TrimAtTheBaseEndsConvertsAsTheBase)
{
    QxSpxStack stack;
    UnitCircle unit;
    QxSpx3DTrimmedCurve trimmed;
    // The points lie 1e-8 inside both ends of the turn, just after 0 and just before 360 degrees.
    // That is within kTol, so nothing is cut off.
    ASSERT_EQ(1000, trimmed.SetBaseCurve(&unit.circle, P(1, 1e-8, 0), P(1, -1e-8, 0)));
    for (QxSpxCurveNurbsMode mode : {QxSpxCurveNurbsExact, QxSpxCurveNurbsArcLength}) {
        curve* mine = nullptr;
        curve* base = nullptr;
        ASSERT_EQ(1000, trimmed.MakeSingleNurbs(stack(), mode, kTol, mine));
        ASSERT_EQ(1000, unit.circle.MakeSingleNurbs(stack(), mode, kTol, base));
        double a0, a1, b0, b1;
        U_curpar(mine, &a0, &a1);
        U_curpar(base, &b0, &b1);
        // Compared without tolerance on purpose: a cut at the trim points would move the range by
        // a tiny amount, while converting the base itself gives the identical numbers.
        EXPECT_EQ(b0, a0);
        EXPECT_EQ(b1, a1);
    }
    // Both points at the seam start of a closed base: the whole closed NURBS.
    ASSERT_EQ(1000, trimmed.SetBaseCurve(&unit.circle, P(1, 0, 0), P(1, 0, 0)));
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, trimmed.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, kTol, nurbs));
    // Equal points were refused on the open line above; at the seam of a closed base they mean the
    // full turn, so the record must be closed.
    EXPECT_NE(0, U_iscurc(nurbs));
}

TEST(QxSpx3DTrimmedCurve, CopiesTransformBoxAndText)
{
    QxSpxStack stack;
    QxSpxStraight line(P(0, 0, 0), P(10, 0, 0));
    QxSpx3DTrimmedCurve trimmed;
    ASSERT_EQ(1000, trimmed.SetBaseCurve(&line, P(2, 0, 0), P(8, 0, 0)));
    // The CreateTrimmedCopy tests below rely on this 11 to tell a trimmed curve from a straight
    // one, 1, and from a NURBS, 0.
    EXPECT_EQ(11, trimmed.GetMinorType());
    EXPECT_EQ(4, trimmed.GetMajorType());
    QxStdString type;
    ASSERT_EQ(1000, trimmed.GetTypeString(type));
    EXPECT_STREQ("3D trimmed straight", type.c_str());

    minmaxbox box;
    ASSERT_EQ(1000, trimmed.GetMinMaxBox(box));
    // The sampled piece from 2 to 8, grown by 1 % of its diagonal of 6.
    EXPECT_NEAR(2.0 - 0.06, box.xmin, 1e-12);
    EXPECT_NEAR(8.0 + 0.06, box.xmax, 1e-12);
    // The margin comes from the diagonal and not from each side, so the y direction grows by 0.06
    // too, although the line has no extent there.
    EXPECT_NEAR(-0.06, box.ymin, 1e-12);

    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, trimmed.MakeReversedCopy(raw));
    // The copy comes back as a raw pointer that the caller has to delete; the auto pointer does so
    // even when an ASSERT leaves the test early.
    QxStdAutoPtr<QxSpxCurve> reversed(raw);
    point s, e;
    ASSERT_EQ(1000, reversed->GetEndPoints(s, e));
    ExpectPoint(P(8, 0, 0), s, 0);
    ExpectPoint(P(2, 0, 0), e, 0);
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, reversed->MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, kTol, nurbs));
    EndsOf(nurbs, s, e);
    ExpectPoint(P(8, 0, 0), s);
    ExpectPoint(P(2, 0, 0), e);

    std::string const text = Text(&trimmed);
    // The order is the class name, the complete base curve with its own name and data, then the
    // start and end trim points. Reading this and writing it again must give the same text.
    EXPECT_EQ("QxSpx3DTrimmedCurve\nQxSpxStraight\n0 0 0\n10 0 0\n2 0 0\n8 0 0\n", text);
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    ASSERT_EQ(1000, ReadCurve(text, stack(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(text, Text(read.get()));

    // A quarter turn about z and a shift move the base and both points.
    double values[4][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
    // The matrix refers to its rows by pointer, so values and rows both have to stay alive during
    // Transform.
    double* rows[4] = {values[0], values[1], values[2], values[3]};
    rmatrix m;
    // These are the highest indices and not counts, hence 3 for a 4 by 4 matrix.
    m.last_row = 3;
    m.last_col = 3;
    m.rows = rows;
    m.kind = 0;
    m.band = 4;
    ASSERT_EQ(1000, trimmed.Transform(&m));
    ASSERT_EQ(1000, trimmed.GetEndPoints(s, e));
    // The turn takes (2, 0, 0) to (0, 2, 0) and the shift by (1, 2, 3) makes it (1, 4, 3);
    // likewise (8, 0, 0) ends at (1, 10, 3).
    ExpectPoint(P(1, 4, 3), s);
    ExpectPoint(P(1, 10, 3), e);
    // Converting again proves that the base moved along: with only the points moved, they would
    // lie off the line and the cut would be refused.
    ASSERT_EQ(1000, trimmed.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, kTol, nurbs));
    EndsOf(nurbs, s, e);
    ExpectPoint(P(1, 4, 3), s);
    ExpectPoint(P(1, 10, 3), e);
}

TEST(QxSpx3DTrimmedCurve, MalformedTextsAreRefused)
{
    // Each text breaks one thing: a null base, a word where a number belongs, an end in the middle
    // of a point, and a base that is a point and not a curve.
    struct Case {
        char const* text;
        long status;
    } const cases[] = {
        {"QxSpx3DTrimmedCurve\nQxSpxObjectNull\n0 0 0\n1 1 1\n", 1001},
        {"QxSpx3DTrimmedCurve\nQxSpxStraight\n0 0 0\n1 0 0\n0.5 0 0\n1 x 0\n", 1001},
        {"QxSpx3DTrimmedCurve\nQxSpxStraight\n0 0 0\n1 0 0\n0.5 0", 1001},
        {"QxSpx3DTrimmedCurve\nQxSpxPoint\n0 0 0\n0 0 0\n1 1 1\n", 1001},
    };
    for (Case const& c : cases) {
        // All cases share one assertion, so the trace names the text that failed.
        SCOPED_TRACE(c.text);
        QxSpxStack stack;
        QxStdAutoPtr<QxSpxCurve> curve(nullptr);
        EXPECT_EQ(c.status, ReadCurve(c.text, stack(), curve));
    }
}

TEST(QxSpxCurveTrimming, ParameterEndsCutTheNurbs)
{
    QxSpxStack stack;
    QxSpxStraight line(P(0, 0, 0), P(10, 0, 0));
    // Each end is passed as a flag, a point and a parameter. With the flag false the parameter
    // counts, and zero only fills the place of the point.
    point zero = P(0, 0, 0);
    QxSpxCurve* raw = nullptr;
    // The whole range, same sense: the line's NURBS, not cut.
    ASSERT_EQ(1000, CreateTrimmedCopy(&line, false, zero, 0.0, false, zero, 1.0, true, kTol, stack(), raw));
    QxStdAutoPtr<QxSpxCurve> whole(raw);
    EXPECT_EQ(0, whole->GetMinorType());
    double s = 0, e = 0;
    ASSERT_EQ(1000, whole->GetParameterRange(s, e));
    EXPECT_EQ(0.0, s);
    EXPECT_EQ(1.0, e);
    point a, b;
    ASSERT_EQ(1000, whole->GetEndPoints(a, b));
    ExpectPoint(P(0, 0, 0), a);
    ExpectPoint(P(10, 0, 0), b);

    // The line runs over 0 to 1, so 0.2 and 0.7 are x = 2 and x = 7. The window itself still goes
    // forward; the false sense then reverses the piece, which starts at 7.
    ASSERT_EQ(1000, CreateTrimmedCopy(&line, false, zero, 0.2, false, zero, 0.7, false, kTol, stack(), raw));
    QxStdAutoPtr<QxSpxCurve> cut(raw);
    ASSERT_EQ(1000, cut->GetEndPoints(a, b));
    ExpectPoint(P(7, 0, 0), a);
    ExpectPoint(P(2, 0, 0), b);

    // A backward window is meaningless on an open curve.
    EXPECT_EQ(1001, CreateTrimmedCopy(&line, false, zero, 0.7, false, zero, 0.2, true, kTol, stack(), raw));

    // Angles on a full circle, mapped onto its NURBS; a backward window wraps.
    UnitCircle unit;
    // The parameters are those of the circle, here 90 to 180 degrees, although the result is a
    // NURBS with a range of its own.
    ASSERT_EQ(1000,
              CreateTrimmedCopy(&unit.circle, false, zero, kPi / 2, false, zero, kPi, true, kTol, stack(), raw));
    QxStdAutoPtr<QxSpxCurve> quarter(raw);
    ASSERT_EQ(1000, quarter->GetEndPoints(a, b));
    ExpectPoint(P(0, 1, 0), a);
    ExpectPoint(P(-1, 0, 0), b);
    ASSERT_EQ(1000, CreateTrimmedCopy(&unit.circle, false, zero, 1.5 * kPi, false, zero, kPi / 2, true, kTol,
                                      stack(), raw));
    QxStdAutoPtr<QxSpxCurve> wrapped(raw);
    ASSERT_EQ(1000, wrapped->GetEndPoints(a, b));
    ExpectPoint(P(0, -1, 0), a);
    ExpectPoint(P(0, 1, 0), b);
    // The cast relies on parameter ends producing a NURBS curve object. The middle shows that the
    // piece went over the seam and not through (-1, 0, 0).
    EXPECT_GT(CheckOnUnitCircle(static_cast<QxSpxCURVE*>(wrapped.get())->GetCurve()).x, 0.9);
}

TEST(QxSpxCurveTrimming, PointEndsGiveCopiesOrTrimmedCurves)
{
    QxSpxStack stack;
    QxSpxStraight line(P(0, 0, 0), P(10, 0, 0));
    struct Case {
        point start, end;
        bool sense;
        int minor;
        point first, last;
    } const cases[] = {
        {P(0, 0, 1e-7), P(10, 0, 0), true, 1, P(0, 0, 0), P(10, 0, 0)},
        {P(10, 0, 0), P(0, 1e-7, 0), false, 1, P(10, 0, 0), P(0, 0, 0)},
        {P(0, 0, 2e-6), P(10, 0, 0), true, 11, P(0, 0, 2e-6), P(10, 0, 0)},
        {P(7, 0, 0), P(3, 0, 0), false, 11, P(7, 0, 0), P(3, 0, 0)},
    };
    // A point 1e-7 from the line's end is taken as that end, so a plain straight copy with the
    // exact ends results. At 2e-6 it exceeds kTol, and a trimmed curve keeps the point as given.
    // The 0.0 parameters play no part.
    for (Case const& c : cases) {
        QxSpxCurve* raw = nullptr;
        ASSERT_EQ(1000, CreateTrimmedCopy(&line, true, c.start, 0.0, true, c.end, 0.0, c.sense, kTol, stack(), raw));
        QxStdAutoPtr<QxSpxCurve> made(raw);
        EXPECT_EQ(c.minor, made->GetMinorType());
        point a, b;
        ASSERT_EQ(1000, made->GetEndPoints(a, b));
        ExpectPoint(c.first, a);
        ExpectPoint(c.last, b);
    }
    // A mixed pair: the parameter end is evaluated into a point.
    QxSpxCurve* raw = nullptr;
    // Parameter 0.5 on the line of length 10 is the point (5, 0, 0).
    ASSERT_EQ(1000, CreateTrimmedCopy(&line, true, P(2, 0, 0), 0.0, false, P(0, 0, 0), 0.5, true, kTol, stack(),
                                      raw));
    QxStdAutoPtr<QxSpxCurve> mixed(raw);
    EXPECT_EQ(11, mixed->GetMinorType());
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, mixed->MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, kTol, nurbs));
    point a, b;
    EndsOf(nurbs, a, b);
    ExpectPoint(P(2, 0, 0), a);
    ExpectPoint(P(5, 0, 0), b);
}

TEST(QxSpxCurveTrimming, ClosestSegmentOfAPolyline)
{
    QxStdVector<point> points;
    // Starts at 7 so that a result of 0 shows that the function wrote it. With no point or just
    // one there is no segment, yet the answer is success with index 0.
    unsigned int index = 7;
    ASSERT_EQ(1000, FindClosestSegment(points, P(0, 0, 0), index));
    EXPECT_EQ(0u, index);
    points.push_back(P(0, 0, 0));
    // push_back is not checked itself; whether the vector is still good is asked afterwards.
    ASSERT_EQ(1000, QxFOIsOkay(points));
    index = 7;
    ASSERT_EQ(1000, FindClosestSegment(points, P(5, 5, 0), index));
    EXPECT_EQ(0u, index);
    points.push_back(P(1, 0, 0));
    ASSERT_EQ(1000, QxFOIsOkay(points));
    points.push_back(P(2, 0, 0));
    ASSERT_EQ(1000, QxFOIsOkay(points));
    points.push_back(P(2, 1, 0));
    ASSERT_EQ(1000, QxFOIsOkay(points));
    struct Case {
        point p;
        unsigned int index;
    } const cases[] = {
        {P(0.5, 0.1, 0), 0u},
        {P(1.5, -0.1, 0), 1u},
        {P(2.1, 0.8, 0), 2u},
        // The shared vertex is as near to both segments: the first wins.
        {P(1, 1, 0), 0u},
    };
    // Segment i joins points i and i + 1. For (2.1, 0.8, 0) segment 2 is 0.1 away and segment 1
    // about 0.81. The point (1, 1, 0) is exactly 1 away from all three segments, so the lowest
    // index must win.
    for (Case const& c : cases) {
        ASSERT_EQ(1000, FindClosestSegment(points, c.p, index));
        EXPECT_EQ(c.index, index);
    }
}

} // namespace
