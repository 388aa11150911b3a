// Tolerance rules shared by an edge and its vertices, the geometric check of
// an edge against its vertices and trim curves, and the pair's trim curve.

#include "TopoEdgeFixture.h"

#include "support/GkTestSupport.h"

#include "../../../Modelcore/src/GkVertexInternal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EdgeTolerance : ::testing::Test {
    TopoEdgeFixture f;
    GkVertex* v0 = f.Vertex(GkVector3d(0, 0, 0), 0.8);
    GkVertex* v1 = f.Vertex(GkVector3d(2, 0, 0), 0.8);
    GkEdge* edge = f.Edge(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    GkEdgeuse* P = f.Use(edge, 1, v0);
    GkEdgeuse* M = f.Use(edge, 2, v1);
};

TEST_F(EdgeTolerance, RaiseOnlyKeepsTheLargerAndVerticesCoverTheEdge)
{
    struct {
        double before, value;
        int growOnly;
        double edgeAfter, vertexAfter;
    } cases[] = {
        {1.0, 0.5, 1, 1.0, 1.0}, // raise only: the larger stays
        {1.0, 0.5, 0, 0.5, 1.0}, // set outright; vertices are never lowered here
        {0.1, 2.0, 0, 2.0, 2.0}, // vertices rise to the edge
        {0.1, 2.0, 1, 2.0, 2.0},
    };
    for (auto& c : cases) {
        v0->SetTolerance(0.8, 0);
        v1->SetTolerance(0.8, 0);
        edge->SetTolerance(c.before, 0);
        EXPECT_EQ(1000, edge->SetTolerance(c.value, c.growOnly));
        EXPECT_EQ(c.edgeAfter, edge->GetTolerance());
        EXPECT_EQ(c.vertexAfter, v0->GetTolerance());
        EXPECT_EQ(c.vertexAfter, v1->GetTolerance());
        EXPECT_GE(v0->GetTolerance(), edge->GetTolerance());
    }
}

TEST_F(EdgeTolerance, ShrinkLowersEdgeAndVerticesThenRewidensToTheUses)
{
    edge->SetTolerance(1.0, 0);
    EXPECT_EQ(1001, edge->ShrinkTolerance(2.0));
    EXPECT_EQ(1.0, edge->GetTolerance());
    EXPECT_EQ(1.0, v0->GetTolerance());

    // The curve starts 0.003 off v1's point: v1 comes back to twice that.
    v1->SetPoint(GkVector3d(2.003, 0, 0));
    EXPECT_EQ(1000, edge->ShrinkTolerance(0.001));
    EXPECT_EQ(0.001, edge->GetTolerance());
    EXPECT_EQ(0.001, v0->GetTolerance());
    EXPECT_NEAR(0.006, v1->GetTolerance(), 1e-12);
}

TEST_F(EdgeTolerance, UpdateToleranceCoversUseStartsOnlyBeyondHalf)
{
    struct {
        double offset, expected;
    } cases[] = {{0.0004, 0.001}, {0.0006, 0.0012}};
    for (auto& c : cases) {
        v0->SetPoint(GkVector3d(c.offset, 0, 0));
        v0->SetTolerance(0.001, 0);
        EXPECT_EQ(1000, v0->UpdateTolerance());
        EXPECT_NEAR(c.expected, v0->GetTolerance(), 1e-15);
    }
}

// The fit that evaluates each end once answers as the full one does: a
// repeated use (one edge, one sense) adds nothing, but the same edge in the
// other sense starts elsewhere and so does another edge.
TEST(VertexToleranceOnce, FitsAsTheFullUpdateWithRepeatedUses)
{
    struct Start {
        int edge; // 0: (0.0004, 0, 0) to (2, 0, 0); 1: (2, 0, 0) to (0, 0.003, 0)
        GkOrTy sense;
    };
    struct {
        std::vector<Start> uses;
        double expected;
    } cases[] = {
        {{{0, 1}, {0, 1}}, 0.001},         // 0.0004 off: within half, kept
        {{{0, 1}, {0, 1}, {1, 2}}, 0.006}, // the other edge's end 0.003 off
        {{{1, 2}, {0, 1}, {1, 2}}, 0.006},
        {{{0, 1}, {0, 1}, {0, 2}}, 4.0},   // the same edge, its far end
    };
    for (auto& c : cases) {
        double found[2];
        for (int way = 0; way < 2; ++way) {
            TopoEdgeFixture f;
            GkVertex* v = f.Vertex(GkVector3d(0, 0, 0), 0.001);
            GkEdge* edges[2] = {f.Edge(GkVector3d(0.0004, 0, 0), GkVector3d(2, 0, 0)),
                                f.Edge(GkVector3d(2, 0, 0), GkVector3d(0, 0.003, 0))};
            for (const Start& start : c.uses)
                f.Use(edges[start.edge], start.sense, v);
            EXPECT_EQ(1000, way == 0 ? v->UpdateTolerance() : gkvtx_UpdateToleranceOnce(*v));
            found[way] = v->GetTolerance();
        }
        EXPECT_NEAR(c.expected, found[0], 1e-12);
        EXPECT_EQ(found[0], found[1]) << c.expected;
    }
}

TEST_F(EdgeTolerance, ValidateGeometryGrowsAVertexToTwiceTheGap)
{
    struct {
        double gap;
        int allow;
        long status;
        double after;
    } cases[] = {
        {0.05, 1, 1000, 0.1},   // a gap d gives 2d
        {0.2, 1, 1001, 0.001},  // 200 times the tolerance: refused
        {0.05, 0, 1001, 0.001}, // growth not allowed
        {0.0005, 0, 1000, 0.001},
    };
    for (auto& c : cases) {
        v0->SetTolerance(0.001, 0);
        v1->SetTolerance(0.001, 0);
        v0->SetPoint(GkVector3d(0, c.gap, 0));
        ReportCapture capture;
        EXPECT_EQ(c.status, edge->ValidateGeometry(c.allow)) << c.gap;
        EXPECT_NEAR(c.after, v0->GetTolerance(), 1e-15) << c.gap;
        EXPECT_EQ(0.001, v1->GetTolerance());
        EXPECT_EQ(c.status == 1000 ? 0 : 1, capture.Count(1001));
    }
}

TEST_F(EdgeTolerance, TrimIntervalMismatchIsOneMessageAndRepaired)
{
    // The edge runs over [0, 2]; the trim curve over [0, 1].
    GkBSplineCurve* curve = f.Line(3, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    EXPECT_EQ(1000, curve->EditParameterization(GkExtent1d(0.0, 2.0)));
    EXPECT_EQ(1000, edge->Replace3DCurve(curve));
    EXPECT_EQ(2.0, edge->GetInterval().GetMax());
    GkBSplineCurve* trim = f.Line(2, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    ASSERT_EQ(1.0, trim->GetNaturalInterval().GetMax());
    P->SetUVTrimCurve(trim, 0.0);
    // The ring: each use is its own neighbour.
    P->SetCCWEdgeuse(P);
    P->SetCWEdgeuse(P);
    ReportCapture capture;
    EXPECT_EQ(1000, edge->ValidateGeometry(0));
    EXPECT_EQ(1, capture.Count(1024));
    std::string text = capture.Text();
    size_t first = text.find("Possible Accuracy problems in Edge Trim Intervals");
    ASSERT_NE(std::string::npos, first);
    EXPECT_EQ(std::string::npos, text.find("Possible Accuracy problems", first + 1));
    EXPECT_EQ(0.0, trim->GetNaturalInterval().GetMin());
    EXPECT_EQ(2.0, trim->GetNaturalInterval().GetMax());
}

TEST_F(EdgeTolerance, ValidateGeometrySkipsAMissingRingNeighbour)
{
    GkBSplineCurve* trim = f.Line(2, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    P->SetUVTrimCurve(trim, 0.0);
    // No clockwise neighbour linked: nothing to compare with, and no crash.
    ReportCapture capture;
    EXPECT_EQ(1000, edge->ValidateGeometry(0));
    EXPECT_EQ(0, capture.Count(1001));
}

TEST_F(EdgeTolerance, OneTrimCurvePerMatePair)
{
    GkBSplineCurve* c1 = f.Line(2, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkBSplineCurve* c2 = f.Line(2, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0));
    M->SetUVTrimCurve(c1, 0.0);
    EXPECT_EQ(c1, M->GetUVTrimCurvePointer());
    EXPECT_EQ(nullptr, P->GetUVTrimCurvePointer());
    EXPECT_EQ(c1, P->GetUVTrimCurve());
    // The same curve again: nothing moves; the edge tolerance rises to 2d.
    P->SetUVTrimCurve(c1, 0.25);
    EXPECT_EQ(c1, M->GetUVTrimCurvePointer());
    EXPECT_EQ(0.5, edge->GetTolerance());
    EXPECT_EQ(0.8, v0->GetTolerance());
    // A new curve replaces the mate's, which is deleted (ASan checks once).
    P->SetUVTrimCurve(c2, 0.0);
    EXPECT_EQ(c2, M->GetUVTrimCurvePointer());
    EXPECT_EQ(nullptr, P->GetUVTrimCurvePointer());
    EXPECT_EQ(0.5, edge->GetTolerance());
    // Null removes the pair's curve wherever it is.
    P->SetUVTrimCurve(nullptr, 0.0);
    EXPECT_EQ(nullptr, P->GetUVTrimCurve());
    EXPECT_EQ(nullptr, M->GetUVTrimCurve());
}

TEST_F(EdgeTolerance, CurvesOnBothUsesAreNotLeakedOnReplace)
{
    // A second pair on the edge lets a use be re-paired for a moment, which
    // leaves both uses of the first pair storing a curve.
    GkEdgeuse* C = f.Use(edge, 1, v0);
    GkEdgeuse* D = f.Use(edge, 2, v1);
    GkBSplineCurve* onMate = f.Line(2, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0));
    GkBSplineCurve* onUse = f.Line(2, GkVector3d(0, 2, 0), GkVector3d(1, 2, 0));
    GkBSplineCurve* fresh = f.Line(2, GkVector3d(0, 3, 0), GkVector3d(1, 3, 0));
    D->SetUVTrimCurve(onMate, 0.0);
    C->SetOrientation(2); // C's mate is now M, which stores nothing
    C->SetUVTrimCurve(onUse, 0.0);
    C->SetOrientation(1);
    ASSERT_EQ(onMate, D->GetUVTrimCurvePointer());
    ASSERT_EQ(onUse, C->GetUVTrimCurvePointer());
    ASSERT_EQ(nullptr, P->GetUVTrimCurve());
    ASSERT_EQ(nullptr, M->GetUVTrimCurve());
    // Both old curves go (LeakSanitizer reports the one stored here otherwise).
    C->SetUVTrimCurve(fresh, 0.0);
    EXPECT_EQ(fresh, D->GetUVTrimCurvePointer());
    EXPECT_EQ(nullptr, C->GetUVTrimCurvePointer());
    EXPECT_EQ(fresh, C->GetUVTrimCurve());
}

TEST_F(EdgeTolerance, NormalizedEvaluateRunsAgainstTheCurveForOrientationTwo)
{
    GkBSplineCurve* curve = f.Line(3, GkVector3d(0, 0, 0), GkVector3d(8, 0, 0));
    EXPECT_EQ(1000, curve->EditParameterization(GkExtent1d(0.0, 8.0)));
    edge->Replace3DCurve(curve);
    edge->SetInterval(GkExtent1d(2.0, 6.0));
    struct {
        double t;
        double x;
    } cases[] = {{0.25, 5.0}, {-1.0, 6.0}, {2.0, 2.0}, {1.0, 2.0}};
    for (auto& c : cases) {
        GkVector3d point, tangent;
        EXPECT_EQ(1000, M->NormalizedEvaluate(c.t, 0, point, &tangent));
        EXPECT_NEAR(c.x, point.x, 1e-12) << c.t;
        EXPECT_NEAR(-1.0, tangent.x, 1e-12) << c.t;
    }
    GkVector3d point, tangent;
    EXPECT_EQ(1000, P->NormalizedEvaluate(0.25, 0, point, &tangent));
    EXPECT_NEAR(3.0, point.x, 1e-12);
    EXPECT_NEAR(1.0, tangent.x, 1e-12);
}

TEST_F(EdgeTolerance, TrimmedCopyKeepsTheCurveClass)
{
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(f.ctx, 3, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0), line, 1));
    // A subclass of the B-spline curve: a copy through the base class would lose it.
    ASSERT_NE(GK_TYPE_BSPLINE_CURVE, line->GetType());
    edge->Replace3DCurve(line);
    edge->SetInterval(GkExtent1d(0.25, 0.75));
    GkBSplineCurve* copy = edge->CreateTrimmedNURBSCurve(f.ctx);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(line->GetType(), copy->GetType());
    GkVector3d a, b, ea, eb;
    copy->EvaluatePoint(copy->GetNaturalInterval().GetMin(), a);
    copy->EvaluatePoint(copy->GetNaturalInterval().GetMax(), b);
    line->EvaluatePoint(0.25, ea);
    line->EvaluatePoint(0.75, eb);
    EXPECT_NEAR(ea.x, a.x, 1e-9);
    EXPECT_NEAR(eb.x, b.x, 1e-9);
    EXPECT_LT(a.x, b.x);
    delete copy;
}

} // namespace
