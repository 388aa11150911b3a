// UV trim curves built for edgeuses: by sampling where no projection answers,
// by projections a test surface hands out, and the choice at a seam.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"
#include "EdgeuseFixture.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkCrvOnSurf.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkSurfaceCache.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace gktest;

// A surface whose projections hand out prepared UV segments, each counted.
template <class Base> class Dropping : public Base {
public:
    template <class... A> explicit Dropping(A&&... a) : Base(std::forward<A>(a)...) {}

    struct Piece {
        GkVector3d a, b;
        GkExtent1d range;
    };
    std::vector<Piece> pieces;
    mutable int calls = 0;
    int fail = 0;                    // every projection fails
    mutable std::vector<long> kinds; // the type of each curve projected

    long DropCurve(const GkContext& context, const GkExtent2d&, const GkBSplineCurve& curve, const GkExtent1d&,
                   double, double& first, double& second, GkTA<GkBSplineCurve*>& uvCurves) const override
    {
        ++calls;
        kinds.push_back(curve.GetType());
        if (fail)
            return 1001;
        first = 1e-7;
        second = 0.0;
        for (Piece const& p : pieces) {
            GkBSplineCurve* c = nullptr;
            if (GkBSplineCurve::CreateLineSegment(context, 2, p.a, p.b, c, 0) != 1000 || !c)
                return 1001;
            c->EditParameterization(p.range);
            uvCurves.Add(c);
        }
        return 1000;
    }
};

std::vector<GkEdgeuse*> LoopEdgeuses(GkContext const& ctx, GkEdge* edge)
{
    GkTA<GkEdgeuse*> uses(ctx);
    edge->GetEdgeuses(uses);
    std::vector<GkEdgeuse*> out;
    for (unsigned long k = 0; k < uses.GetSize(); ++k)
        if (uses[k]->IsLoopEdgeuse())
            out.push_back(uses[k]);
    return out;
}

GkSurfaceCache* CacheOf(const GkSurface* surface)
{
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    if (!cache)
        cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, surface);
    return static_cast<GkSurfaceCache*>(cache);
}

// Largest distance between the trim curve lifted onto the surface and the
// edge's curve, over parameters of the edge interval.
double LiftedDeviation(const GkEdge* edge, const GkSurface* surface, const GkBSplineCurve* trim, int samples)
{
    double worst = 0.0;
    GkExtent1d const range = trim->GetNaturalInterval();
    for (int j = 0; j <= samples; ++j) {
        double const t = range.ClampValue(edge->GetInterval().Evaluate(j / double(samples)));
        GkVector3d uv, onSurface, onEdge;
        EXPECT_EQ(1000, trim->EvaluatePoint(t, uv));
        EXPECT_EQ(1000, surface->EvaluatePoint(GkVector2d(uv.x, uv.y), onSurface));
        EXPECT_EQ(1000, edge->GetCurve()->EvaluatePoint(t, onEdge));
        double const d = (onSurface - onEdge).Length();
        if (d > worst)
            worst = d;
    }
    return worst;
}

// No projection is answered for plane or cylinder, so the curve comes from
// sampling: 101 points on the edge, interpolated over the edge interval.
TEST(EdgeuseTrim, SampledCurvesLieOnTheEdgesOfAPlaneFace)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    spec.withUVCurves = 0;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    ASSERT_EQ(4u, edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkExtent1d const before = edges[i]->GetInterval();
        for (GkEdgeuse* use : LoopEdgeuses(ctx, edges[i])) {
            const GkSurface* surface = use->GetFace()->GetSurface();
            GkSurfaceCache* cache = CacheOf(surface);
            ASSERT_NE(nullptr, cache);
            cache->m_bProcessBoundaryCurves = 0;
            cache->m_bTrimsImplanted = 1;
            double deviation = -1.0;
            GkBSplineCurve* curve = nullptr;
            ASSERT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, nullptr));
            ASSERT_NE(nullptr, curve);
            // The switches come back, and nothing is stored on the pair.
            EXPECT_EQ(0, cache->m_bProcessBoundaryCurves);
            EXPECT_EQ(1, cache->m_bTrimsImplanted);
            cache->m_bTrimsImplanted = 0;
            EXPECT_EQ(nullptr, use->GetUVTrimCurve());
            EXPECT_NEAR(before.GetMin(), curve->GetNaturalInterval().GetMin(), 1e-12);
            EXPECT_NEAR(before.GetMax(), curve->GetNaturalInterval().GetMax(), 1e-12);
            EXPECT_LT(LiftedDeviation(edges[i], surface, curve, 40), 1e-9);
            delete curve;
        }
        EXPECT_EQ(before.GetMin(), edges[i]->GetInterval().GetMin());
        EXPECT_EQ(before.GetMax(), edges[i]->GetInterval().GetMax());
    }
    delete brep;
}

TEST(EdgeuseTrim, SampledCurvesLieOnTheCirclesOfACylinderFace)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = SplineCylinderSpec(ctx);
    spec.withUVCurves = 0;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    ASSERT_EQ(3u, edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        for (GkEdgeuse* use : LoopEdgeuses(ctx, edges[i])) {
            double deviation = 0.0;
            GkBSplineCurve* curve = nullptr;
            ReportCapture capture;
            ASSERT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, nullptr)) << capture.Text();
            ASSERT_NE(nullptr, curve);
            EXPECT_LT(LiftedDeviation(edges[i], use->GetFace()->GetSurface(), curve, 200), 1e-5) << i;
            delete curve;
        }
    }
    delete brep;
}

struct IntervalCase {
    double startShift; // fractions of the edge interval's length
    double endShift;
    int accepted;      // the projected curve is taken and the edge follows it
};

class EdgeuseTrimInterval : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(EdgeuseTrimInterval, EndsWithinOnePercentMoveTheEdgeOthersLeaveItAlone)
{
    IntervalCase const c = GetParam();
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* edge = edges[0];
    GkEdgeuse* use = LoopEdgeuses(ctx, edge)[0];
    GkFace* face = use->GetFace();
    GkBSplineCurve* reference = use->GetUVTrimCurve();
    ASSERT_NE(nullptr, reference);
    GkExtent1d const I = edge->GetInterval();
    double const L = I.GetMax() - I.GetMin();
    GkVector3d a, b;
    reference->EvaluatePoint(I.GetMin(), a);
    reference->EvaluatePoint(I.GetMax(), b);
    auto* surface = new (ctx) Dropping<GkPlane>(*static_cast<GkPlane*>(face->GetSurface()));
    GkExtent1d const J(I.GetMin() - c.startShift * L, I.GetMax() + c.endShift * L);
    surface->pieces.push_back({a, b, J});
    double deviation = 0.0;
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, surface));
    ASSERT_NE(nullptr, curve);
    if (c.accepted) {
        EXPECT_EQ(1, surface->calls);
        EXPECT_EQ(1e-7, deviation);
        EXPECT_NEAR(J.GetMin(), edge->GetInterval().GetMin(), 1e-15);
        EXPECT_NEAR(J.GetMax(), edge->GetInterval().GetMax(), 1e-15);
        EXPECT_NEAR(J.GetMin(), curve->GetNaturalInterval().GetMin(), 1e-15);
    } else {
        // Five attempts refuse it; sampling gives the curve, and the edge keeps
        // its interval at both ends.
        EXPECT_EQ(5, surface->calls);
        EXPECT_EQ(I.GetMin(), edge->GetInterval().GetMin());
        EXPECT_EQ(I.GetMax(), edge->GetInterval().GetMax());
        EXPECT_NEAR(I.GetMin(), curve->GetNaturalInterval().GetMin(), 1e-12);
    }
    delete curve;
    delete brep;
    delete surface;
}

INSTANTIATE_TEST_SUITE_P(Shifts, EdgeuseTrimInterval,
                         ::testing::Values(IntervalCase{0.0, 0.0, 1}, IntervalCase{0.005, 0.0, 1},
                                           IntervalCase{0.005, 0.004, 1}, IntervalCase{0.0, -0.005, 1},
                                           IntervalCase{0.02, 0.0, 0}, IntervalCase{0.005, 0.02, 0},
                                           IntervalCase{-0.002, -0.03, 0}));

// Three pieces: the one spanning the edge within 10 % is taken onto the edge
// interval.
TEST(EdgeuseTrim, OfSeveralPiecesTheOneOfTheEdgesLengthIsTaken)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* edge = edges[0];
    GkEdgeuse* use = LoopEdgeuses(ctx, edge)[0];
    GkBSplineCurve* reference = use->GetUVTrimCurve();
    GkExtent1d const I = edge->GetInterval();
    double const L = I.GetMax() - I.GetMin();
    GkVector3d a, b;
    reference->EvaluatePoint(I.GetMin(), a);
    reference->EvaluatePoint(I.GetMax(), b);
    auto* surface = new (ctx) Dropping<GkPlane>(*static_cast<GkPlane*>(use->GetFace()->GetSurface()));
    GkVector3d const off(5, 5, 0);
    surface->pieces.push_back({off, off + GkVector3d(0.1, 0, 0), GkExtent1d(I.GetMin(), I.GetMin() + 0.3 * L)});
    surface->pieces.push_back({a, b, GkExtent1d(I.GetMin() + 0.1, I.GetMin() + 0.1 + 1.05 * L)});
    surface->pieces.push_back({off, off, GkExtent1d(I.GetMin(), I.GetMin() + 2.0 * L)});
    double deviation = 0.0;
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, surface));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(1, surface->calls);
    EXPECT_NEAR(I.GetMin(), curve->GetNaturalInterval().GetMin(), 1e-12);
    EXPECT_NEAR(I.GetMax(), curve->GetNaturalInterval().GetMax(), 1e-12);
    EXPECT_LT(LiftedDeviation(edge, use->GetFace()->GetSurface(), curve, 10), 1e-9);
    delete curve;
    delete brep;
    delete surface;
}

// The seam of the open cylinder projects to both sides of the domain: each
// use keeps the side its face lies on, as the builder's own trim curves do.
TEST(EdgeuseTrim, SeamCandidatesKeepTheSideOfTheFace)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = SplineCylinderSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* seam = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!edges[i]->IsClosed())
            seam = edges[i];
    ASSERT_NE(nullptr, seam);
    GkExtent1d const I = seam->GetInterval();
    std::vector<GkEdgeuse*> uses = LoopEdgeuses(ctx, seam);
    ASSERT_EQ(4u, uses.size());
    GkExtent2d const D = uses[0]->GetFace()->GetUVDomain();
    auto* surface =
        new (ctx) Dropping<GkBSplineSurface>(*static_cast<GkBSplineSurface*>(uses[0]->GetFace()->GetSurface()));
    double const u0 = D.GetMin().x, u1 = D.GetMax().x;
    for (int order : {0, 1}) {
        surface->pieces.clear();
        double const v0 = D.GetMin().y, v1 = D.GetMax().y;
        Dropping<GkBSplineSurface>::Piece const low{GkVector3d(u0, v0, 0), GkVector3d(u0, v1, 0), I};
        Dropping<GkBSplineSurface>::Piece const high{GkVector3d(u1, v0, 0), GkVector3d(u1, v1, 0), I};
        surface->pieces.push_back(order ? high : low);
        surface->pieces.push_back(order ? low : high);
        int seen[2] = {0, 0};
        for (GkEdgeuse* use : uses) {
            double const m = I.Evaluate(0.48765);
            GkVector3d expected, got;
            ASSERT_NE(nullptr, use->GetUVTrimCurve());
            use->GetUVTrimCurve()->EvaluatePoint(m, expected);
            double deviation = 0.0;
            GkBSplineCurve* curve = nullptr;
            surface->calls = 0;
            ASSERT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, surface));
            ASSERT_NE(nullptr, curve);
            EXPECT_EQ(1, surface->calls);
            curve->EvaluatePoint(m, got);
            EXPECT_NEAR(expected.x, got.x, 1e-9);
            seen[got.x > 0.5 * (u0 + u1)] += 1;
            delete curve;
        }
        // Both sides occur: one mate pair on each.
        EXPECT_EQ(2, seen[0]);
        EXPECT_EQ(2, seen[1]);
    }
    EXPECT_EQ(I.GetMin(), seam->GetInterval().GetMin());
    EXPECT_EQ(I.GetMax(), seam->GetInterval().GetMax());

    // A second image across the axis leaves the neighbours undecided; it lies
    // two units from the edge, so the image on the edge wins.
    double const um = 0.5 * (u0 + u1);
    double const v0 = D.GetMin().y, v1 = D.GetMax().y;
    surface->pieces.clear();
    surface->pieces.push_back({GkVector3d(um, v0, 0), GkVector3d(um, v1, 0), I});
    surface->pieces.push_back({GkVector3d(u0, v0, 0), GkVector3d(u0, v1, 0), I});
    for (GkEdgeuse* use : uses) {
        double deviation = 0.0;
        GkBSplineCurve* curve = nullptr;
        ASSERT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, surface));
        ASSERT_NE(nullptr, curve);
        GkVector3d got;
        curve->EvaluatePoint(I.Evaluate(0.5), got);
        EXPECT_NEAR(u0, got.x, 1e-9);
        delete curve;
    }
    delete brep;
    delete surface;
}

// An edge whose curve lies on the very surface: the use along the primary
// copies its UV curve without projecting; the mate projects.
TEST(EdgeuseTrim, CurveOnTheSurfaceIsCopiedAndItsRetryCopiesItsOwnKind)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* edge = edges[0];
    GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
    ASSERT_NE(nullptr, primary);
    ASSERT_TRUE(primary->IsLoopEdgeuse());
    GkExtent1d const I = edge->GetInterval();
    auto* surface = new (ctx) Dropping<GkPlane>(*static_cast<GkPlane*>(primary->GetFace()->GetSurface()));
    GkCurve* uv = nullptr;
    ASSERT_EQ(1000, primary->GetUVTrimCurve()->Copy(ctx, uv));
    GkCrvOnSurf* onSurface = new (ctx) GkCrvOnSurf(*uv, *surface, nullptr, 0);
    GkCurve* original = edge->GetCurve();
    edge->SetCurve(onSurface);
    double deviation = 5.0;
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(1000, primary->CreateUVTrimCurve(deviation, curve, surface));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(0.0, deviation);
    EXPECT_EQ(0, surface->calls);
    EXPECT_NE(static_cast<GkCurve*>(curve), uv);
    GkVector3d a, b;
    curve->EvaluatePoint(I.Evaluate(0.3), a);
    uv->EvaluatePoint(I.Evaluate(0.3), b);
    EXPECT_NEAR(0.0, (a - b).Length(), 1e-12);
    delete curve;
    curve = nullptr;

    // The retry copies the edge curve through its own Copy: a curve on a
    // surface is not cut down to a plain B-spline. That Copy is not built yet,
    // so its status ends the call, with nothing left behind.
    surface->fail = 1;
    ReportCapture capture;
    EXPECT_EQ(1001, primary->GetMate()->CreateUVTrimCurve(deviation, curve, surface));
    EXPECT_EQ(nullptr, curve);
    ASSERT_EQ(1, surface->calls);
    EXPECT_EQ(15210, surface->kinds[0]);
    EXPECT_EQ(I.GetMin(), edge->GetInterval().GetMin());
    edge->SetCurve(original);
    delete onSurface;
    delete uv;
    delete brep;
    delete surface;
}

} // namespace

namespace {

// On a real cylinder the surface answers the projection itself: the bottom
// circle's trim curve is the dropped curve, not 101 interpolated samples.
TEST(EdgeuseTrim, CircleOnARealCylinderIsProjected)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = CylinderFaceSpec(ctx);
    spec.withUVCurves = 0;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    ASSERT_EQ(3u, edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        for (GkEdgeuse* use : LoopEdgeuses(ctx, edges[i])) {
            double deviation = -1.0;
            GkBSplineCurve* curve = nullptr;
            ReportCapture capture;
            ASSERT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, nullptr)) << capture.Text();
            ASSERT_NE(nullptr, curve);
            EXPECT_LT(curve->GetNumberControlPoints(), 101u) << i;
            EXPECT_GE(deviation, 0.0);
            EXPECT_LT(LiftedDeviation(edges[i], use->GetFace()->GetSurface(), curve, 200), 1e-6) << i;
            delete curve;
        }
    }
    delete brep;
}

// Surfaces that drop points in closed form project without their tree:
// neither a point solve on the face's plane nor the UV trim curves of its
// edges build the surface cache, and the curves still lie on the edges.
TEST(EdgeuseTrim, AnalyticSurfaceProjectsWithoutBuildingItsTree)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    spec.withUVCurves = 0;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    ASSERT_EQ(4u, edges.GetSize());
    GkFace* face = LoopEdgeuses(ctx, edges[0]).at(0)->GetFace();
    GkSurface* surface = face->GetSurface();
    ASSERT_NE(nullptr, surface->GetOwner());
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, surface);
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_SURFACE, surface);

    GkExtent2d const domain = face->GetUVDomain();
    GkVector2d const uv = domain.Evaluate(0.3, 0.6);
    GkVector3d point;
    ASSERT_EQ(1000, surface->EvaluatePoint(uv, point));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, surface->GlobalPointSolve(domain, 3, point, 1e-9, nullptr, 1, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NEAR(uv.x, solutions[0].m_sStart.m_dParameters[0], 1e-7);
    EXPECT_NEAR(uv.y, solutions[0].m_sStart.m_dParameters[1], 1e-7);
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, surface));

    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        for (GkEdgeuse* use : LoopEdgeuses(ctx, edges[i])) {
            double deviation = -1.0;
            GkBSplineCurve* curve = nullptr;
            ReportCapture capture;
            ASSERT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, nullptr)) << capture.Text();
            ASSERT_NE(nullptr, curve);
            EXPECT_LT(LiftedDeviation(edges[i], surface, curve, 200), 1e-6) << i;
            delete curve;
        }
    }
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, surface));
    delete brep;
}

} // namespace
