#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectInternal.h"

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

#include <cfloat>
#include <cmath>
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

// The Euclidean point of a control point, weighted or not.
point my_Euclid(cpoint const& c)
{
    double const w = c.w == -DBL_MAX || c.w == 0.0 ? 1.0 : c.w;
    return point{c.x / w, c.y / w, c.z / w};
}

// Some writers join pieces that merely touch with an interior knot repeated
// degree + 1 times, which the kernel's surfaces refuse. Where the last pole
// before such a knot and the first after it coincide within the tolerance
// (in every row, with the same weight), the second of them and one copy of
// the knot go: the same surface, the knot now repeated degree times, the
// pieces joined at the kept pole. Knots repeated more often, or pieces that
// do not meet, are left for the checks to refuse.
void my_JoinTouchingPieces(::surface* s, double tolerance)
{
    if (!s || !s->net || !s->net->rows || !s->knotvector_u || !s->knotvector_v)
        return;
    for (int direction = 0; direction < 2; ++direction) {
        bool const alongU = direction == 0;
        knotvector* kv = alongU ? s->knotvector_u : s->knotvector_v;
        int const p = alongU ? s->degree_u : s->degree_v;
        if (!kv->knots || p < 1)
            continue;
        cpoint** rows = s->net->rows;
        auto pole = [&](int i, int j) -> cpoint& { return alongU ? rows[i][j] : rows[j][i]; };
        for (int a = p + 1; a + p + 1 <= kv->last;) {
            double const u = kv->knots[a];
            int m = 1;
            while (a + m <= kv->last && kv->knots[a + m] == u)
                ++m;
            int const across = alongU ? s->net->last_v : s->net->last_u;
            int const last = alongU ? s->net->last_u : s->net->last_v;
            bool touching = m == p + 1 && u > kv->knots[0] && u < kv->knots[kv->last] && a <= last;
            for (int j = 0; touching && j <= across; ++j) {
                cpoint const& left = pole(a - 1, j);
                cpoint const& right = pole(a, j);
                point const l = my_Euclid(left), r = my_Euclid(right);
                double const d = std::sqrt((l.x - r.x) * (l.x - r.x) + (l.y - r.y) * (l.y - r.y) +
                                           (l.z - r.z) * (l.z - r.z));
                touching = d <= tolerance && std::fabs(left.w - right.w) <= 1e-12 * std::fabs(left.w);
            }
            if (!touching) {
                a += m;
                continue;
            }
            for (int i = a; i < last; ++i)
                for (int j = 0; j <= across; ++j)
                    pole(i, j) = pole(i + 1, j);
            if (alongU)
                --s->net->last_u;
            else
                --s->net->last_v;
            for (int t = a; t < kv->last; ++t)
                kv->knots[t] = kv->knots[t + 1];
            --kv->last;
            a += m - 1;
        }
    }
}

// The B-spline surface of a NURBS record, checked and carrying the neutral
// surface's attributes; nothing is handed out on a failure.
long my_Finish(QxSpxObjectToKalyx& converter, QxSpxSurface const* surface, ::surface* record, GkSurface*& result)
{
    if (!record)
        return my_Report(1001, __LINE__);
    my_JoinTouchingPieces(record, converter.Get3dTolerance());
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
    // The centre of the surface's own parameter range: evaluation takes the
    // knots' values, which a file need not have scaled to [0, 1], and a
    // fixed (0.5, 0.5) outside a shorter range is clamped onto its side.
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkVector2d const centre(0.5 * (domain.GetMin().x + domain.GetMax().x), 0.5 * (domain.GetMin().y + domain.GetMax().y));
    GkVector3d point, su, sv;
    status = surface->Evaluate1stDerivatives(centre, 1, 1, point, su, sv);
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

long QxSpxObjectToKalyx::ConvertSurface(QxSpxSurface const* surface, GkSurface*& result, bool& nurbsParameterisation)
{
    if (!surface)
        return my_Report(1006, __LINE__);
    QxSpxSurface const* judged = surface;
    if (surface->GetMinorType() == MY_OFFSET)
        judged = static_cast<QxSpxOffsetSurface const*>(surface)->GetBaseSurface();
    nurbsParameterisation = judged && judged->NurbsParameterizationCorrect();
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

namespace {

// The one-face B-rep of the converted surface over its natural domain; the
// brep takes the surface over with its face.
long my_PlainFace(GkContext const& context, double tolerance, GkSurface* converted, QxStdAutoPtr<GkBrep>& brep,
                  GkFace*& face)
{
    QxStdAutoPtr<GkSurface> held(converted);
    brep.reset(new (context) GkBrep);
    if (!brep.get())
        return my_Report(1002, __LINE__);
    brep->SetTolerance(tolerance);
    long status;
    try {
        status = brep->CreateFaceFromSurface(converted, converted->GetNaturalUVDomain(), face);
    } catch (std::bad_alloc const&) {
        // A face that took the surface before the memory ran out holds it
        // in the B-rep, which frees it with the face.
        if (converted->GetOwner())
            held.release();
        throw;
    }
    // A face that could not be made leaves its surface with the caller,
    // unless something took it over.
    if (status == 1000 || converted->GetOwner())
        held.release();
    if (status == 1001)
        status = 2202;
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Whether the surface closes on itself in one direction and collapses to a
// point at both ends of the other (a sphere, a double pyramid): such a sheet
// bounds its volume alone, and its face runs over the whole domain up to the
// poles, its loop the seam. A side is taken for a point where its ends and
// its middle are.
bool my_ClosedSheet(GkSurface const& surface, double tolerance)
{
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
    GkVector2d const mid = domain.Evaluate(0.5, 0.5);
    auto const same = [&](GkVector2d const& a, GkVector2d const& b) {
        GkVector3d p, q;
        return surface.EvaluatePoint(a, p) == 1000 && surface.EvaluatePoint(b, q) == 1000 &&
               (p - q).Length() < tolerance;
    };
    auto const pointAtU = [&](double u) {
        return same(GkVector2d(u, lo.y), GkVector2d(u, mid.y)) && same(GkVector2d(u, hi.y), GkVector2d(u, mid.y));
    };
    auto const pointAtV = [&](double v) {
        return same(GkVector2d(lo.x, v), GkVector2d(mid.x, v)) && same(GkVector2d(hi.x, v), GkVector2d(mid.x, v));
    };
    if (pointAtU(lo.x) && pointAtU(hi.x) && surface.IsClosed(domain, GK_SURF_PARAM_V, nullptr))
        return true;
    return pointAtV(lo.y) && pointAtV(hi.y) && surface.IsClosed(domain, GK_SURF_PARAM_U, nullptr);
}

} // namespace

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
    GkContinuityType classes[2];
    GkTA<GkContinuityType> perKnot(m_rContext);
    for (int direction = 0; direction < 2; ++direction) {
        status = converted->CalculateContinuities(direction, classes[direction], perKnot);
        if (status != 1000)
            return my_Report(status, __LINE__);
        if (classes[direction] == GK_CONTINUITY_GAP)
            return my_Report(1001, __LINE__);
    }
    // A kinked surface is split at its kinks, but a closed sheet stays the
    // one face that bounds its volume alone.
    bool const split = (classes[0] == GK_CONTINUITY_POSITION || classes[1] == GK_CONTINUITY_POSITION) &&
                        !my_ClosedSheet(*converted, m_d3DTolerance);
    // Pieces the split must give: one face per patch between the kinks.
    unsigned long patches = 1;
    if (split) {
        GkTA<double> uKnots(m_rContext), vKnots(m_rContext);
        status = converted->FindKnotsByMaxContinuity(GK_CONTINUITY_POSITION, 0, uKnots, vKnots);
        if (status != 1000)
            return my_Report(status, __LINE__);
        patches = (uKnots.GetSize() + 1) * (vKnots.GetSize() + 1);
    }
    // A copy to fall back on: the split works on the face in place, and one
    // that does not leave a face per patch is not taken.
    GkSurface* spare = nullptr;
    if (split && patches > 1) {
        status = converted->Copy(m_rContext, spare);
        if (status == 1000 && !spare)
            status = 1002;
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    QxStdAutoPtr<GkSurface> heldSpare(spare);
    QxStdAutoPtr<GkBrep> brep;
    GkFace* face = nullptr;
    status = my_PlainFace(m_rContext, m_d3DTolerance, held.release(), brep, face);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (split) {
        GkTA<GkFace*> faces(m_rContext);
        status = brep->SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, nullptr, nullptr);
        if (spare && (status != 1000 || faces.GetSize() != patches)) {
            status = my_PlainFace(m_rContext, m_d3DTolerance, heldSpare.release(), brep, face);
            if (status != 1000)
                return my_Report(status, __LINE__);
        }
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    status = ConvertAttributes(surface, brep.get());
    if (status != 1000)
        return my_Report(status, __LINE__);
    result = brep.release();
    return 1000;
}

long QxKalyxSpxDomainKnots(GkExtent2d const& domain, long direction, unsigned long degree, GkTA<double>& knots,
                           GkTA<unsigned long>* multiplicities)
{
    knots.RemoveAll();
    if (multiplicities)
        multiplicities->RemoveAll();
    unsigned long const axis = direction == 0 ? 0 : 1;
    knots.Add(domain.GetMin()[axis]);
    knots.Add(domain.GetMax()[axis]);
    if (multiplicities) {
        multiplicities->Add(degree + 1);
        multiplicities->Add(degree + 1);
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// The kernel surface over a neutral surface
// ---------------------------------------------------------------------------

namespace {

// The kernel's solvers step a little past the domain, where the neutral
// surface may not be defined.
GkVector2d my_ClampIntoDomain(GkExtent2d const& domain, GkVector2d const& uv)
{
    GkVector2d at = uv;
    for (unsigned long axis = 0; axis < 2; ++axis) {
        double const low = domain.GetMin()[axis], high = domain.GetMax()[axis];
        if (at[axis] < low - 1e-12 || at[axis] > high + 1e-12)
            at[axis] = at[axis] < low ? low : high;
    }
    return at;
}

} // namespace

QxKalyxSurfaceInternalSpx::QxKalyxSurfaceInternalSpx(QxSpxSurface const* surface) : m_pSurface(surface) {}

QxKalyxSurfaceInternalSpx::~QxKalyxSurfaceInternalSpx() {}

GkExtent2d QxKalyxSurfaceInternalSpx::GetNaturalUVDomain() const
{
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    if (m_pSurface)
        m_pSurface->GetParameterRange(u0, u1, v0, v1);
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

GkExtent2d QxKalyxSurfaceInternalSpx::GetDomainWithContinuity(GkContinuityType, GkVector2d const&,
                                                               GkVector2d const&) const
{
    return GetNaturalUVDomain();
}

unsigned long QxKalyxSurfaceInternalSpx::GetDegree(GkSurfParamType) const { return 3; }

long QxKalyxSurfaceInternalSpx::GetKnots(GkSurfParamType direction, GkTA<double>& knots,
                                         GkTA<unsigned long>* multiplicities) const
{
    return QxKalyxSpxDomainKnots(GetNaturalUVDomain(), direction, GetDegree(direction), knots, multiplicities);
}

long QxKalyxSurfaceInternalSpx::EvaluatePoint(GkVector2d const& uv, GkVector3d& point) const
{
    if (!m_pSurface || !m_pSurface->CanEvaluate())
        return my_Report(1001, __LINE__);
    GkVector2d const at = my_ClampIntoDomain(GetNaturalUVDomain(), uv);
    ::point p;
    long status = m_pSurface->Evaluate(at.x, at.y, p);
    if (status != 1000)
        return my_Report(status, __LINE__);
    point = QxConvertPoint(p);
    return 1000;
}

long QxKalyxSurfaceInternalSpx::Evaluate(GkVector2d const& uv, unsigned long uOrder, unsigned long vOrder, int, int,
                                         int triangular, GkVector3d* derivs) const
{
    if (uOrder > 1 || vOrder > 1)
        return my_Report(1001, __LINE__);
    long status = EvaluatePoint(uv, derivs[0]);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (uOrder == 0 && vOrder == 0)
        return 1000;
    if (!m_pSurface->CanEvaluateDeriv())
        return my_Report(1001, __LINE__);
    GkVector2d const at = my_ClampIntoDomain(GetNaturalUVDomain(), uv);
    ::point su, sv, suv;
    status = m_pSurface->EvaluateDeriv(at.x, at.y, su, sv, suv);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (uOrder == 1)
        derivs[vOrder + 1] = QxConvertPoint(su);
    if (vOrder == 1)
        derivs[1] = QxConvertPoint(sv);
    if (uOrder == 1 && vOrder == 1 && !triangular)
        derivs[3] = QxConvertPoint(suv);
    return 1000;
}
