// The span-tree search behind curve/curve intersection: pairs of Bezier spans
// of two curve caches whose boxes meet are intersected span by span. Nearly
// straight pairs take one Newton start at the crossing of their chords and
// stop at an end contact; curved pairs take five starts and a predicted one
// after each shallow crossing.

#include "GkBSplineCurve.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkCurveSolveInternal.h"
#include "GkExtentNd.h"
#include "GkProjectedCurve.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

const double kDegrees = 180.0 / 3.141592653589793;

int my_inside(const GkExtent1d& I, double t)
{
    double const eps = 1e-12 * (gkos_Fabs(I.GetMin()) + 1.0);
    double const epsMax = 1e-12 * (gkos_Fabs(I.GetMax()) + 1.0);
    return t > I.GetMin() + eps && t < I.GetMax() - epsMax;
}

int my_on_boundary(const GkExtent1d& I, double t)
{
    return gkos_Fabs(t - I.GetMin()) < 1e-12 || gkos_Fabs(t - I.GetMax()) < 1e-12;
}

// The end marks of a span clipped to a search interval: an end where the
// search interval stops counts as a break.
void my_end_marks(const GkBezierSpan& span, const GkExtent1d& I, const GkExtent1d& J, int marks[2])
{
    marks[0] = (int)span.m_eStartContinuity;
    marks[1] = (int)span.m_eEndContinuity;
    if (J.GetMin() >= I.GetMin())
        marks[0] = 1;
    if (J.GetMax() <= I.GetMax())
        marks[1] = 1;
}

// I clipped to J; 0 when the two do not meet or the overlap is too short.
int my_clip(GkExtent1d& I, const GkExtent1d& J)
{
    if (I.GetMax() < J.GetMin() || I.GetMin() > J.GetMax())
        return 0;
    I = GkExtent1d(I.GetMin() > J.GetMin() ? I.GetMin() : J.GetMin(), I.GetMax() < J.GetMax() ? I.GetMax() : J.GetMax());
    return gkos_Fabs(I.GetMax() - I.GetMin()) >= 1e-12 * (gkos_Fabs(I.GetMax()) + 1.0);
}

// The spans' boxes seen along the view, remembered on this thread: a solve
// along a view tests every pair of spans its trees leave, and the edges of
// one view ask about the same spans again and again (an edge split at the
// outlines asks once for each piece and outline), while projecting a box
// cost more than the test itself. An entry answers only for the very box it
// was made from (the span's box, widened, bit for bit) and the very view: the
// projection is a function of those alone, so a span freed and another made
// in its place, or a box made again, can never be answered from an old
// entry. A box whose projection fails is never remembered, so that it is
// reported wherever it is asked for.
struct MyProjectedBox {
    int m_bUsed = 0;
    GkVector3d m_vView;
    GkPseudoBox m_sSource;
    GkPseudoBox m_sBox;
};

// Room for the spans of a few views' edges and outlines; made on a thread's
// first projection and kept with the thread, its entries only for the
// outermost operation scope live on it: a later operation projects afresh,
// as it would alone.
struct MyProjectedBoxes {
    MyProjectedBox m_sEntries[256];
    unsigned long m_lScope = 0;
};

thread_local std::unique_ptr<MyProjectedBoxes> my_projected;

int my_same_bits(const double& a, const double& b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

int my_same_vector(const GkVector3d& a, const GkVector3d& b)
{
    return my_same_bits(a.x, b.x) && my_same_bits(a.y, b.y) && my_same_bits(a.z, b.z);
}

// Everything a box's projection reads, compared bit for bit.
int my_same_box(const GkPseudoBox& a, const GkPseudoBox& b)
{
    if (a.m_bOrthogonal != b.m_bOrthogonal)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (!my_same_vector(a.m_vBasis[i], b.m_vBasis[i]) ||
            !my_same_bits(a.m_sIntervals[i].m_dMin, b.m_sIntervals[i].m_dMin) ||
            !my_same_bits(a.m_sIntervals[i].m_dMax, b.m_sIntervals[i].m_dMax))
            return 0;
    return 1;
}

// The projected box of the span (widened by grow first when widened), from
// the memory or made now; null when the projection fails.
const GkPseudoBox* my_projected_box(const GkBezierSpan* span, int widened, double grow, const GkVector3d& view,
                                    GkPseudoBox& scratch)
{
    GkPseudoBox source = *const_cast<GkBezierSpan*>(span)->GetPseudoBox();
    if (widened)
        source.ExpandAbsolute(grow);
    // A span's place picks its entry; the entry's own record decides.
    std::uint64_t const key = (std::uint64_t)reinterpret_cast<std::uintptr_t>(span) ^ (std::uint64_t)(widened ? 1 : 0);
    unsigned long const scope = gkbsc_ArcScopeNumber();
    if (scope && !my_projected)
        my_projected.reset(new (std::nothrow) MyProjectedBoxes);
    if (!scope || !my_projected)
        return source.ProjectToPlane(scratch, view) == 1000 ? &scratch : nullptr;
    if (my_projected->m_lScope != scope) {
        for (MyProjectedBox& entry : my_projected->m_sEntries)
            entry.m_bUsed = 0;
        my_projected->m_lScope = scope;
    }
    MyProjectedBox& e = my_projected->m_sEntries[(key * 0x9E3779B97F4A7C15ull) >> 56];
    if (e.m_bUsed && my_same_vector(e.m_vView, view) && my_same_box(e.m_sSource, source))
        return &e.m_sBox;
    if (source.ProjectToPlane(scratch, view) != 1000)
        return nullptr;
    e.m_bUsed = 1;
    e.m_vView = view;
    e.m_sSource = source;
    e.m_sBox = scratch;
    return &e.m_sBox;
}

// Whether the first span's box widened by grow and the second's, both seen
// along the view, lie apart: what the widened box's disjointness test along
// the view answers, a failed projection counting as not apart.
int my_projected_apart(const GkBezierSpan* span1, const GkBezierSpan* span2, double grow, const GkVector3d& view)
{
    GkPseudoBox scratch1, scratch2;
    const GkPseudoBox* a = my_projected_box(span1, 1, grow, view, scratch1);
    if (!a)
        return 0;
    // The second box may take the first one's entry.
    if (a != &scratch1) {
        scratch1 = *a;
        a = &scratch1;
    }
    const GkPseudoBox* b = my_projected_box(span2, 0, 0.0, view, scratch2);
    if (!b)
        return 0;
    return a->AreDisjoint(*b, nullptr);
}

// The control points of a span seen along a unit view, in a frame of the
// plane across it; false (nothing usable) for a span whose points are 2-D,
// mix rational and plain points, weigh 0 or less, or are too many.
int my_flat_polygon(const GkBezierSpan* span, const GkVector3d& u, const GkVector3d& v, double xy[][2],
                    int& count, double& scale)
{
    const qd_curve* bezier = const_cast<GkBezierSpan*>(span)->GetBezierPtr();
    if (!bezier || !bezier->polygon || !bezier->polygon->points)
        return 0;
    int const last = bezier->polygon->last;
    if (last < 0 || last >= 8)
        return 0;
    const qd_cpoint* P = bezier->polygon->points;
    int const plain = P[0].w == -DBL_MAX;
    for (int i = 0; i <= last; ++i) {
        if (P[i].z == DBL_MAX || (P[i].w == -DBL_MAX) != (plain != 0) || (!plain && !(P[i].w > 0.0)))
            return 0;
        GkVector3d const e = gkcache_EuclideanPoint(P[i]);
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z))
            return 0;
        scale = std::fmax(scale, e.GetMaxDimension());
        xy[i][0] = e.Dot(u);
        xy[i][1] = e.Dot(v);
    }
    count = last + 1;
    return 1;
}

// The control polygons of two spans seen along a unit view, in one frame of
// the plane across it; ok false when the view or either polygon is not
// usable.
struct MyFlatPair {
    int ok = 0;
    GkVector3d u, v;
    double a[8][2], b[8][2];
    int na = 0, nb = 0;
    double scale = 0.0;
};

int my_flat_pair(const GkBezierSpan* span1, const GkBezierSpan* span2, const GkVector3d& view, MyFlatPair& pair)
{
    pair.ok = 0;
    GkVector3d n = view;
    if (n.Unitize() != 1000)
        return 0;
    GkVector3d const axis = gkos_Fabs(n.x) <= gkos_Fabs(n.y) && gkos_Fabs(n.x) <= gkos_Fabs(n.z)
                                ? GkVector3d(1.0, 0.0, 0.0)
                                : (gkos_Fabs(n.y) <= gkos_Fabs(n.z) ? GkVector3d(0.0, 1.0, 0.0) : GkVector3d(0.0, 0.0, 1.0));
    pair.u = n * axis;
    if (pair.u.Unitize() != 1000)
        return 0;
    pair.v = n * pair.u;
    if (pair.v.Unitize() != 1000)
        return 0;
    pair.scale = 0.0;
    if (!my_flat_polygon(span1, pair.u, pair.v, pair.a, pair.na, pair.scale) ||
        !my_flat_polygon(span2, pair.u, pair.v, pair.b, pair.nb, pair.scale))
        return 0;
    pair.ok = 1;
    return 1;
}

// Whether the two spans, seen along the view, keep more than gap apart: the
// convex hulls of their control points (the spans lie in them, a rational
// span's weights being positive) are separated by at least gap, with room
// for the rounding of the projected distances the solves measure, along
// the normal of a side of either polygon or the line of two of their
// points. A pair kept apart has no crossing, contact or coincidence within
// gap for any of the span solves to find.
int my_hulls_apart(const MyFlatPair& pair, double gap)
{
    if (!pair.ok)
        return 0;
    const double(*a)[2] = pair.a;
    const double(*b)[2] = pair.b;
    int const na = pair.na, nb = pair.nb;
    double const scale = pair.scale;
    double const need = gap + 1e-9 * (1.0 + scale);
    auto apart = [&](double dx, double dy) -> bool {
        double const length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 1e-12 * (1.0 + scale)))
            return false;
        dx /= length;
        dy /= length;
        double loA = 1e300, hiA = -1e300, loB = 1e300, hiB = -1e300;
        // The points are finite: plain comparisons serve.
        for (int i = 0; i < na; ++i) {
            double const x = a[i][0] * dx + a[i][1] * dy;
            loA = x < loA ? x : loA;
            hiA = x > hiA ? x : hiA;
        }
        for (int i = 0; i < nb; ++i) {
            double const x = b[i][0] * dx + b[i][1] * dy;
            loB = x < loB ? x : loB;
            hiB = x > hiB ? x : hiB;
        }
        return loB - hiA >= need || loA - hiB >= need;
    };
    for (int i = 0; i < na; ++i)
        for (int j = i + 1; j < na; ++j)
            if (apart(a[i][1] - a[j][1], a[j][0] - a[i][0]))
                return 1;
    for (int i = 0; i < nb; ++i)
        for (int j = i + 1; j < nb; ++j)
            if (apart(b[i][1] - b[j][1], b[j][0] - b[i][0]))
                return 1;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            if (apart(b[j][0] - a[i][0], b[j][1] - a[i][1]))
                return 1;
    return 0;
}

// Whether a point seen along the view keeps more than gap from the hull of
// one of the pair's polygons (the second when other is set), with room for
// rounding, along the normal of a line through two of its points or the
// line from the point to one of them: no point of the span lies within gap
// of it across the view, nor, a fortiori, in space.
int my_point_clear_of_polygon(const MyFlatPair& pair, int other, const GkVector3d& point, double gap)
{
    if (!pair.ok || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return 0;
    const double(*a)[2] = other ? pair.b : pair.a;
    int const n = other ? pair.nb : pair.na;
    double const scale = std::fmax(pair.scale, point.GetMaxDimension());
    double const need = gap + 1e-9 * (1.0 + scale);
    double const px = point.Dot(pair.u), py = point.Dot(pair.v);
    auto clear = [&](double dx, double dy) -> bool {
        double const length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 1e-12 * (1.0 + scale)))
            return false;
        dx /= length;
        dy /= length;
        double lo = 1e300, hi = -1e300;
        for (int i = 0; i < n; ++i) {
            double const x = a[i][0] * dx + a[i][1] * dy;
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
        }
        double const x = px * dx + py * dy;
        return lo - x >= need || x - hi >= need;
    };
    for (int i = 0; i < n; ++i)
        if (clear(a[i][0] - px, a[i][1] - py))
            return 1;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (clear(a[i][1] - a[j][1], a[j][0] - a[i][0]))
                return 1;
    return 0;
}

} // namespace

// Whether a candidate crossing of two spans belongs in the results.
long my_filter_solution(const GkCurve& curveA, const GkExtent1d& intervalA, const GkCurve& curveB,
                        const GkExtent1d& intervalB, const int* marksA, const int* marksB, unsigned long adjacency,
                        double tolerance, const GkSolution& record, int& keep)
{
    keep = 1;
    double const s = record.m_sStart.m_dParameters[0], t = record.m_sStart.m_dParameters[1];
    double const d = record.m_sStart.m_dValue;
    if (d < 1e-12)
        return 1000;
    double const epsMin = 1e-12 * (gkos_Fabs(intervalA.GetMin()) + 1.0);
    double const epsMax = 1e-12 * (gkos_Fabs(intervalA.GetMax()) + 1.0);
    if ((adjacency == 1 && gkos_Fabs(s - intervalA.GetMin()) < epsMin) ||
        (adjacency == 2 && gkos_Fabs(s - intervalA.GetMax()) < epsMax)) {
        keep = 0;
        return 1000;
    }
    GkVector3d a[2], b[2];
    long status = curveA.Evaluate(s, 1, 1, a);
    if (status == 1000)
        status = curveB.Evaluate(t, 1, 1, b);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (d < 1e-12 * (1.0 + a[0].GetMaxDimension()))
        return 1000;
    GkVector3d const D = a[0] - b[0];
    if (D.IsPerpendicularTo(a[1], 1.0) && D.IsPerpendicularTo(b[1], 1.0))
        return 1000;
    double const epsBMin = 1e-12 * (gkos_Fabs(intervalB.GetMin()) + 1.0);
    double const epsBMax = 1e-12 * (gkos_Fabs(intervalB.GetMax()) + 1.0);
    if ((gkos_Fabs(s - intervalA.GetMin()) < epsMin && marksA[0] <= 2) ||
        (gkos_Fabs(s - intervalA.GetMax()) < epsMax && marksA[1] <= 2) ||
        (gkos_Fabs(t - intervalB.GetMin()) < epsBMin && marksB[0] <= 2) ||
        (gkos_Fabs(t - intervalB.GetMax()) < epsBMax && marksB[1] <= 2))
        return 1000;
    keep = my_inside(intervalA, s) && my_inside(intervalB, t) && d < tolerance / 100.0;
    return 1000;
}

// After a shallow crossing at (s, t), a second crossing of the osculating
// circles (or of a tangent line and a circle) predicts a start nearby.
long my_find_additional_cc_tangent_guess(const GkCurve& curveA, const GkExtent1d& intervalA, const GkCurve& curveB,
                                         const GkExtent1d& intervalB, double s, double t, int& found,
                                         double& guessS, double& guessT)
{
    found = 0;
    GkVector3d a[2], b[2];
    long status = curveA.Evaluate(s, 1, 1, a);
    if (status == 1000)
        status = curveB.Evaluate(t, 1, 1, b);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (!a[1].IsParallelTo(b[1], 20.0))
        return 1000;
    GkVector3d ga[3], gb[3];
    status = curveA.EvaluateGeometric(s, 2, 1, ga);
    if (status == 1000)
        status = curveB.EvaluateGeometric(t, 2, 1, gb);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkVector3d Ta = ga[1], Tb = gb[1];
    if (Ta.Unitize() != 1000 || Tb.Unitize() != 1000)
        return 1000;
    double const ka = ga[2].Length(), kb = gb[2].Length();
    double const e = 1e-4 * (ka + 1.0 + kb);
    if (ka < e && kb < e)
        return 1000;
    GkVector3d delta;
    if (ka < e || kb < e) {
        int const aStraight = ka < e;
        const GkVector3d& P = aStraight ? ga[0] : gb[0];
        const GkVector3d& T = aStraight ? Ta : Tb;
        const GkVector3d& Q = aStraight ? gb[0] : ga[0];
        const GkVector3d& To = aStraight ? Tb : Ta;
        GkVector3d const K = aStraight ? gb[2] : ga[2];
        double const k = aStraight ? kb : ka;
        GkVector3d const N = K * (1.0 / k);
        GkVector3d normal = To * N;
        if (normal.LengthSquared() < 1e-24)
            return 1000;
        normal.Unitize();
        unsigned long count = 0;
        double params[2] = {0.0, 0.0};
        status = gkgu_LineCoPlanarCircleIntersect(P, T, Q + N * (1.0 / k), normal, 1.0 / k, 1e-12, count, params);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (count != 2)
            return 1000;
        double const far = gkos_Fabs(params[0]) > gkos_Fabs(params[1]) ? params[0] : params[1];
        delta = T * far;
    } else {
        GkVector3d const Na = ga[2] * (1.0 / ka), Nb = gb[2] * (1.0 / kb);
        GkVector3d normal = Ta * Na;
        if (normal.LengthSquared() < 1e-24)
            return 1000;
        normal.Unitize();
        unsigned long count = 0;
        GkVector3d points[2];
        status = gkgu_CircleCoPlanarCircleIntersect(normal, ga[0] + Na * (1.0 / ka), 1.0 / ka, gb[0] + Nb * (1.0 / kb),
                                                    1.0 / kb, 1e-12, count, points);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (count != 2)
            return 1000;
        GkVector3d const& far =
            (points[0] - ga[0]).LengthSquared() > (points[1] - ga[0]).LengthSquared() ? points[0] : points[1];
        delta = far - ga[0];
    }
    guessS = s + my_convert_to_parameter_delta(a[1], delta);
    guessT = t + my_convert_to_parameter_delta(b[1], delta);
    if (!intervalA.ContainsValue(guessS) && !intervalB.ContainsValue(guessT))
        return 1000;
    guessS = intervalA.ClampValue(guessS);
    guessT = intervalB.ClampValue(guessT);
    found = 1;
    return 1000;
}

// ---------------------------------------------------------------------------

GkCCTangentIntENFO::GkCCTangentIntENFO(const GkCurve& a, const GkCurve& b, double value, double target)
    : m_rCurveA(a), m_rCurveB(b), m_dValue(value), m_dTarget(target)
{
}

GkCCTangentIntENFO::~GkCCTangentIntENFO() {}

long GkCCTangentIntENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& stop)
{
    GK_CURVE_ASSERT(x.GetSize() == 2 && f.GetSize() == 2);
    GK_CURVE_ASSERT(!jacobian || (jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2));
    stop = 0;
    if (x.GetSize() < 2 || f.GetSize() < 2)
        return 1001;
    GkVector3d a[3], b[3];
    long status = m_rCurveA.Evaluate(x[0], 2, 1, a);
    if (status == 1000)
        status = m_rCurveB.Evaluate(x[1], 2, 1, b);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (a[1].LengthSquared() < 1e-12 || b[1].LengthSquared() < 1e-12)
        return 1001;
    GkVector3d T1 = a[1], T2 = b[1];
    status = T1.Unitize();
    if (status == 1000)
        status = T2.Unitize();
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkVector3d const dT1 = a[1].UnitizedDerivative(a[2]);
    GkVector3d const dT2 = b[1].UnitizedDerivative(b[2]);
    GkVector3d const D = a[0] - b[0];
    f[0] = T1.Dot(T2) - m_dTarget;
    f[1] = D.Dot(D);
    if (jacobian && jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2) {
        jacobian->SetAt(0, 0, dT1.Dot(T2));
        jacobian->SetAt(0, 1, T1.Dot(dT2));
        jacobian->SetAt(1, 0, 2.0 * a[1].Dot(D));
        jacobian->SetAt(1, 1, -2.0 * b[1].Dot(D));
    }
    return 1000;
}

// ---------------------------------------------------------------------------

GkCCIGlobalSolver::GkCCIGlobalSolver(GkTree* tree1, GkTree* tree2, const GkExtent1d& interval1,
                                     const GkExtent1d& interval2, int projected)
    : GkGlobalSolver(tree1, tree2, 2), m_rInterval1(interval1), m_rInterval2(interval2),
      m_bSelf(tree1 == tree2 ? 1 : 0), m_bProjected(projected)
{
}

GkCCIGlobalSolver::~GkCCIGlobalSolver() {}

long GkCCIGlobalSolver::LocalSolve(GkTreeNode** pair, int& subdivide)
{
    subdivide = 0;
    GkBezierSpan* span1 = my_node_span(pair[0]);
    GkBezierSpan* span2 = my_node_span(pair[1]);
    if (!span1 || !span2) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    GK_CURVE_ASSERT(!pair[0]->m_pChild1 && !pair[1]->m_pChild1);
    // Boxes are tested with the slack of approximated spans, answers with the
    // caller's tolerance.
    double const tol = m_dTolerance - m_dSpanSlack;
    double const boxTol = m_dTolerance;
    const GkVector3d* view = m_bProjected ? m_pDirections : nullptr;
    if (m_bProjected && !view)
        return 1000;
    if (view) {
        if (my_projected_apart(span1, span2, boxTol, *view))
            return 1000;
    } else {
        GkPseudoBox box1 = *span1->GetPseudoBox();
        box1.ExpandAbsolute(boxTol);
        if (box1.AreDisjoint(*span2->GetPseudoBox(), nullptr))
            return 1000;
    }
    GkCurveCache* cache = my_node_cache(pair[0]);
    const GkContext* context = my_cache_context(cache);
    GkBSplineCurve piece1(span1->GetBezierPtr(), 3, 1), piece2(span2->GetBezierPtr(), 3, 1);
    piece1.OnStack(context);
    piece2.OnStack(context);
    const GkCurve& raw1 = my_solve_curve(cache, piece1);
    const GkCurve& raw2 = my_solve_curve(my_node_cache(pair[1]), piece2);
    GkProjectedCurve flat1, flat2;
    const GkCurve* c1 = &raw1;
    const GkCurve* c2 = &raw2;
    if (m_bProjected) {
        GkVector3d normal = view[0];
        if (normal.Unitize() != 1000)
            return 1000;
        flat1.OnStack(context);
        flat2.OnStack(context);
        flat1.SetCanonical(raw1, GkVector3d(0.0, 0.0, 0.0), normal, (GkProjectionType)0);
        flat2.SetCanonical(raw2, GkVector3d(0.0, 0.0, 0.0), normal, (GkProjectionType)0);
        c1 = &flat1;
        c2 = &flat2;
    }
    GkExtent1d I1 = piece1.GetNaturalInterval(), I2 = piece2.GetNaturalInterval();
    unsigned long adjacency = 0;
    double const turn = span1->m_dAngle + span2->m_dAngle;
    if (m_bSelf) {
        if (span1 == span2)
            return 1000;
        if (span2->m_lFirstSpan == span1->m_lFirstSpan + 1)
            adjacency = 1;
        else if (span1->m_lFirstSpan == span2->m_lFirstSpan + 1)
            adjacency = 2;
        if (adjacency == 1 && span1->m_eEndContinuity > 2 && turn < 360.0)
            return 1000;
        if (adjacency == 2 && span1->m_eStartContinuity > 2 && turn < 360.0)
            return 1000;
    }
    if (m_eOperation == 2) {
        GkExtent3d grown = pair[0]->m_sBox;
        grown.ExpandAbsolute(boxTol);
        GkExtent3d overlap;
        if (grown.Intersect(pair[1]->m_sBox, overlap) != 1000)
            overlap = grown;
        if (m_pSolutions->GetSize() == 0) {
            GkSolution count;
            count.m_lType = GK_ST_SINGLE_VALUE;
            count.m_lNumParameters = 7;
            GkVector3d const lo = overlap.GetMin(), hi = overlap.GetMax();
            for (unsigned long i = 0; i < 3; ++i) {
                count.m_sStart.m_dParameters[i] = lo[i];
                count.m_sStart.m_dParameters[3 + i] = hi[i];
            }
            count.m_sStart.m_dParameters[6] = 1.0;
            count.m_sEnd.m_dParameters[0] = I1.GetMin();
            count.m_sEnd.m_dParameters[1] = I1.GetMax();
            count.m_sEnd.m_dParameters[2] = I2.GetMin();
            count.m_sEnd.m_dParameters[3] = I2.GetMax();
            count.m_pNodes[0] = pair[0];
            count.m_pNodes[1] = pair[1];
            m_pSolutions->Add(count);
            return 1000;
        }
        GkSolution& count = (*m_pSolutions)[0];
        count.m_sStart.m_dParameters[6] += 1.0;
        for (unsigned long i = 0; i < 3; ++i) {
            double& lo = count.m_sStart.m_dParameters[i];
            double& hi = count.m_sStart.m_dParameters[3 + i];
            lo = overlap.GetMin()[i] < lo ? overlap.GetMin()[i] : lo;
            hi = overlap.GetMax()[i] > hi ? overlap.GetMax()[i] : hi;
        }
        double* e = count.m_sEnd.m_dParameters;
        e[0] = I1.GetMin() < e[0] ? I1.GetMin() : e[0];
        e[1] = I1.GetMax() > e[1] ? I1.GetMax() : e[1];
        e[2] = I2.GetMin() < e[2] ? I2.GetMin() : e[2];
        e[3] = I2.GetMax() > e[3] ? I2.GetMax() : e[3];
        return 1000;
    }

    GkExtent1d const natural1 = I1, natural2 = I2;
    if (!my_clip(I1, m_rInterval1) || !my_clip(I2, m_rInterval2))
        return 1000;
    int marks1[2], marks2[2];
    my_end_marks(*span1, natural1, m_rInterval1, marks1);
    my_end_marks(*span2, natural2, m_rInterval2, marks2);

    GkVector3d A0, A1, B0, B1;
    long status = c1->EvaluatePoint(I1.GetMin(), A0);
    if (status == 1000)
        status = c1->EvaluatePoint(I1.GetMax(), A1);
    if (status == 1000)
        status = c2->EvaluatePoint(I2.GetMin(), B0);
    if (status == 1000)
        status = c2->EvaluatePoint(I2.GetMax(), B1);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkVector3d const ch1 = A1 - A0, ch2 = B1 - B0;
    double chordAngle = 360.0;
    if (ch1.LengthSquared() >= 1e-24 && ch2.LengthSquared() >= 1e-24) {
        status = ch1.AngleBetween(ch2, chordAngle);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        chordAngle *= kDegrees;
        if (chordAngle > 90.0)
            chordAngle = 180.0 - chordAngle;
    }
    int flat = turn < 0.99 * chordAngle;
    if (adjacency && flat && ch1.Dot(ch2) > 0.0)
        return 1000;

    // Spans that are the curves' own pieces and whose polygons stay apart
    // along the view have nothing within the tolerance to be found.
    MyFlatPair polygons;
    if (view && &raw1 == &piece1 && &raw2 == &piece2 && my_flat_pair(span1, span2, view[0], polygons) &&
        my_hulls_apart(polygons, tol > boxTol ? tol : boxTol))
        return 1000;

    auto record = [&](double s, double t, double d) {
        GkSolution r;
        r.m_lType = GK_ST_SINGLE_VALUE;
        r.m_lNumParameters = 2;
        r.m_sStart.m_dParameters[0] = s;
        r.m_sStart.m_dParameters[1] = t;
        r.m_sStart.m_dValue = d;
        r.m_pNodes[0] = pair[0];
        r.m_pNodes[1] = pair[1];
        return r;
    };
    auto outside = [](double x) { return x < 1e-12 || x > 0.999999999999; };

    // End-to-end contacts at breaks of both curves.
    for (int e1 = 0; e1 < 2; ++e1) {
        for (int e2 = 0; e2 < 2; ++e2) {
            if (marks1[e1] != 1 || marks2[e2] != 1)
                continue;
            GkVector3d const& P = e1 ? A1 : A0;
            GkVector3d const& Q = e2 ? B1 : B0;
            double const s = e1 ? I1.GetMax() : I1.GetMin();
            double const t = e2 ? I2.GetMax() : I2.GetMin();
            GkVector3d const in1 = e1 ? -ch1 : ch1, in2 = e2 ? -ch2 : ch2;
            if (in1.LengthSquared() < 1e-24 || in2.LengthSquared() < 1e-24)
                continue;
            double const gap = (P - Q).Length();
            if (gap >= tol)
                continue;
            int accept = flat || (in1.Dot(in2) < -1e-12 && turn < 90.0);
            if (!accept && !flat && c1->GetDegree() <= 2 && c2->GetDegree() <= 2) {
                GkVector3d da[2], db[2];
                if (c1->Evaluate(s, 1, 1, da) == 1000 && c2->Evaluate(t, 1, 1, db) == 1000 &&
                    da[1].Unitize() == 1000 && db[1].Unitize() == 1000) {
                    GkVector3d u1 = in1, u2 = in2;
                    u1.Unitize();
                    u2.Unitize();
                    accept = (da[1] * db[1]).LengthSquared() < 1e-24 && (u1 * u2).LengthSquared() > 1e-12;
                }
            }
            if (!accept)
                continue;
            double a = 0.0, b = 0.0;
            int decided = 0;
            if (gkgu_LineLineClosestPoint(A0, ch1, B0, ch2, a, b) == 1000) {
                decided = outside(a) && outside(b);
            } else if (in1.Dot(in2) < 1e-12) {
                double q = 0.0;
                if (gkgu_LineClosestPoint(A0, ch1, Q, q) == 1000)
                    decided = outside(q);
            }
            if (decided) {
                AddSortedSolution(record(s, t, gap), 4);
                return 1000;
            }
        }
    }

    if (!flat) {
        GkSolution found[2];
        unsigned long count = 0;
        long const coincident =
            c1->SimpleCoincidenceChecker(I1, *c2, I2, tol, view ? nullptr : span1->GetPseudoBox(),
                                         view ? nullptr : span2->GetPseudoBox(), count, found);
        // A checker that cannot decide leaves the pair to the point search.
        int ranges = 0;
        for (unsigned long i = 0; coincident == 1000 && i < count && i < 2; ++i) {
            found[i].m_lNumParameters = 2;
            found[i].m_pNodes[0] = pair[0];
            found[i].m_pNodes[1] = pair[1];
            if (found[i].m_lType == GK_ST_RANGE_OF_VALUES) {
                AddSortedSolution(found[i], 4);
                ranges = 1;
                continue;
            }
            int keep = 0;
            status = my_filter_solution(*c1, I1, *c2, I2, marks1, marks2, adjacency, tol, found[i], keep);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (keep)
                AddSortedSolution(found[i], 4);
        }
        if (ranges)
            return 1000;
        if (!m_bProjected) {
            GkExtent3d common;
            if (!pair[0]->m_sBox.AreDisjoint(pair[1]->m_sBox) && pair[0]->m_sBox.Intersect(pair[1]->m_sBox, common) == 1000) {
                GkVector3d const size = common.GetSize();
                double const thin = 1e-12 * (1.0 + common.GetMax().GetMaxDimension());
                if (size.x < thin && size.y < thin && size.z < thin)
                    flat = 1;
            }
        }
    }

    // Ends of either span at a break are projected onto the other span.
    int endAnswer = 0;
    for (int side = 0; side < 2; ++side) {
        const GkCurve& from = side == 0 ? raw1 : raw2;
        const GkCurve& onto = side == 0 ? raw2 : raw1;
        const GkExtent1d& fromI = side == 0 ? I1 : I2;
        const GkExtent1d& ontoI = side == 0 ? I2 : I1;
        const int* marks = side == 0 ? marks1 : marks2;
        GkVector3d const& origin = side == 0 ? A0 : B0;
        GkVector3d const& chord = side == 0 ? ch1 : ch2;
        for (int end = 0; end < 2; ++end) {
            if (marks[end] > (end == 0 ? 2 : 1))
                continue;
            double const e = end == 0 ? fromI.GetMin() : fromI.GetMax();
            GkVector3d p;
            status = from.EvaluatePoint(e, p);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            // An end kept clear of the other span's polygon across the view
            // has no foot nearer than the tolerance: the search would only
            // confirm it.
            if (my_point_clear_of_polygon(polygons, side == 0, p, tol))
                continue;
            GkSolution foot;
            int got = 0;
            status = onto.LocalPointSolve(ontoI, 3, p, &tol, nullptr, m_pDirections, ontoI.Evaluate(0.5), got, foot);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (!got)
                continue;
            double const d = foot.m_sStart.m_dValue, u = foot.m_sStart.m_dParameters[0];
            if (d >= tol || !(d < tol / 100.0 || !my_on_boundary(ontoI, u)))
                continue;
            AddSortedSolution(side == 0 ? record(e, u, d) : record(u, e, d), 4);
            endAnswer = 1;
            if (flat) {
                GkVector3d q;
                status = onto.EvaluatePoint(u, q);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                if (chord.LengthSquared() < 1e-24)
                    return 1000;
                double x = 0.0;
                if (gkgu_LineClosestPoint(origin, chord, q, x) == 1000 && outside(x))
                    return 1000;
            }
        }
    }

    double guesses[10][2];
    unsigned long guessCount = 0;
    if (flat) {
        double a = 0.5, b = 0.5;
        if (gkgu_LineLineClosestPoint(A0, ch1, B0, ch2, a, b) != 1000)
            a = b = 0.5;
        a = a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a);
        b = b < 0.0 ? 0.0 : (b > 1.0 ? 1.0 : b);
        guesses[guessCount][0] = I1.Evaluate(a);
        guesses[guessCount++][1] = I2.Evaluate(b);
    } else {
        static const double f[5][2] = {{0.5, 0.5}, {0.0, 0.0}, {0.0, 1.0}, {1.0, 0.0}, {1.0, 1.0}};
        for (int i = 0; i < 5; ++i) {
            guesses[guessCount][0] = I1.Evaluate(f[i][0]);
            guesses[guessCount++][1] = I2.Evaluate(f[i][1]);
        }
    }
    if (c1->IsDegenerate(1e-12) || c2->IsDegenerate(1e-12))
        return 1000;
    for (unsigned long g = 0; g < guessCount; ++g) {
        int got = 0;
        double s = 0.0, t = 0.0, d = 0.0;
        status = c1->LocalCurveIntersect(I1, *c2, I2, tol, guesses[g][0], guesses[g][1], got, s, t, d);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
            if (!got)
            continue;
        GkSolution r = record(s, t, d);
        int keep = 0;
        status = my_filter_solution(*c1, I1, *c2, I2, marks1, marks2, adjacency, tol, r, keep);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!keep)
            continue;
        if (my_on_boundary(I1, s) && my_on_boundary(I2, t) && endAnswer && d > tol / 100.0)
            continue;
        AddSortedSolution(r, 4);
        if (!flat && g < 5 && guessCount < 10) {
            int more = 0;
            double gs = 0.0, gt = 0.0;
            status = my_find_additional_cc_tangent_guess(*c1, I1, *c2, I2, s, t, more, gs, gt);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (more) {
                guesses[guessCount][0] = gs;
                guesses[guessCount++][1] = gt;
            }
        }
    }
    return 1000;
}
