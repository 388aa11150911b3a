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

#endif
