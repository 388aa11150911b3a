// Rolling-ball blend supports: the point where a ball centred on the spine
// touches a curve, a surface, a sphere, a plane, a cylinder, a torus, a
// degenerate torus or another blend; and the spine's own evaluations.

#include "QxKalyxMathInternal.h"

#include "GkBSplineCurve.h"
#include "GkExtent1d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "spx.h"
#include "spx/util.h"

#include <cmath>

namespace {

// Answers, for different kinds of support, whether a ball at a given centre has a contact and
// where. The supports with a local frame move the centre into it, find the matching point there
// and map it back; the curve, surface and blend supports search instead. The
// GetSupportIntersection methods clear found first and set it after the contact is written, and a
// plain miss returns 1000. The torus helpers and spine evaluations at the end serve these
// supports, and EvaluateSpine also the skeleton.
point my_Point(GkVector3d const& v)
{
    return QxMakePoint(v.x, v.y, v.z);
}

GkVector3d my_Vector(point const& p)
{
    return GkVector3d(p.x, p.y, p.z);
}

GkVector3d my_Global(QxCoordinateSystem const& system, double x, double y, double z)
{
    point p;
    system.LocalToGlobal(x, y, z, p);
    return my_Vector(p);
}

} // namespace

QxBlendSupportBase::~QxBlendSupportBase() {}

// ---- a curve -------------------------------------------------------------------------------------

QxBlendSupportCurve::QxBlendSupportCurve(GkBSplineCurve const* curve, double radius)
    : m_pCurve(const_cast<GkBSplineCurve*>(curve)), m_dRadius(radius)
{
}

QxBlendSupportCurve::~QxBlendSupportCurve()
{
    // The support owns the curve although the constructor takes it as const, so the caller must
    // not delete it as well.
    delete m_pCurve;
}

long QxBlendSupportCurve::GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction,
                                                 double tolerance, bool& found, GkVector3d& contact) const
{
    found = false;
    GkVector3d const P = centre;
    GkVector3d D = direction;
    QXMATH_CHECK(D.Unitize());
    // The plane through the ball centre at right angles to the spine is D . q + constant = 0:
    // centre (0, 0, 5) and D = (0, 0, 1) give -5. D is unitized first so that the equation
    // measures lengths.
    double const constant = -P.Dot(D);
    GkExtent1d const interval = m_pCurve->GetNaturalInterval();
    GkSolution room[16];
    GkSolutionArray crossings(16, room);
    QXMATH_CHECK(m_pCurve->GlobalPropertyAnalysis(interval, GK_CURVE_PROPERTY_PLANE_CROSSING, &constant, &D, tolerance,
                                                  crossings));
    // A crossing lost to a tight tolerance gets a second try with ten times the value.
    if (crossings.GetSize() == 0)
        QXMATH_CHECK(m_pCurve->GlobalPropertyAnalysis(interval, GK_CURVE_PROPERTY_PLANE_CROSSING, &constant, &D,
                                                      10.0 * tolerance, crossings));
    if (crossings.GetSize() != 0) {
        double best = 1e20;
        for (unsigned long i = 0; i < crossings.GetSize(); ++i) {
            GkVector3d q;
            QXMATH_CHECK(m_pCurve->EvaluatePoint(crossings[i].m_sStart.m_dParameters[0], q));
            // The curve may cross the plane several times; the crossing whose distance from the
            // centre is closest to the ball radius wins. With radius 2, crossings at distances
            // 2.01 and 7 miss by 0.01 and 5, so the first is taken.
            double const miss = std::fabs((q - P).Length() - m_dRadius);
            if (miss < best) {
                best = miss;
                contact = q;
            }
        }
        found = true;
        return 1000;
    }
    // No crossing: an end of the curve close to the plane stands in for it.
    QxCoordinateSystem system;
    QXMATH_CHECK(system.SetSystemNormal(my_Point(P), my_Point(D)));
    double const ends[2] = {interval.GetMin(), interval.GetMax()};
    // The start of the curve is tried before its end, and the first one within 50 tolerances of
    // the plane is accepted.
    for (double t : ends) {
        GkVector3d at[2];
        QXMATH_CHECK(m_pCurve->Evaluate(t, 1, 1, at));
        point flat;
        system.ProjectToXYPlane(my_Point(at[0]), flat);
        if (50.0 * tolerance > (my_Vector(flat) - at[0]).Length()) {
            contact = at[0];
            found = true;
            return 1000;
        }
    }
    return 1000;
}

unsigned int QxBlendSupportCurve::EstimateSamplesNeeded() const
{
    unsigned long const n = 2 * m_pCurve->GetNumberControlPoints();
    return n > 15 ? (unsigned int)n : 15u;
}

long QxBlendSupportCurve::DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>&) const
{
    curves.Add(m_pCurve);
    return 1000;
}

// ---- a general surface ----------------------------------------------------------------------------

QxBlendSupportSurface::QxBlendSupportSurface(GkSurface const* surface, GkSurface const* offsetSurface, double radius,
                                             double fitTolerance)
    : m_pSurface(const_cast<GkSurface*>(surface)), m_pOffsetSurface(const_cast<GkSurface*>(offsetSurface)),
      m_dRadius(radius), m_dFitTolerance(fitTolerance)
{
}

QxBlendSupportSurface::~QxBlendSupportSurface()
{
    delete m_pSurface;
    delete m_pOffsetSurface;
}

long QxBlendSupportSurface::GetSupportIntersection(GkVector3d const& centre, GkVector3d const&, double tolerance,
                                                   bool& found, GkVector3d& contact) const
{
    found = false;
    // Without its offset the support cannot place the ball: no contact.
    if (!m_pOffsetSurface)
        return 1000;
    bool dropped = false;
    GkVector3d uvw;
    double distance = 0.0;
    // The ball centre is dropped on the offset surface and the parameters found there are used on
    // the support itself, so both surfaces must share one parameterization.
    QXMATH_CHECK(QxDropPoint(m_pOffsetSurface, centre, tolerance, dropped, uvw, distance));
    if (!dropped)
        return 1000;
    GkVector2d const uv(uvw.x, uvw.y);
    double const limit = std::fmax(10.0 * m_dFitTolerance, 15.0 * tolerance);
    // Beyond the limit a drop still counts if it lies inside the domain and is no further than a
    // tenth of the radius. With both tolerances 0.001 and radius 2 the limit is 0.015: a distance
    // of 0.1 passes in the interior but not on the boundary, and 0.3 fails in both.
    if (distance > limit &&
        (m_pOffsetSurface->GetNaturalUVDomain().IsPoint2dOnBoundary(uv, 1e-6) || distance > m_dRadius / 10.0))
        return 1000;
    QXMATH_CHECK(m_pSurface->EvaluatePoint(uv, contact));
    found = true;
    return 1000;
}

unsigned int QxBlendSupportSurface::EstimateSamplesNeeded() const
{
    return ::EstimateSamplesNeeded(m_pSurface);
}

long QxBlendSupportSurface::DumpForDebuggingOutput(GkTA<GkCurve*>&, GkTA<GkSurface*>& surfaces) const
{
    surfaces.Add(m_pSurface);
    surfaces.Add(m_pOffsetSurface);
    return 1000;
}

// ---- a sphere ----------------------------------------------------------------------------------------

QxBlendSupportSphere::QxBlendSupportSphere(GkVector3d const& centre, double radius, double offset)
    : m_sCentre(centre), m_dRadius(radius), m_dOffset(offset)
{
}

QxBlendSupportSphere::~QxBlendSupportSphere() {}

long QxBlendSupportSphere::GetSupportIntersection(GkVector3d const& centre, GkVector3d const&, double, bool& found,
                                                  GkVector3d& contact) const
{
    found = false;
    GkVector3d v = centre - m_sCentre;
    QXMATH_CHECK(v.Unitize());
    // The contact lies on the ray from the sphere's centre through the ball's centre, whether the
    // ball is inside or outside: with radius 5, a ball centred 7 away touches 5 away along that
    // ray.
    contact = m_sCentre + v * m_dRadius;
    found = true;
    return 1000;
}

long QxBlendSupportSphere::DumpForDebuggingOutput(GkTA<GkCurve*>&, GkTA<GkSurface*>&) const
{
    return 1000;
}

// ---- surfaces given by a local frame ---------------------------------------------------------------

QxBlendSupportSystemSurface::QxBlendSupportSystemSurface(QxCoordinateSystem const& system)
    : m_System(system), m_pToLocal(nullptr)
{
    // A constructor has no status to return, so a failed transform is kept as a null pointer,
    // which GetLocalCoordinates reports as 1001. The matrix is obtained through the member
    // workspace, and the destructor does not delete it.
    if (m_System.GlobalToLocalTransform(m_Workspace(), m_pToLocal) != 1000)
        m_pToLocal = nullptr;
}

QxBlendSupportSystemSurface::~QxBlendSupportSystemSurface() {}

long QxBlendSupportSystemSurface::DumpForDebuggingOutput(GkTA<GkCurve*>&, GkTA<GkSurface*>&) const
{
    return 1000;
}

long QxBlendSupportSystemSurface::GetLocalCoordinates(GkVector3d const& where, double& x, double& y, double& z) const
{
    if (!m_pToLocal)
        QXMATH_FAIL(1001);
    point local;
    A_trapoi(my_Point(where), m_pToLocal, &local);
    x = local.x;
    y = local.y;
    z = local.z;
    return 1000;
}

long QxBlendSupportPlane::GetSupportIntersection(GkVector3d const& centre, GkVector3d const&, double, bool& found,
                                                 GkVector3d& contact) const
{
    found = false;
    double x = 0.0, y = 0.0, z = 0.0;
    QXMATH_CHECK(GetLocalCoordinates(centre, x, y, z));
    // Setting local z to 0 projects the centre on the plane: (3, 4, 2) gives (3, 4, 0).
    contact = my_Global(GetSystem(), x, y, 0.0);
    found = true;
    return 1000;
}

long QxBlendSupportCylinder::GetSupportIntersection(GkVector3d const& centre, GkVector3d const&, double, bool& found,
                                                    GkVector3d& contact) const
{
    found = false;
    double x = 0.0, y = 0.0, z = 0.0;
    QXMATH_CHECK(GetLocalCoordinates(centre, x, y, z));
    double const a = std::atan2(y, x);
    // Angle and height are kept and the distance from the axis becomes the radius: local (3, 4, 7)
    // with radius 10 gives (6, 8, 7).
    contact = my_Global(GetSystem(), m_dRadius * std::cos(a), m_dRadius * std::sin(a), z);
    found = true;
    return 1000;
}

long QxBlendSupportTorus::GetSupportIntersection(GkVector3d const& centre, GkVector3d const&, double, bool& found,
                                                 GkVector3d& contact) const
{
    found = false;
    double x = 0.0, y = 0.0, z = 0.0;
    QXMATH_CHECK(GetLocalCoordinates(centre, x, y, z));
    double u = 0.0, v = 0.0;
    CalculateTorusUV(m_dMajor, m_dMinor, x, y, z, u, v);
    contact = CalculateTorus3d(GetSystem(), m_dMajor, m_dMinor, u, v);
    found = true;
    return 1000;
}

long QxBlendSupportDegenerateTorus::GetSupportIntersection(GkVector3d const& centre, GkVector3d const&, double,
                                                           bool& found, GkVector3d& contact) const
{
    found = false;
    double x = 0.0, y = 0.0, z = 0.0;
    QXMATH_CHECK(GetLocalCoordinates(centre, x, y, z));
    double uo = 0.0, vo = 0.0, ui = 0.0, vi = 0.0;
    CalculateTorusUV(m_dMajor, m_dMinor, x, y, z, uo, vo);
    CalculateInnerTorusUV(m_dMajor, m_dMinor, x, y, z, ui, vi);
    // Both sheets offer a candidate, evaluated at the minor radius plus the signed offset, where
    // the ball centre is expected. The closer one decides which parameters are used for the
    // contact at the minor radius itself; on a tie the inner sheet is taken.
    double const reach = m_dMinor + m_dOffset;
    GkVector3d const Qo = CalculateTorus3d(GetSystem(), m_dMajor, reach, uo, vo);
    GkVector3d const Qi = CalculateTorus3d(GetSystem(), m_dMajor, reach, ui, vi);
    bool const outer = (Qo - centre).Length() < (Qi - centre).Length();
    contact = CalculateTorus3d(GetSystem(), m_dMajor, m_dMinor, outer ? uo : ui, outer ? vo : vi);
    found = true;
    return 1000;
}

long QxBlendSupportDegenerateTorus::CheckOffsetOrientation(GkVector3d const& point, double tolerance, bool& found,
                                                           bool& flipped)
{
    found = false;
    double x = 0.0, y = 0.0, z = 0.0;
    QXMATH_CHECK(GetLocalCoordinates(point, x, y, z));
    double uo = 0.0, vo = 0.0, ui = 0.0, vi = 0.0;
    CalculateTorusUV(m_dMajor, m_dMinor, x, y, z, uo, vo);
    CalculateInnerTorusUV(m_dMajor, m_dMinor, x, y, z, ui, vi);
    double const far = m_dMinor + m_dOffset, near = m_dMinor - m_dOffset;
    double const distances[4] = {
        (CalculateTorus3d(GetSystem(), m_dMajor, far, uo, vo) - point).Length(),
        (CalculateTorus3d(GetSystem(), m_dMajor, far, ui, vi) - point).Length(),
        (CalculateTorus3d(GetSystem(), m_dMajor, near, uo, vo) - point).Length(),
        (CalculateTorus3d(GetSystem(), m_dMajor, near, ui, vi) - point).Length(),
    };
    int count = 0, last = -1;
    // The wider limit is tried just when the strict one matches nothing. More than one match is
    // ambiguous and, like none, returns 1000 with found false and flipped unwritten.
    for (double const limit : {tolerance, 15.0 * tolerance}) {
        for (int i = 0; i < 4; ++i)
            if (distances[i] < limit) {
                ++count;
                last = i;
            }
        if (count != 0)
            break;
    }
    if (count != 1)
        return 1000;
    flipped = last % 2 == 1;
    if (flipped)
        m_dOffset = -m_dOffset;
    found = true;
    return 1000;
}

// ---- another blend ----------------------------------------------------------------------------------

QxBlendSupportBlendSurface::QxBlendSupportBlendSurface(GkBSplineCurve const* spine, double radius, double offset)
    : m_pSpine(const_cast<GkBSplineCurve*>(spine)), m_dRadius(radius), m_dOffset(offset)
{
}

QxBlendSupportBlendSurface::~QxBlendSupportBlendSurface()
{
    delete m_pSpine;
}

long QxBlendSupportBlendSurface::GetSupportIntersection(GkVector3d const& centre, GkVector3d const&, double,
                                                        bool& found, GkVector3d& contact) const
{
    found = false;
    GkVector3d F, tangent;
    // A failed search for the spine point counts as no contact, not as an error.
    if (FindSpinePlane(m_pSpine, centre, F, tangent) != 1000)
        return 1000;
    GkVector3d b = F - centre;
    QXMATH_CHECK(b.Unitize());
    // The line through the centre and the spine point meets the ball there twice, at B on the
    // centre's side and at A beyond. The one whose distance from the centre is closer to the
    // offset wins: with the spine point 5 away, radius 3 and offset 2, B is 2 away and A 8, so B
    // is taken.
    GkVector3d const A = F + b * m_dRadius, B = F - b * m_dRadius;
    contact = std::fabs((centre - B).Length() - m_dOffset) > std::fabs((centre - A).Length() - m_dOffset) ? A : B;
    found = true;
    return 1000;
}

unsigned int QxBlendSupportBlendSurface::EstimateSamplesNeeded() const
{
    unsigned long const n = 4 * m_pSpine->GetNumberControlPoints();
    return n > 15 ? (unsigned int)n : 15u;
}

long QxBlendSupportBlendSurface::DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>&) const
{
    curves.Add(m_pSpine);
    return 1000;
}

// ---- tori and spines ---------------------------------------------------------------------------------

namespace {

// The meridian angle of a local point in the half-plane at angle u.
double my_MeridianAngle(double R, double x, double y, double z, double u)
{
    // Recovers the signed distance along direction u, less R. Dividing by the cosine when its size
    // is above 0.5 and by the sine otherwise avoids a divisor near zero, since the sine is then at
    // least about 0.866 in size.
    double const rho = std::fabs(std::cos(u)) > 0.5 ? x / std::cos(u) - R : y / std::sin(u) - R;
    return std::atan2(z, rho);
}

} // namespace

void CalculateTorusUV(double R, double, double x, double y, double z, double& u, double& v)
{
    u = std::atan2(y, x);
    v = my_MeridianAngle(R, x, y, z, u);
}

void CalculateInnerTorusUV(double R, double, double x, double y, double z, double& u, double& v)
{
    // Uses the half-plane opposite to CalculateTorusUV, which makes the distance along u negative
    // and leads to the inner sheet. For R = 1 and (3, 0, 0) the tube angle is atan2(0, -4), which
    // is pi.
    u = std::atan2(-y, -x);
    v = my_MeridianAngle(R, x, y, z, u);
}

GkVector3d CalculateTorus3d(QxCoordinateSystem const& system, double R, double r, double u, double v)
{
    // This can be negative when r exceeds R, which puts the point on the side opposite to u: R =
    // 1, r = 2, u = 0 and v = pi give local (-1, 0, 0).
    double const ring = R + r * std::cos(v);
    return my_Global(system, ring * std::cos(u), ring * std::sin(u), r * std::sin(v));
}

long EvaluateSpine(GkBSplineCurve const* spine, double t, GkVector3d& point, GkVector3d& tangent)
{
    GkExtent1d const interval = spine->GetNaturalInterval();
    double const a = interval.GetMin(), b = interval.GetMax();
    // A closed spine wraps by one period, so 1.4 on [0, 1] becomes 0.4, as the intervals from
    // GetBlendInterval need; an open one is held at its end.
    if (t > b)
        t = spine->IsClosed(interval, 0.0) ? t - (b - a) : b;
    GkVector3d at[2];
    QXMATH_CHECK(spine->Evaluate(t, 1, t < (a + b) / 2.0 ? 1 : 0, at));
    point = at[0];
    tangent = at[1];
    return 1000;
}

long FindSpinePlane(GkBSplineCurve const* spine, GkVector3d const& point, GkVector3d& spinePoint, GkVector3d& tangent)
{
    GkExtent1d const interval = spine->GetNaturalInterval();
    // Bisects the spine for the point whose normal plane contains the given point. A negative e
    // means the spine point lies behind it, so s grows. On a straight spine of length 8 with the
    // point at 5, s runs 0.5, 0.75, 0.625 and stops. If e does not get below 1e-8 in size within
    // 35 rounds, the search fails with 1001.
    double s = 0.5, step = 0.25;
    for (int iteration = 0; iteration < 35; ++iteration) {
        GkVector3d on, along;
        QXMATH_CHECK(EvaluateSpine(spine, interval.Evaluate(s), on, along));
        QXMATH_CHECK(along.Unitize());
        double const e = along.Dot(on - point);
        if (std::fabs(e) < 1e-8) {
            spinePoint = on;
            tangent = along;
            return 1000;
        }
        s += e < 0.0 ? step : -step;
        step /= 2.0;
    }
    QXMATH_FAIL(1001);
}
