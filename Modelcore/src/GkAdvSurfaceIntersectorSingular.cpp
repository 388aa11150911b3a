// Tangent and branch points of the advanced intersector. Least form until
// the contact analysis is built: the plain intersector's answer.

#include "GkAdvSurfaceIntersector.h"

long GkAdvSurfaceIntersector::ComputeSingularityPoint(GkVector2d* uv, GkTsectPnt& point)
{
    return GkSurfaceIntersector::ComputeSingularityPoint(uv, point);
}
