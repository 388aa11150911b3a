#ifndef NATIVEFILEFIXTURES_H
#define NATIVEFILEFIXTURES_H

// Small geometry shared by the native file tests.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkTArray.h"
#include "GkVector3d.h"

namespace nativefiles {

// The non-rational cubic through four control points on a single span [0, 1].
inline GkBSplineCurve* Cubic(GkContext const& ctx)
{
    GkTA<GkVector3d> points(ctx);
    points.Add(GkVector3d(0, 0, 0));
    points.Add(GkVector3d(1, 2, 0));
    points.Add(GkVector3d(2, -1, 1));
    points.Add(GkVector3d(3, 0, 0));
    GkTA<double> knots(ctx);
    GkTA<unsigned long> multiplicities(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    multiplicities.Add(4);
    multiplicities.Add(4);
    GkBSplineCurve* curve = nullptr;
    GkBSplineCurve::CreateCanonical(ctx, 3, 3, points, (GkBSplineCurveForm)5, multiplicities, knots, (GkKnotType)1,
                                    nullptr, nullptr, curve);
    return curve;
}

} // namespace nativefiles

#endif
