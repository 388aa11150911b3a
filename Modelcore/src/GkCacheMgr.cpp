#include "GkCacheMgr.h"

#include "GkCacheMgrBrep.h"
#include "GkContext.h"

#include <algorithm>
#include <iterator>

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

GkCache::GkCache() : MaxSizeStack(0, nullptr, 0), m_sObjMap(100, GetContext())
{
    MaxSizeStack.SetContext(GetContext());
}

GkCache::~GkCache()
{
    // Nobody may hold a cache object of a cache that goes away; one that is
    // still held anyway is left to its holder's check-in rather than freed
    // under it.
    while (!m_sEntries.empty()) {
        GkCacheObj* cache = RemoveOldest();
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
    GkTA<GkObject*> keys(*GetContext());
    GkTA<GkObject*> caches(*GetContext());
    for (const Entry& entry : m_sEntries) {
        keys.Add(entry.key);
        caches.Add(entry.cache);
    }
    gkos_WriteBuffer("     Dumping m_sBaseObjs\n");
    keys.Dump();
    gkos_WriteBuffer("     Dumping m_sCacheObjs\n");
    caches.Dump();
}

// The entries are found through one index, by key; the pointer map the
// header keeps beside it is left empty. Keeping both cost a second insertion
// and removal for every cache made and dropped, and the pointer map gave its
// table and records back each time the cache emptied, to take them afresh at
// the next entry. A key's entry holds the same cache object the map held.
GkCacheObj* GkCache::GetFrom(const GkObject* key) const
{
    auto found = m_sEntryOf.find(key);
    return found == m_sEntryOf.end() ? nullptr : found->second->cache;
}

GkCacheObj* GkCache::GetIndex(const GkObject* key, unsigned long& position) const
{
    auto found = m_sEntryOf.find(key);
    if (found == m_sEntryOf.end() || !found->second->cache)
        return nullptr;
    position = (unsigned long)std::distance(m_sEntries.begin(), EntryList::const_iterator(found->second));
    return found->second->cache;
}

bool GkCache::IsBeyond(const GkObject* key, long back) const
{
    auto found = m_sEntryOf.find(key);
    if (found == m_sEntryOf.end() || !found->second->cache)
        return false;
    // Position p > back, counted from the oldest end: the entry is one of the
    // size - 1 - back oldest.
    const long size = (long)m_sEntries.size();
    long steps = std::min(size, size - 1 - back);
    auto at = m_sEntries.end();
    while (steps-- > 0) {
        --at;
        if (at == found->second)
            return true;
    }
    return false;
}

void GkCache::Unlink(EntryList::iterator entry)
{
    if (entry->key)
        m_sEntryOf.erase(entry->key);
    m_sEntries.erase(entry);
}

void GkCache::RemoveObjCache(unsigned long position)
{
    if (position >= m_sEntries.size())
        return;
    auto entry = m_sEntries.begin();
    std::advance(entry, (long)position);
    Unlink(entry);
}

GkCacheObj* GkCache::RemoveKey(const GkObject* key)
{
    auto found = m_sEntryOf.find(key);
    if (!key || found == m_sEntryOf.end())
        return nullptr;
    GkCacheObj* cache = found->second->cache;
    Unlink(found->second);
    return cache;
}

GkCacheObj* GkCache::RemoveOldest()
{
    if (m_sEntries.empty())
        return nullptr;
    auto last = std::prev(m_sEntries.end());
    GkCacheObj* cache = last->cache;
    Unlink(last);
    return cache;
}

void GkCache::AddTo(const GkObject* key, GkCacheObj* cache)
{
    // A key new to the cache, nearly every call, is filed in the index by the
    // same probe that finds it absent. A key already held gives its entry
    // back first and is filed again afresh.
    m_sEntries.push_front(Entry{const_cast<GkObject*>(key), cache});
    if (key && !m_sEntryOf.try_emplace(key, m_sEntries.begin()).second) {
        m_sEntries.pop_front();
        GkCacheObj* old = RemoveKey(key);
        if (old && old != cache)
            GkCacheMgr::SoftDelete(old);
        m_sEntries.push_front(Entry{const_cast<GkObject*>(key), cache});
        m_sEntryOf[key] = m_sEntries.begin();
    }
    // The oldest entries go first.
    long limit = GetMaxSize();
    while ((long)m_sEntries.size() > limit && !m_sEntries.empty()) {
        GkCacheObj* lastCache = RemoveOldest();
        if (lastCache)
            GkCacheMgr::SoftDelete(lastCache);
    }
}

void GkCache::DeleteObjsCache(const GkObject* key)
{
    // One probe finds the entry and then unlinks it; a key held without a
    // cache object keeps its entry.
    auto found = m_sEntryOf.find(key);
    if (found == m_sEntryOf.end() || !found->second->cache)
        return;
    GkCacheObj* cache = found->second->cache;
    Unlink(found->second);
    GkCacheMgr::SoftDelete(cache);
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
            GkCacheObj* object = cache->RemoveOldest();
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
        if ((long)cache->GetSize() > cache->GetMaxSize() - 5 && cache->IsBeyond(key, cache->GetMaxSize() - 5)) {
            cache->RemoveKey(key);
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
    if (!cache->GetFrom(key))
        return nullptr;
    return cache->RemoveKey(key);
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
    // Nearly every call is an object going that never had a cache, often
    // into a cache holding nothing (a B-rep's copy sends one for each of its
    // curves, twice): an empty cache is told nothing.
    if (cache && cache->GetSize() != 0)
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
