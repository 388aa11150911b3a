// The virtual slot orders of the edge, vertex and composite families are a
// binary contract: these tests read each operation's slot from its member
// pointer (Itanium ABI on LP64: a virtual member pointer holds 1 + 8 x slot).

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "TopoEdgeFixture.h"
#include "support/GkSlotIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// A virtual member's slot is (pointer value - 1) / 8, so Draw at slot 9 is held as 73. A virtual
// inserted ahead of Draw would shift it to 10 and fail here. An expected -1 marks a member that
// must stay out of the table, that is, non-virtual.
TEST(TopoEdgeSlots, EdgeAndCompositeEdgeDrawAtNine)
{
    EXPECT_SLOT(2, &GkEdge::Notify);
    EXPECT_SLOT(3, &GkEdge::GetType);
    EXPECT_SLOT(4, &GkEdge::IsKindOf);
    EXPECT_SLOT(5, &GkEdge::Dump);
    EXPECT_SLOT(6, &GkEdge::AssertValid);
    EXPECT_SLOT(7, &GkEdge::GetShell);
    EXPECT_SLOT(8, &GkEdge::GetBrep);
    EXPECT_SLOT(9, &GkEdge::Draw);
    // The composite edge has to agree with the plain edge on these slots, so that a call through
    // either table layout lands on the same operation.
    EXPECT_SLOT(3, &GkCEdge::GetType);
    EXPECT_SLOT(8, &GkCEdge::GetBrep);
    EXPECT_SLOT(9, &GkCEdge::Draw);
    EXPECT_SLOT(-1, &GkCEdge::AddEdge);
    EXPECT_SLOT(-1, &GkEdge::SetTolerance);
}

TEST(TopoEdgeSlots, VertexDrawAtNineUsesEndAtGetBrep)
{
    EXPECT_SLOT(8, &GkVertex::GetBrep);
    EXPECT_SLOT(9, &GkVertex::Draw);
    EXPECT_SLOT(7, &GkEdgeuse::GetShell);
    EXPECT_SLOT(8, &GkEdgeuse::GetBrep);
    // Edge uses end their checked order at GetBrep: Draw exists on them, but takes no slot, unlike
    // the edge's and vertex's Draw at 9.
    EXPECT_SLOT(-1, &GkEdgeuse::Draw);
    EXPECT_SLOT(-1, &GkEdgeuse::GetMate);
    EXPECT_SLOT(7, &GkVertexuse::GetShell);
    EXPECT_SLOT(8, &GkVertexuse::GetBrep);
    EXPECT_SLOT(-1, &GkVertexuse::ComputeUVPoint);
}

// Four face operations occupy slots 9 to 12, which puts Draw at 13 here rather than at 9 as for
// edges and vertices.
TEST(TopoEdgeSlots, CompositeFaceKeepsTheFaceOrder)
{
    EXPECT_SLOT(8, &GkCFace::GetBrep);
    EXPECT_SLOT(9, &GkCFace::GetUpwardLoopuses);
    EXPECT_SLOT(10, &GkCFace::GetVertices);
    EXPECT_SLOT(11, &GkCFace::GetEdges);
    EXPECT_SLOT(12, &GkCFace::SetSurface);
    EXPECT_SLOT(13, &GkCFace::Draw);
    EXPECT_SLOT(-1, &GkCFace::AddFace);
}

TEST(TopoEdgeSlots, AssembliesBuildGraphicsAtNine)
{
    EXPECT_SLOT(2, &GkAssembly::Notify);
    EXPECT_SLOT(9, &GkAssembly::BuildGraphicsStructure);
    // The instance shares slot 9 with the assembly for this operation, though neither test below
    // treats an instance as a kind of assembly.
    EXPECT_SLOT(9, &GkAssemblyInstance::BuildGraphicsStructure);
    EXPECT_SLOT(-1, &GkAssembly::GetBreps);
}

TEST(TopoEdgeKinds, TypeIdsAndChains)
{
    TopoEdgeFixture f;
    GkEdge* edge = f.Make<GkEdge>();
    GkVertex* vertex = f.Make<GkVertex>();
    GkEdgeuse* eu = f.Make<GkEdgeuse>();
    GkVertexuse* vu = f.Make<GkVertexuse>();
    struct Case {
        const GkTopology* element;
        long type;
        // Kinds that must each answer exactly 1: the element's own type first, then more general
        // ones.
        long kinds[4];
        // A kind that must answer 0. Both uses reject 16010, which the edge and the vertex accept,
        // and the vertex rejects the edge's own 16016.
        long notKind;
    } cases[] = {
        {edge, 16016, {16016, 16010, 16001, 12060}, 16017},
        {vertex, 16021, {16021, 16010, 16001, 11001}, 16016},
        {eu, 16005, {16005, 16001, 12060, 11001}, 16010},
        {vu, 16006, {16006, 16001, 12060, 11001}, 16010},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, c.element->GetType());
        for (long k : c.kinds)
            EXPECT_EQ(1, c.element->IsKindOf(k)) << c.type << " kind " << k;
        EXPECT_EQ(0, c.element->IsKindOf(c.notKind)) << c.type;
    }
}

TEST(TopoEdgeKinds, AssemblyIsNotTopology)
{
    GkContext ctx{1000, 200, 200, 200};
    GkAssembly* assembly = new (ctx) GkAssembly((char*)"top");
    EXPECT_EQ(16055, assembly->GetType());
    EXPECT_EQ(1, assembly->IsKindOf(16050));
    EXPECT_EQ(0, assembly->IsKindOf(16001));
    EXPECT_EQ(0, assembly->IsKindOf(16010));
    EXPECT_STREQ("top", assembly->GetName());
    GkAxis2Placement placement;
    // The scale of -2.0 becomes (2, 2, -2): the magnitude goes to all three axes and the sign to z
    // alone, while the mirrored flag still reads 0.
    GkAssemblyInstance* instance = new (ctx) GkAssemblyInstance((char*)"inst", assembly, placement, -2.0);
    EXPECT_EQ(16056, instance->GetType());
    EXPECT_EQ(0, instance->IsKindOf(16055));
    EXPECT_EQ(2.0, instance->GetScale().x);
    EXPECT_EQ(2.0, instance->GetScale().y);
    EXPECT_EQ(-2.0, instance->GetScale().z);
    EXPECT_EQ(0, instance->GetMirrored());
    GkTA<GkAssemblyInstance*> users(0, nullptr, 0);
    assembly->GetAssemblyInstances(users);
    // Stops the test before users[0] is read from an empty array.
    ASSERT_EQ(1u, users.GetSize());
    EXPECT_EQ(instance, users[0]);
    // Deleting the instance must also take it off the assembly's list. The array still holds the
    // old pointer, so the next query has to empty it to give size 0.
    delete instance;
    assembly->GetAssemblyInstances(users);
    EXPECT_EQ(0u, users.GetSize());
    delete assembly;
}

} // namespace
