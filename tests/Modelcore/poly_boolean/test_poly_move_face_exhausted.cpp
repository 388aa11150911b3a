// A face moved or copied into another polygon B-rep while the heap gives
// out: the target is left as it was before the call, the source keeps the
// face, and the refusal goes on to the caller.

#include "Modelcore/poly_boolean/PolyClosedMesh.h"
#include "support/GkPolyFixtures.h"

#include "GkContext.h"
#include "GkPoly.h"
#include "GkTArray.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

int s_copyArmed = 0;

// A face that runs the heap out for the next allocation once its copy is
// made: the copy's loops and edges come after.
class CopyArmingFace : public GkPolyFace {
public:
    using GkPolyFace::GkPolyFace;
    void Notify(GkNotifyOperation operation, void* first, void* second) override
    {
        GkPolyFace::Notify(operation, first, second);
        if (operation == GK_NOTIFY_COPY && s_copyArmed) {
            s_copyArmed = 0;
            gkos_SetAllocationFailures(1);
        }
    }
};

// The mesh as one shell of faces of the given class, its edges glued.
template <class Face> void BuildFaces(GkPolyBrep* brep, const polyfix::Mesh& mesh)
{
    ASSERT_EQ(1000, polyfix::BuildShared<Face>(brep, mesh));
    GlueNeighbourEdges(brep);
}

unsigned long CountOf(GkPolyBrep* brep, int what)
{
    GkTA<GkPolyFace*> faces(*brep->GetContext());
    GkTA<GkPolyEdge*> edges(*brep->GetContext());
    GkTA<GkPolyVertex*> vertices(*brep->GetContext());
    brep->GetPolyFaces(faces);
    brep->GetPolyEdges(edges);
    brep->GetPolyVertices(vertices);
    return what == 0 ? faces.GetSize() : what == 1 ? edges.GetSize() : vertices.GetSize();
}

} // namespace

// A copy is moved to the target and deleted from the source. The target
// takes its elements from pools of its own, so the copy is made element by
// element; its pool of five edges fills with the first face's and the
// second face's first, so that face's second edge copy is the allocation
// refused, its loop left open.
TEST(PolyMoveFaceExhausted, ACopyTheHeapGivesOutInLeavesTheTargetAsItWas)
{
    GkContext ctx{1000, 200, 200, 200};
    GkPolyBrep* source = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    BuildFaces<CopyArmingFace>(source, polyfix::QuadCube());
    ASSERT_EQ(1000, source->ValidatePointers());
    GkTA<GkPolyFace*> faces(ctx);
    source->GetPolyFaces(faces);
    ASSERT_EQ(6u, faces.GetSize());

    GkPolyBrep* target = new (ctx) GkPolyBrep(1e-6, 50, 5, 30, 30, 30, 30, 30);
    target->SetUseBlockManager();
    GkTA<GkPolyFace*> one(ctx);
    one.Add(faces[0]);
    ASSERT_EQ(1000, source->CopyFaces(one, target));
    ASSERT_EQ(1000, target->ValidatePointers());
    ASSERT_EQ(1u, CountOf(target, 0));
    ASSERT_EQ(4u, CountOf(target, 1));
    ASSERT_EQ(4u, CountOf(target, 2));
    ASSERT_EQ(5u, CountOf(source, 0));

    one.ReSet();
    one.Add(faces[1]);
    s_copyArmed = 1;
    EXPECT_THROW(source->CopyFaces(one, target), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0, s_copyArmed);
    EXPECT_EQ(1000, target->ValidatePointers());
    EXPECT_EQ(1u, CountOf(target, 0));
    EXPECT_EQ(4u, CountOf(target, 1));
    EXPECT_EQ(4u, CountOf(target, 2));
    EXPECT_EQ(1000, source->ValidatePointers());
    EXPECT_EQ(5u, CountOf(source, 0));

    // With the heap back the same copy is made whole.
    EXPECT_EQ(1000, source->CopyFaces(one, target));
    EXPECT_EQ(1000, target->ValidatePointers());
    EXPECT_EQ(2u, CountOf(target, 0));
    EXPECT_EQ(8u, CountOf(target, 1));
    EXPECT_EQ(4u, CountOf(source, 0));
    EXPECT_EQ(1000, source->ValidatePointers());
    delete target;
    delete source;
}
