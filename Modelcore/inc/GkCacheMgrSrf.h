#ifndef GKCACHEMGRSRF_H
#define GKCACHEMGRSRF_H

// The manager that makes the surface caches (kind 1); other kinds go to the
// curve manager.

#include "GkCacheMgrCrv.h"

class GkSurface;
class GkExtent2d;

class GkCacheMgrSrf : public GkCacheMgrCrv {
public:
    GkCacheMgrSrf(GkContext* context, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
                  unsigned long breps)
        : GkCacheMgrCrv(context, curves, surfaces, trimmedSurfaces, breps)
    {
    }
    virtual ~GkCacheMgrSrf() {}

    virtual long CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                                     GkCacheObj*& result);

    // The size estimate of a surface over its natural domain shared by the
    // surface and face caches: the chord tolerance and the angle tolerance (radians).
    static long ComputeCacheTolerances(const GkSurface& surface, GkExtent2d& domain, double& tolerance,
                                       double& angle);
};

#endif
