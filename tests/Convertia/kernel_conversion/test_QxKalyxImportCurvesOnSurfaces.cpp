// Curves defined through surfaces (curves on surfaces, intersection curves),
// 3D trimmed curves, and the kernel curve over a neutral curve.

#include "QxKalyxSpxObject.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "neutral_blend/BlendTestSupport.h"
#include "support/KeepLogger.h"
#include "Modelcore/support/GkSlotIndex.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkOffsetSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using neutral_test::P;
using qxtest::KeepLogger;

namespace {

double const kPi = 3.14159265358979323846;

// Shared setup for the conversion tests. Members are built in the order written, so the context
// and the logger must stay ahead of the converter that is constructed from them.
struct CurveFixture : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    QxSpxObjectToKalyx converter{context, logger, nullptr};
    std::vector<GkBSplineCurve*> owned;

    void SetUp() override
    {
        // Several tests below choose their lengths and error bounds around this 0.001, so changing
        // it changes which path they take.
        ASSERT_EQ(converter.Set3DTolerance(0.001), 1000);
        ASSERT_EQ(converter.SetUVTolerance(1e-6), 1000);
    }
    // Runs before the members are destroyed, so the curves are deleted while their context still
    // exists.
    void TearDown() override
    {
        for (GkBSplineCurve* c : owned)
            delete c;
    }
    // Converts and keeps the pieces for the fixture to release.
    long Convert(int dimension, QxSpxCurve const* curve, std::vector<GkBSplineCurve*>& pieces)
    {
        QxStdVector<GkBSplineCurve*> list;
        long status = converter.ConvertCurve(dimension, curve, list);
        // The status of the list is read before its elements, an order the tests keep for each of
        // these containers.
        EXPECT_EQ(QxFOIsOkay(list), 1000);
        pieces.clear();
        for (unsigned int i = 0; i < list.size(); ++i) {
            pieces.push_back(list[i]);
            // Pieces are registered even when the conversion reports a failure, so a test that
            // stops at an ASSERT still releases them. The caller's vector holds the same pointers
            // and must not delete them.
            owned.push_back(list[i]);
        }
        return status;
    }
    // Matches a part of a message at any severity, so callers need not know the full line.
    bool Logged(std::string const& text) const
    {
        for (auto const& m : logger.messages)
            if (m.second.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Takes a fraction of the curve's own interval, 0 for its start and 1 for its end, so tests need
// not know how a converted piece is parametrised.
GkVector3d At(GkCurve const* c, double fraction)
{
    GkVector3d p;
    EXPECT_EQ(c->EvaluatePoint(c->GetNaturalInterval().Evaluate(fraction), p), 1000);
    return p;
}

double Distance(GkVector3d const& a, point const& b) { return (a - GkVector3d(b.x, b.y, b.z)).Length(); }

} // namespace

TEST_F(CurveFixture, TheKernelCurveEvaluatesItsNeutralCurve)
{
    QxSpxCircle circle;
    QxCoordinateSystem system;
    ASSERT_EQ(system.SetSystem(P(1, 2, 3), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), 1000);
    // A quarter circle of radius 2 about (1, 2, 3), so parameter 0 lies at (1 + 2, 2, 3) = (3, 2,
    // 3).
    ASSERT_EQ(circle.SetCircle(system, 2.0, 0.0, kPi / 2), 1000);
    QxKalyxCurveInternalSpx wrapper(3, &circle);
    EXPECT_EQ(wrapper.GetType(), 14169);
    EXPECT_TRUE(wrapper.IsKindOf(14169));
    EXPECT_TRUE(wrapper.IsKindOf(14001));
    EXPECT_FALSE(wrapper.IsKindOf(14033));
    EXPECT_EQ(wrapper.GetDegree(), 3u);
    EXPECT_NEAR(wrapper.GetNaturalInterval().GetMin(), 0.0, 1e-15);
    EXPECT_NEAR(wrapper.GetNaturalInterval().GetMax(), kPi / 2, 1e-15);
    GkTA<double> knots(context);
    GkTA<unsigned long> multiplicities(context);
    ASSERT_EQ(wrapper.GetKnots(knots, &multiplicities), 1000);
    ASSERT_EQ(knots.GetSize(), 2u);
    EXPECT_NEAR(knots[1], kPi / 2, 1e-15);
    ASSERT_EQ(multiplicities.GetSize(), 2u);
    // The wrapper presents itself as one cubic span: a knot at each end of the range, each with
    // multiplicity degree + 1 = 4, whatever the neutral curve beneath is.
    EXPECT_EQ(multiplicities[0], 4u);
    EXPECT_EQ(multiplicities[1], 4u);
    GkVector3d start;
    ASSERT_EQ(wrapper.EvaluatePoint(0.0, start), 1000);
    EXPECT_LT((start - GkVector3d(3, 2, 3)).Length(), 1e-12);

    QxSpxStraight straight(0, 0, 0, 2, 0, 0);
    std::unique_ptr<QxKalyxCurveInternalSpx> line(new (context) QxKalyxCurveInternalSpx(3, &straight));
    GkVector3d out[3];
    // With one derivative asked for, out[0] is the point and out[1] the derivative. The line
    // covers its length 2 over a parameter range of 1, hence (1, 0, 0) at 0.5 and a derivative of
    // (2, 0, 0).
    ASSERT_EQ(line->Evaluate(0.5, 1, 0, out), 1000);
    EXPECT_LT((out[0] - GkVector3d(1, 0, 0)).Length(), 1e-12);
    EXPECT_LT((out[1] - GkVector3d(2, 0, 0)).Length(), 1e-12);
    // A marker value, to prove that the point is still written although a request for two
    // derivatives answers 1001.
    out[0] = GkVector3d(9, 9, 9);
    EXPECT_EQ(line->Evaluate(0.25, 2, 0, out), 1001);
    EXPECT_LT((out[0] - GkVector3d(0.5, 0, 0)).Length(), 1e-12);

    GkCurve* copy = nullptr;
    ASSERT_EQ(line->Copy(context, copy), 1000);
    // The original goes first, so the evaluation below fails if the copy leans on it.
    line.reset();
    ASSERT_TRUE(copy);
    GkVector3d p;
    EXPECT_EQ(copy->EvaluatePoint(1.0, p), 1000);
    EXPECT_LT((p - GkVector3d(2, 0, 0)).Length(), 1e-12);
    delete copy;
}

// Pins the position of each override in the class's table of virtual functions. Adding, removing
// or reordering a virtual function ahead of one of them shifts its slot and fails here.
TEST(KalyxCurveInternalSlots, OverridesArePinned)
{
    typedef QxKalyxCurveInternalSpx C;
    EXPECT_SLOT(3, &C::GetType);
    EXPECT_SLOT(4, &C::IsKindOf);
    EXPECT_SLOT(5, &C::Dump);
    EXPECT_SLOT(15, &C::Copy);
    EXPECT_SLOT(24, &C::Evaluate);
    EXPECT_SLOT(25, &C::EvaluatePoint);
    EXPECT_SLOT(29, &C::GetDegree);
    EXPECT_SLOT(31, &C::GetKnots);
    EXPECT_SLOT(32, &C::GetNaturalInterval);
}

TEST_F(CurveFixture, TrimmingCutsBetweenTheNearestPoints)
{
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(context, 3, GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), line, 0), 1000);
    // Trimming leaves the input curve with the caller; the same line serves all the cases.
    std::unique_ptr<GkBSplineCurve> held(line);
    // The off-curve row starts 3 above the line, so the piece begins at the foot (2, 0, 0) and the
    // message names the distance 3 and the length 10. In the last row both points fall on
    // parameter 5; on a curve of length 10 that is refused with 1001, and the row's end points are
    // not used.
    struct Case {
        GkVector3d start, end;
        long status;
        GkVector3d first, last; // the piece's ends
        char const* logged;
    } const cases[] = {
        // The curve's own ends: a copy of the whole curve.
        {{0, 0, 0}, {10, 0, 0}, 1000, {0, 0, 0}, {10, 0, 0}, nullptr},
        {{2, 0, 0}, {7, 0, 0}, 1000, {2, 0, 0}, {7, 0, 0}, nullptr},
        // Against the curve's direction: the piece still runs from start to end.
        {{8, 0, 0}, {3, 0, 0}, 1000, {8, 0, 0}, {3, 0, 0}, nullptr},
        // Far off the curve: trimmed at the foot, and said so.
        {{2, 0, 3}, {7, 0, 0}, 1000, {2, 0, 0}, {7, 0, 0}, "3D trimmed endpoint 3 from curve of app. length 10"},
        // One parameter on a long open curve.
        {{5, 0, 0}, {5, 0, 1e-9}, 1001, {}, {}, nullptr},
    };
    for (Case const& c : cases) {
        logger.messages.clear();
        QxStdVector<GkBSplineCurve*> pieces;
        ASSERT_EQ(converter.TrimCurve(line, c.start, c.end, 0.001, pieces), c.status);
        ASSERT_EQ(QxFOIsOkay(pieces), 1000);
        // Handed over before the checks on status and count, so a failing check leaks nothing.
        for (unsigned int i = 0; i < pieces.size(); ++i)
            owned.push_back(pieces[i]);
        if (c.status != 1000) {
            EXPECT_EQ(pieces.size(), 0u);
            continue;
        }
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_LT((At(pieces[0], 0) - c.first).Length(), 1e-9);
        EXPECT_LT((At(pieces[0], 1) - c.last).Length(), 1e-9);
        if (c.logged)
            EXPECT_TRUE(Logged(c.logged)) << c.logged;
    }
    // A short open curve: one parameter gives the straight segment between the points.
    GkBSplineCurve* tiny = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(context, 3, GkVector3d(0, 0, 0), GkVector3d(0.005, 0, 0), tiny, 0),
              1000);
    std::unique_ptr<GkBSplineCurve> heldTiny(tiny);
    QxStdVector<GkBSplineCurve*> pieces;
    // Both points project to x = 0.002, as in the refused case above, but this curve is only 0.005
    // long against a tolerance of 0.001. The segment joins the given points themselves, y from
    // 0.0001 to -0.0001, not their feet on the curve.
    ASSERT_EQ(converter.TrimCurve(tiny, GkVector3d(0.002, 0.0001, 0), GkVector3d(0.002, -0.0001, 0), 0.001, pieces),
              1000);
    ASSERT_EQ(QxFOIsOkay(pieces), 1000);
    ASSERT_EQ(pieces.size(), 1u);
    owned.push_back(pieces[0]);
    EXPECT_LT((At(pieces[0], 0) - GkVector3d(0.002, 0.0001, 0)).Length(), 1e-12);
    EXPECT_LT((At(pieces[0], 1) - GkVector3d(0.002, -0.0001, 0)).Length(), 1e-12);
}

TEST_F(CurveFixture, TrimmedCurvesOfClosedCurvesWrapRoundTheSeam)
{
    QxSpxCircle circle;
    QxCoordinateSystem system;
    ASSERT_EQ(system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), 1000);
    ASSERT_EQ(circle.SetCircle(system, 1.0, 0.0, 2 * kPi), 1000);
    // From 270 degrees through the seam to 90 degrees.
    QxSpx3DTrimmedCurve trimmed;
    ASSERT_EQ(trimmed.SetBaseCurve(&circle, P(0, -1, 0), P(0, 1, 0)), 1000);
    // The colour sits on the trimmed curve and not on the circle, so finding it on the piece shows
    // that the trimmed curve's own attributes are carried over.
    trimmed.AddAttribute(new QxSpxColor(100, 0, 0));
    std::vector<GkBSplineCurve*> pieces;
    ASSERT_EQ(Convert(3, &trimmed, pieces), 1000);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_LT((At(pieces[0], 0) - GkVector3d(0, -1, 0)).Length(), 1e-6);
    EXPECT_LT((At(pieces[0], 1) - GkVector3d(0, 1, 0)).Length(), 1e-6);
    // Half a circle through (1, 0, 0), not through (-1, 0, 0).
    GkVector3d const middle = At(pieces[0], 0.5);
    // The half through the seam has its middle at x = 1, the other half at x = -1.
    EXPECT_GT(middle.x, 0.9);
    EXPECT_TRUE(pieces[0]->FindAttribute(100));
}

TEST_F(CurveFixture, ACurveOnAnEvaluableSurfaceIsApproximatedInOnePiece)
{
    // The patch is built in this workspace, so the workspace is declared first and is destroyed
    // last.
    QxSpxStack workspace;
    QxStdAutoPtr<QxSpxSURFACE> patch(blend_test::MakeBilinear(workspace()));
    // Given in the surface's parameter space: from (u, v) = (0.1, 0.2) to (0.9, 0.7).
    QxSpxStraight diagonal(0.1, 0.2, 0, 0.9, 0.7, 0);
    QxSpxCurveOnSurface onSurface;
    ASSERT_EQ(onSurface.SetCurveAndSurface(&diagonal, patch.get()), 1000);
    onSurface.AddAttribute(new QxSpxColor(0, 100, 0));
    std::vector<GkBSplineCurve*> pieces;
    ASSERT_EQ(Convert(3, &onSurface, pieces), 1000);
    ASSERT_EQ(pieces.size(), 1u);
    // Unlike the piece of a trimmed curve, an approximated one does not take over the attributes.
    EXPECT_FALSE(pieces[0]->FindAttribute(100));
    double t0 = 0, t1 = 0;
    ASSERT_EQ(onSurface.GetParameterRange(t0, t1), 1000);
    for (double f : {0.0, 0.3, 0.5, 1.0}) {
        point expected;
        // Both curves are evaluated at the same fraction of their own ranges, so this checks the
        // parametrisation as well as the shape, to within the 3D tolerance.
        ASSERT_EQ(onSurface.Evaluate(t0 + f * (t1 - t0), expected), 1000);
        GkVector3d got;
        ASSERT_EQ(pieces[0]->EvaluatePoint(pieces[0]->GetNaturalInterval().Evaluate(f), got), 1000);
        EXPECT_LT(Distance(got, expected), 1e-3) << f;
    }
}

TEST_F(CurveFixture, ACurveOnAnOffsetIsLiftedOntoTheConvertedOffset)
{
    QxSpxStack workspace;
    QxStdAutoPtr<QxSpxSURFACE> patch(blend_test::MakeFlatPatch(workspace()));
    QxSpxOffsetSurface offset;
    ASSERT_EQ(offset.Create(patch.get(), 1.5), 1000);
    QxSpxStraight uv(0.25, 0.5, 0, 0.75, 0.5, 0);
    QxSpxCurveOnSurface onSurface;
    ASSERT_EQ(onSurface.SetCurveAndSurface(&uv, &offset), 1000);
    // Makes sure the curve qualifies for lifting; the end points alone would not tell a lifted
    // curve from a sampled one.
    ASSERT_TRUE(converter.CanConvertCurveOnSurface(&onSurface));
    std::vector<GkBSplineCurve*> pieces;
    ASSERT_EQ(Convert(3, &onSurface, pieces), 1000);
    ASSERT_EQ(pieces.size(), 1u);
    // S(u, v) = (2u, 3v, 0) raised by 1.5 along +z.
    EXPECT_LT((At(pieces[0], 0) - GkVector3d(0.5, 1.5, 1.5)).Length(), 1e-3);
    EXPECT_LT((At(pieces[0], 1) - GkVector3d(1.5, 1.5, 1.5)).Length(), 1e-3);
    EXPECT_FALSE(Logged("Problem lifting curve"));
}

TEST_F(CurveFixture, ACurveThatLiftsToNothingIsApproximatedFromSamples)
{
    // Shorter in model space than the tolerance: its only piece counts as
    // singular and lifts to nothing, which leaves nothing to check.
    QxSpxStack workspace;
    QxStdAutoPtr<QxSpxSURFACE> patch(blend_test::MakeFlatPatch(workspace()));
    QxSpxOffsetSurface offset;
    ASSERT_EQ(offset.Create(patch.get(), 1.0), 1000);
    // On this patch u is stretched by 2, so the step of 0.0001 in u is 0.0002 in space, a fifth of
    // the 3D tolerance.
    QxSpxStraight uv(0.5, 0.5, 0, 0.5001, 0.5, 0);
    QxSpxCurveOnSurface onSurface;
    ASSERT_EQ(onSurface.SetCurveAndSurface(&uv, &offset), 1000);
    std::vector<GkBSplineCurve*> pieces;
    ASSERT_EQ(Convert(3, &onSurface, pieces), 1000);
    // The 101 samples of the curve, interpolated by one cubic.
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->GetDegree(), 3u);
    EXPECT_LT((At(pieces[0], 0) - GkVector3d(1, 1.5, 1)).Length(), 1e-9);
    // The bound is far below the curve's length of 0.0002, so a piece collapsed to a point would
    // fail.
    EXPECT_LT((At(pieces[0], 1) - GkVector3d(1.0002, 1.5, 1)).Length(), 1e-9);
}

TEST_F(CurveFixture, IntersectionCurvesOfAPlaneAndASphereAreExactArcsAndCached)
{
    QxSpxPlane plane;
    ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(0, 0, 1)), 1000);
    // A plane is infinite until it is bounded; this range of 10 either way contains the whole
    // circle of radius 5.
    ASSERT_EQ(plane.BoundInfinite(-10, 10, -10, 10), 1000);
    QxSpxSphere sphere;
    ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 5.0), 1000);
    QxStdVector<point> chart;
    // Seven points, 15 degrees apart, from (5, 0, 0) to (0, 5, 0). They tell which quarter of the
    // full circle is meant and in which direction it runs.
    for (int i = 0; i <= 6; ++i) {
        double const a = kPi / 2 * i / 6.0;
        chart.push_back(P(5 * std::cos(a), 5 * std::sin(a), 0));
    }
    ASSERT_EQ(QxFOIsOkay(chart), 1000);
    QxSpxIntersectionCurve intersection;
    ASSERT_EQ(intersection.SetSurfaces(&plane, &sphere, chart), 1000);
    std::vector<GkBSplineCurve*> first, second;
    ASSERT_EQ(Convert(3, &intersection, first), 1000);
    ASSERT_EQ(Convert(3, &intersection, second), 1000);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Each conversion must hand out a curve of its own even when the result comes from the cache,
    // since the fixture deletes both.
    EXPECT_NE(first[0], second[0]);
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        GkVector3d const p = At(first[0], f);
        EXPECT_NEAR(p.Length(), 5.0, 1e-6) << f;
        EXPECT_NEAR(p.z, 0.0, 1e-9) << f;
        EXPECT_LT((At(second[0], f) - p).Length(), 1e-12) << f;
    }
    EXPECT_LT((At(first[0], 0) - GkVector3d(5, 0, 0)).Length(), 1e-6);
    EXPECT_LT((At(first[0], 1) - GkVector3d(0, 5, 0)).Length(), 1e-6);
    // The cache keeps the dimension apart.
    std::vector<GkBSplineCurve*> flat;
    // Asked for after the 3D form has been stored: a cache that looked at the curve alone would
    // hand back a curve of dimension 3.
    ASSERT_EQ(Convert(2, &intersection, flat), 1000);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(first[0]->GetDim(), 3u);
    EXPECT_EQ(flat[0]->GetDim(), 2u);
}

TEST_F(CurveFixture, SamplePointsOfCurves)
{
    QxSpxStraight a(0, 0, 0, 11, 0, 0);
    QxSpxStraight b(11, 0, 0, 11, 11, 0);
    QxSpxCompositeCurve composite;
    ASSERT_EQ(composite.AddCopyOfCurve(&a), 1000);
    ASSERT_EQ(composite.AddCopyOfCurve(&b), 1000);
    QxSpx3DTrimmedCurve trimmed;
    ASSERT_EQ(trimmed.SetBaseCurve(&a, P(1, 0, 0), P(4, 0, 0)), 1000);
    struct Case {
        QxSpxCurve const* curve;
        // A straight gives ten inner points and two ends, 12. The composite gives 12 for each
        // part, so the shared corner is not merged, and the trimmed curve gives just two points.
        unsigned count;
    } const cases[] = {{&a, 12}, {&composite, 24}, {&trimmed, 2}};
    for (Case const& c : cases) {
        QxStdVector<GkVector3d> points;
        ASSERT_EQ(GetSamplePoints(c.curve, points), 1000);
        ASSERT_EQ(QxFOIsOkay(points), 1000);
        EXPECT_EQ(points.size(), c.count);
    }
    QxStdVector<GkVector3d> points;
    ASSERT_EQ(GetSamplePoints(&a, points), 1000);
    ASSERT_EQ(QxFOIsOkay(points), 1000);
    // The steps at 1/11 ... 10/11 of [0, 11], then the two ends.
    for (unsigned int i = 0; i < 10; ++i)
        EXPECT_NEAR(points[i].x, i + 1.0, 1e-12);
    // The ends come after the inner points, so the list is not in order along the curve.
    EXPECT_EQ(points[10].x, 0.0);
    EXPECT_EQ(points[11].x, 11.0);
}

TEST_F(CurveFixture, ACurveOnABlendHasNoParameterSpaceForm)
{
    QxSpxStraight base(0, 0, 0, 1, 0, 0);
    QxSpx3DTrimmedCurve trimmed;
    ASSERT_EQ(trimmed.SetBaseCurve(&base, P(0, 0, 0), P(1, 0, 0)), 1000);
    QxStdVector<GkBSplineCurve*> pieces;
    // A parameter-space request is refused with 1005, and no piece is added to the list.
    EXPECT_EQ(converter.ConvertTrimmedCurveOnBlend(2, &trimmed, pieces), 1005);
    // A model-space request for a curve that lies on no blend.
    EXPECT_EQ(converter.ConvertTrimmedCurveOnBlend(3, &trimmed, pieces), 1005);
    EXPECT_EQ(pieces.size(), 0u);
}

TEST_F(CurveFixture, RichCurvesAreAnalyticAndArcsStartOnTheirAxis)
{
    QxSpxCircle arc;
    QxCoordinateSystem system;
    ASSERT_EQ(system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), 1000);
    // From 300 to 420 degrees: beyond the kernel's [0, 360] unless the axis turns.
    ASSERT_EQ(arc.SetCircle(system, 2.0, 5 * kPi / 3, 7 * kPi / 3), 1000);
    QxSpxStraight straight(0, 0, 0, 10, 0, 0);
    QxSpxCompositeCurve composite;
    ASSERT_EQ(composite.AddCopyOfCurve(&straight), 1000);
    ASSERT_EQ(composite.AddCopyOfCurve(&arc), 1000);
    QxStdVector<GkBSplineCurve*> list;
    ASSERT_EQ(converter.ConvertCurveRichly(3, &composite, list), 1000);
    ASSERT_EQ(QxFOIsOkay(list), 1000);
    // Taken over before the count is checked, so the pieces are released even if that check fails.
    for (unsigned int i = 0; i < list.size(); ++i)
        owned.push_back(list[i]);
    // One curve per part of the composite, in its order: the straight, then the arc.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetType(), 14010);
    EXPECT_LT((At(list[0], 1) - GkVector3d(10, 0, 0)).Length(), 1e-12);
    ASSERT_TRUE(list[1]->IsKindOf(14022));
    // 300 to 420 degrees about the z axis, symmetric about the x axis.
    EXPECT_LT((At(list[1], 0) - GkVector3d(1, -std::sqrt(3.0), 0)).Length(), 1e-9);
    EXPECT_LT((At(list[1], 0.5) - GkVector3d(2, 0, 0)).Length(), 1e-9);
    EXPECT_LT((At(list[1], 1) - GkVector3d(1, std::sqrt(3.0), 0)).Length(), 1e-9);
    GkVector3d centre, x, y;
    double radius = 0, sweep = 0;
    ASSERT_EQ(converter.ConvertCircle(&arc, centre, x, y, radius, sweep), 1000);
    // The x axis is turned to the arc's start, (cos 300, sin 300) = (0.5, -0.866), and y follows
    // 90 degrees on, at 30 degrees. Measured from there the arc runs from 0 to 120 degrees, which
    // is the sweep of 2/3 pi below.
    EXPECT_LT((x - GkVector3d(0.5, -std::sqrt(0.75), 0)).Length(), 1e-12);
    EXPECT_LT((y - GkVector3d(std::sqrt(0.75), 0.5, 0)).Length(), 1e-12);
    EXPECT_NEAR(sweep, 2 * kPi / 3, 1e-12);
    // A curve that is no circle is answered with 1001, not with the 1005 seen for the blend
    // requests.
    EXPECT_EQ(converter.ConvertCircle(&straight, centre, x, y, radius, sweep), 1001);
}
