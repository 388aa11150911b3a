#ifndef BRIDGEFIXTURES_H
#define BRIDGEFIXTURES_H

// Small geometry the bridge math tests share.

#include "QxSpxObject.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"

namespace bridgetest {

// A straight B-spline from a to b.
inline GkBSplineCurve* Line(GkContext const& context, GkVector3d const& a, GkVector3d const& b)
{
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateLineSegment(context, 3, a, b, c, 0);
    return c;
}

// The global frame: its xy plane is the floor z = 0.
inline QxCoordinateSystem Standard()
{
    QxCoordinateSystem system;
    system.SetStandardGlobalSystem();
    return system;
}

} // namespace bridgetest

#endif
