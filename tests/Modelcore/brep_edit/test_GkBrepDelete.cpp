// Kill operators: vertices and wire edges, with the counts checked after each.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTopologyTraverser.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace gktest;

namespace {

class BrepDelete : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(BrepDelete, ShellVertexGoesWithItsShell)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetEditInProgress(1);
    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(1, 2, 3), shell, vertex));
    ASSERT_EQ(1000, brep->ValidateCounts(0, 0, 1, 0, 0, 0, 1, 1));
    {
        ReportCapture capture;
        brep->SetEditInProgress(0);
        EXPECT_EQ(1001, brep->DeleteVertex(vertex)); // switch off: nothing changes
        EXPECT_EQ(1, capture.Count(1001));
        EXPECT_EQ(1000, brep->ValidateCounts(0, 0, 1, 0, 0, 0, 1, 1));
        brep->SetEditInProgress(1);
    }
    EXPECT_EQ(1000, brep->DeleteVertex(vertex));
    EXPECT_EQ(1000, brep->ValidateCounts(0, 0, 0, 0, 0, 0, 1, 0));
    delete brep;
}

TEST_F(BrepDelete, VertexWithEdgesIsRefused)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*brep, 2, &edges));
    ReportCapture capture;
    EXPECT_EQ(1001, brep->DeleteVertex(edges[0]->GetStartVertex()));
    EXPECT_EQ(1000, brep->ValidateCounts(0, 2, 3, 2, 0, 0, 1, 1));
    delete brep;
}

TEST_F(BrepDelete, VertexLoopMadeAndDeletedAgain)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    sheet->SetEditInProgress(1);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkTA<GkLoop*> loops(ctx);
    faces[0]->GetLoops(loops);
    unsigned long const loopCount = loops.GetSize();
    for (int cycle = 0; cycle < 3; ++cycle) {
        GkLoop* loop = nullptr;
        GkVertex* vertex = nullptr;
        ASSERT_EQ(1000, sheet->MakeVertexLoop(faces[0], GkVector3d(0.5, 0.5, 0), loop, vertex));
        EXPECT_EQ(1000, sheet->ValidateCounts(1, 4, 5, 0, 4, 0, 1, 1));
        ASSERT_EQ(1000, sheet->DeleteVertex(vertex));
        EXPECT_EQ(1000, sheet->ValidateCounts(1, 4, 4, 0, 4, 0, 1, 1));
        faces[0]->GetLoops(loops);
        EXPECT_EQ(loopCount, loops.GetSize());
    }
    delete sheet;
}

TEST_F(BrepDelete, WireEdgeSimpleDropsLoneEnds)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*brep, 2, &edges));
    GkTA<GkShell*> shells(ctx);
    brep->GetShells(shells);
    ASSERT_EQ(1u, shells.GetSize());
    // The caller re-points the shell it detaches the edge from.
    shells[0]->SetContentHead(edges[0]->GetPrimaryEdgeuse());
    brep->SetEditInProgress(0); // not needed by this operator
    ASSERT_EQ(1000, brep->DeleteWireEdgeSimple(edges[1]));
    // The far end had no other use and went; the shared end stays.
    EXPECT_EQ(1000, brep->ValidateCounts(0, 1, 2, 1, 0, 0, 1, 1));
    shells[0]->SetContentHead(nullptr);
    ASSERT_EQ(1000, brep->DeleteWireEdgeSimple(edges[0]));
    EXPECT_EQ(1000, brep->ValidateCounts(0, 0, 0, 0, 0, 0, 1, 1));
    ReportCapture capture;
    EXPECT_EQ(1006, brep->DeleteWireEdgeSimple(nullptr));
    delete brep;
}

TEST_F(BrepDelete, WireEdgeEndsBecomeVertexShells)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*brep, 2, &edges));
    GkVertex* far = edges[1]->GetOtherVertex(edges[1]->GetStartVertex());
    // One end left alone: it gets its own vertex shell, the wire shell keeps the rest.
    ASSERT_EQ(1000, brep->DeleteEdge(edges[1]));
    EXPECT_EQ(1000, brep->ValidateCounts(0, 1, 3, 1, 0, 0, 1, 2));
    EXPECT_EQ(1, far->IsShellVertex());
    // An isolated segment leaves two vertex shells.
    ASSERT_EQ(1000, brep->DeleteEdge(edges[0]));
    EXPECT_EQ(1000, brep->ValidateCounts(0, 0, 3, 0, 0, 0, 1, 3));
    GkTA<GkShell*> shells(ctx);
    brep->GetShells(shells);
    for (unsigned long i = 0; i < shells.GetSize(); ++i) {
        ASSERT_TRUE(shells[i]->IsVertexShell());
        GkVertex* vertex = shells[i]->GetVertex();
        ASSERT_NE(nullptr, vertex);
        EXPECT_EQ(shells[i], vertex->GetPrimaryVertexuse()->GetUser());
    }
    // And every lone vertex can go.
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        ASSERT_EQ(1000, brep->DeleteVertex(vertices[i]));
    EXPECT_EQ(1000, brep->ValidateCounts(0, 0, 0, 0, 0, 0, 1, 0));
    delete brep;
}

TEST_F(BrepDelete, WireEdgeCutFromTheMiddleOfAChainGivesItsFarSideANewShell)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*brep, 6, &edges));
    GkShell* shell = edges[0]->GetPrimaryEdgeuse()->GetShell();
    ASSERT_EQ(1000, brep->DeleteEdge(edges[2]));
    EXPECT_EQ(1000, brep->ValidatePointers());
    GkTA<GkShell*> shells(ctx);
    brep->GetInfiniteRegion()->GetShells(shells);
    ASSERT_EQ(2u, shells.GetSize());
    ASSERT_EQ(shell, shells[0]);
    GkShell* cut = shells[1];
    // The edge's own start side stays; its end side moves to the new shell.
    for (int i : {0, 1, 3, 4, 5}) {
        GkShell* expected = i < 2 ? shell : cut;
        EXPECT_EQ(expected, edges[i]->GetPrimaryEdgeuse()->GetShell()) << i;
        EXPECT_EQ(expected, edges[i]->GetPrimaryEdgeuse()->GetMate()->GetShell()) << i;
    }
    EXPECT_TRUE(shell->IsWireShell());
    EXPECT_TRUE(cut->IsWireShell());
    delete brep;
}

TEST_F(BrepDelete, WireEdgeOfALongRingKeepsOneShell)
{
    // Its ends stay joined only the long way round, beyond a short search.
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*brep, 300, &edges));
    GkVertex* first = edges.front()->GetStartVertex();
    GkVertex* last = edges.back()->GetOtherVertex(edges.back()->GetStartVertex());
    GkBSplineCurve* closing = Line(ctx, last->GetPoint(), first->GetPoint());
    GkEdge* ring = nullptr;
    ASSERT_EQ(1000, brep->MakeWireEdge(brep->GetInfiniteRegion(), last, first, closing,
                                        closing->GetNaturalInterval(), 1, ring));
    for (GkEdge* edge : {edges[150], ring}) {
        ASSERT_EQ(1000, brep->DeleteEdge(edge));
        EXPECT_EQ(1000, brep->ValidatePointers());
        GkTA<GkShell*> shells(ctx);
        brep->GetInfiniteRegion()->GetShells(shells);
        // The ring cut once stays one chain; cut twice it falls in two.
        ASSERT_EQ(edge == ring ? 2u : 1u, shells.GetSize());
    }
    delete brep;
}

TEST_F(BrepDelete, WireEdgeDeletedAndMadeAgainInCycles)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*brep, 2, &edges));
    GkEdge* last = edges[1];
    for (int cycle = 0; cycle < 4; ++cycle) {
        GkVertex* a = last->GetStartVertex();
        GkVertex* b = last->GetOtherVertex(a);
        GkVector3d const pa = a->GetPoint();
        GkVector3d const pb = b->GetPoint();
        ASSERT_EQ(1000, brep->DeleteEdge(last));
        ASSERT_EQ(1000, brep->ValidateCounts(0, 1, 3, 1, 0, 0, 1, 2));
        GkBSplineCurve* line = Line(ctx, pa, pb);
        ASSERT_EQ(1000, brep->MakeWireEdge(brep->GetInfiniteRegion(), a, b, line, line->GetNaturalInterval(), 1,
                                           last));
        ASSERT_EQ(1000, brep->ValidateCounts(0, 2, 3, 2, 0, 0, 1, 1));
    }
    delete brep;
}

TEST_F(BrepDelete, LaminaEdgeIsRefused)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    sheet->SetEditInProgress(1);
    GkTA<GkEdge*> edges(ctx);
    sheet->GetEdges(edges);
    ReportCapture capture;
    EXPECT_EQ(1001, sheet->DeleteEdge(edges[0]));
    EXPECT_EQ(1000, sheet->ValidateCounts(1, 4, 4, 0, 4, 0, 1, 1));
    delete sheet;
}

TEST_F(BrepDelete, FaceBetweenTwoShellsOfOneRegionIsRefusedUntouched)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    sheet->SetEditInProgress(1);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkFaceuse* upward = faces[0]->GetUpwardFaceuse();
    GkFaceuse* other = upward->GetOtherFaceuse();
    GkShell* first = upward->GetShell();
    // Put the other side into a second shell of the same region.
    GkShell* second = new (sheet) GkShell;
    first->GetRegion()->PostInsert(second);
    second->SetShellType(GK_TYPE_FACEUSE);
    first->Remove(other);
    second->PostInsert(other);
    ASSERT_EQ(1000, sheet->ValidateCounts(1, 4, 4, 0, 4, 0, 1, 2));

    ReportCapture capture;
    EXPECT_EQ(1001, sheet->DeleteFace(faces[0]));
    EXPECT_EQ(1, capture.Count(1001));
    // Nothing moved: each shell still holds its own side.
    EXPECT_EQ(second, other->GetOwner());
    EXPECT_EQ(first, upward->GetOwner());
    EXPECT_EQ(1u, first->GetSize());
    EXPECT_EQ(1u, second->GetSize());
    EXPECT_EQ(1000, sheet->ValidateCounts(1, 4, 4, 0, 4, 0, 1, 2));
    delete sheet;
}

TEST_F(BrepDelete, LaminaFaceLeavesWireEdgesToTheCaller)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    {
        ReportCapture capture;
        EXPECT_EQ(1001, sheet->DeleteFaceAdvanced(faces[0], 1)); // switch off
        EXPECT_EQ(1000, sheet->ValidateCounts(1, 4, 4, 0, 4, 0, 1, 1));
    }
    sheet->SetEditInProgress(1);
    GkTA<GkShell*> shells(ctx);
    sheet->GetShells(shells);
    ASSERT_EQ(1000, sheet->DeleteFaceAdvanced(faces[0], 1));
    EXPECT_EQ(1000, sheet->ValidateCounts(0, 4, 4, 4, 0, 0, 1, 1));
    GkTA<GkEdge*> edges(ctx);
    sheet->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdgeuse* use = edges[i]->GetPrimaryEdgeuse();
        EXPECT_EQ(shells[0], use->GetUser());
        EXPECT_EQ(shells[0], use->GetMate()->GetUser());
        EXPECT_EQ(nullptr, use->GetCWEdgeuse());
        EXPECT_EQ(nullptr, use->GetUVTrimCurvePointer());
        EXPECT_EQ(nullptr, use->GetMate()->GetUVTrimCurvePointer());
    }
    EXPECT_EQ(0u, shells[0]->GetSize());
    shells[0]->SetShellType(GK_TYPE_EDGEUSE); // the caller's repair
    shells[0]->SetContentHead(edges[0]->GetPrimaryEdgeuse());
    delete sheet;
}

// Faces deleted one by one from the middle column of a 5 x 5 sheet: every
// corner of a deleted face stays joined to the others, through the faces
// around it or, at the sheet's border, through the lamina edges it leaves as
// wires, however far round; the shell stays one.
TEST_F(BrepDelete, FaceDeletionKeepsTheShellWhileItsCornersStayJoined)
{
    TopoImageSpec spec = QuadSheetSpec(ctx, 5);
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    sheet->SetEditInProgress(1);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    ASSERT_EQ(25u, faces.GetSize());
    int const order[][2] = {{2, 2}, {2, 1}, {2, 3}, {2, 0}, {2, 4}, {0, 0}, {4, 2}, {3, 2}};
    unsigned long left = 25;
    for (auto const& at : order) {
        SCOPED_TRACE(::testing::Message() << "face " << at[0] << ", " << at[1]);
        ASSERT_EQ(1000, sheet->DeleteFace(faces[at[1] * 5 + at[0]]));
        --left;
        EXPECT_EQ(1000, sheet->ValidatePointers());
        GkTA<GkShell*> shells(ctx);
        sheet->GetShells(shells);
        ASSERT_EQ(1u, shells.GetSize());
        GkTA<GkFace*> held(ctx);
        shells[0]->GetFaces(held);
        EXPECT_EQ(left, held.GetSize());
    }
    delete sheet;
}

// A plate with a hole deleted: its two loops become wire rings that nothing
// joins any more, one shell each.
TEST_F(BrepDelete, FaceDeletionSplitsTheShellIntoItsUnjoinedLoops)
{
    TopoImageSpec spec = FaceWithHoleSpec(ctx);
    GkBrep* plate = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, plate);
    plate->SetEditInProgress(1);
    ASSERT_EQ(1000, plate->ValidateCounts(1, 8, 8, 0, 8, 0, 1, 1));
    GkTA<GkFace*> faces(ctx);
    plate->GetFaces(faces);
    ASSERT_EQ(1000, plate->DeleteFace(faces[0]));
    EXPECT_EQ(1000, plate->ValidatePointers());
    EXPECT_EQ(1000, plate->ValidateCounts(0, 8, 8, 8, 0, 0, 1, 2));
    // Each loop became a wire shell of its own: four edges whose two uses
    // lie in one shell and whose ends close up, each end met twice.
    GkTA<GkEdge*> edges(ctx);
    plate->GetEdges(edges);
    ASSERT_EQ(8u, edges.GetSize());
    std::vector<GkShell*> shells;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkShell* shell = edges[i]->GetPrimaryEdgeuse()->GetShell();
        EXPECT_EQ(shell, edges[i]->GetPrimaryEdgeuse()->GetMate()->GetShell());
        if (std::find(shells.begin(), shells.end(), shell) == shells.end())
            shells.push_back(shell);
    }
    ASSERT_EQ(2u, shells.size());
    for (GkShell* shell : shells) {
        EXPECT_TRUE(shell->IsWireShell());
        std::vector<GkVertex*> ends;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->GetPrimaryEdgeuse()->GetShell() == shell) {
                ends.push_back(edges[i]->GetStartVertex());
                ends.push_back(edges[i]->GetOtherVertex(edges[i]->GetStartVertex()));
            }
        ASSERT_EQ(8u, ends.size());
        for (GkVertex* end : ends)
            EXPECT_EQ(2, std::count(ends.begin(), ends.end(), end));
    }
    delete plate;
}


// The middle face of a 5 x 5 lamina sheet has a hole that a small plug face
// fills. Deleted, the face cuts the plug off the sheet: the 24 faces left
// round it stay in one shell, and the plug, with both its sides, goes to a
// shell of its own.
TEST_F(BrepDelete, FaceDeletionCutsASmallPlugOffALargeSheet)
{
    int const n = 5;
    TopoImageSpec spec;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            spec.points.push_back(GkVector3d(i, j, 0));
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    int const hole = (int)spec.points.size();
    spec.points.push_back(GkVector3d(2.25, 2.25, 0));
    spec.points.push_back(GkVector3d(2.75, 2.25, 0));
    spec.points.push_back(GkVector3d(2.75, 2.75, 0));
    spec.points.push_back(GkVector3d(2.25, 2.75, 0));
    std::vector<int> const plugRing = {hole, hole + 1, hole + 2, hole + 3};
    std::vector<int> const holeRing = {hole, hole + 3, hole + 2, hole + 1};
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            AddRingEdges(ctx, spec, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    AddRingEdges(ctx, spec, plugRing);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            std::vector<int> const corners = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            if (i == 2 && j == 2)
                spec.faces.push_back(PlanarFace(ctx, spec, corners, {holeRing}));
            else
                spec.faces.push_back(PlanarFace(ctx, spec, corners));
        }
    spec.faces.push_back(PlanarFace(ctx, spec, plugRing));
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    sheet->SetEditInProgress(1);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    ASSERT_EQ(26u, faces.GetSize());
    GkFace* const middle = faces[2 * n + 2];
    GkFace* const plug = faces[25];
    ASSERT_EQ(1000, sheet->DeleteFace(middle));
    EXPECT_EQ(1000, sheet->ValidatePointers());
    GkTA<GkShell*> shells(ctx);
    sheet->GetShells(shells);
    ASSERT_EQ(2u, shells.GetSize());
    int plugShells = 0;
    for (unsigned long s = 0; s < shells.GetSize(); ++s) {
        GkTA<GkFace*> held(ctx);
        shells[s]->GetFaces(held);
        GkTA<GkFaceuse*> uses(ctx);
        shells[s]->GetFaceuses(uses);
        EXPECT_EQ(2 * held.GetSize(), uses.GetSize());
        if (held.GetSize() == 1 && held[0] == plug) {
            ++plugShells;
            continue;
        }
        EXPECT_EQ(24u, held.GetSize());
        for (unsigned long f = 0; f < held.GetSize(); ++f)
            EXPECT_NE(plug, held[f]);
    }
    EXPECT_EQ(1, plugShells);
    delete sheet;
}


// A wire chain hung on a sheet by one bridge: deleting the bridge moves the
// whole sheet, from the bridge's sheet end, into a new shell whose faceuses
// are listed in the walk's order from that end, and leaves the chain behind.
TEST_F(BrepDelete, WireBridgeCutMovesTheWholeSheetInItsWalkOrder)
{
    struct Case {
        int i, j; // the sheet vertex the bridge hangs on
        int links; // wires in the chain beyond the bridge
    };
    for (Case const c : {Case{0, 0, 1}, Case{2, 3, 3}, Case{4, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j << " links " << c.links);
        int const n = 4;
        TopoImageSpec spec;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                spec.points.push_back(GkVector3d(i, j, 0));
        auto at = [n](int i, int j) { return j * (n + 1) + i; };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                AddRingEdges(ctx, spec, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                spec.faces.push_back(PlanarFace(ctx, spec, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}));
        GkBrep* sheet = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, sheet);
        sheet->SetEditInProgress(1);
        GkTA<GkVertex*> vertices(ctx);
        sheet->GetVertices(vertices);
        GkVertex* hook = nullptr;
        for (unsigned long v = 0; v < vertices.GetSize(); ++v)
            if (vertices[v]->GetPoint() == GkVector3d(c.i, c.j, 0))
                hook = vertices[v];
        ASSERT_NE(nullptr, hook);
        GkTA<GkShell*> before(ctx);
        sheet->GetShells(before);
        ASSERT_EQ(1u, before.GetSize());
        GkRegion* region = before[0]->GetRegion();
        // The chain, from its far end towards the sheet, then the bridge.
        GkShell* chainShell = nullptr;
        GkVertex* end = nullptr;
        ASSERT_EQ(1000, sheet->MakeShellVertex(region, GkVector3d(c.i, c.j, c.links + 1), chainShell, end));
        std::vector<GkEdge*> chain;
        for (int k = c.links; k >= 1; --k) {
            GkVector3d const to(c.i, c.j, k);
            GkBSplineCurve* line = Line(ctx, end->GetPoint(), to);
            GkEdge* edge = nullptr;
            GkVertex* next = nullptr;
            ASSERT_EQ(1000, sheet->MakeWireEdgeVertex(region, end, line, line->GetNaturalInterval(), 1, to, edge, next));
            chain.push_back(edge);
            end = next;
        }
        GkBSplineCurve* line = Line(ctx, end->GetPoint(), hook->GetPoint());
        GkEdge* bridge = nullptr;
        ASSERT_EQ(1000, sheet->MakeWireEdge(region, end, hook, line, line->GetNaturalInterval(), 1, bridge));
        // The bridge's second end is the sheet's: the sheet is the side walked.
        ASSERT_EQ(end, bridge->GetPrimaryEdgeuse()->GetVertexuse()->GetVertex());
        ASSERT_EQ(1000, sheet->DeleteEdge(bridge));
        EXPECT_EQ(1000, sheet->ValidatePointers());
        GkTA<GkShell*> shells(ctx);
        region->GetShells(shells);
        ASSERT_EQ(2u, shells.GetSize());
        GkShell* kept = shells[0];
        GkShell* moved = shells[1];
        GkTA<GkFaceuse*> listed(ctx);
        ASSERT_EQ(1000, moved->GetFaceuses(listed));
        ASSERT_EQ(2u * n * n, listed.GetSize());
        GkTopologyTraverser walker;
        GkTA<GkEdgeuse*> walkedEdgeuses(ctx);
        GkTA<GkFaceuse*> walked(ctx);
        ASSERT_EQ(1000, walker.ShellTraversal(hook, moved, &walkedEdgeuses, &walked));
        ASSERT_EQ(listed.GetSize(), walked.GetSize());
        for (unsigned long f = 0; f < listed.GetSize(); ++f)
            EXPECT_EQ(walked[f], listed[f]) << f;
        GkTA<GkFaceuse*> left(ctx);
        ASSERT_EQ(1000, kept->GetFaceuses(left));
        EXPECT_EQ(0u, left.GetSize());
        for (GkEdge* edge : chain) {
            EXPECT_EQ(kept, edge->GetPrimaryEdgeuse()->GetShell());
            EXPECT_EQ(kept, edge->GetPrimaryEdgeuse()->GetMate()->GetShell());
        }
        delete sheet;
    }
}

} // namespace
