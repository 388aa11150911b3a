// A patch traced again through its processed rail ends: the spine of a
// 10-unit box edge with r = 1 keeps its place.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletGeom.h"
#include "GkFilletLaw.h"
#include "GkFilletStandardSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace gktest;

namespace {

// The picked edge lies where y = 0 meets z = 10, so a ball of radius 1 touching both faces has its
// centre on y = 1, z = 9. The patch is traced once, then again through rail ends at x = 1 and x =
// 9, and the spine must still be that line.
TEST(Retrace, ABoxEdgeSpineIsTracedAgainThroughItsRailEnds)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx, 10.0)));
    ASSERT_TRUE(box);
    GkTA<GkEdge*> edges(0, nullptr, 0);
    box->GetEdges(edges);
    GkEdge* edge = nullptr;
    for (unsigned long i = 0; i < edges.GetSize() && !edge; ++i) {
        GkVector3d const p = edges[i]->GetStartVertex()->GetPoint();
        GkVector3d const q = edges[i]->GetOtherVertex(edges[i]->GetStartVertex())->GetPoint();
        // Each sum of absolute values vanishes only when both end points satisfy the condition, so
        // the edge found lies wholly on y = 0 and z = 10 and runs along x.
        if (std::fabs(p.y) + std::fabs(q.y) < 1e-9 && std::fabs(p.z - 10) + std::fabs(q.z - 10) < 1e-9)
            edge = edges[i];
    }
    ASSERT_TRUE(edge);
    // Created outside the inner block and deleted after it, so the solver and its patch are gone
    // before the B-rep holding their rail edges.
    GkFilletBrep* brep = new (ctx) GkFilletBrep;
    {
        GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 1.0, edge->GetPrimaryEdgeuse(), nullptr);
        GkFilletGeom* geom = solver.GetFirstFilletGeom();
        GkTsectPnt ends[2];
        for (int k = 0; k < 2; ++k) {
            GkExtent2d const d0 = solver.GetSurface(0)->GetNaturalUVDomain();
            GkExtent2d const d1 = solver.GetSurface(1)->GetNaturalUVDomain();
            int found = 0;
            // Solves for the section in the planes x = 1 and x = 9, starting from the middle of
            // each surface's UV domain.
            ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(k ? 9.0 : 1.0, 0, 0), GkVector3d(1, 0, 0), d0, d1,
                                                     0.5 * (d0.GetMin() + d0.GetMax()),
                                                     0.5 * (d1.GetMin() + d1.GetMax()), found, ends[k]));
            ASSERT_EQ(1, found);
        }
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* rail = nullptr;
            ASSERT_EQ(1000, geom->MakeRailEdge(brep, i, rail));
            GkTA<GkEdgeuse*> uses(0, nullptr, 0);
            rail->GetEdgeuses(uses);
            for (unsigned long u = 0; u < 2; ++u) {
                GkFilletVertexuse* vu = static_cast<GkFilletVertexuse*>(uses[u]->GetVertexuse());
                // Both rails get the same two solutions: the first edgeuse's vertex takes the
                // section at x = 1, the second one's the section at x = 9.
                vu->SetTsectPnt(ends[u]);
                static_cast<GkFilletVertex*>(vu->GetVertex())->SetStatus(GK_FS_PROCESSED);
            }
        }
        // The ordinary trace has to run first; the second call then retraces the geometry it made.
        ASSERT_EQ(1000, solver.CalcFilletGeom());
        ASSERT_EQ(1000, geom->ReCalcFilletGeom(0, nullptr, nullptr));
        GkBSplineCurve* centre = geom->GetCenterLineCurve();
        ASSERT_TRUE(centre);
        GkExtent1d const range = centre->GetNaturalInterval();
        for (int k = 0; k <= 10; ++k) {
            GkVector3d p;
            ASSERT_EQ(1000, centre->EvaluatePoint(range.GetMin() + range.GetLength() * k / 10.0, p));
            EXPECT_NEAR(1.0, p.y, 1e-6);
            EXPECT_NEAR(9.0, p.z, 1e-6);
        }
        GkVector3d a, b;
        centre->EvaluatePoint(range.GetMin(), a);
        centre->EvaluatePoint(range.GetMax(), b);
        // The spine's direction is not assumed, so the smaller and larger x are compared. It has
        // to cover 1 to 9 and may run further.
        EXPECT_LE(std::fmin(a.x, b.x), 1.0 + 1e-6);
        EXPECT_GE(std::fmax(a.x, b.x), 9.0 - 1e-6);
        // Without the solver's edge there is no curve to trace along.
        GkFilletGeom orphan(nullptr, GK_FG_NORMAL);
        ReportCapture capture;
        EXPECT_EQ(1006, orphan.ReCalcFilletGeom(0, nullptr, nullptr));
        // This patch has a solver but is a corner, and without a guide curve it is refused as
        // well.
        GkFilletGeom corner(&solver, GK_FG_CORNER);
        EXPECT_EQ(1006, corner.ReCalcFilletGeom(0, nullptr, nullptr));
        delete geom->GetFilletSurface();
    }
    delete brep;
}

// The variable-radius twin: corner patches are traced without extensions, and
// only along a guide.
TEST(Retrace, AVariableRadiusPatchNeedsItsGuide)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx, 10.0)));
    ASSERT_TRUE(box);
    GkTA<GkEdge*> edges(0, nullptr, 0);
    box->GetEdges(edges);
    // Declared before the solver, so it is destroyed after it.
    GkLinearFilletLaw law(1.0, 1.0, nullptr);
    GkVariableRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 0.0, edges[0]->GetPrimaryEdgeuse(), law, 0);
    ReportCapture capture;
    EXPECT_EQ(1006, solver.ReCalcFilletGeom(1, nullptr, nullptr));
    // Both extension flags must read 0 even though the call itself was refused for lack of a
    // guide.
    EXPECT_EQ(0, solver.GetStartExtensionFlag());
    EXPECT_EQ(0, solver.GetEndExtensionFlag());
    // A patch without rails has no rail ends to pass through.
    EXPECT_EQ(1006, solver.ReCalcFilletGeom(1, nullptr, edges[0]->GetCurve()));
    // The capture spans both refused calls, and the text must name the solver's own method as a
    // source.
    EXPECT_NE(std::string::npos, capture.Text().find("GkFilletStandardSolver("));
}

} // namespace
