// Where rails end: two rails of r = 0.25 meeting on the floor of the unit
// box at its origin corner, and a cliff rail meeting its edge.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace gktest;

namespace {

class Corner : public GkFilletCorner {
public:
    Corner(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive)
        : GkFilletCorner(context, vertex, nullptr, nullptr, executive, 1e-6, 1e-3)
    {
    }
    virtual int GetCornerType() const { return 4; }
    virtual void GetName(char* buffer) const { std::strcpy(buffer, "Corner"); }
    virtual long MakeCornerTopology() { return 1000; }
};

GkEdge* FindEdge(GkBrep* brep, const GkVector3d& a, const GkVector3d& b)
{
    GkTA<GkEdge*> edges(0, nullptr, 0);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVertex* s = edges[i]->GetStartVertex();
        GkVertex* e = edges[i]->GetOtherVertex(s);
        if (((s->GetPoint() - a).Length() < 1e-12 && (e->GetPoint() - b).Length() < 1e-12) ||
            ((s->GetPoint() - b).Length() < 1e-12 && (e->GetPoint() - a).Length() < 1e-12))
            return edges[i];
    }
    return nullptr;
}

TEST(RailMeetings, TwoRailsMeetOnTheirCommonFace)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkEdge* alongX = FindEdge(box, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkEdge* alongY = FindEdge(box, GkVector3d(0, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_NE(nullptr, alongX);
    ASSERT_NE(nullptr, alongY);
    GkFilletExecutive* executive = new GkFilletExecutive(ctx, box, 0);
    GkConstantRadiusFS* s0 = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.25, alongX->GetPrimaryEdgeuse(), nullptr);
    GkConstantRadiusFS* s1 = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.25, alongY->GetPrimaryEdgeuse(), nullptr);
    ASSERT_EQ(1000, executive->LoadFilletSolver(s0));
    ASSERT_EQ(1000, executive->LoadFilletSolver(s1));
    GkFace* floor = nullptr;
    for (unsigned long i = 0; i < 2; ++i) {
        GkFace* f = s0->GetEdgeuse(i)->GetFace();
        if (s1->FindIndexOfRailOnFace(f) <= 1)
            floor = f;
    }
    ASSERT_NE(nullptr, floor);
    GkVertex* origin = alongX->GetStartVertex()->GetPoint().Length() < 1e-12
                           ? alongX->GetStartVertex()
                           : alongX->GetOtherVertex(alongX->GetStartVertex());
    Corner corner(ctx, origin, executive);
    GkFilletBrep* brep = executive->GetPseudoBrep();
    GkFilletVertex* meet = new (brep) GkFilletVertex(brep, &corner);
    meet->SetFilletVertexType(GK_FV_RAIL_X_RAIL);
    meet->SetPointClass(GK_POINT_ON_FACE, floor);
    GkFilletEdgeuse* u0 = nullptr;
    GkFilletEdgeuse* u1 = nullptr;
    ASSERT_EQ(1000, s0->GetFirstFilletGeom()->MakeRailEdgeuse(brep, s0->FindIndexOfRailOnFace(floor), meet, u0, 1,
                                                              nullptr));
    ASSERT_EQ(1000, s1->GetFirstFilletGeom()->MakeRailEdgeuse(brep, s1->FindIndexOfRailOnFace(floor), meet, u1, 1,
                                                              nullptr));
    ASSERT_EQ(1000, meet->CalcCornerVertGeom());
    ASSERT_EQ(1, meet->IsProcessed());
    EXPECT_LT((meet->GetPoint() - GkVector3d(0.25, 0.25, 0)).Length(), 1e-6);
    // On a face that carries no rail of the solvers there is nothing to meet.
    GkFace* other = nullptr;
    GkTA<GkFace*> all(ctx);
    box->GetFaces(all);
    for (unsigned long i = 0; i < all.GetSize() && !other; ++i)
        if (s0->FindIndexOfRailOnFace(all[i]) > 1 && s1->FindIndexOfRailOnFace(all[i]) > 1)
            other = all[i];
    ASSERT_NE(nullptr, other);
    meet->SetPointClass(GK_POINT_ON_FACE, other);
    meet->SetStatus(GK_FS_UNPROCESSED);
    {
        ReportCapture capture;
        EXPECT_EQ(1006, meet->CalcCornerVertGeom());
        EXPECT_EQ(GK_FS_UNPROCESSED, meet->GetStatus());
    }
    GkBrep* faces = executive->GetFilletBrep();
    delete executive;
    delete faces;
    delete box;
}

TEST(RailMeetings, ARailEndsWhereItCrossesASideEdge)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkEdge* alongX = FindEdge(box, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkEdge* alongY = FindEdge(box, GkVector3d(0, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_NE(nullptr, alongX);
    ASSERT_NE(nullptr, alongY);
    GkFilletExecutive* executive = new GkFilletExecutive(ctx, box, 0);
    GkConstantRadiusFS* solver =
        new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.25, alongX->GetPrimaryEdgeuse(), nullptr);
    ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
    GkVertex* origin = alongX->GetStartVertex()->GetPoint().Length() < 1e-12
                           ? alongX->GetStartVertex()
                           : alongX->GetOtherVertex(alongX->GetStartVertex());
    // The side edgeuse on the floor, which rail k of the fillet runs on.
    GkEdgeuse* side = nullptr;
    GkTA<GkEdgeuse*> uses(ctx);
    alongY->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize() && !side; ++i)
        if (solver->FindIndexOfRailOnFace(uses[i]->GetFace()) <= 1)
            side = uses[i];
    ASSERT_NE(nullptr, side);
    unsigned long const k = solver->FindIndexOfRailXSideEdgeuse(side);
    ASSERT_EQ(k, solver->FindIndexOfRailOnFace(side->GetFace()));
    Corner corner(ctx, origin, executive);
    GkFilletBrep* brep = executive->GetPseudoBrep();
    GkFilletVertex* cross = new (brep) GkFilletVertex(brep, &corner);
    cross->SetFilletVertexType(GK_FV_RAIL_X_EDGEUSE);
    cross->SetPointClass((GkPointClassType)108, side);
    GkFilletEdgeuse* use = nullptr;
    ASSERT_EQ(1000, solver->GetFirstFilletGeom()->MakeRailEdgeuse(brep, k, cross, use, 1, nullptr));
    ASSERT_EQ(1000, cross->CalcCornerVertGeom());
    ASSERT_EQ(1, cross->IsProcessed());
    EXPECT_LT((cross->GetPoint() - GkVector3d(0, 0.25, 0)).Length(), 1e-6);
    GkVector3d onEdge;
    ASSERT_EQ(1000, alongY->GetCurve()->EvaluatePoint(cross->GetOriginalTParam(), onEdge));
    EXPECT_LT((onEdge - cross->GetPoint()).Length(), 1e-9);
    GkBrep* faces = executive->GetFilletBrep();
    delete executive;
    delete faces;
    delete box;
}

TEST(RailMeetings, ACliffRailEndsWhereItsEdgePiercesTheSurface)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkEdge* upright = FindEdge(box, GkVector3d(1, 1, 0), GkVector3d(1, 1, 1));
    ASSERT_NE(nullptr, upright);
    GkFilletBrep* brep = new (ctx) GkFilletBrep;
    GkFilletVertex* v = new (brep) GkFilletVertex(brep, nullptr);
    v->SetFilletVertexType(GK_FV_RAIL_X_CLIFF_EDGE);
    v->SetPointClass((GkPointClassType)108, upright->GetPrimaryEdgeuse());
    GkBSplineSurface* level = BilinearBicubic(ctx, GkVector3d(-1, -1, 0.4), GkVector3d(3, 0, 0), GkVector3d(0, 3, 0),
                                              GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(1000, v->CalcCliffRailIntEdge(level, 1e-9));
    EXPECT_LT((v->GetPoint() - GkVector3d(1, 1, 0.4)).Length(), 1e-8);
    EXPECT_EQ(1, v->IsProcessed());
    ReportCapture capture;
    EXPECT_EQ(1006, v->CalcCliffRailIntEdge(nullptr, 1e-9));
    delete level;
    delete brep;
    delete box;
}

} // namespace
