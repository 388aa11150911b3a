// Joining B-spline curves end to end, and compatible curve sets.

#include "BSplineTestSupport.h"

#include "GkLine.h"

#include "../../../Modelcore/src/GkBSplineCurveSyncInternal.h"

#include <cmath>
#include <new>

using namespace bspline_tests;

namespace {

class JoinTest : public CurveTest {
protected:
    // Curves made here are deleted with the fixture.
    GkBSplineCurve* Curve(std::vector<qd_cpoint> const& points, short degree, std::vector<double> const& knots)
    {
        GkBSplineCurve* c = CurveTest::Curve(points, degree, knots);
        owned.push_back(c);
        return c;
    }
    void TearDown() override
    {
        for (GkBSplineCurve* c : owned)
            delete c;
        CurveTest::TearDown();
    }
    std::vector<GkBSplineCurve*> owned;
    GkTA<GkBSplineCurve*> List(std::vector<GkBSplineCurve*> const& v)
    {
        GkTA<GkBSplineCurve*> a(ctx);
        for (auto* c : v)
            a.Add(c);
        return a;
    }
    static GkVector3d At(GkBSplineCurve const& c, double fraction)
    {
        GkExtent1d const I = c.GetNaturalInterval();
        GkVector3d p;
        c.EvaluatePoint(I.GetMin() + fraction * (I.GetMax() - I.GetMin()), p);
        return p;
    }
    static void Knots(GkBSplineCurve const& c, std::vector<double>& k, std::vector<unsigned long>& m)
    {
        GkTA<double> K(0, nullptr, 0);
        GkTA<unsigned long> M(0, nullptr, 0);
        ASSERT_EQ(1000, c.GetKnots(K, &M));
        k.clear();
        m.clear();
        for (unsigned long i = 0; i < K.GetSize(); ++i) {
            k.push_back(K[i]);
            m.push_back(M[i]);
        }
    }
};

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
    EXPECT_EQ((std::vector<unsigned long>{4, 3, 4}), m);
    EXPECT_EQ(7u, joined->GetNumberControlPoints());
    EXPECT_EQ(GK_BSPLINE_FORM_UNSPECIFIED, joined->GetCurveForm());
    GkVector3d p;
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
    EXPECT_EQ(14033, joined->GetType());
    EXPECT_EQ(3u, joined->GetDegree());
    std::vector<double> k;
    std::vector<unsigned long> m;
    Knots(*joined, k, m);
    ASSERT_EQ(3u, m.size());
    EXPECT_EQ(3u, m[1]);
    GkVector3d p;
    joined->EvaluatePoint(0.5 * (k[0] + k[1]), p);
    EXPECT_LT((p - GkVector3d(-1.5, 0, 0)).Length(), 1e-12);
    EXPECT_LT((At(*joined, 1.0) - GkVector3d(3, 0, 0)).Length(), 1e-12);
    // The line is untouched.
    EXPECT_EQ(1u, line->GetDegree());
    delete joined;
    delete line;
}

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
    EXPECT_EQ(1007, GkBSplineCurve::CreateByJoining(ctx, List({a, b}), &shortFlags, joined));
    EXPECT_EQ(nullptr, joined);
    reports.codes.clear();
    // 0.01 away at coordinates near 100 is within 0.102: no report.
    ASSERT_EQ(1000, GkBSplineCurve::CreateByJoining(ctx, List({a, b}), nullptr, joined));
    EXPECT_EQ(0, reports.Count(1007));
    EXPECT_EQ(3u, joined->GetNumberControlPoints());
    delete joined;
    // 1 away: joined, the gap reported and closed at the gathered point.
    ASSERT_EQ(1000, GkBSplineCurve::CreateByJoining(ctx, List({b, far}), nullptr, joined));
    EXPECT_EQ(1, reports.Count(1007));
    EXPECT_LT((At(*joined, 0.5) - GkVector3d(102, 0, 0)).Length(), 1e-12);
    delete joined;
}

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
    EXPECT_DOUBLE_EQ(2.0, w[2]);
    EXPECT_DOUBLE_EQ(1.0, w[3]);
    EXPECT_DOUBLE_EQ(2.0, w[4]);
    EXPECT_LT((At(*joined, 0.75) - mid).Length(), 1e-12);
    delete joined;
}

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
    ASSERT_EQ(1000, d->JoinWith(0, *other, 0, 0));
    EXPECT_LT((At(*d, 0.0) - GkVector3d(3, 0, 0)).Length(), 1e-12);
    EXPECT_LT((At(*d, 1.0) - GkVector3d(7, 0, 0)).Length(), 1e-12);
    // Ends apart: refused silently, unchanged.
    ReportCapture reports;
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
            ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, c.a0, c.a1, line)) << c.name;
            ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, c.b0, c.b1, other)) << c.name;
            ASSERT_NE(nullptr, line->GetQdNurbPointer()) << c.name; // with a record
            ASSERT_EQ(1000, line->JoinWith(c.thisEnd, *other, c.otherEnd, mergeLines)) << c.name;
            EXPECT_EQ(14010, line->GetType()) << c.name;
            EXPECT_NEAR(c.domain.GetMin(), line->GetNaturalInterval().GetMin(), 1e-12) << c.name;
            EXPECT_NEAR(c.domain.GetMax(), line->GetNaturalInterval().GetMax(), 1e-12) << c.name;
            EXPECT_LT((At(*line, 0.0) - c.start).Length(), 1e-12) << c.name;
            EXPECT_LT((At(*line, 1.0) - c.end).Length(), 1e-12) << c.name;
            qd_curve const* rec = line->GetQdNurbPointer();
            ASSERT_NE(nullptr, rec) << c.name;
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
    ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(2, 1, 0), GkVector3d(2, 0, 0),
                                                        GkVector3d(3, 1, 0), GK_NURB_CIRCLE_QUADRATIC, arc));
    owned.push_back(arc);
    GkBSplineCurve* bend = Curve({P3(-1, 1, 0), P3(-0.5, 0, 0), P3(0, 0, 0)}, 2, Clamped(2, {}));
    struct Case {
        const char* name;
        GkVector3d b0, b1; // a second line when arc is null
        GkBSplineCurve const* curve;
        int thisEnd, otherEnd;
    };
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
            GkBSplineCurve const& other = c.curve ? *c.curve : *second;
            qd_curve const* before = line->GetQdNurbPointer();
            ASSERT_NE(nullptr, before) << c.name;
            ReportCapture reports;
            EXPECT_EQ(1001, line->JoinWith(c.thisEnd, other, c.otherEnd, mergeLines)) << c.name;
            EXPECT_EQ(0, reports.Count(1001)) << c.name;
            EXPECT_EQ(14010, line->GetType()) << c.name;
            EXPECT_EQ(before, line->GetQdNurbPointer()) << c.name;
            EXPECT_EQ(0.0, line->GetNaturalInterval().GetMin()) << c.name;
            EXPECT_EQ(1.0, line->GetNaturalInterval().GetMax()) << c.name;
            EXPECT_EQ(2u, line->GetNumberControlPoints()) << c.name;
            GkVector3d p, v;
            ASSERT_EQ(1, line->IsLine(5, 1e-9, p, v)) << c.name;
            EXPECT_EQ(GkVector3d(0, 0, 0), p) << c.name;
            EXPECT_EQ(GkVector3d(2, 0, 0), v) << c.name;
            EXPECT_EQ(GkVector3d(0, 0, 0), At(*line, 0.0)) << c.name;
            EXPECT_EQ(GkVector3d(2, 0, 0), At(*line, 1.0)) << c.name;
            qd_curve const* rec = line->GetQdNurbPointer();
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

TEST_F(JoinTest, CompatibilityTestsShapeNotKnotValues)
{
    GkBSplineCurve* a = Curve({P3(0, 0, 0), P3(1, 1, 0), P3(2, 1, 0), P3(3, 0, 0), P3(4, 0, 0), P3(5, 1, 0)}, 3,
                              Clamped(3, {0.3, 0.6}));
    GkBSplineCurve* b = Curve({P3(0, 2, 0), P3(1, 3, 0), P3(2, 3, 0), P3(3, 2, 0), P3(4, 2, 0), P3(5, 3, 0)}, 3,
                              Clamped(3, {0.2, 0.7}));
    GkBSplineCurve* c = Curve({P3(0, 2, 0), P3(1, 3, 0), P3(2, 3, 0), P3(3, 2, 0)}, 3, Clamped(3, {}));
    EXPECT_EQ(1, GkBSplineCurve::AreCurvesCompatible(List({a, b})));
    EXPECT_EQ(0, GkBSplineCurve::AreCurvesCompatible(List({a, c})));

    ASSERT_EQ(1000, GkBSplineCurve::MakeCurvesCompatible(List({a, c}), 1e-9));
    EXPECT_EQ(a->GetNumberControlPoints(), c->GetNumberControlPoints());
    EXPECT_EQ(1, GkBSplineCurve::AreCurvesCompatible(List({a, c})));
    EXPECT_LT((At(*c, 0.5) - GkVector3d(1.5, 2.75, 0)).Length(), 1e-12);

    ReportCapture reports;
    std::vector<GkBSplineCurve*> many(1281, a);
    EXPECT_EQ(1001, GkBSplineCurve::MakeCurvesCompatible(List(many), 1e-9));
}

TEST_F(JoinTest, SynchronisedKnotsLoseCloseInteriorKnotsOnly)
{
    struct Case {
        std::vector<double> interior;
        std::vector<double> expected;
    };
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
    auto record_bytes = [](GkBSplineCurve const& c) {
        qd_curve const* r = c.GetQdNurbPointer();
        std::vector<double> v{(double)r->degree};
        v.insert(v.end(), r->knotvector->knots, r->knotvector->knots + r->knotvector->last + 1);
        for (int i = 0; i <= r->polygon->last; ++i)
            v.insert(v.end(), {r->polygon->points[i].x, r->polygon->points[i].y, r->polygon->points[i].z,
                               r->polygon->points[i].w});
        return v;
    };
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
    for (int refused = -1; refused < 3; ++refused) {
        std::vector<GkBSplineCurve*> const curves = make();
        std::vector<std::vector<double>> before;
        for (GkBSplineCurve* c : curves)
            before.push_back(record_bytes(*c));
        int seen = 0, kept = -1;
        ASSERT_EQ(1000, gk_sync_knots_onto_first(
                            List(curves), 1e-8, [&](const qd_curve&) { return seen++ != refused; }, kept))
            << refused;
        EXPECT_EQ(refused < 0 ? 3 : refused + 1, seen) << refused;
        EXPECT_EQ(refused < 0 ? 1 : 0, kept) << refused;
        EXPECT_EQ(before[0], record_bytes(*curves[0])) << refused;
        EXPECT_NE(before[0], record_bytes(*reference[0]));
        for (size_t i = 1; i < curves.size(); ++i)
            EXPECT_EQ(refused < 0 ? record_bytes(*reference[i]) : before[i], record_bytes(*curves[i]))
                << refused << " " << i;
    }
}

TEST_F(JoinTest, WeightedAverageOfRationalAndPlainCurves)
{
    GkBSplineCurve* plain = Curve({P3(0, 0, 0), P3(1, 2, 0), P3(2, 0, 0)}, 2, Clamped(2, {}));
    GkBSplineCurve* rational = Curve({W3(0, 0, 2, 1), W3(1, 2, 2, 0.5), W3(2, 0, 2, 1)}, 2, Clamped(2, {}));
    for (double w : {1.0, 0.0, 0.5}) {
        GkBSplineCurve* mix = nullptr;
        ASSERT_EQ(1000, plain->CreateByWeightedAverage(ctx, *rational, w, mix));
        for (double f : {0.0, 0.3, 0.5, 1.0}) {
            GkVector3d const p = At(*mix, f);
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
