#ifndef GKRAYTRACER_H
#define GKRAYTRACER_H

// Fires rays at a set of B-reps and polygon B-reps and reports the nearest
// hit. This form has no voxel grid: every ray is tested against every face,
// which answers truly but slowly; the box it reports is the union of the
// targets' boxes grown by a hundredth of its diagonal.

#include "GkExtent3d.h"
#include "GkObject.h"
#include "GkTArray.h"
#include "GkVector3d.h"

class GkBrep;
class GkContext;
class GkPolyBrep;
class GkSolution;
class GkSolutionArray;

class GkRayTracer : public GkObject {
public:
    virtual ~GkRayTracer();

    // The tracer over the targets (borrowed: they must outlive it); the
    // caller owns it. The direction and option shape the grid, which this
    // form does not build.
    static long CreateRayTracer(GkContext const& context, GkTA<GkBrep*> const& breps,
                                GkTA<GkPolyBrep*> const& polyBreps, GkVector3d const& direction, int option,
                                GkRayTracer*& tracer);

    GkExtent3d GetBoundingBox() const { return m_sBox; }

    // The nearest hit along the unit direction within the maximum distance:
    // hit 1 and the solution's end value the distance, its parameters 3 to 5
    // the point; hit 0 otherwise. The array is scratch room.
    long FireRay(GkVector3d const& start, GkVector3d const& direction, double maxDistance, int& hit,
                 GkSolution& solution, GkSolutionArray& scratch) const;

private:
    GkRayTracer(GkContext const& context, GkTA<GkBrep*> const& breps, GkTA<GkPolyBrep*> const& polyBreps);
    GkRayTracer(GkRayTracer const&) = delete;
    GkRayTracer& operator=(GkRayTracer const&) = delete;

    GkTA<GkBrep*> m_sBreps;
    GkTA<GkPolyBrep*> m_sPolyBreps;
    GkExtent3d m_sBox;
};

#endif
