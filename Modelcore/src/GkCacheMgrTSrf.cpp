/*
 * Makes and renews the caches of surfaces owned by a face, with the tolerances the surface manager
 * computes, and passes other kinds on to it. Unlike the other managers it files the new cache
 * itself, which is why GkCacheMgr::GetOrCreateObjectCache does not add this kind again.
 */
#include "GkCacheMgrTSrf.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "GkTrimSrfCache.h"

long GkCacheMgrTSrf::CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                                         GkCacheObj*& result)
{
    if (kind != GK_CACHE_TRIM_SURFACE)
        return GkCacheMgrSrf::CacheMakeOrValidate(kind, key, held, result);
    result = nullptr;
    if (!key) {
        GK_ASSERT(key);
        return 1001;
    }
    const GkSurface* surface = static_cast<const GkSurface*>(key);
    // Surfaces not trimmed by a face have no face cache.
    GkObject* owner = surface->GetOwner();
    // Status 1000 with a null result means there is no cache to give, and no error is reported.
    if (!owner || !owner->IsKindOf(16002))
        return 1000;
    const GkFace* face = static_cast<const GkFace*>(owner);
    if (held) {
        // A face without a B-rep counts as not being edited, so its stale cache is replaced.
        GkBrep* brep = face->GetBrep();
        // While its B-rep is being edited a stale cache stays in use.
        if (!static_cast<GkSurfaceCache*>(held)->m_bStale || (brep && brep->GetEditInProgress())) {
            result = held;
            return 1000;
        }
        DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, surface);
    }
    GkExtent2d domain;
    double tolerance = 0.0, angle = 0.0;
    long status = ComputeCacheTolerances(*surface, domain, tolerance, angle);
    if (status != 1000)
        return status;
    const GkContext* context = surface->GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    GkTrimSrfCache* cache = new (*context) GkTrimSrfCache(face, tolerance, angle, 0.0, 0.0, 0.0, 0.001);
    if (!cache) {
        GK_REPORT(1006);
        return 1006;
    }
    // Filed before its tree exists, so from here on the cache belongs to the index: a failed build
    // must take it out through DeleteObjectsCache, not delete it directly.
    AddToObjectCache(GK_CACHE_TRIM_SURFACE, surface, cache);
    // During a boolean face caches are made without trees.
    if (context->GetDoingBoolean()) {
        result = cache;
        return 1000;
    }
    if (cache->BuildTree() != 1000) {
        DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, surface);
        GK_REPORT(1001);
        return 1001;
    }
    result = cache;
    return 1000;
}
