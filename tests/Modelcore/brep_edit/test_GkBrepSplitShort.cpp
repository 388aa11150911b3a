// An edge split whose new elements find no memory: the split makes its edge,
// vertex and uses before it changes anything, so the exhaustion reaches the
// caller with the edge whole and the B-rep valid, and the same split then
// goes through.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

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
    double const t = 0.5 * (interval.GetMin() + interval.GetMax());
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;
    brep->SetEditInProgress(1);

    gkos_SetAllocationFailures(1);
    EXPECT_THROW(brep->MakeVertexSplitEdge(edge, t, first, second, vertex), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(nullptr, vertex);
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
