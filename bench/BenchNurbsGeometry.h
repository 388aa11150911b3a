#ifndef BENCHNURBSGEOMETRY_H
#define BENCHNURBSGEOMETRY_H

// The geometry every evaluation benchmark measures on, so that figures from
// different benchmarks (raw routines, the class interface, the peer) compare.

#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"

#include <cfloat>
#include <cmath>

class GkMemPool;

// A clamped uniform curve of the given degree with `spans` spans on [0, 1];
// rational curves get weights between 0.5 and 1.5.
inline qd_curve* BenchNurbsCurve(bool rational, int spans, int degree, GkMemPool const* pool = nullptr)
{
    int const n = spans + degree - 1;
    int const m = n + degree + 1;
    qd_curve* c = my_allocate_nurb_curve(n, (short)degree, m, pool);
    double* U = c->knotvector->knots;
    for (int i = 0; i <= m; ++i) {
        int const j = i < degree ? 0 : (i > m - degree ? spans : i - degree);
        U[i] = (double)j / spans;
    }
    for (int i = 0; i <= n; ++i) {
        double const x = (double)i / n;
        double const y = std::sin(7.0 * x);
        double const z = std::cos(5.0 * x);
        qd_cpoint& P = c->polygon->points[i];
        if (rational) {
            double const w = 1.0 + 0.5 * std::sin(3.0 * i);
            P = {w * x, w * y, w * z, w};
        } else {
            P = {x, y, z, -DBL_MAX};
        }
    }
    return c;
}

// A clamped uniform surface of the given degree with `spans` x `spans` spans on
// [0, 1]^2, a gentle height field; rational nets get weights between 0.5 and 1.5.
inline qd_surface* BenchNurbsSurface(bool rational, int spans, int degree, GkMemPool const* pool = nullptr)
{
    int const last = spans + degree - 1;
    int const knots = last + degree + 1;
    qd_surface* s = my_allocate_nurb_surface(last, last, (short)degree, (short)degree, knots, knots, pool);
    for (int d = 0; d < 2; ++d) {
        double* U = d ? s->knotvector_v->knots : s->knotvector_u->knots;
        for (int i = 0; i <= knots; ++i) {
            int const k = i < degree ? 0 : (i > knots - degree ? spans : i - degree);
            U[i] = (double)k / spans;
        }
    }
    for (int i = 0; i <= last; ++i) {
        for (int j = 0; j <= last; ++j) {
            double const w = rational ? 1.0 + 0.5 * std::sin(0.37 * i + 0.61 * j) : 1.0;
            double const z = std::sin(0.3 * i) * std::cos(0.2 * j);
            s->net->rows[i][j] = {i * w, j * w, z * w, rational ? w : -DBL_MAX};
        }
    }
    return s;
}

#endif
