// The single marching step: point evaluation, singular step-back, step
// length and the predictor/corrector.

#include "GkSurfaceIntersectorInternal.h"

#include "GkHermiteCurve.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

using namespace gkssi;

// Fills a point from its two parameter pairs: derivatives, unit normals, midpoint, type, 3D
// tangent, parameter tangents and normal angle, in that order, as the later values use the earlier
// ones. A previous point allows direction matching and refinement near tangency; a step as well
// allows the step back from a singular place. On entry only the type BRANCH matters, since it
// keeps the caller's tangent.
long GkSurfaceIntersector::ComputePointValues(GkVector2d* uv, GkTsectPnt& point, GkTsectPnt* previous, double* step)
{
    for (int s = 0; s < 2; ++s) {
        const GkSurface* surface = m_pSurfaces[s];
        long status = surface->Evaluate(uv[s], 2, 2, 1, 1, 1, &point.m_vDerivs[s][0][0]);
        if (status != 1000)
            return status;
        GkVector3d N = point.m_vDerivs[s][1][0] * point.m_vDerivs[s][0][1];
        // The cross product of the partials is unusable below a length of 1e-12, as where one of
        // them collapses. The surface is then asked for its normal directly, and a result shorter
        // than 1e-8 makes the call fail.
        if (N.LengthSquared() < 1e-24) {
            status = surface->EvaluateNormal(uv[s], 1, 1, N);
            if (status != 1000)
                return status;
            if (N.LengthSquared() < 1e-16) {
                GKSSI_REPORT(1001);
                return 1001;
            }
        }
        N.Unitize();
        // The slot of the highest mixed derivative is reused for the unit normal, so
        // m_vDerivs[s][2][2] must not be read as a derivative after this.
        point.m_vDerivs[s][2][2] = N;
        point.m_vUV[s][0] = uv[s];
    }
    GkVector3d const& N0 = point.m_vDerivs[0][2][2];
    GkVector3d const& N1 = point.m_vDerivs[1][2][2];
    point.m_vPoint = (point.m_vDerivs[0][0][0] + point.m_vDerivs[1][0][0]) / 2.0;

    if (point.m_lPointType != GK_TPT_BRANCH) {
        point.m_lPointType = GK_TPT_TRANSVERSAL;
        // The curve runs perpendicular to both normals. The march sign chooses which of the two
        // directions is followed, so flipping it reverses the points computed afterwards.
        point.m_vTangent = (N0 * N1) * m_dMarchSign;
        int const vanishing = point.m_vTangent.LengthSquared() < 1e-16;
        if (vanishing || (previous && previous->m_lPointType == GK_TPT_TANGENTIAL)) {
            GkSurfParamType direction = 0;
            int singular = m_pSurfaces[0]->IsSingularity(uv[0], direction);
            if (!singular)
                singular = m_pSurfaces[1]->IsSingularity(uv[1], direction);
            if (singular && previous) {
                // This double cross product removes from the previous tangent its part along N0.
                // With N0 = (0, 0, 1) and a tangent (0.6, 0, 0.8) it gives (0.6, 0, 0), which is
                // scaled to unit length further down.
                point.m_vTangent = (N0 * previous->m_vTangent) * N0;
                point.m_lPointType = GK_TPT_TANGENTIAL;
            } else if (vanishing) {
                // The contact analysis only where the tangent really vanishes:
                // a regular point after a tangential one keeps its crossing
                // direction.
                if (ComputeSingularityPoint(uv, point) != 1000)
                    return 1001;
                // The sign of a tangent from the contact analysis is arbitrary as far as the march
                // goes, so it is turned to agree with the previous one.
                if (previous && point.m_vTangent.Dot(previous->m_vTangent) < 0.0)
                    point.m_vTangent = point.m_vTangent * -1.0;
                // These types have no direction to follow. The return comes before the parameter
                // tangents and the normal angle are set, so callers have to check the type before
                // using them.
                if (point.m_lPointType == GK_TPT_ISOLATED || point.m_lPointType == GK_TPT_DEGENERATE)
                    return 1000;
            }
        }
    }

    // A point whose tangent still vanishes, for instance when the previous tangent was parallel to
    // N0, is marked isolated and returned with the success status; ComputeNextPoint then refuses
    // it by its type.
    if (point.m_vTangent.LengthSquared() < 1e-16) {
        GKSSI_REPORT(1001);
        point.m_lPointType = GK_TPT_ISOLATED;
        return 1000;
    }
    point.m_vTangent.Unitize();

    if (previous && step) {
        for (unsigned long s = 0; s < 2; ++s) {
            // Partials shorter than 1e-3 hint at a collapsed direction, and the surface confirms
            // it. The partials are then replaced by those of a place slightly before the point,
            // which has to happen before the tangent is resolved along them below.
            if (point.m_vDerivs[s][1][0].LengthSquared() < 1e-6 || point.m_vDerivs[s][0][1].LengthSquared() < 1e-6) {
                GkSurfParamType direction = 0;
                if (m_pSurfaces[s]->IsSingularity(uv[s], direction))
                    GKSSI_TRY(StepBackFromSingularity(direction, s, 1, *previous, point, *step));
            }
        }
    }

    // Resolves the 3D tangent along the partials, giving the change of the parameters per unit of
    // arc length. With a partial of length 2 along the tangent the parameter moves by 0.5 per
    // unit.
    for (int s = 0; s < 2; ++s) {
        long const status =
            gksurf_DropVectors(point.m_vDerivs[s][1][0], point.m_vDerivs[s][0][1], 1, &point.m_vTangent,
                               &point.m_vUV[s][1]);
        if (status != 1000)
            return status;
    }

    double angle = 0.0;
    long status = N0.AngleBetween(N1, angle);
    if (status != 1000)
        return status;
    // Folds the angle into the range up to a right angle, so the orientation of the normals does
    // not matter: 3.0 becomes about 0.14.
    if (angle > 1.5707963267948966)
        angle = 3.141592653589793 - angle;
    point.m_dNormalAngle = angle;

    // From here on the point may be moved to a better place. This is meant for transversal points
    // under 3 degrees that follow a classified point which is not a branch.
    if (m_bNoTangentRefinement || !previous || previous->m_lPointType == GK_TPT_UNCLASSIFIED ||
        previous->m_lPointType == GK_TPT_BRANCH || point.m_lPointType != GK_TPT_TRANSVERSAL ||
        !(point.m_dNormalAngle < 0.05235987755982988))
        return 1000;

    GkExtent2d B[2];
    // Each search box runs from the previous parameters to their mirror image about the new ones,
    // clamped to the domain. From 0.2 to 0.3 the box is 0.2 to 0.4, so its centre, the starting
    // guess, is the new point itself unless clamping moved it.
    for (int s = 0; s < 2; ++s) {
        B[s] = GkExtent2d(previous->m_vUV[s][0]);
        B[s].AddPoint2d(m_sDomains[s].ClampPoint2d(uv[s] + (uv[s] - previous->m_vUV[s][0])));
    }
    int found = 0;
    GkSolution solution;
    GKSSI_TRY(m_pSurfaces[0]->LocalSurfaceSolve(B[0], *m_pSurfaces[1], B[1], 5, 1e-6, nullptr, nullptr,
                                                B[0].Evaluate(0.5, 0.5), B[1].Evaluate(0.5, 0.5), found, solution));
    if (!found) {
        // Below a microradian the cross product of the normals is rounding
        // and the previous tangent is the better guess. Above it the cross
        // product is a true direction: a curve turning sharply where the
        // surfaces are nearly tangent (the far ends of a plane's section of
        // a cylinder whose axis it almost contains) must keep turning, and a
        // borrowed tangent would stop the march there.
        if (point.m_lPointType == GK_TPT_TRANSVERSAL && point.m_dNormalAngle < 1e-6) {
            point.m_vTangent = previous->m_vTangent;
            for (int s = 0; s < 2; ++s) {
                // The parameter tangents were resolved from the replaced 3D tangent and have to be
                // computed again, or the two would describe different directions.
                status = gksurf_DropVectors(point.m_vDerivs[s][1][0], point.m_vDerivs[s][0][1], 1,
                                            &point.m_vTangent, &point.m_vUV[s][1]);
                if (status != 1000)
                    return status;
            }
        }
        return 1000;
    }
    GkVector2d fresh[2];
    fresh[0] = GkVector2d(solution.m_sStart[0], solution.m_sStart[1]);
    fresh[1] = GkVector2d(solution.m_sStart[2], solution.m_sStart[3]);
    point.m_lPointType = GK_TPT_UNCLASSIFIED;
    // Passing no previous point stops the refinement from starting again, so the recursion goes
    // one level deep. It also leaves the direction unmatched, which is why the tangent is compared
    // with the previous one afterwards.
    GKSSI_TRY(ComputePointValues(fresh, point, nullptr, nullptr));
    if (point.m_vTangent.Dot(previous->m_vTangent) < 0.0) {
        point.m_vTangent = point.m_vTangent * -1.0;
        for (int s = 0; s < 2; ++s) {
            status = gksurf_DropVectors(point.m_vDerivs[s][1][0], point.m_vDerivs[s][0][1], 1, &point.m_vTangent,
                                        &point.m_vUV[s][1]);
            if (status != 1000)
                return status;
        }
    }
    return 1000;
}

// Replaces the partials of one span end on surface s by those found 1 percent of the span away
// from it. updateSecond selects the end to change, which also takes over the tangent of the other
// end. The position and normal of the changed end stay as they were.
long GkSurfaceIntersector::StepBackFromSingularity(GkSurfParamType direction, unsigned long s,
                                                   unsigned long updateSecond, GkTsectPnt& first, GkTsectPnt& second,
                                                   double scale)
{
    if (s > 1) {
        GKSSI_REPORT(1007);
        return 1007;
    }
    if (updateSecond == 0)
        first.m_vTangent = second.m_vTangent;
    else
        second.m_vTangent = first.m_vTangent;
    // A cubic through both ends stands in for the curve, with the tangents scaled by the step; the
    // sample lies at 0.99 when the second end is changed and at 0.01 for the first.
    GkHermiteCurve span(first.m_vPoint, first.m_vTangent * scale, second.m_vPoint, second.m_vTangent * scale, 3);
    GkExtent1d const I = span.GetNaturalInterval();
    double const f = updateSecond == 0 ? 0.01 : 0.99;
    GkVector3d X;
    GKSSI_TRY(span.EvaluatePoint(I.GetMin() + f * (I.GetMax() - I.GetMin()), X));

    const GkSurface* surface = m_pSurfaces[s];
    int found = 0;
    GkSolution solution;
    GKSSI_TRY(surface->LocalPointSolve(m_sDomains[s], 3, X, first.m_vUV[s][0], found, solution));
    GkVector2d uv;
    if (found) {
        uv = GkVector2d(solution.m_sStart[0], solution.m_sStart[1]);
    } else {
        // The local solve starts from the first end's parameters and can miss; the search over the
        // whole domain is the fallback, and its first solution is taken.
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        GKSSI_TRY(surface->GlobalPointSolve(m_sDomains[s], 3, X, m_dTolerance, nullptr, 1, solutions));
        if (solutions.GetSize() > 0) {
            found = 1;
            uv = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
        }
    }
    // Finding nothing is no error: the end keeps its partials and parameters, and just its copied
    // tangent has changed.
    if (!found)
        return 1000;
    GkVector3d P, Su, Sv;
    GKSSI_TRY(surface->Evaluate1stDerivatives(uv, 1, 1, P, Su, Sv));
    GkTsectPnt& target = updateSecond ? second : first;
    target.m_vDerivs[s][1][0] = Su;
    target.m_vDerivs[s][0][1] = Sv;
    // Just one coordinate is taken from the nearby place, u for direction 0 and v otherwise; the
    // other keeps the value of the end itself.
    if (direction == 0)
        target.m_vUV[s][0].x = uv.x;
    else
        target.m_vUV[s][0].y = uv.y;
    return 1000;
}

// Leaves both arguments unchanged and fails. Through ComputePointValues that failure reaches
// ComputeNextPoint, which reports a stall, so the march goes on with a shorter step or ends.
long GkSurfaceIntersector::ComputeSingularityPoint(GkVector2d*, GkTsectPnt&)
{
    gkos_WriteBuffer("Singularity/Tangency Points not handled by basic SSI Module\n");
    GKSSI_REPORT(1001);
    return 1001;
}

// A request near zero means no step is known yet and yields 100 tolerances, for example 0.1 for a
// tolerance of 0.001. TraceCurve starts with 0 for this reason; later steps pass through
// unchanged.
long GkSurfaceIntersector::ComputeStepSize(GkTsectPnt&, double requested, double& step)
{
    step = gkos_Fabs(requested) < 1e-12 ? 100.0 * m_dTolerance : requested;
    return 1000;
}

namespace {

// The clip of a step along a parameter-space direction, with the smaller
// direction component snapped to 0 when the direction runs into an edge.
double my_clip_step(const GkExtent2d& box, const GkVector2d& uv, GkVector2d& t, double step)
{
    double r = box.ClipLine2d(uv, t, step);
    if (r < 1e-12) {
        // t refers to the caller's stored tangent, so the snap outlasts this call. On an edge in
        // x, a direction (0.005, 1) becomes (0, 1) and the second clip can slide along the edge
        // instead of returning zero again.
        if (gkos_Fabs(t.x) < 0.01 * gkos_Fabs(t.y))
            t.x = 0.0;
        if (gkos_Fabs(t.y) < 0.01 * gkos_Fabs(t.x))
            t.y = 0.0;
        r = box.ClipLine2d(uv, t, step);
    }
    return r;
}

} // namespace

// Takes one step from current: clip it to both domains, predict along the parameter tangents,
// correct onto both surfaces, evaluate, then test the span. The status 1000 alone does not mean a
// usable point; accepted has to be checked too. A stall means the step led nowhere.
long GkSurfaceIntersector::ComputeNextPoint(GkTsectPnt& current, double step, GkTsectPnt& next, int& accepted,
                                            double& deviation, double& turnAngle, int& clipped, int& stalled)
{
    accepted = 0;
    clipped = 0;
    stalled = 0;
    GkVector2d const uv0 = current.m_vUV[0][0];
    GkVector2d const uv1 = current.m_vUV[1][0];
    if (!m_sDomains[0].ContainsPoint2d(uv0, 1e-12) || !m_sDomains[1].ContainsPoint2d(uv1, 1e-12)) {
        GKSSI_REPORT(1001);
        return 1001;
    }

    // The second domain receives the length already shortened by the first, so both parameter
    // points advance by the same r.
    double const s0 = step;
    double r = my_clip_step(m_sDomains[0], uv0, current.m_vUV[0][1], s0);
    double lastClip = s0;
    if (r > 1e-12) {
        double const s1 = r;
        r = my_clip_step(m_sDomains[1], uv1, current.m_vUV[1][1], s1);
        lastClip = s1;
    }
    clipped = r < (1.0 - 1e-12) * lastClip ? 1 : 0;
    if (gkos_Fabs(r) < 1e-12) {
        stalled = 1;
        return 1000;
    }

    GkVector2d p[2];
    p[0] = m_sDomains[0].ClampPoint2d(uv0 + current.m_vUV[0][1] * r);
    p[1] = m_sDomains[1].ClampPoint2d(uv1 + current.m_vUV[1][1] * r);

    // Marching needs a known tangent; from a point of another type the call returns with accepted
    // still 0.
    long const type = current.m_lPointType;
    if (type != GK_TPT_TRANSVERSAL && type != GK_TPT_TANGENTIAL && type != GK_TPT_BRANCH)
        return 1000;
    int found = 0;
    GkSolution solution;
    GKSSI_TRY(m_pSurfaces[0]->LocalSurfaceIntersect(m_sDomains[0], *m_pSurfaces[1], m_sDomains[1], m_dTolerance, p[0],
                                                    p[1], &current.m_vTangent, &uv0, 1, found, solution));
    if (!found)
        return 1000;
    GkVector2d q[2];
    q[0] = m_sDomains[0].ClampPoint2d(GkVector2d(solution.m_sStart[0], solution.m_sStart[1]));
    q[1] = m_sDomains[1].ClampPoint2d(GkVector2d(solution.m_sStart[2], solution.m_sStart[3]));
    double L1 = (q[0] - uv0).Length();
    double L2 = (uv0 - p[0]).Length();
    if (L2 < 1e-12)
        L2 = 1.0;
    // Rescales the step by how far the corrected point really moved in the first parameter space.
    // If the prediction went 0.02 and the correction ended at 0.018, a step of 0.1 becomes 0.09.
    // L2 is replaced by 1 near zero to avoid dividing by it.
    r = r * L1 / L2;

    // The solver came back to nearly the starting point, less than a hundredth of the predicted
    // distance. It is asked again without the starting parameters; if that finds nothing, the
    // first result stays in use.
    if (gkos_Fabs(r) < 1e-12 || L1 < L2 / 100.0) {
        GkSolution retry;
        int again = 0;
        GKSSI_TRY(m_pSurfaces[0]->LocalSurfaceIntersect(m_sDomains[0], *m_pSurfaces[1], m_sDomains[1], m_dTolerance,
                                                        p[0], p[1], &current.m_vTangent, nullptr, 0, again, retry));
        if (again) {
            q[0] = m_sDomains[0].ClampPoint2d(GkVector2d(retry.m_sStart[0], retry.m_sStart[1]));
            q[1] = m_sDomains[1].ClampPoint2d(GkVector2d(retry.m_sStart[2], retry.m_sStart[3]));
            L1 = (q[0] - uv0).Length();
            L2 = (uv0 - p[0]).Length();
            if (L2 < 1e-12)
                L2 = 1.0;
            r = (L1 / L2) * lastClip;
        }
        if (gkos_Fabs(r) < 1e-12) {
            stalled = 1;
            return 1000;
        }
    }

    // A failed evaluation is reported as a stall and not as an error, which lets TraceCurve try a
    // shorter step.
    if (ComputePointValues(q, next, &current, &r) != 1000) {
        stalled = 1;
        accepted = 0;
        return 1000;
    }
    if (next.m_lPointType == GK_TPT_ISOLATED || next.m_lPointType == GK_TPT_DEGENERATE)
        return 1000;

    double t = 0.0;
    GKSSI_TRY(gkgu_LineClosestPoint(GkVector3d(uv0), GkVector3d(current.m_vUV[0][1]), GkVector3d(next.m_vUV[0][0]), t));
    // A negative t puts the new point behind the current one along the old direction. It is
    // refused when that holds in both parameter spaces.
    if (t < 0.0) {
        double t1 = 0.0;
        GKSSI_TRY(
            gkgu_LineClosestPoint(GkVector3d(uv1), GkVector3d(current.m_vUV[1][1]), GkVector3d(next.m_vUV[1][0]), t1));
        if (t1 < 0.0) {
            // The caller reuses next for its following try, and ComputePointValues keeps the
            // tangent of a BRANCH point, so the type is lowered to have the tangent computed
            // afresh.
            if (next.m_lPointType == GK_TPT_BRANCH)
                next.m_lPointType = GK_TPT_TRANSVERSAL;
            accepted = 0;
            return 1000;
        }
    }

    // The arc length has to be set before the span test, which takes its span length from the
    // difference of the two.
    next.m_dArcLength = current.m_dArcLength + r;
    GKSSI_TRY(TestSpanAccuracy(current, next, nullptr, accepted, deviation, turnAngle));
    return 1000;
}

// Looks ahead by 1e-5 of the direction and zeroes each component that would leave a domain not
// periodic that way. At x = 1 in a box from 0 to 1, a component of 0.5 probes 1.000005 and becomes
// 0, leaving motion along the edge.
void my_snap_vector_to_hor_ver(GkExtent2d box, int periodicU, int periodicV, GkVector2d& point,
                               GkVector2d& direction, double)
{
    GkVector2d const q = point + direction * 9.999999999999999e-06;
    if (!periodicU && (q.x < box.GetMin().x || q.x > box.GetMax().x))
        direction.x = 0.0;
    if (!periodicV && (q.y < box.GetMin().y || q.y > box.GetMax().y))
        direction.y = 0.0;
}
