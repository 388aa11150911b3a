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
#include "surface/SurfaceFixtures.h"

#include <cmath>
#include <functional>
#include <vector>

namespace solver_surfaces {

// The rational cylinder and sphere and the array helpers are the surface
// tests' own.
using surf_fixtures::Counts;
using surf_fixtures::Cylinder;
using surf_fixtures::Doubles;
using surf_fixtures::Sphere;
using surf_fixtures::UnitCircle;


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
