// Bad input to the fillet geometry, the generators and the executive: each
// call answers its code, reports it, leaks nothing and leaves the model as it was.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepSrfSrf.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace gktest;

namespace {

// Builds one box with a fillet executive, a constant-radius solver and the patch that solver
// starts with, then feeds them calls that lack something they need. The calls sit in a table as
// lambdas sharing one set of output pointers, and a loop runs them in order, comparing the
// returned code, the captured report and the outputs. Because the rows work on the same objects, a
// call that changed something would disturb the rows after it. Later blocks check which source a
// report names and what a refused split hands back. The box is validated last, once the executive
// and its fillet-face B-rep are gone.
TEST(FilletBadInput, EveryRefusalIsClearAndChangesNothing)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    GkEdge* edge = edges[0];
    GkFilletExecutive* executive = new GkFilletExecutive(ctx, box, 0);
    GkConstantRadiusFS* solver =
        new (ctx) GkConstantRadiusFS(ctx, 1e-4, 0.1, 1e-3, 0.25, edge->GetPrimaryEdgeuse(), nullptr);
    // From here the test leaves the solver to the executive: it deletes the executive at the end
    // and never the solver.
    ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
    GkFilletBrep* brep = executive->GetPseudoBrep();
    GkFilletGeom* geom = solver->GetFirstFilletGeom();
    GkFilletVertex* vertex = new (brep) GkFilletVertex(brep, nullptr);
    // Typed as a cross section but given no corner, which is the state the corner geometry row
    // needs.
    GkFilletEdge* cornerless = new (brep) GkFilletEdge(brep, nullptr);
    cornerless->SetFilletEdgeType(GK_FE_CROSS_SECTION);

    // The call is stored, not made, so building the table runs nothing. Each call happens later,
    // inside the capture of its own row.
    struct Row {
        const char* what;
        std::function<long()> call;
        long code;
    };
    // The lambdas capture these by reference and write to the same variables. The loop expects
    // made, curve and surface to be null after each row, so an output left behind shows up at the
    // row that made it.
    GkFilletEdge* made = nullptr;
    GkFilletEdgeuse* use = nullptr;
    GkBSplineCurve* curve = nullptr;
    GkBSplineCurve* uvA = nullptr;
    GkBSplineCurve* uvB = nullptr;
    GkBSplineSurface* surface = nullptr;
    GkFilletSurfaceGenerator base;
    GkCircularCrossSectionFSG circular(0, 1e-6, 0, 0);
    GkTA<GkTsectPnt*> points(ctx);
    // The code belongs to the call and not just to the kind of gap: a null vertex gives 1006 from
    // MakeFilletEdge but 1001 from my_srf_srf_intersection.
    Row const rows[] = {
        {"fillet edge without its end", [&] { return GkFilletEdge::MakeFilletEdge(brep, vertex, nullptr, made, nullptr); }, 1006},
        {"rail edge without a B-rep", [&] { return geom->MakeRailEdge(nullptr, 0, made); }, 1006},
        {"rail use without a vertex", [&] { return geom->MakeRailEdgeuse(brep, 0, nullptr, use, 0, nullptr); }, 1006},
        {"rail point without a surface", [&] { return geom->SetUpRailPoint(0, 0, 0.5, nullptr); }, 1006},
        {"refined fillet point", [&] { return geom->RefineFilletPoint(0, 0); }, 1001},
        {"copy of nothing", [&] { return geom->Copy(nullptr); }, 1006},
        {"division of a missing rail", [&] { return geom->DivideAndCopyRail(1, 2); }, 1006},
        {"gap filler without rails", [&] { return geom->MakeGapFiller(); }, 1006},
        {"face without a surface", [&] { return geom->MakeFaceBrep(box); }, 1006},
        {"boundaries without a surface",
         [&] {
             // The arrays themselves are valid and only their entries are null, so the call is not
             // handed a null array pointer.
             GkBSplineCurve* none[2] = {nullptr, nullptr};
             GkFace* noFaces[2] = {nullptr, nullptr};
             return geom->AdjustCrossSectionalBoundaries(none, noFaces);
         },
         1006},
        {"blending patch without interpolated rails", [&] { return geom->CalcBlendingGeom(); }, 1001},
        {"rail trimming without a surface", [&] { return geom->TrimRailCurves(); }, 1006},
        {"cliff trimming of an ordinary patch", [&] { return geom->TrimCliffRails(); }, 1001},
        {"end curve without rails", [&] { return geom->CreateEndCurve(0, GK_BT_INTERSECTION, nullptr); }, 1006},
        {"re-trace of a corner patch without a guide",
         [&] {
             // The corner type is needed for this one call. The status is kept in a local so that
             // the type can be put back before returning, since the source checks and the split
             // below use the same patch as a normal one.
             geom->SetFilletGeomType(GK_FG_CORNER);
             long const status = geom->ReCalcFilletGeom(0, nullptr, nullptr);
             geom->SetFilletGeomType(GK_FG_NORMAL);
             return status;
         },
         1006},
        {"edge geometry without a corner", [&] { return cornerless->CalcCornerEdgeGeom(1e-4); }, 1006},
        {"intersection from an end only",
         [&] {
             return my_srf_srf_intersection(ctx, nullptr, vertex, nullptr, nullptr, nullptr, 1e-6, 0.3, curve, uvA,
                                            uvB, 0);
         },
         1001},
        {"no solver to register", [&] { return executive->LoadFilletSolver(nullptr); }, 1006},
        {"bevel at a vertex without a corner", [&] { return executive->SetBevelCorner(edge->GetStartVertex()); }, 1006},
        {"base section",
         [&] {
             return base.CreateCrossSection(ctx, nullptr, nullptr, nullptr, nullptr, GkVector3d(0, 0, 0),
                                            GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1e-3, curve);
         },
         1001},
        {"base surface",
         [&] {
             // Gets the same arguments as the circular surface row below, yet the base generator
             // answers 1001 where the circular one answers 1006.
             return base.CreateSurface(*solver, nullptr, nullptr, nullptr, points, nullptr, nullptr, nullptr, nullptr,
                                       surface);
         },
         1001},
        {"circular section about a rail point",
         [&] {
             return circular.CreateCrossSection(ctx, nullptr, nullptr, nullptr, nullptr, GkVector3d(1, 0, 0),
                                                GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1e-3, curve);
         },
         1001},
        {"circular surface without rails",
         [&] {
             return circular.CreateSurface(*solver, nullptr, nullptr, nullptr, points, nullptr, nullptr, nullptr,
                                           nullptr, surface);
         },
         1006},
    };
    for (Row const& row : rows) {
        // A fresh capture for each row, so the count below covers this call's reports and none
        // from earlier rows.
        ReportCapture capture;
        EXPECT_EQ(row.code, row.call()) << row.what;
        // At least one report, not exactly one, so a call may report the same code more than once.
        EXPECT_GE(capture.Count(row.code), 1) << row.what;
        EXPECT_EQ(nullptr, made) << row.what;
        EXPECT_EQ(nullptr, curve) << row.what;
        EXPECT_EQ(nullptr, surface) << row.what;
    }
    // Reports name the family of the code that refused.
    struct Source {
        std::function<long()> call;
        // The names in the table end with an opening parenthesis, so a longer name that merely
        // starts the same way does not match.
        const char* name;
    };
    // The last entry calls a GkCircularCrossSectionFSG but expects GkFilletStandardSolver: the
    // report need not carry the name of the class that was called.
    Source const sources[] = {
        {[&] { return geom->SetUpRailPoint(0, 0, 0.5, nullptr); }, "GkFilletGeom("},
        {[&] { return geom->MakeFaceBrep(box); }, "GkFilletGeom("},
        {[&] { return executive->SetBevelCorner(edge->GetStartVertex()); }, "GkFilletExecutive("},
        {[&] {
             return circular.CreateCrossSection(ctx, nullptr, nullptr, nullptr, nullptr, GkVector3d(1, 0, 0),
                                                GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1e-3, curve);
         },
         "GkFilletStandardSolver("},
    };
    for (Source const& source : sources) {
        ReportCapture capture;
        // The returned code is ignored here because the table above has already checked it for
        // these same calls.
        source.call();
        EXPECT_NE(std::string::npos, capture.Text().find(source.name)) << capture.Text();
    }
    // A split of a patch without rails hands over its new patch and stops.
    {
        ReportCapture capture;
        GkFilletGeom* second = nullptr;
        // A failure code does not mean a null output here: the new patch comes back along with
        // 1006, and the caller has to delete it.
        EXPECT_EQ(1006, geom->TopologySplit(second, GK_FG_NORMAL));
        ASSERT_NE(nullptr, second);
        delete second;
    }
    // After all the refusals the patch still has no rails and refers to no edgeuses.
    EXPECT_EQ(nullptr, geom->GetRail(0));
    EXPECT_EQ(nullptr, geom->GetRail(1));
    EXPECT_EQ(0u, geom->GetReferencedFilletEdgeuses().GetSize());
    // Fetched while the executive still exists, because the pointer is reached through it.
    // Deleting the executive does not delete this B-rep, so it gets its own delete.
    GkBrep* faces = executive->GetFilletBrep();
    delete executive;
    delete faces;
    box->SetEditInProgress(1);
    EXPECT_EQ(1000, box->ValidatePointers());
    // The first three counts are those of a plain box: 6 faces, 12 edges and 8 vertices.
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    delete box;
}

} // namespace
