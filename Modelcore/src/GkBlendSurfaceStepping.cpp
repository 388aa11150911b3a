// Stepping and double blends: a family of profiles between the first and
// second sections, shaped like a fillet cross section (iso stepping) or
// meeting both sections' cross constraints (double blend), skinned or
// networked with cross curves.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkExtent1d.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <memory>

namespace {

// The previous profile collapsed onto A: its degree and knots, every control
// point at A.
long my_collapsed_profile(const GkContext& context, const GkTA<GkBSplineCurve*>& profiles, const GkVector3d& A,
                          GkBSplineCurve*& profile)
{
    profile = nullptr;
    // There must be an earlier profile to copy, so sections that already touch at the first knot
    // of an empty list end in 1001.
    if (!profiles.GetSize())
        return 1001;
    profile = new (context) GkBSplineCurve(*profiles.GetLast());
    // A rational copy has its weights rewritten too, to 1 at each point, so no arc weights survive
    // from the copied profile.
    int const rational = profile->IsRational();
    for (unsigned long i = 0; i < profile->GetNumberControlPoints(); ++i) {
        long const status = profile->SetControlPoint(rational ? GK_POINT_FORM_EUCLIDEAN_WEIGHT
                                                              : GK_POINT_FORM_EUCLIDEAN,
                                                     i, A, 1.0);
        // A half-collapsed copy is never handed out: it is deleted and the caller sees null
        // together with the failing status.
        if (status != 1000) {
            delete profile;
            profile = nullptr;
            return status;
        }
    }
    return 1000;
}

// The iso-stepping profile of a fillet kind from A to B with the
// constraints of both sections.
long my_kind_profile(const GkContext& context, unsigned long kind, double k, const GkVector3d& A,
                     const GkVector3d& B, GkTA<GkVector3d>& P, GkTA<GkVector3d>& T, GkTA<GkVector3d>& D,
                     GkBSplineCurve*& profile)
{
    profile = nullptr;
    // T[0] belongs to A and T[1] to B, because the callers ask the first section and then the
    // second. The check precedes the switch, so even the straight kind, which uses no tangents,
    // needs both.
    if (T.GetSize() < 2)
        return 1001;
    long status = 1000;
    switch (kind) {
    case 0:
    case 1: {
        GkAxis2Placement placement;
        double radius = 0.0, start = 0.0, end = 0.0;
        // The arc is fitted from the end points and tangents alone; P, D and k play no part in
        // these kinds.
        status = gkgu_BestFitCircleFromPointsTangents(A, T[0], B, T[1], 2.0, placement, radius, start, end);
        if (status == 1000)
            status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, radius, start, end,
                                                         (GkNurbCircleParam)0, profile);
        break;
    }
    case 2:
        status = GkBSplineCurve::CreateLineSegment(context, 3, A, B, profile, 1);
        break;
    case 3:
        // Fairing comes before the scaling, so k multiplies the tangents as fairing leaves them.
        // In the other order fairing would work on lengths that already carry k.
        status = GkBSplineCurve::FairBlendCurveDerivatives(P, T, nullptr, 0);
        if (status == 1000) {
            T[0] = T[0] * k;
            T[1] = T[1] * k;
            status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, 3, P, T,
                                                              nullptr, 0, profile);
        }
        break;
    case 4:
    case 5: {
        // Kind 4 takes one higher derivative per end and kind 5 takes two, which gives 6 and 8 end
        // conditions with the points and tangents: just enough for degrees 5 and 7.
        unsigned long const n = kind == 4 ? 2 : 4;
        // Derivatives the sections did not supply count as zero, and surplus ones are cut off, so
        // the indexing below always finds exactly n entries.
        while (D.GetSize() < n)
            D.Add(GkVector3d(0.0, 0.0, 0.0));
        D.SetSize(n);
        if (kind == 4) {
            status = GkBSplineCurve::FairBlendCurveDerivatives(P, T, &D, 0);
        } else {
            // The entries come section by section, and the scaling below wants them by order of
            // derivative. With a for the first end and b for the second, a2, a3, b2, b3 becomes
            // a2, b2, a3, b3.
            GkVector3d const t = D[1];
            D[1] = D[2];
            D[2] = t;
        }
        if (status == 1000) {
            T[0] = T[0] * k;
            T[1] = T[1] * k;
            // A derivative of order j is scaled by k to the power j, as a change of parameter
            // speed would do, which leaves tangent direction and curvature at the ends alone. With
            // k = 2 the tangents double, second derivatives grow by 4 and third ones by 8.
            for (unsigned long i = 0; i < n; ++i)
                D[i] = D[i] * (i < 2 ? k * k : k * k * k);
            status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3,
                                                              kind == 4 ? 5 : 7, P, T, &D, 0, profile);
        }
        break;
    }
    default:
        // A point section has no profile shape to copy.
        status = 1001;
        break;
    }
    // Success without a curve is turned into 1006, so a caller that gets 1000 can add the profile
    // to its list without testing it.
    if (status == 1000 && !profile)
        status = 1006;
    if (status != 1000) {
        delete profile;
        profile = nullptr;
    }
    return status;
}

} // namespace

// Builds the two rails and one profile at each knot of the first rail, and leaves them in
// crossCurves and profileCurves for CreateSurface. The curve of section3 decides the kind of
// profile and its factor k; the curve of section4 is only tested and must be of kind 10. After a
// failure, the curves added so far stay in the lists.
long GkBlendSurface::CreateIsoSteppingProfileCurves(const GkContext& context)
{
    if (!section1 || !section2 || !section3 || !section4 || !section3->Get3DCurve() || !section4->Get3DCurve())
        return 1001;
    int isSection = 0;
    unsigned long kind4 = 3, kind = 3;
    double chord = 0.0, radius = 0.0, k = 1.0;
    long status = section4->Get3DCurve()->TestForFilletCrossSection(context, tolerance, isSection, kind4, chord,
                                                                    radius, k, nullptr);
    if (status != 1000)
        MY_FAIL(status);
    if (kind4 != 10)
        return 1001;
    // The test of section4 may have written k, so it is reset before section3 supplies the value
    // that is used.
    k = 1.0;
    status = section3->Get3DCurve()->TestForFilletCrossSection(context, tolerance, isSection, kind, chord, radius, k,
                                                               nullptr);
    if (status != 1000)
        MY_FAIL(status);
    if (!isSection)
        return 1001;
    GkBSplineCurve *B1 = nullptr, *B2 = nullptr, *UV1 = nullptr, *UV2 = nullptr;
    status = ApproximateIsoSteppingBoundaryCurves(context, section1, section2, 4, B1, B2, UV1, UV2);
    // The parameter curves are only needed during this call. They are taken over before the status
    // is looked at, so each return below frees them.
    std::unique_ptr<GkBSplineCurve> ownUV1(UV1), ownUV2(UV2);
    if (status != 1000 || !B1 || !B2) {
        delete B1;
        delete B2;
        return 1001;
    }
    // From here the rails are held by crossCurves, and the failing returns below must not delete
    // them.
    crossCurves.Add(B1);
    crossCurves.Add(B2);
    GkTA<double> knots(0, nullptr, 0);
    status = B1->GetKnots(knots, nullptr);
    if (status != 1000)
        MY_FAIL(status);
    GkExtent1d const I = B1->GetNaturalInterval();
    for (unsigned long i = 0; i < knots.GetSize(); ++i) {
        // The sections are asked at s, the knot's place within the rail's interval, while the
        // rails and parameter curves are evaluated at the knot itself. B2, UV1 and UV2 are read at
        // B1's knots, so all four must share one parameterization.
        double s = 0.0;
        I.Inversion(knots[i], s);
        GkVector3d A, B, uv1, uv2;
        status = B1->EvaluatePoint(knots[i], A);
        if (status == 1000)
            status = B2->EvaluatePoint(knots[i], B);
        if (status == 1000)
            status = UV1->EvaluatePoint(knots[i], uv1);
        if (status == 1000)
            status = UV2->EvaluatePoint(knots[i], uv2);
        if (status != 1000)
            MY_FAIL(status);
        GkBSplineCurve* profile = nullptr;
        // Where the rails meet within tolerance there is no chord to span, so the sections are not
        // asked for constraints and the previous profile is shrunk to the point.
        if (A.DistanceBetween(B) < tolerance) {
            status = my_collapsed_profile(context, profileCurves, A, profile);
        } else {
            GkTA<GkVector3d> P(0, nullptr, 0), T(0, nullptr, 0), D(0, nullptr, 0);
            // Both calls fill the same arrays, so their order fixes which end each entry belongs
            // to: first section at A, second at B.
            status = section1->ComputeIsoCrossConstraints(s, kind, GkVector2d(uv1.x, uv1.y), P, T, D);
            if (status == 1000)
                status = section2->ComputeIsoCrossConstraints(s, kind, GkVector2d(uv2.x, uv2.y), P, T, D);
            if (status == 1000)
                status = my_kind_profile(context, kind, k, A, B, P, T, D, profile);
        }
        if (status != 1000)
            MY_FAIL(status);
        profileCurves.Add(profile);
    }
    return 1000;
}

long GkBlendSurface::CreateIsoSteppingBlend(const GkContext& context, GkBSplineSurface*& surface)
{
    surface = nullptr;
    // Whatever status the profiles fail with, the caller gets 1001; only a failure of
    // CreateSurface passes its own status on.
    if (CreateIsoSteppingProfileCurves(context) != 1000)
        return 1001;
    long const status = CreateSurface(context, nullptr, surface);
    if (status != 1000)
        MY_FAIL(status);
    return 1000;
}

// Where no circle passes through the two points with their tangents no
// profile is made and the sweep is refused (1001).
long GkBlendSurface::CreateOrientedSweepProfileCurves(const GkContext& context, int orientByTangents)
{
    if (!section1 || !section2 || !section3 || !section3->Get3DCurve())
        return 1001;
    GkBSplineCurve const* c3 = section3->Get3DCurve();
    int isSection = 0;
    unsigned long kind = 3;
    double chord = 0.0, radius = 0.0, k = 1.0;
    long status = c3->TestForFilletCrossSection(context, tolerance, isSection, kind, chord, radius, k, nullptr);
    if (status != 1000)
        MY_FAIL(status);
    if (!isSection)
        return 1001;
    GkVector3d t0[2], t1[2];
    status = c3->Evaluate(c3->GetNaturalInterval().GetMin(), 1, 0, t0);
    if (status == 1000)
        status = c3->Evaluate(c3->GetNaturalInterval().GetMax(), 1, 0, t1);
    // The product is the vector product of section3's end tangents, the normal of the plane they
    // span. Parallel end tangents give a zero vector, which has no direction to unitize.
    GkVector3d S = t0[1] * t1[1];
    if (status == 1000)
        status = S.Unitize();
    if (status != 1000)
        MY_FAIL(status);
    GkBSplineCurve *B1 = nullptr, *B2 = nullptr;
    status = ApproximateSectionBoundaryCurves(context, S, orientByTangents, section1, section2, 4, B1, B2);
    if (status != 1000)
        MY_FAIL(status);
    crossCurves.Add(B1);
    crossCurves.Add(B2);
    GkTA<double> knots(0, nullptr, 0);
    status = B1->GetKnots(knots, nullptr);
    if (status != 1000)
        MY_FAIL(status);
    for (unsigned long i = 0; i < knots.GetSize(); ++i) {
        GkVector3d a[2], b[2];
        status = B1->Evaluate(knots[i], 1, 0, a);
        if (status == 1000)
            status = B2->Evaluate(knots[i], 1, 0, b);
        if (status != 1000)
            MY_FAIL(status);
        // Index 0 holds the point on the rail and index 1 its first derivative.
        GkVector3d const A = a[0], B = b[0];
        GkBSplineCurve* profile = nullptr;
        if (A.DistanceBetween(B) < tolerance) {
            status = my_collapsed_profile(context, profileCurves, A, profile);
        } else {
            if (orientByTangents) {
                GkVector3d ta = a[1], tb = b[1];
                ta.Unitize();
                tb.Unitize();
                GkVector3d const c = B - A;
                // The double vector product keeps the part of the mean rail tangent that is
                // perpendicular to the chord. For c = (1,0,0) and a mean of (1,1,0), the inner
                // product is (0,0,1) and S becomes (0,1,0). Without orientByTangents, the
                // direction found from section3 serves at each knot.
                S = (c * (0.5 * (ta + tb))) * c;
                status = S.Unitize();
            }
            GkTA<GkVector3d> P(0, nullptr, 0), T(0, nullptr, 0), D(0, nullptr, 0);
            // Unlike in the iso stepping, the sections are given the knot value itself and the
            // plane direction S instead of a surface parameter.
            if (status == 1000)
                status = section1->ComputeSectionCrossConstraints(knots[i], S, P, T, D);
            if (status == 1000)
                status = section2->ComputeSectionCrossConstraints(knots[i], S, P, T, D);
            if (status == 1000 && T.GetSize() >= 2) {
                if (kind == 0 || kind == 1) {
                    int found = 0;
                    GkAxis2Placement placement;
                    double r = 0.0, start = 0.0, end = 0.0;
                    // This asks for a circle that meets both tangents and reports whether there is
                    // one, where my_kind_profile would settle for a best fit.
                    status = gkgu_CircleFromPointsTangents(A, T[0], B, T[1], 2.0, found, placement, r, start, end);
                    if (status == 1000 && !found)
                        status = 1001;
                    if (status == 1000)
                        status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, r, start, end,
                                                                     (GkNurbCircleParam)0, profile);
                } else if (kind == 5) {
                    while (D.GetSize() < 4)
                        D.Add(GkVector3d(0.0, 0.0, 0.0));
                    D.SetSize(4);
                    // Kind 5 is kept out of my_kind_profile because here the derivatives are
                    // faired together with the tangents before k is applied.
                    status = GkBSplineCurve::FairBlendCurveDerivatives(P, T, &D, 0);
                    if (status == 1000) {
                        T[0] = T[0] * k;
                        T[1] = T[1] * k;
                        for (unsigned long q = 0; q < 4; ++q)
                            D[q] = D[q] * (q < 2 ? k * k : k * k * k);
                        status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3,
                                                                          7, P, T, &D, 0, profile);
                    }
                } else {
                    // Kinds 2, 3 and 4 are shared with the iso stepping; a kind without a profile
                    // shape comes back as 1001.
                    status = my_kind_profile(context, kind, k, A, B, P, T, D, profile);
                }
            } else if (status == 1000) {
                status = 1001;
            }
        }
        // The circle and kind 5 branches do not pass through the null check in my_kind_profile, so
        // it is repeated for them.
        if (status == 1000 && !profile)
            status = 1006;
        if (status != 1000) {
            delete profile;
            MY_FAIL(status);
        }
        profileCurves.Add(profile);
    }
    return 1000;
}

long GkBlendSurface::CreateTangentOrientedSweep(const GkContext& context, int orientByTangents,
                                                GkBSplineSurface*& surface)
{
    surface = nullptr;
    // The member keeps this 0 after the call, so a later CreateProfileCurves on the same object
    // would start from it.
    numberProfileSteps = 0;
    if (CreateOrientedSweepProfileCurves(context, orientByTangents) != 1000)
        return 1001;
    long const status = CreateSurface(context, nullptr, surface);
    if (status != 1000)
        MY_FAIL(status);
    return 1000;
}

// Fills profileCurves in order along the rails: the curve from section3, the interpolated
// profiles, then the curve from section4. With numberRailSteps = 4 the inner ones lie at s = 0.25,
// 0.5 and 0.75, five profiles in all; with 0 or 1 only the two boundary curves are made.
long GkBlendSurface::CreateProfileCurves(const GkContext& context)
{
    if (!section1 || !section2 || !section3 || !section4)
        MY_FAIL(1001);
    GkBSplineCurve *C3 = nullptr, *C4 = nullptr;
    long status = ApproximateBoundaryCurves(context, section3, section4, numberProfileSteps, C3, C4);
    if (status != 1000)
        MY_FAIL(status);
    // The last curve can only be added after the inner profiles, or the order would break; until
    // then the guard frees it if one of them fails.
    std::unique_ptr<GkBSplineCurve> ownC4(C4);
    profileCurves.Add(C3);
    for (unsigned long i = 1; i < numberRailSteps; ++i) {
        double const s = (double)i / (double)numberRailSteps;
        GkTA<GkVector3d> P(0, nullptr, 0), T(0, nullptr, 0), D(0, nullptr, 0);
        status = section1->ComputeCrossConstraints(s, crossConstraintFlag, P, T, D, section2);
        if (status == 1000)
            status = section2->ComputeCrossConstraints(s, crossConstraintFlag, P, T, D, section1);
        if (status != 1000)
            MY_FAIL(status);
        unsigned long degree = 3;
        GkTA<GkVector3d>* higher = nullptr;
        // The number of higher derivatives chooses the degree so that it matches the end
        // conditions: none gives 4 conditions and a cubic, two give 6 and degree 5, four give 8
        // and degree 7. Any other number is ignored and a cubic is made.
        if (D.GetSize() == 2) {
            degree = 5;
            higher = &D;
        } else if (D.GetSize() == 4) {
            degree = 7;
            // Regroups the entries from section order to derivative order, as my_kind_profile does
            // for kind 5.
            GkVector3d const t = D[1];
            D[1] = D[2];
            D[2] = t;
            higher = &D;
        }
        status = GkBSplineCurve::FairBlendCurveDerivatives(P, T, higher, 0);
        GkBSplineCurve* profile = nullptr;
        if (status == 1000)
            status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, degree, P,
                                                              T, higher, 0, profile);
        if (status == 1000 && !profile)
            status = 1006;
        if (status != 1000) {
            delete profile;
            MY_FAIL(status);
        }
        profileCurves.Add(profile);
    }
    profileCurves.Add(ownC4.release());
    return 1000;
}

long GkBlendSurface::CreateDoubleBlendSurface(const GkContext& context, GkBSplineSurface*& surface)
{
    surface = nullptr;
    long status = CreateProfileCurves(context);
    if (status == 1000)
        status = CreateCrossCurves(context);
    if (status != 1000)
        MY_FAIL(status);
    // Both curve families must be complete by now; the flag only decides which of them is passed
    // as the first.
    status = gordonOrderFlag ? GkBSplineSurface::CreateGordenSurface(context, profileCurves, crossCurves, surface)
                             : GkBSplineSurface::CreateGordenSurface(context, crossCurves, profileCurves, surface);
    if (status == 1000 && !surface)
        status = 1006;
    // A surface left behind by a failing call is deleted, so the caller gets either 1000 with a
    // surface or a failure with null.
    if (status != 1000) {
        delete surface;
        surface = nullptr;
        MY_FAIL(status);
    }
    return 1000;
}
