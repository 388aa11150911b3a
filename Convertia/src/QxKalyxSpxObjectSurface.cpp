#include "QxKalyxSpxObject.h"

#include "QxCommon.h"
#include "QxSpxSurface.h"

#include "QxStdAutoPtr.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkFace.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "gkos_error.h"
#include "spx.h"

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
    MY_REPARAMETERIZED = 16
};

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
    if (base == MY_N_SIDED)
        return my_Report(1001, __LINE__);
    // Offsets, blends and the simplifications of the model-only form are not
    // built yet.
    if (minor == MY_OFFSET || base == MY_BLEND ||
        (!keepParameterisation && (minor == MY_RULED || minor == MY_REPARAMETERIZED)))
        return my_Report(1001, __LINE__);
    QxSpxStack workspace;
    ::surface* record = nullptr;
    long status = surface->MakeNurbs(workspace(), m_d3DTolerance, record);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (!record)
        return my_Report(1001, __LINE__);
    GkBSplineSurface* made = new (m_rContext) GkBSplineSurface(static_cast<void const*>(record));
    if (!made)
        return my_Report(1002, __LINE__);
    status = QxValidateSurface(made);
    if (status == 1000)
        status = ConvertAttributes(surface, made);
    if (status != 1000) {
        delete made;
        return my_Report(status, __LINE__);
    }
    result = made;
    return 1000;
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
    status = brep->CreateFaceFromSurface(held.release(), converted->GetNaturalUVDomain(), face);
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
