#ifndef GKCURVE_H
#define GKCURVE_H

// The abstract curve of the kernel. Every curve class of both libraries
// derives from it, and every algorithm that handles curves works through its
// virtual operations. A class that answers Evaluate, EvaluatePoint and
// GetNaturalInterval gets all the generic algorithms below.
//
// The order of the virtual operations is a binary contract with the exchange
// library, which derives its own curve class from this one: never insert,
// remove or reorder a virtual operation here.

#include "GkAObject.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkGlobalSolver.h"
#include "GkIntegrator.h"
#include "GkLocalSolve1d.h"
#include "GkLocalSolveNd.h"
#include "GkMatrix.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "GkVector3d.h"

class GkContext;
class GkAxis2Placement;
class GkPseudoBox;
class GkTree;
class GkTreeNode;
class GkBSplineCurve;
class GkLine;
class GkEllipse;
class GkSurface;
class GkCurveCache;
class GkBezierSpan;

// Type ids of the curve classes of this family.
enum {
    GK_TYPE_CURVE = 14001,
    GK_TYPE_LINE = 14010,
    GK_TYPE_ELLIPSE = 14022,
    GK_TYPE_BSPLINE_CURVE = 14033,
    // The exchange library's curve over a neutral curve.
    GK_TYPE_CURVE_INTERNAL_SPX = 14169
};

// An orientation: 1 along the reference direction, 2 opposite.
#ifndef GK_ORTY_DEFINED
#define GK_ORTY_DEFINED
typedef int GkOrTy;
#endif

// The continuity class of a curve at a parameter, roughest first; a larger
// value is a smoother joint. 4 is never produced.
enum GkContinuityType {
    GK_CONTINUITY_GAP = 1,                  // the two sides do not meet, or an end of the curve
    GK_CONTINUITY_POSITION = 2,             // the points meet, the tangent directions differ
    GK_CONTINUITY_TANGENT_DIRECTION = 3,    // tangent directions agree, derivatives and curvatures differ
    GK_CONTINUITY_UNUSED_4 = 4,
    GK_CONTINUITY_TANGENT_CURVATURE = 5,    // tangent directions and curvature vectors agree
    GK_CONTINUITY_FIRST_DERIVATIVE = 6,     // first derivatives agree
    GK_CONTINUITY_FIRST_DERIVATIVE_CURVATURE = 7, // first derivatives and curvature vectors agree
    GK_CONTINUITY_SECOND_DERIVATIVE = 8,    // first and second derivatives agree
    GK_CONTINUITY_NO_KNOT = 9               // no knot at the parameter: smooth
};

// The kind of a curve property question; each has one scalar function of the
// parameter whose zeros (or extremes) are the answers.
enum GkCurvePropertyType {
    GK_CURVE_PROPERTY_PERPENDICULAR_TANGENT = 0, // tangent perpendicular to a direction
    GK_CURVE_PROPERTY_ZERO_CURVATURE = 1,
    GK_CURVE_PROPERTY_RADIUS_OF_CURVATURE = 2,    // radius of curvature equal to a value
    GK_CURVE_PROPERTY_SPEED = 3,                  // parametric speed equal to a value
    GK_CURVE_PROPERTY_PARALLEL_TANGENT = 4,       // tangent parallel to a direction
    GK_CURVE_PROPERTY_NORMAL_PERPENDICULAR = 5,   // principal normal direction perpendicular to a direction
    GK_CURVE_PROPERTY_NORMAL_TO_POINT = 6,        // the same towards a point
    GK_CURVE_PROPERTY_X_EXTREMUM = 7,
    GK_CURVE_PROPERTY_Y_EXTREMUM = 8,
    GK_CURVE_PROPERTY_Z_EXTREMUM = 9,
    GK_CURVE_PROPERTY_COORDINATE_EXTREMUM = 10,
    GK_CURVE_PROPERTY_SPEED_MINIMUM = 11,
    GK_CURVE_PROPERTY_INVERSE_SPEED = 12,
    GK_CURVE_PROPERTY_CURVATURE_MAXIMUM = 13,
    GK_CURVE_PROPERTY_CURVATURE_EXTREMUM = 14,
    GK_CURVE_PROPERTY_PLANE_SIDE = 15,            // stretches on the positive side of a plane
    GK_CURVE_PROPERTY_PLANE_CROSSING = 16,
    GK_CURVE_PROPERTY_AXIS_ANGLE_FROM_PLANE = 17,
    GK_CURVE_PROPERTY_AXIS_ANGLE_SIGNED = 18,
    GK_CURVE_PROPERTY_AXIS_ANGLE_POSITIVE = 19,
    GK_CURVE_PROPERTY_NEAREST_TO_AXIS = 20,
    GK_CURVE_PROPERTY_FARTHEST_FROM_AXIS = 21,
    GK_CURVE_PROPERTY_CYLINDER_CROSSING = 22,
    GK_CURVE_PROPERTY_POINT_ON_CURVE = 23
};

// The method of ApproximateCurve; there is one.
enum GkApproxAlgorithmType {
    GK_APPROX_HERMITE_SPANS = 0
};

// How a curve is projected onto a plane: along a direction, or towards an eye point.
enum GkProjectionType {
    GK_PROJECTION_PARALLEL = 0,
    GK_PROJECTION_CENTRAL = 1
};

// The check asked of PassesValidityCheck (levels 1 and 2 check the record)
// and the failed check it answers (2: a defective record).
typedef long GkValidityCheckType;

// The result of a tessellation step test.
enum GkTessStepTestResultType {
    GK_TESS_STEP_ACCEPT = 0,
    GK_TESS_STEP_SHORTEN = 1,
    GK_TESS_STEP_LENGTHEN = 2
};

class GkCurve : public GkAObject {
public:
    explicit GkCurve(unsigned long dimension);
    GkCurve(const GkCurve& other);
    GkCurve& operator=(const GkCurve& other);

    // Curves made in a context keep it; curves on the stack or inside other
    // objects start without one (OnStack gives them one), so that their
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

    // Slots 0 to 6.
    virtual ~GkCurve();
    virtual void Notify(GkNotifyOperation operation, void* first, void* second);
    virtual long GetType() const { return 14001; }
    virtual int IsKindOf(long id) const { return id == 14001 || GkAObject::IsKindOf(id); }
    virtual void Dump() const;
    virtual void AssertValid() const { GkObject::AssertValid(); }

    // Slots 7 to 71, in their fixed order.
    virtual long AdjustSTEPInterval(const GkExtent1d& interval);
    virtual long ApproximateCurve(const GkContext& context, GkApproxAlgorithmType algorithm,
                                  const GkTA<double>& breakpoints, double tolerance, double& deviation,
                                  GkBSplineCurve*& result, int allowArc) const;
    virtual double ApproximateLength(const GkExtent1d& interval, unsigned long segments) const;
    virtual long CalculateBoundingBox(const GkExtent1d& interval, GkExtent3d* box, GkPseudoBox* orientedBox) const;
    virtual long ConvertTFromNURBSToSTEP(double t, double& stepT) const;
    virtual long ConvertTFromSTEPToNURBS(double stepT, double& t) const;
    virtual long ConvertTo2D();
    virtual long ConvertTo3D();
    virtual long Copy(const GkContext& context, GkCurve*& copy) const;
    virtual long CreateAnalyticCurve(const GkContext& context, const GkExtent1d& interval, GkCurve*& analytic) const;
    virtual long CreateMirrorCurve(const GkContext& context, const GkAxis2Placement& mirror, GkCurve*& result) const;
    virtual long CreatePlaneProjection(const GkContext& context, GkProjectionType type, const GkVector3d& planePoint,
                                       const GkVector3d& planeNormal, const GkVector3d& directionOrEye,
                                       GkCurve*& result) const;
    virtual long CurveMaxDistanceBetween(const GkExtent1d& interval, const GkCurve& other, double otherStart,
                                         double otherEnd, unsigned long samples, double* parameters,
                                         double& distance) const;
    virtual long CreateNonRationalNurb(const GkContext& context, double tolerance, GkBSplineCurve*& result) const;
    virtual long DropPointSTEP(const GkExtent1d& interval, const GkVector3d& point, double tolerance,
                               const double* startT, int& found, double& stepT, double& distance) const;
    virtual long DropPoint(const GkExtent1d& interval, const GkVector3d& point, const GkVector3d* direction,
                           double tolerance, const double* startT, int& found, double& t, double& distance) const;
    virtual long DropPointFast(const GkExtent1d& interval, GkSolverOperationType operation, const GkVector3d& point,
                               const GkVector3d* vectors, double tolerance, const double* bound,
                               GkSolutionRequestedType requested, GkSolutionArray& solutions) const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual long Evaluate1stApprox(double t, int leftEval, GkVector3d& point, GkVector3d& derivative) const;
    virtual long EvaluatePointNormalized(double f, GkVector3d& point) const;
    virtual long EvaluateSTEP(double stepT, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual unsigned long GetDegree() const { return 3; }
    virtual unsigned long GetDim() const { return m_lDimension; }
    virtual long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent1d GetNaturalInterval() const;
    virtual unsigned long GetNumberNaturalKnots() const { return 2; }
    virtual GkObject* GetOwner() const { return m_pOwner; }
    virtual long GlobalPropertyAnalysis(const GkExtent1d& interval, GkCurvePropertyType kind, const double* value,
                                        const GkVector3d* vector, double tolerance, GkSolutionArray& answers) const;
    virtual long GlobalCurveIntersect(const GkExtent1d& interval, const GkCurve& other,
                                      const GkExtent1d& otherInterval, double tolerance,
                                      GkSolutionArray& solutions) const;
    virtual long GlobalCurveSelfIntersect(const GkExtent1d& interval, double tolerance,
                                          GkSolutionArray& solutions) const;
    virtual long GlobalCurveSolve(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                                  GkSolverOperationType operation, double tolerance, const double* value,
                                  const GkVector3d* vectors, GkSolutionRequestedType requested,
                                  GkSolutionArray& solutions) const;
    virtual long GlobalPointSolve(const GkExtent1d& interval, GkSolverOperationType operation, const GkVector3d& point,
                                  double tolerance, const double* bound, const GkVector3d* vectors,
                                  GkSolutionRequestedType requested, GkSolutionArray& solutions) const;
    virtual long GlobalPointSolveSTEP(const GkExtent1d& interval, GkSolverOperationType operation,
                                      const GkVector3d& point, double tolerance, const double* bound,
                                      const GkVector3d* vectors, GkSolutionRequestedType requested,
                                      GkSolutionArray& solutions);
    virtual long GetNullSegments(GkTA<double>& parameters) const;
    virtual int HasNullSegments() const { return 0; }
    virtual long IntersectWithEllipse(const GkExtent1d& interval, const GkEllipse& ellipse,
                                      const GkExtent1d& ellipseInterval, double tolerance, int& notHandled,
                                      GkSolutionArray& solutions) const;
    virtual long IntersectWithLine(const GkExtent1d& interval, const GkLine& line, const GkExtent1d& lineInterval,
                                   double tolerance, int& notHandled, GkSolutionArray& solutions) const;
    virtual int IsAnalytic() const { return 0; }
    virtual int IsBounded() const { return 1; }
    virtual int IsClosed(const GkExtent1d& interval, double tolerance) const;
    virtual int IsDegenerate(double tolerance) const;
    virtual int IsLine(unsigned long samples, double tolerance, GkVector3d& origin, GkVector3d& span) const;
    virtual int IsPeriodic(const GkExtent1d& interval, double tolerance) const;
    virtual int IsPlanar(double tolerance) const;
    virtual int IsRational() const;
    virtual long IsOnPlane(const GkVector3d& planePoint, const GkVector3d& planeNormal, double tolerance, int& onPlane,
                           double& deviation) const;
    virtual long Length(const GkExtent1d& interval, double tolerance, double& length) const;
    virtual long LocalPropertyAnalysis(const GkExtent1d& interval, GkCurvePropertyType kind, double start,
                                       const double* value, const GkVector3d* vector, int& found,
                                       GkSolution& answer) const;
    virtual long LocalCurveIntersect(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                                     double tolerance, double start, double otherStart, int& found, double& t,
                                     double& otherT, double& distance) const;
    virtual long LocalCurveSolve(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                                 GkSolverOperationType operation, double tolerance, const double* value,
                                 const GkVector3d* vectors, double start, double otherStart, int& found,
                                 GkSolution& solution) const;
    virtual long LocalPointSolve(const GkExtent1d& interval, GkSolverOperationType operation, const GkVector3d& point,
                                 const double* bound, const double* squaredDistance, const GkVector3d* vectors,
                                 double startT, int& found, GkSolution& solution) const;
    virtual long MakeNurb();
    virtual int PassesValidityCheck(GkValidityCheckType level, GkValidityCheckType& failed) const;
    virtual long ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed);
    virtual long EditParameterization(const GkExtent1d& newInterval);
    virtual long SimpleCoincidenceChecker(const GkExtent1d& interval, const GkCurve& other,
                                          const GkExtent1d& otherInterval, double tolerance, const GkPseudoBox* box,
                                          const GkPseudoBox* otherBox, unsigned long& count,
                                          GkSolution* solutions) const;
    virtual long STEPInversion(const GkVector3d& point, double& stepT) const;
    virtual long Tessellate(const GkExtent1d& interval, double chordHeight, double angleDegrees,
                            unsigned long segments, GkTA<double>* parameters, GkTA<GkVector3d>* points) const;
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual long Trim(GkExtent1d& interval);
    virtual long WriteToFile(const char* path, int withoutHeader) const;
    virtual void DrawAt(double t, unsigned long mode) const;
    virtual void Draw() const;
    virtual void DrawPolygon() const;

    // Not virtual.
    void SetOwner(GkObject* owner) { m_pOwner = owner; }
    void DrawWDeriv(const GkExtent1d& interval, unsigned long derivatives) const;

    // Evaluation services.
    long EvaluateGeometric(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    long ContinuityAtParameter(double t, GkContinuityType& continuity) const;
    long ContinuitiesAtParameters(const GkTA<double>& parameters, GkTA<GkContinuityType>& continuities) const;
    long SnapToKnots(double t, double tolerance, double& snapped) const;
    void DrawCurvature(double scale, unsigned long steps) const;

    // Arc length and stepping.
    long FindEndParameterByLength(double startT, double length, double& endT) const;
    long EuclidianStepOff(const GkExtent1d& interval, double startT, GkOrTy direction, double distance,
                          double relativeTolerance, int& leftInterval, double& endT) const;

    // Splitting, breaking, cutting, joining and sorting.
    long CreateBySplitCurve(const GkContext& context, double t, GkCurve*& second);
    long CreateByBreakingCurve(const GkContext& context, const GkTA<double>& parameters,
                               GkTA<GkCurve*>& pieces) const;
    long CreateByBreakingAtContinuity(const GkContext& context, GkContinuityType level, GkTA<GkCurve*>& pieces) const;
    long CutWithPlane(const GkContext& context, const GkVector3d& point, const GkVector3d& normal,
                      GkTA<GkCurve*>& pieces) const;
    static long JoinTangentCurves(GkTA<GkCurve*>& curves, double distanceTolerance, double angleTolerance,
                                  double unused);
    long SortCrossCurvesAlong(GkTA<GkCurve*>& crossCurves, GkTA<double>& parameters, GkTA<void*>* data,
                              GkTA<double>* reals1, GkTA<double>* reals2, GkTA<double>* reals3,
                              GkTA<unsigned long>* integers1, GkTA<unsigned long>* integers2,
                              GkTA<unsigned long>* integers3, GkTA<unsigned long>* integers4) const;

    // Intersection and coincidence.
    long AnalyticCurveIntersect(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                                double tolerance, int& notHandled, GkSolutionArray& solutions) const;
    long GlobalCoincidenceChecker(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                                  double tolerance, int& flag, GkSolutionArray& solutions) const;

    // Approximation, interpolation and blending.
    static long CreateByInterpolateWithKnots(const GkContext& context, unsigned long dimension,
                                             const GkTA<GkVector3d>& points, const GkTA<GkVector3d>& tangents,
                                             const GkTA<double>& knots, GkBSplineCurve*& result);
    static double ComputeBlend(double t, unsigned long order, double startSlope, double endSlope);

    // Tessellation and graphics output.
    long TessellateByBisection(const GkExtent1d& interval, double chordHeight, double angleDegrees,
                               double maxStepLength, GkTA<double>* parameters, GkTA<GkVector3d>* points) const;
    long TessellateByPureBisection(const GkExtent1d& interval, double chordHeight, double angleDegrees,
                                   double maxStepLength, double minParameterStep, GkTA<double>* parameters,
                                   GkTA<GkVector3d>* points) const;
    long OutputGraphics(const GkExtent1d& interval, unsigned long mode, void* display, double chordHeight,
                        double angleDegrees) const;

protected:
    // This class's degeneracy test, handing back the end points it evaluates
    // first and the statuses of those evaluations, for a caller that reads
    // the same points next.
    int DegenerateTestWithEnds(double tolerance, GkVector3d* ends, long* statuses) const;

    unsigned long m_lDimension;
    GkObject* m_pOwner;

private:
    static void* my_MarkFresh(void* block) { return MarkFreshBlock(block); }
    void my_TakeContext();
};

// The speed |C'(t)| of a curve, integrated by Length span by span.
class GkLengthIFEO : public GkIntegFuncEvalObj {
public:
    explicit GkLengthIFEO(const GkBSplineCurve& curve);
    virtual ~GkLengthIFEO();
    virtual long Evaluate(double t, double& value) const;

private:
    const GkBSplineCurve& m_rCurve;
};

// f(t) = (C(t) - P) . C'(t): its roots are the feet of perpendiculars from P.
class GkFindPCExtremaEFO : public GkEvalFunctionObject {
public:
    GkFindPCExtremaEFO(const GkCurve& curve, const GkVector3d& point, double tolerance,
                       GkSolverOperationType operation);
    virtual ~GkFindPCExtremaEFO();
    virtual long Evaluate(double t, double& f, double& df, int& converged);

private:
    const GkCurve& m_rCurve;
    const GkVector3d& m_rPoint;
    double m_dTolerance;
    GkSolverOperationType m_eOperation;
    int m_bScaled;
    unsigned long m_lScaleCount;
};

// The points of a curve at a distance from P, in x = (t, a, b, c), a, b and c
// the squared coordinate differences.
class GkCPDistAtENFO : public GkEvalNFunctionsObject {
public:
    GkCPDistAtENFO(const GkCurve& curve, const GkVector3d& point, double squaredDistance);
    virtual ~GkCPDistAtENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged);

private:
    const GkCurve& m_rCurve;
    const GkVector3d& m_rPoint;
    double m_dSquaredDistance;
};

// Answers point problems over the span tree of a curve's evaluation cache.
class GkCPGlobalSolver : public GkGlobalSolver {
public:
    GkCPGlobalSolver(const GkContext& context, GkTree* pointTree, GkTree* spanTree, const GkExtent1d& interval);
    virtual ~GkCPGlobalSolver();
    virtual long BranchMayContainAnswers(GkTreeNode** pair);
    virtual long LocalSolve(GkTreeNode** pair, int& flag);

    // --- C10A ---
    // The distance by which a cache's spans may stray from a curve they only
    // approximate; the span boxes are widened by it when pruning.
    void SetSpanSlack(double slack) { m_dSpanSlack = slack; }

private:
    // The margin of the minimum and maximum prunes: the tolerance within
    // which near-best answers are kept, none when only the best is asked for.
    double my_prune_tolerance() const
    {
        return m_eSolutionsRequested == 0 && (m_eOperation == 3 || m_eOperation == 4) ? 0.0 : m_dTolerance;
    }
    double m_dSpanSlack = 0.0;
    // --- end C10A ---

private:
    const GkExtent1d* m_pInterval;
    const GkContext* m_pSolverContext;
};

// The scalar function of one curve property kind and its derivative.
class GkCurvePropertyEFO : public GkEvalFunctionObject {
public:
    GkCurvePropertyEFO(const GkCurve& curve, GkCurvePropertyType kind, const double* value, const GkVector3d* vector,
                       double foundTolerance);
    virtual ~GkCurvePropertyEFO();
    virtual long Evaluate(double t, double& f, double& derivative, int& found);

private:
    const GkCurve& m_rCurve;
    GkCurvePropertyType m_eProperty;
    const double* m_pValue;
    const GkVector3d* m_pVector;
    double m_dFoundTolerance;
};

// Finds every answer of a property kind over the span tree of a curve cache.
class GkCurvePropertyGS : public GkGlobalSolver {
public:
    GkCurvePropertyGS(GkTree* tree, const GkExtent1d& interval, GkCurvePropertyType kind, const double* value,
                      const GkVector3d* vector);
    virtual ~GkCurvePropertyGS();
    virtual long BranchMayContainAnswers(GkTreeNode** nodes);
    virtual long FindBestSubdivisionNode(GkTreeNode** nodes, unsigned long& tree, int& swap) const;
    virtual long LocalSolve(GkTreeNode** nodes, int& subdivideFurther);

private:
    const GkExtent1d& m_rInterval;
    GkCurvePropertyType m_eProperty;
    const double* m_pValue;
    const GkVector3d* m_pVector;
};

// Intersects the Bezier spans of two curve caches pair by pair.
class GkCCIGlobalSolver : public GkGlobalSolver {
public:
    GkCCIGlobalSolver(GkTree* tree1, GkTree* tree2, const GkExtent1d& interval1, const GkExtent1d& interval2,
                      int projected);
    virtual ~GkCCIGlobalSolver();
    virtual long LocalSolve(GkTreeNode** pair, int& subdivide);

    // --- C10A ---
    // The distance by which a cache's spans may stray from a curve they only
    // approximate; the span boxes are widened by it when pruning.
    void SetSpanSlack(double slack) { m_dSpanSlack = slack; }

private:
    double m_dSpanSlack = 0.0;
    // --- end C10A ---

private:
    const GkExtent1d& m_rInterval1;
    const GkExtent1d& m_rInterval2;
    int m_bSelf;
    int m_bProjected;
};

// A tangential contact of two curves in (s, t): the points meet and the cosine
// between the unit tangents equals the target.
class GkCCTangentIntENFO : public GkEvalNFunctionsObject {
public:
    GkCCTangentIntENFO(const GkCurve& a, const GkCurve& b, double value, double target);
    virtual ~GkCCTangentIntENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& stop);

private:
    const GkCurve& m_rCurveA;
    const GkCurve& m_rCurveB;
    double m_dValue;
    double m_dTarget;
};

// The difference of two curve points has no component along u and none along v.
class GkCCIntersectENFO : public GkEvalNFunctionsObject {
public:
    GkCCIntersectENFO(const GkCurve& a, const GkCurve& b, double value, const GkVector3d& u, const GkVector3d& v);
    virtual ~GkCCIntersectENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& stop);

private:
    const GkCurve& m_rCurveA;
    const GkCurve& m_rCurveB;
    double m_dValue;
    GkVector3d m_vU;
    GkVector3d m_vV;
};

// The two equations of one curve/curve operation in (s, t).
class GkFindCCNormalENFO : public GkEvalNFunctionsObject {
public:
    GkFindCCNormalENFO(const GkCurve& c1, const GkCurve& c2, double eps, double target,
                       GkSolverOperationType operation, const GkVector3d* vectors);
    virtual ~GkFindCCNormalENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& done);

private:
    const GkCurve& m_rCurve1;
    const GkCurve& m_rCurve2;
    double m_dEps;
    double m_dTarget;
    GkSolverOperationType m_eOperation;
    const GkVector3d* m_pVectors;
    long m_lEvaluations;
    int m_bCoincident;
};

// Curve/curve distance problems over the span trees of two curve caches.
class GkCCGlobalSolver : public GkGlobalSolver {
public:
    GkCCGlobalSolver(GkTree* tree1, GkTree* tree2, const GkExtent1d& interval1, const GkExtent1d& interval2);
    virtual ~GkCCGlobalSolver();
    virtual long BranchMayContainAnswers(GkTreeNode** nodes);
    virtual long LocalSolve(GkTreeNode** nodes, int& flag);

    // --- C10A ---
    // The distance by which a cache's spans may stray from a curve they only
    // approximate; the span boxes are widened by it when pruning.
    void SetSpanSlack(double slack) { m_dSpanSlack = slack; }

private:
    double m_dSpanSlack = 0.0;
    // --- end C10A ---

private:
    const GkExtent1d& m_rInterval1;
    const GkExtent1d& m_rInterval2;
};

#endif
