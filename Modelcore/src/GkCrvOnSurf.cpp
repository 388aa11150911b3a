// Curves on surfaces: the space curve of a parameter-plane curve.

#include "GkCrvOnSurf.h"
#include "GkCrvOnSurfInternal.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"

// Reports the code with the line of its use and does not return; the status still has to be passed
// on by hand.
#define CRVONSURF_REPORT(code) gkos_ErrorMessage((long)(code), "GkCrvOnSurf", __LINE__, (unsigned short const*)0)

// Ownership 0 refers to the caller's objects, 1 keeps a private parameter curve, 2 a private
// parameter curve and a private surface. Without uvDomain the natural domain of the given surface
// is used.
GkCrvOnSurf::GkCrvOnSurf(GkCurve& uvCurve, GkSurface& surface, const GkExtent2d* uvDomain, unsigned long ownership)
    : GkBSplineCurve(3), m_dNurbTolerance(0.0), m_pUVCurve(&uvCurve), m_pSurface(&surface),
      m_sUVDomain(uvDomain ? *uvDomain : surface.GetNaturalUVDomain()), m_lOwnership(ownership)
{
    my_TakePrivateCopies();
}

// The new curve starts from the other's pointers and then copies what the ownership says it owns,
// so that each of the two can delete its own objects. The spline record is not taken along and the
// tolerance starts again at 0.0.
GkCrvOnSurf::GkCrvOnSurf(const GkCrvOnSurf& other)
    : GkBSplineCurve(3), m_dNurbTolerance(0.0), m_pUVCurve(other.m_pUVCurve), m_pSurface(other.m_pSurface),
      m_sUVDomain(other.m_sUVDomain), m_lOwnership(other.m_lOwnership)
{
    my_TakePrivateCopies();
}

// An owning curve replaces the given objects by copies in its own context.
void GkCrvOnSurf::my_TakePrivateCopies()
{
    if (m_lOwnership != 1 && m_lOwnership != 2)
        return;
    if (!m_pUVCurve->IsKindOf(14033))
        gkos_ErrorMessage(1005L, "GkCrvOnSurf", __LINE__, reinterpret_cast<unsigned short const*>("GK_ASSERT"));
    GkContext const* context = GetContext();
    if (!context) {
        CRVONSURF_REPORT(1001);
        // Nothing was copied: the curve refers to the caller's objects.
        m_lOwnership = 0;
        return;
    }
    // The destructor deletes by m_lOwnership, so the value must follow what was really copied. A
    // parameter curve of another kind stays the caller's; ownership drops to 0, which also skips
    // the surface copy below.
    if (m_pUVCurve->IsKindOf(14033))
        m_pUVCurve = new (*context) GkBSplineCurve(*static_cast<GkBSplineCurve*>(m_pUVCurve));
    else
        m_lOwnership = 0;
    if (m_lOwnership != 2)
        return;
    if (!m_pSurface->IsKindOf(15002)) {
        gkos_ErrorMessage(1005L, "GkCrvOnSurf", __LINE__, reinterpret_cast<unsigned short const*>("GK_ASSERT"));
        // The parameter curve is already a private copy here. Ownership falls to 1 and not to 0,
        // or nobody would delete that copy.
        m_lOwnership = 1;
        return;
    }
    m_pSurface = new (*context) GkBSplineSurface(*static_cast<GkBSplineSurface*>(m_pSurface));
}

GkCrvOnSurf::~GkCrvOnSurf()
{
    if (m_lOwnership == 1 || m_lOwnership == 2)
        delete m_pUVCurve;
    if (m_lOwnership == 2)
        delete m_pSurface;
    m_pUVCurve = nullptr;
    m_pSurface = nullptr;
}

void GkCrvOnSurf::Dump() const
{
    gkos_WriteBuffer("GkCrvOnSurf Dump\n");
    if (m_pUVCurve)
        m_pUVCurve->Dump();
}

long GkCrvOnSurf::Copy(const GkContext& context, GkCurve*& copy) const
{
    copy = new (context) GkCrvOnSurf(*this);
    if (!copy) {
        CRVONSURF_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long gkcos_EvaluateImage(const GkCurve& uvCurve, const GkSurface& surface, const GkExtent2d& domain, double t,
                         unsigned long derivatives, int leftEval, GkVector3d* out)
{
    // q has room for the point and two derivatives, s for the 3 by 3 block of surface derivatives;
    // a third order would run past both.
    if (derivatives >= 3) {
        CRVONSURF_REPORT(1001);
        return 1001;
    }
    GkVector3d q[3];
    long status = derivatives == 0 ? uvCurve.EvaluatePoint(t, q[0])
                                   : uvCurve.Evaluate(t, derivatives, leftEval, q);
    if (status != 1000) {
        CRVONSURF_REPORT(status);
        return status;
    }
    // Only the point at which the surface is differentiated is clamped; the
    // parameter-curve derivatives are used as they come.
    const GkVector2d uv = domain.ClampPoint2d(GkVector2d(q[0].x, q[0].y));
    if (derivatives == 0) {
        status = surface.EvaluatePoint(uv, out[0]);
        if (status != 1000)
            CRVONSURF_REPORT(status);
        return status;
    }
    const int sideU = domain.GetULeftEval(uv.x), sideV = domain.GetVLeftEval(uv.y);
    GkVector3d s[9];
    status = surface.EvaluateSimple(uv, derivatives, derivatives, sideU, sideV, 1, s);
    if (status != 1000) {
        CRVONSURF_REPORT(status);
        return status;
    }
    // With two derivatives n is 3 and s holds S, Sv, Svv, Su, Suv, Suvv, Suu and so on, so Su is
    // s[3] and Suu is s[6]. With one derivative n is 2 and Su is s[2].
    const unsigned long n = derivatives + 1;  // the array runs by u order, then v order
    const GkVector3d& S = s[0];
    const GkVector3d& Sv = s[1];
    const GkVector3d& Su = s[n];
    out[0] = S;
    // Chain rule: a parameter tangent q[1] = (2, 3) gives the space tangent 2 Su + 3 Sv.
    out[1] = q[1].x * Su + q[1].y * Sv;
    if (derivatives == 2) {
        const GkVector3d& Svv = s[2];
        const GkVector3d& Suv = s[n + 1];
        const GkVector3d& Suu = s[2 * n];
        // The second derivative needs both orders of the parameter curve: products of the first
        // derivatives weigh Suu, Suv and Svv, while q[2] weighs Su and Sv.
        out[2] = gksurf_LiftSecondDerivative(q[1], q[2], Su, Sv, Suv, Suu, Svv);
    }
    return 1000;
}

long GkCrvOnSurf::Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const
{
    return gkcos_EvaluateImage(*m_pUVCurve, *m_pSurface, m_sUVDomain, t, derivatives, leftEval, out);
}

// The parameter point goes to the surface as it comes, whereas Evaluate clamps it into m_sUVDomain
// first, even for zero derivatives.
long GkCrvOnSurf::EvaluatePoint(double t, GkVector3d& point) const
{
    GkVector3d q;
    long status = m_pUVCurve->EvaluatePoint(t, q);
    if (status == 1000)
        status = m_pSurface->EvaluatePoint(GkVector2d(q.x, q.y), point);
    if (status != 1000)
        CRVONSURF_REPORT(status);
    return status;
}

// The space curve has the same parameter t as its parameter curve, so knots, natural interval and
// boundedness are simply asked there.
long GkCrvOnSurf::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    long status = m_pUVCurve->GetKnots(knots, multiplicities);
    if (status != 1000)
        CRVONSURF_REPORT(status);
    return status;
}

GkExtent1d GkCrvOnSurf::GetNaturalInterval() const
{
    return m_pUVCurve->GetNaturalInterval();
}

int GkCrvOnSurf::IsBounded() const
{
    return m_pUVCurve->IsBounded();
}

// An existing record is returned to use unchanged, whatever the tolerance now is. Edits therefore
// have to drop the record, as my_BeginEdit and Transform do, before a new one can be made.
long GkCrvOnSurf::MakeNurb()
{
    if (my_RawNurb())
        return 1000;
    double tolerance = m_dNurbTolerance;
    // Without a usable tolerance of its own the curve takes a millionth of its approximate length:
    // a length of 250 gives 0.00025.
    if (tolerance < 1e-12)
        tolerance = 1e-6 * ApproximateLength(GetNaturalInterval(), 5);
    // The breakpoints and the approximation are allocated in a context. One borrowed from the
    // parameter curve stays set on this curve afterwards.
    if (!GetContext())
        SetContext(m_pUVCurve->GetContext());
    const GkContext* context = GetContext();
    if (!context) {
        CRVONSURF_REPORT(1006);
        return 1006;
    }
    GkTA<double> breakpoints(*context);
    m_pUVCurve->GetKnots(breakpoints, nullptr);
    if (breakpoints.GetSize() < 2) {
        // A parameter curve without knots of its own (the Hermite curve):
        // the approximation must still cover the whole natural interval.
        GkExtent1d const natural = GetNaturalInterval();
        breakpoints.ReSet();
        breakpoints.Add(natural.GetMin());
        breakpoints.Add(natural.GetMax());
    }
    double deviation = 0.0;
    GkBSplineCurve* result = nullptr;
    long status = ApproximateCurve(*context, (GkApproxAlgorithmType)0, breakpoints, tolerance, deviation, result, 1);
    if (status != 1000) {
        CRVONSURF_REPORT(status);
        return status;
    }
    if (!result) {
        CRVONSURF_REPORT(1006);
        return 1006;
    }
    // The record changes hands: it is detached from result first, so that deleting result does not
    // take it along, and only then installed here.
    void* record = result->GetQdNurbPointer();
    result->SetQdNurbPointer(nullptr, 0);
    delete result;
    SetQdNurbPointer(record, 1);
    return 1000;
}

// The common frame of the edits: before-edit notice, the approximation
// dropped, refusal for a curve that only references its parameter curve.
long GkCrvOnSurf::my_BeginEdit()
{
    Notify((GkNotifyOperation)3, nullptr, nullptr);
    SetQdNurbPointer(nullptr, 1);
    // Editing a merely referenced parameter curve would change the caller's object.
    if (m_lOwnership == 0) {
        CRVONSURF_REPORT(1001);
        return 1001;
    }
    return 1000;
}

long GkCrvOnSurf::my_EndEdit(long status)
{
    // A failed edit is reported and gets no after-edit notice.
    if (status != 1000) {
        CRVONSURF_REPORT(status);
        return status;
    }
    Notify((GkNotifyOperation)4, nullptr, nullptr);
    return 1000;
}

// Only the private parameter curve is reversed; the surface stays, so the image keeps its shape
// and is run through the other way.
long GkCrvOnSurf::ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed)
{
    long status = my_BeginEdit();
    if (status != 1000)
        return status;
    return my_EndEdit(m_pUVCurve->ReverseParameterization(interval, reversed));
}

long GkCrvOnSurf::EditParameterization(const GkExtent1d& interval)
{
    long status = my_BeginEdit();
    if (status != 1000)
        return status;
    return my_EndEdit(m_pUVCurve->EditParameterization(interval));
}

long GkCrvOnSurf::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    Notify((GkNotifyOperation)3, nullptr, nullptr);
    SetQdNurbPointer(nullptr, 1);
    // An owned surface carries the image with it. The parameter curve needs no change, because its
    // coordinates are u and v and not positions in space.
    if (m_lOwnership == 2) {
        long status = m_pSurface->Transform(placement, scale);
        if (status != 1000) {
            CRVONSURF_REPORT(status);
            return status;
        }
    }
    Notify((GkNotifyOperation)4, nullptr, nullptr);
    return 1000;
}

// The interval is handed on by reference, so whatever the parameter curve's Trim writes into it
// reaches the caller.
long GkCrvOnSurf::Trim(GkExtent1d& interval)
{
    long status = my_BeginEdit();
    if (status != 1000)
        return status;
    return my_EndEdit(m_pUVCurve->Trim(interval));
}
