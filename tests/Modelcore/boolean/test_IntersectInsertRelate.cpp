// Two B-reps intersected into each other in one run.

#include "BooleanFixtures.h"
#include "support/GkTestSupport.h"

#include "GkFace.h"
#include "GkTopologyIntersector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace gktest;

TEST(IntersectInsertRelate, OverlappingBoxesGetOneClosedLoopInBoth)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 1), 2.0);
    GkTopologyIntersector ti(ctx, a, b, 1e-6, 0.3490658503988659);
    ASSERT_EQ(1000, ti.IntersectInsertRelate());
    GkTA<GkEdge*> ea(ctx), eb(ctx);
    ti.GetCommonEdges(ea, eb);
    EXPECT_EQ(6u, ea.GetSize());
    GkTA<GkVertex*> va(ctx), vb(ctx);
    ti.GetCommonVertices(va, vb);
    EXPECT_EQ(6u, va.GetSize());
    for (GkBrep* brep : {a, b}) {
        const BrepCounts c = CountOf(ctx, brep);
        EXPECT_EQ(14u, c.vertices);
        EXPECT_EQ(21u, c.edges);
        EXPECT_EQ(9u, c.faces);
        EXPECT_EQ(2L, c.Euler());
        EXPECT_EQ(0, brep->GetEditInProgress());
        EXPECT_EQ(1, brep->GetMakeComposites());
    }
    // Every loop vertex lies where the two boxes' boundaries meet, within
    // twice the tolerance (each side places its vertex within it).
    for (unsigned long i = 0; i < va.GetSize(); ++i) {
        const GkVector3d p = va[i]->GetPoint();
        EXPECT_NEAR(0.0, p.DistanceBetween(vb[i]->GetPoint()), 2e-6);
        int onTwo = 0, onOne = 0;
        for (double c : {p.x, p.y, p.z}) {
            onTwo += std::fabs(c - 2.0) < 2e-6;
            onOne += std::fabs(c - 1.0) < 2e-6;
        }
        EXPECT_EQ(3, onTwo + onOne);
        EXPECT_GE(onTwo, 1);
        EXPECT_GE(onOne, 1);
    }
    delete a;
    delete b;
}

TEST(IntersectInsertRelate, BoxesApartAreLeftAlone)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(3, 0, 0), 1.0);
    GkTopologyIntersector ti(ctx, a, b, 1e-6, 0.3490658503988659);
    ASSERT_EQ(1000, ti.IntersectInsertRelate());
    EXPECT_EQ(0, a->GetMakeComposites());
    EXPECT_EQ(0, b->GetMakeComposites());
    EXPECT_EQ(12u, CountOf(ctx, a).edges);
    delete a;
    delete b;
}

} // namespace
