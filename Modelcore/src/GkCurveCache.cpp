#include "GkCurveCache.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkContext.h"
#include "GkCurveInternal.h"
#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkTree.h"
#include "gkos_math.h"
#include "my_nurbs_crv.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <new>
#include <utility>
#include <vector>

namespace {

const double my_pi = 3.141592653589793;

unsigned long my_round8(unsigned long n)
{
    return (n + 7) & ~7UL;
}

// Bytes of a Bezier record of the degree: degree + 1 points, 2 degree + 2 knots.
unsigned long my_bezier_record_size(unsigned long degree)
{
    return my_compute_nurb_curve_size((int)degree, (int)(2 * degree + 1));
}

GkExtent1d my_record_interval(const qd_curve* record)
{
    const double* k = record->knotvector->knots;
    return GkExtent1d(k[0], k[record->knotvector->last]);
}

// A box's bounds kept apart from it, in registers: each takes a coordinate
// only when strictly beyond it, as AddPoint3d does from the empty box, so
// they are its bounds bit for bit.
struct my_box_bounds {
    double lx = 1e20, ly = 1e20, lz = 1e20, hx = -1e20, hy = -1e20, hz = -1e20;
    inline __attribute__((always_inline)) void Add(const GkVector3d& p)
    {
        if (p.x < lx)
            lx = p.x;
        if (p.y < ly)
            ly = p.y;
        if (p.z < lz)
            lz = p.z;
        if (p.x > hx)
            hx = p.x;
        if (p.y > hy)
            hy = p.y;
        if (p.z > hz)
            hz = p.z;
    }
    GkExtent3d Box() const
    {
        GkExtent3d box;
        box.m_vMin.Set(lx, ly, lz);
        box.m_vMax.Set(hx, hy, hz);
        return box;
    }
};

// The box of the record's control points, which holds the curve (a positive
// weighted curve lies in the hull of its control points).
GkExtent3d my_record_box(const qd_curve* record)
{
    my_box_bounds bounds;
    const qd_cpoint* const points = record->polygon->points;
    int const last = record->polygon->last;
    for (int i = 0; i <= last; ++i)
        bounds.Add(gkcache_EuclideanPoint(points[i]));
    return bounds.Box();
}

// Oriented box of the control points, first axis along the chord.
void my_record_pseudo_box(const qd_curve* record, GkPseudoBox& box)
{
    GkVector3d p0 = gkcache_EuclideanPoint(record->polygon->points[0]);
    GkVector3d e0 = gkcache_EuclideanPoint(record->polygon->points[record->polygon->last]) - p0;
    for (int i = record->polygon->last - 1; e0.LengthSquared() < 1e-24 && i > 0; --i)
        e0 = gkcache_EuclideanPoint(record->polygon->points[i]) - p0;
    if (e0.LengthSquared() < 1e-24)
        e0 = GkVector3d(1.0, 0.0, 0.0);
    e0.Unitize();
    // The control point farthest from the chord line gives the second axis.
    GkVector3d e1(0.0, 0.0, 0.0);
    double best = 0.0;
    for (int i = 1; i < record->polygon->last; ++i) {
        GkVector3d d = gkcache_EuclideanPoint(record->polygon->points[i]) - p0;
        GkVector3d off = d - e0 * d.Dot(e0);
        if (off.LengthSquared() > best) {
            best = off.LengthSquared();
            e1 = off;
        }
    }
    if (best < 1e-24) {
        GkVector3d a = gkos_Fabs(e0.x) < 0.9 ? GkVector3d(1.0, 0.0, 0.0) : GkVector3d(0.0, 1.0, 0.0);
        e1 = a - e0 * a.Dot(e0);
    }
    e1.Unitize();
    GkVector3d e2 = e0 * e1;
    e2.Unitize();
    GkPseudoBox fresh;
    box = fresh;
    box.SetBasis(e0, e1, e2);
    for (int i = 0; i <= record->polygon->last; ++i)
        box.AddPoint3d(gkcache_EuclideanPoint(record->polygon->points[i]));
}

// Measurements of one piece on its control polygon; stops at the first limit
// passed, since the caller then rejects the piece. The angle limit comes in
// radians, worked out once per cut. Each control point is read from the
// record as it is reached, in Euclidean form: a piece rejected early is not
// converted past the point that rejects it.
// Inlined at its two calls: its frame and the stores of its results through
// references were a fifth of its cost.
inline __attribute__((always_inline)) long my_compute_constants(const qd_curve* piece, double& dist,
                                                                double chordSq, double limit, double maxWidth,
                                                                double maxEdgeLength, double& chSq, double& angle,
                                                                double& width, int& degenerate,
                                                                int untilDegenerate = 0, double turnBelow = 2.0)
{
    dist = chSq = angle = width = 0.0;
    degenerate = 0;
    const qd_cpoint* const cp = piece->polygon->points;
    int const last = piece->polygon->last;
    if (last < 0) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned long const n = (unsigned long)last + 1;
    GkVector3d const p0 = gkcache_EuclideanPoint(cp[0]);
    GkVector3d d = gkcache_EuclideanPoint(cp[n - 1]) - p0;
    if (maxEdgeLength > 1e-12) {
        dist = d.Length();
        if (dist > maxEdgeLength)
            return 1000;
    }
    for (long i = (long)n - 2; d.LengthSquared() < 1e-24; --i) {
        if (i < 1) {
            degenerate = 1;
            return 1000;
        }
        d = gkcache_EuclideanPoint(cp[i]) - p0;
    }
    // A piece to be split whatever its measures needs only to be known not
    // degenerate: the measures below would be read by no one.
    if (untilDegenerate)
        return 1000;
    GkExtent3d box(p0);
    GkVector3d previous(0.0, 0.0, 0.0);
    GkVector3d before = p0;
    double sum = 0.0;
    double dd = d.LengthSquared();
    for (unsigned long r = 1; r < n; ++r) {
        GkVector3d const pr = gkcache_EuclideanPoint(cp[r]);
        // The box is read only to measure the width.
        if (maxWidth != 0.0) {
            box.AddPoint3d(pr);
            GkVector3d s = box.GetSize();
            double e[3] = {s.x, s.y, s.z};
            int over = (e[0] > maxWidth) + (e[1] > maxWidth) + (e[2] > maxWidth);
            if (over >= 2) {
                // the second largest extent
                double hi = e[0], mid = e[1], lo = e[2];
                if (mid > hi) std::swap(mid, hi);
                if (lo > hi) std::swap(lo, hi);
                if (lo > mid) std::swap(lo, mid);
                width = mid;
                return 1000;
            }
        }
        double t = (pr - p0).Dot(d) / dd;
        GkVector3d foot = p0 + d * t;
        double h = (pr - foot).LengthSquared();
        if (h > chSq)
            chSq = h;
        if (chordSq != 0.0 && chSq > chordSq)
            return 1000;
        // The last leg turns the sum only against a leg before it: without
        // one (a piece of two points has none) the rest of the step would
        // only set the previous leg, which nothing reads after it.
        if (r + 1 == n && !(previous.LengthSquared() > 1e-24))
            break;
        GkVector3d leg = pr - before;
        before = pr;
        double scale = gkos_Fabs(pr.x);
        if (gkos_Fabs(pr.y) > scale) scale = gkos_Fabs(pr.y);
        if (gkos_Fabs(pr.z) > scale) scale = gkos_Fabs(pr.z);
        if (leg.Length() < 1e-12 * (1.0 + scale))
            continue;
        leg.Unitize();
        if (previous.LengthSquared() > 1e-24) {
            double c = leg.Dot(previous);
            if (c > 1.0) c = 1.0;
            if (c < -1.0) c = -1.0;
            // A piece of three points turns once: a turn whose cosine is at
            // least turnBelow is below every angle limit the caller compares,
            // and a caller that reads the angle only against them takes zero.
            if (n == 3 && c >= turnBelow) {
                previous = leg;
                continue;
            }
            sum += std::acos(c);
            if (limit != 0.0 && sum > 1e-12 && sum > limit) {
                angle = sum * 180.0 / my_pi;
                return 1000;
            }
        }
        previous = leg;
    }
    angle = sum * 180.0 / my_pi;
    return 1000;
}

long my_create_bezier_segment_block(const qd_curve* curve, GkMemBlockMgr& block, GkTA<qd_curve*>& segments,
                                    const GkContext* context)
{
    int count = 0;
    if (qd_N_kntnsp(curve->knotvector, curve->degree, &count) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    if (count == 0)
        count = 1;
    unsigned long size = my_round8(my_bezier_record_size(curve->degree));
    block.Initialize(size, (unsigned long)count + 4, context);
    // Each record is laid out below and its knots and points written by the
    // decomposition or the cut that fills it, up to the counts it sets.
    block.SetClearBlocks(0);
    segments.SetSize((unsigned long)count);
    for (int i = 0; i < count; ++i) {
        qd_curve* element = static_cast<qd_curve*>(block.GetNewElement());
        if (!element || my_init_nurb_curve_memory(element, curve->degree, curve->degree, 2 * curve->degree + 1)) {
            GK_REPORT(1001);
            return 1001;
        }
        segments[(unsigned long)i] = element;
    }
    if (my_N_toocdc(curve, segments) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// A new element of the block laid out as a Bezier record of the degree.
qd_curve* my_new_bezier(GkMemBlockMgr& block, short degree)
{
    qd_curve* element = static_cast<qd_curve*>(block.GetNewElement());
    if (element && my_init_nurb_curve_memory(element, degree, degree, 2 * degree + 1) != 0)
        return nullptr;
    return element;
}

// The worst chord height of an aux span's run: the joined control polygon
// is read in place, span by span, each joint once, without gathering it into
// a list first (every tree build makes many).
long my_aux_chord_height(const GkCurveCache* cache, GkBezierSpan* aux)
{
    unsigned long const first = (unsigned long)aux->m_lFirstSpan, last = aux->m_lLastSpan;
    if (last >= cache->GetSpanCount()) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVector3d start, end;
    GkExtent1d run;
    aux->GetEnds(cache, start, end, run);
    GkVector3d d = end - start;
    if (d.LengthSquared() < 1e-6)
        d = GkVector3d(1.0, 0.0, 0.0);
    else
        d.Unitize();
    double worst = 0.0;
    for (unsigned long i = first; i <= last; ++i) {
        const qd_curve* record = cache->GetAt(i)->GetBezierPtr();
        for (int j = (i == first ? 0 : 1); j <= record->polygon->last; ++j) {
            GkVector3d const point = gkcache_EuclideanPoint(record->polygon->points[j]);
            double t = (point - start).Dot(d);
            double h = (point - (start + d * t)).LengthSquared();
            if (h > worst)
                worst = h;
        }
    }
    aux->m_dChordHeightSq = worst;
    return 1000;
}

// Fills an aux span from its two children. The kink at a joint of
// position continuity or worse is added in degrees, like the spans' angles.
// Without measureChord the chord height is left 0: nothing will read it, or
// the caller measures it afterwards where it is read.
long my_compute_aux_data(const GkCurveCache* cache, GkBezierSpan* aux, const GkBezierSpan* left,
                         const GkBezierSpan* right, int continuities, int measureChord)
{
    aux->m_lFirstSpan = left->m_lFirstSpan;
    aux->m_lLastSpan = right->m_lLastSpan;
    aux->m_bBoxValid = 0;
    aux->m_eStartContinuity = left->m_eStartContinuity;
    aux->m_eEndContinuity = right->m_eEndContinuity;
    aux->m_dDist = left->m_dDist + right->m_dDist;
    aux->m_dAngle = left->m_dAngle + right->m_dAngle;
    aux->m_dChordHeightSq = 0.0;
    if (!continuities && measureChord) {
        long const status = my_aux_chord_height(cache, aux);
        if (status != 1000)
            return status;
    }
    if (left->m_eEndContinuity <= 2) {
        GkBezierSpan* l = cache->GetAt(left->m_lLastSpan);
        GkBezierSpan* r = cache->GetAt((unsigned long)right->m_lFirstSpan);
        if (!l || !r)
            return 1006;
        qd_point dl[2], dr[2];
        GkExtent1d il = my_record_interval(l->GetBezierPtr());
        GkExtent1d ir = my_record_interval(r->GetBezierPtr());
        if (my_N_curder(l->GetBezierPtr(), il.GetMax(), 2, 1, dl) != 0 ||
            my_N_curder(r->GetBezierPtr(), ir.GetMin(), 1, 1, dr) != 0) {
            GK_REPORT(1001);
            return 1001;
        }
        GkVector3d a(dl[1].x, dl[1].y, dl[1].z), b(dr[1].x, dr[1].y, dr[1].z);
        double kink = 0.0;
        long status = a.AngleBetween(b, kink);
        if (status != 1000)
            return status;
        aux->m_dAngle += kink * 180.0 / my_pi;
    }
    return 1000;
}

// The limits a cut takes a piece by, read where the cut's settings are
// (references, as a lambda over them reads them): the test a piece passes
// when its measures are within them, and whether it is split for its
// length alone, before its other measures are read (unless degenerate).
struct my_cut_limits {
    double const& minStepRatio;
    double const& chordHeight;
    double const& angleTolerance;
    double const& maxWidth;
    double const& maxEdgeLength;
    double const& minStep;
    double const& maxStep;
    double const& chordSq;

    inline __attribute__((always_inline)) int Takes(const GkExtent1d& interval, double dist, double chSq,
                                                    double angle, double width, int degenerate, int halved) const
    {
        double const length = interval.GetLength();
        if (degenerate || (halved && length < 1e-6) || (minStepRatio != 0.0 && length / 2.0 < minStep))
            return 1;
        if (angle > 90.0 || (chordHeight != 0.0 && chSq > chordSq) ||
            (angleTolerance != 0.0 && angle > angleTolerance) || length > maxStep ||
            (maxWidth != 0.0 && width > maxWidth) || (maxEdgeLength != 0.0 && dist > maxEdgeLength))
            return 0;
        return 1;
    }
    inline __attribute__((always_inline)) bool SplitForLength(const GkExtent1d& interval, int halved) const
    {
        double const length = interval.GetLength();
        return !(halved && length < 1e-6) && !(minStepRatio != 0.0 && length / 2.0 < minStep) && length > maxStep;
    }
};

} // namespace

GkVector3d gkcache_EuclideanPoint(const qd_cpoint& p)
{
    if (p.w == -DBL_MAX)
        return GkVector3d(p.x, p.y, p.z == DBL_MAX ? 0.0 : p.z);
    return GkVector3d(p.x / p.w, p.y / p.w, p.z == DBL_MAX ? 0.0 : p.z / p.w);
}

// ---------------------------------------------------------------------------
// GkBezierSpan

void GkBezierSpan::ComputePseudoBox()
{
    my_record_pseudo_box(&m_sBezier, m_sPseudoBox);
    m_bBoxValid = 1;
}

GkPseudoBox* GkBezierSpan::GetPseudoBox()
{
    if (!m_bBoxValid)
        ComputePseudoBox();
    return &m_sPseudoBox;
}

void GkBezierSpan::GetEnds(const GkCurveCache* cache, GkVector3d& start, GkVector3d& end,
                           GkExtent1d& interval) const
{
    GkBezierSpan* first = cache->GetAt((unsigned long)m_lFirstSpan);
    GkBezierSpan* last = cache->GetAt(m_lLastSpan);
    if (!first || !last)
        return;
    const qd_curve* a = first->GetBezierPtr();
    const qd_curve* b = last->GetBezierPtr();
    start = gkcache_EuclideanPoint(a->polygon->points[0]);
    end = gkcache_EuclideanPoint(b->polygon->points[b->polygon->last]);
    interval = GkExtent1d(a->knotvector->knots[0], b->knotvector->knots[b->knotvector->last]);
}

// ---------------------------------------------------------------------------
// Spans already cut from an identical record

// The same curve is often cached many times over within one operation: every
// copy of an edge's curve (into a scratch B-rep, back into the model, across
// a sewing) is a new object with a cache of its own, yet its spans are the
// very pieces the first one was cut into. Cutting is a function of the record
// and the cache's settings alone, so the spans of the last records cut in
// the live operation are kept here, by the record's bytes and the settings,
// until the operation ends; a cache of an equal
// record under equal settings is given copies of them instead of cutting
// again: the same records bit for bit, so nothing read from a cache changes.
namespace {

struct my_cut_key {
    long curveType;
    int16_t degree;
    int32_t lastKnot, lastPoint;
    double intervalMin, intervalMax;
    int continuities, auxSpans;
    double chordHeight, angleTolerance, maxWidth, maxEdgeLength, minStepRatio;
    unsigned long minSegments;
    std::vector<unsigned char> bytes; // knots, then control points
};

// One span as cut: the counts of its record's arrays and its measures. The
// arrays themselves follow one another in the entry's two lists, in span
// order: two blocks per entry instead of two per span to make and to free.
struct my_cut_span {
    int16_t degree;
    int32_t knotCount, pointCount;
    double dist, chordHeightSq, angle;
    GkContinuityType start, end;
};

struct my_cut_entry {
    uint64_t hash;
    my_cut_key key;
    std::vector<my_cut_span> spans;
    std::vector<double> knots;
    std::vector<qd_cpoint> points;
    // The top box of a search tree built over these spans, once one has
    // been: a box is all that many readers of a cache take from it.
    int hasTopBox = 0;
    GkExtent3d topBox;
    // A cut for its box alone whose pieces no one was expected to read keeps
    // its box only: a cut of the record looks here for no spans.
    int hasSpans = 1;
};

// The most recent cuts of the live operation, newest first. Small: the
// repeats come close together.
struct my_cut_store {
    unsigned long scope = 0;
    std::list<my_cut_entry> entries;
};

const size_t my_cut_capacity = 64;
// Long cuts are not kept: the store stays within a few megabytes.
const unsigned long my_cut_longest = 256;

// Files a cut in the store, newest first, with the top box its tree has or
// would have (where one was made).
void my_keep_cut(my_cut_store& store, my_cut_entry&& entry, uint64_t hash, my_cut_key&& key, int boxMade,
                 const GkExtent3d& box)
{
    entry.hash = hash;
    if (boxMade) {
        entry.hasTopBox = 1;
        entry.topBox = box;
    }
    entry.key = std::move(key);
    store.entries.push_front(std::move(entry));
    if (store.entries.size() > my_cut_capacity)
        store.entries.pop_back();
}

// The cuts kept for the outermost operation scope live on this thread, or
// none outside one. They are for that operation alone: one made after it
// cuts afresh, as it would alone, and finds nothing of an earlier one's.
// Left in place at thread exit: a static cache may still cut then.
thread_local my_cut_store* t_cuts = nullptr;

// Set while a curve-curve intersection runs: the caches it cuts for their
// boxes alone it then searches, most of them, where the boxes of faces and of
// B-rep trees are never followed by a search of the caches they cut.
thread_local int t_boxPiecesWanted = 0;

// The store in the slot for the live outermost scope, emptied when an
// earlier scope filled it; none outside a scope.
template <class Store> Store* my_scoped_store(Store*& slot)
{
    unsigned long const scope = gkbsc_ArcScopeNumber();
    if (!scope)
        return nullptr;
    if (!slot)
        slot = new Store;
    Store* const store = slot;
    if (store->scope != scope) {
        store->entries.clear();
        store->scope = scope;
    }
    return store;
}

my_cut_store* my_cuts() { return my_scoped_store(t_cuts); }

uint64_t my_hash_key(const my_cut_key& k)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t x) {
        h ^= x;
        h *= 1099511628211ull;
    };
    mix((uint64_t)k.curveType);
    mix((uint64_t)(uint16_t)k.degree);
    mix(((uint64_t)(uint32_t)k.lastKnot << 32) | (uint32_t)k.lastPoint);
    // The hash only sorts out keys before they are compared in full: the
    // knots and points are taken eight bytes at a time.
    const unsigned char* bytes = k.bytes.data();
    const size_t size = k.bytes.size();
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        mix(word);
    }
    for (; i < size; ++i)
        mix(bytes[i]);
    return h;
}

bool my_same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool my_same_key(const my_cut_key& a, const my_cut_key& b)
{
    return a.curveType == b.curveType && a.degree == b.degree && a.lastKnot == b.lastKnot &&
           a.lastPoint == b.lastPoint && my_same_bits(a.intervalMin, b.intervalMin) &&
           my_same_bits(a.intervalMax, b.intervalMax) && a.continuities == b.continuities &&
           a.auxSpans == b.auxSpans && my_same_bits(a.chordHeight, b.chordHeight) &&
           my_same_bits(a.angleTolerance, b.angleTolerance) && my_same_bits(a.maxWidth, b.maxWidth) &&
           my_same_bits(a.maxEdgeLength, b.maxEdgeLength) && my_same_bits(a.minStepRatio, b.minStepRatio) &&
           a.minSegments == b.minSegments && a.bytes == b.bytes;
}

// The hash and the comparison of the key my_fill_cut_key would fill, read
// from the record in place: a lookup that finds nothing to copy builds no key.
uint64_t my_hash_record(long curveType, const qd_curve* record)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t x) {
        h ^= x;
        h *= 1099511628211ull;
    };
    mix((uint64_t)curveType);
    mix((uint64_t)(uint16_t)record->degree);
    mix(((uint64_t)(uint32_t)record->knotvector->last << 32) | (uint32_t)record->polygon->last);
    static_assert(sizeof(double) == 8 && sizeof(qd_cpoint) % 8 == 0, "the key's arrays are whole words");
    const int32_t lastKnot = record->knotvector->last;
    const int32_t lastPoint = record->polygon->last;
    const size_t knotBytes = lastKnot >= 0 ? sizeof(double) * (size_t)(lastKnot + 1) : 0;
    const size_t pointBytes = lastPoint >= 0 ? sizeof(qd_cpoint) * (size_t)(lastPoint + 1) : 0;
    const unsigned char* parts[2] = {reinterpret_cast<const unsigned char*>(record->knotvector->knots),
                                     reinterpret_cast<const unsigned char*>(record->polygon->points)};
    const size_t sizes[2] = {knotBytes, pointBytes};
    for (int p = 0; p < 2; ++p)
        for (size_t i = 0; i < sizes[p]; i += 8) {
            uint64_t word;
            std::memcpy(&word, parts[p] + i, sizeof word);
            mix(word);
        }
    return h;
}

bool my_key_of_record(const my_cut_key& k, long curveType, const qd_curve* record, const GkExtent1d& interval,
                      int continuities, int auxSpans, double chordHeight, double angleTolerance, double maxWidth,
                      double maxEdgeLength, double minStepRatio, unsigned long minSegments)
{
    const int32_t lastKnot = record->knotvector->last;
    const int32_t lastPoint = record->polygon->last;
    if (k.curveType != curveType || k.degree != record->degree || k.lastKnot != lastKnot ||
        k.lastPoint != lastPoint || !my_same_bits(k.intervalMin, interval.GetMin()) ||
        !my_same_bits(k.intervalMax, interval.GetMax()) || k.continuities != continuities ||
        k.auxSpans != auxSpans || !my_same_bits(k.chordHeight, chordHeight) ||
        !my_same_bits(k.angleTolerance, angleTolerance) || !my_same_bits(k.maxWidth, maxWidth) ||
        !my_same_bits(k.maxEdgeLength, maxEdgeLength) || !my_same_bits(k.minStepRatio, minStepRatio) ||
        k.minSegments != minSegments)
        return false;
    const size_t knotBytes = lastKnot >= 0 ? sizeof(double) * (size_t)(lastKnot + 1) : 0;
    const size_t pointBytes = lastPoint >= 0 ? sizeof(qd_cpoint) * (size_t)(lastPoint + 1) : 0;
    if (k.bytes.size() != knotBytes + pointBytes)
        return false;
    return (!knotBytes || std::memcmp(k.bytes.data(), record->knotvector->knots, knotBytes) == 0) &&
           (!pointBytes || std::memcmp(k.bytes.data() + knotBytes, record->polygon->points, pointBytes) == 0);
}

// The key of a record cut under the settings.
void my_fill_cut_key(my_cut_key& key, long curveType, const qd_curve* record, const GkExtent1d& interval,
                     int continuities, int auxSpans, double chordHeight, double angleTolerance, double maxWidth,
                     double maxEdgeLength, double minStepRatio, unsigned long minSegments)
{
    key.curveType = curveType;
    key.degree = record->degree;
    key.lastKnot = record->knotvector->last;
    key.lastPoint = record->polygon->last;
    key.intervalMin = interval.GetMin();
    key.intervalMax = interval.GetMax();
    key.continuities = continuities;
    key.auxSpans = auxSpans;
    key.chordHeight = chordHeight;
    key.angleTolerance = angleTolerance;
    key.maxWidth = maxWidth;
    key.maxEdgeLength = maxEdgeLength;
    key.minStepRatio = minStepRatio;
    key.minSegments = minSegments;
    const size_t knotBytes = key.lastKnot >= 0 ? sizeof(double) * (size_t)(key.lastKnot + 1) : 0;
    const size_t pointBytes = key.lastPoint >= 0 ? sizeof(qd_cpoint) * (size_t)(key.lastPoint + 1) : 0;
    key.bytes.resize(knotBytes + pointBytes);
    if (knotBytes)
        std::memcpy(key.bytes.data(), record->knotvector->knots, knotBytes);
    if (pointBytes)
        std::memcpy(key.bytes.data() + knotBytes, record->polygon->points, pointBytes);
}

// ---------------------------------------------------------------------------
// Tessellations already read back from an identical record
//
// A cache made only to be read back once is rebuilt from the same record
// again and again (every boundary of a blend is tessellated at each build of
// the blend): its spans are replayed from the cut store above, but the tree
// over them and the reading back were made anew each time. What is read back
// is a function of the spans and the settings alone, as the spans are of the
// record and the settings, so the read-back lists of the last records are
// kept as well, by the same key, and handed out as they were read.

struct my_read_entry {
    uint64_t hash;
    my_cut_key key;
    unsigned long spanCount; // the reading sizes its lists by it first
    int hasParameters, hasPoints;
    std::vector<double> parameters;
    std::vector<GkVector3d> points;
};

struct my_read_store {
    unsigned long scope = 0;
    std::list<my_read_entry> entries;
};

// As the cuts: the readings of the live outermost operation scope alone.
thread_local my_read_store* t_reads = nullptr;

my_read_store* my_reads() { return my_scoped_store(t_reads); }

// The record a B-spline curve's cache would cut, or none: another kind of
// curve, a line's shortcut or a record still to be made is not kept.
const qd_curve* my_read_record(const GkCurve& curve)
{
    if (curve.IsKindOf(GK_TYPE_LINE) || !curve.IsKindOf(GK_TYPE_BSPLINE_CURVE))
        return nullptr;
    const qd_curve* record = static_cast<const GkBSplineCurve&>(curve).GetQdNurbPointer();
    if (!record || !record->knotvector || !record->polygon)
        return nullptr;
    return record;
}

// The kept list into a list just sized to `sized` and emptied: Adds that all
// fit the buffer SetSize made are one copy over the slots SetSize zeroes, the
// same elements in the same slots; more go through Add as before.
template <class T> void my_recall_list(GkTA<T>& list, const std::vector<T>& kept, unsigned long sized, bool made)
{
    const unsigned long n = (unsigned long)kept.size();
    if (made && n && n <= sized) {
        list.SetSize(n);
        std::memcpy(static_cast<void*>(list.GetDataArray()), static_cast<const void*>(kept.data()),
                    (size_t)n * sizeof(T));
    } else {
        for (const T& e : kept)
            list.Add(e);
    }
}

} // namespace

void gkcache_EndOperation()
{
    if (my_cut_store* const cuts = t_cuts) {
        cuts->entries.clear();
        cuts->scope = 0;
    }
    if (my_read_store* const reads = t_reads) {
        reads->entries.clear();
        reads->scope = 0;
    }
}

int gkcache_RecallTessellation(const GkCurve& curve, const GkExtent1d& interval, int continuities,
                               double chordHeight, double angleTolerance, double maxWidth,
                               unsigned long minSegments, int auxSpans, double maxEdgeLength, double minStepRatio,
                               GkTA<double>* parameters, GkTA<GkVector3d>* points)
{
    // Outside an operation scope nothing is kept: the curve is not read.
    my_read_store* kept = my_reads();
    if (!kept)
        return 0;
    const qd_curve* record = my_read_record(curve);
    if (!record || (!parameters && !points))
        return 0;
    my_read_store& store = *kept;
    // The key is read from the record in place, as the cut store reads it:
    // a lookup copies no knots or points to compare them.
    const long curveType = curve.GetType();
    const uint64_t hash = my_hash_record(curveType, record);
    for (auto it = store.entries.begin(); it != store.entries.end(); ++it) {
        if (it->hash != hash || !my_key_of_record(it->key, curveType, record, interval, continuities, auxSpans,
                                                  chordHeight, angleTolerance, maxWidth, maxEdgeLength,
                                                  minStepRatio, minSegments))
            continue;
        if ((parameters && !it->hasParameters) || (points && !it->hasPoints))
            return 0;
        // As GetTessellation fills them: sized by the span count, emptied,
        // then added to. Adds that all fit the buffer are one copy over the
        // slots SetSize zeroes, the same elements in the same slots.
        if (parameters) {
            parameters->SetSize(it->spanCount + 1);
            bool const made = parameters->GetSize() == it->spanCount + 1;
            parameters->ReSet();
            my_recall_list(*parameters, it->parameters, it->spanCount + 1, made);
        }
        if (points) {
            points->SetSize(it->spanCount + 1);
            bool const made = points->GetSize() == it->spanCount + 1;
            points->ReSet();
            my_recall_list(*points, it->points, it->spanCount + 1, made);
        }
        store.entries.splice(store.entries.begin(), store.entries, it);
        return 1;
    }
    return 0;
}

void gkcache_KeepTessellation(const GkCurveCache& cache, int continuities, double chordHeight,
                              double angleTolerance, double maxWidth, unsigned long minSegments, int auxSpans,
                              double maxEdgeLength, double minStepRatio, const GkTA<double>* parameters,
                              const GkTA<GkVector3d>* points)
{
    my_read_store* kept = my_reads();
    if (!kept)
        return;
    const GkCurve* curve = cache.GetCurve();
    const qd_curve* record = curve ? my_read_record(*curve) : nullptr;
    if (!record || (!parameters && !points))
        return;
    // A cut read back by its spans' ends alone leaves the cache without
    // spans: the lists hold one entry more than there were spans.
    unsigned long spanCount = cache.GetSpanCount();
    const unsigned long listed = parameters ? parameters->GetSize() : points->GetSize();
    if (spanCount == 0 && listed > 0)
        spanCount = listed - 1;
    if (spanCount > my_cut_longest)
        return;
    my_read_store& store = *kept;
    my_read_entry entry;
    my_fill_cut_key(entry.key, curve->GetType(), record, cache.GetInterval(), continuities, auxSpans, chordHeight,
                    angleTolerance, maxWidth, maxEdgeLength, minStepRatio, minSegments);
    entry.hash = my_hash_key(entry.key);
    entry.spanCount = spanCount;
    entry.hasParameters = parameters != nullptr;
    entry.hasPoints = points != nullptr;
    if (parameters)
        entry.parameters.assign(parameters->GetDataArray(), parameters->GetDataArray() + parameters->GetSize());
    if (points)
        entry.points.assign(points->GetDataArray(), points->GetDataArray() + points->GetSize());
    // A reading of the same record with fewer lists gives way to this one.
    for (auto it = store.entries.begin(); it != store.entries.end(); ++it) {
        if (it->hash == entry.hash && my_same_key(it->key, entry.key)) {
            store.entries.erase(it);
            break;
        }
    }
    store.entries.push_front(std::move(entry));
    if (store.entries.size() > my_cut_capacity)
        store.entries.pop_back();
}


// ---------------------------------------------------------------------------
// GkCurveCache

GkCurveCache::GkCurveCache(const GkCurve& curve, const GkExtent1d& interval, int continuities, double chordHeight,
                           double angleTolerance, double maxWidth, unsigned long minSegments, int auxSpans,
                           double maxEdgeLength, double minStepRatio)
    : m_pTree(nullptr), m_pCurve(&curve), m_bAnalyticTried(0), m_pAnalyticCurve(nullptr), m_sInterval(interval),
      m_pContinuities(nullptr), m_bContinuities(continuities), m_bAuxSpans(auxSpans), m_lRecordSize(0),
      m_lSpanSize(0), m_dChordHeight(chordHeight), m_dAngleTolerance(angleTolerance), m_dMaxWidth(maxWidth),
      m_dMaxEdgeLength(maxEdgeLength), m_dMinStepRatio(minStepRatio), m_lMinSegments(minSegments)
{
    my_SetSizes(curve.GetDegree());
    // A cache made on the stack gets its context only after construction:
    // what is made here lives in the curve's context.
    const GkContext* context = curve.GetContext();
    m_pContinuities = context ? new (*context) GkTA<GkContinuityType>(*context)
                              : new GkTA<GkContinuityType>(0, nullptr, 0);
}

GkCurveCache::~GkCurveCache()
{
    delete m_pTree;
    m_pTree = nullptr;
    delete m_pContinuities;
    m_pContinuities = nullptr;
    delete m_pAnalyticCurve;
    m_pAnalyticCurve = nullptr;
}

void GkCurveCache::my_MeasureChord() const
{
    if (m_bDeferred != 2)
        return;
    // Until measured the chord height holds the divisor of the length.
    GkCurveCache* self = const_cast<GkCurveCache*>(this);
    self->m_dChordHeight = m_pCurve ? m_pCurve->ApproximateLength(m_sInterval, 5) / m_dChordHeight : 0.0;
    m_bDeferred = 1;
}

void GkCurveCache::my_CutDeferred() const
{
    GkCurveCache* self = const_cast<GkCurveCache*>(this);
    long status = 1000;
    if (m_bDeferred == 3 && m_sSpans.GetNumActiveElements() > 0) {
        // Cut for a box alone (see GetTreeBox) from spans kept: the tree is
        // built now, over the same spans, as the cut would have built it.
        m_bDeferred = 0;
        status = self->BuildTree();
        if (status == 1000)
            return;
        // The cut's report of its tree, then the report below.
        GK_REPORT(status);
    } else if (m_bDeferred == 3) {
        // Cut for a box alone, its spans left with the operation's kept cut,
        // or not kept at all: cut now, the same record under the same
        // settings, from there when the cut is still kept.
        m_bDeferred = 0;
        delete self->m_pTree;
        self->m_pTree = nullptr;
        status = self->Tessellate();
        if (status == 1000)
            return;
    } else {
        my_MeasureChord();
        // Cleared first: the cut reads the spans through the accessors that
        // called here.
        m_bDeferred = 0;
        status = self->Tessellate();
        if (status == 1000)
            return;
    }
    GK_REPORT(status);
    self->my_ForgetCut();
}

void GkCurveCache::my_ForgetCut()
{
    // As though the cache had never been made: no spans, no tree.
    delete m_pTree;
    m_pTree = nullptr;
    m_sSpans.ReSet();
    m_sAuxSpans.ReSet();
    if (m_pContinuities)
        m_pContinuities->ReSet();
}

void GkCurveCache::my_SetSizes(unsigned long degree)
{
    m_lRecordSize = (long)my_bezier_record_size(degree);
    m_lSpanSize = (long)my_round8(offsetof(GkBezierSpan, m_sBezier) + (unsigned long)m_lRecordSize);
}

GkBezierSpan* GkCurveCache::GetAt(unsigned long index) const
{
    if (index >= GetSpanCount()) {
        GK_ASSERT(index < GetSpanCount());
        return nullptr;
    }
    return static_cast<GkBezierSpan*>(m_sSpans.GetAt(index));
}

GkBezierSpan* GkCurveCache::GetAuxAt(unsigned long index) const
{
    my_Ready();
    if (index >= m_sAuxSpans.GetNumActiveElements()) {
        GK_ASSERT(index < m_sAuxSpans.GetNumActiveElements());
        return nullptr;
    }
    return static_cast<GkBezierSpan*>(m_sAuxSpans.GetAt(index));
}

GkCurve* GkCurveCache::GetAnalyticCurve()
{
    if (!m_pAnalyticCurve && !m_bAnalyticTried && m_pCurve && GetContext()) {
        if (m_pCurve->CreateAnalyticCurve(*GetContext(), m_sInterval, m_pAnalyticCurve) != 1000) {
            delete m_pAnalyticCurve;
            m_pAnalyticCurve = nullptr;
        }
        m_bAnalyticTried = 1;
    }
    return m_pAnalyticCurve;
}

long GkCurveCache::GetBezierPolygon(unsigned long first, unsigned long last, GkTA<GkVector3d>& points) const
{
    for (unsigned long i = first; i <= last; ++i) {
        if (i >= GetSpanCount()) {
            GK_REPORT(1006);
            return 1006;
        }
        const qd_curve* record = static_cast<GkBezierSpan*>(m_sSpans.GetAt(i))->GetBezierPtr();
        for (int j = (i == first ? 0 : 1); j <= record->polygon->last; ++j)
            points.Add(gkcache_EuclideanPoint(record->polygon->points[j]));
    }
    return 1000;
}

long GkCurveCache::OutputSegment(void* record, double dist, double chSq, double angle, GkContinuityType startCode,
                                 GkContinuityType endCode)
{
    GkBezierSpan* span = static_cast<GkBezierSpan*>(m_sSpans.GetNewElement());
    if (!span)
        return 1000;
    // Span blocks come uncleared: most caches hold one or two spans, and
    // clearing a block of 25 whole records cost more than cutting them. The
    // header is cleared here, so that it reads the same whatever the copy
    // below does; the record's arrays are read only up to the counts the
    // copy sets.
    std::memset(static_cast<void*>(span), 0, offsetof(GkBezierSpan, m_sBezier) + sizeof(qd_curve));
    long index = (long)GetSpanCount() - 1;
    span->m_lFirstSpan = index;
    span->m_lLastSpan = (unsigned long)index;
    span->m_bBoxValid = 0;
    span->m_dDist = dist;
    span->m_dChordHeightSq = chSq;
    span->m_dAngle = angle;
    span->m_eStartContinuity = startCode;
    span->m_eEndContinuity = endCode;
    my_copy_nurb_curve(static_cast<const qd_curve*>(record), &span->m_sBezier);
    return 1000;
}

int GkCurveCache::my_SpanTest(const GkExtent1d& interval, double dist, double chSq, double angle, double width,
                              int degenerate, int halved) const
{
    double maxStep = m_lMinSegments > 1 ? m_sInterval.GetLength() / (double)m_lMinSegments : m_sInterval.GetLength();
    int accept = 1;
    if (angle > 90.0)
        accept = 0;
    if (m_dChordHeight != 0.0 && chSq > m_dChordHeight * m_dChordHeight)
        accept = 0;
    if (m_dAngleTolerance != 0.0 && angle > m_dAngleTolerance)
        accept = 0;
    if (interval.GetLength() > maxStep)
        accept = 0;
    if (m_dMaxWidth != 0.0 && width > m_dMaxWidth)
        accept = 0;
    if (m_dMaxEdgeLength != 0.0 && dist > m_dMaxEdgeLength)
        accept = 0;
    if (m_dMinStepRatio != 0.0 && interval.GetLength() / 2.0 < m_dMinStepRatio * m_sInterval.GetLength())
        accept = 1;
    if (degenerate)
        accept = 1;
    if (halved && interval.GetLength() < 1e-6)
        accept = 1;
    return accept;
}

namespace {

// The parameter interval of a span's run, as GetEnds gives it, without the
// end points.
GkExtent1d my_run_interval(const GkCurveCache* cache, const GkBezierSpan& span)
{
    GkBezierSpan* first = cache->GetAt((unsigned long)span.m_lFirstSpan);
    GkBezierSpan* last = cache->GetAt(span.m_lLastSpan);
    if (!first || !last)
        return GkExtent1d();
    const qd_curve* a = first->GetBezierPtr();
    const qd_curve* b = last->GetBezierPtr();
    return GkExtent1d(a->knotvector->knots[0], b->knotvector->knots[b->knotvector->last]);
}

} // namespace

int GkCurveCache::my_MergeTest(const GkBezierSpan& aux) const
{
    double maxStep = m_lMinSegments > 1 ? m_sInterval.GetLength() / (double)m_lMinSegments : m_sInterval.GetLength();
    int accept = 1;
    if (aux.m_dAngle > 90.0)
        accept = 0;
    if (m_dChordHeight != 0.0 && aux.m_dChordHeightSq > m_dChordHeight * m_dChordHeight)
        accept = 0;
    if (m_dAngleTolerance != 0.0 && aux.m_dAngle > m_dAngleTolerance)
        accept = 0;
    if (m_dMaxEdgeLength != 0.0 && aux.m_dDist > m_dMaxEdgeLength)
        accept = 0;
    GkExtent1d const run = my_run_interval(this, aux);
    if (run.GetLength() > maxStep)
        accept = 0;
    if (m_dMinStepRatio != 0.0 && run.GetLength() < m_dMinStepRatio * m_sInterval.GetLength())
        accept = 1;
    return accept;
}

namespace {

// The top box of the tree BuildTree makes over leaves of these boxes, in
// this order: joined pairwise level by level (the left node's box with the
// right's), the odd last node of a level carried up as it is. The boxes are
// written over.
GkExtent3d my_joined_top_box(GkExtent3d* boxes, unsigned long n)
{
    // A level's nodes in order, the next level written over the first
    // places as they are read: node k / 2 joins nodes k and k + 1.
    unsigned long m = n;
    while (m > 1) {
        unsigned long k = 0;
        for (; k + 1 < m; k += 2)
            boxes[k].Union(boxes[k + 1], boxes[k / 2]);
        if (k < m)
            boxes[k / 2] = boxes[k];
        m = (m + 1) / 2;
    }
    return boxes[0];
}

// The top box of the tree BuildTree makes over the spans as they stand, from
// nothing else: each span's record box (my_record_box) in the order it lists
// the spans, joined as it joins them.
GkExtent3d my_spans_top_box(GkMemBlockMgr& spans, unsigned long n, const GkContext* context)
{
    void* listBuffer[64];
    GkTA<void*> listed(64, listBuffer, 0);
    listed.SetContext(context);
    spans.GetActiveElements(listed);
    bool const allListed = listed.GetSize() == n;
    std::vector<GkExtent3d> boxes;
    boxes.reserve(n);
    for (unsigned long i = 0; i < n; ++i) {
        GkBezierSpan* span = static_cast<GkBezierSpan*>(allListed ? listed[i] : spans.GetAt(i));
        boxes.push_back(my_record_box(span->GetBezierPtr()));
    }
    return my_joined_top_box(boxes.data(), n);
}

} // namespace

long GkCurveCache::BuildTree()
{
    my_MeasureChord();
    const GkContext* context = my_Context();
    delete m_pTree;
    // Cleared first: a refused allocation of the new tree leaves the cache
    // without one, not holding the one just freed.
    m_pTree = nullptr;
    m_pTree = context ? new (*context) GkTree(this) : new GkTree(this);
    unsigned long n = GetSpanCount();
    if (n == 0) {
        GK_REPORT(1001);
        return 1001;
    }
    GkMemBlockMgr& nodes = m_pTree->GetNodeAllocator();
    nodes.Initialize(sizeof(GkTreeNode), 2 * n, context);
    // Every node is constructed in place, which sets all its members.
    nodes.SetClearBlocks(0);
    // Most curves have few spans: the two level lists start on the stack.
    GkTreeNode* levelBuffer[64];
    GkTreeNode* nextBuffer[64];
    GkTA<GkTreeNode*> level(64, levelBuffer, 0), next(64, nextBuffer, 0);
    level.SetContext(context);
    next.SetContext(context);
    // The spans of a short curve, kept for the merge test's reads of run
    // ends: the same records GetAt gives, without its index arithmetic.
    GkBezierSpan* spanBuffer[64];
    bool const spansKept = n <= 64;
    // The spans' records in order, as GetAt gives them, listed without its
    // block look-up for each.
    void* listBuffer[64];
    GkTA<void*> listed(64, listBuffer, 0);
    listed.SetContext(context);
    m_sSpans.GetActiveElements(listed);
    bool const allListed = listed.GetSize() == n;
    for (unsigned long i = 0; i < n; ++i) {
        void* element = nodes.GetNewElement();
        if (!element)
            return 1001;
        GkTreeNode* node = new (element) GkTreeNode();
        // Within the count read above: the record GetAt gives, without its
        // checks.
        GkBezierSpan* span = static_cast<GkBezierSpan*>(allListed ? listed[i] : m_sSpans.GetAt(i));
        if (spansKept)
            spanBuffer[i] = span;
        span->m_bBoxValid = 0;
        // Only searches of the tree read its boxes.
        if (!m_bTessellationOnly)
            node->m_sBox = my_record_box(span->GetBezierPtr());
        node->m_lKind = 1;
        node->m_pObject = span;
        node->m_pOwnerTree = m_pTree;
        level.Add(node);
    }
    if (m_bAuxSpans) {
        m_sAuxSpans.Initialize(sizeof(GkBezierSpan), n, context);
        // Read back once for the tessellation, an aux span is read only in
        // the header fields the merging sets. A search tree's is cleared as
        // it is handed out, all but its pseudo box, which nothing reads: the
        // box is read only through GetPseudoBox, which works it out of the
        // span's own Bezier record, and an aux span has none (its record
        // stays zero). Neither needs its blocks cleared.
        m_sAuxSpans.SetClearBlocks(0);
    }
    // Read back once, an aux span's chord height is read only by the merge
    // test, and there only when its other limits leave the answer open: a
    // run below the smallest step taken is merged, one too long for the
    // step, too bent or too far apart refused, whatever its chord. The test
    // is made here in the order of my_MergeTest, with the same comparisons,
    // and the chord measured only where it decides: measuring it over the
    // whole run at every level was most of a build.
    double const maxStep =
        m_lMinSegments > 1 ? m_sInterval.GetLength() / (double)m_lMinSegments : m_sInterval.GetLength();
    auto runOf = [&](const GkBezierSpan& aux) {
        // A run's ends are spans of this cache; an index out of range is
        // left to GetAt's answer.
        if (!spansKept || aux.m_lFirstSpan < 0 || (unsigned long)aux.m_lFirstSpan >= n || aux.m_lLastSpan >= n)
            return my_run_interval(this, aux);
        const qd_curve* a = spanBuffer[aux.m_lFirstSpan]->GetBezierPtr();
        const qd_curve* b = spanBuffer[aux.m_lLastSpan]->GetBezierPtr();
        return GkExtent1d(a->knotvector->knots[0], b->knotvector->knots[b->knotvector->last]);
    };
    auto mergeReadBack = [&](GkBezierSpan& aux) {
        GkExtent1d const run = runOf(aux);
        if (m_dMinStepRatio != 0.0 && run.GetLength() < m_dMinStepRatio * m_sInterval.GetLength())
            return 1;
        if (aux.m_dAngle > 90.0 || (m_dAngleTolerance != 0.0 && aux.m_dAngle > m_dAngleTolerance) ||
            (m_dMaxEdgeLength != 0.0 && aux.m_dDist > m_dMaxEdgeLength) || run.GetLength() > maxStep)
            return 0;
        if (m_dChordHeight == 0.0)
            return 1;
        my_aux_chord_height(this, &aux);
        return aux.m_dChordHeightSq > m_dChordHeight * m_dChordHeight ? 0 : 1;
    };
    GkTA<GkTreeNode*>* lv = &level;
    GkTA<GkTreeNode*>* nx = &next;
    while (lv->GetSize() > 1) {
        nx->ReSet();
        unsigned long k = 0;
        for (; k + 1 < lv->GetSize(); k += 2) {
            void* element = nodes.GetNewElement();
            if (!element)
                return 1001;
            GkTreeNode* node = new (element) GkTreeNode();
            node->m_pChild1 = (*lv)[k];
            node->m_pChild2 = (*lv)[k + 1];
            (*lv)[k]->m_pParent = node;
            (*lv)[k + 1]->m_pParent = node;
            if (!m_bTessellationOnly)
                (*lv)[k]->m_sBox.Union((*lv)[k + 1]->m_sBox, node->m_sBox);
            node->m_lKind = 0;
            node->m_pOwnerTree = m_pTree;
            if (m_bAuxSpans) {
                // Taken in order from the allocator set up above: the record
                // at the next index, without looking up its block.
                GkBezierSpan* aux = static_cast<GkBezierSpan*>(m_sAuxSpans.GetNewElement());
                if (aux && !m_bTessellationOnly) {
                    std::memset(static_cast<void*>(aux), 0, offsetof(GkBezierSpan, m_sPseudoBox));
                    std::memset(static_cast<void*>(&aux->m_sBezier), 0,
                                sizeof(GkBezierSpan) - offsetof(GkBezierSpan, m_sBezier));
                }
                if (aux) {
                    node->m_lKind = 2;
                    node->m_pObject = aux;
                    my_compute_aux_data(this, aux, static_cast<GkBezierSpan*>((*lv)[k]->m_pObject),
                                        static_cast<GkBezierSpan*>((*lv)[k + 1]->m_pObject), m_bContinuities,
                                        !m_bTessellationOnly);
                    if (!m_bContinuities && (m_bTessellationOnly ? mergeReadBack(*aux) : my_MergeTest(*aux))) {
                        node->m_pChild1 = nullptr;
                        node->m_pChild2 = nullptr;
                    }
                }
            }
            nx->Add(node);
        }
        if (k < lv->GetSize())
            nx->Add((*lv)[k]);
        // The level just made is read next; the one read is written over.
        std::swap(lv, nx);
    }
    m_pTree->SetTopNode((*lv)[0]);
    return 1000;
}

long GkCurveCache::Tessellate()
{
    return my_Cut(1);
}

// The pieces a cut for a box alone takes: the box of each, and each as the
// kept cut lists a span, in the order the spans would have (no entry when
// the pieces are not kept).
struct GkCurveCache::PieceSink {
    std::vector<GkExtent3d>* boxes;
    my_cut_entry* entry;
};

gkcache_BoxPiecesWanted::gkcache_BoxPiecesWanted() : m_bWas(t_boxPiecesWanted) { t_boxPiecesWanted = 1; }

gkcache_BoxPiecesWanted::~gkcache_BoxPiecesWanted() { t_boxPiecesWanted = m_bWas; }

long GkCurveCache::my_Cut(int withTree, GkExtent3d* topBox)
{
    // A cut made afresh replaces the spans whose tree was still due, and the
    // tree of their top node.
    if (m_bDeferred == 3) {
        m_bDeferred = 0;
        delete m_pTree;
        m_pTree = nullptr;
    }
    my_MeasureChord();
    const GkContext* context = my_Context();
    if (!m_pCurve || !context) {
        GK_REPORT(1006);
        return 1006;
    }
    // A line takes the shortcut: one span through its end points.
    if (m_pCurve->IsKindOf(GK_TYPE_LINE) && m_lMinSegments <= 1 && m_dMaxEdgeLength == 0.0) {
        qd_curve* record = my_allocate_nurb_curve(1, 1, 3, context->GetMemPool());
        if (!record) {
            GK_REPORT(1006);
            return 1006;
        }
        GkMemDelete freeRecord(record, context->GetMemPool());
        double* k = record->knotvector->knots;
        k[0] = k[1] = m_sInterval.GetMin();
        k[2] = k[3] = m_sInterval.GetMax();
        GkVector3d p[2];
        for (int i = 0; i < 2; ++i) {
            long status = m_pCurve->EvaluatePoint(i ? m_sInterval.GetMax() : m_sInterval.GetMin(), p[i]);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            record->polygon->points[i] = {p[i].x, p[i].y, p[i].z, -DBL_MAX};
        }
        my_SetSizes(1);
        m_sSpans.Initialize((unsigned long)m_lSpanSize, 2, context);
        m_sSpans.SetClearBlocks(0);
        OutputSegment(record, p[0].DistanceBetween(p[1]), 0.0, 0.0, GK_CONTINUITY_GAP, GK_CONTINUITY_GAP);
        if (m_bContinuities) {
            GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
            long status = static_cast<const GkBSplineCurve*>(m_pCurve)->CalculateContinuities(overall,
                                                                                             *m_pContinuities);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        long status = BuildTree();
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        return 1000;
    }
    if (gkos_Fabs(m_dChordHeight) < 1e-12 && gkos_Fabs(m_dAngleTolerance) < 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    // Spans are cut from the curve's own NURBS record: a curve of another kind
    // is converted by the caller that needs its cache.
    if (!m_pCurve->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
        GK_REPORT(1001);
        return 1001;
    }
    const GkBSplineCurve* nurb = static_cast<const GkBSplineCurve*>(m_pCurve);
    qd_curve* record = nurb->GetQdNurbPointer();
    if (!record) {
        long status = const_cast<GkBSplineCurve*>(nurb)->MakeNurb();
        record = nurb->GetQdNurbPointer();
        if (status != 1000 || !record) {
            status = status != 1000 ? status : 1006;
            GK_REPORT(status);
            return status;
        }
    }
    if (m_bContinuities) {
        GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
        long status = nurb->CalculateContinuities(overall, *m_pContinuities);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    // Outside an operation scope nothing is kept, so no key is made.
    my_cut_store* const kept = my_cuts();
    my_cut_key key;
    uint64_t hash = 0;
    if (kept) {
        my_fill_cut_key(key, m_pCurve->GetType(), record, m_sInterval, m_bContinuities, m_bAuxSpans, m_dChordHeight,
                        m_dAngleTolerance, m_dMaxWidth, m_dMaxEdgeLength, m_dMinStepRatio, m_lMinSegments);
        hash = my_hash_key(key);
    }
    long status = 1000;
    int copied = 0;
    int boxKept = 0;
    if (kept) {
        my_cut_store& store = *kept;
        for (auto it = store.entries.begin(); it != store.entries.end(); ++it) {
            if (it->hash != hash || !it->hasSpans || !my_same_key(it->key, key))
                continue;
            my_SetSizes((unsigned long)record->degree);
            m_sSpans.Initialize((unsigned long)m_lSpanSize, 25, context);
            m_sSpans.SetClearBlocks(0);
            size_t knotAt = 0, pointAt = 0;
            for (my_cut_span& span : it->spans) {
                // An empty array is read as it was kept alone: no address.
                qd_knotvector knots = {span.knotCount - 1, span.knotCount ? it->knots.data() + knotAt : nullptr};
                qd_cpolygon polygon = {span.pointCount - 1,
                                       span.pointCount ? it->points.data() + pointAt : nullptr};
                knotAt += (size_t)span.knotCount;
                pointAt += (size_t)span.pointCount;
                qd_curve piece = {&polygon, span.degree, &knots};
                // As when cutting, a span the pool cannot hold is left out.
                OutputSegment(&piece, span.dist, span.chordHeightSq, span.angle, span.start, span.end);
            }
            store.entries.splice(store.entries.begin(), store.entries, it);
            copied = 1;
            // A span the pool could not hold leaves a tree over fewer
            // spans, whose box the entry does not take.
            boxKept = it->hasTopBox || GetSpanCount() != it->spans.size();
            break;
        }
    }
    // Cut afresh for its box alone in an operation, a record's pieces go into
    // a list of their boxes, not into spans of the cache: most such caches
    // are never read. Asked by a curve-curve intersection, which goes on to
    // search most of the caches it boxes, the pieces also go into the
    // operation's kept cut, and a cache read takes its spans from there, as a
    // copy of the curve would. Asked otherwise, they are not kept: a cache
    // read after all is cut again, the same record under the same settings.
    bool const boxOnly = withTree == 2 && topBox && !m_bTessellationOnly && !m_pTree && kept && !copied;
    bool const piecesKept = boxOnly && t_boxPiecesWanted;
    std::vector<GkExtent3d> leaves;
    my_cut_entry fresh;
    PieceSink sink = {&leaves, piecesKept ? &fresh : nullptr};
    if (boxOnly && !piecesKept) {
        leaves.reserve(32);
    } else if (boxOnly) {
        // Room for the pieces of most cuts at once: a piece of a degree p
        // record has p + 1 points and 2 p + 2 knots.
        size_t const room = 32, points = (size_t)record->degree + 1;
        leaves.reserve(room);
        fresh.spans.reserve(room);
        fresh.knots.reserve(room * 2 * points);
        fresh.points.reserve(room * points);
    }
    if (!copied)
        status = my_TessellateRecord(record, m_pCurve->GetDim(), m_bContinuities, boxOnly ? &sink : nullptr);
    if (status != 1000)
        return status;
    unsigned long const held = boxOnly ? (unsigned long)leaves.size() : GetSpanCount();
    // The tree is built before its spans are kept, so that they are kept
    // with its top box: the building reads nothing of the store.
    // Without the tree the cut fails as the building would: a cut with no
    // spans is still given to it.
    long const treeStatus = withTree == 1 || held == 0 ? BuildTree() : 1000;
    int boxMade = treeStatus == 1000 && !m_bTessellationOnly && m_pTree && m_pTree->GetTopNode();
    GkExtent3d madeBox;
    if (boxMade) {
        madeBox = m_pTree->GetTopNode()->m_sBox;
    } else if (withTree == 2 && topBox && !m_bTessellationOnly && !m_pTree && treeStatus == 1000 && held > 0) {
        // The box the tree would have, without the tree.
        madeBox = boxOnly ? my_joined_top_box(leaves.data(), held)
                          : my_spans_top_box(m_sSpans, held, context);
        *topBox = madeBox;
        boxMade = 1;
    }
    if (boxOnly && held <= my_cut_longest) {
        // Its spans listed as they were taken, as the list below reads them.
        fresh.hasSpans = piecesKept;
        my_keep_cut(*kept, std::move(fresh), hash, std::move(key), boxMade, madeBox);
    } else if (kept && !copied && !boxOnly && held <= my_cut_longest) {
        my_cut_entry entry;
        const unsigned long spanCount = GetSpanCount();
        entry.spans.reserve(spanCount);
        // The spans' records in order, as GetAt gives them.
        void* listBuffer[64];
        GkTA<void*> listed(64, listBuffer, 0);
        listed.SetContext(context);
        m_sSpans.GetActiveElements(listed);
        bool const allListed = listed.GetSize() == spanCount;
        auto spanAt = [&](unsigned long i) {
            return static_cast<GkBezierSpan*>(allListed ? listed[i] : m_sSpans.GetAt(i));
        };
        // The spans of one cut are alike: room for as many as the first.
        if (spanCount) {
            const qd_curve* r = spanAt(0)->GetBezierPtr();
            if (r->knotvector->last >= 0 && r->polygon->last >= 0) {
                entry.knots.reserve(spanCount * (size_t)(r->knotvector->last + 1));
                entry.points.reserve(spanCount * (size_t)(r->polygon->last + 1));
            }
        }
        // Within the count: the records GetAt gives, without its checks.
        for (unsigned long i = 0; i < spanCount; ++i) {
            GkBezierSpan* span = spanAt(i);
            const qd_curve* r = span->GetBezierPtr();
            my_cut_span cut;
            cut.degree = r->degree;
            cut.knotCount = r->knotvector->last + 1;
            cut.pointCount = r->polygon->last + 1;
            entry.knots.insert(entry.knots.end(), r->knotvector->knots, r->knotvector->knots + cut.knotCount);
            entry.points.insert(entry.points.end(), r->polygon->points, r->polygon->points + cut.pointCount);
            cut.dist = span->m_dDist;
            cut.chordHeightSq = span->m_dChordHeightSq;
            cut.angle = span->m_dAngle;
            cut.start = span->m_eStartContinuity;
            cut.end = span->m_eEndContinuity;
            entry.spans.push_back(std::move(cut));
        }
        my_keep_cut(*kept, std::move(entry), hash, std::move(key), boxMade, madeBox);
    } else if (copied && boxMade && !boxKept) {
        my_cut_store& store = *kept;
        for (my_cut_entry& entry : store.entries) {
            if (entry.hash == hash && my_same_key(entry.key, key)) {
                entry.hasTopBox = 1;
                entry.topBox = madeBox;
                break;
            }
        }
    }
    if (treeStatus != 1000) {
        GK_REPORT(treeStatus);
        return treeStatus;
    }
    return 1000;
}

int GkCurveCache::my_KeptTreeBox(GkExtent3d& box) const
{
    my_MeasureChord();
    // Still to be cut, a cache whose cut is kept with its tree's box answers
    // from there: its own cut would give the same spans, so the same tree.
    // Tessellate would cut the record the curve holds now, under these
    // settings; without a record it would first make one, and is left to.
    if (m_bDeferred && !m_bTessellationOnly && m_pCurve && my_Context() && m_pCurve->IsKindOf(GK_TYPE_BSPLINE_CURVE) &&
        !(m_pCurve->IsKindOf(GK_TYPE_LINE) && m_lMinSegments <= 1 && m_dMaxEdgeLength == 0.0) &&
        !(gkos_Fabs(m_dChordHeight) < 1e-12 && gkos_Fabs(m_dAngleTolerance) < 1e-12)) {
        const qd_curve* record = static_cast<const GkBSplineCurve*>(m_pCurve)->GetQdNurbPointer();
        my_cut_store* const kept = record && record->knotvector && record->polygon ? my_cuts() : nullptr;
        if (kept) {
            my_cut_store& store = *kept;
            const long curveType = m_pCurve->GetType();
            const uint64_t hash = my_hash_record(curveType, record);
            for (auto it = store.entries.begin(); it != store.entries.end(); ++it) {
                if (it->hash != hash ||
                    !my_key_of_record(it->key, curveType, record, m_sInterval, m_bContinuities, m_bAuxSpans,
                                      m_dChordHeight, m_dAngleTolerance, m_dMaxWidth, m_dMaxEdgeLength,
                                      m_dMinStepRatio, m_lMinSegments))
                    continue;
                if (!it->hasTopBox)
                    break;
                box = it->topBox;
                // As the cut would have: the entry read last stays longest.
                store.entries.splice(store.entries.begin(), store.entries, it);
                return 1;
            }
        }
    }
    return 0;
}

int GkCurveCache::GetTreeBox(GkExtent3d& box) const
{
    // Cut for its box alone, the cache holds a tree of the top node only
    // until its own is built (see below).
    if (m_bDeferred == 3 && m_pTree && m_pTree->GetTopNode()) {
        box = m_pTree->GetTopNode()->m_sBox;
        return 1;
    }
    // A cache already cut answers from its tree; only one still to be cut
    // looks for a kept cut.
    if (m_bDeferred && my_KeptTreeBox(box))
        return 1;
    // Still to be cut, a cache asked for its box alone is cut without its
    // tree, and answers with the top box the tree would have: most such
    // caches are never searched, and building their trees (aux spans and
    // all) cost more than cutting them. Until the tree is built, over the
    // same spans, when anything first reads the cache (my_Ready, which every
    // reader of the tree or the spans goes through), the cache holds a tree
    // of that top node alone for the box to be asked again. A cut that
    // fails is undone as my_CutDeferred undoes it.
    if ((m_bDeferred == 1 || m_bDeferred == 2) && !m_bTessellationOnly && !m_pTree) {
        my_MeasureChord();
        m_bDeferred = 0;
        GkCurveCache* self = const_cast<GkCurveCache*>(this);
        GkExtent3d top;
        long status = self->my_Cut(2, &top);
        // Without a tree the cut gave the box (a cut of no spans fails).
        if (status == 1000 && !m_pTree) {
            const GkContext* context = my_Context();
            GkTree* due = nullptr;
            void* element = nullptr;
            try {
                due = context ? new (*context) GkTree(self) : new GkTree(self);
                if (due) {
                    GkMemBlockMgr& nodes = due->GetNodeAllocator();
                    nodes.Initialize(sizeof(GkTreeNode), 1, context);
                    nodes.SetClearBlocks(0);
                    element = nodes.GetNewElement();
                }
            } catch (...) {
                // An exhausted heap: the tree of the top node goes, and the
                // cut is undone as a failed one is.
                delete due;
                self->my_ForgetCut();
                throw;
            }
            if (!element) {
                // Without room for the node the tree is built now.
                delete due;
                status = self->BuildTree();
                if (status != 1000)
                    GK_REPORT(status);
            } else {
                GkTreeNode* node = new (element) GkTreeNode();
                node->m_sBox = top;
                node->m_pOwnerTree = due;
                due->SetTopNode(node);
                self->m_pTree = due;
                m_bDeferred = 3;
                box = top;
                return 1;
            }
        }
        if (status != 1000) {
            GK_REPORT(status);
            self->my_ForgetCut();
            return 0;
        }
    }
    const GkTree* tree = GetTree();
    if (!tree || !tree->GetTopNode())
        return 0;
    box = tree->GetTopNode()->m_sBox;
    return 1;
}

int GkCurveCache::GetTreeContinuities(GkTA<GkContinuityType>& codes) const
{
    codes.SetSize(0);
    // A kept cut with its tree's box says the cut would make a tree; the
    // codes are the curve's own, as the cut takes them before cutting.
    GkExtent3d box;
    if (my_KeptTreeBox(box)) {
        if (!m_bContinuities)
            return 1;
        GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
        if (static_cast<const GkBSplineCurve*>(m_pCurve)->CalculateContinuities(overall, codes) == 1000)
            return 1;
        codes.SetSize(0);
    }
    if (!GetTree())
        return 0;
    if (m_pContinuities)
        for (unsigned long i = 0; i < m_pContinuities->GetSize(); ++i)
            codes.Add((*m_pContinuities)[i]);
    return 1;
}

namespace {

// A piece of a cut held by value: its interval and Bezier points.
constexpr int my_light_degree = 5;
constexpr unsigned long my_light_depth = 32;
struct my_light_piece {
    double a, b;
    qd_cpoint points[my_light_degree + 1];
};

// The halves of a piece of degree p at the midpoint of its interval, as
// my_N_toocsp makes them of a Bezier record: the right one over the piece's
// own points (the steps read them all before they write), the left one in
// left. False, with the piece as it was, where my_N_toocsp would take its
// general path.
inline __attribute__((always_inline)) bool my_halve_piece(int p, my_light_piece& piece, my_light_piece& left)
{
    double const a = piece.a, b = piece.b, u = (a + b) / 2.0;
    if (!(u > a && u < b))
        return false;
    double knots[2 * my_light_degree + 2];
    for (int i = 0; i <= p; ++i) {
        knots[i] = a;
        knots[p + 1 + i] = b;
    }
    my_N_halve_bezier_points(p, piece.points, knots, u, left.points, piece.points);
    left.a = a;
    left.b = u;
    piece.a = u;
    return true;
}

// The cosine at or above which a quadratic piece's one turn is below both
// limits its angle is read against, 90 degrees and the angle tolerance, for
// a cut whose tests alone read the angle: that of 0.99 of the lower limit.
// The arc cosine falls as its argument grows and acos stays within an ulp or
// so of it: a turn at that cosine or above is at most the margin's own acos,
// checked here to be within 0.995 of the limit, and a few ulps more. 2 (no
// turn is passed over) for other degrees, or a negative tolerance.
double my_turn_below(int degree, double angleTolerance, double angleLimit)
{
    double turnBelow = 2.0;
    if (degree == 2 && angleTolerance >= 0.0) {
        double const below = angleTolerance > 0.0 && angleLimit < my_pi / 2.0 ? angleLimit : my_pi / 2.0;
        double const c = std::cos(0.99 * below);
        if (std::acos(c) <= 0.995 * below)
            turnBelow = c;
    }
    return turnBelow;
}

// gkcache_EuclideanPoint, inline in the measuring below.
inline __attribute__((always_inline)) GkVector3d my_euclidean(const qd_cpoint& p)
{
    if (p.w == -DBL_MAX)
        return GkVector3d(p.x, p.y, p.z == DBL_MAX ? 0.0 : p.z);
    return GkVector3d(p.x / p.w, p.y / p.w, p.z == DBL_MAX ? 0.0 : p.z / p.w);
}

// GkVector3d::Unitize of a vector whose length's square s is known, inline
// in the measuring below: the same steps.
inline __attribute__((always_inline)) void my_unitize(GkVector3d& v, double s)
{
    if (s < 1e-24) {
        GK_REPORT(1007);
        return;
    }
    if (gkos_Fabs(s - 1.0) < 1e-24)
        return;
    double l = gkos_Sqrt(s);
    v.x /= l;
    v.y /= l;
    v.z /= l;
    s = v.LengthSquared();
    if (gkos_Fabs(s - 1.0) <= 1e-24)
        return;
    l = gkos_Sqrt(s);
    v.x /= l;
    v.y /= l;
    v.z /= l;
}

// my_compute_constants for a piece of three points measured where neither
// width nor edge length is, written out for its two inner steps: the same
// operations in the same order, each point made Euclidean once. The points
// are handed back for the piece's box.
inline __attribute__((always_inline)) void my_quadratic_constants(const qd_cpoint* cp, double chordSq, double limit,
                                                                  double turnBelow, int untilDegenerate, double& chSq,
                                                                  double& angle, int& degenerate, GkVector3d* e)
{
    chSq = angle = 0.0;
    degenerate = 0;
    GkVector3d const p0 = e[0] = my_euclidean(cp[0]);
    GkVector3d const p2 = e[2] = my_euclidean(cp[2]);
    GkVector3d const p1 = e[1] = my_euclidean(cp[1]);
    GkVector3d d = p2 - p0;
    if (d.LengthSquared() < 1e-24) {
        d = p1 - p0;
        if (d.LengthSquared() < 1e-24) {
            degenerate = 1;
            return;
        }
    }
    if (untilDegenerate)
        return;
    double const dd = d.LengthSquared();
    // Whether a leg of length's square s to the point pr is short, as the
    // general step tells it: shorter than 1e-12 of one more than pr's largest
    // coordinate. A coordinate is at most pr's length, and (1 + a)^2 is at
    // most 2 (1 + a^2): a square above twice 1e-24 (1 + pr's length squared),
    // with room for the roundings, is past that bound whatever the roundings.
    auto shortLeg = [](double s, const GkVector3d& pr) __attribute__((always_inline)) {
        if (s > 2.000000002e-24 * (1.0 + pr.LengthSquared()))
            return false;
        double scale = gkos_Fabs(pr.x);
        if (gkos_Fabs(pr.y) > scale) scale = gkos_Fabs(pr.y);
        if (gkos_Fabs(pr.z) > scale) scale = gkos_Fabs(pr.z);
        return gkos_Sqrt(s) < 1e-12 * (1.0 + scale);
    };
    // The first inner point: its height, and the first leg.
    {
        double const t = (p1 - p0).Dot(d) / dd;
        GkVector3d const foot = p0 + d * t;
        double const h = (p1 - foot).LengthSquared();
        if (h > chSq)
            chSq = h;
        if (chordSq != 0.0 && chSq > chordSq)
            return;
    }
    GkVector3d previous(0.0, 0.0, 0.0);
    GkVector3d before = p1;
    {
        GkVector3d leg = p1 - p0;
        double const s = leg.LengthSquared();
        if (!shortLeg(s, p1)) {
            my_unitize(leg, s);
            previous = leg;
        }
    }
    // The last point: its height, and the turn from the first leg.
    double const t = (p2 - p0).Dot(d) / dd;
    GkVector3d const foot = p0 + d * t;
    double const h = (p2 - foot).LengthSquared();
    if (h > chSq)
        chSq = h;
    if (chordSq != 0.0 && chSq > chordSq)
        return;
    if (!(previous.LengthSquared() > 1e-24))
        return;
    GkVector3d leg = p2 - before;
    double const s = leg.LengthSquared();
    if (shortLeg(s, p2))
        return;
    my_unitize(leg, s);
    double sum = 0.0;
    double c = leg.Dot(previous);
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    if (!(c >= turnBelow)) {
        sum += std::acos(c);
        if (limit != 0.0 && sum > 1e-12 && sum > limit) {
            angle = sum * 180.0 / my_pi;
            return;
        }
    }
    angle = sum * 180.0 / my_pi;
}

// The box my_record_box makes of a record of these Euclidean points.
inline __attribute__((always_inline)) GkExtent3d my_points_box(const GkVector3d* e, int count)
{
    my_box_bounds bounds;
    for (int i = 0; i < count; ++i)
        bounds.Add(e[i]);
    return bounds.Box();
}

// The cut of my_TessellateRecord for a box alone whose pieces no one keeps:
// the same segments, the same pieces measured and halved by the same steps
// in the same order, held by value on the stack, each piece taken listed by
// its record box as the sink lists it. Only the tests read a piece's
// measures, and a quadratic piece's turn only against the limits (see
// my_turn_below). False, with the list as it was, where the record's cut
// takes a way of its own: a segment cut short by the interval, a record
// beyond the room, a split the piece's record would refuse, a measuring
// that fails; the cut is then made there.
bool my_light_leaf_boxes(const GkTA<qd_curve*>& segments, const GkExtent1d& whole, const my_cut_limits& limits,
                         double angleLimit, std::vector<GkExtent3d>& boxes)
{
    std::size_t const listed = boxes.size();
    auto decline = [&]() {
        boxes.resize(listed);
        return false;
    };
    unsigned long const count = segments.GetSize();
    if (count == 0 || !segments[0])
        return false;
    int const p = segments[0]->degree;
    if (p < 1 || p > my_light_degree)
        return false;
    double const turnBelow = my_turn_below(p, limits.angleTolerance, angleLimit);
    // Quadratic pieces, most of the cuts, are measured written out, their
    // Euclidean points kept for the box of the piece taken.
    bool const quadratic = p == 2 && limits.maxWidth == 0.0 && limits.maxEdgeLength == 0.0;
    GkVector3d measured[3];
    auto measure = [&](qd_cpoint* P, int untilDegenerate, double& dist, double& chSq, double& angle, double& width,
                       int& degenerate) __attribute__((always_inline)) {
        if (quadratic) {
            dist = width = 0.0;
            my_quadratic_constants(P, limits.chordSq, angleLimit, turnBelow, untilDegenerate, chSq, angle, degenerate,
                                   measured);
            return 1000L;
        }
        qd_cpolygon polygon = {p, P};
        qd_curve view = {&polygon, (short)p, nullptr};
        return my_compute_constants(&view, dist, limits.chordSq, angleLimit, limits.maxWidth, limits.maxEdgeLength,
                                    chSq, angle, width, degenerate, untilDegenerate, turnBelow);
    };
    // The piece measured last.
    auto take = [&](qd_cpoint* P) __attribute__((always_inline)) {
        if (quadratic) {
            boxes.push_back(my_points_box(measured, 3));
            return;
        }
        qd_cpolygon polygon = {p, P};
        qd_curve view = {&polygon, (short)p, nullptr};
        boxes.push_back(my_record_box(&view));
    };
    auto halve = [&](my_light_piece& piece, my_light_piece& left) __attribute__((always_inline)) {
        return my_halve_piece(p, piece, left);
    };
    my_light_piece pending[my_light_depth + 1];
    for (unsigned long t = 0; t < count; ++t) {
        const qd_curve* segment = segments[t];
        if (!segment)
            continue;
        GkExtent1d const I = my_record_interval(segment);
        if (I.AreDisjoint(whole))
            continue;
        // A Bezier record of the degree, its knots its interval's ends
        // p + 1 times each, whole within the interval.
        if (!I.IsContainedBy(whole) || segment->degree != p || segment->polygon->last != p ||
            segment->knotvector->last != 2 * p + 1)
            return decline();
        const double* U = segment->knotvector->knots;
        for (int i = 0; i <= p; ++i)
            if (U[i] != U[0] || U[p + 1 + i] != U[2 * p + 1])
                return decline();
        pending[0].a = U[0];
        pending[0].b = U[2 * p + 1];
        for (int i = 0; i <= p; ++i)
            pending[0].points[i] = segment->polygon->points[i];
        double dist, chSq, angle, width;
        int degenerate;
        if (measure(pending[0].points, limits.SplitForLength(I, 0), dist, chSq, angle, width, degenerate) != 1000)
            return decline();
        if (degenerate && (boxes.size() > 0 || t + 1 < count))
            continue;
        if (limits.Takes(I, dist, chSq, angle, width, degenerate, 0)) {
            take(pending[0].points);
            continue;
        }
        // Halve, depth first with the left half first.
        if (!halve(pending[0], pending[1]))
            return decline();
        unsigned long held = 2;
        while (held > 0) {
            my_light_piece& current = pending[--held];
            GkExtent1d const J(current.a, current.b);
            if (measure(current.points, limits.SplitForLength(J, 1), dist, chSq, angle, width, degenerate) != 1000)
                return decline();
            if (degenerate)
                continue;
            if (limits.Takes(J, dist, chSq, angle, width, 0, 1)) {
                take(current.points);
                continue;
            }
            if (held + 2 > my_light_depth + 1 || !halve(current, pending[held + 1]))
                return decline();
            held += 2;
        }
    }
    return true;
}

} // namespace

long GkCurveCache::my_TessellateRecord(qd_curve* record, unsigned long, int withContinuities, PieceSink* sink)
{
    const GkContext* context = my_Context();
    const GkMemPool* pool = context->GetMemPool();
    const short degree = record->degree;
    my_SetSizes((unsigned long)degree);

    GkMemBlockMgr segmentBlock;
    GkTA<qd_curve*> segments(0, nullptr, 0);
    segments.SetContext(context);
    long status = my_create_bezier_segment_block(record, segmentBlock, segments, context);
    if (status != 1000)
        return status;

    GkMemBlockMgr stack;
    stack.Initialize((unsigned long)m_lRecordSize, 25, context);
    // Laid out when taken and filled by the split, like the segments.
    stack.SetClearBlocks(0);
    // The split stack holds records of the block above by address: a piece
    // is split from where it lies into two records taken afresh, and its
    // own is then handed back, so that no piece is copied before its split.
    qd_curve* pendingBuffer[64];
    qd_curve* spareBuffer[64];
    GkTA<qd_curve*> pending(64, pendingBuffer, 0), spare(64, spareBuffer, 0);
    pending.SetContext(context);
    spare.SetContext(context);
    // The lists' lengths in use: a list only grows, and its slots past the
    // length are written over. A record a list cannot grow for is left out
    // of it, and fails the cut once the segment's pieces are done.
    unsigned long pendingCount = 0, spareCount = 0;
    int refused = 0;
    auto put = [&refused](GkTA<qd_curve*>& list, unsigned long& count, qd_curve* record) {
        if (count < list.GetSize()) {
            list[count++] = record;
            return;
        }
        list.Add(record);
        if (count < list.GetSize())
            ++count;
        else
            refused = 1;
    };
    m_sSpans.Initialize((unsigned long)m_lSpanSize, 25, context);
    m_sSpans.SetClearBlocks(0);
    const double chordSq = m_dChordHeight * m_dChordHeight;
    const double angleLimit = m_dAngleTolerance * my_pi / 180.0;
    // my_SpanTest with the limits of these settings worked out once per cut:
    // the same comparisons of the same values. A piece taken whatever its
    // measures is taken before the others are read.
    const double wholeLength = m_sInterval.GetLength();
    const double maxStep = m_lMinSegments > 1 ? wholeLength / (double)m_lMinSegments : wholeLength;
    const double minStep = m_dMinStepRatio * wholeLength;
    my_cut_limits const limits{m_dMinStepRatio, m_dChordHeight, m_dAngleTolerance, m_dMaxWidth,
                               m_dMaxEdgeLength, minStep, maxStep, chordSq};
    auto spanTest = [&](const GkExtent1d& interval, double dist, double chSq, double angle, double width,
                        int degenerate, int halved) {
        return limits.Takes(interval, dist, chSq, angle, width, degenerate, halved);
    };
    auto splitForLength = [&](const GkExtent1d& interval, int halved) {
        return limits.SplitForLength(interval, halved);
    };
    if (sink && !sink->entry && my_light_leaf_boxes(segments, m_sInterval, limits, angleLimit, *sink->boxes))
        return 1000;
    auto code = [&](unsigned long index) {
        if (!withContinuities || index >= m_pContinuities->GetSize())
            return GK_CONTINUITY_NO_KNOT;
        return (*m_pContinuities)[index];
    };
    // A record handed back before, else a new one laid out. A record handed
    // back keeps the layout it was given when new: the split writes only its
    // knots, points and degree (the same degree), and the measuring and the
    // output only read it.
    auto takeRecord = [&]() -> qd_curve* {
        if (spareCount)
            return spare[--spareCount];
        qd_curve* element = static_cast<qd_curve*>(stack.GetNewElement());
        if (!element)
            return nullptr;
        if (my_init_nurb_curve_memory(element, degree, degree, 2 * degree + 1) != 0)
            return nullptr;
        return element;
    };

    // A piece taken is kept as a span, or, for a box alone, given to the
    // sink: its box listed, and the piece listed as the kept cut lists a
    // span (OutputSegment's record and measures).
    auto output = [&](qd_curve* piece, double dist, double chSq, double angle, GkContinuityType start,
                      GkContinuityType end) {
        if (!sink) {
            OutputSegment(piece, dist, chSq, angle, start, end);
            return;
        }
        sink->boxes->push_back(my_record_box(piece));
        if (!sink->entry)
            return;
        my_cut_entry& entry = *sink->entry;
        my_cut_span cut;
        cut.degree = piece->degree;
        cut.knotCount = piece->knotvector->last + 1;
        cut.pointCount = piece->polygon->last + 1;
        entry.knots.insert(entry.knots.end(), piece->knotvector->knots, piece->knotvector->knots + cut.knotCount);
        entry.points.insert(entry.points.end(), piece->polygon->points, piece->polygon->points + cut.pointCount);
        cut.dist = dist;
        cut.chordHeightSq = chSq;
        cut.angle = angle;
        cut.start = start;
        cut.end = end;
        entry.spans.push_back(std::move(cut));
    };
    for (unsigned long t = 0; t < segments.GetSize(); ++t) {
        qd_curve* segment = segments[t];
        if (!segment)
            continue;
        GkExtent1d I = my_record_interval(segment);
        if (I.AreDisjoint(m_sInterval))
            continue;
        qd_curve* piece = segment;
        if (!I.IsContainedBy(m_sInterval)) {
            GkExtent1d overlap;
            status = I.Intersect(m_sInterval, overlap);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (overlap.GetLength() < 1e-12 * (gkos_Fabs(overlap.GetMax()) + 1.0 + gkos_Fabs(overlap.GetMin())))
                continue;
            qd_curve* cut = my_new_bezier(segmentBlock, degree);
            if (!cut || my_N_toocsg(segment, overlap.GetMin(), overlap.GetMax(), &cut, pool, cut) != 0) {
                GK_REPORT(1001);
                return 1001;
            }
            piece = cut;
            I = overlap;
        }
        double dist, chSq, angle, width;
        int degenerate;
        status = my_compute_constants(piece, dist, chordSq, angleLimit, m_dMaxWidth, m_dMaxEdgeLength, chSq, angle,
                                      width, degenerate, splitForLength(I, 0));
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (degenerate &&
            ((sink ? (unsigned long)sink->boxes->size() : GetSpanCount()) > 0 || t + 1 < segments.GetSize()))
            continue;
        if (spanTest(I, dist, chSq, angle, width, degenerate, 0)) {
            output(piece, dist, chSq, angle, code(t), code(t + 1));
            continue;
        }
        // Halve, depth first with the left half first.
        pendingCount = 0;
        qd_curve* right = takeRecord();
        qd_curve* left = takeRecord();
        if (!left || !right ||
            my_N_toocsp(piece, (I.GetMin() + I.GetMax()) / 2.0, &left, &right, pool, left, right) != 0) {
            GK_REPORT(1001);
            return 1001;
        }
        put(pending, pendingCount, right);
        put(pending, pendingCount, left);
        int first = 1;
        while (pendingCount > 0) {
            qd_curve* current = pending[--pendingCount];
            unsigned long const top = pendingCount;
            GkExtent1d J = my_record_interval(current);
            status = my_compute_constants(current, dist, chordSq, angleLimit, m_dMaxWidth, m_dMaxEdgeLength, chSq,
                                          angle, width, degenerate, splitForLength(J, 1));
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (degenerate) {
                put(spare, spareCount, current);
                continue;
            }
            if (spanTest(J, dist, chSq, angle, width, 0, 1)) {
                GkContinuityType s = first ? code(t) : GK_CONTINUITY_NO_KNOT;
                first = 0;
                GkContinuityType e = top == 0 ? code(t + 1) : GK_CONTINUITY_NO_KNOT;
                output(current, dist, chSq, angle, s, e);
                put(spare, spareCount, current);
                continue;
            }
            right = takeRecord();
            left = takeRecord();
            if (!left || !right ||
                my_N_toocsp(current, (J.GetMin() + J.GetMax()) / 2.0, &left, &right, pool, left, right) != 0) {
                GK_REPORT(1001);
                return 1001;
            }
            put(spare, spareCount, current);
            put(pending, pendingCount, right);
            put(pending, pendingCount, left);
        }
        if (refused) {
            GK_REPORT(1001);
            return 1001;
        }
    }
    return 1000;
}

namespace {

// The lists a tessellation of n spans is read into: room for every end,
// nothing in them yet.
inline void my_start_lists(GkTA<double>* parameters, GkTA<GkVector3d>* points, unsigned long n)
{
    if (parameters) {
        parameters->SetSize(n + 1);
        parameters->ReSet();
    }
    if (points) {
        points->SetSize(n + 1);
        points->ReSet();
    }
}

} // namespace

int GkCurveCache::my_TreeMergesNothing() const
{
    // A node of the tree merges its run only under the merge test, which
    // refuses a run longer than the step (and not below the smallest step)
    // whatever else it measures. A node's run starts where its first span
    // does and ends where its last span does: with the spans' ends in
    // order, it is at least as long as the run of its first span and the
    // next, since a difference only grows with its larger term. So when
    // every two neighbours make a run so refused, no node merges.
    if (m_bContinuities || !m_bAuxSpans)
        return 1;
    unsigned long const n = GetSpanCount();
    if (n < 2)
        return 1;
    double const maxStep =
        m_lMinSegments > 1 ? m_sInterval.GetLength() / (double)m_lMinSegments : m_sInterval.GetLength();
    void* listBuffer[64];
    GkTA<void*> listed(64, listBuffer, 0);
    listed.SetContext(my_Context());
    m_sSpans.GetActiveElements(listed);
    bool const allListed = listed.GetSize() == n;
    auto recordAt = [&](unsigned long i) {
        GkBezierSpan* span = static_cast<GkBezierSpan*>(allListed ? listed[i] : m_sSpans.GetAt(i));
        return span->GetBezierPtr();
    };
    const qd_curve* a = recordAt(0);
    for (unsigned long i = 1; i < n; ++i) {
        const qd_curve* b = recordAt(i);
        double const endA = a->knotvector->knots[a->knotvector->last];
        double const endB = b->knotvector->knots[b->knotvector->last];
        if (!(endB >= endA))
            return 0;
        GkExtent1d const run(a->knotvector->knots[0], endB);
        if (m_dMinStepRatio != 0.0 && run.GetLength() < m_dMinStepRatio * m_sInterval.GetLength())
            return 0;
        if (!(run.GetLength() > maxStep))
            return 0;
        a = b;
    }
    return 1;
}

namespace {

// The tests' settings of a cut of two-point pieces, held by value.
struct my_line_cut {
    double minStepRatio, minStep, maxStep, chordHeight, chordSq, angleTolerance;
};

// A two-point piece: its interval and its points' coordinates.
struct my_line_piece {
    double a, b, x0, y0, z0, x1, y1, z1;
};

// The pieces of a two-point piece without weights that the cut halves, in
// the cut's order, taken into starts and ends (and their end points): the
// steps of my_compute_constants and of the split written out for two points,
// the same operations in the same order (the turning sum has no second leg
// and stays zero), with the tests of a cut measuring neither width nor edge
// length. False where the split would take the general path or the stack of
// right halves is full.
bool my_line_pieces(const my_line_cut& c, my_line_piece whole, my_line_piece* rights, unsigned long room,
                    GkTA<double>& starts, GkTA<double>& ends, GkTA<GkVector3d>* endPoints, GkVector3d& firstPoint)
{
    my_line_piece cur = whole;
    unsigned long count = 0;
    bool split = true;
    for (;;) {
        if (split) {
            double const a = cur.a, b = cur.b, u = (a + b) / 2.0;
            if (!(u > a && u < b) || count >= room)
                return false;
            double const alpha = (u - a) / (b - a), beta = 1.0 - alpha;
            double const mx = alpha * cur.x1 + beta * cur.x0, my = alpha * cur.y1 + beta * cur.y0,
                         mz = alpha * cur.z1 + beta * cur.z0;
            rights[count++] = {u, b, mx, my, mz, cur.x1, cur.y1, cur.z1};
            cur.b = u;
            cur.x1 = mx;
            cur.y1 = my;
            cur.z1 = mz;
        } else {
            if (count == 0)
                return true;
            cur = rights[--count];
        }
        double const length = cur.b - cur.a;
        double const dx = cur.x1 - cur.x0, dy = cur.y1 - cur.y0, dz = cur.z1 - cur.z0;
        double const dd = dx * dx + dy * dy + dz * dz;
        if (dd < 1e-24) {
            split = false;
            continue;
        }
        bool const shortEnough = length < 1e-6 || (c.minStepRatio != 0.0 && length / 2.0 < c.minStep);
        if (!shortEnough && length > c.maxStep) {
            split = true;
            continue;
        }
        double chSq = 0.0;
        double const t = (dx * dx + dy * dy + dz * dz) / dd;
        double const ex = cur.x1 - (cur.x0 + dx * t), ey = cur.y1 - (cur.y0 + dy * t),
                     ez = cur.z1 - (cur.z0 + dz * t);
        double const h = ex * ex + ey * ey + ez * ez;
        if (h > chSq)
            chSq = h;
        split = !shortEnough && ((c.chordHeight != 0.0 && chSq > c.chordSq) ||
                                 (c.angleTolerance != 0.0 && 0.0 > c.angleTolerance) || length > c.maxStep);
        // Split for its measures, within the step: see my_ReadSpanEnds.
        if (split && !(length > c.maxStep))
            return false;
        if (split)
            continue;
        if (endPoints) {
            if (ends.GetSize() == 0)
                firstPoint = GkVector3d(cur.x0, cur.y0, cur.z0);
            endPoints->Add(GkVector3d(cur.x1, cur.y1, cur.z1));
        }
        starts.Add(cur.a);
        ends.Add(cur.b);
    }
}

// The cut of my_line_pieces where no end point is read and neither test on
// the points can fire (see my_line_points_inert): the same halving of the
// parameters, the same tests of length, in the same order.
bool my_line_parameters(const my_line_cut& c, double a0, double b0, double* rights, unsigned long room,
                        GkTA<double>& starts, GkTA<double>& ends)
{
    double a = a0, b = b0;
    unsigned long count = 0;
    bool split = true;
    for (;;) {
        if (split) {
            double const u = (a + b) / 2.0;
            if (!(u > a && u < b) || count >= room)
                return false;
            rights[count++] = b;
            b = u;
        } else {
            if (count == 0)
                return true;
            a = b;
            b = rights[--count];
        }
        double const length = b - a;
        bool const shortEnough = length < 1e-6 || (c.minStepRatio != 0.0 && length / 2.0 < c.minStep);
        split = !shortEnough && length > c.maxStep;
        if (split)
            continue;
        if (!shortEnough && c.angleTolerance != 0.0 && 0.0 > c.angleTolerance)
            return false;
        starts.Add(a);
        ends.Add(b);
    }
}

// Whether the pieces my_line_pieces cuts of the two-point piece from p0 to
// p1 over [a, b] can neither be degenerate nor fail the chord test, so that
// their parameters alone decide the cut. Each halving's alpha and the mix
// of the ends err by a few units of the largest coordinate m, at most 32
// halvings deep: a piece's points are within 1e-13 m of the line's. A
// piece is never shorter than half its parent, which was longer than the
// step and not below 1e-6, so its largest coordinate difference stays
// above 1.5e-12 and its squared length above 1e-24. Its ends being finite
// and apart, the chord foot's t is exactly 1 and the height only measures
// the rounding of x0 + (x1 - x0): within 3 ulps of m a coordinate, below
// 1e-15 m in all.
bool my_line_points_inert(const my_line_cut& c, double a, double b, const qd_cpoint& p0, const qd_cpoint& p1)
{
    double const m = std::max({gkos_Fabs(p0.x), gkos_Fabs(p0.y), gkos_Fabs(p0.z), gkos_Fabs(p1.x), gkos_Fabs(p1.y),
                               gkos_Fabs(p1.z)});
    double const d = std::max({gkos_Fabs(p1.x - p0.x), gkos_Fabs(p1.y - p0.y), gkos_Fabs(p1.z - p0.z)});
    double const shortest = std::min(b - a, 0.49 * std::max(c.maxStep, 1e-6));
    if (!(m <= 1e100) || !(b - a > 0.0) || !(shortest > 0.0))
        return false;
    if (c.chordHeight != 0.0 && !(1e-15 * m <= 0.99 * gkos_Fabs(c.chordHeight)))
        return false;
    return 0.99 * (d * (shortest / (b - a))) >= 2e-12 + 3e-13 * m;
}

// Whether every piece my_line_parameters cut of the quadratic piece P over
// [a, b] (the leaves from..to, as it took them) would be neither degenerate
// nor refused by my_compute_constants and the cut's tests, so that the cut of
// the points takes the same pieces in the same order. On the curve's own
// parameter w in [0, 1], C'(w) = A + wB with A = 2(P1 - P0), B = 2(P0 - 2P1
// + P2), and a piece over a length l of w has exactly Q2 - Q0 = l C'(mid),
// Q1 - Q0 and Q2 - Q1 = l C'(ends) / 2, and its middle point within l^2 |B|
// / 4 of its chord; its tangent turns by at most l |B| / min |C'|. The
// halvings and the measures err by far less than 1e-12 m a point (m the
// largest coordinate, 32 halvings at most, each a convex mix), which the
// bounds below are widened by, with a margin on every length. A leaf
// taken by its shortness alone needs only not to be degenerate, which its
// length bounds too.
bool my_quadratic_leaves_inert(const my_line_cut& c, double a, double b, const qd_cpoint* P, double turnBelow,
                               const double* from, const double* to, unsigned long leaves)
{
    if (leaves == 0 || !(turnBelow <= 1.0) || !(b - a > 0.0))
        return false;
    double m = 0.0;
    for (int i = 0; i < 3; ++i) {
        if (P[i].w != -DBL_MAX)
            return false;
        m = std::max({m, gkos_Fabs(P[i].x), gkos_Fabs(P[i].y), gkos_Fabs(P[i].z)});
    }
    if (!(m <= 1e100))
        return false;
    double shortest = to[0] - from[0], longest = shortest;
    for (unsigned long i = 1; i < leaves; ++i) {
        double const l = to[i] - from[i];
        shortest = std::min(shortest, l);
        longest = std::max(longest, l);
    }
    // The halvings' midpoints within a billionth of their pieces' lengths
    // of the true ones: each half is then within that of half its parent.
    double const reach = std::max(gkos_Fabs(a), gkos_Fabs(b));
    if (!(shortest > 0.0) || !(reach <= 1e6 * shortest))
        return false;
    double const lmin = 0.99 * (shortest / (b - a)), lmax = 1.01 * (longest / (b - a));
    GkVector3d const p0(P[0].x, P[0].y, P[0].z), p1(P[1].x, P[1].y, P[1].z), p2(P[2].x, P[2].y, P[2].z);
    GkVector3d const A = (p1 - p0) * 2.0, B = (p0 - p1 * 2.0 + p2) * 2.0, AB = A + B;
    double const nA = A.Length(), nB = B.Length(), nAB = AB.Length();
    // The least speed on [0, 1]: |A + wB| is at least |A| - |B| and |A + B|
    // - |B|; with B long enough to give its line's direction, at least the
    // origin's distance to that line, and its end speed where the nearest
    // point of the line lies outside [0, 1].
    double g = std::max(nA - nB, nAB - nB);
    if (nB >= 1e-3 * m) {
        g = std::max(g, (A * B).Length() / nB);
        double const w = -A.Dot(B) / (nB * nB);
        if (w <= -1e-6)
            g = std::max(g, nA);
        else if (w >= 1.0 + 1e-6)
            g = std::max(g, nAB);
    }
    double const E = 1e-12 * m;
    g -= 1e-10 * m;
    // Every leg long enough to be measured and unitized, and its direction
    // within a thousandth of a radian: no piece is degenerate, and no leg is
    // passed over.
    if (!(lmin * g / 2.0 >= 3000.0 * E + 2.02e-12 * (1.0 + m)))
        return false;
    double const bend = nB * (1.0 + 1e-12) + 1e-14 * m;
    double const height = lmax * lmax * bend / 4.0 + 3.0 * E + 1e-13 * m;
    if (c.chordHeight != 0.0 && !(1.0201 * height * height <= c.chordSq))
        return false;
    double const turn = 1.01 * lmax * bend / g + 12.02 * E / (lmin * g) + 1e-9;
    return turn < 1.5 && std::cos(turn) - 1e-9 >= turnBelow;
}

} // namespace

// The cut of my_TessellateRecord for a read back once, where only the ends
// of its spans are read: the same pieces, measured and halved by the same
// steps in the same order, held by value on the stack, the spans' ends read
// as they are taken. 0 (nothing done, nothing changed) where it would take
// more than it spares: a tree that would merge, a piece cut out of a
// segment, a split the piece's record would refuse, or a curve or pieces
// beyond its room.
int GkCurveCache::my_ReadSpanEnds(GkTA<double>* parameters, GkTA<GkVector3d>* points, long& status)
{
    // With a step of the whole interval every two spans would merge.
    if (!m_bTessellationOnly || m_bDeferred || m_bContinuities || m_lMinSegments <= 1 || m_pTree ||
        (!parameters && !points))
        return 0;
    const GkContext* context = my_Context();
    if (!m_pCurve || !context || (gkos_Fabs(m_dChordHeight) < 1e-12 && gkos_Fabs(m_dAngleTolerance) < 1e-12) ||
        !m_pCurve->IsKindOf(GK_TYPE_BSPLINE_CURVE))
        return 0;
    qd_curve* const record = static_cast<const GkBSplineCurve*>(m_pCurve)->GetQdNurbPointer();
    if (!record || !record->polygon || !record->knotvector || !record->polygon->points ||
        !record->knotvector->knots || m_sSpans.GetNumActiveElements() != 0)
        return 0;
    int const p = record->degree;
    if (p < 1 || p > my_light_degree)
        return 0;
    // A record of one span is its own segment, as the decomposition makes
    // it: its points, the knot before the span p + 1 times, the last one
    // p + 1 times.
    const double* U = record->knotvector->knots;
    bool single = record->polygon->last == p && record->knotvector->last == 2 * p + 1 && U[p] < U[p + 1];
    for (int i = p + 1; single && i < 2 * p + 1; ++i)
        single = U[i] == U[i + 1];
    GkMemBlockMgr segmentBlock;
    GkTA<qd_curve*> segments(0, nullptr, 0);
    segments.SetContext(context);
    if (!single) {
        // Pieces cut out of a segment go the general way: an interval short
        // of the record's own is left to it before the segments are made.
        if (!(m_sInterval.GetMin() <= U[p] && m_sInterval.GetMax() >= U[record->knotvector->last - p]))
            return 0;
        if (my_create_bezier_segment_block(record, segmentBlock, segments, context) != 1000)
            return 0;
    }
    unsigned long const segmentCount = single ? 1 : segments.GetSize();

    const double chordSq = m_dChordHeight * m_dChordHeight;
    const double angleLimit = m_dAngleTolerance * my_pi / 180.0;
    const double wholeLength = m_sInterval.GetLength();
    const double maxStep = wholeLength / (double)m_lMinSegments;
    const double minStep = m_dMinStepRatio * wholeLength;
    // my_TessellateRecord's tests, the same comparisons.
    my_cut_limits const limits{m_dMinStepRatio, m_dChordHeight, m_dAngleTolerance, m_dMaxWidth,
                               m_dMaxEdgeLength, minStep, maxStep, chordSq};
    auto spanTest = [&](const GkExtent1d& interval, double dist, double chSq, double angle, double width,
                        int degenerate, int halved) __attribute__((always_inline)) {
        return limits.Takes(interval, dist, chSq, angle, width, degenerate, halved);
    };
    auto splitForLength = [&](const GkExtent1d& interval, int halved) __attribute__((always_inline)) {
        return limits.SplitForLength(interval, halved);
    };

    double startBuffer[64], endBuffer[64];
    GkTA<double> starts(64, startBuffer, 0), ends(64, endBuffer, 0);
    starts.SetContext(context);
    ends.SetContext(context);
    GkVector3d pointBuffer[64];
    GkTA<GkVector3d> endPoints(64, pointBuffer, 0);
    endPoints.SetContext(context);
    GkVector3d firstPoint;
    auto take = [&](double a, double b, const qd_cpoint* P) __attribute__((always_inline)) {
        if (points) {
            if (ends.GetSize() == 0)
                firstPoint = gkcache_EuclideanPoint(P[0]);
            endPoints.Add(gkcache_EuclideanPoint(P[p]));
        }
        starts.Add(a);
        ends.Add(b);
    };
    // Only the tests read a piece's angle, against 90 degrees and the angle
    // tolerance (see my_turn_below).
    double const turnBelow = my_turn_below(p, m_dAngleTolerance, angleLimit);
    auto measure = [&](const qd_cpoint* P, int untilDegenerate, double& dist, double& chSq, double& angle,
                       double& width, int& degenerate) {
        qd_cpolygon polygon = {p, const_cast<qd_cpoint*>(P)};
        qd_curve view = {&polygon, (short)p, nullptr};
        return my_compute_constants(&view, dist, chordSq, angleLimit, m_dMaxWidth, m_dMaxEdgeLength, chSq, angle,
                                    width, degenerate, untilDegenerate, turnBelow);
    };
    auto halve = [&](my_light_piece& piece, my_light_piece& left) __attribute__((always_inline)) {
        return my_halve_piece(p, piece, left);
    };

    // A piece of two points without weights, in 3-D, far within range,
    // measured where neither width nor edge length is: the steps of
    // my_compute_constants and of the split written out for two points,
    // the same operations in the same order (the turning sum has no second
    // leg and stays zero).
    bool linear = p == 1 && m_dMaxWidth == 0.0 && m_dMaxEdgeLength == 0.0;
    for (int i = 0; linear && i <= record->polygon->last; ++i) {
        const qd_cpoint& q = record->polygon->points[i];
        linear = q.w == -DBL_MAX && gkos_Fabs(q.x) <= 1e300 && gkos_Fabs(q.y) <= 1e300 && gkos_Fabs(q.z) <= 1e300;
    }
    // Quadratic pieces measured where neither width nor edge length is, and
    // whose turn is read against the limits alone, with no point read.
    bool const quadratic = p == 2 && !points && m_dMaxWidth == 0.0 && m_dMaxEdgeLength == 0.0 && turnBelow <= 1.0;
    my_line_cut const lineCut = {m_dMinStepRatio, minStep, maxStep, m_dChordHeight, chordSq, m_dAngleTolerance};
    my_line_piece rights[my_light_depth];
    double rightEnds[my_light_depth];

    my_light_piece pending[my_light_depth + 1];
    for (unsigned long t = 0; t < segmentCount; ++t) {
        const qd_cpoint* P = single ? record->polygon->points : nullptr;
        double a = 0.0, b = 0.0;
        if (single) {
            a = U[p];
            b = U[2 * p + 1];
        } else {
            qd_curve const* segment = segments[t];
            if (!segment)
                continue;
            if (segment->polygon->last != p || segment->knotvector->last != 2 * p + 1)
                return 0;
            P = segment->polygon->points;
            a = segment->knotvector->knots[0];
            b = segment->knotvector->knots[2 * p + 1];
        }
        GkExtent1d const I(a, b);
        if (I.AreDisjoint(m_sInterval))
            continue;
        if (!I.IsContainedBy(m_sInterval) || !(a <= b))
            return 0;
        double dist, chSq, angle, width;
        int degenerate;
        int const forLength = splitForLength(I, 0);
        if (measure(P, forLength, dist, chSq, angle, width, degenerate) != 1000)
            return 0;
        if (degenerate && (ends.GetSize() > 0 || t + 1 < segmentCount))
            continue;
        if (spanTest(I, dist, chSq, angle, width, degenerate, 0)) {
            take(a, b, P);
            continue;
        }
        // A piece split for its measures, not its length, is within the
        // step, and so is the run of its halves' neighbouring spans: the tree
        // would merge them, and the full cut is made instead, at once.
        if (!forLength)
            return 0;
        // A quadratic piece whose pieces, as the parameters alone cut them,
        // provably pass every test (see my_quadratic_leaves_inert): the cut
        // of the points would take the same. Otherwise the lists go back to
        // where they were and the points are cut.
        if (quadratic) {
            unsigned long const before = ends.GetSize();
            if (my_line_parameters(lineCut, a, b, rightEnds, my_light_depth, starts, ends) &&
                starts.GetSize() == ends.GetSize() &&
                my_quadratic_leaves_inert(lineCut, a, b, P, turnBelow, starts.GetDataArray() + before,
                                          ends.GetDataArray() + before, ends.GetSize() - before))
                continue;
            starts.SetSize(before);
            ends.SetSize(before);
        }
        // Halve, depth first with the left half first.
        if (linear) {
            if (!points && my_line_points_inert(lineCut, a, b, P[0], P[1])) {
                if (!my_line_parameters(lineCut, a, b, rightEnds, my_light_depth, starts, ends))
                    return 0;
                continue;
            }
            my_line_piece const whole = {a, b, P[0].x, P[0].y, P[0].z, P[1].x, P[1].y, P[1].z};
            if (!my_line_pieces(lineCut, whole, rights, my_light_depth, starts, ends, points ? &endPoints : nullptr,
                                firstPoint))
                return 0;
            continue;
        }
        pending[0].a = a;
        pending[0].b = b;
        for (int i = 0; i <= p; ++i)
            pending[0].points[i] = P[i];
        if (!halve(pending[0], pending[1]))
            return 0;
        unsigned long count = 2;
        while (count > 0) {
            my_light_piece& current = pending[--count];
            GkExtent1d const J(current.a, current.b);
            int const forLength = splitForLength(J, 1);
            if (measure(current.points, forLength, dist, chSq, angle, width, degenerate) != 1000)
                return 0;
            if (degenerate)
                continue;
            if (spanTest(J, dist, chSq, angle, width, 0, 1)) {
                take(current.a, current.b, current.points);
                continue;
            }
            if (!forLength || count + 2 > my_light_depth + 1 || !halve(current, pending[count + 1]))
                return 0;
            count += 2;
        }
    }
    // my_TreeMergesNothing over the ends as taken.
    unsigned long const n = ends.GetSize();
    if (n == 0 || starts.GetSize() != n || (points && endPoints.GetSize() != n))
        return 0;
    // Read in place: both lists hold n.
    const double* const from = starts.GetDataArray();
    const double* const to = ends.GetDataArray();
    if (m_bAuxSpans) {
        double const leastRun = m_dMinStepRatio * m_sInterval.GetLength();
        for (unsigned long i = 1; i < n; ++i) {
            double const endA = to[i - 1];
            double const endB = to[i];
            if (!(endB >= endA))
                return 0;
            GkExtent1d const run(from[i - 1], endB);
            if (m_dMinStepRatio != 0.0 && run.GetLength() < leastRun)
                return 0;
            if (!(run.GetLength() > maxStep))
                return 0;
        }
    }
    my_start_lists(parameters, points, n);
    if (points) {
        points->Add(firstPoint);
        for (unsigned long i = 0; i < n; ++i)
            points->Add(endPoints[i]);
    }
    if (parameters) {
        parameters->Add(GkExtent1d(from[0], to[0]).GetMin());
        for (unsigned long i = 0; i < n; ++i)
            parameters->Add(GkExtent1d(from[i], to[i]).GetMax());
    }
    status = 1000;
    return 1;
}

// The steps of GkBSplineCurve::Tessellate with a parameter list alone, for
// a record of one span whose cut my_ReadSpanEnds makes on its parameters
// alone: the same settings as its cache's, the same tests in the same order
// and the same list. The cut and its merge test read the parameters, the
// step and the angle tolerance alone (a quadratic's or a line's points only
// decide whether it may be made so): a cut over the same knots, interval and
// settings kept in last is its list again. The store of kept readings is
// passed over both ways: what it holds is a fresh cut's reading to the bit.
bool gkcache_TessellateParameters(const GkBSplineCurve& curve, const GkExtent1d& interval, double chordHeight,
                                  double angle, unsigned long count, GkTA<double>& parameters,
                                  gkcache_ParameterCut& last)
{
    // Tessellate's other ways, and my_ReadSpanEnds' refusals.
    if (count <= 1 || (gkos_Fabs(chordHeight) < 1e-12 && gkos_Fabs(angle) < 1e-12) || !curve.GetContext())
        return false;
    qd_curve const* const record = curve.GetQdNurbPointer();
    if (!record || !record->polygon || !record->knotvector || !record->polygon->points ||
        !record->knotvector->knots)
        return false;
    int const p = record->degree;
    if (p != 1 && p != 2)
        return false;
    const double* U = record->knotvector->knots;
    bool single = record->polygon->last == p && record->knotvector->last == 2 * p + 1 && U[p] < U[p + 1];
    for (int i = p + 1; single && i < 2 * p + 1; ++i)
        single = U[i] == U[i + 1];
    if (!single)
        return false;
    const qd_cpoint* const P = record->polygon->points;
    double const a = U[p], b = U[2 * p + 1];
    GkExtent1d const I(a, b);
    if (I.AreDisjoint(interval) || !I.IsContainedBy(interval) || !(a <= b))
        return false;
    double const minStepRatio = 1e-4;
    double const chordSq = chordHeight * chordHeight;
    double const angleLimit = angle * my_pi / 180.0;
    double const wholeLength = interval.GetLength();
    double const maxStep = wholeLength / (double)count;
    double const minStep = minStepRatio * wholeLength;
    // Split for its length, as the cut's first test finds.
    double const length = I.GetLength();
    if (!(!(minStepRatio != 0.0 && length / 2.0 < minStep) && length > maxStep))
        return false;
    my_line_cut const lineCut = {minStepRatio, minStep, maxStep, chordHeight, chordSq, angle};
    double turnBelow = 2.0;
    if (p == 2 && angle >= 0.0) {
        double const below = angle > 0.0 && angleLimit < my_pi / 2.0 ? angleLimit : my_pi / 2.0;
        double const c = std::cos(0.99 * below);
        if (std::acos(c) <= 0.995 * below)
            turnBelow = c;
    }
    if (p == 2 && !(turnBelow <= 1.0))
        return false;
    if (p == 1) {
        for (int i = 0; i <= 1; ++i) {
            const qd_cpoint& q = P[i];
            if (!(q.w == -DBL_MAX && gkos_Fabs(q.x) <= 1e300 && gkos_Fabs(q.y) <= 1e300 && gkos_Fabs(q.z) <= 1e300))
                return false;
        }
        if (!my_line_points_inert(lineCut, a, b, P[0], P[1]))
            return false;
    }
    bool const kept = last.made && last.a == a && last.b == b && last.from == interval.GetMin() &&
                      last.to == interval.GetMax() && last.count == count && last.angle == angle;
    if (!kept) {
        last.made = false;
        double rightEnds[my_light_depth];
        double startBuffer[64], endBuffer[64];
        GkTA<double> starts(64, startBuffer, 0), ends(64, endBuffer, 0);
        starts.SetContext(curve.GetContext());
        ends.SetContext(curve.GetContext());
        if (!my_line_parameters(lineCut, a, b, rightEnds, my_light_depth, starts, ends))
            return false;
        // my_TreeMergesNothing over the ends as taken.
        unsigned long const n = ends.GetSize();
        if (n == 0 || starts.GetSize() != n)
            return false;
        const double* const from = starts.GetDataArray();
        const double* const to = ends.GetDataArray();
        double const leastRun = minStepRatio * interval.GetLength();
        for (unsigned long i = 1; i < n; ++i) {
            if (!(to[i] >= to[i - 1]))
                return false;
            GkExtent1d const run(from[i - 1], to[i]);
            if (run.GetLength() < leastRun || !(run.GetLength() > maxStep))
                return false;
        }
        // Each piece starts where the one before it ends.
        my_start_lists(&last.list, nullptr, n);
        last.list.Add(GkExtent1d(from[0], to[0]).GetMin());
        for (unsigned long i = 0; i < n; ++i)
            last.list.Add(GkExtent1d(from[i], to[i]).GetMax());
        last.made = true;
        last.a = a;
        last.b = b;
        last.from = interval.GetMin();
        last.to = interval.GetMax();
        last.count = count;
        last.angle = angle;
    }
    // A quadratic's pieces run from each parameter of the list to the next.
    unsigned long const size = last.list.GetSize();
    if (p == 2 && !my_quadratic_leaves_inert(lineCut, a, b, P, turnBelow, last.list.GetDataArray(),
                                             last.list.GetDataArray() + 1, size - 1))
        return false;
    // Emptied, not released: a list on the caller's buffer stays there.
    parameters.ReSet();
    parameters.Append(last.list);
    return true;
}

long GkCurveCache::TessellateAndRead(GkTA<double>* parameters, GkTA<GkVector3d>* points)
{
    if (!m_bTessellationOnly) {
        long const status = Tessellate();
        return status == 1000 ? GetTessellation(parameters, points) : status;
    }
    long light = 1000;
    if (my_ReadSpanEnds(parameters, points, light))
        return light;
    // Read back once, the tree of a tessellation only gives the runs it
    // merges; where it would merge none, the runs are the spans as cut, read
    // here in order as the walk down the tree reads its leaves.
    long status = my_Cut(0);
    if (status != 1000)
        return status;
    if (m_pTree || !my_TreeMergesNothing()) {
        if (!m_pTree) {
            status = BuildTree();
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        return GetTessellation(parameters, points);
    }
    if (!parameters && !points) {
        GK_REPORT(1001);
        return 1001;
    }
    unsigned long const n = GetSpanCount();
    my_start_lists(parameters, points, n);
    void* listBuffer[64];
    GkTA<void*> listed(64, listBuffer, 0);
    listed.SetContext(my_Context());
    m_sSpans.GetActiveElements(listed);
    bool const allListed = listed.GetSize() == n;
    for (unsigned long i = 0; i < n; ++i) {
        const GkBezierSpan* span = static_cast<const GkBezierSpan*>(allListed ? listed[i] : m_sSpans.GetAt(i));
        const qd_curve* record = &span->m_sBezier;
        GkExtent1d const interval = my_record_interval(record);
        if (points) {
            if (points->GetSize() == 0)
                points->Add(gkcache_EuclideanPoint(record->polygon->points[0]));
            points->Add(gkcache_EuclideanPoint(record->polygon->points[record->polygon->last]));
        }
        if (parameters) {
            if (parameters->GetSize() == 0)
                parameters->Add(interval.GetMin());
            parameters->Add(interval.GetMax());
        }
    }
    return 1000;
}

long GkCurveCache::GetTessellation(GkTA<double>* parameters, GkTA<GkVector3d>* points) const
{
    if (!parameters && !points) {
        GK_REPORT(1001);
        return 1001;
    }
    unsigned long n = GetSpanCount();
    my_start_lists(parameters, points, n);
    if (!m_pTree || !m_pTree->GetTopNode()) {
        GK_REPORT(1006);
        return 1006;
    }
    GkTA<GkTreeNode*> stack(0, nullptr, 0);
    stack.SetContext(my_Context());
    stack.SetDataSize(64);
    stack.Add(m_pTree->GetTopNode());
    GkTreeNode* node = nullptr;
    while (stack.Pop(node)) {
        if (node->m_pChild1) {
            if (node->m_pChild2)
                stack.Add(node->m_pChild2);
            stack.Add(node->m_pChild1);
            continue;
        }
        const GkBezierSpan* span = static_cast<const GkBezierSpan*>(node->m_pObject);
        if (!span) {
            GK_REPORT(1006);
            return 1006;
        }
        GkVector3d start, end;
        GkExtent1d interval;
        if (node->m_lKind == 1) {
            // A span as cut is its own run: its ends are read from its record
            // without looking it up again by its index.
            const qd_curve* record = &span->m_sBezier;
            interval = my_record_interval(record);
            if (points) {
                start = gkcache_EuclideanPoint(record->polygon->points[0]);
                end = gkcache_EuclideanPoint(record->polygon->points[record->polygon->last]);
            }
        } else {
            span->GetEnds(this, start, end, interval);
        }
        if (points) {
            if (points->GetSize() == 0)
                points->Add(start);
            points->Add(end);
        }
        if (parameters) {
            if (parameters->GetSize() == 0)
                parameters->Add(interval.GetMin());
            parameters->Add(interval.GetMax());
        }
    }
    return 1000;
}

long GkCurveCache::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    // The spans are cut from the curve as it was before the move.
    my_Ready();
    if (m_pAnalyticCurve)
        m_pAnalyticCurve->Transform(placement, scale);
    double storage[4][4];
    double* rows[4] = {storage[0], storage[1], storage[2], storage[3]};
    placement.GetMatrix(rows);
    GkVector3d s = scale ? *scale : GkVector3d(1.0, 1.0, 1.0);
    for (int r = 0; r < 3; ++r) {
        rows[r][0] *= s.x;
        rows[r][1] *= s.y;
        rows[r][2] *= s.z;
    }
    rmatrix matrix;
    qd_M_inirma(&matrix);
    qd_M_makrma(&matrix, 3, 3, rows, (qd_MATRIXTYPE)0, 0);
    unsigned long n = GetSpanCount();
    GkTA<GkTreeNode*> nodes(0, nullptr, 0);
    nodes.SetContext(my_Context());
    if (m_pTree)
        m_pTree->GetAllTreeNodes(nodes);
    for (unsigned long i = 0; i < n; ++i) {
        GkBezierSpan* span = GetAt(i);
        span->m_bBoxValid = 0;
        qd_N_curtra(span->GetBezierPtr(), &matrix);
        if (i < nodes.GetSize())
            nodes[i]->m_sBox = my_record_box(span->GetBezierPtr());
    }
    if (!m_pTree) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = n; i < nodes.GetSize(); ++i)
        nodes[i]->m_sBox.Init();
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        GkTreeNode* parent = nodes[i]->m_pParent;
        if (parent) {
            GkExtent3d joined;
            parent->m_sBox.Union(nodes[i]->m_sBox, joined);
            parent->m_sBox = joined;
        }
    }
    return 1000;
}

long GkCurveCache::GetMemoryUsed() const
{
    my_Ready();
    long bytes = (long)(m_sSpans.GetMemoryUsed() + m_sAuxSpans.GetMemoryUsed()) + (long)sizeof(GkCurveCache);
    if (m_pTree)
        bytes += (long)m_pTree->GetNodeAllocator().GetMemoryUsed() + (long)sizeof(GkTree);
    return bytes;
}

void GkCurveCache::Dump() const
{
    gkos_WriteBuffer("GkCurveCache = , ");
    gkos_WriteBuffer("\n");
    char text[256];
    for (unsigned long i = 0; i < GetSpanCount(); ++i) {
        GkBezierSpan* span = GetAt(i);
        snprintf(text, sizeof text, "   Span[%ld], CH=%lf, Ang=%lf, Dist=%lf  Ivl=  ", (long)i,
                 gkos_Sqrt(span->m_dChordHeightSq), span->m_dAngle, span->m_dDist);
        gkos_WriteBuffer(text);
        my_record_interval(span->GetBezierPtr()).Dump();
        gkos_WriteBuffer("\n       Start = ");
        const qd_curve* r = span->GetBezierPtr();
        gkcache_EuclideanPoint(r->polygon->points[0]).Dump();
        gkos_WriteBuffer("       End   = ");
        gkcache_EuclideanPoint(r->polygon->points[r->polygon->last]).Dump();
        gkos_WriteBuffer("\n");
    }
}
