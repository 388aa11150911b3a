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

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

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

// Whether two curves are one straight span over [0, 1], knots 0 0 1 1 and
// the same two 3-D points to the bit, one of them without weights and the
// other with both weights 1: a face swept from a profile line takes its
// sides off a rational net, while the line's own copies carry none. Such
// twins pass through the same point at their ends, where an evaluation takes
// the end point (x / 1 is x), and at 1/2, where both sum 1/2 P0 + 1/2 P1 in
// the same order and the rational one divides by 1/2 + 1/2 = 1. So the
// midpoint of one lies on the other at its own parameter, and a comparison
// of two spans of degree 1, which samples the other curve at its two ends
// only, reads the same points as it would of the first curve's own record.
inline int gk_UnitWeightLineTwins(GkCurve const* a, GkExtent1d const& ai, GkCurve const* b, GkExtent1d const& bi)
{
    if (a->GetType() != GK_TYPE_BSPLINE_CURVE || b->GetType() != GK_TYPE_BSPLINE_CURVE || a->GetDim() != 3 ||
        b->GetDim() != 3 || ai.GetMin() != 0.0 || bi.GetMin() != 0.0 || ai.GetMax() != 1.0 || bi.GetMax() != 1.0)
        return 0;
    qd_curve const* p = static_cast<GkBSplineCurve const*>(a)->GetQdNurbPointer();
    qd_curve const* q = static_cast<GkBSplineCurve const*>(b)->GetQdNurbPointer();
    if (!p || !q || !p->polygon || !q->polygon || !p->knotvector || !q->knotvector || !p->polygon->points ||
        !q->polygon->points || !p->knotvector->knots || !q->knotvector->knots || p->degree != 1 ||
        q->degree != 1 || p->polygon->last != 1 || q->polygon->last != 1 || p->knotvector->last != 3 ||
        q->knotvector->last != 3)
        return 0;
    static double const unit[4] = {0.0, 0.0, 1.0, 1.0};
    if (std::memcmp(p->knotvector->knots, unit, sizeof unit) != 0 ||
        std::memcmp(q->knotvector->knots, unit, sizeof unit) != 0)
        return 0;
    qd_cpoint const* P = p->polygon->points;
    qd_cpoint const* Q = q->polygon->points;
    // The plain one first.
    if (P[0].w != -DBL_MAX)
        std::swap(P, Q);
    for (int i = 0; i < 2; ++i) {
        double const u[3] = {P[i].x, P[i].y, P[i].z};
        double const v[3] = {Q[i].x, Q[i].y, Q[i].z};
        if (P[i].w != -DBL_MAX || Q[i].w != 1.0 || std::memcmp(u, v, sizeof u) != 0)
            return 0;
        for (double c : u)
            if (!(std::fabs(c) < DBL_MAX))
                return 0; // the 2-D sentinel, an infinity or not a number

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
