// A patch's face in a B-rep: one loop along both rails, closed through the
// side edgeuses or by caps at the ends of the surface's domain.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"

#include <gtest/gtest.h>

using namespace gktest;

namespace {

// The patch spans the saddle p(u, v) = (u, v, 0.2 u v): rail 0 on v = 0,
// rail 1 on v = 1, both running towards increasing u.
class FilletFace : public ::testing::Test {
protected:
    // Prepares a patch that MakeFaceBrep can accept: a surface, and two rails with space curves,
    // placed end vertices and UV curves. The tests then add side edges or take pieces away.
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        executive = new GkFilletExecutive(ctx, box, 0);
        solver = new (ctx) GkConstantRadiusFS(ctx, 1e-5, 0.1, 1e-3, 0.25, edges[0]->GetPrimaryEdgeuse(), nullptr);
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        geom = solver->GetFirstFilletGeom();
        brep = executive->GetPseudoBrep();
        // The last argument is the factor of the u v term, so the corner u = v = 1 lies at height
        // 0.2.
        surface = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                  GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.2);
        geom->SetFilletSurface(surface);
        faces = new (ctx) GkBrep;
        faces->SetEditInProgress(1);
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* rail = nullptr;
            ASSERT_EQ(1000, geom->MakeRailEdge(brep, i, rail));
            // Both rails are straight lines lying on the surface, because the height is linear in
            // u when v is fixed. Rail 1 runs from (0, 1, 0) to (1, 1, 0.2), matching 0.2 * u at v
            // = 1.
            GkVector3d const a(0, i, 0), b(1, i, 0.2 * i);
            GkBSplineCurve* curve = Line(ctx, a, b);
            rail->SetCurve(curve);
            curve->SetOwner(rail);
            rail->SetInterval(curve->GetNaturalInterval());
            // The rail's vertices are moved to the ends of its curve, so that the side edges built
            // later from these points meet the rails.
            rail->GetVertex()->SetPoint(a);
            rail->GetOtherVertex(rail->GetVertex())->SetPoint(b);
            // The UV line runs at v = i from u = 0 to 1, in the same direction as the space curve.
            static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse())
                ->SetUVCurve(Line(ctx, GkVector3d(0, i, 0), GkVector3d(1, i, 0), 2));
        }
    }
    void TearDown() override
    {
        // Once a face has been made, the surface goes with the B-rep holding that face, and
        // deleting it here too would free it twice. When no face was made the test still owns it.
        if (!surfaceTaken)
            delete surface;
        delete faces;
        // Fetched before the executive is deleted, since it is reached through it, and deleted
        // separately afterwards.
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    // A side edge from a to b with its straight curves.
    GkFilletEdgeuse* Side(GkVertex* a, GkVertex* b, const GkVector2d& uvA, const GkVector2d& uvB)
    {
        GkFilletEdge* side = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, static_cast<GkFilletVertex*>(a),
                                                     static_cast<GkFilletVertex*>(b), side, nullptr));
        // Uses the points of the vertices, so the rails must already be placed. A straight line
        // fits here because the surface is also linear in v at a fixed u.
        GkBSplineCurve* curve = Line(ctx, a->GetPoint(), b->GetPoint());
        side->SetCurve(curve);
        curve->SetOwner(side);
        side->SetInterval(curve->GetNaturalInterval());
        GkFilletEdgeuse* use = static_cast<GkFilletEdgeuse*>(side->GetPrimaryEdgeuse());
        use->SetUVCurve(Line(ctx, GkVector3d(uvA.x, uvA.y, 0), GkVector3d(uvB.x, uvB.y, 0), 2));
        return use;
    }

    unsigned long FaceCount()
    {
        GkTA<GkFace*> list(ctx);
        faces->GetFaces(list);
        return list.GetSize();
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* geom = nullptr;
    GkFilletBrep* brep = nullptr;
    GkBSplineSurface* surface = nullptr;
    GkBrep* faces = nullptr;
    // Set by a test right after MakeFaceBrep succeeds; TearDown reads it to decide who frees the
    // surface.
    int surfaceTaken = 0;
};

TEST_F(FilletFace, EndsWithoutSideEdgesAreCapped)
{
    ASSERT_EQ(1000, geom->MakeFaceBrep(faces));
    surfaceTaken = 1;
    EXPECT_EQ(1u, FaceCount());
    EXPECT_EQ(1, geom->GetEndCapping(0));
    EXPECT_EQ(1, geom->GetEndCapping(1));
    GkTA<GkEdge*> edges(ctx);
    faces->GetEdges(edges);
    // Two rails and two caps.
    EXPECT_EQ(4u, edges.GetSize());
}

TEST_F(FilletFace, SideEdgesCloseTheLoopInAnyOrder)
{
    // The first index picks the rail and the second its end: 0 for the start, 1 for the far end.
    GkVertex* s0 = geom->GetRailVertex(0, 0);
    GkVertex* e0 = geom->GetRailVertex(0, 1);
    GkVertex* s1 = geom->GetRailVertex(1, 0);
    GkVertex* e1 = geom->GetRailVertex(1, 1);
    // The start edge runs from rail 0 to rail 1, so the loop takes it reversed.
    GkFilletEdgeuse* start = Side(s0, s1, GkVector2d(0, 0), GkVector2d(0, 1));
    // Runs from rail 0 to rail 1 like the start edge, but the loop takes it forwards: along rail 0
    // to (1, 0), up this edge to (1, 1), back along rail 1 to (0, 1), then down the start edge.
    GkFilletEdgeuse* end = Side(e0, e1, GkVector2d(1, 0), GkVector2d(1, 1));
    // The start edge is added first although the loop reaches the end edge before it, so the face
    // code has to find the order by itself.
    geom->AddSideFilletEdgeuse(start);
    geom->AddSideFilletEdgeuse(end);
    ASSERT_EQ(1000, geom->MakeFaceBrep(faces));
    surfaceTaken = 1;
    EXPECT_EQ(1u, FaceCount());
    // Zero at both ends because the side edges close the loop; the four edges counted below are
    // the two rails and these two sides.
    EXPECT_EQ(0, geom->GetEndCapping(0));
    EXPECT_EQ(0, geom->GetEndCapping(1));
    GkTA<GkEdge*> edges(ctx);
    faces->GetEdges(edges);
    EXPECT_EQ(4u, edges.GetSize());
}

TEST_F(FilletFace, ABlendingPatchCoversItsWholeSurface)
{
    geom->SetFilletGeomType(GK_FG_BLENDING);
    // Without rails there is nothing to trim along, so the face has to take its boundary from the
    // surface itself.
    geom->SetRail(0, nullptr);
    geom->SetRail(1, nullptr);
    ASSERT_EQ(1000, geom->MakeFaceBrep(faces));
    surfaceTaken = 1;
    EXPECT_EQ(1u, FaceCount());
}

TEST_F(FilletFace, MissingPiecesMakeNoFace)
{
    ReportCapture capture;
    geom->SetFilletSurface(nullptr);
    EXPECT_EQ(1006, geom->MakeFaceBrep(faces));
    // Put back so that the second refusal can only come from the missing UV curve.
    geom->SetFilletSurface(surface);
    GkFilletEdgeuse* use = static_cast<GkFilletEdgeuse*>(geom->GetRail(1)->GetPrimaryEdgeuse());
    // Deleted by hand before the pointer is cleared, as the use would otherwise lose the curve
    // without freeing it. The rail keeps its space curve, so that alone is not enough for a face.
    delete use->GetUVTrimCurvePointer();
    use->SetUVCurve(nullptr);
    EXPECT_EQ(1006, geom->MakeFaceBrep(faces));
    // Neither refusal left a partly built face behind. No face took the surface, so the flag stays
    // 0 and TearDown frees it.
    EXPECT_EQ(0u, FaceCount());
    EXPECT_EQ(2, capture.Count(1006));
}

} // namespace
