#pragma once

// Private helpers of the sources of the surfaces made by moving a curve
// (ruled, revolved, extruded, tabulated, pipe and swept). Internal linkage
// only: each source gets its own copy.

#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "QxSpxSurfaceInternal.h"

#include <cmath>

namespace {
namespace sweptmodule {

inline point Add(point const& a, point const& b)
{
    point r;
    r.x = a.x + b.x;
    r.y = a.y + b.y;
    r.z = a.z + b.z;
    return r;
}

inline point Minus(point const& a, point const& b)
{
    point r;
    r.x = a.x - b.x;
    r.y = a.y - b.y;
    r.z = a.z - b.z;
    return r;
}

inline point Scaled(double k, point const& p)
{
    point r;
    r.x = k * p.x;
    r.y = k * p.y;
    r.z = k * p.z;
    return r;
}

inline double Dot(point const& a, point const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline point Cross(point const& a, point const& b)
{
    point r;
    r.x = a.y * b.z - a.z * b.y;
    r.y = a.z * b.x - a.x * b.z;
    r.z = a.x * b.y - a.y * b.x;
    return r;
}

// Corner k (bits x, y, z) of a box given as lower x, y, z, upper x, y, z.
inline point BoxCorner(double const bounds[6], int k)
{
    return QxMakePoint(bounds[(k & 1) ? 3 : 0], bounds[(k & 2) ? 4 : 1], bounds[(k & 4) ? 5 : 2]);
}

inline long ReadDouble(QxLowLevelAsciiReader& reader, double& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadDouble(value));
    return 1000;
}

// A curve read as a nested object; these surfaces are nothing without their
// curves, so the null tag is refused.
inline long ReadCurve(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxCurve>& read)
{
    QX_CHECK(::UnSerialize(reader, workspace, read));
    if (!read.get())
        return QX_FAIL(1001);
    return 1000;
}

inline long CopyCurve(QxSpxCurve const* curve, QxStdAutoPtr<QxSpxCurve>& holder)
{
    if (!curve)
        return QX_FAIL(1006);
    QxSpxCurve* copy = nullptr;
    QX_CHECK(curve->MakeCopy(copy));
    holder.reset(copy);
    return 1000;
}

// A moved copy of a curve: the owner commits it only when every part moved,
// so that a failure leaves the surface as it was.
inline long MovedCopy(QxSpxCurve const* curve, rmatrix const* matrix, QxStdAutoPtr<QxSpxCurve>& moved)
{
    QX_CHECK(CopyCurve(curve, moved));
    QX_CHECK(moved->Transform(matrix));
    return 1000;
}

} // namespace sweptmodule
} // namespace
