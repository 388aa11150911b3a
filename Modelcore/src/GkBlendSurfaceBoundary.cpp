// Boundary approximation: a section as an interpolating cubic with its end
// tangents, refined until it lies within the blend's tolerance, and the
// cross curves of a blend between its first and second sections.

#include "GkBlendSurface.h"

#include "GkBSplineCurve.h"
#include "GkExtent1d.h"
#include "gkos_error.h"

#define GKBLEND_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBlendSurface", (unsigned long)__LINE__, (char const*)0)

// A step count of nothing takes one interval: the sample parameters i / n
// would otherwise divide by zero.
long GkBlendSurface::ApproximateBoundaryCurves(const GkContext& context, GkBlendSection* section, unsigned long steps,
                                               GkBSplineCurve*& curve, double& deviation)
{
    curve = nullptr;
    deviation = 0.0;
    if (!section) {
        GKBLEND_REPORT(1007);
        return 1007;
    }
    unsigned long const n = steps ? steps : 1;
    GkVector3d p0, p1;
    GkTA<GkVector3d> d0(0, nullptr, 0), d1(0, nullptr, 0);
    long status = section->Evaluate(0.0, 2, p0, d0, nullptr);
    if (status == 1000)
        status = section->Evaluate(1.0, 2, p1, d1, nullptr);
    if (status == 1000 && (d0.GetSize() == 0 || d1.GetSize() == 0))
        status = 1001;
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0);
    GkTA<GkVector3d> none(0, nullptr, 0);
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
    if (status == 1000 && !C)
        status = 1006;
    if (status != 1000) {
        delete C;
        GKBLEND_REPORT(status);
        return status;
    }
    GkExtent1d const interval = C->GetNaturalInterval();
    for (unsigned long j = 1; j <= n; ++j)
        for (int k = 1; k <= 3; ++k) {
            double const t = ((double)(j - 1) + k / 4.0) / (double)n;
            GkVector3d p;
            status = section->Evaluate(t, 0, p, none, nullptr);
            int found = 0;
            double at = 0.0, distance = 0.0;
            if (status == 1000)
                status = C->DropPoint(interval, p, nullptr, 1e20, nullptr, found, at, distance);
            if (status != 1000) {
                delete C;
                GKBLEND_REPORT(status);
                return status;
            }
            if (found && distance > deviation)
                deviation = distance;
        }
    curve = C;
    return 1000;
}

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
            delete curveA;
            curveA = nullptr;
            GKBLEND_REPORT(status);
            return status;
        }
        if ((da <= tolerance && db <= tolerance) || attempt == 9)
            return 1000;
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
    crossCurves.Add(C1);
    for (unsigned long i = 1; i < numberProfileSteps; ++i) {
        double const t = (double)i / (double)numberProfileSteps;
        GkTA<GkVector3d> points(0, nullptr, 0), firsts(0, nullptr, 0), highers(0, nullptr, 0);
        status = section3->ComputeCrossConstraints(t, crossConstraintFlag, points, firsts, highers, nullptr);
        if (status == 1000)
            status = section4->ComputeCrossConstraints(t, crossConstraintFlag, points, firsts, highers, nullptr);
        if (status != 1000) {
            delete C2;
            GKBLEND_REPORT(status);
            return status;
        }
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
    crossCurves.Add(C2);
    return 1000;
}
