#ifndef CURVESOLVERFIXTURES_H
#define CURVESOLVERFIXTURES_H

// B-spline curves with hand-checkable geometry for the span-tree searches:
// each lives in the test's context, so that its evaluation cache (and span
// tree) is the context's own.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace curve_solvers {

// A clamped B-spline of the degree through the control points on uniform
// knots over [0, spans]; weights (all or none) make it rational.
inline GkCurve* Curve(const GkContext& ctx, int degree, const std::vector<GkVector3d>& points,
                      const std::vector<double>& weights = {})
{
    int const n = (int)points.size() - 1;
    int const m = n + degree + 1;
    int const spans = n - degree + 1;
    qd_curve* c = my_allocate_nurb_curve(n, (short)degree, m, nullptr);
    double* U = c->knotvector->knots;
    for (int i = 0; i <= m; ++i)
        U[i] = i <= degree ? 0.0 : (i >= m - degree ? (double)spans : (double)(i - degree));
    for (int i = 0; i <= n; ++i) {
        GkVector3d const& p = points[(size_t)i];
        if (weights.empty()) {
            c->polygon->points[i] = {p.x, p.y, p.z, -DBL_MAX};
        } else {
            double const w = weights[(size_t)i];
            c->polygon->points[i] = {w * p.x, w * p.y, w * p.z, w};
        }
    }
    GkCurve* curve = new (ctx) GkBSplineCurve(3, c);
    gkos_Free(c, nullptr);
    return curve;
}

// The straight cubic from a to b, parameter [0, 1].
inline GkCurve* Segment(const GkContext& ctx, GkVector3d a, GkVector3d b)
{
    GkVector3d const d = b - a;
    return Curve(ctx, 3, {a, a + (1.0 / 3.0) * d, a + (2.0 / 3.0) * d, b});
}

// A cubic of `spans` spans on [0, spans] whose control points follow
// (x, f(x), z) for x from 0 to 1.
template <class F>
GkCurve* Graph(const GkContext& ctx, int spans, F f, double z)
{
    std::vector<GkVector3d> points;
    int const n = spans + 2;
    for (int i = 0; i <= n; ++i) {
        double const x = (double)i / n;
        points.emplace_back(x, f(x), z);
    }
    return Curve(ctx, 3, points);
}

// The quarter of the unit circle about the origin in z = 0 from (1, 0, 0)
// to (0, 1, 0), exactly, as one rational quadratic span on [0, 1].
inline GkCurve* QuarterCircle(const GkContext& ctx)
{
    return Curve(ctx, 2, {GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)},
                 {1.0, std::sqrt(0.5), 1.0});
}

} // namespace curve_solvers

#endif
