// What a failed polygon boolean leaves its caller: both operands, whatever
// step failed. The heap runs out in the coplanar cleanup at the end, the
// last step that can fail.

#include "Modelcore/poly_boolean/PolyClosedMesh.h"
#include "support/GkPolyFixtures.h"

#include "GkContext.h"
#include "GkPoly.h"
#include "GkPolyMerge.h"
#include "GkTArray.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

int s_armed = 0;
int s_otherDeleted = 0;
long s_refused = 0;
void CountRefusal(unsigned long) { ++s_refused; }

// A face that runs the heap out for the next allocation when its point is
// first asked: apart from any other operand, only the coplanar cleanup asks,
// as it weighs whether to join the face to its neighbour.
class ArmingFace : public GkPolyFace {
public:
    using GkPolyFace::GkPolyFace;
    GkVector3d GetPoint(int recompute) const override
    {
        if (s_armed) {
            s_armed = 0;
            gkos_SetAllocationFailures(1);
        }
        return GkPolyFace::GetPoint(recompute);
    }
};

// An operand that tells when it goes.
class WatchedBrep : public GkPolyBrep {
public:
    using GkPolyBrep::GkPolyBrep;
    ~WatchedBrep() override { s_otherDeleted = 1; }
};

// The mesh as one shell of faces of the given class, moved by at, its edges
// glued.
template <class Face> void Build(GkPolyBrep* brep, const polyfix::Mesh& mesh, GkVector3d const& at)
{
    ASSERT_EQ(1000, polyfix::BuildShared<Face>(brep, mesh, &at));
    GlueNeighbourEdges(brep);
}

} // namespace

TEST(PolyMergeOperands, ABooleanThatFailsInItsCoplanarCleanupLeavesTheOtherOperand)
{
    GkContext ctx{1000, 200, 200, 200};
    // Apart: the boolean deletes no face of the brep before its cleanup,
    // which joins each pair of triangles of a side back into one face.
    GkPolyBrep* brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    Build<ArmingFace>(brep, polyfix::TriangleCube(), GkVector3d(0, 0, 0));
    GkPolyBrep* other = new (ctx) WatchedBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    Build<GkPolyFace>(other, polyfix::QuadCube(), GkVector3d(3, 0, 0));
    ASSERT_EQ(1000, brep->ValidatePointers());
    ASSERT_EQ(1000, other->ValidatePointers());

    gkos_SetMemoryErrorCallback(CountRefusal);
    s_refused = 0;
    s_otherDeleted = 0;
    s_armed = 1;
    long status = 1000;
    int threw = 0;
    GkPolyBrep* result = nullptr;
    try {
        GkPolyMerge merge(ctx, brep, other, 1e-6, 0.3490658503988659);
        status = merge.ManifoldBoolean(0, result);
    } catch (std::bad_alloc const&) {
        threw = 1;
    }
    gkos_SetAllocationFailures(0);
    gkos_SetMemoryErrorCallback(nullptr);
    EXPECT_EQ(0, s_armed);
    EXPECT_EQ(1, s_refused);
    EXPECT_TRUE(threw || status != 1000);
    // The caller still holds both and frees both.
    EXPECT_EQ(0, s_otherDeleted);
    if (!s_otherDeleted)
        delete other;
    delete brep;
}
