#include "GkSphere.h"

#include "GkAnalyticTsect.h"
#include "GkBSplineCurve.h"
#include "GkCircle.h"
#include "GkCone.h"
#include "GkExtent3d.h"
#include "GkLine.h"
#include "GkPlane.h"
#include "GkTArray.h"
#include "gkos_math.h"
#include "GkContext.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdio>

namespace {

double const kSpherePi = 3.141592653589793;

} // namespace

// Operations whose bodies come with the sphere's own geometry answer 1001
// until then, reported from this family.
#define GK_SPHERE_PENDING()                                                                                     \
    do {                                                                                                        \
        GK_REPORT(1001);                                                                                        \
        return 1001;                                                                                            \
    } while (0)

GkSphere::GkSphere(const GkVector3d& centre, const GkVector3d& xAxis, const GkVector3d& yAxis,
                   const GkExtent2d& stepDomain, double radius, int swapUV, int insideOut,
                   int makeNurbsFromGenerator)
    : GkSurfOfRevolution(nullptr, centre, xAxis, yAxis, stepDomain, swapUV), m_dRadius(radius),
      m_bInsideOut(insideOut)
{
    m_bMakeNurbsFromGenerator = makeNurbsFromGenerator;
    GK_ASSERT(stepDomain.m_vMin.x >= 0.0 && stepDomain.m_vMax.x <= 360.0);
    GK_ASSERT(stepDomain.m_vMin.y >= -90.0 && stepDomain.m_vMax.y <= 90.0);
    // The stored domain keeps the profile's own angle: latitude + 90.
    long status = m_STEPDomain.SetMinMax(GkVector2d(stepDomain.m_vMin.x, stepDomain.m_vMin.y + 90.0),
                                         GkVector2d(stepDomain.m_vMax.x, stepDomain.m_vMax.y + 90.0));
    if (status != 1000)
        GK_REPORT(status);
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return;
    }
    GkBSplineCurve* profile = nullptr;
    if (CreateGeneratorFromAngle(*context, 0.0, profile) != 1000) {
        GK_REPORT(1001);
        return;
    }
    m_pGenerator = profile;
}

GkSphere::GkSphere(const GkSphere& other)
    : GkSurfOfRevolution(other), m_dRadius(other.m_dRadius), m_bInsideOut(other.m_bInsideOut)
{
}

GkSphere::~GkSphere() {}

long GkSphere::GetType() const
{
    return 15014;
}

int GkSphere::IsKindOf(long id) const
{
    return id == 15014 ? 1 : GkSurfOfRevolution::IsKindOf(id);
}

void GkSphere::Dump() const
{
    char text[256];
    snprintf(text, sizeof text, "\nGkSphere = Radius = %16.16lf, Swap UV = %1d, Transform - \n", m_dRadius,
             m_bSwapUV);
    gkos_WriteBuffer(text);
    m_Placement.Dump();
    GkSurfOfRevolution::Dump();
}

long GkSphere::GetCanonical(GkAxis2Placement& placement, double& radius) const
{
    placement = m_Placement;
    radius = m_dRadius;
    return 1000;
}

GkExtent2d GkSphere::GetSTEPUVDomain() const
{
    GkExtent2d domain = m_STEPDomain;
    domain.m_vMin.y -= 90.0;
    domain.m_vMax.y -= 90.0;
    return domain;
}

int GkSphere::GetInsideOut() const
{
    return m_bInsideOut;
}

long GkSphere::AdjustSTEPUVDomain(const GkExtent2d&)
{
    GK_SPHERE_PENDING();
}

long GkSphere::Copy(const GkContext& context, GkSurface*& copy) const
{
    copy = new (context) GkSphere(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkSphere::CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                   GkTA<GkSurface*>& results) const
{
    results.ReSet();
    double const tol = tolerance > 0.0 ? tolerance : 1e-6 * (m_dRadius + 1.0);
    // An inside-out sphere offsets towards its centre.
    double const d = m_bInsideOut ? -distance : distance;
    double const radius = m_dRadius + d;
    if (radius < tol)
        return 1000; // the offset collapses or turns inside out: no surface
    // The offset of a sphere is the concentric sphere over the same domain.
    GkSphere* sphere = new (context) GkSphere(m_Placement.GetOrigin(), m_Placement.GetXAxis(),
                                              m_Placement.GetYAxis(), GetSTEPUVDomain(), radius, m_bSwapUV,
                                              m_bInsideOut, m_bMakeNurbsFromGenerator);
    if (!sphere) {
        GK_REPORT(1006);
        return 1006;
    }
    results.Add(sphere);
    return 1000;
}

long GkSphere::CreateSilhouetteCurves(const GkContext&, const GkExtent2d&, const GkVector3d&, int, const double*, const double*, GkTA<GkCurve*>*, GkTA<GkCurve*>*) const
{
    GK_SPHERE_PENDING();
}

long GkSphere::EvaluateSTEP(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                            int triangular, GkVector3d* derivs) const
{
    if (uOrder > 1 || vOrder > 1) {
        GK_REPORT(1001);
        return 1001;
    }
    GkExtent2d const domain = GetSTEPUVDomain();
    GkVector2d q = uv;
    if (!domain.ContainsPoint2d(q, 1e-12))
        q = domain.ClampPoint2d(q);
    long const status =
        GkSurfOfRevolution::EvaluateSTEP(GkVector2d(q.x, q.y + 90.0), uOrder, vOrder, sideU, sideV, triangular, derivs);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSphere::EvaluateSTEPPoint(const GkVector2d& stepUV, GkVector3d& point) const
{
    long const status = GkSurfOfRevolution::EvaluateSTEPPoint(GkVector2d(stepUV.x, stepUV.y + 90.0), point);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSphere::GlobalPointSolveSTEP(const GkExtent2d&, GkSolverOperationType, const GkVector3d&, double, const double*, GkSolutionRequestedType, GkSolutionArray&)
{
    GK_SPHERE_PENDING();
}

long GkSphere::GlobalSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox, const GkSurface& other,
                                      const GkExtent2d& otherBox, const int* useEdges, const double* tolerance,
                                      const double* angle, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                      GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                      GkTA<double>* curveValues) const
{
    int fallback = 1;
    long status = 1000;
    long const type = other.GetType();
    int const swapped[2] = {useEdges ? useEdges[1] : 0, useEdges ? useEdges[0] : 0};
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
        status = static_cast<const GkSurfOfRevolution&>(other).IntersectWithSphere(
            context, otherBox, *this, uvBox, swapped, tolerance, angle, fallback, curves, otherUVCurves, uvCurves,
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

long GkSphere::IntersectWithPlane(const GkContext& context, const GkExtent2d& uvBox, const GkPlane& other, const GkExtent2d& otherBox, const int* useEdges, const double* tolerance, const double* angle, int& count, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    (void)useEdges, (void)angle, (void)uvBox, (void)otherBox;
    count = 0;
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    double const tol = tolerance ? *tolerance : 1e-6;
    GkAxis2Placement const& frame = *other.GetPosition();
    GkVector3d const n = frame.GetZAxis();
    GkVector3d const c = m_Placement.GetOrigin();
    double const signedDistance = (c - frame.GetOrigin()).Dot(n);
    GkVector3d const foot = c - signedDistance * n;
    double const delta = gkos_Fabs(signedDistance);
    if (delta > m_dRadius + tol)
        return 1000;
    if (other.IsBounded()) {
        GkExtent3d planeBox;
        long const status = other.CalculateClosedFormBox(otherBox, planeBox);
        if (status != 1000)
            return 1000; // the plane's domain misses its rectangle: nothing of it takes part
        if (planeBox.MinimumDistance(GkExtent3d(c)) > m_dRadius + tol)
            return 1000;
    }
    GkCurve* curve = nullptr;
    GkTsectCurveType type = 1;
    double value = 0.0;
    if (delta > m_dRadius - tol) {
        curve = my_PointCurve(context, foot);
        type = 0;
        value = gkos_Fabs(delta - m_dRadius);
    } else {
        double const rho = gkos_Sqrt(m_dRadius * m_dRadius - delta * delta);
        curve = new (context) GkCircle(foot, frame.GetXAxis(), frame.GetYAxis(), GkExtent1d(0.0, 360.0), rho, 3);
    }
    if (!curve) {
        GK_REPORT(1006);
        return 1006;
    }
    curves->Add(curve);
    my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, type, value);
    return 1000;
}

long GkSphere::SwapUV()
{
    GK_SPHERE_PENDING();
}

long GkSphere::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    return TransformCanonical(placement, scale, [](GkSurfOfRevolution& surface, double factor) {
        static_cast<GkSphere&>(surface).m_dRadius *= factor;
    });
}

long GkSphere::CreateGeneratorFromAngle(const GkContext& context, double angle, GkBSplineCurve*& generator) const
{
    generator = nullptr;
    GkVector3d const c = m_Placement.GetOrigin();
    GkVector3d const z = m_Placement.GetZAxis();
    double const a = angle * kSpherePi / 180.0;
    GkVector3d const x = std::cos(a) * m_Placement.GetXAxis() + std::sin(a) * m_Placement.GetYAxis();
    // The half circle from the south pole (angle 0) over the stored v range.
    GkCircle* circle = new (context) GkCircle(c, GkVector3d(0.0, 0.0, 0.0) - z, x, GkExtent1d(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y),
                                              m_dRadius, 3);
    if (!circle) {
        GK_REPORT(1006);
        return 1006;
    }
    generator = circle;
    return 1000;
}

long GkSphere::IntersectWithCone(const GkContext& context, const GkExtent2d& uvBox, const GkCone& other, const GkExtent2d& otherBox, const int* useEdges, const double* tolerance, const double* angle, int& count, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    (void)useEdges, (void)angle, (void)uvBox, (void)otherBox;
    count = 0;
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    double const tol = tolerance ? *tolerance : 1e-6;
    GkAxis2Placement const& frame = *other.GetPosition();
    GkVector3d const o = frame.GetOrigin(), z = frame.GetZAxis(), x = frame.GetXAxis();
    GkVector3d const c = m_Placement.GetOrigin();
    double const zc = (c - o).Dot(z);
    double const d = ((c - o) - zc * z).Length();
    GkExtent2d const heights = other.GetSTEPUVDomain();
    double const h0 = heights.m_vMin.y, h1 = heights.m_vMax.y;
    double const t = std::tan(other.GetHalfAngle() * kSpherePi / 180.0);
    double const rb = other.GetBotRadius() + t * h0, rt = other.GetBotRadius() + t * h1;
    double const rmax = rb > rt ? rb : rt, rmin = rb > rt ? rt : rb;
    double const R = m_dRadius;
    if (d - tol > R + rmax || rmin > d + tol + R)
        return 1000;
    if (d > tol) {
        count = 1; // the axis misses the centre: left to the general intersector
        return 1000;
    }
    // The profile segment in the half-plane of X, with the centre at height zc:
    // radius r(h) = r0 + t h meets the circle r^2 + (h - zc)^2 = R^2.
    double const r0 = other.GetBotRadius();
    double const qa = 1.0 + t * t, qb = 2.0 * (r0 * t - zc), qc = r0 * r0 + zc * zc - R * R;
    double disc = qb * qb - 4.0 * qa * qc;
    double roots[2];
    int n = 0;
    if (disc > -tol * tol * qa) {
        disc = disc > 0.0 ? gkos_Sqrt(disc) : 0.0;
        roots[n++] = (-qb - disc) / (2.0 * qa);
        if (disc > 1e-12)
            roots[n++] = (-qb + disc) / (2.0 * qa);
    }
    for (int k = 0; k < n; ++k) {
        double h = roots[k];
        if (h > h1 + tol || h < h0 - tol)
            continue;
        h = h > h1 ? h1 : (h < h0 ? h0 : h);
        double const r = r0 + t * h;
        if (r < 1e-12)
            continue; // the circle shrinks to the apex
                GkCurve* circle = new (context)
            GkCircle(o + h * z, x, frame.GetYAxis(), GkExtent1d(heights.m_vMin.x, heights.m_vMax.x), r, 3);
        if (!circle) {
            GK_REPORT(1006);
            return 1006;
        }
        curves->Add(circle);
    }
    my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, 1, 0.0);
    return 1000;
}

long GkSphere::IntersectWithSphere(const GkContext& context, const GkExtent2d& uvBox, const GkSphere& other, const GkExtent2d& otherBox, const int* useEdges, const double* tolerance, const double* angle, int& count, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    (void)useEdges, (void)angle, (void)uvBox, (void)otherBox;
    count = 0;
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    double const tol = tolerance ? *tolerance : 1e-6;
    GkVector3d const c1 = m_Placement.GetOrigin();
    GkVector3d const c2 = other.GetPosition()->GetOrigin();
    double const r1 = m_dRadius, r2 = other.GetRadius();
    GkVector3d d = c2 - c1;
    double const dist = d.Length();
    if (dist > tol + r1 + r2 || gkos_Fabs(r1 - r2) > dist + tol)
        return 1000;
    if (dist < tol) {
        count = 1; // concentric: left to the general intersector
        return 1000;
    }
    GkCurve* curve = nullptr;
    GkTsectCurveType type = 1;
    double value = 0.0;
    if (dist + tol > r1 + r2 || gkos_Fabs(r1 - r2) + tol > dist) {
        double sigma = -1.0;
        if (gkos_Fabs(r1 - r2) + tol > dist) {
            sigma = 1.0;
            if (r2 > r1)
                d = -1.0 * d;
        }
        d = d / dist;
        GkVector3d const p1 = c1 + r1 * d;
        GkVector3d const p2 = c2 + (sigma * r2) * d;
        curve = my_PointCurve(context, p1);
        type = 0;
        value = (p1 - p2).Length();
    } else {
        double const h = (dist * dist + r1 * r1 - r2 * r2) / (2.0 * dist);
        double const r = gkos_Sqrt(r1 * r1 - h * h);
        GkVector3d z, x, y;
        long const status = d.MakeUnitOrthoVectors(nullptr, z, x, y);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        curve = new (context) GkCircle(c1 + h * z, x, y, GkExtent1d(0.0, 360.0), r, 3);
    }
    if (!curve) {
        GK_REPORT(1006);
        return 1006;
    }
    curves->Add(curve);
    my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, type, value);
    return 1000;
}

long GkSphere::CreateDirectrixFromPoint(const GkContext& context, const GkVector3d& point,
                                        GkBSplineCurve*& directrix) const
{
    directrix = nullptr;
    GkVector3d const c = m_Placement.GetOrigin(), z = m_Placement.GetZAxis();
    double const along = (point - c).Dot(z);
    // The point's angle from the south pole, in the stored domain's terms.
    double const rel = m_dRadius > 0.0 ? along / m_dRadius : 0.0;
    double const polar = std::acos(rel > 1.0 ? 1.0 : (rel < -1.0 ? -1.0 : rel)) * 180.0 / kSpherePi;
    double const fromSouth = 180.0 - polar;
    if (fromSouth < m_STEPDomain.m_vMin.y - 1e-9 || fromSouth > m_STEPDomain.m_vMax.y + 1e-9) {
        GK_REPORT(1001);
        return 1001;
    }
    GkVector3d const foot = c + along * z;
    double const r = (point - foot).Length();
    if (r < 1e-12) {
        GK_REPORT(1007);
        return 1007; // a pole has no parallel
    }
    directrix = new (context)
        GkCircle(foot, m_Placement.GetXAxis(), m_Placement.GetYAxis(),
                 GkExtent1d(m_STEPDomain.m_vMin.x, m_STEPDomain.m_vMax.x), r, 3);
    if (!directrix) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkSphere::CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, double radius,
                               GkSphere*& result)
{
    result = new (context) GkSphere(placement.GetOrigin(), placement.GetXAxis(), placement.GetYAxis(),
                                    GkExtent2d(GkVector2d(0.0, -90.0), GkVector2d(360.0, 90.0)), radius, 0, 0, 0);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    long const status = result->MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSphere::IsNurbSurfaceSphere(const GkContext&, const GkBSplineSurface*, GkSphere*&, double)
{
    GK_REPORT(1001);
    return 0;
}

long GkSphere::RotationAboutAxisX(const GkContext&, double, GkSphere*&) const
{
    GK_SPHERE_PENDING();
}

long GkSphere::RotationAboutAxisY(const GkContext&, double, GkSphere*&) const
{
    GK_SPHERE_PENDING();
}

long GkSphere::RotationAboutAxisZ(const GkContext&, double, GkSphere*&) const
{
    GK_SPHERE_PENDING();
}
