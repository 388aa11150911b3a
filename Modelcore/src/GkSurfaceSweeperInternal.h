#ifndef GKSURFACESWEEPERINTERNAL_H
#define GKSURFACESWEEPERINTERNAL_H

// Shared by the sources of the sweep-surface family: its reports name the
// family, and its working copies are released by small guards.

#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <vector>

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkSurfaceSweeper;
class GkExtent1d;

#define GKSWEEP_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkSurfaceSweeper", (unsigned long)__LINE__, (char const*)0)

// Reports the status and returns it from the calling operation.
#define SWEEP_FAIL(code)        \
    do {                        \
        long const s_ = (code); \
        GKSWEEP_REPORT(s_);     \
        return s_;              \
    } while (0)

// Returns a failing status after reporting it.
#define SWEEP_CHECK(expr)             \
    do {                              \
        long const c_ = (expr);       \
        if (c_ != 1000) {             \
            GKSWEEP_REPORT(c_);       \
            return c_;                \
        }                             \
    } while (0)

// A plain B-spline copy of any B-spline curve (analytic kinds included), so
// that the sweeper may edit its control points; null when the copy fails.
GkBSplineCurve* my_sweep_copy(const GkContext& context, const GkBSplineCurve& curve);

// The normalised position of t in the interval: snapped onto an end within
// 1e-12, clamped to [0, 1]; 0 for an interval of no length.
double my_sweep_fraction(const GkExtent1d& interval, double t);

// The circles of one rail sweep call, kept from one pass to the next. A
// pipe's arc is made from its centre, axes, radius and angles alone, so a
// station whose circle comes out of the very same values again (bit for
// bit) is given the arc the last pass made there instead of a new one.
// Each sweep of a profile in one direction is offered the arcs the last
// such sweep made, in the order it visits the stations. The driver returns
// every swept list once it has copied the sections out: the arcs lent from
// here are kept, any other curve is deleted as before.
class GkSweepArcMemo {
public:
    struct Key {
        GkContext const* context;
        double values[12]; // centre, x axis, y axis, radius, start and end angle
    };
    GkSweepArcMemo() = default;
    ~GkSweepArcMemo();
    GkSweepArcMemo(const GkSweepArcMemo&) = delete;
    GkSweepArcMemo& operator=(const GkSweepArcMemo&) = delete;

    // Starts a sweep of the profile, forward (stations upwards) or not.
    void Begin(void const* profile, int forward);
    // The arc the last sweep made at this station from these values, lent
    // now for the list place at; null if there is none.
    GkBSplineCurve* Take(double station, const Key& key, unsigned long at);
    // An arc this sweep has just made, lent for the list place at.
    void Lend(double station, GkBSplineCurve* arc, const Key& key, unsigned long at);
    // Ends the sweep: the arcs of the last one it did not take are deleted.
    void End();
    // Keeps the lent arcs of the list, deletes its other curves, empties it.
    void Return(GkTA<GkBSplineCurve*>& list);
    // Marks the places of list holding the arc lent for them (lent[at] = 1,
    // lent as long as list); the other places are left as they are.
    void MarkLent(const GkTA<GkBSplineCurve*>& list, std::vector<char>& lent) const;

    // A path's point and first derivative at a parameter, as a pass before
    // found them there (bit for bit the parameter): a station kept from one
    // pass to the next is not evaluated again. False when none is kept.
    bool PathAt(void const* path, void const* curve, double u, GkVector3d& point, GkVector3d& tangent) const;
    void KeepPathAt(void const* path, void const* curve, double u, const GkVector3d& point,
                    const GkVector3d& tangent);
    // Drops the kept path points: a rail curve has been edited.
    void ForgetPaths()
    {
        m_sPaths.clear();
        m_lPathNext = 0;
    }

private:
    struct Entry {
        double station;
        Key key;
        GkBSplineCurve* arc;
        unsigned long at; // its place in the list it is lent to
        int lent;         // else kept here
    };
    struct Sweep {
        void const* profile;
        int forward;
        std::vector<Entry> last; // the last sweep's arcs, in visiting order
        std::vector<Entry> made; // this sweep's so far
        size_t next;             // the first of last not yet passed
    };
    std::vector<Sweep> m_sweeps;
    Sweep* m_pOpen = nullptr;
    // One path's points (a sweep's sections follow one path), in the order
    // of the parameters' bits; another path asked about starts them again.
    struct PathPoint {
        unsigned long long u; // the parameter's bits
        GkVector3d point;
        GkVector3d tangent;
    };
    void const* m_pPath = nullptr;
    void const* m_pPathCurve = nullptr;
    std::vector<PathPoint> m_sPaths;
    // Where the next asking most likely finds its point: a sweep asks in
    // station order.
    mutable size_t m_lPathNext = 0;
};

// While a rail sweep call of a sweeper runs on this thread, the arcs its
// passes made; null for any other sweeper, or outside such a call. A sweep
// started inside the call on another sweeper finds none.
GkSweepArcMemo* my_sweep_arc_memo(const GkSurfaceSweeper* sweeper);

// Makes the memo the sweeper's for as long as the scope lives, and what was
// the thread's before again after it.
class GkSweepArcMemoScope {
public:
    GkSweepArcMemoScope(const GkSurfaceSweeper* sweeper, GkSweepArcMemo* memo);
    ~GkSweepArcMemoScope();
    GkSweepArcMemoScope(const GkSweepArcMemoScope&) = delete;
    GkSweepArcMemoScope& operator=(const GkSweepArcMemoScope&) = delete;

private:
    const GkSurfaceSweeper* m_pSweeper;
    GkSweepArcMemo* m_pMemo;
};

// Deletes one curve when the scope ends unless released.
class GkSweepCurveGuard {
public:
    explicit GkSweepCurveGuard(GkCurve* curve) : m_pCurve(curve) {}
    ~GkSweepCurveGuard();
    GkCurve* Release()
    {
        GkCurve* c = m_pCurve;
        m_pCurve = nullptr;
        return c;
    }
    // Deletes the curve held so far and holds this one.
    void Reset(GkCurve* curve);
    GkSweepCurveGuard(const GkSweepCurveGuard&) = delete;
    GkSweepCurveGuard& operator=(const GkSweepCurveGuard&) = delete;

private:
    GkCurve* m_pCurve;
};

#endif
