// Hyperbolic arcs: the analytic definition (centre placement, semi-axes,
// domain) is the master and one rational quadratic span the record, through
// the domain's middle point.

#include "GkHyperbola.h"

#include "GkConicArcInternal.h"
#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"
#include "gkos_memory.h"

#include <cmath>
#include <cstdio>

namespace {

// IsBounded compares both domain ends with this exact value, so a domain meant as unbounded has to
// carry it unrounded.
constexpr double kUnbounded = 1234567.0;

} // namespace

// The arc is origin + semiAxis·cosh(t)·X + semiImageAxis·sinh(t)·Y for t in the domain, so it
// stays on the branch on the positive X side. The semi-axes have to be positive: the imaginary one
// is a divisor in STEPInversion.
GkHyperbola::GkHyperbola(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis,
                         const GkExtent1d& domain, double semiAxis, double semiImageAxis, unsigned long dim)
    : GkBSplineCurve(dim), m_Position(), m_AnalDomain(domain), m_dSemiAxis(semiAxis), m_dSemiImageAxis(semiImageAxis)
{
    // The negated comparison also catches a NaN, which a plain "<= 1e-12" would let through.
    if (!(semiAxis > 1e-12))
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    if (!(semiImageAxis > 1e-12))
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    m_Position.SetCanonical(origin, xAxis, yAxis);
    // The record is made on first demand (through MakeNurb): most arcs are
    // only ever asked analytic questions. A domain too short to span is
    // refused here, where the caller hears of it.
    if (!(domain.GetMax() - domain.GetMin() > 1e-12)) {
        long const status = GkHyperbola::MakeNurb();
        if (status != 1000)
            GK_REPORT(status);
    }
    m_eCurveForm = GK_BSPLINE_FORM_HYPERBOLIC_ARC;
}

GkHyperbola::GkHyperbola(const GkHyperbola& other)
    : GkBSplineCurve(other), m_Position(other.m_Position), m_AnalDomain(other.m_AnalDomain),
      m_dSemiAxis(other.m_dSemiAxis), m_dSemiImageAxis(other.m_dSemiImageAxis)
{
    m_eCurveForm = other.m_eCurveForm;
}

GkHyperbola::~GkHyperbola()
{
    // Caches of the curve must not outlive it: without an owned record the
    // B-spline part stays silent, so the notice goes out here (once).
    if (!m_pNurb || m_bNurbBorrowed)
        GkCurve::Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
}

// An owned record goes back to the curve's pool, a borrowed one is merely forgotten. Clearing both
// fields afterwards leaves the curve in the state "no record yet", from which MakeNurb can start
// again.
void GkHyperbola::my_DropRecord()
{
    if (m_pNurb && !m_bNurbBorrowed)
        gkos_Free(m_pNurb, GetMemPool());
    m_pNurb = nullptr;
    m_bNurbBorrowed = 0;
}

long GkHyperbola::GetType() const { return 14024; }

int GkHyperbola::IsKindOf(long id) const { return id == 14024 || GkBSplineCurve::IsKindOf(id); }

int GkHyperbola::IsBounded() const
{
    // Both ends must match exactly: a domain from -1234567 to 5 counts as bounded.
    return (m_AnalDomain.GetMin() == -kUnbounded && m_AnalDomain.GetMax() == kUnbounded) ? 0 : 1;
}

// A new hyperbola starts with the domain -1 to 1 in three dimensions. With semi-axes 2 and 1 its
// ends lie at X = 2·cosh(1) = 3.086 and Y = -1.175 and 1.175.
long GkHyperbola::CreateCanonical(const GkContext& context, const GkAxis2Placement& position, double semiAxis,
                                  double semiImageAxis, GkHyperbola*& result)
{
    result = new (context) GkHyperbola(position.GetOrigin(), position.GetXAxis(), position.GetYAxis(),
                                       GkExtent1d(-1.0, 1.0), semiAxis, semiImageAxis, 3);
    return 1000;
}

long GkHyperbola::GetCanonical(GkAxis2Placement& position, double& semiAxis, double& semiImageAxis) const
{
    position = m_Position;
    semiAxis = m_dSemiAxis;
    semiImageAxis = m_dSemiImageAxis;
    return 1000;
}

long GkHyperbola::Copy(const GkContext& context, GkCurve*& result) const
{
    result = new (context) GkHyperbola(*this);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

void GkHyperbola::Dump() const
{
    GetQdNurbPointer(); // the listing shows the record, made now if need be
    char text[160];
    snprintf(text, sizeof text, "GkHyperbola - Semi-Axis = %16.16lf, Semi-Imaginary-Axis = %16.16lf\n", m_dSemiAxis,
             m_dSemiImageAxis);
    gkos_WriteBuffer(text);
    m_AnalDomain.Dump();
    m_Position.Dump();
    GkBSplineCurve::Dump();
}

long GkHyperbola::EvaluateSTEP(double t, unsigned long derivatives, int, GkVector3d* out) const
{
    // Position and first derivative are supported; the caller's array needs derivatives + 1
    // elements.
    if (derivatives > 1) {
        GK_REPORT(1001);
        return 1001;
    }
    // A parameter outside the domain is evaluated at the nearer end, so the arc is not extended
    // beyond it.
    t = m_AnalDomain.ClampValue(t);
    GkVector3d const X = m_Position.GetXAxis();
    GkVector3d const Y = m_Position.GetYAxis();
    double const ch = std::cosh(t), sh = std::sinh(t);
    out[0] = m_Position.GetOrigin() + (m_dSemiAxis * ch) * X + (m_dSemiImageAxis * sh) * Y;
    if (derivatives == 1)
        out[1] = (m_dSemiAxis * sh) * X + (m_dSemiImageAxis * ch) * Y;
    return 1000;
}

long GkHyperbola::STEPInversion(const GkVector3d& point, double& t) const
{
    // Only the height along Y counts, because sinh takes each value once; the X part of the point
    // is not looked at. With semiImageAxis 2 and height 2.35, v is 1.175 and t about 1. The result
    // is not clamped to the domain.
    double const v = (point - m_Position.GetOrigin()).Dot(m_Position.GetYAxis()) / m_dSemiImageAxis;
    // asinh keeps its accuracy for large negative v, where the logarithm form
    // cancels.
    t = std::asinh(v);
    return 1000;
}

long GkHyperbola::MakeNurb()
{
    // Must be read before the record is dropped, because my_DropRecord clears the pointer. The
    // install step at the end is told whether it replaces an earlier record.
    int const replacing = m_pNurb != nullptr;
    my_DropRecord();
    GkVector3d start[2], end[2], middle;
    // Element 0 is the end point, element 1 the tangent there. Both ends are needed because the
    // middle control point is where the two tangent lines meet.
    long status = EvaluateSTEP(m_AnalDomain.GetMin(), 1, 1, start);
    if (status == 1000)
        status = EvaluateSTEP(m_AnalDomain.GetMax(), 1, 1, end);
    if (status == 1000)
        status = EvaluateSTEP(m_AnalDomain.Evaluate(0.5), 0, 1, &middle);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const& P0 = start[0];
    GkVector3d const& P2 = end[0];
    GkVector3d const& M = middle;
    double s = 0.0, other = 0.0;
    status = gkgu_LineLineClosestPoint(P0, start[1], P2, end[1], s, other);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const P1 = P0 + s * start[1];
    // Where the line from the tangents' meeting point through the shoulder
    // point crosses the chord, as a fraction of the chord.
    double r = 0.0;
    // For the middle parameter of a hyperbola r comes out as 0.5, apart from rounding.
    status = gkgu_LineLineClosestPoint(P0, P2 - P0, M, P1 - M, r, other);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Keeps r strictly between 0 and 1, so that neither the quotient below nor the weight's
    // denominator divides by zero.
    if (r < 1e-12 || r > 0.999999999999) {
        GK_REPORT(1001);
        return 1001;
    }
    // On a rational quadratic the chord is cut at r = u²/((1-u)² + u²), so q equals u/(1-u) and u
    // follows from it. With r = 0.5, q is 1 and u is 0.5.
    double const q = std::sqrt(r / (1.0 - r));
    double const u = q / (q + 1.0);
    // The span must pass through M at u, which gives (1-u)²(M-P0) + u²(M-P2) = 2u(1-u)w(P1-M); the
    // dot product with P1-M isolates w. For unit semi-axes and domain -1 to 1, M is (1, 0), P1 is
    // (0.648, 0) and w is 1.543, which is cosh(1).
    GkVector3d const toApex = P1 - M;
    double const w = ((M - P0).Dot(toApex) * (1.0 - u) * (1.0 - u) + toApex.Dot(M - P2) * u * u) /
                     (toApex.LengthSquared() * 2.0 * u * (1.0 - u));
    status = gkconicarc::my_install_quadratic_span(*this, P0, P1, P2, w, replacing);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkHyperbola::AdjustSTEPInterval(const GkExtent1d& interval)
{
    // The last argument tells the helper whether a record exists that has to follow the new
    // domain.
    long const status = gkconicarc::my_adjust_domain(*this, m_AnalDomain, interval, m_pNurb != nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkHyperbola::ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed)
{
    // C_new(-t) = C_old(t) with the Y axis turned round; caches of the old
    // parameterisation are dropped by the notices.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // The old record runs the other way round, so it is dropped here and can be rebuilt from the
    // reversed definition on demand.
    my_DropRecord();
    // The ends change places as well as sign, which keeps the minimum below the maximum: 2 to 5
    // becomes -5 to -2.
    reversed = GkExtent1d(-interval.GetMax(), -interval.GetMin());
    m_AnalDomain = GkExtent1d(-m_AnalDomain.GetMax(), -m_AnalDomain.GetMin());
    m_Position.SetCanonical(m_Position.GetOrigin(), m_Position.GetXAxis(), -m_Position.GetYAxis());
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkHyperbola::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    long status = gkconicarc::my_check_uniform_scale(scale, GK_FILE, __LINE__);
    if (status != 1000)
        return status;
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // The scale has passed the uniformity check, so its x component stands for all three; a null
    // scale means 1.
    double const k = scale ? scale->x : 1.0;
    GkAxis2Placement scaled;
    // Scaling moves the origin but leaves the axis directions alone; the lengths are carried by
    // the semi-axes below. The domain needs no change, since t is independent of size.
    status = scaled.SetCanonical(k * m_Position.GetOrigin(), m_Position.GetXAxis(), m_Position.GetYAxis());
    if (status != 1000) {
        // The pre-edit notice has gone out, so the failure path sends the matching post-edit
        // notice before it returns.
        Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        GK_REPORT(status);
        return status;
    }
    scaled.TransformAxis2Placement(placement, m_Position);
    m_dSemiAxis *= k;
    m_dSemiImageAxis *= k;
    // Only an existing record is transformed; without one, the next MakeNurb works from the new
    // placement and semi-axes.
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

long GkHyperbola::GlobalPointSolveSTEP(const GkExtent1d& interval, GkSolverOperationType operation,
                                       const GkVector3d& point, double tolerance, const double* bound,
                                       const GkVector3d*, GkSolutionRequestedType requested,
                                       GkSolutionArray& solutions)
{
    // The operation codes 0, 3, 4 and 5 are accepted. The unnamed vector argument is not used by
    // this curve.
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

long GkHyperbola::Trim(GkExtent1d& interval)
{
    long const status = gkconicarc::my_trim_record(*this, interval, m_AnalDomain);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkHyperbola::EditParameterization(const GkExtent1d& interval)
{
    long const status = gkconicarc::my_edit_record_parameters(*this, interval, m_AnalDomain);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}
