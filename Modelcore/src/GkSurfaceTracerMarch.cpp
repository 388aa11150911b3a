// Marching of the surface tracer: one curve followed in steps under step
// control, with the end, closure and side tests.

#include "GkSurfaceTracerInternal.h"

#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkHermiteCurve.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"

using namespace gktrc;

// The list links the record itself and takes no copy, so the point must outlive the list and be in
// no other one.
long GkSurfaceTracer::AddPointToCurve(GkTracePnt& point)
{
    m_sCurvePoints.Append(&point);
    return 1000;
}

// A step of about zero asks for a default, one hundredth of the shorter domain side: 0.04 for a
// domain of 4 by 10. The proposal comes by value, so callers may pass the same variable for both
// arguments.
long GkSurfaceTracer::ComputeStepSize(GkTracePnt&, double proposed, double& step)
{
    if (gkos_Fabs(proposed) < 1e-12) {
        GkVector2d const size = m_sDomain.GetMax() - m_sDomain.GetMin();
        step = size.y > size.x ? 0.01 * size.x : 0.01 * size.y;
    } else {
        step = proposed;
    }
    return 1000;
}

// Tells whether a position is already covered by a curve found earlier. A collapsed curve counts
// as a point with a reach of 4 tolerances, others are searched within 10. Null entries are
// skipped, but a failed query ends the search without trying the remaining curves.
int GkSurfaceTracer::IsPointOnCurve(const GkVector3d& xyz, const GkTA<GkCurve*>& curves) const
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        const GkCurve* curve = curves[i];
        if (!curve)
            continue;
        GkExtent1d const I = curve->GetNaturalInterval();
        if (curve->IsDegenerate(1e-12)) {
            GkVector3d p;
            long const status = curve->EvaluatePoint(I.GetMin(), p);
            if (status != 1000) {
                // A failed query is no hit: a curve must not be dropped
                // because a neighbour could not be evaluated.
                GKTRC_REPORT(status);
                return 0;
            }
            if ((p - xyz).Length() < 4.0 * m_dTolerance)
                return 1;
        } else {
            int found = 0;
            double t = 0.0, distance = 0.0;
            long const status = curve->DropPoint(I, xyz, nullptr, 10.0 * m_dTolerance, nullptr, found, t, distance);
            if (status != 1000) {
                GKTRC_REPORT(status);
                return 0;
            }
            if (found)
                return 1;
        }
    }
    return 0;
}

// Marches from the last point of the curve list until an end, a closure, a domain side, a
// vanishing step or the point limit. Points already in the list are continued, and then start is
// not evaluated again. Success with an empty list means there was nothing to trace.
long GkSurfaceTracer::TraceCurve(GkTracePnt& start, GkTA<GkCurve*>& curves)
{
    m_lClosed = 0;
    unsigned long n = 0;

    if (!m_sCurvePoints.GetFirstNode()) {
        if (ComputePointValues(start.m_vUV[0], start, nullptr, nullptr) != 1000)
            return 1000;
        start.m_dArcLength = 0.0;
        start.m_dDeviation = 0.0;
        if (start.m_lPointType == GK_TRACE_ISOLATED) {
            // An isolated point is kept only if no earlier curve passes through it, and it is
            // never marched from.
            if (!IsPointOnCurve(start.m_vXYZ[0], curves))
                AddPointToCurve(start);
            return 1000;
        }
        AddPointToCurve(start);
    }

    if (m_dDirection == 1.0) {
        // Probes slightly ahead along the tangent to see whether the march would leave the domain
        // straight away.
        GkVector2d const q = start.m_vUV[0] + start.m_vUV[1] * 1e-6;
        if (!m_sDomain.ContainsPoint2d(q, 1e-11)) {
            GkVector2d const lo = m_sDomain.GetMin(), hi = m_sDomain.GetMax();
            int crossed = 0;
            // On a closed surface the start moves to the opposite side and keeps its direction:
            // with x from 0 to 1, a probe at -0.000001 puts the start at 1. The second direction
            // is considered only if the first is not closed.
            if (m_pSurface->IsClosed(m_sDomain, (GkSurfParamType)0, nullptr)) {
                if (q.x < lo.x) {
                    start.m_vUV[0].x = hi.x;
                    crossed = 1;
                } else if (q.x > hi.x) {
                    start.m_vUV[0].x = lo.x;
                    crossed = 1;
                }
            } else if (m_pSurface->IsClosed(m_sDomain, (GkSurfParamType)1, nullptr)) {
                if (q.y < lo.y) {
                    start.m_vUV[0].y = hi.y;
                    crossed = 1;
                } else if (q.y > hi.y) {
                    start.m_vUV[0].y = lo.y;
                    crossed = 1;
                }
            }
            if (!crossed) {
                // The only way left is backwards. Reversing the list negates the start's tangent,
                // and DoTrace uses the sign to turn the finished curve round.
                m_dDirection = -1.0;
                GKTRC_TRY(ReverseCurveDirection());
            }
        }
    }

    // Zero makes ComputeStepSize choose the first step. Afterwards s carries over, so each point
    // begins with the step that suited the one before.
    double s = 0.0;
    unsigned long k = 0;
    int done = 0;
    while (!done) {
        ++k;
        GkTracePnt* p = m_sCurvePoints.GetLastNode();
        GKTRC_TRY(ComputeStepSize(*p, s, s));
        GkTracePnt* next = NewPoint();
        if (!next)
            return 1002;
        int accepted = 0, atBoundary = 0, stop = 0;
        double deviation = 0.0, angle = 0.0;
        GKTRC_TRY(ComputeNextPoint(*p, s, *next, accepted, deviation, angle, atBoundary, stop));
        // An early stop is not obeyed in the first three rounds. It comes with accepted at 0, so
        // the halving below gets a chance first.
        if (stop && k > 3)
            break;
        int const atOnce = accepted;
        while (!accepted) {
            // Halving goes on until a step passes or falls below 1e-6, which ends the curve. From
            // 0.04 that takes 16 halvings. An error during these retries counts as a rejection,
            // whereas on the first try it ends the trace.
            s /= 2.0;
            if (s < 1e-6) {
                done = 1;
                break;
            }
            if (ComputeNextPoint(*p, s, *next, accepted, deviation, angle, atBoundary, stop) != 1000)
                accepted = 0;
        }
        if (done)
            break;
        // The step grows only if the first try passed with plenty of margin; after a halving,
        // doubling would lead back to a step just rejected.
        if (atOnce && !atBoundary && deviation < m_dTolerance / 8.0 && angle < m_dAngleTolerance / 2.0) {
            double r = next->m_dArcLength;
            // Each try starts again from p with twice the step and overwrites next. The first one
            // that is rejected, or brings no gain in arc length, restores the last good point and
            // step.
            while (accepted && !atBoundary) {
                s *= 2.0;
                GkTracePnt const kept = *next;
                GKTRC_TRY(ComputeStepSize(*p, s, s));
                GKTRC_TRY(ComputeNextPoint(*p, s, *next, accepted, deviation, angle, atBoundary, stop));
                if (accepted && !(next->m_dArcLength > r + 1e-12))
                    accepted = 0;
                if (accepted) {
                    r = next->m_dArcLength;
                } else {
                    s /= 2.0;
                    // Keep the links the list may have given the record.
                    *next = kept;
                }
            }
        }
        // Both ends of the first step on known curves mean this one was traced before; a single
        // hit could be a mere crossing. The lone start left in the list gives no output in
        // FlushCurve.
        if (k == 1 && IsPointOnCurve(next->m_vXYZ[0], curves) && IsPointOnCurve(start.m_vXYZ[0], curves))
            break;
        if (s < 1e-6)
            break;
        // The test must come before the append, because TestPoint takes the last point in the list
        // as the start of the new span. A point that stops the march is still added.
        GKTRC_TRY(TestPoint(*next, done));
        GKTRC_TRY(AddPointToCurve(*next));
        if (++n > 3000)
            done = 1;
    }

    GkTracePnt* last = m_sCurvePoints.GetLastNode();
    // Another curve may leave from an end point, so it is queued as a start. It has to be a copy
    // with cleared links, since the original stays linked in this curve.
    if (last && last->m_lPointType == GK_TRACE_END && n > 1) {
        GkTracePnt* copy = NewPoint();
        if (!copy)
            return 1002;
        *copy = *last;
        copy->m_pNext = copy->m_pPrev = nullptr;
        GKTRC_TRY(AddStartPoint(*copy));
    }
    return 1000;
}

// Takes one trial step. Success with accepted at 0 asks the caller for a shorter step; stop means
// that no progress was possible.
long GkSurfaceTracer::ComputeNextPoint(GkTracePnt& previous, double step, GkTracePnt& next, int& accepted,
                                       double& deviation, double& angle, int& atBoundary, int& stop)
{
    // An end point closes a curve but may also begin one, so it blocks the step only when it is
    // not the first point.
    if (previous.m_lPointType == GK_TRACE_END && &previous != m_sCurvePoints.GetFirstNode()) {
        accepted = 0;
        atBoundary = 1;
        stop = 1;
        return 1000;
    }
    next.m_lPointType = GK_TRACE_ORDINARY;
    double h = m_sDomain.ClipLine2d(previous.m_vUV[0], previous.m_vUV[1], step);
    // A step cut short by the domain marks the boundary. This is judged before h is rescaled
    // below, which would spoil the comparison.
    atBoundary = h < step - 1e-12 * step ? 1 : 0;
    stop = 0;
    accepted = 0;
    if (gkos_Fabs(h) < 1e-12) {
        stop = 1;
        return 1000;
    }
    GkVector2d const guess = m_sDomain.ClampPoint2d(previous.m_vUV[0] + previous.m_vUV[1] * h);
    next.m_dArcLength = previous.m_dArcLength + h;

    int found = 0;
    GkVector2d uv;
    GKTRC_TRY(LocalPointSolve(previous, guess, next, found, uv));
    if (!found)
        return 1000;
    GKTRC_TRY(ComputePointValues(uv, next, &previous, nullptr));

    double const d1 = (next.m_vUV[0] - previous.m_vUV[0]).Length();
    double const d0 = (previous.m_vUV[0] - guess).Length();
    if (d1 < 1e-12 || d0 < 1e-12) {
        stop = 1;
        return 1000;
    }
    // The arc length is corrected by how far the solved point really lies from the previous one
    // compared with the guess: h = 0.1 with distances 0.22 and 0.2 becomes 0.11.
    h = h * d1 / d0;
    next.m_dArcLength = previous.m_dArcLength + h;

    GKTRC_TRY(previous.m_vXYZ[1].AngleBetween(next.m_vXYZ[1], angle));
    // Too sharp a turn asks for a shorter step, except at tiny steps, where shortening would not
    // help.
    if (angle > m_dAngleTolerance && h > 1e-10)
        return 1000;

    double t = 0.0;
    GKTRC_TRY(gkgu_LineClosestPoint(GkVector3d(previous.m_vUV[0].x, previous.m_vUV[0].y, 0.0),
                                    GkVector3d(previous.m_vUV[1].x, previous.m_vUV[1].y, 0.0),
                                    GkVector3d(next.m_vUV[0].x, next.m_vUV[0].y, 0.0), t));
    // A negative parameter means that the solver landed behind the previous point, so the march
    // would run back on itself.
    if (t < 0.0)
        return 1000;

    GKTRC_TRY(ComputeSpanDeviation(previous, next, h, deviation, accepted));
    if (next.m_lPointType == GK_TRACE_END)
        atBoundary = 1;
    return 1000;
}

// Checks the cubic that FlushCurve would build for this span at t = 1/6 to 5/6. The uv cubic
// supplies a guess, the solver moves it onto the true curve, and the surface point there is
// compared with the 3D cubic at the same t. The deviation is written only on acceptance.
long GkSurfaceTracer::ComputeSpanDeviation(const GkTracePnt& a, const GkTracePnt& b, double step, double& deviation,
                                           int& accepted)
{
    GkHermiteCurve uvSpan(a.m_vUV[0], a.m_vUV[1] * step, b.m_vUV[0], b.m_vUV[1] * step, 2);
    GkHermiteCurve span(a.m_vXYZ[0], a.m_vXYZ[1] * step, b.m_vXYZ[0], b.m_vXYZ[1] * step, 3);
    double m = 0.0;
    GkTracePnt scratch;
    scratch = a;
    for (int i = 0; i < 5; ++i) {
        double const t = (i + 1) / 6.0;
        GkVector3d q3;
        GKTRC_TRY(uvSpan.EvaluatePoint(t, q3));
        GkVector2d const q = m_sDomain.ClampPoint2d(GkVector2d(q3.x, q3.y));
        int found = 0;
        GkVector2d uv;
        GKTRC_TRY(LocalPointSolve(a, q, scratch, found, uv));
        if (!found) {
            accepted = 0;
            return 1000;
        }
        GkVector3d Q, R;
        GKTRC_TRY(m_pSurface->EvaluatePoint(uv, Q));
        GKTRC_TRY(span.EvaluatePoint(t, R));
        double const d2 = (R - Q).LengthSquared();
        if (d2 > m) {
            m = d2;
            if (m > m_dTolerance * m_dTolerance) {
                accepted = 0;
                return 1000;
            }
        }
    }
    deviation = gkos_Sqrt(m);
    accepted = 1;
    return 1000;
}

long GkSurfaceTracer::TestPoint(GkTracePnt& point, int& stop)
{
    stop = 0;
    if (point.m_lPointType == GK_TRACE_ISOLATED || point.m_lPointType == GK_TRACE_END) {
        stop = 1;
        return 1000;
    }
    GkTracePnt* l = m_sCurvePoints.GetLastNode();
    // The seed is not tested while it is the last point or the one before, or a loop would close
    // as soon as it began.
    if (m_pLoopSeed && l && m_pLoopSeed != l && m_pLoopSeed != m_sCurvePoints.GetPrevNode(l)) {
        double const h = point.m_dArcLength - l->m_dArcLength;
        GkHermiteCurve span(l->m_vXYZ[0], l->m_vXYZ[1] * h, point.m_vXYZ[0], point.m_vXYZ[1] * h, 3);
        GkExtent1d const I = span.GetNaturalInterval();
        GkExtent3d box;
        GKTRC_TRY(span.CalculateBoundingBox(I, &box, nullptr));
        GkExtent3d seedBox(m_pLoopSeed->m_vXYZ[0]);
        seedBox.ExpandAbsolute(2.0 * m_dTolerance);
        // The box test spares the closest-point search for spans that are clearly away from the
        // seed.
        if (!box.AreDisjoint(seedBox)) {
            int found = 0;
            GkSolution solution;
            GKTRC_TRY(span.LocalPointSolve(I, (GkSolverOperationType)3, m_pLoopSeed->m_vXYZ[0], nullptr, nullptr,
                                           nullptr, (I.GetMin() + I.GetMax()) / 2.0, found, solution));
            if (found) {
                GkVector3d c;
                GKTRC_TRY(span.EvaluatePoint(solution.m_sStart[0], c));
                if ((c - m_pLoopSeed->m_vXYZ[0]).Length() < 3.0 * m_dTolerance) {
                    // Recomputing the point at the seed's uv makes the loop end on the seed itself
                    // instead of up to 3 tolerances beside it.
                    GKTRC_TRY(ComputePointValues(m_pLoopSeed->m_vUV[0], point, nullptr, nullptr));
                    m_lClosed = 1;
                    stop = 1;
                    return 1000;
                }
            }
        }
    }
    GkVector2d const lo = m_sDomain.GetMin(), hi = m_sDomain.GetMax();
    GkVector2d const uv = point.m_vUV[0];
    if (gkos_Fabs(uv.x - lo.x) <= 1e-12 * (gkos_Fabs(lo.x) + 1.0) ||
        gkos_Fabs(uv.x - hi.x) <= 1e-12 * (gkos_Fabs(hi.x) + 1.0) ||
        gkos_Fabs(uv.y - lo.y) <= 1e-12 * (gkos_Fabs(lo.y) + 1.0) ||
        gkos_Fabs(uv.y - hi.y) <= 1e-12 * (gkos_Fabs(hi.y) + 1.0)) {
        // The curve ends on a domain side. Queued starts within 1e-6 of this place in uv are
        // removed, or the same curve would be traced again from its other end. The nodes are
        // copied out first because removal changes the list being walked.
        stop = 1;
        GkTA<GkTracePnt*> starts(*m_pSurface->GetContext());
        m_sStartPoints.GetAllNodes(starts);
        for (unsigned long i = 0; i < starts.GetSize(); ++i)
            if ((starts[i]->m_vUV[0] - uv).LengthSquared() < 1e-12)
                m_sStartPoints.Remove(starts[i]);
    }
    return 1000;
}
