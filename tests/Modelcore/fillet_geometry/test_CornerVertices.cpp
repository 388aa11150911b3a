// Corner vertex geometry on one convex edge of the unit box, r = 0.25:
// vertices at model vertices, from their mates, set back along the edge and
// on the edge's cross section; and the dispatch by type.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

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

// Places corner vertices on a filleted edge of the unit box and checks where they land, and which
// ones the dispatch leaves alone. RailEnd makes a vertex on a face and attaches a rail edge use of
// the solver's patch to it, which is how the vertex calculation finds the patch. The tests then
// call CalcCornerVertGeom, or CalcMateVert for a vertex placed from its mate, and AlongEdge turns
// the resulting point into a distance from the edge and a position along it. The stub corner opens
// up the set-back distance, which the set-back vertices read.
class Corner : public GkFilletCorner {
public:
    Corner(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive)
        : GkFilletCorner(context, vertex, nullptr, nullptr, executive, 1e-6, 1e-3)
    {
    }
    virtual int GetCornerType() const { return 3; }
    virtual void GetName(char* buffer) const { std::strcpy(buffer, "Corner"); }
    virtual long MakeCornerTopology() { return 1000; }
    void SetSetBack(double d) { m_dSetBackDist = d; }
};

class CornerVertices : public ::testing::Test {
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
        geom = solver->GetFirstFilletGeom();
        brep = executive->GetPseudoBrep();
        start = edge->GetStartVertex();
        corner = new Corner(ctx, start, executive);
        face = solver->GetEdgeuse(0)->GetFace();
    }
    // The executive goes before the fillet brep taken from it, and both go before the box they
    // were built from.
    void TearDown() override
    {
        delete corner;
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    // A corner vertex on a face where rail 0 of the patch ends.
    GkFilletVertex* RailEnd(GkFilletVertexType type, GkFace* on)
    {
        GkFilletVertex* v = new (brep) GkFilletVertex(brep, corner);
        v->SetFilletVertexType(type);
        v->SetPointClass(GK_POINT_ON_FACE, on);
        GkFilletEdgeuse* use = nullptr;
        // The rail use must end at v. A set-back vertex that has a corner but no rail is refused
        // with 1001, as the last test shows.
        EXPECT_EQ(1000, geom->MakeRailEdgeuse(brep, 0, v, use, 1, nullptr));
        return v;
    }

    // Distance of p from the filleted edge's line, and its parameter along it.
    void AlongEdge(const GkVector3d& p, double& distance, double& along)
    {
        GkVector3d const a = start->GetPoint();
        GkVector3d const b = edge->GetOtherVertex(start)->GetPoint();
        // The direction has unit length, so the dot product below is a true length. With an edge
        // from the origin along z and p = (0.25, 0, 0.3), along is 0.3 and the remainder (0.25, 0,
        // 0) gives a distance of 0.25.
        GkVector3d const d = (b - a) / (b - a).Length();
        along = (p - a).Dot(d);
        distance = (p - a - along * d).Length();
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkEdge* edge = nullptr;
    GkVertex* start = nullptr;
    GkFace* face = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* geom = nullptr;
    GkFilletBrep* brep = nullptr;
    Corner* corner = nullptr;
};

TEST_F(CornerVertices, TheDispatchLeavesProcessedMateAndUnsetVerticesAlone)
{
    // For these types the call reports success without doing anything, so a caller can't take 1000
    // to mean that the vertex now has a point. The status tells.
    for (GkFilletVertexType type : {GK_FV_MATE, GK_FV_UNSET, GK_FV_SPLIT}) {
        GkFilletVertex* v = new (brep) GkFilletVertex(brep, corner);
        v->SetFilletVertexType(type);
        // This point is far from the unit box, so any computed position would differ from it.
        v->SetPoint(GkVector3d(7, 8, 9));
        EXPECT_EQ(1000, v->CalcCornerVertGeom());
        EXPECT_EQ(GK_FS_UNPROCESSED, v->GetStatus());
        EXPECT_EQ(0.0, (v->GetPoint() - GkVector3d(7, 8, 9)).Length());
    }
    GkFilletVertex* done = new (brep) GkFilletVertex(brep, corner);
    done->SetFilletVertexType(GK_FV_ON_VERTEX);
    done->SetStatus(GK_FS_PROCESSED);
    // The vertex has all it needs to be computed, and doing so would replace the marker point by
    // the model vertex's. The processed status alone must prevent that.
    done->SetPointClass(GK_POINT_ON_VERTEX, start);
    done->SetPoint(GkVector3d(7, 8, 9));
    EXPECT_EQ(1000, done->CalcCornerVertGeom());
    EXPECT_EQ(0.0, (done->GetPoint() - GkVector3d(7, 8, 9)).Length());
}

TEST_F(CornerVertices, AVertexOnAModelVertexTakesItsPoint)
{
    GkFilletVertex* v = new (brep) GkFilletVertex(brep, corner);
    v->SetFilletVertexType(GK_FV_ON_VERTEX);
    // The edge's far vertex is used on purpose. The corner sits at the start vertex, so a result
    // taken from the corner and not from the point class would be one edge length off.
    v->SetPointClass(GK_POINT_ON_VERTEX, edge->GetOtherVertex(start));
    ASSERT_EQ(1000, v->CalcCornerVertGeom());
    EXPECT_EQ(1, v->IsProcessed());
    EXPECT_EQ(0.0, (v->GetPoint() - edge->GetOtherVertex(start)->GetPoint()).Length());
}

TEST_F(CornerVertices, AMateVertexIsPlacedFromItsMatesRecord)
{
    // The mate is never computed itself. It supplies the vertex use at the rail's end, whose
    // record the test fills in by hand.
    GkFilletVertex* mate = RailEnd(GK_FV_SETBACK, face);
    GkFilletVertexuse* use = static_cast<GkFilletVertexuse*>(mate->GetVUAtRailEnd(geom, nullptr));
    ASSERT_NE(nullptr, use);
    // The record keeps its UV points by rail, so the slot has to be the rail that lies on this
    // face. The check on k comes before it is used as an index.
    unsigned long const k = solver->FindIndexOfRailOnFace(face);
    ASSERT_LE(k, 1u);
    GkVector2d const uv = face->GetSurface()->GetNaturalUVDomain().GetMin() + GkVector2d(0.5, 0.5);
    use->GetTsectPnt()->m_vUV[k][0] = uv;
    GkFilletVertex* v = new (brep) GkFilletVertex(brep, corner);
    v->SetFilletVertexType(GK_FV_MATE);
    v->SetPointClass(GK_POINT_ON_FACE, face);
    v->SetMate(0, mate);
    // CalcMateVert is called directly because the dispatch skips vertices of the mate type.
    ASSERT_EQ(1000, v->CalcMateVert());
    GkVector3d expected;
    ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(uv, expected));
    EXPECT_LT((v->GetPoint() - expected).Length(), 1e-12);
    // The UV point is taken over unchanged, hence the exact comparison.
    EXPECT_EQ(uv.x, v->GetOriginalUV().x);
    EXPECT_EQ(1, v->IsProcessed());
}

TEST_F(CornerVertices, SetBackAndCrossSectionVerticesLieOnTheRollingBallsSection)
{
    // Zero puts the section at the corner's vertex, and 0.3 puts it further along the edge.
    for (double setBack : {0.0, 0.3}) {
        SCOPED_TRACE(setBack);
        corner->SetSetBack(setBack);
        // Each pass needs a new vertex, since the one from the pass before is processed and would
        // be left alone.
        GkFilletVertex* v = RailEnd(GK_FV_SETBACK, face);
        ASSERT_EQ(1000, v->CalcCornerVertGeom());
        ASSERT_EQ(1, v->IsProcessed());
        double distance = 0.0, along = 0.0;
        AlongEdge(v->GetPoint(), distance, along);
        // A ball of radius 0.25 touching two perpendicular faces meets each of them 0.25 from
        // their common edge, because r / tan(45°) = r. The set-back moves the section along the
        // edge but doesn't change this distance.
        EXPECT_NEAR(0.25, distance, 1e-6);
        EXPECT_NEAR(setBack, along, 1e-6);
        // On its face: the point-class face's surface passes through it.
        GkVector3d const p = v->GetPoint();
        GkVector3d q;
        ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(v->GetOriginalUV(), q));
        EXPECT_LT((p - q).Length(), 1e-12);
    }
    // The corner still has the set-back of 0.3 from the last pass. The expected position of 0
    // along the edge shows that a cross-section vertex doesn't use it.
    GkFilletVertex* v = RailEnd(GK_FV_ON_CROSS_SECTION, face);
    ASSERT_EQ(1000, v->CalcCornerVertGeom());
    ASSERT_EQ(1, v->IsProcessed());
    double distance = 0.0, along = 0.0;
    AlongEdge(v->GetPoint(), distance, along);
    EXPECT_NEAR(0.25, distance, 1e-6);
    EXPECT_NEAR(0.0, along, 1e-6);
}

TEST_F(CornerVertices, VerticesWithoutTheirPiecesAreRefused)
{
    ReportCapture capture;
    // The pieces are added one at a time: no corner gives 1006, and a corner without a rail ending
    // at the vertex gives 1001.
    GkFilletVertex* lone = new (brep) GkFilletVertex(brep, nullptr);
    lone->SetFilletVertexType(GK_FV_SETBACK);
    EXPECT_EQ(1006, lone->CalcCornerVertGeom());
    lone->SetFilletCorner(corner);
    EXPECT_EQ(1001, lone->CalcCornerVertGeom());
    lone->SetFilletVertexType(GK_FV_MATE);
    // A mate vertex with no mate set gives 1006. After all three refusals the vertex must still
    // count as unprocessed, so that it can be computed later.
    EXPECT_EQ(1006, lone->CalcMateVert());
    EXPECT_EQ(GK_FS_UNPROCESSED, lone->GetStatus());
}

} // namespace
