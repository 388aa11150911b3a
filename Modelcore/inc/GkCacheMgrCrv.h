#ifndef GKCACHEMGRCRV_H
#define GKCACHEMGRCRV_H

// The manager that makes the curve caches (kind 0); other kinds go to the
// base manager.

#include "GkCacheMgr.h"

class GkCacheMgrCrv : public GkCacheMgr {
public:
    GkCacheMgrCrv(GkContext* context, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
                  unsigned long breps)
        : GkCacheMgr(context, curves, surfaces, trimmedSurfaces, breps)
    {
    }
    virtual ~GkCacheMgrCrv() {}

    virtual long CacheMakeOrValidate(GkObjectCacheType kind, const GkObject* key, GkCacheObj* held,
                                     GkCacheObj*& result);
};

#endif
