#ifndef GKSURFACEEXTENSION_H
#define GKSURFACEEXTENSION_H

// The B-spline extension that offset and deformed surfaces grow of their base
// when they are evaluated beyond its natural domain. Private to the kernel's
// sources; reports name the calling family (source).

#include "GkVector2d.h"

class GkBSplineSurface;
class GkContext;

// Grows surface so that uv becomes reachable. size holds the caller's domain
// lengths (the step outward and the period); uv is wrapped in place by one
// period in a periodic direction. result is null when uv lies inside after
// wrapping, else a new surface owned by the caller. 1000, or 1001 reported.
long my_extend_surface(const GkContext& context, const GkBSplineSurface* surface, const GkVector2d& size,
                       GkVector2d& uv, int periodicU, int periodicV, GkBSplineSurface*& result,
                       const char* source);

#endif
