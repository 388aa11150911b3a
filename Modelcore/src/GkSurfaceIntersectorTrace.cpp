// Curve tracing: the marching loop with its step control and end tests, the
// span acceptance test and the tests against known points and curves.

#include "GkSurfaceIntersectorInternal.h"

#include "GkCurve.h"
#include "GkHermiteCurve.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include <cmath>

using namespace gkssi;

namespace {

// The largest coordinate size, used to scale limits such as 1e-10 to the magnitude of the model,
// where rounding grows with the coordinates.
double my_largest_abs(const GkVector3d& p)
{
    double m = gkos_Fabs(p.x);
    if (gkos_Fabs(p.y) > m)
        m = gkos_Fabs(p.y);
    if (gkos_Fabs(p.z) > m)
        m = gkos_Fabs(p.z);
    return m;
}

// The point and unit normal of a surface at a parameter point.
long my_point_and_normal(const GkSurface& surface, const GkVector2d& uv, GkVector3d& point, GkVector3d& normal)
{
    // With first derivatives in both directions the results come in a 2 by 2 layout: the point,
    // the v partial, the u partial and the mixed one. Hence d[2] * d[1] gives the normal the same
    // orientation as in ComputePointValues.
    GkVector3d d[4];
    d[3].Set(0.0, 0.0, 0.0);
    long status = surface.Evaluate(uv, 1, 1, 1, 1, 1, d);
    if (status != 1000)
        return status;
    point = d[0];
    normal = d[2] * d[1];
    if (normal.LengthSquared() > 1e-24)
        return normal.Unitize();
    return surface.EvaluateNormal(uv, 1, 1, normal);
}

} // namespace

// The tail of this list is the point the march continues from, and TestPoint takes it as the
// predecessor of the point under test. A point therefore has to be tested before it is added.
long GkSurfaceIntersector::AddPointToCurve(GkTsectPnt& point)
{
    m_lCurvePoints.Append(&point);
    return 1000;
}

// Marches from the last point in m_lCurvePoints, or from start when the list is empty, and adds
// points until an end test, a stall or an error stops it. Each round finds an acceptable step,
// tries to lengthen it, tests the new point and appends it. The points stay in the list for
// FlushCurve, and the status 1000 also covers a trace that stopped at once.
long GkSurfaceIntersector::TraceCurve(GkTsectPnt& start, GkTA<GkCurve*>& curves)
{
    int startsCurve = 0;
    if (!m_lCurvePoints.GetFirstNode()) {
        startsCurve = 1;
        if (start.m_lPointType == GK_TPT_ISOLATED || start.m_lPointType == GK_TPT_DEGENERATE) {
            // An isolated point lying on a curve already found is part of that curve and is not
            // recorded again; otherwise it becomes a closed curve of one point.
            if (!IsPointOnCurve(start.m_vPoint, curves)) {
                start.m_dArcLength = 0.0;
                start.m_dDeviation = 0.0;
                AddPointToCurve(start);
                m_bCurveClosed = 1;
            }
            return 1000;
        }
        start.m_dArcLength = 0.0;
        start.m_dDeviation = 0.0;
        AddPointToCurve(start);
        int leaves = 0;
        for (int s = 0; s < 2 && !leaves; ++s) {
            // Probes slightly ahead of the start. If that leaves a domain across an edge that is
            // not periodic, the first step would be clipped away at the boundary, so the march is
            // turned round before it begins.
            GkVector2d const q = start.m_vUV[s][0] + start.m_vUV[s][1] * 9.999999999999999e-06;
            GkVector2d const lo = m_sDomains[s].GetMin(), hi = m_sDomains[s].GetMax();
            for (int k = 0; k < 2 && !leaves; ++k) {
                double const e = my_box_contain_tol(m_sDomains[s], k);
                int const periodic = k == 0 ? m_bPeriodicU[s] : m_bPeriodicV[s];
                if (!periodic && (q[k] + e < lo[k] || q[k] - e > hi[k]))
                    leaves = 1;
            }
        }
        if (leaves) {
            m_dMarchSign = -m_dMarchSign;
            GKSSI_TRY(ReverseCurveDirection());
        }
    }

    m_bCurveClosed = 0;
    unsigned long iterations = 0;
    double step = 0.0;
    int done = 0;
    double const tol = m_dTolerance;
    int firstIteration = 1;

    for (;;) {
        // TestPoint can set done while the point it adjusted still has to be appended, so the flag
        // is acted on here, one round later.
        if (done)
            return 1000;
        GkTsectPnt* cur = m_lCurvePoints.GetLastNode();
        GKSSI_TRY(ComputeStepSize(*cur, step, step));
        GkTsectPnt* next = NewPoint();
        if (!next)
            return 1002;
        next->m_lPointType = GK_TPT_UNCLASSIFIED;

        int accepted = 0, clipped = 0, stalled = 0;
        double deviation = 0.0, turn = 0.0;
        // A failing step counts as not accepted, so most callers below answer it by shortening the
        // step. The captures are references: changing step and calling again overwrites the same
        // next point, starting from the same cur.
        auto march = [&]() -> long {
            long const st = ComputeNextPoint(*cur, step, *next, accepted, deviation, turn, clipped, stalled);
            if (st != 1000)
                accepted = 0;
            return st;
        };
        auto inside = [&]() -> int {
            return m_sDomains[0].ContainsPoint2d(next->m_vUV[0][0], my_box_contain_tol(m_sDomains[0])) &&
                   m_sDomains[1].ContainsPoint2d(next->m_vUV[1][0], my_box_contain_tol(m_sDomains[1]));
        };

        march();
        // A turn of more than 2 radians when leaving a branch means the new tangent points against
        // the branch direction. The sign is flipped and the step repeated; as it is negative then,
        // this does not happen a second time.
        if (turn > 2.0 && cur->m_lPointType == GK_TPT_BRANCH && m_dMarchSign > 0.0) {
            m_dMarchSign = -m_dMarchSign;
            march();
        }
        // A stall with a short step ends the curve normally. The initial step is exactly 100
        // tolerances and so not below the limit, which means that a stall there still gets the
        // shortening below.
        if (stalled && step < 100.0 * tol)
            return 1000;
        if (accepted && !inside()) {
            GKSSI_REPORT(1001);
            return 1001;
        }
        int reduced = 0;
        // Shortens the step until a span passes, for example 0.1, 0.0667, 0.0444. Below 1e-10 the
        // search gives up, and the curve ends at its last appended point.
        while (!accepted) {
            step = step / 1.5;
            if (step < 1e-10)
                break;
            reduced = 1;
            march();
            if (accepted && !inside()) {
                GKSSI_REPORT(1001);
                return 1001;
            }
        }
        if (!accepted)
            return 1000;

        int tested = 0;
        // Lengthening is tried when the first attempt passed with plenty of room: under an eighth
        // of the tolerance and a quarter of the turning limit. After a clip or a reduction a
        // longer step has already been ruled out.
        if (!clipped && !reduced && deviation < tol / 8.0 && turn < m_dAngleTolerance / 4.0) {
            double last = next->m_dArcLength;
            // The last step that passed, as the march left it: when a longer
            // one fails, it is taken back as it was rather than marched again
            // from the same point with the same step.
            GkTsectPnt kept = *next;
            double keptDeviation = deviation, keptTurn = turn;
            int keptClipped = clipped, keptStalled = stalled;
            while (accepted && !clipped) {
                step = 1.5 * step;
                tested = 0;
                if (march() != 1000) {
                    accepted = 0;
                    break;
                }
                if (!accepted)
                    break;
                if (!inside()) {
                    GKSSI_REPORT(1001);
                    return 1001;
                }
                // A longer step that brings no more arc length is treated as a failure, so the
                // previous point is restored.
                if (next->m_dArcLength <= last + 1e-12) {
                    accepted = 0;
                    break;
                }
                last = next->m_dArcLength;
                kept = *next;
                keptDeviation = deviation;
                keptTurn = turn;
                keptClipped = clipped;
                keptStalled = stalled;
                double const before = next->m_dArcLength;
                // Each longer candidate is tested at once, so that growth stops when the span
                // reaches a known point or an edge instead of carrying on past it.
                GKSSI_TRY(TestPoint(*next, done));
                tested = 1;
                if (done) {
                    next->m_dDeviation = deviation;
                    GKSSI_TRY(AddPointToCurve(*next));
                    return 1000;
                }
                // A changed arc length shows that TestPoint moved the point onto a known one. It
                // is kept as it is, since another march would overwrite it.
                if (next->m_dArcLength != before)
                    break;
            }
            if (!accepted) {
                // Dividing undoes the last multiplication, so the step again belongs to the
                // restored point and is the one carried into the next round. That point is tested
                // further down because tested is cleared.
                step = step / 1.5;
                tested = 0;
                *next = kept;
                accepted = 1;
                deviation = keptDeviation;
                turn = keptTurn;
                clipped = keptClipped;
                stalled = keptStalled;
            }
        }

        m_bPassedThroughPoint = 0;
        // A step or movement lost in rounding ends the curve without appending the point. For
        // coordinates around 1000 the movement limit is about 1e-7.
        if (step < 1e-10)
            done = 1;
        else if ((next->m_vPoint - cur->m_vPoint).Length() < 1e-10 * (1.0 + my_largest_abs(cur->m_vPoint)))
            done = 1;

        // If the first step of a new curve lands on an existing one, the march would trace that
        // curve again. It stops with just the start point in the list, from which FlushCurve makes
        // no curve.
        if (!done && firstIteration && startsCurve && next->m_lPointType != GK_TPT_BRANCH &&
            IsPointOnCurve(next->m_vPoint, curves)) {
            if (!clipped) {
                done = 1;
            } else {
                // A clipped step ends on a domain edge, where different curves may meet, so a hit
                // at the end point proves little. The middle of the span has to lie on an existing
                // curve as well.
                GkHermiteCurve span(cur->m_vPoint, cur->m_vTangent * step, next->m_vPoint, next->m_vTangent * step, 3);
                GkExtent1d const I = span.GetNaturalInterval();
                GkVector3d mid;
                GKSSI_TRY(span.EvaluatePoint((I.GetMin() + I.GetMax()) / 2.0, mid));
                if (IsPointOnCurve(mid, curves))
                    done = 1;
            }
        }
        firstIteration = 0;
        if (done)
            return 1000;

        // Testing may move the point and change its arc length, and it needs cur to be still the
        // last node, so it comes before the append. A point already tested during lengthening is
        // not tested twice.
        if (!tested)
            GKSSI_TRY(TestPoint(*next, done));
        next->m_dDeviation = deviation;
        GKSSI_TRY(AddPointToCurve(*next));

        ++iterations;
        // The count covers the points added by this call. At 5000 the trace fails, which bounds
        // the loop; the points gathered so far remain in the list.
        if (iterations == 1000)
            gkos_ErrorMessage(1024L, "GkSurfaceIntersector", (unsigned long)__LINE__,
                              "Warning More than 1000 points in intersection curve");
        else if (iterations == 2000)
            gkos_ErrorMessage(1024L, "GkSurfaceIntersector", (unsigned long)__LINE__,
                              "Warning More than 2000 points in intersection curve");
        else if (iterations == 5000) {
            gkos_ErrorMessage(1024L, "GkSurfaceIntersector", (unsigned long)__LINE__,
                              "Failing - 5000 Points in Surface Intersection curve");
            gkos_ErrorMessage(1024L, "GkSurfaceIntersector", (unsigned long)__LINE__,
                              "The tolerance is too small or a surface is poorly defined");
            GKSSI_REPORT(1001);
            return 1001;
        }
    }
}

// Decides whether one Hermite span between two points describes the curve closely enough. It
// checks the turn of the tangent first, then the distances at inner samples. Both points need
// their arc lengths and tangents set. turnAngle is written even when the turn is too large, and
// TraceCurve uses it at a branch; deviation is written on acceptance.
long GkSurfaceIntersector::TestSpanAccuracy(GkTsectPnt& first, GkTsectPnt& second, GkTsectPnt*, int& accepted,
                                            double& deviation, double& turnAngle)
{
    accepted = 0;
    double const ds = second.m_dArcLength - first.m_dArcLength;
    // A tangent shorter than 1e-12 gets one chance by scaling; if it is still below that
    // afterwards, so originally below 1e-15, it has no usable direction and the span is refused.
    if (second.m_vTangent.LengthSquared() < 1e-24) {
        second.m_vTangent = second.m_vTangent * 1000.0;
        if (second.m_vTangent.LengthSquared() < 1e-24)
            return 1000;
    }
    GKSSI_TRY(first.m_vTangent.AngleBetween(second.m_vTangent, turnAngle));
    // Spans no longer than 1e-10 are exempt from this limit and from the distance limit below,
    // since they cannot usefully be divided further.
    if (turnAngle > m_dAngleTolerance && ds > 1e-10) {
        if (second.m_lPointType == GK_TPT_BRANCH)
            second.m_lPointType = GK_TPT_TRANSVERSAL;
        return 1000;
    }
    GkHermiteCurve h0(first.m_vUV[0][0], first.m_vUV[0][1] * ds, second.m_vUV[0][0], second.m_vUV[0][1] * ds, 2);
    GkHermiteCurve h1(first.m_vUV[1][0], first.m_vUV[1][1] * ds, second.m_vUV[1][0], second.m_vUV[1][1] * ds, 2);
    GkHermiteCurve h3(first.m_vPoint, first.m_vTangent * ds, second.m_vPoint, second.m_vTangent * ds, 3);
    // Half the tolerance is allowed for the span, and the distances are compared squared to save
    // the roots.
    double const half = m_dTolerance / 2.0;
    double largest = 0.0;
    // Where the surfaces meet at a small angle a point within a distance of
    // both may lie that distance over the sine of the angle from the curve:
    // the span is also held to the curve itself there, by the distance of
    // the 3-D span from the line where the two tangent planes meet. Below
    // the floor angle the allowance grows again, as the curve is then no
    // better defined than that: the floor is the angle at which the distance
    // held from both surfaces, half the tolerance times the sine, comes down
    // to 1e-10 of the model's size (a fixed floor let the curve stray several
    // tolerances from the section of surfaces a hundredth of a degree apart).
    double const kNearTangent = 0.25, kFloorMost = 0.01, kFloorLeast = 1e-4;
    int const nearTangent = first.m_dNormalAngle < kNearTangent || second.m_dNormalAngle < kNearTangent;
    // Samples lie at 1/6 to 5/6 of the span. At each one the 3D curve and the surface points under
    // both parameter curves must agree pairwise, which also checks that the three curves run in
    // step.
    for (int i = 1; i <= 5; ++i) {
        double const t = i / 6.0;
        GkVector3d a0, a1, Q, P0, P1;
        GKSSI_TRY(h0.EvaluatePoint(t, a0));
        GKSSI_TRY(h1.EvaluatePoint(t, a1));
        GKSSI_TRY(h3.EvaluatePoint(t, Q));
        GkVector2d const b0 = m_sDomains[0].ClampPoint2d(GkVector2d(a0.x, a0.y));
        GkVector2d const b1 = m_sDomains[1].ClampPoint2d(GkVector2d(a1.x, a1.y));
        double drift = 0.0;
        if (nearTangent) {
            GkVector3d N0, N1;
            GKSSI_TRY(my_point_and_normal(*m_pSurfaces[0], b0, P0, N0));
            GKSSI_TRY(my_point_and_normal(*m_pSurfaces[1], b1, P1, N1));
            // e0 and e1 are the signed distances from the sample to the two tangent planes. With a
            // sine of 0.1 and distances of 0.001 and -0.001, across is about 4e-6; divided by 0.01
            // that is 4e-4, so the sample lies 0.02 from the common line although it is within
            // 0.001 of both planes.
            double const c = N0.Dot(N1), e0 = (Q - P0).Dot(N0), e1 = (Q - P1).Dot(N1);
            double const sine2 = 1.0 - c * c;
            // The squared distance from that line times the squared sine.
            double const across = e0 * e0 + e1 * e1 - 2.0 * c * e0 * e1;
            // With a tolerance of 0.001 and coordinates near 10000 the floor is 0.001; for
            // coordinates near 100 the formula gives 1e-5, which is raised to 1e-4.
            double sineFloor = 1e-10 * (1.0 + my_largest_abs(Q)) / m_dTolerance;
            sineFloor = sineFloor < kFloorLeast ? kFloorLeast : sineFloor > kFloorMost ? kFloorMost : sineFloor;
            drift = across / (sine2 > sineFloor * sineFloor ? sine2 : sineFloor * sineFloor);
        } else {
            GKSSI_TRY(m_pSurfaces[0]->EvaluatePoint(b0, P0));
            GKSSI_TRY(m_pSurfaces[1]->EvaluatePoint(b1, P1));
        }
        double d = (P0 - P1).LengthSquared();
        double const d2 = (P0 - Q).LengthSquared();
        double const d3 = (P1 - Q).LengthSquared();
        if (d2 > d)
            d = d2;
        if (d3 > d)
            d = d3;
        if (drift > d)
            d = drift;
        if (d > half * half && ds > 1e-10) {
            // The type is lowered for the same reason as in ComputeNextPoint: a retry with a
            // shorter step must compute its own tangent.
            if (second.m_lPointType == GK_TPT_BRANCH)
                second.m_lPointType = GK_TPT_TRANSVERSAL;
            return 1000;
        }
        if (d > largest)
            largest = d;
    }
    deviation = gkos_Sqrt(largest);
    accepted = 1;
    return 1000;
}

// Checks a new point, not yet in the list, against everything that may end or bend the curve, and
// may move it onto a known point. The order matters, as a match usually returns at once: through
// points, pending starts, loop closure, end point or end length, branch, domain edges. done ends
// the trace after this point.
long GkSurfaceIntersector::TestPoint(GkTsectPnt& point, int& done)
{
    done = 0;
    double const tol = m_dTolerance;
    GkTsectPnt* cur = m_lCurvePoints.GetLastNode();
    if (!cur) {
        GKSSI_REPORT(1006);
        return 1006;
    }

    // Through points.
    {
        GkTA<GkTsectPnt*> through(0, nullptr, 0);
        m_lThroughPoints.GetAllNodes(through);
        for (unsigned long i = 0; i < through.GetSize(); ++i) {
            GkTsectPnt* Q = through[i];
            if (!my_is_point_on_curve(*Q, *cur, point, tol))
                continue;
            // The point is moved onto the through point, which then counts as visited. done stays
            // 0, so the march goes on from there.
            GKSSI_TRY(my_update_tsect_point(cur, point, Q, *this));
            m_lThroughPoints.Remove(Q);
            // With the last through point visited, its arc length marks where the curve should
            // end; the check further down lets the curve run on by the extension distance first.
            if (m_bStopAtLastThroughPoint && !m_lThroughPoints.GetFirstNode())
                m_dEndArcLength = Q->m_dArcLength;
            m_bPassedThroughPoint = 1;
            TestAndCrossSeam(point);
            return 1000;
        }
    }

    // Pending start points, from the last.
    if (cur != m_pLoopClosePoint) {
        GkTA<GkTsectPnt*> starts(0, nullptr, 0);
        m_lStartPoints.GetAllNodes(starts);
        for (unsigned long k = starts.GetSize(); k-- > 0;) {
            GkTsectPnt* Q = starts[k];
            if (!my_is_point_on_curve(*Q, *cur, point, tol))
                continue;
            GKSSI_TRY(my_update_tsect_point(cur, point, Q, *this));
            // Reaching a start point ends the curve and normally uses up that start. It stays
            // pending when its normal angle is at most half a degree but the point reached is
            // transversal.
            if (!(Q->m_dNormalAngle <= 0.008726646259971648 && point.m_lPointType == GK_TPT_TRANSVERSAL))
                m_lStartPoints.Remove(Q);
            done = 1;
            return 1000;
        }
    }

    // Loop closure.
    GkTsectPnt* first = m_lCurvePoints.GetFirstNode();
    GkTsectPnt* beforeCur = cur != first ? cur->m_pPrev : nullptr;
    // The loop can close when neither the last point nor the one before it is the closing point;
    // otherwise the first spans would count as a return to where they began.
    if (m_pLoopClosePoint && m_pLoopClosePoint != cur && m_pLoopClosePoint != beforeCur &&
        my_is_point_on_curve(*m_pLoopClosePoint, *cur, point, tol)) {
        GKSSI_TRY(my_update_tsect_point(cur, point, m_pLoopClosePoint, *this));
        m_bCurveClosed = 1;
        done = 1;
        return 1000;
    }

    // End point or end arc length.
    if (!m_pEndPoint) {
        // Zero means that no end length has been set. With an end length of 10 and an extension of
        // 2, the first point beyond 12 ends the curve.
        if (m_bStopAtLastThroughPoint && m_dEndArcLength != 0.0 &&
            m_dEndArcLength + m_dExtensionDistance < point.m_dArcLength) {
            done = 1;
            return 1000;
        }
    } else if (my_is_point_on_curve(*m_pEndPoint, *cur, point, tol) &&
               !(cur == first && (cur->m_vPoint - m_pEndPoint->m_vPoint).Length() < tol)) {
        // The move onto the end point is tried on a copy, so the tested point stays intact if a
        // half step has to be taken instead.
        GkTsectPnt w = point;
        w.m_lPointType = m_pEndPoint->m_lPointType;
        GKSSI_TRY(my_update_tsect_point(cur, w, m_pEndPoint, *this));
        int accepted = 0;
        double deviation = 0.0, turn = 0.0;
        long status;
        {
            // The span onto the end point may deviate by more than an ordinary one. The inner
            // scope ends before ComputeNextPoint is called, which has to work with the normal
            // tolerance again.
            GkTemporaryChangeValue<double> loosened(m_dTolerance, 4.0 * tol);
            status = TestSpanAccuracy(*cur, w, nullptr, accepted, deviation, turn);
        }
        if (status != 1000) {
            GKSSI_REPORT(status);
            return status;
        }
        int halfStep = 0;
        if (!accepted) {
            int clipped = 0, stalled = 0;
            int ok = 0;
            // The full span is too coarse, so a point halfway to the end is marched. If that
            // works, it replaces the tested point and the end point remains set for a later step;
            // if not, the end point is accepted with a message.
            status = ComputeNextPoint(*cur, (w.m_dArcLength - cur->m_dArcLength) / 2.0, w, ok, deviation, turn,
                                      clipped, stalled);
            if (status == 1000 && ok) {
                // Assigning the whole struct would also copy the list links, so the point's own
                // links are saved and put back.
                GkTsectPnt* links[2] = {point.m_pNext, point.m_pPrev};
                point = w;
                point.m_pNext = links[0];
                point.m_pPrev = links[1];
                halfStep = 1;
            } else {
                gkos_ErrorMessage(1023L, "GkSurfaceIntersector", (unsigned long)__LINE__,
                                  "Solver Produced Inconsistent Result");
            }
        }
        if (!halfStep) {
            m_pEndPoint = nullptr;
            GkTsectPnt* links[2] = {point.m_pNext, point.m_pPrev};
            point = w;
            point.m_pNext = links[0];
            point.m_pPrev = links[1];
            done = 1;
            return 1000;
        }
    }

    if (point.m_lPointType == GK_TPT_BRANCH) {
        done = 1;
        return 1000;
    }

    // Box edges.
    int hit = 0;
    for (int s = 0; s < 2 && !hit; ++s) {
        for (int k = 0; k < 2 && !hit; ++k) {
            double const d1 = my_box_edge_dist(m_sDomains[s], k);
            double const d2 = my_box_cross_dist(m_sDomains[s], k);
            double& c = point.m_vUV[s][0][k];
            double const lo = m_sDomains[s].GetMin()[k], hi = m_sDomains[s].GetMax()[k];
            // An edge counts as hit when the point is near it and its parameter tangent has a
            // large enough part across it. A curve running along an edge is therefore not stopped.
            int const low = gkos_Fabs(lo - c) < d1;
            int const high = !low && gkos_Fabs(hi - c) < d1;
            if (!low && !high)
                continue;
            if (!(gkos_Fabs(point.m_vUV[s][1][k]) > d2))
                continue;
            int const periodic = k == 0 ? m_bPeriodicU[s] : m_bPeriodicV[s];
            if (!periodic) {
                hit = 1;
            } else {
                // On a periodic direction the parameter jumps to the opposite edge, for example
                // from 1 to 0 on a domain from 0 to 1, and the trace continues. c refers to the
                // stored parameter, so the point itself changes.
                c = low ? hi : lo;
                m_bSeamCrossed = 1;
            }
        }
    }
    if (!hit)
        return 1000;

    done = 1;
    {
        double const e0 = my_box_edge_dist(m_sDomains[0]);
        double const e1 = my_box_edge_dist(m_sDomains[1]);
        GkTA<GkTsectPnt*> starts(0, nullptr, 0);
        m_lStartPoints.GetAllNodes(starts);
        for (unsigned long i = 0; i < starts.GetSize(); ++i) {
            GkTsectPnt* Q = starts[i];
            // Pending starts at this exit would trace the same curve again from its other end.
            // They have to match in both parameter spaces to be dropped.
            if ((Q->m_vUV[0][0] - point.m_vUV[0][0]).LengthSquared() <= e0 &&
                (Q->m_vUV[1][0] - point.m_vUV[1][0]).LengthSquared() <= e1)
                m_lStartPoints.Remove(Q);
        }
    }
    if (m_bSnapAtBoundary) {
        GkTA<GkTsectPnt*> candidates(0, nullptr, 0);
        m_lThroughPoints.GetAllNodes(candidates);
        if (m_pEndPoint)
            candidates.Add(m_pEndPoint);
        // Position and tangent are copied because my_update_tsect_point rewrites the point inside
        // the loop, while all candidates are to be measured against the original exit.
        GkVector3d const P = point.m_vPoint, T = point.m_vTangent;
        double const r = (cur->m_vPoint - P).Length();
        for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
            GkTsectPnt* Q = candidates[i];
            // A candidate must lie no farther away than the length of the last step and within 10
            // tolerances of the tangent line through the exit point.
            if ((Q->m_vPoint - P).Length() > r)
                continue;
            double t = 0.0;
            GKSSI_TRY(gkgu_LineClosestPoint(P, T, Q->m_vPoint, t));
            GkVector3d const F = P + T * t;
            if (!((Q->m_vPoint - F).Length() < 10.0 * tol))
                continue;
            GKSSI_TRY(my_update_tsect_point(cur, point, Q, *this));
            if (Q != m_pEndPoint) {
                if (m_lThroughPoints.GetFirstNode())
                    m_lThroughPoints.Remove(Q);
                if (m_bStopAtLastThroughPoint && !m_lThroughPoints.GetFirstNode())
                    m_dEndArcLength = Q->m_dArcLength;
                m_bPassedThroughPoint = 1;
            }
        }
    }
    return 1000;
}

// Tells whether the span between two marched points reaches a candidate. Bounding boxes in space
// and in both parameter spaces reject distant ones cheaply. A candidate slightly ahead of the end
// is then accepted directly, and others need a close enough nearest point on the span with a
// matching tangent. Failing curve calls count as no hit.
int my_is_point_on_curve(const GkTsectPnt& candidate, const GkTsectPnt& from, const GkTsectPnt& to, double tolerance)
{
    double const ds = to.m_dArcLength - from.m_dArcLength;
    // The search tolerance grows as the surfaces become tangent; the normal
    // angle is in radians.
    double ts = tolerance;
    double const angle = to.m_dNormalAngle;
    // For a tolerance of 0.001 an angle of 0.1 gives 0.1 and an angle of 0.01 gives 1.0. The limit
    // of a twentieth of the span length then applies, so a span of length 1 searches within 0.05
    // at most.
    if (angle < 2.0) {
        ts *= 10.0;
        if (angle < 0.2) {
            ts *= 10.0;
            if (angle < 0.02)
                ts *= 10.0;
        }
    }
    if (ds / 20.0 < ts)
        ts = ds / 20.0;
    // The allowance grown for near tangency need not exceed how far a point
    // within the tolerance of both surfaces can lie across the curve there,
    // the tolerance over the sine of their angle: a plane a few thousandths
    // of a degree off a cylinder's axis cuts it in a hairpin whose two sides
    // are thousandths apart near its turn, and a start point on the other
    // side was taken for reached, the turn between them left out.
    double across = -1.0;
    // At an angle of 0.1 and a tolerance of 0.001 this is about 0.1. The value -1 means that no
    // such bound exists, which the checks for across >= 0 below rely on.
    if (angle > 0.0 && angle < 1.5707963267948966)
        across = 10.0 * tolerance / std::sin(angle);

    GkHermiteCurve H(from.m_vPoint, from.m_vTangent * ds, to.m_vPoint, to.m_vTangent * ds, 3);
    GkExtent1d const I = H.GetNaturalInterval();
    GkVector3d const diff = from.m_vPoint - to.m_vPoint;
    double m = gkos_Fabs(diff.x);
    if (gkos_Fabs(diff.y) > m)
        m = gkos_Fabs(diff.y);
    if (gkos_Fabs(diff.z) > m)
        m = gkos_Fabs(diff.z);

    GkExtent3d hbox;
    long status = H.CalculateBoundingBox(I, &hbox, nullptr);
    if (status != 1000) {
        GKSSI_REPORT(status);
        return 0;
    }
    GkExtent3d cbox(candidate.m_vPoint);
    // m is the largest coordinate difference of the span. The extra quarter of it leaves room for
    // candidates beyond the end, which the tangent test below may still accept.
    double const grow = 2.0 * ts + m / 4.0;
    cbox.ExpandAbsolute(grow > 0.0 ? grow : 0.0);
    if (cbox.AreDisjoint(hbox))
        return 0;

    for (int s = 0; s < 2; ++s) {
        GkHermiteCurve h2(from.m_vUV[s][0], from.m_vUV[s][1] * ds, to.m_vUV[s][0], to.m_vUV[s][1] * ds, 2);
        GkExtent3d b3;
        status = h2.CalculateBoundingBox(h2.GetNaturalInterval(), &b3, nullptr);
        if (status != 1000) {
            GKSSI_REPORT(status);
            return 0;
        }
        // The span's parameter box, grown in each direction by its own extent
        // there (and at least a tenth of its diagonal). Grown by the whole
        // diagonal in both, a long span nearly along a seam line took in the
        // start point of the same place across the seam, a whole period
        // away, and the start point on its own side was traced again.
        GkVector2d const lo(b3.GetMin().x, b3.GetMin().y), hi(b3.GetMax().x, b3.GetMax().y);
        GkVector2d const size = hi - lo;
        double const floor = 0.1 * size.Length();
        // A span measuring 10 in u and 0.2 in v has a floor of about 1, so its box grows by 10 in
        // u but by just 1 in v.
        GkVector2d const grow(size.x > floor ? size.x : floor, size.y > floor ? size.y : floor);
        GkExtent2d const b2(lo - grow, hi + grow);
        if (!b2.ContainsPoint2d(candidate.m_vUV[s][0], 0.0))
            return 0;
    }

    double t = 0.0;
    // A candidate just past the end counts as reached, because the next point would otherwise be
    // placed almost on top of it. It must lie within a quarter of the span's extent ahead and
    // close to the tangent line. This path skips the tangent comparison made further down.
    if (to.m_vTangent.LengthSquared() > 1e-24 &&
        gkgu_LineClosestPoint(to.m_vPoint, to.m_vTangent, candidate.m_vPoint, t) == 1000 && t > 0.0) {
        double dist = 0.0;
        double limit = 20.0 * ts;
        if (across >= 0.0 && 2.0 * across < limit)
            limit = 2.0 * across > 20.0 * tolerance ? 2.0 * across : 20.0 * tolerance;
        if (gkgu_LinePointDistance(to.m_vPoint, to.m_vTangent, candidate.m_vPoint, dist) == 1000 && dist < m / 10.0 &&
            dist < limit && (candidate.m_vPoint - to.m_vPoint).Length() < m / 4.0)
            return 1;
    }

    int found = 0;
    GkSolution solution;
    status = H.LocalPointSolve(I, 3, candidate.m_vPoint, nullptr, nullptr, nullptr, (I.GetMin() + I.GetMax()) / 2.0,
                               found, solution);
    if (status != 1000) {
        GKSSI_REPORT(status);
        return 0;
    }
    if (!found)
        return 0;
    double const p = solution.m_sStart[0];
    // The allowance is widest in the middle of the span: the factor is 10 at p = 0.5, 6.5 at p =
    // 0.25 and 3 at the ends. Near the start of the whole curve it drops to 1, so that points
    // around the start are not taken as reached too easily.
    double const w = 2.0 * gkos_Fabs(0.5 - p);
    double factor = (1.0 - w) * 10.0 + w * 3.0;
    if (from.m_dArcLength == 0.0 && p < 0.25)
        factor = 1.0;
    // A long span may lie off its curve by a hundredth of its extent, but not
    // by more than a thousand tolerances: the two branches of a thin curve (a
    // plane nearly along a cylinder's axis cuts it in an ellipse whose sides
    // are a few tenths apart over thousands of units) would otherwise count
    // as one, and a start point on the far branch as reached.
    double threshold = factor * ts;
    // With a tolerance of 0.001, an angle of 0.1 and factor 10, a threshold of 1.0 is cut to about
    // 0.1. The limit does not go below the plain tolerance times the factor.
    if (across >= 0.0 && across < threshold)
        threshold = across > factor * tolerance ? across : factor * tolerance;
    double const spanFloor = m / 100.0 < 1000.0 * tolerance ? m / 100.0 : 1000.0 * tolerance;
    if (spanFloor > threshold)
        threshold = spanFloor;
    if (!(solution.m_sStart.m_dValue < threshold))
        return 0;
    // A negative arc length marks a candidate that no curve has reached yet; being close is enough
    // for it. One reached before must also have a tangent parallel to the span, so that a mere
    // crossing is not taken for a return.
    if (candidate.m_dArcLength < 0.0)
        return 1;
    GkVector3d values[2];
    status = H.Evaluate(p, 1, 1, values);
    if (status != 1000) {
        GKSSI_REPORT(status);
        return 0;
    }
    if (!values[1].IsParallelTo(candidate.m_vTangent, 2.0))
        return 0;
    // On the first span the curve is still leaving its start, so a candidate lying at that place
    // is not a new arrival.
    if (from.m_dArcLength == 0.0 && (candidate.m_vPoint - from.m_vPoint).Length() < ts)
        return 0;
    return 1;
}

// Moves a marched point exactly onto a known target: it takes the target's law data and
// parameters, recomputes everything derived from them, and corrects the arc length. A target not
// reached before receives that arc length.
long my_update_tsect_point(GkTsectPnt* from, GkTsectPnt& point, GkTsectPnt* target, GkSurfaceIntersector& intersector)
{
    if (!target) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    // The old chord and arc length have to be measured before ComputePointValues overwrites the
    // position.
    double const c0 = from ? (from->m_vPoint - point.m_vPoint).Length() : 0.0;
    double const a0 = from ? point.m_dArcLength - from->m_dArcLength : 0.0;
    for (int i = 0; i < 4; ++i)
        point.m_dLawParams[i] = target->m_dLawParams[i];
    point.m_lLawData[0] = target->m_lLawData[0];
    point.m_lLawData[1] = target->m_lLawData[1];
    GkVector2d uv[2] = {target->m_vUV[0][0], target->m_vUV[1][0]};
    long status;
    {
        // Refinement would be free to move the point off the target's parameters again, so it is
        // switched off for this one call.
        GkTemporaryChangeValue<int32_t> noRefine(intersector.m_bNoTangentRefinement, 1);
        status = intersector.ComputePointValues(uv, point, from, nullptr);
    }
    if (status != 1000) {
        GKSSI_REPORT(status);
        return status;
    }
    if (from) {
        double const chord = (from->m_vPoint - point.m_vPoint).Length();
        // Keeps the former ratio of arc to chord. With an old chord of 2 and arc of 2.2, a new
        // chord of 1.8 gives an arc of 1.98. If the old points coincided there is no ratio, and
        // the chord itself is used.
        point.m_dArcLength = from->m_dArcLength + (c0 > 0.0 ? chord * a0 / c0 : chord);
    }
    // Replacing the negative mark also means that my_is_point_on_curve will compare tangents the
    // next time it meets this target.
    if (target->m_dArcLength < 0.0)
        target->m_dArcLength = point.m_dArcLength;
    return 1000;
}

// Moves a point that is about to leave a periodic domain to the opposite edge, so the next step
// starts inside. TestPoint calls it after snapping to a through point, because that path returns
// before the edge tests.
void GkSurfaceIntersector::TestAndCrossSeam(GkTsectPnt& point)
{
    if (!m_bAllowCurveCrossSeam)
        return;
    for (int s = 0; s < 2; ++s) {
        GkExtent2d const& box = m_sDomains[s];
        GkVector2d const t = point.m_vUV[s][1];
        double const tl = t.Length();
        if (!(tl > 0.0))
            continue;
        // The probe goes 0.1 percent of the domain diagonal along the parameter tangent, about
        // 0.0014 for a unit square. If it stays inside, the curve is not leaving here; a zero
        // tangent was skipped above because of this division.
        GkVector2d const q = point.m_vUV[s][0] + t * (gkos_Fabs(0.001 * box.GetSize().Length()) / tl);
        if (box.ContainsPoint2d(q, 1e-12))
            continue;
        double const d1 = my_box_edge_dist(box, 0), d2 = my_box_cross_dist(box, 0);
        double const e1 = my_box_edge_dist(box, 1), e2 = my_box_cross_dist(box, 1);
        GkVector2d& uv = point.m_vUV[s][0];
        if (m_bPeriodicU[s] && gkos_Fabs(t.x) > d2) {
            // A jump needs both a tangent part across the seam and a position near one of its
            // edges. The flag it sets makes FlushCurve leave out the parameter curves.
            if (gkos_Fabs(box.GetMin().x - uv.x) < d1) {
                uv.x = box.GetMax().x;
                m_bSeamCrossed = 1;
            } else if (gkos_Fabs(box.GetMax().x - uv.x) < d1) {
                uv.x = box.GetMin().x;
                m_bSeamCrossed = 1;
            }
        }
        if (m_bPeriodicV[s] && gkos_Fabs(t.y) > e2) {
            if (gkos_Fabs(box.GetMin().y - uv.y) < e1) {
                uv.y = box.GetMax().y;
                m_bSeamCrossed = 1;
            } else if (gkos_Fabs(box.GetMax().y - uv.y) < e1) {
                uv.y = box.GetMin().y;
                m_bSeamCrossed = 1;
            }
        }
    }
}

// Tells whether a point lies on a curve already produced, so that TraceCurve does not trace it
// again. Null entries are skipped.
int GkSurfaceIntersector::IsPointOnCurve(const GkVector3d& point, const GkTA<GkCurve*>& curves) const
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        const GkCurve* curve = curves[i];
        if (!curve)
            continue;
        GkExtent1d const I = curve->GetNaturalInterval();
        if (!curve->IsDegenerate(1e-12)) {
            int found = 0;
            double t = 0.0, distance = 0.0;
            long const status = curve->DropPoint(I, point, nullptr, 10.0 * m_dTolerance, nullptr, found, t, distance);
            if (status != 1000) {
                // A failed query is no hit.
                GKSSI_REPORT(status);
                return 0;
            }
            if (found) {
                // Inside a curve any hit of the search, made with 10 tolerances, counts. At its
                // ends the point must be within one tolerance, so a new curve beginning near the
                // end of an old one is not mistaken for it.
                if (!I.IsValueOnBoundary(t, 1e-6))
                    return 1;
                if (distance < m_dTolerance)
                    return 1;
            }
        } else {
            GkVector3d p;
            // A degenerate curve stands at one place, so evaluating its start is enough, and the
            // point is compared with it at 4 tolerances.
            long const status = curve->EvaluatePoint(I.GetMin(), p);
            if (status != 1000) {
                GKSSI_REPORT(status);
                return 0;
            }
            if ((p - point).Length() < 4.0 * m_dTolerance)
                return 1;
        }
    }
    return 0;
}
