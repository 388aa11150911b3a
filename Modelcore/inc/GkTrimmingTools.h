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

class GkBrep;
class GkBSplineCurve;
class GkContext;
class GkEdgeuse;
class GkFace;
class GkLoop;
class GkSurface;
class GkVector2d;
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

    // Cuts a face along the seams of its closed surface; the new faces join
    // the face's B-rep and are listed.
    static long SplitAtSeams(GkContext const& context, double tolerance, GkFace* face, GkTA<GkFace*>& pieces,
                             int alsoAtMiddle);
};

#endif
