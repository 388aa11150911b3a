/*
 * Evaluates a base surface and sends the points through a space deformer, so the deformed shape is
 * computed on demand. Point and derivative requests first go through ChooseEvaluation, which picks
 * the base or its extension and clamps the parameters or grows the extension, and then through
 * Deform, which maps a point and records the largest displacement per axis. Derivatives are finite
 * differences of such points. Domain and knot queries answer from the extension once there is one,
 * so an evaluation outside the domain can change later answers although the methods are const.
 */
#include "GkDeformedSurface.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSpaceDeformer.h"
#include "GkSurfaceExtension.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cstdint>
#include <cstdio>

// The deformer's record of displacements is shared with every other user of
// the deformer, so making a surface leaves it alone; the surface keeps its
// own record for CheckDeformationMagnitude.
GkDeformedSurface::GkDeformedSurface(GkSpaceDeformer* deformer, GkSurface& base, int ownsBase)
    : GkSurface(), m_pDeformer(deformer), m_bAllowExtension(0), m_bOwnsBase(ownsBase), m_pBase(&base),
      m_pExtendedBase(nullptr), m_bPeriodicU(0), m_bPeriodicV(0), m_vMaxDeform(0.0, 0.0, 0.0)
{
    // The type code is the one GetType returns here, which makes the cast valid; a nested deformed
    // surface hands over its stored flags instead of being tested again.
    if (base.GetType() == 15430) {
        GkDeformedSurface const& inner = static_cast<GkDeformedSurface const&>(base);
        m_bPeriodicU = inner.m_bPeriodicU;
        m_bPeriodicV = inner.m_bPeriodicV;
        return;
    }
    GkExtent2d const domain = base.GetNaturalUVDomain();
    m_bPeriodicU = base.IsPeriodic(domain, 0) ? 1 : 0;
    m_bPeriodicV = base.IsPeriodic(domain, 1) ? 1 : 0;
}

GkDeformedSurface::~GkDeformedSurface()
{
    // The base is deleted only when owned, while the extension is this object's own in either
    // case.
    if (m_bOwnsBase)
        delete m_pBase;
    delete m_pExtendedBase;
    Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
}

long GkDeformedSurface::GetType() const
{
    return 15430;
}

int GkDeformedSurface::IsKindOf(long id) const
{
    return id == 15430 ? 1 : GkSurface::IsKindOf(id);
}

void GkDeformedSurface::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "\nGkDeformedSurface = , Space Deformer - %lx\n",
             (unsigned long)(uintptr_t)m_pDeformer);
    gkos_WriteBuffer(text);
    m_pBase->Dump();
}

unsigned long GkDeformedSurface::GetDegree(GkSurfParamType) const
{
    return 3;
}

GkExtent2d GkDeformedSurface::GetNaturalUVDomain() const
{
    return m_pExtendedBase ? m_pExtendedBase->GetNaturalUVDomain() : m_pBase->GetNaturalUVDomain();
}

long GkDeformedSurface::GetKnots(GkSurfParamType direction, GkTA<double>& knots,
                                 GkTA<unsigned long>* multiplicities) const
{
    long const status = m_pExtendedBase ? m_pExtendedBase->GetKnots(direction, knots, multiplicities)
                                         : m_pBase->GetKnots(direction, knots, multiplicities);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

int GkDeformedSurface::CheckDeformationMagnitude(double tolerance) const
{
    // The record combines the largest x, y and z shifts, which may come from different points:
    // shifts (3, 0, 0) and (0, 4, 0) give a length of 5, more than either point moved.
    return m_vMaxDeform.Length() > tolerance ? 1 : 0;
}

GkVector3d GkDeformedSurface::Deform(const GkVector3d& point) const
{
    // Without a deformer the surface is its base unchanged and the record stays untouched.
    if (!m_pDeformer)
        return point;
    GkVector3d const image = m_pDeformer->DeformPointAndSetMaxDeform(point);
    double const d[3] = {gkos_Fabs(image.x - point.x), gkos_Fabs(image.y - point.y), gkos_Fabs(image.z - point.z)};
    if (d[0] > m_vMaxDeform.x)
        m_vMaxDeform.x = d[0];
    if (d[1] > m_vMaxDeform.y)
        m_vMaxDeform.y = d[1];
    if (d[2] > m_vMaxDeform.z)
        m_vMaxDeform.z = d[2];
    return image;
}

// On 1000 surface is the one to evaluate, and uv may have been moved onto its domain, so callers
// must go on with the returned uv. Although const, the method can replace m_pExtendedBase, which
// frees the surface an earlier call returned.
long GkDeformedSurface::ChooseEvaluation(int forPoint, GkVector2d& uv, const GkSurface*& surface,
                                         GkExtent2d& domain) const
{
    (void)forPoint;
    surface = m_pExtendedBase ? static_cast<const GkSurface*>(m_pExtendedBase) : m_pBase;
    domain = surface->GetNaturalUVDomain();
    double const eps = 1e-12;
    if (domain.ContainsPoint2d(uv, eps))
        return 1000;
    // The second, looser test grows with the size of the parameters: uv (3, 4) allows 8e-12.
    // Points that pass it are off by rounding only and are clamped, as is any point when extension
    // is off or there is no context.
    double const t = eps * (gkos_Fabs(uv.x) + 1.0 + gkos_Fabs(uv.y));
    GkContext const* context = GetContext();
    if (domain.ContainsPoint2d(uv, t) || !context || !m_bAllowExtension) {
        uv = domain.ClampPoint2d(uv);
        return 1000;
    }
    // Only this kind can be extended, and the cast below depends on it.
    if (!surface->IsKindOf(15002))
        return 1006;
    GkBSplineSurface* grown = nullptr;
    long const rc = my_extend_surface(*context, static_cast<const GkBSplineSurface*>(surface), domain.GetSize(), uv,
                                      m_bPeriodicU, m_bPeriodicV, grown, "GkDeformedSurface");
    if (rc != 1000)
        return rc;
    if (grown) {
        // Only the extension being replaced changes.
        if (m_pExtendedBase)
            m_pExtendedBase->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        // The notice above has to come first, while the old extension is still alive to send it.
        delete m_pExtendedBase;
        m_pExtendedBase = grown;
        surface = grown;
    }
    return 1000;
}

long GkDeformedSurface::EvaluatePoint(const GkVector2d& uvIn, GkVector3d& point) const
{
    GkVector2d uv = uvIn;
    GkSurface const* surface = nullptr;
    GkExtent2d domain;
    long status = ChooseEvaluation(1, uv, surface, domain);
    GkVector3d base;
    if (status == 1000)
        status = surface->EvaluatePoint(uv, base);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    point = Deform(base);
    return 1000;
}

long GkDeformedSurface::Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                                 int sideV, int triangular, GkVector3d* derivs) const
{
    long const rc = EvaluateGeneral(0, uv, uOrder, vOrder, sideU, sideV, triangular, derivs);
    if (rc != 1000)
        GK_REPORT(rc);
    return rc;
}

long GkDeformedSurface::EvaluateSimple(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                                       int sideV, int triangular, GkVector3d* derivs) const
{
    long const rc = EvaluateGeneral(1, uv, uOrder, vOrder, sideU, sideV, triangular, derivs);
    if (rc != 1000)
        GK_REPORT(rc);
    return rc;
}

// Derivatives by finite differences of deformed points, with a step that
// grows (by 4, at most twice) until the differences are significant.
long GkDeformedSurface::EvaluateGeneral(int, const GkVector2d& uvIn, unsigned long uOrder, unsigned long vOrder, int,
                                        int, int triangular, GkVector3d* derivs) const
{
    // Orders above 2 have no entries of their own here: refused before any
    // entry is written.
    if (uOrder > 2 || vOrder > 2) {
        GK_REPORT(1001);
        return 1001;
    }
    GkVector2d uv = uvIn;
    GkSurface const* surface = nullptr;
    GkExtent2d domain;
    long status = ChooseEvaluation(0, uv, surface, domain);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    unsigned long const highest = uOrder > vOrder ? uOrder : vOrder;
    // With a highest order of one the four points of the first cell suffice; P[4] and P[5], two
    // steps out, serve only the second derivatives.
    int const count = highest == 1 ? 4 : 6;
    GkVector2d const size = domain.GetSize();
    double fu = 2000.0, fv = 2000.0;
    double hu = 0.0, hv = 0.0;
    GkVector3d P[6];
    for (;;) {
        // Factors 2000, 8000 and 32000 give a domain of width 1 the steps 0.004, 0.016 and 0.064.
        // A factor raised past 100000 ends the search, and hu and hv still match the points in P
        // because they change only at the top of the loop.
        hu = 1e-6 * (size.x + 1.0) * fu;
        hv = 1e-6 * (size.y + 1.0) * fv;
        if (uv.x + 2.0 * hu > domain.m_vMax.x)
            hu = -hu;
        if (uv.y + 2.0 * hv > domain.m_vMax.y)
            hv = -hv;
        GkVector2d const at[6] = {uv,
                                  GkVector2d(uv.x + hu, uv.y),
                                  GkVector2d(uv.x, uv.y + hv),
                                  GkVector2d(uv.x + hu, uv.y + hv),
                                  GkVector2d(uv.x + 2.0 * hu, uv.y),
                                  GkVector2d(uv.x, uv.y + 2.0 * hv)};
        for (int i = 0; i < count; ++i) {
            GkVector3d base;
            status = surface->EvaluatePoint(at[i], base);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            P[i] = Deform(base);
        }
        // A difference counts as significant from a thousandth of the point's size plus one, so a
        // GetMaxDimension of 9 asks for 0.01.
        double const tol = (P[0].GetMaxDimension() + 1.0) * 1e-6 * 1000.0;
        int again = 0;
        if ((P[1] - P[0]).Length() < tol) {
            fu *= 4.0;
            again |= fu < 100000.0;
        }
        if ((P[2] - P[0]).Length() < tol) {
            fv *= 4.0;
            again |= fv < 100000.0;
        }
        if (!again)
            break;
    }
    // Entries lie at u order times w plus v order. For orders 2 and 2, w is 3: the v derivatives
    // are at 1 and 2, the u derivatives at 3 and 6, the mixed one at 4.
    unsigned long const w = vOrder + 1;
    derivs[0] = P[0];
    if (uOrder >= 1)
        derivs[w] = (P[1] - P[0]) / hu;
    if (vOrder >= 1)
        derivs[1] = (P[2] - P[0]) / hv;
    if ((uOrder >= 2 && vOrder >= 2) || (uOrder == 1 && vOrder == 1 && !triangular))
        derivs[vOrder + 2] = ((P[3] - P[2]) - (P[1] - P[0])) / (hu * hv);
    if (uOrder >= 2)
        derivs[2 * w] = (P[4] - 2.0 * P[1] + P[0]) / (hu * hu);
    if (vOrder >= 2)
        derivs[2] = (P[5] - 2.0 * P[2] + P[0]) / (hv * hv);
    // The entries above are already in derivs at this point, so a 1001 from here differs from the
    // one at the top, which writes nothing.
    if (uOrder >= 2 && vOrder >= 2 && !triangular) {
        // The higher mixed derivatives are not produced.
        GK_REPORT(1001);
        return 1001;
    }
    return 1000;
}

long GkDeformedSurface::Copy(const GkContext& context, GkSurface*& copy) const
{
    return my_copy_over_base(
        context, *this, m_pBase, m_bOwnsBase, m_bAllowExtension, m_pExtendedBase, &GkDeformedSurface::m_pExtendedBase,
        [&](GkSurface& base) { return new (context) GkDeformedSurface(m_pDeformer, base, m_bOwnsBase); }, copy, GK_FILE);
}

// Builds both halves completely before handing either out: on failure first and second stay null
// and the pieces made so far are freed.
long GkDeformedSurface::SplitAt(const GkContext& context, double value, GkSurfParamType direction, GkSurface*& first,
                                GkSurface*& second)
{
    first = second = nullptr;
    GkSurface* pieces[2] = {nullptr, nullptr};
    long status = m_pBase->SplitAt(context, value, direction, pieces[0], pieces[1]);
    if (status == 1000 && (!pieces[0] || !pieces[1]))
        status = 1006;
    if (status != 1000) {
        delete pieces[0];
        delete pieces[1];
        GK_REPORT(status);
        return status;
    }
    GkSurface* grown[2] = {nullptr, nullptr};
    if (m_pExtendedBase) {
        status = m_pExtendedBase->SplitAt(context, value, direction, grown[0], grown[1]);
        if (status == 1000 && (!grown[0] || !grown[1] || !grown[0]->IsKindOf(15002) || !grown[1]->IsKindOf(15002)))
            status = 1006;
        if (status != 1000) {
            delete pieces[0];
            delete pieces[1];
            delete grown[0];
            delete grown[1];
            GK_REPORT(status);
            return status;
        }
    }
    GkDeformedSurface* made[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        made[i] = new (context) GkDeformedSurface(m_pDeformer, *pieces[i], 1);
        if (!made[i]) {
            // When the second half fails, deleting made[0] also deletes pieces[0], which it owns,
            // so the loop frees from index i on; starting at 0 would free that piece twice.
            delete made[0];
            for (int k = i; k < 2; ++k)
                delete pieces[k];
            delete grown[0];
            delete grown[1];
            GK_REPORT(1006);
            return 1006;
        }
        pieces[i]->SetOwner(made[i]);
        made[i]->m_bAllowExtension = m_bAllowExtension;
    }
    // Attached only after both halves exist, so that the failure path above frees each extension
    // exactly once.
    made[0]->m_pExtendedBase = static_cast<GkBSplineSurface*>(grown[0]);
    made[1]->m_pExtendedBase = static_cast<GkBSplineSurface*>(grown[1]);
    first = made[0];
    second = made[1];
    return 1000;
}

long GkDeformedSurface::Reverse(GkSurfParamType direction)
{
    long status = m_pBase->Reverse(direction);
    if (status == 1000 && m_pExtendedBase)
        status = m_pExtendedBase->Reverse(direction);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkDeformedSurface::SwapUV()
{
    // The swap changes the base itself, so it is refused for a base this surface does not own.
    if (!m_bOwnsBase) {
        GK_REPORT(1001);
        return 1001;
    }
    long status = m_pExtendedBase ? m_pExtendedBase->SwapUV() : 1000;
    if (status == 1000)
        status = m_pBase->SwapUV();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkDeformedSurface::TrimWithDomain(GkExtent2d& domain)
{
    return my_trim_over_base(*this, m_pBase, m_bOwnsBase, m_pExtendedBase, domain, GK_FILE);
}
