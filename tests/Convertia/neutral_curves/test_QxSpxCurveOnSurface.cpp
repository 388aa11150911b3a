/*
 * Checks a curve made of a UV curve and a surface: the x and y of the UV curve at t are used as u
 * and v, and the surface turns them into a point in space. The tests follow that path through
 * evaluation, clamping, copying, text, NURBS conversion and trimming. The curve owns both parts
 * once they are assumed, so they are allocated with new and not deleted by the tests. A transform
 * acts on the surface alone, and a surface that declines to evaluate makes the curve decline too.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace neutral_test;

// The plane through (1, 1, 1) parallel to xy, bounded to [0, 5] x [0, 5].
QxSpxPlane* MakePlane()
{
    // The caller receives ownership and passes it on to AssumeCurveAndSurface.
    QxSpxPlane* plane = new QxSpxPlane;
    EXPECT_EQ(1000, plane->SetPlane(P(1, 1, 1), P(1, 0, 0), P(0, 1, 0), 0.0, 5.0, 0.0, 5.0));
    return plane;
}

// A plane that evaluates only inside its u range.
class URestrictedPlane : public QxSpxPlane {
public:
    // The answer is given for each direction separately, so u has to be clamped to its range while
    // v may run past it.
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override
    {
        forU = true;
        forV = false;
        return 1000;
    }
};

// A plane that declines to evaluate.
class MutePlane : public QxSpxPlane {
public:
    // Only the answer to the question changes; Evaluate itself is inherited. The tests therefore
    // depend on the curve asking CanEvaluate first.
    bool CanEvaluate() const override { return false; }
};

// uv = (t, 2 t) for t in [0, 1] on the plane above.
struct LineOnPlane {
    LineOnPlane()
    {
        curve.AssumeCurveAndSurface(new QxSpxStraight(P(0, 0, 0), P(1, 2, 0)), MakePlane());
    }
    QxSpxCurveOnSurface curve;
};

TEST(QxSpxCurveOnSurface, EvaluationDerivativeAndEnds)
{
    LineOnPlane line;
    EXPECT_EQ(10, line.curve.GetMinorType());
    point p;
    ASSERT_EQ(1000, line.curve.Evaluate(0.5, p));
    // At t = 0.5 the UV point is (0.5, 1), and adding it to the plane's origin (1, 1, 1) gives
    // (1.5, 2, 1).
    ExpectPoint(P(1.5, 2, 1), p);
    // Su + 2 Sv for the plane's unit axes.
    ASSERT_EQ(1000, line.curve.EvaluateDeriv(0.5, p));
    ExpectPoint(P(1, 2, 0), p);
    point a, b;
    ASSERT_EQ(1000, line.curve.GetEndPoints(a, b));
    ExpectPoint(P(1, 1, 1), a);
    ExpectPoint(P(2, 3, 1), b);
    QxStdString type;
    ASSERT_EQ(1000, line.curve.GetTypeString(type));
    EXPECT_STREQ("curve on surface: straight lifted onto plane", type.c_str());
    minmaxbox box;
    ASSERT_EQ(1000, line.curve.GetMinMaxBox(box));
    // The box is grown by a hundredth of the distance between the ends (1, 1, 1) and (2, 3, 1),
    // which is the square root of 5. That is about 0.022 on each side.
    double const grow = std::sqrt(5.0) / 100.0;
    EXPECT_NEAR(1.0 - grow, box.xmin, 1e-12);
    EXPECT_NEAR(3.0 + grow, box.ymax, 1e-12);

    // With neither a curve nor a surface assumed, queries must return 1001 and not reach for a
    // missing part.
    QxSpxCurveOnSurface empty;
    EXPECT_FALSE(empty.CanEvaluate());
    EXPECT_EQ(1001, empty.Evaluate(0.0, p));
    EXPECT_EQ(1001, empty.GetEndPoints(a, b));
}

TEST(QxSpxCurveOnSurface, UVPointsAreClampedOnlyWhereTheSurfaceAsks)
{
    URestrictedPlane* plane = new URestrictedPlane;
    ASSERT_EQ(1000, plane->SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0.0, 5.0, 0.0, 5.0));
    QxSpxCurveOnSurface curve;
    // The UV line leaves the square [0, 5] x [0, 5] at both ends and in both directions, so
    // clamping one direction can be told from clamping both.
    curve.AssumeCurveAndSurface(new QxSpxStraight(P(-1, -1, 0), P(7, 7, 0)), plane);
    point uv = P(7, 7, 0);
    ASSERT_EQ(1000, curve.MoveUVToSurface(uv));
    ExpectPoint(P(5, 7, 0), uv, 0);
    point p;
    ASSERT_EQ(1000, curve.Evaluate(0.0, p));
    // The UV point (-1, -1) has u raised to 0, while v stays at -1 outside its range.
    ExpectPoint(P(0, -1, 0), p);
    ASSERT_EQ(1000, curve.Evaluate(1.0, p));
    ExpectPoint(P(5, 7, 0), p);
}

TEST(QxSpxCurveOnSurface, CopiesTransformAndText)
{
    QxSpxStack stack;
    LineOnPlane line;
    QxSpxCurve* raw = nullptr;
    ASSERT_EQ(1000, line.curve.MakeReversedCopy(raw));
    // Each result gets an owner before raw is used again, so no copy is lost.
    QxStdAutoPtr<QxSpxCurve> reversed(raw);
    point a, b;
    ASSERT_EQ(1000, reversed->GetEndPoints(a, b));
    ExpectPoint(P(2, 3, 1), a);
    ExpectPoint(P(1, 1, 1), b);

    // The copy made from the object's own parts is made before they go.
    ASSERT_EQ(1000, line.curve.SetCurveAndSurface(line.curve.GetCurve(), line.curve.GetSurface()));
    ASSERT_EQ(1000, line.curve.GetEndPoints(a, b));
    ExpectPoint(P(2, 3, 1), b);

    std::string const text = Text(&line.curve);
    // A find result of 0 means the text starts this way: the class name, the UV curve, then the
    // surface.
    EXPECT_EQ(0u, text.find("QxSpxCurveOnSurface\nQxSpxStraight\n0 0 0\n1 2 0\nQxSpxPlane\n"));
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    ASSERT_EQ(1000, ReadCurve(text, stack(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(text, Text(read.get()));

    // A quarter turn about z and a shift: lifted points move, UV points not.
    double values[4][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
    double* rows[4] = {values[0], values[1], values[2], values[3]};
    rmatrix m;
    m.last_row = 3;
    m.last_col = 3;
    m.rows = rows;
    m.kind = 0;
    m.band = 4;
    ASSERT_EQ(1000, line.curve.Transform(&m));
    ASSERT_EQ(1000, line.curve.GetEndPoints(a, b));
    // The matrix maps (x, y, z) to (1 - y, 2 + x, 3 + z), so the start (1, 1, 1) goes to (0, 3, 4)
    // and the end (2, 3, 1) to (-2, 4, 4).
    ExpectPoint(P(0, 3, 4), a);
    ExpectPoint(P(-2, 4, 4), b);
    // The UV curve must keep its coordinates, since they are parameters of the surface. Moving it
    // as well would apply the transform twice.
    ASSERT_EQ(1000, line.curve.GetCurve()->GetEndPoints(a, b));
    ExpectPoint(P(1, 2, 0), b, 0);
}

TEST(QxSpxCurveOnSurface, NurbsLiftEachPieceIncludingComposites)
{
    QxSpxStack stack;
    LineOnPlane line;
    QxStdVector<curve*> records;
    ASSERT_EQ(1000, line.curve.MakeNurbs(stack(), QxSpxCurveNurbsExact, 1e-9, records));
    ASSERT_EQ(1u, records.size());
    for (int i = 0; i <= 8; ++i) {
        double const t = i / 8.0;
        point expected, actual;
        ASSERT_EQ(1000, line.curve.Evaluate(t, expected));
        // The record is evaluated at t itself, without rescaling, so the lifted NURBS has to keep
        // the straight's range of 0 to 1.
        ASSERT_EQ(0, N_curevn(records[0], t, i == 8 ? 2 : 1, &actual));
        ExpectPoint(expected, actual, 1e-9);
    }
    QxStdVector<curve*> none;
    // Only the exact mode is accepted for this curve; the own-parameter and arc-length modes are
    // refused, as is a partial range.
    EXPECT_EQ(1001, line.curve.MakeNurbs(stack(), QxSpxCurveNurbsOwnParameter, 1e-6, none));
    EXPECT_EQ(1001, line.curve.MakeNurbs(stack(), QxSpxCurveNurbsArcLength, 1e-6, none));
    curve* single = nullptr;
    EXPECT_EQ(1001, line.curve.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 0.0, 0.5, 1e-6, single));

    // A composite UV path of two legs: two lifted records, joined head to tail.
    QxSpxCompositeCurve* path = new QxSpxCompositeCurve;
    QxSpxStraight first(P(0, 0, 0), P(2, 0, 0));
    QxSpxStraight second(P(2, 0, 0), P(2, 3, 0));
    ASSERT_EQ(1000, path->AddCopyOfCurve(&first));
    ASSERT_EQ(1000, path->AddCopyOfCurve(&second));
    QxSpxCurveOnSurface corner;
    corner.AssumeCurveAndSurface(path, MakePlane());
    QxStdVector<curve*> legs;
    ASSERT_EQ(1000, corner.MakeNurbs(stack(), QxSpxCurveNurbsExact, 1e-9, legs));
    ASSERT_EQ(2u, legs.size());
    point a, b;
    double u0, u1;
    U_curpar(legs[1], &u0, &u1);
    ASSERT_EQ(0, N_curevn(legs[1], u0, 1, &a));
    ASSERT_EQ(0, N_curevn(legs[1], u1, 2, &b));
    // The second leg runs in UV from (2, 0) to (2, 3), which the plane at (1, 1, 1) lifts to (3,
    // 1, 1) and (3, 4, 1).
    ExpectPoint(P(3, 1, 1), a);
    ExpectPoint(P(3, 4, 1), b);
    // The single conversion must join both legs into one record that runs from the start of the
    // first to the end of the second.
    ASSERT_EQ(1000, corner.MakeSingleNurbs(stack(), QxSpxCurveNurbsExact, 1e-9, single));
    U_curpar(single, &u0, &u1);
    ASSERT_EQ(0, N_curevn(single, u0, 1, &a));
    ASSERT_EQ(0, N_curevn(single, u1, 2, &b));
    ExpectPoint(P(1, 1, 1), a);
    ExpectPoint(P(3, 4, 1), b);
}

TEST(QxSpxCurveOnSurface, CreateByAssumingBoundsAnInfinitePlane)
{
    QxStdAutoPtr<QxSpxSurface> plane(new QxSpxPlane);
    ASSERT_EQ(1000, static_cast<QxSpxPlane*>(plane.get())->SetPlane(P(0, 0, 0), P(0, 0, 1)));
    ASSERT_TRUE(plane->IsInfinite());
    QxStdAutoPtr<QxSpxCurve> uv(new QxSpxStraight(P(2, 1, 0), P(2, 3, 0)));
    QxStdAutoPtr<QxSpxCurve> result(nullptr);
    ASSERT_EQ(1000, QxSpxCurveOnSurface::CreateByAssuming(plane, uv, result));
    // On success both holders are emptied, because the new curve now owns the plane and the UV
    // curve.
    EXPECT_EQ(nullptr, plane.get());
    EXPECT_EQ(nullptr, uv.get());
    ASSERT_NE(nullptr, result.get());
    QxSpxSurface const* bounded = static_cast<QxSpxCurveOnSurface*>(result.get())->GetSurface();
    EXPECT_FALSE(bounded->IsInfinite());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, bounded->GetParameterRange(u0, u1, v0, v1));
    minmaxbox box;
    ASSERT_EQ(1000, static_cast<QxSpxCurveOnSurface*>(result.get())->GetCurve()->GetMinMaxBox(box));
    // The x and y extents of the UV curve's box are used directly as the u and v ranges of the
    // plane.
    EXPECT_EQ(box.xmin, u0);
    EXPECT_EQ(box.ymin, v0);
    EXPECT_EQ(box.ymax, v1);
    EXPECT_LE(u0, 2.0);
    EXPECT_GE(u1, 2.0);
    EXPECT_LE(v0, 1.0);
    EXPECT_GE(v1, 3.0);
    // The curve's box is already 0.001 wider than the line on every side,
    // so the narrow u extent needs no further widening.
    EXPECT_NEAR(0.002, box.xmax - box.xmin, 1e-12);
    EXPECT_EQ(box.xmax, u1);
}

TEST(QxSpxCurveOnSurface, TrimmingSkipsTheWholeCurveTestOnAMuteSurface)
{
    QxSpxStack stack;
    LineOnPlane line;
    point const zero = P(0, 0, 0);
    QxSpxCurve* raw = nullptr;
    // The flag before each end chooses how it is given: true takes the point, false the parameter.
    // Here both points are the curve's own ends, so the result is a plain copy that keeps type 10
    // and not a trimmed curve of type 11.
    ASSERT_EQ(1000, CreateTrimmedCopy(&line.curve, true, P(1, 1, 1), 0.0, true, P(2, 3, 1), 0.0, true, 1e-6,
                                      stack(), raw));
    QxStdAutoPtr<QxSpxCurve> whole(raw);
    EXPECT_EQ(10, whole->GetMinorType());

    MutePlane* mute = new MutePlane;
    ASSERT_EQ(1000, mute->SetPlane(P(1, 1, 1), P(1, 0, 0), P(0, 1, 0), 0.0, 5.0, 0.0, 5.0));
    QxSpxCurveOnSurface silent;
    silent.AssumeCurveAndSurface(new QxSpxStraight(P(0, 0, 0), P(1, 2, 0)), mute);
    point a, b;
    EXPECT_EQ(1001, silent.GetEndPoints(a, b));
    // The same two end points are given, but the curve cannot compute its own ends to compare them
    // with, so it comes back wrapped as a trimmed curve.
    ASSERT_EQ(1000, CreateTrimmedCopy(&silent, true, P(1, 1, 1), 0.0, true, P(2, 3, 1), 0.0, true, 1e-6, stack(),
                                      raw));
    QxStdAutoPtr<QxSpxCurve> trimmed(raw);
    EXPECT_EQ(11, trimmed->GetMinorType());
    // Ends given as parameters need an evaluating curve.
    EXPECT_EQ(1001, CreateTrimmedCopy(&silent, true, zero, 0.0, false, zero, 0.5, true, 1e-6, stack(), raw));
}

TEST(QxSpxCurveOnSurface, MalformedTextsAreRefused)
{
    // The texts give both parts as null, only the surface as null, no surface at all, and a curve
    // where the surface belongs.
    struct Case {
        std::string text;
        long status;
    } const cases[] = {
        {"QxSpxCurveOnSurface\nQxSpxObjectNull\nQxSpxObjectNull\n", 1001},
        {"QxSpxCurveOnSurface\nQxSpxStraight\n0 0 0\n1 1 0\nQxSpxObjectNull\n", 1001},
        {"QxSpxCurveOnSurface\nQxSpxStraight\n0 0 0\n1 1 0\n", 1001},
        {"QxSpxCurveOnSurface\nQxSpxStraight\n0 0 0\n1 1 0\nQxSpxStraight\n0 0 0\n1 1 0\n", 1001},
    };
    for (Case const& c : cases) {
        // The trace prints the text of the failing case, which the shared expectation below would
        // not reveal.
        SCOPED_TRACE(c.text);
        QxSpxStack stack;
        QxStdAutoPtr<QxSpxCurve> curve(nullptr);
        EXPECT_EQ(c.status, ReadCurve(c.text, stack(), curve));
    }
}

} // namespace
