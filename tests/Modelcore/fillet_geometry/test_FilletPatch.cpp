// The fillet patch of a solver on one edge of the unit box: rail ends, rail
// points, copies, rail edges and uses, rail division, the topology split and
// the gap filler; and the executive's registries it reaches them through.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace gktest;

namespace {

// Drives one fillet patch through its whole topology life: making rails, placing rail points,
// copying, dividing, splitting and gap filling. Before each test the fixture builds a box, an
// executive on it and a solver on the box's first edge, registers the solver, and takes the
// solver's first patch and the executive's pseudo B-rep as the common starting point. Tests that
// need geometry call MakeRails first; those about connectivity build bare uses with
// MakeRailEdgeuse instead. Results are read back through the patch's rail, vertex and use lookups,
// and refusals also through captured reports. Teardown releases the executive before the box it
// works on.
class FilletPatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        edge = edges[0];
        executive = new GkFilletExecutive(ctx, box, 0);
        solver = new (ctx) GkConstantRadiusFS(ctx, 1e-4, 0.1, 1e-3, 0.25, edge->GetPrimaryEdgeuse(), nullptr);
        // Registration links solver and executive both ways and must come before the pseudo B-rep
        // is used to build rails for the solver's patch. The fixture does not delete the solver
        // itself.
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        geom = solver->GetFirstFilletGeom();
        ASSERT_NE(nullptr, geom);
        brep = executive->GetPseudoBrep();
    }
    // The fillet-face B-rep is not the executive's to delete.
    void TearDown() override
    {
        // The pointer has to be read while the executive still exists. The null test covers a
        // SetUp that stopped at an assertion before the executive was made, since TearDown runs in
        // that case too.
        GkBrep* faces = executive ? executive->GetFilletBrep() : nullptr;
        delete executive;
        delete faces;
        delete box;
    }

    // Both rails as edges with straight curves along the filleted edge, and UV
    // lines on both sides.
    void MakeRails()
    {
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* rail = nullptr;
            ASSERT_EQ(1000, geom->MakeRailEdge(brep, i, rail));
            // With i = 0 the rail runs from (0, 0, 0.25) to (0, 1, 0.25), with i = 1 from (0.25,
            // 0, 0) to (0.25, 1, 0). Both are parallel to y and lie 0.25, the solver's radius,
            // from the y axis.
            GkBSplineCurve* curve = Line(ctx, GkVector3d(0.25 * i, 0, 0.25 * (1 - i)), GkVector3d(0.25 * i, 1, 0.25 * (1 - i)));
            rail->SetCurve(curve);
            // The owner link is set separately from SetCurve; the copy test looks for the same
            // link between a copied rail and its own curve.
            curve->SetOwner(rail);
            rail->SetInterval(curve->GetNaturalInterval());
            GkFilletEdgeuse* p = static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse());
            // The primary use carries the patch side: u runs along the rail and v is the rail
            // index, 0 or 1. The mate carries the other side, where u stays at i and v runs from 0
            // to 1.
            p->SetUVCurve(Line(ctx, GkVector3d(0, i, 0), GkVector3d(1, i, 0), 2));
            static_cast<GkFilletEdgeuse*>(p->GetMate())->SetUVCurve(Line(ctx, GkVector3d(i, 0, 0), GkVector3d(i, 1, 0), 2));
        }
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkEdge* edge = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* geom = nullptr;
    GkFilletBrep* brep = nullptr;
};

// Pins the defaults the other tests build on: both B-reps of the executive are open for editing,
// merging is off and trimming is on.
TEST_F(FilletPatch, AFreshExecutiveHoldsTwoEmptyBrepsAndNoRegistrations)
{
    GkBrep* fillet_brep = executive->GetFilletBrep();
    ASSERT_NE(nullptr, fillet_brep);
    EXPECT_NE(static_cast<GkBrep*>(executive->GetPseudoBrep()), fillet_brep);
    EXPECT_EQ(1, executive->GetPseudoBrep()->GetEditInProgress());
    EXPECT_EQ(1, fillet_brep->GetEditInProgress());
    EXPECT_EQ(1, fillet_brep->GetMakeComposites());
    // Constructing the executive leaves the model itself closed for editing; whoever imprints on
    // it has to open it first.
    EXPECT_EQ(0, box->GetEditInProgress());
    EXPECT_EQ(0, executive->GetDoGlobalMerge());
    EXPECT_EQ(0, executive->GetDoPiecewiseMerge());
    EXPECT_EQ(1, executive->GetDoTrimming());
    ASSERT_NE(nullptr, executive->GetFilletEdgeMarker());
    EXPECT_EQ(111u, executive->GetFilletEdgeMarker()->GetAttributeID());
    EXPECT_EQ(nullptr, executive->GetFilletCornerOfVertex(edge->GetStartVertex()));
    EXPECT_EQ(nullptr, executive->GetSelfIntersectionHandler());
    // The registered solver answers for both uses of its edge.
    EXPECT_EQ(solver, executive->GetFilletSolverOfEdgeuse(edge->GetPrimaryEdgeuse()));
    EXPECT_EQ(solver, executive->GetFilletSolverOfEdgeuse(edge->GetPrimaryEdgeuse()->GetRadial()));
    EXPECT_EQ(executive, solver->GetFilletExecutive());
    EXPECT_EQ(0u, solver->GetBreakParameters().GetSize());
}

TEST_F(FilletPatch, ANewPatchHoldsNothing)
{
    // This patch names the solver but is never added to it, so it can live on the stack and go at
    // the end of the test, before the fixture's solver.
    GkFilletGeom fresh(solver, GK_FG_CORNER);
    EXPECT_EQ(GK_FG_CORNER, fresh.GetFilletGeomType());
    EXPECT_EQ(nullptr, fresh.GetRail(0));
    EXPECT_EQ(nullptr, fresh.GetRail(1));
    EXPECT_EQ(nullptr, fresh.GetCenterLineCurve());
    EXPECT_EQ(nullptr, fresh.GetFilletSurface());
    EXPECT_EQ(0, fresh.GetSplitFlag());
    GkTA<GkFilletEdge*> edges(ctx);
    fresh.GetFilletEdges(edges);
    EXPECT_EQ(0u, edges.GetSize());
    EXPECT_EQ(0u, fresh.GetVertices().GetSize());
}

TEST_F(FilletPatch, RailEdgesHaveTwoNewVerticesAndDistinctEnds)
{
    // Each rail gets its own pair of vertices, so the two rails together must list four and share
    // none.
    MakeRails();
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = geom->GetRail(i);
        ASSERT_NE(nullptr, rail);
        EXPECT_EQ(GK_FE_RAIL, rail->GetFilletEdgeType());
        GkVertexuse* start = geom->GetRailVertexuse(i, 0);
        GkVertexuse* end = geom->GetRailVertexuse(i, 1);
        ASSERT_NE(nullptr, start);
        ASSERT_NE(nullptr, end);
        EXPECT_NE(start, end);
        EXPECT_NE(start->GetVertex(), end->GetVertex());
        EXPECT_EQ(rail->GetPrimaryEdgeuse()->GetVertexuse(), start);
        EXPECT_EQ(start->GetVertex(), geom->GetRailVertex(i, 0));
    }
    EXPECT_EQ(4u, geom->GetVertices().GetSize());
    // Turning the primary use around swaps nothing: the ends follow the edge.
    GkEdgeuse* primary = geom->GetRail(0)->GetPrimaryEdgeuse();
    GkVertexuse* start = geom->GetRailVertexuse(0, 0);
    // Orientation 1 marks the use that holds the rail's start. After the swap the mate has it, so
    // end 0 is now read from the mate although the primary use is still the same object.
    primary->SetOrientation(2);
    primary->GetMate()->SetOrientation(1);
    EXPECT_EQ(primary->GetMate()->GetVertexuse(), geom->GetRailVertexuse(0, 0));
    EXPECT_NE(start, geom->GetRailVertexuse(0, 0));
    EXPECT_NE(geom->GetRailVertexuse(0, 0), geom->GetRailVertexuse(0, 1));
}

TEST_F(FilletPatch, RailPointsTakeTheirTypeFromThePointClass)
{
    MakeRails();
    GkBSplineSurface* surface = BilinearBicubic(ctx, GkVector3d(0, 0, 0.25), GkVector3d(0, 1, 0),
                                                GkVector3d(0.25, 0, -0.25), GkVector3d(0, 0, 1), 0, 0, 0, 0);
    // The new domain is u from 0 to 10 and v from 2 to 5, so that a v taken from the surface's
    // bounds can be told from a plain rail index: rail 0 must give 2 and rail 1 must give 5.
    ASSERT_EQ(1000, surface->Reparameterize(GkExtent2d(GkVector2d(0, 2), GkVector2d(10, 5))));
    geom->SetFilletSurface(surface);
    struct Row {
        int hasClass;
        GkPointClassType code;
        GkFilletVertexType type;
    };
    // Only a point on an edge or on a vertex gives the rail vertex a type of its own. No class at
    // all and a point on a face both end as unset.
    Row const rows[] = {{0, GK_POINT_UNKNOWN, GK_FV_UNSET},
                        {1, GK_POINT_ON_EDGE, GK_FV_RAIL_X_EDGEUSE},
                        {1, GK_POINT_ON_VERTEX, GK_FV_RAIL_ON_VERTEX},
                        {1, GK_POINT_ON_FACE, GK_FV_UNSET}};
    GkFilletVertex* v = static_cast<GkFilletVertex*>(geom->GetRailVertex(1, 0));
    for (Row const& row : rows) {
        // A type that no row expects is put in first, so the unset rows prove that the call writes
        // the type and does not merely leave it alone.
        v->SetFilletVertexType(GK_FV_SETBACK);
        GkPointClass pc;
        pc.SetPointClass(row.code);
        pc.SetTParam(0.75);
        ASSERT_EQ(1000, geom->SetUpRailPoint(1, 0, 0.5, row.hasClass ? &pc : nullptr));
        EXPECT_EQ(row.type, v->GetFilletVertexType());
        EXPECT_EQ(GK_FS_PROCESSED, v->GetStatus());
        GkVector2d const uv = static_cast<GkFilletVertexuse*>(geom->GetRailVertexuse(1, 0))->GetUVPoint();
        EXPECT_EQ(0.5, uv.x);
        EXPECT_EQ(5.0, uv.y);
        // The point is that of the rail curve at 0.5, halfway from (0.25, 0, 0) to (0.25, 1, 0).
        // The reparameterized surface would not give it, as u = 0.5 is only a twentieth of its
        // range from 0 to 10.
        EXPECT_LT((v->GetPoint() - GkVector3d(0.25, 0.5, 0)).Length(), 1e-12);
    }
    // Without a class the earlier record stays.
    EXPECT_EQ(GK_POINT_ON_FACE, v->GetPointClass());
    // The v value depends on the rail and not on which end is set: the far end of rail 0 still
    // gets the lower bound, 2.
    ASSERT_EQ(1000, geom->SetUpRailPoint(0, 1, 0.0, nullptr));
    EXPECT_EQ(2.0, static_cast<GkFilletVertexuse*>(geom->GetRailVertexuse(0, 1))->GetUVPoint().y);

    // Starts as 1 so that the 0 expected below must have been written by the call.
    int found = 1;
    GkVector3d tangent;
    // A vertex does not settle one edge direction, so the lookup succeeds with 1000 but reports no
    // tangent. Callers must test the flag and not just the status.
    v->SetPointClass(GK_POINT_ON_VERTEX, edge->GetStartVertex());
    ASSERT_EQ(1000, geom->FindEdgeTangentAtPoint(1, 0, found, tangent));
    EXPECT_EQ(0, found);
    v->SetPointClass(GK_POINT_ON_EDGE, edge);
    // For a point on an edge the tangent is taken at this stored parameter, so it has to lie in
    // the edge's interval.
    v->SetOriginalTParam(edge->GetInterval().GetMin());
    ASSERT_EQ(1000, geom->FindEdgeTangentAtPoint(1, 0, found, tangent));
    EXPECT_EQ(1, found);
    EXPECT_NEAR(1.0, tangent.Length(), 1e-12);
    GkVector3d const chord = edge->GetOtherVertex(edge->GetStartVertex())->GetPoint() - edge->GetStartVertex()->GetPoint();
    // The box edge is straight, so its chord gives the expected direction. The absolute value
    // leaves the sense of the tangent open.
    EXPECT_NEAR(1.0, std::fabs(tangent.Dot(chord)) / chord.Length(), 1e-12);
    // The test deletes this surface itself, so the patch lets go of it first and is not left with
    // a pointer to it.
    geom->SetFilletSurface(nullptr);
    delete surface;
}

TEST_F(FilletPatch, CopiesCarryTheirOwnGeometryAndOnlyWithinOneSolver)
{
    MakeRails();
    geom->SetCenterLineCurve(Line(ctx, GkVector3d(0.25, 0, 0.25), GkVector3d(0.25, 1, 0.25)));
    GkBSplineSurface* surface = BilinearBicubic(ctx, GkVector3d(0, 0, 0.25), GkVector3d(0, 1, 0),
                                                GkVector3d(0.25, 0, -0.25), GkVector3d(0, 0, 1), 0, 0, 0, 0);
    geom->SetFilletSurface(surface);
    // The copy is deep: rails, rail curves, centre line and surface must all be new objects. Only
    // the solver is shared, and that is also the condition for copying.
    GkFilletGeom* copy = new GkFilletGeom(geom);
    ASSERT_NE(nullptr, copy->GetRail(0));
    EXPECT_NE(geom->GetRail(0), copy->GetRail(0));
    EXPECT_EQ(geom->GetFilletGeomType(), copy->GetFilletGeomType());
    ASSERT_NE(nullptr, copy->GetCenterLineCurve());
    EXPECT_NE(geom->GetCenterLineCurve(), copy->GetCenterLineCurve());
    ASSERT_NE(nullptr, copy->GetFilletSurface());
    EXPECT_NE(static_cast<GkSurface*>(surface), static_cast<GkSurface*>(copy->GetFilletSurface()));
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = copy->GetRail(i);
        ASSERT_NE(nullptr, rail->GetCurve());
        EXPECT_NE(geom->GetRail(i)->GetCurve(), rail->GetCurve());
        // The copied curve must name the copied rail as its owner, not the rail it was copied
        // from.
        EXPECT_EQ(static_cast<GkObject*>(rail), rail->GetCurve()->GetOwner());
        ASSERT_NE(nullptr, rail->GetPrimaryEdgeuse()->GetUVTrimCurvePointer());
        ASSERT_NE(nullptr, rail->GetOriginalUVCurve());
    }
    // A patch of another solver is refused and this one stays as it is.
    std::unique_ptr<GkConstantRadiusFS> other(
        new (ctx) GkConstantRadiusFS(ctx, 1e-4, 0.1, 1e-3, 0.25, edge->GetPrimaryEdgeuse(), nullptr));
    GkCurve* before = copy->GetRail(0)->GetCurve();
    {
        ReportCapture capture;
        EXPECT_EQ(1001, copy->Copy(other->GetFirstFilletGeom()));
        EXPECT_EQ(1006, copy->Copy(nullptr));
        EXPECT_EQ(1, capture.Count(1001));
    }
    // The same curve pointer as before shows that both refusals came before anything in the target
    // was released or replaced.
    EXPECT_EQ(before, copy->GetRail(0)->GetCurve());
    // The copy's surface is its own: it goes with the copy.
    delete copy;
    delete surface;
}

TEST_F(FilletPatch, TheOrientationOneUseBecomesThePrimary)
{
    GkFilletVertex* a = new (brep) GkFilletVertex(brep, nullptr);
    GkFilletVertex* b = new (brep) GkFilletVertex(brep, nullptr);
    GkFilletEdgeuse* second = nullptr;
    GkFilletEdgeuse* first = nullptr;
    // The orientation 2 use is made first on purpose. It creates the rail edge and is alone on it,
    // so the later orientation 1 use has to take over the primary place and make this one its
    // mate.
    ASSERT_EQ(1000, geom->MakeRailEdgeuse(brep, 0, b, second, 2, nullptr));
    GkFilletEdge* rail = geom->GetRail(0);
    ASSERT_NE(nullptr, rail);
    ASSERT_EQ(1000, geom->MakeRailEdgeuse(brep, 0, a, first, 1, nullptr));
    EXPECT_EQ(rail, geom->GetRail(0));
    EXPECT_EQ(first, rail->GetPrimaryEdgeuse());
    EXPECT_EQ(second, first->GetMate());
    EXPECT_EQ(geom, first->GetFilletGeom());
    // MakeRailEdgeuse has already listed both uses with the patch; the test itself has added none
    // so far.
    EXPECT_EQ(2u, geom->GetReferencedFilletEdgeuses().GetSize());
    // Rail 0 lies on the face of the solver edge's primary use, which the rail picks up without
    // being told.
    EXPECT_EQ(edge->GetPrimaryEdgeuse()->GetFace(), rail->GetOriginalFace());
    EXPECT_EQ(a, geom->GetRailVertex(0, 0));
    EXPECT_EQ(b, geom->GetRailVertex(0, 1));
    // Adding twice keeps one entry; removing an unlisted use changes nothing.
    geom->AddReferencedFilletEdgeuse(first);
    geom->AddSideFilletEdgeuse(first);
    geom->AddSideFilletEdgeuse(first);
    EXPECT_EQ(2u, geom->GetReferencedFilletEdgeuses().GetSize());
    EXPECT_EQ(1u, geom->GetSideFilletEdgeuses().GetSize());
    GkFilletEdgeuse stray(brep);
    geom->RemoveReferencedFilletEdgeuse(&stray);
    EXPECT_EQ(2u, geom->GetReferencedFilletEdgeuses().GetSize());
    // Destroying a use takes it off the patch's list.
    delete rail;
    EXPECT_EQ(0u, geom->GetReferencedFilletEdgeuses().GetSize());
    // Deleting the edge emptied the list of uses, but the rail slot is a separate pointer and is
    // cleared by hand, so that nothing later follows it to the deleted edge.
    geom->SetRail(0, nullptr);
}

TEST_F(FilletPatch, DividingARailChainsCopiesFromItsStartToItsEnd)
{
    MakeRails();
    GkVertex* start = geom->GetRailVertex(0, 0);
    GkVertex* end = geom->GetRailVertex(0, 1);
    {
        ReportCapture capture;
        // One piece means nothing to divide: the call counts as a success, yet it leaves a 1005
        // report and no pieces.
        EXPECT_EQ(1000, geom->DivideAndCopyRail(0, 1));
        EXPECT_EQ(1, capture.Count(1005));
        EXPECT_EQ(0u, geom->GetRailPieces(0).GetSize());
    }
    // The count includes the rail itself, which stays as the first part. Dividing by 3 therefore
    // adds 3 - 1 = 2 pieces.
    ASSERT_EQ(1000, geom->DivideAndCopyRail(0, 3));
    GkTA<GkFilletEdge*>& pieces = geom->GetRailPieces(0);
    ASSERT_EQ(2u, pieces.GetSize());
    GkEdge* chain[3] = {geom->GetRail(0), pieces[0], pieces[1]};
    EXPECT_EQ(start, chain[0]->GetVertex());
    for (int k = 0; k < 3; ++k) {
        // The parts must join without gaps: the end vertex of each one is the start vertex of the
        // next, and the last one ends at the vertex where the undivided rail ended.
        GkVertex* s = chain[k]->GetVertex();
        GkVertex* e = chain[k]->GetOtherVertex(s);
        if (k < 2)
            EXPECT_EQ(e, chain[k + 1]->GetVertex());
        else
            EXPECT_EQ(end, e);
        ASSERT_NE(nullptr, chain[k]->GetCurve());
        EXPECT_EQ(GK_FE_RAIL, static_cast<GkFilletEdge*>(chain[k])->GetFilletEdgeType());
    }
    EXPECT_NE(chain[1]->GetCurve(), chain[2]->GetCurve());
    EXPECT_EQ(geom, static_cast<GkFilletEdgeuse*>(chain[1]->GetPrimaryEdgeuse()->GetMate())->GetFilletGeom());

    // A closed rail whose second use is not reversed is refused, unchanged.
    GkFilletEdge* closed = geom->GetRail(1);
    GkVertexuse* mu = closed->GetPrimaryEdgeuse()->GetMate()->GetVertexuse();
    GkVertex* other = mu->GetVertex();
    // Closes the rail by moving the mate's vertex use to the start vertex. It has to leave the old
    // vertex's list before it enters the new one, and the old vertex is looked up beforehand
    // because the use is the way to it.
    other->Remove(mu);
    closed->GetVertex()->PostInsert(mu);
    ReportCapture capture;
    EXPECT_EQ(1001, geom->DivideAndCopyRail(1, 2));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(0u, geom->GetRailPieces(1).GetSize());
}

TEST_F(FilletPatch, TheSplitHandsTheCrossSectionByPatchType)
{
    for (GkFilletGeomType type : {GK_FG_NORMAL, GK_FG_ROLL_OVER}) {
        SCOPED_TRACE(type);
        GkFilletGeom* patch = new GkFilletGeom(solver, type);
        // The solver takes the patch over here, as it does the second one after the split, so the
        // test deletes neither.
        solver->AddFilletGeom(patch);
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletVertex* s = new (brep) GkFilletVertex(brep, nullptr);
            GkFilletVertex* e = new (brep) GkFilletVertex(brep, nullptr);
            GkFilletEdgeuse* u1 = nullptr;
            GkFilletEdgeuse* u2 = nullptr;
            ASSERT_EQ(1000, patch->MakeRailEdgeuse(brep, i, s, u1, 1, nullptr));
            ASSERT_EQ(1000, patch->MakeRailEdgeuse(brep, i, e, u2, 2, nullptr));
            // Only the far use gets a UV curve, so the checks after the split can tell on which
            // side the curve ended up.
            u2->SetUVCurve(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 2));
        }
        // Remembered before the split, because afterwards end 1 of this patch is the new split
        // vertex and the old end belongs to the second patch.
        GkVertex* farEnd[2] = {patch->GetRailVertex(0, 1), patch->GetRailVertex(1, 1)};
        GkFilletGeom* second = nullptr;
        ASSERT_EQ(1000, patch->TopologySplit(second, GK_FG_NORMAL));
        ASSERT_NE(nullptr, second);
        solver->AddFilletGeom(second);
        // The cross section between the two new split vertices.
        GkFilletGeom* owner = type == GK_FG_ROLL_OVER ? second : patch;
        GkFilletGeom* other = type == GK_FG_ROLL_OVER ? patch : second;
        GkTA<GkFilletEdge*> edges(ctx);
        owner->GetFilletEdges(edges);
        ASSERT_EQ(1u, edges.GetSize());
        GkFilletEdge* x = edges[0];
        EXPECT_EQ(GK_FE_CROSS_SECTION, x->GetFilletEdgeType());
        EXPECT_EQ(owner, static_cast<GkFilletEdgeuse*>(x->GetPrimaryEdgeuse())->GetFilletGeom());
        ASSERT_EQ(1u, other->GetSideFilletEdgeuses().GetSize());
        EXPECT_EQ(x->GetPrimaryEdgeuse()->GetMate(), other->GetSideFilletEdgeuses()[0]);
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletVertex* split = static_cast<GkFilletVertex*>(patch->GetRailVertex(i, 1));
            EXPECT_EQ(GK_FV_SPLIT, split->GetFilletVertexType());
            // Both patches share one split vertex on each rail: it is end 1 of the first and end 0
            // of the second, so moving it moves both.
            EXPECT_EQ(split, second->GetRailVertex(i, 0));
            EXPECT_EQ(farEnd[i], second->GetRailVertex(i, 1));
            // The far use moved to the new patch with its UV curve left behind.
            GkFilletEdgeuse* far = static_cast<GkFilletEdgeuse*>(second->GetRail(i)->GetPrimaryEdgeuse()->GetMate());
            EXPECT_EQ(second, far->GetFilletGeom());
            EXPECT_EQ(nullptr, far->GetUVTrimCurvePointer());
            ASSERT_NE(nullptr, patch->GetRail(i)->GetPrimaryEdgeuse()->GetMate()->GetUVTrimCurvePointer());
        }
    }
}

TEST_F(FilletPatch, AGapFillerFarFromThePreviousSurfaceChangesNothing)
{
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdgeuse* u1 = nullptr;
        GkFilletEdgeuse* u2 = nullptr;
        ASSERT_EQ(1000, geom->MakeRailEdgeuse(brep, i, new (brep) GkFilletVertex(brep, nullptr), u1, 1, nullptr));
        ASSERT_EQ(1000, geom->MakeRailEdgeuse(brep, i, new (brep) GkFilletVertex(brep, nullptr), u2, 2, nullptr));
    }
    // The surface starts at (5, 5, 5), far away from the split vertices, so no filler can reach
    // it.
    GkBSplineSurface* surface = BilinearBicubic(ctx, GkVector3d(5, 5, 5), GkVector3d(0, 1, 0), GkVector3d(1, 0, 0),
                                                GkVector3d(0, 0, 1), 0, 0, 0, 0);
    geom->SetFilletSurface(surface);
    GkFilletGeom* filler = nullptr;
    ASSERT_EQ(1000, geom->TopologySplit(filler, GK_FG_GAP_FILLER));
    GkFilletVertex* v[2] = {static_cast<GkFilletVertex*>(filler->GetRailVertex(0, 0)),
                            static_cast<GkFilletVertex*>(filler->GetRailVertex(1, 0))};
    // The positions are kept to show that a refused filler moves no vertex. The vertices are
    // shared with the previous patch, which would otherwise change as well.
    GkVector3d const before0 = v[0]->GetPoint(), before1 = v[1]->GetPoint();
    {
        ReportCapture capture;
        EXPECT_EQ(1001, filler->MakeGapFiller());
        EXPECT_EQ(1, capture.Count(1001));
    }
    EXPECT_EQ(GK_FV_SPLIT, v[0]->GetFilletVertexType());
    EXPECT_EQ(GK_FV_SPLIT, v[1]->GetFilletVertexType());
    EXPECT_EQ(0.0, (v[0]->GetPoint() - before0).Length());
    EXPECT_EQ(0.0, (v[1]->GetPoint() - before1).Length());
    // Unlike the split patches above, the filler was never added to the solver, so the test has to
    // delete it.
    delete filler;
    geom->SetFilletSurface(nullptr);
    delete surface;
}

// A patch deleted before its B-rep leaves no use pointing back into it.
TEST_F(FilletPatch, UsesOutliveTheirPatchSafely)
{
    GkFilletGeom* patch = new GkFilletGeom(solver, GK_FG_NORMAL);
    GkFilletVertex* a = new (brep) GkFilletVertex(brep, nullptr);
    GkFilletEdgeuse* use = nullptr;
    ASSERT_EQ(1000, patch->MakeRailEdgeuse(brep, 1, a, use, 0, nullptr));
    // The rail is fetched now because the patch is the way to it, and the edge outlives the patch
    // in the pseudo B-rep.
    GkFilletEdge* rail = patch->GetRail(1);
    delete patch;
    EXPECT_EQ(nullptr, use->GetFilletGeom());
    // Destroying a use takes it off its patch's list, so this is where a use still pointing at the
    // deleted patch would reach into freed memory.
    delete rail;
}

} // namespace
