// Where two surfaces meet between, from or near given vertices: one curve
// with its UV curves on both surfaces. Besides the fillet geometry, the
// B-rep's edge-gap shrinking rebuilds manifold edges with it.

#include "GkBrepSrfSrf.h"

#include "GkAdvSurfaceIntersector.h"
#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceGeomInternal.h"
#include "GkSurfacePointProbeInternal.h"
#include "GkSurfaceSolveInternal.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kPlaneType = 15011;

// The largest absolute component of the diagonal of the surface's box over its domain.
long my_surface_size(const GkSurface& surface, const GkExtent2d& domain, double& size)
{
    GkExtent3d box;
    long const status = surface.CalculateBoundingBox(domain, &box, nullptr, nullptr);
    if (status != 1000)
        GKFG_FAIL(status);
    // A box of 3 by 4 by 12 gives 12, not the 13 of its diagonal's length.
    size = box.GetSize().GetMaxDimension();
    return 1000;
}

// One foot of the point on the surface: the first, or on a seam (two feet)
// the one from which a step along the UV direction stays in the domain, or
// (with a chord start) the one the chord reaches along the direction.
long my_probed_drop_point(const GkSurface& surface, GkSurfacePointProbe& probe, const GkVector3d& point,
                          double tolerance, GkSolutionArray& solutions);

// The direction should be of unit length, since the size of its UV step decides the domain test.
// For an end vertex the caller passes the start's foot as chord start, so the start has to be
// dropped first.
long my_pick_foot(const GkSurface& surface, GkSurfacePointProbe& probe, const GkExtent2d& domain,
                  const GkVector3d& point, double tolerance, const GkVector3d& direction,
                  const GkVector2d* chordStart, GkVector2d& foot)
{
    GkSolutionArray solutions(0, nullptr);
    long status = my_probed_drop_point(surface, probe, point, tolerance, solutions);
    if (status != 1000)
        GKFG_FAIL(status);
    // A status of 1000 from the drop guarantees at least one solution, so the first entry exists.
    GkVector2d const first(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    foot = first;
    if (solutions.GetSize() != 2)
        return 1000;
    GkVector2d const second(solutions[1].m_sStart[0], solutions[1].m_sStart[1]);
    GkVector2d step;
    status = surface.DropVectors(first, 1, 1, 1, &direction, &step);
    if (status != 1000)
        GKFG_FAIL(status);
    // On a domain with u from 0 to 1 and feet at u = 1 and u = 0, a step of +0.2 from the first
    // leads to 1.2, outside, and the second is taken; a step of -0.2 keeps the first.
    if (!chordStart) {
        if (!domain.ContainsPoint2d(first + step, 1e-12))
            foot = second;
    } else {
        // With the chord start at u = 0.3, the first foot at 0, the second at 1 and a step of
        // +0.2, the chord is -0.3 and the product -0.06: the first foot lies against the
        // direction, so the second is taken.
        GkVector2d const chord = first - *chordStart;
        if (step.x * chord.x + step.y * chord.y < 0.0)
            foot = second;
    }
    return 1000;
}

// Deletes what the three candidate lists still hold, except the handed-out entry.
struct GkCandidateGuard {
    // The lists are only pointed to, so the guard has to be declared after them; it is then
    // destroyed before they are.
    GkTA<GkCurve*>* lists[3];
    // One index for all three lists. It starts as the largest unsigned long, which matches no
    // entry, so a return before a choice is made frees everything.
    unsigned long kept;
    ~GkCandidateGuard()
    {
        for (int k = 0; k < 3; ++k)
            for (unsigned long i = 0; i < lists[k]->GetSize(); ++i)
                if (i != kept)
                    delete (*lists[k])[i];
    }
};

long my_uv_by_drop(const GkContext& context, const GkSurface& surface, const GkExtent2d& domain,
                   const GkBSplineCurve& curve, double tolerance, GkBSplineCurve*& uv)
{
    GkTA<GkBSplineCurve*> dropped(0, nullptr, 0);
    // Only the UV curve is wanted here: the drop need not measure its fit.
    GkDropFitUnmeasured unmeasured(curve);
    double m1 = 0.0, m2 = 0.0;
    long const status = surface.DropCurve(context, domain, curve, curve.GetNaturalInterval(), tolerance, m1, m2,
                                          dropped);
    if (status != 1000) {
        for (unsigned long i = 0; i < dropped.GetSize(); ++i)
            delete dropped[i];
        GKFG_FAIL(status);
    }
    // One curve is expected. If there are more, the first is used and the rest are freed; uv is
    // written only on success and then belongs to the caller.
    GK_ASSERT(dropped.GetSize() == 1);
    for (unsigned long i = 1; i < dropped.GetSize(); ++i)
        delete dropped[i];
    // An empty drop leaves the curve without its UV image: that is no answer.
    if (!dropped.GetSize() || !dropped[0])
        GKFG_FAIL(1001);
    uv = dropped[0];
    return 1000;
}

} // namespace

namespace {

// A drop that finds no foot is tried again with the accuracy widened tenfold,
// from a hundredth of the tolerance, five times in all.
template <class Solve>
long my_drop_widening(double tolerance, GkSolutionArray& solutions, Solve solve)
{
    // A tolerance of 0.001 is tried as 1e-5, 1e-4, 1e-3, 1e-2 and 1e-1, so a foot may be accepted
    // at up to a hundred times the tolerance asked for. Only an empty result is retried; a failing
    // solve ends the series at once.
    double tol = 0.01 * tolerance;
    for (int attempt = 0; attempt < 5; ++attempt) {
        long const status = solve(tol);
        if (status != 1000)
            GKFG_FAIL(status);
        if (solutions.GetSize())
            return 1000;
        tol *= 10.0;
    }
    return 1001;
}

// my_surface_drop_point; for a surface without a tree of its own yet, on a
// tree the probe subdivides only where the drops go.
long my_probed_drop_point(const GkSurface& surface, GkSurfacePointProbe& probe, const GkVector3d& point,
                          double tolerance, GkSolutionArray& solutions)
{
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    // The probe is asked with the accuracy of the first attempt. If it does not defer, the
    // ordinary drop with the surface's cache does the work.
    if (!probe.Defers(domain, point, 0.01 * tolerance, solutions))
        return my_surface_drop_point(surface, point, tolerance, solutions);
    return my_drop_widening(tolerance, solutions, [&](double tol) {
        return probe.NearestPointSolve(domain, point, tol, solutions);
    });
}

} // namespace

long my_surface_drop_point(const GkSurface& surface, const GkVector3d& point, double tolerance,
                           GkSolutionArray& solutions)
{
    GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(&surface);
    if (!cache)
        GKFG_FAIL(1006);
    // The cache stays checked out during the whole series of solves. The two flags are declared
    // after the hold, so they are put back before the cache is checked in again.
    GkCacheCheckOutIn hold(cache);
    GkTemporaryChangeValue<int> trims(cache->m_bUseTrims, 0);
    GkTemporaryChangeValue<int> boundary(cache->m_bProcessBoundaryCurves, 1);
    // Entries left over from an earlier use would be taken for a foot by the size test in
    // my_drop_widening.
    solutions.ReSet();
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    return my_drop_widening(tolerance, solutions, [&](double tol) {
        return surface.GlobalPointSolve(domain, 3, point, tol, nullptr, 1, solutions);
    });
}

namespace {

// The fast way given the two surfaces' sizes over their natural domains
// (sizes == nullptr: measured here).
long my_two_pnts_sized(const GkContext& context, GkVertex* start, GkVertex* end, GkVector3d* direction, GkSurface* a,
                       GkSurface* b, const double* sizes, GkBSplineCurve*& curve, GkBSplineCurve*& uvOnA,
                       GkBSplineCurve*& uvOnB)
{
    curve = uvOnA = uvOnB = nullptr;
    // The end vertex may be null: the intersection is then sought from the start along the
    // direction.
    if (!a || !b || !start || !direction)
        GKFG_FAIL(1006);
    GkExtent2d const da = a->GetNaturalUVDomain();
    GkExtent2d const db = b->GetNaturalUVDomain();
    double sa = 0.0, sb = 0.0;
    long status = 1000;
    if (sizes) {
        sa = sizes[0];
        sb = sizes[1];
    } else {
        status = my_surface_size(*a, da, sa);
        if (status == 1000)
            status = my_surface_size(*b, db, sb);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    // Surface sizes of 200 and 50 give 0.002. The larger size counts here, whereas
    // my_srf_srf_intersection takes its tolerance from the smaller.
    double t = 1e-5 * (sa > sb ? sa : sb);
    double const angle = 0.5235987755982988;
    // The direction is mapped into the parameter planes as a unit vector.
    status = direction->Unitize();
    // Unitize works in place, so the caller's own vector has been changed.
    if (status != 1000)
        GKFG_FAIL(status);
    GkVector2d a1, b1, a2, b2;
    {
        // The drops' trees last over this call's drops only.
        GkSurfacePointProbe probeA(*a), probeB(*b);
        status = my_pick_foot(*a, probeA, da, start->GetPoint(), t, *direction, nullptr, a1);
        if (status == 1000)
            status = my_pick_foot(*b, probeB, db, start->GetPoint(), t, *direction, nullptr, b1);
        if (status == 1000 && end)
            status = my_pick_foot(*a, probeA, da, end->GetPoint(), t, *direction, &a1, a2);
        if (status == 1000 && end)
            status = my_pick_foot(*b, probeB, db, end->GetPoint(), t, *direction, &b1, b2);
    }
    if (status != 1000)
        GKFG_FAIL(status);
    // The two lists run in parallel: entries with the same index are the feet of the same vertex
    // on a and on b.
    GkTA<GkVector2d> onA(0, nullptr, 0), onB(0, nullptr, 0);
    onA.Add(a1);
    onB.Add(b1);
    if (end) {
        onA.Add(a2);
        onB.Add(b2);
    }
    // Up to six tries with a doubled tolerance, for instance from 0.002 to 0.064, ending with the
    // first curve. An error status stops the tries and is passed on.
    for (int attempt = 0; attempt < 6 && !curve; ++attempt, t *= 2.0) {
        GkTsectCurveType type = 0;
        double value = 0.0;
        status = a->PointBasedSurfaceIntersect(context, da, *b, db, onA, onB, 0, 0, direction, &t, &angle, 0, curve,
                                               uvOnA, uvOnB, type, value);
        if (status != 1000) {
            delete curve;
            delete uvOnA;
            delete uvOnB;
            curve = uvOnA = uvOnB = nullptr;
            GKFG_FAIL(status);
        }
        // UV curves without a curve are of no use and would be lost when the next try writes to
        // the same pointers.
        if (!curve) {
            delete uvOnA;
            delete uvOnB;
            uvOnA = uvOnB = nullptr;
        }
    }
    // Also reached when no try gave a curve, so callers must test the curve as well as the status.
    return 1000;
}

} // namespace

long my_two_pnts_intersection(const GkContext& context, GkVertex* start, GkVertex* end, GkVector3d* direction,
                              GkSurface* a, GkSurface* b, GkBSplineCurve*& curve, GkBSplineCurve*& uvOnA,
                              GkBSplineCurve*& uvOnB)
{
    return my_two_pnts_sized(context, start, end, direction, a, b, nullptr, curve, uvOnA, uvOnB);
}

// Gathers candidate curves in up to three ways, each tried only if the ones before gave nothing: a
// plane intersection, the fast way from the start along the vector, and the general intersector. A
// fast result is returned directly. Otherwise one candidate is chosen, by the vertices if there is
// a start, else by nearness to the vector, else by length, and a missing UV curve is made by
// dropping. The caller owns the three curves.
long my_srf_srf_intersection(const GkContext& context, GkVertex* start, GkVertex* end, GkVector3d* vector,
                             GkSurface* a, GkSurface* b, double tolerance, double angleTolerance,
                             GkBSplineCurve*& curve, GkBSplineCurve*& uvOnA, GkBSplineCurve*& uvOnB, int noFastWay)
{
    curve = uvOnA = uvOnB = nullptr;
    if (end && !start)
        GKFG_FAIL(1001);
    if (!a || !b)
        GKFG_FAIL(1006);
    GkExtent2d const da = a->GetNaturalUVDomain();
    GkExtent2d const db = b->GetNaturalUVDomain();
    double sa = 0.0, sb = 0.0;
    long status = my_surface_size(*a, da, sa);
    if (status == 1000)
        status = my_surface_size(*b, db, sb);
    if (status != 1000)
        GKFG_FAIL(status);
    double const t3 = 1e-5 * (sa < sb ? sa : sb);

    GkTA<GkCurve*> curves(context), uvA(context), uvB(context);
    GkCandidateGuard guard{{&curves, &uvA, &uvB}, (unsigned long)-1};
    int const useEdges[2] = {1, 1};
    int count = 0;
    // The surface that makes the call gets its UV list first and the plane second, hence the
    // exchanged uvA and uvB. The outcome is judged by whether there are curves.
    if (a->IsKindOf(kPlaneType))
        b->IntersectWithPlane(context, db, *static_cast<GkPlane*>(a), da, useEdges, &t3, &angleTolerance, count,
                              &curves, &uvB, &uvA, nullptr, nullptr);
    else if (b->IsKindOf(kPlaneType))
        a->IntersectWithPlane(context, da, *static_cast<GkPlane*>(b), db, useEdges, &t3, &angleTolerance, count,
                              &curves, &uvA, &uvB, nullptr, nullptr);

    if (!curves.GetSize() && !noFastWay && start && vector) {
        GkBSplineCurve *fc = nullptr, *fa = nullptr, *fb = nullptr;
        // The same surfaces over the same domains: their sizes are known.
        double const sizes[2] = {sa, sb};
        status = my_two_pnts_sized(context, start, end, vector, a, b, sizes, fc, fa, fb);
        // A fast way that fails leaves the general way to answer.
        if (status == 1000 && fc) {
            // Without an end vertex the curve is accepted as it is. With one it must run from
            // start to end, each within a hundred tolerances, so 0.1 for a tolerance of 0.001; a
            // curve running the other way is turned down.
            int accepted = !end;
            if (end) {
                GkExtent1d const natural = fc->GetNaturalInterval();
                GkVector3d p, q;
                accepted = fc->EvaluatePoint(natural.GetMin(), p) == 1000 &&
                           fc->EvaluatePoint(natural.GetMax(), q) == 1000 &&
                           (p - start->GetPoint()).Length() < 100.0 * tolerance &&
                           (q - end->GetPoint()).Length() < 100.0 * tolerance;
            }
            if (accepted && fa && fb) {
                curve = fc;
                uvOnA = fa;
                uvOnB = fb;
                return 1000;
            }
        }
        delete fc;
        delete fa;
        delete fb;
    }

    if (!curves.GetSize()) {
        GkAdvSurfaceIntersector intersector(*a, da, *b, db);
        status = intersector.DoIntersection(context, &t3, &angleTolerance, &curves, &uvA, &uvB, nullptr, nullptr);
        if (status != 1000)
            GKFG_FAIL(status);
    }

    unsigned long best = 9999;
    double longest = 0.0, nearest = 1e20;
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        GkCurve* c = curves[i];
        if (!c)
            continue;
        GkExtent1d interval = c->GetNaturalInterval();
        // The first candidate that passes within tolerance of the given vertices wins. With a
        // start alone it is taken untrimmed.
        if (start) {
            int found = 0;
            double t1 = 0.0, d1 = 0.0;
            status = c->DropPoint(interval, start->GetPoint(), nullptr, tolerance, nullptr, found, t1, d1);
            if (status != 1000)
                GKFG_FAIL(status);
            if (!found)
                continue;
            if (!end) {
                best = i;
                break;
            }
            double t2 = 0.0, d2 = 0.0;
            status = c->DropPoint(interval, end->GetPoint(), nullptr, tolerance, nullptr, found, t2, d2);
            if (status != 1000)
                GKFG_FAIL(status);
            if (!found)
                continue;
            // If the start drops at 0.8 and the end at 0.3, the curve is cut to 0.3 to 0.8 and
            // reversed, so that the result runs from start to end.
            int const swapped = t2 < t1;
            GkExtent1d trim(swapped ? t2 : t1, swapped ? t1 : t2);
            // The UV curves are cut with the 3D curve's interval, which requires them to share its
            // parameterization. A missing one is skipped and later dropped from the curve already
            // trimmed.
            GkCurve* parts[3] = {c, i < uvA.GetSize() ? uvA[i] : nullptr, i < uvB.GetSize() ? uvB[i] : nullptr};
            for (int k = 0; k < 3; ++k) {
                if (!parts[k])
                    continue;
                GkExtent1d piece = trim;
                status = parts[k]->Trim(piece);
                if (status == 1000 && swapped) {
                    GkExtent1d reversed;
                    status = parts[k]->ReverseParameterization(piece, reversed);
                }
                if (status != 1000)
                    GKFG_FAIL(status);
            }
            best = i;
            break;
        }
        // Here the vector is a point, and the candidate beginning nearest to it wins. This is
        // reached only without a start vertex, when the fast way, which would have normalized the
        // vector, has not run.
        if (vector) {
            GkVector3d p;
            status = c->EvaluatePoint(interval.GetMin(), p);
            if (status != 1000)
                GKFG_FAIL(status);
            double const distance = (p - *vector).Length();
            if (distance < nearest) {
                nearest = distance;
                best = i;
            }
            continue;
        }
        // The comparison is strict, so a candidate of zero length is not chosen and the first of
        // equally long ones stays.
        double const length = c->ApproximateLength(interval, 5);
        if (length > longest) {
            longest = length;
            best = i;
        }
    }
    if (best == 9999)
        return 1001;
    // From here on the chosen entry belongs to the caller, even if a drop below fails; the guard
    // frees the others.
    guard.kept = best;
    curve = static_cast<GkBSplineCurve*>(curves[best]);
    uvOnA = best < uvA.GetSize() ? static_cast<GkBSplineCurve*>(uvA[best]) : nullptr;
    uvOnB = best < uvB.GetSize() ? static_cast<GkBSplineCurve*>(uvB[best]) : nullptr;
    if (!uvOnA) {
        status = my_uv_by_drop(context, *a, da, *curve, tolerance, uvOnA);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    if (!uvOnB) {
        status = my_uv_by_drop(context, *b, db, *curve, tolerance, uvOnB);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    return 1000;
}
