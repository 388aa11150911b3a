#ifndef GKCREASEFIXTURES_H
#define GKCREASEFIXTURES_H

// A surface with a crease whose area has a closed form, a fine parameter-space
// loop across the crease, and the area of that loop's image, integrated apart
// from the kernel.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cmath>

namespace gkcrease {

// x = u, y = v over [0,2] x [0,1], with the height u^2 left of u = 1 and
// 1 + (u - 1)^2 right of it: a bicubic (both quadratics degree-raised) with
// a knot of full multiplicity where the slope in u drops from 2 to 0.
inline GkBSplineSurface* CurvedCrease(GkContext const& ctx)
{
    double const heights[7] = {0, 0, 1.0 / 3.0, 1, 1, 4.0 / 3.0, 2};
    auto counts = [&](unsigned long a, unsigned long b, unsigned long c) {
        GkTA<unsigned long> list(ctx);
        list.Add(a);
        list.Add(b);
        if (c)
            list.Add(c);
        return list;
    };
    auto values = [&](double a, double b, double c) {
        GkTA<double> list(ctx);
        list.Add(a);
        list.Add(b);
        if (c >= 0.0)
            list.Add(c);
        return list;
    };
    GkTA<GkVector3d> points(ctx);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            points.Add(GkVector3d(i / 3.0, j / 3.0, heights[i]));
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL,
                                      counts(4, 3, 4), counts(4, 4, 0),
                                      values(0, 1, 2), values(0, 1, -1),
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// The area density sqrt(1 + z_u^2) integrated from u = 0, in closed form:
// the primitive of sqrt(1 + s^2) with s = z_u = 2u, then 2(u - 1).
inline double CreaseAreaPrimitive(double u)
{
    auto F = [](double s) { return 0.5 * (s * std::sqrt(1.0 + s * s) + std::asinh(s)); };
    if (u <= 1.0)
        return 0.5 * F(2.0 * u);
    return 0.5 * F(2.0) + 0.5 * F(2.0 * (u - 1.0));
}

// The area inside a closed parameter-space curve on that surface by Green's
// theorem, the integral of G(u) dv along the curve, with a 10-point Gauss
// rule on every knot span, cut where the span crosses the crease (where the
// integrand has its kink).
inline double CreaseLoopArea(GkContext const& ctx, GkBSplineCurve const& loop)
{
    static double const x[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244, 0.8650633666889845,
                                0.9739065285171717};
    static double const w[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820, 0.1494513491505806,
                                0.0666713443086881};
    auto piece = [&](double a, double b) {
        double sum = 0.0;
        for (int k = 0; k < 5; ++k)
            for (int sign = -1; sign <= 1; sign += 2) {
                GkVector3d d[2];
                loop.Evaluate(0.5 * (a + b) + sign * 0.5 * (b - a) * x[k], 1, 0, d);
                sum += w[k] * CreaseAreaPrimitive(d[0].x) * d[1].y;
            }
        return 0.5 * (b - a) * sum;
    };
    auto u = [&](double t) {
        GkVector3d p;
        loop.EvaluatePoint(t, p);
        return p.x - 1.0;
    };
    GkTA<double> knots(ctx);
    loop.GetKnots(knots, nullptr);
    GkExtent1d const interval = loop.GetNaturalInterval();
    double area = 0.0;
    for (unsigned long i = 0; i + 1 < knots.GetSize(); ++i) {
        double const a = std::fmax(knots[i], interval.GetMin()), b = std::fmin(knots[i + 1], interval.GetMax());
        if (!(a < b))
            continue;
        if (u(a) * u(b) < 0.0) {
            double lo = a, hi = b;
            for (int k = 0; k < 200 && hi - lo > 1e-15 * (1.0 + std::fabs(lo)); ++k) {
                double const mid = 0.5 * (lo + hi);
                (u(mid) * u(a) > 0.0 ? lo : hi) = mid;
            }
            area += piece(a, lo) + piece(lo, b);
        } else
            area += piece(a, b);
    }
    return area;
}

// A wavy off-centre ellipse crossing u = 1 twice, as a closed cubic of 127
// control points (the first repeated to close the polygon).
inline GkBSplineCurve* WavyLoop(GkContext const& ctx)
{
    GkTA<GkVector3d> points(ctx);
    for (int i = 0; i <= 127; ++i) {
        double const a = 2.0 * 3.14159265358979323846 * (i % 127) / 127.0;
        points.Add(GkVector3d(0.9 + 0.7 * std::cos(a), 0.5 + 0.4 * std::sin(a) + 0.03 * std::sin(3 * a), 0));
    }
    GkBSplineCurve* loop = nullptr;
    GkBSplineCurve::CreateControlPointCurve(ctx, 2, 3, points, nullptr, 1, loop);
    return loop;
}

} // namespace gkcrease

#endif
