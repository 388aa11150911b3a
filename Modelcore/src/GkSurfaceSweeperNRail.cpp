// Sweeps across many rails: the net of rails and profiles is ordered and made
// compatible, every profile is cut at the rails and swept strip by strip, and
// the strips' sections are joined with the profile's continuity restored.

#include "GkSurfaceSweeper.h"
#include "GkSurfaceSweeperInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurface.h"

#include <cmath>
#include <initializer_list>

namespace {

// The working copies of the set-up: deleted when it ends, whatever happens,
// unless handed over.
struct NRailScratch {
    // Runs in step with the rails; a null entry stands for a rail without a surface.
    GkTA<GkSurface*> surfaces{0, nullptr, 0};
    GkTA<GkBSplineCurve*> rails{0, nullptr, 0};
    GkTA<GkBSplineCurve*> profiles{0, nullptr, 0};
    GkTA<GkBSplineCurve*> syncProfiles{0, nullptr, 0};
    GkTA<GkBSplineCurve*> syncRails{0, nullptr, 0};
    // The three closing copies stay out of the lists until the sorts are over, and each pointer is
    // set to null when a list takes it, so that nothing is deleted twice.
    GkBSplineCurve* closingProfile = nullptr;
    GkBSplineCurve* closingRail = nullptr;
    GkSurface* closingSurface = nullptr;
    // Emptying the list after the deletes lets the same list be dropped again by the destructor,
    // or refilled in between, as the rails are when their synchronized versions replace them.
    template <class T> static void Drop(GkTA<T*>& list)
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
        list.SetSize(0);
    }
    // Deletes whatever the lists still hold, so a list whose curves have been handed over must be
    // emptied first.
    ~NRailScratch()
    {
        Drop(surfaces);
        Drop(rails);
        Drop(profiles);
        Drop(syncProfiles);
        Drop(syncRails);
        delete closingProfile;
        delete closingRail;
        delete closingSurface;
    }
};

// A null curve counts as success, so the closing profile can be passed without asking whether
// there is one.
long my_reverse_curve(GkBSplineCurve* c)
{
    if (!c)
        return 1000;
    GkExtent1d reversed;
    return c->ReverseParameterization(c->GetNaturalInterval(), reversed);
}

// The curve list seen as plain curves, for the crossing sort.
void my_as_curves(const GkTA<GkBSplineCurve*>& in, GkTA<GkCurve*>& out)
{
    // Only pointers are copied: the curves stay owned by the list they came from.
    out.SetSize(0);
    for (unsigned long i = 0; i < in.GetSize(); ++i)
        out.Add(in[i]);
}

// Writes the sorted order back. The cast holds because the plain list was filled from B-spline
// curves by my_as_curves; out is never resized, so each curve keeps one owner.
void my_from_curves(const GkTA<GkCurve*>& in, GkTA<GkBSplineCurve*>& out)
{
    for (unsigned long i = 0; i < in.GetSize() && i < out.GetSize(); ++i)
        out[i] = static_cast<GkBSplineCurve*>(in[i]);
}

double my_last_span(const GkTA<double>& knots, int first)
{
    unsigned long const n = knots.GetSize();
    if (n < 2)
        return 1.0;
    return first ? knots[1] - knots[0] : knots[n - 1] - knots[n - 2];
}

// Targets for the three derivatives at a joint: the mean derivative scaled
// by the span to the powers 1, 2 and 4; a start's first target negated.
void my_joint_targets(const GkVector3d* a, const GkVector3d* b, double span, int atStart, GkTA<GkVector3d>& targets)
{
    // In a and b, entry 0 is the point and is not used here. Both sides of a joint get the same
    // mean, each scaled by its own span: first derivatives (2, 0, 0) and (4, 0, 0) with span 0.5
    // give (1.5, 0, 0) at an end and (-1.5, 0, 0) at a start.
    targets.SetSize(0);
    double const e[3] = {span, span * span, span * span * span * span};
    for (int m = 1; m <= 3; ++m) {
        GkVector3d v = (a[m] + b[m]) * (0.5 * e[m - 1]);
        if (atStart && m == 1)
            v = -v;
        targets.Add(v);
    }
}

// Chooses how strongly a joint is restored, limited both by how the profile ran there and by the
// order asked for. Both results stay 0 when either is too low.
void my_joint_order(GkContinuityType c, unsigned long continuityOrder, unsigned long& order, unsigned long& count)
{
    order = count = 0;
    if (c > 2 && continuityOrder >= 1) {
        order = 2;
        count = 1;
    }
    // Overrides the first choice. With continuityOrder 2, a type of 5 gives order 4 and count 2,
    // while a type of 6 keeps order 2 and count 1.
    if ((c == 5 || c > 6) && continuityOrder >= 2) {
        order = 4;
        count = 2;
    }
}

} // namespace

// These are the values the set-up falls back to when neither a morph nor a continuity is asked
// for.
GkNRailSweeper::GkNRailSweeper(double tolerance_, double angleTolerance_, double tolerance3_, double tolerance4_)
    : GkSurfaceSweeper(tolerance_, angleTolerance_, tolerance3_, tolerance4_), m_lContinuityOrder(0),
      m_lMinDegree(3), m_lMinControlPoints(2)
{
}

GkNRailSweeper::~GkNRailSweeper() {}

// Works on copies, so the caller's curves and option lists are not changed. The copies are sorted
// into a net, made compatible in both directions and handed to the rails and profiles; the degree
// limits and stations left in the members are what the later sweep reads.
long GkNRailSweeper::SetUpNRailSweepCurves(const GkContext& context, const GkTA<GkBSplineCurve*>& rails,
                                           const GkTA<GkSurface*>& surfaces, unsigned long frameType,
                                           const GkVector3d& up, const GkTA<unsigned long>& morphTypes,
                                           const GkTA<unsigned long>& morphControlPoints,
                                           const GkTA<unsigned long>& fallOffs, const GkTA<double>& strengths,
                                           const GkTA<unsigned long>& railUsages,
                                           const GkTA<GkBSplineCurve*>& profiles,
                                           const GkTA<double>& backwardWeights, const GkTA<double>& forwardWeights,
                                           unsigned long continuityOrder, int oneRailSwitch)
{
    // The code below reads entry 0 of both lists freely, so empty lists and null curves are
    // refused before anything is copied.
    if (rails.GetSize() == 0 || profiles.GetSize() == 0)
        SWEEP_FAIL(1001);
    for (unsigned long i = 0; i < rails.GetSize(); ++i)
        if (!rails[i])
            SWEEP_FAIL(1001);
    for (unsigned long i = 0; i < profiles.GetSize(); ++i)
        if (!profiles[i])
            SWEEP_FAIL(1001);
    NRailScratch w;
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        GkSurface* copy = nullptr;
        if (surfaces[i]) {
            long const status = surfaces[i]->Copy(context, copy);
            if (status != 1000) {
                // The copy is not yet in the scratch lists, so a failure has to delete it here.
                delete copy;
                SWEEP_FAIL(status);
            }
        }
        w.surfaces.Add(copy);
    }
    int anyPeriodic = 0, anyClosed = 0;
    for (unsigned long i = 0; i < rails.GetSize(); ++i) {
        // Asked of the caller's curve, before the copy is given a new parameterization. One
        // periodic rail is enough to set the flag for the whole net.
        anyPeriodic |= rails[i]->IsPeriodic(rails[i]->GetNaturalInterval(), 0.0) ? 1 : 0;
        GkBSplineCurve* copy = my_sweep_copy(context, *rails[i]);
        // Listed before it is edited, so a failing reparameterization still leaves it to the
        // scratch to delete.
        w.rails.Add(copy);
        if (m_bArcLengthRails)
            SWEEP_CHECK(copy->ReparametrizeWithArcLength());
    }
    for (unsigned long i = 0; i < profiles.GetSize(); ++i) {
        anyClosed |= profiles[i]->IsClosed(profiles[i]->GetNaturalInterval(), 0.0) ? 1 : 0;
        w.profiles.Add(my_sweep_copy(context, *profiles[i]));
    }
    // A periodic rail comes back to its start, so the net needs a profile at both ends of it. The
    // copy is taken after the synchronization, to include what that did to the profile.
    if (anyPeriodic) {
        SWEEP_CHECK(w.profiles[0]->SyncronizePeriodicCurvesTo(context, w.rails));
        w.closingProfile = my_sweep_copy(context, *w.profiles[0]);
    }
    // The same across the net: a closed profile needs a rail at its end as well as at its start,
    // with a surface of its own, since each surface has a single owner.
    if (anyClosed) {
        SWEEP_CHECK(w.rails[0]->SyncronizePeriodicCurvesTo(context, w.profiles));
        w.closingRail = my_sweep_copy(context, *w.rails[0]);
        if (w.surfaces.GetSize() && w.surfaces[0]) {
            long const status = w.surfaces[0]->Copy(context, w.closingSurface);
            if (status != 1000)
                SWEEP_FAIL(status);
        }
    }
    // Local copies, because the lists are padded, permuted by the sort and extended for the
    // closing rail.
    GkTA<double> strength(strengths);
    GkTA<unsigned long> morph(morphTypes), cps(morphControlPoints), fall(fallOffs), usage(railUsages);
    // The option lists follow the rails through the sort: one entry each.
    while (w.surfaces.GetSize() < w.rails.GetSize())
        w.surfaces.Add(nullptr);
    // A missing strength counts as 1, while the other missing options count as 0.
    while (strength.GetSize() < w.rails.GetSize())
        strength.Add(1.0);
    for (GkTA<unsigned long>* list : {&morph, &cps, &fall, &usage})
        while (list->GetSize() < w.rails.GetSize())
            list->Add(0);

    GkTA<double> positions(0, nullptr, 0), stations(0, nullptr, 0);
    GkTA<double> bw(backwardWeights), fw(forwardWeights);
    // Profiles without a given weight get 1 on either side.
    while (bw.GetSize() < w.profiles.GetSize())
        bw.Add(1.0);
    while (fw.GetSize() < w.profiles.GetSize())
        fw.Add(1.0);
    // Orders the rails along the first profile and fills positions with their parameters on it.
    // The surfaces and options go through the same call, so that entry i of every list still
    // belongs to rail i.
    auto sortRails = [&]() -> long {
        GkTA<GkCurve*> crossing(0, nullptr, 0);
        my_as_curves(w.rails, crossing);
        GkTA<void*> data(0, nullptr, 0);
        for (unsigned long i = 0; i < w.surfaces.GetSize(); ++i)
            data.Add(w.surfaces[i]);
        long const status = w.profiles[0]->SortCrossCurvesAlong(crossing, positions, &data, &strength, nullptr, nullptr,
                                                                &morph, &cps, &fall, &usage);
        if (status != 1000)
            return status;
        my_from_curves(crossing, w.rails);
        // The surfaces travelled as untyped pointers and are put back in the new order; none is
        // added or lost, so ownership is unchanged.
        for (unsigned long i = 0; i < data.GetSize() && i < w.surfaces.GetSize(); ++i)
            w.surfaces[i] = static_cast<GkSurface*>(data[i]);
        return 1000;
    };
    // The counterpart for the profiles: ordered along the first rail, with stations as their
    // parameters on it and both weight lists following.
    auto sortProfiles = [&]() -> long {
        GkTA<GkCurve*> crossing(0, nullptr, 0);
        my_as_curves(w.profiles, crossing);
        long const status = w.rails[0]->SortCrossCurvesAlong(crossing, stations, nullptr, &bw, &fw, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr);
        if (status != 1000)
            return status;
        my_from_curves(crossing, w.profiles);
        return 1000;
    };
    SWEEP_CHECK(sortRails());
    // A single rail that meets the profile beyond its middle, say at 0.8 on [0, 1], has the
    // profile turned round when the switch allows it. The sort is then repeated, because the
    // position found before refers to the old direction.
    if (w.rails.GetSize() == 1 && positions.GetSize() == 1 &&
        positions[0] > w.profiles[0]->GetNaturalInterval().Evaluate(0.5) && oneRailSwitch) {
        SWEEP_CHECK(my_reverse_curve(w.profiles[0]));
        // The closing copy has to run the same way as the first profile.
        SWEEP_CHECK(my_reverse_curve(w.closingProfile));
        SWEEP_CHECK(sortRails());
    }
    SWEEP_CHECK(sortProfiles());
    // Appended only after sorting, at the rail's far end. Profiles, stations and both weight lists
    // must grow together.
    if (w.closingProfile) {
        w.profiles.Add(w.closingProfile);
        w.closingProfile = nullptr;
        stations.Add(w.rails[0]->GetNaturalInterval().GetMax());
        bw.Add(bw[0]);
        fw.Add(fw[0]);
    }
    // All eight lists parallel to the rails grow by one here. Leaving one out would shift or
    // shorten what CreateRails reads for the last rail.
    if (w.closingRail) {
        w.rails.Add(w.closingRail);
        w.closingRail = nullptr;
        positions.Add(w.profiles[0]->GetNaturalInterval().GetMax());
        // May be null, which then marks the closing rail as having no surface.
        w.surfaces.Add(w.closingSurface);
        w.closingSurface = nullptr;
        strength.Add(strength[0]);
        morph.Add(morph[0]);
        cps.Add(cps[0]);
        fall.Add(fall[0]);
        usage.Add(usage[0]);
    }
    // A lone profile beyond the middle of the first rail has that rail reversed, and a closing
    // rail with it. The stations were measured in the old direction, so the profiles are sorted
    // again.
    if (stations.GetSize() == 1 && stations[0] > w.rails[0]->GetNaturalInterval().Evaluate(0.5)) {
        if (w.rails.GetSize() > 1 && w.rails[w.rails.GetSize() - 1] != w.rails[0] && anyClosed)
            SWEEP_CHECK(my_reverse_curve(w.rails[w.rails.GetSize() - 1]));
        SWEEP_CHECK(my_reverse_curve(w.rails[0]));
        SWEEP_CHECK(sortProfiles());
    }
    // The sorts fill these lists themselves; from here on entry i must match rail i and profile i.
    if (positions.GetSize() != w.rails.GetSize() || stations.GetSize() != w.profiles.GetSize())
        SWEEP_FAIL(1001);
    // The outer rails are taken to bound the profile exactly: positions 0.02 and 0.97 on [0, 1]
    // become 0 and 1.
    if (w.rails.GetSize() > 1) {
        GkExtent1d const P0 = w.profiles[0]->GetNaturalInterval();
        positions[0] = P0.GetMin();
        positions[positions.GetSize() - 1] = P0.GetMax();
    }

    GkExtent1d railRange = w.rails[0]->GetNaturalInterval();
    // The profiles are fitted to the rails first, then the rails to the fitted profiles. The
    // second call needs the result of the first, so the two cannot change places.
    SWEEP_CHECK(GkBSplineCurve::SyncronizeGridByMinimize(context, w.profiles, w.rails, railRange, positions,
                                                         oneRailSwitch, m_lProfileControlPoints, continuityOrder,
                                                         w.syncProfiles));
    // Entry 0 is read next, so a short or empty result is stopped here even when the call reported
    // success.
    if (w.syncProfiles.GetSize() != w.profiles.GetSize() || w.syncProfiles.GetSize() == 0 || !w.syncProfiles[0])
        SWEEP_FAIL(1006);
    GkExtent1d profileRange = w.syncProfiles[0]->GetNaturalInterval();
    SWEEP_CHECK(GkBSplineCurve::SyncronizeGridByMinimize(context, w.rails, w.syncProfiles, profileRange, stations, 0,
                                                         0, 0, w.syncRails));
    if (w.syncRails.GetSize() != w.rails.GetSize() || w.syncRails.GetSize() == 0 || !w.syncRails[0])
        SWEEP_FAIL(1006);
    // Only for a net of at most two profiles and two rails, and only when divisions are asked for.
    if (stations.GetSize() <= 2 && w.syncRails.GetSize() <= 2 && syncronizeDivisions != 0) {
        GkTA<GkBSplineCurve*> out(0, nullptr, 0);
        long const status = GkBSplineCurve::SyncronizeByPurpendiculars(context, w.syncRails, syncronizeDivisions, out);
        // A success with the wrong number of curves is turned into failure 1006. The partial
        // output is not in the scratch, so it is dropped by hand.
        if (status != 1000 || out.GetSize() != w.syncRails.GetSize()) {
            NRailScratch::Drop(out);
            SWEEP_FAIL(status != 1000 ? status : 1006);
        }
        // The old rails are deleted before the new ones take their place in the scratch, which
        // then owns those.
        NRailScratch::Drop(w.syncRails);
        w.syncRails.Append(out);
    }
    {
        GkVector3d S, E;
        SWEEP_CHECK(w.syncRails[0]->GetEnds(S, E, nullptr, nullptr));
        // The tolerance grows with the size of the rail: ends 9 apart with a largest coordinate of
        // 10 give 2e-5. The added 1 keeps it above zero for a closed rail at the origin.
        double const clamp = 1e-6 * (S.DistanceBetween(E) + 1.0 + E.GetMaxDimension());
        SWEEP_CHECK(GkBSplineCurve::ClampCurveEnds(w.syncRails, clamp));
    }
    profileRange = w.syncProfiles[0]->GetNaturalInterval();
    // The rails take their curves and surfaces from here on.
    GkTA<GkBSplineCurve*> railCurves(w.syncRails);
    GkTA<GkSurface*> railSurfaces(w.surfaces);
    // Emptied before the call and not after it: a failing call returns at once, and the scratch
    // would delete curves that already have another owner.
    w.syncRails.SetSize(0);
    w.surfaces.SetSize(0);
    SWEEP_CHECK(CreateRails(context, railCurves, railSurfaces, profileRange, positions, frameType, up, morph, cps, fall,
                            strength, usage));
    GkExtent1d const R = m_sRails[0]->Get3DCurve()->GetNaturalInterval();
    double const l = R.GetLength();
    // A profile within a thirtieth of the rail's length from an end is moved onto that end, which
    // avoids a sliver of surface. On a rail over [0, 30], a first station of 0.9 becomes 0 and one
    // of 1.1 stays.
    if (stations[0] - R.GetMin() < l / 30.0)
        stations[0] = R.GetMin();
    if (R.GetMax() - stations[stations.GetSize() - 1] < l / 30.0)
        stations[stations.GetSize() - 1] = R.GetMax();
    GkTA<GkBSplineCurve*> profileCurves(w.syncProfiles);
    // Handed over in the same way as the rails; the local list remains only for its count.
    w.syncProfiles.SetSize(0);
    SWEEP_CHECK(CreateProfiles(context, profileCurves, R, stations, &bw, &fw));

    // The limits rise with the highest morph type or the continuity order, whichever asks for
    // more, each later test overriding the one before. Order 1 gives 4 points at degree 3, order 2
    // gives 6 at degree 5, and order 3 gives 8 at degree 7.
    m_lContinuityOrder = continuityOrder;
    unsigned long const m = GetMaxMorph();
    m_lMinControlPoints = 2;
    m_lMinDegree = 3;
    if (m != 0 || continuityOrder != 0)
        m_lMinControlPoints = 4;
    if (m > 3 || continuityOrder > 1) {
        m_lMinControlPoints = 6;
        m_lMinDegree = 5;
    }
    if (m > 5 || continuityOrder > 2) {
        m_lMinControlPoints = 8;
        m_lMinDegree = 7;
    }
    // A single profile spans no gap by itself, so it is carried to both rail ends whatever the
    // flag says.
    int const sweepToEnds = profileCurves.GetSize() == 1 || m_bSweepToEndsOfRails;
    // Added only when the end is not a station already, since a repeated one would leave a gap of
    // no length. Stations 10 and 20 on a rail over [0, 30] become 0, 10, 20, 30.
    if (sweepToEnds && std::fabs(stations[0] - R.GetMin()) > 1e-12 * (std::fabs(stations[0]) + 1.0))
        stations.InsertAt(0, R.GetMin(), 1);
    double const last = stations[stations.GetSize() - 1];
    if (sweepToEnds && std::fabs(last - R.GetMax()) > 1e-12 * (std::fabs(last) + 1.0))
        stations.Add(R.GetMax());
    m_sParameters.SetSize(0);
    m_sParameters.Append(stations);
    // The two outer rails, whose surfaces CheckContinuity tests sections against; with one rail
    // the right one is null.
    m_pLeftRail = m_sRails[0];
    m_pRightRail = m_sRails.GetSize() >= 2 ? m_sRails[m_sRails.GetSize() - 1] : nullptr;
    return 1000;
}

// One cut for each rail, in rail order, so that break i is where rail i meets the profile.
long GkNRailSweeper::GetProfileBreaks(GkTA<double>& breaks)
{
    breaks.SetSize(0);
    for (unsigned long i = 0; i < m_sRails.GetSize(); ++i)
        breaks.Add(m_sRails[i]->m_backwardInterval.GetMax());
    return 1000;
}

// Returns one section per station, null where the profile does not reach. The profile itself is
// left alone: its pieces are swept separately between neighbouring rails and joined again station
// by station.
long GkNRailSweeper::SweepProfile(const GkContext& context, const GkSweepProfile* profile,
                                  const GkTA<double>& stations, int forward, GkTA<GkBSplineCurve*>& sections)
{
    sections.SetSize(0);
    for (unsigned long i = 0; i < stations.GetSize(); ++i)
        sections.Add(nullptr);
    if (m_sRails.GetSize() == 0 || !profile || !profile->m_pCurve)
        return 1000;
    GkTA<double> breaks(0, nullptr, 0);
    SWEEP_CHECK(GetProfileBreaks(breaks));
    GkTA<GkContinuityType> continuities(0, nullptr, 0);
    // Read from the whole profile, because once it is cut the pieces no longer tell how smoothly
    // it ran through a break.
    SWEEP_CHECK(profile->m_pCurve->ContinuitiesAtParameters(breaks, continuities));
    GkTA<GkCurve*> broken(0, nullptr, 0);
    // This guard owns the pieces; the typed list below only borrows them.
    GkObjsDelete<GkCurve*> brokenGuard(&broken);
    SWEEP_CHECK(profile->m_pCurve->CreateByBreakingCurve(context, breaks, broken));
    GkTA<GkBSplineCurve*> pieces(0, nullptr, 0);
    for (unsigned long i = 0; i < broken.GetSize(); ++i) {
        if (!broken[i] || !broken[i]->IsKindOf(14033))
            SWEEP_FAIL(1006);
        pieces.Add(static_cast<GkBSplineCurve*>(broken[i]));
    }
    if (pieces.GetSize() == 0)
        SWEEP_FAIL(1006);
    // The limits chosen in the set-up are applied before sweeping, so that the sections have
    // control points to spare when their joints are morphed.
    SWEEP_CHECK(FixDegreeKnotsOfCurves(m_lMinDegree, m_lMinControlPoints, pieces));
    double const b0 = breaks[0], bn = breaks[breaks.GetSize() - 1];
    // Whether the profile reaches out beyond its first or last rail. A single rail in the middle
    // of a profile sets both flags and gives two pieces, each swept along that rail alone.
    int const leading =
        std::fabs(b0 - pieces[0]->GetNaturalInterval().GetMin()) > 1e-12 * (std::fabs(b0) + 1.0);
    int const trailing =
        std::fabs(bn - pieces[pieces.GetSize() - 1]->GetNaturalInterval().GetMax()) > 1e-12 * (std::fabs(bn) + 1.0);

    GkTA<GkBSplineCurve*> strips(0, nullptr, 0);
    GkObjsDelete<GkBSplineCurve*> stripsGuard(&strips);
    unsigned long stripLength = 0;
    unsigned long const last = pieces.GetSize() - 1;
    for (unsigned long q = 0; q < pieces.GetSize(); ++q) {
        GkSweepRail const* left = nullptr;
        GkSweepRail const* right = nullptr;
        if (leading && q == 0) {
            // With no right rail, SweepProfileCurve takes its one-rail path.
            left = m_sRails[0];
        } else if (trailing && q == last) {
            left = m_sRails[m_sRails.GetSize() - 1];
        } else {
            if (q + 1 >= m_sRails.GetSize())
                SWEEP_FAIL(1001);
            // With breaks 0, 0.5 and 1 on a profile over [0, 1], piece 0 runs between rails 0 and
            // 1, and piece 1 between rails 1 and 2.
            left = m_sRails[q];
            right = m_sRails[q + 1];
        }
        GkTA<GkBSplineCurve*> strip(0, nullptr, 0);
        GkObjsDelete<GkBSplineCurve*> stripGuard(&strip);
        SWEEP_CHECK(SweepProfileCurve(context, pieces[q], left, right, profile->m_forwardInterval,
                                      profile->m_backwardInterval, stations, forward, strip));
        // The joining finds a curve by strip and station in one flat list, which works only when
        // all strips are equally long.
        if (q == 0)
            stripLength = strip.GetSize();
        else if (strip.GetSize() != stripLength)
            SWEEP_FAIL(1001);
        strips.Append(strip);
        // The curves now belong to strips; emptying this list keeps its guard from deleting them.
        strip.SetSize(0);
    }
    // The strips are the joining's from here on.
    GkTA<GkBSplineCurve*> handed(strips);
    // Emptied before the call, because the joining deletes what it is given even when it fails.
    strips.SetSize(0);
    SWEEP_CHECK(JoinAndCleanStrips(handed, stripLength, continuities, sections));
    return 1000;
}

// Takes ownership of the strips. For each station it gathers the curves across all strips, bends
// neighbours toward a common derivative at their joint and joins them into one section.
long GkNRailSweeper::JoinAndCleanStrips(const GkTA<GkBSplineCurve*>& strips, unsigned long count,
                                        GkTA<GkContinuityType>& continuities, GkTA<GkBSplineCurve*>& sections)
{
    sections.SetSize(0);
    GkTA<GkBSplineCurve*> owned(strips);
    GkObjsDelete<GkBSplineCurve*> ownedGuard(&owned);
    if (count == 0)
        return 1000;
    unsigned long const nStrips = owned.GetSize() / count;
    // A single strip has no joints, so its curves become the sections as they are; clearing each
    // slot takes them from the guard.
    if (nStrips <= 1) {
        for (unsigned long i = 0; i < count && i < owned.GetSize(); ++i) {
            sections.Add(owned[i]);
            owned[i] = nullptr;
        }
        return 1000;
    }
    GkTA<GkVector3d> targets(0, nullptr, 0);
    for (unsigned long i = 0; i < count; ++i) {
        GkTA<GkBSplineCurve*> chain(0, nullptr, 0);
        for (unsigned long j = 0; j < nStrips; ++j) {
            // Strips lie one after another: with 3 stations and 2 strips, station 1 takes entries
            // 1 and 4.
            GkBSplineCurve* c = owned[count * j + i];
            if (c)
                chain.Add(c);
            owned[count * j + i] = nullptr;
        }
        GkObjsDelete<GkBSplineCurve*> chainGuard(&chain);
        if (chain.GetSize() == 0) {
            // The null keeps the sections in step with the stations.
            sections.Add(nullptr);
            continue;
        }
        for (unsigned long k = 1; k < chain.GetSize(); ++k) {
            GkBSplineCurve* A = chain[k - 1];
            GkBSplineCurve* B = chain[k];
            GkContinuityType const c = k < continuities.GetSize() ? continuities[k] : GK_CONTINUITY_POSITION;
            unsigned long order = 0, nder = 0;
            my_joint_order(c, m_lContinuityOrder, order, nder);
            GkVector3d a[4], b[4];
            // Both sides are evaluated before either is changed, so that their targets come from
            // the same mean.
            SWEEP_CHECK(A->Evaluate(A->GetNaturalInterval().GetMax(), 3, 0, a));
            SWEEP_CHECK(B->Evaluate(B->GetNaturalInterval().GetMin(), 3, 0, b));
            GkTA<double> ka(0, nullptr, 0), kb(0, nullptr, 0);
            SWEEP_CHECK(A->GetKnots(ka, nullptr));
            SWEEP_CHECK(B->GetKnots(kb, nullptr));
            my_joint_targets(a, b, my_last_span(ka, 0), 0, targets);
            SWEEP_CHECK(A->MorphContinuity(order, 2, nder, 0, nullptr, targets, 1.0));
            // Taken after the morph, so that B starts where A really ends now and not where it
            // ended before.
            GkVector3d endA;
            SWEEP_CHECK(A->EvaluatePoint(A->GetNaturalInterval().GetMax(), endA));
            my_joint_targets(a, b, my_last_span(kb, 1), 1, targets);
            SWEEP_CHECK(B->MorphContinuity(order, 1, nder, 0, &endA, targets, 1.0));
            // At the last joint the section may also close on itself. That seam is treated last,
            // when both outer pieces have their inner joints done, and with the order of this last
            // joint.
            if (k + 1 == chain.GetSize()) {
                GkBSplineCurve* C0 = chain[0];
                // Relative to the size of the model: a largest coordinate of 99 gives about 0.001.
                double const tol = 9.999999999999999e-06 * (endA.GetMaxDimension() + 1.0);
                GkVector3d s0[4], e[4];
                SWEEP_CHECK(C0->Evaluate(C0->GetNaturalInterval().GetMin(), 3, 0, s0));
                SWEEP_CHECK(B->Evaluate(B->GetNaturalInterval().GetMax(), 3, 0, e));
                if (s0[0].DistanceBetween(e[0]) < tol) {
                    GkTA<double> k0(0, nullptr, 0);
                    SWEEP_CHECK(C0->GetKnots(k0, nullptr));
                    my_joint_targets(e, s0, my_last_span(k0, 1), 1, targets);
                    SWEEP_CHECK(C0->MorphContinuity(order, 1, nder, 0, nullptr, targets, 1.0));
                    GkVector3d startC0 = s0[0];
                    // As at the inner joints, the start is read again after its morph, and B's end
                    // is then drawn to it.
                    SWEEP_CHECK(C0->EvaluatePoint(C0->GetNaturalInterval().GetMin(), startC0));
                    my_joint_targets(e, s0, my_last_span(kb, 0), 0, targets);
                    SWEEP_CHECK(B->MorphContinuity(order, 2, nder, 0, &startC0, targets, 1.0));
                }
            }
        }
        GkBSplineCurve* joined = nullptr;
        // The method is given no context, so the one of the first piece serves.
        GkContext const* ctx = chain[0]->GetContext();
        if (!ctx)
            SWEEP_FAIL(1006);
        long const status = GkBSplineCurve::CreateByJoining(*ctx, chain, nullptr, joined);
        if (status != 1000) {
            delete joined;
            SWEEP_FAIL(status);
        }
        // Only the joined curve is kept; the guard deletes the pieces at the end of each round.
        sections.Add(joined);
    }
    return 1000;
}
