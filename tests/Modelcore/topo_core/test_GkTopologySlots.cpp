// The virtual slot order of the element classes is a binary contract: each
// operation's slot is read from its member pointer (Itanium ABI on LP64: a
// virtual member pointer holds 1 + 8 x slot).

#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkOwningTopology.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTopology.h"
#include "support/GkSlotIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Pins the place of each virtual method in the tables of the topology classes and checks that a
// list of other methods is not virtual. The base fixes slots 2 to 8, and derived classes keep
// these for their overrides and add their own from 9 on. Callers built against this layout reach a
// method by its number, so reordering, inserting or removing a virtual declaration breaks them
// even though the sources still compile.
TEST(GkTopologySlots, TheBaseOrder)
{
    // 0 and 1 are the complete and the deleting destructor.
    EXPECT_SLOT(2, &GkTopology::Notify);
    // For slot 3 the member pointer holds 1 + 8 x 3 = 25.
    EXPECT_SLOT(3, &GkTopology::GetType);
    EXPECT_SLOT(4, &GkTopology::IsKindOf);
    EXPECT_SLOT(5, &GkTopology::Dump);
    EXPECT_SLOT(6, &GkTopology::AssertValid);
    EXPECT_SLOT(7, &GkTopology::GetShell);
    EXPECT_SLOT(8, &GkTopology::GetBrep);
    // An override takes over the slot of the base method, so the numbers are the same as above.
    EXPECT_SLOT(3, &GkOwningTopology::GetType);
    EXPECT_SLOT(5, &GkOwningTopology::Dump);
}

// GetFaces is the first virtual method these two classes add, so it follows the base's last slot,
// 8.
TEST(GkTopologySlots, RegionAndShellAddGetFaces)
{
    EXPECT_SLOT(8, &GkRegion::GetBrep);
    EXPECT_SLOT(9, &GkRegion::GetFaces);
    EXPECT_SLOT(8, &GkShell::GetBrep);
    EXPECT_SLOT(9, &GkShell::GetFaces);
    EXPECT_SLOT(7, &GkShell::GetShell); // the reporting default, inherited
}

// Slot 9 holds a different operation here than in a region or shell. Slots above 8 have a meaning
// only once the class is known.
TEST(GkTopologySlots, FaceAddsItsFiveOperations)
{
    EXPECT_SLOT(2, &GkFace::Notify);
    EXPECT_SLOT(8, &GkFace::GetBrep);
    EXPECT_SLOT(9, &GkFace::GetUpwardLoopuses);
    EXPECT_SLOT(10, &GkFace::GetVertices);
    EXPECT_SLOT(11, &GkFace::GetEdges);
    EXPECT_SLOT(12, &GkFace::SetSurface);
    EXPECT_SLOT(13, &GkFace::Draw);
}

TEST(GkTopologySlots, UsesOverrideGetShellOnly)
{
    EXPECT_SLOT(7, &GkFaceuse::GetShell);
    EXPECT_SLOT(7, &GkLoopuse::GetShell);
    // The slot number is the same for an inherited and an overridden method, so these lines fix
    // the position and not which class implements it.
    EXPECT_SLOT(8, &GkFaceuse::GetBrep);
    EXPECT_SLOT(8, &GkLoop::GetBrep);
    EXPECT_SLOT(8, &GkLoopuse::GetBrep);
}

// SlotOf answers -1 for a method that is not virtual. Making one of the base's methods virtual
// would add an entry to the base table and move the slots that derived classes add, for example
// GetFaces from 9 to 10.
TEST(GkTopologySlots, NothingElseIsVirtual)
{
    EXPECT_EQ(-1, SlotOf(&GkTopology::Mark));
    EXPECT_EQ(-1, SlotOf(&GkTopology::NewMark));
    EXPECT_EQ(-1, SlotOf(&GkOwningTopology::PostInsert));
    EXPECT_EQ(-1, SlotOf(&GkOwningTopology::Remove));
    EXPECT_EQ(-1, SlotOf(&GkShell::RayFire));
    EXPECT_EQ(-1, SlotOf(&GkShell::TransferChildrenTo));
    EXPECT_EQ(-1, SlotOf(&GkRegion::GetShells));
    EXPECT_EQ(-1, SlotOf(&GkFace::InsertLoop));
    EXPECT_EQ(-1, SlotOf(&GkFace::PointClassify));
    EXPECT_EQ(-1, SlotOf(&GkFace::FindVertexSector));
    EXPECT_EQ(-1, SlotOf(&GkFace::DrawUV));
    EXPECT_EQ(-1, SlotOf(&GkFaceuse::GetLoopuses));
    EXPECT_EQ(-1, SlotOf(&GkLoop::FlipLoopOrientation));
    EXPECT_EQ(-1, SlotOf(&GkLoopuse::CollectEdgeuses));
    EXPECT_EQ(-1, SlotOf(&GkLoopuse::Draw));
    EXPECT_EQ(-1, SlotOf(&GkRegion::Draw));
    EXPECT_EQ(-1, SlotOf(&GkShell::Draw));
}

} // namespace
