// Boundary approximation: a section as an interpolating cubic with its end
// tangents, refined until it lies within the blend's tolerance, and the
// cross curves of a blend between its first and second sections.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"

#include "GkBSplineCurve.h"
#include "GkCrvOnSurf.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSurface.h"
#include "GkSolutionArray.h"
#include "gkos_error.h"

#include <cmath>

// A step count of nothing takes one interval: the sample parameters i / n
// would otherwise divide by zero.
long GkBlendSurface::ApproximateBoundaryCurves(const GkContext& context, GkBlendSection* section, unsigned long steps,
                                               GkBSplineCurve*& curve, double& deviation)
{
    // The outputs are cleared before any check, so a failing return hands back a null curve. The
    // curve is built in C and given to the caller only on the last step, once its deviation has
    // been measured.
    curve = nullptr;
    deviation = 0.0;
    if (!section) {
        GKBLEND_REPORT(1007);
        return 1007;
    }
    unsigned long const n = steps ? steps : 1;
    GkVector3d p0, p1;
    GkTA<GkVector3d> d0(0, nullptr, 0), d1(0, nullptr, 0);
    // The status 1000 is success, and the start is tested before the end is evaluated. Both ends
    // are asked for two derivatives, but only the first of each, d0[0] and d1[0], is used, as an
    // end tangent.
    long status = section->Evaluate(0.0, 2, p0, d0, nullptr);
    if (status == 1000)
        status = section->Evaluate(1.0, 2, p1, d1, nullptr);
    // An evaluation can succeed and still leave no derivatives, and d0[0] and d1[0] are read below
    // without another test.
    if (status == 1000 && (d0.GetSize() == 0 || d1.GetSize() == 0))
        status = 1001;
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0);
    GkTA<GkVector3d> none(0, nullptr, 0);
    // n intervals take n + 1 points, both ends included: n = 4 samples 0, 0.25, 0.5, 0.75 and 1.
    for (unsigned long i = 0; i <= n; ++i) {
        GkVector3d p(0.0, 0.0, 0.0);
        section->Evaluate((double)i / (double)n, 0, p, none, nullptr);
        points.Add(p);
    }
    tangents.Add(d0[0]);
    tangents.Add(d1[0]);
    GkBSplineCurve* C = nullptr;
    status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, 3, points, tangents,
                                                      nullptr, 0, C);
    // Success with no curve is turned into a failure of its own here, because C is dereferenced
    // straight after. On the failing path C may be null, which delete accepts.
    if (status == 1000 && !C)
        status = 1006;
    if (status != 1000) {
        delete C;
        GKBLEND_REPORT(status);
        return status;
    }
    GkExtent1d const interval = C->GetNaturalInterval();
    // The deviation is sampled between the interpolated points, at the quarters of each interval.
    // At the points themselves the curve passes through the section, so testing there would say
    // nothing about the fit.
    for (unsigned long j = 1; j <= n; ++j)
        for (int k = 1; k <= 3; ++k) {
            // With n = 2, the first interval is tested at 0.125, 0.25 and 0.375, the second at
            // 0.625, 0.75 and 0.875.
            double const t = ((double)(j - 1) + k / 4.0) / (double)n;
            GkVector3d p;
            status = section->Evaluate(t, 0, p, none, nullptr);
            int found = 0;
            double at = 0.0, distance = 0.0;
            // The section's point is dropped onto the curve instead of being compared with the
            // curve at the same parameter, so a difference in parametrisation alone does not count
            // as deviation.
            if (status == 1000)
                status = C->DropPoint(interval, p, nullptr, 1e20, nullptr, found, at, distance);
            if (status != 1000) {
                delete C;
                GKBLEND_REPORT(status);
                return status;
            }
            // The largest distance found is kept. A point for which no drop is found leaves it
            // unchanged.
            if (found && distance > deviation)
                deviation = distance;
        }
    curve = C;
    return 1000;
}

// Approximates both sections with one shared step count, doubling it until both deviations are
// within the member tolerance. The tenth attempt is accepted whatever its deviations, so 1000 does
// not prove that the tolerance was met. Starting from one step, the counts run 1, 2, 4 and so on
// up to 512. On success the caller has both curves to free; on failure both are null.
long GkBlendSurface::ApproximateBoundaryCurves(const GkContext& context, GkBlendSection* sectionA,
                                               GkBlendSection* sectionB, unsigned long steps,
                                               GkBSplineCurve*& curveA, GkBSplineCurve*& curveB)
{
    curveA = curveB = nullptr;
    unsigned long n = steps ? steps : 1;
    for (int attempt = 0; attempt < 10; ++attempt) {
        double da = 0.0, db = 0.0;
        long status = ApproximateBoundaryCurves(context, sectionA, n, curveA, da);
        if (status == 1000)
            status = ApproximateBoundaryCurves(context, sectionB, n, curveB, db);
        if (status != 1000) {
            // Only the first curve can exist here: the call that failed left its own output null,
            // and the second curve is not built unless the first succeeded.
            delete curveA;
            curveA = nullptr;
            GKBLEND_REPORT(status);
            return status;
        }
        if ((da <= tolerance && db <= tolerance) || attempt == 9)
            return 1000;
        // Both curves are made again even when only one was out of tolerance, which keeps their
        // step counts equal. They must be freed first, since the next calls overwrite the
        // pointers.
        delete curveA;
        delete curveB;
        curveA = curveB = nullptr;
        n *= 2;
    }
    return 1000;
}

// The cross curves run from the first section's approximation through the
// profiles to the second's; the profiles must be there already.
long GkBlendSurface::CreateCrossCurves(const GkContext& context)
{
    if (!section1 || !section2 || !section3 || !section4) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    GkBSplineCurve* C1 = nullptr;
    GkBSplineCurve* C2 = nullptr;
    long status = ApproximateBoundaryCurves(context, section1, section2, numberRailSteps, C1, C2);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // From here C1 belongs to the list, so the failure paths below free C2 but not C1. Cross
    // curves added before a failure stay in the list as well.
    crossCurves.Add(C1);
    // Only the interior positions are made here, the two ends being C1 and C2. With
    // numberProfileSteps = 4, t takes 0.25, 0.5 and 0.75, and the list gains five curves; with 0
    // or 1 the loop does not run and it gains two.
    for (unsigned long i = 1; i < numberProfileSteps; ++i) {
        double const t = (double)i / (double)numberProfileSteps;
        // The arrays are new for each t, and both constraint calls below write to the same ones,
        // the third section before the fourth. The size tests further down therefore look at what
        // the two calls left together.
        GkTA<GkVector3d> points(0, nullptr, 0), firsts(0, nullptr, 0), highers(0, nullptr, 0);
        status = section3->ComputeCrossConstraints(t, crossConstraintFlag, points, firsts, highers, nullptr);
        if (status == 1000)
            status = section4->ComputeCrossConstraints(t, crossConstraintFlag, points, firsts, highers, nullptr);
        if (status != 1000) {
            delete C2;
            GKBLEND_REPORT(status);
            return status;
        }
        // Whatever points the constraint calls left are discarded: the curve is to pass through
        // the profiles at t, in the order of profileCurves, and only the derivatives are kept from
        // those calls.
        points.SetSize(0);
        for (unsigned long k = 0; k < profileCurves.GetSize(); ++k) {
            GkVector3d p;
            status = profileCurves[k]->EvaluatePoint(t, p);
            if (status != 1000) {
                delete C2;
                GKBLEND_REPORT(status);
                return status;
            }
            points.Add(p);
        }
        // Higher derivatives are used only in complete pairs, two or four of them; any other
        // number is ignored. They are also passed only together with exactly two first
        // derivatives, never on their own.
        GkTA<GkVector3d> const* higher = highers.GetSize() == 2 || highers.GetSize() == 4 ? &highers : nullptr;
        GkBSplineCurve* cross = nullptr;
        // Without constraints (the flag off) the curve only passes through
        // the profiles.
        GkTA<GkVector3d> none(0, nullptr, 0);
        status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, 3, points,
                                                          firsts.GetSize() == 2 ? firsts : none,
                                                          firsts.GetSize() == 2 ? higher : nullptr, 0, cross);
        if (status == 1000 && !cross)
            status = 1006;
        if (status != 1000) {
            delete cross;
            delete C2;
            GKBLEND_REPORT(status);
            return status;
        }
        crossCurves.Add(cross);
    }
    // C2 goes in last so that the list runs in order from the first section to the second. Until
    // this line nothing but the local pointer holds it, which is why each failure above deletes
    // it.
    crossCurves.Add(C2);
    return 1000;
}

// The stepping parameters are parameters of the UV curve; the section reads
// normalised parameters, so they are mapped into [0, 1] before the section
// is evaluated at them.
long GkBlendSurface::ApproximateIsoBoundaryCurve(const GkContext& context, GkBlendSection* section,
                                                 unsigned long steps, GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve,
                                                 double& deviation)
{
    curve = uvCurve = nullptr;
    deviation = 0.0;
    if (!section || !section->Get3DCurve() || !section->GetUVCurve()) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    unsigned long const n = steps ? steps : 1;
    int isSection = 0;
    unsigned long kind = 3;
    double chord = 0.0, radius = 0.0, scale = 1.0;
    long status = section->Get3DCurve()->TestForFilletCrossSection(context, tolerance, isSection, kind, chord, radius,
                                                                   scale, nullptr);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // The kind found by the test decides how many end derivatives the curve must match: 4 asks for
    // two, 5 for three, anything else for the tangent alone. The starting value of kind, 3, also
    // gives one.
    unsigned long const order = kind == 4 ? 2 : kind == 5 ? 3 : 1;
    GkVector3d p0, p1;
    GkTA<GkVector3d> d0(0, nullptr, 0), d1(0, nullptr, 0), u0(0, nullptr, 0), u1(0, nullptr, 0);
    status = section->Evaluate(0.0, order, p0, d0, nullptr);
    if (status == 1000)
        status = section->Evaluate(1.0, order, p1, d1, nullptr);
    if (status == 1000)
        status = section->EvaluateUV(0.0, 1, p0, u0);
    if (status == 1000)
        status = section->EvaluateUV(1.0, 1, p1, u1);
    // Each end must have at least order derivatives, as the loop below reads d0[i] and d1[i] for
    // every i below order.
    if (status == 1000 && (d0.GetSize() < order || d1.GetSize() < order || !u0.GetSize() || !u1.GetSize()))
        status = 1001;
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    GkTA<GkVector3d> tangents(0, nullptr, 0), higher(0, nullptr, 0), uvTangents(0, nullptr, 0);
    tangents.Add(d0[0]);
    tangents.Add(d1[0]);
    // The higher derivatives go in as start and end pairs, one order after the other: for order 3
    // that is d0[1], d1[1], d0[2], d1[2]. For order 1 the list stays empty, and a null pointer is
    // passed to the interpolation instead.
    for (unsigned long i = 1; i < order; ++i) {
        higher.Add(d0[i]);
        higher.Add(d1[i]);
    }
    uvTangents.Add(u0[0]);
    uvTangents.Add(u1[0]);
    GkBSplineCurve const* U = section->GetUVCurve();
    GkExtent1d const I = U->GetNaturalInterval();
    GkVector3d E0, E1;
    status = U->EvaluatePoint(I.GetMin(), E0);
    if (status == 1000)
        status = U->EvaluatePoint(I.GetMax(), E1);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // The steps run from the lower to the higher coordinates of the UV curve's two ends, whichever
    // way the curve itself runs. A curve running downwards therefore gives decreasing parameters,
    // which are turned round further down.
    GkVector3d const lo(std::fmin(E0.x, E1.x), std::fmin(E0.y, E1.y), 0.0);
    GkVector3d const hi(std::fmax(E0.x, E1.x), std::fmax(E0.y, E1.y), 0.0);
    GkVector3d const a = section->GetParameterType() == 0 ? GkVector3d(0, 1, 0) : GkVector3d(1, 0, 0);
    GkTA<double> params(0, nullptr, 0);
    for (unsigned long j = 0; j <= n; ++j) {
        double const s = (double)j / (double)n;
        GkVector3d const E = lo + s * (hi - lo);
        // The plane is the set of X with X.Dot(a) + offset = 0. For a = (0, 1, 0) and E.y = 0.25
        // the offset is -0.25, so the crossing sought is where the UV curve has y = 0.25.
        double const offset = -E.Dot(a);
        int found = 0;
        GkSolution answer;
        // The local search starts from the parameter at the same fraction s of the curve's
        // interval, which is a good guess when the curve runs evenly from end to end.
        status = U->LocalPropertyAnalysis(I, GK_CURVE_PROPERTY_PLANE_CROSSING, I.Evaluate(s), &offset, &a, found,
                                          answer);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        double p = answer.m_sStart.m_dParameters[0];
        // When the local search finds nothing the whole interval is searched, and exactly one
        // crossing is accepted: with none there is no parameter to take, and with several no way
        // to choose between them.
        if (!found) {
            GkSolution room[4];
            GkSolutionArray solutions(4, room);
            status = U->GlobalPropertyAnalysis(I, GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &a, tolerance,
                                               solutions);
            if (status == 1000 && solutions.GetSize() != 1)
                status = 1001;
            if (status != 1000) {
                GKBLEND_REPORT(status);
                return status;
            }
            p = solutions[0].m_sStart.m_dParameters[0];
        }
        // The fraction of the interval is stored: on [2, 6] a crossing at 3 becomes 0.25. An
        // interval of no length gives 0 instead of a division by zero.
        params.Add(I.GetLength() > 0.0 ? (p - I.GetMin()) / I.GetLength() : 0.0);
    }
    // The end tangents were stored with the one at 0 first, so the points must run from 0 to 1
    // too. A decreasing list is reversed in place by swapping from both ends: 1, 0.6, 0 becomes 0,
    // 0.6, 1.
    if (params.GetLast() < params[0])
        for (unsigned long i = 0; i < params.GetSize() / 2; ++i) {
            double const t = params[i];
            params[i] = params[params.GetSize() - 1 - i];
            params[params.GetSize() - 1 - i] = t;
        }
    GkTA<GkVector3d> points(0, nullptr, 0), uvPoints(0, nullptr, 0), none(0, nullptr, 0);
    // The 3D and UV points are taken at the same parameters, so the two curves interpolate
    // matching points of the section.
    for (unsigned long i = 0; i < params.GetSize(); ++i) {
        GkVector3d p, q;
        status = section->Evaluate(params[i], 0, p, none, nullptr);
        if (status == 1000)
            status = section->EvaluateUV(params[i], 0, q, none);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        points.Add(p);
        uvPoints.Add(q);
    }
    status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, 3, points, tangents,
                                                      higher.GetSize() ? &higher : nullptr, 0, curve);
    if (status == 1000)
        status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 2, 2, uvPoints,
                                                          uvTangents, nullptr, 0, uvCurve);
    if (status == 1000 && (!curve || !uvCurve))
        status = 1006;
    // After a failed interpolation the curve may be null, so its interval is read only when it
    // exists. The empty one is not used, because the loops below run only while the status is
    // 1000.
    GkExtent1d const ci = curve ? curve->GetNaturalInterval() : GkExtent1d();
    for (unsigned long i = 1; status == 1000 && i < params.GetSize(); ++i)
        for (int k = 1; k <= 3 && status == 1000; ++k) {
            GkVector3d p;
            // The quarters are taken between neighbouring parameters, which need not be evenly
            // spaced: between 0.2 and 0.6 they are 0.3, 0.4 and 0.5. Only the 3D curve is
            // measured; the UV curve adds nothing to deviation.
            status = section->Evaluate(params[i - 1] + (params[i] - params[i - 1]) * k / 4.0, 0, p, none, nullptr);
            int found = 0;
            double at = 0.0, distance = 0.0;
            if (status == 1000)
                status = curve->DropPoint(ci, p, nullptr, 1e20, nullptr, found, at, distance);
            if (status == 1000 && found && distance > deviation)
                deviation = distance;
        }
    // Failures from the interpolations and from the measuring loops all arrive here, so both
    // curves are freed in one place and the caller gets either both or neither.
    if (status != 1000) {
        delete curve;
        delete uvCurve;
        curve = uvCurve = nullptr;
        GKBLEND_REPORT(status);
        return status;
    }
    return 1000;
}

// Running out of attempts leaves no curves: that is a failure (1001), not a
// success with nothing made.
long GkBlendSurface::ApproximateIsoSteppingBoundaryCurves(const GkContext& context, GkBlendSection* sectionA,
                                                          GkBlendSection* sectionB, unsigned long attempts,
                                                          GkBSplineCurve*& curveA, GkBSplineCurve*& curveB,
                                                          GkBSplineCurve*& uvCurveA, GkBSplineCurve*& uvCurveB)
{
    curveA = curveB = uvCurveA = uvCurveB = nullptr;
    unsigned long n = numberRailSteps;
    for (unsigned long i = 0; i < attempts; ++i) {
        double da = 0.0, db = 0.0;
        long status = ApproximateIsoBoundaryCurve(context, sectionA, n, curveA, uvCurveA, da);
        if (status == 1000)
            status = ApproximateIsoBoundaryCurve(context, sectionB, n, curveB, uvCurveB, db);
        if (status != 1000) {
            // If the second section failed, the first one's two curves are complete and must be
            // freed here. If the first failed, its pointers are already null. The second section's
            // outputs are null in both cases.
            delete curveA;
            delete uvCurveA;
            curveA = uvCurveA = nullptr;
            GKBLEND_REPORT(status);
            return status;
        }
        if (da <= tolerance && db <= tolerance)
            return 1000;
        delete curveA;
        delete curveB;
        delete uvCurveA;
        delete uvCurveB;
        curveA = curveB = uvCurveA = uvCurveB = nullptr;
        // The count grows by a fixed amount instead of doubling: with numberRailSteps = 4 the
        // attempts use 4, 8 and 12 steps. A sum of 0 is replaced by 1.
        n = n + numberRailSteps ? n + numberRailSteps : 1;
    }
    GKBLEND_REPORT(1001);
    return 1001;
}

// Approximates the first section as ApproximateBoundaryCurves does, then derives the second curve
// from it: at each knot of the first curve a plane through its point is crossed with the second
// section's curve on its surface, and the points found are interpolated. The two curves thus
// correspond knot by knot. On failure both are null.
long GkBlendSurface::ApproximateSectionBoundaryCurves(const GkContext& context, const GkVector3d& planeNormal,
                                                      int orientByTangents, GkBlendSection* sectionA,
                                                      GkBlendSection* sectionB, unsigned long steps,
                                                      GkBSplineCurve*& curveA, GkBSplineCurve*& curveB)
{
    curveA = curveB = nullptr;
    if (!sectionA || !sectionB || !sectionB->GetUVCurve() || !sectionB->GetSurface()) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    unsigned long n = steps ? steps : 1;
    for (int attempt = 0; attempt < 10; ++attempt) {
        double deviation = 0.0;
        long status = ApproximateBoundaryCurves(context, sectionA, n, curveA, deviation);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        // The tenth attempt is kept even when it is out of tolerance, so curveA is not null once
        // the loop has ended.
        if (deviation <= tolerance || attempt == 9)
            break;
        delete curveA;
        curveA = nullptr;
        n *= 2;
    }
    GkTA<double> K(0, nullptr, 0);
    long status = curveA->GetKnots(K, nullptr);
    GkCrvOnSurf B(*sectionB->GetUVCurve(), *sectionB->GetSurface(), nullptr, 0);
    GkExtent1d const interval = B.GetNaturalInterval();
    GkVector3d N = planeNormal;
    GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0);
    // The status is part of the condition, so a failure to read the knots skips the loop and goes
    // to the clean-up below.
    for (unsigned long j = 0; status == 1000 && j < K.GetSize(); ++j) {
        double k = K[j];
        GkVector3d P;
        status = curveA->EvaluatePoint(k, P);
        if (status != 1000)
            break;
        // The plane through P with normal N is the set of X with X.Dot(N) + d = 0: for P = (1, 2,
        // 3) and N = (0, 0, 1), d is -3.
        double const d = -P.Dot(N);
        // The last knot makes no search and is used as the parameter on B directly. At the other
        // knots the search starts from k, and k is kept when no crossing is found.
        if (j + 1 < K.GetSize()) {
            int found = 0;
            GkSolution root;
            status = B.LocalPropertyAnalysis(interval, GK_CURVE_PROPERTY_PLANE_CROSSING, k, &d, &N, found, root);
            if (status != 1000)
                break;
            if (found)
                k = root.m_sStart.m_dParameters[0];
        }
        GkVector3d q[2];
        status = B.Evaluate(k, 1, 0, q);
        if (status != 1000)
            break;
        GkVector3d T = q[1];
        // The N set here serves the next knot's plane, so the planes turn along with the curves
        // and planeNormal decides only the first. Without orientByTangents planeNormal is used
        // throughout. T is also made a unit vector here, so the end tangents have length 1 in this
        // mode and the length of B's derivative otherwise.
        if (orientByTangents) {
            GkVector3d a[2];
            status = curveA->Evaluate(k, 1, 0, a);
            if (status != 1000)
                break;
            GkVector3d const o = q[0] - a[0];
            GkVector3d ta = a[1];
            T.Unitize();
            ta.Unitize();
            GkVector3d const mean = 0.5 * (T + ta);
            N = (o * mean) * o;
        }
        points.Add(q[0]);
        // Only the tangents at the first and last knots are kept, as the end conditions of the
        // interpolation; those in between serve only to orient the planes.
        if (j == 0 || j + 1 == K.GetSize())
            tangents.Add(T);
    }
    if (status == 1000)
        status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, 3, points,
                                                          tangents, nullptr, 0, curveB);
    if (status == 1000 && !curveB)
        status = 1006;
    // The first curve is freed even if only the second failed, since the two are meant to be used
    // as a pair.
    if (status != 1000) {
        delete curveA;
        delete curveB;
        curveA = curveB = nullptr;
        GKBLEND_REPORT(status);
        return status;
    }
    return 1000;
}

// The four boundaries take their arc-length synchronised forms and their UV
// curves the drops of those onto their surfaces. Everything is computed
// before any section changes, so that a failure leaves all four as they were.
long GkBlendSurface::ArcLengthSyncBoundaries(double tolerance_, unsigned long count)
{
    GkBlendSection* const sections[4] = {section1, section2, section3, section4};
    GkTA<GkBSplineCurve*> curves(0, nullptr, 0);
    for (GkBlendSection* s : sections) {
        if (!s || !s->Get3DCurve() || !s->GetUVCurve() || !s->GetSurface())
            MY_FAIL(1006);
        // These are the sections' own curves, only borrowed for the call below, so this list has
        // no deleting guard, unlike the two lists made later.
        curves.Add(s->Get3DCurve());
    }
    GkContext const* context = curves[0]->GetContext();
    if (!context)
        MY_FAIL(1006);
    GkTA<GkBSplineCurve*> synced(0, nullptr, 0);
    // The guard frees the intermediate curves on every way out. It is declared after its array and
    // so is destroyed first, while the array it points to still exists.
    GkObjsDelete<GkBSplineCurve*> syncedGuard(&synced);
    long status = GkBSplineCurve::SyncronizeByArcLength(*context, curves, count, synced);
    // Results are matched to sections by index from here on, so exactly four are needed.
    if (status == 1000 && synced.GetSize() != 4)
        status = 1001;
    if (status != 1000)
        MY_FAIL(status);
    GkTA<GkBSplineCurve*> dropped(0, nullptr, 0);
    GkObjsDelete<GkBSplineCurve*> droppedGuard(&dropped);
    for (unsigned long i = 0; i < 4; ++i) {
        double first = 0.0, second = 0.0;
        GkBSplineCurve* uv = nullptr;
        // Each synchronised curve is dropped onto its own section's surface at a tenth of the
        // tolerance_ argument: 0.001 asks for 0.0001. The member named tolerance plays no part
        // here.
        status = sections[i]->GetSurface()->DropCurve(*context, *synced[i], tolerance_ / 10.0, first, second, uv);
        if (status == 1000 && !uv)
            status = 1001;
        if (status != 1000) {
            // This curve has not been added to dropped yet, so its guard would not free it.
            delete uv;
            MY_FAIL(status);
        }
        dropped.Add(uv);
    }
    for (unsigned long i = 0; i < 4; ++i) {
        // The sections keep their curve objects and only the contents are replaced, so pointers to
        // those curves stay valid. The 3D curve is set with dimension 3, while the UV curve keeps
        // the dimension it already has.
        status = sections[i]->Get3DCurve()->SetFromQdNurb(3, synced[i]->GetQdNurbPointer());
        if (status == 1000)
            status = sections[i]->GetUVCurve()->SetFromQdNurb(sections[i]->GetUVCurve()->GetDim(),
                                                              dropped[i]->GetQdNurbPointer());
        if (status != 1000)
            MY_FAIL(status);
    }
    return 1000;
}
