// The skinned blend across sections: at each station along the sections a
// profile runs through the sections' points, leaving each section along its
// surface's cross-boundary direction; the profiles are skinned and stations
// are added until the surface follows the section curves.

#include "GkBlendSurface.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <vector>

#define GKBLEND_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBlendSurface", (unsigned long)__LINE__, (char const*)0)

namespace {

// One station of a profile: its point, the direction it leaves or reaches
// the section in (zero for a free point), the scale on that direction and
// the surface normal (zero without surface).
struct my_profile_point {
    GkVector3d point;
    GkVector3d derivative;
    GkVector3d normal;
    double weight;
};

GkVector3d my_unit(const GkVector3d& v)
{
    GkVector3d u = v;
    if (u.LengthSquared() < 1e-24 || u.Unitize() != 1000)
        return GkVector3d(0.0, 0.0, 0.0);
    return u;
}

// The length of the end derivatives that makes a cubic between two end
// directions follow the circular arc they span: 4 r tan(angle / 4) over the
// chord 2 r sin(angle / 2); the chord itself for straight runs.
double my_fair_factor(const GkVector3d& a, const GkVector3d& b)
{
    double c = a.Dot(b);
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    double angle = std::acos(c);
    if (angle < 1e-6)
        return 1.0;
    if (angle > 3.12)
        angle = 3.12;
    return 2.0 * std::tan(angle / 4.0) / std::sin(angle / 2.0);
}

// The corner of a type-6 segment: the point of the line in which the two
// tangent planes meet that lies nearest the chord; false when they do not
// meet in a usable line.
bool my_plane_corner(const my_profile_point& a, const my_profile_point& b, GkVector3d& corner)
{
    if (a.normal.LengthSquared() < 1e-24 || b.normal.LengthSquared() < 1e-24)
        return false;
    GkVector3d L, D;
    if (gkgu_IntersectTwoPlanes(a.point, a.normal, b.point, b.normal, L, D) != 1000)
        return false;
    GkVector3d const c = b.point - a.point;
    // Closest points of the lines a.point + s c and L + t D.
    double const aa = c.Dot(c), bb = c.Dot(D), cc = D.Dot(D);
    GkVector3d const w = a.point - L;
    double const dd = c.Dot(w), ee = D.Dot(w);
    double const den = aa * cc - bb * bb;
    if (std::fabs(den) < 1e-24 * (1.0 + aa * cc))
        return false;
    double const t = (aa * ee - bb * dd) / den;
    corner = L + t * D;
    return true;
}

// One profile through the points: a cubic Bezier segment between each pair
// of neighbours, joined with tangent continuity. Type 4 runs straight, type 6
// bends once at the tangent planes' corner, type 3 leaves and reaches every
// point with a derivative along its direction, free points taking theirs
// from their neighbours.
long my_make_profile(const GkContext& context, const std::vector<my_profile_point>& points, unsigned long type,
                     GkBSplineCurve*& curve)
{
    curve = nullptr;
    size_t const n = points.size();
    size_t const segments = n - 1;
    std::vector<GkVector3d> dir(n);
    for (size_t i = 0; i < n; ++i)
        dir[i] = my_unit(points[i].derivative);
    for (size_t i = 0; i < n; ++i) {
        if (dir[i].LengthSquared() > 0.0)
            continue;
        if (i > 0 && i + 1 < n) {
            dir[i] = my_unit(points[i + 1].point - points[i - 1].point);
            continue;
        }
        size_t const o = i == 0 ? 1 : n - 2;
        GkVector3d const chord = my_unit(i == 0 ? points[1].point - points[0].point : points[i].point - points[o].point);
        GkVector3d const other = n == 2 ? dir[o] : GkVector3d(0.0, 0.0, 0.0);
        // The mirror of the other end's direction about the chord keeps a
        // two-point profile symmetric; without one the chord is taken.
        dir[i] = other.LengthSquared() > 0.0 ? 2.0 * chord.Dot(other) * chord - other : chord;
    }
    GkTA<GkVector3d> control(0, nullptr, 0);
    GkTA<double> knots(0, nullptr, 0);
    GkTA<unsigned long> multiplicities(0, nullptr, 0);
    for (size_t s = 0; s < segments; ++s) {
        my_profile_point const& a = points[s];
        my_profile_point const& b = points[s + 1];
        GkVector3d const c = b.point - a.point;
        double const chord = c.Length();
        GkVector3d p1, p2;
        GkVector3d corner;
        if (type == 4 || chord < 1e-14) {
            p1 = a.point + c / 3.0;
            p2 = b.point - c / 3.0;
        } else if (type == 6 && my_plane_corner(a, b, corner)) {
            p1 = a.point + (2.0 / 3.0) * (corner - a.point);
            p2 = b.point + (2.0 / 3.0) * (corner - b.point);
        } else {
            double const length = chord * my_fair_factor(dir[s], dir[s + 1]);
            p1 = a.point + (length * a.weight / 3.0) * dir[s];
            p2 = b.point - (length * b.weight / 3.0) * dir[s + 1];
        }
        if (s == 0)
            control.Add(a.point);
        control.Add(p1);
        control.Add(p2);
        control.Add(b.point);
        knots.Add((double)s);
        multiplicities.Add(s == 0 ? 4 : 3);
    }
    knots.Add((double)segments);
    multiplicities.Add(4);
    long const status = GkBSplineCurve::CreateCanonical(context, 3, 3, control, GK_BSPLINE_FORM_UNSPECIFIED,
                                                        multiplicities, knots, (GkKnotType)1, nullptr, nullptr,
                                                        curve);
    if (status != 1000 || !curve) {
        delete curve;
        curve = nullptr;
        return status != 1000 ? status : 1006;
    }
    return 1000;
}

// The surface point of a section at curve parameter s, and the UV point to
// leave it from.
long my_section_uv(const GkBlendSection& section, double t, double s, const GkVector3d& P, double tau, GkVector2d& uv)
{
    GkSurface const* surface = section.GetSurface();
    uv = section.GetParameterType() == 0 ? GkVector2d(0.0, s) : GkVector2d(s, 0.0);
    if (GkBSplineCurve const* uvCurve = section.GetUVCurve()) {
        GkVector3d q;
        long const status = uvCurve->EvaluatePoint(uvCurve->GetNaturalInterval().Evaluate(t), q);
        if (status != 1000)
            return status;
        uv = GkVector2d(q.x, q.y);
    }
    GkVector3d S;
    long status = surface->EvaluatePoint(uv, S);
    if (status != 1000)
        return status;
    if (S.DistanceBetween(P) <= tau)
        return 1000;
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    int found = 0;
    GkSolution solution;
    status = surface->LocalPointSolve(domain, 0, P, uv, found, solution);
    if (status != 1000)
        return status;
    if (found) {
        GkVector2d const c(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]);
        if (surface->EvaluatePoint(c, S) == 1000 && S.DistanceBetween(P) < tau) {
            uv = c;
            return 1000;
        }
    }
    GkSolution room[4];
    GkSolutionArray solutions(4, room);
    status = surface->GlobalPointSolve(domain, 3, P, tau, nullptr, 0, solutions);
    if (status != 1000)
        return status;
    if (solutions.GetSize()) {
        GkVector2d const c(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
        if (surface->EvaluatePoint(c, S) == 1000 && S.DistanceBetween(P) < tau)
            uv = c;
    }
    return 1000;
}

} // namespace

// Fewer than two sections, a section without curve or an interpolation kind
// outside 0 to 4 is refused before anything changes. Rails left from an
// earlier run are deleted, not forgotten. A blend point's derivative is its
// section's cross direction; its length follows the arc the profile spans.
long GkBlendSurface::InterpolateCurves(const GkContext& context, const GkTA<GkBlendSection*>& sections,
                                       unsigned long parameterization, unsigned long railUsage_, int fairBlend,
                                       double blendScale, GkBSplineSurface*& surface)
{
    (void)parameterization;
    surface = nullptr;
    unsigned long const n = sections.GetSize();
    if (n < 2) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    for (unsigned long j = 0; j < n; ++j)
        if (!sections[j] || !sections[j]->Get3DCurve()) {
            GKBLEND_REPORT(1007);
            return 1007;
        }
    if ((unsigned long)surfaceInterpolation > 4) {
        GKBLEND_REPORT(1007);
        return 1007;
    }
    long status = 1000;
    if (autoOrientCurves || autoOrientTangents) {
        status = AutoOrientCurves(sections, autoOrientTangents);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
    }
    SetRailUsage(railUsage_);
    for (unsigned long i = 0; i < crossCurves.GetSize(); ++i)
        delete crossCurves[i];
    crossCurves.SetSize(0);

    // Rail copies of the first and last section curves.
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0);
    GkObjsDelete<GkBSplineCurve*> railsGuard(&rails);
    for (unsigned long k = 0; k < 2; ++k) {
        GkBSplineCurve* source = sections[k == 0 ? 0 : n - 1]->Get3DCurve();
        GkCurve* copy = nullptr;
        status = source->Copy(context, copy);
        if (status != 1000 || !copy) {
            delete copy;
            if (status == 1000)
                status = 1006;
            GKBLEND_REPORT(status);
            return status;
        }
        rails.Add(static_cast<GkBSplineCurve*>(copy));
    }
    GkExtent1d const railInterval = rails[0]->GetNaturalInterval();
    if (railUsage) {
        double const longer = std::fmax(sections[0]->Get3DCurve()->GetNaturalInterval().GetLength(),
                                        sections[n - 1]->Get3DCurve()->GetNaturalInterval().GetLength());
        status = GkBSplineCurve::MakeCurvesCompatible(rails, 1e-6 * longer);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        crossCurves.Append(rails);
        rails.SetSize(0);
    }
    GkBSplineCurve* firstRail = railUsage ? crossCurves[0] : rails[0];
    GkExtent1d const firstRailInterval = firstRail->GetNaturalInterval();

    // Initial stations with their insertion records.
    std::vector<double> stations;
    std::vector<double> fresh;
    std::vector<unsigned long> records;
    if (surfaceInterpolation == GK_SURFACE_INTERPOLATION_UNIFORM) {
        if (numberRailSteps <= 2)
            numberRailSteps = 3;
        for (unsigned long k = 0; k <= numberRailSteps; ++k)
            fresh.push_back((double)k / (double)numberRailSteps);
    } else if (surfaceInterpolation >= GK_SURFACE_INTERPOLATION_KNOTS) {
        GkTA<double> knots(0, nullptr, 0);
        firstRail->GetKnots(knots, nullptr);
        for (unsigned long k = 0; k < knots.GetSize(); ++k) {
            double t = 0.0;
            firstRailInterval.Inversion(knots[k], t);
            fresh.push_back(t);
        }
        if (fresh.size() == 2)
            fresh = {fresh[0], fresh[0] + (fresh[1] - fresh[0]) / 3.0, fresh[0] + 2.0 * (fresh[1] - fresh[0]) / 3.0,
                     fresh[1]};
        else if (fresh.size() == 3)
            fresh.insert(fresh.begin() + 1, 0.5 * (fresh[0] + fresh[1]));
    } else {
        fresh = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    }
    records.assign(fresh.size(), 0);

    std::vector<double> profileParameters;
    std::vector<double> lengths(n);
    for (unsigned long j = 0; j < n; ++j)
        lengths[j] = sections[j]->Get3DCurve()->ApproximateLength(sections[j]->Get3DCurve()->GetNaturalInterval(), 5);
    double size = 0.0;
    for (double l : lengths)
        size = std::fmax(size, l);
    // A tolerance of nothing is met at rounding.
    double const deviationLimit = std::fmax(tolerance / 10.0, 1e-10 * (1.0 + size));

    GkBSplineSurface* made = nullptr;
    bool refinedLast = true;
    for (unsigned long iteration = 0; iteration < maxSubdivisionLevel; ++iteration) {
        for (size_t p = 0; p < fresh.size(); ++p) {
            double const t = fresh[p];
            size_t const at = records[p] + p;
            std::vector<my_profile_point> points(n);
            unsigned long type = 3;
            for (unsigned long j = 0; j < n; ++j) {
                GkBlendSection const& section = *sections[j];
                GkBSplineCurve const* c = section.Get3DCurve();
                double const s = c->GetNaturalInterval().Evaluate(t);
                GkVector3d P;
                status = c->EvaluatePoint(s, P);
                if (status != 1000) {
                    GKBLEND_REPORT(status);
                    return status;
                }
                my_profile_point& point = points[j];
                point.point = P;
                point.derivative = point.normal = GkVector3d(0.0, 0.0, 0.0);
                point.weight = blendScale * (fairBlend ? 1.0 : section.GetTangentScale());
                if (GkSurface const* on = section.GetSurface()) {
                    double const tau = 9.999999999999999e-05 * (lengths[j] + 1.0);
                    GkVector2d uv;
                    status = my_section_uv(section, t, s, P, tau, uv);
                    if (status != 1000) {
                        GKBLEND_REPORT(status);
                        return status;
                    }
                    GkVector2d dir = section.GetParameterType() == 0 ? GkVector2d(1.0, 0.0) : GkVector2d(0.0, 1.0);
                    if (section.GetFlipSurfaceTangentDirection())
                        dir = GkVector2d(-dir.x, -dir.y);
                    GkVector3d S, su, sv, N;
                    status = on->Evaluate1stDerivatives(uv, 1, 1, S, su, sv);
                    if (status == 1000)
                        status = on->EvaluateNormal(uv, 1, 1, N);
                    if (status != 1000) {
                        GKBLEND_REPORT(status);
                        return status;
                    }
                    point.derivative = su * dir.x + sv * dir.y;
                    point.normal = N;
                    GkCrossBoundaryType const cross = section.GetCrossBoundaryType();
                    if ((int)cross == 0 || cross == GK_CROSS_BOUNDARY_POSITION)
                        type = 4;
                }
            }
            if (blendType == 3)
                type = 4;
            else if (blendType == 4)
                type = 6;
            GkBSplineCurve* profile = nullptr;
            status = my_make_profile(context, points, type, profile);
            if (status != 1000) {
                GKBLEND_REPORT(status);
                return status;
            }
            stations.insert(stations.begin() + (long)at, t);
            profileParameters.insert(profileParameters.begin() + (long)at, firstRailInterval.Evaluate(t));
            profileCurves.InsertAt(at, profile, 1);
        }
        fresh.clear();
        records.clear();
        profileParameters.front() = firstRailInterval.GetMin();
        profileParameters.back() = firstRailInterval.GetMax();
        GkTA<double> parameters(0, nullptr, 0);
        for (double v : profileParameters)
            parameters.Add(v);
        status = CreateSurface(context, &parameters, made);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        if (surfaceInterpolation == GK_SURFACE_INTERPOLATION_UNIFORM ||
            surfaceInterpolation == GK_SURFACE_INTERPOLATION_KNOTS) {
            surface = made;
            return 1000;
        }
        bool const last = iteration + 1 >= maxSubdivisionLevel;
        if (!last && refinedLast) {
            // The skinning lays the profiles along u (0 to n - 1, a unit
            // per section) and the stations along v.
            GkExtent2d const domain = made->GetNaturalUVDomain();
            for (size_t i = 0; i + 1 < stations.size(); ++i) {
                double const ta = stations[i], tb = stations[i + 1];
                bool split = false;
                if (angleThreshold != 0.0) {
                    for (unsigned long j = 0; j < n && !split; ++j) {
                        GkBSplineCurve const* c = sections[j]->Get3DCurve();
                        GkVector3d da[2], db[2];
                        status = c->Evaluate(c->GetNaturalInterval().Evaluate(ta), 1, 0, da);
                        if (status == 1000)
                            status = c->Evaluate(c->GetNaturalInterval().Evaluate(tb), 1, 0, db);
                        if (status != 1000) {
                            delete made;
                            GKBLEND_REPORT(status);
                            return status;
                        }
                        double angle = 0.0;
                        if (da[1].AngleBetween(db[1], angle) == 1000 &&
                            angle * 180.0 / 3.141592653589793 > angleThreshold)
                            split = true;
                    }
                }
                for (int q = 1; q <= 3 && !split; ++q) {
                    double const t = ta + (tb - ta) * q / 4.0;
                    for (unsigned long j = 0; j < n && !split; ++j) {
                        GkBSplineCurve const* c = sections[j]->Get3DCurve();
                        GkVector3d P;
                        status = c->EvaluatePoint(c->GetNaturalInterval().Evaluate(t), P);
                        if (status != 1000) {
                            delete made;
                            GKBLEND_REPORT(status);
                            return status;
                        }
                        double const r = firstRailInterval.Evaluate(t);
                        GkVector2d const guess((double)j, r);
                        // The surface point where the profiles cross the
                        // section bounds the distance from above; only a
                        // point beyond the limit is projected, locally from
                        // there, and globally when that finds nothing.
                        int found = 0;
                        GkSolution solution;
                        double distance = 1e20;
                        GkVector3d S;
                        if (made->EvaluatePoint(guess, S) == 1000)
                            distance = S.DistanceBetween(P);
                        if (distance > deviationLimit &&
                            made->LocalPointSolve(domain, 0, P, guess, found, solution) == 1000 && found) {
                            if (made->EvaluatePoint(GkVector2d(solution.m_sStart.m_dParameters[0],
                                                               solution.m_sStart.m_dParameters[1]),
                                                    S) == 1000)
                                distance = std::fmin(distance, S.DistanceBetween(P));
                        }
                        if (distance > deviationLimit && !found) {
                            GkSolution room[4];
                            GkSolutionArray solutions(4, room);
                            status = made->GlobalPointSolve(domain, 3, P, tolerance, nullptr, 1, solutions);
                            if (status != 1000 || solutions.GetSize() == 0) {
                                delete made;
                                if (status == 1000)
                                    status = 1001;
                                GKBLEND_REPORT(status);
                                return status;
                            }
                            for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
                                GkVector3d S;
                                if (made->EvaluatePoint(GkVector2d(solutions[k].m_sStart.m_dParameters[0],
                                                                   solutions[k].m_sStart.m_dParameters[1]),
                                                        S) == 1000)
                                    distance = std::fmin(distance, S.DistanceBetween(P));
                            }
                        }
                        if (distance > deviationLimit)
                            split = true;
                    }
                }
                if (split) {
                    fresh.push_back(0.5 * (ta + tb));
                    records.push_back(i + 1);
                }
            }
            refinedLast = !fresh.empty();
            if (fresh.empty() && surfaceInterpolation == GK_SURFACE_INTERPOLATION_GRADED) {
                size_t const m = stations.size() - 1;
                for (size_t i = 0; i < m; ++i) {
                    double const d = stations[i + 1] - stations[i];
                    bool const grade = (i > 0 && d / (stations[i] - stations[i - 1]) > 2.0) ||
                                       (i + 1 < m && d / (stations[i + 2] - stations[i + 1]) > 2.0);
                    if (grade) {
                        fresh.push_back(0.5 * (stations[i] + stations[i + 1]));
                        records.push_back(i + 1);
                    }
                }
            }
        }
        if (fresh.empty()) {
            surface = made;
            return 1000;
        }
        delete made;
        made = nullptr;
    }
    // A level of nothing runs no iteration and makes nothing: that is no
    // success.
    GKBLEND_REPORT(1001);
    return 1001;
}

// Loops of unequal sizes, or a list that does not hold a whole number of
// loops, are refused: answering success with nothing made hid the failure.
long GkBlendSurface::InterpolateLoops(const GkContext& context, const GkTA<GkBlendSection*>& sections,
                                      const GkTA<unsigned long>& loopSizes, const GkTA<GkCurve*>& alignCurves,
                                      unsigned long parameterization, unsigned long railUsage_, int fairBlend,
                                      double blendScale, GkTA<GkBSplineSurface*>& surfaces)
{
    surfaces.SetSize(0);
    if (sections.GetSize() < 2 || loopSizes.GetSize() < 2) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    unsigned long const k = loopSizes[0];
    for (unsigned long i = 1; i < loopSizes.GetSize(); ++i)
        if (loopSizes[i] != k) {
            GKBLEND_REPORT(1007);
            return 1007;
        }
    if (k == 0 || sections.GetSize() != k * loopSizes.GetSize()) {
        GKBLEND_REPORT(1007);
        return 1007;
    }
    if (k == 1) {
        long const status = AlignBlendSections(context, sections, alignCurves);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
    }
    for (unsigned long j = 0; j < k; ++j) {
        GkTA<GkBlendSection*> group(0, nullptr, 0);
        bool allDegenerate = true;
        for (unsigned long l = 0; l < loopSizes.GetSize(); ++l) {
            GkBlendSection* s = sections[l * k + j];
            group.Add(s);
            if (s && s->Get3DCurve() && !s->Get3DCurve()->IsDegenerate(tolerance))
                allDegenerate = false;
        }
        if (allDegenerate && k > 1)
            continue;
        GkBlendSurface builder(tolerance, angleTolerance, tolerance3, tolerance4);
        builder.autoOrientCurves = autoOrientCurves;
        builder.autoOrientTangents = autoOrientTangents;
        builder.continuity = continuity;
        builder.crossConstraintFlag = crossConstraintFlag;
        builder.gordonOrderFlag = gordonOrderFlag;
        builder.surfaceInterpolation = surfaceInterpolation;
        builder.blendDegree = blendDegree;
        builder.maxSubdivisionLevel = maxSubdivisionLevel;
        builder.numberProfileSteps = numberProfileSteps;
        builder.numberRailSteps = numberRailSteps;
        builder.syncronizeDivisions = syncronizeDivisions;
        builder.blendType = blendType;
        builder.proportionalBlending = proportionalBlending;
        builder.preventInflection = preventInflection;
        GkBSplineSurface* made = nullptr;
        long const status =
            builder.InterpolateCurves(context, group, parameterization, railUsage_, fairBlend, blendScale, made);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        surfaces.Add(made);
    }
    return 1000;
}
