#ifndef SSIFIXTURES_H
#define SSIFIXTURES_H

// Surfaces with known intersections, all as B-spline surfaces: rational
// cylinders along any axis, spheres, tori and bilinear plane patches, and
// checks of intersection output against implicit equations.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "surface/SurfaceFixtures.h"

#include <cmath>
#include <functional>
#include <vector>

namespace ssi_fixtures {

using surf_fixtures::Counts;
using surf_fixtures::Doubles;
using surf_fixtures::UnitCircle;

// A cylinder of radius r about the axis through the origin: the circle runs
// in the plane of unit vectors e1, e2, the rulings along e3 from h0 to h1.
inline GkBSplineSurface* Cylinder(GkContext const& ctx, double r, const GkVector3d& e1, const GkVector3d& e2,
                                  const GkVector3d& e3, double h0, double h1)
{
    std::vector<double> cx, cy, cw;
    UnitCircle(cx, cy, cw);
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 2; ++j) {
            points.Add(e1 * (r * cx[i]) + e2 * (r * cy[i]) + e3 * (j ? h1 : h0));
            weights.Add(cw[i]);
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

// A torus about the z axis with major radius R and tube radius a; the tube
// circle starts (v = 0) at the inner equator, so the outer equator and the
// top lie inside the parameter box.
inline GkBSplineSurface* Torus(GkContext const& ctx, double R, double a, const GkVector3d& centre)
{
    std::vector<double> cx, cy, cw;
    UnitCircle(cx, cy, cw);
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            // Tube control polygon of the circle rotated by half a turn.
            double const rad = -cx[j], z = -cy[j];
            // The torus net: the tube point swept by the axis circle; the
            // radial control values scale with the circle's control points.
            points.Add(centre + GkVector3d((R + a * rad) * cx[i], (R + a * rad) * cy[i], a * z));
            weights.Add(cw[i] * cw[j]);
        }
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> um = Counts({3, 2, 2, 2, 3});
    GkTA<double> uk = Doubles({0, 0.25, 0.5, 0.75, 1});
    GkBSplineSurface::CreateCanonical(ctx, 2, 2, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, um, uk, uk,
                                      GK_KNOT_TYPE_GENERAL, &weights, nullptr, s);
    return s;
}

// The sphere of radius r about the centre: u around the z axis, v from the
// south pole to the north pole.
inline GkBSplineSurface* Sphere(GkContext const& ctx, double r, const GkVector3d& centre)
{
    std::vector<double> cx, cy, cw;
    UnitCircle(cx, cy, cw);
    double const h = std::sqrt(0.5);
    double const rho[5] = {0, 1, 1, 1, 0};
    double const z[5] = {-1, -1, 0, 1, 1};
    double const sw[5] = {1, h, 1, h, 1};
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 5; ++j) {
            points.Add(centre + GkVector3d(r * rho[j] * cx[i], r * rho[j] * cy[i], r * z[j]));
            weights.Add(cw[i] * sw[j]);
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

// The bilinear patch P0 + u U + v V, u and v in [0, 1].
inline GkBSplineSurface* Plane(GkContext const& ctx, const GkVector3d& P0, const GkVector3d& U, const GkVector3d& V)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            points.Add(P0 + U * i + V * j);
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> m = Counts({2, 2});
    GkTA<double> k = Doubles({0, 1});
    GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// A bicubic n x n patch over [0, 1]^2 whose height is a smooth bump plus a
// tilt: z = tilt (x - 0.5) + amp sin(pi x) sin(pi y), spread over size.
inline GkBSplineSurface* Bumpy(GkContext const& ctx, unsigned long n, double size, double tilt, double amp,
                               double shift)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (unsigned long i = 0; i < n; ++i)
        for (unsigned long j = 0; j < n; ++j) {
            double const x = (double)i / (n - 1), y = (double)j / (n - 1);
            points.Add(GkVector3d(x * size, y * size,
                                  shift + tilt * (x - 0.5) * size +
                                      amp * std::sin(3.14159 * x) * std::sin(3.14159 * y + 0.3 * x)));
        }
    std::vector<double> knots{0.0};
    std::vector<unsigned long> mult{4};
    for (unsigned long k = 1; k + 3 < n; ++k) {
        knots.push_back((double)k / (n - 3));
        mult.push_back(1);
    }
    knots.push_back(1.0);
    mult.push_back(4);
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> m = Counts(mult);
    GkTA<double> k = Doubles(knots);
    GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// The knots (marched points) of an output curve.
inline std::vector<double> CurveKnots(const GkCurve& curve)
{
    std::vector<double> out;
    const GkBSplineCurve* b = static_cast<const GkBSplineCurve*>(&curve);
    GkTA<double> knots(0, nullptr, 0);
    GkTA<unsigned long> mult(0, nullptr, 0);
    GkTA<GkVector3d> pts(0, nullptr, 0);
    GkTA<double> w(0, nullptr, 0);
    unsigned long dim = 0, degree = 0;
    GkBSplineCurveForm form;
    GkKnotType kt;
    b->GetCanonical(dim, degree, pts, form, mult, knots, kt, w);
    for (unsigned long i = 0; i < knots.GetSize(); ++i)
        out.push_back(knots[i]);
    return out;
}

// Polyline length of a curve over n steps.
inline double CurveLength(const GkCurve& curve, int n = 400)
{
    GkExtent1d const I = curve.GetNaturalInterval();
    GkVector3d prev;
    curve.EvaluatePoint(I.GetMin(), prev);
    double L = 0.0;
    for (int i = 1; i <= n; ++i) {
        GkVector3d p;
        curve.EvaluatePoint(I.GetMin() + (I.GetMax() - I.GetMin()) * i / n, p);
        L += (p - prev).Length();
        prev = p;
    }
    return L;
}

} // namespace ssi_fixtures

#endif
