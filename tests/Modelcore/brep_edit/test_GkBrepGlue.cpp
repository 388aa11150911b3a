// Gluing vertices and edges: two lamina triangles that share their corners but
// each have their own diagonal edge are glued along it.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace gktest;

namespace {

class BrepGlue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Corners 0..3 of the unit square; triangle A (0, 1, 2) and triangle
        // B (0, 2, 3), each with a diagonal of its own: edge 2 runs 2 -> 0,
        // edge 5 runs 0 -> 2.
        spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
        AddRingEdges(ctx, spec, {0, 1, 2});
        AddRingEdges(ctx, spec, {2, 3, 0});
        AddLineEdge(ctx, spec, 0, 2);
        spec.faces.push_back(PlanarFace(ctx, spec, {0, 1, 2}));
        TopoFaceSpec b = PlanarFace(ctx, spec, {0, 2, 3});
        ASSERT_EQ(2, b.loops[0][0].edge);
        b.loops[0][0].edge = 5;
        b.loops[0][0].along = 1;
        std::swap(b.loops[0][0].uvStart, b.loops[0][0].uvEnd);
        spec.faces.push_back(b);
        sheet = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, sheet);
        sheet->SetEditInProgress(1);
        GkTA<GkEdge*> edges(ctx);
        sheet->GetEdges(edges);
        ASSERT_EQ(6u, edges.GetSize());
        diagonalA = edges[2];
        diagonalB = edges[5];
        ASSERT_EQ(1000, sheet->ValidateCounts(2, 6, 4, 0, 6, 0, 1, 1));
    }
    void TearDown() override { delete sheet; }

    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* sheet = nullptr;
    GkEdge* diagonalA = nullptr;
    GkEdge* diagonalB = nullptr;
};

TEST_F(BrepGlue, LaminaDiagonalsGlueIntoOneManifoldEdge)
{
    ASSERT_EQ(1000, sheet->GlueEdges(diagonalA, 2, 0.0, diagonalB));
    EXPECT_EQ(1000, sheet->ValidateCounts(2, 5, 4, 0, 4, 1, 1, 1));
    EXPECT_TRUE(diagonalA->IsManifold());
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

// New tolerance T = max(max(t1, t2) + d, 2d), taken only above 1.1 x the old.
TEST_F(BrepGlue, GluedEdgeToleranceTable)
{
    struct Case {
        double distance;
        double expected;
    };
    Case const cases[] = {{0.02, 0.04}, {0.0005, 0.01}, {0.005, 0.015}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.distance);
        TearDown();
        spec = TopoImageSpec();
        SetUp();
        ASSERT_EQ(1000, diagonalA->SetTolerance(0.01, 1));
        ASSERT_EQ(1000, diagonalB->SetTolerance(0.005, 1));
        ASSERT_EQ(1000, sheet->GlueEdges(diagonalA, 2, c.distance, diagonalB));
        EXPECT_NEAR(c.expected, diagonalA->GetTolerance(), 1e-15);
    }
}

TEST_F(BrepGlue, GeneralGlueWithoutSortingDropsTrimCurvesOfOppositeCurves)
{
    ASSERT_EQ(1000, sheet->GlueEdgesGeneral(diagonalA, 2, 0.0, 0, diagonalB));
    EXPECT_EQ(1000, sheet->ValidateCounts(2, 5, 4, 0, 4, 1, 1, 1));
    GkTA<GkEdgeuse*> uses(ctx);
    diagonalA->GetEdgeuses(uses);
    ASSERT_EQ(4u, uses.GetSize());
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        EXPECT_EQ(nullptr, uses[i]->GetUVTrimCurvePointer());
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

TEST_F(BrepGlue, SortedGlueFindsTheRadialSector)
{
    ASSERT_EQ(1000, sheet->GlueEdgesGeneral(diagonalA, 2, 0.0, 1, diagonalB));
    EXPECT_EQ(1000, sheet->ValidateCounts(2, 5, 4, 0, 4, 1, 1, 1));
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

TEST_F(BrepGlue, WireEdgeGluedOntoAnEdgeIsDeleted)
{
    GkBrep* wire = new (ctx) GkBrep;
    wire->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*wire, 1, &edges));
    GkVertex* a = edges[0]->GetStartVertex();
    GkVertex* b = edges[0]->GetOtherVertex(a);
    GkBSplineCurve* line = Line(ctx, a->GetPoint(), b->GetPoint());
    GkEdge* twin = nullptr;
    ASSERT_EQ(1000, wire->MakeWireEdge(wire->GetInfiniteRegion(), a, b, line, line->GetNaturalInterval(), 1, twin));
    ASSERT_EQ(1000, wire->ValidateCounts(0, 2, 2, 2, 0, 0, 1, 1));
    ASSERT_EQ(1000, wire->GlueEdgesGeneral(edges[0], 1, 0.0, 0, twin));
    EXPECT_EQ(1000, wire->ValidateCounts(0, 1, 2, 1, 0, 0, 1, 1));
    delete wire;
}

TEST_F(BrepGlue, RefusalsChangeNothing)
{
    ReportCapture capture;
    EXPECT_EQ(1000, sheet->GlueEdges(diagonalA, 2, 0.0, diagonalB));
    GkTA<GkEdge*> edges(ctx);
    sheet->GetEdges(edges);
    // A non-lamina edge is refused, as are different ends.
    EXPECT_EQ(1001, sheet->GlueEdges(edges[0], 1, 0.0, diagonalA));
    EXPECT_EQ(1001, sheet->GlueEdgesGeneral(edges[0], 1, 0.0, 0, edges[1]));
    GkVertex* v = diagonalA->GetStartVertex();
    EXPECT_EQ(1001, sheet->GlueVertices(v, v, nullptr));
    EXPECT_EQ(1000, sheet->ValidateCounts(2, 5, 4, 0, 4, 1, 1, 1));
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

TEST_F(BrepGlue, LooseVertexGluesOntoACorner)
{
    GkShell* shell = nullptr;
    GkVertex* loose = nullptr;
    GkVertex* corner = diagonalA->GetStartVertex();
    GkVector3d const at = corner->GetPoint();
    ASSERT_EQ(1000, sheet->MakeShellVertex(sheet->GetInfiniteRegion(), at + GkVector3d(0, 0, 0.003), shell, loose));
    ASSERT_EQ(1000, loose->SetTolerance(0.002, 1));
    ASSERT_EQ(1000, sheet->ValidateCounts(2, 6, 5, 0, 6, 0, 1, 2));
    ASSERT_EQ(1000, sheet->GlueVertices(corner, loose, nullptr));
    EXPECT_EQ(1000, sheet->ValidateCounts(2, 6, 4, 0, 6, 0, 1, 1));
    EXPECT_EQ(0.0, (corner->GetPoint() - at).Length());
    EXPECT_NEAR(0.005, corner->GetTolerance(), 1e-15);
}

TEST_F(BrepGlue, WireVerticesOfTwoShellsMergeTheShells)
{
    GkBrep* wire = new (ctx) GkBrep;
    wire->SetEditInProgress(1);
    ASSERT_EQ(1000, MakeWireChain(*wire, 1));
    GkShell* shell = nullptr;
    GkVertex* a = nullptr;
    GkVertex* b = nullptr;
    ASSERT_EQ(1000, wire->MakeShellVertex(wire->GetInfiniteRegion(), GkVector3d(1, 0, 0), shell, a));
    GkBSplineCurve* line = Line(ctx, GkVector3d(1, 0, 0), GkVector3d(2, 0, 0));
    GkEdge* edge = nullptr;
    ASSERT_EQ(1000, wire->MakeWireEdgeVertex(wire->GetInfiniteRegion(), a, line, line->GetNaturalInterval(), 1,
                                             GkVector3d(2, 0, 0), edge, b));
    ASSERT_EQ(1000, wire->ValidateCounts(0, 2, 4, 2, 0, 0, 1, 2));
    GkTA<GkVertex*> vertices(ctx);
    wire->GetVertices(vertices);
    GkVertex* end = vertices[1]; // the far end of the first chain at (1, 0, 0)
    ASSERT_EQ(0.0, (end->GetPoint() - a->GetPoint()).Length());
    ASSERT_EQ(1000, wire->GlueVertices(end, a, nullptr));
    EXPECT_EQ(1000, wire->ValidateCounts(0, 2, 3, 2, 0, 0, 1, 1));
    EXPECT_EQ(1000, wire->ValidatePointers());
    // Glued wire edges: the absorbed wire edge simply goes.
    delete wire;
}

// Sewing is tested with its engine (test_GkSew.cpp).
TEST_F(BrepGlue, GapsOnlyShrinkAboveTheLimit)
{
    double const before = diagonalA->GetTolerance();
    ASSERT_EQ(1000, sheet->ShrinkEdgeGaps(1.0)); // nothing above 1
    EXPECT_EQ(before, diagonalA->GetTolerance());
    // A lamina edge above the limit is rebuilt from its trim curve and
    // brought down to the B-rep tolerance.
    ASSERT_EQ(1000, diagonalA->SetTolerance(0.01, 1));
    ASSERT_EQ(1000, sheet->ShrinkEdgeGaps(1e-3));
    EXPECT_NEAR(sheet->GetTolerance(), diagonalA->GetTolerance(), 1e-15);
    EXPECT_EQ(1000, sheet->ValidatePointers());
    // A straight manifold edge between two coplanar faces: their planes
    // have no intersection line of their own, but the march from the edge's
    // vertex along its tangent ends at its other vertex, so the edge is
    // rebuilt along that line without a warning (test_GkBrepShrink.cpp
    // rebuilds edges between crossing planes and curved faces).
    ASSERT_EQ(1000, sheet->GlueEdges(diagonalA, 2, 0.02, diagonalB));
    ReportCapture capture;
    ASSERT_EQ(1000, sheet->ShrinkEdgeGaps(1e-3));
    EXPECT_EQ(0u, capture.Count(1023));
    EXPECT_NEAR(sheet->GetTolerance(), diagonalA->GetTolerance(), 1e-15);
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

} // namespace

// Four flaps on the segment (0,0,0)-(0,0,1) at 0, 45, 90 and 200 degrees
// about it: the flaps at 0 and 90 share one edge on the segment, those at 45
// and 200 another. Gluing one onto the other must interleave them: walking
// round the glued edge meets the flaps in turning order, whichever way.
TEST(BrepGlueFan, SortedGlueOfTwoManifoldEdgesInterleavesTheFlapsByAngle)
{
    GkContext ctx{1000, 200, 200, 200};
    double const degrees[4] = {0.0, 45.0, 90.0, 200.0};
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1)};
    for (double a : degrees) {
        double const r = a * 3.141592653589793 / 180.0;
        spec.points.push_back(GkVector3d(std::cos(r), std::sin(r), 0.5));
    }
    int const axis[2] = {AddLineEdge(ctx, spec, 0, 1), AddLineEdge(ctx, spec, 0, 1)};
    for (int k = 0; k < 4; ++k) {
        AddLineEdge(ctx, spec, 1, 2 + k);
        AddLineEdge(ctx, spec, 2 + k, 0);
    }
    // Flaps 0 and 2 (0 and 90 degrees) on the first axis edge, 1 and 3 on
    // the second; each flap's sides are its own.
    for (int k = 0; k < 4; ++k) {
        TopoFaceSpec face = PlanarFace(ctx, spec, {0, 1, 2 + k});
        ASSERT_EQ(3u, face.loops[0].size());
        face.loops[0][0].edge = axis[k % 2];
        face.loops[0][1].edge = 2 + 2 * k;
        face.loops[0][2].edge = 3 + 2 * k;
        spec.faces.push_back(face);
    }
    GkBrep* fan = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, fan);
    fan->SetEditInProgress(1);
    GkTA<GkEdge*> edges(ctx);
    fan->GetEdges(edges);
    ASSERT_EQ(10u, edges.GetSize());
    GkTA<GkFace*> faces(ctx);
    fan->GetFaces(faces);
    ASSERT_EQ(4u, faces.GetSize());
    GkEdge* survivor = edges[1];
    ASSERT_EQ(1000, fan->GlueEdgesGeneral(survivor, 1, 0.0, 1, edges[0]));
    EXPECT_EQ(1000, fan->ValidatePointers());
    fan->GetEdges(edges);
    EXPECT_EQ(9u, edges.GetSize());

    GkTA<GkEdgeuse*> uses(ctx);
    survivor->GetEdgeuses(uses);
    ASSERT_EQ(8u, uses.GetSize());
    std::vector<int> order;
    GkEdgeuse* use = uses[0];
    for (int step = 0; step < 4; ++step) {
        unsigned long at = 0;
        ASSERT_TRUE(faces.FindElement(use->GetFace(), at));
        order.push_back((int)at);
        use = use->GetRadial()->GetMate();
    }
    EXPECT_EQ(uses[0], use);
    int const turn = (order[1] - order[0] + 4) % 4;
    ASSERT_TRUE(turn == 1 || turn == 3) << order[0] << " " << order[1] << " " << order[2] << " " << order[3];
    for (int step = 1; step < 4; ++step)
        EXPECT_EQ((order[step - 1] + turn) % 4, order[step]) << "flap " << step;
    delete fan;
}
