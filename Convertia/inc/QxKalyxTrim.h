#ifndef QXKALYXTRIM_H
#define QXKALYXTRIM_H

// Trimmed-surface face building: one valid kernel face, a one-face GkBrep,
// from a kernel surface and its trim loops. The context carries what every
// step of one face shares (tolerances that may change while the face is
// built); the trimming surface owns the kernel surface until the face takes
// it; loops own their curves until the assembler takes them; the assembler
// owns the surface wrapper, the curves and finally the B-rep.

#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "QxCommon.h"
#include "QxStdAutoPtr.h"
#include "QxStdVector.h"
#include "QxTranslatorGeneric.h"

class GkBrep;
class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkCurve;
class GkEdgeuse;
class GkFace;
class GkLoop;
class GkLoopuse;
class GkRegion;
class GkVertex;
class GkVertexuse;
class GkSolutionArray;
class GkSurface;

typedef int GkOrTy;
typedef long GkSurfParamType;

// ---------------------------------------------------------------------------
// Trimming context
// ---------------------------------------------------------------------------

class QxKalyxContext {
public:
    QxKalyxContext(GkContext const& context, QxAbstractMessageLogger& logger, double tolerance3d,
                   double tolerance2d);

    GkContext const& GetContext() const { return m_rContext; }
    QxAbstractMessageLogger& GetLogger() const { return m_rLogger; }
    double GetTolerance3d() const { return m_dTolerance3d; }
    double GetTolerance2d() const { return m_dTolerance2d; }
    double GetSingularityWidth() const { return m_dSingularityWidth; }
    void OverrideTolerance3d(double tolerance) { m_dTolerance3d = tolerance; }
    void SetSingularityWidth(double width) { m_dSingularityWidth = width; }

    long Send(QxMessageSeverityClass severity, char const* text);

private:
    GkContext const& m_rContext;
    QxAbstractMessageLogger& m_rLogger;
    double m_dTolerance3d;
    double m_dTolerance2d;
    double m_dSingularityWidth;
};

// ---------------------------------------------------------------------------
// Plane record and singularity record
// ---------------------------------------------------------------------------

class QxPlane {
public:
    QxPlane() : m_vBase(0.0, 0.0, 0.0), m_vNormal(0.0, 0.0, 1.0) {}
    QxPlane(GkVector3d const& base, GkVector3d const& normal) : m_vBase(base), m_vNormal(normal) {}

    GkVector3d GetBase() const { return m_vBase; }
    GkVector3d GetNormal() const { return m_vNormal; }
    point GetBaseSpx() const;
    point GetNormalSpx() const;
    double DistanceTo(GkVector3d const& p) const;

private:
    GkVector3d m_vBase;
    GkVector3d m_vNormal;
};

// 0: the line has constant u (v runs along it); 1: constant v.
typedef int QxSingularityVariable;

class QxSingularity {
public:
    QxSingularity();
    QxSingularity(GkVector3d const& position, QxSingularityVariable variable, double value,
                  GkExtent1d const& interval);

    GkVector2d GetClosestPointOnSingularity(GkVector2d const& uv) const;
    bool IsNearSingularity(GkVector3d const& p, double distance) const;
    double DistanceTo(GkVector3d const& p) const;

    GkVector3d GetPosition() const { return m_vPosition; }
    QxSingularityVariable GetVariable() const { return m_eVariable; }
    double GetValue() const { return m_dValue; }
    GkExtent1d GetInterval() const { return m_sInterval; }

private:
    GkVector3d m_vPosition;
    QxSingularityVariable m_eVariable;
    double m_dValue;
    GkExtent1d m_sInterval;
};


class QxKalyxTrimLoop2d;

// ---------------------------------------------------------------------------
// Trimming surface
// ---------------------------------------------------------------------------

class QxKalyxSurface : public QxNewDelete {
public:
    explicit QxKalyxSurface(QxKalyxContext& context);
    ~QxKalyxSurface();

    long SetupSurface(GkSurface* surface);
    long SetupSurface(QxKalyxSurface const& other);

    GkSurface* GetSurface() const { return m_pSurface.get(); }
    GkSurface* ReleaseSurface() { return m_pSurface.release(); }
    GkExtent2d GetNaturalUVDomain() const;
    bool IsClosed() const;
    bool IsClosedU() const;
    bool IsClosedV() const;
    bool IsSurfaceNoBetterThanC0Continuous() const { return m_bC0; }
    bool WereLateSingularitiesFound() const { return m_bLateSingularities; }
    bool IsSetUp() const { return m_bSetUp; }

    long Trim(GkExtent2d const& box);
    long CreateIsoParametricCurve(GkSurfParamType direction, double value, GkBSplineCurve*& curve) const;
    long FindWidth(bool direction, double value, double start, double end, double& width);
    long FindLadderMaxWidth(bool direction, GkTA<double> const& values, double start, double end, double& width);
    long CheckSurfaceWidthUsed(GkExtent2d const& usedBox);
    long FindDistanceOnSurface(GkVector2d const& a, GkVector2d const& b, double& distance) const;
    long FindPlane(bool& isPlanar, QxPlane& plane) const;

    // Singularities.
    long FindSingularities();
    long CheckAndImproveSingularity(bool uConstant, double value, GkTA<double> const& knots);
    long NoteAndImproveSingularity(bool uConstant, double value, double from, double to);
    long NoteSingularity(GkVector2d const& a, GkVector2d const& b);
    long FindDistanceToSingularity(GkVector3d const& p, double& distance) const;
    QxSingularity const* BeginSingularities() const;
    QxSingularity const* EndSingularities() const;

private:
    QxKalyxSurface(QxKalyxSurface const&) = delete;
    QxKalyxSurface& operator=(QxKalyxSurface const&) = delete;

    long my_SetupChecks();

    QxKalyxContext& m_rContext;
    QxStdAutoPtr<GkSurface> m_pSurface;
    bool m_bC0;
    bool m_bSetUp;
    QxStdVector<QxSingularity> m_aSingularities;
    bool m_bLateSingularities;
};

long CheckSurfaceWidthUsed(QxKalyxContext& context, QxKalyxSurface* surface, QxStdVector<QxKalyxTrimLoop2d*>& loops);
// UV loops on a surface closed in u or v moved by whole periods into its
// domain; where a loop crosses the seam of a B-spline surface and mayMoveSeam
// is set, the surface is first re-cut with its seam where no loop crosses.
// Loops that stray by little, and loops round a whole period, are left to the
// clean-up.
long FitLoopsToPeriodicDomain(QxKalyxContext& context, QxKalyxSurface& surface,
                              QxStdVector<QxKalyxTrimLoop2d*>& loops, bool mayMoveSeam);
long FindPlaneNormal(GkTA<GkVector3d> const& points, bool& found, GkVector3d& normal);
long FurthestPoint(GkVector3d const& from, GkTA<GkVector3d> const& points, unsigned int& index);
long FindWidthBound(GkTA<GkVector3d> const& points, double& width);

long PrimitiveCheckForSingularity(GkSurface const* surface, GkVector2d const& a, GkVector2d const& b,
                                  double tolerance, bool& collapsed);
long GetSmallUV(GkSurface const* surface, double tolerance, double& smallUV);
long GetSingleUVSolution(GkSolutionArray& solutions, GkSurface const* surface, GkVector3d const& point, double unused,
                         GkVector2d& uv);
long BoundToUnitInterval(double& x);
long BoundToUnitDomain(GkVector2d& uv);

// ---------------------------------------------------------------------------
// Parameter-space trim loop
// ---------------------------------------------------------------------------

// 0: the outer loop (counter-clockwise in UV); 1: an inner loop (clockwise).
enum QxTrimLoopStatus { QX_TRIM_LOOP_OUTER = 0, QX_TRIM_LOOP_INNER = 1 };

class QxKalyxTrimLoop2d : public QxNewDelete {
public:
    QxKalyxTrimLoop2d(QxKalyxContext& context, QxKalyxSurface* surface);
    ~QxKalyxTrimLoop2d();

    long SetupTrimLoop(QxStdVector<GkBSplineCurve*>& curves);
    long SetupNaturalOuterTrimLoop();
    long CleanUp();
    static bool CheckDimension(GkBSplineCurve const* curve);
    bool CheckDimension();
    long Dump();
    long ComputeLoopOrientation(GkOrTy& orientation);
    long FindOrientation(QxTrimLoopStatus& status);
    long SelectOrientation(QxTrimLoopStatus status);
    long TransferLoop(GkTA<unsigned long>& loopSizes, GkTA<GkBSplineCurve*>& curves, GkTA<GkOrTy>& orientations);
    long RemoveDegenerateCurves();
    long SplitAtDiscontinuities();
    long RemoveIntersectionsFromCurves();
    long DetectAndSmoothPiecewiseLinearLoop();

    // Domain checks and refinement.
    long CheckForCurvesOutsideUVSpace();
    long ReparameterizeUVSpace(GkExtent2d const& from, GkExtent2d const& to);
    long VerifyLoopOnSurface();
    long VerifyLoopInsideUVInterior() const;
    long CheckForSmallTolerance();
    long Bounds(GkExtent2d& box) const;
    long IsoRectangleBounds(GkExtent2d& box) const;
    bool TestForIsoRectangle() const;

    // Gap filling.
    long FillInGaps();
    long TweakCurveEndsTogether(GkBSplineCurve* first, GkVector3d const& end, double endParameter,
                                GkBSplineCurve* second, GkVector3d const& start, double startParameter);
    long TestTweakCurveEndsTogether(GkBSplineCurve* first, GkVector3d const& end, double endParameter,
                                    GkBSplineCurve* second, GkVector3d const& start, double startParameter,
                                    bool& acceptable);
    long CurvesWithinTolerance(GkBSplineCurve const* a, GkBSplineCurve const* b, unsigned int n, bool& within);

    bool IsReversed() const { return m_bReversed; }
    bool OwnsCurves() const { return m_bOwnsCurves; }
    QxStdVector<GkBSplineCurve*>& GetCurves() { return m_aCurves; }

private:
    QxKalyxTrimLoop2d(QxKalyxTrimLoop2d const&) = delete;
    QxKalyxTrimLoop2d& operator=(QxKalyxTrimLoop2d const&) = delete;

    QxKalyxContext& m_rContext;
    QxKalyxSurface* m_pSurface;
    bool m_bSetUp;
    bool m_bOwnsCurves;
    QxStdVector<GkBSplineCurve*> m_aCurves;
    bool m_bReversed;
};

// ---------------------------------------------------------------------------
// Face assembler
// ---------------------------------------------------------------------------

long TweakCurveEndsTogether(GkBSplineCurve* first, GkVector3d const& end, double endParameter, GkBSplineCurve* second,
                            GkVector3d const& start, double startParameter, GkVector3d const& target);

// ---------------------------------------------------------------------------
// Model-space trim loop
// ---------------------------------------------------------------------------

class QxKalyxTrimLoop3d : public QxNewDelete {
public:
    QxKalyxTrimLoop3d(QxKalyxContext& context, QxKalyxSurface* surface);
    ~QxKalyxTrimLoop3d();

    long SetupTrimLoop(QxStdVector<GkBSplineCurve*>& curves);
    long SetupTrimLoop(QxKalyxTrimLoop3d const& other);
    long SetupNaturalOuterTrimLoop();
    long CleanUp(bool innerLoopKnown);
    long CheckLoopLengthVersusTolerance();
    long DetectAndSmoothPiecewiseLinearLoop();
    long CheckDistanceFromSurface(bool innerLoopKnown);
    long RemoveDegenerateCurves();
    long RemoveIntersectionsFromCurves();
    long RemoveIntersectionsAtPoles();
    long FillInGaps();
    double GetApproximateLength(QxStdVector<double>* lengths) const;
    long FindDistanceFromSurface(double& distance);
    long FindModelCurveDistanceToSurface(GkBSplineCurve const* curve, double& distance);
    long FindPointDistanceToSurface(GkVector3d const& point, double& distance);
    long ProjectToPlane(QxPlane const& plane);
    long CheckAndImproveIfPlanar();
    long SplitAtDiscontinuities();
    long FindOrientation(QxTrimLoopStatus& status);
    long SelectOrientation(QxTrimLoopStatus wanted);
    long CrudeDropCurve(GkBSplineCurve const* curve, GkBSplineCurve*& uvCurve) const;
    long TransferLoop(GkTA<unsigned long>& loopSizes, GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations);

    // Connectors and gap filling.
    long GetMidpointOnSurface(GkVector3d const& a, GkVector3d const& b, GkVector3d& midpoint);
    long CreateConnectorOnSurface(GkVector3d const& from, GkVector3d const& to, GkBSplineCurve*& connector);
    long CreateConnectorOnSurfaceGuts(GkVector3d const& from, GkVector3d const& to, GkVector2d uvFrom,
                                      GkVector2d uvTo, GkBSplineCurve*& connector);
    long CreateConnectorOnSurfaceCareful(GkVector3d const& from, GkVector3d const& to, GkVector2d uvFrom,
                                         GkVector2d uvTo, GkBSplineCurve*& connector);

    bool IsReversed() const { return m_bReversed; }
    QxStdVector<GkBSplineCurve*>& GetCurves() { return m_aCurves; }

private:
    QxKalyxTrimLoop3d(QxKalyxTrimLoop3d const&) = delete;
    QxKalyxTrimLoop3d& operator=(QxKalyxTrimLoop3d const&) = delete;

    long my_UV(GkVector3d const& point, GkVector2d& uv) const;

    QxKalyxContext& m_rContext;
    QxKalyxSurface* m_pSurface;
    bool m_bSetUp;
    bool m_bOwnsCurves;
    QxStdVector<GkBSplineCurve*> m_aCurves;
    bool m_bReversed;
    bool m_bNaturalBoundary;
};

long AdjustJoiningPoint(QxKalyxContext& context, GkBSplineCurve* previous, GkBSplineCurve* next,
                        GkVector3d const& point);
long MakeDirectionalPoints(GkCurve const* curve, GkOrTy orientation, GkTA<GkVector3d>& points);
long MakePoints(GkCurve* curve, GkOrTy orientation, GkTA<GkVector3d>& points);

// ---------------------------------------------------------------------------
// Curve lists of trim loops: degenerate curves, polyline smoothing, splits,
// self-intersections (dimension 2 for UV curves, 3 for model-space curves)
// ---------------------------------------------------------------------------

bool IsDegenerate(GkCurve const* curve, GkExtent1d const& interval, double tolerance);
bool IsDegenerate(GkCurve const* curve, double tolerance);
long DetectLine(GkBSplineCurve const* curve, double tolerance, bool& isLine);
long DetectPiecewiseLinearLoop(QxStdVector<GkBSplineCurve*>& curves, double tolerance, bool& isPiecewiseLinear);
long GetSignificantPoints(QxStdVector<GkBSplineCurve*>& curves, double tolerance, QxStdVector<GkVector3d>& points);
long AddPointIfNotAlreadyThere(QxStdVector<GkVector3d>& points, GkVector3d const& point, double tolerance);
double GetLinearPathLength(QxStdVector<GkVector3d> const& points);
long MakeSmoothCurvesFromLinearPath(GkContext const& context, unsigned int dimension,
                                    QxStdVector<GkVector3d> const& points, double tolerance,
                                    QxStdVector<GkBSplineCurve*>& curves);
long PushAnotherSmoothCurve(GkContext const& context, unsigned int dimension, QxStdVector<GkVector3d> const& points,
                            unsigned int first, unsigned int last, double tolerance,
                            QxStdVector<GkBSplineCurve*>& curves);
long DetectAndSmoothPiecewiseLinearLoop(GkContext const& context, unsigned int dimension,
                                        QxAbstractMessageLogger& logger, QxStdVector<GkBSplineCurve*>& curves,
                                        double tolerance);
long FindSubLoopSizes(QxStdVector<GkBSplineCurve*>& curves, unsigned int firstIndex, double firstParameter,
                      unsigned int secondIndex, double secondParameter, double& forwardLength, double& backLength);
long SplitCurve(GkContext const& context, unsigned int dimension, GkBSplineCurve* curve,
                QxStdVector<GkBSplineCurve*>& curves);
long SplitAtDiscontinuities(GkContext const& context, unsigned int dimension, QxStdVector<GkBSplineCurve*>& curves);
double FindAngle(GkVector3d const& a, GkVector3d const& b, GkVector3d const& c);

long RemoveIntersectionsFromCurves(QxKalyxContext& context, QxStdVector<GkBSplineCurve*>& loop, double tolerance,
                                   bool tolerate);
// The same, counting only the single crossings of neighbouring curves that
// lie at a pole of the surface (within the tolerance); a loop of one curve
// is left as it is.
long RemoveIntersectionsAtPoles(QxKalyxContext& context, QxKalyxSurface const& surface,
                                QxStdVector<GkBSplineCurve*>& loop, double tolerance, bool tolerate);


class QxKalyxGkFaceAssembler : public QxNewDelete {
public:
    explicit QxKalyxGkFaceAssembler(QxKalyxContext& context);
    ~QxKalyxGkFaceAssembler();

    long SetSurface(QxKalyxSurface* surface);
    long SetLoops(QxStdVector<QxKalyxTrimLoop2d*>& loops, bool ordered, bool oriented);
    long SetLoops(QxStdVector<QxKalyxTrimLoop3d*>& loops, bool ordered, bool oriented);
    long AdjustSurface();
    long MakeFace();
    long CheckFace();
    long CheckFace(bool& ok);
    long CheckLoop(GkSurface const* surface, GkLoop const* loop, bool& ok);
    GkBrep* ReleaseBrep() { return m_pBrep.release(); }

private:
    QxKalyxGkFaceAssembler(QxKalyxGkFaceAssembler const&) = delete;
    QxKalyxGkFaceAssembler& operator=(QxKalyxGkFaceAssembler const&) = delete;

    void my_DeleteCurves();

    QxKalyxContext& m_rContext;
    QxStdAutoPtr<QxKalyxSurface> m_pSurface;
    bool m_bLoopsSet;
    bool m_bModelSpace;
    bool m_bOrientationPending;
    bool m_bOrderPending;
    bool m_bOwnsCurves;
    GkTA<unsigned long> m_aLoopSizes;
    GkTA<GkCurve*> m_aModelCurves;
    GkTA<GkBSplineCurve*> m_aUVCurves;
    GkTA<GkOrTy> m_aOrientations;
    QxStdAutoPtr<GkBrep> m_pBrep;
};

GkVertexuse* GetVertexuseOfFace(GkVertex const* vertex, GkFace const* face);
long TrimEdgeCurve(GkBSplineCurve* curve, GkExtent1d interval, bool& flag);
long LoopsWidthBound(GkFace const* face, double& width);
long AdjustToleranceForLoopWidth(GkBrep* brep);

void SetLoopOrientationFlag(GkLoop* loop, GkOrTy orientation);
long MoveLoopToFirstPosition(GkLoop* loop);
double IntersectionLength(GkExtent1d const& a, GkExtent1d const& b);
long SortLoops(GkFace* face, GkTA<GkLoop*>& loops, bool flag, QxStdVector<GkLoop*>& outer,
               QxStdVector<GkLoop*>& inner, QxStdVector<GkLoop*>& seam, GkTA<GkOrTy>* measured = nullptr);

long CreateFacetedPlane(GkContext const& context, double tolerance, GkTA<GkVector3d> const& points,
                        GkTA<unsigned int> const& loopPointCounts, GkBrep*& brep);
long MakeFacetedLoop(GkContext const& context, GkTA<GkVector3d> const& points, unsigned int first, unsigned int end,
                     GkTA<unsigned long>& loopSizes, GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations);

// ---------------------------------------------------------------------------
// Loop containment tree and XY loops lifted to a surface
// ---------------------------------------------------------------------------

class QxLoopTree : public QxNewDelete {
public:
    QxLoopTree(GkContext& context, double tolerance);
    QxLoopTree(GkContext& context, double tolerance, GkTA<GkBSplineCurve*>& curves, unsigned int first,
               unsigned int last);
    ~QxLoopTree();

    long AddChild(QxLoopTree* child);
    long SortChildren();
    long ReleaseAllChildren(QxStdVector<QxLoopTree*>& list);
    static long FindOuterLoops(QxStdVector<QxLoopTree*> const& list, QxStdVector<QxLoopTree*>& outers);
    long SimpleContainmentCheck(QxLoopTree* other, bool& contained);
    long GetFace(GkFace*& face);
    long ExtractContainedOuterLoops(QxStdVector<QxLoopTree*>& out);
    long ReleaseLoops(GkTA<GkBSplineCurve*>& curves, GkTA<unsigned long>& loopSizes, GkTA<unsigned long>& loopKinds,
                      unsigned int kind);
    long XYProjectToSurface(GkBSplineSurface* surface, bool farthest, bool outer, GkTA<GkCurve*>& curves,
                            GkTA<unsigned long>& loopSizes);
    long XYProjectLoopsToSurface(GkBSplineSurface* surface, bool farthest, GkTA<GkCurve*>& curves,
                                 GkTA<unsigned long>& loopSizes);
    void PrintTree(unsigned int depth) const;

    unsigned int GetId() const { return m_iId; }
    QxStdVector<QxLoopTree*>& GetChildren() { return m_aChildren; }
    GkTA<GkBSplineCurve*>& GetCurves() { return m_aCurves; }
    // 1000, or 1005 for a loop node made from a bad curve range (it took no curves).
    long GetStatus() const { return m_lStatus; }

private:
    QxLoopTree(QxLoopTree const&) = delete;
    QxLoopTree& operator=(QxLoopTree const&) = delete;

    bool m_bRoot;
    GkContext* m_pContext;
    double m_dTolerance;
    GkTA<GkBSplineCurve*> m_aCurves;
    QxStdVector<QxLoopTree*> m_aChildren;
    GkBrep* m_pBrep;
    GkFace* m_pFace;
    unsigned int m_iId;
    long m_lStatus;
};

class QxXYLoopSupport {
public:
    static long LiftXYPointToSurface(GkBSplineSurface const* surface, GkVector3d const& point, double tolerance,
                                     bool farthest, GkVector3d& lifted);
    static long LiftXYPointToSurface(GkBSplineSurface const* surface, GkVector3d const& point, double tolerance,
                                     bool farthest, GkVector2d& uv);
    static long VerifyXYEndpointsLiftToSurface(GkBSplineSurface const* surface, GkBSplineCurve const* curve,
                                               double tolerance, bool farthest);
    static long TweakCurveEndsTogether(GkBSplineSurface const* surface, double tolerance, bool farthest,
                                       GkBSplineCurve* first, GkBSplineCurve* second);
    static long GetSurfaceOrientation(GkBSplineSurface const* surface, GkVector3d const& point, double tolerance,
                                      bool farthest, bool& upward);
    static long VerifyLiftedCurvesAgree(GkBSplineCurve const* curve, double tolerance,
                                        QxStdVector<GkBSplineCurve*> const& curves, unsigned int first,
                                        unsigned int end);
    static long LiftXYCurveToSurface(GkContext& context, GkBSplineSurface const* surface, GkBSplineCurve const* curve,
                                     double tolerance, bool farthest, QxStdVector<GkBSplineCurve*>& out,
                                     QxStdVector<double>* parameters);
};

long QxTrimWithDomain(GkContext& context, GkBSplineSurface const* surface, GkExtent2d& box,
                      GkBSplineSurface*& result);

// ---------------------------------------------------------------------------
// Static trimming operations
// ---------------------------------------------------------------------------

class QxKalyxTrimmingTools {
public:
    static long TrimSurfaceWithParameterSpaceCurves(GkContext const& context, double tolerance,
                                                    GkTA<unsigned long> const& loopSizes,
                                                    GkTA<GkBSplineCurve*> const& curves,
                                                    GkTA<GkOrTy> const& orientations,
                                                    GkTA<GkVector3d> const& points, GkSurface* surface,
                                                    GkExtent2d const& domain, GkOrTy faceOrientation, int ordered,
                                                    int oriented, double singularWidth, GkBrep*& brep);
    static long TrimSurfaceWithParameterSpaceCurves(GkContext const& context, GkRegion* region, double tolerance,
                                                    GkTA<unsigned long> const& loopSizes,
                                                    GkTA<GkBSplineCurve*> const& curves,
                                                    GkTA<GkOrTy> const& orientations,
                                                    GkTA<GkVector3d> const& points, GkSurface* surface,
                                                    GkExtent2d const& domain, GkOrTy faceOrientation, int ordered,
                                                    int oriented, double singularWidth);
    static long TrimSurfaceWithModelSpaceCurves(GkContext const& context, double tolerance,
                                                GkTA<unsigned long> const& loopSizes, GkTA<GkCurve*> const& curves,
                                                GkTA<GkOrTy> const& orientations, GkTA<GkVector3d> const& points,
                                                GkSurface* surface, GkExtent2d const& domain, GkOrTy faceOrientation,
                                                int ordered, int oriented, int splitAtSeams, double singularWidth,
                                                GkBrep*& brep);
    static long TrimSurfaceWithModelSpaceCurves(GkContext const& context, GkRegion* region, double tolerance,
                                                GkTA<unsigned long> const& loopSizes, GkTA<GkCurve*> const& curves,
                                                GkTA<GkOrTy> const& orientations, GkTA<GkVector3d> const& points,
                                                GkSurface* surface, GkExtent2d const& domain, GkOrTy faceOrientation,
                                                int ordered, int oriented, int splitAtSeams, double singularWidth);
    static long CleanUpModelTrim(GkContext const& context, GkBrep* brep, double tolerance, int ordered, int oriented,
                                 int splitAtSeams, GkTA<GkFace*>& faces);
    static long CopyNonDegenerate(GkTA<unsigned long> const& loopSizes, GkTA<GkBSplineCurve*>& curves,
                                  GkTA<GkOrTy> const& orientations, GkSurface* surface, double tolerance,
                                  GkTA<unsigned long>& keptSizes, GkTA<GkBSplineCurve*>& keptCurves,
                                  GkTA<GkOrTy>& keptOrientations);
    static long IsCurveOnSurfaceDegenerate(GkBSplineCurve const* curve, GkSurface const* surface, double tolerance,
                                           int& degenerate);
    static long ApproximateLengthThroughSurface(GkBSplineCurve const* curve, GkSurface const* surface,
                                                unsigned long chords, double& length);
    static long ComputeLoopOrientation(GkTA<GkBSplineCurve*> const& curves, GkTA<GkOrTy> const& orientations,
                                       unsigned long first, unsigned long end, GkOrTy& orientation);

    // Tolerances, UV trim curves and face checks.
    static long AdjustBrepTolerance(GkBrep* brep);
    static long EstimateTolerances(GkBrep const* brep);
    static long CreateUVTrimCurves(GkFace const* face);
    static long CreateUVTrimCurves(GkBrep const* brep);
    static long KeepTrimsInsideTheirSides(GkFace* face, int& changed);
    static void ClearUVTrimCurves(GkFace const* face);
    static void ClearUVTrimCurves(GkBrep const* brep);
    static long RedropUVTrimCurves(GkFace* face);
    static long RedropUVTrimCurves(GkBrep* brep);
    static bool AreUVCurvesPresent(GkLoop const* loop);
    static bool AreUVCurvesPresent(GkFace const* face);
    static bool AreUVCurvesPresent(GkBrep const* brep);
    static long GetLoopUVExtent(GkFace const* face, GkLoop const* loop, GkExtent2d& box);
    static long GetEdgeUVExtremes(GkEdgeuse const* edgeuse, GkVector2d& start, double& startParameter,
                                  GkVector2d& end, double& endParameter);
    static long GetEdge3DExtremes(GkEdgeuse const* edgeuse, GkVector3d& start, GkVector3d& end);
    static long FindPointDistanceToSurface(GkVector3d const& point, GkSurface const* surface, double tolerance,
                                           double& distance);
    static long SampledDistanceToSurface(GkCurve const* curve, GkSurface const* surface, double tolerance,
                                         unsigned int samples, double& distance);
    static long SurfaceContinuityCheck(GkSurface const* surface, int& oneFace);
    static long CheckLoop(GkSurface const* surface, GkLoop const* loop, double tolerance, double singularWidth);
    static long CheckFace(GkFace const* face, double tolerance, double singularWidth);
    // With the loop orientations already measured on the face as it stands
    // (one per loop, as ComputeLoopOrientations gives them); an array of
    // another size means none are known.
    static long CheckFace(GkFace const* face, double tolerance, double singularWidth, GkTA<GkOrTy> const& known);
    static long CheckFaces(GkTA<GkFace*> const& faces, double tolerance, double singularWidth);
    // Face i's known orientations are the next counts[i] entries of known.
    static long CheckFaces(GkTA<GkFace*> const& faces, double tolerance, double singularWidth,
                           GkTA<unsigned long> const& counts, GkTA<GkOrTy> const& known);
    static long ComputeLoopOrientations(GkFace const* face, GkTA<GkOrTy>& orientations);

    // Seams.
    static long SplitAtSeams(GkContext const& context, double tolerance, GkBrep* brep, GkTA<GkFace*>& newFaces,
                             int bothHalves);
    static long SplitAtSeams(GkContext const& context, double tolerance, GkFace* face, GkTA<GkFace*>& newFaces,
                             int bothHalves);
    static long FixBadDropOnSeam(GkFace* face, int& changed);
    static long FixMisplacedEdgeOnSeam(GkFace* face, int& changed);
    static long FixBackwardsOuterLoopOnSeam(GkFace* face, int& changed);
    static long CheckForMisplacedEdge(GkSurface const* surface, GkBSplineCurve* curve, bool forward, unsigned long k,
                                      GkVector2d const& first, GkVector2d const& second, GkVector2d const& neighbour,
                                      GkVector2d const& uvTolerance, GkVector2d minimum, GkVector2d maximum,
                                      int& fixed);
    static long CheckForBackwardsEdge(GkBSplineCurve* curve, unsigned long k, GkVector2d const& first,
                                      GkVector2d const& second, GkVector2d const& neighbour,
                                      GkVector2d const& uvTolerance, GkVector2d low, GkVector2d high, int& fixed);
    static long MirrorCurve(GkBSplineCurve* curve, GkSurfParamType direction, double a, double b);
    static long ReplaceCurveWithStraight(GkBSplineCurve* curve, GkVector2d const& start, GkVector2d const& end);
    static int IsIsoCurve(GkBSplineCurve const* curve, GkSurfParamType direction, double value, double tolerance);
    static int IsIsoCurve(GkSurface const* surface, GkBSplineCurve const* curve, GkSurfParamType& direction,
                          double& value);
    static int IsIsoCurveOnSeam(GkSurface const* surface, GkBSplineCurve const* curve, GkSurfParamType& direction,
                                double& value);
    static long EnsureLastEdgeuseUVCorrect(GkSurface const* surface, GkTA<GkEdgeuse*>& uses, int& noSeam);

    // Poles and generated edge curves.
    static long SplitAtPoles(GkContext const& context, double tolerance, GkBrep* brep);
    static long SplitAtPoles(GkContext const& context, double tolerance, GkFace* face);
    static long CleanGeneratedEdgeCurves(GkFace* face);
    static long ReplaceCurveWithStraight(GkBSplineCurve* curve, GkVector3d const& start, GkVector3d const& end);

    // Loop order and orientation.
    static long OrientUVLoops(GkTA<unsigned long> const& counts, GkTA<GkBSplineCurve*>& curves,
                              GkTA<GkOrTy>& orientations);
    static long FixTrimLoopOrder(GkFace* face, int& changed);
    // Also hands back the loop orientations it measured, one per loop, when it
    // left the face as it measured it; otherwise measured is left empty.
    static long FixTrimLoopOrder(GkFace* face, int& changed, GkTA<GkOrTy>& measured);
    static long FixTrimLoopOrientation(GkFace* face, unsigned long& count);
    static long FixTrimLoopOrientation(GkFace* face, unsigned int index, GkLoop* loop, int isOuter,
                                       GkTA<GkOrTy>& orientations, int& fixed);
    static long CheckOuterLoopContainsOthers(GkFace const* face, int& changed);
    static long LoopuseContainment(GkLoopuse const* a, GkLoopuse const* b, unsigned int& result);
    static long GetLoopuseUVExtent(GkLoopuse const* loopuse, GkExtent2d& box);
    static long FixTrimLoopTinyParameterSpaceGaps(GkLoop* loop, double tolerance, int& changed);
    static long FixTrimLoopTinyParameterSpaceGaps(GkFace* face, double tolerance, int& changed);
    static long CheckLoopForMiniHourglass(GkLoop const* loop);
    static void ReverseArray(GkTA<GkBSplineCurve*>& array, unsigned long first, unsigned long end);
    static void ReverseArray(GkTA<GkOrTy>& array, unsigned long first, unsigned long end);
    static long GetEdgeUVExtremes(GkEdgeuse const* edgeuse, GkVector2d& start, GkVector2d& end);
};

#endif
