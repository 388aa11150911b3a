// Moving a face from one polygon B-rep to another when the face's loops do
// not agree with the face's own walk of its edges.

#include "Modelcore/poly_boolean/PolyBooleanFixture.h"

#include "GkOwningTopology.h"

#include <cstdint>

namespace {

// Reaches an owning list's recorded count, to damage a loop the way a
// corrupted mesh would.
struct LoopCount : GkOwningTopology {
    static void Set(GkOwningTopology* list, uint32_t n) { list->*(&LoopCount::m_ulSize) = n; }
};

class PolyMoveFace : public PolyBoolean {};

// A loop whose ring runs on past its count lists one edge more than the
// face's walk (which stops at the count) gives the face. The copy takes one
// corner per edge of the face's walk, so such a face is refused before
// anything is made in the target; a sound face is copied whole.
TEST_F(PolyMoveFace, ALoopListingMoreEdgesThanTheFaceIsRefused)
{
    struct Case {
        const char* name;
        uint32_t count; // the first face's loop's recorded count (its ring has 4)
        long status;
        unsigned long faces, vertices; // in the target afterwards
    };
    const Case cases[] = {
        {"sound loop", 4, 1000, 1, 4},
        {"ring longer than its count", 3, 1001, 0, 0},
        {"ring far longer than its count", 1, 1001, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        NewBrep();
        BuildSolid(UnitBoxQuads());
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        ASSERT_EQ(6u, faces.GetSize());
        GkPolyLoop* loop = faces[0]->GetOuterLoop();
        ASSERT_NE(nullptr, loop);
        ASSERT_EQ(4u, loop->GetSize());
        LoopCount::Set(loop, c.count);

        GkPolyBrep* target = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
        GkTA<GkPolyFace*> one(ctx);
        one.Add(faces[0]);
        EXPECT_EQ(c.status, brep->CopyFaces(one, target));
        GkTA<GkPolyFace*> made(ctx);
        target->GetPolyFaces(made);
        GkTA<GkPolyVertex*> corners(ctx);
        target->GetPolyVertices(corners);
        EXPECT_EQ(c.faces, made.GetSize());
        EXPECT_EQ(c.vertices, corners.GetSize());
        GkTA<GkPolyFace*> left(ctx);
        brep->GetPolyFaces(left);
        if (c.status == 1000) {
            GkTA<GkPolyEdge*> edges(ctx);
            made[0]->GetPolyEdges(edges);
            EXPECT_EQ(4u, edges.GetSize());
            EXPECT_EQ(5u, left.GetSize());
        } else {
            // The refused face stays where it was, its ring untouched.
            EXPECT_EQ(6u, left.GetSize());
            EXPECT_EQ(faces[0], loop->GetPolyFace());
            LoopCount::Set(loop, 4);
            EXPECT_EQ(1000, brep->ValidatePointers());
        }
        delete target;
    }
}

} // namespace
