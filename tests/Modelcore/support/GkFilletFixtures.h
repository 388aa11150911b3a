#ifndef GKFILLETFIXTURES_H
#define GKFILLETFIXTURES_H

// Small surfaces for the fillet geometry tests: bicubic patches of the
// hyperbolic paraboloids w = a + b s + c t + d s t over a box, exact as
// bicubics; and the feet of points on a surface.

#include "GkBSplineSurface.h"
#include "GkBrepSrfSrf.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <functional>

namespace gktest {

// The bicubic patch p(s, t) = origin + s X + t Y + w(s, t) N over [0, 1]^2
// with w bilinear, so that its control points reproduce it exactly.
inline GkBSplineSurface* BilinearBicubic(const GkContext& context, const GkVector3d& origin, const GkVector3d& x,
                                         const GkVector3d& y, const GkVector3d& n, double a, double b, double c,
                                         double d)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double const s = i / 3.0, t = j / 3.0;
            points.Add(origin + s * x + t * y + (a + b * s + c * t + d * s * t) * n);
        }
    GkTA<unsigned long> m(0, nullptr, 0);
    m.Add(4);
    m.Add(4);
    GkTA<double> knots(0, nullptr, 0);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineSurface* surface = nullptr;
    GkBSplineSurface::CreateCanonical(context, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, knots, knots,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, surface);
    return surface;
}

// Distance of a point from a surface (1e20 when no foot is found).
inline double DistanceToSurface(const GkSurface& surface, const GkVector3d& p, GkVector2d* uv = nullptr)
{
    GkSolutionArray solutions(0, nullptr);
    if (my_surface_drop_point(surface, p, 1e-6, solutions) != 1000 || !solutions.GetSize())
        return 1e20;
    GkVector2d const foot(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    if (uv)
        *uv = foot;
    GkVector3d q;
    if (surface.EvaluatePoint(foot, q) != 1000)
        return 1e20;
    return (q - p).Length();
}

} // namespace gktest

#endif
