// Single-curve intersections from the caller's data: the curve through given
// points, and the curve of two offset surfaces following a radius law.

#include "GkSurfaceIntersectorInternal.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkFilletLaw.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_error.h"

using namespace gkssi;

namespace {

// Set only while DoPointIntersection runs its completing pass (the kernel
// runs on the caller's thread).
int bInsideMe = 0;

// Takes the single curve of an array out as a B-spline curve; the array
// entry is cleared so that the array's guard leaves the curve alone.
GkBSplineCurve* my_take_single(GkTA<GkCurve*>& curves)
{
    // Refuses unless there is exactly one curve, present and of the expected kind. A refused array
    // is left as it was, so its guard still deletes the contents; a curve that is returned belongs
    // to the caller.
    if (curves.GetSize() != 1 || !curves[0] || !curves[0]->IsKindOf(14033))
        return nullptr;
    GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(curves[0]);
    curves[0] = nullptr;
    return curve;
}

// On every return of the point intersection: the caller's records are
// unlinked from the intersector's lists and no longer designated, so that no
// list of the intersector outlives them.
struct CallerRecordRelease {
    // Both members are references, so the intersector and the array must outlive this object.
    GkSurfaceIntersector& ssi;
    const GkTA<GkTsectPnt*>& points;
    CallerRecordRelease(GkSurfaceIntersector& s, const GkTA<GkTsectPnt*>& p) : ssi(s), points(p) {}
    ~CallerRecordRelease()
    {
        for (unsigned long i = 0; i < points.GetSize(); ++i) {
            GkTsectPnt* record = points[i];
            if (!record)
                continue;
            GkTList<GkTsectPnt>* lists[3] = {&ssi.m_lThroughPoints, &ssi.m_lStartPoints, &ssi.m_lCurvePoints};
            for (int l = 0; l < 3; ++l) {
                // Membership is checked by address before Remove is called, since a record may be
                // in none of the three lists.
                GkTsectPnt* first = lists[l]->GetFirstNode();
                GkTsectPnt* q = first;
                while (q) {
                    if (q == record) {
                        lists[l]->Remove(record);
                        break;
                    }
                    q = q->m_pNext;
                    // The links may run in a ring, so coming back to the first node ends the
                    // search as a null link does.
                    if (q == first)
                        break;
                }
            }
            if (ssi.m_pEndPoint == record)
                ssi.m_pEndPoint = nullptr;
            if (ssi.m_pLoopClosePoint == record)
                ssi.m_pLoopClosePoint = nullptr;
        }
    }
};

} // namespace

// Traces one curve from the first point, through or up to the others, and returns it with its two
// parameter curves, which the caller then owns. If the last point was not reached, a nested call
// traces from the curve's end to that point and the pieces are joined. Return 1000 does not
// promise a curve: the outputs can still be null.
long GkSurfaceIntersector::DoPointIntersection(const GkContext& context, const GkTA<GkTsectPnt*>& points,
                                               int extendStart, int extendEnd, const GkVector3d* startDirection,
                                               const double* tolerance, const double* angleTolerance,
                                               GkBSplineCurve*& curve3d, GkBSplineCurve*& uvCurve1,
                                               GkBSplineCurve*& uvCurve2, GkTsectCurveType& type, double& value)
{
    curve3d = nullptr;
    uvCurve1 = nullptr;
    uvCurve2 = nullptr;
    m_dMarchSign = 1.0;
    unsigned long const n = points.GetSize();
    if (n == 0) {
        GKSSI_REPORT(1001);
        return 1001;
    }
    // The records are checked for null before the first one is written to.
    for (unsigned long i = 0; i < n; ++i)
        if (!points[i]) {
            GKSSI_REPORT(1006);
            return 1006;
        }
    CallerRecordRelease release(*this, points);

    if (m_bAllowCurveCrossSeam) {
        // The periodic flags are filled in here only for a directed trace of two or more points
        // without extension. If no flag is set by then, crossing a seam has no meaning and is
        // switched off.
        if (!extendStart && !extendEnd && startDirection && n >= 2) {
            for (int s = 0; s < 2; ++s) {
                if (m_pSurfaces[s]->IsPeriodic(m_sDomains[s], 0))
                    m_bPeriodicU[s] = 1;
                if (m_pSurfaces[s]->IsPeriodic(m_sDomains[s], 1))
                    m_bPeriodicV[s] = 1;
            }
        }
        if (!m_bPeriodicU[0] && !m_bPeriodicU[1] && !m_bPeriodicV[0] && !m_bPeriodicV[1])
            m_bAllowCurveCrossSeam = 0;
    }
    if (tolerance)
        m_dTolerance = *tolerance;
    if (angleTolerance)
        m_dAngleTolerance = *angleTolerance;
    m_pContext = &context;
    my_unlink_all(m_lThroughPoints);
    my_unlink_all(m_lStartPoints);

    for (unsigned long i = 0; i < n; ++i) {
        GkTsectPnt& P = *points[i];
        P.m_lPointType = GK_TPT_UNCLASSIFIED;
        // Negative means not yet reached. The completing pass at the end tests the last record for
        // this mark, so it must be set before tracing.
        P.m_dArcLength = -1.0;
        GkTsectPnt direction;
        GkTsectPnt* previous = nullptr;
        // The caller's direction is handed over as the tangent of a made-up previous point, and
        // only for the first record.
        if (i == 0 && startDirection) {
            direction.m_vTangent = *startDirection;
            previous = &direction;
        }
        GkVector2d uv[2] = {P.m_vUV[0][0], P.m_vUV[1][0]};
        if (ComputePointValues(uv, P, previous, nullptr) != 1000) {
            GKSSI_REPORT(1001);
            return 1001;
        }
        if (i == 0) {
            GkTsectPnt* copy = NewPoint();
            if (!copy)
                return 1002;
            *copy = P;
            // The march starts from a copy, because the start's tangents may be reversed, snapped
            // or moved over a seam below. The assignment also copied the links, which must be
            // cleared before the copy enters a list.
            copy->m_pNext = copy->m_pPrev = nullptr;
            AddStartPoint(*copy);
            P.m_dArcLength = 0.0;
            // With three points, a start direction and no extension at the end, the first is the
            // start, the second a through point and the third the end point. Without a direction
            // the third is a through point too, and the start copy serves to detect a closed loop.
            if (!startDirection || n == 1)
                m_pLoopClosePoint = copy;
        } else if (i == n - 1 && startDirection && !extendEnd) {
            m_pEndPoint = &P;
        } else {
            AddThroughPoint(P);
        }
    }

    GkTsectPnt* start = m_lStartPoints.GetLastNode();
    if (!start) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    m_lStartPoints.Remove(start);
    m_dMarchSign = 1.0;
    if (m_dExtensionDistance > 0.0 && extendEnd && !m_pEndPoint)
        m_bStopAtLastThroughPoint = 1;

    if (startDirection) {
        GkVector3d unit = *startDirection;
        // The raw product is a cheap first test; the second uses the unit direction, so the length
        // of the caller's vector does not decide. For direction (-2, 0, 0) and tangent (1, 0, 0)
        // the products are -2 and -1, and the start is turned round. The space tangent, both
        // parameter tangents and the march sign must change together.
        if (startDirection->Dot(start->m_vTangent) < -1e-12 && unit.Unitize() == 1000 &&
            unit.Dot(start->m_vTangent) < -1e-12) {
            start->m_vTangent = start->m_vTangent * -1.0;
            start->m_vUV[0][1] = start->m_vUV[0][1] * -1.0;
            start->m_vUV[1][1] = start->m_vUV[1][1] * -1.0;
            m_dMarchSign = -1.0;
        }
        // On a box boundary a parameter tangent that is nearly along an edge is snapped to it
        // before the seam test looks at the start.
        for (int s = 0; s < 2; ++s)
            if (m_sDomains[s].IsPoint2dOnBoundary(start->m_vUV[s][0], 1e-11))
                my_snap_vector_to_hor_ver(m_sDomains[s], m_bPeriodicU[s], m_bPeriodicV[s], start->m_vUV[s][0],
                                          start->m_vUV[s][1], 1e-11);
        TestAndCrossSeam(*start);
    }

    GkTA<GkCurve*> local3d(context), localUV1(context), localUV2(context);
    GkTA<GkTsectCurveType> localTypes(context);
    GkTA<double> localValues(context);
    GkObjsDelete<GkCurve*> guard3d(&local3d), guardUV1(&localUV1), guardUV2(&localUV2);

    if (TraceCurve(*start, local3d) == 1000) {
        // Extending backwards reuses the collected points: turn them round, march from the start
        // again, turn them back. The sign is negated rather than set, because a reversed start
        // already has -1.0; it then goes to 1.0 and back to -1.0.
        if (extendStart && !m_bCurveClosed && m_lCurvePoints.GetFirstNode()) {
            if (m_dExtensionDistance > 0.0 && !m_pEndPoint)
                m_bStopAtLastThroughPoint = 1;
            GKSSI_TRY(ReverseCurveDirection());
            m_dMarchSign = -m_dMarchSign;
            GKSSI_TRY(TraceCurve(*start, local3d));
            GKSSI_TRY(ReverseCurveDirection());
            m_dMarchSign = -m_dMarchSign;
        }
        GKSSI_TRY(FlushCurve(local3d, localUV1, localUV2, localTypes, localValues));
    } else {
        // A failed trace is not returned as a status. Its points are dropped and nothing is
        // flushed.
        my_unlink_all(m_lCurvePoints);
    }

    // The three curves leave their arrays here; whatever remains in the arrays is deleted by the
    // guards.
    curve3d = my_take_single(local3d);
    uvCurve1 = my_take_single(localUV1);
    uvCurve2 = my_take_single(localUV2);
    if (localValues.GetSize() == 1)
        value = localValues[0];
    if (localTypes.GetSize() == 1)
        type = localTypes[0];

    if (m_bSeamCrossed)
        return 1000;

    GkTsectPnt* lastRecord = points[n - 1];
    // The completing pass needs all three curves and a last record still marked as not reached. A
    // single point was given arc length 0.0 above and so does not start it. The flag bInsideMe
    // limits the nesting to one level.
    if (curve3d && lastRecord->m_dArcLength < 0.0 && !bInsideMe && uvCurve1 && uvCurve2) {
        GkExtent1d const I = curve3d->GetNaturalInterval();
        GkTsectPnt T;
        GkVector3d a, b;
        GKSSI_TRY(uvCurve1->EvaluatePoint(I.GetMax(), a));
        GKSSI_TRY(uvCurve2->EvaluatePoint(I.GetMax(), b));
        T.m_vUV[0][0] = GkVector2d(a.x, a.y);
        T.m_vUV[1][0] = GkVector2d(b.x, b.y);
        // The nested call works on this same object, so the lists are emptied first. T is a local
        // record; the nested call's release unlinks it again before it goes out of scope.
        my_unlink_all(m_lCurvePoints);
        my_unlink_all(m_lStartPoints);
        my_unlink_all(m_lThroughPoints);
        GkTsectPnt* pairBuffer[2] = {&T, lastRecord};
        GkTA<GkTsectPnt*> pair(2, pairBuffer, 2);
        GkBSplineCurve* J3 = nullptr;
        GkBSplineCurve* J1 = nullptr;
        GkBSplineCurve* J2 = nullptr;
        GkTsectCurveType secondType = 0;
        double secondValue = 0.0;
        long status;
        {
            GkTemporaryChangeValue<int> inside(bInsideMe, 1);
            status = DoPointIntersection(*m_pContext, pair, extendStart, extendEnd, startDirection, tolerance,
                                         angleTolerance, J3, J1, J2, secondType, secondValue);
        }
        GkTA<GkBSplineCurve*> seconds(0, nullptr, 0);
        seconds.Add(J3);
        seconds.Add(J1);
        seconds.Add(J2);
        // The second pieces are joined by reference and stay owned here, so the guard deletes them
        // on every return below.
        GkObjsDelete<GkBSplineCurve*> secondsGuard(&seconds);
        if (status != 1000) {
            GKSSI_REPORT(status);
            return status;
        }
        if (!J3)
            return 1000;
        // Pieces on different sides of a seam are not joined. The first piece is deleted and the
        // outputs cleared, so the caller gets no dangling pointers with the error.
        if (m_bSeamCrossed) {
            delete curve3d;
            delete uvCurve1;
            delete uvCurve2;
            curve3d = uvCurve1 = uvCurve2 = nullptr;
            GKSSI_REPORT(1001);
            return 1001;
        }
        GkVector3d endPoint, startPoint;
        GKSSI_TRY(curve3d->EvaluatePoint(I.GetMax(), endPoint));
        GKSSI_TRY(J3->EvaluatePoint(J3->GetNaturalInterval().GetMin(), startPoint));
        // The pieces are joined only if they meet within tolerance; otherwise the first piece is
        // returned alone. Type and value are those of the first piece in both cases.
        if ((endPoint - startPoint).Length() < m_dTolerance) {
            GKSSI_TRY(curve3d->JoinWith(1, *J3, 0, 1));
            if (J1)
                GKSSI_TRY(uvCurve1->JoinWith(1, *J1, 0, 1));
            if (J2)
                GKSSI_TRY(uvCurve2->JoinWith(1, *J2, 0, 1));
        }
        return 1000;
    }
    return 1000;
}

// Finds the point at guide parameter t where both offset surfaces meet the given plane. The law's
// first value times a surface's factor is its offset distance: value 2 with factor -1 sets -2.
// This changes the surfaces themselves, and the distances stay set after the return.
long GkSurfaceIntersector::EvaluateLawPoint(double t, const GkVector2d& guess1, const GkVector2d& guess2,
                                            const GkFilletLaw& law, int reversed, const GkExtent1d& guideExtent,
                                            double* offsetFactors, const GkVector3d& planePoint,
                                            const GkVector3d& planeNormal, double&, GkVector2d* uv)
{
    double v[3] = {0.0, 0.0, 0.0};
    GKSSI_TRY(law.Evaluate(t, guideExtent, reversed, v));
    if (!m_pSurfaces[0]->IsKindOf(15400) || !m_pSurfaces[1]->IsKindOf(15400)) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    const_cast<GkOffsetSurface*>(static_cast<const GkOffsetSurface*>(m_pSurfaces[0]))
        ->SetOffsetDistance(offsetFactors[0] * v[0]);
    const_cast<GkOffsetSurface*>(static_cast<const GkOffsetSurface*>(m_pSurfaces[1]))
        ->SetOffsetDistance(offsetFactors[1] * v[0]);
    int found = 0;
    GkSolution solution;
    GKSSI_TRY(m_pSurfaces[0]->LocalPlaneSurfaceIntersect(m_sDomains[0], *m_pSurfaces[1], m_sDomains[1], m_dTolerance,
                                                         guess1, guess2, planePoint, planeNormal, found, solution));
    if (!found) {
        GKSSI_REPORT(1001);
        return 1001;
    }
    // The solver's result may lie slightly outside the boxes, so it is clamped before use as a
    // parameter point.
    uv[0] = m_sDomains[0].ClampPoint2d(GkVector2d(solution.m_sStart[0], solution.m_sStart[1]));
    uv[1] = m_sDomains[1].ClampPoint2d(GkVector2d(solution.m_sStart[2], solution.m_sStart[3]));
    return 1000;
}

// Solves the law at t and at a close neighbour t + delta, then derives the point's values from the
// two solutions. If that last step fails, delta grows tenfold, up to six tries: 1e-8 ends at 1e-3.
// A failure in the guide, a direction or the law solve returns at once without another try.
long GkSurfaceIntersector::ComputeLawPointValues(double t, const GkVector2d& guess1, const GkVector2d& guess2,
                                                 double delta, const GkVector3d* endNormals, int blendNormals,
                                                 const GkFilletLaw& law, int reversed, const GkCurve& guide,
                                                 const GkExtent1d& guideExtent, double* offsetFactors,
                                                 int useKnownParameters, GkTsectPnt& point)
{
    for (int attempt = 0; attempt < 6; ++attempt, delta *= 10.0) {
        GkVector3d E0[2], E1[2];
        GKSSI_TRY(guide.Evaluate(t, 1, 1, E0));
        GKSSI_TRY(guide.Evaluate(t + delta, 1, 1, E1));
        GkVector3d D0 = E0[1], D1 = E1[1];
        // The plane normal is normally the guide's derivative. When blended, it runs linearly
        // between the end normals: a quarter of the way along the guide extent it is 0.75 of the
        // first plus 0.25 of the second. Clamping keeps a neighbour just outside the extent from
        // extrapolating.
        if (blendNormals && endNormals) {
            double a0 = 0.0, a1 = 0.0;
            guideExtent.Inversion(t, a0);
            guideExtent.Inversion(t + delta, a1);
            a0 = a0 < 0.0 ? 0.0 : (a0 > 1.0 ? 1.0 : a0);
            a1 = a1 < 0.0 ? 0.0 : (a1 > 1.0 ? 1.0 : a1);
            D0 = endNormals[0] * (1.0 - a0) + endNormals[1] * a0;
            D1 = endNormals[0] * (1.0 - a1) + endNormals[1] * a1;
        }
        GKSSI_TRY(D0.Unitize());
        GKSSI_TRY(D1.Unitize());
        GkVector2d uvA[2], uvB[2];
        if (useKnownParameters) {
            uvA[0] = point.m_vUV[0][0];
            uvA[1] = point.m_vUV[1][0];
        } else {
            double valueA = point.m_dLawParams[0];
            GKSSI_TRY(EvaluateLawPoint(t, guess1, guess2, law, reversed, guideExtent, offsetFactors, E0[0], D0, valueA,
                                       uvA));
            point.m_dLawParams[0] = valueA;
        }
        double valueB = 0.0;
        GKSSI_TRY(EvaluateLawPoint(t + delta, guess1, guess2, law, reversed, guideExtent, offsetFactors, E1[0], D1,
                                   valueB, uvB));
        GkTsectPnt neighbour;
        neighbour.m_dArcLength = point.m_dArcLength + delta;
        neighbour.m_dLawParams[0] = valueB;
        neighbour.m_dLawParams[1] = t + delta;
        if (ComputePointValuesDelta(uvA, uvB, point, neighbour) == 1000)
            return 1000;
    }
    return 1001;
}

// Makes the point at the middle guide parameter of a span, using the averaged surface parameters
// of its ends as guesses. The ends are not changed.
long GkSurfaceIntersector::SplitSpan(const GkTsectPnt* a, const GkTsectPnt* b, double delta,
                                     const GkVector3d* endNormals, int blendNormals, const GkFilletLaw& law,
                                     int reversed, const GkCurve& guide, const GkExtent1d& guideExtent,
                                     double* offsetFactors, GkTsectPnt*& middle)
{
    GkTsectPnt* m = NewPoint();
    if (!m)
        return 1002;
    m->m_lPointType = GK_TPT_TRANSVERSAL;
    double const tm = (a->m_dLawParams[1] + b->m_dLawParams[1]) / 2.0;
    m->m_dLawParams[1] = tm;
    GkVector2d const g1 = (a->m_vUV[0][0] + b->m_vUV[0][0]) / 2.0;
    GkVector2d const g2 = (a->m_vUV[1][0] + b->m_vUV[1][0]) / 2.0;
    m->m_dArcLength = (a->m_dArcLength + b->m_dArcLength) / 2.0;
    GKSSI_TRY(ComputeLawPointValues(tm, g1, g2, delta, endNormals, blendNormals, law, reversed, guide, guideExtent,
                                    offsetFactors, 0, *m));
    double const d = (m->m_vPoint - a->m_vPoint).Length();
    // The averaged arc length is provisional. With ends at 0 and 10 it is 5; if the chord from a
    // measures 5.2, that replaces it. A chord that is tiny against the parameter range is not
    // trusted and the average stays.
    if (d > (b->m_dLawParams[1] - a->m_dLawParams[1]) * 1e-5)
        m->m_dArcLength = a->m_dArcLength + d;
    middle = m;
    return 1000;
}

// Builds the curve by halving the guide range until its spans pass the accuracy test, evens out
// the spacing and flushes the points as one curve. The surfaces must be offset surfaces, whose
// distances are changed along the way. The two end records are overwritten with computed values.
long GkSurfaceIntersector::DoLawIntersection(const GkContext& context, const GkTA<GkTsectPnt*>& endPoints,
                                             const GkFilletLaw& law, int reversed, const GkCurve& guide,
                                             const GkExtent1d& guideExtent, double* offsetFactors, int blendNormals,
                                             int, const double* tolerance, const double*, GkBSplineCurve*& curve3d,
                                             GkBSplineCurve*& uvCurve1, GkBSplineCurve*& uvCurve2,
                                             GkTsectCurveType& type, double& value)
{
    if (endPoints.GetSize() != 2 || !endPoints[0] || !endPoints[1]) {
        GKSSI_REPORT(1001);
        return 1001;
    }
    m_dTolerance = tolerance ? *tolerance : 0.001;
    double const delta = 1e-8;
    if (!m_pSurfaces[0]->IsKindOf(15400) || !m_pSurfaces[1]->IsKindOf(15400)) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    if (!m_pContext) {
        // The curves are made in the intersector's context; without one the
        // caller's serves.
        m_pContext = &context;
    }
    GkTsectPnt* first = endPoints[0];
    GkTsectPnt* last = endPoints[1];
    // On entry the tangents of the end records hold the plane normals for blending. They are
    // copied before the records are recomputed below.
    GkVector3d const endNormals[2] = {first->m_vTangent, last->m_vTangent};
    first->m_dLawParams[0] = first->m_dLawParams[1] = guideExtent.GetMin();
    last->m_dLawParams[0] = last->m_dLawParams[1] = guideExtent.GetMax();
    GKSSI_TRY(ComputeLawPointValues(guideExtent.GetMin(), first->m_vUV[0][0], first->m_vUV[1][0], delta, endNormals,
                                    blendNormals, law, reversed, guide, guideExtent, offsetFactors, 0, *first));
    // The negative step places the neighbour of the last point inside the guide range; it keeps
    // its sign when it is enlarged.
    GKSSI_TRY(ComputeLawPointValues(guideExtent.GetMax(), last->m_vUV[0][0], last->m_vUV[1][0], -delta, endNormals,
                                    blendNormals, law, reversed, guide, guideExtent, offsetFactors, 0, *last));
    first->m_dArcLength = 0.0;
    last->m_dArcLength = (last->m_vPoint - first->m_vPoint).Length();

    GkTA<GkTsectPnt*> stack(context), accepted(context);
    // The stack holds pending span ends with the nearest on top. For a range 0 to 8 it starts as
    // 8, 0. If the span fails, it becomes 8, 4, 0; once 0 to 4 passes, 4 is accepted and is the
    // start of the next span. Points are thus accepted in guide order, and one entry left means
    // the end is reached.
    stack.Add(last);
    stack.Add(first);
    accepted.Add(first);
    while (stack.GetSize() >= 2) {
        // A span test that never passes would halve the spans for ever.
        if (stack.GetSize() + accepted.GetSize() > 100000) {
            GKSSI_REPORT(1001);
            return 1001;
        }
        GkTsectPnt* A = stack[stack.GetSize() - 1];
        stack.SetSize(stack.GetSize() - 1);
        GkTsectPnt* B = stack[stack.GetSize() - 1];
        // B may carry a length measured over a longer span, so it is set again from A, whose own
        // length is already final.
        B->m_dArcLength = A->m_dArcLength + (B->m_vPoint - A->m_vPoint).Length();
        GkTsectPnt* M = nullptr;
        GKSSI_TRY(SplitSpan(A, B, delta, endNormals, blendNormals, law, reversed, guide, guideExtent, offsetFactors, M));
        int ok = 0;
        double deviation = 0.0, turn = 0.0;
        GKSSI_TRY(TestSpanAccuracy(*A, *B, M, ok, deviation, turn));
        if (ok) {
            accepted.Add(B);
        } else {
            stack.Add(M);
            stack.Add(A);
        }
    }

    // Evening out: a bounded number of passes, each splitting spans much
    // longer than their neighbours.
    for (int pass = 0; pass < 50; ++pass) {
        int inserted = 0;
        for (unsigned long j = 1; j < accepted.GetSize(); ++j) {
            double const len = accepted[j]->m_dArcLength - accepted[j - 1]->m_dArcLength;
            int split = 0;
            // For span lengths 1, 3, 1 the middle one exceeds 2.7 times a neighbour and is split;
            // for 1, 2, 1 nothing happens. The first and last spans have only one neighbour to
            // compare with.
            if (j > 1 && len > 2.7 * (accepted[j - 1]->m_dArcLength - accepted[j - 2]->m_dArcLength))
                split = 1;
            if (j + 1 < accepted.GetSize() && len > 2.7 * (accepted[j + 1]->m_dArcLength - accepted[j]->m_dArcLength))
                split = 1;
            if (!split)
                continue;
            GkTsectPnt* M = nullptr;
            GKSSI_TRY(SplitSpan(accepted[j - 1], accepted[j], delta, endNormals, blendNormals, law, reversed, guide,
                                guideExtent, offsetFactors, M));
            accepted.InsertAt(j, M, 1);
            inserted = 1;
            // The old span end now sits at j + 1. Together with the loop's own step this passes
            // both new halves, which wait for the next pass.
            ++j;
        }
        if (!inserted)
            break;
    }

    // This method links no point into the member lists before here, so the failures above can
    // return without unlinking.
    my_unlink_all(m_lCurvePoints);
    for (unsigned long i = 0; i < accepted.GetSize(); ++i)
        AddPointToCurve(*accepted[i]);
    my_unlink_all(m_lStartPoints);
    my_unlink_all(m_lThroughPoints);

    GkTA<GkCurve*> local3d(context), localUV1(context), localUV2(context);
    GkTA<GkTsectCurveType> localTypes(context);
    GkTA<double> localValues(context);
    GkObjsDelete<GkCurve*> guard3d(&local3d), guardUV1(&localUV1), guardUV2(&localUV2);
    long const status = FlushCurve(local3d, localUV1, localUV2, localTypes, localValues);
    // The caller's end records must not stay linked in the curve list.
    my_unlink_all(m_lCurvePoints);
    // The status is kept until the list is empty; returning straight from the flush would leave
    // the caller's records linked.
    if (status != 1000) {
        GKSSI_REPORT(status);
        return status;
    }
    // The outputs are written only for a single curve and are not cleared otherwise, so the caller
    // must set them to null beforehand.
    if (local3d.GetSize() == 1) {
        curve3d = my_take_single(local3d);
        uvCurve1 = my_take_single(localUV1);
        uvCurve2 = my_take_single(localUV2);
        if (localValues.GetSize() == 1)
            value = localValues[0];
        if (localTypes.GetSize() == 1)
            type = localTypes[0];
    }
    return 1000;
}
