// A split the heap gives out in hands out no pieces: the pieces made before
// the exception, and the one being filled, go with it, and the engine's
// lists name none of them afterwards.

#include "support/GkSolidFixtures.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkMerge.h"
#include "GkTArray.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Counts the face copies it is told of and makes the heap refuse the next
// allocation after the chosen one; the copies do not carry it.
class ArmingAttribute : public GkAttribute {
public:
    ArmingAttribute() : GkAttribute(90002, GK_ATTR_SHARE_KEEP) {}
    void Copy(GkAObject const*, GkAObject*) override
    {
        if (++copies == armAt)
            gkos_SetAllocationFailures(1);
    }
    int copies = 0;
    int armAt = 0;
};

void Carry(GkBrep* brep, ArmingAttribute* attribute)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faces[i]->AddAttribute(attribute);
}

} // namespace

TEST(MergeSplitExhausted, ASplitTheHeapGivesOutInKeepsNoPiece)
{
    // Every face copy of the split's pieces in turn is followed by a refused
    // allocation, until a split runs through.
    int stopped = 0;
    for (int armAt = 1; armAt < 200; ++armAt) {
        SCOPED_TRACE(armAt);
        GkContext ctx{1000, 200, 200, 200};
        ArmingAttribute* attribute = new (ctx) ArmingAttribute;
        GkBrep* a = gktest::box(ctx, GkVector3d(0, 0, 0), 2);
        GkBrep* b = gktest::box(ctx, GkVector3d(1, 1, 1), 2);
        Carry(a, attribute);
        Carry(b, attribute);
        attribute->armAt = armAt;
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
