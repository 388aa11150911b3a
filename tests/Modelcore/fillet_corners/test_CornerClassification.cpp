// The corner factory on small solids and sheets: the class chosen by the
// number of filleted edges among the edges at the vertex, the chamfer flag,
// the tolerances, the tangency test of single fillets and the walk around a
// damaged vertex.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletStandardSolver.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace gktest;

namespace {

GkVertex* VertexAt(GkBrep* brep, GkVector3d const& p)
{
    GkTA<GkVertex*> vertices(0, nullptr, 0);
    brep->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if ((vertices[i]->GetPoint() - p).Length() < 1e-9)
            return vertices[i];
    return nullptr;
}

GkEdge* EdgeBetween(GkBrep* brep, GkVector3d const& a, GkVector3d const& b)
{
    GkTA<GkEdge*> edges(0, nullptr, 0);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVector3d const p = edges[i]->GetStartVertex()->GetPoint();
        GkVector3d const q = edges[i]->GetOtherVertex(edges[i]->GetStartVertex())->GetPoint();
        if (((p - a).Length() < 1e-9 && (q - b).Length() < 1e-9) ||
            ((p - b).Length() < 1e-9 && (q - a).Length() < 1e-9))
            return edges[i];
    }
    return nullptr;
}

// The first use of the edge that starts at the vertex.
GkEdgeuse* UseFrom(GkEdge* edge, GkVertex* vertex)
{
    GkTA<GkEdgeuse*> uses(0, nullptr, 0);
    edge->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (uses[i]->GetVertexuse()->GetVertex() == vertex)
            return uses[i];
    return nullptr;
}

// Three faces of the unit cube around (1, 0, 0): a sheet whose vertex there
// has no open edge.
TopoImageSpec CubeCornerSheetSpec(GkContext const& context)
{
    TopoImageSpec spec;
    for (int i = 0; i < 8; ++i)
        spec.points.push_back(GkVector3d(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    std::vector<std::vector<int>> const faces = {{0, 2, 3, 1}, {0, 1, 5, 4}, {1, 3, 7, 5}};
    for (auto const& f : faces)
        AddRingEdges(context, spec, f);
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return spec;
}

// A model with an executive holding one real constant-radius solver per
// filleted edge, and the filleted edgeuses at a vertex as the executive
// collects them: the solver's uses that start there.
struct Rounding {
    GkContext& ctx;
    GkBrep* model;
    GkFilletExecutive* executive;
    GkFilletSurfaceGenerator* linear;
    std::vector<GkFilletSolver*> solvers;

    Rounding(GkContext& context, GkBrep* brep)
        : ctx(context), model(brep), executive(new GkFilletExecutive(context, brep, 0)),
          linear(new (context) GkLinearCrossSectionFSG())
    {
    }
    ~Rounding()
    {
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete linear;
        delete model;
    }
    GkFilletSolver* Fillet(GkEdge* edge, double approximationTol = 1e-6, double tangencyTol = 1e-3,
                           int chamfer = 0)
    {
        GkEdgeuse* use = GkFilletExecutive::GetFilletEdgeuse(edge, 2.0 * 3.141592653589793 / 180.0);
        if (!use)
            use = edge->GetPrimaryEdgeuse();
        GkFilletSolver* solver = new (ctx) GkConstantRadiusFS(ctx, approximationTol, 0.1, tangencyTol, 0.1, use, nullptr);
        if (chamfer)
            solver->SetFilletSurfaceGenerator(linear);
        EXPECT_EQ(1000, executive->LoadFilletSolver(solver));
        solvers.push_back(solver);
        return solver;
    }
    GkTA<GkEdgeuse*>* Filleted(GkVertex* vertex)
    {
        GkTA<GkEdgeuse*>* list = new (ctx) GkTA<GkEdgeuse*>(ctx);
        for (GkFilletSolver* solver : solvers)
            for (unsigned long k = 0; k < 2; ++k) {
                GkEdgeuse* use = solver->GetEdgeuse(k);
                if (use && use->GetVertexuse()->GetVertex() == vertex) {
                    list->Add(use);
                    break;
                }
            }
        return list;
    }
    // The corner, or null (the caller's list then freed here).
    std::unique_ptr<GkFilletCorner> Create(GkVertex* vertex)
    {
        GkTA<GkEdgeuse*>* list = Filleted(vertex);
        GkFilletCorner* corner = GkFilletCorner::Create(ctx, vertex, list, executive);
        if (!corner)
            delete list;
        return std::unique_ptr<GkFilletCorner>(corner);
    }
};

GkVector3d const kCorner(1, 1, 1);
GkVector3d const kNeighbours[3] = {GkVector3d(0, 1, 1), GkVector3d(1, 0, 1), GkVector3d(1, 1, 0)};

TEST(CornerClassification, CubeCornerByItsFilletedEdges)
{
    struct Row {
        int filleted;
        int chamfer;
        int type;
    } const rows[] = {{1, 0, 10}, {2, 0, 5}, {3, 0, 12}, {1, 1, 10}, {2, 1, 5}, {3, 1, 12}};
    for (Row const& row : rows) {
        GkContext ctx{1000, 200, 200, 200};
        Rounding r(ctx, box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
        GkVertex* v = VertexAt(r.model, kCorner);
        ASSERT_NE(nullptr, v);
        // The tolerances are the smallest over the fillets, whichever
        // solver holds them.
        double const approximation[3] = {2e-6, 1e-6, 3e-6};
        double const tangency[3] = {2e-3, 3e-3, 1e-3};
        for (int k = 0; k < row.filleted; ++k)
            r.Fillet(EdgeBetween(r.model, kCorner, kNeighbours[k]), approximation[k], tangency[k], row.chamfer);
        std::unique_ptr<GkFilletCorner> corner = r.Create(v);
        ASSERT_NE(nullptr, corner) << row.filleted;
        EXPECT_EQ(row.type, corner->GetCornerType()) << row.filleted;
        EXPECT_EQ(row.chamfer, corner->IsChamferCorner()) << row.filleted;
        EXPECT_EQ(row.filleted == 1 ? 2e-6 : 1e-6, corner->GetApproximationTol()) << row.filleted;
        EXPECT_EQ(row.filleted < 3 ? 2e-3 : 1e-3, corner->GetTangencyTol()) << row.filleted;
        // Every edge at the vertex once, led by the first filleted edgeuse.
        GkTA<GkEdgeuse*>* around = corner->GetEdgeusesAroundVertex();
        ASSERT_EQ(3ul, around->GetSize());
        EXPECT_EQ((*corner->GetFilletedEdgeuses())[0], (*around)[0]);
        EXPECT_NE((*around)[0]->GetEdge(), (*around)[1]->GetEdge());
        EXPECT_NE((*around)[1]->GetEdge(), (*around)[2]->GetEdge());
        EXPECT_NE((*around)[0]->GetEdge(), (*around)[2]->GetEdge());
        for (unsigned long i = 0; i < corner->GetFilletedEdgeuses()->GetSize(); ++i) {
            unsigned long index = 0;
            EXPECT_TRUE(around->FindElement((*corner->GetFilletedEdgeuses())[i], index));
        }
    }
}

TEST(CornerClassification, ASingleFilletOnASheetIsAnNx1CornerInsideAndOpenAtTheBoundary)
{
    GkContext ctx{1000, 200, 200, 200};
    Rounding r(ctx, BuildBrep(ctx, CubeCornerSheetSpec(ctx)));
    ASSERT_NE(nullptr, r.model);
    r.Fillet(EdgeBetween(r.model, GkVector3d(1, 0, 0), GkVector3d(1, 0, 1)));
    std::unique_ptr<GkFilletCorner> inner = r.Create(VertexAt(r.model, GkVector3d(1, 0, 0)));
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(10, inner->GetCornerType());
    EXPECT_EQ(3ul, inner->GetEdgeusesAroundVertex()->GetSize());
    std::unique_ptr<GkFilletCorner> rim = r.Create(VertexAt(r.model, GkVector3d(1, 0, 1)));
    ASSERT_NE(nullptr, rim);
    EXPECT_EQ(1, rim->GetCornerType());
    EXPECT_EQ(3ul, rim->GetEdgeusesAroundVertex()->GetSize());
}

TEST(CornerClassification, AllEdgesAtAReflexFaceCornerGiveTheConcaveCornerUnlessChamfered)
{
    // The L block's vertex (1, 1, 0): the bottom face turns through 270
    // degrees there.
    for (int chamfer = 0; chamfer < 2; ++chamfer) {
        GkContext ctx{1000, 200, 200, 200};
        Rounding r(ctx, BuildBrep(ctx, LBlockSpec(ctx)));
        ASSERT_NE(nullptr, r.model);
        GkVector3d const v(1, 1, 0);
        GkVector3d const ends[3] = {GkVector3d(2, 1, 0), GkVector3d(1, 2, 0), GkVector3d(1, 1, 1)};
        for (GkVector3d const& e : ends)
            r.Fillet(EdgeBetween(r.model, v, e), 1e-6, 1e-3, chamfer);
        std::unique_ptr<GkFilletCorner> corner = r.Create(VertexAt(r.model, v));
        ASSERT_NE(nullptr, corner);
        EXPECT_EQ(chamfer ? 12 : 13, corner->GetCornerType());
        EXPECT_EQ(chamfer, corner->IsChamferCorner());
    }
}

TEST(CornerClassification, Nx1DegeneracyAnswersForTangentSideFaces)
{
    // The centre of a flat 2 x 2 sheet: the faces beside any edge there are
    // tangent (no solver can round it, so the list is made by hand); at a
    // cube corner they are not.
    GkContext ctx{1000, 200, 200, 200};
    Rounding flat(ctx, BuildBrep(ctx, QuadSheetSpec(ctx, 2)));
    GkVertex* centre = VertexAt(flat.model, GkVector3d(1, 1, 0));
    GkEdgeuse* use = UseFrom(EdgeBetween(flat.model, GkVector3d(1, 1, 0), GkVector3d(2, 1, 0)), centre);
    ASSERT_NE(nullptr, use);
    EXPECT_EQ(1, GkFilletNx1Corner::CheckNx1Degeneracy(centre, use));
    GkTA<GkEdgeuse*>* list = new (ctx) GkTA<GkEdgeuse*>(ctx);
    list->Add(use);
    std::unique_ptr<GkFilletCorner> corner(GkFilletCorner::Create(ctx, centre, list, flat.executive));
    ASSERT_NE(nullptr, corner);
    EXPECT_EQ(2, corner->GetCornerType());
    EXPECT_EQ(1, corner->IsDegenerateCorner());
    EXPECT_EQ(4ul, corner->GetEdgeusesAroundVertex()->GetSize());

    GkContext ctx2{1000, 200, 200, 200};
    GkBrep* cube = box(ctx2, GkVector3d(0.5, 0.5, 0.5), 1.0);
    GkVertex* v = VertexAt(cube, kCorner);
    EXPECT_EQ(0, GkFilletNx1Corner::CheckNx1Degeneracy(v, UseFrom(EdgeBetween(cube, kCorner, kNeighbours[0]), v)));
    delete cube;
}

TEST(CornerClassification, ASideThatCannotBeEvaluatedProvesNoTangency)
{
    // Without its curve the side edge fails to evaluate: the fillet keeps an
    // Nx1 corner instead of collapsing as a degenerate one.
    GkContext ctx{1000, 200, 200, 200};
    Rounding flat(ctx, BuildBrep(ctx, QuadSheetSpec(ctx, 2)));
    GkVertex* centre = VertexAt(flat.model, GkVector3d(1, 1, 0));
    GkEdgeuse* use = UseFrom(EdgeBetween(flat.model, GkVector3d(1, 1, 0), GkVector3d(2, 1, 0)), centre);
    GkEdge* side = use->GetCWEdgeuse()->GetEdge();
    GkCurve* curve = side->GetCurve();
    side->SetCurve(nullptr);
    ReportCapture reports;
    EXPECT_EQ(0, GkFilletNx1Corner::CheckNx1Degeneracy(centre, use));
    GkTA<GkEdgeuse*>* list = new (ctx) GkTA<GkEdgeuse*>(ctx);
    list->Add(use);
    std::unique_ptr<GkFilletCorner> corner(GkFilletCorner::Create(ctx, centre, list, flat.executive));
    side->SetCurve(curve);
    ASSERT_NE(nullptr, corner);
    EXPECT_EQ(10, corner->GetCornerType());
    EXPECT_EQ(0, corner->IsDegenerateCorner());
    EXPECT_LE(1, reports.Count(1006));
}

TEST(CornerClassification, AWalkThatNeverComesBackEndsWithoutACorner)
{
    // A loop ring bent back on itself: the walk would circle one edgeuse for
    // ever; it stops after as many steps as the vertex has uses.
    GkContext ctx{1000, 200, 200, 200};
    Rounding r(ctx, box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
    GkVertex* v = VertexAt(r.model, kCorner);
    r.Fillet(EdgeBetween(r.model, kCorner, kNeighbours[0]));
    GkTA<GkEdgeuse*>* list = r.Filleted(v);
    GkEdgeuse* first = (*list)[0];
    GkEdgeuse* cw = first->GetCWEdgeuse();
    GkEdgeuse* next = cw->GetRadial();
    GkEdgeuse* saved = next->GetCWEdgeuse();
    next->SetCWEdgeuse(cw);
    ReportCapture reports;
    GkFilletCorner* corner = GkFilletCorner::Create(ctx, v, list, r.executive);
    next->SetCWEdgeuse(saved);
    EXPECT_EQ(nullptr, corner);
    EXPECT_EQ(1, reports.Count(1001));
    // The caller keeps its list.
    EXPECT_EQ(1ul, list->GetSize());
    delete list;
    delete corner;
}

TEST(CornerClassification, NoFilletedEdgeuseGivesNoCornerAndNoReport)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkEdgeuse*> empty(ctx);
    ReportCapture reports;
    EXPECT_EQ(nullptr, GkFilletCorner::Create(ctx, nullptr, &empty, nullptr));
    EXPECT_TRUE(reports.codes.empty());
}

} // namespace
