#ifndef GKSURFACE_H
#define GKSURFACE_H

// The abstract parametric surface S(u, v) of the kernel over its natural
// parameter box. Every algorithm that works on a surface does so through
// this interface.

#include "GkAObject.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

class GkSurface : public GkAObject {
public:
    GkSurface() {}
    virtual ~GkSurface() {}

    // The surface point at a parameter pair: 1000, or an error status that
    // the caller reports and returns. A surface that does not override it
    // fails with 1001.
    virtual long EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const;
};

#endif
