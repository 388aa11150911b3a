// The sweep records (rails, profiles, squash planes), the sweeper's own
// bookkeeping and its set-up: caller curves copied, oriented, ordered along
// the first rail, synchronised between the rails and made compatible.

#include "GkSurfaceSweeper.h"
#include "GkSurfaceSweeperInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The caller owns the copy. Set-up works on such copies because it re-seams, reverses and changes
// the knots of curves in place, which must not reach the curves handed in.
GkBSplineCurve* my_sweep_copy(const GkContext& context, const GkBSplineCurve& curve)
{
    return new (context) GkBSplineCurve(curve);
}

// Both lists are walked because a sweep may still be open, with its new entries in made and the
// unused ones of the previous run in last. Arcs moved by Take() stand as null and lent in last, so
// none is deleted twice.
GkSweepArcMemo::~GkSweepArcMemo()
{
    // A lent arc is its list's, deleted with it.
    for (Sweep& sweep : m_sweeps)
        for (std::vector<Entry>* list : {&sweep.last, &sweep.made})
            for (Entry const& e : *list)
                if (!e.lent)
                    delete e.arc;
}

// Opens the record kept for this profile and direction, or adds one. The End() call closes a sweep
// left open, so its made list becomes its last list. It also clears m_pOpen, so no pointer into
// m_sweeps is held while the push_back below lets it grow.
void GkSweepArcMemo::Begin(void const* profile, int forward)
{
    End();
    for (Sweep& sweep : m_sweeps)
        if (sweep.profile == profile && sweep.forward == forward)
            m_pOpen = &sweep;
    if (!m_pOpen) {
        m_sweeps.push_back(Sweep{profile, forward, {}, {}, 0});
        m_pOpen = &m_sweeps.back();
    }
    m_pOpen->next = 0;
    m_pOpen->made.clear();
    m_pOpen->made.reserve(2 * m_pOpen->last.size() + 2);
}

// Hands out the arc of the previous run when station and key agree exactly, else null, and the
// caller then has to build one. The cursor moves only forward: with last stations 0, 0.5 and 1, a
// request for 0.25 stops at 0.5 and misses, and a following request for 0.5 still hits. Stations
// asked for out of order can therefore miss arcs that exist.
GkBSplineCurve* GkSweepArcMemo::Take(double station, const Key& key, unsigned long at)
{
    if (!m_pOpen)
        return nullptr;
    Sweep& sweep = *m_pOpen;
    // The stations come in the order the last sweep visited its own.
    while (sweep.next < sweep.last.size() &&
           (sweep.forward ? sweep.last[sweep.next].station < station : sweep.last[sweep.next].station > station))
        ++sweep.next;
    if (sweep.next == sweep.last.size())
        return nullptr;
    Entry& e = sweep.last[sweep.next];
    // Key values are compared as bytes, not as numbers: 0.0 and -0.0 differ, and so would two
    // results that agree only within a tolerance. A reused arc thus stems from bit-identical
    // values.
    if (e.lent || !(e.station == station) || e.key.context != key.context ||
        std::memcmp(e.key.values, key.values, sizeof key.values) != 0)
        return nullptr;
    GkBSplineCurve* const arc = e.arc;
    // Moved to this sweep's list: the last one forgets it.
    e.arc = nullptr;
    e.lent = 1;
    ++sweep.next;
    // The arc is recorded as lent to place `at` of the caller's list; while that mark stands,
    // neither End() nor the destructor deletes it.
    sweep.made.push_back(Entry{station, key, arc, at, 1});
    return arc;
}

// Records an arc the caller has just built and stored at place `at` of its list, so that a later
// run can take it. The list remains the owner until Return() clears the mark. Without an open
// sweep, or for a null arc, nothing is recorded.
void GkSweepArcMemo::Lend(double station, GkBSplineCurve* arc, const Key& key, unsigned long at)
{
    if (m_pOpen && arc)
        m_pOpen->made.push_back(Entry{station, key, arc, at, 1});
}

// Closes the open sweep: arcs of the previous run that were not taken again are deleted, and the
// arcs noted in this run become the ones the next run searches. Lent arcs are skipped because a
// list still owns them. With no sweep open the call does nothing.
void GkSweepArcMemo::End()
{
    if (!m_pOpen)
        return;
    for (Entry const& e : m_pOpen->last)
        if (!e.lent)
            delete e.arc;
    m_pOpen->last.swap(m_pOpen->made);
    m_pOpen->made.clear();
    m_pOpen = nullptr;
}

// Sets a 1 at each place of the list whose pointer is still the arc lent for that place. Other
// places are not written, so the caller must have sized and zeroed `lent` beforehand.
void GkSweepArcMemo::MarkLent(const GkTA<GkBSplineCurve*>& list, std::vector<char>& lent) const
{
    for (Sweep const& sweep : m_sweeps)
        for (std::vector<Entry> const* entries : {&sweep.last, &sweep.made})
            for (Entry const& e : *entries)
                if (e.lent && e.arc && e.at < list.GetSize() && e.at < lent.size() && list[e.at] == e.arc)
                    lent[e.at] = 1;
}

// Empties the list while rescuing the memo's arcs: a rescued arc has its place set to null and its
// lent mark cleared, which makes the memo its owner, and the loop below deletes what remains. Only
// the last lists are searched, so End() has to come first for the arcs of the current sweep to be
// kept.
void GkSweepArcMemo::Return(GkTA<GkBSplineCurve*>& list)
{
    // An arc lent is this list's when it is still at the place it was lent
    // for; the arcs of another list stay lent.
    for (Sweep& sweep : m_sweeps)
        for (Entry& e : sweep.last)
            if (e.lent && e.arc && e.at < list.GetSize() && list[e.at] == e.arc) {
                list[e.at] = nullptr;
                e.lent = 0;
            }
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        delete list[i];
    list.SetSize(0);
}

// Looks up the point and tangent stored for parameter u of this path and curve. On a miss it
// returns false and leaves both outputs untouched, and the caller computes them and may store them
// with KeepPathAt().
bool GkSweepArcMemo::PathAt(void const* path, void const* curve, double u, GkVector3d& point,
                            GkVector3d& tangent) const
{
    if (path != m_pPath || curve != m_pPathCurve)
        return false;
    // The bit pattern of u is the sort key. Integers give lower_bound a strict order even if u
    // were not a number, and equality means the very same double.
    unsigned long long bits = 0;
    std::memcpy(&bits, &u, sizeof bits);
    // The entry after the last hit is tried before the binary search. For parameters from zero up,
    // bit order equals numeric order, so a repeated ascending walk finds each point at once.
    size_t at = m_lPathNext;
    if (!(at < m_sPaths.size() && m_sPaths[at].u == bits)) {
        at = (size_t)(std::lower_bound(m_sPaths.begin(), m_sPaths.end(), bits,
                                       [](const PathPoint& e, unsigned long long b) { return e.u < b; }) -
                      m_sPaths.begin());
        if (!(at < m_sPaths.size() && m_sPaths[at].u == bits))
            return false;
    }
    point = m_sPaths[at].point;
    tangent = m_sPaths[at].tangent;
    m_lPathNext = at + 1;
    return true;
}

// Stores a point for PathAt(). The memo answers for one path and curve pair at a time: another
// pair first goes through ForgetPaths() and then becomes the current one. A parameter already
// present is overwritten rather than inserted twice, which keeps the list sorted and its keys
// unique.
void GkSweepArcMemo::KeepPathAt(void const* path, void const* curve, double u, const GkVector3d& point,
                                const GkVector3d& tangent)
{
    if (path != m_pPath || curve != m_pPathCurve) {
        ForgetPaths();
        m_pPath = path;
        m_pPathCurve = curve;
    }
    if (m_sPaths.capacity() == 0)
        m_sPaths.reserve(128);
    PathPoint kept{0, point, tangent};
    std::memcpy(&kept.u, &u, sizeof kept.u);
    auto const at = std::lower_bound(m_sPaths.begin(), m_sPaths.end(), kept.u,
                                     [](const PathPoint& e, unsigned long long b) { return e.u < b; });
    m_lPathNext = (size_t)(at - m_sPaths.begin()) + 1;
    if (at != m_sPaths.end() && at->u == kept.u)
        *at = kept;
    else
        m_sPaths.insert(at, kept);
}

namespace {
// The rail sweep call running on this thread: its sweeper and its arcs.
thread_local const GkSurfaceSweeper* t_arcMemoSweeper = nullptr;
thread_local GkSweepArcMemo* t_arcMemo = nullptr;
} // namespace

// Gives the running memo only to the sweeper it was registered for on this thread. Another
// sweeper, a null one or another thread gets null and has to work without a memo.
GkSweepArcMemo* my_sweep_arc_memo(const GkSurfaceSweeper* sweeper)
{
    return sweeper && sweeper == t_arcMemoSweeper ? t_arcMemo : nullptr;
}

// Saves the pair registered before and puts its own in place; the destructor restores the saved
// pair. Nested scopes must therefore end in reverse order, on the thread that opened them.
GkSweepArcMemoScope::GkSweepArcMemoScope(const GkSurfaceSweeper* sweeper, GkSweepArcMemo* memo)
    : m_pSweeper(t_arcMemoSweeper), m_pMemo(t_arcMemo)
{
    t_arcMemoSweeper = sweeper;
    t_arcMemo = memo;
}

GkSweepArcMemoScope::~GkSweepArcMemoScope()
{
    t_arcMemoSweeper = m_pSweeper;
    t_arcMemo = m_pMemo;
}

// Position of t in the interval as a fraction clamped to 0..1: in [2, 6], 5 gives 0.75 and 7 gives
// 1. Values within 1e-12 of an end give exactly 0 or 1, free of division rounding. An interval
// without length gives 0, which also avoids dividing by zero.
double my_sweep_fraction(const GkExtent1d& interval, double t)
{
    double const a = interval.GetMin(), b = interval.GetMax();
    if (std::fabs(t - a) < 1e-12)
        return 0.0;
    if (std::fabs(t - b) < 1e-12)
        return 1.0;
    if (b - a <= 0.0)
        return 0.0;
    double const f = (t - a) / (b - a);
    return f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
}

GkSweepCurveGuard::~GkSweepCurveGuard()
{
    delete m_pCurve;
}

// Takes ownership of the new curve and deletes the one held before. Passing the curve already held
// is harmless because the pointers are compared first.
void GkSweepCurveGuard::Reset(GkCurve* curve)
{
    if (curve != m_pCurve)
        delete m_pCurve;
    m_pCurve = curve;
}

// ---- records ------------------------------------------------------------------

GkSweepProfile::GkSweepProfile(GkBSplineCurve* curve, double a, double b, double c)
    : m_pCurve(curve), m_backwardInterval(a, b), m_forwardInterval(b, c), m_dBackwardWeight(1.0),
      m_dForwardWeight(1.0)
{
}

// The record owns its curve, so whoever creates a record must give up its own claim to that curve.
GkSweepProfile::~GkSweepProfile()
{
    delete m_pCurve;
}

GkSquashPlane::GkSquashPlane(const GkAxis2Placement& placement, double distance1, double distance2,
                             unsigned long squashType)
    : m_placement(placement), m_dDistance1(distance1), m_dDistance2(distance2), m_lSquashType(squashType)
{
}

GkSweepRail::GkSweepRail(GkBSplineCurve* curve, unsigned long frameType, const GkVector3d& up)
    : GkBlendSection(curve, nullptr, 1, 0), m_lFrameType(frameType), m_upVector(up), m_lMorphType(0),
      m_lNumMorphControlPoints(0), m_bMorphFallOff(0), m_dMorphStrength(1.0), m_lRailUsage(0)
{
    // The rail takes over the curve it is given; callers therefore release their guards or hand in
    // a fresh copy.
    SetOwnsGeometry(1);
}

GkSweepRail::~GkSweepRail() {}

// Takes ownership of the surface and deletes the former one, unless it is the same object. Null
// simply removes the surface.
void GkSweepRail::SetMorphSurface(GkSurface* surface)
{
    if (m_pSurface != surface)
        delete m_pSurface;
    m_pSurface = surface;
}

// ---- the sweeper --------------------------------------------------------------------

GkSurfaceSweeper::GkSurfaceSweeper(double tolerance_, double angleTolerance_, double tolerance3_,
                                   double tolerance4_)
    : GkAdvancedSurfacing(tolerance_, angleTolerance_, tolerance3_, tolerance4_), m_pLeftRail(nullptr),
      m_pRightRail(nullptr), m_sProfiles(0, nullptr, 0), m_sParameters(0, nullptr, 0), m_dTolerance(tolerance_),
      m_bUniformScaling(0), m_bRotationalSweep(0), m_bSweepToEndsOfRails(0), m_lProfileEndMatching(1),
      m_lProfileControlPoints(0), m_bArcLengthRails(1), m_sSquashPlanes(0, nullptr, 0), m_sRails(0, nullptr, 0)
{
}

// The three lists own their records. The left and right rail pointers refer to entries of
// m_sRails, so they are cleared and not deleted.
GkSurfaceSweeper::~GkSurfaceSweeper()
{
    for (unsigned long i = 0; i < m_sRails.GetSize(); ++i)
        delete m_sRails[i];
    for (unsigned long i = 0; i < m_sProfiles.GetSize(); ++i)
        delete m_sProfiles[i];
    for (unsigned long i = 0; i < m_sSquashPlanes.GetSize(); ++i)
        delete m_sSquashPlanes[i];
    m_pLeftRail = m_pRightRail = nullptr;
}

// The list receives the sweeper's own pointers, so the caller must not delete them or use them
// after the sweeper is gone.
void GkSurfaceSweeper::GetRails(GkTA<GkSweepRail*>& rails) const
{
    rails.SetSize(0);
    for (unsigned long i = 0; i < m_sRails.GetSize(); ++i)
        rails.Add(m_sRails[i]);
}

unsigned long GkSurfaceSweeper::GetMaxMorph() const
{
    unsigned long m = 0;
    for (unsigned long i = 0; i < m_sRails.GetSize(); ++i)
        if (m_sRails[i] && m_sRails[i]->m_lMorphType > m)
            m = m_sRails[i]->m_lMorphType;
    return m;
}

// ---- set-up -------------------------------------------------------------------------

namespace {

// The nearest curve point to p: distance 1e20 and parameter 0 without one;
// the parameter snapped onto an end within 1 % of the interval (or beyond).
long my_nearest_on(const GkBSplineCurve& curve, const GkVector3d& p, double tol, double& distance, double& t,
                   int& found)
{
    GkExtent1d const I = curve.GetNaturalInterval();
    GkSolutionArray sols;
    long const status = curve.GlobalPointSolve(I, 3, p, tol, nullptr, nullptr, 1, sols);
    // 1000 is the success status throughout; other values are passed up unchanged.
    if (status != 1000)
        return status;
    found = sols.GetSize() > 0;
    if (!found) {
        // Finding no point is not an error: the status stays 1000, and the huge distance makes
        // this candidate lose when distances are compared.
        distance = 1e20;
        t = 0.0;
        return 1000;
    }
    t = sols[0].m_sStart[0];
    GkVector3d q;
    // The distance is measured at the solved parameter, before the snapping below, so it describes
    // the true nearest point and not the end. The solver's own value serves only if the evaluation
    // fails.
    if (curve.EvaluatePoint(t, q) == 1000)
        distance = q.DistanceBetween(p);
    else
        distance = sols[0].m_sStart.m_dValue;
    double const snap = 0.01 * I.GetLength();
    if (t - I.GetMin() < snap)
        t = I.GetMin();
    else if (I.GetMax() - t < snap)
        t = I.GetMax();
    return 1000;
}

// The first closest point between two curves: found with this curve's
// parameter.
long my_closest_between(const GkBSplineCurve& a, const GkBSplineCurve& b, double tol, int& found, double& ta)
{
    GkSolutionArray sols;
    long const status =
        a.GlobalCurveSolve(a.GetNaturalInterval(), b, b.GetNaturalInterval(), 3, tol, nullptr, nullptr, 1, sols);
    if (status != 1000)
        return status;
    // No solution also returns 1000, with a parameter of 0 that means nothing; callers have to
    // test found before using it.
    found = sols.GetSize() > 0;
    ta = found ? sols[0].m_sStart[0] : 0.0;
    return 1000;
}

// Replaces a closed curve by the same curve starting at t.
long my_reseam(const GkContext& context, GkBSplineCurve*& curve, double t)
{
    GkBSplineCurve* made = nullptr;
    long const status = curve->CreateBySplitAndJoinClosed(context, t, made);
    if (status != 1000) {
        delete made;
        return status;
    }
    if (!made || !made->IsKindOf(14033)) {
        delete made;
        return 1006;
    }
    // The old curve is deleted only after the new one has passed its checks. On a failure the
    // caller's pointer is still valid and still owned by whatever guards it.
    delete curve;
    curve = made;
    return 1000;
}

long my_reverse(GkBSplineCurve* curve)
{
    // Reverses the curve in place over its whole natural interval. The resulting interval is not
    // handed back, so a caller needing it must ask the curve again.
    GkExtent1d const I = curve->GetNaturalInterval();
    GkExtent1d reversed;
    return curve->ReverseParameterization(I, reversed);
}

// Deletes every curve of the list when the scope ends, unless released.
struct CurveListGuard {
    // The guard holds the list and not its curves, so curves replaced in place by my_reseam() are
    // covered too. To release, callers empty the list or set entries to null, since deleting null
    // does nothing.
    GkTA<GkBSplineCurve*>* list;
    ~CurveListGuard()
    {
        if (!list)
            return;
        for (unsigned long i = 0; i < list->GetSize(); ++i)
            delete (*list)[i];
        list->SetSize(0);
    }
};

// End stations of one rail for a single profile: before 5 % of the rail the
// rail's end is added, after 95 % the rail is turned round first, else both
// ends are added.
long my_single_profile_ends(GkBSplineCurve* curve, GkTA<double>& stations, int& addedAtStart)
{
    // For a rail on [0, 10]: station 0.2 gives {0.2, 10}; station 5 gives {0, 5, 10} and sets
    // addedAtStart. The flag is written only in that last case, so the caller has to start it at
    // 0.
    GkExtent1d const I = curve->GetNaturalInterval();
    double const t = stations[0];
    if (t < I.Evaluate(0.05)) {
        stations.Add(I.GetMax());
    } else if (t > I.Evaluate(0.95)) {
        long const status = my_reverse(curve);
        if (status != 1000)
            return status;
        // Turning the curve round mirrors the station. On [0, 10], 9.8 has the fraction 0.98 and
        // moves to 0.2, so the sweep runs over the long part of the rail instead of the short
        // rest.
        double u = 0.0;
        I.Inversion(t, u);
        stations[0] = I.Evaluate(1.0 - u);
        stations.Add(I.GetMax());
    } else {
        addedAtStart = 1;
        stations.InsertAt(0, I.GetMin(), 1);
        stations.Add(I.GetMax());
    }
    return 1000;
}

} // namespace

long GkSurfaceSweeper::SetUpTwoRailSweep(const GkContext& context, GkBSplineCurve* rail1, GkBSplineCurve* rail2,
                                         unsigned long frameType1, unsigned long frameType2, const GkVector3d& up,
                                         const GkTA<GkBSplineCurve*>& profiles, const GkTA<double>* backwardWeights,
                                         const GkTA<double>* forwardWeights, GkBSplineSurface* surface1,
                                         GkBSplineSurface* surface2)
{
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0);
    GkTA<unsigned long> frames(0, nullptr, 0);
    GkTA<GkSurface*> surfaces(0, nullptr, 0);
    rails.Add(rail1);
    frames.Add(frameType1);
    if (rail2) {
        rails.Add(rail2);
        frames.Add(frameType2);
    }
    // Both surfaces are added even when null, because SetUpSweepCurves() pairs them with the rails
    // by index: 0 for the left, 1 for the right.
    surfaces.Add(surface1);
    surfaces.Add(surface2);
    SWEEP_CHECK(SetUpSweepCurves(context, rails, frames, up, surfaces, profiles, backwardWeights, forwardWeights));
    return 1000;
}

// Turns the caller's curves into rail and profile records. Until m_sParameters is filled, each
// step works on local copies held by guards, so a failure up to there frees the copies and leaves
// the sweeper's records as they were. The order matters: rails are re-seamed before stations are
// measured on them, and stations are complete before the rails are synchronised.
long GkSurfaceSweeper::SetUpSweepCurves(const GkContext& context, const GkTA<GkBSplineCurve*>& rails,
                                        const GkTA<unsigned long>& frameTypes, const GkVector3d& up,
                                        const GkTA<GkSurface*>& surfaces, const GkTA<GkBSplineCurve*>& profiles,
                                        const GkTA<double>* backwardWeights, const GkTA<double>* forwardWeights)
{
    double const tol = tolerance;
    if (rails.GetSize() == 0 || profiles.GetSize() == 0)
        SWEEP_FAIL(1001);
    // A frame type for every rail; a missing one would be read past the list.
    if (frameTypes.GetSize() < rails.GetSize())
        SWEEP_FAIL(1001);
    for (unsigned long i = 0; i < rails.GetSize(); ++i)
        if (!rails[i])
            SWEEP_FAIL(1001);
    for (unsigned long i = 0; i < profiles.GetSize(); ++i)
        if (!profiles[i])
            SWEEP_FAIL(1001);
    // A local copy, because a rotational sweep adds a frame type for the rail it makes.
    GkTA<unsigned long> frames(frameTypes);

    // Rail copies; periodic ones may be re-seamed at the first profile.
    GkTA<GkBSplineCurve*> railCopies(0, nullptr, 0);
    CurveListGuard railGuard{&railCopies};
    GkTA<int> periodic(0, nullptr, 0);
    int closedRails = 0;
    for (unsigned long i = 0; i < rails.GetSize(); ++i) {
        int const p = rails[i]->IsPeriodic(rails[i]->GetNaturalInterval(), 0.0) ? 1 : 0;
        periodic.Add(p);
        closedRails |= p;
        railCopies.Add(my_sweep_copy(context, *rails[i]));
    }

    // Profile copies, reconstructed when asked for.
    GkTA<GkBSplineCurve*> profileCopies(0, nullptr, 0);
    CurveListGuard profileGuard{&profileCopies};
    for (unsigned long i = 0; i < profiles.GetSize(); ++i) {
        GkBSplineCurve* copy = nullptr;
        unsigned long const n = m_lProfileControlPoints;
        if (n >= 4 && !profiles[i]->IsDegenerate(1e-12)) {
            // The sample count follows the requested control points in steps: 19 gives 1900
            // samples, 20 gives 400, 99 gives 1980 and 100 gives 1000. Fewer than four control
            // points, or a degenerate profile, leads to the plain copy below.
            unsigned long const samples = n <= 19 ? n * 100 : (n <= 99 ? n * 20 : n * 10);
            long const status = profiles[i]->CurveReconstruction(
                context, GK_RECONSTRUCT_APPROXIMATE_ENDS, m_lProfileEndMatching, 0, samples, 0.0, 0.0, 0.0, 3, n,
                GK_PARAM_CHORD_LENGTH, copy);
            // A success status without a curve is also treated as a failure, since a null entry
            // would be dereferenced in the profile loop.
            if (status != 1000 || !copy) {
                delete copy;
                SWEEP_FAIL(status != 1000 ? status : 1006);
            }
        } else {
            copy = my_sweep_copy(context, *profiles[i]);
        }
        profileCopies.Add(copy);
    }

    if (closedRails) {
        for (unsigned long i = 0; i < railCopies.GetSize(); ++i) {
            if (!periodic[i])
                continue;
            int found = 0;
            double t = 0.0;
            // Moving the seam to the first profile lets the sweep start and end there, instead of
            // having the seam fall between two sections.
            SWEEP_CHECK(my_closest_between(*railCopies[i], *profileCopies[0], tol, found, t));
            if (!found)
                continue;
            GkExtent1d const I = railCopies[i]->GetNaturalInterval();
            // A point within half a percent of either end counts as being on the seam already, so
            // the curve is not split into a sliver there.
            double const near = I.GetLength() / 200.0;
            if (std::fabs(t - I.GetMin()) < near || std::fabs(I.GetMax() - t) < near)
                continue;
            SWEEP_CHECK(my_reseam(context, railCopies[i], t));
        }
    }

    // Further copies with guards of their own, since both rails may be replaced several times
    // below while railGuard goes on owning the entries of railCopies.
    GkBSplineCurve* left = my_sweep_copy(context, *railCopies[0]);
    GkSweepCurveGuard leftGuard(left);
    GkBSplineCurve* right = railCopies.GetSize() >= 2 ? my_sweep_copy(context, *railCopies[1]) : nullptr;
    GkSweepCurveGuard rightGuard(right);

    GkTA<double> leftStations(0, nullptr, 0), rightStations(0, nullptr, 0);
    GkTA<GkBSplineCurve*> sorted(0, nullptr, 0);
    GkTA<double> bw(0, nullptr, 0), fw(0, nullptr, 0);
    GkBSplineCurve* closing = nullptr;
    GkSweepCurveGuard closingGuard(nullptr);

    for (unsigned long l = 0; l < profileCopies.GetSize(); ++l) {
        // A reference into the guarded list: re-seaming swaps the pointer there, so profileGuard
        // frees the current curve and not the deleted one.
        GkBSplineCurve*& profile = profileCopies[l];
        GkExtent1d const PI = profile->GetNaturalInterval();
        int const closedProfile = profile->IsClosed(PI, 0.0) ? 1 : 0;
        if (closedProfile) {
            int found = 0;
            double t = 0.0;
            SWEEP_CHECK(my_closest_between(*profile, *left, tol, found, t));
            double const near = PI.GetLength() / 100.0;
            // A closed profile is made to start at its point nearest the left rail, so its joined
            // ends lie there. Within one percent of the seam it is left alone.
            if (found && std::fabs(t - PI.GetMin()) >= near && std::fabs(PI.GetMax() - t) >= near)
                SWEEP_CHECK(my_reseam(context, profile, t));
        }
        if (l == 0 && closedRails) {
            // On a closed rail the first profile is needed again at the far end. It is copied
            // after the re-seaming, so both sections start at the same point of the profile.
            closing = my_sweep_copy(context, *profile);
            closingGuard.Reset(closing);
        }
        GkVector3d ps, pe;
        SWEEP_CHECK(profile->GetEnds(ps, pe, nullptr, nullptr));
        GkExtent1d const LI = left->GetNaturalInterval();
        GkExtent1d const RI = right ? right->GetNaturalInterval() : GkExtent1d(0.0, 0.0);
        double dl[2] = {1e20, 1e20}, tl[2] = {0.0, 0.0}, dr[2] = {1e20, 1e20}, tr[2] = {0.0, 0.0};
        int fr[2] = {0, 0};
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 supposes that the profile starts on the left rail and ends on the right one,
            // pass 1 the opposite. Both sets of distances and stations are kept, and `use` picks
            // one of them below.
            GkVector3d const& onLeft = pass == 0 ? ps : pe;
            GkVector3d const& onRight = pass == 0 ? pe : ps;
            int found = 0;
            SWEEP_CHECK(my_nearest_on(*left, onLeft, tol, dl[pass], tl[pass], found));
            if (right)
                SWEEP_CHECK(my_nearest_on(*right, onRight, tol, dr[pass], tr[pass], fr[pass]));
            if (l == 0 && closedRails) {
                // On a closed rail the maximum and minimum are the same point. The first profile
                // takes the minimum, because its closing copy will take the maximum and the two
                // must not share a station.
                if (std::fabs(tl[pass] - LI.GetMax()) < 1e-12)
                    tl[pass] = LI.GetMin();
                if (right && fr[pass] && std::fabs(tr[pass] - RI.GetMax()) < 1e-12)
                    tr[pass] = RI.GetMin();
            }
        }
        int use = 0;
        // The distance to the left rail alone decides the direction. With a tolerance of 0.01, a
        // start 5 away and an end 0.001 away turn the profile round and select the stations of
        // pass 1. A start within tolerance, or a closed profile, keeps its direction.
        if (!closedProfile && dl[1] < dl[0] && dl[0] > tol) {
            SWEEP_CHECK(my_reverse(profile));
            // The closing copy must turn too, or the last section would run against the first and
            // twist the surface.
            if (l == 0 && closing)
                SWEEP_CHECK(my_reverse(closing));
            use = 1;
        }
        // With a single rail, a rotational sweep uses the profile's end point as a right rail that
        // has shrunk to a point. This follows the orientation step, because the end must be the
        // one away from the left rail. Later profiles find `right` set and do not come here again.
        if (!right && m_bRotationalSweep) {
            GkVector3d endPoint;
            GkExtent1d const I = profile->GetNaturalInterval();
            SWEEP_CHECK(profile->EvaluatePoint(I.GetMax(), endPoint));
            GkBSplineCurve* point = nullptr;
            long const status = GkBSplineCurve::CreatePointCurve(context, endPoint, 3, point);
            if (status != 1000) {
                delete point;
                SWEEP_FAIL(status);
            }
            if (!point)
                SWEEP_FAIL(1006);
            right = point;
            rightGuard.Reset(right);
            frames.Add(0);
            tr[use] = right->GetNaturalInterval().GetMin();
        }
        // Insertion sort by left station; a profile with an equal station goes after those already
        // there. The same index is used in all five lists, so stations, curves and weights stay
        // paired. With stations 0 and 8 present, one at 5 goes to index 1.
        unsigned long at = 0;
        while (at < leftStations.GetSize() && !(leftStations[at] > tl[use]))
            ++at;
        leftStations.InsertAt(at, tl[use], 1);
        rightStations.InsertAt(at, tr[use], 1);
        sorted.InsertAt(at, profile, 1);
        // Weights are read by the caller's index l, not by the sorted place; a missing list or
        // entry counts as 1.
        bw.InsertAt(at, backwardWeights && l < backwardWeights->GetSize() ? (*backwardWeights)[l] : 1.0, 1);
        fw.InsertAt(at, forwardWeights && l < forwardWeights->GetSize() ? (*forwardWeights)[l] : 1.0, 1);
    }
    // The sorted list now holds the profile copies; they leave the copy
    // list so that only one list owns them.
    profileCopies.SetSize(0);
    CurveListGuard sortedGuard{&sorted};

    if (closing) {
        // The closing copy lies at the rail's maximum, so appending it keeps the left stations
        // ascending. It repeats the weights of the first section.
        leftStations.Add(left->GetNaturalInterval().GetMax());
        rightStations.Add(right ? right->GetNaturalInterval().GetMax() : 0.0);
        sorted.Add(closing);
        closingGuard.Release();
        bw.Add(bw[0]);
        fw.Add(fw[0]);
    }

    // End stations.
    int addedAtStart = 0;
    // The closing copy is counted here. A single profile on a closed rail therefore gives 2 and
    // skips the single-profile cases, since its stations already reach both ends.
    unsigned long const P = sorted.GetSize();
    if (right && P == 1) {
        SWEEP_CHECK(my_single_profile_ends(left, leftStations, addedAtStart));
        int rightAdded = 0;
        SWEEP_CHECK(my_single_profile_ends(right, rightStations, rightAdded));
    } else if (right && m_bSweepToEndsOfRails) {
        // Rail ends more than two percent away from the outer profiles get stations of their own.
        // On [0, 10], left stations {1, 6} become {0, 1, 6, 10}.
        GkExtent1d const LI = left->GetNaturalInterval();
        if (leftStations[0] > LI.Evaluate(0.02)) {
            addedAtStart = 1;
            leftStations.InsertAt(0, LI.GetMin(), 1);
        }
        if (leftStations[leftStations.GetSize() - 1] < LI.Evaluate(0.98))
            leftStations.Add(LI.GetMax());
        GkExtent1d const RI = right->GetNaturalInterval();
        double const lo = RI.Evaluate(0.02), hi = RI.Evaluate(0.98);
        // The right rail may run against the left, so its stations may descend; their direction
        // decides which end goes first. On [0, 10], {8, 2} becomes {10, 8, 2, 0}.
        int const increasing = rightStations[rightStations.GetSize() - 1] > rightStations[0];
        if (rightStations[0] > lo && rightStations[0] < hi) {
            addedAtStart = 1;
            rightStations.InsertAt(0, increasing ? RI.GetMin() : RI.GetMax(), 1);
        }
        double const last = rightStations[rightStations.GetSize() - 1];
        if (last > lo && last < hi)
            rightStations.Add(increasing ? RI.GetMax() : RI.GetMin());
    } else if (!right && P == 1) {
        SWEEP_CHECK(my_single_profile_ends(left, leftStations, addedAtStart));
    }

    // The two rails decide their end stations separately; lists of unequal
    // length cannot pair sections and are refused before the sweeper changes.
    if (right && leftStations.GetSize() != rightStations.GetSize())
        SWEEP_FAIL(1001);

    if (right) {
        // Later steps use one parameter for both rails, as CreateAutomaticSquashPlanes() does when
        // it evaluates the partner rail. The right rail is therefore rebuilt against the left
        // stations; the left goes through the same call with its own stations on both sides.
        double const s = 1e-4 * left->GetNaturalInterval().GetLength();
        GkBSplineCurve* newRight = nullptr;
        long status = right->CreateSyncronizeCurve(context, leftStations, rightStations, s, 0, 0, newRight);
        // The guard is set up before the status is tested, so a curve returned along with a
        // failure is freed as well.
        GkSweepCurveGuard newRightGuard(newRight);
        if (status != 1000)
            SWEEP_FAIL(status);
        if (!newRight)
            SWEEP_FAIL(1006);
        GkBSplineCurve* newLeft = nullptr;
        status = left->CreateSyncronizeCurve(context, leftStations, leftStations, s, 0, 0, newLeft);
        GkSweepCurveGuard newLeftGuard(newLeft);
        if (status != 1000)
            SWEEP_FAIL(status);
        if (!newLeft)
            SWEEP_FAIL(1006);
        // The new curves pass from the temporary guards to the lasting ones; the Reset() calls
        // delete the rails they replace.
        left = newLeft;
        right = newRight;
        newLeftGuard.Release();
        newRightGuard.Release();
        leftGuard.Reset(left);
        rightGuard.Reset(right);
        GkTA<GkBSplineCurve*> pair(0, nullptr, 0);
        pair.Add(left);
        pair.Add(right);
        // With at most two stations there are no profiles in between to tie the rails together, so
        // perpendiculars can do it if divisions are set. Otherwise only the knots are made to
        // agree.
        if (leftStations.GetSize() <= 2 && syncronizeDivisions != 0) {
            GkTA<GkBSplineCurve*> out(0, nullptr, 0);
            CurveListGuard outGuard{&out};
            status = GkBSplineCurve::SyncronizeByPurpendiculars(context, pair, syncronizeDivisions, out);
            if (status != 1000)
                SWEEP_FAIL(status);
            if (out.GetSize() < 2 || !out[0] || !out[1])
                SWEEP_FAIL(1006);
            left = out[0];
            right = out[1];
            // Emptying the list takes both curves away from outGuard before the rail guards become
            // their owners.
            out.SetSize(0);
            leftGuard.Reset(left);
            rightGuard.Reset(right);
        } else {
            GkExtent1d const NI = left->GetNaturalInterval();
            double const ctol = 0.04 * (std::fabs(NI.GetMin()) + std::fabs(NI.GetMax()));
            SWEEP_CHECK(GkBSplineCurve::SyncronizeKnotsOfCurves(pair, ctol, 0.0));
        }
    }

    // From here on the sweeper itself changes. These stations are the ones
    // SetUpInitialParameters() divides later.
    m_sParameters.SetSize(0);
    m_sParameters.Append(leftStations);

    {
        // The profiles need matching knots before they can act as sections of one surface. The
        // spacing scales with the first profile's parameter values: 0.004 for [0, 1].
        GkExtent1d const I0 = sorted[0]->GetNaturalInterval();
        double const spacing = 0.004 * (std::fabs(I0.GetMin()) + std::fabs(I0.GetMax()));
        SWEEP_CHECK(GkBSplineCurve::SyncronizeKnotsOfCurves(sorted, tol / 100.0, spacing));
    }

    unsigned long const last = leftStations.GetSize() - 1;
    for (unsigned long K = 0; K < sorted.GetSize(); ++K) {
        // Stations and profiles differ by one when a rail start was inserted. One profile on {0,
        // 5, 10} with addedAtStart has K = 0 and i = 1, and gets the intervals [0, 5] and [5, 10].
        // A profile at the first or last station gets an interval without length on its outer
        // side.
        unsigned long i = addedAtStart ? K + 1 : K;
        if (i > last)
            i = last;
        unsigned long const prev = i == 0 ? 0 : i - 1;
        unsigned long const next = i == last ? i : i + 1;
        GkSweepProfile* record =
            new GkSweepProfile(sorted[K], leftStations[prev], leftStations[i], leftStations[next]);
        // The record owns the curve now; the null entry keeps sortedGuard from deleting it again.
        sorted[K] = nullptr;
        record->m_dBackwardWeight = bw[K];
        record->m_dForwardWeight = fw[K];
        m_sProfiles.Add(record);
    }

    leftGuard.Release();
    GkSweepRail* leftRail = new GkSweepRail(left, frames[0], up);
    m_sRails.Add(leftRail);
    m_pLeftRail = leftRail;
    if (right) {
        GkSweepRail* rightRail = new GkSweepRail(right, frames.GetSize() > 1 ? frames[1] : 0, up);
        rightGuard.Release();
        m_sRails.Add(rightRail);
        m_pRightRail = rightRail;
    } else {
        // A null right rail is how the later steps recognise a sweep along one rail.
        m_pRightRail = nullptr;
    }
    // Rails from the third on get records and frame types, but take no part in finding stations or
    // in the synchronising above.
    for (unsigned long n = 2; n < rails.GetSize(); ++n)
        m_sRails.Add(new GkSweepRail(my_sweep_copy(context, *rails[n]), frames[n], up));

    // The surfaces are copied because the rail deletes the one it holds, while the caller keeps
    // its own. A second surface without a right rail is ignored.
    for (unsigned long k = 0; k < 2 && k < surfaces.GetSize(); ++k) {
        if (!surfaces[k] || (k == 1 && !m_pRightRail))
            continue;
        GkSurface* copy = nullptr;
        long const status = surfaces[k]->Copy(context, copy);
        if (status != 1000) {
            delete copy;
            SWEEP_FAIL(status);
        }
        (k == 0 ? m_pLeftRail : m_pRightRail)->SetMorphSurface(copy);
    }
    return 1000;
}

// Makes a record for each curve that has a station; curves beyond the stations are ignored. The
// curves are not copied: each record becomes the owner of its curve.
long GkSurfaceSweeper::CreateProfiles(const GkContext&, const GkTA<GkBSplineCurve*>& curves, const GkExtent1d& range,
                                      const GkTA<double>& stations, const GkTA<double>* backwardWeights,
                                      const GkTA<double>* forwardWeights)
{
    unsigned long const n = curves.GetSize();
    for (unsigned long i = 0; i < n && i < stations.GetSize(); ++i) {
        // Neighbouring stations bound the intervals, and the range closes the two ends. With range
        // [0, 10] and stations {2, 6}, the first record gets [0, 2] and [2, 6], the second [2, 6]
        // and [6, 10].
        double const prev = i == 0 ? range.GetMin() : stations[i - 1];
        double const next = i + 1 >= stations.GetSize() || i + 1 >= n ? range.GetMax() : stations[i + 1];
        GkSweepProfile* record = new GkSweepProfile(curves[i], prev, stations[i], next);
        if (backwardWeights && i < backwardWeights->GetSize())
            record->m_dBackwardWeight = (*backwardWeights)[i];
        if (forwardWeights && i < forwardWeights->GetSize())
            record->m_dForwardWeight = (*forwardWeights)[i];
        m_sProfiles.Add(record);
    }
    return 1000;
}

// Builds rail records that take over the given curves and surfaces without copying them.
// m_pLeftRail and m_pRightRail are not set here.
long GkSurfaceSweeper::CreateRails(const GkContext&, const GkTA<GkBSplineCurve*>& curves,
                                   const GkTA<GkSurface*>& surfaces, const GkExtent1d& range,
                                   const GkTA<double>& stations, unsigned long frameType, const GkVector3d& up,
                                   const GkTA<unsigned long>& morphTypes,
                                   const GkTA<unsigned long>& morphControlPoints, const GkTA<unsigned long>& fallOffs,
                                   const GkTA<double>& strengths, const GkTA<unsigned long>& railUsages)
{
    // The length of railUsages governs the other four lists, which must be at least as long
    // because they are read with the same index. If it is empty, the rails keep the defaults of
    // their constructor.
    unsigned long const h0 = railUsages.GetSize();
    if (h0 != 0 && (morphTypes.GetSize() < h0 || morphControlPoints.GetSize() < h0 || fallOffs.GetSize() < h0 ||
                    strengths.GetSize() < h0))
        SWEEP_FAIL(1001);
    unsigned long const n = curves.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        GkSweepRail* rail = new GkSweepRail(curves[i], frameType, up);
        if (i < surfaces.GetSize() && surfaces[i])
            rail->SetMorphSurface(surfaces[i]);
        if (h0) {
            // The settings repeat in a cycle: two sets for five rails are used in the order 0, 1,
            // 0, 1, 0.
            unsigned long const h = i % h0;
            rail->SetMorphType(morphTypes[h]);
            rail->SetNumMorphControlPoints(morphControlPoints[h]);
            rail->SetMorphFallOff((int)fallOffs[h]);
            rail->SetMorphStrength(strengths[h]);
            rail->SetRailUsage(railUsages[h]);
        }
        if (i < stations.GetSize()) {
            double const prev = i == 0 ? range.GetMin() : stations[i - 1];
            double const next = i + 1 >= stations.GetSize() || i + 1 >= n ? range.GetMax() : stations[i + 1];
            rail->SetProfileIntervals(GkExtent1d(prev, stations[i]), GkExtent1d(stations[i], next));
        }
        m_sRails.Add(rail);
    }
    return 1000;
}

// Chooses the stations at which sections are first made, from the profile stations and the
// interpolation mode. `adaptive` is set for modes whose stations are a starting point for
// refinement.
long GkSurfaceSweeper::SetUpInitialParameters(int& adaptive, GkTA<double>& stations)
{
    adaptive = 0;
    stations.SetSize(0);
    unsigned long const m = m_sParameters.GetSize();
    GkTA<double> const& S = m_sParameters;
    // The cast turns a negative mode into a large number, so one comparison rejects both sides. No
    // parameters or an unknown mode yields an empty list and still success.
    if (m == 0 || (unsigned long)surfaceInterpolation > 4)
        return 1000;
    switch (surfaceInterpolation) {
    case GK_SURFACE_INTERPOLATION_DEFAULT:
    case GK_SURFACE_INTERPOLATION_GRADED:
        stations.Add(S[0]);
        for (unsigned long j = 1; j < m; ++j) {
            // Two inner stations at the thirds of each span: {0, 3, 9} becomes 0, 1, 2, 3, 5, 7,
            // 9.
            double const a = S[j - 1], b = S[j];
            stations.Add(a + (b - a) / 3.0);
            stations.Add(a + 2.0 * (b - a) / 3.0);
            stations.Add(b);
        }
        adaptive = 1;
        break;
    case GK_SURFACE_INTERPOLATION_UNIFORM: {
        // Two profile stations with one step would leave just the two ends, so the steps are
        // raised to 3; {0, 6} then gives 0, 2, 4, 6. The member itself changes and keeps the new
        // value.
        if (m * (unsigned long)numberRailSteps <= 2)
            numberRailSteps = 3;
        unsigned long const r = numberRailSteps;
        stations.Add(S[0]);
        for (unsigned long j = 1; j < m; ++j) {
            double const a = S[j - 1], b = S[j];
            for (unsigned long k = 1; k < r; ++k)
                stations.Add(a + (b - a) * (double)k / (double)r);
            stations.Add(b);
        }
        break;
    }
    default: {
        if (!m_pLeftRail || !m_pLeftRail->Get3DCurve())
            SWEEP_FAIL(1001);
        // Each knot value once: a repeated station would give the skin two
        // sections at one parameter, which it cannot interpolate.
        GkTA<double> knots(0, nullptr, 0);
        SWEEP_CHECK(m_pLeftRail->Get3DCurve()->GetKnots(knots, nullptr));
        for (unsigned long k = 0; k < knots.GetSize(); ++k) {
            if (knots[k] < S[0] || knots[k] > S[m - 1])
                continue;
            stations.Add(knots[k]);
        }
        // A single span is filled up to four stations. The two-thirds point goes in first, and the
        // one-third point is then inserted before it: {0, 3} becomes {0, 1, 2, 3}.
        if (stations.GetSize() == 2) {
            double const a = stations[0], b = stations[1];
            stations.InsertAt(1, a + 2.0 * (b - a) / 3.0, 1);
            stations.InsertAt(1, a + (b - a) / 3.0, 1);
        }
        // Three stations become four by halving the first span: {0, 4, 10} becomes {0, 2, 4, 10}.
        if (stations.GetSize() == 3)
            stations.InsertAt(1, 0.5 * (stations[0] + stations[1]), 1);
        adaptive = surfaceInterpolation == GK_SURFACE_INTERPOLATION_KNOTS_REFINED;
        break;
    }
    }
    return 1000;
}

// Raises each curve in place to at least the given degree and control point count; curves already
// beyond either are not reduced. The degree comes first because raising it adds control points,
// which may make knot insertion needless.
long GkSurfaceSweeper::FixDegreeKnotsOfCurves(unsigned long degree, unsigned long controlPoints,
                                              GkTA<GkBSplineCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        GkBSplineCurve* c = curves[i];
        if (!c)
            SWEEP_FAIL(1006);
        if (c->GetDegree() < degree)
            SWEEP_CHECK(c->RaiseDegree(degree));
        while (c->GetNumberControlPoints() < controlPoints) {
            GkTA<double> knots(0, nullptr, 0);
            SWEEP_CHECK(c->GetKnots(knots, nullptr));
            if (knots.GetSize() < 2)
                SWEEP_FAIL(1001);
            // Finds the widest span, the first one on a tie. For knots {0, 1, 4} that is [1, 4],
            // so the new knot goes to 2.5. Each single knot adds one control point, which brings
            // the loop to its end.
            unsigned long widest = 1;
            for (unsigned long k = 2; k < knots.GetSize(); ++k)
                if (knots[k] - knots[k - 1] > knots[widest] - knots[widest - 1])
                    widest = k;
            SWEEP_CHECK(c->InsertOneKnot(0.5 * (knots[widest - 1] + knots[widest]), 1));
        }
    }
    return 1000;
}

// Gives the profiles enough freedom for the highest morph type in use, and does nothing for type
// 0. It alters the curves held by the records, so it must run after the profiles are set up.
long GkSurfaceSweeper::FixProfileDegreeKnots(unsigned long maxMorph)
{
    if (maxMorph == 0)
        return 1000;
    // Types 1 to 3 need degree 3 and 4 control points, types 4 and 5 need degree 5 and 6 points,
    // and higher ones degree 7 and 8 points. The count is the degree plus one, the least a curve
    // of that degree can have.
    unsigned long degree = 3, count = 4;
    if (maxMorph >= 6) {
        degree = 7;
        count = 8;
    } else if (maxMorph >= 4) {
        degree = 5;
        count = 6;
    }
    GkTA<GkBSplineCurve*> curves(0, nullptr, 0);
    for (unsigned long i = 0; i < m_sProfiles.GetSize(); ++i)
        if (m_sProfiles[i] && m_sProfiles[i]->m_pCurve)
            curves.Add(m_sProfiles[i]->m_pCurve);
    if (curves.GetSize() == 0)
        return 1000;
    SWEEP_CHECK(FixDegreeKnotsOfCurves(degree, count, curves));
    // Knots may have been inserted at different places in different profiles, so they are made to
    // agree again.
    GkExtent1d const I0 = curves[0]->GetNaturalInterval();
    SWEEP_CHECK(GkBSplineCurve::SyncronizeKnotsOfCurves(curves, 1e-10,
                                                        0.04 * (std::fabs(I0.GetMin()) + std::fabs(I0.GetMax()))));
    return 1000;
}

// ---- squash planes --------------------------------------------------------------------

long GkSurfaceSweeper::AddSquashPlane(const GkAxis2Placement& placement, double distance1, double distance2,
                                      unsigned long squashType)
{
    m_sSquashPlanes.Add(new GkSquashPlane(placement, distance1, distance2, squashType));
    return 1000;
}

// Places a squash plane on each rail wherever the curvature analysis reports a value below the
// threshold. The profiles and the left rail must be set up first; a missing right rail is skipped.
long GkSurfaceSweeper::CreateAutomaticSquashPlanes(double threshold, double distance, unsigned long squashType)
{
    // R becomes the largest bounding sphere radius of the profiles. It scales the analysis
    // tolerance and is stored as the second distance of each plane.
    double R = 0.0;
    for (unsigned long i = 0; i < m_sProfiles.GetSize(); ++i) {
        GkBSplineCurve const* c = m_sProfiles[i] ? m_sProfiles[i]->m_pCurve : nullptr;
        if (!c)
            continue;
        GkExtent3d box;
        SWEEP_CHECK(c->CalculateBoundingBox(c->GetNaturalInterval(), &box, nullptr));
        GkVector3d centre;
        double radius = 0.0;
        box.ComputeSphereBound(centre, radius);
        if (radius > R)
            R = radius;
    }
    if (!m_pLeftRail)
        SWEEP_FAIL(1001);
    for (int side = 0; side < 2; ++side) {
        GkSweepRail const* rail = side == 0 ? m_pLeftRail : m_pRightRail;
        GkSweepRail const* partner = side == 0 ? m_pRightRail : m_pLeftRail;
        if (!rail)
            continue;
        GkBSplineCurve const* C = rail->Get3DCurve();
        if (!C)
            SWEEP_FAIL(1006);
        GkBSplineCurve const* Q = partner ? partner->Get3DCurve() : nullptr;
        if (partner && !Q)
            SWEEP_FAIL(1006);
        GkSolutionArray sols;
        SWEEP_CHECK(C->GlobalPropertyAnalysis(C->GetNaturalInterval(), GK_CURVE_PROPERTY_CURVATURE_MAXIMUM, nullptr,
                                              nullptr, R * 1e-5, sols));
        for (unsigned long k = 0; k < sols.GetSize(); ++k) {
            if (!(sols[k].m_sStart.m_dValue < threshold))
                continue;
            double const t = sols[k].m_sStart[0];
            GkVector3d v[2];
            SWEEP_CHECK(C->Evaluate(t, 1, 0, v));
            GkVector3d T = v[1];
            if (Q) {
                GkVector3d q;
                SWEEP_CHECK(Q->EvaluatePoint(t, q));
                GkVector3d const chord = q - v[0];
                // The double cross product keeps the part of the tangent at right angles to the
                // chord, so the plane holds the chord between the rails. With chord (2, 0, 0) and
                // T (1, 1, 0) the result is (0, 4, 0). The partner point is taken at the same t,
                // which relies on the rails being synchronised.
                T = (chord * T) * chord;
            }
            GkVector3d z, x, y;
            SWEEP_CHECK(T.MakeUnitOrthoVectors(nullptr, z, x, y));
            GkAxis2Placement placement;
            SWEEP_CHECK(placement.SetCanonical(v[0], x, y));
            SWEEP_CHECK(AddSquashPlane(placement, distance, R, squashType));
        }
    }
    return 1000;
}

// Pulls control points that lie across a squash plane back onto it, changing the sections in
// place. Planes are applied one after another, each to the points as the previous one left them.
// Null sections are skipped.
long GkSurfaceSweeper::SquashPlaneMorph(GkTA<GkBSplineCurve*>& sections)
{
    int const twoRails = m_pRightRail != nullptr;
    for (unsigned long c = 0; c < sections.GetSize(); ++c) {
        GkBSplineCurve* curve = sections[c];
        if (!curve)
            continue;
        // Points are read in Euclidean form, so plane distances are true positions even for
        // rational curves; each weight is written back unchanged.
        GkControlPointFormType const form = curve->IsRational() ? GK_POINT_FORM_EUCLIDEAN_WEIGHT : GK_POINT_FORM_EUCLIDEAN;
        for (unsigned long q = 0; q < m_sSquashPlanes.GetSize(); ++q) {
            GkSquashPlane const* plane = m_sSquashPlanes[q];
            GkVector3d const N = plane->m_placement.GetZAxis();
            double const offset = N.Dot(plane->m_placement.GetOrigin());
            unsigned long const n = curve->GetNumberControlPoints();
            if (n < 2)
                continue;
            GkVector3d P0, Pn;
            double w = 1.0;
            SWEEP_CHECK(curve->GetControlPoint(form, 0, P0, w));
            SWEEP_CHECK(curve->GetControlPoint(form, n - 1, Pn, w));
            // Signed distances of the two end points from the plane; the sign tells the side. They
            // are read again for each plane, because with one rail an earlier plane may have moved
            // the last point.
            double const s0 = N.Dot(P0) - offset, sn = N.Dot(Pn) - offset;
            // Points on a rail must stay put or the surface would leave it: the first one always,
            // the last one only when there is a right rail.
            unsigned long const end = twoRails ? n - 1 : n;
            for (unsigned long k = 1; k < end; ++k) {
                GkVector3d P;
                SWEEP_CHECK(curve->GetControlPoint(form, k, P, w));
                double const sk = N.Dot(P) - offset;
                GkVector3d moved = P;
                int project = 0, slide = 0;
                // When the two rail points lie on opposite sides, neither side can be called the
                // right one, so all inner points are flattened onto the plane.
                if (twoRails && s0 * sn < 0.0) {
                    project = 1;
                } else if (!(sk * s0 > 0.0)) {
                    // Reached by points not strictly on the first point's side, including those on
                    // the plane, and by all points when the first one lies in the plane. Type 1
                    // and single-rail sections project, type 0 slides, and other types leave the
                    // point alone.
                    if (!twoRails || plane->m_lSquashType == 1)
                        project = 1;
                    else if (plane->m_lSquashType == 0)
                        slide = 1;
                }
                if (project) {
                    moved = P - sk * N;
                } else if (slide) {
                    GkVector3d const chord = Pn - P0;
                    double const cc = chord.LengthSquared();
                    // The point is left as it is when the slide has no direction: ends that
                    // coincide here, and below a point on the chord or a path parallel to the
                    // plane. Each would lead to a division by nearly zero.
                    if (cc < 1e-24)
                        continue;
                    GkVector3d const foot = P0 + ((P - P0).Dot(chord) / cc) * chord;
                    GkVector3d const dir = P - foot;
                    double const dn = N.Dot(dir);
                    if (dir.LengthSquared() < 1e-24 || std::fabs(dn) < 1e-24)
                        continue;
                    // Slides the point along its perpendicular to the chord until it meets the
                    // plane. For the plane z = 1, ends (0, 0, 0) and (4, 0, 0) and the point (2,
                    // 1, 2), the foot is (2, 0, 0), s is 0.5 and the result (2, 0.5, 1).
                    // Projection would give (2, 1, 1), so sliding also draws the point in towards
                    // the chord.
                    double const s = (offset - N.Dot(foot)) / dn;
                    moved = foot + s * dir;
                } else {
                    continue;
                }
                SWEEP_CHECK(curve->SetControlPoint(form, k, moved, w));
            }
        }
    }
    return 1000;
}
