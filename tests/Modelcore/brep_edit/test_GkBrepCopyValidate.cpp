// Removing redundant vertices, copying and merging B-reps, and the structural
// validation and tolerance update of a box.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkHermiteCurve.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace gktest;

namespace {

// Checks, on a box built afresh for each test, the operators that squeeze out redundant vertices
// and edges, the copying and merging of B-reps, and the checks of structure and tolerance. A test
// typically changes the model, compares the result code with 1000 for success or another code for
// a refusal, then confirms the outcome with ValidateCounts. The arguments of that call run faces,
// edges, vertices, then wire, lamina and manifold edges, then regions and shells. After several
// refusals the counts are compared again to prove that nothing changed. Models other than the box
// are built in the same context and released by the test that made them.
class BrepCopyValidate : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec = UnitBoxSpec(ctx);
        box = BuildBrep(ctx, spec);
        // A fatal assertion in SetUp keeps the test body from running, so tests can use the box
        // without checking it. TearDown still runs then and deletes a null pointer, which does
        // nothing.
        ASSERT_NE(nullptr, box);
        // Operators such as DeleteVertex return 1001 and change nothing while this switch is off.
        // It belongs to one B-rep, so tests that edit a model of their own set it there too.
        box->SetEditInProgress(1);
    }
    void TearDown() override { delete box; }

    // Reads the edge list anew on each call, so an index names a place in the current list and may
    // mean another edge after an edit. An index past the end gives null.
    GkEdge* EdgeAt(GkBrep* brep, unsigned long i) const
    {
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        return i < edges.GetSize() ? edges[i] : nullptr;
    }

    // Declared before the spec and the box because both are built from it: members are destroyed
    // in reverse order, so the context outlives them.
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* box = nullptr;
};

double Dist(GkVector3d const& a, GkVector3d const& b) { return (a - b).Length(); }

// ---- redundant vertices --------------------------------------------------------

TEST_F(BrepCopyValidate, VertexSplittingAStraightEdgeIsRemoved)
{
    GkEdge* edge = EdgeAt(box, 0);
    GkVertex* a = edge->GetStartVertex();
    GkVertex* b = edge->GetOtherVertex(a);
    GkVector3d const pa = a->GetPoint();
    GkVector3d const pb = b->GetPoint();
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* middle = nullptr;
    GkExtent1d const interval = edge->GetInterval();
    // Off centre on purpose: on the unit edge the pieces are 0.3 and 0.7 long, so the test can
    // tell which of them survives the join.
    double const t = interval.m_dMin + 0.3 * (interval.m_dMax - interval.m_dMin);
    ASSERT_EQ(1000, box->MakeVertexSplitEdge(edge, t, first, second, middle));
    // The split adds one vertex and one edge: 12 + 1 = 13 edges, all still manifold, and 8 + 1 = 9
    // vertices.
    ASSERT_EQ(1000, box->ValidateCounts(6, 13, 9, 0, 0, 13, 2, 2));
    // The corners keep theirs: three edges each.
    int removed = -1;
    // A vertex that has to stay is no error: the call still returns 1000 and only the flag tells
    // that nothing was removed. The flag starts at -1 so that the 0 must have been written by the
    // call.
    ASSERT_EQ(1000, box->DeleteVertexIfTopological(a, removed));
    EXPECT_EQ(0, removed);
    ASSERT_EQ(1000, box->DeleteVertexIfTopological(middle, removed));
    EXPECT_EQ(1, removed);
    ASSERT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    // The longer piece (the new edge, 0.7 long) absorbed the shorter one and
    // now runs from corner to corner on a curve of its own.
    GkTA<GkEdge*> common(ctx);
    // The corners a and b were not deleted, so their pointers are still good; one common edge
    // means that the two pieces really became one.
    a->GetCommonEdges(b, common);
    ASSERT_EQ(1u, common.GetSize());
    EXPECT_EQ(second, common[0]);
    GkEdge* joined = common[0];
    GkVector3d s;
    GkVector3d e;
    // Evaluating at both ends of the interval checks that curve, interval and end vertices agree
    // in direction as well as in place: the lower end has to meet the start vertex.
    ASSERT_EQ(1000, joined->GetCurve()->EvaluatePoint(joined->GetInterval().m_dMin, s));
    ASSERT_EQ(1000, joined->GetCurve()->EvaluatePoint(joined->GetInterval().m_dMax, e));
    GkVertex* start = joined->GetStartVertex();
    GkVertex* end = joined->GetOtherVertex(start);
    EXPECT_LT(Dist(s, start->GetPoint()), 1e-9);
    EXPECT_LT(Dist(e, end->GetPoint()), 1e-9);
    EXPECT_NEAR(1.0, Dist(pa, pb), 1e-12);
    EXPECT_NEAR(1.0, Dist(s, e), 1e-9);
    EXPECT_EQ(1000, box->ValidatePointers());
}

TEST_F(BrepCopyValidate, WholeModelPassRemovesLooseAndRedundantVertices)
{
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* middle = nullptr;
    GkExtent1d const interval = EdgeAt(box, 3)->GetInterval();
    // The edge is looked up by index twice, which is sound only because both lookups come before
    // the split changes the list.
    ASSERT_EQ(1000, box->MakeVertexSplitEdge(EdgeAt(box, 3), 0.5 * (interval.m_dMin + interval.m_dMax), first,
                                             second, middle));
    GkShell* shell = nullptr;
    GkVertex* loose = nullptr;
    // A lone vertex brings a shell of its own but no edge. Together with the split this gives 8 +
    // 2 = 10 vertices, 13 edges and 2 + 1 = 3 shells.
    ASSERT_EQ(1000, box->MakeShellVertex(box->GetInfiniteRegion(), GkVector3d(5, 5, 5), shell, loose));
    ASSERT_EQ(1000, box->ValidateCounts(6, 13, 10, 0, 0, 13, 2, 3));
    // Box faces lie on different planes: no edge is redundant.
    ASSERT_EQ(1000, box->RemoveTopologicalEdgesAndVertices());
    // Back to the plain box: the split vertex went by joining its edges, and the loose one took
    // its shell with it.
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    EXPECT_EQ(1000, box->ValidatePointers());
}

// Four coplanar quads, each on a plane of its own: the inner edges carry no
// shape and go, the centre vertex with them; the rim keeps its vertices.
TEST_F(BrepCopyValidate, EdgesBetweenCoplanarFacesAreRemoved)
{
    TopoImageSpec sheetSpec = QuadSheetSpec(ctx, 2);
    GkBrep* sheet = BuildBrep(ctx, sheetSpec);
    ASSERT_NE(nullptr, sheet);
    sheet->SetEditInProgress(1);
    // Two by two quads have 3 x 3 = 9 vertices and 12 edges, of which 8 lie on the rim with a face
    // on one side only and 4 lie between two faces.
    ASSERT_EQ(1000, sheet->ValidateCounts(4, 12, 9, 0, 8, 4, 1, 1));
    ASSERT_EQ(1000, sheet->RemoveTopologicalEdgesAndVertices());
    // Losing the 4 inner edges merges the 4 faces into one, and losing the centre leaves 9 - 1 = 8
    // vertices, including those in the middle of each side.
    EXPECT_EQ(1000, sheet->ValidateCounts(1, 8, 8, 0, 8, 0, 1, 1));
    EXPECT_EQ(1000, sheet->ValidatePointers());
    delete sheet;
}

TEST_F(BrepCopyValidate, WireEdgeIsAlwaysRemovedWithItsEndsReturned)
{
    GkBrep* wire = new (ctx) GkBrep;
    wire->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*wire, 1, &edges));
    GkTA<GkVertex*> ends(ctx);
    int removed = 0;
    ASSERT_EQ(1000, wire->DeleteEdgeIfTopological(edges[0], removed, ends));
    EXPECT_EQ(1, removed);
    EXPECT_EQ(2u, ends.GetSize());
    // With their edge gone the two ends no longer hang together, so the single wire shell is
    // replaced by two shells of one vertex each.
    EXPECT_EQ(1000, wire->ValidateCounts(0, 0, 2, 0, 0, 0, 1, 2));
    for (unsigned long i = 0; i < ends.GetSize(); ++i) {
        ASSERT_EQ(1000, wire->DeleteVertexIfTopological(ends[i], removed));
        EXPECT_EQ(1, removed);
    }
    // Each lone vertex goes together with its shell; the one region left is the infinite region,
    // which a B-rep has even when empty.
    EXPECT_EQ(1000, wire->ValidateCounts(0, 0, 0, 0, 0, 0, 1, 0));
    delete wire;
}

TEST_F(BrepCopyValidate, DeleteTopologicalVertexRefusals)
{
    GkEdge* edge = EdgeAt(box, 0);
    ReportCapture capture;
    // A null vertex gives 1006, whereas a vertex that exists but does not qualify gives 1001.
    EXPECT_EQ(1006, box->DeleteTopologicalVertex(nullptr, edge));
    EXPECT_EQ(1001, box->DeleteTopologicalVertex(edge->GetStartVertex(), edge)); // three edges there
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    // A wire edge is never squeezed away: the refusal comes before the edge
    // kept is given the joined curve, which would run over the other edge.
    GkBrep* wire = new (ctx) GkBrep;
    wire->SetEditInProgress(1);
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*wire, 2, &edges));
    GkVertex* middle = edges[1]->GetStartVertex();
    // Confirms that the chain's edges meet at this vertex, so that exactly the two edges to be
    // joined end there and the refusal cannot come from a wrong vertex.
    ASSERT_EQ(middle, edges[0]->GetOtherVertex(edges[0]->GetStartVertex()));
    // The curve pointers are kept so that a replaced curve is noticed even if it has the same
    // shape. The intervals are checked as well, since a joined curve could leave an edge with a
    // range other than 0 to 1.
    GkCurve* const curves[2] = {edges[0]->GetCurve(), edges[1]->GetCurve()};
    EXPECT_EQ(1001, wire->DeleteTopologicalVertex(middle, edges[1]));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(curves[i], edges[i]->GetCurve()) << i;
        EXPECT_EQ(0.0, edges[i]->GetInterval().GetMin()) << i;
        EXPECT_EQ(1.0, edges[i]->GetInterval().GetMax()) << i;
    }
    EXPECT_EQ(1000, wire->ValidateCounts(0, 2, 3, 2, 0, 0, 1, 1));
    delete wire;
}

// ---- copying and merging -------------------------------------------------------

TEST_F(BrepCopyValidate, CopyOfABoxIsEqualAndIndependent)
{
    GkBrep* copy = new (ctx) GkBrep(*box);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1000, copy->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    EXPECT_EQ(1000, copy->ValidatePointers());
    // The copy starts without any entry in this list, and its infinite region has to be void like
    // that of a B-rep made from nothing.
    EXPECT_EQ(0u, copy->GetCFaceList()->GetSize());
    EXPECT_EQ(1, copy->GetInfiniteRegion()->IsVoid());
    // Same geometry, element by element, and nothing shared.
    GkTA<GkVertex*> va(ctx);
    GkTA<GkVertex*> vb(ctx);
    box->GetVertices(va);
    copy->GetVertices(vb);
    ASSERT_EQ(va.GetSize(), vb.GetSize());
    for (unsigned long i = 0; i < va.GetSize(); ++i) {
        // Exact equality is meant: points are carried over without any arithmetic, so not even
        // rounding may separate them.
        EXPECT_EQ(0.0, Dist(va[i]->GetPoint(), vb[i]->GetPoint()));
        // The comparison is with the copy's own tolerance, the lower bound for the tolerance of
        // each copied vertex.
        EXPECT_GE(vb[i]->GetTolerance(), copy->GetTolerance());
    }
    GkTA<GkEdge*> ea(ctx);
    GkTA<GkEdge*> eb(ctx);
    box->GetEdges(ea);
    copy->GetEdges(eb);
    for (unsigned long i = 0; i < ea.GetSize(); ++i) {
        // Each curve names a single owner, so a curve shared by both models could not point back
        // to both edges. The copy needs curves of its own, owned by its own edges.
        EXPECT_NE(ea[i]->GetCurve(), eb[i]->GetCurve());
        EXPECT_EQ(eb[i], eb[i]->GetCurve()->GetOwner());
        GkTA<GkEdgeuse*> ua(ctx);
        GkTA<GkEdgeuse*> ub(ctx);
        ea[i]->GetEdgeuses(ua);
        eb[i]->GetEdgeuses(ub);
        // Stops before the loop below, which indexes both lists with the same counter.
        ASSERT_EQ(ua.GetSize(), ub.GetSize());
        for (unsigned long k = 0; k < ua.GetSize(); ++k)
            EXPECT_EQ(ua[k]->GetOrientation(), ub[k]->GetOrientation());
        GkVector3d p;
        GkVector3d q;
        // The parameter comes from the source edge and is used on both curves, so the comparison
        // also fails if the copy has the same shape under another parametrisation.
        double const mid = 0.5 * (ea[i]->GetInterval().m_dMin + ea[i]->GetInterval().m_dMax);
        ASSERT_EQ(1000, ea[i]->GetCurve()->EvaluatePoint(mid, p));
        ASSERT_EQ(1000, eb[i]->GetCurve()->EvaluatePoint(mid, q));
        EXPECT_EQ(0.0, Dist(p, q));
    }
    GkTA<GkFace*> fa(ctx);
    GkTA<GkFace*> fb(ctx);
    box->GetFaces(fa);
    copy->GetFaces(fb);
    for (unsigned long i = 0; i < fa.GetSize(); ++i) {
        // Surfaces follow the same rule as curves: one for each face, pointing back to the copied
        // face.
        EXPECT_NE(fa[i]->GetSurfacePointer(), fb[i]->GetSurfacePointer());
        EXPECT_EQ(fb[i], fb[i]->GetSurfacePointer()->GetOwner());
    }
    // Editing the source leaves the copy alone.
    ASSERT_EQ(1000, box->DeleteFace(fa[0]));
    EXPECT_EQ(1000, copy->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    EXPECT_EQ(1000, copy->ValidatePointers());
    delete copy;
}

// A pyramid over a hexagon: its apex ends six edges, twelve uses, more
// than the copy reads in place; the base corners' six uses are read in
// place. Either way each copied vertex holds its uses in the source's order,
// each naming the copy of the source's edgeuse.
TEST_F(BrepCopyValidate, CopyKeepsTheOrderOfEveryVertexsUses)
{
    TopoImageSpec pyramid;
    pyramid.solid = 1;
    for (int i = 0; i < 6; ++i) {
        double const a = i * 3.14159265358979323846 / 3.0;
        // The base corners lie on the unit circle in steps of 60 degrees and get the indices 0 to
        // 5; the apex added after the loop gets index 6.
        pyramid.points.push_back(GkVector3d(std::cos(a), std::sin(a), 0.0));
    }
    pyramid.points.push_back(GkVector3d(0.0, 0.0, 1.0));
    // The base runs backwards so that each base edge is passed once in each direction: side face 0
    // goes from 0 to 1 and the base from 1 to 0. The side faces are {0, 1, 6} up to {5, 0, 6},
    // where the modulo closes the ring.
    std::vector<std::vector<int>> faces = {{5, 4, 3, 2, 1, 0}};
    for (int i = 0; i < 6; ++i)
        faces.push_back({i, (i + 1) % 6, 6});
    // The edges of all rings are entered before any face is made from them. The 7 rings have 6 + 6
    // x 3 = 24 sides, and as neighbours share theirs, 12 edges result.
    for (auto const& f : faces)
        AddRingEdges(ctx, pyramid, f);
    for (auto const& f : faces)
        pyramid.faces.push_back(PlanarFace(ctx, pyramid, f));
    // Held by a smart pointer because a failing assertion returns from the middle of the test; the
    // models are still deleted, and before the fixture's context goes.
    std::unique_ptr<GkBrep> source(BuildBrep(ctx, pyramid));
    ASSERT_NE(nullptr, source);
    std::unique_ptr<GkBrep> copy(new (ctx) GkBrep(*source));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1000, copy->ValidateCounts(7, 12, 7, 0, 0, 12, 2, 2));
    EXPECT_EQ(1000, copy->ValidatePointers());
    GkTA<GkEdge*> ea(ctx), eb(ctx);
    source->GetEdges(ea);
    copy->GetEdges(eb);
    ASSERT_EQ(ea.GetSize(), eb.GetSize());
    // Where each of the source's edgeuses went: same edge, same place.
    auto copied = [&](GkEdgeuse* use) -> GkEdgeuse* {
        // The search relies on the copy listing its edges, and the uses of each edge, in the
        // source's order: use k of edge i corresponds to use k of edge i in the copy.
        for (unsigned long i = 0; i < ea.GetSize(); ++i) {
            GkTA<GkEdgeuse*> ua(ctx), ub(ctx);
            ea[i]->GetEdgeuses(ua);
            eb[i]->GetEdgeuses(ub);
            for (unsigned long k = 0; k < ua.GetSize() && k < ub.GetSize(); ++k)
                if (ua[k] == use)
                    return ub[k];
        }
        // Not found gives null, which cannot equal a real edgeuse, so the comparison below fails
        // visibly.
        return nullptr;
    };
    GkTA<GkVertex*> va(ctx), vb(ctx);
    source->GetVertices(va);
    copy->GetVertices(vb);
    ASSERT_EQ(7u, vb.GetSize());
    unsigned long twelve = 0;
    for (unsigned long i = 0; i < va.GetSize(); ++i) {
        GkTA<GkVertexuse*> ua(ctx), ub(ctx);
        va[i]->GetVertexuses(ua);
        vb[i]->GetVertexuses(ub);
        ASSERT_EQ(ua.GetSize(), ub.GetSize()) << i;
        // Each edge of a solid has four edgeuses, two starting at each end. A base corner with
        // three edges thus holds 3 x 2 = 6 uses and the apex with six edges 6 x 2 = 12.
        EXPECT_TRUE(ua.GetSize() == 6 || ua.GetSize() == 12) << i;
        twelve += ub.GetSize() == 12;
        for (unsigned long k = 0; k < ua.GetSize(); ++k) {
            GkEdgeuse* const from = ua[k]->GetEdgeuse();
            ASSERT_NE(nullptr, from);
            EXPECT_EQ(copied(from), ub[k]->GetEdgeuse()) << i << " " << k;
            // Follows the link there and back: the edgeuse named by a copied vertexuse has to name
            // that same vertexuse again.
            EXPECT_EQ(ub[k], ub[k]->GetEdgeuse()->GetVertexuse()) << i << " " << k;
        }
    }
    // Only the apex has twelve uses. Without this check the test could pass without ever reaching
    // the larger case.
    EXPECT_EQ(1u, twelve);
}

TEST_F(BrepCopyValidate, MergingTwoBoxesSumsTheirCounts)
{
    TopoImageSpec otherSpec = UnitBoxSpec(ctx, 2.0);
    GkBrep* other = BuildBrep(ctx, otherSpec);
    ASSERT_NE(nullptr, other);
    // The sums are 6 + 6 faces, 12 + 12 edges and 8 + 8 vertices. Regions are 2 + 2 - 1 = 3
    // because the infinite one is shared, while all 2 + 2 = 4 shells remain.
    ASSERT_EQ(1000, box->MergeBrep(*other, 0, 0, 0));
    // Both insides are regions of their own; the outsides share the infinite one.
    EXPECT_EQ(1000, box->ValidateCounts(12, 24, 16, 0, 0, 24, 3, 4));
    EXPECT_EQ(1000, box->ValidatePointers());
    {
        ReportCapture capture;
        EXPECT_EQ(1001, box->MergeBrep(*other, 1, 0, 0)); // both have faces
        EXPECT_EQ(1, capture.Count(1001));
    }
    GkBrep* empty = new (ctx) GkBrep;
    // With 1 or 7 as the second argument, merging into an empty B-rep succeeds but brings nothing
    // over, as the zero counts below show.
    EXPECT_EQ(1000, empty->MergeBrep(*other, 1, 0, 0));
    EXPECT_EQ(1000, empty->MergeBrep(*other, 7, 0, 0));
    EXPECT_EQ(1000, empty->ValidateCounts(0, 0, 0, 0, 0, 0, 1, 0));
    GkBrep* emptyCopy = new (ctx) GkBrep(*empty);
    EXPECT_EQ(1000, emptyCopy->ValidateCounts(0, 0, 0, 0, 0, 0, 1, 0));
    EXPECT_EQ(1, emptyCopy->GetInfiniteRegion()->IsVoid());
    delete emptyCopy;
    delete empty;
    delete other;
}

TEST_F(BrepCopyValidate, SourceWithAnEdgeCurveOfAnotherKindIsRefusedBeforeAnyCopy)
{
    GkEdge* edge = EdgeAt(box, 4);
    GkCurve* own = edge->GetCurve();
    GkHermiteCurve* cubic =
        new (ctx) GkHermiteCurve(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), 3);
    // The edge's own curve stays alive while it is replaced, so it can be put back later. The
    // cubic is deleted only once the edge no longer refers to it.
    edge->SetCurve(cubic);
    GkBrep* target = new (ctx) GkBrep;
    {
        ReportCapture capture;
        EXPECT_EQ(1001, target->MergeBrep(*box, 0, 0, 0));
        EXPECT_EQ(1, capture.Count(1001));
    }
    // The target is still as empty as a new B-rep, so the refusal leaves no half-copied model
    // behind.
    EXPECT_EQ(1000, target->ValidateCounts(0, 0, 0, 0, 0, 0, 1, 0));
    edge->SetCurve(own);
    delete cubic;
    delete target;
}

TEST_F(BrepCopyValidate, CopiedEdgesShareNoVertices)
{
    GkBrep* target = new (ctx) GkBrep;
    target->SetEditInProgress(1);
    GkTA<GkEdge*> edges(ctx);
    GkEdge* a = EdgeAt(box, 0);
    edges.Add(a);
    GkTA<GkEdge*> atStart(ctx);
    a->GetStartVertex()->GetEdges(atStart);
    // The list at the vertex holds the edge itself at an unknown place, so the first entry that
    // differs from it is taken. A box corner has three edges, so a second entry exists.
    edges.Add(atStart[0] == a ? atStart[1] : atStart[0]);
    ASSERT_EQ(1000, box->CopyEdges(edges, target));
    // The two source edges meet at a corner and have 3 distinct ends, yet the copies have 2 x 2 =
    // 4 vertices and lie in two separate wire shells.
    EXPECT_EQ(1000, target->ValidateCounts(0, 2, 4, 2, 0, 0, 1, 2));
    EXPECT_EQ(1000, target->ValidatePointers());
    delete target;
}

// ---- validation ----------------------------------------------------------------

TEST_F(BrepCopyValidate, AFreshBoxIsValid)
{
    ReportCapture capture;
    EXPECT_EQ(1000, box->ValidatePointers());
    // The result code alone is not enough, since validation can report something and still return
    // 1000; a sound box has to be silent too.
    EXPECT_EQ(0u, capture.Count(1001));
    EXPECT_EQ(0u, capture.Count(1023));
}

// One fault at a time, each undone again before the next.
TEST_F(BrepCopyValidate, EachInjectedFaultIsFound)
{
    GkEdge* edge = EdgeAt(box, 0);
    GkEdgeuse* use = edge->GetPrimaryEdgeuse();
    GkVertex* vertex = edge->GetStartVertex();
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    GkFace* face = faces[0];
    GkFaceuse* upward = face->GetUpwardFaceuse();
    struct Case {
        char const* name;
        long expected;
        std::function<void()> inject;
        std::function<void()> undo;
    };
    // Filled by an inject step and read by the matching undo. Several cases share these two
    // variables, so each case has to be undone before the next one is injected.
    GkEdgeuse* saved = nullptr;
    GkVertexuse* savedVertexuse = nullptr;
    double const tolB = box->GetTolerance();
    GkVector3d const point = vertex->GetPoint();
    // The lambdas refer to the locals above, and every undo must restore a state that validates.
    // The orientation case swaps 1 and 2, so the same step undoes it. The last case needs no saved
    // pointer: the mate lies on the opposite loopuse, whose other loopuse is the original owner.
    Case const cases[] = {
        {"tiny B-rep tolerance", 1001, [&] { box->SetTolerance(1e-13); }, [&] { box->SetTolerance(tolB); }},
        {"face tolerance above 1000 x", 1001, [&] { face->SetTolerance(1001 * tolB); },
         [&] { face->SetTolerance(tolB); }},
        {"broken ring", 1001,
         [&] {
             saved = use->GetCCWEdgeuse();
             // Linking the use to itself keeps the pointer non-null, so this case is about a ring
             // that does not close properly and expects 1001; a null link expects 1006.
             use->SetCCWEdgeuse(use);
         },
         [&] { use->SetCCWEdgeuse(saved); }},
        {"missing ring neighbour", 1006,
         [&] {
             saved = use->GetCCWEdgeuse();
             use->SetCCWEdgeuse(nullptr);
         },
         [&] { use->SetCCWEdgeuse(saved); }},
        {"faceuse orientation", 1001, [&] { upward->SetOrientation(2); }, [&] { upward->SetOrientation(1); }},
        {"edgeuse orientation", 1001, [&] { use->SetOrientation(use->GetOrientation() == 1 ? 2 : 1); },
         [&] { use->SetOrientation(use->GetOrientation() == 1 ? 2 : 1); }},
        {"vertex moved off its edges", 1001, [&] { vertex->SetPoint(point + GkVector3d(0.1, 0, 0)); },
         [&] { vertex->SetPoint(point); }},
        {"missing vertexuse", 1006,
         [&] {
             savedVertexuse = use->GetVertexuse();
             use->SetVertexuse(nullptr);
         },
         [&] { use->SetVertexuse(savedVertexuse); }},
        {"missing far-end vertexuse", 1006,
         [&] {
             savedVertexuse = use->GetMate()->GetVertexuse();
             use->GetMate()->SetVertexuse(nullptr);
         },
         [&] { use->GetMate()->SetVertexuse(savedVertexuse); }},
        {"edgeuse owner", 1001,
         [&] { use->SetUser(16004, use->GetMate()->GetUser()); },
         [&] { use->SetUser(16004, use->GetMate()->GetLoopuse()->GetOtherLoopuse()); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.inject();
        {
            // Ends before the undo, so that reports of the repaired box are not counted here. At
            // least one report is asked for, as one fault may be noticed from several elements.
            ReportCapture capture;
            EXPECT_EQ(c.expected, box->ValidatePointers());
            EXPECT_GE(capture.Count(c.expected), 1u);
        }
        c.undo();
        // Fatal on purpose: if an undo fails, the later cases would run on a damaged box and their
        // results would mean nothing.
        ASSERT_EQ(1000, box->ValidatePointers());
    }
}

TEST_F(BrepCopyValidate, ToleranceOutsideTheRangeIsOnlyReported)
{
    GkVertex* vertex = EdgeAt(box, 0)->GetStartVertex();
    // Twice the limit of 1000 times the B-rep's tolerance. For a vertex this is reported but
    // validation still returns 1000, unlike a face beyond the limit, which makes it fail.
    ASSERT_EQ(1000, vertex->SetTolerance(2000 * box->GetTolerance(), 1));
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    faces[0]->SetTolerance(1000 * box->GetTolerance()); // the limit itself passes
    ReportCapture capture;
    EXPECT_EQ(1000, box->ValidatePointers());
    // Exactly one report, from the vertex; a second would mean that the face at the limit was
    // counted as beyond it.
    EXPECT_EQ(1u, capture.Count(1001));
}

TEST_F(BrepCopyValidate, ToleranceUpdateCoversAMovedVertex)
{
    GkVertex* vertex = EdgeAt(box, 0)->GetStartVertex();
    GkVector3d const point = vertex->GetPoint();
    // Only the vertex moves; the curves of its edges still end at the old corner, which opens a
    // gap of 0.3.
    vertex->SetPoint(point + GkVector3d(0.0, 0.0, 0.3));
    ASSERT_EQ(1000, vertex->SetTolerance(0.5, 1));
    int exceeded = 0;
    // A deviation cannot be negative, so these start values show whether the call has written its
    // results.
    double edgeDeviation = -1.0;
    double vertexDeviation = -1.0;
    // Checking only measures.
    ASSERT_EQ(1000, box->ValidateAndUpdateTolerances(1, 0, exceeded, edgeDeviation, vertexDeviation));
    EXPECT_EQ(1, exceeded);
    EXPECT_NEAR(0.3, vertexDeviation, 1e-12);
    EXPECT_EQ(0.5, vertex->GetTolerance());
    // Updating raises the tolerance to twice the distance (0.3 > 0.25).
    ASSERT_EQ(1000, box->ValidateAndUpdateTolerances(0, 0, exceeded, edgeDeviation, vertexDeviation));
    EXPECT_EQ(1, exceeded);
    EXPECT_NEAR(0.6, vertex->GetTolerance(), 1e-12);
    // A second run finds everything within half its tolerance.
    ASSERT_EQ(1000, box->ValidateAndUpdateTolerances(0, 0, exceeded, edgeDeviation, vertexDeviation));
    // Twice 0.3 is 0.6, whose half is again 0.3: the vertex now sits right at the limit, which
    // must count as within it, or the tolerance would be flagged on every run.
    EXPECT_EQ(0, exceeded);
    EXPECT_NEAR(0.6, vertex->GetTolerance(), 1e-12);
}

TEST_F(BrepCopyValidate, ToleranceUpdateOfAnEmptyBrep)
{
    GkBrep* empty = new (ctx) GkBrep;
    // All outputs start at nonzero values, so the zeros below prove that they are reset even when
    // there is nothing to measure.
    int exceeded = 1;
    double edgeDeviation = 1.0;
    double vertexDeviation = 1.0;
    EXPECT_EQ(1000, empty->ValidateAndUpdateTolerances(0, 0, exceeded, edgeDeviation, vertexDeviation));
    EXPECT_EQ(0, exceeded);
    EXPECT_EQ(0.0, edgeDeviation);
    EXPECT_EQ(0.0, vertexDeviation);
    delete empty;
}

} // namespace
