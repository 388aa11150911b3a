// 3D trimmed curves: the converted base curve cut at the points nearest the
// trimming points, wrapped round the seam of a closed curve when the points
// straddle it.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectInternal.h"

#include "QxCommon.h"
#include "QxKalyxMath.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "QxStdAutoPtr.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdio>

namespace {

// ConvertTrimmedCurve converts the base curve, passes it with the two trimming points to
// TrimCurve, and puts the trimmed curve's attributes on what comes back. TrimCurve finds each
// point's parameter on the curve and, from their order and whether the curve is closed, appends a
// whole copy, a cut copy (reversed if need be), a straight segment, or a piece led over the seam
// by TrimAroundClosedCurve. Cuts are made on copies, so the source curve is left as it was.
// CombineCurves is separate: it joins a list of pieces into one curve.
long my_Copy(GkContext const& context, GkBSplineCurve const* curve, GkBSplineCurve*& copy)
{
    copy = nullptr;
    GkCurve* made = nullptr;
    long status = curve->Copy(context, made);
    if (status != 1000) {
        delete made;
        return QxKalyxSpxReport(status, __LINE__);
    }
    if (!made)
        return QxKalyxSpxReport(1002, __LINE__);
    copy = static_cast<GkBSplineCurve*>(made);
    return 1000;
}

} // namespace

// Takes over all the pieces: the first becomes the result, the others are joined to it in list
// order and deleted, and the list ends empty. The first piece must not be null; later null ones
// are skipped. When a join fails, result still points to the first piece, which the caller then
// has to free.
long QxSpxObjectToKalyx::CombineCurves(QxStdVector<GkBSplineCurve*>& pieces, GkBSplineCurve*& result)
{
    if (pieces.size() == 0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    result = pieces[0];
    pieces[0] = nullptr;
    long status = 1000;
    // The loop runs on after a failed join, so that the remaining pieces are still deleted.
    for (unsigned int i = 1; i < pieces.size(); ++i) {
        if (status == 1000 && pieces[i])
            status = result->JoinWith(1, *pieces[i], 0, 0);
        delete pieces[i];
        pieces[i] = nullptr;
    }
    pieces.clear();
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}

long QxSpxObjectToKalyx::TrimAroundClosedCurve(GkBSplineCurve const* curve, double, double start, double end,
                                               QxStdVector<GkBSplineCurve*>& curves)
{
    GkExtent1d const natural = curve->GetNaturalInterval();
    GkBSplineCurve* first = nullptr;
    GkBSplineCurve* second = nullptr;
    long status = my_Copy(m_rContext, curve, first);
    if (status != 1000)
        return status;
    QxStdAutoPtr<GkBSplineCurve> heldFirst(first);
    status = my_Copy(m_rContext, curve, second);
    if (status != 1000)
        return status;
    QxStdAutoPtr<GkBSplineCurve> heldSecond(second);
    // The tail comes first and the head is joined to its end, which keeps the curve's direction
    // across the seam. On a range of [0, 10] with start 8 and end 3, the cuts are [8, 10] and [0,
    // 3]. With start and end both 4, the result is the full loop beginning at 4.
    GkExtent1d tail(start, natural.GetMax());
    GkExtent1d head(natural.GetMin(), end);
    // A piece of no length (the start of the curve) needs no cut.
    if (start > natural.GetMin())
        status = first->Trim(tail);
    if (status == 1000 && end > natural.GetMin())
        status = second->Trim(head);
    if (status == 1000 && end > natural.GetMin())
        status = first->JoinWith(1, *second, 0, 0);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return QxKalyxSpxAppend(curves, heldFirst.release());
}

long QxSpxObjectToKalyx::TrimCurve(GkBSplineCurve const* curve, GkVector3d const& start, GkVector3d const& end,
                                   double tol, QxStdVector<GkBSplineCurve*>& curves)
{
    if (tol == 0.0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    if (!curve)
        return QxKalyxSpxReport(1006, __LINE__);
    GkExtent1d const natural = curve->GetNaturalInterval();
    double const min = natural.GetMin(), max = natural.GetMax();
    GkVector3d P0, P1;
    long status = curve->EvaluatePoint(min, P0);
    if (status == 1000)
        status = curve->EvaluatePoint(max, P1);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    double const dS = (start - P0).Length(), dE = (end - P1).Length();
    // Both points already sit on the matching ends, so the whole curve is copied without searching
    // for parameters.
    if (dS < tol && dE < tol) {
        GkBSplineCurve* copy = nullptr;
        status = my_Copy(m_rContext, curve, copy);
        return status == 1000 ? QxKalyxSpxAppend(curves, copy) : status;
    }
    double const L = curve->ApproximateLength(natural, 7);
    double t0 = 0, t1 = 0, d0 = 0, d1 = 0;
    GkVector3d F0, F1;
    status = GetParameterValue(curve, start, tol, t0, F0, d0);
    if (status == 1000)
        status = GetParameterValue(curve, end, tol, t1, F1, d1);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    // A point far from the curve is only logged, not refused: with L = 50, a distance above 10 is
    // reported and trimming goes on. Only a failing logger ends the conversion here.
    for (double d : {d0, d1}) {
        if (d > L / 5.0) {
            QxKalyxSpxReport(2350, __LINE__);
            char line[160];
            std::snprintf(line, sizeof line, "3D trimmed endpoint %g from curve of app. length %g", d, L);
            status = m_rLogger.Send(QX_MESSAGE_INFO, line);
            if (status != 1000)
                return QxKalyxSpxReport(status, __LINE__);
        }
    }
    bool const closed = curve->IsClosed(natural, tol) != 0;
    if (std::fabs(t0 - t1) < 1e-10) {
        if (closed) {
            if (std::fabs(t0 - min) < 1e-6) {
                GkBSplineCurve* copy = nullptr;
                status = my_Copy(m_rContext, curve, copy);
                return status == 1000 ? QxKalyxSpxAppend(curves, copy) : status;
            }
            return TrimAroundClosedCurve(curve, tol, t0, t0, curves);
        }
        // On an open curve, equal parameters leave nothing to cut. If the curve is tiny, a
        // straight segment between the trimming points replaces it: with tol 0.01, a length of
        // 0.05 qualifies and 0.2 ends in 1001.
        if (L > 1e-5 && L < 10.0 * tol) {
            GkBSplineCurve* segment = nullptr;
            status = GkBSplineCurve::CreateLineSegment(m_rContext, 3, start, end, segment, 0);
            if (status != 1000)
                return QxKalyxSpxReport(status, __LINE__);
            return QxKalyxSpxAppend(curves, segment);
        }
        return QxKalyxSpxReport(1001, __LINE__);
    }
    bool reverse = false;
    if (t0 > t1) {
        if (closed) {
            // The seam has two parameters, and the search may have returned the wrong one. On [0,
            // 10], t0 = 6 and t1 = 0 with the end at the seam becomes [6, 10]; t0 = 10 and t1 = 4
            // with the start there becomes [0, 4].
            if ((P1 - end).Length() < 5.0 * tol) {
                t1 = max;
                F1 = P1;
            } else if ((P1 - start).Length() < 5.0 * tol) {
                t0 = min;
                F0 = P1;
            } else {
                return TrimAroundClosedCurve(curve, tol, t0, t1, curves);
            }
        } else {
            // An open curve cannot wrap, so the points run against its direction: 7 and 2 are
            // swapped to cut [2, 7].
            double const t = t0;
            t0 = t1;
            t1 = t;
            GkVector3d const F = F0;
            F0 = F1;
            F1 = F;
            reverse = true;
        }
    }
    GkBSplineCurve* copy = nullptr;
    status = my_Copy(m_rContext, curve, copy);
    if (status != 1000)
        return status;
    QxStdAutoPtr<GkBSplineCurve> held(copy);
    // Measured against the point each foot stands for, whichever end it now marks.
    GkVector3d const& forStart = reverse ? end : start;
    GkVector3d const& forEnd = reverse ? start : end;
    double const e0 = (F0 - forStart).Length(), e1 = (F1 - forEnd).Length();
    double const dFirst = reverse ? dE : dS, dLast = reverse ? dS : dE;
    // A trimming point that lies nearer the curve's own end than the foot
    // found for it keeps that end: only the suspect end falls back, never
    // the whole curve.
    if (dFirst > tol && e0 > dFirst)
        t0 = min;
    if (dLast > tol && e1 > dLast)
        t1 = max;
    if (t0 > min || t1 < max) {
        GkExtent1d piece(t0, t1);
        status = copy->Trim(piece);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
    }
    // The cut has to come before the reversal, because t0 and t1 are parameters of the curve in
    // its original direction. The 2343 report does not stop the conversion.
    if (reverse) {
        QxKalyxSpxReport(2343, __LINE__);
        status = ReverseGkCurve(*copy);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
    }
    return QxKalyxSpxAppend(curves, held.release());
}

long QxSpxObjectToKalyx::ConvertTrimmedCurve(int dimension, QxSpx3DTrimmedCurve const* trimmed,
                                             QxStdVector<GkBSplineCurve*>& curves)
{
    double const tolerance = dimension == 2 ? m_dUVTolerance : m_d3DTolerance;
    if (tolerance == 0.0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    if (!trimmed || !trimmed->GetBaseCurve())
        return QxKalyxSpxReport(1006, __LINE__);
    // Curves on blends leave here, so neither TrimCurve nor the attribute loop below runs for
    // them.
    if (IsCurveOnBlend(trimmed->GetBaseCurve()) || IsChartedCurveOnBlend(trimmed->GetBaseCurve())) {
        long status = ConvertTrimmedCurveOnBlend(dimension, trimmed, curves);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        return 1000;
    }
    point a, b;
    long status = trimmed->GetEndPoints(a, b);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    GkBSplineCurve* base = nullptr;
    status = ConvertCurve(dimension, trimmed->GetBaseCurve(), base);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    QxStdAutoPtr<GkBSplineCurve> held(base);
    // The list may already hold curves from earlier calls; starting at this index gives the
    // attributes only to the ones TrimCurve adds.
    unsigned int const first = curves.size();
    status = TrimCurve(base, QxConvertPoint(a), QxConvertPoint(b), tolerance, curves);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    for (unsigned int i = first; i < curves.size(); ++i) {
        // The base curve's attributes came along with the copies: the trimmed
        // curve's own replace nothing, they are added.
        status = ConvertAttributes(trimmed, curves[i]);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
    }
    return 1000;
}
