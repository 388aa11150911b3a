// The end circles of the nets the cone's and the cylinder's recognisers read.

#ifndef GK_CONE_NET_INTERNAL_H
#define GK_CONE_NET_INTERNAL_H

#include "GkSurfaceEnums.h"

class GkAxis2Placement;
class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;

// GkCone::EndArcOfNet, handing out the iso curve it fitted (null when none was
// made) for the caller to delete: the recognisers set their polar conversion
// up on the lower end circle, the very curve the net gives again.
int gkcone_EndArcOfNetKept(const GkContext& context, const GkBSplineSurface& surface, GkSurfParamType iso, double at,
                           double tolerance, GkAxis2Placement& placement, double& radius, double& start, double& end,
                           GkBSplineCurve*& kept);

#endif
