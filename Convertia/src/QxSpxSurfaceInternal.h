#pragma once

// Private helpers of the neutral surface sources. Everything here has internal
// linkage (an unnamed namespace), so each surface source gets its own copy and
// nothing leaks into the library's exported names. The perpendicular-axes
// helpers are stricter (1e-8) than the object module's public 1e-6 versions,
// and the axes they make must form a right-handed system.

#include "QxSpxSurface.h"

#include <algorithm>
#include <cmath>

namespace {
namespace surfacemodule {

// Names are called qualified (surfacemodule::) because the object module's
// public versions are found by argument lookup on `point`.

// Reports a failure under the surface family's name and hands the code back.
inline long Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxSurface", line, static_cast<unsigned short const*>(nullptr));
    return code;
}

// The numbers of a record on one line, single spaces between them.
inline long PutNumbers(QxLowLevelAsciiOutput& output, double const* values, int count)
{
    for (int i = 0; i < count; ++i) {
        long status = i ? QxPutText(output, " ") : 1000;
        if (status == 1000)
            status = QxPutDouble(output, "%.15g", values[i]);
        if (status != 1000)
            return surfacemodule::Fail(status, __LINE__);
    }
    long status = QxPutText(output, "\n");
    return status == 1000 ? 1000 : surfacemodule::Fail(status, __LINE__);
}

inline point Point(double x, double y, double z)
{
    point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// True when the first component that is clearly non-zero in both vectors has
// the same sign in both.
inline bool VectorsAgree(point const& a, point const& b)
{
    double const av[3] = {a.x, a.y, a.z};
    double const bv[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(av[i]) > 1e-8 && std::fabs(bv[i]) > 1e-8)
            return av[i] * bv[i] > 0.0;
    return false;
}

inline bool AxesMakeSystem(point const& x, point const& y, point const& z)
{
    double dot = 0.0;
    if (std::fabs(G_vecdot(x, y, &dot)) > 1e-8 || std::fabs(G_vecdot(x, z, &dot)) > 1e-8 ||
        std::fabs(G_vecdot(y, z, &dot)) > 1e-8)
        return false;
    point cross;
    G_veccro(x, y, &cross);
    return surfacemodule::VectorsAgree(z, cross);
}

// Two unit vectors x, y perpendicular to n with x, y, n a right-handed system.
// 1001 for a null n, 2329 when the axes made do not form a system.
inline long FindTwoPerpendicularVectors(point const& n, point& x, point& y)
{
    point auxiliary;
    if (std::fabs(n.x) > 1e-10)
        auxiliary = Point(0.0, 1.0, 0.0);
    else if (std::fabs(n.y) > 1e-10 || std::fabs(n.z) > 1e-10)
        auxiliary = Point(1.0, 0.0, 0.0);
    else
        return Fail(1001, __LINE__);
    G_veccro(n, auxiliary, &x);
    G_veccro(n, x, &y);
    if (G_vecnip(&x) != 0) {
        long const status = ConvertSpxErrorToGkStatus();
        if (status != 1000)
            return Fail(status, __LINE__);
    }
    if (G_vecnip(&y) != 0) {
        long const status = ConvertSpxErrorToGkStatus();
        if (status != 1000)
            return Fail(status, __LINE__);
    }
    point cross;
    G_veccro(x, y, &cross);
    if (!surfacemodule::VectorsAgree(n, cross)) {
        y.x = -y.x;
        y.y = -y.y;
        y.z = -y.z;
    }
    long const status = qx_assert2(surfacemodule::AxesMakeSystem(x, y, n), "QxSpxSurface", __LINE__, 1005);
    if (status != 1000)
        return Fail(2329, __LINE__);
    return 1000;
}

// Snaps window values lying next to a knot onto it and clamps the window
// into the knot range, so that extracting the window does not make slivers.
inline void AdjustParametersIfNearKnot(surface const* record, double& uStart, double& uEnd, double& vStart,
                                       double& vEnd)
{
    int n = 0, m = 0, ku = 0, kv = 0;
    short du = 0, dv = 0;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surbre(record, &n, &m, nullptr, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    auto adjust = [](double const* knots, int last, double& value) {
        if (!knots || last < 0)
            return;
        double const near = 1e-9 * std::max(1.0, std::fabs(value));
        for (int i = 0; i <= last; ++i)
            if (std::fabs(knots[i] - value) <= near) {
                value = knots[i];
                break;
            }
        value = std::min(std::max(value, knots[0]), knots[last]);
    };
    adjust(knotsU, ku, uStart);
    adjust(knotsU, ku, uEnd);
    adjust(knotsV, kv, vStart);
    adjust(knotsV, kv, vEnd);
}

} // namespace surfacemodule
} // namespace

// Failures of the surface sources are reported under the family's name with
// the line, and the same code goes to the caller.
#define QX_FAIL(code) surfacemodule::Fail((code), __LINE__)
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return surfacemodule::Fail(qx_status_, __LINE__);                                     \
    } while (0)
#define QX_SPX(expr)                                                                              \
    do {                                                                                          \
        if ((expr) != 0) {                                                                        \
            long qx_status_ = ConvertSpxErrorToGkStatus();                                        \
            if (qx_status_ != 1000)                                                               \
                return surfacemodule::Fail(qx_status_, __LINE__);                                 \
        }                                                                                         \
    } while (0)
// For the surfaces that present a base surface in a changed form.
#define QX_NEED_BASE()                                                                            \
    do {                                                                                          \
        if (!base.get())                                                                          \
            return QX_FAIL(1001);                                                                 \
    } while (0)
