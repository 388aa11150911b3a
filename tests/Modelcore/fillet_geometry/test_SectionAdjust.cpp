// Cross sections adjusted at a corner: the section keeps its own start and
// continues the model edge at its end; the patch's surface is widened.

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

using namespace gktest;

namespace {

// The fixture holds one patch on the saddle z = 0.2 u v and one cross section over it, from (0.2,
// 0, 0) to (0.8, 1, 0.16). The section's end sits on a model edge along v = 1, and that edge gives
// the direction in which an adjusted section should leave.
class SectionAdjust : public ::testing::Test {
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
        geom = solver->GetFirstFilletGeom();
        brep = executive->GetPseudoBrep();
        // No member keeps this surface, since an adjustment may give the patch another one; it is
        // always reached through the patch.
        geom->SetFilletSurface(BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                               GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.2));
        // The model edge lives in a B-rep of its own, apart from the section's, and TearDown
        // deletes it separately.
        sides = new (ctx) GkFilletBrep;
        // The model edge at the end: the saddle's boundary v = 1, (u, 1, 0.2 u).
        GkFilletVertex* s = new (sides) GkFilletVertex(sides, nullptr);
        GkFilletVertex* e = new (sides) GkFilletVertex(sides, nullptr);
        ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(sides, s, e, boundary, nullptr));
        GkBSplineCurve* line = Line(ctx, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0.2));
        boundary->SetCurve(line);
        line->SetOwner(boundary);
        boundary->SetInterval(line->GetNaturalInterval());

        GkFilletVertex* a = new (brep) GkFilletVertex(brep, nullptr);
        b = new (brep) GkFilletVertex(brep, nullptr);
        a->SetPoint(GkVector3d(0.2, 0, 0));
        b->SetPoint(GkVector3d(0.8, 1, 0.16));
        // Type, point class with its edgeuse, and parameter together tell the adjustment which
        // model edge the vertex lies on and where. At parameter 0.8 the line (u, 1, 0.2 u) passes
        // through (0.8, 1, 0.16), which is the vertex's point.
        b->SetFilletVertexType(GK_FV_RAIL_X_EDGEUSE);
        b->SetPointClass((GkPointClassType)108, boundary->GetPrimaryEdgeuse());
        b->SetOriginalTParam(0.8);
        ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, a, b, section, nullptr));
        section->SetFilletEdgeType(GK_FE_CROSS_SECTION);
        // This link ties the section to the patch whose surface the adjustment widens.
        static_cast<GkFilletEdgeuse*>(section->GetPrimaryEdgeuse())->SetFilletGeom(geom);
        // Gives the section its first curve, which the tests then adjust or expect to be kept.
        ASSERT_EQ(1000, section->CalcCrossSection(ctx, nullptr));
    }
    void TearDown() override
    {
        // Whichever surface the patch holds now (the widened one it adopted,
        // or ours), the fixture frees it.
        delete geom->GetFilletSurface();
        // Cleared so that nothing torn down afterwards meets the freed surface.
        geom->SetFilletSurface(nullptr);
        delete sides;
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* geom = nullptr;
    GkFilletBrep* brep = nullptr;
    GkFilletBrep* sides = nullptr;
    GkFilletEdge* boundary = nullptr;
    GkFilletEdge* section = nullptr;
    GkFilletVertex* b = nullptr;
};

// The second pass adjusts the section and surface that the first one left behind, so the domain is
// read anew in each pass and must grow again.
TEST_F(SectionAdjust, TheEndContinuesTheModelEdge)
{
    for (unsigned long continuity : {1ul, 7ul}) {
        SCOPED_TRACE(continuity);
        GkBlendCurveCrossSectionFSG generator(1.0, continuity);
        solver->SetFilletSurfaceGenerator(&generator);
        GkExtent2d const before = geom->GetFilletSurface()->GetNaturalUVDomain();
        // The vertex passed is the section's start, the end that is kept; the other end is bent
        // towards the model edge.
        ASSERT_EQ(1000, section->AdjustCrossSection(ctx, 1e-6, 1.0, section->GetVertex()));
        GkExtent2d const after = geom->GetFilletSurface()->GetNaturalUVDomain();
        // The u range has to grow strictly on both sides.
        EXPECT_LT(after.GetMin().x, before.GetMin().x);
        EXPECT_GT(after.GetMax().x, before.GetMax().x);
        GkCurve* curve = section->GetCurve();
        GkExtent1d const range = curve->GetNaturalInterval();
        GkVector3d s[2], e[2];
        // One derivative is asked for, so index 0 is the point and index 1 the tangent.
        ASSERT_EQ(1000, curve->Evaluate(range.GetMin(), 1, 0, s));
        ASSERT_EQ(1000, curve->Evaluate(range.GetMax(), 1, 1, e));
        EXPECT_LT((s[0] - GkVector3d(0.2, 0, 0)).Length(), 1e-5);
        EXPECT_LT((e[0] - GkVector3d(0.8, 1, 0.16)).Length(), 1e-5);
        // The end leaves along the boundary line's direction (1, 0, 0.2).
        GkVector3d const along(1, 0, 0.2);
        // The cross product's length divided by both lengths is the sine of the angle, so 0 means
        // parallel in either sense, and 1e-3 allows about 0.06 degrees.
        EXPECT_NEAR(0.0, (e[1] * along).Length() / (e[1].Length() * along.Length()), 1e-3);
        // The generator is local to the loop body, so the solver must let go of it before the pass
        // ends.
        solver->SetFilletSurfaceGenerator(nullptr);
    }
}

// With a linear section the call succeeds but changes nothing, and comparing pointers shows that
// neither curve nor surface was even replaced by an equal copy.
TEST_F(SectionAdjust, AChamferKeepsItsSection)
{
    GkLinearCrossSectionFSG generator;
    solver->SetFilletSurfaceGenerator(&generator);
    GkCurve* curve = section->GetCurve();
    GkBSplineSurface* surface = geom->GetFilletSurface();
    ASSERT_EQ(1000, section->AdjustCrossSection(ctx, 1e-6, 1.0, nullptr));
    EXPECT_EQ(curve, section->GetCurve());
    EXPECT_EQ(surface, geom->GetFilletSurface());
    // Detached before the refusal check, and before the local generator goes out of scope ahead of
    // TearDown.
    solver->SetFilletSurfaceGenerator(nullptr);
    // An end on neither a rail nor a model edge has nothing to continue.
    b->SetFilletVertexType(GK_FV_SETBACK);
    ReportCapture capture;
    EXPECT_EQ(1001, section->AdjustCrossSection(ctx, 1e-6, 1.0, section->GetVertex()));
    // A refused adjustment must leave the section's old curve in place.
    EXPECT_EQ(curve, section->GetCurve());
}

} // namespace
