// The pivot-rotational blend: profiles fan out from a pivot point to a rail
// on a surface, each leaving the surface tangentially in a plane through the
// pivot that turns from the first end section's plane to the second's.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkExtent1d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>

// End sections that are points have no profile rule, and a pivot in the
// surface's tangent plane no circle: both are refused (1001).
long GkBlendSurface::CreatePivotRotationalBlend(const GkContext& context, GkBSplineSurface*& surface)
{
    surface = nullptr;
    if (!section1 || !section2 || !section3 || !section4 || !section1->Get3DCurve() || !section2->Get3DCurve() ||
        !section3->Get3DCurve() || !section3->GetUVCurve() || !section3->GetSurface() || !section4->Get3DCurve())
        return 1001;
    double const tol = tolerance;
    int isSection = 0;
    unsigned long kind = 0, kind2 = 0;
    double chord = 0.0, radius = 0.0, scale = 1.0;
    GkAxis2Placement placement;
    // Both end sections are classified with ten times the blend tolerance. They must turn out to
    // be of the same kind, and that kind later picks how each profile is built.
    long status = section1->Get3DCurve()->TestForFilletCrossSection(context, 10.0 * tol, isSection, kind, chord,
                                                                    radius, scale, &placement);
    if (status != 1000)
        MY_FAIL(status);
    if (!isSection)
        return 1001;
    // The axis has to be taken now, because the second test writes into the same placement. O and
    // Q are the normals of the two end planes.
    GkVector3d const O = placement.GetZAxis();
    // Starting again from 1.0 keeps the first section's scale out of the result: the value that
    // lengthens the interpolated profiles' tangents further down is what the second test leaves
    // here.
    scale = 1.0;
    status = section2->Get3DCurve()->TestForFilletCrossSection(context, 10.0 * tol, isSection, kind2, chord, radius,
                                                               scale, &placement);
    if (status != 1000)
        MY_FAIL(status);
    if (!isSection || kind2 != kind)
        return 1001;
    GkVector3d const Q = placement.GetZAxis();
    GkBSplineCurve const* pivot = section4->Get3DCurve();
    if (!pivot->IsDegenerate(1e-12))
        return 1001;
    if (kind == 4 || kind == 5 || kind == 10)
        return 1001;
    GkBSplineCurve const* R = section3->Get3DCurve();
    // Kind 2 needs no stations: the ruled surface between rail and pivot is the whole blend. Of
    // the kinds that pass this branch, 0 and 1 get circular arcs and the others interpolated
    // curves.
    if (kind == 2) {
        status = GkBSplineSurface::CreateRuledSurface(context, *R, *pivot, 1, surface);
        if (status != 1000) {
            delete surface;
            surface = nullptr;
            MY_FAIL(status);
        }
        return 1000;
    }
    GkVector3d Z;
    // The pivot curve was found degenerate above, so its start point stands for all of it.
    status = pivot->EvaluatePoint(pivot->GetNaturalInterval().GetMin(), Z);
    if (status != 1000)
        MY_FAIL(status);
    // Zero steps would divide by zero below, so at least one is taken. N steps give N + 1
    // profiles, the first and last at the very ends of the rail.
    unsigned long const N = numberRailSteps ? numberRailSteps : 1;
    GkExtent1d const railInterval = R->GetNaturalInterval();
    GkBSplineCurve const* uvCurve = section3->GetUVCurve();
    GkSurface const* S = section3->GetSurface();
    GkTA<GkVector3d> railPoints(0, nullptr, 0);
    for (unsigned long i = 0; i <= N; ++i) {
        double t = railInterval.GetMin();
        if (i == N) {
            t = railInterval.GetMax();
        } else if (i > 0) {
            // Inner stations lie where the rail crosses a plane through Z whose normal slides
            // linearly from O to Q: with N = 4 and i = 1 it is 0.75 O + 0.25 Q. V is not made
            // unit; offset is formed with the same V, so V.X + offset still vanishes at X = Z.
            double const s = (double)i / (double)N;
            GkVector3d const V = s * Q + (1.0 - s) * O;
            double const offset = -Z.Dot(V);
            GkSolution room[4];
            GkSolutionArray solutions(4, room);
            status = R->GlobalPropertyAnalysis(railInterval, GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &V, 1e-5,
                                               solutions);
            if (status != 1000)
                MY_FAIL(status);
            if (!solutions.GetSize())
                return 1001;
            // If the rail crosses the plane more than once, the first solution in the array is the
            // one used.
            t = solutions[0].m_sStart.m_dParameters[0];
        }
        // The UV curve shares the rail's parameterisation.
        double const fraction = railInterval.GetLength() > 0.0 ? (t - railInterval.GetMin()) / railInterval.GetLength()
                                                               : 0.0;
        // Only the fraction is carried over, so the numbers of the two intervals may differ: t = 3
        // on a rail from 2 to 6 is a quarter of the way along the UV curve. A rail interval of no
        // length gives 0.
        GkVector3d uv;
        status = uvCurve->EvaluatePoint(uvCurve->GetNaturalInterval().Evaluate(fraction), uv);
        GkVector3d P, Su, Sv;
        if (status == 1000)
            status = S->Evaluate1stDerivatives(GkVector2d(uv.x, uv.y), 1, 1, P, Su, Sv);
        // The projection below uses n twice without dividing by its length, so n must be unit.
        // Where the partials vanish or are parallel there is no normal and the blend fails.
        GkVector3d n = Su * Sv;
        if (status == 1000)
            status = n.Unitize();
        if (status != 1000)
            MY_FAIL(status);
        // T points from P to the pivot's projection on the tangent plane. With P at the origin, n
        // = (0, 0, 1) and Z = (3, 0, 4) it is (3, 0, 0).
        GkVector3d T = (Z - (Z - P).Dot(n) * n) - P;
        GkVector3d bisectorNormal = Z - P;
        status = bisectorNormal.Unitize();
        double w = 0.0;
        // The apex is where the tangent line meets the plane halfway between P and Z, so it is
        // equally far from both, as the corner of two circle tangents must be. In the example
        // above w = 2.5 / 1.8, the apex is (4.17, 0, 0) and both distances are 4.17.
        if (status == 1000)
            status = gkgu_LinePlaneIntersect(P, T, 0.5 * (Z + P), bisectorNormal, w);
        GkVector3d const apex = P + w * T;
        GkVector3d U = Z - apex;
        // Only now may T be scaled to unit length: w counts multiples of the T that went into the
        // intersection.
        if (status == 1000)
            status = T.Unitize();
        if (status == 1000)
            status = U.Unitize();
        if (status != 1000)
            MY_FAIL(status);
        railPoints.Add(P);
        GkBSplineCurve* profile = nullptr;
        if (kind == 0 || kind == 1) {
            int found = 0;
            GkAxis2Placement circle;
            double r = 0.0, start = 0.0, end = 0.0;
            status = gkgu_CircleFromPointsTangents(P, T, Z, U, 2.0, found, circle, r, start, end);
            if (status == 1000 && !found)
                status = 1001;
            if (status == 1000)
                status = GkBSplineCurve::CreateCircleSegment(context, 3, circle, r, start, end,
                                                             (GkNurbCircleParam)0, profile);
        } else {
            GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0);
            points.Add(P);
            points.Add(Z);
            tangents.Add(T);
            tangents.Add(U);
            // The scale is applied after this call has worked on the unit directions, and both
            // ends get the same factor.
            status = GkBSplineCurve::FairBlendCurveDerivatives(points, tangents, nullptr, 0);
            if (status == 1000) {
                tangents[0] = tangents[0] * scale;
                tangents[1] = tangents[1] * scale;
                status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, 3,
                                                                  points, tangents, nullptr, 0, profile);
            }
        }
        // A success without a curve becomes 1006, so no null pointer gets into profileCurves.
        if (status == 1000 && !profile)
            status = 1006;
        if (status != 1000) {
            delete profile;
            MY_FAIL(status);
        }
        profileCurves.Add(profile);
    }
    // The first interpolation has free ends and is made only to learn how long the end derivatives
    // should be for these points. It is deleted once c0 and c1 are read; the boundary proper is
    // the second one.
    GkTA<GkVector3d> noTangents(0, nullptr, 0);
    GkBSplineCurve* first = nullptr;
    status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, 3, railPoints,
                                                      noTangents, nullptr, 0, first);
    if (status == 1000 && !first)
        status = 1006;
    GkVector3d c0[2], c1[2], r0[2], r1[2];
    if (status == 1000)
        status = first->Evaluate(first->GetNaturalInterval().GetMin(), 1, 0, c0);
    if (status == 1000)
        status = first->Evaluate(first->GetNaturalInterval().GetMax(), 1, 0, c1);
    delete first;
    if (status == 1000)
        status = R->Evaluate(railInterval.GetMin(), 1, 0, r0);
    if (status == 1000)
        status = R->Evaluate(railInterval.GetMax(), 1, 0, r1);
    // The rail's end derivatives are divisors below, so a length under 1e-12 is refused.
    if (status == 1000 && (r0[1].LengthSquared() < 1e-24 || r1[1].LengthSquared() < 1e-24))
        status = 1001;
    if (status != 1000)
        MY_FAIL(status);
    GkTA<GkVector3d> ends(0, nullptr, 0);
    // The ends take their direction from the rail and their length from the first interpolation: a
    // rail derivative (0, 2, 0) and an interpolated one of length 6 give (0, 6, 0).
    ends.Add((c0[1].Length() / r0[1].Length()) * r0[1]);
    ends.Add((c1[1].Length() / r1[1].Length()) * r1[1]);
    GkBSplineCurve* boundary = nullptr;
    status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, 3, railPoints, ends,
                                                      nullptr, 0, boundary);
    if (status == 1000 && !boundary)
        status = 1006;
    if (status != 1000) {
        delete boundary;
        MY_FAIL(status);
    }
    // The boundary comes before the pivot because the profiles run from P to Z. The pivot goes in
    // as a copy, so section4 keeps its own curve.
    crossCurves.Add(boundary);
    crossCurves.Add(new (context) GkBSplineCurve(*pivot));
    status = GkBSplineCurve::MakeCurvesCompatible(crossCurves, 1e-6);
    if (status != 1000)
        MY_FAIL(status);
    status = CreateSurface(context, nullptr, surface);
    if (status != 1000)
        MY_FAIL(status);
    return 1000;
}
