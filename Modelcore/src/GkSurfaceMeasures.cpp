// Generic measures of a surface, written only in terms of evaluation: area,
// bounding volumes from the evaluation cache, size estimates, the spread of
// iso lines and the arc-length coordinate surface.

#include "GkSurface.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceGeomInternal.h"
#include "GkSurfacePointProbeInternal.h"
#include "GkSurfaceReport.h"
#include "GkTree.h"

// A cache stored for a face takes precedence over the surface's own. The result can be null, so
// callers have to test it.
GkSurfaceCache* gksurfgeom_GetSurfaceCache(const GkSurface* surface)
{
    // A face cache is made by its face; a bare surface only looks one up.
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    if (!cache)
        cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, surface);
    // The kind is checked before the cast below; a cache of another kind is treated as none.
    if (cache && !cache->IsKindOf(15100))
        return nullptr;
    return static_cast<GkSurfaceCache*>(cache);
}

// ---- integrands --------------------------------------------------------------------

GkIsoCurveLengthIFEO::GkIsoCurveLengthIFEO(const GkSurface& surface, double u) : m_rSurface(surface), m_dU(u) {}

GkIsoCurveLengthIFEO::~GkIsoCurveLengthIFEO() {}

// The value is the length of the cross product of the two first partials at (m_dU, v), which is
// the area element and not the speed along an iso line. For a plane x = 2u, y = 3v it is 6
// everywhere. The order of the factors only changes the sign, which Length drops.
long GkIsoCurveLengthIFEO::Evaluate(double v, double& value) const
{
    GkVector3d d[4];
    long const status = m_rSurface.Evaluate(GkVector2d(m_dU, v), 1, 1, 1, 1, 0, d);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    value = (d[2] * d[1]).Length();
    return 1000;
}

GkAreaIFEO::GkAreaIFEO(const GkSurface& surface, const GkExtent2d& uvBox, double innerTolerance)
    : m_rSurface(surface), m_rUVBox(uvBox), m_dTolerance(innerTolerance)
{
}

GkAreaIFEO::~GkAreaIFEO() {}

// Integrates the area element over v at one fixed u. The outer integration in Area calls this for
// each u it samples, so every outer sample costs a whole inner integration.
long GkAreaIFEO::Evaluate(double u, double& value) const
{
    GkIsoCurveLengthIFEO element(m_rSurface, u);
    GkIntegrator integrator(element);
    long const status = integrator.IntegrateIt(m_rUVBox.GetMin().y, m_rUVBox.GetMax().y,
                                               GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA, m_dTolerance, value);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- measures ------------------------------------------------------------------------

long GkSurface::Area(const GkExtent2d& domain, double tolerance, double& area) const
{
    // The box serves only to get a size for the assertion below, yet a failure to compute it fails
    // the whole area. It covers the entire surface even when domain is a small part.
    GkExtent3d box;
    long status = CalculateBoundingBox(domain, &box, nullptr, nullptr);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    double const diagonal = box.GetSize().Length();
    // Guards against a tolerance too fine for the size of the surface: a diagonal of 100 with
    // tolerance 1e-6 gives 1e-4 and passes, while 1e-11 gives 1e-9 and does not.
    GKSURF_ASSERT(tolerance * diagonal > 1e-8);
    area = 0.0;
    // The inner integral runs a hundred times finer than the outer one, so that its error does not
    // look like variation in u to the adaptive outer steps. A tolerance of 0.01 gives 0.0001
    // inside.
    GkAreaIFEO integrand(*this, domain, tolerance / 100.0);
    GkIntegrator integrator(integrand);
    status = integrator.IntegrateIt(domain.GetMin().x, domain.GetMax().x, GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA,
                                    tolerance, area);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

// The volumes bound the whole cached surface: the cache keeps them already,
// and what bounds the whole bounds every part of it.
long GkSurface::CalculateBoundingBox(const GkExtent2d&, GkExtent3d* box, GkPseudoBox* oriented,
                                     GkPolarBox* normals) const
{
    // Each output is optional, but at least one has to be asked for.
    GKSURF_ASSERT(box || oriented || normals);
    GkSurfaceCache* cache = gksurfgeom_GetSurfaceCache(this);
    if (!cache) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkCacheCheckOutIn hold(cache);
    GkTree* tree = cache->GetTree();
    GkTreeNode* top = tree ? tree->GetTopNode() : nullptr;
    if (!top) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkVector3d centre;
    double radius = 0.0;
    top->m_sBox.ComputeSphereBound(centre, radius);
    // The margin is 5 percent of the bounding sphere's radius, so a radius of 10 widens the boxes
    // by 0.5.
    double const margin = radius / 20.0;
    if (box) {
        *box = top->m_sBox;
        box->ExpandAbsolute(margin);
    }
    // The patch is needed only for the oriented box and the normals, so a top node without one
    // still serves a call for the plain box. If a later output fails, those filled before it keep
    // their values.
    GkBezierPatch* patch = static_cast<GkBezierPatch*>(top->m_pObject);
    if (oriented) {
        GkPseudoBox* pb = patch ? patch->GetPseudoBox(top) : nullptr;
        if (!pb) {
            GKSURF_REPORT(1006);
            return 1006;
        }
        *oriented = *pb;
        // Only the caller's copy grows. Widening the cached box itself would enlarge it again on
        // every call.
        oriented->ExpandAbsolute(margin);
    }
    // The margin is a length and this box bounds directions, so it is copied without widening.
    if (normals) {
        GkPolarBox* pb = patch ? patch->GetPolarBox(top) : nullptr;
        if (!pb) {
            GKSURF_REPORT(1006);
            return 1006;
        }
        *normals = *pb;
    }
    return 1000;
}

// Measures the two iso lines through the middle of the domain. A line of constant u runs along v,
// so its length goes into size.y, and the other way round. On a cylinder of radius 1 and height 5
// with u running around it, size comes out near (6.28, 5).
long GkSurface::ApproximateUVSize(GkVector2d& size) const
{
    size = GkVector2d(0.0, 0.0);
    if (!GetContext()) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkVector2d const middle = GetNaturalUVDomain().Evaluate(0.5, 0.5);
    const GkContext& context = *GetContext();
    for (int k = 0; k < 2; ++k) {
        GkSurfParamType const type = k == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        GkBSplineCurve* iso = nullptr;
        long const status =
            CreateIsoParametricCurve(context, type, type == GK_SURF_PARAM_U ? middle.x : middle.y, 0.0, iso, nullptr);
        // The curve is deleted on failure too, since it may have been set before the error;
        // success without a curve counts as 1006.
        if (status != 1000 || !iso) {
            delete iso;
            long const s = status != 1000 ? status : 1006;
            GKSURF_REPORT(s);
            return s;
        }
        double const length = iso->ApproximateLength(iso->GetNaturalInterval(), 8);
        if (type == GK_SURF_PARAM_U)
            size.y += length;
        else
            size.x += length;
        delete iso;
    }
    return 1000;
}

// For each sampled line, sums the squared distances of its points from its first point, and
// returns the root of the largest sum. Points 3 and 4 away from the start give 5, so the result is
// neither a maximum nor a mean distance, and it tends to grow with pointsPerLine.
long GkSurface::CalculateApproxIsoCurveDistance(GkSurfParamType direction, const GkExtent2d& uvBox,
                                                const GkExtent1d& interval, unsigned long lines,
                                                unsigned long pointsPerLine, double& distance) const
{
    distance = 0.0;
    // The sample positions divide by the counts less one.
    if (lines < 2 || pointsPerLine < 2) {
        GKSURF_REPORT(1007);
        return 1007;
    }
    double best = 0.0;
    for (unsigned long i = 0; i < lines; ++i) {
        double const t = (double)i / (double)(lines - 1);
        // Both coordinates are set from t, then the one along direction is overwritten from
        // interval. With three lines the other coordinate lies at 0, 0.5 and 1 of uvBox.
        GkVector2d uv = uvBox.Evaluate(t, t);
        if (direction == GK_SURF_PARAM_U)
            uv.x = interval.GetMin();
        else
            uv.y = interval.GetMin();
        GkVector3d p0;
        long status = EvaluatePoint(uv, p0);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        double sum = 0.0;
        // Starts at 1 because point 0 is p0 itself and would add nothing.
        for (unsigned long j = 1; j < pointsPerLine; ++j) {
            double const s = interval.Evaluate((double)j / (double)(pointsPerLine - 1));
            if (direction == GK_SURF_PARAM_U)
                uv.x = s;
            else
                uv.y = s;
            GkVector3d p;
            status = EvaluatePoint(uv, p);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            sum += (p - p0).LengthSquared();
        }
        if (sum > best)
            best = sum;
    }
    distance = gkos_Sqrt(best);
    return 1000;
}

// Builds a flat surface over the same parameters, whose x and y at (u, v) approximate the arc
// lengths along the iso lines. The lengths are sums of chords between samples, so larger nu and nv
// bring them closer to the true ones.
long GkSurface::CreateArcLengthUVSurface(const GkContext& context, unsigned long nu, unsigned long nv,
                                         GkBSplineSurface*& surface) const
{
    surface = nullptr;
    // The sample positions divide by the counts less one.
    if (nu < 2 || nv < 2) {
        GKSURF_REPORT(1007);
        return 1007;
    }
    GkExtent2d const domain = GetNaturalUVDomain();
    // Even steps over the natural domain; five samples on 0 to 8 give 0, 2, 4, 6, 8. The same
    // values are passed to the interpolation as parameters, which ties the result to this
    // surface's own u and v.
    GkTA<double> U(context), V(context);
    for (unsigned long i = 0; i < nu; ++i)
        U.Add(domain.Evaluate((double)i / (double)(nu - 1), 0.0).x);
    for (unsigned long k = 0; k < nv; ++k)
        V.Add(domain.Evaluate(0.0, (double)k / (double)(nv - 1)).y);

    GkVector3d gridBuffer[100], rowBuffer[32];
    double lengthBuffer[32];
    GkTA<GkVector3d> G(100, gridBuffer, 0), R(32, rowBuffer, 0);
    GkTA<double> A(32, lengthBuffer, 0);
    G.SetContext(&context);
    R.SetContext(&context);
    A.SetContext(&context);

    // R holds the surface points of the current u row and A the length travelled along u so far,
    // one entry for each v. At the first row nothing has been travelled.
    for (unsigned long k = 0; k < nv; ++k) {
        GkVector3d p;
        long const status = EvaluatePoint(GkVector2d(U[0], V[k]), p);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        R.Add(p);
        A.Add(0.0);
    }
    for (unsigned long s = 0; s < nu; ++s) {
        double vLength = 0.0;
        // Grid points are added with v running fastest, so sample (s, r) sits at s * nv + r. The
        // centring loops depend on this layout.
        for (unsigned long r = 0; r < nv; ++r) {
            if (r > 0)
                vLength += (R[r] - R[r - 1]).Length();
            G.Add(GkVector3d(A[r], vLength, 0.0));
        }
        if (s + 1 < nu) {
            for (unsigned long r = 0; r < nv; ++r) {
                GkVector3d p;
                long const status = EvaluatePoint(GkVector2d(U[s + 1], V[r]), p);
                if (status != 1000) {
                    GKSURF_REPORT(status);
                    return status;
                }
                // The chord has to be added before R[r] is replaced, as it needs the point of the
                // previous row.
                A[r] += (p - R[r]).Length();
                R[r] = p;
            }
        }
    }
    // Centre every line on its own middle.
    for (unsigned long s = 0; s < nu; ++s) {
        // The last entry of the row is its full length. Half of it is saved first because the loop
        // changes that entry too: 0, 3, 10 becomes -5, -2, 5.
        double const half = G[s * nv + nv - 1].y / 2.0;
        for (unsigned long r = 0; r < nv; ++r)
            G[s * nv + r].y -= half;
    }
    for (unsigned long r = 0; r < nv; ++r) {
        // The same centring along u, with the total for each v taken from the last u row.
        double const half = G[(nu - 1) * nv + r].x / 2.0;
        for (unsigned long s = 0; s < nu; ++s)
            G[s * nv + r].x -= half;
    }
    long const status =
        GkBSplineSurface::InterpolatePoints(context, G, nu, nv, 3, 3, nullptr, &U, &V, (GkInterpolationType)1, surface);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- coincidence ----------------------------------------------------------------------

namespace {

// Compares opposite corners, each within a distance of 1e-12, so domains of equal size at
// different places do not match.
int my_same_domains(const GkExtent2d& a, const GkExtent2d& b)
{
    return ((a.GetMin() - b.GetMin()).Length() <= 1e-12 && (a.GetMax() - b.GetMax()).Length() <= 1e-12) ? 1 : 0;
}

} // namespace

// The same UV point is evaluated on both surfaces: two parameterisations of
// one shape are not coincident here.
long GkSurface::CoincidenceCheck(const GkSurface& other, double tolerance, int& coincident, double& distance,
                                 int& reversed) const
{
    // These values stand for "not coincident". The early returns with 1000 below leave them in
    // place, so callers have to read coincident and not just the status.
    coincident = 0;
    distance = 1e20;
    reversed = 0;
    GkExtent2d const domain = GetNaturalUVDomain();
    if (!my_same_domains(domain, other.GetNaturalUVDomain()))
        return 1000;
    unsigned long counts[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        GkTA<double> knots(0, nullptr, 0);
        knots.SetContext(GetContext());
        GkSurfParamType const type = k == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        long const status = GetKnots(type, knots, nullptr);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        // The sampling density follows this surface alone: 4 knots of degree 3 give 12 steps,
        // hence 13 samples in that direction. The knots of other are not considered, so swapping
        // the two surfaces can change the sample points.
        counts[k] = knots.GetSize() * GetDegree(type);
        // A surface without knots or degree in a direction is still sampled
        // at both ends of it.
        if (counts[k] == 0)
            counts[k] = 1;
    }
    double largest = 0.0;
    for (unsigned long i = 0; i <= counts[0]; ++i)
        for (unsigned long j = 0; j <= counts[1]; ++j) {
            GkVector2d const uv = domain.Evaluate((double)i / (double)counts[0], (double)j / (double)counts[1]);
            GkVector3d p, q;
            long status = EvaluatePoint(uv, p);
            if (status == 1000)
                status = other.EvaluatePoint(uv, q);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            double const d = (p - q).Length();
            // One sample out of tolerance settles the answer, and distance stays at 1e20 rather
            // than showing the gap found.
            if (d > tolerance)
                return 1000;
            if (d > largest)
                largest = d;
        }
    coincident = 1;
    distance = largest;
    return 1000;
}

namespace {

// The check of GkSurface::SimpleCoincidenceChecker, with the global point
// search (operation 0 and the best answer) that global gives.
template <class GlobalSolve>
long my_simple_coincidence(const GkSurface& surface, GlobalSolve const& global, const GkExtent2d& uvDomain,
                           const GkCurve& curve, const GkExtent1d& interval, double tolerance, int& onSurface,
                           GkSolution& range)
{
    // Finds the foot of the curve's middle by a global search, then walks outwards to both ends,
    // seeding each solve with the last foot on that side. Returning 1000 with onSurface 0 means
    // the curve leaves the surface; range is then left unwritten.
    onSurface = 0;
    GkSolution buffer[10];
    GkSolutionArray solutions(10, buffer);

    // The foot of the curve point at t on the surface: from the seed by a
    // local solve, else by the global search. found 0: no foot.
    auto foot = [&](double t, GkVector2d& seed, double& gap, int& found) -> long {
        found = 0;
        GkVector3d point;
        long status = curve.EvaluatePoint(t, point);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        int local = 0;
        GkSolution solution;
        status = surface.LocalPointSolve(uvDomain, 3, point, seed, local, solution);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        // A local solve can fail or settle on the wrong foot, so a missing or too distant answer
        // is checked globally before the point is given up. The array is reset first because it
        // still holds earlier solutions.
        if (!local || solution.m_sStart.m_dValue > tolerance) {
            solutions.ReSet();
            status = global(uvDomain, point, tolerance, solutions);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            if (solutions.GetSize() == 0)
                return 1000;
            solution = solutions[0];
        }
        // The seed moves along with the curve, which keeps the next local solve close to its
        // answer.
        seed = GkVector2d(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]);
        gap = solution.m_sStart.m_dValue;
        found = gap <= tolerance ? 1 : 0;
        return 1000;
    };

    GkVector3d middle;
    long status = curve.EvaluatePoint(interval.Evaluate(0.5), middle);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    status = global(uvDomain, middle, tolerance, solutions);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (solutions.GetSize() == 0)
        return 1000;
    // Both walks begin at the foot of the middle, then each keeps its own seed.
    GkVector2d lower(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    GkVector2d upper = lower;
    double lowerGap = 0.0, upperGap = 0.0;
    // The number of steps grows with the degree. A cubic takes 8: the first tests 0.4375 and
    // 0.5625 of the interval, the next 0.375 and 0.625, and the last both ends.
    unsigned long const n = curve.GetDegree() + 5;
    for (unsigned long i = 0; i < n; ++i) {
        double const w = (double)(i + 1) / (double)n;
        // The last step uses exactly 0 and 1, so rounding cannot leave the ends untested.
        double const a = i + 1 == n ? 0.0 : 0.5 - w / 2.0;
        double const b = i + 1 == n ? 1.0 : 0.5 + w / 2.0;
        int found = 0;
        status = foot(interval.Evaluate(a), lower, lowerGap, found);
        // With status 1000 and no foot, this returns success while onSurface is still 0.
        if (status != 1000 || !found)
            return status;
        status = foot(interval.Evaluate(b), upper, upperGap, found);
        if (status != 1000 || !found)
            return status;
    }
    onSurface = 1;
    range.m_lType = GK_ST_RANGE_OF_VALUES;
    range.m_lNumParameters = 3;
    // The last step was at the ends, so lowerGap, upperGap and the two seeds now belong to them.
    // Each end stores the curve parameter first, then u and v.
    range.m_sStart.m_dValue = lowerGap;
    range.m_sStart.m_dParameters[0] = interval.GetMin();
    range.m_sStart.m_dParameters[1] = lower.x;
    range.m_sStart.m_dParameters[2] = lower.y;
    range.m_sEnd.m_dValue = upperGap;
    range.m_sEnd.m_dParameters[0] = interval.GetMax();
    range.m_sEnd.m_dParameters[1] = upper.x;
    range.m_sEnd.m_dParameters[2] = upper.y;
    return 1000;
}

} // namespace

long GkSurface::SimpleCoincidenceChecker(const GkExtent2d& uvDomain, const GkCurve& curve, const GkExtent1d& interval,
                                         double tolerance, int& onSurface, GkSolution& range) const
{
    // Adapts the surface's own global search to the call the shared check makes. The walk itself
    // is shared with the probe, so a change there affects both.
    auto global = [this](const GkExtent2d& domain, const GkVector3d& point, double accuracy,
                         GkSolutionArray& solutions) {
        return GlobalPointSolve(domain, 0, point, accuracy, nullptr, 0, solutions);
    };
    return my_simple_coincidence(*this, global, uvDomain, curve, interval, tolerance, onSurface, range);
}

long GkSurfacePointProbe::SimpleCoincidenceChecker(const GkExtent2d& uvDomain, const GkCurve& curve,
                                                   const GkExtent1d& interval, double tolerance, int& onSurface,
                                                   GkSolution& range)
{
    // Only the global search is the probe's own; the local solves still go to m_rSurface.
    auto global = [this](const GkExtent2d& domain, const GkVector3d& point, double accuracy,
                         GkSolutionArray& solutions) { return GlobalPointSolve(domain, point, accuracy, solutions); };
    return my_simple_coincidence(m_rSurface, global, uvDomain, curve, interval, tolerance, onSurface, range);
}

// Sets done to 1 if the two natural domains already agree, and changes neither surface. A null
// other gives done 0, still with status 1000.
long GkSurface::UnionCoincidenceDomains(GkSurface* other, int& done)
{
    done = (other && my_same_domains(GetNaturalUVDomain(), other->GetNaturalUVDomain())) ? 1 : 0;
    return 1000;
}
