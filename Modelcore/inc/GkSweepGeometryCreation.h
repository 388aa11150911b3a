#ifndef GKSWEEPGEOMETRYCREATION_H
#define GKSWEEPGEOMETRYCREATION_H

// The geometry strategy of the topology sweeper. The sweeper never computes
// geometry: every point, curve and surface of a swept result comes from one
// of these. "Higher" is what a moving element traces (a vertex a curve, an
// edge a surface with its loop), "same" its image at the end of one step.
// Every curve and surface handed out is new, made in the given context, and
// belongs to the caller; the strategy keeps no reference to it.

#include "GkCurve.h"

class GkBSplineCurve;
class GkContext;
class GkEdge;
class GkFace;
class GkSurface;
class GkVector3d;
class GkVertex;
template <class T> class GkTA;

class GkSweepGeometryCreation {
public:
    GkSweepGeometryCreation();
    virtual ~GkSweepGeometryCreation();

    // The curve a vertex traces over one step; a null curve with 1000 means
    // the vertex does not move. tolerance: for the new edge and its end vertex.
    virtual long VertexSweepHigher(GkContext const& context, GkVertex const* vertex, GkCurve*& curve,
                                   double& tolerance) const;
    // Where a vertex lands after one step, with the tolerance of the vertex made there.
    virtual long VertexSweepSame(GkVertex const* vertex, GkVector3d& point, double& tolerance) const;
    // The face an edge traces: its surface and its single loop (curves in
    // loop order, 1 along / 2 against, UV lines or none). The four named curves
    // point into the loop list (or are null). A null surface with 1000 means
    // the edge traces no face.
    virtual long EdgeSweepHigher(GkContext const& context, GkEdge const* edge, GkSurface*& surface,
                                 double& surfaceTolerance, GkCurve*& profileCurve, double& profileTolerance,
                                 GkCurve*& imageCurve, double& imageTolerance, GkCurve*& startSideCurve,
                                 double& startSideTolerance, GkCurve*& endSideCurve, double& endSideTolerance,
                                 GkTA<GkCurve*>& loopCurves, GkTA<GkBSplineCurve*>& loopUVCurves,
                                 GkTA<GkOrTy>& loopOrientations, GkVector3d& normal) const;
    // The edge's geometry over its interval, moved to the end of the step.
    virtual long EdgeSweepSame(GkContext const& context, GkEdge const* edge, GkCurve*& curve,
                               double& tolerance) const;
    // The face's surface moved to the end of the step.
    virtual long FaceSweepSame(GkContext const& context, GkFace const* face, GkSurface*& surface,
                               double& tolerance) const;
    // closed = 1 when after this many steps (counted from 1) the profile is back
    // at its start; 1001 when this many steps overrun the sweep.
    virtual long IsSweepClosed(unsigned long steps, int& closed) const;

    int GetCreateAnalyticSurfaces() const { return m_bCreateAnalyticSurfaces; }

protected:
    // A surface built as a B-spline sweep is handed out as its analytic-form copy.
    int m_bCreateAnalyticSurfaces;
};

#endif
