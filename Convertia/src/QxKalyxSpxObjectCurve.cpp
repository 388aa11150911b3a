#include "QxKalyxSpxObject.h"

#include "QxCommon.h"
#include "QxSpxCurve.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_error.h"
#include "spx.h"
#include "spx/util.h"

namespace {

long my_Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxSpxObject", line, (unsigned short const*)0);
    return code;
}

// Minor types of the neutral curves that need more than their own NURBS form.
enum { MY_CURVE_ON_SURFACE = 10, MY_TRIMMED_CURVE = 11, MY_INTERSECTION_CURVE = 12 };

// The tolerance of the dimension, refused when 0, and the curve kinds that
// need more than their own NURBS form.
long my_Prepare(double dimensionTolerance, QxSpxCurve const* neutral, double& tolerance)
{
    tolerance = dimensionTolerance;
    if (tolerance == 0.0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    if (!neutral)
        return my_Report(1006, __LINE__);
    switch (neutral->GetMinorType()) {
    case MY_CURVE_ON_SURFACE:
    case MY_TRIMMED_CURVE:
    case MY_INTERSECTION_CURVE:
        // Lifting, trimming and intersecting are not built yet.
        return my_Report(1001, __LINE__);
    default:
        return 1000;
    }
}

} // namespace

long ScrubCurve(curve* record, stacks*, int dimension, double)
{
    if (dimension == 2 && U_iscur3(record))
        U_cur3t2(record);
    else if (dimension == 3 && !U_iscur3(record))
        U_cur2t3(record);
    return 1000;
}

long QxSpxObjectToKalyx::ConvertCurve(int dimension, QxSpxCurve const* neutral,
                                      QxStdVector<GkBSplineCurve*>& curves)
{
    double tolerance = 0.0;
    long checked = my_Prepare(dimension == 2 ? m_dUVTolerance : m_d3DTolerance, neutral, tolerance);
    if (checked != 1000)
        return checked;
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
        status = ConvertAttributes(neutral, piece);
        if (status != 1000) {
            delete piece;
            return my_Report(status, __LINE__);
        }
        curves.push_back(piece);
        status = QxFOIsOkay(curves);
        if (status != 1000) {
            delete piece;
            return my_Report(status, __LINE__);
        }
    }
    return 1000;
}

long QxSpxObjectToKalyx::ConvertCurve(int dimension, QxSpxCurve const* neutral, GkBSplineCurve*& result)
{
    if (m_pTracker) {
        long status = m_pTracker->Heartbeat();
        if (status != 1000)
            return status;
    }
    double tolerance = 0.0;
    long checked = my_Prepare(dimension == 2 ? m_dUVTolerance : m_d3DTolerance, neutral, tolerance);
    if (checked != 1000)
        return checked;
    QxSpxStack workspace;
    curve* record = nullptr;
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
