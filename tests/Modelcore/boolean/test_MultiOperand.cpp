// Booleans over several B-reps.

#include "BooleanFixtures.h"
#include "support/GkTestSupport.h"

#include "GkFace.h"
#include "GkMerge.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

namespace {

using namespace gktest;

TEST(BooleanTrees, UnionThenSubtraction)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkBrep*> breps(ctx);
    breps.Add(AxisBox(ctx, GkVector3d(0, 0, 0), 2.0));
    breps.Add(AxisBox(ctx, GkVector3d(1, 1, 1), 2.0));
    // This box spans 2.5 to 3.5 on each axis, so it overlaps the union only in the 0.5 cube at its
    // far corner (3,3,3).
    breps.Add(AxisBox(ctx, GkVector3d(2.5, 2.5, 2.5), 1.0));
    GkTA<long> codes(ctx);
    // The codes run in postfix order: 0 and 1 push operands by index, -1 unites them, 2 pushes the
    // third box and -3 subtracts it from the union.
    for (long c : {0L, 1L, -1L, 2L, -3L})
        codes.Add(c);
    ASSERT_EQ(1000, GkMerge::BooleanTrees(breps, codes));
    ASSERT_EQ(1u, breps.GetSize());
    // The union's twelve faces, notched at the far corner by three new faces.
    EXPECT_EQ(15u, CountOf(ctx, breps[0]).faces);
    EXPECT_EQ(2L, CountOf(ctx, breps[0]).Euler());
    EXPECT_EQ(1000, breps[0]->ValidatePointers());
    delete breps[0];
}

TEST(BooleanTrees, RefusedExpressionsLoseNoOperand)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkBrep*> breps(ctx);
    GkBrep* first = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* second = AxisBox(ctx, GkVector3d(5, 0, 0), 1.0);
    breps.Add(first);
    breps.Add(second);
    // An operator with no operand, an operator with only one, and an operator code that is refused
    // after two valid operands.
    for (std::vector<long> program : {std::vector<long>{-1}, std::vector<long>{1, -1}, std::vector<long>{0, 1, -7}}) {
        GkTA<long> codes(ctx);
        for (long c : program)
            codes.Add(c);
        ReportCapture capture;
        EXPECT_EQ(1001, GkMerge::BooleanTrees(breps, codes));
        // The same list serves the next program, so a refusal has to leave both operands in it;
        // stopping here also keeps the indexing below in range.
        ASSERT_EQ(2u, breps.GetSize());
        EXPECT_TRUE((breps[0] == first && breps[1] == second) || (breps[0] == second && breps[1] == first));
    }
    // Freed through the saved pointers because the order within the list may have changed.
    delete first;
    delete second;
}

TEST(VolumeDecompose, OverlappingBoxesGiveThreeVolumes)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkBrep*> solids(ctx), volumes(ctx);
    solids.Add(AxisBox(ctx, GkVector3d(0, 0, 0), 2.0));
    solids.Add(AxisBox(ctx, GkVector3d(1, 1, 1), 2.0));
    ASSERT_EQ(1000, GkMerge::VolumeDecompose(ctx, solids, volumes));
    ASSERT_EQ(3u, volumes.GetSize());
    unsigned long cubes = 0, notched = 0;
    for (unsigned long i = 0; i < volumes.GetSize(); ++i) {
        const unsigned long n = CountOf(ctx, volumes[i]).faces;
        // Each comparison adds 1 when it holds. The common cube has 6 faces; a box that lost a
        // corner has its own 6 plus 3 from the notch, so 9.
        cubes += n == 6;
        notched += n == 9;
        EXPECT_EQ(2L, CountOf(ctx, volumes[i]).Euler());
        delete volumes[i];
    }
    EXPECT_EQ(1u, cubes);   // the common unit cube
    EXPECT_EQ(2u, notched); // each box less the common part
}

TEST(BreakVolumes, OneMaterialRegionComesBackAsItIs)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    GkTA<GkBrep*> pieces(ctx);
    EXPECT_EQ(1000, GkMerge::BreakVolumes(box, pieces));
    ASSERT_EQ(1u, pieces.GetSize());
    // The piece is the input itself, not a copy, so the single delete below frees both.
    EXPECT_EQ(box, pieces[0]);
    delete box;
}

TEST(BrepCutter, NoSwitchesMoveTheOthersOut)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkBrep*> primaries(ctx), others(ctx), a(ctx), c(ctx), o(ctx);
    primaries.Add(AxisBox(ctx, GkVector3d(0, 0, 0), 1.0));
    others.Add(AxisBox(ctx, GkVector3d(0.5, 0, 0), 1.0));
    // Saved before the call, which empties the list it is read from.
    GkBrep* other = others[0];
    // The boxes overlap for x between 0.5 and 1, yet with all three switches at 0 the second box
    // must come out as the same object.
    ASSERT_EQ(1000, GkMerge::BrepCutter(ctx, 0, 0, 0, primaries, others, a, c, o));
    EXPECT_EQ(0u, others.GetSize());
    ASSERT_EQ(1u, o.GetSize());
    EXPECT_EQ(other, o[0]);
    EXPECT_EQ(0u, a.GetSize());
    EXPECT_EQ(1u, primaries.GetSize());
    delete primaries[0];
    delete other;
}

} // namespace
