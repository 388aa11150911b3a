// Faces of B copied into A by the engine: every element of B is copied once
// and related to its copy.

#include "BooleanFixtures.h"
#include "support/GkTestSupport.h"

#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkMerge.h"

#include <gtest/gtest.h>

namespace {

using namespace gktest;

// Six square faces have 6 x 4 = 24 sides, so copying each face by itself would give 24 edges.
// Finding 12 edges and 8 vertices shows that neighbouring faces in the target were joined along
// the same copies.
TEST(MakeFaceuse, CopyFacesSharesTheEdgesAndVerticesOfNeighbours)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* source = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* target = new (ctx) GkBrep;
    ASSERT_NE(nullptr, source);
    GkTA<GkFace*> faces(ctx);
    source->GetFaces(faces);
    ASSERT_EQ(1000, source->CopyFaces(faces, target));
    const BrepCounts copied = CountOf(ctx, target);
    EXPECT_EQ(6u, copied.faces);
    EXPECT_EQ(12u, copied.edges);
    EXPECT_EQ(8u, copied.vertices);
    EXPECT_EQ(0, target->GetEditInProgress()); // restored
    const BrepCounts left = CountOf(ctx, source);
    EXPECT_EQ(6u, left.faces); // the source keeps its faces
    delete source;
    delete target;
}

TEST(MakeFaceuse, AFaceAlreadyStoodForIsNotCopiedAgain)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    // Edit mode is switched on by hand because the test calls the engine's inner step directly and
    // not through ManifoldBoolean.
    a->SetEditInProgress(1);
    GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
    GkTA<GkFace*> fa(ctx), fb(ctx);
    a->GetFaces(fa);
    b->GetFaces(fb);
    // The relation made here is what tells the engine that fa[0] already stands for fb[0]. The
    // call below then succeeds without adding anything, and A keeps 6 faces where a copy would
    // make 7.
    ASSERT_EQ(1000, engine.GetTopologyIntersector()->Relate(fa[0], fb[0]));
    ASSERT_EQ(1000, engine.MakeFaceuse(fb[0]->GetUpwardFaceuse(), nullptr));
    EXPECT_EQ(6u, CountOf(ctx, a).faces);
    delete a;
    delete b;
}

// The edge of A must end up with the larger of the two tolerances: 1e-6 against 5e-6 is raised to
// 5e-6, while 5e-5 against 5e-6 stays at 5e-5, so merging never tightens it.
TEST(MakeFaceuse, MergeEdgeRaisesTheToleranceOfTheEdgeStandingForIt)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    a->SetEditInProgress(1);
    GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
    GkEdge* ea = EdgeBetween(ctx, a, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkEdge* eb = EdgeBetween(ctx, b, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    // The vertices get 1e-4 so that they stay looser than every edge tolerance set below, the
    // largest being 5e-5.
    SetVertexTolerances(ctx, a, 1e-4);
    SetVertexTolerances(ctx, b, 1e-4);
    struct Case {
        double mine, source, expected;
    } const cases[] = {{1e-6, 5e-6, 5e-6}, {5e-5, 5e-6, 5e-5}};
    ASSERT_EQ(1000, engine.GetTopologyIntersector()->Relate(ea, eb));
    for (const Case& c : cases) {
        ASSERT_EQ(1000, ea->SetTolerance(c.mine, 0));
        ASSERT_EQ(1000, eb->SetTolerance(c.source, 0));
        GkEdge* result = nullptr;
        ASSERT_EQ(1000, engine.MergeEdge(eb->GetPrimaryEdgeuse(), nullptr, result));
        EXPECT_EQ(ea, result);
        EXPECT_DOUBLE_EQ(c.expected, ea->GetTolerance());
    }
    delete a;
    delete b;
}

} // namespace
