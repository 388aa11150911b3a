#ifndef SOLVERSURFACES_H
#define SOLVERSURFACES_H

// Surfaces and curves with hand-checkable geometry for the solver tests and
// benchmarks: planar patches, a rational cylinder and sphere, a bumpy
// bicubic, and polynomial curves.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cmath>
#include <functional>
#include <vector>

namespace solver_surfaces {

inline GkTA<double> Doubles(std::vector<double> const& v)
{
    GkTA<double> a(0, nullptr, 0);
    for (double d : v)
        a.Add(d);
    return a;
}

inline GkTA<unsigned long> Counts(std::vector<unsigned long> const& v)
{
    GkTA<unsigned long> a(0, nullptr, 0);
    for (unsigned long d : v)
        a.Add(d);
    return a;
}

// A clamped uniform knot vector of n points and degree p over [0, 1].
inline void UniformKnots(unsigned long n, unsigned long p, GkTA<double>& knots, GkTA<unsigned long>& mults)
{
    unsigned long const spans = n - p;
    for (unsigned long i = 0; i <= spans; ++i) {
        knots.Add(double(i) / double(spans));
        mults.Add(i == 0 || i == spans ? p + 1 : 1);
    }
}

// A non-rational net of nu x nv points P(i, j) with degrees p, q over [0, 1]^2.
inline GkBSplineSurface* Net(GkContext const& ctx, unsigned long nu, unsigned long nv, unsigned long p, unsigned long q,
                             std::function<GkVector3d(unsigned long, unsigned long)> const& point)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (unsigned long i = 0; i < nu; ++i)
        for (unsigned long j = 0; j < nv; ++j)
            points.Add(point(i, j));
    GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0);
    GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
    UniformKnots(nu, p, uk, um);
    UniformKnots(nv, q, vk, vm);
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, p, q, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// The plane patch o + (u a + v b) over [0, 1]^2 as a bicubic net.
inline GkBSplineSurface* PlanePatch(GkContext const& ctx, GkVector3d o, GkVector3d a, GkVector3d b)
{
    return Net(ctx, 4, 4, 3, 3, [=](unsigned long i, unsigned long j) { return o + (i / 3.0) * a + (j / 3.0) * b; });
}

inline void UnitCircle(std::vector<double>& x, std::vector<double>& y, std::vector<double>& w)
{
    double const h = std::sqrt(0.5);
    x = {1, 1, 0, -1, -1, -1, 0, 1, 1};
    y = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    w = {1, h, 1, h, 1, h, 1, h, 1};
}

// u once around the circle of radius r about the z axis, v from z = 0 to
// z = height.
inline GkBSplineSurface* Cylinder(GkContext const& ctx, double r, double height)
{
    std::vector<double> cx, cy, cw;
    UnitCircle(cx, cy, cw);
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 2; ++j) {
            points.Add(GkVector3d(r * cx[i], r * cy[i], j * height));
            weights.Add(cw[i]);
        }
    }
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> um = Counts({3, 2, 2, 2, 3});
    GkTA<unsigned long> vm = Counts({2, 2});
    GkTA<double> uk = Doubles({0, 0.25, 0.5, 0.75, 1});
    GkTA<double> vk = Doubles({0, 1});
    GkBSplineSurface::CreateCanonical(ctx, 2, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, &weights, nullptr, s);
    return s;
}

// The sphere of radius r about the origin, v from the south pole to the north.
inline GkBSplineSurface* Sphere(GkContext const& ctx, double r)
{
    std::vector<double> cx, cy, cw;
    UnitCircle(cx, cy, cw);
    double const h = std::sqrt(0.5);
    double const rho[5] = {0, 1, 1, 1, 0};
    double const z[5] = {-1, -1, 0, 1, 1};
    double const sw[5] = {1, h, 1, h, 1};
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 5; ++j) {
            points.Add(GkVector3d(r * rho[j] * cx[i], r * rho[j] * cy[i], r * z[j]));
            weights.Add(cw[i] * sw[j]);
        }
    }
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> um = Counts({3, 2, 2, 2, 3});
    GkTA<unsigned long> vm = Counts({3, 2, 3});
    GkTA<double> uk = Doubles({0, 0.25, 0.5, 0.75, 1});
    GkTA<double> vk = Doubles({0, 0.5, 1});
    GkBSplineSurface::CreateCanonical(ctx, 2, 2, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, &weights, nullptr, s);
    return s;
}

// A bumpy bicubic of n x n points over [0, n] x [0, n] (in space).
inline GkBSplineSurface* Bumpy(GkContext const& ctx, unsigned long n)
{
    return Net(ctx, n, n, 3, 3, [](unsigned long i, unsigned long j) {
        return GkVector3d(double(i), double(j), 0.3 * std::sin(0.9 * i) * std::cos(0.7 * j));
    });
}

// A B-spline curve of one Bezier span through the given points (rational
// when weights are given).
inline GkBSplineCurve* BezierCurve(GkContext const& ctx, std::vector<GkVector3d> const& pts,
                                   std::vector<double> const& w = {})
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (auto const& p : pts)
        points.Add(p);
    unsigned long const degree = pts.size() - 1;
    GkTA<unsigned long> mults = Counts({degree + 1, degree + 1});
    GkTA<double> knots = Doubles({0, 1});
    GkBSplineCurve* c = nullptr;
    GkTA<double> weights = Doubles(w);
    GkBSplineCurve::CreateCanonical(ctx, 3, degree, points, GK_BSPLINE_FORM_UNSPECIFIED, mults, knots,
                                    GK_KNOT_TYPE_GENERAL, w.empty() ? nullptr : &weights, nullptr, c);
    return c;
}

} // namespace solver_surfaces

#endif
