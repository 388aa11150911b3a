// Counts, dumps, tags, predicates and the display hooks of a whole B-rep.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTopology.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <string>

using namespace gktest;

namespace {

// Checks what a whole B-rep says about itself: element counts, the printed summary, the numbers
// and tags put on its elements, a few yes or no questions, and the display settings and drawing
// calls. Each test builds its own model in the fixture's context and deletes it at the end.
// Printed output is caught by a ReportCapture and compared word for word, so a capture is opened
// only just before the call whose text matters. The display settings are set through free
// functions and outlast a B-rep, so the tests that change them set them back.
class BrepCounts : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// Reads one number from the attribute of type 106 on an element: index 0 is the tag id and index 1
// the ordinal. An element without the attribute gives -1, which the tests use to recognise
// untagged ones.
long TagValue(GkAObject const* object, int index)
{
    GkAttribute* tag = object->FindAttribute(106);
    return tag ? tag->GetLongElementsAddress()[index] : -1;
}

TEST_F(BrepCounts, BoxCountsAndSummary)
{
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    // One shell on each side of the faces: the outer in the infinite region.
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    {
        ReportCapture capture;
        // Each call has one thing wrong: a face too few, a shell too few, or the 12 manifold edges
        // given as lamina edges. Each mismatch adds one report, hence the 3 below.
        EXPECT_EQ(1001, box->ValidateCounts(5, 12, 8, 0, 0, 12, 2, 2));
        EXPECT_EQ(1001, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 1));
        EXPECT_EQ(1001, box->ValidateCounts(6, 12, 8, 0, 12, 0, 2, 2));
        EXPECT_EQ(3, capture.Count(1001));
    }
    // Opened after the earlier capture has closed, so that the text compared below holds the
    // summary and none of the mismatch reports.
    ReportCapture capture;
    box->Dump();
    // Each of the 6 faces has two sides, one in the outer and one in the inner shell, so both
    // shells list 6 elements. Both lines carry the index 0, and blanks and line order count too.
    EXPECT_EQ("\n\nBrep Summary:  # Faces = 6, # Edges = 12, # Vertices = 8\n"
              "     Wire Edges = 0,  Lamina Edges = 0,  Manifold Edges = 12\n"
              "   Shell[0] contains - 6 elements\n"
              "   Shell[0] contains - 6 elements\n"
              "    # Regions = 2,  # Shells = 2\n",
              capture.Text());
    EXPECT_EQ(1, box->IsManifoldSolid());
    EXPECT_EQ(0, box->HasEmptyShells());
    delete box;
}

TEST_F(BrepCounts, NewBrepSummaryAndPredicates)
{
    GkBrep* brep = new (ctx) GkBrep;
    ReportCapture capture;
    brep->Dump();
    // Without shells the summary has no shell lines at all, but the infinite region is still
    // counted.
    EXPECT_EQ("\n\nBrep Summary:  # Faces = 0, # Edges = 0, # Vertices = 0\n"
              "     Wire Edges = 0,  Lamina Edges = 0,  Manifold Edges = 0\n"
              "    # Regions = 1,  # Shells = 0\n",
              capture.Text());
    EXPECT_EQ(1000, brep->ValidateCounts(0, 0, 0, 0, 0, 0, 1, 0));
    EXPECT_EQ(0, brep->IsManifoldSolid()); // one region only
    EXPECT_EQ(0, brep->HasEmptyShells());
    delete brep;
}

TEST_F(BrepCounts, LaminaSquareIsNoManifoldSolid)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    // Both sides of the single face lie in one shell of the one region, as the open sheet encloses
    // nothing; all 4 edges have a face on one side only.
    EXPECT_EQ(1000, sheet->ValidateCounts(1, 4, 4, 0, 4, 0, 1, 1));
    EXPECT_EQ(0, sheet->IsManifoldSolid());
    delete sheet;
}

TEST_F(BrepCounts, WireChainAndEmptyShell)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetEditInProgress(1);
    ASSERT_EQ(1000, MakeWireChain(*brep, 3));
    EXPECT_EQ(1000, brep->ValidateCounts(0, 3, 4, 3, 0, 0, 1, 1));
    EXPECT_EQ(0, brep->HasEmptyShells());
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    // The new shell has nothing in it yet, which is what makes the answer below change from 0 to
    // 1.
    ASSERT_EQ(1000, brep->MakeRegionAndFaceuseShell(region, shell));
    EXPECT_EQ(1, brep->HasEmptyShells());
    delete brep;
}

TEST_F(BrepCounts, NumberingOrderAndClear)
{
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    unsigned long count = 0;
    ASSERT_EQ(1000, box->NumberBrep(0, count));
    // 2 regions, 2 shells, 6 x (face, 2 faceuses, loop, 2 loopuses),
    // 12 x (edge, 4 edgeuses), 8 x (vertex, 3 vertexuses per edge end: 6 uses).
    GkTA<GkVertex*> vertices(ctx);
    box->GetVertices(vertices);
    // Counted from the model instead of being written as a constant; with 6 uses at each of the 8
    // corners it is 48, so the total is 2 + 2 + 36 + 60 + 8 + 48 = 156.
    unsigned long vertexUses = 0;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkTA<GkVertexuse*> uses(ctx);
        vertices[i]->GetVertexuses(uses);
        vertexUses += uses.GetSize();
    }
    EXPECT_EQ(2u + 2u + 36u + 60u + 8u + vertexUses, count);
    GkTA<GkRegion*> regions(ctx);
    box->GetRegions(regions);
    EXPECT_EQ(0u, regions[0]->GetMark2Word());
    EXPECT_EQ(1u, regions[1]->GetMark2Word());
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    // Numbers run on from kind to kind: regions take 0 and 1, shells 2 and 3, so faces start at 4.
    // A face and its parts take 6 numbers, which puts the next face at 10.
    EXPECT_EQ(4u, faces[0]->GetMark2Word());
    EXPECT_EQ(10u, faces[1]->GetMark2Word());
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    // Six faces use up 4 + 36 = 40 numbers. An edge and its 4 edgeuses take 5, so the next edge is
    // 45 and the vertices start at 40 + 60 = 100.
    EXPECT_EQ(40u, edges[0]->GetMark2Word());
    EXPECT_EQ(45u, edges[1]->GetMark2Word());
    EXPECT_EQ(100u, vertices[0]->GetMark2Word());

    unsigned long cleared = 0;
    ASSERT_EQ(1000, box->NumberBrep(1, cleared));
    EXPECT_EQ(count, cleared);
    // These elements had nonzero numbers before, such as 10 and 45, so a zero now proves the
    // clearing; the first region would prove nothing, as its number was 0 anyway.
    EXPECT_EQ(0u, faces[1]->GetMark2Word());
    EXPECT_EQ(0u, edges[1]->GetMark2Word());
    EXPECT_EQ(0u, vertices[7]->GetMark2Word());
    delete box;
}

TEST_F(BrepCounts, OrdinalTagsOnceAndTagDump)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    GkShell* shell = nullptr;
    GkVertex* lone = nullptr;
    GkVector3d where(5, 5, 5);
    sheet->SetEditInProgress(1);
    // Adds a fifth vertex without edges, the only one of the five that the tagging below should
    // mark.
    ASSERT_EQ(1000, sheet->MakeShellVertex(sheet->GetInfiniteRegion(), where, shell, lone));

    ASSERT_EQ(1000, sheet->TagBrepOrdinally(77));
    // Returns 1000 although there is nothing left to do; the tag 77 found below shows that the
    // first pass was not overwritten.
    ASSERT_EQ(1000, sheet->TagBrepOrdinally(88)); // nothing tagged twice
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    sheet->GetFaces(faces);
    sheet->GetEdges(edges);
    sheet->GetVertices(vertices);
    EXPECT_EQ(77, TagValue(faces[0], 0));
    EXPECT_EQ(0, TagValue(faces[0], 1));
    EXPECT_EQ(77, TagValue(edges[3], 0));
    EXPECT_EQ(3, TagValue(edges[3], 1));
    EXPECT_EQ(-1, TagValue(vertices[0], 0)); // a vertex with edges stays untagged
    EXPECT_EQ(77, TagValue(lone, 0));
    // The ordinal is the place in the full vertex list: the four untagged corners still use up 0
    // to 3.
    EXPECT_EQ(4, TagValue(lone, 1));
    GkTA<GkAttribute*> attributes(ctx);
    edges[0]->GetAttributes(attributes);
    // One attribute means that the second pass did not hang another tag beside the first.
    EXPECT_EQ(1u, attributes.GetSize());

    ReportCapture capture;
    sheet->DumpTags(0);
    // Edges come before faces although the faces are tagged too, and the tagged lone vertex does
    // not appear.
    EXPECT_EQ("\n\nBrep Tag Dump***************************************************\n"
              "Edge (0) Tag ID = 77,  Prim Ord = 0\n"
              "Edge (1) Tag ID = 77,  Prim Ord = 1\n"
              "Edge (2) Tag ID = 77,  Prim Ord = 2\n"
              "Edge (3) Tag ID = 77,  Prim Ord = 3\n"
              "Face (0) Tag ID = 77,  Prim Ord = 0\n",
              capture.Text());
    delete sheet;
}

TEST_F(BrepCounts, ManifoldEdgeTakesItsCurveTagOnly)
{
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    // The tag goes on the curve, not on the edge. It holds 5 and 42, both different from the 9 and
    // the ordinal 2 that the edge would show if it were tagged in the ordinary way.
    edges[2]->GetCurve()->AddAttribute(
        new (ctx) GkTagAttribute(106, 5, 42, 0, 0, 0, 0, 0, 0, (GkAttributeBehaviorType)0));
    ASSERT_EQ(1000, box->TagBrepOrdinally(9));
    // A manifold edge gets no ordinal tag, unlike the lamina edges of the square; edge 2 has one
    // only because its curve did.
    EXPECT_EQ(-1, TagValue(edges[0], 0));
    EXPECT_EQ(5, TagValue(edges[2], 0));
    EXPECT_EQ(42, TagValue(edges[2], 1));
    delete box;
}

TEST_F(BrepCounts, TessellationSettings)
{
    gktopo_SetTessTolerances(20.0, 0.5, 3.0, -2.0);
    // Created between the two calls so that its constructor runs under the changed settings.
    GkBrep* brep = new (ctx) GkBrep;
    gktopo_SetTessTolerances(15.0, 0.0, 0.0, 0.0); // restore; view-based stays on
    // Each variable starts at the opposite of the expected value, so a call that wrote nothing
    // would fail.
    int shaded = 0, flat = 1, hidden = 1;
    gktopo_GetShadedMode(shaded, flat, hidden);
    EXPECT_EQ(1, shaded);
    EXPECT_EQ(0, flat);
    EXPECT_EQ(0, hidden);
    int hiddenCurve = 0, perspective = 0;
    unsigned long mode = 0;
    GkAxis2Placement view;
    gktopo_SetHiddenCurve(1, 3, view, 1);
    gktopo_GetHiddenCurve(hiddenCurve, mode, view, perspective);
    EXPECT_EQ(1, hiddenCurve);
    EXPECT_EQ(3u, mode);
    EXPECT_EQ(1, perspective);
    // Switches the mode off again, since it would otherwise stay on for later tests in the same
    // process.
    gktopo_SetHiddenCurve(0, 0, view, 0);
    delete brep;
}

TEST_F(BrepCounts, DrawCachesGraphicsWithChordRule)
{
    TopoImageSpec spec = UnitBoxSpec(ctx, 2.0);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    // OutputGraphics of the plain B-rep leaves the id "none", so the cache
    // stays empty and the drawing is rebuilt each time.
    box->Draw();
    EXPECT_EQ(GK_SAG_NONE, box->GetGraphicsStructureId());
    gktopo_SetTessTolerances(15.0, -1.0, 0.0, 0.0);
    box->Draw();
    gktopo_SetTessTolerances(15.0, 0.0, 0.0, 0.0);
    // An arbitrary nonzero start value, so that the check below can tell an untouched argument
    // from one set to zero.
    unsigned long id = 7;
    GkDisplayParameters parameters((GkGraphicsModeType)1, 0, 0.0, 15.0);
    parameters.m_ulUHatchCount = parameters.m_ulVHatchCount = 4;
    parameters.m_dFurther1 = parameters.m_dFurther2 = 0.0;
    EXPECT_EQ(1000, box->BuildGraphicsStructure(parameters, id));
    EXPECT_EQ(7u, id); // the argument receives nothing
    // Has no result to compare; the test only asks that the call comes back.
    box->DrawDebug();
    delete box;
}

} // namespace
