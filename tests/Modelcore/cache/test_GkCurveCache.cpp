#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurveCache.h"
#include "GkSolutionArray.h"
#include "GkTree.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"
#include "../../../Modelcore/src/GkBSplineCurveRecognizeInternal.h"
#include "../../../Modelcore/src/GkCurveInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace {

// A B-spline curve from Euclidean points, distinct knots and multiplicities.
GkBSplineCurve* MakeCurve(const GkContext& ctx, unsigned long degree, std::vector<GkVector3d> pts,
                          std::vector<double> knots, std::vector<unsigned long> mults)
{
    GkTA<GkVector3d> p(ctx);
    for (auto& v : pts)
        p.Add(v);
    GkTA<double> k(ctx);
    for (double v : knots)
        k.Add(v);
    GkTA<unsigned long> m(ctx);
    for (unsigned long v : mults)
        m.Add(v);
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(GkBSplineCurve::CreateCanonical(ctx, 3, degree, p, GK_BSPLINE_FORM_UNSPECIFIED, m, k, 1, nullptr,
                                              nullptr, c),
              1000);
    return c;
}

// A cubic with three knot spans, gently bent in space.
GkBSplineCurve* Spiral(const GkContext& ctx)
{
    return MakeCurve(ctx, 3,
                     {{0, 0, 0}, {1, 0.3, 0}, {2, 0.5, 0.1}, {3, 0.5, 0.2}, {4, 0.3, 0.2}, {5, 0, 0}},
                     {0.0, 1.0, 2.0, 3.0}, {4, 1, 1, 4});
}

TEST(CurveCache, SpanBoxesContainTheCurve)
{
    GkContext ctx(100, 20, 20, 20);
    GkBSplineCurve* curve = Spiral(ctx);
    ASSERT_NE(curve, nullptr);
    GkCurveCache* cache =
        static_cast<GkCurveCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, curve));
    ASSERT_NE(cache, nullptr);
    GkCacheCheckOutIn hold(cache);
    EXPECT_EQ(cache->GetType(), 14100);
    unsigned long n = cache->GetSpanCount();
    ASSERT_GE(n, 3u);
    GkTA<GkTreeNode*> nodes(ctx);
    cache->GetTree()->GetAllTreeNodes(nodes);
    ASSERT_EQ(nodes.GetSize(), 2 * n - 1);
    const GkExtent3d& top = cache->GetTree()->GetTopNode()->m_sBox;
    unsigned long span = 0;
    for (int i = 0; i <= 1000; ++i) {
        double t = 3.0 * i / 1000.0;
        GkVector3d p;
        ASSERT_EQ(curve->EvaluatePoint(t, p), 1000);
        GkVector3d a, b;
        GkExtent1d ivl;
        cache->GetAt(span)->GetEnds(cache, a, b, ivl);
        while (t > ivl.GetMax() && span + 1 < n)
            cache->GetAt(++span)->GetEnds(cache, a, b, ivl);
        ASSERT_TRUE(ivl.ContainsValue(t)) << t;
        EXPECT_TRUE(nodes[span]->m_sBox.ContainsPoint3d(p, 1e-9)) << "t=" << t;
        EXPECT_TRUE(cache->GetAt(span)->GetPseudoBox()->ContainsPoint3d(p, 1e-9)) << "t=" << t;
        EXPECT_TRUE(top.ContainsPoint3d(p, 1e-9));
        EXPECT_EQ(nodes[span]->m_pObject, cache->GetAt(span));
        EXPECT_EQ(nodes[span]->m_lKind, 1);
    }
    // The same cache again, without a rebuild.
    EXPECT_EQ(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, curve), cache);
    delete curve;
}

TEST(CurveCache, ContinuityCodesOfSegmentsAndHalves)
{
    GkContext ctx(100, 20, 20, 20);
    GkBSplineCurve* curve = Spiral(ctx);
    {
        // Loose: one span per knot span, the knot codes at the ends.
        GkCurveCache loose(*curve, curve->GetNaturalInterval(), 1, 100.0, 179.0, 0, 0, 1, 0, 0.0001);
        loose.OnStack(&ctx);
        ASSERT_EQ(loose.Tessellate(), 1000);
        ASSERT_EQ(loose.GetSpanCount(), 3u);
        GkTA<GkContinuityType>& c = *loose.GetContinuitiesArray();
        ASSERT_EQ(c.GetSize(), 4u);
        for (unsigned long i = 0; i < 3; ++i) {
            EXPECT_EQ(loose.GetAt(i)->m_eStartContinuity, c[i]);
            EXPECT_EQ(loose.GetAt(i)->m_eEndContinuity, c[i + 1]);
        }
        GkTA<double> params(ctx);
        GkTA<GkVector3d> pts(ctx);
        ASSERT_EQ(loose.GetTessellation(&params, &pts), 1000);
        ASSERT_EQ(params.GetSize(), 4u);
        EXPECT_EQ(params[0], 0.0);
        EXPECT_EQ(params[3], 3.0);
        EXPECT_EQ(pts.GetSize(), 4u);
    }
    {
        // Four segments per knot span: codes (t, none), (none, none), ..., (none, t + 1).
        GkCurveCache fine(*curve, curve->GetNaturalInterval(), 1, 100.0, 179.0, 0, 12, 1, 0, 0.0001);
        fine.OnStack(&ctx);
        ASSERT_EQ(fine.Tessellate(), 1000);
        ASSERT_EQ(fine.GetSpanCount(), 12u);
        GkTA<GkContinuityType>& c = *fine.GetContinuitiesArray();
        for (unsigned long i = 0; i < 12; ++i) {
            GkBezierSpan* s = fine.GetAt(i);
            EXPECT_EQ(s->m_eStartContinuity, i % 4 == 0 ? c[i / 4] : GK_CONTINUITY_NO_KNOT) << i;
            EXPECT_EQ(s->m_eEndContinuity, i % 4 == 3 ? c[i / 4 + 1] : GK_CONTINUITY_NO_KNOT) << i;
            GkVector3d a, b;
            GkExtent1d ivl;
            s->GetEnds(&fine, a, b, ivl);
            EXPECT_NEAR(ivl.GetLength(), 0.25, 1e-12);
        }
    }
    delete curve;
}

TEST(CurveCache, IntervalInsideKnotSpans)
{
    GkContext ctx(100, 20, 20, 20);
    GkBSplineCurve* curve = Spiral(ctx);
    GkCurveCache cache(*curve, GkExtent1d(0.5, 2.25), 0, 100.0, 179.0, 0, 0, 1, 0, 0.0001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.Tessellate(), 1000);
    ASSERT_EQ(cache.GetSpanCount(), 3u);
    GkVector3d a, b, p;
    GkExtent1d ivl;
    cache.GetAt(0)->GetEnds(&cache, a, b, ivl);
    EXPECT_DOUBLE_EQ(ivl.GetMin(), 0.5);
    curve->EvaluatePoint(0.5, p);
    EXPECT_NEAR(a.DistanceBetween(p), 0.0, 1e-12);
    cache.GetAt(2)->GetEnds(&cache, a, b, ivl);
    EXPECT_DOUBLE_EQ(ivl.GetMax(), 2.25);
    delete curve;
}

TEST(CurveCache, CornerKinkIsAddedInDegrees)
{
    GkContext ctx(100, 20, 20, 20);
    // A right-angle corner of a degree-1 curve: position continuity at the knot.
    GkBSplineCurve* corner = MakeCurve(ctx, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0.0, 1.0, 2.0}, {2, 1, 2});
    GkCurveCache cache(*corner, corner->GetNaturalInterval(), 1, 1.0, 10.0, 0, 0, 1, 0, 0.0001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.Tessellate(), 1000);
    ASSERT_EQ(cache.GetSpanCount(), 2u);
    EXPECT_EQ(cache.GetAt(0)->m_eEndContinuity, GK_CONTINUITY_POSITION);
    GkTreeNode* top = cache.GetTree()->GetTopNode();
    ASSERT_EQ(top->m_lKind, 2);
    const GkBezierSpan* aux = static_cast<const GkBezierSpan*>(top->m_pObject);
    EXPECT_NEAR(aux->m_dAngle, 90.0, 1e-9);
    EXPECT_NEAR(aux->m_dDist, 0.0, 1e-12); // no edge-length limit: not measured
    EXPECT_EQ(aux->m_lFirstSpan, 0);
    EXPECT_EQ(aux->m_lLastSpan, 1u);
    delete corner;
}

TEST(CurveCache, MergedPairsGiveFewerTessellationPoints)
{
    GkContext ctx(100, 20, 20, 20);
    // A bent planar cubic: the width limit halves its pieces, and runs of
    // spans merge again in the tree (the merge test knows no width).
    GkBSplineCurve* bent = MakeCurve(ctx, 3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {0.0, 1.0}, {4, 4});
    GkCurveCache merged(*bent, bent->GetNaturalInterval(), 0, 10.0, 0.0, 0.05, 0, 1, 0, 0.0);
    merged.OnStack(&ctx);
    ASSERT_EQ(merged.Tessellate(), 1000);
    unsigned long n = merged.GetSpanCount();
    EXPECT_GT(n, 4u);
    GkTA<GkVector3d> pts(ctx);
    GkTA<double> params(ctx);
    ASSERT_EQ(merged.GetTessellation(&params, &pts), 1000);
    EXPECT_LT(pts.GetSize(), n + 1);
    EXPECT_EQ(pts.GetSize(), params.GetSize());
    EXPECT_EQ(params[0], 0.0);
    EXPECT_EQ(params[params.GetSize() - 1], 1.0);
    // With continuities computed nothing merges: one point per span end.
    GkCurveCache kept(*bent, bent->GetNaturalInterval(), 1, 10.0, 0.0, 0.05, 0, 1, 0, 0.0);
    kept.OnStack(&ctx);
    ASSERT_EQ(kept.Tessellate(), 1000);
    ASSERT_EQ(kept.GetTessellation(&params, &pts), 1000);
    EXPECT_EQ(pts.GetSize(), kept.GetSpanCount() + 1);
    for (unsigned long i = 1; i < params.GetSize(); ++i)
        EXPECT_LT(params[i - 1], params[i]);
    delete bent;
}

// A cache kept for one tessellation gives the tessellation a full cache
// gives, point for point and to the bit, by angle alone or with a chord
// height, with runs refused for their step, their length or their bend and
// runs merged below the smallest step, for a spiral, a half circle and a
// bent cubic; the merged spans of its tree carry a chord height only where a
// chord tolerance reads it, and not where the step alone refuses the run.
TEST(CurveCache, ATessellationOnlyCacheTessellatesAsAFullOne)
{
    GkContext ctx(100, 20, 20, 20);
    GkAxis2Placement placement;
    GkBSplineCurve* half = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 0.0, 180.0,
                                                        GK_NURB_CIRCLE_QUADRATIC, half));
    // A wave of twenty short knot spans: its pairs of spans are shorter than
    // a large smallest step and too bent for a fine tolerance.
    std::vector<GkVector3d> wavePoints;
    std::vector<double> waveKnots;
    std::vector<unsigned long> waveMults;
    for (int i = 0; i < 23; ++i)
        wavePoints.push_back(GkVector3d(0.5 * i, (i % 2) ? 0.4 : -0.4, 0.05 * i));
    for (int i = 0; i <= 20; ++i) {
        waveKnots.push_back((double)i);
        waveMults.push_back(i == 0 || i == 20 ? 4 : 1);
    }
    std::unique_ptr<GkBSplineCurve> curves[4] = {
        std::unique_ptr<GkBSplineCurve>(Spiral(ctx)), std::unique_ptr<GkBSplineCurve>(half),
        std::unique_ptr<GkBSplineCurve>(
            MakeCurve(ctx, 3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {0.0, 1.0}, {4, 4})),
        std::unique_ptr<GkBSplineCurve>(MakeCurve(ctx, 3, wavePoints, waveKnots, waveMults))};
    struct Limits {
        double chord, angle;
        unsigned long minSegments;
        double maxEdge, minStepRatio;
    } const limits[] = {{0.0, 10.0, 3, 0.0, 1e-4},    {0.0, 1.0, 3, 0.0, 1e-4},   {0.0, 30.0, 0, 0.0, 1e-4},
                        {0.01, 10.0, 3, 0.0, 1e-4},   {0.001, 0.0, 0, 0.0, 1e-4}, {0.001, 15.0, 10, 0.0, 1e-4},
                        {0.01, 0.0, 8, 0.0, 0.0},     {0.05, 20.0, 4, 0.4, 1e-4}, {0.01, 5.0, 16, 0.0, 0.05},
                        {0.2, 40.0, 0, 0.0, 0.3},     {0.001, 1.0, 0, 0.0, 0.3}};
    for (auto const& curve : curves) {
        for (Limits const& l : limits) {
            SCOPED_TRACE(testing::Message() << "chord " << l.chord << " angle " << l.angle << " segments "
                                            << l.minSegments << " edge " << l.maxEdge << " ratio "
                                            << l.minStepRatio);
            GkExtent1d const interval = curve->GetNaturalInterval();
            GkCurveCache full(*curve, interval, 0, l.chord, l.angle, 0.0, l.minSegments, 1, l.maxEdge,
                              l.minStepRatio);
            GkCurveCache once(*curve, interval, 0, l.chord, l.angle, 0.0, l.minSegments, 1, l.maxEdge,
                              l.minStepRatio);
            full.OnStack(&ctx);
            once.OnStack(&ctx);
            once.SetTessellationOnly();
            ASSERT_EQ(1000, full.Tessellate());
            ASSERT_EQ(1000, once.Tessellate());
            GkTA<GkVector3d> a(ctx), b(ctx);
            GkTA<double> s(ctx), t(ctx);
            ASSERT_EQ(1000, full.GetTessellation(&s, &a));
            ASSERT_EQ(1000, once.GetTessellation(&t, &b));
            ASSERT_GT(a.GetSize(), 2u);
            ASSERT_EQ(a.GetSize(), b.GetSize());
            ASSERT_EQ(s.GetSize(), t.GetSize());
            for (unsigned long i = 0; i < a.GetSize(); ++i) {
                EXPECT_EQ(s[i], t[i]) << i;
                EXPECT_EQ(0, std::memcmp(&a[i], &b[i], sizeof(GkVector3d))) << i;
            }
            // The curve's own tessellation is the one kept for once.
            GkTA<GkVector3d> c(ctx);
            GkTA<double> u(ctx);
            if (l.minSegments && l.maxEdge == 0.0 && l.minStepRatio == 1e-4) {
                ASSERT_EQ(1000, curve->Tessellate(interval, l.chord, l.angle, l.minSegments, &u, &c));
                ASSERT_EQ(u.GetSize(), s.GetSize());
                for (unsigned long i = 0; i < u.GetSize(); ++i)
                    EXPECT_EQ(s[i], u[i]) << i;
            }
            int measured = 0;
            double const step = l.minSegments > 1 ? interval.GetLength() / (double)l.minSegments
                                                  : interval.GetLength();
            for (unsigned long i = 0; i < once.GetSpanCount() - 1; ++i) {
                GkBezierSpan const* aux = once.GetAuxAt(i);
                measured |= aux->m_dChordHeightSq != 0.0;
                // The run's parameter length, as the merging measures it.
                qd_curve const* first = once.GetAt((unsigned long)aux->m_lFirstSpan)->GetBezierPtr();
                qd_curve const* last = once.GetAt(aux->m_lLastSpan)->GetBezierPtr();
                double const run = GkExtent1d(first->knotvector->knots[0],
                                              last->knotvector->knots[last->knotvector->last])
                                       .GetLength();
                if (run > step && !(l.minStepRatio != 0.0 && run < l.minStepRatio * interval.GetLength()))
                    EXPECT_EQ(0.0, aux->m_dChordHeightSq) << i;
            }
            if (l.chord == 0.0)
                EXPECT_EQ(0, measured);
        }
    }
}

// A cache read back once in the same call that cuts it gives the lists of a
// full cache, to the bit, with one list or both: where its tree would merge
// runs as where it would merge none, with the continuities measured or not,
// and from a cache not kept for one tessellation.
TEST(CurveCache, ACacheCutAndReadAtOnceReadsAsAFullOne)
{
    GkContext ctx(100, 20, 20, 20);
    GkAxis2Placement placement;
    GkBSplineCurve* half = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 0.0, 180.0,
                                                        GK_NURB_CIRCLE_QUADRATIC, half));
    // Also a line, a polyline with a span of no length, one with a span
    // whose halves soon have no length, and a parabola: the reading of
    // spans' ends alone has steps of its own for two points. A short line
    // far from the origin, whose pieces are measured on their points.
    std::unique_ptr<GkBSplineCurve> curves[8] = {
        std::unique_ptr<GkBSplineCurve>(MakeCurve(ctx, 1, {{0, 0, 0}, {1, 0, 0}, {1 + 3e-12, 0, 0}, {2, 1, 0}},
                                                  {0.0, 0.4, 0.8, 1.0}, {2, 1, 1, 2})),
        std::unique_ptr<GkBSplineCurve>(Spiral(ctx)), std::unique_ptr<GkBSplineCurve>(half),
        std::unique_ptr<GkBSplineCurve>(
            MakeCurve(ctx, 3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {0.0, 1.0}, {4, 4})),
        std::unique_ptr<GkBSplineCurve>(MakeCurve(ctx, 1, {{0, 0, 0}, {0.3, 1.7, -0.2}}, {0.0, 1.0}, {2, 2})),
        std::unique_ptr<GkBSplineCurve>(MakeCurve(ctx, 1,
                                                  {{0, 0, 0}, {0.1, 0.5, 0.1}, {0.1, 0.5, 0.1}, {0, 1, 0}, {2, 1, 3}},
                                                  {0.0, 0.3, 0.6, 0.7, 1.0}, {2, 1, 1, 1, 2})),
        std::unique_ptr<GkBSplineCurve>(
            MakeCurve(ctx, 2, {{0, 0, 0}, {0.5, 0, 0.5}, {1, 0, 0}}, {0.0, 1.0}, {3, 3})),
        std::unique_ptr<GkBSplineCurve>(
            MakeCurve(ctx, 1, {{1e13 + 0.1, 3e12, 0}, {1e13 + 1.7, 3e12 + 0.3, 0.2}}, {0.0, 1.0}, {2, 2}))};
    struct Limits {
        int continuities;
        double chord, angle;
        unsigned long minSegments;
        double minStepRatio;
    } const limits[] = {{0, 0.0, 10.0, 3, 1e-4},  {0, 0.001, 15.0, 10, 1e-4}, {0, 0.01, 0.0, 8, 0.0},
                        {0, 0.2, 40.0, 0, 0.3},   {0, 0.001, 1.0, 0, 0.3},    {0, 0.01, 5.0, 16, 0.05},
                        {1, 0.001, 15.0, 10, 1e-4}, {1, 0.2, 40.0, 0, 0.3},
                        // The parabola's middle sixteenths turn just over 7 degrees.
                        {0, 0.0, 7.0, 16, 1e-4},    {0, 0.0, 7.2, 16, 1e-4},
                        // Their middle control points lie 1/512 off their chords: below
                        // half that, the halves the cut makes of them stay apart.
                        {0, 0.0007, 15.0, 16, 1e-4}, {0, 0.0025, 15.0, 16, 1e-4}};
    int merging = 0, plain = 0;
    for (auto const& curve : curves) {
        for (Limits const& l : limits) {
            for (int only = 0; only < 4; ++only) {
                SCOPED_TRACE(testing::Message() << "continuities " << l.continuities << " chord " << l.chord
                                                << " angle " << l.angle << " segments " << l.minSegments
                                                << " ratio " << l.minStepRatio << " only " << only);
                // The natural interval, then a part of it.
                GkExtent1d const natural = curve->GetNaturalInterval();
                GkExtent1d const interval =
                    only < 2 ? natural : GkExtent1d(natural.Evaluate(0.1), natural.Evaluate(0.8));
                GkCurveCache full(*curve, interval, l.continuities, l.chord, l.angle, 0.0, l.minSegments, 1, 0.0,
                                  l.minStepRatio);
                full.OnStack(&ctx);
                ASSERT_EQ(1000, full.Tessellate());
                GkTA<GkVector3d> a(ctx);
                GkTA<double> s(ctx);
                ASSERT_EQ(1000, full.GetTessellation(&s, &a));
                (s.GetSize() < full.GetSpanCount() + 1 ? merging : plain) = 1;
                for (int lists = 1; lists < 4; ++lists) {
                    GkCurveCache read(*curve, interval, l.continuities, l.chord, l.angle, 0.0, l.minSegments, 1,
                                      0.0, l.minStepRatio);
                    read.OnStack(&ctx);
                    if (only & 1)
                        read.SetTessellationOnly();
                    GkTA<GkVector3d> b(ctx);
                    GkTA<double> t(ctx);
                    ASSERT_EQ(1000, read.TessellateAndRead(lists & 1 ? &t : nullptr, lists & 2 ? &b : nullptr));
                    if (lists & 1) {
                        ASSERT_EQ(s.GetSize(), t.GetSize());
                        for (unsigned long i = 0; i < s.GetSize(); ++i)
                            EXPECT_EQ(0, std::memcmp(&s[i], &t[i], sizeof(double))) << i;
                    }
                    if (lists & 2) {
                        ASSERT_EQ(a.GetSize(), b.GetSize());
                        for (unsigned long i = 0; i < a.GetSize(); ++i)
                            EXPECT_EQ(0, std::memcmp(&a[i], &b[i], sizeof(GkVector3d))) << i;
                    }
                }
            }
        }
    }
    EXPECT_EQ(1, merging);
    EXPECT_EQ(1, plain);
}

// A parameter cut kept from one curve for the next is each curve's own
// tessellation to the bit, for lines and parabolas in any order, over the
// same knots or others, over their intervals or beyond; curves and
// intervals it does not take (a rational
// or a cubic span, several spans, a part of the interval, a line far from
// the origin, a parabola whose pieces a test would refuse) are left to the
// curve, with the list as it was.
TEST(CurveCache, AParameterCutSharedByCurvesIsEachOnesTessellation)
{
    GkContext ctx(100, 20, 20, 20);
    GkAxis2Placement placement;
    GkBSplineCurve* half = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 0.0, 180.0,
                                                        GK_NURB_CIRCLE_QUADRATIC, half));
    struct Case {
        GkBSplineCurve* curve;
        int part, taken;
    };
    auto line = [&](GkVector3d a, GkVector3d b, double u0, double u1) {
        return MakeCurve(ctx, 1, {a, b}, {u0, u1}, {2, 2});
    };
    auto parabola = [&](double height, double u0, double u1) {
        return MakeCurve(ctx, 2, {{0, 0, 0}, {0.5, 0, height}, {1, 0, 0}}, {u0, u1}, {3, 3});
    };
    std::vector<Case> const cases = {
        {line({0, 0, 0}, {0, 1, 0}, 0.0, 1.0), 0, 1},
        {line({1, 0, 0}, {1, 1, 0}, 0.0, 1.0), 0, 1},
        {parabola(0.5, 0.0, 1.0), 0, 1},
        {line({0, 1, 0}, {1, 1, 0}, 0.0, 1.0), 0, 1},
        {line({0, 1, 0}, {1, 1, 0}, 0.0, 1.0), 2, 1},
        {parabola(0.5, 0.0, 1.0), 1, 0},
        {parabola(0.5, 0.0, 2.5), 0, 1},
        {line({0, 0, 0}, {2, 1, 0.5}, 0.0, 2.5), 0, 1},
        {parabola(0.5, 0.0, 1.0), 0, 1},
        {parabola(40.0, 0.0, 1.0), 0, 0},
        {line({1e13 + 0.1, 3e12, 0}, {1e13 + 1.7, 3e12 + 0.3, 0.2}, 0.0, 1.0), 0, 0},
        {half, 0, 0},
        {MakeCurve(ctx, 3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {0.0, 1.0}, {4, 4}), 0, 0},
        {MakeCurve(ctx, 1, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {0.0, 0.5, 1.0}, {2, 1, 2}), 0, 0},
        {line({0, 0, 0}, {0, 1, 0}, 0.0, 1.0), 0, 1}};
    std::vector<std::unique_ptr<GkBSplineCurve>> owned;
    for (Case const& c : cases)
        if (std::none_of(owned.begin(), owned.end(), [&](auto const& o) { return o.get() == c.curve; }))
            owned.emplace_back(c.curve);
    // Whether lines and parabolas are cut so: a parabola's sixteenths have
    // their middle points 1/512 off their chords, and the middle ones turn
    // over 7 degrees.
    struct Settings {
        double chord, angle;
        unsigned long count;
        int lines, parabolas;
    } const settings[] = {{0.004, 15.0, 10, 1, 1},  {0.004, 15.0, 4, 1, 0}, {0.0025, 15.0, 16, 1, 1},
                          {0.01, 0.0, 8, 1, 1},     {0.0007, 15.0, 16, 1, 0}, {0.0, 7.0, 16, 1, 0},
                          {0.004, 15.0, 1, 0, 0},   {0.0, 0.0, 10, 0, 0}};
    int taken[2] = {0, 0};
    gkcache_ParameterCut shared;
    for (Settings const& k : settings) {
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << "chord " << k.chord << " angle " << k.angle << " count " << k.count
                                            << " case " << (&c - cases.data()));
            GkExtent1d const natural = c.curve->GetNaturalInterval();
            // The natural interval, a part of it, or an interval beyond it.
            GkExtent1d const interval = c.part == 1   ? GkExtent1d(natural.Evaluate(0.1), natural.Evaluate(0.8))
                                        : c.part == 2 ? GkExtent1d(natural.GetMin() - 0.5 * natural.GetLength(),
                                                                   natural.GetMax() + 0.5 * natural.GetLength())
                                                      : natural;
            GkTA<double> got(ctx);
            got.Add(-1.0);
            bool const made =
                gkcache_TessellateParameters(*c.curve, interval, k.chord, k.angle, k.count, got, shared);
            bool const quadratic = c.curve->GetDegree() == 2;
            EXPECT_EQ(c.taken && (quadratic ? k.parabolas : k.lines), (int)made);
            if (!made) {
                ASSERT_EQ(1u, got.GetSize());
                EXPECT_EQ(-1.0, got[0]);
                continue;
            }
            GkTA<double> want(ctx);
            ASSERT_EQ(1000, c.curve->Tessellate(interval, k.chord, k.angle, k.count, &want, nullptr));
            ASSERT_EQ(want.GetSize(), got.GetSize());
            for (unsigned long i = 0; i < want.GetSize(); ++i)
                EXPECT_EQ(0, std::memcmp(&want[i], &got[i], sizeof(double))) << i;
            ++taken[quadratic];
        }
    }
    EXPECT_EQ(36, taken[0]);
    EXPECT_EQ(9, taken[1]);
}

// A curve's tessellation asked for again, with fewer or more lists, is the
// reading of a fresh cache to the bit, and a curve differing from it in one
// control point, its knots or the settings is read for itself, not given
// the reading of the first.
TEST(CurveCache, ACurveTessellatedAgainIsReadAsAFreshCache)
{
    GkContext ctx(100, 20, 20, 20);
    gkbsc_ArcScope operation; // cuts and readings are kept for a live operation
    std::vector<GkVector3d> const points = {{0, 0, 0}, {1, 0.3, 0}, {2, 0.5, 0.1}, {3, 0.5, 0.2}, {4, 0.3, 0.2},
                                            {5, 0, 0}};
    std::vector<GkVector3d> moved = points;
    moved[3].z += 0.25;
    std::unique_ptr<GkBSplineCurve> curves[] = {
        std::unique_ptr<GkBSplineCurve>(MakeCurve(ctx, 3, points, {0.0, 1.0, 2.0, 3.0}, {4, 1, 1, 4})),
        std::unique_ptr<GkBSplineCurve>(MakeCurve(ctx, 3, moved, {0.0, 1.0, 2.0, 3.0}, {4, 1, 1, 4})),
        std::unique_ptr<GkBSplineCurve>(MakeCurve(ctx, 3, points, {0.0, 1.0, 2.5, 3.0}, {4, 1, 1, 4}))};
    struct Settings {
        double chord, angle;
        unsigned long count;
    } const settings[] = {{0.001, 15.0, 10}, {0.001, 15.0, 3}, {0.0, 5.0, 10}, {0.01, 0.0, 4}};
    for (Settings const& k : settings) {
        for (int round = 0; round < 2; ++round) {
            for (auto const& curve : curves) {
                SCOPED_TRACE(testing::Message() << "chord " << k.chord << " angle " << k.angle << " count "
                                                << k.count << " round " << round << " curve "
                                                << (&curve - curves));
                GkExtent1d const interval = curve->GetNaturalInterval();
                GkCurveCache fresh(*curve, interval, 0, k.chord, k.angle, 0.0, k.count, 1, 0.0, 1e-4);
                fresh.OnStack(&ctx);
                fresh.SetTessellationOnly();
                ASSERT_EQ(1000, fresh.Tessellate());
                GkTA<double> s(ctx);
                GkTA<GkVector3d> a(ctx);
                ASSERT_EQ(1000, fresh.GetTessellation(&s, &a));
                ASSERT_GT(s.GetSize(), 2u);
                // Parameters alone, twice, then points alone, then both.
                for (int ask = 0; ask < 4; ++ask) {
                    GkTA<double> t(ctx);
                    GkTA<GkVector3d> b(ctx);
                    t.Add(-1.0);
                    b.Add(GkVector3d(-1, -1, -1));
                    bool const params = ask != 2, pts = ask >= 2;
                    ASSERT_EQ(1000, curve->Tessellate(interval, k.chord, k.angle, k.count, params ? &t : nullptr,
                                                      pts ? &b : nullptr));
                    if (params) {
                        ASSERT_EQ(s.GetSize(), t.GetSize()) << ask;
                        for (unsigned long i = 0; i < s.GetSize(); ++i)
                            EXPECT_EQ(0, std::memcmp(&s[i], &t[i], sizeof(double))) << ask << " " << i;
                    }
                    if (pts) {
                        ASSERT_EQ(a.GetSize(), b.GetSize()) << ask;
                        for (unsigned long i = 0; i < a.GetSize(); ++i)
                            EXPECT_EQ(0, std::memcmp(&a[i], &b[i], sizeof(GkVector3d))) << ask << " " << i;
                    }
                }
            }
        }
    }
}

TEST(CurveCache, TransformMovesSpansAndBoxes)
{
    GkContext ctx(100, 20, 20, 20);
    GkBSplineCurve* curve = Spiral(ctx);
    GkCurveCache cache(*curve, curve->GetNaturalInterval(), 1, 100.0, 60.0, 0, 0, 1, 0, 0.0001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.Tessellate(), 1000);
    GkExtent3d before = cache.GetTree()->GetTopNode()->m_sBox;
    GkVector3d a0, b0;
    GkExtent1d ivl;
    cache.GetAt(0)->GetEnds(&cache, a0, b0, ivl);
    GkAxis2Placement shift;
    shift.Translate(GkVector3d(1, 2, 3));
    ASSERT_EQ(cache.Transform(shift, nullptr), 1000);
    GkVector3d a1, b1;
    cache.GetAt(0)->GetEnds(&cache, a1, b1, ivl);
    EXPECT_NEAR(a1.DistanceBetween(a0 + GkVector3d(1, 2, 3)), 0.0, 1e-12);
    GkExtent3d after = cache.GetTree()->GetTopNode()->m_sBox;
    EXPECT_NEAR(after.GetMin().DistanceBetween(before.GetMin() + GkVector3d(1, 2, 3)), 0.0, 1e-12);
    EXPECT_NEAR(after.GetMax().DistanceBetween(before.GetMax() + GkVector3d(1, 2, 3)), 0.0, 1e-12);
    // A cache never tessellated has no tree to move.
    ReportCapture cap;
    GkCurveCache empty(*curve, curve->GetNaturalInterval(), 1, 1.0, 10.0, 0, 0, 1, 0, 0.0001);
    empty.OnStack(&ctx);
    EXPECT_EQ(empty.Transform(shift, nullptr), 1001);
    delete curve;
}

TEST(CurveCache, Failures)
{
    GkContext ctx(100, 20, 20, 20);
    GkBSplineCurve* curve = Spiral(ctx);
    ReportCapture cap;
    GkCurveCache none(*curve, curve->GetNaturalInterval(), 0, 0.0, 0.0, 0, 0, 1, 0, 0.0001);
    none.OnStack(&ctx);
    EXPECT_EQ(none.Tessellate(), 1007);
    EXPECT_EQ(none.GetTessellation(nullptr, nullptr), 1001);
    EXPECT_EQ(none.GetAt(0), nullptr);
    EXPECT_EQ(cap.Count(1005), 1);
    delete curve;
}

} // namespace

namespace {

// Everything a span holds but its box: its record and its measures.
struct SpanBits {
    std::vector<double> knots, points, measures;
    std::vector<int> codes;
};

std::vector<SpanBits> ReadSpans(GkCurveCache& cache)
{
    std::vector<SpanBits> spans;
    for (unsigned long i = 0; i < cache.GetSpanCount(); ++i) {
        GkBezierSpan* span = cache.GetAt(i);
        const qd_curve* r = span->GetBezierPtr();
        SpanBits bits;
        bits.knots.assign(r->knotvector->knots, r->knotvector->knots + r->knotvector->last + 1);
        for (int k = 0; k <= r->polygon->last; ++k) {
            const qd_cpoint& p = r->polygon->points[k];
            bits.points.insert(bits.points.end(), {p.x, p.y, p.z, p.w});
        }
        bits.measures = {span->m_dDist, span->m_dChordHeightSq, span->m_dAngle, (double)r->degree};
        bits.codes = {(int)span->m_eStartContinuity, (int)span->m_eEndContinuity, (int)span->m_lFirstSpan,
                      (int)span->m_lLastSpan};
        spans.push_back(bits);
    }
    return spans;
}

// Bit for bit: a copied span must be the very record a fresh cut gives.
void ExpectSameSpans(const std::vector<SpanBits>& a, const std::vector<SpanBits>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].knots.size(), b[i].knots.size()) << i;
        ASSERT_EQ(a[i].points.size(), b[i].points.size()) << i;
        EXPECT_EQ(std::memcmp(a[i].knots.data(), b[i].knots.data(), 8 * a[i].knots.size()), 0) << i;
        EXPECT_EQ(std::memcmp(a[i].points.data(), b[i].points.data(), 8 * a[i].points.size()), 0) << i;
        EXPECT_EQ(std::memcmp(a[i].measures.data(), b[i].measures.data(), 8 * a[i].measures.size()), 0) << i;
        EXPECT_EQ(a[i].codes, b[i].codes) << i;
    }
}

std::vector<SpanBits> FreshSpans(const GkContext& ctx, const GkBSplineCurve& curve, double chord)
{
    GkCurveCache cache(curve, curve.GetNaturalInterval(), 1, chord, 15.0, 0, 0, 1, 0, 0.0001);
    cache.OnStack(&ctx);
    EXPECT_EQ(cache.Tessellate(), 1000);
    return ReadSpans(cache);
}

} // namespace

// Copies of one curve are cached again and again (every edge copy is a new
// object); their spans may come from a cache of an equal record, and must be
// what cutting them afresh gives: under equal settings only, from an equal
// record only, and never from a cache whose spans were moved since.
TEST(CurveCache, EqualRecordsGetTheSpansAFreshCutGives)
{
    GkContext ctx(100, 20, 20, 20);
    gkbsc_ArcScope operation; // cuts and readings are kept for a live operation
    std::unique_ptr<GkBSplineCurve> first(Spiral(ctx)), second(Spiral(ctx));
    ASSERT_TRUE(first && second);
    const double chord = 0.002;
    const std::vector<SpanBits> alone = FreshSpans(ctx, *first, chord);
    ASSERT_GE(alone.size(), 8u);

    GkCurveCache live(*first, first->GetNaturalInterval(), 1, chord, 15.0, 0, 0, 1, 0, 0.0001);
    live.OnStack(&ctx);
    ASSERT_EQ(live.Tessellate(), 1000);
    ExpectSameSpans(ReadSpans(live), alone);
    ExpectSameSpans(FreshSpans(ctx, *second, chord), alone);

    // Other settings: the spans of those settings.
    GkCurveCache coarse(*second, second->GetNaturalInterval(), 1, 0.02, 15.0, 0, 0, 1, 0, 0.0001);
    coarse.OnStack(&ctx);
    ASSERT_EQ(coarse.Tessellate(), 1000);
    EXPECT_LT(coarse.GetSpanCount(), alone.size());

    // A record one bit away: its own spans, ending on its own end point.
    std::unique_ptr<GkBSplineCurve> nudged(
        MakeCurve(ctx, 3,
                  {{0, 0, 0}, {1, 0.3, 0}, {2, 0.5, 0.1}, {3, 0.5, 0.2}, {4, 0.3, 0.2}, {5, 0, std::nextafter(0.0, 1.0)}},
                  {0.0, 1.0, 2.0, 3.0}, {4, 1, 1, 4}));
    ASSERT_TRUE(nudged);
    const std::vector<SpanBits> own = FreshSpans(ctx, *nudged, chord);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back().points[own.back().points.size() - 2], std::nextafter(0.0, 1.0));

    // Moved spans are no longer the record's pieces.
    GkAxis2Placement shift;
    shift.Translate(GkVector3d(1, 2, 3));
    ASSERT_EQ(live.Transform(shift, nullptr), 1000);
    ExpectSameSpans(FreshSpans(ctx, *second, chord), alone);
}

namespace {

// Leaves the heap's free blocks of every size up to 16 KB filled with the
// byte, so that blocks handed out next hold it where nobody wrote.
void DirtyFreeBlocks(unsigned char byte)
{
    std::vector<void*> blocks;
    for (size_t size = 16; size <= 16384; size += 16) {
        void* block = std::malloc(size);
        if (!block)
            continue;
        std::memset(block, byte, size);
        blocks.push_back(block);
    }
    for (void* block : blocks)
        std::free(block);
}

} // namespace

// Span and node blocks are not cleared before use: whatever the memory held,
// a cut (fresh, or copied from an equal record's) holds only what it wrote.
TEST(CurveCache, SpansCutIntoReusedMemoryHoldOnlyWhatTheCutWrote)
{
    GkContext ctx(100, 20, 20, 20);
    gkbsc_ArcScope operation; // cuts and readings are kept for a live operation
    std::unique_ptr<GkBSplineCurve> first(Spiral(ctx)), second(Spiral(ctx));
    ASSERT_TRUE(first && second);
    // Settings no other test uses, so that the first cut below is a fresh one.
    const double chord = 0.0037;
    DirtyFreeBlocks(0xA5);
    GkCurveCache cut(*first, first->GetNaturalInterval(), 1, chord, 15.0, 0, 0, 1, 0, 0.0001);
    cut.OnStack(&ctx);
    ASSERT_EQ(cut.Tessellate(), 1000);
    const unsigned long n = cut.GetSpanCount();
    ASSERT_GE(n, 4u);
    const std::vector<SpanBits> spans = ReadSpans(cut);
    for (unsigned long i = 0; i < n; ++i) {
        EXPECT_EQ(spans[i].codes[2], (int)i);
        EXPECT_EQ(spans[i].codes[3], (int)i);
        EXPECT_EQ(spans[i].knots.size(), 8u) << i;
        EXPECT_EQ(spans[i].points.size(), 16u) << i;
        if (i > 0) {
            // Neighbours meet exactly, in parameter and in space.
            EXPECT_EQ(spans[i].knots.front(), spans[i - 1].knots.back()) << i;
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(spans[i].points[c], spans[i - 1].points[12 + c]) << i;
        }
    }
    EXPECT_EQ(spans.front().knots.front(), 0.0);
    EXPECT_EQ(spans.back().knots.back(), 3.0);

    // The tree: each leaf boxes its own span's control points, each inner
    // node its children, and each span's own box holds its piece of curve.
    GkTA<GkTreeNode*> nodes(ctx);
    cut.GetTree()->GetAllTreeNodes(nodes);
    ASSERT_GE(nodes.GetSize(), n);
    for (unsigned long k = 0; k < nodes.GetSize(); ++k) {
        const GkTreeNode* node = nodes[k];
        EXPECT_EQ(node->m_pOwnerTree, cut.GetTree()) << k;
        if (node->m_lKind == 1) {
            const GkBezierSpan* span = static_cast<const GkBezierSpan*>(node->m_pObject);
            const qd_curve* r = const_cast<GkBezierSpan*>(span)->GetBezierPtr();
            GkExtent3d box;
            for (int j = 0; j <= r->polygon->last; ++j)
                box.AddPoint3d(gkcache_EuclideanPoint(r->polygon->points[j]));
            EXPECT_EQ(std::memcmp(&box, &node->m_sBox, sizeof box), 0) << k;
            EXPECT_EQ(node->m_pChild1, nullptr) << k;
            EXPECT_EQ(node->m_pChild2, nullptr) << k;
        } else if (node->m_pChild1 && node->m_pChild2) {
            GkExtent3d both;
            node->m_pChild1->m_sBox.Union(node->m_pChild2->m_sBox, both);
            EXPECT_EQ(std::memcmp(&both, &node->m_sBox, sizeof both), 0) << k;
            EXPECT_EQ(node->m_pChild1->m_pParent, node) << k;
            // An inner node's aux span runs over its children's spans and
            // has no Bezier record of its own: the record reads empty.
            ASSERT_EQ(node->m_lKind, 2) << k;
            const GkBezierSpan* aux = static_cast<const GkBezierSpan*>(node->m_pObject);
            const GkBezierSpan* left = static_cast<const GkBezierSpan*>(node->m_pChild1->m_pObject);
            const GkBezierSpan* right = static_cast<const GkBezierSpan*>(node->m_pChild2->m_pObject);
            EXPECT_EQ(aux->m_lFirstSpan, left->m_lFirstSpan) << k;
            EXPECT_EQ(aux->m_lLastSpan, right->m_lLastSpan) << k;
            EXPECT_EQ(aux->m_bBoxValid, 0) << k;
            EXPECT_EQ(aux->m_sBezier.polygon, nullptr) << k;
            EXPECT_EQ(aux->m_sBezier.knotvector, nullptr) << k;
            EXPECT_EQ(aux->m_sBezier.degree, 0) << k;
        }
    }
    for (unsigned long i = 0; i < n; ++i) {
        GkBezierSpan* span = cut.GetAt(i);
        const double* knots = span->GetBezierPtr()->knotvector->knots;
        for (int s = 0; s <= 8; ++s) {
            GkVector3d p;
            ASSERT_EQ(first->EvaluatePoint(knots[0] + (knots[7] - knots[0]) * s / 8.0, p), 1000);
            EXPECT_TRUE(span->GetPseudoBox()->ContainsPoint3d(p, 1e-9)) << i << " " << s;
        }
    }

    // A copy of those spans into memory dirty in another way: the same bits.
    DirtyFreeBlocks(0x5A);
    GkCurveCache copied(*second, second->GetNaturalInterval(), 1, chord, 15.0, 0, 0, 1, 0, 0.0001);
    copied.OnStack(&ctx);
    ASSERT_EQ(copied.Tessellate(), 1000);
    ExpectSameSpans(ReadSpans(copied), spans);
}

// A rational arc's leaves box the Euclidean control points of their own
// spans, weights divided out (the middle point of each piece has a weight
// below one, so a box of the weighted coordinates reads differently), each
// leaf on the span of its index; the top box holds the circle's extreme
// points, the arc being off the origin with coordinates of both signs.
TEST(CurveCache, ARationalArcsLeavesBoxTheirSpansEuclideanPoints)
{
    GkContext ctx(100, 20, 20, 20);
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(-1.0, 0.5, 2.0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 0.0, 270.0,
                                                        GK_NURB_CIRCLE_QUADRATIC, raw));
    std::unique_ptr<GkBSplineCurve> arc(raw);
    GkCurveCache cache(*arc, arc->GetNaturalInterval(), 0, 0.001, 15.0, 0, 0, 0, 0, 0.0001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.Tessellate(), 1000);
    const unsigned long n = cache.GetSpanCount();
    ASSERT_GE(n, 4u);
    GkTA<GkTreeNode*> nodes(ctx);
    cache.GetTree()->GetAllTreeNodes(nodes);
    unsigned long leaves = 0;
    int weighted = 0;
    for (unsigned long k = 0; k < nodes.GetSize(); ++k) {
        const GkTreeNode* node = nodes[k];
        if (node->m_lKind != 1)
            continue;
        ++leaves;
        GkBezierSpan* span = static_cast<GkBezierSpan*>(node->m_pObject);
        ASSERT_NE(span, nullptr);
        ASSERT_LT((unsigned long)span->m_lFirstSpan, n);
        EXPECT_EQ(cache.GetAt((unsigned long)span->m_lFirstSpan), span) << k;
        const qd_curve* r = span->GetBezierPtr();
        double lo[3] = {1e20, 1e20, 1e20}, hi[3] = {-1e20, -1e20, -1e20};
        for (int j = 0; j <= r->polygon->last; ++j) {
            const qd_cpoint& q = r->polygon->points[j];
            ASSERT_GT(q.w, 0.0);
            weighted += q.w < 1.0;
            double const e[3] = {q.x / q.w, q.y / q.w, q.z / q.w};
            for (int c = 0; c < 3; ++c) {
                lo[c] = e[c] < lo[c] ? e[c] : lo[c];
                hi[c] = e[c] > hi[c] ? e[c] : hi[c];
            }
        }
        GkExtent3d const expected(GkVector3d(lo[0], lo[1], lo[2]), GkVector3d(hi[0], hi[1], hi[2]));
        EXPECT_EQ(std::memcmp(&expected, &node->m_sBox, sizeof expected), 0) << k;
    }
    EXPECT_EQ(leaves, n);
    EXPECT_GT(weighted, 0);
    const GkExtent3d& top = cache.GetTree()->GetTopNode()->m_sBox;
    for (const GkVector3d& p : {GkVector3d(1.0, 0.5, 2.0), GkVector3d(-1.0, 2.5, 2.0), GkVector3d(-3.0, 0.5, 2.0),
                                GkVector3d(-1.0, -1.5, 2.0)})
        EXPECT_TRUE(top.ContainsPoint3d(p, 1e-12)) << p.x << " " << p.y;
}

// The manager's cache of a B-spline cuts its spans when they are first read:
// a point search the curve's analytic form answers (the half circle, the
// straight segment) or the span tree answers (the spiral) finds the same
// foot as ever, and the spans read afterwards, from the cache the search
// left, are bit for bit those of a cut made at once with the manager's
// settings, as are the tree's box and the continuity codes.
TEST(CurveCache, TheManagersCacheCutsOnFirstReadingWhatAnEagerCutGives)
{
    GkContext ctx(100, 20, 20, 20);
    GkAxis2Placement placement;
    GkBSplineCurve* half = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 0.0, 180.0,
                                                        GK_NURB_CIRCLE_QUADRATIC, half));
    struct Case {
        GkBSplineCurve* curve;
        GkVector3d point, foot;
    } const cases[] = {
        {half, GkVector3d(0.0, 3.0, 1.0), GkVector3d(0.0, 2.0, 0.0)},
        {MakeCurve(ctx, 1, {{0, 0, 0}, {4, 0, 0}}, {0.0, 1.0}, {2, 2}), GkVector3d(1.0, 2.0, 0.0),
         GkVector3d(1.0, 0.0, 0.0)},
        {Spiral(ctx), GkVector3d(0.0, 0.0, 0.0), GkVector3d(0.0, 0.0, 0.0)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GkBSplineCurve> owned(c.curve);
        ASSERT_NE(c.curve, nullptr);
        GkExtent1d const natural = c.curve->GetNaturalInterval();
        GkSolutionArray feet;
        ASSERT_EQ(1000, c.curve->GlobalPointSolve(natural, (GkSolverOperationType)3, c.point, 1e-9, nullptr,
                                                  nullptr, (GkSolutionRequestedType)0, feet));
        ASSERT_EQ(feet.GetSize(), 1u);
        GkVector3d foot;
        ASSERT_EQ(1000, c.curve->EvaluatePoint(feet[0].m_sStart.m_dParameters[0], foot));
        EXPECT_LT(foot.DistanceBetween(c.foot), 1e-9);

        GkCurveCache* cache =
            static_cast<GkCurveCache*>(GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, c.curve));
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, c.curve), cache);
        GkCacheCheckOutIn hold(cache);
        GkCurveCache eager(*c.curve, natural, 1, c.curve->ApproximateLength(natural, 5) / 250.0, 15.0, 0.0, 0, 1,
                           0.0, 0.0001);
        eager.OnStack(&ctx);
        ASSERT_EQ(eager.Tessellate(), 1000);
        ExpectSameSpans(ReadSpans(*cache), ReadSpans(eager));
        ASSERT_NE(cache->GetTree(), nullptr);
        ASSERT_NE(cache->GetTree()->GetTopNode(), nullptr);
        GkExtent3d const a = cache->GetTree()->GetTopNode()->m_sBox, b = eager.GetTree()->GetTopNode()->m_sBox;
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
        ASSERT_EQ(cache->GetContinuitiesArray()->GetSize(), eager.GetContinuitiesArray()->GetSize());
        for (unsigned long i = 0; i < eager.GetContinuitiesArray()->GetSize(); ++i)
            EXPECT_EQ((*cache->GetContinuitiesArray())[i], (*eager.GetContinuitiesArray())[i]);
    }
}

// A curve's box read through the manager's cache is its span tree's top box,
// bit for bit, whether the cache was cut already or not, and whether the
// record was last cut for a search (its tree carries boxes) or for a
// tessellation alone (its tree does not); in an operation or outside one.
// Straight B-splines of two points among them: slanted, with the chord's
// rounding left in the far point's distance from it, along an axis, of one
// point.
TEST(CurveCache, ACurvesBoxIsItsTreesWhetherItsCacheIsCutOrNot)
{
    GkContext ctx(100, 20, 20, 20);
    GkAxis2Placement placement;
    struct Case {
        const char* name;
        int firstCutForTessellation;
        int inOperation;
        GkVector3d from, to; // a segment's ends, for a name starting "segment"
    } const cases[] = {
        {"half circle, searched first", 0, 1, {}, {}},
        {"spiral, searched first", 0, 1, {}, {}},
        {"half circle, tessellated first", 1, 1, {}, {}},
        {"spiral, tessellated first", 1, 1, {}, {}},
        {"spiral, outside an operation", 0, 0, {}, {}},
        {"segment slanted, searched first", 0, 1, {0.1, -0.7, 3.3}, {-2.9, 0.30000000000000004, 1e-3}},
        {"segment slanted, tessellated first", 1, 1, {0.1, -0.7, 3.3}, {-2.9, 0.30000000000000004, 1e-3}},
        {"segment slanted, outside an operation", 0, 0, {1.0 / 3.0, 2.0 / 7.0, -5.0 / 11.0}, {7.1, -0.2, 0.9}},
        {"segment along z at a corner", 0, 1, {0.7, -0.3, 0.0}, {0.7, -0.3, 1.0}},
        {"segment of one point", 0, 0, {0.25, -0.5, 0.125}, {0.25, -0.5, 0.125}},
        {"segment short far out", 0, 1, {1e6 + 0.1, 3e5 + 0.3, 7.7}, {1e6 + 0.1 + 1e-9, 3e5 + 0.3 + 2e-9, 7.7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<gkbsc_ArcScope> operation; // cuts and readings are kept for a live operation
        if (c.inOperation)
            operation.emplace();
        GkBSplineCurve* made = nullptr;
        if (std::strncmp(c.name, "half", 4) == 0) {
            ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 0.0, 180.0,
                                                                GK_NURB_CIRCLE_QUADRATIC, made));
        } else if (std::strncmp(c.name, "segment", 7) == 0) {
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, c.from, c.to, made, 0));
            ASSERT_NE(made, nullptr);
            ASSERT_FALSE(made->IsKindOf(GK_TYPE_LINE));
            ASSERT_EQ(1, made->GetQdNurbPointer()->degree);
            ASSERT_EQ(1, made->GetQdNurbPointer()->polygon->last);
        } else {
            made = Spiral(ctx);
        }
        std::unique_ptr<GkBSplineCurve> first(made);
        ASSERT_NE(made, nullptr);
        GkExtent1d const natural = first->GetNaturalInterval();
        GkExtent3d expected;
        {
            // The record's first cut, as the manager's cache would make it.
            GkCurveCache eager(*first, natural, 1, first->ApproximateLength(natural, 5) / 250.0, 15.0, 0.0, 0, 1,
                               0.0, 0.0001);
            eager.OnStack(&ctx);
            if (c.firstCutForTessellation)
                eager.SetTessellationOnly();
            ASSERT_EQ(eager.Tessellate(), 1000);
            if (!c.firstCutForTessellation)
                expected = eager.GetTree()->GetTopNode()->m_sBox;
        }
        GkCurve* copied = nullptr;
        ASSERT_EQ(1000, first->Copy(ctx, copied));
        std::unique_ptr<GkCurve> second(copied);
        GkCurveCache* cache = static_cast<GkCurveCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, copied));
        ASSERT_NE(cache, nullptr);
        GkCacheCheckOutIn hold(cache);
        GkExtent3d before, told;
        ASSERT_EQ(1000, copied->CalculateBoundingBox(natural, &before, nullptr));
        ASSERT_EQ(1, cache->GetTreeBox(told));
        ASSERT_NE(cache->GetTree(), nullptr);
        ASSERT_NE(cache->GetTree()->GetTopNode(), nullptr);
        GkExtent3d const cut = cache->GetTree()->GetTopNode()->m_sBox;
        GkExtent3d after;
        ASSERT_EQ(1000, copied->CalculateBoundingBox(natural, &after, nullptr));
        EXPECT_EQ(0, std::memcmp(&before, &cut, sizeof cut));
        EXPECT_EQ(0, std::memcmp(&told, &cut, sizeof cut));
        EXPECT_EQ(0, std::memcmp(&after, &cut, sizeof cut));
        if (!c.firstCutForTessellation)
            EXPECT_EQ(0, std::memcmp(&expected, &cut, sizeof cut));
    }
}

// A cache still to be cut that is asked for its box alone answers with the
// top box its tree will have, and, once anything reads it, holds the very
// tree, spans and tessellation a cut made at once gives: in an operation or
// outside one, with an odd or even count of spans, asked for its box once or
// again, its pieces kept for a search or not, read through its tree, its
// spans, or cut afresh.
TEST(CurveCache, ACacheAskedForItsBoxFirstIsReadAsOneCutAtOnce)
{
    GkContext ctx(100, 20, 20, 20);
    GkAxis2Placement placement;
    enum Read { kTree, kSpans, kRecut };
    struct Case {
        const char* name;
        double sweep; // 0: the spiral
        int inOperation;
        int piecesWanted; // asked as a curve-curve intersection asks
        int asks;
        Read read;
    } const cases[] = {{"half circle alone, tree", 180.0, 0, 0, 1, kTree},
                       {"spiral alone, spans", 0.0, 0, 1, 2, kSpans},
                       {"three quarters in an operation, tree", 270.0, 1, 0, 2, kTree},
                       {"spiral in an operation, cut afresh", 0.0, 1, 0, 1, kRecut},
                       {"half circle in an operation, pieces kept, spans", 180.0, 1, 1, 1, kSpans},
                       {"spiral in an operation, pieces kept, tree", 0.0, 1, 1, 2, kTree},
                       {"three quarters in an operation, pieces kept, cut afresh", 270.0, 1, 1, 1, kRecut}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GkBSplineCurve* made = nullptr;
        if (c.sweep > 0.0) {
            ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 0.0, c.sweep,
                                                                GK_NURB_CIRCLE_QUADRATIC, made));
        } else {
            made = Spiral(ctx);
        }
        std::unique_ptr<GkBSplineCurve> curve(made);
        ASSERT_NE(made, nullptr);
        GkExtent1d const natural = curve->GetNaturalInterval();
        GkCurveCache eager(*curve, natural, 1, curve->ApproximateLength(natural, 5) / 250.0, 15.0, 0.0, 0, 1, 0.0,
                           0.0001);
        eager.OnStack(&ctx);
        ASSERT_EQ(eager.Tessellate(), 1000);
        ASSERT_NE(eager.GetTree(), nullptr);
        GkExtent3d const top = eager.GetTree()->GetTopNode()->m_sBox;
        GkTA<double> eagerParameters(ctx);
        GkTA<GkVector3d> eagerPoints(ctx);
        ASSERT_EQ(1000, eager.GetTessellation(&eagerParameters, &eagerPoints));

        // Opened after the cut above, the operation has no cut of it kept.
        std::unique_ptr<gkbsc_ArcScope> operation(c.inOperation ? new gkbsc_ArcScope : nullptr);
        GkCurveCache* cache = static_cast<GkCurveCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, made));
        ASSERT_NE(cache, nullptr);
        GkCacheCheckOutIn hold(cache);
        {
            std::unique_ptr<gkcache_BoxPiecesWanted> wanted(c.piecesWanted ? new gkcache_BoxPiecesWanted : nullptr);
            for (int k = 0; k < c.asks; ++k) {
                GkExtent3d box;
                ASSERT_EQ(1000, curve->CalculateBoundingBox(natural, &box, nullptr));
                EXPECT_EQ(0, std::memcmp(&box, &top, sizeof box));
            }
        }
        if (c.read == kRecut)
            ASSERT_EQ(1000, cache->Tessellate());
        if (c.read == kSpans)
            ExpectSameSpans(ReadSpans(*cache), ReadSpans(eager));
        ASSERT_NE(cache->GetTree(), nullptr);
        ASSERT_NE(cache->GetTree()->GetTopNode(), nullptr);
        GkExtent3d const built = cache->GetTree()->GetTopNode()->m_sBox;
        EXPECT_EQ(0, std::memcmp(&built, &top, sizeof built));
        ExpectSameSpans(ReadSpans(*cache), ReadSpans(eager));
        GkTA<double> parameters(ctx);
        GkTA<GkVector3d> points(ctx);
        ASSERT_EQ(1000, cache->GetTessellation(&parameters, &points));
        ASSERT_EQ(parameters.GetSize(), eagerParameters.GetSize());
        ASSERT_EQ(points.GetSize(), eagerPoints.GetSize());
        EXPECT_EQ(0, std::memcmp(parameters.GetDataArray(), eagerParameters.GetDataArray(),
                                 sizeof(double) * parameters.GetSize()));
        EXPECT_EQ(0, std::memcmp(static_cast<const void*>(points.GetDataArray()),
                                 static_cast<const void*>(eagerPoints.GetDataArray()),
                                 sizeof(GkVector3d) * points.GetSize()));
        GkExtent3d again;
        ASSERT_EQ(1000, curve->CalculateBoundingBox(natural, &again, nullptr));
        EXPECT_EQ(0, std::memcmp(&again, &top, sizeof again));
    }
}

// A cache cut in an operation for its box alone, its pieces wanted by no one,
// gives the top box of the tree a full cut of the same settings builds, to
// the bit: cut by its chord height or by its turns, over binary fractions or
// not, of one segment or several, or of a kind the cut for a box alone leaves
// to the full one (a degree past its room, an interval within a span).
TEST(CurveCache, ACutForItsBoxAloneBoxesThePiecesAFullCutTakes)
{
    GkContext ctx(100, 20, 20, 20);
    GkAxis2Placement placement;
    struct Case {
        const char* name;
        int shape; // 0 arc, 1 bent quadratic, 2 spiral, 3 sextic, 4 polyline
        double start, sweep; // of the arc, in degrees
        double chordParts; // the chord height is the length over this
        double from, to; // the parameterization, when from < to
        double cutFrom, cutTo; // the interval cut, when cutFrom < cutTo
    } const cases[] = {{"quarter circle by its chord", 0, 0.0, 90.0, 250.0, 0.0, 0.0, 0.0, 0.0},
                       {"quarter circle askew by its chord, odd interval", 0, 10.0, 90.0, 250.0, 0.1, 0.7, 0.0, 0.0},
                       {"three quarters askew by its turns, odd interval", 0, 10.0, 270.0, 2.0, 0.1, 0.7, 0.0, 0.0},
                       {"bent quadratic by its turns", 1, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0},
                       {"bent quadratic by its turns, odd interval", 1, 0.0, 0.0, 2.0, 0.3, 1.4, 0.0, 0.0},
                       {"spiral by its chord", 2, 0.0, 0.0, 250.0, 0.0, 0.0, 0.0, 0.0},
                       {"polyline by its turns", 4, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0},
                       {"sextic, left to the full cut", 3, 0.0, 0.0, 250.0, 0.0, 0.0, 0.0, 0.0},
                       {"spiral within its spans, left to the full cut", 2, 0.0, 0.0, 250.0, 0.0, 0.0, 0.5, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GkBSplineCurve* made = nullptr;
        if (c.shape == 0) {
            ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, c.start, c.start + c.sweep,
                                                                GK_NURB_CIRCLE_QUADRATIC, made));
        } else if (c.shape == 1) {
            made = MakeCurve(ctx, 2, {{0, 0, 0}, {40, 0, 0}, {40.3, 0.1, 0.05}, {40.3, 40, 0.1}}, {0.0, 0.5, 1.0},
                             {3, 1, 3});
        } else if (c.shape == 2) {
            made = Spiral(ctx);
        } else if (c.shape == 3) {
            made = MakeCurve(ctx, 6, {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}, {5, 1, 0.5}, {6, 0, 0}},
                             {0.0, 1.0}, {7, 7});
        } else {
            made = MakeCurve(ctx, 1, {{0, 0, 0}, {3, 0, 0}, {3, 0.2, 0.1}, {6, 0.2, 0.1}}, {0.0, 0.3, 0.7, 1.0},
                             {2, 1, 1, 2});
        }
        std::unique_ptr<GkBSplineCurve> curve(made);
        ASSERT_NE(made, nullptr);
        if (c.from < c.to)
            ASSERT_EQ(1000, curve->EditParameterization(GkExtent1d(c.from, c.to)));
        GkExtent1d const interval = c.cutFrom < c.cutTo ? GkExtent1d(c.cutFrom, c.cutTo) : curve->GetNaturalInterval();
        double const chord = curve->ApproximateLength(interval, 5) / c.chordParts;
        GkCurveCache full(*curve, interval, 1, chord, 15.0, 0.0, 0, 1, 0.0, 0.0001);
        full.OnStack(&ctx);
        ASSERT_EQ(1000, full.Tessellate());
        ASSERT_NE(full.GetTree(), nullptr);
        ASSERT_NE(full.GetTree()->GetTopNode(), nullptr);
        GkExtent3d const top = full.GetTree()->GetTopNode()->m_sBox;

        gkbsc_ArcScope operation; // a cut for its box alone is made only in one
        GkCurveCache alone(*curve, interval, 1, chord, 15.0, 0.0, 0, 1, 0.0, 0.0001);
        alone.OnStack(&ctx);
        alone.DeferTessellation();
        GkExtent3d box;
        ASSERT_EQ(1, alone.GetTreeBox(box));
        EXPECT_EQ(0, std::memcmp(&box, &top, sizeof box));
        // Read, it is the full cut's tree.
        ASSERT_NE(alone.GetTree(), nullptr);
        ASSERT_NE(alone.GetTree()->GetTopNode(), nullptr);
        GkExtent3d const built = alone.GetTree()->GetTopNode()->m_sBox;
        EXPECT_EQ(0, std::memcmp(&built, &top, sizeof built));
        EXPECT_EQ(alone.GetSpanCount(), full.GetSpanCount());
    }
}

// The continuity codes and the tree a fillet's spine reads through the
// manager's cache are those its cut leaves, whether the cache was cut
// already, is still to be cut with an identical record cut and kept, or has
// none kept. The spine straight then bending, joined tangentially at a
// double knot with unequal legs: a tangent-direction knot between the ends.
TEST(CurveCache, ASpinesContinuitiesAreThoseItsCutLeavesWhetherCutOrNot)
{
    GkContext ctx(100, 20, 20, 20);
    gkbsc_ArcScope operation; // cuts and readings are kept for a live operation
    struct Case {
        const char* name;
        int keptCut;   // an identical record cut for a search before
        int cutFirst;  // the cache itself cut before the codes are read
        double bend;   // the last point's height, so that records differ
    } const cases[] = {{"none kept", 0, 0, 2.0}, {"kept", 1, 0, 2.5}, {"cut first", 0, 1, 3.0},
                       {"kept and cut first", 1, 1, 3.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBSplineCurve> first(
            MakeCurve(ctx, 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, c.bend, 0}}, {0.0, 0.5, 1.0},
                      {3, 2, 3}));
        ASSERT_NE(first, nullptr);
        GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
        GkTA<GkContinuityType> expected(ctx);
        ASSERT_EQ(1000, first->CalculateContinuities(overall, expected));
        ASSERT_EQ(3UL, expected.GetSize());
        EXPECT_EQ(GK_CONTINUITY_GAP, expected[0]);
        EXPECT_EQ(GK_CONTINUITY_TANGENT_DIRECTION, expected[1]);
        EXPECT_EQ(GK_CONTINUITY_GAP, expected[2]);
        GkExtent1d const natural = first->GetNaturalInterval();
        // The spans' knots an eager cut under the manager's settings gives.
        std::vector<double> eagerKnots;
        {
            GkCurveCache eager(*first, natural, 1, first->ApproximateLength(natural, 5) / 250.0, 15.0, 0.0, 0, 1,
                               0.0, 0.0001);
            eager.OnStack(&ctx);
            if (!c.keptCut)
                eager.SetTessellationOnly(); // kept without its tree's box: not taken for one
            ASSERT_EQ(eager.Tessellate(), 1000);
            for (unsigned long i = 0; i < eager.GetSpanCount(); ++i)
                eagerKnots.push_back(eager.GetAt(i)->GetBezierPtr()->knotvector->knots[0]);
        }
        ASSERT_GE(eagerKnots.size(), 4u);
        GkCurve* copied = nullptr;
        ASSERT_EQ(1000, first->Copy(ctx, copied));
        std::unique_ptr<GkCurve> second(copied);
        GkCurveCache* cache = static_cast<GkCurveCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, copied));
        ASSERT_NE(cache, nullptr);
        GkCacheCheckOutIn hold(cache);
        if (c.cutFirst)
            ASSERT_NE(cache->GetTree(), nullptr);
        GkTA<GkContinuityType> told(ctx);
        told.Add(GK_CONTINUITY_GAP); // replaced, not added to
        ASSERT_EQ(1, cache->GetTreeContinuities(told));
        ASSERT_EQ(expected.GetSize(), told.GetSize());
        for (unsigned long i = 0; i < told.GetSize(); ++i)
            EXPECT_EQ(expected[i], told[i]) << i;
        // The cut, made now if not before, leaves the same codes and a tree.
        ASSERT_NE(cache->GetTree(), nullptr);
        GkTA<GkContinuityType>* left = cache->GetContinuitiesArray();
        ASSERT_NE(left, nullptr);
        ASSERT_EQ(expected.GetSize(), left->GetSize());
        for (unsigned long i = 0; i < left->GetSize(); ++i)
            EXPECT_EQ(expected[i], (*left)[i]) << i;
        // Cut under the chord height the manager measures from the length.
        ASSERT_EQ(eagerKnots.size(), cache->GetSpanCount());
        for (unsigned long i = 0; i < eagerKnots.size(); ++i)
            EXPECT_EQ(0, std::memcmp(&eagerKnots[i], &cache->GetAt(i)->GetBezierPtr()->knotvector->knots[0],
                                     sizeof(double)))
                << i;
    }
}

// The ends of a cached B-spline tell, before its spans are cut, only that a
// box meets the curve's box: every box told so meets the box the curve gives
// once cut, grown as asked; a box about an end is told so, a box just past
// the grown box at an end is not. An uncached curve, or one asked over part
// of its interval, tells nothing.
TEST(CurveCache, TheEndsOfACachedCurveTellOnlyBoxesItsBoxMeets)
{
    GkContext ctx(100, 20, 20, 20);
    GkAxis2Placement placement;
    GkBSplineCurve* quarter = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 0.0, 90.0,
                                                        GK_NURB_CIRCLE_QUADRATIC, quarter));
    GkBSplineCurve* const curves[] = {quarter, Spiral(ctx)};
    for (GkBSplineCurve* curve : curves) {
        std::unique_ptr<GkBSplineCurve> owned(curve);
        ASSERT_NE(curve, nullptr);
        const GkExtent1d natural = curve->GetNaturalInterval();
        EXPECT_FALSE(GkBoxOfEnds(*curve, natural).Known());
        GkCacheObj* cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, curve);
        ASSERT_NE(cache, nullptr);
        GkCacheCheckOutIn hold(cache);
        const GkExtent1d part(natural.GetMin(), natural.Evaluate(0.5));
        EXPECT_FALSE(GkBoxOfEnds(*curve, part).Known());
        const GkBoxOfEnds ends(*curve, natural);
        ASSERT_TRUE(ends.Known());
        EXPECT_EQ(ends.SurelyMeets(GkExtent3d(GkVector3d(50, 50, 50), GkVector3d(51, 51, 51)), 1e-3), -1);

        GkExtent3d box;
        ASSERT_EQ(1000, curve->CalculateBoundingBox(natural, &box, nullptr));
        GkVector3d e[2];
        ASSERT_EQ(1000, curve->EvaluatePoint(natural.GetMin(), e[0]));
        ASSERT_EQ(1000, curve->EvaluatePoint(natural.GetMax(), e[1]));
        const double offsets[] = {0.0, 1e-9, 1e-7, 1e-5, 1e-3, 1e-1};
        for (const double grow : {0.0, 1e-3}) {
            GkExtent3d grown = box;
            grown.ExpandAbsolute(grow);
            for (const GkVector3d& p : e) {
                GkExtent3d about(p);
                about.ExpandAbsolute(1e-3);
                EXPECT_EQ(ends.SurelyMeets(about, grow), 1);
                // Small boxes about points around the end, on every side.
                for (int axis = 0; axis < 3; ++axis)
                    for (const double sign : {-1.0, 1.0})
                        for (const double d : offsets)
                            for (const double s : {0.0, 1e-6}) {
                                GkVector3d q = p;
                                (axis == 0 ? q.x : axis == 1 ? q.y : q.z) += sign * (grow + d);
                                GkExtent3d probe(q);
                                probe.ExpandAbsolute(s);
                                if (ends.SurelyMeets(probe, grow) == 1) {
                                    EXPECT_FALSE(grown.AreDisjoint(probe))
                                        << "axis " << axis << " " << sign * (grow + d) << " " << s;
                                }
                            }
            }
            // A point just past the grown box where an end lies on its side.
            const GkVector3d lo = grown.GetMin(), hi = grown.GetMax();
            int past = 0;
            for (const GkVector3d& p : e)
                for (int axis = 0; axis < 3; ++axis) {
                    const double v = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
                    const double l = axis == 0 ? lo.x : axis == 1 ? lo.y : lo.z;
                    const double h = axis == 0 ? hi.x : axis == 1 ? hi.y : hi.z;
                    for (const double side : {l - 1e-6, h + 1e-6}) {
                        if (std::fabs(side - v) > grow + 2e-6)
                            continue;
                        GkVector3d q = p;
                        (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = side;
                        ++past;
                        EXPECT_TRUE(grown.AreDisjoint(GkExtent3d(q)));
                        EXPECT_EQ(ends.SurelyMeets(GkExtent3d(q), grow), -1) << "axis " << axis << " " << side;
                    }
                }
            EXPECT_GE(past, 2);
        }
    }
}

namespace {

// The curve's tessellation as Tessellate gives it, in bits.
std::vector<double> KeptTessellationBits(const GkContext& ctx, const GkBSplineCurve& curve, const GkExtent1d& interval)
{
    GkTA<double> t(ctx);
    GkTA<GkVector3d> p(ctx);
    EXPECT_EQ(1000, curve.Tessellate(interval, 0.001, 15.0, 10, &t, &p));
    std::vector<double> bits(t.GetDataArray(), t.GetDataArray() + t.GetSize());
    for (unsigned long i = 0; i < p.GetSize(); ++i)
        bits.insert(bits.end(), {p[i].x, p[i].y, p[i].z});
    return bits;
}

// Whether the curve's tessellation would be handed back from what was kept.
int KeptReadingRecalled(const GkContext& ctx, const GkBSplineCurve& curve, const GkExtent1d& interval)
{
    GkTA<double> t(ctx);
    GkTA<GkVector3d> p(ctx);
    return gkcache_RecallTessellation(curve, interval, 0, 0.001, 15.0, 0.0, 10, 1, 0.0, 1e-4, &t, &p);
}

} // namespace

// What one operation cut and read back is for it alone: outside any scope
// nothing is kept, within one a second tessellation of an equal record is
// handed back, to the bit what the first gave, and a later operation, or a
// tessellation after the scope, starts with nothing kept.
TEST(CurveCache, ReadingsAreKeptOnlyForTheLiveOperation)
{
    GkContext ctx(100, 20, 20, 20);
    std::unique_ptr<GkBSplineCurve> first(Spiral(ctx)), second(Spiral(ctx));
    ASSERT_TRUE(first && second);
    GkExtent1d const interval = first->GetNaturalInterval();
    std::vector<double> const alone = KeptTessellationBits(ctx, *first, interval);
    ASSERT_GT(alone.size(), 8u);
    EXPECT_EQ(0, KeptReadingRecalled(ctx, *second, interval)) << "outside any scope";
    {
        gkbsc_ArcScope operation;
        EXPECT_EQ(0, KeptReadingRecalled(ctx, *second, interval)) << "before the operation tessellated";
        EXPECT_EQ(alone, KeptTessellationBits(ctx, *first, interval));
        EXPECT_EQ(1, KeptReadingRecalled(ctx, *second, interval)) << "an equal record in the same operation";
        EXPECT_EQ(alone, KeptTessellationBits(ctx, *second, interval));
        {
            gkbsc_ArcScope inner;
            EXPECT_EQ(1, KeptReadingRecalled(ctx, *second, interval)) << "in a scope within the operation";
        }
    }
    {
        gkbsc_ArcScope later;
        EXPECT_EQ(0, KeptReadingRecalled(ctx, *second, interval)) << "in a later operation";
        EXPECT_EQ(alone, KeptTessellationBits(ctx, *second, interval));
    }
    EXPECT_EQ(0, KeptReadingRecalled(ctx, *first, interval)) << "after the operations";
    EXPECT_EQ(alone, KeptTessellationBits(ctx, *first, interval));
    EXPECT_EQ(0, KeptReadingRecalled(ctx, *first, interval)) << "outside any scope, after a tessellation";
}

// A tree rebuilt over a cut cache refused its memory (as the tree that
// replaces a box-only cut's may be): the cache is left without a tree, not
// holding the one it had just freed, which its end freed again.
TEST(CurveCache, ATreeRefusedItsMemoryLeavesNoTree)
{
    GkContext ctx(100, 20, 20, 20);
    std::unique_ptr<GkBSplineCurve> curve(Spiral(ctx));
    ASSERT_NE(curve, nullptr);
    GkExtent1d const interval = curve->GetNaturalInterval();
    double const chord = curve->ApproximateLength(interval, 5) / 250.0;
    GkCurveCache cache(*curve, interval, 1, chord, 15.0, 0.0, 0, 1, 0.0, 0.0001);
    cache.OnStack(&ctx);
    ASSERT_EQ(1000, cache.Tessellate());
    ASSERT_NE(cache.GetTree(), nullptr);
    gkos_SetAllocationFailures(1);
    bool refused = false;
    try {
        cache.BuildTree();
    } catch (std::bad_alloc const&) {
        refused = true;
    }
    gkos_SetAllocationFailures(0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(cache.GetTree(), nullptr);
    // Built again, the tree is the cut's.
    EXPECT_EQ(1000, cache.BuildTree());
    ASSERT_NE(cache.GetTree(), nullptr);
    EXPECT_NE(cache.GetTree()->GetTopNode(), nullptr);
}
