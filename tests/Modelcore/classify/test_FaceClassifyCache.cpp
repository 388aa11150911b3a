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

} // namespace
