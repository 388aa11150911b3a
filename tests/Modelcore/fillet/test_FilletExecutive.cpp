// The rounding run of the fillet executive on a cube with stand-in solvers:
// staged failure records, the run's stages on an empty fillet, the failure
// record itself, the choice of the edgeuse to fillet, the corner report and
// the sewing schedule of the merged model.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "../../../Modelcore/src/GkFilletExecutiveInternal.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace gktest;

namespace {

// Radians in one degree. The angles given to GetFilletEdgeuse below are in radians, so its usual
// 2.0 * kDegree is about 0.0349.
double const kDegree = 3.141592653589793 / 180.0;

// A solver that traces nothing: its answer is fixed and its calls counted.
class CountingSolver : public GkFilletSolver {
public:
    // Keeps the address of the caller's counter, so the counter has to be alive whenever
    // CalcFilletGeom runs. A null use is accepted and leaves both edgeuse slots null.
    CountingSolver(const GkContext& context, GkEdgeuse* use, long answer, int& calls, int surfaces = 2)
        : GkFilletSolver(context, 1e-4, 0.1, 1e-3), m_lAnswer(answer), m_pCalls(&calls)
    {
        m_pEdgeuses[0] = use;
        // The radial use lies on the other face of the edge. With both slots filled the executive
        // finds this solver from either use, as the solver lookup test checks.
        m_pEdgeuses[1] = use ? use->GetRadial() : nullptr;
        m_pSurfaces[0] = new (context) GkPlane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
        // With surfaces == 1 the second surface is never set here, which is how a test gets a
        // solver that LoadFilletSolver turns down with 1001.
        if (surfaces > 1)
            m_pSurfaces[1] = new (context) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    }
    long CalcFilletGeom() override
    {
        // Counted before the answer is returned, so a call that fails counts as well. The tests
        // read the counter to tell whether, and how often, the run came to trace.
        ++*m_pCalls;
        return m_lAnswer;
    }
    void GetName(char* name) override { std::strcpy(name, "CountingSolver"); }
    long GetSolverType() override { return 1; }

private:
    long m_lAnswer;
    int* m_pCalls;
};

// A corner of a vertex with nothing to build.
class IdleCorner : public GkFilletCorner {
public:
    IdleCorner(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive)
        : GkFilletCorner(context, vertex, nullptr, nullptr, executive, 1e-4, 1e-3)
    {
    }
    int GetCornerType() const override { return 10; }
    void GetName(char* buffer) const override { std::strcpy(buffer, "IdleCorner"); }
    // Answers success without building anything, so a run goes on past this corner. StuckCorner
    // below overrides just this method to stop one.
    long MakeCornerTopology() override { return 1000; }
};

// The fillet B-rep is the caller's unless the run merged it.
struct Executive : GkFilletExecutive {
    Executive(const GkContext& context, GkBrep* model, int addOnly) : GkFilletExecutive(context, model, addOnly) {}
    // After a merge GetFilletBrep returns null and the delete does nothing; after a failed or
    // untrimmed run it frees the B-rep that stayed separate. A test that deletes the fillet B-rep
    // itself must therefore use GkFilletExecutive directly, or it would be freed twice.
    ~Executive() override { delete GetFilletBrep(); }
    // Opens the executive's edge list to the tests, so that they can fill it by hand and call
    // RemoveTopoEdges without a whole run before it.
    GkTA<GkEdge*>& TopoEdges() { return m_aTopoEdges; }
};

// Shared setup: a unit cube with its edges and vertices in the order the B-rep lists them. The
// tests compare recorded failure numbers with positions in these two arrays, so the arrays must
// not be reordered.
struct Rounding : ::testing::Test {
    // Declared first and so destroyed last: the cube is allocated from this context and has to go
    // before it.
    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube{box(context, GkVector3d(0, 0, 0), 1.0)};
    GkTA<GkEdge*> edges{0, nullptr, 0};
    GkTA<GkVertex*> vertices{0, nullptr, 0};
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can index
        // the arrays without checking them again.
        ASSERT_TRUE(cube);
        cube->GetEdges(edges);
        cube->GetVertices(vertices);
        ASSERT_EQ(12u, edges.GetSize());
    }
    // The first three numbers are the cube's 6 faces, 12 edges and 8 vertices. Tests whose run
    // must not alter the model end with this check.
    int Unchanged() { return cube->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2) == 1000; }
};

// Five solvers sit on edges 0 to 4 and the one at index 2 answers 1001. The run has to call the
// two after it as well before it gives up, so that one run can collect all solver failures.
TEST_F(Rounding, OneFailingSolverAmongFiveIsRecordedAfterAllAreComputed)
{
    Executive executive(context, cube.get(), 0);
    std::vector<int> calls(5, 0);
    for (int i = 0; i < 5; ++i) {
        GkEdgeuse* use = GkFilletExecutive::GetFilletEdgeuse(edges[i], 2.0 * kDegree);
        ASSERT_NE(nullptr, use);
        ASSERT_EQ(1000, executive.LoadFilletSolver(new (context) CountingSolver(context, use, i == 2 ? 1001 : 1000,
                                                                                calls[i])));
    }
    GkFilletErrorInfo record;
    // A leftover stage from an earlier use of the record. The check for 0 below would prove
    // nothing if the field had started at 0.
    record.m_lStage = 4;
    EXPECT_EQ(1001, executive.DoFilleting(&record));
    // One call each: solvers 3 and 4 still ran after number 2 had failed, and none was tried a
    // second time.
    EXPECT_EQ(std::vector<int>(5, 1), calls);
    EXPECT_EQ(0, record.m_lStage);
    EXPECT_EQ(GK_FILLET_ERR_NO_FILLET_BREP, record.m_lLastError);
    ASSERT_EQ(1u, record.m_aFailedEdges.GetSize());
    // The failed edge is named by its position in the model's edge list. The loop put solver i on
    // edges[i], so the failing i == 2 comes back as 2.
    EXPECT_EQ(2u, record.m_aFailedEdges[0]);
    ASSERT_EQ(1u, record.m_aEdgeErrors.GetSize());
    EXPECT_EQ(2102u, record.m_aEdgeErrors[0]);
    EXPECT_EQ(0u, record.m_aFailedVertices.GetSize());
    // Nothing reached the model; the fillet B-rep stays the executive's.
    EXPECT_TRUE(Unchanged());
    // The failing path has to clear the edit flag too, or the model would stay marked as being
    // edited.
    EXPECT_EQ(0, cube->GetEditInProgress());
    EXPECT_NE(nullptr, executive.GetFilletBrep());
}

// The same solver failure with no record to write to. The host then gets two codes, 2102 for the
// solver and 2203 for the run as a whole, and each must arrive exactly once.
TEST_F(Rounding, WithoutARecordEachFailureIsReportedOnce)
{
    Executive executive(context, cube.get(), 0);
    int calls = 0;
    executive.LoadFilletSolver(
        new (context) CountingSolver(context, GkFilletExecutive::GetFilletEdgeuse(edges[0], 2.0 * kDegree), 1001, calls));
    ReportCapture reports;
    EXPECT_EQ(1001, executive.DoFilleting(nullptr));
    EXPECT_EQ(1, reports.Count(2102));
    EXPECT_EQ(1, reports.Count(2203));
    EXPECT_TRUE(Unchanged());
}

// No solver is loaded, so the fillet B-rep is empty and whatever stages run must leave the cube's
// counts alone. The rows differ only in the switches, which decide how far the run goes and
// whether the fillet B-rep is merged.
TEST_F(Rounding, AnEmptyRunGoesThroughEveryStageAndLeavesTheCube)
{
    struct Row {
        int trimming, addOnly, global;
        // The last stage the record shows. Trimming goes on to 5; without it the run ends at 2, or
        // at 3 when a global intersection was asked for; add-only ends at 2 even with trimming on.
        int stage;
        // True just for the rows that neither trim nor add only: nothing is merged there, and the
        // helper's destructor has to free the B-rep.
        bool filletBrepLeft;
    } const rows[] = {
        {1, 0, 0, 5, false}, // trimmed, merged, sewn and cleaned
        {1, 0, 1, 5, false}, // the same after a global intersection
        {0, 0, 0, 2, true},  // no trimming: the fillet B-rep stays separate
        {0, 0, 1, 3, true},  // no trimming after a global intersection
        {1, 1, 0, 2, false}, // add-only: merged untrimmed
    };
    for (Row const& row : rows) {
        // A new cube for each row, so that no row starts from what the one before left. It is
        // declared ahead of the executive and so outlives it.
        std::unique_ptr<GkBrep> model{box(context, GkVector3d(0, 0, 0), 1.0)};
        Executive executive(context, model.get(), row.addOnly);
        executive.SetDoTrimming(row.trimming);
        executive.SetDoGlobalMerge(row.global);
        GkFilletErrorInfo record;
        EXPECT_EQ(1000, executive.DoFilleting(&record)) << row.stage;
        EXPECT_EQ(row.stage, record.m_lStage);
        EXPECT_EQ(0, record.m_lLastError);
        EXPECT_EQ(row.filletBrepLeft, executive.GetFilletBrep() != nullptr);
        if (row.filletBrepLeft) {
            // The separate fillet B-rep takes over the model's tolerance, even when it is never
            // merged into the model.
            EXPECT_EQ(model->GetTolerance(), executive.GetFilletBrep()->GetTolerance());
        }
        EXPECT_EQ(1000, model->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2)) << row.stage;
        EXPECT_EQ(0, model->GetEditInProgress());
    }
}

// Checks both ends of the marker's life: each sewn edge carries it while the executive exists, and
// none carries it once the executive is gone, though the B-rep lives on.
TEST_F(Rounding, TheFinishedFilletBrepIsSewnAndTaggedUntilTheExecutiveGoes)
{
    // Six loose faces stand for the fillet and corner faces of a run.
    std::unique_ptr<GkBrep> loose{exploded_box(context, GkVector3d(0, 0, 0), 1.0)};
    GkBrep* faces = nullptr;
    GkAttribute* marker = nullptr;
    {
        // The plain class and not the Executive helper, whose destructor would delete the fillet
        // B-rep at the end of this block, while the test still reads it below.
        GkFilletExecutive executive(context, cube.get(), 0);
        faces = executive.GetFilletBrep();
        marker = executive.GetFilletEdgeMarker();
        // Puts the loose faces straight into the executive's own fillet B-rep. With no solver or
        // corner loaded they are all that CreateFilletBrep has to sew.
        ASSERT_EQ(1000, faces->MergeBrep(*loose, 0, 0, 0));
        GkFilletErrorInfo record;
        ASSERT_EQ(1000, executive.CreateFilletBrep(&record));
        EXPECT_EQ(cube->GetTolerance(), faces->GetTolerance());
        GkTA<GkEdge*> sewn(0, nullptr, 0);
        faces->GetEdges(sewn);
        // Six separate squares have 6 x 4 = 24 sides. Sewing joins them in pairs, which leaves 12
        // edges, each between two faces.
        ASSERT_EQ(12u, sewn.GetSize());
        for (unsigned long i = 0; i < sewn.GetSize(); ++i) {
            EXPECT_TRUE(sewn[i]->IsManifold()) << i;
            EXPECT_EQ(marker, sewn[i]->FindAttribute(GK_FILLET_EDGE_MARKER_ID)) << i;
        }
    }
    GkTA<GkEdge*> left(0, nullptr, 0);
    faces->GetEdges(left);
    // The marker itself may no longer exist here, so the search is by id and the old pointer is
    // not used.
    for (unsigned long i = 0; i < left.GetSize(); ++i)
        EXPECT_EQ(nullptr, left[i]->FindAttribute(GK_FILLET_EDGE_MARKER_ID)) << i;
    // CreateFilletBrep builds without merging, so the B-rep was never handed to the cube and the
    // test has to free it.
    delete faces;
    EXPECT_TRUE(Unchanged());
}

// Without a model both entry points fail, and neither may hold on to the record it was given: the
// codes have to reach the host and the record has to stay empty.
TEST_F(Rounding, NoModelNoFilletBrepAndNoRecordKept)
{
    Executive executive(context, nullptr, 0);
    GkFilletErrorInfo record;
    ReportCapture reports;
    EXPECT_EQ(1006, executive.CreateFilletBrep(&record));
    // The record was not taken: a later failure goes to the host instead.
    executive.FilletExecErr(GK_FILLET_ERR_SEW_FILLET_BREP);
    EXPECT_EQ(1, reports.Count(2201));
    EXPECT_EQ(0, record.m_lLastError);
    // The full run fails with 1001 where CreateFilletBrep gave 1006, and its 2203 goes to the host
    // although a record was passed.
    EXPECT_EQ(1001, executive.DoFilleting(&record));
    EXPECT_EQ(1, reports.Count(2203));
    EXPECT_EQ(0, record.m_lLastError);
}

// Fixes the order inside CreateFilletBrep: corner topology comes before tracing. The solver would
// answer 1000, so a call count of 0 can only come from the corner's failure.
TEST_F(Rounding, AFailingCornerStopsTheRunBeforeAnySolverTraces)
{
    struct StuckCorner : IdleCorner {
        using IdleCorner::IdleCorner;
        long MakeCornerTopology() override { return 1001; }
    };
    Executive executive(context, cube.get(), 0);
    int calls = 0;
    ASSERT_EQ(1000, executive.LoadFilletSolver(new (context) CountingSolver(
                        context, GkFilletExecutive::GetFilletEdgeuse(edges[0], 2.0 * kDegree), 1000, calls)));
    // Vertex 3 is used so that the number in the record can be told from a default of 0.
    ASSERT_EQ(1000, executive.AddFilletCorner(vertices[3], new (context) StuckCorner(context, vertices[3], &executive)));
    GkFilletErrorInfo record;
    EXPECT_EQ(1001, executive.CreateFilletBrep(&record));
    EXPECT_EQ(0, calls);
    // Only a lower bound: the vertex may be recorded more than once, and the test looks at the
    // first entry alone.
    ASSERT_LE(1u, record.m_aFailedVertices.GetSize());
    EXPECT_EQ(3u, record.m_aFailedVertices[0]);
    EXPECT_EQ(2001u, record.m_aVertexErrors[0]);
    EXPECT_EQ(0u, record.m_aFailedEdges.GetSize());
}

// Three fins on each of two edges: a sheet with two non-manifold edges.
GkBrep* Fins(const GkContext& context)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0),  GkVector3d(1, 0, 0),  GkVector3d(1, 1, 0),  GkVector3d(0, 1, 0),
                   GkVector3d(1, 0, 1),  GkVector3d(0, 0, 1),  GkVector3d(1, 0, -1), GkVector3d(0, 0, -1),
                   GkVector3d(1, 1, 1),  GkVector3d(0, 1, 1),  GkVector3d(1, 1, -1), GkVector3d(0, 1, -1)};
    // The flat square {0, 1, 2, 3} belongs to both groups. Edge 0-1 is used by faces 0, 1 and 2,
    // and edge 3-2 by faces 0, 3 and 4, so each has three faces on it.
    std::vector<std::vector<int>> const faces = {{0, 1, 2, 3}, {0, 1, 4, 5},  {0, 1, 6, 7},
                                                 {3, 2, 8, 9}, {3, 2, 10, 11}};
    for (auto const& f : faces)
        AddRingEdges(context, spec, f);
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return BuildBrep(context, spec);
}

// A non-manifold model is a warning and not a failure: the run still returns 1000. The sheet has
// two such edges, yet the code is told once for the run and not once for each edge.
TEST_F(Rounding, ANonManifoldResultIsToldOnceAndStillSucceeds)
{
    std::unique_ptr<GkBrep> fins{Fins(context)};
    ASSERT_TRUE(fins);
    Executive executive(context, fins.get(), 0);
    executive.SetDoTrimming(0);
    ReportCapture reports;
    EXPECT_EQ(1000, executive.DoFilleting(nullptr));
    EXPECT_EQ(1, reports.Count(2204));
    GkFilletErrorInfo record;
    // The same sheet can serve again because the first run did no trimming and so kept its fillet
    // B-rep apart from it.
    Executive again(context, fins.get(), 0);
    again.SetDoTrimming(0);
    EXPECT_EQ(1000, again.DoFilleting(&record));
    // The last error can thus be set on a run that succeeded. Callers have to go by the returned
    // status, not by this field alone.
    EXPECT_EQ(GK_FILLET_ERR_NON_MANIFOLD_RESULT, record.m_lLastError);
    EXPECT_EQ(2, record.m_lStage);
}

// The box [0,2] x [0,1] x [0,1] whose top is cut in two at x = 0.5: the cut
// ends on the front and back top edges, each split there.
GkBrep* CutTopBox(const GkContext& context)
{
    TopoImageSpec spec;
    spec.solid = 1;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(2, 0, 0),   GkVector3d(2, 1, 0),  GkVector3d(0, 1, 0),
                   GkVector3d(0, 0, 1), GkVector3d(2, 0, 1),   GkVector3d(2, 1, 1),  GkVector3d(0, 1, 1),
                   GkVector3d(0.5, 0, 1), GkVector3d(0.5, 1, 1)};
    // The front and back faces have five corners because they must take in the split points 8 and
    // 9; otherwise their top edges would not pair with those of the two top faces. The rings have
    // 30 sides in all, which pair into 15 edges.
    std::vector<std::vector<int>> const faces = {{0, 3, 2, 1},    {4, 8, 9, 7}, {8, 5, 6, 9}, {0, 1, 5, 8, 4},
                                                 {3, 7, 9, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (auto const& f : faces)
        AddRingEdges(context, spec, f);
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return BuildBrep(context, spec);
}

// Finds an edge by its end points, in either direction, to within 1e-9. It returns null when there
// is none, so the tests use it both to fetch an edge and to prove that a joined edge exists.
GkEdge* EdgeBetween(GkBrep& brep, const GkVector3d& a, const GkVector3d& b)
{
    GkTA<GkEdge*> all(0, nullptr, 0);
    brep.GetEdges(all);
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        GkVertex* v = all[i]->GetStartVertex();
        GkVertex* w = all[i]->GetOtherVertex(v);
        if (v && w &&
            (((v->GetPoint() - a).Length() < 1e-9 && (w->GetPoint() - b).Length() < 1e-9) ||
             ((v->GetPoint() - b).Length() < 1e-9 && (w->GetPoint() - a).Length() < 1e-9)))
            return all[i];
    }
    return nullptr;
}

TEST_F(Rounding, RemovingACutJoinsTheEdgesItSplitAndDropsTheShorterFromTheList)
{
    std::unique_ptr<GkBrep> model{CutTopBox(context)};
    ASSERT_TRUE(model);
    ASSERT_EQ(1000, model->ValidateCounts(7, 15, 10, 0, 0, 15, 2, 2));
    GkEdge* cut = EdgeBetween(*model, GkVector3d(0.5, 0, 1), GkVector3d(0.5, 1, 1));
    // The piece from x = 0 to 0.5, length 0.5, against 1.5 for the rest of that top edge. Being
    // the shorter one, it is the piece that disappears when the two are joined.
    GkEdge* shortHalf = EdgeBetween(*model, GkVector3d(0, 0, 1), GkVector3d(0.5, 0, 1));
    ASSERT_NE(nullptr, cut);
    ASSERT_NE(nullptr, shortHalf);
    Executive executive(context, model.get(), 0);
    // RemoveTopoEdges is called here on its own, outside DoFilleting, so the test marks the model
    // as being edited itself, for the rest of the scope.
    GkTemporaryChangeValue<int> editing(model->EditInProgressFlag(), 1);
    // The order matters: the cut comes first, so removing it destroys the short half while that
    // edge still waits in the list. An entry left there would be a dangling pointer when its turn
    // came.
    executive.TopoEdges().Add(cut);
    executive.TopoEdges().Add(shortHalf);
    // Removing the cut makes one top face of two (7 to 6 faces) and joins two pairs of halves (15
    // - 1 - 2 = 12 edges), which takes out the two split points (10 to 8 vertices).
    EXPECT_EQ(1000, executive.RemoveTopoEdges());
    // The cube's counts again: the joined short half left the list unvisited.
    EXPECT_EQ(1000, model->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    EXPECT_EQ(1u, executive.TopoEdges().GetSize());
    // Both ends of the cut are checked. Only the front half was in the list, but the back top edge
    // has to be whole again as well.
    EXPECT_NE(nullptr, EdgeBetween(*model, GkVector3d(0, 0, 1), GkVector3d(2, 0, 1)));
    EXPECT_NE(nullptr, EdgeBetween(*model, GkVector3d(0, 1, 1), GkVector3d(2, 1, 1)));
}

// Two coplanar unit cells side by side, each on a plane of its own: the
// first plane spans both cells, the second only its own.
GkBrep* NestedCells(const GkContext& context, GkSurface*& big, GkSurface*& small)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0),
                   GkVector3d(2, 1, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
    AddRingEdges(context, spec, {0, 1, 4, 5});
    AddRingEdges(context, spec, {1, 2, 3, 4});
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 4, 5}));
    spec.faces.push_back(PlanarFace(context, spec, {1, 2, 3, 4}));
    GkExtent2d const both(GkVector2d(0, 0), GkVector2d(2, 1));
    // The plane PlanarFace made for the first cell is freed and replaced before the B-rep is
    // built, so nothing else refers to it yet.
    delete spec.faces[0].surface;
    spec.faces[0].surface = Plane(context, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), both);
    big = spec.faces[0].surface;
    small = spec.faces[1].surface;
    return BuildBrep(context, spec);
}

// When the edge between two faces goes, one surface has to carry the joined face. Only the plane
// that spans both cells can, since the other ends at x = 1.
TEST_F(Rounding, RemovingAnEdgeBetweenNestedSurfacesKeepsTheLargerOne)
{
    GkSurface* big = nullptr;
    GkSurface* small = nullptr;
    std::unique_ptr<GkBrep> sheet{NestedCells(context, big, small)};
    ASSERT_TRUE(sheet);
    GkTA<GkEdge*> all(0, nullptr, 0);
    sheet->GetEdges(all);
    GkEdge* middle = nullptr;
    // The outer edges have one face each, so the edge between the cells is the only one that
    // passes this test.
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i]->IsManifold())
            middle = all[i];
    ASSERT_NE(nullptr, middle);
    Executive executive(context, sheet.get(), 0);
    GkTemporaryChangeValue<int> editing(sheet->EditInProgressFlag(), 1);
    executive.TopoEdges().Add(middle);
    EXPECT_EQ(1000, executive.RemoveTopoEdges());
    GkTA<GkFace*> faces(0, nullptr, 0);
    sheet->GetFaces(faces);
    sheet->GetEdges(all);
    // The two cells have seven edges and one was removed. The outline stays split at x = 1;
    // otherwise there would be four.
    EXPECT_EQ(6u, all.GetSize());
    EXPECT_EQ(1u, faces.GetSize());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent2d const domain = faces[i]->GetSurface()->GetNaturalUVDomain();
        // The width tells which plane survived: 2 for the one over both cells, 1 for the second
        // cell's own.
        EXPECT_EQ(2.0, domain.GetMax().x - domain.GetMin().x) << i;
    }
}

// ---- the failure record ------------------------------------------------------------------

TEST_F(Rounding, AssigningARecordCopiesTheListsAndKeepsTheSlots)
{
    GkFilletErrorInfo source;
    source.m_lStage = 3;
    source.m_lLastError = 2005;
    source.m_aFailedEdges.Add(4);
    source.m_aEdgeErrors.Add(2102);
    source.m_aFailedVertices.Add(1);
    // The same vertex twice with different codes: the lists are parallel, and assignment must not
    // drop the repeat.
    source.m_aFailedVertices.Add(1);
    source.m_aVertexErrors.Add(2001);
    source.m_aVertexErrors.Add(2002);
    GkFilletErrorInfo target;
    GkObject* slot0 = new (context) GkAttribute(1, GK_ATTR_SHARE_KEEP);
    GkObject* slot1 = new (context) GkAttribute(2, GK_ATTR_SHARE_KEEP);
    target.m_pSlots[0] = slot0;
    target.m_pSlots[1] = slot1;
    // The target starts with longer lists than the source, so an assignment that appended, or
    // overwrote only the first entries, would be caught by the size comparison.
    for (unsigned long v : {7ul, 8ul, 9ul}) {
        target.m_aFailedEdges.Add(v);
        target.m_aVertexErrors.Add(v);
    }
    target = source;
    // Self-assignment must not clear the lists before it copies them; the comparisons below would
    // then find them empty.
    target = target;
    EXPECT_EQ(3, target.m_lStage);
    EXPECT_EQ(2005, target.m_lLastError);
    EXPECT_EQ(slot0, target.m_pSlots[0]);
    EXPECT_EQ(slot1, target.m_pSlots[1]);
    auto same = [](const GkTA<unsigned long>& a, const GkTA<unsigned long>& b) {
        if (a.GetSize() != b.GetSize())
            return false;
        for (unsigned long i = 0; i < a.GetSize(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    };
    EXPECT_TRUE(same(source.m_aFailedEdges, target.m_aFailedEdges));
    EXPECT_TRUE(same(source.m_aEdgeErrors, target.m_aEdgeErrors));
    EXPECT_TRUE(same(source.m_aFailedVertices, target.m_aFailedVertices));
    EXPECT_TRUE(same(source.m_aVertexErrors, target.m_aVertexErrors));
    // The source's slots are null, so had the assignment copied them, the target would have lost
    // its two objects.
    EXPECT_EQ(nullptr, source.m_pSlots[0]);
}

TEST_F(Rounding, FailuresAreRecordedByTheModelsOwnNumbering)
{
    Executive executive(context, cube.get(), 0);
    // An empty fillet B-rep is built; the record is kept from then on.
    GkFilletErrorInfo record;
    // This call is what attaches the record to the executive. The error calls below pass no record
    // and would otherwise go to the host.
    ASSERT_EQ(1000, executive.CreateFilletBrep(&record));
    EXPECT_EQ(0, record.m_lLastError);
    int calls = 0;
    CountingSolver* solver =
        new (context) CountingSolver(context, GkFilletExecutive::GetFilletEdgeuse(edges[5], 2.0 * kDegree), 1000, calls);
    ASSERT_EQ(1000, executive.LoadFilletSolver(solver));
    IdleCorner* corner = new (context) IdleCorner(context, vertices[6], &executive);
    ASSERT_EQ(1000, executive.AddFilletCorner(vertices[6], corner));
    IdleCorner* merged = new (context) IdleCorner(context, nullptr, &executive);
    ASSERT_EQ(1000, executive.AddFilletCorner(nullptr, merged));
    EXPECT_EQ(corner, executive.GetFilletCornerOfVertex(vertices[6]));
    // Values of the caller's own in the field the executive uses for numbering. If it trusted
    // them, the failed edge would be recorded as 77 and not as 5.
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        edges[i]->SetUserIndex1(77);
    executive.FilletSolverErr(solver, GK_FILLET_ERR_TRIM_RAILS);
    executive.FilletCornerErr(corner, GK_FILLET_ERR_CORNER_TOPOLOGY);
    executive.FilletCornerErr(corner, GK_FILLET_ERR_CORNER_EDGE_GEOM);
    EXPECT_EQ(GK_FILLET_ERR_CORNER_EDGE_GEOM, record.m_lLastError);
    // A merged corner has no vertex of its own: only the last error moves.
    executive.FilletCornerErr(merged, GK_FILLET_ERR_CORNER_GEOM);
    EXPECT_EQ(GK_FILLET_ERR_CORNER_GEOM, record.m_lLastError);

    ASSERT_EQ(1u, record.m_aFailedEdges.GetSize());
    EXPECT_EQ(5u, record.m_aFailedEdges[0]);
    EXPECT_EQ(2101u, record.m_aEdgeErrors[0]);
    // Two failures of one corner give two entries with the same vertex number, matched by position
    // with their codes. The merged corner's failure added none.
    ASSERT_EQ(2u, record.m_aFailedVertices.GetSize());
    EXPECT_EQ(6u, record.m_aFailedVertices[0]);
    EXPECT_EQ(6u, record.m_aFailedVertices[1]);
    EXPECT_EQ(2001u, record.m_aVertexErrors[0]);
    EXPECT_EQ(2004u, record.m_aVertexErrors[1]);
    // The caller's own values in the user index are gone.
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        EXPECT_EQ(i, edges[i]->GetUserIndex1());

    EXPECT_EQ(1000, executive.SetBevelCorner(vertices[6]));
    EXPECT_EQ(1, corner->IsBevelCorner());
    ReportCapture reports;
    // Vertex 0 has no corner, so there is nothing to bevel. This misuse is reported to the host
    // although a record is attached.
    EXPECT_EQ(1006, executive.SetBevelCorner(vertices[0]));
    EXPECT_EQ(1, reports.Count(1006));
}

// The success code 1000 may be passed to FilletExecErr as well and must not show up as a report,
// so just 2204 is left in the list.
TEST_F(Rounding, WithoutARecordCodesGoToTheHostButSuccess)
{
    Executive executive(context, cube.get(), 0);
    ReportCapture reports;
    executive.FilletExecErr(GK_FILLET_ERR_NON_MANIFOLD_RESULT);
    executive.FilletExecErr(1000);
    EXPECT_EQ(std::vector<long>{2204}, reports.codes);
}

// ---- edges, solvers and corners ------------------------------------------------------------

// Two unit squares hinged along x = 1; the second turned up by the angle.
GkBrep* HingedSheet(const GkContext& context, double degrees)
{
    TopoImageSpec spec;
    // At 0 degrees the second square would continue the first in its plane. At 90 its far side
    // stands at (1, y, 1), and at -90 it hangs at (1, y, -1).
    double const c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),         GkVector3d(1, 1, 0),
                   GkVector3d(0, 1, 0), GkVector3d(1 + c, 0, s), GkVector3d(1 + c, 1, s)};
    AddRingEdges(context, spec, {0, 1, 2, 3});
    AddRingEdges(context, spec, {1, 4, 5, 2});
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 2, 3}));
    spec.faces.push_back(PlanarFace(context, spec, {1, 4, 5, 2}));
    return BuildBrep(context, spec);
}

// Only the hinge has two faces, so the first manifold edge is the one wanted. Null means the sheet
// was not joined.
GkEdge* Hinge(GkBrep& sheet)
{
    GkTA<GkEdge*> all(0, nullptr, 0);
    sheet.GetEdges(all);
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i]->IsManifold())
            return all[i];
    return nullptr;
}

// The side of the use's face its faceuse faces, towards the other face (+1) or away.
int FacesTheOtherFace(GkEdgeuse* use)
{
    GkFace* face = use->GetFace();
    GkFace* other = use->GetRadial()->GetFace();
    auto centre = [](GkFace* f) {
        GkTA<GkVertex*> vs(0, nullptr, 0);
        f->GetVertices(vs);
        GkVector3d sum(0, 0, 0);
        for (unsigned long i = 0; i < vs.GetSize(); ++i)
            sum = sum + vs[i]->GetPoint();
        return (1.0 / vs.GetSize()) * sum;
    };
    GkExtent2d const domain = face->GetUVDomain();
    GkVector3d normal;
    face->GetSurface()->EvaluateNormal(domain.Evaluate(0.5, 0.5), 1, 1, normal);
    // Orientation 2 marks the faceuse that looks against the surface's normal, so the normal has
    // to be turned to give the side this use is on.
    if (use->GetFaceuse()->GetOrientation() == 2)
        normal = -1.0 * normal;
    // For a 90 degree bend the centres are (0.5, 0.5, 0) and (1, 0.5, 0.5). Their difference (0.5,
    // 0, 0.5) has a product of 0.5 with the upward normal, so the upper side gives +1. A flat
    // sheet gives 0 and counts as facing away.
    return normal.Dot(centre(other) - centre(face)) > 0.0 ? 1 : -1;
}

TEST_F(Rounding, TheEdgeuseToFilletFrom)
{
    // A cube's edges: the orientation-1 use on the solid side.
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdgeuse* use = GkFilletExecutive::GetFilletEdgeuse(edges[i], 2.0 * kDegree);
        ASSERT_NE(nullptr, use) << i;
        EXPECT_EQ(1, use->GetOrientation()) << i;
        // A use in the infinite region would put the round on the outer side of the cube's faces.
        EXPECT_NE(cube->GetInfiniteRegion(), use->GetShell()->GetRegion()) << i;
    }
    // A lamina edge and faces within a degree of tangent: nothing to fillet.
    std::unique_ptr<GkBrep> square{BuildBrep(context, LaminaSquareSpec(context))};
    GkTA<GkEdge*> sides(0, nullptr, 0);
    square->GetEdges(sides);
    EXPECT_EQ(nullptr, GkFilletExecutive::GetFilletEdgeuse(sides[0], 2.0 * kDegree));
    std::unique_ptr<GkBrep> flat{HingedSheet(context, 1.0)};
    // The faces are 1 degree from tangent, under the limit of 2 degrees passed in, so the edge
    // counts as smooth.
    EXPECT_EQ(nullptr, GkFilletExecutive::GetFilletEdgeuse(Hinge(*flat), 2.0 * kDegree));
    // A bent sheet: the use on the side where the faces face each other,
    // whichever way it is bent, and the same use when asked again.
    for (double degrees : {90.0, -90.0, 30.0}) {
        std::unique_ptr<GkBrep> bent{HingedSheet(context, degrees)};
        GkEdge* hinge = Hinge(*bent);
        ASSERT_NE(nullptr, hinge);
        GkEdgeuse* use = GkFilletExecutive::GetFilletEdgeuse(hinge, 2.0 * kDegree);
        ASSERT_NE(nullptr, use) << degrees;
        EXPECT_EQ(1, use->GetOrientation()) << degrees;
        EXPECT_EQ(1, FacesTheOtherFace(use)) << degrees;
        // Asking must not depend on, or change, any state: a second call has to return the very
        // same use.
        EXPECT_EQ(use, GkFilletExecutive::GetFilletEdgeuse(hinge, 2.0 * kDegree)) << degrees;
    }
}

TEST_F(Rounding, SolversAreCollectedPerVertexAndRefusedWithoutSurfaces)
{
    Executive executive(context, cube.get(), 0);
    int calls = 0;
    // Two edges sharing a vertex.
    GkVertex* shared = nullptr;
    GkEdge* second = nullptr;
    // Looks for the first edge that shares an end with edge 0. It starts at 1, because edge 0
    // would match itself.
    for (unsigned long i = 1; i < edges.GetSize() && !second; ++i)
        for (GkVertex* v : {edges[i]->GetStartVertex(), edges[i]->GetOtherVertex(edges[i]->GetStartVertex())})
            if (v == edges[0]->GetStartVertex() || v == edges[0]->GetOtherVertex(edges[0]->GetStartVertex())) {
                shared = v;
                second = edges[i];
            }
    ASSERT_NE(nullptr, second);
    CountingSolver* refused = new (context) CountingSolver(context, edges[0]->GetPrimaryEdgeuse(), 1000, calls, 1);
    {
        // What the executive refuses stays the caller's.
        GkObjDelete keep(refused);
        ReportCapture reports;
        // The solver has one surface only. A refusal must be reported, and must leave nothing
        // behind that a lookup could find, as the caller goes on to free the solver.
        EXPECT_EQ(1001, executive.LoadFilletSolver(refused));
        EXPECT_EQ(1, reports.Count(1001));
        EXPECT_EQ(nullptr, executive.GetFilletSolverOfEdgeuse(edges[0]->GetPrimaryEdgeuse()));
    }
    for (GkEdge* edge : {edges[0], second}) {
        GkEdgeuse* use = GkFilletExecutive::GetFilletEdgeuse(edge, 2.0 * kDegree);
        CountingSolver* solver = new (context) CountingSolver(context, use, 1000, calls);
        ASSERT_EQ(1000, executive.LoadFilletSolver(solver));
        EXPECT_EQ(solver, executive.GetFilletSolverOfEdgeuse(use));
        EXPECT_EQ(solver, executive.GetFilletSolverOfEdgeuse(use->GetRadial()));
        EXPECT_EQ(&executive, solver->GetFilletExecutive());
        // The cube's edges are straight, so loading finds no place at which to break the tracing.
        EXPECT_EQ(0u, solver->GetBreakParameters().GetSize());
    }
    ASSERT_EQ(2u, executive.GetFilletSolvers().GetSize());
    // Loading solvers makes no corner, even where two of them meet at a vertex. Corners come from
    // CreateFilletCorners or AddFilletCorner.
    EXPECT_EQ(nullptr, executive.GetFilletCornerOfVertex(shared));
}

TEST_F(Rounding, OnlyKnotsOfTangentButNotCurvatureContinuityAreBreaks)
{
    // Cubic curves with one interior knot at 0.5. Three times: a straight
    // half running on in the same direction, but at another speed, into a
    // bent one (the one break); and over a kink. Twice: the speed runs on too.
    // Once: smooth.
    struct Row {
        // Also fixes the number of points: a cubic with end knots of multiplicity 4 needs 4 + m
        // points, so 7, 7, 6 and 5 in the rows below.
        unsigned long multiplicity;
        std::vector<GkVector3d> points;
        // In the first row the speed at 0.5 goes from 3 x (3 - 2) / 0.5 = 6 to 3 x (5 - 3) / 0.5 =
        // 12 in the same direction. The third row also bends from 0.5 on, yet expects no break:
        // its double knot keeps the first derivative continuous.
        size_t breaks;
    } const rows[] = {
        {3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {5, 0, 0}, {6, 1, 0}, {7, 3, 0}}, 1},
        {3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {4, 2, 0}, {5, 4, 0}}, 0},
        {2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {5, 3, 0}}, 0},
        {1, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 0}, {4, 6, 0}}, 0},
    };
    for (Row const& row : rows) {
        GkTA<GkVector3d> points(0, nullptr, 0);
        for (GkVector3d const& p : row.points)
            points.Add(p);
        GkTA<unsigned long> multiplicities(0, nullptr, 0);
        GkTA<double> knots(0, nullptr, 0);
        for (double k : {0.0, 0.5, 1.0})
            knots.Add(k);
        // Degree plus one at both ends, so the curve starts and ends on its first and last points.
        // The three entries go with the knots 0, 0.5 and 1 in that order.
        multiplicities.Add(4);
        multiplicities.Add(row.multiplicity);
        multiplicities.Add(4);
        GkBSplineCurve* curve = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(context, 3, 3, points, GK_BSPLINE_FORM_UNSPECIFIED,
                                                        multiplicities, knots, GK_KNOT_TYPE_GENERAL, nullptr, nullptr,
                                                        curve));
        // The solver reads only the edge's curve; the cube keeps its own.
        GkCurve* own = edges[0]->GetCurve();
        // Until the cube has its own curve back, the checks are EXPECT and not ASSERT: an early
        // return here would leave the cube holding the test's curve.
        edges[0]->SetCurve(curve);
        int calls = 0;
        std::vector<double> breaks;
        {
            Executive executive(context, cube.get(), 0);
            CountingSolver* solver = new (context) CountingSolver(context, edges[0]->GetPrimaryEdgeuse(), 1000, calls);
            EXPECT_EQ(1000, executive.LoadFilletSolver(solver));
            // Copied out, because the solver does not outlive the executive, whose scope ends
            // before the curve is swapped back and freed.
            for (unsigned long i = 0; i < solver->GetBreakParameters().GetSize(); ++i)
                breaks.push_back(solver->GetBreakParameters()[i]);
        }
        // The order matters: the edge gets its own curve back before the test's curve is deleted,
        // and both come before the ASSERT below, which may leave the test.
        edges[0]->SetCurve(own);
        delete curve;
        ASSERT_EQ(row.breaks, breaks.size()) << row.multiplicity;
        if (row.breaks) {
            EXPECT_EQ(0.5, breaks[0]);
        }
    }
}

TEST_F(Rounding, AVertexNoCornerFitsIsToldAndPassedOver)
{
    // Two filleted sides meeting at a right angle with no other edge there:
    // no corner class takes the vertex.
    std::unique_ptr<GkBrep> square{BuildBrep(context, LaminaSquareSpec(context))};
    GkTA<GkEdge*> sides(0, nullptr, 0);
    square->GetEdges(sides);
    Executive executive(context, square.get(), 0);
    GkLinearCrossSectionFSG chamfer;
    int calls = 0;
    GkVertex* shared = nullptr;
    // Sides 0 and 1 are taken to be neighbours; the search for a shared vertex below stops the
    // test if they are not.
    for (unsigned long i = 0; i < 2; ++i) {
        CountingSolver* solver = new (context) CountingSolver(context, sides[i]->GetPrimaryEdgeuse(), 1000, calls);
        solver->SetFilletSurfaceGenerator(&chamfer);
        ASSERT_EQ(1000, executive.LoadFilletSolver(solver));
    }
    for (GkVertex* v : {sides[0]->GetStartVertex(), sides[0]->GetOtherVertex(sides[0]->GetStartVertex())})
        if (v == sides[1]->GetStartVertex() || v == sides[1]->GetOtherVertex(sides[1]->GetStartVertex()))
            shared = v;
    ASSERT_NE(nullptr, shared);
    ReportCapture reports;
    // A vertex that no corner class fits is not an error of the call. It returns 1000, reports
    // 1023 and leaves the vertex without a corner.
    EXPECT_EQ(1000, executive.CreateFilletCorners(0, nullptr));
    EXPECT_LE(1, reports.Count(1023));
    EXPECT_NE(std::string::npos, reports.Text().find("Error or Unimplemented corner case"));
    EXPECT_EQ(nullptr, executive.GetFilletCornerOfVertex(shared));
}

// ---- sewing the merged model ----------------------------------------------------------------

std::vector<double> Schedule(double tolerance, double extent, size_t closeAt = 0, long failAt = 0)
{
    std::vector<double> used;
    long const status = gkfillet_SewWithGrowingTolerance(tolerance, extent, [&](double t, unsigned long& open) {
        used.push_back(t);
        // The tolerance has already been added, so the size is the number of this call, counted
        // from 1. A closeAt or failAt of 0 therefore never matches, which makes 0 mean never.
        open = used.size() == closeAt ? 0 : 3;
        return used.size() == (size_t)failAt ? 1001L : 1000L;
    });
    // No tolerance in these schedules is negative, so -1 cannot be mistaken for one.
    if (status != 1000)
        used.push_back(-1.0);
    return used;
}

TEST(FilletSewing, TheToleranceDoublesFromATenthOfTheModelsUpToItsSize)
{
    // T = 1e-3 and extent 1000: 1e-4 doubling while below 0.8.
    std::vector<double> const all = Schedule(1e-3, 1000.0);
    // The thirteenth value is 1e-4 x 2^12 = 0.4096. The next would be 0.8192, which is past the
    // limit.
    ASSERT_EQ(13u, all.size());
    for (size_t k = 0; k < all.size(); ++k)
        EXPECT_DOUBLE_EQ(1e-4 * std::pow(2.0, (double)k), all[k]) << k;
    // The third sewing reports no open edges, so the schedule ends there with success, although
    // larger tolerances were still allowed.
    EXPECT_EQ((std::vector<double>{1e-4, 2e-4, 4e-4}), Schedule(1e-3, 1000.0, 3));
    // A failing sewing ends the schedule with its status.
    EXPECT_EQ((std::vector<double>{1e-4, 2e-4, -1.0}), Schedule(1e-3, 1000.0, 0, 2));
    // A model too small for its tolerance is not sewn at all.
    EXPECT_TRUE(Schedule(1.0, 1.0).empty());
    // A zero tolerance still grows, and an endless extent stops after 64 doublings.
    std::vector<double> const fromZero = Schedule(0.0, 1.0);
    // Doubling zero would never get anywhere, so the schedule starts at 1e-12 instead. The
    // thirtieth value is 1e-12 x 2^29, about 5.4e-4, and the next, about 1.1e-3, is already too
    // large for an extent of 1.
    ASSERT_EQ(30u, fromZero.size());
    EXPECT_EQ(1e-12, fromZero[0]);
    std::vector<double> const endless = Schedule(1e-3, std::numeric_limits<double>::infinity());
    // The first sewing and 64 more, each at twice the tolerance. With an infinite extent no
    // tolerance is ever too large, so only the cap on the doublings ends the loop.
    ASSERT_EQ(65u, endless.size());
    EXPECT_DOUBLE_EQ(1e-4 * std::pow(2.0, 64.0), endless.back());
}

} // namespace
