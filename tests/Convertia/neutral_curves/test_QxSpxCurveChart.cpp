/*
 * Checks two curve kinds that store a chart, an ordered list of points along the curve: one is
 * defined by two surfaces and the chart alone and cannot be evaluated, the other hands evaluation
 * to a base curve. The longer tests build one object and then query, convert, reverse, write, read
 * or move it in turn. Those steps share the object, so their order matters: text is compared
 * before Transform changes the coordinates. Status 1000 means success, while 1001 and 1005 are the
 * refusals expected here.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace neutral_test;

double const kPi = 3.141592653589793;

QxStdVector<point> Chart(std::initializer_list<point> points)
{
    QxStdVector<point> chart;
    for (point const& p : points) {
        chart.push_back(p);
        // The container's status is checked after each append, so a failed append shows up here
        // and not later as a short chart. EXPECT is needed because ASSERT returns without a value,
        // which a function returning a chart cannot do.
        EXPECT_EQ(1000, QxFOIsOkay(chart));
    }
    return chart;
}

// The matrix points into this same object: m.rows refers to rows, and each entry of rows to a line
// of values. A copied Rotation would still point at the source's arrays, so use it in place. A
// point (x, y, z) maps to (1 - y, 2 + x, 3 + z), for example (3, 0, 0) to (1, 5, 3).
struct Rotation {
    Rotation()
    {
        for (int i = 0; i < 4; ++i)
            rows[i] = values[i];
        m.last_row = 3;
        m.last_col = 3;
        m.rows = rows;
        m.kind = 0;
        m.band = 4;
    }
    // A quarter turn about z, then a shift by (1, 2, 3).
    double values[4][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
    double* rows[4];
    rmatrix m;
};

// A bounded xy plane and an infinite xz plane meeting along the x axis.
struct TwoPlanes {
    TwoPlanes()
    {
        EXPECT_EQ(1000, floor.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), -5.0, 5.0, -5.0, 5.0));
        // Given just an origin and a normal, the plane has no parameter ranges and counts as
        // infinite.
        EXPECT_EQ(1000, wall.SetPlane(P(0, 0, 0), P(0, 1, 0)));
    }
    QxSpxPlane floor;
    QxSpxPlane wall;
};

TEST(QxSpxIntersectionCurve, ChartEndsNurbsAndReversal)
{
    QxSpxStack stack;
    TwoPlanes planes;
    ASSERT_TRUE(planes.wall.IsInfinite());
    QxSpxIntersectionCurve meet;
    ASSERT_EQ(1000, meet.SetSurfaces(&planes.floor, &planes.wall, Chart({P(0, 0, 0), P(1, 0, 0), P(3, 0, 0)})));
    EXPECT_EQ(12, meet.GetMinorType());
    EXPECT_FALSE(meet.CanEvaluate());
    point p;
    EXPECT_EQ(1001, meet.Evaluate(0.5, p));
    // The infinite plane is bounded around the chart box grown by the longest step (2).
    EXPECT_FALSE(meet.GetSurface(1)->IsInfinite());
    // The caller's plane is still infinite, so the bounds were put on a copy held by the curve.
    EXPECT_TRUE(planes.wall.IsInfinite());
    minmaxbox box;
    ASSERT_EQ(1000, meet.GetChartMinMaxBox(box));
    // The chart runs from x = 0 to 3 with a longest step of 3 - 1 = 2, which gives -2 to 5. It is
    // flat at 0 in y and z, so those extents become -2 to 2.
    EXPECT_EQ(-2.0, box.xmin);
    EXPECT_EQ(5.0, box.xmax);
    EXPECT_EQ(-2.0, box.ymin);
    EXPECT_EQ(2.0, box.zmax);

    point a, b;
    ASSERT_EQ(1000, meet.GetEndPoints(a, b));
    ExpectPoint(P(0, 0, 0), a, 0);
    ExpectPoint(P(3, 0, 0), b, 0);
    QxStdVector<curve*> records;
    ASSERT_EQ(1000, meet.MakeNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, records));
    ASSERT_EQ(1u, records.size());
    int n = 0;
    cpoint* cps = nullptr;
    U_curpol(records[0], &n, &cps);
    // n is the index of the last pole, not a count: three chart points give poles 0 to 2, and pole
    // 1 is the middle chart point.
    ASSERT_EQ(2, n);
    point q;
    A_euclid(cps[1], &q);
    ExpectPoint(P(1, 0, 0), q, 0);
    // The whole-curve conversion answers the same chart record.
    curve* single = nullptr;
    ASSERT_EQ(1000, meet.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, single));
    U_curpol(single, &n, &cps);
    EXPECT_EQ(2, n);
    // The overload that takes a parameter range is refused, although the whole curve converts.
    EXPECT_EQ(1001, meet.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 0.0, 0.5, 1e-6, single));

    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, meet.MakeReversedCopy(raw));
    // The copy belongs to the caller. Wrapping it at once frees it even if a later ASSERT leaves
    // the test early.
    QxStdAutoPtr<QxSpxCurve> reversed(raw);
    QxSpxIntersectionCurve const* back = static_cast<QxSpxIntersectionCurve const*>(reversed.get());
    ASSERT_EQ(3u, back->GetChart().size());
    ExpectPoint(P(3, 0, 0), back->GetChart()[0], 0);
    ExpectPoint(P(1, 0, 0), back->GetChart()[1], 0);
    ExpectPoint(P(0, 0, 0), back->GetChart()[2], 0);
    QxStdString type;
    ASSERT_EQ(1000, back->GetTypeString(type));
    EXPECT_STREQ("intersection of plane and plane", type.c_str());

    // Reassigning surfaces releases the ones held (the sanitizer build sees a leak otherwise).
    ASSERT_EQ(1000, meet.SetSurfaces(&planes.floor, &planes.floor, Chart({P(1, 1, 0)})));
    ASSERT_EQ(1000, meet.GetChartMinMaxBox(box));
    // A chart of one point has no step to grow by, so the margin is 1e-5 on each side.
    EXPECT_EQ(1.0 - 1e-5, box.xmin);
    EXPECT_EQ(1.0 + 1e-5, box.ymax);
    QxSpxIntersectionCurve empty;
    EXPECT_EQ(1005, empty.GetEndPoints(a, b));
    // An empty chart is refused with the same status that a curve without a chart gives for its
    // end points.
    EXPECT_EQ(1005, meet.SetSurfaces(&planes.floor, &planes.floor, QxStdVector<point>()));
}

TEST(QxSpxIntersectionCurve, TransformAndTextRoundTrip)
{
    QxSpxStack stack;
    TwoPlanes planes;
    QxSpxIntersectionCurve meet;
    ASSERT_EQ(1000, meet.SetSurfaces(&planes.floor, &planes.wall, Chart({P(0, 0, 0), P(0.1, 0, 0), P(3, 0, 0)})));
    std::string const text = Text(&meet);
    // The chart is written as its point count followed by one point per line, and 0.1 must come
    // out in its short form.
    EXPECT_NE(std::string::npos, text.find("\n3\n0 0 0\n0.1 0 0\n3 0 0\n"));
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    ASSERT_EQ(1000, ReadCurve(text, stack(), read));
    ASSERT_NE(nullptr, read.get());
    // Comparing the two texts covers the surfaces and the chart together, without a check for each
    // field.
    EXPECT_EQ(text, Text(read.get()));

    Rotation r;
    ASSERT_EQ(1000, meet.Transform(&r.m));
    point a, b;
    ASSERT_EQ(1000, meet.GetEndPoints(a, b));
    ExpectPoint(P(1, 2, 3), a);
    ExpectPoint(P(1, 5, 3), b);
    point on;
    // The surfaces must move along with the chart, or the chart points would no longer lie on
    // them.
    ASSERT_EQ(1000, meet.GetSurface(0)->Evaluate(0.0, 0.0, on));
    ExpectPoint(P(1, 2, 3), on);
}

TEST(QxSpxChartedCurve, BehavesAsItsCircleAndCarriesTheChart)
{
    QxSpxStack stack;
    QxCoordinateSystem s;
    ASSERT_EQ(1000, s.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)));
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(s, 2.0, 0.0, kPi / 2));
    QxSpxChartedCurve charted;
    // The chart holds the start, the 45 degree point and the end of a quarter circle of radius 2.
    ASSERT_EQ(1000, charted.SetBaseCurve(&circle, Chart({P(2, 0, 0), P(std::sqrt(2.0), std::sqrt(2.0), 0), P(0, 2, 0)})));
    EXPECT_EQ(13, charted.GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, charted.GetTypeString(type));
    EXPECT_STREQ("charted circle", type.c_str());
    double s0, s1, c0, c1;
    ASSERT_EQ(1000, charted.GetParameterRange(s0, s1));
    ASSERT_EQ(1000, circle.GetParameterRange(c0, c1));
    EXPECT_EQ(c0, s0);
    EXPECT_EQ(c1, s1);
    point p, q;
    ASSERT_EQ(1000, charted.Evaluate(0.3, p));
    ASSERT_EQ(1000, circle.Evaluate(0.3, q));
    ExpectPoint(q, p, 0);
    EXPECT_NEAR(2.0, std::hypot(p.x, p.y), 1e-12);
    // Derivatives are not offered, so callers have to ask CanEvaluateDeriv before relying on them.
    EXPECT_FALSE(charted.CanEvaluateDeriv());
    EXPECT_EQ(1001, charted.EvaluateDeriv(0.3, p));
    minmaxbox mine, its;
    ASSERT_EQ(1000, charted.GetMinMaxBox(mine));
    ASSERT_EQ(1000, circle.GetMinMaxBox(its));
    EXPECT_EQ(its.xmax, mine.xmax);
    curve* nurbs = nullptr;
    ASSERT_EQ(1000, charted.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-6, nurbs));
    for (int i = 0; i <= 4; ++i) {
        double u0, u1;
        U_curpar(nurbs, &u0, &u1);
        ASSERT_EQ(0, N_curevn(nurbs, u0 + (u1 - u0) * i / 4, i == 4 ? 2 : 1, &p));
        // The radius shows that the record follows the circle and not the chart: a polyline
        // through the three chart points would dip to 2 cos(22.5 degrees), about 1.85, in the
        // middle of a chord.
        EXPECT_NEAR(2.0, std::hypot(p.x, p.y), 1e-9);
    }

    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, charted.MakeReversedCopy(raw));
    QxStdAutoPtr<QxSpxCurve> reversed(raw);
    point a, b;
    ASSERT_EQ(1000, reversed->GetEndPoints(a, b));
    ExpectPoint(P(0, 2, 0), a);
    ExpectPoint(P(2, 0, 0), b);
    // The chart is reversed together with the base curve. Its points are only reordered, hence the
    // zero tolerance.
    ExpectPoint(P(0, 2, 0), static_cast<QxSpxChartedCurve*>(reversed.get())->GetChart()[0], 0);

    std::string const text = Text(&charted);
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    ASSERT_EQ(1000, ReadCurve(text, stack(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(text, Text(read.get()));

    Rotation r;
    ASSERT_EQ(1000, charted.Transform(&r.m));
    ASSERT_EQ(1000, charted.GetEndPoints(a, b));
    ExpectPoint(P(1, 4, 3), a);
    ExpectPoint(P(-1, 2, 3), b);
    ExpectPoint(P(1, 4, 3), charted.GetChart()[0]);
    ExpectPoint(P(-1, 2, 3), charted.GetChart()[2]);
}

TEST(QxSpxChartedCurve, MalformedTextsAreRefused)
{
    // The refusals cover a null base or surface, a negative count, a count far beyond the points
    // present, a coordinate that is not a number, and a curve where a surface belongs. A count of
    // zero parses but leaves an empty chart, which is why it alone gives 1005.
    struct Case {
        std::string text;
        long status;
    } const cases[] = {
        {"QxSpxChartedCurve\nQxSpxObjectNull\n1\n0 0 0\n", 1001},
        {"QxSpxChartedCurve\nQxSpxStraight\n0 0 0\n1 0 0\n-1\n", 1001},
        {"QxSpxChartedCurve\nQxSpxStraight\n0 0 0\n1 0 0\n2147483647\n0 0 0\n", 1001},
        {"QxSpxChartedCurve\nQxSpxStraight\n0 0 0\n1 0 0\n1\n0 0 x\n", 1001},
        {"QxSpxChartedCurve\nQxSpxStraight\n0 0 0\n1 0 0\n0\n", 1005},
        {"QxSpxIntersectionCurve\nQxSpxObjectNull\nQxSpxObjectNull\n1\n0 0 0\n", 1001},
        {"QxSpxIntersectionCurve\nQxSpxStraight\n0 0 0\n1 0 0\n", 1001},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        QxSpxStack stack;
        QxStdAutoPtr<QxSpxCurve> curve(nullptr);
        EXPECT_EQ(c.status, ReadCurve(c.text, stack(), curve));
    }
}

} // namespace
