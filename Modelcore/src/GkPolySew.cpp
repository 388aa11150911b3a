// Sewing a polygon model that lies in a face's parameter plane: rectangles
// and boundary polygons made one by one come out sharing manifold edges.

#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkPolyWalkInternal.h"

#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkGrid2D.h"
#include "GkTree.h"
#include "GkRayTracer.h"
#include "GkSolutionArray.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// A point filed in the grid below: the start of a lamina edge.
struct my_GridPoint {
    double x, y;
    GkPolyEdge* edge;
};

// The grid over the model's x-y box holding, once per vertex, one lamina
// edge that starts there. The cells keep their points in one flat array,
// each with its place beside it, so that a search reads neither the model
// nor scattered list nodes for the points it turns away; cells and the
// points in a cell come in the order of a linked grid filed one point at a
// time (rows of cells by the first index, newest point first).
class my_FlatGrid {
public:
    // The points in the order they are filed; they may be gathered before
    // the box is known, for a point's cell is found here.
    my_FlatGrid(const GkExtent3d& box, unsigned long cellsPerSide, const my_GridPoint* filed, size_t count)
        : m_box(GkVector2d(box.GetMin().x, box.GetMin().y), GkVector2d(box.GetMax().x, box.GetMax().y)),
          m_n(cellsPerSide ? cellsPerSide : 1)
    {
        const GkVector2d size = m_box.GetSize();
        m_tolerance = (std::fmax(size.x / (double)m_n, size.y / (double)m_n) + 1.0) * 1e-6 / 100.0;
        // The arrays below are written in full before they are read: they
        // are not cleared first (on a large model a pass of its own through
        // memory).
        std::unique_ptr<uint32_t[]> cellOf(new uint32_t[count]);
        for (size_t k = 0; k < count; ++k) {
            long at[2];
            Cell(filed[k].x, filed[k].y, at);
            cellOf[k] = (uint32_t)((unsigned long)at[0] * m_n + (unsigned long)at[1]);
        }
        m_start.assign(m_n * m_n + 1, 0);
        for (size_t k = 0; k < count; ++k)
            ++m_start[cellOf[k] + 1];
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        std::vector<uint32_t> next(m_start.begin(), m_start.end() - 1);
        m_points.reset(new Point[count]);
        for (size_t k = count; k-- > 0;)
            m_points[next[cellOf[k]]++] = filed[k];
    }

    // (Out of line: written into the sew's walks, which call it once a
    // step, it costs them more than the call.)
    __attribute__((noinline)) void Find(const GkExtent3d& box, GkTA<GkPolyEdge*>& objects) const
    {
        objects.ReSet();
        ForCellRuns(box, [&objects](const Point* p, const Point* const end, const Keep keep) {
            for (; p < end; ++p)
                if (keep(*p))
                    objects.Add(p->edge);
        });
    }

    // The same search, its edges in the same order, written after the
    // edges that room holds already; room grows as needed.
    template <class Room> void FindInto(const GkExtent3d& box, Room& room) const
    {
        ForCellRuns(box, [&room](const Point* p, const Point* const end, const Keep keep) {
            GkPolyEdge** out = room.Reserve((size_t)(end - p));
            size_t kept = 0;
            for (; p < end; ++p)
                if (keep(*p))
                    out[kept++] = p->edge;
            room.Commit(kept);
        });
    }

    // Whether no two of the points filed lie nearer than their vertices'
    // tolerances together (the test of the sew's merges), shown over the
    // pairs in the same or neighbouring cells: with cells at least twice
    // the largest such reach wide, points in cells further apart lie
    // further apart than it along one axis (a cell's bounds rounded by far
    // less than the margin). False when that cannot be shown so, or when a
    // point or tolerance is not finite; true proves that the merges find no
    // pair.
    bool NoPairWithinTolerances() const
    {
        const size_t count = m_start.empty() ? 0 : m_start.back();
        double largest = 0.0;
        for (size_t k = 0; k < count; ++k) {
            const GkPolyVertex* v = m_points[k].edge->GetStartVertex();
            const double t = v->GetTolerance();
            if (!std::isfinite(t) || t < 0.0 || !std::isfinite(m_points[k].x) || !std::isfinite(m_points[k].y))
                return false;
            largest = t > largest ? t : largest;
        }
        const GkVector2d size = m_box.GetSize();
        const double reach = 2.0 * largest;
        const double margin = 1e-9 * (std::fabs(size.x) + std::fabs(size.y) + 1.0);
        if (!(size.x / (double)m_n > 2.0 * reach + margin && size.y / (double)m_n > 2.0 * reach + margin))
            return false;
        const Point* const points = m_points.get();
        // Each pair once: a cell with itself, with the next in its row, and
        // with the three of the next row about it.
        auto meet = [](const Point& p, const Point* q, const Point* const end) {
            const GkPolyVertex* v = p.edge->GetStartVertex();
            for (; q < end; ++q) {
                const GkPolyVertex* w = q->edge->GetStartVertex();
                if (w == v || v->GetPoint().DistanceBetween(w->GetPoint()) < v->GetTolerance() + w->GetTolerance())
                    return true;
            }
            return false;
        };
        // Point by point, in the order filed: the cell of each found by
        // stepping over the empty ones (most of them).
        size_t c = 0;
        for (size_t k = 0; k < count; ++k) {
            while (m_start[c + 1] <= k)
                ++c;
            const size_t ci = c / m_n, cj = c - ci * m_n;
            const Point* const rightEnd = points + m_start[cj + 1 < m_n ? c + 2 : c + 1];
            if (meet(points[k], points + k + 1, rightEnd))
                return false;
            if (ci + 1 < m_n) {
                const size_t from = (ci + 1) * m_n + (cj > 0 ? cj - 1 : 0);
                const size_t to = (ci + 1) * m_n + (cj + 1 < m_n ? cj + 2 : m_n);
                if (meet(points[k], points + m_start[from], points + m_start[to]))
                    return false;
            }
        }
        return true;
    }

private:
    using Point = my_GridPoint;
    // The bounds a found point is kept within. The searches take them by
    // value, as locals: the list's stores might else be taken to change
    // them, and they would be read again for every point.
    struct Keep {
        double lowX, highX, lowY, highY;
        bool operator()(const Point& p) const { return p.x >= lowX && p.x <= highX && p.y >= lowY && p.y <= highY; }
    };
    // The runs of points, cell row by cell row, that a box grown by the
    // tolerance covers, with the bounds their points are kept within.
    template <class Run> void ForCellRuns(const GkExtent3d& box, Run run) const
    {
        const double lowX = box.GetMin().x, lowY = box.GetMin().y, highX = box.GetMax().x, highY = box.GetMax().y;
        long first[2], last[2];
        Cell(lowX - m_tolerance, lowY - m_tolerance, first);
        Cell(highX + m_tolerance, highY + m_tolerance, last);
        const Keep keep{lowX - 1e-12, highX + 1e-12, lowY - 1e-12, highY + 1e-12};
        const Point* const points = m_points.get();
        for (long ci = first[0]; ci <= last[0]; ++ci) {
            const size_t row = (size_t)ci * m_n;
            run(points + m_start[row + (size_t)first[1]], points + m_start[row + (size_t)last[1] + 1], keep);
        }
    }
    // The cell of a point, a point outside the box going to the nearest
    // cell.
    void Cell(double x, double y, long* index) const
    {
        const GkVector2d size = m_box.GetSize();
        const double p[2] = {x - m_box.GetMin().x, y - m_box.GetMin().y};
        const double extent[2] = {size.x, size.y};
        for (int k = 0; k < 2; ++k) {
            double f = extent[k] > 0.0 ? p[k] / extent[k] : 0.0;
            // A point not finite, or a box made of one (a tolerance not
            // finite widens it so), gives NaN: it goes to the first cell, as
            // one before the box does, and never to the cast.
            f = !(f > 0.0) ? 0.0 : (f > 1.0 ? 1.0 : f);
            if (f > 0.999999999999)
                f -= 1e-12;
            // f is not negative here: the cast drops the fraction as a
            // floor would.
            index[k] = (long)((double)m_n * f);
            if (index[k] >= (long)m_n)
                index[k] = (long)m_n - 1;
            if (index[k] < 0)
                index[k] = 0;
        }
    }

    GkExtent2d m_box;
    unsigned long m_n;
    double m_tolerance;
    std::vector<uint32_t> m_start;
    std::unique_ptr<Point[]> m_points;
};

// A model with fewer open edges sits in the caches: fetching ahead there
// only costs.
const unsigned long my_kFetchFrom = 16384;

// The cells per side of the grid over the lamina edges: large models get
// finer grids, about four edges a cell, so that a search stays local however
// many polygons there are.
unsigned long my_grid_cells(unsigned long laminaCount)
{
    unsigned long count = laminaCount <= 99 ? 10 : 30;
    const unsigned long fine = (unsigned long)std::sqrt((double)laminaCount / 4.0);
    if (fine > count)
        count = fine;
    return count;
}

// IsMarked2 and Mark2 in line, for the walks that ask it of every edge's
// vertex (as the calls do for an element of no context).
inline bool my_is_marked2(const GkTopology* t)
{
    const GkContext* context = t->GetContext();
    return context ? t->GetMark2Word() == context->GetCurrentMark2() : t->IsMarked2() != 0;
}

inline void my_mark2(GkTopology* t)
{
    if (const GkContext* context = t->GetContext())
        t->SetMark2Word(context->GetCurrentMark2());
    else
        t->Mark2();
}

// Points filed into room given at once for as many as can come: each is a
// store, with no test for room (nor a call to make it).
struct my_FiledPoints {
    explicit my_FiledPoints(size_t room) : points(new my_GridPoint[room]) {}
    void push_back(const my_GridPoint& p) { points[count++] = p; }
    std::unique_ptr<my_GridPoint[]> points;
    size_t count = 0;
};

// Files the start of a lamina edge unless its vertex was filed since the
// last NewMark2: the grid holds each vertex once, with its first edge.
template <class Filed> inline void my_file_start(GkPolyEdge* e, Filed& filed)
{
    GkPolyVertex* v = e->GetStartVertex();
    if (!v || my_is_marked2(v))
        return;
    my_mark2(v);
    const GkVector3d& point = v->GetPoint();
    filed.push_back({point.x, point.y, e});
}

// Files the starts of the live lamina edges from the first to the one
// before the last given, in list order. After a merge the edges' start
// vertices lie anywhere in memory: on a large model the edges some steps
// ahead are fetched, and their start vertices a few steps later.
template <class Filed>
void my_file_starts(const GkTA<GkPolyEdge*>& lamina, unsigned long from, unsigned long to,
                    const std::set<GkPolyEdge*>& dead, Filed& filed)
{
    const bool fetch = lamina.GetSize() >= my_kFetchFrom;
    for (unsigned long i = from; i < to; ++i) {
        if (fetch) {
            if (i + 16 < to)
                __builtin_prefetch(lamina[i + 16]);
            if (i + 8 < to)
                __builtin_prefetch(lamina[i + 8]->GetStartVertex());
        }
        GkPolyEdge* e = lamina[i];
        if (!dead.empty() && dead.count(e))
            continue;
        my_file_start(e, filed);
    }
}

// A grid holding the start of each vertex's first live lamina edge, in list
// order; the vertices are marked as they are filed.
std::unique_ptr<my_FlatGrid> my_fill_grid(GkPolyBrep* brep, const GkExtent3d& box, const GkTA<GkPolyEdge*>& lamina,
                                          const std::set<GkPolyEdge*>& dead)
{
    my_FiledPoints filed(lamina.GetSize());
    brep->NewMark2();
    my_file_starts(lamina, 0, lamina.GetSize(), dead, filed);
    return std::unique_ptr<my_FlatGrid>(
        new my_FlatGrid(box, my_grid_cells(lamina.GetSize()), filed.points.get(), filed.count));
}

// The memory a stretch past an element, two cache lines of it (a vertex's
// span); a hint only, nothing there is read.
inline __attribute__((always_inline)) void my_fetch_past(const void* p)
{
    if (!p)
        return;
    const char* c = static_cast<const char*>(p) + 4096;
    __builtin_prefetch(c);
    __builtin_prefetch(c + 64);
}

// Visits the vertices of the model's list in the order GetPolyVertices
// lists them, with their indices, following the links some steps ahead of
// the visits, so that the walk down the links, a trip to memory each on a
// large model, overlaps with the visits' own reads instead of going before
// them all. The vertices a few steps ahead have their first edge fetched.
// Each step down the links also fetches the memory a stretch past the
// vertex it reaches: a model's elements are carved one after another, so
// that the vertices listed next mostly lie there, and the step that reaches
// them then finds them come (elsewhere the fetch only reads in vain).
// Returns false, having stopped before visiting the child over the count,
// when the list holds more children than its count says (GetPolyVertices
// reports that).
template <class Visit> bool my_visit_vertices(const GkOwningTopology* list, Visit visit)
{
    const unsigned long ahead = 16;
    GkTopology* held[ahead];
    GkTopology* const head = list->GetList();
    const unsigned long size = list->GetSize();
    GkTopology* next = head;
    unsigned long listed = 0;
    // 1 with the next child held, 0 at the end, -1 on one over the count.
    auto hold = [&]() {
        if (!next)
            return 0;
        if (listed == size)
            return -1;
        held[listed++ % ahead] = next;
        next = next->GetNext();
        my_fetch_past(next);
        if (next == head)
            next = nullptr;
        return 1;
    };
    for (unsigned long k = 0; k < ahead; ++k) {
        const int taken = hold();
        if (taken < 0)
            return false;
        if (!taken)
            break;
    }
    for (unsigned long visited = 0; visited < listed;) {
        if (visited + 8 < listed)
            __builtin_prefetch(static_cast<GkPolyVertex*>(held[(visited + 8) % ahead])->GetFirstPolyEdge());
        visit(static_cast<GkPolyVertex*>(held[visited % ahead]), visited);
        ++visited;
        if (hold() < 0)
            return false;
    }
    return true;
}

// The walks over the open edges below go in list order, and each reads of
// an edge its start vertex and its successor, and the edges near it or the
// ring at its end: on a large model each a trip to memory, one after
// another. The functions below fetch them ahead, a block of edges at a time
// and one step of the links for the whole block before the next step, so
// that the trips of a block overlap. They only read: nothing decided depends
// on them. They read only edges alive at the time: the walks call them only
// while no edge of the list has gone dead or been set aside, and then each
// edge ahead is one the walk reads itself later, or one that goes then and
// is alive till then. (Out of line, so as not to weigh on the walks' own
// code; the empty statement in each keeps its calls, which else would count
// as doing nothing and be dropped.)

// An edge or vertex spans up to three cache lines.
inline __attribute__((always_inline)) void my_fetch_lines(const void* p)
{
    if (!p)
        return;
    const char* c = static_cast<const char*>(p);
    __builtin_prefetch(c);
    __builtin_prefetch(c + 64);
    __builtin_prefetch(c + 128);
}

const unsigned long my_kRingBlock = 32;

// For the edges from the i-th on, a block of them: each edge, its successor,
// both ends, the ring of edges at the end with each one's successor, and the
// edge's loop, face and shell (a glue joins the faces' shells): what the glue
// walk reads of an edge still open, as they are at the start of the block.
__attribute__((noinline)) void my_fetch_rings(const GkTA<GkPolyEdge*>& list, unsigned long i)
{
    __asm__ __volatile__("");
    const unsigned long n = std::min(list.GetSize(), i + my_kRingBlock);
    if (i >= n)
        return;
    GkPolyEdge* const* const listed = list.GetDataArray() + i;
    const GkPolyEdge* next[my_kRingBlock];
    const GkPolyEdge* ring[my_kRingBlock];
    const GkPolyEdge* first[my_kRingBlock];
    for (unsigned long k = 0; k < n - i; ++k)
        my_fetch_lines(listed[k]);
    // An edge glued already is passed over by the walk: only the open ones
    // go on. (On a sheet sewn whole, half the edges listed are partners of
    // edges listed before them.)
    const GkPolyEdge* at[my_kRingBlock];
    unsigned long count = 0;
    for (unsigned long k = 0; k < n - i; ++k)
        if (listed[k]->IsLamina())
            at[count++] = listed[k];
    for (unsigned long k = 0; k < count; ++k)
        my_fetch_lines(at[k]->GetNext());
    for (unsigned long k = 0; k < count; ++k) {
        my_fetch_lines(at[k]->GetStartVertex());
        next[k] = at[k]->GetCCWPolyEdge();
        if (next[k])
            my_fetch_lines(next[k]->GetStartVertex());
    }
    for (unsigned long k = 0; k < count; ++k) {
        const GkPolyVertex* end = next[k] ? next[k]->GetStartVertex() : nullptr;
        ring[k] = first[k] = end ? end->GetFirstPolyEdge() : nullptr;
        my_fetch_lines(ring[k]);
    }
    for (int step = 0; step < 6; ++step)
        for (unsigned long k = 0; k < count; ++k) {
            const GkPolyEdge* c = ring[k];
            if (!c)
                continue;
            my_fetch_lines(c->GetNext());
            ring[k] = c->GetNextEdgeAtV() == first[k] ? nullptr : c->GetNextEdgeAtV();
            my_fetch_lines(ring[k]);
        }
    // The owners, a level at a time: loop, face, shell.
    const GkTopology* owner[my_kRingBlock];
    for (unsigned long k = 0; k < count; ++k)
        my_fetch_lines(owner[k] = at[k]->GetOwner());
    for (int level = 0; level < 2; ++level)
        for (unsigned long k = 0; k < count; ++k)
            if (owner[k])
                my_fetch_lines(owner[k] = owner[k]->GetOwner());
}

// For a block of the regions given (count of them at most): the first shell
// of each, its first face, that face's first loop and the loop's edges, each
// step for the whole block: what listing the model's edges reads, region by
// region (a model made polygon by polygon has a region, shell, face and loop
// to each polygon, so that listing them is a chain of trips to memory).
__attribute__((noinline)) void my_fetch_regions(GkOwningTopology* const* regions, unsigned long count)
{
    __asm__ __volatile__("");
    const GkTopology* at[my_kRingBlock];
    const GkTopology* head[my_kRingBlock];
    count = std::min(count, my_kRingBlock);
    for (unsigned long k = 0; k < count; ++k)
        my_fetch_lines(at[k] = regions[k]->GetList());
    // Shells, faces and loops own lists: their first child, level by level.
    for (int level = 0; level < 3; ++level)
        for (unsigned long k = 0; k < count; ++k) {
            at[k] = at[k] ? static_cast<const GkOwningTopology*>(at[k])->GetList() : nullptr;
            my_fetch_lines(at[k]);
        }
    for (unsigned long k = 0; k < count; ++k)
        head[k] = at[k];
    for (int step = 0; step < 7; ++step)
        for (unsigned long k = 0; k < count; ++k) {
            if (!at[k])
                continue;
            at[k] = at[k]->GetNext() == head[k] ? nullptr : at[k]->GetNext();
            my_fetch_lines(at[k]);
        }
}

// The model's edges in the order of GetPolyEdges; on a large model the
// lists below each region are fetched a block of regions at a time.
void my_list_edges(const GkPolyBrep* brep, GkTA<GkPolyEdge*>& edges, bool fetchAhead)
{
    if (!fetchAhead) {
        brep->GetPolyEdges(edges);
        return;
    }
    edges.ReSet();
    std::vector<GkOwningTopology*> regions;
    gkpoly_WalkList(brep, [&regions](GkTopology* region) { regions.push_back(static_cast<GkOwningTopology*>(region)); });
    for (size_t i = 0; i < regions.size(); ++i) {
        if (i % my_kRingBlock == 0)
            my_fetch_regions(regions.data() + i, (unsigned long)(regions.size() - i));
        gkpoly_WalkList(regions[i], [&edges](GkTopology* shell) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(shell), [&edges](GkTopology* face) {
                gkpoly_WalkList(static_cast<GkOwningTopology*>(face), [&edges](GkTopology* loop) {
                    gkpoly_WalkList(static_cast<GkOwningTopology*>(loop),
                                    [&edges](GkTopology* e) { edges.Add(static_cast<GkPolyEdge*>(e)); });
                });
            });
        });
    }
}

// For a block of the vertices given (count of them at most): each vertex
// and the ring of edges leaving it, each step of the rings for the whole
// block: what listing the lamina edges reads.
__attribute__((noinline)) void my_fetch_vertex_rings(GkPolyVertex* const* vertices, unsigned long count)
{
    __asm__ __volatile__("");
    const GkPolyEdge* at[my_kRingBlock];
    const GkPolyEdge* first[my_kRingBlock];
    count = std::min(count, my_kRingBlock);
    for (unsigned long k = 0; k < count; ++k)
        my_fetch_lines(vertices[k]);
    for (unsigned long k = 0; k < count; ++k)
        my_fetch_lines(at[k] = first[k] = vertices[k]->GetFirstPolyEdge());
    for (int step = 0; step < 6; ++step)
        for (unsigned long k = 0; k < count; ++k) {
            if (!at[k])
                continue;
            at[k] = at[k]->GetNextEdgeAtV() == first[k] ? nullptr : at[k]->GetNextEdgeAtV();
            my_fetch_lines(at[k]);
        }
}

// The lamina edges in the order of GetLaminaPolyEdges; on a large model the
// vertices' rings are fetched a block of vertices at a time.
void my_list_lamina(const GkPolyBrep* brep, GkTA<GkPolyEdge*>& edges, bool fetchAhead)
{
    if (!fetchAhead) {
        brep->GetLaminaPolyEdges(edges);
        return;
    }
    edges.ReSet();
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    vertices.SetContext(brep->GetContext());
    brep->GetPolyVertices(vertices);
    for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
        if (v % my_kRingBlock == 0)
            my_fetch_vertex_rings(vertices.GetDataArray() + v, vertices.GetSize() - v);
        gkpoly_AddLaminaEdgesAt(vertices[v], edges);
    }
}

// GkPolyEdge::GetEndVertex, inlined where the rings are walked: left to
// itself the compiler calls it there for every side.
inline __attribute__((always_inline)) GkPolyVertex* my_end_vertex(const GkPolyEdge* e)
{
    GkPolyEdge* next = e->GetCCWPolyEdge();
    return next ? next->GetStartVertex() : e->GetEndVertex();
}

// Whether two points hold the same bits, coordinate by coordinate.
inline bool my_same_bits(const GkVector3d& a, const GkVector3d& b)
{
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
}

// Whether the length test of the sew's walk over short edges turns e away
// at once: its ends a tolerance apart along some axis (the end read off its
// successor, as the walk reads it).
inline bool my_long_along_an_axis(const GkPolyEdge* e, double tolerance)
{
    const GkPolyVertex* s = e->GetStartVertex();
    const GkPolyEdge* next = e->GetCCWPolyEdge();
    const GkPolyVertex* t = next ? next->GetStartVertex() : nullptr;
    if (!s || !t)
        return false;
    const GkVector3d d = t->GetPoint() - s->GetPoint();
    return std::fabs(d.x) >= tolerance || std::fabs(d.y) >= tolerance || std::fabs(d.z) >= tolerance;
}

inline __attribute__((always_inline)) GkExtent3d my_grown(const GkVector3d& a, const GkVector3d& b, double by)
{
    GkExtent3d box(a);
    box.AddPoint3d(b);
    box.ExpandAbsolute(by);
    return box;
}

// What the grid answered for the boxes of a block of edges, searched ahead
// for the fetching below: a walk whose own box for an edge is the same to
// the bit takes the answer instead of searching again. The grid does not
// change while a walk goes on and its answer depends on the box's bounds
// only, so the answer is the same; the walks forget the block before they
// begin, for the grid may be filed again between them.
class my_NearAnswers {
public:
    void Forget() { m_count = 0; }
    void Begin(unsigned long first)
    {
        m_first = first;
        m_count = 0;
        m_used = 0;
    }
    // The next edge of the block was not searched.
    void AddNone()
    {
        Entry& entry = m_at[m_count++];
        entry.searched = false;
        entry.from = entry.to = (uint32_t)m_used;
    }
    // Searches the grid for the next edge of the block; the answer's edges
    // are given back (valid until the next search).
    void AddFound(const my_FlatGrid& grid, const GkExtent3d& box, GkPolyEdge* const*& edges, unsigned long& count)
    {
        Entry& entry = m_at[m_count++];
        entry.searched = true;
        my_bounds(box, entry.bounds);
        entry.from = (uint32_t)m_used;
        grid.FindInto(box, *this);
        entry.to = (uint32_t)m_used;
        edges = m_edges.get() + entry.from;
        count = entry.to - entry.from;
    }
    // Whether the i-th edge was searched with the same box; if so, edges
    // and count give the answer, as the grid would give it, held here until
    // the next Begin.
    bool Take(unsigned long i, const GkExtent3d& box, GkPolyEdge* const*& edges, unsigned long& count) const
    {
        if (i < m_first || i - m_first >= m_count)
            return false;
        const Entry& entry = m_at[i - m_first];
        double bounds[4];
        my_bounds(box, bounds);
        if (!entry.searched || std::memcmp(bounds, entry.bounds, sizeof bounds) != 0)
            return false;
        edges = m_edges.get() + entry.from;
        count = entry.to - entry.from;
        return true;
    }
    // For the grid's search: room for n more edges after those kept, and
    // the count of those of them to keep.
    GkPolyEdge** Reserve(size_t n)
    {
        if (m_used + n > m_room) {
            size_t room = std::max(2 * m_room, m_used + n);
            std::unique_ptr<GkPolyEdge*[]> more(new GkPolyEdge*[room]);
            if (m_used)
                std::memcpy(more.get(), m_edges.get(), m_used * sizeof(GkPolyEdge*));
            m_edges = std::move(more);
            m_room = room;
        }
        return m_edges.get() + m_used;
    }
    void Commit(size_t kept) { m_used += kept; }

private:
    // The bounds a search of the grid reads.
    static void my_bounds(const GkExtent3d& box, double* bounds)
    {
        bounds[0] = box.GetMin().x;
        bounds[1] = box.GetMin().y;
        bounds[2] = box.GetMax().x;
        bounds[3] = box.GetMax().y;
    }
    struct Entry {
        double bounds[4];
        uint32_t from, to;
        bool searched;
    };
    unsigned long m_first = 0, m_count = 0;
    Entry m_at[my_kRingBlock];
    std::unique_ptr<GkPolyEdge*[]> m_edges{new GkPolyEdge*[8 * my_kRingBlock]};
    size_t m_used = 0, m_room = 8 * my_kRingBlock;
};

// For the edges from the i-th on, a block of them: each edge, its start
// vertex (and along an edge its successor and end vertex too), the edges the
// grid holds near that vertex or along the edge, and their start vertices:
// what the vertex merge and the insertion of vertices on edges read of an
// edge, each step for the whole block. The edges must all be alive. The
// grid's answers are kept in answers.
__attribute__((noinline)) void my_fetch_near(const my_FlatGrid& grid, const GkTA<GkPolyEdge*>& lamina,
                                             unsigned long i, bool alongEdge,
                                             my_NearAnswers& answers)
{
    __asm__ __volatile__("");
    answers.Begin(i);
    const unsigned long n = std::min(lamina.GetSize(), i + my_kRingBlock);
    GkPolyEdge* const* at = lamina.GetDataArray();
    for (unsigned long k = i; k < n; ++k)
        my_fetch_lines(at[k]);
    for (unsigned long k = i; k < n; ++k) {
        my_fetch_lines(at[k]->GetStartVertex());
        if (alongEdge)
            my_fetch_lines(at[k]->GetNext());
    }
    if (alongEdge)
        for (unsigned long k = i; k < n; ++k)
            if (const GkPolyEdge* next = at[k]->GetCCWPolyEdge())
                my_fetch_lines(next->GetStartVertex());
    GkPolyEdge* nearBuffer[8 * my_kRingBlock];
    unsigned long nearCount = 0;
    for (unsigned long k = i; k < n; ++k) {
        const GkPolyVertex* v = at[k]->GetStartVertex();
        if (!v) {
            answers.AddNone();
            continue;
        }
        GkExtent3d box;
        if (alongEdge) {
            const GkPolyEdge* next = at[k]->GetCCWPolyEdge();
            const GkPolyVertex* t = next ? next->GetStartVertex() : nullptr;
            if (!t) {
                answers.AddNone();
                continue;
            }
            box = my_grown(v->GetPoint(), t->GetPoint(), 100.0 * at[k]->GetTolerance());
        } else
            box = my_grown(v->GetPoint(), v->GetPoint(), 100.0 * v->GetTolerance());
        GkPolyEdge* const* edges = nullptr;
        unsigned long count = 0;
        answers.AddFound(grid, box, edges, count);
        for (unsigned long m = 0; m < count; ++m) {
            my_fetch_lines(edges[m]);
            if (nearCount < 8 * my_kRingBlock)
                nearBuffer[nearCount++] = edges[m];
        }
    }
    for (unsigned long m = 0; m < nearCount; ++m)
        my_fetch_lines(nearBuffer[m]->GetStartVertex());
    // A merge goes on to read the successor of the edge near (for the end of
    // each edge round the vertex kept) and to unlink the vertex that goes
    // from its neighbours in the list: those of the whole block, now that
    // the edges and vertices near have come. They are alive: the vertices
    // near are the starts of live edges.
    if (!alongEdge) {
        for (unsigned long m = 0; m < nearCount; ++m)
            my_fetch_lines(nearBuffer[m]->GetNext());
        for (unsigned long m = 0; m < nearCount; ++m)
            if (const GkPolyVertex* w = nearBuffer[m]->GetStartVertex()) {
                my_fetch_lines(w->GetNext());
                my_fetch_lines(w->GetLast());
            }
    }
    // The first steps for the blocks to come, so that the next call finds
    // them done: the start vertices (and successors) of the next block,
    // whose edges the call before fetched, and the edges of the one after.
    // Those edges are alive now and read by the walk later, as above.
    const unsigned long next = std::min(lamina.GetSize(), n + my_kRingBlock);
    const unsigned long after = std::min(lamina.GetSize(), next + my_kRingBlock);
    for (unsigned long k = n; k < next; ++k) {
        my_fetch_lines(at[k]->GetStartVertex());
        if (alongEdge)
            my_fetch_lines(at[k]->GetNext());
    }
    for (unsigned long k = next; k < after; ++k)
        my_fetch_lines(at[k]);
}

// Glues the open edges that join the same two vertices in opposite
// directions, in the order of GetLaminaPolyEdges (lamina is scratch), and
// counts the glues. (A function of its own: within the sew's the compiler
// calls the small accessors of its walk instead of writing them in line.)
void my_glue_open_edges(GkPolyBrep* brep, double tolerance, GkTA<GkPolyEdge*>& lamina, bool fetchAhead,
                        unsigned long& glued)
{
    std::set<GkPolyEdge*> gone;
    // (In line in both walks below: a call per edge costs the small walk.)
    auto glue = [&](GkPolyEdge* e) __attribute__((always_inline)) {
        if (gone.count(e) || !e->IsLamina())
            return;
        GkPolyVertex* s = e->GetStartVertex();
        GkPolyVertex* t = my_end_vertex(e);
        if (!s || !t || s == t)
            return;
        GkVector3d d = t->GetPoint() - s->GetPoint();
        // A direction too short to scale fails (and is reported) at once;
        // any other is scaled only for a candidate: most open edges have
        // none. Nothing moves a point before the first.
        if (d.LengthSquared() < 1e-24 && d.Unitize() != 1000)
            return;
        bool unit = false;
        // The edges leaving the end, read off its ring: nothing relinks the
        // ring before the walk stops at a glue.
        GkPolyEdge* const first = t->GetFirstPolyEdge();
        unsigned long guard = 0;
        for (GkPolyEdge *c = first, *next = nullptr; c; c = next == first || ++guard > 100000000UL ? nullptr : next) {
            next = c->GetNextEdgeAtV();
            if (c == e || my_end_vertex(c) != s || !c->IsLamina())
                continue;
            if (!unit) {
                if (d.Unitize() != 1000)
                    break;
                unit = true;
            }
            GkVector3d cd = c->GetEndPoint() - c->GetStartPoint();
            const double length = cd.Length();
            if (!(length > 0.0) || d.Dot(cd) / length > -0.99)
                continue;
            GkOrTy orientation = 0;
            double distance = 0.0;
            if (!e->IsCoincidentWith(tolerance, c, orientation, &distance) || orientation != 2)
                continue;
            GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
            brep->GlueEdges(e, c, 2, collapsed, nullptr);
            // A glued edge is no longer lamina and is passed over by that;
            // only one the glue left open needs remembering.
            if (c->IsLamina())
                gone.insert(c);
            ++glued;
            break;
        }
    };
    if (!fetchAhead) {
        my_list_lamina(brep, lamina, false);
        for (unsigned long i = 0; i < lamina.GetSize(); ++i)
            glue(lamina.GetDataArray()[i]);
    } else {
        // A large model's open edges are listed a few vertices at a time,
        // each few just before their edges are glued, not all in a walk of
        // their own: the vertices' rings and the edges are then read once,
        // while the caches hold them. The order is that of the list made
        // first: a glue here ends at the vertices it starts from (the
        // partners join the same two), so it merges no vertex, relinks no
        // ring and moves no point; it only closes the two edges, so that an
        // edge listed later is one the list made first held still open,
        // and an edge left out for being closed the walk would pass over.
        GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
        vertices.SetContext(brep->GetContext());
        brep->GetPolyVertices(vertices);
        GkPolyVertex* const* const listed = vertices.GetDataArray();
        const unsigned long count = vertices.GetSize();
        const unsigned long few = 8;
        if (count)
            my_fetch_vertex_rings(listed, std::min(few, count));
        for (unsigned long v = 0; v < count; v += few) {
            // The next few vertices' rings come while these are glued.
            if (v + few < count)
                my_fetch_vertex_rings(listed + v + few, std::min(few, count - v - few));
            lamina.ReSet();
            for (unsigned long k = v; k < std::min(count, v + few); ++k)
                gkpoly_AddLaminaEdgesAt(listed[k], lamina);
            for (unsigned long i = 0; i < lamina.GetSize(); ++i) {
                // The rings read by the glue are fetched a block of edges
                // at a time, step by step down the block's links, so that
                // the trips to memory of a block overlap instead of
                // following one another.
                if (i % my_kRingBlock == 0 && gone.empty())
                    my_fetch_rings(lamina, i);
                glue(lamina.GetDataArray()[i]);
            }
        }
    }
}

// The sew of a face that finds nothing to do: no two vertices within their
// tolerances, no vertex within the tolerances of an edge it does not end, no
// edge short along every axis (nor open at its end) and no two edges joining
// the same vertices in opposite directions. A face's boundary polygon with
// no rectangles in it is mostly such a model, and this is proven here over
// the vertices sorted along x + y, in a fraction of what the sew's grids and
// lists cost. (Along x + y rather than x: a side of a parameter box holds
// many points of one x, none of one x + y.) Every test is the sew's own,
// over every vertex and edge instead of the open ones the sew looks at; the
// sort only passes over pairs that cannot meet it. The marks are left as
// the sew leaves them: every vertex an open edge starts at is marked.
const unsigned long my_kQuietSewMax = 65536;

// (Out of line: written into the sew, it would change what the compiler
// writes in line there.)
__attribute__((noinline)) bool my_sews_nothing(GkPolyBrep* brep, double tolerance)
{
    // Only a model of one face is asked: rectangles sewn to a boundary
    // share corners the sew merges, found here only after the whole sort.
    const GkOwningTopology* region = static_cast<const GkOwningTopology*>(brep->GetList());
    const GkOwningTopology* shell = region ? static_cast<const GkOwningTopology*>(region->GetList()) : nullptr;
    if (brep->GetSize() != 1 || !region || region->GetSize() != 1 || !shell || shell->GetSize() != 1)
        return false;
    const GkOwningTopology* list = brep->GetVertexList();
    if (!list || list->GetSize() > my_kQuietSewMax)
        return false;
    GkPolyVertex* verticesBuffer[256];
    GkTA<GkPolyVertex*> vertices(256, verticesBuffer, 0);
    vertices.SetContext(brep->GetContext());
    brep->GetPolyVertices(vertices);
    const unsigned long n = vertices.GetSize();
    if (n > my_kQuietSewMax)
        return false;
    GkPolyVertex* const* const listed = vertices.GetDataArray();
    struct Point {
        double w, x, y, tolerance;
        const GkPolyVertex* vertex;
        uint32_t listed;
    };
    Point pointsBuffer[256];
    std::unique_ptr<Point[]> room(n > 256 ? new Point[n] : nullptr);
    Point* const points = n > 256 ? room.get() : pointsBuffer;
    // Where each vertex of the list went in the sort.
    uint32_t placeBuffer[256];
    std::unique_ptr<uint32_t[]> placeRoom(n > 256 ? new uint32_t[n] : nullptr);
    uint32_t* const place = n > 256 ? placeRoom.get() : placeBuffer;
    double largest = 0.0, size = 0.0;
    for (unsigned long i = 0; i < n; ++i) {
        const GkVector3d& p = listed[i]->GetPoint();
        const double t = listed[i]->GetTolerance();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(t) || t < 0.0)
            return false;
        points[i] = {p.x + p.y, p.x, p.y, t, listed[i], (uint32_t)i};
        largest = t > largest ? t : largest;
        const double extent = std::fabs(p.x) + std::fabs(p.y);
        size = extent > size ? extent : size;
    }
    std::sort(points, points + n, [](const Point& a, const Point& b) { return a.w < b.w; });
    for (unsigned long i = 0; i < n; ++i)
        place[points[i].listed] = (uint32_t)i;
    // Points a distance d apart differ by at most 2 d in x + y (by the root
    // of 2 times d, and the rounding of the sums, far within this slack).
    const double slack = 1e-14 * size;
    for (unsigned long i = 0; i < n; ++i) {
        const Point& p = points[i];
        const double reach = p.w + 2.0 * (p.tolerance + largest) + slack;
        for (unsigned long j = i + 1; j < n && !(points[j].w > reach); ++j) {
            const Point& q = points[j];
            const double within = p.tolerance + q.tolerance;
            if (p.vertex->GetPoint().DistanceBetween(q.vertex->GetPoint()) < within)
                return false;
        }
    }
    for (unsigned long i = 0; i < n; ++i) {
        GkPolyVertex* v = listed[i];
        GkPolyEdge* const first = v->GetFirstPolyEdge();
        for (GkPolyEdge* e = first; e;) {
            const GkPolyEdge* next = e->GetCCWPolyEdge();
            GkPolyVertex* t = next ? next->GetStartVertex() : nullptr;
            if (!t || e->GetStartVertex() != v)
                return false;
            const GkVector3d& S = v->GetPoint();
            const GkVector3d& T = t->GetPoint();
            const GkVector3d d = T - S;
            if ((std::fabs(d.x) < tolerance && std::fabs(d.y) < tolerance && std::fabs(d.z) < tolerance) ||
                d.LengthSquared() < 1e-24)
                return false;
            // An edge back from the end to this vertex.
            GkPolyEdge* const around = t->GetFirstPolyEdge();
            for (GkPolyEdge* c = around; c;) {
                if (c != e && my_end_vertex(c) == v)
                    return false;
                c = c->GetNextEdgeAtV();
                if (c == around)
                    break;
            }
            // The vertices on the edge, within its tolerances: a point
            // within a distance of the edge's foot lies within it of the
            // edge's box in x and in y (the foot off the box by a rounding
            // at most), and within twice it in x + y of the box's range.
            const double side = e->GetTolerance();
            if (!std::isfinite(side))
                return false;
            const double widest = 2.0 * (largest + side) + slack;
            const double lowX = (S.x < T.x ? S.x : T.x) - widest, highX = (S.x < T.x ? T.x : S.x) + widest;
            const double lowY = (S.y < T.y ? S.y : T.y) - widest, highY = (S.y < T.y ? T.y : S.y) + widest;
            const double from = lowX + lowY - slack, to = highX + highY + slack;
            // The range found from the edge's start, which lies in it (or
            // else before it): edges are short.
            const Point* k = points + place[i];
            while (k > points && !(k[-1].w < from))
                --k;
            while (k < points + n && k->w < from)
                ++k;
            for (; k < points + n && !(k->w > to); ++k) {
                if (k->x < lowX || k->x > highX || k->y < lowY || k->y > highY || k->vertex == v || k->vertex == t)
                    continue;
                double distance = 0.0, param = 0.0;
                if (gkgu_IsPointOnSegment(S, T, k->vertex->GetPoint(), k->tolerance + side, distance, param))
                    return false;
            }
            e = e->GetNextEdgeAtV();
            if (e == first)
                break;
        }
    }
    brep->NewMark2();
    for (unsigned long i = 0; i < n; ++i) {
        GkPolyVertex* v = listed[i];
        GkPolyEdge* const first = v->GetFirstPolyEdge();
        for (GkPolyEdge* e = first; e;) {
            if (e->IsLamina()) {
                my_mark2(v);
                break;
            }
            e = e->GetNextEdgeAtV();
            if (e == first)
                break;
        }
    }
    return true;
}

} // namespace

long GkPolyBrep::Sew2D(double tolerance, unsigned long& glued, unsigned long& second)
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    glued = 0;
    second = 0;
    if (my_sews_nothing(this, tolerance)) {
        Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        return 1000;
    }
    // The rectangles of a fine face mesh are sewn with several hundred
    // boundary edges: the lists start on the stack.
    GkPolyEdge* laminaBuffer[1024];
    GkTA<GkPolyEdge*> lamina(1024, laminaBuffer, 0);
    // The model's box and its lamina edges, vertex by vertex, in one walk
    // over the vertices instead of two: on a large model each walk is a
    // trip through memory that no cache holds.
    GkExtent3d box;
    // Whether some edge might be shorter than the tolerance: an edge whose
    // ends are a tolerance apart along one axis is at least that long.
    bool mayBeShort = false;
    // The grid is filed in the same walk, before the box it covers is
    // known: the points' cells are found once it is. (No other edge than
    // a lamina edge leaving a vertex goes in, in list order, as a walk
    // over the list would file them; nothing is dead yet.)
    std::vector<my_GridPoint> firstFiled;
    NewMark2();
    {
        auto visit = [&](GkPolyVertex* vertex, unsigned long v) {
            GkExtent3d one(vertex->GetPoint());
            one.ExpandAbsolute(vertex->GetTolerance());
            if (v == 0) {
                box = one;
            } else {
                gkext_JoinBox(box, one);
            }
            GkPolyEdge* first = vertex->GetFirstPolyEdge();
            for (GkPolyEdge* e = first; e;) {
                if (e->IsLamina()) {
                    lamina.Add(e);
                    my_file_start(e, firstFiled);
                }
                if (!mayBeShort) {
                    const GkPolyEdge* next = e->GetCCWPolyEdge();
                    const GkPolyVertex* t = next ? next->GetStartVertex() : nullptr;
                    if (!t)
                        mayBeShort = true;
                    else {
                        const GkVector3d d = t->GetPoint() - vertex->GetPoint();
                        mayBeShort = std::fabs(d.x) < tolerance && std::fabs(d.y) < tolerance &&
                                     std::fabs(d.z) < tolerance;
                    }
                }
                e = e->GetNextEdgeAtV();
                if (e == first)
                    break;
            }
        };
        // A large model's vertices are visited as the walk down the list
        // reaches them; a list longer than its count is walked again the
        // plain way, from the start, for GetPolyVertices to report it (what
        // the first walk gathered and marked forgotten).
        bool visited = false;
        const GkOwningTopology* list = GetVertexList();
        if (list && list->GetSize() >= my_kFetchFrom) {
            firstFiled.reserve(list->GetSize());
            // A model made polygon by polygon has an open edge to each
            // vertex: the list gets its room at once, not doubling by
            // doubling, each step a fresh buffer the whole list is copied
            // into. (Not past the size an array takes, which it reports.)
            if (list->GetSize() < 100000000UL) {
                lamina.SetSize(list->GetSize());
                lamina.ReSet();
            }
            visited = my_visit_vertices(list, visit);
            if (!visited) {
                lamina.ReSet();
                firstFiled.clear();
                mayBeShort = false;
                NewMark2();
            }
        }
        if (!visited) {
            GkPolyVertex* verticesBuffer[1024];
            GkTA<GkPolyVertex*> vertices(1024, verticesBuffer, 0);
            vertices.SetContext(GetContext());
            GetPolyVertices(vertices);
            firstFiled.reserve(vertices.GetSize());
            const bool fetchVertices = vertices.GetSize() >= my_kFetchFrom;
            for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
                // The vertices lie anywhere in memory: those some steps
                // ahead are fetched, and their first edges a few steps
                // later.
                if (fetchVertices) {
                    if (v + 16 < vertices.GetSize())
                        __builtin_prefetch(vertices[v + 16]);
                    if (v + 8 < vertices.GetSize())
                        __builtin_prefetch(vertices[v + 8]->GetFirstPolyEdge());
                }
                visit(vertices[v], v);
            }
        }
    }
    box.ExpandAbsolute(tolerance);
    // Edges made degenerate by merging, and edges deleted on the way.
    std::set<GkPolyEdge*> dead;
    // The edges a merge turned into edges from a vertex to itself (the merge
    // of the two ends of one short side): listed with the dead, for the
    // walks before the squeezing take them as gone, yet still in their
    // loops, of no length, until the squeezing below takes them out.
    std::set<GkPolyEdge*> toItself;

    // Coincident vertices merge. The searches of both walks share one list
    // (each search empties it first).
    const bool fetchAhead = lamina.GetSize() >= my_kFetchFrom;
    GkPolyEdge* foundBuffer[32];
    GkTA<GkPolyEdge*> found(32, foundBuffer, 0);
    std::unique_ptr<my_FlatGrid> grid(
        new my_FlatGrid(box, my_grid_cells(lamina.GetSize()), firstFiled.data(), firstFiled.size()));
    std::vector<my_GridPoint>().swap(firstFiled);
    my_NearAnswers answers;
    bool merged = false;
    // Whether a merge may have moved an end of some edge: each merge moves
    // the edges of the vertex that goes onto the one kept, and only onto a
    // point of other bits does that change what an edge's length test
    // reads. A merge that failed or took edges with it counts too.
    bool movedEnds = false;
    // The grid the insertion of vertices on edges searches holds what
    // my_fill_grid would file once the merges are done. It is filed here, as
    // the walk goes, from the first merge on (the edges before it first):
    // each edge's start is filed at the edge's step, after its merges, and
    // stays its start to the end unless a later merge takes that vertex
    // away, which can only be a vertex of some earlier step, all marked by
    // then; nothing moves a point. A merge that takes a marked vertex, or an
    // edge gone dead (it would not be filed), and the grid is filed again
    // after the walk instead. (The walk's own marks are those the filing
    // after it would leave: nothing else marks during the walk.)
    // (Room for an edge of the list each: each is filed once at most.)
    std::unique_ptr<my_FiledPoints> refiled;
    bool refileAgain = false;
    // The walk merges the start of each open edge with the points filed
    // near it: the starts of open edges, each vertex once. With no two of
    // them within their tolerances, it merges nothing and leaves all as it
    // was; the grid shows that for the most part in fewer steps than the
    // walk's searches take. (A large model's walk fetches ahead instead.)
    const bool mergesNothing = !fetchAhead && grid->NoPairWithinTolerances();
    if (!mergesNothing) {
        for (unsigned long i = 0; i < lamina.GetSize(); ++i) {
            // A block of edges at a time: the edges, their vertices, the
            // edges the grid holds near each and their vertices, each step
            // for the whole block, so that the trips to memory overlap. Only
            // while no edge is dead: then every edge of the list is alive.
            if (fetchAhead && i % my_kRingBlock == 0 && dead.empty())
                my_fetch_near(*grid, lamina, i, false, answers);
            GkPolyEdge* e = lamina[i];
            if (dead.count(e))
                continue;
            GkPolyVertex* v = e->GetStartVertex();
            const GkExtent3d near = my_grown(v->GetPoint(), v->GetPoint(), 100.0 * v->GetTolerance());
            // The answer taken is read in place: nothing below searches
            // or fetches ahead again before the next step.
            GkPolyEdge* const* nearEdges = nullptr;
            unsigned long nearCount = 0;
            if (!answers.Take(i, near, nearEdges, nearCount)) {
                grid->Find(near, found);
                nearEdges = found.GetDataArray();
                nearCount = found.GetSize();
            }
            for (unsigned long k = 0; k < nearCount; ++k) {
                GkPolyEdge* c = nearEdges[k];
                if (dead.count(c))
                    continue;
                GkPolyVertex* w = c->GetStartVertex();
                if (!w || w == v)
                    continue;
                if (v->GetPoint().DistanceBetween(w->GetPoint()) < v->GetTolerance() + w->GetTolerance()) {
                    if (!merged) {
                        refiled.reset(new my_FiledPoints(lamina.GetSize()));
                        NewMark2();
                        my_file_starts(lamina, 0, i, dead, *refiled);
                    }
                    if (my_is_marked2(w))
                        refileAgain = true;
                    GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
                    const bool sameBits = my_same_bits(v->GetPoint(), w->GetPoint());
                    const long status = GlueVertices(v, w, collapsed);
                    merged = true;
                    if (!sameBits || status != 1000 || collapsed.GetSize() != 0)
                        movedEnds = true;
                    for (unsigned long m = 0; m < collapsed.GetSize(); ++m) {
                        dead.insert(collapsed[m]);
                        toItself.insert(collapsed[m]);
                    }
                }
            }
            if (merged)
                my_file_start(e, *refiled);
        }
    }

    // Whether a split may have left an edge the length test below reads as
    // short (or could not show otherwise).
    bool mayBeShortPiece = false;
    // Vertices lying on the inside of an open edge are inserted into it.
    // Without a merge no vertex moved, went or lost an edge, and the grid
    // filed again would be the same.
    {
        if (merged && (refileAgain || !dead.empty()))
            grid = my_fill_grid(this, box, lamina, dead);
        else if (merged)
            grid.reset(
                new my_FlatGrid(box, my_grid_cells(lamina.GetSize()), refiled->points.get(), refiled->count));
        refiled.reset();
        answers.Forget();
        // The vertices found on an edge, by their parameters along it, and
        // those met (past the first few) while searching, for each edge in
        // turn: kept over the walk, so that the edges with none (most of
        // them) make and free nothing.
        std::vector<std::pair<double, GkPolyVertex*>> on;
        std::set<GkPolyVertex*> seenMany;
        for (unsigned long i = 0; i < lamina.GetSize(); ++i) {
            if (fetchAhead && i % my_kRingBlock == 0 && dead.empty())
                my_fetch_near(*grid, lamina, i, true, answers);
            GkPolyEdge* e = lamina[i];
            if (dead.count(e) || !e->IsLamina())
                continue;
            GkPolyVertex* s = e->GetStartVertex();
            GkPolyVertex* t = my_end_vertex(e);
            if (!s || !t || s == t)
                continue;
            const GkVector3d S = s->GetPoint(), T = t->GetPoint();
            const GkExtent3d along = my_grown(S, T, 100.0 * e->GetTolerance());
            GkPolyEdge* const* alongEdges = nullptr;
            unsigned long alongCount = 0;
            if (!answers.Take(i, along, alongEdges, alongCount)) {
                grid->Find(along, found);
                alongEdges = found.GetDataArray();
                alongCount = found.GetSize();
            }
            on.clear();
            // The vertices met so far. The grid holds each vertex once, so
            // a repeat is rare: a short list is searched in place, and only
            // a long one goes into a set.
            GkPolyVertex* seenBuffer[16];
            unsigned long seenCount = 0;
            if (!seenMany.empty())
                seenMany.clear();
            auto firstMeeting = [&](GkPolyVertex* u) {
                if (seenCount < 16) {
                    for (unsigned long m = 0; m < seenCount; ++m)
                        if (seenBuffer[m] == u)
                            return false;
                    seenBuffer[seenCount++] = u;
                    return true;
                }
                for (unsigned long m = 0; m < 16; ++m)
                    if (seenBuffer[m] == u)
                        return false;
                return seenMany.insert(u).second;
            };
            for (unsigned long k = 0; k < alongCount; ++k) {
                GkPolyEdge* f = alongEdges[k];
                if (dead.count(f))
                    continue;
                GkPolyVertex* u = f->GetStartVertex();
                if (!u || u == s || u == t || !firstMeeting(u))
                    continue;
                double distance = 0.0, param = 0.0;
                if (!gkgu_IsPointOnSegment(S, T, u->GetPoint(), u->GetTolerance() + e->GetTolerance(), distance,
                                           param))
                    continue;
                param = std::min(1.0, std::max(0.0, param));
                const GkVector3d foot = S + param * (T - S);
                if (foot.DistanceBetween(S) < u->GetTolerance() + s->GetTolerance() ||
                    foot.DistanceBetween(T) < u->GetTolerance() + t->GetTolerance()) {
                    GK_POLY_REPORT(1001);
                    continue;
                }
                auto at = std::upper_bound(on.begin(), on.end(), param,
                                           [](double p, const std::pair<double, GkPolyVertex*>& x) { return p < x.first; });
                on.insert(at, {param, u});
            }
            GkPolyEdge* current = e;
            // Whether every piece of e ends where it began and leaves a
            // tolerance apart along some axis: a split puts its vertex on
            // the point of the one met (the merge keeps that one), and no
            // other point moves, so the pieces are all the split edges.
            bool piecesLong = true;
            for (auto& entry : on) {
                GkPolyFace* face = current->GetPolyFace();
                if (!face) {
                    GK_POLY_REPORT(1006);
                    return 1006;
                }
                GkPolyEdge* next = nullptr;
                GkPolyVertex* made = nullptr;
                if (face->MakeVertexSplitPolyEdge(current, entry.second->GetPoint(), next, made) != 1000 || !next) {
                    piecesLong = false;
                    continue;
                }
                GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
                GlueVertices(entry.second, made, collapsed);
                if (collapsed.GetSize() != 0)
                    piecesLong = false;
                for (unsigned long m = 0; m < collapsed.GetSize(); ++m) {
                    dead.insert(collapsed[m]);
                    toItself.insert(collapsed[m]);
                }
                if (piecesLong && !my_long_along_an_axis(current, tolerance))
                    piecesLong = false;
                current = next;
            }
            if (current != e && piecesLong && !my_long_along_an_axis(current, tolerance))
                piecesLong = false;
            if (!piecesLong)
                mayBeShortPiece = true;
        }
    }

    // Short edges collapse; faces left with two edges or fewer go. The first
    // walk over the vertices tested every edge's length; with no vertex
    // merged but onto a point of the same bits, every edge still ends at the
    // points it read (the merges made or removed no edge and relinked no
    // loop), and the test holds; the splits tested the pieces they made.
    if (movedEnds || mayBeShortPiece || mayBeShort) {
        GkPolyEdge* edgesBuffer[1024];
        GkTA<GkPolyEdge*> edges(1024, edgesBuffer, 0);
        my_list_edges(this, edges, fetchAhead);
        std::set<GkPolyFace*> touched;
        // What the test of an edge's length reads lies anywhere in memory
        // on a large model: each edge some steps ahead is fetched, then its
        // start and successor, then the successor's start, as the steps
        // before have brought each in. Only until the first squeeze: until
        // then every edge listed is alive.
        bool anySqueezed = false;
        GkPolyEdge* const* const listed = edges.GetDataArray();
        const unsigned long listedCount = edges.GetSize();
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            if (fetchAhead && !anySqueezed) {
                if (i + 24 < listedCount)
                    my_fetch_lines(listed[i + 24]);
                if (i + 16 < listedCount) {
                    my_fetch_lines(listed[i + 16]->GetStartVertex());
                    my_fetch_lines(listed[i + 16]->GetNext());
                }
                if (i + 8 < listedCount)
                    if (const GkPolyEdge* ahead = listed[i + 8]->GetCCWPolyEdge())
                        my_fetch_lines(ahead->GetStartVertex());
            }
            GkPolyEdge* e = edges[i];
            // An edge from a vertex to itself that a merge left is of no
            // length whatever the tolerance: it goes (it is among the dead
            // only for the walks before).
            const bool itself = !toItself.empty() && toItself.count(e) && e->GetStartVertex() &&
                                e->GetStartVertex() == my_end_vertex(e);
            // An edge squeezed earlier in this walk, or taken with the ring
            // of one squeezed, is gone: it is not read.
            if (!itself && !dead.empty() && dead.count(e))
                continue;
            // An edge whose ends are a tolerance apart along one axis is
            // at least that long; most edges are turned away so, without
            // the root of their length.
            if (!itself) {
                const GkPolyVertex* s = e->GetStartVertex();
                const GkPolyEdge* next = e->GetCCWPolyEdge();
                const GkPolyVertex* t = next ? next->GetStartVertex() : nullptr;
                if (s && t) {
                    const GkVector3d d = t->GetPoint() - s->GetPoint();
                    if (std::fabs(d.x) >= tolerance || std::fabs(d.y) >= tolerance || std::fabs(d.z) >= tolerance)
                        continue;
                }
            }
            if (!e->GetPolyLoop() || e->GetCCWPolyEdge() == e)
                continue;
            if (!itself && !(e->Length() < tolerance))
                continue;
            // Squeezing deletes the edge's whole radial ring: the partners,
            // later in the list, go with it, and their faces lose a side too.
            GkPolyEdge* ringBuffer[8];
            GkTA<GkPolyEdge*> ring(8, ringBuffer, 0);
            ring.SetContext(GetContext());
            e->GetAllRadials(ring);
            GkPolyFace* facesBuffer[8];
            GkTA<GkPolyFace*> faces(8, facesBuffer, 0);
            faces.SetContext(GetContext());
            for (unsigned long r = 0; r < ring.GetSize(); ++r)
                faces.Add(ring[r]->GetPolyFace());
            anySqueezed = true;
            if (SqueezeEdge(e, e->GetStartVertex(), 0) == 1000) {
                dead.insert(e);
                toItself.erase(e);
                for (unsigned long r = 0; r < ring.GetSize(); ++r) {
                    dead.insert(ring[r]);
                    toItself.erase(ring[r]);
                    if (faces[r])
                        touched.insert(faces[r]);
                }
            }
        }
        for (GkPolyFace* face : touched) {
            GkTA<GkPolyEdge*> left(0, nullptr, 0);
            face->GetPolyEdges(left);
            if (left.GetSize() <= 2) {
                for (unsigned long m = 0; m < left.GetSize(); ++m)
                    dead.insert(left[m]);
                DeletePolyFace(face);
            }
        }
    }

    // Open edges that join the same two vertices in opposite directions are
    // glued.
    my_glue_open_edges(this, tolerance, lamina, fetchAhead, glued);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// ---- sewing a model in space ----------------------------------------------------

namespace {

#define GK_POLY_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, reinterpret_cast<unsigned short const*>(text))

// Once the model has been told that an edit begins, it is told that the edit
// ended on every way out, so that no approximation cached mid-edit survives.
struct my_EditGuard {
    GkPolyBrep* brep;
    explicit my_EditGuard(GkPolyBrep* b) : brep(b) { brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr); }
    ~my_EditGuard() { brep->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr); }
};

struct my_TreeOwner {
    GkTree* tree = nullptr;
    ~my_TreeOwner() { delete tree; }
};

// Trees over whole models grow their allocation blocks with the model.
GkTree* my_make_tree(GkPolyBrep* brep, const GkExtent3d& box, unsigned long count)
{
    const unsigned long entries = count < 10000 ? 100 : count / 100;
    const unsigned long nodes = entries / 10 ? entries / 10 : 1;
    return new (*brep->GetContext()) GkTree(box, entries, nodes);
}

struct my_SewState {
    GkPolyBrep* brep;
    double tolerance;
    double minAngle;
    int skipDegenerate;
    unsigned long* glued;
    GkTA<GkPolyEdge*>* scratch;
};

int my_face_degenerate(GkPolyEdge* edge)
{
    GkPolyFace* face = edge->GetPolyFace();
    return face && face->IsDegenerate(0);
}

// GkPolyEdge::ComputeBinormal with the face's normal read in place when its
// cache holds one, as GetNormal(0, 0) reads it: every side of a
// tessellation's output is asked for, most of them with the normal kept.
struct my_cached_normal : GkPolyFace {
    static GkVector3d Of(const GkPolyFace* face)
    {
        if (face->*(&my_cached_normal::m_dMaxDeviation) > -1e20)
            return face->*(&my_cached_normal::m_sNormal);
        return face->GetNormal(0, 0);
    }
};

GkVector3d my_binormal(const GkPolyEdge* e)
{
    const GkPolyFace* face = e->GetPolyFace();
    const GkVector3d normal = face ? my_cached_normal::Of(face) : GkVector3d(0.0, 0.0, 0.0);
    return normal * (e->GetEndPoint() - e->GetStartPoint());
}

// 1 when the two edges may be glued by their opening angle.
int my_opening_ok(GkPolyEdge* a, GkPolyEdge* b, double minAngle)
{
    const GkVector3d na = my_binormal(a);
    const GkVector3d nb = my_binormal(b);
    const double sa = na.LengthSquared(), sb = nb.LengthSquared();
    if (sa < 1e-24 || sb < 1e-24)
        return 0;
    // Two sides glued across a smooth mesh have binormals facing apart: a
    // negative dot product gives a negative cosine, far from the snap below,
    // whatever the lengths it is divided by (both then surely at least
    // 1e-12, and small enough that nothing overflows).
    if (minAngle > 0.0 && minAngle <= 1e-7 && sa > 1.000001e-24 && sb > 1.000001e-24 && sa < 1e200 && sb < 1e200 &&
        na.Dot(nb) < 0.0)
        return 1;
    // AngleBetween snaps a cosine above 0.99999999999999 to an angle of 0
    // and gives at least 1.4e-7 for any other (a not-a-number cosine gives
    // not a number): below that the answer needs no arc cosine, which every
    // side of a tessellation's output asks for.
    const double la = na.Length(), lb = nb.Length();
    if (minAngle > 0.0 && minAngle <= 1e-7 && la >= 1e-12 && lb >= 1e-12) {
        const double c = na.Dot(nb) / (la * lb);
        return !(c > 0.99999999999999) && c == c;
    }
    double angle = 0.0;
    if (na.AngleBetween(nb, angle) != 1000)
        return 0;
    return angle >= minAngle;
}

// Calls visit on each edge leaving a vertex, once round its ring; the guard
// stops a ring broken into a cycle that never comes back to its start.
template <class Visit>
void my_for_edges_at(GkPolyVertex* v, Visit visit)
{
    GkPolyEdge* first = v ? v->GetFirstPolyEdge() : nullptr;
    unsigned long guard = 0;
    for (GkPolyEdge* x = first; x;) {
        visit(x);
        x = x->GetNextEdgeAtV();
        if (x == first || ++guard > 100000000UL)
            break;
    }
}

// A face's cached plane: the normal with its deviation, and the centre.
struct my_FacePlane {
    GkPolyFace* face;
    GkVector3d normal;
    GkVector3d centre;
    double deviation;
};

// Reads and writes a face's plane caches as they stand, without computing.
struct my_face_plane : GkPolyFace {
    static my_FacePlane Get(GkPolyFace* face)
    {
        return {face, face->*(&my_face_plane::m_sNormal), face->*(&my_face_plane::m_sCentre),
                face->*(&my_face_plane::m_dMaxDeviation)};
    }
    static void Put(const my_FacePlane& plane)
    {
        plane.face->*(&my_face_plane::m_sNormal) = plane.normal;
        plane.face->*(&my_face_plane::m_sCentre) = plane.centre;
        plane.face->*(&my_face_plane::m_dMaxDeviation) = plane.deviation;
    }
};

// The end points of an edge before a coincidence test, which snaps them onto
// the candidate's: a pair that is then not glued must not keep the move, or
// with vertex tolerances near the edge lengths refused candidates drag
// corners about until faces fall flat.
struct my_SavedEnds {
    GkPolyVertex* vertex[2];
    GkVector3d point[2];
    double vertexTolerance[2];
    // The tolerances of the edges into and out of both ends, and of every
    // side of the faces there: a vertex update at the snapped place refits
    // those faces, which sets the tolerances of all their sides, the far ones
    // too, and the one on the way back passes over short edges. With the
    // pinned planes put back, a far side left at the refit's tolerance can be
    // narrower than its corners' distances from the plane, so all are put
    // back as they were.
    GkPolyEdge* edgeBuffer[32];
    double toleranceBuffer[32];
    GkTA<GkPolyEdge*> edges;
    GkTA<double> tolerances;
    // The faces at both ends that are not flat before the snap.
    GkPolyFace* faceBuffer[32];
    GkTA<GkPolyFace*> shaped;
    // The planes of all faces at both ends. The vertex update at the snapped
    // place marks a face it lays flat, and the one on the way back gives
    // such a face a plane fitted afresh, not the one pinned before: on a
    // face whose corners were moved under its pinned plane the fresh fit
    // can lie farther from a corner than its tolerances.
    my_FacePlane planeBuffer[16];
    GkTA<my_FacePlane> planes;

    explicit my_SavedEnds(GkPolyEdge* e)
        : vertex{e->GetStartVertex(), e->GetEndVertex()}, edges(32, edgeBuffer, 0), tolerances(32, toleranceBuffer, 0),
          shaped(32, faceBuffer, 0), planes(16, planeBuffer, 0)
    {
        edges.SetContext(e->GetContext());
        tolerances.SetContext(e->GetContext());
        shaped.SetContext(e->GetContext());
        planes.SetContext(e->GetContext());
        GkPolyEdge* sideBuffer[32];
        GkTA<GkPolyEdge*> sides(32, sideBuffer, 0);
        sides.SetContext(e->GetContext());
        for (int k = 0; k < 2; ++k) {
            point[k] = vertex[k] ? vertex[k]->GetPoint() : GkVector3d(0, 0, 0);
            vertexTolerance[k] = vertex[k] ? vertex[k]->GetTolerance() : 0.0;
            my_for_edges_at(vertex[k], [this, &sides](GkPolyEdge* x) {
                Keep(x);
                Keep(x->GetCWPolyEdge());
                GkPolyFace* face = x->GetPolyFace();
                if (!face)
                    return;
                int known = 0;
                for (unsigned long i = 0; i < planes.GetSize() && !known; ++i)
                    known = planes[i].face == face;
                if (known)
                    return;
                planes.Add(my_face_plane::Get(face));
                face->GetPolyEdges(sides);
                for (unsigned long i = 0; i < sides.GetSize(); ++i)
                    Keep(sides[i]);
                if (!gkpoly_CornersOnOneLine(face))
                    shaped.Add(face);
            });
        }
    }

    // Whether the snap laid a face at the ends flat onto a line. A snap goes
    // up to the vertex tolerances, which on a large model can exceed the
    // small faces' heights: such a face has no plane, so gluing at it cannot
    // give a sound model and the pair is passed over instead.
    int Flattened() const
    {
        int moved = 0;
        for (int k = 0; k < 2; ++k)
            if (vertex[k] && (vertex[k]->GetPoint() - point[k]).LengthSquared() != 0.0)
                moved = 1;
        if (!moved)
            return 0;
        for (unsigned long i = 0; i < shaped.GetSize(); ++i)
            if (gkpoly_CornersOnOneLine(shaped[i]))
                return 1;
        return 0;
    }

    // A face turned over after the snap has a plane fitted afresh for its
    // new side; the one saved before would face the wrong way.
    void Forget(GkPolyFace* face)
    {
        for (unsigned long i = planes.GetSize(); i-- > 0;)
            if (planes[i].face == face)
                planes.RemoveAt(i, 1);
    }

    void Keep(GkPolyEdge* x)
    {
        if (!x)
            return;
        edges.Add(x);
        tolerances.Add(x->GetTolerance());
    }

    // 0 when the ends are back, else the status of a failed vertex update.
    long Restore()
    {
        int moved = 0;
        for (int k = 0; k < 2; ++k) {
            if (!vertex[k] || (vertex[k]->GetPoint() - point[k]).LengthSquared() == 0.0)
                continue;
            moved = 1;
            vertex[k]->SetPoint(point[k]);
            long status = vertex[k]->UpdateMovedVertex(0, 0);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
        if (moved) {
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                edges[i]->SetTolerance(tolerances[i]);
            for (int k = 0; k < 2; ++k)
                if (vertex[k])
                    vertex[k]->SetTolerance(vertexTolerance[k]);
            for (unsigned long i = 0; i < planes.GetSize(); ++i)
                my_face_plane::Put(planes[i]);
        }
        return 0;
    }
};

// Whether two vertices lie on one face. Merging them would pinch that face
// onto one vertex twice, so the sewing leaves such a pair apart; an edge
// between them is the simplest case.
int my_share_face(GkPolyVertex* v, GkPolyVertex* w)
{
    if (!v || !w || v == w)
        return 0;
    GkPolyEdge* firstV = v->GetFirstPolyEdge();
    GkPolyEdge* firstW = w->GetFirstPolyEdge();
    unsigned long guard = 0;
    for (GkPolyEdge* x = firstV; x;) {
        if (GkPolyFace* face = x->GetPolyFace()) {
            for (GkPolyEdge* y = firstW; y;) {
                if (y->GetPolyFace() == face)
                    return 1;
                y = y->GetNextEdgeAtV();
                if (y == firstW || ++guard > 100000000UL)
                    break;
            }
        }
        x = x->GetNextEdgeAtV();
        if (x == firstV || ++guard > 100000000UL)
            break;
    }
    return 0;
}

// Whether moving a vertex to a point would lay one of its faces, not flat
// now, flat onto a line (see my_SavedEnds::Flattened). A collapse moves the
// far end of an edge onto its near end (given as kept): the triangles on
// that edge lose it and go, so they do not count.
int my_move_flattens(GkPolyVertex* v, const GkVector3d& to, GkPolyVertex* kept = nullptr)
{
    GkPolyFace* buffer[32];
    GkTA<GkPolyFace*> shaped(32, buffer, 0);
    shaped.SetContext(v->GetContext());
    my_for_edges_at(v, [&shaped, kept](GkPolyEdge* x) {
        GkPolyFace* face = x->GetPolyFace();
        unsigned long at = 0;
        if (!face || shaped.FindElement(face, at))
            return;
        GkPolyEdge* arriving = x->GetCWPolyEdge();
        if (kept && (x->GetEndVertex() == kept || (arriving && arriving->GetStartVertex() == kept))) {
            GkPolyEdge* sideBuffer[4];
            GkTA<GkPolyEdge*> sides(4, sideBuffer, 0);
            sides.SetContext(face->GetContext());
            face->GetPolyEdges(sides);
            if (sides.GetSize() <= 3)
                return;
        }
        if (!gkpoly_CornersOnOneLine(face))
            shaped.Add(face);
    });
    const GkVector3d from = v->GetPoint();
    v->SetPoint(to);
    int flattens = 0;
    for (unsigned long i = 0; i < shaped.GetSize() && !flattens; ++i)
        flattens = gkpoly_CornersOnOneLine(shaped[i]);
    v->SetPoint(from);
    return flattens;
}

// Sewing moves corners: the ends of an edge snapped onto a coincident one,
// an open vertex merged into another, the far end of a collapsed short edge
// (and a split adds one). A move goes up to the tolerances, as much across
// the faces' planes as along them, and the refit of a moved vertex passes
// over short edges of many-sided faces. So the planes stay where they were
// before the move (pinned first, so that a centre taken later does not shift
// the other corners), and after a glue, merge or collapse the tolerances at
// a moved corner that no longer cover its distance from a plane widen, with
// the margin a moved vertex gets; nothing narrows.
void my_pin_planes(GkPolyVertex* v)
{
    if (!v)
        return;
    my_for_edges_at(v, [](GkPolyEdge* x) {
        if (GkPolyFace* face = x->GetPolyFace()) {
            face->GetNormal(0, 0);
            face->GetPoint(0);
        }
    });
}

void my_cover_corner(GkPolyVertex* v)
{
    if (!v)
        return;
    my_for_edges_at(v, [v](GkPolyEdge* x) {
        GkPolyFace* face = x->GetPolyFace();
        if (face && !face->IsDegenerate(0)) {
            const double deviation = v->GetFaceDeviation(face);
            // The corner's two edges in this face: the one leaving it
            // and the one arriving.
            GkPolyEdge* at[2] = {x, x->GetCWPolyEdge()};
            for (GkPolyEdge* e : at)
                if (e && e->GetTolerance() < deviation)
                    e->SetTolerance(1.3 * deviation);
            if (v->GetTolerance() < deviation)
                v->SetTolerance(1.3 * deviation);
        }
    });
}

void my_pin_ends(GkPolyEdge* e)
{
    my_pin_planes(e->GetStartVertex());
    my_pin_planes(e->GetEndVertex());
}

void my_cover_ends(GkPolyEdge* e)
{
    my_cover_corner(e->GetStartVertex());
    my_cover_corner(e->GetEndVertex());
}

// Whether gluing two coincident edges would merge two vertices of one face,
// as folding the two sides of a thin spike onto each other does.
int my_glue_pinches(GkPolyEdge* e, GkPolyEdge* c, GkOrTy orientation)
{
    GkPolyVertex* ce[2] = {c->GetStartVertex(), c->GetEndVertex()};
    if (orientation != 1)
        std::swap(ce[0], ce[1]);
    return my_share_face(e->GetStartVertex(), ce[0]) || my_share_face(e->GetEndVertex(), ce[1]);
}

// The pair test of the gluing passes: 1 glued, 0 passed over, else a status.
long my_try_glue(my_SewState& state, GkPolyEdge* e, GkPolyEdge* c, int requireOpposite, int refuseSame)
{
    my_pin_ends(e);
    // Two edges on the same two vertices are coincident without a snap:
    // nothing moves, so there is nothing to put back nor to find flattened.
    // Inside a tessellated face that is every pair, and saving the ends
    // round both corners for each was most of the sewing's cost.
    GkPolyVertex* const A0 = e->GetStartVertex();
    GkPolyVertex* const A1 = e->GetEndVertex();
    GkPolyVertex* const B0 = c->GetStartVertex();
    GkPolyVertex* const B1 = c->GetEndVertex();
    const bool shared = A0 && A1 && ((A0 == B1 && A1 == B0) || (A0 == B0 && A1 == B1));
    std::optional<my_SavedEnds> saved;
    if (!shared)
        saved.emplace(e);
    auto restore = [&saved]() -> long { return saved ? saved->Restore() : 0; };
    GkOrTy orientation = (GkOrTy)0;
    long coincident = e->IsCoincidentWith(state.tolerance, c, orientation, nullptr);
    if (coincident == 0)
        return 0;
    if (coincident != 1)
        return coincident;
    if (requireOpposite && orientation != 2)
        return restore();
    if (refuseSame && orientation == 1)
        return restore();
    if (state.skipDegenerate && (my_face_degenerate(e) || my_face_degenerate(c)))
        return restore();
    if (saved && saved->Flattened())
        return restore();
    if (!my_opening_ok(e, c, state.minAngle) || my_glue_pinches(e, c, orientation))
        return restore();
    long status = state.brep->GlueEdges(e, c, orientation, *state.scratch, nullptr);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    my_cover_ends(e);
    ++*state.glued;
    return 1;
}

int my_finite_box(const GkExtent3d& box)
{
    return std::isfinite(box.m_vMin.x) && std::isfinite(box.m_vMin.y) && std::isfinite(box.m_vMin.z) &&
           std::isfinite(box.m_vMax.x) && std::isfinite(box.m_vMax.y) && std::isfinite(box.m_vMax.z);
}

// The boxes round the edges' midpoints, filed by cells of a uniform grid a
// few tolerances wide: a midpoint box meets the boxes in the cells it
// covers, so a search reads a handful of entries where a tree of a large
// mesh walked a hundred nodes. Boxes wider than a few cells are kept apart
// and read by every search. A search gives every box meeting the one asked
// (closed boxes), in the order they were filed.
class my_MidpointGrid {
public:
    my_MidpointGrid(double cell, const GkVector3d& origin, unsigned long expected)
        : m_cell(cell), m_origin(origin)
    {
        std::size_t size = 1024;
        while (size < expected)
            size *= 2;
        m_slots.assign(size, Slot());
    }

    void Add(const GkExtent3d& box, GkPolyEdge* edge)
    {
        const unsigned long index = (unsigned long)m_edges.size();
        m_edges.push_back(edge);
        m_boxes.push_back(box);
        m_seen.push_back(0);
        std::int64_t lo[3], hi[3];
        if (!Range(box, lo, hi)) {
            m_wide.push_back(index);
            return;
        }
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    Slot& slot = Place(x, y, z);
                    m_links.push_back(Link{index, slot.head});
                    slot.head = (long)m_links.size() - 1;
                }
    }

    void Find(const GkExtent3d& box, std::vector<GkPolyEdge*>& found)
    {
        found.clear();
        m_hits.clear();
        ++m_stamp;
        auto take = [&](unsigned long index) {
            if (m_seen[index] == m_stamp || m_boxes[index].AreDisjoint(box))
                return;
            m_seen[index] = m_stamp;
            m_hits.push_back(index);
        };
        for (unsigned long index : m_wide)
            take(index);
        std::int64_t lo[3], hi[3];
        if (Range(box, lo, hi)) {
            for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
                for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                    for (std::int64_t z = lo[2]; z <= hi[2]; ++z)
                        if (const Slot* slot = Lookup(x, y, z))
                            for (long link = slot->head; link >= 0; link = m_links[(std::size_t)link].next)
                                take(m_links[(std::size_t)link].entry);
        } else {
            for (unsigned long index = 0; index < m_edges.size(); ++index)
                take(index);
        }
        std::sort(m_hits.begin(), m_hits.end());
        for (unsigned long index : m_hits)
            found.push_back(m_edges[index]);
    }

private:
    struct Slot {
        std::int64_t x = 0, y = 0, z = 0;
        long head = -1; // -1: the slot is free
    };
    struct Link {
        unsigned long entry;
        long next;
    };

    std::size_t Home(std::int64_t x, std::int64_t y, std::int64_t z) const
    {
        std::uint64_t h = (std::uint64_t)x * 0x9E3779B97F4A7C15ull;
        h ^= (std::uint64_t)y * 0xC2B2AE3D27D4EB4Full;
        h ^= (std::uint64_t)z * 0x165667B19E3779F9ull;
        h ^= h >> 29;
        return (std::size_t)h & (m_slots.size() - 1);
    }
    const Slot* Lookup(std::int64_t x, std::int64_t y, std::int64_t z) const
    {
        for (std::size_t i = Home(x, y, z);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (slot.head < 0)
                return nullptr;
            if (slot.x == x && slot.y == y && slot.z == z)
                return &slot;
        }
    }
    Slot& Place(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        if (2 * (m_used + 1) > m_slots.size())
            Grow();
        for (std::size_t i = Home(x, y, z);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.head < 0) {
                ++m_used;
                slot.x = x;
                slot.y = y;
                slot.z = z;
                return slot;
            }
            if (slot.x == x && slot.y == y && slot.z == z)
                return slot;
        }
    }
    void Grow()
    {
        std::vector<Slot> old(2 * m_slots.size(), Slot());
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.head < 0)
                continue;
            for (std::size_t i = Home(slot.x, slot.y, slot.z);; i = (i + 1) & (m_slots.size() - 1))
                if (m_slots[i].head < 0) {
                    m_slots[i] = slot;
                    break;
                }
        }
    }

    // The cells a box covers, each way; 0 for a box wider than a few cells
    // (or too far out for a cell index).
    int Range(const GkExtent3d& box, std::int64_t* lo, std::int64_t* hi) const
    {
        const double mins[3] = {box.m_vMin.x - m_origin.x, box.m_vMin.y - m_origin.y, box.m_vMin.z - m_origin.z};
        const double maxs[3] = {box.m_vMax.x - m_origin.x, box.m_vMax.y - m_origin.y, box.m_vMax.z - m_origin.z};
        for (int k = 0; k < 3; ++k) {
            const double a = std::floor(mins[k] / m_cell);
            const double b = std::floor(maxs[k] / m_cell);
            if (!(a > -1e15 && b < 1e15) || b - a > 3.0)
                return 0;
            lo[k] = (std::int64_t)a;
            hi[k] = (std::int64_t)b;
        }
        return 1;
    }

    double m_cell;
    GkVector3d m_origin;
    std::vector<GkPolyEdge*> m_edges;
    std::vector<GkExtent3d> m_boxes;
    std::vector<unsigned long> m_seen;
    std::vector<unsigned long> m_hits;
    std::vector<unsigned long> m_wide;
    std::vector<Link> m_links;
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    unsigned long m_stamp = 0;
};

GkExtent3d my_edge_box(GkPolyEdge* e, double grow)
{
    GkExtent3d box(e->GetStartPoint());
    box.AddPoint3d(e->GetEndPoint());
    box.ExpandAbsolute(grow);
    return box;
}

// The overlap of two segments at the sum of their tolerances: 1 with two
// points, 0 without, else a status.
long my_overlap(GkPolyEdge* e, GkPolyEdge* c, GkVector3d* points)
{
    unsigned long count = 0;
    GkStatus status = gkgu_SegmentSegmentIntersect(e->GetStartPoint(), e->GetEndPoint(), c->GetStartPoint(),
                                                   c->GetEndPoint(), e->GetTolerance() + c->GetTolerance(), count,
                                                   points);
    if (status != 1000)
        return 0;
    return count >= 2 ? 1 : 0;
}

// The T-junction partner of an edge among the tree's candidates: the open
// edge overlapping it whose overlap points lie nearest to both (the first of
// equals). The sewing form passes over candidates in the edge's own face,
// degenerate ones on request, and segment pairs whose intersection fails;
// the oriented form returns such a failure.
long my_best_overlap(GkPolyEdge* e, const GkTA<GkObject*>& found, double minAngle, int sewForm,
                     int skipDegenerate, GkPolyEdge*& partner)
{
    partner = nullptr;
    double best = 1e20;
    GkVector3d points[2];
    long status = 1000;
    for (unsigned long k = 0; k < found.GetSize(); ++k) {
        if (!found[k] || !found[k]->IsKindOf(GK_TYPE_POLY_EDGE))
            continue;
        GkPolyEdge* c = static_cast<GkPolyEdge*>(found[k]);
        if (c == e || !c->IsLamina() || (sewForm && c->GetPolyFace() == e->GetPolyFace()))
            continue;
        if (skipDegenerate && my_face_degenerate(c))
            continue;
        if (!my_opening_ok(e, c, minAngle))
            continue;
        unsigned long count = 0;
        GkStatus s = gkgu_SegmentSegmentIntersect(e->GetStartPoint(), e->GetEndPoint(), c->GetStartPoint(),
                                                  c->GetEndPoint(), e->GetTolerance() + c->GetTolerance(), count,
                                                  points);
        if (s != 1000 && !sewForm) {
            GK_POLY_REPORT(s);
            return s;
        }
        if (s != 1000 || count < 2)
            continue;
        double worst = 0.0;
        for (int p = 0; p < 2; ++p) {
            double t = 0.0, d1 = 0.0, d2 = 0.0;
            if ((status = e->DropPoint(points[p], t, d1)) != 1000 ||
                (status = c->DropPoint(points[p], t, d2)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            worst = std::max(worst, std::max(d1, d2));
        }
        if (worst < best) {
            best = worst;
            partner = c;
        }
    }
    return 1000;
}

// Deletes a face. An edge of it may share a radial ring with two edges that
// run the same way; with it gone those two would stand as one manifold edge
// whose sides run alike, which no sound model holds, so they are parted into
// two lamina edges.
long my_delete_face(GkPolyBrep* brep, GkPolyFace* face)
{
    const GkContext* context = brep->GetContext();
    GkTA<GkPolyEdge*> edges(0, nullptr, 0), ring(0, nullptr, 0), partners(0, nullptr, 0);
    edges.SetContext(context);
    ring.SetContext(context);
    partners.SetContext(context);
    face->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        edges[i]->GetAllRadials(ring);
        for (unsigned long k = 1; k < ring.GetSize(); ++k)
            if (ring[k]->GetPolyFace() != face)
                partners.AddUnique(ring[k]);
    }
    long status = brep->DeletePolyFace(face);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < partners.GetSize(); ++i) {
        GkPolyEdge* p = partners[i];
        GkPolyEdge* r = p->GetRadial();
        if (r && r != p && r->GetRadial() == p && r->GetStartVertex() == p->GetStartVertex())
            p->MakeLamina();
    }
    return 1000;
}

// Triangulates a face that received a vertex. The triangulation first
// squeezes the face's edges shorter than its tolerance, and a squeeze takes
// the whole radial ring, so a neighbouring triangle on such an edge is left
// with two edges; and the squeeze moves a corner, which can lay a face round
// it flat onto a line. Such faces are listed, to go once the pass no longer
// holds their edges, as after the collapse of a short edge. So are the
// triangles the face is cut into that lie flat on a line: a received vertex
// a hair off the line through two far corners gives a sliver without a
// plane.
long my_triangulate(GkPolyFace* face, GkTA<GkPolyFace*>& leftovers)
{
    const GkContext* context = face->GetContext();
    GkTA<GkPolyEdge*> edges(0, nullptr, 0), ring(0, nullptr, 0);
    edges.SetContext(context);
    ring.SetContext(context);
    GkTA<GkPolyFace*> neighbours(0, nullptr, 0), made(0, nullptr, 0);
    neighbours.SetContext(context);
    made.SetContext(context);
    face->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        edges[i]->GetAllRadials(ring);
        for (unsigned long k = 1; k < ring.GetSize(); ++k)
            if (GkPolyFace* other = ring[k]->GetPolyFace())
                if (other != face)
                    neighbours.AddUnique(other);
        my_for_edges_at(edges[i]->GetStartVertex(), [face, &neighbours](GkPolyEdge* x) {
            GkPolyFace* other = x->GetPolyFace();
            if (other && other != face)
                neighbours.AddUnique(other);
        });
    }
    // Only faces the squeezes laid flat count, not those flat before.
    GkTA<GkPolyFace*> flat(0, nullptr, 0);
    flat.SetContext(context);
    for (unsigned long i = 0; i < neighbours.GetSize(); ++i)
        if (gkpoly_CornersOnOneLine(neighbours[i]))
            flat.Add(neighbours[i]);
    const int flatBefore = gkpoly_CornersOnOneLine(face);
    long status = face->TriangulatePlanar(made);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (!flatBefore) {
        made.Add(face);
        for (unsigned long i = 0; i < made.GetSize(); ++i)
            if (gkpoly_CornersOnOneLine(made[i]))
                leftovers.AddUnique(made[i]);
    }
    for (unsigned long i = 0; i < neighbours.GetSize(); ++i) {
        neighbours[i]->GetPolyEdges(edges);
        unsigned long at = 0;
        if (edges.GetSize() <= 2 || (!flat.FindElement(neighbours[i], at) && gkpoly_CornersOnOneLine(neighbours[i])))
            leftovers.AddUnique(neighbours[i]);
    }
    return 1000;
}

// Triangulates the faces that received a vertex, then deletes the faces the
// triangulations left with two edges or fewer.
long my_triangulate_split_faces(GkPolyBrep* brep, GkTA<GkPolyFace*>& splitFaces)
{
    GkTA<GkPolyFace*> leftovers(0, nullptr, 0);
    leftovers.SetContext(brep->GetContext());
    for (unsigned long i = 0; i < splitFaces.GetSize(); ++i) {
        long status = my_triangulate(splitFaces[i], leftovers);
        if (status != 1000)
            return status;
    }
    splitFaces.ReSet();
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(brep->GetContext());
    for (unsigned long i = 0; i < leftovers.GetSize(); ++i) {
        leftovers[i]->GetPolyEdges(edges);
        if (edges.GetSize() > 2 && !gkpoly_CornersOnOneLine(leftovers[i]))
            continue;
        long status = my_delete_face(brep, leftovers[i]);
        if (status != 1000)
            return status;
    }
    return 1000;
}

// Splits the edge at the feet of the overlap points that lie inside it.
long my_split_at(GkPolyEdge* edge, const GkVector3d* points, int triangulate, GkTree* tree,
                 GkTA<GkPolyEdge*>& work, int& split, GkTA<GkPolyFace*>& splitFaces)
{
    for (int k = 0; k < 2; ++k) {
        double t = 0.0, distance = 0.0;
        long status = edge->DropPoint(points[k], t, distance);
        GkVector3d foot;
        if (status == 1000)
            status = edge->EvaluatePoint(t, foot);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        const double tol = edge->GetTolerance();
        if ((foot - edge->GetStartPoint()).Length() <= tol || (foot - edge->GetEndPoint()).Length() <= tol)
            continue;
        GkPolyFace* face = edge->GetPolyFace();
        if (!face) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        GkPolyEdge* newEdge = nullptr;
        GkPolyVertex* vertex = nullptr;
        my_pin_ends(edge);
        if ((status = face->MakeVertexSplitPolyEdge(edge, foot, newEdge, vertex)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        split = 1;
        if ((status = tree->AddToSpatialTree(my_edge_box(newEdge, 0.0), newEdge, 0)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        work.Add(newEdge);
        // The face is triangulated once the pass is through its lists: the
        // triangulation deletes the short edges it squeezes, which the work
        // list and the tree still hold.
        if (triangulate && newEdge->GetPolyFace())
            splitFaces.AddUnique(newEdge->GetPolyFace());
    }
    return 1000;
}

// Collapses the listed edges shorter than the tolerance onto their start
// vertices, gluing first the other edges between the same two vertices. The
// sewing form leaves one-edge loops alone, removes edges from a vertex to
// itself and deletes the faces it left with two edges or fewer.
long my_collapse_short_edges(GkPolyBrep* brep, GkTA<GkPolyEdge*>& edges, double tolerance, int sewForm,
                             int* changed = nullptr)
{
    if (changed)
        *changed = 0;
    const GkContext* context = brep->GetContext();
    long status = 1000;
    GkTA<GkPolyEdge*> scratch(0, nullptr, 0), ring(0, nullptr, 0), between(0, nullptr, 0);
    scratch.SetContext(context);
    ring.SetContext(context);
    between.SetContext(context);
    GkTA<GkPolyFace*> touched(0, nullptr, 0);
    touched.SetContext(context);
    // Where each listed edge sits, so that deleted edges are nulled at once;
    // made with the first edge that goes (most models have none).
    std::vector<std::pair<GkPolyEdge*, unsigned long>> index;
    auto nullify = [&](GkPolyEdge* dead) {
        if (index.empty() && edges.GetSize() > 0) {
            index.reserve(edges.GetSize());
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                index.emplace_back(edges[i], i);
            std::sort(index.begin(), index.end());
        }
        auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(dead, 0UL));
        if (it != index.end() && it->first == dead)
            edges[it->second] = nullptr;
    };
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        if (!e)
            continue;
        if ((e->GetEndPoint() - e->GetStartPoint()).Length() >= tolerance)
            continue;
        GkPolyLoop* loop = e->GetPolyLoop();
        if (!loop || (sewForm && loop->GetSize() <= 1))
            continue;
        touched.AddUnique(e->GetPolyFace());
        if (changed)
            *changed = 1;
        e->GetAllRadials(ring);
        GkPolyVertex* S = e->GetStartVertex();
        GkPolyVertex* T = e->GetEndVertex();
        // A collapse that lays another face at the far end flat is left
        // undone: the edge stays, short but sound.
        if (S && T && S != T && my_move_flattens(T, S->GetPoint(), S))
            continue;
        if ((status = S->FindPolyEdgesBetween(T, between)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (sewForm && S == T) {
            for (unsigned long k = 0; k < between.GetSize(); ++k) {
                GkPolyEdge* d = between[k];
                S->RemovePolyEdge(d);
                nullify(d);
                if (d->GetOwner())
                    d->GetOwner()->Remove(d);
                d->MakeLamina();
                GkPolyEdge::operator delete(d, brep);
            }
            continue;
        }
        for (unsigned long k = 0; k < between.GetSize(); ++k) {
            GkPolyEdge* d = between[k];
            // A glue joins whole radial rings, so an earlier one may already
            // have brought this edge into E's ring.
            e->GetAllRadials(ring);
            unsigned long found = 0;
            if (ring.FindElement(d, found))
                continue;
            touched.AddUnique(d->GetPolyFace());
            if (d->GetStartVertex() == S && d->GetPolyFace())
                d->GetPolyFace()->ReverseOrientation();
            // Only an edge that now runs back from T to S is glued: anything
            // else would merge S with T inside the glue.
            if (d->GetStartVertex() != T || d->GetEndVertex() != S)
                continue;
            if ((status = brep->GlueEdges(e, d, (GkOrTy)2, scratch, nullptr)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
        // The squeeze deletes E's whole ring as it stands now, which holds
        // the partners of every glued edge too, not just the glued edges;
        // each of their faces loses an edge and is looked at afterwards.
        e->GetAllRadials(ring);
        for (unsigned long k = 0; k < ring.GetSize(); ++k) {
            nullify(ring[k]);
            touched.AddUnique(ring[k]->GetPolyFace());
        }
        my_pin_ends(e);
        if ((status = brep->SqueezeEdge(e, S, 1)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        my_cover_corner(S);
    }
    for (unsigned long i = 0; i < touched.GetSize(); ++i) {
        GkPolyFace* face = touched[i];
        if (!face)
            continue;
        GkTA<GkPolyEdge*> faceEdges(0, nullptr, 0);
        faceEdges.SetContext(context);
        face->GetPolyEdges(faceEdges);
        if (faceEdges.GetSize() > 2)
            continue;
        if ((status = my_delete_face(brep, face)) != 1000)
            return status;
    }
    return 1000;
}

} // namespace

namespace {

// What IsCoincidentWith answers for an edge from start to end and one
// running back from end to start, when both points are finite: each end
// meets itself, so nothing is snapped and no fold can match; the pair is
// coincident in opposite directions (1) exactly when the ends lie apart and
// each end's tolerance has a positive square, and is never taken otherwise
// (0: ends at one point meet as a pair in the same direction or not at all).
// -1 leaves the answer to the full test.
int my_runs_back_coincident(const GkPolyVertex* start, const GkPolyVertex* end)
{
    const GkVector3d a = start->GetPoint(), b = end->GetPoint();
    if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x) &&
          std::isfinite(b.y) && std::isfinite(b.z)))
        return -1;
    if (!((a - b).LengthSquared() > 0.0))
        return 0;
    const double t1 = std::fmax(start->GetTolerance(), start->GetTolerance());
    const double t2 = std::fmax(end->GetTolerance(), end->GetTolerance());
    return 0.0 < t1 * t1 && 0.0 < t2 * t2 ? 1 : 0;
}

} // namespace

long gkpoly_GlueRunningBack(GkPolyBrep* brep, GkPolyEdge* e, double tolerance, GkTA<GkPolyEdge*>& scratch,
                             unsigned long& glued, long (*join)(GkPolyEdge*, GkPolyEdge*, void*), void* where)
{
    if (!brep || !e || !e->IsLamina())
        return 1000;
    GkPolyVertex* const start = e->GetStartVertex();
    GkPolyVertex* const end = my_end_vertex(e);
    if (!start || !end || start == end)
        return 1000;
    // The candidates first: a glue relinks the ring being walked. Most
    // sides round a vertex of a growing mesh are glued already: the open
    // test, a single read, goes before the end's lookup.
    // A vertex of a mesh has a handful of sides: they are kept on the stack,
    // any beyond in a list made only then.
    GkPolyEdge* near[16];
    unsigned long count = 0;
    std::vector<GkPolyEdge*> far;
    my_for_edges_at(end, [&near, &count, &far, e, start](GkPolyEdge* c) {
        if (c != e && c->IsLamina() && my_end_vertex(c) == start) {
            if (count < 16)
                near[count] = c;
            else
                far.push_back(c);
            ++count;
        }
    });
    // The pair test of my_try_glue for two edges on the same two vertices:
    // nothing is snapped, and no pinch can arise. The planes it pins and the
    // tolerances it widens at the corners are those of faces whose corners
    // stay where they are, and a corner lies in its triangle's plane to
    // rounding, far inside any tolerance the coincidence test accepts.
    for (unsigned long i = 0; i < count; ++i) {
        GkPolyEdge* c = i < 16 ? near[i] : far[i - 16];
        if (!c->IsLamina())
            continue;
        GkOrTy orientation = (GkOrTy)0;
        int coincident = e->GetStartVertex() == start && my_end_vertex(e) == end && c->GetStartVertex() == end &&
                                 my_end_vertex(c) == start
                             ? my_runs_back_coincident(start, end)
                             : -1;
        if (coincident < 0)
            coincident = e->IsCoincidentWith(tolerance, c, orientation, nullptr);
        else
            orientation = (GkOrTy)2;
        if (coincident != 1 || orientation != 2 || !my_opening_ok(e, c, 1e-12))
            continue;
        long status = join ? join(e, c, where) : brep->GlueEdges(e, c, orientation, scratch, nullptr);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        ++glued;
    }
    return 1000;
}

long GkPolyBrep::Sew(double tolerance, int laminaOnly, int splitTJunctions, int closeVertexPairsFirst,
                     unsigned long& gluedCount, unsigned long& openCount, int triangulateSplitFaces,
                     int skipDegenerateFaces, double* minAngleDegrees)
{
    const double minAngle = minAngleDegrees ? *minAngleDegrees * 3.141592653589793 / 180.0 : 1e-12;
    my_EditGuard edit(this);
    gluedCount = 0;
    openCount = 0;
    GkExtent3d box;
    long status = CalculateBoundingBox(box);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    // Vertices moved onto their partners stay inside a slightly larger box.
    box.ExpandAbsolute(tolerance + 1e-9);
    const GkContext* context = GetContext();
    GkTA<GkPolyEdge*> edges(0, nullptr, 0), scratch(0, nullptr, 0), ring(0, nullptr, 0), between(0, nullptr, 0);
    edges.SetContext(context);
    scratch.SetContext(context);
    ring.SetContext(context);
    between.SetContext(context);
    GetPolyEdges(edges);
    const unsigned long N = edges.GetSize();
    my_SewState state{this, tolerance, minAngle, skipDegenerateFaces, &gluedCount, &scratch};

    // Pass 1: lamina pairs that already share both vertices.
    if (closeVertexPairsFirst) {
        int open = 0;
        GkTA<GkPolyEdge*> starting(0, nullptr, 0);
        starting.SetContext(context);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyEdge* e = edges[i];
            if (!e->IsLamina())
                continue;
            GkPolyVertex* end = e->GetEndVertex();
            if (end) {
                end->GetStartingPolyEdges(starting);
                for (unsigned long k = 0; k < starting.GetSize(); ++k) {
                    GkPolyEdge* c = starting[k];
                    if (c == e || c->GetEndVertex() != e->GetStartVertex() || !c->IsLamina())
                        continue;
                    long glued = my_try_glue(state, e, c, 1, 0);
                    if (glued == 1)
                        break;
                    if (glued != 0)
                        return glued;
                }
            }
            if (e->IsLamina())
                open = 1;
        }
        if (!open)
            return 1000;
    }

    // Pass 2: edges shorter than the tolerance.
    int collapsed = 0;
    if ((status = my_collapse_short_edges(this, edges, tolerance, 1, &collapsed)) != 1000)
        return status;

    // Pass 3: coincident edges, each tested against the edges before it.
    {
        // Passes 1 and 2 that changed nothing left the model, and so the
        // list and its order, as they were.
        if (collapsed || gluedCount > 0)
            GetPolyEdges(edges);
        // Cells a few tolerances wide, so that a midpoint box covers one or
        // two each way; no wider than a hundredth of the model while the
        // usual box still fits (an edge of an outlying tolerance is read by
        // every search instead of coarsening the grid for all); and wide
        // enough to index every box of the model.
        std::vector<double> tolerances;
        tolerances.reserve(edges.GetSize());
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (!laminaOnly || edges[i]->IsLamina())
                tolerances.push_back(edges[i]->GetTolerance());
        double largest = 0.0, middle = 0.0;
        if (!tolerances.empty()) {
            for (double t : tolerances)
                largest = std::fmax(largest, t);
            std::nth_element(tolerances.begin(), tolerances.begin() + (long)(tolerances.size() / 2),
                             tolerances.end());
            middle = tolerances[tolerances.size() / 2];
        }
        const double extent = box.GetSize().GetMaxDimension();
        double cell = std::fmax(std::fmin(4.0 * largest, extent / 100.0), 4.0 * middle);
        if (!(cell >= 1e-12 * extent) || !(cell > 0.0))
            cell = extent > 0.0 ? 1e-12 * extent : 1e-9;
        my_MidpointGrid grid(cell, box.m_vMin, (unsigned long)tolerances.size());
        std::vector<GkPolyEdge*> found;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyEdge* e = edges[i];
            if (laminaOnly && !e->IsLamina())
                continue;
            GkVector3d mid;
            if ((status = e->EvaluatePoint(0.5, mid)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            GkExtent3d ebox(mid);
            ebox.ExpandAbsolute(e->GetTolerance());
            if (!my_finite_box(ebox)) {
                GK_POLY_REPORT(1007);
                return 1007;
            }
            grid.Find(ebox, found);
            for (GkPolyEdge* c : found) {
                if (c == e || (laminaOnly && !c->IsLamina()))
                    continue;
                long glued = my_try_glue(state, e, c, 0, laminaOnly);
                if (glued != 0 && glued != 1)
                    return glued;
            }
            grid.Add(ebox, e);
        }
    }

    // Pass 4: T-junctions, until an iteration splits nothing.
    if (splitTJunctions) {
        GetPolyEdges(edges);
        // A runaway of splits stops with a report rather than looping on.
        const unsigned long limit = 20 * (edges.GetSize() ? edges.GetSize() : 1);
        unsigned long processed = 0;
        for (int split = 1; split;) {
            split = 0;
            my_TreeOwner owner;
            owner.tree = my_make_tree(this, box, N);
            if (!owner.tree) {
                GK_POLY_REPORT(1006);
                return 1006;
            }
            GkTA<GkPolyEdge*> work(0, nullptr, 0);
            work.SetContext(context);
            GetPolyEdges(work);
            GkTA<GkPolyFace*> splitFaces(0, nullptr, 0);
            splitFaces.SetContext(context);
            for (unsigned long i = 0; i < work.GetSize(); ++i) {
                GkPolyEdge* e = work[i];
                if (laminaOnly && !e->IsLamina())
                    continue;
                if ((status = owner.tree->AddToSpatialTree(my_edge_box(e, e->GetTolerance()), e, 0)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
            }
            GkTA<GkObject*> found(0, nullptr, 0);
            found.SetContext(context);
            for (unsigned long i = 0; i < work.GetSize(); ++i) {
                if (++processed > limit) {
                    GK_POLY_REPORT_TEXT(1024, "Sewing stopped - Too many edge splits");
                    return 1024;
                }
                GkPolyEdge* e = work[i];
                if (laminaOnly && !e->IsLamina())
                    continue;
                if (skipDegenerateFaces && my_face_degenerate(e))
                    continue;
                found.ReSet();
                if ((status = owner.tree->GetObjectsInBox(my_edge_box(e, e->GetTolerance()), found)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                GkPolyEdge* partner = nullptr;
                GkVector3d points[2];
                if ((status = my_best_overlap(e, found, minAngle, 1, skipDegenerateFaces, partner)) != 1000)
                    return status;
                if (!partner || my_overlap(e, partner, points) != 1)
                    continue;
                if ((status = my_split_at(e, points, triangulateSplitFaces, owner.tree, work, split, splitFaces)) !=
                    1000)
                    return status;
                if ((status = my_split_at(partner, points, triangulateSplitFaces, owner.tree, work, split,
                                          splitFaces)) != 1000)
                    return status;
            }
            if ((status = my_triangulate_split_faces(this, splitFaces)) != 1000)
                return status;
            if (split) {
                unsigned long nestedGlued = 0, nestedOpen = 0;
                status = Sew(tolerance, laminaOnly, 0, 0, nestedGlued, nestedOpen, 0, 0, nullptr);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                gluedCount += nestedGlued;
            }
        }
    }

    // Pass 5: open vertices closer than the tolerance.
    {
        GetPolyEdges(edges);
        if (GkPolyFace* any = GetFirstPolyFace())
            any->NewMark();
        GkTA<GkPolyVertex*> open(0, nullptr, 0);
        open.SetContext(context);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyEdge* e = edges[i];
            if (!e->IsLamina())
                continue;
            ++openCount;
            GkPolyVertex* ends[2] = {e->GetStartVertex(), e->GetEndVertex()};
            for (GkPolyVertex* v : ends) {
                if (v && !v->IsMarked()) {
                    v->Mark();
                    open.Add(v);
                }
            }
        }
        if (openCount > 1) {
            my_TreeOwner owner;
            owner.tree = my_make_tree(this, box, openCount);
            if (!owner.tree) {
                GK_POLY_REPORT(1006);
                return 1006;
            }
            GkTA<GkObject*> found(0, nullptr, 0);
            found.SetContext(context);
            for (unsigned long i = 0; i < open.GetSize(); ++i) {
                GkPolyVertex* v = open[i];
                GkExtent3d vbox(v->GetPoint());
                vbox.ExpandAbsolute(v->GetTolerance() + tolerance);
                found.ReSet();
                if ((status = owner.tree->GetObjectsInBox(vbox, found)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                GkPolyVertex* partner = nullptr;
                for (unsigned long k = 0; k < found.GetSize() && !partner; ++k) {
                    if (!found[k] || !found[k]->IsKindOf(GK_TYPE_POLY_VERTEX))
                        continue;
                    GkPolyVertex* w = static_cast<GkPolyVertex*>(found[k]);
                    if (w == v || !((w->GetPoint() - v->GetPoint()).Length() < tolerance))
                        continue;
                    // Merging the two ends of one edge would fold it onto a
                    // single vertex inside its loop.
                    GkPolyEdge* between = nullptr;
                    if ((status = v->FindPolyEdgeBetween(w, between)) != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    if (!between && !my_share_face(v, w) && !my_move_flattens(v, w->GetPoint()))
                        partner = w;
                }
                if (partner) {
                    my_pin_planes(v);
                    if ((status = GlueVertices(partner, v, scratch)) != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    my_cover_corner(partner);
                } else if ((status = owner.tree->AddToSpatialTree(vbox, v, 0)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
            }
        }
    }
    return 1000;
}

// ---- oriented sewing ------------------------------------------------------------

namespace {

unsigned long my_count_lamina(const GkTA<GkPolyEdge*>& edges)
{
    unsigned long count = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i] && edges[i]->IsLamina())
            ++count;
    return count;
}

// Grows oriented pieces from seed faces over the lamina edges, reversing
// partners that run the same way; pieces not reached go to shells of their own.
long my_orientation_flood(GkPolyBrep* brep, GkTree* tree, double tolerance, double minAngle, int skipDegenerate,
                          unsigned long& gluedCount)
{
    const GkContext* context = brep->GetContext();
    GkTA<GkPolyFace*> faces(0, nullptr, 0), stack(0, nullptr, 0);
    GkTA<GkPolyEdge*> faceEdges(0, nullptr, 0), scratch(0, nullptr, 0);
    GkTA<GkObject*> found(0, nullptr, 0);
    faces.SetContext(context);
    stack.SetContext(context);
    faceEdges.SetContext(context);
    scratch.SetContext(context);
    found.SetContext(context);
    brep->GetPolyFaces(faces);
    if (!faces.GetSize())
        return 1000;
    faces[0]->NewMark2();
    std::set<GkPolyFace*> onStack;
    GkPolyFace* seed = faces[0];
    long status = 1000;
    // Each iteration either glues or ends the flood; the bound is a guard.
    for (unsigned long round = 0; seed && round <= faces.GetSize(); ++round) {
        const unsigned long before = gluedCount;
        GkPolyShell* seedShell = seed->GetPolyShell();
        stack.Add(seed);
        onStack.insert(seed);
        seed->Mark2();
        while (stack.GetSize()) {
            GkPolyFace* F = stack[stack.GetSize() - 1];
            stack.RemoveLast();
            onStack.erase(F);
            F->GetPolyEdges(faceEdges);
            for (unsigned long i = 0; i < faceEdges.GetSize(); ++i) {
                GkPolyEdge* H = faceEdges[i];
                if (!H->IsLamina())
                    continue;
                GkVector3d mid;
                if ((status = H->EvaluatePoint(0.5, mid)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                GkExtent3d box(mid);
                box.ExpandAbsolute(H->GetTolerance());
                found.ReSet();
                if ((status = tree->GetObjectsInBox(box, found)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                GkPolyEdge* P = nullptr;
                GkOrTy orientation = (GkOrTy)0;
                double best = 1e20;
                my_pin_ends(H);
                for (unsigned long k = 0; k < found.GetSize(); ++k) {
                    if (!found[k] || !found[k]->IsKindOf(GK_TYPE_POLY_EDGE))
                        continue;
                    GkPolyEdge* C = static_cast<GkPolyEdge*>(found[k]);
                    if (C == H || !C->IsLamina())
                        continue;
                    GkOrTy o = (GkOrTy)0;
                    double distance = 0.0;
                    // Every candidate is measured from H as it stands; only
                    // the partner's ends are kept, and only for a glue.
                    my_SavedEnds saved(H);
                    if (H->IsCoincidentWith(tolerance, C, o, &distance) == 1 && distance < best &&
                        !saved.Flattened()) {
                        best = distance;
                        P = C;
                        orientation = o;
                    }
                    if ((status = saved.Restore()) != 0)
                        return status;
                }
                if (!P)
                    continue;
                GkPolyFace* G = P->GetPolyFace();
                if (!G)
                    continue;
                if (orientation == 1 && G->IsMarked2())
                    continue;
                my_SavedEnds saved(H);
                double distance = 0.0;
                if (H->IsCoincidentWith(tolerance, P, orientation, &distance) != 1)
                    continue;
                if (my_glue_pinches(H, P, orientation) || saved.Flattened()) {
                    if ((status = saved.Restore()) != 0)
                        return status;
                    continue;
                }
                if (orientation == 1) {
                    if ((status = G->ReverseOrientation()) != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    saved.Forget(G);
                }
                if ((skipDegenerate && (F->IsDegenerate(0) || G->IsDegenerate(0))) || !my_opening_ok(H, P, minAngle)) {
                    if ((status = saved.Restore()) != 0)
                        return status;
                    continue;
                }
                if ((status = brep->GlueEdges(H, P, (GkOrTy)2, scratch, nullptr)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                my_cover_ends(H);
                ++gluedCount;
                G->Mark2();
                if (onStack.insert(G).second)
                    stack.Add(G);
            }
        }
        if (gluedCount == before)
            break;
        seed = nullptr;
        GkPolyShell* shell = nullptr;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkPolyFace* f = faces[i];
            if (f->IsMarked2() || f->GetPolyShell() != seedShell)
                continue;
            if (!shell) {
                GkPolyRegion* region = new (brep) GkPolyRegion(brep);
                shell = region ? new (brep) GkPolyShell(region) : nullptr;
                if (!shell) {
                    GK_POLY_REPORT(1006);
                    return 1006;
                }
                seed = f;
            }
            seedShell->Remove(f);
            if ((status = shell->PostInsert(f)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
        if (!seed) {
            // Unmarked faces in other shells still need a seed of their own.
            for (unsigned long i = 0; i < faces.GetSize() && !seed; ++i)
                if (!faces[i]->IsMarked2())
                    seed = faces[i];
        }
    }
    return 1000;
}

// Turns the whole model over when a ray from its farthest vertex along the
// vertex's outward-looking normal runs into the model.
long my_orient_outward(GkPolyBrep* brep, const GkExtent3d& modelBox)
{
    const GkContext* context = brep->GetContext();
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    vertices.SetContext(context);
    brep->GetPolyVertices(vertices);
    GkPolyVertex* far = nullptr;
    double farthest = 0.0;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        const double d = vertices[i]->GetPoint().LengthSquared();
        if (d > farthest) {
            farthest = d;
            far = vertices[i];
        }
    }
    // No vertex away from the origin: no direction to test, the model stays.
    if (!far)
        return 1000;
    GkTA<GkPolyEdge*> starting(0, nullptr, 0);
    starting.SetContext(context);
    far->GetStartingPolyEdges(starting);
    GkVector3d sum(0.0, 0.0, 0.0);
    for (unsigned long i = 0; i < starting.GetSize(); ++i) {
        GkPolyFace* face = starting[i]->GetPolyFace();
        if (!face)
            continue;
        const GkVector3d normal = face->GetNormal(0, 0);
        double angle = 0.0, diagonal = 0.0;
        starting[i]->IsConvexCorner(normal, angle, diagonal);
        sum = sum + normal * angle;
    }
    const double length = sum.Length();
    if (!(length > 0.0)) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    sum = sum * (1.0 / length);
    GkExtent3d grown = modelBox;
    grown.ExpandAbsolute(1.0);
    const GkVector3d out = far->GetPoint() * (1.0 / std::sqrt(farthest));
    // Off the corner's own faces along the ray as well: their planes then lie
    // behind the start, where the tracer's face tolerances cannot count them.
    const double away = 1e-5 * grown.GetSize().Length();
    const GkVector3d start = far->GetPoint() + out * away + sum * away;
    GkTA<GkBrep*> breps(0, nullptr, 0);
    GkTA<GkPolyBrep*> polys(0, nullptr, 0);
    breps.SetContext(context);
    polys.SetContext(context);
    polys.Add(brep);
    GkRayTracer* tracer = nullptr;
    long status = GkRayTracer::CreateRayTracer(*context, breps, polys, sum, 0, tracer);
    std::unique_ptr<GkRayTracer> owner(tracer);
    if (status != 1000 || !tracer) {
        status = status == 1000 ? 1006 : status;
        GK_POLY_REPORT(status);
        return status;
    }
    int hit = 0;
    GkSolution solution;
    GkSolutionArray scratch;
    if ((status = tracer->FireRay(start, sum, 1e20, hit, solution, scratch)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (!hit)
        return 1000;
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(context);
    brep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if ((status = faces[i]->ReverseOrientation()) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    return 1000;
}

} // namespace

long GkPolyBrep::OrientedSew(double tolerance, int splitTJunctions, unsigned long& gluedCount,
                             unsigned long& openCount, int triangulateSplitFaces, int skipDegenerateFaces,
                             double* minAngleDegrees)
{
    const double minAngle = minAngleDegrees ? *minAngleDegrees * 3.141592653589793 / 180.0 : 1e-12;
    my_EditGuard edit(this);
    gluedCount = 0;
    openCount = 0;
    GkExtent3d box;
    long status = CalculateBoundingBox(box);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    box.ExpandAbsolute(tolerance + 1e-9);
    const GkContext* context = GetContext();
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(context);
    GetPolyEdges(edges);
    const unsigned long N = edges.GetSize();
    my_TreeOwner owner;
    owner.tree = my_make_tree(this, box, N);
    if (!owner.tree) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    if ((status = my_collapse_short_edges(this, edges, tolerance, 0)) != 1000)
        return status;
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(context);
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->IsDegenerate(0) && (status = my_delete_face(this, faces[i])) != 1000)
            return status;
    GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVector3d mid;
        if ((status = edges[i]->EvaluatePoint(0.5, mid)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        GkExtent3d ebox(mid);
        ebox.ExpandAbsolute(edges[i]->GetTolerance());
        if ((status = owner.tree->AddToSpatialTree(ebox, edges[i], 0)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    if ((status = my_orientation_flood(this, owner.tree, tolerance, minAngle, skipDegenerateFaces, gluedCount)) !=
        1000)
        return status;
    if ((status = my_orient_outward(this, box)) != 1000)
        return status;
    openCount = my_count_lamina(edges);
    if (openCount && splitTJunctions) {
        my_TreeOwner lamina;
        lamina.tree = my_make_tree(this, box, N);
        if (!lamina.tree) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        GkTA<GkPolyEdge*> open(0, nullptr, 0), ignored(0, nullptr, 0);
        GkTA<GkObject*> found(0, nullptr, 0);
        open.SetContext(context);
        ignored.SetContext(context);
        found.SetContext(context);
        GetLaminaEdges(open);
        for (unsigned long i = 0; i < open.GetSize(); ++i)
            if ((status = lamina.tree->AddToSpatialTree(my_edge_box(open[i], open[i]->GetTolerance()), open[i],
                                                        0)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        int split = 0;
        GkVector3d points[2];
        GkTA<GkPolyFace*> splitFaces(0, nullptr, 0);
        splitFaces.SetContext(context);
        for (unsigned long i = 0; i < open.GetSize(); ++i) {
            GkPolyEdge* e = open[i];
            if (!e->IsLamina())
                continue;
            GkVector3d mid;
            if ((status = e->EvaluatePoint(0.5, mid)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            GkExtent3d ebox(mid);
            ebox.ExpandAbsolute(e->GetTolerance());
            found.ReSet();
            if ((status = lamina.tree->GetObjectsInBox(ebox, found)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            GkPolyEdge* partner = nullptr;
            if ((status = my_best_overlap(e, found, minAngle, 0, 0, partner)) != 1000)
                return status;
            if (!partner || my_overlap(e, partner, points) != 1)
                continue;
            if ((status = my_split_at(e, points, triangulateSplitFaces, lamina.tree, ignored, split, splitFaces)) !=
                1000)
                return status;
            if ((status = my_split_at(partner, points, triangulateSplitFaces, lamina.tree, ignored, split,
                                      splitFaces)) != 1000)
                return status;
        }
        if ((status = my_triangulate_split_faces(this, splitFaces)) != 1000)
            return status;
        if (split) {
            unsigned long nestedGlued = 0, nestedOpen = 0;
            if ((status = Sew(tolerance, 1, 0, 0, nestedGlued, nestedOpen, 0, 0, nullptr)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            gluedCount += nestedGlued;
        }
    }
    GetPolyEdges(edges);
    openCount = my_count_lamina(edges);
    return 1000;
}

long GkPolyBrep::OrientedSewWithCleanup(int cleanOnlyWhenClosed, double* minAngleDegrees, int triangulateSplitFaces,
                                        int)
{
    const double tolerance = GetTolerance();
    unsigned long glued = 0, open = 0;
    long status = OrientedSew(tolerance, 1, glued, open, triangulateSplitFaces, 1, minAngleDegrees);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (open > 1 && (status = Sew(tolerance, 1, 1, 0, glued, open, triangulateSplitFaces, 1, nullptr)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (!open || !cleanOnlyWhenClosed)
        CleanSolidMesh();
    return 1000;
}
