// Edits that run out of memory after they have begun to change the B-rep:
// the exhaustion reaches the caller with a B-rep that validates and deletes,
// and where nothing had to change yet, nothing has.

#include "support/GkSolidFixtures.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

// Fails the first allocation after its next notice of the given kind: the
// edit has passed its checks by then, and what it makes next finds no room.
class ExhaustedAfterNotice : public GkBrep {
public:
    GkNotifyOperation when = GK_NOTIFY_PRE_EDIT;
    int armed = 0;

    void Notify(GkNotifyOperation operation, void* first, void* second) override
    {
        GkBrep::Notify(operation, first, second);
        if (armed && operation == when) {
            armed = 0;
            gkos_SetAllocationFailures(1);
        }
    }
};

unsigned long Edges(GkBrep* brep)
{
    GkTA<GkEdge*> edges(*brep->GetContext());
    brep->GetEdges(edges);
    return edges.GetSize();
}

unsigned long Vertices(GkBrep* brep)
{
    GkTA<GkVertex*> vertices(*brep->GetContext());
    brep->GetVertices(vertices);
    return vertices.GetSize();
}

// The edgeuses holding a trim curve of their own: one of each pair.
unsigned long Trimmed(GkBrep* brep)
{
    GkTA<GkEdge*> edges(*brep->GetContext());
    brep->GetEdges(edges);
    GkTA<GkEdgeuse*> uses(*brep->GetContext());
    unsigned long trimmed = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        edges[i]->GetEdgeuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k)
            trimmed += uses[k]->GetUVTrimCurvePointer() != nullptr;
    }
    return trimmed;
}

unsigned long Shells(GkBrep* brep)
{
    GkTA<GkShell*> shells(*brep->GetContext());
    brep->GetShells(shells);
    return shells.GetSize();
}

} // namespace

// A wire path of n edges from the origin along x; the last edge is deleted.
// Its far end is left alone and wants a vertex shell of its own, and so does
// the near end of a path of one (whose old shell the other end takes).
TEST(BrepEditUnwound, AWireEdgeWhoseEndFindsNoShellIsLeftInPlace)
{
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        GkContext ctx{1000, 200, 200, 200};
        ExhaustedAfterNotice* brep = new (ctx) ExhaustedAfterNotice;
        brep->SetTolerance(1e-6);
        GkShell* shell = nullptr;
        GkVertex* at = nullptr;
        ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(0, 0, 0), shell, at));
        GkEdge* last = nullptr;
        for (int i = 0; i < n; ++i) {
            GkBSplineCurve* line = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(i, 0, 0), GkVector3d(i + 1, 0, 0),
                                                              line, 0));
            GkVertex* next = nullptr;
            ASSERT_EQ(1000, brep->MakeWireEdgeVertex(brep->GetInfiniteRegion(), at, line, line->GetNaturalInterval(),
                                                     1, GkVector3d(i + 1, 0, 0), last, next));
            at = next;
        }
        ASSERT_EQ(1000, brep->ValidatePointers());
        unsigned long const shells = Shells(brep);
        brep->SetEditInProgress(1);

        brep->armed = 1;
        EXPECT_THROW(brep->DeleteEdge(last), std::bad_alloc);
        gkos_SetAllocationFailures(0);
        EXPECT_EQ(0, brep->armed);
        EXPECT_EQ(1000, brep->ValidatePointers());
        ASSERT_EQ((unsigned long)n, Edges(brep));
        EXPECT_EQ((unsigned long)n + 1, Vertices(brep));
        EXPECT_EQ(shells, Shells(brep));

        ASSERT_EQ(1000, brep->DeleteEdge(last));
        brep->SetEditInProgress(0);
        EXPECT_EQ((unsigned long)n - 1, Edges(brep));
        EXPECT_EQ((unsigned long)n + 1, Vertices(brep));
        EXPECT_EQ(shells + 1, Shells(brep));
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// A box whose edgeuses carry trim curves, split in composite mode: once the
// composite has taken the pieces the uses are linked, and a trim curve cut
// that finds no memory leaves the split finished, the split edge's trim
// curves (the one the cut met and the one after it) dropped as a refused cut
// drops them, for the trim caches to rebuild.
TEST(BrepEditUnwound, AnEdgeSplitWhoseTrimCutFindsNoMemoryIsFinished)
{
    GkContext ctx{1000, 200, 200, 200};
    ExhaustedAfterNotice* brep = new (ctx) ExhaustedAfterNotice;
    {
        GkTA<GkAttribute*> attributes(ctx);
        GkBrepData* image = gktest::MakeImage(ctx, gktest::UnitBoxSpec(ctx, 2.0, GkVector3d(-1, -1, -1)));
        ASSERT_EQ(1000, brep->MakeTopologyFromData(image, attributes, 1, 0));
        delete image;
    }
    ASSERT_EQ(1000, brep->ValidatePointers());
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    ASSERT_EQ(12u, edges.GetSize());
    GkEdge* edge = edges[0];
    ASSERT_EQ(24u, Trimmed(brep));
    GkExtent1d const interval = edge->GetInterval();
    double const t = 0.5 * (interval.GetMin() + interval.GetMax());
    brep->SetMakeComposites(1);
    brep->SetEditInProgress(1);
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;

    brep->when = GK_NOTIFY_SPLIT;
    brep->armed = 1;
    EXPECT_THROW(brep->MakeVertexSplitEdge(edge, t, first, second, vertex), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0, brep->armed);
    EXPECT_EQ(nullptr, vertex);
    EXPECT_EQ(13u, Edges(brep));
    EXPECT_EQ(9u, Vertices(brep));
    EXPECT_EQ(22u, Trimmed(brep));
    GkExtent1d const kept = edge->GetInterval();
    EXPECT_TRUE((kept.GetMin() == interval.GetMin() && kept.GetMax() == t) ||
                (kept.GetMin() == t && kept.GetMax() == interval.GetMax()));
    EXPECT_EQ(1000, brep->ValidatePointers());

    // The pieces split again as any edge does.
    brep->armed = 0;
    ASSERT_EQ(1000, brep->MakeVertexSplitEdge(edge, 0.5 * (edge->GetInterval().GetMin() + edge->GetInterval().GetMax()),
                                              first, second, vertex));
    brep->SetEditInProgress(0);
    EXPECT_EQ(14u, Edges(brep));
    EXPECT_EQ(10u, Vertices(brep));
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}
