/*
 * Evaluates, copies and edits a surface lying at a signed distance along the normal of another
 * surface, the base. Points and derivatives are computed on demand from the base's own derivatives
 * at the same parameters, while domain and knots are read from the base or from a B-spline
 * extension of it. An evaluator first chooses surface, distance and domain, then applies the
 * offset formulas to what that surface returns. Choosing may grow a new extension and keep it in
 * the object, so even a const evaluation can change later answers. Edits are passed on to base and
 * extension together, and the distance is negated or scaled to match. Status 1000 means success,
 * and failures are reported and returned.
 */
#include "GkOffsetSurface.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkSurfaceExtension.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>


// The periodic flags start at -1, meaning not yet asked. A nonzero ownsBase hands the base to this
// object, whose destructor then deletes it.
GkOffsetSurface::GkOffsetSurface(double distance, GkSurface& base, int ownsBase)
    : GkSurface(), m_dDistance(distance), m_bAllowExtension(0), m_bOwnsBase(ownsBase), m_pBase(&base),
      m_pExtendedBase(nullptr), m_bPeriodicU(-1), m_bPeriodicV(-1)
{
    // Whether the base closes on itself is asked only when an extension
    // grows (most offsets, the drops' among them, never extend): it is found
    // then, of the base the offset was made on (see SetBaseSurface). The
    // base's net is built now, as that test used to build it: writers read
    // the net of an offset's base as it stands.
    if (base.IsKindOf(15002))
        static_cast<GkBSplineSurface&>(base).EnsureNet();
}

// Fills both flags once with 0 or 1; later calls return at the first test. It reads the current
// base, so it has to run before that pointer is replaced.
void GkOffsetSurface::ResolvePeriodicity() const
{
    if (m_bPeriodicU >= 0 && m_bPeriodicV >= 0)
        return;
    int u = 0, v = 0;
    // An offset base passes on its own flags rather than being asked afresh, so they still
    // describe the surface that inner offset was made on, even if its base was replaced since.
    if (m_pBase->GetType() == 15400) {
        GkOffsetSurface const* inner = static_cast<GkOffsetSurface const*>(m_pBase);
        inner->ResolvePeriodicity();
        u = inner->m_bPeriodicU;
        v = inner->m_bPeriodicV;
    } else {
        GkExtent2d const domain = m_pBase->GetNaturalUVDomain();
        u = m_pBase->IsPeriodic(domain, 0) ? 1 : 0;
        v = m_pBase->IsPeriodic(domain, 1) ? 1 : 0;
    }
    // The cast lets a const evaluation store the answer; the flags serve as a cache here.
    GkOffsetSurface* self = const_cast<GkOffsetSurface*>(this);
    self->m_bPeriodicU = u;
    self->m_bPeriodicV = v;
}

void GkOffsetSurface::SetBaseSurface(GkSurface* base)
{
    // The flags stay those of the base the offset was made on.
    ResolvePeriodicity();
    // Assigned last, because the call above still reads the former base through this pointer. The
    // former base is not deleted here, and the ownership flag is kept and from now on applies to
    // the new base.
    m_pBase = base;
}

GkOffsetSurface::~GkOffsetSurface()
{
    // The base goes only when owned, the extension in every case, since it belongs to this object
    // alone. Both deletes come before the notification, so a receiver must not follow those
    // pointers.
    if (m_bOwnsBase)
        delete m_pBase;
    delete m_pExtendedBase;
    Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
}

long GkOffsetSurface::GetType() const
{
    return 15400;
}

int GkOffsetSurface::IsKindOf(long id) const
{
    return id == 15400 ? 1 : GkSurface::IsKindOf(id);
}

void GkOffsetSurface::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "\nGkOffsetSurface = , OffsetDistance - %16.16lf\n", m_dDistance);
    gkos_WriteBuffer(text);
    m_pBase->Dump();
}

unsigned long GkOffsetSurface::GetDegree(GkSurfParamType) const
{
    return 3;
}

// Once an extension exists its domain is the one reported, so the answer can grow after an
// evaluation outside the base's domain.
GkExtent2d GkOffsetSurface::GetNaturalUVDomain() const
{
    return m_pExtendedBase ? m_pExtendedBase->GetNaturalUVDomain() : m_pBase->GetNaturalUVDomain();
}

// The lambda tells the shared helper how to build the new offset on the base it supplies, with the
// same distance and ownership flag.
long GkOffsetSurface::Copy(const GkContext& context, GkSurface*& copy) const
{
    return my_copy_over_base(
        context, *this, m_pBase, m_bOwnsBase, m_bAllowExtension, m_pExtendedBase, &GkOffsetSurface::m_pExtendedBase,
        [&](GkSurface& base) { return new (context) GkOffsetSurface(m_dDistance, base, m_bOwnsBase); }, copy, GK_FILE);
}

long GkOffsetSurface::CreateMirrorSurface(const GkContext& context, const GkAxis2Placement& mirror,
                                          GkSurface*& result) const
{
    result = nullptr;
    GkSurface* base = nullptr;
    long status = m_pBase->CreateMirrorSurface(context, mirror, base);
    // Success without a surface counts as failure, since the base is dereferenced below.
    if (status == 1000 && !base)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Mirroring turns the normal over.
    GkOffsetSurface* made = new (context) GkOffsetSurface(-m_dDistance, *base, 1);
    // Until the offset exists the mirrored base must be deleted by hand. Afterwards the offset
    // owns it, so the later failure path deletes only the offset and the extension.
    if (!made) {
        delete base;
        GK_REPORT(1006);
        return 1006;
    }
    base->SetOwner(made);
    made->m_bAllowExtension = m_bAllowExtension;
    if (m_pExtendedBase) {
        GkSurface* extension = nullptr;
        status = m_pExtendedBase->CreateMirrorSurface(context, mirror, extension);
        // The kind is tested here because the static_cast below is valid only for a B-spline
        // surface.
        if (status == 1000 && (!extension || !extension->IsKindOf(15002)))
            status = 1006;
        if (status != 1000) {
            delete extension;
            delete made;
            GK_REPORT(status);
            return status;
        }
        made->m_pExtendedBase = static_cast<GkBSplineSurface*>(extension);
    }
    result = made;
    return 1000;
}

// Offsetting an offset adds the distances over a copy of the same base instead of nesting: 2
// offset by 3 gives one offset of 5. The result starts without an extension and with extension
// off, as the constructor sets them. The second number passed is not used.
long GkOffsetSurface::CreateOffsetSurface(const GkContext& context, double distance, double,
                                          GkTA<GkSurface*>& results) const
{
    results.ReSet();
    GkSurface* base = nullptr;
    long status = m_pBase->Copy(context, base);
    if (status == 1000 && !base)
        status = 1006;
    if (status != 1000) {
        delete base;
        GK_REPORT(status);
        return status;
    }
    double const total = m_dDistance + distance;
    // Distances that cancel, such as 2 and -2, leave the copied base itself as the result, so a
    // caller must not assume that the surface returned is an offset.
    if (std::fabs(total) < 1e-12) {
        results.Add(base);
        return 1000;
    }
    GkOffsetSurface* made = new (context) GkOffsetSurface(total, *base, 1);
    if (!made) {
        delete base;
        GK_REPORT(1006);
        return 1006;
    }
    results.Add(made);
    return 1000;
}


// Differs from Evaluate in the flag 1, which makes the chosen surface answer through its own
// EvaluateSimple.
long GkOffsetSurface::EvaluateSimple(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                                     int sideV, int triangular, GkVector3d* derivs) const
{
    long const rc = EvaluateGeneral(1, uv, uOrder, vOrder, sideU, sideV, triangular, derivs);
    if (rc != 1000)
        GK_REPORT(rc);
    return rc;
}

// Picks the surface to evaluate, the summed distance and the domain, and
// brings the parameter into that domain: clamped, or reached by growing an
// extension of the base when extension is allowed.
long GkOffsetSurface::ChooseEvaluation(int forPoint, GkVector2d& uv, const GkSurface*& surface, double& distance,
                                       GkExtent2d& domain) const
{
    distance = m_dDistance;
    surface = m_pBase;
    // One level of nesting is folded: 1.5 over an offset of 0.5 evaluates the innermost base at 2.
    // A third level is refused with 1001.
    if (m_pBase->GetType() == 15400) {
        GkOffsetSurface const* inner = static_cast<GkOffsetSurface const*>(m_pBase);
        if (inner->m_pBase->GetType() == 15400)
            return 1001;
        distance += inner->m_dDistance;
        surface = inner->m_pBase;
    }
    double const eps = 1e-12;
    GkVector2d size;
    // A point uses the base wherever the parameter lies in its domain and turns to the extension
    // only outside. Derivatives use the extension whenever there is one. For points the size stays
    // that of the base's domain even when the extension is chosen.
    if (forPoint) {
        domain = surface->GetNaturalUVDomain();
        size = domain.GetSize();
        if (!domain.ContainsPoint2d(uv, eps) && m_pExtendedBase) {
            surface = m_pExtendedBase;
            domain = m_pExtendedBase->GetNaturalUVDomain();
        }
    } else {
        if (m_pExtendedBase)
            surface = m_pExtendedBase;
        domain = surface->GetNaturalUVDomain();
        size = domain.GetSize();
    }
    if (domain.ContainsPoint2d(uv, eps))
        return 1000;
    // This second margin grows with the parameters: at (100, 50) it is 151e-12. A parameter within
    // it is taken as rounding error and clamped, so that no extension is grown for it.
    double const t = eps * (std::fabs(uv[0]) + 1.0 + std::fabs(uv[1]));
    GkContext const* context = GetContext();
    if (domain.ContainsPoint2d(uv, t) || !context || !m_bAllowExtension) {
        uv = domain.ClampPoint2d(uv);
        return 1000;
    }
    // Only a B-spline surface can be extended, and the cast in the call below relies on this test.
    if (!surface->IsKindOf(15002))
        return 1006;
    GkBSplineSurface* grown = nullptr;
    ResolvePeriodicity();
    long const rc = my_extend_surface(*context, static_cast<const GkBSplineSurface*>(surface), size, uv, m_bPeriodicU,
                                      m_bPeriodicV, grown, "GkOffsetSurface");
    if (rc != 1000)
        return rc;
    // A successful call may leave this null; the surface chosen before then stays in use.
    if (grown) {
        // Only the extension being replaced changes; the offset surface
        // itself, const here, sends nothing.
        if (m_pExtendedBase)
            m_pExtendedBase->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        // The old extension may itself be the surface that was just extended, so it must live
        // until the growing is done.
        delete m_pExtendedBase;
        m_pExtendedBase = grown;
        surface = grown;
    }
    return 1000;
}

// ChooseEvaluation's way with a parameter outside the domain chosen, unless
// an extension is to grow (0, the member's): clamped into the domain. Out of
// line, as it is rare.
static __attribute__((noinline)) int my_clamp_outside(const GkOffsetSurface& offset, const GkExtent2d& domain,
                                                      GkVector2d& uv)
{
    double const t = 1e-12 * (std::fabs(uv[0]) + 1.0 + std::fabs(uv[1]));
    // A return of 0 leaves uv untouched, so the member can start from the caller's parameter.
    if (!domain.ContainsPoint2d(uv, t) && offset.GetContext() && offset.GetAllowExtension())
        return 0;
    uv = domain.ClampPoint2d(uv);
    return 1;
}

// ChooseEvaluation inline in the evaluators, but for the two ways it alone
// may take: an offset base (the distances summed) and an extension to grow.
// Its calls and tests, in its order, to the bit; the domains it asks are
// asked once. 0 when the member must choose (nothing has been changed then;
// it starts over, and asks the domains again only when a base is offset or
// an extension grows).
static inline __attribute__((always_inline)) int my_choose_inline(const GkOffsetSurface& offset, int forPoint,
                                                                  GkVector2d& uv, const GkSurface*& surface,
                                                                  double& distance, GkExtent2d& domain)
{
    GkSurface const* const base = offset.GetBaseSurface();
    if (base->GetType() == 15400)
        return 0;
    GkBSplineSurface const* const extended = offset.GetExtendedBaseSurface();
    double const eps = 1e-12;
    if (forPoint) {
        domain = base->GetNaturalUVDomain();
        surface = base;
        if (!domain.ContainsPoint2d(uv, eps) && extended) {
            surface = extended;
            domain = extended->GetNaturalUVDomain();
        }
    } else {
        surface = extended ? static_cast<GkSurface const*>(extended) : base;
        domain = surface->GetNaturalUVDomain();
    }
    // Surface and domain may already be set when 0 is returned here; the member overwrites both,
    // and the distance is set only on success.
    if (!domain.ContainsPoint2d(uv, eps) && !my_clamp_outside(offset, domain, uv))
        return 0;
    distance = offset.GetOffsetDistance();
    return 1;
}

// Takes the base point and moves it by the distance along the unit normal. A nonzero distance
// needs first derivatives even though only a point is wanted.
long GkOffsetSurface::EvaluatePoint(const GkVector2d& uvIn, GkVector3d& point) const
{
    GkVector2d uv = uvIn;
    GkSurface const* surface = nullptr;
    double d = 0.0;
    GkExtent2d domain;
    long rc = 1000;
    if (!my_choose_inline(*this, 1, uv, surface, d, domain)) {
        rc = ChooseEvaluation(1, uv, surface, d, domain);
        if (rc != 1000) {
            GK_REPORT(rc);
            return rc;
        }
    }
    // An exact zero, as from nested offsets that cancel, needs no normal, so the surface's own
    // point is returned and a degenerate normal cannot make the call fail.
    if (d == 0.0) {
        rc = surface->EvaluatePoint(uv, point);
        if (rc != 1000)
            GK_REPORT(rc);
        return rc;
    }
    GkSurfParamType direction = GK_SURF_PARAM_U;
    // At a singular boundary point the parameter named by direction moves to the middle of its
    // range, 0 to 4 giving 2. Both the base point and the normal are then taken there.
    if (domain.IsPoint2dOnBoundary(uv, 1e-12) && surface->IsSingularity(uv, direction)) {
        GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
        if (direction == GK_SURF_PARAM_U)
            uv[0] = 0.5 * (lo[0] + hi[0]);
        else
            uv[1] = 0.5 * (lo[1] + hi[1]);
    }
    GkVector3d p, su, sv;
    rc = surface->Evaluate1stDerivatives(uv, 1, 1, p, su, sv);
    if (rc != 1000) {
        GK_REPORT(rc);
        return rc;
    }
    // The product of two vectors is the cross product here, so this is the normal before scaling
    // to unit length.
    GkVector3d n = su * sv;
    // The squared length is compared, so the limit is a length of 1e-12. Below it the partials
    // give no usable direction and the surface is asked for its normal instead.
    if (n.LengthSquared() < 1e-24) {
        rc = surface->EvaluateNormal(uv, 1, 1, n);
        if (rc != 1000) {
            GK_REPORT(rc);
            return rc;
        }
    }
    // Without unit length the distance below would be scaled by the size of the partials.
    rc = n.Unitize();
    if (rc != 1000) {
        GK_REPORT(rc);
        return rc;
    }
    point = p + d * n;
    return 1000;
}
// Makes the same choice as GetNaturalUVDomain, so the knots belong to the domain reported.
long GkOffsetSurface::GetKnots(GkSurfParamType direction, GkTA<double>& knots,
                               GkTA<unsigned long>* multiplicities) const
{
    long const status = m_pExtendedBase ? m_pExtendedBase->GetKnots(direction, knots, multiplicities)
                                        : m_pBase->GetKnots(direction, knots, multiplicities);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// Reversing one direction turns the base's normal over; negating the
// distance keeps the offset on the same side of its base.
long GkOffsetSurface::Reverse(GkSurfParamType direction)
{
    long rc = m_pBase->Reverse(direction);
    // The extension has to turn with the base, because evaluation switches between the two under
    // one distance and one set of parameters.
    if (rc == 1000 && m_pExtendedBase)
        rc = m_pExtendedBase->Reverse(direction);
    if (rc != 1000) {
        GK_REPORT(rc);
        return rc;
    }
    m_dDistance = -m_dDistance;
    return 1000;
}

// Splits the base, and the extension if there is one, at the same value and builds an offset over
// each half. Both results own their pieces and keep the distance; on failure both outputs stay
// null.
long GkOffsetSurface::SplitAt(const GkContext& context, double value, GkSurfParamType direction, GkSurface*& first,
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
        // Both halves must be B-spline surfaces, as the casts at the end assume.
        if (status == 1000 && (!grown[0] || !grown[1] || !grown[0]->IsKindOf(15002) || !grown[1]->IsKindOf(15002)))
            status = 1006;
        if (status != 1000) {
            // Entries may be null here, which delete accepts.
            for (GkSurface* s : {pieces[0], pieces[1], grown[0], grown[1]})
                delete s;
            GK_REPORT(status);
            return status;
        }
    }
    GkOffsetSurface* made[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        made[i] = new (context) GkOffsetSurface(m_dDistance, *pieces[i], 1);
        if (!made[i]) {
            // If the second offset fails, the first already owns piece 0, so the loop starts at i
            // and deletes only piece 1. If the first fails, both pieces are still loose and both
            // are deleted.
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
    // The extensions are attached only once both offsets exist, so the failure path above can
    // delete them separately without deleting twice. Without an extension both are null.
    made[0]->m_pExtendedBase = static_cast<GkBSplineSurface*>(grown[0]);
    made[1]->m_pExtendedBase = static_cast<GkBSplineSurface*>(grown[1]);
    first = made[0];
    second = made[1];
    return 1000;
}

// Swapping turns the base's normal over, hence the negated distance.
long GkOffsetSurface::SwapUV()
{
    // The swap changes the base in place, which is refused for a base that belongs to someone
    // else.
    if (!m_bOwnsBase) {
        GK_REPORT(1001);
        return 1001;
    }
    long rc = m_pExtendedBase ? m_pExtendedBase->SwapUV() : 1000;
    if (rc == 1000)
        rc = m_pBase->SwapUV();
    if (rc != 1000) {
        GK_REPORT(rc);
        return rc;
    }
    // Reached only when base and extension have both been swapped, so the sign matches the normal
    // of each.
    m_dDistance = -m_dDistance;
    return 1000;
}

// Only a uniform scale keeps an offset an offset: the distance scales with it.
long GkOffsetSurface::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    // The base is transformed in place, so it has to be owned.
    if (!m_bOwnsBase) {
        GK_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    double factor = 1.0;
    if (scale) {
        // All three factors are compared with the first. Scale (2, 2, 2) turns a distance of 1.5
        // into 3, while (2, 2, 3) is refused with 1001. Without a scale the factor stays 1 and the
        // distance is kept.
        double const sx = (*scale)[0];
        double const tol = 1e-12 * (std::fabs(sx) + 1.0);
        if (std::fabs(sx - (*scale)[1]) >= tol || std::fabs(sx - (*scale)[2]) >= tol) {
            GK_REPORT(1001);
            return 1001;
        }
        factor = sx;
    }
    m_dDistance *= factor;
    long rc = m_pExtendedBase ? m_pExtendedBase->Transform(placement, scale) : 1000;
    if (rc == 1000)
        rc = m_pBase->Transform(placement, scale);
    if (rc != 1000) {
        GK_REPORT(rc);
        return rc;
    }
    return 1000;
}

long GkOffsetSurface::TrimWithDomain(GkExtent2d& domain)
{
    return my_trim_over_base(*this, m_pBase, m_bOwnsBase, m_pExtendedBase, domain, GK_FILE);
}

// The offset's derivatives from the base's, b holding the base's orders up
// to k in each direction, the rows of k + 1 entries each. Always inlined, so
// that the first derivatives the Newton solves ask for (orders 1, 1,
// triangular) get the very same operations laid out for their orders.
static inline __attribute__((always_inline)) long my_offset_derivatives(const GkSurface* surface,
                                                                        const GkExtent2d& domain, GkVector2d& uv,
                                                                        double d, unsigned long k,
                                                                        unsigned long uOrder, unsigned long vOrder,
                                                                        int triangular, const GkVector3d* b,
                                                                        GkVector3d* derivs)
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    // Row i is the order in u and column j the order in v: with k = 2, at(1, 1) reads b[4]; with k
    // = 3, at(2, 1) reads b[9]. Orders beyond k read as zero.
    auto at = [&](unsigned long i, unsigned long j) { return (i <= k && j <= k) ? b[i * (k + 1) + j] : zero; };
    GkVector3d const S = at(0, 0);
    GkVector3d Su = at(1, 0), Sv = at(0, 1);
    GkVector3d Suu = k > 1 ? at(2, 0) : zero, Suv = k > 1 ? at(1, 1) : zero, Svv = k > 1 ? at(0, 2) : zero;
    GkVector3d Suuu = k > 2 ? at(3, 0) : zero, Suuv = k > 2 ? at(2, 1) : zero;
    GkVector3d Suvv = k > 2 ? at(1, 2) : zero, Svvv = k > 2 ? at(0, 3) : zero;

    // N is the unnormalised normal and L its length. The formulas below differentiate N / L, so
    // both must stay in step.
    GkVector3d N = Su * Sv;
    double L = N.Length();
    // Nearly parallel or vanishing partials give an unreliable normal, so the surface supplies
    // one. If that is too short as well, nothing can be divided by L and the call fails.
    if (L < 1e-6) {
        surface->EvaluateNormal(uv, 1, 1, N);
        L = N.Length();
        if (L < 1e-12) {
            GK_REPORT(1001);
            return 1001;
        }
    }
    // Both tests are free of effects; the short partials, rare, are asked first.
    if ((Su.LengthSquared() < 1e-6 || Sv.LengthSquared() < 1e-6) && domain.IsPoint2dOnBoundary(uv, 1e-12)) {
        GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
        // The partial that vanishes tells which parameter has collapsed on this edge. That
        // parameter is centred for the normal only, and its pure derivatives are set to zero so
        // that their noise stays out of the formulas. The point and the other partials remain
        // those of the original parameter.
        if (Su.LengthSquared() < 1e-6) {
            uv[0] = 0.5 * (lo[0] + hi[0]);
            Su = Suu = Suuu = zero;
        } else {
            uv[1] = 0.5 * (lo[1] + hi[1]);
            Sv = Svv = Svvv = zero;
        }
        GkVector3d unit;
        surface->EvaluateNormal(uv, 1, 1, unit);
        // Takes the direction found at the centre but keeps the former length, so the later
        // divisions stay on the same scale.
        N = L * unit;
        // Only here does N change after its length was taken.
        L = N.Length();
        if (L < 1e-12) {
            GK_REPORT(1001);
            return 1001;
        }
    }
    double const L2 = L * L, L3 = L2 * L;
    // Length of one output row: the derivative of order i in u and j in v goes to derivs[i * w +
    // j]. For orders 1, 1 the first v derivative is entry 1 and the first u derivative entry 2.
    unsigned long const w = vOrder + 1;
    derivs[0] = S + (d / L) * N;

    // Product rule on the cross product, which is why first derivatives of the offset need second
    // derivatives of the base.
    GkVector3d Nu = Suu * Sv + Su * Suv;
    GkVector3d Nv = Suv * Sv + Su * Svv;
    // The derivative of a length is the vector's dot product with its own derivative, divided by
    // that length.
    double const Lu = N.Dot(Nu) / L;
    double const Lv = N.Dot(Nv) / L;
    // Quotient rule for N / L. When the divisor is too small the normal's share is dropped and the
    // base's partial stands alone.
    if (uOrder >= 1)
        derivs[w] = Su + (L2 > 1e-12 ? d * ((L * Nu - Lu * N) / L2) : zero);
    if (vOrder >= 1)
        derivs[1] = Sv + (L2 > 1e-12 ? d * ((L * Nv - Lv * N) / L2) : zero);
    if (uOrder >= 2) {
        // A second derivative of the normal takes third derivatives of the base, so k must be 3
        // for this branch.
        GkVector3d const Nuu = Suuu * Sv + (2.0 * Suu) * Suv + Su * Suuv;
        double const Luu = (N.Dot(Nuu) + Nu.Dot(Nu) - Lu * Lu) / L;
        GkVector3d const nuu = ((2.0 * Lu * Lu - L * Luu) * N - 2.0 * L * Lu * Nu + L2 * Nuu) / L3;
        derivs[2 * w] = Suu + (L3 > 1e-12 ? d * nuu : zero);
    }
    if (vOrder >= 2) {
        GkVector3d const Nvv = Suvv * Sv + (2.0 * Suv) * Svv + Su * Svvv;
        double const Lvv = (N.Dot(Nvv) + Nv.Dot(Nv) - Lv * Lv) / L;
        GkVector3d const nvv = ((2.0 * Lv * Lv - L * Lvv) * N - 2.0 * L * Lv * Nv + L2 * Nvv) / L3;
        derivs[2] = Svv + (L3 > 1e-12 ? d * nvv : zero);
    }
    if ((uOrder >= 2 && vOrder >= 2) || (uOrder == 1 && vOrder == 1 && !triangular)) {
        // Differentiating Nu by v also yields Suv crossed with itself, which is zero and therefore
        // absent.
        GkVector3d const Nuv = Suuv * Sv + Suu * Svv + Su * Suvv;
        double const Luv = (N.Dot(Nuv) + Nu.Dot(Nv) - Lu * Lv) / L;
        GkVector3d const nuv = ((2.0 * Lu * Lv - L * Luv) * N - L * Lu * Nv - L * Lv * Nu + L2 * Nuv) / L3;
        // This index is row 1, column 1: entry 3 when vOrder is 1, entry 4 when it is 2.
        derivs[vOrder + 2] = Suv + (L3 > 1e-12 ? d * nuv : zero);
    }
    // The entries computed above are already in derivs when this status is returned.
    if (uOrder >= 2 && vOrder >= 2 && !triangular) {
        // The higher mixed derivatives are not produced.
        GK_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// EvaluateGeneral after the choice of surface, distance and domain: inlined
// into it and into Evaluate, which makes the choice itself rather than pass
// through EvaluateGeneral on every evaluation.
static inline __attribute__((always_inline)) long my_evaluate_chosen(int simple, const GkSurface* surface,
                                                                     const GkExtent2d& domain, GkVector2d& uv,
                                                                     double d, unsigned long uOrder,
                                                                     unsigned long vOrder, int sideU, int sideV,
                                                                     int triangular, GkVector3d* derivs)
{
    long rc;
    // With no distance the request goes to the surface unchanged, so the order limit below does
    // not apply and the caller's sides are kept. The offset paths below ask for sides 1, 1
    // instead.
    if (d == 0.0)
        return simple ? surface->EvaluateSimple(uv, uOrder, vOrder, sideU, sideV, triangular, derivs)
                      : surface->Evaluate(uv, uOrder, vOrder, sideU, sideV, triangular, derivs);
    // A triangular request of first order leaves out the mixed derivative, so second derivatives
    // of the base are enough.
    if (uOrder == 1 && vOrder == 1 && triangular) {
        GkVector3d b[16];
        rc = simple ? surface->EvaluateSimple(uv, 2, 2, 1, 1, 0, b) : surface->Evaluate(uv, 2, 2, 1, 1, 0, b);
        if (rc != 1000) {
            GK_REPORT(rc);
            return rc;
        }
        return my_offset_derivatives(surface, domain, uv, d, 2, 1, 1, 1, b, derivs);
    }
    // Each offset derivative needs one base order more, and the formulas stop at the base's third.
    if (uOrder > 2 || vOrder > 2) {
        GK_REPORT(1001);
        return 1001;
    }
    // Orders (2, 1) give k = 3. Orders (1, 0) give 2, raised to 3 when not triangular, because the
    // mixed derivative of orders (1, 1) reads Suuv and Suvv.
    unsigned long k = (uOrder > vOrder ? uOrder : vOrder) + 1;
    if (k == 2 && !triangular)
        k = 3;
    // Orders up to 3 in each direction fit the fixed array, so no allocation.
    GkVector3d b[16];
    // Triangular is 0 whatever the caller asked, since the formulas index a full square of k + 1
    // by k + 1 entries.
    rc = simple ? surface->EvaluateSimple(uv, k, k, 1, 1, 0, b) : surface->Evaluate(uv, k, k, 1, 1, 0, b);
    if (rc != 1000) {
        GK_REPORT(rc);
        return rc;
    }
    return my_offset_derivatives(surface, domain, uv, d, k, uOrder, vOrder, triangular, b, derivs);
}

long GkOffsetSurface::EvaluateGeneral(int simple, const GkVector2d& uvIn, unsigned long uOrder, unsigned long vOrder,
                                      int sideU, int sideV, int triangular, GkVector3d* derivs) const
{
    // A working copy, because clamping and the centring on a collapsed edge both change the
    // parameter.
    GkVector2d uv = uvIn;
    GkSurface const* surface = nullptr;
    double d = 0.0;
    GkExtent2d domain;
    if (!my_choose_inline(*this, 0, uv, surface, d, domain)) {
        long const rc = ChooseEvaluation(0, uv, surface, d, domain);
        if (rc != 1000) {
            GK_REPORT(rc);
            return rc;
        }
    }
    return my_evaluate_chosen(simple, surface, domain, uv, d, uOrder, vOrder, sideU, sideV, triangular, derivs);
}

// EvaluateGeneral with simple 0, step for step, the choice made here.
long GkOffsetSurface::Evaluate(const GkVector2d& uvIn, unsigned long uOrder, unsigned long vOrder, int sideU,
                               int sideV, int triangular, GkVector3d* derivs) const
{
    GkVector2d uv = uvIn;
    GkSurface const* surface = nullptr;
    double d = 0.0;
    GkExtent2d domain;
    long rc;
    if (!my_choose_inline(*this, 0, uv, surface, d, domain)) {
        rc = ChooseEvaluation(0, uv, surface, d, domain);
        if (rc != 1000) {
            // Reported twice, as EvaluateSimple does on this failure: once inside EvaluateGeneral
            // and once in its caller.
            GK_REPORT(rc);
            GK_REPORT(rc);
            return rc;
        }
    }
    rc = my_evaluate_chosen(0, surface, domain, uv, d, uOrder, vOrder, sideU, sideV, triangular, derivs);
    if (rc != 1000)
        GK_REPORT(rc);
    return rc;
}
