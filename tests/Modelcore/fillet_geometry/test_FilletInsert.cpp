// A fillet patch imprinted on the model before the merge, and the model
// faces it cuts off afterwards: a flat patch across the top front edge of
// the unit box, its rails on the top (y = 0.25) and on the front (z = 0.75).

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"
#include "GkRegion.h"
#include "GkSolutionArray.h"
#include "GkTopologyIntersector.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace gktest;

namespace {

class FilletInsert : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        top = FaceWithNormal(GkVector3d(0, 0, 1), 1.0);
        front = FaceWithNormal(GkVector3d(0, -1, 0), 0.0);
        ASSERT_TRUE(top && front);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize() && !edge; ++i) {
            GkVector3d const p = edges[i]->GetStartVertex()->GetPoint();
            GkVector3d const q = edges[i]->GetOtherVertex(edges[i]->GetStartVertex())->GetPoint();
            if (std::fabs(p.y) + std::fabs(q.y) < 1e-12 && std::fabs(p.z - 1) + std::fabs(q.z - 1) < 1e-12)
                edge = edges[i];
        }
        ASSERT_TRUE(edge);
        executive = new GkFilletExecutive(ctx, box, 0);
        solver = new (ctx) GkConstantRadiusFS(ctx, 1e-5, 0.1, 1e-3, 0.25, edge->GetPrimaryEdgeuse(), nullptr);
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        geom = solver->GetFirstFilletGeom();
        // The chamfer plane through both rails: v = 0 on the top, v = 1 on the front.
        geom->SetFilletSurface(BilinearBicubic(ctx, GkVector3d(0, 0.25, 1), GkVector3d(1, 0, 0),
                                               GkVector3d(0, -0.25, -0.25), GkVector3d(0, 1, -1), 0, 0, 0, 0));
        GkFace* const railFaces[2] = {top, front};
        GkVector3d const starts[2] = {GkVector3d(0, 0.25, 1), GkVector3d(0, 0, 0.75)};
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* rail = nullptr;
            ASSERT_EQ(1000, geom->MakeRailEdge(executive->GetPseudoBrep(), i, rail));
            GkVector3d const a = starts[i], b = a + GkVector3d(1, 0, 0);
            GkBSplineCurve* curve = Line(ctx, a, b);
            rail->SetCurve(curve);
            curve->SetOwner(rail);
            rail->SetInterval(curve->GetNaturalInterval());
            rail->SetOriginalFace(railFaces[i]);
            rail->GetVertex()->SetPoint(a);
            rail->GetOtherVertex(rail->GetVertex())->SetPoint(b);
            GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse());
            primary->SetUVCurve(Line(ctx, GkVector3d(0, (double)i, 0), GkVector3d(1, (double)i, 0), 2));
            static_cast<GkFilletEdgeuse*>(primary->GetMate())
                ->SetUVCurve(Line(ctx, OnFace(railFaces[i], a), OnFace(railFaces[i], b), 2));
        }
        faces = new (ctx) GkBrep;
        faces->SetEditInProgress(1);
        ASSERT_EQ(1000, geom->MakeFaceBrep(faces));
        GkTA<GkEdge*> faceEdges(ctx);
        faces->GetEdges(faceEdges);
        for (unsigned long i = 0; i < faceEdges.GetSize(); ++i)
            faceEdges[i]->AddAttribute(executive->GetFilletEdgeMarker());
        for (unsigned long i = 0; i < 2; ++i) {
            ASSERT_EQ(1000, geom->GetRail(i)->FindFilletBrepEdge(ctx, faceEdges, 1));
            ASSERT_TRUE(geom->GetRail(i)->GetFilletBrepEdge());
        }
        box->SetEditInProgress(1);
        box->SetMakeComposites(1);
        GkTopologyIntersector* intersector = executive->GetTopologyIntersector();
        intersector->SetPrimaryBrep(box);
        intersector->SetOtherBrep(faces);
    }
    void TearDown() override
    {
        executive->GetTopologyIntersector()->SetOtherBrep(nullptr);
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete faces;
        delete box;
    }

    // The box face whose middle m has m . n = offset.
    GkFace* FaceWithNormal(const GkVector3d& n, double offset)
    {
        GkTA<GkFace*> list(ctx);
        box->GetFaces(list);
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            if (std::fabs(Middle(list[i]).Dot(n) - offset) < 1e-9)
                return list[i];
        return nullptr;
    }
    static GkVector3d OnFace(GkFace* face, const GkVector3d& p)
    {
        GkVector2d uv;
        EXPECT_NEAR(0.0, DistanceToSurface(*face->GetSurface(), p, &uv), 1e-9);
        return GkVector3d(uv.x, uv.y, 0);
    }
    unsigned long Count(GkBrep* b, int wantFaces)
    {
        GkTA<GkFace*> f(ctx);
        GkTA<GkEdge*> e(ctx);
        b->GetFaces(f);
        b->GetEdges(e);
        return wantFaces ? f.GetSize() : e.GetSize();
    }
    // The model faces and edges the fillet B-rep meets bound the face walks;
    // the side faces x = 0 and x = 1 stand for the corners' cuts, which this
    // patch alone does not make.
    void MarkMeetings()
    {
        GkTopologyIntersector* intersector = executive->GetTopologyIntersector();
        if (box->GetInfiniteRegion())
            box->GetInfiniteRegion()->NewMark2();
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (GkTopology* other = intersector->GetOther(edges[i])) {
                edges[i]->Mark2();
                other->Mark2();
            }
        FaceWithNormal(GkVector3d(-1, 0, 0), 0.0)->Mark2();
        FaceWithNormal(GkVector3d(1, 0, 0), 1.0)->Mark2();
    }
    // Where a face lies: the mean of its vertices.
    static GkVector3d Middle(GkFace* face)
    {
        GkTA<GkVertex*> v(0, nullptr, 0);
        face->GetVertices(v);
        GkVector3d m(0, 0, 0);
        for (unsigned long i = 0; i < v.GetSize(); ++i)
            m = m + v[i]->GetPoint();
        return v.GetSize() ? (1.0 / v.GetSize()) * m : m;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkFace* top = nullptr;
    GkFace* front = nullptr;
    GkEdge* edge = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* geom = nullptr;
    GkBrep* faces = nullptr;
};

// Both rails become model edges related to their face edges, splitting the
// top and the front (and the four side edges at the rails' ends).
TEST_F(FilletInsert, RailsBecomeModelEdges)
{
    ASSERT_EQ(1000, geom->InsertIntersectionTopology(nullptr));
    EXPECT_EQ(8u, Count(box, 1));
    EXPECT_EQ(18u, Count(box, 0));
    for (unsigned long i = 0; i < 2; ++i) {
        GkEdge* const faceEdge = geom->GetRail(i)->GetFilletBrepEdge();
        GkEdge* const model = static_cast<GkEdge*>(executive->GetTopologyIntersector()->GetBrep(faceEdge));
        ASSERT_TRUE(model);
        GkVector3d const a = model->GetStartVertex()->GetPoint();
        GkVector3d const b = model->GetOtherVertex(model->GetStartVertex())->GetPoint();
        GkVector3d const at = i ? GkVector3d(0, 0, 0.75) : GkVector3d(0, 0.25, 1);
        EXPECT_NEAR(0.0, std::fabs(a.y - at.y) + std::fabs(a.z - at.z), 1e-9);
        EXPECT_NEAR(0.0, std::fabs(b.y - at.y) + std::fabs(b.z - at.z), 1e-9);
        EXPECT_NEAR(1.0, std::fabs(a.x - b.x), 1e-9);
    }
}

// The strips between the rails and the edge go; the rest of the top and
// front stays. With the reverse-trim flag the other side goes instead: the
// rest of the top and front, and the back and bottom behind them.
TEST_F(FilletInsert, TrimmingRemovesTheSideTowardsTheEdge)
{
    ASSERT_EQ(1000, geom->InsertIntersectionTopology(nullptr));
    struct Case {
        int reverse;
        double topY;    // middle y of the top piece removed
        double frontZ;  // middle z of the front piece removed
        unsigned long removed;
    } const cases[] = {{0, 0.125, 0.875, 2}, {1, 0.625, 0.375, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reverse);
        solver->SetReverseTrim(c.reverse);
        MarkMeetings();
        GkTA<GkFace*> keep(ctx), remove(ctx);
        ASSERT_EQ(1000, geom->TrimOriginalSurfaces(keep, remove));
        ASSERT_EQ(1u, keep.GetSize());
        EXPECT_EQ(faces, keep[0]->GetBrep());
        ASSERT_EQ(c.removed, remove.GetSize());
        int topSeen = 0, frontSeen = 0;
        for (unsigned long i = 0; i < remove.GetSize(); ++i) {
            EXPECT_EQ(box, remove[i]->GetBrep());
            GkVector3d const m = Middle(remove[i]);
            if (std::fabs(m.z - 1) < 1e-9 && std::fabs(m.y - c.topY) < 1e-9)
                topSeen = 1;
            if (std::fabs(m.y) < 1e-9 && std::fabs(m.z - c.frontZ) < 1e-9)
                frontSeen = 1;
        }
        EXPECT_EQ(1, topSeen);
        EXPECT_EQ(1, frontSeen);
    }
}

// Skipped pieces: a degenerate rail, one without face, one whose face edge
// lost the marker; nothing is imprinted, and that is no failure.
TEST_F(FilletInsert, SkippedRailsImprintNothing)
{
    GkFilletEdge* r0 = geom->GetRail(0);
    GkFilletEdge* r1 = geom->GetRail(1);
    r0->SetOriginalFace(nullptr);
    r1->GetFilletBrepEdge()->RemoveAttribute(executive->GetFilletEdgeMarker(), 0);
    ASSERT_EQ(1000, geom->InsertIntersectionTopology(nullptr));
    EXPECT_EQ(6u, Count(box, 1));
    EXPECT_EQ(12u, Count(box, 0));
}

// A side curve on a side face that cannot be put in fails the insertion
// instead of passing as imprinted.
TEST_F(FilletInsert, SideFaceFailuresAreReturned)
{
    GkFilletVertex* s0 = static_cast<GkFilletVertex*>(geom->GetRailVertex(0, 0));
    GkFilletVertex* s1 = static_cast<GkFilletVertex*>(geom->GetRailVertex(1, 0));
    GkFilletEdge* side = nullptr;
    ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(executive->GetPseudoBrep(), s0, s1, side, nullptr));
    side->SetFilletEdgeType(GK_FE_FILLET_X_SIDE_FACE);
    GkFace* leftFace = FaceWithNormal(GkVector3d(-1, 0, 0), 0.0);
    ASSERT_TRUE(leftFace);
    side->SetOriginalFace(leftFace);
    // A lamina face edge of its own, still listed for insertion, but no curve
    // on the fillet edge to put in.
    GkTA<GkEdge*> faceEdges(ctx);
    faces->GetEdges(faceEdges);
    GkBSplineCurve* capCurve = Line(ctx, GkVector3d(0, 0.25, 1), GkVector3d(0, 0, 0.75));
    side->SetCurve(capCurve);
    capCurve->SetOwner(side);
    side->SetInterval(capCurve->GetNaturalInterval());
    ASSERT_EQ(1000, side->FindFilletBrepEdge(ctx, faceEdges, 1));
    GkEdge* const cap = side->GetFilletBrepEdge();
    ASSERT_TRUE(cap);
    EXPECT_NE(cap, geom->GetRail(0)->GetFilletBrepEdge());
    EXPECT_NE(cap, geom->GetRail(1)->GetFilletBrepEdge());
    ASSERT_FALSE(cap->IsManifold());
    side->SetCurve(nullptr);
    delete capCurve;
    geom->AddSideFilletEdgeuse(static_cast<GkFilletEdgeuse*>(side->GetPrimaryEdgeuse()));
    ReportCapture reports;
    EXPECT_EQ(1006, geom->InsertIntersectionTopology(nullptr));
    EXPECT_LE(1, reports.Count(1006));
}

// A patch of a solver between two surfaces has no model edge, so no ends
// to register: nothing is asked of the missing edge and nothing reported.
TEST_F(FilletInsert, ASurfaceSolverHasNoEnds)
{
    std::unique_ptr<GkConstantRadiusFS> loose(new (ctx) GkConstantRadiusFS(
        ctx, 1e-5, 0.1, 1e-3, 0.25, 0.25, *top->GetSurface(), *front->GetSurface(), 0, 0));
    loose->SetFilletExecutive(executive);
    GkFilletGeom* patch = loose->GetFirstFilletGeom();
    ASSERT_TRUE(patch);
    ASSERT_EQ(nullptr, loose->GetEdgeuse(0));
    ReportCapture reports;
    EXPECT_EQ(1000, patch->InsertIntersectionTopology(nullptr));
    EXPECT_TRUE(reports.codes.empty());
    EXPECT_EQ(6u, Count(box, 1));
}

} // namespace
