// Building curves point by point: the construction curve and point, commits,
// snapping and the undo of the last point.

#include "GkSketch.h"

#include "GkCurve.h"
#include "GkSketchInternal.h"

// Returns the first existing point within tolerance, not the nearest, and creates one only if none
// matches. A new point is not put on a curve here.
GkSketchPoint* GkSketchExecutive::AddOrSnapPoint(const GkVector3d& position)
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchPoint* {
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GetSketchPoints(points, 0);
        // The tolerance grows with the coordinates: a largest dimension of 99 gives 1e-4. The
        // comparison below uses squares on both sides.
        const double tolerance = 1e-6 * (1.0 + position.GetMaxDimension());
        for (unsigned long i = 0; i < points.GetSize(); ++i) {
            GkSketchPoint* p = points[i];
            if (p->m_position.DistanceBetweenSquared(position) < tolerance * tolerance) {
                // Snapping means a corner may form here, so with automatic filleting on, the
                // existing point takes the current radius and corner type.
                if (m_autoFillet) {
                    p->SetCornerRadius(m_autoFilletRadius);
                    p->SetCornerType(m_autoFilletCornerType);
                }
                return p;
            }
        }
        GkSketchPoint* p = new (this) GkSketchPoint(this);
        if (p)
            p->SetPoint(position, 0);
        return p;
    });
}

long GkSketchExecutive::SetPoints(const GkTA<GkVector3d>& positions, int selectionFlag)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GetSketchPoints(points, selectionFlag);
        // The sizes are compared before anything moves, so a mismatch leaves all points in place.
        // Positions must follow the order of GetSketchPoints for the same flag.
        if (points.GetSize() != positions.GetSize()) {
            GK_SKETCH_REPORT(1001);
            return 1001;
        }
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            points[i]->SetPoint(positions[i], 0);
        return 1000;
    });
}

// Keeps a single provisional point in m_constructionPoint: the first call creates it and later
// calls move and retype it. A point being set as a leaving tangent is also taken off its curve and
// turned into a handle of the point before it.
long GkSketchExecutive::AddOrUpdateConstPoint(const GkVector3d& position, GkSketchPointType pointType)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (m_constructionPoint) {
            if (m_constructionPoint->m_pointType != (unsigned long)pointType)
                m_constructionPoint->m_pointType = (unsigned long)pointType;
            m_constructionPoint->SetPoint(position, 0);
        } else {
            GkSketchPoint* p = new (this) GkSketchPoint(this);
            if (!p)
                return 1000;
            p->m_pointType = (unsigned long)pointType;
            p->SetPoint(position, 0);
            GkSketchCurve* curve = GetConstructionCurve();
            int closed = 0;
            // If the curve is full or absent, the point joins no curve but still becomes the
            // provisional one.
            if (curve && curve->CanTakeMorePoints(closed))
                curve->AddSketchPoint(p);
            m_constructionPoint = p;
        }
        GkSketchPoint* point = m_constructionPoint;
        if (pointType == GK_SPT_FREE) {
            GkTA<GkSketchCurve*> curves(point->m_curves);
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                if (curves[i]->m_curveType == GK_SCT_BEZIER)
                    SetBezierPointTypes(point, nullptr, curves[i], GK_BPT_CORNER);
        }
        if (pointType == GK_SPT_OUT_TANGENT) {
            int handle = 0;
            GkSketchCurve* detached = nullptr;
            GkSketchPoint* previous = nullptr;
            // RemoveCurve changes the point's own curve list, so the loop walks a copy.
            GkTA<GkSketchCurve*> curves(point->m_curves);
            for (unsigned long i = 0; i < curves.GetSize(); ++i) {
                if (curves[i]->m_curveType == GK_SCT_POINT) {
                    // Finding a handle curve means an earlier call already built it, so moving the
                    // point again does not create a second one.
                    handle = 1;
                    continue;
                }
                // The preceding point is looked up while this point is still on the curve, because
                // it becomes the anchor of the handle.
                previous = point->GetPreviousSketchPoint(nullptr);
                point->RemoveCurve(curves[i]);
                detached = curves[i];
            }
            if (!handle && previous && detached) {
                GkSketchCurve* h = new (this) GkSketchCurve(GK_SCT_POINT, GK_SKC_SUPPORT, this);
                h->AddLongValue(1);
                // The anchor goes in first. GetSketchPointsDerivs starts at index 1 when it looks
                // for handles, so this order matters.
                h->AddSketchPoint(previous);
                SetBezierPointTypes(previous, nullptr, detached, GK_BPT_NONE);
                h->AddSketchPoint(point);
                detached->ReferenceCurve(h);
                GkSketchPoint* opposite = new (this) GkSketchPoint(this);
                opposite->m_pointType = GK_SPT_IN_TANGENT;
                // Mirrors the handle through the anchor: anchor (2, 0, 0) and handle (3, 1, 0)
                // give (1, -1, 0). Both sides then yield the same tangent, (3, 3, 0).
                opposite->SetPoint(2.0 * previous->m_position - point->m_position, 0);
                h->AddSketchPoint(opposite);
                PushBackLastSketchCurve();
            }
        }
        return 1000;
    });
}

long GkSketchExecutive::CreateOrAddCurve(GkSketchCurveType curveType, GkSKCClassType classType,
                                         const GkTA<long>& longValues, const GkTA<double>& doubleValues)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkSketchCurve* taken = GetConstructionCurve();
        const unsigned long takenPoints = taken ? taken->m_points.GetSize() : 0;
        // A complete curve of another type is committed first, with its provisional point detached
        // but kept to start the next curve. An incomplete one is retyped further down instead.
        if (taken && taken->m_curveType != curveType && !taken->NeedsMorePoints())
            CommitConstructCurve(1, 0);
        // Uses the point count taken before the commit, since the commit can detach a point or let
        // go of the curve.
        if (curveType == GK_SCT_CIRCLE || (curveType == GK_SCT_PIECE && taken && takenPoints == 3))
            m_newChain = 1;
        const int accepted = (curveType >= 0 && curveType <= 5) || (curveType >= 7 && curveType <= 15) ||
                             curveType == GK_SCT_SPAN_ARC;
        if (!accepted) {
            GK_SKETCH_REPORT(1001);
            return 1001;
        }
        GkSketchCurve* curve = GetConstructionCurve();
        if (!curve) {
            curve = new (this) GkSketchCurve(curveType, classType, this);
            if (!curve)
                return 1002;
            m_constructionCurve = curve;
            // A new chain starts from the provisional point alone, and the flag is used up.
            // Otherwise the curve first takes the last point, so that it shares an end with its
            // predecessor, except for the four types tested below.
            if (m_newChain) {
                m_newChain = 0;
                if (m_constructionPoint)
                    curve->AddSketchPoint(m_constructionPoint);
            } else if (m_constructionPoint) {
                GkSketchPoint* last = GetLastPointOnCurve();
                if (!last)
                    last = m_lastPoint;
                if (!last) {
                    GK_SKETCH_REPORT(1001);
                    return 1001;
                }
                const GkSketchCurveType type = curve->m_curveType;
                if (type != GK_SCT_CIRCLE && type != GK_SCT_APPROXIMATED_2 && type != GK_SCT_POINT &&
                    type != GK_SCT_PIECE)
                    curve->AddSketchPoint(last);
                curve->AddSketchPoint(m_constructionPoint);
            }
        }
        if (curve->m_curveType != curveType) {
            curve->SetCurveType(curveType);
            ResetPointIndices(curve);
        }
        // Both value lists are replaced on every successful call, also when the curve already
        // existed.
        curve->m_longData = longValues;
        curve->m_doubleData = doubleValues;
        return 1000;
    });
}

// Fixes the provisional point, either as it stands or merged into the given existing point. If the
// curve can then take no more points, it is committed too.
long GkSketchExecutive::CommitConstructPoint(GkSketchPoint* point)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        m_previousPoint = m_lastPoint;
        m_lastPoint = m_constructionPoint;
        GkSketchCurve* curve = GetConstructionCurve();
        if (point && m_constructionPoint) {
            const unsigned long n = curve ? curve->m_points.GetSize() : 0;
            // Choosing the point just before the provisional one adds nothing: with A, B, C on the
            // curve and B given, C is taken off and A, B remain. The curve is not committed here.
            if (n >= 2 && curve->m_points[n - 1] == m_constructionPoint && curve->m_points[n - 2] == point) {
                m_constructionPoint->RemoveCurve(curve);
                m_lastPoint = m_previousPoint = m_constructionPoint = nullptr;
                return 1000;
            }
            m_lastPoint = point;
            // The member is cleared before the replacement, so it no longer refers to the point
            // being merged away.
            GkSketchPoint* merged = m_constructionPoint;
            m_constructionPoint = nullptr;
            ReplaceSketchPoint(point, merged);
        }
        m_constructionPoint = nullptr;
        curve = GetConstructionCurve();
        if (!curve)
            return 1000;
        int closed = 0;
        if (curve->CanTakeMorePoints(closed)) {
            m_newChain = 0;
            return 1000;
        }
        // The closed flag is passed on as finish, so a closed curve also ends the chain. The
        // provisional point is already cleared, so nothing needs detaching.
        const long status = CommitConstructCurve(0, closed);
        if (status != 1000) {
            GK_SKETCH_REPORT(status);
            return status;
        }
        return 1000;
    });
}

// With detach the provisional point leaves the curve, and with finish the chain ends as well. What
// remains is updated, then trimmed, blended or given corner data as the settings ask.
long GkSketchExecutive::CommitConstructCurve(int detach, int finish)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkSketchCurve* curve = GetConstructionCurve();
        if (!curve)
            return 1000;
        if (detach && m_constructionPoint) {
            m_constructionPoint->RemoveCurve(curve);
            if (finish) {
                GkSketchPoint* p = m_constructionPoint;
                m_constructionPoint = nullptr;
                RemoveUnReferencedSKPoint(p);
            }
        }
        // This test comes after the detachment, which may have left too few points. Such a curve
        // is removed and the call still succeeds.
        if (curve->NeedsMorePoints()) {
            RemoveConstructCurve();
            curve = nullptr;
        }
        if (finish) {
            m_constructionPoint = nullptr;
            m_newChain = 1;
        }
        if (curve) {
            const GkContext* context = GetContext();
            if (!context) {
                GK_SKETCH_REPORT(1006);
                return 1006;
            }
            long status = curve->UpdateCurve(*context);
            if (status != 1000) {
                GK_SKETCH_REPORT(status);
                return status;
            }
            // Starts as 1, so blending and corner data are skipped unless AutoTrimCurve clears it.
            // Corner data therefore needs m_autoTrim set and m_autoBlend off.
            int untrimmed = 1;
            if (m_autoTrim || m_autoBlend) {
                status = AutoTrimCurve(curve, 0, untrimmed);
                if (status != 1000) {
                    GK_SKETCH_REPORT(status);
                    return status;
                }
            }
            if (!untrimmed && m_autoBlend) {
                status = my_Blend(curve);
                if (status != 1000)
                    return status;
            } else if (!untrimmed && m_autoFillet) {
                GkTA<GkSketchPoint*> unique(0, nullptr, 0);
                curve->GetUniqueSketchPoints(unique);
                if (unique.GetSize()) {
                    GkSketchPoint* ends[2] = {unique[0], unique[unique.GetSize() - 1]};
                    for (int e = 0; e < 2; ++e) {
                        ends[e]->m_cornerType = m_autoFilletCornerType;
                        ends[e]->m_pointData.x = m_autoFilletRadius;
                    }
                }
            }
        }
        // The error returns above skip this line, so after a failed update, trim or blend the
        // curve is still the construction curve.
        m_constructionCurve = nullptr;
        return 1000;
    });
}

long GkSketchExecutive::my_Blend(GkSketchCurve* curve)
{
    GkTA<GkSketchPoint*> unique(0, nullptr, 0);
    curve->GetUniqueSketchPoints(unique);
    const unsigned long n = unique.GetSize();
    if (!n || unique[0] == unique[n - 1])
        return 1000;
    // Both ends must be shared with another curve, otherwise there is nothing to blend to and the
    // curve stays unchanged.
    if (unique[0]->m_curves.GetSize() <= 1 || unique[n - 1]->m_curves.GetSize() <= 1)
        return 1000;
    // Only the two ends survive. Each inner point leaves the curve first and is then dropped if
    // nothing else refers to it.
    for (unsigned long i = 1; i + 1 < n; ++i) {
        unique[i]->RemoveCurve(curve);
        RemoveUnReferencedSKPoint(unique[i]);
    }
    curve->SetCurveType(GK_SCT_BLEND);
    // In the layout my_Connector reads, this means fair blending on, one derivative matched at
    // each end and both magnitudes 1, which puts the handles at 1/3.5 of the end tangents.
    curve->m_longData.ReSet();
    curve->m_longData.Add(1);
    curve->m_longData.Add(1);
    curve->m_longData.Add(1);
    curve->m_doubleData.ReSet();
    curve->m_doubleData.Add(1.0);
    curve->m_doubleData.Add(1.0);
    const GkContext* context = GetContext();
    const long status = context ? curve->UpdateCurve(*context) : 1006;
    if (status != 1000) {
        GK_SKETCH_REPORT(status);
        return status;
    }
    return 1000;
}

long GkSketchExecutive::RemoveLastPoint(const GkContext&)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkSketchPoint* doomed = nullptr;
        GkSketchPoint* next = nullptr;
        if (m_constructionPoint) {
            doomed = m_constructionPoint;
            // The neighbour is read before the deletion, as it is to become the provisional point.
            next = doomed->GetPreviousSketchPoint(nullptr);
        } else {
            if (!m_pointList->GetList())
                return 1000;
            doomed = GetLastPoint();
        }
        if (doomed == next)
            next = nullptr;
        delete doomed;
        // The deletion may have taken the neighbour along, so it is kept only if the sketch still
        // contains it.
        m_constructionPoint = next && ContainsPoint(next) ? next : nullptr;
        GkSketchCurve* curve = GetConstructionCurve();
        // When the construction curve has run out of points it is deleted, and building resumes on
        // the last curve of the new provisional point, if it has one.
        if (curve && !curve->m_points.GetSize()) {
            m_constructionCurve = nullptr;
            delete curve;
            if (m_constructionPoint && m_constructionPoint->m_curves.GetSize())
                m_constructionCurve =
                    m_constructionPoint->m_curves[m_constructionPoint->m_curves.GetSize() - 1];
        }
        return 1000;
    });
}
