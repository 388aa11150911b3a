// Bezier handles: finding, building, reshaping and removing the handle
// curves of anchors; converting curves to Bezier form and splitting Bezier
// curves at anchors.

#include "GkSketch.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkSketchInternal.h"

#include <vector>

// Reports the status with the caller's own line number, then returns it. Inside a guarded lambda
// the return leaves only the lambda, whose result the member then passes on. The argument is
// expanded twice, so it must have no side effects.
#define GKSK_FAIL(status)                                                                                     \
    do {                                                                                                      \
        GK_SKETCH_REPORT(status);                                                                             \
        return (status);                                                                                      \
    } while (0)

namespace {

// A handle curve is a support curve of point type. Its m_points[0] is the anchor, the handles
// follow, and m_longData[0] holds the anchor's Bezier type. It is tied to its Bezier curve from
// both ends: through the Bezier curve's m_referenceCurves and through its own m_dependentCurves.
// The lookups below use one or the other, so both must be kept in step.
int my_IsHandleCurve(const GkSketchCurve* c)
{
    return c->m_curveType == GK_SCT_POINT && c->m_classType == GK_SKC_SUPPORT;
}

int my_Lists(const GkTA<GkSketchCurve*>& list, const GkSketchCurve* c)
{
    unsigned long at = 0;
    return list.FindElement(const_cast<GkSketchCurve*>(c), at);
}

// A zero vector comes back unchanged, which avoids dividing by zero. For example, (3,4,0) with
// length 10 is scaled by 10/5 and gives (6,8,0).
GkVector3d my_WithLength(const GkVector3d& v, double length)
{
    const double l = v.Length();
    return l > 0.0 ? (length / l) * v : v;
}

// A new handle point of the given type appended to the handle curve.
GkSketchPoint* my_NewHandle(GkSketchExecutive* executive, GkSketchCurve* h, const GkVector3d& at, unsigned long type)
{
    GkSketchPoint* p = new (executive) GkSketchPoint(executive);
    if (!p)
        return nullptr;
    p->SetPoint(at, 0);
    p->m_pointType = type;
    h->AddSketchPoint(p);
    return p;
}

// Takes every point after the anchor (from index `from` on) off the handle
// curve and deletes it.
void my_DropHandles(GkSketchExecutive* executive, GkSketchCurve* h, unsigned long from)
{
    // Works on a copy so that the indexes stay steady while points are unlinked from h. With
    // `from` 1 all handles go; with 3 the anchor and the two entries after it stay, which are the
    // tangent handles when these were added first.
    GkTA<GkSketchPoint*> points(h->m_points);
    for (unsigned long k = from; k < points.GetSize(); ++k) {
        // Membership is tested before the point is touched, because an entry listed twice may
        // already be gone. The anchor is skipped even if it turns up again later in the list.
        if (!executive->ContainsPoint(points[k]) || (points.GetSize() && points[k] == points[0]))
            continue;
        // The link to h has to go first, or h itself would still count as a reference to the
        // point.
        points[k]->RemoveCurve(h);
        executive->RemoveUnReferencedSKPoint(points[k]);
    }
}

// What is known about one Bezier curve at the anchor, gathered before any editing starts, since
// editing changes the anchor's curve list: the parameter of the anchor, its index in the curve's
// points, and its handle curve or null.
struct my_Work {
    GkSketchCurve* curve;
    double t;
    unsigned long place;
    GkSketchCurve* handles;
};

} // namespace

// ---- queries --------------------------------------------------------------------

long GkSketchExecutive::GetBezierPointType(GkSketchPoint* point)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        // The type is read from the first point-type curve through the point that carries any long
        // data. The result is 0 when there is none, so 0 can't be told apart from a stored 0.
        for (unsigned long i = 0; i < point->m_curves.GetSize(); ++i) {
            const GkSketchCurve* c = point->m_curves[i];
            if (c->m_curveType == GK_SCT_POINT && c->m_longData.GetSize())
                return c->m_longData[0];
        }
        return 0;
    });
}

int GkSketchPoint::IsBezierPoint(long& type)
{
    // The type is cleared first, so it stays 0 when the point is on no Bezier curve or has no
    // executive.
    type = 0;
    for (unsigned long i = 0; i < m_curves.GetSize(); ++i)
        if (m_curves[i]->m_curveType == GK_SCT_BEZIER) {
            if (m_executive)
                type = m_executive->GetBezierPointType(this);
            return 1;
        }
    return 0;
}

// Works from an anchor as well as from one of its handles, because both are listed on the same
// handle curve. Returns null if none of the point's handle curves serves the given Bezier curve.
GkSketchCurve* GkSketchPoint::GetBezierPointCurve(const GkSketchCurve* bezierCurve) const
{
    for (unsigned long i = 0; i < m_curves.GetSize(); ++i) {
        GkSketchCurve* c = m_curves[i];
        if (my_IsHandleCurve(c) && my_Lists(c->m_dependentCurves, bezierCurve))
            return c;
    }
    return nullptr;
}

GkSketchPoint* GkSketchPoint::GetAssocBezierPoint(unsigned long pointType, const GkSketchCurve* bezierCurve) const
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchPoint* {
        for (unsigned long i = 0; i < m_curves.GetSize(); ++i) {
            const GkSketchCurve* c = m_curves[i];
            // A point that lies on a Bezier curve is itself the anchor. Which Bezier curve it is
            // does not matter here, even if the caller named one.
            if (c->m_curveType == GK_SCT_BEZIER && pointType == 0)
                return const_cast<GkSketchPoint*>(this);
            // Without a Bezier curve the first handle curve with a matching point wins, so at an
            // anchor shared by several curves the caller should name the one it means.
            if (!my_IsHandleCurve(c) || (bezierCurve && !my_Lists(bezierCurve->m_referenceCurves, c)))
                continue;
            for (unsigned long k = 0; k < c->m_points.GetSize(); ++k) {
                GkSketchPoint* q = c->m_points[k];
                // Point types 0 to 2 count as one group, the anchor's. Asking a handle for type 0
                // therefore finds the anchor even if its stored type is 2, while higher types must
                // match exactly.
                if ((pointType <= 2 && q->m_pointType <= 2) || q->m_pointType == pointType)
                    return q;
            }
        }
        return nullptr;
    });
}

long GkSketchPoint::GetAllAssocBezierPoints(GkTA<GkSketchPoint*>& points, const GkSketchCurve* bezierCurve)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        points.ReSet();
        // The start may be a handle or the anchor; either way the search moves to the anchor
        // first, since only the anchor is on the handle curves of all its Bezier curves. With no
        // anchor the list is left empty and 1001 is returned.
        GkSketchPoint* anchor = GetAssocBezierPoint(0, nullptr);
        if (!anchor)
            return 1001;
        points.Add(anchor);
        for (unsigned long i = 0; i < anchor->m_curves.GetSize(); ++i) {
            const GkSketchCurve* c = anchor->m_curves[i];
            if (!my_IsHandleCurve(c) || (bezierCurve && !my_Lists(bezierCurve->m_referenceCurves, c)))
                continue;
            // The anchor is already the first entry of the result, so only types above 2, the
            // handles, are added from each handle curve.
            for (unsigned long k = 0; k < c->m_points.GetSize(); ++k)
                if (c->m_points[k]->m_pointType > 2)
                    points.Add(c->m_points[k]);
        }
        return 1000;
    });
}

// ---- inserting with handles ----------------------------------------------------------

long GkSketchCurve::InsertPoint(const GkVector3d& position, unsigned long index, const GkVector3d* firstDerivative,
                                const GkVector3d* secondDerivative, GkSketchPoint* point)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (!m_executive)
            GKSK_FAIL(1006);
        if (!point)
            point = new (m_executive) GkSketchPoint(m_executive);
        if (!point)
            GKSK_FAIL(1002);
        // A point passed in by the caller is moved to the position too, not just a newly made one.
        point->SetPoint(position, 0);
        long status = 1000;
        if (m_curveType == GK_SCT_BEZIER) {
            GkSketchCurve* h = new (m_executive) GkSketchCurve(GK_SCT_POINT, GK_SKC_SUPPORT, m_executive);
            // The anchor must be added before any handle: other members take m_points[0] of a
            // handle curve as the anchor.
            h->AddSketchPoint(point);
            h->AddLongValue(GK_BPT_CORNER);
            if (firstDerivative) {
                h->m_longData[0] = GK_BPT_SYMMETRIC;
                // Handles sit a tenth of the derivative away on either side. At the origin a
                // derivative of (30,0,0) puts them at (3,0,0) and (-3,0,0). Callers that want an
                // exact offset therefore pass ten times that offset.
                my_NewHandle(m_executive, h, position + *firstDerivative / 10.0, GK_SPT_OUT_TANGENT);
                my_NewHandle(m_executive, h, position - *firstDerivative / 10.0, GK_SPT_IN_TANGENT);
            }
            if (secondDerivative) {
                h->m_longData[0] = GK_BPT_SYMMETRIC_CURVATURE;
                my_NewHandle(m_executive, h, position + *secondDerivative / 10.0, GK_SPT_OUT_CURVATURE);
            }
            ReferenceCurve(h);
            unsigned long at = 0;
            // An anchor already on the curve keeps its place, and only the handle curve is new.
            // Otherwise the index is halved, so 4 and 5 both mean place 2, and a place past the
            // end appends.
            if (!m_points.FindElement(point, at)) {
                if (index / 2 < m_points.GetSize())
                    status = InsertSketchPoint(point, index / 2);
                else
                    AddSketchPoint(point);
            }
        } else {
            // On other curve types the index is used as given and the derivatives have no effect.
            status = InsertSketchPoint(point, index);
        }
        if (status != 1000)
            GKSK_FAIL(status);
        return 1000;
    });
}

// ---- setting Bezier point types ------------------------------------------------------

long GkSketchExecutive::SetBezierPointTypes(GkSketchPoint* point, GkSketchPoint* handlePoint,
                                            GkSketchCurve* bezierCurve, GkBezierPointType type)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkSketchPoint* anchor = point;
        // A handle given in place of an anchor leads to its anchor through the one curve it lies
        // on.
        if (point->m_pointType > 2 && point->m_curves.GetSize() == 1 && point->m_curves[0]->m_points.GetSize())
            anchor = point->m_curves[0]->m_points[0];
        const GkContext* context = GetContext();
        if (!context)
            GKSK_FAIL(1006);
        long status = 1000;

        // The Bezier curves through the anchor, each with the anchor's
        // parameter, place and handle curve on it.
        GkTA<GkSketchCurve*> taken(0, nullptr, 0);
        std::vector<my_Work> work;
        // The first pass only collects, over a copy of the anchor's curves. A curve is taken once
        // even if the anchor is linked to it twice, as at the seam of a closed curve; a given
        // handle point narrows the choice to the curves it serves.
        GkTA<GkSketchCurve*> around(anchor->m_curves);
        for (unsigned long i = 0; i < around.GetSize(); ++i) {
            GkSketchCurve* c = around[i];
            if (c->m_curveType != GK_SCT_BEZIER || (bezierCurve && c != bezierCurve) ||
                (handlePoint && !handlePoint->GetBezierPointCurve(c)) || my_Lists(taken, c))
                continue;
            taken.Add(c);
            if (!c->m_curve)
                c->UpdateCurve(*context);
            if (!c->m_curve)
                continue;
            const GkExtent1d natural = c->m_curve->GetNaturalInterval();
            // The tolerance grows with the curve: an approximate length of 99 gives 1e-4. The
            // added 1 keeps it above zero for a very short curve.
            const double tolerance = 1e-6 * (c->m_curve->ApproximateLength(natural, 5) + 1.0);
            int found = 0;
            double t = 0.0, distance = 0.0;
            status = c->m_curve->DropPoint(natural, anchor->m_position, nullptr, tolerance, nullptr, found, t, distance);
            if (status != 1000)
                GKSK_FAIL(status);
            // When no parameter is found within the tolerance, the end of the curve is used.
            if (!found)
                t = natural.GetMax();
            unsigned long place = 0;
            c->m_points.FindElement(anchor, place);
            GkSketchCurve* h = nullptr;
            for (unsigned long k = 0; k < anchor->m_curves.GetSize(); ++k) {
                GkSketchCurve* o = anchor->m_curves[k];
                if (my_IsHandleCurve(o) && my_Lists(o->m_dependentCurves, c))
                    h = o;
            }
            // The handle point's own handle curve is taken, unless the curve last linked to the
            // anchor is already a handle curve of c.
            if (handlePoint) {
                GkSketchCurve* last = anchor->m_curves.GetSize() ? anchor->m_curves[anchor->m_curves.GetSize() - 1]
                                                                  : nullptr;
                if (!(last && my_IsHandleCurve(last) && my_Lists(last->m_dependentCurves, c)))
                    h = handlePoint->GetBezierPointCurve(c);
            }
            work.push_back(my_Work{c, t, place, h});
        }

        for (size_t w = 0; w < work.size(); ++w) {
            GkSketchCurve* c = work[w].curve;
            double t = work[w].t;
            const unsigned long place = work[w].place;
            GkSketchCurve* h = work[w].handles;
            // An earlier round may have deleted this curve or a handle curve it shares, so both
            // pointers are checked against the executive before they are used.
            if (!ContainsCurve(c) || !c->m_curve)
                continue;
            if (h && !ContainsCurve(h))
                h = nullptr;
            const GkCurve* kernel = c->m_curve;
            const GkExtent1d natural = kernel->GetNaturalInterval();
            const double len = kernel->ApproximateLength(natural, 10);
            GkVector3d r[3], l[3];
            if ((status = kernel->Evaluate(t, 2, 1, r)) != 1000 || (status = kernel->Evaluate(t, 2, 0, l)) != 1000)
                GKSK_FAIL(status);
            // At the seam of a closed curve the two sides lie at opposite ends of the interval:
            // the outgoing derivatives come from just after the start, the arriving ones from just
            // before the end. The parameter is then set to the end for the steps below.
            if (kernel->IsClosed(natural, 1e-6 * (len + 1.0)) &&
                (gkos_Fabs(t - natural.GetMin()) < 1e-6 || gkos_Fabs(t - natural.GetMax()) < 1e-6)) {
                if ((status = kernel->Evaluate(natural.GetMin() + 1e-12, 2, 1, r)) != 1000 ||
                    (status = kernel->Evaluate(natural.GetMax() - 1e-12, 2, 0, l)) != 1000)
                    GKSK_FAIL(status);
                t = natural.GetMax();
            }
            // The averaged derivatives give both sides one common direction at a kink: (4,0,0) and
            // (0,4,0) become (2,2,0).
            GkVector3d m1 = (r[1] + l[1]) / 2.0;
            GkVector3d m2 = (r[2] + l[2]) / 2.0;
            const GkVector3d b = anchor->m_position;

            if (type == GK_BPT_NONE) {
                if (h) {
                    // A copy is walked because unlinking changes the handle curve's own list. Each
                    // point is unlinked before it is deleted, and the anchor is only unlinked, as
                    // the Bezier curve still runs through it.
                    GkTA<GkSketchPoint*> on(h->m_points);
                    for (unsigned long k = 0; k < on.GetSize(); ++k) {
                        if (!ContainsPoint(on[k]))
                            continue;
                        on[k]->RemoveCurve(h);
                        if (on[k] != anchor)
                            delete on[k];
                    }
                    c->RemoveReference(h);
                    // The handle curve may already have gone with its last point or reference, so
                    // it is looked up again before the delete.
                    if (ContainsCurve(h))
                        delete h;
                }
                continue;
            }

            // The distance to the nearer neighbouring anchor, used to limit new handles to a third
            // of it. The value 1e20 means there is no neighbour and so no limit.
            double m = 1e20;
            if (place > 0)
                m = b.DistanceBetween(c->m_points[place - 1]->m_position);
            if (place + 1 < c->m_points.GetSize()) {
                const double d = b.DistanceBetween(c->m_points[place + 1]->m_position);
                if (d < m)
                    m = d;
            }

            int fresh = 0;
            if (!h) {
                // A short tangent is first raised to half the curve length, then cut to a third of
                // the gap. With length 100, tangent 20 and gap 30 it goes to 50 and then to 10. A
                // near-zero tangent is not raised, as it has no reliable direction.
                if (m1.Length() < len / 2.0 && m1.Length() > 1e-12)
                    m1 = my_WithLength(m1, len / 2.0);
                if (m < 1e20 && m1.Length() > m / 3.0)
                    m1 = my_WithLength(m1, m / 3.0);
                // Ten times the tangent cancels the tenth taken by InsertPoint, and twice the
                // place cancels its halving of the index.
                const GkVector3d d1 = 10.0 * m1;
                if ((status = c->InsertPoint(b, 2 * place, &d1, nullptr, anchor)) != 1000)
                    GKSK_FAIL(status);
                // InsertPoint does not hand back the handle curve it makes, so it is picked up as
                // the curve last linked to the anchor. This relies on new links being appended.
                h = anchor->m_curves.GetSize() ? anchor->m_curves[anchor->m_curves.GetSize() - 1] : nullptr;
                if (!h || !my_IsHandleCurve(h))
                    continue;
                fresh = 1;
            }
            if (!h->m_longData.GetSize())
                h->m_longData.Add(0);

            if (type == GK_BPT_CORNER) {
                h->m_longData[0] = GK_BPT_CORNER;
                // A corner keeps its handle curve, with the anchor alone on it, so that the type
                // is still stored somewhere.
                my_DropHandles(this, h, 1);
                continue;
            }
            // Symmetric and smooth points have tangent handles only, so everything from the fourth
            // entry on is dropped.
            if ((type == GK_BPT_SYMMETRIC || type == GK_BPT_SMOOTH) && h->m_points.GetSize() > 3)
                my_DropHandles(this, h, 3);
            const long stored = h->m_longData[0];
            // A stored corner, or no stored type, means the tangent handles have yet to be made. A
            // broken point takes each side's own derivative, so its handles need not line up;
            // other types use the average.
            if (stored == GK_BPT_CORNER || (stored <= 0 && type >= 1)) {
                my_NewHandle(this, h, b + (type == GK_BPT_BROKEN ? r[1] : m1) / 3.0, GK_SPT_OUT_TANGENT);
                my_NewHandle(this, h, b - (type == GK_BPT_BROKEN ? l[1] : m1) / 3.0, GK_SPT_IN_TANGENT);
            }
            if (type == GK_BPT_SYMMETRIC || type == GK_BPT_SMOOTH) {
                h->m_longData[0] = type;
                GkSketchPoint* handle = anchor->GetAssocBezierPoint(GK_SPT_OUT_TANGENT, c);
                if (!handle) {
                    handle = my_NewHandle(this, h, b + m1 / 3.0, GK_SPT_OUT_TANGENT);
                    fresh = 1;
                }
                GkSketchPoint* opposite = anchor->GetAssocBezierPoint(GK_SPT_IN_TANGENT, c);
                if (!opposite) {
                    opposite = my_NewHandle(this, h, b - m1 / 3.0, GK_SPT_IN_TANGENT);
                    fresh = 1;
                }
                GkSketchPoint* a0 = anchor->GetAssocBezierPoint(0, c);
                if (!handle || !opposite || !a0)
                    continue;
                // Both vectors point along the curve, from the arriving handle to the anchor and
                // from the anchor to the outgoing handle, so either can serve both sides.
                const GkVector3d u = handle->m_position - a0->m_position;
                const GkVector3d v = a0->m_position - opposite->m_position;
                // The arriving handle sets the direction and length, unless it has flag 1 and the
                // outgoing one does not.
                GkVector3d d = opposite->TestFlag(1) && !handle->TestFlag(1) ? u : v;
                // Only handles made in this call are shortened; the length of existing ones is
                // kept. With the anchor at the origin and the arriving handle at (-2,0,0), the
                // outgoing one lands at (2,0,0).
                if (fresh && m < 1e20 && d.Length() > m / 3.0)
                    d = my_WithLength(d, m / 3.0);
                const GkVector3d at = a0->m_position;
                handle->SetPoint(at + d, 0);
                opposite->SetPoint(at - d, 0);
                continue;
            }
            if (type == GK_BPT_BROKEN) {
                // Only the type changes here, so handles that were there before keep their
                // positions and can then differ from side to side.
                h->m_longData[0] = GK_BPT_BROKEN;
                continue;
            }
            // A stored type above 2 ends the work on this curve: no curvature points are added and
            // the type stays as it is.
            if (h->m_longData[0] > 2)
                continue;

            // Curvature points from the derivatives just before the anchor.
            if (t - 1e-6 > natural.GetMin()) {
                GkVector3d e[3];
                if ((status = kernel->Evaluate(t - 1e-6, 2, 1, e)) != 1000)
                    GKSK_FAIL(status);
                m1 = e[1];
                m2 = e[2];
            }
            const double s = m1.LengthSquared();
            GkVector3d k(0, 0, 0);
            // The vector product `*` gives the curvature vector, which points to the centre of the
            // bend with length one over the radius. On a circle of radius 2, derivatives (0,2,0)
            // and (-2,0,0) give (-8,0,0)/16 = (-0.5,0,0). The test keeps a vanishing tangent out
            // of the division.
            if (s * s > 1e-12)
                k = ((m1 * m2) * m1) / (s * s);
            // A straight stretch has no bend direction, so a unit vector across the tangent in the
            // xy plane is used instead. It stays zero if the tangent runs along z.
            if (k.LengthSquared() < 1e-12) {
                k = m1 * GkVector3d(0, 0, 1);
                if (k.LengthSquared() > 1e-24)
                    k.Unitize();
            }
            double rho = m1.Length();
            if (k.LengthSquared() > 1e-24)
                rho = 1.0 / k.Length();
            const double lm = m1.Length();
            // A radius above the tangent length or below a twentieth of it is replaced by half the
            // tangent length, which keeps the curvature point at a usable distance. With tangent
            // length 10, radii 40 and 0.3 both become 5, while 4 is kept.
            if (rho > lm)
                rho = lm / 2.0;
            if (lm / 20.0 > rho)
                rho = lm / 2.0;
            if (k.LengthSquared() > 1e-24)
                k.Unitize();
            GkSketchPoint* handle = anchor->GetAssocBezierPoint(GK_SPT_OUT_TANGENT, c);
            if (!handle)
                handle = my_NewHandle(this, h, b + m1 / 3.0, GK_SPT_OUT_TANGENT);
            GkSketchPoint* opposite = anchor->GetAssocBezierPoint(GK_SPT_IN_TANGENT, c);
            if (!opposite)
                opposite = my_NewHandle(this, h, b - m1 / 3.0, GK_SPT_IN_TANGENT);
            if (!handle || !opposite)
                continue;
            // The offset points lie halfway between the anchor and each tangent handle, shifted
            // against the bend by a tenth of the outgoing handle's length.
            GkVector3d n = ((handle->m_position - b).Length() / 10.0) * k;
            const GkVector3d m3 = (b + handle->m_position) / 2.0 - n;
            const GkVector3d m6 = (b + opposite->m_position) / 2.0;
            // From here k is the offset of the curvature point: half the limited radius from the
            // anchor, so 2 for a radius of 4.
            k = k * (rho * 0.5);
            my_NewHandle(this, h, b + k, GK_SPT_OUT_CURVATURE);
            if (t + 1e-6 < natural.GetMax()) {
                GkVector3d e[3];
                if ((status = kernel->Evaluate(t + 1e-6, 2, 1, e)) != 1000)
                    GKSK_FAIL(status);
                // Opposite normals on the two sides mean that the bend changes direction at the
                // anchor. The remaining pair is then mirrored; the outgoing points were computed
                // before this and keep their side.
                if ((m1 * m2).Dot(e[1] * e[2]) < 0.0) {
                    k = -k;
                    n = -n;
                }
            }
            my_NewHandle(this, h, b + k, GK_SPT_IN_CURVATURE);
            my_NewHandle(this, h, m3, GK_SPT_OUT_CURVATURE_OFFSET);
            my_NewHandle(this, h, m6 - n, GK_SPT_IN_CURVATURE_OFFSET);
            h->m_longData[0] = type;
        }
        return 1000;
    });
}

// ---- converting and splitting -------------------------------------------------------------

long GkSketchCurve::ConvertToBezier(double, unsigned long count, bool endHandles, bool interiorHandles)
{
    const unsigned long n = m_points.GetSize();
    // Refuses curves whose first and last points are the same. The count is tested before
    // m_points[n - 1] is read, since with no points that index would wrap around. The kind test
    // must hold for the B-spline cast below.
    if (!m_executive || !m_curve || !m_curve->IsKindOf(14033) || n < 2 || m_points[0] == m_points[n - 1])
        GKSK_FAIL(1001);
    GkSketchExecutive* executive = m_executive;
    // Gathered without duplicates, so that a point the curve lists twice is not touched again
    // after it has been removed.
    GkTA<GkSketchPoint*> inner(0, nullptr, 0);
    for (unsigned long i = 1; i + 1 < n; ++i)
        inner.AddUnique(m_points[i]);
    GkSketchPoint* first = m_points[0];
    GkSketchPoint* last = m_points[n - 1];
    for (unsigned long i = 0; i < inner.GetSize(); ++i) {
        // An end point that also occurs in the middle must survive, as it remains an end of the
        // Bezier curve.
        if (inner[i] == first || inner[i] == last)
            continue;
        inner[i]->RemoveCurve(this);
        executive->RemoveUnReferencedSKPoint(inner[i]);
    }
    const GkExtent1d natural = m_curve->GetNaturalInterval();
    GkExtent3d box;
    long status = m_curve->CalculateBoundingBox(natural, &box, nullptr);
    if (status != 1000)
        GKSK_FAIL(status);
    const double tolerance = 1e-6 * ((box.GetMax() - box.GetMin()).Length() + 1.0);
    GkTA<GkVector3d> positions(0, nullptr, 0);
    GkTA<double> parameters(0, nullptr, 0);
    // The kernel's spacing takes the number of spans and gives one point
    // more: count spans are the count + 1 anchors asked for.
    status = static_cast<GkBSplineCurve*>(m_curve)->EquallySpacedPoints(natural.GetMin(), natural.GetMax(), count,
                                                                        tolerance, &positions, &parameters);
    if (status != 1000)
        GKSK_FAIL(status);
    // The last point is taken off and added again after the new anchors, because points are
    // appended: A, D becomes A, B, C, D. The first and last computed positions are skipped, as the
    // old end points stand for them.
    last->RemoveCurve(this);
    for (unsigned long i = 1; i + 1 < positions.GetSize(); ++i)
        AddSketchPoint(executive->AddOrSnapPoint(positions[i]));
    AddSketchPoint(last);
    // Must be set before the InsertPoint calls below, which build handle curves only on a Bezier
    // curve.
    m_curveType = GK_SCT_BEZIER;
    GkTA<GkSketchPoint*> points(m_points);
    for (unsigned long k = 0; k < points.GetSize() && k < parameters.GetSize(); ++k) {
        GkVector3d v[2];
        // Yields the position and first derivative at the anchor. InsertPoint moves the anchor
        // onto this position and, as it is already on the curve, adds no second entry.
        if ((status = m_curve->Evaluate(parameters[k], 1, 1, v)) != 1000)
            GKSK_FAIL(status);
        const int end = k == 0 || k + 1 == points.GetSize();
        if ((end && endHandles) || (!end && interiorHandles)) {
            if ((status = InsertPoint(v[0], k, &v[1], nullptr, points[k])) != 1000)
                GKSK_FAIL(status);
        }
    }
    m_longData.ReSet();
    m_longData.Add(3);
    m_longData.Add(0);
    return 1000;
}

// The given curve keeps its points up to and including the split point, and a new curve takes the
// split point and the rest. A closed curve A B C D A split at B leaves A B and gives B C D A.
long GkSketchExecutive::SplitBezierCurve(GkSketchCurve* curve, GkSketchPoint* point, GkSketchCurve*&,
                                         GkSketchCurve*&)
{
    GkSketchCurve* split = new (this) GkSketchCurve(GK_SCT_BEZIER, GK_SKC_NORMAL, this);
    if (!split)
        GKSK_FAIL(1002);
    split->m_longData = curve->m_longData;
    // The copy is needed because the new curve gets linked to the point inside the loop. If the
    // point is linked to the curve more than once, later rounds find it at the end of the
    // shortened curve and skip it.
    GkTA<GkSketchCurve*> around(point->m_curves);
    for (unsigned long e = 0; e < around.GetSize(); ++e) {
        if (around[e] != curve)
            continue;
        unsigned long p = 0;
        if (!curve->m_points.FindElement(point, p) || p + 1 == curve->m_points.GetSize())
            continue;
        const unsigned long n = curve->m_points.GetSize();
        const int closed = n > 1 && curve->m_points[0] == curve->m_points[n - 1];
        GkSketchPoint* handle = point->GetAssocBezierPoint(GK_SPT_OUT_TANGENT, curve);
        GkSketchPoint* curvature = point->GetAssocBezierPoint(GK_SPT_OUT_CURVATURE, curve);
        // The factor 10 cancels the tenth taken by InsertPoint, so the new curve's outgoing
        // handles start exactly where the old ones are.
        const GkVector3d d1 = handle ? 10.0 * (handle->m_position - point->m_position) : GkVector3d(0, 0, 0);
        const GkVector3d d2 = curvature ? 10.0 * (curvature->m_position - point->m_position) : GkVector3d(0, 0, 0);
        const long status =
            split->InsertPoint(point->m_position, 0, handle ? &d1 : nullptr, curvature ? &d2 : nullptr, point);
        if (status != 1000)
            GKSK_FAIL(status);
        // The points to move are listed first, since taking them off the curve shifts the entries
        // behind them.
        GkTA<GkSketchPoint*> after(0, nullptr, 0);
        for (unsigned long k = p + 1; k < n; ++k)
            after.Add(curve->m_points[k]);
        for (unsigned long k = 0; k < after.GetSize(); ++k) {
            GkSketchPoint* q = after[k];
            const int closing = closed && k + 1 == after.GetSize();
            // Looked up while the point is still tied to the old curve, as the steps below may
            // drop that reference.
            GkSketchCurve* h = q->GetBezierPointCurve(curve);
            if (closing) {
                // Only the closing entry goes; the point keeps its place at
                // the start, and one of its two links to the curve with it.
                curve->m_points.RemoveLast();
                unsigned long at = 0;
                if (q->m_curves.FindElement(curve, at))
                    q->m_curves.RemoveAt(at, 1);
            } else {
                // This entry alone goes: a point the curve lists more than
                // once (merged points) keeps its other entries and links.
                curve->m_points.RemoveAt(p + 1, 1);
                unsigned long at = 0;
                if (q->m_curves.FindElement(curve, at))
                    q->m_curves.RemoveAt(at, 1);
                // The old curve lets go of the handle curve only when it no longer lists the point
                // at all.
                if (h && !curve->m_points.FindElement(q, at))
                    curve->RemoveReference(h);
            }
            // Points arrive in their old order, and each brings its handle curve along, so the new
            // curve keeps the same handles.
            split->AddSketchPoint(q);
            if (h)
                split->ReferenceCurve(h);
        }
    }
    return 1000;
}

long GkSketchExecutive::SplitBezierCurves(const GkTA<GkSketchPoint*>& points)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        for (unsigned long i = 0; i < points.GetSize(); ++i) {
            // Splitting links new curves to the point, so a copy is walked. Curves that start or
            // end at the point have nothing to split there. If a split fails, those made before it
            // remain.
            GkTA<GkSketchCurve*> curves(points[i]->m_curves);
            for (unsigned long k = 0; k < curves.GetSize(); ++k) {
                GkSketchCurve* c = curves[k];
                const unsigned long n = c->m_points.GetSize();
                if (c->m_curveType != GK_SCT_BEZIER || !n || c->m_points[0] == points[i] ||
                    c->m_points[n - 1] == points[i])
                    continue;
                GkSketchCurve* first = nullptr;
                GkSketchCurve* second = nullptr;
                const long status = SplitBezierCurve(c, points[i], first, second);
                if (status != 1000)
                    GKSK_FAIL(status);
            }
        }
        return 1000;
    });
}

long GkSketchExecutive::JoinBeziers(GkSketchCurve*, GkSketchCurve*, GkSketchCurve*&)
{
    return 1000;
}

// Curve j of the result runs through point j of each input curve in turn, sharing those points
// instead of copying them. Three curves of four points give four cross curves of three points.
// Fewer than two curves, another curve type or unequal point counts return 1001 with an empty
// list.
long GkSketchExecutive::BuildBezierCrossCurves(const GkTA<GkSketchCurve*>& curves, GkTA<GkSketchCurve*>& crossCurves)
{
    crossCurves.ReSet();
    if (curves.GetSize() < 2)
        return 1001;
    const unsigned long n = curves[0]->m_points.GetSize();
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        if (curves[i]->m_curveType != GK_SCT_BEZIER || curves[i]->m_points.GetSize() != n)
            return 1001;
    for (unsigned long j = 0; j < n; ++j) {
        GkSketchCurve* cross = new (this) GkSketchCurve(GK_SCT_BEZIER, GK_SKC_NORMAL, this);
        if (!cross)
            GKSK_FAIL(1002);
        cross->m_longData = curves[0]->m_longData;
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            cross->AddSketchPoint(curves[i]->m_points[j]);
        crossCurves.Add(cross);
    }
    return 1000;
}
