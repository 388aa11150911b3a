// A split the heap gives out in hands out no pieces: the pieces made before
// the exception, and the one being filled, go with it, and the engine's
// lists name none of them afterwards.

#include "support/GkArmingAttribute.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkMerge.h"
#include "GkTArray.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

TEST(MergeSplitExhausted, ASplitTheHeapGivesOutInKeepsNoPiece)
{
    // Every face copy of the split's pieces in turn is followed by a refused
    // allocation, until a split runs through.
    int stopped = 0;
    for (int armAt = 1; armAt < 200; ++armAt) {
        SCOPED_TRACE(armAt);
        GkContext ctx{1000, 200, 200, 200};
        auto* attribute = new (ctx) gktest::ArmingAttribute(90002, false);
        GkBrep* a = nullptr;
        GkBrep* b = nullptr;
        gktest::ArmedOverlappingBoxes(ctx, attribute, armAt, a, b);
        bool threw = false;
        long status = 0;
        unsigned long left = 0;
        {
            GkMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
            GkBrep* merged = nullptr;
            try {
                status = merge.ManifoldBoolean(5, merged);
            } catch (std::bad_alloc const&) {
                threw = true;
            }
            gkos_SetAllocationFailures(0);
            left = merge.m_aPieces.GetSize() + merge.m_aOtherPieces.GetSize();
            if (!threw)
                for (GkTA<GkBrep*>* list : {&merge.m_aPieces, &merge.m_aOtherPieces})
                    for (unsigned long i = 0; i < list->GetSize(); ++i)
                        delete (*list)[i];
        }
        if (!threw) {
            // The engine consumed both operands.
            EXPECT_EQ(1000, status);
            EXPECT_GT(left, 0ul);
            EXPECT_GT(stopped, 2) << "the split should have been stopped among its pieces";
            delete attribute;
            return;
        }
        ++stopped;
        EXPECT_EQ(0ul, left);
        // A split stopped leaves its operands to the caller.
        delete a;
        delete b;
        delete attribute;
    }
    FAIL() << "no split ran through";
}
