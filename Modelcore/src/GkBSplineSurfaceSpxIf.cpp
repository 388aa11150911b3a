// B-spline surface operations that run through the outside NURBS library,
// and the crossing of records to the library and back.

#include "GkBSplineSurfaceSpxIf.h"

#include "GkContext.h"
#include "gkos_error.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"

#define GKSPXIF_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurfaceSpxIf", (unsigned long)__LINE__, (char const*)0)

long my_build_spx_curve(const GkBSplineCurve& kernelCurve, stacks* workspace, curve* record)
{
    curve const* source = static_cast<curve const*>(kernelCurve.GetQdNurbPointer());
    if (!source) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    U_inicur(record);
    if (U_curcop(source, record, workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return 1000;
}

surface* my_create_spx_surface(const GkBSplineSurface& kernelSurface, stacks* workspace)
{
    if (kernelSurface.EnsureNet() != 1000) {
        GKSPXIF_REPORT(1006);
        return nullptr;
    }
    surface const* source = static_cast<surface const*>(kernelSurface.GetQdNurbPointer());
    if (!source->net || !source->knotvector_u || !source->knotvector_v || !workspace) {
        GKSPXIF_REPORT(1001);
        return nullptr;
    }
    surface* copy = S_getsur(source->net->last_u, source->net->last_v, source->degree_u, source->degree_v,
                             source->knotvector_u->last, source->knotvector_v->last, workspace);
    if (!copy || U_surcop(source, copy, workspace) != 0) {
        GKSPXIF_REPORT(1001);
        return nullptr;
    }
    return copy;
}

long my_adopt_spx_surface(const GkContext& context, const surface* result, GkBSplineSurface*& out)
{
    out = nullptr;
    if (!result || !result->net) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // Constructed in the context: if construction throws, the memory goes
    // back to the context's pool.
    GkBSplineSurface* made = new (context) GkBSplineSurface(static_cast<const void*>(result));
    if (!made->GetQdNurbPointer()) {
        delete made;
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    out = made;
    return 1000;
}

long GkBSplineSurface::InstallSpxResult(const void* result)
{
    // The result goes into one pool block before anything changes.
    qd_surface* fresh =
        result ? my_allocate_and_copy_nurb_surface(static_cast<const qd_surface*>(result), GetMemPool()) : nullptr;
    if (!fresh) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // As for any record a surface takes: knots closer than 1e-12 are one.
    my_fixup_knotvector(fresh->knotvector_u, 1e-12);
    my_fixup_knotvector(fresh->knotvector_v, 1e-12);
    SetQdNurbPointer(fresh, 1);
    // A borrowed record was left to its owner; the new one is this surface's.
    m_bBorrowed = 0;
    return 1000;
}

long GkBSplineSurface::DegreeElevate(GkSurfParamType, unsigned long)
{
    GKSPXIF_REPORT(1001);
    return 1001;
}

long GkBSplineSurface::DegreeReduction(double, int, GkSurfParamType)
{
    GKSPXIF_REPORT(1001);
    return 1001;
}
