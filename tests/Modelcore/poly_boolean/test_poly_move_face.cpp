// Moving a face from one polygon B-rep to another when the face's loops do
// not agree with the face's own walk of its edges.

#include "Modelcore/poly_boolean/PolyBooleanFixture.h"

#include "GkOwningTopology.h"

#include <cstdint>
#include <set>
#include <vector>

namespace {

// Reaches an owning list's recorded count, to damage a loop the way a
// corrupted mesh would.
struct LoopCount : GkOwningTopology {
    static void Set(GkOwningTopology* list, uint32_t n) { list->*(&LoopCount::m_ulSize) = n; }
};

class PolyMoveFace : public PolyBoolean {
protected:
    // A fresh 1 x 2 x 3 box as the source and an empty target, each taking
    // its elements from a pool of its own where asked.
    GkPolyBrep* BoxAndTarget(int poolSource, int poolTarget)
    {
        delete brep;
        NewBrep();
        if (poolSource)
            brep->SetUseBlockManager();
        AddBox(brep, GkVector3d(0, 0, 0), GkVector3d(1, 2, 3));
        GkPolyBrep* target = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
        if (poolTarget)
            target->SetUseBlockManager();
        return target;
    }
};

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
            // The source keeps the rest of the box, whole in its rings (the
            // box's faces share their corners but are not glued: every edge
            // is lamina).
            EXPECT_EQ(1000, brep->ValidatePointers());
            EXPECT_EQ(1000, brep->ValidateCounts(5, 20, 8, 20, 0, 0, 1, 1));
            EXPECT_EQ(1000, target->ValidatePointers());
            EXPECT_EQ(1000, target->ValidateCounts(1, 4, 4, 4, 0, 0, 1, 1));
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

// A face goes over to the target as it would be copied there: the face
// keeps its normal and indices, its centre stands for where it is now, and
// its loops come unmarked and with no indices, and its edges keep their
// long value and visibility and come with nothing else of the source's
// (no second mark, flags, indices or scratch word). Where either model takes its elements
// from a pool of its own, the face must not be taken whole: the source's pool
// would take its memory back with it, or the target's would never give it
// back, so the target is made only of elements of its own, and stays sound
// once the source is gone.
TEST_F(PolyMoveFace, MovedFacesComeAsCopiesWouldWhicheverModelPools)
{
    struct Case {
        const char* name;
        int poolSource, poolTarget;
    };
    const Case cases[] = {
        {"neither pooled", 0, 0},
        {"source pooled", 1, 0},
        {"target pooled", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GkPolyBrep* target = BoxAndTarget(c.poolSource, c.poolTarget);
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        ASSERT_EQ(6u, faces.GetSize());
        std::set<const void*> sourceElements;
        std::vector<GkVector3d> normals;
        for (unsigned long k = 0; k < faces.GetSize(); ++k) {
            normals.push_back(faces[k]->GetNormal(0, 0));
            faces[k]->GetPoint(0);
            ASSERT_NE(nullptr, faces[k]->GetCachedCentre());
            faces[k]->SetUserIndex1(7 + k);
            faces[k]->SetUserIndex2(17);
            faces[k]->GetOuterLoop()->SetUserIndex1(9);
            faces[k]->GetOuterLoop()->SetMarkWord(11);
            faces[k]->GetOuterLoop()->SetUserIndex2(13);
            sourceElements.insert(faces[k]);
            sourceElements.insert(faces[k]->GetOuterLoop());
            GkTA<GkPolyEdge*> edges(ctx);
            faces[k]->GetPolyEdges(edges);
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                edges[i]->SetLongValue(-21);
                edges[i]->SetVisible(0);
                edges[i]->SetMark2Word(3);
                edges[i]->SetUserIndex1(4);
                edges[i]->SetUserIndex2(6);
                edges[i]->SetScratch(8);
                sourceElements.insert(edges[i]);
            }
        }
        ASSERT_EQ(1000, brep->CopyFaces(faces, target));
        EXPECT_EQ(1000, brep->ValidateCounts(0, 0, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(1000, target->ValidateCounts(6, 24, 8, 0, 24, 0, 1, 1));
        delete brep;
        NewBrep();
        EXPECT_EQ(1000, target->ValidatePointers());
        GkTA<GkPolyFace*> made(ctx);
        target->GetPolyFaces(made);
        ASSERT_EQ(6u, made.GetSize());
        std::set<unsigned long> seen;
        for (unsigned long m = 0; m < made.GetSize(); ++m) {
            // The source face it came from, by the index it carries over.
            unsigned long const k = made[m]->GetUserIndex1() - 7;
            SCOPED_TRACE(k);
            ASSERT_LT(k, 6u);
            EXPECT_TRUE(seen.insert(k).second);
            GkPolyLoop* loop = made[m]->GetOuterLoop();
            ASSERT_NE(nullptr, loop);
            if (c.poolSource || c.poolTarget) {
                EXPECT_EQ(0u, sourceElements.count(made[m]));
                EXPECT_EQ(0u, sourceElements.count(loop));
            }
            ASSERT_NE(nullptr, made[m]->GetCachedNormal());
            EXPECT_EQ(normals[k].x, made[m]->GetCachedNormal()->x);
            EXPECT_EQ(normals[k].y, made[m]->GetCachedNormal()->y);
            EXPECT_EQ(normals[k].z, made[m]->GetCachedNormal()->z);
            if (const GkVector3d* kept = made[m]->GetCachedCentre()) {
                GkVector3d const centre = *kept;
                GkVector3d const fresh = made[m]->GetPoint(1);
                EXPECT_EQ(fresh.x, centre.x);
                EXPECT_EQ(fresh.y, centre.y);
                EXPECT_EQ(fresh.z, centre.z);
            }
            EXPECT_EQ(17u, made[m]->GetUserIndex2());
            EXPECT_EQ(0u, loop->GetUserIndex1());
            EXPECT_EQ(0u, loop->GetMarkWord());
            EXPECT_EQ(0u, loop->GetUserIndex2());
            EXPECT_EQ(4u, loop->GetSize());
            GkTA<GkPolyEdge*> edges(ctx);
            made[m]->GetPolyEdges(edges);
            ASSERT_EQ(4u, edges.GetSize());
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                SCOPED_TRACE(i);
                GkPolyEdge* e = edges[i];
                if (c.poolSource || c.poolTarget)
                    EXPECT_EQ(0u, sourceElements.count(e));
                EXPECT_EQ(-21, e->GetLongValue());
                EXPECT_EQ(0, e->GetVisible());
                EXPECT_EQ(0u, e->GetMark2Word());
                EXPECT_EQ(0u, e->GetAllFlags());
                EXPECT_EQ(0u, e->GetUserIndex1());
                EXPECT_EQ(0u, e->GetUserIndex2());
                EXPECT_EQ(0, e->GetScratch());
                EXPECT_EQ(nullptr, e->GetAuxData());
                ASSERT_NE(nullptr, e->GetRadial());
                EXPECT_EQ(e, e->GetRadial()->GetRadial());
                EXPECT_EQ(made[m], e->GetPolyFace());
            }
        }
        delete target;
    }
}

// One face of a glued box goes over: the box keeps its other five, open
// where the face was (the four edges that were glued to it lamina now), and
// the face comes alone, its edges lamina, glued to nothing of the box's.
// Each model stays sound once the other is gone.
TEST_F(PolyMoveFace, AFaceLeavingAGluedBoxLeavesItsNeighboursOpen)
{
    struct Case {
        const char* name;
        int poolSource, poolTarget, deleteSourceFirst;
    };
    const Case cases[] = {
        {"neither pooled, source deleted first", 0, 0, 1},
        {"neither pooled, target deleted first", 0, 0, 0},
        {"source pooled", 1, 0, 1},
        {"target pooled", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GkPolyBrep* target = BoxAndTarget(c.poolSource, c.poolTarget);
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        ASSERT_EQ(6u, faces.GetSize());
        ASSERT_EQ(1000, brep->ValidateCounts(6, 24, 8, 0, 24, 0, 1, 1));
        GkTA<GkPolyFace*> one(ctx);
        one.Add(faces[2]);
        ASSERT_EQ(1000, brep->CopyFaces(one, target));
        EXPECT_EQ(1000, brep->ValidatePointers());
        EXPECT_EQ(1000, brep->ValidateCounts(5, 20, 8, 4, 16, 0, 1, 1));
        EXPECT_EQ(1000, target->ValidatePointers());
        EXPECT_EQ(1000, target->ValidateCounts(1, 4, 4, 4, 0, 0, 1, 1));
        if (c.deleteSourceFirst) {
            delete brep;
            NewBrep();
            EXPECT_EQ(1000, target->ValidatePointers());
            EXPECT_EQ(1000, target->ValidateCounts(1, 4, 4, 4, 0, 0, 1, 1));
            delete target;
        } else {
            delete target;
            EXPECT_EQ(1000, brep->ValidatePointers());
            EXPECT_EQ(1000, brep->ValidateCounts(5, 20, 8, 4, 16, 0, 1, 1));
        }
    }
}

} // namespace
