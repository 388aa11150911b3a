#ifndef GKCACHEMGR_H
#define GKCACHEMGR_H

// The evaluation caches of a context: cache objects (approximations of a
// curve, a surface, a trimmed face or a B-rep) kept per kind in a
// least-recently-used cache, found through the context's cache manager.
//
// A reader fetches a cache object with GkCacheMgr::GetOrCreateObjectCache,
// tests it for null and holds it in a GkCacheCheckOutIn for as long as it uses
// it: calls made meanwhile may evict or drop the object, which is then only
// marked and deleted when the last holder checks it in.

#include "GkMapPtrToPtr.h"
#include "GkObject.h"
#include "GkTArray.h"

#include <list>
#include <unordered_map>

class GkContext;
class GkCache;
class GkCacheMgr;

// The kinds of evaluation cache a context keeps (also the index of the kind's cache).
enum GkObjectCacheType { GK_CACHE_CURVE = 0, GK_CACHE_SURFACE = 1, GK_CACHE_TRIM_SURFACE = 2, GK_CACHE_BREP = 3 };

// The base of every cache object: its check-out count and soft-delete mark.
class GkCacheObj : public GkObject {
public:
    GkCacheObj() : m_lCheckOutCount(0), m_bSoftDeleted(0) {}
    virtual ~GkCacheObj();

    int m_lCheckOutCount; // current check-outs
    int m_bSoftDeleted;   // dropped while checked out: deleted at the last check-in
};

// Holds one cache object checked out for the lifetime of the guard.
class GkCacheCheckOutIn {
public:
    explicit GkCacheCheckOutIn(GkCacheObj* cache);
    ~GkCacheCheckOutIn();

    GkCacheCheckOutIn(const GkCacheCheckOutIn&) = delete;
    GkCacheCheckOutIn& operator=(const GkCacheCheckOutIn&) = delete;

private:
    GkCacheObj* m_pCache;
};

// The least-recently-used cache of one kind: key objects and their cache
// objects, newest first. It owns its cache objects.
//
// The entries form a list with an index by key, so that a lookup, a removal
// and a move to the front cost the same however many entries the cache
// holds: a boolean keeps thousands of curve caches and drops one on every
// curve edit, and an array shifted on each drop made it quadratic. Only a
// position asked for by number is counted out along the list.
class GkCache : public GkObject {
public:
    GkCache();
    virtual ~GkCache();
    virtual void Dump() const;

    void AddTo(const GkObject* key, GkCacheObj* cache);
    GkCacheObj* GetFrom(const GkObject* key) const;
    GkCacheObj* GetIndex(const GkObject* key, unsigned long& position) const;
    // The entry leaves the cache; its cache object is not touched.
    void RemoveObjCache(unsigned long position);
    void DeleteObjsCache(const GkObject* key);
    // The entry of the key leaves the cache; its cache object (null when the
    // key has none) is handed back untouched.
    GkCacheObj* RemoveKey(const GkObject* key);
    // The oldest entry leaves the cache; its cache object is handed back
    // untouched (null for an empty cache).
    GkCacheObj* RemoveOldest();
    // Whether the key's entry stands more than `back` positions from the
    // front, found by counting from the oldest end at most size - back steps.
    bool IsBeyond(const GkObject* key, long back) const;

    unsigned long GetSize() const { return (unsigned long)m_sEntries.size(); }
    // The current maximum number of entries (top of the size stack).
    long GetMaxSize() const { return MaxSizeStack.GetSize() ? MaxSizeStack.GetLast() : 0; }

    GkTA<long> MaxSizeStack;
    GkMapPtrToPtr m_sObjMap;

private:
    struct Entry {
        GkObject* key;
        GkCacheObj* cache;
    };
    using EntryList = std::list<Entry>;

    void Unlink(EntryList::iterator entry);

    EntryList m_sEntries; // newest first
    std::unordered_map<const GkObject*, EntryList::iterator> m_sEntryOf;
};

// The root of a context's evaluation caches: one per context, made by the
// context's constructor and deleted by its destructor. It owns the root
// manager, which owns the caches of the four kinds.
class GkGlobalCache : public GkObject {
public:
    GkGlobalCache(unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces, unsigned long breps);
    virtual ~GkGlobalCache();

    GkCacheMgr* GetRootMgr() const { return m_pRootMgr; }
    void SetRootMgr(GkCacheMgr* mgr) { m_pRootMgr = mgr; }
    unsigned long GetNumCaches() const { return m_lNumCaches; }
    GkCache* GetCache(unsigned long kind) const { return kind < 4 ? m_pCaches[kind] : nullptr; }
    void SetCache(unsigned long kind, GkCache* cache)
    {
        if (kind < 4)
            m_pCaches[kind] = cache;
    }

private:
    unsigned long m_lNumCaches;
    GkCache* m_pCaches[4];
    GkCacheMgr* m_pRootMgr;
};

// Decides per kind when a cache object is made, kept or rebuilt. The first
// manager made on a context is its root manager; a manager made later (on the
// stack, for one operation) raises the maxima of the kinds for its lifetime.
class GkCacheMgr : public GkObject {
public:
    GkCacheMgr(GkContext* context, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
               unsigned long breps);
    virtual ~GkCacheMgr();
    virtual void Dump() const;
    // The base makes nothing: result null, 1000.
    virtual long CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                                     GkCacheObj*& result);

    // The current maximum number of entries of a kind.
    unsigned long GetMaxSize(unsigned long kind) const;
    GkContext* GetMgrContext() const { return m_pMgrContext; }

    static GkCacheObj* GetOrCreateObjectCache(GkObjectCacheType kind, const GkObject* key);
    static GkCacheObj* GetObjectCache(GkObjectCacheType kind, const GkObject* key);
    static GkCacheObj* GetAndRemoveObjectCache(GkObjectCacheType kind, const GkObject* key);
    static void AddToObjectCache(GkObjectCacheType kind, const GkObject* key, GkCacheObj* cache);
    static void DeleteObjectsCache(GkObjectCacheType kind, const GkObject* key);
    static void CheckOutCache(GkCacheObj* cache);
    static void CheckInCache(GkCacheObj* cache);
    static void SoftDelete(GkCacheObj* cache);

private:
    GkContext* m_pMgrContext;
    GkGlobalCache* m_pGlobal; // the context's global cache when this manager was made
};

#endif
