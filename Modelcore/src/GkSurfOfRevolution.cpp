/*
 * Keeps a surface swept by turning a profile curve about an axis in two matched forms: canonical
 * data (generator, placement, a domain with degrees in x and the generator's STEP parameter in y)
 * and a NURBS net made from them. STEP evaluation works from the canonical data, while
 * natural-domain calls go through the net, so a change of domain has to remake the net or trim
 * both forms together. The swap flag tells which net direction is the angle; a STEP pair has the
 * angle first whatever the flag says. Point searches turn the point into the profile's plane and
 * solve on the generator, and coaxial intersections become curve against curve in one half-plane.
 * Status 1000 means success, and several calls return 1001 without a report to say that the quick
 * route does not apply.
 */
#include "GkSurfOfRevolution.h"
#include "GkBSplineSurfaceInternal.h"

#include "GkAnalyticTsect.h"
#include "GkBSplineCurve.h"
#include "GkCompositeCurve.h"
#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkPeriodicExtent1d.h"
#include "GkSolutionArray.h"
#include "gkgu_tsect.h"
#include "my_nurbs_srf.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkPlane.h"
#include "GkTArray.h"
#include "GkSphere.h"
#include "GkTorus.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"
#include "gkos_math.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>
#include <new>
#include <vector>

namespace {

double const kRevolutionPi = 3.141592653589793;

// An angle in degrees moved by whole turns to the first value not below lo;
// values past hi by less than a turn then stay the nearest of the two ends.
double my_AngleInto(double angle, double lo, double hi)
{
    // The 1e-9 keeps an angle that is a rounding error below lo from being thrown a whole turn
    // ahead. With lo = 0, -1e-12 stays as it is while -90 becomes 270.
    while (angle < lo - 1e-9)
        angle += 360.0;
    // Brings the angle down to the first turn, so with lo = 0 an angle of exactly 360 comes out as
    // 0. A caller that treats the end of a closed range as special has to accept its start
    // instead.
    while (angle - 360.0 >= lo - 1e-9)
        angle -= 360.0;
    // An angle in the gap past hi goes to whichever end it is nearer. For the range 0 to 90, 350
    // becomes -10, since 10 below lo beats 260 above hi, while 100 stays 100. The result can
    // therefore lie outside the range.
    if (angle > hi + 1e-9 && (angle - 360.0) - lo < 1e-9 && lo - (angle - 360.0) < angle - hi)
        angle -= 360.0;
    return angle;
}

// A vector turned by an angle in degrees, counter-clockwise about Z.
GkVector3d my_TurnAbout(const GkAxis2Placement& m_Placement, const GkVector3d& w, double degrees)
{
    double const a = degrees * kRevolutionPi / 180.0;
    double const c = std::cos(a), s = std::sin(a);
    GkVector3d const x = m_Placement.GetXAxis(), y = m_Placement.GetYAxis(), z = m_Placement.GetZAxis();
    // The vector is split along the three axes and only the part across Z is turned. At 90 degrees
    // c is 0 and s is 1, so the X axis goes to the Y axis. This turns directions: for a point, the
    // caller subtracts the origin first and adds it back afterwards.
    double const wx = w.Dot(x), wy = w.Dot(y), wz = w.Dot(z);
    return (c * wx - s * wy) * x + (s * wx + c * wy) * y + wz * z;
}

// The profile at angle 0 and its derivative at a stored STEP v: closed form
// for the cone, sphere and torus, the generator otherwise.
long my_Profile(const GkSurfOfRevolution& surface, double v, GkVector3d& point, GkVector3d& derivative)
{
    GkAxis2Placement const& m_Placement = *surface.GetPosition();
    GkBSplineCurve const* m_pGenerator = surface.GetGenCurve();
    GkSurfOfRevolution const* self = &surface;
    GkVector3d const o = m_Placement.GetOrigin();
    GkVector3d const x = m_Placement.GetXAxis(), z = m_Placement.GetZAxis();
    double const degree = kRevolutionPi / 180.0;
    // The three kinds below are answered from their own sizes and return before the generator is
    // looked at, so they evaluate without one. The derivative in each branch is per unit of v,
    // which for the sphere and torus means per degree.
    if (self->IsKindOf(15012)) {
        const GkCone* cone = static_cast<const GkCone*>(self);
        // The cone's v is a height along the axis and its radius grows by t for each unit of it.
        // With a half angle of 45 degrees and a bottom radius of 2, v = 3 gives t = 1 and a point
        // at radius 5 and height 3.
        double const t = std::tan(cone->GetHalfAngle() * degree);
        point = o + (cone->GetBotRadius() + t * v) * x + v * z;
        derivative = t * x + z;
        return 1000;
    }
    if (self->IsKindOf(15014)) {
        double const r = static_cast<const GkSphere*>(self)->GetRadius();
        // The sphere's angle is counted from the pole on the -Z side: v = 0 gives o - r z, 90 the
        // equator at o + r x, and 180 the pole at o + r z. The factor degree below comes from
        // differentiating by degrees instead of radians.
        double const a = v * degree;
        point = o + (r * std::sin(a)) * x - (r * std::cos(a)) * z;
        derivative = (r * degree) * (std::cos(a) * x + std::sin(a) * z);
        return 1000;
    }
    if (self->IsKindOf(15015)) {
        const GkTorus* torus = static_cast<const GkTorus*>(self);
        double const A = torus->GetMajorRadius(), B = torus->GetMinorRadius();
        // The torus angle starts at the outermost point: v = 0 is at distance A + B from the axis,
        // 90 at distance A and height B, and 180 at distance A - B.
        double const a = v * degree;
        point = o + (A + B * std::cos(a)) * x + (B * std::sin(a)) * z;
        derivative = (B * degree) * (-std::sin(a) * x + std::cos(a) * z);
        return 1000;
    }
    // This return and the next are not reported here, because the evaluators that call this
    // function report the status themselves.
    if (!m_pGenerator)
        return 1001;
    GkVector3d out[2];
    long const status = m_pGenerator->EvaluateSTEP(v, 1, 1, out);
    if (status != 1000)
        return status;
    point = out[0];
    derivative = out[1];
    return 1000;
}

// A declined pair leaves every list empty and the fallback flag set.
void my_Decline(int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                GkTA<GkTsectCurveType>* types, GkTA<double>* values)
{
    fallback = 1;
    // Any of the lists may be null, and a null one is passed over; the flag is set whatever lists
    // were given.
    if (curves)
        curves->ReSet();
    if (uvCurves)
        uvCurves->ReSet();
    if (otherUVCurves)
        otherUVCurves->ReSet();
    if (types)
        types->ReSet();
    if (values)
        values->ReSet();
}

} // namespace

// ---- construction ---------------------------------------------------------------

GkSurfOfRevolution::GkSurfOfRevolution(GkBSplineCurve* generator, const GkVector3d& origin, const GkVector3d& xAxis,
                                       const GkVector3d& yAxis, const GkExtent2d& stepDomain, int swapUV)
    : GkBSplineSurface(), m_bMakeNurbsFromGenerator(0), m_pGenerator(generator), m_bPlanarProfile(1), m_Placement(),
      m_STEPDomain(stepDomain), m_bSwapUV(swapUV), m_PolarConversion(GetContext())
{
    // The pointer itself is kept, so from here on the surface owns the generator and deletes it in
    // its destructor. The planar flag starts at 1 and the tests below can only clear it, which
    // leaves it set when there is no generator. No net is made here: MakeNurb or a record handed
    // over later provides it.
    if (m_pGenerator) {
        // Is the generator planar, in the plane of the axis and X (normal Y)?
        GkVector3d middle(0.0, 0.0, 0.0);
        long status = m_pGenerator->EvaluatePoint(m_pGenerator->GetNaturalInterval().Evaluate(0.5), middle);
        if (status != 1000)
            GK_REPORT(status);
        // The tolerance grows with the size of the coordinates, and the added 1 keeps it above
        // zero for a profile at the origin. Where GetMaxDimension gives 99, tol is 1e-10 * 100 =
        // 1e-8.
        double const tol = 1e-10 * (middle.GetMaxDimension() + 1.0);
        if (!m_pGenerator->IsPlanar(tol))
            m_bPlanarProfile = 0;
        int onPlane = 0;
        double distance = 0.0;
        status = m_pGenerator->IsOnPlane(origin, yAxis, tol, onPlane, distance);
        if (status != 1000)
            GK_REPORT(status);
        if (!onPlane)
            m_bPlanarProfile = 0;
    }
    // A constructor has no status to return, so a failure is reported and the object comes into
    // being all the same. The placement is set with or without a generator, because the
    // closed-form kinds evaluate from it alone.
    long const status = m_Placement.SetCanonical(origin, xAxis, yAxis);
    if (status != 1000)
        GK_REPORT(status);
    SetBSplineSurfaceForm(GK_BSPLINE_SURFACE_FORM_REVOLUTION);
}

// The generator is copied and not shared, because both surfaces delete theirs. The pointer starts
// as null, so an early return leaves an object that can still be destroyed, but one whose calls
// needing a generator will fail.
GkSurfOfRevolution::GkSurfOfRevolution(const GkSurfOfRevolution& other)
    : GkBSplineSurface(other), m_bMakeNurbsFromGenerator(other.m_bMakeNurbsFromGenerator), m_pGenerator(nullptr),
      m_bPlanarProfile(other.m_bPlanarProfile), m_Placement(other.m_Placement), m_STEPDomain(other.m_STEPDomain),
      m_bSwapUV(other.m_bSwapUV), m_PolarConversion(other.m_PolarConversion)
{
    GkContext const* context = GetContext();
    if (!other.m_pGenerator || !context) {
        GK_REPORT(1001);
        return;
    }
    GkCurve* copy = nullptr;
    long const status = other.m_pGenerator->Copy(*context, copy);
    // The kind is checked before the cast below. Deleting a null pointer does nothing, so this one
    // branch serves both for no copy at all and for a copy of the wrong kind.
    if (status != 1000 || !copy || !copy->IsKindOf(14033)) {
        delete copy;
        GK_REPORT(1001);
        return;
    }
    m_pGenerator = static_cast<GkBSplineCurve*>(copy);
}

// The generator dies with the surface, and with it the pointer that GetCanonical has handed out. A
// surface without a generator is no special case, as deleting null is allowed.
GkSurfOfRevolution::~GkSurfOfRevolution()
{
    delete m_pGenerator;
}

// ---- object protocol ------------------------------------------------------------

long GkSurfOfRevolution::GetType() const
{
    // GlobalSurfaceIntersect picks its special cases by this exact id, whereas the tests before
    // casts go through IsKindOf, which also accepts the base kinds.
    return 15020;
}

int GkSurfOfRevolution::IsKindOf(long id) const
{
    return id == 15020 ? 1 : GkBSplineSurface::IsKindOf(id);
}

void GkSurfOfRevolution::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "\nGkSurfOfRevolution = Swap UV = %1d, Transform - \n", m_bSwapUV);
    gkos_WriteBuffer(text);
    m_Placement.Dump();
    if (m_pGenerator)
        m_pGenerator->Dump();
    GkBSplineSurface::Dump();
}

// ---- canonical data -----------------------------------------------------------------

long GkSurfOfRevolution::GetCanonical(GkBSplineCurve*& generator, GkVector3d& axisPoint,
                                      GkVector3d& axisDirection) const
{
    // This hands out the surface's own curve, not a copy. The caller must not delete it, and must
    // not keep it past the surface or past a TransformCanonical, which puts a new generator in its
    // place.
    generator = m_pGenerator;
    axisPoint = m_Placement.GetOrigin();
    axisDirection = m_Placement.GetZAxis();
    return 1000;
}

GkExtent2d GkSurfOfRevolution::GetSTEPUVDomain() const
{
    return m_STEPDomain;
}

int GkSurfOfRevolution::IsBounded() const
{
    // The angle runs over a finite range, so the generator alone decides; with none the surface
    // counts as bounded.
    return m_pGenerator ? m_pGenerator->IsBounded() : 1;
}

int GkSurfOfRevolution::GetInsideOut() const
{
    // The STEP evaluators ask for this when the surface is a cone, and use the answer to choose
    // the sense of turning.
    return 0;
}

// ---- operations of the surface of revolution's geometry -------------------------

namespace {

// The generator's STEP point (and first derivative when asked).
long my_GeneratorSTEP(const GkCurve& generator, double t, unsigned long order, GkVector3d* out)
{
    long const status = generator.EvaluateSTEP(t, order, 1, out);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// Two extents count as the same when each lies within the other, so whatever slack IsContainedBy
// allows decides how close is close enough. MakeNurb uses this to leave a generator alone that
// already runs over the wanted range.
int my_SameExtent(const GkExtent1d& a, const GkExtent1d& b)
{
    return a.IsContainedBy(b) && b.IsContainedBy(a) ? 1 : 0;
}

// A sphere keeps its profile's own angle in the stored domain and in its
// profile (latitude + 90) and reports latitudes: what the stored side is
// above the reported one.
double my_ProfileLift(const GkSurfOfRevolution& surface)
{
    // A reported latitude of -90 is stored as 0 and one of 45 as 135. A zero lift also serves as
    // the test for surfaces whose generator parameter can be converted directly.
    return surface.IsKindOf(15014) ? 90.0 : 0.0;
}

// Gauss-Newton on the STEP evaluation: the STEP pair nearest to a point of
// the surface, started from an estimate and kept inside the STEP domain.
long my_SolveSTEP(const GkSurfOfRevolution& surface, const GkVector3d& target, GkVector2d& uv)
{
    GkExtent2d const domain = surface.GetSTEPUVDomain();
    for (int i = 0; i < 60; ++i) {
        GkVector3d d[4];
        // With both orders 1 the evaluator fills four vectors: the point, the derivative along the
        // generator in d[1], the one along the angle in d[2] and the mixed one in d[3]. The array
        // has to hold all four although the last is not used here.
        long const status = surface.EvaluateSTEP(uv, 1, 1, 0, 0, 0, d);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkVector3d const r = target - d[0];
        GkVector3d const pu = d[2], pv = d[1];
        // These are the terms of the 2 by 2 normal equations for the step that best removes the
        // remainder r. Where the two directions are square to each other b is 0, and each
        // parameter then moves by its own projection, du = r.pu / a and dv = r.pv / c.
        double const a = pu.Dot(pu), b = pu.Dot(pv), c = pv.Dot(pv);
        double const det = a * c - b * b;
        double du = 0.0, dv = 0.0;
        // The determinant is compared with a * c, so the test does not depend on the scale of the
        // parameters. On the axis pu is zero, which makes a, b and det all 0, and the angle is
        // left where it was.
        if (gkos_Fabs(det) > 1e-30 * (a * c + 1e-300)) {
            du = (c * r.Dot(pu) - b * r.Dot(pv)) / det;
            dv = (a * r.Dot(pv) - b * r.Dot(pu)) / det;
        } else if (c > 1e-30) {
            dv = r.Dot(pv) / c; // on the axis: only the generator direction moves
        } else if (a > 1e-30) {
            du = r.Dot(pu) / a;
        }
        // The step is measured after clamping, so a pair pressed against the edge of the domain
        // moves by 0 and ends the loop instead of using up all the passes.
        GkVector2d const next = domain.ClampPoint2d(GkVector2d(uv.x + du, uv.y + dv));
        double const step = gkos_Fabs(next.x - uv.x) + gkos_Fabs(next.y - uv.y);
        uv = next;
        // The limit is relative to the size of the pair, so angles in the hundreds are not asked
        // for more digits than they have. The call returns 1000 with the last pair, whether this
        // test or the pass limit ended the loop.
        if (step < 1e-13 * (1.0 + gkos_Fabs(uv.x) + gkos_Fabs(uv.y)))
            break;
    }
    return 1000;
}

// A plain B-spline copy of an analytic curve (line, circle, conic): the same
// control structure and interval without the analytic form, which the
// revolution builder takes as it is.
long my_PlainCopy(const GkContext& context, const GkBSplineCurve& curve, GkBSplineCurve*& out)
{
    out = nullptr;
    unsigned long dimension = 0, degree = 0;
    GkTA<GkVector3d> points(context);
    GkBSplineCurveForm form;
    GkTA<unsigned long> multiplicities(context);
    GkTA<double> knots(context), weights(context);
    GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
    long status = curve.GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights);
    GkExtent1d const interval = curve.GetNaturalInterval();
    // An empty weight list goes over as null, which marks the curve as having no weights. The
    // interval is passed along so that the copy runs over the same parameters as the curve it came
    // from.
    if (status == 1000)
        status = GkBSplineCurve::CreateCanonical(context, dimension, degree, points, form, multiplicities, knots,
                                                 knotType, weights.GetSize() ? &weights : nullptr, &interval, out);
    // Success without an object is turned into 1006, so a caller that sees 1000 can use the
    // pointer without testing it. The other creating functions here do the same.
    if (status == 1000 && !out)
        status = 1006;
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

} // namespace

// The canonical surface of a full turn about the axis, its net not made yet.
long GkSurfOfRevolution::my_CanonicalWithoutNet(const GkContext& context, GkBSplineCurve* generator,
                                                const GkVector3d& axisPoint, const GkVector3d& axisDirection,
                                                GkSurfOfRevolution*& result)
{
    result = nullptr;
    if (!generator) {
        GK_REPORT(1007);
        return 1007;
    }
    // The axis is made unit length in a copy, since the argument is const. A direction that cannot
    // be made so ends the call before anything has been allocated.
    GkVector3d a = axisDirection;
    long status = a.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent1d const interval = generator->GetSTEPInterval();
    // The X axis has to point from the axis towards the profile, so that the generator lies at
    // angle 0. The start of the generator is tried first as the point that gives this direction.
    GkVector3d s;
    status = my_GeneratorSTEP(*generator, interval.GetMin(), 0, &s);
    if (status != 1000)
        return status;
    GkVector3d d = s - axisPoint;
    // A start point at axisPoint, or one seen from it nearly along the axis, gives no usable
    // direction across it, as with a half circle that begins at a pole. A point 0.45 of the way
    // along the generator is taken then.
    if (d.Length() < 1e-6 || d.IsParallelTo(a, 1.0)) {
        status = my_GeneratorSTEP(*generator, interval.Evaluate(0.45), 0, &s);
        if (status != 1000)
            return status;
        d = s - axisPoint;
    }
    // The product of two vectors is their cross product. Going by way of y removes the part of d
    // along the axis: with a = (0,0,1) and d = (3,0,5), y becomes (0,1,0) and x = y * a becomes
    // (1,0,0).
    GkVector3d y = a * d;
    status = y.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d x = y * a;
    status = x.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const domain(GkVector2d(0.0, interval.GetMin()), GkVector2d(360.0, interval.GetMax()));
    // Up to this call the generator belongs to the caller, who still has to delete it after any
    // failure above or when no surface could be allocated. Once the surface exists it owns the
    // curve.
    result = new (context) GkSurfOfRevolution(generator, axisPoint, x, y, domain, 0);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkSurfOfRevolution::CreateCanonical(const GkContext& context, GkBSplineCurve* generator,
                                         const GkVector3d& axisPoint, const GkVector3d& axisDirection,
                                         GkSurfOfRevolution*& result)
{
    long status = my_CanonicalWithoutNet(context, generator, axisPoint, axisDirection, result);
    if (status != 1000)
        return status;
    // When the net cannot be made, the failing status comes back with result still set. The caller
    // then holds a surface to delete, and its generator goes with it.
    status = result->MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSurfOfRevolution::CreateCanonicalSweep(const GkContext& context, GkBSplineCurve* generator,
                                              const GkVector3d& axisPoint, const GkVector3d& axisDirection,
                                              double sweep, GkSurfOfRevolution*& result)
{
    long status = my_CanonicalWithoutNet(context, generator, axisPoint, axisDirection, result);
    if (status != 1000)
        return status;
    // The net depends on the domain, the generator and the placement alone:
    // the net of the full turn would only be replaced by that of the sweep.
    GkExtent2d step = result->m_STEPDomain;
    // Only the upper end of the angle is changed; the start stays 0 and the generator's range is
    // kept. A sweep of 90 over a generator range of 0 to 2 gives the domain (0, 0) to (90, 2).
    step.SetMinMax(step.GetMin(), GkVector2d(sweep, step.GetMax().y));
    // AdjustSTEPUVDomain returns at once for a domain equal to the stored one and would leave this
    // new surface without a net, so a full turn has to call MakeNurb itself.
    if (step.IsContainedBy(result->m_STEPDomain) && result->m_STEPDomain.IsContainedBy(step))
        status = result->MakeNurb(); // the full turn after all: the domain stays
    else
        status = result->AdjustSTEPUVDomain(step);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSurfOfRevolution::RotationAboutAxisZ(const GkContext& context, double angle, GkSurfOfRevolution*& result) const
{
    result = nullptr;
    GkBSplineCurve* generator = nullptr;
    // The profile and the frame are turned by the same angle, which keeps the generator in the
    // plane of the new X axis and the axis of revolution. If only one of them turned, the planar
    // test in the constructor would fail.
    long status = CreateGeneratorFromAngle(context, angle, generator);
    if (status == 1000 && !generator)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkAxis2Placement turn;
    turn.RotateAboutAxisAtPoint(angle * kRevolutionPi / 180.0, m_Placement.GetOrigin(), m_Placement.GetZAxis());
    GkAxis2Placement turned;
    m_Placement.TransformAxis2Placement(turn, turned);
    // The domain is taken over unchanged and counts from the turned X axis: 0 to 90 on a result
    // turned by 30 covers what this surface calls 30 to 120. The result is a plain surface of
    // revolution, even when called on a kind with sizes of its own.
    result = new (context) GkSurfOfRevolution(generator, turned.GetOrigin(), turned.GetXAxis(), turned.GetYAxis(),
                                              m_STEPDomain, m_bSwapUV);
    if (!result) {
        delete generator;
        GK_REPORT(1006);
        return 1006;
    }
    // The result gets a net only if this surface has one. When making it fails, the surface is
    // still handed out with the failing status and has to be deleted by the caller.
    if (GetQdNurbPointer()) {
        status = result->MakeNurb();
        if (status != 1000)
            GK_REPORT(status);
    }
    return status;
}

long GkSurfOfRevolution::AdjustSTEPUVDomain(const GkExtent2d& domain)
{
    // An equal domain changes nothing and does not make a missing net. A caller that needs the net
    // for certain calls EnsureNet or MakeNurb as well.
    if (domain.IsContainedBy(m_STEPDomain) && m_STEPDomain.IsContainedBy(domain))
        return 1000;
    if (!m_pGenerator) {
        GK_REPORT(1006);
        return 1006;
    }
    // The domain is stored before MakeNurb runs, because MakeNurb takes the start angle, the sweep
    // and the generator's range from it and has no arguments of its own.
    m_STEPDomain = domain;
    long status = m_pGenerator->AdjustSTEPInterval(GkExtent1d(domain.m_vMin.y, domain.m_vMax.y));
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSurfOfRevolution::ConvertUVFromSTEPToNURBS(const GkVector2d& stepUV, GkVector2d& nurbsUV) const
{
    // There are three ways to the answer: an exact polar conversion, an inexact one refined on the
    // net, and a linear guess refined on the net. The two refined ways evaluate the canonical
    // surface at the STEP pair and look for the nearest point of the net.
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const natural = GetNaturalUVDomain();
    GkVector2d start;
    int exact = 0;
    // A sphere's profile does not measure latitudes (one found in a net runs
    // over the net's own parameters): its pair is solved for.
    if (m_PolarConversion.IsPolarConversionPossible() && m_pGenerator && my_ProfileLift(*this) == 0.0) {
        double a = 0.0, b = 0.0;
        status = m_PolarConversion.ConvertToNURBSParameter(stepUV.x, a, exact);
        if (status == 1000)
            status = m_pGenerator->ConvertTFromSTEPToNURBS(stepUV.y, b);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // Here a is the net's angular parameter and b the generator's, and the swap flag decides
        // which of them comes first. An exact conversion needs no search, so the pair is returned
        // as it is.
        start = m_bSwapUV ? GkVector2d(b, a) : GkVector2d(a, b);
        if (exact) {
            nurbsUV = start;
            return 1000;
        }
    } else {
        GkExtent2d const step = GetSTEPUVDomain();
        // The fraction of the angular range already covered: 45 in a range of 0 to 180 gives 0.25.
        // A range of no width gives 0 and avoids the division. The pair built from the fractions
        // is only a starting point, because a rational arc does not run evenly in angle.
        double const fu =
            step.m_vMax.x > step.m_vMin.x ? (stepUV.x - step.m_vMin.x) / (step.m_vMax.x - step.m_vMin.x) : 0.0;
        double const fv =
            step.m_vMax.y > step.m_vMin.y ? (stepUV.y - step.m_vMin.y) / (step.m_vMax.y - step.m_vMin.y) : 0.0;
        start = m_bSwapUV ? natural.Evaluate(fv, fu) : natural.Evaluate(fu, fv);
    }
    GkVector3d p;
    status = EvaluateSTEPPoint(stepUV, p);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    int found = 0;
    GkSolution solution;
    status = LocalPointSolve(natural, GK_SOLVE_MINIMUM_DISTANCE, p, start, found, solution);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Without a polar conversion the starting point is rough, so a miss is returned quietly for
    // the caller to handle. With one the start was good, and the miss is reported.
    if (!found) {
        if (m_PolarConversion.IsPolarConversionPossible())
            GK_REPORT(1001);
        return 1001;
    }
    nurbsUV = GkVector2d(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]);
    return 1000;
}

long GkSurfOfRevolution::ConvertUVFromNURBSToSTEP(const GkVector2d& nurbsUV, GkVector2d& stepUV) const
{
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const natural = GetNaturalUVDomain();
    GkExtent2d const step = GetSTEPUVDomain();
    // From here on a and its limits mean the angular direction and b the generator's, whichever
    // way round the net is, so the swap flag is not needed again in this function.
    double const a = m_bSwapUV ? nurbsUV.y : nurbsUV.x, b = m_bSwapUV ? nurbsUV.x : nurbsUV.y;
    double const a0 = m_bSwapUV ? natural.m_vMin.y : natural.m_vMin.x,
                 a1 = m_bSwapUV ? natural.m_vMax.y : natural.m_vMax.x;
    double const b0 = m_bSwapUV ? natural.m_vMin.x : natural.m_vMin.y,
                 b1 = m_bSwapUV ? natural.m_vMax.x : natural.m_vMax.y;
    // Both parameters are scaled from the net's range to the STEP range: a = 0.25 on a net of 0 to
    // 1 over a full turn gives 90 degrees. The polar conversion overwrites these values where it
    // applies.
    GkVector2d estimate(step.m_vMin.x + (a1 > a0 ? (a - a0) / (a1 - a0) : 0.0) * (step.m_vMax.x - step.m_vMin.x),
                        step.m_vMin.y + (b1 > b0 ? (b - b0) / (b1 - b0) : 0.0) * (step.m_vMax.y - step.m_vMin.y));
    int exact = 0;
    if (m_PolarConversion.IsPolarConversionPossible() && m_pGenerator && my_ProfileLift(*this) == 0.0) {
        status = m_PolarConversion.ConvertToPolarParameter(a, estimate.x, exact);
        if (status == 1000)
            status = m_pGenerator->ConvertTFromNURBSToSTEP(b, estimate.y);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    // The flag is still 0 when no polar conversion was made, so the linear estimate is never
    // returned unrefined. In that case the net's point is evaluated and my_SolveSTEP moves the
    // estimate onto it.
    if (exact) {
        stepUV = estimate;
        return 1000;
    }
    GkVector3d q;
    status = EvaluatePoint(nurbsUV, q);
    if (status == 1000)
        status = my_SolveSTEP(*this, q, estimate);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    stepUV = estimate;
    return 1000;
}

long GkSurfOfRevolution::CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                             GkTA<GkSurface*>& results) const
{
    results.RemoveAll();
    if (!m_pGenerator) {
        GK_REPORT(1006);
        return 1006;
    }
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkCurve* copy = nullptr;
    // The offsetting is done on a copy wrapped in a composite curve, so the generator stays
    // untouched. The composite takes the copy over; only when no composite could be made is the
    // copy deleted here.
    status = m_pGenerator->Copy(context, copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    int const closed = m_pGenerator->IsClosed(m_pGenerator->GetNaturalInterval(), 0.0);
    GkTA<GkCurve*> parts(context);
    parts.Add(copy);
    GkCompositeCurve* composite = new (context) GkCompositeCurve(3, parts, closed, nullptr, nullptr);
    if (!composite) {
        delete copy;
        GK_REPORT(1006);
        return 1006;
    }
    GkObjDelete dropComposite(composite);
    // The length of the offset goes in without its sign, so the side is carried by the plane's
    // normal alone. Swapping the net directions reverses the surface normal and so has to reverse
    // the side too: unswapped, a distance of -2 gives sigma = -1, the normal +Y and an offset
    // length of 2.
    double const sigma = ((m_bSwapUV == 0 && distance >= 0.0) || (m_bSwapUV == 1 && distance < 0.0)) ? 1.0 : -1.0;
    GkVector3d const normal = (-sigma) * m_Placement.GetYAxis();
    GkTA<GkBSplineCurve*> offsets(context);
    status = composite->CreateTrimmedOffsets(context, tolerance / 10.0, normal, GK_OFFSET_CORNER_ROUND,
                                             GK_OFFSET_DIRECTION_POSITIVE, 1, gkos_Fabs(distance), offsets);
    // The offset curves are deleted on every way out of the function, early returns included. That
    // is why each swept piece below is made from a copy and not from the list's own curve.
    struct DropAll {
        GkTA<GkBSplineCurve*>& list;
        ~DropAll()
        {
            for (unsigned long i = 0; i < list.GetSize(); ++i)
                delete list[i];
        }
    } dropOffsets{offsets};
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const o = m_Placement.GetOrigin(), x = m_Placement.GetXAxis(), z = m_Placement.GetZAxis();
    GkExtent2d const natural = GetNaturalUVDomain();
    for (unsigned long i = 0; i < offsets.GetSize(); ++i) {
        GkBSplineCurve* c = offsets[i];
        status = c->RemoveExtraKnots(tolerance / 10.0);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // Only the parts on the +X side of the plane through the axis are swept.
        double const constant = -x.Dot(o);
        GkSolutionArray sides;
        status = c->GlobalPropertyAnalysis(c->GetNaturalInterval(), GK_CURVE_PROPERTY_PLANE_SIDE, &constant, &x, 1e-12,
                                           sides);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The analysis splits the curve by the plane through the axis that is square to X. Single
        // crossings are passed over; a range lies on one side as a whole, so its middle point is
        // enough to tell which.
        for (unsigned long k = 0; k < sides.GetSize(); ++k) {
            if (sides[k].m_lType != GK_ST_RANGE_OF_VALUES)
                continue;
            double const t0 = sides[k].m_sStart.m_dParameters[0], t1 = sides[k].m_sEnd.m_dParameters[0];
            GkVector3d middle;
            status = c->EvaluatePoint(0.5 * (t0 + t1), middle);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // The product is the signed distance from the axis within the profile plane. Pieces
            // beyond the axis or lying on it are dropped, as sweeping them would give sheets
            // folded through the axis or no surface at all.
            if (!((middle - o).Dot(x) > 1e-12))
                continue;
            GkCurve* pieceCopy = nullptr;
            status = c->Copy(context, pieceCopy);
            if (status == 1000 && (!pieceCopy || !pieceCopy->IsKindOf(14033)))
                status = 1006;
            if (status != 1000) {
                delete pieceCopy;
                GK_REPORT(status);
                return status;
            }
            GkObjDelete dropPiece(pieceCopy);
            GkBSplineCurve* piece = static_cast<GkBSplineCurve*>(pieceCopy);
            // The analysis may give the two ends in either order, while the extent is built from
            // the lower one first.
            GkExtent1d range(t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0);
            status = piece->Trim(range);
            // The generator lies at angle 0, so the piece is first turned to the start angle and
            // then swept through the length of the range. For a surface from 30 to 120 degrees
            // that is a turn of 30 and a sweep of 90.
            if (status == 1000 && gkos_Fabs(GetStartAngleDeg()) > 1e-12) {
                GkAxis2Placement turn;
                turn.RotateAboutAxisAtPoint(GetStartAngleDeg() * kRevolutionPi / 180.0, o, z);
                status = piece->Transform(turn, nullptr);
            }
            GkBSplineSurface* swept = nullptr;
            if (status == 1000)
                status = GkBSplineSurface::CreateSurfOfRevolution(
                    context, piece, o, z, GetEndAngleDeg() - GetStartAngleDeg(), swept, m_bSwapUV);
            if (status == 1000 && !swept)
                status = 1006;
            if (status != 1000) {
                delete swept;
                GK_REPORT(status);
                return status;
            }
            GkExtent2d const own = swept->GetNaturalUVDomain();
            // The angular direction takes this surface's natural range.
            GkExtent2d const target = m_bSwapUV ? GkExtent2d(GkVector2d(own.m_vMin.x, natural.m_vMin.y),
                                                             GkVector2d(own.m_vMax.x, natural.m_vMax.y))
                                                : GkExtent2d(GkVector2d(natural.m_vMin.x, own.m_vMin.y),
                                                             GkVector2d(natural.m_vMax.x, own.m_vMax.y));
            status = swept->Reparameterize(target);
            if (status != 1000) {
                delete swept;
                GK_REPORT(status);
                return status;
            }
            // Surfaces already in the list stay there when a later piece fails, so the caller owns
            // and has to delete what the list holds whatever status comes back.
            results.Add(swept);
        }
    }
    return 1000;
}

long GkSurfOfRevolution::DropPointFast(const GkExtent2d& domain, GkSolverOperationType operation,
                                       const GkVector3d& point, const GkVector3d* direction, double accuracy,
                                       const double* distance, GkSolutionRequestedType requested,
                                       GkSolutionArray& solutions) const
{
    // The quick route works in the profile's plane and maps angles through the polar conversion,
    // so it needs both. The return of 1001 carries no report: it tells the caller to use the
    // general solver.
    if (!m_PolarConversion.IsPolarConversionPossible() || !m_bPlanarProfile || !m_pGenerator)
        return 1001;
    solutions.SetSize(0);
    GkVector3d turned;
    unsigned long count = 0;
    double angles[2] = {0.0, 0.0};
    long status = TransformPointToStartPlane(point, turned, count, angles);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // A point on the seam or on the axis has two possible angles, and the direction picks one.
    // With a seam at angle 0, a direction towards +Y leads into rising angles and keeps the start
    // side, one towards -Y keeps the end side, and one nearly square to Y leaves both.
    if (count == 2 && direction) {
        double const delta = direction->Dot(m_Placement.GetYAxis());
        if (delta > 1e-6)
            count = 1;
        else if (delta < -1e-6) {
            angles[0] = angles[1];
            count = 1;
        }
    }
    GkExtent1d const ruling =
        m_bSwapUV ? GkExtent1d(domain.m_vMin.x, domain.m_vMax.x) : GkExtent1d(domain.m_vMin.y, domain.m_vMax.y);
    // A cone's ruling line measures the heights of its STEP range, while its
    // net may run over other values (a net found in a face's B-spline form
    // runs over [0, 1]): the line is solved over the heights of the range
    // asked, and its answers are taken back onto the net.
    int const cone = IsKindOf(15012);
    GkExtent1d net = ruling, heights = ruling;
    if (cone) {
        net = static_cast<const GkCone*>(this)->GetLinearParamExtent(nullptr);
        heights = GkExtent1d(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y);
        // The two mappings below divide by these lengths, so a range without length gives up the
        // quick route here.
        if (!(net.GetLength() > 0.0) || !(heights.GetLength() > 0.0))
            return 1001;
    }
    // Linear both ways and not clamped: a range asked may reach past the net.
    auto toHeight = [&](double r) {
        // With a net of 0 to 1 over heights of 0 to 10, r = 0.25 becomes the height 2.5, and
        // toNet(2.5) leads back to 0.25. The two have to stay exact inverses of each other, or the
        // answers land beside the points that were found.
        return heights.GetMin() + (r - net.GetMin()) / net.GetLength() * heights.GetLength();
    };
    auto toNet = [&](double h) { return net.GetMin() + (h - heights.GetMin()) / heights.GetLength() * net.GetLength(); };
    GkExtent1d const generatorRange =
        cone ? GkExtent1d(toHeight(ruling.GetMin()), toHeight(ruling.GetMax())) : ruling;
    GkSolution buffer[16];
    GkSolutionArray found(16, buffer);
    // The generator is solved once, for the turned point, and the answers are shared by all the
    // candidate angles. Turning about the axis changes no distances, so the best generator
    // parameter is the same at each of them.
    status = m_pGenerator->GlobalPointSolve(generatorRange, operation, turned, accuracy, distance, nullptr, requested,
                                            found);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    int const periodic = m_pGenerator->IsPeriodic(generatorRange, 0.0);
    for (unsigned long i = 0; i < count; ++i) {
        double a = 0.0;
        int exact = 0;
        status = m_PolarConversion.ConvertToNURBSParameter(angles[i], a, exact);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < found.GetSize(); ++k) {
            double const tau = found[k].m_sStart.m_dParameters[0];
            // On a periodic profile the same point can be found at both ends of the range. The
            // direction settles which to keep: the start is dropped when the direction runs back
            // out of the range there, the end when it runs on past it.
            if (found.GetSize() >= 2 && direction && periodic) {
                GkVector3d d[2];
                status = m_pGenerator->Evaluate(tau, 1, 1, d);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                double const along = direction->Dot(d[1]);
                if (gkos_Fabs(tau - generatorRange.GetMin()) < 1e-12 * (gkos_Fabs(tau) + 1.0) && along < -1e-6)
                    continue;
                if (gkos_Fabs(tau - generatorRange.GetMax()) < 1e-12 * (gkos_Fabs(tau) + 1.0) && along > 1e-6)
                    continue;
            }
            double const r = cone ? toNet(tau) : tau;
            GkVector2d pair = m_bSwapUV ? GkVector2d(r, a) : GkVector2d(a, r);
            // An inexact angle is refined on the net against the original point, not the turned
            // one. If a single pair cannot be refined the whole quick route is given up with 1001,
            // and the caller should not use what has been gathered so far.
            if (!exact) {
                int hit = 0;
                GkSolution polished;
                status = LocalPointSolve(domain, operation, point, pair, hit, polished);
                if (status != 1000 || !hit)
                    return 1001;
                pair = GkVector2d(polished.m_sStart.m_dParameters[0], polished.m_sStart.m_dParameters[1]);
            }
            GkVector3d q;
            status = EvaluatePoint(pair, q);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // The distance is measured from the net's own point to the point asked for, which
            // checks the angle and the generator parameter together. Operation 0 accepts points
            // within the accuracy only; the other operations keep any distance.
            double const gap = (point - q).Length();
            if (operation == 0 && gap > accuracy)
                continue;
            GkSolution record;
            record.m_lType = GK_ST_SINGLE_VALUE;
            record.m_lNumParameters = 2;
            record.m_lNumObjects = 1;
            record.m_pObjects[0] = const_cast<GkSurfOfRevolution*>(this);
            record.m_sStart.m_dValue = gap;
            record.m_sStart.m_dParameters[0] = pair.x;
            record.m_sStart.m_dParameters[1] = pair.y;
            record.m_sEnd = record.m_sStart;
            unsigned long at = 0;
            // Insertion keeps the answers in rising order of distance, with equal ones in the
            // order they were found. Distances arriving as 0.2, 0.1, 0.2 end up as 0.1, 0.2, 0.2.
            while (at < solutions.GetSize() && solutions[at].m_sStart.m_dValue <= gap)
                ++at;
            solutions.InsertAt(at, record, 1);
        }
    }
    return 1000;
}

long GkSurfOfRevolution::GlobalPointSolveSTEP(const GkExtent2d& domain, GkSolverOperationType operation,
                                              const GkVector3d& point, double accuracy, const double* distance,
                                              GkSolutionRequestedType requested, GkSolutionArray& solutions)
{
    GK_ASSERT(operation == 0 || operation == 3 || operation == 4 || operation == 5);
    // The search is limited by moving the surface itself to the domain asked for, which is why
    // this method is not const. The surface keeps that domain and the net made for it after the
    // call.
    long status = AdjustSTEPUVDomain(domain);
    if (status == 1000)
        status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = GlobalPointSolve(GetNaturalUVDomain(), operation, point, accuracy, distance, requested, solutions);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The distance in parameters below which two answers count as the same place; it grows with
    // the domain. For 360 degrees by 10 units it is about 1e-4 * 371 = 0.037.
    double const same =
        9.999999999999999e-05 * ((domain.m_vMax.x - domain.m_vMin.x) + 1.0 + (domain.m_vMax.y - domain.m_vMin.y));
    unsigned long singular = 0, doubleSeam = 0;
    unsigned long const n = solutions.GetSize();
    for (unsigned long k = 0; k < n; ++k) {
        GkSolution& s = solutions[k];
        GkVector3d q;
        // The solver answers in net parameters. Each answer goes through its point on the surface
        // and is inverted into a STEP pair, which also tells what kind of place it is.
        status = EvaluatePoint(GkVector2d(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]), q);
        GkVector2d uv;
        GkLocationType where = 4;
        if (status == 1000)
            status = STEPInversion(domain, q, accuracy, uv, where);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        s.m_sStart.m_dParameters[0] = uv.x;
        s.m_sStart.m_dParameters[1] = uv.y;
        // The location codes are set by STEPInversion: 4 is an ordinary point, 0 a point on the
        // axis, 1 the seam in angle, 2 the seam of a closed profile and 3 both seams at once. An
        // ordinary point has one pair and needs no further care.
        if (where == 4)
            continue;
        if (where == 0)
            ++singular;
        else if (where == 3)
            ++doubleSeam;
        // Several answers at a seam or pole invert to the same pair although they stand for
        // different places on the net. The first keeps its pair, and a later one that matches an
        // earlier pair is moved to an equivalent one.
        for (unsigned long l = 0; l < k; ++l) {
            GkSolution const& e = solutions[l];
            if (gkos_Fabs(e.m_sStart.m_dParameters[0] - uv.x) > same ||
                gkos_Fabs(e.m_sStart.m_dParameters[1] - uv.y) > same)
                continue;
            // Answers on the axis are spread over the angle. With four solutions over 0 to 360,
            // the second goes to 360, the third to (3 - 2) * 360 / 3 = 120 and the fourth to 240.
            if (where == 0) {
                if (singular == 2)
                    s.m_sStart.m_dParameters[0] = domain.m_vMax.x;
                else if (singular >= 3)
                    s.m_sStart.m_dParameters[0] = domain.m_vMin.x + (singular - 2.0) *
                                                                        (domain.m_vMax.x - domain.m_vMin.x) /
                                                                        (n > 1 ? n - 1.0 : 1.0);
            } else if (where == 1) {
                s.m_sStart.m_dParameters[0] = 360.0;
            } else if (where == 2) {
                s.m_sStart.m_dParameters[1] = domain.m_vMax.y;
            } else if (where == 3) {
                // The four corners where both seams meet are handed out by the running count.
                // Starting from the low corner, the second answer gets the upper v, the third u =
                // 360 with the lower v, and the fourth both upper values.
                if (doubleSeam > 2)
                    s.m_sStart.m_dParameters[0] = 360.0;
                if (doubleSeam % 2 == 0)
                    s.m_sStart.m_dParameters[1] = domain.m_vMax.y;
            }
            break;
        }
    }
    return 1000;
}

long GkSurfOfRevolution::Copy(const GkContext& context, GkSurface*& copy) const
{
    copy = new (context) GkSurfOfRevolution(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkSurfOfRevolution::EvaluateSTEP(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int, int, int,
                                      GkVector3d* derivs) const
{
    // First derivatives are the highest on offer. The array needs room for (uOrder + 1) * (vOrder
    // + 1) vectors.
    if (uOrder > 1 || vOrder > 1 || !derivs) {
        GK_REPORT(1001);
        return 1001;
    }
    // A pair outside the domain is moved to the nearest pair inside it instead of being refused,
    // so the caller gets a point on the edge and no sign that the pair was moved.
    GkVector2d q = uv;
    if (!m_STEPDomain.ContainsPoint2d(q, 1e-12))
        q = m_STEPDomain.ClampPoint2d(q);
    GkVector3d p, dp;
    long const status = my_Profile(*this, q.y, p, dp);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const origin = m_Placement.GetOrigin();
    GkVector3d const z = m_Placement.GetZAxis();
    double const degree = kRevolutionPi / 180.0;
    // An inside-out cone turns clockwise about its axis, as its net does.
    double const sense = IsKindOf(15012) && GetInsideOut() ? -1.0 : 1.0;
    derivs[0] = origin + my_TurnAbout(m_Placement, p - origin, sense * q.x);
    if (vOrder >= 1)
        derivs[1] = my_TurnAbout(m_Placement, dp, sense * q.x);
    // The place of the angular derivative depends on vOrder: index 1 when no generator derivative
    // was asked for, index 2 when one was, with the mixed derivative then at index 3. my_SolveSTEP
    // relies on this order.
    if (uOrder >= 1) {
        // The turning speed about the axis, valid on every side of it.
        derivs[vOrder + 1] = (sense * degree) * (z * (derivs[0] - origin));
        if (vOrder >= 1)
            derivs[3] = (sense * degree) * (z * derivs[1]);
    }
    return 1000;
}

// The same steps as EvaluateSTEP with orders 0, the clamping and the reversed sense of an
// inside-out cone included. The two have to be changed together, or points and derivatives will no
// longer belong to the same surface.
long GkSurfOfRevolution::EvaluateSTEPPoint(const GkVector2d& stepUV, GkVector3d& point) const
{
    GkVector2d q = stepUV;
    if (!m_STEPDomain.ContainsPoint2d(q, 1e-12))
        q = m_STEPDomain.ClampPoint2d(q);
    GkVector3d p, dp;
    long const status = my_Profile(*this, q.y, p, dp);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const origin = m_Placement.GetOrigin();
    double const sense = IsKindOf(15012) && GetInsideOut() ? -1.0 : 1.0;
    point = origin + my_TurnAbout(m_Placement, p - origin, sense * q.x);
    return 1000;
}

long GkSurfOfRevolution::GlobalSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox,
                                                const GkSurface& other, const GkExtent2d& otherBox, const int* useEdges,
                                                const double* tolerance, const double* angle, GkTA<GkCurve*>* curves,
                                                GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                                GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    // Two flags steer the way through: chosen tells that a special routine exists for the other
    // surface, and fallback that the routine declined the pair. Declining comes with status 1000,
    // so both have to be looked at before the lists can be taken as the answer.
    int fallback = 1;
    long status = 1000;
    long const type = other.GetType();
    int chosen = 1;
    // The choice goes by exact type id, which makes the casts below valid. Ids 15012 and 15013
    // share the cone routine, and an id without a branch, such as 15015, goes straight to the
    // general intersection.
    if (type == 15011)
        status = IntersectWithPlane(context, uvBox, static_cast<const GkPlane&>(other), otherBox, useEdges, tolerance,
                                    angle, fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    else if (type == 15012 || type == 15013)
        status = IntersectWithCone(context, uvBox, static_cast<const GkCone&>(other), otherBox, useEdges, tolerance,
                                   angle, fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    else if (type == 15014)
        status = IntersectWithSphere(context, uvBox, static_cast<const GkSphere&>(other), otherBox, useEdges, tolerance,
                                     angle, fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    else if (type == 15020)
        status = IntersectWithSurfOfRevolution(context, uvBox, static_cast<const GkSurfOfRevolution&>(other), otherBox,
                                               useEdges, tolerance, angle, fallback, curves, uvCurves, otherUVCurves,
                                               curveTypes, curveValues);
    else
        chosen = 0;
    if (chosen && status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (chosen && fallback == 0)
        return 1000;
    status = GkSurface::GlobalSurfaceIntersect(context, uvBox, other, otherBox, useEdges, tolerance, angle, curves,
                                               uvCurves, otherUVCurves, curveTypes, curveValues);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSurfOfRevolution::IntersectWithPlane(const GkContext& context, const GkExtent2d&, const GkPlane& plane,
                                            const GkExtent2d&, const int*, const double*, const double*,
                                            int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                            GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                            GkTA<double>* curveValues) const
{
    fallback = 0;
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    // Only a profile in a plane through the axis makes the sections below its
    // own copies and parallels.
    if (!m_bPlanarProfile) {
        fallback = 1;
        return 1000;
    }
    if (!m_pGenerator) {
        GK_REPORT(1006);
        return 1006;
    }
    double const eps = 1e-6; // degrees in the direction tests, radians in the angular range
    GkAxis2Placement const& frame = *plane.GetPosition();
    GkVector3d const O = frame.GetOrigin(), n = frame.GetZAxis();
    GkVector3d const C = m_Placement.GetOrigin(), a = m_Placement.GetZAxis(), x = m_Placement.GetXAxis();
    long status = 1000;
    if (a.IsPerpendicularTo(n, eps)) {
        // The plane holds the axis direction; it must hold the axis itself.
        if (gkos_Fabs((C - O).Dot(n)) > 1e-10 * (O.GetMaxDimension() + 1.0)) {
            fallback = 1;
            return 1000;
        }
        double const degree = kRevolutionPi / 180.0;
        // The angular range is widened a little at both ends, so that a plane through the very
        // edge of the surface still finds its profile there.
        double const lo = GetStartAngleDeg() * degree - eps, hi = GetEndAngleDeg() * degree + eps;
        // The vector lies in the plane and square to the axis, so it and its opposite point along
        // the two halves of the section. With the axis (0,0,1) and the normal (0,1,0) it is
        // (-1,0,0), which gives the profiles at 180 and 0 degrees from an X axis of (1,0,0).
        GkVector3d const e = a * n;
        for (int side = 0; side < 2; ++side) {
            GkVector3d const w = side == 0 ? e : -e;
            double phi = 0.0;
            status = a.CCWAngleBetween(x, w, phi);
            if (status != 1000) {
                my_DeleteCurves(curves);
                GK_REPORT(status);
                return status;
            }
            // A negative angle is raised by a full turn so that it can be compared with the
            // surface's range. The angle is in radians here and in the turn below, unlike the
            // domain, which is in degrees.
            if (phi < 0.0)
                phi += 2.0 * kRevolutionPi;
            if (!(lo < phi && phi < hi))
                continue;
            // The generator at the angle phi: the profile turned about the axis.
            GkBSplineCurve* copy = new (context) GkBSplineCurve(*m_pGenerator);
            if (!copy) {
                my_DeleteCurves(curves);
                GK_REPORT(1006);
                return 1006;
            }
            GkAxis2Placement turn;
            turn.RotateAboutAxisAtPoint(phi, C, a);
            status = copy->Transform(turn, nullptr);
            if (status != 1000) {
                delete copy;
                my_DeleteCurves(curves);
                GK_REPORT(status);
                return status;
            }
            curves->Add(copy);
        }
    } else if (a.IsParallelTo(n, eps)) {
        // The plane cuts the axis square: a parallel wherever the profile crosses it.
        GkSurfParamType const iso = m_bSwapUV ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        GkExtent1d const natural = m_pGenerator->GetNaturalInterval();
        GkSolution buffer[16];
        GkSolutionArray crossings(16, buffer);
        // The plane is written as n.p + offset = 0. For a plane through (0,0,5) with the normal
        // (0,0,1) the offset is -5.
        double const offset = -O.Dot(n);
        status = m_pGenerator->GlobalPropertyAnalysis(natural, GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &n, 1e-5,
                                                      crossings);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        int const closed = m_pGenerator->IsClosed(natural, 0.0);
        // Where the profile only touches the plane the search finds a cluster
        // of crossings within its tolerance: one parallel stands for them all.
        GkVector3d kept;
        int anyKept = 0;
        for (unsigned long i = 0; i < crossings.GetSize(); ++i) {
            double const t = crossings[i].m_sStart.m_dParameters[0];
            GkVector3d d[3];
            status = m_pGenerator->Evaluate(t, 2, 1, d);
            if (status != 1000) {
                my_DeleteCurves(curves);
                GK_REPORT(status);
                return status;
            }
            // A tangent lying in the plane together with a vanishing second derivative means a
            // straight run within the plane. The section is then a flat area and not a circle, so
            // what has been collected is given up and the general method takes over.
            if (d[1].IsPerpendicularTo(n, eps) && d[2].Length() < 1e-6) {
                // The profile runs along the plane there: no parallel describes the section.
                my_DeleteCurves(curves);
                fallback = 1;
                return 1000;
            }
            double const end = natural.GetMax();
            // On a closed profile a crossing at the common point is found at both ends of the
            // range. The one at the upper end is left out, so that the circle is not returned
            // twice.
            if (closed && gkos_Fabs(t - end) < 1e-12 * (gkos_Fabs(t) + 1.0))
                continue; // the crossing at the start again
            // The comparison is with the last crossing kept, which is enough to thin out a cluster
            // whose members follow one another.
            if (anyKept && (d[0] - kept).Length() < 1e-5)
                continue;
            kept = d[0];
            anyKept = 1;
            GkBSplineCurve* circle = nullptr;
            status = CreateIsoParametricCurve(context, iso, t, 0.0, circle, nullptr);
            if (status != 1000) {
                delete circle;
                my_DeleteCurves(curves);
                GK_REPORT(status);
                return status;
            }
            if (circle)
                curves->Add(circle);
        }
    } else {
        fallback = 1;
        return 1000;
    }
    my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, 1, 0.0);
    return 1000;
}

// The net's two directions are exchanged; the canonical data stay, with the
// swap flag telling which net direction is the angle.
long GkSurfOfRevolution::SwapUV()
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long status = 1000;
    if (GetQdNurbPointer())
        status = GkBSplineSurface::SwapUV();
    // The flag changes only when the net has really been swapped, so the two stay in agreement.
    // Without a net it changes as well, because MakeNurb passes it on to the builder. The closing
    // notification goes out after a failure too.
    if (status == 1000)
        m_bSwapUV = m_bSwapUV ? 0 : 1;
    else
        GK_REPORT(status);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

// The net, the placement and the generator move together; only a uniform,
// positive scale keeps the surface one of revolution.
long GkSurfOfRevolution::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    if (scale && !(scale->x == 1.0 && scale->y == 1.0 && scale->z == 1.0)) {
        double const tol = 1e-12 * (gkos_Fabs(scale->x) + 1.0);
        // Unequal factors would turn the circles about the axis into ellipses, and a factor of
        // zero or below is refused as well. The test comes before anything has been changed, so a
        // refused call leaves the surface as it was.
        if (gkos_Fabs(scale->x - scale->y) >= tol || gkos_Fabs(scale->x - scale->z) >= tol || scale->x <= 0.0) {
            GK_REPORT(1001);
            return 1001;
        }
    }
    double const factor = scale ? scale->x : 1.0;
    long status = 1000;
    // The net goes first, since its failure can still be returned with the canonical data
    // untouched. After this step the generator and placement are both moved even if one of them
    // fails, and the first failure is what comes back.
    if (GetQdNurbPointer()) {
        status = GkBSplineSurface::Transform(placement, scale);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    if (m_pGenerator) {
        status = m_pGenerator->Transform(placement, scale);
        if (status != 1000)
            GK_REPORT(status);
    }
    GkVector3d origin, xAxis, yAxis;
    // The origin is scaled before the placement moves it; the axes are directions and take no
    // scale. With a factor of 2 an origin of (1,0,0) becomes (2,0,0) and is then placed. The sizes
    // kept by a cone, sphere or torus are not touched here: TransformCanonical deals with those.
    placement.TransformPoint(factor * m_Placement.GetOrigin(), origin);
    placement.TransformVector(m_Placement.GetXAxis(), xAxis);
    placement.TransformVector(m_Placement.GetYAxis(), yAxis);
    long const set = m_Placement.SetCanonical(origin, xAxis, yAxis);
    if (set != 1000) {
        GK_REPORT(set);
        if (status == 1000)
            status = set;
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

long GkSurfOfRevolution::TrimWithDomain(GkExtent2d& domain)
{
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const natural = GetNaturalUVDomain();
    // The box is in net parameters and may not reach past the net. A box that covers the whole net
    // returns a few lines down without any change.
    if (!domain.IsContainedBy(natural)) {
        GK_REPORT(1001);
        return 1001;
    }
    if (natural.IsContainedBy(domain))
        return 1000;
    GkVector2d s0, s1;
    // Both corners are converted while the generator, the stored domain and the net still match.
    // The conversion uses all three, so these calls have to come before the adjustments below.
    status = ConvertUVFromNURBSToSTEP(domain.m_vMin, s0);
    if (status == 1000)
        status = ConvertUVFromNURBSToSTEP(domain.m_vMax, s1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // A corner on the axis (a pole, an apex) has no angle of its own: its
    // side's angle is read at the middle of the box's profile range.
    for (int k = 0; k < 2; ++k) {
        GkVector2d const corner = k ? domain.m_vMax : domain.m_vMin;
        GkVector3d p;
        double r = 0.0;
        status = EvaluatePoint(corner, p);
        if (status == 1000)
            status = gkgu_LinePointDistance(m_Placement.GetOrigin(), m_Placement.GetZAxis(), p, r);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The limit grows with the distance from the origin. Corners clear of the axis keep the
        // angle they were given by the conversion above.
        if (!(r <= 1e-12 * (1.0 + (p - m_Placement.GetOrigin()).Length())))
            continue;
        // The replacement point has the corner's angular parameter but sits halfway along the
        // profile. On an unswapped box from 0 to 1 in y it lies at y = 0.5. Only the angle is
        // taken from it; the corner's own v stays.
        GkVector2d side = corner, angled;
        if (m_bSwapUV)
            side.x = 0.5 * (domain.m_vMin.x + domain.m_vMax.x);
        else
            side.y = 0.5 * (domain.m_vMin.y + domain.m_vMax.y);
        status = ConvertUVFromNURBSToSTEP(side, angled);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        (k ? s1 : s0).x = angled.x;
    }
    GkExtent2d step;
    // The converted corners can come out in falling order in either direction, so the lower and
    // upper values are sorted out one by one.
    step.SetMinMax(GkVector2d(s0.x < s1.x ? s0.x : s1.x, s0.y < s1.y ? s0.y : s1.y),
                   GkVector2d(s0.x < s1.x ? s1.x : s0.x, s0.y < s1.y ? s1.y : s0.y));
    // The stored side: the profile and the stored domain keep a sphere's
    // profile angle.
    double const lift = my_ProfileLift(*this);
    if (lift != 0.0) {
        step.m_vMin.y += lift;
        step.m_vMax.y += lift;
    }
    if (m_pGenerator) {
        GkExtent1d heights(step.m_vMin.y, step.m_vMax.y);
        if (lift != 0.0) {
            // A sphere found in a net keeps its profile on the net's own
            // parameters: the profile takes the box's.
            GkExtent1d const own = m_bSwapUV ? GkExtent1d(natural.m_vMin.x, natural.m_vMax.x)
                                             : GkExtent1d(natural.m_vMin.y, natural.m_vMax.y);
            // The generator counts as running on the net's parameters when its STEP range equals
            // the net's range but not the stored one. It is then trimmed with the box itself, as
            // latitudes shifted by 90 would mean nothing to it.
            if (my_SameExtent(m_pGenerator->GetSTEPInterval(), own) &&
                !my_SameExtent(own, GkExtent1d(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y)))
                heights = m_bSwapUV ? GkExtent1d(domain.m_vMin.x, domain.m_vMax.x)
                                    : GkExtent1d(domain.m_vMin.y, domain.m_vMax.y);
        }
        status = m_pGenerator->AdjustSTEPInterval(heights);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    m_STEPDomain = step;
    // The existing net is cut rather than built again, so its parameters stay as callers know
    // them. The generator and the stored domain have been brought to the same range just before,
    // and all three must describe the same piece.
    status = GkBSplineSurface::TrimWithDomain(domain);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// Builds the net from the stored domain, generator and placement alone, so it can be called again
// whenever one of them has changed. It neither asks whether a net exists nor keeps anything of it.
long GkSurfOfRevolution::MakeNurb()
{
    GkContext const* context = GetContext();
    if (!context || !m_pGenerator) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent1d const heights(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y);
    double const sweep = m_STEPDomain.m_vMax.x - m_STEPDomain.m_vMin.x;
    GkBSplineCurve* turned = nullptr;
    // The net has to begin at the start angle while the generator lies at angle 0, so a turned
    // copy is swept. For a domain of 30 to 120 degrees the copy is turned by 30 and the sweep is
    // 90.
    long status = CreateGeneratorFromAngle(*context, m_STEPDomain.m_vMin.x, turned);
    if (status == 1000 && !turned)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropTurned(turned);
    // The generator is brought to the stored range as well as the copy made from it, because
    // conversions and point searches later use the generator with the net built here.
    if (!my_SameExtent(m_pGenerator->GetSTEPInterval(), heights)) {
        status = m_pGenerator->AdjustSTEPInterval(heights);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (!my_SameExtent(turned->GetSTEPInterval(), heights)) {
        status = turned->AdjustSTEPInterval(heights);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (!turned->GetQdNurbPointer()) {
        status = turned->MakeNurb();
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (turned->IsAnalytic()) {
        // The builder re-times the circles of an analytic line by arc length,
        // which breaks the common control structure of the net's rows.
        GkBSplineCurve* plain = nullptr;
        status = my_PlainCopy(*context, *turned, plain);
        if (status != 1000)
            return status;
        // The guard is pointed at the plain curve before the old one is deleted by hand, so each
        // curve is deleted once whichever way the function is left.
        dropTurned.SetObj(plain);
        delete turned;
        turned = plain;
    }
    GkBSplineSurface* surface = nullptr;
    status = GkBSplineSurface::CreateSurfOfRevolution(*context, turned, m_Placement.GetOrigin(), m_Placement.GetZAxis(),
                                                      sweep, surface, m_bSwapUV);
    if (status == 1000 && !surface)
        status = 1006;
    if (status != 1000) {
        delete surface;
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropSurface(surface);
    // The finished net is taken over from the temporary surface, which is then deleted on the way
    // out. Up to this line nothing has been done to the net in use, so a failure above leaves the
    // earlier one in place.
    SwapRecords(*surface);
    // A conversion set up on an earlier net no longer fits this one.
    m_PolarConversion.Invalidate();
    return 1000;
}

long GkSurfOfRevolution::InvertAngle(const GkVector3d& point, double tolerance, GkVector3d& turned, double& u,
                                     GkLocationType& location) const
{
    location = 4;
    unsigned long count = 0;
    double angles[2] = {0.0, 0.0};
    long status = TransformPointToStartPlane(point, turned, count, angles);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // No candidate angle means that the point lies well outside the surface's angular range. That
    // is an ordinary outcome, so it is returned without a report, and STEPInversion passes it on
    // in the same way.
    if (count == 0)
        return 1001;
    double r = 0.0;
    status = gkgu_LinePointDistance(m_Placement.GetOrigin(), m_Placement.GetZAxis(), point, r);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Of the two copies of a seam point the one short of the full turn.
    u = angles[0];
    if (count == 2 && angles[1] < 359.999999999999)
        u = angles[1];
    // Being on the axis counts before being on the seam, because a point on the axis also has two
    // candidates and would otherwise be marked as a seam point.
    if (r < tolerance)
        location = 0;
    else if (count == 2)
        location = 1;
    return 1000;
}

long GkSurfOfRevolution::STEPInversion(const GkExtent2d& domain, const GkVector3d& point, double tolerance,
                                       GkVector2d& uv, GkLocationType& location) const
{
    // Sphere and torus evaluate their profile in closed form, whatever form
    // their generator has taken; their v is found the same way.
    int const closedForm = IsKindOf(15014) || IsKindOf(15015);
    if (!closedForm && !m_bPlanarProfile) {
        // No profile plane to work in: the net's inversion, then its parameters.
        GkVector2d nurbs;
        // The base class gives net parameters, which are then converted to a STEP pair. This is
        // the one route that reads the domain argument; the others work from the stored ranges.
        long status = GkBSplineSurface::STEPInversion(domain, point, tolerance, nurbs, location);
        if (status == 1000)
            status = ConvertUVFromNURBSToSTEP(nurbs, uv);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    if (!closedForm && !m_pGenerator) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVector3d turned;
    double u = 0.0;
    long status = InvertAngle(point, tolerance, turned, u, location);
    if (status != 1000) {
        if (status != 1001)
            GK_REPORT(status);
        return status;
    }
    double v = 0.0;
    int vSeam = 0;
    if (closedForm) {
        // The turned point lies in the half-plane of the profile, so two numbers describe it: its
        // distance from the axis and its height above the origin.
        GkVector3d const rel = turned - m_Placement.GetOrigin();
        double const rho = rel.Dot(m_Placement.GetXAxis());
        double const z = rel.Dot(m_Placement.GetZAxis());
        if (IsKindOf(15014)) {
            // The sphere's STEP v is the latitude.
            v = std::atan2(z, rho) * 180.0 / kRevolutionPi;
        } else {
            double const major = static_cast<const GkTorus*>(this)->GetMajorRadius();
            double const v0 = m_STEPDomain.m_vMin.y, v1 = m_STEPDomain.m_vMax.y;
            // The angle is taken about the centre of the tube, at distance major from the axis.
            // With a major radius of 5, a point at distance 5 and height 1 gives 90, which is then
            // moved by whole turns into the stored range.
            v = my_AngleInto(std::atan2(z, rho - major) * 180.0 / kRevolutionPi, v0, v1);
            // The tube has a seam only if its range makes a full turn; the ends of a shorter range
            // are plain edges.
            vSeam = v1 - v0 >= 360.0 - 1e-9 && (gkos_Fabs(v - v0) < 1e-9 || gkos_Fabs(v - v1) < 1e-9) ? 1 : 0;
        }
    } else {
        GkSolution buffer[16];
        GkSolutionArray found(16, buffer);
        status = m_pGenerator->GlobalPointSolveSTEP(m_pGenerator->GetSTEPInterval(), 0, turned, tolerance, nullptr,
                                                    nullptr, 1, found);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (found.GetSize() == 0)
            return 1001;
        v = found[0].m_sStart.m_dParameters[0];
        GkExtent1d const interval = m_pGenerator->GetSTEPInterval();
        // A seam of the profile needs all three signs: the point was found more than once, the
        // generator is closed, and the value sits at an end of its range. Two hits in the middle
        // of a profile that crosses itself do not count.
        vSeam = found.GetSize() >= 2 && m_pGenerator->IsClosed(interval, tolerance) &&
                        interval.IsValueOnBoundary(v, 1e-12)
                    ? 1
                    : 0;
    }
    // A profile seam joined to an angular seam turns 1 into 3, and by itself turns 4 into 2. A
    // point on the axis keeps its 0.
    if (vSeam) {
        if (location == 4)
            location = 2;
        else if (location == 1)
            location = 3;
    }
    uv = GkVector2d(u, v);
    return 1000;
}

long GkSurfOfRevolution::CreateDirectrixAtGeneratorParam(const GkContext& context, double t, GkBSplineCurve*& directrix,
                                                         double& radius, GkVector3d& centre) const
{
    directrix = nullptr;
    if (!m_pGenerator) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent1d const interval = m_pGenerator->GetNaturalInterval();
    // Written as a negated test, so a parameter that is not a number is refused too. The small
    // allowance is relative and lets rounding at the two ends through.
    if (!(t >= interval.GetMin() - 1e-12 * (1.0 + gkos_Fabs(t)) &&
          t <= interval.GetMax() + 1e-12 * (1.0 + gkos_Fabs(t)))) {
        GK_REPORT(1001);
        return 1001;
    }
    GkVector3d p;
    long status = m_pGenerator->EvaluatePoint(t, p);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double s = 0.0;
    // The call gives how far along the axis the point nearest to p lies. That point is the centre
    // of the circle, and the distance from it to p is the radius.
    status = gkgu_LineClosestPoint(m_Placement.GetOrigin(), m_Placement.GetZAxis(), p, s);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const c = m_Placement.GetOrigin() + s * m_Placement.GetZAxis();
    radius = (p - c).Length();
    // A profile point on the axis sweeps no circle, so a curve shrunk to one point is made.
    // Callers such as the generator intersection recognise this case by the radius.
    if (gkos_Fabs(radius) < 1e-12) {
        status = GkBSplineCurve::CreateDegenerateCurve(context, 3, c, directrix);
    } else {
        // The frame is moved along the axis only and keeps its X direction. The arc therefore uses
        // the surface's own start and end angles.
        GkAxis2Placement at = m_Placement;
        at.Translate(c - m_Placement.GetOrigin());
        status = GkBSplineCurve::CreateCircleSegment(context, 3, at, radius, GetStartAngleDeg(), GetEndAngleDeg(),
                                                     GK_NURB_CIRCLE_QUADRATIC, directrix);
    }
    if (status == 1000 && !directrix)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    centre = c;
    return 1000;
}

long GkSurfOfRevolution::CreateGeneratorFromAngle(const GkContext& context, double angle,
                                                  GkBSplineCurve*& generator) const
{
    generator = nullptr;
    if (!m_pGenerator) {
        GK_REPORT(1006);
        return 1006;
    }
    GkCurve* copy = nullptr;
    long status = m_pGenerator->Copy(context, copy);
    if (status == 1000 && (!copy || !copy->IsKindOf(14033)))
        status = 1006;
    if (status != 1000) {
        delete copy;
        GK_REPORT(status);
        return status;
    }
    // At angle 0 the copy is left as it is, so its control points match the generator's without
    // rounding from a turn. The caller owns the curve that comes back.
    if (gkos_Fabs(angle) > 1e-12) {
        GkAxis2Placement turn;
        turn.RotateAboutAxisAtPoint(angle * kRevolutionPi / 180.0, m_Placement.GetOrigin(), m_Placement.GetZAxis());
        status = copy->Transform(turn, nullptr);
        if (status != 1000) {
            delete copy;
            GK_REPORT(status);
            return status;
        }
    }
    generator = static_cast<GkBSplineCurve*>(copy);
    return 1000;
}

long GkSurfOfRevolution::TransformPointToStartPlane(const GkVector3d& point, GkVector3d& turned, unsigned long& count,
                                                    double* angles) const
{
    count = 0;
    GkVector3d const o = m_Placement.GetOrigin(), x = m_Placement.GetXAxis(), z = m_Placement.GetZAxis();
    double const start = GetStartAngleDeg(), end = GetEndAngleDeg();
    double r = 0.0;
    long status = gkgu_LinePointDistance(o, z, point, r);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // A point on the axis belongs to every angle, so both ends of the range are offered and the
    // point needs no turning. The array has to have room for two values.
    if (r < 1e-10 * (point.GetMaxDimension() + 1.0)) {
        angles[0] = start;
        angles[1] = end;
        count = 2;
        turned = point;
        return 1000;
    }
    GkVector3d const f = point - o;
    double phi = 0.0;
    status = z.CCWAngleBetween(x, f, phi);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const m = phi * 180.0 / kRevolutionPi;
    // Away from angle 0 there is a single candidate. Angles within 10 degrees of it can belong to
    // either end of a nearly full range, so they may give two: on a full turn a point at exactly 0
    // gives the start 0 and the end 360.
    if (phi >= 0.0 && m >= 10.0) {
        angles[count++] = m;
    } else if (m >= 0.0 && m < 10.0) {
        if (m > start)
            angles[count++] = m;
        else if (start - m < 10.0)
            angles[count++] = start;
        if (end > 270.0 + m && 360.0 - end + m < 10.0)
            angles[count++] = end;
    } else if (phi <= -0.17453292519943295) {
        // A negative angle is raised by a whole turn, -90 becoming 270, because the surface's
        // range is compared in rising degrees.
        angles[count++] = m + 360.0;
    } else {
        // Just below angle 0 the point may be near the start, near the end, or both. For a range
        // of 0 to 350 and an angle of -4, the start 0 is offered, and the end 350 too, since the
        // raised angle 356 lies past it.
        double const w = gkos_Fabs(m);
        if (start + w < 10.0)
            angles[count++] = start;
        if (360.0 - w - end < 10.0)
            angles[count++] = m + 360.0 < end ? m + 360.0 : end;
    }
    GkExtent1d const range(start, end);
    // Angles a little outside the range are moved to its nearest end and those farther off are
    // dropped. On a range of 0 to 90 a point at 95 is taken as 90, while one at 120 leaves count
    // at 0. The status is still 1000 then, so callers have to look at count.
    GkExtent1d wide = range;
    wide.ExpandAbsolute(10.0);
    // The second candidate is judged first, so that it is ready to move into the first place when
    // the first one is dropped.
    if (count == 2) {
        if (wide.ContainsValue(angles[1]))
            angles[1] = range.ClampValue(angles[1]);
        else
            count = 1;
    }
    if (count >= 1) {
        if (wide.ContainsValue(angles[0]))
            angles[0] = range.ClampValue(angles[0]);
        else if (count == 2) {
            angles[0] = angles[1];
            count = 1;
        } else {
            count = 0;
        }
    }
    // The turned point keeps its height along the axis and its distance from it, but lies on the
    // +X side. About the Z axis through the origin, (3,4,7) goes to (5,0,7). This is the plane at
    // angle 0, where the generator lies, whatever the start angle is.
    GkVector3d across;
    status = gkgu_VectorProjectToPlane(f, o, z, across);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    turned = o + (z.Dot(f)) * z + across.Length() * x;
    return 1000;
}

// ---- recognition ----------------------------------------------------------------------

namespace {

// The iso curve of constant parameter `at` in direction `kind`; 0 with a report
// when it cannot be made.
int my_Iso(const GkContext& context, const GkBSplineSurface& surface, GkSurfParamType kind, double at,
           GkBSplineCurve*& curve)
{
    curve = nullptr;
    long status = surface.CreateIsoParametricCurve(context, kind, at, 0.0, curve, nullptr);
    if (status == 1000 && !curve)
        status = 1006;
    if (status != 1000) {
        delete curve;
        curve = nullptr;
        GK_REPORT(status);
        return 0;
    }
    return 1;
}

// my_Iso, with the curve cut by the source and valid until its next cut.
int my_source_iso(GkIsoCurveSource& source, double at, GkBSplineCurve*& curve)
{
    curve = nullptr;
    long status = source.Make(at, curve);
    if (status == 1000 && !curve)
        status = 1006;
    if (status != 1000) {
        // The pointer is only cleared and not deleted, because the source owns the curves it cuts.
        // Callers of this function must not delete them either, unlike the curves from my_Iso.
        curve = nullptr;
        GK_REPORT(status);
        return 0;
    }
    return 1;
}

} // namespace

long GkSurfOfRevolution::IsNurbSurfaceSurfOfRevolution(const GkContext& context, const GkBSplineSurface* surface,
                                                       GkSurfOfRevolution*& result, double factor)
{
    result = nullptr;
    if (!surface || !surface->GetQdNurbPointer())
        return 0;
    unsigned long const du = surface->GetDegree(0), dv = surface->GetDegree(1);
    // The circles looked for are rational curves of degree 2, so a net without weights or without
    // that degree in at least one direction is turned away before any curve is cut.
    if ((du != 2 && dv != 2) || !surface->IsRational())
        return 0;
    GkExtent2d const natural = surface->GetNaturalUVDomain();
    GkVector3d p0, p1;
    if (surface->EvaluatePoint(natural.m_vMin, p0) != 1000 || surface->EvaluatePoint(natural.m_vMax, p1) != 1000)
        return 0;
    // The length tolerance grows with the coordinates of two opposite corners. With a factor of 1
    // and corner sizes of 4 and 5 it is 1e-10 * 10 = 1e-9. The second tolerance, for angles, does
    // not depend on size.
    double const e = factor * 100.0 * 1e-12 * (p0.GetMaxDimension() + 1.0 + p1.GetMaxDimension());
    double const a = 1e-6 * factor;
    // A torus's own net (see GkRevolvedArcScope) turns in u: its iso curves
    // along v are the parallels, which pass every test below against the
    // first. Only the arcs the answer is made of are found: the first knot's
    // and the last knot's (that first one again when the net closes), with
    // the second knot's circle cut for the polar conversion.
    int const torus = GkRevolvedArcScope::Covers(surface->GetQdNurbPointer(), GkRevolvedArcScope::kCircleOffAxis);
    // Each net direction is tried as the angle, first u and then v. Holding the other direction
    // constant must give arcs about one axis. A failed comparison moves on to the other direction,
    // while a curve or knot list that cannot be had ends the search.
    for (int candidate = 0; candidate < 2; ++candidate) {
        if ((candidate == 0 && du != 2) || (candidate == 1 && dv != 2))
            continue;
        GkSurfParamType const angular = candidate, along = 1 - candidate;
        GkTA<double> knots(context);
        if (surface->GetKnots(along, knots, nullptr) != 1000 || knots.GetSize() < 2)
            return 0;
        GkAxis2Placement reference;
        double refStart = 0.0, refEnd = 0.0;
        int haveReference = 0, failed = 0;
        // The arc found at each knot: the check between the knots below meets
        // the same curves at the knots again, cut at the same values.
        struct KnotArc {
            int arc;
            GkAxis2Placement placement;
            double s, t;
        };
        std::vector<KnotArc> atKnots(knots.GetSize());
        // The iso curves along are cut one after another into the same record,
        // but for the one at the second knot: the polar conversion is set up
        // on that circle once the net is known to turn, so it is cut on its
        // own and kept rather than cut from the net a second time.
        GkIsoCurveSource source(*surface, context, along);
        // The first knot's record, when its test reported nothing and found an
        // arc or a pole: a net closed along gives it again at the last knot,
        // where the test would answer it as it did.
        GkCurveRecordBits firstKnot;
        GkBSplineCurve* secondKnotCircle = nullptr;
        GkObjDelete dropSecondKnotCircle;
        int const parallels = torus && candidate == 0 && knots.GetSize() >= 3;
        for (unsigned long i = 0; i < knots.GetSize() && !failed; ++i) {
            int const inner = parallels && i > 0 && i + 1 < knots.GetSize();
            if (inner && i > 1)
                continue;
            GkBSplineCurve* c = nullptr;
            if (i == 1) {
                if (!my_Iso(context, *surface, along, knots[i], c))
                    return 0;
                secondKnotCircle = c;
                dropSecondKnotCircle.SetObj(c);
            } else if (!my_source_iso(source, knots[i], c)) {
                return 0;
            }
            // The arc test turns a degenerate curve down first and keeps that
            // answer: it tells a pole from a curve that is no arc.
            GkAxis2Placement placement;
            double radius = 0.0, s = 0.0, t = 0.0;
            int degenerate = 0;
            int arc = 0;
            // The earlier answer is reused only for a curve of exactly the plain B-spline type,
            // since a derived type could answer the arc test from other data than its record.
            if (i > 1 && i + 1 == knots.GetSize() && firstKnot.Kept() && typeid(*c) == typeid(GkBSplineCurve) &&
                firstKnot.Same(c->GetQdNurbPointer())) {
                arc = atKnots[0].arc;
                degenerate = !arc;
                placement = atKnots[0].placement;
                s = atKnots[0].s;
                t = atKnots[0].t;
            } else {
                if (inner)
                    continue;
                // The report count is compared before and after the test. An answer that came with
                // a report is not kept, because reusing it at the last knot would leave out the
                // second report.
                unsigned long const reports = gkos_ReportCount();
                arc = c->IsArc(5, e, placement, radius, s, t, &degenerate);
                if (i == 0 && (arc || degenerate) && gkos_ReportCount() == reports &&
                    typeid(*c) == typeid(GkBSplineCurve))
                    firstKnot.Keep(c->GetQdNurbPointer());
            }
            atKnots[i].arc = arc;
            atKnots[i].placement = placement;
            atKnots[i].s = s;
            atKnots[i].t = t;
            // A curve shrunk to a point is where the profile meets the axis, which a surface of
            // revolution may do. It is passed over and gives no reference; at least one real arc
            // has to turn up.
            if (!arc && degenerate)
                continue;
            if (!arc || t - s < 5.0) {
                failed = 1;
                break;
            }
            // Each arc replaces the one before, so after the loop the reference is the last real
            // arc. The comparison that follows measures the others against it.
            reference = placement;
            refStart = s;
            refEnd = t;
            haveReference = 1;
        }
        if (failed || !haveReference)
            continue;
        GkVector3d const o = reference.GetOrigin(), z = reference.GetZAxis();
        // For a torus net the start index is set to the number of knots, so the loop below does
        // not run at all.
        unsigned long const between = parallels ? knots.GetSize() : 1;
        for (unsigned long i = between; i < knots.GetSize() && !failed; ++i) {
            double const k0 = knots[i - 1], k1 = knots[i];
            // Between two knots the curves at one third and two thirds are tested, then the one at
            // the upper knot: knots 0 and 3 give 1, 2 and 3. Arcs at the knots alone would not
            // show a net that leaves the shape in between.
            double const at[3] = {k0 + (k1 - k0) / 3.0, k0 + 2.0 * (k1 - k0) / 3.0, k1};
            for (int j = 0; j < 3 && !failed; ++j) {
                GkAxis2Placement placement;
                double radius = 0.0, s = 0.0, t = 0.0, turn = 0.0;
                int arc = 0, degenerate = 0;
                if (j == 2) {
                    // Every knot passed above: an arc, or degenerate.
                    KnotArc const& known = atKnots[i];
                    arc = known.arc;
                    degenerate = !arc;
                    placement = known.placement;
                    s = known.s;
                    t = known.t;
                } else {
                    GkBSplineCurve* c = nullptr;
                    if (!my_source_iso(source, at[j], c))
                        return 0;
                    arc = c->IsArc(5, e, placement, radius, s, t, &degenerate);
                }
                if (!arc && degenerate)
                    continue;
                // The arcs must agree in their X direction and in their start and end angles. The
                // radius is free, because its change from arc to arc is the profile itself.
                if (!arc ||
                    placement.GetXAxis().AngleBetween(reference.GetXAxis(), turn) != 1000 || turn > a ||
                    gkos_Fabs(s - refStart) > a || gkos_Fabs(t - refEnd) > a) {
                    failed = 1;
                    break;
                }
                GkVector3d const off = placement.GetOrigin() - o;
                // The centres must lie on one line along the reference axis. A centre equal to the
                // reference's, or closer than the length tolerance, is accepted before a direction
                // has to mean anything.
                if (!(off.LengthSquared() <= 1e-24 || off.IsParallelTo(z, a) || off.Length() <= e))
                    failed = 1;
            }
        }
        if (failed)
            continue;
        double g0 = 0.0;
        // The generator is the curve at the first knot of the angular direction, the edge where
        // the net begins its turn.
        if (surface->GetKnotsExpert(angular, 0, 0, &g0) != 1000)
            return 0;
        GkBSplineCurve* generator = nullptr;
        if (!my_Iso(context, *surface, angular, g0, generator))
            return 0;
        if (generator->IsDegenerate(e)) {
            delete generator;
            continue;
        }
        GkExtent1d const range = generator->GetNaturalInterval();
        GkVector3d x = reference.GetXAxis();
        x.Unitize();
        GkVector3d y = z * x;
        y.Unitize();
        // The new surface takes the generator over, so from here on deleting the surface is
        // enough. Only when no surface was made is the curve deleted by itself.
        GkSurfOfRevolution* made = new (context) GkSurfOfRevolution(
            generator, o, x, y, GkExtent2d(GkVector2d(refStart, range.GetMin()), GkVector2d(refEnd, range.GetMax())),
            angular == 1 ? 1 : 0);
        if (!made) {
            delete generator;
            continue;
        }
        // The surface is nobody's until handed out: a heap that gives out on
        // the way takes it back, with its generator.
        try {
            // The net is copied from the given surface and not built with MakeNurb, so the
            // recognised surface keeps the same control points and parameters as the one it was
            // found in.
            void* record = my_allocate_and_copy_nurb_surface(
                static_cast<qd_surface const*>(surface->GetQdNurbPointer()), made->GetMemPool());
            if (!record) {
                GK_REPORT(1006);
                delete made;
                return 0;
            }
            made->SetQdNurbPointer(record, 1);
            // Every knot was cut above, the second one whole.
            if (!made->m_PolarConversion.IsPolarConversionPossible()) {
                long const status = made->m_PolarConversion.SetUpPolarConversion(*secondKnotCircle, reference);
                if (status != 1000)
                    GK_REPORT(status);
            }
            const_cast<GkBSplineSurface*>(surface)->Notify(GK_NOTIFY_COPY, made, nullptr);
        } catch (...) {
            delete made;
            throw;
        }
        // The result is set after the net and the conversion are in place. A return of 0 therefore
        // comes with a null result, and a return of 1 with a surface that the caller owns.
        result = made;
        return 1;
    }
    return 0;
}

// ---- intersections of coaxial surfaces of revolution ------------------------------------

namespace {

// The common angular range of two coaxial surfaces. The ranges are in the first surface's angles,
// and each middle direction is kept in the angles of both surfaces, so that each can turn its own
// generator to it. The second entries count only for the kinds that come in two pieces.
struct GkAngularOverlap {
    int overlap = 0;
    GkPeriodicExtentIntersectionType kind = GK_PEI_DISJOINT;
    GkPeriodicExtent1d ranges[2] = {GkPeriodicExtent1d(360.0), GkPeriodicExtent1d(360.0)};
    double here[2] = {0.0, 0.0};  // middle directions, this surface's angles
    double there[2] = {0.0, 0.0}; // the same directions, the other surface's angles
};

long my_overlap_angular_domains(const GkSurfOfRevolution& surface, const GkVector3d& z2, const GkVector3d& x2,
                                double start2, double end2, GkAngularOverlap& out)
{
    GkAxis2Placement const& frame = *surface.GetPosition();
    GkPeriodicExtent1d const one(surface.GetStartAngleDeg(), surface.GetEndAngleDeg(), 360.0);
    GkPeriodicExtent1d two(start2, end2, 360.0);
    // Axes pointing opposite ways make the other surface turn backwards as seen from this one, so
    // its range is mirrored before it is shifted.
    int const reversed = frame.GetZAxis().Dot(z2) < 0.0 ? 1 : 0;
    if (reversed)
        two.Invert();
    double theta = 0.0;
    long status = frame.GetZAxis().CCWAngleBetween(frame.GetXAxis(), x2, theta);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The shift is the angle from this surface's X axis to the other's, measured about this
    // surface's axis. With a shift of 30, the other's 0 to 90 becomes 30 to 120 here.
    double const shift = theta * 180.0 / kRevolutionPi;
    two.ShiftBy(shift);
    out.overlap = 0;
    if (one.AreDisjoint(two))
        return 1000;
    int const oneFull = one.ContainsFullPeriod() || one.GetLength() >= 360.0 - 1e-9;
    int const twoFull = two.ContainsFullPeriod() || two.GetLength() >= 360.0 - 1e-9;
    if (oneFull || twoFull) {
        // A full turn overlaps the other range exactly once, as that range
        // (the periodic intersection reports it in two pieces).
        out.ranges[0] = oneFull ? (twoFull ? one : two) : one;
        out.kind = GK_PEI_ONE_PIECE;
    } else {
        status = one.Intersect(two, out.ranges[0], out.ranges[1], out.kind);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (out.kind == GK_PEI_DISJOINT)
        return 1000;
    out.overlap = 1;
    int const pieces = (out.kind == 3 || out.kind == 4 || out.kind == 5) ? 2 : 1;
    for (int i = 0; i < pieces; ++i) {
        // The middle of the range is translated back into the other surface's angles. A common
        // range of 30 to 60 with a shift of 30 gives 45 here and 15 there; with opposite axes the
        // 15 becomes -15 and is raised to 345.
        double const a1 = out.ranges[i].Evaluate(0.5);
        double a2 = a1 - shift;
        if (reversed)
            a2 = -a2;
        while (a2 < 0.0)
            a2 += 360.0;
        while (a2 >= 360.0)
            a2 -= 360.0;
        out.here[i] = a1;
        out.there[i] = a2;
    }
    return 1000;
}

// The arc swept by a profile point over a common angular range: centre c,
// radius r, from the range's start direction through its length. Made
// directly, so that a range crossing the surface's seam stays whole.
long my_range_arc(const GkContext& context, const GkAxis2Placement& frame, const GkPeriodicExtent1d& range,
                  const GkVector3d& centre, double radius, GkBSplineCurve*& arc)
{
    arc = nullptr;
    GkAxis2Placement at = frame;
    // The frame is turned so that the range starts at its X axis, and the arc then runs from 0
    // through the length of the range. A range starting at 350 with a length of 30 is made as 0 to
    // 30. The shift to the centre comes afterwards, as it starts from the origin the turned frame
    // has.
    at.RotateAboutAxis(range.GetMin() * kRevolutionPi / 180.0, frame.GetZAxis());
    at.Translate(centre - at.GetOrigin());
    double const sweep = range.ContainsFullPeriod() ? 360.0 : range.GetLength();
    long status =
        GkBSplineCurve::CreateCircleSegment(context, 3, at, radius, 0.0, sweep, GK_NURB_CIRCLE_QUADRATIC, arc);
    if (status == 1000 && !arc)
        status = 1006;
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long my_intersect_revolution_generators(const GkContext& context, const GkSurfOfRevolution& one,
                                        const GkSurfOfRevolution& two, const GkAngularOverlap& overlap, double tol,
                                        GkTA<GkCurve*>& curves, GkTA<GkTsectCurveType>& types)
{
    if (overlap.kind == GK_PEI_DISJOINT) {
        GK_REPORT(1001);
        return 1001;
    }
    int const pieces = (overlap.kind == 3 || overlap.kind == 4 || overlap.kind == 5) ? 2 : 1;
    for (int i = 0; i < pieces; ++i) {
        GkPeriodicExtent1d const& R = overlap.ranges[i];
        GkBSplineCurve *g1 = nullptr, *g2 = nullptr;
        // Both generators are turned to the same direction in space, where they lie in one
        // half-plane. A point where they meet then stands for a circle common to both surfaces,
        // and a shared stretch for a common band.
        long status = one.CreateGeneratorFromAngle(context, overlap.here[i], g1);
        GkObjDelete drop1(g1);
        if (status == 1000)
            status = two.CreateGeneratorFromAngle(context, overlap.there[i], g2);
        GkObjDelete drop2(g2);
        if (status == 1000 && (!g1 || !g2))
            status = 1006;
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkAxis2Placement frame = *one.GetPosition();
        frame.RotateAboutAxis(R.GetMin() * kRevolutionPi / 180.0, frame.GetZAxis());
        GkVector3d const u = frame.GetXAxis();
        // Tells a piece with some angular width from one where the two ranges only meet in a
        // single direction. In the second case a crossing gives a point and a shared stretch gives
        // one profile line.
        int const proper = (i == 0 && overlap.kind == 1) || overlap.kind == 4 || (i == 0 && overlap.kind == 5);
        GkSolution buffer[32];
        GkSolutionArray found(32, buffer);
        status = g1->GlobalCurveIntersect(g1->GetNaturalInterval(), *g2, g2->GetNaturalInterval(), tol, found);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < found.GetSize(); ++k) {
            GkSolution const& s = found[k];
            if (s.m_lType == GK_ST_SINGLE_VALUE) {
                GkBSplineCurve* circle = nullptr;
                double radius = 0.0;
                GkVector3d centre;
                // This circle is made only for its centre and radius and is deleted again. It runs
                // over the whole range of the first surface, while the answer may cover only the
                // range common to both.
                status =
                    one.CreateDirectrixAtGeneratorParam(context, s.m_sStart.m_dParameters[0], circle, radius, centre);
                if (status == 1000 && !circle)
                    status = 1006;
                if (status != 1000) {
                    delete circle;
                    GK_REPORT(status);
                    return status;
                }
                GkVector3d const h = centre + radius * u;
                delete circle;
                if (!proper || radius < 1e-12) {
                    GkBSplineCurve* point = nullptr;
                    status = GkBSplineCurve::CreateDegenerateCurve(context, 3, h, point);
                    if (status == 1000 && !point)
                        status = 1006;
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                    curves.Add(point);
                    types.Add(1);
                    continue;
                }
                GkBSplineCurve* arc = nullptr;
                status = my_range_arc(context, *one.GetPosition(), R, centre, radius, arc);
                if (status != 1000)
                    return status;
                curves.Add(arc);
                types.Add(1);
            } else if (s.m_lType == GK_ST_RANGE_OF_VALUES) {
                // Over a shared stretch the surfaces coincide, so the band is described by its
                // border: the profile at both sides of the angular range and the arcs at both ends
                // of the stretch. The parameters are put in rising order before the trim.
                double t0 = s.m_sStart.m_dParameters[0], t1 = s.m_sEnd.m_dParameters[0];
                if (t0 > t1) {
                    double const swap = t0;
                    t0 = t1;
                    t1 = swap;
                }
                GkTsectCurveType const bandType = overlap.kind == 1 ? 5 : 3;
                double const sides[2] = {R.GetMin(), R.GetMin() + R.GetLength()};
                for (int side = 0; side < (proper ? 2 : 1); ++side) {
                    GkBSplineCurve* piece = nullptr;
                    status = one.CreateGeneratorFromAngle(context, sides[side], piece);
                    if (status == 1000 && !piece)
                        status = 1006;
                    GkExtent1d span(t0, t1);
                    if (status == 1000)
                        status = piece->Trim(span);
                    if (status != 1000) {
                        delete piece;
                        GK_REPORT(status);
                        return status;
                    }
                    curves.Add(piece);
                    types.Add(bandType);
                }
                if (!proper)
                    continue;
                double const at[2] = {t0, t1};
                for (int end = 0; end < 2; ++end) {
                    GkBSplineCurve* circle = nullptr;
                    double radius = 0.0;
                    GkVector3d centre;
                    status = one.CreateDirectrixAtGeneratorParam(context, at[end], circle, radius, centre);
                    if (status == 1000 && !circle)
                        status = 1006;
                    if (status != 1000) {
                        delete circle;
                        if (end == 1)
                            break; // the far end is left out; the other solutions go on
                        GK_REPORT(status);
                        return status;
                    }
                    // An end on the axis keeps the point curve it was given. Any other end is made
                    // again over the common range, for the same reason as at a single crossing.
                    if (radius >= 1e-12) {
                        delete circle;
                        circle = nullptr;
                        status = my_range_arc(context, *one.GetPosition(), R, centre, radius, circle);
                        if (status != 1000)
                            return status;
                    }
                    curves.Add(circle);
                    types.Add(5);
                }
            }
        }
    }
    return 1000;
}

} // namespace

long GkSurfOfRevolution::IntersectWithCone(const GkContext& context, const GkExtent2d& uvBox, const GkCone& cone,
                                           const GkExtent2d& coneBox, const int* useEdges, const double* tolerance,
                                           const double* angle, int& fallback, GkTA<GkCurve*>* curves,
                                           GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                           GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    // The method compares the two profiles in one half-plane, so a profile out of that plane rules
    // it out. Declining is a success with the flag set, which sends GlobalSurfaceIntersect on to
    // the general method.
    if (!m_bPlanarProfile) {
        my_Decline(fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
        return 1000;
    }
    long const status =
        IntersectWithSurfOfRevolution(context, uvBox, cone, coneBox, useEdges, tolerance, angle, fallback, curves,
                                      uvCurves, otherUVCurves, curveTypes, curveValues);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSurfOfRevolution::IntersectWithSphere(const GkContext& context, const GkExtent2d& uvBox, const GkSphere& sphere,
                                             const GkExtent2d& sphereBox, const int* useEdges, const double* tolerance,
                                             const double* angle, int& fallback, GkTA<GkCurve*>* curves,
                                             GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                             GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    // The same test as for the cone; the sphere's profile then goes through the coaxial method as
    // that of any other surface of revolution.
    if (!m_bPlanarProfile) {
        my_Decline(fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
        return 1000;
    }
    long const status =
        IntersectWithSurfOfRevolution(context, uvBox, sphere, sphereBox, useEdges, tolerance, angle, fallback, curves,
                                      uvCurves, otherUVCurves, curveTypes, curveValues);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSurfOfRevolution::IntersectWithSurfOfRevolution(
    const GkContext& context, const GkExtent2d& uvBox, const GkSurfOfRevolution& other, const GkExtent2d&, const int*,
    const double* tolerance, const double*, int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
    GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    fallback = 0;
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    GkVector3d const z1 = m_Placement.GetZAxis();
    GkAxis2Placement const& frame2 = *other.GetPosition();
    // Both profiles have to be planar and the axes parallel, in either sense. A surface met with
    // itself is left to the general method, because it would coincide everywhere.
    if (!m_bPlanarProfile || !other.GetPlanarProfile() || &other == this || !z1.IsParallelTo(frame2.GetZAxis(), 1e-6)) {
        fallback = 1;
        return 1000;
    }
    double tol = 0.0;
    if (tolerance) {
        tol = *tolerance;
    } else {
        GkExtent3d box;
        long const status = CalculateBoundingBox(uvBox, &box, nullptr, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // Without a given tolerance one is taken from the size of the surface over its box: a
        // diagonal of 9 gives 1e-6 * 10 = 1e-5.
        tol = 1e-6 * ((box.m_vMax - box.m_vMin).Length() + 1.0);
    }
    double gap = 0.0;
    long status = gkgu_LinePointDistance(m_Placement.GetOrigin(), z1, frame2.GetOrigin(), gap);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The axes have to coincide far more closely than the tolerance of the answer, to within 1e-7
    // for a tolerance of 1e-5. Otherwise the curves would not be circles about a common axis.
    if (gap > tol / 100.0) {
        fallback = 1;
        return 1000;
    }
    GkAngularOverlap overlap;
    status = my_overlap_angular_domains(*this, frame2.GetZAxis(), frame2.GetXAxis(), other.GetStartAngleDeg(),
                                        other.GetEndAngleDeg(), overlap);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Coaxial surfaces with no angle in common get empty lists with the fallback flag still 0.
    // That is a full answer, so the general method is not run.
    if (!overlap.overlap)
        return 1000;
    GkTA<GkTsectCurveType> types(context);
    status = my_intersect_revolution_generators(context, *this, other, overlap, tol, *curves, types);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The lists are kept at equal length, so that an index means the same curve in each of them.
    // This route makes no curves in parameter space, and null entries hold their places.
    for (unsigned long i = 0; i < curves->GetSize(); ++i) {
        if (uvCurves)
            uvCurves->Add(nullptr);
        if (otherUVCurves)
            otherUVCurves->Add(nullptr);
        if (curveTypes)
            curveTypes->Add(i < types.GetSize() ? types[i] : 1);
        if (curveValues)
            curveValues->Add(0.0);
    }
    return 1000;
}

// Moves a surface whose kind keeps sizes of its own. The order is fixed: net, placement, sizes,
// generator, since a remade generator has to come from the new placement and sizes. scaleSizes is
// called without a test and so must not be null, while remakeGenerator may be.
long GkSurfOfRevolution::TransformCanonical(const GkAxis2Placement& placement, const GkVector3d* scale,
                                            void (*scaleSizes)(GkSurfOfRevolution& surface, double factor),
                                            long (*remakeGenerator)(GkSurfOfRevolution& surface,
                                                                    GkBSplineCurve*& generator))
{
    double factor = 1.0;
    if (scale && !(scale->x == 1.0 && scale->y == 1.0 && scale->z == 1.0)) {
        double const tol = 1e-12 * (gkos_Fabs(scale->x) + 1.0);
        if (gkos_Fabs(scale->x - scale->y) >= tol || gkos_Fabs(scale->x - scale->z) >= tol || scale->x <= 0.0) {
            GK_REPORT(1001); // only a uniform, positive scale keeps the surface of its kind
            return 1001;
        }
        factor = scale->x;
    }
    GkContext const* context = GetContext();
    // The context is needed for the new generator and is asked for before anything changes, so
    // this failure leaves the surface as it was.
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    // The canonical data are transformed directly; a net, when there is one,
    // follows through the B-spline surface.
    if (GetQdNurbPointer()) {
        long const status = GkBSplineSurface::Transform(placement, scale);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    GkVector3d origin, xAxis, yAxis;
    placement.TransformPoint(factor * m_Placement.GetOrigin(), origin);
    placement.TransformVector(m_Placement.GetXAxis(), xAxis);
    placement.TransformVector(m_Placement.GetYAxis(), yAxis);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long status = m_Placement.SetCanonical(origin, xAxis, yAxis);
    if (status != 1000)
        GK_REPORT(status);
    scaleSizes(*this, factor);
    GkBSplineCurve* generator = nullptr;
    long const made =
        remakeGenerator ? remakeGenerator(*this, generator) : CreateGeneratorFromAngle(*context, 0.0, generator);
    // The old generator is deleted only when its successor is at hand; a failure keeps it, so the
    // pointer stays valid. The first failing status is the one returned, and the closing
    // notification goes out in any case.
    if (made == 1000) {
        delete m_pGenerator;
        m_pGenerator = generator;
    } else if (status == 1000) {
        status = made;
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}
