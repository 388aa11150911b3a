// The corner factory on small solids and sheets: the class chosen by the
// number of filleted edges among the edges at the vertex, the chamfer flag,
// the tolerances, the tangency test of single fillets and the walk around a
// damaged vertex. Then the corner's geometry stages on a box corner: the
// collapse onto the vertex, vertex and edge geometry, end patches; and the
// corner fillet surfaces: the section circle, the rail test and the refusals.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "../../../Modelcore/src/GkFilletCornerInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFace.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"
#include "GkLine.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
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

// A square pyramid over the unit square with its apex (0.5, 0.5, 1): four
// edges at the apex.
TopoImageSpec PyramidSpec(GkContext const& context)
{
    TopoImageSpec spec;
    spec.solid = 1;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0),
                   GkVector3d(0.5, 0.5, 1)};
    std::vector<std::vector<int>> const faces = {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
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

TEST(CornerClassification, PyramidApexByItsFilletedEdges)
{
    GkVector3d const apex(0.5, 0.5, 1);
    GkVector3d const base[4] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
    int const types[5] = {0, 10, 7, 8, 12};
    for (int n = 1; n <= 4; ++n) {
        GkContext ctx{1000, 200, 200, 200};
        Rounding r(ctx, BuildBrep(ctx, PyramidSpec(ctx)));
        ASSERT_NE(nullptr, r.model);
        for (int k = 0; k < n; ++k)
            r.Fillet(EdgeBetween(r.model, apex, base[k]));
        std::unique_ptr<GkFilletCorner> corner = r.Create(VertexAt(r.model, apex));
        ASSERT_NE(nullptr, corner) << n;
        EXPECT_EQ(types[n], corner->GetCornerType()) << n;
        EXPECT_EQ(4ul, corner->GetEdgeusesAroundVertex()->GetSize()) << n;
    }
}

TEST(CornerClassification, TheRimOfACylinderEndsAtItsSeam)
{
    // The bottom circle is closed at the seam's vertex: one filleted closed
    // edge among two. The seam as well, running up where the circle runs
    // round: a kink no two-by-two corner takes.
    GkContext ctx{1000, 200, 200, 200};
    Rounding r(ctx, cylinder(ctx, GkVector3d(0, 0, 0), 2.0, 3.0));
    ASSERT_NE(nullptr, r.model);
    GkVertex* v = VertexAt(r.model, GkVector3d(2, 0, 0));
    GkEdge* seam = EdgeBetween(r.model, GkVector3d(2, 0, 0), GkVector3d(2, 0, 3));
    GkEdge* rim = nullptr;
    GkTA<GkEdge*> edges(0, nullptr, 0);
    r.model->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->IsClosed() && edges[i]->GetStartVertex() == v)
            rim = edges[i];
    ASSERT_NE(nullptr, rim);
    r.Fillet(rim);
    std::unique_ptr<GkFilletCorner> corner = r.Create(v);
    ASSERT_NE(nullptr, corner);
    EXPECT_EQ(9, corner->GetCornerType());
    EXPECT_EQ(2ul, corner->GetEdgeusesAroundVertex()->GetSize());

    GkTA<GkEdgeuse*>* list = r.Filleted(v);
    list->Add(UseFrom(seam, v));
    ReportCapture reports;
    EXPECT_EQ(nullptr, GkFilletCorner::Create(ctx, v, list, r.executive));
    EXPECT_EQ(1, reports.Count(1024));
    EXPECT_NE(std::string::npos, reports.Text().find("Corner Case Not Implemented"));
    EXPECT_EQ(2ul, list->GetSize());
    delete list;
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

// ---- the geometry stages ----------------------------------------------------------------------

// An Nx1 corner whose arrays the tests fill, whose face B-rep answers as told
// and which writes down the statuses handed to it.
class StagedCorner : public GkFilletNx1Corner {
public:
    StagedCorner(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive)
        : GkFilletNx1Corner(context, vertex, nullptr, nullptr, executive, 1e-6, 1e-3)
    {
    }
    virtual long MakeFaceBrep()
    {
        ++faceBreps;
        return faceBrepStatus;
    }
    virtual void InterpreteStatus(GkFilStatus status) { statuses.push_back(status); }
    virtual long CreateCornerPatch()
    {
        ++patches;
        return GkFilletNx1Corner::CreateCornerPatch();
    }
    GkTA<GkFilletVertex*>& Vertices() { return m_aFilletVertices; }
    GkTA<GkFilletEdge*>& Edges() { return m_aFilletEdges; }
    int faceBreps = 0;
    int patches = 0;
    long faceBrepStatus = 1000;
    std::vector<GkFilStatus> statuses;
};

struct Staging : ::testing::Test {
    GkContext ctx{1000, 200, 200, 200};
    Rounding r{ctx, box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0)};
    GkVertex* v = VertexAt(r.model, kCorner);
    GkFilletSolver* solver = r.Fillet(EdgeBetween(r.model, kCorner, kNeighbours[0]));
    GkFilletBrep* brep = r.executive->GetPseudoBrep();
    StagedCorner corner{ctx, v, r.executive};

    GkFilletVertex* Vertex(GkFilletVertexType type = GK_FV_ON_VERTEX)
    {
        GkFilletVertex* vertex = new (brep) GkFilletVertex(brep, &corner);
        vertex->SetFilletVertexType(type);
        vertex->SetPointClass(GK_POINT_ON_VERTEX, v);
        corner.Vertices().Add(vertex);
        return vertex;
    }
    // A rail end of the solver's patch at the vertex.
    void RailEnd(GkFilletVertex* vertex, unsigned long rail)
    {
        GkFilletEdgeuse* use = nullptr;
        ASSERT_EQ(1000, solver->GetFirstFilletGeom()->MakeRailEdgeuse(brep, rail, vertex, use, 1, nullptr));
    }
    GkFilletEdge* Edge(GkFilletVertex* a, GkFilletVertex* b, GkFilletEdgeType type)
    {
        GkFilletEdge* edge = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, a, b, edge, &corner));
        edge->SetFilletEdgeType(type);
        corner.Edges().Add(edge);
        return edge;
    }
    unsigned long PseudoEdges()
    {
        GkTA<GkEdge*> edges(0, nullptr, 0);
        brep->GetEdges(edges);
        return edges.GetSize();
    }
};

TEST_F(Staging, ACornerWhoseVerticesAllLieOnTheModelVertexCollapsesOntoIt)
{
    GkFilletVertex* a = Vertex();
    GkFilletVertex* b = Vertex();
    RailEnd(a, 0);
    RailEnd(b, 1);
    GkFilletEdge* cross = Edge(a, b, GK_FE_CROSS_SECTION);
    r.executive->AddTopoEdges(cross);
    // The patch knows the edge's uses; it must forget them with the edge.
    GkFilletGeom* geom = solver->GetFirstFilletGeom();
    GkFilletEdgeuse* crossUse = static_cast<GkFilletEdgeuse*>(cross->GetPrimaryEdgeuse());
    crossUse->SetFilletGeom(geom);
    geom->AddSideFilletEdgeuse(static_cast<GkFilletEdgeuse*>(crossUse->GetMate()));
    unsigned long const referenced = geom->GetReferencedFilletEdgeuses().GetSize();
    EXPECT_EQ(0, corner.CheckDegeneracy()); // not yet computed
    EXPECT_EQ(2ul, corner.Vertices().GetSize());
    ASSERT_EQ(1000, corner.CalcCornerVertGeom());
    b->SetPoint(v->GetPoint() + GkVector3d(0.5e-6, 0, 0));
    unsigned long const before = PseudoEdges();
    EXPECT_EQ(1, corner.CheckDegeneracy());
    EXPECT_EQ(1, corner.IsDegenerateCorner());
    ASSERT_EQ(1ul, corner.Vertices().GetSize());
    EXPECT_EQ(a, corner.Vertices()[0]);
    EXPECT_EQ(0ul, corner.Edges().GetSize());
    EXPECT_EQ(before - 1, PseudoEdges());
    EXPECT_EQ(0ul, r.executive->GetTopoEdges().GetSize());
    EXPECT_EQ(referenced - 1, geom->GetReferencedFilletEdgeuses().GetSize());
    EXPECT_EQ(0ul, geom->GetSideFilletEdgeuses().GetSize());
    EXPECT_EQ(GK_FV_ON_VERTEX, a->GetFilletVertexType());
    EXPECT_EQ(GK_POINT_ON_VERTEX, a->GetPointClass());
    EXPECT_EQ(v, a->GetPointClassObject());
    // Both rail ends are at the kept vertex, each with the vertex's UV point
    // on the face its rail runs on; the moved one is marked as such.
    GkTA<GkVertexuse*> uses(0, nullptr, 0);
    a->GetVertexuses(uses);
    ASSERT_EQ(2ul, uses.GetSize());
    for (unsigned long k = 0; k < 2; ++k) {
        GkTsectPnt* record = static_cast<GkFilletVertexuse*>(uses[k])->GetTsectPnt();
        unsigned long const rail = k;
        GkFace* face = solver->GetEdgeuse(rail)->GetFace();
        GkVector3d p;
        ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(record->m_vUV[rail][0], p));
        EXPECT_LT((p - v->GetPoint()).Length(), 1e-9) << k;
        EXPECT_EQ(k == 1 ? 4 : 0, record->m_lPointType) << k;
    }
    // Nothing is left to patch.
    EXPECT_EQ(1000, corner.CalcCornerGeom());
    EXPECT_EQ(0, corner.patches);
}

TEST_F(Staging, ACornerStaysWhileAVertexIsOffTheModelVertexOrUncomputed)
{
    struct Row {
        double offset;
        int processed;
        int answer;
    } const rows[] = {{0.0, 0, 0}, {2e-6, 1, 0}, {0.0, 1, 1}};
    for (Row const& row : rows) {
        corner.Vertices().RemoveAll();
        GkFilletVertex* a = Vertex();
        GkFilletVertex* b = Vertex();
        a->SetPoint(v->GetPoint());
        a->SetStatus(GK_FS_PROCESSED);
        b->SetPoint(v->GetPoint() + GkVector3d(0, row.offset, 0));
        b->SetStatus(row.processed ? GK_FS_PROCESSED : GK_FS_UNPROCESSED);
        EXPECT_EQ(row.answer, corner.CheckDegeneracy()) << row.offset;
        EXPECT_EQ(row.answer ? 1ul : 2ul, corner.Vertices().GetSize());
    }
}

TEST_F(Staging, VertexStepsAfterAFailedTopologyReportInsteadOfCrashing)
{
    // What a topology that stopped half way leaves: a null entry, a vertex
    // that lies on nothing. A merged corner has no model vertex at all.
    ReportCapture reports;
    corner.Vertices().Add(nullptr);
    EXPECT_EQ(1006, corner.CheckDegeneracy());
    EXPECT_EQ(1006, corner.CalcCornerVertGeom());
    corner.Vertices().RemoveAll();
    GkFilletVertex* lost = Vertex();
    lost->SetPointClass(GK_POINT_ON_VERTEX, nullptr);
    lost->SetStatus(GK_FS_INTERSECTION_FAILED);
    GkFilletVertex* later = Vertex();
    EXPECT_EQ(1001, corner.CalcCornerVertGeom());
    ASSERT_EQ(1u, corner.statuses.size());
    EXPECT_EQ(GK_FS_INTERSECTION_FAILED, corner.statuses[0]);
    EXPECT_EQ(0, later->IsProcessed());
    EXPECT_EQ(0, corner.CheckDegeneracy());

    // Vertices of every kind that never got their rail ends or their place.
    GkFilletVertexType const kinds[] = {GK_FV_FILLET_X_FILLET,  GK_FV_FILLET_X2_FILLETS, GK_FV_MATE,
                                        GK_FV_ON_CROSS_SECTION, GK_FV_RAIL_X_RAIL,       GK_FV_RAIL_X_EDGEUSE,
                                        GK_FV_RAIL_X_EXTENDED_EDGEUSE, GK_FV_SETBACK};
    for (GkFilletVertexType kind : kinds) {
        corner.Vertices().RemoveAll();
        GkFilletVertex* bare = Vertex(kind);
        bare->SetPointClass(GK_POINT_UNKNOWN, nullptr);
        long const status = corner.CalcCornerVertGeom();
        EXPECT_TRUE(status == 1001 || status == 1000) << kind;
    }
    corner.Vertices().RemoveAll();

    StagedCorner merged(ctx, nullptr, r.executive);
    GkFilletVertex* done = new (brep) GkFilletVertex(brep, &merged);
    done->SetStatus(GK_FS_PROCESSED);
    merged.Vertices().Add(done);
    EXPECT_EQ(0, merged.CheckDegeneracy());
}

TEST_F(Staging, EdgeGeometryTakesTheCurvesIntervalAndDropsSideFaceEdgesInAGlobalMerge)
{
    GkFilletVertex* a = Vertex();
    GkFilletVertex* b = Vertex();
    // Edges of no known kind compute nothing: with a curve they succeed.
    struct Row {
        GkFilStatus before, after;
    } const rows[] = {{GK_FS_UNPROCESSED, GK_FS_PROCESSED}, {GK_FS_INTERPOLATED, GK_FS_INTERPOLATED}};
    for (Row const& row : rows) {
        GkFilletEdge* e = Edge(a, b, GK_FE_UNSET);
        e->SetCurve(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 0, 2)));
        e->GetCurve()->SetOwner(e);
        e->SetStatus(row.before);
    }
    ASSERT_EQ(1000, corner.CalcCornerEdgeGeom());
    for (unsigned long i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i].after, corner.Edges()[i]->GetStatus());
        EXPECT_EQ(corner.Edges()[i]->GetCurve()->GetNaturalInterval().GetMax(),
                  corner.Edges()[i]->GetInterval().GetMax());
    }
    // Their curves and UV curves go again; the edges stay.
    GkEdgeuse* mate = corner.Edges()[0]->GetPrimaryEdgeuse()->GetMate();
    static_cast<GkFilletEdgeuse*>(mate)->SetUVCurve(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 2));
    corner.ReInitializeCornerEdges();
    EXPECT_EQ(nullptr, corner.Edges()[0]->GetCurve());
    EXPECT_EQ(nullptr, corner.Edges()[1]->GetCurve());
    EXPECT_EQ(nullptr, mate->GetUVTrimCurvePointer());
    EXPECT_EQ(2ul, corner.Edges().GetSize());

    // Without a curve a computed edge is missing its geometry.
    EXPECT_EQ(1006, corner.CalcCornerEdgeGeom());
    corner.Edges().RemoveAll();

    // A fillet meeting its side face that cannot be computed fails the
    // corner, unless the global merge will make that meeting itself.
    GkFilletEdge* side = Edge(a, b, GK_FE_FILLET_X_SIDE_FACE);
    side->SetStatus(GK_FS_NO_MEETING);
    EXPECT_EQ(1001, corner.CalcCornerEdgeGeom());
    ASSERT_EQ(1u, corner.statuses.size());
    EXPECT_EQ(GK_FS_NO_MEETING, corner.statuses[0]);
    r.executive->SetDoGlobalMerge(1);
    unsigned long const before = PseudoEdges();
    corner.Vertices().Add(nullptr);
    EXPECT_EQ(1000, corner.CalcCornerEdgeGeom());
    EXPECT_EQ(0ul, corner.Edges().GetSize());
    EXPECT_EQ(before - 1, PseudoEdges());
    EXPECT_EQ(2ul, corner.Vertices().GetSize());
}

TEST_F(Staging, OnlyASingleFilletWithThreeEdgesAndASideFaceGetsAnEndPatch)
{
    GkFilletVertex* a = Vertex();
    GkFilletVertex* b = Vertex();
    GkFilletVertex* c = Vertex();
    // Two edges: nothing to patch. Four, or three without a side-face
    // meeting: none either. A bevel corner never.
    Edge(a, b, GK_FE_CROSS_SECTION);
    Edge(b, c, GK_FE_ON_EDGE);
    EXPECT_EQ(1000, corner.CalcCornerGeom());
    EXPECT_EQ(0, corner.patches);
    Edge(c, a, GK_FE_ON_EDGE);
    EXPECT_EQ(1000, corner.CalcCornerGeom());
    EXPECT_EQ(1, corner.patches);
    EXPECT_EQ(0ul, corner.GetCornerSurfaces().GetSize());
    GkFilletEdge* end = corner.Edges()[0];
    end->SetFilletEdgeType(GK_FE_FILLET_X_SIDE_FACE);
    end->SetOriginalFace(solver->GetEdgeuse(0)->GetFace());
    corner.SetBevel(1);
    EXPECT_EQ(1000, corner.CalcCornerGeom());
    EXPECT_EQ(1, corner.patches);
    corner.SetBevel(0);
    Edge(a, c, GK_FE_ON_EDGE);
    EXPECT_EQ(1000, corner.CalcCornerGeom());
    EXPECT_EQ(0, corner.faceBreps);
    corner.Edges().RemoveLast();

    // Three edges with the side face: a copy of the face's surface and its face.
    EXPECT_EQ(1000, corner.CalcCornerGeom());
    EXPECT_EQ(1, corner.faceBreps);
    ASSERT_EQ(1ul, corner.GetCornerSurfaces().GetSize());
    GkSurface* copy = corner.GetCornerSurfaces()[0];
    EXPECT_NE(end->GetOriginalFace()->GetSurface(), copy);
    delete copy;
}

TEST_F(Staging, AFailedEndPatchIsLeftToTheCornerStageToRecordOnce)
{
    GkFilletVertex* a = Vertex();
    GkFilletVertex* b = Vertex();
    GkFilletVertex* c = Vertex();
    GkFilletEdge* end = Edge(a, b, GK_FE_FILLET_X_SIDE_FACE);
    end->SetOriginalFace(solver->GetEdgeuse(1)->GetFace());
    Edge(b, c, GK_FE_ON_EDGE);
    Edge(c, a, GK_FE_ON_EDGE);
    corner.faceBrepStatus = 1001;
    ReportCapture reports;
    EXPECT_EQ(1001, corner.CalcCornerGeom());
    // The stage records 2005 for the corner; the end patch adds none.
    r.executive->FilletCornerErr(&corner, 2005);
    EXPECT_EQ(1, reports.Count(2005));
    ASSERT_EQ(1ul, corner.GetCornerSurfaces().GetSize());
    delete corner.GetCornerSurfaces()[0];
}

// ---- corner fillet surfaces ------------------------------------------------------------------

TEST(CornerFilletSurfaces, SectionCircleFromItsEnds)
{
    double const pi = 3.141592653589793;
    struct Row {
        GkVector3d p1, d1, p2, d2;
        double sign;
        long status;
        double radius, angle;
    } const rows[] = {
        // A quarter of the unit circle, from its normals at both ends.
        {GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 1, 0), 1.0, 1000, 1.0, pi / 2},
        {GkVector3d(1, 0, 0), GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, -1, 0), -1.0, 1000, 1.0,
         pi / 2},
        // Opposite directions: a half circle over the chord.
        {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(4, 0, 0), GkVector3d(0, 0, -1), 1.0, 1000, 2.0, pi},
        // Parallel directions: no circle.
        {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(4, 0, 0), GkVector3d(0, 0, 2), 1.0, 1007, 0.0, 0.0},
    };
    for (Row const& row : rows) {
        double radius = -1.0, angle = -1.0;
        EXPECT_EQ(row.status, my_get_fillet_radius(row.p1, row.d1, row.p2, row.d2, row.sign, radius, angle));
        if (row.status != 1000)
            continue;
        EXPECT_NEAR(row.radius, radius, 1e-12);
        EXPECT_NEAR(row.angle, angle, 1e-12);
    }
}

TEST(CornerFilletSurfaces, RailTestTellsOnWhichSideOfTheBendTheVertexLies)
{
    GkContext ctx{1000, 200, 200, 200};
    GkAxis2Placement placement;
    GkBSplineCurve* arc = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 1.0, 0.0, 90.0, (GkNurbCircleParam)0, arc));
    std::unique_ptr<GkCurve> quarter(arc);
    std::unique_ptr<GkCurve> straight(Line(ctx, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    struct Row {
        GkVector3d vertex;
        GkCurve* curve;
        long answer;
    } const rows[] = {
        {GkVector3d(2, 2, 0), quarter.get(), 1},
        {GkVector3d(0.1, 0.1, 0), quarter.get(), 0},
        // No bend to be on a side of: the curvature does not unitize.
        {GkVector3d(2, 2, 0), straight.get(), 1007},
    };
    for (Row const& row : rows) {
        GkVertex vertex;
        vertex.SetPoint(row.vertex);
        GkFilletConcaveNxNCorner corner(ctx, &vertex, nullptr, nullptr, nullptr, 1e-6, 1e-3);
        ReportCapture reports;
        EXPECT_EQ(row.answer, corner.TestRailRailInterpolationCurve(row.curve));
    }
}

TEST_F(Staging, CornerFilletSurfacesRefuseCornersTheyDoNotFit)
{
    ReportCapture reports;
    GkBSplineSurface* surface = nullptr;
    GkFilletVertex* a = Vertex();
    GkFilletVertex* b = Vertex();
    GkFilletVertex* c = Vertex();
    a->SetPoint(GkVector3d(1, 0, 0));
    b->SetPoint(GkVector3d(0, 1, 0));
    c->SetPoint(GkVector3d(0, 0, 1));
    // Three sections of equal chord: the first is the short one, and it is
    // no arc (nor a B-spline at all).
    GkFilletEdge* first = Edge(a, b, GK_FE_CROSS_SECTION);
    GkFilletEdge* second = Edge(b, c, GK_FE_CROSS_SECTION);
    EXPECT_EQ(1001, corner.MakeConstantRadiusFillet(surface)); // two edges
    GkFilletEdge* third = Edge(c, a, GK_FE_CROSS_SECTION);
    GkAxis2Placement placement;
    GkBSplineCurve* arcs[2] = {nullptr, nullptr};
    GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(0, 0, 0), b->GetPoint(), c->GetPoint(), (GkNurbCircleParam)0, arcs[0]);
    GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(0, 0, 0), c->GetPoint(), a->GetPoint(), (GkNurbCircleParam)0, arcs[1]);
    ASSERT_NE(nullptr, arcs[0]);
    ASSERT_NE(nullptr, arcs[1]);
    second->SetCurve(arcs[0])->SetOwner(second);
    third->SetCurve(arcs[1])->SetOwner(third);
    GkLine* line = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, a->GetPoint(), b->GetPoint(), line));
    first->SetCurve(line)->SetOwner(first);
    EXPECT_EQ(1001, corner.MakeConstantRadiusFillet(surface));
    first->SetCurve(Line(ctx, a->GetPoint(), b->GetPoint()))->SetOwner(first);
    delete line;
    EXPECT_EQ(1001, corner.MakeConstantRadiusFillet(surface));
    EXPECT_TRUE(reports.codes.empty());
    EXPECT_EQ(nullptr, surface);
    EXPECT_EQ(arcs[0], second->GetCurve());

    // The variable-radius corner wants four edges, one interpolating across
    // a face, and sections beside it.
    EXPECT_EQ(1001, corner.MakeVariableRadiusFillet(surface));
    GkFilletEdge* across = Edge(a, c, GK_FE_ON_EDGE);
    EXPECT_EQ(1001, corner.MakeVariableRadiusFillet(surface));
    EXPECT_TRUE(reports.codes.empty());
    across->SetFilletEdgeType(GK_FE_RAIL_RAIL_INTERPOLATION);
    third->SetFilletEdgeType(GK_FE_ON_EDGE);
    EXPECT_EQ(1001, corner.MakeVariableRadiusFillet(surface));
    EXPECT_EQ(1, reports.Count(1001));
    EXPECT_EQ(nullptr, surface);
}

} // namespace
