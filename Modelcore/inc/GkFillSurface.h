#ifndef GKFILLSURFACE_H
#define GKFILLSURFACE_H

// Fill surfaces: an N-sided hole closed by patches that meet the surfaces
// across its boundaries.

#include "GkBlendSurface.h"
#include "GkTArray.h"

class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkCurve;
class GkSurface;

// The fill of a loop of boundary curves. The first tolerance is the distance
// tolerance of the fill, the second its angle in degrees. The fill owns its
// sections, the UV curves it computed for them and the copies of the
// adjacent surfaces it works on; the boundary curves belong to the caller.
class GkFillSurface : public GkAdvancedSurfacing {
public:
    // The integer has no effect; the gap tolerance is raised to t1.
    GkFillSurface(const GkContext& context, double t1, double t2, double t3, double t4, int, double gapTolerance);
    virtual ~GkFillSurface();

    GkFillSurface(const GkFillSurface&) = delete;
    GkFillSurface& operator=(const GkFillSurface&) = delete;

    // The gap tolerance becomes the first tolerance, or gap when fixGap is
    // set and gap is larger.
    void SetFixGap(int fixGap, double gap);
    // Orders and orients the boundary curves into a closed loop (trimming
    // them where they overshoot their neighbours) with one section each.
    long CreateBoundaries(GkTA<GkCurve*>& curves, GkTA<GkBSplineSurface*>& surfaces, GkTA<int>* continuityFlags);
    // The patches of the loop, owned by the caller.
    long CreateSurfaces(GkTA<GkSurface*>& result);

    // The surfaces that replace surface, its side at the low (lowEnd set) or
    // high end of direction taken by the section (owned by the caller).
    static long ReplaceSurfaceEdge(const GkContext& context, double tolerance, GkBSplineSurface* surface,
                                   GkSurfParamType direction, int lowEnd, GkBlendSection* section,
                                   GkTA<GkSurface*>& result);
    // The pieces of surface with the ends in direction that the sections face
    // replaced by fills; percentages[i] (strictly between 0 and 100) is how
    // much of the parameter range section i replaces.
    static long ReplaceSurfaceEnds(const GkContext& context, double tolerance, GkBSplineSurface* surface,
                                   GkSurfParamType direction, GkTA<GkBlendSection*>& sections,
                                   const GkTA<double>& percentages, GkTA<GkBSplineSurface*>& result);

    const GkTA<GkBlendSection*>& GetSections() const { return m_aSections; }
    const GkTA<GkOrTy>& GetOrientations() const { return m_aOrientations; }
    double GetGapTolerance() const { return m_dGapTolerance; }

private:
    void Clear();

    GkTA<GkBlendSection*> m_aSections;
    GkTA<GkOrTy> m_aOrientations;
    GkTA<int> m_aContinuityFlags;
    const GkContext* m_pContext;
    double m_dGapTolerance;
    GkTA<GkSurface*> m_aSurfaceCopies; // the exchanged copies of the given surfaces
};

#endif
