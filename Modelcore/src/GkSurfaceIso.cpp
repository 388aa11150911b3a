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

#include <algorithm>
#include <cmath>

namespace {

// Both degenerate cases of CreateIsoParametricCurve end here: the surface is evaluated at uv and
// that one position becomes a point curve, so the caller still gets a curve object it owns.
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

// The surface's own check before a generic algorithm that works on the
// surface cache. A surface of the B-spline family may build its net only
// when first asked for it, as the cache will: asked first, so that only a
// surface that cannot make one fails the check.
void my_assert_valid(const GkSurface& surface)
{
    if (surface.IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        static_cast<const GkBSplineSurface&>(surface).EnsureNet();
    surface.AssertValid();
}

} // namespace

long GkSurface::CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value,
                                         double tolerance, GkBSplineCurve*& curve, const GkExtent2d* window) const
{
    // Cleared first, so the early returns for failed knots leave the caller a null pointer and not
    // an old one.
    curve = nullptr;
    // Any direction other than GK_SURF_PARAM_U is treated as v; the code below tests only this
    // normalised value.
    GkSurfParamType const type = direction == GK_SURF_PARAM_U ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
    GkExtent2d const natural = GetNaturalUVDomain();
    // The probe lies on the iso line: the held parameter is set to value and the running one is
    // the middle of the natural domain. For a u line at 2 on [0,4] x [0,10] it is (2, 5).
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
    // A tolerance of zero asks for a relative one: a line about 50 long is fitted to 0.005.
    double const used = tolerance != 0.0 ? tolerance : 1e-4 * iso.ApproximateLength(iso.GetNaturalInterval(), 5);

    double breakBuffer[64];
    GkTA<double> breaks(64, breakBuffer, 0);
    breaks.SetContext(&context);
    // The curve runs along the other parameter, so the breaks are that parameter's knots: a line
    // of constant u is split at the v knots.
    long status = GetKnots(type == GK_SURF_PARAM_U ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, breaks, nullptr);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // The window limits only the running parameter. Knots outside it are dropped and its ends
    // become the first and last breaks: knots 0, 1, 2, 3 with a window from 0.5 to 2.5 give 0.5,
    // 1, 2, 2.5.
    if (window) {
        double const lo = type == GK_SURF_PARAM_U ? window->GetMin().y : window->GetMin().x;
        double const hi = type == GK_SURF_PARAM_U ? window->GetMax().y : window->GetMax().x;
        // Knots at or within 1e-12 above lo go too, so that inserting lo cannot leave a sliver
        // span beside it. One entry is kept to leave the array non-empty for the indexing that
        // follows.
        while (breaks.GetSize() >= 2 && breaks[0] <= lo + 1e-12)
            breaks.RemoveAt(0, 1);
        if (breaks.GetSize() < 2 || gkos_Fabs(breaks[0] - lo) > 1e-12)
            breaks.InsertAt(0, lo, 1);
        while (breaks.GetSize() >= 2 && breaks[breaks.GetSize() - 1] >= hi)
            breaks.RemoveLast();
        // With one entry left, that entry is the start of the window just inserted, so hi must be
        // added whatever the distance. Knots 0, 1 with a window from 0.5 to 0.8 become 0.5, 1,
        // then 0.5, and finally 0.5, 0.8.
        if (breaks.GetSize() < 2 || gkos_Fabs(breaks[breaks.GetSize() - 1] - hi) > 1e-12)
            breaks.Add(hi);
        // Breaks closer together than 1e-12 leave no span to fit, so a point curve is returned.
        if (breaks[breaks.GetSize() - 1] - breaks[0] < 1e-12)
            return my_point_curve(context, *this, probe, curve);
    }
    double deviation = 0.0;
    status = iso.ApproximateCurve(context, GK_APPROX_HERMITE_SPANS, breaks, used, deviation, curve, 0);
    if (status != 1000) {
        // The fit may have left a curve behind when it failed; it is freed and the pointer cleared
        // so that callers that delete on failure do not free it twice.
        delete curve;
        curve = nullptr;
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

// Builds the two iso curves at the ends of the natural range of paramType. They are made one after
// the other: if the second fails, lowCurve already holds a finished curve that belongs to the
// caller.
long GkSurface::CreateIsoBoundaries(const GkContext& context, GkSurfParamType paramType, double tolerance,
                                    GkBSplineCurve*& lowCurve, GkBSplineCurve*& highCurve) const
{
    // Any other parameter type counts as success with nothing to do, and both pointers keep the
    // values they came with. Callers should set them to null beforehand.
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

// ---- sides of the natural domain ---------------------------------------------------------

namespace {

// The natural domain's range of one parameter.
GkExtent1d my_side_range(const GkExtent2d& natural, GkSurfParamType type)
{
    return type == GK_SURF_PARAM_U ? GkExtent1d(natural.GetMin().x, natural.GetMax().x)
                                   : GkExtent1d(natural.GetMin().y, natural.GetMax().y);
}

} // namespace

// Solves for the point's uv on the surface and picks the side of the natural domain it falls on.
// The members are written only when the result is true; after false they still describe the
// previous side. A failed solve is reported and also gives false.
bool GkSurfaceIsoBoundary::IsPointOnSurfaceSide(const GkSurface& surface, const GkVector3d& point, double tolerance)
{
    GkExtent2d const natural = surface.GetNaturalUVDomain();
    GkSolution buffer[4];
    GkSolutionArray solutions(4, buffer);
    long const status = surface.GlobalPointSolve(natural, GK_SOLVE_BOXES_OVERLAP, point, tolerance, nullptr, 0,
                                                 solutions);
    if (status != 1000) {
        GKSURF_REPORT(1001);
        return false;
    }
    if (solutions.GetSize() == 0)
        return false;
    GkVector2d const uv(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    // The tolerance argument is a distance in space and has been used up by the solve. From here
    // on the comparison is in parameter units with a fixed 1e-6.
    if (!natural.IsPoint2dOnBoundary(uv, 1e-6))
        return false;
    // A corner is taken as a u side: the u tests come first.
    struct Side {
        double coordinate;
        double bound;
        int32_t type;
        int32_t atMinimum;
    } const sides[4] = {{uv.x, natural.GetMin().x, GK_SURF_PARAM_U, 1},
                        {uv.x, natural.GetMax().x, GK_SURF_PARAM_U, 0},
                        {uv.y, natural.GetMin().y, GK_SURF_PARAM_V, 1},
                        {uv.y, natural.GetMax().y, GK_SURF_PARAM_V, 0}};
    for (Side const& side : sides) {
        if (gkos_Fabs(side.coordinate - side.bound) < 1e-6) {
            m_eParamType = side.type;
            m_bAtMinimum = side.atMinimum;
            return true;
        }
    }
    // Reached when the boundary test accepted uv but none of the four strict comparisons did, so
    // no side can be named.
    GKSURF_REPORT(1001);
    return false;
}

// Turns the stored side into a curve: the held parameter is set to the low or high end of its
// natural range. The caller owns the result; null stands for failure, and the status itself is not
// passed on.
GkBSplineCurve* GkSurfaceIsoBoundary::CreateIsoCurve(const GkContext& context, const GkSurface& surface,
                                                     double tolerance) const
{
    GkSurfParamType const type = m_eParamType;
    GkExtent1d const range = my_side_range(surface.GetNaturalUVDomain(), type);
    GkBSplineCurve* curve = nullptr;
    long const status = surface.CreateIsoParametricCurve(context, type, m_bAtMinimum ? range.GetMin() : range.GetMax(),
                                                         tolerance, curve, nullptr);
    return status == 1000 ? curve : nullptr;
}

// Two sides match when their iso curves coincide from end to end. Both curves are built to the
// same tolerance, compared and freed here, and the verdict comes from the parameters at which the
// coincidence starts and stops.
bool GkSurfaceIsoBoundary::AreMatchingBoundaries(const GkContext& context, double tolerance, const GkSurface& surface,
                                                 const GkSurfaceIsoBoundary& otherSide,
                                                 const GkSurface& otherSurface) const
{
    GkBSplineCurve* const first = CreateIsoCurve(context, surface, tolerance);
    GkBSplineCurve* const second = otherSide.CreateIsoCurve(context, otherSurface, tolerance);
    if (!first || !second) {
        // One of the two may exist; deleting a null pointer does nothing, so no separate cases are
        // needed.
        delete first;
        delete second;
        GKSURF_REPORT(1001);
        return false;
    }
    // The intervals are copied now because the curves are deleted before the final test needs
    // them.
    GkExtent1d const firstInterval = first->GetNaturalInterval();
    GkExtent1d const secondInterval = second->GetNaturalInterval();
    GkSolution buffer[4];
    GkSolutionArray solutions(4, buffer);
    int flag = 0;
    long const status =
        first->GlobalCoincidenceChecker(firstInterval, *second, secondInterval, tolerance, flag, solutions);
    delete first;
    delete second;
    if (status != 1000) {
        GKSURF_REPORT(status);
        return false;
    }
    unsigned long count = solutions.GetSize();
    if (count == 0 || count >= 4)
        return false;
    // Isolated touching points after a coincident stretch carry no meaning
    // for the match.
    if (count == 3 && solutions[2].m_lType != GK_ST_RANGE_OF_VALUES) {
        --count;
        if (solutions[1].m_lType != GK_ST_RANGE_OF_VALUES)
            --count;
    }
    GkSolution const& head = solutions[0];
    GkSolution const& tail = solutions[count - 1];
    if (head.m_lType != GK_ST_RANGE_OF_VALUES || tail.m_lType != GK_ST_RANGE_OF_VALUES)
        return false;
    // Each curve must be at one of its ends both where the coincidence starts and where it stops.
    // Either end is accepted, so sides running in opposite directions match too: on [0,1] and
    // [0,1], a start at (0, 1) and an end at (1, 0) pass.
    return firstInterval.IsValueOnBoundary(head.m_sStart.m_dParameters[0], 1e-12) &&
           secondInterval.IsValueOnBoundary(head.m_sStart.m_dParameters[1], 1e-12) &&
           firstInterval.IsValueOnBoundary(tail.m_sEnd.m_dParameters[0], 1e-12) &&
           secondInterval.IsValueOnBoundary(tail.m_sEnd.m_dParameters[1], 1e-12);
}

// The unit uv direction across the side, pointing into the domain: (1, 0) on the minimum u side,
// (0, -1) on the maximum v side.
GkVector2d GkSurfaceIsoBoundary::GetUVBinormal() const
{
    double const inward = m_bAtMinimum ? 1.0 : -1.0;
    return m_eParamType == GK_SURF_PARAM_U ? GkVector2d(inward, 0.0) : GkVector2d(0.0, inward);
}

// Evaluates the side at t, where 0 to 1 covers its whole length whatever the knot range is. The
// inward derivative is the partial derivative across the side, negated on a maximum side; it is
// not scaled to unit length and can vanish where the side collapses to a pole.
long GkSurfaceIsoBoundary::NormalizedEvaluate(const GkSurface& surface, double t, GkVector3d& point,
                                              GkVector3d& inwardDerivative, GkVector2d& uv) const
{
    GkExtent2d const natural = surface.GetNaturalUVDomain();
    double const across = m_bAtMinimum ? 0.0 : 1.0;
    uv = m_eParamType == GK_SURF_PARAM_U ? natural.Evaluate(across, t) : natural.Evaluate(t, across);
    GkVector3d su, sv;
    long const status = surface.Evaluate1stDerivatives(uv, 1, 1, point, su, sv);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    inwardDerivative = m_eParamType == GK_SURF_PARAM_U ? su : sv;
    if (!m_bAtMinimum)
        inwardDerivative = -inwardDerivative;
    return 1000;
}

long GkSurfaceIsoBoundary::ComputePercentOffsetIsoParameter(const GkSurface& surface, double percent,
                                                            double& isoParameter) const
{
    // At 45 percent the result stops short of the middle, so offsets from two opposite sides
    // cannot meet or cross. On a range of [0,10] a request for 60 gives 4.5 from the minimum side
    // and 5.5 from the maximum side.
    if (percent > 45.0)
        percent = 45.0;
    GkExtent1d const range = my_side_range(surface.GetNaturalUVDomain(), m_eParamType);
    isoParameter = range.Evaluate(m_bAtMinimum ? percent / 100.0 : 1.0 - percent / 100.0);
    return 1000;
}

// Finds an iso parameter lying about distance inside the side. Each sample steps that far along
// the unit inward tangent, the stepped point is projected back to the surface, and the parameters
// found are averaged. On a curved or uneven surface the result is therefore a mean, not an exact
// offset.
long GkSurfaceIsoBoundary::ComputeOffsetIsoParameter(const GkSurface& surface, double distance,
                                                     unsigned long sampleCount, double& isoParameter) const
{
    GkExtent2d const natural = surface.GetNaturalUVDomain();
    GkExtent1d const range = my_side_range(natural, m_eParamType);
    double sum = 0.0;
    unsigned long found = 0;
    for (unsigned long i = 0; i < sampleCount; ++i) {
        // Dividing by sampleCount leaves out the far corner: four samples are taken at 0, 0.25,
        // 0.5 and 0.75. With a count of zero the loop does not run and the failure branch below
        // applies.
        double const t = (double)i / (double)sampleCount;
        GkVector3d point, inward;
        GkVector2d uv;
        long status = NormalizedEvaluate(surface, t, point, inward, uv);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        // A derivative shorter than 1e-12, as at a pole, gives no direction to step in. The sample
        // is left out of the average and does not fail the whole call.
        if (inward.LengthSquared() < 1e-24)
            continue;
        status = inward.Unitize();
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        GkVector3d const target = point + distance * inward;
        // The largest absolute coordinate scales the solver tolerance, so that it stays above
        // rounding for points far from the origin: at 999 it is 0.001, near the origin 1e-6.
        double const largest =
            gkos_Fabs(point.x) > gkos_Fabs(point.y)
                ? (gkos_Fabs(point.x) > gkos_Fabs(point.z) ? gkos_Fabs(point.x) : gkos_Fabs(point.z))
                : (gkos_Fabs(point.y) > gkos_Fabs(point.z) ? gkos_Fabs(point.y) : gkos_Fabs(point.z));
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        status = surface.GlobalPointSolve(natural, GK_SOLVE_MINIMUM_DISTANCE, target, 1e-6 * (1.0 + largest), nullptr,
                                          0, solutions);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        if (solutions.GetSize() > 0) {
            sum += solutions[0].m_sStart.m_dParameters[m_eParamType == GK_SURF_PARAM_U ? 0 : 1];
            ++found;
        }
    }
    // Without a single closest point there is nothing to average: the side's
    // own parameter, and a failure.
    if (found == 0) {
        isoParameter = m_bAtMinimum ? range.GetMin() : range.GetMax();
        GKSURF_REPORT(1001);
        return 1001;
    }
    // The average may not pass the middle of the range, so a distance too large for the surface
    // cannot land nearer the opposite side. From the minimum side of [0,10] an average of 7
    // becomes 5.
    double const centre = range.Evaluate(0.5);
    isoParameter = sum / (double)found;
    if (m_bAtMinimum ? isoParameter > centre : isoParameter < centre)
        isoParameter = centre;
    return 1000;
}

// ---- rays and projections ------------------------------------------------------------

long GkSurface::CreateSurfaceRay(const GkContext& context, const GkExtent2d& domain, const GkVector2d& uv,
                                 int inParameterSpace, int towardMaximum, GkSurfParamType paramType,
                                 double tolerance, GkBSplineCurve*& ray) const
{
    // paramType names the parameter that is held fixed, as in CreateIsoParametricCurve, so the ray
    // runs along the other one.
    int const alongU = paramType != GK_SURF_PARAM_U; // the running parameter is u
    // In parameter space the ray is a straight segment in the plane z = 0 from uv to the border of
    // the domain. Here uv is used as given, whereas the branch for space curves clamps it first.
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

    // Clamping keeps the running parameter inside the domain, so the trim interval below lies
    // within the curve, which is built over that same domain.
    GkVector2d const start = domain.ClampPoint2d(uv);
    double const isoValue = alongU ? start.y : start.x;
    double const running = alongU ? start.x : start.y;
    double const border = alongU ? (towardMaximum ? domain.GetMax().x : domain.GetMin().x)
                                 : (towardMaximum ? domain.GetMax().y : domain.GetMin().y);
    // Put in ascending order whichever way the ray goes: a start at 3 heading for a minimum of 0
    // gives [0,3].
    GkExtent1d const interval(running < border ? running : border, running < border ? border : running);

    GkBSplineCurve* curve = nullptr;
    // Passing the domain as window makes the curve start and end at its borders. The curve keeps
    // the surface's running parameter as its own, which is why the interval can be used to trim it
    // directly.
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
    // The trimmed curve runs in increasing parameter, which for a ray toward the minimum is from
    // border to start. Reversing it on the same interval makes it begin at the uv point: on [0,3],
    // 0 is then at the start point and 3 at the border.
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
    my_assert_valid(*this);
    // A direction shorter than 1e-12 cannot be made a unit vector and is refused before any work
    // is done.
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
        // The extra braces end the hold on the cache before the sweep and the intersection begin.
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
    // The curve has to meet the same continuity limit as the surface above, since its sweep
    // becomes the second operand of the intersection.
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
        // No point of the surface box is farther from the curve box than the maximum distance.
        // Four times that, centred on the curve further down, reaches twice as far as needed each
        // way: a distance of 10 gives a sweep of 40, from -20 to 20.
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
    // A given length is swept from the curve in the given direction only. Without one the sweep is
    // moved back by half its length, so that it finds the surface on either side of the curve.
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
    // The intersector was built on *swept, so the surface has to last until DoIntersection
    // returns. It is freed before the status is looked at, which covers success and failure alike.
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
    // Success with a null plane means that the plane does not reach the box. Callers have to test
    // the pointer as well as the status; a plane that is returned is theirs to delete.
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
    // The test uses the box's bounding sphere: with radius 5 and the centre 6 from the plane there
    // is no contact. A plane that cuts the sphere but misses the box is still built, and its
    // section simply comes out empty.
    if ((centre - f).Length() > R)
        return 1000;
    // The step from the plane point to f, the foot of the sphere centre. The corner formulas rely
    // on X pointing along it, so that planePoint + X * L is f again.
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
    // The corners form a square around f with half side 2R, while the plane cuts the sphere in a
    // circle of radius R at most, so the patch covers the box with room to spare. For L = 3 and R
    // = 5 it spans -7 to 13 along X and -10 to 10 along Y.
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
    // The bilinear patch only serves to derive the analytic plane; it is freed at once, whether or
    // not it was recognised as one.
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
    my_assert_valid(*this);
    // At least one output array has to be given. Both are emptied before anything can fail, so
    // they hold no curves from an earlier call.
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
    // The plane passes the surface by: an empty section is a valid result, not an error.
    if (!plane)
        return 1000;
    if (!gksurfgeom_GetSurfaceCache(this)) {
        delete plane;
        GKSURF_REPORT(1006);
        return 1006;
    }
    int const useEdges[2] = {0, 1};
    // The plane is the first operand and this surface the second, so the uv curves are requested
    // in the second slot and the plane's own are not asked for.
    status = plane->GlobalSurfaceIntersect(context, plane->GetNaturalUVDomain(), *this, domain, useEdges, tolerance,
                                           angle, curves3d, nullptr, uvCurves, nullptr, nullptr);
    delete plane;
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

// The base surface draws nothing. Kinds 1 and 2 are accepted with success, any other kind is
// refused, and the remaining arguments are ignored.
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
    // An index past the end finds nothing. Here, as whenever found is 0, foundIndex is left
    // untouched, so it may be read only after checking found.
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
        // Squared distances save a root per point. The negated comparison lets an equal distance
        // replace the earlier find: with points 2 and 7 equally near, 7 is kept.
        if (d2 < radius * radius && (!found || !(foundSquared < d2))) {
            found = 1;
            foundIndex = k;
            foundSquared = d2;
        }
        // Tracked without regard to the radius, so that the distance is also known when nothing
        // lies inside it.
        if (d2 < smallest)
            smallest = d2;
    }
    distance = smallest < 1e20 ? gkos_Sqrt(smallest) : 1e10;
    return 1000;
}

// Sorts the ends by x so that Search can look at a narrow window and still agree with
// my_search_point_list on the end found. The x values are copied, so the points must not change
// while the index is in use. Without sorting m_aX stays empty and Search finds nothing, so
// m_bUsable has to be checked first.
gksurfgeom::my_end_index::my_end_index(const GkTA<GkVector3d>& points, bool sort)
    : m_rPoints(points), m_bUsable(sort)
{
    if (!sort)
        return;
    unsigned long const n = points.GetSize();
    m_aOrder.resize(n);
    for (unsigned long i = 0; i < n; ++i) {
        m_aOrder[i] = i;
        // A NaN would break the strict ordering that std::sort requires. Only x matters here, as y
        // and z take no part in the order.
        if (!std::isfinite(points[i].x))
            m_bUsable = false;
    }
    if (!m_bUsable)
        return;
    std::sort(m_aOrder.begin(), m_aOrder.end(), [&points](unsigned long a, unsigned long b) {
        return points[a].x < points[b].x || (points[a].x == points[b].x && a < b);
    });
    m_aX.resize(n);
    for (unsigned long i = 0; i < n; ++i)
        m_aX[i] = points[m_aOrder[i]].x;
}

void gksurfgeom::my_end_index::Search(unsigned long index, double radius, int& found,
                                       unsigned long& foundIndex) const
{
    found = 0;
    if (index >= m_rPoints.GetSize())
        return;
    GkVector3d const P = m_rPoints[index];
    // Squaring drops the sign, so a negative radius behaves like its absolute value, as in the
    // full scan; the window below uses fabs for the same reason. A tiny radius such as 1e-200
    // squares to zero and finds nothing in either search.
    double const squared = radius * radius;
    // Nothing lies strictly inside no radius at all.
    if (!(squared > 0.0))
        return;
    // An end strictly inside the radius is less than the radius away in x,
    // however the differences round; the window is twice as wide and is
    // widened by the rounding of its own ends.
    double const reach = 2.0 * std::fabs(radius) + 1e-12 * std::fabs(P.x);
    // With P.x = 10 and a radius of 0.5 the window runs from about 9 to 11. It only preselects;
    // the squared distance decides.
    double const low = P.x - reach;
    double const high = P.x + reach;
    double foundSquared = 0.0;
    // The binary search jumps to the first x not below low, and the ascending order allows
    // stopping at the first one above high.
    for (size_t j = (size_t)(std::lower_bound(m_aX.begin(), m_aX.end(), low) - m_aX.begin());
         j < m_aX.size() && !(m_aX[j] > high); ++j) {
        unsigned long const k = m_aOrder[j];
        if (k == index)
            continue;
        double const d2 = (m_rPoints[k] - P).LengthSquared();
        if (!(d2 < squared))
            continue;
        // The full scan keeps the nearest, and of equally near ones the later.
        if (!found || d2 < foundSquared || (d2 == foundSquared && k > foundIndex)) {
            // Ends are visited in x order, not index order, so ties need the explicit index
            // comparison: if 7 comes before 2 at the same distance, 7 stays, as in the full scan.
            found = 1;
            foundIndex = k;
            foundSquared = d2;
        }
    }
}
