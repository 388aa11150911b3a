// Wire edges deleted from a shell whose faces have all gone: the shell must
// never be left naming an edgeuse that a later deletion frees.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <set>

using namespace gktest;

namespace {

// Whether the use a shell names is null, or a use still in the B-rep of the
// kind the shell's type says; compared by address only, so a freed head is
// never read.
bool emptiedShellHeadIsLive(GkBrep* brep, GkShell* shell)
{
    GkTopology* const head = shell->GetList();
    // A face shell's head is its first faceuse: with no faceuse counted it
    // has none.
    if (!head || shell->IsFaceuseShell())
        return !head || shell->GetSize() != 0;
    std::set<GkTopology const*> live;
    if (shell->IsWireShell()) {
        GkTA<GkEdge*> edges(*brep->GetContext());
        brep->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkEdgeuse* use = edges[i]->GetPrimaryEdgeuse();
            live.insert(use);
            live.insert(use->GetMate());
        }
    } else {
        GkTA<GkVertex*> vertices(*brep->GetContext());
        brep->GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            live.insert(vertices[i]->GetPrimaryVertexuse());
    }
    return live.count(head) != 0;
}

TEST(BrepDeleteEmptiedShell, ClosedWireThenTheOtherWiresLeaveNoStaleHead)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    sheet->SetEditInProgress(1);
    GkTA<GkShell*> shells(ctx);
    sheet->GetShells(shells);
    ASSERT_EQ(1u, shells.GetSize());
    GkShell* shell = shells[0];
    GkRegion* region = shell->GetRegion();
    GkVertex* corner = nullptr;
    GkTA<GkVertex*> vertices(ctx);
    sheet->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (vertices[i]->GetPoint() == GkVector3d(1, 0, 0))
            corner = vertices[i];
    ASSERT_NE(nullptr, corner);
    // At the corner (1, 0, 0): a closed wire (the unit circle starts and
    // ends there) and a wire out to (2, 0, 0).
    GkBSplineCurve* circle = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, GkAxis2Placement(), 1.0, 0.0, 360.0,
                                                        GK_NURB_CIRCLE_QUADRATIC, circle));
    GkEdge* loop = nullptr;
    ASSERT_EQ(1000, sheet->MakeWireEdge(region, corner, corner, circle, circle->GetNaturalInterval(), 1, loop));
    GkBSplineCurve* line = Line(ctx, corner->GetPoint(), GkVector3d(2, 0, 0));
    GkEdge* spur = nullptr;
    GkVertex* tip = nullptr;
    ASSERT_EQ(1000, sheet->MakeWireEdgeVertex(region, corner, line, line->GetNaturalInterval(), 1,
                                              GkVector3d(2, 0, 0), spur, tip));
    ASSERT_EQ(shell, loop->GetPrimaryEdgeuse()->GetShell());
    ASSERT_EQ(shell, spur->GetPrimaryEdgeuse()->GetShell());

    // The face goes and leaves its edges as wires of the emptied shell.
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    ASSERT_EQ(1u, faces.GetSize());
    ASSERT_EQ(1000, sheet->DeleteFaceAdvanced(faces[0], 1));
    ASSERT_EQ(0u, shell->GetSize());

    // The closed wire first: the shell, now holding only wires, is a wire
    // shell of one of them.
    ASSERT_EQ(1000, sheet->DeleteEdge(loop));
    EXPECT_TRUE(emptiedShellHeadIsLive(sheet, shell));
    EXPECT_TRUE(shell->IsWireShell());
    EXPECT_EQ(1000, sheet->ValidatePointers());

    // Then every other wire, the spur first: whichever of them the shell
    // named, it is named no longer once it has gone.
    GkTA<GkEdge*> rest(ctx);
    sheet->GetEdges(rest);
    ASSERT_EQ(5u, rest.GetSize());
    std::vector<GkEdge*> order{spur};
    for (unsigned long i = 0; i < rest.GetSize(); ++i)
        if (rest[i] != spur)
            order.push_back(rest[i]);
    for (GkEdge* edge : order) {
        ASSERT_EQ(1000, sheet->DeleteEdge(edge));
        GkTA<GkShell*> now(ctx);
        sheet->GetShells(now);
        for (unsigned long i = 0; i < now.GetSize(); ++i)
            ASSERT_TRUE(emptiedShellHeadIsLive(sheet, now[i])) << i;
        ASSERT_EQ(1000, sheet->ValidatePointers());
    }
    // Only vertex shells are left, one for each of the five vertices.
    GkTA<GkShell*> left(ctx);
    sheet->GetShells(left);
    for (unsigned long i = 0; i < left.GetSize(); ++i)
        EXPECT_TRUE(left[i]->IsVertexShell()) << i;
    EXPECT_EQ(1000, sheet->ValidateCounts(0, 0, 5, 0, 0, 0, 1, 5));
    delete sheet;
}

} // namespace
