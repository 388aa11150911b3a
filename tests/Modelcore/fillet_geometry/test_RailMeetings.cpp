// Where rails end: two rails of r = 0.25 meeting on the floor of the unit
// box at its origin corner, and a cliff rail meeting its edge.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "../../../Modelcore/src/GkFilletGeomInternal.h"

#include "GkBSplineCurve.h"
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

// Tests where the rails of a fillet end on a unit box, and how a patch or a curve is changed when
// a rail stops short or a corner is concave. Most tests load constant radius solvers into an
// executive, hang rails on a vertex or edge in its pseudo brep, run one calculation and compare
// the result with points worked out from the box and the radius 0.25. The vertex type and point
// class tell a vertex what it is the meeting of, so they are set before its calculation. This
// small corner class supplies the overrides needed to tie such vertices to a corner of the box.
class Corner : public GkFilletCorner {
public:
    Corner(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive)
        : GkFilletCorner(context, vertex, nullptr, nullptr, executive, 1e-6, 1e-3)
    {
    }
    virtual int GetCornerType() const { return 4; }
    // The caller's buffer must hold at least seven characters, six for the name and one for the
    // terminating zero.
    virtual void GetName(char* buffer) const { std::strcpy(buffer, "Corner"); }
    virtual long MakeCornerTopology() { return 1000; }
};

// The ends are compared both ways round, since the direction in which the box stores an edge is
// not known to the caller. The result is null if no edge joins the two points.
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
    // The two fillets run along the floor edges that meet at the origin. On faces at right angles
    // a ball of radius 0.25 touches each face 0.25 from the edge, so on the floor the rails are y
    // = 0.25 for s0 and x = 0.25 for s1.
    GkConstantRadiusFS* s0 = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.25, alongX->GetPrimaryEdgeuse(), nullptr);
    GkConstantRadiusFS* s1 = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.25, alongY->GetPrimaryEdgeuse(), nullptr);
    ASSERT_EQ(1000, executive->LoadFilletSolver(s0));
    ASSERT_EQ(1000, executive->LoadFilletSolver(s1));
    // The edge of s0 borders two faces, and the floor is the one on which s1 has a rail too. An
    // index above 1 means that the solver has no rail on the face.
    GkFace* floor = nullptr;
    for (unsigned long i = 0; i < 2; ++i) {
        GkFace* f = s0->GetEdgeuse(i)->GetFace();
        if (s1->FindIndexOfRailOnFace(f) <= 1)
            floor = f;
    }
    ASSERT_NE(nullptr, floor);
    // The edge may start at either end, so the origin is picked by its position.
    GkVertex* origin = alongX->GetStartVertex()->GetPoint().Length() < 1e-12
                           ? alongX->GetStartVertex()
                           : alongX->GetOtherVertex(alongX->GetStartVertex());
    Corner corner(ctx, origin, executive);
    GkFilletBrep* brep = executive->GetPseudoBrep();
    GkFilletVertex* meet = new (brep) GkFilletVertex(brep, &corner);
    meet->SetFilletVertexType(GK_FV_RAIL_X_RAIL);
    // The face given here is the one on which the rails are to be met, and the test changes it
    // later to provoke the refusal.
    meet->SetPointClass(GK_POINT_ON_FACE, floor);
    GkFilletEdgeuse* u0 = nullptr;
    GkFilletEdgeuse* u1 = nullptr;
    // Both rails are made to end at the same vertex. This has to happen before the calculation,
    // which finds the rails to intersect through the vertex.
    ASSERT_EQ(1000, s0->GetFirstFilletGeom()->MakeRailEdgeuse(brep, s0->FindIndexOfRailOnFace(floor), meet, u0, 1,
                                                              nullptr));
    ASSERT_EQ(1000, s1->GetFirstFilletGeom()->MakeRailEdgeuse(brep, s1->FindIndexOfRailOnFace(floor), meet, u1, 1,
                                                              nullptr));
    ASSERT_EQ(1000, meet->CalcCornerVertGeom());
    ASSERT_EQ(1, meet->IsProcessed());
    // The lines y = 0.25 and x = 0.25 cross at (0.25, 0.25) on the floor.
    EXPECT_LT((meet->GetPoint() - GkVector3d(0.25, 0.25, 0)).Length(), 1e-6);
    // On a face that carries no rail of the solvers there is nothing to meet.
    GkFace* other = nullptr;
    GkTA<GkFace*> all(ctx);
    box->GetFaces(all);
    // The fillets touch the faces z = 0, y = 0 and x = 0, so the search ends on one of the three
    // opposite faces.
    for (unsigned long i = 0; i < all.GetSize() && !other; ++i)
        if (s0->FindIndexOfRailOnFace(all[i]) > 1 && s1->FindIndexOfRailOnFace(all[i]) > 1)
            other = all[i];
    ASSERT_NE(nullptr, other);
    meet->SetPointClass(GK_POINT_ON_FACE, other);
    // The first calculation left the vertex processed. Without this reset the status check after
    // the refusal could not show that the failed call leaves the vertex unprocessed.
    meet->SetStatus(GK_FS_UNPROCESSED);
    {
        ReportCapture capture;
        EXPECT_EQ(1006, meet->CalcCornerVertGeom());
        EXPECT_EQ(GK_FS_UNPROCESSED, meet->GetStatus());
    }
    // The fillet brep is fetched before the executive is deleted, because afterwards there is
    // nothing left to ask for it.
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
    // The y edge is used by the floor and by the wall x = 0. The fillet along x has rails on the
    // floor and on the wall y = 0, so the use on the floor is the one that matches.
    for (unsigned long i = 0; i < uses.GetSize() && !side; ++i)
        if (solver->FindIndexOfRailOnFace(uses[i]->GetFace()) <= 1)
            side = uses[i];
    ASSERT_NE(nullptr, side);
    unsigned long const k = solver->FindIndexOfRailXSideEdgeuse(side);
    // Looking up the rail by the side edgeuse and by that edgeuse's face must name the same rail,
    // as k is used below to make it.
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
    // The rail y = 0.25 reaches the side edge x = 0 at (0, 0.25, 0).
    EXPECT_LT((cross->GetPoint() - GkVector3d(0, 0.25, 0)).Length(), 1e-6);
    GkVector3d onEdge;
    // The vertex also stores its parameter on the original edge. Evaluating the edge's curve there
    // must give back the vertex's point, so that the two records of the position agree.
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
    // This test needs no executive, so it makes the fillet brep itself and deletes it at the end.
    GkFilletBrep* brep = new (ctx) GkFilletBrep;
    GkFilletVertex* v = new (brep) GkFilletVertex(brep, nullptr);
    v->SetFilletVertexType(GK_FV_RAIL_X_CLIFF_EDGE);
    v->SetPointClass((GkPointClassType)108, upright->GetPrimaryEdgeuse());
    // The patch is level at z = 0.4 and covers x and y from -1 to 2. The upright edge at (1, 1)
    // therefore pierces it well inside its borders, at height 0.4.
    GkBSplineSurface* level = BilinearBicubic(ctx, GkVector3d(-1, -1, 0.4), GkVector3d(3, 0, 0), GkVector3d(0, 3, 0),
                                              GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(1000, v->CalcCliffRailIntEdge(level, 1e-9));
    EXPECT_LT((v->GetPoint() - GkVector3d(1, 1, 0.4)).Length(), 1e-8);
    EXPECT_EQ(1, v->IsProcessed());
    ReportCapture capture;
    // Without a surface there is nothing to pierce, and the call answers 1006.
    EXPECT_EQ(1006, v->CalcCliffRailIntEdge(nullptr, 1e-9));
    delete level;
    delete brep;
    delete box;
}

// A wall-like fillet at y = 0.5 standing on the floor whose rail k stops at
// x = 0.2, short of the side edge x = 0: the extension sweeps its end
// section on to the edge, so that the patch and its rail reach x = 0.
TEST(RailMeetings, AShortRailIsCarriedOnToTheSideEdge)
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
    GkEdgeuse* side = nullptr;
    GkTA<GkEdgeuse*> uses(ctx);
    alongY->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize() && !side; ++i)
        if (solver->FindIndexOfRailOnFace(uses[i]->GetFace()) <= 1)
            side = uses[i];
    ASSERT_NE(nullptr, side);
    GkSurface* floor = side->GetFace()->GetSurface();
    GkFilletBrep* brep = executive->GetPseudoBrep();
    GkFilletGeom* geom = solver->GetFirstFilletGeom();
    // Gives the floor's UV for a point and checks that the point really lies on the floor. The
    // third coordinate is zero because Line takes its ends as 3D vectors even for a UV curve.
    auto uvOf = [&](const GkVector3d& p) {
        GkVector2d uv;
        EXPECT_LT(DistanceToSurface(*floor, p, &uv), 1e-12);
        return GkVector3d(uv.x, uv.y, 0.0);
    };
    GkVector3d const sideUV = uvOf(GkVector3d(0, 0.5, 0));
    struct Case {
        unsigned long k;
        int nearIsStart; // the rail's start vertex is the one at the side edge
        int o;           // the orientation of the rail's face-side use
    } const cases[] = {{0, 1, 1}, {0, 1, 2}, {1, 0, 1}, {1, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rail " << c.k << (c.nearIsStart ? " from" : " to") << " the edge, use "
                                        << c.o);
        GkFilletEdge* rail = nullptr;
        ASSERT_EQ(1000, geom->MakeRailEdge(brep, c.k, rail));
        GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse());
        GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(primary->GetMate());
        // The vertexuse has to be the one at the end to be extended: the primary use starts at the
        // rail's start vertex, the mate at its other end. The assertion below checks that pairing.
        GkFilletVertexuse* use =
            static_cast<GkFilletVertexuse*>(c.nearIsStart ? primary->GetVertexuse() : mate->GetVertexuse());
        ASSERT_EQ(c.nearIsStart != 0, use->GetVertex() == rail->GetVertex());
        // The face-side use's UV curve, and the patch's u, start at the side
        // edge when the use leaves the near end.
        primary->SetOrientation(1);
        mate->SetOrientation(c.o);
        // For rail 0 the near end lies at the start of u with orientation 1 and at its end with
        // orientation 2; for rail 1 it is the other way round. With {0, 1, 2}, for example, the
        // result is 0, so the patch runs from x = 1.0 to x = 0.2.
        int const nearAtU0 = !((!c.nearIsStart && c.o == 1) || (c.nearIsStart && c.o == 2));
        double const x0 = nearAtU0 ? 0.2 : 1.0, x1 = nearAtU0 ? 1.0 : 0.2;
        GkBSplineCurve* u = Line(ctx, uvOf(GkVector3d(x0, 0.5, 0)), uvOf(GkVector3d(x1, 0.5, 0)), 2);
        // The range 0 to 1 makes the rail's UV curve run in step with the patch's u, so that one
        // parameter means the same place on both.
        ASSERT_EQ(1000, u->EditParameterization(GkExtent1d(0.0, 1.0)));
        mate->SetUVCurve(u);
        // Rail 0 is the patch's low v border and rail 1 its high one. The wall is built upwards
        // from z = 0 for rail 0 and downwards from z = 0.3 for rail 1, which puts the rail under
        // test on the floor in both cases.
        double const h0 = c.k ? 0.3 : 0.0;
        GkBSplineSurface* wall = BilinearBicubic(ctx, GkVector3d(x0, 0.5, h0), GkVector3d(x1 - x0, 0, 0),
                                                 GkVector3d(0, 0, c.k ? -0.3 : 0.3), GkVector3d(0, 0, 1), 0, 0, 0, 0);
        ASSERT_NE(nullptr, wall);
        geom->SetFilletSurface(wall);
        double t = -1.0;
        int found = 0;
        {
            ReportCapture capture;
            ASSERT_EQ(1000, my_extend_fillet_to_side_edge(ctx, geom, c.k, side, use, t, found));
            // A successful extension must not report anything on the way.
            EXPECT_TRUE(capture.codes.empty());
        }
        ASSERT_EQ(1, found);
        GkVector3d p;
        // The value handed back in t is a parameter on the side edge's own curve, here that of the
        // point (0, 0.5, 0).
        ASSERT_EQ(1000, alongY->GetCurve()->EvaluatePoint(t, p));
        EXPECT_LT((p - GkVector3d(0, 0.5, 0)).Length(), 1e-9);
        // The vertexuse's intersection point is also updated: its entry for rail k holds the floor
        // UV of the new end.
        GkVector2d const end = use->GetTsectPnt()->m_vUV[c.k][0];
        EXPECT_NEAR(sideUV.x, end.x, 1e-9);
        EXPECT_NEAR(sideUV.y, end.y, 1e-9);
        // The patch now spans x in [0, 1] on the wall, in u the range of
        // the rail's new UV curve.
        GkExtent2d const d = wall->GetNaturalUVDomain();
        GkBSplineCurve* railUV = mate->GetUVTrimCurvePointer();
        ASSERT_NE(nullptr, railUV);
        // The rail's UV curve is replaced, not edited in place. The old pointer is only compared
        // here and is not followed.
        EXPECT_NE(u, railUV);
        EXPECT_NEAR(railUV->GetNaturalInterval().GetMin(), d.GetMin().x, 1e-9);
        EXPECT_NEAR(railUV->GetNaturalInterval().GetMax(), d.GetMax().x, 1e-9);
        double const nearU = nearAtU0 ? d.GetMin().x : d.GetMax().x;
        double const farU = nearAtU0 ? d.GetMax().x : d.GetMin().x;
        double const railV = c.k ? d.GetMax().y : d.GetMin().y;
        GkVector3d q;
        ASSERT_EQ(1000, wall->EvaluatePoint(GkVector2d(nearU, railV), q));
        // The extended end is allowed 1e-6, while the far end, checked next, must stay at x = 1
        // within 1e-9, since the extension has no business there.
        EXPECT_LT((q - GkVector3d(0, 0.5, 0)).Length(), 1e-6);
        ASSERT_EQ(1000, wall->EvaluatePoint(GkVector2d(farU, railV), q));
        EXPECT_LT((q - GkVector3d(1, 0.5, 0)).Length(), 1e-9);
        // A grid of 11 by 5 points over the whole patch shows that the added part stays in the
        // plane y = 0.5 and does not run past the side edge.
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 4; ++j) {
                GkVector2d const uv(d.GetMin().x + d.GetSize().x * i / 10.0, d.GetMin().y + d.GetSize().y * j / 4.0);
                ASSERT_EQ(1000, wall->EvaluatePoint(uv, q));
                EXPECT_NEAR(0.5, q.y, 1e-6) << i << " " << j;
                EXPECT_GT(q.x, -1e-6);
            }
        ASSERT_NE(nullptr, rail->GetCurve());
        GkExtent1d const range = rail->GetCurve()->GetNaturalInterval();
        GkVector3d r0, r1;
        ASSERT_EQ(1000, rail->GetCurve()->EvaluatePoint(range.GetMin(), r0));
        ASSERT_EQ(1000, rail->GetCurve()->EvaluatePoint(range.GetMax(), r1));
        // Which end of the rail's curve lies at the side edge differs between the cases, so the
        // nearer of the two ends is taken for each target point.
        EXPECT_LT(std::fmin((r0 - GkVector3d(0, 0.5, 0)).Length(), (r1 - GkVector3d(0, 0.5, 0)).Length()), 1e-6);
        EXPECT_LT(std::fmin((r0 - GkVector3d(1, 0.5, 0)).Length(), (r1 - GkVector3d(1, 0.5, 0)).Length()), 1e-9);
        // The geom has to let go of the patch before it is deleted, since the same geom is used
        // again in the next case.
        geom->SetFilletSurface(nullptr);
        delete wall;
    }
    // Without a side edgeuse to reach the extension refuses, and the patch stays.
    GkBSplineSurface* wall = BilinearBicubic(ctx, GkVector3d(1, 0.5, 0), GkVector3d(-0.8, 0, 0), GkVector3d(0, 0, 0.3),
                                             GkVector3d(0, 0, 1), 0, 0, 0, 0);
    geom->SetFilletSurface(wall);
    {
        double t = 0.0;
        // Starting from 1 shows that the refusal itself writes 0.
        int found = 1;
        ReportCapture capture;
        EXPECT_EQ(1006, my_extend_fillet_to_side_edge(ctx, geom, 0, nullptr, nullptr, t, found));
        EXPECT_EQ(0, found);
    }
    // The patch was built with a u range of length 1, and an extension would have changed it.
    EXPECT_NEAR(1.0, wall->GetNaturalUVDomain().GetSize().x, 1e-12);
    geom->SetFilletSurface(nullptr);
    delete wall;
    GkBrep* faces = executive->GetFilletBrep();
    delete executive;
    delete faces;
    delete box;
}

// Rails of r = 0.25 of the floor's two edges at the origin end at
// (0.25, 0.5) and (0.5, 0.25); the arc between them bulges away from the
// concave corner at the origin, so the corner bends it through the point
// where the rails cross, (0.25, 0.25), keeping the arc's UV curve on the
// edge's primary use.
TEST(RailMeetings, AConcaveCornerBendsAnInterpolationThroughTheRailCrossing)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkEdge* alongX = FindEdge(box, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkEdge* alongY = FindEdge(box, GkVector3d(0, 0, 0), GkVector3d(0, 1, 0));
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
    // Opens the protected edge list, so that the test can enter an interpolation in the corner
    // without making the corner's topology.
    class Concave : public GkFilletConcaveNxNCorner {
    public:
        Concave(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive)
            : GkFilletConcaveNxNCorner(context, vertex, nullptr, nullptr, executive, 1e-6, 1e-3)
        {
        }
        void Add(GkFilletEdge* edge) { m_aFilletEdges.Add(edge); }
    } concave(ctx, origin, executive);
    GkFilletBrep* brep = executive->GetPseudoBrep();
    auto vertex = [&](const GkVector3d& p) {
        GkFilletVertex* v = new (brep) GkFilletVertex(brep, nullptr);
        v->SetPoint(p);
        v->SetStatus(GK_FS_PROCESSED);
        return v;
    };
    auto edge = [&](GkFilletVertex* a, GkFilletVertex* b, GkFilletEdgeType type, GkBSplineCurve* curve,
                    GkFilletGeom* geom) {
        GkFilletEdge* e = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, a, b, e, nullptr));
        e->SetFilletEdgeType(type);
        if (curve) {
            e->SetCurve(curve);
            curve->SetOwner(e);
            e->SetInterval(curve->GetNaturalInterval());
        }
        // The geom is set on both uses of the edge, so a walk that arrives by either one finds the
        // patch the rail belongs to.
        if (geom) {
            static_cast<GkFilletEdgeuse*>(e->GetPrimaryEdgeuse())->SetFilletGeom(geom);
            static_cast<GkFilletEdgeuse*>(e->GetPrimaryEdgeuse()->GetMate())->SetFilletGeom(geom);
        }
        return e;
    };
    // Every call makes its own vertices and rails, so the interpolations do not affect each other.
    // The first geom goes with the rail on x = 0.25, which belongs to the fillet along y. That is
    // why the callers pass the geom of s1 first and that of s0 second.
    auto interpolation = [&](GkFilletGeom* g0, GkFilletGeom* g1) {
        GkFilletVertex* v0 = vertex(GkVector3d(0.25, 0.5, 0));
        GkFilletVertex* v1 = vertex(GkVector3d(0.5, 0.25, 0));
        edge(vertex(GkVector3d(0.25, 1, 0)), v0, GK_FE_RAIL, Line(ctx, GkVector3d(0.25, 1, 0), v0->GetPoint()), g0);
        edge(vertex(GkVector3d(1, 0.25, 0)), v1, GK_FE_RAIL, Line(ctx, GkVector3d(1, 0.25, 0), v1->GetPoint()), g1);
        GkFilletEdge* e = edge(v0, v1, GK_FE_RAIL_RAIL_INTERPOLATION, nullptr, nullptr);
        e->SetOriginalFace(floor);
        return e;
    };
    // Takes the smallest distance over 401 samples. This can be slightly more than the true
    // distance, which is why the arc's gap is compared with a tolerance of 1e-4.
    auto nearest = [](const GkCurve* curve, const GkVector3d& p) {
        GkExtent1d const range = curve->GetNaturalInterval();
        double best = 1e20;
        for (int i = 0; i <= 400; ++i) {
            GkVector3d q;
            curve->EvaluatePoint(range.GetMin() + range.GetLength() * i / 400.0, q);
            best = std::fmin(best, (q - p).Length());
        }
        return best;
    };
    GkVector3d const crossing(0.25, 0.25, 0);
    // Without the concave corner the arc stays.
    GkFilletEdge* arc = interpolation(s1->GetFirstFilletGeom(), s0->GetFirstFilletGeom());
    ASSERT_EQ(1000, arc->CalcRailRailInterpolation(ctx, nullptr));
    double const arcGap = nearest(arc->GetCurve(), crossing);
    // The centre (0.5, 0.5) is 0.25 * sqrt(2) = 0.3536 from the crossing. Less the radius of 0.25,
    // this leaves a gap of about 0.1036.
    EXPECT_NEAR(0.25 * (std::sqrt(2.0) - 1.0), arcGap, 1e-4);
    // A plain arc leaves the primary use without a UV curve and does not get the interpolated
    // status. The bent curve below differs in both.
    EXPECT_EQ(nullptr, arc->GetPrimaryEdgeuse()->GetUVTrimCurvePointer());
    EXPECT_NE(GK_FS_INTERPOLATED, arc->GetStatus());
    // With it the curve is remade through the crossing's neighbourhood.
    GkFilletEdge* bent = interpolation(s1->GetFirstFilletGeom(), s0->GetFirstFilletGeom());
    concave.Add(bent);
    ASSERT_EQ(1000, bent->CalcRailRailInterpolation(ctx, &concave));
    EXPECT_EQ(GK_FS_INTERPOLATED, bent->GetStatus());
    ASSERT_NE(nullptr, bent->GetCurve());
    // The check asks for a curve at least 0.02 nearer to the crossing than the arc, so below about
    // 0.0836, and not for one that passes exactly through it.
    EXPECT_LT(nearest(bent->GetCurve(), crossing), arcGap - 0.02);
    GkExtent1d const range = bent->GetCurve()->GetNaturalInterval();
    GkVector3d a, b;
    ASSERT_EQ(1000, bent->GetCurve()->EvaluatePoint(range.GetMin(), a));
    ASSERT_EQ(1000, bent->GetCurve()->EvaluatePoint(range.GetMax(), b));
    // Bending must not move the ends, because the rails on either side still stop at these two
    // points.
    EXPECT_LT((a - GkVector3d(0.25, 0.5, 0)).Length(), 1e-6);
    EXPECT_LT((b - GkVector3d(0.5, 0.25, 0)).Length(), 1e-6);
    for (int i = 0; i <= 8; ++i) {
        GkVector3d q;
        ASSERT_EQ(1000, bent->GetCurve()->EvaluatePoint(range.GetMin() + range.GetLength() * i / 8.0, q));
        EXPECT_NEAR(0.0, q.z, 1e-9);
    }
    GkBSplineCurve* first = bent->GetPrimaryEdgeuse()->GetUVTrimCurvePointer();
    GkBSplineCurve* second = bent->GetOriginalUVCurve();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The edge now has two UV curves, one on its primary use and one as its original UV curve, and
    // they must be separate objects.
    EXPECT_NE(first, second);
    // A vertex whose rails carry two patches has no one solver to bend with.
    GkFilletEdge* shared = interpolation(s1->GetFirstFilletGeom(), s0->GetFirstFilletGeom());
    concave.Add(shared);
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(shared->GetVertex());
    // The start vertex already ends a rail of s1's patch. This second rail, on the same line but
    // carrying the patch of s0, makes the choice of solver ambiguous.
    edge(vertex(GkVector3d(0.25, 0.9, 0)), v0, GK_FE_RAIL, Line(ctx, GkVector3d(0.25, 0.9, 0), v0->GetPoint()),
         s0->GetFirstFilletGeom());
    {
        ReportCapture capture;
        EXPECT_EQ(1001, shared->CalcRailRailInterpolation(ctx, &concave));
        // The failure is reported exactly once, and the checks below show that no arc or UV curve
        // is left on the edge as a half-finished result.
        EXPECT_EQ(1, capture.Count(1001));
    }
    EXPECT_EQ(nullptr, shared->GetCurve());
    EXPECT_EQ(nullptr, shared->GetPrimaryEdgeuse()->GetUVTrimCurvePointer());
    GkBrep* faces = executive->GetFilletBrep();
    delete executive;
    delete faces;
    delete box;
}

} // namespace
