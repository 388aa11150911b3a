// Two B-reps intersected into each other in one run.

#include "BooleanFixtures.h"
#include "support/GkTestSupport.h"

#include "GkFace.h"
#include "GkTopologyIntersector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace gktest;

// A is [0,2]^3 and B is [1,3]^3, so A's faces x=2, y=2 and z=2 cross B's faces x=1, y=1 and z=1.
// The boundaries meet in a closed hexagon through (2,1,1), (2,1,2), (1,1,2), (1,2,2), (1,2,1) and
// (2,2,1), which gives six common edges and six common vertices.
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
        // A plain box has 8 vertices, 12 edges and 6 faces. The loop adds 6 vertices, 3 of which
        // cut an existing edge in two, so 12 + 3 + 6 = 21 edges, and it divides 3 faces, so 6 + 3
        // = 9. The same holds for B by symmetry, and 14 - 21 + 9 = 2.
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
        // A sum of three means that every coordinate is either 1 or 2. The next two checks then
        // rule out (1,1,1) and (2,2,2), the box corners that lie inside the other box and not on
        // its boundary.
        EXPECT_EQ(3, onTwo + onOne);
        EXPECT_GE(onTwo, 1);
        EXPECT_GE(onOne, 1);
    }
    delete a;
    delete b;
}

// The boxes are separated by a gap of 2 along x. The run still reports success, but the composite
// switch stays at 0, unlike after a run that finds an intersection.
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

// Surface pairs registered beforehand with nothing found are not asked
// again; whether the operands already make composites changes nothing but
// that switch, which the run leaves set either way.
TEST(IntersectInsertRelate, RegisteredPairsAreNotIntersectedAgain)
{
    struct Case {
        int composites; // both operands make composites before the run
        int registered; // every pair of their surfaces is registered, empty
        unsigned long common, edges;
    };
    // Without registration the full loop appears: 6 common edges and 21 edges in each box. With
    // all pairs registered as empty, both boxes keep their 12 edges. The first test already covers
    // operands that start without composites and without registration.
    const Case cases[] = {{1, 0, 6, 21}, {1, 1, 0, 12}, {0, 1, 0, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "composites " << c.composites << " registered " << c.registered);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
        GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 1), 2.0);
        a->SetMakeComposites(c.composites);
        b->SetMakeComposites(c.composites);
        GkTopologyIntersector ti(ctx, a, b, 1e-6, 0.3490658503988659);
        if (c.registered) {
            GkTA<GkFace*> fa(ctx), fb(ctx);
            a->GetFaces(fa);
            b->GetFaces(fb);
            GkTA<GkCurve*> curves(ctx), uv1(ctx), uv2(ctx);
            GkTA<GkTsectCurveType> types(ctx);
            GkTA<double> deviations(ctx);
            // All 6 x 6 = 36 pairs must be registered, because a pair left out would still be
            // intersected and add edges. The result arrays stay empty throughout, which is what
            // records that nothing was found.
            for (unsigned long i = 0; i < fa.GetSize(); ++i)
                for (unsigned long j = 0; j < fb.GetSize(); ++j)
                    ASSERT_EQ(1000, ti.RegisterExistingSSI(fa[i]->GetSurface(), fb[j]->GetSurface(), curves, uv1,
                                                           uv2, types, deviations));
        }
        ASSERT_EQ(1000, ti.IntersectInsertRelate());
        GkTA<GkEdge*> ea(ctx), eb(ctx);
        ti.GetCommonEdges(ea, eb);
        EXPECT_EQ(c.common, ea.GetSize());
        for (GkBrep* brep : {a, b}) {
            EXPECT_EQ(c.edges, CountOf(ctx, brep).edges);
            EXPECT_EQ(0, brep->GetEditInProgress());
            EXPECT_EQ(1, brep->GetMakeComposites());
        }
        delete a;
        delete b;
    }
}

} // namespace
