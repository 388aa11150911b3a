/*
 * Turns neutral curves into kernel B-spline curves, either as a list of pieces or as one joined
 * curve. Both forms pick a tolerance by dimension and then go by the curve's minor type: trimmed
 * curves, intersection curves and curves on a surface that can be lifted go to converters of their
 * own, while the rest pass through NURBS records built on a local workspace. Each such record is
 * brought to the wanted dimension before a kernel curve is made from it and given the neutral
 * curve's attributes. Status 1000 means success throughout.
 */
#include "QxKalyxSpxObject.h"

#include "QxCommon.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_error.h"
#include "spx.h"
#include "spx/util.h"

namespace {

// Hands the code back after reporting it, so a caller can report and return in one statement; the
// line is the caller's own.
long my_Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxSpxObject", line, (unsigned short const*)0);
    return code;
}

// Minor types of the neutral curves that need more than their own NURBS form.
enum { MY_CURVE_ON_SURFACE = 10, MY_TRIMMED_CURVE = 11, MY_INTERSECTION_CURVE = 12 };

// The tolerance of the dimension, refused when 0.
long my_Prepare(double dimensionTolerance, QxSpxCurve const* neutral, double& tolerance)
{
    // Written before either check, so the caller's variable changes even on refusal. A zero
    // tolerance is refused ahead of a null curve, and both ConvertCurve forms rely on this check
    // to use neutral without testing it again.
    tolerance = dimensionTolerance;
    if (tolerance == 0.0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    if (!neutral)
        return my_Report(1006, __LINE__);
    return 1000;
}

// Whether a curve on a surface can be lifted onto its converted surface;
// when not, the log says so and the curve's own NURBS form serves.
long my_CanLift(QxSpxObjectToKalyx& converter, QxSpxCurveOnSurface const* curve, bool& lift)
{
    lift = converter.CanConvertCurveOnSurface(curve);
    if (lift)
        return 1000;
    // A curve that can't be lifted is no error: the message goes out at info level and 1000 comes
    // back with lift false. Without a surface the type stays empty and the message is still sent.
    // A failing string or logger does stop the conversion.
    QxStdString type;
    long status = curve->GetSurface() ? curve->GetSurface()->GetTypeString(type) : 1000;
    if (status == 1000)
        status = QxFOIsOkay(type);
    if (status != 1000)
        return my_Report(status, __LINE__);
    QxStdString line("Unable to use Kalyx LiftCurve on ");
    line += type;
    status = QxFOIsOkay(line);
    if (status == 1000)
        status = converter.GetLogger().Send(QX_MESSAGE_INFO, line);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

} // namespace

// Fits the record to the target dimension in place: 2 flattens a 3D record, 3 raises a 2D one, and
// a record that already fits is left alone. It has to run before CreateFromSpxResult, which is
// told the same dimension.
long ScrubCurve(curve* record, stacks*, int dimension, double)
{
    if (dimension == 2 && U_iscur3(record))
        U_cur3t2(record);
    else if (dimension == 3 && !U_iscur3(record))
        U_cur2t3(record);
    return 1000;
}

// Appends to curves without clearing it, and pieces listed before a failure stay there for the
// caller to free: if the third record fails, those of the first two remain.
long QxSpxObjectToKalyx::ConvertCurve(int dimension, QxSpxCurve const* neutral,
                                      QxStdVector<GkBSplineCurve*>& curves)
{
    double tolerance = 0.0;
    long checked = my_Prepare(dimension == 2 ? m_dUVTolerance : m_d3DTolerance, neutral, tolerance);
    if (checked != 1000)
        return checked;
    bool lift = true;
    switch (neutral->GetMinorType()) {
    case MY_TRIMMED_CURVE:
        return ConvertTrimmedCurve(dimension, static_cast<QxSpx3DTrimmedCurve const*>(neutral), curves);
    case MY_INTERSECTION_CURVE:
        return ConvertIntersectionCurve(dimension, static_cast<QxSpxIntersectionCurve const*>(neutral), curves);
    case MY_CURVE_ON_SURFACE:
        checked = my_CanLift(*this, static_cast<QxSpxCurveOnSurface const*>(neutral), lift);
        if (checked != 1000)
            return checked;
        if (lift)
            return ConvertCurveOnSurface(dimension, static_cast<QxSpxCurveOnSurface const*>(neutral), curves);
        break;
    default:
        break;
    }
    // Composites take this road too: the NURBS form gives one record per segment.
    QxSpxStack workspace;
    QxStdVector<curve*> records;
    long status = neutral->MakeNurbs(workspace(), QxSpxCurveNurbsSplitAtBreaks, tolerance, records);
    checked = QxFOIsOkay(records);
    if (status == 1000)
        status = checked;
    if (status != 1000)
        return my_Report(status, __LINE__);
    for (unsigned int i = 0; i < records.size(); ++i) {
        ScrubCurve(records[i], workspace(), dimension, tolerance);
        GkBSplineCurve* piece = nullptr;
        status = GkBSplineCurve::CreateFromSpxResult(m_rContext, static_cast<unsigned long>(dimension), records[i],
                                                     piece);
        if (status != 1000)
            return my_Report(status, __LINE__);
        // A piece not yet listed goes when the heap gives out, as on a
        // failed status.
        try {
            status = ConvertAttributes(neutral, piece);
            if (status == 1000)
                curves.push_back(piece);
        } catch (...) {
            delete piece;
            throw;
        }
        if (status != 1000) {
            delete piece;
            return my_Report(status, __LINE__);
        }
        status = QxFOIsOkay(curves);
        if (status != 1000) {
            delete piece;
            return my_Report(status, __LINE__);
        }
    }
    return 1000;
}

// Writes result only on success, so after a failure the caller's pointer is as it was.
long QxSpxObjectToKalyx::ConvertCurve(int dimension, QxSpxCurve const* neutral, GkBSplineCurve*& result)
{
    // The tracker is optional; an answer other than 1000 stops the conversion before any work and
    // is passed on unreported.
    if (m_pTracker) {
        long status = m_pTracker->Heartbeat();
        if (status != 1000)
            return status;
    }
    double tolerance = 0.0;
    long checked = my_Prepare(dimension == 2 ? m_dUVTolerance : m_d3DTolerance, neutral, tolerance);
    if (checked != 1000)
        return checked;
    bool lift = true;
    int const minor = neutral->GetMinorType();
    if (minor == MY_CURVE_ON_SURFACE) {
        checked = my_CanLift(*this, static_cast<QxSpxCurveOnSurface const*>(neutral), lift);
        if (checked != 1000)
            return checked;
    }
    if (minor == MY_TRIMMED_CURVE || minor == MY_INTERSECTION_CURVE || (minor == MY_CURVE_ON_SURFACE && lift)) {
        QxStdVector<GkBSplineCurve*> pieces;
        long status = minor == MY_TRIMMED_CURVE
                          ? ConvertTrimmedCurve(dimension, static_cast<QxSpx3DTrimmedCurve const*>(neutral), pieces)
                      : minor == MY_INTERSECTION_CURVE
                          ? ConvertIntersectionCurve(dimension, static_cast<QxSpxIntersectionCurve const*>(neutral),
                                                     pieces)
                          : ConvertCurveOnSurface(dimension, static_cast<QxSpxCurveOnSurface const*>(neutral), pieces);
        GkBSplineCurve* combined = nullptr;
        if (status == 1000)
            status = CombineCurves(pieces, combined);
        // The pieces are freed whether or not they were joined, so CombineCurves must hand back a
        // curve that isn't one of them.
        for (unsigned int i = 0; i < pieces.size(); ++i)
            delete pieces[i];
        if (status != 1000) {
            delete combined;
            return my_Report(status, __LINE__);
        }
        result = combined;
        return 1000;
    }
    QxSpxStack workspace;
    curve* record = nullptr;
    // Asks for one exact record instead of a split at breaks, so nothing has to be joined
    // afterwards.
    long status = neutral->MakeSingleNurbs(workspace(), QxSpxCurveNurbsExact, tolerance, record);
    if (status != 1000)
        return my_Report(status, __LINE__);
    ScrubCurve(record, workspace(), dimension, tolerance);
    GkBSplineCurve* made = nullptr;
    status = GkBSplineCurve::CreateFromSpxResult(m_rContext, static_cast<unsigned long>(dimension), record, made);
    if (status != 1000)
        return my_Report(status, __LINE__);
    status = ConvertAttributes(neutral, made);
    if (status != 1000) {
        delete made;
        return my_Report(status, __LINE__);
    }
    result = made;
    return 1000;
}
