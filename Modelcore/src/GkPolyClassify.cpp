// Relating a planar polygon face to other geometry: segments crossing its
// edges, the line common to two faces' planes, directions into the face at an
// edge, coplanarity of two faces, and the bridge that joins a hole to the
// rest of its face.

#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkPolyWalkInternal.h"

#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkLineSegClass.h"
#include "GkTree.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// A face's centre as GetPoint(0) answers it when it is cached: in place only
// for a face of exactly this class (a derived one may answer otherwise).
// Null when the call is needed.
const GkVector3d* my_cached_centre(const GkPolyFace& face)
{
    return typeid(face) == typeid(GkPolyFace) ? face.GetCachedCentre() : nullptr;
}

// The largest distance of the start points of a face's edges from a plane.
long my_largest_plane_distance(const GkPolyFace* face, const GkVector3d& point, const GkVector3d& normal,
                               double& largest)
{
    largest = 0.0;
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(face->GetContext());
    face->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        double distance = 0.0;
        long status = gkgu_PlanePointDistance(point, normal, edges[i]->GetStartPoint(), distance);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        largest = std::fmax(largest, std::fabs(distance));
    }
    return 1000;
}

// The points of the face's other loops, filed by square cells over the two
// axes of their widest spread, so that a source's nearest points are found
// by visiting the cells around it ring by ring instead of measuring every
// pair. Faces with many holes made the pair search quadratic in their
// vertices, once per hole; an order along one axis still measured every
// point of a row of holes lying across that axis.
struct my_PairIndex {
    const GkTA<GkPolyVertex*>* others = nullptr;
    std::vector<GkVector3d> at;
    std::vector<unsigned long> start;  // per cell, its first place in item (one more entry at the end)
    std::vector<unsigned long> item;   // indices into others, by cell
    std::vector<GkVector3d> inCells;   // the points, by cell
    int axis[2] = {0, 1};
    double low[2] = {0.0, 0.0};
    double scale = 0.0;     // cells per unit length
    double side = 0.0;      // a cell's side, as the filing measures it
    unsigned long cells[2] = {1, 1};
    bool indexed = false; // false: few pairs or points not finite, every pair is measured
};

double my_coordinate(const GkVector3d& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The cell column (k = 0) or row (k = 1) of a coordinate, the outermost one
// beyond the grid: monotonic in the value.
unsigned long my_cell_of(const my_PairIndex& index, int k, double value)
{
    const double t = (value - index.low[k]) * index.scale;
    if (!(t > 0.0))
        return 0;
    if (t >= (double)(index.cells[k] - 1))
        return index.cells[k] - 1;
    return (unsigned long)t;
}

void my_index_pairs(const GkTA<GkPolyVertex*>& others, unsigned long sources, my_PairIndex& index)
{
    index.others = &others;
    const unsigned long count = others.GetSize();
    index.at.resize(count);
    bool finite = true;
    GkVector3d low(1e300, 1e300, 1e300), high(-1e300, -1e300, -1e300);
    for (unsigned long k = 0; k < count; ++k) {
        const GkVector3d p = others[k]->GetPoint();
        index.at[k] = p;
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        // Plain comparisons keep what fmin and fmax keep (a point that is
        // not a number leaves the bound as it is) without a library call
        // per coordinate; only the spread is read, and only when all are
        // finite.
        low.Set(p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z);
        high.Set(p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y, p.z > high.z ? p.z : high.z);
    }
    // For a few sources every pair costs less than the filing.
    index.indexed = finite && count >= 32 && sources >= 8;
    if (!index.indexed)
        return;
    const GkVector3d spread = high - low;
    // The axis of the least spread is left out: a point's distance is at
    // least its distance over the other two.
    const int least = spread.z <= spread.x && spread.z <= spread.y ? 2 : spread.y <= spread.x ? 1 : 0;
    index.axis[0] = least == 0 ? 1 : 0;
    index.axis[1] = least == 2 ? 1 : 2;
    double extent[2];
    for (int k = 0; k < 2; ++k) {
        index.low[k] = my_coordinate(low, index.axis[k]);
        extent[k] = my_coordinate(spread, index.axis[k]);
    }
    // About one cell a point, square, at most 1024 a side.
    const double largest = extent[0] > extent[1] ? extent[0] : extent[1];
    double side = extent[0] > 0.0 && extent[1] > 0.0 ? std::sqrt(extent[0] * extent[1] / (double)count)
                                                     : largest / (double)count;
    if (side < largest / 1024.0)
        side = largest / 1024.0;
    if (!(side > 0.0) || !std::isfinite(1.0 / side)) {
        index.cells[0] = index.cells[1] = 1;
        index.scale = 0.0;
        index.side = 0.0;
    } else {
        index.scale = 1.0 / side;
        index.side = side;
        for (int k = 0; k < 2; ++k) {
            const double t = extent[k] * index.scale;
            index.cells[k] = t < 1023.0 ? (unsigned long)t + 1 : 1024;
        }
    }
    const unsigned long total = index.cells[0] * index.cells[1];
    std::vector<unsigned long> cellOf(count);
    index.start.assign(total + 1, 0);
    for (unsigned long k = 0; k < count; ++k) {
        const GkVector3d& p = index.at[k];
        cellOf[k] = my_cell_of(index, 0, my_coordinate(p, index.axis[0])) * index.cells[1] +
                    my_cell_of(index, 1, my_coordinate(p, index.axis[1]));
        ++index.start[cellOf[k] + 1];
    }
    for (unsigned long c = 0; c < total; ++c)
        index.start[c + 1] += index.start[c];
    index.item.resize(count);
    index.inCells.resize(count);
    std::vector<unsigned long> fill(index.start.begin(), index.start.end() - 1);
    for (unsigned long k = 0; k < count; ++k) {
        const unsigned long place = fill[cellOf[k]]++;
        index.item[place] = k;
        index.inCells[place] = index.at[k];
    }
}

// The pairs of the sources and the filed points nearer than a bound, in the
// order of distance, then source, then filed point, measured ring by ring
// over all sources at once: each source searches the cells around it ring by
// ring, a point in a cell r rings out lying more than r - 1 sides away along
// one of the two axes (its square, rounded, never exceeds the rounded
// distance; the slack covers the rounding of the filing), so a measured pair
// is handed out once it is nearer than the next ring of every source can be.
// A source whose point is not a number, or is infinite, meets no point and
// takes no part. Filed points the skip names are never measured.
struct my_RingPair {
    double d;
    unsigned long source, other;
    my_RingPair() = default;
    my_RingPair(double d_, unsigned long source_, unsigned long other_) : d(d_), source(source_), other(other_) {}
    bool operator>(const my_RingPair& o) const
    {
        return d != o.d ? d > o.d : source != o.source ? source > o.source : other > o.other;
    }
};

template <class Skip> class my_RingSearch {
public:
    using Pair = my_RingPair;

    // skippedInCell, when given, counts per cell the filed points the skip
    // names: a cell they fill is passed over without reading its points.
    my_RingSearch(const my_PairIndex& index, const GkTA<GkPolyVertex*>& sources, double bound, Skip skip,
                  const unsigned long* skippedInCell = nullptr)
        : m_index(index), m_bound(bound), m_searches(sources.GetSize()),
          m_rings(index.cells[0] > index.cells[1] ? index.cells[0] : index.cells[1]),
          m_margin(index.side * (1.0 - 1e-9)), m_skip(skip), m_skippedInCell(skippedInCell)
    {
        for (unsigned long i = 0; i < sources.GetSize(); ++i) {
            const GkVector3d from = sources[i]->GetPoint();
            if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(from.z))
                continue;
            m_searches[i] = Search{from, my_cell_of(index, 0, my_coordinate(from, index.axis[0])),
                                   my_cell_of(index, 1, my_coordinate(from, index.axis[1])), 0};
            m_fronts.push_back(Front{GapOf(0), i});
        }
        // A ring's gap depends on its number alone: nought for the first
        // two, then rising strictly with every ring (a margin whose square
        // is a normal number grows no two gaps into one, short of an
        // infinite gap, which no search reaches). The order of the fronts,
        // gap then source, is then a sweep: each source in turn its first
        // two rings, then ring by ring every source in turn. The fronts
        // stay in the order of their sources and a place among them stands
        // for the heap.
        m_sweep = m_rings <= 2 || (std::isfinite(m_margin) && m_margin * m_margin >= DBL_MIN);
        if (!m_sweep)
            std::make_heap(m_fronts.begin(), m_fronts.end(), std::greater<Front>());
        // Pairs of the first two rings as far as the third ring's gap or
        // further are set aside while no gap beyond it is reached (a sweep
        // has every gap up to then at most the third ring's, infinite short
        // of a third ring); without a sweep nothing is.
        m_asideFrom = m_sweep ? GapOf(2) : HUGE_VAL;
    }

    // The next pair, or false once no source has a ring left nearer than the
    // bound (nothing measured is left either: every pair kept was nearer than
    // its source's next ring).
    bool Next(Pair& e)
    {
        for (;;) {
            const bool any = m_sweep ? m_swept < m_fronts.size() : !m_fronts.empty();
            const Front* next = any ? &m_fronts[m_sweep ? m_swept : 0] : nullptr;
            const double nearestGap = next ? (m_sweep ? GapOf(m_searches[next->source].r) : next->gap) : HUGE_VAL;
            // The pairs set aside are measured again and wait with the rest
            // once a gap beyond theirs is reached. Until then none of them
            // could be handed out (each is at least as far as every gap up
            // to then) and the least waiting pair is the least of all: as no
            // two pairs are alike, the same pairs come out in the same order.
            if (m_setAside && !(nearestGap <= m_asideFrom))
                BringBackSetAside();
            if (!m_pairs.empty() && Least().d < nearestGap) {
                e = TakeLeast();
                return true;
            }
            if (!next || !(nearestGap < m_bound))
                return false;
            // The ring of the source whose next ring is nearest. The source
            // mostly has rings left: its front then takes its next ring's
            // gap in place and sinks to where it belongs.
            const unsigned long i = next->source;
            VisitRing(i);
            const Search& at = m_searches[i];
            if (m_sweep) {
                // A source's second ring follows its first; a sweep over all
                // sources ends with all at the same ring, which starts the
                // next unless none is left.
                if (at.r > 1 || at.r >= m_rings) {
                    if (++m_swept == m_fronts.size() && at.r < m_rings)
                        m_swept = 0;
                }
            } else if (at.r < m_rings) {
                SinkTop(Front{GapOf(at.r), i});
            } else {
                std::pop_heap(m_fronts.begin(), m_fronts.end(), std::greater<Front>());
                m_fronts.pop_back();
            }
        }
    }

    // Whether a pair measured already is as near to the same source as e.
    bool NextTies(const Pair& e) const
    {
        return !m_pairs.empty() && Least().d == e.d && Least().source == e.source;
    }

private:
    struct Front {
        double gap;
        unsigned long source;
        bool operator>(const Front& o) const { return gap != o.gap ? gap > o.gap : source > o.source; }
    };
    struct Search {
        GkVector3d from;
        unsigned long ci, cj, r;
    };

    // The top front replaced, the heap's order kept (the least at the top).
    void SinkTop(const Front& front)
    {
        const size_t n = m_fronts.size();
        size_t k = 0;
        for (;;) {
            size_t c = 2 * k + 1;
            if (c >= n)
                break;
            if (c + 1 < n && m_fronts[c] > m_fronts[c + 1])
                ++c;
            if (!(front > m_fronts[c]))
                break;
            m_fronts[k] = m_fronts[c];
            k = c;
        }
        m_fronts[k] = front;
    }

    // Below every point of ring r and beyond.
    double GapOf(unsigned long r) const
    {
        const double reach = r < m_rings ? (r > 1 ? (double)(r - 1) * m_margin : 0.0) : HUGE_VAL;
        return r < m_rings ? reach * reach : HUGE_VAL;
    }

    // Measures the points of one cell for source i.
    void Visit(unsigned long i, unsigned long x, unsigned long y)
    {
        const unsigned long cell = x * m_index.cells[1] + y;
        const unsigned long first = m_index.start[cell], end = m_index.start[cell + 1];
        if (m_skippedInCell && m_skippedInCell[cell] == end - first)
            return;
        const GkVector3d& from = m_searches[i].from;
        for (unsigned long q = first; q < end; ++q) {
            const unsigned long k = m_index.item[q];
            if (m_skip(k))
                continue;
            const double d = (m_index.inCells[q] - from).LengthSquared();
            if (!(d < m_bound))
                continue;
            // Most pairs of the first two rings lie further than the search
            // mostly goes: they are set aside rather than kept (see Next).
            // Measured again, only those are kept.
            const bool aside = !(d < m_asideFrom) && m_searches[i].r < 2;
            if (aside != m_bringingBack) {
                m_setAside = m_setAside || aside;
                continue;
            }
            Keep(d, i, k);
        }
    }

    // The pairs set aside, measured again over the first two rings of every
    // source: those the first measure turned away, as the same sums give
    // the same distances.
    void BringBackSetAside()
    {
        m_bringingBack = true;
        for (const Front& front : m_fronts) {
            Search& at = m_searches[front.source];
            const unsigned long reached = at.r;
            for (unsigned long r = 0; r < 2 && r < reached; ++r) {
                at.r = r;
                VisitRing(front.source);
            }
            at.r = reached;
        }
        m_bringingBack = false;
        m_setAside = false;
    }

    // Nearly every pair measured is still waiting when the search ends: the
    // first or second handed out is joinable. They wait unordered, the
    // least of them marked, and are ordered into a heap only once enough
    // have been taken for the scans for the next least to cost more.
    // Each pair is built in its place: one built aside was copied in by a
    // 16-byte read across the two stores just made, which waited for them
    // to drain.
    void Keep(double d, unsigned long source, unsigned long other)
    {
        const Pair& pair = m_pairs.emplace_back(d, source, other);
        if (m_heaped)
            std::push_heap(m_pairs.begin(), m_pairs.end(), std::greater<Pair>());
        else if (m_pairs.size() == 1) {
            m_least = 0;
            m_leastFound = true;
        } else if (m_leastFound && m_pairs[m_least] > pair) {
            m_least = m_pairs.size() - 1;
        }
    }
    // The least waiting pair is looked for only when asked: the search
    // mostly ends with the first pair taken, and a scan over all that wait
    // made on taking it went unread. (No two pairs are alike, so the least
    // is the same pair whenever it is looked for.)
    const Pair& Least() const
    {
        if (m_heaped)
            return m_pairs.front();
        if (!m_leastFound) {
            m_least = 0;
            for (size_t q = 1; q < m_pairs.size(); ++q)
                if (m_pairs[m_least] > m_pairs[q])
                    m_least = q;
            m_leastFound = true;
        }
        return m_pairs[m_least];
    }
    Pair TakeLeast()
    {
        Least();
        if (m_heaped) {
            std::pop_heap(m_pairs.begin(), m_pairs.end(), std::greater<Pair>());
            const Pair e = m_pairs.back();
            m_pairs.pop_back();
            return e;
        }
        const Pair e = m_pairs[m_least];
        m_pairs[m_least] = m_pairs.back();
        m_pairs.pop_back();
        if (++m_taken >= kScansBeforeHeap) {
            std::make_heap(m_pairs.begin(), m_pairs.end(), std::greater<Pair>());
            m_heaped = true;
            return e;
        }
        m_leastFound = false;
        return e;
    }

    // Ring r of source i: the cells r steps from the source's in rows or
    // columns.
    void VisitRing(unsigned long i)
    {
        Search& at = m_searches[i];
        const unsigned long r = at.r;
        const long li = (long)at.ci - (long)r, hi = (long)at.ci + (long)r;
        const long lj = (long)at.cj - (long)r, hj = (long)at.cj + (long)r;
        const long ni = (long)m_index.cells[0], nj = (long)m_index.cells[1];
        const long fromJ = lj > 0 ? lj : 0, toJ = hj < nj - 1 ? hj : nj - 1;
        for (long x = li > 0 ? li : 0; x <= hi && x < ni; ++x) {
            if (x == li || x == hi) {
                for (long y = fromJ; y <= toJ; ++y)
                    Visit(i, (unsigned long)x, (unsigned long)y);
            } else {
                if (lj >= 0)
                    Visit(i, (unsigned long)x, (unsigned long)lj);
                if (hj < nj && hj != lj)
                    Visit(i, (unsigned long)x, (unsigned long)hj);
            }
        }
        at.r = r + 1;
    }

    const my_PairIndex& m_index;
    const double m_bound;
    std::vector<Search> m_searches;
    static const unsigned kScansBeforeHeap = 8;
    std::vector<Pair> m_pairs;
    mutable size_t m_least = 0;
    // Whether m_least marks the least of the pairs waiting unordered.
    mutable bool m_leastFound = true;
    unsigned m_taken = 0;
    bool m_heaped = false;
    std::vector<Front> m_fronts;
    // Pairs of the first two rings this far or further wait aside (see
    // Next); whether some do, and whether they are being brought back.
    double m_asideFrom = HUGE_VAL;
    bool m_setAside = false;
    bool m_bringingBack = false;
    // The fronts are swept in place (see the constructor): the place of
    // the next, the end once no source has a ring left.
    bool m_sweep = false;
    size_t m_swept = 0;
    const unsigned long m_rings;
    const double m_margin;
    Skip m_skip;
    const unsigned long* const m_skippedInCell;
};

// The closest pair of a source vertex and a vertex of the face's other loops
// that an edge can join inside the face; with an edge tree, pairs whose
// segment crosses an edge are skipped. Stands in for the polygon solver's
// vertex-list search. Of equally close pairs the first source, then the
// first other vertex, wins: the pair a scan of every pair in order keeps.
long my_closest_pair(const GkPolyFace* face, const GkTA<GkPolyVertex*>& sources, const my_PairIndex& index,
                     GkTree* edgeTree, GkPolyVertex*& source, GkPolyVertex*& partner)
{
    source = partner = nullptr;
    double best = 1e300;
    GkTA<GkVector3d> points(0, nullptr, 0);
    points.SetContext(face->GetContext());
    GkTA<GkPolyEdge*> crossed(0, nullptr, 0);
    crossed.SetContext(face->GetContext());
    const GkTA<GkPolyVertex*>& others = *index.others;
    const std::vector<GkVector3d>& at = index.at;
    const unsigned long count = others.GetSize();
    // Whether an edge may join the pair; a failed crossing test ends the search.
    long failed = 1000;
    auto joinable = [&](GkPolyVertex* from, GkPolyVertex* to) -> bool {
        if (!face->CanMakeEdgeBetweenVerts(from, to))
            return false;
        if (edgeTree) {
            long status = face->IntersectSegment(from->GetPoint(), to->GetPoint(), face->GetTolerance() / 1000.0,
                                                 points, crossed, edgeTree);
            if (status != 1000) {
                failed = status;
                return false;
            }
            if (points.GetSize())
                return false;
        }
        return true;
    };
    if (!index.indexed) {
        for (unsigned long i = 0; i < sources.GetSize(); ++i) {
            const GkVector3d from = sources[i]->GetPoint();
            for (unsigned long k = 0; k < count; ++k) {
                const double d = (at[k] - from).LengthSquared();
                if (!(d < best))
                    continue;
                if (!joinable(sources[i], others[k])) {
                    if (failed != 1000) {
                        GK_POLY_REPORT(failed);
                        return failed;
                    }
                    continue;
                }
                best = d;
                source = sources[i];
                partner = others[k];
            }
        }
        return 1000;
    }
    // The pair a scan of every source in turn keeps is the first joinable
    // one in the order of distance, then source, then other vertex: the
    // pairs are handed out in that order over all sources at once, so that
    // only pairs before the one kept are tested for joining (each source on
    // its own tested every pair nearer than the best so far, and the nearest
    // pairs of a source facing away from the other loops are seldom
    // joinable).
    my_RingSearch search(index, sources, best, [](unsigned long) { return false; });
    my_RingPair e;
    while (search.Next(e)) {
        if (joinable(sources[e.source], others[e.other])) {
            best = e.d;
            source = sources[e.source];
            partner = others[e.other];
            break;
        }
        if (failed != 1000) {
            GK_POLY_REPORT(failed);
            return failed;
        }
    }
    return 1000;
}

// The face's vertices filed once for the bridging of all its holes (see
// GkPolyDeferredEdgeTree): every vertex of its loops, then those added since.
struct my_FaceVertices {
    GkTA<GkPolyVertex*> all{0, nullptr, 0};
    my_PairIndex index;
    std::unordered_map<const GkPolyVertex*, unsigned long> place;
    // The call whose hole alone holds the vertex, which that call leaves out.
    std::vector<unsigned long> stamp;
    unsigned long call = 0;
    // The vertices this call leaves out, and their count per cell of the
    // index while a search runs (all zeros otherwise): the hole's own
    // vertices fill most cells about its sources.
    std::vector<unsigned long> left;
    std::vector<unsigned long> leftInCell;
    bool filed = false;  // index holds all of them
    bool usable = true;  // false: the face's vertices may have changed otherwise
    void Add(GkPolyVertex* vertex)
    {
        if (!vertex) {
            usable = false;
            return;
        }
        if (!place.emplace(vertex, all.GetSize()).second)
            return;
        if (all.Add(vertex) + 1 != all.GetSize())
            usable = false;
        filed = false;
    }
};

// my_closest_pair over the filed vertices, those of the hole's own left out:
// the vertices of the other loops, in another order. 1000 with the pair (or
// none), which is the one the gathered order keeps; 1001 when the order could
// decide it (another vertex as near to the same source as the pair kept) or a
// crossing test failed, and the caller asks over the gathered vertices.
long my_closest_filed(const GkPolyFace* face, const GkTA<GkPolyVertex*>& sources, my_FaceVertices& filed,
                      GkTree* edgeTree, GkPolyVertex*& source, GkPolyVertex*& partner)
{
    source = partner = nullptr;
    const my_PairIndex& index = filed.index;
    GkTA<GkVector3d> points(0, nullptr, 0);
    points.SetContext(face->GetContext());
    GkTA<GkPolyEdge*> crossed(0, nullptr, 0);
    crossed.SetContext(face->GetContext());
    const GkTA<GkPolyVertex*>& others = filed.all;
    bool failed = false;
    auto joinable = [&](GkPolyVertex* from, GkPolyVertex* to) -> bool {
        if (!face->CanMakeEdgeBetweenVerts(from, to))
            return false;
        if (edgeTree) {
            if (face->IntersectSegment(from->GetPoint(), to->GetPoint(), face->GetTolerance() / 1000.0, points,
                                       crossed, edgeTree) != 1000) {
                failed = true;
                return false;
            }
            if (points.GetSize())
                return false;
        }
        return true;
    };
    // The search of my_closest_pair, the hole's own vertices left out.
    const unsigned long total = index.cells[0] * index.cells[1];
    if (filed.leftInCell.size() != total)
        filed.leftInCell.assign(total, 0);
    for (unsigned long k : filed.left) {
        const GkVector3d& p = index.at[k];
        ++filed.leftInCell[my_cell_of(index, 0, my_coordinate(p, index.axis[0])) * index.cells[1] +
                           my_cell_of(index, 1, my_coordinate(p, index.axis[1]))];
    }
    struct Clear {
        my_FaceVertices& filed;
        ~Clear()
        {
            const my_PairIndex& index = filed.index;
            for (unsigned long k : filed.left) {
                const GkVector3d& p = index.at[k];
                filed.leftInCell[my_cell_of(index, 0, my_coordinate(p, index.axis[0])) * index.cells[1] +
                                 my_cell_of(index, 1, my_coordinate(p, index.axis[1]))] = 0;
            }
        }
    } clear{filed};
    my_RingSearch search(
        index, sources, 1e300, [&filed](unsigned long k) { return filed.stamp[k] == filed.call; },
        filed.leftInCell.data());
    // The last pair refused, to tell a tie with the pair kept.
    bool refused = false;
    my_RingPair last{0.0, 0, 0};
    my_RingPair e;
    while (search.Next(e)) {
        if (joinable(sources[e.source], others[e.other])) {
            // Pairs of one source at one distance follow one another; the
            // rest of them are all measured, as the ring that holds any of
            // them is nearer than the pair.
            if (refused && last.d == e.d && last.source == e.source)
                return 1001;
            if (search.NextTies(e))
                return 1001;
            source = sources[e.source];
            partner = others[e.other];
            break;
        }
        if (failed)
            return 1001;
        refused = true;
        last = e;
    }
    return 1000;
}

// Whether two segments, projected on a direction u as the spans a0-a1 and
// b0-b1, leave a gap wider than reach times |u| (reach2 = reach * reach):
// then no point of one lies within reach of a point of the other. A span
// with a value that is not a number is never taken for a gap, nor a
// direction so short that the squares below could lose their last digits.
bool my_spans_apart(double a0, double a1, double b0, double b1, double reach2, double u2)
{
    if (!(a0 - a0 == 0.0 && a1 - a1 == 0.0 && b0 - b0 == 0.0 && b1 - b1 == 0.0 && u2 - u2 == 0.0) ||
        !(u2 > 1e-200))
        return false;
    double const aLow = a0 < a1 ? a0 : a1, aHigh = a0 < a1 ? a1 : a0;
    double const bLow = b0 < b1 ? b0 : b1, bHigh = b0 < b1 ? b1 : b0;
    double const gap = bLow - aHigh > aLow - bHigh ? bLow - aHigh : aLow - bHigh;
    return gap > 0.0 && gap * gap > reach2 * u2;
}

} // namespace

void gkpoly_BridgeVertexAdded(GkPolyDeferredEdgeTree& deferred, GkPolyVertex* vertex)
{
    if (my_FaceVertices* filed = static_cast<my_FaceVertices*>(deferred.vertices.get()))
        filed->Add(vertex);
}

void gkpoly_BridgeVerticesDropped(GkPolyDeferredEdgeTree& deferred)
{
    if (my_FaceVertices* filed = static_cast<my_FaceVertices*>(deferred.vertices.get()))
        filed->usable = false;
}

long GkPolyFace::IntersectSegment(const GkVector3d& a, const GkVector3d& b, double tolerance,
                                  GkTA<GkVector3d>& points, GkTA<GkPolyEdge*>& edges, GkTree* tree) const
{
    points.ReSet();
    edges.ReSet();
    GkExtent3d query(a);
    query.AddPoint3d(b);
    query.ExpandAbsolute(tolerance);
    GkPolyEdge* candidateBuffer[256];
    GkTA<GkPolyEdge*> candidates(256, candidateBuffer, 0);
    candidates.SetContext(GetContext());
    if (tree) {
        GkTA<GkObject*> found(0, nullptr, 0);
        found.SetContext(GetContext());
        long status = tree->GetObjectsInBox(query, found);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < found.GetSize(); ++i)
            if (found[i] && found[i]->IsKindOf(GK_TYPE_POLY_EDGE))
                candidates.Add(static_cast<GkPolyEdge*>(found[i]));
    } else {
        GetPolyEdges(candidates);
    }
    if ((b - a).LengthSquared() < 1e-24)
        return 1000;
    for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
        GkPolyEdge* edge = candidates[i];
        const GkVector3d S = edge->GetStartPoint(), T = edge->GetEndPoint();
        // The edge's box apart from the query's, axis by axis as the box of
        // S and T has it (T taken only where it passes S), tried before the
        // length: both only pass an edge over, and most edges lie apart, so
        // their boxes need not be built whole nor their lengths measured.
        auto apart = [](double s, double t, double low, double high) {
            const double min = t < s ? t : s, max = t > s ? t : s;
            return min > high || max < low;
        };
        if (apart(S.x, T.x, query.m_vMin.x, query.m_vMax.x) || apart(S.y, T.y, query.m_vMin.y, query.m_vMax.y) ||
            apart(S.z, T.z, query.m_vMin.z, query.m_vMax.z))
            continue;
        if ((T - S).LengthSquared() < 1e-6)
            continue;
        unsigned long count = 0;
        GkVector3d found[2];
        long status = gkgu_SegmentSegmentIntersect(a, b, S, T, tolerance, count, found);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < count; ++k) {
            const GkVector3d& P = found[k];
            const int atSegmentEnd = (P - a).Length() <= tolerance || (P - b).Length() <= tolerance;
            const int atEdgeEnd = (P - S).Length() <= tolerance || (P - T).Length() <= tolerance;
            if (atSegmentEnd && atEdgeEnd)
                continue;
            points.Add(P);
            edges.Add(edge);
        }
    }
    return 1000;
}

long GkPolyFace::IntersectWithPolyFace(const GkPolyFace& other, GkVector3d& point, GkVector3d& vector) const
{
    GkVector3d C, D;
    // The two planes are read in place when all four values are cached:
    // GetNormal(0, 0) and GetPoint(0) then return them unchanged and do
    // nothing else. Otherwise the calls fill the caches as they always did.
    const GkVector3d* const n1 = GetCachedNormal();
    const GkVector3d* const n2 = other.GetCachedNormal();
    const GkVector3d* const c1 = my_cached_centre(*this);
    const GkVector3d* const c2 = my_cached_centre(other);
    long const cut = n1 && n2 && c1 && c2
                         ? gkgu_IntersectTwoPlanes(*c1, *n1, *c2, *n2, C, D)
                         : gkgu_IntersectTwoPlanes(GetPoint(0), GetNormal(0, 0), other.GetPoint(0),
                                                   other.GetNormal(0, 0), C, D);
    if (cut != 1000)
        return 1001;
    if (D.Unitize() != 1000)
        return 1001;
    GkExtent3d boxes[2];
    long status = CalculateBoundingBox(boxes[0]);
    if (status == 1000)
        status = other.CalculateBoundingBox(boxes[1]);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    const double grow = 1e-6 + 100.0 * (m_dTolerance + other.GetTolerance());
    double low = 1e20, high = -1e20;
    // The union of the two boxes' spans along the line, as the callers expect.
    for (GkExtent3d& box : boxes) {
        box.ExpandAbsolute(grow);
        unsigned long count = 0;
        double t0 = 0.0, t1 = 0.0;
        if ((status = box.IntersectLine(C, D, count, t0, t1)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (count >= 1) {
            low = std::fmin(low, t0);
            high = std::fmax(high, t0);
        }
        if (count >= 2) {
            low = std::fmin(low, t1);
            high = std::fmax(high, t1);
        }
    }
    if (high < low)
        return 1001;
    point = C + low * D;
    vector = (high - low) * D;
    return 1000;
}

long GkPolyFace::EdgeLineSegOnClassify(const GkPolyEdge* edge, const GkVector3d& direction, int& inside) const
{
    inside = 0;
    if (!edge)
        return 1000;
    // The radial ring is walked in place, in the order GetAllRadials lists
    // it (the edge, then each radial until the ring closes): it is asked for
    // every edge a cut runs along, and nothing below changes a ring.
    for (const GkPolyEdge* next = edge; next && !inside;) {
        const GkPolyEdge* const G = next;
        next = G->GetRadial();
        if (next == edge)
            next = nullptr;
        if (G->GetPolyFace() != this)
            continue;
        const GkVector3d B = G->ComputeBinormal();
        const GkVector3d d = G->GetEndPoint() - G->GetStartPoint();
        if (B.LengthSquared() < 1e-24 || d.LengthSquared() < 1e-24)
            continue;
        // The sector from the edge round to its reverse is the half plane on
        // the binormal's side: the sector test measures the direction's
        // angle from the edge about their common normal, which lies within
        // (0, pi) exactly when the direction has a part along the binormal.
        // A direction whose part along the binormal exceeds a thousandth of
        // its length makes an angle of more than a thousandth of a radian
        // with the edge's line within the face's plane (a thousand times the
        // test's own margins): it is answered by that part's sign, which no
        // rounding of the angles can change. One nearer the line, or nearly
        // along the face's normal, is measured in full.
        double const along = direction.Dot(B);
        double const direction2 = direction.LengthSquared();
        if (direction2 > 1e-20 && along * along > 1e-6 * direction2 * B.LengthSquared()) {
            if (along > 0.0)
                inside = 1;
            continue;
        }
        if (direction.IsInsideSector(d, B, -1.0 * d))
            inside = 1;
    }
    return 1000;
}

long GkPolyFace::CoincidenceCheck(const GkPolyFace& other, double tolerance, int& coincident,
                                  double& deviation) const
{
    coincident = 0;
    const GkPolyFace* A = GetCPolyFace() ? GetCPolyFace() : this;
    const GkPolyFace* B = other.GetCPolyFace() ? other.GetCPolyFace() : &other;
    // Each face's normal and centre are read in place when cached, as in
    // IntersectWithPolyFace; otherwise the calls are made as they always were.
    const GkVector3d* const n1 = GetCachedNormal();
    const GkVector3d* const n2 = other.GetCachedNormal();
    if (!(n1 && n2 ? n1->IsParallelTo(*n2, 2.0) : GetNormal(0, 0).IsParallelTo(other.GetNormal(0, 0), 2.0)))
        return 1000;
    double m1 = 0.0, m2 = 0.0;
    long status = 1000;
    if (const GkVector3d *c = my_cached_centre(other), *n = other.GetCachedNormal(); c && n) {
        GkVector3d const point = *c, normal = *n;
        status = my_largest_plane_distance(A, point, normal, m1);
    } else
        status = my_largest_plane_distance(A, other.GetPoint(0), other.GetNormal(0, 0), m1);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (m1 < tolerance) {
        coincident = 1;
        deviation = m1;
    }
    if (const GkVector3d *c = my_cached_centre(*this), *n = GetCachedNormal(); c && n) {
        GkVector3d const point = *c, normal = *n;
        status = my_largest_plane_distance(B, point, normal, m2);
    } else
        status = my_largest_plane_distance(B, GetPoint(0), GetNormal(0, 0), m2);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (m2 < tolerance) {
        coincident = 1;
        deviation = m2;
    }
    return 1000;
}

long gkpoly_FindClosestPointToLoop(const GkPolyFace* face, GkPolyLoop* loop, GkPolyEdge* onlyEdge,
                                   GkPolyEdge*& loopCorner, GkPolyEdge*& otherCorner, GkTree*& vertexTree,
                                   GkTree*& edgeTree, int fileVertices, GkPolyDeferredEdgeTree* deferred)
{
    loopCorner = nullptr;
    otherCorner = nullptr;
    const GkContext* context = face->GetContext();
    if (!loop || !context) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyVertex* sourceBuffer[128];
    GkTA<GkPolyVertex*> sources(128, sourceBuffer, 0);
    sources.SetContext(context);
    face->NewMark2();
    if (onlyEdge) {
        sources.Add(onlyEdge->GetStartVertex());
    } else {
        GkPolyEdge* edgeBuffer[128];
        GkTA<GkPolyEdge*> edges(128, edgeBuffer, 0);
        edges.SetContext(context);
        loop->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyVertex* v = edges[i]->GetStartVertex();
            if (v && !v->IsMarked2()) {
                v->Mark2();
                sources.Add(v);
            }
        }
    }
    GkPolyEdge* edgeBuffer[512];
    GkTA<GkPolyEdge*> edges(512, edgeBuffer, 0);
    edges.SetContext(context);
    // The face's vertices filed by an earlier call, its hole's own left out.
    my_FaceVertices* filed = nullptr;
    if (deferred && !fileVertices && ++deferred->calls >= 2) {
        if (!deferred->vertices) {
            auto made = std::make_shared<my_FaceVertices>();
            made->all.SetContext(context);
            face->GetPolyEdges(edges);
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                made->Add(edges[i]->GetStartVertex());
            deferred->vertices = made;
        }
        filed = static_cast<my_FaceVertices*>(deferred->vertices.get());
        if (filed->usable && !filed->filed) {
            my_index_pairs(filed->all, 8, filed->index);
            filed->filed = true;
            filed->usable = filed->index.indexed;
            filed->stamp.resize(filed->all.GetSize(), 0);
        }
        if (!filed->usable) {
            filed = nullptr;
        } else {
            // A vertex of the hole is another loop's too when one of its
            // edges in the face runs in another loop.
            ++filed->call;
            filed->left.clear();
            GkPolyEdge* aroundBuffer[16];
            GkTA<GkPolyEdge*> around(16, aroundBuffer, 0);
            around.SetContext(context);
            for (unsigned long i = 0; i < sources.GetSize(); ++i) {
                auto at = filed->place.find(sources[i]);
                if (at == filed->place.end())
                    continue;
                sources[i]->GetPolyEdgesOfFace(face, around);
                bool shared = false;
                for (unsigned long k = 0; k < around.GetSize() && !shared; ++k)
                    shared = around[k]->GetPolyLoop() != loop;
                if (!shared && filed->stamp[at->second] != filed->call) {
                    filed->stamp[at->second] = filed->call;
                    filed->left.push_back(at->second);
                }
            }
        }
    }
    // The vertices of the other loops, once each, gathered when a search
    // needs them in their order.
    GkPolyVertex* otherBuffer[512];
    GkTA<GkPolyVertex*> others(512, otherBuffer, 0);
    others.SetContext(context);
    my_PairIndex index;
    bool gathered = false;
    auto gather = [&]() {
        gathered = true;
        GkPolyLoop* loopBuffer[64];
        GkTA<GkPolyLoop*> loops(64, loopBuffer, 0);
        loops.SetContext(context);
        face->GetPolyLoops(loops);
        face->NewMark2();
        for (unsigned long l = 0; l < loops.GetSize(); ++l) {
            if (loops[l] == loop)
                continue;
            loops[l]->GetPolyEdges(edges);
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                GkPolyVertex* v = edges[i]->GetStartVertex();
                if (v && !v->IsMarked2()) {
                    v->Mark2();
                    others.Add(v);
                }
            }
        }
        my_index_pairs(others, sources.GetSize(), index);
    };
    if (!filed)
        gather();
    auto closest = [&](const GkTA<GkPolyVertex*>& from, GkTree* tree, GkPolyVertex*& s, GkPolyVertex*& t) -> long {
        if (filed && my_closest_filed(face, from, *filed, tree, s, t) == 1000)
            return 1000;
        if (!gathered)
            gather();
        return my_closest_pair(face, from, index, tree, s, t);
    };
    long status;
    // The edge tree of the listed edges over the box.
    auto fileEdges = [&](const GkExtent3d& box, const GkTA<GkPolyEdge*>& list) -> long {
        edgeTree = new (*context) GkTree(box, 64, 16);
        for (unsigned long i = 0; edgeTree && i < list.GetSize(); ++i) {
            GkExtent3d one;
            list[i]->CalculateBoundingBox(one);
            long filed = edgeTree->AddToSpatialTree(one, list[i], 0);
            if (filed != 1000) {
                GK_POLY_REPORT(filed);
                return filed;
            }
        }
        return 1000;
    };
    // Whether this call deferred the tree: the face's edges are still the
    // ones it would hold.
    bool fresh = false;
    if (!vertexTree) {
        GkExtent3d box;
        if ((status = face->CalculateBoundingBox(box)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        box.ExpandAbsolute(0.001 * box.GetSize().Length());
        if (!edgeTree) {
            face->GetPolyEdges(edges);
            if (deferred) {
                deferred->edges.SetContext(context);
                deferred->edges.ReSet();
                deferred->edges.Append(edges);
                deferred->box = box;
                deferred->waiting = true;
                fresh = true;
            } else if ((status = fileEdges(box, edges)) != 1000) {
                return status;
            }
        }
        vertexTree = new (*context) GkTree(box, 64, 16);
        for (unsigned long i = 0; fileVertices && vertexTree && i < others.GetSize(); ++i) {
            if ((status = vertexTree->AddToSpatialTree(GkExtent3d(others[i]->GetPoint()), others[i], 0)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
    }
    GkPolyVertex* s = nullptr;
    GkPolyVertex* t = nullptr;
    if ((status = closest(sources, nullptr, s, t)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (!s) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    // The tree waiting for a search, made now.
    auto ensureTree = [&]() -> long {
        if (!deferred || !deferred->waiting)
            return 1000;
        deferred->waiting = false;
        return fileEdges(deferred->box, deferred->edges);
    };
    if (!fresh && (status = ensureTree()) != 1000)
        return status;
    GkTA<GkVector3d> points(0, nullptr, 0);
    points.SetContext(context);
    // Only whether the segment crosses an edge is read: the face's own
    // edges, read in place, are the ones a tree made in this call holds.
    if ((status = face->IntersectSegment(s->GetPoint(), t->GetPoint(), face->GetTolerance() / 1000.0, points, edges,
                                         fresh ? nullptr : edgeTree)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (points.GetSize() && fresh && (status = ensureTree()) != 1000)
        return status;
    if (points.GetSize()) {
        // Each source on its own, then all with the crossing test.
        GkTA<GkPolyVertex*> one(0, nullptr, 0);
        one.SetContext(context);
        GkPolyVertex* found = nullptr;
        for (unsigned long i = 0; i < sources.GetSize() && !found; ++i) {
            one.ReSet();
            one.Add(sources[i]);
            if ((status = closest(one, nullptr, s, t)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (!s)
                continue;
            status = face->IntersectSegment(s->GetPoint(), t->GetPoint(), face->GetTolerance() / 1000.0, points,
                                            edges, edgeTree);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (!points.GetSize())
                found = s;
        }
        if (!found) {
            if ((status = closest(sources, edgeTree, s, t)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (!s) {
                GK_POLY_REPORT(1001);
                return 1001;
            }
        }
    }
    const GkVector3d g = t->GetPoint() - s->GetPoint();
    if (g.LengthSquared() < 1e-24) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    if ((status = face->FindVertexSector(s, g, 1, loopCorner)) == 1000 && !loopCorner)
        status = face->FindVertexSector(s, g, 0, loopCorner);
    if (status == 1000 && (status = face->FindVertexSector(t, -1.0 * g, 1, otherCorner)) == 1000 && !otherCorner)
        status = face->FindVertexSector(t, -1.0 * g, 0, otherCorner);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (!loopCorner || !otherCorner) {
        loopCorner = otherCorner = nullptr;
        return 1001;
    }
    return 1000;
}

long GkPolyFace::FindClosestPointToLoop(GkPolyLoop* loop, GkPolyEdge* onlyEdge, GkPolyEdge*& loopCorner,
                                        GkPolyEdge*& otherCorner, GkTree*& vertexTree, GkTree*& edgeTree) const
{
    return gkpoly_FindClosestPointToLoop(this, loop, onlyEdge, loopCorner, otherCorner, vertexTree, edgeTree, 1);
}

long GkPolyFace::LineSegOnClassify(int classifyAll, GkLineSegClass& segment) const
{
    GkVector3d origin, vector;
    segment.GetLineSeg(origin, vector);
    const GkVector3d end = origin + vector;
    GkExtent3d query(origin);
    query.AddPoint3d(end);
    const double segmentTolerance = segment.GetTolerance();

    // Asked for every cut a face meets: its edges and the faces of its
    // composite listed on the stack rather than in a heap block per call
    // (a longer list grows onto the heap).
    // A plain face's list is the walk of its loops' rings, made here in place
    // into the array; a face of more edges, or of another class, lists them.
    GkPolyEdge* edgeBuffer[64];
    unsigned long edgeCount = 0;
    bool const plain = typeid(*this) == typeid(GkPolyFace);
    if (plain)
        edgeCount = gkpoly_WalkFaceEdges(this, edgeBuffer);
    std::optional<GkTA<GkPolyEdge*>> listed;
    GkPolyEdge* const* edgeAt = edgeBuffer;
    if (!plain || edgeCount > 64) {
        listed.emplace(64, edgeBuffer, 0);
        listed->SetContext(GetContext());
        GetPolyEdges(*listed);
        edgeCount = listed->GetSize();
        edgeAt = listed->GetDataArray();
    }

    // Edges crossed or overlapped by the segment, and vertices near it. The
    // intersection finds only points within limit of both the edge and the
    // segment (each a point of one measured against a point of the other), so an
    // edge whose end points leave a gap wider than limit to the segment's,
    // projected on some direction, meets nothing and is passed by: most edges of
    // a face that the segment's box meets lie wholly to one side of it, and two
    // products prove that where the intersection would solve for the closest
    // points. The directions are across the segment, within the plane it spans
    // with the face's edge most oblique to it, and across each edge, within the
    // plane it spans with the segment. The margin covers the rounding of both
    // measures for coordinates of the size of the segment's and the edges' ends.
    auto larger = [](double size, const GkVector3d& p) {
        double const x = std::fabs(p.x), y = std::fabs(p.y), z = std::fabs(p.z);
        size = x > size ? x : size;
        size = y > size ? y : size;
        return z > size ? z : size;
    };
    double size = larger(larger(0.0, origin), end);
    GkVector3d across(0.0, 0.0, 0.0);
    double oblique = 0.0;
    // The corners are read once for both walks (a face of more edges than
    // the array holds reads them again).
    double cornerBuffer[64][6];
    bool const kept = edgeCount <= 64;
    for (unsigned long i = 0; i < edgeCount; ++i) {
        const GkVector3d p = edgeAt[i]->GetStartPoint();
        const GkVector3d q = edgeAt[i]->GetEndPoint();
        if (kept) {
            double* const c = cornerBuffer[i];
            c[0] = p.x, c[1] = p.y, c[2] = p.z, c[3] = q.x, c[4] = q.y, c[5] = q.z;
        }
        size = larger(larger(size, p), q);
        const GkVector3d n = (q - p) * vector;
        double const n2 = n.LengthSquared();
        if (n2 > oblique) {
            oblique = n2;
            across = n * vector;
        }
    }
    double const margin = 1e-12 * (1.0 + size);
    double const across2 = across.LengthSquared();
    double const acrossOrigin = origin.Dot(across), acrossEnd = end.Dot(across);

    // my_spans_apart across the segment, with the checks of the segment's
    // span and of the direction made once for both walks.
    bool const acrossUsable = acrossOrigin - acrossOrigin == 0.0 && acrossEnd - acrossEnd == 0.0 &&
                              across2 - across2 == 0.0 && across2 > 1e-200;
    double const acrossLow = acrossOrigin < acrossEnd ? acrossOrigin : acrossEnd;
    double const acrossHigh = acrossOrigin < acrossEnd ? acrossEnd : acrossOrigin;
    auto acrossApart = [acrossLow, acrossHigh, across2](double a0, double a1, double reach2) {
        if (!(a0 - a0 == 0.0 && a1 - a1 == 0.0))
            return false;
        double const aLow = a0 < a1 ? a0 : a1, aHigh = a0 < a1 ? a1 : a0;
        double const gap = acrossLow - aHigh > aLow - acrossHigh ? acrossLow - aHigh : aLow - acrossHigh;
        return gap > 0.0 && gap * gap > reach2 * across2;
    };
    // Vertices of the face near the segment. The distance is measured to a
    // point of the segment, so a vertex whose projection across it leaves a
    // gap wider than limit to the segment's (the first direction and the
    // margin above: the vertices are the edges' start points) is not within
    // limit and is passed by. A segment too short to measure against is
    // measured in full, and fails as it did.
    const GkVector3d span = end - origin;
    bool const measured = acrossUsable && !(span.LengthSquared() < 1e-24);
    for (unsigned long i = 0; i < edgeCount; ++i) {
        GkPolyVertex* vertex = edgeAt[i]->GetStartVertex();
        if (vertex == nullptr)
            continue;
        const double limit = vertex->GetTolerance() + segmentTolerance;
        if (measured) {
            double const at = vertex->GetPoint().Dot(across);
            if (acrossApart(at, at, (limit + margin) * (limit + margin)))
                continue;
        }
        double d = 0.0, t = 0.0;
        long status = gkgu_SegmentPointDistance(origin, end, vertex->GetPoint(), d, t);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (d < limit) {
            GkPolyPointClass pc;
            pc.SetPointClass(GK_POLY_POINT_ON_VERTEX);
            pc.SetObject(vertex);
            pc.SetDeviation(d);
            int inserted = 0;
            status = segment.InsertPointClass(pc, t, 0, inserted);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }

    // The edges.
    auto apart = [&](const GkVector3d& p0, const GkVector3d& p1, double limit) {
        double const reach2 = (limit + margin) * (limit + margin);
        if (acrossUsable && acrossApart(p0.Dot(across), p1.Dot(across), reach2))
            return true;
        const GkVector3d u = ((p1 - p0) * vector) * (p1 - p0);
        return my_spans_apart(p0.Dot(u), p1.Dot(u), origin.Dot(u), end.Dot(u), reach2, u.LengthSquared());
    };
    for (unsigned long i = 0; i < edgeCount; ++i) {
        GkPolyEdge* edge = edgeAt[i];
        const double limit = edge->GetTolerance() + segmentTolerance;
        const double* const c = cornerBuffer[kept ? i : 0];
        const GkVector3d p0 = kept ? GkVector3d(c[0], c[1], c[2]) : edge->GetStartPoint();
        const GkVector3d p1 = kept ? GkVector3d(c[3], c[4], c[5]) : edge->GetEndPoint();
        GkExtent3d box(p0);
        box.AddPoint3d(p1);
        box.ExpandAbsolute(limit);
        if (box.AreDisjoint(query) || apart(p0, p1, limit))
            continue;
        unsigned long count = 0;
        double e[2] = {0.0, 0.0}, s[2] = {0.0, 0.0}, d[2] = {0.0, 0.0};
        long status = edge->IntersectSegment(origin, end, limit, count, e, s, d);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        auto onEdge = [edge](double t, double deviation) {
            GkPolyPointClass pc;
            pc.SetPointClass(GK_POLY_POINT_ON_EDGE);
            pc.SetObject(edge);
            pc.SetTParam(t);
            pc.SetDeviation(deviation);
            return pc;
        };
        int inserted = 0;
        if (count == 1) {
            status = segment.InsertPointClass(onEdge(e[0], d[0]), s[0], 0, inserted);
        } else if (count == 2) {
            const int lo = s[0] <= s[1] ? 0 : 1;
            const int hi = 1 - lo;
            GkLineSegInterval overlap(GkExtent1d(s[lo], s[hi]));
            overlap.m_sStartClass = onEdge(e[lo], d[lo]);
            overlap.m_sMidClass = onEdge(0.5 * (e[0] + e[1]), 0.0);
            overlap.m_sEndClass = onEdge(e[hi], d[hi]);
            GkVector3d binormal = edge->ComputeBinormal();
            if (binormal.LengthSquared() > 1e-24) {
                status = binormal.Unitize();
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
            }
            GkVector3d middleOfEdge;
            status = edge->EvaluatePoint(0.5 * (e[0] + e[1]), middleOfEdge);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            const GkVector3d middle = origin + (0.5 * (s[0] + s[1])) * vector;
            const double side = (middle - middleOfEdge).Dot(binormal);
            if (std::fabs(std::fabs(e[1] - e[0]) - 1.0) < 1e-12 || side > -limit / 10000.0)
                status = segment.InsertLineSegInterval(overlap);
            else if (d[0] < limit / 10000.0)
                status = segment.InsertPointClass(onEdge(e[0], d[0]), s[0], 0, inserted);
            else if (d[1] < limit / 10000.0)
                status = segment.InsertPointClass(onEdge(e[1], d[1]), s[1], 0, inserted);
        }
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }

    // Interiors against every face of the composite.
    // A plain face is the one face of its composite (the answer of its own
    // GetFacesOfComposite); a face of another class lists its members.
    GkPolyFace* faceBuffer[16];
    std::optional<GkTA<GkPolyFace*>> members;
    faceBuffer[0] = const_cast<GkPolyFace*>(this);
    GkPolyFace* const* faceAt = faceBuffer;
    unsigned long faceCount = 1;
    if (!plain) {
        members.emplace(16, faceBuffer, 0);
        members->SetContext(GetContext());
        GetFacesOfComposite(*members);
        faceCount = members->GetSize();
        faceAt = members->GetDataArray();
    }
    for (unsigned long k = 0; k < segment.GetSize(); ++k) {
        const GkLineSegInterval& iv = segment[k];
        if (!classifyAll && iv.m_sStartClass.GetPointClass() == GK_POLY_POINT_UNKNOWN &&
            iv.m_sEndClass.GetPointClass() == GK_POLY_POINT_UNKNOWN)
            continue;
        if (iv.m_sMidClass.GetPointClass() != GK_POLY_POINT_UNKNOWN)
            continue;
        for (unsigned long f = 0; f < faceCount; ++f) {
            long status = segment.ClassifyFaceInterval(k, classifyAll, faceAt[f], nullptr);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}
