// Copying numbers the source's elements through their second mark words;
// those numbers must not pass for marks of a later generation.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkShell.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(BrepCopyMarks, TheSourceCountsAsUnmarkedAfterACopy)
{
    // A fresh context: its second-mark generations start at the small
    // numbers a copy writes as ordinals.
    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> box(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(box);
    for (int round = 0; round < 4; ++round) {
        std::unique_ptr<GkBrep> copy(new (context) GkBrep(*box));
        GkTA<GkShell*> shells(context);
        box->GetShells(shells);
        EXPECT_EQ(2u, shells.GetSize()) << round;
        EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2)) << round;
        EXPECT_EQ(1000, copy->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2)) << round;
    }
}

} // namespace
