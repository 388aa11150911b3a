#ifndef GK_STRAIGHT_TRIMS_INTERNAL_H
#define GK_STRAIGHT_TRIMS_INTERNAL_H

#include "GkBSplineCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkLoopuse.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "my_nurbs.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <typeinfo>

// A trim's control point in (u, v), as GkBSplineCurve::GetEnds makes it
// Euclidean.
inline GkVector2d my_straight_trim_end(qd_cpoint const& p)
{
    if (p.w != -DBL_MAX)
        return GkVector2d(p.x / p.w, p.y / p.w);
    return GkVector2d(p.x, p.y);
}

// Whether uv lies inside a plain face all of whose trims are straight, by
// the parity of the trims a ray from uv along +u crosses: 1 inside, 0
// outside, -1 not decided (a trim not straight or not made, a vertex loop,
// the point or the ray's line within the margin of a trim or a vertex). The
// margin is wide beside the face's tolerances, so a point decided lies
// plainly inside or outside the face, where the face's trim test (the
// parity of its trimmed-surface tree, or else its own classification)
// answers the same. Reading the trims once costs a few operations each;
// the trim test would first build the face's whole tree for this one point
// (or fire a ray that meets every trim in its row), and a merge that asks
// this usually edits the face right after.
inline int gkface_InsideStraightTrims(GkFace const* face, GkVector2d const& uv)
{
    if (typeid(*face) != typeid(GkFace))
        return -1;
    GkExtent2d const domain = face->GetUVDomain();
    GkVector2d const size = domain.GetSize();
    double reach = face->GetTolerance();
    GkLoopuse* loopuseRoom[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseRoom, 0);
    face->GetUpwardLoopuses(loopuses);
    if (!loopuses.GetSize())
        return -1;
    // The boundary's tolerances first: the margin must be known before any
    // trim is read.
    unsigned long const kSteps = 100000; // a broken ring's bound
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkLoopuse const* use = loopuses[l];
        if (use->IsVertexLoopuse() || !use->GetFirstEdgeuse())
            return -1;
        GkEdgeuse* const first = use->GetFirstEdgeuse();
        GkEdgeuse* e = first;
        for (unsigned long step = 0; e && step <= kSteps; ++step) {
            GkVertexuse const* start = e->GetVertexuse();
            if (!e->GetEdge() || !start || !start->GetVertex())
                return -1;
            reach = std::max(reach, std::max(e->GetEdge()->GetTolerance(), start->GetVertex()->GetTolerance()));
            e = e->GetCCWEdgeuse();
            if (e == first)
                break;
        }
        if (e != first)
            return -1;
    }
    // The tolerances are lengths in space; a plane takes a step in (u, v)
    // to one at least the least stretch of its two derivatives long.
    GkVector3d at, su, sv;
    if (face->GetSurface()->Evaluate1stDerivatives(uv, 0, 0, at, su, sv) != 1000)
        return -1;
    double const uu = su.Dot(su), uvs = su.Dot(sv), vv = sv.Dot(sv);
    double const half = 0.5 * (uu - vv);
    double const least = 0.5 * (uu + vv) - std::sqrt(half * half + uvs * uvs);
    if (!(least > 0.0))
        return -1;
    double const shorter = std::sqrt(least);
    double const margin = std::max(1e-5 * (size.x + 1.0 + size.y), 100.0 * reach / shorter);
    // A trim whose box the point clears by more than the margin, with room
    // for the distance's rounding, has its computed distance above the
    // margin, so its square root and division are not needed.
    bool const boxes = margin > 0.0 && margin < 0x1p500;
    double const clear = margin + margin * 0x1p-40 + 0x1p-400;
    double const pointScale = std::fabs(uv.x) + std::fabs(uv.y);
    unsigned long crossings = 0;
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkEdgeuse* const first = loopuses[l]->GetFirstEdgeuse();
        GkEdgeuse* e = first;
        for (unsigned long step = 0; e && step <= kSteps; ++step) {
            // Made where not yet made, as the face's tree or its own
            // classification would make it.
            GkBSplineCurve const* trim = e->GetUVTrimCurve();
            if (!trim)
                return -1;
            GkVector2d a, b;
            if (typeid(*trim) == typeid(GkBSplineCurve)) {
                // The record read once, for what GetDegree,
                // GetNumberControlPoints and GetEnds would each read of it.
                qd_curve const* const c = trim->GetQdNurbPointer();
                if (!c || c->degree != 1 || c->polygon->last != 1)
                    return -1;
                a = my_straight_trim_end(c->polygon->points[0]);
                b = my_straight_trim_end(c->polygon->points[1]);
            } else {
                if (trim->GetDegree() != 1 || trim->GetNumberControlPoints() != 2)
                    return -1;
                GkVector3d a3, b3;
                if (trim->GetEnds(a3, b3, nullptr, nullptr) != 1000)
                    return -1;
                a = GkVector2d(a3.x, a3.y);
                b = GkVector2d(b3.x, b3.y);
            }
            double const lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            // The point's distance from the trim, unless the trim's box is
            // clear of the point by more than the margin and the rounding of
            // that distance. The computed point f * span along the trim,
            // f in [0, 1], lies in the box; each of its coordinates' and the
            // distance's roundings is below 4 units of 2^-53 of the sum of
            // the coordinates' magnitudes, which 2^-40 of that sum covers many
            // times over, and the floor keeps the squares clear of underflow.
            // A sum below 2^500 keeps every step finite, so f is a number.
            double const scale = pointScale + (std::fabs(a.x) + std::fabs(b.x)) + (std::fabs(a.y) + std::fabs(b.y));
            double const clearBy = clear + scale * 0x1p-40;
            bool const clearOfBox = boxes && scale < 0x1p500 &&
                                    (uv.x + clearBy < std::min(a.x, b.x) || uv.x - clearBy > std::max(a.x, b.x) ||
                                     uv.y + clearBy < lo || uv.y - clearBy > hi);
            if (!clearOfBox) {
                GkVector2d const span(b.x - a.x, b.y - a.y);
                GkVector2d const d(uv.x - a.x, uv.y - a.y);
                double const l2 = span.LengthSquared();
                double f = l2 > 0.0 ? (d.x * span.x + d.y * span.y) / l2 : 0.0;
                f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
                if (!((d - f * span).Length() > margin))
                    return -1;
            }
            if (uv.y < lo - margin || uv.y > hi + margin) {
                // Clear of the ray's line.
            } else if (uv.y < lo + margin || uv.y > hi - margin) {
                // An end near the ray's line: only a trim wholly behind the point is clear.
                if (std::max(a.x, b.x) >= uv.x - margin)
                    return -1;
            } else {
                double const at = a.x + (uv.y - a.y) / (b.y - a.y) * (b.x - a.x);
                if (!(std::fabs(at - uv.x) > margin))
                    return -1;
                if (at > uv.x)
                    ++crossings;
            }
            e = e->GetCCWEdgeuse();
            if (e == first)
                break;
        }
    }
    return crossings % 2 == 1 ? 1 : 0;
}

#endif
