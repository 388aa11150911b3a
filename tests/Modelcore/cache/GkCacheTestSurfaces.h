#ifndef GKCACHETESTSURFACES_H
#define GKCACHETESTSURFACES_H

// Surfaces shared by the surface cache tests and benchmark.

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkTArray.h"

#include <cmath>
#include <vector>

// A B-spline surface over [0, 1] x [0, 1] with uniform interior knots:
// degrees du, dv, nu x nv knot spans, control point (i, j) lifted by the
// height function h(x, y) of its grid position.
template <class H>
GkBSplineSurface* gktest_MakeGridSurface(const GkContext& ctx, unsigned long du, unsigned long dv, unsigned long nu,
                                         unsigned long nv, H height, const std::vector<double>* weights = nullptr)
{
    GkTA<GkVector3d> pts(ctx);
    unsigned long cu = nu + du, cv = nv + dv;
    for (unsigned long i = 0; i < cu; ++i)
        for (unsigned long j = 0; j < cv; ++j) {
            double x = (double)i / (double)(cu - 1), y = (double)j / (double)(cv - 1);
            pts.Add(GkVector3d(x, y, height(x, y)));
        }
    GkTA<double> uk(ctx), vk(ctx);
    GkTA<unsigned long> um(ctx), vm(ctx);
    for (unsigned long k = 0; k <= nu; ++k) {
        uk.Add((double)k / (double)nu);
        um.Add(k == 0 || k == nu ? du + 1 : 1);
    }
    for (unsigned long k = 0; k <= nv; ++k) {
        vk.Add((double)k / (double)nv);
        vm.Add(k == 0 || k == nv ? dv + 1 : 1);
    }
    GkTA<double> w(ctx);
    if (weights)
        for (double v : *weights)
            w.Add(v);
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, du, dv, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk, 1,
                                      weights ? &w : nullptr, nullptr, s);
    return s;
}

inline double gktest_Wave(double x, double y)
{
    return 0.3 * std::sin(3.0 * x) * std::cos(2.0 * y) + 0.2 * x * y;
}

#endif
