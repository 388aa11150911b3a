// Intersections with a surface: a curve or a line (branch and bound over the
// patch tree, Newton intersections at the leaves, then neighbouring answers
// merged into ranges where the curve stays on the surface), and the entry
// points that hand surface/surface intersection to the intersector.

#include "GkSurfaceSolveInternal.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkCurveCache.h"
#include "GkCurveSolveInternal.h"
#include "GkEndTouchesKnown.h"
#include "GkIsoCurve.h"
#include "GkLine.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "GkSolveBudget.h"
#include "GkSolveBudgetInternal.h"
#include "GkSurfaceCrossingsKept.h"
#include "GkSurfaceGeomInternal.h"
#include "GkSurfaceIntersector.h"
#include "GkSurfaceReport.h"
#include "gkgu_tsect.h"
#include "gkos_errorInternal.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

// Answers where a curve or a line meets a surface, and keeps finished curve answers for reuse
// within a scope. A curve call first looks for a kept answer, then tries the line route and the
// coincidence check, and otherwise searches the patch tree. The tree solver calls LocalSolve on
// leaves, which offers filtered answers sorted by t; neighbours are then merged into ranges.
// Answers carry t, u and v in parameter places 0, 1 and 2. Status 1000 means success, and the
// macro below reports and returns anything else, so code that owns heap objects must not use it
// before freeing them.
#define GKSOLVE_TRY(expr)              \
    do {                               \
        long const my_s = (expr);      \
        if (my_s != 1000) {            \
            GKSURF_REPORT(my_s);       \
            return my_s;               \
        }                              \
    } while (0)

using namespace gksolve;

namespace {

// The coincidence checkers answer 1001 while they cannot decide; the
// intersections then go on as if nothing coincided, so that crossings are
// still found. Any other failure ends the solve.
long my_coincidence_status(long status, unsigned long& count)
{
    // Clearing the count matters as much as changing the status: the caller loops over count
    // entries of its answer pair, and with 0 it goes straight to the local intersection.
    if (status == 1001) {
        count = 0;
        return 1000;
    }
    return status;
}

// The curve as a B-spline curve with a context, or null when the projection
// of coincident stretches cannot run for it.
const GkBSplineCurve* my_projectable(const GkCurve& curve, const GkSurface& surface)
{
    // The kind test has to come before the cast below, which does no check of its own. The context
    // is needed because the projection allocates its UV curves with it.
    if (!curve.IsKindOf(14033) || !surface.GetContext())
        return nullptr;
    return static_cast<const GkBSplineCurve*>(&curve);
}

// Projects a curve lying on the surface and appends one range per UV curve;
// maxGap receives the largest gap of the projection.
long my_project_ranges(const GkSurface& surface, const GkExtent2d& uvDomain, const GkBSplineCurve& curve,
                       const GkExtent1d& tInterval, double tolerance, double& maxGap, unsigned long& count,
                       GkSolutionArray& out)
{
    // The curves that the projection puts here belong to this function. That is why failures are
    // carried in status instead of returned at once: each path has to reach the deleting loop at
    // the end.
    GkTA<GkBSplineCurve*> uvCurves(*surface.GetContext());
    double second = 0.0;
    maxGap = 0.0;
    count = 0;
    long status = surface.DropCurve(*surface.GetContext(), uvDomain, curve, tInterval, tolerance, maxGap, second,
                                    uvCurves);
    for (unsigned long i = 0; status == 1000 && i < uvCurves.GetSize(); ++i) {
        GkBSplineCurve* uv = uvCurves[i];
        // The interval of the UV curve is stored as the t range of the answer, so a UV curve is
        // taken to run in the parameter of the projected curve. Its points hold u in x and v in y.
        GkExtent1d const range = uv->GetNaturalInterval();
        GkVector3d a, b;
        status = uv->EvaluatePoint(range.GetMin(), a);
        if (status == 1000)
            status = uv->EvaluatePoint(range.GetMax(), b);
        if (status != 1000)
            break;
        GkSolution s;
        s.m_lType = GK_ST_RANGE_OF_VALUES;
        s.m_lNumParameters = 3;
        // Both ends of each range get the largest gap of the whole projection, not a gap measured
        // at that end.
        s.m_sStart.m_dValue = maxGap;
        s.m_sStart.m_dParameters[0] = range.GetMin();
        s.m_sStart.m_dParameters[1] = a.x;
        s.m_sStart.m_dParameters[2] = a.y;
        s.m_sEnd.m_dValue = maxGap;
        s.m_sEnd.m_dParameters[0] = range.GetMax();
        s.m_sEnd.m_dParameters[1] = b.x;
        s.m_sEnd.m_dParameters[2] = b.y;
        // Ranges are appended to what the caller already holds, and count covers just the new
        // ones. If a later UV curve fails to evaluate, the ranges added before it stay in out, so
        // a caller must look at the status before using them.
        out.Add(s);
        ++count;
    }
    // Runs after success and failure alike, including a failure of the projection that left some
    // curves behind.
    for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
        delete uvCurves[i];
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

// Whether each point the coincidence check samples on the curve (the
// middle, then pairs outward to the ends) has a point of the face's domain
// on a plane's or a cylinder's own net within half the tolerance, so that
// the check would find its foot there: the middle reached from the domain's
// centre, each later point from the one before it, by Gauss-Newton steps on
// the net clamped into the domain. Every point is measured on the net at a
// parameter within the domain; 0 when one is not reached so, and the check
// then runs the general way.
int my_feet_on_net(const GkSurface& surface, const GkExtent2d& uvDomain, const GkCurve& curve,
                   const GkExtent1d& interval, double tolerance)
{
    // The comparisons are written negated so that a NaN in the tolerance or the domain also ends
    // in 0. A tolerance of zero is refused as well, since no foot could be asked to lie within
    // half of it.
    long const type = surface.GetType();
    if ((type != GK_TYPE_PLANE && type != 15013) || !(tolerance > 0.0) || !(uvDomain.m_vMax.x >= uvDomain.m_vMin.x) ||
        !(uvDomain.m_vMax.y >= uvDomain.m_vMin.y))
        return 0;
    double const reach = 0.5 * tolerance;
    // Keeps a foot inside the domain. A step that would leave it stops on the border, so a point
    // whose foot lies outside is measured against the border and normally fails the reach test.
    auto clamp = [&](GkVector2d uv) {
        uv.x = std::min(std::max(uv.x, uvDomain.m_vMin.x), uvDomain.m_vMax.x);
        uv.y = std::min(std::max(uv.y, uvDomain.m_vMin.y), uvDomain.m_vMax.y);
        return uv;
    };
    // The samples are evenly spaced: the step from the foot before is tried
    // again first, and only a guess that misses takes Gauss-Newton steps.
    auto settle = [&](double t, GkVector2d& uv, GkVector2d& last) -> int {
        GkVector3d point, at;
        if (curve.EvaluatePoint(t, point) != 1000)
            return 0;
        // The guess repeats the last step: with feet at u = 0.4 and then 0.45, the next guess is 2
        // * 0.45 - 0.4 = 0.5. When last equals uv, as on the first call, the guess is uv itself.
        // The old foot is saved in last before uv is overwritten.
        GkVector2d const before = uv;
        GkVector2d const guess = clamp(GkVector2d(2.0 * uv.x - last.x, 2.0 * uv.y - last.y));
        last = before;
        if (surface.EvaluatePoint(guess, at) != 1000)
            return 0;
        uv = guess;
        if ((point - at).Length() <= reach)
            return 1;
        // The distance is tested before a step is taken, so at most eight positions are measured
        // here and the result of the eighth step is not. Running out counts as not reached.
        for (int step = 0; step < 8; ++step) {
            GkVector3d s, su, sv;
            if (surface.Evaluate1stDerivatives(uv, 0, 0, s, su, sv) != 1000)
                return 0;
            GkVector3d const r = point - s;
            if (r.Length() <= reach)
                return 1;
            double const a = su.Dot(su), b = su.Dot(sv), c = sv.Dot(sv);
            // The determinant of the normal equations for the step in (u, v). Relative to a * c it
            // is the squared sine of the angle between su and sv, so nearly parallel tangents are
            // refused. A zero tangent is refused too, because 0 > 0 is false, and the division
            // below is not reached.
            double const det = a * c - b * b;
            if (!(det > 1e-24 * a * c))
                return 0;
            double const ru = su.Dot(r), rv = sv.Dot(r);
            uv = clamp(GkVector2d(uv.x + (c * ru - b * rv) / det, uv.y + (a * rv - b * ru) / det));
        }
        return 0;
    };
    GkVector2d lower = uvDomain.Evaluate(0.5, 0.5), lowerLast = lower;
    if (!settle(interval.Evaluate(0.5), lower, lowerLast))
        return 0;
    // Two walks leave the middle, one toward each end of the interval. Setting the last feet equal
    // to the middle foot makes the first guess of both walks the middle foot itself, with no step
    // carried over from the first settle.
    GkVector2d upper = lower, upperLast = lower;
    lowerLast = lower;
    // With degree 3, n is 8: the first pair lies at fractions 0.4375 and 0.5625, the next at 0.375
    // and 0.625, and the last pair is set to exactly 0 and 1 so that rounding cannot move it off
    // the ends.
    unsigned long const n = curve.GetDegree() + 5;
    for (unsigned long i = 0; i < n; ++i) {
        double const w = (double)(i + 1) / (double)n;
        double const a = i + 1 == n ? 0.0 : 0.5 - w / 2.0;
        double const b = i + 1 == n ? 1.0 : 0.5 + w / 2.0;
        if (!settle(interval.Evaluate(a), lower, lowerLast) || !settle(interval.Evaluate(b), upper, upperLast))
            return 0;
    }
    return 1;
}

// The end to compare with the next answer: a range is left at its far end, while a single answer
// has its values in the start alone.
const GkSolutionEnd& my_last_end(const GkSolution& s)
{
    return s.m_lType == GK_ST_RANGE_OF_VALUES ? s.m_sEnd : s.m_sStart;
}

// Among the answers at place m and those after it with the same t as last,
// the one closest in (u, v) to last moves to place m.
void my_same_t_reorder(GkSolutionArray& a, unsigned long m, const GkSolutionEnd& last)
{
    // The first candidate, at place m, is accepted whatever its t, so the array stays as it is
    // when nothing else shares t with last. Later ones are looked at until the first whose t
    // differs, which relies on the answers being ordered by t.
    double const t = a[m].m_sStart.m_dParameters[0];
    double const tt = 1e-12 * (gkos_Fabs(t) + 1.0);
    unsigned long best = m;
    double bestD = 1e300;
    for (unsigned long v = m; v < a.GetSize(); ++v) {
        GkSolutionEnd const& w = a[v].m_sStart;
        if (v > m && gkos_Fabs(w.m_dParameters[0] - last.m_dParameters[0]) >= tt)
            break;
        // Distance is the sum of the u and v differences. If last is at (0.1, 0.5) and two answers
        // share its t at (0.9, 0.5) and (0.1, 0.6), the sums are 0.8 and 0.1, so the second is
        // moved to place m and meets last first.
        double const d = gkos_Fabs(w.m_dParameters[1] - last.m_dParameters[1]) +
                         gkos_Fabs(w.m_dParameters[2] - last.m_dParameters[2]);
        if (d < bestD) {
            bestD = d;
            best = v;
        }
    }
    if (best != m) {
        GkSolution const keep = a[m];
        a[m] = a[best];
        a[best] = keep;
    }
}

void my_swap_ends(GkSolution& s)
{
    GkSolutionEnd const e = s.m_sStart;
    s.m_sStart = s.m_sEnd;
    s.m_sEnd = e;
}

} // namespace

// Merges answer j into answer l (which becomes a range). 1001 when a range
// would end before it starts.
long gksolve::my_merge_into(GkSolution& l, const GkSolution& j, int before, int failOnBackwards)
{
    // Must be read before the next line turns the answer into a range, since the branch for a
    // neighbour that starts earlier depends on what it was.
    int const wasSingle = l.m_lType != GK_ST_RANGE_OF_VALUES;
    l.m_lType = GK_ST_RANGE_OF_VALUES;
    if (j.m_lType != GK_ST_RANGE_OF_VALUES) {
        if (gkos_Fabs(l.m_sStart.m_dParameters[0] - j.m_sStart.m_dParameters[0]) < 1e-12) {
            l.m_lType = GK_ST_SINGLE_VALUE;
            return 1000;
        }
        // Two single answers at t = 0.2 and t = 0.5 become the range 0.2 to 0.5. If the neighbour
        // lies earlier, the ends are exchanged so that a range still runs with rising t.
        l.m_sEnd = j.m_sStart;
        if (l.m_sEnd.m_dParameters[0] < l.m_sStart.m_dParameters[0])
            my_swap_ends(l);
        return 1000;
    }
    if (before) {
        // A single answer swallowed by a range that starts before it: the
        // range's end is the only end there is to take.
        if (wasSingle) {
            l.m_sEnd = j.m_sEnd;
            if (l.m_sEnd.m_dParameters[0] < l.m_sStart.m_dParameters[0])
                my_swap_ends(l);
        }
        return 1000;
    }
    l.m_sEnd = j.m_sEnd;
    if (l.m_sEnd.m_dParameters[0] < l.m_sStart.m_dParameters[0]) {
        // The curve solve asks for failure here, while the line solve asks for the ends to be
        // exchanged. Answer l has already been changed when 1001 is returned, so its content is
        // not to be used then.
        if (failOnBackwards) {
            GKSURF_REPORT(1001);
            return 1001;
        }
        my_swap_ends(l);
    }
    return 1000;
}

namespace {

void my_set_single(GkSolution& s, double t, double u, double v, double value, GkTreeNode* a, GkTreeNode* b)
{
    // Starting from a fresh solution clears what an earlier use left behind, so the end of a
    // single answer holds no old values. The value stored is the gap between curve and surface at
    // the answer.
    s = GkSolution();
    s.m_lType = GK_ST_SINGLE_VALUE;
    s.m_lNumParameters = 3;
    s.m_sStart.m_dValue = value;
    s.m_sStart.m_dParameters[0] = t;
    s.m_sStart.m_dParameters[1] = u;
    s.m_sStart.m_dParameters[2] = v;
    s.m_pNodes[0] = a;
    s.m_pNodes[1] = b;
}

// End continuities of a patch against the caller's box, as the intersection
// solves read them (a side at or beyond the box's side is a boundary).
void my_intersect_sides(const GkBezierPatch* patch, const GkExtent2d& patchBox, const GkExtent2d& uvDomain,
                        GkContinuityType* uEnds, GkContinuityType* vEnds)
{
    // The patch lists its sides as low u, high u, low v, high v, and the solvers read them as two
    // pairs indexed by k, 0 for the low side and 1 for the high one.
    uEnds[0] = patch->m_aSideContinuity[0];
    uEnds[1] = patch->m_aSideContinuity[1];
    vEnds[0] = patch->m_aSideContinuity[2];
    vEnds[1] = patch->m_aSideContinuity[3];
    if (patchBox.GetMin().x <= uvDomain.GetMin().x)
        uEnds[0] = GK_CONTINUITY_GAP;
    if (patchBox.GetMax().x >= uvDomain.GetMax().x)
        uEnds[1] = GK_CONTINUITY_GAP;
    if (patchBox.GetMin().y <= uvDomain.GetMin().y)
        vEnds[0] = GK_CONTINUITY_GAP;
    if (patchBox.GetMax().y >= uvDomain.GetMax().y)
        vEnds[1] = GK_CONTINUITY_GAP;
}

int my_clip_box(const GkExtent2d& uvDomain, GkExtent2d& patchBox)
{
    // A patch already inside the domain keeps its box untouched, so its sides stay exactly equal
    // to its end knots. The test for sides that are far from the span compares them exactly.
    if (!patchBox.IsContainedBy(uvDomain)) {
        GkExtent2d clipped;
        patchBox.Intersect(uvDomain, clipped);
        patchBox = clipped;
    }
    GkVector2d const lo = patchBox.GetMin(), hi = patchBox.GetMax();
    // The limit grows with the parameter's size: with an upper u of 9, a width below 1e-12 * 10 =
    // 1e-11 counts as collapsed. A 0 tells the leaf to stop, because no area is left to solve on.
    return !(hi.x - lo.x < 1e-12 * (gkos_Fabs(hi.x) + 1.0) || hi.y - lo.y < 1e-12 * (gkos_Fabs(hi.y) + 1.0));
}

// The box of the Euclidean control points, which a B-spline curve of them
// lies in; 0 when it cannot be had (a weight not positive, a point in the
// plane only, a coordinate out of range). The points are read with the given
// step. The caller's margin covers the rounding of the division by weights
// and of the evaluations.
int my_hull_box(const qd_cpoint* points, long count, long step, double lo[3], double hi[3])
{
    // An empty box to begin with: low above high, so the first point sets both. It is what the
    // caller finds if no point is read, and the return value then says not to use it.
    for (int a = 0; a < 3; ++a) {
        lo[a] = DBL_MAX;
        hi[a] = -DBL_MAX;
    }
    if (!points || count <= 0)
        return 0;
    for (long i = 0; i < count; ++i) {
        qd_cpoint const& p = points[i * step];
        // A z of DBL_MAX marks a point with no third coordinate, so no box in space can be made
        // from it.
        if (p.z == DBL_MAX)
            return 0;
        double e[3] = {p.x, p.y, p.z};
        // A weight of -DBL_MAX marks a point without a weight, whose coordinates are used as they
        // are. Otherwise they are stored multiplied by the weight: (2, 4, 6) with weight 2 is the
        // point (1, 2, 3). A curve lies in the box of its points only if the weights are positive,
        // which is why others end the attempt.
        if (p.w != -DBL_MAX) {
            if (!(p.w > 0.0))
                return 0;
            for (int a = 0; a < 3; ++a)
                e[a] /= p.w;
        }
        for (int a = 0; a < 3; ++a) {
            // The negated test also refuses NaN, which would slip through the two comparisons
            // below and leave a box that does not cover the point.
            if (!(gkos_Fabs(e[a]) < 1e300))
                return 0;
            if (e[a] < lo[a])
                lo[a] = e[a];
            if (e[a] > hi[a])
                hi[a] = e[a];
        }
    }
    return 1;
}

// A knot vector whose first and last degree + 1 knots agree: its curve ends
// on its end control points, and the sides of a net with it are the rows
// and columns at its ends.
int my_clamped(const qd_knotvector* knots, int degree)
{
    // Asks for at least 2 * degree + 2 knots, so that the two end groups do not overlap: degree 3
    // needs last to be 7 or more. The knots are compared exactly, since a nearly clamped curve
    // need not end on its control point.
    if (!knots || !knots->knots || degree < 0 || knots->last < 2 * degree + 1)
        return 0;
    double const* k = knots->knots;
    for (int i = 1; i <= degree; ++i)
        if (k[i] != k[0] || k[knots->last - i] != k[knots->last])
            return 0;
    return 1;
}

// The hull box of a Bezier span of a curve, for the sides of a patch to be
// told apart from it; valid 0 when it cannot be had.
struct SpanHull {
    // The two corners may be read only when this is 1; they can be unset or partly filled
    // otherwise.
    int valid = 0;
    double lo[3], hi[3];

    explicit SpanHull(const qd_curve* record)
    {
        if (record && record->polygon && record->polygon->points && record->polygon->last >= 0)
            valid = my_hull_box(record->polygon->points, record->polygon->last + 1, 1, lo, hi);
    }
};

// Whether the side of the patch at the fixed value (direction 0: u fixed,
// else v; k the low or high side) is provably farther than twice the
// tolerance from every point of the span: the side is the curve of the net's
// end row or column, inside that row's box, and no point of it or of the
// span can come within the tolerance of the other.
int my_side_apart(const qd_surface* patch, const SpanHull& span, int dir, int k, double fixed, double tolerance)
{
    // Any 0 from here on means "not proven", not "near". The caller then does the full work for
    // the side, so giving up costs time but loses no answer.
    if (!span.valid || !patch || !patch->net || !patch->net->rows)
        return 0;
    qd_knotvector const* fixedKnots = dir == 0 ? patch->knotvector_u : patch->knotvector_v;
    int const degree = dir == 0 ? patch->degree_u : patch->degree_v;
    if (!my_clamped(fixedKnots, degree))
        return 0;
    // A patch clipped to the domain has a side inside the knot range, and there the end row or
    // column no longer describes it. Exact equality with the end knot tells the two cases apart.
    if (fixed != (k ? fixedKnots->knots[fixedKnots->last] : fixedKnots->knots[0]))
        return 0;
    int const lu = patch->net->last_u, lv = patch->net->last_v;
    if (lu < 0 || lv < 0)
        return 0;
    double lo[3], hi[3];
    int got = 0;
    if (dir == 0) {
        // With u fixed the side is a whole row of the net, whose points lie next to each other in
        // memory, so one call boxes it.
        got = my_hull_box(patch->net->rows[k ? lu : 0], lv + 1, 1, lo, hi);
    } else {
        // A column: one point of each row, the rows held apart.
        got = 1;
        for (int a = 0; a < 3; ++a) {
            lo[a] = DBL_MAX;
            hi[a] = -DBL_MAX;
        }
        for (int i = 0; i <= lu && got; ++i) {
            double plo[3], phi[3];
            got = patch->net->rows[i] && my_hull_box(patch->net->rows[i] + (k ? lv : 0), 1, 1, plo, phi);
            for (int a = 0; got && a < 3; ++a) {
                if (plo[a] < lo[a])
                    lo[a] = plo[a];
                if (phi[a] > hi[a])
                    hi[a] = phi[a];
            }
        }
    }
    if (!got)
        return 0;
    double gap = 0.0, scale = 0.0;
    for (int a = 0; a < 3; ++a) {
        // The distance between the two boxes along this axis, 0 when they overlap. Along x, boxes
        // 0 to 1 and 3 to 4 give 2. The largest over the axes is a lower bound for the distance of
        // any two points, so one wide axis is enough as proof.
        double const g = lo[a] > span.hi[a] ? lo[a] - span.hi[a] : (span.lo[a] > hi[a] ? span.lo[a] - hi[a] : 0.0);
        if (g > gap)
            gap = g;
        double const m = gkos_Fabs(lo[a]) > gkos_Fabs(hi[a]) ? gkos_Fabs(lo[a]) : gkos_Fabs(hi[a]);
        double const n = gkos_Fabs(span.lo[a]) > gkos_Fabs(span.hi[a]) ? gkos_Fabs(span.lo[a]) : gkos_Fabs(span.hi[a]);
        if (m > scale)
            scale = m;
        if (n > scale)
            scale = n;
    }
    // The second term allows for rounding in proportion to the coordinates. With a tolerance of
    // 0.001 and a scale of 99, the gap has to exceed 0.002 + 1e-9 * 100 = 0.0020001.
    return gap > 2.0 * tolerance + 1e-9 * (1.0 + scale);
}

// The leaf context of the curve and line intersections: what the filter
// needs and where accepted answers go.
struct LeafFilter {
    // The pointers refer to locals of the leaf solve and are not owned, so the struct must not
    // outlive that call. The box and the surface belong together: the span and line end tests
    // build a second filter that pairs the cached surface with its natural domain.
    const GkSurface* surface;
    const GkExtent2d* box;
    const GkCurve* curve;
    const GkExtent1d* interval;
    GkContinuityType* uEnds;
    GkContinuityType* vEnds;
    GkContinuityType* tEnds;
    GkTreeNode* patchNode;
    // The patch's record when the sides are evaluated on it, and the hull of
    // the curve's span: the side steps pass over sides provably apart from
    // the span (null: none passed over).
    const qd_surface* patchRecord = nullptr;
    const SpanHull* spanHull = nullptr;
};

// Filters an answer and hands it to the solver when it is kept and valid.
template <class Solver>
long my_offer(Solver& solver, const LeafFilter& leaf, const GkSolution& s, int& accepted)
{
    int keep = 1;
    accepted = 0;
    GKSOLVE_TRY(my_filter_solution(*leaf.surface, *leaf.box, *leaf.curve, *leaf.interval, leaf.uEnds, leaf.vEnds,
                                   leaf.tEnds, s, keep));
    if (!keep)
        return 1000;
    // Set before the point is checked, so accepted says that the filter kept the answer, not that
    // the solver received it. The leaf solves use it to decide whether to go on from this
    // crossing.
    accepted = 1;
    if (my_is_point_valid(*leaf.patchNode, GkVector2d(s.m_sStart.m_dParameters[1], s.m_sStart.m_dParameters[2])))
        solver.Offer(s);
    return 1000;
}

// The boundary steps of a leaf: intersections of the curve with the patch's
// iso curves on the sides that may hold answers.
template <class Solver>
long my_iso_sides(Solver& solver, const LeafFilter& leaf, const GkSurface& eval, const GkExtent2d& patchBox, int k,
                  double tolerance, const GkPseudoBox* curveBox, GkPseudoBox* patchPseudo, int lastFound,
                  double lastGap, double eps, int isLine, int& rangeFound)
{
    // One call handles the low (k = 0) or high (k = 1) side in both directions, first u fixed and
    // then v fixed. A side first gets the coincidence check and then, if that gives nothing good
    // enough, a local intersection. The caller ends the leaf when a range is reported.
    rangeFound = 0;
    for (int dir = 0; dir < 2; ++dir) {
        GkContinuityType const value = dir == 0 ? leaf.uEnds[k] : leaf.vEnds[k];
        // A side whose continuity value is above 2 is passed over. Sides on the border of the
        // domain were set to a gap beforehand.
        if (value > 2)
            continue;
        double const fixed = dir == 0 ? (k ? patchBox.GetMax().x : patchBox.GetMin().x)
                                      : (k ? patchBox.GetMax().y : patchBox.GetMin().y);
        // A side too far from the span for any answer: the coincidence check
        // could find neither end of either near the other, and the local
        // intersection could only end without a pair of points within the
        // tolerance. Both are left to refuse a spent budget as they would.
        if (leaf.spanHull && GkSolveBudget::Check() == 1000 &&
            my_side_apart(leaf.patchRecord, *leaf.spanHull, dir, k, fixed, tolerance))
            continue;
        GkIsoCurve iso(eval, dir == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V, fixed, k == 0 ? 1 : 0);
        iso.OnStack(eval.GetContext());
        // A side that has shrunk to a point, as at the pole of a sphere, is no curve to intersect
        // with.
        if (iso.IsDegenerate(1e-12))
            continue;
        GkExtent1d const isoInterval = dir == 0 ? GkExtent1d(patchBox.GetMin().y, patchBox.GetMax().y)
                                                : GkExtent1d(patchBox.GetMin().x, patchBox.GetMax().x);
        GkSolution pair[2];
        unsigned long count = 0;
        GKSOLVE_TRY(my_coincidence_status(leaf.curve->SimpleCoincidenceChecker(*leaf.interval, iso, isoInterval,
                                                                               tolerance, curveBox, patchPseudo,
                                                                               count, pair),
                                          count));
        double maxGap = 0.0;
        for (unsigned long i = 0; i < count && i < 2; ++i) {
            GkSolution s = pair[i];
            s.m_lNumParameters = 3;
            s.m_pNodes[0] = leaf.patchNode;
            GkSolutionEnd* ends[2] = {&s.m_sStart, &s.m_sEnd};
            for (int e = 0; e < (s.m_lType == GK_ST_RANGE_OF_VALUES ? 2 : 1); ++e) {
                // The checker answers with t and the iso curve's own parameter in place 1. That is
                // turned into (u, v) here: on the side u = 0.25 a parameter of 0.7 becomes (0.25,
                // 0.7), and on the side v = 0.25 it becomes (0.7, 0.25). The value must be saved
                // first because place 1 is overwritten.
                double const w = (*ends[e])[1];
                (*ends[e])[1] = dir == 0 ? fixed : w;
                (*ends[e])[2] = dir == 0 ? w : fixed;
            }
            // For a curve, when the last interior guess found a crossing, a coincidence answer
            // with a larger gap than that crossing is dropped. Lines pass no such gap and skip the
            // test.
            if (!isLine && lastFound && s.m_sStart.m_dValue > lastGap + 1e-12)
                continue;
            if (s.m_sStart.m_dValue > maxGap)
                maxGap = s.m_sStart.m_dValue;
            // Ranges go to the solver without the filter or the point check, which look at a
            // single point. They also end the work on this leaf.
            if (s.m_lType == GK_ST_RANGE_OF_VALUES) {
                solver.Offer(s);
                rangeFound = 1;
            } else {
                int accepted = 0;
                GKSOLVE_TRY(my_offer(solver, leaf, s, accepted));
            }
        }
        if (rangeFound)
            return 1000;
        // The bound of -1 makes the next test true for any line, and the check inside then skips a
        // line that already had coincidence answers. A line is thus intersected locally just when
        // count is 0, and a curve also when its coincidence answers had a gap above the bound.
        double const bound = isLine ? -1.0 : (dir == 0 ? 1e-12 : eps);
        if (count == 0 || maxGap > bound) {
            if (isLine && count != 0)
                continue;
            int found = 0;
            double isoT = 0.0, t = 0.0, gap = 0.0;
            GKSOLVE_TRY(iso.LocalCurveIntersect(isoInterval, *leaf.curve, *leaf.interval, tolerance,
                                                isoInterval.Evaluate(0.5), leaf.interval->Evaluate(0.5), found, isoT,
                                                t, gap));
            if (found) {
                GkSolution s;
                // The iso curve's parameter is the free one, so it goes to v when u is fixed and
                // to u when v is fixed. The gap comes from the local intersection.
                my_set_single(s, t, dir == 0 ? fixed : isoT, dir == 0 ? isoT : fixed, gap, leaf.patchNode, nullptr);
                int accepted = 0;
                GKSOLVE_TRY(my_offer(solver, leaf, s, accepted));
            }
        }
    }
    return 1000;
}

} // namespace

// ---- the solvers' entry of answers ---------------------------------------------------

namespace {

// Hands leaf answers to the solver, in parameter order.
struct Offerer {
    GkGlobalSolver& solver;
    // The merging step later compares an answer with the one kept just before it, so it depends on
    // the solver holding the answers in order of t.
    void Offer(const GkSolution& s) { solver.AddSortedSolution(s, 4); }
};

} // namespace

// ---- curve/surface intersection -------------------------------------------------------

long GkCSIGlobalSolver::LocalSolve(GkTreeNode** nodes, int& subdivideFurther)
{
    // Solves one pair of curve span and surface patch. It rejects pairs that cannot meet, makes up
    // to five starting guesses, runs a local intersection from each, and then tries the span's
    // ends and the patch's sides. It never asks for further subdivision. The curve's node comes
    // first because the solver was built with the curve's tree first.
    subdivideFurther = 0;
    GkTreeNode* curveNode = nodes[0];
    GkTreeNode* surfaceNode = nodes[1];
    double const tolerance = m_dTolerance;
    GkBezierPatch* patch = my_node_patch(*surfaceNode);
    if (!patch) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GKSURF_ASSERT(surfaceNode->m_lKind == GK_PATCH_NODE);
    GkBezierSpan* span = my_node_span(*curveNode);
    if (!span) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GKSURF_ASSERT(curveNode->m_lKind == 1);
    if (!my_is_node_valid(*surfaceNode))
        return 1000;
    const GkSurface* original = my_get_original_surface(*surfaceNode);
    GkBSplineSurface patchSurface(patch->GetBezierPtr(), 1);
    patchSurface.OnStack(original ? original->GetContext() : nullptr);
    GkExtent2d patchBox = patchSurface.GetNaturalUVDomain();
    // For a B-spline surface the patch itself is evaluated, and for other kinds the cached
    // surface. The patch box is valid for both because they share the same (u, v) parameters.
    const GkSurface* evalSurface = my_get_surface_to_evaluate(surfaceNode, &patchSurface);
    if (!evalSurface)
        evalSurface = &patchSurface;
    GkBSplineCurve spanCurve(span->GetBezierPtr(), 3, 1);
    spanCurve.OnStack(original ? original->GetContext() : nullptr);
    GkExtent1d spanInterval = spanCurve.GetNaturalInterval();

    if (patchBox.AreDisjoint(m_rUVDomain) || m_rTInterval.AreDisjoint(spanInterval))
        return 1000;
    // The tolerance is added to one box only: growing both would let through pairs up to twice the
    // tolerance apart. A copy is grown, so the box kept with the span does not change.
    GkPseudoBox spanBox = *span->GetPseudoBox();
    spanBox.ExpandAbsolute(tolerance);
    GkPseudoBox* patchPseudo = patch->GetPseudoBox(surfaceNode);
    if (spanBox.AreDisjoint(*patchPseudo, nullptr))
        return 1000;
    // True when the diagonal of the curve's box is more than twice the patch's, for example 5
    // against 2. The middle of such a span says little about where it passes the patch, so the
    // guesses below start from the patch instead.
    int const curveBigger = curveNode->m_sBox.GetSize().Length() > 2.0 * surfaceNode->m_sBox.GetSize().Length();
    double const eps = 1e-12 * (1.0 + GkVector3d(curveNode->m_sBox.GetMax()).GetMaxDimension());

    GkContinuityType uEnds[2], vEnds[2], tEnds[2];
    my_intersect_sides(patch, patchBox, m_rUVDomain, uEnds, vEnds);
    if (!my_clip_box(m_rUVDomain, patchBox))
        return 1000;
    tEnds[0] = span->m_eStartContinuity;
    tEnds[1] = span->m_eEndContinuity;
    // An end of the span at or past the caller's interval is an end of the whole problem, so it
    // counts as a boundary whatever the continuity inside the curve. The sides of the patch were
    // treated the same way above.
    if (spanInterval.GetMin() <= m_rTInterval.GetMin())
        tEnds[0] = GK_CONTINUITY_GAP;
    if (spanInterval.GetMax() >= m_rTInterval.GetMax())
        tEnds[1] = GK_CONTINUITY_GAP;
    if (!spanInterval.IsContainedBy(m_rTInterval)) {
        GkExtent1d clipped;
        GKSOLVE_TRY(spanInterval.Intersect(m_rTInterval, clipped));
        spanInterval = clipped;
    }
    // The span touches the caller's interval in a point or not at all, so there is nothing to
    // search. An answer at that point is left to the neighbouring span that covers it.
    if (spanInterval.GetLength() < 1e-12 * (gkos_Fabs(spanInterval.GetMax()) + 1.0))
        return 1000;

    GkVector2d uvs[6];
    double ts[6];
    unsigned long n = 1;
    GkVector2d const centre = patchBox.Evaluate(0.5, 0.5);
    uvs[0] = centre;
    ts[0] = spanInterval.Evaluate(0.5);
    // For a long span, t starts at the point of the curve nearest to the patch's centre. If none
    // is found, the middle of the span stays.
    if (curveBigger) {
        GkVector3d s;
        GKSOLVE_TRY(evalSurface->EvaluatePoint(uvs[0], s));
        int found = 0;
        GkSolution sol;
        GKSOLVE_TRY(spanCurve.LocalPointSolve(spanInterval, 3, s, nullptr, nullptr, nullptr, ts[0], found, sol));
        if (found)
            ts[0] = sol.m_sStart.m_dParameters[0];
    }
    GkVector3d c;
    GKSOLVE_TRY(spanCurve.EvaluatePoint(ts[0], c));
    // Projects the curve's point onto the tangent plane at the guess and turns the offset into a
    // new (u, v). This is one step of a Newton solve and can land outside the patch, which the
    // cases below deal with.
    GKSOLVE_TRY(evalSurface->DropPointsToTangentPlane(uvs[0], 1, 1, 1, &c, &uvs[0]));
    if (!patchBox.ContainsPoint2d(uvs[0], 1e-12)) {
        if (curveBigger) {
            uvs[0] = patchBox.ClampPoint2d(uvs[0]);
            GkVector3d s;
            GKSOLVE_TRY(evalSurface->EvaluatePoint(uvs[0], s));
            int found = 0;
            GkSolution sol;
            GKSOLVE_TRY(spanCurve.LocalPointSolve(spanInterval, 3, s, nullptr, nullptr, nullptr,
                                                  spanInterval.Evaluate(0.5), found, sol));
            // The second guess comes from the curve point nearest to the clamped foot. The clamped
            // first guess is kept too, so both are tried.
            if (found) {
                ts[1] = sol.m_sStart.m_dParameters[0];
                GKSOLVE_TRY(spanCurve.EvaluatePoint(ts[1], c));
                GKSOLVE_TRY(evalSurface->DropPointsToTangentPlane(uvs[0], 1, 1, 1, &c, &uvs[1]));
                uvs[1] = patchBox.ClampPoint2d(uvs[1]);
                n = 2;
            }
        } else {
            GkVector2d drop;
            GKSOLVE_TRY(spanCurve.EvaluatePoint(spanInterval.GetMin(), c));
            GKSOLVE_TRY(evalSurface->DropPointsToTangentPlane(centre, 1, 1, 1, &c, &drop));
            if (patchBox.ContainsPoint2d(drop, 1e-12)) {
                uvs[0] = drop;
            } else {
                GKSOLVE_TRY(spanCurve.EvaluatePoint(spanInterval.GetMax(), c));
                GKSOLVE_TRY(evalSurface->DropPointsToTangentPlane(centre, 1, 1, 1, &c, &drop));
                if (patchBox.ContainsPoint2d(drop, 1e-12)) {
                    uvs[0] = drop;
                } else {
                    // Neither end of the span drops into the patch, so four guesses are used: the
                    // middle's foot clamped to the box, and the patch's centre paired with the
                    // middle, the start and the end of the span.
                    ts[0] = spanInterval.Evaluate(0.5);
                    GKSOLVE_TRY(spanCurve.EvaluatePoint(ts[0], c));
                    GKSOLVE_TRY(evalSurface->DropPointsToTangentPlane(centre, 1, 1, 1, &c, &drop));
                    uvs[0] = patchBox.ClampPoint2d(drop);
                    uvs[1] = centre;
                    ts[1] = spanInterval.Evaluate(0.5);
                    uvs[2] = centre;
                    ts[2] = spanInterval.GetMin();
                    uvs[3] = centre;
                    ts[3] = spanInterval.GetMax();
                    n = 4;
                }
            }
        }
    }
    // With no guesses the loop below does not run, and the tests of the span's ends are switched
    // off by the same flag. What is left is the work on the sides, where ranges are found.
    if (m_bCoincidenceOnly)
        n = 0;

    Offerer offerer{*this};
    LeafFilter leaf{evalSurface, &patchBox, &spanCurve, &spanInterval, uEnds, vEnds, tEnds, surfaceNode};
    SpanHull const spanHull(span->GetBezierPtr());
    // Passing over far sides is proved with the control points of the patch, so it is allowed only
    // when the patch is the surface being evaluated. Otherwise both pointers stay null and no side
    // is passed over.
    if (evalSurface == &patchSurface) {
        leaf.patchRecord = patch->GetBezierPtr();
        leaf.spanHull = &spanHull;
    }
    int lastFound = 0;
    double lastGap = 0.0;
    for (unsigned long j = 0; j < n; ++j) {
        int found = 0;
        GkVector2d uv;
        double t = 0.0, gap = 0.0;
        GKSOLVE_TRY(evalSurface->LocalCurveIntersect(patchBox, spanCurve, spanInterval, tolerance, uvs[j], ts[j], found,
                                                     uv, t, gap));
        // After the loop these describe the last guess tried, not the best one. The side steps use
        // the gap to drop coincidence answers that are worse than this crossing.
        lastFound = found;
        lastGap = gap;
        if (!found)
            continue;
        GkSolution s;
        my_set_single(s, t, uv.x, uv.y, gap, curveNode, surfaceNode);
        int accepted = 0;
        GKSOLVE_TRY(my_offer(offerer, leaf, s, accepted));
        if (!accepted)
            continue;
        // A nonzero answer ends the leaf after its first accepted crossing: no further guess, span
        // end or side is tried.
        if (my_cs_are_perpen_disjoint(*curveNode, *surfaceNode))
            return 1000;
        // Only the first guess may add one more, which the loop then reaches because n grows. With
        // four guesses the fifth goes to place 4; the test against 6 keeps the write inside the
        // arrays.
        if (j == 0 && n < 6) {
            int more = 0;
            GKSOLVE_TRY(my_find_additional_tangent_guess(*evalSurface, patchBox, spanCurve, spanInterval, uv, t, more,
                                                         uvs[n], ts[n]));
            if (more)
                ++n;
        }
    }

    GkSurfaceCache* cache = my_get_owner_cache(*surfaceNode);
    for (int k = 0; k < 2; ++k) {
        if (tEnds[k] <= 2 && !m_bCoincidenceOnly) {
            if (!cache || !cache->GetSurface()) {
                GKSURF_REPORT(1006);
                return 1006;
            }
            // The ends are projected onto the cached surface itself, not onto the patch copy, so
            // the distance compared with the tolerance is that of the real surface. An end farther
            // away than the tolerance is no answer.
            const GkSurface& own = *cache->GetSurface();
            double const tk = k ? spanInterval.GetMax() : spanInterval.GetMin();
            GkVector3d p;
            GKSOLVE_TRY(spanCurve.EvaluatePoint(tk, p));
            int found = 0;
            GkSolution sol;
            GKSOLVE_TRY(own.LocalPointSolve(patchBox, 3, p, centre, found, sol));
            if (found && sol.m_sStart.m_dValue < tolerance) {
                GkSolution s;
                my_set_single(s, tk, sol.m_sStart.m_dParameters[0], sol.m_sStart.m_dParameters[1],
                              sol.m_sStart.m_dValue, curveNode, surfaceNode);
                GkExtent2d const natural = own.GetNaturalUVDomain();
                // A filter of its own, since this answer was solved on the cached surface. Its box
                // is the surface's natural domain, not the clipped patch box.
                LeafFilter ownLeaf{&own, &natural, &spanCurve, &spanInterval, uEnds, vEnds, tEnds, surfaceNode};
                int accepted = 0;
                GKSOLVE_TRY(my_offer(offerer, ownLeaf, s, accepted));
            }
        }
        if (!cache) {
            GKSURF_REPORT(1006);
            return 1006;
        }
        if (!cache->GetProcessBoundaryCurves())
            continue;
        int rangeFound = 0;
        GKSOLVE_TRY(my_iso_sides(offerer, leaf, *evalSurface, patchBox, k, tolerance, span->GetPseudoBox(),
                                 patchPseudo, lastFound, lastGap, eps, 0, rangeFound));
        if (rangeFound)
            return 1000;
    }
    return 1000;
}

namespace {

// Merges neighbouring answers of the curve and line intersections into
// ranges where the curve stays on the surface between them.
template <class OnSurface>
long my_merge_neighbours(GkSolutionArray& solutions, const GkExtent2d* seamBox, int failOnBackwards,
                         OnSurface onSurface)
{
    // The array is packed in place: l is the last answer kept and m the one being looked at, with
    // l below m. Take answers at t = 0.1, 0.3 and 0.6, with the curve on the surface between the
    // first two. Place 0 becomes the range 0.1 to 0.3, 0.6 moves to place 1, and the size becomes
    // 2.
    unsigned long l = 0;
    for (unsigned long m = 1; m < solutions.GetSize(); ++m) {
        GkSolutionEnd const last = my_last_end(solutions[l]);
        my_same_t_reorder(solutions, m, last);
        // Must be read after the reordering, which may have put another answer in place m.
        GkSolutionEnd const w = solutions[m].m_sStart;
        double const du = gkos_Fabs(w.m_dParameters[1] - last.m_dParameters[1]);
        double const dv = gkos_Fabs(w.m_dParameters[2] - last.m_dParameters[2]);
        double const dt = gkos_Fabs(w.m_dParameters[0] - last.m_dParameters[0]);
        int merge = 0;
        // Answers that run back by more than 1e-6 in t are not joined. Smaller steps back are
        // tolerated as rounding, and are passed on through before.
        int separate = last.m_dParameters[0] > w.m_dParameters[0] + 1e-6;
        if (seamBox) {
            GkVector2d const size = seamBox->GetSize();
            // Two answers at the same t that lie a whole domain width apart are the same point
            // seen from both sides of a seam. On a domain with u from 0 to 6, u = 0 and u = 6 at
            // one t stay separate. Joining them would make a range of no length in t that spans
            // the domain.
            if ((gkos_Fabs(du - size.x) < 1e-6 && dt < 1e-6) || (gkos_Fabs(dv - size.y) < 1e-6 && dt < 1e-6))
                separate = 1;
        }
        int const before = last.m_dParameters[0] > w.m_dParameters[0];
        if (!separate)
            GKSOLVE_TRY(onSurface(last, w, merge));
        if (!merge) {
            ++l;
            if (l != m)
                solutions[l] = solutions[m];
        } else {
            GKSOLVE_TRY(my_merge_into(solutions[l], solutions[m], before, failOnBackwards));
        }
    }
    // Without the test an empty array would be given the size 1 and an answer that does not exist.
    if (solutions.GetSize())
        solutions.SetSize(l + 1);
    return 1000;
}

} // namespace

namespace {

// One chain of scopes per thread, so a scope serves the calls made on the thread that created it.
thread_local GkSurfaceCrossingsKept* t_crossingsKept = nullptr; // the innermost live scope
thread_local int t_crossingsSolving = 0; // a kept call is being solved: the calls it makes are not kept

} // namespace

long GkSurface::GlobalCurveIntersect(const GkExtent2d& uvDomain, const GkCurve& curve, const GkExtent1d& tInterval,
                                     double tolerance, GkSolutionArray& solutions) const
{
    // A call made while another is being solved sees no scope. This is also what stops the
    // recursion below: the inner call finds kept null and does the real work.
    GkSurfaceCrossingsKept* const kept = t_crossingsSolving ? nullptr : t_crossingsKept;
    if (kept) {
        if (kept->Find(this, uvDomain, curve, tInterval, tolerance, solutions))
            return 1000;
        // An answer is held only when solving it added no report. Taking it from the store later
        // repeats no report, so a solve that made one has to be run again each time.
        unsigned long const reportsBefore = gkos_ReportCount();
        t_crossingsSolving = 1;
        long const status = GkSurface::GlobalCurveIntersect(uvDomain, curve, tInterval, tolerance, solutions);
        t_crossingsSolving = 0;
        if (status == 1000 && gkos_ReportCount() == reportsBefore)
            kept->Hold(this, uvDomain, curve, tInterval, tolerance, solutions);
        return status;
    }
    solutions.ReSet();
    if (curve.IsKindOf(14033)) {
        const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
        // A straight curve goes to the line solver. For a B-spline that means degree 1, two
        // control points and no weights, because with weights the points would not be evenly
        // spread over t.
        qd_curve* record = spline.IsKindOf(14010) ? nullptr : GET_QD_CURVE(spline);
        if (spline.IsKindOf(14010) ||
            (record && record->degree == 1 && record->polygon && record->polygon->last == 1 && !spline.IsRational())) {
            GkVector3d c[2];
            GKSOLVE_TRY(curve.Evaluate(tInterval.GetMin(), 1, 1, c));
            // Moves the origin to t = 0, so that the line's parameter equals the curve's t. With
            // the interval starting at 2, the point (5, 0, 0) and the derivative (1, 0, 0), the
            // origin is (3, 0, 0), and t = 2 gives (5, 0, 0) again.
            GkVector3d const origin = c[0] - tInterval.GetMin() * c[1];
            GKSOLVE_TRY(GlobalLineIntersect(uvDomain, origin, c[1], &tInterval, 0, tolerance, solutions));
            return 1000;
        }
    }
    const GkBSplineCurve* projectable = my_projectable(curve, *this);
    int coincident = 0;
    GkSolution range;
    // Only whether the curve lies on the surface is read here: where the
    // offset's pieces meet along the curves they share, that is measured on
    // the net directly.
    long status = 1000;
    if (GkEndTouchesKnown::IsLive() && my_feet_on_net(*this, uvDomain, curve, tInterval, tolerance))
        coincident = 1;
    else
        status = SimpleCoincidenceChecker(uvDomain, curve, tInterval, tolerance, coincident, range);
    if (status == 1001)
        coincident = 0; // the checker cannot decide yet: solve for crossings
    else if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // A curve that lies on the surface is answered by its projected ranges alone, with no search
    // for crossings. One that cannot be projected goes on to the tree search, where the merging
    // step can still form ranges.
    if (coincident && projectable) {
        double maxGap = 0.0;
        unsigned long count = 0;
        GKSOLVE_TRY(my_project_ranges(*this, uvDomain, *projectable, tInterval, tolerance, maxGap, count, solutions));
        return 1000;
    }
    GkSurfaceCache* cache = gksurf_GetSurfaceCache(this);
    my_search_cache curveCache(curve);
    GkTree* curveTree = curveCache.Get() ? curveCache.Get()->GetTree() : nullptr;
    GkTree* tree = cache ? cache->GetTree() : nullptr;
    if (!cache || !curveTree || !tree) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    // The order of the trees decides the order of the nodes in LocalSolve: the curve's node first,
    // the surface's second.
    GkCSIGlobalSolver solver(curveTree, tree, 0, tInterval, uvDomain);
    GKSOLVE_TRY(solver.SolveIt(0, 1, tolerance, 1e20, nullptr, solutions));

    auto onSurface = [&](const GkSolutionEnd& last, const GkSolutionEnd& w, int& merge) -> long {
        merge = 0;
        double const a = last.m_dParameters[0], b = w.m_dParameters[0];
        GkExtent1d const span(a < b ? a : b, a < b ? b : a);
        GkSolution buffer[16];
        GkSolutionArray results(16, buffer);
        // Two points between the neighbours have to be within tolerance of the surface, and one
        // miss leaves merge at 0. Between t = 0.2 and t = 0.6 they lie at about 0.3827 and 0.4617.
        // Neither is the middle, where a curve that crosses twice could happen to touch.
        double const fractions[2] = {0.45678, 0.65432};
        for (int k = 0; k < 2; ++k) {
            GkVector3d p;
            GKSOLVE_TRY(curve.EvaluatePoint(span.Evaluate(fractions[k]), p));
            GKSOLVE_TRY(GlobalPointSolve(uvDomain, 0, p, tolerance, nullptr, 1, results));
            if (!results.GetSize())
                return 1000;
        }
        merge = 1;
        return 1000;
    };
    GKSOLVE_TRY(my_merge_neighbours(solutions, &uvDomain, 1, onSurface));

    int longOverlap = 0;
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolution& s = solutions[i];
        if (s.m_lType != GK_ST_RANGE_OF_VALUES)
            continue;
        double const length = s.m_sEnd.m_dParameters[0] - s.m_sStart.m_dParameters[0];
        // Overlap on more than 2 percent of the interval sends the answers to the projection
        // below, which gives more exact ends than merged crossings do.
        if (length > 0.02 * tInterval.GetLength())
            longOverlap = 1;
        if (length < 1e-6) {
            GkVector3d a, b;
            GKSOLVE_TRY(curve.EvaluatePoint(s.m_sStart.m_dParameters[0], a));
            GKSOLVE_TRY(curve.EvaluatePoint(s.m_sEnd.m_dParameters[0], b));
            // A range that is tiny both in t and in space is really one crossing found twice. The
            // end with the smaller gap is kept, and the other end is cleared so that the answer
            // looks like any single one.
            if ((a - b).Length() < 0.01 * tolerance) {
                s.m_lType = GK_ST_SINGLE_VALUE;
                if (s.m_sEnd.m_dValue < s.m_sStart.m_dValue) {
                    s.m_sStart.m_dValue = s.m_sEnd.m_dValue;
                    for (int k = 0; k < 3; ++k)
                        s.m_sStart.m_dParameters[k] = s.m_sEnd.m_dParameters[k];
                }
                for (int k = 0; k < 3; ++k)
                    s.m_sEnd.m_dParameters[k] = 0.0;
                s.m_sEnd.m_dValue = 0.0;
            }
        }
    }
    if (longOverlap && projectable) {
        GkSolution buffer[16];
        GkSolutionArray crossings(16, buffer);
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            GkSolution const& s = solutions[i];
            if (s.m_lType == GK_ST_RANGE_OF_VALUES)
                continue;
            GkVector3d c[2], n;
            GkVector2d const uv(s.m_sStart.m_dParameters[1], s.m_sStart.m_dParameters[2]);
            GKSOLVE_TRY(curve.Evaluate(s.m_sStart.m_dParameters[0], 1, 1, c));
            GKSOLVE_TRY(EvaluateNormal(uv, 1, 1, n));
            // Keeps the single answers where the curve really passes through the surface. One
            // whose tangent is nearly perpendicular to the normal only grazes it and is left out,
            // as is one whose tangent or normal is shorter than 1e-12, where no angle can be
            // measured.
            if (c[1].LengthSquared() > 1e-24 && n.LengthSquared() > 1e-24 && !c[1].IsPerpendicularTo(n, 2.0))
                crossings.Add(s);
        }
        double maxGap = 0.0;
        unsigned long count = 0;
        // The ranges are added to a separate array, so the merged answers survive when the
        // projection fails, its gap is too large, or it yields no range. The status is not
        // returned for that reason.
        status = my_project_ranges(*this, uvDomain, *projectable, tInterval, tolerance, maxGap, count, crossings);
        // A projection that cannot be made leaves the merged answers.
        if (status == 1000 && maxGap <= tolerance && count > 0)
            solutions.Copy(crossings);
    }
    return 1000;
}

// ---- line/surface intersection ---------------------------------------------------------

long GkLSIGlobalSolver::BranchMayContainAnswers(GkTreeNode** nodes)
{
    // Tests the line against the sphere around the node's box, with the tolerance added to the
    // radius. Squared lengths are compared to avoid a root. A 0 drops the whole branch, so a node
    // may be dropped only when no point in it can be an answer.
    GkVector3d c;
    double r = 0.0;
    nodes[0]->m_sBox.ComputeSphereBound(c, r);
    double const reach = r + m_dTolerance;
    double s = 0.0;
    long const status = gkgu_LineClosestPoint(m_vOrigin, m_vDirection, c, s);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status; // keeps the node
    }
    if ((m_vOrigin + s * m_vDirection - c).LengthSquared() > reach * reach)
        return 0;
    // If the closest point lies behind the ray's start, the nearest point of the ray is the start
    // itself, so that is the one measured. The interval's ends below follow the same idea: with an
    // interval from 0 to 1 and the closest point at s = 3, the point at s = 1 decides.
    if (m_bRayFlag && s < 0.0 && (m_vOrigin - c).LengthSquared() > reach * reach)
        return 0;
    if (m_pInterval) {
        if (s < m_pInterval->GetMin() &&
            (m_vOrigin + m_pInterval->GetMin() * m_vDirection - c).LengthSquared() > reach * reach)
            return 0;
        if (s > m_pInterval->GetMax() &&
            (m_vOrigin + m_pInterval->GetMax() * m_vDirection - c).LengthSquared() > reach * reach)
            return 0;
    }
    return 1;
}

// Solves the line against one patch, in the same stages as the curve solve but with one node. A
// context is required here, because the patch surface and the line are both set up with it.
long GkLSIGlobalSolver::LocalSolve(GkTreeNode** nodes, int& subdivideFurther)
{
    subdivideFurther = 0;
    GkTreeNode* node = nodes[0];
    double const tolerance = m_dTolerance;
    GkBezierPatch* patch = my_node_patch(*node);
    if (!patch) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GKSURF_ASSERT(node->m_lKind == GK_PATCH_NODE);
    if (!my_is_node_valid(*node))
        return 1000;
    const GkSurface* original = my_get_original_surface(*node);
    if (!original || !original->GetContext()) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkBSplineSurface patchSurface(patch->GetBezierPtr(), 1);
    patchSurface.OnStack(original->GetContext());
    GkExtent2d patchBox = patchSurface.GetNaturalUVDomain();
    const GkSurface* evalSurface = my_get_surface_to_evaluate(node, &patchSurface);
    if (!evalSurface)
        evalSurface = &patchSurface;
    if (patchBox.AreDisjoint(m_rUVDomain))
        return 1000;
    GkContinuityType uEnds[2], vEnds[2], tEnds[2] = {GK_CONTINUITY_GAP, GK_CONTINUITY_GAP};
    my_intersect_sides(patch, patchBox, m_rUVDomain, uEnds, vEnds);
    if (!my_clip_box(m_rUVDomain, patchBox))
        return 1000;

    // Looks for a point of the line in the patch's box, grown by the tolerance. A line through the
    // box crosses at least one of its six planes on the box itself. A crossing outside the ray or
    // interval is moved to the nearest end, which finds a line that starts or stops inside. If no
    // plane gives a point, the line misses the patch.
    GkPseudoBox grown = *patch->GetPseudoBox(node);
    grown.ExpandAbsolute(tolerance);
    GkVector3d planePoints[6], planeNormals[6];
    grown.CalcPlanes(planePoints, planeNormals);
    int clipped = 0;
    double s = 0.0;
    for (int k = 0; k < 6 && !clipped; ++k) {
        double t = 0.0;
        if (gkgu_LinePlaneIntersect(m_vOrigin, m_vDirection, planePoints[k], planeNormals[k], t) != 1000)
            continue;
        if (m_bRayFlag && t < 0.0)
            t = 0.0;
        if (m_pInterval) {
            if (t < m_pInterval->GetMin())
                t = m_pInterval->GetMin();
            else if (t > m_pInterval->GetMax())
                t = m_pInterval->GetMax();
        }
        if (grown.ContainsPoint3d(m_vOrigin + t * m_vDirection, tolerance)) {
            clipped = 1;
            s = t;
        }
    }
    if (!clipped)
        return 1000;

    GkVector2d uvs[6];
    double ts[6];
    unsigned long n = 1;
    GkVector2d const centre = patchBox.Evaluate(0.5, 0.5);
    ts[0] = s;
    uvs[0] = centre;
    // Without an interval the guesses spread from 0 to twice the entry parameter: an entry at s =
    // 3 gives 0, 3 and 6.
    GkExtent1d const guessRange = m_pInterval ? *m_pInterval : GkExtent1d(0.0, gkos_Fabs(2.0 * s));
    GkVector3d p = m_vOrigin + ts[0] * m_vDirection;
    GKSOLVE_TRY(evalSurface->DropPointsToTangentPlane(uvs[0], 1, 1, 1, &p, &uvs[0]));
    if (!patchBox.ContainsPoint2d(uvs[0], 1e-12)) {
        GKSOLVE_TRY(evalSurface->DropPointsToTangentPlane(centre, 1, 1, 1, &p, &uvs[0]));
        if (!patchBox.ContainsPoint2d(uvs[0], 1e-12)) {
            uvs[0] = patchBox.ClampPoint2d(uvs[0]);
            uvs[1] = uvs[2] = uvs[3] = centre;
            ts[1] = guessRange.Evaluate(0.5);
            ts[2] = guessRange.GetMin();
            ts[3] = guessRange.GetMax();
            n = 4;
        }
    }
    GkLine line(m_vOrigin, m_vDirection, 3, 0);
    line.OnStack(original->GetContext());
    GkExtent1d const lineInterval = m_pInterval ? *m_pInterval : line.GetNaturalInterval();

    Offerer offerer{*this};
    LeafFilter leaf{evalSurface, &patchBox, &line, &lineInterval, uEnds, vEnds, tEnds, node};
    GkVector3d unit = m_vDirection;
    unit.Unitize();
    // A ray's start may come out slightly negative through rounding, so the limit grows with the
    // origin: a largest coordinate of 999 allows t down to -1e-9.
    double const behind = -1e-12 * (1.0 + m_vOrigin.GetMaxDimension());
    for (unsigned long j = 0; j < n; ++j) {
        int found = 0;
        GkVector2d uv;
        double t = 0.0, gap = 0.0;
        GKSOLVE_TRY(
            evalSurface->LocalCurveIntersect(patchBox, line, lineInterval, tolerance, uvs[j], ts[j], found, uv, t, gap));
        if (!found)
            continue;
        if (m_bRayFlag && t < behind)
            continue;
        GkSolution sol;
        my_set_single(sol, t, uv.x, uv.y, gap, node, nullptr);
        int accepted = 0;
        GKSOLVE_TRY(my_offer(offerer, leaf, sol, accepted));
        if (!accepted)
            continue;
        // If no direction in the patch's polar box is perpendicular to the line, the first
        // accepted answer ends the leaf, before more guesses, the line's ends or the sides are
        // tried.
        if (!patch->GetPolarBox(node)->HasPerpendicularToVector(unit))
            return 1000;
        if (j == 0 && n < 6) {
            int more = 0;
            GKSOLVE_TRY(my_find_additional_tangent_guess(*evalSurface, patchBox, line, lineInterval, uv, t, more,
                                                         uvs[n], ts[n]));
            if (more)
                ++n;
        }
    }

    GkSurfaceCache* cache = my_get_owner_cache(*node);
    for (int k = 0; k < 2; ++k) {
        double const sk = k ? lineInterval.GetMax() : lineInterval.GetMin();
        GkVector3d const pk = m_vOrigin + sk * m_vDirection;
        // Distance 0 means that the end lies in or on the grown box, so the ends are projected
        // only on patches that they can belong to. The tolerance is already part of the box.
        if (grown.DistanceToPoint(pk) < 1e-12) {
            if (!cache || !cache->GetSurface()) {
                GKSURF_REPORT(1006);
                return 1006;
            }
            const GkSurface& own = *cache->GetSurface();
            GkExtent2d const natural = own.GetNaturalUVDomain();
            int found = 0;
            GkSolution sol;
            GKSOLVE_TRY(own.LocalPointSolve(natural, 3, pk, centre, found, sol));
            if (found && sol.m_sStart.m_dValue < tolerance) {
                GkSolution a;
                my_set_single(a, sk, sol.m_sStart.m_dParameters[0], sol.m_sStart.m_dParameters[1],
                              sol.m_sStart.m_dValue, node, nullptr);
                LeafFilter ownLeaf{&own, &natural, &line, &lineInterval, uEnds, vEnds, tEnds, node};
                int accepted = 0;
                GKSOLVE_TRY(my_offer(offerer, ownLeaf, a, accepted));
            }
        }
        if (!cache || !cache->GetProcessBoundaryCurves())
            continue;
        int rangeFound = 0;
        GKSOLVE_TRY(my_iso_sides(offerer, leaf, *evalSurface, patchBox, k, tolerance, nullptr,
                                 patch->GetPseudoBox(node), 0, 0.0, 0.0, 1, rangeFound));
        if (rangeFound)
            return 1000;
    }
    return 1000;
}

// Parameters of the answers are multiples of direction, which need not have unit length; a
// direction shorter than 1e-12 is refused with 1007. A null interval means the whole line. The
// curve solve passes its own interval here, so that t comes back unchanged.
long GkSurface::GlobalLineIntersect(const GkExtent2d& uvDomain, const GkVector3d& origin, const GkVector3d& direction,
                                    const GkExtent1d* interval, int rayFlag, double tolerance,
                                    GkSolutionArray& solutions) const
{
    if (direction.LengthSquared() < 1e-24) {
        GKSURF_REPORT(1007);
        return 1007;
    }
    solutions.ReSet();
    GkSurfaceCache* cache = gksurf_GetSurfaceCache(this);
    GkTree* tree = cache ? cache->GetTree() : nullptr;
    if (!tree) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkLSIGlobalSolver solver(tree, uvDomain, origin, direction, interval, rayFlag, tolerance);
    GKSOLVE_TRY(solver.SolveIt(0, 1, tolerance, 1e20, nullptr, solutions));
    // Taken before a ray's answers are cut to one, because the coincidence check at the end
    // depends on how many crossings there were.
    unsigned long const found = solutions.GetSize();
    // The answers are sorted by t, so the one kept is the first that the ray meets.
    if (rayFlag && solutions.GetSize() > 1)
        solutions.SetSize(1);

    auto onSurface = [&](const GkSolutionEnd& last, const GkSolutionEnd& w, int& merge) -> long {
        merge = 0;
        double const a = last.m_dParameters[0], b = w.m_dParameters[0];
        GkExtent2d box(GkVector2d(last.m_dParameters[1], last.m_dParameters[2]));
        box.AddPoint2d(GkVector2d(w.m_dParameters[1], w.m_dParameters[2]));
        // Two neighbours with the same u or v span a box without width. Growing it slightly leaves
        // the point solve some room, and the clipping that follows keeps it inside the domain.
        box.ExpandAbsolute(1e-12);
        GkExtent2d clipped;
        GKSOLVE_TRY(box.Intersect(uvDomain, clipped));
        // The line's point halfway between the neighbours: for 0.2 and 0.6 it is at 0.4. If it
        // lies within tolerance of the surface, the two are joined.
        GkVector3d const p = origin + (0.5 * (a + b)) * direction;
        int got = 0;
        GkSolution sol;
        GKSOLVE_TRY(LocalPointSolve(clipped, 3, p, clipped.Evaluate(0.5, 0.5), got, sol));
        merge = got && sol.m_sStart.m_dValue <= tolerance;
        return 1000;
    };
    GKSOLVE_TRY(my_merge_neighbours(solutions, nullptr, 0, onSurface));

    // With two or more crossings, the line may lie on the surface as a whole. It is then rebuilt
    // as a B-spline curve, which the coincidence check and the projection can work on. If that
    // cannot be built, the merged answers stand.
    if (found > 1 && GetContext()) {
        GkBSplineCurve* segment = nullptr;
        GkVector3d const a = interval ? origin + interval->GetMin() * direction : origin;
        GkVector3d const b = interval ? origin + interval->GetMax() * direction : origin + direction;
        if (GkBSplineCurve::CreateLineSegment(*GetContext(), 3, a, b, segment, 0) == 1000 && segment) {
            // Gives the segment the caller's interval as its parameters, so that ranges projected
            // from it are in the line's own t.
            long status = interval ? segment->EditParameterization(*interval) : 1000;
            int coincident = 0;
            GkSolution range;
            if (status == 1000)
                status = SimpleCoincidenceChecker(uvDomain, *segment, segment->GetNaturalInterval(), tolerance,
                                                  coincident, range);
            if (status == 1001) {
                status = 1000; // the checker cannot decide yet: the crossings stand
                coincident = 0;
            }
            if (status == 1000 && coincident) {
                GkSolution buffer[16];
                GkSolutionArray ranges(16, buffer);
                double maxGap = 0.0;
                unsigned long count = 0;
                status = my_project_ranges(*this, uvDomain, *segment, segment->GetNaturalInterval(), tolerance, maxGap,
                                           count, ranges);
                // The projected ranges replace all answers found before, not only those they
                // cover. They are gathered in a separate array first, so a failed projection does
                // not disturb the answers.
                if (status == 1000)
                    solutions.Copy(ranges);
            }
            // The segment is owned here. Failures above are kept in status so that this line is
            // reached before any return.
            delete segment;
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}

// ---- surface/surface intersection entry points ------------------------------------------

long GkSurface::GlobalSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox,
                                       const GkSurface& otherSurface, const GkExtent2d& otherUVBox,
                                       const int* useEdges, const double* tolerance, const double* angle,
                                       GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                       GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                       GkTA<double>* curveValues) const
{
    GkAdvSurfaceIntersector intersector(*this, uvBox, otherSurface, otherUVBox);
    // Without a choice both surfaces' sides seed start points, as the
    // intersector does by default.
    intersector.SetUseSurfaceEdges(useEdges ? useEdges[0] : 1, useEdges ? useEdges[1] : 1);
    // The output arrays are passed straight on, and this function only reports a failure and
    // returns the intersector's status.
    long const status = intersector.DoIntersection(context, tolerance, angle, curves, uvCurves, otherUVCurves,
                                                   curveTypes, curveValues);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

long GkSurface::PointBasedSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox,
                                           const GkSurface& otherSurface, const GkExtent2d& otherUVBox,
                                           const GkTA<GkVector2d>& uvPoints, const GkTA<GkVector2d>& otherUVPoints,
                                           int traceBothWays, int lastIsThroughPoint,
                                           const GkVector3d* startDirection, const double* tolerance,
                                           const double* angle, int allowSeamCrossing, GkBSplineCurve*& curve,
                                           GkBSplineCurve*& uvCurve, GkBSplineCurve*& otherUVCurve,
                                           GkTsectCurveType& curveType, double& curveValue) const
{
    // Cleared before any check, so a refused call leaves null pointers and not whatever the caller
    // had in them.
    curve = nullptr;
    uvCurve = nullptr;
    otherUVCurve = nullptr;
    // The point records hold 20 pairs, and every pair needs its point on
    // the other surface.
    if (uvPoints.GetSize() > 20 || otherUVPoints.GetSize() < uvPoints.GetSize()) {
        GKSURF_REPORT(1007);
        return 1007;
    }
    GKSURF_ASSERT(uvPoints.GetSize() <= 19);
    // The array below holds pointers into these records, so they have to stay alive until the
    // intersection call has returned. The first index of m_vUV picks the surface, 0 for this one
    // and 1 for the other.
    GkTsectPnt records[20];
    GkTA<GkTsectPnt*> points(0, nullptr, 0);
    for (unsigned long i = 0; i < uvPoints.GetSize(); ++i) {
        records[i].m_vUV[0][0] = uvPoints[i];
        records[i].m_vUV[1][0] = otherUVPoints[i];
        points.Add(&records[i]);
    }
    GkAdvSurfaceIntersector intersector(*this, uvBox, otherSurface, otherUVBox);
    if (allowSeamCrossing)
        intersector.SetAllowCurveCrossSeam(1);
    long const status = intersector.DoPointIntersection(context, points, traceBothWays, lastIsThroughPoint,
                                                        startDirection, tolerance, angle, curve, uvCurve, otherUVCurve,
                                                        curveType, curveValue);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- crossings kept over a run of merges ---------------------------------------------

namespace {

// The record of a plain B-spline curve flattened into doubles (the integers
// held exactly), or nothing for a curve of another kind.
int my_curve_key(const GkCurve& curve, std::vector<double>& key)
{
    // A curve counts as the same when its content is the same, even if it is another object. The
    // degree and the last indices stand before the data they describe, so two different curves
    // cannot flatten to the same list. Degree 3 with 4 points and 8 knots gives 4 + 16 + 1 + 8 =
    // 29 numbers.
    key.clear();
    if (curve.GetType() != GK_TYPE_BSPLINE_CURVE)
        return 0;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    qd_curve const* record = GET_QD_CURVE(spline);
    if (!record || !record->polygon || !record->knotvector || record->polygon->last < 0 ||
        record->knotvector->last < 0)
        return 0;
    key.push_back(spline.GetKnotType());
    key.push_back(spline.GetCurveForm());
    key.push_back(record->degree);
    key.push_back(record->polygon->last);
    for (int32_t i = 0; i <= record->polygon->last; ++i) {
        qd_cpoint const& p = record->polygon->points[i];
        key.push_back(p.x);
        key.push_back(p.y);
        key.push_back(p.z);
        key.push_back(p.w);
    }
    key.push_back(record->knotvector->last);
    key.insert(key.end(), record->knotvector->knots, record->knotvector->knots + record->knotvector->last + 1);
    return 1;
}

// Whether a call on the surface may be kept or taken now.
int my_crossings_keepable(const GkSurface* surface)
{
    // Asked both when an answer is stored and when it is looked up, since the state may change in
    // between. A surface with a trim cache is refused because the key records nothing about that
    // cache.
    if (!gksurfgeom::KeptSolvesServe())
        return 0;
    return GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface) == nullptr;
}

} // namespace

// The new scope remembers the one that was current and takes its place. Scopes therefore have to
// end in the reverse order of their creation, on the same thread, or the chain would point to one
// that is gone.
GkSurfaceCrossingsKept::GkSurfaceCrossingsKept() : m_pOuter(t_crossingsKept) { t_crossingsKept = this; }

// Makes the enclosing scope current again; the answers kept in this one go with it.
GkSurfaceCrossingsKept::~GkSurfaceCrossingsKept() { t_crossingsKept = m_pOuter; }

GkSurfaceCrossingsKept* GkSurfaceCrossingsKept::Current() { return t_crossingsKept; }

// Drops the answers for a surface in every live scope of this thread, not only the innermost. A
// lookup goes by the surface's address and owner and does not compare its shape, so this has to be
// called before a changed or deleted surface's address is used again.
void GkSurfaceCrossingsKept::Forget(const GkSurface* surface)
{
    for (GkSurfaceCrossingsKept* scope = t_crossingsKept; scope; scope = scope->m_pOuter) {
        auto const held = scope->m_Held.find(surface);
        if (held == scope->m_Held.end())
            continue;
        // The entries are emptied but not removed, because the lists of other surfaces refer to
        // entries by their place, and erasing one would shift all that follow. An emptied entry is
        // no longer listed, so a lookup does not reach it.
        for (std::size_t place : held->second)
            scope->m_aKept[place] = Kept();
        scope->m_Held.erase(held);
    }
}

// Looks in this scope only and does not follow the chain outward. The cheap tests come first, and
// the curve is flattened only when something is held for the surface. On 0 the solutions are left
// untouched.
int GkSurfaceCrossingsKept::Find(const GkSurface* surface, const GkExtent2d& domain, const GkCurve& curve,
                                 const GkExtent1d& interval, double tolerance, GkSolutionArray& solutions) const
{
    if (m_Held.empty() || !my_crossings_keepable(surface))
        return 0;
    auto const held = m_Held.find(surface);
    if (held == m_Held.end())
        return 0;
    std::vector<double> key;
    if (!my_curve_key(curve, key))
        return 0;
    double const asked[7] = {domain.m_vMin.x, domain.m_vMin.y, domain.m_vMax.x, domain.m_vMax.y,
                             interval.GetMin(), interval.GetMax(), tolerance};
    for (std::size_t place : held->second) {
        const Kept& k = m_aKept[place];
        // The sizes are compared here so that the comparison of the keys below stays inside both
        // lists.
        if (k.surface != surface || k.owner != surface->GetOwner() || k.curve.size() != key.size())
            continue;
        double const held[7] = {k.domain.m_vMin.x, k.domain.m_vMin.y, k.domain.m_vMax.x, k.domain.m_vMax.y,
                                k.interval.GetMin(), k.interval.GetMax(), k.tolerance};
        // Domain, interval, tolerance and curve are compared without any tolerance. A call that
        // differs in the last digit is solved anew, so a kept answer is given only for the very
        // same question.
        if (!gksurfgeom::SameBits(asked, held, 7) || !gksurfgeom::SameBits(key.data(), k.curve.data(), key.size()))
            continue;
        gksurfgeom::GiveSolutions(k.solutions, solutions);
        return 1;
    }
    return 0;
}

// Called after a solve that succeeded without reports. Nothing is stored for a curve that has no
// key, and Find returns 0 for such a curve as well, so both sides agree.
void GkSurfaceCrossingsKept::Hold(const GkSurface* surface, const GkExtent2d& domain, const GkCurve& curve,
                                  const GkExtent1d& interval, double tolerance, const GkSolutionArray& solutions)
{
    if (!my_crossings_keepable(surface))
        return;
    Kept k;
    if (!my_curve_key(curve, k.curve))
        return;
    k.surface = surface;
    k.owner = surface->GetOwner();
    k.domain = domain;
    k.interval = interval;
    k.tolerance = tolerance;
    k.solutions = gksurfgeom::KeepSolutions(solutions);
    // The node tuples name nodes of the curve's own search tree, which goes
    // with the curve, and of the surface's, which the cache may let go: no
    // caller of the crossings reads them, and none is handed on.
    for (GkSolution& solution : k.solutions)
        for (int i = 0; i < 5; ++i)
            solution.m_pNodes[i] = nullptr;
    // The size before the entry is added is the place it will get: with 3 entries held, the new
    // one is number 3. The two lines must stay in this order, or the place recorded would be one
    // too high.
    m_Held[surface].push_back(m_aKept.size());
    m_aKept.push_back(std::move(k));
}
