/*
 * Hands back a surface's held cache unchanged, or samples the surface for tolerances and builds a
 * new cache and its tree with them. Other kinds pass on to GkCacheMgrCrv. Nothing is inserted
 * here: GkCacheMgr::GetOrCreateObjectCache files the new cache once this returns 1000.
 */
#include "GkCacheMgrSrf.h"

#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"

// The domain is written even when an evaluation fails, tolerance and angle only on success.
long GkCacheMgrSrf::ComputeCacheTolerances(const GkSurface& surface, GkExtent2d& domain, double& tolerance,
                                           double& angle)
{
    domain = surface.GetNaturalUVDomain();
    const double fractions[5][2] = {{0.0, 0.0}, {0.5, 0.5}, {0.9, 0.1}, {0.1, 0.9}, {1.0, 1.0}};
    GkVector3d p[5];
    for (int k = 0; k < 5; ++k) {
        long status = surface.EvaluatePoint(domain.Evaluate(fractions[k][0], fractions[k][1]), p[k]);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    // P0, Pm, Pa, Pb, P1 in this order.
    double size = (p[0].DistanceBetween(p[1]) + p[1].DistanceBetween(p[4]) + p[1].DistanceBetween(p[2]) +
                   p[1].DistanceBetween(p[3])) /
                  2.0;
    // Size is half the summed distances from the middle point to the other four. A flat 10 by 10
    // square gives (7.07 + 7.07 + 5.66 + 5.66) / 2 = 12.73, so a tolerance of 0.85 at degree 1,
    // but 0.32 once either degree exceeds 2.
    if (surface.GetDegree(0) <= 2 && surface.GetDegree(1) <= 2) {
        tolerance = size / 15.0;
        angle = 0.6981317007977318;
    } else {
        tolerance = size / 40.0;
        angle = 0.3490658503988659;
    }
    return 1000;
}

long GkCacheMgrSrf::CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                                        GkCacheObj*& result)
{
    if (kind != GK_CACHE_SURFACE)
        return GkCacheMgrCrv::CacheMakeOrValidate(kind, key, held, result);
    result = nullptr;
    if (!key) {
        GK_ASSERT(key);
        return 1001;
    }
    if (held) {
        result = held;
        return 1000;
    }
    const GkSurface* surface = static_cast<const GkSurface*>(key);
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
    GkSurfaceCache* cache = new (*context) GkSurfaceCache(*surface, domain, tolerance, angle, 0.0, 0.0, 0.0, 0.001);
    GkObjDelete guard(cache);
    status = cache->BuildTree();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Released only after the tree is built, so the early return above leaves the cache to the
    // guard.
    guard.Clear();
    result = cache;
    return 1000;
}
