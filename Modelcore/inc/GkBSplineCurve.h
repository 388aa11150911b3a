#ifndef GKBSPLINECURVE_H
#define GKBSPLINECURVE_H

// The kernel's NURBS curve: a curve whose whole geometry is one NURBS record,
// owned or borrowed. Every other curve of the kernel either is one (the
// analytic curves derive from it and keep their record in step with their
// analytic data) or converts to one.

#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "my_nurbs.h"

#include <cstdint>

class GkAxis2Placement;
class GkContext;
class GkExtent3d;
class GkMemPool;
class GkPseudoBox;

// The form tag of a B-spline curve, in the order of the STEP curve forms.
enum GkBSplineCurveForm {
    GK_BSPLINE_FORM_POLYLINE = 0,
    GK_BSPLINE_FORM_CIRCULAR_ARC = 1,
    GK_BSPLINE_FORM_ELLIPTIC_ARC = 2,
    GK_BSPLINE_FORM_PARABOLIC_ARC = 3,
    GK_BSPLINE_FORM_HYPERBOLIC_ARC = 4,
    GK_BSPLINE_FORM_UNSPECIFIED = 5
};

// How control points are passed to and from the accessors.
enum GkControlPointFormType {
    GK_POINT_FORM_EUCLIDEAN = 0,   // Euclidean point, no weight passed
    GK_POINT_FORM_HOMOGENEOUS = 1, // coordinates already multiplied by the weight, and the weight
    GK_POINT_FORM_EUCLIDEAN_WEIGHT = 2     // Euclidean point and a separate weight
};

// 1: the knot list given omits the outermost knot at each end; any other
// value: the list is complete.
enum GkEndKnotFormType { GK_END_KNOTS_COMPLETE = 0, GK_END_KNOTS_OMITTED = 1 };

// Kept for the canonical data only; it changes nothing in the curve. Every
// construction but the copy sets 1.
typedef int32_t GkKnotType;
enum { GK_KNOT_TYPE_GENERAL = 1 };

// How fitting spreads parameters over the points: chord length, centripetal,
// uniform (library codes 1, 2, 3).
enum GkCurveParameterizationType {
    GK_PARAM_CHORD_LENGTH = 0,
    GK_PARAM_CENTRIPETAL = 1,
    GK_PARAM_UNIFORM = 2
};
enum GkInterpolationType {
    GK_INTERP_CHORD_LENGTH = 0,
    GK_INTERP_CENTRIPETAL = 1,
    GK_INTERP_UNIFORM = 2
};

// How CurveReconstruction rebuilds a curve from samples of itself.
enum GkCurveReconstructionType {
    GK_RECONSTRUCT_CARDINAL = 1,
    GK_RECONSTRUCT_APPROXIMATE = 2,
    GK_RECONSTRUCT_INTERPOLATE_ENDS = 3,
    GK_RECONSTRUCT_APPROXIMATE_ENDS = 4
};

// Opens the allocation lists of the kernel NURBS routines on a pool and frees
// everything on them when the scope ends, early returns and exceptions included.
class GkStackHandler {
public:
    GkStackHandler(qd_stacks* workspace, GkMemPool const* pool) : m_pStacks(workspace)
    {
        qd_N_inurbs(workspace, pool);
    }
    ~GkStackHandler() { qd_N_enurbs(m_pStacks); }

    GkStackHandler(const GkStackHandler&) = delete;
    GkStackHandler& operator=(const GkStackHandler&) = delete;

private:
    qd_stacks* m_pStacks;
};

class GkBSplineCurve : public GkCurve {
public:
    explicit GkBSplineCurve(unsigned long dimension);
    GkBSplineCurve(const GkBSplineCurve& other);
    GkBSplineCurve(unsigned long dimension, const void* record);
    GkBSplineCurve(void* record, unsigned long dimension, int borrow);
    virtual ~GkBSplineCurve();

    // Overrides of the curve interface, in slot order.
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual void AssertValid() const;
    virtual long AdjustSTEPInterval(const GkExtent1d& interval);
    virtual long CalculateBoundingBox(const GkExtent1d& interval, GkExtent3d* box, GkPseudoBox* orientedBox) const;
    virtual long ConvertTo2D();
    virtual long ConvertTo3D();
    virtual long Copy(const GkContext& context, GkCurve*& copy) const;
    virtual long CreateAnalyticCurve(const GkContext& context, const GkExtent1d& interval, GkCurve*& analytic) const;
    virtual long CreateMirrorCurve(const GkContext& context, const GkAxis2Placement& mirror, GkCurve*& result) const;
    virtual long CreatePlaneProjection(const GkContext& context, GkProjectionType type, const GkVector3d& planePoint,
                                       const GkVector3d& planeNormal, const GkVector3d& directionOrEye,
                                       GkCurve*& result) const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual long Evaluate1stApprox(double t, int leftEval, GkVector3d& point, GkVector3d& derivative) const;
    virtual unsigned long GetDegree() const;
    virtual long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent1d GetNaturalInterval() const;
    virtual unsigned long GetNumberNaturalKnots() const;
    virtual long GetNullSegments(GkTA<double>& spans) const;
    virtual int HasNullSegments() const;
    virtual int IsLine(unsigned long samples, double tolerance, GkVector3d& point, GkVector3d& vector) const;
    virtual int IsPlanar(double tolerance) const;
    virtual int IsRational() const;
    virtual long IsOnPlane(const GkVector3d& planePoint, const GkVector3d& planeNormal, double tolerance,
                           int& onPlane, double& distance) const;
    virtual long MakeNurb();
    virtual int PassesValidityCheck(GkValidityCheckType type, GkValidityCheckType& failedCheck) const;
    virtual long ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed);
    virtual long EditParameterization(const GkExtent1d& interval);
    virtual long Tessellate(const GkExtent1d& interval, double chordHeight, double angle, unsigned long count,
                            GkTA<double>* parameters, GkTA<GkVector3d>* points) const;
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual long Trim(GkExtent1d& interval);
    virtual long WriteToFile(const char* path, int withoutHeader) const;
    virtual void Draw() const;
    virtual void DrawPolygon() const;

    // The B-spline curve's own virtual operations (slots 72 to 79).
    virtual long CalculateContinuities(GkContinuityType& overall, GkTA<GkContinuityType>& perKnot) const;
    virtual long EditEndPoint(const GkVector3d& point, int atStart, const double* weight);
    virtual long GetEnds(GkVector3d& start, GkVector3d& end, double* startWeight, double* endWeight) const;
    virtual unsigned long GetNumberControlPoints() const;
    virtual GkExtent1d GetSTEPInterval() const;
    virtual long SetFromQdNurb(unsigned long dimension, const void* record);
    virtual void SetQdNurbPointer(void* record, int freeOld);
    virtual long SnapInsideInterval(const GkExtent1d& interval, double tolerance, double t, int& inside,
                                    double& snapped, int& atEnd) const;

    // Record access.
    qd_curve* GetQdNurbPointer() const;
    int IsNurbBorrowed() const { return m_bNurbBorrowed; }
    GkBSplineCurveForm GetCurveForm() const { return (GkBSplineCurveForm)m_eCurveForm; }
    void SetCurveForm(GkBSplineCurveForm form) { m_eCurveForm = (int32_t)form; }
    GkKnotType GetKnotType() const { return (GkKnotType)m_eKnotType; }

    // Every replacement of the record goes through here: the old record is
    // freed when owned, the new one is owned, and whatever a subclass derives
    // from the record (through SetQdNurbPointer) is brought up to date.
    // No notification is sent; callers bracket the change.
    void InstallQdNurb(qd_curve* record);

    // A copy of the part of the curve over the interval, as Copy followed by
    // the copy's Trim leaves it (the interval set as the trim sets it), cut
    // from this curve's record at once rather than from a whole copy; the
    // status is the trim's.
    long CopyTrimmed(const GkContext& context, GkExtent1d& interval, GkCurve*& copy) const;
    // Where Trim would cut the curve for the interval, without cutting it:
    // 0 when the trim keeps the whole curve, 1 with the ends in a and b,
    // else the status of the refused trim.
    long GetTrimBounds(const GkExtent1d& interval, double& a, double& b) const;

    // Accessors.
    unsigned long GetNumberOfUniqueKnots() const;
    long GetKnotsExpert(unsigned long first, unsigned long last, double* buffer) const;
    long GetControlPointsExpert(GkControlPointFormType form, unsigned long first, unsigned long last,
                                unsigned long stride, double* buffer) const;
    long GetControlPoint(GkControlPointFormType form, unsigned long index, GkVector3d& point, double& weight) const;
    long SetControlPoint(GkControlPointFormType form, unsigned long index, const GkVector3d& point, double weight);
    long GetControlPolygon(GkTA<GkVector3d>& points, GkTA<double>& weights) const;

    // Canonical and expert data.
    static long CreateCanonical(const GkContext& context, unsigned long dimension, unsigned long degree,
                                const GkTA<GkVector3d>& points, GkBSplineCurveForm form,
                                const GkTA<unsigned long>& multiplicities, const GkTA<double>& knots,
                                GkKnotType knotType, const GkTA<double>* weights, const GkExtent1d* interval,
                                GkBSplineCurve*& out);
    long SetCanonical(unsigned long dimension, unsigned long degree, const GkTA<GkVector3d>& points,
                      GkBSplineCurveForm form, const GkTA<unsigned long>& multiplicities,
                      const GkTA<double>& knots, GkKnotType knotType, const GkTA<double>* weights,
                      const GkExtent1d* interval);
    long GetCanonical(unsigned long& dimension, unsigned long& degree, GkTA<GkVector3d>& points,
                      GkBSplineCurveForm& form, GkTA<unsigned long>& multiplicities, GkTA<double>& knots,
                      GkKnotType& knotType, GkTA<double>& weights) const;
    long SetExpert(unsigned long dimension, unsigned long degree, GkBSplineCurveForm form,
                   GkEndKnotFormType endKnotForm, unsigned long knotCount, const double* knots,
                   GkControlPointFormType pointForm, unsigned long stride, const double* points);

    void DrawWithKnots() const {}
    long RaiseDegree(unsigned long newDegree) { return DegreeElevate(newDegree); }

    // File output and input of the NURBS curve text.
    static long ReadFromFile(const GkContext& context, const char* path, GkBSplineCurve*& out, long skip);

    // Edits.
    long DegreeElevate(unsigned long newDegree);
    long RemoveExtraKnots(double tolerance);
    long FixupKnotVector(double tolerance);
    long RadialScale(double distance, const GkVector3d& axisPoint, const GkVector3d& axisDirection);
    long SubdivideAtDiscontinuity(const GkContext& context, GkContinuityType level,
                                  GkTA<GkBSplineCurve*>& pieces) const;

    // Recognition: 1 when the curve is a circular arc within the tolerance,
    // with the arc's placement (origin the centre, X towards the start point,
    // Z the normal about which the arc turns counter-clockwise), radius and
    // angles in degrees (start 0). The arc test first asks whether the curve
    // is degenerate (IsDegenerate with the same tolerance); with degenerate
    // given, that answer is kept there, so that a caller telling a pole from
    // a curve that is no arc need not ask again.
    int IsSegmentLine(const GkExtent1d& interval, unsigned long samples, double tolerance, GkVector3d& start,
                      GkVector3d& vector) const;
    int IsArc(unsigned long samples, double tolerance, GkAxis2Placement& placement, double& radius,
              double& startAngle, double& endAngle) const;
    int IsArc(unsigned long samples, double tolerance, GkAxis2Placement& placement, double& radius,
              double& startAngle, double& endAngle, int* degenerate) const;

    // Whether the curve is a profile the blend code can rebuild from its end
    // data: a point (kind 10), a line (2), an arc (1 approximated, 0 exact) or
    // a faired Hermite blend of degree 3, 5 or 7 (kinds 3, 4, 5).
    long TestForFilletCrossSection(const GkContext& context, double tolerance, int& isCrossSection,
                                   unsigned long& kind, double& chordLength, double& radius, double& tangentScale,
                                   GkAxis2Placement* placement) const;

    // Fair blend curves: end derivative lengths chosen from the geometry of
    // the two points and directions; derivatives holds 2 (second) or 4
    // (second, then third) entries, or is null.
    static long FairBlendCurveDerivatives(const GkTA<GkVector3d>& points, GkTA<GkVector3d>& tangents,
                                          GkTA<GkVector3d>* derivatives, int noCrossing);
    static long CreateFairBlendCurve(const GkContext& context, double speed, const GkVector3d& start,
                                     const GkVector3d& end, const GkVector3d& startTangent,
                                     const GkVector3d& endTangent, GkTA<GkVector3d>* derivatives, int noCrossing,
                                     GkBSplineCurve*& out);

    // Queries.
    long GetPolygon(const GkExtent1d& interval, GkTA<GkVector3d>& points) const;

    // Results of the outside NURBS library: a workspace record copied into
    // the pool, either installed in place of this curve's record between
    // the edit notices, or handed out as a new curve in a context.
    long InstallSpxResult(const void* result);
    static long CreateFromSpxResult(const GkContext& context, unsigned long dimension, const void* result,
                                    GkBSplineCurve*& out);

    // Elementary curves.
    static long CreateLineSegment(const GkContext& context, unsigned long dimension, const GkVector3d& start,
                                  const GkVector3d& end, GkBSplineCurve*& out, int makeAnalytic);
    static long CreatePointCurve(const GkContext& context, const GkVector3d& point, unsigned long dimension,
                                 GkBSplineCurve*& out);
    static long CreateDegenerateCurve(const GkContext& context, unsigned long dimension, const GkVector3d& point,
                                      GkBSplineCurve*& out);
    static long CreateCircleSegment(const GkContext& context, unsigned long dimension,
                                    const GkAxis2Placement& placement, double radius, double startAngle,
                                    double endAngle, GkNurbCircleParam parameterization, GkBSplineCurve*& out);
    static long CreateEllipseSegment(const GkContext& context, unsigned long dimension,
                                     const GkAxis2Placement& placement, double xRadius, double yRadius,
                                     double startAngle, double endAngle, GkNurbCircleParam parameterization,
                                     GkBSplineCurve*& out);
    static long CreateArcFromPoints(const GkContext& context, unsigned long dimension, const GkVector3d& centre,
                                    const GkVector3d& start, const GkVector3d& end,
                                    GkNurbCircleParam parameterization, GkBSplineCurve*& out);
    static long CreateConicSegment(const GkContext& context, double A, double B, double C, double D, double E,
                                   double F, GkBSplineCurve*& out);

    // Free-form curves.
    static long CreateControlPointCurve(const GkContext& context, unsigned long dimension, unsigned long degree,
                                        const GkTA<GkVector3d>& points, const GkTA<double>* weights, int closed,
                                        GkBSplineCurve*& out);
    static long CreateCardinalSpline(const GkContext& context, GkTA<GkVector3d>& points, GkTA<double>& tensions,
                                     int closed, GkBSplineCurve*& out);
    // --- C10B ---
    // A copy moved so that its start goes by startOffset and its end by
    // endOffset (the shift blended along the chord), optionally scaled to the
    // new chord first and rotated about an axis afterwards.
    long CreateByScaleTransRot(const GkContext& context, const GkVector3d& startOffset, const GkVector3d& endOffset,
                               const GkVector3d& axisPoint, const GkVector3d& axisDirection, double angleDegrees,
                               int scale, GkBSplineCurve*& out) const;
    // The planar offset towards T x N for a positive distance: lines stay
    // lines, arcs stay arcs, anything else is approximated.
    long CreateSimpleOffset(const GkContext& context, double tolerance, const GkVector3d& normal, double distance,
                            GkBSplineCurve*& out) const;
    // --- end C10B ---

    // Fitting and approximation (through the outside NURBS library).
    static long ApproximateArc(const GkContext& context, unsigned long dimension, unsigned long* count,
                               const GkAxis2Placement& placement, double radius, double startAngle,
                               double endAngle, double tolerance, GkBSplineCurve*& out);
    static long ApproximatePoints(const GkContext& context, const GkTA<GkVector3d>& points, unsigned long degree,
                                  const GkVector3d* startTangent, const GkVector3d* endTangent, int mode,
                                  const double* tolerance, GkBSplineCurve*& out);
    long ApproximateRationalCurve(const GkContext& context, double tolerance, GkBSplineCurve*& out) const;
    static long CreateApproximatingCurve(const GkContext& context, unsigned long controlPointCount,
                                         GkCurveParameterizationType parameterization, unsigned long dimension,
                                         unsigned long degree, const GkTA<GkVector3d>& points,
                                         const GkTA<GkVector3d>& tangents, const GkTA<GkVector3d>* derivatives,
                                         GkBSplineCurve*& out);
    static long CreateInterpolatingCurve(const GkContext& context, GkCurveParameterizationType parameterization,
                                         unsigned long dimension, unsigned long degree,
                                         const GkTA<GkVector3d>& points, const GkTA<GkVector3d>& tangents,
                                         const GkTA<GkVector3d>* derivatives, int mode, GkBSplineCurve*& out);
    static long C1NonRationalCubicInterpolate(const GkContext& context, const GkTA<GkVector3d>& points,
                                              GkBSplineCurve*& out);
    static long InterpolatePoints(const GkContext& context, const GkTA<GkVector3d>& points,
                                  const GkTA<double>* parameters, unsigned long degree, GkVector3d* startTangent,
                                  GkVector3d* endTangent, int mode, GkInterpolationType type,
                                  GkBSplineCurve*& out);
    static long PiecewiseArcInterpolate(const GkContext& context, const GkTA<GkVector3d>& points,
                                        GkInterpolationType type, GkBSplineCurve*& out);
    long EquallySpacedPoints(double t0, double t1, unsigned long count, double tolerance,
                             GkTA<GkVector3d>* points, GkTA<double>* parameters) const;
    long ReparametrizeWithArcLength();
    long CurveReconstruction(const GkContext& context, GkCurveReconstructionType type, unsigned long endOrder,
                             int useTessellation, unsigned long sampleCount, double chordTolerance,
                             double angleTolerance, double cardinalTension, unsigned long degree,
                             unsigned long controlPointCount, GkCurveParameterizationType parameterization,
                             GkBSplineCurve*& out) const;
    long ApproximateCurveG2(const GkContext& context, double tolerance, unsigned long degree,
                            GkCurveParameterizationType parameterization, GkBSplineCurve*& out) const;

    // Knot, degree and end operations (through the outside NURBS library).
    long InsertOneKnot(double knot, unsigned long multiplicity);
    long RefineCurve(const GkTA<double>& knots);
    long RemoveKnots(double tolerance, int limited, unsigned long count);
    long RemoveOneKnot(double knot, unsigned long multiplicity, double tolerance, unsigned long& removed);
    long ShapeEndPoint(const GkVector3d& target, int atStart, double value);
    long DegreeReduction(double tolerance, int mode);
    long InsertKnots(const GkTA<double>& knots);
    long DampenKnotSpacing(double ratio, unsigned long multiplicity);
    long InsertKnotsByDistance(double distance);
    long Scale(double factor);
    long TestDegenerate(double tolerance, int& degenerate) const;
    long CreateExtendedCurve(const GkContext& context, double parameter, GkContinuityType continuity,
                             GkBSplineCurve*& out, int exact) const;

    // Joining.
    static long CreateByJoining(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                const GkTA<int>* flags, GkBSplineCurve*& out);
    long JoinWith(int thisEnd, const GkBSplineCurve& other, int otherEnd, int mergeLines);
    static long CreateByJoiningTwoCurves(const GkContext& context, const GkBSplineCurve& first,
                                         const GkBSplineCurve& second, GkBSplineCurve*& out);
    long CreateBySplitAndJoinClosed(const GkContext& context, double parameter, GkBSplineCurve*& out) const;

    // Compatible curve sets.
    static int AreCurvesCompatible(const GkTA<GkBSplineCurve*>& curves);
    static long ClampCurveEnds(const GkTA<GkBSplineCurve*>& curves, double tolerance);
    static long MakeCurvesCompatible(const GkTA<GkBSplineCurve*>& curves, double tolerance);
    static long SyncronizeKnotsOfCurves(const GkTA<GkBSplineCurve*>& curves, double tolerance, double spacing);
    long CreateByWeightedAverage(const GkContext& context, const GkBSplineCurve& other, double weight,
                                 GkBSplineCurve*& out) const;
    static long CombineWeightedCurves(const GkContext& context, const GkExtent1d& domain,
                                      const GkTA<GkBSplineCurve*>& first, const GkTA<GkBSplineCurve*>& second,
                                      unsigned long blendOrder, double p1, double p2, const GkTA<double>& parameters,
                                      GkTA<GkBSplineCurve*>& results);

    // --- C11 ---
    // Morphing one end (1 start, 2 end) by moving a run of control points
    // counted from it (count 0: the rest of the polygon), with an optional
    // cosine fall-off along the polygon.
    long MorphWithTransform(GkOrTy end, unsigned long first, unsigned long count, int blend,
                            const GkVector3d& translation, const GkVector3d& axisPoint,
                            const GkVector3d& axisDirection, double angleDegrees);
    long MorphContinuity(unsigned long type, GkOrTy end, unsigned long count, int blend, GkVector3d* endPoint,
                         const GkTA<GkVector3d>& vectors, double scale);

    // Synchronising parameters: new curves, owned by the caller.
    long CreateSyncronizeCurve(const GkContext& context, const GkTA<double>& targets, const GkTA<double>& own,
                               double tolerance, unsigned long controlPointCount, unsigned long endOrder,
                               GkBSplineCurve*& out) const;
    static long SyncronizeGridByMinimize(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                         const GkTA<GkBSplineCurve*>& crossCurves, GkExtent1d& interval,
                                         const GkTA<double>& parameters, int pinned, unsigned long controlPointCount,
                                         unsigned long endOrder, GkTA<GkBSplineCurve*>& out);
    static long SyncronizeByPurpendiculars(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                           unsigned long count, GkTA<GkBSplineCurve*>& out);
    static long SyncronizeByArcLength(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                      unsigned long count, GkTA<GkBSplineCurve*>& out);
    long SyncronizePeriodicCurvesTo(const GkContext& context, GkTA<GkBSplineCurve*>& curves) const;
    // --- end C11 ---

protected:
    // A copy of the other curve holding the record given, which it takes.
    GkBSplineCurve(const GkBSplineCurve& other, qd_curve* piece);
    // The record pointer as stored, without building a missing record.
    qd_curve* my_RawNurb() const { return m_pNurb; }
    void my_SetDimension(unsigned long dimension);
    // The Euclidean point of control point i (z 0 for a 2-D point).
    static GkVector3d my_Euclidean(const qd_cpoint& p);
    // The indices of the control points that govern an interval; 1001 when
    // a span search fails.
    long my_GoverningPoints(const GkExtent1d& interval, long& first, long& last) const;
    // Reports an operation that this family does not provide yet.
    static long my_NotYet(int line);

    qd_curve* m_pNurb;
    int32_t m_bNurbBorrowed;
    int32_t m_eKnotType;
    int32_t m_eCurveForm;
};

// The record of a curve, through GetQdNurbPointer (a missing record is built).
qd_curve* GET_QD_CURVE(const GkBSplineCurve& curve);
qd_curve* GET_QD_CURVE(const GkBSplineCurve* curve);

// B-spline curve evaluations since the library was loaded (wraps at 2^32).
uint32_t gkcurv_GetCurveEvalCount();

// De Casteljau halves of one quadratic (five points out) or cubic (seven
// points out) Bezier span, on the stored homogeneous values; sentinels stay.
void my_split_quadratic_bezier(const qd_cpoint& P0, const qd_cpoint& P1, const qd_cpoint& P2, qd_cpoint* out);
void my_split_cubic_bezier(const qd_cpoint& P0, const qd_cpoint& P1, const qd_cpoint& P2, const qd_cpoint& P3,
                           qd_cpoint* out);

// A pointer kept for graphics debugging; nothing else reads it.
void my_set_graphic_nurb(void* pointer);
void* my_get_graphic_nurb();

#endif
