#pragma once

#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

class GkCylinder;

// The feet on a cylinder of a point within a distance of it, in closed form:
// the angle about the axis and the height along it, taken onto the net by the
// cylinder's own conversion and checked there. A point on the seam of a whole
// turn has a foot on either side, the lower first. 1001 where the closed form
// does not apply or its foot is not close enough.
long gkcyl_PointFeet(const GkCylinder& cylinder, const GkExtent2d& uvBox, const GkVector3d& point, double distance,
                     unsigned long& count, GkVector2d* feet);
