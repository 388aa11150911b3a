#include "GkCacheMgr.h"

#include "GkCacheMgrBrep.h"
#include "GkContext.h"

// ---------------------------------------------------------------------------
// Cache objects and the check-out guard

GkCacheObj::~GkCacheObj() {}

GkCacheCheckOutIn::GkCacheCheckOutIn(GkCacheObj* cache) : m_pCache(cache)
{
    GkCacheMgr::CheckOutCache(m_pCache);
}

GkCacheCheckOutIn::~GkCacheCheckOutIn()
{
    GkCacheMgr::CheckInCache(m_pCache);
}

// ---------------------------------------------------------------------------
// GkCache

GkCache::GkCache()
    : MaxSizeStack(0, nullptr, 0), m_sBaseObjs(0, nullptr, 0), m_sCacheObjs(0, nullptr, 0),
      m_sObjMap(100, GetContext())
{
    MaxSizeStack.SetContext(GetContext());
    m_sBaseObjs.SetContext(GetContext());
    m_sCacheObjs.SetContext(GetContext());
}

GkCache::~GkCache()
{
    // Nobody may hold a cache object of a cache that goes away; one that is
    // still held anyway is left to its holder's check-in rather than freed
    // under it.
    while (m_sCacheObjs.GetSize()) {
        unsigned long last = m_sCacheObjs.GetSize() - 1;
        GkCacheObj* cache = static_cast<GkCacheObj*>(m_sCacheObjs[last]);
        GkObject* key = m_sBaseObjs[last];
        if (key)
            m_sObjMap.RemoveKey(key);
        m_sBaseObjs.RemoveLast();
        m_sCacheObjs.RemoveLast();
        if (cache) {
            GK_ASSERT(cache->m_lCheckOutCount == 0);
            GkCacheMgr::SoftDelete(cache);
        }
    }
}

void GkCache::Dump() const
{
    gkos_WriteBuffer("     Dumping GkCache - MaxSizeStack\n");
    MaxSizeStack.Dump();
    gkos_WriteBuffer("     Dumping m_sBaseObjs\n");
    m_sBaseObjs.Dump();
    gkos_WriteBuffer("     Dumping m_sCacheObjs\n");
    m_sCacheObjs.Dump();
}

GkCacheObj* GkCache::GetFrom(const GkObject* key) const
{
    return static_cast<GkCacheObj*>(m_sObjMap.GetValueAt(key));
}

GkCacheObj* GkCache::GetIndex(const GkObject* key, unsigned long& position) const
{
    if (!m_sObjMap.GetValueAt(key))
        return nullptr;
    for (unsigned long i = 0; i < m_sBaseObjs.GetSize(); ++i) {
        if (m_sBaseObjs.GetAt(i) == key) {
            position = i;
            return static_cast<GkCacheObj*>(m_sCacheObjs.GetAt(i));
        }
    }
    return nullptr;
}

void GkCache::RemoveObjCache(unsigned long position)
{
    if (position >= m_sBaseObjs.GetSize())
        return;
    GkObject* key = m_sBaseObjs[position];
    if (key)
        m_sObjMap.RemoveKey(key);
    m_sBaseObjs.RemoveAt(position, 1);
    m_sCacheObjs.RemoveAt(position, 1);
}

void GkCache::AddTo(const GkObject* key, GkCacheObj* cache)
{
    unsigned long position = 0;
    GkCacheObj* old = GetIndex(key, position);
    if (old) {
        RemoveObjCache(position);
        if (old != cache)
            GkCacheMgr::SoftDelete(old);
    }
    m_sBaseObjs.InsertAt(0, const_cast<GkObject*>(key), 1);
    m_sCacheObjs.InsertAt(0, cache, 1);
    m_sObjMap.SetAt(const_cast<GkObject*>(key), cache);

    // The oldest entries go first.
    long limit = GetMaxSize();
    while ((long)m_sBaseObjs.GetSize() > limit && m_sBaseObjs.GetSize() > 0) {
        unsigned long last = m_sBaseObjs.GetSize() - 1;
        GkObject* lastKey = m_sBaseObjs[last];
        GkCacheObj* lastCache = static_cast<GkCacheObj*>(m_sCacheObjs[last]);
        m_sBaseObjs.RemoveLast();
        m_sCacheObjs.RemoveLast();
        if (lastKey)
            m_sObjMap.RemoveKey(lastKey);
        if (lastCache)
            GkCacheMgr::SoftDelete(lastCache);
    }
}

void GkCache::DeleteObjsCache(const GkObject* key)
{
    unsigned long position = 0;
    GkCacheObj* cache;
    while ((cache = GetIndex(key, position)) != nullptr) {
        RemoveObjCache(position);
        GkCacheMgr::SoftDelete(cache);
    }
}

// ---------------------------------------------------------------------------
// GkGlobalCache

GkGlobalCache::GkGlobalCache(unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
                             unsigned long breps)
    : m_lNumCaches(4), m_pCaches{nullptr, nullptr, nullptr, nullptr}, m_pRootMgr(nullptr)
{
    GkContext* context = const_cast<GkContext*>(GetContext());
    if (!context) {
        GK_REPORT(1001);
        return;
    }
    // Registered first, so that the manager finds it.
    context->SetGlobalCache(this);
    // The deepest manager of the chain handles every kind it knows.
    new (context) GkCacheMgrBrep(context, curves, surfaces, trimmedSurfaces, breps);
}

GkGlobalCache::~GkGlobalCache()
{
    delete m_pRootMgr;
    m_pRootMgr = nullptr;
    // A root manager deleted elsewhere first leaves its caches behind.
    for (unsigned long i = 0; i < 4; ++i) {
        delete m_pCaches[i];
        m_pCaches[i] = nullptr;
    }
}

// ---------------------------------------------------------------------------
// GkCacheMgr

namespace {

GkGlobalCache* my_global_of(const GkObject* key)
{
    if (!key)
        return nullptr;
    const GkContext* context = key->GetContext();
    if (!context)
        return nullptr;
    return static_cast<GkGlobalCache*>(context->GetGlobalCache());
}

} // namespace

GkCacheMgr::GkCacheMgr(GkContext* context, unsigned long curves, unsigned long surfaces,
                       unsigned long trimmedSurfaces, unsigned long breps)
    : m_pMgrContext(context), m_pGlobal(nullptr)
{
    m_pGlobal = context ? static_cast<GkGlobalCache*>(context->GetGlobalCache()) : nullptr;
    if (!m_pGlobal) {
        GK_REPORT(1001);
        return;
    }
    if (!m_pGlobal->GetRootMgr())
        m_pGlobal->SetRootMgr(this);
    GkContext* rootContext = m_pGlobal->GetRootMgr()->m_pMgrContext;
    const unsigned long sizes[4] = {curves, surfaces, trimmedSurfaces, breps};
    for (unsigned long i = 0; i < 4; ++i) {
        GkCache* cache = m_pGlobal->GetCache(i);
        if (!cache) {
            cache = rootContext ? new (rootContext) GkCache() : new GkCache();
            m_pGlobal->SetCache(i, cache);
            cache->MaxSizeStack.Add(0);
        }
        long requested = (long)sizes[i];
        long top = cache->GetMaxSize();
        cache->MaxSizeStack.Add(requested > top ? requested : top);
    }
}

GkCacheMgr::~GkCacheMgr()
{
    GkGlobalCache* global = m_pGlobal;
    if (!global)
        return;
    for (unsigned long i = 0; i < global->GetNumCaches() && i < 4; ++i) {
        GkCache* cache = global->GetCache(i);
        if (!cache)
            continue;
        unsigned long n = cache->MaxSizeStack.GetSize();
        if (n)
            cache->MaxSizeStack.RemoveLast();
        long top = cache->GetMaxSize();
        while ((long)cache->GetSize() > top && cache->GetSize() > 0) {
            unsigned long last = cache->GetSize() - 1;
            GkCacheObj* object = static_cast<GkCacheObj*>(cache->m_sCacheObjs[last]);
            cache->RemoveObjCache(last);
            if (object) {
                // Managers go at points where nothing of theirs is checked out;
                // one still held is left to its holder's check-in.
                GK_ASSERT(object->m_lCheckOutCount == 0);
                SoftDelete(object);
            }
        }
        if (n == 2) {
            delete cache;
            global->SetCache(i, nullptr);
            global->SetRootMgr(nullptr);
        }
    }
    if (global->GetRootMgr() == this)
        global->SetRootMgr(nullptr);
}

void GkCacheMgr::Dump() const
{
    gkos_WriteBuffer("Dumping GkCacheMgr - cache manager\n");
}

long GkCacheMgr::CacheMakeOrValidate(GkObjectCacheType, const GkObject*, GkCacheObj*, GkCacheObj*& result)
{
    result = nullptr;
    return 1000;
}

unsigned long GkCacheMgr::GetMaxSize(unsigned long kind) const
{
    GkCache* cache = m_pGlobal ? m_pGlobal->GetCache(kind) : nullptr;
    return cache ? (unsigned long)cache->GetMaxSize() : 0;
}

GkCacheObj* GkCacheMgr::GetOrCreateObjectCache(GkObjectCacheType kind, const GkObject* key)
{
    // The key is tested before anything is asked of it.
    if (!key) {
        GK_ASSERT(key);
        return nullptr;
    }
    GkGlobalCache* global = my_global_of(key);
    GkCache* cache = global ? global->GetCache((unsigned long)kind) : nullptr;
    if (!cache || !global->GetRootMgr()) {
        GK_REPORT(1001);
        return nullptr;
    }
    GkCacheObj* held = cache->GetFrom(key);
    GkCacheObj* result = nullptr;
    long status = global->GetRootMgr()->CacheMakeOrValidate(kind, key, held, result);
    if (status != 1000 || !result)
        return nullptr;
    // The manager may have been replaced meanwhile; the cache stays.
    cache = global->GetCache((unsigned long)kind);
    if (!cache)
        return result;
    if (result == held) {
        // Only an entry near the end of a nearly full cache is moved to the
        // front; the search for its position is skipped when no position can
        // be that far back, so a hit costs the same however many entries the
        // cache holds.
        unsigned long position = 0;
        if ((long)cache->GetSize() > cache->GetMaxSize() - 5 && cache->GetIndex(key, position) == held &&
            (long)position > cache->GetMaxSize() - 5) {
            cache->RemoveObjCache(position);
            cache->AddTo(key, result);
        }
        return result;
    }
    if (kind == GK_CACHE_TRIM_SURFACE)
        return result; // inserted by its maker already
    cache->AddTo(key, result);
    return result;
}

GkCacheObj* GkCacheMgr::GetObjectCache(GkObjectCacheType kind, const GkObject* key)
{
    GkGlobalCache* global = my_global_of(key);
    GkCache* cache = global ? global->GetCache((unsigned long)kind) : nullptr;
    return cache ? cache->GetFrom(key) : nullptr;
}

GkCacheObj* GkCacheMgr::GetAndRemoveObjectCache(GkObjectCacheType kind, const GkObject* key)
{
    GkGlobalCache* global = my_global_of(key);
    GkCache* cache = global ? global->GetCache((unsigned long)kind) : nullptr;
    if (!cache) {
        GK_REPORT(1001);
        return nullptr;
    }
    unsigned long position = 0;
    GkCacheObj* object = cache->GetIndex(key, position);
    if (!object)
        return nullptr;
    cache->RemoveObjCache(position);
    return object;
}

void GkCacheMgr::AddToObjectCache(GkObjectCacheType kind, const GkObject* key, GkCacheObj* object)
{
    GkGlobalCache* global = my_global_of(key);
    GkCache* cache = global ? global->GetCache((unsigned long)kind) : nullptr;
    if (!cache) {
        GK_REPORT(1001);
        return;
    }
    cache->AddTo(key, object);
}

void GkCacheMgr::DeleteObjectsCache(GkObjectCacheType kind, const GkObject* key)
{
    GkGlobalCache* global = my_global_of(key);
    GkCache* cache = global ? global->GetCache((unsigned long)kind) : nullptr;
    if (cache)
        cache->DeleteObjsCache(key);
}

void GkCacheMgr::CheckOutCache(GkCacheObj* cache)
{
    if (cache)
        ++cache->m_lCheckOutCount;
}

void GkCacheMgr::CheckInCache(GkCacheObj* cache)
{
    if (!cache)
        return;
    --cache->m_lCheckOutCount;
    if (cache->m_bSoftDeleted)
        SoftDelete(cache);
}

void GkCacheMgr::SoftDelete(GkCacheObj* cache)
{
    if (!cache)
        return;
    if (cache->m_lCheckOutCount <= 0)
        delete cache;
    else
        cache->m_bSoftDeleted = 1;
}
