// Composite curves: chains of owned curve segments.

#include "GkCompositeCurve.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCurveCache.h"
#include "GkCompositeOffsetInternal.h"
#include "GkOffsetCurve.h"
#include "GkContext.h"
#include "gkos_memory.h"
#include "gkgu_tsect.h"
#include "GkSolutionArray.h"
#include "gkos_math.h"

#include <cstdio>
#include "my_nurbs_kernels.h"

// Keeps chains of curve segments that own their curves, and derives joined splines, loop
// orientation and planar offsets from them. Loose B-splines become chains by a greedy nearest-end
// search, after which each finished chain is flushed into a composite. Offsetting runs in stages:
// the profile is copied, the copies are offset, gaps at convex corners are filled, then the
// offsets are cut where they cross and pieces too near the profile are dropped. A status of 1000
// means success; other codes go through the report macro and back to the caller. Plain pointer
// lists carry the curves between stages, so each hand-over must empty the list that gave them up,
// or a later cleanup would delete them twice.
#define COMPOSITE_REPORT(code) gkos_ErrorMessage((long)(code), "GkCompositeCurve", __LINE__, (unsigned short const*)0)

// The new object takes over the curve pointers without copying, and its destructor deletes them,
// so the caller must not delete them after a successful build. Without sense flags, segments count
// as running forward. Break values are optional and otherwise stay 0.0.
GkCompositeCurve::GkCompositeCurve(unsigned long dimension, const GkTA<GkCurve*>& curves, int closed,
                                   const GkTA<int>* sameSenses, const GkTA<double>* breaks)
    : GkCurve(dimension), m_lNumSegments(0), m_pSegments(nullptr), m_bClosed(closed)
{
    unsigned long const n = curves.GetSize();
    if (n == 0)
        return;
    // If this allocation fails, the count stays 0 and the object is a valid empty chain. It then
    // holds none of the curves, so they still belong to the caller.
    m_pSegments = static_cast<GkCompositeCurveSegment*>(gkos_Calloc(n, sizeof(GkCompositeCurveSegment), GetMemPool()));
    if (!m_pSegments)
        return;
    // The count is set after the array exists, because the loops in the other methods index the
    // array up to this count without testing the pointer.
    m_lNumSegments = n;
    for (unsigned long i = 0; i < n; ++i)
        m_pSegments[i] = GkCompositeCurveSegment(curves[i], sameSenses ? (*sameSenses)[i] : 1, 0.0, 0.0);
    if (breaks) {
        // A break is the gap after a segment, and the previous gap becomes the next segment's
        // start break. A closed chain with breaks 0.1, 0.2, 0.3 gets the pairs (0.3, 0.1), (0.1,
        // 0.2), (0.2, 0.3). An open chain begins with 1e20, meaning nothing lies before it.
        double running = closed ? (*breaks)[n - 1] : 1e20;
        for (unsigned long i = 0; i < n; ++i) {
            m_pSegments[i].m_dStartBreak = running;
            running = (*breaks)[i];
            m_pSegments[i].m_dEndBreak = (*breaks)[i];
        }
    }
}

// Deletes the curves first and the record array second, since the records hold the curve pointers.
// A curve shared with another owner must therefore be taken out or copied before the composite
// dies.
GkCompositeCurve::~GkCompositeCurve()
{
    for (unsigned long i = 0; i < m_lNumSegments; ++i)
        if (m_pSegments[i].m_pCurve)
            delete m_pSegments[i].m_pCurve;
    // The array came from gkos_Calloc on this pool, so it has to go back through gkos_Free with
    // the same pool and not through delete.
    if (m_pSegments)
        gkos_Free(m_pSegments, GetMemPool());
    m_pSegments = nullptr;
    m_lNumSegments = 0;
}

void GkCompositeCurve::Dump() const
{
    char line[256];
    snprintf(line, sizeof line, "GkCompositeCurve  Num Segments = %ld, Closed =%ld\n", (long)m_lNumSegments,
             (long)m_bClosed);
    gkos_WriteBuffer(line);
    for (unsigned long i = 0; i < m_lNumSegments; ++i) {
        snprintf(line, sizeof line, "     Curve[%ld]=0x,  Same Sense=%ld\n", (long)i, (long)m_pSegments[i].m_bSameSense);
        gkos_WriteBuffer(line);
        if (m_pSegments[i].m_pCurve)
            m_pSegments[i].m_pCurve->Dump();
    }
}

// Returns a pointer into the live record array, not a copy. AddCurve replaces that array, so a
// pointer obtained earlier must not be used after it.
GkCompositeCurveSegment* GkCompositeCurve::GetCurveSegment(unsigned long index) const
{
    // The index is unsigned, so a negative value passed by a caller turns into a huge one and is
    // turned down here as well.
    if (index >= m_lNumSegments) {
        COMPOSITE_REPORT(1001);
        return nullptr;
    }
    return &m_pSegments[index];
}

long GkCompositeCurve::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    // Every segment is moved; a segment that refuses does not stop the rest.
    for (unsigned long i = 0; i < m_lNumSegments; ++i)
        if (m_pSegments[i].m_pCurve)
            m_pSegments[i].m_pCurve->Transform(placement, scale);
    return 1000;
}

void GkCompositeCurve::Draw() const
{
    for (unsigned long i = 0; i < m_lNumSegments; ++i)
        if (m_pSegments[i].m_pCurve)
            m_pSegments[i].m_pCurve->DrawWDeriv(m_pSegments[i].m_pCurve->GetNaturalInterval(), 0);
}

// Hands out the chain as parallel lists, where entry i of both lists describes segment i. The
// curve pointers remain owned by this composite, and the caller's lists are emptied first. The
// sense list may be null.
long GkCompositeCurve::GetCanonical(unsigned long& dimension, GkTA<GkCurve*>& curves, int& closed,
                                    GkTA<int>* sameSenses) const
{
    dimension = GetDim();
    closed = m_bClosed;
    curves.ReSet();
    if (sameSenses)
        sameSenses->ReSet();
    for (unsigned long i = 0; i < m_lNumSegments; ++i) {
        curves.Add(m_pSegments[i].m_pCurve);
        if (sameSenses)
            sameSenses->Add(m_pSegments[i].m_bSameSense);
    }
    return 1000;
}

// Rebuilds the whole record array with one more entry at the front or the back. On success the
// composite owns the new curve; on a failure return the chain is unchanged and the curve stays
// with the caller.
long GkCompositeCurve::AddCurve(GkCurve* curve, int sameSense, int atFront, int setClosed)
{
    unsigned long dimension = 0;
    int closed = 0;
    GkTA<GkCurve*> curves(0, nullptr, 0);
    GkTA<int> senses(0, nullptr, 0);
    long status = GetCanonical(dimension, curves, closed, &senses);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    if (atFront) {
        // Both lists must grow at the same position, because curves and senses are paired again by
        // index further down.
        curves.InsertAt(0, curve, 1);
        senses.InsertAt(0, sameSense, 1);
    } else {
        curves.Add(curve);
        senses.Add(sameSense);
    }
    const unsigned long n = curves.GetSize();
    // The new array is filled before the old one is released, so running out of memory leaves the
    // existing chain usable.
    GkCompositeCurveSegment* records =
        static_cast<GkCompositeCurveSegment*>(gkos_Calloc(n, sizeof(GkCompositeCurveSegment), GetMemPool()));
    if (!records) {
        COMPOSITE_REPORT(1002);
        return 1002;
    }
    for (unsigned long i = 0; i < n; ++i)
        records[i] = GkCompositeCurveSegment(curves[i], senses[i], 0.0, 0.0);
    // Releases the old records alone. The curves they pointed to live on in the new records and
    // must not be deleted here.
    if (m_pSegments)
        gkos_Free(m_pSegments, GetMemPool());
    m_pSegments = records;
    m_lNumSegments = n;
    // The flag can be raised here but not lowered: passing 0 leaves a chain that was already
    // closed as it is.
    if (setClosed)
        m_bClosed = 1;
    return 1000;
}

// Joins the segments into a single new B-spline. Segments that are B-splines already are used
// directly, others are converted to temporary splines that are deleted after the join. On success
// the caller owns the result.
long GkCompositeCurve::MakeCompositeNurb(const GkContext& context, GkBSplineCurve*& result) const
{
    result = nullptr;
    GkTA<GkBSplineCurve*> curves(context);
    GkTA<GkBSplineCurve*> converted(context);
    GkTA<int> senses(context);
    long status = 1000;
    for (unsigned long i = 0; i < m_lNumSegments && status == 1000; ++i) {
        GkCurve* c = m_pSegments[i].m_pCurve;
        GkBSplineCurve* spline = c && c->IsKindOf(14033) ? static_cast<GkBSplineCurve*>(c) : nullptr;
        if (c && !spline) {
            // Segments of other kinds join through their B-spline form.
            double tolerance = 1e-6 * c->ApproximateLength(c->GetNaturalInterval(), 5);
            // The conversion tolerance is a millionth of the segment's approximate length, so a
            // length of 50 gives 5e-5. The negated test also catches a zero length or a value that
            // is not a number and falls back to 1e-12.
            if (!(tolerance > 1e-12))
                tolerance = 1e-12;
            status = c->CreateNonRationalNurb(context, tolerance, spline);
            // Temporaries are remembered in their own list, because the list to be joined also
            // holds curves owned by this composite, which must survive.
            if (status == 1000 && spline)
                converted.Add(spline);
        }
        curves.Add(spline);
        senses.Add(m_pSegments[i].m_bSameSense);
    }
    if (status == 1000)
        status = GkBSplineCurve::CreateByJoining(context, curves, &senses, result);
    // Runs on success and failure alike, so temporaries made before a failing segment are released
    // too.
    for (unsigned long i = 0; i < converted.GetSize(); ++i)
        delete converted[i];
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    // A successful status with no curve counts as an error, so a caller that sees 1000 can rely on
    // a non-null result.
    if (!result) {
        COMPOSITE_REPORT(1006);
        return 1006;
    }
    return 1000;
}

namespace {

// Turns the current chain into composites: one per run of items whose gaps
// stay within the search radius; gaps of the bridging band get a line.
long my_flush_curve(const GkContext& context, GkCurveItem& head, double R, double B, double D, double E,
                    GkTA<GkCompositeCurve*>& composites)
{
    // Three lists are built side by side: the curves, their senses, and the gap that follows each
    // entry. They are emptied whenever a run ends, ready for the next one.
    GkTA<GkCurve*> curves(context);
    GkTA<int> senses(context);
    GkTA<double> breaks(context);
    GkCurveItem* first = nullptr;
    long result = 1000;
    for (GkCurveItem* item = head.m_pNext; item; item = item->m_pNext) {
        if (!first)
            first = item;
        curves.Add(item->m_pCurve);
        senses.Add(item->m_bSameSense);
        GkCurveItem* partner = item->m_pNext;
        int closed = 0;
        // A gap wider than R ends the run. The last item of a chain still carries its initial gap
        // of 1e20, which is how the end of the list is recognised.
        const bool ends = item->m_dGap > R;
        if (ends) {
            if (item == first) {
                const double length = item->m_pCurve->ApproximateLength(item->m_pCurve->GetNaturalInterval(), 5);
                // A run made of one curve shorter than B is dropped: it enters no composite, and
                // the curve itself is not deleted here.
                if (length < B) {
                    curves.ReSet();
                    senses.ReSet();
                    breaks.ReSet();
                    first = nullptr;
                    continue;
                }
                breaks.Add(item->m_dGap);
            }
            // The distance from the run's end back to its start decides whether it closes. For a
            // run of one item, this compares the curve's end with its own start.
            const double back = item->m_vEnd.DistanceBetween(first->m_vStart);
            if (back < R) {
                // The closing distance replaces the end marker, so the code below treats the step
                // from last to first like any inner gap and can bridge it with a line too.
                item->m_dGap = back;
                partner = first;
                closed = 1;
            } else {
                partner = nullptr;
            }
        }
        // The bridging band includes D and excludes E. With D = 0.01 and E = 0.1, a gap of 0.05
        // gets a line, while a gap of 0.1 is left open and recorded as a break.
        const double g = item->m_dGap;
        if (partner && D <= g && g < E) {
            GkBSplineCurve* line = nullptr;
            long status = GkBSplineCurve::CreateLineSegment(context, 3, item->m_vEnd, partner->m_vStart, line, 0);
            if (status == 1000 && line) {
                // The line touches both neighbours, so the gap before it and the gap after it are
                // both recorded as zero.
                breaks.Add(0.0);
                curves.Add(line);
                senses.Add(1);
                breaks.Add(0.0);
            } else {
                COMPOSITE_REPORT(status == 1000 ? 1006 : status);
                // A failed line does not stop the work: the composite is still built with the open
                // gap as its break, and the error is returned at the end.
                result = status == 1000 ? 1006 : status;
                breaks.Add(g);
            }
        } else {
            breaks.Add(g);
        }
        if (ends) {
            // The composite takes over the curves and any bridging lines in the list. Emptying the
            // lists afterwards drops the pointers without deleting the curves.
            GkCompositeCurve* composite = new (context) GkCompositeCurve(3, curves, closed, &senses, &breaks);
            composites.Add(composite);
            curves.ReSet();
            senses.ReSet();
            breaks.ReSet();
            first = nullptr;
        }
    }
    // The chain is used up, so the head is cleared before the caller starts another one.
    head.m_pNext = nullptr;
    return result;
}

}  // namespace

// Sorts loose curves into chains. It starts from the lowest unused curve, extends the back until
// nothing is near enough, then the front, and then flushes the chain. The composites refer to the
// input curves themselves, not to copies, so those curves pass into the composites' ownership.
long GkCompositeCurve::BuildCompositesFromCurves(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                                 int flag, double tolerance, double joinTolerance, double limit2,
                                                 double limit3, double limit4, double limit5,
                                                 GkTA<GkCompositeCurve*>& composites)
{
    (void)flag;
    (void)tolerance;
    const double limits[5] = {joinTolerance, limit2, limit3, limit4, limit5};
    // The search radius becomes the last positive limit in the listed order, not the largest.
    // Limits 0.01, 0.5, 0, 0.2, 0 give 0.2. With no positive limit it stays 0, and only ends that
    // coincide exactly are joined.
    double R = 0;
    for (double l : limits)
        if (l > 0)
            R = l;
    composites.ReSet();
    const unsigned long n = curves.GetSize();
    if (n == 0)
        return 1000;
    // One scratch record per input curve. The chain is linked through these records, so they must
    // stay in place until the last flush.
    GkCurveItem* items = static_cast<GkCurveItem*>(gkos_Calloc(n, sizeof(GkCurveItem), context.GetMemPool()));
    if (!items) {
        COMPOSITE_REPORT(1002);
        return 1002;
    }
    for (unsigned long i = 0; i < n; ++i) {
        GkCurveItem& it = items[i];
        it.m_pCurve = curves[i];
        it.m_bSameSense = 1;
        it.m_vStart = GkVector3d(0, 0, 0);
        it.m_vEnd = GkVector3d(0, 0, 0);
        it.m_pNext = nullptr;
        // Until a successor is linked, the gap is 1e20, which the flush reads as the end of the
        // chain.
        it.m_dGap = 1e20;
        it.m_bUsed = 0;
        // The ends are cached once, because the search below compares them many times. They are
        // later swapped in the record when a curve is used backwards.
        if (it.m_pCurve)
            it.m_pCurve->GetEnds(it.m_vStart, it.m_vEnd, nullptr, nullptr);
        else
            it.m_bUsed = 1;  // nothing to chain
    }
    GkCurveItem head{};
    head.m_pNext = nullptr;
    long result = 1000;
    // Seeds a chain with the first unused curve, which is then both its front and its back.
    // Returns false when none is left, which ends the outer loop.
    auto start_chain = [&](GkCurveItem*& front, GkCurveItem*& back) {
        for (unsigned long i = 0; i < n; ++i)
            if (!items[i].m_bUsed) {
                head.m_pNext = &items[i];
                items[i].m_bUsed = 1;
                front = back = &items[i];
                return true;
            }
        return false;
    };
    GkCurveItem *front = nullptr, *back = nullptr;
    bool atBack = true;
    bool going = start_chain(front, back);
    // Each turn links one curve, switches from the back to the front, or flushes the chain and
    // starts another. Used marks are not taken back, so the loop must end.
    while (going) {
        double best = 1e20;
        GkCurveItem* candidate = nullptr;
        int reverse = 0;
        for (unsigned long i = 0; i < n; ++i) {
            GkCurveItem& it = items[i];
            if (it.m_bUsed)
                continue;
            double d1, d2;
            int r1, r2;
            // The new curve has to run on in the chain's direction. At the back its start should
            // meet the chain's end; at the front its end should meet the chain's start. The
            // opposite pairing means the curve must be reversed.
            if (atBack) {
                d1 = it.m_vStart.DistanceBetween(back->m_vEnd);
                r1 = 0;
                d2 = it.m_vEnd.DistanceBetween(back->m_vEnd);
                r2 = 1;
            } else {
                d1 = it.m_vStart.DistanceBetween(front->m_vStart);
                r1 = 1;
                d2 = it.m_vEnd.DistanceBetween(front->m_vStart);
                r2 = 0;
            }
            // The strict comparison settles ties: the curve with the lower index wins, and within
            // one curve the start is preferred to the end.
            if (d1 < best) {
                best = d1;
                candidate = &it;
                reverse = r1;
            }
            if (d2 < best) {
                best = d2;
                candidate = &it;
                reverse = r2;
            }
        }
        // A distance equal to R is still accepted. If no unused curve remains, best keeps 1e20 and
        // the chain stops growing at this side.
        if (best > R)
            candidate = nullptr;
        if (!candidate) {
            // Failing at the back is not the end of the chain; the front is tried next. Only when
            // that fails too is the chain flushed.
            if (atBack) {
                atBack = false;
                continue;
            }
            // The join tolerance serves as the shortest length for a lone curve, and limit3 and
            // limit4 are the edges of the bridging band. An error is kept for the return value
            // while the remaining curves are still chained.
            long status = my_flush_curve(context, head, R, joinTolerance, limit3, limit4, composites);
            if (status != 1000)
                result = status;
            atBack = true;
            going = start_chain(front, back);
            continue;
        }
        // Reversal touches the record alone: the sense flag becomes 0 and the cached ends swap,
        // while the curve keeps its parameterization. Later distance tests then see the ends in
        // chain order.
        if (reverse) {
            candidate->m_bSameSense = 0;
            GkVector3d t = candidate->m_vStart;
            candidate->m_vStart = candidate->m_vEnd;
            candidate->m_vEnd = t;
        }
        candidate->m_bUsed = 1;
        if (atBack) {
            // A gap belongs to the item before it, so linking at the back stores the distance in
            // the old back item. The candidate keeps 1e20 as the new end.
            back->m_dGap = best;
            candidate->m_pNext = back->m_pNext;
            back->m_pNext = candidate;
            back = candidate;
        } else {
            // At the front the candidate comes first, so the distance to the old front is stored
            // in the candidate itself.
            candidate->m_dGap = best;
            candidate->m_pNext = head.m_pNext;
            head.m_pNext = candidate;
            front = candidate;
        }
    }
    // Frees the records alone; the curves in them now belong to the composites or remain with the
    // caller.
    gkos_Free(items, context.GetMemPool());
    return result;
}

namespace {

// The foot of a point on a curve (nearest point over its natural interval).
long my_foot_on_curve(const GkCurve& curve, const GkVector3d& point, GkVector3d& foot)
{
    // The first solution is taken as the foot and its parameter is evaluated on the curve. An
    // empty solution list is an error, so a status of 1000 means the foot was set.
    GkSolutionArray solutions;
    long status = curve.GlobalPointSolve(curve.GetNaturalInterval(), (GkSolverOperationType)3, point, 1e-6, nullptr,
                                         nullptr, (GkSolutionRequestedType)0, solutions);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    if (solutions.GetSize() == 0) {
        COMPOSITE_REPORT(1001);
        return 1001;
    }
    status = curve.EvaluatePoint(solutions[0].m_sStart.m_dParameters[0], foot);
    if (status != 1000)
        COMPOSITE_REPORT(status);
    return status;
}

// The polygon GkBSplineCurve::Tessellate gives, with no chord height, the
// angle tolerance given and at least three segments, for a plain B-spline of
// two control points and degree one over its whole clamped knot interval,
// worked out as its cut works it out without the cut's records and tree.
// The cut halves the piece at the middle of its knots and halves each half
// again: each split point is the cutter's blend (my_kernels::comcpt) of the
// piece's two points at the cutter's ratio, and each test below is the cut's
// own (a piece of two points turns no angle, so only its length and its
// degeneracy decide). The four quarters, none merged again by the tree
// (each pair's run is longer than the step), give the five points in order.
// False, with nothing written, for any other curve or course of the cut:
// the caller then tessellates.
bool my_straight_polygon(const GkCurve& curve, const GkExtent1d& interval, double angleTolerance,
                         GkTA<GkVector3d>& points)
{
    // The tolerance test is written in negated form so that a value that is not a number is turned
    // away along with the small ones.
    if (curve.GetType() != 14033 || !(angleTolerance >= 1e-12))
        return false;
    const qd_curve* r = static_cast<const GkBSplineCurve&>(curve).GetQdNurbPointer();
    // The last fields are indices, not counts: 1 means two control points and 3 means four knots.
    if (!r || r->degree != 1 || !r->polygon || r->polygon->last != 1 || !r->knotvector || r->knotvector->last != 3)
        return false;
    const double* K = r->knotvector->knots;
    const double a = K[1], b = K[3];
    // With two equal knots at each end and the interval matching exactly, the curve is one
    // straight span from a to b. Exact comparison is intended, as any difference simply sends the
    // caller to the tessellator.
    if (K[0] != a || K[2] != b || interval.GetMin() != a || interval.GetMax() != b)
        return false;
    const double L = interval.GetLength();
    // For a knot range of length 1 the step is 1/3. The whole range and its halves of 0.5 are too
    // long, while quarters of 0.25 are accepted, so the polygon has points at 0, 0.25, 0.5, 0.75
    // and 1.
    const double maxStep = L / 3.0;
    // The cut's span test for a piece of length len that turns no angle.
    auto accepted = [&](double len, int halved) {
        int accept = len > maxStep ? 0 : 1;
        if (len / 2.0 < 1e-4 * L)
            accept = 1;
        if (halved && len < 1e-6)
            accept = 1;
        return accept;
    };
    // The tree's merge test for a run of two pieces.
    auto merged = [&](double len) { return len < 1e-4 * L || !(len > maxStep); };
    // The squared limit corresponds to a distance of 1e-12 between two points.
    auto degenerate = [](const GkVector3d& p, const GkVector3d& q) { return (q - p).LengthSquared() < 1e-24; };
    const qd_cpoint P0 = r->polygon->points[0], P1 = r->polygon->points[1];
    const GkVector3d E0 = gkcache_EuclideanPoint(P0), E1 = gkcache_EuclideanPoint(P1);
    if (degenerate(E0, E1) || accepted(b - a, 0))
        return false;
    const double u = (a + b) / 2.0;
    // When a and b are neighbouring floating-point numbers, the midpoint rounds onto one of them.
    // This test keeps the divisions below from working on an empty half.
    if (!(a < u && u < b))
        return false;
    const double alpha = (u - a) / (b - a);
    qd_cpoint M;
    // The blend is done on the control points as stored, before conversion to Euclidean points, so
    // a differing weight at the two ends is carried into the split point.
    my_kernels::comcpt(alpha, P1, 1.0 - alpha, P0, &M);
    const GkVector3d EM = gkcache_EuclideanPoint(M);
    if (degenerate(E0, EM) || accepted(u - a, 1) || degenerate(EM, E1) || accepted(b - u, 1))
        return false;
    const double q1 = (a + u) / 2.0, q3 = (u + b) / 2.0;
    if (!(a < q1 && q1 < u && u < q3 && q3 < b))
        return false;
    const double alpha1 = (q1 - a) / (u - a), alpha3 = (q3 - u) / (b - u);
    qd_cpoint M1, M3;
    my_kernels::comcpt(alpha1, M, 1.0 - alpha1, P0, &M1);
    my_kernels::comcpt(alpha3, P1, 1.0 - alpha3, M, &M3);
    const GkVector3d E1q = gkcache_EuclideanPoint(M1), E3q = gkcache_EuclideanPoint(M3);
    // All four quarters must be accepted without another halving. If one is not, the real
    // tessellation would be finer than five points and the shortcut does not apply.
    if (degenerate(E0, E1q) || !accepted(q1 - a, 1) || degenerate(E1q, EM) || !accepted(u - q1, 1) ||
        degenerate(EM, E3q) || !accepted(q3 - u, 1) || degenerate(E3q, E1) || !accepted(b - q3, 1))
        return false;
    if (merged(u - a) || merged(b - u) || merged(b - a))
        return false;
    // The output is first touched here, after the last test, which keeps the promise that a false
    // return leaves the list alone.
    points.ReSet();
    points.Add(E0);
    points.Add(E1q);
    points.Add(EM);
    points.Add(E3q);
    points.Add(E1);
    return true;
}

}  // namespace

// Finds which way a loop runs about the normal: 1 for positive signed area, 2 for negative. The
// curves become one polygon whose projected area gives the answer and whose total turn confirms
// it. When the two disagree, the loop is repeated with a finer polygon. The optional box collects
// x and y of the polygon points and is not cleared first.
long GkCompositeCurve::ComputeProjectedLoopOrientation(const GkTA<GkCurve*>& curves, const GkTA<int>& sameSenses,
                                                       const GkVector3d& normal, GkOrTy& orientation, GkExtent2d* box)
{
    const unsigned long count = curves.GetSize();
    if (count == 0) {
        COMPOSITE_REPORT(1001);
        return 1001;
    }
    // Memory comes from the first curve's context; if the first entry is null, the arrays are
    // created without one.
    const GkContext* ctx = curves[0] ? curves[0]->GetContext() : nullptr;
    auto array3 = [&]() { return ctx ? GkTA<GkVector3d>(*ctx) : GkTA<GkVector3d>(0, nullptr, 0); };
    GkTA<GkVector3d> polygon = array3();
    GkTA<GkVector3d> piece = array3();
    GkTA<GkCurve*> owner = ctx ? GkTA<GkCurve*>(*ctx) : GkTA<GkCurve*>(0, nullptr, 0);
    // Divided by ten at the top of each pass, so the three passes use 10, 1 and 0.1.
    double angleTolerance = 100.0;
    for (int pass = 0; pass < 3; ++pass) {
        angleTolerance /= 10.0;
        polygon.ReSet();
        owner.ReSet();
        for (unsigned long i = 0; i < count; ++i) {
            const GkCurve* c = curves[i];
            if (!c)
                continue;
            const GkExtent1d interval = c->GetNaturalInterval();
            piece.ReSet();
            // Curves of this kind are represented by their two end points alone. For others, the
            // two-point shortcut is tried first and the general tessellation runs when it
            // declines.
            if (c->IsKindOf(14010)) {
                GkVector3d a, b;
                long status = c->EvaluatePoint(interval.GetMin(), a);
                if (status == 1000)
                    status = c->EvaluatePoint(interval.GetMax(), b);
                if (status != 1000) {
                    COMPOSITE_REPORT(status);
                    return status;
                }
                piece.Add(a);
                piece.Add(b);
            } else if (my_straight_polygon(*c, interval, angleTolerance, piece)) {
            } else if (c->Tessellate(interval, 0.0, angleTolerance, 3, nullptr, &piece) != 1000) {
                // A curve that cannot be tessellated adds no points. The polygon then runs
                // straight from the curve before it to the one after it.
                piece.ReSet();
            }
            const unsigned long m = piece.GetSize();
            for (unsigned long k = 0; k < m; ++k) {
                // A curve used backwards gives its points in reverse order, so the polygon follows
                // the loop and not the curve's own parameterization.
                const GkVector3d& p = sameSenses[i] == 1 ? piece[k] : piece[m - 1 - k];
                if (box)
                    box->AddPoint2d(GkVector2d(p.x, p.y));
                polygon.Add(p);
                // The owner list runs parallel to the polygon, so an edge can later be traced back
                // to the curve it came from.
                owner.Add(const_cast<GkCurve*>(c));
            }
        }
        const unsigned long n = polygon.GetSize();
        // Reports a suspiciously small polygon but does not stop; the measurement continues with
        // at least two points.
        if (n <= 3)
            gkos_ErrorMessage(1005L, "GkCompositeCurve", __LINE__, "GK_ASSERT");
        if (n < 2) {
            // nothing to measure: no turn, no area
            orientation = 2;
            continue;
        }
        double area = 0.0, turn = 0.0;
        // In a closed loop the last point repeats the first, so the predecessor of point 0 is
        // point n - 2. For a square A B C D A the walk starts with q = D and c = A, and measures a
        // turn at each of the four corners.
        GkVector3d q = polygon[n - 2], c = polygon[0];
        const GkCurve* qCurve = owner[n - 2];
        const GkVector3d origin(0.0, 0.0, 0.0);
        for (unsigned long k = 1; k < n; ++k) {
            const GkVector3d x = polygon[k];
            const GkCurve* xCurve = owner[k];
            GkVector3d incoming = c - q, outgoing = x - c;
            // Neighbouring curves repeat their shared point, giving an edge of zero length whose
            // direction is undefined. Edges shorter than 1e-6 are skipped without moving c, so a
            // run of tiny edges is measured once it adds up.
            if (outgoing.LengthSquared() < 1e-12)
                continue;
            GkVector3d u, v;
            long status = gkgu_PointProjectToPlane(c, origin, normal, u);
            if (status == 1000)
                status = gkgu_PointProjectToPlane(x, origin, normal, v);
            if (status != 1000) {
                COMPOSITE_REPORT(status);
                return status;
            }
            // A point projected onto the origin spans no triangle and cannot be normalized, so its
            // area term is left out.
            if (u.LengthSquared() > 1e-24) {
                GkVector3d uh = u;
                if ((status = uh.Unitize()) != 1000) {
                    COMPOSITE_REPORT(status);
                    return status;
                }
                // Area of the triangle from the origin to u and v: half the length of u times the
                // height of v over it. For u = (2,0) and v = (1,3) this is 2 * 3 / 2 = 3. The sign
                // follows, and parts outside the loop cancel in the sum.
                const double a = u.Length() * (v - v.Dot(uh) * uh).Length() / 2.0;
                area += (u * v).Dot(normal) < 0.0 ? -a : a;
            }
            double theta = 0.0;
            if ((status = normal.CCWAngleBetween(incoming, outgoing, theta)) != 1000) {
                COMPOSITE_REPORT(status);
                return status;
            }
            // Close to a half turn the sign of the angle depends on tiny errors, and a wrong sign
            // shifts the total by a full turn. Beyond 165 degrees the direction is therefore
            // measured again.
            if (gkos_Fabs(theta) > 2.8797932657906435) {
                // a cusp: measure against the neighbouring curve, not the raw edge
                const bool shortOut = outgoing.LengthSquared() < incoming.LengthSquared();
                // The end of the shorter edge is projected onto the curve of the longer one. Both
                // directions then cover a similar stretch from the cusp, and their angle shows on
                // which side the loop turns.
                GkVector3d foot;
                status = shortOut ? my_foot_on_curve(*qCurve, x, foot) : my_foot_on_curve(*xCurve, q, foot);
                if (status != 1000)
                    return status;
                if (shortOut)
                    incoming = c - foot;
                else
                    outgoing = foot - c;
                if ((status = normal.CCWAngleBetween(incoming, outgoing, theta)) != 1000) {
                    COMPOSITE_REPORT(status);
                    return status;
                }
            }
            turn += theta;
            // Moves on by one edge. The owner of the new point becomes the curve of the incoming
            // edge, which the cusp test needs at the next corner.
            q = c;
            c = x;
            qCurve = xCurve;
        }
        // The area decides and the turn must support it. A simple counterclockwise loop turns by
        // about 6.28 in total, so a turn below 0.01 here suggests the polygon was too coarse and
        // another pass follows.
        if (area > 1e-8) {
            orientation = 1;
            if (turn >= 0.01)
                return 1000;
        } else if (area < -1e-8) {
            orientation = 2;
            if (turn <= 0.01)
                return 1000;
        } else {
            // With practically no area, the sign of the turn is the best answer, and the next pass
            // tries again if one is left.
            orientation = turn > 0.0 ? 1 : 2;
        }
    }
    // After the third pass, the last orientation found stands, even though area and turn did not
    // confirm each other.
    return 1000;
}

// ---------------------------------------------------------------------------
// Planar offsets

namespace {

const double kOffsetPi = 3.141591653589793; // pi - 1e-6 bounds the turns that get a corner

// Deletes the curves of a list and empties it.
void my_delete_all(GkTA<GkBSplineCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    curves.ReSet();
}

// Evaluates position and first derivative in one call. The tangent is not normalized, so its
// length depends on the parameterization, and callers that need a direction must scale it
// themselves.
long my_point_and_tangent(const GkCurve& curve, double t, GkVector3d& point, GkVector3d& tangent)
{
    GkVector3d d[2];
    long const status = curve.Evaluate(t, 1, 1, d);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    point = d[0];
    tangent = d[1];
    return 1000;
}

long my_line(const GkContext& context, const GkVector3d& a, const GkVector3d& b, GkBSplineCurve*& line)
{
    line = nullptr;
    long const status = GkBSplineCurve::CreateLineSegment(context, 3, a, b, line, 0);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    // Turns success without a curve into error 1006, so callers can use the line without testing
    // it.
    if (!line) {
        COMPOSITE_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// Extends the offset ending at s and the one starting at e until they meet;
// met is 1 when they did and the offsets list holds the trimmed extensions.
long my_extend_to_meet(const GkContext& context, GkTA<GkBSplineCurve*>& offsets, const GkVector3d& s,
                       const GkVector3d& e, int& met)
{
    // met stays 0 on each return that leaves the list unchanged. With a status of 1000 that means
    // no meeting point was found, and the caller falls back to straight extensions.
    met = 0;
    long status;
    long indexA = -1, indexB = -1;
    double LA = 0.0;
    for (unsigned long i = 0; i < offsets.GetSize(); ++i) {
        GkBSplineCurve* c = offsets[i];
        GkExtent1d const I = c->GetNaturalInterval();
        // The matching distance is a thousandth of the curve's approximate length, so it scales
        // with the curve: an offset of length 20 matches within 0.02.
        double const L = c->ApproximateLength(I, 10) / 1000.0;
        GkVector3d p, t;
        if ((status = my_point_and_tangent(*c, I.GetMax(), p, t)) != 1000)
            return status;
        if (p.DistanceBetween(s) < L) {
            indexA = (long)i;
            LA = L;
        }
        if ((status = my_point_and_tangent(*c, I.GetMin(), p, t)) != 1000)
            return status;
        if (p.DistanceBetween(e) < L)
            indexB = (long)i;
    }
    // One side of the corner may have no offset in the list, for instance when its offset
    // collapsed and was dropped.
    if (indexA < 0 || indexB < 0)
        return 1000;
    GkBSplineCurve* A = offsets[(unsigned long)indexA];
    GkBSplineCurve* B = offsets[(unsigned long)indexB];
    GkExtent1d const IA = A->GetNaturalInterval();
    GkExtent1d const IB = B->GetNaturalInterval();
    double const minB = IB.GetMin();
    double const maxA = IA.GetMax();
    GkBSplineCurve* Bx = nullptr;
    GkBSplineCurve* Ax = nullptr;
    // Extends B backwards by ten times its own parameter range. On the interval [0, 1] the new
    // start is -10, while the old part keeps its parameters, which the comparisons with minB below
    // rely on.
    status = B->CreateExtendedCurve(context, minB - 10.0 * (IB.GetMax() - IB.GetMin()), GK_CONTINUITY_TANGENT_CURVATURE,
                                    Bx, 1);
    if (status != 1000 || !Bx) {
        status = status != 1000 ? status : 1006;
        COMPOSITE_REPORT(status);
        return status;
    }
    if (A == B) {
        // One curve closes the corner with itself: it is extended at both ends.
        status = Bx->CreateExtendedCurve(context, maxA + 10.0 * (IA.GetMax() - IA.GetMin()),
                                         GK_CONTINUITY_TANGENT_CURVATURE, Ax, 1);
        delete Bx;
        if (status != 1000 || !Ax) {
            status = status != 1000 ? status : 1006;
            COMPOSITE_REPORT(status);
            delete Ax;
            return status;
        }
        // From here on both names refer to the same curve, and the cleanup and the trim below must
        // take that into account.
        Bx = Ax;
        A->Notify(GK_NOTIFY_COPY, Ax, nullptr);
    } else {
        status = A->CreateExtendedCurve(context, maxA + 10.0 * (IA.GetMax() - IA.GetMin()),
                                        GK_CONTINUITY_TANGENT_CURVATURE, Ax, 1);
        if (status != 1000 || !Ax) {
            status = status != 1000 ? status : 1006;
            COMPOSITE_REPORT(status);
            delete Bx;
            delete Ax;
            return status;
        }
        A->Notify(GK_NOTIFY_COPY, Ax, nullptr);
        B->Notify(GK_NOTIFY_COPY, Bx, nullptr);
    }
    // Used on the paths that give up after extending. The comparison prevents a double delete when
    // one curve stands for both sides.
    auto release = [&]() {
        if (Ax != Bx)
            delete Ax;
        delete Bx;
    };
    int found = 0;
    double tB = 0.0, tA = 0.0, distance = 0.0;
    // The search starts from the old ends, minB and maxA, since the corner is expected just beyond
    // them.
    status = Bx->LocalCurveIntersect(Bx->GetNaturalInterval(), *Ax, Ax->GetNaturalInterval(), LA, minB, maxA, found,
                                     tB, tA, distance);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        release();
        return status;
    }
    // The meeting point must lie in the added parts of both curves. A hit inside an original part
    // would cut away some of the real offset, so it counts as not met.
    if (!(found && tB < minB && tA > maxA)) {
        release();
        return 1000;
    }
    // A curve that meets itself is cut at both ends in one step. Otherwise B keeps the part after
    // the meeting point and A the part before it.
    if (Ax == Bx) {
        GkExtent1d piece(tB, tA);
        status = Ax->Trim(piece);
    } else {
        GkExtent1d pieceB(tB, Bx->GetNaturalInterval().GetMax());
        status = Bx->Trim(pieceB);
        if (status == 1000) {
            GkExtent1d pieceA(Ax->GetNaturalInterval().GetMin(), tA);
            status = Ax->Trim(pieceA);
        }
    }
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        release();
        return status;
    }
    // The trimmed curves take the places of the originals in the list, and only then are the
    // originals deleted. Pointers to the old entries held elsewhere are invalid after this.
    offsets[(unsigned long)indexA] = Ax;
    offsets[(unsigned long)indexB] = Bx;
    delete A;
    if (B != A)
        delete B;
    met = 1;
    return 1000;
}

// The corner between the offset ending at s (tangent ts) and the one starting
// at e (tangent te), about the profile's corner point a.
long my_create_corner(const GkContext& context, GkTA<GkBSplineCurve*>* offsets, const GkVector3d& a,
                      const GkVector3d& s, const GkVector3d& ts, const GkVector3d& e, const GkVector3d& te,
                      GkOffsetCornerType cornerType, GkBSplineCurve*& first, GkBSplineCurve*& second)
{
    // Both outputs start as null and may stay null on success, when the neighbours were extended
    // to meet or no line is needed.
    first = nullptr;
    second = nullptr;
    long status;
    if (cornerType == GK_OFFSET_CORNER_ROUND) {
        GkVector3d const r1 = s - a;
        GkVector3d const r2 = e - a;
        // When the two radii are parallel they define no plane, as at a half turn. The tangent at
        // s then takes the place of r2, so the arc leaves s in the direction of travel.
        GkVector3d const ref = (r1 * r2).LengthSquared() < 1e-12 ? ts : r2;
        GkVector3d X, Y, Z;
        status = r1.MakeUnitOrthoVectors(&ref, X, Y, Z);
        if (status != 1000) {
            COMPOSITE_REPORT(status);
            return status;
        }
        double phi = 0.0;
        status = Z.CCWAngleBetween(r1, r2, phi);
        if (status != 1000) {
            COMPOSITE_REPORT(status);
            return status;
        }
        // The plane's axes were built from the radii, so the size of the angle is enough. It is in
        // radians, and the arc call below takes degrees: 1.5708 becomes 90.
        phi = gkos_Fabs(phi);
        GkAxis2Placement placement;
        status = placement.SetCanonical(a, X, Y);
        if (status == 1000)
            status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, r1.Length(), 0.0,
                                                         phi * 180.0 / 3.14159265358979323846,
                                                         GK_NURB_CIRCLE_QUADRATIC, first);
        if (status != 1000) {
            COMPOSITE_REPORT(status);
            first = nullptr;
            return status;
        }
        return 1000;
    }
    if (cornerType != GK_OFFSET_CORNER_EXTEND) {
        COMPOSITE_REPORT(1001);
        return 1001;
    }
    // Without a list there is nothing to extend, and the corner is made from straight lines right
    // away.
    if (offsets) {
        int met = 0;
        status = my_extend_to_meet(context, *offsets, s, e, met);
        if (status != 1000) {
            COMPOSITE_REPORT(status);
            return status;
        }
        if (met)
            return 1000;
    }
    // Both parameters start at 0, so when one tangent vanishes, its side keeps its end point and
    // only the other line is extended towards it.
    double lambda = 0.0, mu = 0.0;
    if (ts.LengthSquared() > 1e-24 && te.LengthSquared() > 1e-24)
        status = gkgu_LineLineClosestPoint(s, ts, e, te, lambda, mu);
    else if (!(ts.LengthSquared() > 1e-24))
        status = gkgu_LineClosestPoint(e, te, s, mu);
    else
        status = gkgu_LineClosestPoint(s, ts, e, lambda);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    // With s = (0,1), ts = (2,0), e = (3,-2) and te = (0,-1), the lines meet at (3,1): lambda is
    // 1.5 and mu is -3. The pieces run (0,1) to (3,1) and (3,1) to (3,-2). A parameter near 0
    // would give a line without length, so it is skipped.
    if (!(gkos_Fabs(lambda) < 1e-12) && (status = my_line(context, s, s + ts * lambda, first)) != 1000)
        return status;
    if (!(gkos_Fabs(mu) < 1e-12) && (status = my_line(context, e + te * mu, e, second)) != 1000) {
        // The caller gets both pieces or none, so the first line is withdrawn when the second
        // fails.
        delete first;
        first = nullptr;
        return status;
    }
    return 1000;
}

// Corner pieces of the turn from the previous copy's end to the next copy's
// start, for one side; pieces get the offset map of the two segments.
long my_offset_corner(const GkContext& context, GkTA<GkBSplineCurve*>& offsets, GkTA<GkBSplineCurve*>* search,
                      const GkBSplineCurve& previous, const GkBSplineCurve& next, const GkVector3d& a,
                      const GkVector3d& normal, double distance, double tolerance, GkOffsetCornerType cornerType,
                      const unsigned long* map)
{
    // The corner points are evaluated on offset curves of the two profile copies, not read from
    // the approximated splines, so they exist even where an offset was dropped as degenerate.
    GkOffsetCurve before(3, previous, previous.GetNaturalInterval(), normal, distance);
    GkOffsetCurve after(3, next, next.GetNaturalInterval(), normal, distance);
    GkVector3d s, ts, e, te;
    long status = my_point_and_tangent(before, before.GetNaturalInterval().GetMax(), s, ts);
    if (status == 1000)
        status = my_point_and_tangent(after, after.GetNaturalInterval().GetMin(), e, te);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    // Ends closer than the tolerance already join, and a filler piece there would be too small to
    // be of use.
    if (s.DistanceBetween(e) < tolerance)
        return 1000;
    GkBSplineCurve* pieces[2] = {nullptr, nullptr};
    status = my_create_corner(context, search, a, s, ts, e, te, cornerType, pieces[0], pieces[1]);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    for (int i = 0; i < 2; ++i) {
        if (!pieces[i])
            continue;
        // The first piece names the previous segment and then the next, the second piece the
        // reverse order, so each lists first the segment it adjoins. The tag is left off when no
        // map is given.
        if (map)
            pieces[i]->AddAttribute(new (context) GkOffsetMapAttribute(102, 1, 0, map[0], map[1 + i], map[2 - i]));
        offsets.Add(pieces[i]);
    }
    return 1000;
}

// Wraps the offset call so that a collapsed result comes back as null with status 1000. An arc of
// radius 5 offset inwards by 5 shrinks to a point, for example. Callers must test the pointer as
// well as the status.
long my_simple_offset(const GkContext& context, const GkBSplineCurve& curve, double tolerance,
                      const GkVector3d& normal, double distance, GkBSplineCurve*& offset)
{
    offset = nullptr;
    long const status = curve.CreateSimpleOffset(context, tolerance, normal, distance, offset);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    if (offset && offset->IsDegenerate(1e-12)) {
        delete offset;
        offset = nullptr;
    }
    return 1000;
}

} // namespace

// Offsets several composites together, so that trimming can also cut the offsets of one profile
// against those of another. Side code 1 asks for the negative side, 2 for the positive and 3 for
// both. On success the caller owns the results; on failure the list is empty.
long GkCompositeCurve::CreateOffsetsOfManyCurves(const GkContext& context, const GkTA<GkCompositeCurve*>& composites,
                                                 const GkTA<unsigned long>& sideCodes, double tolerance,
                                                 const GkVector3d& normal, GkOffsetCornerType cornerType, int trim,
                                                 double distance, GkTA<GkBSplineCurve*>& results)
{
    results.ReSet();
    GkTA<GkBSplineCurve*> caps(context);
    GkTA<GkBSplineCurve*> current(context);
    GkTA<GkBSplineCurve*> copies(context);
    GkTA<GkBSplineCurve*> offsets(context);
    // Common exit for errors. At any moment a curve is in one of these lists only, which is what
    // makes deleting all four correct.
    auto fail = [&](long code) {
        COMPOSITE_REPORT(code);
        my_delete_all(current);
        my_delete_all(copies);
        my_delete_all(offsets);
        my_delete_all(caps);
        return code;
    };
    long status;
    for (unsigned long o = 0; o < composites.GetSize(); ++o) {
        const GkCompositeCurve* composite = composites[o];
        current.ReSet();
        if (!composite || o >= sideCodes.GetSize())
            return fail(1007);
        unsigned long const code = sideCodes[o];
        if (code < 1 || code > 3)
            return fail(1001);
        bool const positive = code == 2 || code == 3;
        bool const negative = code == 1 || code == 3;
        unsigned long const n = composite->GetNumSegments();
        int closed = 0;
        GkVector3d first;
        for (unsigned long u = 0; u < n; ++u) {
            const GkCompositeCurveSegment& segment = composite->m_pSegments[u];
            if (!segment.m_pCurve || !segment.m_pCurve->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
                // No B-spline copy can be made of another kind of curve.
                gkos_ErrorMessage(1005L, "GkCompositeCurve", __LINE__,
                                  reinterpret_cast<unsigned short const*>("GK_ASSERT"));
                return fail(1001);
            }
            // Works on a copy, because reversing and tagging must not change the segment owned by
            // the composite.
            GkBSplineCurve* copy = new (context) GkBSplineCurve(*static_cast<GkBSplineCurve*>(segment.m_pCurve));
            current.Add(copy);
            // Turning the copy round makes all copies run in chain order, so the end of one meets
            // the start of the next and the sense flags can be ignored from here on.
            if (!segment.m_bSameSense) {
                GkExtent1d reversed;
                status = copy->ReverseParameterization(copy->GetNaturalInterval(), reversed);
                if (status != 1000)
                    return fail(status);
            }
            GkExtent1d const I = copy->GetNaturalInterval();
            if (u == 0 && (status = copy->EvaluatePoint(I.GetMin(), first)) != 1000)
                return fail(status);
            if (u + 1 == n) {
                GkVector3d last;
                if ((status = copy->EvaluatePoint(I.GetMax(), last)) != 1000)
                    return fail(status);
                // The chain counts as closed when its ends coincide, even without the flag. The
                // tolerance grows with the coordinates: about 1e-9 for values near 1000.
                closed = first.DistanceBetween(last) < 1e-12 * (1.0 + first.GetMaxDimension()) ||
                         composite->IsClosed();
            }
            for (int side = 0; side < 2; ++side) {
                if (!(side == 0 ? positive : negative))
                    continue;
                GkBSplineCurve* offset = nullptr;
                status = my_simple_offset(context, *copy, tolerance, normal, side == 0 ? distance : -distance, offset);
                if (status != 1000)
                    return fail(status);
                if (!offset)
                    continue;
                offsets.Add(offset);
                // Tags the offset with its side, composite and segment, so that its origin can be
                // looked up later.
                offset->AddAttribute(new (context) GkOffsetMapAttribute(102, 0, side, o, u, 0));
            }
            if (code == 3 && u + 1 == n && !composite->IsClosed()) {
                for (int end = 0; end < 2; ++end) {
                    const GkBSplineCurve& c = *current[end == 0 ? 0 : current.GetSize() - 1];
                    GkExtent1d const J = c.GetNaturalInterval();
                    GkVector3d p, t;
                    if ((status = my_point_and_tangent(c, end == 0 ? J.GetMin() : J.GetMax(), p, t)) != 1000)
                        return fail(status);
                    // The cross product of tangent and normal points sideways in the plane. Its
                    // unit vector is scaled by the distance both ways to give the end points of
                    // the cap line.
                    GkVector3d w = t * normal;
                    if ((status = w.Unitize()) != 1000)
                        return fail(status);
                    GkBSplineCurve* cap = nullptr;
                    if ((status = my_line(context, p - w * distance, p + w * distance, cap)) != 1000)
                        return fail(status);
                    // Caps have their own list, since they join the results at the end without
                    // being cut or classified.
                    caps.Add(cap);
                }
            }
        }
        // Visits the joints between consecutive copies. The joint before the first copy exists
        // only in a closed chain, where the previous copy is the last one; with a single closed
        // segment, both are the same curve.
        for (unsigned long k = 0; k < current.GetSize(); ++k) {
            unsigned long previousIndex;
            if (k > 0)
                previousIndex = k - 1;
            else if (closed)
                previousIndex = current.GetSize() - 1;
            else
                continue;
            const GkBSplineCurve& previous = *current[previousIndex];
            const GkBSplineCurve& next = *current[k];
            GkVector3d a, ta, b, tb;
            status = my_point_and_tangent(previous, previous.GetNaturalInterval().GetMax(), a, ta);
            if (status == 1000)
                status = my_point_and_tangent(next, next.GetNaturalInterval().GetMin(), b, tb);
            if (status != 1000)
                return fail(status);
            double theta = 0.0;
            if ((status = normal.CCWAngleBetween(ta, tb, theta)) != 1000)
                return fail(status);
            unsigned long const map[3] = {o, previousIndex, k};
            // A joint opens a gap on its outer side only: the positive side for a positive turn,
            // the negative side for a negative one. On the inner side the offsets cross and are
            // left to the trimming. Turns within 1e-6 of zero or of a half turn get no corner.
            if (theta > 1e-6 && theta < kOffsetPi && positive)
                status = my_offset_corner(context, offsets, &offsets, previous, next, a, normal, distance, tolerance,
                                          cornerType, map);
            else if (theta < -1e-6 && theta > -kOffsetPi && negative)
                status = my_offset_corner(context, offsets, &offsets, previous, next, a, normal, -distance,
                                          tolerance, cornerType, map);
            if (status != 1000)
                return fail(status);
        }
        // The copies are kept, as trimming measures against the profile of all composites.
        // Emptying current right after moves the ownership and keeps the error exit from deleting
        // them twice.
        copies.Append(current);
        current.ReSet();
    }
    if (!trim) {
        results.Append(offsets);
        results.Append(caps);
        // The results own these curves now, so the source lists are emptied without deleting.
        offsets.ReSet();
        caps.ReSet();
        my_delete_all(copies);
        return 1000;
    }
    status = IntersectAndTrimOffsets(context, offsets, distance, tolerance, copies, results);
    if (status != 1000) {
        // A failed trim may already have added some pieces, so these are deleted before the error
        // is returned.
        my_delete_all(results);
        return fail(status);
    }
    results.Append(caps);
    caps.ReSet();
    // The trimmed results are copies of pieces, so the untrimmed offsets are no longer needed.
    my_delete_all(offsets);
    my_delete_all(copies);
    return 1000;
}

// Runs the offsetting of many curves on a list that holds just this composite. The const cast
// serves the list's element type; the composite is read and its segments are copied, not changed.
long GkCompositeCurve::CreateTrimmedOffsets(const GkContext& context, double tolerance, const GkVector3d& normal,
                                            GkOffsetCornerType cornerType, GkOffsetDirectionType direction, int trim,
                                            double distance, GkTA<GkBSplineCurve*>& results) const
{
    results.ReSet();
    GkTA<GkCompositeCurve*> composites(context);
    composites.Add(const_cast<GkCompositeCurve*>(this));
    GkTA<unsigned long> codes(context);
    // Any direction other than negative or positive is taken as both sides.
    codes.Add(direction == GK_OFFSET_DIRECTION_NEGATIVE ? 1UL : direction == GK_OFFSET_DIRECTION_POSITIVE ? 2UL : 3UL);
    long const status =
        CreateOffsetsOfManyCurves(context, composites, codes, tolerance, normal, cornerType, trim, distance, results);
    if (status != 1000)
        COMPOSITE_REPORT(status);
    return status;
}

// Offsets a single curve, using arcs throughout. A closed curve may get one arc where its end
// meets its start; an open one offset to both sides gets an arc round each end. The curve itself
// is read in place and not copied.
long GkCompositeCurve::CreateOffsetsOfCurve(const GkContext& context, const GkBSplineCurve* curve,
                                            unsigned long sideCode, double tolerance, const GkVector3d& normal,
                                            int trim, double distance, GkTA<GkBSplineCurve*>& results)
{
    results.ReSet();
    if (sideCode < 1 || sideCode > 3) {
        COMPOSITE_REPORT(1001);
        return 1001;
    }
    if (!curve) {
        COMPOSITE_REPORT(1006);
        return 1006;
    }
    bool const positive = sideCode == 2 || sideCode == 3;
    bool const negative = sideCode == 1 || sideCode == 3;
    GkTA<GkBSplineCurve*> offsets(context);
    auto fail = [&](long code) {
        COMPOSITE_REPORT(code);
        my_delete_all(offsets);
        return code;
    };
    GkExtent1d const I = curve->GetNaturalInterval();
    double const t0 = I.GetMin(), t1 = I.GetMax();
    GkVector3d p0, p1;
    long status = curve->EvaluatePoint(t0, p0);
    if (status == 1000)
        status = curve->EvaluatePoint(t1, p1);
    if (status != 1000)
        return fail(status);
    bool const closed = p0.DistanceBetween(p1) < 1e-12 * (1.0 + p0.GetMaxDimension());
    for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? positive : negative))
            continue;
        GkBSplineCurve* offset = nullptr;
        status = my_simple_offset(context, *curve, tolerance, normal, side == 0 ? distance : -distance, offset);
        if (status != 1000)
            return fail(status);
        if (offset)
            offsets.Add(offset);
    }
    if (closed) {
        GkVector3d a, T0, q, T1;
        status = my_point_and_tangent(*curve, t0, a, T0);
        if (status == 1000)
            status = my_point_and_tangent(*curve, t1, q, T1);
        if (status != 1000)
            return fail(status);
        // The turn is taken from the end tangent to the start tangent, the order in which the
        // closed curve passes its seam.
        double theta = 0.0;
        if ((status = normal.CCWAngleBetween(T1, T0, theta)) != 1000)
            return fail(status);
        if (theta > 1e-6 && theta < kOffsetPi && positive)
            status = my_offset_corner(context, offsets, nullptr, *curve, *curve, a, normal, distance, tolerance,
                                      GK_OFFSET_CORNER_ROUND, nullptr);
        else if (theta < -1e-6 && theta > -kOffsetPi && negative)
            status = my_offset_corner(context, offsets, nullptr, *curve, *curve, a, normal, -distance, tolerance,
                                      GK_OFFSET_CORNER_ROUND, nullptr);
        if (status != 1000)
            return fail(status);
    } else if (sideCode == 3) {
        // Both sides are evaluated directly at the curve's ends, so the arcs run from the positive
        // side to the negative side about the curve's own end point.
        GkOffsetCurve plus(3, *curve, I, normal, distance);
        GkOffsetCurve minus(3, *curve, I, normal, -distance);
        for (int end = 0; end < 2; ++end) {
            double const t = end == 0 ? t0 : t1;
            GkVector3d s, ts, e, te, a;
            status = my_point_and_tangent(plus, t, s, ts);
            if (status == 1000)
                status = my_point_and_tangent(minus, t, e, te);
            if (status == 1000)
                status = curve->EvaluatePoint(t, a);
            if (status != 1000)
                return fail(status);
            // The two radii are opposite here, so the arc's direction comes from the tangent. At
            // the start the tangent points into the curve and is reversed, so that the arc bulges
            // away from it.
            if (end == 0) {
                ts = -ts;
                te = -te;
            }
            GkBSplineCurve* half = nullptr;
            GkBSplineCurve* unused = nullptr;
            if ((status = my_create_corner(context, nullptr, a, s, ts, e, te, GK_OFFSET_CORNER_ROUND, half, unused)) !=
                1000)
                return fail(status);
            if (half)
                offsets.Add(half);
        }
    }
    if (!trim) {
        results.Append(offsets);
        offsets.ReSet();
        return 1000;
    }
    GkTA<GkBSplineCurve*> profile(context);
    // The list borrows the caller's curve for measuring, so it must not be passed to
    // my_delete_all.
    profile.Add(const_cast<GkBSplineCurve*>(curve));
    status = my_intersect_and_trim(context, offsets, distance, tolerance, profile, 0, results);
    if (status != 1000) {
        my_delete_all(results);
        return fail(status);
    }
    my_delete_all(offsets);
    return 1000;
}

// Keeps the breaks ascending and free of near duplicates. With breaks 0 and 1, a value of 0.4 goes
// in between, and a second 0.4 is ignored. The 1e-12 tolerance is scaled by the size of the
// parameter.
long my_insert_sorted_breaks(GkTA<double>& breaks, double t)
{
    for (unsigned long i = 0; i < breaks.GetSize(); ++i) {
        double const b = breaks[i];
        if (gkos_Fabs(t - b) < 1e-12 * (gkos_Fabs(t) + 1.0))
            return 1000;
        if (b > t) {
            breaks.InsertAt(i, t, 1);
            return 1000;
        }
    }
    breaks.Add(t);
    return 1000;
}

// Decides whether a piece lies far enough from the profile. A correct offset piece stays at the
// full distance from each profile curve; one that comes nearer belongs to a loop to be cut away.
// One close sample is enough to reject it.
long my_curve_classify(const GkBSplineCurve& piece, double distance, double tolerance,
                       const GkTA<GkBSplineCurve*>& profileCurves, int& keep)
{
    keep = 1;
    // At zero distance the offset lies on the profile itself, so nearness says nothing and the
    // piece is kept.
    if (gkos_Fabs(distance) < 1e-12)
        return 1000;
    // The allowance shrinks as the tolerance grows relative to the distance. At distance 1, a
    // tolerance of 0.001 rejects below 0.997, 0.05 below 0.945 and 0.2 below 0.796. A fixed factor
    // of 3 would lower that last limit to 0.4.
    double factor = 3.0;
    if (tolerance > 0.01 * distance)
        factor = 1.1;
    if (tolerance > 0.1 * distance)
        factor = 1.02;
    double const bound = 2.0 * tolerance + distance;
    GkExtent1d const I = piece.GetNaturalInterval();
    // Samples stay away from the ends, where the piece was cut at a crossing and may touch
    // neighbouring geometry.
    static const double fractions[3] = {0.1, 0.5, 0.9};
    for (unsigned long c = 0; c < profileCurves.GetSize(); ++c) {
        const GkBSplineCurve* profile = profileCurves[c];
        for (double f : fractions) {
            GkVector3d p;
            long status = piece.EvaluatePoint(I.Evaluate(f), p);
            if (status != 1000) {
                COMPOSITE_REPORT(status);
                return status;
            }
            GkSolution buffer[10];
            GkSolutionArray solutions(10, buffer);
            status = profile->GlobalPointSolve(profile->GetNaturalInterval(), 3, p, tolerance * factor, &bound, nullptr,
                                               0, solutions);
            if (status != 1000) {
                COMPOSITE_REPORT(status);
                return status;
            }
            // No solution means no profile point was found near the sample, which does not count
            // against the piece.
            if (solutions.GetSize() > 0 && solutions[0].m_sStart.m_dValue < distance - factor * tolerance) {
                keep = 0;
                return 1000;
            }
        }
    }
    return 1000;
}

// Cuts the offsets at their crossings, then copies the pieces that keep their distance into the
// results. The results are appended to and not cleared, and on an error they may hold some pieces
// already, which the caller has to delete.
long my_intersect_and_trim(const GkContext& context, const GkTA<GkBSplineCurve*>& offsets, double distance,
                           double tolerance, const GkTA<GkBSplineCurve*>& profileCurves, int measurePieces,
                           GkTA<GkBSplineCurve*>& results)
{
    GkTA<GkBSplineCurve*> pieces(context);
    auto fail = [&](long code) {
        COMPOSITE_REPORT(code);
        my_delete_all(pieces);
        return code;
    };
    long status;
    for (unsigned long i = 0; i < offsets.GetSize(); ++i) {
        const GkBSplineCurve* offset = offsets[i];
        GkExtent1d const I = offset->GetNaturalInterval();
        // Starts with the two ends, so an offset without crossings yields one piece. Crossings at
        // 0.3 and 0.7 on [0, 1] give the spans 0 to 0.3, 0.3 to 0.7 and 0.7 to 1.
        GkTA<double> breaks(context);
        breaks.Add(I.GetMin());
        breaks.Add(I.GetMax());
        // The offset is also intersected with itself, since a single offset can form a loop of its
        // own.
        for (unsigned long k = 0; k < offsets.GetSize(); ++k) {
            GkSolutionArray solutions;
            status = offset->GlobalCurveIntersect(I, *offsets[k], offsets[k]->GetNaturalInterval(), tolerance / 1000.0,
                                                  solutions);
            if (status != 1000)
                return fail(status);
            for (unsigned long j = 0; j < solutions.GetSize(); ++j) {
                GkSolution const& S = solutions[j];
                my_insert_sorted_breaks(breaks, S.m_sStart.m_dParameters[0]);
                // In a self-crossing both parameters lie on this offset, so it must be cut at both
                // to separate the loop. With another curve, the second parameter belongs to that
                // curve and is handled on its own turn.
                if (k == i)
                    my_insert_sorted_breaks(breaks, S.m_sStart.m_dParameters[1]);
                // Where curves overlap along a stretch, the end of the overlap is a cut as well,
                // so the shared part becomes a piece of its own.
                if (S.m_lType == GK_ST_RANGE_OF_VALUES) {
                    my_insert_sorted_breaks(breaks, S.m_sEnd.m_dParameters[0]);
                    if (k == i)
                        my_insert_sorted_breaks(breaks, S.m_sEnd.m_dParameters[1]);
                }
            }
        }
        for (unsigned long r = 1; r < breaks.GetSize(); ++r) {
            // Spans narrower than 1e-6 in parameter are passed over, because trimming to them
            // would give next to nothing.
            if (!(breaks[r] - breaks[r - 1] >= 1e-6))
                continue;
            GkBSplineCurve* piece = new (context) GkBSplineCurve(*offset);
            GkExtent1d range(breaks[r - 1], breaks[r]);
            status = piece->Trim(range);
            if (status != 1000) {
                delete piece;
                return fail(status);
            }
            // Parameter width says little about real size, so the trimmed piece is measured too
            // and dropped below a hundredth of the tolerance.
            if (piece->ApproximateLength(GkExtent1d(breaks[r - 1], breaks[r]), 5) < tolerance / 100.0)
                delete piece;
            else
                pieces.Add(piece);
        }
    }
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        const GkBSplineCurve& piece = *pieces[i];
        // On request, pieces shorter than twice the tolerance are dropped without being
        // classified. The many-curve path asks for this; the single-curve path does not.
        if (measurePieces && piece.ApproximateLength(piece.GetNaturalInterval(), 10) < 2.0 * tolerance)
            continue;
        int keep = 0;
        status = my_curve_classify(piece, distance, tolerance, profileCurves, keep);
        if (status != 1000)
            return fail(status);
        if (keep)
            results.Add(new (context) GkBSplineCurve(piece));
    }
    // The results received their own copies, so the whole working list can be deleted without
    // sorting out which pieces were kept.
    my_delete_all(pieces);
    return 1000;
}

// Calls the shared trimming with the short-piece check switched on. The offsets and the profile
// are read only and stay with the caller.
long GkCompositeCurve::IntersectAndTrimOffsets(const GkContext& context, const GkTA<GkBSplineCurve*>& offsets,
                                               double distance, double tolerance,
                                               const GkTA<GkBSplineCurve*>& profileCurves,
                                               GkTA<GkBSplineCurve*>& results)
{
    long const status = my_intersect_and_trim(context, offsets, distance, tolerance, profileCurves, 1, results);
    if (status != 1000)
        COMPOSITE_REPORT(status);
    return status;
}

// ---------------------------------------------------------------------------
// GkCompositeCurveRegion

GkCompositeCurveRegion::GkCompositeCurveRegion(const GkTA<unsigned long>& values,
                                               const GkTA<GkCompositeCurve*>& composites)
    : GkAObject(), m_aValues(0, nullptr, 0), m_aComposites(0, nullptr, 0)
{
    // Copies both lists, but the composites themselves are shared by pointer and must outlive
    // their use through the region.
    m_aValues.Append(values);
    m_aComposites.Append(composites);
}

// Deletes none of the composites, so whoever created them remains responsible for them.
GkCompositeCurveRegion::~GkCompositeCurveRegion() {}

void GkCompositeCurveRegion::Dump() const
{
    char line[128];
    snprintf(line, sizeof line, "GkCompositeCurveRegion  Num Composites = %ld\n", (long)m_aComposites.GetSize());
    gkos_WriteBuffer(line);
    for (unsigned long i = 0; i < m_aComposites.GetSize(); ++i)
        if (m_aComposites[i])
            m_aComposites[i]->Dump();
}

void GkCompositeCurveRegion::Draw() const
{
    for (unsigned long i = 0; i < m_aComposites.GetSize(); ++i)
        if (m_aComposites[i])
            m_aComposites[i]->Draw();
}

// ---------------------------------------------------------------------------
// GkOffsetMapAttribute

GkOffsetMapAttribute::GkOffsetMapAttribute(unsigned long attributeId, int kind, int side, unsigned long composite,
                                           unsigned long segmentA, unsigned long segmentB)
    : GkAttribute(attributeId, (GkAttributeBehaviorType)0), m_lKind(kind), m_lSide(side), m_lComposite(composite),
      m_lSegmentA(segmentA), m_lSegmentB(segmentB)
{
}

// The five map fields are copied along with the base part, so a copied attribute names the same
// source segments as the original.
GkOffsetMapAttribute::GkOffsetMapAttribute(const GkOffsetMapAttribute& other)
    : GkAttribute(other), m_lKind(other.m_lKind), m_lSide(other.m_lSide), m_lComposite(other.m_lComposite),
      m_lSegmentA(other.m_lSegmentA), m_lSegmentB(other.m_lSegmentB)
{
}

GkOffsetMapAttribute::~GkOffsetMapAttribute() {}

void GkOffsetMapAttribute::Dump() const
{
    gkos_WriteBuffer("GkOffsetMapAttribute - ");
}

// Creates the copy through the context given, which may differ from the one the original was made
// with.
GkAttribute* GkOffsetMapAttribute::MakeCopy(const GkContext& context) const
{
    return new (context) GkOffsetMapAttribute(*this);
}
