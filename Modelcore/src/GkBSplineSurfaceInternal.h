#ifndef GKBSPLINESURFACEINTERNAL_H
#define GKBSPLINESURFACEINTERNAL_H

// Helpers between the B-spline surface's evaluator and the algorithms that
// call it many times on the same surfaces. Nothing here is part of the
// kernel's interface.

#include "GkBSplineSurface.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

class GkSurface;
class GkBSplineSurface;
class GkContext;
class GkExtent2d;
struct curve;

// The checks and the cut of GkBSplineSurface::CreateIsoParametricCurve (the
// value snapped onto the range within 1e-6, the failures reported as it
// reports them), into record: a null record is allocated for the direction
// (and left to the caller, filled or not); a given one must have been
// allocated for the same surface and direction.
long gkbsurf_CutIsoRecord(const GkBSplineSurface& surface, const GkContext& context, long direction, double value,
                          const GkExtent2d* domain, curve*& record);

// GkBSplineSurface::CreateCanonical of the arguments followed by SwapUV of the
// made surface, without making the surface that is turned over: the same
// record, form and knot type come out, for one surface made instead of two.
long gkbsurf_CreateCanonicalSwapped(const GkContext& context, unsigned long uDegree, unsigned long vDegree,
                                    const GkTA<GkVector3d>& points, GkBSplineSurfaceForm form,
                                    const GkTA<unsigned long>& uMultiplicities,
                                    const GkTA<unsigned long>& vMultiplicities, const GkTA<double>& uKnots,
                                    const GkTA<double>& vKnots, GkKnotType knotType, const GkTA<double>* weights,
                                    const GkExtent2d* domain, GkBSplineSurface*& result);

// The scale check of GkBSplineSurface::Evaluate takes the first derivatives at
// the centre of the natural domain whenever the derivatives at the point are
// of very different sizes: on an unbounded cylinder or cone that is every
// evaluation, and the second evaluation costs as much as the first. While a
// scope lives on a thread, the centre derivatives of the (at most two)
// surfaces it names are evaluated once and reused by that thread's later
// checks. The surfaces must stay unchanged and alive while it lives; an entry
// is taken again when the surface's record or its centre has changed.
// Scopes nest; a surface is looked up in every live scope, innermost first.
class GkCentreDerivativesScope {
public:
    GkCentreDerivativesScope(const GkSurface* first, const GkSurface* second);
    ~GkCentreDerivativesScope();
    GkCentreDerivativesScope(const GkCentreDerivativesScope&) = delete;
    GkCentreDerivativesScope& operator=(const GkCentreDerivativesScope&) = delete;

    struct Entry {
        const GkSurface* surface;
        const void* record; // the surface's record when the derivatives were taken
        GkVector2d centre;
        int known;
        GkVector3d derivatives[4];
    };
    // The entry of the surface in the live scopes of this thread, or null.
    static Entry* Find(const GkSurface* surface);

private:
    Entry m_aEntries[2];
    GkCentreDerivativesScope* m_pOuter;
};

#endif
