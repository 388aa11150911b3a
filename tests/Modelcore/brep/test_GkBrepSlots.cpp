// The virtual slot order of the B-rep and its base is a binary contract:
// each operation's slot is read from its member pointer (Itanium ABI on
// LP64: a virtual member pointer holds 1 + 8 x slot).

#include "GkBrep.h"
#include "GkSAGObject.h"
#include "support/GkSlotIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Checking starts at slot 2: in this ABI a virtual destructor takes two slots, and C++ gives no
// way to form a member pointer to a destructor.
TEST(GkBrepSlots, StandAloneObjectAddsBuildGraphicsStructureAfterGetBrep)
{
    EXPECT_SLOT(2, &GkSAGObject::Notify);
    EXPECT_SLOT(3, &GkSAGObject::GetType);
    EXPECT_SLOT(4, &GkSAGObject::IsKindOf);
    EXPECT_SLOT(5, &GkSAGObject::Dump);
    EXPECT_SLOT(6, &GkSAGObject::AssertValid);
    EXPECT_SLOT(7, &GkSAGObject::GetShell);
    EXPECT_SLOT(8, &GkSAGObject::GetBrep);
    EXPECT_SLOT(9, &GkSAGObject::BuildGraphicsStructure);
}

TEST(GkBrepSlots, EveryOperationInItsFixedSlot)
{
    // Slots 2 to 9 repeat the numbers checked on GkSAGObject, since an override keeps its base's
    // slot; Notify in slot 2 is held as 1 + 8 x 2 = 17.
    EXPECT_SLOT(2, &GkBrep::Notify);
    EXPECT_SLOT(3, &GkBrep::GetType);
    EXPECT_SLOT(4, &GkBrep::IsKindOf);
    EXPECT_SLOT(5, &GkBrep::Dump);
    EXPECT_SLOT(6, &GkBrep::AssertValid);
    EXPECT_SLOT(7, &GkBrep::GetShell);
    EXPECT_SLOT(8, &GkBrep::GetBrep);
    EXPECT_SLOT(9, &GkBrep::BuildGraphicsStructure);
    // The B-rep's own virtuals follow the base's last slot, 9, so one more virtual in the base
    // would shift every slot from here on.
    EXPECT_SLOT(10, &GkBrep::MakeEdgeInFace);
    EXPECT_SLOT(11, &GkBrep::MakeEdgeInFaceWithVU);
    EXPECT_SLOT(12, &GkBrep::MakeShellVertex);
    EXPECT_SLOT(13, &GkBrep::MakeVertexSplitEdge);
    EXPECT_SLOT(14, &GkBrep::MakeVertexLoop);
    EXPECT_SLOT(15, &GkBrep::MakeWireEdge);
    EXPECT_SLOT(16, &GkBrep::MakeWireEdgeVertex);
    EXPECT_SLOT(17, &GkBrep::MergeCurvesOnSurface);
    EXPECT_SLOT(18, &GkBrep::Transform);
    EXPECT_SLOT(19, &GkBrep::OutputGraphics);
    EXPECT_SLOT(20, &GkBrep::Draw);
}

// A plain member pointer holds the function's address instead of an odd slot code, and SlotOf must
// answer -1 for it. Making one of these virtual could move the slots declared after it.
TEST(GkBrepSlots, OtherOperationsAreNotVirtual)
{
    EXPECT_EQ(-1, SlotOf(&GkBrep::MakeTopologyFromData));
    EXPECT_EQ(-1, SlotOf(&GkBrep::DeleteCEdge));
    EXPECT_EQ(-1, SlotOf(&GkBrep::RayFire));
    EXPECT_EQ(-1, SlotOf(&GkBrep::CreateWireEdgeFromCurve));
    EXPECT_EQ(-1, SlotOf(&GkSAGObject::SaveGraphicsStructure));
}

} // namespace
