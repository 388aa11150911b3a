// Iso curves of any surface, surface rays, parallel projections, planar
// sections and the base graphics output.

#include "GkSurface.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkIsoCurve.h"
#include "GkPlane.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceGeomInternal.h"
#include "GkSurfaceIntersector.h"
#include "GkSurfaceReport.h"
#include "gkos_math.h"

namespace {

long my_point_curve(const GkContext& context, const GkSurface& surface, const GkVector2d& uv,
                    GkBSplineCurve*& curve)
{
    GkVector3d point;
    long status = surface.EvaluatePoint(uv, point);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    status = GkBSplineCurve::CreatePointCurve(context, point, 3, curve);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

} // namespace

long GkSurface::CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value,
                                         double tolerance, GkBSplineCurve*& curve, const GkExtent2d* window) const
{
    curve = nullptr;
    GkSurfParamType const type = direction == GK_SURF_PARAM_U ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
    GkExtent2d const natural = GetNaturalUVDomain();
    GkVector2d probe = natural.Evaluate(0.5, 0.5);
    if (type == GK_SURF_PARAM_U)
        probe.x = value;
    else
        probe.y = value;

    // The whole iso line collapses at a singular point (a pole).
    GkSurfParamType singular = GK_SURF_PARAM_U;
    if (IsSingularity(probe, singular))
        return my_point_curve(context, *this, probe, curve);

    GkIsoCurve iso(*this, type, value, 1);
    iso.OnStack(&context);
    double const used = tolerance != 0.0 ? tolerance : 1e-4 * iso.ApproximateLength(iso.GetNaturalInterval(), 5);

    double breakBuffer[64];
    GkTA<double> breaks(64, breakBuffer, 0);
    breaks.SetContext(&context);
    long status = GetKnots(type == GK_SURF_PARAM_U ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, breaks, nullptr);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (window) {
        double const lo = type == GK_SURF_PARAM_U ? window->GetMin().y : window->GetMin().x;
        double const hi = type == GK_SURF_PARAM_U ? window->GetMax().y : window->GetMax().x;
        while (breaks.GetSize() >= 2 && breaks[0] <= lo + 1e-12)
            breaks.RemoveAt(0, 1);
        if (breaks.GetSize() < 2 || gkos_Fabs(breaks[0] - lo) > 1e-12)
            breaks.InsertAt(0, lo, 1);
        while (breaks.GetSize() >= 2 && breaks[breaks.GetSize() - 1] >= hi)
            breaks.RemoveLast();
        if (breaks.GetSize() < 2 || gkos_Fabs(breaks[breaks.GetSize() - 1] - hi) > 1e-12)
            breaks.Add(hi);
        if (breaks[breaks.GetSize() - 1] - breaks[0] < 1e-12)
            return my_point_curve(context, *this, probe, curve);
    }
    double deviation = 0.0;
    status = iso.ApproximateCurve(context, GK_APPROX_HERMITE_SPANS, breaks, used, deviation, curve, 0);
    if (status != 1000) {
        delete curve;
        curve = nullptr;
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

long GkSurface::CreateIsoBoundaries(const GkContext& context, GkSurfParamType paramType, double tolerance,
                                    GkBSplineCurve*& lowCurve, GkBSplineCurve*& highCurve) const
{
    if (paramType != GK_SURF_PARAM_U && paramType != GK_SURF_PARAM_V)
        return 1000;
    GkExtent2d const natural = GetNaturalUVDomain();
    double const lo = paramType == GK_SURF_PARAM_U ? natural.GetMin().x : natural.GetMin().y;
    double const hi = paramType == GK_SURF_PARAM_U ? natural.GetMax().x : natural.GetMax().y;
    long status = CreateIsoParametricCurve(context, paramType, lo, tolerance, lowCurve, nullptr);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    status = CreateIsoParametricCurve(context, paramType, hi, tolerance, highCurve, nullptr);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- rays and projections ------------------------------------------------------------

long GkSurface::CreateSurfaceRay(const GkContext& context, const GkExtent2d& domain, const GkVector2d& uv,
                                 int inParameterSpace, int towardMaximum, GkSurfParamType paramType,
                                 double tolerance, GkBSplineCurve*& ray) const
{
    int const alongU = paramType != GK_SURF_PARAM_U; // the running parameter is u
    if (inParameterSpace) {
        GkVector2d end = uv;
        if (alongU)
            end.x = towardMaximum ? domain.GetMax().x : domain.GetMin().x;
        else
            end.y = towardMaximum ? domain.GetMax().y : domain.GetMin().y;
        GkBSplineCurve* line = nullptr;
        long const status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(uv.x, uv.y, 0.0),
                                                              GkVector3d(end.x, end.y, 0.0), line, 1);
        if (status != 1000) {
            delete line;
            GKSURF_REPORT(status);
            return status;
        }
        if (!line) {
            GKSURF_REPORT(1006);
            return 1006;
        }
        ray = line;
        return 1000;
    }

    GkVector2d const start = domain.ClampPoint2d(uv);
    double const isoValue = alongU ? start.y : start.x;
    double const running = alongU ? start.x : start.y;
    double const border = alongU ? (towardMaximum ? domain.GetMax().x : domain.GetMin().x)
                                 : (towardMaximum ? domain.GetMax().y : domain.GetMin().y);
    GkExtent1d const interval(running < border ? running : border, running < border ? border : running);

    GkBSplineCurve* curve = nullptr;
    long status = CreateIsoParametricCurve(context, alongU ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, isoValue, tolerance,
                                           curve, &domain);
    if (status != 1000) {
        delete curve;
        GKSURF_REPORT(status);
        return status;
    }
    if (!curve) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkExtent1d trim = interval;
    status = curve->Trim(trim);
    if (status != 1000) {
        delete curve;
        GKSURF_REPORT(status);
        return status;
    }
    if (!towardMaximum) {
        GkExtent1d reversed = interval;
        status = curve->ReverseParameterization(interval, reversed);
        if (status != 1000) {
            delete curve;
            GKSURF_REPORT(status);
            return status;
        }
    }
    ray = curve;
    return 1000;
}

long GkSurface::CreateParallelProjectionCurves(const GkContext& context, const GkExtent2d& domain,
                                               const GkBSplineCurve& curve, const GkVector3d& direction,
                                               const double* sweepLength, const double* tolerances1,
                                               const double* tolerances2, GkTA<GkCurve*>* curves3d,
                                               GkTA<GkCurve*>* uvCurves) const
{
    AssertValid();
    if (direction.LengthSquared() < 1e-24) {
        GKSURF_REPORT(1007);
        return 1007;
    }
    GkSurfaceCache* cache = gksurfgeom_GetSurfaceCache(this);
    if (!cache) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    {
        GkCacheCheckOutIn hold(cache);
        if (cache->GetSurfaceContinuity(domain) <= 2) {
            GKSURF_REPORT(1007);
            return 1007;
        }
    }
    GkContinuityType overall = GK_CONTINUITY_GAP;
    GkTA<GkContinuityType> perKnot(context);
    long status = curve.CalculateContinuities(overall, perKnot);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (overall <= 2) {
        GKSURF_REPORT(1007);
        return 1007;
    }

    double length = 0.0;
    if (sweepLength) {
        length = *sweepLength;
    } else {
        GkExtent3d curveBox, surfaceBox;
        status = curve.CalculateBoundingBox(curve.GetNaturalInterval(), &curveBox, nullptr);
        if (status == 1000)
            status = CalculateBoundingBox(domain, &surfaceBox, nullptr, nullptr);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        length = 4.0 * curveBox.MaximumDistance(surfaceBox);
    }
    GkVector3d sweep = direction;
    status = sweep.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    sweep = sweep * length;
    GkBSplineSurface* swept = nullptr;
    status = GkBSplineSurface::CreateLinearSweep(context, curve, sweep, swept);
    if (status != 1000) {
        delete swept;
        GKSURF_REPORT(status);
        return status;
    }
    if (!swept) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    if (!sweepLength) {
        GkAxis2Placement move;
        move.Translate(sweep * -0.5);
        status = swept->Transform(move, nullptr);
        if (status != 1000) {
            delete swept;
            GKSURF_REPORT(status);
            return status;
        }
    }
    GkAdvSurfaceIntersector intersector(*this, domain, *swept, swept->GetNaturalUVDomain());
    status = intersector.DoIntersection(context, tolerances1, tolerances2, curves3d, uvCurves, nullptr, nullptr,
                                        nullptr);
    delete swept;
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- planes from boxes and planar sections ---------------------------------------------

long GkSurface::CreatePlaneFromBBox(const GkContext& context, const GkExtent3d& box, const GkVector3d& planePoint,
                                    const GkVector3d& planeNormal, GkSurface*& plane)
{
    plane = nullptr;
    GkVector3d centre;
    double R = 0.0;
    box.ComputeSphereBound(centre, R);
    GkVector3d normal = planeNormal;
    long status = normal.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d const f = centre.ProjectPointToPlane(planePoint, normal);
    if ((centre - f).Length() > R)
        return 1000;
    GkVector3d const g = f - planePoint;
    double const L = g.Length();
    GkVector3d z, X, Y;
    status = normal.MakeUnitOrthoVectors(&g, z, X, Y);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    Y = z * X;
    double const r = 2.0 * R;
    GkVector3d const c1 = planePoint + X * (L - r) - Y * r;
    GkVector3d const c2 = planePoint + X * (L + r) - Y * r;
    GkVector3d const c3 = planePoint + X * (L - r) + Y * r;
    GkVector3d const c4 = planePoint + X * (L + r) + Y * r;
    GkBSplineSurface* bilinear = nullptr;
    status = GkBSplineSurface::CreateBilinearSurface(context, c1, c2, c3, c4, bilinear);
    if (status != 1000) {
        delete bilinear;
        GKSURF_REPORT(status);
        return status;
    }
    if (!bilinear) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkPlane* analytic = nullptr;
    long const isPlane = GkPlane::IsNurbSurfacePlane(context, bilinear, analytic, 1.0);
    delete bilinear;
    if (!isPlane || !analytic) {
        delete analytic;
        GKSURF_REPORT(1001);
        return 1001;
    }
    plane = analytic;
    return 1000;
}

long GkSurface::CreatePlanarSectionCurves(const GkContext& context, const GkExtent2d& domain,
                                          const GkVector3d& planePoint, const GkVector3d& planeNormal,
                                          const double* tolerance, const double* angle, GkTA<GkCurve*>* curves3d,
                                          GkTA<GkCurve*>* uvCurves) const
{
    AssertValid();
    GKSURF_ASSERT(curves3d || uvCurves);
    if (curves3d)
        curves3d->SetSize(0);
    if (uvCurves)
        uvCurves->SetSize(0);
    GkExtent3d box;
    long status = CalculateBoundingBox(domain, &box, nullptr, nullptr);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkSurface* plane = nullptr;
    status = CreatePlaneFromBBox(context, box, planePoint, planeNormal, plane);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (!plane)
        return 1000;
    if (!gksurfgeom_GetSurfaceCache(this)) {
        delete plane;
        GKSURF_REPORT(1006);
        return 1006;
    }
    int const useEdges[2] = {0, 1};
    status = plane->GlobalSurfaceIntersect(context, plane->GetNaturalUVDomain(), *this, domain, useEdges, tolerance,
                                           angle, curves3d, nullptr, uvCurves, nullptr, nullptr);
    delete plane;
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

long GkSurface::OutputGraphics(unsigned long kind, void*, double, double, unsigned long, unsigned long, double,
                               double) const
{
    if (kind != 1 && kind != 2) {
        GKSURF_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// ---- end-point search of the plane construction from curves ---------------------------

// The end nearest to the end at the given index strictly inside the radius
// (of equally near ones the later); the distance is to the found end, or to
// the nearest other end when none was found (1e10 without any).
long gksurfgeom::my_search_point_list(const GkTA<GkVector3d>& points, unsigned long index, double radius, int& found,
                                      unsigned long& foundIndex, double& distance)
{
    distance = 0.0;
    found = 0;
    double smallest = 1e20;
    if (index >= points.GetSize()) {
        distance = 1e10;
        return 1000;
    }
    GkVector3d const P = points[index];
    double foundSquared = 0.0;
    for (unsigned long k = 0; k < points.GetSize(); ++k) {
        if (k == index)
            continue;
        double const d2 = (points[k] - P).LengthSquared();
        if (d2 < radius * radius && (!found || !(foundSquared < d2))) {
            found = 1;
            foundIndex = k;
            foundSquared = d2;
        }
        if (d2 < smallest)
            smallest = d2;
    }
    distance = smallest < 1e20 ? gkos_Sqrt(smallest) : 1e10;
    return 1000;
}
