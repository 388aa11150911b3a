#ifndef GKSPLINERECORD_H
#define GKSPLINERECORD_H

// Whether two curves are B-splines of one record (degree, knots, poles and
// weights alike) over one interval: they then pass through the same point at
// every parameter. Faces built against each other's boundaries, and the
// sweeps that trace one profile into two faces, hand such copies to their
// edges.

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkLine.h"

#include <cstdint>

inline int gk_SameSplineRecord(GkCurve const* a, GkExtent1d const& ai, GkCurve const* b, GkExtent1d const& bi)
{
    if (a->GetType() != GK_TYPE_BSPLINE_CURVE || b->GetType() != GK_TYPE_BSPLINE_CURVE ||
        a->GetDim() != b->GetDim() || ai.GetMin() != bi.GetMin() || ai.GetMax() != bi.GetMax())
        return 0;
    qd_curve const* p = static_cast<GkBSplineCurve const*>(a)->GetQdNurbPointer();
    qd_curve const* q = static_cast<GkBSplineCurve const*>(b)->GetQdNurbPointer();
    if (!p || !q || !p->polygon || !q->polygon || !p->knotvector || !q->knotvector || p->degree != q->degree ||
        p->polygon->last != q->polygon->last || p->knotvector->last != q->knotvector->last)
        return 0;
    for (int32_t i = 0; i <= p->knotvector->last; ++i)
        if (p->knotvector->knots[i] != q->knotvector->knots[i])
            return 0;
    for (int32_t i = 0; i <= p->polygon->last; ++i) {
        qd_cpoint const& u = p->polygon->points[i];
        qd_cpoint const& v = q->polygon->points[i];
        if (u.x != v.x || u.y != v.y || u.z != v.z || u.w != v.w)
            return 0;
    }
    return 1;
}

// Whether two curves are lines of one record (point, vector, scale and
// domain alike) over one interval: the point of one at a parameter is the
// other's there, and the derivative of either is the same everywhere.
inline int gk_SameLine(GkCurve const* a, GkExtent1d const& ai, GkCurve const* b, GkExtent1d const& bi)
{
    if (a->GetType() != GK_TYPE_LINE || b->GetType() != GK_TYPE_LINE || a->GetDim() != b->GetDim() ||
        ai.GetMin() != bi.GetMin() || ai.GetMax() != bi.GetMax())
        return 0;
    GkLine const* p = static_cast<GkLine const*>(a);
    GkLine const* q = static_cast<GkLine const*>(b);
    GkVector3d const& pp = p->GetLinePoint();
    GkVector3d const& qp = q->GetLinePoint();
    GkVector3d const& pv = p->GetLineVector();
    GkVector3d const& qv = q->GetLineVector();
    return pp.x == qp.x && pp.y == qp.y && pp.z == qp.z && pv.x == qv.x && pv.y == qv.y && pv.z == qv.z &&
           p->GetScale() == q->GetScale() && p->GetAnalDomain().GetMin() == q->GetAnalDomain().GetMin() &&
           p->GetAnalDomain().GetMax() == q->GetAnalDomain().GetMax();
}

// gk_SameLine, with a speed the point solve accepts and every sample of the
// interval inside it. The largest distance between them is then 0: each
// sample of one is the other's point at its own parameter, where the point
// solve starts and stops at once.
inline int gk_SameLineRecord(GkCurve const* a, GkExtent1d const& ai, GkCurve const* b, GkExtent1d const& bi)
{
    if (!gk_SameLine(a, ai, b, bi))
        return 0;
    GkLine const* p = static_cast<GkLine const*>(a);
    // The last sample, min + 1 * (max - min), is not clamped back onto the
    // interval (the solve would then start off the sample's parameter); nor
    // does the solve refuse the start for a standing curve.
    double const lo = ai.GetMin();
    double const hi = ai.GetMax();
    return lo < hi && lo + 1.0 * (hi - lo) <= hi && (p->GetScale() * p->GetLineVector()).LengthSquared() >= 1e-24;
}

#endif
