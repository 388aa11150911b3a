#ifndef GKCACHEMGR_H
#define GKCACHEMGR_H

#include "GkObject.h"

class GkContext;
class GkCache;
class GkCacheMgr;

// The kinds of evaluation cache a context keeps.
enum GkObjectCacheType { GK_CACHE_CURVE = 0, GK_CACHE_SURFACE = 1, GK_CACHE_TRIM_SURFACE = 2, GK_CACHE_BREP = 3 };

// The root of a context's evaluation caches: one per context, made by the
// context's constructor and deleted by its destructor.
class GkGlobalCache : public GkObject {
public:
    GkGlobalCache(unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces, unsigned long breps);
    virtual ~GkGlobalCache();

    GkCacheMgr* GetRootMgr() const { return m_pRootMgr; }
    void SetRootMgr(GkCacheMgr* mgr) { m_pRootMgr = mgr; }
    unsigned long GetNumCaches() const { return m_lNumCaches; }
    GkCache* GetCache(unsigned long kind) const { return kind < 4 ? m_pCaches[kind] : nullptr; }

private:
    unsigned long m_lNumCaches;
    GkCache* m_pCaches[4];
    GkCacheMgr* m_pRootMgr;
};

// Decides per kind when a cache object is made, kept or rebuilt. The first
// manager made on a context is its root manager.
class GkCacheMgr : public GkObject {
public:
    GkCacheMgr(GkContext* context, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
               unsigned long breps);
    virtual ~GkCacheMgr();
    virtual void Dump() const;

    // The maximum number of entries of a kind while this manager lives.
    unsigned long GetMaxSize(unsigned long kind) const { return kind < 4 ? m_ulMaxSize[kind] : 0; }

private:
    GkContext* m_pMgrContext;
    unsigned long m_ulMaxSize[4];
};

#endif
