// The B-rep-aware delete of single elements: the element's destructor runs
// before its memory goes, so owners, vertex rings and composites forget it
// and the polygon B-rep stays whole (ASan sees every later walk).

#include "PolyEditFixture.h"

namespace {

class GkPolyElementDelete : public PolyEditTest, public ::testing::WithParamInterface<int> {
protected:
    unsigned long Composites() const
    {
        GkTA<GkCPolyFace*> all(ctx);
        brep->GetCPolyFaces(all);
        return all.GetSize();
    }
};

// Parameter: 0 each element its own allocation, 1 pooled elements.
INSTANTIATE_TEST_SUITE_P(Pooling, GkPolyElementDelete, ::testing::Values(0, 1));

TEST_P(GkPolyElementDelete, ACompositeFaceLeavesItsMembersAndTheBrep)
{
    // Deleted through its own class and through the face class: the
    // destructor is virtual either way.
    for (int throughFace = 0; throughFace < 2; ++throughFace) {
        SCOPED_TRACE(throughFace ? "GkPolyFace::operator delete" : "GkCPolyFace::operator delete");
        delete brep;
        NewBrep(GetParam());
        GkPolyFace* f1 = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        GkPolyFace* f2 = Polygon({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        GkCPolyFace* composite = new (brep) GkCPolyFace(f1);
        ASSERT_NE(nullptr, composite);
        ASSERT_EQ(1000, composite->AddPolyFace(f2));
        ASSERT_EQ(1u, Composites());

        if (throughFace)
            GkPolyFace::operator delete(composite, brep);
        else
            GkCPolyFace::operator delete(composite, brep);

        EXPECT_EQ(nullptr, f1->GetCPolyFace());
        EXPECT_EQ(nullptr, f2->GetCPolyFace());
        EXPECT_EQ(0u, Composites());
        EXPECT_EQ(2u, CountFaces());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

TEST_P(GkPolyElementDelete, TheOnlyEdgeOfAVertexLeavesItsRingAndLoop)
{
    NewBrep(GetParam());
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkPolyVertex* vertex = nullptr;
    GkPolyEdge* edge = nullptr;
    GkPolyLoop* loop = nullptr;
    ASSERT_EQ(1000, face->AddSingleVertexLoop({2, 2, 0}, 1e-3, vertex, edge, loop));
    ASSERT_EQ(edge, vertex->GetFirstPolyEdge());
    ASSERT_EQ(edge, edge->GetNextEdgeAtV()); // alone in its ring
    ASSERT_EQ(5u, CountVertices());

    GkPolyEdge::operator delete(edge, brep);
    EXPECT_EQ(nullptr, vertex->GetFirstPolyEdge());
    EXPECT_EQ(0u, loop->GetSize());

    // Now the loop and the vertex can go as well, leaving the square.
    GkPolyLoop::operator delete(loop, brep);
    EXPECT_EQ(1u, face->GetSize());
    EXPECT_EQ(1000, brep->DeleteStandalonePolyVertex(vertex));
    EXPECT_EQ(4u, CountVertices());
    EXPECT_EQ(4u, CountEdges());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_P(GkPolyElementDelete, ANullElementIsNothingToDelete)
{
    NewBrep(GetParam());
    GkPolyEdge::operator delete(nullptr, brep);
    GkCPolyFace::operator delete(nullptr, brep);
    EXPECT_EQ(0u, CountFaces());
}

} // namespace
