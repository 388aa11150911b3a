#ifndef GK_SURFACE_CROSSINGS_KEPT_H
#define GK_SURFACE_CROSSINGS_KEPT_H

// Crossings of curves with surfaces kept over a run of boolean merges.

#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

class GkBSplineCurve;
class GkCurve;
class GkObject;
class GkSurface;

// While one lives, GkSurface::GlobalCurveIntersect on this thread keeps the
// crossings it finds of a plain B-spline curve (no analytic kind of curve)
// with a surface for which no face cache is held, and a later call asking
// the same (the very surface, still with the same owner; a curve whose record
// holds the same degree, control points and knots to the bit, of the same
// knot type and form; domain, interval and tolerance to the bit) takes the
// crossings kept instead of solving again. The answer reads nothing but the
// surface, the search trees made from it and from the curve alone, and what
// it is asked; an edit or the end of the surface drops what is kept for it.
// Only a call that succeeded without a report is kept, and one is taken only
// while no solve budget and no GkLocalSolvePoint scope is live on the thread.
// An offset merges its pieces one after the other into the accumulated
// solid, and the corner pieces bring copies of edges already crossed with
// the same surfaces.
class GkSurfaceCrossingsKept {
public:
    GkSurfaceCrossingsKept();
    ~GkSurfaceCrossingsKept();
    GkSurfaceCrossingsKept(const GkSurfaceCrossingsKept&) = delete;
    GkSurfaceCrossingsKept& operator=(const GkSurfaceCrossingsKept&) = delete;
    // The innermost live scope on this thread, or null.
    static GkSurfaceCrossingsKept* Current();
    // Drops what every live scope on this thread keeps for the surface.
    static void Forget(const GkSurface* surface);
    // Whether the same call is kept and may be taken now; the solutions are
    // set to its answer if so.
    int Find(const GkSurface* surface, const GkExtent2d& domain, const GkCurve& curve, const GkExtent1d& interval,
             double tolerance, GkSolutionArray& solutions) const;
    void Hold(const GkSurface* surface, const GkExtent2d& domain, const GkCurve& curve, const GkExtent1d& interval,
              double tolerance, const GkSolutionArray& solutions);

private:
    struct Kept {
        const GkSurface* surface;
        const GkObject* owner;
        GkExtent2d domain;
        GkExtent1d interval;
        double tolerance;
        std::vector<double> curve; // the curve's record, flattened
        std::vector<GkSolution> solutions;
    };
    GkSurfaceCrossingsKept* m_pOuter;
    // In the order held; one forgotten is emptied where it stands, so that
    // the places filed for the other surfaces stay theirs.
    std::vector<Kept> m_aKept;
    // Each surface's places, in the order held: a question about a surface
    // reads its own calls only, and one never kept reads nothing, where the
    // whole run's calls of every surface were read through.
    std::unordered_map<const GkSurface*, std::vector<std::size_t>> m_Held;
};

#endif
