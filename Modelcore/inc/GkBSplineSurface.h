#ifndef GKBSPLINESURFACE_H
#define GKBSPLINESURFACE_H

// The kernel's NURBS surface: one qd_surface record, laid out like the outside
// library's surface record, evaluated by the kernel's own NURBS routines.

#include "GkExtent2d.h"
#include "GkSurface.h"

#include <cstdint>

// Form code of a B-spline surface: 9 the general form; 10 a record holding one
// polynomial patch in power form, evaluated where asked without clamping.
enum GkBSplineSurfaceForm : int32_t {
    GK_BSPLINE_SURFACE_FORM_GENERAL = 9,
    GK_BSPLINE_SURFACE_FORM_POWER_BASIS = 10
};

class GkBSplineSurface : public GkSurface {
public:
    // Stores the record itself (no copy). A borrowed record (borrowed non-zero)
    // belongs to somebody else: the surface never frees it. An owned record
    // must be one single block of the surface's pool.
    GkBSplineSurface(void* record, int borrowed);
    virtual ~GkBSplineSurface();

    // Clamps uv into the natural domain (unless the form is 10) and evaluates
    // the record: 1000, or 1001 (reported) when the record routine fails. The
    // host's escape callback is polled every 10000 calls.
    virtual long EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const;

    // From the first to the last knot in u and in v.
    GkExtent2d GetNaturalUVDomain() const;

    void SetBSplineSurfaceForm(GkBSplineSurfaceForm form) { m_eForm = form; }

private:
    void* m_pRecord;
    int m_bBorrowed;
    GkBSplineSurfaceForm m_eForm;
};

#endif
