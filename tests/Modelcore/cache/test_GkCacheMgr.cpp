#include "GkCacheMgr.h"
#include "GkContext.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A cache object that records its own deletion.
class ProbeCache : public GkCacheObj {
public:
    ProbeCache() { s_live.insert(this); }
    virtual ~ProbeCache() { s_live.erase(this); }
    static bool Alive(const GkCacheObj* c) { return s_live.count(c) != 0; }
    static inline std::set<const GkCacheObj*> s_live;
};

// A manager that makes a probe for every kind but the face kind and keeps
// held objects, as the geometry kinds do.
class ProbeMgr : public GkCacheMgr {
public:
    ProbeMgr(GkContext* c, unsigned long s0, unsigned long s1, unsigned long s2, unsigned long s3)
        : GkCacheMgr(c, s0, s1, s2, s3)
    {
    }
    long CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                             GkCacheObj*& result) override
    {
        result = nullptr;
        if (kind == GK_CACHE_TRIM_SURFACE)
            return GkCacheMgr::CacheMakeOrValidate(kind, key, held, result);
        if (held) {
            result = held;
            return 1000;
        }
        ++builds;
        result = new (GetMgrContext()) ProbeCache();
        return 1000;
    }
    int builds = 0;
};

// A context (sizes 100, 20, 20, 20) whose requests are answered by a probe
// manager standing in as root for the test.
class CacheMgrTest : public ::testing::Test {
protected:
    CacheMgrTest() : ctx(100, 20, 20, 20)
    {
        global = static_cast<GkGlobalCache*>(ctx.GetGlobalCache());
        root = global->GetRootMgr();
        mgr = new (ctx) ProbeMgr(&ctx, 0, 0, 0, 0);
        global->SetRootMgr(mgr);
        for (auto& k : keys)
            k.OnStack(&ctx);
    }
    ~CacheMgrTest() override
    {
        global->SetRootMgr(root);
        delete mgr;
    }
    GkCache* Cache(int kind) const { return global->GetCache(kind); }
    GkCacheObj* Get(int kind, int key)
    {
        return GkCacheMgr::GetOrCreateObjectCache((GkObjectCacheType)kind, &keys[key]);
    }
    long Position(int kind, int key)
    {
        unsigned long p = 0;
        return Cache(kind)->GetIndex(&keys[key], p) ? (long)p : -1;
    }

    GkContext ctx;
    GkGlobalCache* global;
    GkCacheMgr* root;
    ProbeMgr* mgr;
    GkObject keys[40];
};

TEST_F(CacheMgrTest, FirstRequestMakesSecondReuses)
{
    GkCacheObj* a = Get(1, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Position(1, 0), 0);
    GkCacheObj* b = Get(1, 1);
    EXPECT_EQ(Position(1, 1), 0);
    EXPECT_EQ(Position(1, 0), 1);
    EXPECT_EQ(Get(1, 0), a); // same object, not moved (far from the limit)
    EXPECT_EQ(Position(1, 0), 1);
    EXPECT_EQ(mgr->builds, 2);
    EXPECT_NE(a, b);
    EXPECT_EQ(GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, &keys[0]), a);
    EXPECT_EQ(GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, &keys[0]), nullptr);
}

TEST_F(CacheMgrTest, LeastRecentlyUsedIsEvictedCheckedOutSurvives)
{
    GkCacheObj* first = Get(1, 0);
    GkCacheObj* second = Get(1, 1);
    {
        GkCacheCheckOutIn hold(first);
        for (int k = 2; k <= 20; ++k)
            ASSERT_NE(Get(1, k), nullptr);
        // 21 keys under a maximum of 20: the oldest leaves the cache but is
        // held, so it is only marked.
        EXPECT_EQ(Cache(1)->GetSize(), 20u);
        EXPECT_EQ(Position(1, 0), -1);
        EXPECT_TRUE(ProbeCache::Alive(first));
        EXPECT_EQ(first->m_bSoftDeleted, 1);
        EXPECT_TRUE(ProbeCache::Alive(second));
        // The next one pushes out the second, which nobody holds.
        Get(1, 21);
        EXPECT_FALSE(ProbeCache::Alive(second));
        EXPECT_TRUE(ProbeCache::Alive(first));
    }
    EXPECT_FALSE(ProbeCache::Alive(first));
}

TEST_F(CacheMgrTest, HitNearTheLimitMovesToFront)
{
    for (int k = 0; k < 20; ++k)
        Get(1, k);
    // keys[0] is at position 19, keys[4] at 15, keys[3] at 16.
    EXPECT_EQ(Position(1, 4), 15);
    Get(1, 4);
    EXPECT_EQ(Position(1, 4), 15);
    Get(1, 3);
    EXPECT_EQ(Position(1, 3), 0);
    EXPECT_EQ(Cache(1)->GetSize(), 20u);
    EXPECT_EQ(mgr->builds, 20);
}

TEST_F(CacheMgrTest, RemovalsKeepTheOrderOfTheRest)
{
    for (int k = 0; k < 10; ++k)
        Get(1, k);
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_SURFACE, &keys[5]);
    delete GkCacheMgr::GetAndRemoveObjectCache(GK_CACHE_SURFACE, &keys[2]);
    GkCacheMgr::AddToObjectCache(GK_CACHE_SURFACE, &keys[7], GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, &keys[7]));
    const int order[] = {7, 9, 8, 6, 4, 3, 1, 0};
    for (long p = 0; p < 8; ++p)
        EXPECT_EQ(Position(1, order[p]), p) << "key " << order[p];
    EXPECT_EQ(Position(1, 5), -1);
    EXPECT_EQ(Position(1, 2), -1);
    // Beyond position 6 stands only the oldest; with a bound below zero, all.
    EXPECT_TRUE(Cache(1)->IsBeyond(&keys[0], 6));
    EXPECT_FALSE(Cache(1)->IsBeyond(&keys[1], 6));
    EXPECT_TRUE(Cache(1)->IsBeyond(&keys[7], -3));
    EXPECT_FALSE(Cache(1)->IsBeyond(&keys[5], -3));
    // Fourteen more under a maximum of 20: the two oldest go, in age order.
    for (int k = 10; k < 24; ++k)
        Get(1, k);
    EXPECT_EQ(Cache(1)->GetSize(), 20u);
    EXPECT_EQ(Position(1, 0), -1);
    EXPECT_EQ(Position(1, 1), -1);
    EXPECT_EQ(Position(1, 3), 19);
    EXPECT_EQ(Position(1, 7), 14);
    EXPECT_EQ(Position(1, 23), 0);
}

TEST_F(CacheMgrTest, AddToReplacesOrReinserts)
{
    GkCacheObj* a = Get(0, 0);
    Get(0, 1);
    GkCacheMgr::AddToObjectCache(GK_CACHE_CURVE, &keys[0], a);
    EXPECT_TRUE(ProbeCache::Alive(a));
    EXPECT_EQ(Position(0, 0), 0);
    GkCacheObj* b = new (ctx) ProbeCache();
    GkCacheMgr::AddToObjectCache(GK_CACHE_CURVE, &keys[0], b);
    EXPECT_FALSE(ProbeCache::Alive(a));
    EXPECT_EQ(GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, &keys[0]), b);
    EXPECT_EQ(Cache(0)->GetSize(), 2u);
}

TEST_F(CacheMgrTest, DeleteAndRemove)
{
    GkCacheObj* a = Get(3, 0);
    GkCacheObj* b = Get(3, 1);
    {
        GkCacheCheckOutIn hold(a);
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, &keys[0]);
        EXPECT_EQ(GkCacheMgr::GetObjectCache(GK_CACHE_BREP, &keys[0]), nullptr);
        EXPECT_TRUE(ProbeCache::Alive(a));
    }
    EXPECT_FALSE(ProbeCache::Alive(a));
    // Taken out: alive, outside the cache, the caller's.
    EXPECT_EQ(GkCacheMgr::GetAndRemoveObjectCache(GK_CACHE_BREP, &keys[1]), b);
    EXPECT_EQ(Cache(3)->GetSize(), 0u);
    EXPECT_TRUE(ProbeCache::Alive(b));
    EXPECT_EQ(b->m_bSoftDeleted, 0);
    EXPECT_EQ(GkCacheMgr::GetAndRemoveObjectCache(GK_CACHE_BREP, &keys[1]), nullptr);
    delete b;
    // Silent on keys it does not know.
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, &keys[5]);
}

TEST_F(CacheMgrTest, NullAndContextlessKeys)
{
    ReportCapture cap;
    EXPECT_EQ(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, nullptr), nullptr);
    EXPECT_EQ(cap.codes, std::vector<long>{1005});
    cap.Clear();
    GkObject lone;
    lone.OnStack(nullptr);
    EXPECT_EQ(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, &lone), nullptr);
    EXPECT_EQ(GkCacheMgr::GetAndRemoveObjectCache(GK_CACHE_CURVE, &lone), nullptr);
    GkCacheMgr::AddToObjectCache(GK_CACHE_CURVE, &lone, nullptr);
    EXPECT_EQ(cap.codes, (std::vector<long>{1001, 1001, 1001}));
    cap.Clear();
    EXPECT_EQ(GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, &lone), nullptr);
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_CURVE, &lone);
    GkCacheMgr::SoftDelete(nullptr);
    GkCacheMgr::CheckOutCache(nullptr);
    GkCacheMgr::CheckInCache(nullptr);
    { GkCacheCheckOutIn none(nullptr); }
    EXPECT_TRUE(cap.codes.empty());
    // The face kind of a key made nothing: null, nothing reported.
    EXPECT_EQ(Get(2, 0), nullptr);
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(CacheMgrTest, NestedManagerRaisesAndRestores)
{
    {
        GkCacheMgr small(&ctx, 0, 5, 0, 0); // smaller: pushes the larger top again
        EXPECT_EQ(mgr->GetMaxSize(1), 20u);
    }
    GkCacheObj* held = nullptr;
    {
        GkCacheMgr big(&ctx, 100, 30, 20, 20);
        EXPECT_EQ(mgr->GetMaxSize(1), 30u);
        for (int k = 0; k < 30; ++k)
            Get(1, k);
        EXPECT_EQ(Cache(1)->GetSize(), 30u);
        held = GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, &keys[0]);
        GkCacheMgr::CheckOutCache(held);
        ReportCapture cap;
        // fall out of scope with keys[0] (the oldest) still checked out
        cap.Clear();
    }
    EXPECT_EQ(mgr->GetMaxSize(1), 20u);
    EXPECT_EQ(Cache(1)->GetSize(), 20u);
    EXPECT_EQ(Position(1, 29), 0);
    EXPECT_EQ(Position(1, 9), -1);
    // The entry still held was only marked, not freed under its holder.
    ASSERT_TRUE(ProbeCache::Alive(held));
    EXPECT_EQ(held->m_bSoftDeleted, 1);
    GkCacheMgr::CheckInCache(held);
    EXPECT_FALSE(ProbeCache::Alive(held));
}

TEST_F(CacheMgrTest, ManagerDestructionAssertsOnHeldEntries)
{
    GkCacheObj* held = nullptr;
    ReportCapture cap;
    {
        GkCacheMgr big(&ctx, 100, 21, 20, 20);
        for (int k = 0; k < 21; ++k)
            Get(1, k);
        held = GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, &keys[0]);
        GkCacheMgr::CheckOutCache(held);
        cap.Clear();
    }
    EXPECT_EQ(cap.codes, std::vector<long>{1005});
    EXPECT_TRUE(ProbeCache::Alive(held));
    GkCacheMgr::CheckInCache(held);
    EXPECT_FALSE(ProbeCache::Alive(held));
}

TEST(CacheMgrRoot, DestroyingRootDeletesCaches)
{
    GkContext ctx(100, 20, 20, 20);
    GkGlobalCache* global = static_cast<GkGlobalCache*>(ctx.GetGlobalCache());
    GkCacheMgr* root = global->GetRootMgr();
    ASSERT_NE(root, nullptr);
    GkObject key;
    key.OnStack(&ctx);
    GkCacheObj* a = new (ctx) ProbeCache();
    GkCacheMgr::AddToObjectCache(GK_CACHE_BREP, &key, a);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(global->GetCache(i), nullptr);
        EXPECT_EQ(global->GetCache(i)->MaxSizeStack.GetSize(), 2u);
    }
    delete root;
    EXPECT_EQ(global->GetRootMgr(), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(global->GetCache(i), nullptr);
    EXPECT_FALSE(ProbeCache::Alive(a));
}

TEST(CacheMgrRoot, ContextReleasesEverything)
{
    GkContext* ctx = new GkContext(GkMemPool::CreateMemPool(0, 0, 0), 100, 20, 20, 20);
    GkObject key;
    key.OnStack(ctx);
    GkCacheObj* a = new (*ctx) ProbeCache();
    GkCacheMgr::AddToObjectCache(GK_CACHE_CURVE, &key, a);
    delete ctx; // the sanitizer build catches leaks here
    EXPECT_FALSE(ProbeCache::Alive(a));
}

TEST(CacheMgrRoot, CacheDump)
{
    GkContext ctx(100, 20, 20, 20);
    GkGlobalCache* global = static_cast<GkGlobalCache*>(ctx.GetGlobalCache());
    ReportCapture cap;
    global->GetCache(0)->Dump();
    std::string t = cap.Text();
    EXPECT_EQ(t.rfind("     Dumping GkCache - MaxSizeStack\n", 0), 0u) << t;
    EXPECT_NE(t.find("     Dumping m_sBaseObjs\n"), std::string::npos);
    EXPECT_NE(t.find("     Dumping m_sCacheObjs\n"), std::string::npos);
}

} // namespace

// A cache's lookup table is sized when the cache starts filling; a limit
// raised while it is filled puts more entries in it than it has buckets,
// and an emptied cache starts again with a table for its new limit: every
// entry is found at its place throughout, none once removed.
TEST_F(CacheMgrTest, EntriesBeyondTheTableSizeAreFound)
{
    Get(1, 0);
    {
        GkCacheMgr big(&ctx, 100, 40, 20, 20);
        for (int k = 1; k < 40; ++k)
            Get(1, k);
        ASSERT_EQ(Cache(1)->GetSize(), 40u);
        for (int k = 0; k < 40; ++k)
            EXPECT_EQ(Position(1, k), 39 - k) << k;
        for (int k = 0; k < 40; k += 2)
            GkCacheMgr::DeleteObjectsCache(GK_CACHE_SURFACE, &keys[k]);
        for (int k = 0; k < 40; ++k)
            EXPECT_EQ(Position(1, k), k % 2 ? (39 - k) / 2 : -1) << k;
        for (int k = 1; k < 40; k += 2)
            GkCacheMgr::DeleteObjectsCache(GK_CACHE_SURFACE, &keys[k]);
        ASSERT_EQ(Cache(1)->GetSize(), 0u);
        for (int k = 0; k < 40; ++k)
            ASSERT_EQ(GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, &keys[k]), nullptr) << k;
        for (int k = 0; k < 40; ++k)
            Get(1, k);
        for (int k = 0; k < 40; ++k)
            EXPECT_EQ(Position(1, k), 39 - k) << k;
    }
    EXPECT_EQ(Cache(1)->GetSize(), 20u);
    EXPECT_EQ(Position(1, 39), 0);
    EXPECT_EQ(Position(1, 19), -1);
    EXPECT_EQ(mgr->builds, 80);
}

// A key filed without a cache object keeps its entry but reads as having no
// cache: not found, not positioned, not deleted or taken out; a request makes
// one for it and a later filing replaces it in place.
TEST_F(CacheMgrTest, AnEntryWithoutACacheObjectReadsAsNone)
{
    GkCacheMgr::AddToObjectCache(GK_CACHE_SURFACE, &keys[0], nullptr);
    Get(1, 1);
    ASSERT_EQ(Cache(1)->GetSize(), 2u);
    EXPECT_EQ(GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, &keys[0]), nullptr);
    EXPECT_EQ(Position(1, 0), -1);
    EXPECT_EQ(Position(1, 1), 0);
    EXPECT_FALSE(Cache(1)->IsBeyond(&keys[0], -1));
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_SURFACE, &keys[0]);
    EXPECT_EQ(GkCacheMgr::GetAndRemoveObjectCache(GK_CACHE_SURFACE, &keys[0]), nullptr);
    EXPECT_EQ(Cache(1)->GetSize(), 2u);
    int const before = mgr->builds;
    GkCacheObj* made = Get(1, 0);
    EXPECT_EQ(mgr->builds, before + 1);
    EXPECT_EQ(GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, &keys[0]), made);
    EXPECT_EQ(Position(1, 0), 0);
    EXPECT_EQ(Position(1, 1), 1);
    EXPECT_EQ(Cache(1)->GetSize(), 2u);
}
