/*
 * Finds a B-spline surface that reaches a parameter point outside the natural domain of the given
 * one. The point is first wrapped in periodic directions, and if it then lies inside, nothing is
 * built. Otherwise each non-periodic coordinate is stepped outward by whole sizes, and the library
 * call extends the surface to that target. The result is wrapped in a new object for the caller.
 */
#include "GkSurfaceExtension.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkObjDelete.h"
#include "gkos_error.h"

#include "spx.h"

// Expands only where a variable named source is in scope; the line reported is that of the use.
#define GK_EXT_REPORT(code) gkos_ErrorMessage((long)(code), source, __LINE__, (unsigned short const*)0)

namespace {

// Whole domain sizes outward from the domain until the target passes the
// parameter; at most 100 extra steps.
int my_step_out(double value, double lo, double hi, double size, double& target)
{
    target = value;
    if (value < lo) {
        // With lo 0, size 1 and value -2.5 the target runs -1, -2, -3 and stops at -3.
        target = lo - size;
        for (int steps = 0; target > value; ++steps) {
            if (steps == 100)
                return 0;
            target -= size;
        }
    } else if (value > hi) {
        target = hi + size;
        for (int steps = 0; value > target; ++steps) {
            if (steps == 100)
                return 0;
            target += size;
        }
    }
    return 1;
}

} // namespace

long my_extend_surface(const GkContext& context, const GkBSplineSurface* surface, const GkVector2d& size,
                       GkVector2d& uv, int periodicU, int periodicV, GkBSplineSurface*& result, const char* source)
{
    result = nullptr;
    if (!surface) {
        GK_EXT_REPORT(1001);
        return 1001;
    }
    GkExtent2d const D = surface->GetNaturalUVDomain();
    if (periodicU) {
        if (uv.x < D.m_vMin.x)
            uv.x += size.x;
        else if (uv.x > D.m_vMax.x)
            uv.x -= size.x;
    }
    if (periodicV) {
        if (uv.y < D.m_vMin.y)
            uv.y += size.y;
        else if (uv.y > D.m_vMax.y)
            uv.y -= size.y;
    }
    // Success with a null result tells the caller to use the original surface at the wrapped uv.
    if (D.ContainsPoint2d(uv, 1e-12))
        return 1000;
    // Written as negated comparisons so that a NaN size is refused too; a zero size would never
    // move the target.
    if (!surface->IsKindOf(15002) || !(size.x > 0.0) || !(size.y > 0.0)) {
        GK_EXT_REPORT(1001);
        return 1001;
    }
    // A copy, so the caller's uv keeps the wrapped parameter and not the stepped one.
    GkVector2d target = uv;
    if (!periodicU && !my_step_out(uv.x, D.m_vMin.x, D.m_vMax.x, size.x, target.x)) {
        GK_EXT_REPORT(1001);
        return 1001;
    }
    if (!periodicV && !my_step_out(uv.y, D.m_vMin.y, D.m_vMax.y, size.y, target.y)) {
        GK_EXT_REPORT(1001);
        return 1001;
    }
    if (surface->EnsureNet() != 1000) {
        GK_EXT_REPORT(1001);
        return 1001;
    }
    // The workspace is closed on every way out, once, by its guard; a failing
    // extension is not retried with the same arguments.
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    ::surface out;
    U_inisur(&out);
    short flag = 0;
    point buffer;
    if (N_sureve(static_cast<const ::surface*>(surface->GetQdNurbPointer()), target.x, target.y, 0, 6, &out, &flag,
                 &buffer, 0, &workspace) != 0) {
        GK_EXT_REPORT(1001);
        return 1001;
    }
    result = new (context) GkBSplineSurface(static_cast<const void*>(&out));
    if (!result || !result->GetQdNurbPointer()) {
        delete result;
        result = nullptr;
        GK_EXT_REPORT(1001);
        return 1001;
    }
    GkVector2d const grown = result->GetNaturalUVDomain().GetSize();
    // Only a report: the surface is still returned with 1000. For a size of 3 by 4, length 5, it
    // starts above a diagonal of 100.
    if (grown.Length() > 20.0 * size.Length())
        gkos_ErrorMessage(1024, source, __LINE__, reinterpret_cast<unsigned short const*>("Extending Surface Too Much"));
    return 1000;
}
