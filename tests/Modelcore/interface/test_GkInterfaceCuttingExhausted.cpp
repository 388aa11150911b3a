// Cutting one B-rep by another works on copies of both. When the heap gives
// out before the engine has consumed them, the copies go with the exception:
// nothing of them is left holding the operands' attributes.

#include "support/GkArmingAttribute.h"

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
        auto* attribute = new (ctx) gktest::ArmingAttribute(90004, true);
        GkBrep* a = nullptr;
        GkBrep* b = nullptr;
        gktest::ArmedOverlappingBoxes(ctx, attribute, armAt, a, b);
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
