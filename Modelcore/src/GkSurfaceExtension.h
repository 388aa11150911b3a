#ifndef GKSURFACEEXTENSION_H
#define GKSURFACEEXTENSION_H

// The B-spline extension that offset and deformed surfaces grow of their base
// when they are evaluated beyond its natural domain. Private to the kernel's
// sources; reports name the calling family (source).

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkVector2d.h"
#include "gkos_error.h"

// Grows surface so that uv becomes reachable. size holds the caller's domain
// lengths (the step outward and the period); uv is wrapped in place by one
// period in a periodic direction. result is null when uv lies inside after
// wrapping, else a new surface owned by the caller. 1000, or 1001 reported.
long my_extend_surface(const GkContext& context, const GkBSplineSurface* surface, const GkVector2d& size,
                       GkVector2d& uv, int periodicU, int periodicV, GkBSplineSurface*& result,
                       const char* source);

// Copy of a surface S defined over a base: an owned base is copied with it
// (and owned by the copy), a shared one stays shared; the grown extension
// (extended, stored through slot) is copied too. make(base) answers the new
// surface over base, null when it cannot be had. 1000, 1006 or the base's
// failure, reported under source.
template <class S, class Make>
long my_copy_over_base(const GkContext& context, const S& self, GkSurface* base, int ownsBase, int allowExtension,
                       const GkBSplineSurface* extended, GkBSplineSurface* S::*slot, Make make, GkSurface*& copy,
                       const char* source)
{
    copy = nullptr;
    long status = 1000;
    if (ownsBase) {
        GkSurface* own = nullptr;
        status = base->Copy(context, own);
        if (status == 1000 && !own)
            status = 1006;
        if (status != 1000) {
            gkos_ErrorMessage(status, source, __LINE__, (unsigned short const*)0);
            return status;
        }
        base = own;
    }
    S* made = make(*base);
    if (!made) {
        if (ownsBase)
            delete base;
        gkos_ErrorMessage(1006L, source, __LINE__, (unsigned short const*)0);
        return 1006;
    }
    if (ownsBase)
        base->SetOwner(made);
    made->SetAllowExtension(allowExtension);
    if (extended) {
        GkSurface* extension = nullptr;
        status = extended->Copy(context, extension);
        if (status == 1000 && (!extension || !extension->IsKindOf(15002)))
            status = 1006;
        if (status != 1000) {
            delete extension;
            delete made;
            gkos_ErrorMessage(status, source, __LINE__, (unsigned short const*)0);
            return status;
        }
        made->*slot = static_cast<GkBSplineSurface*>(extension);
    }
    const_cast<S&>(self).Notify(GK_NOTIFY_COPY, made, nullptr);
    copy = made;
    return 1000;
}

// Trims a surface S over a base to domain. Corners outside the base are
// evaluated first, which grows the extension (extended) to reach them; the
// extension is trimmed too, and the base itself, which must be owned, only
// when the domain lies within it. 1000, 1001 for a shared base, or the
// failure met, reported under source.
template <class S>
long my_trim_over_base(S& self, GkSurface* base, int ownsBase, GkBSplineSurface* const& extended, GkExtent2d& domain,
                       const char* source)
{
    self.Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkExtent2d const natural = base->GetNaturalUVDomain();
    int outside = 0;
    GkVector2d const corners[2] = {domain.m_vMin, domain.m_vMax};
    for (const GkVector2d& corner : corners) {
        if (natural.ContainsPoint2d(corner, 1e-12))
            continue;
        GkVector3d point;
        long const status = self.EvaluatePoint(corner, point);
        if (status != 1000) {
            gkos_ErrorMessage(status, source, __LINE__, (unsigned short const*)0);
            return status;
        }
        outside = 1;
    }
    long status = 1000;
    if (extended) {
        GkExtent2d asked = domain;
        status = extended->TrimWithDomain(asked);
        if (status != 1000) {
            gkos_ErrorMessage(status, source, __LINE__, (unsigned short const*)0);
            return status;
        }
    }
    if (!ownsBase) {
        gkos_ErrorMessage(1001L, source, __LINE__, (unsigned short const*)0);
        return 1001;
    }
    if (outside)
        return 1000;
    status = base->TrimWithDomain(domain);
    if (status != 1000)
        gkos_ErrorMessage(status, source, __LINE__, (unsigned short const*)0);
    return status;
}

#endif
