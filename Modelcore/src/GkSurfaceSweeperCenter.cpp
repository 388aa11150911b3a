// Sweeps about a centre curve: a rail point on every profile where the centre
// curve passes through the profile's plane, a tube about the centre curve
// through those points, and the rail wound along the tube from point to point.

#include "GkSurfaceSweeper.h"
#include "GkSurfaceSweeperInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkFilletLaw.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"

#include <cmath>
#include <memory>

namespace {

// Turns a set of profiles and a centre curve into a swept surface by building a single rail and
// passing it to the inherited two-rail sweep. CreateCenterCurveSweep calls CreateRail, which calls
// ComputeRailPoint for each profile when several closed ones are given, and otherwise takes the
// profile start points. The rail points and their distances from the centre curve shape a tube;
// the points are mapped into its parameter plane, joined there and lifted back to space.
// CreateRail also reorders the caller's profiles along the centre curve, so it has to run before
// the sweep is set up. Methods report 1000 on success.
GkVector3d my_unit_across(const GkVector3d& v, const GkVector3d& z)
{
    // Removing the part along z this way is right only when z has unit length.
    GkVector3d x = v - v.Dot(z) * z;
    // The limit is on the squared length, so anything shorter than 1e-12 counts as parallel to z
    // and gives the zero vector.
    if (x.LengthSquared() < 1e-24 || x.Unitize() != 1000)
        return GkVector3d(0.0, 0.0, 0.0);
    return x;
}

// The world y axis (else z) across the unit direction.
GkVector3d my_default_across(const GkVector3d& d)
{
    GkVector3d const wy(0.0, 1.0, 0.0), wz(0.0, 0.0, 1.0);
    // A vanishing cross product means d runs along y, which leaves nothing across it. For d =
    // (0,1,0) the result is (0,0,1); for d = (1,0,0) it is (0,1,0).
    return my_unit_across((d * wy).LengthSquared() < 1e-24 ? wz : wy, d);
}

} // namespace

// The centre curve is held by pointer, neither copied here nor deleted by the destructor, so it
// must outlive the calls that use it. A null curve is accepted here and makes the later calls fail
// with 1001.
GkCenterCurveSweeper::GkCenterCurveSweeper(double tolerance_, double angleTolerance_, double tolerance3_,
                                           double tolerance4_, GkBSplineCurve* centerCurve, GkCenterSweepType type)
    : GkSurfaceSweeper(tolerance_, angleTolerance_, tolerance3_, tolerance4_), m_pCenterCurve(centerCurve),
      m_eCenterSweepType(type)
{
}

GkCenterCurveSweeper::~GkCenterCurveSweeper() {}

long GkCenterCurveSweeper::CreateCenterCurveSweep(const GkContext& context, GkTA<GkBSplineCurve*>& profiles,
                                                  GkBSplineSurface*& surface)
{
    surface = nullptr;
    GkBSplineCurve* rail = nullptr;
    // On success this also puts the profiles in order along the centre curve, and the set-up below
    // relies on that order.
    long status = CreateRail(context, profiles, rail);
    // The set-up copies the rail, so it is released here.
    GkSweepCurveGuard railGuard(rail);
    if (status != 1000)
        SWEEP_FAIL(status);
    if (!rail)
        SWEEP_FAIL(1006);
    SetRotationalSweep(0);
    SetBlendDegree(2);
    SetNumberRailSteps(5);
    SetUniformScaling(1);
    SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_DEFAULT);
    GkAdvancedSurfacing::SetRailUsage(1);
    status = SetUpTwoRailSweep(context, rail, nullptr, profiles.GetSize() > 1 ? 1 : 0, 0, GkVector3d(0.0, 0.0, 1.0),
                               profiles, nullptr, nullptr, nullptr, nullptr);
    if (status != 1000)
        SWEEP_FAIL(status);
    SWEEP_CHECK(CreateRailSweep(context, surface));
    return 1000;
}

// Shoots a ray from the centre curve at t across the curve's tangent and returns the point and
// derivative where it meets the profile. The ray direction comes from frameVectors, one vector per
// knot. The first call fills that array and later calls reuse it, so one array must stay with one
// centre curve and one sweep type.
long GkCenterCurveSweeper::ComputeRailPoint(GkCenterSweepType type, GkBSplineCurve* profile, double t,
                                            GkTA<GkVector3d>& frameVectors, GkVector3d& point, GkVector3d& tangent)
{
    if (!profile)
        SWEEP_FAIL(1006);
    if (!m_pCenterCurve)
        SWEEP_FAIL(1001);
    GkVector3d sd[2];
    GkExtent1d const PI = profile->GetNaturalInterval();
    SWEEP_CHECK(profile->Evaluate(PI.GetMin(), 1, 0, sd));
    // For this type the profile's own start is the rail point; t and frameVectors are not used.
    if (type == GK_CENTER_SWEEP_START_POINT) {
        point = sd[0];
        tangent = sd[1];
        return 1000;
    }
    GkBSplineCurve const& C = *m_pCenterCurve;
    GkExtent1d const CI = C.GetNaturalInterval();
    // Parameter step and knot-matching distance, scaled to the curve: an interval of length 50
    // gives 0.005.
    double const eps = 1e-4 * CI.GetLength();
    GkTA<double> knots(0, nullptr, 0);
    SWEEP_CHECK(C.GetKnots(knots, nullptr));
    if (frameVectors.GetSize() == 0) {
        if (C.GetDegree() == 1) {
            GkVector3d d[2];
            SWEEP_CHECK(C.Evaluate(CI.GetMin(), 1, 0, d));
            GkVector3d D0 = d[1];
            SWEEP_CHECK(D0.Unitize());
            // A degree 1 curve has no curvature to take a direction from, so one vector across its
            // starting direction serves for every knot.
            GkVector3d const X = my_default_across(D0);
            for (unsigned long k = 0; k < knots.GetSize(); ++k)
                frameVectors.Add(X);
        } else {
            // carried is the vector moved along from knot to knot for the carried type; Bprev is
            // the last binormal, used by the other types to notice a flip.
            GkVector3d carried(0.0, 0.0, 0.0), Bprev(0.0, 0.0, 0.0);
            int started = 0;
            for (unsigned long k = 0; k < knots.GetSize(); ++k) {
                GkVector3d g[3];
                SWEEP_CHECK(C.EvaluateGeometric(knots[k], 2, 0, g));
                GkVector3d V = g[1];
                SWEEP_CHECK(V.Unitize());
                GkVector3d Z = g[2];
                // Curvature can vanish exactly at a knot, so it is sampled again slightly further
                // on, provided that stays inside the interval.
                if (Z.LengthSquared() < 1e-24 && knots[k] + eps <= CI.GetMax()) {
                    SWEEP_CHECK(C.EvaluateGeometric(knots[k] + eps, 2, 0, g));
                    Z = g[2];
                }
                // A knot still without curvature is skipped here; its slot is filled when a later
                // knot yields a vector.
                if (Z.LengthSquared() < 1e-24)
                    continue;
                Z = Z - Z.Dot(V) * V;
                SWEEP_CHECK(Z.Unitize());
                GkVector3d B = V * Z;
                GkVector3d stored;
                if (!started) {
                    stored = type == GK_CENTER_SWEEP_CURVATURE ? Z : B;
                    carried = B;
                    Bprev = B;
                    started = 1;
                } else if (type == GK_CENTER_SWEEP_CARRIED) {
                    // V x (c x V) equals c minus its part along V, so the vector is tilted only as
                    // far as needed to stay perpendicular to the new tangent. It is not rescaled,
                    // because the final ray direction is made unit length anyway.
                    stored = V * (carried * V);
                    carried = stored;
                } else {
                    // At an inflection the curvature changes side and the binormal reverses, for
                    // example from (0,0,1) to (0,0,-1). Flipping both vectors keeps the stored
                    // directions on one side, so the rail does not jump across the centre curve.
                    if (B.Dot(Bprev) < 0.0) {
                        Z = -Z;
                        B = -B;
                    }
                    stored = Z;
                    Bprev = B;
                }
                // Also fills the slots of skipped knots. If curvature first appears at knot 2,
                // slots 0, 1 and 2 all receive this vector, which keeps the array index equal to
                // the knot index.
                while (frameVectors.GetSize() <= k)
                    frameVectors.Add(stored);
            }
            // Knots after the last one with a curvature keep the last
            // vector, so that every station finds a direction; a centre
            // curve without any curvature falls back to the straight form.
            if (frameVectors.GetSize() == 0) {
                GkVector3d d[2];
                SWEEP_CHECK(C.Evaluate(CI.GetMin(), 1, 0, d));
                GkVector3d D0 = d[1];
                SWEEP_CHECK(D0.Unitize());
                frameVectors.Add(my_default_across(D0));
            }
            while (frameVectors.GetSize() < knots.GetSize())
                frameVectors.Add(frameVectors[frameVectors.GetSize() - 1]);
        }
    }
    GkVector3d g[3];
    SWEEP_CHECK(C.EvaluateGeometric(t, 2, 0, g));
    GkVector3d const Ct = g[0];
    GkVector3d T = g[1];
    SWEEP_CHECK(T.Unitize());
    GkVector3d const Kt = g[2];
    GkVector3d R(0.0, 0.0, 0.0);
    for (unsigned long q = 0; q < knots.GetSize() && q < frameVectors.GetSize(); ++q) {
        if (std::fabs(knots[q] - t) < eps) {
            // The carried type stores a binormal-like vector, so crossing it with the tangent
            // turns it into a direction pointing away from the curve towards the profile. The
            // other types use the stored vector directly.
            R = type == GK_CENTER_SWEEP_CARRIED ? frameVectors[q] * T : frameVectors[q];
            break;
        }
        if (knots[q] > t && q > 0) {
            // Linear blend between the two surrounding knots: with knots 0 and 2 and t = 0.5, s is
            // 0.25, giving a quarter of the later vector and three quarters of the earlier one.
            double const s = (t - knots[q - 1]) / (knots[q] - knots[q - 1]);
            GkVector3d const r = s * frameVectors[q] + (1.0 - s) * frameVectors[q - 1];
            if (type == GK_CENTER_SWEEP_CARRIED) {
                R = r * T;
            } else {
                // The curvature at t itself sets the direction. The blended vector r only decides
                // its sign, or replaces it when there is no curvature at t or just beyond.
                R = Kt;
                if (R.LengthSquared() < 1e-24) {
                    GkVector3d h[3];
                    SWEEP_CHECK(C.EvaluateGeometric(t + eps, 2, 0, h));
                    R = h[2].LengthSquared() < 1e-24 ? r : h[2] - h[2].Dot(T) * T;
                }
                if (R.Dot(r) < 0.0)
                    R = -R;
            }
            break;
        }
    }
    SWEEP_CHECK(R.Unitize());
    GkContext scratch(1000, 200, 200, 200);
    GkBSplineCurve* ray = nullptr;
    // The ray is ten times as long as the distance from the centre point to the profile start, so
    // a start 2 away gives a ray of length 20. This leaves room for profiles that reach much
    // further out in the ray's direction.
    long status = GkBSplineCurve::CreateLineSegment(scratch, 3, Ct, Ct + R * (10.0 * sd[0].DistanceBetween(Ct)), ray, 0);
    std::unique_ptr<GkBSplineCurve> rayGuard(ray);
    if (status != 1000)
        SWEEP_FAIL(status);
    if (!ray)
        SWEEP_FAIL(1006);
    GkSolutionArray sols;
    SWEEP_CHECK(profile->GlobalCurveSolve(PI, *ray, ray->GetNaturalInterval(), 3, tolerance, nullptr, nullptr, 1, sols));
    if (sols.GetSize() == 0)
        SWEEP_FAIL(1001);
    GkVector3d pd[2];
    // Where several meetings are reported, the first one is taken.
    SWEEP_CHECK(profile->Evaluate(sols[0].m_sStart[0], 1, 0, pd));
    point = pd[0];
    tangent = pd[1];
    return 1000;
}

namespace {

// Everything CreateRail makes for itself, released when it ends.
struct CenterScratch {
    // Each pointer is owned by this struct and stays null until its step has run. Deleting null
    // does nothing, so the destructor suits an exit at any stage.
    GkBSplineCurve* reseamed = nullptr;
    GkBSplineCurve* path = nullptr;
    // Straight line from the centre curve to the first rail point, swept as the pipe's profile.
    GkBSplineCurve* placeholder = nullptr;
    GkBSplineCurve* uvCurve = nullptr;
    // Trial curve in the tube's parameter plane, used only to find where a closed rail crosses the
    // seam.
    GkBSplineCurve* wrapCurve = nullptr;
    GkBSplineCurve* seamLine = nullptr;
    // Distance from the centre curve to the rail along the path, which the pipe sweeper uses to
    // size the tube.
    GkFilletLaw* law = nullptr;
    GkBSplineSurface* tube = nullptr;
    ~CenterScratch()
    {
        delete reseamed;
        delete path;
        delete placeholder;
        delete uvCurve;
        delete wrapCurve;
        delete seamLine;
        delete law;
        delete tube;
    }
};

} // namespace

// Builds the rail in four stages: locate and sort the stations, prepare the path and distance law,
// sweep the tube, then draw the rail on it. The caller owns the returned rail. On failure rail
// stays null and profiles keeps its original order.
long GkCenterCurveSweeper::CreateRail(const GkContext& context, GkTA<GkBSplineCurve*>& profiles,
                                      GkBSplineCurve*& rail)
{
    rail = nullptr;
    // Without a profile there is no rail point to wind the rail through.
    if (!m_pCenterCurve || profiles.GetSize() == 0)
        SWEEP_FAIL(1001);
    for (unsigned long i = 0; i < profiles.GetSize(); ++i)
        if (!profiles[i])
            SWEEP_FAIL(1001);
    double const tol = tolerance;
    GkBSplineCurve const* centre = m_pCenterCurve;
    GkExtent1d centreInterval = centre->GetNaturalInterval();
    int const closed = centre->IsClosed(centreInterval, 0.0) ? 1 : 0;
    // Ray-based rail points are used only if there are at least two profiles and all are closed.
    // Otherwise each profile's start point is its rail point.
    int allClosed = profiles.GetSize() > 1;
    for (unsigned long i = 0; i < profiles.GetSize() && allClosed; ++i)
        allClosed = profiles[i]->IsClosed(profiles[i]->GetNaturalInterval(), 0.0) ? 1 : 0;

    CenterScratch w;
    GkTA<GkBSplineCurve*> sorted(0, nullptr, 0);
    GkTA<double> params(0, nullptr, 0), distances(0, nullptr, 0);
    GkTA<GkVector3d> railPoints(0, nullptr, 0), frames(0, nullptr, 0);
    GkVector3d lineFrom(0.0, 0.0, 0.0), lineTo(0.0, 0.0, 0.0);
    for (unsigned long i = 0; i < profiles.GetSize(); ++i) {
        GkBSplineCurve* profile = profiles[i];
        GkExtent1d const PI = profile->GetNaturalInterval();
        GkVector3d P0, P1, P2;
        // Three points give the profile's plane. The end point is avoided because on a closed
        // profile it coincides with the start and would give no normal.
        SWEEP_CHECK(profile->EvaluatePoint(PI.Evaluate(0.0), P0));
        SWEEP_CHECK(profile->EvaluatePoint(PI.Evaluate(0.33), P1));
        SWEEP_CHECK(profile->EvaluatePoint(PI.Evaluate(0.66), P2));
        GkVector3d N = (P1 - P0) * (P2 - P0);
        // The three samples can be collinear when they fall on one straight stretch, so the third
        // is moved further along and the normal computed again.
        if (N.LengthSquared() < 1e-24) {
            SWEEP_CHECK(profile->EvaluatePoint(PI.Evaluate(0.8), P2));
            N = (P1 - P0) * (P2 - P0);
        }
        SWEEP_CHECK(N.Unitize());
        // Puts the plane in the form N.X + offset = 0. With P0 = (0,0,5) and N = (0,0,1) the
        // offset is -5.
        double const offset = -P0.Dot(N);
        GkSolutionArray crossings;
        SWEEP_CHECK(centre->GlobalPropertyAnalysis(centreInterval, GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &N, tol,
                                                   crossings));
        if (crossings.GetSize() == 0)
            SWEEP_FAIL(1001);
        double crossing = crossings[0].m_sStart[0];
        GkVector3d d[2];
        SWEEP_CHECK(profile->Evaluate(PI.GetMin(), 1, 0, d));
        GkVector3d P = d[0], Q = d[1];
        // A curving centre line can pass through the plane more than once; the crossing nearest
        // the profile's start point is the one that belongs to this profile.
        if (crossings.GetSize() > 1) {
            double best = 1e300;
            for (unsigned long k = 0; k < crossings.GetSize(); ++k) {
                GkVector3d c;
                SWEEP_CHECK(centre->EvaluatePoint(crossings[k].m_sStart[0], c));
                if (c.DistanceBetween(P) < best) {
                    best = c.DistanceBetween(P);
                    crossing = crossings[k].m_sStart[0];
                }
            }
        }
        if (allClosed)
            SWEEP_CHECK(ComputeRailPoint(m_eCenterSweepType, profile, crossing, frames, P, Q));
        int found = 0;
        GkSolution solution;
        // Starting from the crossing, finds the centre curve parameter that matches the rail
        // point. This parameter, not the crossing, orders the stations and fixes the distance for
        // the tube.
        SWEEP_CHECK(centre->LocalPointSolve(centreInterval, 5, P, nullptr, nullptr, nullptr, crossing, found, solution));
        if (!found)
            SWEEP_FAIL(1001);
        double const t = solution.m_sStart[0];
        GkVector3d C;
        SWEEP_CHECK(centre->EvaluatePoint(t, C));
        unsigned long at = 0;
        // Insertion sort by parameter. Equal parameters keep their input order, since a new
        // station goes after existing ones with the same value. The four arrays are inserted at
        // the same index and must stay in step.
        while (at < params.GetSize() && !(params[at] > t))
            ++at;
        sorted.InsertAt(at, profile, 1);
        params.InsertAt(at, t, 1);
        distances.InsertAt(at, C.DistanceBetween(P), 1);
        railPoints.InsertAt(at, P, 1);
        // Runs again whenever a station becomes the new first, so after the loop the line belongs
        // to the smallest parameter.
        if (at == 0) {
            lineFrom = C;
            lineTo = P;
        }
    }

    unsigned long count = sorted.GetSize();
    int wrapped = 0;
    if (closed) {
        // A closed centre curve is cut at the first station and rejoined, so that the path starts
        // where the first profile sits.
        if (params[0] > centreInterval.GetMin() + 1e-12) {
            SWEEP_CHECK(centre->CreateBySplitAndJoinClosed(context, params[0], w.reseamed));
            if (!w.reseamed)
                SWEEP_FAIL(1006);
            centreInterval = w.reseamed->GetNaturalInterval();
        }
        if (count > 1) {
            // Adds a closing station at the path end with the first distance, so the tube returns
            // to its starting size. From here params and distances are one longer than sorted and
            // railPoints.
            params.Add(centreInterval.GetMax());
            distances.Add(distances[0]);
            ++count;
            wrapped = 1;
        }
    }
    GkBSplineCurve const* pathCurve = nullptr;
    if (w.reseamed) {
        pathCurve = w.reseamed;
    } else {
        // Trimming changes a curve in place, so it is done on a copy and the caller's centre curve
        // stays as it was.
        w.path = my_sweep_copy(context, *centre);
        // Several stations keep the stretch from first to last; a single one keeps everything from
        // it to the end. On an interval 0 to 10, stations 2, 5 and 9 give 2 to 9, while station 2
        // alone gives 2 to 10.
        GkExtent1d trim(params[0], sorted.GetSize() == 1 ? centreInterval.GetMax() : params[params.GetSize() - 1]);
        // A zero-length range, as when all stations coincide, is not trimmed.
        if (trim.GetLength() > 0.0 && (trim.GetMin() > centreInterval.GetMin() || trim.GetMax() < centreInterval.GetMax()))
            SWEEP_CHECK(w.path->Trim(trim));
        pathCurve = w.path;
    }
    GkExtent1d pathInterval = pathCurve->GetNaturalInterval();
    if (sorted.GetSize() == 1) {
        // One profile gives one distance, so the tube keeps the same size along its whole length.
        w.law = new (context) GkLinearFilletLaw(distances[0], distances[0], &pathInterval);
    } else {
        GkTA<double> normalised(0, nullptr, 0);
        // The law is defined on 0 to 1, so station parameters are converted to fractions of the
        // path interval.
        for (unsigned long k = 0; k < params.GetSize(); ++k)
            normalised.Add(my_sweep_fraction(pathInterval, params[k]));
        GkExtent1d unit(0.0, 1.0);
        int failed = 0;
        w.law = new (context) GkBSplineFilletLaw(context, normalised, distances, 0, unit, failed);
        if (failed)
            SWEEP_FAIL(1001);
    }

    {
        GkBSplineCurve* line = nullptr;
        long status = GkBSplineCurve::CreateLineSegment(context, 3, lineFrom, lineTo, line, 0);
        // Stored in the scratch struct before the status is tested, so the line is released on the
        // failure exits too.
        w.placeholder = line;
        if (status != 1000)
            SWEEP_FAIL(status);
        if (!line)
            SWEEP_FAIL(1006);
        GkPipeSweeper pipe(tol, w.law, nullptr, nullptr);
        pipe.SetBlendDegree(3);
        pipe.SetNumberRailSteps(30);
        pipe.SetUniformScaling(1);
        pipe.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_DEFAULT);
        GkTA<GkBSplineCurve*> pathList(0, nullptr, 0), placeholders(0, nullptr, 0);
        pathList.Add(const_cast<GkBSplineCurve*>(pathCurve));
        placeholders.Add(line);
        GkTA<unsigned long> frameTypes(0, nullptr, 0);
        frameTypes.Add(0);
        GkTA<GkSurface*> noSurface(0, nullptr, 0);
        noSurface.Add(nullptr);
        status = pipe.SetUpSweepCurves(context, pathList, frameTypes, GkVector3d(0.0, 0.0, 1.0), noSurface,
                                       placeholders, nullptr, nullptr);
        if (status == 1000)
            status = pipe.CreateRailSweep(context, w.tube);
        if (status != 1000)
            SWEEP_FAIL(status);
        if (!w.tube)
            SWEEP_FAIL(1006);
    }
    GkExtent2d const domain = w.tube->GetNaturalUVDomain();

    auto onTube = [&](const GkVector3d& p, GkVector2d& uv) -> long {
        GkSolutionArray sols;
        long const status = w.tube->GlobalPointSolve(domain, 3, p, tol, nullptr, 1, sols);
        if (status != 1000)
            return status;
        if (sols.GetSize() == 0)
            return 1001;
        // On the tube, x runs along the path and y around it; the code below relies on this.
        uv = GkVector2d(sols[0].m_sStart[0], sols[0].m_sStart[1]);
        return 1000;
    };
    if (sorted.GetSize() == 1) {
        GkVector2d uv;
        SWEEP_CHECK(onTube(railPoints[0], uv));
        GkBSplineCurve* iso = nullptr;
        // With one station, the rail is the tube's line of constant y through the rail point, so
        // it follows the path without winding.
        long const status = w.tube->CreateIsoParametricCurve(context, 1, uv.y, 1e-12, iso, nullptr);
        if (status != 1000) {
            delete iso;
            SWEEP_FAIL(status);
        }
        if (!iso)
            SWEEP_FAIL(1006);
        rail = iso;
    } else {
        GkTA<GkVector3d> uvPoints(0, nullptr, 0);
        double const du = domain.GetMax().x - domain.GetMin().x, dv = domain.GetMax().y - domain.GetMin().y;
        for (unsigned long k = 0; k < railPoints.GetSize(); ++k) {
            GkVector2d uv;
            SWEEP_CHECK(onTube(railPoints[k], uv));
            if (k == 0) {
                // On a closed path the seam belongs to both ends of the x range; the first point
                // must take the lower end so the rail can run forward from it.
                if (closed && std::fabs(uv.x - domain.GetMax().x) < 1e-12)
                    uv.x = domain.GetMin().x;
            } else {
                // Moves y by one full turn if that brings it closer to the previous point, so the
                // rail takes the short way round. With a turn of 1, a previous 0.9 and a new 0.1
                // differ by 0.8, but 1.1 differs by only 0.2 and is chosen. Values may therefore
                // leave the domain.
                double const pv = uvPoints[k - 1].y;
                double const dd = std::fabs(pv - uv.y);
                if (std::fabs(pv - (uv.y + dv)) < dd)
                    uv.y += dv;
                else if (std::fabs(pv - (uv.y - dv)) < dd)
                    uv.y -= dv;
            }
            uvPoints.Add(GkVector3d(uv.x, uv.y, 0.0));
        }
        GkVector3d endTangent(0.0, 0.0, 0.0);
        int haveTangents = 0;
        if (wrapped) {
            // The closing point is the first point moved on by the full length of the tube.
            uvPoints.Add(uvPoints[0] + GkVector3d(du, 0.0, 0.0));
            SWEEP_CHECK(GkBSplineCurve::InterpolatePoints(context, uvPoints, nullptr, 2, nullptr, nullptr, 0,
                                                          GK_INTERP_CENTRIPETAL, w.wrapCurve));
            if (!w.wrapCurve)
                SWEEP_FAIL(1006);
            SWEEP_CHECK(GkBSplineCurve::CreateLineSegment(context, 3, GkVector3d(domain.GetMax().x, domain.GetMin().y, 0.0),
                                                          GkVector3d(domain.GetMax().x, domain.GetMax().y, 0.0),
                                                          w.seamLine, 0));
            GkSolutionArray meets;
            SWEEP_CHECK(w.wrapCurve->GlobalCurveIntersect(w.wrapCurve->GetNaturalInterval(), *w.seamLine,
                                                          w.seamLine->GetNaturalInterval(), 1e-12, meets));
            if (meets.GetSize() == 0)
                SWEEP_FAIL(1001);
            GkVector3d e[2];
            SWEEP_CHECK(w.wrapCurve->Evaluate(meets[0].m_sStart[0], 1, 0, e));
            // The seam crossing replaces the provisional closing point, and the trial curve's
            // derivative there becomes the tangent for both ends, so the final curve leaves the
            // seam in the direction in which it arrives.
            uvPoints[uvPoints.GetSize() - 1] = e[0];
            endTangent = e[1];
            haveTangents = 1;
        }
        GkVector3d startTangent = endTangent;
        SWEEP_CHECK(GkBSplineCurve::InterpolatePoints(context, uvPoints, nullptr, 2,
                                                      haveTangents ? &startTangent : nullptr,
                                                      haveTangents ? &endTangent : nullptr, 0, GK_INTERP_CENTRIPETAL,
                                                      w.uvCurve));
        if (!w.uvCurve)
            SWEEP_FAIL(1006);
        double deviation = 0.0;
        GkBSplineCurve* lifted = nullptr;
        // Maps the parameter curve onto the tube as a curve in space, with a tolerance ten times
        // that of the sweep.
        long status = w.tube->LiftCurve(context, domain, *w.uvCurve, w.uvCurve->GetNaturalInterval(), tol * 10.0,
                                        deviation, lifted, 0);
        GkSweepCurveGuard liftedGuard(lifted);
        if (status != 1000)
            SWEEP_FAIL(status);
        if (!lifted)
            SWEEP_FAIL(1006);
        // Lines up the two ends of a closed rail that did not come out periodic. Rational curves
        // are left alone, since the control point is written back with weight 1.
        if (wrapped && !lifted->IsPeriodic(lifted->GetNaturalInterval(), tol) && !lifted->IsRational()) {
            unsigned long const n = lifted->GetNumberControlPoints();
            if (n >= 3) {
                GkVector3d c0, c1, cn;
                double weight = 1.0;
                SWEEP_CHECK(lifted->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, c0, weight));
                SWEEP_CHECK(lifted->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 1, c1, weight));
                SWEEP_CHECK(lifted->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, n - 2, cn, weight));
                GkVector3d const dir = c1 - c0;
                if (dir.LengthSquared() > 1e-24) {
                    // Projects the second-last control point onto the line through the first two,
                    // so the end tangent shares the start tangent's line. With c0 = (0,0,0), c1 =
                    // (1,0,0) and cn = (-2,0.1,0), the foot is (-2,0,0).
                    GkVector3d const foot = c0 + ((cn - c0).Dot(dir) / dir.LengthSquared()) * dir;
                    SWEEP_CHECK(lifted->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, n - 2, foot, 1.0));
                }
            }
        }
        // Ownership passes to the caller only after the last step that can fail.
        liftedGuard.Release();
        rail = lifted;
    }
    // Done last so that a failure leaves the caller's list alone. The same profile pointers go
    // back in sorted order, without an entry for the closing station.
    profiles.SetSize(0);
    profiles.Append(sorted);
    (void)count;
    return 1000;
}
