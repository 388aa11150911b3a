// The face cache made by the cache manager's trimmed-surface kind. A face
// without loops has no trims to bound the cache: the build fails cleanly and
// leaves no entry; during a boolean the cache is made without a tree.

#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkTrimSrfCache.h"
#include "cache/GkCacheTestSurfaces.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GkTrimSrfCacheTest : public ::testing::Test {
protected:
    GkTrimSrfCacheTest() : ctx{1000, 200, 200, 200}
    {
        surface = gktest_MakeGridSurface(ctx, 3, 3, 4, 4, gktest_Wave);
        face = new (brep) GkFace;
        face->SetSurface(surface);
        surface->SetOwner(face);
    }
    ~GkTrimSrfCacheTest() override
    {
        ctx.SetDoingBoolean(0);
        delete face; // and the surface it owns, with its caches
        delete brep;
    }

    GkContext ctx;
    GkBrep* brep = new (ctx) GkBrep;
    GkBSplineSurface* surface = nullptr;
    GkFace* face = nullptr;
};

TEST_F(GkTrimSrfCacheTest, SurfaceWithoutFaceHasNoFaceCache)
{
    GkBSplineSurface* loose = gktest_MakeGridSurface(ctx, 3, 3, 2, 2, gktest_Wave);
    ReportCapture capture;
    EXPECT_EQ(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, loose));
    EXPECT_TRUE(capture.codes.empty());
    delete loose;
}

TEST_F(GkTrimSrfCacheTest, FailedBuildLeavesNoEntry)
{
    ReportCapture capture;
    EXPECT_EQ(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, surface));
    EXPECT_LE(1, capture.Count(1001));
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface));
}

TEST_F(GkTrimSrfCacheTest, DuringABooleanTheCacheIsMadeWithoutTree)
{
    ctx.SetDoingBoolean(1);
    GkCacheObj* made = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(16300, made->GetType());
    EXPECT_EQ(1, made->IsKindOf(15100));
    EXPECT_EQ(1, made->IsKindOf(11001));
    GkTrimSrfCache* cache = static_cast<GkTrimSrfCache*>(made);
    EXPECT_EQ(face, cache->GetFace());
    EXPECT_EQ(nullptr, cache->m_pTree);
    EXPECT_EQ(0, cache->m_bTrimsImplanted);
    EXPECT_EQ(made, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, surface));

    ReportCapture capture;
    cache->Dump();
    EXPECT_EQ("GkTrimSrfCache = , Number of Nodes = 0\n", capture.Text());
    // No trims implanted: every point passes, and classification is the face's.
    int inside = 0;
    EXPECT_EQ(1000, cache->PointTest(GkVector2d(0.5, 0.5), inside));
    EXPECT_EQ(1, inside);
    GkPointClassType pointClass = 0;
    GkObject* object = nullptr;
    EXPECT_EQ(1000, cache->PointClassify(GkVector2d(0.5, 0.5), pointClass, object));
    GkPointClass exact;
    ASSERT_EQ(1000, face->PointClassify(GkVector2d(0.5, 0.5), 0, 1, exact));
    EXPECT_EQ(exact.GetPointClass(), pointClass);
    EXPECT_EQ(exact.GetPointClass() == 100 ? nullptr : exact.GetObject(), object);
}

} // namespace
