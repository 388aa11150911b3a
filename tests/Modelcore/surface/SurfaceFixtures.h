#ifndef SURFACEFIXTURES_H
#define SURFACEFIXTURES_H

// B-spline surfaces whose geometry is known by hand: a rational cylinder, a
// rational sphere, a bicubic free-form patch and a creased bicubic, built
// through the canonical description.

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cmath>
#include <vector>

namespace surf_fixtures {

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

// The unit circle as a rational quadratic of four spans: points, weights.
inline void UnitCircle(std::vector<double>& x, std::vector<double>& y, std::vector<double>& w)
{
    double const h = std::sqrt(0.5);
    x = {1, 1, 0, -1, -1, -1, 0, 1, 1};
    y = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    w = {1, h, 1, h, 1, h, 1, h, 1};
}

// S(u, v): u runs once around the circle of radius r in the xy plane
// (counter-clockwise), v from z = 0 to z = height. The normal Su x Sv points
// away from the axis.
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

// The sphere of radius r about the origin: u around the z axis, v from the
// south pole (v = 0) to the north pole (v = 1). Both poles collapse the u
// direction.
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

// A non-rational bicubic net of 5 x 6 points over u in [0, 2], v in [0, 3]
// with an interior knot in each direction; z is a bumpy function of the grid.
inline GkBSplineSurface* Bicubic(GkContext const& ctx)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j)
            points.Add(GkVector3d(i * 0.5, j * 0.6, std::sin(1.3 * i) * std::cos(0.7 * j) + 0.1 * i * j));
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> um = Counts({4, 1, 4});
    GkTA<unsigned long> vm = Counts({4, 1, 1, 4});
    GkTA<double> uk = Doubles({0, 1.2, 2});
    GkTA<double> vk = Doubles({0, 1, 2.5, 3});
    GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// A bicubic over [0, 2] x [0, 1] shaped like a tent: z = -|u - 1|, with a
// knot of full multiplicity at u = 1 where the slope jumps from 1 to -1.
inline GkBSplineSurface* Tent(GkContext const& ctx)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j) {
            double const x = i / 3.0;
            points.Add(GkVector3d(x, j / 3.0, -std::fabs(x - 1.0)));
        }
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> um = Counts({4, 3, 4});
    GkTA<unsigned long> vm = Counts({4, 4});
    GkTA<double> uk = Doubles({0, 1, 2});
    GkTA<double> vk = Doubles({0, 1});
    GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

} // namespace surf_fixtures

#endif
