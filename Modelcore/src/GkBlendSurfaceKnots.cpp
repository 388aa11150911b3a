// The knots-stepping blend: a fillet-like strip between two surfaces whose
// profiles stand at the knots of a rail on the second surface and run, in
// the shape of the strip's end cross section, to a contact point solved on
// the first surface.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtentNd.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Everything a contact solve at one rail parameter needs from the second
// section: the rail point Q, its tangent T, the second surface's normal N2
// there and the cross direction V = unit(N2 x T).
struct RailFrame {
    // T is the rail's raw first derivative, so its length is the rail's speed, while V is
    // unitized. V comes out of my_rail_frame with whatever sign the cross product gives; callers
    // that need it on a given side must flip it themselves.
    GkVector3d Q, T, N2, V;
    GkVector2d uv2;
};

// Fills the frame from the section's 3D curve, its uv curve and its surface, all read at the same
// parameter k, so the two curves must share one parameterisation. Status 1000 means success; the
// first other status is passed straight back and leaves the frame partly filled.
long my_rail_frame(const GkBlendSection& second, double k, RailFrame& frame)
{
    GkVector3d d[2];
    long status = second.Get3DCurve()->Evaluate(k, 1, 0, d);
    if (status != 1000)
        return status;
    frame.Q = d[0];
    frame.T = d[1];
    // The uv curve delivers its point as a 3D vector, of which x and y are the surface parameters.
    GkVector3d uv;
    status = second.GetUVCurve()->EvaluatePoint(k, uv);
    if (status != 1000)
        return status;
    frame.uv2 = GkVector2d(uv.x, uv.y);
    status = second.GetSurface()->EvaluateNormal(frame.uv2, 1, 1, frame.N2);
    if (status != 1000)
        return status;
    // The final status is that of the Unitize call: a zero rail tangent, or a tangent parallel to
    // the normal, gives no cross direction, and the frame must then not be used.
    frame.V = frame.N2 * frame.T;
    return frame.V.Unitize();
}

// The Newton solve of the contact equations from x0 = (u, v, a, b); 1001
// when it does not converge.
long my_contact_solve(const GkSurface& surface, const RailFrame& frame, const GkVector3d& V, double tolerance,
                      const GkTA<double>& x0, GkTA<double>& x)
{
    // V is a separate argument, not frame.V, because the caller has already turned it to the side
    // on which the first surface lies.
    GkBlendProfileENFO equations(surface, frame.Q, V, frame.T, 1e-12);
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GkExtentNd box(4);
    // The first two unknowns are held inside the first surface's natural domain so that it is not
    // evaluated outside it. The other two are lengths along directions and are left practically
    // unbounded.
    box[0] = GkExtent1d(domain.GetMin().x, domain.GetMax().x);
    box[1] = GkExtent1d(domain.GetMin().y, domain.GetMax().y);
    box[2] = GkExtent1d(-1e20, 1e20);
    box[3] = GkExtent1d(-1e20, 1e20);
    GkLocalSolveNd solver(equations, &box, nullptr);
    solver.SetDesiredAccuracy(1e-24);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 3);
    solver.SetMaximumItterations(20);
    // The solver reports convergence apart from its status, so a 1000 from SolveIt is not enough:
    // a run that ends without converging is turned into 1001 below.
    int converged = 0;
    long const status = solver.SolveIt(x0, tolerance, converged, x);
    if (status != 1000)
        return status;
    return converged ? 1000 : 1001;
}

} // namespace

// Builds one profile of the strip at a rail parameter. It guesses a point on the first surface,
// refines it by the contact solve when the knot is interior, then makes a curve from the contact
// point to the rail point Q, shaped by kind. At an end knot no solve is made and contactTangent
// stays as the caller passed it. On failure profile is null; on success the caller owns it.
long GkBlendSurface::FindProfileAtKnot(const GkContext& context, double knot, unsigned long kind, double scale,
                                       GkVector3d& contactPoint, GkVector3d& contactTangent, GkBSplineCurve*& profile)
{
    profile = nullptr;
    if (!section1 || !section2 || !section1->Get3DCurve() || !section2->Get3DCurve() || !section1->GetUVCurve() ||
        !section2->GetUVCurve() || !section1->GetSurface() || !section2->GetSurface())
        MY_FAIL(1006);
    GkSurface const& first = *section1->GetSurface();
    GkSurface const& second = *section2->GetSurface();
    GkBSplineCurve const* C1 = section1->Get3DCurve();
    GkBSplineCurve const* UV1 = section1->GetUVCurve();
    GkExtent1d const I1 = C1->GetNaturalInterval();
    GkExtent1d const I2 = section2->Get3DCurve()->GetNaturalInterval();

    RailFrame frame;
    long status = my_rail_frame(*section2, knot, frame);
    if (status != 1000)
        MY_FAIL(status);

    // The guess on the first surface: the first section's own end, or where
    // the first section crosses the plane through Q normal to the rail.
    int const atStart = std::fabs(knot - I2.GetMin()) <= 1e-12;
    // Testing the end only when the start did not match keeps the two flags exclusive, even for an
    // interval shorter than the 1e-12 margin.
    int const atEnd = !atStart && std::fabs(knot - I2.GetMax()) <= 1e-12;
    double crossing = atStart ? I1.GetMin() : I1.GetMax();
    if (!atStart && !atEnd) {
        double f = 0.0;
        // The knot's relative position on the second rail seeds the search on the first. With I2 =
        // [0, 4] and I1 = [10, 20], knot 3 gives f = 0.75 and the search starts at 17.5.
        I2.Inversion(knot, f);
        // The plane is T.X + offset = 0, and this offset makes it pass through Q. With T = (0, 0,
        // 2) and Q = (1, 1, 3) the offset is -6, so the plane is z = 3. T need not be of unit
        // length, as normal and offset scale together.
        double const offset = -frame.T.Dot(frame.Q);
        int found = 0;
        GkSolution answer;
        status = C1->LocalPropertyAnalysis(I1, GK_CURVE_PROPERTY_PLANE_CROSSING, I1.Evaluate(f), &offset, &frame.T,
                                           found, answer);
        if (status != 1000)
            MY_FAIL(status);
        crossing = answer.m_sStart.m_dParameters[0];
        // When the local search misses, the whole first section is searched. Exactly one crossing
        // is accepted: with none there is no guess, and with two or more there is no telling which
        // belongs to this knot, so both cases end in 1001.
        if (!found) {
            GkSolution room[4];
            GkSolutionArray solutions(4, room);
            status = C1->GlobalPropertyAnalysis(I1, GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &frame.T, tolerance,
                                                solutions);
            if (status == 1000 && solutions.GetSize() != 1)
                status = 1001;
            if (status != 1000)
                MY_FAIL(status);
            crossing = solutions[0].m_sStart.m_dParameters[0];
        }
    }
    GkVector3d uvPoint;
    status = UV1->EvaluatePoint(crossing, uvPoint);
    if (status != 1000)
        MY_FAIL(status);
    GkVector2d uv1(uvPoint.x, uvPoint.y);

    GkVector3d P, Su, Sv;
    status = first.Evaluate1stDerivatives(uv1, 1, 1, P, Su, Sv);
    if (status != 1000)
        MY_FAIL(status);
    // D runs from the rail point to the guessed point. V is flipped when it opposes D, so that it
    // leaves Q towards the first surface; the contact solve, the arc's end tangent and the next
    // frame's orientation all rely on this side.
    GkVector3d const D = P - frame.Q;
    GkVector3d V = frame.V;
    if (D.Dot(V) < -1e-12)
        V = -V;
    // The starting length is the leg of a right-angled isosceles triangle with D as hypotenuse: a
    // distance of 2 between the points gives legs of about 1.414.
    double const a0 = D.Length() / std::sqrt(2.0);
    // W lies in the first surface's tangent plane and is normal to the rail. It vanishes when Su
    // and Sv are parallel or when the surface normal runs along the rail; no cross direction
    // exists then, and the division by w below would fail.
    GkVector3d const W = (Su * Sv) * frame.T;
    double const w = W.Length();
    if (w < 1e-12)
        MY_FAIL(1001);
    // Set when W points from Q towards P. The sign of b0 then makes b0 * W run from P back towards
    // Q, and dividing by w gives that vector the length a0 although W is not a unit vector. With
    // a0 = 3 and w = 2, b0 is -1.5 or 1.5.
    int const across = D.Dot(W) > 1e-12;
    double const b0 = across ? -a0 / w : a0 / w;

    // At the two ends the contact is taken from the first section's own end point, so the strip
    // meets it there. Interior knots have only a guess so far and need the solve.
    if (!atStart && !atEnd) {
        GkTA<double> x0(4, nullptr, 4), x(4, nullptr, 4);
        x0[0] = uv1.x;
        x0[1] = uv1.y;
        x0[2] = a0;
        x0[3] = b0;
        status = my_contact_solve(first, frame, V, tolerance, x0, x);
        if (status != 1000)
            MY_FAIL(status);
        uv1 = GkVector2d(x[0], x[1]);
        // The contact rail's derivative by a forward difference: the same
        // solve a little further along the rail, from this solution.
        RailFrame next;
        status = my_rail_frame(*section2, knot + 1e-8, next);
        if (status != 1000)
            MY_FAIL(status);
        // The new frame's V carries its raw cross-product sign again, so it is brought to the same
        // side as V. Otherwise the second solve could land on the opposite side and the difference
        // quotient would be meaningless.
        GkVector3d Vn = next.V;
        if (Vn.Dot(V) < 0.0)
            Vn = -Vn;
        GkTA<double> y(4, nullptr, 4);
        // Starting from the converged x, not from the first guess, keeps this solve on the same
        // branch, a step of 1e-8 away.
        status = my_contact_solve(first, next, Vn, tolerance, x, y);
        if (status != 1000)
            MY_FAIL(status);
        GkVector3d P0, P1n;
        status = first.EvaluatePoint(uv1, P0);
        if (status == 1000)
            status = first.EvaluatePoint(GkVector2d(y[0], y[1]), P1n);
        if (status != 1000)
            MY_FAIL(status);
        // Dividing by the same 1e-8 that was added to the knot makes this a derivative with
        // respect to the rail parameter. That is the parameter the contact rail is later
        // interpolated over, so point, tangent and station fit together.
        contactTangent = (P1n - P0) / 1e-8;
    }

    GkVector3d P1, N1;
    status = first.EvaluatePoint(uv1, P1);
    if (status == 1000)
        status = first.EvaluateNormal(uv1, 1, 1, N1);
    if (status != 1000)
        MY_FAIL(status);
    contactPoint = P1;
    // The arc's tangent at the contact point, turned by the same test as b0 so that it heads for
    // the rail. At Q the arc arrives along -V, since V points away from Q.
    GkVector3d R = N1 * frame.T;
    if (across)
        R = -R;
    GkVector3d const Q = frame.Q;

    switch (kind) {
    case 0:
    case 1: {
        GkAxis2Placement placement;
        double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
        status = gkgu_BestFitCircleFromPointsTangents(P1, R, Q, -V, 2.0, placement, radius, startAngle, endAngle);
        if (status == 1000)
            status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, radius, startAngle, endAngle,
                                                         (GkNurbCircleParam)0, profile);
        break;
    }
    case 2:
        status = GkBSplineCurve::CreateLineSegment(context, 3, P1, Q, profile, 1);
        break;
    case 3:
    case 4:
    case 5: {
        GkVector3d n1 = Su * Sv;
        status = n1.Unitize();
        if (status != 1000)
            break;
        GkVector3d E1 = n1 * frame.T, E2 = frame.N2 * frame.T;
        GkVector3d const chord = Q - P1;
        // Both end tangents are turned to run along the chord from P1 to Q, so the profile leaves
        // one end and enters the other without doubling back. The small margin leaves a tangent
        // that is practically perpendicular to the chord as it is.
        if (E1.Dot(chord) < -1e-12)
            E1 = -E1;
        if (E2.Dot(chord) < -1e-12)
            E2 = -E2;
        GkTA<GkVector3d> points(0, nullptr, 0), firsts(0, nullptr, 0), highers(0, nullptr, 0);
        points.Add(P1);
        points.Add(Q);
        firsts.Add(E1);
        firsts.Add(E2);
        unsigned long degree = 3;
        // The degree follows from the end conditions. Two points and two tangents are 4 conditions
        // and fix a cubic; second derivatives at both ends make 6, for degree 5; third derivatives
        // make 8, for degree 7.
        if (kind >= 4) {
            GkVector2d d1, d2;
            // The higher derivatives are taken along a direction in each surface's uv domain, so
            // the 3D tangents must first be dropped to parameter directions d1 and d2.
            status = first.DropVectors(uv1, 1, 1, 1, &E1, &d1);
            if (status == 1000)
                status = second.DropVectors(frame.uv2, 1, 1, 1, &E2, &d2);
            GkVector3d s1, s2, t1, t2;
            if (status == 1000)
                status = first.ComputeHigherOrderDerivs(uv1, d1, s1, kind == 5 ? &t1 : nullptr, nullptr);
            if (status == 1000)
                status = second.ComputeHigherOrderDerivs(frame.uv2, d2, s2, kind == 5 ? &t2 : nullptr, nullptr);
            if (status != 1000)
                break;
            // The order matters: both second derivatives come first, then both third derivatives.
            // The scaling loop below tells them apart by index alone.
            highers.Add(s1);
            highers.Add(s2);
            if (kind == 5) {
                highers.Add(t1);
                highers.Add(t2);
            }
            degree = kind == 4 ? 5 : 7;
        }
        status = GkBSplineCurve::FairBlendCurveDerivatives(points, firsts, kind >= 4 ? &highers : nullptr, 0);
        if (status != 1000)
            break;
        // The scale is applied after the fairing call, so it multiplies the derivatives which that
        // call leaves behind. Each order takes its own power, as when a curve is run through at a
        // different speed: a scale of 2 multiplies tangents by 2, second derivatives by 4 and
        // third derivatives by 8.
        firsts[0] = firsts[0] * scale;
        firsts[1] = firsts[1] * scale;
        for (unsigned long i = 0; i < highers.GetSize(); ++i)
            highers[i] = highers[i] * (i < 2 ? scale * scale : scale * scale * scale);
        status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, 3, degree, points,
                                                          firsts, kind >= 4 ? &highers : nullptr, 0, profile);
        break;
    }
    default:
        status = 1001;
        break;
    }
    // A creator that reports success without delivering a curve counts as a failure, so a 1000
    // from this method guarantees a profile.
    if (status == 1000 && !profile)
        status = 1006;
    if (status != 1000) {
        delete profile;
        profile = nullptr;
        MY_FAIL(status);
    }
    return 1000;
}

// Only profiles shaped like a blend of degree 3 to 7 are stepped: arcs and
// lines, which the profile search could build too, are left to the callers'
// other blends and refused here without a report, as they always were.
long GkBlendSurface::CreateKnotsSteppingProfileCurves(const GkContext& context)
{
    if (!section1 || !section2 || !section3 || !section4 || !section1->Get3DCurve() || !section2->Get3DCurve() ||
        !section3->Get3DCurve() || !section4->Get3DCurve())
        MY_FAIL(1006);
    int isSection = 0;
    unsigned long kind = 0, kind4 = 0;
    double chord = 0.0, radius = 0.0, scale = 1.0, scale4 = 1.0;
    long status = section3->Get3DCurve()->TestForFilletCrossSection(context, tolerance, isSection, kind, chord, radius,
                                                                    scale, nullptr);
    if (status != 1000)
        MY_FAIL(status);
    // The third section decides kind and scale for the interior profiles. The fourth is only
    // checked against it: it passes with the same kind, or with kind 10 whatever isSection4 says.
    if (!isSection || kind <= 2)
        return 1001;
    int isSection4 = 0;
    status = section4->Get3DCurve()->TestForFilletCrossSection(context, tolerance, isSection4, kind4, chord, radius,
                                                               scale4, nullptr);
    if (status != 1000)
        MY_FAIL(status);
    if (kind4 != 10 && !(isSection4 && kind4 == kind))
        return 1001;
    if (!section1->GetSurface() || !section2->GetSurface() || !section1->GetUVCurve() || !section2->GetUVCurve())
        MY_FAIL(1006);

    GkBSplineCurve const* C1 = section1->Get3DCurve();
    GkExtent1d const I1 = C1->GetNaturalInterval();
    GkVector3d startD[2], endD[2];
    status = C1->Evaluate(I1.GetMin(), 1, 0, startD);
    if (status == 1000)
        status = C1->Evaluate(I1.GetMax(), 1, 1, endD);
    if (status != 1000)
        MY_FAIL(status);

    // Everything made before acceptance is released on the way out.
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    GkObjsDelete<GkBSplineCurve*> profilesGuard(&profiles);
    // The rail is a copy because knots are inserted into it and later replaced; the section's own
    // curve must keep its parameterisation, as FindProfileAtKnot goes on evaluating it at the
    // stations.
    std::unique_ptr<GkBSplineCurve> rail(new (context) GkBSplineCurve(*section2->Get3DCurve()));
    std::unique_ptr<GkBSplineCurve> contact;
    unsigned long const p = rail->GetDegree();

    std::vector<double> stations, fresh;
    std::vector<unsigned long> records;
    {
        GkTA<double> knots(0, nullptr, 0);
        status = rail->GetKnots(knots, nullptr);
        if (status != 1000)
            MY_FAIL(status);
        for (unsigned long i = 0; i < knots.GetSize(); ++i)
            fresh.push_back(knots[i]);
        // A rail with a single span has no interior knots to stand on, so it is cut into quarters:
        // a rail over [0, 8] gets the stations 0, 2, 4, 6, 8. The new knots go into the rail copy
        // here, which is why the first round below inserts none.
        if (fresh.size() == 2) {
            double const k0 = fresh[0], k1 = fresh[1];
            fresh.clear();
            fresh.push_back(k0);
            for (int i = 1; i <= 3; ++i) {
                double const k = k0 + i * (k1 - k0) / 4.0;
                status = rail->InsertOneKnot(k, p);
                if (status != 1000)
                    MY_FAIL(status);
                fresh.push_back(k);
            }
            fresh.push_back(k1);
        }
        // In the first round the list of stations is still empty, so a record of 0 plus the
        // running index q simply appends them in order.
        records.assign(fresh.size(), 0);
    }
    std::vector<GkVector3d> points, tangents;
    int incompatible = 0;
    unsigned long iteration = 0;
    for (;;) {
        // Running out of rounds is a quiet refusal: the guard and the unique pointers release the
        // profiles and rails made so far.
        if (++iteration > numberRailSteps)
            return 1001;
        size_t const total = stations.size() + fresh.size();
        unsigned long referenceDegree = 0, referenceKnots = 0;
        for (size_t q = 0; q < fresh.size(); ++q) {
            double const k = fresh[q];
            // A record is the insert position before this round, and q accounts for the stations
            // already inserted in it. With stations 0, 1, 2 and both spans split, the records are
            // 1 and 2, so 0.5 goes to index 1 and 1.5 to index 2 + 1 = 3. Points, tangents and
            // profiles are inserted at the same M and must stay in step with the stations.
            size_t const M = records[q] + q;
            stations.insert(stations.begin() + (long)M, k);
            if (iteration > 1) {
                status = rail->InsertOneKnot(k, p);
                if (status != 1000)
                    MY_FAIL(status);
            }
            GkBSplineCurve* profile = nullptr;
            GkVector3d point, tangent;
            // The count total is the one reached at the end of the round, so this picks the first
            // and last station. They take copies of the third and fourth sections' curves, which
            // makes the strip end exactly on the given sections.
            if (M == 0 || M + 1 == total) {
                GkBlendSection const* end = M == 0 ? section3 : section4;
                profile = new (context) GkBSplineCurve(*end->Get3DCurve());
                point = M == 0 ? startD[0] : endD[0];
                tangent = M == 0 ? startD[1] : endD[1];
            } else {
                status = FindProfileAtKnot(context, k, kind, scale, point, tangent, profile);
                if (status != 1000)
                    MY_FAIL(status);
            }
            points.insert(points.begin() + (long)M, point);
            tangents.insert(tangents.begin() + (long)M, tangent);
            profiles.InsertAt(M, profile, 1);
            if (q == 0) {
                referenceDegree = profile->GetDegree();
                referenceKnots = profile->GetNumberNaturalKnots();
            } else if (profile->GetDegree() != referenceDegree || profile->GetNumberNaturalKnots() != referenceKnots) {
                // The flag stays set through later rounds. One mismatch of degree or knot count is
                // enough to require the compatibility step at the end.
                incompatible = 1;
            }
        }
        fresh.clear();
        records.clear();
        if (stations.size() < 2)
            MY_FAIL(1001);
        // The ends leave along the first section, with their neighbours'
        // speeds.
        tangents.front() = startD[1] * (tangents[1].Length() / std::fmax(startD[1].Length(), 1e-300));
        tangents.back() = endD[1] * (tangents[tangents.size() - 2].Length() / std::fmax(endD[1].Length(), 1e-300));
        GkTA<GkVector3d> P(0, nullptr, 0), T(0, nullptr, 0);
        GkTA<double> K(0, nullptr, 0);
        for (size_t i = 0; i < stations.size(); ++i) {
            P.Add(points[i]);
            T.Add(tangents[i]);
            K.Add(stations[i]);
        }
        GkBSplineCurve* made = nullptr;
        status = GkCurve::CreateByInterpolateWithKnots(context, 3, P, T, K, made);
        // Ownership is taken before the status is looked at, so a curve delivered along with an
        // error is released too.
        contact.reset(made);
        if (status == 1000 && !made)
            status = 1006;
        if (status != 1000)
            MY_FAIL(status);

        // Stations where the contact rail leaves the first surface.
        GkSurface const& first = *section1->GetSurface();
        GkExtent2d const domain = first.GetNaturalUVDomain();
        std::vector<char> split(stations.size(), 0);
        for (size_t i = 0; i + 1 < stations.size(); ++i) {
            // Each span is sampled at its quarter points, the stations themselves being contact
            // points already. A sample further than a tenth of the tolerance from the first
            // surface marks the span, and the remaining samples are skipped.
            for (int q = 1; q <= 3; ++q) {
                GkVector3d X;
                status = contact->EvaluatePoint(stations[i] + (stations[i + 1] - stations[i]) * q / 4.0, X);
                if (status != 1000)
                    MY_FAIL(status);
                GkSolution room[4];
                GkSolutionArray solutions(4, room);
                status = first.GlobalPointSolve(domain, 3, X, tolerance, nullptr, 1, solutions);
                if (status == 1000 && solutions.GetSize() == 0)
                    status = 1001;
                if (status != 1000)
                    MY_FAIL(status);
                GkVector3d S;
                status = first.EvaluatePoint(
                    GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]), S);
                if (status != 1000)
                    MY_FAIL(status);
                if (S.DistanceBetween(X) > tolerance / 10.0) {
                    split[i] = 1;
                    break;
                }
            }
        }
        // Grading: no interval more than twice as long as a neighbour.
        size_t const m = stations.size() - 1;
        for (size_t i = 0; i < m; ++i) {
            if (split[i])
                continue;
            double const d = stations[i + 1] - stations[i];
            // Stations 0, 4, 5 have spans of 4 and 1, a ratio of 4, so the first is halved to give
            // 0, 2, 4, 5. The next round finds 2 against 1, which is not more than twice, and
            // leaves it. Ratios use this round's stations; imbalance caused by the halving itself
            // is caught a round later.
            if ((i > 0 && d / (stations[i] - stations[i - 1]) > 2.0) ||
                (i + 1 < m && d / (stations[i + 2] - stations[i + 1]) > 2.0))
                split[i] = 2;
        }
        for (size_t i = 0; i < m; ++i)
            if (split[i]) {
                fresh.push_back(0.5 * (stations[i] + stations[i + 1]));
                records.push_back(i + 1);
            }
        // Leaving here keeps the contact rail just checked, whose lengths are measured below.
        if (fresh.empty())
            break;
        contact.reset();
    }

    // Acceptance: the contact rail is parameterised by arc length and the
    // stepping rail takes its knots, so that both share one parameterisation.
    // The library's arc-length refit chooses knots of its own, which the
    // stepping rail could not take over knot for knot; the contact rail is
    // instead interpolated again through its points at their arc lengths,
    // its tangents rescaled to the new speed.
    {
        std::vector<double> lengths(stations.size(), 0.0);
        for (size_t i = 1; i < stations.size(); ++i) {
            double piece = 0.0;
            status = contact->Length(GkExtent1d(stations[i - 1], stations[i]), 1e-3 * tolerance, piece);
            if (status != 1000)
                MY_FAIL(status);
            // Arc lengths become knots and divisors, so they must strictly increase. The negated
            // comparison also rejects a piece that is not a number.
            if (!(piece > 0.0))
                MY_FAIL(1001);
            lengths[i] = lengths[i - 1] + piece;
        }
        GkTA<GkVector3d> P(0, nullptr, 0), T(0, nullptr, 0);
        GkTA<double> K(0, nullptr, 0);
        for (size_t i = 0; i < stations.size(); ++i) {
            // dt/ds over the spans either side of the station.
            double ratio = 0.0;
            int spans = 0;
            if (i > 0) {
                ratio += (stations[i] - stations[i - 1]) / (lengths[i] - lengths[i - 1]);
                ++spans;
            }
            if (i + 1 < stations.size()) {
                ratio += (stations[i + 1] - stations[i]) / (lengths[i + 1] - lengths[i]);
                ++spans;
            }
            P.Add(points[i]);
            // By the chain rule a tangent per unit t becomes one per unit length when multiplied
            // by dt/ds. For stations 0, 1, 2 at lengths 0, 2, 6 the middle ratio is (1/2 + 1/4) /
            // 2 = 0.375; the end stations have one span and use its ratio alone.
            T.Add(tangents[i] * (ratio / spans));
            K.Add(lengths[i]);
        }
        GkBSplineCurve* made = nullptr;
        status = GkCurve::CreateByInterpolateWithKnots(context, 3, P, T, K, made);
        if (status == 1000 && !made)
            status = 1006;
        if (status != 1000) {
            delete made;
            MY_FAIL(status);
        }
        contact.reset(made);
    }
    {
        GkTA<double> contactKnots(0, nullptr, 0);
        status = contact->GetKnots(contactKnots, nullptr);
        if (status != 1000)
            MY_FAIL(status);
        unsigned long dimension = 0, degree = 0;
        GkTA<GkVector3d> cps(0, nullptr, 0);
        GkBSplineCurveForm form;
        GkTA<unsigned long> mult(0, nullptr, 0);
        GkTA<double> knots(0, nullptr, 0), weights(0, nullptr, 0);
        GkKnotType knotType;
        status = rail->GetCanonical(dimension, degree, cps, form, mult, knots, knotType, weights);
        if (status != 1000)
            MY_FAIL(status);
        // Rails that do not share their knot count cannot share their knots.
        if (knots.GetSize() != contactKnots.GetSize())
            MY_FAIL(1001);
        // Only the knot values are exchanged; control points and multiplicities go back as they
        // were read. The knots are matched by index, which is why the counts had to agree first.
        status = rail->SetCanonical(dimension, degree, cps, form, mult, contactKnots, knotType, nullptr, nullptr);
        if (status != 1000)
            MY_FAIL(status);
    }
    // The old cross curves are deleted only now that both replacements are complete. The contact
    // rail goes in first and the stepping rail second.
    for (unsigned long i = 0; i < crossCurves.GetSize(); ++i)
        delete crossCurves[i];
    crossCurves.SetSize(0);
    crossCurves.Add(contact.release());
    crossCurves.Add(rail.release());
    unsigned long const before = profileCurves.GetSize();
    profileCurves.Append(profiles);
    // Emptying the list hands the profiles over: the guard would otherwise delete curves that
    // profileCurves now holds. Unlike the cross curves, existing profiles are kept, and the index
    // saved before the append marks where the new ones begin.
    profiles.SetSize(0);
    if (incompatible) {
        GkTA<GkBSplineCurve*> added(0, nullptr, 0);
        for (unsigned long i = before; i < profileCurves.GetSize(); ++i)
            added.Add(profileCurves[i]);
        status = GkBSplineCurve::MakeCurvesCompatible(added, 1e-6);
        if (status != 1000)
            MY_FAIL(status);
    }
    return 1000;
}

// The ends of the strip get an extra knot row next to them so that the
// alignment and the continuity matching move only the rows at the ends; the
// two rows are one when the strip has a single span, and are then inserted
// once (twice would push the knot's multiplicity past the degree).
long GkBlendSurface::CreateKnotsSteppingBlend(const GkContext& context, GkBSplineSurface*& surface)
{
    surface = nullptr;
    if (CreateKnotsSteppingProfileCurves(context) != 1000)
        return 1001;
    GkBSplineSurface* made = nullptr;
    long status = CreateSurface(context, nullptr, made);
    if (status != 1000)
        MY_FAIL(status);
    std::unique_ptr<GkBSplineSurface> own(made);
    // The skin runs its profiles along u; the strip is laid out with its
    // stations along u and its profiles along v, so that the knots next to
    // its ends and the aligned rows lie across the strip.
    status = made->SwapUV();
    if (status != 1000)
        MY_FAIL(status);
    GkTA<double> knots(0, nullptr, 0);
    status = made->GetKnots(0, knots, nullptr);
    if (status == 1000 && knots.GetSize() >= 2) {
        // The new knots halve the first and last spans: knots 0, 4, 10 get 2 and 7. With knots 0,
        // 10 both values are 5, and the comparison below skips the second insertion.
        double const low = 0.5 * (knots[0] + knots[1]);
        double const high = 0.5 * (knots[knots.GetSize() - 2] + knots[knots.GetSize() - 1]);
        made->InsertOneKnot(low, 3, 0);
        if (high != low)
            made->InsertOneKnot(high, 3, 0);
    }
    status = my_fix_control_points_alignment(made, 10.0 * tolerance);
    if (status != 1000)
        MY_FAIL(status);
    // Matching comes after the alignment, so that the alignment cannot disturb the rows it has
    // set. The kind test must stay ahead of the static cast, and an end section without a surface
    // is passed over.
    for (GkBlendSection const* end : {section3, section4}) {
        GkSurface const* s = end ? end->GetSurface() : nullptr;
        if (s && s->IsKindOf(15002))
            MatchContinuityBetweenTwoSurfaces(static_cast<GkBSplineSurface const*>(s), made, GK_CROSS_BOUNDARY_FIRST,
                                              1e-11);
    }
    surface = own.release();
    return 1000;
}

// A row needs its end point and two more to give the line to align with:
// rows of fewer than three points are refused before anything changes.
long my_fix_control_points_alignment(GkBSplineSurface* surface, double tolerance)
{
    if (!surface)
        MY_FAIL(1006);
    unsigned long pu = 0, pv = 0;
    GkTA<GkVector3d> net(0, nullptr, 0);
    GkBSplineSurfaceForm form;
    GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
    GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0), weights(0, nullptr, 0);
    GkKnotType knotType;
    long status = surface->GetCanonical(pu, pv, net, form, um, vm, uk, vk, knotType, weights);
    if (status != 1000)
        MY_FAIL(status);
    if (surface->IsRational())
        return 1000;
    unsigned long const nu = surface->GetNumberControlPoints(0);
    unsigned long const nv = surface->GetNumberControlPoints(1);
    // Besides the short rows, this rejects a net whose size does not fit the i * nv + j indexing
    // used below, and a zero degree, which would break the remainder operations.
    if (nv < 3 || nu * nv != net.GetSize() || pu == 0)
        MY_FAIL(1001);
    for (unsigned long i = 1; i + 1 < nu; ++i) {
        // Rows at multiples of the u degree stay fixed and serve as anchors. For pu = 3 and nu =
        // 7, row 3 is skipped, rows 1 and 2 lean on 0 and 3, and rows 4 and 5 on 3 and 6.
        if (i % pu == 0)
            continue;
        unsigned long const neighbour = i % pu == pu - 1 ? i + 1 : i - 1;
        for (int end = 0; end < 2; ++end) {
            unsigned long const j = end ? nv - 1 : 0;
            unsigned long const j1 = end ? nv - 2 : 1;
            unsigned long const j2 = end ? nv - 3 : 2;
            GkVector3d const A = net[neighbour * nv + j];
            GkVector3d const B = net[i * nv + j];
            GkVector3d const C = net[i * nv + j1];
            GkVector3d const D = net[i * nv + j2];
            GkVector3d d1 = B - A, d2 = C - D;
            // Coinciding control points give no direction for a line, so the whole alignment is
            // given up.
            status = d1.Unitize();
            if (status == 1000)
                status = d2.Unitize();
            double s = 0.0, t = 0.0;
            if (status == 1000)
                status = gkgu_LineLineClosestPoint(A, d1, D, d2, s, t);
            if (status != 1000)
                MY_FAIL(status);
            // X lies on the line from A through B, so moving B there keeps the direction in which
            // the net leaves the neighbouring row. Shifts within the tolerance are not applied.
            GkVector3d const X = A + s * d1;
            if (X.DistanceBetween(B) > tolerance)
                net[i * nv + j] = X;
        }
    }
    // No weights are passed back, which fits because rational surfaces have already returned
    // above.
    status = surface->SetCanonical(pu, pv, net, form, um, vm, uk, vk, knotType, nullptr);
    if (status != 1000)
        MY_FAIL(status);
    return 1000;
}
