// The B-rep cache: what enters which tree, the boxes, and the refusals of a
// cache without a source or without trees.

#include "GkBrepCache.h"
#include "GkCacheMgr.h"
#include "GkTree.h"
#include "PolyFixture.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Counts filed entries, not distinct elements: an object filed twice counts twice. A failed read
// is recorded by EXPECT, so the caller's test carries on with whatever size the array has.
unsigned long Entries(const GkContext& ctx, const GkTree* tree)
{
    GkTA<GkObjectList*> entries(ctx);
    EXPECT_EQ(1000, tree->GetObjectList(entries));
    return entries.GetSize();
}

class GkBrepCacheTest : public PolyTest {
protected:
    // Two triangles on the unit square sharing the diagonal, each with its
    // own directed edges.
    void TwoTriangles()
    {
        NewBrep();
        v[0] = Vertex(0, 0, 0);
        v[1] = Vertex(1, 0, 0);
        v[2] = Vertex(1, 1, 0);
        // The only corner with a tolerance of its own, ten times the 0.001 the others get, so its
        // reach shows up in the cache's box.
        v[3] = Vertex(0, 1, 0, 0.01);
        f[0] = Face({v[0], v[1], v[2]});
        // Passing the first face's shell puts both triangles in one shell.
        f[1] = Face({v[0], v[2], v[3]}, f[0]->GetPolyShell());
    }
    GkPolyVertex* v[4] = {};
    GkPolyFace* f[2] = {};
};

TEST_F(GkBrepCacheTest, PolyBrepTreesHoldItsElements)
{
    TwoTriangles();
    GkBrepCache* cache = new (ctx) GkBrepCache(brep);
    EXPECT_EQ(nullptr, cache->m_pBrep);
    EXPECT_EQ(brep, cache->m_pPolyBrep);
    EXPECT_EQ(nullptr, cache->GetVertexTree());
    // ASSERT, because the tree getters give null until a build succeeds and the lines below
    // dereference them.
    ASSERT_EQ(1000, cache->BuildTrees());
    EXPECT_EQ(4u, Entries(ctx, cache->GetVertexTree()));
    // Three directed edges per triangle: the diagonal is filed twice, once for each face.
    EXPECT_EQ(6u, Entries(ctx, cache->GetCurveTree()));
    EXPECT_EQ(2u, Entries(ctx, cache->GetSurfaceTree()));
    EXPECT_EQ(1, cache->GetCurveTree()->GetTopNode()->m_eGeomType);
    EXPECT_EQ(2, cache->GetSurfaceTree()->GetTopNode()->m_eGeomType);

    GkTA<GkObject*> near(ctx);
    // Reaches x 0.05 and starts at y 0.9, so of the four corners only (0, 1, 0) lies inside.
    GkExtent3d corner(GkVector3d(-0.1, 0.9, -0.1), GkVector3d(0.05, 1.1, 0.1));
    EXPECT_EQ(1000, cache->GetVertexTree()->GetObjectsInBox(corner, near));
    ASSERT_EQ(1u, near.GetSize());
    EXPECT_EQ(v[3], near[0]);

    // The union of the filed boxes: vertex boxes grown by their tolerances.
    GkExtent3d box;
    EXPECT_EQ(1000, cache->GetBBox(box));
    // v[3] at (0, 1, 0) sets three of these bounds: 0 - 0.01, 1 + 0.01 and 0 + 0.01. The largest x
    // comes from v[1] and v[2], hence 1 + 0.001.
    EXPECT_DOUBLE_EQ(-0.01, box.GetMin().x);
    EXPECT_DOUBLE_EQ(1.01, box.GetMax().y);
    EXPECT_DOUBLE_EQ(0.01, box.GetMax().z);
    EXPECT_DOUBLE_EQ(1.001, box.GetMax().x);

    // Built once: a second build would orphan the trees.
    ReportCapture capture;
    GkTree* first = cache->GetVertexTree();
    EXPECT_EQ(1001, cache->BuildTrees());
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(first, cache->GetVertexTree());
    delete cache;
}

TEST_F(GkBrepCacheTest, ChosenFacesEnterSharedEdgesPerFaceAndVerticesPerEnd)
{
    TwoTriangles();
    GkBrepCache cache(brep);
    cache.OnStack(&ctx);
    GkTA<GkPolyFace*> faces(ctx);
    faces.Add(f[0]);
    faces.Add(f[1]);
    ASSERT_EQ(1000, cache.BuildPolyTrees(faces));
    EXPECT_EQ(6u, Entries(ctx, cache.GetCurveTree()));
    // Two ends for each of the 6 directed edges, with no merging of the 4 distinct vertices,
    // unlike BuildTrees, which files each vertex once.
    EXPECT_EQ(12u, Entries(ctx, cache.GetVertexTree()));
    EXPECT_EQ(2u, Entries(ctx, cache.GetSurfaceTree()));
    // BuildTrees leaves 1 here for the same edges, so the two builds can be told apart by the top
    // node.
    EXPECT_EQ(0, cache.GetCurveTree()->GetTopNode()->m_eGeomType);

    GkBrepCache one(brep);
    one.OnStack(&ctx);
    // Without this reset f[0] would still be in the list and would bring v[1] into the tree.
    faces.ReSet();
    faces.Add(f[1]);
    ASSERT_EQ(1000, one.BuildPolyTrees(faces));
    GkTA<GkObject*> found(ctx);
    GkExtent3d farCorner(GkVector3d(0.9, -0.1, -0.1), GkVector3d(1.1, 0.1, 0.1));
    EXPECT_EQ(1000, one.GetVertexTree()->GetObjectsInBox(farCorner, found));
    EXPECT_EQ(0u, found.GetSize()); // v[1] is not on the chosen face
}

TEST_F(GkBrepCacheTest, CacheWithoutSourceOrTreesRefuses)
{
    NewBrep();
    ReportCapture capture;
    GkBrepCache orphan(nullptr);
    orphan.OnStack(&ctx);
    // The null source is reported on construction, before any build is asked for.
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(nullptr, orphan.m_pBrep);
    EXPECT_EQ(nullptr, orphan.m_pPolyBrep);
    EXPECT_EQ(1001, orphan.BuildTrees());
    EXPECT_EQ(nullptr, orphan.GetVertexTree());

    // Unbuilt: no boxes, and the caller's box is left alone.
    GkBrepCache unbuilt(brep);
    unbuilt.OnStack(&ctx);
    GkExtent3d box(GkVector3d(5, 5, 5));
    EXPECT_EQ(1001, unbuilt.GetBBox(box));
    EXPECT_EQ(5.0, box.GetMin().x);
    EXPECT_EQ(5.0, box.GetMax().x);
    // One report each from the orphan's construction, its refused build and the unbuilt cache's
    // GetBBox.
    EXPECT_EQ(3, capture.Count(1001));
    EXPECT_EQ(0, capture.Count(1005));

    // Cleared so that the text compared below is the dump alone.
    capture.Clear();
    unbuilt.Dump();
    EXPECT_EQ("GkBrepCache\n", capture.Text());
    EXPECT_EQ(16400, unbuilt.GetType());
    EXPECT_EQ(1, unbuilt.IsKindOf(11001));
    EXPECT_EQ(0, unbuilt.IsKindOf(16300));
}

TEST_F(GkBrepCacheTest, EmptyVertexTreeGivesTheUnitCube)
{
    NewBrep(); // nothing to file
    GkBrepCache cache(brep);
    cache.OnStack(&ctx);
    ASSERT_EQ(1000, cache.BuildTrees());
    // A point outside the unit cube in x only. The result runs from -2 to 1 in x and starts at 0
    // in y: the cube is joined to the caller's box and does not replace it.
    GkExtent3d box(GkVector3d(-2, 0.5, 0.5));
    EXPECT_EQ(1000, cache.GetBBox(box));
    EXPECT_EQ(-2.0, box.GetMin().x);
    EXPECT_EQ(0.0, box.GetMin().y);
    EXPECT_EQ(1.0, box.GetMax().x);
    EXPECT_EQ(1.0, box.GetMax().z);
}

TEST_F(GkBrepCacheTest, ManagerMakesOneCacheForAPolyBrepUntilItChanges)
{
    TwoTriangles();
    GkCacheObj* cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep);
    ASSERT_NE(nullptr, cache);
    ASSERT_EQ(16400, cache->GetType());
    // No BuildTrees call here: the manager hands the cache out already built.
    EXPECT_EQ(4u, Entries(ctx, static_cast<GkBrepCache*>(cache)->GetVertexTree()));
    EXPECT_EQ(cache, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
    brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // Looked up with the call that does not create, since GetOrCreateObjectCache would make a new
    // cache and hide the drop. The old pointer is not used after the notice.
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, brep));
}

} // namespace
