// A polygon split consumes the other model when it succeeds. When the heap
// gives out while its pieces are being taken, the caller's list must no
// longer name that model (the mesh path frees what its list names), and
// the pieces not handed on go with the exception.

#include "GkAttribute.h"
#include "GkContext.h"
#include "GkInterface.h"
#include "GkPoly.h"
#include "GkTArray.h"
#include "gkos_memory.h"
#include "../poly_boolean/PolyClosedMesh.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Makes the heap refuse the next allocation when the watched model lets it
// go: the split deletes the other model as its last step.
class ArmingOnRelease : public GkAttribute {
public:
    ArmingOnRelease() : GkAttribute(90005, GK_ATTR_SHARE_KEEP) {}
    void RemoveUser(GkAObject* user, int keep) override
    {
        if (user == watched) {
            watched = nullptr;
            gkos_SetAllocationFailures(1);
        }
        GkAttribute::RemoveUser(user, keep);
    }
    GkAObject* watched = nullptr;
};

} // namespace

TEST(InterfacePolySplitExhausted, TheConsumedModelLeavesTheCallersList)
{
    for (unsigned long operation : {4ul, 5ul}) {
        SCOPED_TRACE(operation);
        GkContext ctx{1000, 200, 200, 200};
        GkInterfaceCallbacks hooks(&ctx);
        GkInterface facade(hooks);
        ArmingOnRelease* attribute = new (ctx) ArmingOnRelease;
        GkPolyBrep* brep = BuildClosedMesh(ctx, Sphere(12, 8, 1.0, GkVector3d(0, 0, 0)));
        GkPolyBrep* other = BuildClosedMesh(ctx, Sphere(12, 8, 0.8, GkVector3d(0.7, 0.3, 0.2)));
        other->AddAttribute(attribute);
        attribute->watched = other;
        GkTA<GkPolyBrep*> operands(ctx), pieces(ctx);
        operands.Add(brep);
        operands.Add(other);
        GkPolyBrep* result = nullptr;
        EXPECT_THROW(facade.PolygonalBoolean(ctx, operands, operation, 0, 0, 0, 0, result, pieces), std::bad_alloc);
        gkos_SetAllocationFailures(0);
        EXPECT_EQ(nullptr, attribute->watched) << "the split did not let the other model go";
        EXPECT_EQ(nullptr, operands[0]);
        EXPECT_EQ(nullptr, operands[1]);
        EXPECT_EQ(0ul, pieces.GetSize());
        EXPECT_EQ(brep, result);
        delete result;
        delete attribute;
    }
}
