#ifndef GKCURVEINTERNAL_H
#define GKCURVEINTERNAL_H

// Shared by the sources of the curve family: its reports name the family, not
// the file they come from, and a few file-local helpers are used across them.

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "my_nurbs.h"

class GkAxis2Placement;
class GkBSplineCurve;
class GkContext;
class GkExtent3d;

#include <memory>
#include <vector>

// A plain B-spline curve of one straight span, degree 1, knots a a b b with
// a < b and no weights, as GetCanonical reads it: its two Euclidean points
// and its knots a and b. False for any other curve or record (GetCanonical
// would list the knot pairs within 1e-12 of their first as one knot).
bool gkbsc_StraightSpanParts(const GkBSplineCurve& curve, GkVector3d points[2], double& a, double& b);
// GkBSplineCurve::CreateCanonical(context, dimension, 1, the two points, form,
// multiplicities 2 2, knots a b, knotType, no weights, no interval, out)
// for finite a < b: the very record and curve it makes, without its lists.
long gkbsc_CreateStraightSpan(const GkContext& context, unsigned long dimension, const GkVector3d points[2],
                              double a, double b, GkKnotType knotType, GkBSplineCurveForm form,
                              GkBSplineCurve*& out);

// my_N_curder, telling besides whether my_N_curevn(curve, u, side) at the
// same side gives, to the bit, the point it wrote (out[0]): it does where
// both take their fast paths, off the domain ends, over a span of a
// non-rational curve whose points are all 3-D and non-rational.
short my_N_curder_same_point(qd_curve const* curve, double u, short side, long d, qd_point* out, bool& samePoint);

// my_N_curder(curve, u, side, d, out) for a record that my_curve_fits takes
// and whose span search at u and side finds span s: every other step and
// answer the same, the checks and the search left out.
short my_N_curder_in_span(qd_curve const* curve, double u, short side, long d, int s, qd_point* out);
// The fast path of my_N_curder_in_span at sides 1 and 2 of u over their
// spans s1 and s2, for the same records: true where both take it, their
// answers then in out1 and out2 to the bit. It reads the record and writes
// nothing but out1 and out2, and makes no report.
// kindsFit: my_N_curder_kinds_fit has passed the record.
bool my_N_curder_sides_fast(qd_curve const* curve, double u, int s1, int s2, long d, qd_point* out1,
                            qd_point* out2, bool kindsFit);
// Whether every point of a record my_curve_fits takes is 3-D and of the
// record's kind (all rational, weighing more than 0, or none), as the fast
// path tests the points of a span before it takes it.
bool my_N_curder_kinds_fit(qd_curve const* curve);
// my_N_curder_sides_fast(curve, u, s1, s2, 1, out1, out2, kindsFit) where
// my_N_cubic_rational_fits(curve, kindsFit), in its two steps: the basis
// rows D1, D2 of orders 0 and 1 of each side over its span, which depend on
// the knots U, the span and u alone (my_N_cubic_rows), and then each side's
// point and first derivative from them and its span's points,
// my_kernels::CurveSums<3>(D, 3, 1, 1, true, points + (s - 3), out). Each
// step is the fast path's own, so the answers are its to the bit.
bool my_N_cubic_rational_fits(qd_curve const* curve, bool kindsFit);
void my_N_cubic_rows(double const* U, int s1, int s2, double u, double (*D1)[4], double (*D2)[4]);

// ContinuityAtParameter's answer from the status of its two evaluations and,
// where that is 1000, their point and first two derivatives (a: the left).
long my_continuity_of_sides(long status, const GkVector3d* a, const GkVector3d* b, GkContinuityType& continuity);

// For a curve whose type is GkBSplineCurve itself: its Evaluate(t,
// derivatives, 1, out), every step the same, telling besides whether its
// EvaluatePoint at this t would give out[0] to the bit (samePoint); when it
// says so, gkbcurv_EvaluatePointKnown(curve, t, out[0], point) stands in for
// that EvaluatePoint, with its escape poll on its own count, the evaluation
// count and the record, and the sum of the span spared.
long gkbcurv_EvaluateSamePoint(const GkBSplineCurve& curve, double t, unsigned long derivatives, GkVector3d* out,
                               int& samePoint);
long gkbcurv_EvaluatePointKnown(const GkBSplineCurve& curve, double t, const GkVector3d& known, GkVector3d& point);

// For a curve whose type is GkBSplineCurve itself: its Evaluate(t, 1, 1,
// out), every step the same (escape poll, evaluation count, record), save
// that the derivative is not made where its answer is settled: above is 1
// at the start of a record whose first derivative there is surely longer
// than eps, -1 for a record whose points lie so close together that every
// point it evaluates to lies within eps / 4 of the first and every first
// derivative is shorter than eps / 4. out is then not to be read.
long gkbcurv_EvaluateStartSpeedAbove(const GkBSplineCurve& curve, double t, double eps, GkVector3d* out, int& above);

// Evaluate(t, 1, 1, out)'s steps (escape poll, evaluation count, record,
// clamp, reports) without the derivative: out is not to be read when the
// answer is 1000, and is left as it was otherwise, as Evaluate leaves it.
long gkbcurv_EvaluateSteps(const GkBSplineCurve& curve, double t, GkVector3d* out);

// What count calls of GkBSplineCurve::EvaluatePoint leave behind (their
// escape polls and the evaluation count) where none of their polls would
// ask the host, and true; false, with nothing changed, where one would.
// For calls whose points are not read, none of which can fail but by the
// host's answer.
bool gkbcurv_PassPointEvaluations(unsigned long count);

// my_N_curder(curve, u, side, d, out) for out[0] alone: every step and
// report the same and out[0] the same to the bit; orders 1..d are not made
// and out[1..d] are zero vectors (fast: the fast path took the span).
// The fast path reads the record and writes nothing but out: it makes no
// report.
short my_N_curder_point_only(qd_curve const* curve, double u, short side, long d, qd_point* out, bool& fast);

// The fast path of my_N_curder_point_only at the n parameters u of one
// record, the record's checks made once and nothing reported: done[i] tells
// where it took the span, and out[i] is then its point to the bit; elsewhere
// the single point call is to be made. Answers the number done.
long my_N_curder_points_fast(qd_curve const* curve, double const* u, long n, short side, qd_point* out, bool* done);
// The same writing its points straight into the caller's: out[i] is
// written where done[i] alone.
long my_N_curder_points_fast(qd_curve const* curve, double const* u, long n, short side, GkVector3d* out, bool* done);

// For a curve whose type is GkBSplineCurve itself: its Evaluate(t, 1,
// leftEval, out) for the point alone, every step (escape poll, evaluation
// count, record, reports) the same and the point the same to the bit, the
// derivative left out where the fast path would make it. fastRecord, when
// given, receives the record the point was made of where the fast path made
// it (else nullptr).
long gkbcurv_EvaluateFirstOrderPoint(const GkBSplineCurve& curve, double t, int leftEval, GkVector3d& point,
                                     qd_curve const** fastRecord = nullptr);

// gkbcurv_EvaluateFirstOrderPoint at the t and leftEval of an earlier call
// whose fast path made known of record: where the evaluation takes that
// record again, its point is known (the fast path is a function of the
// record, t and side alone, without a report), and only the steps around it
// are taken (escape poll, evaluation count, record); otherwise it is that
// call. fastRecord as there.
long gkbcurv_EvaluateFirstOrderPointKnown(const GkBSplineCurve& curve, double t, int leftEval,
                                          qd_curve const* record, const GkVector3d& known, GkVector3d& point,
                                          qd_curve const** fastRecord = nullptr);

// gkbcurv_EvaluateFirstOrderPoint at t[0] and then at t[1] (a section's two
// ends, asked one after the other), in one call: every step of the two
// calls in their order (escape poll, evaluation count, record, reports), and
// the same points to the bit, status[i] being the call's answer. Where the
// first fails, the second is not made (status[1] is 0), so that its failure
// can be reported before the second call is made.
void gkbcurv_EvaluateFirstOrderEnds(const GkBSplineCurve& curve, const double t[2], int leftEval, GkVector3d point[2],
                                    long status[2]);

// gkbcurv_EvaluateFirstOrderPoint at the n parameters t of a curve whose
// record is the one an earlier call's fast path made its point of (its
// fastRecord), nothing having edited the curve since: where that fast path
// is taken again (done[i]) points[i] is the call's point to the bit, with
// the evaluation counted; no escape poll is taken and nothing reported.
// Elsewhere the call itself is to be made. Answers the number done.
unsigned long gkbcurv_EvaluateFirstOrderPoints(qd_curve const* record, double const* t, unsigned long n, int leftEval,
                                               GkVector3d* points, bool* done);

// For a curve whose type is GkBSplineCurve itself: its DropPoint(interval,
// point, nullptr, tolerance, &startT, found, t, distance), every step the
// same, entered without the choices of the general call.
long gkbcurv_DropPointFromStart(const GkBSplineCurve& curve, const GkExtent1d& interval, const GkVector3d& point,
                                double tolerance, double startT, int& found, double& t, double& distance);

// The cuts and readings kept for the outermost operation scope on this
// thread end with it: its owner calls this as it ends.
void gkcache_EndOperation();

// While one lives on this thread, a curve cache cut afresh in an operation
// for its box alone leaves its pieces with the operation's kept cut, to be
// read from there when the cache is searched; otherwise it keeps its box
// alone and is cut again if searched after all. Either way the cache holds
// the same spans in the end: only the work differs. The caller that searches
// most of the caches it boxes, the curve-curve intersection, holds one.
class gkcache_BoxPiecesWanted {
public:
    gkcache_BoxPiecesWanted();
    ~gkcache_BoxPiecesWanted();
    gkcache_BoxPiecesWanted(const gkcache_BoxPiecesWanted&) = delete;
    gkcache_BoxPiecesWanted& operator=(const gkcache_BoxPiecesWanted&) = delete;

private:
    int m_bWas;
};

// A tessellation read back from a cache of the curve under the settings, as
// GetTessellation would fill the lists, when an equal record was read back
// under equal settings lately (1); else the lists are untouched (0). Keep
// records a cache's reading for that, once it has been read successfully.
class GkCurveCache;
class GkExtent1d;
int gkcache_RecallTessellation(const GkCurve& curve, const GkExtent1d& interval, int continuities,
                               double chordHeight, double angleTolerance, double maxWidth,
                               unsigned long minSegments, int auxSpans, double maxEdgeLength, double minStepRatio,
                               GkTA<double>* parameters, GkTA<GkVector3d>* points);
void gkcache_KeepTessellation(const GkCurveCache& cache, int continuities, double chordHeight,
                              double angleTolerance, double maxWidth, unsigned long minSegments, int auxSpans,
                              double maxEdgeLength, double minStepRatio, const GkTA<double>* parameters,
                              const GkTA<GkVector3d>* points);

#define GK_CURVE_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkCurve", __LINE__, (unsigned short const*)0)
#define GK_CURVE_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkCurve", __LINE__, reinterpret_cast<unsigned short const*>(text))
#define GK_CURVE_ASSERT(cond)                                                              \
    do {                                                                                   \
        if (!(cond))                                                                       \
            gkos_ErrorMessage(1005L, "GkCurve", __LINE__,                                  \
                              reinterpret_cast<unsigned short const*>("GK_ASSERT"));       \
    } while (0)

// Reports a family's operation whose body is not there yet and answers 1001.
#define GK_FAMILY_NOT_BUILT(family) \
    (gkos_ErrorMessage(1001L, family, __LINE__, (unsigned short const*)0), 1001L)

// CurveMaxDistanceBetween that stops as soon as the distance found passes
// past, answering that distance: below past the answer is the full one.
long gk_curve_max_distance_past(const GkCurve& curve, const GkExtent1d& interval, const GkCurve& other,
                                double otherStart, double otherEnd, unsigned long samples, double* tolerance,
                                double past, double& distance);

// Whether gk_curve_max_distance_past's sampling of the curve over the
// interval against the other curve from otherStart to otherEnd, with the
// samples given, surely answers a distance of at most 0.5e-12, which is at
// most limit, and reports nothing: the two are B-splines of one record but
// for poles a few ulps apart, run over one interval in one sense.
bool gk_curve_near_twin_within(const GkCurve& curve, const GkExtent1d& interval, const GkCurve& other,
                               double otherStart, double otherEnd, unsigned long samples, double limit);

// The continuity class of a B-spline curve at each of its knots (the ends a
// gap) and the lowest of them, as CalculateContinuities gives them; knots
// are the curve's own. below6: a class from GK_CONTINUITY_FIRST_DERIVATIVE
// up may be given as GK_CONTINUITY_FIRST_DERIVATIVE (every class below it,
// and every report, stays as it is).
//
// bases: where given, the basis rows made at each knot for the first
// derivative test of below6 are kept there, by the knot's place in the
// list, with the knot vector they were made on; a later curve of that same
// knot vector (to the bit) takes them instead of making them again, as the
// iso curves of one direction of a net would, which differ in their points
// alone. The rows are kept for its owner's run of curves only.
struct my_knot_bases {
    struct Row {
        double t; // the knot of the list the rows are of (its bits)
        int s1;   // the spans of sides 1 and 2 there
        int s2;
        double D1[2][4];
        double D2[2][4];
    };
    std::vector<double> knots; // the record's knot vector they were made on
    std::unique_ptr<Row[]> rows;
    std::vector<unsigned char> made; // by place in the list: rows[place] holds its rows
};
void my_classify_knots(const GkBSplineCurve& curve, const GkTA<double>& knots, GkContinuityType& overall,
                       GkTA<GkContinuityType>& perKnot, bool below6 = false, my_knot_bases* bases = nullptr);

// The parameter change that moves a curve point with the given first
// derivative by the displacement's component along the tangent.
double my_convert_to_parameter_delta(const GkVector3d& derivative, const GkVector3d& displacement);

// The end test of DropPoint: a foot lying on an end of the interval counts
// only when the direction points into the curve there; t is moved onto it.
long my_test_sol(const GkCurve* curve, const GkExtent1d& interval, const GkVector3d* direction, double& t,
                 double tolerance, int& ok);

// DropPoint(interval, point, direction, tolerance, nullptr, found, t,
// distance) of the curve, every step the same, where the caller already has
// the curve's first derivative at the interval's start (atMin) or end
// (atMax), to the bit as curve.Evaluate(end, 1, 1, d) gives it in d[1]: the
// end test reads it instead of evaluating it again. Either may be null.
long gkcurv_DropPointAtEnds(const GkCurve& curve, const GkExtent1d& interval, const GkVector3d& point,
                            const GkVector3d* direction, double tolerance, const GkVector3d* atMin,
                            const GkVector3d* atMax, int& found, double& t, double& distance);

// IntersectWithEllipse of the circle with its twin: a copy of it, field for
// field, over twinInterval, as another curve cache of the same record makes
// it. Every step reads the twin's fields, which are the circle's, so the
// circle stands in for it; the test that turns away a circle met with
// itself is not made.
class GkEllipse;
long gkellipse_IntersectWithTwin(const GkEllipse& circle, const GkExtent1d& interval,
                                 const GkExtent1d& twinInterval, double tolerance, int& notHandled,
                                 GkSolutionArray& solutions);

// Sample parameters of an interval for the global searches: each knot span
// split into perSpan pieces, both ends included, ascending.

void my_curve_sample_parameters(const GkCurve& curve, const GkExtent1d& interval, unsigned long perSpan,
                                std::vector<double>& out);

// The box of a three-dimensional, non-rational B-spline's control points
// (at most limit of them) and the largest coordinate size among them, read
// from the record as GetControlPointsExpert gives them in Euclidean form:
// a test against many edges needs no copy. False for any other curve.
bool my_control_point_box(const GkBSplineCurve& curve, unsigned long limit, GkExtent3d& box, double& size);

// Whether a box meets the box GkBSplineCurve::CalculateBoundingBox gives
// over the interval, grown on every side by grow, as far as can be told
// without asking for it: a curve held in the manager's curve cache has its
// spans cut for that box, which a search its analytic form answers never
// needs. Told only for a clamped three-dimensional curve of positive
// weights held over its natural interval, whose box, however it comes out
// (from the spans, or from the control points when they cannot be cut),
// holds a point within a hair of each of its two ends: the spans run from
// end to end and hold the points they pass through, the control points the
// ends themselves. 1 when the box surely meets it, -1 when it cannot be told.
class GkBoxOfEnds {
public:
    GkBoxOfEnds(const GkCurve& curve, const GkExtent1d& interval);
    int SurelyMeets(const GkExtent3d& box, double grow) const;
    bool Known() const { return m_dHair >= 0.0; }

private:
    GkVector3d m_aEnds[2];
    double m_dHair = -1.0; // negative: nothing can be told
};

// The control points, Euclidean, of the 3-D arc GkBSplineCurve::
// CreateCircleSegment makes of the arguments, as its GetPolygon over the
// natural interval gives them, without the curve: its checks and reports
// come first, then the same record is made and read. For the quadratic
// layout the caller may hand in qd_N_conci2_turns of the two angles, made
// once for several arcs of one sweep.
struct qd_conci2_turns;
// GkBSplineCurve::CreateCircleSegment of a 3-D quadratic arc, the same
// checks, reports and curve, the turns of the two angles handed in
// (qd_N_conci2_turns, made once for the arcs of one sweep; null: made here).
long gk_circle_segment_turned(const GkContext& context, const GkAxis2Placement& placement, double radius,
                              double startAngle, double endAngle, const qd_conci2_turns* turns,
                              GkBSplineCurve*& out);
long gk_circle_segment_polygon(const GkContext& context, const GkAxis2Placement& placement, double radius,
                               double startAngle, double endAngle, GkNurbCircleParam parameterization,
                               GkTA<GkVector3d>& points, const qd_conci2_turns* turns = nullptr);

// Stored as the dimension by a curve's destructor once its destroyed notice
// has dropped the curve's cache with no attribute there to hear it: nothing
// can have made the curve a cache since, and the base destructor need not
// look for one a second time (a B-rep's copy going sends one such notice for
// each of its curves). No live curve has this dimension.
const unsigned long kGkCurveCacheDropped = ~0UL;

// A parameter list gkcache_TessellateParameters made, with what it was made
// over: the knots of the span, the interval and the settings of its steps.
struct gkcache_ParameterCut {
    bool made = false;
    double a = 0.0, b = 0.0, from = 0.0, to = 0.0, angle = 0.0;
    unsigned long count = 0;
    GkTA<double> list{0, nullptr, 0};
};

// curve.Tessellate(interval, chordHeight, angle, count, &parameters,
// nullptr)'s list, to the bit, where the cut of a line or a parabola of one
// span is made on its parameters alone; false, and parameters untouched,
// elsewhere. last holds the list of the call before, read again for a span
// over the same knots under the same settings.
bool gkcache_TessellateParameters(const GkBSplineCurve& curve, const GkExtent1d& interval, double chordHeight,
                                  double angle, unsigned long count, GkTA<double>& parameters,
                                  gkcache_ParameterCut& last);

#endif
