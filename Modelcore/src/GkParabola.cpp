// Parabolic arcs: the analytic definition (vertex placement, focal distance,
// domain) is the master and one polynomial quadratic span the record, whose
// parameter u in [0, 1] maps linearly onto the domain.

#include "GkParabola.h"

#include "GkConicArcInternal.h"
#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"
#include "gkos_memory.h"

#include <cstdio>

namespace {

// Marker bound for an endless side of the domain. CreateCanonical puts it on both sides, and
// IsBounded recognises it by exact comparison, so it must be stored unchanged.
constexpr double kUnbounded = 1234567.0;

} // namespace

GkParabola::GkParabola(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis,
                       const GkExtent1d& domain, double focalDist, unsigned long dim)
    : GkBSplineCurve(dim), m_Position(), m_AnalDomain(domain), m_dFocalDist(focalDist)
{
    // The negated test also catches a NaN focal distance, which a plain "<=" would let through.
    if (!(focalDist > 1e-12))
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    m_Position.SetCanonical(origin, xAxis, yAxis);
    // The record is made on first demand (through MakeNurb): most arcs are
    // only ever asked analytic questions. A domain too short to span is
    // refused here, where the caller hears of it.
    if (!(domain.GetMax() - domain.GetMin() > 1e-12)) {
        // The negated condition above also brings reversed and NaN domains here. A constructor has
        // no return value, so the status can only be reported.
        long const status = GkParabola::MakeNurb();
        if (status != 1000)
            GK_REPORT(status);
    }
    m_eCurveForm = GK_BSPLINE_FORM_PARABOLIC_ARC;
}

GkParabola::GkParabola(const GkParabola& other)
    : GkBSplineCurve(other), m_Position(other.m_Position), m_AnalDomain(other.m_AnalDomain),
      m_dFocalDist(other.m_dFocalDist)
{
    m_eCurveForm = other.m_eCurveForm;
}

GkParabola::~GkParabola()
{
    // Caches of the curve must not outlive it: without an owned record the
    // B-spline part stays silent, so the notice goes out here (once).
    if (!m_pNurb || m_bNurbBorrowed)
        GkCurve::Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
}

// Leaves the curve without a record, so that the next demand builds one from the analytic
// definition. Callers that need to know whether there was a record must look before calling.
void GkParabola::my_DropRecord()
{
    // Only an owned record goes back to the pool; a borrowed one belongs to somebody else and is
    // merely forgotten.
    if (m_pNurb && !m_bNurbBorrowed)
        gkos_Free(m_pNurb, GetMemPool());
    m_pNurb = nullptr;
    m_bNurbBorrowed = 0;
}

long GkParabola::GetType() const { return 14023; }

int GkParabola::IsKindOf(long id) const { return id == 14023 || GkBSplineCurve::IsKindOf(id); }

int GkParabola::IsBounded() const
{
    // Both ends must equal the markers exactly: a domain from 0 to kUnbounded still counts as
    // bounded.
    return (m_AnalDomain.GetMin() == -kUnbounded && m_AnalDomain.GetMax() == kUnbounded) ? 0 : 1;
}

long GkParabola::CreateCanonical(const GkContext& context, const GkAxis2Placement& position, double focalDist,
                                 GkParabola*& result)
{
    result = new (context) GkParabola(position.GetOrigin(), position.GetXAxis(), position.GetYAxis(),
                                      GkExtent1d(-kUnbounded, kUnbounded), focalDist, 3);
    return 1000;
}

long GkParabola::GetCanonical(GkAxis2Placement& position, double& focalDist) const
{
    position = m_Position;
    focalDist = m_dFocalDist;
    return 1000;
}

long GkParabola::Copy(const GkContext& context, GkCurve*& result) const
{
    result = new (context) GkParabola(*this);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

void GkParabola::Dump() const
{
    GetQdNurbPointer(); // the listing shows the record, made now if need be
    char text[96];
    // A very large value in fixed notation can need more than 96 characters; snprintf then cuts
    // the text instead of running past the buffer.
    snprintf(text, sizeof text, "GkParabola - Focal Distance = %16.16lf", m_dFocalDist);
    gkos_WriteBuffer(text);
    m_AnalDomain.Dump();
    m_Position.Dump();
    GkBSplineCurve::Dump();
}

// The point is O + f t^2 X + 2 f t Y. With f = 2 and t = 3 that is O + 18 X + 12 Y, and the first
// derivative is 12 X + 4 Y. The caller's array needs room for derivatives + 1 vectors; orders from
// 2 up are refused before anything is written.
long GkParabola::EvaluateSTEP(double t, unsigned long derivatives, int, GkVector3d* out) const
{
    if (derivatives >= 2) {
        GK_REPORT(1001);
        return 1001;
    }
    // A parameter outside the domain gives the point and tangent of the nearer end, not an
    // extension of the arc.
    t = m_AnalDomain.ClampValue(t);
    GkVector3d const X = m_Position.GetXAxis();
    GkVector3d const Y = m_Position.GetYAxis();
    double const f = m_dFocalDist;
    out[0] = m_Position.GetOrigin() + (f * t * t) * X + (2.0 * f * t) * Y;
    if (derivatives == 1)
        out[1] = (2.0 * f * t) * X + (2.0 * f) * Y;
    return 1000;
}

// The Y component of a curve point is 2 f t, linear in t, so one division recovers the parameter:
// with f = 2, a height of 12 gives t = 3. A point off the curve gets the parameter of the curve
// point at its own height along Y, and the result is not clamped to the domain.
long GkParabola::STEPInversion(const GkVector3d& point, double& t) const
{
    t = (point - m_Position.GetOrigin()).Dot(m_Position.GetYAxis()) / (2.0 * m_dFocalDist);
    return 1000;
}

long GkParabola::MakeNurb()
{
    // Read before the drop, which clears the pointer; the installing step is told whether it
    // replaces a record.
    int const replacing = m_pNurb != nullptr;
    my_DropRecord();
    GkVector3d start[2], end[2];
    long status = EvaluateSTEP(m_AnalDomain.GetMin(), 1, 1, start);
    if (status == 1000)
        status = EvaluateSTEP(m_AnalDomain.GetMax(), 1, 1, end);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The middle control point is where the end tangents meet.
    double s = 0.0, other = 0.0;
    // For f = 1 over [0, 2] the ends are (0, 0) and (4, 4) in X and Y, with tangents (0, 2) and
    // (4, 2). The tangent lines meet at (0, 2), so s = 1, half the domain's length. Equal ends
    // would give parallel tangents and no such meeting point.
    status = gkgu_LineLineClosestPoint(start[0], start[1], end[0], end[1], s, other);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = gkconicarc::my_install_quadratic_span(*this, start[0], start[0] + s * start[1], end[0], -1.0,
                                                   replacing);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkParabola::AdjustSTEPInterval(const GkExtent1d& interval)
{
    long const status = gkconicarc::my_adjust_domain(*this, m_AnalDomain, interval, m_pNurb != nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkParabola::ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed)
{
    // The point set stays, the parameter runs backwards: caches of the old
    // parameterisation are dropped by the notices.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    my_DropRecord();
    // Negated ends change places to keep min below max: [1, 3] becomes [-3, -1].
    reversed = GkExtent1d(-interval.GetMax(), -interval.GetMin());
    m_AnalDomain = GkExtent1d(-m_AnalDomain.GetMax(), -m_AnalDomain.GetMin());
    // Turning Y over offsets the negated parameter: 2 f (-t) (-Y) equals 2 f t Y, and t^2 does not
    // see the sign. Domain and axis must therefore change together, or the arc would move to its
    // mirror image.
    m_Position.SetCanonical(m_Position.GetOrigin(), m_Position.GetXAxis(), -m_Position.GetYAxis());
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkParabola::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    // Checked before the first notice, so a refusal here leaves nothing to close. After the
    // pre-edit notice, every way out sends the post-edit one.
    long status = gkconicarc::my_check_uniform_scale(scale, GK_FILE, __LINE__);
    if (status != 1000)
        return status;
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    double const k = scale ? scale->x : 1.0;
    GkAxis2Placement scaled;
    // Only the origin is scaled here. The axes remain directions, and the size goes into the focal
    // distance below: k (f t^2) = (k f) t^2, and likewise for 2 f t. Each point thus keeps its
    // parameter and the domain needs no change.
    status = scaled.SetCanonical(k * m_Position.GetOrigin(), m_Position.GetXAxis(), m_Position.GetYAxis());
    if (status != 1000) {
        Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        GK_REPORT(status);
        return status;
    }
    scaled.TransformAxis2Placement(placement, m_Position);
    m_dFocalDist *= k;
    // An existing record gets the same placement and scale as the definition. Without one there is
    // nothing to do, as a later MakeNurb starts from the new definition.
    if (m_pNurb) {
        status = GkBSplineCurve::Transform(placement, scale);
        if (status != 1000) {
            Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
            GK_REPORT(status);
            return status;
        }
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkParabola::GlobalPointSolveSTEP(const GkExtent1d& interval, GkSolverOperationType operation,
                                      const GkVector3d& point, double tolerance, const double* bound,
                                      const GkVector3d*, GkSolutionRequestedType requested,
                                      GkSolutionArray& solutions)
{
    if (!(operation == 0 || operation == 3 || operation == 4 || operation == 5))
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    long const status = gkconicarc::my_point_solve_step(*this, interval, operation, point, tolerance, bound,
                                                        requested, solutions);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkParabola::Trim(GkExtent1d& interval)
{
    // The domain is passed along with the curve because the record's [0, 1] stands for exactly
    // that domain; cutting one without the other would break the linear map between them.
    long const status = gkconicarc::my_trim_record(*this, interval, m_AnalDomain);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkParabola::EditParameterization(const GkExtent1d& interval)
{
    long const status = gkconicarc::my_edit_record_parameters(*this, interval, m_AnalDomain);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}
