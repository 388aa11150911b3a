#ifndef GKTRIMMINGTOOLS_H
#define GKTRIMMINGTOOLS_H

// Tools for the parameter-space (UV) trim curves of faces: creating and
// checking them, fixing loop orientation, loop order and tiny UV gaps, and
// small array utilities. The outer loop of a face runs counter-clockwise in
// (u, v) and is listed first; inner loops run clockwise.
//
// Loop descriptions in arrays: counts (one per loop), the curves of all loops
// one loop after the other, and one orientation per curve (1 start to end,
// 2 end to start). The arrays and the curves belong to the caller.

#include "GkTopology.h"

typedef long GkSurfParamType;

class GkBrep;
class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkEdgeuse;
class GkExtent2d;
class GkFace;
class GkLoop;
class GkRegion;
class GkSurface;
class GkVector2d;
class GkVector3d;
template <class T> class GkTA;

class GkTrimmingTools {
public:
    GkTrimmingTools() = delete;

    static long CreateUVTrimCurves(const GkFace* face);
    static long CreateUVTrimCurves(const GkBrep* brep);
    // Also clears the uses of the face's edges in neighbouring faces.
    static void ClearUVTrimCurves(const GkFace* face);
    static void ClearUVTrimCurves(const GkBrep* brep);
    static long RedropUVTrimCurves(GkFace* face);
    static long RedropUVTrimCurves(GkBrep* brep);
    static int AreUVCurvesPresent(const GkLoop* loop);
    static int AreUVCurvesPresent(const GkFace* face);
    static int AreUVCurvesPresent(const GkBrep* brep);

    static long CheckLoop(const GkSurface* surface, const GkLoop* loop, double tolerance);
    static long CheckFace(const GkFace* face, double tolerance);
    static long CheckFaces(const GkTA<GkFace*>& faces, double tolerance);
    static long CheckLoopForMiniHourglass(const GkLoop* loop);

    static long ComputeLoopOrientation(const GkTA<GkBSplineCurve*>& curves, const GkTA<GkOrTy>& orientations,
                                       unsigned long first, unsigned long end, GkOrTy& result);
    static long OrientUVLoops(const GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves,
                              GkTA<GkOrTy>& orientations);
    static long FixTrimLoopOrientation(GkFace* face, GkLoop* loop, int outer, int& changed);
    static long FixTrimLoopOrientation(GkFace* face, unsigned long& count);
    static long FixTrimLoopOrder(GkFace* face, int& changed);
    static long FixTrimLoopTinyParameterSpaceGaps(GkLoop* loop, double tolerance, int& changed);
    static long FixTrimLoopTinyParameterSpaceGaps(GkFace* face, double tolerance, int& changed);

    static long GetEdgeUVExtremes(const GkEdgeuse* edgeuse, GkVector2d& start, double& startWeight, GkVector2d& end,
                                  double& endWeight);
    static long GetEdgeUVExtremes(const GkEdgeuse* edgeuse, GkVector2d& start, GkVector2d& end);

    static double Min(double a, double b);
    static void Swap(double& a, double& b);
    static void Swap(GkVector2d& a, GkVector2d& b);
    static void Swap(GkEdgeuse*& a, GkEdgeuse*& b);
    static void Swap(GkBSplineCurve*& a, GkBSplineCurve*& b);
    static void Swap(GkOrTy& a, GkOrTy& b);
    static void ReverseArray(GkTA<GkBSplineCurve*>& array, unsigned long first, unsigned long end);
    static void ReverseArray(GkTA<GkOrTy>& array, unsigned long first, unsigned long end);
    static void ReverseArray(GkTA<GkEdgeuse*>& array, unsigned long first, unsigned long end);
    static void RotateArray(GkTA<GkEdgeuse*>& array, unsigned long k);

    // ---- seams and iso curves --------------------------------------------------
    // Cuts a face along the seams of its closed surface (and, when asked, along
    // the middle iso curves too); the new faces join the face's B-rep and are
    // listed. The B-rep's editing flag is left on.
    static long SplitAtSeams(GkContext const& context, double tolerance, GkFace* face, GkTA<GkFace*>& pieces,
                             int alsoAtMiddle);
    static long SplitAtSeams(GkContext const& context, double tolerance, GkBrep* brep, GkTA<GkFace*>& pieces,
                             int alsoAtMiddle);
    // smooth is 0 when the surface has a crease; a gap is refused (1001).
    static long SurfaceContinuityCheck(const GkSurface* surface, int& smooth);
    static int IsIsoCurve(const GkBSplineCurve* curve, GkSurfParamType direction, double value, double tolerance);
    static int IsIsoCurve(const GkBSplineCurve* curve, GkSurfParamType& direction, double& value);
    static int IsIsoCurveOnSeam(const GkSurface* surface, const GkBSplineCurve* curve, GkSurfParamType& direction,
                                double& value);
    // Moves the curve's coordinate x in the direction to a + b - x.
    static long MirrorCurve(GkBSplineCurve* curve, GkSurfParamType direction, double a, double b, double unused);
    static long EnsureLastEdgeuseUVCorrect(const GkSurface* surface, GkTA<GkEdgeuse*>& edgeuses, int& uniform);
    static long FixBackwardsOuterLoopOnSeam(GkFace* face, int& changed);
    static long IsCurveOnSurfaceDegenerate(GkBSplineCurve* curve, GkSurface* surface, double tolerance,
                                           int& degenerate);
    static long ApproximateLengthThroughSurface(const GkBSplineCurve* curve, const GkSurface* surface,
                                                unsigned long samples, double& length);

    // ---- trimming surfaces with curves ----------------------------------------
    // The surface and the curves pass to the operation: deleted when it fails
    // before the faces are made, the B-rep's afterwards (degenerate curves are
    // deleted). The plain forms hand over the new B-rep even when trimming
    // then fails.
    static long TrimSurfaceWithModelSpaceCurves(const GkContext& context, GkRegion* region, double tolerance,
                                                const GkTA<unsigned long>& counts, GkTA<GkCurve*>& curves,
                                                const GkTA<GkOrTy>& orientations, const GkTA<GkVector3d>& points,
                                                GkSurface* surface, const GkExtent2d& uvDomain,
                                                GkOrTy faceOrientation, int outerFirst, int findOuter,
                                                int splitAtSeams);
    static long TrimSurfaceWithModelSpaceCurves(const GkContext& context, double tolerance,
                                                const GkTA<unsigned long>& counts, GkTA<GkCurve*>& curves,
                                                const GkTA<GkOrTy>& orientations, const GkTA<GkVector3d>& points,
                                                GkSurface* surface, const GkExtent2d& uvDomain,
                                                GkOrTy faceOrientation, int outerFirst, int findOuter,
                                                int splitAtSeams, GkBrep*& brep);
    static long TrimSurfaceWithParameterSpaceCurves(const GkContext& context, GkRegion* region, double tolerance,
                                                    const GkTA<unsigned long>& counts,
                                                    GkTA<GkBSplineCurve*>& curves, const GkTA<GkOrTy>& orientations,
                                                    const GkTA<GkVector3d>& points, GkSurface* surface,
                                                    const GkExtent2d& uvDomain, GkOrTy faceOrientation,
                                                    int outerFirst, int findOuter);
    static long TrimSurfaceWithParameterSpaceCurves(const GkContext& context, double tolerance,
                                                    const GkTA<unsigned long>& counts,
                                                    GkTA<GkBSplineCurve*>& curves, const GkTA<GkOrTy>& orientations,
                                                    const GkTA<GkVector3d>& points, GkSurface* surface,
                                                    const GkExtent2d& uvDomain, GkOrTy faceOrientation,
                                                    int outerFirst, int findOuter, GkBrep*& brep);
    // Drops the curves whose image on the surface is degenerate (deleted and
    // nulled in curves); the new arrays are appended to.
    static long CopyNonDegenerate(const GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves,
                                  const GkTA<GkOrTy>& orientations, GkSurface* surface, double tolerance,
                                  GkTA<unsigned long>& newCounts, GkTA<GkBSplineCurve*>& newCurves,
                                  GkTA<GkOrTy>& newOrientations);
};

#endif
