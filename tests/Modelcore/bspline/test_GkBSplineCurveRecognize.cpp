#include "BSplineTestSupport.h"
#include "../../../Modelcore/src/GkBSplineCurveRecognizeInternal.h"

#include "GkAxis2Placement.h"
#include "GkCircle.h"
#include "GkLine.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace bspline_tests;

namespace {

struct CurveDeleter {
    void operator()(GkCurve* c) const { delete c; }
};
using CurvePtr = std::unique_ptr<GkCurve, CurveDeleter>;

GkVector3d At(const GkCurve& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

void ExpectNear(const GkVector3d& expected, const GkVector3d& actual, double tol)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

class RecognizeTest : public CurveTest {
protected:
    GkBSplineCurve* Arc(double radius, double startAngle, double endAngle,
                        const GkVector3d& centre = GkVector3d(0.0, 0.0, 0.0))
    {
        GkAxis2Placement placement;
        placement.SetCanonical(centre, GkVector3d(1.0, 0.0, 0.0), GkVector3d(0.0, 1.0, 0.0));
        GkBSplineCurve* out = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, radius, startAngle, endAngle,
                                                             (GkNurbCircleParam)0, out));
        return out;
    }
    // A single cubic span from its control points.
    GkBSplineCurve* Bezier(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c, const GkVector3d& d)
    {
        return Curve({P3(a.x, a.y, a.z), P3(b.x, b.y, b.z), P3(c.x, c.y, c.z), P3(d.x, d.y, d.z)}, 3,
                     Clamped(3, {}));
    }
};

// ---------------------------------------------------------------------------
// Fair blend derivatives

struct FairCase {
    const char* name;
    GkVector3d p1, t0, t1;
    double length; // expected length of both faired tangents
};

TEST_F(RecognizeTest, FairBlendTangentLengthsFollowTheConfiguration)
{
    double const x = 2.0 - std::sqrt(2.0);
    FairCase const cases[] = {
        {"straight", GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), 1.0},
        {"s-shape", GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 1, 0), 1.0},
        {"backwards", GkVector3d(1, 0, 0), GkVector3d(-1, 0, 0), GkVector3d(-1, 0, 0), 3.0},
        {"u-turn", GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, -1, 0), 3.0},
        {"quarter", GkVector3d(1, 1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 3.0 * x},
        // The tangents' own lengths do not matter, only their directions.
        {"quarter long", GkVector3d(1, 1, 0), GkVector3d(7, 0, 0), GkVector3d(0, 0.25, 0), 3.0 * x},
    };
    for (FairCase const& fc : cases) {
        SCOPED_TRACE(fc.name);
        GkTA<GkVector3d> pts(ctx), tan(ctx);
        pts.Add(GkVector3d(0, 0, 0));
        pts.Add(fc.p1);
        tan.Add(fc.t0);
        tan.Add(fc.t1);
        ASSERT_EQ(1000, GkBSplineCurve::FairBlendCurveDerivatives(pts, tan, nullptr, 0));
        EXPECT_NEAR(fc.length, tan[0].Length(), 1e-12);
        EXPECT_NEAR(fc.length, tan[1].Length(), 1e-12);
        // Directions are kept.
        EXPECT_NEAR(0.0, (tan[0] * fc.t0).Length(), 1e-12);
        EXPECT_GT(tan[0].Dot(fc.t0), 0.0);
        EXPECT_GT(tan[1].Dot(fc.t1), 0.0);
    }
}

TEST_F(RecognizeTest, FairBlendShortensForHigherDerivatives)
{
    double const x = 2.0 - std::sqrt(2.0);
    GkTA<GkVector3d> pts(ctx), tan(ctx), d2(ctx), d4(ctx), d3(ctx);
    pts.Add(GkVector3d(0, 0, 0));
    pts.Add(GkVector3d(1, 1, 0));
    tan.Add(GkVector3d(2, 0, 0));
    tan.Add(GkVector3d(0, 2, 0));
    GkTA<GkVector3d> tan4(tan), tan3(tan);
    d2.Add(GkVector3d(1, 0, 0));
    d2.Add(GkVector3d(0, 1, 0));
    ASSERT_EQ(1000, GkBSplineCurve::FairBlendCurveDerivatives(pts, tan, &d2, 0));
    double const a = 3.0 * x / 2.0; // factor without derivatives
    EXPECT_NEAR(3.0 * x * 0.8, tan[0].Length(), 1e-12);
    EXPECT_NEAR(a * a * 0.64, d2[0].Length(), 1e-12);
    EXPECT_NEAR(a * a * 0.64, d2[1].Length(), 1e-12);

    for (int i = 0; i < 4; ++i)
        d4.Add(GkVector3d(0, 0, 1));
    ASSERT_EQ(1000, GkBSplineCurve::FairBlendCurveDerivatives(pts, tan4, &d4, 0));
    double const b = a * 0.75;
    EXPECT_NEAR(3.0 * x * 0.75, tan4[1].Length(), 1e-12);
    EXPECT_NEAR(b * b, d4[1].z, 1e-12);
    EXPECT_NEAR(b * b * b, d4[3].z, 1e-12);

    // Three entries: no factor, derivatives untouched.
    for (int i = 0; i < 3; ++i)
        d3.Add(GkVector3d(0, 0, 1));
    ASSERT_EQ(1000, GkBSplineCurve::FairBlendCurveDerivatives(pts, tan3, &d3, 0));
    EXPECT_NEAR(3.0 * x, tan3[0].Length(), 1e-12);
    EXPECT_EQ(1.0, d3[2].z);
}

TEST_F(RecognizeTest, FairBlendNoCrossingPullsTheInnerPointBack)
{
    // The end tangent line at (1, 0, 0) along (2, -1, 0) crosses x = 0 at
    // y = 0.5; the first inner control point (0, x, 0) lies beyond it, so both
    // tangents shrink until it sits on that line: length 3 * 0.5.
    GkTA<GkVector3d> pts(ctx), tan(ctx);
    pts.Add(GkVector3d(0, 0, 0));
    pts.Add(GkVector3d(1, 0, 0));
    tan.Add(GkVector3d(0, 1, 0));
    tan.Add(GkVector3d(2, -1, 0));
    GkTA<GkVector3d> free(tan);
    ASSERT_EQ(1000, GkBSplineCurve::FairBlendCurveDerivatives(pts, free, nullptr, 0));
    EXPECT_GT(free[0].Length(), 1.7);
    ASSERT_EQ(1000, GkBSplineCurve::FairBlendCurveDerivatives(pts, tan, nullptr, 1));
    EXPECT_NEAR(1.5, tan[0].Length(), 1e-12);
    EXPECT_NEAR(1.5, tan[1].Length(), 1e-12);
}

TEST_F(RecognizeTest, FairBlendRefusesWrongSizesAndLeavesZeroTangents)
{
    GkTA<GkVector3d> one(ctx), pts(ctx), tan(ctx);
    one.Add(GkVector3d(0, 0, 0));
    pts.Add(GkVector3d(0, 0, 0));
    pts.Add(GkVector3d(1, 0, 0));
    tan.Add(GkVector3d(0, 0, 0));
    tan.Add(GkVector3d(0, 5, 0));
    EXPECT_EQ(1001, GkBSplineCurve::FairBlendCurveDerivatives(one, tan, nullptr, 0));
    EXPECT_EQ(1001, GkBSplineCurve::FairBlendCurveDerivatives(pts, one, nullptr, 0));
    EXPECT_EQ(1000, GkBSplineCurve::FairBlendCurveDerivatives(pts, tan, nullptr, 0));
    EXPECT_EQ(0.0, tan[0].Length());
    EXPECT_EQ(5.0, tan[1].y);
}

TEST_F(RecognizeTest, FairBlendCurveJoinsThePoints)
{
    GkBSplineCurve* out = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateFairBlendCurve(ctx, 1.0, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0),
                                                          GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), nullptr, 0,
                                                          out));
    CurvePtr keep(out);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(3u, out->GetDegree());
    GkExtent1d const n = out->GetNaturalInterval();
    ExpectNear(GkVector3d(0, 0, 0), At(*out, n.GetMin()), 1e-12);
    ExpectNear(GkVector3d(1, 1, 0), At(*out, n.GetMax()), 1e-12);

    // Second derivatives raise the blend to degree 5, third ones to 7.
    for (unsigned long n : {2ul, 4ul}) {
        GkTA<GkVector3d> d(ctx);
        for (unsigned long i = 0; i < n; ++i)
            d.Add(GkVector3d(0, 0, 0));
        GkBSplineCurve* higher = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateFairBlendCurve(ctx, 1.0, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0),
                                                              GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), &d, 0,
                                                              higher));
        CurvePtr keepHigher(higher);
        ASSERT_NE(nullptr, higher);
        EXPECT_EQ(n == 2 ? 5u : 7u, higher->GetDegree());
        ExpectNear(GkVector3d(1, 1, 0), At(*higher, higher->GetNaturalInterval().GetMax()), 1e-12);
    }

    GkTA<GkVector3d> d3(ctx);
    for (int i = 0; i < 3; ++i)
        d3.Add(GkVector3d(0, 0, 1));
    GkBSplineCurve* none = nullptr;
    EXPECT_EQ(1001, GkBSplineCurve::CreateFairBlendCurve(ctx, 1.0, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0),
                                                          GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), &d3, 0, none));
    EXPECT_EQ(nullptr, none);
}

// ---------------------------------------------------------------------------
// Fillet cross sections

struct SectionResult {
    long status = 0;
    int flag = -1;
    unsigned long kind = 99;
    double chord = -7.0, radius = -7.0, scale = -7.0;
    GkAxis2Placement placement;
};

SectionResult Section(const GkBSplineCurve& c, GkContext& ctx, double tol)
{
    SectionResult r;
    r.placement.SetCanonical(GkVector3d(9, 9, 9), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    r.status = c.TestForFilletCrossSection(ctx, tol, r.flag, r.kind, r.chord, r.radius, r.scale, &r.placement);
    return r;
}

TEST_F(RecognizeTest, SectionPointLineAndArcs)
{
    std::unique_ptr<GkBSplineCurve, CurveDeleter> point(
        Curve({P3(1, 2, 3), P3(1, 2, 3), P3(1, 2, 3), P3(1, 2, 3)}, 3, Clamped(3, {})));
    SectionResult r = Section(*point, ctx, 1e-6);
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(1, r.flag);
    EXPECT_EQ(10u, r.kind);
    EXPECT_EQ(-7.0, r.chord); // not written for a point
    EXPECT_EQ(0.0, r.radius);
    EXPECT_EQ(1.0, r.scale);

    std::unique_ptr<GkBSplineCurve, CurveDeleter> line(
        Curve({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(3, 0, 0)}, 3, Clamped(3, {})));
    r = Section(*line, ctx, 1e-6);
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(1, r.flag);
    EXPECT_EQ(2u, r.kind);
    EXPECT_DOUBLE_EQ(3.0, r.chord);

    std::unique_ptr<GkBSplineCurve, CurveDeleter> arc(Arc(2.0, 0.0, 90.0, GkVector3d(1, 1, 0)));
    r = Section(*arc, ctx, 1e-6);
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(1, r.flag);
    EXPECT_EQ(0u, r.kind);
    EXPECT_NEAR(2.0, r.radius, 1e-9);
    EXPECT_NEAR(2.0 * std::sqrt(2.0), r.chord, 1e-12);
    ExpectNear(GkVector3d(1, 1, 0), r.placement.GetOrigin(), 1e-9);
    ExpectNear(GkVector3d(1, 0, 0), r.placement.GetXAxis(), 1e-9);

    // The same quarter circle as a non-rational cubic; the circle that the
    // recogniser fits through its first 30 percent strays by about 6e-3.
    double const k = 0.5522847498 * 2.0;
    std::unique_ptr<GkBSplineCurve, CurveDeleter> approx(
        Bezier(GkVector3d(3, 1, 0), GkVector3d(3, 1 + k, 0), GkVector3d(1 + k, 3, 0), GkVector3d(1, 3, 0)));
    r = Section(*approx, ctx, 1e-2);
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(1, r.flag);
    EXPECT_EQ(1u, r.kind);
    EXPECT_NEAR(2.0, r.radius, 1e-2);
    // Within a tighter tolerance it is no arc, but it rebuilds from its ends.
    r = Section(*approx, ctx, 1e-3);
    EXPECT_EQ(1, r.flag);
    EXPECT_EQ(3u, r.kind);
}

TEST_F(RecognizeTest, SectionSingleCubicBlend)
{
    // The faired quarter turn: legs of length x = 2 - sqrt 2.
    double const x = 2.0 - std::sqrt(2.0);
    struct {
        double stretch;  // end tangents stretched by this factor
        double expected; // tangent scale
    } const cases[] = {{1.0, 1.0}, {2.0, 2.0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stretch);
        double const l = x * c.stretch;
        std::unique_ptr<GkBSplineCurve, CurveDeleter> blend(
            Bezier(GkVector3d(0, 0, 0), GkVector3d(l, 0, 0), GkVector3d(1, 1 - l, 0), GkVector3d(1, 1, 0)));
        SectionResult r = Section(*blend, ctx, 1e-6);
        EXPECT_EQ(1000, r.status);
        EXPECT_EQ(1, r.flag);
        EXPECT_EQ(3u, r.kind);
        EXPECT_NEAR(c.expected, r.scale, 1e-9);
        EXPECT_NEAR(std::sqrt(2.0), r.chord, 1e-12);
        // The circle tangent to both ends: centre (0, 1, 0), radius 1.
        EXPECT_NEAR(1.0, r.radius, 1e-9);
        ExpectNear(GkVector3d(0, 1, 0), r.placement.GetOrigin(), 1e-9);
    }
}

TEST_F(RecognizeTest, SectionSingleCubicThatFailsIsNotASection)
{
    // Unequal stretch at the two ends: the averaged scale cannot rebuild it,
    // and a single cubic span is not tried at higher degrees.
    double const x = 2.0 - std::sqrt(2.0);
    std::unique_ptr<GkBSplineCurve, CurveDeleter> blend(
        Bezier(GkVector3d(0, 0, 0), GkVector3d(x, 0, 0), GkVector3d(1, 1 - 3 * x, 0), GkVector3d(1, 1, 0)));
    SectionResult r = Section(*blend, ctx, 1e-6);
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(0, r.flag);
    EXPECT_EQ(99u, r.kind);
    EXPECT_EQ(1.0, r.scale);
}

TEST_F(RecognizeTest, SectionWithVanishingEndDerivativeIsNotABlend)
{
    // The first two control points coincide: no start tangent to fair.
    std::unique_ptr<GkBSplineCurve, CurveDeleter> c(
        Bezier(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(1, 2, 0), GkVector3d(3, 0, 0)));
    SectionResult r = Section(*c, ctx, 1e-6);
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(0, r.flag);
    EXPECT_EQ(1.0, r.scale);
    EXPECT_DOUBLE_EQ(3.0, r.chord);
    EXPECT_EQ(0.0, r.radius); // no circle is tangent to a missing direction
    ExpectNear(GkVector3d(0, 0, 0), r.placement.GetOrigin(), 0.0); // default placement
}

TEST_F(RecognizeTest, SectionGeneralCurveRebuiltAsCubic)
{
    // The faired quarter turn with an extra knot is no longer a single span.
    double const x = 2.0 - std::sqrt(2.0);
    std::unique_ptr<GkBSplineCurve, CurveDeleter> blend(
        Bezier(GkVector3d(0, 0, 0), GkVector3d(x, 0, 0), GkVector3d(1, 1 - x, 0), GkVector3d(1, 1, 0)));
    ASSERT_EQ(1000, blend->InsertOneKnot(0.5, 1));
    ASSERT_EQ(5u, blend->GetNumberControlPoints());
    SectionResult r = Section(*blend, ctx, 1e-6);
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(1, r.flag);
    EXPECT_EQ(3u, r.kind);
    EXPECT_NEAR(1.0, r.scale, 1e-9);
}

TEST_F(RecognizeTest, SectionGeneralCurveRebuiltAtHigherDegree)
{
    // Fair blends with vanishing higher end derivatives, cut into two spans:
    // the cubic test misses them, their own degree rebuilds them.
    for (unsigned long n : {2ul, 4ul}) {
        SCOPED_TRACE(n);
        GkTA<GkVector3d> d(ctx);
        for (unsigned long i = 0; i < n; ++i)
            d.Add(GkVector3d(0, 0, 0));
        GkBSplineCurve* blend = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateFairBlendCurve(ctx, 1.0, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0),
                                                              GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), &d, 0,
                                                              blend));
        CurvePtr keep(blend);
        GkExtent1d const nat = blend->GetNaturalInterval();
        ASSERT_EQ(1000, blend->InsertOneKnot(nat.Evaluate(0.5), 1));
        SectionResult r = Section(*blend, ctx, 1e-6);
        EXPECT_EQ(1000, r.status);
        EXPECT_EQ(1, r.flag);
        EXPECT_EQ(n == 2 ? 4u : 5u, r.kind);
        EXPECT_NEAR(1.0, r.scale, 1e-9);
    }
}

TEST_F(RecognizeTest, SectionGeneralCurveThatMatchesNothing)
{
    // Several spans of a wavy cubic: every blend degree is tried and none fits.
    std::unique_ptr<GkBSplineCurve, CurveDeleter> wavy(Cubic(false));
    SectionResult r = Section(*wavy, ctx, 1e-6);
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(0, r.flag);
    EXPECT_EQ(99u, r.kind);
    EXPECT_EQ(1.0, r.scale);
    GkVector3d s, e;
    ASSERT_EQ(1000, wavy->GetEnds(s, e, nullptr, nullptr));
    EXPECT_DOUBLE_EQ((s - e).Length(), r.chord);
}

// ---------------------------------------------------------------------------
// Conversion to analytic curves

TEST_F(RecognizeTest, AnalyticLineFromTwoPointCurve)
{
    // Knots on [2, 4] so that the line's parameter offset matters.
    std::unique_ptr<GkBSplineCurve, CurveDeleter> c(Curve({P3(1, 1, 0), P3(4, 5, 0)}, 1, Clamped(1, {}, 2.0, 4.0)));
    GkCurve* out = nullptr;
    ASSERT_EQ(1000, c->CreateAnalyticCurve(ctx, GkExtent1d(2.0, 4.0), out));
    CurvePtr keep(out);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(14010, out->GetType());
    ExpectNear(GkVector3d(1, 1, 0), At(*out, 2.0), 1e-12);
    ExpectNear(GkVector3d(2.5, 3, 0), At(*out, 3.0), 1e-12);
    ExpectNear(GkVector3d(4, 5, 0), At(*out, 4.0), 1e-12);

    // Over half the interval the line built from the whole curve misses.
    GkCurve* half = nullptr;
    EXPECT_EQ(1000, c->CreateAnalyticCurve(ctx, GkExtent1d(2.0, 3.0), half));
    EXPECT_EQ(nullptr, half);
}

// A two-point curve is a line whether the recognition tolerance is wide of
// the coordinates' size (the line read from the ends) or narrow of it (a
// long line whose middle lies near the origin, tested along its samples).
TEST_F(RecognizeTest, AnalyticLineFromTwoPointCurvesOfAnySize)
{
    struct Case {
        GkVector3d a, b;
        double t0, t1;
    };
    Case const cases[] = {
        {GkVector3d(10.2, -0.2, 3.0), GkVector3d(10.2, 10.2, 3.0), 0.0, 1.0},
        {GkVector3d(1e4, 1e4, -1e4), GkVector3d(1e4 + 1e-3, 1e4, -1e4), -5.0, 7.0},
        {GkVector3d(-1000.0, 0.0, 0.0), GkVector3d(1000.0, 1e-3, 0.0), 0.0, 1.0},
        {GkVector3d(-3e5, -3e5, 2.0), GkVector3d(2e5, 2e5, 2.0), 1e-3, 2e-3},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GkBSplineCurve, CurveDeleter> curve(
            Curve({P3(c.a.x, c.a.y, c.a.z), P3(c.b.x, c.b.y, c.b.z)}, 1, Clamped(1, {}, c.t0, c.t1)));
        GkCurve* out = nullptr;
        ASSERT_EQ(1000, curve->CreateAnalyticCurve(ctx, GkExtent1d(c.t0, c.t1), out));
        CurvePtr keep(out);
        ASSERT_NE(nullptr, out) << c.a.x;
        EXPECT_EQ(14010, out->GetType());
        double const size = 1.0 + c.a.GetMaxDimension() + c.b.GetMaxDimension();
        for (double f : {0.0, 0.3, 1.0})
            ExpectNear(At(*curve, c.t0 + f * (c.t1 - c.t0)), At(*out, c.t0 + f * (c.t1 - c.t0)), 1e-12 * size);
    }
}

// The line read from the ends of a linear span is the sampled test's answer
// bit for bit: for polynomial spans and rational ones of equal weights (the
// straight sides of quarter cylinders carry unit weights), which it reads
// from the ends, and for unequal weights, which it leaves to the test.
TEST_F(RecognizeTest, LineFromEndsIsTheSampledTestsAnswer)
{
    struct Case {
        GkVector3d a, b;
        double w0, w1; // 0: polynomial
        double t0, t1;
        double tolerance;
    };
    Case const cases[] = {
        {GkVector3d(1.2, -1.0, 1.2), GkVector3d(1.2, 1.0, 1.2), 0.0, 0.0, 0.0, 1.0, 3e-12},
        {GkVector3d(1.2, -1.0, 1.2), GkVector3d(1.2, 1.0, 1.2), 1.0, 1.0, 0.0, 1.0, 3e-12},
        {GkVector3d(-0.2, 0.3, 2.2), GkVector3d(0.7, 0.3, 2.2), 1.0, 1.0, 2.0, 5.0, 1e-6},
        {GkVector3d(1e4, 1e4, -1e4), GkVector3d(1e4 + 1e-3, 1e4, -1e4), 2.5, 2.5, -5.0, 7.0, 1e-7},
        {GkVector3d(0.0, 0.0, 0.0), GkVector3d(3.0, 4.0, 0.0), 0.7071067811865476, 0.7071067811865476, 0.0, 1.0,
         1e-12},
        {GkVector3d(0.0, 0.0, 0.0), GkVector3d(3.0, 4.0, 0.0), 1.0, 3.0, 0.0, 1.0, 1e-12},
        {GkVector3d(-3e5, -3e5, 2.0), GkVector3d(2e5, 2e5, 2.0), 1.0, 1.0, 1e-3, 2e-3, 1e-8},
    };
    for (const Case& c : cases) {
        std::vector<qd_cpoint> points;
        if (c.w0 == 0.0)
            points = {P3(c.a.x, c.a.y, c.a.z), P3(c.b.x, c.b.y, c.b.z)};
        else
            points = {W3(c.a.x, c.a.y, c.a.z, c.w0), W3(c.b.x, c.b.y, c.b.z, c.w1)};
        std::unique_ptr<GkBSplineCurve, CurveDeleter> curve(Curve(points, 1, Clamped(1, {}, c.t0, c.t1)));
        ASSERT_EQ(c.w0 != 0.0 ? 1 : 0, curve->IsRational());
        GkVector3d p1, v1, p2, v2;
        int const sampled = curve->IsLine(10, c.tolerance, p1, v1);
        int const fromEnds = gkbsc_IsLineFromEnds(*curve, 10, c.tolerance, 1e-13, p2, v2);
        EXPECT_EQ(1, sampled) << c.a.x << " " << c.w1;
        ASSERT_EQ(sampled, fromEnds) << c.a.x << " " << c.w1;
        double const one[6] = {p1.x, p1.y, p1.z, v1.x, v1.y, v1.z};
        double const two[6] = {p2.x, p2.y, p2.z, v2.x, v2.y, v2.z};
        EXPECT_EQ(0, std::memcmp(one, two, sizeof one)) << c.a.x << " " << c.w1;
    }
}

// The arc test samples a curve of the class itself by its own steps; a kind
// derived from the class samples it through EvaluatePoint. Both must give the
// same answer to the bit, with as many evaluations counted, on arcs of one
// and of many spans, at knots and between them, in the plane and in space,
// and on curves that are no arcs.
TEST_F(RecognizeTest, ArcTestOfTheClassIsTheTestOfAKindDerivedFromIt)
{
    struct Case {
        double radius, a0, a1;
        unsigned long dimension;
        GkVector3d centre;
    };
    Case const arcs[] = {
        {1.0, 0.0, 90.0, 3, GkVector3d(0.0, 0.0, 0.0)},       {1.0, 30.0, 250.0, 3, GkVector3d(1.5, -2.25, 0.75)},
        {1.0, 0.0, 360.0, 3, GkVector3d(0.0, 0.0, 0.0)},      {1e-3, 10.0, 350.0, 3, GkVector3d(-3.1, 0.7, 10.3)},
        {250.0, 0.0, 180.0, 3, GkVector3d(1e3, 0.0, -5.0)},   {2.0, 0.0, 360.0, 2, GkVector3d(0.5, 0.25, 0.0)},
        {0.75, 45.0, 135.0, 2, GkVector3d(0.0, 0.0, 0.0)},
    };
    std::vector<std::unique_ptr<GkBSplineCurve, CurveDeleter>> curves;
    for (const Case& c : arcs) {
        GkAxis2Placement placement;
        placement.SetCanonical(c.centre, GkVector3d(1.0, 0.0, 0.0), GkVector3d(0.0, 1.0, 0.0));
        GkBSplineCurve* out = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, c.dimension, placement, c.radius, c.a0, c.a1,
                                                             (GkNurbCircleParam)0, out))
            << c.radius << " " << c.a0 << " " << c.a1;
        curves.emplace_back(out);
    }
    // No arcs: a cubic either way, a straight quadratic, and a quadratic
    // whose weights make it no circle.
    curves.emplace_back(Cubic(false));
    curves.emplace_back(Cubic(true));
    curves.emplace_back(Curve({P3(0, 0, 0), P3(1, 1, 1), P3(2, 2, 2)}, 2, Clamped(2, {})));
    curves.emplace_back(Curve({W3(1, 0, 0, 1), W3(1, 1, 0, 0.9), W3(0, 1, 0, 1)}, 2, Clamped(2, {})));
    int arcsFound = 0;
    for (const auto& plain : curves) {
        std::unique_ptr<GkBSplineCurve, CurveDeleter> derived(
            new (ctx) NoticeProbe(plain->GetDim(), plain->GetQdNurbPointer()));
        for (unsigned long samples : {3ul, 5ul, 8ul, 20ul}) {
            for (double tolerance : {1e-9, 1e-6}) {
                GkAxis2Placement p1, p2;
                double r1 = -1.0, r2 = -1.0, s1 = -1.0, s2 = -1.0, e1 = -1.0, e2 = -1.0;
                int d1 = -1, d2 = -1;
                uint32_t const before = gkcurv_GetCurveEvalCount();
                int const one = plain->IsArc(samples, tolerance, p1, r1, s1, e1, &d1);
                uint32_t const middle = gkcurv_GetCurveEvalCount();
                int const two = derived->IsArc(samples, tolerance, p2, r2, s2, e2, &d2);
                uint32_t const after = gkcurv_GetCurveEvalCount();
                ASSERT_EQ(one, two) << plain->GetDegree() << " " << samples;
                EXPECT_EQ(d1, d2);
                EXPECT_EQ(middle - before, after - middle) << samples;
                double const a[12] = {r1, s1, e1, p1.GetOrigin().x, p1.GetOrigin().y, p1.GetOrigin().z,
                                      p1.GetXAxis().x, p1.GetXAxis().y, p1.GetXAxis().z, p1.GetYAxis().x,
                                      p1.GetYAxis().y, p1.GetYAxis().z};
                double const b[12] = {r2, s2, e2, p2.GetOrigin().x, p2.GetOrigin().y, p2.GetOrigin().z,
                                      p2.GetXAxis().x, p2.GetXAxis().y, p2.GetXAxis().z, p2.GetYAxis().x,
                                      p2.GetYAxis().y, p2.GetYAxis().z};
                EXPECT_EQ(0, std::memcmp(a, b, sizeof a)) << samples << " " << tolerance;
                arcsFound += one;
            }
        }
    }
    // Every circle is found at every count of samples and tolerance.
    EXPECT_EQ(7 * 4 * 2, arcsFound);
}

// Read from the ends, the line starts at the point the curve's own first
// order evaluation gives at its start, bit for bit (a -0 coordinate
// included), and the test counts the evaluations that evaluation and the
// end point make. A start derivative too short to trust is left to the
// sampled test.
TEST_F(RecognizeTest, LineFromEndsStartsAtTheEvaluatedStart)
{
    struct Case {
        GkVector3d a, b;
        double w; // 0: polynomial
        double t0, t1;
        int fromEnds; // 0: the sampled test answers
    };
    Case const cases[] = {
        {GkVector3d(-0.0, 0.1, 0.3), GkVector3d(0.7, -0.0, 0.3), 0.0, 0.0, 1.0, 1},
        {GkVector3d(-0.0, 0.1, 0.3), GkVector3d(0.7, -0.0, 0.3), 1.0, 0.0, 1.0, 1},
        {GkVector3d(1e2, -1e2, 0.1), GkVector3d(1e2 + 1e-3, -1e2, 0.3), 2.5, -5.0, 7.0, 1},
        {GkVector3d(0.3, 0.1, 0.7), GkVector3d(-0.3, 0.9, 0.1), 0.7071067811865476, 1.3, 1.9, 1},
        {GkVector3d(1.0, 2.0, 3.0), GkVector3d(1.0 + 1e-7, 2.0, 3.0), 1.0, 0.0, 1.0, 0},
        {GkVector3d(1.0, 2.0, 3.0), GkVector3d(1.0 + 1e-7, 2.0, 3.0), 0.0, 0.0, 1.0, 0},
    };
    for (const Case& c : cases) {
        std::vector<qd_cpoint> points;
        if (c.w == 0.0)
            points = {P3(c.a.x, c.a.y, c.a.z), P3(c.b.x, c.b.y, c.b.z)};
        else
            points = {W3(c.a.x, c.a.y, c.a.z, c.w), W3(c.b.x, c.b.y, c.b.z, c.w)};
        std::unique_ptr<GkBSplineCurve, CurveDeleter> curve(Curve(points, 1, Clamped(1, {}, c.t0, c.t1)));
        GkVector3d pd[2], end;
        ASSERT_EQ(1000, curve->Evaluate(c.t0, 1, 0, pd));
        ASSERT_EQ(1000, curve->EvaluatePoint(c.t1, end));
        GkVector3d point, vector;
        uint32_t const before = gkcurv_GetCurveEvalCount();
        int const line = gkbsc_IsLineFromEnds(*curve, 10, 1e-9, 1e-13, point, vector);
        uint32_t const evaluations = gkcurv_GetCurveEvalCount() - before;
        EXPECT_EQ(1, line) << c.a.x << " " << c.w;
        if (!c.fromEnds) {
            GkVector3d p, v;
            ASSERT_EQ(1, curve->IsLine(10, 1e-9, p, v));
            double const one[6] = {p.x, p.y, p.z, v.x, v.y, v.z};
            double const two[6] = {point.x, point.y, point.z, vector.x, vector.y, vector.z};
            EXPECT_EQ(0, std::memcmp(one, two, sizeof one)) << c.a.x << " " << c.w;
            continue;
        }
        EXPECT_EQ(2u, evaluations) << c.a.x << " " << c.w;
        GkVector3d const span = end - pd[0];
        double const one[6] = {pd[0].x, pd[0].y, pd[0].z, span.x, span.y, span.z};
        double const two[6] = {point.x, point.y, point.z, vector.x, vector.y, vector.z};
        EXPECT_EQ(0, std::memcmp(one, two, sizeof one)) << c.a.x << " " << c.w;
    }
}

TEST_F(RecognizeTest, AnalyticCircleFromRationalArc)
{
    std::unique_ptr<GkBSplineCurve, CurveDeleter> arc(Arc(2.0, 0.0, 90.0, GkVector3d(1, 1, 0)));
    GkExtent1d const n = arc->GetNaturalInterval();
    GkCurve* out = nullptr;
    ASSERT_EQ(1000, arc->CreateAnalyticCurve(ctx, n, out));
    CurvePtr keep(out);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(14021, out->GetType());
    EXPECT_NEAR(2.0, static_cast<GkCircle*>(out)->GetXRadius(), 1e-9);
    for (double f : {0.0, 0.3, 0.5, 1.0}) {
        double const t = n.Evaluate(f);
        GkVector3d const p = At(*out, t);
        ExpectNear(At(*arc, t), p, 1e-12);
        EXPECT_NEAR(2.0, (p - GkVector3d(1, 1, 0)).Length(), 1e-12);
    }
}

TEST_F(RecognizeTest, AnalyticCircleOverPartKeepsTheTrimmedRecord)
{
    std::unique_ptr<GkBSplineCurve, CurveDeleter> arc(Arc(1.0, 0.0, 180.0));
    GkExtent1d const n = arc->GetNaturalInterval();
    GkExtent1d const part(n.Evaluate(0.0), n.Evaluate(0.5));
    GkCurve* out = nullptr;
    ASSERT_EQ(1000, arc->CreateAnalyticCurve(ctx, part, out));
    CurvePtr keep(out);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(14021, out->GetType());
    // The circle stands for the part only.
    GkExtent1d const got = out->GetNaturalInterval();
    EXPECT_NEAR(part.GetMin(), got.GetMin(), 1e-12);
    EXPECT_NEAR(part.GetMax(), got.GetMax(), 1e-12);
    ExpectNear(At(*arc, part.GetMax()), At(*out, got.GetMax()), 1e-12);
    ExpectNear(At(*arc, part.Evaluate(0.5)), At(*out, part.Evaluate(0.5)), 1e-12);
}

// The circle made from an arc carries the same polar conversion, to the
// bit, as one that fits the arc to the record itself: over the whole arc and
// over a part of it (whose fit is not the whole curve's).
TEST_F(RecognizeTest, AnalyticCircleConversionEqualsOneFittedAfresh)
{
    struct Case {
        double radius, a0, a1;
        GkVector3d centre;
        double from, to; // fractions of the natural interval
    };
    const Case cases[] = {
        {2.0, 0.0, 90.0, GkVector3d(1, 1, 0), 0.0, 1.0},
        {1.0, 0.0, 180.0, GkVector3d(0, 0, 0), 0.0, 0.5},
        {0.5, 30.0, 300.0, GkVector3d(-3, 2, 7), 0.25, 1.0},
        {3.0, 0.0, 360.0, GkVector3d(0, 0, 5), 0.0, 1.0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GkBSplineCurve, CurveDeleter> arc(Arc(c.radius, c.a0, c.a1, c.centre));
        GkExtent1d const n = arc->GetNaturalInterval();
        GkCurve* out = nullptr;
        ASSERT_EQ(1000, arc->CreateAnalyticCurve(ctx, GkExtent1d(n.Evaluate(c.from), n.Evaluate(c.to)), out));
        CurvePtr keep(out);
        ASSERT_NE(nullptr, out);
        ASSERT_EQ(14021, out->GetType());
        const GkCircle& made = *static_cast<GkCircle*>(out);
        GkAxis2Placement position;
        double radius = 0.0;
        ASSERT_EQ(1000, made.GetCanonical(position, radius));
        CurvePtr fresh(new (ctx) GkCircle(position.GetOrigin(), position.GetXAxis(), position.GetYAxis(),
                                          *made.GetAnalDomain(), radius, 3));
        ASSERT_EQ(1000, static_cast<GkCircle*>(fresh.get())->SetFromQdNurb(3, made.GetQdNurbPointer()));
        const GkPolarConversion& mine = made.GetPolarConversion();
        const GkPolarConversion& theirs = static_cast<GkCircle*>(fresh.get())->GetPolarConversion();
        ASSERT_EQ(1, theirs.IsPolarConversionPossible());
        EXPECT_EQ(1, mine.IsPolarConversionPossible());
        ASSERT_EQ(theirs.GetAngles().GetSize(), mine.GetAngles().GetSize());
        ASSERT_EQ(theirs.GetExactFlags().GetSize(), mine.GetExactFlags().GetSize());
        for (unsigned long i = 0; i < theirs.GetAngles().GetSize(); ++i) {
            EXPECT_EQ(theirs.GetKnots()[i], mine.GetKnots()[i]) << c.a1 << " knot " << i;
            EXPECT_EQ(theirs.GetAngles()[i], mine.GetAngles()[i]) << c.a1 << " angle " << i;
        }
        for (unsigned long i = 0; i < theirs.GetExactFlags().GetSize(); ++i)
            EXPECT_EQ(theirs.GetExactFlags()[i], mine.GetExactFlags()[i]);
    }
}

TEST_F(RecognizeTest, NoAnalyticFormForSmallArcsAndOtherCurves)
{
    std::unique_ptr<GkBSplineCurve, CurveDeleter> small(Arc(1.0, 0.0, 3.0));
    std::unique_ptr<GkBSplineCurve, CurveDeleter> quad(
        Curve({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0)}, 2, Clamped(2, {})));
    std::unique_ptr<GkBSplineCurve, CurveDeleter> cubicLine(
        Curve({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(3, 0, 0)}, 3, Clamped(3, {})));
    for (GkBSplineCurve* c : {small.get(), quad.get(), cubicLine.get()}) {
        GkCurve* out = reinterpret_cast<GkCurve*>(0x1);
        EXPECT_EQ(1000, c->CreateAnalyticCurve(ctx, c->GetNaturalInterval(), out));
        EXPECT_EQ(nullptr, out);
    }
}

// Everything a conversion hands back, in bits: the kind, the circle's
// placement, radius and interval, points along it and its polar conversion.
std::vector<double> Conversion(const GkBSplineCurve& curve, GkContext& ctx)
{
    GkCurve* out = nullptr;
    EXPECT_EQ(1000, curve.CreateAnalyticCurve(ctx, curve.GetNaturalInterval(), out));
    CurvePtr keep(out);
    if (!out)
        return {-1.0};
    std::vector<double> bits = {(double)out->GetType()};
    if (out->GetType() != 14021)
        return bits;
    const GkCircle& circle = *static_cast<GkCircle*>(out);
    GkAxis2Placement position;
    double radius = 0.0;
    EXPECT_EQ(1000, circle.GetCanonical(position, radius));
    for (const GkVector3d& v : {position.GetOrigin(), position.GetXAxis(), position.GetYAxis()})
        bits.insert(bits.end(), {v.x, v.y, v.z});
    GkExtent1d const n = out->GetNaturalInterval();
    bits.insert(bits.end(), {radius, n.GetMin(), n.GetMax()});
    for (double f : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
        GkVector3d const p = At(*out, n.Evaluate(f));
        bits.insert(bits.end(), {p.x, p.y, p.z});
    }
    const GkPolarConversion& polar = circle.GetPolarConversion();
    for (unsigned long i = 0; i < polar.GetAngles().GetSize(); ++i)
        bits.insert(bits.end(), {polar.GetKnots()[i], polar.GetAngles()[i]});
    bits.push_back((double)polar.GetExactFlags().GetSize());
    for (unsigned long i = 0; i < polar.GetExactFlags().GetSize(); ++i)
        bits.push_back((double)polar.GetExactFlags()[i]);
    return bits;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Inside an arc scope every conversion is the one made outside it, to the
// bit: for curves made again with the same record, for curves a single bit
// of the record apart, for rational quadratics that are no circle, and past
// the number of tests the scope keeps.
TEST_F(RecognizeTest, AnalyticCircleInsideAnArcScopeIsTheOneMadeOutside)
{
    struct Make {
        double radius, a0, a1;
        GkVector3d centre;
        int nudge; // 1: the middle control point's x one bit up; 2: its weight
    };
    std::vector<Make> makes = {
        {2.0, 0.0, 90.0, GkVector3d(1, 1, 0), 0},   {2.0, 0.0, 90.0, GkVector3d(1, 1, 0), 1},
        {2.0, 0.0, 90.0, GkVector3d(1, 1, 0), 2},   {0.5, 30.0, 300.0, GkVector3d(-3, 2, 7), 0},
        {1.0, 0.0, 180.0, GkVector3d(0, 0, 0), 0},  {3.0, 0.0, 360.0, GkVector3d(0, 0, 5), 0},
        {1.0, 0.0, 3.0, GkVector3d(0, 0, 0), 0},
    };
    for (int i = 0; i < 270; ++i)
        makes.push_back({1.0 + i / 64.0, 10.0, 100.0 + i / 4.0, GkVector3d(0.25 * i, 0, 1), 0});
    auto make = [&](const Make& m) {
        GkBSplineCurve* c = Arc(m.radius, m.a0, m.a1, m.centre);
        qd_curve* record = c ? c->GetQdNurbPointer() : nullptr;
        if (record && m.nudge) {
            qd_cpoint& p = record->polygon->points[1];
            if (m.nudge == 1)
                p.x = std::nextafter(p.x, 1e300);
            else
                p.w = std::nextafter(p.w, 0.0);
        }
        return std::unique_ptr<GkBSplineCurve, CurveDeleter>(c);
    };
    std::vector<std::vector<double>> outside;
    for (const Make& m : makes) {
        auto c = make(m);
        ASSERT_NE(nullptr, c);
        outside.push_back(Conversion(*c, ctx));
    }
    EXPECT_EQ(14021, outside[0][0]);
    EXPECT_EQ(-1.0, outside[6][0]);
    {
        gkbsc_ArcScope scope;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < makes.size(); ++i) {
                auto c = make(makes[i]);
                EXPECT_TRUE(SameBits(outside[i], Conversion(*c, ctx))) << "pass " << pass << " curve " << i;
                // The curve after its neighbour one bit apart, and again.
                if (i < 3) {
                    auto again = make(makes[i]);
                    EXPECT_TRUE(SameBits(outside[i], Conversion(*again, ctx))) << "again " << i;
                }
            }
        // A nested scope keeps the outer one's tests.
        gkbsc_ArcScope inner;
        auto c = make(makes[0]);
        EXPECT_TRUE(SameBits(outside[0], Conversion(*c, ctx)));
    }
    auto after = make(makes[1]);
    EXPECT_TRUE(SameBits(outside[1], Conversion(*after, ctx)));
    // A later scope tests every curve afresh, as outside.
    {
        gkbsc_ArcScope later;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < makes.size(); ++i) {
                auto c = make(makes[i]);
                EXPECT_TRUE(SameBits(outside[i], Conversion(*c, ctx))) << "later scope, pass " << pass << " curve " << i;
            }
    }
}

// What an arc scope keeps ends with it: inside, the same arc test and the
// same conversion asked again evaluate nothing more; a later scope, or none,
// evaluates the curve again as the first asking did.
TEST_F(RecognizeTest, WhatAnArcScopeKeepsEndsWithIt)
{
    std::unique_ptr<GkBSplineCurve, CurveDeleter> arc(Arc(2.0, 0.0, 90.0, GkVector3d(1, 1, 0)));
    ASSERT_NE(nullptr, arc);
    struct Form {
        const char* name;
        std::function<void()> ask;
    };
    GkBSplineCurve const& c = *arc;
    Form const forms[] = {
        {"arc test",
         [&] {
             GkAxis2Placement placement;
             double radius = 0.0, start = 0.0, end = 0.0;
             EXPECT_EQ(1, gkbsc_IsArcKept(c, 10, 1e-9, placement, radius, start, end));
         }},
        {"conversion", [&] { EXPECT_EQ(14021, Conversion(c, ctx)[0]); }},
    };
    for (const Form& form : forms) {
        auto evaluations = [&] {
            uint32_t const before = gkcurv_GetCurveEvalCount();
            form.ask();
            return gkcurv_GetCurveEvalCount() - before;
        };
        uint32_t first = 0;
        {
            gkbsc_ArcScope scope;
            first = evaluations();
            EXPECT_LT(0u, first) << form.name;
            EXPECT_GT(first, evaluations()) << form.name << ": asked again in the scope";
        }
        {
            gkbsc_ArcScope later;
            EXPECT_EQ(first, evaluations()) << form.name << ": in a later scope";
        }
        EXPECT_EQ(first, evaluations()) << form.name << ": outside any scope";
    }
}

// The whole of what an arc test leaves in its answer, in bits: the answer
// starts out as marks that no test writes, so that what a failing test
// leaves untouched is compared too.
std::vector<double> ArcTest(const GkBSplineCurve& curve, unsigned long samples, double tolerance)
{
    double const mark = -12345.25;
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(mark, mark, mark), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0));
    double radius = mark, start = mark, end = mark;
    int const arc = curve.IsArc(samples, tolerance, placement, radius, start, end);
    std::vector<double> bits = {(double)arc, radius, start, end};
    for (const GkVector3d& v : {placement.GetOrigin(), placement.GetXAxis(), placement.GetYAxis()})
        bits.insert(bits.end(), {v.x, v.y, v.z});
    return bits;
}

// Inside an arc scope every arc test answers as outside it, to the bit, when
// the same curve is asked with other numbers of samples or tolerances, for
// an arc, a curve that is none, a straight curve and a point curve.
TEST_F(RecognizeTest, ArcTestInsideAnArcScopeIsTheOneMadeOutside)
{
    std::vector<std::unique_ptr<GkBSplineCurve, CurveDeleter>> curves;
    curves.emplace_back(Arc(2.0, 0.0, 90.0, GkVector3d(1, 1, 0)));
    curves.emplace_back(Arc(0.5, 30.0, 300.0, GkVector3d(-3, 2, 7)));
    // The arc with its middle weight a little off: an arc only to a loose
    // tolerance.
    curves.emplace_back(Arc(2.0, 0.0, 90.0, GkVector3d(1, 1, 0)));
    curves.back()->GetQdNurbPointer()->polygon->points[1].w *= 1.001;
    curves.emplace_back(Bezier(GkVector3d(0, 0, 0), GkVector3d(1, 2, 0), GkVector3d(2, -1, 1), GkVector3d(3, 0, 0)));
    curves.emplace_back(Curve({P3(0, 0, 0), P3(1, 1, 1)}, 1, Clamped(1, {})));
    curves.emplace_back(Curve({P3(1, 2, 3), P3(1, 2, 3)}, 1, Clamped(1, {})));
    struct Ask {
        unsigned long samples;
        double tolerance;
    };
    Ask const asks[] = {{5, 1e-9}, {10, 1e-9}, {20, 1e-9}, {10, 1e-2}, {10, std::nextafter(1e-2, 1.0)}, {1, 1e-9}};
    std::vector<std::vector<double>> outside;
    for (const auto& c : curves)
        for (const Ask& a : asks)
            outside.push_back(ArcTest(*c, a.samples, a.tolerance));
    EXPECT_EQ(1.0, outside[0][0]);
    EXPECT_EQ(0.0, outside[2 * 6 + 0][0]);
    EXPECT_EQ(1.0, outside[2 * 6 + 3][0]);
    EXPECT_EQ(0.0, outside[3 * 6 + 0][0]);
    gkbsc_ArcScope scope;
    for (int pass = 0; pass < 2; ++pass) {
        size_t n = 0;
        for (const auto& c : curves)
            for (const Ask& a : asks) {
                EXPECT_TRUE(SameBits(outside[n], ArcTest(*c, a.samples, a.tolerance))) << "pass " << pass << " " << n;
                ++n;
            }
    }
}

// An arc scope keeps the last 256 tests it made, the oldest giving way to
// each new one. After several rounds of replacements each of the last 256
// curves is answered again without an evaluation, the curve just before them
// is tested afresh, and every answer is the one made outside a scope.
TEST_F(RecognizeTest, AnArcScopeFindsEveryTestItStillKeeps)
{
    int const count = 900;
    int const kept = 256;
    std::vector<std::unique_ptr<GkBSplineCurve, CurveDeleter>> curves;
    for (int i = 0; i < count; ++i) {
        curves.emplace_back(Arc(1.0 + i / 128.0, 0.0, 30.0 + i / 8.0, GkVector3d(0.5 * i, -0.25 * i, 2.0)));
        ASSERT_NE(nullptr, curves.back());
    }
    std::vector<std::vector<double>> outside;
    for (const auto& c : curves)
        outside.push_back(ArcTest(*c, 10, 1e-9));
    EXPECT_EQ(1.0, outside[0][0]);
    EXPECT_EQ(1.0, outside[count - 1][0]);
    auto evaluations = [&](int i) {
        uint32_t const before = gkcurv_GetCurveEvalCount();
        EXPECT_TRUE(SameBits(outside[(size_t)i], ArcTest(*curves[(size_t)i], 10, 1e-9))) << "curve " << i;
        return gkcurv_GetCurveEvalCount() - before;
    };
    gkbsc_ArcScope scope;
    for (int i = 0; i < count; ++i)
        EXPECT_LT(0u, evaluations(i)) << "first asking of curve " << i;
    for (int i = count - kept; i < count; ++i)
        EXPECT_EQ(0u, evaluations(i)) << "kept curve " << i;
    EXPECT_LT(0u, evaluations(count - kept - 1));
}

// Inside an arc scope, a test of a record already found to be an arc at
// another tolerance (by a copy of the curve) evaluates only its degeneracy
// test's points, and answers as outside a scope to the bit, whether the
// tolerance is looser or tighter than the deviations met: for an arc, an
// arc only to a loose tolerance, and a whole circle, whose ends meet.
TEST_F(RecognizeTest, AnArcFoundAtOneToleranceIsTestedAtAnotherFromItsSamples)
{
    std::vector<std::unique_ptr<GkBSplineCurve, CurveDeleter>> curves;
    curves.emplace_back(Arc(2.0, 0.0, 90.0, GkVector3d(1, 1, 0)));
    curves.emplace_back(Arc(2.0, 0.0, 90.0, GkVector3d(1, 1, 0)));
    curves.back()->GetQdNurbPointer()->polygon->points[1].w *= 1.001;
    curves.emplace_back(Arc(0.75, 0.0, 360.0, GkVector3d(-3, 2, 7)));
    double const first = 1e-1;
    double const later[] = {1e-2, std::nextafter(1e-2, 0.0), 1e-3, 1e-4, 1e-5, 1e-6, 1e-9, 1e-12, 1e-15, 0.0, 2e-1};
    int passed = 0, failed = 0;
    for (const auto& curve : curves) {
        ASSERT_NE(nullptr, curve);
        GkCurve* copy = nullptr;
        ASSERT_EQ(1000, curve->Copy(ctx, copy));
        CurvePtr held(copy);
        const GkBSplineCurve& twin = *static_cast<GkBSplineCurve*>(copy);
        std::vector<std::vector<double>> outside;
        std::vector<uint32_t> degeneracy;
        for (double t : later) {
            outside.push_back(ArcTest(*curve, 20, t));
            uint32_t const before = gkcurv_GetCurveEvalCount();
            EXPECT_EQ(0, curve->IsDegenerate(t));
            degeneracy.push_back(gkcurv_GetCurveEvalCount() - before);
        }
        gkbsc_ArcScope scope;
        ASSERT_EQ(1.0, ArcTest(twin, 20, first)[0]);
        for (size_t i = 0; i < outside.size(); ++i) {
            uint32_t const before = gkcurv_GetCurveEvalCount();
            std::vector<double> const inside = ArcTest(*curve, 20, later[i]);
            EXPECT_EQ(degeneracy[i], gkcurv_GetCurveEvalCount() - before) << "tolerance " << later[i];
            EXPECT_TRUE(SameBits(outside[i], inside)) << "tolerance " << later[i];
            (outside[i][0] == 1.0 ? passed : failed) += 1;
        }
    }
    // Both ways out are taken: some tolerances pass every deviation, some fail one.
    EXPECT_LT(0, passed);
    EXPECT_LT(0, failed);
}

} // namespace
