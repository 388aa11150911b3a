#include "GkCacheMgrBrep.h"

#include "GkBrepCache.h"
#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkSAGObject.h"

long GkCacheMgrBrep::CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                                         GkCacheObj*& result)
{
    if (kind != GK_CACHE_BREP) {
        // The managers between pass a kind not theirs on untouched, so the
        // curve and surface kinds, nearly every request, go straight to the
        // manager of their kind.
        if (kind == GK_CACHE_CURVE)
            return GkCacheMgrCrv::CacheMakeOrValidate(kind, key, held, result);
        if (kind == GK_CACHE_SURFACE)
            return GkCacheMgrSrf::CacheMakeOrValidate(kind, key, held, result);
        return GkCacheMgrTSrf::CacheMakeOrValidate(kind, key, held, result);
    }
    result = nullptr;
    // Only a B-rep or a polygonal B-rep has a B-rep cache; anything else
    // would be read as one.
    if (!key || !(key->IsKindOf(16011) || key->IsKindOf(18001))) {
        GK_ASSERT(key && (key->IsKindOf(16011) || key->IsKindOf(18001)));
        return 1001;
    }
    if (held) {
        result = held;
        return 1000;
    }
    const GkContext* context = key->GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    GkBrepCache* cache = new (*context) GkBrepCache(static_cast<const GkSAGObject*>(key));
    if (!cache) {
        GK_REPORT(1006);
        return 1006;
    }
    GkObjDelete guard(cache);
    long status = cache->BuildTrees();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    guard.Clear();
    result = cache;
    return 1000;
}
