// Cutting one B-rep by another works on copies of both. When the heap gives
// out before the engine has consumed them, the copies go with the exception:
// nothing of them is left holding the operands' attributes.

#include "support/GkSolidFixtures.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkTArray.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Shared by every copy of the faces that carry it; makes the heap refuse the
// next allocation after the chosen copy.
class ArmingAttribute : public GkAttribute {
public:
    ArmingAttribute() : GkAttribute(90004, GK_ATTR_SHARE_KEEP) {}
    void Copy(GkAObject const* source, GkAObject* copy) override
    {
        GkAttribute::Copy(source, copy);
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

unsigned long Users(GkAttribute const& attribute, GkContext const& context)
{
    GkTA<GkAObject*> users(context);
    attribute.GetUsers(users);
    return users.GetSize();
}

} // namespace

TEST(InterfaceCuttingExhausted, ACutTheHeapGivesOutInLeavesNoCopyBehind)
{
    int stopped = 0;
    for (int armAt = 1; armAt < 400; ++armAt) {
        SCOPED_TRACE(armAt);
        GkContext ctx{1000, 200, 200, 200};
        ArmingAttribute* attribute = new (ctx) ArmingAttribute;
        GkBrep* a = gktest::box(ctx, GkVector3d(0, 0, 0), 2);
        GkBrep* b = gktest::box(ctx, GkVector3d(1, 1, 1), 2);
        Carry(a, attribute);
        Carry(b, attribute);
        attribute->armAt = armAt;
        GkTA<GkBrep*> operands(ctx), output(ctx);
        operands.Add(a);
        operands.Add(b);
        bool threw = false;
        long status = 0;
        try {
            status = GkInterface::BrepsCutting(ctx, operands, 0, 1, 1, output);
        } catch (std::bad_alloc const&) {
            threw = true;
        }
        gkos_SetAllocationFailures(0);
        for (unsigned long i = 0; i < output.GetSize(); ++i)
            delete output[i];
        // The caller's B-reps stay the caller's.
        delete a;
        delete b;
        EXPECT_EQ(0ul, Users(*attribute, ctx));
        delete attribute;
        if (!threw) {
            EXPECT_EQ(1000, status);
            EXPECT_EQ(4ul, output.GetSize());
            EXPECT_GT(stopped, 2) << "the cut should have been stopped on its copies";
            return;
        }
        ++stopped;
    }
    FAIL() << "no cut ran through";
}
