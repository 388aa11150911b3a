// Wire, shell and vertex make operators.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

using namespace gktest;

namespace {

// Builds small B-reps through the make operators and checks what each call leaves behind: return
// code, shells, uses, tolerances, curve owner and notices. Most tests start from isolated
// vertices, each placed in the infinite region with a vertex shell of its own, so the shell count
// begins equal to the vertex count and later drops show which shells were merged. Each B-rep is
// allocated in a context local to its test and is deleted by hand while that context still exists.
GkVertex* ShellVertex(GkBrep& brep, GkVector3d const& p, GkShell** shellOut = nullptr)
{
    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning
    // a pointer cannot do. After a failure the test therefore goes on with whatever vertex holds,
    // possibly null.
    EXPECT_EQ(1000, brep.MakeShellVertex(brep.GetInfiniteRegion(), p, shell, vertex));
    if (shellOut)
        *shellOut = shell;
    return vertex;
}

// Collects the shells afresh on each call, so a test can compare the count before and after an
// operator.
unsigned long ShellCount(GkBrep const& brep)
{
    GkTA<GkShell*> shells(*brep.GetContext());
    brep.GetShells(shells);
    return shells.GetSize();
}

TEST(GkBrepMake, ShellVertexIsAVertexShellWithOneUse)
{
    GkContext ctx{1000, 200, 200, 200};
    RecordingBrep* brep = new (ctx) RecordingBrep;
    GkShell* shell = nullptr;
    GkVertex* vertex = ShellVertex(*brep, GkVector3d(1, 2, 3), &shell);
    ASSERT_NE(nullptr, vertex);
    EXPECT_EQ(1, shell->IsVertexShell());
    EXPECT_EQ(vertex, shell->GetVertex());
    EXPECT_EQ(brep->GetInfiniteRegion(), shell->GetRegion());
    EXPECT_EQ(1ul, vertex->GetSize());
    EXPECT_EQ(1, vertex->IsShellVertex());
    EXPECT_DOUBLE_EQ(0.00001, vertex->GetTolerance());
    // Created notices: the vertex, then the shell.
    ASSERT_EQ(2, brep->Count(5));
    EXPECT_EQ(static_cast<void*>(vertex), brep->events[0].first);
    EXPECT_EQ(static_cast<void*>(shell), brep->events[1].first);
    // Installed only now, so the count below covers the null region call alone. That call returns
    // 1006 but reports 1005; the two codes are checked separately.
    ReportCapture capture;
    GkShell* none = nullptr;
    GkVertex* nothing = nullptr;
    EXPECT_EQ(1006, brep->MakeShellVertex(nullptr, GkVector3d(0, 0, 0), none, nothing));
    EXPECT_EQ(1, capture.Count(1005));
    delete brep;
}

// One B-rep is carried through four joins, each relying on the shells left by the one before. The
// shell count runs 4, 3, 2, 2, 1.
TEST(GkBrepMake, EdgeTopologyMergesTheShellsOfItsVertices)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkVertex* a = ShellVertex(*brep, GkVector3d(0, 0, 0));
    GkVertex* b = ShellVertex(*brep, GkVector3d(1, 0, 0));
    GkVertex* c = ShellVertex(*brep, GkVector3d(2, 0, 0));
    GkVertex* d = ShellVertex(*brep, GkVector3d(3, 0, 0));
    EXPECT_EQ(4ul, ShellCount(*brep));
    GkRegion* region = brep->GetInfiniteRegion();

    // Two isolated vertices: one wire shell headed by the primary edgeuse.
    GkEdge* ab = nullptr;
    // Both vertex shells go and one wire shell comes: 4 - 2 + 1 = 3.
    ASSERT_EQ(1000, brep->MakeEdgeTopology(region, a, b, ab));
    EXPECT_EQ(3ul, ShellCount(*brep));
    GkShell* wire = static_cast<GkEdgeuse*>(ab->GetList())->GetShell();
    EXPECT_EQ(1, wire->IsWireShell());
    EXPECT_EQ(ab->GetList(), wire->GetList());
    EXPECT_EQ(1ul, a->GetSize()); // the vertex shell's use is gone
    EXPECT_EQ(a, static_cast<GkEdgeuse*>(ab->GetList())->GetVertexuse()->GetVertex());

    // An isolated vertex joining the wire: its vertex shell goes.
    GkEdge* cb = nullptr;
    // The isolated vertex is passed first and the wire's vertex second, yet the existing wire
    // shell is the one kept, still headed by the edgeuse of ab. Only the vertex shell of c goes, 3
    // - 1 = 2.
    ASSERT_EQ(1000, brep->MakeEdgeTopology(region, c, b, cb));
    EXPECT_EQ(2ul, ShellCount(*brep));
    EXPECT_EQ(wire, static_cast<GkEdgeuse*>(cb->GetList())->GetShell());
    EXPECT_EQ(ab->GetList(), wire->GetList());

    // The same isolated vertex twice: a closed wire edge.
    GkEdge* dd = nullptr;
    ASSERT_EQ(1000, brep->MakeEdgeTopology(region, d, d, dd));
    // Both ends of the edge use d, which gives two uses. A third would mean that the use from its
    // former vertex shell had stayed.
    EXPECT_EQ(2ul, d->GetSize());
    EXPECT_EQ(1, static_cast<GkEdgeuse*>(dd->GetList())->GetShell()->IsWireShell());

    // Two wire shells: the second's children move into the first.
    GkEdge* bd = nullptr;
    // The shell of b is given first and survives, so the wire pointer taken earlier may still be
    // read below. It then holds ab, cb, dd and bd, four edges.
    ASSERT_EQ(1000, brep->MakeEdgeTopology(region, b, d, bd));
    EXPECT_EQ(1ul, ShellCount(*brep));
    GkTA<GkEdge*> wires(ctx);
    wire->GetWireEdges(wires);
    EXPECT_EQ(4ul, wires.GetSize());
    delete brep;
}

TEST(GkBrepMake, EdgeTopologyRefusesAVertexOutsideTheRegion)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkVertex* a = ShellVertex(*brep, GkVector3d(0, 0, 0));
    GkVertex* b = ShellVertex(*brep, GkVector3d(1, 0, 0));
    GkRegion* other = nullptr;
    GkShell* empty = nullptr;
    // Gives a second region that holds neither vertex. Its shell is empty but is still counted,
    // which makes the total below 3: two vertex shells and this one.
    ASSERT_EQ(1000, brep->MakeRegionAndFaceuseShell(other, empty));
    EXPECT_EQ(1, other->IsVoid());
    EXPECT_EQ(1, empty->IsFaceuseShell());
    EXPECT_EQ(nullptr, empty->GetList());
    ReportCapture capture;
    GkEdge* edge = nullptr;
    EXPECT_EQ(1001, brep->MakeEdgeTopology(other, a, b, edge));
    EXPECT_EQ(nullptr, edge);
    EXPECT_EQ(1006, brep->MakeEdgeTopology(other, a, nullptr, edge));
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    EXPECT_EQ(0ul, edges.GetSize());
    EXPECT_EQ(3ul, ShellCount(*brep));
    // Still the single use from its vertex shell, so the refused calls neither added a use to a
    // nor took one away.
    EXPECT_EQ(1ul, a->GetSize());
    delete brep;
}

TEST(GkBrepMake, WireChainThroughTheMakeOperators)
{
    GkContext ctx{1000, 200, 200, 200};
    RecordingBrep* brep = new (ctx) RecordingBrep;
    std::vector<GkEdge*> chain;
    ASSERT_EQ(1000, MakeWireChain(*brep, 3, &chain));
    ASSERT_EQ(3u, chain.size());
    EXPECT_EQ(1ul, ShellCount(*brep));
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    // Neighbouring edges share a vertex, so 3 edges need 3 + 1 vertices.
    EXPECT_EQ(4ul, vertices.GetSize());
    for (size_t i = 0; i < chain.size(); ++i) {
        GkEdge* edge = chain[i];
        EXPECT_EQ(1, edge->IsWire());
        EXPECT_EQ(static_cast<GkObject*>(edge), edge->GetCurve()->GetOwner());
        GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
        EXPECT_EQ(1, primary->GetOrientation());
        // Edge i starts at x = i, so the chain runs in order along x and each primary edgeuse
        // agrees with its edge's direction.
        EXPECT_DOUBLE_EQ((double)i, edge->GetStartVertex()->GetPoint().x);
        EXPECT_DOUBLE_EQ(0.00001, edge->GetTolerance());
    }
    // Created notices: per edge the new vertex, then the edge.
    EXPECT_EQ(2 + 2 * 3, brep->Count(5));
    delete brep;
}

TEST(GkBrepMake, CreateWireEdgeFromCurveMakesTwoVertices)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkBSplineCurve* line = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 2, 0));
    GkEdge* edge = nullptr;
    ASSERT_EQ(1000, brep->CreateWireEdgeFromCurve(line, line->GetNaturalInterval(), edge));
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    EXPECT_EQ(2ul, vertices.GetSize());
    // A single shell means that neither end vertex kept a vertex shell beside the wire.
    EXPECT_EQ(1ul, ShellCount(*brep));
    EXPECT_EQ(1, edge->GetPrimaryEdgeuse()->GetOrientation());
    EXPECT_DOUBLE_EQ(0.0, edge->GetStartVertex()->GetPoint().y);
    delete brep;
}

TEST(GkBrepMake, TwoWireEdgesOnOneCurveShareItThroughACompositeEdge)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkVertex* a = ShellVertex(*brep, GkVector3d(0, 0, 0));
    GkVertex* b = ShellVertex(*brep, GkVector3d(1, 0, 0));
    // c, d and e lie exactly on a or b but remain separate vertices; equal positions do not merge
    // them.
    GkVertex* c = ShellVertex(*brep, GkVector3d(0, 0, 0));
    GkVertex* d = ShellVertex(*brep, GkVector3d(1, 0, 0));
    GkVertex* e = ShellVertex(*brep, GkVector3d(0, 0, 0));
    GkBSplineCurve* line = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkExtent1d const interval = line->GetNaturalInterval();
    GkRegion* region = brep->GetInfiniteRegion();
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkEdge* third = nullptr;
    ASSERT_EQ(1000, brep->MakeWireEdge(region, a, b, line, interval, 1, first));
    // With a single user the edge itself owns the curve. The second edge puts a composite edge in
    // between, which becomes the owner, and the third joins that same composite.
    EXPECT_EQ(static_cast<GkObject*>(first), line->GetOwner());
    ASSERT_EQ(1000, brep->MakeWireEdge(region, c, d, line, interval, 1, second));
    GkTA<GkCEdge*> composites(ctx);
    brep->GetCEdges(composites);
    ASSERT_EQ(1ul, composites.GetSize());
    EXPECT_EQ(static_cast<GkObject*>(composites[0]), line->GetOwner());
    ASSERT_EQ(1000, brep->MakeWireEdge(region, e, b, line, interval, 1, third));
    // The array still holds the composite from the previous call, so a size of 1 also relies on
    // GetCEdges refilling it and not appending.
    brep->GetCEdges(composites);
    ASSERT_EQ(1ul, composites.GetSize());
    GkTA<GkEdge*> members(ctx);
    composites[0]->GetEdges(members);
    EXPECT_EQ(3ul, members.GetSize());
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    EXPECT_EQ(3ul, edges.GetSize()); // composites are not listed as edges
    delete brep; // ASan: the shared curve goes exactly once
}

// A curve that belongs to an edge of another B-rep is not borrowed: the
// edge is made without it and 1001 is returned.
TEST(GkBrepMake, WireEdgeRefusesACurveOwnedByAnotherBrep)
{
    // Both B-reps live in one context, so the refusal comes from the curve's owner and not from a
    // difference of context.
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* owner = new (ctx) GkBrep;
    GkBSplineCurve* line = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkEdge* theirs = nullptr;
    ASSERT_EQ(1000, owner->CreateWireEdgeFromCurve(line, line->GetNaturalInterval(), theirs));

    GkBrep* brep = new (ctx) GkBrep;
    GkVertex* a = ShellVertex(*brep, GkVector3d(0, 0, 0));
    GkVertex* b = ShellVertex(*brep, GkVector3d(1, 0, 0));
    ReportCapture capture;
    GkEdge* edge = nullptr;
    EXPECT_EQ(1001, brep->MakeWireEdge(brep->GetInfiniteRegion(), a, b, line, line->GetNaturalInterval(), 1, edge));
    // The output pointer stays null although the B-rep now holds the new edge, so the test has to
    // reach it through GetEdges.
    EXPECT_EQ(nullptr, edge);
    EXPECT_EQ(static_cast<GkObject*>(theirs), line->GetOwner());
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    ASSERT_EQ(1ul, edges.GetSize());
    EXPECT_EQ(nullptr, edges[0]->GetCurve());
    GkTA<GkCEdge*> composites(ctx);
    brep->GetCEdges(composites);
    EXPECT_EQ(0ul, composites.GetSize());
    delete owner; // the curve goes with its own edge
    delete brep;  // and is not touched here again
}

// Unlike a curve owned elsewhere, a null curve leaves no edge behind. The second call would also
// have made a vertex at (2, 0, 0), so the vertex count staying at 2 shows that the check comes
// first.
TEST(GkBrepMake, NullCurveIsRefusedBeforeAnythingIsMade)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkVertex* a = ShellVertex(*brep, GkVector3d(0, 0, 0));
    GkVertex* b = ShellVertex(*brep, GkVector3d(1, 0, 0));
    GkExtent1d const interval(0.0, 1.0);
    ReportCapture capture;
    GkEdge* edge = nullptr;
    GkVertex* other = nullptr;
    EXPECT_EQ(1006, brep->MakeWireEdge(brep->GetInfiniteRegion(), a, b, nullptr, interval, 1, edge));
    EXPECT_EQ(1006, brep->MakeWireEdgeVertex(brep->GetInfiniteRegion(), a, nullptr, interval, 1,
                                             GkVector3d(2, 0, 0), edge, other));
    EXPECT_EQ(2, capture.Count(1005));
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    EXPECT_EQ(0ul, edges.GetSize());
    EXPECT_EQ(2ul, vertices.GetSize());
    EXPECT_EQ(2ul, ShellCount(*brep));
    delete brep;
}

TEST(GkBrepMake, AGapAtAnEndRaisesThatVertexToTwiceTheGap)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkVertex* a = ShellVertex(*brep, GkVector3d(0, 0, 0));
    // Lies 0.001 from the line's end at (1, 0, 0), so its tolerance becomes 2 * 0.001 = 0.002.
    // Vertex a sits exactly on the start, has no gap and keeps 0.00001.
    GkVertex* b = ShellVertex(*brep, GkVector3d(1, 0.001, 0));
    GkBSplineCurve* line = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkEdge* edge = nullptr;
    ASSERT_EQ(1000, brep->MakeWireEdge(brep->GetInfiniteRegion(), a, b, line, line->GetNaturalInterval(), 1, edge));
    EXPECT_DOUBLE_EQ(0.00001, a->GetTolerance());
    EXPECT_NEAR(0.002, b->GetTolerance(), 1e-12);
    delete brep;
}

} // namespace
