#ifndef GKSURFACEINTERSECTOR_H
#define GKSURFACEINTERSECTOR_H

// Surface/surface intersection: the marching point record and the marching
// intersector. The intersector is a global solver over the patch trees of the
// two surfaces' evaluation caches; the search finds where the surfaces can
// meet, marching turns start points into curves. Every stage is reached
// through the virtual table, also from inside another stage, so that derived
// intersectors replace single stages.

#include "GkDerivSurfDefinition.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkGlobalSolver.h"
#include "GkMemBlockMgr.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkTList.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>
#include <type_traits>

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkFilletLaw;
class GkPatchBoundaryBoundingPlanes;
class GkSurface;

// Kinds of contact at a point of an intersection curve.
enum {
    GK_TPT_UNCLASSIFIED = 0,
    GK_TPT_TRANSVERSAL = 1,
    GK_TPT_ISOLATED = 2,
    GK_TPT_TANGENTIAL = 3,
    GK_TPT_BRANCH = 4,
    GK_TPT_DEGENERATE = 5
};

// Kinds of a finished intersection curve (GkTsectCurveType values).
enum {
    GK_TCT_ISOLATED_POINT = 0,
    GK_TCT_TRANSVERSAL = 1,
    GK_TCT_TANGENTIAL = 2,
    GK_TCT_OSCULATING = 3,
    GK_TCT_NEAR_TANGENTIAL = 4
};

// Outcome of the test on the patch-boundary bounding planes.
typedef long GkBoundaryPlaneTestResult;
enum { GK_BPT_FOUND = 0, GK_BPT_SEPARATED = 1, GK_BPT_UNDECIDED = 2 };

// One point of an intersection curve of two surfaces with what the marching
// intersector knows about it. A node of the intrusive list GkTList; it owns no
// other object. Pooled records arrive zero-filled without a constructor, so
// all-zero is the default state and records are copied whole.
class GkTsectPnt : public GkListNode<GkTsectPnt> {
public:
    GkTsectPnt();

    double m_dArcLength;           // arc length along the curve being traced
    GkVector3d m_vPoint;           // midpoint of the two surface points
    GkVector3d m_vTangent;         // unit 3D tangent in the marching direction
    GkVector2d m_vUV[2][2];        // [s][0] parameter point, [s][1] parameter tangent on surface s
    GkVector3d m_vDerivs[2][3][3]; // [s][i][j] partials of surface s; [s][2][2] its unit normal
    double m_dNormalAngle;         // angle between the normals, folded into [0, pi/2]
    double m_dDeviation;           // accuracy reached at the point
    int32_t m_lPointType;          // kind of contact at the point (GK_TPT_...)
    double m_dLawParams[4];        // radius-law intersection data
    int32_t m_lLawData[2];         // copied with the law data
};

static_assert(std::is_trivially_copyable<GkTsectPnt>::value, "pooled points are copied whole");

class GkSurfaceIntersector : public GkGlobalSolver {
public:
    GkSurfaceIntersector(const GkSurface& surface1, const GkExtent2d& domain1, const GkSurface& surface2,
                         const GkExtent2d& domain2);
    virtual ~GkSurfaceIntersector();

    // ---- stages (slot order is binding) ---------------------------------------
    // Only intersectors that march law points supply it; the base answers 1001.
    virtual long ComputePointValuesDelta(GkVector2d* uvA, GkVector2d* uvB, GkTsectPnt& point,
                                         GkTsectPnt& neighbour);
    virtual long EvaluateLawPoint(double t, const GkVector2d& guess1, const GkVector2d& guess2, const GkFilletLaw& law,
                                  int reversed, const GkExtent1d& guideExtent, double* offsetFactors,
                                  const GkVector3d& planePoint, const GkVector3d& planeNormal, double& lawValue,
                                  GkVector2d* uv);
    virtual long FlushCurve(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2,
                            GkTA<GkTsectCurveType>& types, GkTA<double>& values);
    virtual long FindInteriorCurves(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2,
                                    GkTA<GkTsectCurveType>& types, GkTA<double>& values);
    virtual long ComputePointValues(GkVector2d* uv, GkTsectPnt& point, GkTsectPnt* previous, double* step);
    virtual long ComputeSingularityPoint(GkVector2d* uv, GkTsectPnt& point);
    virtual long ComputeNextPoint(GkTsectPnt& current, double step, GkTsectPnt& next, int& accepted,
                                  double& deviation, double& turnAngle, int& clipped, int& stalled);
    virtual long TestSpanAccuracy(GkTsectPnt& first, GkTsectPnt& second, GkTsectPnt* middle, int& accepted,
                                  double& deviation, double& turnAngle);

    // ---- settings --------------------------------------------------------------
    void SetUseSurfaceEdges(int first, int second)
    {
        m_bUseSurfaceEdges[0] = first;
        m_bUseSurfaceEdges[1] = second;
    }
    void SetAllowCurveCrossSeam(int allow) { m_bAllowCurveCrossSeam = allow; }
    void SetExtensionDistance(double distance) { m_dExtensionDistance = distance; }

    // ---- drivers -----------------------------------------------------------------
    long DoIntersection(const GkContext& context, const double* tolerance, const double* angleTolerance,
                        GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves1, GkTA<GkCurve*>* uvCurves2,
                        GkTA<GkTsectCurveType>* types, GkTA<double>* values);
    long DoPointIntersection(const GkContext& context, const GkTA<GkTsectPnt*>& points, int extendStart,
                             int extendEnd, const GkVector3d* startDirection, const double* tolerance,
                             const double* angleTolerance, GkBSplineCurve*& curve3d, GkBSplineCurve*& uvCurve1,
                             GkBSplineCurve*& uvCurve2, GkTsectCurveType& type, double& value);
    long DoLawIntersection(const GkContext& context, const GkTA<GkTsectPnt*>& endPoints, const GkFilletLaw& law,
                           int reversed, const GkCurve& guide, const GkExtent1d& guideExtent, double* offsetFactors,
                           int blendNormals, int, const double* tolerance, const double*, GkBSplineCurve*& curve3d,
                           GkBSplineCurve*& uvCurve1, GkBSplineCurve*& uvCurve2, GkTsectCurveType& type,
                           double& value);

    // ---- point lists ---------------------------------------------------------------
    long ReverseCurveDirection();
    long AddStartPoint(GkTsectPnt& point);
    long AddThroughPoint(GkTsectPnt& point);

    // ---- marching pieces (also used by derived intersectors) -------------------------
    long StepBackFromSingularity(GkSurfParamType direction, unsigned long surface, unsigned long updateSecond,
                                 GkTsectPnt& first, GkTsectPnt& second, double scale);
    long ComputeStepSize(GkTsectPnt& point, double requested, double& step);
    long TraceCurve(GkTsectPnt& start, GkTA<GkCurve*>& curves);
    long TestPoint(GkTsectPnt& point, int& done);
    void TestAndCrossSeam(GkTsectPnt& point);
    // 1 when the point lies on one of the curves; 0 otherwise, also when a
    // query inside fails (the failure is reported).
    int IsPointOnCurve(const GkVector3d& point, const GkTA<GkCurve*>& curves) const;
    long AddPointToCurve(GkTsectPnt& point);
    long ComputeLawPointValues(double t, const GkVector2d& guess1, const GkVector2d& guess2, double delta,
                               const GkVector3d* endNormals, int blendNormals, const GkFilletLaw& law, int reversed,
                               const GkCurve& guide, const GkExtent1d& guideExtent, double* offsetFactors,
                               int useKnownParameters, GkTsectPnt& point);
    long SplitSpan(const GkTsectPnt* a, const GkTsectPnt* b, double delta, const GkVector3d* endNormals,
                   int blendNormals, const GkFilletLaw& law, int reversed, const GkCurve& guide,
                   const GkExtent1d& guideExtent, double* offsetFactors, GkTsectPnt*& middle);

    // A fresh zero-filled record of the point pool (null, reported, when the
    // pool cannot grow).
    GkTsectPnt* NewPoint();

protected:
    long GrazingBoxProcess(const GkContext& context, const GkExtent3d& overlapBox, const GkExtent2d& box1,
                           const GkExtent2d& box2, int& handled, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves1,
                           GkTA<GkCurve*>* uvCurves2, GkTA<GkTsectCurveType>* types, GkTA<double>* values);
    long DoBoundaryPlaneTest(GkPatchBoundaryBoundingPlanes& planes1, GkPatchBoundaryBoundingPlanes& planes2,
                             GkTA<GkCurve*>& curves, GkTA<GkTsectCurveType>& types, GkTA<double>& values,
                             GkBoundaryPlaneTestResult& result);
    long FindBoundaryStartPoints(const GkExtent3d& workingBox, GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves1,
                                 GkTA<GkCurve*>& uvCurves2, GkTA<GkTsectCurveType>& types, GkTA<double>& values);
    // Traces one interior curve from a parameter pair and flushes it.
    long TraceInteriorCurve(const GkVector2d& uv1, const GkVector2d& uv2, GkTA<GkCurve*>& curves,
                            GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2, GkTA<GkTsectCurveType>& types,
                            GkTA<double>& values);
    // 1 in skip when a known curve passes through the 3D boxes of the pair.
    long KnownCurveInPair(const GkTreeNode* node1, const GkTreeNode* node2, const GkTA<GkCurve*>& curves,
                          int& skip) const;

public:
    const GkContext* m_pContext;
    const GkSurface* m_pSurfaces[2];
    GkExtent2d m_sDomains[2];
    int32_t m_bUseSurfaceEdges[2];
    double m_dAngleTolerance;
    double m_dTolerance;
    double m_dMarchSign;
    double m_dEndArcLength;
    double m_dExtensionDistance;
    int32_t m_bStopAtLastThroughPoint;
    int32_t m_bCurveClosed;
    int32_t m_bSelfIntersection;
    int32_t m_bPassedThroughPoint;
    int32_t m_bSnapAtBoundary;
    int32_t m_bNoTangentRefinement;
    int32_t m_bAllowCurveCrossSeam;
    int32_t m_bSeamCrossed;
    int32_t m_bPeriodicU[2];
    int32_t m_bPeriodicV[2];
    GkMemBlockMgr m_sPointPool;
    GkTsectPnt* m_pLoopClosePoint;
    GkTsectPnt* m_pEndPoint;
    GkTList<GkTsectPnt> m_lCurvePoints;
    GkTList<GkTsectPnt> m_lStartPoints;
    GkTList<GkTsectPnt> m_lThroughPoints;
};

// Whether the candidate lies on the span from -> to of the curve being traced.
int my_is_point_on_curve(const GkTsectPnt& candidate, const GkTsectPnt& from, const GkTsectPnt& to,
                         double tolerance);
// Moves the point onto the target, re-evaluated from the from point.
long my_update_tsect_point(GkTsectPnt* from, GkTsectPnt& point, GkTsectPnt* target,
                           GkSurfaceIntersector& intersector);
// Zeroes a parameter-space direction component that would leave a
// non-periodic side of the box just ahead of the point.
void my_snap_vector_to_hor_ver(GkExtent2d box, int periodicU, int periodicV, GkVector2d& point,
                               GkVector2d& direction, double);

#include "GkAdvSurfaceIntersector.h"

#endif
