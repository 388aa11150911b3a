#include "GkSphere.h"
#include "GkBSplineSurfaceInternal.h"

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
#include "gkos_errorInternal.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "my_nurbs_srf.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <typeinfo>

namespace {

double const kSpherePi = 3.141592653589793;

} // namespace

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
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const natural = GetNaturalUVDomain();
    // The meridian of the net at its first longitude, and the distance along
    // the net's normal: a swapped net and an inside-out sphere each turn it
    // towards the centre.
    GkSurfParamType direction = 0;
    double at = natural.m_vMin.x;
    double d = distance;
    if (m_bSwapUV) {
        direction = 1;
        at = natural.m_vMin.y;
        d = -distance;
    }
    if (m_bInsideOut)
        d = -d;
    GkBSplineCurve* meridian = nullptr;
    status = CreateIsoParametricCurve(context, direction, at, tol / 1000.0, meridian, nullptr);
    if (status == 1000 && !meridian)
        status = 1006;
    if (status != 1000) {
        delete meridian;
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropMeridian(meridian);
    GkAxis2Placement arc;
    double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
    if (!meridian->IsArc(5, tol, arc, radius, startAngle, endAngle)) {
        GK_REPORT(1001);
        return 1001;
    }
    radius += d;
    if (gkos_Fabs(radius) < tol || radius < 0.0)
        return 1000; // the offset collapses or turns inside out: no surface
    GkBSplineCurve* profile = nullptr;
    status = GkBSplineCurve::CreateCircleSegment(context, 3, arc, radius, startAngle, endAngle,
                                                 GK_NURB_CIRCLE_QUADRATIC, profile);
    if (status == 1000 && !profile)
        status = 1006;
    if (status != 1000) {
        delete profile;
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropProfile(profile);
    // The offset meridian swept over the longitude range from the first
    // meridian, so that a range not starting at 0 is covered exactly; the
    // offset of a sphere is a surface of revolution, not a sphere.
    double const sweep = m_STEPDomain.m_vMax.x - m_STEPDomain.m_vMin.x;
    GkBSplineSurface* surface = nullptr;
    status = GkBSplineSurface::CreateSurfOfRevolution(context, profile, m_Placement.GetOrigin(),
                                                      m_Placement.GetZAxis(), sweep, surface, m_bSwapUV);
    if (status == 1000 && !surface)
        status = 1006;
    if (status == 1000)
        status = surface->Reparameterize(natural);
    if (status != 1000) {
        delete surface;
        GK_REPORT(status);
        return status;
    }
    results.Add(surface);
    return 1000;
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
        GkExtent2d part;
        if (otherBox.Intersect(other.GetNaturalUVDomain(), part) != 1000)
            return 1000; // the plane's domain misses its rectangle: nothing of it takes part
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


// The profile is made again in the moved placement and keeps the parameters
// of the one it replaces: a recognised sphere's profile runs over the net's
// own latitude parameters, and the point solves read the profile's
// parameters as the net's (a profile back on its arc's own range answered
// points near one pole for every point of a net over other values).
long GkSphere::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    return TransformCanonical(
        placement, scale,
        [](GkSurfOfRevolution& surface, double factor) { static_cast<GkSphere&>(surface).m_dRadius *= factor; },
        [](GkSurfOfRevolution& surface, GkBSplineCurve*& generator) {
            GkSphere& sphere = static_cast<GkSphere&>(surface);
            generator = nullptr;
            long status = sphere.CreateGeneratorFromAngle(*sphere.GetContext(), 0.0, generator);
            if (status == 1000 && !generator)
                status = 1006;
            GkBSplineCurve const* old = sphere.m_pGenerator;
            if (status == 1000 && old) {
                GkExtent1d const range = old->GetNaturalInterval();
                GkExtent1d const natural = generator->GetNaturalInterval();
                if (!(natural.IsContainedBy(range) && range.IsContainedBy(natural)))
                    status = generator->EditParameterization(range);
            }
            if (status != 1000) {
                delete generator;
                generator = nullptr;
                GK_REPORT(status);
            }
            return status;
        });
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
        // The frame MakeUnitOrthoVectors gives the axis without a reference
        // (y across world Y, else world Z; x = y x z), with its roots and
        // reciprocals taken side by side from the centres' offset instead of
        // one after another: the chain of repeated normalisations was most
        // of this section's time. A cross product of two unit vectors at
        // right angles is unit to rounding already.
        double const inverse = 1.0 / dist;
        double const h = 0.5 * (dist * dist + r1 * r1 - r2 * r2) * inverse;
        double const r = gkos_Sqrt(r1 * r1 - h * h);
        GkVector3d const z(d.x * inverse, d.y * inverse, d.z * inverse);
        double across = d.x * d.x + d.z * d.z;
        GkVector3d y(-d.z, 0.0, d.x); // dist (z x Y)
        if (across < 1e-24 * dist * dist) {
            across = d.x * d.x + d.y * d.y;
            y = GkVector3d(d.y, -d.x, 0.0); // dist (z x Z)
        }
        if (!(across >= 1e-24 * dist * dist)) {
            GK_REPORT(1007);
            return 1007;
        }
        y = (1.0 / gkos_Sqrt(across)) * y;
        GkVector3d const x = y * z;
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
    // The net is due rather than built: it is made on first demand. Values
    // that cannot give a net are built (and refused) here, as the caller expects.
    if (radius > 1e-12 && result->m_pGenerator) {
        result->DeferNet();
        return 1000;
    }
    long const status = result->MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}





// ---- domain, point solving, swapping -----------------------------------------------

long GkSphere::AdjustSTEPUVDomain(const GkExtent2d& stepDomain)
{
    GkExtent2d const shifted(GkVector2d(stepDomain.m_vMin.x, stepDomain.m_vMin.y + 90.0),
                             GkVector2d(stepDomain.m_vMax.x, stepDomain.m_vMax.y + 90.0));
    long const status = GkSurfOfRevolution::AdjustSTEPUVDomain(shifted);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSphere::GlobalPointSolveSTEP(const GkExtent2d& domain, GkSolverOperationType operation,
                                    const GkVector3d& point, double accuracy, const double* distance,
                                    GkSolutionRequestedType requested, GkSolutionArray& solutions)
{
    GkExtent2d const shifted(GkVector2d(domain.m_vMin.x, domain.m_vMin.y + 90.0),
                             GkVector2d(domain.m_vMax.x, domain.m_vMax.y + 90.0));
    // The surface of revolution answers through its point inversion, which
    // gives a sphere's latitude already: the answers need no shift back.
    long const status =
        GkSurfOfRevolution::GlobalPointSolveSTEP(shifted, operation, point, accuracy, distance, requested, solutions);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// The canonical data do not depend on the net's direction order: the flag
// turns over and an existing net is exchanged in place (what re-deriving the
// sphere from the swapped net would give).
long GkSphere::SwapUV()
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long status = 1000;
    if (GetQdNurbPointer()) {
        status = GkBSplineSurface::SwapUV();
        if (status != 1000) {
            GK_REPORT(status);
            Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
            return status;
        }
    }
    m_bSwapUV = m_bSwapUV ? 0 : 1;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

// ---- profiles ------------------------------------------------------------------------

long GkSphere::CreateGeneratorFromAngle(const GkContext& context, double angle, GkBSplineCurve*& generator) const
{
    generator = nullptr;
    GkVector3d const c = m_Placement.GetOrigin();
    GkVector3d const z = m_Placement.GetZAxis();
    double const a = angle * kSpherePi / 180.0;
    GkVector3d const x = std::cos(a) * m_Placement.GetXAxis() + std::sin(a) * m_Placement.GetYAxis();
    double const v0 = m_STEPDomain.m_vMin.y, v1 = m_STEPDomain.m_vMax.y;
    // The half circle from the south pole (angle 0) over the stored v range.
    if (!m_bMakeNurbsFromGenerator) {
        GkCircle* circle = new (context) GkCircle(c, GkVector3d(0.0, 0.0, 0.0) - z, x, GkExtent1d(v0, v1), m_dRadius, 3);
        if (!circle) {
            GK_REPORT(1006);
            return 1006;
        }
        generator = circle;
        return 1000;
    }
    GkAxis2Placement frame;
    long status = frame.SetCanonical(c, GkVector3d(0.0, 0.0, 0.0) - z, x);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkBSplineCurve* arc = nullptr;
    status = GkBSplineCurve::CreateCircleSegment(context, 3, frame, m_dRadius, v0, v1, (GkNurbCircleParam)0, arc);
    if (status == 1000 && !arc)
        status = 1006;
    if (status != 1000) {
        delete arc;
        GK_REPORT(status);
        return status;
    }
    if (m_bInsideOut) {
        GkExtent1d reversed;
        // The arc is the caller's once handed out: an exhausted heap in the
        // reversal lets it go.
        try {
            status = arc->ReverseParameterization(arc->GetNaturalInterval(), reversed);
        } catch (...) {
            delete arc;
            throw;
        }
        if (status != 1000) {
            delete arc;
            GK_REPORT(status);
            return status;
        }
    }
    generator = arc;
    return 1000;
}

// ---- rotations -------------------------------------------------------------------------

namespace {

// A new sphere with the placement turned about one of its own axes through
// the centre, the same radius and STEP domain, all flags cleared.
long my_RotatedSphere(const GkContext& context, const GkSphere& sphere, const GkVector3d& axis, double angle,
                      GkSphere*& result)
{
    result = nullptr;
    GkAxis2Placement const& placement = *sphere.GetPosition();
    GkAxis2Placement turn;
    turn.RotateAboutAxisAtPoint(angle * kSpherePi / 180.0, placement.GetOrigin(), axis);
    GkAxis2Placement turned;
    placement.TransformAxis2Placement(turn, turned);
    long status = GkSphere::CreateCanonical(context, turned, sphere.GetRadius(), result);
    if (status == 1000 && result)
        status = result->AdjustSTEPUVDomain(sphere.GetSTEPUVDomain());
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

} // namespace

long GkSphere::RotationAboutAxisX(const GkContext& context, double angle, GkSphere*& result) const
{
    return my_RotatedSphere(context, *this, m_Placement.GetXAxis(), angle, result);
}

long GkSphere::RotationAboutAxisY(const GkContext& context, double angle, GkSphere*& result) const
{
    return my_RotatedSphere(context, *this, m_Placement.GetYAxis(), angle, result);
}

long GkSphere::RotationAboutAxisZ(const GkContext& context, double angle, GkSphere*& result) const
{
    return my_RotatedSphere(context, *this, m_Placement.GetZAxis(), angle, result);
}

// ---- silhouettes -------------------------------------------------------------------------

// For a parallel view the silhouette is the great circle normal to the view.
long GkSphere::CreateSilhouetteCurves(const GkContext& context, const GkExtent2d& domain, const GkVector3d& view,
                                      int perspective, const double* tolerance, const double* angle,
                                      GkTA<GkCurve*>* curves3d, GkTA<GkCurve*>* uvCurves) const
{
    if (perspective) {
        long const status = GkSurface::CreateSilhouetteCurves(context, domain, view, perspective, tolerance, angle,
                                                              curves3d, uvCurves);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    double const tol = tolerance ? *tolerance : 1e-6 * m_dRadius;
    GkVector3d d, e1, e2;
    GkVector3d const reference = m_Placement.GetXAxis();
    long status = view.MakeUnitOrthoVectors(&reference, d, e1, e2);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkAxis2Placement frame;
    status = frame.SetCanonical(m_Placement.GetOrigin(), e1, e2);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkBSplineCurve* circle = nullptr;
    status = GkBSplineCurve::CreateCircleSegment(context, 3, frame, m_dRadius, 0.0, 360.0, (GkNurbCircleParam)0,
                                                 circle);
    if (status == 1000 && !circle)
        status = 1006;
    if (status != 1000) {
        delete circle;
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropCircle(circle);
    GkTA<GkBSplineCurve*> dropped(context);
    double fit = 0.0, gap = 0.0;
    status = DropAndTrimCurve(context, domain, *circle, circle->GetNaturalInterval(), tol, fit, gap, dropped, 1, 1);
    if (status != 1000) {
        for (unsigned long i = 0; i < dropped.GetSize(); ++i)
            delete dropped[i];
        GK_REPORT(status);
        return status;
    }
    if (curves3d) {
        curves3d->ReSet();
        for (unsigned long i = 0; i < dropped.GetSize() && status == 1000; ++i) {
            GkBSplineCurve* lifted = nullptr;
            double deviation = 0.0;
            status = LiftCurve(context, domain, *dropped[i], dropped[i]->GetNaturalInterval(), tol, deviation, lifted,
                               1);
            if (status == 1000 && !lifted)
                status = 1006;
            if (status == 1000)
                curves3d->Add(lifted);
            else
                delete lifted;
        }
    }
    if (status == 1000 && uvCurves) {
        uvCurves->ReSet();
        for (unsigned long i = 0; i < dropped.GetSize(); ++i)
            uvCurves->Add(dropped[i]);
    } else {
        for (unsigned long i = 0; i < dropped.GetSize(); ++i)
            delete dropped[i];
    }
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// ---- recognition -------------------------------------------------------------------------

namespace {

// Whether an iso curve is a net's collapsed row (a pole): every control point
// is the same point to the bit, the weights are positive and the curve's one
// span is long. Such a curve stays at that point to within a few units in the
// last place, and so does its derivative, far below the degeneracy test's
// least tolerance (1e-9 of the point's size): the arc test would turn it down
// as degenerate, and it is not asked.
int my_is_pole_iso(const GkBSplineCurve& iso)
{
    if (typeid(iso) != typeid(GkBSplineCurve))
        return 0;
    curve const* record = static_cast<curve const*>(iso.GetQdNurbPointer());
    if (!record || !record->polygon || !record->knotvector || record->degree < 1 || record->degree > 3)
        return 0;
    cpoint const* points = record->polygon->points;
    int32_t const last = record->polygon->last;
    if (!points || last < 1 || last > 3)
        return 0;
    double const w0 = points[0].w;
    if (!(w0 > 0.0) || !(points[0].z < DBL_MAX))
        return 0;
    double const x = points[0].x / w0, y = points[0].y / w0, z = points[0].z / w0;
    double wMin = w0, wMax = w0;
    for (int32_t i = 1; i <= last; ++i) {
        double const w = points[i].w;
        if (!(w > 0.0) || !(points[i].z < DBL_MAX))
            return 0;
        if (points[i].x / w != x || points[i].y / w != y || points[i].z / w != z)
            return 0;
        wMin = std::min(wMin, w);
        wMax = std::max(wMax, w);
    }
    if (!(wMax <= 4.0 * wMin))
        return 0;
    // One span, clamped: the knots are the two ends, each degree + 1 times.
    knotvector const* knots = record->knotvector;
    if (!knots->knots || knots->last != 2 * record->degree + 1 || last != record->degree)
        return 0;
    double const a = knots->knots[0], b = knots->knots[knots->last];
    for (int32_t i = 0; i <= record->degree; ++i)
        if (knots->knots[i] != a || knots->knots[knots->last - i] != b)
            return 0;
    return b - a >= 1e-2 && b - a <= 1e6 ? 1 : 0;
}

} // namespace

namespace {
thread_local int t_revolvedArcKind = 0;
thread_local const void* t_revolvedArcNet = nullptr;
} // namespace

GkRevolvedArcScope::GkRevolvedArcScope(Kind kind) : m_iOuterKind(t_revolvedArcKind), m_pOuterNet(t_revolvedArcNet)
{
    t_revolvedArcKind = kind;
    t_revolvedArcNet = nullptr;
}

GkRevolvedArcScope::~GkRevolvedArcScope()
{
    t_revolvedArcKind = m_iOuterKind;
    t_revolvedArcNet = m_pOuterNet;
}

int GkRevolvedArcScope::Live(Kind kind) { return t_revolvedArcKind == kind; }

int GkRevolvedArcScope::Covers(const void* record, Kind kind)
{
    return t_revolvedArcKind == kind && record && record == t_revolvedArcNet;
}

GkRevolvedArcScope::Net::Net(const void* record) : m_pOuter(t_revolvedArcNet) { t_revolvedArcNet = record; }

GkRevolvedArcScope::Net::~Net() { t_revolvedArcNet = m_pOuter; }

namespace {

// Whether every iso curve of one direction is a circular arc: the parallel
// flag keeps whether their axes all point the way of the first one, the
// centre flag whether they all turn about its centre. Degenerate iso curves
// (poles) are skipped. The flags only ever fall, so the scan stops once
// neither flag the caller can still use is set: no later curve could make
// the answer a sphere.
long my_test_for_iso_circles(const GkBSplineSurface* net, GkSurfParamType direction, double tol, int needParallel,
                             int needCentre, int& allCircles, int& parallelAxes, int& sameCentre, double& radius,
                             GkExtent1d& angles, GkAxis2Placement& placement)
{
    allCircles = 1;
    parallelAxes = 1;
    sameCentre = 1;
    GkContext const* context = net->GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    // The knot and sample lists of a net are short: they start in rooms on
    // the stack and move to the context's pool only if they outgrow them.
    double knotRoom[32];
    unsigned long multiplicityRoom[32];
    GkTA<double> knots(32, knotRoom, 0);
    GkTA<unsigned long> multiplicities(32, multiplicityRoom, 0);
    knots.SetContext(context);
    multiplicities.SetContext(context);
    long status = net->GetKnots(direction, knots, &multiplicities);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double sampleRoom[96];
    GkTA<double> samples(96, sampleRoom, 0);
    samples.SetContext(context);
    for (unsigned long i = 0; i < knots.GetSize(); ++i) {
        if (i > 0) {
            double const a = knots[i - 1], b = knots[i];
            samples.Add(a + (b - a) / 3.0);
            samples.Add(a + 2.0 * (b - a) / 3.0);
        }
        samples.Add(knots[i]);
    }
    int first = 1;
    // A sphere's own net (see GkRevolvedArcScope): the first comparison
    // leaves standing the one flag the direction's kind keeps.
    int const revolved = GkRevolvedArcScope::Covers(net->GetQdNurbPointer(), GkRevolvedArcScope::kHalfCircle);
    // The first arc's record, when its test reported nothing: a net closed in
    // the other direction gives it again at the last sample, where the test
    // would answer it as it did.
    GkCurveRecordBits firstArc;
    unsigned long const last = samples.GetSize() - 1;
    // The samples are cut one after another into the same record.
    GkIsoCurveSource source(*net, *context, direction);
    for (unsigned long k = 0; k < samples.GetSize(); ++k) {
        GkBSplineCurve* iso = nullptr;
        status = source.Make(samples[k], iso);
        if (status == 1000 && !iso)
            status = 1006;
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkAxis2Placement arc;
        if (k == last && !first && firstArc.Kept() && typeid(*iso) == typeid(GkBSplineCurve) &&
            firstArc.Same(iso->GetQdNurbPointer())) {
            arc = placement;
        } else {
            // The arc test turns a degenerate curve down before anything else
            // and keeps that answer: it tells a pole from a curve that is no
            // arc.
            if (my_is_pole_iso(*iso))
                continue;
            double r = 0.0, a0 = 0.0, a1 = 0.0;
            int degenerate = 0;
            unsigned long const reports = gkos_ReportCount();
            if (!iso->IsArc(5, tol, arc, r, a0, a1, &degenerate)) {
                if (degenerate)
                    continue;
                allCircles = 0;
                return 1000;
            }
            if (first) {
                first = 0;
                radius = r;
                angles = GkExtent1d(a0, a1);
                placement = arc;
                if (gkos_ReportCount() == reports && typeid(*iso) == typeid(GkBSplineCurve))
                    firstArc.Keep(iso->GetQdNurbPointer());
                continue;
            }
        }
        if (arc.GetZAxis().Dot(placement.GetZAxis()) < 0.999999999999)
            parallelAxes = 0;
        if ((arc.GetOrigin() - placement.GetOrigin()).Length() > tol)
            sameCentre = 0;
        if ((!needParallel || !parallelAxes) && (!needCentre || !sameCentre))
            return 1000;
        if (revolved && parallelAxes != sameCentre)
            return 1000;
    }
    return 1000;
}

} // namespace

long GkSphere::IsNurbSurfaceSphere(const GkContext& context, const GkBSplineSurface* surface, GkSphere*& sphere,
                                   double factor)
{
    sphere = nullptr;
    if (!surface || !surface->GetQdNurbPointer())
        return 0;
    // A torus's own net (see GkRevolvedArcScope) is none: the iso curves asked
    // first, its tube's circles, share neither an axis nor a centre.
    if (GkRevolvedArcScope::Covers(surface->GetQdNurbPointer(), GkRevolvedArcScope::kCircleOffAxis))
        return 0;
    if (surface->GetDegree(0) != 2 || surface->GetDegree(1) != 2 || !surface->IsRational())
        return 0;
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkVector3d p0, p1;
    long status = surface->EvaluatePoint(domain.m_vMin, p0);
    if (status == 1000)
        status = surface->EvaluatePoint(domain.m_vMax, p1);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    double const tol = factor * 100.0 * 1e-12 * (p0.GetMaxDimension() + 1.0 + p1.GetMaxDimension());

    int circlesU = 0, parallelU = 0, centreU = 0, circlesV = 0, parallelV = 0, centreV = 0;
    double radiusU = 0.0, radiusV = 0.0;
    GkExtent1d anglesU, anglesV;
    GkAxis2Placement placeU, placeV;
    status = my_test_for_iso_circles(surface, 0, tol, 1, 1, circlesU, parallelU, centreU, radiusU, anglesU, placeU);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    // A sphere's parallels share an axis and its meridians a centre: without
    // either among the u curves, neither pairing below can hold.
    if (!circlesU || (!parallelU && !centreU))
        return 0;
    status = my_test_for_iso_circles(surface, 1, tol, centreU, parallelU, circlesV, parallelV, centreV, radiusV,
                                     anglesV, placeV);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    if (!circlesV)
        return 0;

    double const halfTurn = 180.000000000001;
    GkAxis2Placement parallel, meridian;
    GkExtent1d longitudes;
    double radius = 0.0;
    int swap = 0;
    if (parallelU && centreV && anglesV.GetMax() - anglesV.GetMin() <= halfTurn) {
        parallel = placeU;
        meridian = placeV;
        longitudes = anglesU;
        radius = radiusV;
        swap = 1;
    } else if (centreU && parallelV && anglesU.GetMax() - anglesU.GetMin() <= halfTurn) {
        parallel = placeV;
        meridian = placeU;
        longitudes = anglesV;
        radius = radiusU;
        swap = 0;
    } else {
        return 0;
    }

    GkVector3d const c = meridian.GetOrigin();
    GkVector3d const south = -1.0 * parallel.GetZAxis();
    double a0 = 0.0, a1 = 0.0;
    if (south.AngleBetween(p0 - c, a0) != 1000)
        GK_REPORT(1007);
    if (south.AngleBetween(p1 - c, a1) != 1000)
        GK_REPORT(1007);
    a0 *= 180.0 / kSpherePi;
    a1 *= 180.0 / kSpherePi;
    double vmin = std::min(a0, a1) - 90.0, vmax = std::max(a0, a1) - 90.0;
    if (vmin < -90.0) {
        if (vmin < -90.000001)
            return 0;
        vmin = -90.0;
    }
    if (vmax > 90.0) {
        if (vmax > 90.000001)
            return 0;
        vmax = 90.0;
    }
    GkExtent2d const stepDomain(GkVector2d(longitudes.GetMin(), vmin), GkVector2d(longitudes.GetMax(), vmax));
    int const insideOut = parallel.GetYAxis().Dot(meridian.GetZAxis()) > 0.0 ? 1 : 0;

    GkSphere* made = new (context)
        GkSphere(c, parallel.GetXAxis(), parallel.GetYAxis(), stepDomain, radius, swap, insideOut, 1);
    if (!made) {
        GK_REPORT(1006);
        return 0;
    }
    GkObjDelete dropMade(made);
    if (!made->m_pGenerator)
        return 0;
    // The sphere carries the very net it was found in.
    void* record = my_allocate_and_copy_nurb_surface(static_cast<qd_surface const*>(surface->GetQdNurbPointer()),
                                                     made->GetMemPool());
    if (!record) {
        GK_REPORT(1006);
        return 0;
    }
    made->SetQdNurbPointer(record, 1);
    const_cast<GkBSplineSurface*>(surface)->Notify(GK_NOTIFY_COPY, made, nullptr);

    // The profile runs over the net's own latitude parameters.
    GkExtent2d const natural = made->GetNaturalUVDomain();
    GkVector2d const middle = natural.Evaluate(0.5, 0.5);
    GkBSplineCurve* latitude = nullptr;
    GkExtent1d const profileRange = swap ? GkExtent1d(natural.m_vMin.x, natural.m_vMax.x)
                                         : GkExtent1d(natural.m_vMin.y, natural.m_vMax.y);
    status = made->GkBSplineSurface::CreateIsoParametricCurve(context, swap ? 0 : 1, swap ? middle.x : middle.y, 0.0,
                                                              latitude, nullptr);
    if (status == 1000 && !latitude)
        status = 1006;
    if (status == 1000)
        status = made->m_pGenerator->EditParameterization(profileRange);
    if (status != 1000) {
        delete latitude;
        GK_REPORT(status);
        return 0;
    }
    GkObjDelete dropLatitude(latitude);
    if (!made->m_PolarConversion.IsPolarConversionPossible()) {
        status = made->m_PolarConversion.SetUpPolarConversion(*latitude, made->m_Placement);
        if (status != 1000)
            GK_REPORT(status);
    }
    dropMade.Clear();
    sphere = made;
    return 1;
}
