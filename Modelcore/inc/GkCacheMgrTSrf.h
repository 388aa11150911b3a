#ifndef GKCACHEMGRTSRF_H
#define GKCACHEMGRTSRF_H

// The manager that makes the trimmed-surface caches of faces (kind 2); other
// kinds go to the surface manager.

#include "GkCacheMgrSrf.h"

class GkCacheMgrTSrf : public GkCacheMgrSrf {
public:
    GkCacheMgrTSrf(GkContext* context, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
                   unsigned long breps)
        : GkCacheMgrSrf(context, curves, surfaces, trimmedSurfaces, breps)
    {
    }
    virtual ~GkCacheMgrTSrf() {}

    virtual long CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                                     GkCacheObj*& result);
};

#endif
