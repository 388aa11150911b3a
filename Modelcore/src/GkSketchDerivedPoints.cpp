// Dragging derived points: the drag becomes a change of the data the point
// derives from, so that the next rebuild keeps it there; and scaling points
// and handles for a host's scale tool.

#include "GkSketch.h"

#include "GkAxis2Placement.h"
#include "GkCurve.h"
#include "GkSketchInternal.h"
#include "GkSolutionArray.h"
#include "gkgu_tsect.h"

namespace {

// Lets derived points be dragged and scaled without losing their tie to the curves they come from.
// EditDerivedPoint tries a line rule for a point with a single curve, then a curve rule that
// projects the drag onto a reference curve; both may rewrite the m_doubleData that the next
// rebuild reads. Its moved flag tells the caller whether either rule took the drag.
// ScaleDerivative scales tangent handles relative to their anchor, sends other points through
// EditDerivedPoint, and places the point directly if moved is still 0.
int my_IsAttachment(const GkSketchCurve* c, const GkSketchPoint* p)
{
    return c->m_curveType == GK_SCT_POINT && c->m_referenceCurves.GetSize() == 1 && c->m_points.GetSize() &&
           c->m_points[0] == p;
}

} // namespace

long GkSketchExecutive::EditDerivedPoint(GkSketchPoint* point, const GkVector3d& position, int& moved)
{
    moved = 0;
    return gksk_Guarded(__LINE__, [&]() -> long {
        const unsigned long type = point->m_pointType;
        // Points of other types are not handled here: the call succeeds with moved at 0, and
        // placing them is left to the caller.
        if (type != 2 && type != 4 && type != 5 && type != 7 && type != 8)
            return 1000;
        // The line rule; a point whose only curve is its own attachment curve
        // is kept on its reference curve by the curve rule instead.
        if (point->m_curves.GetSize() == 1 && !my_IsAttachment(point->m_curves[0], point)) {
            GkSketchCurve* c = point->m_curves[0];
            if ((c->m_curveType == GK_SCT_BLEND || c->m_curveType == GK_SCT_POINT) && c->m_points.GetSize()) {
                GkSketchPoint* base = c->m_points[0];
                unsigned long end = 0;
                // A blend with four points has a handle at each end. The third point belongs to
                // the fourth, and its length is the second entry of m_doubleData; otherwise the
                // first point and the first entry apply.
                if (c->m_curveType == GK_SCT_BLEND && c->m_points.GetSize() == 4 && c->m_points[2] == point) {
                    base = c->m_points[3];
                    end = 1;
                }
                GkVector3d o = base->m_position;
                GkVector3d d = point->m_position - o;
                if (type == 5 || type == 8) {
                    GkVector3d linePoint, direction;
                    // For these two types the line may come from the curve and not from the base
                    // point; if none is found, the line from base to point stands.
                    if (gksk_OffsetLine(c, type, linePoint, direction)) {
                        o = linePoint;
                        d = direction;
                    }
                }
                // Taken before d is changed below, since the blend's stored value is scaled
                // against this length.
                const double length = d.Length();
                if (c->m_curveType == GK_SCT_POINT && (type == 4 || type == 7)) {
                    // Here the handle may move only at right angles to the direction h of the
                    // curve's second point. The double cross product drops the part of d along h:
                    // h = (1,0,0) and d = (3,4,0) leave (0,4,0).
                    GkVector3d h = c->m_points.GetSize() > 1 ? c->m_points[1]->m_position - o : GkVector3d(0, 0, 0);
                    if (h.LengthSquared() > 1e-24)
                        h.Unitize();
                    if (d.LengthSquared() < 1e-24)
                        d = position - o;
                    d = (h * d) * h;
                    // If the drag also lies along h, a direction square to both h and Z is used.
                    if (d.LengthSquared() < 1e-24)
                        d = h * GkVector3d(0.0, 0.0, 1.0);
                }
                if (length > 1e-12 && d.LengthSquared() > 1e-24)
                    d.Unitize();
                double t = 0.0;
                // If no closest point on the line can be found, the point follows the drag freely
                // and still counts as moved.
                if (gkgu_LineClosestPoint(o, d, position, t) != 1000) {
                    point->SetPoint(position, 0);
                    moved = 1;
                    return 1000;
                }
                // For type 2 a drag to or behind the base can't be kept as a positive length, so
                // the point goes where it was dragged and the stored data stays as it is.
                if (type == 2 && t <= 0.0) {
                    point->SetPoint(position, 0);
                    moved = 1;
                    return 1000;
                }
                if (c->m_curveType == GK_SCT_BLEND) {
                    if (c->m_doubleData.GetSize() < 2)
                        GK_SKETCH_REPORT(1001);
                    else if (length > 1e-12)
                        c->m_doubleData[end] = c->m_doubleData[end] * t / length;
                }
                if (d.LengthSquared() > 1e-24)
                    d.Unitize();
                point->SetPoint(o + t * d, 0);
                moved = 1;
                return 1000;
            }
        }
        // The first curve that yields a solution settles the drag; a curve without one is passed
        // over and the next is tried.
        for (unsigned long i = 0; i < point->m_curves.GetSize(); ++i) {
            GkSketchCurve* c = point->m_curves[i];
            if (c->m_curveType != GK_SCT_POINT || c->m_referenceCurves.GetSize() != 1 ||
                !c->m_referenceCurves[0]->m_curve)
                continue;
            const GkCurve* g = c->m_referenceCurves[0]->m_curve;
            const GkExtent1d natural = g->GetNaturalInterval();
            const double tol = 1e-6 * (g->ApproximateLength(natural, 5) + 1.0);
            GkSolution buffer[8];
            GkSolutionArray solutions(8, buffer);
            const long status = g->GlobalPointSolve(natural, 3, position, tol, nullptr, nullptr, 0, solutions);
            if (status != 1000)
                GK_SKETCH_REPORT(status);
            if (!solutions.GetSize())
                continue;
            const double t = solutions[0].m_sStart[0];
            double fraction = 0.0;
            // Stored as a fraction of the natural interval, because my_PointCurve evaluates it
            // that way: t = 2 on [0,8] is kept as 0.25. An empty list gets exactly one entry, the
            // number my_PointCurve insists on.
            if (natural.Inversion(t, fraction) == 1000) {
                if (c->m_doubleData.GetSize())
                    c->m_doubleData[0] = fraction;
                else
                    c->m_doubleData.Add(fraction);
            }
            GkVector3d q;
            const long evaluated = g->EvaluatePoint(t, q);
            if (evaluated != 1000)
                GK_SKETCH_REPORT(evaluated);
            point->SetPoint(q, 0);
            moved = 1;
            return 1000;
        }
        return 1000;
    });
}

void GkSketchPoint::ScaleDerivative(const GkAxis2Placement& placement, const GkVector3d& scale, int& changed)
{
    changed = 0;
    gksk_Guarded(__LINE__, [&]() {
        const GkVector3d o = placement.GetOrigin();
        // Scales about the placement's origin but along the world axes, as the placement's own
        // axes are not used.
        auto scaled = [&](const GkVector3d& p) {
            const GkVector3d v = p - o;
            return o + GkVector3d(scale.x * v.x, scale.y * v.y, scale.z * v.z);
        };
        // The test is numeric, so the point type values from 3 to 8 have to stay together as the
        // handle types.
        const int handle = m_pointType >= 3 && m_pointType <= 8;
        if (handle) {
            for (unsigned long i = 0; i < m_curves.GetSize(); ++i) {
                const GkSketchCurve* c = m_curves[i];
                if (c->m_curveType != GK_SCT_POINT)
                    continue;
                if (m_pointType == GK_SPT_IN_TANGENT) {
                    const GkSketchPoint* out = GetAssocBezierPoint(GK_SPT_OUT_TANGENT, nullptr);
                    // If the opposite tangent has flag 1 set, this one is left alone and changed
                    // stays 0.
                    if (out && out->TestFlag(1))
                        return;
                }
                if (!c->m_points.GetSize())
                    return;
                const GkVector3d a = c->m_points[0]->m_position;
                // The anchor stays where it is and the offset from it is scaled. With the origin
                // at 0, scale 2, anchor x = 1 and handle x = 3, the result is 6 - 2 + 1 = 5, so
                // the offset grows from 2 to 4.
                SetPoint(scaled(m_position) - scaled(a) + a, 0);
                changed = 1;
                return;
            }
            return;
        }
        const GkVector3d n = scaled(m_position);
        if (n.DistanceBetween(m_position) > 1e-12) {
            changed = 1;
            // The returned status is not consulted; moved alone decides whether the point still
            // has to be placed here.
            int moved = 0;
            if (m_executive)
                m_executive->EditDerivedPoint(this, n, moved);
            if (!moved)
                SetPoint(n, 0);
        }
    });
}
