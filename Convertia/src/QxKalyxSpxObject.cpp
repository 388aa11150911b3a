/*
 * Supplies the groundwork for turning SPX geometry into kernel objects: tolerances, placements
 * taken from matrices, and the copying, reversing and offsetting of curves and surfaces. The
 * converter keeps references to its context and logger, which must outlive it, and its tolerances
 * are zero until they are set, so set them before converting. Kernel failures are recorded with
 * their line and handed back as status codes, 1000 being success. Two process-wide debugging hooks
 * stand apart from the converter.
 */
#include "QxKalyxSpxObject.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkOffsetSurface.h"
#include "GkSurface.h"
#include "gkos_error.h"
#include "spx.h"

#include <charconv>
#include <cmath>

// Spreads values over the interval from 0 to 1 by halving: n = 1 gives 1/2, n = 2 and 3 give 1/4
// and 3/4, n = 4 to 7 give 1/8, 3/8, 5/8 and 7/8. k is the number of binary digits of n, at most
// 8, and m the position within that level. n = 0 gives 1.
double QxDoubleSequence(unsigned int n)
{
    // The table of powers stops at 2^7: beyond n = 255 the value passes 1.
    unsigned int k = 0;
    for (unsigned int j = 1; j <= 8; ++j)
        if (n >= (1u << (j - 1)))
            k = j;
    unsigned int m = k ? n - (1u << (k - 1)) : 0;
    return (2.0 * m + 1.0) / std::ldexp(1.0, static_cast<int>(k));
}

// True only when both values are near the same end: (0, 1e-7) and (1, 1) pass, (0, 1) does not. A
// NaN fails both tests.
bool IsZeroAndZeroOrOneAndOne(double a, double b)
{
    if (std::fabs(a) < 1e-6 && std::fabs(b) < 1e-6)
        return true;
    return std::fabs(a - 1.0) < 1e-6 && std::fabs(b - 1.0) < 1e-6;
}

namespace {

long my_Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxSpxObject", line, (unsigned short const*)0);
    return code;
}

// "text" followed by the value as %g would print it, independent of the locale.
long my_LogValue(QxAbstractMessageLogger& logger, char const* text, double value)
{
    char number[64];
    // to_chars writes no terminator, so one byte of the buffer is kept back for it. Six digits
    // turn 0.001 into "0.001" and 1e-6 into "1e-06".
    std::to_chars_result r = std::to_chars(number, number + sizeof number - 1, value, std::chars_format::general, 6);
    *r.ptr = '\0';
    QxStdString message(text);
    message += number;
    long status = QxFOIsOkay(message);
    if (status != 1000)
        return status;
    return logger.Send(QX_MESSAGE_INFO, message);
}

} // namespace

QxSpxObjectToKalyx::QxSpxObjectToKalyx(GkContext& context, QxAbstractMessageLogger& logger,
                                       QxProgressTrackerInterface* tracker)
    : m_rContext(context),
      m_rLogger(logger),
      m_pTracker(tracker),
      m_d3DTolerance(0.0),
      m_dUVTolerance(0.0),
      m_eSkinning(QX_SKIN_OWN_ONLY)
{
}

QxSpxObjectToKalyx::~QxSpxObjectToKalyx()
{
    // The map owns its curves, so a curve taken from it must not be deleted elsewhere.
    for (auto* entry = m_IntersectionCurves.begin(); entry != m_IntersectionCurves.end(); ++entry)
        delete entry->second;
}

long QxSpxObjectToKalyx::Set3DTolerance(double tolerance)
{
    // Zero asks for the default of 0.001, so this test must come before the lower limit, which
    // would make it 1e-6.
    if (tolerance == 0.0)
        tolerance = 0.001;
    // Written as a negation so that a NaN is caught too. 1e-8 and negative values also become
    // 1e-6; there is no upper limit.
    if (!(tolerance >= 1e-6))
        tolerance = 1e-6;
    m_d3DTolerance = tolerance;
    return my_LogValue(m_rLogger, "Using 3D tolerance ", m_d3DTolerance);
}

long QxSpxObjectToKalyx::SetUVTolerance(double tolerance)
{
    // Taken as given, without the default and the lower limit of the 3D tolerance.
    m_dUVTolerance = tolerance;
    return my_LogValue(m_rLogger, "Using UV tolerance ", m_dUVTolerance);
}

// Splits a 4 x 4 matrix, with its axes in the columns, into a right-handed placement, one uniform
// scale and a mirror flag. A matrix that these cannot express is refused with 1001. The outputs
// count only when the answer is 1000, since scale is written before the later checks.
long QxSpxObjectToKalyx::ConvertTransformation(rmatrix const& matrix, GkAxis2Placement& placement, bool& mirrored,
                                               GkVector3d& scale)
{
    // A matrix without rows stands for the identity.
    if (!matrix.rows) {
        placement = GkAxis2Placement();
        mirrored = false;
        scale = GkVector3d(1.0, 1.0, 1.0);
        return 1000;
    }
    // The matrix comes from a file: it must really be 4 x 4.
    if (matrix.last_row < 3 || matrix.last_col < 3)
        return my_Report(1001, __LINE__);
    for (int i = 0; i < 4; ++i)
        if (!matrix.rows[i])
            return my_Report(1001, __LINE__);
    double const* const* m = matrix.rows;
    GkVector3d origin(m[0][3], m[1][3], m[2][3]);
    double w = m[3][3];
    // A vanishing w or X column would divide into infinities.
    if (!(std::fabs(w) >= 1e-12))
        return my_Report(1001, __LINE__);
    GkVector3d s(1.0 / w, 1.0 / w, 1.0 / w);
    scale = s;
    // The bottom row must be exactly zero before w, as a placement cannot carry a perspective
    // part.
    if (m[3][0] != 0.0 || m[3][1] != 0.0 || m[3][2] != 0.0)
        return my_Report(1001, __LINE__);
    GkVector3d X(m[0][0], m[1][0], m[2][0]);
    GkVector3d Y(m[0][1], m[1][1], m[2][1]);
    GkVector3d Z(m[0][2], m[1][2], m[2][2]);
    // All three columns are divided by the length of X, so that Y and Z show their size relative
    // to it. With columns of length 2 and w = 0.5 the axes become units and the scale is 2 * 2 =
    // 4.
    double length = X.Length();
    if (!(length >= 1e-12))
        return my_Report(1001, __LINE__);
    X = X / length;
    Y = Y / length;
    Z = Z / length;
    s = s * length;
    scale = s;
    // A Y scale differing from X's cannot be carried by one scale: refused as Z's is.
    if (!(std::fabs(Y.Length() - 1.0) <= 1e-5))
        return my_Report(1001, __LINE__);
    mirrored = false;
    // The double cross product keeps the part of Y at right angles to X. A Y parallel to X leaves
    // a zero vector, which has no direction to unitize.
    GkVector3d Yp = (X * Y) * X;
    long status = Yp.Unitize();
    if (status != 1000)
        return my_Report(status, __LINE__);
    status = placement.SetCanonical(origin, X, Yp);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // The placement derives its own Z. If the matrix has the opposite one, as (0, 0, -1) against
    // (0, 0, 1), it mirrors, and the caller must apply that itself. A Z that is tilted or of
    // another length matches neither and is refused.
    GkVector3d Zp = placement.GetZAxis();
    if ((Zp - Z).Length() > 1e-5) {
        if ((Zp + Z).Length() < 1e-5)
            mirrored = true;
        else
            return my_Report(1001, __LINE__);
    }
    return 1000;
}

long QxCopyGkSurface(GkContext const& context, GkSurface const& surface, GkSurface*& copy)
{
    // An old value of copy is dropped, not deleted.
    copy = nullptr;
    long const status = surface.Copy(context, copy);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

long QxCopyGkCurve(GkContext const& context, GkCurve const& curve, GkCurve*& copy)
{
    copy = nullptr;
    long const status = curve.Copy(context, copy);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Swapping U and V turns the normal round, so an offset surface needs the opposite distance to
// stay where it is. The distance is read before the swap to tell afterwards whether the kernel
// changed it: 2 that is still 2 becomes -2, while -2 is left alone.
long InvertGkSurface(GkSurface& surface)
{
    bool const offset = surface.GetType() == 15400;
    double const distance = offset ? static_cast<GkOffsetSurface&>(surface).GetOffsetDistance() : 0.0;
    long const status = surface.SwapUV();
    if (status != 1000)
        return my_Report(status, __LINE__);
    // The distance changes sign once: the kernel's own swap of an offset
    // surface may have done it already, and a second change would move the
    // surface to the other side of its base.
    if (offset) {
        GkOffsetSurface& o = static_cast<GkOffsetSurface&>(surface);
        if (o.GetOffsetDistance() == distance)
            o.SetOffsetDistance(-distance);
    }
    return 1000;
}

long ReverseGkCurve(GkCurve& curve)
{
    GkExtent1d reversed;
    // The new interval is not passed on to the caller.
    long const status = curve.ReverseParameterization(curve.GetNaturalInterval(), reversed);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Offsets a surface without stacking offsets: distance 3 on a surface already offset by 2 gives
// one offset of 5 from the same base. A nonzero owns lets the result take over the surface. On
// failure the surface is not deleted here, even with owns set.
long QxKalyxOffsetSurface(GkContext const& context, GkSurface* surface, int owns, double distance,
                          GkOffsetSurface*& out)
{
    out = nullptr;
    if (!surface)
        return my_Report(1006, __LINE__);
    if (surface->GetType() == 15400) {
        GkOffsetSurface* offset = static_cast<GkOffsetSurface*>(surface);
        double const total = offset->GetOffsetDistance() + distance;
        if (owns) {
            offset->SetOffsetDistance(total);
            // The result is the surface that was passed in, so the two pointers must not both be
            // deleted.
            out = offset;
            return 1000;
        }
        GkSurface* base = offset->GetBaseSurface();
        if (!base)
            return my_Report(1006, __LINE__);
        // A surface that is not owned must stay unchanged, so the new offset gets its own copy of
        // the base and owns it.
        GkSurface* copy = nullptr;
        long const status = base->Copy(context, copy);
        if (status != 1000) {
            delete copy;
            return my_Report(status, __LINE__);
        }
        if (!copy)
            return my_Report(1002, __LINE__);
        out = new (context) GkOffsetSurface(total, *copy, 1);
        if (!out) {
            delete copy;
            return my_Report(1002, __LINE__);
        }
        return 1000;
    }
    out = new (context) GkOffsetSurface(distance, *surface, owns ? 1 : 0);
    if (!out)
        return my_Report(1002, __LINE__);
    return 1000;
}

QxDebuggingCadExportFunction g_debugging_cad_export_interface = nullptr;
QxAbstractMessageLogger* g_debugging_message_logger_interface = nullptr;

void SetDebuggingCadExportInterface(QxDebuggingCadExportFunction function)
{
    g_debugging_cad_export_interface = function;
}

QxDebuggingCadExportFunction GetDebuggingCadExportInterface()
{
    return g_debugging_cad_export_interface;
}

QxAbstractMessageLogger* GetDebuggingMessageLoggerInterface()
{
    return g_debugging_message_logger_interface;
}

// Sets the logger for the lifetime of this object and puts the previous one back afterwards.
// Scopes must end in reverse order: with B set inside A, the end of B restores A. The logger is
// not owned and must outlive the scope.
QxSetDebuggingMessageLogger::QxSetDebuggingMessageLogger(QxAbstractMessageLogger* logger)
    : m_pPrevious(g_debugging_message_logger_interface)
{
    g_debugging_message_logger_interface = logger;
}

QxSetDebuggingMessageLogger::~QxSetDebuggingMessageLogger()
{
    g_debugging_message_logger_interface = m_pPrevious;
}
