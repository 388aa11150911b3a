#ifndef GKCACHEMGRBREP_H
#define GKCACHEMGRBREP_H

// The manager that makes the B-rep caches of B-reps and polygonal B-reps
// (kind 3); other kinds go down the chain. The root manager of every context
// is one of these, so it handles all four kinds.

#include "GkCacheMgrTSrf.h"

class GkCacheMgrBrep : public GkCacheMgrTSrf {
public:
    GkCacheMgrBrep(GkContext* context, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
                   unsigned long breps)
        : GkCacheMgrTSrf(context, curves, surfaces, trimmedSurfaces, breps)
    {
    }
    virtual ~GkCacheMgrBrep() {}

    virtual long CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                                     GkCacheObj*& result);
};

#endif
