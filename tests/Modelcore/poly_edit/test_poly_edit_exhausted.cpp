// Edits of a polygon face stopped by an exhausted heap after their new
// elements are made but before a loop holds them: the elements must go with
// the exception, or nothing deletes them with the B-rep (the sanitizer build
// finds them; an attribute they took shows it here).

#include "PolyEditFixture.h"
#include "support/GkTestSupport.h"

#include "GkAttribute.h"
#include "gkos_memory.h"

#include <new>

namespace {

class PolyEditExhausted : public PolyEditTest {};

// Shared with the piece a split makes, then refused as an exhausted heap
// would refuse the notice's next allocation.
class RefusingSplitAttribute : public GkAttribute {
public:
    RefusingSplitAttribute() : GkAttribute(4711, GK_ATTR_SHARE_DELETE) {}
    void Split(GkAObject* object, GkAObject* first, GkAObject* second) override
    {
        GkAttribute::Split(object, first, second);
        throw std::bad_alloc();
    }
};

long s_bridgeRefusals = 0;
void CountBridgeRefusal(unsigned long) { ++s_bridgeRefusals; }

TEST_F(PolyEditExhausted, AnEdgeSplitWhoseNoticeTheHeapRefusesKeepsNoPiece)
{
    NewBrep();
    BuildGluedSolid(UnitBoxQuads());
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    GkPolyEdge* edge = edges[0];
    RefusingSplitAttribute* attribute = new (ctx) RefusingSplitAttribute();
    edge->AddAttribute(attribute);
    const GkVector3d middle = 0.5 * (edge->GetStartPoint() + edge->GetEndPoint());
    GkPolyEdge* newEdge = nullptr;
    GkPolyVertex* newVertex = nullptr;
    EXPECT_THROW(edge->GetPolyFace()->MakeVertexSplitPolyEdge(edge, middle, newEdge, newVertex), std::bad_alloc);
    // The piece that took the attribute is gone again: only the edge uses it.
    GkTA<GkAObject*> users(ctx);
    attribute->GetUsers(users);
    ASSERT_EQ(1u, users.GetSize());
    EXPECT_EQ(edge, users[0]);
    EXPECT_EQ(8u, CountVertices());
    EXPECT_EQ(12u, CountEdges());
    EXPECT_TRUE(AllManifold());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(PolyEditExhausted, ABridgeToAHoleTheHeapRefusesLeavesBothLoops)
{
    NewBrep();
    GkPolyLoop* hole = nullptr;
    GkPolyFace* face = SquareWithHole(hole);
    ASSERT_EQ(2u, face->GetSize());
    GkPolyEdge* outerCorner = Edges(face)[0];
    GkPolyEdge* holeCorner = hole->GetFirstPolyEdge();
    // The bridge and its twin are carved from the slab in use; the first
    // list of the join is the allocation refused.
    gkos_SetMemoryErrorCallback(CountBridgeRefusal);
    s_bridgeRefusals = 0;
    GkPolyEdge* newEdge = nullptr;
    GkPolyLoop* newLoop = nullptr;
    GkPolyFace* newFace = nullptr;
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(face->MakeManifoldEdge(holeCorner, outerCorner, 0, newEdge, newLoop, newFace), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    gkos_SetMemoryErrorCallback(nullptr);
    EXPECT_EQ(1, s_bridgeRefusals);
    EXPECT_EQ(nullptr, newEdge);
    ASSERT_EQ(2u, face->GetSize());
    EXPECT_EQ(8u, CountEdges());
    EXPECT_EQ(1000, brep->ValidatePointers());
    // The face still takes the bridge once the heap gives.
    ASSERT_EQ(1000, face->MakeManifoldEdge(holeCorner, outerCorner, 0, newEdge, newLoop, newFace));
    EXPECT_EQ(1u, face->GetSize());
    EXPECT_EQ(10u, Edges(face).size());
    EXPECT_NEAR(16.0 - 1.0, Area(face), 1e-12);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

} // namespace
