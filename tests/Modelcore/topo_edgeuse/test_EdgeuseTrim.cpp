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

#include <memory>
#include <ostream>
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
        // The first, close drop refuses it; the edge's closest points on the
        // plane, sampled, give the curve (they lie on it exactly), and the
        // edge keeps its interval at both ends.
        EXPECT_EQ(1, surface->calls);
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

namespace {

using namespace gktest;

// A surface that counts the projections asked of it and makes them as its
// own class does.
template <class Base> class Counting : public Base {
public:
    template <class... A> explicit Counting(A&&... a) : Base(std::forward<A>(a)...) {}
    mutable int calls = 0;
    long DropCurve(const GkContext& context, const GkExtent2d& box, const GkBSplineCurve& curve,
                   const GkExtent1d& interval, double tolerance, double& first, double& second,
                   GkTA<GkBSplineCurve*>& uvCurves) const override
    {
        ++calls;
        return Base::DropCurve(context, box, curve, interval, tolerance, first, second, uvCurves);
    }
};

// The plane section of a cone or cylinder through the axis point at height 5,
// its normal tilted from the axis by tilt towards the azimuth, over the
// surface's angle range (a whole turn starts and ends on the seam).
GkBSplineCurve* Section(GkContext const& ctx, const GkCone& surface, double tilt, double azimuth)
{
    double const a = tilt * 3.14159265358979323846 / 180.0, b = azimuth * 3.14159265358979323846 / 180.0;
    GkVector3d const normal(std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a));
    GkPlane plane(GkVector3d(0, 0, 5), normal);
    GkTA<GkCurve*> curves(ctx);
    int count = 0;
    double const tolerance = 1e-9;
    EXPECT_EQ(1000, surface.IntersectWithPlane(ctx, surface.GetNaturalUVDomain(), plane, plane.GetNaturalUVDomain(),
                                               nullptr, &tolerance, nullptr, count, &curves, nullptr, nullptr, nullptr,
                                               nullptr));
    EXPECT_EQ(0, count);
    EXPECT_EQ(1u, curves.GetSize());
    if (curves.GetSize() != 1 || !curves[0]->IsKindOf(14033)) {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        return nullptr;
    }
    // The edge takes the section's plain B-spline form, as a file's ellipse
    // arrives.
    GkBSplineCurve* plain = new (ctx) GkBSplineCurve(*static_cast<GkBSplineCurve*>(curves[0]));
    delete curves[0];
    return plain;
}

struct SectionCase {
    int cone;          // else a cylinder
    double start, end; // angle range of the surface, degrees
    int swapUV;
    double tilt, azimuth;
};

void PrintTo(SectionCase const& c, std::ostream* os)
{
    *os << (c.cone ? "cone " : "cylinder ") << c.start << ".." << c.end << (c.swapUV ? " swapped" : "") << ", tilt "
        << c.tilt << " towards " << c.azimuth;
}

GkCone* SectionSurface(GkContext const& ctx, SectionCase const& c, double turn = 0.0)
{
    double const r = turn * 3.14159265358979323846 / 180.0;
    GkVector3d const x(std::cos(r), std::sin(r), 0), y(-std::sin(r), std::cos(r), 0);
    // As a reader's surfaces come: a net recognised as the cone or cylinder
    // it is, which then knows how its circles turn.
    GkCone* made = nullptr;
    if (c.cone) {
        std::unique_ptr<GkCone> source(
            new (ctx) GkCone(GkVector3d(0, 0, 0), x, y, 1.0, 2.0, c.start, c.end, 10.0, c.swapUV, 0, 0));
        EXPECT_EQ(1000, source->MakeNurb());
        EXPECT_EQ(1, GkCone::IsNurbSurfaceCone(ctx, source.get(), made, 1.0));
    } else {
        std::unique_ptr<GkCylinder> source(
            new (ctx) GkCylinder(GkVector3d(0, 0, 0), x, y, 1.0, c.start, c.end, 10.0, c.swapUV, 0, 0));
        EXPECT_EQ(1000, source->MakeNurb());
        GkCylinder* found = nullptr;
        EXPECT_EQ(1, GkCylinder::IsNurbSurfaceCylinder(ctx, source.get(), found, 1.0));
        made = found;
    }
    EXPECT_TRUE(made && made->HavePolarConversion());
    return made;
}

// A counting copy of the face's surface (the B-rep holds its own copy).
struct CountingCopy {
    CountingCopy(GkContext const& ctx, const GkSurface* surface)
    {
        if (surface->IsKindOf(15013))
            surface = cylinder = new (ctx) Counting<GkCylinder>(*static_cast<const GkCylinder*>(surface));
        else
            surface = cone = new (ctx) Counting<GkCone>(*static_cast<const GkCone*>(surface));
        own = const_cast<GkSurface*>(surface);
    }
    ~CountingCopy() { delete own; }
    int Calls() const { return cylinder ? cylinder->calls : cone->calls; }
    Counting<GkCylinder>* cylinder = nullptr;
    Counting<GkCone>* cone = nullptr;
    GkSurface* own = nullptr;
};

// A face of the surface bounded by the section (closed by its chord when the
// section is an arc); the section is edge 0.
GkBrep* SectionFace(GkContext const& ctx, GkCone* surface, GkBSplineCurve* section)
{
    TopoImageSpec spec;
    spec.withUVCurves = 0;
    spec.tolerance = 1e-6;
    GkVector3d a, b;
    section->GetEnds(a, b, nullptr, nullptr);
    TopoFaceSpec face;
    face.surface = surface;
    face.domain = surface->GetNaturalUVDomain();
    GkVector2d const none(0, 0);
    if ((a - b).Length() < 1e-9) {
        spec.points = {a};
        spec.edges.push_back({0, 0, section});
        face.loops.push_back({{0, 1, none, none}});
    } else {
        spec.points = {a, b};
        spec.edges.push_back({0, 1, section});
        spec.edges.push_back({1, 0, Line(ctx, b, a)});
        face.loops.push_back({{0, 1, none, none}, {1, 1, none, none}});
    }
    spec.faces.push_back(face);
    long status = 0;
    ReportCapture capture;
    GkBrep* brep = BuildBrep(ctx, spec, &status);
    EXPECT_EQ(1000, status) << capture.Text();
    return brep;
}

// The section's edge: the rational one (the chord is a plain line).
GkEdge* SectionEdge(GkTA<GkEdge*> const& edges)
{
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->GetCurve() && static_cast<GkBSplineCurve*>(edges[i]->GetCurve())->IsRational())
            return edges[i];
    return nullptr;
}

class EdgeuseTrimSection : public ::testing::TestWithParam<SectionCase> {};

// The image of a plane section on a cone or cylinder is made in closed form,
// without a projection, and follows the section everywhere within the
// tolerance, on the face's side of the seam at both ends of a whole turn.
TEST_P(EdgeuseTrimSection, ImageFollowsTheSectionWithoutProjecting)
{
    SectionCase const c = GetParam();
    GkContext ctx{1000, 200, 200, 200};
    GkCone* surface = SectionSurface(ctx, c);
    ASSERT_NE(nullptr, surface);
    GkBSplineCurve* section = Section(ctx, *surface, c.tilt, c.azimuth);
    ASSERT_NE(nullptr, section);
    if (c.end - c.start >= 360.0) {
        // A whole section starts anywhere: the surface is turned so that its
        // seam passes through the start, where a closed edge has its vertex.
        GkVector3d a, b;
        section->GetEnds(a, b, nullptr, nullptr);
        double const turn = std::atan2(a.y, a.x) * 180.0 / 3.14159265358979323846;
        delete surface;
        surface = SectionSurface(ctx, c, turn);
        ASSERT_NE(nullptr, surface);
    }
    GkBrep* brep = SectionFace(ctx, surface, section);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* edge = SectionEdge(edges);
    ASSERT_NE(nullptr, edge);
    CountingCopy counting(ctx, LoopEdgeuses(ctx, edge).at(0)->GetFace()->GetSurface());
    double const tolerance = edge->GetTolerance();
    ASSERT_GT(tolerance, 0.0);
    GkExtent1d const I = edge->GetInterval();
    for (GkEdgeuse* use : LoopEdgeuses(ctx, edge)) {
        double deviation = -1.0;
        GkBSplineCurve* curve = nullptr;
        ReportCapture capture;
        ASSERT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, counting.own)) << capture.Text();
        ASSERT_NE(nullptr, curve);
        EXPECT_EQ(0, counting.Calls());
        EXPECT_GE(deviation, 0.0);
        EXPECT_LE(deviation, tolerance / 4.0);
        EXPECT_EQ(I.GetMin(), curve->GetNaturalInterval().GetMin());
        EXPECT_EQ(I.GetMax(), curve->GetNaturalInterval().GetMax());
        EXPECT_LT(LiftedDeviation(edge, counting.own, curve, 2000), tolerance / 2.0);
        // No step of the image crosses the domain: it stays on one side of
        // the seam from end to end.
        GkVector2d const size = use->GetFace()->GetUVDomain().GetSize();
        GkVector3d previous;
        curve->EvaluatePoint(I.GetMin(), previous);
        for (int j = 1; j <= 500; ++j) {
            GkVector3d uv;
            curve->EvaluatePoint(I.Evaluate(j / 500.0), uv);
            EXPECT_LT(gkos_Fabs(uv.x - previous.x), 0.05 * size.x) << j;
            EXPECT_LT(gkos_Fabs(uv.y - previous.y), 0.05 * size.y) << j;
            previous = uv;
        }
        delete curve;
    }
    EXPECT_EQ(I.GetMin(), edge->GetInterval().GetMin());
    EXPECT_EQ(I.GetMax(), edge->GetInterval().GetMax());
    delete brep;
}

INSTANTIATE_TEST_SUITE_P(
    Sections, EdgeuseTrimSection,
    ::testing::Values(
        // Whole turns on a cylinder: circle, tilts towards several azimuths.
        SectionCase{0, 0, 360, 0, 0, 0}, SectionCase{0, 0, 360, 0, 20, 0}, SectionCase{0, 0, 360, 0, 45, 0},
        SectionCase{0, 0, 360, 0, 45, 90}, SectionCase{0, 0, 360, 0, 60, 200},
        SectionCase{0, 0, 360, 0, 30, 300},
        // Arcs of a partial cylinder; parameters swapped.
        SectionCase{0, 20, 250, 0, 45, 0}, SectionCase{0, 100, 200, 0, 30, 150},
        SectionCase{0, 0, 360, 1, 45, 45}, SectionCase{0, 30, 300, 1, 35, 10},
        // Cones the same way.
        SectionCase{1, 0, 360, 0, 0, 0}, SectionCase{1, 0, 360, 0, 20, 0}, SectionCase{1, 0, 360, 0, 45, 90},
        SectionCase{1, 0, 360, 0, 50, 250}, SectionCase{1, 20, 250, 0, 40, 0},
        SectionCase{1, 0, 360, 1, 30, 30}, SectionCase{1, 60, 330, 1, 25, 0}, SectionCase{1, 20, 250, 1, 40, 0}));

// What the closed form cannot answer plainly goes to the projections: a
// section of a wider cylinder lies off the surface, and an arc whose inside
// crosses the seam has no single image. Both still get a curve.
TEST(EdgeuseTrim, SectionsOffTheSurfaceOrAcrossTheSeamAreProjected)
{
    GkContext ctx{1000, 200, 200, 200};
    SectionCase const whole{0, 0, 360, 0, 40, 70};
    for (int across = 0; across < 2; ++across) {
        SCOPED_TRACE(across);
        GkCone* surface = SectionSurface(ctx, whole);
        // The arc of 120 degrees about the seam, made on a cylinder turned by
        // 300 degrees; or a whole turn on a cylinder 1 % wider.
        SectionCase const arc{0, 0, 120, 0, 40, 70};
        std::unique_ptr<GkCylinder> wider(new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                               GkVector3d(0, 1, 0), 1.01, 0, 360, 10.0, 0, 0, 0));
        GkCone* turned = across ? SectionSurface(ctx, arc, 300.0) : nullptr;
        GkBSplineCurve* section = Section(ctx, across ? *turned : *wider, 40, 70);
        delete turned;
        ASSERT_NE(nullptr, section);
        GkBrep* brep = SectionFace(ctx, surface, section);
        ASSERT_NE(nullptr, brep);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        GkEdge* edge = SectionEdge(edges);
        ASSERT_NE(nullptr, edge);
        {
            GkEdgeuse* use = LoopEdgeuses(ctx, edge).at(0);
            CountingCopy counting(ctx, use->GetFace()->GetSurface());
            double deviation = 0.0;
            GkBSplineCurve* curve = nullptr;
            ReportCapture capture;
            EXPECT_EQ(1000, use->CreateUVTrimCurve(deviation, curve, counting.own));
            EXPECT_NE(nullptr, curve);
            EXPECT_GT(counting.Calls(), 0);
            delete curve;
        }
        delete brep;
    }
}

} // namespace
