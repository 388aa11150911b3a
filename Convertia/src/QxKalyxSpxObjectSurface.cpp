#include "QxKalyxSpxObject.h"

#include "QxCommon.h"
#include "QxSpxSurface.h"

#include "QxStdAutoPtr.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkFace.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkOffsetSurface.h"
#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "gkos_error.h"
#include "spx.h"
#include "spx/knots.h"

#include <new>

namespace {

long my_Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxSpxObject", line, (unsigned short const*)0);
    return code;
}

// Minor types of the neutral surfaces that need more than their own NURBS form.
enum {
    MY_RULED = 6,
    MY_BLEND = 11,
    MY_N_SIDED = 12,
    MY_OFFSET = 13,
    MY_REPARAMETERIZED = 16,
    MY_INVERTED = 14,
    MY_EXTENDED = 20
};

// The B-spline surface of a NURBS record, checked and carrying the neutral
// surface's attributes; nothing is handed out on a failure.
long my_Finish(QxSpxObjectToKalyx& converter, QxSpxSurface const* surface, ::surface* record, GkSurface*& result)
{
    if (!record)
        return my_Report(1001, __LINE__);
    GkBSplineSurface* made = new (converter.GetContext()) GkBSplineSurface(static_cast<void const*>(record));
    if (!made)
        return my_Report(1002, __LINE__);
    long status = QxValidateSurface(made);
    if (status == 1000)
        status = converter.ConvertAttributes(surface, made);
    if (status != 1000) {
        delete made;
        return my_Report(status, __LINE__);
    }
    result = made;
    return 1000;
}

// One kernel offset over the converted base; an extended base lends the
// offset its wider range.
long my_ConvertOffset(QxSpxObjectToKalyx& converter, QxSpxOffsetSurface const* offset, bool keep, GkSurface*& result)
{
    QxSpxSurface const* base = offset->GetBaseSurface();
    if (!base)
        return my_Report(1006, __LINE__);
    bool extended = false;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    if (base->GetMinorType() == MY_EXTENDED) {
        long status = base->GetParameterRange(u0, u1, v0, v1);
        if (status != 1000)
            return my_Report(status, __LINE__);
        base = static_cast<QxSpxExtendedSurface const*>(base)->GetBaseSurface();
        if (!base)
            return my_Report(1006, __LINE__);
        extended = true;
    }
    GkSurface* converted = nullptr;
    long status = converter.ConvertSurface(base, keep, converted);
    if (status != 1000)
        return my_Report(status, __LINE__);
    GkOffsetSurface* made = nullptr;
    status = QxKalyxOffsetSurface(converter.GetContext(), converted, 1, offset->GetOffsetDistance(), made);
    if (status != 1000) {
        delete converted;
        return my_Report(status, __LINE__);
    }
    QxStdAutoPtr<GkSurface> held(made);
    if (extended) {
        made->SetAllowExtension(1);
        GkVector3d p;
        status = made->EvaluatePoint(GkVector2d(u0, v0), p);
        if (status == 1000)
            status = made->EvaluatePoint(GkVector2d(u1, v1), p);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    status = converter.ConvertAttributes(offset, made);
    if (status != 1000)
        return my_Report(status, __LINE__);
    result = held.release();
    return 1000;
}

// A blend rebuilt as one surface; an inverted blend comes back with u and v swapped.
long my_ConvertBlend(QxSpxObjectToKalyx& converter, QxSpxSurface const* surface, GkSurface*& result)
{
    bool invert = false;
    if (surface->GetMinorType() == MY_INVERTED) {
        surface = static_cast<QxSpxInvertedSurface const*>(surface)->GetBaseSurface();
        invert = true;
    }
    if (!surface || surface->GetMinorType() != MY_BLEND)
        return my_Report(1005, __LINE__);
    GkSurface* made = nullptr;
    long status = converter.ConvertSurface(static_cast<QxSpxBlendSurface const*>(surface), made);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (invert) {
        status = InvertGkSurface(*made);
        if (status != 1000) {
            delete made;
            return my_Report(status, __LINE__);
        }
    }
    result = made;
    return 1000;
}

} // namespace

long QxValidateSurface(GkBSplineSurface const* surface)
{
    GkContinuityType overall;
    GkTA<GkContinuityType> perKnot(*surface->GetContext());
    long status = surface->CalculateContinuities(GK_SURF_PARAM_U, overall, perKnot);
    if (status != 1000)
        return my_Report(status, __LINE__);
    status = surface->CalculateContinuities(GK_SURF_PARAM_V, overall, perKnot);
    if (status != 1000)
        return my_Report(status, __LINE__);
    GkVector3d point, su, sv;
    status = surface->Evaluate1stDerivatives(GkVector2d(0.5, 0.5), 1, 1, point, su, sv);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // A singular centre (collapsed side, apex) makes a surface no face can use.
    if (su.x * su.x + su.y * su.y + su.z * su.z < 1e-12 || sv.x * sv.x + sv.y * sv.y + sv.z * sv.z < 1e-12)
        return my_Report(1001, __LINE__);
    return 1000;
}

long QxSpxObjectToKalyx::ConvertSurface(QxSpxSurface const* surface, GkSurface*& result)
{
    return ConvertSurface(surface, true, result);
}

long QxSpxObjectToKalyx::ConvertSurfaceModelOnly(QxSpxSurface const* surface, GkSurface*& result)
{
    return ConvertSurface(surface, false, result);
}

long QxSpxObjectToKalyx::ConvertSurface(QxSpxSurface const* surface, bool keepParameterisation, GkSurface*& result)
{
    if (m_pTracker) {
        long status = m_pTracker->Heartbeat();
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    if (!surface)
        return my_Report(1006, __LINE__);
    int minor = surface->GetMinorType();
    int base = GetBaseType(surface);
    QxSpxStack workspace;
    ::surface* record = nullptr;
    if (minor == MY_RULED && !keepParameterisation) {
        QxSpxRuledSurface const* ruled = static_cast<QxSpxRuledSurface const*>(surface);
        if (ruled->IsSimpleCone()) {
            long status = ruled->MakeNurbsMode(workspace(), m_d3DTolerance, QxSpxCurveNurbsExact, record);
            if (status != 1000)
                return my_Report(status, __LINE__);
            return my_Finish(*this, surface, record, result);
        }
        QxStdAutoPtr<QxSpxSurface> plane;
        long status = ruled->IsPlane(m_d3DTolerance, plane);
        if (status != 1000)
            return my_Report(status, __LINE__);
        if (plane.get())
            return ConvertSurface(plane.get(), keepParameterisation, result);
    } else if (minor == MY_OFFSET) {
        return my_ConvertOffset(*this, static_cast<QxSpxOffsetSurface const*>(surface), keepParameterisation, result);
    } else if (minor == MY_REPARAMETERIZED && !keepParameterisation) {
        return ConvertSurface(static_cast<QxSpxReparameterizedSurface const*>(surface)->GetBaseSurface(),
                              keepParameterisation, result);
    } else if (base == MY_BLEND) {
        return my_ConvertBlend(*this, surface, result);
    }
    if (base == MY_N_SIDED)
        return my_Report(1001, __LINE__);
    long status = surface->MakeNurbs(workspace(), m_d3DTolerance, record);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (!record)
        return my_Report(1001, __LINE__);
    if (!keepParameterisation) {
        // Only the shape matters here: surplus knots may go.
        QxSpxStack scratch;
        if (N_toordp(record, m_d3DTolerance / 100.0, 3, nullptr, nullptr, record, workspace(), scratch())) {
            status = ConvertSpxErrorToGkStatus();
            if (status != 1000)
                return my_Report(status, __LINE__);
        }
    }
    return my_Finish(*this, surface, record, result);
}

long QxSpxObjectToKalyx::ConvertSurface(QxSpxSurface const* surface, GkBrep*& result)
{
    if (m_d3DTolerance == 0.0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    if (!surface)
        return my_Report(1006, __LINE__);
    if (GetBaseType(surface) == MY_N_SIDED)
        return my_Report(2328, __LINE__);
    // The surface becomes one face over its whole natural domain.
    GkSurface* converted = nullptr;
    long status = ConvertSurface(surface, converted);
    if (status != 1000)
        return my_Report(status, __LINE__);
    QxStdAutoPtr<GkSurface> held(converted);
    QxStdAutoPtr<GkBrep> brep(new (m_rContext) GkBrep);
    if (!brep.get())
        return my_Report(1002, __LINE__);
    brep->SetTolerance(m_d3DTolerance);
    GkContinuityType classes[2];
    GkTA<GkContinuityType> perKnot(m_rContext);
    for (int direction = 0; direction < 2; ++direction) {
        status = converted->CalculateContinuities(direction, classes[direction], perKnot);
        if (status != 1000)
            return my_Report(status, __LINE__);
        if (classes[direction] == GK_CONTINUITY_GAP)
            return my_Report(1001, __LINE__);
    }
    GkFace* face = nullptr;
    status = brep->CreateFaceFromSurface(converted, converted->GetNaturalUVDomain(), face);
    // A face that could not be made leaves its surface with the caller,
    // unless something took it over.
    if (status == 1000 || converted->GetOwner())
        held.release();
    if (status == 1001)
        status = 2202;
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (classes[0] == GK_CONTINUITY_POSITION || classes[1] == GK_CONTINUITY_POSITION) {
        GkTA<GkFace*> faces(m_rContext);
        status = brep->SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, nullptr, nullptr);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    status = ConvertAttributes(surface, brep.get());
    if (status != 1000)
        return my_Report(status, __LINE__);
    result = brep.release();
    return 1000;
}
