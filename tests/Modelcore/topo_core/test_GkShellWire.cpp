// A wire shell made by the make operators: its wire edges and their move
// into another shell.

#include "../support/GkTestSupport.h"
#include "../support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkRegion.h"
#include "GkShell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a chain of three wire edges, finds the wire shell that holds it and moves the whole chain
// to a second shell of the same region. The edges are read through the shells before and after the
// move, and the owner of each edgeuse is checked, since both views have to change together.
TEST(GkShellWire, AWireChainMovesWholeIntoAnEmptyShell)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    std::vector<GkEdge*> chain;
    ASSERT_EQ(1000, gktest::MakeWireChain(*brep, 3, &chain));
    ASSERT_EQ(3u, chain.size());
    GkShell* wire = nullptr;
    GkShell* sb[4];
    GkTA<GkShell*> shells(4, sb, 0);
    brep->GetInfiniteRegion()->GetShells(shells);
    for (unsigned long i = 0; i < shells.GetSize(); ++i)
        if (shells[i]->IsWireShell())
            wire = shells[i];
    ASSERT_NE(nullptr, wire);
    EXPECT_EQ(brep, wire->GetBrep());

    // Appended to what the array holds, in the B-rep's edge order.
    GkEdge* eb[8];
    GkTA<GkEdge*> edges(8, eb, 0);
    // The null entry fills index 0, so three appended edges give a size of 4 and the chain is read
    // from index 1 to 3.
    edges.Add(nullptr);
    EXPECT_EQ(1000, wire->GetWireEdges(edges));
    ASSERT_EQ(4u, edges.GetSize());
    std::vector<GkEdge*> listed(edges.GetDataArray() + 1, edges.GetDataArray() + 4);
    EXPECT_EQ(chain, listed);

    GkShell* target = new (brep) GkShell();
    // The target starts with the faceuse type and answers as a wire shell only after the transfer,
    // so the move also changes the type.
    target->SetShellType(GK_TYPE_FACEUSE);
    brep->GetInfiniteRegion()->PostInsert(target);
    EXPECT_EQ(1000, wire->TransferChildrenTo(target, nullptr));
    EXPECT_EQ(1, target->IsWireShell());
    EXPECT_EQ(chain[0], target->GetWireEdge());
    EXPECT_EQ(nullptr, wire->GetList());
    GkEdgeuse* ub[4];
    GkTA<GkEdgeuse*> uses(4, ub, 0);
    for (GkEdge* e : chain) {
        // Every edgeuse must name the target as its user, or walking up from an edge would still
        // lead to the emptied shell.
        e->GetEdgeuses(uses);
        for (unsigned long i = 0; i < uses.GetSize(); ++i)
            EXPECT_EQ(target, uses[i]->GetUser());
    }
    // GetWireEdges appends, so the array is emptied first to make its size count the next call
    // alone.
    edges.ReSet();
    wire->GetWireEdges(edges);
    EXPECT_EQ(0u, edges.GetSize());
    target->GetWireEdges(edges);
    EXPECT_EQ(3u, edges.GetSize());

    delete brep;
}

} // namespace
