// Fitting, approximation, knot and degree work through the outside NURBS
// library, and the elementary segment factories they fall back on.

#include "BSplineTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurveSpxIf.h"

#include <cmath>
#include <new>

using namespace bspline_tests;

namespace {

// Checks the curve operations that compute an approximation or rework an existing record:
// interpolation, fitting, degree changes, knot insertion and removal, extension and
// reconstruction. Most tests take points from Wave or a ready curve from Cubic, run one operation
// and compare the outcome by geometry, since the control points a fit chooses are not known
// beforehand. DistanceTo serves where the parameter of a point is unknown; Samples with
// ExpectSameShape serves where an edit must keep the parametrisation too. Curves are held as raw
// pointers and deleted by hand, and c is set back to null before calls whose refusal is checked.
class FitTest : public CurveTest {
protected:
    GkTA<GkVector3d> Points(std::vector<GkVector3d> const& v)
    {
        GkTA<GkVector3d> a(ctx);
        for (auto const& p : v)
            a.Add(p);
        return a;
    }
    // Points of a gentle space curve.
    GkTA<GkVector3d> Wave(int count)
    {
        GkTA<GkVector3d> a(ctx);
        for (int i = 0; i < count; ++i) {
            // With steps of 0.5, Wave(7) runs from x = 0 to x = 3. The points are unevenly spaced
            // along the curve and not planar, so a fit cannot succeed by symmetry.
            double const x = i * 0.5;
            a.Add(GkVector3d(x, std::sin(x), 0.1 * x * x));
        }
        return a;
    }
    // Distance from p to the curve: dense samples refined by ternary search.
    static double DistanceTo(GkBSplineCurve const& c, GkVector3d const& p)
    {
        GkExtent1d const I = c.GetNaturalInterval();
        int const N = 2000;
        // best starts above any distance these tests can meet, so the first sample replaces it. bt
        // remembers the parameter of the nearest sample for the refinement below.
        double best = 1e300, bt = I.GetMin();
        for (int i = 0; i <= N; ++i) {
            double const t = I.GetMin() + (I.GetMax() - I.GetMin()) * i / N;
            GkVector3d q;
            c.EvaluatePoint(t, q);
            double const d = (q - p).Length();
            if (d < best) {
                best = d;
                bt = t;
            }
        }
        double h = (I.GetMax() - I.GetMin()) / N;
        // The nearest point lies within one sample step on either side of bt. Clamping keeps the
        // search inside the interval when the best sample is an end point, so the curve is not
        // evaluated outside its range.
        double a = std::max(I.GetMin(), bt - h), b = std::min(I.GetMax(), bt + h);
        // Each round drops a third of the bracket, on the side with the larger distance. After 100
        // rounds the width has shrunk by (2/3)^100, about 2e-18, which is below the resolution of
        // a double. This relies on the distance having a single minimum inside the bracket.
        for (int k = 0; k < 100; ++k) {
            double const m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
            GkVector3d q1, q2;
            c.EvaluatePoint(m1, q1);
            c.EvaluatePoint(m2, q2);
            if ((q1 - p).Length() < (q2 - p).Length())
                b = m2;
            else
                a = m1;
        }
        GkVector3d q;
        c.EvaluatePoint(0.5 * (a + b), q);
        // Taking the smaller of both results means that the refinement can improve on the best
        // sample but not worsen it.
        return std::min(best, (q - p).Length());
    }
    static std::vector<GkVector3d> Samples(GkBSplineCurve const& c, int count = 41)
    {
        std::vector<GkVector3d> out;
        GkExtent1d const I = c.GetNaturalInterval();
        // count must be at least 2, because the step divides by count - 1. The default of 41 gives
        // 40 equal steps, with both ends included.
        for (int i = 0; i < count; ++i) {
            GkVector3d p;
            c.EvaluatePoint(I.GetMin() + (I.GetMax() - I.GetMin()) * i / (count - 1), p);
            out.push_back(p);
        }
        return out;
    }
    static void ExpectSameShape(std::vector<GkVector3d> const& a, std::vector<GkVector3d> const& b, double tol)
    {
        // The samples are paired by index, so two curves pass only if they agree at the same
        // fraction of their intervals; the same path run at another speed fails. The fatal check
        // guards the indexing below but leaves only this helper, not the calling test.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_LT((a[i] - b[i]).Length(), tol) << "sample " << i;
    }
};

TEST_F(FitTest, InterpolatingCurvePassesThroughItsPoints)
{
    GkTA<GkVector3d> pts = Wave(7);
    GkTA<GkVector3d> none(ctx);
    GkBSplineCurve* c = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateInterpolatingCurve(ctx, GK_PARAM_CHORD_LENGTH, 3, 3, pts, none, nullptr,
                                                             0, c));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(3u, c->GetDegree());
    // The chord-length parameters are chosen inside the library and not handed back, so each point
    // is checked by its distance to the curve and not at a known parameter.
    for (unsigned long i = 0; i < pts.GetSize(); ++i)
        EXPECT_LT(DistanceTo(*c, pts[i]), 1e-7) << "point " << i;
    GkVector3d s, e;
    ASSERT_EQ(1000, c->GetEnds(s, e, nullptr, nullptr));
    // The ends of a clamped curve are its end control points, so they can be held to a much
    // tighter tolerance than the inner points, which come out of an equation system.
    EXPECT_LT((s - pts[0]).Length(), 1e-12);
    EXPECT_LT((e - pts[6]).Length(), 1e-12);
    delete c;
}

TEST_F(FitTest, InterpolationAtGivenParametersHitsEachPointThere)
{
    GkTA<GkVector3d> pts = Wave(6);
    GkTA<double> params(ctx);
    // Uneven on purpose: a curve that ignored the given values and spaced its parameters itself
    // would miss the points at these positions.
    for (double t : {0.0, 0.1, 0.35, 0.5, 0.8, 1.0})
        params.Add(t);
    GkBSplineCurve* c = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::InterpolatePoints(ctx, pts, &params, 3, nullptr, nullptr, 0,
                                                      GK_INTERP_CENTRIPETAL, c));
    for (unsigned long i = 0; i < pts.GetSize(); ++i) {
        GkVector3d q;
        // Evaluating at params[i] is stricter than a distance test, since the curve must reach the
        // point at exactly the parameter that was asked for.
        ASSERT_EQ(1000, c->EvaluatePoint(params[i], q));
        EXPECT_LT((q - pts[i]).Length(), 1e-9) << "point " << i;
    }
    delete c;
}

TEST_F(FitTest, InterpolationSpecialCasesAndRefusals)
{
    GkTA<GkVector3d> none(ctx);
    GkBSplineCurve* c = nullptr;
    // Degree 1 through two points is a straight segment.
    GkTA<GkVector3d> two = Points({GkVector3d(0, 0, 0), GkVector3d(3, 4, 0)});
    ASSERT_EQ(1000, GkBSplineCurve::CreateInterpolatingCurve(ctx, GK_PARAM_UNIFORM, 3, 1, two, none, nullptr, 0, c));
    EXPECT_EQ(1u, c->GetDegree());
    EXPECT_EQ(GK_BSPLINE_FORM_POLYLINE, c->GetCurveForm());
    delete c;
    c = nullptr;
    // Three points interpolate with degree 2 whatever degree was asked.
    GkTA<GkVector3d> three = Points({GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GkVector3d(2, 0, 0)});
    ASSERT_EQ(1000,
              GkBSplineCurve::CreateInterpolatingCurve(ctx, GK_PARAM_CHORD_LENGTH, 3, 5, three, none, nullptr, 0, c));
    EXPECT_EQ(2u, c->GetDegree());
    delete c;
    c = nullptr;

    ReportCapture reports;
    GkTA<GkVector3d> five = Wave(5);
    // No tangents at all or one for each end are accepted in these tests; three tangents for five
    // points fit neither pattern and are refused.
    GkTA<GkVector3d> threeTangents = Points({GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0)});
    EXPECT_EQ(1001, GkBSplineCurve::CreateInterpolatingCurve(ctx, GK_PARAM_CHORD_LENGTH, 3, 3, five, threeTangents,
                                                             nullptr, 0, c));
    EXPECT_EQ(1001,
              GkBSplineCurve::CreateInterpolatingCurve(ctx, GK_PARAM_CHORD_LENGTH, 4, 3, five, none, nullptr, 0, c));
    GkTA<GkVector3d> twoTangents = Points({GkVector3d(1, 0, 0), GkVector3d(1, 0, 0)});
    EXPECT_EQ(1001, GkBSplineCurve::CreateApproximatingCurve(ctx, 6, GK_PARAM_CHORD_LENGTH, 3, 29, Wave(12),
                                                             twoTangents, nullptr, c));
    EXPECT_EQ(nullptr, c);
}

TEST_F(FitTest, EndDerivativesAreMatchedIncludingALoneThirdDerivative)
{
    GkTA<GkVector3d> pts = Wave(8);
    GkTA<GkVector3d> tangents = Points({GkVector3d(1, 1, 0), GkVector3d(1, -1, 0.5)});
    // Second derivatives at both ends and a third at the start only.
    GkTA<GkVector3d> ders = Points({GkVector3d(0, -1, 0), GkVector3d(0, 0.5, 0), GkVector3d(0.5, 0, 0)});
    GkBSplineCurve* c = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateInterpolatingCurve(ctx, GK_PARAM_CHORD_LENGTH, 3, 3, pts, tangents, &ders,
                                                             0, c));
    // The request was for degree 3, but the extra end conditions raise it to 4. A caller must not
    // size its arrays by the degree it asked for.
    EXPECT_EQ(4u, c->GetDegree());
    GkExtent1d const I = c->GetNaturalInterval();
    // Evaluating up to the third derivative fills four entries: the point at index 0, then the
    // derivatives. Index 1 is therefore the tangent.
    GkVector3d a[4], b[4];
    ASSERT_EQ(1000, c->Evaluate(I.GetMin(), 3, 1, a));
    ASSERT_EQ(1000, c->Evaluate(I.GetMax(), 3, 0, b));
    // The library matches the derivatives in its own parameter; compare directions.
    GkVector3d const t0 = a[1] * (1.0 / a[1].Length()), t1 = b[1] * (1.0 / b[1].Length());
    // For unit vectors the dot product is the cosine of the angle between them, so 1 means the
    // same direction and -1 would reveal a flipped tangent. The length of (1, -1, 0.5) is
    // sqrt(2.25) = 1.5, hence the factor below.
    EXPECT_NEAR(1.0, t0.Dot(GkVector3d(1, 1, 0) * (1.0 / std::sqrt(2.0))), 1e-9);
    EXPECT_NEAR(1.0, t1.Dot(GkVector3d(1, -1, 0.5) * (1.0 / 1.5)), 1e-9);
    for (unsigned long i = 0; i < pts.GetSize(); ++i)
        EXPECT_LT(DistanceTo(*c, pts[i]), 1e-7);
    delete c;
}

TEST_F(FitTest, ApproximationStaysWithinItsTolerance)
{
    GkTA<GkVector3d> pts(ctx);
    for (int i = 0; i <= 60; ++i) {
        double const t = i / 60.0 * 6.0;
        pts.Add(GkVector3d(t, std::sin(t), std::cos(0.5 * t)));
    }
    double const tol = 1e-3;
    // Both values of the mode argument must respect the tolerance, so the same points are fitted
    // once with each.
    for (int mode : {0, 1}) {
        GkBSplineCurve* c = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::ApproximatePoints(ctx, pts, 3, nullptr, nullptr, mode, &tol, c)) << mode;
        // An approximation has to need fewer control points than the 61 data points; otherwise
        // interpolation could pass this test as well.
        EXPECT_LT(c->GetNumberControlPoints(), pts.GetSize());
        // The factor 1.0001 leaves room for rounding in the distance search, so a fit lying right
        // at the tolerance is not counted as a failure.
        for (unsigned long i = 0; i < pts.GetSize(); ++i)
            EXPECT_LT(DistanceTo(*c, pts[i]), tol * 1.0001) << "mode " << mode << " point " << i;
        delete c;
    }
}

TEST_F(FitTest, ApproximationWithoutToleranceNeedsFreeControlPoints)
{
    ReportCapture reports;
    GkBSplineCurve* c = nullptr;
    // Five points leave m = 0 (and a tangent makes it negative): refused before the library.
    EXPECT_EQ(1001, GkBSplineCurve::ApproximatePoints(ctx, Wave(5), 3, nullptr, nullptr, 0, nullptr, c));
    GkVector3d t(1, 0, 0);
    EXPECT_EQ(1001, GkBSplineCurve::ApproximatePoints(ctx, Wave(6), 3, &t, nullptr, 0, nullptr, c));
    EXPECT_EQ(nullptr, c);
    // Each refusal must be reported exactly once: two refused calls, two reports. A check that
    // reported at several levels would raise the count.
    EXPECT_EQ(2, reports.Count(1001));
    // Enough points: the curve keeps the end points.
    GkTA<GkVector3d> pts = Wave(12);
    ASSERT_EQ(1000, GkBSplineCurve::ApproximatePoints(ctx, pts, 3, nullptr, nullptr, 0, nullptr, c));
    GkVector3d s, e;
    c->GetEnds(s, e, nullptr, nullptr);
    EXPECT_LT((s - pts[0]).Length(), 1e-9);
    EXPECT_LT((e - pts[11]).Length(), 1e-9);
    delete c;
}

TEST_F(FitTest, ApproximateArcStaysOnTheCircle)
{
    GkAxis2Placement placement;
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(1, 2, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    double const r = 2.0;
    GkBSplineCurve* c = nullptr;
    // 90 + 1e-11 degrees is a quarter exactly.
    ASSERT_EQ(1000, GkBSplineCurve::ApproximateArc(ctx, 3, nullptr, placement, r, 0.0, 90.0 + 1e-11, 0.01, c));
    // The result is an ordinary polynomial curve. Such a curve cannot follow a circle exactly,
    // which is why this factory takes a tolerance and the samples below are given a margin.
    EXPECT_FALSE(c->IsRational());
    GkVector3d s, e;
    c->GetEnds(s, e, nullptr, nullptr);
    EXPECT_LT((s - GkVector3d(3, 2, 0)).Length(), 1e-12);
    EXPECT_LT((e - GkVector3d(1, 4, 0)).Length(), 1e-12);
    // The tolerance argument is a percentage of the radius: 0.01 percent of 2 is 0.0002. The last
    // factor adds one percent of slack to that.
    for (GkVector3d const& p : Samples(*c))
        EXPECT_NEAR(r, (p - GkVector3d(1, 2, 0)).Length(), 0.01 * r / 100.0 * 1.01);
    delete c;
    c = nullptr;
    // A given count fixes the number of control points, where the null pointer above left the
    // choice to the factory. The sweep from 300 to 30 degrees wraps through 360 and is again a
    // quarter turn.
    unsigned long count = 6;
    ASSERT_EQ(1000, GkBSplineCurve::ApproximateArc(ctx, 2, &count, placement, r, 300.0, 30.0, 0.01, c));
    EXPECT_EQ(6u, c->GetNumberControlPoints());
    EXPECT_EQ(2u, c->GetDim());
    delete c;

    ReportCapture reports;
    c = nullptr;
    EXPECT_EQ(1001, GkBSplineCurve::ApproximateArc(ctx, 3, nullptr, placement, 0.0, 0.0, 90.0, 0.01, c));
    // Equal angles are refused here, while CreateCircleSegment takes them as a full circle. Code
    // that switches between the two factories has to handle this case itself.
    EXPECT_EQ(1001, GkBSplineCurve::ApproximateArc(ctx, 3, nullptr, placement, r, 45.0, 45.0, 0.01, c));
    EXPECT_EQ(nullptr, c);
}

TEST_F(FitTest, EquallySpacedPointsCounts)
{
    GkBSplineCurve* c = Cubic(false);
    GkTA<GkVector3d> pts(ctx);
    GkTA<double> params(ctx);
    // Asking for 0 or 1 intervals gives the same result, the two ends of the range.
    for (unsigned long count : {0ul, 1ul}) {
        ASSERT_EQ(1000, c->EquallySpacedPoints(0.0, 1.0, count, 1e-8, &pts, &params));
        ASSERT_EQ(2u, params.GetSize());
        EXPECT_EQ(0.0, params[0]);
        EXPECT_EQ(1.0, params[1]);
    }
    // Four intervals have five boundaries. The arrays still hold the results of the earlier calls,
    // so a size of 5 also shows that they are refilled and not appended to.
    ASSERT_EQ(1000, c->EquallySpacedPoints(0.0, 1.0, 4, 1e-8, &pts, &params));
    ASSERT_EQ(5u, pts.GetSize());
    ASSERT_EQ(5u, params.GetSize());
    EXPECT_EQ(0.0, params[0]);
    EXPECT_EQ(1.0, params[4]);
    double lengths[4];
    for (int i = 0; i < 4; ++i)
        lengths[i] = c->ApproximateLength(GkExtent1d(params[i], params[i + 1]), 400);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(lengths[0], lengths[i], 1e-5 * lengths[0]);
    delete c;
}

TEST_F(FitTest, ElevationAndKnotInsertionKeepTheShape)
{
    for (bool rational : {false, true}) {
        GkBSplineCurve* source = Cubic(rational);
        // The probe outlives the source curve, which is deleted on the next line. This works only
        // if the probe keeps its own copy of the record and not the pointer it was given.
        NoticeProbe* c = new (ctx) NoticeProbe(3, source->GetQdNurbPointer());
        delete source;
        // Taken before the first edit and used for both comparisons, so errors from elevation and
        // from knot insertion cannot hide behind each other.
        std::vector<GkVector3d> const before = Samples(*c);
        ASSERT_EQ(1000, c->DegreeElevate(5));
        EXPECT_EQ(5u, c->GetDegree());
        ExpectSameShape(before, Samples(*c), 1e-10);
        unsigned long const n = c->GetNumberControlPoints();
        ASSERT_EQ(1000, c->InsertOneKnot(0.45, 2));
        // Inserting one knot adds one control point whatever the degree. Two copies at 0.45 give n
        // + 2, and the three values below, with 0.7 listed twice, bring it to n + 5.
        EXPECT_EQ(n + 2, c->GetNumberControlPoints());
        GkTA<double> knots(ctx);
        knots.Add(0.1);
        knots.Add(0.7);
        knots.Add(0.7);
        ASSERT_EQ(1000, c->RefineCurve(knots));
        EXPECT_EQ(n + 5, c->GetNumberControlPoints());
        ExpectSameShape(before, Samples(*c), 1e-10);
        // Each of the three edits must leave the pair 3, 4 in this order. A missing or repeated
        // notice would break the sequence.
        EXPECT_EQ((std::vector<int>{3, 4, 3, 4, 3, 4}), c->notices);
        // Refinement by nothing is no edit at all.
        GkTA<double> empty(ctx);
        EXPECT_EQ(1000, c->RefineCurve(empty));
        EXPECT_EQ(1000, c->InsertKnots(empty));
        EXPECT_EQ(6u, c->notices.size());
        delete c;
    }
}

TEST_F(FitTest, KnotRemovalUndoesInsertion)
{
    GkBSplineCurve* c = Cubic(false);
    std::vector<GkVector3d> const before = Samples(*c);
    unsigned long const n = c->GetNumberControlPoints();
    ASSERT_EQ(1000, c->InsertOneKnot(0.8, 1));
    unsigned long removed = 0;
    // The knot was inserted without changing the shape, so it can be taken out again within 1e-9.
    // removed starts at 0 and must come back as the number of copies taken out.
    ASSERT_EQ(1000, c->RemoveOneKnot(0.8, 1, 1e-9, removed));
    EXPECT_EQ(1u, removed);
    EXPECT_EQ(n, c->GetNumberControlPoints());
    ASSERT_EQ(1000, c->InsertOneKnot(0.2, 1));
    // This call names no knot: it has to find the removable one itself. The count returning to n
    // shows that 0.2 went and that the knots which shape the curve stayed.
    ASSERT_EQ(1000, c->RemoveKnots(1e-9, 0, 7));
    EXPECT_EQ(n, c->GetNumberControlPoints());
    ExpectSameShape(before, Samples(*c), 1e-8);
    delete c;
}

TEST_F(FitTest, InsertKnotsByDistance)
{
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 0));
    // The segment has length 1, and 1 / 0.2499 is just over 4, so four spans would be slightly too
    // long. Rounding up gives five spans of 0.2 and the knots 0, 0.2, 0.4, 0.6, 0.8 and 1.
    ASSERT_EQ(1000, line->InsertKnotsByDistance(0.2499));
    GkTA<double> knots(ctx);
    // GetKnots lists distinct values, so the doubled end knots of the segment count once and the
    // total is six.
    ASSERT_EQ(1000, line->GetKnots(knots, nullptr));
    ASSERT_EQ(6u, knots.GetSize());
    for (int i = 0; i <= 5; ++i)
        EXPECT_NEAR(0.2 * i, knots[(unsigned long)i], 1e-14);
    // No spacing, or a spacing of nothing, adds nothing.
    for (double d : {0.0, -1.0, 1e-13}) {
        EXPECT_EQ(1000, line->InsertKnotsByDistance(d));
        ASSERT_EQ(1000, line->GetKnots(knots, nullptr));
        EXPECT_EQ(6u, knots.GetSize());
    }
    delete line;
}

TEST_F(FitTest, DegreeReductionThatFailsKeepsTheRecord)
{
    GkBSplineCurve* source = Cubic(false);
    NoticeProbe* c = new (ctx) NoticeProbe(3, source->GetQdNurbPointer());
    delete source;
    // Kept as a pointer so that the later comparison proves the very same record is still in
    // place, not merely an equal one.
    qd_curve* const before = c->GetQdNurbPointer();
    ReportCapture reports;
    // A reduction that cannot meet the tolerance still returns 1000. The failure shows only in the
    // report with code 1024, so a caller must compare the degree to learn whether anything
    // changed.
    ASSERT_EQ(1000, c->DegreeReduction(1e-12, 0));
    EXPECT_EQ(1, reports.Count(1024));
    EXPECT_NE(std::string::npos, reports.Text().find("Degree reduction failure"));
    EXPECT_EQ(before, c->GetQdNurbPointer());
    EXPECT_EQ(3u, c->GetDegree());
    // An unchanged curve sends no notices, so dependants are not made to rebuild for nothing.
    EXPECT_TRUE(c->notices.empty());
    delete c;

    // A raised curve comes back down.
    GkBSplineCurve* d = Cubic(false);
    std::vector<GkVector3d> const shape = Samples(*d);
    // Raising the degree from 3 to 4 adds no new shape, so the way back to 3 is exact up to
    // rounding and passes even at 1e-9.
    ASSERT_EQ(1000, d->DegreeElevate(4));
    ASSERT_EQ(1000, d->DegreeReduction(1e-9, 0));
    EXPECT_EQ(3u, d->GetDegree());
    ExpectSameShape(shape, Samples(*d), 1e-8);
    delete d;
}

TEST_F(FitTest, ExtendedCurveAgreesWithTheOriginal)
{
    GkBSplineCurve* c = Cubic(false);
    GkBSplineCurve* ext = nullptr;
    // With a last argument of 1, the value 1.5 is the parameter at which the extended curve ends.
    ASSERT_EQ(1000, c->CreateExtendedCurve(ctx, 1.5, GK_CONTINUITY_NO_KNOT, ext, 1));
    EXPECT_NEAR(1.5, ext->GetNaturalInterval().GetMax(), 1e-12);
    // These parameters lie within the original range, where the extension must not move the curve.
    // Both curves are evaluated at the same t, so the parametrisation has to stay as well.
    for (double t : {0.0, 0.3, 0.77, 1.0}) {
        GkVector3d a, b;
        c->EvaluatePoint(t, a);
        ext->EvaluatePoint(t, b);
        EXPECT_LT((a - b).Length(), 1e-9);
    }
    delete ext;
    ext = nullptr;
    // With a last argument of 0, the value is added to the old end: 1 + 1.001 = 2.001. The same
    // number would mean a different curve under the other setting.
    ASSERT_EQ(1000, c->CreateExtendedCurve(ctx, 1.0 + 1e-3, GK_CONTINUITY_TANGENT_DIRECTION, ext, 0));
    EXPECT_NEAR(2.0 + 1e-3, ext->GetNaturalInterval().GetMax(), 1e-12);
    delete ext;
    ext = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1001, c->CreateExtendedCurve(ctx, 1.5, GK_CONTINUITY_UNUSED_4, ext, 1));
    EXPECT_EQ(nullptr, ext);
    delete c;
}

TEST_F(FitTest, ReconstructionTypesAndContext)
{
    GkBSplineCurve* c = Cubic(false);
    GkContext other{1000, 200, 200, 200};
    GkBSplineCurve* out = nullptr;
    ASSERT_EQ(1000, c->CurveReconstruction(other, GK_RECONSTRUCT_INTERPOLATE_ENDS, 2, 0, 30, 0.0, 10.0, 0.0, 3, 10,
                                           GK_PARAM_CHORD_LENGTH, out));
    EXPECT_EQ(5u, out->GetDegree());
    // The result must come from the pool of the context passed in, not from the pool of the curve
    // it is made from. It is also deleted while other is still alive.
    EXPECT_EQ(other.GetMemPool(), out->GetMemPool());
    std::vector<GkVector3d> const shape = Samples(*c);
    for (GkVector3d const& p : shape)
        EXPECT_LT(DistanceTo(*out, p), 1e-2);
    delete out;
    out = nullptr;
    // Cardinal spline through equally spaced samples: degree 3, through the ends.
    ASSERT_EQ(1000, c->CurveReconstruction(ctx, GK_RECONSTRUCT_CARDINAL, 0, 0, 12, 0.0, 10.0, 0.0, 3, 10,
                                           GK_PARAM_CHORD_LENGTH, out));
    EXPECT_EQ(3u, out->GetDegree());
    // The last sample is the end of the curve and is held to 1e-9. Between the interpolated
    // samples a cardinal spline only comes close, so the points below get a wide 5e-2.
    EXPECT_LT((Samples(*out).back() - shape.back()).Length(), 1e-9);
    for (GkVector3d const& p : shape)
        EXPECT_LT(DistanceTo(*out, p), 5e-2);
    delete out;
    out = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1001, c->CurveReconstruction(ctx, (GkCurveReconstructionType)0, 0, 0, 30, 0.0, 10.0, 0.0, 3, 10,
                                           GK_PARAM_CHORD_LENGTH, out));
    EXPECT_EQ(nullptr, out);
    delete c;
}

TEST_F(FitTest, ScaleAndDegenerateTest)
{
    GkBSplineCurve* c = Cubic(false);
    std::vector<GkVector3d> const before = Samples(*c);
    ASSERT_EQ(1000, c->Scale(2.0));
    std::vector<GkVector3d> const after = Samples(*c);
    // Scaling is about the origin, so each point moves to twice its position vector and the
    // parametrisation stays the same.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT((after[i] - before[i] * 2.0).Length(), 1e-12);
    // Starts at -1, which is neither answer, so the check for 0 proves that the call wrote a
    // result.
    int degenerate = -1;
    ASSERT_EQ(1000, c->TestDegenerate(1e-6, degenerate));
    EXPECT_EQ(0, degenerate);
    delete c;
    GkBSplineCurve* p = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateDegenerateCurve(ctx, 3, GkVector3d(1, 2, 3), p));
    ASSERT_EQ(1000, p->TestDegenerate(1e-6, degenerate));
    EXPECT_EQ(1, degenerate);
    EXPECT_EQ(GK_BSPLINE_FORM_UNSPECIFIED, p->GetCurveForm());
    delete p;
}

TEST_F(FitTest, SegmentFactories)
{
    GkBSplineCurve* c = nullptr;
    // The last argument selects the kind of object: with 0 the type is 14033, and with 1 further
    // down it is 14010.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(1, 1, 0), GkVector3d(4, 5, 0), c, 0));
    EXPECT_EQ(14033, c->GetType());
    EXPECT_EQ(2u, c->GetDim());
    GkVector3d m;
    c->EvaluatePoint(0.5, m);
    EXPECT_LT((m - GkVector3d(2.5, 3, 0)).Length(), 1e-15);
    delete c;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 1, 0), GkVector3d(4, 5, 0), c, 1));
    EXPECT_EQ(14010, c->GetType());
    delete c;
    // Coincident points make a three-dimensional point curve.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(1, 1, 1), GkVector3d(1, 1, 1), c, 0));
    EXPECT_EQ(3u, c->GetDim());
    EXPECT_EQ(GK_BSPLINE_FORM_POLYLINE, c->GetCurveForm());
    GkVector3d s, e;
    c->GetEnds(s, e, nullptr, nullptr);
    EXPECT_EQ(s, e);
    delete c;
    ReportCapture reports;
    c = nullptr;
    EXPECT_EQ(1007, GkBSplineCurve::CreateLineSegment(ctx, 4, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), c, 0));
    EXPECT_EQ(nullptr, c);
}

} // namespace

namespace {

// Adds nothing to CurveTest; the name of its own groups the curves built directly from points in
// the test output.
class FreeFormTest : public CurveTest {};

TEST_F(FreeFormTest, ControlPointCurves)
{
    GkTA<GkVector3d> pts(ctx);
    // The points zigzag between y = 0 and y = 1 and end at (4, 0, 0), where a clamped curve must
    // end too.
    for (int i = 0; i < 5; ++i)
        pts.Add(GkVector3d(i, i % 2, 0));
    GkBSplineCurve* c = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, pts, nullptr, 0, c));
    GkTA<double> k(ctx);
    GkTA<unsigned long> m(ctx);
    ASSERT_EQ(1000, c->GetKnots(k, &m));
    // Five points of degree 3 need 5 + 3 + 1 = 9 knots. The clamped ends take four each, which
    // leaves one inner knot, placed halfway at 0.5: three distinct values in all.
    ASSERT_EQ(3u, k.GetSize());
    EXPECT_DOUBLE_EQ(0.5, k[1]);
    EXPECT_EQ(4u, m[0]);
    GkVector3d s, e;
    c->GetEnds(s, e, nullptr, nullptr);
    EXPECT_EQ(GkVector3d(4, 0, 0), e);
    delete c;
    c = nullptr;
    ReportCapture reports;
    // As many points as the degree: no clamped curve (instead of a division by zero).
    GkTA<GkVector3d> three(ctx);
    // A clamped cubic needs at least four control points, so three are one too few.
    for (int i = 0; i < 3; ++i)
        three.Add(GkVector3d(i, 0, 0));
    EXPECT_EQ(1007, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, three, nullptr, 0, c));
    EXPECT_EQ(nullptr, c);
}

TEST_F(FreeFormTest, CardinalSplinesPassThroughTheirPoints)
{
    GkTA<GkVector3d> pts(ctx);
    GkTA<double> tensions(ctx);
    for (int i = 0; i < 4; ++i) {
        pts.Add(GkVector3d(i, (i * i) % 3, 0));
        tensions.Add(0.0);
    }
    GkBSplineCurve* c = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCardinalSpline(ctx, pts, tensions, 0, c));
    EXPECT_EQ(3u, c->GetDegree());
    // Three cubic pieces join the four points, and neighbouring pieces share their end point: 3 *
    // 3 + 1 = 10 control points.
    EXPECT_EQ(10u, c->GetNumberControlPoints());
    for (int i = 0; i < 4; ++i) {
        GkVector3d p;
        // Each piece spans one unit of parameter, so the spline reaches point i at t = i.
        c->EvaluatePoint(i, p);
        EXPECT_LT((p - pts[(unsigned long)i]).Length(), 1e-12);
    }
    delete c;
    c = nullptr;
    ReportCapture reports;
    GkTA<GkVector3d> two(ctx);
    GkTA<double> t2(ctx);
    two.Add(GkVector3d(0, 0, 0));
    two.Add(GkVector3d(1, 0, 0));
    t2.Add(0.0);
    t2.Add(0.0);
    EXPECT_EQ(1007, GkBSplineCurve::CreateCardinalSpline(ctx, two, t2, 0, c));
    // A refused call must leave the caller's array as it was; points added inside the factory must
    // not remain in it.
    EXPECT_EQ(2u, two.GetSize());
    EXPECT_EQ(nullptr, c);
}

} // namespace
