// Cross-section edges across a patch: their UV curves on the patches on both
// sides and their curves on the fillet surface; and the fillet end's refusals.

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
#include <cstring>

using namespace gktest;

namespace {

class OpenCorner : public GkFilletCorner {
public:
    OpenCorner(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive)
        : GkFilletCorner(context, vertex, nullptr, nullptr, executive, 1e-5, 1e-3)
    {
    }
    virtual int GetCornerType() const { return 1; }
    virtual void GetName(char* buffer) const { std::strcpy(buffer, "OpenCorner"); }
    virtual long MakeCornerTopology() { return 1000; }
};

class CrossSectionEdges : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        executive = new GkFilletExecutive(ctx, box, 0);
        solver = new (ctx) GkConstantRadiusFS(ctx, 1e-5, 0.1, 1e-3, 0.25, edges[0]->GetPrimaryEdgeuse(), nullptr);
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        first = solver->GetFirstFilletGeom();
        second = new GkFilletGeom(solver, GK_FG_NORMAL);
        solver->AddFilletGeom(second);
        brep = executive->GetPseudoBrep();
        for (GkBSplineSurface*& s : surfaces)
            s = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.2);
        first->SetFilletSurface(surfaces[0]);
        second->SetFilletSurface(surfaces[1]);
    }
    void TearDown() override
    {
        delete surfaces[0];
        delete surfaces[1];
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    GkFilletEdge* Section(double u0, double u1)
    {
        GkFilletVertex* a = new (brep) GkFilletVertex(brep, nullptr);
        GkFilletVertex* b = new (brep) GkFilletVertex(brep, nullptr);
        a->SetPoint(GkVector3d(u0, 0, 0));
        b->SetPoint(GkVector3d(u1, 1, 0.2 * u1));
        GkFilletEdge* edge = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, a, b, edge, nullptr));
        edge->SetFilletEdgeType(GK_FE_CROSS_SECTION);
        return edge;
    }

    static double Worst(const GkCurve& curve, const GkSurface& surface)
    {
        double worst = 0.0;
        GkExtent1d const range = curve.GetNaturalInterval();
        for (int i = 0; i <= 8; ++i) {
            GkVector3d p;
            EXPECT_EQ(1000, curve.EvaluatePoint(range.GetMin() + range.GetLength() * i / 8.0, p));
            worst = std::fmax(worst, DistanceToSurface(surface, p));
        }
        return worst;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* first = nullptr;
    GkFilletGeom* second = nullptr;
    GkFilletBrep* brep = nullptr;
    GkBSplineSurface* surfaces[2] = {nullptr, nullptr};
};

TEST_F(CrossSectionEdges, AnIsoSectionIsAStraightUVLineOnBothPatches)
{
    GkFilletEdge* edge = Section(0.5, 0.5);
    GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse());
    GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(primary->GetMate());
    primary->SetFilletGeom(first);
    mate->SetFilletGeom(second);
    ASSERT_EQ(1000, edge->CalcCrossSection(ctx, nullptr));
    ASSERT_NE(nullptr, edge->GetCurve());
    EXPECT_LT(Worst(*edge->GetCurve(), *surfaces[0]), 1e-5);
    for (GkFilletEdgeuse* use : {primary, mate}) {
        GkBSplineCurve* uv = use->GetUVTrimCurvePointer();
        ASSERT_NE(nullptr, uv);
        GkExtent1d const range = uv->GetNaturalInterval();
        GkVector3d a, b;
        ASSERT_EQ(1000, uv->EvaluatePoint(range.GetMin(), a));
        ASSERT_EQ(1000, uv->EvaluatePoint(range.GetMax(), b));
        EXPECT_NEAR(0.5, a.x, 1e-9);
        EXPECT_NEAR(0.5, b.x, 1e-9);
        EXPECT_NEAR(0.0, a.y, 1e-9);
        EXPECT_NEAR(1.0, b.y, 1e-9);
    }
    ASSERT_EQ(1u, first->GetSideFilletEdgeuses().GetSize());
    EXPECT_EQ(primary, first->GetSideFilletEdgeuses()[0]);
    ASSERT_EQ(1u, second->GetSideFilletEdgeuses().GetSize());
    EXPECT_EQ(mate, second->GetSideFilletEdgeuses()[0]);
}

TEST_F(CrossSectionEdges, AnObliqueSectionStaysOnTheSurface)
{
    GkFilletEdge* edge = Section(0.2, 0.8);
    GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse());
    primary->SetFilletGeom(first);
    ASSERT_EQ(1000, edge->CalcCrossSection(ctx, nullptr));
    EXPECT_LT(Worst(*edge->GetCurve(), *surfaces[0]), 1e-5);
    EXPECT_NE(nullptr, primary->GetUVTrimCurvePointer());
    EXPECT_EQ(nullptr, primary->GetMate()->GetUVTrimCurvePointer());
    GkExtent1d const range = edge->GetCurve()->GetNaturalInterval();
    GkVector3d s, e;
    ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(range.GetMin(), s));
    ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(range.GetMax(), e));
    EXPECT_LT((s - GkVector3d(0.2, 0, 0)).Length(), 1e-6);
    EXPECT_LT((e - GkVector3d(0.8, 1, 0.16)).Length(), 1e-6);
}

TEST_F(CrossSectionEdges, FilletEndsNeedACornerAndEndsOnSideEdges)
{
    GkTA<GkVertex*> vertices(ctx);
    box->GetVertices(vertices);
    OpenCorner corner(ctx, vertices[0], executive);
    GkFilletEdge* edge = Section(0.5, 0.5);
    edge->SetFilletEdgeType(GK_FE_FILLET_END);
    static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse())->SetFilletGeom(first);
    ReportCapture capture;
    EXPECT_EQ(1006, edge->CalcFilletEnd(ctx, nullptr));
    EXPECT_EQ(1001, edge->CalcFilletEnd(ctx, &corner));
    GkFilletVertex* a = static_cast<GkFilletVertex*>(edge->GetVertex());
    GkFilletVertex* b = static_cast<GkFilletVertex*>(edge->GetOtherVertex(a));
    a->SetStatus(GK_FS_PROCESSED);
    b->SetStatus(GK_FS_PROCESSED);
    // On the surface but not on a side edge.
    EXPECT_EQ(1001, edge->CalcFilletEnd(ctx, &corner));
    EXPECT_EQ(nullptr, edge->GetCurve());
    EXPECT_EQ(2, capture.Count(1001));
    // Through the corner's dispatch, with the corner's own context.
    edge->SetFilletCorner(&corner);
    EXPECT_EQ(1001, edge->CalcCornerEdgeGeom(1e-5));
}

} // namespace
