#ifndef GKSURFACE_H
#define GKSURFACE_H

// The abstract parametric surface S(u, v) of the kernel over its natural
// parameter box. Every algorithm that works on a surface does so through
// this interface.
//
// The table of virtual operations binds the kernel and the exchange library,
// which derives surfaces of its own from this class: slots count the Itanium
// way (the two destructors first), and the operations below are declared in
// their slot order. Append nothing here; subclasses append after the last
// slot. A subclass that overrides only Evaluate, EvaluatePoint, GetDegree,
// GetDomainWithContinuity, GetKnots and GetNaturalUVDomain gets every other
// operation from the generic algorithms of this class.

#include "GkAObject.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkGlobalSolver.h"
#include "GkIntegrator.h"
#include "GkLocalSolveNd.h"
#include "GkSolutionArray.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

class GkAxis2Placement;
class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkCubicBezierSurface;
class GkCurve;
class GkMatrix;
class GkPlane;
class GkPolarBox;
class GkPseudoBox;
class GkTree;
class GkTreeNode;

class GkSurface : public GkAObject {
public:
    // The owner is left empty by both constructors; only assignment copies it.
    GkSurface();
    GkSurface(const GkSurface& other);
    GkSurface& operator=(const GkSurface& other);

    // Surfaces made in a context keep it; surfaces on the stack or inside
    // other objects start without one (OnStack gives them one), so that their
    // destruction never looks up caches through an unset context.
    static void* operator new(size_t size) { return my_MarkFresh(GkObject::operator new(size)); }
    static void* operator new(size_t size, GkContext const& context)
    {
        return my_MarkFresh(GkObject::operator new(size, context));
    }
    static void* operator new(size_t size, GkContext const* context)
    {
        return my_MarkFresh(GkObject::operator new(size, context));
    }
    static void operator delete(void* block) { GkObject::operator delete(block); }
    static void operator delete(void* block, GkContext const& context) { GkObject::operator delete(block, context); }
    static void operator delete(void* block, GkContext const* context) { GkObject::operator delete(block, context); }

    // ---- virtual table, slot order (0 and 1: the destructors) -------------
    // Drops the evaluation caches kept for this surface's address.
    virtual ~GkSurface();
    virtual void Notify(GkNotifyOperation operation, void* first, void* second);               // 2
    virtual long GetType() const;                                                              // 3
    virtual int IsKindOf(long id) const;                                                       // 4
    virtual void Dump() const;                                                                 // 5
    virtual void AssertValid() const;                                                          // 6
    virtual long AdjustSTEPUVDomain(const GkExtent2d& stepDomain);                             // 7
    virtual long Area(const GkExtent2d& domain, double tolerance, double& area) const;         // 8
    virtual long CalculateBoundingBox(const GkExtent2d& domain, GkExtent3d* box, GkPseudoBox* oriented,
                                      GkPolarBox* normals) const;                              // 9
    virtual long CalculateContinuities(GkSurfParamType direction, GkContinuityType& overall,
                                       GkTA<GkContinuityType>& perKnot) const;                 // 10
    virtual long CoincidenceCheck(const GkSurface& other, double tolerance, int& coincident, double& distance,
                                  int& reversed) const;                                        // 11
    virtual long ConvertUVFromSTEPToNURBS(const GkVector2d& stepUV, GkVector2d& nurbsUV) const; // 12
    virtual long ConvertUVFromNURBSToSTEP(const GkVector2d& nurbsUV, GkVector2d& stepUV) const; // 13
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;                       // 14
    virtual long CopyAndAddAnalytics(const GkContext& context, GkSurface*& copy) const;        // 15
    virtual long CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value,
                                          double tolerance, GkBSplineCurve*& curve,
                                          const GkExtent2d* domain) const;                     // 16
    virtual long CreateMirrorSurface(const GkContext& context, const GkAxis2Placement& mirror,
                                     GkSurface*& result) const;                                // 17
    virtual long CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                     GkTA<GkSurface*>& results) const;                         // 18
    virtual long CreateParallelProjectionCurves(const GkContext& context, const GkExtent2d& domain,
                                                const GkBSplineCurve& curve, const GkVector3d& direction,
                                                const double* sweepLength, const double* tolerances1,
                                                const double* tolerances2, GkTA<GkCurve*>* curves3d,
                                                GkTA<GkCurve*>* uvCurves) const;               // 19
    virtual long CreatePlanarSectionCurves(const GkContext& context, const GkExtent2d& domain,
                                           const GkVector3d& planePoint, const GkVector3d& planeNormal,
                                           const double* tolerance, const double* angle, GkTA<GkCurve*>* curves3d,
                                           GkTA<GkCurve*>* uvCurves) const;                    // 20
    virtual long CreateSilhouetteCurves(const GkContext& context, const GkExtent2d& domain, const GkVector3d& view,
                                        int perspective, const double* tolerance, const double* angle,
                                        GkTA<GkCurve*>* curves3d, GkTA<GkCurve*>* uvCurves) const; // 21
    virtual long CreateSurfaceRay(const GkContext& context, const GkExtent2d& domain, const GkVector2d& uv,
                                  int inParameterSpace, int towardMaximum, GkSurfParamType paramType,
                                  double tolerance, GkBSplineCurve*& ray) const;               // 22
    virtual long DropCurve(const GkContext& context, const GkExtent2d& domain, const GkBSplineCurve& curve,
                           const GkExtent1d& interval, double tolerance, double& firstMeasure,
                           double& secondMeasure, GkTA<GkBSplineCurve*>& uvCurves) const;      // 23
    virtual long DropPointFast(const GkExtent2d& domain, GkSolverOperationType operation, const GkVector3d& point,
                               const GkVector3d* direction, double accuracy, const double* distance,
                               GkSolutionRequestedType requested, GkSolutionArray& solutions) const; // 24
    virtual long DropPointsToTangentPlane(const GkVector2d& uv, int sideU, int sideV, unsigned long count,
                                          const GkVector3d* points, GkVector2d* uvPoints) const; // 25
    virtual long DropVectors(const GkVector2d& uv, int sideU, int sideV, unsigned long count,
                             const GkVector3d* vectors, GkVector2d* increments) const;        // 26
    virtual long EvaluateNormal(const GkVector2d& uv, int sideU, int sideV, GkVector3d& normal) const; // 27
    virtual long EvaluateNormalApprox(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point,
                                      GkVector3d& normal) const;                               // 28
    // Entry i(vOrder + 1) + j of derivs gets the partial of order i in u and j
    // in v; the caller supplies (uOrder + 1)(vOrder + 1) vectors.
    virtual long Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                          int triangular, GkVector3d* derivs) const;                           // 29
    virtual long EvaluateSimple(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                                int sideV, int triangular, GkVector3d* derivs) const;          // 30
    virtual long EvaluateNormalAtSingularity(const GkVector2d& uv, GkVector3d& normal) const; // 31
    virtual long EvaluateGeometric(const GkVector2d& uv, int sideU, int sideV, double& gaussian, double& mean,
                                   double& maxCurvature, double& minCurvature, GkVector3d& firstForm,
                                   GkVector3d& secondForm, GkVector3d& maxDirection,
                                   GkVector3d& minDirection) const;                            // 32
    virtual long EvaluateNormalSection(const GkVector2d& uv, int sideU, int sideV, const GkVector3d& direction,
                                       GkVector3d& sectionDirection, double& curvature,
                                       GkVector3d& normal) const;                              // 33
    virtual long EvaluateApprox1stDerivatives(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point,
                                              GkVector3d& su, GkVector3d& sv) const;           // 34
    virtual long EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const;                 // 35
    virtual long EvaluateSTEP(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                              int sideV, int triangular, GkVector3d* derivs) const;            // 36
    virtual long EvaluateSTEPPoint(const GkVector2d& stepUV, GkVector3d& point) const;         // 37
    virtual long FindKnotsByMaxContinuity(GkContinuityType level, int exact, GkTA<double>& uKnots,
                                          GkTA<double>& vKnots) const;                         // 38
    virtual long FindSingularities(int& first, int& second, int& third, int& fourth) const;    // 39
    virtual unsigned long GetDegree(GkSurfParamType direction) const;                          // 40
    virtual GkExtent2d GetDomainWithContinuity(GkContinuityType level, const GkVector2d& uv,
                                               const GkVector2d& direction) const;             // 41
    virtual long GetKnots(GkSurfParamType direction, GkTA<double>& knots,
                          GkTA<unsigned long>* multiplicities) const;                          // 42
    virtual GkExtent2d GetNaturalUVDomain() const;                                             // 43
    virtual GkExtent2d GetSTEPUVDomain() const;                                                // 44
    virtual GkObject* GetOwner() const;                                                        // 45
    virtual long GlobalCurveIntersect(const GkExtent2d& uvDomain, const GkCurve& curve, const GkExtent1d& tInterval,
                                      double tolerance, GkSolutionArray& solutions) const;     // 46
    virtual long GlobalCurveSolve(const GkExtent2d& domain, const GkCurve& curve, const GkExtent1d& interval,
                                  GkSolverOperationType operation, double accuracy, const double* distance,
                                  const GkVector3d* direction, GkSolutionRequestedType requested,
                                  GkSolutionArray& solutions) const;                           // 47
    virtual long GlobalLineIntersect(const GkExtent2d& uvDomain, const GkVector3d& origin,
                                     const GkVector3d& direction, const GkExtent1d* interval, int rayFlag,
                                     double tolerance, GkSolutionArray& solutions) const;      // 48
    virtual long GlobalPointSolve(const GkExtent2d& domain, GkSolverOperationType operation, const GkVector3d& point,
                                  double accuracy, const double* distance, GkSolutionRequestedType requested,
                                  GkSolutionArray& solutions) const;                           // 49
    virtual long GlobalPointSolveSTEP(const GkExtent2d& domain, GkSolverOperationType operation,
                                      const GkVector3d& point, double accuracy, const double* distance,
                                      GkSolutionRequestedType requested, GkSolutionArray& solutions); // 50
    virtual long GlobalSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox,
                                        const GkSurface& otherSurface, const GkExtent2d& otherUVBox,
                                        const int* useEdges, const double* tolerance, const double* angle,
                                        GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                        GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                        GkTA<double>* curveValues) const;                      // 51
    virtual long GlobalSurfaceSolve(const GkExtent2d& domain, const GkSurface& surface2, const GkExtent2d& domain2,
                                    GkSolverOperationType operation, double accuracy, const double* distance,
                                    const GkVector3d* direction, GkSolutionRequestedType requested,
                                    GkSolutionArray& solutions) const;                         // 52
    virtual long LiftCurve(const GkContext& context, const GkExtent2d& domain, const GkBSplineCurve& uvCurve,
                           const GkExtent1d& interval, double tolerance, double& deviation,
                           GkBSplineCurve*& curve, int endsOnly) const;                        // 53
    virtual long LocalCurveIntersect(const GkExtent2d& uvBox, const GkCurve& curve, const GkExtent1d& tInterval,
                                     double tolerance, const GkVector2d& startUV, double startT, int& found,
                                     GkVector2d& uv, double& t, double& distance) const;       // 54
    virtual long LocalCurveSolve(const GkExtent2d& uvBox, const GkCurve& curve, const GkExtent1d& tInterval,
                                 GkSolverOperationType operation, double value, const double* extraValues,
                                 const GkVector3d* direction, const GkVector2d& startUV, double startT, int& found,
                                 GkSolution& solution) const;                                  // 55
    virtual long LocalLineIntersect(const GkExtent2d& uvBox, const GkVector3d& origin, const GkVector3d& direction,
                                    const GkExtent1d& lineInterval, double curveTolerance, double hitTolerance,
                                    const GkVector2d& startUV, int& found, GkVector2d& uv, double& s, double& gap,
                                    GkVector3d& point, GkVector3d& normal) const;              // 56
    virtual long LocalPointSolve(const GkExtent2d& uvBox, GkSolverOperationType operation, const GkVector3d& point,
                                 const GkVector2d& startUV, int& found, GkSolution& solution) const; // 57
    virtual long LocalSurfaceIntersect(const GkExtent2d& uvBox, const GkSurface& otherSurface,
                                       const GkExtent2d& otherUVBox, double tolerance, const GkVector2d& startUV,
                                       const GkVector2d& otherStartUV, const GkVector3d* direction,
                                       const GkVector2d* previousUV, int checkBoundaries, int& found,
                                       GkSolution& solution) const;                            // 58
    virtual long LocalSurfaceSolve(const GkExtent2d& uvBox, const GkSurface& otherSurface,
                                   const GkExtent2d& otherUVBox, GkSolverOperationType operation, double value,
                                   const double* extraValues, const GkVector3d* direction, const GkVector2d& startUV,
                                   const GkVector2d& otherStartUV, int& found, GkSolution& solution) const; // 59
    virtual long LocalSurfaceSurfaceIntersect(const GkExtent2d& uvBox, const GkSurface& otherSurface,
                                              const GkExtent2d& otherUVBox, const GkSurface& thirdSurface,
                                              const GkExtent2d& thirdUVBox, const GkVector2d& startUV,
                                              const GkVector2d& otherStartUV, const GkVector2d& thirdStartUV,
                                              int& found, GkSolution& solution) const;         // 60
    virtual int IsBounded() const;                                                             // 61
    virtual int IsClosed(const GkExtent2d& domain, GkSurfParamType direction, const double* tolerance) const; // 62
    virtual int IsPeriodic(const GkExtent2d& domain, GkSurfParamType direction) const;         // 63
    virtual int IsParallelToVector(const GkVector3d& vector) const;                            // 64
    virtual int IsSingularity(const GkVector2d& uv, GkSurfParamType& direction) const;         // 65
    virtual long IntersectWithPlane(const GkContext& context, const GkExtent2d& uvBox, const GkPlane& plane,
                                    const GkExtent2d& planeUVBox, const int* useEdges, const double* tolerance,
                                    const double* angle, int& count, GkTA<GkCurve*>* curves,
                                    GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                    GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const; // 66
    virtual int PassesValidityCheck(GkValidityCheckType check, GkValidityCheckType& failed) const; // 67
    virtual long Reverse(GkSurfParamType direction);                                           // 68
    virtual long Reparameterize(const GkExtent2d& domain);                                     // 69
    virtual long SimpleCoincidenceChecker(const GkExtent2d& uvDomain, const GkCurve& curve,
                                          const GkExtent1d& interval, double tolerance, int& onSurface,
                                          GkSolution& range) const;                            // 70
    virtual long SplitAt(const GkContext& context, double value, GkSurfParamType direction, GkSurface*& first,
                         GkSurface*& second);                                                  // 71
    virtual long SwapUV();                                                                     // 72
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);        // 73
    virtual long TrimWithDomain(GkExtent2d& domain);                                           // 74
    virtual long UnionCoincidenceDomains(GkSurface* other, int& done);                         // 75
    virtual long WriteToFile(const char* path, int withoutType, int overwrite) const;          // 76
    virtual long OutputGraphics(unsigned long kind, void* data, double first, double second, unsigned long count1,
                                unsigned long count2, double third, double fourth) const;      // 77
    virtual void DrawUV(unsigned long uCount, unsigned long vCount) const;                     // 78
    virtual void Draw() const;                                                                 // 79
    virtual void DrawPolygon() const;                                                          // 80

    // ---- non-virtual ------------------------------------------------------
    void SetOwner(GkObject* owner) { m_pOwner = owner; }

    // Derivatives with vanishing partials repaired (poles, collapsed edges).
    long Evaluate1stDerivatives(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point, GkVector3d& su,
                                GkVector3d& sv) const;
    long Evaluate2ndDerivatives(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point, GkVector3d& su,
                                GkVector3d& sv, GkVector3d& suv, GkVector3d& suu, GkVector3d& svv) const;
    // Derivatives of t -> S(uv + t direction) at t = 0.
    long ComputeHigherOrderDerivs(const GkVector2d& uv, const GkVector2d& direction, GkVector3d& second,
                                  GkVector3d* third, GkVector3d* fourth) const;
    long ComputeInwardVector(const GkVector2d& uv, GkVector3d& vector) const;
    long ComputeLocalCurveFrame(double t, const GkCurve& uvCurve, GkOrTy orientation, GkVector3d& point,
                                GkVector3d& tangent, GkVector3d& binormal) const;
    long ClosestPoint(const GkVector3d& point, int& found, double& distance, GkVector2d& uv) const;
    long SnapToKnots(const GkVector2d& uv, double tolerance, GkVector2d& snapped) const;

    long ComputeCubicBezierApprox(const GkExtent2d& uvBox, GkCubicBezierSurface& patch) const;
    long ComputeCubicBezierSplit(const GkExtent2d& uvBox, GkSurfParamType direction, const GkCubicBezierSurface& patch,
                                 GkExtent2d& firstBox, GkExtent2d& secondBox, GkCubicBezierSurface& firstPatch,
                                 GkCubicBezierSurface& secondPatch) const;
    long LocalPlaneSurfaceIntersect(const GkExtent2d& uvBox, const GkSurface& otherSurface,
                                    const GkExtent2d& otherUVBox, double tolerance, const GkVector2d& startUV,
                                    const GkVector2d& otherStartUV, const GkVector3d& planePoint,
                                    const GkVector3d& planeNormal, int& found, GkSolution& solution) const;
    long PointBasedSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox, const GkSurface& otherSurface,
                                    const GkExtent2d& otherUVBox, const GkTA<GkVector2d>& uvPoints,
                                    const GkTA<GkVector2d>& otherUVPoints, int traceBothWays, int lastIsThroughPoint,
                                    const GkVector3d* startDirection, const double* tolerance, const double* angle,
                                    int allowSeamCrossing, GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve,
                                    GkBSplineCurve*& otherUVCurve, GkTsectCurveType& curveType,
                                    double& curveValue) const;

    // ---- Bezier patches, tessellation splits, measures, coincidence, iso curves, drop and lift
    // Values of the other parameter at which to cut the domain so that every
    // strip meshes within the limits (angle in degrees); ascending.
    long FindTessellationSplits(GkSurfParamType isoType, const GkExtent2d& domain, double chordHeight, double angle,
                                double maxEdgeLength, double minStep, GkTA<double>& splits) const;
    long ApproximateUVSize(GkVector2d& size) const;
    long CalculateApproxIsoCurveDistance(GkSurfParamType direction, const GkExtent2d& uvBox,
                                         const GkExtent1d& interval, unsigned long lines,
                                         unsigned long pointsPerLine, double& distance) const;
    long CreateArcLengthUVSurface(const GkContext& context, unsigned long nu, unsigned long nv,
                                  GkBSplineSurface*& surface) const;
    static long CreatePlaneFromBBox(const GkContext& context, const GkExtent3d& box, const GkVector3d& planePoint,
                                    const GkVector3d& planeNormal, GkSurface*& plane);
    long CreateIsoBoundaries(const GkContext& context, GkSurfParamType paramType, double tolerance,
                             GkBSplineCurve*& lowCurve, GkBSplineCurve*& highCurve) const;
    long DropIsoCurve(const GkContext& context, const GkExtent2d& domain, const GkBSplineCurve& curve,
                      const GkExtent1d& interval, const GkVector2d& startUV, double tolerance, int& isIso,
                      double& deviation, GkBSplineCurve*& uvCurve) const;
    static long FindUVCurveTrimInDomain(const GkBSplineCurve& uvCurve, const GkExtent1d& interval, double parameter,
                                        const GkExtent2d& domain, GkExtent1d& trimInterval);
    long MeasureBoundaryAccuracy(GkSurfParamType paramType, const GkTA<double>& parameters, double tolerance,
                                 const GkCurve& lowCurve, const GkCurve& highCurve, int& inaccurate,
                                 GkTA<double>& refinedParameters);
    // --- C11 ---
    // The whole curve dropped over the whole natural domain as exactly one UV
    // curve (the measures are the domain overload's); uvCurve stays null
    // unless the result is 1000.
    long DropCurve(const GkContext& context, const GkBSplineCurve& curve, double tolerance, double& firstMeasure,
                   double& secondMeasure, GkBSplineCurve*& uvCurve) const;
    // --- end C11 ---
    // (end of geometry block)

    // --- S12 ---
    // The drop traced by the surface tracer, split where the curve leaves the
    // surface; rejectFar drops pieces more than 10 tolerances off the curve.
    long DropAndTrimCurve(const GkContext& context, const GkExtent2d& uvBox, const GkBSplineCurve& curve,
                          const GkExtent1d& tInterval, double tolerance, double& fitDeviation,
                          double& surfaceDistance, GkTA<GkBSplineCurve*>& uvCurves, int rejectFar,
                          int curveIsOnSurface) const;
    // The surface rebuilt as a B-spline surface by sampling, fitting and
    // skinning; the two int arguments are not consulted.
    long CreateReapproximatingSurface(const GkContext& context, int, int, unsigned long uCount,
                                      unsigned long uSetting, unsigned long vCount, unsigned long vSetting,
                                      GkBSplineSurface*& surface) const;
    // An analytic plane carrying the planar region bounded by the curves, with
    // the curves chained into loops (the curves stay the caller's).
    static long CreatePlaneWith3DCurves(const GkContext& context, const GkTA<GkCurve*>& curves, double tolerance,
                                        GkSurface*& plane, GkTA<unsigned long>& loopSizes,
                                        GkTA<GkCurve*>& orderedCurves, GkTA<GkOrTy>& orientations);
    // The four sides of a parameter box: iso curves in space and straight
    // lines in parameter space, oriented counter-clockwise in the UV plane.
    long CreateNaturalTrimCurves(const GkContext& context, const GkExtent2d& domain, GkSurfParamType startType,
                                 int skipDegenerate, GkTA<GkCurve*>& curves, GkTA<GkBSplineCurve*>& uvLines,
                                 GkTA<GkOrTy>& orientations) const;
    // --- end S12 ---

    // ---- projection, silhouettes, integrands, solver support and local solves
    // (end of solver block)

    // Drawing hooks without effect in this system.
    void DrawAt(GkVector2d, unsigned long) const {}
    void DrawUVCurve(const GkCurve&) const {}
    void DrawVectorField(GkExtent2d, unsigned long, unsigned long, unsigned long) const {}

protected:
    // The face that carries the surface in a B-rep, or null; never owned.
    GkObject* m_pOwner;

private:
    static void* my_MarkFresh(void* block) { return MarkFreshBlock(block); }
    void my_TakeContext();
};

// --- C11 ---
// One side of a surface's natural UV domain: the parameter held constant along
// it and whether it lies at that parameter's minimum. A plain value record,
// copied bitwise; it names no surface, every operation takes the surface.
class GkSurfaceIsoBoundary {
public:
    // Side 0: u minimum.
    GkSurfaceIsoBoundary() : m_eParamType(GK_SURF_PARAM_U), m_bAtMinimum(1) {}
    // 0 u minimum, 1 u maximum, 2 v minimum, 3 v maximum; any other index
    // gives side 0.
    explicit GkSurfaceIsoBoundary(unsigned long sideIndex)
        : m_eParamType(sideIndex == 2 || sideIndex == 3 ? GK_SURF_PARAM_V : GK_SURF_PARAM_U),
          m_bAtMinimum(sideIndex == 1 || sideIndex == 3 ? 0 : 1)
    {
    }

    // True when the point lies on the surface at a side of its natural
    // domain; the record then names that side (a corner counts as a u side).
    bool IsPointOnSurfaceSide(const GkSurface& surface, const GkVector3d& point, double tolerance);
    // The side's iso curve (owned by the caller), or null.
    GkBSplineCurve* CreateIsoCurve(const GkContext& context, const GkSurface& surface, double tolerance) const;
    // True when this side of surface and otherSide of otherSurface are one
    // curve from end to end.
    bool AreMatchingBoundaries(const GkContext& context, double tolerance, const GkSurface& surface,
                               const GkSurfaceIsoBoundary& otherSide, const GkSurface& otherSurface) const;
    // The unit UV direction from the side into the domain.
    GkVector2d GetUVBinormal() const;
    // Point, inward cross derivative and UV point at t in [0, 1] along the side.
    long NormalizedEvaluate(const GkSurface& surface, double t, GkVector3d& point, GkVector3d& inwardDerivative,
                            GkVector2d& uv) const;
    // The iso parameter percent (at most 45) of the way into the domain.
    long ComputePercentOffsetIsoParameter(const GkSurface& surface, double percent, double& isoParameter) const;
    // The iso parameter whose iso line lies distance inside the side, averaged
    // over sampleCount samples along it; never past the domain's centre.
    long ComputeOffsetIsoParameter(const GkSurface& surface, double distance, unsigned long sampleCount,
                                   double& isoParameter) const;

    int32_t m_eParamType;  // GkSurfParamType held in 4 bytes: 0 u, 1 v
    int32_t m_bAtMinimum;  // 1 at the parameter's minimum, 0 at its maximum
};
// --- end C11 ---

// Second derivative of t -> S(u(t), v(t)) for a UV curve with first and second
// derivatives d1 and d2 (u, v in x, y).
GkVector3d gksurf_LiftSecondDerivative(const GkVector3d& d1, const GkVector3d& d2, const GkVector3d& su,
                                       const GkVector3d& sv, const GkVector3d& suv, const GkVector3d& suu,
                                       const GkVector3d& svv);
// The curvature functions over a caller's 3 x 3 derivative array (row u order,
// column v order); entry 8 is a stand-by normal where Su x Sv vanishes.
long gksurf_EvaluateGeometric(GkVector3d* derivs, double& gaussian, double& mean, double& maxCurvature,
                              double& minCurvature, GkVector3d& firstForm, GkVector3d& secondForm,
                              GkVector3d& maxDirection, GkVector3d& minDirection);
long gksurf_EvaluateNormalSection(GkVector3d* derivs, const GkVector3d& direction, GkVector3d& sectionDirection,
                                  double& curvature);
long gksurf_DropVectors(const GkVector3d& su, const GkVector3d& sv, unsigned long count, const GkVector3d* vectors,
                        GkVector2d* increments);
long gksurf_ComputeSurfacePointType(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c,
                                    GkSurfaceSideType* sideB, GkSurfaceSideType* sideC);

// ---- global solvers ----------------------------------------------------------
// Each keeps the slot order of GkGlobalSolver and borrows what it points to.

class GkSPGlobalSolver : public GkGlobalSolver {
public:
    GkSPGlobalSolver(GkTree* pointTree, GkTree* surfaceTree, const GkExtent2d& domain);
    virtual ~GkSPGlobalSolver();
    virtual long BranchMayContainAnswers(GkTreeNode** nodes);
    virtual long LocalSolve(GkTreeNode** nodes, int& subdivideFurther);

protected:
    const GkExtent2d* m_pDomain;
};

class GkCSGlobalSolver : public GkGlobalSolver {
public:
    GkCSGlobalSolver(GkTree* curveTree, GkTree* surfaceTree, const GkExtent1d& interval, const GkExtent2d& domain);
    virtual ~GkCSGlobalSolver();
    virtual long BranchMayContainAnswers(GkTreeNode** nodes);
    virtual long LocalSolve(GkTreeNode** nodes, int& subdivideFurther);

protected:
    const GkExtent1d* m_pInterval;
    const GkExtent2d* m_pDomain;
};

class GkSSGlobalSolver : public GkGlobalSolver {
public:
    GkSSGlobalSolver(GkTree* tree1, GkTree* tree2, const GkExtent2d& domain1, const GkExtent2d& domain2);
    virtual ~GkSSGlobalSolver();
    virtual long BranchMayContainAnswers(GkTreeNode** nodes);
    virtual long LocalSolve(GkTreeNode** nodes, int& subdivideFurther);

protected:
    const GkExtent2d* m_pDomain1;
    const GkExtent2d* m_pDomain2;
};

class GkCSIGlobalSolver : public GkGlobalSolver {
public:
    GkCSIGlobalSolver(GkTree* curveTree, GkTree* surfaceTree, int coincidenceOnly, const GkExtent1d& tInterval,
                      const GkExtent2d& uvDomain);
    virtual ~GkCSIGlobalSolver();
    virtual long LocalSolve(GkTreeNode** nodes, int& subdivideFurther);

protected:
    int m_bCoincidenceOnly;
    const GkExtent1d& m_rTInterval;
    const GkExtent2d& m_rUVDomain;
};

class GkLSIGlobalSolver : public GkGlobalSolver {
public:
    GkLSIGlobalSolver(GkTree* tree, const GkExtent2d& uvDomain, const GkVector3d& origin, const GkVector3d& direction,
                      const GkExtent1d* interval, int rayFlag, double tolerance);
    virtual ~GkLSIGlobalSolver();
    virtual long BranchMayContainAnswers(GkTreeNode** nodes);
    virtual long LocalSolve(GkTreeNode** nodes, int& subdivideFurther);

protected:
    const GkExtent2d& m_rUVDomain;
    GkVector3d m_vOrigin;
    GkVector3d m_vDirection;
    const GkExtent1d* m_pInterval;
    int m_bRayFlag;
    double m_dTolerance;
};

// ---- equation objects of the local solves ------------------------------------
// Each lives for one call and borrows its surfaces, curves and points.

class GkFindPSNormalENFO : public GkEvalNFunctionsObject {
public:
    GkFindPSNormalENFO(const GkVector3d& point, const GkSurface& surface, double accuracy,
                       GkSolverOperationType operation);
    virtual ~GkFindPSNormalENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged);

protected:
    const GkVector3d& m_rPoint;
    const GkSurface& m_rSurface;
    double m_dAccuracy;
    GkSolverOperationType m_eOperation;
};

class GkCSNormalizeENFO : public GkEvalNFunctionsObject {
public:
    GkCSNormalizeENFO(const GkCurve& curve, const GkSurface& surface, GkSolverOperationType operation, double value,
                      const GkVector3d* direction, double accuracy);
    virtual ~GkCSNormalizeENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged);

protected:
    const GkCurve& m_rCurve;
    const GkSurface& m_rSurface;
    GkSolverOperationType m_eOperation;
    double m_dValue;
    const GkVector3d* m_pDirection;
    double m_dAccuracy;
};

class GkCSIntersectENFO : public GkEvalNFunctionsObject {
public:
    GkCSIntersectENFO(const GkCurve& curve, const GkSurface& surface, double accuracy);
    virtual ~GkCSIntersectENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged);

protected:
    const GkCurve& m_rCurve;
    const GkSurface& m_rSurface;
    double m_dAccuracy;
    unsigned long m_lEvaluationCount;
    double m_dPreviousGapSq;
    int m_bSwitched;
};

class GkSSPIntersectENFO : public GkEvalNFunctionsObject {
public:
    GkSSPIntersectENFO(const GkSurface& surface1, const GkSurface& surface2, int followIterate, const GkPlane* plane,
                       double squaredTolerance);
    virtual ~GkSSPIntersectENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged);

protected:
    const GkSurface& m_rSurface1;
    const GkSurface& m_rSurface2;
    int m_bFollowIterate;
    const GkPlane* m_pPlane;
    double m_dSquaredTolerance;
};

class GkSSINormalizeENFO : public GkEvalNFunctionsObject {
public:
    GkSSINormalizeENFO(const GkSurface& surface1, const GkSurface& surface2, double accuracy,
                       const GkVector3d& direction, double planeOffset);
    virtual ~GkSSINormalizeENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged);

protected:
    const GkSurface& m_rSurface1;
    const GkSurface& m_rSurface2;
    double m_dAccuracy;
    GkVector3d m_vDirection;
    double m_dPlaneOffset;
};

class GkSSNormalizeENFO : public GkEvalNFunctionsObject {
public:
    GkSSNormalizeENFO(const GkSurface& surface1, const GkSurface& surface2, GkSolverOperationType operation,
                      const GkVector3d* direction, double accuracy);
    virtual ~GkSSNormalizeENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged);

protected:
    const GkSurface& m_rSurface1;
    const GkSurface& m_rSurface2;
    GkSolverOperationType m_eOperation;
    const GkVector3d* m_pDirection;
    double m_dAccuracy;
};

class GkSSSIntersectENFO : public GkEvalNFunctionsObject {
public:
    GkSSSIntersectENFO(const GkSurface& surface1, const GkSurface& surface2, const GkSurface& surface3,
                       double accuracy);
    virtual ~GkSSSIntersectENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged);

protected:
    const GkSurface& m_rSurface1;
    const GkSurface& m_rSurface2;
    const GkSurface& m_rSurface3;
    double m_dAccuracy;
    int m_lEvaluationCount;
};

// ---- integrands of the area measures ------------------------------------------

// The area element |Su x Sv| along the iso curve u = constant.
class GkIsoCurveLengthIFEO : public GkIntegFuncEvalObj {
public:
    GkIsoCurveLengthIFEO(const GkSurface& surface, double u);
    virtual ~GkIsoCurveLengthIFEO();
    virtual long Evaluate(double v, double& value) const;

protected:
    const GkSurface& m_rSurface;
    double m_dU;
};

// The integral over v of the area element, as a function of u.
class GkAreaIFEO : public GkIntegFuncEvalObj {
public:
    GkAreaIFEO(const GkSurface& surface, const GkExtent2d& uvBox, double innerTolerance);
    virtual ~GkAreaIFEO();
    virtual long Evaluate(double u, double& value) const;

protected:
    const GkSurface& m_rSurface;
    const GkExtent2d& m_rUVBox;
    double m_dTolerance;
};

#endif
