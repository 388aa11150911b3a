// Joining B-spline curves end to end, and compatible curve sets.

#include "BSplineTestSupport.h"

#include "GkBSplineSurface.h"
#include "GkCircle.h"
#include "GkCrvOnSurf.h"
#include "GkHyperbola.h"
#include "GkLine.h"
#include "GkParabola.h"

#include "../../../Modelcore/src/GkBSplineCurveSyncInternal.h"

#include <cmath>
#include <memory>
#include <new>

using namespace bspline_tests;

namespace {

// Shared by the tests below. Curves in `owned` are deleted once in TearDown, while results a test
// gets from a creating call are deleted by that test unless it adds them to `owned`. Positions are
// compared through At, which works in fractions of the natural interval, so a test need not know
// how a result is parametrised.
class JoinTest : public CurveTest {
protected:
    // Curves made here are deleted with the fixture.
    GkBSplineCurve* Curve(std::vector<qd_cpoint> const& points, short degree, std::vector<double> const& knots)
    {
        // The qualified call is needed: this method hides the base one of the same name, and an
        // unqualified call would recurse without end.
        GkBSplineCurve* c = CurveTest::Curve(points, degree, knots);
        owned.push_back(c);
        return c;
    }
    void TearDown() override
    {
        // The curves go before the base class tears down, so what the base fixture provides still
        // exists while they are deleted.
        for (GkBSplineCurve* c : owned)
            delete c;
        CurveTest::TearDown();
    }
    // Each pointer may be added only once and must not also be deleted by the test, since TearDown
    // deletes every entry.
    std::vector<GkBSplineCurve*> owned;
    // Only pointers are gathered, so a call that changes curves through the list changes the
    // caller's own curves. The order is kept, and it is the order in which CreateByJoining strings
    // them together.
    GkTA<GkBSplineCurve*> List(std::vector<GkBSplineCurve*> const& v)
    {
        GkTA<GkBSplineCurve*> a(ctx);
        for (auto* c : v)
            a.Add(c);
        return a;
    }
    // Fraction 0 is the start of the natural interval and 1 its end. On an interval from 0 to 2,
    // fraction 0.75 evaluates at 1.5, the middle of the second unit span.
    static GkVector3d At(GkBSplineCurve const& c, double fraction)
    {
        GkExtent1d const I = c.GetNaturalInterval();
        GkVector3d p;
        c.EvaluatePoint(I.GetMin() + fraction * (I.GetMax() - I.GetMin()), p);
        return p;
    }
    // Gives the distinct knots in k and, at the same index, their multiplicities in m.
    static void Knots(GkBSplineCurve const& c, std::vector<double>& k, std::vector<unsigned long>& m)
    {
        GkTA<double> K(0, nullptr, 0);
        GkTA<unsigned long> M(0, nullptr, 0);
        // A failed assertion leaves only this helper, not the calling test. The caller then goes
        // on with whatever k and m held before, since they are cleared further down.
        ASSERT_EQ(1000, c.GetKnots(K, &M));
        k.clear();
        m.clear();
        for (unsigned long i = 0; i < K.GetSize(); ++i) {
            k.push_back(K[i]);
            m.push_back(M[i]);
        }
    }
};

// The second curve has its own domain, 5 to 6, which must be shifted to follow the first one's 0
// to 1 without being rescaled.
TEST_F(JoinTest, TwoClampedCubicsMeetAtC0)
{
    GkBSplineCurve* a = Curve({P3(0, 0, 0), P3(1, 1, 0), P3(2, 1, 0), P3(3, 0, 0)}, 3, Clamped(3, {}));
    GkBSplineCurve* b =
        Curve({P3(3, 0, 0), P3(4, -1, 0), P3(5, -1, 0), P3(6, 0, 0)}, 3, Clamped(3, {}, 5.0, 6.0));
    GkBSplineCurve* joined = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateByJoining(ctx, List({a, b}), nullptr, joined));
    std::vector<double> k;
    std::vector<unsigned long> m;
    Knots(*joined, k, m);
    EXPECT_EQ((std::vector<double>{0, 1, 2}), k);
    // The inner multiplicity equals the degree, which holds the curve at the joint but allows a
    // corner. The multiplicities sum to 11, and 11 - 3 - 1 gives the 7 control points below: 4 + 4
    // with the joint point shared.
    EXPECT_EQ((std::vector<unsigned long>{4, 3, 4}), m);
    EXPECT_EQ(7u, joined->GetNumberControlPoints());
    EXPECT_EQ(GK_BSPLINE_FORM_UNSPECIFIED, joined->GetCurveForm());
    GkVector3d p;
    // 1.5 is halfway through the second span of the joined curve, which is 5.5 in the second
    // curve's own parameter, so it must match fraction 0.5 there.
    joined->EvaluatePoint(1.5, p);
    EXPECT_LT((p - At(*b, 0.5)).Length(), 1e-12);
    delete joined;
}

TEST_F(JoinTest, LowerDegreesAreRaisedAndAnalyticPiecesJoinAsPlainCurves)
{
    // A line (analytic) followed by a cubic: the line's copy is raised to 3
    // as a plain B-spline curve, so its record and shape agree.
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(-3, 0, 0), GkVector3d(0, 0, 0), line, 1));
    ASSERT_EQ(14010, line->GetType());
    GkBSplineCurve* b = Curve({P3(0, 0, 0), P3(1, 1, 0), P3(2, 1, 0), P3(3, 0, 0)}, 3, Clamped(3, {}));
    GkBSplineCurve* joined = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateByJoining(ctx, List({line, b}), nullptr, joined));
    // The type changes from the line's 14010 to that of a plain curve, because the result bends
    // and can no longer be described as a line.
    EXPECT_EQ(14033, joined->GetType());
    EXPECT_EQ(3u, joined->GetDegree());
    std::vector<double> k;
    std::vector<unsigned long> m;
    Knots(*joined, k, m);
    // This has to stop the test on failure, because m[1] and k[1] are read below.
    ASSERT_EQ(3u, m.size());
    EXPECT_EQ(3u, m[1]);
    GkVector3d p;
    // The middle of the first span is taken from the knots themselves, so the check holds however
    // long a span the line received. Raising the degree keeps the parametrisation linear, so the
    // middle of the span is the middle of the segment from -3 to 0.
    joined->EvaluatePoint(0.5 * (k[0] + k[1]), p);
    EXPECT_LT((p - GkVector3d(-1.5, 0, 0)).Length(), 1e-12);
    EXPECT_LT((At(*joined, 1.0) - GkVector3d(3, 0, 0)).Length(), 1e-12);
    // The line is untouched.
    EXPECT_EQ(1u, line->GetDegree());
    delete joined;
    // The line was never added to `owned`, so it is deleted here.
    delete line;
}

// Bad input gives an error code and no curve, while a gap between neighbours still gives a curve.
// Code 1007 serves as a return value for the first and as a report for the second, so the return
// value and the captured reports are checked separately.
TEST_F(JoinTest, RefusalsAndGaps)
{
    GkBSplineCurve* a = Curve({P3(100, 0, 0), P3(101, 1, 0)}, 1, Clamped(1, {}));
    GkBSplineCurve* b = Curve({P3(101.01, 1, 0), P3(102, 0, 0)}, 1, Clamped(1, {}));
    GkBSplineCurve* far = Curve({P3(102, 1, 0), P3(103, 0, 0)}, 1, Clamped(1, {}));
    GkBSplineCurve* joined = nullptr;
    ReportCapture reports;
    GkTA<GkBSplineCurve*> none(ctx);
    EXPECT_EQ(1007, GkBSplineCurve::CreateByJoining(ctx, none, nullptr, joined));
    GkTA<int> shortFlags(ctx);
    shortFlags.Add(1);
    // One flag for two curves: when flags are passed, their number has to fit the number of
    // curves.
    EXPECT_EQ(1007, GkBSplineCurve::CreateByJoining(ctx, List({a, b}), &shortFlags, joined));
    EXPECT_EQ(nullptr, joined);
    // The refusals above may have left codes of their own, which would spoil the counts that
    // follow.
    reports.codes.clear();
    // 0.01 away at coordinates near 100 is within 0.102: no report.
    ASSERT_EQ(1000, GkBSplineCurve::CreateByJoining(ctx, List({a, b}), nullptr, joined));
    EXPECT_EQ(0, reports.Count(1007));
    // Two points from each curve with one shared at the joint: 2 + 2 - 1.
    EXPECT_EQ(3u, joined->GetNumberControlPoints());
    delete joined;
    // 1 away: joined, the gap reported and closed at the gathered point.
    ASSERT_EQ(1000, GkBSplineCurve::CreateByJoining(ctx, List({b, far}), nullptr, joined));
    EXPECT_EQ(1, reports.Count(1007));
    // Both pieces have a unit span, so fraction 0.5 is the joint. It lies at the end of the curve
    // before the gap, (102, 0, 0), and not at the start of the next one, (102, 1, 0), nor halfway
    // between them.
    EXPECT_LT((At(*joined, 0.5) - GkVector3d(102, 0, 0)).Length(), 1e-12);
    delete joined;
}

// The weights on the two sides of the joint differ, 2 against 1, yet one control point must serve
// both. Multiplying all weights of a rational curve by one factor leaves its shape alone, so the
// second curve is scaled by 2 / 1.
TEST_F(JoinTest, RationalWeightsAreMatchedAtTheJoint)
{
    GkBSplineCurve* a = Curve({W3(0, 0, 0, 1), W3(1, 1, 0, 1), W3(2, 0, 0, 2)}, 2, Clamped(2, {}));
    GkBSplineCurve* b = Curve({W3(2, 0, 0, 1), W3(3, -1, 0, 0.5), W3(4, 0, 0, 1)}, 2, Clamped(2, {}));
    GkVector3d const mid = At(*b, 0.5);
    GkBSplineCurve* joined = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateByJoining(ctx, List({a, b}), nullptr, joined));
    GkTA<GkVector3d> pts(ctx);
    GkTA<double> w(ctx);
    ASSERT_EQ(1000, joined->GetControlPolygon(pts, w));
    ASSERT_EQ(5u, w.GetSize());
    // The joint keeps the first curve's end weight of 2. The second curve's remaining weights, 0.5
    // and 1, are doubled to 1 and 2.
    EXPECT_DOUBLE_EQ(2.0, w[2]);
    EXPECT_DOUBLE_EQ(1.0, w[3]);
    EXPECT_DOUBLE_EQ(2.0, w[4]);
    // Fraction 0.75 is the middle of the second piece, so this shows that the scaling did not move
    // the second curve.
    EXPECT_LT((At(*joined, 0.75) - mid).Length(), 1e-12);
    delete joined;
}

// The arguments of JoinWith are the end of this curve, the other curve, and the end of the other
// that meets it, with 0 for a start and 1 for an end. This curve keeps its direction. When two
// like ends meet, it is the other one that is turned.
TEST_F(JoinTest, JoinWithTurnsTheOtherCurveToContinueThisOne)
{
    GkBSplineCurve* other = Curve({P3(5, 0, 0), P3(4, 1, 0), P3(3, 0, 0)}, 2, Clamped(2, {}));
    // this end 1 meets other's end 1: other is appended reversed.
    GkBSplineCurve* c = Curve({P3(0, 0, 0), P3(1, 1, 0), P3(3, 0, 0)}, 2, Clamped(2, {}));
    ASSERT_EQ(1000, c->JoinWith(1, *other, 1, 0));
    EXPECT_LT((At(*c, 0.0) - GkVector3d(0, 0, 0)).Length(), 1e-12);
    EXPECT_LT((At(*c, 1.0) - GkVector3d(5, 0, 0)).Length(), 1e-12);
    // this start meets other's start: other goes reversed in front.
    GkBSplineCurve* d = Curve({P3(5, 0, 0), P3(6, 1, 0), P3(7, 0, 0)}, 2, Clamped(2, {}));
    // The same `other` is used again and still starts at (5, 0, 0): the join above turned a copy
    // and left the argument as it was.
    ASSERT_EQ(1000, d->JoinWith(0, *other, 0, 0));
    EXPECT_LT((At(*d, 0.0) - GkVector3d(3, 0, 0)).Length(), 1e-12);
    EXPECT_LT((At(*d, 1.0) - GkVector3d(7, 0, 0)).Length(), 1e-12);
    // Ends apart: refused silently, unchanged.
    ReportCapture reports;
    // The end of d is at (7, 0, 0) and the end of other at (3, 0, 0), so they do not meet. An
    // equal pointer afterwards shows that the record was not even rebuilt.
    qd_curve* before = d->GetQdNurbPointer();
    EXPECT_EQ(1001, d->JoinWith(1, *other, 1, 0));
    EXPECT_EQ(before, d->GetQdNurbPointer());
    EXPECT_EQ(0, reports.Count(1001));
}

TEST_F(JoinTest, JoinWithWidensACollinearLineThroughItsInterval)
{
    // A line joined with a collinear segment keeps being a line: its
    // interval grows to reach the other's far end and its record follows.
    // So it does when lines are not asked to merge: its analytic data would
    // not follow a joined record.
    struct Case {
        const char* name;
        GkVector3d a0, a1, b0, b1;
        int thisEnd, otherEnd;
        GkExtent1d domain;
        GkVector3d start, end;
    };
    // The domain is counted in lengths of the first segment. From (0, 0, 0) to (1, 0, 0) is one
    // unit, so reaching (3, 0, 0) gives 0 to 3. In the last case the step is (1, 1, 0) from (1, 1,
    // 0), so (-1, -1, 0) lies at parameter -2 and the interval becomes -2 to 1.
    Case const cases[] = {
        {"at the end, other forward", GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0),
         GkVector3d(3, 0, 0), 1, 0, GkExtent1d(0, 3), GkVector3d(0, 0, 0), GkVector3d(3, 0, 0)},
        {"at the end, other reversed", GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(3, 0, 0),
         GkVector3d(1, 0, 0), 1, 1, GkExtent1d(0, 3), GkVector3d(0, 0, 0), GkVector3d(3, 0, 0)},
        {"at the start", GkVector3d(1, 1, 0), GkVector3d(2, 2, 0), GkVector3d(-1, -1, 0), GkVector3d(1, 1, 0), 0, 1,
         GkExtent1d(-2, 1), GkVector3d(-1, -1, 0), GkVector3d(2, 2, 0)},
    };
    for (int const mergeLines : {1, 0})
        for (Case const& c : cases) {
            SCOPED_TRACE(mergeLines ? "lines merged" : "lines not merged");
            GkLine *line = nullptr, *other = nullptr;
            // New lines are made on each pass, because JoinWith changes the line in place.
            ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, c.a0, c.a1, line)) << c.name;
            ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, c.b0, c.b1, other)) << c.name;
            ASSERT_NE(nullptr, line->GetQdNurbPointer()) << c.name; // with a record
            ASSERT_EQ(1000, line->JoinWith(c.thisEnd, *other, c.otherEnd, mergeLines)) << c.name;
            EXPECT_EQ(14010, line->GetType()) << c.name;
            EXPECT_NEAR(c.domain.GetMin(), line->GetNaturalInterval().GetMin(), 1e-12) << c.name;
            EXPECT_NEAR(c.domain.GetMax(), line->GetNaturalInterval().GetMax(), 1e-12) << c.name;
            EXPECT_LT((At(*line, 0.0) - c.start).Length(), 1e-12) << c.name;
            EXPECT_LT((At(*line, 1.0) - c.end).Length(), 1e-12) << c.name;
            // The record is fetched again after the join, so that it is the joined one being read.
            // Evaluation can answer from the line's analytic data, so the record is also checked
            // directly, through its last knot and its two points.
            qd_curve const* rec = line->GetQdNurbPointer();
            ASSERT_NE(nullptr, rec) << c.name;
            // A degree 1 record with two points has four knots, so index 3 is the last and holds
            // the end of the domain.
            EXPECT_NEAR(c.domain.GetMax(), rec->knotvector->knots[3], 1e-12) << c.name;
            GkVector3d const recStart(rec->polygon->points[0].x, rec->polygon->points[0].y, rec->polygon->points[0].z);
            GkVector3d const recEnd(rec->polygon->points[1].x, rec->polygon->points[1].y, rec->polygon->points[1].z);
            EXPECT_LT((recStart - c.start).Length(), 1e-12) << c.name;
            EXPECT_LT((recEnd - c.end).Length(), 1e-12) << c.name;
            delete line;
            delete other;
        }
}

TEST_F(JoinTest, JoinWithLeavesALineAloneWhenTheOtherCurveTurnsAway)
{
    // A line's analytic data would ignore a joined record: with a curve that
    // turns away from it the join is refused and the line left as it was, so
    // that every reading of it (record, evaluation, box, ends) still agrees.
    GkBSplineCurve* arc = nullptr;
    // Centre (2, 1, 0) and start (2, 0, 0): the arc leaves the end of the line in the line's own
    // direction. Meeting smoothly is therefore not enough for a join; the other curve must stay on
    // the line.
    ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(2, 1, 0), GkVector3d(2, 0, 0),
                                                        GkVector3d(3, 1, 0), GK_NURB_CIRCLE_QUADRATIC, arc));
    owned.push_back(arc);
    // This one also runs into the start of the line along the line's direction, as its last leg
    // goes from (-0.5, 0, 0) to (0, 0, 0).
    GkBSplineCurve* bend = Curve({P3(-1, 1, 0), P3(-0.5, 0, 0), P3(0, 0, 0)}, 2, Clamped(2, {}));
    struct Case {
        const char* name;
        GkVector3d b0, b1; // a second line when arc is null
        GkBSplineCurve const* curve;
        int thisEnd, otherEnd;
    };
    // In each case the two named ends coincide, so the refusal comes from the direction or shape
    // of the other curve and not from a gap.
    Case const cases[] = {
        {"arc at the end", {}, {}, arc, 1, 0},
        {"curve at the start", {}, {}, bend, 0, 1},
        {"square line at the end", GkVector3d(2, 0, 0), GkVector3d(2, 3, 0), nullptr, 1, 0},
        {"square line at the start, reversed", GkVector3d(0, 0, 0), GkVector3d(0, -1, 0), nullptr, 0, 0},
        {"line turning back at the end", GkVector3d(2, 0, 0), GkVector3d(1, 0.5, 0), nullptr, 1, 0},
    };
    for (int const mergeLines : {1, 0})
        for (Case const& c : cases) {
            SCOPED_TRACE(mergeLines ? "lines merged" : "lines not merged");
            GkLine *line = nullptr, *second = nullptr;
            ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), line));
            if (!c.curve)
                ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, c.b0, c.b1, second)) << c.name;
            // Exactly one of the two is set. `second` stays null when a curve is given, and
            // deleting it at the end of the pass is then harmless.
            GkBSplineCurve const& other = c.curve ? *c.curve : *second;
            qd_curve const* before = line->GetQdNurbPointer();
            ASSERT_NE(nullptr, before) << c.name;
            ReportCapture reports;
            EXPECT_EQ(1001, line->JoinWith(c.thisEnd, other, c.otherEnd, mergeLines)) << c.name;
            EXPECT_EQ(0, reports.Count(1001)) << c.name;
            EXPECT_EQ(14010, line->GetType()) << c.name;
            EXPECT_EQ(before, line->GetQdNurbPointer()) << c.name;
            // Exact equality is meant here and below: a refused join must write nothing, not even
            // a value that differs by rounding.
            EXPECT_EQ(0.0, line->GetNaturalInterval().GetMin()) << c.name;
            EXPECT_EQ(1.0, line->GetNaturalInterval().GetMax()) << c.name;
            EXPECT_EQ(2u, line->GetNumberControlPoints()) << c.name;
            GkVector3d p, v;
            ASSERT_EQ(1, line->IsLine(5, 1e-9, p, v)) << c.name;
            EXPECT_EQ(GkVector3d(0, 0, 0), p) << c.name;
            // The vector is the whole step from start to end, (2, 0, 0), and not a unit direction,
            // so a changed length would show here as well.
            EXPECT_EQ(GkVector3d(2, 0, 0), v) << c.name;
            EXPECT_EQ(GkVector3d(0, 0, 0), At(*line, 0.0)) << c.name;
            EXPECT_EQ(GkVector3d(2, 0, 0), At(*line, 1.0)) << c.name;
            qd_curve const* rec = line->GetQdNurbPointer();
            // `last` is the highest index, so 1 means two points. It is asserted because points[1]
            // is read next.
            ASSERT_EQ(1, rec->polygon->last) << c.name;
            EXPECT_EQ(2.0, rec->polygon->points[1].x) << c.name;
            EXPECT_EQ(0.0, rec->polygon->points[1].y) << c.name;
            GkExtent3d box;
            ASSERT_EQ(1000, line->CalculateBoundingBox(line->GetNaturalInterval(), &box, nullptr)) << c.name;
            EXPECT_EQ(GkVector3d(0, 0, 0), box.GetMin()) << c.name;
            EXPECT_EQ(GkVector3d(2, 0, 0), box.GetMax()) << c.name;
            delete line;
            delete second;
        }
}

TEST_F(JoinTest, JoinWithKeepsAConicOnItsOwnCurve)
{
    // A conic arc answers from its placement and domain as well as from its
    // record. It joins only what runs on along the same conic, and then as
    // that conic over the longer domain, its record made for it: every
    // reading agrees with a fresh arc over that domain. Anything else is
    // refused and the arc left as it was. So is a curve on a surface, which
    // evaluates through its parameter curve.
    enum Kind { circle, ellipse, parabola, hyperbola };
    // The bounds are in the conic's own parameter: degrees for the circle and the ellipse, a plain
    // number for the parabola and the hyperbola. With focal length 1 the parabola passes through
    // (1, 2, 0) at parameter 1.
    auto conic = [&](Kind kind, GkVector3d const& o, double lo, double hi) -> GkBSplineCurve* {
        GkVector3d const X(1, 0, 0), Y(0, 1, 0);
        GkExtent1d const d(lo, hi);
        // The casts give the branches a common pointer type. Pointers to two different derived
        // classes cannot be mixed in a conditional expression.
        GkBSplineCurve* c = kind == circle    ? static_cast<GkBSplineCurve*>(new (ctx) GkCircle(o, X, Y, d, 1.0, 3))
                            : kind == ellipse ? new (ctx) GkEllipse(o, X, Y, d, 2.0, 1.0, 3)
                            : kind == parabola ? static_cast<GkBSplineCurve*>(new (ctx) GkParabola(o, X, Y, d, 1.0, 3))
                                               : new (ctx) GkHyperbola(o, X, Y, d, 1.0, 1.0, 3);
        // A fatal assertion cannot be used in a function that returns a value, so this check
        // records the failure and goes on.
        EXPECT_NE(nullptr, c->GetQdNurbPointer()); // with a record
        owned.push_back(c);
        return c;
    };
    GkVector3d const O(0, 0, 0);
    GkBSplineCurve* arcBack = nullptr; // the circle's arc from 180 back to 90 degrees
    ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, O, GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0),
                                                        GK_NURB_CIRCLE_QUADRATIC, arcBack));
    owned.push_back(arcBack);
    GkLine *tangent = nullptr, *chord = nullptr;
    // Starts where the circle's arc from 0 to 90 degrees ends, and runs in the direction the
    // circle has there. It touches without a corner but is not the same conic, so it must still be
    // refused.
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 1, 0), GkVector3d(-2, 1, 0), tangent));
    // Starts at the parabola's point for parameter 1, so it too meets the arc it is tried with.
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(1, 2, 0), GkVector3d(3, 3, 0), chord));
    owned.push_back(tangent);
    owned.push_back(chord);
    struct Case {
        const char* name;
        Kind kind;
        double lo, hi;
        Kind otherKind; // of the other curve, when it is no given curve
        GkVector3d otherCentre;
        double otherLo, otherHi;
        // When set, this curve is used and the four fields describing the other conic are ignored.
        GkBSplineCurve const* given;
        int thisEnd, otherEnd;
        bool joins;
        // Read only for the cases that join.
        double newLo, newHi;
    };
    // The ends named in each case meet, so a refusal never rests on a gap. For example, the circle
    // centred at (0, 2, 0) reaches (0, 1, 0) at 270 degrees, where the first arc ends. The seam
    // case does lie on one circle, but 270 to 360 followed by 0 to 90 would need a domain of 270
    // to 450, whereas 0 to 180 followed by 180 to 360 just fills one turn.
    Case const cases[] = {
        {"circle, on at the end", circle, 0, 90, circle, O, 90, 180, nullptr, 1, 0, true, 0, 180},
        {"circle, on at the start, reversed", circle, 90, 180, circle, O, 0, 90, nullptr, 0, 1, true, 0, 180},
        {"circle, a plain arc of it reversed", circle, 0, 90, circle, O, 0, 0, arcBack, 1, 1, true, 0, 180},
        {"circle, the rest of the turn", circle, 0, 180, circle, O, 180, 360, nullptr, 1, 0, true, 0, 360},
        {"ellipse, on at the end", ellipse, 0, 90, ellipse, O, 90, 200, nullptr, 1, 0, true, 0, 200},
        {"parabola, on at the end", parabola, 0, 1, parabola, O, 1, 2, nullptr, 1, 0, true, 0, 2},
        {"parabola, on at the start, reversed", parabola, 0, 1, parabola, O, -1, 0, nullptr, 0, 1, true, -1, 1},
        {"hyperbola, on at the end", hyperbola, 0, 1, hyperbola, O, 1, 1.5, nullptr, 1, 0, true, 0, 1.5},
        {"circle, another circle", circle, 0, 90, circle, GkVector3d(0, 2, 0), 180, 270, nullptr, 1, 1, false, 0, 0},
        {"circle, a tangent line", circle, 0, 90, circle, O, 0, 0, tangent, 1, 0, false, 0, 0},
        {"circle, across its seam", circle, 270, 360, circle, O, 0, 90, nullptr, 1, 0, false, 0, 0},
        {"circle, back over itself", circle, 0, 90, circle, O, 45, 90, nullptr, 1, 1, false, 0, 0},
        {"ellipse, a circle through its end", ellipse, 0, 90, circle, O, 90, 180, nullptr, 1, 0, false, 0, 0},
        {"parabola, a line", parabola, 0, 1, circle, O, 0, 0, chord, 1, 0, false, 0, 0},
        {"hyperbola, a circle through its end", hyperbola, -1, 0, circle, O, 0, 90, nullptr, 1, 0, false, 0, 0},
    };
    auto near = [](GkVector3d const& a, GkVector3d const& b) { return (a - b).Length() <= 1e-12; };
    // A curve refused is left as it was: the same record, domain and ends.
    auto unchanged = [&](const char* name, GkBSplineCurve& c, GkBSplineCurve const& other, int thisEnd, int otherEnd,
                         int mergeLines) {
        // Everything is read before the attempt, then compared after it. The pointer shows that
        // the record was not replaced, and the two intervals cover the record's parameter and the
        // conic's own.
        qd_curve const* before = c.GetQdNurbPointer();
        GkExtent1d const natural = c.GetNaturalInterval(), domain = c.GetSTEPInterval();
        GkVector3d s0, s1, e0, e1;
        c.EvaluatePoint(natural.GetMin(), s0);
        c.EvaluatePoint(natural.GetMax(), s1);
        ReportCapture reports;
        EXPECT_EQ(1001, c.JoinWith(thisEnd, other, otherEnd, mergeLines)) << name;
        EXPECT_TRUE(reports.codes.empty()) << name;
        EXPECT_EQ(before, c.GetQdNurbPointer()) << name;
        EXPECT_EQ(natural.GetMin(), c.GetNaturalInterval().GetMin()) << name;
        EXPECT_EQ(natural.GetMax(), c.GetNaturalInterval().GetMax()) << name;
        EXPECT_EQ(domain.GetMin(), c.GetSTEPInterval().GetMin()) << name;
        EXPECT_EQ(domain.GetMax(), c.GetSTEPInterval().GetMax()) << name;
        c.EvaluatePoint(natural.GetMin(), e0);
        c.EvaluatePoint(natural.GetMax(), e1);
        // Evaluating unchanged data twice gives identical values, so these are compared exactly.
        // GetEnds may reach the ends by another route and gets a tolerance.
        EXPECT_EQ(s0, e0) << name;
        EXPECT_EQ(s1, e1) << name;
        ASSERT_EQ(1000, c.GetEnds(e0, e1, nullptr, nullptr)) << name;
        EXPECT_TRUE(near(s0, e0) && near(s1, e1)) << name;
    };
    for (int const mergeLines : {1, 0})
        for (Case const& k : cases) {
            SCOPED_TRACE(mergeLines ? "lines merged" : "lines not merged");
            GkBSplineCurve* c = conic(k.kind, O, k.lo, k.hi);
            // A conic made here goes into `owned` like the first one, so nothing in this loop is
            // deleted by hand even when an assertion leaves early.
            GkBSplineCurve const& other = k.given ? *k.given : *conic(k.otherKind, k.otherCentre, k.otherLo, k.otherHi);
            long const type = c->GetType();
            if (!k.joins) {
                unchanged(k.name, *c, other, k.thisEnd, k.otherEnd, mergeLines);
                EXPECT_EQ(type, c->GetType()) << k.name;
                continue;
            }
            ReportCapture reports;
            ASSERT_EQ(1000, c->JoinWith(k.thisEnd, other, k.otherEnd, mergeLines)) << k.name;
            EXPECT_TRUE(reports.codes.empty()) << k.name;
            EXPECT_EQ(type, c->GetType()) << k.name;
            EXPECT_NEAR(k.newLo, c->GetSTEPInterval().GetMin(), 1e-9) << k.name;
            EXPECT_NEAR(k.newHi, c->GetSTEPInterval().GetMax(), 1e-9) << k.name;
            // Read every way, it is the fresh arc over the longer domain.
            GkBSplineCurve const* fresh = conic(k.kind, O, k.newLo, k.newHi);
            GkExtent1d const I = c->GetNaturalInterval(), F = fresh->GetNaturalInterval();
            // The intervals must match exactly, because the loop below evaluates both curves at
            // the same t.
            EXPECT_EQ(F.GetMin(), I.GetMin()) << k.name;
            EXPECT_EQ(F.GetMax(), I.GetMax()) << k.name;
            EXPECT_EQ(fresh->GetNumberControlPoints(), c->GetNumberControlPoints()) << k.name;
            for (int i = 0; i <= 16; ++i) {
                GkVector3d p, q, a[2];
                // Seventeen samples, both ends included. The divisor is a floating-point number;
                // with integers, i / 16 would be 0 for all but the last.
                double const t = I.GetMin() + i / 16.0 * (I.GetMax() - I.GetMin());
                ASSERT_EQ(1000, c->EvaluatePoint(t, p)) << k.name;
                ASSERT_EQ(1000, fresh->EvaluatePoint(t, q)) << k.name;
                EXPECT_TRUE(near(p, q)) << k.name << " at " << i;
                // Its own parameter finds the same point, inside the domain.
                double u = 0.0;
                // The parameter is checked by evaluating it again and not against an expected
                // value. On the full circle the first and last samples are the same point, for
                // which 0 and 360 are both right answers.
                ASSERT_EQ(1000, c->STEPInversion(p, u)) << k.name;
                EXPECT_TRUE(u >= c->GetSTEPInterval().GetMin() - 1e-9 && u <= c->GetSTEPInterval().GetMax() + 1e-9)
                    << k.name << " at " << i;
                ASSERT_EQ(1000, c->EvaluateSTEP(u, 0, 1, a)) << k.name;
                EXPECT_TRUE(near(p, a[0])) << k.name << " at " << i;
            }
            GkVector3d s, e, fs, fe;
            ASSERT_EQ(1000, c->GetEnds(s, e, nullptr, nullptr)) << k.name;
            ASSERT_EQ(1000, fresh->GetEnds(fs, fe, nullptr, nullptr)) << k.name;
            EXPECT_TRUE(near(s, fs) && near(e, fe)) << k.name;
            GkExtent3d box, freshBox;
            ASSERT_EQ(1000, c->CalculateBoundingBox(I, &box, nullptr)) << k.name;
            ASSERT_EQ(1000, fresh->CalculateBoundingBox(F, &freshBox, nullptr)) << k.name;
            EXPECT_TRUE(near(box.GetMin(), freshBox.GetMin()) && near(box.GetMax(), freshBox.GetMax())) << k.name;
            // A record made again from the analytic data is the joined curve.
            GkCurve* again = nullptr;
            ASSERT_EQ(1000, c->Copy(ctx, again)) << k.name;
            // The guard takes the copy before the next assertion, which could otherwise leave the
            // test and leak it.
            std::unique_ptr<GkCurve> againGuard(again);
            // Building the record anew uses the analytic data. If the join had lengthened only the
            // record and not the domain, the ends found here would be the old ones.
            ASSERT_EQ(1000, static_cast<GkBSplineCurve*>(again)->MakeNurb()) << k.name;
            GkVector3d as, ae;
            ASSERT_EQ(1000, static_cast<GkBSplineCurve*>(again)->GetEnds(as, ae, nullptr, nullptr)) << k.name;
            EXPECT_TRUE(near(as, fs) && near(ae, fe)) << k.name;
            if (k.kind == circle) {
                GkAxis2Placement position;
                double radius = 0.0;
                static_cast<GkCircle*>(c)->GetCanonical(position, radius);
                // Lengthening the arc must leave its centre and radius exactly as they were.
                EXPECT_EQ(O, position.GetOrigin()) << k.name;
                EXPECT_EQ(1.0, radius) << k.name;
            }
        }
    // The curve on the plane (2u, 3v, 0) over the unit square, then a line.
    GkTA<GkVector3d> corners(ctx);
    // The second direction varies fastest: (0, 0), (0, 3), (2, 0), (2, 3). The same knots and
    // multiplicities serve both directions, which gives the unit square as domain.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            corners.Add(GkVector3d(2.0 * i, 3.0 * j, 0));
    GkTA<unsigned long> m(ctx);
    GkTA<double> u(ctx);
    m.Add(2), m.Add(2), u.Add(0), u.Add(1);
    GkBSplineSurface* plane = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, corners, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, u, u,
                                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, plane));
    std::unique_ptr<GkBSplineSurface> planeGuard(plane);
    GkBSplineCurve* uv = nullptr;
    // The line in the parameter plane ends at (0.5, 0.5), which the surface takes to (1, 1.5, 0).
    // That is where `onward` starts, so again the ends do meet.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0.1, 0.2, 0), GkVector3d(0.5, 0.5, 0), uv, 0));
    owned.push_back(uv);
    GkBSplineCurve* onward = Curve({P3(1, 1.5, 0), P3(5, 5, 0)}, 1, Clamped(1, {}));
    for (int const mergeLines : {1, 0}) {
        // Built from the parameter curve and the surface, both of which outlive it: one is deleted
        // in TearDown, the other by a guard declared before this loop.
        GkCrvOnSurf onPlane(*uv, *plane, nullptr, 0);
        onPlane.OnStack(&ctx);
        ASSERT_NE(nullptr, onPlane.GetQdNurbPointer());
        unchanged("curve on a surface, a line", onPlane, *onward, 1, 0, mergeLines);
        GkVector3d e;
        onPlane.EvaluatePoint(onPlane.GetNaturalInterval().GetMax(), e);
        EXPECT_TRUE(near(GkVector3d(1, 1.5, 0), e));
    }
}

TEST_F(JoinTest, JoiningTwoCurvesLeavesOneOwnerOfEachCopy)
{
    // Each case leaves nothing behind (the sanitizer sees a leak or a second
    // delete); the joined curve runs from the first point to the last.
    struct Case {
        const char* name;
        std::vector<qd_cpoint> first, second;
        bool joined;
        GkVector3d start, end;
    };
    // In the second case the two ends meet, so the second curve has to be turned to finish at (1,
    // 2, 0). Curves too far apart are no error: the call still returns 1000, but the result is
    // null.
    Case const cases[] = {
        {"chained end to start", {P3(0, 0, 0), P3(1, 0, 0)}, {P3(1, 0, 0), P3(1, 2, 0)}, true, GkVector3d(0, 0, 0),
         GkVector3d(1, 2, 0)},
        {"chained end to end", {P3(0, 0, 0), P3(1, 0, 0)}, {P3(1, 2, 0), P3(1, 0, 0)}, true, GkVector3d(0, 0, 0),
         GkVector3d(1, 2, 0)},
        {"far apart", {P3(0, 0, 0), P3(1, 0, 0)}, {P3(5, 5, 0), P3(6, 5, 0)}, false, {}, {}},
        // A first curve shorter than the join tolerance with no neighbour is
        // left out of every composite; the other one alone is the result.
        {"a short curve dropped", {P3(0, 0, 0), P3(1e-5, 0, 0)}, {P3(5, 5, 0), P3(6, 5, 0)}, true,
         GkVector3d(5, 5, 0), GkVector3d(6, 5, 0)},
    };
    for (Case const& c : cases) {
        GkBSplineCurve* a = Curve(c.first, 1, Clamped(1, {}));
        GkBSplineCurve* b = Curve(c.second, 1, Clamped(1, {}));
        GkBSplineCurve* out = a; // set to null when nothing results
        ASSERT_EQ(1000, GkBSplineCurve::CreateByJoiningTwoCurves(ctx, *a, *b, out)) << c.name;
        ASSERT_EQ(c.joined, out != nullptr) << c.name;
        if (out) {
            EXPECT_LT((At(*out, 0.0) - c.start).Length(), 1e-12) << c.name;
            EXPECT_LT((At(*out, 1.0) - c.end).Length(), 1e-12) << c.name;
            // The result belongs to the caller while a and b belong to the fixture. If one of the
            // inputs were handed back as the result, it would be deleted twice.
            delete out;
        }
    }
    // The inputs are copied, not taken: lines stay whole and usable.
    GkLine *l1 = nullptr, *l2 = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), l1));
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(2, 0, 0), GkVector3d(2, 3, 0), l2));
    GkBSplineCurve* out = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateByJoiningTwoCurves(ctx, *l1, *l2, out));
    ASSERT_NE(nullptr, out);
    EXPECT_LT((At(*out, 1.0) - GkVector3d(2, 3, 0)).Length(), 1e-12);
    EXPECT_LT((At(*l2, 1.0) - GkVector3d(2, 3, 0)).Length(), 1e-12);
    delete out;
    delete l1;
    delete l2;
}

// Two curves count as compatible when their degree and knot structure match, even if the inner
// knots sit at different values. Curves a and b differ only in that way, while c has no inner
// knots at all.
TEST_F(JoinTest, CompatibilityTestsShapeNotKnotValues)
{
    GkBSplineCurve* a = Curve({P3(0, 0, 0), P3(1, 1, 0), P3(2, 1, 0), P3(3, 0, 0), P3(4, 0, 0), P3(5, 1, 0)}, 3,
                              Clamped(3, {0.3, 0.6}));
    GkBSplineCurve* b = Curve({P3(0, 2, 0), P3(1, 3, 0), P3(2, 3, 0), P3(3, 2, 0), P3(4, 2, 0), P3(5, 3, 0)}, 3,
                              Clamped(3, {0.2, 0.7}));
    GkBSplineCurve* c = Curve({P3(0, 2, 0), P3(1, 3, 0), P3(2, 3, 0), P3(3, 2, 0)}, 3, Clamped(3, {}));
    EXPECT_EQ(1, GkBSplineCurve::AreCurvesCompatible(List({a, b})));
    EXPECT_EQ(0, GkBSplineCurve::AreCurvesCompatible(List({a, c})));

    // The curves are changed in place. Since c has no inner knots to add, a keeps its 6 points and
    // c grows from 4 to 6.
    ASSERT_EQ(1000, GkBSplineCurve::MakeCurvesCompatible(List({a, c}), 1e-9));
    EXPECT_EQ(a->GetNumberControlPoints(), c->GetNumberControlPoints());
    EXPECT_EQ(1, GkBSplineCurve::AreCurvesCompatible(List({a, c})));
    // Adding knots must not move the curve. For the original four points the middle is (first + 3
    // * second + 3 * third + last) / 8, so y is (2 + 9 + 9 + 2) / 8 = 2.75.
    EXPECT_LT((At(*c, 0.5) - GkVector3d(1.5, 2.75, 0)).Length(), 1e-12);

    ReportCapture reports;
    // The length of the list is what matters here, so one curve repeated is enough.
    std::vector<GkBSplineCurve*> many(1281, a);
    EXPECT_EQ(1001, GkBSplineCurve::MakeCurvesCompatible(List(many), 1e-9));
}

TEST_F(JoinTest, SynchronisedKnotsLoseCloseInteriorKnotsOnly)
{
    struct Case {
        std::vector<double> interior;
        std::vector<double> expected;
    };
    // The last argument below, 0.05, is the least spacing. In the first case 0.01 is too near the
    // end knot 0 and goes, as ends stay. In the second 0.5 and 0.52 are too close and the later
    // one stays. The values are compared exactly, so the surviving knot is neither moved nor
    // averaged.
    for (Case const& k : {Case{{0.01, 0.5}, {0, 0.5, 1}}, Case{{0.5, 0.52}, {0, 0.52, 1}}}) {
        GkBSplineCurve* a =
            Curve({P3(0, 0, 0), P3(1, 1, 0), P3(2, 1, 0), P3(3, 0, 0), P3(4, 0, 0), P3(5, 1, 0)}, 3,
                  Clamped(3, k.interior));
        GkBSplineCurve* b =
            Curve({P3(0, 2, 0), P3(1, 3, 0), P3(2, 3, 0), P3(3, 2, 0), P3(4, 2, 0), P3(5, 3, 0)}, 3,
                  Clamped(3, k.interior));
        ASSERT_EQ(1000, GkBSplineCurve::SyncronizeKnotsOfCurves(List({a, b}), 1e-10, 0.05));
        for (GkBSplineCurve* c : {a, b}) {
            std::vector<double> knots;
            std::vector<unsigned long> m;
            Knots(*c, knots, m);
            EXPECT_EQ(k.expected, knots);
        }
    }
    // A single span: its two knots are ends and stay.
    GkBSplineCurve* a = Curve({P3(0, 0, 0), P3(1, 1, 0)}, 1, Clamped(1, {}, 0.0, 0.01));
    GkBSplineCurve* b = Curve({P3(0, 2, 0), P3(1, 3, 0)}, 1, Clamped(1, {}, 0.0, 0.01));
    ASSERT_EQ(1000, GkBSplineCurve::SyncronizeKnotsOfCurves(List({a, b}), 1e-10, 0.05));
    EXPECT_EQ(2u, a->GetNumberControlPoints());
    EXPECT_LT((At(*a, 1.0) - GkVector3d(1, 1, 0)).Length(), 1e-12);
}

// The curves after the first take the very records a complete
// synchronisation gives them, and only when every result is accepted; the
// first keeps its own record whatever its result.
TEST_F(JoinTest, SynchronisingOntoTheFirstTakesResultsOnlyWhenAllAreAccepted)
{
    // Flattens a record into one list of degree, knots, and points with weights, so that two
    // records can be compared exactly with a single equality. Both `last` fields are highest
    // indices, not counts.
    auto record_bytes = [](GkBSplineCurve const& c) {
        qd_curve const* r = c.GetQdNurbPointer();
        std::vector<double> v{(double)r->degree};
        v.insert(v.end(), r->knotvector->knots, r->knotvector->knots + r->knotvector->last + 1);
        for (int i = 0; i <= r->polygon->last; ++i)
            v.insert(v.end(), {r->polygon->points[i].x, r->polygon->points[i].y, r->polygon->points[i].z,
                               r->polygon->points[i].w});
        return v;
    };
    // Called again for each pass, since synchronising changes the curves in place.
    auto make = [&]() {
        // The second's knot lies within the snapping distance of the first's,
        // the third brings a knot of its own.
        return std::vector<GkBSplineCurve*>{
            Curve({P3(0, 0, 0), P3(1, 1, 0), P3(2, 1, 0), P3(3, 0, 0), P3(4, 0, 0), P3(5, 1, 0)}, 3,
                  Clamped(3, {0.3, 0.6})),
            Curve({P3(0, 2, 0), P3(1, 3, 0), P3(2, 3, 0), P3(3, 2, 0), P3(4, 2, 0), P3(5, 3, 0)}, 3,
                  Clamped(3, {0.3 + 1e-11, 0.6})),
            Curve({P3(0, 4, 0), P3(1, 5, 0), P3(2, 5, 0), P3(3, 4, 0), P3(4, 4, 0)}, 3, Clamped(3, {0.45}))};
    };
    std::vector<GkBSplineCurve*> const reference = make();
    ASSERT_EQ(1000, GkBSplineCurve::SyncronizeKnotsOfCurves(List(reference), 1e-8, 0.0));
    // -1 refuses nothing, while 0, 1 and 2 refuse the result for that curve.
    for (int refused = -1; refused < 3; ++refused) {
        std::vector<GkBSplineCurve*> const curves = make();
        std::vector<std::vector<double>> before;
        for (GkBSplineCurve* c : curves)
            before.push_back(record_bytes(*c));
        int seen = 0, kept = -1;
        // The callback accepts each result except the one whose turn equals `refused`. Asking
        // stops at the first refusal: with refused = 1 it is called for 0 and 1, so `seen` ends at
        // 2.
        ASSERT_EQ(1000, gk_sync_knots_onto_first(
                            List(curves), 1e-8, [&](const qd_curve&) { return seen++ != refused; }, kept))
            << refused;
        EXPECT_EQ(refused < 0 ? 3 : refused + 1, seen) << refused;
        EXPECT_EQ(refused < 0 ? 1 : 0, kept) << refused;
        EXPECT_EQ(before[0], record_bytes(*curves[0])) << refused;
        // The complete synchronisation does change the first curve, which shows that the equality
        // above is a real condition and not one that would hold in any case.
        EXPECT_NE(before[0], record_bytes(*reference[0]));
        // After a refusal even the curves whose results had been accepted keep their old records:
        // with refused = 2, curve 1 was accepted and is still unchanged.
        for (size_t i = 1; i < curves.size(); ++i)
            EXPECT_EQ(refused < 0 ? record_bytes(*reference[i]) : before[i], record_bytes(*curves[i]))
                << refused << " " << i;
    }
}

TEST_F(JoinTest, WeightedAverageOfRationalAndPlainCurves)
{
    GkBSplineCurve* plain = Curve({P3(0, 0, 0), P3(1, 2, 0), P3(2, 0, 0)}, 2, Clamped(2, {}));
    GkBSplineCurve* rational = Curve({W3(0, 0, 2, 1), W3(1, 2, 2, 0.5), W3(2, 0, 2, 1)}, 2, Clamped(2, {}));
    // The weight belongs to the curve the method is called on: 1 must give back the plain curve
    // and 0 the rational one.
    for (double w : {1.0, 0.0, 0.5}) {
        GkBSplineCurve* mix = nullptr;
        ASSERT_EQ(1000, plain->CreateByWeightedAverage(ctx, *rational, w, mix));
        for (double f : {0.0, 0.3, 0.5, 1.0}) {
            GkVector3d const p = At(*mix, f);
            // For the weight 0.5 this is the only check. The comparisons below apply only when one
            // of the two curves should come back unchanged.
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            if (w == 1.0)
                EXPECT_LT((p - At(*plain, f)).Length(), 1e-12);
            if (w == 0.0)
                EXPECT_LT((p - At(*rational, f)).Length(), 1e-12);
        }
        delete mix;
    }
}

} // namespace
