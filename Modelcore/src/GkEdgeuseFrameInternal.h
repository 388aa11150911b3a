// The edgeuse frame for callers stepping along an edge.
#pragma once

#include "GkEdgeuse.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

class GkCurve;
class GkExtent1d;

// EvaluateBinormal at t for a caller that already knows a UV near t (the
// previous step's): an edgeuse without a trim curve finds its point on the
// surface by a local solve from there before it falls back to the
// whole-surface solve.
long gkeu_EvaluateBinormalNear(const GkEdgeuse& use, double t, const GkVector2d& seed, GkVector3d& point,
                               GkVector3d& binormal, GkVector3d* tangent, GkVector2d* uv);

// EvaluateBinormal for two uses of one edge at one parameter (a use and its
// radial, say): the edge's curve is evaluated for the first and its point
// and derivative kept for the second, which answers as its own
// EvaluateBinormal would, status and reports included. The keep is good
// for its edge as it is: another edge or parameter evaluates afresh.
struct gkeu_EdgePointKeep {
    const GkEdge* edge = nullptr;
    double t = 0.0;
    GkVector3d point, derivative;
};
long gkeu_EvaluateBinormalKeep(const GkEdgeuse& use, double t, int noTrimCurves, gkeu_EdgePointKeep& keep,
                               GkVector3d& point, GkVector3d& binormal, GkVector3d* tangent, GkVector3d* normal);
long gkeu_EvaluateBinormalKept(const GkEdgeuse& use, double t, int noTrimCurves, const gkeu_EdgePointKeep& keep,
                               GkVector3d& point, GkVector3d& binormal, GkVector3d* tangent, GkVector3d* normal);

// EvaluateBinormal(t, 0, point, binormal, tangent, nullptr, uv), status and
// reports included, handing back as well the edge curve's point and first
// derivative at t as its side-1 evaluation gave them (known 0 where the
// derivative vanished there and the frame took one from nearby).
struct gkeu_EdgeDerivative {
    int known = 0;
    GkVector3d point, derivative;
};
long gkeu_EvaluateBinormalWithEdge(const GkEdgeuse& use, double t, GkVector3d& point, GkVector3d& binormal,
                                   GkVector3d* tangent, GkVector2d* uv, gkeu_EdgeDerivative& edge);

// While one lives on a thread, the whole-surface solves that place an edge's
// point on its face's surface are kept and answered again for the same
// surface, domain, point and tolerance: the uses of one edge around a vertex
// (both sides of a seam) solve the same point. Only for a span in which no
// surface changes, such as one classification; scopes nest.
class gkeu_SurfaceFootScope {
public:
    gkeu_SurfaceFootScope();
    ~gkeu_SurfaceFootScope();
    gkeu_SurfaceFootScope(const gkeu_SurfaceFootScope&) = delete;
    gkeu_SurfaceFootScope& operator=(const gkeu_SurfaceFootScope&) = delete;

private:
    bool m_bOwner;
};

// The frames kept by the live gkeu_FrameScope of a thread.
class gkeu_KeptFrames;

// The thread's kept frames; null when no gkeu_FrameScope lives on it. Asked
// once by a caller that works out several frames.
gkeu_KeptFrames* gkeu_LiveFrames();

// EvaluateBinormal(t, 0, ...) without a seed, gkeu_EvaluateBinormalNear with
// one, answered again from the kept frames for the same ask.
long gkeu_EvaluateFrame(gkeu_KeptFrames& kept, const GkEdgeuse& use, double t, const GkVector2d* seed,
                        GkVector3d& point, GkVector3d& binormal, GkVector3d* tangent, GkVector3d* normal,
                        GkVector2d* uv);

// curve.EuclidianStepOff(interval, t, direction, distance, relative, left,
// end), answered again from the kept frames' scope for the same curve object
// and the same ask bit for bit. The sector tests of the several curves asked
// from one corner step the corner's edge curves by the same chords from the
// same points. A curve on a surface is never kept: such a curve is made on
// the stack for one test, and another may take its place.
long gkeu_StepOff(gkeu_KeptFrames& kept, const GkCurve& curve, const GkExtent1d& interval, double t,
                  GkOrTy direction, double distance, double relative, int& left, double& end);

// While one lives on a thread, the frames gkeu_EvaluateFrame works out are
// kept and answered again for the same edgeuse, parameter, seed and ask, its
// trim curve, edge curve, faceuse, surface, edge tolerance and face domain
// unchanged; a frame whose working out reported anything is not kept. Only
// for a span that changes no geometry in place, such as the sector tests of
// both ends of one piece; scopes nest.
class gkeu_FrameScope {
public:
    gkeu_FrameScope();
    ~gkeu_FrameScope();
    gkeu_FrameScope(const gkeu_FrameScope&) = delete;
    gkeu_FrameScope& operator=(const gkeu_FrameScope&) = delete;

private:
    bool m_bOwner;
};

// use.NormalizedEvaluate(t, 1, point, nullptr), status and reports as its,
// for a caller that holds the use's trim curve (trim == use.GetUVTrimCurve(),
// not null) and the curve's natural interval: a walk that meets each use at
// both ends reads them once.
long gkeu_NormalizedUVPoint(const GkEdgeuse& use, const GkBSplineCurve& trim, const GkExtent1d& range, double t,
                            GkVector3d& point);

// use.NormalizedEvaluate(0.0, 1, start, nullptr) and then, when that
// succeeded, use.NormalizedEvaluate(1.0, 1, end, nullptr): the ends of the
// use's trim curve in its direction, status and reports as theirs.
long gkeu_NormalizedUVEnds(const GkEdgeuse& use, GkVector3d& start, GkVector3d& end);
