// Moving sketch points with what hangs on them, and the update operations
// that rebuild geometry afterwards.

#include "GkSketch.h"

#include "GkAxis2Placement.h"
#include "GkCurve.h"
#include "GkSketchInternal.h"
#include "gkgu_tsect.h"

namespace {

// A point without an executive, or an executive without a callback, is passed over in silence, so
// callers can report a move without checks of their own.
void my_Changed(GkSketchExecutive* executive, GkSketchPoint* point)
{
    if (executive && executive->m_callback)
        executive->m_callback->SketchPointEvent(2, executive, point, 0);
}

} // namespace

// The offset line of a curvature offset point of the given side inside a
// handle curve: 0 when the anchor or the side's tangent handle is missing.
int gksk_OffsetLine(const GkSketchCurve* h, unsigned long offsetType, GkVector3d& linePoint, GkVector3d& direction)
{
    if (!h->m_points.GetSize())
        return 0;
    // The out side looks for point types 3 and 4, the other side for 6 and 7. RotateDerivatives
    // relies on the same split, with 3 to 5 on one side and 6 to 8 on the other.
    const unsigned long tangentType = offsetType == GK_SPT_OUT_CURVATURE_OFFSET ? 3 : 6;
    const unsigned long curvatureType = tangentType + 1;
    const GkSketchPoint* anchor = h->m_points[0];
    const GkSketchPoint* tangent = nullptr;
    const GkSketchPoint* curvature = nullptr;
    // Entry 0 is the anchor, so the search starts at 1. The first entry of a type wins over later
    // ones.
    for (unsigned long i = 1; i < h->m_points.GetSize(); ++i) {
        const GkSketchPoint* q = h->m_points[i];
        if (q->m_pointType == tangentType && !tangent)
            tangent = q;
        if (q->m_pointType == curvatureType && !curvature)
            curvature = q;
    }
    if (!tangent)
        return 0;
    const GkVector3d b = anchor->m_position, f = tangent->m_position;
    // The direction is half the vector from anchor to tangent handle and not a unit vector, so a
    // parameter along the line scales with the handle. With the anchor at (0,0,0) and the tangent
    // at (4,0,0), direction and line point are both (2,0,0).
    direction = (f - b) / 2.0;
    linePoint = (f + b) / 2.0;
    // A curvature handle pushes the line to the far side of the anchor by a tenth of the tangent
    // handle's length: with the points above and a curvature handle at (0,1,0) the line point
    // becomes (2,-0.4,0). A curvature handle lying on the anchor gives no direction, and the line
    // stays where it was.
    if (curvature) {
        GkVector3d away = b - curvature->m_position;
        if (away.LengthSquared() > 1e-24 && away.Unitize() == 1000)
            linePoint = linePoint + ((f - b).Length() / 10.0) * away;
    }
    return 1;
}

// Moves the point with its handles; bit 1 of flags also drags the unmarked points of curves that
// end here. m_position keeps the old place until the last step, because everything before it
// measures the move from old to new.
void GkSketchPoint::SetPoint(const GkVector3d& position, int flags)
{
    gksk_Guarded(__LINE__, [&]() {
        const GkVector3d old = m_position;
        // An exact match ends the call before a callback fires. The proportional drag below relies
        // on this for the fixed end, which it asks to move to where it already is.
        if (position.x == old.x && position.y == old.y && position.z == old.z)
            return;
        // The loop walks a copy, so a callback that changes m_curves does not shift the entries
        // under it.
        GkTA<GkSketchCurve*> curves(m_curves);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkSketchCurve* c = curves[i];
            if (c->m_curveType == GK_SCT_POINT) {
                // When this point heads the point curve, its handles shift by the same offset: a
                // move from (1,1,0) to (3,1,0) takes a handle at (2,1,0) to (4,1,0). They are
                // written directly, not through SetPoint, which would treat a tangent handle as
                // dragged and turn the other handles.
                if (m_pointType <= 2 && c->m_points.GetSize() && c->m_points[0] == this) {
                    for (unsigned long k = 1; k < c->m_points.GetSize(); ++k) {
                        GkSketchPoint* q = c->m_points[k];
                        q->m_position = position + (q->m_position - old);
                        my_Changed(m_executive, q);
                    }
                } else if (m_pointType == GK_SPT_OUT_TANGENT || m_pointType == GK_SPT_IN_TANGENT) {
                    // The handle still has its old position here, and RotateDerivatives needs it
                    // to find the angle of the turn.
                    c->RotateDerivatives(this, position);
                }
                continue;
            }
            if (!(flags & 1))
                continue;
            // Proportional drag: the curve turns about its fixed end and
            // scales with the dragged end, when exactly one of its entries is marked.
            const unsigned long n = c->m_points.GetSize();
            // Entries are counted, not points, so a marked point that both opens and closes a
            // curve counts twice and rules the drag out.
            unsigned long marked = 0;
            for (unsigned long k = 0; k < n; ++k)
                marked += c->m_points[k]->TestFlag(1) ? 1 : 0;
            if (marked != 1 || n == 0)
                continue;
            long moving = -1, fixed = -1;
            if (c->m_points[0] == this) {
                moving = 0;
                fixed = (long)n - 1;
            }
            if (c->m_points[n - 1] == this) {
                moving = (long)n - 1;
                fixed = 0;
            }
            // Drops curves that do not end at this point, and curves with a single entry, where
            // both indices are 0.
            if (moving < 0 || moving == fixed)
                continue;
            const GkVector3d a = c->m_points[(unsigned long)moving]->m_position;
            const GkVector3d e = c->m_points[(unsigned long)fixed]->m_position;
            const GkVector3d u = a - e, v = position - e;
            // A zero span has no direction to turn from and would be the divisor of the ratio
            // below. A closed curve with this point at both ends also stops here.
            if (u.LengthSquared() == 0.0)
                continue;
            // The operator is the cross product, so the axis vanishes when old and new span are
            // parallel; the drag then scales without turning.
            GkVector3d axis = u * v;
            int turned = 0;
            double angle = 0.0;
            if (axis.LengthSquared() > 1e-24 && axis.Unitize() == 1000) {
                const long status = axis.CCWAngleBetween(u, v, angle);
                if (status != 1000)
                    GK_SKETCH_REPORT(status);
                else
                    turned = 1;
            }
            // With the fixed end at the origin, the dragged end going from (2,0,0) to (0,4,0)
            // gives ratio 2 and a quarter turn, and a point at (1,0,0) on the curve ends up at
            // (0,2,0).
            const double ratio = v.Length() / u.Length();
            if (ratio == 1.0 && !turned)
                continue;
            GkAxis2Placement rotation;
            if (turned)
                rotation.RotateAboutAxis(angle, axis);
            GkTA<GkSketchPoint*> on(c->m_points);
            for (unsigned long k = 0; k < on.GetSize(); ++k) {
                GkSketchPoint* q = on[k];
                // The marked point is left out of the drag and keeps its place here.
                if (q->TestFlag(1))
                    continue;
                GkVector3d l;
                rotation.TransformVector(q->m_position - e, l);
                if (ratio != 1.0)
                    l = ratio * l;
                // Flags 0 lets the moved point take its own handles along but stops it from
                // starting another proportional drag on the curves it ends.
                q->SetPoint(e + l, 0);
            }
        }
        // The missing executive is reported, yet the move is still carried out.
        if (!m_executive)
            GK_SKETCH_REPORT(1001);
        m_position = position;
        my_Changed(m_executive, this);
    });
}

// Turns the handles of a point curve after one of them is dragged to position. Must run while
// handle still has its old place; entry 0 is the anchor and stays. The handle itself is moved here
// without a notice, which SetPoint sends when it finishes.
void GkSketchCurve::RotateDerivatives(GkSketchPoint* handle, const GkVector3d& position)
{
    gksk_Guarded(__LINE__, [&]() {
        if (!m_points.GetSize())
            return;
        const GkVector3d b = m_points[0]->m_position;
        GkVector3d a = position - b;
        const GkVector3d d = handle->m_position - b;
        // A curve without stored values counts as type 0, for which the other side follows the
        // drag in full.
        const long bezierType = m_longData.GetSize() ? m_longData[0] : 0;
        GkAxis2Placement rotation;
        int turned = 0;
        GkVector3d axis = a * d;
        if (axis.LengthSquared() > 1e-24 && axis.Unitize() == 1000) {
            double angle = 0.0;
            // The angle runs from the old handle direction to the new one, so the rotation about
            // the anchor carries the one onto the other. The curvature handles are turned by it
            // further down.
            const long status = axis.CCWAngleBetween(d, a, angle);
            if (status != 1000)
                GK_SKETCH_REPORT(status);
            else {
                rotation.RotateAboutAxisAtPoint(angle, b, axis);
                turned = 1;
            }
        }
        // The parameters of the offset points along their lines are taken before a handle moves,
        // since those lines are derived from the handles. Where no line or parameter is found the
        // value stays 0, which later puts the offset point on the line point.
        double t5 = 0.0, t8 = 0.0;
        for (unsigned long i = 1; i < m_points.GetSize(); ++i) {
            const GkSketchPoint* q = m_points[i];
            if (q->m_pointType != GK_SPT_OUT_CURVATURE_OFFSET && q->m_pointType != GK_SPT_IN_CURVATURE_OFFSET)
                continue;
            GkVector3d linePoint, direction;
            double s = 0.0;
            if (gksk_OffsetLine(this, q->m_pointType, linePoint, direction) &&
                gkgu_LineClosestPoint(linePoint, direction, q->m_position, s) == 1000)
                (q->m_pointType == GK_SPT_OUT_CURVATURE_OFFSET ? t5 : t8) = s;
        }
        const unsigned long dragged = handle->m_pointType;
        // With type 4 a drag on one side leaves the three handle types of the other side alone.
        // With type 5 both sides are left alone, and just the dragged handle moves.
        const int inAlone = (dragged == GK_SPT_OUT_TANGENT && bezierType == 4) || bezierType == 5;
        const int outAlone = (dragged == GK_SPT_IN_TANGENT && bezierType == 4) || bezierType == 5;
        for (unsigned long i = 1; i < m_points.GetSize(); ++i) {
            GkSketchPoint* q = m_points[i];
            const unsigned long type = q->m_pointType;
            // Tested before the skip below, so the dragged handle moves for type 5 too.
            if (q == handle) {
                q->m_position = position;
                continue;
            }
            if ((inAlone && type >= 6 && type <= 8) || (outAlone && type >= 3 && type <= 5))
                continue;
            if (type == GK_SPT_OUT_TANGENT || type == GK_SPT_IN_TANGENT) {
                // Types 2 and 6 keep the opposite handle's own length: with the dragged handle at
                // (2,0,0) from the anchor and an opposite handle of length 1, the latter goes to
                // (-1,0,0); other types would put it at (-2,0,0). The length test prevents a
                // division by zero.
                if ((bezierType == 2 || bezierType == 6) && a.Length() > 1e-12)
                    a = ((q->m_position - b).Length() / a.Length()) * a;
                q->m_position = b - a;
                my_Changed(m_executive, q);
            } else if (type == GK_SPT_OUT_CURVATURE_OFFSET || type == GK_SPT_IN_CURVATURE_OFFSET) {
                GkVector3d linePoint, direction;
                // The line is derived from the points as they now stand, so handles earlier in the
                // list already count with their new places. The saved parameter then restores the
                // offset point's relative place on it.
                if (!gksk_OffsetLine(this, type, linePoint, direction))
                    continue;
                q->m_position = linePoint + (type == GK_SPT_OUT_CURVATURE_OFFSET ? t5 : t8) * direction;
                my_Changed(m_executive, q);
            } else if (type == GK_SPT_OUT_CURVATURE || type == GK_SPT_IN_CURVATURE) {
                if (turned) {
                    GkVector3d moved;
                    rotation.TransformPoint(q->m_position, moved);
                    q->m_position = moved;
                }
                my_Changed(m_executive, q);
            }
        }
    });
}

// Gives the same line as gksk_OffsetLine, with the handles looked up for the given curve and a
// status returned. For a point that is not a curvature offset it returns 1000 and leaves both
// outputs untouched.
long GkSketchPoint::GetAccelOffsetPointAndDeriv(GkVector3d& linePoint, GkVector3d& lineDirection,
                                                const GkSketchCurve* curve)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        const GkSketchPoint* anchor = GetAssocBezierPoint(0, curve);
        if (!anchor) {
            GK_SKETCH_REPORT(1006);
            return 1006;
        }
        const GkVector3d b = anchor->m_position;
        auto shift = [&](const GkSketchPoint* f, const GkSketchPoint* c) {
            const GkVector3d fp = f->m_position;
            lineDirection = (fp - b) / 2.0;
            linePoint = (fp + b) / 2.0;
            if (c) {
                GkVector3d away = b - c->m_position;
                if (away.LengthSquared() > 1e-24 && away.Unitize() == 1000)
                    linePoint = linePoint + ((fp - b).Length() / 10.0) * away;
            }
        };
        if (m_pointType == GK_SPT_IN_CURVATURE_OFFSET) {
            const GkSketchPoint* f = GetAssocBezierPoint(GK_SPT_IN_TANGENT, curve);
            if (!f) {
                GK_SKETCH_REPORT(1006);
                return 1006;
            }
            const GkSketchPoint* c = GetAssocBezierPoint(GK_SPT_IN_CURVATURE, curve);
            // The unshifted line is written first, so the outputs are filled even when the missing
            // curvature handle makes the call return 1006.
            shift(f, nullptr);
            if (!c) {
                GK_SKETCH_REPORT(1006);
                return 1006;
            }
            shift(f, c);
            return 1000;
        }
        if (m_pointType == GK_SPT_OUT_CURVATURE_OFFSET) {
            // This side accepts missing handles: no tangent leaves the outputs as they were, no
            // curvature handle gives the unshifted line, and both return 1000.
            const GkSketchPoint* f = GetAssocBezierPoint(GK_SPT_OUT_TANGENT, curve);
            if (!f)
                return 1000;
            shift(f, GetAssocBezierPoint(GK_SPT_OUT_CURVATURE, curve));
        }
        return 1000;
    });
}

// Rebuilds the curves at this point apart from except, which a curve passes as itself when its own
// rebuild has moved the point. The status of a single curve is not handed on.
long GkSketchPoint::UpdateCurves(const GkContext& context, GkSketchCurve* except)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchCurve*> curves(m_curves);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            unsigned long at = 0;
            // A curve that went meanwhile has left this point's list.
            if (curves[i] != except && m_curves.FindElement(curves[i], at))
                curves[i]->UpdateCurve(context);
        }
        return 1000;
    });
}

// Rebuilds in three rounds: curves other than mirrors, then points, then mirrors. A failing curve
// is reported and the round goes on, while a failing point ends the call before the mirrors.
long GkSketchExecutive::UpdateCurves(const GkContext& context, int constructionOnly)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (constructionOnly) {
            GkSketchCurve* c = GetConstructionCurve();
            if (!c)
                return 1000;
            // The arc built for a fillet takes its start direction from the point before it, so
            // the previous curve is brought up to date first.
            if (c->m_curveType == GK_SCT_FILLET) {
                double parameter = 0.0;
                int same = 0;
                GkSketchCurve* previous = c->GetPreviousSketchCurve(parameter, same);
                if (previous)
                    previous->UpdateCurve(context);
            }
            const long status = c->UpdateCurve(context);
            if (status != 1000)
                GK_SKETCH_REPORT(status);
            return 1000;
        }
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GetSketchCurves(curves, 0);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            if (curves[i]->m_curveType == GK_SCT_MIRROR)
                continue;
            const long status = curves[i]->UpdateCurve(context);
            if (status != 1000)
                GK_SKETCH_REPORT(status);
        }
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GetSketchPoints(points, 0);
        for (unsigned long i = 0; i < points.GetSize(); ++i) {
            const long status = points[i]->UpdatePoint(context);
            if (status != 1000) {
                GK_SKETCH_REPORT(status);
                return status;
            }
        }
        GkTA<GkSketchCurve*> orphans(0, nullptr, 0);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            if (curves[i]->m_curveType != GK_SCT_MIRROR)
                continue;
            const long status = curves[i]->UpdateCurve(context);
            if (status != 1000)
                GK_SKETCH_REPORT(status);
            if (!curves[i]->NumberReferenceCurves())
                orphans.Add(curves[i]);
        }
        // Deletion waits until the loop over curves has ended, because that loop still reads the
        // entries. An orphan that has left the executive in the meantime is skipped by its pointer
        // alone.
        for (unsigned long i = 0; i < orphans.GetSize(); ++i) {
            if (!ContainsCurve(orphans[i]))
                continue;
            // Cleared before the delete, or the executive would keep a pointer to a destroyed
            // curve.
            if (m_constructionCurve == orphans[i])
                m_constructionCurve = nullptr;
            delete orphans[i];
        }
        return 1000;
    });
}
