// Hidden-curve removal: the view set-up, the silhouette stage and the
// visibility stage over the view-space copy of a B-rep.

#include "GkHCR.h"

#include "GkBSplineCurve.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEdgeuseFrameInternal.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkMapPtrToPtr.h"
#include "GkObjDelete.h"
#include "GkRayTracer.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTopology.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

std::atomic<long> GkHCR::s_lRayCount(0);

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkHCR", (unsigned long)line, (char const*)nullptr);
    return status;
}

void my_assert(int line)
{
    gkos_ErrorMessage(1005L, "GkHCR", (unsigned long)line, "GK_ASSERT");
}

#define MY_FAIL(status) my_report((status), __LINE__)
#define MY_ASSERT(cond)                                                                                                \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            my_assert(__LINE__);                                                                                       \
    } while (0)

int my_region_is_void(const GkEdgeuse* edgeuse)
{
    GkShell* shell = edgeuse ? edgeuse->GetShell() : nullptr;
    GkRegion* region = shell ? shell->GetRegion() : nullptr;
    return region && region->IsVoid() ? 1 : 0;
}

int my_shell_region_is_void(const GkFaceuse* faceuse)
{
    GkShell* shell = faceuse ? faceuse->GetShell() : nullptr;
    GkRegion* region = shell ? shell->GetRegion() : nullptr;
    return region && region->IsVoid() ? 1 : 0;
}

int my_contains(const GkMapPtrToPtr* set, const void* key)
{
    void* value = nullptr;
    return set && set->Lookup(key, value) ? 1 : 0;
}

// A placement a view can be set up from: unit, orthogonal axes.
int my_is_frame(const GkAxis2Placement& placement)
{
    GkVector3d const x = placement.GetXAxis();
    GkVector3d const y = placement.GetYAxis();
    double const lx = x.Length(), ly = y.Length();
    return std::isfinite(lx) && std::isfinite(ly) && std::fabs(lx - 1.0) < 1e-9 && std::fabs(ly - 1.0) < 1e-9 &&
                   std::fabs(x.Dot(y)) < 1e-9
               ? 1
               : 0;
}


// A curve that is one straight segment over the classified interval, seen
// across the view: its ends and its projected direction.
struct MyStraightSpan {
    int straight = 0;
    double a = 0.0, b = 0.0;
    GkVector3d A, B, d;
    double length2 = 0.0;
    // The larger distance of the ends from the origin, which sizes the room
    // left for rounding in every test of the span.
    double far = 0.0;
};

GkVector3d my_across(const GkVector3d& p, const GkVector3d& V)
{
    return p - V * p.Dot(V);
}

MyStraightSpan my_straight_span(const GkCurve& curve, const GkExtent1d& interval, const GkVector3d& V)
{
    MyStraightSpan span;
    if (!curve.IsKindOf(14033) || curve.GetDegree() != 1 ||
        static_cast<const GkBSplineCurve&>(curve).GetNumberControlPoints() != 2)
        return span;
    span.a = interval.GetMin();
    span.b = interval.GetMax();
    if (!(span.a < span.b) || curve.EvaluatePoint(span.a, span.A) != 1000 ||
        curve.EvaluatePoint(span.b, span.B) != 1000)
        return span;
    span.d = my_across(span.B - span.A, V);
    span.length2 = span.d.LengthSquared();
    span.far = std::fmax(span.A.Length(), span.B.Length());
    span.straight = std::isfinite(span.length2) && span.length2 > 0.0 ? 1 : 0;
    return span;
}

// The curve's point at a parameter; at an end of its straight span, to the
// bit, the end the span was measured with (the same evaluation): most cuts
// of a straight edge fall on its ends.
long my_point_of_span(const GkCurve& curve, const MyStraightSpan& span, double t, GkVector3d& point)
{
    if (span.straight) {
        if (std::memcmp(&t, &span.a, sizeof t) == 0) {
            point = span.A;
            return 1000;
        }
        if (std::memcmp(&t, &span.b, sizeof t) == 0) {
            point = span.B;
            return 1000;
        }
    }
    return curve.EvaluatePoint(t, point);
}

// Projected distance from a point to a straight span.
double my_distance_to_span(const MyStraightSpan& span, const GkVector3d& P, const GkVector3d& V)
{
    GkVector3d const w = my_across(P - span.A, V);
    double s = w.Dot(span.d) / span.length2;
    s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
    return (w - s * span.d).Length();
}

// Two straight spans whose projections stay farther apart than the reach of
// a curve solve, with room for its rounding: neither crosses the other and
// every end keeps clear of the other span.
int my_segments_apart(const MyStraightSpan& one, const MyStraightSpan& two, const GkVector3d& V, double reach)
{
    double const scale = 1.0 + std::fmax(one.far, two.far);
    double const clear = 4.0 * reach + 1e-9 * scale;
    // The ends of each segment on one side of the other's line: no crossing.
    auto side = [&V](const MyStraightSpan& line, const GkVector3d& P) {
        return ((line.d * my_across(P - line.A, V)).Dot(V));
    };
    // The second pair of sides only where the first leaves a crossing open.
    double const s1 = side(one, two.A), s2 = side(one, two.B);
    if (!(s1 > 0.0 && s2 > 0.0) && !(s1 < 0.0 && s2 < 0.0)) {
        double const s3 = side(two, one.A), s4 = side(two, one.B);
        if (!(s3 > 0.0 && s4 > 0.0) && !(s3 < 0.0 && s4 < 0.0))
            return 0;
    }
    return my_distance_to_span(one, two.A, V) > clear && my_distance_to_span(one, two.B, V) > clear &&
                   my_distance_to_span(two, one.A, V) > clear && my_distance_to_span(two, one.B, V) > clear
               ? 1
               : 0;
}

// The curve solve of two straight spans in the two cases whose answer is
// plain: spans that stay apart across the view have no solution, and spans
// seen to share one end, crossing at a clear angle, meet there alone.
// Answers 1 with the solutions written (none or the one in single, as
// written says), 0 for the solver.
int my_straight_curve_solve(const MyStraightSpan& one, const MyStraightSpan& two, const GkVector3d& V,
                            double reach, GkSolution& single, int& written)
{
    written = 0;
    if (my_segments_apart(one, two, V, reach))
        return 1;
    double const scale = 1.0 + std::fmax(one.far, two.far);
    double const end = 1e-9 * scale;
    GkVector3d const* ends1[2] = {&one.A, &one.B};
    GkVector3d const* ends2[2] = {&two.A, &two.B};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            double const apart = my_across(*ends1[i] - *ends2[j], V).Length();
            if (apart > end)
                continue;
            // The far end of each well clear of the other span: the spans
            // stay within the solve's reach only next to the shared end.
            if (!(my_distance_to_span(two, *ends1[1 - i], V) > 1e3 * reach) ||
                !(my_distance_to_span(one, *ends2[1 - j], V) > 1e3 * reach))
                return 0;
            single = GkSolution();
            single.m_lType = GK_ST_SINGLE_VALUE;
            single.m_lNumParameters = 2;
            single.m_sStart.m_dParameters[0] = i ? one.b : one.a;
            single.m_sStart.m_dParameters[1] = j ? two.b : two.a;
            single.m_sStart.m_dValue = apart;
            written = 1;
            return 1;
        }
    return 0;
}

// A B-spline curve with positive weights lies in the hull of its control
// points: when they all keep clear of a straight span across the view, on
// one side of its line or beyond one of its ends, by more than the reach of
// a curve solve (with room for its rounding), the two cannot meet.
// The control points over an interval are read once for every span they
// are held against: a silhouette edge meets most edges of the view, and
// reading a point cost more than testing it.
struct MyHull {
    int read = 0;   // the points are read
    int usable = 0; // a 3-D B-spline of at most 64 control points
    unsigned long count = 0;
    // Each point of the interval's knot spans in turn, and whether it could
    // be read with a positive weight and finite coordinates; storage left as
    // it is past the count.
    double points[64][3];
    unsigned char valid[64];
};

void my_hull_points(const GkCurve& curve, const GkExtent1d& interval, MyHull& hull)
{
    hull.read = 1;
    hull.usable = 0;
    hull.count = 0;
    if (!curve.IsKindOf(14033) || curve.GetDim() != 3)
        return;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    unsigned long const n = spline.GetNumberControlPoints();
    if (n == 0 || n > 64)
        return;
    // Over the interval only the control points whose basis functions reach
    // into it count (those of the knot spans it covers): a piece of a closed
    // curve lies in a hull far smaller than the whole curve's.
    unsigned long first = 0, last = n - 1;
    unsigned long const degree = curve.GetDegree();
    double knots[64 + 16];
    if (degree >= 1 && n + degree + 1 <= sizeof knots / sizeof knots[0] &&
        spline.GetNumberNaturalKnots() == n + degree + 1 && spline.GetKnotsExpert(0, n + degree, knots) == 1000 &&
        interval.GetMin() <= interval.GetMax()) {
        while (first < n - 1 && knots[first + degree + 1] < interval.GetMin())
            ++first;
        while (last > first && knots[last] > interval.GetMax())
            --last;
    }
    hull.usable = 1;
    // Read in one call, as GetControlPoint reads each: the Euclidean point
    // and its weight. Only a read that succeeded is looked at, and it writes
    // every point of the range.
    double read[64][4];
    int const all = spline.GetControlPointsExpert(GK_POINT_FORM_EUCLIDEAN_WEIGHT, first, last, 4, &read[0][0]) == 1000;
    for (unsigned long i = first; i <= last; ++i) {
        const double* const r = all ? read[i - first] : nullptr;
        GkVector3d const p = r ? GkVector3d(r[0], r[1], r[2]) : GkVector3d(0.0, 0.0, 0.0);
        double const weight = r ? r[3] : 0.0;
        hull.valid[hull.count] = r && weight > 0.0 && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        hull.points[hull.count][0] = p.x;
        hull.points[hull.count][1] = p.y;
        hull.points[hull.count][2] = p.z;
        ++hull.count;
    }
}

int my_hull_clear_of_span(const MyHull& hull, const MyStraightSpan& span, const GkVector3d& V, double reach)
{
    if (!hull.usable)
        return 0;
    double const length = std::sqrt(span.length2);
    GkVector3d const along = (1.0 / length) * span.d;
    GkVector3d const side = V * along;
    double const scale = 1.0 + span.far;
    double const clear = 4.0 * reach + 1e-9 * scale;
    int left = 1, right = 1, before = 1, after = 1;
    for (unsigned long i = 0; i < hull.count && (left || right || before || after); ++i) {
        if (!hull.valid[i])
            return 0;
        GkVector3d const p(hull.points[i][0], hull.points[i][1], hull.points[i][2]);
        GkVector3d const w = my_across(p - span.A, V);
        double const a = w.Dot(along), c = w.Dot(side);
        left = left && c < -clear;
        right = right && c > clear;
        before = before && a < -clear;
        after = after && a > length + clear;
    }
    return left || right || before || after ? 1 : 0;
}

// A point farther from the projected segment than the reach of a point
// solve, with room for the solver's own rounding: no solution.
int my_point_clear_of_span(const MyStraightSpan& span, const GkVector3d& P, const GkVector3d& V, double reach)
{
    GkVector3d const w = my_across(P - span.A, V);
    double s = w.Dot(span.d) / span.length2;
    s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
    double const off = (w - s * span.d).Length();
    double const scale = 1.0 + span.far;
    return off > 4.0 * reach + 1e-9 * scale ? 1 : 0;
}

// The unit vector square to the view and to a straight span's image, the
// direction the span's line is measured along: 0 where the span runs too
// near the view for it.
int my_unit_across_span(const MyStraightSpan& span, const GkVector3d& V, double length, GkVector3d& m)
{
    m = V * ((1.0 / length) * span.d);
    double const ml = m.Length();
    if (!(ml > 0.5))
        return 0;
    m = (1.0 / ml) * m;
    return 1;
}

// How many pairs of an end of one piece and an end of another are seen
// within the given distance of each other across the view; the last such
// pair's ends (i on the first piece, j on the second) and distance.
int my_shared_ends(const GkVector3d* a, const GkVector3d* b, const GkVector3d& V, double within, int& i0, int& j0,
                   double& apart)
{
    int shared = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            double const d = my_across(a[i] - b[j], V).Length();
            if (d <= within) {
                ++shared;
                i0 = i;
                j0 = j;
                apart = d;
            }
        }
    return shared;
}

// A point seen on one of a piece's two ends, each at its distance across
// the view: the nearer end's parameter is the one foot, unless both ends lie
// farther than the given rounding. Answers 1 with it in single.
int my_foot_at_an_end(double toA, double toB, double end, double a, double b, GkSolution& single, int& written)
{
    if (toA > end && toB > end)
        return 0;
    int const atA = toA <= toB;
    single = GkSolution();
    single.m_lType = GK_ST_SINGLE_VALUE;
    single.m_lNumParameters = 1;
    single.m_sStart.m_dParameters[0] = atA ? a : b;
    single.m_sStart.m_dValue = atA ? toA : toB;
    written = 1;
    return 1;
}

// The point solve of a straight span in the two cases whose answer is plain:
// a point that stays farther from the projected segment than the solve's
// reach has no solution, and a point seen on one of the segment's ends has
// that end alone. Answers 1 with the solutions written (none or the one in
// single, as written says), 0 for the solver.
int my_straight_point_solve(const MyStraightSpan& span, const GkVector3d& P, const GkVector3d& V, double reach,
                            GkSolution& single, int& written)
{
    written = 0;
    if (my_point_clear_of_span(span, P, V, reach))
        return 1;
    double const length = std::sqrt(span.length2);
    double const scale = 1.0 + span.far;
    // Only a segment much longer than the reach has one foot per end.
    if (!(length > 1e3 * reach))
        return 0;
    double const toA = my_across(P - span.A, V).Length(), toB = my_across(P - span.B, V).Length();
    return my_foot_at_an_end(toA, toB, 1e-9 * scale, span.a, span.b, single, written);
}
// The curve solve of a circular arc against a straight span that starts on
// one of the arc's ends and runs along the arc's tangent there, as a
// cylinder's outline ruling meets its rim. Across the view the circle is an
// ellipse, and its signed distance from the span's line is K + R cos(theta -
// phi): at a tangent line (|K| = R) it keeps one sign and is zero only at the
// shared end, and it stays within the solve's reach only on a short piece of
// arc next to that end, where the distance grows away from it. The solver
// would answer that contact alone, but only after subdividing down to the
// width of its rounding around the double zero. Answers 1 with that contact
// in single, 0 for the solver.
// The arc test of a classified curve, made once for all the spans it meets.
struct MyArcMemo {
    int tried = 0, arc = 0;
    GkAxis2Placement placement;
    double radius = 0.0;
    // The classified piece of the arc, measured once for all the vertices
    // it meets: its ends, the frame of its circle, its turn from the first
    // end counter-clockwise about the circle's normal, the semi-minor axis
    // of the circle's image across the view, and how far the curve may
    // stray from the circle.
    int pieceTried = 0, piece = 0;
    // The ends alone, read first where they settle most questions.
    int endsTried = 0, endsRead = 0;
    GkVector3d ends[2];
    GkVector3d O, X, Y, Z;
    double first = 0.0, sweep = 0.0, minor = 0.0, stray = 0.0, far = 0.0;
};

void my_arc_test(const GkBSplineCurve& spline, const GkVector3d& P0, const GkVector3d& P1, MyArcMemo& memo)
{
    if (memo.tried)
        return;
    memo.tried = 1;
    double a0 = 0.0, a1 = 0.0;
    double const size = 1.0 + std::fmax(P0.Length(), P1.Length());
    memo.arc = spline.IsArc(20, 1e-12 * size, memo.placement, memo.radius, a0, a1) && memo.radius > 0.0 &&
               std::isfinite(memo.radius);
}

double const my_two_pi = 6.283185307179586;

// The counter-clockwise angle about the circle's normal of a point's
// direction from the centre, from first, in [0, 2 pi).
double my_turn_from(const MyArcMemo& memo, double x, double y)
{
    double d = std::atan2(y, x) - memo.first;
    while (d < 0.0)
        d += my_two_pi;
    while (d >= my_two_pi)
        d -= my_two_pi;
    return d;
}

// The ends of the memo's piece, read once for every test that needs them.
int my_arc_ends(const GkCurve& curve, const GkExtent1d& interval, MyArcMemo& memo)
{
    if (!memo.endsTried) {
        memo.endsTried = 1;
        memo.endsRead = curve.EvaluatePoint(interval.GetMin(), memo.ends[0]) == 1000 &&
                        curve.EvaluatePoint(interval.GetMax(), memo.ends[1]) == 1000;
    }
    return memo.endsRead;
}

// 1 when the classified curve is a rational quadratic circular arc over the
// interval, with its piece measured in the memo.
int my_arc_piece(const GkCurve& curve, const GkExtent1d& interval, const GkVector3d& V, MyArcMemo& memo)
{
    if (memo.pieceTried)
        return memo.piece;
    memo.pieceTried = 1;
    if (!curve.IsKindOf(14033) || curve.GetDim() != 3 || curve.GetDegree() != 2)
        return 0;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    if (!spline.IsRational() || !(interval.GetMin() < interval.GetMax()))
        return 0;
    GkVector3d middle;
    if (!my_arc_ends(curve, interval, memo) || curve.EvaluatePoint(interval.Evaluate(0.5), middle) != 1000)
        return 0;
    my_arc_test(spline, memo.ends[0], memo.ends[1], memo);
    if (!memo.arc)
        return 0;
    memo.O = memo.placement.GetOrigin();
    memo.X = memo.placement.GetXAxis();
    memo.Y = memo.placement.GetYAxis();
    memo.Z = memo.X * memo.Y;
    double const r = memo.radius;
    memo.far = std::fmax(memo.ends[0].Length(), memo.ends[1].Length());
    // The arc test held the curve to its circle within its tolerance at its
    // samples; the ends and the middle are held to twice that here.
    memo.stray = 2e-12 * (1.0 + memo.far);
    GkVector3d const* points[3] = {&memo.ends[0], &memo.ends[1], &middle};
    double turns[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        GkVector3d const w = *points[i] - memo.O;
        double const x = w.Dot(memo.X), y = w.Dot(memo.Y), z = w.Dot(memo.Z);
        if (!(std::fabs(z) <= memo.stray) || !(std::fabs(std::sqrt(x * x + y * y) - r) <= memo.stray))
            return 0;
        // The first end is where the turns are measured from.
        if (i == 0)
            memo.first = std::atan2(y, x);
        else
            turns[i] = my_turn_from(memo, x, y);
    }
    memo.sweep = turns[1];
    // A piece turning through (nearly) a whole circle, or one whose middle
    // is not between its ends, is the solver's.
    if (!(memo.sweep > 1e-6 && memo.sweep < my_two_pi - 1e-6 && turns[2] > 0.0 && turns[2] < memo.sweep))
        return 0;
    GkVector3d const x = my_across(memo.X, V), y = my_across(memo.Y, V);
    double const g11 = x.Dot(x), g22 = y.Dot(y), g12 = x.Dot(y);
    double const h = 0.5 * (g11 - g22);
    double const least = 0.5 * (g11 + g22) - std::sqrt(h * h + g12 * g12);
    memo.minor = r * std::sqrt(std::fmax(least, 0.0));
    memo.piece = std::isfinite(memo.minor) && std::isfinite(memo.far) && memo.minor > 0.0 ? 1 : 0;
    return memo.piece;
}

// The point solve of a circular arc in the two cases whose answer is plain.
// Across the view two points of the circle at angles s and t lie 2 |sin((s
// - t) / 2)| |w| apart, w a unit combination of the images of the circle's
// axes, so never nearer than twice the image's semi-minor axis b times
// |sin((s - t) / 2)|. A point off the piece's turn (after it is moved onto
// the circle, by at most its distance from it) by an angle whose chord
// keeps it farther than the reach of the solve, with room for its
// rounding, has no solution; a point seen on one of the piece's ends has
// that end alone when the piece is much longer across the view than the
// reach. Answers 1 with the solutions written (none or the one in single,
// as written says), 0 for the solver.
int my_arc_point_solve(const MyArcMemo& memo, const GkExtent1d& interval, const GkVector3d& P, const GkVector3d& V,
                       double reach, GkSolution& single, int& written)
{
    written = 0;
    double const scale = 1.0 + std::fmax(memo.far, P.Length());
    GkVector3d const w = P - memo.O;
    double const x = w.Dot(memo.X), y = w.Dot(memo.Y), z = w.Dot(memo.Z);
    double const rho = std::sqrt(x * x + y * y);
    if (!std::isfinite(rho) || !std::isfinite(z))
        return 0;
    if (rho > 1e-9 * scale) {
        double const turn = my_turn_from(memo, x, y);
        if (turn > memo.sweep) {
            double const off = std::sqrt(z * z + (rho - memo.radius) * (rho - memo.radius)) + memo.stray;
            double const gap = std::fmin(turn - memo.sweep, my_two_pi - turn) - 1e-9;
            if (gap > 0.0 && 2.0 * memo.minor * std::sin(0.5 * gap) - off > 4.0 * reach + 1e-9 * scale)
                return 1;
        }
    }
    // Only a piece whose ends lie far apart across the view, on a circle
    // whose image is nowhere thin, has one foot at an end.
    if (!(memo.minor > 1e3 * reach) ||
        !(2.0 * memo.minor * std::sin(0.5 * std::fmin(memo.sweep, my_two_pi - memo.sweep)) > 1e3 * reach))
        return 0;
    double const toA = my_across(P - memo.ends[0], V).Length(), toB = my_across(P - memo.ends[1], V).Length();
    // Seen on the end to within a few roundings, the end is the foot.
    return my_foot_at_an_end(toA, toB, 1e-14 * scale, interval.GetMin(), interval.GetMax(), single, written);
}

// The curve solve of a straight span against a circular arc (the piece in
// the memo) when the two are seen to share one end and cross there at a
// clear angle, as an edge running off a rim does. Across the view the
// signed distance of the circle's point at angle t from the span's line is
// K + R cos(t - phi) = 2 R sin((t - e) / 2) sin((t - e') / 2) up to its
// value at the shared end's angle e, with e' = 2 phi - e its other zero.
// With e' off the piece's turn by a clear angle the arc keeps to one side
// of the line and leaves it at once: away from the shared end it is never
// within the solve's reach of the span, whose far end lies beyond that
// stretch, and the solver would answer the shared end alone. Answers 1 with
// that end in single (the span's parameter first), 0 for the solver.
int my_straight_arc_end_solve(const MyStraightSpan& span, const GkCurve& curve, const GkExtent1d& arcInterval,
                              MyArcMemo& arc, const GkVector3d& V, double reach, GkSolution& single)
{
    if (!span.straight || curve.GetDegree() != 2)
        return 0;
    if (!my_arc_ends(curve, arcInterval, arc))
        return 0;
    double const scale = 1.0 + std::fmax(span.far, std::fmax(arc.ends[0].Length(), arc.ends[1].Length()));
    GkVector3d const E[2] = {span.A, span.B};
    int si = 0, aj = 0;
    double apart = 0.0;
    int const shared = my_shared_ends(E, arc.ends, V, 1e-9 * scale, si, aj, apart);
    if (shared != 1 || !my_arc_piece(curve, arcInterval, V, arc))
        return 0;
    double const length = std::sqrt(span.length2);
    GkVector3d m;
    if (!my_unit_across_span(span, V, length, m))
        return 0;
    double const r = arc.radius;
    double const alpha = r * m.Dot(arc.X), beta = r * m.Dot(arc.Y);
    double const R = std::sqrt(alpha * alpha + beta * beta);
    if (!std::isfinite(R) || !(R > 1e3 * reach))
        return 0;
    // The other zero, as a turn from the piece's first end.
    double const e = aj ? arc.sweep : 0.0;
    double other = 2.0 * (std::atan2(beta, alpha) - arc.first) - e;
    other = std::fmod(other, my_two_pi);
    if (other < 0.0)
        other += my_two_pi;
    if (!std::isfinite(other) || !(other > arc.sweep))
        return 0;
    double const gap = std::fmin(other - arc.sweep, my_two_pi - other) - 1e-9;
    if (!(gap > 0.0))
        return 0;
    // Beyond a turn s from the shared end the arc keeps 2 R sin(s / 2)
    // sin(gap / 2) from the line: the stretch within reach (with the end's
    // offset, the curve's stray and rounding) is a turn of about within /
    // lean, and the far end, well beyond it, is clear of the line too.
    double const lean = R * std::sin(0.5 * gap);
    double const within = 4.0 * reach + apart + arc.stray + 1e-9 * scale;
    if (!(lean > 1e3 * within))
        return 0;
    double const turn = 4.0 * within / lean;
    // The piece nowhere near closing on itself, its far end clear of the
    // line with room, and the span's far end well beyond the shared end's
    // stretch across the view.
    if (!(arc.sweep > 10.0 * turn && my_two_pi - arc.sweep > 10.0 * turn) ||
        !(2.0 * lean * std::sin(0.5 * std::fmin(arc.sweep, my_two_pi - arc.sweep)) > 10.0 * within) ||
        !(length > 10.0 * (r * turn + within)))
        return 0;
    single = GkSolution();
    single.m_lType = GK_ST_SINGLE_VALUE;
    single.m_lNumParameters = 2;
    single.m_sStart.m_dParameters[0] = si ? span.b : span.a;
    single.m_sStart.m_dParameters[1] = aj ? arcInterval.GetMax() : arcInterval.GetMin();
    single.m_sStart.m_dValue = apart;
    return 1;
}

int my_tangent_arc_end_solve(const GkCurve& curve, const GkExtent1d& interval, const MyStraightSpan& span,
                             const GkVector3d& V, double reach, MyArcMemo& memo, GkSolution& single)
{
    if (!span.straight || !curve.IsKindOf(14033) || curve.GetDim() != 3 || curve.GetDegree() != 2)
        return 0;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    if (!spline.IsRational() || !(interval.GetMin() < interval.GetMax()))
        return 0;
    if (!my_arc_ends(curve, interval, memo))
        return 0;
    const GkVector3d* const P = memo.ends;
    double const scale = 1.0 + std::fmax(span.far, std::fmax(P[0].Length(), P[1].Length()));
    GkVector3d const E[2] = {span.A, span.B};
    int ci = 0, sj = 0;
    double apart = 0.0;
    int const shared = my_shared_ends(P, E, V, 1e-9 * scale, ci, sj, apart);
    if (shared != 1)
        return 0;
    my_arc_test(spline, P[0], P[1], memo);
    if (!memo.arc)
        return 0;
    const GkAxis2Placement& arc = memo.placement;
    double const r = memo.radius;
    double const length = std::sqrt(span.length2);
    GkVector3d m;
    if (!my_unit_across_span(span, V, length, m))
        return 0;
    double const alpha = r * m.Dot(arc.GetXAxis()), beta = r * m.Dot(arc.GetYAxis());
    double const R = std::sqrt(alpha * alpha + beta * beta);
    double const K = m.Dot(arc.GetOrigin() - E[sj]);
    if (!std::isfinite(R) || !std::isfinite(K) || !(R > 1e3 * reach) ||
        !(std::fabs(R - std::fabs(K)) <= 1e-13 * (R + std::fabs(K) + scale)))
        return 0;
    // The arc's other end off the span, and the span's far end beyond the
    // piece of arc within reach of the line (the distance there is about
    // R s^2 / 2 for an angle s from the contact).
    double const near = 4.0 * r * std::sqrt(reach / R) + reach;
    if (!(my_distance_to_span(span, P[1 - ci], V) > 1e3 * reach) ||
        !(my_across(E[1 - sj] - E[sj], V).Length() > 10.0 * near))
        return 0;
    // A knot span lying wholly within reach of the line is answered by the
    // solver as a stretch of contact, not as the point: every knot inside
    // the interval well off the line.
    double knotBuffer[32];
    GkTA<double> knots(32, knotBuffer, 0);
    knots.SetContext(curve.GetContext());
    if (spline.GetKnots(knots, nullptr) != 1000)
        return 0;
    for (unsigned long k = 0; k < knots.GetSize(); ++k) {
        double const t = knots[k];
        if (!(t > interval.GetMin() && t < interval.GetMax()))
            continue;
        GkVector3d Q;
        if (curve.EvaluatePoint(t, Q) != 1000 || !(std::fabs(m.Dot(Q - E[sj])) > 1e3 * reach))
            return 0;
    }
    single = GkSolution();
    single.m_lType = GK_ST_SINGLE_VALUE;
    single.m_lNumParameters = 2;
    single.m_sStart.m_dParameters[0] = ci ? interval.GetMax() : interval.GetMin();
    single.m_sStart.m_dParameters[1] = sj ? span.b : span.a;
    single.m_sStart.m_dValue = apart;
    return 1;
}

// Whether the ten-chord length of the curve over the interval exceeds the
// limit. That polyline runs from the interval's first point to its last one,
// so it is never shorter than the straight distance between them but for a
// few roundings: an end distance clearly past the limit settles it with two
// evaluations instead of eleven; anything else is measured.
int my_longer_than(const GkCurve& curve, const GkExtent1d& interval, double limit)
{
    GkVector3d p, q;
    if (curve.EvaluatePoint(interval.GetMin(), p) == 1000 && curve.EvaluatePoint(interval.GetMax(), q) == 1000 &&
        q.DistanceBetween(p) > limit * (1.0 + 1e-9))
        return 1;
    return curve.ApproximateLength(interval, 10) > limit ? 1 : 0;
}

// The silhouette of a cylinder seen along a direction off its axis is the
// two rulings whose normals lie across the view: straight lines, made here
// as such with their straight trims instead of traced and fitted. Answers 1
// with the lines written (3D and UV, the same parameter), 0 when the general
// tracer is to decide: a view near the axis, a ruling near the edge of the
// face's angle range, or anything that fails.
int my_cylinder_silhouettes(const GkContext& context, const GkSurface& surface, const GkExtent2d& domain,
                            const GkVector3d& V, GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves, int& netSense)
{
    netSense = 0;
    if (!surface.IsKindOf(15013))
        return 0;
    const GkCylinder& cylinder = static_cast<const GkCylinder&>(surface);
    const GkAxis2Placement* placement = cylinder.GetPosition();
    if (!placement || !cylinder.IsCylinder())
        return 0;
    GkVector3d const X = placement->GetXAxis(), Y = placement->GetYAxis(), Z = placement->GetZAxis();
    // Off the axis by a clear angle: the rulings are well apart across the
    // view and none runs along it.
    if (!((Z * V).Length() > 1e-2))
        return 0;
    GkExtent2d const step = cylinder.GetSTEPUVDomain();
    double const a0 = step.m_vMin.x, a1 = step.m_vMax.x;
    if (!(a0 < a1) || !std::isfinite(a0) || !std::isfinite(a1) || a1 - a0 > 360.0 + 1e-9)
        return 0;
    double const h0 = std::fmax(step.m_vMin.y, -1e6), h1 = std::fmin(step.m_vMax.y, 1e6);
    if (!(h0 < h1))
        return 0;
    int const swapped = cylinder.GetSwapUV();
    // The ruling runs along the NURBS parameter of the height.
    double const r0 = swapped ? domain.m_vMin.x : domain.m_vMin.y, r1 = swapped ? domain.m_vMax.x : domain.m_vMax.y;
    double const s0 = swapped ? domain.m_vMin.y : domain.m_vMin.x, s1 = swapped ? domain.m_vMax.y : domain.m_vMax.x;
    if (!(r0 < r1) || !(s0 < s1))
        return 0;
    // cos t X.V + sin t Y.V = 0, in degrees, at t and t + 180.
    double const pi = 3.14159265358979323846;
    double const base = std::atan2(-X.Dot(V), Y.Dot(V)) * 180.0 / pi;
    struct Ruling {
        double angle;
        GkVector2d a, b;
    } found[2];
    int count = 0;
    for (int k = 0; k < 2; ++k) {
        double t = base + 180.0 * k;
        while (t < a0)
            t += 360.0;
        while (t >= a0 + 360.0)
            t -= 360.0;
        double const margin = 1e-6 * (a1 - a0);
        if (t > a1 + margin && t < a0 + 360.0 - margin)
            continue; // off the surface's turn
        if (!(t > a0 + margin && t < a1 - margin))
            return 0; // too near an end of it
        // The net turns its rulings together: one height finds the circle
        // parameter of the whole ruling.
        GkVector2d p;
        if (cylinder.ConvertUVFromSTEPToNURBS(GkVector2d(t, 0.5 * (h0 + h1)), p) != 1000)
            return 0;
        double const sp = swapped ? p.y : p.x;
        if (!std::isfinite(sp))
            return 0;
        double const room = 1e-9 * (s1 - s0);
        if (sp < s0 - room || sp > s1 + room)
            continue; // off the face's domain
        if (!(sp > s0 + room && sp < s1 - room))
            return 0;
        found[count].angle = sp;
        found[count].a = swapped ? GkVector2d(r0, sp) : GkVector2d(sp, r0);
        found[count].b = swapped ? GkVector2d(r1, sp) : GkVector2d(sp, r1);
        ++count;
    }
    // The larger angle parameter first, the order the tracer gave them in:
    // the imprints then split the face as before.
    if (count == 2 && found[1].angle > found[0].angle)
        std::swap(found[0], found[1]);
    GkTA<GkCurve*> made(context), madeUV(context);
    auto drop = [&]() {
        for (unsigned long j = 0; j < made.GetSize(); ++j)
            delete made[j];
        for (unsigned long j = 0; j < madeUV.GetSize(); ++j)
            delete madeUV[j];
    };
    for (int k = 0; k < count; ++k) {
        GkVector2d ua = found[k].a, ub = found[k].b;
        GkVector3d pa, pb, normal;
        GkVector2d const middle(0.5 * (ua.x + ub.x), 0.5 * (ua.y + ub.y));
        if (cylinder.EvaluatePoint(ua, pa) != 1000 || cylinder.EvaluatePoint(ub, pb) != 1000 ||
            cylinder.EvaluateNormal(middle, 1, 1, normal) != 1000) {
            drop();
            return 0;
        }
        // The net's normal against the outward radial at the ruling's middle,
        // the same along the whole of a cylinder's net: square to it, or
        // nearly so, it is not told.
        {
            GkVector3d const rel = 0.5 * (pa + pb) - placement->GetOrigin();
            GkVector3d radial = rel - rel.Dot(Z) * Z;
            double const length = radial.Length();
            int sense = 0;
            if (length > 0.5 * cylinder.GetRadius()) {
                double const along = normal.Dot(radial / length);
                sense = along > 0.5 ? 1 : (along < -0.5 ? -1 : 0);
            }
            netSense = k == 0 ? sense : (sense == netSense ? sense : 0);
        }
        // Each line runs along the view times the surface's normal.
        if ((pb - pa).Dot(V * normal) < 0.0) {
            std::swap(ua, ub);
            std::swap(pa, pb);
        }
        GkBSplineCurve* line = nullptr;
        GkBSplineCurve* uvLine = nullptr;
        long status = GkBSplineCurve::CreateLineSegment(context, 3, pa, pb, line, 0);
        if (status == 1000 && line)
            made.Add(line);
        if (status == 1000 && line)
            status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(ua.x, ua.y, 0.0),
                                                       GkVector3d(ub.x, ub.y, 0.0), uvLine, 0);
        if (status == 1000 && uvLine)
            madeUV.Add(uvLine);
        if (status != 1000 || !line || !uvLine) {
            drop();
            return 0;
        }
    }
    curves.Append(made);
    uvCurves.Append(madeUV);
    return 1;
}
} // namespace

// Every edge of the view asks about the same silhouette edges, and most of
// them are straight: each span is measured once, for as long as the edge
// keeps the curve and interval it was measured with.
struct GkHCR::MySpanMemo {
    struct Entry {
        const GkCurve* curve;
        double a, b;
        MyStraightSpan span;
    };
    // The arcs among them, measured as far as they are first asked about.
    struct ArcEntry {
        const GkCurve* curve;
        double a, b;
        MyArcMemo arc;
    };
    // The hulls among them, read as far as they are first asked about.
    struct HullEntry {
        const GkCurve* curve;
        double a, b;
        MyHull hull;
    };
    std::unordered_map<const GkEdge*, Entry> spans;
    std::unordered_map<const GkEdge*, ArcEntry> arcs;
    std::unordered_map<const GkEdge*, HullEntry> hulls;

    const MyHull& Hull(const GkEdge* edge, const GkCurve& curve, const GkExtent1d& interval)
    {
        HullEntry& entry = hulls[edge];
        if (!entry.hull.read || entry.curve != &curve || entry.a != interval.GetMin() ||
            entry.b != interval.GetMax()) {
            entry.curve = &curve;
            entry.a = interval.GetMin();
            entry.b = interval.GetMax();
            my_hull_points(curve, interval, entry.hull);
        }
        return entry.hull;
    }

    const MyStraightSpan& Get(const GkEdge* edge, const GkCurve& curve, const GkExtent1d& interval,
                              const GkVector3d& V)
    {
        Entry& entry = spans[edge];
        if (entry.curve != &curve || entry.a != interval.GetMin() || entry.b != interval.GetMax()) {
            entry.curve = &curve;
            entry.a = interval.GetMin();
            entry.b = interval.GetMax();
            entry.span = my_straight_span(curve, interval, V);
        }
        return entry.span;
    }

    MyArcMemo& Arc(const GkEdge* edge, const GkCurve& curve, const GkExtent1d& interval)
    {
        ArcEntry& entry = arcs[edge];
        if (entry.curve != &curve || entry.a != interval.GetMin() || entry.b != interval.GetMax()) {
            entry.curve = &curve;
            entry.a = interval.GetMin();
            entry.b = interval.GetMax();
            entry.arc = MyArcMemo();
        }
        return entry.arc;
    }
};

// Once the silhouettes are filed, every edge asks both trees for what lies
// in a column over it, and each question walks the trees' upper nodes and
// their long chains again. The index holds the entries of one tree in the
// order a walk of the whole tree meets them, with cells across the view
// that list the entries reaching into each: a question gathers the entries
// of the cells its box covers, keeps those whose box meets it (the tree's
// own test) and hands them out in the tree's order. A tree files each box
// in a node that holds it, so a node the walk passes by holds no box that
// meets the question: the answer is the tree's, entry for entry.
struct GkHCR::MyCandidateIndex {
    struct Entry {
        GkExtent3d box;
        GkObject* object;
    };
    std::vector<Entry> entries;
    double x0 = 0.0, y0 = 0.0, cx = 1.0, cy = 1.0;
    long nx = 1, ny = 1;
    std::vector<uint32_t> start; // each cell's first item, and one past the last cell's
    std::vector<uint32_t> items; // the entries reaching into each cell, in the tree's order
    std::vector<uint32_t> seen;  // per entry, the question that last gathered it
    std::vector<uint32_t> found;
    uint32_t question = 0;
    // Few entries are all tested in turn, in the tree's order: no cells.
    int flat = 0;

    long Cell(double v, double v0, double size, long n) const
    {
        double const f = std::floor((v - v0) / size);
        return f < 0.0 ? 0 : (f >= (double)(n - 1) ? n - 1 : (long)f);
    }

    // Every entry of the tree into entries, in the order a walk of the whole
    // tree meets them: 1000, or the tree's status; listed is 1 when each box
    // is finite across the view.
    long ListAll(const GkContext* context, const GkTree& tree, GkTA<GkObjectList*>& list, int& listed)
    {
        listed = 0;
        list.SetContext(context);
        GkExtent3d all(GkVector3d(-DBL_MAX, -DBL_MAX, -DBL_MAX));
        all.AddPoint3d(GkVector3d(DBL_MAX, DBL_MAX, DBL_MAX));
        long const status = tree.GetObjectListInBox(all, list);
        if (status != 1000)
            return status;
        unsigned long const n = list.GetSize();
        entries.resize(n);
        for (unsigned long i = 0; i < n; ++i) {
            entries[i].box = list[i]->m_sBox;
            entries[i].object = list[i]->m_pObject;
            GkExtent3d const& b = entries[i].box;
            if (!std::isfinite(b.m_vMin.x) || !std::isfinite(b.m_vMin.y) || !std::isfinite(b.m_vMax.x) ||
                !std::isfinite(b.m_vMax.y))
                return 1000;
        }
        listed = 1;
        return 1000;
    }

    // 1000, or the tree's status; made is 1 when the index is ready, 0 when
    // an entry's box has a side the cells cannot place.
    long Build(const GkContext* context, const GkTree& tree, int& made)
    {
        made = 0;
        GkObjectList* buffer[256];
        GkTA<GkObjectList*> list(256, buffer, 0);
        int listed = 0;
        long const status = ListAll(context, tree, list, listed);
        if (status != 1000 || !listed)
            return status;
        unsigned long const n = list.GetSize();
        if (n >= 0x7fffffffUL)
            return 1000;
        double lx = DBL_MAX, ly = DBL_MAX, hx = -DBL_MAX, hy = -DBL_MAX;
        for (unsigned long i = 0; i < n; ++i) {
            GkExtent3d const& b = entries[i].box;
            lx = std::fmin(lx, b.m_vMin.x);
            ly = std::fmin(ly, b.m_vMin.y);
            hx = std::fmax(hx, b.m_vMax.x);
            hy = std::fmax(hy, b.m_vMax.y);
        }
        long const side = n ? std::min(128L, std::max(1L, (long)std::sqrt((double)n))) : 1;
        nx = ny = side;
        x0 = n ? lx : 0.0;
        y0 = n ? ly : 0.0;
        cx = n && hx > lx ? (hx - lx) / (double)side : 1.0;
        cy = n && hy > ly ? (hy - ly) / (double)side : 1.0;
        if (!(cx > 0.0) || !(cy > 0.0) || !std::isfinite(cx) || !std::isfinite(cy))
            return 1000;
        start.assign((size_t)(nx * ny + 1), 0);
        for (int pass = 0; pass < 2; ++pass) {
            for (unsigned long i = 0; i < n; ++i) {
                GkExtent3d const& b = entries[i].box;
                long const i0 = Cell(b.m_vMin.x, x0, cx, nx), i1 = Cell(b.m_vMax.x, x0, cx, nx);
                long const j0 = Cell(b.m_vMin.y, y0, cy, ny), j1 = Cell(b.m_vMax.y, y0, cy, ny);
                for (long ci = i0; ci <= i1; ++ci)
                    for (long cj = j0; cj <= j1; ++cj) {
                        size_t const at = (size_t)(ci * ny + cj);
                        if (pass == 0)
                            ++start[at + 1];
                        else
                            items[start[at]++] = (uint32_t)i;
                    }
            }
            if (pass == 0) {
                for (size_t c = 1; c < start.size(); ++c)
                    start[c] += start[c - 1];
                items.resize(start.back());
            } else {
                // Each cell's start moved to the next one's: shift back.
                for (size_t c = start.size() - 1; c > 0; --c)
                    start[c] = start[c - 1];
                start[0] = 0;
            }
        }
        seen.assign(n, 0);
        // A question never gathers more than every entry: it takes no room.
        found.reserve(n);
        made = 1;
        return 1000;
    }

    // The entries of a tree of few, in the order a walk of the whole tree
    // meets them, without cells; made is 1 when they are listed.
    long BuildFew(const GkContext* context, const GkTree& tree, int& made)
    {
        made = 0;
        GkObjectList* buffer[64];
        GkTA<GkObjectList*> list(64, buffer, 0);
        int listed = 0;
        long const status = ListAll(context, tree, list, listed);
        if (status != 1000 || !listed)
            return status;
        flat = 1;
        made = 1;
        return 1000;
    }

    // The tree's answer from the listed entries: each whose box meets the
    // question's (the tree's own test), in the tree's order.
    void AskFew(const GkExtent3d& box, GkTA<GkObject*>& out) const
    {
        out.ReSet();
        for (const Entry& entry : entries)
            if (!entry.box.AreDisjoint(box))
                out.Add(entry.object);
    }

    // The tree's answer for a box with finite sides across the view.
    void Ask(const GkExtent3d& box, GkTA<GkObject*>& out)
    {
        out.ReSet();
        if (++question == 0) {
            std::fill(seen.begin(), seen.end(), 0u);
            question = 1;
        }
        found.clear();
        long const i0 = Cell(box.m_vMin.x, x0, cx, nx), i1 = Cell(box.m_vMax.x, x0, cx, nx);
        long const j0 = Cell(box.m_vMin.y, y0, cy, ny), j1 = Cell(box.m_vMax.y, y0, cy, ny);
        for (long ci = i0; ci <= i1; ++ci)
            for (long cj = j0; cj <= j1; ++cj) {
                size_t const at = (size_t)(ci * ny + cj);
                for (uint32_t k = start[at]; k < start[at + 1]; ++k) {
                    uint32_t const e = items[k];
                    if (seen[e] == question)
                        continue;
                    seen[e] = question;
                    if (!entries[e].box.AreDisjoint(box))
                        found.push_back(e);
                }
            }
        std::sort(found.begin(), found.end());
        for (uint32_t e : found)
            out.Add(entries[e].object);
    }
};

// ---- view set-up ---------------------------------------------------------------------------

GkHCR::GkHCR(const GkContext& context, const GkBrep* brep, const GkAxis2Placement& view, double tolerance,
             double angleTolerance)
    : m_pContext(&context), m_vViewDirection(0.0, 0.0, 1.0), m_dDepthTolerance(0.0), m_pBrep(brep),
      m_pViewBrep(nullptr), m_vViewPlacement(view), m_pVertexTree(nullptr), m_pEdgeTree(nullptr),
      m_pSilhouetteEdges(nullptr), m_pSilhouetteVertices(nullptr), m_pBackFacingEdges(nullptr),
      m_pVisibleCurves(nullptr), m_pHiddenCurves(nullptr), m_dTolerance(tolerance),
      m_dAngleTolerance(angleTolerance), m_pRayTracer(nullptr), m_pGridScratch(nullptr), m_pRayScratch1(nullptr),
      m_pRayScratch2(nullptr), m_lRayTracerKind(2), m_lSetUpStatus(1000), m_lRayTracerStatus(1000),
      m_pSpanMemo(nullptr), m_pVertexIndex(nullptr), m_pEdgeIndex(nullptr), m_ulTreeQuestions(0)
{
    MY_ASSERT(brep);
    m_vViewPlacement.Translate(-1.0 * m_vViewPlacement.GetOrigin());
    m_vViewPlacement.Invert(m_vInverseViewPlacement);

    m_pVisibleCurves = new (context) GkTA<GkCurve*>(context);
    m_pHiddenCurves = new (context) GkTA<GkCurve*>(context);
    // The marks are a few per edge of the model: records are taken a few
    // dozen at a time, each of which is made and swept when the map goes.
    m_pSilhouetteEdges = new (context) GkMapPtrToPtr(64, &context);
    m_pSilhouetteVertices = new (context) GkMapPtrToPtr(64, &context);
    m_pBackFacingEdges = new (context) GkMapPtrToPtr(64, &context);

    // A view without a frame would fold the copy flat: nothing is set up and
    // the removal answers why.
    if (!my_is_frame(m_vViewPlacement)) {
        m_lSetUpStatus = MY_FAIL(1007);
        return;
    }
    if (!brep) {
        m_lSetUpStatus = 1005;
        return;
    }

    m_pViewBrep = new (context) GkBrep(*brep);
    MY_ASSERT(m_pViewBrep);
    if (!m_pViewBrep) {
        m_lSetUpStatus = 1005;
        return;
    }
    // Embedding silhouette curves needs both switches.
    m_pViewBrep->SetEditInProgress(1);
    m_pViewBrep->SetMakeComposites(1);
    long status = m_pViewBrep->Transform(m_vViewPlacement, nullptr);
    if (status != 1000)
        MY_FAIL(status);

    GkExtent3d box;
    status = m_pViewBrep->CalculateBoundingBox(box, 0);
    if (status != 1000)
        MY_FAIL(status);
    m_dDepthTolerance = (box.GetMax().z - box.GetMin().z + 1.0) / 1000.0;
    GkVector3d const size = box.GetSize();
    box.ExpandAbsolute(std::fmax(size.x, std::fmax(size.y, size.z)));
    m_vModelBox = box;

    m_pVertexTree = new (context) GkTree(m_vModelBox, 64, 16);
    MY_ASSERT(m_pVertexTree);
    m_pEdgeTree = new (context) GkTree(m_vModelBox, 64, 16);
    MY_ASSERT(m_pEdgeTree);
}

GkHCR::~GkHCR()
{
    delete m_pViewBrep;
    delete m_pVertexTree;
    delete m_pEdgeTree;
    delete m_pSilhouetteEdges;
    delete m_pSilhouetteVertices;
    delete m_pBackFacingEdges;
    GkTA<GkCurve*>* arrays[2] = {m_pVisibleCurves, m_pHiddenCurves};
    for (GkTA<GkCurve*>* curves : arrays) {
        if (!curves)
            continue;
        for (unsigned long i = 0; i < curves->GetSize(); ++i)
            delete (*curves)[i];
        delete curves;
    }
    delete m_pRayTracer;
    delete m_pGridScratch;
    delete m_pRayScratch1;
    delete m_pRayScratch2;
    delete m_pSpanMemo;
    delete m_pVertexIndex;
    delete m_pEdgeIndex;
}

// ---- silhouettes -----------------------------------------------------------------------------

namespace {

// The sign tests of an edge's two sides read only the faceuse normals at one
// point of the edge, and most edges of a view are far from every threshold.
// Where a face is a cylinder's its normal is had without the frame's
// evaluation: the radial through the surface point at the use's trim, taken
// within kRadialSlack of the frame's (a cylinder's net and its axis agree far
// closer, or the cylinder is left to the frames); a plane's is its axis, bit
// for bit the frame's. An answer is taken from them only when it stands for
// every normal within the bounds; any other edge, or any doubt, goes through
// the frames.
double const kRadialSlack = 1e-6;

// The sense of each cylinder's net against the outward radial, read from one
// evaluated normal the first time the cylinder is met in a sweep of the edges.
struct MyNetSenses {
    const GkSurface* surface[8];
    int sense[8];
    int count = 0;
    // The axis of each cylinder met, read from its placement once: every
    // radial of the sweep is taken against it.
    struct Axis {
        const GkCylinder* cylinder;
        const GkAxis2Placement* placement;
        GkVector3d origin, Z;
        double halfRadius;
        int unit;
    } axes[8];
    int axisCount = 0;
};

// One side of an edge: its normal, how far the frame's may be from it (0:
// the frame's own bits), and for a cylinder's side what places it exactly.
struct MySide {
    GkVector3d n;
    double slack = 0.0;
    const GkEdgeuse* use = nullptr;
    const GkCylinder* cylinder = nullptr;
    int sense = 0; // the net's sense with the faceuse's, 0 while unknown
};

// The unit radial of a cylinder through a point near it, 1 when well defined.
int my_radial(const GkCylinder& cylinder, const GkVector3d& S, MyNetSenses& senses, GkVector3d& r)
{
    const GkAxis2Placement* placement = cylinder.GetPosition();
    if (!placement)
        return 0;
    const MyNetSenses::Axis* axis = nullptr;
    for (int k = 0; k < senses.axisCount && !axis; ++k)
        if (senses.axes[k].cylinder == &cylinder && senses.axes[k].placement == placement)
            axis = &senses.axes[k];
    MyNetSenses::Axis fresh;
    if (!axis) {
        fresh.cylinder = &cylinder;
        fresh.placement = placement;
        fresh.Z = placement->GetZAxis();
        fresh.origin = placement->GetOrigin();
        fresh.halfRadius = 0.5 * cylinder.GetRadius();
        fresh.unit = std::fabs(fresh.Z.Length() - 1.0) < 1e-12 ? 1 : 0;
        if (senses.axisCount < 8)
            senses.axes[senses.axisCount++] = fresh;
        axis = &fresh;
    }
    GkVector3d const& Z = axis->Z;
    GkVector3d const rel = S - axis->origin;
    r = rel - rel.Dot(Z) * Z;
    double const length = r.Length();
    if (!(length > axis->halfRadius) || !axis->unit)
        return 0;
    r = r / length;
    return 1;
}

int my_known_sense(const MyNetSenses& senses, const GkSurface* surface)
{
    for (int k = 0; k < senses.count; ++k)
        if (senses.surface[k] == surface)
            return senses.sense[k];
    return 0;
}

// A use's side at the edge's point P, T the edge curve's derivative there: a
// plane's exactly, a cylinder's as the radial through P (a guess, until
// my_place_side), with the sense when known. 0 when the use is not one these
// tests answer for, or when its frame might step, fall back or fail (its
// reports would then be skipped).
int my_guess_side(const GkEdgeuse& use, const GkVector3d& P, const GkVector3d& T, MyNetSenses& senses,
                  MySide& side)
{
    if (!use.IsLoopEdgeuse())
        return 0;
    GkFace* face = use.GetFace();
    GkFaceuse* faceuse = use.GetFaceuse();
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    GkBSplineCurve* trim = use.GetUVTrimCurve();
    if (!face || !faceuse || !surface || !trim)
        return 0;
    int const flip = faceuse->GetOrientation() == 2 ? 1 : 0;
    side.use = &use;
    if (surface->IsKindOf(GK_TYPE_PLANE)) {
        GkVector3d N;
        if (!trim->GetQdNurbPointer() || surface->EvaluateNormal(GkVector2d(0.0, 0.0), 1, 1, N) != 1000)
            return 0;
        side.n = flip ? -1.0 * N : N;
        side.slack = 0.0;
    } else if (surface->IsKindOf(15013)) {
        side.cylinder = static_cast<const GkCylinder*>(surface);
        GkVector3d r;
        if (!side.cylinder->IsCylinder() || !my_radial(*side.cylinder, P, senses, r))
            return 0;
        int const sense = my_known_sense(senses, surface);
        side.sense = flip ? -sense : sense;
        side.n = side.sense < 0 ? -1.0 * r : r;
        side.slack = 1.0;
    } else {
        return 0;
    }
    // The frame's binormal n x T, far from vanishing: no step along the edge.
    return (side.n * T).LengthSquared() >= 0.25 * T.LengthSquared() ? 1 : 0;
}

// A cylinder's side placed where the frame places it: the radial through the
// surface point at the use's trim, at t; the net's sense read once.
int my_place_side(double t, MyNetSenses& senses, MySide& side)
{
    if (!side.cylinder)
        return 1;
    const GkEdgeuse& use = *side.use;
    GkFace* face = use.GetFace();
    GkBSplineCurve* trim = use.GetUVTrimCurve();
    GkVector3d q, S, r;
    if (trim->EvaluatePoint(trim->GetNaturalInterval().ClampValue(t), q) != 1000)
        return 0;
    GkVector2d const uv = face->GetUVDomain().ClampPoint2d(GkVector2d(q.x, q.y));
    if (side.cylinder->EvaluatePoint(uv, S) != 1000 || !my_radial(*side.cylinder, S, senses, r))
        return 0;
    int sense = my_known_sense(senses, side.cylinder);
    if (!sense) {
        GkVector3d N;
        if (senses.count == 8 || side.cylinder->EvaluateNormal(uv, 1, 1, N) != 1000)
            return 0;
        // The net is read against the axis once: a cylinder whose normal
        // strays from the radial by more than a sliver of the slack is left
        // to the frames.
        double const along = N.Dot(r);
        sense = along > 0.0 ? 1 : -1;
        if (!((N - sense * r).Length() <= 1e-3 * kRadialSlack))
            sense = 0;
        senses.surface[senses.count] = side.cylinder;
        senses.sense[senses.count] = sense;
        ++senses.count;
        if (!sense)
            return 0;
    }
    GkFaceuse* faceuse = use.GetFaceuse();
    side.sense = faceuse->GetOrientation() == 2 ? -sense : sense;
    side.n = side.sense < 0 ? -1.0 * r : r;
    side.slack = kRadialSlack;
    return 1;
}

// Whether a.V b.V >= 1e-6 for the frames' normals: 1 yes, 0 no, -1 not known
// from these. The frames' bits are compared as the test does.
int my_product_at_least(const MySide& one, const MySide& two, const GkVector3d& V)
{
    double const a = one.n.Dot(V), b = two.n.Dot(V);
    if (one.slack == 0.0 && two.slack == 0.0)
        return a * b >= 1e-6 ? 1 : 0;
    double const ea = one.slack, eb = two.slack;
    double low = -1.0;
    if (a > ea && b > eb)
        low = (a - ea) * (b - eb);
    else if (a < -ea && b < -eb)
        low = (-a - ea) * (-b - eb);
    return low >= 1e-6 * (1.0 + 1e-9) ? 1 : -1;
}

// The four uses of a manifold edge, the first of them; 0 otherwise.
int my_manifold_uses(const GkEdge& edge, const GkContext* context, GkEdgeuse*& first)
{
    if (edge.IsWire() || edge.IsLamina())
        return 0;
    GkEdgeuse* useBuffer[32];
    GkTA<GkEdgeuse*> edgeuses(32, useBuffer, 0);
    edgeuses.SetContext(context);
    edge.GetEdgeuses(edgeuses);
    if (edgeuses.GetSize() != 4)
        return 0;
    first = edgeuses[0];
    return first ? 1 : 0;
}

// Both sides of the edge at t for the uses one and two, guessed; 0 when not
// for these tests.
int my_guess_sides(const GkEdge& edge, double t, const GkEdgeuse& one, const GkEdgeuse& two,
                   MyNetSenses& senses, MySide& a, MySide& b)
{
    const GkCurve* curve = edge.GetCurve();
    GkVector3d values[2];
    if (!curve || curve->Evaluate(t, 1, 1, values) != 1000 || !(values[1].LengthSquared() >= 1e-16))
        return 0;
    return my_guess_side(one, values[0], values[1], senses, a) && my_guess_side(two, values[0], values[1], senses, b);
}

// Whether a guessed side's dot with V is clear of zero by margin, sign s.
int my_clearly(const MySide& side, const GkVector3d& V, int s, double margin)
{
    if (side.cylinder && !side.sense)
        return 1; // not known before it is placed
    double const a = side.n.Dot(V);
    return s > 0 ? a > margin : a < -margin;
}

// Of an edgeuse and its mate, the one whose shell bounds the infinite region;
// none when both or neither do.
GkEdgeuse* my_outer_use(GkEdgeuse* first, const GkRegion* infinite)
{
    auto inInfinite = [infinite](const GkEdgeuse* use) {
        GkShell* shell = use ? use->GetShell() : nullptr;
        return shell && shell->GetRegion() == infinite ? 1 : 0;
    };
    GkEdgeuse* mate = first->GetMate();
    int const firstOut = inInfinite(first), mateOut = inInfinite(mate);
    if (firstOut == mateOut)
        return nullptr;
    return firstOut ? first : mate;
}

// IsBackFacingEdge's answer where its sides settle it beyond doubt: 1 or 0,
// -1 when the frames must decide.
int my_surely_back_facing(GkEdge& edge, GkEdgeuse* first, const GkRegion* infinite, const GkVector3d& V,
                          MyNetSenses& senses)
{
    GkEdgeuse* kept = my_outer_use(first, infinite);
    if (!kept)
        return 0;
    GkEdgeuse* radial = kept->GetRadial();
    if (!radial)
        return -1;
    double const t = edge.GetInterval().Evaluate(0.5);
    MySide one, two;
    if (!my_guess_sides(edge, t, *kept, *radial, senses, one, two))
        return -1;
    int const s = one.n.Dot(V) > 0.0 ? 1 : -1;
    if (!my_clearly(one, V, s, 2e-3) || !my_clearly(two, V, s, 2e-3))
        return -1;
    if (!my_place_side(t, senses, one) || !my_place_side(t, senses, two))
        return -1;
    double const a = one.n.Dot(V), b = two.n.Dot(V);
    if (a < -one.slack && b < -two.slack)
        return 1;
    if (a < 0.0 && b < 0.0)
        return -1;
    return my_product_at_least(one, two, V) == 1 ? 0 : -1;
}

// A loop use of a plane's face whose frame reads no trim curve: its
// faceuse normal, exactly as the frame gives it; 0 for any other use.
int my_plane_side(const GkEdgeuse* use, GkVector3d& normal)
{
    if (!use || !use->IsLoopEdgeuse())
        return 0;
    GkFace* face = use->GetFace();
    GkFaceuse* faceuse = use->GetFaceuse();
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    GkBSplineCurve* trim = use->GetUVTrimCurve();
    if (!face || !faceuse || !surface || !trim || !surface->IsKindOf(GK_TYPE_PLANE) || !trim->GetQdNurbPointer())
        return 0;
    GkVector3d N;
    if (surface->EvaluateNormal(GkVector2d(0.0, 0.0), 1, 1, N) != 1000)
        return 0;
    normal = faceuse->GetOrientation() == 2 ? -1.0 * N : N;
    return 1;
}

// The binormal and tangent of a use with normal N from the edge curve's
// derivative D, as the edgeuse frame works them out from N, bit for bit:
// the tangent D in the use's sense, the binormal N x T made unit. 0 where
// the frame would go another way (a binormal near vanishing).
int my_use_binormal(const GkEdgeuse& use, const GkVector3d& N, const GkVector3d& D, GkVector3d& binormal,
                      GkVector3d& tangent)
{
    GkVector3d const T = use.GetOrientation() == 2 ? -1.0 * D : D;
    GkVector3d B = N * T;
    if (!(B.LengthSquared() >= 1e-20) || B.Unitize() != 1000)
        return 0;
    binormal = B;
    tangent = T;
    return 1;
}

// The frames of two uses of an edge between two planes at t, as the
// edgeuse frames give them, bit for bit, with the first use's tangent: the
// planes' normals and the edge's direction. 0 when either use is of another
// face, or where the frames would go another way (a derivative borrowed
// from nearby, a failure and its report): those ask the frames.
int my_plane_frames(const GkEdge& edge, double t, const GkEdgeuse* one, const GkEdgeuse* two, GkVector3d& b1,
                    GkVector3d& b2, GkVector3d& tangent, GkVector3d& n1, GkVector3d& n2)
{
    if (!my_plane_side(one, n1) || !my_plane_side(two, n2))
        return 0;
    const GkCurve* curve = edge.GetCurve();
    GkVector3d values[2], unused;
    if (!curve || curve->Evaluate(t, 1, 1, values) != 1000 || values[1].LengthSquared() < 1e-24)
        return 0;
    return my_use_binormal(*one, n1, values[1], b1, tangent) && my_use_binormal(*two, n2, values[1], b2, unused);
}

// Whether either face of a manifold edge's first use and its radial is a
// cylinder's: the edges the sign tests settle before the frames.
int my_meets_cylinder(const GkEdgeuse* first)
{
    const GkEdgeuse* uses[2] = {first, first ? first->GetRadial() : nullptr};
    for (const GkEdgeuse* use : uses) {
        GkFace* face = use ? use->GetFace() : nullptr;
        GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (surface && surface->IsKindOf(15013))
            return 1;
    }
    return 0;
}

// Room left for the sides' slack in the angles of the outline test, far
// above the slack's effect on a binormal: in the sector's angles, and in
// the angle under which w runs along a side.
double const kAngleRoom = 1e-3;
double const kAlongRoom = 1e-4;

// The product a b of two sides' dots with V, bounded: 1 when it is surely
// at least 1e-6, 0 surely below, -1 not known. The frames' bits are
// compared as the test does.
int my_product_side(const MySide& one, const MySide& two, const GkVector3d& V)
{
    double const a = one.n.Dot(V), b = two.n.Dot(V);
    if (one.slack == 0.0 && two.slack == 0.0)
        return a * b >= 1e-6 ? 1 : 0;
    if (my_product_at_least(one, two, V) == 1)
        return 1;
    double const ea = one.slack, eb = two.slack;
    double high = -1e300;
    for (double x : {a - ea, a + ea})
        for (double y : {b - eb, b + eb})
            high = std::fmax(high, x * y);
    return high < 1e-6 * (1.0 - 1e-9) ? 0 : -1;
}

// w.IsInsideSector(a, b, c) for a, b, c each within slack of the true ones
// (zero: the true ones): 1 or 0 when that answer stands for every one of
// them, -1 when w or c lies too near a bound of the sector to tell.
int my_sure_sector(const GkVector3d& w, const GkVector3d& a, const GkVector3d& b, const GkVector3d& c, int exact)
{
    if (exact)
        return w.IsInsideSector(a, b, c) ? 1 : 0;
    GkVector3d ua(a), ub(b), uc(c), ut(w);
    if (ua.LengthSquared() < 0.25 || ub.LengthSquared() < 0.25 || uc.LengthSquared() < 0.25 ||
        ut.LengthSquared() < 1e-20 || ua.Unitize() != 1000 || ub.Unitize() != 1000 || uc.Unitize() != 1000 ||
        ut.Unitize() != 1000)
        return -1;
    GkVector3d const n = ua * ub;
    // Start and middle well apart, the end well in their plane: the sector
    // is told by the angles, each well clear of its bounds.
    if (!(n.LengthSquared() > 0.25) || !(std::fabs(n.Dot(uc)) < std::cos(1.3962634015954636) - kAngleRoom))
        return -1;
    double aC = 0.0, aT = 0.0;
    if (n.CCWAngleBetween(ua, uc, aC) != 1000 || n.CCWAngleBetween(ua, ut, aT) != 1000)
        return -1;
    double const turn = 6.283185307179586;
    if (aC < 0.0)
        aC += turn;
    if (aT < 0.0)
        aT += turn;
    if (!(aC > kAngleRoom && aC < turn - kAngleRoom && aT > kAngleRoom && aT < turn - kAngleRoom &&
          std::fabs(aT - aC) > kAngleRoom))
        return -1;
    return w.IsInsideSector(a, b, c) ? 1 : 0;
}

// my_is_silhouette_edge's answer for a manifold edge when its sides settle
// it beyond doubt: 1 with the answer, 0 when the frames must decide. The
// steps are the test's own, each taken only where it stands for every
// normal within the sides' slack.
int my_sure_silhouette(GkEdge& edge, GkEdgeuse* first, const GkVector3d& V, MyNetSenses& senses, int& answer)
{
    GkEdgeuse* radial = first->GetRadial();
    if (!radial)
        return 0;
    double const t = edge.GetInterval().Evaluate(0.5123);
    const GkCurve* curve = edge.GetCurve();
    GkVector3d values[2];
    if (!curve || curve->Evaluate(t, 1, 1, values) != 1000 || !(values[1].LengthSquared() >= 1e-16))
        return 0;
    GkVector3d const& D = values[1];
    MySide one, two;
    if (!my_guess_side(*first, values[0], D, senses, one) || !my_guess_side(*radial, values[0], D, senses, two) ||
        !my_place_side(t, senses, one) || !my_place_side(t, senses, two))
        return 0;
    int const product = my_product_side(one, two, V);
    if (product < 0)
        return 0;
    answer = 0;
    if (product == 1)
        return 1;
    int const void1 = my_region_is_void(first);
    int const void2 = my_region_is_void(first->GetMate());
    if (void1 == void2) {
        answer = 1;
        return 1;
    }
    GkVector3d b1, b2, tangent, unused;
    if (!my_use_binormal(*first, one.n, D, b1, tangent) || !my_use_binormal(*radial, two.n, D, b2, unused))
        return 0;
    GkVector3d const w = (tangent * V) * tangent;
    if (w.LengthSquared() < 1e-24)
        return 1;
    GkVector3d const n1 = void1 ? -1.0 * one.n : one.n;
    // Along a side, or nearly: an outline.
    double const along = 0.00017453292519943296;
    struct Side {
        const GkVector3d* b;
        double slack;
    } const sides[2] = {{&b1, one.slack}, {&b2, two.slack}};
    int unsure = 0;
    for (Side const& side : sides) {
        double angle = 0.0;
        if (w.AngleBetween(*side.b, angle) != 1000)
            return 0;
        if (side.slack == 0.0 ? angle < along : angle < along - kAlongRoom) {
            if (!unsure) {
                answer = 1;
                return 1;
            }
            return 0;
        }
        if (side.slack != 0.0 && !(angle > along + kAlongRoom))
            unsure = 1;
    }
    if (unsure)
        return 0;
    int const inside = my_sure_sector(w, b1, n1, b2, one.slack == 0.0 && two.slack == 0.0);
    if (inside < 0)
        return 0;
    answer = inside ? 0 : 1;
    return 1;
}

} // namespace

namespace {

// my_is_silhouette_edge's test of a manifold edge from its first use e1 (of
// its four), V the view direction.
long my_silhouette_from_use(GkEdge* edge, GkEdgeuse* e1, const GkVector3d& V, int& answer)
{
    GkEdgeuse* e2 = e1->GetRadial();
    double const t = edge->GetInterval().Evaluate(0.5123);
    GkVector3d point, b1, b2, tangent, n1, n2;
    long status = 1000;
    // Between two planes the frames are the planes' normals and the edge's
    // direction; otherwise both uses are of this edge: its curve is evaluated
    // once for the two.
    if (!my_plane_frames(*edge, t, e1, e2, b1, b2, tangent, n1, n2)) {
        gkeu_EdgePointKeep keep;
        status = gkeu_EvaluateBinormalKeep(*e1, t, 0, keep, point, b1, &tangent, &n1);
        if (status != 1000)
            MY_FAIL(status);
        status = e2 ? gkeu_EvaluateBinormalKept(*e2, t, 0, keep, point, b2, nullptr, &n2) : 1006;
        if (status != 1000)
            MY_FAIL(status);
    }

    if (n1.Dot(V) * n2.Dot(V) >= 1e-6)
        return 1000;
    int const void1 = my_region_is_void(e1);
    int const void2 = my_region_is_void(e1->GetMate());
    if (void1 == void2) {
        answer = 1;
        return 1000;
    }
    GkVector3d const w = (tangent * V) * tangent;
    if (w.LengthSquared() < 1e-24)
        return 1000;
    if (void1)
        n1 = -1.0 * n1;
    GkVector3d const* sides[2] = {&b1, &b2};
    for (GkVector3d const* b : sides) {
        double angle = 0.0;
        status = w.AngleBetween(*b, angle);
        if (status != 1000)
            return MY_FAIL(status);
        if (angle < 0.00017453292519943296) {
            answer = 1;
            return 1000;
        }
    }
    answer = w.IsInsideSector(b1, n1, b2) ? 0 : 1;
    return 1000;
}

// IsBackFacingEdge's test of a manifold edge from its first use (of its
// four), V the view direction.
int my_back_facing_from_use(GkEdge* edge, GkEdgeuse* first, const GkRegion* infinite, const GkVector3d& V)
{
    GkEdgeuse* kept = my_outer_use(first, infinite);
    if (!kept)
        return 0;
    GkEdgeuse* radial = kept->GetRadial();
    double const t = edge->GetInterval().Evaluate(0.5);
    GkVector3d point, b1, b2, tangent, n1, n2;
    if (!my_plane_frames(*edge, t, kept, radial, b1, b2, tangent, n1, n2)) {
        gkeu_EdgePointKeep keep;
        long status = gkeu_EvaluateBinormalKeep(*kept, t, 0, keep, point, b1, &tangent, &n1);
        if (status != 1000)
            MY_FAIL(status);
        status = radial ? gkeu_EvaluateBinormalKept(*radial, t, 0, keep, point, b2, nullptr, &n2) : 1006;
        if (status != 1000)
            MY_FAIL(status);
    }
    double const d1 = n1.Dot(V), d2 = n2.Dot(V);
    if (d1 < 0.0 && d2 < 0.0)
        return 1;
    if (d1 * d2 < 1e-6) {
        GkVector3d const w = (tangent * V) * tangent;
        n1 = -1.0 * n1;
        if (w.LengthSquared() < 1e-24)
            return 0;
        return w.IsInsideSector(b1, n1, b2) ? 1 : 0;
    }
    return 0;
}

} // namespace

long GkHCR::my_is_silhouette_edge(GkEdge* edge, int& answer)
{
    answer = 0;
    if (my_contains(m_pSilhouetteEdges, edge) || edge->IsWire())
        return 1000;
    if (edge->IsLamina()) {
        answer = 1;
        return 1000;
    }
    // Asked of every edge: its few edgeuses are collected on the stack.
    GkEdgeuse* useBuffer[32];
    GkTA<GkEdgeuse*> edgeuses(32, useBuffer, 0);
    edgeuses.SetContext(m_pContext);
    edge->GetEdgeuses(edgeuses);
    if (edgeuses.GetSize() != 4) {
        answer = 1;
        return 1000;
    }
    return my_silhouette_from_use(edge, edgeuses[0], m_vViewDirection, answer);
}

int GkHCR::IsSilhouetteEdge(GkEdge* edge)
{
    int answer = 0;
    if (!edge || my_is_silhouette_edge(edge, answer) != 1000)
        return 0;
    return answer;
}

int GkHCR::IsBackFacingEdge(GkEdge* edge)
{
    if (!edge || !m_pViewBrep || my_contains(m_pSilhouetteEdges, edge) || edge->IsWire() || edge->IsLamina())
        return 0;
    // Asked of every edge: its few edgeuses are collected on the stack.
    GkEdgeuse* useBuffer[32];
    GkTA<GkEdgeuse*> edgeuses(32, useBuffer, 0);
    edgeuses.SetContext(m_pContext);
    edge->GetEdgeuses(edgeuses);
    if (edgeuses.GetSize() != 4)
        return 0;
    return my_back_facing_from_use(edge, edgeuses[0], m_pViewBrep->GetInfiniteRegion(), m_vViewDirection);
}

int GkHCR::IsFrontFacingFace(GkFace* face)
{
    if (!face)
        return 1;
    GkTA<GkEdge*> edges(*m_pContext);
    face->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (IsBackFacingEdge(edges[i]))
            return 0;
    return 1;
}

namespace {

// my_is_concave_silhouette's answer for an outline ruling of a cylinder
// (not along the view) whose net's normal has the sense given against the
// outward radial: the curvature the test reads, of the section along the
// view at a point of the ruling, is the circle's own (the ruling's is 0)
// times the square of the view's part across the axis, which is never small
// there. It has the circle's sign: below 0 where the net's normal points
// away from the axis, above where it points to it. 0 for an edge not of
// the cylinder's faces, which the test is left to.
int my_concave_ruling(GkEdge* edge, const GkSurface* cylinder, int netSense, int& answer)
{
    GkEdgeuse* use = edge->GetPrimaryEdgeuse();
    GkFace* face = use ? use->GetFace() : nullptr;
    if (!face || face->GetSurface() != cylinder)
        return 0;
    GkFaceuse *up = nullptr, *other = nullptr;
    face->GetFaceuses(up, other);
    int const upVoid = my_shell_region_is_void(up), otherVoid = my_shell_region_is_void(other);
    if (netSense > 0)
        answer = !upVoid && otherVoid ? 1 : 0;
    else
        answer = !otherVoid && upVoid ? 1 : 0;
    return 1;
}

} // namespace

long GkHCR::my_is_concave_silhouette(GkEdge* edge, int& answer)
{
    answer = 0;
    GkEdgeuse* use = edge->GetPrimaryEdgeuse();
    GkFace* face = use ? use->GetFace() : nullptr;
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        return MY_FAIL(1006);
    GkVector3d uvPoint;
    long status = use->NormalizedEvaluate(0.5, 1, uvPoint, nullptr);
    if (status != 1000)
        return MY_FAIL(status);
    GkVector3d section, normal;
    double k = 0.0;
    status = surface->EvaluateNormalSection(GkVector2d(uvPoint.x, uvPoint.y), 1, 1, m_vViewDirection, section, k,
                                            normal);
    if (status != 1000)
        return MY_FAIL(status);
    GkFaceuse *up = nullptr, *other = nullptr;
    face->GetFaceuses(up, other);
    int const upVoid = my_shell_region_is_void(up), otherVoid = my_shell_region_is_void(other);
    if (k < 0.0)
        answer = !upVoid && otherVoid ? 1 : 0;
    else
        answer = !otherVoid && upVoid ? 1 : 0;
    return 1000;
}

int GkHCR::IsConcaveSilhouette(GkEdge* edge)
{
    int answer = 0;
    if (!edge || my_is_concave_silhouette(edge, answer) != 1000)
        return 0;
    return answer;
}

void GkHCR::my_register_silhouette_edge(GkEdge* edge)
{
    delete m_pVertexIndex;
    delete m_pEdgeIndex;
    m_pVertexIndex = m_pEdgeIndex = nullptr;
    m_ulTreeQuestions = 0;
    m_pSilhouetteEdges->SetAt(edge, edge);
    GkExtent3d box;
    if (GkCurve* curve = edge->GetCurve()) {
        long const status = curve->CalculateBoundingBox(edge->GetInterval(), &box, nullptr);
        if (status != 1000)
            MY_FAIL(status);
    }
    long status = m_pEdgeTree ? m_pEdgeTree->AddToSpatialTree(box, edge, 0) : 1006;
    if (status != 1000)
        MY_FAIL(status);
    GkVertex* vertexBuffer[8];
    GkTA<GkVertex*> vertices(8, vertexBuffer, 0);
    vertices.SetContext(m_pContext);
    edge->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = vertices[i];
        if (my_contains(m_pSilhouetteVertices, vertex))
            continue;
        m_pSilhouetteVertices->SetAt(vertex, vertex);
        status = m_pVertexTree ? m_pVertexTree->AddToSpatialTree(GkExtent3d(vertex->GetPoint()), vertex, 0) : 1006;
        if (status != 1000)
            MY_FAIL(status);
    }
}

long GkHCR::ComputeSilhouettes()
{
    if (m_lSetUpStatus != 1000)
        return m_lSetUpStatus;
    GkContext const& context = *m_pContext;
    GkTA<GkSurface*> surfaces(context);
    m_pViewBrep->GetSurfaces(surfaces);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        GkSurface* surface = surfaces[i];
        if (!surface)
            return MY_FAIL(1006);
        if (surface->IsKindOf(15011))
            continue;
        GkObject* owner = surface->GetOwner();
        GkFace* face = owner && owner->IsKindOf(GK_TYPE_FACE) ? static_cast<GkFace*>(owner) : nullptr;
        if (!face)
            return MY_FAIL(1006);
        double const tolerance = std::fmin(m_dTolerance, m_dDepthTolerance / 100.0);
        GkTA<GkCurve*> curves(context), uvCurves(context);
        auto freeCurves = [&]() {
            for (unsigned long j = 0; j < curves.GetSize(); ++j)
                delete curves[j];
            for (unsigned long j = 0; j < uvCurves.GetSize(); ++j)
                delete uvCurves[j];
        };
        long status = 1000;
        int netSense = 0;
        if (!my_cylinder_silhouettes(context, *surface, face->GetUVDomain(), m_vViewDirection, curves, uvCurves,
                                     netSense)) {
            netSense = 0;
            status = surface->CreateSilhouetteCurves(context, face->GetUVDomain(), m_vViewDirection, 0, &tolerance,
                                                     &m_dAngleTolerance, &curves, &uvCurves);
        }
        if (status != 1000) {
            freeCurves();
            return MY_FAIL(status);
        }
        GkTA<GkBSplineCurve*> splines(context);
        for (unsigned long j = 0; j < uvCurves.GetSize(); ++j)
            splines.Add(uvCurves[j] && uvCurves[j]->IsKindOf(14033) ? static_cast<GkBSplineCurve*>(uvCurves[j])
                                                                     : nullptr);
        // One curve at a time: each imprint may split the face, and a call
        // classifies all its curves against the surface's owner as it was
        // when the call began, so a second outline line lying on the piece
        // split off would be turned away. Each call finds the owner anew
        // (the composite of the pieces once the face is split).
        GkTA<GkFace*> newFaces(context);
        GkTA<GkEdge*> newEdges(context);
        for (unsigned long j = 0; j < curves.GetSize() && status == 1000; ++j) {
            GkTA<GkCurve*> one(context);
            GkTA<GkBSplineCurve*> oneSpline(context);
            one.Add(curves[j]);
            oneSpline.Add(j < splines.GetSize() ? splines[j] : nullptr);
            GkTA<GkFace*> made(context);
            GkTA<GkEdge*> on(context);
            status = m_pViewBrep->MergeCurvesOnSurface(*surface, m_dTolerance, one, &oneSpline, made, on, 1);
            newFaces.Append(made);
            newEdges.Append(on);
        }
        freeCurves();
        if (status != 1000)
            return MY_FAIL(status);
        for (unsigned long j = 0; j < newEdges.GetSize(); ++j) {
            GkEdge* edge = newEdges[j];
            GkTA<GkFace*> faces(context);
            edge->GetFaces(faces);
            if (faces.GetSize() != 2 || !faces[0] || !faces[1] ||
                faces[0]->GetSurface() != faces[1]->GetSurface())
                continue;
            int concave = 0;
            if (!netSense || !my_concave_ruling(edge, surface, netSense, concave)) {
                status = my_is_concave_silhouette(edge, concave);
                if (status != 1000)
                    return MY_FAIL(status);
            }
            if (concave)
                m_pBackFacingEdges->SetAt(edge, edge);
            else
                my_register_silhouette_edge(edge);
        }
    }

    GkTA<GkEdge*> edges(context);
    long status = m_pViewBrep->GetEdges(edges);
    if (status != 1000)
        return MY_FAIL(status);
    MyNetSenses senses;
    GkRegion const* infinite = m_pViewBrep->GetInfiniteRegion();
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        GkEdgeuse* first = nullptr;
        // An edge of four uses not yet a silhouette is tested from its first
        // use, collected once here for every test below.
        int const four = edge && !my_contains(m_pSilhouetteEdges, edge) && my_manifold_uses(*edge, m_pContext, first);
        int const manifold = four && my_meets_cylinder(first);
        int silhouette = 0;
        if (!manifold || !my_sure_silhouette(*edge, first, m_vViewDirection, senses, silhouette)) {
            silhouette = 0;
            status = four ? my_silhouette_from_use(edge, first, m_vViewDirection, silhouette)
                          : my_is_silhouette_edge(edge, silhouette);
            if (status != 1000)
                return MY_FAIL(status);
        }
        if (silhouette) {
            my_register_silhouette_edge(edge);
            continue;
        }
        int back = manifold ? my_surely_back_facing(*edge, first, infinite, m_vViewDirection, senses) : -1;
        if (back < 0)
            back = four ? my_back_facing_from_use(edge, first, infinite, m_vViewDirection) : IsBackFacingEdge(edge);
        if (back)
            m_pBackFacingEdges->SetAt(edge, edge);
    }
    return 1000;
}

// ---- visibility ---------------------------------------------------------------------------------

int GkHCR::IsPointVisible(GkVector3d& point)
{
    if (m_lRayTracerStatus != 1000)
        return 1;
    if (!m_pRayTracer) {
        GkContext const& context = *m_pContext;
        GkTA<GkBrep*> breps(context);
        breps.Add(m_pViewBrep);
        GkTA<GkPolyBrep*> polyBreps(context);
        GkRayTracer* tracer = nullptr;
        // Only whether a ray hits is asked here: each face is prepared for
        // the rays when the first that can reach it comes.
        long const status = GkRayTracer::CreateRayTracer(context, breps, polyBreps, GkVector3d(0.0, 0.0, -1.0),
                                                         (int)m_lRayTracerKind, tracer, 1);
        // Without a whole tracer no ray can hide anything: the point is drawn.
        if (status != 1000 || !tracer) {
            delete tracer;
            m_lRayTracerStatus = MY_FAIL(status != 1000 ? status : 1006);
            return 1;
        }
        m_pRayTracer = tracer;
        m_pGridScratch = new (context) GkSArray<GkGridElement*>(context);
        m_pRayScratch1 = new (context) GkTA<double>(context);
        m_pRayScratch2 = new (context) GkTA<double>(context);
    }
    GkVector3d p = point;
    p.z += m_dDepthTolerance;
    double const length = 2.0 * (m_vModelBox.GetMax().z - m_vModelBox.GetMin().z);
    GkVector3d const start(p.x, p.y, p.z + length);
    int hit = 0;
    GkSolution solution;
    long const status = m_pRayTracer->FireRay(start, GkVector3d(0.0, 0.0, -1.0), length, hit, solution,
                                              *m_pGridScratch, *m_pRayScratch1, *m_pRayScratch2);
    ++s_lRayCount;
    if (status != 1000) {
        MY_FAIL(1001);
        return 1;
    }
    // A face that could not be prepared hides nothing: the removal is not
    // finished.
    if (m_pRayTracer->GetPreparationStatus() != 1000 && m_lRayTracerStatus == 1000)
        m_lRayTracerStatus = MY_FAIL(m_pRayTracer->GetPreparationStatus());
    return hit ? 0 : 1;
}

namespace {

// Whether a spatial tree files at most the given number of entries, counted
// down from its top and given up at the first past them (a node of another
// kind, or a tree too deep for the walk's room, counts as too many).
int my_tree_of_few(const GkTree& tree, unsigned long few)
{
    long const listNode = 8; // a node whose object heads its entry chain
    const GkTreeNode* stack[64];
    std::size_t depth = 0;
    unsigned long count = 0;
    if (const GkTreeNode* top = tree.GetTopNode())
        stack[depth++] = top;
    while (depth) {
        const GkTreeNode* node = stack[--depth];
        if (node->m_lKind != listNode)
            return 0;
        for (const GkObjectList* e = static_cast<const GkObjectList*>(node->m_pObject); e; e = e->m_pNext)
            if (++count > few)
                return 0;
        for (const GkTreeNode* child : {node->m_pChild1, node->m_pChild2}) {
            if (!child)
                continue;
            if (depth == 64)
                return 0;
            stack[depth++] = child;
        }
    }
    return 1;
}

} // namespace

// The two trees' answers to one box question: from the trees themselves for
// the first questions after a change, from the indexes once enough have
// been asked to repay making them (a walk of each whole tree), and from the
// trees again for a box the cells cannot place. Trees of few entries are
// listed at the first question instead: testing each entry costs less than
// a walk down to it.
long GkHCR::my_objects_in_box(const GkExtent3d& box, GkTA<GkObject*>& vertices, GkTA<GkObject*>& edges)
{
    if (!m_pVertexTree || !m_pEdgeTree)
        return 1006;
    int const finite = std::isfinite(box.m_vMin.x) && std::isfinite(box.m_vMin.y) && std::isfinite(box.m_vMax.x) &&
                       std::isfinite(box.m_vMax.y);
    if (!m_pVertexIndex && finite) {
        unsigned long const asked = ++m_ulTreeQuestions;
        int const few = asked == 1 && my_tree_of_few(*m_pVertexTree, 32) && my_tree_of_few(*m_pEdgeTree, 32);
        if (few || asked > 64) {
            MyCandidateIndex* made[2] = {nullptr, nullptr};
            int ready[2] = {0, 0};
            long status = 1000;
            try {
                made[0] = new MyCandidateIndex;
                made[1] = new MyCandidateIndex;
                status = few ? made[0]->BuildFew(m_pContext, *m_pVertexTree, ready[0])
                             : made[0]->Build(m_pContext, *m_pVertexTree, ready[0]);
                if (status == 1000)
                    status = few ? made[1]->BuildFew(m_pContext, *m_pEdgeTree, ready[1])
                                 : made[1]->Build(m_pContext, *m_pEdgeTree, ready[1]);
            } catch (std::bad_alloc const&) {
                ready[0] = ready[1] = 0;
            }
            if (status == 1000 && ready[0] && ready[1]) {
                m_pVertexIndex = made[0];
                m_pEdgeIndex = made[1];
            } else {
                // The trees answer on their own; another try only after as
                // many questions again (the lists are not tried again).
                delete made[0];
                delete made[1];
                if (!few)
                    m_ulTreeQuestions = 1;
            }
        }
    }
    if (m_pVertexIndex) {
        if (m_pVertexIndex->flat) {
            m_pVertexIndex->AskFew(box, vertices);
            m_pEdgeIndex->AskFew(box, edges);
            return 1000;
        }
        if (finite) {
            m_pVertexIndex->Ask(box, vertices);
            m_pEdgeIndex->Ask(box, edges);
            return 1000;
        }
    }
    long const status = m_pVertexTree->GetObjectsInBox(box, vertices);
    return status == 1000 ? m_pEdgeTree->GetObjectsInBox(box, edges) : status;
}

long GkHCR::IntersectCurveWithSilhouettes(GkCurveClass& curveClass)
{
    const GkCurve* curve = curveClass.GetCurve();
    if (!curve)
        return MY_FAIL(1006);
    GkExtent1d const interval = curveClass.GetInterval();
    double const tol = curveClass.GetTolerance();
    GkExtent3d box;
    long status = curve->CalculateBoundingBox(interval, &box, nullptr);
    if (status != 1000)
        return MY_FAIL(status);
    box.AddPoint3d(GkVector3d(box.GetMax().x, box.GetMax().y, m_vModelBox.GetMax().z));
    box.ExpandAbsolute(2.0 * tol);

    // Every edge asks: the candidates are collected on the stack as far as
    // they fit.
    GkObject* vertexBuffer[64];
    GkObject* edgeBuffer[64];
    GkTA<GkObject*> vertices(64, vertexBuffer, 0), edges(64, edgeBuffer, 0);
    vertices.SetContext(m_pContext);
    edges.SetContext(m_pContext);
    status = my_objects_in_box(box, vertices, edges);
    if (status != 1000)
        return MY_FAIL(status);

    GkVector3d const& V = m_vViewDirection;
    MyStraightSpan const span = my_straight_span(*curve, interval, V);
    // A curved silhouette edge cut in turn is one of its own candidates: its
    // arc and hull are those measured when it was met as another's
    // silhouette, or are measured once here for every edge that meets it
    // later. The same curve over the same interval (to the bit) measures the
    // same. A straight span is measured afresh: that costs less than finding
    // its edge among the candidates.
    MyArcMemo localArc;
    MyArcMemo* ownArc = &localArc;
    MyHull localHull;
    const MyHull* ownHull = nullptr;
    const GkEdge* ownEdge = nullptr;
    if (!span.straight) {
        for (unsigned long i = 0; i < edges.GetSize() && !ownEdge; ++i) {
            const GkEdge* edge = static_cast<const GkEdge*>(edges[i]);
            if (edge->GetCurve() != curve)
                continue;
            GkExtent1d const edgeInterval = edge->GetInterval();
            double const ends[2] = {edgeInterval.GetMin(), edgeInterval.GetMax()};
            double const mine[2] = {interval.GetMin(), interval.GetMax()};
            if (std::memcmp(ends, mine, sizeof ends) == 0)
                ownEdge = edge;
        }
        if (ownEdge) {
            if (!m_pSpanMemo)
                m_pSpanMemo = new MySpanMemo;
            if (curve->GetDegree() == 2)
                ownArc = &m_pSpanMemo->Arc(ownEdge, *curve, interval);
        }
    }
    MyArcMemo& arcMemo = *ownArc;
    // Read once, when a straight silhouette first asks for it.
    auto hullOfOwn = [&]() -> const MyHull& {
        if (!ownHull) {
            if (ownEdge) {
                ownHull = &m_pSpanMemo->Hull(ownEdge, *curve, interval);
            } else {
                my_hull_points(*curve, interval, localHull);
                ownHull = &localHull;
            }
        }
        return *ownHull;
    };
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = static_cast<GkVertex*>(vertices[i]);
        GkVector3d const P = vertex->GetPoint();
        double const reach = tol + vertex->GetTolerance();
        auto cut = [&](const GkSolution& solution) -> long {
            double const t = solution.m_sStart.m_dParameters[0];
            GkVector3d c;
            long const evaluated = my_point_of_span(*curve, span, t, c);
            if (evaluated != 1000)
                return MY_FAIL(evaluated);
            if (c.z > P.z + m_dDepthTolerance)
                return 1000;
            GkPointClass pc;
            pc.SetPointClass(104);
            pc.SetObject(vertex);
            pc.SetDeviation(solution.m_sStart.m_dValue);
            if (interval.ContainsValue(t)) {
                int inserted = 0;
                long const done = curveClass.InsertPointClass(pc, t, 1e20, inserted);
                if (done != 1000)
                    return MY_FAIL(done);
            }
            return 1000;
        };
        // Most vertices a straight edge meets here are its own ends or lie
        // well off it across the view; the solver would only confirm either,
        // and those are settled without a solution array (clearing its
        // records was most of what such a vertex cost).
        GkSolution single;
        int written = 0;
        if (span.straight ? my_straight_point_solve(span, P, V, reach, single, written)
                          : my_arc_piece(*curve, interval, V, arcMemo) &&
                                my_arc_point_solve(arcMemo, interval, P, V, reach, single, written)) {
            if (written && (status = cut(single)) != 1000)
                return status;
            continue;
        }
        // The records are made only for the solver: most edges never need
        // them, and making sixteen cost more than settling a vertex.
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        double const start = 0.0;
        status = curve->GlobalPointSolve(interval, 13, P, reach, &start, &V, 1, solutions);
        if (status != 1000)
            return MY_FAIL(status);
        for (unsigned long s = 0; s < solutions.GetSize(); ++s)
            if ((status = cut(solutions[s])) != 1000)
                return status;
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = static_cast<GkEdge*>(edges[i]);
        const GkCurve* other = edge->GetCurve();
        if (!other || other == curve)
            continue;
        GkExtent1d const otherInterval = edge->GetInterval();
        double const reach = tol + edge->GetTolerance();
        // Most silhouette edges a straight edge meets here stay apart from
        // it across the view or share one of its ends, and most curved ones
        // keep their whole control polygon clear of it; the solver would
        // only confirm that. Those kept apart have no solution and are
        // passed by before a solution array is made.
        if (!m_pSpanMemo)
            m_pSpanMemo = new MySpanMemo;
        MyStraightSpan const& second = m_pSpanMemo->Get(edge, *other, otherInterval, V);
        if (span.straight && second.straight ? my_segments_apart(span, second, V, reach)
            : span.straight ? my_hull_clear_of_span(m_pSpanMemo->Hull(edge, *other, otherInterval), span, V, reach)
            : second.straight ? my_hull_clear_of_span(hullOfOwn(), second, V, reach)
                              : 0)
            continue;
        auto cut = [&](const GkSolution& solution) -> long {
            GkSolutionEnd const* ends[2] = {&solution.m_sStart, &solution.m_sEnd};
            int const count = solution.m_lType == GK_ST_RANGE_OF_VALUES ? 2 : 1;
            for (int e = 0; e < count; ++e) {
                double const t = ends[e]->m_dParameters[0];
                double const u = ends[e]->m_dParameters[1];
                GkVector3d c, q;
                long evaluated = my_point_of_span(*curve, span, t, c);
                if (evaluated == 1000)
                    evaluated = my_point_of_span(*other, second, u, q);
                if (evaluated != 1000)
                    return MY_FAIL(evaluated);
                if (!(q.z + m_dDepthTolerance > c.z))
                    continue;
                GkPointClass pc;
                pc.SetPointClass(103);
                pc.SetObject(edge);
                pc.SetDeviation(ends[e]->m_dValue);
                pc.SetTParam(u);
                if (interval.ContainsValue(t)) {
                    int inserted = 0;
                    long const done = curveClass.InsertPointClass(pc, t, 1e20, inserted);
                    if (done != 1000)
                        return MY_FAIL(done);
                }
            }
            return 1000;
        };
        // Two straight spans meeting at a shared end, a straight span
        // running off an arc's end and an outline ruling touching its rim:
        // that crossing alone, without a solution array.
        GkSolution single;
        int written = 0;
        int settled = 0;
        if (span.straight && second.straight) {
            settled = my_straight_curve_solve(span, second, V, reach, single, written);
        } else if (span.straight) {
            settled = written = other->GetDegree() == 2 &&
                                my_straight_arc_end_solve(span, *other, otherInterval,
                                                          m_pSpanMemo->Arc(edge, *other, otherInterval), V, reach,
                                                          single);
        } else if (second.straight) {
            settled = written = my_tangent_arc_end_solve(*curve, interval, second, V, reach, arcMemo, single);
        }
        if (settled) {
            if (written && (status = cut(single)) != 1000)
                return status;
            continue;
        }
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        status = curve->GlobalCurveSolve(interval, *other, otherInterval, 15, reach, nullptr, &V, 1, solutions);
        if (status != 1000)
            return MY_FAIL(status);
        for (unsigned long s = 0; s < solutions.GetSize(); ++s)
            if ((status = cut(solutions[s])) != 1000)
                return status;
    }
    return 1000;
}

long GkHCR::ComputeCurveVisibility(GkCurveClass& curveClass, unsigned long startState, unsigned long endState)
{
    long status = IntersectCurveWithSilhouettes(curveClass);
    if (status != 1000)
        return MY_FAIL(status);
    const GkCurve* curve = curveClass.GetCurve();
    unsigned long const n = curveClass.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        GkCurveInterval& piece = curveClass[i];
        double const a = piece.m_sExtent.GetMin(), b = piece.m_sExtent.GetMax();
        if (std::fabs(a - b) < 1e-12 * (std::fabs(a) + 1.0))
            continue;
        int visible = 0;
        if (i == 0 && startState) {
            visible = startState == 1;
        } else if (i + 1 == n && endState) {
            visible = endState == 1;
        } else {
            GkVector3d point;
            status = curve->EvaluatePoint(piece.m_sExtent.Evaluate(0.534567), point);
            if (status != 1000)
                return MY_FAIL(status);
            visible = IsPointVisible(point);
        }
        piece.m_sInteriorClass.SetPointClass(visible ? 100 : 101);
    }
    return 1000;
}

long GkHCR::my_output_piece(GkEdge* edge, const GkExtent1d& interval, int visible)
{
    const GkCurve* curve = edge->GetCurve();
    if (!curve)
        return MY_FAIL(1006);
    GkCurve* copy = nullptr;
    GkExtent1d piece = interval;
    long status = 1000;
    // A plain B-spline without attributes, holding its record: a piece that
    // covers the curve (most edges of a view are drawn whole) is copied and
    // left as it is, which is all its trim would do; any other is copied
    // trimmed, the cut found once, by the copy: as its piece alone, the
    // record the trim of a whole copy would install (no attribute hears of
    // the trim, and the copy's untouched cache has nothing to drop), or as
    // the whole copy and its trim, which keeps it whole or refuses as the
    // trim of the edge's own curve would, without a report.
    int trimmed = 0;
    if (curve->GetType() == GK_TYPE_BSPLINE_CURVE && !curve->HasAttributeSlot() &&
        static_cast<const GkBSplineCurve*>(curve)->GetQdNurbPointer()) {
        trimmed = 1;
        if (curve->GetNaturalInterval().IsContainedBy(piece))
            status = curve->Copy(*m_pContext, copy);
        else
            status = static_cast<const GkBSplineCurve*>(curve)->CopyTrimmed(*m_pContext, piece, copy);
    } else {
        status = curve->Copy(*m_pContext, copy);
    }
    if (status == 1000 && !copy)
        status = 1006;
    if (status != 1000) {
        delete copy;
        return MY_FAIL(status);
    }
    if (!trimmed)
        status = copy->Trim(piece);
    if (status == 1000)
        status = copy->Transform(m_vInverseViewPlacement, nullptr);
    if (status != 1000) {
        delete copy;
        return MY_FAIL(status);
    }
    (visible ? m_pVisibleCurves : m_pHiddenCurves)->Add(copy);
    return 1000;
}

long GkHCR::ComputeEdgeVisibility(GkEdge* edge, GkVertex* vertex, int state)
{
    if (!edge)
        return MY_FAIL(1006);
    if (edge->IsMarked2())
        return 1000;
    edge->Mark2();
    if (my_contains(m_pBackFacingEdges, edge)) {
        long const status = my_output_piece(edge, edge->GetInterval(), 0);
        return status == 1000 ? 1000 : MY_FAIL(status);
    }
    unsigned long startState = 0, endState = 0;
    if (vertex) {
        GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
        GkEdgeuse* uses[2] = {primary, primary ? primary->GetMate() : nullptr};
        for (GkEdgeuse* use : uses) {
            GkVertexuse* vu = use ? use->GetVertexuse() : nullptr;
            if (!vu || vu->GetVertex() != vertex)
                continue;
            unsigned long const value = state ? 1 : 2;
            if (use->GetOrientation() == 1)
                startState = value;
            else
                endState = value;
        }
    }
    // The pieces live on the stack, in storage left as it is: the
    // classification writes every slot before it reads it (the first when it
    // is made, each later one when its size first reaches it), as it does in
    // storage of its own. Made piece by piece, the 64 slots cost more than
    // most edges' whole classification.
    alignas(GkCurveInterval) unsigned char storage[64 * sizeof(GkCurveInterval)];
    GkCurveClass classification(edge->GetCurve(), edge->GetInterval(), nullptr, edge->GetTolerance(), 64,
                                reinterpret_cast<GkCurveInterval*>(storage));
    long status = ComputeCurveVisibility(classification, startState, endState);
    if (status != 1000)
        return MY_FAIL(status);
    const GkCurve* curve = edge->GetCurve();
    for (unsigned long i = 0; i < classification.GetSize(); ++i) {
        GkCurveInterval const& piece = classification[i];
        double const a = piece.m_sExtent.GetMin(), b = piece.m_sExtent.GetMax();
        if (std::fabs(b - a) < 1e-12 * (std::fabs(b) + 1.0))
            continue;
        if (!my_longer_than(*curve, piece.m_sExtent, 1e-6))
            continue;
        status = my_output_piece(edge, piece.m_sExtent, piece.m_sInteriorClass.GetPointClass() == 100);
        if (status != 1000)
            return MY_FAIL(status);
    }
    return 1000;
}

long GkHCR::ComputeGlobalVisibility()
{
    gkos_WriteBuffer("\n\nHidden Curve - Copy of Brep Done\n");
    if (m_lSetUpStatus != 1000)
        return MY_FAIL(m_lSetUpStatus);
    // The curved edges are tested for arcs piece after piece, as the curve
    // classified and as the silhouette edges it meets; the next removal of
    // the model tests its faces' trims again (parameter curves, the same in
    // every view), and all its edges again when the view is the same.
    gkbsc_ArcScope arcs;
    ComputeSilhouettes();
    gkos_WriteBuffer("                   Silhouette of Brep Done\n");

    GkContext const& context = *m_pContext;
    m_pViewBrep->SetEditInProgress(0);
    m_pViewBrep->NewMark2();

    GkTA<GkFace*> faces(context);
    long status = m_pViewBrep->GetFaces(faces);
    if (status != 1000)
        return MY_FAIL(status);
    double const lineTolerance = m_pViewBrep->GetTolerance() / 100.0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        GkSurface* surface = face->GetSurface();
        if (!surface || !surface->IsParallelToVector(GkVector3d(0.0, 0.0, -1.0)))
            continue;
        GkFaceuse* up = face->GetUpwardFaceuse();
        GkTA<GkLoopuse*> loopuses(context);
        if (!up || up->GetLoopuses(loopuses) != 1000)
            continue;
        for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
            GkTA<GkEdgeuse*> uses(context);
            loopuses[l]->GetEdgeuses(uses);
            for (unsigned long e = 0; e < uses.GetSize(); ++e) {
                GkEdge* edge = uses[e]->GetEdge();
                if (!edge)
                    continue;
                if (l > 0) {
                    edge->Mark2();
                    continue;
                }
                GkCurve* curve = edge->GetCurve();
                GkVector3d origin, span;
                if (!curve || !curve->IsKindOf(14033) || !curve->IsLine(10, lineTolerance, origin, span))
                    continue;
                GkVector3d point, binormal;
                status = uses[e]->EvaluateBinormal(edge->GetInterval().Evaluate(0.5), 0, point, binormal, nullptr,
                                                   nullptr, nullptr);
                if (status != 1000)
                    return MY_FAIL(status);
                if (binormal.z > -1e-12)
                    edge->Mark2();
            }
        }
    }

    GkTA<GkEdge*> edges(context);
    status = m_pViewBrep->GetEdges(edges);
    if (status != 1000)
        return MY_FAIL(status);
    long const n = (long)edges.GetSize();
    long step = n / 100;
    if (step <= 9)
        step = 10;
    for (long i = 0; i < n; ++i) {
        if (!edges[i]->IsMarked2())
            continue;
        status = my_output_piece(edges[i], edges[i]->GetInterval(), 0);
        if (status != 1000)
            return MY_FAIL(status);
    }
    char line[128];
    for (long i = 0; i < n; ++i) {
        if (!edges[i]->IsMarked2()) {
            status = ComputeEdgeVisibility(edges[i], nullptr, 0);
            if (status != 1000)
                return MY_FAIL(status);
        }
        // The progress lines are formatted only for an observer: a small
        // solid's removal spent as much on them as on its vertices.
        if (i % step == 0) {
            if (gkos_WriteBufferObserved())
                std::snprintf(line, sizeof line, " Edge # %ld of %ld Completed\n", i, n);
            else
                line[0] = 0;
            gkos_WriteBuffer(line);
        }
    }
    if (gkos_WriteBufferObserved())
        std::snprintf(line, sizeof line, "                   Curve Classify Ray Count = %ld\n", s_lRayCount.load());
    else
        line[0] = 0;
    gkos_WriteBuffer(line);
    // Pieces drawn because no ray could be fired are not a finished removal.
    if (m_lRayTracerStatus != 1000)
        return MY_FAIL(m_lRayTracerStatus);
    return 1000;
}
