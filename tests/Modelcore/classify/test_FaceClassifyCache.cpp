// The quick point test of a face through its trimmed-surface cache: it runs
// only on a current cache of the face's own surface without boundary
// detection, and answers as the ray test does.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkCacheMgr.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkSurface.h"
#include "GkTrimSrfCache.h"
#include "GkSurfaceCache.h"
#include "GkTree.h"
#include "GkLoop.h"
#include "GkBrep.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "support/GkSolidFixtures.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace gktest;

class FaceClassifyCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec = FaceWithHoleSpec(ctx);
        brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(1u, faces.GetSize());
        face = faces[0];
    }
    void TearDown() override
    {
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, face->GetSurface());
        delete brep;
    }

    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* brep = nullptr;
    GkFace* face = nullptr;
};

TEST_F(FaceClassifyCache, CacheAnswersMatchTheRay)
{
    // Points away from the boundary (the ray test counts boundary points by
    // the side its ray leaves to).
    std::mt19937 random(19);
    std::uniform_real_distribution<double> coordinate(-0.5, 3.5);
    std::vector<GkVector2d> points;
    while (points.size() < 400) {
        const GkVector2d p(coordinate(random), coordinate(random));
        bool nearBoundary = false;
        for (double line : {0.0, 1.0, 2.0, 3.0})
            nearBoundary = nearBoundary || std::fabs(p.x - line) < 1e-3 || std::fabs(p.y - line) < 1e-3;
        if (!nearBoundary && p.x > 0 && p.x < 3 && p.y > 0 && p.y < 3)
            points.push_back(p);
    }
    // The ray's first classification makes and builds the cache.
    GkTrimSrfCache* cache = static_cast<GkTrimSrfCache*>(
        GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface()));
    ASSERT_NE(nullptr, cache);
    ASSERT_EQ(1, cache->m_bTrimsImplanted);
    ASSERT_EQ(1, cache->m_bContainmentMarked);
    ASSERT_EQ(0, cache->m_bStale);
    std::vector<GkPointClassType> byRay;
    cache->m_bContainmentMarked = 0; // leaves not classified: the ray decides
    for (const GkVector2d& p : points) {
        GkPointClass result;
        ASSERT_EQ(1000, face->PointClassify(p, 0, 1, result));
        byRay.push_back(result.GetPointClass());
        EXPECT_FALSE(result.GetUVParam().x == p.x && result.GetUVParam().y == p.y);
    }
    cache->m_bContainmentMarked = 1;
    unsigned long quick = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        GkPointClass result;
        ASSERT_EQ(1000, face->PointClassify(points[i], 0, 1, result));
        EXPECT_EQ(byRay[i], result.GetPointClass()) << points[i].x << ", " << points[i].y;
        const bool inHole = points[i].x > 1 && points[i].x < 2 && points[i].y > 1 && points[i].y < 2;
        EXPECT_EQ(inHole ? 100 : 102, result.GetPointClass());
        // The cache's inside answer carries the query point itself.
        if (result.GetPointClass() == 102 && result.GetUVParam().x == points[i].x &&
            result.GetUVParam().y == points[i].y)
            ++quick;
    }
    EXPECT_GT(quick, points.size() / 4);

    // Boundary detection never reads the cache.
    GkPointClass onEdge;
    ASSERT_EQ(1000, face->PointClassify(GkVector2d(1.5, 1.0), 1, 1, onEdge));
    EXPECT_EQ(103, onEdge.GetPointClass());

    // A stale cache is not read either: the ray decides (and the ray's trim
    // search replaces the stale cache by a fresh one).
    cache->m_bStale = 1;
    GkPointClass result;
    ASSERT_EQ(1000, face->PointClassify(GkVector2d(0.5, 0.5), 0, 1, result));
    EXPECT_EQ(102, result.GetPointClass());
    EXPECT_FALSE(result.GetUVParam().x == 0.5 && result.GetUVParam().y == 0.5);
    GkTrimSrfCache* fresh = static_cast<GkTrimSrfCache*>(
        GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface()));
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(0, fresh->m_bStale);
}

// A face cache made outside the cache manager (as a ray tracer makes one,
// to its own tolerances) answers its point tests from its own classified
// leaves, as the face answers from the manager's: asking the face would have
// its ray test make the manager build a second cache of the same face.
TEST_F(FaceClassifyCache, OwnCacheAnswersPointTestsWithoutTheManagersCache)
{
    GkSurface* surface = face->GetSurface();
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, surface);
    std::unique_ptr<GkTrimSrfCache> own(
        new (ctx) GkTrimSrfCache(face, 0.02, 30.0 * 3.141592653589793 / 180.0, 50.0, 0.0, 0.0, 0.001));
    ASSERT_EQ(1000, own->BuildTree());
    ASSERT_EQ(1, own->m_bContainmentMarked);
    ASSERT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface));
    std::mt19937 random(23);
    std::uniform_real_distribution<double> coordinate(0.0, 3.0);
    std::vector<GkVector2d> points;
    std::vector<int> answers;
    while (points.size() < 200) {
        const GkVector2d p(coordinate(random), coordinate(random));
        bool nearBoundary = false;
        for (double line : {0.0, 1.0, 2.0, 3.0})
            nearBoundary = nearBoundary || std::fabs(p.x - line) < 1e-3 || std::fabs(p.y - line) < 1e-3;
        if (nearBoundary)
            continue;
        int inside = -1;
        ASSERT_EQ(1000, own->PointTest(p, inside));
        const bool inHole = p.x > 1 && p.x < 2 && p.y > 1 && p.y < 2;
        EXPECT_EQ(inHole ? 0 : 1, inside) << p.x << ", " << p.y;
        points.push_back(p);
        answers.push_back(inside);
    }
    // On the boundary the leaves do not decide and the face's ray test does,
    // finding the trims near its ray through this cache.
    for (const GkVector2d& p : {GkVector2d(1.5, 1.0), GkVector2d(3.0, 0.5), GkVector2d(2.0, 2.0)}) {
        int inside = -1;
        ASSERT_EQ(1000, own->PointTest(p, inside));
        EXPECT_EQ(1, inside) << p.x << ", " << p.y;
    }
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface));
    // The face's own answers, through the manager's cache, are the same.
    for (size_t i = 0; i < points.size(); ++i) {
        GkPointClass result;
        ASSERT_EQ(1000, face->PointClassify(points[i], 0, 1, result));
        EXPECT_EQ(answers[i] ? 102 : 100, result.GetPointClass()) << points[i].x << ", " << points[i].y;
    }
}

// A face cache made outside the cache manager (as a ray tracer makes one)
// classifies the leaves that no single trim edge reaches by asking the face,
// whose ray test then finds the trims through that cache, lent to it: the
// manager builds no second cache of the face meanwhile. The face's own cache,
// asked for afterwards, must carry the trims: made while the first cache
// still held the B-rep's editing switch, it would have none for as long as it
// lived, and every later point question of the face would walk all its
// loops. The slab of a 13 by 13 stud block (169 holes) has such leaves.
TEST(FaceClassifyCacheOutsideTheManager, LeavesTheManagersCacheOfTheFaceTrimmed)
{
    GkContext ctx(100000, 20000, 20000, 200);
    std::unique_ptr<GkBrep> block(gktest::stud_block(ctx, 13));
    ASSERT_NE(nullptr, block);
    GkTA<GkFace*> faces(ctx);
    block->GetFaces(faces);
    GkFace* slab = nullptr;
    unsigned long most = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkLoopuse*> loops(ctx);
        GkFaceuse* up = faces[i]->GetUpwardFaceuse();
        if (up && up->GetLoopuses(loops) == 1000 && loops.GetSize() > most) {
            most = loops.GetSize();
            slab = faces[i];
        }
    }
    ASSERT_NE(nullptr, slab);
    ASSERT_EQ(170u, most);
    GkSurface* surface = slab->GetSurface();
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, surface);
    ASSERT_EQ(0, block->GetEditInProgress());
    std::unique_ptr<GkTrimSrfCache> own(new (ctx) GkTrimSrfCache(slab, 0.01, 0.5, 0.0, 0.0, 0.0, 0.001));
    ASSERT_EQ(1000, own->BuildTree());
    EXPECT_EQ(1, own->m_bTrimsImplanted);
    EXPECT_EQ(1, own->m_bContainmentMarked);
    EXPECT_EQ(0, block->GetEditInProgress());
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface));
    GkTrimSrfCache* managed =
        static_cast<GkTrimSrfCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, surface));
    ASSERT_NE(nullptr, managed);
    EXPECT_EQ(1, managed->m_bTrimsImplanted);
    EXPECT_EQ(1, managed->m_bContainmentMarked);
    EXPECT_EQ(0, managed->m_bStale);
    // Both answer for the slab: a stud's foot is out, the gap between
    // studs in. The slab's plane is affine in (u, v): its UV points come
    // from the plane's origin and steps.
    GkVector3d o, pu, pv;
    ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(0.0, 0.0), o));
    ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(1.0, 0.0), pu));
    ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(0.0, 1.0), pv));
    GkVector3d const U = pu - o, V = pv - o;
    double const uu = U.Dot(U), uv = U.Dot(V), vv = V.Dot(V), det = uu * vv - uv * uv;
    ASSERT_GT(std::fabs(det), 1e-12);
    for (GkTrimSrfCache* cache : {own.get(), managed}) {
        for (int foot = 0; foot < 2; ++foot) {
            GkVector3d const target = foot ? GkVector3d(1.5, 1.5, 1.0) : GkVector3d(0.5, 0.5, 1.0);
            GkVector3d const w = target - o;
            GkVector2d const at((vv * w.Dot(U) - uv * w.Dot(V)) / det, (uu * w.Dot(V) - uv * w.Dot(U)) / det);
            GkVector3d point;
            ASSERT_EQ(1000, surface->EvaluatePoint(at, point));
            ASSERT_LT((point - target).Length(), 1e-9);
            int inside = -1;
            ASSERT_EQ(1000, cache->PointTest(at, inside));
            EXPECT_EQ(foot ? 0 : 1, inside) << foot;
        }
    }
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, surface);
}

// Round holes of every size: each leaf the classification settles inside or
// outside takes the class the ray gives its centre, the leaves inside the
// hole and those between hole and rim alike. The leaves beside an arc's leaf
// ask for their centre's foot on the arc; most of those inside a hole see it
// fall off that leaf, and some of those outside too.
TEST(FaceClassifyCacheRoundHoles, SettledLeavesTakeTheRaysClass)
{
    for (double radius : {0.05, 0.3, 0.5, 0.77, 0.95}) {
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, radius));
        ASSERT_NE(nullptr, holed);
        GkTA<GkFace*> faces(ctx);
        holed->GetFaces(faces);
        int holedFaces = 0;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkFace* face = faces[f];
            GkTA<GkLoop*> loops(ctx);
            face->GetLoops(loops);
            if (loops.GetSize() != 2 || !face->GetSurface()->IsKindOf(GK_TYPE_PLANE))
                continue;
            ++holedFaces;
            GkTrimSrfCache* cache = static_cast<GkTrimSrfCache*>(
                GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface()));
            ASSERT_NE(nullptr, cache);
            ASSERT_EQ(1, cache->m_bContainmentMarked);
            GkTA<GkTreeNode*> nodes(ctx);
            cache->GetTree()->GetAllTreeNodes(nodes);
            std::vector<std::pair<GkVector2d, GkNodeClassType>> settled;
            for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
                const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(nodes[i]->m_pObject);
                if (nodes[i]->m_pChild1 || !record)
                    continue;
                ASSERT_NE(GK_NODE_NOT_CLASSIFIED, record->m_eClass);
                if (record->m_eClass == GK_NODE_INSIDE || record->m_eClass == GK_NODE_OUTSIDE)
                    settled.push_back({(record->m_sUVBox.GetMin() + record->m_sUVBox.GetMax()) / 2.0,
                                       record->m_eClass});
            }
            cache->m_bContainmentMarked = 0; // the ray decides
            int inHole = 0;
            for (const auto& leaf : settled) {
                GkPointClass result;
                ASSERT_EQ(1000, face->PointClassify(leaf.first, 0, 1, result));
                EXPECT_EQ(leaf.second == GK_NODE_INSIDE ? 102 : 100, result.GetPointClass())
                    << radius << " at " << leaf.first.x << ", " << leaf.first.y;
                GkVector3d point;
                ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(leaf.first, point));
                if (point.x * point.x + point.y * point.y < radius * radius)
                    ++inHole;
            }
            cache->m_bContainmentMarked = 1;
            // A small hole lies within the leaves on its rim.
            if (radius > 0.25) {
                EXPECT_GT(inHole, 0) << radius;
            }
            GkCacheMgr::DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, face->GetSurface());
        }
        EXPECT_EQ(2, holedFaces) << radius;
    }
}

} // namespace
