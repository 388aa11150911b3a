// Boundary start points, boundary curves lying on the other surface, their
// classification and the test on the patch-boundary bounding planes.

#include "GkSurfaceIntersectorInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "gkos_error.h"

using namespace gkssi;

// Classifies a whole curve from one sample, the middle of each uv curve's interval. Normals that
// are not parallel mean transversal; parallel ones mean tangential, or osculating when the
// principal curvatures and their directions agree too. Both uv curves must be non-null.
GkTsectCurveType my_compute_curve_type(const GkSurface* surface1, const GkSurface* surface2, const GkCurve* uvCurve1,
                                       const GkCurve* uvCurve2)
{
    GkVector2d uv[2];
    const GkCurve* uvCurves[2] = {uvCurve1, uvCurve2};
    const GkSurface* surfaces[2] = {surface1, surface2};
    GkVector3d N[2];
    for (int s = 0; s < 2; ++s) {
        GkExtent1d const I = uvCurves[s]->GetNaturalInterval();
        GkVector3d p(0.0, 0.0, 0.0);
        uvCurves[s]->EvaluatePoint((I.GetMin() + I.GetMax()) / 2.0, p);
        uv[s] = GkVector2d(p.x, p.y);
        // If the normal cannot be evaluated it stays zero, the dot product is then 0 and the curve
        // counts as transversal.
        N[s] = GkVector3d(0.0, 0.0, 0.0);
        surfaces[s]->EvaluateNormal(uv[s], 1, 1, N[s]);
    }
    double const dot = N[0].Dot(N[1]);
    // Opposed normals reverse the sign of curvature, so the second surface's values are multiplied
    // by this before comparing. Curvatures 0.5 and -0.5 with opposed normals match: 0.5 -
    // (-1)(-0.5) = 0.
    double const sign = dot < 0.0 ? -1.0 : 1.0;
    // For unit normals the limit is an angle of about 0.0014 radians, or 0.08 degrees.
    if (gkos_Fabs(dot) <= 0.999999)
        return GK_TCT_TRANSVERSAL;
    double K, H, kmax[2] = {0.0, 0.0}, kmin[2] = {0.0, 0.0};
    GkVector3d f1, f2, D1[2], D2[2];
    for (int s = 0; s < 2; ++s) {
        // A failing evaluation leaves zero curvatures: the type stays 2 or 3.
        D1[s] = GkVector3d(1.0, 0.0, 0.0);
        D2[s] = GkVector3d(0.0, 1.0, 0.0);
        surfaces[s]->EvaluateGeometric(uv[s], 1, 1, K, H, kmax[s], kmin[s], f1, f2, D1[s], D2[s]);
    }
    // Tolerances grow with the curvature: 0.5 allows a difference of 1.5e-6, while a flat surface
    // allows 1e-6.
    double const tol = 1e-6 * (1.0 + gkos_Fabs(kmax[0]));
    double const tol2 = 1e-6 * (1.0 + gkos_Fabs(kmin[0]));
    // With equal principal curvatures, as on a sphere or plane, the principal directions are
    // arbitrary, so the values alone are compared. Spheres of radius 2 and 4 give 0.5 against 0.25
    // and stay tangential; two coinciding planes are osculating.
    if (gkos_Fabs(kmax[0] - kmin[0]) < tol) {
        if (gkos_Fabs(kmax[1] - kmin[1]) <= tol && gkos_Fabs(kmax[0] - sign * kmax[1]) <= tol)
            return GK_TCT_OSCULATING;
        return GK_TCT_TANGENTIAL;
    }
    // The first surface curves differently along its two directions and the second does not, so
    // they cannot agree in both.
    if (gkos_Fabs(kmax[1] - kmin[1]) < tol)
        return GK_TCT_TANGENTIAL;
    GkTsectCurveType type = GK_TCT_TANGENTIAL;
    // The absolute value accepts directions that are parallel or opposed, since a principal
    // direction has no sense.
    if (gkos_Fabs(D1[0].Dot(D1[1])) > 0.999999) {
        if (gkos_Fabs(kmax[0] - sign * kmax[1]) > tol || gkos_Fabs(kmin[0] - sign * kmin[1]) > tol2)
            return GK_TCT_TANGENTIAL;
        type = GK_TCT_OSCULATING;
    }
    // With opposed normals the larger curvature of one surface corresponds to the smaller of the
    // other, so the directions match crosswise. A cylinder with 0.5 and 0 matches one with 0 and
    // -0.5 when the sign is -1: both differences are 0.
    if (gkos_Fabs(D1[0].Dot(D2[1])) > 0.999999 && gkos_Fabs(kmax[0] - sign * kmin[1]) <= tol &&
        gkos_Fabs(kmin[0] - sign * kmax[1]) <= tol2)
        type = GK_TCT_OSCULATING;
    return type;
}

namespace {

// Removes the last entry of a curve array, deleting the curve.
void my_drop_last(GkTA<GkCurve*>& curves)
{
    // An empty array is left alone. Otherwise the curve is deleted here, because shrinking the
    // array merely forgets the pointer.
    if (curves.GetSize() == 0)
        return;
    unsigned long const last = curves.GetSize() - 1;
    delete curves[last];
    curves.SetSize(last);
}

} // namespace

// Intersects each used edge of either surface with the other surface. An isolated hit becomes a
// start point for the trace in DoIntersection; a long stretch lying on the other surface becomes a
// finished curve with its uv images, type and value; a short stretch is refined to a single point.
// The five result arrays must keep equal lengths, so a rejected curve is taken out of every array
// it had already entered.
long GkSurfaceIntersector::FindBoundaryStartPoints(const GkExtent3d& workingBox, GkTA<GkCurve*>& curves,
                                                   GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2,
                                                   GkTA<GkTsectCurveType>& types, GkTA<double>& values)
{
    // Each cache is checked out as soon as it is fetched: fetching the other
    // one may evict it.
    GkSurfaceCache* caches[2];
    caches[0] = gksolve::gksurf_GetSurfaceCache(m_pSurfaces[0]);
    GkCacheCheckOutIn hold1(caches[0]);
    caches[1] = gksolve::gksurf_GetSurfaceCache(m_pSurfaces[1]);
    GkCacheCheckOutIn hold2(caches[1]);
    if (!caches[0] || !caches[1] || !m_pContext) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    const GkContext& context = *m_pContext;
    // DoIntersection holds these flags at 0; the edge curves are needed here, so both are 1 until
    // this method returns.
    GkTemporaryChangeValue<int> process1(caches[0]->m_bProcessBoundaryCurves, 1);
    GkTemporaryChangeValue<int> process2(caches[1]->m_bProcessBoundaryCurves, 1);
    double const tol = m_dTolerance;

    // Points that also lie on the other surface's edge wait here until both surfaces have been
    // handled.
    GkTsectPnt* deferredBuffer[8];
    GkTA<GkTsectPnt*> deferred(8, deferredBuffer, 0);
    GkSolution solutionBuffer[20];
    GkSolutionArray solutions(20, solutionBuffer);

    for (int s = 0; s < 2; ++s) {
        if (!m_bUseSurfaceEdges[s])
            continue;
        int const o = 1 - s;
        const GkSurface* other = m_pSurfaces[o];
        GkExtent2d const& domain = m_sDomains[s];
        GkExtent2d const& otherDomain = m_sDomains[o];
        GkTA<GkBSplineCurve*> iso(context);
        int kept = 0;
        GKSSI_TRY(caches[s]->GetIsoBoundaryCurves(domain, tol / 3.0, kept, iso));
        // When the cache keeps the curves, the guard gets null and frees nothing; otherwise the
        // curves belong to this pass and are freed at its end.
        GkObjsDelete<GkBSplineCurve*> isoGuard(kept ? nullptr : &iso);

        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                // j picks the low or high side and k the fixed parameter, so the order is u min, v
                // min, u max, v max. For j = 1, k = 0 the index is 2.
                unsigned long const index = 2 * j + k;
                GkBSplineCurve* boundary = index < iso.GetSize() ? iso[index] : nullptr;
                if (!boundary) {
                    GKSSI_REPORT(1006);
                    return 1006;
                }
                // A side collapsed to a point has no usable direction and would give the same hit
                // for a whole range of parameters.
                if (boundary->IsDegenerate(1e-12))
                    continue;
                // The free parameter's range serves as the curve's own range, so a curve parameter
                // t can be used directly as a surface parameter.
                GkExtent1d const interval =
                    k == 0 ? GkExtent1d(domain.GetMin().y, domain.GetMax().y)
                           : GkExtent1d(domain.GetMin().x, domain.GetMax().x);
                double const fixed = k == 0 ? (j == 0 ? domain.GetMin().x : domain.GetMax().x)
                                            : (j == 0 ? domain.GetMin().y : domain.GetMax().y);
                // On a domain of 0 to 1 by 0 to 2, the side j = 1, k = 0 has fixed = 1, and t =
                // 0.5 maps to (1, 0.5).
                auto uvOnSide = [&](double t) { return k == 0 ? GkVector2d(fixed, t) : GkVector2d(t, fixed); };
                double const L = interval.GetLength();

                GkExtent3d box;
                GKSSI_TRY(boundary->CalculateBoundingBox(boundary->GetNaturalInterval(), &box, nullptr));
                box.ExpandAbsolute(tol);
                // The array is shared by all sides and must be emptied first. A side whose box
                // misses the working box then has no solutions, and the loop below does nothing.
                solutions.ReSet();
                if (!box.AreDisjoint(workingBox))
                    GKSSI_TRY(other->GlobalCurveIntersect(otherDomain, *boundary, interval, tol, solutions));

                // Builds and queues a start point; 0 when it is dropped.
                auto queuePoint = [&](double t, const GkVector2d& otherUV, double d) -> long {
                    // Returns 1000 whether the point is queued or dropped; 1002 means that the
                    // pool gave no point. A dropped point stays in the pool.
                    GkTsectPnt* point = NewPoint();
                    if (!point)
                        return 1002;
                    point->m_lPointType = GK_TPT_UNCLASSIFIED;
                    GkVector2d uv[2];
                    // The uv pair is stored in surface order, not in edge-first order, so points
                    // found from either surface can be compared by AddStartPoint.
                    uv[s] = uvOnSide(t);
                    uv[o] = otherUV;
                    GkSurfParamType direction = 0;
                    // A singular position has many parameter values for one point, which gives a
                    // trace no definite uv start.
                    if (m_pSurfaces[0]->IsSingularity(uv[0], direction) ||
                        m_pSurfaces[1]->IsSingularity(uv[1], direction))
                        return 1000;
                    if (ComputePointValues(uv, *point, nullptr, nullptr) != 1000)
                        return 1000;
                    // A point on an edge curve already collected would only start a trace along
                    // that same curve.
                    if (IsPointOnCurve(point->m_vPoint, curves))
                        return 1000;
                    point->m_dDeviation = d;
                    if (otherDomain.IsPoint2dOnBoundary(uv[o], 1e-10))
                        deferred.Add(point);
                    else
                        AddStartPoint(*point);
                    return 1000;
                };

                for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                    // Copied rather than referenced, because the short-range case below overwrites
                    // it with better values.
                    GkSolution solution = solutions[i];
                    if (solution.m_lType == GK_ST_SINGLE_VALUE) {
                        double const t = solution.m_sStart[0];
                        GkVector2d const otherUV(solution.m_sStart[1], solution.m_sStart[2]);
                        double const d = solution.m_sStart.m_dValue;
                        // A hit within a hundredth of the tolerance is taken at once. With
                        // tolerance 0.01, one at distance 0.0005 must also lie away from the
                        // edge's ends and cross the surface at a clear angle.
                        if (d > 0.01 * tol) {
                            if (gkos_Fabs(t - interval.GetMin()) < 1e-12 || gkos_Fabs(t - interval.GetMax()) < 1e-12)
                                continue;
                            GkVector3d N, D[2];
                            GKSSI_TRY(other->EvaluateNormal(otherUV, 1, 1, N));
                            GKSSI_TRY(boundary->Evaluate(t, 1, 1, D));
                            // Without a normal or a curve direction the crossing angle cannot be
                            // measured, and neither vector could be unitized.
                            if (N.LengthSquared() < 1e-24 || D[1].LengthSquared() < 1e-24)
                                continue;
                            N.Unitize();
                            D[1].Unitize();
                            // The dot product is the sine of the angle between curve and surface;
                            // a value near zero means the edge runs alongside the surface instead
                            // of crossing it.
                            if (gkos_Fabs(N.Dot(D[1])) < 1e-6)
                                continue;
                        }
                        GKSSI_TRY(queuePoint(t, otherUV, d));
                    } else if (solution.m_lType == GK_ST_RANGE_OF_VALUES) {
                        double t0 = solution.m_sStart[0], t1 = solution.m_sEnd[0];
                        double d0 = solution.m_sStart.m_dValue, d1 = solution.m_sEnd.m_dValue;
                        // Stretches longer than a hundredth of the edge count as curves: on an
                        // edge of length 2, those above 0.02.
                        if (t1 - t0 > L / 100.0) {
                            // The floor avoids a division by zero and makes two exact ends compare
                            // as equal. Ends at 0 and 1e-4 give a ratio of 1e-8, so that stretch
                            // is skipped as drifting off the surface.
                            if (d0 < 1e-12)
                                d0 = 1e-12;
                            if (d1 < 1e-12)
                                d1 = 1e-12;
                            if (d0 / d1 > 100.0 || d0 / d1 < 0.01)
                                continue;
                            GkVector3d mid;
                            // An edge common to both surfaces turns up once from each side; the
                            // midpoint test keeps the second finding out.
                            GKSSI_TRY(boundary->EvaluatePoint((t0 + t1) / 2.0, mid));
                            if (IsPointOnCurve(mid, curves))
                                continue;
                            GkBSplineCurve* copy = new (context) GkBSplineCurve(*boundary);
                            GkExtent1d trim(t0, t1);
                            long status = copy->Trim(trim);
                            if (status != 1000) {
                                delete copy;
                                GKSSI_REPORT(status);
                                return status;
                            }
                            // From here the array owns the copy, and its guard in DoIntersection
                            // frees it on an error return. Before this line a failure has to
                            // delete it by hand.
                            curves.Add(copy);
                            GkBSplineCurve* images[2] = {nullptr, nullptr};
                            double errors[2] = {0.0, 0.0};
                            int usable = 1;
                            // Drops the curve onto each surface in turn to get its uv images. An
                            // image joins its array at once, which the undo steps below rely on.
                            for (int q = 0; q < 2 && usable; ++q) {
                                GkTA<GkBSplineCurve*> pieces(context);
                                double second = 0.0;
                                status = m_pSurfaces[q]->DropAndTrimCurve(context, m_sDomains[q], *copy,
                                                                          copy->GetNaturalInterval(), tol, errors[q],
                                                                          second, pieces, 0, 0);
                                if (status != 1000) {
                                    for (unsigned long m = 0; m < pieces.GetSize(); ++m)
                                        delete pieces[m];
                                    GKSSI_REPORT(status);
                                    return status;
                                }
                                GkBSplineCurve* chosen = nullptr;
                                // Of two images, the one with this side's j is kept, the first for
                                // the low side and the second for the high side, and the other is
                                // deleted.
                                if (pieces.GetSize() == 2) {
                                    chosen = pieces[j];
                                    delete pieces[1 - j];
                                } else if (pieces.GetSize() == 1) {
                                    chosen = pieces[0];
                                } else {
                                    // No image, or more than two, leaves no clear choice:
                                    // everything is deleted and the stretch is given up.
                                    for (unsigned long m = 0; m < pieces.GetSize(); ++m)
                                        delete pieces[m];
                                }
                                if (!chosen) {
                                    usable = 0;
                                    break;
                                }
                                images[q] = chosen;
                                (q == 0 ? uvCurves1 : uvCurves2).Add(chosen);
                                GkExtent1d const ci = chosen->GetNaturalInterval();
                                // An image covering less than the curve shortens it. If the curve
                                // spans 0 to 1 and the image 0.1 to 0.9, the curve is cut to 0.1
                                // to 0.9, and so is the first image when the second one caused the
                                // cut.
                                if (!(ci.GetMin() <= trim.GetMin() && trim.GetMax() <= ci.GetMax())) {
                                    trim = ci;
                                    GKSSI_TRY(copy->Trim(trim));
                                    if (q == 1)
                                        GKSSI_TRY(images[0]->Trim(trim));
                                }
                            }
                            if (!usable) {
                                // A failure on the first surface leaves no image to remove, and
                                // one on the second leaves just the first image. The second uv
                                // array has gained nothing in either case.
                                if (images[0])
                                    my_drop_last(uvCurves1);
                                my_drop_last(curves);
                                continue;
                            }
                            // An image that strays by more than the tolerance on either surface
                            // disqualifies the curve, and all three entries go.
                            if (errors[0] > tol || errors[1] > tol) {
                                my_drop_last(uvCurves1);
                                my_drop_last(uvCurves2);
                                my_drop_last(curves);
                                continue;
                            }
                            // Value and type are added once the curve can no longer be rejected,
                            // so these two arrays need no undo. The value is the worse of the two
                            // errors.
                            values.Add(errors[0] > errors[1] ? errors[0] : errors[1]);
                            types.Add(my_compute_curve_type(m_pSurfaces[0], m_pSurfaces[1], images[0], images[1]));
                        } else {
                            GkVector2d const guess(solution.m_sStart[1], solution.m_sStart[2]);
                            GkExtent1d search(t0, t1);
                            // Widens a possibly tiny stretch so that the local solver has room to
                            // move, then clamps it to where the curve is defined. On an edge of
                            // length 2 the margin is 2e-6.
                            search.ExpandAbsolute(1e-6 * L);
                            GkExtent1d const natural = boundary->GetNaturalInterval();
                            search = GkExtent1d(search.GetMin() < natural.GetMin() ? natural.GetMin() : search.GetMin(),
                                                search.GetMax() > natural.GetMax() ? natural.GetMax() : search.GetMax());
                            // Prefers the closer end of the stretch, but keeps the start when it
                            // lies on the other domain's boundary.
                            if (d0 > d1 && !otherDomain.IsPoint2dOnBoundary(guess, 1e-12))
                                solution.m_sStart = solution.m_sEnd;
                            int found = 0;
                            GkSolution local;
                            GKSSI_TRY(other->LocalCurveSolve(otherDomain, *boundary, search, 5, tol, nullptr, nullptr,
                                                             guess, t0, found, local));
                            // The refined point replaces the end found so far only when it is
                            // strictly closer, so a poor or missing local result does no harm.
                            if (found && local.m_sStart.m_dValue < solution.m_sStart.m_dValue)
                                solution = local;
                            GKSSI_TRY(queuePoint(solution.m_sStart[0],
                                                 GkVector2d(solution.m_sStart[1], solution.m_sStart[2]),
                                                 solution.m_sStart.m_dValue));
                        }
                    }
                }
            }
    }

    // Points on the edges of both surfaces are added last. As DoIntersection works from the tail,
    // the transversal ones among them are traced before the other starts. One found from both
    // sides is dropped by AddStartPoint's duplicate check.
    for (unsigned long i = 0; i < deferred.GetSize(); ++i)
        AddStartPoint(*deferred[i]);
    return 1000;
}

// A shortcut that compares the four boundary planes of one surface with the four of the other. The
// first pair that faces opposite ways decides if it either keeps the surfaces apart or coincides;
// in the latter case the two sides are intersected as curves. No uv curves are made, so
// DoIntersection fills those arrays with nulls.
long GkSurfaceIntersector::DoBoundaryPlaneTest(GkPatchBoundaryBoundingPlanes& planes1,
                                               GkPatchBoundaryBoundingPlanes& planes2, GkTA<GkCurve*>& curves,
                                               GkTA<GkTsectCurveType>& types, GkTA<double>& values,
                                               GkBoundaryPlaneTestResult& result)
{
    // Set before anything can return, so an early exit with 1000 sends the caller on to the
    // general search.
    result = GK_BPT_UNDECIDED;
    if (!m_pSurfaces[0]->IsKindOf(15002) || !m_pSurfaces[1]->IsKindOf(15002))
        return 1000;
    // The surface's own context is preferred; the member set by DoIntersection is the fallback.
    const GkContext* context = m_pSurfaces[0]->GetContext() ? m_pSurfaces[0]->GetContext() : m_pContext;
    if (!context) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    for (unsigned long i = 0; i < 4; ++i)
        for (unsigned long j = 0; j < 4; ++j) {
            int valid1 = 0, valid2 = 0, degenerate1 = 0, degenerate2 = 0;
            GkVector3d P1, N1, P2, N2;
            double w1 = 0.0, w2 = 0.0;
            GKSSI_TRY(planes1.GetNthBoundingPlane(i, valid1, degenerate1, P1, N1, w1));
            GKSSI_TRY(planes2.GetNthBoundingPlane(j, valid2, degenerate2, P2, N2, w2));
            // Takes planes with exactly opposed normals, up to rounding. The negated comparison
            // also skips a pair whose dot product is not a number.
            if (!valid1 || !valid2 || !(N1.Dot(N2) <= -0.999999999999))
                continue;
            // Distance of the first plane beyond the second, along the second's normal. With N2 =
            // (0, 0, 1), P2 at height 0, P1 at height 5 and widths of 0.01 each, d = 5 exceeds
            // 0.02 and the surfaces are separated.
            double const d = N2.Dot(P1 - P2);
            if (d > w1 + w2) {
                result = GK_BPT_SEPARATED;
                return 1000;
            }
            // Planes further apart than this, in either direction, do not share a contact plane,
            // so the pair decides nothing.
            if (gkos_Fabs(d) > 1e-4)
                continue;
            GkBSplineCurve* side1 = nullptr;
            GkBSplineCurve* side2 = nullptr;
            long status = planes1.CreateBoundaryCurveForIndex(i, side1);
            if (status == 1000)
                status = planes2.CreateBoundaryCurveForIndex(j, side2);
            // Both sides go under the guard before the status is checked, so the first is freed
            // even if creating the second failed. A side not created is null.
            GkTA<GkBSplineCurve*> owned(0, nullptr, 0);
            owned.Add(side1);
            owned.Add(side2);
            GkObjsDelete<GkBSplineCurve*> ownedGuard(&owned);
            if (status != 1000) {
                GKSSI_REPORT(status);
                return status;
            }
            if (!side1 || !side2) {
                GKSSI_REPORT(1006);
                return 1006;
            }
            GkSolutionArray solutions;
            GKSSI_TRY(side1->GlobalCurveIntersect(side1->GetNaturalInterval(), *side2, side2->GetNaturalInterval(),
                                                  1e-4, solutions));
            // Set even if the sides do not meet: the empty result is then final, and
            // DoIntersection does not search further.
            result = GK_BPT_FOUND;
            for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
                GkSolution const& solution = solutions[k];
                if (solution.m_lType == GK_ST_SINGLE_VALUE) {
                    GkVector3d p;
                    GKSSI_TRY(side1->EvaluatePoint(solution.m_sStart[0], p));
                    GkBSplineCurve* point = nullptr;
                    // A contact in a single point is stored as a degenerate curve, so that it fits
                    // the curve array like any other result.
                    status = GkBSplineCurve::CreateDegenerateCurve(*context, 3, p, point);
                    if (status != 1000 || !point) {
                        delete point;
                        GKSSI_REPORT(1006);
                        return 1006;
                    }
                    curves.Add(point);
                    types.Add(GK_TCT_TRANSVERSAL);
                    values.Add(solution.m_sStart.m_dValue);
                } else if (solution.m_lType == GK_ST_RANGE_OF_VALUES) {
                    double const t0 = solution.m_sStart[0], t1 = solution.m_sEnd[0];
                    // A range without length is skipped, not turned into a point.
                    if (!(gkos_Fabs(t1 - t0) > 1e-12))
                        continue;
                    GkBSplineCurve* copy = new (*context) GkBSplineCurve(*side1);
                    // The range may run backwards, so its ends are sorted for the trim: 0.8 and
                    // 0.2 become 0.2 to 0.8.
                    GkExtent1d trim(t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0);
                    status = copy->Trim(trim);
                    if (status != 1000) {
                        delete copy;
                        GKSSI_REPORT(status);
                        return status;
                    }
                    curves.Add(copy);
                    types.Add(GK_TCT_TRANSVERSAL);
                    double const d0 = solution.m_sStart.m_dValue, d1 = solution.m_sEnd.m_dValue;
                    // The larger of the two end distances is reported as the curve's deviation.
                    values.Add(d0 > d1 ? d0 : d1);
                }
            }
            // The first coinciding pair settles the result; the remaining pairs are not looked at.
            return 1000;
        }
    return 1000;
}
