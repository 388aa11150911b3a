// The sewing engine on small sheets of loose faces: which vertices meet,
// which edges are glued or split, and the wrappers that raise the tolerance.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkLooseFaces.h"
#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkPointClass.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace gktest;

namespace {

using Ring = LooseRing;

struct Result {
    long status = 0;
    unsigned long sewn = 99;
    unsigned long open = 99;
    double vertexGap = -1.0;
    double edgeGap = -1.0;
};

Result Sew(GkSew& sew, GkBrep* brep)
{
    Result r;
    r.status = sew.DoSewing(brep, nullptr, nullptr, r.sewn, r.open, r.vertexGap, r.edgeGap);
    return r;
}

unsigned long Count(GkBrep* brep, int vertices)
{
    GkContext const& ctx = *brep->GetContext();
    GkTA<GkVertex*> v(ctx);
    GkTA<GkEdge*> e(ctx);
    brep->GetVertices(v);
    brep->GetEdges(e);
    return vertices ? v.GetSize() : e.GetSize();
}

class SewEngine : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(SewEngine, ExplodedCubeSewsIntoAClosedSolid)
{
    GkBrep* brep = exploded_box(ctx, GkVector3d(0, 0, 0), 2.0);
    ASSERT_NE(nullptr, brep);
    ASSERT_EQ(24u, Count(brep, 0));
    int closed = -1;
    unsigned long sewn = 0;
    double vertexGap = -1.0;
    double edgeGap = -1.0;
    ASSERT_EQ(1000, GkSew::SewIntoSolid(brep, closed, sewn, vertexGap, edgeGap));
    EXPECT_EQ(1, closed);
    EXPECT_EQ(12u, sewn);
    EXPECT_EQ(0.0, vertexGap);
    EXPECT_EQ(12u, Count(brep, 0));
    EXPECT_EQ(8u, Count(brep, 1));
    GkTA<GkEdge*> lamina(ctx);
    brep->GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize());
    EXPECT_EQ(0, brep->GetEditInProgress());
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

// The vertex test is strictly below the tolerance: corners exactly T apart stay apart.
TEST_F(SewEngine, VerticesMergeOnlyStrictlyWithinTheTolerance)
{
    double const T = std::ldexp(1.0, -10);
    struct Case {
        double gap;
        unsigned long vertices;
        unsigned long sewn;
    };
    Case const cases[] = {{T, 8, 0}, {T / 2, 6, 1}, {0.0, 6, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.gap);
        GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 1, 1), Square(1 + c.gap, 0, 2 + c.gap, 1)});
        ASSERT_NE(nullptr, brep);
        GkSewCallBack callBack;
        GkSew sew(callBack, T, 1, 1);
        sew.m_bSplitEdgesAtVertices = 0;
        Result const r = Sew(sew, brep);
        ASSERT_EQ(1000, r.status);
        EXPECT_EQ(c.sewn, r.sewn);
        EXPECT_EQ(8u - c.sewn * 2, r.open);
        EXPECT_EQ(c.vertices, Count(brep, 1));
        EXPECT_EQ(c.sewn ? c.gap : 0.0, r.vertexGap);
        delete brep;
    }
}

// A corner of two small squares lies inside the long bottom edge of a
// rectangle: that edge is split there, and the next pass glues both halves.
TEST_F(SewEngine, OpenVertexSplitsAnEdge)
{
    for (int split = 0; split < 2; ++split) {
        SCOPED_TRACE(split);
        GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 2, 1), Square(0, -1, 1, 0), Square(1, -1, 2, 0)});
        ASSERT_NE(nullptr, brep);
        GkSewCallBack callBack;
        GkSew sew(callBack, 1e-3, 1, 1);
        sew.m_bSplitEdgesAtVertices = split;
        Result const r = Sew(sew, brep);
        ASSERT_EQ(1000, r.status);
        if (split) {
            EXPECT_EQ(3u, r.sewn);
            EXPECT_EQ(7u, r.open);
            EXPECT_EQ(1000, brep->ValidateCounts(3, 10, 8, 0, 7, 3, 1, 1));
        } else {
            EXPECT_EQ(1u, r.sewn);
            EXPECT_EQ(10u, r.open);
            EXPECT_EQ(11u, Count(brep, 0));
            EXPECT_EQ(8u, Count(brep, 1));
        }
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// Records every pair the engine asks about and refuses them all.
class RecordingCallBack : public GkSewCallBack {
public:
    std::vector<std::pair<GkTopology*, GkTopology*>> asked;
    int keepFirst = 1;
    double answer = 1e9;
    long SelectTopologyToKeep(GkTopology* first, GkTopology* second, double tolerance, double& distance,
                              int& keep) override
    {
        asked.push_back({first, second});
        distance = answer < 0.0 ? tolerance : answer;
        keep = keepFirst;
        return 1000;
    }
};

// The sweep as first written: insertion by binary search into the order of
// the diagonal key, then a forward scan stopped by the key difference.
std::vector<std::pair<GkTopology*, GkTopology*>> LiteralSweep(GkTA<GkVertex*> const& v, double T)
{
    std::size_t const n = v.GetSize();
    std::vector<double> key(n);
    for (std::size_t i = 0; i < n; ++i) {
        GkVector3d const p = v[(unsigned long)i]->GetPoint();
        key[i] = (p.x + p.y + p.z) / std::sqrt(3.0);
    }
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i) {
        if (order.empty() || !(key[i] < key[order.back()])) {
            order.push_back(i);
        } else if (!(key[i] > key[order.front()])) {
            order.insert(order.begin(), i);
        } else {
            std::size_t low = 0;
            std::size_t high = order.size() - 1;
            while (high != low + 1 && high != low) {
                std::size_t const middle = (low + high) / 2;
                if (key[order[middle]] < key[i])
                    low = middle;
                else
                    high = middle;
            }
            order.insert(order.begin() + (long)high, i);
        }
    }
    std::vector<char> consumed(n, 0);
    std::vector<std::pair<GkTopology*, GkTopology*>> pairs;
    for (std::size_t a = 0; a < n; ++a) {
        std::size_t const V = order[a];
        if (consumed[V])
            continue;
        consumed[V] = 1;
        for (std::size_t b = a + 1; b < n; ++b) {
            std::size_t const W = order[b];
            if (consumed[W])
                continue;
            if (key[W] - key[V] > T + v[(unsigned long)W]->GetTolerance() + v[(unsigned long)V]->GetTolerance())
                break;
            if ((v[(unsigned long)V]->GetPoint() - v[(unsigned long)W]->GetPoint()).Length() < T) {
                consumed[W] = 1;
                pairs.push_back({v[(unsigned long)V], v[(unsigned long)W]});
            }
        }
    }
    return pairs;
}

// The engine asks about exactly the pairs of the literal sweep, in the same
// order: random triangles whose corners cluster near a few hundred points,
// with tolerances from none to a whole cluster.
TEST_F(SewEngine, VertexSweepAsksTheSamePairsAsTheLiteralSweep)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<GkVector3d> centres;
    for (int i = 0; i < 60; ++i)
        centres.push_back(GkVector3d(unit(random), unit(random), 0.3 * unit(random)) * 4.0);
    std::vector<Ring> faces;
    for (int f = 0; f < 120; ++f) {
        Ring ring;
        for (int k = 0; k < 3; ++k) {
            GkVector3d const& c = centres[random() % centres.size()];
            ring.push_back(c + GkVector3d(unit(random), unit(random), unit(random)) * 0.02);
        }
        faces.push_back(ring);
    }
    for (double T : {0.0, 0.005, 0.02, 0.05, 0.3}) {
        SCOPED_TRACE(T);
        GkBrep* brep = LooseFaces(ctx, faces);
        ASSERT_NE(nullptr, brep);
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        auto const expected = LiteralSweep(vertices, T);
        RecordingCallBack callBack;
        GkSew sew(callBack, T, 0, 0);
        sew.m_bSplitEdgesAtVertices = 0;
        Result const r = Sew(sew, brep);
        ASSERT_EQ(1000, r.status);
        EXPECT_EQ(expected, callBack.asked);
        EXPECT_EQ(0u, r.sewn);
        EXPECT_EQ(vertices.GetSize(), Count(brep, 1)); // every merge refused
        if (T == 0.3) {
            EXPECT_GT(expected.size(), 100u);
        }
        delete brep;
    }
}

// The callback's answer decides: keep first 0 keeps the second vertex; a
// distance beyond T and both tolerances refuses the merge.
TEST_F(SewEngine, CallBackChoosesTheSurvivorAndCanRefuse)
{
    struct Case {
        int keepFirst;
        double answer;
        unsigned long vertices;
    };
    Case const cases[] = {{1, -1.0, 7}, {0, -1.0, 7}, {1, 1e-3 * 1.5, 8}};
    for (Case const& c : cases) {
        GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 1, 1), Square(1.0005, 1, 2, 2)});
        ASSERT_NE(nullptr, brep);
        GkTA<GkVertex*> before(ctx);
        brep->GetVertices(before);
        RecordingCallBack callBack;
        callBack.keepFirst = c.keepFirst;
        callBack.answer = c.answer;
        GkSew sew(callBack, 1e-3, 0, 1);
        Result const r = Sew(sew, brep);
        ASSERT_EQ(1000, r.status);
        ASSERT_EQ(1u, callBack.asked.size());
        EXPECT_EQ(c.vertices, Count(brep, 1));
        GkTA<GkVertex*> after(ctx);
        brep->GetVertices(after);
        // The asked pointers are only compared: the one glued away is gone.
        auto alive = [&after](GkTopology* asked) {
            for (unsigned long i = 0; i < after.GetSize(); ++i)
                if (static_cast<GkTopology*>(after[i]) == asked)
                    return true;
            return false;
        };
        if (c.vertices == 7) {
            EXPECT_EQ(c.keepFirst != 0, alive(callBack.asked[0].first));
            EXPECT_EQ(c.keepFirst == 0, alive(callBack.asked[0].second));
        }
        EXPECT_NEAR(5e-4, r.vertexGap, 1e-12);
        delete brep;
    }
}

TEST_F(SewEngine, SewIntoShellDoublesTheToleranceUpToItsBound)
{
    struct Case {
        double fraction;
        unsigned long sewn;
    };
    // The sheet stays open, so the tolerance keeps doubling up to the bound
    // (size 2.24 times the fraction): 0.22 closes the gap of 0.01 but not the
    // unit width of the squares; 0.0022 runs attempts that close nothing;
    // 1e-9 runs none.
    Case const cases[] = {{0.1, 1}, {1e-3, 0}, {1e-9, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fraction);
        GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 1, 1), Square(1.01, 0, 2.01, 1)});
        ASSERT_NE(nullptr, brep);
        unsigned long sewn = 9;
        double vertexGap = -1.0;
        double edgeGap = -1.0;
        ASSERT_EQ(1000, GkSew::SewIntoShell(brep, 1, c.fraction, sewn, vertexGap, edgeGap));
        EXPECT_EQ(c.sewn, sewn);
        EXPECT_NEAR(c.sewn ? 0.01 : 0.0, vertexGap, 1e-12);
        EXPECT_NEAR(c.sewn ? 0.01 : 0.0, edgeGap, 1e-9);
        EXPECT_EQ(c.sewn ? 6u : 8u, Count(brep, 1));
        int closed = -1;
        ASSERT_EQ(1000, GkSew::SewIntoSolid(brep, closed, sewn, vertexGap, edgeGap));
        EXPECT_EQ(0, closed);
        delete brep;
    }
}

// Steps sew the shortest open edges first; the first count is the number of
// open edges before the first step.
TEST_F(SewEngine, EdgeLengthSewingReportsTheOpenEdgesBeforeAndAfter)
{
    GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 1, 1), Square(1.0005, 0, 2, 1)});
    ASSERT_NE(nullptr, brep);
    GkSewCallBack callBack;
    GkSew sew(callBack, 0.01, 1, 1);
    unsigned long first = 9;
    unsigned long open = 9;
    ASSERT_EQ(1000, sew.EdgeLengthSewing(brep, 0, first, open));
    EXPECT_EQ(0u, open);
    EXPECT_EQ(8u, Count(brep, 1));
    ASSERT_EQ(1000, sew.EdgeLengthSewing(brep, 2, first, open));
    EXPECT_EQ(8u, first);
    EXPECT_EQ(6u, open);
    EXPECT_EQ(6u, Count(brep, 1));
    delete brep;
}

TEST_F(SewEngine, DefaultCallBackAnswers)
{
    GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 1, 1)});
    ASSERT_NE(nullptr, brep);
    GkTA<GkVertex*> v(ctx);
    GkTA<GkEdge*> e(ctx);
    brep->GetVertices(v);
    brep->GetEdges(e);
    GkSewCallBack callBack;
    double distance = -1.0;
    int keep = -1;
    {
        ReportCapture capture;
        EXPECT_EQ(1006, callBack.SelectTopologyToKeep(v[0], e[0], 1e-6, distance, keep));
        EXPECT_EQ(1, keep);
        EXPECT_EQ(1e-6, distance);
        EXPECT_EQ(1006, callBack.SelectTopologyToKeep(e[0], v[0], 1e-6, distance, keep));
    }
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    keep = -1;
    EXPECT_EQ(1000, callBack.SelectTopologyToKeep(faces[0], v[0], 2e-6, distance, keep));
    EXPECT_EQ(1, keep);
    EXPECT_EQ(2e-6, distance);
    // Small tolerance: equal edge counts keep the first; equal faces and knots too.
    keep = -1;
    EXPECT_EQ(1000, callBack.SelectTopologyToKeep(v[0], v[1], 1e-6, distance, keep));
    EXPECT_EQ(1, keep);
    keep = -1;
    EXPECT_EQ(1000, callBack.SelectTopologyToKeep(e[0], e[1], 1e-9, distance, keep));
    EXPECT_EQ(1, keep);
    EXPECT_EQ(1e-9, distance);
    delete brep;
}

TEST_F(SewEngine, BadInputChangesNothing)
{
    GkSewCallBack callBack;
    GkSew sew(callBack, 1e-3, 0, 0);
    EXPECT_EQ(0, sew.m_bIgnoreGlueFailures);
    EXPECT_EQ(0, sew.m_bQuickDistanceCheck);
    EXPECT_EQ(0, sew.m_bSqueezeShortEdges);
    EXPECT_EQ(1, sew.m_bSplitEdgesAtVertices);
    EXPECT_EQ(0, sew.m_bLaminaOnly);
    GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 1, 1), Square(1, 0, 2, 1)});
    ASSERT_NE(nullptr, brep);
    ReportCapture capture;
    EXPECT_EQ(1007, Sew(sew, nullptr).status);
    sew.SetSewingTolerance(-1.0);
    EXPECT_EQ(1007, Sew(sew, brep).status);
    EXPECT_EQ(8u, Count(brep, 1));
    unsigned long sewn = 0;
    double gap = 0.0;
    int closed = 0;
    EXPECT_EQ(1006, GkSew::SewIntoShell(nullptr, 0, 1.0, sewn, gap, gap));
    EXPECT_EQ(1006, GkSew::SewIntoSolid(nullptr, closed, sewn, gap, gap));
    delete brep;
}

// Two squares wound alike share the edge x = 1 as two loose edges running the
// same way. Their curves are B-splines or lines: one record twice, or two
// records 1e-7 apart. Either pair is glued into one edge between the two
// faces, the copies with no gap, the others with theirs.
TEST_F(SewEngine, CopiesOfOneSplineAreGluedLikeCurvesApart)
{
    struct Case {
        int asSpline;
        double shift;
    };
    for (Case const c : {Case{1, 0.0}, Case{1, 1e-7}, Case{0, 0.0}, Case{0, 1e-7}}) {
        int const asSpline = c.asSpline;
        double const shift = c.shift;
        SCOPED_TRACE(asSpline);
        SCOPED_TRACE(shift);
        GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 1, 1), Square(1, 0, 2, 1, true)});
        ASSERT_NE(nullptr, brep);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        std::vector<GkEdge*> shared;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkVertex* v = edges[i]->GetStartVertex();
            GkVertex* w = edges[i]->GetOtherVertex(v);
            if (v->GetPoint().x == 1.0 && w->GetPoint().x == 1.0)
                shared.push_back(edges[i]);
        }
        ASSERT_EQ(2u, shared.size());
        GkVector3d const from = shared[0]->GetStartVertex()->GetPoint();
        GkVector3d const to = shared[0]->GetOtherVertex(shared[0]->GetStartVertex())->GetPoint();
        ASSERT_EQ(from, shared[1]->GetStartVertex()->GetPoint());
        for (int k = 0; k < 2; ++k) {
            GkVector3d const offset(k ? shift : 0.0, 0.0, 0.0);
            GkLine* line = nullptr;
            ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, from + offset, to + offset, line));
            if (!asSpline) {
                ASSERT_EQ(GK_TYPE_LINE, line->GetType());
                ASSERT_EQ(1000, shared[k]->Replace3DCurve(line));
                continue;
            }
            GkBSplineCurve* spline = nullptr;
            ASSERT_EQ(1000, line->CreateNonRationalNurb(ctx, 1e-12, spline));
            delete line;
            ASSERT_EQ(GK_TYPE_BSPLINE_CURVE, spline->GetType());
            ASSERT_EQ(1000, shared[k]->Replace3DCurve(spline));
        }
        GkSewCallBack callBack;
        GkSew sew(callBack, 1e-3, 1, 1);
        Result const r = Sew(sew, brep);
        ASSERT_EQ(1000, r.status);
        EXPECT_EQ(1u, r.sewn);
        EXPECT_EQ(6u, r.open);
        EXPECT_EQ(7u, Count(brep, 0));
        EXPECT_EQ(6u, Count(brep, 1));
        // Copies of one record lie apart nowhere: their gap is none at all.
        if (shift == 0.0)
            EXPECT_EQ(0.0, r.edgeGap);
        else
            EXPECT_NEAR(shift, r.edgeGap, 1e-12);
        brep->GetEdges(edges);
        unsigned long between = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkTA<GkFace*> faces(ctx);
            edges[i]->GetFaces(faces);
            between += faces.GetSize() == 2 ? 1 : 0;
        }
        EXPECT_EQ(1u, between);
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// Two discs whose circles start at one point: closed edges at one vertex
// once the vertices meet, so each pair of them is asked whether one lies on
// the other. Circles touching there from either side are kept apart; a
// circle and its copy turned by a hair about its axis (within the sewing's
// tolerance, but no copy of its record) are glued.
TEST_F(SewEngine, ClosedEdgesAtOneVertexAreGluedOnlyWhereTheyLieTogether)
{
    struct Case {
        char const* name;
        GkVector3d centre;
        GkVector3d xAxis;
        unsigned long sewn, edges;
    };
    double const hair = 1e-9;
    for (Case const& c : {Case{"touching", GkVector3d(2, 0, 0), GkVector3d(-1, 0, 0), 0, 2},
                          Case{"turned copy", GkVector3d(0, 0, 0), GkVector3d(std::cos(hair), std::sin(hair), 0), 1,
                               1}}) {
        SCOPED_TRACE(c.name);
        GkAxis2Placement first;
        GkAxis2Placement second;
        ASSERT_EQ(1000, second.SetCanonical(c.centre, c.xAxis, GkVector3d(0, 0, 1) * c.xAxis));
        GkBrep* brep = GkPrimitiveCreation::CreateCircle(ctx, 1e-6, 1.0, first);
        GkBrep* other = GkPrimitiveCreation::CreateCircle(ctx, 1e-6, 1.0, second);
        ASSERT_NE(nullptr, brep);
        ASSERT_NE(nullptr, other);
        ASSERT_EQ(1000, brep->MergeBrep(*other, 0, 0, 0));
        delete other;
        ASSERT_EQ(2u, Count(brep, 0));
        ASSERT_EQ(2u, Count(brep, 1));
        GkSewCallBack callBack;
        GkSew sew(callBack, 1e-6, 1, 1);
        Result const r = Sew(sew, brep);
        ASSERT_EQ(1000, r.status);
        EXPECT_EQ(c.sewn, r.sewn);
        EXPECT_EQ(c.edges, Count(brep, 0));
        EXPECT_EQ(1u, Count(brep, 1));
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// The loose faces of a cube of side 2 about the origin, with loose unit
// squares at height 5 when asked: one, whose edges meet nothing and stay
// open, or two side by side with the gap between them.
GkBrep* LooseCube(GkContext const& ctx, int squares, double gap = 0.0)
{
    TopoImageSpec whole = UnitBoxSpec(ctx, 2.0, GkVector3d(-1, -1, -1));
    std::vector<GkVector3d> const corners = whole.points;
    FreeSpec(whole);
    std::vector<std::vector<GkVector3d>> faces;
    for (auto const& f : std::vector<std::vector<int>>{
             {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}) {
        std::vector<GkVector3d> ring;
        for (int v : f)
            ring.push_back(corners[v]);
        faces.push_back(ring);
    }
    for (int k = 0; k < squares; ++k) {
        double const x = k * (1.0 + gap);
        faces.push_back(
            {GkVector3d(x, 0, 5), GkVector3d(x + 1, 0, 5), GkVector3d(x + 1, 1, 5), GkVector3d(x, 1, 5)});
    }
    TopoImageSpec spec;
    std::vector<std::vector<int>> rings;
    for (auto const& f : faces) {
        std::vector<int> ring;
        for (GkVector3d const& p : f) {
            ring.push_back((int)spec.points.size());
            spec.points.push_back(p);
        }
        AddRingEdges(ctx, spec, ring);
        rings.push_back(ring);
    }
    for (auto const& ring : rings)
        spec.faces.push_back(PlanarFace(ctx, spec, ring));
    return BuildBrep(ctx, spec);
}

// The region a ray from the point finds it in.
GkRegion* RegionAt(GkBrep* brep, GkVector3d const& point)
{
    GkRegion* region = nullptr;
    GkPointClass where;
    EXPECT_EQ(1000, brep->RayFire(point, GkVector3d(0.36, 0.48, 0.8), region, where));
    return region;
}

// A sewing told that the outside region is already found, and that glues
// nothing, keeps the region it was given without firing a ray, even a wrong
// one, and says it is still found. Told nothing, it fires the ray and says
// the region is found, as the finding widened no tolerance. Gluing two
// squares beside the cube, it fires the ray too, and leaves the region
// unsaid: the glued faces' trims are remade after the finding. Gluing the
// loose faces of a cube shut, the glue's own ray names the outside, and the
// region is again left unsaid.
TEST_F(SewEngine, AnOutsideRegionFoundBeforeIsKeptWhileNothingIsGlued)
{
    enum Operand { CUBE, CUBE_AND_SQUARES, LOOSE_CUBE };
    struct Case {
        Operand operand;
        int given;           // told the outside region is found
        bool wrong;          // the inner region named the outside beforehand
        unsigned long sewn;  // edges glued
        unsigned long open;  // edges left open
        bool kept;           // the region named beforehand is still named
        int settled;         // the sewing says the region is found
    };
    Case const cases[] = {
        {CUBE, 1, true, 0, 0, true, 1},
        {CUBE, 0, true, 0, 0, false, 1},
        {CUBE, 1, false, 0, 0, true, 1},
        {CUBE_AND_SQUARES, 1, true, 1, 6, false, 0},
        {CUBE_AND_SQUARES, 0, true, 1, 6, false, 0},
        {LOOSE_CUBE, 1, false, 12, 0, false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operand << c.given << c.wrong);
        GkBrep* brep = nullptr;
        if (c.operand == CUBE) {
            brep = box(ctx, GkVector3d(0, 0, 0), 2.0);
        } else if (c.operand == LOOSE_CUBE) {
            brep = LooseCube(ctx, 0);
        } else {
            // The cube is glued shut first, at a tolerance below the squares' gap.
            brep = LooseCube(ctx, 2, 1e-4);
            ASSERT_NE(nullptr, brep);
            GkSewCallBack first;
            GkSew shut(first, 1e-6, 1, 1);
            Result const r = Sew(shut, brep);
            ASSERT_EQ(1000, r.status);
            ASSERT_EQ(12u, r.sewn);
            ASSERT_EQ(8u, r.open);
        }
        ASSERT_NE(nullptr, brep);
        GkRegion* named = nullptr;
        if (c.operand != LOOSE_CUBE) {
            GkTA<GkRegion*> regions(ctx);
            brep->GetRegions(regions);
            ASSERT_EQ(2u, regions.GetSize());
            GkRegion* const outside = RegionAt(brep, GkVector3d(10, 10, 10));
            ASSERT_NE(nullptr, outside);
            named = c.wrong ? (regions[0] == outside ? regions[1] : regions[0]) : outside;
            brep->SetInfiniteRegion(named);
        }
        GkSewCallBack callBack;
        GkSew sew(callBack, 1e-3, 1, 1);
        sew.m_bRegionsSettled = c.given;
        Result const r = Sew(sew, brep);
        ASSERT_EQ(1000, r.status);
        EXPECT_EQ(c.sewn, r.sewn);
        EXPECT_EQ(c.open, r.open);
        EXPECT_EQ(c.settled, sew.m_bRegionsSettled);
        GkRegion* const now = brep->GetInfiniteRegion();
        ASSERT_NE(nullptr, now);
        if (c.kept) {
            EXPECT_EQ(named, now);
        } else {
            EXPECT_EQ(RegionAt(brep, GkVector3d(10, 10, 10)), now);
            EXPECT_NE(RegionAt(brep, GkVector3d(0.1, 0.2, 0.3)), now);
        }
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// A cube sewn shut beside a square that stays open: the tolerance doubles
// through attempts that glue nothing after the first, and the outside region
// found once holds for them all.
TEST_F(SewEngine, SewIntoSolidKeepsTheOutsideThroughAttemptsThatGlueNothing)
{
    GkBrep* brep = LooseCube(ctx, 1);
    ASSERT_NE(nullptr, brep);
    int closed = -1;
    unsigned long sewn = 0;
    double vertexGap = -1.0;
    double edgeGap = -1.0;
    ASSERT_EQ(1000, GkSew::SewIntoSolid(brep, closed, sewn, vertexGap, edgeGap));
    EXPECT_EQ(0, closed);
    EXPECT_EQ(12u, sewn);
    GkTA<GkEdge*> lamina(ctx);
    brep->GetLaminaEdges(lamina);
    EXPECT_EQ(4u, lamina.GetSize());
    GkTA<GkRegion*> regions(ctx);
    brep->GetRegions(regions);
    ASSERT_EQ(2u, regions.GetSize());
    brep->SetEditInProgress(0);
    GkRegion* const outside = brep->GetInfiniteRegion();
    ASSERT_NE(nullptr, outside);
    EXPECT_EQ(RegionAt(brep, GkVector3d(10, 10, 10)), outside);
    GkRegion* const inside = RegionAt(brep, GkVector3d(0.1, 0.2, 0.3));
    ASSERT_NE(nullptr, inside);
    EXPECT_NE(outside, inside);
    EXPECT_EQ(1, outside->IsVoid());
    EXPECT_EQ(0, inside->IsVoid());
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

// The edges of the B-rep as B-splines (copies of their lines), each with its
// curve cache made by a point search when asked: the split step of a small
// B-rep then answers from boxes that hold the curves' own, without the tree
// of their boxes.
void AsCachedSplines(GkContext const& ctx, GkBrep* brep, int cached)
{
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve* curve = edges[i]->GetCurve();
        ASSERT_NE(nullptr, curve);
        if (curve->GetType() == GK_TYPE_LINE) {
            GkBSplineCurve* spline = nullptr;
            ASSERT_EQ(1000, static_cast<GkLine*>(curve)->CreateNonRationalNurb(ctx, 1e-12, spline));
            ASSERT_EQ(1000, edges[i]->Replace3DCurve(spline));
            curve = spline;
        }
        ASSERT_EQ(GK_TYPE_BSPLINE_CURVE, curve->GetType());
        if (!cached)
            continue;
        GkExtent1d const interval = edges[i]->GetInterval();
        GkVector3d mid;
        ASSERT_EQ(1000, curve->EvaluatePoint(interval.Evaluate(0.5), mid));
        int found = 0;
        double t = 0.0, distance = 0.0;
        ASSERT_EQ(1000, curve->DropPoint(interval, mid, nullptr, 1e-9, nullptr, found, t, distance));
        ASSERT_NE(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, curve));
    }
}

// Open edges split at open vertices alike whether the edges' curves are
// cached or not (the split step reads other boxes of cached curves): a square
// below a rectangle whose top corners lie on the rectangle's bottom edge
// splits it and is glued to its middle; one a little farther down than the
// tolerance splits nothing; a disc's circle, closed at its own vertex, is
// tested against that vertex and stays whole; a corner within the tolerance
// of a short edge's two ends (the vertices kept apart by the callback) splits
// that edge, but not its neighbour, whose end it is near.
TEST_F(SewEngine, OpenEdgesSplitAlikeWhetherTheirCurvesAreCachedOrNot)
{
    double const T = 1e-3;
    struct Case {
        char const* name;
        int shape; // 0 square below the rectangle, 1 disc, 2 short edge
        double below;
        unsigned long sewn, open, edges, vertices;
    };
    for (Case const& c : {Case{"on the edge", 0, 0.0, 1, 8, 9, 8}, Case{"within", 0, 0.4 * T, 1, 8, 9, 8},
                          Case{"apart", 0, 3.0 * T, 0, 8, 8, 8}, Case{"disc", 1, 0.0, 0, 1, 1, 1},
                          Case{"short edge", 2, 0.0, 0, 10, 10, 10}}) {
        for (int cached = 0; cached < 2; ++cached) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(cached);
            GkBrep* brep = nullptr;
            if (c.shape == 0) {
                brep = LooseFaces(ctx, {Square(0, 0, 2, 1), Square(0.5, -1, 1.5, -c.below)});
            } else if (c.shape == 1) {
                GkAxis2Placement axes;
                brep = GkPrimitiveCreation::CreateCircle(ctx, 1e-6, 1.0, axes);
            } else {
                LooseRing const notched = {GkVector3d(0, 0, 0), GkVector3d(0.5, 0, 0), GkVector3d(0.5004, 0, 0),
                                           GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
                brep = LooseFaces(ctx, {notched, {GkVector3d(0.5002, -2e-4, 0), GkVector3d(0.6, -1, 0),
                                                  GkVector3d(0.4, -1, 0)}});
            }
            ASSERT_NE(nullptr, brep);
            AsCachedSplines(ctx, brep, cached);
            RecordingCallBack refuses;
            GkSewCallBack keeps;
            GkSew sew(c.shape == 2 ? static_cast<GkSewCallBack&>(refuses) : keeps, T, 1, 1);
            Result const r = Sew(sew, brep);
            ASSERT_EQ(1000, r.status);
            EXPECT_EQ(c.sewn, r.sewn);
            EXPECT_EQ(c.open, r.open);
            EXPECT_EQ(c.edges, Count(brep, 0));
            EXPECT_EQ(c.vertices, Count(brep, 1));
            EXPECT_EQ(1000, brep->ValidatePointers());
            delete brep;
        }
    }
}

} // namespace
