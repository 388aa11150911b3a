#ifndef BUILDFIXTURES_H
#define BUILDFIXTURES_H

// Curves and surfaces whose geometry is known by hand, and distance checks
// through the library's point inversion.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceSpxIf.h"
#include "GkContext.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cmath>
#include <vector>

namespace build_fixtures {

inline GkTA<GkVector3d> Points(std::vector<GkVector3d> const& v)
{
    GkTA<GkVector3d> a(0, nullptr, 0);
    for (auto const& p : v)
        a.Add(p);
    return a;
}

template <class T>
inline GkTA<T> Array(std::vector<T> const& v)
{
    GkTA<T> a(0, nullptr, 0);
    for (auto const& p : v)
        a.Add(p);
    return a;
}

// A Bezier curve of degree points - 1 over [0, 1].
inline GkBSplineCurve* Bezier(GkContext const& ctx, std::vector<GkVector3d> const& pts)
{
    GkBSplineCurve* c = nullptr;
    GkTA<GkVector3d> p = Points(pts);
    GkBSplineCurve::CreateControlPointCurve(ctx, 3, pts.size() - 1, p, nullptr, 0, c);
    return c;
}

// The bilinear patch with corners P00, P10 (u), P01 (v), P11 over the domain.
inline GkBSplineSurface* Bilinear(GkContext const& ctx, GkVector3d p00, GkVector3d p10, GkVector3d p01,
                                  GkVector3d p11, double u0 = 0, double u1 = 1, double v0 = 0, double v1 = 1)
{
    GkTA<GkVector3d> pts = Points({p00, p01, p10, p11});
    GkTA<unsigned long> m = Array<unsigned long>({2, 2});
    GkTA<double> uk = Array<double>({u0, u1});
    GkTA<double> vk = Array<double>({v0, v1});
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 1, 1, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// The unit square in z = 0 as a degree-1 surface with knots 0, 0.5, 1 in u.
inline GkBSplineSurface* SplitPlane(GkContext const& ctx)
{
    GkTA<GkVector3d> pts = Points({{0, 0, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    GkTA<unsigned long> um = Array<unsigned long>({2, 1, 2});
    GkTA<unsigned long> vm = Array<unsigned long>({2, 2});
    GkTA<double> uk = Array<double>({0, 0.5, 1});
    GkTA<double> vk = Array<double>({0, 1});
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 1, 1, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// The distance from p to the surface (library point inversion).
inline double DistanceTo(GkBSplineSurface const& s, GkVector3d const& p)
{
    surface* rec = static_cast<surface*>(s.GetQdNurbPointer());
    double u = 0, v = 0;
    point foot{0, 0, 0};
    if (N_surinv(rec, point{p.x, p.y, p.z}, 1e-12, &u, &v, &foot) != 0)
        return 1e30;
    return std::sqrt((foot.x - p.x) * (foot.x - p.x) + (foot.y - p.y) * (foot.y - p.y) +
                     (foot.z - p.z) * (foot.z - p.z));
}

// The largest distance from samples of the curve to the surface.
inline double CurveDistance(GkBSplineSurface const& s, GkBSplineCurve const& c, int samples = 9)
{
    GkExtent1d const iv = c.GetNaturalInterval();
    double worst = 0;
    for (int i = 0; i < samples; ++i) {
        GkVector3d p;
        c.EvaluatePoint(iv.Evaluate((double)i / (samples - 1)), p);
        worst = std::fmax(worst, DistanceTo(s, p));
    }
    return worst;
}

inline GkVector3d At(GkBSplineSurface const& s, double u, double v)
{
    GkVector3d p;
    s.EvaluatePoint(GkVector2d(u, v), p);
    return p;
}

} // namespace build_fixtures

#endif
