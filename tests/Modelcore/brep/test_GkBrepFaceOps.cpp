// Edges and vertex loops made inside faces, and the refusals of the editing
// operators while the editing switch is off.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

using namespace gktest;

namespace {

struct Lists {
    explicit Lists(GkBrep const& brep)
        : faces(*brep.GetContext()), edges(*brep.GetContext()), vertices(*brep.GetContext())
    {
        brep.GetFaces(faces);
        brep.GetEdges(edges);
        brep.GetVertices(vertices);
    }
    GkTA<GkFace*> faces;
    GkTA<GkEdge*> edges;
    GkTA<GkVertex*> vertices;
};

// The diagonal of the box's top face from (0,0,1) to (1,1,1), with its UV
// curve on the top face's plane (origin (0,0,1), axes x and y).
struct TopDiagonal {
    explicit TopDiagonal(GkContext const& ctx)
    {
        curve = Line(ctx, GkVector3d(0, 0, 1), GkVector3d(1, 1, 1));
        uv = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), 2);
    }
    GkBSplineCurve* curve;
    GkBSplineCurve* uv;
};

TEST(GkBrepFaceOps, EdgeAcrossTheTopOfTheBoxSplitsIt)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    Lists before(*box);
    GkFace* top = before.faces[1];
    GkVertex* v4 = before.vertices[4];
    GkVertex* v7 = before.vertices[7];
    TopDiagonal diagonal(ctx);
    box->SetEditInProgress(1);
    GkEdge* edge = nullptr;
    GkLoop* loop = nullptr;
    GkFace* made = nullptr;
    ASSERT_EQ(1000, box->MakeEdgeInFace(top, v4, v7, diagonal.curve, diagonal.uv, diagonal.curve->GetNaturalInterval(),
                                        1, 0.0, edge, loop, made));
    box->SetEditInProgress(0);
    ASSERT_NE(nullptr, edge);
    ASSERT_NE(nullptr, loop);
    ASSERT_NE(nullptr, made);
    Lists after(*box);
    EXPECT_EQ(7ul, after.faces.GetSize());
    EXPECT_EQ(13ul, after.edges.GetSize());
    EXPECT_EQ(8ul, after.vertices.GetSize());
    EXPECT_EQ(static_cast<GkObject*>(edge), diagonal.curve->GetOwner());

    // Four uses in mate pairs: A and D on the primary side, C and B on the other.
    GkTA<GkEdgeuse*> uses(ctx);
    ASSERT_EQ(1000, edge->GetEdgeuses(uses));
    ASSERT_EQ(4ul, uses.GetSize());
    EXPECT_EQ(1, uses[0]->GetOrientation());
    EXPECT_EQ(2, uses[1]->GetOrientation());
    EXPECT_EQ(1, uses[2]->GetOrientation());
    EXPECT_EQ(2, uses[3]->GetOrientation());
    EXPECT_EQ(top->GetUpwardFaceuse(), uses[0]->GetFaceuse());
    EXPECT_EQ(made->GetUpwardFaceuse(), uses[3]->GetFaceuse());
    EXPECT_EQ(top, uses[1]->GetFace());
    EXPECT_EQ(made, uses[2]->GetFace());
    EXPECT_EQ(v4, uses[0]->GetVertexuse()->GetVertex());
    EXPECT_EQ(v7, uses[3]->GetVertexuse()->GetVertex());
    EXPECT_EQ(1, edge->IsManifold());

    // Both halves are triangles, each bounded by one loop.
    GkTA<GkEdge*> edges(ctx);
    top->GetEdges(edges);
    EXPECT_EQ(3ul, edges.GetSize());
    made->GetEdges(edges);
    EXPECT_EQ(3ul, edges.GetSize());
    GkTA<GkLoop*> loops(ctx);
    made->GetLoops(loops);
    ASSERT_EQ(1ul, loops.GetSize());
    EXPECT_EQ(loop, loops[0]);
    // The new face sits in the shells of the old one, and owns a copied surface.
    EXPECT_EQ(top->GetUpwardFaceuse()->GetShell(), made->GetUpwardFaceuse()->GetShell());
    EXPECT_EQ(top->GetUpwardFaceuse()->GetOtherFaceuse()->GetShell(),
              made->GetUpwardFaceuse()->GetOtherFaceuse()->GetShell());
    EXPECT_NE(top->GetSurfacePointer(), made->GetSurfacePointer());
    EXPECT_EQ(static_cast<GkObject*>(made), made->GetSurfacePointer()->GetOwner());
    // A UV curve on one use of each pair.
    EXPECT_NE(nullptr, uses[0]->GetUVTrimCurvePointer());
    EXPECT_NE(nullptr, uses[2]->GetUVTrimCurvePointer());
    EXPECT_EQ(nullptr, uses[1]->GetUVTrimCurvePointer());
    EXPECT_EQ(nullptr, uses[3]->GetUVTrimCurvePointer());
    delete box;
}

TEST(GkBrepFaceOps, SplittingTwiceWithCompositesMakesOneCompositeOfThree)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    Lists before(*box);
    GkFace* top = before.faces[1];
    box->SetMakeComposites(1);
    box->SetEditInProgress(1);
    TopDiagonal diagonal(ctx);
    GkEdge* edge = nullptr;
    GkLoop* loop = nullptr;
    GkFace* first = nullptr;
    ASSERT_EQ(1000, box->MakeEdgeInFace(top, before.vertices[4], before.vertices[7], diagonal.curve, diagonal.uv,
                                        diagonal.curve->GetNaturalInterval(), 1, 0.0, edge, loop, first));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(top->GetSurfacePointer(), first->GetSurfacePointer());
    GkTA<GkCFace*> composites(ctx);
    box->GetCFaces(composites);
    ASSERT_EQ(1ul, composites.GetSize());

    // Split the old face again: a vertex loop inside it, joined to corner 4,
    // then closed at corner 7.
    GkFace* holder = top;
    GkLoop* vertexLoop = nullptr;
    GkVertex* inner = nullptr;
    ASSERT_EQ(1000, box->MakeVertexLoop(holder, GkVector3d(0.7, 0.3, 1.0), vertexLoop, inner));
    // Join the vertex loop to the corner 4: no new face yet.
    GkBSplineCurve* spoke = Line(ctx, GkVector3d(0, 0, 1), GkVector3d(0.7, 0.3, 1));
    GkBSplineCurve* spokeUV = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0.7, 0.3, 0), 2);
    GkFace* none = nullptr;
    ASSERT_EQ(1000, box->MakeEdgeInFace(holder, before.vertices[4], inner, spoke, spokeUV,
                                        spoke->GetNaturalInterval(), 1, 0.0, edge, loop, none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(nullptr, loop);
    // And close it at corner 7: the second split.
    GkBSplineCurve* back = Line(ctx, GkVector3d(0.7, 0.3, 1), GkVector3d(1, 1, 1));
    GkBSplineCurve* backUV = Line(ctx, GkVector3d(0.7, 0.3, 0), GkVector3d(1, 1, 0), 2);
    GkFace* second = nullptr;
    ASSERT_EQ(1000, box->MakeEdgeInFace(holder, inner, before.vertices[7], back, backUV, back->GetNaturalInterval(), 1,
                                        0.0, edge, loop, second));
    box->SetEditInProgress(0);
    ASSERT_NE(nullptr, second);
    box->GetCFaces(composites);
    ASSERT_EQ(1ul, composites.GetSize());
    GkTA<GkFace*> members(ctx);
    composites[0]->GetFaces(members);
    EXPECT_EQ(3ul, members.GetSize());
    EXPECT_EQ(static_cast<GkObject*>(composites[0]), top->GetSurfacePointer()->GetOwner());
    Lists after(*box);
    EXPECT_EQ(8ul, after.faces.GetSize());
    delete box; // ASan: the shared surface goes once, with the composite's last member
}

TEST(GkBrepFaceOps, VertexLoopIsAHoleWithOneUseOnEachSide)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrepData* image = MakeImage(ctx, spec);
    RecordingBrep* brep = new (ctx) RecordingBrep;
    GkTA<GkAttribute*> attributes(ctx);
    ASSERT_EQ(1000, brep->MakeTopologyFromData(image, attributes, 0, 0));
    delete image;
    Lists lists(*brep);
    GkFace* face = lists.faces[0];
    face->SetTolerance(0.003);
    RecordingAttribute* recorder = new (ctx) RecordingAttribute;
    face->AddAttribute(recorder);
    brep->events.clear();
    GkLoop* loop = nullptr;
    GkVertex* vertex = nullptr;
    ASSERT_EQ(1000, brep->MakeVertexLoop(face, GkVector3d(0.5, 0.5, 0), loop, vertex));
    GkTA<GkLoop*> loops(ctx);
    face->GetLoops(loops);
    ASSERT_EQ(2ul, loops.GetSize());
    EXPECT_EQ(loop, loops[1]);
    GkLoopuse* primary = nullptr;
    GkLoopuse* other = nullptr;
    loop->GetLoopuses(primary, other);
    EXPECT_EQ(2, primary->GetOrientation());
    EXPECT_EQ(2, other->GetOrientation());
    EXPECT_EQ(1, primary->IsVertexLoopuse());
    EXPECT_EQ(vertex, primary->GetVertexuse()->GetVertex());
    EXPECT_EQ(vertex, other->GetVertexuse()->GetVertex());
    EXPECT_EQ(face->GetUpwardFaceuse(), primary->GetFaceuse());
    EXPECT_EQ(2ul, vertex->GetSize());
    EXPECT_DOUBLE_EQ(0.003, vertex->GetTolerance());
    EXPECT_DOUBLE_EQ(0.5, vertex->GetPoint().x);
    // The face hears of the edit; the B-rep of the vertex, then of the loop.
    EXPECT_EQ(1, recorder->Count(3));
    ASSERT_EQ(2, brep->Count(5));
    EXPECT_EQ(static_cast<void*>(vertex), brep->events[0].first);
    EXPECT_EQ(static_cast<void*>(loop), brep->events[1].first);
    face->RemoveAttribute(recorder, 1);
    delete recorder;

    // A null face is refused after the assertion.
    ReportCapture capture;
    EXPECT_EQ(1006, brep->MakeVertexLoop(nullptr, GkVector3d(0, 0, 0), loop, vertex));
    EXPECT_EQ(1, capture.Count(1005));
    delete brep;
}

TEST(GkBrepFaceOps, EdgeFromTheOuterLoopToAVertexLoopJoinsThem)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    Lists lists(*brep);
    GkFace* face = lists.faces[0];
    GkLoop* vertexLoop = nullptr;
    GkVertex* inner = nullptr;
    ASSERT_EQ(1000, brep->MakeVertexLoop(face, GkVector3d(0.5, 0.5, 0), vertexLoop, inner));
    GkBSplineCurve* spoke = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0.5, 0.5, 0));
    GkBSplineCurve* uv = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0.5, 0.5, 0), 2);
    brep->SetEditInProgress(1);
    GkEdge* edge = nullptr;
    GkLoop* loop = nullptr;
    GkFace* made = nullptr;
    ASSERT_EQ(1000, brep->MakeEdgeInFace(face, lists.vertices[0], inner, spoke, uv, spoke->GetNaturalInterval(), 1, 0.0,
                                         edge, loop, made));
    brep->SetEditInProgress(0);
    EXPECT_EQ(nullptr, loop);
    EXPECT_EQ(nullptr, made);
    GkTA<GkLoop*> loops(ctx);
    face->GetLoops(loops);
    ASSERT_EQ(1ul, loops.GetSize());
    GkTA<GkEdgeuse*> ring(ctx);
    loops[0]->GetLoopuse()->GetEdgeuses(ring);
    EXPECT_EQ(6ul, ring.GetSize()); // four sides, out along the spoke and back
    // The vertex loop's two vertexuses are gone: the vertex now has the
    // spoke's two starts.
    EXPECT_EQ(2ul, inner->GetSize());
    EXPECT_EQ(1, static_cast<GkVertexuse*>(inner->GetList())->IsEdgeVertexuse());
    delete brep;
}

TEST(GkBrepFaceOps, EditingOperatorsRefuseWhileTheSwitchIsOff)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    Lists lists(*box);
    TopDiagonal diagonal(ctx);
    GkEdge* edge = nullptr;
    GkLoop* loop = nullptr;
    GkFace* made = nullptr;
    GkVertexuse* vu4 = static_cast<GkVertexuse*>(lists.vertices[4]->GetList());
    GkVertexuse* vu7 = static_cast<GkVertexuse*>(lists.vertices[7]->GetList());
    ReportCapture capture;
    EXPECT_EQ(1001, box->MakeEdgeInFace(lists.faces[1], lists.vertices[4], lists.vertices[7], diagonal.curve,
                                        diagonal.uv, diagonal.curve->GetNaturalInterval(), 1, 0.0, edge, loop, made));
    EXPECT_EQ(1001, box->MakeEdgeInFaceWithVU(lists.faces[1], vu4, vu7, diagonal.curve, diagonal.uv,
                                              diagonal.curve->GetNaturalInterval(), 1, 0.0, edge, loop, made));
    EXPECT_EQ(1001, box->DeleteCEdge(nullptr));
    EXPECT_EQ(1001, box->DeleteCFace(nullptr));
    EXPECT_EQ(4, capture.Count(1001));
    Lists after(*box);
    EXPECT_EQ(6ul, after.faces.GetSize());
    EXPECT_EQ(12ul, after.edges.GetSize());
    EXPECT_EQ(nullptr, diagonal.curve->GetOwner());
    delete diagonal.curve;
    delete diagonal.uv;
    delete box;
}

// Refusals that come before anything is made leave the box untouched and
// leak nothing: a null curve, and a curve that another B-rep's edge owns.
TEST(GkBrepFaceOps, RefusedEdgesInFacesLeaveTheModelAsItWas)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    GkBrep* other = new (ctx) GkBrep;
    GkBSplineCurve* owned = Line(ctx, GkVector3d(0, 0, 1), GkVector3d(1, 1, 1));
    GkEdge* theirs = nullptr;
    ASSERT_EQ(1000, other->CreateWireEdgeFromCurve(owned, owned->GetNaturalInterval(), theirs));
    Lists lists(*box);
    box->SetEditInProgress(1);
    struct Case {
        char const* name;
        GkCurve* curve;
        long status;
    } const cases[] = {{"null curve", nullptr, 1006}, {"owned by another B-rep", owned, 1001}};
    for (Case const& c : cases) {
        GkBSplineCurve* uv = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), 2);
        GkEdge* edge = nullptr;
        GkLoop* loop = nullptr;
        GkFace* made = nullptr;
        ReportCapture capture;
        EXPECT_EQ(c.status, box->MakeEdgeInFace(lists.faces[1], lists.vertices[4], lists.vertices[7], c.curve, uv,
                                                GkExtent1d(0.0, 1.0), 1, 0.0, edge, loop, made))
            << c.name;
        EXPECT_EQ(nullptr, edge) << c.name;
        Lists after(*box);
        EXPECT_EQ(6ul, after.faces.GetSize()) << c.name;
        EXPECT_EQ(12ul, after.edges.GetSize()) << c.name;
        EXPECT_EQ(6ul, lists.vertices[4]->GetSize()) << c.name; // two uses per edge at the corner
        delete uv; // not taken
    }
    box->SetEditInProgress(0);
    EXPECT_EQ(static_cast<GkObject*>(theirs), owned->GetOwner());
    delete box;
    delete other;
}

} // namespace

namespace {

// A closed edge from the vertex of a vertex loop: after its start is spliced
// in, the sector of its end is searched again; a disc is split off.
TEST(GkBrepFaceOps, ClosedEdgeFromAVertexLoopSplitsOffADisc)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = FaceWithHoleSpec(ctx);
    // A plate without the hole: the lamina square scaled by 3.
    FreeSpec(spec);
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(3, 3, 0), GkVector3d(0, 3, 0)};
    AddRingEdges(ctx, spec, {0, 1, 2, 3});
    spec.faces.push_back(PlanarFace(ctx, spec, {0, 1, 2, 3}));
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    Lists lists(*brep);
    GkFace* plate = lists.faces[0];
    GkLoop* vertexLoop = nullptr;
    GkVertex* v = nullptr;
    ASSERT_EQ(1000, brep->MakeVertexLoop(plate, GkVector3d(1.5, 1.0, 0), vertexLoop, v));

    // The circle about (1.5, 1.5) through (1.5, 1), counter-clockwise about +z.
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(1.5, 1.5, 0), GkVector3d(0, -1, 0), GkVector3d(1, 0, 0));
    GkBSplineCurve* circle = nullptr;
    GkBSplineCurve* uvCircle = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 0.5, 0.0, 360.0, (GkNurbCircleParam)0,
                                                        circle));
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 2, placement, 0.5, 0.0, 360.0, (GkNurbCircleParam)0,
                                                        uvCircle));
    brep->SetEditInProgress(1);
    GkEdge* edge = nullptr;
    GkLoop* loop = nullptr;
    GkFace* disc = nullptr;
    ASSERT_EQ(1000, brep->MakeEdgeInFace(plate, v, v, circle, uvCircle, circle->GetNaturalInterval(), 1, 0.0, edge,
                                         loop, disc));
    brep->SetEditInProgress(0);
    ASSERT_NE(nullptr, disc);
    ASSERT_NE(nullptr, loop);
    Lists after(*brep);
    EXPECT_EQ(2ul, after.faces.GetSize());
    EXPECT_EQ(5ul, after.edges.GetSize());
    EXPECT_EQ(1, edge->IsClosed());
    // The vertex loop's two uses are gone; the four edgeuses start at the vertex.
    EXPECT_EQ(4ul, v->GetSize());
    GkTA<GkLoop*> loops(ctx);
    plate->GetLoops(loops);
    EXPECT_EQ(2ul, loops.GetSize()); // the outer square and the circle as a hole
    disc->GetLoops(loops);
    EXPECT_EQ(1ul, loops.GetSize());
    delete brep;
}

} // namespace

// Holes far from the piece a split cuts off are ruled out by their boxes in
// the face's parameters, which are found even where the holes' trim curves
// were never made (as after an edge is split); each hole stays in the face.
TEST(GkBrepFaceOps, SplitFindsTheBoxesOfHolesWithoutTrimCurves)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = StudBlockSpec(ctx, 2);
    spec.withUVCurves = 0;
    GkBrep* block = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, block);
    Lists before(*block);
    GkFace* top = nullptr;
    for (unsigned long i = 0; i < before.faces.GetSize() && !top; ++i) {
        GkTA<GkLoop*> loops(ctx);
        before.faces[i]->GetLoops(loops);
        if (loops.GetSize() == 5)
            top = before.faces[i];
    }
    ASSERT_NE(nullptr, top);
    GkVertex* corners[2] = {nullptr, nullptr};
    for (unsigned long i = 0; i < before.vertices.GetSize(); ++i) {
        GkVector3d const p = before.vertices[i]->GetPoint();
        if ((p - GkVector3d(0, 0, 1)).Length() < 1e-9)
            corners[0] = before.vertices[i];
        if ((p - GkVector3d(5, 0, 1)).Length() < 1e-9)
            corners[1] = before.vertices[i];
    }
    ASSERT_TRUE(corners[0] && corners[1]);
    // A triangle below the holes, (0, 0), (0.5, 0.5), (5, 0), is cut off.
    block->SetEditInProgress(1);
    GkLoop* vertexLoop = nullptr;
    GkVertex* inner = nullptr;
    ASSERT_EQ(1000, block->MakeVertexLoop(top, GkVector3d(0.5, 0.5, 1), vertexLoop, inner));
    GkEdge* edge = nullptr;
    GkLoop* loop = nullptr;
    GkFace* none = nullptr;
    GkBSplineCurve* spoke = Line(ctx, GkVector3d(0, 0, 1), GkVector3d(0.5, 0.5, 1));
    GkBSplineCurve* spokeUV = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0.5, 0.5, 0), 2);
    ASSERT_EQ(1000, block->MakeEdgeInFace(top, corners[0], inner, spoke, spokeUV, spoke->GetNaturalInterval(), 1, 0.0,
                                          edge, loop, none));
    GkBSplineCurve* back = Line(ctx, GkVector3d(0.5, 0.5, 1), GkVector3d(5, 0, 1));
    GkBSplineCurve* backUV = Line(ctx, GkVector3d(0.5, 0.5, 0), GkVector3d(5, 0, 0), 2);
    GkFace* made = nullptr;
    ASSERT_EQ(1000, block->MakeEdgeInFace(top, inner, corners[1], back, backUV, back->GetNaturalInterval(), 1, 0.0,
                                          edge, loop, made));
    block->SetEditInProgress(0);
    ASSERT_NE(nullptr, made);
    GkTA<GkLoop*> topLoops(ctx), madeLoops(ctx);
    top->GetLoops(topLoops);
    made->GetLoops(madeLoops);
    GkTA<GkLoop*> const& holed = topLoops.GetSize() > madeLoops.GetSize() ? topLoops : madeLoops;
    EXPECT_EQ(1ul, (topLoops.GetSize() > madeLoops.GetSize() ? madeLoops : topLoops).GetSize());
    ASSERT_EQ(5ul, holed.GetSize());
    for (unsigned long i = 1; i < holed.GetSize(); ++i) {
        GkExtent2d box;
        ASSERT_EQ(1000, holed[i]->GetLoopuse()->CalculateUVBoundingBox(box)) << i;
        // Each hole is a unit square [2i + 1, 2i + 2] x [2j + 1, 2j + 2].
        EXPECT_NEAR(1.0, box.GetMax().x - box.GetMin().x, 1e-9);
        EXPECT_NEAR(1.0, box.GetMax().y - box.GetMin().y, 1e-9);
        EXPECT_GE(box.GetMin().y, 1.0 - 1e-9);
    }
    delete block;
}
