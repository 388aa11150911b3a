#include "GkSurfOfRevolution.h"

#include "GkBSplineCurve.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkPlane.h"
#include "GkTArray.h"
#include "GkSphere.h"
#include "GkTorus.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cmath>
#include <cstdio>
#include <new>

// Operations whose bodies come with the surface of revolution's own geometry
// answer 1001 until then, reported from this family.
#define GK_REVOLUTION_PENDING()                                                                                 \
    do {                                                                                                        \
        GK_REPORT(1001);                                                                                        \
        return 1001;                                                                                            \
    } while (0)

namespace {

double const kRevolutionPi = 3.141592653589793;

// An angle in degrees moved by whole turns to the first value not below lo;
// values past hi by less than a turn then stay the nearest of the two ends.
double my_AngleInto(double angle, double lo, double hi)
{
    while (angle < lo - 1e-9)
        angle += 360.0;
    while (angle - 360.0 >= lo - 1e-9)
        angle -= 360.0;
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
    if (self->IsKindOf(15012)) {
        const GkCone* cone = static_cast<const GkCone*>(self);
        double const t = std::tan(cone->GetHalfAngle() * degree);
        point = o + (cone->GetBotRadius() + t * v) * x + v * z;
        derivative = t * x + z;
        return 1000;
    }
    if (self->IsKindOf(15014)) {
        double const r = static_cast<const GkSphere*>(self)->GetRadius();
        double const a = v * degree;
        point = o + (r * std::sin(a)) * x - (r * std::cos(a)) * z;
        derivative = (r * degree) * (std::cos(a) * x + std::sin(a) * z);
        return 1000;
    }
    if (self->IsKindOf(15015)) {
        const GkTorus* torus = static_cast<const GkTorus*>(self);
        double const A = torus->GetMajorRadius(), B = torus->GetMinorRadius();
        double const a = v * degree;
        point = o + (A + B * std::cos(a)) * x + (B * std::sin(a)) * z;
        derivative = (B * degree) * (-std::sin(a) * x + std::cos(a) * z);
        return 1000;
    }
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

GkSurfOfRevolution::GkSurfOfRevolution(GkBSplineCurve* generator, const GkVector3d& origin,
                                       const GkVector3d& xAxis, const GkVector3d& yAxis,
                                       const GkExtent2d& stepDomain, int swapUV)
    : GkBSplineSurface(), m_bMakeNurbsFromGenerator(0), m_pGenerator(generator), m_bPlanarProfile(1),
      m_Placement(), m_STEPDomain(stepDomain), m_bSwapUV(swapUV), m_PolarConversion(GetContext())
{
    if (m_pGenerator) {
        // Is the generator planar, in the plane of the axis and X (normal Y)?
        GkVector3d middle(0.0, 0.0, 0.0);
        long status = m_pGenerator->EvaluatePoint(m_pGenerator->GetNaturalInterval().Evaluate(0.5), middle);
        if (status != 1000)
            GK_REPORT(status);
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
    long const status = m_Placement.SetCanonical(origin, xAxis, yAxis);
    if (status != 1000)
        GK_REPORT(status);
    SetBSplineSurfaceForm(GK_BSPLINE_SURFACE_FORM_REVOLUTION);
}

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
    if (status != 1000 || !copy || !copy->IsKindOf(14033)) {
        delete copy;
        GK_REPORT(1001);
        return;
    }
    m_pGenerator = static_cast<GkBSplineCurve*>(copy);
}

GkSurfOfRevolution::~GkSurfOfRevolution()
{
    delete m_pGenerator;
}

// ---- object protocol ------------------------------------------------------------

long GkSurfOfRevolution::GetType() const
{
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
    return m_pGenerator ? m_pGenerator->IsBounded() : 1;
}

int GkSurfOfRevolution::GetInsideOut() const
{
    return 0;
}

// ---- operations of the surface of revolution's geometry -------------------------

long GkSurfOfRevolution::CreateCanonical(const GkContext&, GkBSplineCurve* generator, const GkVector3d&,
                                         const GkVector3d&, GkSurfOfRevolution*& result)
{
    (void)generator;
    result = nullptr;
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::IsNurbSurfaceSurfOfRevolution(const GkContext&, const GkBSplineSurface*,
                                                       GkSurfOfRevolution*& result, double)
{
    // A recogniser answers only 1 or 0.
    result = nullptr;
    GK_REPORT(1001);
    return 0;
}

long GkSurfOfRevolution::RotationAboutAxisZ(const GkContext&, double, GkSurfOfRevolution*& result) const
{
    result = nullptr;
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::AdjustSTEPUVDomain(const GkExtent2d&)
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::ConvertUVFromSTEPToNURBS(const GkVector2d&, GkVector2d&) const
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::ConvertUVFromNURBSToSTEP(const GkVector2d&, GkVector2d&) const
{
    GK_REVOLUTION_PENDING();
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

long GkSurfOfRevolution::CreateOffsetSurface(const GkContext&, double, double, GkTA<GkSurface*>&) const
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::DropPointFast(const GkExtent2d&, GkSolverOperationType, const GkVector3d&,
                                       const GkVector3d*, double, const double*, GkSolutionRequestedType,
                                       GkSolutionArray&) const
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::EvaluateSTEP(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int, int,
                                      int, GkVector3d* derivs) const
{
    if (uOrder > 1 || vOrder > 1 || !derivs) {
        GK_REPORT(1001);
        return 1001;
    }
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
    derivs[0] = origin + my_TurnAbout(m_Placement, p - origin, q.x);
    if (vOrder >= 1)
        derivs[1] = my_TurnAbout(m_Placement, dp, q.x);
    if (uOrder >= 1) {
        // The turning speed about the axis, valid on every side of it.
        derivs[vOrder + 1] = degree * (z * (derivs[0] - origin));
        if (vOrder >= 1)
            derivs[3] = degree * (z * derivs[1]);
    }
    return 1000;
}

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
    point = origin + my_TurnAbout(m_Placement, p - origin, q.x);
    return 1000;
}

long GkSurfOfRevolution::GlobalPointSolveSTEP(const GkExtent2d&, GkSolverOperationType, const GkVector3d&, double,
                                              const double*, GkSolutionRequestedType, GkSolutionArray&)
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::GlobalSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox,
                                                const GkSurface& other, const GkExtent2d& otherBox, const int* useEdges,
                                                const double* tolerance, const double* angle, GkTA<GkCurve*>* curves,
                                                GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                                GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    int fallback = 1;
    long status = 1000;
    long const type = other.GetType();
    int chosen = 1;
    if (type == 15011)
        status = IntersectWithPlane(context, uvBox, static_cast<const GkPlane&>(other), otherBox, useEdges, tolerance,
                                    angle, fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    else if (type == 15012 || type == 15013)
        status = IntersectWithCone(context, uvBox, static_cast<const GkCone&>(other), otherBox, useEdges, tolerance,
                                   angle, fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    else if (type == 15014)
        status = IntersectWithSphere(context, uvBox, static_cast<const GkSphere&>(other), otherBox, useEdges,
                                     tolerance, angle, fallback, curves, uvCurves, otherUVCurves, curveTypes,
                                     curveValues);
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

long GkSurfOfRevolution::IntersectWithPlane(const GkContext&, const GkExtent2d&, const GkPlane&, const GkExtent2d&, const int*, const double*, const double*, int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    // No closed form here yet: the pair goes to the general intersector.
    my_Decline(fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    return 1000;
}

long GkSurfOfRevolution::SwapUV()
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::Transform(const GkAxis2Placement&, const GkVector3d*)
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::TrimWithDomain(GkExtent2d&)
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::MakeNurb()
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::STEPInversion(const GkExtent2d& domain, const GkVector3d& point, double tolerance,
                                       GkVector2d& uv, GkLocationType& location) const
{
    double const tol = tolerance > 0.0 ? tolerance : 1e-9;
    GkVector3d const origin = m_Placement.GetOrigin();
    GkVector3d const rel = point - origin;
    double const x = rel.Dot(m_Placement.GetXAxis());
    double const y = rel.Dot(m_Placement.GetYAxis());
    double const z = rel.Dot(m_Placement.GetZAxis());
    double const rho = gkos_Sqrt(x * x + y * y);
    int const onAxis = rho < tol ? 1 : 0;
    double u = onAxis ? domain.m_vMin.x : my_AngleInto(std::atan2(y, x) * 180.0 / kRevolutionPi, domain.m_vMin.x,
                                                       domain.m_vMax.x);
    double v = 0.0;
    int vClosed = 0;
    if (IsKindOf(15014)) {
        // Latitude from the equator, the sphere's STEP v.
        v = std::atan2(z, rho) * 180.0 / kRevolutionPi;
    } else if (IsKindOf(15015)) {
        double const major = static_cast<const GkTorus*>(this)->GetMajorRadius();
        v = my_AngleInto(std::atan2(z, rho - major) * 180.0 / kRevolutionPi, domain.m_vMin.y, domain.m_vMax.y);
        vClosed = domain.m_vMax.y - domain.m_vMin.y >= 360.0 - 1e-9 ? 1 : 0;
    } else {
        if (!m_pGenerator) {
            GK_REPORT(1001);
            return 1001;
        }
        // Turn the point back into the generator's half-plane and invert there.
        GkVector3d const back = origin + my_TurnAbout(m_Placement, rel, -u);
        long const status = m_pGenerator->STEPInversion(back, v);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    uv = GkVector2d(u, v);
    int const uClosed = domain.m_vMax.x - domain.m_vMin.x >= 360.0 - 1e-9 ? 1 : 0;
    int const uSeam = uClosed && (gkos_Fabs(u - domain.m_vMin.x) < 1e-9 || gkos_Fabs(u - domain.m_vMax.x) < 1e-9);
    int const vSeam = vClosed && (gkos_Fabs(v - domain.m_vMin.y) < 1e-9 || gkos_Fabs(v - domain.m_vMax.y) < 1e-9);
    if (onAxis && !IsKindOf(15015))
        location = 0;
    else if (uSeam && vSeam)
        location = 3;
    else if (uSeam)
        location = 1;
    else if (vSeam)
        location = 2;
    else
        location = 4;
    return 1000;
}

long GkSurfOfRevolution::CreateDirectrixAtGeneratorParam(const GkContext&, double, GkBSplineCurve*& directrix,
                                                         double&, GkVector3d&) const
{
    directrix = nullptr;
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::CreateGeneratorFromAngle(const GkContext&, double, GkBSplineCurve*& generator) const
{
    generator = nullptr;
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::IntersectWithCone(const GkContext&, const GkExtent2d&, const GkCone&, const GkExtent2d&, const int*, const double*, const double*, int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    // No closed form here yet: the pair goes to the general intersector.
    my_Decline(fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    return 1000;
}

long GkSurfOfRevolution::IntersectWithSphere(const GkContext&, const GkExtent2d&, const GkSphere&, const GkExtent2d&, const int*, const double*, const double*, int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    // No closed form here yet: the pair goes to the general intersector.
    my_Decline(fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    return 1000;
}

long GkSurfOfRevolution::IntersectWithSurfOfRevolution(const GkContext&, const GkExtent2d&, const GkSurfOfRevolution&, const GkExtent2d&, const int*, const double*, const double*, int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    // No closed form here yet: the pair goes to the general intersector.
    my_Decline(fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    return 1000;
}

long GkSurfOfRevolution::TransformPointToStartPlane(const GkVector3d&, GkVector3d&, unsigned long&, double*) const
{
    GK_REVOLUTION_PENDING();
}

long GkSurfOfRevolution::TransformCanonical(const GkAxis2Placement& placement, const GkVector3d* scale,
                                            void (*scaleSizes)(GkSurfOfRevolution& surface, double factor))
{
    double factor = 1.0;
    if (scale && !(scale->x == 1.0 && scale->y == 1.0 && scale->z == 1.0)) {
        double const tol = 1e-12 * (gkos_Fabs(scale->x) + 1.0);
        if (gkos_Fabs(scale->x - scale->y) >= tol || gkos_Fabs(scale->x - scale->z) >= tol || scale->x <= 0.0)
            return 1001; // only a uniform, positive scale keeps the surface of its kind
        factor = scale->x;
    }
    GkContext const* context = GetContext();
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
    long const made = CreateGeneratorFromAngle(*context, 0.0, generator);
    if (made == 1000) {
        delete m_pGenerator;
        m_pGenerator = generator;
    } else if (status == 1000) {
        status = made;
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}
