// Corner edges on model geometry: along a model edge, across a side face,
// and where two fillet surfaces meet.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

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

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace gktest;

namespace {

// Computes the curves of corner edges and compares them with points worked out by hand, on a unit
// box with a constant-radius solver of radius 0.25 on one edge. The fixture builds box, executive,
// solver and a stub corner, and Join makes an edge between two vertices that already have their
// points. A test then sets the inputs its edge type needs, such as an original edge, an original
// face or a fillet patch on both edge uses, before it calls CalcCornerEdgeGeom. The last test
// calls CalcCornerVertGeom instead, which fills in the edge's curve along with the vertex. A call
// that worked returns 1000, a refused one 1001.
class Corner : public GkFilletCorner {
public:
    Corner(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive)
        : GkFilletCorner(context, vertex, nullptr, nullptr, executive, 1e-6, 1e-3)
    {
    }
    virtual int GetCornerType() const { return 10; }
    virtual void GetName(char* buffer) const { std::strcpy(buffer, "Corner"); }
    virtual long MakeCornerTopology() { return 1000; }
};

class CornerEdges : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        edge = edges[0];
        executive = new GkFilletExecutive(ctx, box, 0);
        solver = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.25, edge->GetPrimaryEdgeuse(), nullptr);
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        brep = executive->GetPseudoBrep();
        corner = new Corner(ctx, edge->GetStartVertex(), executive);
    }
    // The fillet brep is fetched while the executive still exists but deleted after it, and the
    // box goes last because the executive was built on it.
    void TearDown() override
    {
        delete corner;
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    // Both vertices are marked processed, so their points count as final. A test that wants a
    // vertex computed has to set it back to unprocessed first. The edge runs from a to b, which
    // the direction checks rely on.
    GkFilletEdge* Join(const GkVector3d& a, const GkVector3d& b, GkFilletEdgeType type)
    {
        GkFilletVertex* va = new (brep) GkFilletVertex(brep, corner);
        GkFilletVertex* vb = new (brep) GkFilletVertex(brep, corner);
        va->SetPoint(a);
        vb->SetPoint(b);
        va->SetStatus(GK_FS_PROCESSED);
        vb->SetStatus(GK_FS_PROCESSED);
        GkFilletEdge* e = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, va, vb, e, corner));
        e->SetFilletEdgeType(type);
        return e;
    }

    // The fraction is mapped onto the curve's natural interval, so 0 is the start and 1 the end
    // whatever the knots are: on an interval from 2 to 6, a fraction of 0.25 evaluates at 3. It
    // serves UV curves too, whose points carry u in x and v in y.
    GkVector3d At(const GkCurve* curve, double fraction)
    {
        GkExtent1d const range = curve->GetNaturalInterval();
        GkVector3d p;
        EXPECT_EQ(1000, curve->EvaluatePoint(range.GetMin() + fraction * range.GetLength(), p));
        return p;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkEdge* edge = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletBrep* brep = nullptr;
    Corner* corner = nullptr;
};

TEST_F(CornerEdges, AnEdgeOnAModelEdgeRunsFromItsStartToItsEnd)
{
    GkCurve* model = edge->GetCurve();
    GkExtent1d const range = edge->GetInterval();
    GkVector3d a, b;
    // The start is taken at 0.75 and the end at 0.25 of the model edge, so the corner edge runs
    // against the model curve. A result that merely kept the model curve's direction would fail
    // the two end checks.
    ASSERT_EQ(1000, model->EvaluatePoint(range.GetMin() + 0.75 * range.GetLength(), a));
    ASSERT_EQ(1000, model->EvaluatePoint(range.GetMin() + 0.25 * range.GetLength(), b));
    GkFilletEdge* e = Join(a, b, GK_FE_ON_EDGE);
    e->SetOriginalEdge(edge);
    ASSERT_EQ(1000, e->CalcCornerEdgeGeom(1e-6));
    ASSERT_NE(nullptr, e->GetCurve());
    EXPECT_LT((At(e->GetCurve(), 0.0) - a).Length(), 1e-9);
    EXPECT_LT((At(e->GetCurve(), 1.0) - b).Length(), 1e-9);
    // The corner edge must hold a curve of its own, not the model edge's pointer, since it covers
    // just half of that curve and runs the other way.
    EXPECT_NE(model, e->GetCurve());
    // A point off the model edge sets the status and refuses.
    GkFilletEdge* off = Join(a + GkVector3d(0.5, 0.5, 0.5), b, GK_FE_ON_EDGE);
    off->SetOriginalEdge(edge);
    ReportCapture capture;
    EXPECT_EQ(1001, off->CalcCornerEdgeGeom(1e-6));
    EXPECT_EQ(GK_FS_POINT_NOT_ON_CURVE, off->GetStatus());
    EXPECT_EQ(nullptr, off->GetCurve());
}

TEST_F(CornerEdges, ATopologicalEdgeCrossesItsSideFaceStraight)
{
    // The face comes from the solver's first edge use, so it is one of the faces beside the
    // filleted edge.
    GkFace* face = solver->GetEdgeuse(0)->GetFace();
    // The ends lie 0.2, 0.3 and 0.7, 0.7 in from the domain's lower corner. The line between them
    // is oblique, so swapped or constant parameters would show.
    GkVector2d const uv0 = face->GetSurface()->GetNaturalUVDomain().GetMin() + GkVector2d(0.2, 0.3);
    GkVector2d const uv1 = uv0 + GkVector2d(0.5, 0.4);
    GkVector3d a, b;
    ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(uv0, a));
    ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(uv1, b));
    GkFilletEdge* e = Join(a, b, GK_FE_TOPO_EDGE_ON_SIDE_FACE);
    e->SetOriginalFace(face);
    // At this point just the start vertex has been given a type, and the edge is refused with a
    // single report. The same edge succeeds once the other end has its type too, so a refusal
    // doesn't stop a later attempt.
    static_cast<GkFilletVertex*>(e->GetVertex())->SetFilletVertexType(GK_FV_RAIL_X_EDGEUSE);
    {
        ReportCapture capture;
        EXPECT_EQ(1001, e->CalcCornerEdgeGeom(1e-6));
        EXPECT_EQ(1, capture.Count(1001));
    }
    static_cast<GkFilletVertex*>(e->GetOtherVertex(e->GetVertex()))->SetFilletVertexType(GK_FV_SETBACK);
    ASSERT_EQ(1000, e->CalcCornerEdgeGeom(1e-6));
    // On a flat face the straight edge passes through the midpoint of its ends, here to rounding
    // error.
    EXPECT_LT((At(e->GetCurve(), 0.5) - 0.5 * (a + b)).Length(), 1e-12);
    GkBSplineCurve* uv = e->GetOriginalUVCurve();
    ASSERT_NE(nullptr, uv);
    // The UV curve is lifted back onto the face and must meet the same midpoint, which ties it to
    // the 3D curve halfway along and not just at the ends.
    GkVector3d q = At(uv, 0.5), p;
    ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(GkVector2d(q.x, q.y), p));
    EXPECT_LT((p - 0.5 * (a + b)).Length(), 1e-6);
}

TEST_F(CornerEdges, TwoFilletsMeetAlongTheirSurfacesIntersection)
{
    GkFilletGeom* g1 = solver->GetFirstFilletGeom();
    // The solver already has one patch. The second one gives the edge a different surface on its
    // other side.
    GkFilletGeom* g2 = new GkFilletGeom(solver, GK_FG_NORMAL);
    solver->AddFilletGeom(g2);
    // The corner heights 0, 0, 0 and 0.2 give the patch z = 0.2 x y over the unit square. The wall
    // is the plane x = 0.5, reaching from -1 to 2 in y and z, so it cuts right across the floor.
    GkBSplineSurface* floor = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                              GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.2);
    GkBSplineSurface* wall = BilinearBicubic(ctx, GkVector3d(0.5, -1, -1), GkVector3d(0, 3, 0), GkVector3d(0, 0, 3),
                                             GkVector3d(1, 0, 0), 0.0, 0.0, 0.0, 0.0);
    g1->SetFilletSurface(floor);
    g2->SetFilletSurface(wall);
    // Both surfaces hold x = 0.5, z = 0.1 y.
    GkFilletEdge* e = Join(GkVector3d(0.5, 0.1, 0.01), GkVector3d(0.5, 0.9, 0.09), GK_FE_FILLET_X_FILLET);
    // The two surfaces reach the calculation through the edge uses: one patch on the primary use,
    // the other on its mate.
    static_cast<GkFilletEdgeuse*>(e->GetPrimaryEdgeuse())->SetFilletGeom(g1);
    static_cast<GkFilletEdgeuse*>(e->GetPrimaryEdgeuse()->GetMate())->SetFilletGeom(g2);
    ASSERT_EQ(1000, e->CalcCornerEdgeGeom(1e-6));
    ASSERT_NE(nullptr, e->GetCurve());
    // Points inside the curve are checked against the line's equations and not against a position,
    // because the parameter along a traced curve need not be proportional to length.
    for (double f : {0.0, 0.3, 1.0}) {
        GkVector3d const p = At(e->GetCurve(), f);
        EXPECT_NEAR(0.5, p.x, 1e-6);
        EXPECT_NEAR(0.1 * p.y, p.z, 1e-6);
    }
    EXPECT_LT((At(e->GetCurve(), 0.0) - GkVector3d(0.5, 0.1, 0.01)).Length(), 1e-6);
    EXPECT_LT((At(e->GetCurve(), 1.0) - GkVector3d(0.5, 0.9, 0.09)).Length(), 1e-6);
    EXPECT_NE(nullptr, e->GetPrimaryEdgeuse()->GetUVTrimCurvePointer());
    EXPECT_NE(nullptr, e->GetPrimaryEdgeuse()->GetMate()->GetUVTrimCurvePointer());
    // Each patch must list its own edge use once, so that the new edge becomes part of the patch's
    // boundary.
    EXPECT_EQ(1u, g1->GetSideFilletEdgeuses().GetSize());
    EXPECT_EQ(1u, g2->GetSideFilletEdgeuses().GetSize());
    delete floor;
    delete wall;
}

// The vertex at the far end of a fillet-fillet curve traced from a processed
// vertex towards the filleted vertex:
// the edge gets the curve, turned to run from its start to its end.
TEST_F(CornerEdges, AFilletFilletVertexTakesTheFarEndOfTheCurve)
{
    GkFilletGeom* g1 = solver->GetFirstFilletGeom();
    GkFilletGeom* g2 = new GkFilletGeom(solver, GK_FG_NORMAL);
    solver->AddFilletGeom(g2);
    GkBSplineSurface* floor = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                              GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.2);
    GkBSplineSurface* wall = BilinearBicubic(ctx, GkVector3d(0.5, -1, -1), GkVector3d(0, 3, 0), GkVector3d(0, 0, 3),
                                             GkVector3d(1, 0, 0), 0.0, 0.0, 0.0, 0.0);
    g1->SetFilletSurface(floor);
    g2->SetFilletSurface(wall);
    // The origin is only a placeholder for the start vertex. It isn't on the wall, so the vertex
    // has to move to pass the checks.
    GkFilletEdge* e = Join(GkVector3d(0, 0, 0), GkVector3d(0.5, 0.1, 0.01), GK_FE_FILLET_X_FILLET);
    GkFilletVertex* x = static_cast<GkFilletVertex*>(e->GetVertex());
    // Join marked this vertex processed, and CalcCornerVertGeom leaves processed vertices as they
    // are. Without the reset nothing would be computed.
    x->SetStatus(GK_FS_UNPROCESSED);
    x->SetFilletVertexType(GK_FV_FILLET_X_FILLET);
    static_cast<GkFilletEdgeuse*>(e->GetPrimaryEdgeuse())->SetFilletGeom(g1);
    static_cast<GkFilletEdgeuse*>(e->GetPrimaryEdgeuse()->GetMate())->SetFilletGeom(g2);
    ASSERT_EQ(1000, x->CalcCornerVertGeom());
    ASSERT_EQ(1, x->IsProcessed());
    // Traced from the processed end towards the filleted vertex at the origin:
    // the curve's far end is where the floor patch ends, at y = 0.
    ASSERT_LT(edge->GetStartVertex()->GetPoint().Length(), 1e-12);
    // At y = 0 the line x = 0.5, z = 0.1 y leaves the floor patch, which gives (0.5, 0, 0),
    // although the wall goes on to y = -1.
    EXPECT_LT((x->GetPoint() - GkVector3d(0.5, 0.0, 0.0)).Length(), 1e-6);
    ASSERT_NE(nullptr, e->GetCurve());
    // The edge starts at x: its curve starts at x's end.
    EXPECT_LT((At(e->GetCurve(), 0.0) - x->GetPoint()).Length(), 1e-6);
    // The edge is finished as well, without a call to CalcCornerEdgeGeom.
    EXPECT_EQ(GK_FS_PROCESSED, e->GetStatus());
    delete floor;
    delete wall;
}

} // namespace
