// An edge split whose new elements, or the composite that would take the
// pieces' shared curve, find no memory: the exhaustion reaches the caller
// with the edge whole and the B-rep valid, and the same split then goes
// through.

#include "support/GkSolidFixtures.h"
#include "support/GkSweepChecks.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Runs out of memory, once, where a split edge's composite would be made.
class EdgeCutShortBrep : public GkBrep {
public:
    // Starts at 1, so the first edge split that is notified throws. Once it is 0 the class acts
    // like a plain GkBrep, and a test can read it to learn whether the throw took place.
    int armed = 1;

    void Notify(GkNotifyOperation operation, void* first, void* second) override
    {
        // The null check on first has to come before the cast and the IsKindOf call, which reads
        // through the pointer. Splits of other kinds of topology go straight to the base class and
        // leave armed as it is.
        if (operation == GK_NOTIFY_SPLIT && armed && first &&
            static_cast<GkTopology*>(first)->IsKindOf(GK_TYPE_EDGE)) {
            // Cleared before the throw because nothing after the throw runs; otherwise the
            // repeated split would fail as well.
            armed = 0;
            throw std::bad_alloc();
        }
        GkBrep::Notify(operation, first, second);
    }
};

} // namespace

TEST(BrepSplitShort, AnEdgeSplitRefusedItsMemoryLeavesTheEdgeWhole)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = gktest::box(ctx, GkVector3d(0, 0, 0), 2.0);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    ASSERT_EQ(12u, edges.GetSize());
    ASSERT_EQ(8u, vertices.GetSize());
    GkEdge* edge = edges[0];
    GkExtent1d const interval = edge->GetInterval();
    // The middle of the interval lies strictly inside it, so both pieces have some length.
    double const t = 0.5 * (interval.GetMin() + interval.GetMax());
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;
    brep->SetEditInProgress(1);

    // The setting goes back to 0 right after the refused call, so the queries below and the second
    // split can allocate again.
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(brep->MakeVertexSplitEdge(edge, t, first, second, vertex), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(nullptr, vertex);
    // Compared without a tolerance: the failed split must leave the very same bounds, not nearly
    // equal ones.
    EXPECT_EQ(interval.GetMin(), edge->GetInterval().GetMin());
    EXPECT_EQ(interval.GetMax(), edge->GetInterval().GetMax());
    edges.ReSet();
    vertices.ReSet();
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    EXPECT_EQ(12u, edges.GetSize());
    EXPECT_EQ(8u, vertices.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());

    ASSERT_EQ(1000, brep->MakeVertexSplitEdge(edge, t, first, second, vertex));
    brep->SetEditInProgress(0);
    // The first piece is the original edge object, cut short, so a split adds one edge and one
    // vertex: 12 + 1 = 13 and 8 + 1 = 9.
    EXPECT_EQ(edge, first);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, vertex);
    edges.ReSet();
    vertices.ReSet();
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    EXPECT_EQ(13u, edges.GetSize());
    EXPECT_EQ(9u, vertices.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

TEST(BrepSplitShort, AnEdgeSplitWhoseCompositeFindsNoMemoryLeavesTheEdgeWhole)
{
    GkContext ctx{1000, 200, 200, 200};
    EdgeCutShortBrep* brep = new (ctx) EdgeCutShortBrep;
    brep->SetTolerance(1e-6);
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 0));
    GkEdge* edge = nullptr;
    GkVertex* start = nullptr;
    GkVertex* end = nullptr;
    {
        GkShell* shell = nullptr;
        ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(0, 0, 0), shell, start));
        // The wire edge runs from the shell's vertex at (0, 0, 0) to a new vertex at (1, 0, 0),
        // which gives the one edge and two vertices counted below.
        ASSERT_EQ(1000, brep->MakeWireEdgeVertex(brep->GetInfiniteRegion(), start, line, line->GetNaturalInterval(),
                                                 1, GkVector3d(1, 0, 0), edge, end));
    }
    GkExtent1d const interval = edge->GetInterval();
    double const t = 0.5 * (interval.GetMin() + interval.GetMax());
    brep->SetMakeComposites(1);
    brep->SetEditInProgress(1);
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;
    EXPECT_THROW(brep->MakeVertexSplitEdge(edge, t, first, second, vertex), std::bad_alloc);
    // Shows that the exception came from the override in Notify and not from some other
    // allocation.
    EXPECT_EQ(0, brep->armed);
    EXPECT_EQ(interval.GetMin(), edge->GetInterval().GetMin());
    EXPECT_EQ(interval.GetMax(), edge->GetInterval().GetMax());
    // The curve is checked from both ends: the edge still points to the line, and the line still
    // names the edge, not a composite, as its owner.
    EXPECT_EQ(line, edge->GetCurve());
    EXPECT_EQ(edge, line->GetOwner());
    EXPECT_EQ(1u, gktest::CountsOf(*brep).edges);
    EXPECT_EQ(2u, gktest::CountsOf(*brep).vertices);
    EXPECT_EQ(1000, brep->ValidatePointers());

    // With armed at 0 the notification reaches GkBrep::Notify, so the same call now succeeds and
    // leaves two edges and three vertices.
    ASSERT_EQ(1000, brep->MakeVertexSplitEdge(edge, t, first, second, vertex));
    brep->SetEditInProgress(0);
    EXPECT_EQ(2u, gktest::CountsOf(*brep).edges);
    EXPECT_EQ(3u, gktest::CountsOf(*brep).vertices);
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}
