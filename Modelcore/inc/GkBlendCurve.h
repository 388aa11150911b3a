#ifndef GKBLENDCURVE_H
#define GKBLENDCURVE_H

// Blend curves and the stations they run through.

#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

// One station of a blend curve: a position with the derivative vectors the
// curve must match there. A plain value type without a context, held by value
// in GkSArray<GkBlendPoint>; every copy owns its own derivative list. Its
// assignment also accepts a target whose bytes are all zero (a fresh array
// slot that was never constructed).
class GkBlendPoint {
public:
    GkBlendPoint(const GkBlendPoint& other);
    GkBlendPoint& operator=(const GkBlendPoint& other);

    double m_dWeight;          // factor on this station's first derivative
    double m_dAngleFromPlane;  // kept for the caller
    double m_dAngleInPlane;    // kept for the caller
    GkVector3d m_vPoint;       // position of the station
    GkVector3d m_vPlaneNormal; // normal of the plane the blend leaves in, or zero
    uint32_t m_lContinuity;    // order of contact to honour here (0 to 4)
    GkTA<GkVector3d> m_aDerivs; // first, second, ... derivatives, any prefix
    double m_dTwoSidedExtension; // straight run-out of a two-sided blend, in percent of the chord
};

#endif
