#ifndef GKSURFACEPOINTPROBEINTERNAL_H
#define GKSURFACEPOINTPROBEINTERNAL_H

// Point searches on one surface for a caller that asks many times but only
// about a few places of it (a surface checked against the curves it should
// hold): the search tree is subdivided only where the searches go, instead
// of over the whole surface before the first. The answers are those of the
// surface's own GlobalPointSolve (operation 0, the best answer) and
// SimpleCoincidenceChecker, bit for bit, and those of its operation 3 (the
// nearest points) with the surface's own cache set as the point drops of
// the fillets set it (no trims, boundary curves solved). The surface must
// outlive the probe and not change while it is used, and the solutions'
// node pointers last only as long as the probe.

#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "GkVector3d.h"

class GkCurve;
class GkSurface;
class GkSurfaceCache;

class GkSurfacePointProbe {
public:
    explicit GkSurfacePointProbe(const GkSurface& surface);
    ~GkSurfacePointProbe();
    GkSurfacePointProbe(const GkSurfacePointProbe&) = delete;
    GkSurfacePointProbe& operator=(const GkSurfacePointProbe&) = delete;

    long GlobalPointSolve(const GkExtent2d& domain, const GkVector3d& point, double accuracy,
                          GkSolutionArray& solutions);
    // Whether the probe's own tree answers operation 3 at the point (if
    // not, the surface's search does); solutions is left empty.
    int Defers(const GkExtent2d& domain, const GkVector3d& point, double accuracy, GkSolutionArray& solutions);
    long NearestPointSolve(const GkExtent2d& domain, const GkVector3d& point, double accuracy,
                           GkSolutionArray& solutions);
    long SimpleCoincidenceChecker(const GkExtent2d& uvDomain, const GkCurve& curve, const GkExtent1d& interval,
                                  double tolerance, int& onSurface, GkSolution& range);

private:
    // Whether the surface's own search answers operation op; if not, the
    // deferred tree is made.
    int my_own_search(const GkExtent2d& domain, unsigned long op, const GkVector3d& point, double accuracy,
                      long requested, GkSolutionArray& solutions);

    const GkSurface& m_rSurface;
    GkSurfaceCache* m_pCache; // the deferred tree's, made on first use
    int m_bOwnSearch;         // set once the surface's own search must answer
};

#endif
