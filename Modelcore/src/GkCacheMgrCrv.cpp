#include "GkCacheMgrCrv.h"

#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkObjDelete.h"

long GkCacheMgrCrv::CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                                        GkCacheObj*& result)
{
    if (kind != GK_CACHE_CURVE)
        return GkCacheMgr::CacheMakeOrValidate(kind, key, held, result);
    result = nullptr;
    if (!key) {
        GK_ASSERT(key);
        return 1001;
    }
    const GkCurve* curve = static_cast<const GkCurve*>(key);
    // Curve caches are never revalidated: the curve's change notice drops them.
    if (held) {
        result = held;
        return 1000;
    }
    GkExtent1d interval = curve->GetNaturalInterval();
    // A B-spline's chord height, a fraction of its length, is measured only
    // when its spans are cut or a kept cut of them is looked up.
    const int deferred = curve->IsKindOf(GK_TYPE_BSPLINE_CURVE);
    double length = deferred ? 0.0 : curve->ApproximateLength(interval, 5);
    const GkContext* context = curve->GetContext();
    if (!context) {
        if (deferred)
            (void)curve->ApproximateLength(interval, 5);
        GK_REPORT(1006);
        return 1006;
    }
    GkCurveCache* cache =
        new (*context) GkCurveCache(*curve, interval, 1, length / 250.0, 15.0, 0.0, 0, 1, 0.0, 0.0001);
    if (!cache) {
        GK_REPORT(1006);
        return 1006;
    }
    // A B-spline's spans are cut on their first reading: a search its
    // analytic form answers never needs them. Other curves are cut now, so
    // that one whose spans cannot be cut gets no cache.
    GkObjDelete guard(cache);
    if (deferred) {
        cache->DeferTessellationOfLength(250.0);
    } else {
        long const status = cache->Tessellate();
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    guard.Clear();
    result = cache;
    return 1000;
}
