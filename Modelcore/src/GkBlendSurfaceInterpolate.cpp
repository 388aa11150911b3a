// The skinned blend across sections: at each station along the sections a
// profile runs through the sections' points, leaving each section along its
// surface's cross-boundary direction; the profiles are skinned and stations
// are added until the surface follows the section curves.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"

#include "GkBlendCurve.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkSArray.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceGeomInternal.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "my_nurbs_crv.h"
#include "spx/operation.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A profile's stations live in a raw-byte array: each one's own derivative
// list is released here before the array frees the buffer.
class my_points_on_exit {
public:
    explicit my_points_on_exit(GkSArray<GkBlendPoint>& points) : m_rPoints(points) {}
    ~my_points_on_exit()
    {
        for (unsigned long i = 0; i < m_rPoints.GetSize(); ++i)
            m_rPoints[i].~GkBlendPoint();
    }
    my_points_on_exit(const my_points_on_exit&) = delete;
    my_points_on_exit& operator=(const my_points_on_exit&) = delete;

private:
    GkSArray<GkBlendPoint>& m_rPoints;
};

// A profile rebuilt on k control points so that a two-sided and a one-sided
// profile can be averaged: a degenerate one becomes a point curve.
long my_rebuild_for_fading(const GkContext& context, const GkBSplineCurve& profile, unsigned long k,
                           GkBSplineCurve*& out)
{
    out = nullptr;
    if (profile.IsDegenerate(1e-12)) {
        GkVector3d start;
        long const status = profile.EvaluatePoint(profile.GetNaturalInterval().GetMin(), start);
        if (status != 1000)
            return status;
        return GkBSplineCurve::CreatePointCurve(context, start, k, out);
    }
    return profile.CurveReconstruction(context, GK_RECONSTRUCT_APPROXIMATE_ENDS, 2, 0, 3 * k, 1e-6, 2.0, 1.0, 3, k,
                                       (GkCurveParameterizationType)0, out);
}

} // namespace

namespace {

// The box of a B-spline surface's control net, which holds the surface
// (positive weights): false for other surfaces.
bool my_net_box(const GkSurface& surface, GkExtent3d& box)
{
    if (surface.GetType() != GK_TYPE_BSPLINE_SURFACE)
        return false;
    GkBSplineSurface const& b = static_cast<const GkBSplineSurface&>(surface);
    unsigned long const nu = b.GetNumberControlPoints(0), nv = b.GetNumberControlPoints(1);
    if (nu == 0 || nv == 0)
        return false;
    box.Init();
    for (unsigned long i = 0; i < nu; ++i)
        for (unsigned long j = 0; j < nv; ++j) {
            GkVector3d q;
            double w = 1.0;
            if (b.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, j, q, w) != 1000 || !(w > 0.0))
                return false;
            box.AddPoint3d(q);
        }
    return true;
}

double my_box_distance(const GkExtent3d& box, const GkVector3d& P)
{
    GkVector3d const lo = box.GetMin(), hi = box.GetMax();
    double const dx = std::fmax(std::fmax(lo.x - P.x, P.x - hi.x), 0.0);
    double const dy = std::fmax(std::fmax(lo.y - P.y, P.y - hi.y), 0.0);
    double const dz = std::fmax(std::fmax(lo.z - P.z, P.z - hi.z), 0.0);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The surface point of a section at curve parameter s, and the UV point to
// leave it from. A point farther than tau from the box that holds the
// surface has no surface point within tau: neither solve could move uv, and
// neither is run.
long my_section_uv(const GkBlendSection& section, double t, double s, const GkVector3d& P, double tau,
                   const GkExtent3d* holder, GkVector2d& uv)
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
    if (holder && my_box_distance(*holder, P) > tau * (1.0 + 1e-9) + 1e-12 * (1.0 + P.GetMaxDimension()))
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

// The section tangents at a station, evaluated when first asked.
struct my_station_tangents {
    std::vector<GkVector3d> values;
    std::vector<char> known;
};

// What a pass learnt of an interval between two stations that depends on
// the sections alone: an interval the next pass keeps is not asked again.
struct my_interval_memo {
    int turned = -1;
};

// A section's point at one parameter, evaluated when first asked.
struct my_section_slot {
    GkVector3d value;
    bool known = false;
};

// The sections' points at one parameter of the stations: one block of a
// slot per section rather than a list of points and a list of flags.
struct my_section_points {
    std::unique_ptr<my_section_slot[]> slots;
};

} // namespace

// Fewer than two sections, a section without curve or an interpolation kind
// outside 0 to 4 is refused before anything changes. Rails left from an
// earlier run are deleted, not forgotten. A blend point's derivative is its
// section's cross direction; its length follows the arc the profile spans.
long GkBlendSurface::InterpolateCurves(const GkContext& context, const GkTA<GkBlendSection*>& sections,
                                       unsigned long parameterization, unsigned long railUsage_, int fairBlend,
                                       double blendScale, GkBSplineSurface*& surface)
{
    spx_Operation operation; // the systems its fits share are kept for it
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
    std::vector<my_station_tangents> tangents;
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

    // The reference length of the profiles' proportional blending: the widest
    // gap between the first and last section, shared out over the gaps.
    double spacing = 0.0;
    {
        GkBSplineCurve const* first = sections[0]->Get3DCurve();
        GkBSplineCurve const* last = sections[n - 1]->Get3DCurve();
        spacing = std::fmax(first->ApproximateLength(first->GetNaturalInterval(), 10),
                            last->ApproximateLength(last->GetNaturalInterval(), 10)) /
                  10000.0;
        for (int i = 0; i <= 30; ++i) {
            GkVector3d A, B;
            status = first->EvaluatePoint(first->GetNaturalInterval().Evaluate(i / 30.0), A);
            if (status == 1000)
                status = last->EvaluatePoint(last->GetNaturalInterval().Evaluate(i / 30.0), B);
            if (status != 1000) {
                GKBLEND_REPORT(status);
                return status;
            }
            spacing = std::fmax(spacing, A.DistanceBetween(B));
        }
        spacing /= (double)(n - 1);
    }

    std::vector<double> profileParameters;
    std::vector<double> lengths(n);
    for (unsigned long j = 0; j < n; ++j)
        lengths[j] = sections[j]->Get3DCurve()->ApproximateLength(sections[j]->Get3DCurve()->GetNaturalInterval(), 5);
    // The sections' natural intervals, read at every station and sample.
    std::vector<GkExtent1d> domains;
    domains.reserve(n);
    for (unsigned long j = 0; j < n; ++j)
        domains.push_back(sections[j]->Get3DCurve()->GetNaturalInterval());
    double size = 0.0;
    for (double l : lengths)
        size = std::fmax(size, l);
    // A tolerance of nothing is met at rounding.
    double const deviationLimit = std::fmax(tolerance / 10.0, 1e-10 * (1.0 + size));

    // The boxes of the sections' surfaces, made when first needed.
    std::vector<GkExtent3d> nets(n);
    std::vector<char> netState(n, 0);

    GkBSplineSurface* made = nullptr;
    bool refinedLast = true;
    std::vector<double> cuts(n);
    std::map<std::pair<double, double>, my_interval_memo> memos;
    // The sections' points by the exact bits of the station parameter. The
    // halves of a split interval share quarters with it, and a new station
    // often is the middle quarter of the interval it splits: a parameter met
    // again, to the bit, is read back rather than evaluated again.
    // The entry of a parameter is looked up once for all the sections read
    // there (the map's entries stay where they are as it grows).
    std::unordered_map<uint64_t, my_section_points> sectionPoints;
    auto const section_points_at = [&](double t) -> my_section_slot* {
        uint64_t key;
        std::memcpy(&key, &t, sizeof key);
        my_section_points& at = sectionPoints[key];
        if (!at.slots)
            at.slots.reset(new my_section_slot[n]);
        return at.slots.get();
    };
    // Sections stacked for skinning are mostly made alike: those storing
    // the first one's degree and knots to the bit form one class, whose
    // points at a station come from one set of basis functions made there
    // (their natural intervals are equal, so is the parameter). Curves of
    // a kind with its own point evaluation keep it.
    std::vector<long> sectionClass(n, -1);
    {
        qd_curve const* first = sections[0]->Get3DCurve()->GetQdNurbPointer();
        qd_knotvector const* a = first ? first->knotvector : nullptr;
        if (a && a->knots && a->last >= 0)
            for (unsigned long j = 0; j < n; ++j) {
                if (typeid(*sections[j]->Get3DCurve()) != typeid(GkBSplineCurve))
                    continue;
                qd_curve const* c = sections[j]->Get3DCurve()->GetQdNurbPointer();
                qd_knotvector const* b = c ? c->knotvector : nullptr;
                if (b && b->knots && b->last == a->last && c->degree == first->degree &&
                    std::memcmp(a->knots, b->knots, sizeof(double) * ((size_t)a->last + 1)) == 0)
                    sectionClass[j] = 0;
            }
    }
    my_shared_point_basis sectionBasis;
    my_shared_derivative_basis stationBases[2];
    auto const section_point = [&](my_section_slot* at, double t, unsigned long j, GkVector3d& P) -> long {
        my_section_slot& slot = at[j];
        if (!slot.known) {
            GkBSplineCurve const* c = sections[j]->Get3DCurve();
            double const s = domains[j].Evaluate(t);
            long const evaluated = sectionClass[j] == 0
                                       ? my_evaluate_point_shared(*c, s, sectionBasis, slot.value, 0)
                                       : c->EvaluatePoint(s, slot.value);
            if (evaluated != 1000)
                return evaluated;
            slot.known = true;
        }
        P = slot.value;
        return 1000;
    };
    // The blend points of a station, one per section: the first station
    // fills the array, every later one assigns over the same slots, so the
    // array is made and zeroed once, not once per station.
    GkSArray<GkBlendPoint> points(n, nullptr, 0);
    my_points_on_exit pointsGuard(points);
    auto const put_point = [&points](unsigned long j, const GkBlendPoint& point) {
        if (j < points.GetSize())
            points[j] = point;
        else
            points.Add(point);
    };
    for (unsigned long iteration = 0; iteration < maxSubdivisionLevel; ++iteration) {
        // Stations a spine plane misses get no profile: the later ones of
        // the iteration move up by as many places.
        size_t skipped = 0;
        for (size_t p = 0; p < fresh.size(); ++p) {
            double const t = fresh[p];
            size_t const at = records[p] + p - skipped;
            GkVector3d spineNormal, spinePoint;
            if (spineCurve) {
                GkVector3d d[2];
                status = spineCurve->Evaluate(spineCurve->GetNaturalInterval().Evaluate(t), 1, 0, d);
                if (status == 1000) {
                    spineNormal = d[1];
                    status = spineNormal.Unitize();
                }
                if (status != 1000) {
                    GKBLEND_REPORT(status);
                    return status;
                }
                spinePoint = d[0];
                // Every section must cross the station's plane before the
                // station goes in: one that misses it leaves no profile,
                // and a station already recorded would have no profile to
                // go with it.
                bool crossed = true;
                double const offset = -spineNormal.Dot(spinePoint);
                for (unsigned long j = 0; j < n && crossed; ++j) {
                    GkBSplineCurve const* c = sections[j]->Get3DCurve();
                    GkSolution room[8];
                    GkSolutionArray solutions(8, room);
                    status = c->GlobalPropertyAnalysis(c->GetNaturalInterval(), GK_CURVE_PROPERTY_PLANE_CROSSING,
                                                       &offset, &spineNormal, tolerance / 100.0, solutions);
                    if (status != 1000) {
                        GKBLEND_REPORT(status);
                        return status;
                    }
                    crossed = solutions.GetSize() > 0;
                    double nearest = 1e300;
                    for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
                        double const q = solutions[k].m_sStart.m_dParameters[0];
                        GkVector3d X;
                        status = c->EvaluatePoint(q, X);
                        if (status != 1000) {
                            GKBLEND_REPORT(status);
                            return status;
                        }
                        if (X.DistanceBetween(spinePoint) < nearest) {
                            nearest = X.DistanceBetween(spinePoint);
                            cuts[j] = q;
                        }
                    }
                }
                if (!crossed) {
                    ++skipped;
                    continue;
                }
            }
            GkBlendCurveType type = GK_BLEND_CURVE_BLEND_THROUGH;
            double railParameter = firstRailInterval.Evaluate(t);
            my_section_slot* const stationPoints = spineCurve ? nullptr : section_points_at(t);
            for (unsigned long j = 0; j < n; ++j) {
                GkBlendSection const& section = *sections[j];
                GkBSplineCurve const* c = section.Get3DCurve();
                double const s = spineCurve ? cuts[j] : domains[j].Evaluate(t);
                GkVector3d P;
                status = spineCurve ? c->EvaluatePoint(s, P) : section_point(stationPoints, t, j, P);
                if (status != 1000) {
                    GKBLEND_REPORT(status);
                    return status;
                }
                if (j == 0) {
                    // The skin's parameter of the profile: where the first
                    // section's point lies on the first rail copy.
                    double const tau0 = 9.999999999999999e-05 * (lengths[0] + 1.0);
                    int found = 0;
                    double foot = railParameter, distance = 0.0;
                    status = firstRail->DropPoint(firstRailInterval, P, nullptr, tau0, &railParameter, found, foot,
                                                  distance);
                    if (status == 1000 && !found)
                        status = 1001;
                    if (status != 1000) {
                        GKBLEND_REPORT(status);
                        return status;
                    }
                    railParameter = foot;
                }
                if (GkSurface const* on = section.GetSurface()) {
                    double const tau = 9.999999999999999e-05 * (lengths[j] + 1.0);
                    GkVector2d uv;
                    double position = t;
                    if (spineCurve)
                        c->GetNaturalInterval().Inversion(s, position);
                    if (!netState[j])
                        netState[j] = my_net_box(*on, nets[j]) ? 1 : 2;
                    status = my_section_uv(section, position, s, P, tau, netState[j] == 1 ? &nets[j] : nullptr, uv);
                    if (status != 1000) {
                        GKBLEND_REPORT(status);
                        return status;
                    }
                    GkVector2d dir = section.GetParameterType() == 0 ? GkVector2d(1.0, 0.0) : GkVector2d(0.0, 1.0);
                    if (section.GetFlipSurfaceTangentDirection())
                        dir = GkVector2d(-dir.x, -dir.y);
                    double const scale = fairBlend ? 1.0 : blendScale * section.GetTangentScale();
                    GkCrossBoundaryType const cross = section.GetCrossBoundaryType();
                    GkBlendPoint point(*on, uv, dir, (unsigned long)cross, scale, 0.0, 0.0);
                    point.SetPoint(P);
                    point.SetTwoSidedBlendExtension(j % 2 == 0 ? twoSidedStartSize : twoSidedEndSize);
                    put_point(j, point);
                    if ((int)cross == 0 || cross == GK_CROSS_BOUNDARY_POSITION)
                        type = GK_BLEND_CURVE_LINE;
                } else {
                    GkBlendPoint point(P);
                    point.SetTwoSidedBlendExtension(j % 2 == 0 ? twoSidedStartSize : twoSidedEndSize);
                    put_point(j, point);
                }
            }
            if (blendType == 3)
                type = GK_BLEND_CURVE_LINE;
            else if (blendType == 4)
                type = GK_BLEND_CURVE_CORNER;
            auto const make_profile = [&](int twoSided, GkBSplineCurve*& out) -> long {
                out = nullptr;
                GkBlendCurve blend(type, points, continuity, 1.0, 3, 0.0, 0, 0, 0);
                if (parameterization <= 2)
                    blend.SetParameterization((GkCurveParameterizationType)parameterization);
                blend.SetInternalContinuity(continuity);
                blend.SetAccuracy(tolerance / 2.0);
                blend.SetFairBlend(fairBlend);
                blend.SetPreventInflection(preventInflection);
                blend.SetTwoSidedBlend(twoSided);
                blend.SetTwoSidedMiddleBulge(twoSidedMiddleBulge);
                blend.SetProportionalBlending(proportionalBlending);
                if (fairBlend)
                    blend.SetBlendScale(blendScale);
                if (spineCurve) {
                    blend.SetSpinePlaneNormal(spineNormal);
                    blend.SetSpinePlanePoint(spinePoint);
                }
                long const made = blend.CreateBlendCurve(context, spacing, out);
                if (made == 1000 && !out)
                    return 1001;
                if (made != 1000) {
                    delete out;
                    out = nullptr;
                }
                return made;
            };
            GkBSplineCurve* profile = nullptr;
            status = make_profile(twoSidedBlend, profile);
            if (status != 1000) {
                GKBLEND_REPORT(status);
                return status;
            }
            if (twoSidedBlend && fadeOutTwoSided) {
                // The two-sided shape gives way to the one-sided one along
                // the blend; both are rebuilt on the same control count so
                // they can be averaged.
                std::unique_ptr<GkBSplineCurve> twoSided(profile);
                profile = nullptr;
                double const V = std::fmin(twoSidedStartSize, twoSidedEndSize) / 100.0;
                if (!(V > 0.0)) {
                    GKBLEND_REPORT(1007);
                    return 1007;
                }
                unsigned long const k = (unsigned long)std::fmin(3.0 / V, 4294967295.0);
                double w = GkCurve::ComputeBlend(t, 3, fadeOutShape1, fadeOutShape2);
                if (fadeOutReversed)
                    w = 1.0 - w;
                GkBSplineCurve* made1 = nullptr;
                status = make_profile(0, made1);
                std::unique_ptr<GkBSplineCurve> oneSided(made1);
                GkBSplineCurve *made2 = nullptr, *made3 = nullptr;
                if (status == 1000)
                    status = my_rebuild_for_fading(context, *twoSided, k, made2);
                std::unique_ptr<GkBSplineCurve> twoRebuilt(made2);
                if (status == 1000)
                    status = my_rebuild_for_fading(context, *oneSided, k, made3);
                std::unique_ptr<GkBSplineCurve> oneRebuilt(made3);
                GkBSplineCurve* faded = nullptr;
                if (status == 1000 && (!twoRebuilt || !oneRebuilt))
                    status = 1001;
                if (status == 1000)
                    status = twoRebuilt->CreateByWeightedAverage(context, *oneRebuilt, w, faded);
                if (status == 1000 && !faded)
                    status = 1001;
                if (status != 1000) {
                    delete faded;
                    GKBLEND_REPORT(status);
                    return status;
                }
                profile = faded;
            }
            stations.insert(stations.begin() + (long)at, t);
            tangents.insert(tangents.begin() + (long)at, my_station_tangents());
            profileParameters.insert(profileParameters.begin() + (long)at, railParameter);
            profileCurves.InsertAt(at, profile, 1);
        }
        fresh.clear();
        records.clear();
        profileParameters.front() = firstRailInterval.GetMin();
        profileParameters.back() = firstRailInterval.GetMax();
        {
            // Intervals split by the new stations are not met again.
            std::map<std::pair<double, double>, my_interval_memo> kept;
            for (size_t i = 0; i + 1 < stations.size(); ++i) {
                auto const it = memos.find(std::make_pair(stations[i], stations[i + 1]));
                if (it != memos.end())
                    kept.insert(memos.extract(it));
            }
            memos.swap(kept);
        }
        bool const last = iteration + 1 >= maxSubdivisionLevel;
        bool const refining = surfaceInterpolation != GK_SURFACE_INTERPOLATION_UNIFORM &&
                              surfaceInterpolation != GK_SURFACE_INTERPOLATION_KNOTS && !last && refinedLast;
        // The angle test needs no surface: when it splits every interval,
        // the skin of this iteration would only be deleted again.
        std::vector<char> turned;
        // A station's section tangents are read by both its intervals and
        // again in later passes: each is evaluated once. Sections of the
        // class of the first share the derivative basis of a station; the
        // two stations of an interval are read in turn, each keeping its own.
        auto const tangent_at = [&](size_t station, unsigned long j, GkVector3d& tangent) -> long {
            my_station_tangents& at = tangents[station];
            if (at.known.empty()) {
                at.values.assign(n, GkVector3d(0.0, 0.0, 0.0));
                at.known.assign(n, 0);
            }
            if (!at.known[j]) {
                GkBSplineCurve const* c = sections[j]->Get3DCurve();
                GkVector3d d[2];
                double const s = domains[j].Evaluate(stations[station]);
                long const evaluated =
                    sectionClass[j] == 0
                        ? my_evaluate_derivatives_shared(*c, s, 1, 0, stationBases[station % 2], d, 0)
                        : c->Evaluate(s, 1, 0, d);
                if (evaluated != 1000)
                    return evaluated;
                at.values[j] = d[1];
                at.known[j] = 1;
            }
            tangent = at.values[j];
            return 1000;
        };
        if (refining && angleThreshold != 0.0) {
            turned.assign(stations.size() - 1, 0);
            bool all = true;
            for (size_t i = 0; i + 1 < stations.size(); ++i) {
                my_interval_memo& memo = memos[std::make_pair(stations[i], stations[i + 1])];
                if (memo.turned >= 0) {
                    turned[i] = (char)memo.turned;
                    all = all && turned[i];
                    continue;
                }
                for (unsigned long j = 0; j < n && !turned[i]; ++j) {
                    GkVector3d da, db;
                    status = tangent_at(i, j, da);
                    if (status == 1000)
                        status = tangent_at(i + 1, j, db);
                    if (status != 1000) {
                        GKBLEND_REPORT(status);
                        return status;
                    }
                    double angle = 0.0;
                    if (da.AngleBetween(db, angle) == 1000 &&
                        angle * 180.0 / 3.141592653589793 > angleThreshold)
                        turned[i] = 1;
                }
                memo.turned = turned[i];
                all = all && turned[i];
            }
            if (all) {
                for (size_t i = 0; i + 1 < stations.size(); ++i) {
                    fresh.push_back(0.5 * (stations[i] + stations[i + 1]));
                    records.push_back(i + 1);
                }
                continue;
            }
        }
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
        if (refining) {
            // The skinning lays the profiles along u (0 to n - 1, a unit
            // per section) and the stations along v.
            GkExtent2d const domain = made->GetNaturalUVDomain();
            // Profiles run through the sections at their knots: there the
            // skin meets the sections, which makes the best first guess.
            std::vector<double> across(n);
            {
                GkTA<double> uKnots(0, nullptr, 0);
                int const atKnots = made->GetKnots(0, uKnots, nullptr) == 1000 && uKnots.GetSize() == n;
                for (unsigned long j = 0; j < n; ++j)
                    across[j] = atKnots ? uKnots[j] : (double)j;
            }
            // The skin's iso curve through a section, cut once per pass:
            // most samples lie within the limit there, and a curve point
            // costs a fraction of a surface point. Only a sample it leaves
            // beyond the limit is measured on the surface itself.
            std::vector<std::unique_ptr<GkBSplineCurve>> isos(n);
            std::vector<char> cut(n, 0);
            // The iso curves' knots are compared once per pass, with those of
            // the first curve cut: the curves equal to it form one class, whose
            // members share a sample's basis without comparing knots again.
            std::vector<long> knotClass(n, -1);
            std::vector<double> classKnots;
            bool classMade = false;
            // The pass's skin does not change while its iso curves are cut:
            // once a cut has checked its net and knots, the later cuts take
            // them as checked.
            bool netChecked = false;
            auto const iso_of = [&](unsigned long j) -> GkBSplineCurve const* {
                if (!cut[j]) {
                    cut[j] = 1;
                    GkBSplineCurve* iso = nullptr;
                    if (gkbsurf_CreateIsoCurve(*made, context, 0, across[j], nullptr, netChecked, iso) == 1000) {
                        isos[j].reset(iso);
                        netChecked = true;
                    } else {
                        delete iso;
                    }
                    qd_curve const* c = isos[j] ? isos[j]->GetQdNurbPointer() : nullptr;
                    if (c && c->knotvector && c->knotvector->knots && c->knotvector->last >= 0) {
                        double const* k = c->knotvector->knots;
                        size_t const count = (size_t)c->knotvector->last + 1;
                        if (!classMade) {
                            classKnots.assign(k, k + count);
                            classMade = true;
                        }
                        if (count == classKnots.size() &&
                            std::memcmp(k, classKnots.data(), sizeof(double) * count) == 0)
                            knotClass[j] = 0;
                    }
                }
                return isos[j].get();
            };
            // The iso curves share the skin's knots across the stations:
            // their basis at a sample is made once. One record serves the
            // pass, remade at each sample, so its knot list is not taken
            // anew for every sample; the knot classes hold for the pass.
            my_shared_point_basis shared;
            for (size_t i = 0; i + 1 < stations.size(); ++i) {
                double const ta = stations[i], tb = stations[i + 1];
                bool split = !turned.empty() && turned[i];
                for (int q = 1; q <= 3 && !split; ++q) {
                    double const t = ta + (tb - ta) * q / 4.0;
                    my_section_slot* const samplePoints = section_points_at(t);
                    // The skin's parameter of the sample, the same for every section.
                    double const r = firstRailInterval.Evaluate(t);
                    for (unsigned long j = 0; j < n && !split; ++j) {
                        GkVector3d P;
                        status = section_point(samplePoints, t, j, P);
                        if (status != 1000) {
                            delete made;
                            GKBLEND_REPORT(status);
                            return status;
                        }
                        GkVector2d const guess(across[j], r);
                        // The surface point where the profiles cross the
                        // section bounds the distance from above; only a
                        // point beyond the limit is projected, locally from
                        // there, and globally when that finds nothing.
                        GkVector3d S;
                        if (GkBSplineCurve const* iso = iso_of(j))
                            if (my_evaluate_point_shared(*iso, r, shared, S, knotClass[j]) == 1000 &&
                                S.DistanceBetween(P) <= deviationLimit)
                                continue;
                        // Only a sample the iso curve leaves beyond the
                        // limit makes the solution record ready.
                        int found = 0;
                        GkSolution solution;
                        double distance = 1e20;
                        // The solve starts from the point evaluated here and
                        // hands back the one it evaluated at its answer: the
                        // surface is not evaluated at either again.
                        GkLocalSolvePoint solvePoints;
                        if (made->EvaluatePoint(guess, S) == 1000) {
                            distance = S.DistanceBetween(P);
                            solvePoints.Start(made, guess, S);
                        }
                        if (distance > deviationLimit &&
                            made->LocalPointSolve(domain, 0, P, guess, found, solution) == 1000 && found) {
                            GkVector2d const answer(solution.m_sStart.m_dParameters[0],
                                                    solution.m_sStart.m_dParameters[1]);
                            if (solvePoints.Find(made, answer, S) || made->EvaluatePoint(answer, S) == 1000)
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
