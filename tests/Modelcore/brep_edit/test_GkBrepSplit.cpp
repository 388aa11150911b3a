// Splitting an edge of a closed box at a new vertex, and the refusals that
// must leave the box untouched.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "../../../Modelcore/src/GkSplitPoints.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkHermiteCurve.h"
#include "GkLine.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

class BrepSplit : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec = UnitBoxSpec(ctx);
        box = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, box);
        box->SetEditInProgress(1);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        ASSERT_EQ(12u, edges.GetSize());
        edge = edges[0];
    }
    void TearDown() override { delete box; }

    long BoxCounts(unsigned long edges, unsigned long vertices) const
    {
        return box->ValidateCounts(6, edges, vertices, 0, 0, edges, 2, 2);
    }

    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* box = nullptr;
    GkEdge* edge = nullptr;
};

GkVector3d At(GkEdge* edge, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, edge->GetCurve()->EvaluatePoint(t, p));
    return p;
}

double Dist(GkVector3d const& a, GkVector3d const& b)
{
    GkVector3d d(a.x - b.x, a.y - b.y, a.z - b.z);
    return d.Length();
}

// The ring of a loop edgeuse, counted the counter-clockwise way round.
unsigned long RingSize(GkEdgeuse* start)
{
    unsigned long n = 0;
    GkEdgeuse* eu = start;
    do {
        ++n;
        eu = eu->GetCCWEdgeuse();
    } while (eu && eu != start && n < 100);
    return eu == start ? n : 0;
}

TEST_F(BrepSplit, MiddleSplitAddsOneEdgeAndOneVertex)
{
    ASSERT_EQ(1000, BoxCounts(12, 8));
    GkExtent1d const before = edge->GetInterval();
    double const mid = 0.5 * (before.m_dMin + before.m_dMax);
    GkVector3d const a = At(edge, before.m_dMin);
    GkVector3d const b = At(edge, before.m_dMax);
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;
    ASSERT_EQ(1000, box->MakeVertexSplitEdge(edge, mid, first, second, vertex));
    EXPECT_EQ(edge, first);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, vertex);
    EXPECT_EQ(1000, BoxCounts(13, 9));

    // The new vertex sits on the middle of the old chord, and both halves end there.
    GkVector3d const m = vertex->GetPoint();
    EXPECT_NEAR(0.0, Dist(m, GkVector3d(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z))), 1e-12);
    GkExtent1d const i1 = first->GetInterval();
    GkExtent1d const i2 = second->GetInterval();
    EXPECT_NE(first->GetCurve(), second->GetCurve()); // each half owns its trimmed copy
    double const firstEnd = (Dist(At(first, i1.m_dMin), m) < Dist(At(first, i1.m_dMax), m)) ? i1.m_dMin : i1.m_dMax;
    double const secondEnd = (Dist(At(second, i2.m_dMin), m) < Dist(At(second, i2.m_dMax), m)) ? i2.m_dMin : i2.m_dMax;
    EXPECT_NEAR(0.0, Dist(At(first, firstEnd), m), 1e-12);
    EXPECT_NEAR(0.0, Dist(At(second, secondEnd), m), 1e-12);
    EXPECT_NEAR(0.0, Dist(At(first, i1.m_dMin), a) * Dist(At(first, i1.m_dMax), a), 1e-12); // old piece keeps one corner

    // Both edges meet at the new vertex; each loop ring grew to five.
    GkTA<GkVertex*> v1(ctx), v2(ctx);
    first->GetVertices(v1);
    second->GetVertices(v2);
    int shared = 0;
    for (unsigned long i = 0; i < v1.GetSize(); ++i)
        for (unsigned long k = 0; k < v2.GetSize(); ++k)
            shared += (v1[i] == vertex && v2[k] == vertex);
    EXPECT_EQ(1, shared);
    GkTA<GkEdgeuse*> uses(ctx);
    second->GetEdgeuses(uses);
    ASSERT_EQ(4u, uses.GetSize()); // both faces, each seen from both sides
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        EXPECT_EQ(5u, RingSize(uses[i]));
    }
    GkTA<GkVertexuse*> vuses(ctx);
    vertex->GetVertexuses(vuses);
    EXPECT_EQ(4u, vuses.GetSize());
}

TEST_F(BrepSplit, ParameterAtOrOutsideTheIntervalChangesNothing)
{
    GkExtent1d const iv = edge->GetInterval();
    GkVertex* start = edge->GetStartVertex();
    GkVertex* end = edge->GetOtherVertex(start);
    struct Case {
        double t;
        GkVertex* expected;
    } const cases[] = {
        {iv.m_dMin - 0.1, nullptr}, {iv.m_dMax + 0.1, nullptr}, {iv.m_dMin, start},
        {iv.m_dMin + 1e-13, start},  {iv.m_dMax - 1e-13, end},  {iv.m_dMax, end},
    };
    for (Case const& c : cases) {
        ReportCapture capture;
        GkEdge* first = edge;
        GkEdge* second = edge;
        GkVertex* vertex = start;
        EXPECT_EQ(1001, box->MakeVertexSplitEdge(edge, c.t, first, second, vertex)) << c.t;
        EXPECT_EQ(nullptr, first);
        EXPECT_EQ(nullptr, second);
        EXPECT_EQ(c.expected, vertex) << c.t;
        EXPECT_EQ(0, capture.Count(1001)) << c.t; // a quiet refusal: callers probe with it
        EXPECT_EQ(1000, BoxCounts(12, 8));
        EXPECT_EQ(iv.m_dMin, edge->GetInterval().m_dMin);
        EXPECT_EQ(iv.m_dMax, edge->GetInterval().m_dMax);
    }
}

// Closeness to an end is a length along the edge against the end vertex's
// tolerance: half of it away is that end, three times it away is a new vertex
// on either side.
TEST_F(BrepSplit, AParameterWithinAVertexToleranceAlongTheEdgeIsThatEnd)
{
    GkExtent1d const iv = edge->GetInterval();
    GkVertex* start = edge->GetStartVertex();
    GkVertex* end = edge->GetOtherVertex(start);
    double const span = iv.m_dMax - iv.m_dMin;
    // The edge is straight and evenly parameterised: lengths go with the parameter.
    double const perLength = span / Dist(At(edge, iv.m_dMin), At(edge, iv.m_dMax));
    double const tolStart = start->GetTolerance(), tolEnd = end->GetTolerance();
    ASSERT_GT(tolStart, 0.0);
    ASSERT_GT(tolEnd, 0.0);
    ASSERT_GT(0.5 * tolStart * perLength, 1e-11); // beyond the parameter closeness
    struct Case {
        double t;
        GkVertex* expected;
    } const close[] = {{iv.m_dMin + 0.5 * tolStart * perLength, start}, {iv.m_dMax - 0.5 * tolEnd * perLength, end}};
    for (Case const& c : close) {
        GkEdge* first = edge;
        GkEdge* second = edge;
        GkVertex* vertex = nullptr;
        EXPECT_EQ(1001, box->MakeVertexSplitEdge(edge, c.t, first, second, vertex)) << c.t;
        EXPECT_EQ(c.expected, vertex) << c.t;
        EXPECT_EQ(nullptr, second);
        EXPECT_EQ(1000, BoxCounts(12, 8));
    }
    double const far[] = {iv.m_dMin + 3.0 * tolStart * perLength, iv.m_dMax - 3.0 * tolEnd * perLength};
    unsigned long edges = 12, vertices = 8;
    for (double t : far) {
        GkEdge* target = edge;
        if (!(t >= edge->GetInterval().m_dMin && t <= edge->GetInterval().m_dMax)) {
            // The first split left the upper part on the new edge.
            GkTA<GkEdge*> all(ctx);
            box->GetEdges(all);
            target = all[all.GetSize() - 1];
        }
        GkExtent1d const before = target->GetInterval();
        ASSERT_TRUE(t > before.m_dMin && t < before.m_dMax) << t;
        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* vertex = nullptr;
        ASSERT_EQ(1000, box->MakeVertexSplitEdge(target, t, first, second, vertex)) << t;
        ASSERT_NE(nullptr, vertex);
        EXPECT_NE(start, vertex);
        EXPECT_NE(end, vertex);
        EXPECT_NEAR(3.0 * (t < iv.m_dMin + 0.5 * span ? tolStart : tolEnd),
                    Dist(vertex->GetPoint(), t < iv.m_dMin + 0.5 * span ? start->GetPoint() : end->GetPoint()),
                    1e-9);
        EXPECT_EQ(1000, BoxCounts(++edges, ++vertices));
    }
}

TEST_F(BrepSplit, RefusalsBeforeAnyChangeAreReported)
{
    GkExtent1d const iv = edge->GetInterval();
    double const mid = 0.5 * (iv.m_dMin + iv.m_dMax);
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;
    {
        ReportCapture capture;
        EXPECT_EQ(1001, box->MakeVertexSplitEdge(nullptr, mid, first, second, vertex));
        EXPECT_EQ(1, capture.Count(1001));
    }
    {
        ReportCapture capture;
        box->SetEditInProgress(0);
        EXPECT_EQ(1001, box->MakeVertexSplitEdge(edge, mid, first, second, vertex));
        box->SetEditInProgress(1);
        EXPECT_EQ(1, capture.Count(1001));
    }
    {
        // Only a B-spline edge curve is copied and trimmed into two pieces.
        GkCurve* own = edge->GetCurve();
        GkHermiteCurve* line =
            new (ctx) GkHermiteCurve(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), 3);
        edge->SetCurve(line);
        ReportCapture capture;
        EXPECT_EQ(1001, box->MakeVertexSplitEdge(edge, mid, first, second, vertex));
        EXPECT_EQ(1, capture.Count(1001));
        EXPECT_EQ(line, edge->GetCurve());
        edge->SetCurve(own);
        delete line;
    }
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(nullptr, vertex);
    EXPECT_EQ(1000, BoxCounts(12, 8));
    EXPECT_EQ(iv.m_dMin, edge->GetInterval().m_dMin);
    EXPECT_EQ(iv.m_dMax, edge->GetInterval().m_dMax);
}

TEST_F(BrepSplit, SqueezingTheNewEdgeRestoresTheBox)
{
    GkExtent1d const iv = edge->GetInterval();
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;
    ASSERT_EQ(1000, box->MakeVertexSplitEdge(edge, 0.5 * (iv.m_dMin + iv.m_dMax), first, second, vertex));
    GkVertex* far = second->GetOtherVertex(vertex);
    ASSERT_NE(nullptr, far);
    {
        ReportCapture capture;
        GkVertex* stranger = edge->GetOtherVertex(vertex); // an end of first, not of second
        EXPECT_EQ(1001, box->SqueezeEdge(second, stranger == far ? nullptr : stranger));
        EXPECT_EQ(1, capture.Count(1001));
        EXPECT_EQ(1000, BoxCounts(13, 9));
    }
    GkTA<GkEdgeuse*> firstUses(ctx);
    first->GetEdgeuses(firstUses);
    ASSERT_EQ(1000, box->SqueezeEdge(second, far));
    EXPECT_EQ(1000, BoxCounts(12, 8));
    for (unsigned long i = 0; i < firstUses.GetSize(); ++i) {
        EXPECT_EQ(4u, RingSize(firstUses[i]));
        // Each use now runs between the old corner and the kept far vertex.
        GkVertex* s0 = firstUses[i]->GetVertexuse()->GetVertex();
        GkVertex* s1 = firstUses[i]->GetMate()->GetVertexuse()->GetVertex();
        EXPECT_TRUE(s0 == far || s1 == far);
        EXPECT_NE(s0, s1);
    }
    GkTA<GkVertexuse*> farUses(ctx);
    far->GetVertexuses(farUses);
    EXPECT_EQ(6u, farUses.GetSize()); // three box edges, each with two face pairs of uses starting here
}

// A trim curve's parameter follows its edge's only roughly. Here every trim of
// the split edge runs its line unevenly (at the edge's middle parameter it is
// only 0.3 of the way along), so a cut at the edge's parameter would leave
// each piece's trim ending far from the new vertex. Both pieces must keep
// their part of the trims (tessellation cuts edges into hundreds of pieces and
// cannot reproject each one), and each piece's trim must end where its edge
// ends.
TEST_F(BrepSplit, PiecesKeepTrimsThatEndAtTheirEdgesEnds)
{
    for (int composites = 0; composites < 2; ++composites) {
        SCOPED_TRACE(composites ? "composite pieces" : "trimmed pieces");
        TearDown();
        SetUp();
        box->SetMakeComposites(composites);
        GkExtent1d const iv = edge->GetInterval();
        double const mid = iv.Evaluate(0.5);
        GkTA<GkEdgeuse*> uses(ctx);
        edge->GetEdgeuses(uses);
        double worstMiss = 1e300;
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            GkBSplineCurve* trim = uses[k]->GetUVTrimCurvePointer();
            if (!trim)
                continue;
            GkExtent1d const natural = trim->GetNaturalInterval();
            GkVector3d a, b;
            ASSERT_EQ(1000, trim->EvaluatePoint(natural.m_dMin, a));
            ASSERT_EQ(1000, trim->EvaluatePoint(natural.m_dMax, b));
            GkTA<GkVector3d> points(ctx);
            points.Add(a);
            points.Add(a + 0.1 * (b - a));
            points.Add(b);
            GkBSplineCurve* uneven = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, trim->GetDim(), 2, points, nullptr, 0,
                                                                    uneven));
            ASSERT_NE(nullptr, uneven);
            ASSERT_EQ(1000, uneven->EditParameterization(natural));
            uses[k]->SetUVTrimCurve(uneven, 0.0);
            GkVector3d uv, onSurface;
            ASSERT_EQ(1000, uneven->EvaluatePoint(mid, uv));
            ASSERT_EQ(1000, uses[k]->GetFace()->GetSurface()->EvaluatePoint(GkVector2d(uv.x, uv.y), onSurface));
            worstMiss = std::min(worstMiss, Dist(onSurface, At(edge, mid)));
        }
        ASSERT_GT(worstMiss, 0.1); // every trim needs the solve

        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* vertex = nullptr;
        ASSERT_EQ(1000, box->MakeVertexSplitEdge(edge, mid, first, second, vertex));
        for (GkEdge* piece : {first, second}) {
            GkExtent1d const range = piece->GetInterval();
            GkTA<GkEdgeuse*> pieceUses(ctx);
            piece->GetEdgeuses(pieceUses);
            ASSERT_EQ(4u, pieceUses.GetSize());
            for (unsigned long k = 0; k < pieceUses.GetSize(); ++k) {
                SCOPED_TRACE(k);
                GkBSplineCurve const* trim = pieceUses[k]->GetUVTrimCurve();
                ASSERT_NE(nullptr, trim);
                GkExtent1d const natural = trim->GetNaturalInterval();
                EXPECT_NEAR(range.m_dMin, natural.m_dMin, 1e-12);
                EXPECT_NEAR(range.m_dMax, natural.m_dMax, 1e-12);
                GkSurface const* surface = pieceUses[k]->GetFace()->GetSurface();
                for (double end : {range.m_dMin, range.m_dMax}) {
                    GkVector3d uv, onSurface;
                    ASSERT_EQ(1000, trim->EvaluatePoint(end, uv));
                    ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(uv.x, uv.y), onSurface));
                    EXPECT_LT(Dist(onSurface, At(piece, end)), 1e-7) << end;
                }
            }
        }
    }
}

// The line's analytic data and tags, bit for bit.
bool SameLine(GkBSplineCurve const* curve, GkLine const& expected)
{
    if (!curve || curve->GetType() != expected.GetType())
        return false;
    GkLine const& line = *static_cast<GkLine const*>(curve);
    double const got[] = {line.GetLinePoint().x,  line.GetLinePoint().y,    line.GetLinePoint().z,
                          line.GetLineVector().x, line.GetLineVector().y,   line.GetLineVector().z,
                          line.GetScale(),        line.GetAnalDomain().m_dMin, line.GetAnalDomain().m_dMax};
    double const want[] = {expected.GetLinePoint().x,  expected.GetLinePoint().y,    expected.GetLinePoint().z,
                           expected.GetLineVector().x, expected.GetLineVector().y,   expected.GetLineVector().z,
                           expected.GetScale(),        expected.GetAnalDomain().m_dMin, expected.GetAnalDomain().m_dMax};
    return std::memcmp(got, want, sizeof got) == 0 && line.GetDim() == expected.GetDim() &&
           line.GetCurveForm() == expected.GetCurveForm() && line.GetKnotType() == expected.GetKnotType();
}

// Line trims that pass the new vertex at the cut are cut there: each piece is
// exactly what a whole copy of the line, trimmed to its part and put on its
// edge's interval, would be, down to the form tag the line carried.
TEST_F(BrepSplit, LineTrimsSplitIntoTheirWholeCopiesTrimmed)
{
    GkTA<GkEdgeuse*> uses(ctx);
    edge->GetEdgeuses(uses);
    std::vector<std::unique_ptr<GkCurve>> wholes;
    for (unsigned long k = 0; k < uses.GetSize(); ++k) {
        GkBSplineCurve* trim = uses[k]->GetUVTrimCurvePointer();
        if (!trim)
            continue; // the use takes its mate's
        GkExtent1d const natural = trim->GetNaturalInterval();
        GkVector3d a, b;
        ASSERT_EQ(1000, trim->EvaluatePoint(natural.m_dMin, a));
        ASSERT_EQ(1000, trim->EvaluatePoint(natural.m_dMax, b));
        GkLine* line = nullptr;
        ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 2, a, b, line));
        ASSERT_EQ(1000, line->EditParameterization(natural));
        if (wholes.empty())
            line->SetCurveForm(GK_BSPLINE_FORM_UNSPECIFIED);
        GkCurve* whole = nullptr;
        ASSERT_EQ(1000, line->Copy(ctx, whole));
        wholes.emplace_back(whole);
        uses[k]->SetUVTrimCurve(line, 0.0);
    }
    ASSERT_EQ(2u, wholes.size());

    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;
    ASSERT_EQ(1000, box->MakeVertexSplitEdge(edge, edge->GetInterval().Evaluate(0.5), first, second, vertex));
    GkExtent1d const i1 = first->GetInterval();
    double const t = i1.m_dMax == second->GetInterval().m_dMin ? i1.m_dMax : i1.m_dMin;

    // Every piece of every whole line is found once among the pieces' uses.
    std::vector<int> found(2 * wholes.size(), 0);
    for (GkEdge* piece : {first, second}) {
        GkTA<GkEdgeuse*> pieceUses(ctx);
        piece->GetEdgeuses(pieceUses);
        ASSERT_EQ(4u, pieceUses.GetSize());
        for (unsigned long k = 0; k < pieceUses.GetSize(); ++k) {
            GkBSplineCurve const* trim = pieceUses[k]->GetUVTrimCurvePointer();
            if (!trim)
                continue;
            int matches = 0;
            for (size_t w = 0; w < wholes.size(); ++w) {
                GkExtent1d const natural = static_cast<GkLine const*>(wholes[w].get())->GetAnalDomain();
                for (int upper = 0; upper < 2; ++upper) {
                    GkExtent1d part = upper ? GkExtent1d(t, natural.m_dMax) : GkExtent1d(natural.m_dMin, t);
                    GkCurve* made = nullptr;
                    ASSERT_EQ(1000, wholes[w]->Copy(ctx, made));
                    std::unique_ptr<GkCurve> expected(made);
                    ASSERT_EQ(1000, expected->Trim(part));
                    ASSERT_EQ(1000, static_cast<GkLine*>(made)->EditParameterization(part));
                    if (SameLine(trim, *static_cast<GkLine const*>(made))) {
                        ++matches;
                        ++found[2 * w + upper];
                    }
                }
            }
            EXPECT_EQ(1, matches) << k;
        }
    }
    EXPECT_EQ(std::vector<int>(found.size(), 1), found);
}

// A cut that falls a rounding off a knot line of a B-spline face (a crease,
// whose sides have their own normals) puts the pieces' common trim end on
// the line; a cut on it or plainly beside it stays where it is. The line
// reaches 1e-10 (1 + 0.5) either way: just inside it and just beyond.
TEST(BrepSplitOnASpline, AJointARoundingOffAKnotLineLandsOnIt)
{
    struct Case {
        double offset; // of the cut from the knot line u = 0.5
        double joint;  // the u the trims' common end must have
    } const cases[] = {{0.0, 0.5},     {3e-11, 0.5},   {-3e-11, 0.5}, {1.4e-10, 0.5}, {-1.4e-10, 0.5},
                       {1.6e-10, 0.5 + 1.6e-10}, {-1.6e-10, 0.5 - 1.6e-10}, {1e-9, 0.5 + 1e-9}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        GkContext ctx(1000, 200, 200, 200);
        TopoImageSpec spec = LaminaSquareSpec(ctx);
        // The unit square in z = 0 again, now of degree 1 with knots 0, 0.5, 1
        // in u, so that its parameters are x and y.
        GkTA<GkVector3d> points(ctx);
        for (GkVector3d const& p : {GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0.5, 0, 0),
                                    GkVector3d(0.5, 1, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)})
            points.Add(p);
        GkTA<unsigned long> um(ctx), vm(ctx);
        GkTA<double> uk(ctx), vk(ctx);
        for (unsigned long m : {2, 1, 2})
            um.Add(m);
        vm.Add(2);
        vm.Add(2);
        for (double k : {0.0, 0.5, 1.0})
            uk.Add(k);
        vk.Add(0.0);
        vk.Add(1.0);
        GkBSplineSurface* spline = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm,
                                                          uk, vk, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, spline));
        delete spec.faces[0].surface;
        spec.faces[0].surface = spline;
        spec.faces[0].domain = GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1));
        GkBrep* sheet = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, sheet);
        sheet->SetEditInProgress(1);
        GkTA<GkEdge*> edges(ctx);
        sheet->GetEdges(edges);
        GkEdge* bottom = nullptr;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkExtent1d const iv = edges[i]->GetInterval();
            GkVector3d const a = At(edges[i], iv.m_dMin), b = At(edges[i], iv.m_dMax);
            if (a.y == 0.0 && b.y == 0.0)
                bottom = edges[i];
        }
        ASSERT_NE(nullptr, bottom);
        GkExtent1d const iv = bottom->GetInterval();
        double const x0 = At(bottom, iv.m_dMin).x, x1 = At(bottom, iv.m_dMax).x;
        double const t = iv.m_dMin + (0.5 + c.offset - x0) / (x1 - x0) * (iv.m_dMax - iv.m_dMin);
        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* vertex = nullptr;
        ASSERT_EQ(1000, sheet->MakeVertexSplitEdge(bottom, t, first, second, vertex));
        int joints = 0;
        for (GkEdge* piece : {first, second}) {
            GkTA<GkEdgeuse*> uses(ctx);
            piece->GetEdgeuses(uses);
            for (unsigned long k = 0; k < uses.GetSize(); ++k) {
                GkBSplineCurve const* trim = uses[k]->GetUVTrimCurve();
                ASSERT_NE(nullptr, trim);
                GkExtent1d const natural = trim->GetNaturalInterval();
                for (double end : {natural.m_dMin, natural.m_dMax}) {
                    GkVector3d uv;
                    ASSERT_EQ(1000, trim->EvaluatePoint(end, uv));
                    if (std::fabs(uv.x - 0.5) > 1e-6)
                        continue;
                    ++joints;
                    if (c.joint == 0.5)
                        EXPECT_EQ(0.5, uv.x);
                    else
                        EXPECT_NEAR(c.joint, uv.x, 1e-14);
                }
            }
        }
        EXPECT_GE(joints, 2);
        delete sheet;
    }
}

// A unit box being edited with composite edges made, its edges listed.
GkBrep* CompositeBox(GkContext& ctx, GkTA<GkEdge*>& edges)
{
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    if (box) {
        box->SetEditInProgress(1);
        box->SetMakeComposites(1);
        box->GetEdges(edges);
    }
    return box;
}

} // namespace

// A split of a B-rep that makes composites takes the points of the edge's
// curve a caller offers only when the offer names the edge's very curve and
// the split's own three parameters, bit for bit; the cut's point then is the
// new vertex (so an offer of points the curve does not have shows whether it
// was taken). Any other offer is passed over and the points are evaluated.
TEST(BrepSplitOfferedPoints, TakenOnlyForTheSameCurveAndParameters)
{
    enum Change { kNone, kCurve, kStart, kCut, kEnd, kNoOffer };
    struct Case {
        const char* name;
        Change change;
        bool taken;
    };
    const Case cases[] = {{"as read", kNone, true},          {"another curve", kCurve, false},
                          {"start a bit off", kStart, false}, {"cut a bit off", kCut, false},
                          {"end a bit off", kEnd, false},     {"no offer", kNoOffer, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GkContext ctx{1000, 200, 200, 200};
        GkTA<GkEdge*> edges(ctx);
        std::unique_ptr<GkBrep> box(CompositeBox(ctx, edges));
        ASSERT_NE(nullptr, box);
        ASSERT_EQ(12u, edges.GetSize());
        GkEdge* const edge = edges[0];
        const GkExtent1d interval = edge->GetInterval();
        const double t = interval.Evaluate(0.375);
        GkVector3d evaluated;
        ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(t, evaluated));
        // Points off the curve by a plain amount, as no evaluation gives them.
        GkSplitPoints offer;
        offer.curve = c.change == kCurve ? edges[1]->GetCurve() : edge->GetCurve();
        offer.parameters[0] = c.change == kStart ? std::nextafter(interval.m_dMin, -1.0) : interval.m_dMin;
        offer.parameters[1] = c.change == kCut ? std::nextafter(t, 2.0) : t;
        offer.parameters[2] = c.change == kEnd ? std::nextafter(interval.m_dMax, 2.0) : interval.m_dMax;
        const double at[3] = {interval.m_dMin, t, interval.m_dMax};
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(at[k], offer.points[k]));
            offer.points[k] = offer.points[k] + GkVector3d(0.0, 0.0, 1e-9);
        }
        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* vertex = nullptr;
        {
            GkSplitPointsScope scope(c.change == kNoOffer ? nullptr : &offer);
            ASSERT_EQ(1000, box->MakeVertexSplitEdge(edge, t, first, second, vertex));
        }
        EXPECT_EQ(nullptr, GkSplitPointsScope::Offered());
        ASSERT_NE(nullptr, vertex);
        const GkVector3d expected = c.taken ? offer.points[1] : evaluated;
        const GkVector3d got = vertex->GetPoint();
        EXPECT_EQ(0, std::memcmp(&expected.x, &got.x, sizeof(double)));
        EXPECT_EQ(0, std::memcmp(&expected.y, &got.y, sizeof(double)));
        EXPECT_EQ(0, std::memcmp(&expected.z, &got.z, sizeof(double)));
        EXPECT_EQ(1000, box->ValidateCounts(6, 13, 9, 0, 0, 13, 2, 2));
    }
}

// Pieces of one shared curve split again and again join its composite edge
// once each, in the order the splits made them, and the composite spans them
// all; a split notice naming an edge the composite already lists is still
// refused and changes nothing.
TEST(BrepSplitComposite, EachNewPieceJoinsOnceInSplitOrder)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkEdge*> edges(ctx);
    std::unique_ptr<GkBrep> box(CompositeBox(ctx, edges));
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(12u, edges.GetSize());
    GkEdge* const edge = edges[0];
    const GkExtent1d whole = edge->GetInterval();
    const double tolerance = edge->GetTolerance();

    ReportCapture reports;
    // The first split makes the composite of the two pieces; each later one
    // cuts the piece made last (the third and fourth) or the first edge.
    std::vector<GkEdge*> expected{edge};
    GkEdge* cut = edge;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const GkExtent1d iv = cut->GetInterval();
        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* vertex = nullptr;
        ASSERT_EQ(1000, box->MakeVertexSplitEdge(cut, iv.Evaluate(0.5), first, second, vertex));
        EXPECT_EQ(nullptr, GkFreshSplitEdgeScope::Current());
        GkEdge* const made = first == cut ? second : first;
        ASSERT_TRUE(made != cut && (first == cut || second == cut));
        expected.push_back(made);
        cut = k < 2 ? made : edge;
    }
    EXPECT_EQ(0u, reports.codes.size());

    GkTA<GkCEdge*> composites(ctx);
    box->GetCEdges(composites);
    ASSERT_EQ(1u, composites.GetSize());
    GkCEdge* const composite = composites[0];
    GkTA<GkEdge*> members(ctx);
    composite->GetEdges(members);
    ASSERT_EQ(expected.size(), members.GetSize());
    for (unsigned long i = 0; i < members.GetSize(); ++i)
        EXPECT_EQ(expected[i], members[i]) << i;
    const GkExtent1d span = composite->GetInterval();
    EXPECT_EQ(0, std::memcmp(&whole.m_dMin, &span.m_dMin, sizeof(double)));
    EXPECT_EQ(0, std::memcmp(&whole.m_dMax, &span.m_dMax, sizeof(double)));
    EXPECT_EQ(tolerance, composite->GetTolerance());
    EXPECT_EQ(1000, box->ValidateCounts(6, 16, 12, 0, 0, 16, 2, 2));

    box->Notify(GK_NOTIFY_SPLIT, expected[1], expected[2]);
    EXPECT_EQ(1, reports.Count(1001));
    composite->GetEdges(members);
    ASSERT_EQ(expected.size(), members.GetSize());
    for (unsigned long i = 0; i < members.GetSize(); ++i)
        EXPECT_EQ(expected[i], members[i]) << i;
}

// An edge cut piece after piece through one offer (as the tessellator cuts
// it) tells its faces of the edit at every cut where a telling can matter: a
// face with attributes hears of each cut, and a face whose state was changed
// between cuts (the offer's maker then clearing the record of the faces told)
// is told again. Plain faces left alone end as telling them each time leaves
// them.
TEST(BrepSplitOfferedFaces, ToldOfEveryCutWhereTellingMatters)
{
    struct Case {
        const char* name;
        bool attribute;     // a recorder on the first face
        bool changeBetween; // the faces marked naturally trimmed between cuts, the record cleared
    };
    const Case cases[] = {{"plain faces", false, false}, {"a face with attributes", true, false},
                          {"faces changed between cuts", false, true}};
    const int kCuts = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GkContext ctx{1000, 200, 200, 200};
        GkTA<GkEdge*> edges(ctx);
        std::unique_ptr<GkBrep> box(CompositeBox(ctx, edges));
        ASSERT_NE(nullptr, box);
        GkEdge* cut = edges[0];
        GkTA<GkFace*> faces(ctx);
        cut->GetFaces(faces);
        ASSERT_EQ(2u, faces.GetSize());
        RecordingAttribute* recorder = nullptr;
        if (c.attribute) {
            recorder = new (ctx) RecordingAttribute;
            faces[0]->AddAttribute(recorder);
        }
        GkSplitPoints offer;
        for (int k = 0; k < kCuts; ++k) {
            SCOPED_TRACE(k);
            if (k == 0 || c.changeBetween)
                for (unsigned long i = 0; i < faces.GetSize(); ++i)
                    faces[i]->SetIsNaturallyTrimmed(1);
            if (c.changeBetween)
                offer.toldFacesOf[0] = offer.toldFacesOf[1] = nullptr;
            offer.edge = cut;
            offer.vertices[0] = cut->GetStartVertex();
            offer.vertices[1] = cut->GetOtherVertex(offer.vertices[0]);
            GkEdge* first = nullptr;
            GkEdge* second = nullptr;
            GkVertex* vertex = nullptr;
            {
                GkSplitPointsScope scope(&offer);
                ASSERT_EQ(1000, box->MakeVertexSplitEdge(cut, cut->GetInterval().Evaluate(0.5), first, second,
                                                         vertex));
            }
            for (unsigned long i = 0; i < faces.GetSize(); ++i)
                EXPECT_EQ(0, faces[i]->IsNaturallyTrimmed()) << i;
            if (recorder) {
                EXPECT_EQ(k + 1, recorder->Count(3));
            }
            cut = second->GetInterval().GetMax() > first->GetInterval().GetMax() ? second : first;
        }
        EXPECT_EQ(1000, box->ValidateCounts(6, 12 + kCuts, 8 + kCuts, 0, 0, 12 + kCuts, 2, 2));
        if (recorder) {
            faces[0]->RemoveAttribute(recorder, 1);
            delete recorder;
        }
    }
}

// The end vertices an offer names stand for the edge's own only on the edge
// it names: a cut within the start's tolerance of an edge is refused with
// that edge's start, whatever vertices an offer for another edge carries.
TEST_F(BrepSplit, OfferedVerticesServeOnlyTheirEdge)
{
    GkTA<GkEdge*> all(ctx);
    box->GetEdges(all);
    GkEdge* other = nullptr;
    for (unsigned long i = 0; i < all.GetSize() && !other; ++i) {
        GkVertex* s = all[i]->GetStartVertex();
        GkVertex* o = all[i]->GetOtherVertex(s);
        if (s != edge->GetStartVertex() && o != edge->GetStartVertex())
            other = all[i];
    }
    ASSERT_NE(nullptr, other);
    GkExtent1d const iv = edge->GetInterval();
    GkVertex* start = edge->GetStartVertex();
    double const perLength = (iv.m_dMax - iv.m_dMin) / Dist(At(edge, iv.m_dMin), At(edge, iv.m_dMax));
    double const t = iv.m_dMin + 0.5 * start->GetTolerance() * perLength;
    for (GkEdge* named : {other, edge}) {
        SCOPED_TRACE(named == edge ? "its own edge" : "another edge");
        GkSplitPoints offer;
        offer.edge = named;
        offer.vertices[0] = named->GetStartVertex();
        offer.vertices[1] = named->GetOtherVertex(offer.vertices[0]);
        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* vertex = nullptr;
        {
            GkSplitPointsScope scope(&offer);
            EXPECT_EQ(1001, box->MakeVertexSplitEdge(edge, t, first, second, vertex));
        }
        EXPECT_EQ(start, vertex);
        EXPECT_EQ(1000, BoxCounts(12, 8));
    }
}
